// The guard every Lumaro test runs under: a modal message box that no one
// answers fails the test with its text and is closed instead of hanging it.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include "lmrpreferences.h"
#include "lmrtestenv.h"

// Qt's switch that holds every timer back.
extern Q_CORE_EXPORT bool qt_disable_lowpriority_timers;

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

// A machine so starved that no timer of the test process comes due, for up
// to the given time: Qt's timers are held, and the event loop still delivers
// a stream of posted events (each delivery posts the next), as a busy
// capture's updates go on. The timers come back when it stops.
class StarvedTimers : public QObject {
public:
  explicit StarvedTimers(int ms) : m_ms(ms) {
    m_since.start();
    qt_disable_lowpriority_timers = true;
    Post();
  }
  ~StarvedTimers() override { Stop(); }
  bool Running() const { return m_running; }
  void Stop() {
    m_running = false;
    qt_disable_lowpriority_timers = false;
  }

protected:
  void customEvent(QEvent*) override {
    if (m_running && m_since.elapsed() < m_ms)
      Post();
    else
      Stop();
  }

private:
  void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
  int m_ms;
  bool m_running = true;
  QElapsedTimer m_since;
};

// However starved the guard's and the answerer's timers are, the drop report
// is answered, a box no one expected fails the test, and an answerer answers
// its box, each while the timers are held.
TEST(UnexpectedBox, IsHandledWhileNoTimerComesDue) {
  lmrtest::RecordThroughDrops drops;
  const QString report = QStringLiteral("3 frames were dropped during the recording.");
  const QString unexpected = QStringLiteral("Dropped frames, stopping capture.");
  struct Run {
    bool streaming = false;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
  };
  // Shows the box while the timers starve (for longer than any guard waits).
  const auto show = [](const QString& text, Run* run) {
    StarvedTimers starved(60000);
    run->answer = QMessageBox::warning(nullptr, QStringLiteral("Capture"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                       QMessageBox::Ok);
    run->streaming = starved.Running();
  };
  Run reported, failed, answered;
  show(report, &reported);
  EXPECT_TRUE(reported.streaming) << "answered only once the timers ran";
  EXPECT_EQ(reported.answer, QMessageBox::Ok);
  EXPECT_NONFATAL_FAILURE(show(unexpected, &failed), "Dropped frames, stopping capture.");
  EXPECT_TRUE(failed.streaming) << "failed only once the timers ran";
  {
    lmrtest::MessageBoxAnswerer answerer(QStringLiteral("Cancel"));
    show(QStringLiteral("The disk is full."), &answered);
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("The disk is full.")});
  }
  EXPECT_TRUE(answered.streaming) << "answered only once the timers ran";
  EXPECT_EQ(answered.answer, QMessageBox::Cancel);
}

}  // namespace
