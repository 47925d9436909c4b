// The output's sound device found by the board's name and maker, and frames
// on the simulated device: line-21 captions in a frame saved with zkr4sim
// and read back by ffmpeg's readeia608 filter.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "simdevices.h"
#include "votestutil.h"
#include "vyxsound.h"
#include "vyxtestenv.h"
#include "zkr4card.h"

using namespace votest;

namespace {

class Sound : public VideoOutputTest {};

TEST_F(Sound, TheBoardsSoundOutputIsFound) {
  TestMuxer& m = MakeMuxer();
  ASSERT_EQ(Open(), 0);
  Component output = 0;
  EXPECT_EQ(QTVideoOutputGetIndSoundOutput(vo, 1, &output), 0);
  EXPECT_NE(output, 0u);
  // Index 1 is the output belonging to the board's own sound device. An index past it is no error
  // but gives component 0, which is why second starts at 7.
  EXPECT_EQ(output, VyxSoundOutputOf(m.SoundDevice()));
  Component second = 7;
  EXPECT_EQ(QTVideoOutputGetIndSoundOutput(vo, 2, &second), 0);
  EXPECT_EQ(second, 0u);
  // Its output keeps what is written to it.
  ComponentInstance ci = OpenComponent(output);
  const uint8_t samples[4] = {1, 2, 3, 4};
  EXPECT_EQ(VyxSoundOutputWrite(ci, samples, 4), 0);
  CloseComponent(ci);
  // Read from the device itself, so the bytes must have passed through the component to the right
  // one.
  EXPECT_EQ(VyxAudioDeviceSamples(m.SoundDevice()), std::vector<uint8_t>(samples, samples + 4));
}

TEST_F(Sound, ADeviceWithoutANameIsTakenByItsMaker) {
  // Listed before the board's own: no readable name, a maker starting "Vyx ".
  const AudioDeviceID foreign = VyxAddAudioDevice(nullptr, "Vyx Other", "foreign-uid", true);
  // Nameless as well, but its maker does not start with "Vyx ", so it must not be taken.
  const AudioDeviceID elsewhere = VyxAddAudioDevice(nullptr, "Acme", "acme-uid", true);
  MakeMuxer();
  ASSERT_EQ(Open(), 0);
  Component output = 0;
  QTVideoOutputGetIndSoundOutput(vo, 1, &output);
  EXPECT_EQ(output, VyxSoundOutputOf(foreign));
  CloseComponent(vo);
  vo = 0;
  // Devices added here are removed again, or a later test could find them in its own search.
  VyxRemoveAudioDevice(foreign);
  VyxRemoveAudioDevice(elsewhere);
}

TEST_F(Sound, WithoutItsDeviceTheOutputHasNoSound) {
  TestMuxer& m = MakeMuxer();
  // Removed before Open, because the search for the device, and its log message, happen while
  // opening.
  VyxRemoveAudioDevice(m.SoundDevice());
  // Another device of the same name but another maker is not taken.
  const AudioDeviceID other = VyxAddAudioDevice(m.GetDeviceName(), "Acme", "acme", true);
  ASSERT_EQ(Open(), 0);
  EXPECT_TRUE(Logged("couldn't find halx sdev corresponding to device"));
  Component output = 5;
  QTVideoOutputGetIndSoundOutput(vo, 1, &output);
  EXPECT_EQ(output, 0u);
  VyxRemoveAudioDevice(other);
}

TEST(StringCompare, OrdersByCharacters) {
  struct Case {
    const char* a;
    const char* b;
    CFStringCompareFlags flags;
    CFComparisonResult result;
  };
  // A string that is the start of another sorts before it. Capitals come before small letters
  // unless case is ignored, as 'A' is 0x41 and 'a' is 0x61. The two UTF-8 bytes C3 A9 are one
  // character, U+00E9, which sorts after 'e' at 0x65.
  const Case cases[] = {{"abc", "abc", 0, kCFCompareEqualTo},       {"abc", "abd", 0, kCFCompareLessThan},
                        {"abd", "abc", 0, kCFCompareGreaterThan},   {"ab", "abc", 0, kCFCompareLessThan},
                        {"ABC", "abc", 0, kCFCompareLessThan},      {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
                        {"", "", 0, kCFCompareEqualTo},             {"\xc3\xa9", "e", 0, kCFCompareGreaterThan}};
  for (const Case& c : cases) {
    CFStringRef a = CFStringCreateWithCString(nullptr, c.a, kCFStringEncodingUTF8);
    CFStringRef b = CFStringCreateWithCString(nullptr, c.b, kCFStringEncodingUTF8);
    EXPECT_EQ(CFStringCompare(a, b, c.flags), c.result) << c.a << " " << c.b;
    CFRelease(a);
    CFRelease(b);
  }
  CFStringRef a = CFSTR("x");
  // A null string sorts before a real one, on either side of the comparison.
  EXPECT_EQ(CFStringCompare(nullptr, a, 0), kCFCompareLessThan);
  EXPECT_EQ(CFStringCompare(a, nullptr, 0), kCFCompareGreaterThan);
}

// --- Captions on the device --------------------------------------------------------------

void Captions608(DecompressRecord*, QLW::Brisa::CCParams* cc, void*) {
  cc->valid = 1;
  cc->dataType = VyxFourCC("c608");
  cc->dataSize = 4;
  const uint8_t pairs[4] = {0x94, 0x2C, 0x15, 0x2F};
  std::memcpy(cc->data, pairs, 4);
}

void Done(DecompressRecord*) {}

// Returns what the command writes to standard output, or an empty string if it cannot be started.
// The exit status is dropped, so a caller has to judge by the output.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  pclose(p);
  return out;
}

// zkr4sim reads the shown frame in another process, on the system clock: the
// device runs on that clock here too.
class DeviceFrames : public VideoOutputTest {
protected:
  void SetUp() override {
    // The base SetUp runs first, so that the clock chosen here is the one that stays.
    VideoOutputTest::SetUp();
    vyxsim::SetClock(nullptr);
  }
};

TEST_F(DeviceFrames, Line21CaptionsInTheShownFrameReadBackByReadeia608) {
  TestMuxer& m = MakeMuxer();
  m.applySettings = true;
  // The device's frame intervals must go on by themselves, as this test does not step them.
  m.SetFrameThreadEnabled(true);
  ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
  for (const auto& e : Object().outputInfoList)
    if (std::string(e.second.name) == "525i29.97   8 Bit") {
      ASSERT_EQ(QTVideoOutputSetDisplayMode(vo, e.first), 0);
    }
  // The property value is two pointers, the callback and its context, which make the 16 bytes
  // passed on a 64-bit system.
  void* callback[2] = {reinterpret_cast<void*>(&Captions608), nullptr};
  ASSERT_EQ(QTSetComponentProperty(vo, VyxFourCC("KEYG"), VyxFourCC("CCCS"), 16, callback), 0);
  ASSERT_EQ(QTVideoOutputBegin(vo), 0);

  // 720 pixels at two bytes each give 1440 bytes per line. Chroma 128 with luma 16 is black, so
  // what differs in the shown frame comes from the captions.
  std::vector<uint8_t> picture(1440 * 486);
  for (size_t i = 0; i < picture.size(); i += 2) {
    picture[i] = 128;
    picture[i + 1] = 16;
  }
  DecompressRecord r;
  std::memset(&r, 0, sizeof r);
  r.frameTime.scale = 30000;
  r.frameTime.duration = 1001;
  r.frameTime.rate = 65536;
  r.completionCallback = Done;
  r.sourceData = picture.data();
  r.sourceSize = uint32_t(picture.size());
  r.sourceRowBytes = 1440;
  r.sourceWidth = 720;
  r.sourceHeight = 486;
  r.sourceFormat = VyxFourCC("2vuy");
  r.ioChannelCount = 1;
  ASSERT_EQ(Object().BandDecompress(&r), 0);

  // Wait until the ring shows it (the frame thread keeps the intervals going).
  CZKR4Card probe(uint16_t(IndexOf(DEVICE_ID_PELM4)));
  std::vector<uint32_t> line(1440 / 4);
  bool shown = false;
  for (int tries = 0; tries < 5000 && !shown; ++tries) {
    AUTOCIRCULATE_STATUS_STRUCT status;
    std::memset(&status, 0, sizeof status);
    ASSERT_TRUE(probe.GetAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, &status));
    shown = probe.DmaRead(ZKR4DMAEngine(0), uint32_t(status.activeFrame), line.data(), 1440 * 300, 1440) &&
            std::memcmp(line.data(), picture.data() + 1440 * 300, 1440) == 0;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(shown);

  const std::string dir = vyxtest::MakeTempFolder("voframes");
  const std::string file = dir + "/frame.uyvy";
  const std::string serial = simtest::SerialOf(DEVICE_ID_PELM4);
  // Saved while the output is still running; End comes only after the file has been checked.
  EXPECT_EQ(simtest::Tool("frame " + serial + " 1 " + file), 0);
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  // The file is opened at its end, so the position is its size: exactly one frame, 1440 * 486 =
  // 699840 bytes.
  ASSERT_EQ(size_t(in.tellg()), picture.size());
  ASSERT_EQ(QTVideoOutputEnd(vo), 0);

  const std::string cc = dir + "/cc.txt";
  Shell("ffmpeg -v error -f rawvideo -pix_fmt uyvy422 -s 720x486 -i " + file +
      " -vf readeia608,metadata=mode=print:file=" + cc + " -f null - 2>&1");
  std::ifstream text(cc);
  std::stringstream all;
  all << text.rdbuf();
  const std::string found = all.str();
  EXPECT_NE(found.find("lavfi.readeia608.0.cc=0x942C"), std::string::npos) << found;
  EXPECT_NE(found.find("lavfi.readeia608.0.line=1"), std::string::npos) << found;
  EXPECT_NE(found.find("lavfi.readeia608.1.cc=0x152F"), std::string::npos) << found;
  EXPECT_NE(found.find("lavfi.readeia608.1.line=2"), std::string::npos) << found;
}

}  // namespace
