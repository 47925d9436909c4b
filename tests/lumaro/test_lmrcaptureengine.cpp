// The capture engine on a scripted device module and a recording clip
// stand-in: life cycle, recording parameters, dropped-frame counting, frame
// order, two images per frame, the preview rate, and the per-frame steps.
#include <gtest/gtest.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "lmrcaptureengine.h"
#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "streamsdatablip.h"
#include "streamsdatacodec.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdatapattern.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice.h"
#include "streamsfourcc.h"
#include "streamsio.h"
#include "streamspack.h"

namespace {

unsigned int F(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

StreamsDataVideoImage* Image(StreamsDataFrame& frame, unsigned int n = 0) {
  return static_cast<StreamsDataVideoImage*>(frame.QueryDataByType("StreamsDataVideoImage", n));
}

void Size(StreamsDataVideoImage& image, int width, int height, uint32_t fourcc) {
  image.SetType(4, (long long)fourcc);
  image.SetType(1, (long long)width);
  image.SetType(2, (long long)height);
  long long rowBytes = StreamsFourcc(fourcc).QueryBufferSize(unsigned(width));
  image.SetType(5, rowBytes);
  image.SetType(10, rowBytes * height);
}

// Polls a condition for at most the long wait.
bool Eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(lmrtest::kLongWaitMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A device module that gives the frames the test queues.
class ScriptedDevice : public StreamsDevice {
public:
  struct Input {
    long long timecode;
    long long captureTime;
  };
  void Queue(long long timecode, long long captureTime) {
    std::lock_guard<std::mutex> guard(lock);
    inputs.push_back({timecode, captureTime});
  }
  size_t Pending() {
    std::lock_guard<std::mutex> guard(lock);
    return inputs.size();
  }
  StreamsErr Read(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataFrame")) return 3;
    if (missing) return 7;
    Input input;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (inputs.empty()) return 13;
      input = inputs.front();
      inputs.pop_front();
    }
    StreamsDataFrame& frame = static_cast<StreamsDataFrame&>(data);
    for (unsigned int n = 0; n < frame.QueryDataCount("StreamsDataVideoImage"); ++n) {
      StreamsDataVideoImage* image = Image(frame, n);
      Size(*image, width, height, F("2vuy"));
      image->SetType(12, input.timecode);
      image->SetType(18, input.captureTime);
      image->SetType(25, (long long)perVertical);
    }
    return 0;
  }
  StreamsErr Write(StreamsData& data) override {
    if (data.IsSameId("StreamsDataControl")) {
      std::lock_guard<std::mutex> guard(lock);
      commands.push_back(int(data.QueryInt64(1)));
      return 0;
    }
    return 3;
  }
  StreamsErr Query(StreamsData& data) override {
    if (data.IsSameId("StreamsDataDevice")) {
      data.SetType(9, dropped.load());
      data.SetType(6, 2LL);
      data.SetType(7, (long long)format);
      return 0;
    }
    if (data.IsSameId("StreamsDataDeviceFeatures")) return 0;
    return 3;
  }
  std::vector<int> Commands() {
    std::lock_guard<std::mutex> guard(lock);
    return commands;
  }
  Vyx_VideoFormat QueryVideoFormat() override { return format; }
  unsigned int QueryFramesPerVertical() override { return perVertical; }

  std::mutex lock;
  std::deque<Input> inputs;
  std::vector<int> commands;
  std::atomic<long long> dropped{0};
  std::atomic<bool> missing{false};  // unplugged: every read finds no device
  Vyx_VideoFormat format = VyxVideoFormat(1920, 1080, 30000, 1001, true, false).Query();
  unsigned int perVertical = 1;
  int width = 16, height = 8;  // of the pictures it gives
};

// Keeps what the engine writes; can refuse one frame.
class RecordingClip : public StreamsLib {
public:
  struct Written {
    long long number, timecode, captureTime, images, second;
  };
  StreamsErr Query(StreamsData& data) override { return data.IsSameId("StreamsDataMedia") ? mediaResult : 3; }
  StreamsErr Write(StreamsData& data) override {
    StreamsDataFrame& frame = static_cast<StreamsDataFrame&>(data);
    StreamsDataVideoImage* image = Image(frame);
    StreamsDataVideoImage* second = Image(frame, 1);
    std::lock_guard<std::mutex> guard(lock);
    if (calls++ == refuse || calls > refuseFrom) {
      errno = refuseErrno;
      return 7;
    }
    written.push_back({image->QueryInt64(6), image->QueryInt64(12), image->QueryInt64(18),
                       (long long)frame.QueryDataCount("StreamsDataVideoImage"),
                       second != nullptr ? second->QueryInt64(6) : -1});
    return 0;
  }
  std::vector<Written> Copy() {
    std::lock_guard<std::mutex> guard(lock);
    return written;
  }
  std::mutex lock;
  std::vector<Written> written;
  int calls = 0;
  int refuse = -1;
  int refuseFrom = 1 << 30;  // every write after this many calls is refused
  int refuseErrno = 0;
  StreamsErr mediaResult = 0;
};

// The viewer's screen: a window of a given size; counts what it is shown.
class Screen : public StreamsIo {
public:
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataWindow")) return 3;
    data.SetType(2, (long long)width);
    data.SetType(3, (long long)height);
    data.SetType(6, (long long)F("BGRA"));
    return 0;
  }
  StreamsErr Write(StreamsData& data) override {
    StreamsDataFrame& frame = static_cast<StreamsDataFrame&>(data);
    StreamsDataVideoImage* image = Image(frame);
    std::lock_guard<std::mutex> guard(lock);
    ++shown;
    lastWidth = image->QueryInt64(1);
    lastHeight = image->QueryInt64(2);
    lastCode = unsigned(image->QueryInt64(4));
    lastBytes = image->QueryInt64(10);
    return 0;
  }
  std::mutex lock;
  int width = 960, height = 540;
  int shown = 0;
  long long lastWidth = 0, lastHeight = 0, lastBytes = 0;
  unsigned int lastCode = 0;
};

StreamsDataMedia ClipMedia(uint32_t fourcc, int width, int height) {
  StreamsDataMedia media;
  media.SetType(2, (long long)fourcc);
  media.SetType(13, (long long)width);
  media.SetType(14, (long long)height);
  media.SetType(7, VyxAudioBase(48000, 3, 0, 0, 0, 1));  // no audio channels
  return media;
}

class Engine : public ::testing::Test {
protected:
  void Wire(bool withClip = true) {
    engine.Connect(device, 1);
    if (withClip) engine.Connect(clip, 2);
    engine.Connect(screen, 6);
    StreamsDataMedia media = ClipMedia(F("2vuy"), 16, 8);
    engine.Set(media);
  }
  StreamsErr Record(long long limit, long long base = -1, long long start = 0, long long preview = 0) {
    StreamsDataControl control(1, 13);
    control.SetType(3, limit);
    control.SetType(2, base);
    control.SetType(8, start);
    control.SetType(13, preview);
    return engine.Write(control);
  }
  StreamsErr Stop() {
    StreamsDataControl control(1, 12);
    return engine.Write(control);
  }
  long long Status(int key) {
    StreamsDataFrameworkStatus status;
    engine.Query(status);
    return status.QueryInt64(key);
  }
  void Feed(int count, long long firstTimecode = 100, long long captureTime = 1) {
    for (int i = 0; i < count; ++i) device.Queue(firstTimecode + i, captureTime);
  }

  ScriptedDevice device;
  RecordingClip clip;
  Screen screen;
  EngineCapture engine;
};

TEST_F(Engine, LifeCycle) {
  EXPECT_TRUE(engine.IsSameId("EngineCapture"));
  EXPECT_EQ(engine.Close(), 0u);  // closed: nothing to do
  EXPECT_EQ(engine.Open(), 7u);   // no device
  EXPECT_EQ(Status(9), 1);
  Wire();
  ASSERT_EQ(engine.Open(), 0u);
  long long state = Status(9);
  EXPECT_TRUE(state == 3 || state == 1) << state;
  EXPECT_EQ(engine.Open(), 0u);
  EXPECT_TRUE(Eventually([&] { return Status(9) == 1; }));
  EXPECT_EQ(engine.Close(), 0u);
  std::vector<int> commands = device.Commands();
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands.front(), 7);
  EXPECT_EQ(commands.back(), 12);
  // Opened again after a close, the engine streams as before.
  ASSERT_EQ(engine.Open(), 0u);
  Feed(3);
  EXPECT_TRUE(Eventually([&] { return device.Pending() == 0 && Status(0) == 102; }));
  EXPECT_EQ(engine.Close(), 0u);
}

TEST_F(Engine, WithoutARecordTargetFramesArePreviewedAndDropped) {
  Wire();
  ASSERT_EQ(engine.Open(), 0u);
  Feed(6);
  ASSERT_TRUE(Eventually([&] { return device.Pending() == 0 && Status(0) == 105; }));
  EXPECT_TRUE(Eventually([&] { return screen.shown > 0; }));
  EXPECT_TRUE(clip.Copy().empty());
  // The engine reports idle once its threads have handed the last frame on.
  EXPECT_TRUE(Eventually([&] { return Status(9) == 1; })) << Status(9);
  engine.Close();
}

TEST_F(Engine, RecordStartRefusals) {
  engine.Connect(clip, 2);
  EXPECT_EQ(Record(10), 3u);  // no device
  engine.Disconnect(2);
  engine.Connect(device, 1);
  EXPECT_EQ(Record(10), 3u);  // no clip
  engine.Connect(clip, 2);
  clip.mediaResult = 12;
  EXPECT_EQ(Record(10), 12u);
  EXPECT_EQ(Status(9), 1);  // unchanged
  EXPECT_EQ(Status(15), -1);
  clip.mediaResult = 0;
  EXPECT_EQ(Record(10), 0u);
  EXPECT_EQ(Status(9), 2);
  StreamsDataControl other(1, 7);
  EXPECT_EQ(engine.Write(other), 3u);
  StreamsDataVideoImage image;
  EXPECT_EQ(engine.Read(image), 3u);
  // A frame record's control child reaches the engine: 12 stops recording.
  StreamsDataFrame frame;
  frame.AddData(new StreamsDataControl(1, 12), false);
  EXPECT_EQ(engine.Read(frame), 0u);
  device.dropped = 5;
  EXPECT_FALSE(engine.CheckForDroppedFrames());
  device.dropped = 6;
  EXPECT_FALSE(engine.CheckForDroppedFrames());  // no record target
}

TEST_F(Engine, RecordsToTheLimitWithTimecodesFromTheBase) {
  Wire();
  ASSERT_EQ(engine.Open(), 0u);
  ASSERT_EQ(Record(5, 1000), 0u);
  Feed(8, 40);
  ASSERT_TRUE(Eventually([&] { return Status(8) == 5; }));
  ASSERT_TRUE(Eventually([&] { return device.Pending() == 0 && Status(0) == 47; }));
  ASSERT_TRUE(Eventually([&] { return Status(9) == 1; }));
  std::vector<RecordingClip::Written> written = clip.Copy();
  ASSERT_EQ(written.size(), 5u);
  for (long long i = 0; i < 5; ++i) {
    EXPECT_EQ(written[size_t(i)].number, i);
    EXPECT_EQ(written[size_t(i)].timecode, 1000 + i);
  }
  EXPECT_EQ(Status(15), 1000);
  EXPECT_EQ(Status(1), 0);

  // A new recording on the same clip, keeping the device's time codes. The
  // frames past the first one's limit leave every stage first: one still on
  // its way would be the new one's first (its start gives no time), and
  // could be written before the start's counts are read.
  ASSERT_TRUE(Eventually([&] { return engine.QueryFramesInUse() == 0; })) << engine.QueryFramesInUse();
  ASSERT_EQ(Record(3, -1), 0u);
  EXPECT_EQ(Status(15), -1);
  EXPECT_EQ(Status(8), 0);
  Feed(3, 200);
  ASSERT_TRUE(Eventually([&] { return Status(8) == 3 && Status(9) == 1; }));
  written = clip.Copy();
  ASSERT_EQ(written.size(), 8u);
  EXPECT_EQ(Status(15), written[5].timecode);
  for (size_t i = 5; i < 8; ++i) {
    EXPECT_EQ(written[i].number, static_cast<long long>(i - 5));
    EXPECT_EQ(written[i].timecode, static_cast<long long>(200 + i - 5));
  }
  EXPECT_EQ(Stop(), 0u);
  Feed(2, 300);
  ASSERT_TRUE(Eventually([&] { return device.Pending() == 0 && Status(0) == 301 && Status(9) == 1; }));
  EXPECT_EQ(clip.Copy().size(), 8u);  // nothing after the stop
  engine.Close();
}

TEST_F(Engine, StartTimeHoldsBackEarlierFrames) {
  Wire();
  ASSERT_EQ(engine.Open(), 0u);
  ASSERT_EQ(Record(0, -1, 5000), 0u);
  for (int i = 0; i < 4; ++i) device.Queue(10 + i, 4000 + i);
  ASSERT_TRUE(Eventually([&] { return device.Pending() == 0 && Status(0) == 13; }));
  // Give the frames time to reach the writer, which discards them.
  ASSERT_TRUE(Eventually([&] { return clip.calls == 0 && Status(9) == 2; }));
  device.Queue(20, 5000);
  device.Queue(21, 6000);
  ASSERT_TRUE(Eventually([&] { return Status(8) == 2; }));
  std::vector<RecordingClip::Written> written = clip.Copy();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].timecode, 20);
  EXPECT_EQ(written[0].captureTime, 5000);
  EXPECT_EQ(Status(9), 4);
  EXPECT_EQ(Status(15), 20);
  engine.Close();
}

TEST_F(Engine, ARefusedFrameShowsAsOneGap) {
  Wire();
  clip.refuse = 1;
  ASSERT_EQ(engine.Open(), 0u);
  ASSERT_EQ(Record(0), 0u);
  Feed(4);
  ASSERT_TRUE(Eventually([&] { return Status(8) == 3; }));
  EXPECT_EQ(Status(1), 1);
  std::vector<RecordingClip::Written> written = clip.Copy();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1].timecode, 102);
  engine.Close();
}

TEST_F(Engine, DeviceDropsCountFromTheirFirstReading) {
  Wire();
  device.dropped = 0;
  ASSERT_EQ(Record(0), 0u);
  EXPECT_FALSE(engine.CheckForDroppedFrames());  // 0: no baseline yet
  device.dropped = 1;
  EXPECT_FALSE(engine.CheckForDroppedFrames());  // the baseline
  EXPECT_FALSE(engine.CheckForDroppedFrames());
  device.dropped = 3;
  EXPECT_TRUE(engine.CheckForDroppedFrames());
  EXPECT_FALSE(engine.CheckForDroppedFrames());
  ASSERT_EQ(Stop(), 0u);
  ASSERT_EQ(Record(0), 0u);
  device.dropped = 4;
  EXPECT_FALSE(engine.CheckForDroppedFrames());  // a new baseline after record start
  EXPECT_EQ(engine.GetFramesDroppedCount(), 4);

  // Running threads: one change of the device's count is one event.
  ASSERT_EQ(engine.Open(), 0u);
  device.dropped = 9;
  ASSERT_TRUE(Eventually([&] { return Status(1) == 1; }));
  Feed(2);
  ASSERT_TRUE(Eventually([&] { return Status(8) == 2; }));
  EXPECT_EQ(Status(1), 1);
  engine.Close();
}

// The frames the device lost between record start and stop, from its own
// count, however many each drop event took and from a count of 0 on.
TEST_F(Engine, TheStopTellsHowManyFramesTheDeviceDropped) {
  Wire();
  ASSERT_EQ(engine.Open(), 0u);
  struct Case {
    long long atStart, during, atStop, told;
  } cases[] = {{40, 40, 40, 0}, {0, 7, 7, 7}, {5, 12, 40, 35}};
  for (const Case& c : cases) {
    device.dropped = c.atStart;
    ASSERT_EQ(Record(0), 0u);
    Feed(2);
    ASSERT_TRUE(Eventually([&] { return Status(8) == 2; }));
    device.dropped = c.during;
    Feed(2);
    ASSERT_TRUE(Eventually([&] { return Status(8) == 4; }));
    device.dropped = c.atStop;
    ASSERT_EQ(Stop(), 0u);
    EXPECT_EQ(Status(6), c.told) << c.atStart << " " << c.during << " " << c.atStop;
  }
  // A stop with no recording leaves the last count alone.
  device.dropped = 90;
  ASSERT_EQ(Stop(), 0u);
  EXPECT_EQ(Status(6), 35);
  engine.Close();
}

// Frames the clip refuses are counted with the system's reason; a device
// that has gone shows as missing reads in a row, which end with a frame.
TEST_F(Engine, RefusedWritesAndAMissingDeviceShowInTheStatus) {
  Wire();
  clip.refuseFrom = 2;
  clip.refuseErrno = ENOSPC;
  ASSERT_EQ(engine.Open(), 0u);
  ASSERT_EQ(Record(0), 0u);
  Feed(5);
  ASSERT_TRUE(Eventually([&] { return Status(3) == 3; }));
  EXPECT_EQ(Status(8), 2);
  EXPECT_EQ(Status(4), ENOSPC);
  EXPECT_EQ(Status(9), 1);
  EXPECT_EQ(Status(7), 0);

  device.missing = true;
  ASSERT_TRUE(Eventually([&] { return Status(7) >= 10; }));
  device.missing = false;
  Feed(1);
  ASSERT_TRUE(Eventually([&] { return Status(7) == 0; }));
  engine.Close();
}

// A clip of the sound alone ("No Video", four spaces) gets every frame,
// with no picture step that could refuse it.
TEST_F(Engine, AClipWithoutVideoGetsEveryFrame) {
  Wire();
  StreamsDataMedia media = ClipMedia(0x20202020u, 16, 8);
  engine.Set(media);
  ASSERT_EQ(engine.Open(), 0u);
  ASSERT_EQ(Record(4), 0u);
  Feed(4);
  ASSERT_TRUE(Eventually([&] { return Status(8) == 4; })) << Status(8);
  EXPECT_EQ(clip.Copy().size(), 4u);
  engine.Close();
}

TEST_F(Engine, TwoImagesPerFrameCarryPairedNumbers) {
  device.perVertical = 2;
  Wire();
  ASSERT_EQ(engine.Open(), 0u);
  ASSERT_EQ(Record(0), 0u);
  EXPECT_EQ(engine.QueryImagesPerFrame(), 2);
  Feed(4);
  ASSERT_TRUE(Eventually([&] { return Status(8) == 4; }));
  std::vector<RecordingClip::Written> written = clip.Copy();
  ASSERT_EQ(written.size(), 4u);
  for (long long n = 0; n < 4; ++n) {
    EXPECT_EQ(written[size_t(n)].images, 2);
    EXPECT_EQ(written[size_t(n)].number, 2 * n);
    EXPECT_EQ(written[size_t(n)].second, 2 * n + 1);
  }
  engine.Close();
}

TEST_F(Engine, PreviewRateByModeRateAndHeight) {
  engine.Connect(device, 1);
  struct Case {
    int height;
    double fps;
    long long mode;
    long long every;
  };
  const Case cases[] = {
      {1080, 59.94, 0, 4}, {720, 59.94, 0, 2}, {1080, 29.97, 0, 1}, {1080, 25, 2, 25}, {1080, 25, 1, 12},
      {1080, 25, 3, 2147483647}, {1080, 59.94, 9, 2147483647}, {1080, 29.97, -4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    SCOPED_TRACE(c.mode);
    int scale = c.fps == 25 ? 25000 : (c.fps > 30 ? 60000 : 30000);
    int duration = c.fps == 25 ? 1000 : 1001;
    device.format = VyxVideoFormat(c.height == 720 ? 1280 : 1920, c.height, scale, duration, false, false).Query();
    ASSERT_NE(int(device.format), 0);
    StreamsDataMedia media = ClipMedia(F("2vuy"), c.height == 720 ? 1280 : 1920, c.height);
    engine.Set(media);
    StreamsDataFramework settings;
    settings.SetType(10, c.mode);
    engine.Set(settings);
    EXPECT_EQ(engine.CalcPreviewSkipRate(), c.every);
  }
  // A rate too low for the divisor never gives 0.
  device.format = VyxVideoFormat(1920, 1080, 25000, 1000, false, false).Query();
  StreamsDataMedia media = ClipMedia(F("2vuy"), 1920, 1080);
  engine.Set(media);
  StreamsDataFramework settings;
  settings.SetType(10, 1LL);
  engine.Set(settings);
  EXPECT_GE(engine.CalcPreviewSkipRate(), 1);
}

TEST_F(Engine, WorkingModifyThreadsByFormatAndCode) {
  struct Case {
    const char* code;
    bool uhd;
    long long threads;
  };
  const Case cases[] = {{"apch", true, 2}, {"apcn", true, 2}, {"apco", true, 2}, {"apcs", true, 2},
                        {"ap4h", true, 2}, {"apch", false, 1}, {"v210", true, 1}, {"AVdn", true, 1}};
  engine.Connect(device, 1);
  engine.Connect(*LmrDataSingleton::getPointerToPack(), 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    device.format = VyxVideoFormat(c.uhd ? 3840 : 1920, c.uhd ? 2160 : 1080, 60000, 1001, false, false).Query();
    EXPECT_EQ(EngineCapture::IsMultithreadFormat(F(c.code), device.format), c.threads == 2);
    StreamsDataMedia media = ClipMedia(F(c.code), c.uhd ? 3840 : 1920, c.uhd ? 2160 : 1080);
    engine.Set(media);
    EXPECT_EQ(engine.QueryModifyThreadCount(), c.threads);
  }
  // Without a device the media are kept and nothing else changes.
  engine.Disconnect(1);
  StreamsDataMedia media = ClipMedia(F("v210"), 1920, 1080);
  EXPECT_EQ(engine.Set(media), 3u);
  EXPECT_EQ(engine.QueryModifyThreadCount(), 1);
  StreamsDataControl other(1, 1);
  EXPECT_EQ(engine.Set(other), 3u);
}

// A codec pack stand-in that offers one codec from two input formats.
class TwoInputPack : public StreamsLib {
public:
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataCodecFeatures")) return 3;
    const long long rows[][6] = {{F("BGRA"), F("apch"), 0, 0, 0, 0}, {F("2vuy"), F("apch"), 0, 0, 0, 0},
                                 {F("v210"), F("apcn"), 1280, 720, 1280, 720}};
    for (unsigned int i = 0; i < 3; ++i)
      for (int k = 0; k < 6; ++k) data.SetType(k + 1, rows[i][k], i);
    return 0;
  }
};

TEST_F(Engine, WhatTheCodecIsFed) {
  TwoInputPack pack;
  StreamsDataDevice record;
  record.SetType(6, 2LL);  // the device gives 8-bit YCbCr
  record.SetType(7, (long long)VyxVideoFormat(1920, 1080, 30000, 1001, true, false).Query());
  StreamsDataMedia source = ClipMedia(F("apch"), 1920, 1080), target;
  EXPECT_FALSE(engine.GetConversionSettings(record, source, target));  // no codec pack
  engine.Connect(pack, 7);
  ASSERT_TRUE(engine.GetConversionSettings(record, source, target));
  EXPECT_EQ(unsigned(target.QueryInt64(2)), F("2vuy"));
  EXPECT_EQ(target.QueryInt64(13), 1920);
  EXPECT_EQ(target.QueryInt64(14), 1080);

  StreamsDataMedia sized = ClipMedia(F("apcn"), 1920, 1080), sizedTarget;
  EXPECT_FALSE(engine.GetConversionSettings(record, sized, sizedTarget));  // 1280 by 720 only
  StreamsDataMedia other = ClipMedia(F("AVdn"), 1920, 1080);
  EXPECT_FALSE(engine.GetConversionSettings(record, other, sizedTarget));

  StreamsDataMedia raw = ClipMedia(F("2Vuy"), 1280, 720), rawTarget;
  ASSERT_TRUE(engine.GetConversionSettings(record, raw, rawTarget));
  EXPECT_EQ(rawTarget.QueryInt64(13), 1280);
  EXPECT_EQ(rawTarget.QueryInt64(14), 720);
  EXPECT_EQ(unsigned(rawTarget.QueryInt64(2)), StreamsFourcc(F("2Vuy")).QueryPrimary());
  EXPECT_EQ(raw.QueryInt64(2), rawTarget.QueryInt64(2));
}

TEST_F(Engine, PlacesConvertsAndCompressesFrames) {
  StreamsDataFrame in, out, spare;
  for (StreamsDataFrame* f : {&in, &out, &spare}) f->AddData(new StreamsDataVideoImage, false);
  Size(*Image(in), 1280, 720, F("2vuy"));
  uint8_t* pixels = static_cast<uint8_t*>(Image(in)->QueryPointer(8));
  for (long long i = 0; i < Image(in)->QueryInt64(10); i += 2) pixels[i] = 0x80, pixels[i + 1] = 0xEB;
  StreamsDataMedia media = ClipMedia(F("2vuy"), 1920, 1080);
  ASSERT_EQ(engine.ScaleFrame(media, in, out), 0u);
  StreamsDataVideoImage* placed = Image(out);
  ASSERT_EQ(placed->QueryInt64(1), 1920);
  ASSERT_EQ(placed->QueryInt64(2), 1080);
  auto luma = [&](int x, int y) {
    return static_cast<uint8_t*>(placed->QueryPointer(8))[size_t(y) * size_t(placed->QueryInt64(5)) + size_t(x) * 2 + 1];
  };
  EXPECT_EQ(luma(320, 180), 0xEB);
  EXPECT_EQ(luma(1599, 899), 0xEB);
  EXPECT_NE(luma(319, 180), 0xEB);
  EXPECT_NE(luma(320, 179), 0xEB);
  EXPECT_NE(luma(1600, 899), 0xEB);
  EXPECT_NE(luma(320, 900), 0xEB);

  StreamsDataMedia same = ClipMedia(F("2vuy"), 1280, 720);
  EXPECT_EQ(engine.ScaleFrame(same, in, out), 15u);
  StreamsDataMedia flat = ClipMedia(F("2vuy"), 0, 720);
  EXPECT_EQ(engine.ScaleFrame(flat, in, out), 4u);
  EXPECT_EQ(engine.ConvertFrame(same, same, in, out), 15u);
  EXPECT_EQ(engine.CompressFrame(same, in, out), 15u);

  StreamsDataMedia tenBit = ClipMedia(F("v210"), 1280, 720);
  ASSERT_EQ(engine.ConvertFrame(tenBit, tenBit, in, out), 0u);
  EXPECT_EQ(unsigned(Image(out)->QueryInt64(4)), F("v210"));

  // Compression goes to the alternative code when the media name one.
  StreamsDataMedia prores = ClipMedia(F("apch"), 1280, 720);
  EXPECT_EQ(engine.CompressFrame(prores, out, spare), 3u);  // no codec pack
  engine.Connect(*LmrDataSingleton::getPointerToPack(), 7);
  prores.SetType(23, (long long)F("apcn"));
  ASSERT_EQ(engine.CompressFrame(prores, out, spare), 0u);
  EXPECT_EQ(unsigned(Image(spare)->QueryInt64(4)), F("apcn"));

  // No record target: the chain does nothing.
  int index = 9;
  StreamsDataFrame w0, w1, w2;
  EXPECT_EQ(engine.ModifyFrame(same, same, in, w0, w1, w2, index), 15u);
  EXPECT_EQ(index, 0);
}

TEST_F(Engine, TheSourceFrameItselfWhenNothingIsToDo) {
  Wire();
  ASSERT_EQ(Record(0), 0u);
  StreamsDataFrame in, w0, w1, w2;
  for (StreamsDataFrame* f : {&in, &w0, &w1, &w2}) f->AddData(new StreamsDataVideoImage, false);
  in.AddData(new StreamsDataBlip, false);
  Size(*Image(in), 16, 8, F("2vuy"));
  in.SetFrameNumber(41);
  StreamsDataMedia media = ClipMedia(F("2vuy"), 16, 8);
  int index = 7;
  EXPECT_EQ(engine.ModifyFrame(media, media, in, w0, w1, w2, index), 0u);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(in.QueryFrameNumber(), 41);
  EXPECT_EQ(Image(in)->QueryInt64(24), 1);
}

TEST_F(Engine, PreviewImageFitsTheWindow) {
  struct Case {
    int width, height;
    long long outWidth, outHeight;
  };
  const Case cases[] = {{960, 540, 960, 540}, {800, 600, 800, 450}, {600, 800, 600, 338}};
  for (bool desktop : {true, false}) {
    StreamsDataFramework settings;
    settings.SetType(9, desktop ? 1LL : 0LL);
    engine.Set(settings);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.width);
      StreamsDataFrame frame, w1, w2;
      for (StreamsDataFrame* f : {&frame, &w1, &w2}) f->AddData(new StreamsDataVideoImage, false);
      Size(*Image(frame), 1920, 1080, F("BGRA"));
      Image(frame)->SetType(12, 77LL);
      int index = -1;
      ASSERT_EQ(engine.BuildScaled(frame, w1, w2, index, F("BGRA"), unsigned(c.width), unsigned(c.height)), 0u);
      EXPECT_EQ(index, 1);
      EXPECT_EQ(Image(w1)->QueryInt64(1), c.outWidth);
      EXPECT_EQ(Image(w1)->QueryInt64(2), c.outHeight);
      EXPECT_EQ(unsigned(Image(w1)->QueryInt64(4)), F("BGRA"));
      if (!desktop) {
        EXPECT_EQ(Image(w1)->QueryInt64(10), c.outWidth * c.outHeight * 4);
        EXPECT_EQ(Image(w1)->QueryInt64(12), 77);
      }
    }
  }
  // Through the screen: a 2vuy device frame, converted and fitted.
  StreamsDataFramework on;
  on.SetType(9, 1LL);
  engine.Set(on);
  engine.Connect(screen, 6);
  screen.width = 800;
  screen.height = 600;
  StreamsDataFrame frame, w1, w2;
  for (StreamsDataFrame* f : {&frame, &w1, &w2}) f->AddData(new StreamsDataVideoImage, false);
  Size(*Image(frame), 1920, 1080, F("2vuy"));
  ASSERT_EQ(engine.DisplayFrame(frame, w1, w2), 0u);
  EXPECT_EQ(screen.shown, 1);
  EXPECT_EQ(screen.lastWidth, 800);
  EXPECT_EQ(screen.lastHeight, 450);
  EXPECT_EQ(screen.lastCode, F("BGRA"));
  StreamsDataVideoImage image;
  StreamsDataControl notImage;
  EXPECT_EQ(engine.MakeDummyBGRA(notImage, 4, 4, image), 3u);
}

}  // namespace

namespace {

// Notes, for each frame the device fills while it watches, whether the
// frame already held picture memory of the device's picture size.
class WatchedEngine : public EngineCapture {
public:
  StreamsErr DMAFrame(StreamsDataFrame& frame) override {
    StreamsDataVideoImage* image = Image(frame);
    const bool ready = image != nullptr && image->QueryPointer(8) != nullptr && image->QueryInt64(10) >= pictureBytes;
    const StreamsErr result = EngineCapture::DMAFrame(frame);
    if (result == 0 && watching.load()) ++(ready ? readyReads : bareReads);
    return result;
  }
  long long pictureBytes = 0;
  std::atomic<bool> watching{false};
  std::atomic<int> readyReads{0}, bareReads{0};
};

// Holds every write until it is let go.
class HeldClip : public RecordingClip {
public:
  StreamsErr Write(StreamsData& data) override {
    {
      std::unique_lock<std::mutex> guard(gate);
      opened.wait(guard, [this] { return open; });
    }
    return RecordingClip::Write(data);
  }
  void LetGo() {
    std::lock_guard<std::mutex> guard(gate);
    open = true;
    opened.notify_all();
  }
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
};

}  // namespace

// Frames wait in every array while a recording's writes are slow; each one
// the device fills has had its picture memory made while the engine only
// streamed, so that the device's thread never waits for new memory then.
TEST(EngineMemory, ARecordingsFramesFindTheirPictureMemoryMadeWhileTheEngineStreamed) {
  ScriptedDevice device;
  device.width = 2560;
  device.height = 2048;
  HeldClip clip;
  Screen screen;
  WatchedEngine engine;
  engine.pictureBytes = StreamsFourcc(F("2vuy")).QueryBufferSize(2560u) * 2048;
  engine.Connect(device, 1);
  engine.Connect(clip, 2);
  engine.Connect(screen, 6);
  StreamsDataMedia media = ClipMedia(F("2vuy"), 2560, 2048);
  engine.Set(media);
  ASSERT_EQ(engine.Open(), 0u);
  auto status = [&](int key) {
    StreamsDataFrameworkStatus s;
    engine.Query(s);
    return s.QueryInt64(key);
  };
  for (int i = 0; i < 3; ++i) device.Queue(100 + i, 1);
  ASSERT_TRUE(Eventually([&] { return device.Pending() == 0 && status(0) == 102; }));
  // The streamed frames leave every stage first: one still on its way would
  // be written (the start gives no time), take a slot the recording needs,
  // and keep memory the calls below could not make.
  ASSERT_TRUE(Eventually([&] { return engine.QueryFramesInUse() == 0; })) << engine.QueryFramesInUse();
  // While it streams, the idle threads make the frames' memory; none is left
  // to make once a call finds none.
  ASSERT_TRUE(Eventually([&] { return !engine.PrepareSpareFrame(); }));
  engine.watching = true;
  StreamsDataControl start(1, 13);
  start.SetType(3, 40LL);
  ASSERT_EQ(engine.Write(start), 0u);
  EXPECT_FALSE(engine.PrepareSpareFrame());  // nothing is made while it records
  const int frames = 24;  // fewer than the arrays hold between them
  for (int i = 0; i < frames; ++i) device.Queue(200 + i, 1);
  // A read is counted once the engine's read has returned, after the device
  // handed its frame out.
  EXPECT_TRUE(Eventually([&] { return engine.readyReads.load() + engine.bareReads.load() == frames; }));
  EXPECT_EQ(device.Pending(), 0);
  EXPECT_EQ(engine.bareReads.load(), 0);
  EXPECT_EQ(engine.readyReads.load(), frames);
  clip.LetGo();
  EXPECT_TRUE(Eventually([&] { return status(8) == frames; })) << status(8);
  StreamsDataControl stop(1, 12);
  engine.Write(stop);
  engine.Close();
}
