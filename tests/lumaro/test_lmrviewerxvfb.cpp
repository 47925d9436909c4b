// The viewer window on a display of its own (Xvfb) and a simulated device on
// the host's clock, as a user sees it: found with xwininfo, photographed with
// ImageMagick's import, the pictures measured with convert, the clips read
// with ffprobe and ffmpeg. Screenshots go to the artifact folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lmraudiometer.h"
#include "lmrcaptureengine.h"
#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "lmrtransport.h"
#include "lmrvideoscreen.h"
#include "lmrviewer.h"
#include "lmrviewerstate.h"
#include "lmrxvfbsupport.h"
#include "streamsdataframework.h"
#include "vyxcontrols.h"
#include "vyxtestenv.h"
#include "zkr4moduletest.h"

namespace {

using namespace lmrxvfb;

// The moves between the positions reported one after another.
std::vector<int> Steps(const std::vector<int>& positions) {
  std::vector<int> steps;
  for (size_t i = 1; i < positions.size(); ++i)
    if (positions[i] != positions[i - 1]) steps.push_back(positions[i] - positions[i - 1]);
  return steps;
}

class ViewerOnDisplay : public ViewerOnDisplayTest {
protected:
  // Where the screen draws the 16:9 input, in window coordinates: the
  // engine scales it to the screen's width, rounding its height.
  QRect PictureArea() const {
    LmrVideoScreen* screen = viewer->videoScreen();
    const QPoint at = screen->mapTo(viewer.get(), QPoint(0, 0));
    const int w = screen->width(), h = screen->height();
    const int fitted = int(std::lround(1080.0 * w / 1920.0));
    return QRect(at.x(), at.y() + (h - fitted) / 2, w, fitted);
  }
  int Position() const { return viewer->transport()->shuttleCurrentFrame(); }
};

TEST_F(ViewerOnDisplay, CaptureShowsTheInputAndRecordsItWithoutAGap) {
  const std::string window = Show(LMR::ViewerModeCapture, "Viewer capture check");
  ASSERT_FALSE(window.empty()) << lmrtest::Run("xwininfo -root -children");
  ASSERT_EQ(viewer->viewerMode(), LMR::ViewerModeCapture);
  int pictures = 0;
  QObject::connect(viewer->videoScreen(), &LmrVideoScreen::setEditInfo, viewer.get(), [&](LmrEditInfo) { ++pictures; });
  ASSERT_TRUE(WaitFor([&] { return pictures > 10; }, 8000)) << pictures;

  // Horizontal grey bands: a row in the middle of the picture is one grey,
  // a column runs through many.
  const std::string input = Shot(window, "viewer-input.png");
  const QRect area = PictureArea();
  const QPoint middle = area.center();
  const QRect row(area.x() + area.width() / 3, middle.y(), area.width() / 3, 1);
  const QRect column(middle.x(), area.y() + area.height() / 3, 1, area.height() / 3);
  EXPECT_EQ(Deviation(input, row), 0.0) << Geometry(row);
  EXPECT_GT(Deviation(input, column), 0.05) << Geometry(column);
  EXPECT_NE(Colour(input, QPoint(middle.x(), area.y())), "255,0,0");

  // Recording: a red frame round the picture.
  viewer->crashRecord();
  ASSERT_TRUE(WaitFor([&] { return Status(8) >= 20; }, 10000)) << Status(8);
  // Shot again until the screen has repainted since the start: a starved
  // machine's first shot may come before.
  std::string recording;
  QRect framed;
  const auto edges = [&] {
    return std::vector<QPoint>{{framed.center().x(), framed.top()}, {framed.left(), framed.center().y()},
                               {framed.center().x(), framed.bottom()}, {framed.right(), framed.center().y()}};
  };
  for (int shot = 0; shot < 40; ++shot) {
    recording = Shot(window, "viewer-recording.png");
    framed = PictureArea();
    const std::vector<QPoint> points = edges();
    if (std::all_of(points.begin(), points.end(), [&](const QPoint& p) { return Colour(recording, p) == "255,0,0"; }))
      break;
    QTest::qWait(100);
  }
  EXPECT_EQ(Colour(recording, QPoint(framed.center().x(), framed.top())), "255,0,0") << Geometry(framed);
  EXPECT_EQ(Colour(recording, QPoint(framed.left(), framed.center().y())), "255,0,0");
  EXPECT_EQ(Colour(recording, QPoint(framed.center().x(), framed.bottom())), "255,0,0");
  EXPECT_EQ(Colour(recording, QPoint(framed.right(), framed.center().y())), "255,0,0");
  EXPECT_EQ(Deviation(recording, row), 0.0);
  viewer->stop(QString());
  const long long written = Status(8);
  // Frames the device itself dropped (a machine too busy to take them in
  // time) are gaps no recorder can fill.
  const long long deviceDropped = Status(CaptureStatusDeviceDropped);
  EXPECT_FALSE(LmrDataSingleton::capturing());

  const QStringList clips = QDir(QString::fromStdString(folder)).entryList({QStringLiteral("*.mov")}, QDir::Files);
  ASSERT_EQ(clips.size(), 1) << lmrtest::Run("ls -lR " + Quote(folder));
  const std::string clip = folder + "/" + clips[0].toStdString();
  EXPECT_EQ(lmrtest::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                         "-of default=nw=1:nk=1 " + Quote(clip)),
            std::to_string(written) + "\n");
  // Line y of device frame n carries luma 64 + (y + 8n) mod 876 (10-bit
  // codes): the top of each frame is the last one's plus eight.
  const std::string column0 =
      lmrtest::Run("ffmpeg -v error -i " + Quote(clip) + " -vf crop=2:ih:0:0 -f rawvideo -pix_fmt yuv422p10le -");
  const size_t frameBytes = (2 + 1 + 1) * 1080 * 2;  // Y, Cb and Cr, 16 bits each
  ASSERT_EQ(column0.size(), frameBytes * size_t(written));
  std::vector<std::string> gaps;
  for (long long n = 1; n < written; ++n) {
    const auto* last = reinterpret_cast<const uint16_t*>(column0.data() + frameBytes * size_t(n - 1));
    const auto* next = reinterpret_cast<const uint16_t*>(column0.data() + frameBytes * size_t(n));
    const int step = (int(next[0]) - int(last[0]) + 876) % 876;
    if (std::abs(step - 8) > 3)
      gaps.push_back("frame " + std::to_string(n) + ": " + std::to_string(last[0]) + " then " + std::to_string(next[0]));
  }
  if (deviceDropped > 0) {
    std::printf("The device dropped %lld frames during the recording: the movie may have as many gaps, it has %zu.\n",
                deviceDropped, gaps.size());
    EXPECT_LE((long long)gaps.size(), deviceDropped) << "more gaps than the device dropped frames";
  } else {
    for (const std::string& gap : gaps) ADD_FAILURE() << "the device dropped no frame; a gap at " << gap;
  }
}

// The loudest 64-sample RMS window of a block, +3 dB, for blocks of the
// decoded tone starting at each sample of a few cycles: the lowest and the
// highest level a block of that size can read.
const char* const kToneLevels = R"(
import math, sys
raw = open(sys.argv[1], 'rb').read()
samples = [int.from_bytes(raw[i:i + 3], 'little', signed=True) / 8388608.0 for i in range(0, len(raw) - 2, 3)]
size, levels = int(sys.argv[2]), []
for start in range(4800, 4800 + 96):
    block, loudest, remaining, k = samples[start:start + size], 0.0, size, 0
    while remaining > 64:
        loudest = max(loudest, sum(v * v for v in block[64 * k:64 * k + 64]))
        remaining, k = remaining - 64, k + 1
    levels.append(20 * math.log10(math.sqrt(loudest / 64)) + 3)
print('%.5f %.5f' % (min(levels), max(levels)))
)";

TEST_F(ViewerOnDisplay, PlaybackMovesAsTheTransportSaysAndMetersTheTone) {
  const std::string movie = folder + "/tone.mov";
  ASSERT_TRUE(lmrtest::MakeToneMovie(movie, "-t 2")) << "ffmpeg could not make the movie";
  const std::string window = Show(LMR::ViewerModeCapture, "Viewer playback check");
  ASSERT_FALSE(window.empty());
  std::vector<int> positions;
  std::vector<AudioMeterData> levels;
  QObject::connect(viewer->videoScreen(), &LmrVideoScreen::setEditInfo, viewer.get(),
                   [&](LmrEditInfo info) { positions.push_back(int(info.current())); });
  QObject::connect(viewer->videoScreen(), &LmrVideoScreen::updateVuMeters, viewer.get(),
                   [&](AudioMeterData data) { levels.push_back(data); });
  viewer->setViewerToPlaybackAndLoadClip(QString::fromStdString(movie));
  ASSERT_EQ(viewer->viewerMode(), LMR::ViewerModePlayback);
  LmrTransport* transport = viewer->transport();
  ASSERT_EQ(transport->shuttleOutFrame() - transport->shuttleInFrame() + 1, 60);
  const int first = transport->shuttleInFrame(), last = transport->shuttleOutFrame();
  // What the capture engine sent before the switch is still queued for this
  // thread (the input's sound and timecodes: the viewer drops them, the lists
  // here do not); the clip's first picture comes after all of it.
  ASSERT_TRUE(WaitFor([&] { return !positions.empty() && positions.back() == first; }, 8000));
  levels.clear();
  positions.clear();
  ASSERT_EQ(Position(), first);

  // Play: the position runs on; pause holds it; a step moves it by one. The
  // screen shows only the pictures it keeps up with, so play lasts until
  // enough of the tone has been metered.
  auto loud = [&] {
    return std::count_if(levels.begin(), levels.end(), [](const AudioMeterData& d) { return d.level[0] >= -40; });
  };
  transport->play();
  ASSERT_TRUE(WaitFor([&] { return (Position() > first + 10 && loud() > 5) || Position() > last - 10; }, 8000))
      << Position();
  Shot(window, "viewer-playing.png");
  transport->pause();
  // Paused, the position settles within some of the device's output
  // intervals and then holds over many more.
  auto verticalsPass = [&](uint32_t n) {
    uint32_t start = 0, now = 0;
    probe.GetOutputVerticalInterruptCount(start);
    return WaitFor([&] { return probe.GetOutputVerticalInterruptCount(now) && now >= start + n; }, 20000);
  };
  ASSERT_TRUE(verticalsPass(15));
  const int paused = Position();
  ASSERT_TRUE(verticalsPass(15));
  EXPECT_EQ(Position(), paused);
  transport->stepForward();
  EXPECT_TRUE(WaitFor([&] { return Position() == paused + 1; }, 3000)) << Position();
  transport->stepBack();
  EXPECT_TRUE(WaitFor([&] { return Position() == paused; }, 3000)) << Position();

  // The tone reads on channel 1 as the level formula gives it, on no other.
  std::ofstream(folder + "/levels.py") << kToneLevels;
  int status = -1;
  lmrtest::Run("ffmpeg -v error -i " + Quote(movie) + " -map 0:a -f s24le " + Quote(folder + "/tone.raw"), &status);
  ASSERT_EQ(status, 0);
  double low = 0, high = 0;
  std::istringstream(lmrtest::Run("python3 " + Quote(folder + "/levels.py") + " " + Quote(folder + "/tone.raw") +
                                  " 1601")) >> low >> high;
  EXPECT_NEAR(low, -19.6, 0.3);
  ASSERT_GT(levels.size(), 5u);
  int heard = 0;
  for (const AudioMeterData& data : levels) {
    // Blocks that are not the tone's (silence round a cue, the input's
    // sound while paused) read far below it.
    if (data.level[0] < -40) continue;
    ++heard;
    EXPECT_GE(data.level[0], low - 0.01);
    EXPECT_LE(data.level[0], high + 0.01);
    for (int c = 1; c < data.count; ++c) EXPECT_LT(data.level[c], -90) << c;
  }
  EXPECT_GT(heard, 5);

  // Forward from a pause plays at normal speed; again, twice as fast.
  positions.clear();
  transport->gotoFrame(first);
  transport->forward();
  transport->forward();
  EXPECT_EQ(viewer->viewerState()->playSpeed, 200);
  // Short of the last frame, where a step of two would be cut to one.
  ASSERT_TRUE(WaitFor([&] { return (Position() > first + 20 && Steps(positions).size() > 3) || Position() > last - 10; },
                      8000))
      << Position();
  transport->pause();
  std::vector<int> steps = Steps(positions);
  ASSERT_GT(steps.size(), 3u);
  for (int step : steps) EXPECT_TRUE(step > 0 && step % 2 == 0) << step;

  // Back from a pause plays backwards at normal speed.
  QTest::qWait(200);
  positions.clear();
  transport->back();
  const int from = Position();
  ASSERT_TRUE(
      WaitFor([&] { return (Position() < from - 5 && Steps(positions).size() > 3) || Position() < first + 3; }, 8000))
      << Position();
  transport->pause();
  steps = Steps(positions);
  ASSERT_GT(steps.size(), 3u);
  for (int step : steps) EXPECT_LT(step, 0);

  // Without loop, play stops on the last frame; with loop it comes round.
  transport->gotoFrame(last - 10);
  QTest::qWait(200);
  transport->play();
  ASSERT_TRUE(WaitFor([&] { return Position() == last; }, 8000)) << Position();
  EXPECT_TRUE(WaitFor([&] { return !transport->isPlaying(); }, 3000));
  ASSERT_TRUE(verticalsPass(15));
  EXPECT_EQ(Position(), last);
  transport->loop(true, true);
  ASSERT_TRUE(transport->isLoopEnabled());
  transport->gotoFrame(last - 10);
  QTest::qWait(200);
  positions.clear();
  transport->play();
  EXPECT_TRUE(WaitFor([&] { return !positions.empty() && positions.back() < last - 10; }, 8000)) << Position();
  transport->pause();
  Shot(window, "viewer-looped.png");
}

}  // namespace
