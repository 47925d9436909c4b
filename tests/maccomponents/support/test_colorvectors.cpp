// The vector paths of the Y'CbCr <-> RGB routines give the plain routine's
// bits: odd widths, padded rows, unaligned buffers, both matrices, the
// identity table (single-precision path), a gamma table and a table one entry
// off the identity (which must not be taken for it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pixeltestutil.h"
#include "pixelvector.h"
#include "qtluts.h"
#include "vyxlinekernels.h"

// Named, as the tests of this folder build as one unit.
namespace colorvectortest {

// What a route's conversion is called with.
struct Args {
  const uint8_t* s;
  uint8_t* d;
  uint32_t w, h, srb, drb;
  const ColorMatrix& m;
  const LookUpTable& t;
  bool f;  // filter
};

struct Route {
  const char* name;
  uint32_t (*srcRow)(uint32_t w);
  uint32_t (*dstRow)(uint32_t w);
  bool rgbSource;  // encode matrix and an 8-bit or 10-bit table
  bool tenBitTable;
  void (*convert)(const Args&);
  void call(const uint8_t* s, uint8_t* d, uint32_t w, uint32_t h, uint32_t srb, uint32_t drb, const ColorMatrix& m,
            const LookUpTable& t, bool filter) const {
    convert({s, d, w, h, srb, drb, m, t, filter});
  }
};

uint32_t Bytes2(uint32_t w) { return 2 * w; }
uint32_t Bytes4(uint32_t w) { return 4 * w; }
uint32_t Bytes8(uint32_t w) { return 8 * w; }
uint32_t Bytes16(uint32_t w) { return 16 * w; }
uint32_t V210(uint32_t w) { return V210RowBytes(w); }

const Route kRoutes[] = {
    {"2vuy to ARGB", Bytes2, Bytes4, false, false,
     [](const Args& a) { Translate2vuyToARGB(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f); }},
    {"v210 to ARGB", V210, Bytes4, false, true,
     [](const Args& a) { Translatev210ToARGB(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f); }},
    {"2vuy to b64a", Bytes2, Bytes8, false, true,
     [](const Args& a) { Translate2vuyToB64A(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f); }},
    {"v210 to b64a", V210, Bytes8, false, true,
     [](const Args& a) { Translatev210ToB64A(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f); }},
    {"r4fl to R10k", Bytes16, Bytes4, false, true,
     [](const Args& a) { TranslateR4flToRGB10(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, 64, 940, 0, 1); }},
    {"r4fl to R10g, host order", Bytes16, Bytes4, false, true,
     [](const Args& a) { TranslateR4flToRGB10(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, 0, 1023, 0, 0); }},
    {"R10k to r4fl", Bytes4, Bytes16, true, true,
     [](const Args& a) { TranslateRGB10ToR4fl(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, 64, 940, 0, 1); }},
    {"R10g to r4fl, host order", Bytes4, Bytes16, true, true,
     [](const Args& a) { TranslateRGB10ToR4fl(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, 0, 1023, 0, 0); }},
    {"2vuy to R10k", Bytes2, Bytes4, false, true,
     [](const Args& a) { Translate2vuyToRGB10(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, 64, 940, a.f, 0, 1); }},
    {"2vuy to R10g, host order", Bytes2, Bytes4, false, true,
     [](const Args& a) { Translate2vuyToRGB10(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, 0, 1023, a.f, 0, 0); }},
    {"ARGB to 2vuy", Bytes4, Bytes2, true, false,
     [](const Args& a) { TranslateARGBTo2vuy(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f); }},
    {"ARGB to v210", Bytes4, V210, true, false,
     [](const Args& a) { TranslateARGBTov210(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f, false); }},
    {"ARGB to v210 premultiplied", Bytes4, V210, true, false,
     [](const Args& a) { TranslateARGBTov210(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f, true); }},
    {"b64a to 2vuy", Bytes8, Bytes2, true, true,
     [](const Args& a) { TranslateB64ATo2vuy(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f); }},
    {"b64a to v210", Bytes8, V210, true, true,
     [](const Args& a) { TranslateB64ATov210(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f); }},
    // 10-bit RGB: SMPTE levels (stretched to full range), full range, both byte orders.
    {"R10k to 2vuy", Bytes4, Bytes2, true, true,
     [](const Args& a) { TranslateRGB10To2vuy(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, 64, 940, a.f, 0, 1); }},
    {"R10g to 2vuy, host order", Bytes4, Bytes2, true, true,
     [](const Args& a) { TranslateRGB10To2vuy(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, 0, 1023, a.f, 0, 0); }},
    {"R10k to v210", Bytes4, V210, true, true,
     [](const Args& a) { TranslateRGB10Tov210(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, 64, 940, a.f, 0, 1); }},
    {"R10g to v210, host order", Bytes4, V210, true, true,
     [](const Args& a) { TranslateRGB10Tov210(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, 0, 1023, a.f, 0, 0); }},
    {"R10k to v216", Bytes4, Bytes4, true, true,
     [](const Args& a) { TranslateRGB10Tov216(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f, 64, 940, 0, 1); }},
    {"R10g to v216, host order", Bytes4, Bytes4, true, true,
     [](const Args& a) { TranslateRGB10Tov216(a.s, a.d, a.w, a.h, a.srb, a.drb, a.m, a.t, a.f, 0, 1023, 0, 0); }},
};

// Bytes that keep no pattern across rows or pairs.
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1664525u + 1013904223u;
    b = uint8_t(x >> 24);
  }
  return v;
}

// The first byte where the two differ, or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return long(i);
  return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

// Noise for a route's source: r4fl sources get floats from -0.2 to 1.2.
std::vector<uint8_t> SourceNoise(const Route& r, size_t n, uint32_t seed, size_t offset = 0) {
  std::vector<uint8_t> v = Noise(n, seed);
  if (r.srcRow != Bytes16) return v;
  for (size_t i = offset; i + 4 <= n; i += 4) {
    const float f = float((v[i] | v[i + 1] << 8) / 65535.0 * 1.4 - 0.2);
    std::memcpy(v.data() + i, &f, 4);
  }
  return v;
}

struct Tables {
  LookUpTable linear8, linear10, gamma8, gamma10, bent8, bent10;
  Tables() {
    linear8 = linear10 = Linear();
    // MakeLinearLUT's top entry for 8 bits is 256; the repeat of entry 255
    // is the other form an identity table takes.
    linear8[256] = 255;
    MakeGammaLUT(gamma8, 144179, 117964, true);
    MakeGammaLUT(gamma10, 144179, 117964, false);
    bent8 = bent10 = Linear();
    bent8[200] = 201;
    bent10[700] = 699.5;
  }
};

// The shared vector-path switch turns the AVX2 routes off and back on.
TEST(ColorVectorPaths, TheSharedSwitchTurnsThemOff) {
  if (!vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2)) GTEST_SKIP() << "no AVX2";
  ASSERT_TRUE(vyxkernels::UsePath(vyxkernels::Path::Scalar));
  EXPECT_EQ(vyxpix::ActiveVectorPath(), vyxpix::VectorPath::kPlain);
  ASSERT_TRUE(vyxkernels::UsePath(vyxkernels::Path::AVX2));
  EXPECT_EQ(vyxpix::ActiveVectorPath(), vyxpix::VectorPath::kAVX2);
}

TEST(ColorVectorPaths, EveryRouteGivesThePlainBits) {
  if (!vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2)) GTEST_SKIP() << "no AVX2";
  const Tables tables;
  const uint32_t widths[] = {1, 2, 3, 6, 8, 9, 10, 14, 16, 18, 26, 46, 48, 50, 358, 1923, 4100};
  for (const Route& r : kRoutes) {
    const LookUpTable* ts[] = {r.tenBitTable ? &tables.linear10 : &tables.linear8,
                               r.tenBitTable ? &tables.gamma10 : &tables.gamma8,
                               r.tenBitTable ? &tables.bent10 : &tables.bent8};
    const ColorMatrix* ms[] = {r.rgbSource ? &kRec601Encode : &kRec601Decode,
                               r.rgbSource ? &kRec709Encode : &kRec709Decode};
    for (uint32_t w : widths)
      for (uint32_t offset : {0u, 1u, 3u})
        for (const LookUpTable* t : ts)
          for (const ColorMatrix* m : ms)
            for (bool filter : {true, false}) {
              SCOPED_TRACE(testing::Message() << r.name << " width " << w << " offset " << offset << " table "
                                              << (t - ts[0]) << " filter " << filter);
              const uint32_t h = 3, srb = r.srcRow(w) + 20, drb = r.dstRow(w) + 36;
              const std::vector<uint8_t> src = SourceNoise(r, size_t(srb) * h + offset, w + offset, offset);
              std::vector<uint8_t> plain(size_t(drb) * h + offset, 0xEE), vector(plain);
              vyxpix::UseVectorPath(vyxpix::VectorPath::kPlain);
              r.call(src.data() + offset, plain.data() + offset, w, h, srb, drb, *m, *t, filter);
              vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2);
              r.call(src.data() + offset, vector.data() + offset, w, h, srb, drb, *m, *t, filter);
              ASSERT_EQ(FirstDifference(plain, vector), -1);
            }
  }
}

// A whole UHD frame of noise through the identity table: enough values land
// next to a rounding step that the single-precision path has to hand groups
// back to the plain routine many times over.
TEST(ColorVectorPaths, AFrameOfNoiseThroughTheIdentityTableGivesThePlainBits) {
  if (!vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2)) GTEST_SKIP() << "no AVX2";
  const Tables tables;
  for (const Route& r : kRoutes) {
    SCOPED_TRACE(r.name);
    const uint32_t w = 3840, h = 64, srb = r.srcRow(w), drb = r.dstRow(w);
    const std::vector<uint8_t> src = SourceNoise(r, size_t(srb) * h, 7);
    std::vector<uint8_t> plain(size_t(drb) * h), vector(plain.size());
    const LookUpTable& t = r.tenBitTable ? tables.linear10 : tables.linear8;
    const ColorMatrix& m = r.rgbSource ? kRec709Encode : kRec709Decode;
    vyxpix::UseVectorPath(vyxpix::VectorPath::kPlain);
    r.call(src.data(), plain.data(), w, h, srb, drb, m, t, true);
    vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2);
    r.call(src.data(), vector.data(), w, h, srb, drb, m, t, true);
    ASSERT_EQ(FirstDifference(plain, vector), -1);
  }
}

// Decode matrices steeper than the usual ones, whose results single
// precision cannot place closely enough (x1.5) or that leave its range (x2),
// through the identity table: the ARGB routes must still give the plain bits.
TEST(ColorVectorPaths, SteepMatricesThroughTheIdentityTableGiveThePlainBits) {
  if (!vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2)) GTEST_SKIP() << "no AVX2";
  const Tables tables;
  for (const Route& r : kRoutes) {
    if (std::string(r.name) != "2vuy to ARGB" && std::string(r.name) != "v210 to ARGB") continue;
    for (double steep : {1.5, 2.0})
      for (bool filter : {true, false}) {
        SCOPED_TRACE(testing::Message() << r.name << " x" << steep << " filter " << filter);
        ColorMatrix m = kRec709Decode;
        for (auto& row : m.m)
          for (double& k : row) k *= steep;
        const uint32_t w = 1923, h = 4, srb = r.srcRow(w), drb = r.dstRow(w);
        const std::vector<uint8_t> src = SourceNoise(r, size_t(srb) * h, 11);
        std::vector<uint8_t> plain(size_t(drb) * h), vector(plain.size());
        const LookUpTable& t = r.tenBitTable ? tables.linear10 : tables.linear8;
        vyxpix::UseVectorPath(vyxpix::VectorPath::kPlain);
        r.call(src.data(), plain.data(), w, h, srb, drb, m, t, filter);
        vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2);
        r.call(src.data(), vector.data(), w, h, srb, drb, m, t, filter);
        ASSERT_EQ(FirstDifference(plain, vector), -1);
      }
  }
}

}  // namespace colorvectortest
