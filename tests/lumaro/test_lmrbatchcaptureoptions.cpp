// The batch capture options: the answers the bin reads after the dialog
// closes, and the handle field that follows its check box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "lmrbatchcaptureoptions.h"
#include "lmrtestenv.h"
#include "lmrtimecodeedit.h"
#include "lmrutils.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "vyxtestenv.h"
#include "vyxtimebase.h"

namespace {

// Returns the first child button, at any depth, whose whole text equals the argument. The match is
// exact, so a mnemonic ampersand in a label would make it fail. With no match the result is null,
// which the caller has to check before clicking.
QPushButton* Button(QDialog& dialog, const char* text) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == QLatin1String(text)) return b;
  return nullptr;
}

TEST(BatchCaptureOptions, TheButtonsCloseTheDialog) {
  const struct {
    const char* button;
    int result;
  } cases[] = {{"Cancel", QDialog::Rejected}, {"Continue", QDialog::Accepted}};
  for (const auto& c : cases) {
    // Each case builds its own dialog, so the result and visibility left by one button cannot
    // satisfy the checks for the next.
    LmrBatchCaptureOptions dialog(nullptr, VyxTimeBase(25, 1));
    // Shown with show() because exec() would block here before the click. Without it the final
    // isVisible() check would pass even if the button closed nothing.
    dialog.show();
    QPushButton* b = Button(dialog, c.button);
    ASSERT_NE(b, nullptr) << c.button;
    b->click();
    EXPECT_EQ(dialog.result(), c.result) << c.button;
    EXPECT_FALSE(dialog.isVisible());
  }
}

TEST(BatchCaptureOptions, AnswersOfAFreshDialog) {
  // The terms go in before the dialog is built, because the field is expected to carry both
  // strings from the start.
  LMR::termDB.insert(QStringLiteral("empty_nondropframe"), QStringLiteral("00:00:00:00"));
  LMR::termDB.insert(QStringLiteral("duration_lineedit_tip"), QStringLiteral("Calculated duration"));
  LmrBatchCaptureOptions dialog(nullptr, VyxTimeBase(25, 1));
  EXPECT_EQ(dialog.windowTitle(), "Batch Capture Options");
  EXPECT_EQ(dialog.size(), QSize(360, 180));
  EXPECT_EQ(dialog.maximumSize(), QSize(360, 180));
  ASSERT_EQ(dialog.captureChoice()->count(), 2);
  EXPECT_EQ(dialog.captureChoice()->itemText(0), "All Selected Items");
  EXPECT_EQ(dialog.captureChoice()->itemText(1), "Offline Items Only");
  EXPECT_TRUE(dialog.overwriteFile());
  EXPECT_TRUE(dialog.useClipSettings());
  EXPECT_FALSE(dialog.useHandles());
  EXPECT_EQ(dialog.handleSizeInFrames(), 0);
  LmrTimeCodeEdit* field = dialog.handleDuration();
  EXPECT_EQ(field->text(), "00:00:00:00");
  EXPECT_EQ(field->toolTip(), "Calculated duration");
  EXPECT_TRUE(field->isReadOnly());
  EXPECT_EQ(field->styleSheet(), "color:rgb(68,68,68);margin-bottom:4px");
  EXPECT_EQ(field->width(), 100);
  // Index 1 is "Offline Items Only". Choosing it alone turns the overwrite answer from true to
  // false, with no box touched.
  dialog.captureChoice()->setCurrentIndex(1);
  EXPECT_FALSE(dialog.overwriteFile());
  EXPECT_TRUE(dialog.useClipSettings()) << "the box is hidden and stays checked";
}

TEST(BatchCaptureOptions, HandlesCountOnlyWhileTheirBoxIsChecked) {
  LmrBatchCaptureOptions dialog(nullptr, VyxTimeBase(25, 1));
  dialog.show();
  LmrTimeCodeEdit* field = dialog.handleDuration();
  dialog.addHandlesBox()->setChecked(true);
  EXPECT_FALSE(field->isReadOnly());
  EXPECT_EQ(field->styleSheet(), "margin-bottom:4px");
  field->setFocus();
  // Selecting everything first lets the typed timecode replace the zeros already in the field.
  field->selectAll();
  QTest::keyClicks(field, "00:00:02:00");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->frame(), 50);
  EXPECT_EQ(dialog.handleSizeInFrames(), 50) << "two seconds at 25 frames a second";
  dialog.addHandlesBox()->setChecked(false);
  EXPECT_TRUE(field->isReadOnly());
  EXPECT_EQ(field->styleSheet(), "color:rgb(68,68,68);margin-bottom:4px");
  // Unchecking gates the answer without clearing the entry: the dialog reports 0 while the field
  // still holds frame 50.
  EXPECT_EQ(dialog.handleSizeInFrames(), 0) << "whatever the field shows";
  EXPECT_EQ(field->frame(), 50);
  // Checked again so that the saved picture shows the handle field in its editable state.
  dialog.addHandlesBox()->setChecked(true);
  const QString shot = QString::fromStdString(vyxtest::MakeTempFolder("options")) + "/options.png";
  EXPECT_TRUE(dialog.grab().save(shot));
}

}  // namespace
