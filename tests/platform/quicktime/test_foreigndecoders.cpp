// The system decompressors of the foreign codecs against ffmpeg: movies made
// by ffmpeg decode through a decompression sequence to what ffmpeg decodes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "movsamples.h"
#include "vyximagecodec.h"
#include "vyxtestenv.h"

namespace {

// Checks the system decompressors against ffmpeg. For each entry in kCases, ffmpeg encodes two
// frames of a test pattern, movsamples reads the description and samples back, and a decompression
// sequence draws them into a graphics world laid over a plain buffer. That buffer is compared with
// ffmpeg's raw decode of the same file, byte for byte or by signal-to-noise ratio. Two further
// tests cover data that can't be decoded and the byte order of two 10-bit RGB formats. Tests that
// need ffmpeg are skipped when it is not installed.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

// Standard error is discarded, so the text can be compared exactly with what ffprobe prints. A
// failed command shows up later, as empty output or a missing file.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The shell's "command -v" exits with 0 when it finds the tool.
bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Ratio in dB over all bytes: if every byte is off by 1 the mean square error is 1 and the result
// about 48.1. Buffers of different sizes, or empty ones, give 0, which fails the positive limits
// in kCases.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  for (size_t i = 0; i < a.size(); ++i) se += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
  // Equal buffers would divide by zero, so they get a fixed high value.
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(a.size()) / se);
}

struct Case {
  const char* name;
  const char* args;  // encoder arguments after the lavfi source
  const char* size;  // of the test source
  const char* rate;
  // Must match both the tag ffprobe reports and the type in the sample description.
  OSType tag;
  // For "imx 50", crop=720:486:0:26 drops the top 26 of 512 lines and keeps 486, so the
  // description must say 486 lines for the sizes to agree.
  const char* reference;  // ffmpeg filter giving what the decompressor shows, or ""
  bool exact;  // decoded to ARGB, equal to ffmpeg's
  // The ratio must be above this limit. Not used when exact is set.
  double psnr;
};
// Names the case in test names (the default prints the object's bytes, pointers included).
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Two frames of each.
const Case kCases[] = {
    {"dv ntsc", "-c:v dvvideo -pix_fmt yuv411p", "720x480", "30000/1001", F("dvc "), "", false, 40},
    {"dv pal", "-c:v dvvideo", "720x576", "25", F("dvcp"), "", false, 40},
    {"dvcpro pal", "-c:v dvvideo -pix_fmt yuv411p", "720x576", "25", F("dvpp"), "", false, 40},
    {"dvcpro50 ntsc", "-c:v dvvideo -pix_fmt yuv422p", "720x480", "30000/1001", F("dv5n"), "", false, 40},
    {"dvcpro50 pal", "-c:v dvvideo -pix_fmt yuv422p", "720x576", "25", F("dv5p"), "", false, 40},
    {"dvcpro hd 1080i60", "-c:v dvvideo -pix_fmt yuv422p", "1280x1080", "30000/1001", F("dvh6"), "", false, 40},
    {"dvcpro hd 1080i50", "-c:v dvvideo -pix_fmt yuv422p", "1440x1080", "25", F("dvh5"), "", false, 40},
    {"dvcpro hd 720p", "-c:v dvvideo -pix_fmt yuv422p", "960x720", "60000/1001", F("dvhp"), "", false, 40},
    {"dnxhd", "-c:v dnxhd -b:v 145M -pix_fmt yuv422p", "1920x1080", "30000/1001", F("AVdn"), "", false, 40},
    {"avc-intra", "-c:v libx264 -avcintra-class 100 -pix_fmt yuv422p10le", "1920x1080", "25", F("ai12"), "", false, 40},
    {"cineform", "-c:v cfhd", "640x360", "25", F("CFHD"), "", false, 40},
    {"photo jpeg", "-c:v mjpeg -q:v 2", "640x360", "25", F("jpeg"), "", false, 40},
    {"imx 50", "-c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M -vtag mx5n", "720x512", "30000/1001", F("mx5n"), "crop=720:486:0:26",
     false, 35},
    {"prores proxy", "-c:v prores_ks -profile:v 0", "640x360", "25", F("apco"), "", false, 35},
    {"prores lt", "-c:v prores_ks -profile:v 1", "640x360", "25", F("apcs"), "", false, 38},
    {"prores 422", "-c:v prores_ks -profile:v 2", "640x360", "25", F("apcn"), "", false, 40},
    {"prores hq", "-c:v prores_ks -profile:v 3", "640x360", "25", F("apch"), "", false, 40},
    {"prores 4444", "-c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le", "640x360", "25", F("ap4h"), "", false, 40},
    {"animation", "-c:v qtrle", "320x240", "25", F("rle "), "", true, 0},
    {"targa", "-c:v targa -pix_fmt bgra", "320x240", "25", F("tga "), "", true, 0},
    {"tiff", "-c:v tiff -pix_fmt rgb24", "320x240", "25", F("tiff"), "", true, 0},
};

class ForeignDecoders : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no folder is made.
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe")) GTEST_SKIP() << "ffmpeg not installed";
    dir = vyxtest::MakeTempFolder("foreign");
  }
  std::string dir;
};

TEST_P(ForeignDecoders, DecodeAsFfmpegDoes) {
  const Case& c = GetParam();
  const std::string mov = dir + "/in.mov", ref = dir + "/ref.raw";
  Shell(std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=") + c.size + ":rate=" + c.rate +
      " -frames:v 2 " + c.args + " " + mov);
  // The tag's high byte is its first character, and the closing 0 makes it a C string.
  char tag[5] = {char(c.tag >> 24), char(c.tag >> 16), char(c.tag >> 8), char(c.tag), 0};
  const std::string probed =
      Shell("ffprobe -v error -select_streams v:0 -show_entries stream=codec_tag_string -of default=nw=1:nk=1 " + mov);
  // Checked first, since an encode that failed or chose another tag would make the later
  // comparisons meaningless.
  ASSERT_EQ(probed, std::string(tag) + "\n");
  movsamples::Movie m;
  ASSERT_TRUE(movsamples::Read(mov, m));
  ASSERT_EQ(m.samples.size(), 2u);
  const ImageDescription* id = VyxImageDesc(m.desc);
  ASSERT_EQ(id->cType, c.tag);
  // The size comes from the description, not from the case, because the picture shown may be
  // smaller than the coded one.
  const int w = id->width, h = id->height;
  // ffmpeg's own decode of the same movie.
  const char* pixfmt = c.exact ? "argb" : "uyvy422";
  const std::string filter = *c.reference ? std::string(" -vf ") + c.reference : std::string();
  Shell("ffmpeg -nostdin -loglevel error -y -i " + mov + filter + " -f rawvideo -pix_fmt " + pixfmt + " " + ref);
  const std::vector<uint8_t> expected = Slurp(ref);
  // Rows without padding: 320x240 in ARGB is 307200 bytes a frame, so frame 1 starts at byte
  // 307200.
  const size_t frameBytes = size_t(c.exact ? 4 * w : 2 * w) * size_t(h);
  // The slices taken from expected below rely on this size.
  ASSERT_EQ(expected.size(), 2 * frameBytes);

  // A Rect is top, left, bottom, right, so the height comes before the width.
  const Rect bounds{0, 0, int16_t(h), int16_t(w)};
  std::vector<uint8_t> picture(frameBytes);
  GWorldPtr world = nullptr;
  // The world draws straight into picture with rows of exactly 4 * w or 2 * w bytes, the layout of
  // ffmpeg's raw output. The buffer must stay in place while the world exists.
  ASSERT_EQ(QTNewGWorldFromPtr(&world, c.exact ? OSType(k32ARGBPixelFormat) : F("2vuy"), &bounds, nullptr, nullptr,
                               0, picture.data(), long(c.exact ? 4 * w : 2 * w)),
            noErr);
  ImageSequence seq = 0;
  ASSERT_EQ(DecompressSequenceBegin(&seq, m.desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0,
                                    codecMaxQuality, bestSpeedCodec),
            noErr);
  ComponentDescription cd{};
  GetComponentInfo(VyxComponentOfInstance(VyxSequenceDecompressor(seq)), &cd, nullptr, nullptr, nullptr);
  // Makes sure the system's own decompressor was picked, not another one installed for the same
  // type.
  EXPECT_EQ(cd.componentManufacturer, F("appl"));
  for (size_t k = 0; k < 2; ++k) {
    // Both frames go in stored order into the same buffer, so each is compared before the next one
    // overwrites it.
    ASSERT_EQ(DecompressSequenceFrameNow(seq, reinterpret_cast<Ptr>(m.samples[k].data()), long(m.samples[k].size()), 0,
                                         nullptr, nullptr),
              noErr);
    const std::vector<uint8_t> want(expected.begin() + long(k * frameBytes), expected.begin() + long((k + 1) * frameBytes));
    if (c.exact) {
      // Compared inside EXPECT_TRUE so that a mismatch doesn't print both whole buffers.
      EXPECT_TRUE(picture == want) << "frame " << k;
    } else {
      const double psnr = Psnr(picture, want);
      EXPECT_GT(psnr, c.psnr) << "frame " << k;
      // Keeps the measured values in the test report as psnr0 and psnr1, which shows how close a
      // case is to its limit.
      RecordProperty(std::string("psnr") + char('0' + k), std::to_string(psnr));
    }
  }
  // The sequence draws into the world, so it ends before the world is disposed.
  CDSequenceEnd(seq);
  DisposeGWorld(world);
}

// Test names may hold just letters, digits and underscores, so "dvcpro hd 720p" becomes
// "dvcpro_hd_720p". Case names must still differ after this replacement.
INSTANTIATE_TEST_SUITE_P(Movies, ForeignDecoders, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(ForeignDecodersData, ADamagedFrameFailsAndAShortUncompressedFrameIsRefused) {
  // One compressed and one uncompressed type, given the same junk. This needs no ffmpeg, as the
  // descriptions are built by hand.
  for (OSType type : {F("dvc "), F("2vuy")}) {
    ImageDescriptionHandle desc = NewHandleClear(sizeof(ImageDescription));
    ImageDescription* id = VyxImageDesc(desc);
    id->idSize = sizeof(ImageDescription);
    id->cType = type;
    id->width = 720;
    id->height = 480;
    id->depth = 24;
    const Rect bounds{0, 0, 480, 720};
    GWorldPtr world = nullptr;
    ASSERT_EQ(QTNewGWorld(&world, F("2vuy"), &bounds, nullptr, nullptr, 0), noErr);
    ImageSequence seq = 0;
    // Beginning must succeed, since the description itself is plausible. The error is expected
    // from the frame.
    ASSERT_EQ(DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0, 0,
                                      bestSpeedCodec),
              noErr);
    // A 720x480 '2vuy' frame takes 691200 bytes, so 1000 is far too short. For 'dvc ' the bytes
    // aren't a valid frame either.
    std::vector<char> junk(1000, 0x5A);
    EXPECT_EQ(DecompressSequenceFrameNow(seq, junk.data(), long(junk.size()), 0, nullptr, nullptr), codecBadDataErr);
    CDSequenceEnd(seq);
    DisposeGWorld(world);
    DisposeHandle(desc);
  }
}

}  // namespace

namespace {

// 10-bit RGB in host order is the big-endian word byte-reversed on this host.
TEST(ForeignDecodersData, ProRes4444DrawsHostOrderTenBitRGB) {
  if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("n302"), mov = dir + "/in.mov";
  Shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x180:rate=25 -frames:v 1 -c:v prores_ks "
        "-profile:v 4 -pix_fmt yuva444p10le " + mov);
  movsamples::Movie m;
  ASSERT_TRUE(movsamples::Read(mov, m));
  const Rect bounds{0, 0, 180, 320};
  std::vector<std::vector<uint8_t>> pictures;
  // The same frame is drawn once in each format, so pictures[0] is R10k and pictures[1] is n302.
  // Both take 4 bytes a pixel.
  for (OSType format : {F("R10k"), F("n302")}) {
    std::vector<uint8_t> picture(320 * 180 * 4);
    GWorldPtr world = nullptr;
    ASSERT_EQ(QTNewGWorldFromPtr(&world, format, &bounds, nullptr, nullptr, 0, picture.data(), 320 * 4), noErr);
    ImageSequence seq = 0;
    ASSERT_EQ(DecompressSequenceBegin(&seq, m.desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0, 0,
                                      bestSpeedCodec),
              noErr);
    ASSERT_EQ(DecompressSequenceFrameNow(seq, reinterpret_cast<Ptr>(m.samples[0].data()), long(m.samples[0].size()), 0,
                                         nullptr, nullptr),
              noErr);
    CDSequenceEnd(seq);
    DisposeGWorld(world);
    pictures.push_back(picture);
  }
  int wrong = 0, lit = 0;
  for (size_t i = 0; i < pictures[0].size(); i += 4) {
    // Builds the R10k word from its bytes, high byte first. Bytes 12 34 56 78 give 0x12345678,
    // which a little-endian host must find in n302 as 78 56 34 12.
    uint32_t big = uint32_t(pictures[0][i]) << 24 | uint32_t(pictures[0][i + 1]) << 16 |
                   uint32_t(pictures[0][i + 2]) << 8 | pictures[0][i + 3];
    uint32_t host;
    // Read in the host's own order; memcpy avoids any alignment demand on the byte buffer.
    std::memcpy(&host, &pictures[1][i], 4);
    wrong += big != host;
    lit += big != 0;
  }
  EXPECT_EQ(wrong, 0);
  // Two blank pictures would also agree, so at least one pixel must be nonzero.
  EXPECT_GT(lit, 0);
}

}  // namespace
