// The viewer state on the simulated devices: building and rebuilding the
// module set, record routing by engine mode and deck flag, a live capture
// through the viewer state, the viewer operations, and a viewer that goes
// from the device's input to a clip.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lmrcaptureengine.h"
#include "lmrdatasingleton.h"
#include "lmrframeslider.h"
#include "lmrtestenv.h"
#include "lmrtransport.h"
#include "lmrvideoscreen.h"
#include "lmrviewer.h"
#include "lmrviewerstate.h"
#include "streamsclip.h"
#include "streamscontrol.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataframework.h"
#include "streamsdatamedia.h"
#include "streamsdevice.h"
#include "streamsdevicefactory.h"
#include "streamsfourcc.h"
#include "streamsio.h"
#include "streamspack.h"
#include "vyxtestenv.h"
#include "zkr4moduletest.h"

using namespace moduletest;

namespace {

unsigned int F(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

class Screen : public StreamsIo {
public:
  StreamsErr Open() override {
    ++opens;
    return 0;
  }
  StreamsErr Close() override {
    ++closes;
    return 0;
  }
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataWindow")) return 3;
    data.SetType(2, 320LL);
    data.SetType(3, 180LL);
    data.SetType(6, (long long)F("BGRA"));
    return 0;
  }
  StreamsErr Write(StreamsData&) override {
    ++shown;
    return 0;
  }
  int opens = 0, closes = 0;
  std::atomic<int> shown{0};
};

class ViewerState : public ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    lmrtest::ClearSettings();
    LmrDataSingleton::instance();
  }
  // A device index whose RS-422 port is present (or absent).
  int DeviceWithSerialPort(bool wanted) {
    for (uint32_t i = 0; i < modelCount; ++i) {
      std::unique_ptr<StreamsDevice> module(StreamsDeviceFactory::CreateComponent(i, true));
      if (!module) continue;
      StreamsDataDevice record;
      record.SetType(1, (long long)i);
      record.SetType(3, (long long)StreamsFourccCode('E', 'n', 'G', 'r'));
      record.SetType(4, 2LL);
      record.SetType(5, 13LL);
      module->Set(record);
      if (module->Open(true) != 0) continue;
      StreamsDataDeviceFeatures features;
      module->Query(features);
      long long bits = features.QueryInt64(6);
      module->Close();
      if (((bits & 0x40) != 0) == wanted && (bits & 0x1) != 0) return int(i);
    }
    return -1;
  }
  Screen screen;
};

TEST_F(ViewerState, ANewViewerStateHasNoDevice) {
  LmrViewerState state(&screen);
  EXPECT_TRUE(state.IsSameId("LmrViewerState"));
  EXPECT_EQ(screen.opens, 1);
  EXPECT_EQ(state.device(), nullptr);
  EXPECT_EQ(state.deviceIfAcquired(), nullptr);
  EXPECT_TRUE(state.canPlayback);
  EXPECT_FALSE(state.canCapture);
  EXPECT_FALSE(state.hasSerialPort);
  EXPECT_EQ(state.deviceIndex, -1);
  EXPECT_EQ(state.engine, nullptr);
  EXPECT_EQ(state.pack, LmrDataSingleton::getPointerToPack());
  EXPECT_EQ(state.deviceRecord.QueryInt64(1), -1);
  EXPECT_STREQ(state.markInText, "00:00:00:00");
  EXPECT_EQ(state.playType, 7);
  EXPECT_EQ(state.frameworkState, 5);
  EXPECT_TRUE(state.ettVideoArmed);
  EXPECT_TRUE(state.ettAudioArmed[15]);
  // The media given to clips opened for writing: 48 kHz, two channels, interleaved.
  VyxAudioBase audio = state.media.QueryAudioBase(7);
  EXPECT_EQ(audio.GetRate(), 48000u);
  EXPECT_EQ(audio.GetChannelCount(), 2u);
  EXPECT_EQ(audio.GetInterleaved(), 1u);
  StreamsDataControl play(1, 7);
  EXPECT_EQ(state.Write(play), 3u);
  EXPECT_EQ(state.Read(play), 3u);
  EXPECT_EQ(state.closeClip(), 15u);
  EXPECT_EQ(state.DisconnectAll(), 15u);
  EXPECT_EQ(state.ConnectAll(), 1u);
  EXPECT_EQ(state.setClip(StreamsPath("/x.mov"), 2), 15u);
}

TEST_F(ViewerState, ResetGivesEachModeItsDefaults) {
  LmrViewerState state(&screen);
  for (int m = 0; m < 3; ++m) {
    state.guiStates[m].markIn = 9;
    state.guiStates[m].pathValues[QStringLiteral("/a.mov")][QStringLiteral("offset")] = 12;
  }
  state.playSpeed = 400;
  state.mode = 2;
  state.reset();
  const int on[3][20] = {
      {0, 11, 13, 14, 15, 19, -1},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 16, 17, 18, 19, 21, 22, 23, -1},
      {0, 11, 16, 19, -1},
  };
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(m);
    const ViewerModeGUIState& g = state.guiStates[m];
    for (int f = 0; f < 26; ++f) {
      bool expected = false;
      for (int i = 0; on[m][i] >= 0; ++i) expected = expected || on[m][i] == f;
      EXPECT_EQ(g.guiFlags[f], expected) << f;
    }
    EXPECT_FALSE(g.guiFlags[20]);
    EXPECT_EQ(g.mediaOut, m == 1 ? 0 : 5184000);
    EXPECT_EQ(g.markIn, 0);
    EXPECT_EQ(g.videoFcc, 0u);
    EXPECT_FALSE(g.dropFrame);
    EXPECT_EQ(g.pathValues.value(QStringLiteral("/a.mov")).value(QStringLiteral("offset")), 12);
  }
  EXPECT_EQ(state.playSpeed, 0);
  EXPECT_EQ(state.mode, 0);
}

TEST_F(ViewerState, ChoosingADeviceBuildsTheModuleSet) {
  int serial = DeviceWithSerialPort(true);
  ASSERT_GE(serial, 0);
  LmrViewerState state(&screen);
  state.setMode(LMR::ViewerModeCapture);
  EXPECT_EQ(state.commandRecord.QueryInt64(1), 2);
  EXPECT_NE(state.engine, nullptr);  // a capture engine without a device
  state.setDevice(serial);
  EXPECT_EQ(state.deviceIndex, serial);
  ASSERT_NE(state.device(), nullptr);
  EXPECT_EQ(state.deviceIfAcquired(), state.device());
  EXPECT_EQ(state.deviceRecord.QueryInt64(3), StreamsFourccCode('E', 'n', 'G', 'r'));
  EXPECT_TRUE(state.canCapture);
  EXPECT_TRUE(state.hasSerialPort);
  ASSERT_NE(state.serialIo, nullptr);
  ASSERT_NE(state.deckControl, nullptr);
  ASSERT_NE(dynamic_cast<EngineCapture*>(state.engine), nullptr);
  EXPECT_EQ(state.engine->QueryConnect(1), state.device());
  EXPECT_EQ(state.engine->QueryConnect(6), &screen);
  EXPECT_EQ(state.engine->QueryConnect(7), static_cast<StreamsLib*>(state.pack));
  EXPECT_EQ(state.deviceRecord.QueryInt64(4), 2);
  EXPECT_EQ(state.device()->QueryDirection(), 2);
  StreamsControl* deck = state.deckControl;

  // The same record again changes nothing.
  StreamsDevice* device = state.device();
  StreamsLib* engine = state.engine;
  state.setDevice(serial);
  EXPECT_EQ(state.device(), device);
  EXPECT_EQ(state.engine, engine);
  const unsigned generation = state.engineGeneration;
  EngineDataLumaro same;
  state.Query(same);
  EXPECT_EQ(state.Set(same), 0u);
  EXPECT_EQ(state.device(), device);
  EXPECT_EQ(state.engine, engine);
  EXPECT_EQ(state.engineGeneration, generation);

  // Edit-to-tape mode, idle: the input is shown; the device record then says output.
  state.setMode(LMR::ViewerModeEditToTape);
  EXPECT_NE(state.engineGeneration, generation);  // the capture engine was replaced
  EXPECT_EQ(state.commandRecord.QueryInt64(1), 3);
  ASSERT_NE(state.device(), nullptr);
  EXPECT_EQ(state.device()->QueryDirection(), 2);
  EXPECT_EQ(state.deviceRecord.QueryInt64(4), 1);
  EXPECT_NE(dynamic_cast<EngineCapture*>(state.engine), nullptr);
  EXPECT_EQ(state.deckControl, deck);  // kept across mode changes

  // A pair outside the engine table: no engine.
  EngineDataLumaro record;
  state.Query(record);
  record.SetType(1, 1LL);
  record.SetType(3, 1LL);
  state.Set(record);
  EXPECT_EQ(state.engine, nullptr);
  EXPECT_EQ(state.clip, nullptr);
  StreamsDataControl play(1, 7);
  EXPECT_EQ(state.Write(play), 3u);

  // A device change replaces the deck control; none chosen takes everything away.
  state.setMode(LMR::ViewerModeCapture);
  state.setDevice(-1);
  EXPECT_EQ(state.device(), nullptr);
  EXPECT_EQ(state.deckControl, nullptr);
  EXPECT_EQ(state.serialIo, nullptr);
  EXPECT_TRUE(state.canPlayback);
  EXPECT_FALSE(state.canCapture);
  state.setDevice(serial);
  EXPECT_NE(state.deckControl, nullptr);
}

TEST_F(ViewerState, AnEditEngineKeptAfterItsRunHoldsNoStaleModules) {
  int serial = DeviceWithSerialPort(true);
  ASSERT_GE(serial, 0);
  LmrViewerState state(&screen);
  state.setMode(LMR::ViewerModeCapture);
  state.setDevice(serial);
  ASSERT_NE(state.engine, nullptr);
  ASSERT_NE(state.deckControl, nullptr);
  // An edit engine wired as a deck-controlled run leaves it.
  state.editEngine = new StreamsLib;
  state.editEngine->Connect(*state.deckControl, 1);
  state.editEngine->Connect(*state.engine, 2);
  state.setMode(LMR::ViewerModeEditToTape);  // deck flag 0: the edit engine stays
  ASSERT_NE(state.editEngine, nullptr);
  EXPECT_EQ(state.editEngine->QueryConnect(2), nullptr);
  EXPECT_EQ(state.editEngine->QueryConnect(1), state.deckControl);
  state.setDevice(-1);
  ASSERT_NE(state.editEngine, nullptr);
  EXPECT_EQ(state.editEngine->QueryConnect(1), nullptr);
  EXPECT_EQ(state.editEngine->QueryConnect(2), nullptr);
}

TEST_F(ViewerState, LiveCaptureThroughTheViewerState) {
  Feed(DEVICE_ID_TULQ4K, ZKR4_FORMAT_1080i_5994);
  int index = IndexOf(DEVICE_ID_TULQ4K);
  lmrtest::Store(QStringLiteral("capture/video_format_fcc"), F("v210"));
  LmrViewerState state(&screen);
  state.setMode(LMR::ViewerModeCapture);
  state.setDevice(index);
  ASSERT_NE(state.device(), nullptr);
  EXPECT_EQ(state.device()->QueryPixelFormat(), 1);  // 10-bit for v210

  // The capture set-up puts the device on its input's format, 1080i59.94.
  VyxVideoFormat format(1920, 1080, 30000, 1001, true, false);
  ASSERT_NE(int(format.Query()), 0);
  state.device()->SetVideoFormat(format.Query());
  ASSERT_EQ(state.device()->InitForStreaming(), 0u);
  StreamsDataMedia media;
  media.SetType(2, (long long)F("v210"));
  media.SetType(13, (long long)format.QueryWidth());
  media.SetType(14, (long long)format.QueryHeight());
  media.SetType(6, format.QueryTimebase());
  media.SetType(9, (long long)format.QueryInterlace());
  VyxAudioBase audio = state.audioFormat;
  audio.SetSize(3);
  media.SetType(7, audio);
  state.Set(media);

  std::string path = vyxtest::MakeTempFolder("viewer") + "/take.mov";
  state.setClipPath(QString::fromStdString(path));
  EXPECT_EQ(state.clipPath(), QString::fromStdString(path));
  EXPECT_TRUE(state.isClipLoaded());
  ASSERT_NE(state.clip, nullptr);
  ASSERT_NE(state.engine, nullptr);

  StreamsDataControl start(1, 13);
  start.SetType(3, 6LL);
  ASSERT_EQ(state.Write(start), 0u);
  const uint64_t period = uint64_t(1e9 / format.QueryFrameRateFps());
  StreamsDataFrameworkStatus status;
  for (int step = 0; step < 3000; ++step) {
    state.Query(status);
    if (status.QueryInt64(8) >= 6) break;
    clock.Advance(period);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  state.Query(status);
  ASSERT_EQ(status.QueryInt64(8), 6);
  StreamsDataControl stop(1, 12);
  EXPECT_EQ(state.Write(stop), 0u);
  EXPECT_EQ(state.clip, nullptr);  // stop closes the clip
  EXPECT_NE(state.engine, nullptr);
  EXPECT_EQ(lmrtest::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                         "stream=nb_read_frames,codec_tag_string -of default=nw=1:nk=1 '" +
                         path + "'"),
            "v210\n6\n")
      << lmrtest::Run("ls -la '" + path + "'; ffprobe -v error -show_streams '" + path + "' 2>&1 | head -20");
}

// A clip opened for writing that gets no frame leaves no movie, whichever
// way it is closed: another clip path, a mode change, the viewer state
// going (a quit), a codec change that sets the device up again and opens
// the clip anew, a recording stopped before its first frame.
TEST_F(ViewerState, AClipThatGotNoFrameLeavesNoMovie) {
  Feed(DEVICE_ID_TULQ4K, ZKR4_FORMAT_1080i_5994);
  const int index = IndexOf(DEVICE_ID_TULQ4K);
  lmrtest::Store(QStringLiteral("capture/video_format_fcc"), F("v210"));
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("empty"));
  const QString path = folder + QStringLiteral("/take.mov");
  const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<LmrViewerState>&)>>> closes = {
      {"another clip path", [](std::unique_ptr<LmrViewerState>& state) { state->setClipPath(QString()); }},
      {"a mode change", [](std::unique_ptr<LmrViewerState>& state) { state->setMode(LMR::ViewerModePlayback); }},
      {"the viewer state gone", [](std::unique_ptr<LmrViewerState>& state) { state.reset(); }},
      {"the device set up again", [](std::unique_ptr<LmrViewerState>& state) {
         StreamsDataDevice record;
         state->Query(record);
         record.SetType(18, 1LL);  // as a codec with a scaled raster sets it
         state->Set(record);
       }},
      {"a recording stopped before its first frame", [](std::unique_ptr<LmrViewerState>& state) {
         StreamsDataControl start(1, 13);
         state->Write(start);
         StreamsDataControl stop(1, 12);
         state->Write(stop);
       }},
  };
  for (const auto& close : closes) {
    auto state = std::make_unique<LmrViewerState>(&screen);
    state->setMode(LMR::ViewerModeCapture);
    state->setDevice(index);
    ASSERT_NE(state->device(), nullptr) << close.first;
    state->setClipPath(path);
    ASSERT_TRUE(QFileInfo(path).isFile()) << close.first << ": the clip made no file";
    close.second(state);
    // A clip opened again meanwhile goes with the viewer state, as at a quit.
    state.reset();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList()) << close.first;
  }
}

TEST_F(ViewerState, PlaySpeedsAndLabels) {
  LmrViewerState state(&screen);
  struct Step {
    int from, forward, backward;
  };
  const Step steps[] = {{-800, -400, -800}, {-400, -200, -800}, {-200, -100, -400}, {-100, 100, -200},
                        {0, 100, -100},     {100, 200, -100},   {200, 400, 100},    {400, 800, 200},
                        {800, 800, 400},    {50, 50, 50}};
  for (const Step& s : steps) {
    state.playSpeed = s.from;
    state.cyclePlaySpeed(LMR::ViewerDirectionForward);
    EXPECT_EQ(state.playSpeed, s.forward) << s.from;
    state.playSpeed = s.from;
    state.cyclePlaySpeed(LMR::ViewerDirectionBackward);
    EXPECT_EQ(state.playSpeed, s.backward) << s.from;
  }
  struct Label {
    int speed;
    int deck;
    const char* text;
  };
  const Label labels[] = {{0, 0, "Stop/Pause"},    {100, 100, "Play 1x"},  {50, 100, "Play 1x"},
                          {200, 200, "Play 2x"},   {400, 400, "Play 4x"},  {800, 800, "Play 8x"},
                          {-100, -100, "Play -1x"}, {-200, -200, "Play -2x"}, {-400, -400, "Play -4x"},
                          {-800, -800, "Play -8x"}, {300, 100, "Play 1x"}};
  for (const Label& l : labels) {
    state.setPlaySpeed(LMR::ViewerPlaySpeed(l.speed));
    EXPECT_EQ(state.playbackSpeedScaledForDeck(), l.deck) << l.speed;
    EXPECT_EQ(state.stringForPlaySpeed(), QString::fromLatin1(l.text)) << l.speed;
  }
  state.setPlayType(8);
  EXPECT_EQ(state.playType, 8);
}

TEST_F(ViewerState, EditInformationPerMode) {
  LmrViewerState state(&screen);
  state.guiStates[1].markIn = 10;
  state.guiStates[1].markOut = 19;
  state.updateEditInfo(LMR::ViewerModePlayback, LmrEditInfo(2, 5, 100, 0));
  EXPECT_EQ(state.guiStates[1].markIn, 100);
  EXPECT_EQ(state.guiStates[1].markOut, 109);
  state.updateEditInfo(LMR::ViewerModePlayback, LmrEditInfo(2, 3, 7, 0));
  EXPECT_EQ(state.guiStates[1].markIn, 7);
  state.updateEditInfo(LMR::ViewerModePlayback, LmrEditInfo(2, 4, 70, 0));
  EXPECT_EQ(state.guiStates[1].markOut, 70);
  state.updateEditInfo(LMR::ViewerModePlayback, LmrEditInfo(1, 6, 3, 4));
  EXPECT_EQ(state.guiStates[1].markIn, 3);
  EXPECT_EQ(state.guiStates[1].markOut, 4);
  state.updateEditInfo(LMR::ViewerModePlayback, LmrEditInfo(5, 7, 55, 0));  // current: not stored
  state.updateEditInfo(LMR::ViewerModePlayback, LmrEditInfo(5, 2, 1));
  EXPECT_EQ(state.guiStates[1].markIn, 3);

  LmrEditInfo clip(3, 1, 0, 1, QStringLiteral("/clips/a.mov"), 0, 299, 20, 40, true, VyxTimeBase(25000, 1000));
  clip.setVideoFcc(F("apch"));
  state.updateEditInfo(LMR::ViewerModeCapture, clip);
  EXPECT_EQ(state.guiStates[0].clipPath, QStringLiteral("/clips/a.mov"));
  EXPECT_EQ(state.guiStates[0].mediaOut, 299);
  EXPECT_EQ(state.guiStates[0].videoFcc, F("apch"));
  EXPECT_TRUE(state.guiStates[0].dropFrame);
  LmrEditInfo rate(4, 8, 0, 0);
  rate.setDropFrame(false);
  rate.setTimeBase(VyxTimeBase(60000, 1001));
  state.updateEditInfo(LMR::ViewerModeCapture, rate);
  EXPECT_FALSE(state.guiStates[0].dropFrame);
  EXPECT_EQ(state.guiStates[0].timeBase, VyxTimeBase(60000, 1001));

  LmrEditInfo out(2, 7, 33, 0);
  out.setGenre(2);
  out.setMouseDrag(true);
  state.mode = 1;
  state.loadEditInfo(LMR::ViewerModeCapture, out);
  EXPECT_EQ(out.markIn(), 20);
  EXPECT_EQ(out.markOut(), 40);
  EXPECT_EQ(out.mediaOut(), 299);
  EXPECT_EQ(out.filePath(), QStringLiteral("/clips/a.mov"));
  EXPECT_EQ(out.videoFcc(), F("apch"));
  EXPECT_EQ(out.mode(), 1);
  EXPECT_EQ(out.source(), 2);
  EXPECT_EQ(out.changed(), 7);
  EXPECT_EQ(out.current(), 33);
  EXPECT_EQ(out.genre(), 2);
  EXPECT_TRUE(out.mouseDrag());
}

// A viewer on the model's device, its input carrying 1080i59.94.
class ViewerOnDevice : public ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    lmrtest::ClearSettings();
    folder = vyxtest::MakeTempFolder("viewer-device");
    lmrtest::Store(QStringLiteral("prefs/capture_path"), QString::fromStdString(folder) + "/");
    lmrtest::Store(QStringLiteral("prefs/load_clip_into_bin_after_capture"), 0);
    LmrDataSingleton::instance();
    LmrDataSingleton::setCapturing(false);
    Feed(DEVICE_ID_TULQ4K, ZKR4_FORMAT_1080i_5994);
    Probe(DEVICE_ID_TULQ4K);
    ASSERT_TRUE(probe.WriteRegister(kRegDefaultVideoFormat, ZKR4_FORMAT_1080i_5994));
  }
  void TearDown() override {
    viewer.reset();
    LmrDataSingleton::setCapturing(false);
    lmrtest::ClearSettings();
    ModuleTest::TearDown();
  }
  // A frame's time on, and a moment for the engines' threads.
  void Step() {
    clock.Advance(1000000000ull / 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Runs the GUI thread's events until done() holds or the tries run out.
  template <typename Predicate>
  bool Until(Predicate done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
      QCoreApplication::processEvents();
      Step();
    }
    return done();
  }
  int Position() const { return viewer->transport()->shuttleCurrentFrame(); }
  // A 1080 29.97 ProRes movie of one colour, with a second of tone.
  static bool SolidMovie(const std::string& path, const char* colour, int frames) {
    int status = -1;
    lmrtest::Run("ffmpeg -v error -y -f lavfi -i color=c=" + std::string(colour) +
                     ":s=1920x1080:r=30000/1001 -f lavfi -i sine=f=1000:r=48000:d=1 -frames:v " +
                     std::to_string(frames) + " -c:v prores_ks -profile:v 0 -c:a pcm_s24le '" + path + "'",
                 &status);
    return status == 0;
  }
  // The grey in the middle of the picture the engine last drew on the
  // viewer's screen.
  long long EngineStatus(int key) {
    StreamsDataFrameworkStatus status;
    viewer->viewerState()->Query(status);
    return status.QueryInt64(key);
  }
  int ScreenGrey() {
    LmrVideoScreen* screen = viewer->videoScreen();
    const QImage shot = screen->grab().toImage();
    return shot.isNull() ? -1 : qGray(shot.pixel(shot.width() / 2, shot.height() / 2));
  }

  static const uint32_t kRegDefaultVideoFormat = 10273;
  std::string folder;
  std::unique_ptr<LmrViewer> viewer;
};

// The input's pictures still queued for the GUI thread when a clip is chosen
// belong to an engine that is gone: they must not move the clip's slider.
TEST_F(ViewerOnDevice, TheInputsQueuedPositionsDoNotMoveTheClipChosenAfterIt) {
  const std::string movie = folder + "/clip.mov";
  ASSERT_TRUE(lmrtest::MakeToneMovie(movie, "-t 2")) << "ffmpeg could not make the movie";
  // The input's timecode counts the frames since the device came up: some
  // minutes on, it lies far beyond the clip's frames.
  clock.Advance(300ull * 1000000000ull);
  viewer = std::make_unique<LmrViewer>(nullptr, nullptr, nullptr, Qt::WindowFlags(), IndexOf(DEVICE_ID_TULQ4K),
                                       LMR::ViewerModeCapture);
  ASSERT_EQ(viewer->viewerMode(), LMR::ViewerModeCapture);
  std::atomic<int> reported{0};
  std::atomic<long long> latest{-1};
  QObject::connect(viewer->videoScreen(), &LmrVideoScreen::setEditInfo, [&](LmrEditInfo info) {
    latest = info.current();
    ++reported;
  });
  // The GUI thread runs no events meanwhile: every position stays queued.
  for (int i = 0; i < 20000 && reported < 3; ++i) Step();
  ASSERT_GE(reported.load(), 3);
  const long long input = latest;

  viewer->setViewerToPlaybackAndLoadClip(QString::fromStdString(movie));
  ASSERT_EQ(viewer->viewerMode(), LMR::ViewerModePlayback);
  LmrTransport* transport = viewer->transport();
  const int first = transport->shuttleInFrame(), last = transport->shuttleOutFrame();
  ASSERT_EQ(last - first + 1, 60);
  ASSERT_GT(input, last) << "the input's timecode must lie beyond the clip";
  ASSERT_EQ(Position(), first);
  std::vector<int> moves;
  QObject::connect(transport->frameSlider(), &QSlider::valueChanged, [&](int frame) { moves.push_back(frame); });
  const int queued = reported;
  // The clip's first picture is queued after everything the input sent.
  ASSERT_TRUE(Until([&] { return reported > queued && latest == first; })) << latest;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(moves, std::vector<int>()) << "the slider moved from frame " << first;
  EXPECT_EQ(Position(), first);

  // The clip's own positions still move it.
  transport->play();
  EXPECT_TRUE(Until([&] { return Position() > first + 5; })) << Position();
  transport->pause();
  viewer.reset();  // no engine reports to the counters above once they are gone
}

// A clip chosen while the viewer plays another reaches the playback engine,
// whether it comes over the scripting server or from the bin: the engine
// draws its pictures and plays it, and what the old clip left queued does
// not move its slider.
TEST_F(ViewerOnDevice, AClipChosenInPlaybackReachesTheEngine) {
  const std::string black = folder + "/black.mov", white = folder + "/white.mov";
  ASSERT_TRUE(SolidMovie(black, "black", 60)) << "ffmpeg could not make the movie";
  ASSERT_TRUE(SolidMovie(white, "white", 20));
  viewer = std::make_unique<LmrViewer>(nullptr, nullptr, nullptr, Qt::WindowFlags(), IndexOf(DEVICE_ID_TULQ4K),
                                       LMR::ViewerModeCapture);
  std::atomic<int> reported{0};
  std::atomic<long long> latest{-1};
  QObject::connect(viewer->videoScreen(), &LmrVideoScreen::setEditInfo, [&](LmrEditInfo info) {
    latest = info.current();
    ++reported;
  });
  LmrTransport* transport = viewer->transport();
  viewer->setViewerToPlaybackAndLoadClip(QString::fromStdString(black));
  ASSERT_EQ(viewer->viewerMode(), LMR::ViewerModePlayback);
  ASSERT_EQ(transport->shuttleOutFrame() - transport->shuttleInFrame() + 1, 60);
  ASSERT_TRUE(Until([&] { return ScreenGrey() >= 0 && ScreenGrey() < 40; })) << ScreenGrey();

  // The black clip plays on while the GUI thread runs no events: its
  // positions, most beyond the white clip's last frame, stay queued.
  transport->play();
  ASSERT_TRUE(Until([&] { return latest > 2; })) << latest << " state " << EngineStatus(9) << " at " << EngineStatus(0);
  for (int i = 0; i < 20000 && latest <= 30; ++i) Step();
  ASSERT_GT(latest.load(), 30);

  // Over the scripting server.
  viewer->setViewerToPlaybackAndLoadClip(QString::fromStdString(white));
  EXPECT_EQ(viewer->loadedFilePath(), QString::fromStdString(white));
  const int first = transport->shuttleInFrame();
  ASSERT_EQ(transport->shuttleOutFrame() - first + 1, 20);
  ASSERT_EQ(Position(), first);
  std::vector<int> moves;
  QObject::connect(transport->frameSlider(), &QSlider::valueChanged, [&](int frame) { moves.push_back(frame); });
  EXPECT_TRUE(Until([&] { return ScreenGrey() > 215; })) << "the screen still shows " << ScreenGrey();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(moves, std::vector<int>()) << "the slider moved from frame " << first;
  transport->play();
  EXPECT_TRUE(Until([&] { return Position() > first + 5; })) << Position();
  transport->pause();

  // From the bin, as a double-click sends it.
  viewer->setViewerToPlayback();
  viewer->changedEditInfo(LmrEditInfo(EditInfoSourceBin, EditInfoChangedClip, 1, LMR::ViewerModePlayback,
                                      QString::fromStdString(black), 0, 59, 0, 59, false, VyxTimeBase(30000, 1001)));
  EXPECT_EQ(viewer->loadedFilePath(), QString::fromStdString(black));
  EXPECT_EQ(transport->shuttleOutFrame() - transport->shuttleInFrame() + 1, 60);
  EXPECT_TRUE(Until([&] { return ScreenGrey() >= 0 && ScreenGrey() < 40; })) << ScreenGrey();
  transport->play();
  EXPECT_TRUE(Until([&] { return Position() > 5; })) << Position();
  transport->pause();
  viewer.reset();  // no engine reports to the counters above once they are gone
}

// Frames the device drops while a recording goes on, with stop-on-drop off,
// are told at the end: the growth of the device's own count from record start
// to stop, so at least what three seconds passing at once overran its input
// ring by, and no more than the count grew around the whole recording.
TEST_F(ViewerOnDevice, TheEndOfARecordingTellsTheFramesTheDeviceDropped) {
  lmrtest::Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), 0);
  viewer = std::make_unique<LmrViewer>(nullptr, nullptr, nullptr, Qt::WindowFlags(), IndexOf(DEVICE_ID_TULQ4K),
                                       LMR::ViewerModeCapture);
  viewer->show();
  auto written = [&] { return EngineStatus(8); };
  auto dropped = [&] { return Ring(ZKR4CROSSPOINT_INPUT1).framesDropped; };
  const uint32_t before = dropped();
  viewer->crashRecord();
  ASSERT_TRUE(LmrDataSingleton::capturing());
  ASSERT_TRUE(Until([&] { return written() >= 5; })) << written();
  const uint32_t jumpFrom = dropped();
  clock.Advance(3ull * 1000000000ull);
  const uint32_t jump = dropped() - jumpFrom;
  ASSERT_GT(jump, 0u);
  const long long at = written();
  ASSERT_TRUE(Until([&] { return written() >= at + 5; })) << written();
  lmrtest::MessageBoxAnswerer answerer;
  viewer->stop(QString());
  const uint32_t around = dropped() - before;
  ASSERT_TRUE(Until([&] { return !answerer.texts.isEmpty(); }));
  ASSERT_EQ(answerer.texts.size(), 1);
  const QRegularExpressionMatch told =
      QRegularExpression(QStringLiteral("^(\\d+) frames were dropped during the recording\\.$")).match(answerer.texts[0]);
  ASSERT_TRUE(told.hasMatch()) << answerer.texts[0].toStdString();
  const uint32_t count = told.captured(1).toUInt();
  EXPECT_GE(count, jump);
  EXPECT_LE(count, around);
  viewer.reset();
}

}  // namespace
