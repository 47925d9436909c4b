// Conversions and ProRes frames checked against FFmpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "formatconverter.h"
#include "movietestutil.h"
#include "pixeltestutil.h"
#include "qtsequences.h"

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }
using movtest::Folder;


class Peers : public ::testing::Test {
protected:
  // A missing tool skips the test instead of failing it, as the comparison has no meaning without
  // the peer.
  void SetUp() override {
    if (!movtest::HaveTool("ffmpeg") || !movtest::HaveTool("ffprobe")) GTEST_SKIP() << "ffmpeg not installed";
    ASSERT_FALSE(dir.path.empty());
  }
  // The -y matters because loops reuse the same file names, and -nostdin keeps the tool from
  // waiting for input.
  std::string Ffmpeg(const std::string& args) { return movtest::Run("ffmpeg -nostdin -loglevel error -y " + args); }
  Folder dir;
};

TEST_F(Peers, TwoVuyToARGBMatchesSwscaleAccurateRounding) {
  // At 358 pixels each row is longer than the 220 luma steps, so it passes through all codes from
  // 16 to 235. Flat chroma keeps differences in chroma interpolation out of the comparison.
  const uint32_t w = 358, h = 16;
  // Each frame has flat chroma; luma runs through the legal range.
  const uint8_t chroma[][2] = {{128, 128}, {16, 240}, {240, 16}, {60, 200}, {200, 90}, {16, 16}, {240, 240}};
  for (const auto& c : chroma) {
    std::vector<uint8_t> src(size_t(w) * 2 * h);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        src[(y * w + x) * 2] = (x & 1) ? c[1] : c[0];
        src[(y * w + x) * 2 + 1] = uint8_t(16 + (x + 37 * y) % 220);
      }
    ASSERT_TRUE(movtest::WriteFile(dir.File("in.uyvy"), src));
    Ffmpeg("-f rawvideo -pix_fmt uyvy422 -s " + std::to_string(w) + "x" + std::to_string(h) + " -i " +
           dir.File("in.uyvy") + " -sws_flags accurate_rnd+full_chroma_int -f rawvideo -pix_fmt argb " +
           dir.File("out.argb"));
    const std::vector<uint8_t> peer = movtest::ReadFile(dir.File("out.argb"));
    ASSERT_EQ(peer.size(), size_t(w) * 4 * h);

    CFormatConverter conv;
    // The types are set before LoadTables, and only then is a frame converted.
    conv.SetSourceType(F("2vuy"));
    conv.SetDestinationType(32);
    conv.LoadTables();
    std::vector<uint8_t> ours(size_t(w) * 4 * h);
    ASSERT_EQ(conv.CConvertFrame(src.data(), w, h, w * 2, ours.data(), w, h, w * 4), 0);
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int(ours[i]) - int(peer[i])));
    // One step is allowed for the two programs' different rounding.
    EXPECT_LE(worst, 1) << "Cb " << int(c[0]) << " Cr " << int(c[1]);
  }
}

TEST_F(Peers, TwoVuyToV210MatchesTheV210Encoder) {
  // A width that is neither a multiple of 6 nor of 48, codes 1 to 254.
  const uint32_t w = 358, h = 6;
  std::vector<uint8_t> src(size_t(w) * 2 * h);
  // Keeps the codes within 1 to 254, as 0 and 255 are reserved for synchronisation in 8-bit video.
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(1 + (i * 29 + i / 7) % 254);
  ASSERT_TRUE(movtest::WriteFile(dir.File("in.uyvy"), src));
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  Ffmpeg("-f rawvideo -pix_fmt uyvy422 -s " + size + " -i " + dir.File("in.uyvy") +
         " -pix_fmt yuv422p -c:v v210 -f rawvideo " + dir.File("peer.v210"));
  const std::vector<uint8_t> peer = movtest::ReadFile(dir.File("peer.v210"));
  // 358 pixels need 8 blocks of 48, so a row is 8 * 128 = 1024 bytes; the size check makes sure
  // the peer pads its rows alike.
  const uint32_t rb = V210RowBytes(w);
  ASSERT_EQ(peer.size(), size_t(rb) * h);
  std::vector<uint8_t> ours(size_t(rb) * h, 0);
  ASSERT_EQ(Translate2vuyTov210(src.data(), ours.data(), w, h, w * 2, rb), 0);
  // Compares samples and not bytes, and only the 2 * w real ones of each row, so padding may
  // differ.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t k = 0; k < 2 * w; ++k)
      ASSERT_EQ(V210Sample(&ours[size_t(y) * rb], k), V210Sample(&peer[size_t(y) * rb], k)) << y << "," << k;

  // FFmpeg reads ours back to the same 8-bit picture.
  ASSERT_TRUE(movtest::WriteFile(dir.File("ours.v210"), ours));
  // Going up by two bits and down again loses nothing, so the picture must come back exactly.
  Ffmpeg("-f v210 -s " + size + " -i " + dir.File("ours.v210") + " -f rawvideo -pix_fmt uyvy422 " +
         dir.File("back.uyvy"));
  EXPECT_EQ(movtest::ReadFile(dir.File("back.uyvy")), src);
}

// A picture with detail and smooth areas, in 2vuy.
std::vector<uint8_t> Scene(uint32_t w, uint32_t h) {
  std::vector<uint8_t> p(size_t(w) * 2 * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* q = &p[(size_t(y) * w + x) * 2];
      // Cr stays within 58 to 198 and Cb within 68 to 188. Luma is a smooth wave from 40 to 130,
      // with 60 added on alternate 16 x 16 squares for sharp edges, so it ends at 190 and no
      // conversion to a byte overflows.
      q[0] = uint8_t((x & 1) ? 128 + 70 * std::sin(y * 0.03 + x * 0.01) : 128 + 60 * std::cos(x * 0.02));
      q[1] = uint8_t(40 + 90 * (0.5 + 0.5 * std::sin(x * 0.05) * std::cos(y * 0.04)) + (x / 16 + y / 16) % 2 * 60);
    }
  return p;
}

// Peak signal-to-noise ratio in decibels over all bytes, luma and chroma together. If every byte
// is off by one, the mean square is 1 and the result 48.1. Equal pictures would divide by zero, so
// they get 99. The second vector must be at least as long as the first.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double se = 0;
  for (size_t i = 0; i < a.size(); ++i) se += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / (se / double(a.size())));
}

std::string Probe(const std::string& file, const std::string& entries) {
  // nw=1 leaves out the section headings, so the answer is plain key=value lines that can be
  // compared as one string.
  return movtest::Run("ffprobe -v error -select_streams v:0 -show_entries " + entries + " -of default=nw=1 " + file);
}

TEST_F(Peers, ProResFramesNameTheirProfileAndFields) {
  struct Case {
    const char* codec;
    uint32_t w, h;
    bool interlaced;
    const char* tag;
    const char* profile;
    const char* fields;  // interlaced_frame and top_field_first
    // Lowest acceptable quality in decibels, for both decoders.
    double psnr;
  } cases[] = {
      {"apco", 1280, 720, false, "apco", "Proxy", "interlaced_frame=0\ntop_field_first=0\n", 30},
      {"apcs", 720, 486, true, "apcs", "LT", "interlaced_frame=1\ntop_field_first=0\n", 38},
      {"apcn", 1920, 1080, true, "apcn", "Standard", "interlaced_frame=1\ntop_field_first=1\n", 38},
      {"apch", 1280, 720, false, "apch", "HQ", "interlaced_frame=0\ntop_field_first=0\n", 40},
      {"ap4h", 720, 576, true, "ap4h", "4444", "interlaced_frame=1\ntop_field_first=1\n", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    // F wants an array of five chars, but the table holds pointers. The cast is valid because each
    // name is a literal of four letters and a terminator.
    const OSType codec = F(*reinterpret_cast<const char(*)[5]>(c.codec));
    const std::vector<uint8_t> src = Scene(c.w, c.h);
    CFormatCompression comp;
    // No field order is passed in, yet 486 lines are expected with the bottom field first and 576
    // and 1080 lines with the top field first.
    ASSERT_EQ(comp.CompressFrameBegin(F("2vuy"), codec, c.w, c.h, c.interlaced), 0);
    // The largest possible size is known only after CompressFrameBegin. The buffer is cut to the
    // real size after compression, so the movie holds no trailing bytes.
    std::vector<uint8_t> frame(size_t(comp.compressor.maxCompressedSize));
    ASSERT_EQ(comp.CompressFrame(src.data(), c.w, c.h, c.w * 2, frame.data()), 0);
    ASSERT_GT(comp.CompressedSize(), 0);
    frame.resize(size_t(comp.CompressedSize()));

    ImageDescriptionHandle desc = QTDecompSequence::CreateImageDescription(codec, c.w, c.h, codecNormalQuality);
    const std::string movie = dir.File(std::string(c.codec) + ".mov");
    ASSERT_TRUE(movtest::WriteMovie(movie, desc, {frame}));
    // The lines come in ffprobe's own order, not in the order of the request, so profile is
    // expected first.
    EXPECT_EQ(Probe(movie, "stream=codec_tag_string,profile"),
              std::string("profile=") + c.profile + "\ncodec_tag_string=" + c.tag + "\n");
    EXPECT_EQ(Probe(movie, "frame=interlaced_frame,top_field_first"), c.fields);

    Ffmpeg("-i " + movie + " -f rawvideo -pix_fmt uyvy422 " + dir.File("decoded.uyvy"));
    const std::vector<uint8_t> decoded = movtest::ReadFile(dir.File("decoded.uyvy"));
    ASSERT_EQ(decoded.size(), src.size());
    EXPECT_GT(Psnr(src, decoded), c.psnr);

    // Our own decompressor reads it back too.
    std::vector<uint8_t> back(src.size());
    QTDecompSequence dec;
    // Begin receives the output buffer and its row size; DecompressFrame then gets only the data
    // and writes into that buffer.
    ASSERT_EQ(dec.Begin(desc, frame.data(), long(frame.size()), F("2vuy"), back.data(), c.w * 2), 0);
    ASSERT_EQ(dec.DecompressFrame(frame.data(), long(frame.size())), 0);
    EXPECT_GT(Psnr(src, back), c.psnr);
    DisposeHandle(desc);
  }
}

TEST_F(Peers, ExtensionsInAMovieAreReadBack) {
  struct Case {
    FieldInfoImageDescriptionExtension fiel;
    const char* order;
  } cases[] = {{{2, 9}, "tb"}, {{2, 14}, "bt"}, {{1, 0}, "progressive"}};
  for (const Case& c : cases) {
    const uint32_t w = 720, h = 486;
    ImageDescriptionHandle desc = QTDecompSequence::CreateImageDescription(F("2vuy"), w, h, codecLosslessQuality);
    // The extension is two single bytes, so it has no byte order and is added as it is.
    ASSERT_EQ(AddImageDescExtension(desc, F("fiel"), 2, &c.fiel), noErr);
    // A local copy, because the swap changes it in place. Its 16-bit fields must be big-endian in
    // the file; the same goes for the 32-bit aspect ratio fields below.
    NCLCColorInfoImageDescriptionExtension nclc = kImColorParamsNTSC;
    EndianSwapNCLC(nclc);
    ASSERT_EQ(AddImageDescExtension(desc, F("colr"), 10, &nclc), noErr);
    PixelAspectRatioImageDescriptionExtension pasp = kImAspectNTSC;
    EndianSwapPASP(pasp);
    ASSERT_EQ(AddImageDescExtension(desc, F("pasp"), 8, &pasp), noErr);
    const std::string movie = dir.File("ext.mov");
    ASSERT_TRUE(movtest::WriteMovie(movie, desc, {Flat2vuy(w, h, w * 2, 128, 128)}));
    EXPECT_EQ(Probe(movie, "stream=field_order"), std::string("field_order=") + c.order + "\n");
    EXPECT_EQ(Probe(movie, "stream=color_primaries,color_space,color_transfer,sample_aspect_ratio"),
              "sample_aspect_ratio=10:11\ncolor_space=smpte170m\ncolor_transfer=unknown\ncolor_primaries=smpte170m\n");
    DisposeHandle(desc);
  }
}

}  // namespace
