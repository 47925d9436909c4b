// Capture from a simulated device into movies and image sequences on the
// stepped clock, read back with ffprobe and ffmpeg: codec tag, size, rate,
// timecode, audio, frame count, the moving picture pattern and the counting
// audio samples.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lmrcaptureengine.h"
#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "streamsclip.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdatamedia.h"
#include "streamsdevice.h"
#include "streamsdevicefactory.h"
#include "streamsfourcc.h"
#include "streamspack.h"
#include "vyxtestenv.h"
#include "zkr4moduletest.h"

using namespace moduletest;

namespace {

// Drives a simulated capture device and a clip through one EngineCapture and then checks what
// landed on disk with command-line tools. A RecordCase row supplies both the settings handed to
// device and clip and the values expected back. The test steps its clock until the engine's status
// reports the requested number of frames, then closes engine, clip and device before reading. A
// dpx row takes its own branch and returns early, so the tag, timecode and audio checks belong to
// the movie rows. Pattern and sample checks start from the first value read, so a recording may
// begin at any device frame.
unsigned int F(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

// The dpx row leaves tag and rate empty and its tolerance goes unread, because its branch returns
// before the checks that use them.
struct RecordCase {
  const char* name;
  ZKR4VideoFormat format;
  long long pixelFormat;  // 1 10-bit, 2 8-bit YCbCr from the device
  const char* code;       // the clip's four-char code
  const char* extension;
  int audioBytes;  // 3 or 4 bytes per sample
  int frames;
  const char* tag;  // ffprobe's codec tag
  int width, height;
  const char* rate;
  // Zero demands an exact match. The 8-bit row allows 3, since 8-bit codes widened to 10 bits step
  // by 4: 67 cut to 8 bits is 16, which widens back to 64.
  int tolerance;  // 10-bit luma codes
};
// Names the case in test names (the default prints the object's bytes, pointers included).
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class CaptureRecord : public ModuleTest, public ::testing::WithParamInterface<RecordCase> {
protected:
  // Each call queries a new snapshot, so two calls in a row can see a running engine at different
  // moments.
  long long Status(EngineCapture& engine, int key) {
    StreamsDataFrameworkStatus status;
    engine.Query(status);
    return status.QueryInt64(key);
  }
};

// Prints bare values, one per line, which is why the expected strings end in a newline. ffprobe
// fills nb_read_frames only when it counts frames by decoding, so that entry needs count set to
// true.
std::string FfProbe(const std::string& path, const char* stream, const char* entries, bool count = false) {
  return lmrtest::Run(std::string("ffprobe -v error ") + (count ? "-count_frames " : "") + "-select_streams " +
                      stream + " -show_entries " + entries + " -of default=nw=1:nk=1 '" + path + "'");
}

TEST_P(CaptureRecord, FramesAudioAndTimecodeReachTheFile) {
  const RecordCase& c = GetParam();
  Feed(DEVICE_ID_TULQ4K, c.format);
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, c.format);
  record.SetType(6, c.pixelFormat);
  std::unique_ptr<StreamsDevice> device(StreamsDeviceFactory::CreateComponent(unsigned(IndexOf(DEVICE_ID_TULQ4K)), true));
  ASSERT_NE(device, nullptr);
  device->Set(record);
  ASSERT_EQ(device->Open(true), 0u);
  ASSERT_EQ(Command(*device, 34), 0u);

  // Size, timebase and interlace for the clip come from the opened device rather than from the
  // row; the row's width and height stay independent expectations.
  VyxVideoFormat format(device->QueryVideoFormat());
  StreamsDataDeviceFeatures features;
  device->Query(features);
  // Starts from the device's own audio description and changes just sample size and interleave.
  // The channel count is kept and later gives the number of audio tracks to expect.
  VyxAudioBase audio = features.QueryAudioBase(7);
  ASSERT_GT(audio.GetChannelCount(), 0u);
  audio.SetSize(uint32_t(c.audioBytes));
  audio.SetInterleaved(1);

  std::string dir = vyxtest::MakeTempFolder(c.name);
  bool sequence = std::string(c.extension) == "dpx";
  // A sequence clip numbers its files itself.
  std::string path = dir + "/clip." + c.extension;
  StreamsDataMedia media;
  media.SetType(2, (long long)F(c.code));
  media.SetType(13, (long long)format.QueryWidth());
  media.SetType(14, (long long)format.QueryHeight());
  media.SetType(6, format.QueryTimebase());
  media.SetType(9, (long long)format.QueryInterlace());
  media.SetType(7, audio);
  StreamsMetadata names;
  names.Set("TAPE9", StreamsMetadataString_Tape);  // what the transport takes from the Tape field
  media.SetType(11, names);

  LMR::registerStreamsModules();
  StreamsClip clip;
  StreamsDataFile file;
  StreamsPath target(path.c_str());
  file.SetType(1, target);
  file.SetType(2, 1LL);
  ASSERT_EQ(clip.Set(file), 0u);
  clip.Set(media);
  clip.Connect(*LmrDataSingleton::getPointerToPack(), 7);
  ASSERT_EQ(clip.Open(), 0u);

  std::unique_ptr<EngineCapture> engine(new EngineCapture);
  engine->Connect(*device, 1);
  engine->Connect(clip, 2);
  engine->Connect(*LmrDataSingleton::getPointerToPack(), 7);
  EXPECT_EQ(engine->Set(media), 0u);
  ASSERT_EQ(engine->Open(), 0u);
  StreamsDataControl start(1, 13);
  // The same count that the stepping loop waits to see under status key 8.
  start.SetType(3, (long long)c.frames);
  start.SetType(2, -1LL);
  ASSERT_EQ(engine->Write(start), 0u);

  // The clock moves a frame once the engine has taken the last one.
  const uint64_t period = uint64_t(1e9 / format.QueryFrameRateFps());
  // Read before the first advance, so the change caused by that step can be noticed.
  long long last = Status(*engine, 0);
  // The step limit turns a stalled engine into a failed assertion below instead of an endless
  // loop.
  for (int step = 0; step < 4000 && Status(*engine, 8) < c.frames; ++step) {
    clock.Advance(period);
    // Waits up to 2000 sleeps of a millisecond for key 0 to change, then moves the clock anyway.
    // Testing the frame count here too ends the wait as soon as the last frame is in.
    for (int wait = 0; wait < 2000 && Status(*engine, 0) == last && Status(*engine, 8) < c.frames; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    last = Status(*engine, 0);
  }
  // The loop stops at this count or above, so the exact comparison also catches an engine that
  // recorded too many frames.
  ASSERT_EQ(Status(*engine, 8), c.frames);
  StreamsDataControl stop(1, 12);
  EXPECT_EQ(engine->Write(stop), 0u);
  EXPECT_EQ(engine->Close(), 0u);
  // The engine is destroyed while the clip and device it was connected to are still open; they
  // close after it.
  engine.reset();
  ASSERT_EQ(clip.Close(), 0u);
  device->Close();

  if (sequence) {
    std::string pattern = dir + "/clip%08d.dpx";
    EXPECT_EQ(lmrtest::Run("ffprobe -v error -f image2 -count_frames -select_streams v:0 -show_entries "
                           "stream=nb_read_frames -of default=nw=1:nk=1 -i '" +
                           pattern + "'"),
              std::to_string(c.frames) + "\n")
        << lmrtest::Run("ls '" + dir + "'");
    // The picture of the v210 capture, as full-range RGB: each image reads
    // alike in ImageMagick and OpenImageIO, and its luma back from RGB
    // follows the moving pattern.
    std::istringstream names(lmrtest::Run("ls '" + dir + "' | grep '^clip.*[.]dpx$' | sort"));
    // Negative means no earlier image, so the step of eight is checked from the second file on.
    long long previous = -1;
    int files = 0;
    // Zero-padded numbers make the sorted names follow frame order, which the comparison with the
    // previous image relies on.
    for (std::string name; std::getline(names, name); ++files) {
      SCOPED_TRACE(name);
      const std::string file = dir + "/" + name;
      // A column one pixel wide and full height at mid-picture, for example 1x1080+960+0, in a
      // geometry form both tools accept.
      const std::string column = " 1x" + std::to_string(c.height) + "+" + std::to_string(c.width / 2) + "+0 ";
      // The file says linear RGB: ImageMagick is told to keep the code values.
      const std::string im = lmrtest::Run("convert '" + file + "' -set colorspace sRGB -crop" + column +
                                          "-depth 16 -endian LSB rgb:-");
      // Three channels of 16 bits make 6 bytes per pixel, so 1080 lines give 6480 bytes. Stopping
      // here on a short result keeps the reads below inside the buffer.
      ASSERT_EQ(im.size(), size_t(c.height) * 6);
      // Overwritten for every image. The name list was taken before the loop and holds just names
      // starting with clip, so this file is not counted as a frame.
      const std::string cut = dir + "/column.dpx";
      lmrtest::Run("oiiotool '" + file + "' --cut" + column + "-o '" + cut + "'");
      std::istringstream oiio(lmrtest::Run("oiiotool --dumpdata '" + cut + "'"));
      std::vector<int> fromOiio;
      for (std::string line; std::getline(oiio, line);) {
        const size_t colon = line.find("):");
        int r = -1, g = -1, b = -1;
        // The position tests come first, so sscanf does not run on a line without the marker. A
        // pixel with unequal channels is stored as -1, which keeps one entry per picture line.
        if (line.find("Pixel (") != std::string::npos && colon != std::string::npos &&
            std::sscanf(line.c_str() + colon + 2, "%d %d %d", &r, &g, &b) == 3)
          fromOiio.push_back(r == g && g == b ? r : -1);
      }
      ASSERT_EQ(fromOiio.size(), size_t(c.height));
      // Rounds 16-bit values to 10 bits: 65535 gives 1023 and 32768 gives 512.
      auto tenBit = [](int v16) { return (v16 * 1023 + 32767) / 65535; };
      // Maps full-range 0 to 1023 onto luma 64 to 940. RGB has the finer steps, so a luma code
      // rounded to RGB returns unchanged.
      auto luma = [](int g10) { return 64 + (g10 * 876 + 511) / 1023; };
      const uint16_t* rgb = reinterpret_cast<const uint16_t*>(im.data());
      const int first = luma(tenBit(rgb[0]));
      if (previous >= 0) {
        // The pattern wraps after 876 codes: 936 is followed by 64 + 880 % 876, which is 68.
        EXPECT_EQ(first, 64 + (previous - 64 + 8) % 876);
      }
      previous = first;
      int bad = 0;
      for (int y = 0; y < c.height; ++y) {
        const int expected = 64 + (y + (first - 64)) % 876;
        const uint16_t* px = rgb + 3 * size_t(y);
        if (px[0] != px[1] || px[1] != px[2] || luma(tenBit(px[0])) != expected) ++bad;
        // Compared at 10 bits, so the two readers may differ in how they widen a code to 16 bits.
        if (tenBit(fromOiio[size_t(y)]) != tenBit(px[0])) ++bad;
      }
      EXPECT_EQ(bad, 0);
    }
    EXPECT_EQ(files, c.frames);
    return;
  }
  EXPECT_EQ(FfProbe(path, "v:0", "stream=codec_tag_string"), std::string(c.tag) + "\n");
  EXPECT_EQ(FfProbe(path, "v:0", "stream=width,height"),
            std::to_string(c.width) + "\n" + std::to_string(c.height) + "\n");
  EXPECT_EQ(FfProbe(path, "v:0", "stream=r_frame_rate"), std::string(c.rate) + "\n");
  EXPECT_EQ(FfProbe(path, "v:0", "stream=nb_read_frames", true), std::to_string(c.frames) + "\n");
  // ProRes frames say their colours: HD and 2160p are ITU-R 709 throughout.
  if (std::string(c.code) == "apch") {
    EXPECT_EQ(FfProbe(path, "v:0", "stream=color_space,color_transfer,color_primaries"), "bt709\nbt709\nbt709\n");
    // The first frame's header names the capture's rate: 30000/1001 is code 4, 60000/1001 code 7.
    const std::string rateByte = lmrtest::Run("ffmpeg -v error -i '" + path +
                                              "' -map 0:v:0 -c copy -frames:v 1 -f data - | od -An -tu1 -j21 -N1");
    // The low four bits hold the rate code, and the mask drops the rest of the byte: 36 & 15 is 4.
    EXPECT_EQ(std::atoi(rateByte.c_str()) & 15, std::string(c.rate) == "60000/1001" ? 7 : 4) << rateByte;
  }
  std::string timecode = FfProbe(path, "d:0", "stream_tags=timecode");
  // Eleven characters of hh:mm:ss:ff plus the newline. The value itself is left open because it
  // depends on where the capture began.
  EXPECT_EQ(timecode.size(), 12u) << timecode;
  EXPECT_EQ(FfProbe(path, "d:0", "stream_tags=reel_name"), "TAPE9\n");
  // One mono track per channel.
  EXPECT_EQ(lmrtest::Run("ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 '" + path +
                         "' | wc -l"),
            std::to_string(audio.GetChannelCount()) + "\n");
  EXPECT_EQ(FfProbe(path, "a:0", "stream=channels"), "1\n");
  EXPECT_EQ(FfProbe(path, "a:0", "stream=codec_name"), c.audioBytes == 3 ? "pcm_s24le\n" : "pcm_s32le\n");
  EXPECT_EQ(FfProbe(path, "a:0", "stream=sample_rate"), "48000\n");

  // Line y of device frame n carries luma 64 + (y + 8n) mod 876; each
  // frame is the last one plus eight.
  std::string pixels = lmrtest::Run("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt yuv422p10le -");
  const size_t plane = size_t(c.width) * size_t(c.height);
  const size_t frameBytes = plane * 4;  // Y, then half-width Cb and Cr, 16 bits each
  // Must hold before the loop below, which indexes the buffer by frame without further bounds
  // checks.
  ASSERT_EQ(pixels.size(), frameBytes * size_t(c.frames));
  long long previous = -1;
  for (int f = 0; f < c.frames; ++f) {
    SCOPED_TRACE(f);
    const uint16_t* y = reinterpret_cast<const uint16_t*>(pixels.data() + frameBytes * size_t(f));
    int first = y[0];
    if (previous >= 0) {
      EXPECT_NEAR(first, 64 + (previous - 64 + 8) % 876, c.tolerance);
    }
    previous = first;
    int bad = 0;
    // Samples every seventh line at the left edge, centre and right edge, 465 points for 1080
    // lines, and reports one count per frame rather than a failure per pixel.
    for (int line = 0; line < c.height; line += 7) {
      int expected = 64 + (line + (first - 64)) % 876;
      for (int x : {0, c.width / 2, c.width - 1})
        if (std::abs(int(y[size_t(line) * size_t(c.width) + size_t(x)]) - expected) > c.tolerance) ++bad;
    }
    EXPECT_EQ(bad, 0);
  }

  // Sample k of every channel reads (s + k) << 8.
  for (unsigned int ch : {0u, audio.GetChannelCount() - 1}) {
    SCOPED_TRACE(ch);
    std::string samples =
        lmrtest::Run("ffmpeg -v error -i '" + path + "' -map 0:a:" + std::to_string(ch) + " -f s32le -");
    size_t count = samples.size() / 4;
    // At 48000 Hz the faster rate, 60000/1001, gives 800.8 samples a frame, so 800 is a lower
    // bound for both rates in the table.
    ASSERT_GT(count, size_t(800 * c.frames));
    const int32_t* s = reinterpret_cast<const int32_t*>(samples.data());
    // ffmpeg widens 24-bit samples to 32 bits with a zero low byte, so one formula serves both
    // sample sizes.
    uint32_t base = uint32_t(s[0]) >> 8;
    size_t wrong = 0;
    // Unsigned arithmetic lets the counter wrap at 24 bits: after 0xFFFFFF the shifted value is 0,
    // as expected of the next sample.
    for (size_t k = 0; k < count; ++k)
      if (uint32_t(s[k]) != (base + uint32_t(k)) << 8) ++wrong;
    EXPECT_EQ(wrong, 0u);
  }
}

// The name becomes part of the test name and of the temporary folder, so it must be unique and use
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, CaptureRecord,
    ::testing::Values(
        RecordCase{"hd_v210", ZKR4_FORMAT_1080i_5994, 1, "v210", "mov", 3, 12, "v210", 1920, 1080, "30000/1001", 0},
        RecordCase{"hd_2vuy", ZKR4_FORMAT_1080i_5994, 2, "2vuy", "mov", 4, 12, "2vuy", 1920, 1080, "30000/1001", 3},
        RecordCase{"hd_prores", ZKR4_FORMAT_1080i_5994, 1, "apch", "mov", 3, 8, "apch", 1920, 1080, "30000/1001", 8},
        RecordCase{"uhd_v210", ZKR4_FORMAT_4x1920x1080p_5994, 1, "v210", "mov", 4, 5, "v210", 3840, 2160, "60000/1001", 0},
        RecordCase{"uhd_prores", ZKR4_FORMAT_4x1920x1080p_5994, 1, "apch", "mov", 3, 5, "apch", 3840, 2160, "60000/1001", 8},
        RecordCase{"hd_dpx", ZKR4_FORMAT_1080i_5994, 8, "R10k", "dpx", 3, 4, "", 1920, 1080, "", 0}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

}  // namespace
