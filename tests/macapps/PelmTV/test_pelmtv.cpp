// The player: window sizes, keys, marks, edits, drawer lines, preferences,
// who plays to the output and closing, on movies ffmpeg makes, with the
// video output over the simulated device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "MyDocumentController.h"
#include "DPXAppLog.h"
#include "MyMovie.h"
#include "MyPlayer.h"
#include "MyVideoOut.h"
#include "simmodels.h"
#include "videooutput.h"
#include "vyxmuxer.h"
#include "vyxtestenv.h"

namespace {

// The application is made on the first call, shared by the tests and never deleted. argc and argv
// are static because QApplication keeps referring to them. The organization and application names
// are set here because a QSettings made without arguments finds its store through them.
QApplication* App() {
  static int argc = 1;
  static char name[] = "test_pelmtv";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    QCoreApplication::setOrganizationName("Vyx");
    QCoreApplication::setApplicationName("PelmTV");
    return a;
  }();
  return app;
}

// A raw 2vuy movie of the size, frames and rate, made once per test run.
std::string MakeMovie(int w, int h, int frames, const char* rate = "30000/1001") {
  // Movies are cached by size, frame count and rate, for example "64x48-30-25". The files are
  // numbered instead of named by the key, since a rate such as 30000/1001 holds a slash.
  static std::map<std::string, std::string> made;
  const std::string key = std::to_string(w) + "x" + std::to_string(h) + "-" + std::to_string(frames) + "-" + rate;
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  static const std::string dir = vyxtest::MakeTempFolder("pelmtv");
  std::string file = dir + "/m" + std::to_string(made.size()) + ".mov";
  const std::string command = "ffmpeg -v error -f lavfi -i testsrc=s=" + std::to_string(w) + "x" + std::to_string(h) +
                              ":r=" + rate + " -frames:v " + std::to_string(frames) +
                              " -c:v rawvideo -pix_fmt uyvy422 -tag:v 2vuy -y " + file;
  // A failed run returns an empty path and is not cached; Open reports it as a test failure.
  if (std::system(command.c_str()) != 0) return {};
  made[key] = file;
  return file;
}

// Fixture that gives each test a controller of its own over cleared preferences. Tests reach
// players through Open and call the window callbacks themselves where the order matters.
class Player : public ::testing::Test {
protected:
  void SetUp() override {
    App();
    // Comes after App(), which sets the names QSettings depends on. Without the clearing,
    // preferences changed by one test would be read by the controller of the next.
    QSettings().clear();
    VyxSetProcessIdentity(VyxFourCC("APPL"), VyxFourCC("VxTV"), "PelmTV");
    VyxRegisterMuxer(uint16_t(0));
    // The muxer and the video output are registered before the controller is made, so that it
    // finds an output to open.
    QLW::VO::Brisa::RegisterVideoOutput();
    controller = std::make_unique<MyDocumentController>();
    controller->applicationWillFinishLaunching();
  }
  void TearDown() override {
    // The reverse order of SetUp: the controller goes first, while the muxer it was made with is
    // still registered.
    controller.reset();
    VyxUnregisterMuxer();
  }
  MyPlayer* Open(const std::string& path, bool shift = false) {
    EXPECT_FALSE(path.empty());
    return controller->openDocument(QString::fromStdString(path), shift);
  }
  std::unique_ptr<MyDocumentController> controller;
};

TEST_F(Player, WindowSizeFollowsTheMovie) {
  struct Case {
    int w, h;
    bool shift;
    QSize content;
  };
  // The frame adds 16 to the width and 28 to the height. A picture 1920 wide is divided by 4 (480
  // + 16 = 496, 270 + 28 = 298), one 1280 wide by 3, one 720 wide by 2, and one 320 wide is not
  // reduced. Opening with shift keeps the full size.
  const Case cases[] = {
      {1920, 1080, false, {496, 298}}, {1280, 720, false, {1280 / 3 + 16, 268}}, {720, 486, false, {376, 271}},
      {320, 240, false, {336, 268}},   {1920, 1080, true, {1936, 1108}},
  };
  for (const Case& c : cases) {
    MyPlayer* p = Open(MakeMovie(c.w, c.h, 1), c.shift);
    EXPECT_EQ(p->movieView()->minimumSize(), c.content) << c.w << "x" << c.h;
    EXPECT_EQ(p->movieView()->maximumSize(), QSize(c.w + 16, c.h + 28));
    p->close();
  }
  // Dragging a 1920 x 1080 window to 980 x 570 snaps to a reduction of 2.
  MyPlayer* p = Open(MakeMovie(1920, 1080, 1));
  // Without the frame the request is 964 x 542, close to half the movie. The snapped size is 1920
  // / 2 + 16 = 976 by 1080 / 2 + 28 = 568.
  EXPECT_EQ(p->windowWillResize(QSize(980, 570)), QSize(976, 568));
}

TEST_F(Player, ShuttleKeysAndSteps) {
  // The movie plays on the clock between keys: a minute, shuttled from its middle, so a slow run
  // cannot reach either end and stop.
  MyPlayer* p = Open(MakeMovie(64, 48, 1500, "25"));
  MyMovieView* v = p->movieView();
  v->gotoTime(v->movieDuration() / 2);
  // L doubles the rate from 1 up to 8 and then leaves it there.
  const float forward[] = {1, 2, 4, 8, 8};
  for (float rate : forward) {
    v->keyDown(U"l");
    EXPECT_EQ(v->movieRate(), rate);
  }
  // J goes back down the same steps, passes from 1 straight to -1 without stopping at 0, and ends
  // at -8.
  const float back[] = {4, 2, 1, -1, -2, -4, -8, -8};
  for (float rate : back) {
    v->keyDown(U"j");
    EXPECT_EQ(v->movieRate(), rate);
  }
  v->keyDown(U" ");
  EXPECT_EQ(v->movieRate(), 0);
  // Holding K, L and J step one frame each.
  v->gotoTime(0);
  // No keyUp follows until later, so the view takes K as held, and L and J now step instead of
  // changing the rate.
  v->keyDown(U"k");
  const TimeValue frame = v->movieDuration() / 1500;
  v->keyDown(U"l");
  EXPECT_EQ(v->movieRate(), 0);
  EXPECT_EQ(v->currentTime(), frame);
  // Two characters in one key event count as two steps, from frame 1 to frame 3.
  v->keyDown(U"ll");
  EXPECT_EQ(v->currentTime(), 3 * frame);
  v->keyDown(U"j");
  EXPECT_EQ(v->currentTime(), 2 * frame);
  v->keyUp(U"k");
  v->keyDown(U"l");
  EXPECT_EQ(v->movieRate(), 1);
  v->keyDown(U" ");
}

TEST_F(Player, MarksLandOnFramesAndArrowsMoveBetweenThem) {
  MyPlayer* p = Open(MakeMovie(64, 48, 30, "25"));
  MyMovieView* v = p->movieView();
  const TimeValue d = v->movieDuration();
  const TimeValue frame = d / 30;
  // A frame must last more than one time unit; otherwise frame / 2 below would be 0 and the
  // rounding would not be tested.
  ASSERT_GT(frame, 1);
  // Mark in goes down to the start of the frame it falls in, so 10.5 frames becomes 10. Mark out
  // goes up to the end of its frame, so d - 1 becomes d. A time already on a frame boundary, such
  // as 20 * frame, stays.
  v->setMarkIn(10 * frame + frame / 2);
  EXPECT_EQ(v->markIn(), 10 * frame);
  v->setMarkOut(d - 1);
  EXPECT_EQ(v->markOut(), d);
  v->setMarkOut(20 * frame);
  // Up: before mark in to it, between the marks to mark out, after it to the end.
  v->gotoTime(2 * frame);
  v->keyDown({MyMovieView::kUpArrow});
  EXPECT_EQ(v->currentTime(), 10 * frame);
  v->gotoTime(12 * frame);
  v->keyDown({MyMovieView::kUpArrow});
  EXPECT_EQ(v->currentTime(), 20 * frame);
  v->gotoTime(25 * frame);
  v->keyDown({MyMovieView::kUpArrow});
  EXPECT_EQ(v->currentTime(), d);
  // Down mirrors Up: from the end to mark out, from between the marks to mark in, and from before
  // mark in to the start.
  v->keyDown({MyMovieView::kDownArrow});
  EXPECT_EQ(v->currentTime(), 20 * frame);
  v->gotoTime(12 * frame);
  v->keyDown({MyMovieView::kDownArrow});
  EXPECT_EQ(v->currentTime(), 10 * frame);
  v->gotoTime(5 * frame);
  v->keyDown({MyMovieView::kDownArrow});
  EXPECT_EQ(v->currentTime(), 0);
  // Mark out before mark in pulls mark in down: an empty selection.
  v->setMarkOut(4 * frame);
  EXPECT_EQ(v->markIn(), 4 * frame);
  EXPECT_EQ(v->markOut(), 4 * frame);
}

TEST_F(Player, TrimsToTheMarksAndRepeats) {
  MyPlayer* p = Open(MakeMovie(32, 32, 100, "10"));
  MyMovieView* v = p->movieView();
  // One second in the movie's time units. It is used for the later movies too, which works because
  // they are made at the same rate.
  const TimeScale scale = GetMovieTimeScale(p->movie()->QTMovie());
  ASSERT_EQ(v->movieDuration(), 10 * scale);
  v->setMarkIn(2 * scale);
  v->setMarkOut(5 * scale);
  v->doTrimToSelection();
  // From 2 s to 5 s leaves 3 s. The marks move with the cut and span the whole of what is left.
  EXPECT_EQ(v->movieDuration(), 3 * scale);
  EXPECT_EQ(v->markIn(), 0);
  EXPECT_EQ(v->markOut(), 3 * scale);
  EXPECT_TRUE(p->isDocumentEdited());

  MyPlayer* q = Open(MakeMovie(32, 32, 40, "10"));
  ASSERT_EQ(q->movieView()->movieDuration(), 4 * scale);
  // The argument counts the added copies, not the total: 4 s and two repeats make 12 s.
  EXPECT_EQ(q->movieView()->makeRepeats(2), 0);
  EXPECT_EQ(q->movieView()->movieDuration(), 12 * scale);
  // Cutting with no mark set cuts nothing.
  MyPlayer* r = Open(MakeMovie(32, 32, 40, "10"));
  r->movieView()->cut();
  EXPECT_EQ(r->movieView()->movieDuration(), 4 * scale);
}

TEST_F(Player, DrawerLines) {
  MyPlayer* p = Open(MakeMovie(64, 48, 30));
  EXPECT_EQ(p->formatInfo(), "64x48, 29.97 fps");
  EXPECT_TRUE(p->codecInfo().endsWith(" (2vuy)")) << p->codecInfo().toStdString();
  EXPECT_TRUE(p->timecodeInfo().endsWith("*")) << p->timecodeInfo().toStdString();
  EXPECT_EQ(p->markInInfo(), "Mark In:  00:00:00:00");
  // The expected text is built with the movie's own formatting, so this checks which duration is
  // shown and not how a timecode is written.
  EXPECT_EQ(p->durationInfo().toStdString(),
            "Duration: " + p->movie()->getTimecodeStringForTimeDifference(p->movieView()->movieDuration()));
  p->ShowInfo();
  EXPECT_TRUE(p->infoDrawerOpen());
  // The menu titles are brought up to date by menuNeedsUpdate, so it has to run after the drawer
  // opens for "Hide Info" to appear.
  p->menuNeedsUpdate(p->optionsMenu());
  bool hide = false;
  for (QAction* a : p->optionsMenu()->actions()) hide |= a->text() == "Hide Info";
  EXPECT_TRUE(hide);
  p->ShowInfo();
  EXPECT_FALSE(p->infoDrawerOpen());
}

TEST_F(Player, ByteSizes) {
  struct Case {
    uint64_t bytes;
    const char* text;
  };
  // Up to gigabytes a limit belongs to the smaller unit: 1024 is still bytes, and 1025 is the
  // first KB (1.001, shown as 1.0). Terabytes start at exactly 2^40, one byte after the last
  // "1024.0 GB".
  const Case cases[] = {{0, "0 bytes"},
                        {1024, "1024 bytes"},
                        {1025, "1.0 KB"},
                        {1048576, "1024.0 KB"},
                        {1048577, "1.0 MB"},
                        {1073741824, "1024.0 MB"},
                        {1073741825, "1.0 GB"},
                        {(uint64_t(1) << 40) - 1, "1024.0 GB"},
                        {uint64_t(1) << 40, "1.0 TB"}};
  for (const Case& c : cases) EXPECT_EQ(MyPlayer::stringForByteSize(c.bytes).toStdString(), c.text) << c.bytes;
}

TEST_F(Player, MovingAMarkCountsAsAChangeOnlyWithThePreference) {
  MyPlayer* p = Open(MakeMovie(64, 48, 30));
  EXPECT_FALSE(p->isDocumentEdited());
  p->movieView()->setMarkIn(p->movieView()->movieDuration() / 2);
  EXPECT_TRUE(p->isDocumentEdited());
  // The flag set by the first mark has to be cleared, or the check after switching the preference
  // off would see the old change.
  p->clearChanges();
  controller->doPromptForSaveButton(0);
  EXPECT_EQ(QSettings().value("PromptForSave").toInt(), 0);
  p->movieView()->setMarkOut(p->movieView()->movieDuration() - 100);
  EXPECT_FALSE(p->isDocumentEdited());
  controller->doEnableCC(0);
  controller->doEnableBackgroundPlayback(1);
  QSettings settings;
  EXPECT_EQ(settings.value("CCEnabledKey").toInt(), 0);
  // The key is spelled as it is stored, doubled word included; another spelling would not find
  // values already saved.
  EXPECT_EQ(settings.value("BackgroundEnabledEnabledKey").toInt(), 1);
  // A new controller reads them back.
  MyDocumentController again;
  EXPECT_FALSE(again.promptForSaveOnMarkInOut());
  EXPECT_FALSE(again.ccEnabled());
  EXPECT_TRUE(again.backgroundPlayback());
}

TEST_F(Player, FreshPreferences) {
  // SetUp has cleared the stored settings, so these are the values the controller falls back on
  // when nothing is saved.
  EXPECT_TRUE(controller->promptForSaveOnMarkInOut());
  EXPECT_TRUE(controller->ccEnabled());
  EXPECT_FALSE(controller->backgroundPlayback());
}

TEST_F(Player, ThePlaceholderIsNeverEdited) {
  MyPlayer* p = controller->openUntitledDocument();
  EXPECT_TRUE(p->isBlankDocument());
  // windowTitle returns the raw text, in which [*] is the place where Qt shows the mark of a
  // modified window. The name before it is empty.
  EXPECT_EQ(p->windowTitle(), " [*]");
  p->movieView()->setMarkIn(1);
  EXPECT_FALSE(p->isDocumentEdited());
  p->ShowInfo();
  EXPECT_FALSE(p->infoDrawerOpen());
}

TEST_F(Player, OneDocumentPlaysToTheOutput) {
  MyPlayer* a = Open(MakeMovie(720, 486, 3));
  MyPlayer* b = Open(MakeMovie(720, 486, 3));
  ASSERT_NE(controller->videoOut()->instance(), 0u);
  // a's window becomes main and takes the output.
  controller->docWindowDidBecomeMain(a);
  a->windowDidBecomeMain();
  EXPECT_TRUE(a->videoOutRunning());
  EXPECT_TRUE(controller->videoOut()->running());
  // Without background playback resigning main stops it.
  controller->docWindowDidResignMain(a);
  EXPECT_FALSE(a->videoOutRunning());
  EXPECT_FALSE(controller->videoOut()->running());

  controller->doEnableBackgroundPlayback(1);
  controller->docWindowDidBecomeMain(a);
  a->windowDidBecomeMain();
  controller->docWindowDidResignMain(a);
  EXPECT_TRUE(a->videoOutRunning());
  // The controller remembers the document that goes on playing after its window resigned main,
  // which is how it knows whom to stop later.
  EXPECT_EQ(controller->docResignedMain(), a);
  // Coming back leaves it playing; another document's window stops it first.
  controller->docWindowDidBecomeMain(a);
  a->windowDidBecomeMain();
  EXPECT_TRUE(a->videoOutRunning());
  controller->docWindowDidResignMain(a);
  // Here a is already stopped before b's windowDidBecomeMain runs, so the two never hold the
  // output together.
  controller->docWindowDidBecomeMain(b);
  EXPECT_FALSE(a->videoOutRunning());
  b->windowDidBecomeMain();
  EXPECT_TRUE(b->videoOutRunning());
  // Closing any window stops the one playing in the background.
  controller->docWindowDidResignMain(b);
  // The window being closed need not belong to a document: closing the preferences window ends
  // background playback as well.
  controller->docWindowWillClose(controller->preferencesWindow());
  EXPECT_FALSE(b->videoOutRunning());
  EXPECT_EQ(controller->docResignedMain(), nullptr);
  // The mode in use is kept for the next start.
  EXPECT_GT(b->lastDisplayMode(), 0);
}

TEST_F(Player, TabCyclesTheDocumentsInOrder) {
  // Only the windows: the output stays off.
  controller->videoOut()->changeVideoOut(0);
  MyPlayer* docs[3] = {Open(MakeMovie(64, 48, 2)), Open(MakeMovie(64, 48, 2)), Open(MakeMovie(64, 48, 2))};
  for (MyPlayer* d : docs) d->show();
  ASSERT_EQ(controller->documents().size(), 3u);
  // The order wraps round: from the third document, (2 + 1) % 3 = 0 leads back to the first.
  for (int i = 0; i < 3; ++i) {
    docs[i]->activateWindow();
    controller->rotateWindows(docs[i]);
    // Activation arrives as an event, so activeWindow is read after the events have been handled.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), docs[(i + 1) % 3]) << i;
  }
}

TEST_F(Player, KeyerGraphicBytes) {
  QImage rgb(2, 1, QImage::Format_RGB888);
  rgb.setPixelColor(0, 0, QColor(10, 20, 30));
  rgb.setPixelColor(1, 0, QColor(40, 50, 60));
  uint8_t* buffer = nullptr;
  int w = 0, h = 0;
  ASSERT_TRUE(MyPlayer::ImageToARGB(rgb, &buffer, &w, &h));
  // Four bytes a pixel in the order alpha, red, green, blue, with no padding between rows. An
  // image without alpha gets 0xFF. The extra parentheses keep the commas of the braces from
  // splitting the macro's arguments.
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), (std::vector<uint8_t>{0xFF, 10, 20, 30, 0xFF, 40, 50, 60}));
  // The buffer is allocated by ImageToARGB and belongs to the caller, who frees it with delete[].
  delete[] buffer;
  QImage argb(1, 1, QImage::Format_ARGB32);
  argb.setPixel(0, 0, qRgba(1, 2, 3, 4));
  ASSERT_TRUE(MyPlayer::ImageToARGB(argb, &buffer, &w, &h));
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{4, 1, 2, 3}));
  delete[] buffer;
  // Without running output nothing is loaded.
  MyPlayer* p = Open(MakeMovie(64, 48, 2));
  p->DSKLoadGraphic();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Player, ClosingAnEditedDocumentAsks) {
  MyPlayer* p = Open(MakeMovie(64, 48, 30));
  p->movieView()->setMarkIn(p->movieView()->movieDuration() / 2);
  ASSERT_TRUE(p->isDocumentEdited());
  // mayClose starts as true, so the false expected after Cancel can only come from the callback.
  bool answered = false, mayClose = true;
  // The call returns while the alert is still open and the answer comes later through the
  // callback. That lets the test look up the alert by its object name and press a button.
  p->canCloseDocument([&](bool ok) { answered = true, mayClose = ok; });
  auto* alert = p->findChild<QMessageBox*>("closeAlert");
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->text(), QString("Do you want to save the changes you made in the document \"%1\"?")
                               .arg(QFileInfo(p->path()).fileName()));
  EXPECT_EQ(alert->informativeText(), "Your changes will be lost if you don't save them.");
  QStringList titles;
  for (QAbstractButton* b : alert->buttons()) titles << b->text();
  EXPECT_TRUE(titles.contains("Save") && titles.contains("Cancel") && titles.contains("Don't Save"));
  for (QAbstractButton* b : alert->buttons())
    if (b->text() == "Cancel") b->click();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(mayClose);
  answered = false;
  // The second answer is handed directly to alertDidEnd, without opening an alert again.
  p->alertDidEnd(MyPlayer::kDontSave, [&](bool ok) { answered = true, mayClose = ok; });
  EXPECT_TRUE(answered);
  EXPECT_TRUE(mayClose);
}

// What the call writes to standard error.
template <class Call>
std::string StandardErrorOf(Call call) {
  static const std::string file = vyxtest::MakeTempFolder("pelmtv-stderr") + "/stderr";
  // Flushed before the switch, so text still buffered goes to the old standard error and not into
  // the capture.
  std::fflush(stderr);
  // The redirection works on descriptor 2 itself, so it also catches output that does not go
  // through stdio. The duplicate keeps the old target for putting back afterwards.
  const int saved = dup(2);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  dup2(fd, 2);
  close(fd);
  call();
  // Flushed again before descriptor 2 is put back; otherwise buffered text from the call would
  // miss the file.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file ffmpeg makes from three frames of the lavfi source.
std::string MakeWithFfmpeg(const std::string& name, const std::string& options,
                           const std::string& input = "testsrc=s=320x240:r=25") {
  static const std::string dir = vyxtest::MakeTempFolder("pelmtv-codecs");
  const std::string file = dir + "/" + name;
  // The options stand after the input and so apply to the output file. Standard input comes from
  // /dev/null, so ffmpeg cannot read keys from the terminal. A failed run gives an empty path,
  // which callers check.
  const std::string command =
      "ffmpeg -v error -f lavfi -i " + input + " " + options + " -frames:v 3 -y '" + file + "' </dev/null";
  return std::system(command.c_str()) == 0 ? file : std::string();
}

std::string WriteBytes(const std::string& name, const std::string& bytes) {
  static const std::string dir = vyxtest::MakeTempFolder("pelmtv-bytes");
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before its path is returned.
  std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  return dir + "/" + name;
}

// A movie the player cannot show is told on standard error: one it cannot
// open (the window stays empty) or one whose video no decompressor draws,
// with its codec named. Movies it can show say nothing.
TEST_F(Player, WhatItCannotShowIsToldOnStandardError) {
  const std::string cannotOpen = "Error: PelmTV couldn't open movie file!\n";
  const std::string cannotDecode = "Error: PelmTV can't decode the movie's video: no decompressor for ";
  std::string movie;
  {
    std::ifstream in(MakeMovie(64, 48, 3), std::ios::binary);
    // The bytes of a good movie, of which the "truncated" case keeps the first half. ffmpeg writes
    // the movie's index at the end by default, so that half has media data but no index.
    movie.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const struct {
    const char* what;
    std::string file;
    std::string line;   // expected on standard error; empty: no error line
    const char* codec;  // named in the line
  } cases[] = {
      {"H.264 in .mov", MakeWithFfmpeg("h264.mov", "-c:v libx264 -pix_fmt yuv420p"), cannotDecode, "'avc1'"},
      {"H.264 in .mp4", MakeWithFfmpeg("h264.mp4", "-c:v libx264 -pix_fmt yuv420p"), cannotDecode, "'avc1'"},
      {"PNG in .mov", MakeWithFfmpeg("png.mov", "-c:v png"), cannotDecode, "'png '"},
      {"r210", MakeWithFfmpeg("r210.mov", "-c:v r210"), cannotDecode, "'r210'"},
      {"DNxHR HQ", MakeWithFfmpeg("dnxhr.mov", "-c:v dnxhd -profile:v dnxhr_hq -pix_fmt yuv422p"), cannotDecode,
       "'AVdh'"},
      {"fragmented MP4",
       MakeWithFfmpeg("frag.mp4", "-c:v libx264 -pix_fmt yuv420p -movflags frag_keyframe+empty_moov"), cannotDecode,
       "'avc1'"},
      {"AVI", MakeWithFfmpeg("video.avi", "-c:v mjpeg"), cannotOpen, ""},
      {"MXF", MakeWithFfmpeg("video.mxf", "-c:v mpeg2video"), cannotOpen, ""},
      {"WAV", MakeWithFfmpeg("sound.wav", "", "sine=d=0.2"), cannotOpen, ""},
      {"empty", WriteBytes("empty.mov", ""), cannotOpen, ""},
      {"random", WriteBytes("random.mov", std::string(4096, '\x5a') + "\x01\x02\x03"), cannotOpen, ""},
      {"truncated", WriteBytes("truncated.mov", movie.substr(0, movie.size() / 2)), cannotOpen, ""},
      {"2vuy", MakeWithFfmpeg("2vuy.mov", "-c:v rawvideo -pix_fmt uyvy422 -tag:v 2vuy"), "", ""},
      {"24-bit raw", MakeWithFfmpeg("rgb24.mov", "-c:v rawvideo -pix_fmt rgb24"), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.file.empty());
    MyPlayer* p = nullptr;
    // Only the opening is captured. The player is assigned through the reference, so it can be
    // examined after standard error has been put back.
    const std::string err = StandardErrorOf([&] { p = Open(c.file); });
    ASSERT_NE(p, nullptr);
    if (c.line.empty()) {
      // Other output is allowed here; only a line with "Error:" counts against a movie that can be
      // shown.
      EXPECT_EQ(err.find("Error:"), std::string::npos) << err;
      EXPECT_NE(p->movie(), nullptr);
      continue;
    }
    const size_t at = err.find(c.line);
    ASSERT_NE(at, std::string::npos) << err;
    // The search for the codec starts at the error line, so a mention earlier in the output does
    // not count. For files that cannot be opened the codec is empty and is found at once.
    EXPECT_NE(err.find(c.codec, at), std::string::npos) << err;
    if (c.line == cannotOpen) {
      EXPECT_EQ(p->movie(), nullptr);
    }
  }
}

// A 24-bit 'raw ' movie shows the picture ffmpeg decodes from it, also with
// rows of an odd length (ffmpeg pads them to an even one).
TEST_F(Player, TwentyFourBitRawShowsWhatFfmpegDecodes) {
  // A row of 320 pixels has 960 bytes, an even number; one of 161 has 483 and is padded to 484 in
  // the movie. A reader that overlooked the padding would shift every row after the first.
  for (const QSize size : {QSize(320, 240), QSize(161, 121)}) {
    const std::string dims = std::to_string(size.width()) + "x" + std::to_string(size.height());
    SCOPED_TRACE(dims);
    const std::string file =
        MakeWithFfmpeg("rgb24-" + dims + ".mov", "-c:v rawvideo -pix_fmt rgb24", "testsrc=s=" + dims + ":r=25");
    ASSERT_FALSE(file.empty());
    std::string decoded(size_t(size.width() * size.height() * 3), '\0');
    FILE* ff = popen(("ffmpeg -v error -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -").c_str(), "r");
    ASSERT_NE(ff, nullptr);
    const size_t got = std::fread(&decoded[0], 1, decoded.size(), ff);
    pclose(ff);
    ASSERT_EQ(got, decoded.size());
    MyPlayer* p = Open(file);
    ASSERT_NE(p->movie(), nullptr);
    // Has the movie draw its current frame, so that picture() has something to compare.
    UpdateMovie(p->movie()->QTMovie());
    const QImage picture = p->movieView()->picture();
    ASSERT_EQ(picture.size(), size);
    // Differing pixels are counted and reported once, instead of by one failure for each of up to
    // 76800 pixels.
    int wrong = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        // ffmpeg's raw output has no padding, so row 1 of the 161-pixel picture starts at byte
        // 483. qRgb gives full alpha, so the shown picture has to be opaque as well.
        const auto* rgb = reinterpret_cast<const uint8_t*>(&decoded[size_t(y * size.width() + x) * 3]);
        wrong += picture.pixel(x, y) != qRgb(rgb[0], rgb[1], rgb[2]);
      }
    EXPECT_EQ(wrong, 0);
    p->close();
  }
}

}  // namespace
