// Movies of foreign codecs made by ffmpeg play through the transfer
// decompressor to the simulated device: the intermediate frame the device is
// handed matches ffmpeg's own decode.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "velkotestutil.h"
#include "movietestutil.h"
#include "movsamples.h"
#include "vyxtestenv.h"

using namespace velkotest;

namespace {

// The parameter is an array of exactly five chars, four letters and the terminator, so a tag of
// another length does not compile. Short tags therefore carry their padding space, as in "rle ".
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

std::string Shell(const std::string& command) { return movtest::Run(command); }

bool HaveFfmpeg() { return movtest::HaveTool("ffmpeg") && movtest::HaveTool("ffprobe"); }

// A file that cannot be opened gives an empty vector, which the caller has to check for before
// dividing it into frames.
std::vector<uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Peak signal-to-noise ratio in dB over raw bytes, luma and chroma alike. Equal buffers return 99
// because the formula would divide by zero. If every byte is off by 2 the result is about 42.1 dB
// and clears a floor of 40; off by 3 gives about 38.6 and does not.
double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double se = 0;
  for (size_t i = 0; i < n; ++i) se += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(n) / se);
}

struct Case {
  const char* name;
  const char* args;
  const char* size;
  const char* rate;
  OSType tag;
  // Start compares this whole string with the names in the output's list, so the three spaces
  // before the bit depth count.
  const char* mode;
  OSType host;
  const char* reference;  // ffmpeg filter giving the decoded picture, or ""
  // Also picks the layout of the reference: 'raw ' is compared as argb at 4 bytes a pixel,
  // anything else as uyvy422 at 2.
  OSType intermediate;
  double psnr;  // 0: equal
};
// Names the case in test names (the default prints the object's bytes, pointers included).
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// In the table below, kTVOD rows expect a '2vuy' intermediate within a PSNR floor, and kKeyG rows
// expect 'raw ' and byte equality.
const OSType kTVOD = F("TVOD"), kKeyG = F("KeyG");

// Two frames of each.
const Case kCases[] = {
    {"dv ntsc", "-c:v dvvideo -pix_fmt yuv411p", "720x480", "30000/1001", F("dvc "), "525i29.97   8 Bit", kTVOD, "",
     F("2vuy"), 40},
    {"dv pal", "-c:v dvvideo", "720x576", "25", F("dvcp"), "625i25   8 Bit", kTVOD, "", F("2vuy"), 40},
    {"dvcpro50", "-c:v dvvideo -pix_fmt yuv422p", "720x480", "30000/1001", F("dv5n"), "525i29.97   8 Bit", kTVOD, "",
     F("2vuy"), 40},
    {"dvcpro hd", "-c:v dvvideo -pix_fmt yuv422p", "1280x1080", "30000/1001", F("dvh6"), "1080i29.97   8 Bit", kTVOD,
     "", F("2vuy"), 40},
    {"dnxhd", "-c:v dnxhd -b:v 145M -pix_fmt yuv422p", "1920x1080", "30000/1001", F("AVdn"), "1080i29.97   8 Bit",
     kTVOD, "", F("2vuy"), 40},
    {"avc-intra", "-c:v libx264 -avcintra-class 100 -pix_fmt yuv422p10le", "1920x1080", "25", F("ai12"),
     "1080i25   8 Bit", kTVOD, "", F("2vuy"), 40},
    {"cineform", "-c:v cfhd", "720x480", "30000/1001", F("CFHD"), "525i29.97   8 Bit", kTVOD, "", F("2vuy"), 40},
    {"photo jpeg", "-c:v mjpeg -q:v 2", "720x486", "30000/1001", F("jpeg"), "525i29.97   8 Bit", kTVOD, "", F("2vuy"),
     40},
    {"imx 50", "-c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M -vtag mx5n", "720x512", "30000/1001", F("mx5n"),
     "525i29.97   8 Bit", kTVOD, "crop=720:486:0:26", F("2vuy"), 35},
    {"prores 422", "-c:v prores_ks -profile:v 2", "720x486", "30000/1001", F("apcn"), "525i29.97   8 Bit", kTVOD, "",
     F("2vuy"), 40},
    {"prores 4444", "-c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le", "720x486", "30000/1001", F("ap4h"),
     "525i29.97   8 Bit", kTVOD, "", F("2vuy"), 40},
    {"animation", "-c:v qtrle", "720x486", "30000/1001", F("rle "), "525i29.97   8 Bit", kKeyG, "", F("raw "), 0},
    {"targa", "-c:v targa", "720x486", "30000/1001", F("tga "), "525i29.97   8 Bit", kKeyG, "", F("raw "), 0},
    {"tiff", "-c:v tiff -pix_fmt rgb24", "720x486", "30000/1001", F("tiff"), "525i29.97   8 Bit", kKeyG, "", F("raw "), 0},
    {"24-bit raw", "-c:v rawvideo -pix_fmt rgb24", "720x486", "30000/1001", F("raw "), "525i29.97   8 Bit", kKeyG, "",
     F("raw "), 0},
    {"24-bit raw, odd width", "-c:v rawvideo -pix_fmt rgb24", "715x486", "30000/1001", F("raw "), "525i29.97   8 Bit",
     kKeyG, "", F("raw "), 0},
};

// The reverse of F: the shifts run 24, 16, 8, 0, so the high byte comes first and a trailing space
// is kept, as ffprobe prints it.
std::string Tag(OSType t) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char(t >> (24 - 8 * i));
  return s;
}

class ForeignMovies : public VelkoTest, public ::testing::WithParamInterface<Case> {
protected:
  void SetUp() override {
    VelkoTest::SetUp();
    dir = vyxtest::MakeTempFolder("velkomovies");
  }
  // Makes the movie; false when ffmpeg cannot.
  bool Make(const Case& c, const std::string& movie, int frames = 2) {
    Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::string(c.size) + ":rate=" + c.rate +
          " -frames:v " + std::to_string(frames) + " " + c.args + " " + movie);
    // Success is judged by whether the movie can be opened, not by what the command printed.
    return std::ifstream(movie).good();
  }
  std::string dir;
};

TEST_P(ForeignMovies, TheDeviceIsHandedFfmpegsDecode) {
  const Case& c = GetParam();
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  const std::string movie = dir + "/movie.mov";
  ASSERT_TRUE(Make(c, movie));
  const std::string probed =
      Shell("ffprobe -v error -select_streams v:0 -show_entries stream=codec_tag_string -of csv=p=0 " + movie);
  // ffmpeg chooses the tag for several rows, so this confirms that the movie really holds the
  // subtype the row is about. The substr drops the newline after the tag.
  ASSERT_EQ(probed.substr(0, 4), Tag(c.tag));
  movsamples::Movie m;
  ASSERT_TRUE(movsamples::Read(movie, m));
  ASSERT_EQ(m.samples.size(), 2u);

  const bool argb = c.intermediate == F("raw ");
  const std::string ref = dir + "/ref.raw";
  // Both frames land in one file, one after the other. The IMX row crops 26 lines off the top of
  // its 512, leaving the 486 that the device is expected to be handed.
  Shell("ffmpeg -v error -y -i " + movie + " -frames:v 2 " +
        (c.reference[0] ? std::string("-vf ") + c.reference + " " : std::string()) + "-f rawvideo -pix_fmt " +
        (argb ? "argb " : "uyvy422 ") + ref);
  const std::vector<uint8_t> reference = Slurp(ref);
  ASSERT_FALSE(reference.empty());

  Start(c.mode, c.host);
  const ImageSequence seq = Begin(m.desc);
  ASSERT_NE(seq, 0u);
  ASSERT_EQ(DrawnBy(seq), F("VyxV"));
  // Two frames were asked for, so half the file is one frame: 720x480 in uyvy422 gives 691200
  // bytes.
  const size_t frameBytes = reference.size() / 2;
  for (size_t f = 0; f < 2; ++f) {
    ASSERT_EQ(Immediate(seq, m.samples[f]), noErr) << c.name;
    // Waiting for this frame's report before sending the next keeps one frame in flight, which is
    // why exactly one logged frame is expected per round.
    ASSERT_TRUE(CycleUntil(f + 1)) << c.name;
    EXPECT_EQ(reports[f].err, noErr);
    const std::vector<QLW::Mux::Brisa::FrameLog> frames = muxer->TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].transferred);
    QLW::Brisa::DecompressRecord r;
    // The record travels as plain bytes in the frame's user data; copying it out avoids relying on
    // their alignment.
    std::memcpy(&r, frames[0].user.data(), sizeof r);
    EXPECT_EQ(r.sourceFormat, c.intermediate);
    EXPECT_EQ(r.holdsForeignBuffer, 1);
    const uint32_t rowBytes = r.sourceWidth * (argb ? 4 : 2);
    // Checks the picture size before any copying, so the row loop below cannot run past shown or
    // the reference.
    ASSERT_EQ(size_t(rowBytes) * r.sourceHeight, frameBytes) << r.sourceWidth << "x" << r.sourceHeight;
    // The buffer stays with the codec after the frame is done.
    std::vector<uint8_t> shown(frameBytes);
    // The source rows may be padded while the reference rows are tight, so each row is copied by
    // its own stride.
    for (uint32_t y = 0; y < r.sourceHeight; ++y)
      std::memcpy(&shown[size_t(y) * rowBytes], r.sourceData + size_t(y) * r.sourceRowBytes, rowBytes);
    const uint8_t* want = reference.data() + f * frameBytes;
    if (c.psnr == 0) {
      EXPECT_TRUE(std::memcmp(shown.data(), want, frameBytes) == 0) << c.name << " frame " << f;
    } else {
      EXPECT_GT(Psnr(shown.data(), want, frameBytes), c.psnr) << c.name << " frame " << f;
    }
  }
  // One more interval would bring out a second report for a frame already done; after it all the
  // foreign buffers must be free again.
  muxer->RunFrameCycle();
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(velko::AvailableForeignFrameBuffers(&Globals(seq)), velko::kForeignBuffers);
}

INSTANTIATE_TEST_SUITE_P(Codecs, ForeignMovies, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string n;
                           // Test names may hold only letters, digits and underscores, so the rest
                           // is dropped: "24-bit raw, odd width" becomes 24bitrawoddwidth. Case
                           // names must still differ after this. The cast keeps isalnum's argument
                           // non-negative.
                           for (const char* p = i.param.name; *p; ++p)
                             if (std::isalnum(uint8_t(*p))) n += *p;
                           return n;
                         });

// Gives TEST_F tests the same set-up and Make. They have no parameter, so they take rows of kCases
// by index instead of calling GetParam.
class ForeignFrames : public ForeignMovies {};

TEST_F(ForeignFrames, TenInFlightAndTheEleventhIsRefusedAndEachIsReportedOnce) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  // Chosen by position: reordering kCases changes which codec this test uses.
  const Case& c = kCases[7];  // photo JPEG
  const std::string movie = dir + "/jpeg.mov";
  ASSERT_TRUE(Make(c, movie, 1));
  movsamples::Movie m;
  ASSERT_TRUE(movsamples::Read(movie, m));
  Start(c.mode, c.host);
  const ImageSequence seq = Begin(m.desc);
  ASSERT_NE(seq, 0u);
  // No output interval is raised here, so nothing completes and each frame keeps its buffer until
  // the pool is empty.
  for (int i = 0; i < velko::kForeignBuffers; ++i) ASSERT_EQ(Immediate(seq, m.samples[0]), noErr) << i;
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(velko::AvailableForeignFrameBuffers(&Globals(seq)), 0);
  // The refusal is both returned and reported at once. As no other frame has completed yet, it is
  // the first report.
  EXPECT_EQ(Immediate(seq, m.samples[0]), codecCantQueueErr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].err, codecCantQueueErr);
  // Eleven counts the refusal plus the ten queued frames; they need more intervals than the
  // default limit of 8.
  ASSERT_TRUE(CycleUntil(11, 40));
  // Extra intervals give a duplicate report the chance to appear before the count is checked
  // again.
  for (int i = 0; i < 8; ++i) muxer->RunFrameCycle();
  EXPECT_EQ(reports.size(), 11u);
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_EQ(reports[i].err, noErr);
  EXPECT_EQ(velko::AvailableForeignFrameBuffers(&Globals(seq)), velko::kForeignBuffers);
  EXPECT_EQ(Globals(seq).pendingCount, 0);
}

TEST_F(ForeignFrames, ACaptionPackInADVFrameGoesWithTheFrame) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  const Case& c = kCases[0];  // 525-line DV
  const std::string movie = dir + "/dv.mov";
  ASSERT_TRUE(Make(c, movie, 1));
  movsamples::Movie m;
  ASSERT_TRUE(movsamples::Read(movie, m));
  std::vector<uint8_t> frame = m.samples[0];
  // The second pack of video auxiliary block 4: 0x65 with a 0xFF byte.
  const uint8_t pack[5] = {0x65, 0x94, 0xFF, 0x2C, 0x20};
  // Four blocks of 80 bytes are skipped, then the 3-byte block ID and the first 5-byte pack:
  // offset 328.
  std::memcpy(&frame[4 * 80 + 3 + 5], pack, 5);
  Start(c.mode, c.host);
  const ImageSequence seq = Begin(m.desc);
  ASSERT_NE(seq, 0u);
  ASSERT_EQ(Immediate(seq, frame), noErr);
  ASSERT_TRUE(CycleUntil(1));
  const std::vector<QLW::Mux::Brisa::FrameLog> frames = muxer->TakeFrames();
  ASSERT_EQ(frames.size(), 1u);
  QLW::Brisa::DecompressRecord r;
  std::memcpy(&r, frames[0].user.data(), sizeof r);
  EXPECT_EQ(r.captionPresent, 1);
  EXPECT_EQ(r.captionType, F("c608"));
  EXPECT_EQ(r.captionLength, 4u);
  // The four bytes after the pack's 0x65 header arrive in order, with the 0xFF replaced by 0x80.
  const uint8_t want[4] = {0x94, 0x80, 0x2C, 0x20};
  EXPECT_EQ(std::memcmp(r.captionData, want, 4), 0);
}

}  // namespace
