// The second-generation card module on the simulated devices: holding a
// device, settings, streaming set-up, capture and playback through the
// frame ring with audio and timecode, control commands and RS-422 bytes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "simuart.h"
#include "streamsdataancillary.h"
#include "streamsdevice2zkr4.h"
#include "streamsdevicefactory.h"
#include "vyxtimebase.h"
#include "vyxtimecode.h"
#include "zkr4devicecommon.h"
#include "zkr4devicefeatures.h"
#include "zkr4moduletest.h"
#include "zkr4utils_audio.h"

using namespace moduletest;

namespace {

class Device2 : public ModuleTest {
protected:
  // Gives back a module that has its settings but is not open; each test opens it itself so that
  // it can check the result. Set comes first because Open takes the device index and the
  // application code from the record.
  std::unique_ptr<StreamsDevice2Zkr4> Module(StreamsDataDevice& record) {
    auto module = std::make_unique<StreamsDevice2Zkr4>();
    module->Set(record);
    return module;
  }
};

// Holding needs both the acquire argument and a non-zero code. Open answers 0 in all three cases,
// so a caller learns from QueryIsAcquired, not from the result, whether it holds the device.
TEST_F(Device2, HoldsTheDeviceOnlyWhenAskedWithACode) {
  struct Case {
    bool acquire;
    long long code;
    bool held;
  };
  const Case cases[] = {{true, 0, false}, {false, kLuma, false}, {true, kLuma, true}};
  Probe(DEVICE_ID_TULQ4K);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acquire);
    SCOPED_TRACE(c.code);
    StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, c.code, 2, 13, ZKR4_FORMAT_1080i_5994);
    auto module = Module(record);
    EXPECT_EQ(module->Open(c.acquire), 0u);
    EXPECT_EQ(module->QueryIsAcquired(), c.held);
    uint32_t owner = 0;
    int32_t pid = 0;
    // The probe reads the owner from the card itself, so the module's own answer is checked
    // against what other applications would see.
    ASSERT_TRUE(probe.GetStreamingApplication(&owner, &pid));
    EXPECT_EQ(owner, c.held ? uint32_t(kLuma) : 0u);
    StreamsDataDeviceFeatures features;
    module->Query(features);
    // The features are filled only for the module that holds the device.
    EXPECT_EQ(Key(features, 6) != 0, c.held);
    if (c.held) {
      long long flags = Key(features, 6);
      EXPECT_EQ(flags & 0x3, 0x3);
      EXPECT_EQ(flags & 0x4, 0);
      // Bits 0x1 and 0x2 must be set and 0x4 clear for this board, while 0x20 follows the board's
      // 4K ability, so that expectation is computed and not written out.
      EXPECT_EQ((flags & 0x20) != 0, ZKR4DeviceCanDo4KVideo(DEVICE_ID_TULQ4K));
      EXPECT_EQ(Key(features, 5, 0), Framework(ZKR4VideoFormat(1)));  // 1080i50, the first the board can do
      StreamsPath name;
      features.QueryType(1, name);
      char expected[128] = {};
      StreamsDeviceFactory::QueryComponentName(expected, sizeof expected, uint32_t(IndexOf(DEVICE_ID_TULQ4K)));
      EXPECT_EQ(name.QueryString(), std::string(expected));
    }
    EXPECT_EQ(module->Close(), 0u);
    ASSERT_TRUE(probe.GetStreamingApplication(&owner, &pid));
    EXPECT_EQ(owner, 0u);
    // A second Close finds nothing left to release and still answers 0.
    EXPECT_EQ(module->Close(), 0u);
  }
}

// A hold belongs to a code and a process together. A different code in this process is refused
// with 2, and so is the same code in a forked child.
TEST_F(Device2, AnotherApplicationCannotHoldAHeldDevice) {
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, ZKR4_FORMAT_1080i_5994);
  auto holder = Module(record);
  ASSERT_EQ(holder->Open(true), 0u);

  // Another code in this process.
  StreamsDataDevice other = Record(DEVICE_ID_TULQ4K, 0x4F544852, 2, 13, ZKR4_FORMAT_1080i_5994);
  auto second = Module(other);
  EXPECT_EQ(second->Open(true), 2u);
  EXPECT_FALSE(second->QueryIsAcquired());
  second->Close();

  // The same code from another process.
  auto tryInChild = [&]() {
    pid_t child = fork();
    if (child == 0) {
      StreamsDevice2Zkr4 module;
      module.Set(record);
      StreamsErr result = module.Open(true);
      module.Close();
      // The result travels as the exit status, which carries eight bits, enough for 0 and 2. _exit
      // skips destructors and exit handlers, so the child's copies of the parent's objects are not
      // torn down and it does not go on running tests.
      _exit(int(result));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed gives -1, which matches neither expected result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(tryInChild(), 2);
  holder->Close();
  // The same attempt succeeds once the holder has closed, which shows that the hold was the reason
  // for the refusal.
  EXPECT_EQ(tryInChild(), 0);
}

TEST_F(Device2, WithoutADeviceOpenFailsAndQueriesAnswer3) {
  StreamsDataDevice none;
  none.SetType(1, -1LL);
  auto module = Module(none);
  EXPECT_EQ(module->Open(true), 3u);
  StreamsDataDevice beyond;
  // Device indexes run from 0 to modelCount - 1, so -1 and modelCount test both edges of the
  // range.
  beyond.SetType(1, (long long)modelCount);
  module->Set(beyond);
  EXPECT_EQ(module->Open(true), 3u);

  StreamsDataDevice query;
  query.SetType(5, 77LL);
  EXPECT_EQ(module->Query(query), 3u);
  EXPECT_EQ(Key(query, 5), 77);  // unchanged
  StreamsDataStamp stamp;
  EXPECT_EQ(module->Query(stamp), 3u);
  EXPECT_EQ(Command(*module, 30), 3u);
  EXPECT_EQ(Command(*module, 7), 3u);
  StreamsDataFrame frame;
  EXPECT_EQ(module->Transfer(frame, true), 3u);
  char bytes[4] = {};
  StreamsDataBuffer buffer;
  buffer.SetType(2, (long long)(intptr_t)bytes);
  buffer.SetType(3, 4LL);
  // The buffer has a valid pointer and size, so the 7 comes from the missing device; a null
  // pointer on an open device gives 18 instead.
  EXPECT_EQ(module->Write(buffer), 7u);
  EXPECT_EQ(module->Read(buffer), 7u);
}

// Two formats match only as a pair of the two forms of one rate, in either order: 23 with 18, 24
// with 19, 25 with 20. A format does not match itself, and a distance of five is not enough, as 30
// and 25 show. The module needs no Open for this.
TEST_F(Device2, LevelAAndBFormsOfOneRate) {
  StreamsDevice2Zkr4 module;
  struct Case {
    int a, b;
    bool same;
  };
  const Case cases[] = {{23, 18, true}, {18, 23, true}, {19, 24, true}, {25, 20, true}, {18, 24, false},
                        {26, 26, false}, {20, 20, false}, {30, 25, false}, {18, 18, false}};
  for (const Case& c : cases) EXPECT_EQ(module.IsLevelALevelBEquivalent(c.a, c.b), c.same) << c.a << " " << c.b;
}

// The record carries code 0, so the module is open without holding the device; the settings must
// reach the card all the same. The probe reads them back from the card, apart from the module's
// own copies.
TEST_F(Device2, SettingsReachTheCardAndTheRecord) {
  Probe(DEVICE_ID_TULQ4K);
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, 0, 2, 13, ZKR4_FORMAT_1080i_5994);
  auto module = Module(record);
  ASSERT_EQ(module->Open(true), 0u);

  // 1080p50 on a card running the level-B form is left alone, on 1080i set
  // to level A.
  ASSERT_TRUE(probe.SetVideoFormat(ZKR4_FORMAT_1080p_5000_B));
  // The card already runs the same rate in its level-B form, which counts as equivalent, so the
  // call succeeds without a format change.
  EXPECT_EQ(module->SetVideoFormat(Vyx_VideoFormat(Framework(ZKR4_FORMAT_1080p_5000_A))), 0u);
  ZKR4VideoFormat running = ZKR4_FORMAT_UNKNOWN;
  probe.GetVideoFormat(&running);
  EXPECT_EQ(running, ZKR4_FORMAT_1080p_5000_B);
  ASSERT_TRUE(probe.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
  module->SetVideoFormat(Vyx_VideoFormat(Framework(ZKR4_FORMAT_1080p_5000_A)));
  probe.GetVideoFormat(&running);
  EXPECT_EQ(running, ZKR4_FORMAT_1080p_5000_A);
  StreamsDataDevice out;
  ASSERT_EQ(module->Query(out), 0u);
  // The record reports the requested format in the framework's numbering, hence the conversion of
  // the card's constant before comparing.
  EXPECT_EQ(Key(out, 7), Framework(ZKR4_FORMAT_1080p_5000_A));

  EXPECT_EQ(module->SetDirection(StreamsDataDeviceMediaDirection_Playback), 0u);
  ZKR4Mode mode = ZKR4_MODE_INVALID;
  probe.GetMode(ZKR4_CHANNEL1, &mode);
  EXPECT_EQ(mode, ZKR4_MODE_DISPLAY);
  EXPECT_EQ(module->QueryDirection(), StreamsDataDeviceMediaDirection_Playback);
  module->SetDirection(StreamsDataDeviceMediaDirection_Capture);
  EXPECT_EQ(module->QueryDirection(), StreamsDataDeviceMediaDirection_Capture);

  module->SetFramesPerVertical(2);
  uint32_t frames = 0;
  probe.ReadRegister(10377, &frames);
  // Register 10377 holds the frames per vertical, so the setting lives on the card as well as in
  // the module.
  EXPECT_EQ(frames, 2u);
  EXPECT_EQ(module->QueryFramesPerVertical(), 2u);

  // The stored test-pattern setting gives the default pixel format.
  struct Pattern {
    uint32_t setting;
    long long pixelFormat;
    long long code;
  };
  // Setting 1 gives pixel format 8 and code 3 under key 13. Code 0 stands both for setting 0 and
  // for a setting without a mapping such as 7, so the pixel format, 1 or 0, is what tells those
  // two apart.
  const Pattern patterns[] = {{0, 1, 0}, {1, 8, 3}, {2, 2, 1}, {3, 4, 2}, {7, 0, 0}};
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.setting);
    ASSERT_TRUE(probe.WriteRegister(10269, p.setting));
    EXPECT_EQ(module->QueryDefaultPixelFormat(), p.pixelFormat);
    module->Query(out);
    EXPECT_EQ(Key(out, 13), p.code);
  }
  // The stored value is inverted: 0 in the register means that PsF is preferred, 1 that it is not.
  ASSERT_TRUE(probe.WriteRegister(10367, 0));
  EXPECT_TRUE(module->QueryDefaultPreferPsf());
  module->Query(out);
  EXPECT_EQ(Key(out, 12), 1);
  ASSERT_TRUE(probe.WriteRegister(10367, 1));
  EXPECT_FALSE(module->QueryDefaultPreferPsf());
  ASSERT_TRUE(probe.WriteRegister(10273, ZKR4_FORMAT_720p_5000));
  EXPECT_EQ(module->QueryDefaultVideoFormat(), Framework(ZKR4_FORMAT_720p_5000));
  // Register 10169 comes back as key 15. The factory's search for the default device looks at the
  // same register.
  ASSERT_TRUE(probe.WriteRegister(10169, 1));
  module->Query(out);
  EXPECT_EQ(Key(out, 14), Framework(ZKR4_FORMAT_720p_5000));
  EXPECT_EQ(Key(out, 15), 1);

  EXPECT_EQ(module->QueryCanDoVideoFormat(Vyx_VideoFormat(Framework(ZKR4_FORMAT_4x1920x1080p_5994))),
            ZKR4DeviceCanDoVideoFormat(DEVICE_ID_TULQ4K, ZKR4_FORMAT_4x1920x1080p_5994));
}

// Options 15 differ from 13 by bit 0x2, which halves the ring and rounds down: 14 becomes 7, and 7
// becomes 3. Direction 2 is capture and 1 playback, and the DEVICE_ID_PELM4 board has the longer
// ring only when capturing.
TEST_F(Device2, RingLengthFollowsTheDeviceAndTheHalfRingOption) {
  struct Case {
    uint32_t deviceID;
    long long direction, options;
    long long frames;
  };
  const Case cases[] = {{DEVICE_ID_PELM4, 2, 13, 14}, {DEVICE_ID_PELM4, 1, 13, 7},  {DEVICE_ID_PELM4, 2, 15, 7},
                        {DEVICE_ID_TULQ4K, 2, 13, 7}, {DEVICE_ID_TULQ4K, 2, 15, 3}, {DEVICE_ID_FENWY22, 1, 15, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.deviceID << std::dec << " " << c.direction << " " << c.options);
    StreamsDataDevice record = Record(c.deviceID, kLuma, c.direction, c.options, ZKR4_FORMAT_1080i_5994);
    auto module = Module(record);
    ASSERT_EQ(module->Open(true), 0u);
    // The ring length is known only after command 34 has set up streaming, so the record is
    // queried after it.
    ASSERT_EQ(Command(*module, 34), 0u);
    StreamsDataDevice out;
    module->Query(out);
    EXPECT_EQ(Key(out, 11), c.frames);
    EXPECT_EQ(Key(out, 10), 0);
    module->Close();
  }
}

TEST_F(Device2, StreamingSetUpRefusalsAndRepeats) {
  Probe(DEVICE_ID_TULQ4K);
  // Direction 0 is neither capture (2) nor playback (1), so there is no ring to set up and the
  // call is refused with 3.
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 0, 13, ZKR4_FORMAT_1080i_5994);
  auto module = Module(record);
  ASSERT_EQ(module->Open(true), 0u);
  EXPECT_EQ(module->InitForStreaming(), 3u);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_DISABLED);

  record.SetType(4, 2LL);
  // Options 12 are 13 without bit 0x1, and without that bit set-up is refused even though the
  // direction is now valid.
  record.SetType(5, 12LL);
  module->Set(record);
  EXPECT_EQ(module->InitForStreaming(), 3u);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_DISABLED);
  EXPECT_EQ(module->QueryDirection(), StreamsDataDeviceMediaDirection_Capture);  // set before the refusal

  record.SetType(5, 13LL);
  module->Set(record);
  ASSERT_EQ(module->InitForStreaming(), 0u);
  // Set-up leaves the ring initialised but not moving. Command 7 starts it, and command 21 waits
  // for a frame, after which the ring is seen running.
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_INIT);
  ASSERT_EQ(Command(*module, 7), 0u);
  ASSERT_EQ(Command(*module, 21), 0u);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_RUNNING);
  // Unchanged: the running ring is left as it is.
  EXPECT_EQ(module->InitForStreaming(), 0u);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_RUNNING);
  // A ring built anew would be empty, so a level above 0 shows that the second call kept both the
  // ring and its captured frames.
  EXPECT_GT(Ring(ZKR4CROSSPOINT_INPUT1).bufferLevel, 0u);

  // Pause and resume on frame edges; stop.
  EXPECT_EQ(Command(*module, 29), 0u);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_PAUSED);
  EXPECT_EQ(Command(*module, 28), 0u);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_RUNNING);
  EXPECT_EQ(Command(*module, 30), 0u);
  // Command 30 also discards what the ring had buffered, where a pause leaves the ring in the
  // paused state.
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).bufferLevel, 0u);
  // An unknown command is answered with 3 and does not count as success.
  EXPECT_EQ(Command(*module, 99), 3u);
  EXPECT_EQ(Command(*module, 12), 0u);
  EXPECT_NE(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_RUNNING);
}

// The rate must be the one that belongs to the format, because the expected audio samples of a
// frame are computed from it, not from the format.
struct CaptureCase {
  ZKR4VideoFormat format;
  ZKR4FrameRate rate;
  uint32_t lines;
};
// Names the case in test names (the default prints the object's bytes, pointers included).
void PrintTo(const CaptureCase& c, std::ostream* os) { *os << "format " << c.format << ", " << c.lines << " lines"; }

class Capture : public Device2, public ::testing::WithParamInterface<CaptureCase> {};

// 10-bit luma of the first pixel of a 10-bit YCbCr picture.
uint32_t FirstLuma(const void* picture) {
  uint32_t word = 0;
  std::memcpy(&word, picture, 4);
  // The first word of a packed 10-bit picture holds Cb in bits 0-9, Y in bits 10-19 and Cr in bits
  // 20-29. For black, 0x20010200 shifted by 10 is 0x80040, and its low ten bits are 0x40, which is
  // 64.
  return (word >> 10) & 0x3FF;
}

// Reads frames as an engine would, collecting the timecode, audio and first luma of each, and
// checks the sequence afterwards. A lost or repeated frame shows up as a break in the timecode and
// in the moving pattern.
TEST_P(Capture, ThreeHundredFramesInOrderWithTimecodeAndAudio) {
  const CaptureCase& c = GetParam();
  Feed(DEVICE_ID_TULQ4K, c.format);
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, c.format);
  record.SetType(6, 1LL);  // 10-bit YCbCr
  auto module = Module(record);
  ASSERT_EQ(module->Open(true), 0u);
  ASSERT_EQ(Command(*module, 34), 0u);
  ASSERT_EQ(Command(*module, 7), 0u);

  StreamsDataFrame frame;
  // The raw pointers are kept because the same image and blip are filled again by each Read and
  // their results are taken from them.
  StreamsDataVideoImage* image = new StreamsDataVideoImage();
  StreamsDataBlip* blip = new StreamsDataBlip();
  frame.AddData(image, false);
  frame.AddData(blip, false);
  struct Got {
    long long timecode, audioBytes, channels;
    uint32_t luma;
  };
  std::vector<Got> got;
  long long totalAudio = 0;
  int waits = 0;
  while (got.size() < 300 && waits < 2000) {
    // The audio amount depends on the frame's place in the sequence, so the blip is told its index
    // before the read. While the ring has nothing to give, got does not grow and the index stays
    // the same.
    blip->SetType(3, (long long)got.size());
    StreamsErr result = module->Read(frame);
    // The 13 means "not yet": the loop waits for the next frame and tries again. The limit of 2000
    // waits ends the test if frames stop coming.
    if (result == 13) {
      ASSERT_EQ(Command(*module, 21), 0u);
      ++waits;
      continue;
    }
    ASSERT_EQ(result, 0u);
    ASSERT_EQ(Key(*image, 2), c.lines);
    // The values are copied out here, before the next Read overwrites the image and the blip.
    got.push_back({Key(*image, 12), Key(*blip, 2), Key(*blip, 8), FirstLuma(image->QueryPointer(8))});
    totalAudio += Key(*blip, 2);
  }
  ASSERT_EQ(got.size(), 300u);

  long long counted = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(got[i].channels, 0);
    ASSERT_EQ(got[i].audioBytes % (4 * got[i].channels), 0);
    // A sample takes 4 bytes for each channel: with 8 channels, 51264 bytes are 1602 samples.
    long long samples = got[i].audioBytes / (4 * got[i].channels);
    // At 29.97 frames a second a frame lasts 1601.6 samples at 48 kHz, so the count must vary from
    // frame to frame; a constant amount would drift away from the picture.
    EXPECT_EQ(samples, GetAudioSamplesPerFrame(c.rate, ZKR4_AUDIO_48K, uint32_t(i)));
    counted += got[i].audioBytes;
    if (i == 0) continue;
    EXPECT_EQ(got[i].timecode, got[i - 1].timecode + 1);
    // The pattern moves eight lines a frame through the 876 video levels.
    EXPECT_EQ(got[i].luma, 64 + (got[i - 1].luma - 64 + 8) % 876);
  }
  EXPECT_EQ(counted, totalAudio);
  StreamsDataDevice out;
  module->Query(out);
  EXPECT_EQ(Key(out, 9), 0);  // nothing dropped
  EXPECT_GE(Key(out, 8), 300);
}

INSTANTIATE_TEST_SUITE_P(Formats, Capture,
                         ::testing::Values(CaptureCase{ZKR4_FORMAT_1080i_5994, ZKR4_FRAMERATE_2997, 1080},
                                           CaptureCase{ZKR4_FORMAT_4x1920x1080p_5994, ZKR4_FRAMERATE_5994, 2160}),
                         [](const ::testing::TestParamInfo<CaptureCase>& info) {
                           // The line count is enough to tell the two cases apart. Another case
                           // with 1080 lines would get the same name, and test names within a
                           // suite must be unique.
                           return info.param.lines == 2160 ? std::string("UHD5994") : std::string("HD1080i5994");
                         });

// Writes numbered pictures, then reads the frame at the output back from card memory to check that
// the picture shown is the one its id claims.
TEST_F(Device2, PlaysThreeHundredFramesThatReadBackFromFrameMemory) {
  Probe(DEVICE_ID_TULQ4K);
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 1, 13, ZKR4_FORMAT_1080p_2997);
  record.SetType(6, 1LL);
  auto module = Module(record);
  ASSERT_EQ(module->Open(true), 0u);
  ASSERT_EQ(Command(*module, 34), 0u);

  // The packed format stores six pixels in 16 bytes, so a row of 1920 takes 5120 bytes and the
  // picture 5,529,600.
  const uint32_t rowBytes = 1920 / 6 * 16;
  const uint32_t imageBytes = rowBytes * 1080;
  StreamsDataFrame frame;
  StreamsDataVideoImage* image = new StreamsDataVideoImage();
  frame.AddData(image, false);
  image->SetType(1, 1920LL);
  image->SetType(2, 1080LL);
  image->SetType(4, (long long)StreamsFourcc(Vyx_PixelFormat(1)).Query());
  image->SetType(5, (long long)rowBytes);
  image->SetType(9, VyxTimeBase(30000, 1001));
  image->SetType(10, (long long)imageBytes);
  // The format, row size and total size are set before the pointer is asked for; the loop below
  // writes up to the end of the first row through it.
  uint32_t* words = static_cast<uint32_t*>(image->QueryPointer(8));
  ASSERT_NE(words, nullptr);

  std::vector<long long> shown;
  std::vector<uint32_t> readBack(rowBytes / 4);
  // Called after a wait to note what the output shows. A failed ASSERT in here leaves just the
  // lambda, so the test goes on until its own checks on the shown ids.
  auto look = [&]() {
    StreamsDataStamp stamp;
    ASSERT_EQ(module->Query(stamp), 0u);
    long long id = Key(stamp, 1);
    // Nothing is noted unless key 2 is 1, and an id seen at the previous look is skipped, since
    // one picture may still be at the output after another wait.
    if (Key(stamp, 2) != 1 || (!shown.empty() && shown.back() == id)) return;
    shown.push_back(id);
    // The card frame at the output holds the picture of that id.
    AUTOCIRCULATE_STATUS_STRUCT status = Ring(ZKR4CROSSPOINT_CHANNEL1);
    // One row is enough, because the first and last words of that row carry the id: for id 2 they
    // are 15 and 0xA5A5A5A7.
    ASSERT_TRUE(probe.DmaRead(0, uint32_t(status.activeFrame), readBack.data(), 0, rowBytes));
    EXPECT_EQ(readBack[0], uint32_t(id) * 7 + 1) << id;
    EXPECT_EQ(readBack.back(), uint32_t(id) ^ 0xA5A5A5A5u) << id;
  };
  // The ring takes frames once started; the stepped clock shows none
  // before the first wait.
  ASSERT_EQ(Command(*module, 7), 0u);
  int waits = 0;
  for (long long id = 0; id < 300 && waits < 2000;) {
    // One buffer serves for all 300 pictures, so Write must have taken the contents by the time it
    // returns; otherwise a queued frame would show a later id. After a 13 the same id is written
    // again.
    words[0] = uint32_t(id) * 7 + 1;
    words[rowBytes / 4 - 1] = uint32_t(id) ^ 0xA5A5A5A5u;
    frame.SetFrameId(id);
    StreamsErr result = module->Write(frame);
    if (result == 13) {
      ASSERT_EQ(Command(*module, 21), 0u);
      ++waits;
      look();
      continue;
    }
    ASSERT_EQ(result, 0u) << id;
    ++id;
  }
  // When the last frame has been accepted, some are still queued in the ring, so the clock is
  // stepped on until they have been shown. The wait count carries over from the first loop, hence
  // the higher limit.
  while (shown.size() < 300 && waits < 2400) {
    ASSERT_EQ(Command(*module, 21), 0u);
    ++waits;
    look();
  }
  ASSERT_EQ(shown.size(), 300u);
  // An id equal to its position rules out gaps, repeats and swapped frames at once.
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], (long long)i);
}

TEST_F(Device2, FramesTheRingCannotTakeOrGiveYet) {
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 1, 13, ZKR4_FORMAT_1080p_2997);
  record.SetType(6, 1LL);
  auto module = Module(record);
  ASSERT_EQ(module->Open(true), 0u);
  StreamsDataFrame frame;
  StreamsDataVideoImage* image = new StreamsDataVideoImage();
  frame.AddData(image, false);
  image->SetType(10, 4096LL);
  image->SetType(4, (long long)StreamsFourcc(Vyx_PixelFormat(1)).Query());
  EXPECT_EQ(module->Write(frame), 7u);  // no ring yet
  ASSERT_EQ(Command(*module, 34), 0u);
  ASSERT_EQ(Command(*module, 7), 0u);
  StreamsDataFrame empty;
  // The ring has room here, so the answer is about the frame: 11 for one without a picture.
  EXPECT_EQ(module->Write(empty), 11u);
  StreamsDataFrame audioOnly;
  audioOnly.AddData(new StreamsDataBlip(), false);
  // The second argument picks the ring, true for playback and false for capture. An audio blip
  // alone does not make a frame that playback can take.
  EXPECT_EQ(module->Transfer(audioOnly, true), 11u);
  EXPECT_EQ(module->Transfer(audioOnly, false), 7u);  // the capture ring is not running
  // A 7-frame ring takes six frames before the output shows one.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(module->Write(frame), 0u) << i;
  EXPECT_EQ(module->Write(frame), 13u);
  EXPECT_EQ(module->Write(empty), 13u);  // a full ring is told first
}

TEST_F(Device2, ACaptureWaitsForTwoFramesAndALoneImageStaysTheCallers) {
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, ZKR4_FORMAT_1080p_2997);
  record.SetType(6, 1LL);
  auto module = Module(record);
  ASSERT_EQ(module->Open(true), 0u);
  ASSERT_EQ(Command(*module, 34), 0u);
  ASSERT_EQ(Command(*module, 7), 0u);
  ASSERT_EQ(Command(*module, 21), 0u);  // one frame captured
  // The image lives on the stack, so Read must not take ownership of it, however it passes the
  // image on internally.
  StreamsDataVideoImage image;
  EXPECT_EQ(module->Read(image), 13u);
  EXPECT_EQ(Key(image, 1), 1920);  // prepared all the same
  // The second captured frame makes the first one readable; with one frame in the ring the answer
  // was 13.
  ASSERT_EQ(Command(*module, 21), 0u);
  EXPECT_EQ(module->Read(image), 0u);
  EXPECT_EQ(Key(image, 10), 1920 / 6 * 16 * 1080);
  EXPECT_NE(Key(image, 12), 0);
}

// Each engine that streams the module starts the ring (7) and stops it when
// it closes (12); a stopped ring starts again only after streaming is set up
// anew (34), as a freshly opened module is.
TEST_F(Device2, CaptureRestartsAfterAStopOnceStreamingIsSetUpAgain) {
  Probe(DEVICE_ID_TULQ4K);
  Feed(DEVICE_ID_TULQ4K, ZKR4_FORMAT_1080p_2997);
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, ZKR4_FORMAT_1080p_2997);
  record.SetType(6, 1LL);
  auto module = Module(record);
  ASSERT_EQ(module->Open(true), 0u);
  ASSERT_EQ(Command(*module, 34), 0u);
  StreamsDataFrame frame;
  frame.AddData(new StreamsDataVideoImage(), false);
  // Reads until the wanted number is reached, waiting on 13. Another error, a failed wait or 200
  // waits end it early, so the returned count is what tells success from failure.
  auto readFrames = [&](int wanted) {
    int read = 0;
    for (int waits = 0; read < wanted && waits < 200;) {
      StreamsErr result = module->Read(frame);
      if (result == 13) {
        if (Command(*module, 21) != 0u) break;
        ++waits;
      } else if (result == 0) {
        ++read;
      } else {
        break;
      }
    }
    return read;
  };
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    // The first run uses the set-up made before the loop; later runs use the one made at the end
    // of the run before.
    ASSERT_EQ(Command(*module, 7), 0u);
    EXPECT_EQ(readFrames(5), 5);
    ASSERT_EQ(Command(*module, 12), 0u);
    EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_DISABLED);
    EXPECT_EQ(module->Read(frame), 7u);  // no ring to read from
    // A start alone does not bring a stopped ring back.
    Command(*module, 7);
    EXPECT_NE(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_RUNNING);
    ASSERT_EQ(Command(*module, 34), 0u);
    // After the new set-up the ring is back in the state that command 7 can start from, which the
    // next run relies on.
    EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_INIT);
  }
}

TEST_F(Device2, PrepareGivesAFrameThePicturesItsModeNeeds) {
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, 0, 2, 13, ZKR4_FORMAT_1080p_2997);
  auto module = Module(record);
  ASSERT_EQ(module->Open(true), 0u);
  module->SetPixelFormat(Vyx_PixelFormat(2));
  module->SetVideoFormat(Vyx_VideoFormat(Framework(ZKR4_FORMAT_1080p_2997)));
  module->SetFramesPerVertical(1);
  StreamsDataFrame frame;
  frame.AddData(new StreamsDataVideoImage(), false);
  frame.AddData(new StreamsDataVideoImage(), false);
  EXPECT_EQ(module->Prepare(frame), 0u);
  // One frame per vertical needs one picture, so the surplus one is removed, not left unused in
  // the frame.
  EXPECT_EQ(frame.QueryDataCount("StreamsDataVideoImage"), 1u);
  StreamsData* image = frame.QueryDataByType("StreamsDataVideoImage", 0);
  // The row takes two bytes a pixel, 3840 in all, so the remaining picture has also been prepared
  // for the chosen format.
  EXPECT_EQ(Key(*image, 5), 1920 * 2);  // 8-bit YCbCr
  StreamsDataFrame none;
  EXPECT_EQ(module->Prepare(none), 0u);
  // A frame that arrives without a picture is given one, so callers may pass an empty frame.
  EXPECT_EQ(none.QueryDataCount("StreamsDataVideoImage"), 1u);
  StreamsDataFrame ancillaryOnly;
  ancillaryOnly.AddData(new StreamsDataAncillary(), false);
  module->SetPixelFormat(Vyx_PixelFormat(31));
  // Pixel format 31 with two frames per vertical is a raw high-frame-rate mode, which carries one
  // picture for each of those frames.
  module->SetFramesPerVertical(2);
  ancillaryOnly.RemoveData("StreamsDataAncillary");
  ancillaryOnly.AddData(new StreamsDataAncillary(), false);
  EXPECT_EQ(module->Prepare(ancillaryOnly), 0u);  // two pictures are added to it
  EXPECT_EQ(ancillaryOnly.QueryDataCount("StreamsDataVideoImage"), 2u);
}

TEST_F(Device2, RawHighFrameRateAndCrosspoints) {
  // Both conditions are needed: one of the raw pixel formats 31 and 32, and more than one frame
  // per vertical.
  EXPECT_TRUE(StreamsDevice2Zkr4::IsRawHfrFormat(Vyx_PixelFormat(31), 2));
  EXPECT_TRUE(StreamsDevice2Zkr4::IsRawHfrFormat(Vyx_PixelFormat(32), 3));
  EXPECT_FALSE(StreamsDevice2Zkr4::IsRawHfrFormat(Vyx_PixelFormat(31), 1));
  EXPECT_FALSE(StreamsDevice2Zkr4::IsRawHfrFormat(Vyx_PixelFormat(1), 2));
  const int playout[] = {0, 1, 6, 7, 0, 0};
  const int capture[] = {2, 3, 8, 9, 2, 2};
  // Indexes 0 to 3 have crosspoints of their own, with a jump after the second: 0, 1, 6, 7 for
  // playout and 2, 3, 8, 9 for capture. An index outside that range, such as 4 or -1, falls back
  // to the answer for index 0.
  const int indexes[] = {0, 1, 2, 3, 4, -1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(GetCrossPt(indexes[i], false), playout[i]) << indexes[i];
    EXPECT_EQ(GetCrossPt(indexes[i], true), capture[i]) << indexes[i];
  }
  // The rings in the ring length test are one frame shorter than these counts: 15 gives a ring of
  // 14, and 8 a ring of 7.
  EXPECT_EQ(GetNumberFrameBuffers(DEVICE_ID_PELM4, ZKR4_MODE_CAPTURE, ZKR4_FG_1920x1080, ZKR4_FBF_10BIT_YCBCR), 15);
  EXPECT_EQ(GetNumberFrameBuffers(DEVICE_ID_PELM4, ZKR4_MODE_DISPLAY, ZKR4_FG_1920x1080, ZKR4_FBF_10BIT_YCBCR), 8);
  EXPECT_EQ(GetNumberFrameBuffers(DEVICE_ID_TULQ4K, ZKR4_MODE_CAPTURE, ZKR4_FG_4x1920x1080, ZKR4_FBF_10BIT_YCBCR), 8);
}

TEST_F(Device2, TimecodeFormatsOfTheFrameRates) {
  struct Case {
    VyxTimeBase timeBase;
    bool drop;
    int format;
    // What a first-generation board gives for the same rate. The two columns differ at
    // 120000/1001, where the second generation has format 7 and the first has none, shown as 0.
    int firstGeneration;
  };
  const Case cases[] = {
      {VyxTimeBase(30000, 1001), false, 3, 3}, {VyxTimeBase(30000, 1001), true, 4, 4},
      {VyxTimeBase(24000, 1001), false, 1, 1}, {VyxTimeBase(25, 1), false, 2, 2},
      {VyxTimeBase(48, 1), false, 0, 0},       {VyxTimeBase(50, 1), false, 6, 6},
      {VyxTimeBase(60000, 1001), true, 8, 8},  {VyxTimeBase(120000, 1001), false, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeBase.GetFramesPerSecond());
    EXPECT_EQ(zkr4device::TimecodeFormatOf(c.timeBase, c.drop, true), c.format);
    EXPECT_EQ(zkr4device::TimecodeFormatOf(c.timeBase, c.drop, false), c.firstGeneration);
  }
  // Words of a frame count come back as that count.
  RP188_STRUCT words = zkr4device::RP188Of(107892, VyxTimeBase(25, 1), false, true);
  // FramesOf accepts the words only while this DBB bit is set; the last check clears it and
  // expects a refusal although the time itself is unchanged.
  words.DBB |= 0x20000;
  long long frames = 0;
  // Starts as true so that the false expected below must have been written by the call.
  bool drop = true;
  ASSERT_TRUE(zkr4device::FramesOf(words, VyxTimeBase(25, 1), frames, drop));
  EXPECT_EQ(frames, 107892);
  EXPECT_FALSE(drop);
  words.DBB &= ~0x20000u;
  EXPECT_FALSE(zkr4device::FramesOf(words, VyxTimeBase(25, 1), frames, drop));
}

TEST_F(Device2, Rs422BytesThroughTheUart) {
  Probe(DEVICE_ID_TULQ4K);
  Deck deck;
  // The simulation is handed a pointer to a local object, so the peer has to be taken away again
  // before the test ends.
  vyxsim::SetUartPeer(&deck);
  StreamsDataDevice holderRecord = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, ZKR4_FORMAT_1080i_5994);
  auto holder = Module(holderRecord);
  ASSERT_EQ(holder->Open(true), 0u);  // enables the port
  // The serial endpoint's module opens the device without holding it.
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, 0, 0, 0, ZKR4_FORMAT_UNKNOWN);
  record.SetType(2, 1LL);
  auto serial = Module(record);
  ASSERT_EQ(serial->Open(true), 0u);

  // A frame far longer than the transmitter's 16-byte FIFO, at 38400 baud:
  // no byte is lost.
  std::string serialNumber = simtest::SerialOf(DEVICE_ID_TULQ4K);
  // At 38400 baud, ten bit times last 260417 ns, so 300 bytes need about 78 ms. Write must
  // therefore wait for room many times over with a FIFO of 16.
  ASSERT_TRUE(vyxsim::SetUartTransmitter(serialNumber, 0, 16, 260417));
  std::vector<uint8_t> out(300);
  // As 13 is odd, the pattern takes 256 different values before it repeats, so a dropped or
  // swapped byte changes the comparison.
  for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i * 13 + 1);
  StreamsDataBuffer buffer;
  buffer.SetType(2, (long long)(intptr_t)out.data());
  buffer.SetType(3, (long long)out.size());
  EXPECT_EQ(serial->Write(buffer), 0u);
  EXPECT_EQ(Key(buffer, 4), 300);
  clock.Advance(1000000000);
  uint32_t control = 0;
  ASSERT_TRUE(probe.ReadRegister(72, &control));  // the line catches up
  EXPECT_EQ(deck.sent, out);
  EXPECT_EQ(vyxsim::UartBytesLost(serialNumber, 0), 0u);
  // A writer that does not wait loses what overflows the FIFO.
  for (int i = 0; i < 20; ++i) probe.WriteRegister(70, uint32_t(i));
  EXPECT_EQ(vyxsim::UartBytesLost(serialNumber, 0), 4u);
  ASSERT_TRUE(vyxsim::SetUartTransmitter(serialNumber, 0, 0, 0));
  StreamsDataBuffer null;
  // The size is set but the pointer is not, so the 18 is the answer to a missing buffer and not to
  // a missing size.
  null.SetType(3, 3LL);
  EXPECT_EQ(serial->Write(null), 18u);
  EXPECT_EQ(serial->Read(null), 18u);

  uint8_t in[8] = {};
  // The fill marks bytes that a read did not store, so writing past the reported count would be
  // noticed.
  std::memset(in, 0xEE, sizeof in);
  StreamsDataBuffer reply;
  reply.SetType(2, (long long)(intptr_t)in);
  reply.SetType(3, 3LL);
  // Five bytes arrive but the first read asks for three; the remaining 0x20 and 0x30 must stay
  // queued for the next one.
  ASSERT_TRUE(vyxsim::UartReceive(serialNumber, 0, {0x10, 0x01, 0x11, 0x20, 0x30}));
  EXPECT_EQ(serial->Read(reply), 0u);
  EXPECT_EQ(Key(reply, 4), 3);
  EXPECT_EQ(in[0], 0x10);
  EXPECT_EQ(in[2], 0x11);
  EXPECT_EQ(in[3], 0xEE);
  reply.SetType(3, 8LL);
  EXPECT_EQ(serial->Read(reply), 0u);  // the two left, then 5 ms of nothing
  EXPECT_EQ(Key(reply, 4), 2);
  EXPECT_EQ(in[1], 0x30);
  // An idle line is not an error: the result is 0, and the count under key 4 tells that nothing
  // came.
  EXPECT_EQ(serial->Read(reply), 0u);
  EXPECT_EQ(Key(reply, 4), 0);
  // A size of 0 or below stores nothing, though bytes wait.
  ASSERT_TRUE(vyxsim::UartReceive(serialNumber, 0, {0x55}));
  // The negative size is tested with the zero because, taken as unsigned, it would be a huge
  // length.
  for (long long size : {0LL, -4LL}) {
    std::memset(in, 0xEE, sizeof in);
    reply.SetType(3, size);
    EXPECT_EQ(serial->Read(reply), 0u);
    EXPECT_EQ(Key(reply, 4), 0);
    EXPECT_EQ(in[0], 0xEE);
  }
  vyxsim::SetUartPeer(nullptr);
}

TEST_F(Device2, FactoryCreatesModulesAndFindsTheDefaultDevice) {
  unsigned int count = StreamsDeviceFactory::QueryComponentCount();
  ASSERT_EQ(count, modelCount);
  // Valid indexes end at count - 1, so count gives no module.
  EXPECT_EQ(StreamsDeviceFactory::CreateComponent(count, true), nullptr);
  std::unique_ptr<StreamsDevice> last(StreamsDeviceFactory::CreateComponent(count - 1, true));
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->IsSameId("StreamsDevice2Zkr4"));
  // No device is marked yet, and -1 keeps that apart from index 0, which is a real device.
  EXPECT_EQ(StreamsDeviceFactory::QueryComponentDefault(true), -1);
  // Only the second device is marked.
  CZKR4Card card(1);
  // A non-zero value in register 10169 marks the device as the default one; the search then
  // answers with its index.
  ASSERT_TRUE(card.WriteRegister(10169, 1));
  EXPECT_EQ(StreamsDeviceFactory::QueryComponentDefault(true), 1);
}

}  // namespace

namespace {

// The flag picks the generation of the module class, and both must open each model and report the
// same name and capture ability. The record leaves the video format unknown, so none of this may
// depend on one.
TEST_F(Device2, EverySimulatedModelOpensAsAModuleOfEitherGeneration) {
  uint32_t count = 0;
  const vyxsim::SimModel* models = vyxsim::Models(&count);
  for (uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(models[i].name);
    for (bool second : {true, false}) {
      std::unique_ptr<StreamsDevice> module(StreamsDeviceFactory::CreateComponent(i, second));
      ASSERT_NE(module, nullptr);
      StreamsDataDevice record = Record(models[i].deviceID, kLuma, 2, 13, ZKR4_FORMAT_UNKNOWN);
      record.SetType(2, 0x1FLL);
      module->Set(record);
      ASSERT_EQ(module->Open(true), 0u);
      StreamsDataDeviceFeatures features;
      module->Query(features);
      // Bit 0x1 of key 6 tells whether the board can capture, so it is compared with the board's
      // own ability and not expected to be set.
      EXPECT_EQ((Key(features, 6) & 0x1) != 0, ZKR4DeviceCanDoCapture(ZKR4DeviceID(models[i].deviceID)));
      char text[128] = {};
      StreamsDeviceFactory::QueryComponentName(text, sizeof text, i);
      StreamsPath name;
      features.QueryType(1, name);
      // The name is looked up by the loop index while the record is made from the device ID, so
      // the list of models must be in the order in which the factory counts devices.
      EXPECT_EQ(name.QueryString(), std::string(text));
      StreamsDataDevice out;
      EXPECT_EQ(module->Query(out), 0u);
      // The device has to be released here, as the next pass opens the same board through the
      // other generation's module.
      EXPECT_EQ(module->Close(), 0u);
    }
  }
}

}  // namespace
