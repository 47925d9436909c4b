// The playback engine playing movies that ffmpeg made through the clip and
// the device module of a simulated card: the card's frame memory holds
// ffmpeg's own decode of the cued frame, a play shows every frame up to the
// last and stops there, and a clip that cannot be read shows black.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lmrplaybackengine.h"
#include "playbackstandins.h"
#include "streamsclip.h"
#include "streamsdatamedia.h"
#include "streamsdataframework.h"
#include "streamsdevicefactory.h"
#include "streamsfile.h"
#include "streamsio.h"
#include "vyxtestenv.h"
#include "zkr4moduletest.h"

using namespace moduletest;
using playbacktest::StandInScreen;
using playbacktest::WaitUntil;

namespace {

// Gives true only for exit status 0. The command's output is discarded, so a failing ffmpeg call
// shows up just as a failed expectation without its message.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A file that cannot be opened gives an empty vector, not an error. Decoded() checks the size for
// that reason before it copies from the result.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The Y, Cb and Cr samples of one v210 line, unpacked to ffmpeg's planar
// yuv422p10le order (all Y, then Cb, then Cr).
void UnpackV210(const uint8_t* line, int width, std::vector<uint16_t>& y, std::vector<uint16_t>& cb,
                std::vector<uint16_t>& cr) {
  // Samples in wire order: each 32-bit word holds three 10-bit samples, the lowest bits first, and
  // its top two bits are dropped.
  std::vector<uint16_t> s;
  const uint32_t* words = reinterpret_cast<const uint32_t*>(line);
  // Whole groups of six pixels in four words are unpacked, rounded up. A width of 1280 gives 1285
  // / 6 = 214 groups, so 856 words and 2568 samples, of which the last group is used for just two
  // pixels.
  for (int w = 0; w < (width + 5) / 6 * 4; ++w)
    for (int k = 0; k < 3; ++k) s.push_back(uint16_t((words[w] >> (10 * k)) & 0x3FF));
  // Per six pixels: Cb0 Y0 Cr0 Y1 Cb1 Y2 Cr1 Y3 Cb2 Y4 Cr2 Y5.
  for (int p = 0; p < width / 2; ++p) {
    // Each pixel pair takes four samples, and three pairs fill a group of twelve. Pair 4 starts at
    // 1 * 12 + 1 * 4 = 16: Cb at 16, Y at 17, Cr at 18 and the second Y at 19.
    const size_t at = size_t(p / 3) * 12 + size_t(p % 3) * 4;
    cb.push_back(s[at]);
    y.push_back(s[at + 1]);
    cr.push_back(s[at + 2]);
    y.push_back(s[at + 3]);
  }
}

// Runs the engine against a simulated card and a real movie file. A test calls MakeMovie first,
// since OpenModules needs the file's path, and then compares OutputPicture with Decoded, which
// both give the same planar sample layout.
class DevicePlayback : public ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // The skip leaves SetUp here, yet TearDown still runs. The pointers are then null, which is
    // why TearDown tests engine and device before closing them.
    if (!Shell("command -v ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    vyxsim::SetClock(nullptr);  // the card's output runs in real time
    dir = vyxtest::MakeTempFolder("playback");
    // The result is not checked, so a folder that already exists does no harm.
    mkdir((std::string(std::getenv("HOME")) + "/lib").c_str(), 0755);
    Shell("cp '" + std::string(VYX_TAMSA_PATH) + "' \"$HOME/lib/libtamsa.so\"");
    StreamsFileRegisterModules();
    StreamsIoRegisterModules();
  }
  void TearDown() override {
    // The engine goes first because it works on the clip, the device and the screen from its own
    // stages. Closing the device or freeing the clip earlier would take them away from a running
    // engine.
    if (engine) engine->Close();
    engine.reset();
    clip.reset();
    if (device) device->Close();
    device.reset();
    ModuleTest::TearDown();
  }

  // A 1280 x 720 59.94 v210 movie of ffmpeg's test picture, and its decode.
  std::string MakeMovie(int frames) {
    const std::string path = dir + "/clip.mov";
    EXPECT_TRUE(Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=60000/1001 -frames:v " +
                    std::to_string(frames) + " -c:v v210 '" + path + "'"));
    // The pixel format matches what OutputPicture builds, so pictures compare sample for sample.
    // The raw file has no headers: a frame is 1280 * 720 * 2 samples of two bytes, or 3686400
    // bytes, and frame n starts at n times that.
    EXPECT_TRUE(Shell("ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt yuv422p10le '" + dir + "/decode.yuv'"));
    decoded = ReadFile(dir + "/decode.yuv");
    return path;
  }
  // A failed ASSERT in here ends this helper but not the test that called it. The device and the
  // clip are opened before they are connected, and the engine gets its frame range before its own
  // Open.
  void OpenModules(const std::string& path, long long frames) {
    Probe(DEVICE_ID_TULQ4K);
    StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 1, 13, ZKR4_FORMAT_720p_5994);
    record.SetType(6, 1LL);
    device.reset(StreamsDeviceFactory::CreateComponent(IndexOf(DEVICE_ID_TULQ4K), true));
    ASSERT_NE(device, nullptr);
    device->Set(record);
    ASSERT_EQ(device->Open(true), 0u);
    ASSERT_EQ(Command(*device, 34), 0u);
    clip.reset(new StreamsClip());
    StreamsDataFile file;
    StreamsPath p(path.c_str());
    file.SetType(1, p);
    file.SetType(3, 1LL);
    ASSERT_EQ(clip->Set(file), 0u);
    ASSERT_EQ(clip->Open(), 0u);
    engine.reset(new EnginePlayback());
    engine->Connect(*device, 1);
    engine->Connect(*clip, 2);
    engine->Connect(screen, 6);
    StreamsDataFramework f;
    // Keys 19 and 20 are the first frame and the end, which is one past the last frame to play: 0
    // and 8 cover frames 0 to 7.
    f.SetType(19, 0LL);
    f.SetType(20, frames);
    ASSERT_EQ(engine->Set(f), 0u);
    ASSERT_EQ(engine->Open(), 0u);
  }
  // The picture on the card's output, as planar samples of ffmpeg's layout.
  std::vector<uint16_t> OutputPicture() {
    // Lines are stored in blocks of 128 bytes for 48 pixels. For 1280 pixels that is 1327 / 48 =
    // 27 blocks, or 3456 bytes. UnpackV210 reads 3424 of them and the rest is padding, so lines
    // must be stepped by row and not by the unpacked length.
    const int width = 1280, height = 720, row = (width + 47) / 48 * 128;
    // The ring tells which frame of card memory is on the output now. Call this once the wanted
    // frame has settled there, or the read catches another picture.
    AUTOCIRCULATE_STATUS_STRUCT status = Ring(ZKR4CROSSPOINT_CHANNEL1);
    std::vector<uint8_t> bytes(size_t(row) * height);
    EXPECT_TRUE(probe.DmaRead(0, uint32_t(status.activeFrame), reinterpret_cast<uint32_t*>(bytes.data()), 0,
                              uint32_t(bytes.size())));
    std::vector<uint16_t> y, cb, cr;
    // Each call appends to the three planes. After 720 lines y holds 921600 samples and cb and cr
    // 460800 each, which the inserts below join in that order.
    for (int line = 0; line < height; ++line) UnpackV210(bytes.data() + size_t(line) * row, width, y, cb, cr);
    y.insert(y.end(), cb.begin(), cb.end());
    y.insert(y.end(), cr.begin(), cr.end());
    return y;
  }
  std::vector<uint16_t> Decoded(int frame) {
    const size_t samples = 1280 * 720 * 2;
    std::vector<uint16_t> out(samples);
    // Frame 5 needs six whole frames, 22118400 bytes. If the decode is shorter, the result stays
    // all zero, so a failed decode gives a mismatch instead of a read past the buffer.
    if (decoded.size() >= (size_t(frame) + 1) * samples * 2)
      std::memcpy(out.data(), decoded.data() + size_t(frame) * samples * 2, samples * 2);
    return out;
  }
  bool ShownLast(long long n) {
    std::vector<long long> shown = screen.Shown();
    return !shown.empty() && shown.back() == n;
  }

  std::string dir;
  std::vector<uint8_t> decoded;
  std::unique_ptr<StreamsDevice> device;
  std::unique_ptr<StreamsClip> clip;
  // Declared before engine, so it is destroyed after it even if TearDown's order should change.
  StandInScreen screen{320, 180};
  std::unique_ptr<EnginePlayback> engine;
};

}  // namespace

TEST_F(DevicePlayback, ACueShowsFfmpegsDecodeOfTheCuedFrame) {
  const std::string path = MakeMovie(8);
  OpenModules(path, 8);
  StreamsPlayerSettings s = engine->QuerySettings();
  VyxVideoFormat format(s.deviceVideoFormat);
  EXPECT_EQ(format.QueryWidth(), 1280);
  EXPECT_EQ(format.QueryHeight(), 720);
  EXPECT_EQ(int(s.devicePixelFormat), 1) << "a v210 clip plays as 10-bit YCbCr";
  // The second cue goes backwards, so a frame left over from the first cannot pass for it.
  for (int frame : {5, 2}) {
    StreamsDataControl cue(1, 1LL);
    cue.SetType(2, (long long)frame);
    ASSERT_EQ(engine->Write(cue), 0u);
    // The card's memory is read only after the screen has reported the frame. Reading straight
    // after Write would race with the engine's stages.
    ASSERT_TRUE(WaitUntil([&] { return ShownLast(frame); })) << frame;
    EXPECT_TRUE(OutputPicture() == Decoded(frame)) << "frame " << frame;
    EXPECT_EQ(engine->GetUserFrameNumber(), frame);
  }
  EXPECT_EQ(screen.lastFourcc, StreamsFourcc("BGRA").Query());
  EXPECT_EQ(screen.lastWidth, 320);
  EXPECT_EQ(screen.lastHeight, 180);
}

TEST_F(DevicePlayback, PlayRunsToTheLastFrameAndStopsOnIt) {
  const std::string path = MakeMovie(12);
  OpenModules(path, 12);
  StreamsDataControl cue(1, 1LL);
  cue.SetType(2, 0LL);
  ASSERT_EQ(engine->Write(cue), 0u);
  ASSERT_TRUE(WaitUntil([&] { return ShownLast(0); }));
  StreamsDataControl play(1, 7LL);
  play.SetType(4, 100LL);
  ASSERT_EQ(engine->Write(play), 0u);
  // Both conditions are needed: the engine also counts as stopped after the cue, before play has
  // got under way, and frame 11 may be shown before the engine has stopped.
  ASSERT_TRUE(WaitUntil([&] {
    StreamsDataFrameworkStatus status;
    engine->Query(status);
    return status.QueryInt64(9) == 1 && ShownLast(11);
  }, 10000)) << ::testing::PrintToString(screen.Shown()) << " " << engine->QueryDisplayedFrame();
  std::vector<long long> shown = screen.Shown();
  // The check is strict, so a repeated or backward frame fails, while a frame the screen skipped
  // is allowed.
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i - 1], shown[i]) << "frames go forward";
  EXPECT_TRUE(OutputPicture() == Decoded(11));
  EXPECT_EQ(engine->GetUserFrameNumber(), 11);
}

TEST_F(DevicePlayback, AFrameTheClipCannotGiveIsBlack) {
  const std::string path = MakeMovie(4);
  OpenModules(path, 4);
  // Frame 6 lies past the movie's end: the read fails and the card shows black.
  StreamsDataFramework f;
  // The range is widened beyond the movie's four frames. With the end left at 4, a cue to 6 would
  // be limited to the end and the read of frame 6 would not be tried.
  f.SetType(19, 0LL);
  f.SetType(20, 8LL);
  engine->Set(f);
  StreamsDataControl cue(1, 1LL);
  cue.SetType(2, 6LL);
  ASSERT_EQ(engine->Write(cue), 0u);
  ASSERT_TRUE(WaitUntil([&] { return ShownLast(6); }));
  std::vector<uint16_t> picture = OutputPicture();
  const size_t luma = 1280 * 720;
  size_t wrong = 0;
  // Luma must equal the first sample everywhere, whatever its level, and both chroma planes must
  // hold 512, the neutral value in 10 bits.
  for (size_t i = 0; i < picture.size(); ++i) wrong += picture[i] != (i < luma ? picture[0] : 512);
  EXPECT_EQ(wrong, 0u) << "one flat picture without colour";
  EXPECT_LE(picture[0], 64) << "no brighter than black";
  EXPECT_FALSE(picture == Decoded(3)) << "not the clip's last picture";
}
