// The vector and multi-threaded paths of the repacking routines against the
// plain routines: odd widths, padded rows, buffers off word alignment, and
// frames tall enough to be spread over the worker pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pixelroutines.h"
#include "pixelvector.h"
#include "standaloneroutines.h"

namespace {

using vyxpix::VectorPath;

// A xorshift generator over 32 bits of state, so the same seed yields the same bytes on each run
// and a failure can be repeated. The added 1 lets seed 0 start from state 1; a zero state would
// stay zero for good.
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    // Takes bits 7 to 14 of the state.
    b = uint8_t(x >> 7);
  }
  return v;
}

// A frame with a few flat rows and columns beside the noise, so that the
// clamps of the filters are reached as well as their middle.
std::vector<uint8_t> Picture(size_t rowBytes, uint32_t rows, uint32_t seed) {
  // rowBytes is the full stride, so the padding behind the pixels holds noise too.
  std::vector<uint8_t> v = Noise(rowBytes * rows, seed);
  for (uint32_t y = 0; y < rows; ++y)
    for (size_t k = 0; k < rowBytes; ++k) {
      // Rows 3, 10, 17 and so on are flat 255. The zeros are written after this and win where the
      // two meet: byte 1 of row 3 is 0, and row 38, which satisfies both row tests, is 0
      // throughout.
      if (y % 7 == 3) v[y * rowBytes + k] = 255;
      if (y % 11 == 5 || k % 29 == 1) v[y * rowBytes + k] = 0;
    }
  return v;
}

// One routine under the whole-frame comparison of the two paths. Since both runs see the entire
// frame, its rows may depend on one another, as interlaced chroma does.
struct Case {
  const char* name;
  uint32_t srcBytesPerPixel;  // 0: v210
  bool wideSource;            // the source row holds twice the pixels
  // srb and drb are the source and destination strides in bytes, padding included.
  std::function<void(const uint8_t*, uint8_t*, uint32_t w, uint32_t h, uint32_t srb, uint32_t drb)> run;
};

// Bytes of one source row before padding. v210 rows come in blocks of 48 pixels and 128 bytes, so
// width 1 takes 128 bytes and width 50 takes (50 + 47) / 48 * 128 = 256.
uint32_t SourceRowBytes(const Case& c, uint32_t w) {
  if (c.srcBytesPerPixel == 0) return (w + 47) / 48 * 128;
  return c.srcBytesPerPixel * w;
}

const Case kCases[] = {
    {"2vuy to Qrez, interlaced", 2, false,
     [](const uint8_t* s, uint8_t* d, uint32_t w, uint32_t h, uint32_t srb, uint32_t drb) {
       // A fatal assertion returns from this lambda alone. RunOn carries on and hands back its
       // buffer, so the byte comparison still takes place after a bad status.
       ASSERT_EQ(Translate2vuyToQrez(s, d, w, h, srb, drb, true), 0);
     }},
    {"2vuy to Qrez, progressive", 2, false,
     [](const uint8_t* s, uint8_t* d, uint32_t w, uint32_t h, uint32_t srb, uint32_t drb) {
       ASSERT_EQ(Translate2vuyToQrez(s, d, w, h, srb, drb, false), 0);
     }},
    {"Qrez to 2vuy, interlaced", 2, false,
     [](const uint8_t* s, uint8_t* d, uint32_t w, uint32_t h, uint32_t srb, uint32_t drb) {
       ASSERT_EQ(TranslateQrezTo2vuy(s, d, w, h, srb, drb, true), 0);
     }},
    {"Qrez to 2vuy, progressive", 2, false,
     [](const uint8_t* s, uint8_t* d, uint32_t w, uint32_t h, uint32_t srb, uint32_t drb) {
       ASSERT_EQ(TranslateQrezTo2vuy(s, d, w, h, srb, drb, false), 0);
     }},
    {"v210 to r408", 0, false,
     [](const uint8_t* s, uint8_t* d, uint32_t w, uint32_t h, uint32_t srb, uint32_t drb) {
       ASSERT_EQ(Translatev210ToR408(s, d, w, h, srb, drb), 0);
     }},
    {"ARGB composite", 4, false,
     [](const uint8_t* s, uint8_t* d, uint32_t w, uint32_t h, uint32_t srb, uint32_t drb) {
       ASSERT_EQ(TranslateARGBToARGBComposite(s, w, h, srb, d, w, h, drb), 0);
     }},
};

// Runs one case on the given path into a destination filled with 0xEE.
std::vector<uint8_t> RunOn(VectorPath path, const Case& c, const std::vector<uint8_t>& src, size_t srcOffset,
                           uint32_t w, uint32_t h, uint32_t srb, uint32_t drb, size_t dstOffset) {
  // The offset bytes ahead of the frame and the 64 behind it are returned with the rest, so a
  // stray write made on one path but not on the other shows up as a difference.
  std::vector<uint8_t> dst(size_t(drb) * h + dstOffset + 64, 0xEE);
  // The choice of path outlives this call and holds for later calls of the routines, hence it is
  // made anew before each run.
  vyxpix::UseVectorPath(path);
  c.run(src.data() + srcOffset, dst.data() + dstOffset, w, h, srb, drb);
  return dst;
}

TEST(RepackPaths, VectorPathGivesThePlainBits) {
  // UseVectorPath returns false where the path cannot be used. Without this check the two runs
  // below would not compare two paths.
  if (!vyxpix::UseVectorPath(VectorPath::kAVX2)) GTEST_SKIP() << "no AVX2";
  for (const Case& c : kCases)
    for (uint32_t w : {1u, 2u, 3u, 4u, 6u, 7u, 10u, 13u, 36u, 358u, 722u})
      for (uint32_t h : {1u, 2u, 3u, 5u, 37u, 70u})
        for (uint32_t pad : {0u, 20u})
          for (size_t offset : {size_t(0), size_t(1)}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << w << " x " << h << ", padding " << pad << ", offset "
                                            << offset);
            // At width 13 with padding 20 a v210 source row is 128 + 20 = 148 bytes and a
            // destination row 16 * 13 + 20 + 4 = 232. The extra 4 bytes leave filler between the
            // rows even when the padding is 0.
            const uint32_t srb = SourceRowBytes(c, c.wideSource ? 2 * w : w) + pad, drb = 16 * w + pad + 4;
            // One row more than the routine is told of: with offset 1 the last source row ends one
            // byte past h rows, and the spare row holds that byte.
            const std::vector<uint8_t> src = Picture(srb, h + 1, w * 31 + h);
            // Both runs get the same offsets and strides, so their buffers have the same layout
            // and can be compared whole, filler included.
            const auto plain = RunOn(VectorPath::kPlain, c, src, offset, w, h, srb, drb, offset);
            const auto vector = RunOn(VectorPath::kAVX2, c, src, offset, w, h, srb, drb, offset);
            ASSERT_EQ(plain, vector);
          }
  // Leaves AVX2 selected for the tests that follow. A failed comparison returns before this line,
  // but by then the second RunOn has already selected it.
  vyxpix::UseVectorPath(VectorPath::kAVX2);
}

// Routines whose rows do not depend on one another: (src, dst, w, h, srb, drb).
struct RowCase {
  const char* name;
  uint32_t srcBytesPerPixel, dstBytesPerPixel;  // 0: v210
  uint32_t dstRowsPerSourceRow;                 // 2 for the twofold scalers
  // Returns nothing, so these cases are judged by the bytes they write and not by a status.
  std::function<void(const uint8_t*, uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t)> run;
};

// Runs from -3.0 at entry 0 to 1024 * 0.37 - 3 = 375.88 at entry 1024, so the table holds values
// below 0 and above 255 as well as fractions between them.
LookUpTable Ramp() {
  LookUpTable t;
  for (int i = 0; i < 1025; ++i) t[i] = i * 0.37 - 3.0;
  return t;
}
// Lives at namespace scope so that the lambdas of the table below can use it without a capture.
const LookUpTable kRamp = Ramp();

using R = const uint8_t*;
using D = uint8_t*;
using U = uint32_t;
// In these lambdas a is the source stride and b the destination stride. The order of arguments
// differs between routines: some take source and destination first, others put the source size and
// stride between them, so a new entry must follow its own routine's signature.
const RowCase kRowCases[] = {
    {"2vuy to 2vuy", 2, 2, 1, [](R s, D d, U w, U h, U a, U b) { Translate2vuyTo2vuy(s, d, w, h, a, b); }},
    {"v210 to 2vuy", 0, 2, 1, [](R s, D d, U w, U h, U a, U b) { Translatev210To2vuy(s, d, w, h, a, b); }},
    {"2vuy to v210", 2, 0, 1, [](R s, D d, U w, U h, U a, U b) { Translate2vuyTov210(s, d, w, h, a, b); }},
    {"v216 to 2vuy", 4, 2, 1, [](R s, D d, U w, U h, U a, U b) { Translatev216To2vuy(s, d, w, h, a, b); }},
    {"2vuy to v216", 2, 4, 1, [](R s, D d, U w, U h, U a, U b) { Translate2vuyTov216(s, d, w, h, a, b); }},
    {"2vuy to r408", 2, 4, 1, [](R s, D d, U w, U h, U a, U b) { Translate2vuyToR408(s, d, w, h, a, b, true); }},
    {"r408 to 2vuy", 4, 2, 1, [](R s, D d, U w, U h, U a, U b) { TranslateR408To2vuy(s, d, w, h, a, b, true); }},
    {"2vuy to r4fl", 2, 16, 1, [](R s, D d, U w, U h, U a, U b) { Translate2vuyToR4fl(s, d, w, h, a, b, true); }},
    {"r4fl to 2vuy", 16, 2, 1, [](R s, D d, U w, U h, U a, U b) { TranslateR4flTo2vuy(s, d, w, h, a, b, true); }},
    {"v210 doubled", 0, 0, 2, [](R s, D d, U w, U h, U a, U b) { Scalev210(s, w, h, a, d, 2 * w, 2 * h, b); }},
    {"v210 doubled to 2vuy", 0, 2, 2,
     [](R s, D d, U w, U h, U a, U b) { Scalev210To2vuy(s, w, h, a, d, 2 * w, 2 * h, b); }},
    {"ARGB to RGB10", 4, 4, 1,
     [](R s, D d, U w, U h, U a, U b) { TranslateARGBToRGB10(s, d, w, h, a, b, 0, 255, 64, 940, 0, 1); }},
    {"BGRA to RGB10", 4, 4, 1,
     [](R s, D d, U w, U h, U a, U b) { TranslateBGRAToRGB10(s, d, w, h, a, b, 0, 255, 0, 1023, 0); }},
    {"RGB10 to ARGB", 4, 4, 1,
     [](R s, D d, U w, U h, U a, U b) { ConvertRGB10ToARGB(s, w, h, a, d, w, h, b, nullptr, 64, 940, 0, 255, 1); }},
    {"RGB10 to BGRA", 4, 4, 1,
     [](R s, D d, U w, U h, U a, U b) {
       // Source and destination sizes are passed separately here and are equal; the two enlargers
       // above pass 2 * w and 2 * h instead.
       TranslateRGB10ToBGRA(s, w, h, a, d, w, h, b, nullptr, 0, 1023, 0, 255, 0, 0);
     }},
    {"RGB10 to b64a", 4, 8, 1,
     [](R s, D d, U w, U h, U a, U b) { TranslateRGB10ToB64A(s, d, w, h, a, b, 64, 940, 0, 65535, 0, 1); }},
    {"b64a to RGB10", 8, 4, 1,
     [](R s, D d, U w, U h, U a, U b) { TranslateB64AToRGB10(s, d, w, h, a, b, 0, 65535, 64, 940, 0, 0); }},
    {"b64a to ARGB", 8, 4, 1,
     [](R s, D d, U w, U h, U a, U b) { TranslateB64AToARGB(s, d, w, h, a, b, 0, 65535, 0, 255); }},
    {"ARGB composite", 4, 4, 1,
     [](R s, D d, U w, U h, U a, U b) { TranslateARGBToARGBComposite(s, w, h, a, d, w, h, b); }},
    {"ARGB to BGRA", 4, 4, 1,
     [](R s, D d, U w, U h, U a, U b) { ConvertARGBToBGRA(s, w, h, a, d, w, h, b, 0, false); }},
    {"alpha to ARGB", 4, 4, 1, [](R s, D d, U w, U h, U a, U b) { TranslateAlphaToRGB(s, d, w, h, a, b); }},
    {"alpha to 2vuy", 4, 2, 1, [](R s, D d, U w, U h, U a, U b) { TranslateAlphaTo2vuy(s, d, w, h, a, b); }},
    {"alpha to v210", 4, 0, 1, [](R s, D d, U w, U h, U a, U b) { TranslateAlphaTov210(s, d, w, h, a, b); }},
    {"2vuy gamma", 2, 2, 1, [](R s, D d, U w, U h, U a, U b) { Translate2vuyGamma(s, d, w, h, a, b, kRamp); }},
    {"ARGB gamma", 4, 4, 1, [](R s, D d, U w, U h, U a, U b) { TranslateGammaARGB8_CPU(s, d, w, h, a, b, kRamp); }},
    {"v210 to r408", 0, 4, 1, [](R s, D d, U w, U h, U a, U b) { Translatev210ToR408(s, d, w, h, a, b); }},
    {"r408 to v210", 4, 0, 1, [](R s, D d, U w, U h, U a, U b) { TranslateR408Tov210(s, d, w, h, a, b); }},
    {"RGB10 to ARGB, three tables", 4, 4, 1,
     [](R s, D d, U w, U h, U a, U b) {
       TranslateRGB10ToARGBMultiLUT_CPU(s, w, h, a, d, w, h, b, &kRamp, &kRamp, &kRamp, 1);
     }},
};

// The rule of SourceRowBytes, usable for either side of a RowCase: 0 stands for v210, so width 722
// takes 16 blocks or 2048 bytes.
uint32_t RowBytesOf(uint32_t bytesPerPixel, uint32_t w) {
  return bytesPerPixel == 0 ? (w + 47) / 48 * 128 : bytesPerPixel * w;
}

// A frame tall enough for several bands against the same routine called
// once per row, on each path.
TEST(RepackPaths, BandsGiveTheRowByRowBits) {
  for (VectorPath path : {VectorPath::kPlain, VectorPath::kAVX2}) {
    // The plain path is still tested on a machine without AVX2; the unavailable one is passed
    // over.
    if (!vyxpix::UseVectorPath(path)) continue;
    for (const RowCase& c : kRowCases)
      for (uint32_t w : {6u, 13u, 722u})
        for (uint32_t pad : {0u, 16u}) {
          SCOPED_TRACE(testing::Message() << c.name << ", width " << w << ", padding " << pad);
          // 53 is prime, so no split into 2 to 52 bands comes out even and the bands cannot all
          // have the same height.
          const uint32_t h = 53, k = c.dstRowsPerSourceRow;
          // Whole words a row, which the routines' strides round down to.
          const uint32_t srb = (RowBytesOf(c.srcBytesPerPixel, w) + 3) / 4 * 4 + pad;
          // Width 13 at 2 bytes a pixel is 26 bytes, rounded up to 28 and then padded. For the
          // twofold scalers the width is doubled first: 722 becomes 1444 pixels, or 31 blocks of
          // v210 and 3968 bytes.
          const uint32_t drb = (RowBytesOf(c.dstBytesPerPixel, k * w) + 3) / 4 * 4 + pad;
          std::vector<uint8_t> src = Picture(srb, h, w + pad);
          if (c.srcBytesPerPixel == 16) {
            // Float pixels: values a little outside 0..1 as well as inside.
            for (size_t i = 0; i + 4 <= src.size(); i += 4) {
              // Two bytes add up to 0 to 510, so v runs from -0.1 to 1.175. Both are read before
              // the copy below overwrites them; memcpy writes the float without treating the byte
              // buffer as an array of floats.
              const float v = float(src[i] + src[i + 1]) / 400.0f - 0.1f;
              std::memcpy(src.data() + i, &v, 4);
            }
          }
          // The same filler in both buffers makes bytes that neither run touches, such as row
          // padding, compare equal.
          std::vector<uint8_t> whole(size_t(drb) * h * k, 0xEE), rows(whole.size(), 0xEE);
          c.run(src.data(), whole.data(), w, h, srb, drb);
          // A height of 1 leaves nothing to divide into bands. The destination advances k rows for
          // each source row, because an enlarger writes two.
          for (uint32_t y = 0; y < h; ++y)
            c.run(src.data() + size_t(y) * srb, rows.data() + size_t(y) * k * drb, w, 1, srb, drb);
          // Searched by hand so that the message can name the place. A row here is the output of
          // one source row: with k = 2 and drb = 256, a difference at 600 is reported as row 1,
          // byte 88.
          size_t at = 0;
          while (at < whole.size() && whole[at] == rows[at]) ++at;
          ASSERT_EQ(at, whole.size()) << "first difference at row " << at / (k * drb) << ", byte " << at % (k * drb);
        }
  }
  vyxpix::UseVectorPath(VectorPath::kAVX2);
}

// Alpha as v210 luma, Y' = (4 alpha) * 219 / 255 + 64.5 truncated, chroma
// 512, across whole groups and a short last group whose words the pairs
// share with bytes they must keep.
TEST(RepackPaths, AlphaToV210PacksEveryPixel) {
  // Widths 6 and 12 are whole groups of six pixels; the others end in a group of 2 or 4, and 50
  // also goes past the first block of 48.
  for (uint32_t w : {2u, 4u, 6u, 8u, 10u, 12u, 16u, 50u}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    std::vector<uint8_t> argb(4 * size_t(w));
    // Byte 0 of a pixel is its alpha. 53 is odd, so the alphas of one row are all different and a
    // pixel taken from the wrong place shows; the 99 beside it exposes a read of the wrong
    // channel.
    for (uint32_t x = 0; x < w; ++x) argb[4 * x] = uint8_t(x * 53 + 7), argb[4 * x + 1] = 99;
    const uint32_t rowBytes = (w + 47) / 48 * 128;
    // Starts with all bits set, so that the check of the top bits at the end can tell cleared bits
    // from untouched ones.
    std::vector<uint8_t> v210(rowBytes, 0xFF);
    TranslateAlphaTov210(argb.data(), v210.data(), w, 1, 4 * w, rowBytes);
    // A little-endian word carries three samples from its low bits up: sample 7 is in word 2,
    // shifted by 10.
    auto sample = [&](uint32_t n) {  // the n-th 10-bit sample in stream order
      const uint8_t* word = v210.data() + 4 * (n / 3);
      const uint32_t v = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
      return (v >> (10 * (n % 3))) & 1023;
    };
    for (uint32_t x = 0; x < w; ++x) {
      const int alpha = argb[4 * x];
      // Alpha 7 of pixel 0 gives 28 * 219 / 255 + 64.5 = 88.5, so 88; alpha 255 gives 940.
      const uint32_t luma = uint32_t(std::min(1023, int(alpha * 4 * (219.0 / 255.0) + 64.5)));
      ASSERT_EQ(sample(2 * x + 1), luma) << "pixel " << x;
      // Two pixels share one chroma pair, so it is checked at the even pixel: for pixel 2, samples
      // 4 and 6 are chroma, 5 and 7 luma.
      if (x % 2 == 0) {
        ASSERT_EQ(sample(2 * x), 512u) << "Cb of pixel " << x;
        ASSERT_EQ(sample(2 * x + 2), 512u) << "Cr of pixel " << x;
      }
    }
    // Whole groups clear the two top bits of each word.
    for (uint32_t word = 0; word < w / 6 * 4; ++word) ASSERT_EQ(v210[4 * word + 3] >> 6, 0) << "word " << word;
  }
}

// The twofold v210 enlarger: every source pixel twice with its own luma,
// each source chroma pair for the four pixels made from it, each row twice.
TEST(RepackPaths, V210DoubledRepeatsEverySample) {
  for (uint32_t sw : {2u, 4u, 6u, 12u, 14u, 20u, 50u}) {
    SCOPED_TRACE(testing::Message() << "source width " << sw);
    // A source width of 50 takes 256 bytes a row, and its doubled 100 pixels take three blocks,
    // 384 bytes.
    const uint32_t sh = 3, srb = (sw + 47) / 48 * 128, dw = 2 * sw, drb = (dw + 47) / 48 * 128;
    // Stream sample n of row y is (n * 37 + y * 101) mod 1024.
    std::vector<uint8_t> src(size_t(srb) * sh, 0);
    // Ors the sample into its word, so the row must start as zeros and a sample may be put just
    // once.
    auto put = [](uint8_t* row, uint32_t n, uint32_t v) {
      uint8_t* word = row + 4 * (n / 3);
      uint32_t w = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
      w |= v << (10 * (n % 3));
      for (int k = 0; k < 4; ++k) word[k] = uint8_t(w >> (8 * k));
    };
    auto get = [](const uint8_t* row, uint32_t n) {
      const uint8_t* word = row + 4 * (n / 3);
      const uint32_t w = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
      return (w >> (10 * (n % 3))) & 1023;
    };
    // Stays below 1024 and so fits 10 bits. 37 is odd, so no two samples of one row are equal
    // here, and a sample repeated from the wrong place is caught.
    auto sample = [](uint32_t n, uint32_t y) { return (n * 37 + y * 101) % 1024; };
    // Fills whole groups of 12 samples even if the width ends inside one: 14 pixels get 36
    // samples, not 28.
    for (uint32_t y = 0; y < sh; ++y)
      for (uint32_t n = 0; n < (sw + 5) / 6 * 12; ++n) put(src.data() + size_t(y) * srb, n, sample(n, y));
    std::vector<uint8_t> dst(size_t(drb) * 2 * sh, 0);
    ASSERT_EQ(Scalev210(src.data(), sw, sh, srb, dst.data(), dw, 2 * sh, drb), 0);
    for (uint32_t y = 0; y < 2 * sh; ++y)
      for (uint32_t x = 0; x < dw; ++x) {
        const uint8_t* row = dst.data() + size_t(y) * drb;
        // Destination pixel 5 comes from source pixel 2 and chroma pair 1: its luma, sample 11,
        // must equal source sample 5, and samples 8 and 10 must equal source samples 4 and 6.
        const uint32_t from = x / 2, pair = x / 2, sourcePair = x / 4;
        ASSERT_EQ(get(row, 2 * x + 1), sample(2 * from + 1, y / 2)) << "luma of " << x << ", row " << y;
        ASSERT_EQ(get(row, 4 * pair), sample(4 * sourcePair, y / 2)) << "Cb of " << x << ", row " << y;
        ASSERT_EQ(get(row, 4 * pair + 2), sample(4 * sourcePair + 2, y / 2)) << "Cr of " << x << ", row " << y;
      }
  }
}

}  // namespace
