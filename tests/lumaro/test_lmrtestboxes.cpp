// The guard every Lumaro test runs under: a modal message box that no one
// answers fails the test with its text and is closed instead of hanging it.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "lmrpreferences.h"
#include "lmrtestenv.h"

namespace {

TEST(UnexpectedBox, FailsTheTestWithItsTextAndCloses) {
  EXPECT_NONFATAL_FAILURE(
      QMessageBox::critical(nullptr, QStringLiteral("Capture Error"), QStringLiteral("Dropped frames, stopping capture."),
                            QMessageBox::Ok),
      "Dropped frames, stopping capture.");
  EXPECT_NONFATAL_FAILURE(QMessageBox::question(nullptr, QStringLiteral("Quit"), QStringLiteral("Stop the recording?")),
                          "\"Quit\": Stop the recording?");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A box the test's own code answers, or a MessageBoxAnswerer does, is the
// test's: no failure.
TEST(UnexpectedBox, ABoxTheTestAnswersIsNoFault) {
  QTimer::singleShot(0, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(QMessageBox::warning(nullptr, QStringLiteral("Capture"), QStringLiteral("Answered by the test."),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel),
            QMessageBox::Ok);
  lmrtest::MessageBoxAnswerer answerer;
  QMessageBox::critical(nullptr, QStringLiteral("Capture Error"), QStringLiteral("Seen by the answerer."));
  EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Seen by the answerer.")});
}

// Recording through drops: the preference reads off, and only the report of
// the frames dropped at a recording's end is answered as no fault.
TEST(UnexpectedBox, RecordingThroughDropsAnswersOnlyTheDropReport) {
  lmrtest::ClearSettings();
  ASSERT_TRUE(LmrPreferences::stopOnCaptureDroppedFrame()) << "on by default";
  lmrtest::RecordThroughDrops drops;
  ASSERT_TRUE(lmrtest::Until([] { return !LmrPreferences::stopOnCaptureDroppedFrame(); }));
  for (const char* report : {"1 frame was dropped during the recording.", "12 frames were dropped during the recording."})
    QMessageBox::warning(nullptr, QStringLiteral("Capture"), QString::fromLatin1(report), QMessageBox::Ok);
  {
    lmrtest::MessageBoxAnswerer answerer;
    QMessageBox::warning(nullptr, QStringLiteral("Capture"), QStringLiteral("3 frames were dropped during the recording."),
                         QMessageBox::Ok);
    QMessageBox::critical(nullptr, QStringLiteral("Capture Error"), QStringLiteral("The disk is full."));
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("The disk is full.")});
  }
  for (const char* other : {"Dropped frames, stopping capture.", "3 frames were dropped during the recording. Again",
                            "frames were dropped during the recording."})
    EXPECT_NONFATAL_FAILURE(QMessageBox::warning(nullptr, QStringLiteral("Capture"), QString::fromLatin1(other)), other);
}

}  // namespace
