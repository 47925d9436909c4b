/*
 * Drives the calculator, log window and about box as widgets in one process, by pressing their
 * buttons or calling their methods and then comparing the text they show. Calculator tests go
 * through helpers that find controls by visible text, so the labels are part of what is checked.
 * Log tests hand over bytes in data buffers, directly or from a second thread, and read the
 * window's text back. The tests share the terminology table, filled once before the first of them;
 * the windows are built anew in each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>

#include <string>

#include "lmraboutbox.h"
#include "lmrlogwindow.h"
#include "lmrtestenv.h"
#include "lmrterminology.h"
#include "lmrtimecodecalculator.h"
#include "lmrutils.h"
#include "streamsdataancillary.h"
#include "streamsdataframe.h"
#include "vyxcombobox.h"

namespace {

class ShellWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { populateTerminologyDB(); }
};

// ---- Timecode calculator -------------------------------------------------

void Press(LmrCalculator& calc, const QString& keys) {
  // Keys are button texts parted by spaces, so "00" is one button and not two presses of "0".
  // Skipping empty parts lets "" press nothing and a trailing space do no harm.
  for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    QPushButton* found = nullptr;
    for (QPushButton* b : calc.findChildren<QPushButton*>())
      if (b->text() == key) found = b;
    // A failed ASSERT leaves only this helper, not the calling test, and it needs a function
    // returning void.
    ASSERT_NE(found, nullptr) << key.toStdString();
    // Emits the signal directly: slots connected to pressed run, while those on clicked or
    // released do not.
    emit found->pressed();
  }
}

// Chooses by the text shown, so the rate must be spelt as in the list: "30.00", not "30".
void SetRate(LmrCalculator& calc, const char* rate) {
  auto* chooser = calc.findChild<VyxComboBox*>();
  chooser->setCurrentIndex(chooser->findText(QString::fromLatin1(rate)));
}

// Arithmetic runs on frame counts, and 29.97 without drop frame counts 30 to the second. So 1 0 0
// 0 0 is one minute, 1800 frames; divided by 7 that is 257, the rest dropped, or 8 seconds and 17
// frames. One frame past 23:59:59:29 wraps to zero, 5 - 10 stops at zero, and dividing by zero
// shows zero.
TEST_F(ShellWindowsTest, CalculatorSequences) {
  struct Case {
    const char* rate;
    // Digits fill eight places from the right; a ninth is ignored, and "00" with one place left
    // adds a single zero. C drops the pending sum too, CE only the number being typed: 100 + 5 CE
    // 7 gives 1:07. A second operator first completes the one before it, and after "=" an operator
    // goes on from the result, while digits leave it on display.
    const char* keys;
    const char* display;
  } cases[] = {
      {"29.97", "", "00:00:00:00"},
      {"29.97", "1 2 3", "00:00:01:23"},
      {"29.97", "1 2 3 4 5 6 7 8 9", "12:34:56:78"},
      {"29.97", "1 2 3 4 5 6 7 00", "12:34:56:70"},
      {"29.97", "1 00 = ", "00:00:01:00"},
      {"29.97", "1 0 0 + 1 5 =", "00:00:01:15"},
      {"29.97", "1 0 0 0 0 / 7 =", "00:00:08:17"},
      {"30.00", "2 3 5 9 5 9 2 9 + 1 =", "00:00:00:00"},
      {"30.00", "1 0 0 / 0 =", "00:00:00:00"},
      {"60.00", "1 x 1 =", "00:00:00:02"},
      {"30.00", "1 x 1 =", "00:00:00:01"},
      {"29.97", "1 0 0 + 1 C =", "00:00:00:00"},
      {"29.97", "1 0 0 + 5 CE 7 =", "00:00:01:07"},
      {"29.97", "1 0 0 + 5 = 9 9", "00:00:01:05"},
      {"29.97", "1 0 0 + 5 = + 5 =", "00:00:01:10"},
      {"29.97", "1 0 0 + 5 + 5 =", "00:00:01:10"},
      {"29.97", "5 - 1 0 =", "00:00:00:00"},
  };
  for (const Case& c : cases) {
    // A new calculator for each row, so no pending operator or typed number carries over into the
    // next.
    LmrCalculator calc;
    SetRate(calc, c.rate);
    Press(calc, QString::fromLatin1(c.keys));
    EXPECT_EQ(calc.displayText().toStdString(), c.display) << c.rate << " " << c.keys;
  }
}

TEST_F(ShellWindowsTest, CalculatorRateAndDropFrame) {
  LmrCalculator calc;
  EXPECT_EQ(calc.windowTitle(), "Calculator");
  EXPECT_EQ(calc.size(), QSize(220, 300));
  EXPECT_EQ(calc.findChild<VyxComboBox*>()->currentText(), "29.97");
  SetRate(calc, "30.00");
  Press(calc, "1 0 0 0 0 x 1 =");
  EXPECT_EQ(calc.displayText(), "00:01:00:00");
  // A new rate keeps the frame count and not the digits: 1800 frames are 60 seconds at 30 but 72
  // at 25, hence 00:01:12:00.
  SetRate(calc, "25.00");
  EXPECT_EQ(calc.displayText(), "00:01:12:00");

  LmrCalculator df;
  // The button's text names the mode in force, so pressing "NDF" turns drop frame on and the same
  // button is then found as "DF". The mode also shows in the mark before the frames, a point
  // instead of a colon.
  Press(df, "NDF");
  EXPECT_TRUE(df.isDropFrame());
  EXPECT_EQ(df.displayText(), "00:00:00.00");
  Press(df, "DF");
  EXPECT_FALSE(df.isDropFrame());
  EXPECT_EQ(df.displayText(), "00:00:00:00");
}

// ---- Log window ------------------------------------------------------------

StreamsErr WriteText(LmrLogger& logger, const std::string& text, long long* consumed = nullptr) {
  StreamsDataBuffer buffer;
  // The buffer gets the address of the bytes as a number, so the text must stay alive and unmoved
  // until Write returns. Entry 3 is the length in bytes; the logger puts the number it took in
  // entry 4.
  buffer.SetType(2, static_cast<long long>(reinterpret_cast<intptr_t>(text.data())));
  buffer.SetType(3, static_cast<long long>(text.size()));
  StreamsErr err = logger.Write(buffer);
  if (consumed) *consumed = buffer.QueryInt64(4);
  return err;
}

TEST_F(ShellWindowsTest, LoggerShowsLinesFromModulesAndOtherThreads) {
  LmrLogger logger;
  EXPECT_EQ(logger.windowTitle(), "Logger");
  EXPECT_EQ(logger.size(), QSize(480, 200));
  long long consumed = -1;
  EXPECT_EQ(WriteText(logger, "thirteen byte", &consumed), 0);
  EXPECT_EQ(consumed, 13);
  WriteText(logger, "ends in feed\n");
  WriteText(logger, "caf\xe9");
  // A break is added only where the text lacks one, so "ends in feed" gets no blank line after it.
  // The lone byte e9 comes out as é, which means bytes are read as Latin-1, not UTF-8.
  EXPECT_EQ(logger.text(), QStringLiteral("thirteen byte\nends in feed\ncaf\u00e9\n"));

  StreamsDataBuffer empty;
  EXPECT_EQ(logger.Write(empty), 0);
  EXPECT_EQ(empty.QueryInt64(4), 0);
  logger.clearLog();
  const std::string one = "one", two = "two\n";
  StreamsDataBuffer first, second;
  first.SetType(2, static_cast<long long>(reinterpret_cast<intptr_t>(one.data())));
  first.SetType(3, 3LL);
  second.SetType(2, static_cast<long long>(reinterpret_cast<intptr_t>(two.data())));
  second.SetType(3, 4LL);
  StreamsDataFrame frame;
  frame.AddData(&first, true);
  frame.AddData(&second, true);
  // One frame with two buffers gives two lines, in the order they were added.
  EXPECT_EQ(logger.Write(frame), 0);
  EXPECT_EQ(logger.text(), "one\ntwo\n");

  // A module logs through the window connected at its slot 0, from its own thread.
  logger.clearLog();
  StreamsLib module;
  module.Connect(logger, 0);
  QThread* thread = QThread::create([&module] { module.Log("from %s", "worker"); });
  thread->start();
  // Waiting makes sure the call to Log has returned, and a QThread must not be deleted while it
  // runs.
  thread->wait();
  delete thread;
  // Text from another thread is only queued for the window's thread: nothing shows until that
  // thread handles its events.
  EXPECT_EQ(logger.text(), "");
  QCoreApplication::processEvents();
  EXPECT_EQ(logger.text(), "from worker\n");
}

TEST_F(ShellWindowsTest, LoggerPausesClearsAndTrims) {
  LmrLogger logger;
  QPushButton* pause = nullptr;
  for (QPushButton* b : logger.findChildren<QPushButton*>())
    if (b->text() == "stop updates") pause = b;
  ASSERT_NE(pause, nullptr);
  pause->click();
  EXPECT_EQ(pause->text(), "start updates");
  WriteText(logger, "lost");
  // The pause holds back written lines but not the marker, so the time stamp is the only text in
  // the window.
  logger.insertMarker();
  EXPECT_FALSE(logger.text().contains("lost"));
  EXPECT_EQ(logger.text().size(), 20);  // yyyy-MM-dd hh:mm:ss and the break
  pause->click();
  EXPECT_EQ(pause->text(), "stop updates");
  logger.clearLog();
  EXPECT_EQ(logger.text(), "");

  for (int i = 1; i <= 1001; ++i) logger.log(QStringLiteral("line %1").arg(i));
  // The break after the last line would give an empty piece at the end, so empty parts are skipped
  // to count real lines. Of 1001 lines the oldest 902 are gone: 903 to 1001 makes 99.
  const QStringList lines = logger.text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 99);
  EXPECT_EQ(lines.first(), "line 903");
  EXPECT_EQ(lines.last(), "line 1001");
  EXPECT_TRUE(logger.updating());
}

// ---- About box ---------------------------------------------------------------

TEST_F(ShellWindowsTest, ShellPicturesHaveTheirSizes) {
  // The pictures are compiled-in Qt resources, so they are registered before any ":/" path is
  // opened.
  initShellResources();
  struct {
    const char* path;
    QSize size;
  } pictures[] = {{":/resources/media/splash.png", {857, 708}},   {":/resources/media/icon-48.png", {48, 48}},
                  {":/resources/media/capture-48.png", {48, 48}}, {":/resources/media/playback-48.png", {48, 48}},
                  {":/resources/media/dialvo-48.png", {48, 48}},  {":/resources/media/back-24x24.png", {24, 24}},
                  {":/resources/media/forward-24x24.png", {24, 24}}, {":/resources/media/go-to-in-24x24.png", {24, 24}},
                  {":/resources/media/go-to-out-24x24.png", {24, 24}}, {":/resources/media/loop-24x24.png", {24, 24}},
                  {":/resources/media/noloop-24x24.png", {24, 24}}, {":/resources/media/pause-24x24.png", {24, 24}},
                  {":/resources/media/play-24x24.png", {24, 24}},   {":/resources/media/stop-24x24.png", {24, 24}},
                  {":/resources/media/record-bright-23x23.png", {23, 23}},
                  {":/resources/media/record-dim-23x23.png", {23, 23}},
                  {":/resources/media/step-backward-16.png", {16, 16}},
                  {":/resources/media/step-forward-16.png", {16, 16}},
                  {":/resources/media/step-backward-32.png", {32, 32}},
                  {":/resources/media/step-forward-32.png", {32, 32}}, {":/resources/media/close-32.png", {32, 32}},
                  {":/resources/media/info-32.png", {32, 32}},      {":/resources/media/info-italic-32.png", {32, 32}},
                  {":/resources/media/shade-32.png", {32, 32}}};
  // An image that can't be loaded is null and has size 0x0, so a missing picture fails here as
  // well as one of the wrong size.
  for (const auto& p : pictures) EXPECT_EQ(QImage(QString::fromLatin1(p.path)).size(), p.size) << p.path;
}

TEST_F(ShellWindowsTest, AboutBoxTexts) {
  LmrAbout about;
  EXPECT_EQ(about.findChild<QLabel*>("icon")->pixmap().size(), QSize(48, 48));
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About Vyx Lumaro\u2122"));
  EXPECT_EQ(about.size(), QSize(380, 400));
  EXPECT_EQ(about.findChild<QLabel*>("name")->text(), QStringLiteral("Vyx Lumaro\u2122"));
  const QString version = about.findChild<QLabel*>("version")->text();
  // Anchored at both ends: digits and points, one space, then a non-empty SDK part in brackets,
  // with nothing around them.
  EXPECT_TRUE(version.contains(QRegularExpression("^[0-9][0-9.]* \\(SDK [^)]+\\)$"))) << version.toStdString();
  EXPECT_TRUE(about.credits().startsWith("VTR/DDR serial deck control library\n"));

  EXPECT_EQ(LmrAbout::versionString(nullptr), "1.3");
  EXPECT_EQ(LmrAbout::versionString("2.0.1"), "2.0.1");
  // A version of 64 characters is not shown cut off: it falls back to "1.3", as a null one does.
  EXPECT_EQ(LmrAbout::versionString(std::string(64, '9').c_str()), "1.3");
  // Both copies of the version are taken out but the spaces around them stay, hence the double
  // spaces. The capital (C) becomes the sign, the small (c) is left.
  EXPECT_EQ(LmrAbout::copyrightString("2.0", "Lumaro 2.0 (C) 2.0 Vyx (c)"), QStringLiteral("Lumaro  \u00a9  Vyx (c)"));
  EXPECT_EQ(LmrAbout::copyrightString(nullptr, nullptr), LMR::termDB["about_copyright_line1"]);
}

}  // namespace
