// The 4:2:2 colour lines' vector paths against the plain path, bit for bit,
// over a table of widths, on exact-size heap lines followed by guard bytes;
// and the primitives that run them, on each forced path.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ippi_color_paths.h"
#include "vyxippi.h"
#include "vyxlinekernels.h"

using namespace vyxipp;

namespace {

// Odd widths end in half a pair: width 5 reads (5 + 1) / 2 = 3 pairs, 12 bytes of 4:2:2, and
// writes 5 * 4 = 20 bytes of BGRA. Neighbours such as 47, 48 and 49 put the end of the line on
// both sides of a round count.
const int kWidths[] = {1, 2, 5, 6, 7, 47, 48, 49, 720, 1280, 1281, 1920, 2048, 3840, 4096};
// Guard bytes belong to the output vector, so a write up to 32 bytes past the line lands in owned
// memory and shows as a changed byte.
const size_t kGuard = 32;

std::vector<Ipp8u> Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Ipp8u> b(n);
  for (auto& x : b) x = static_cast<Ipp8u>(rng());
  return b;
}

bool GuardIntact(const std::vector<Ipp8u>& line, size_t bytes) {
  for (size_t i = bytes; i < line.size(); ++i)
    if (line[i] != 0xA5) return false;
  return true;
}

// Entry m here and entry m of kForward are used in the same pass, so both tables need the same
// number of rows.
const Inverse kInverse[] = {{76309, 104597, -25675, -53279, 132201}, {76309, 117489, -13975, -34925, 138438}};
const Forward kForward[] = {{16829, 33039, 6416, -9714, -19070, 28784, 28784, -24103, -4681},
                            {11966, 40254, 4064, -6595, -22189, 28784, 28784, -26145, -2639}};
const Packing kPackings[] = {{0, 1, 2, 3}, {1, 0, 3, 2}};

// LinesFor gives null for a path that cannot be had here. With no vector path the list is empty
// and the loops over it compare nothing.
std::vector<Path> VectorPaths() {
  std::vector<Path> paths;
  for (Path p : {Path::Sse41, Path::Avx2})
    if (LinesFor(p)) paths.push_back(p);
  return paths;
}

class ColorPaths : public ::testing::Test {
protected:
  // The forced path outlives a test, so it is put back here. The || chain stops at the first path
  // accepted, trying the widest first.
  void TearDown() override { UsePath(Path::Avx2) || UsePath(Path::Sse41) || UsePath(Path::Plain); }
};

TEST_F(ColorPaths, EveryLineMatchesThePlainPathBitForBit) {
  uint32_t seed = 3;
  for (Path path : VectorPaths()) {
    const ColorLines& lines = *LinesFor(path);
    for (int w : kWidths)
      for (const Packing& p : kPackings)
        for (int m = 0; m < 2; ++m) {
          const std::string at = std::string(lines.name) + " width " + std::to_string(w) + " matrix " +
                                 std::to_string(m) + " packing " + std::to_string(p.y0);
          // 4:2:2 to BGRA: whole pairs are read, every pixel is written.
          const std::vector<Ipp8u> yuv = Random(size_t((w + 1) / 2) * 4, ++seed);
          // Both buffers start out identical, guard included, so any byte that differs afterwards
          // was written by one of the two paths.
          std::vector<Ipp8u> expect(size_t(w) * 4 + kGuard, 0xA5), got(expect);
          plain::kLines.fromYuv(yuv.data(), expect.data(), 4, w, kInverse[m], p, 0x3C);
          lines.fromYuv(yuv.data(), got.data(), 4, w, kInverse[m], p, 0x3C);
          EXPECT_EQ(got, expect) << at;
          // The comparison above would miss an overrun that both paths make alike; this check
          // catches it.
          EXPECT_TRUE(GuardIntact(got, size_t(w) * 4)) << at;
          // BGRA to 4:2:2 takes whole pairs.
          const int even = w & ~1;
          // Width 1 rounds down to 0 and has no whole pair to convert; width 5 goes on with 4
          // pixels.
          if (even == 0) continue;
          const std::vector<Ipp8u> bgra = Random(size_t(even) * 4, ++seed);
          std::vector<Ipp8u> ref(size_t(even) * 2 + kGuard, 0xA5), out(ref);
          plain::kLines.toYuv(bgra.data(), 4, ref.data(), even, kForward[m], p);
          lines.toYuv(bgra.data(), 4, out.data(), even, kForward[m], p);
          EXPECT_EQ(out, ref) << at;
          EXPECT_TRUE(GuardIntact(out, size_t(even) * 2)) << at;
        }
  }
}

// The primitives run the forced path; whole frames agree with the plain path.
TEST_F(ColorPaths, PrimitivesGiveThePlainResultOnEveryPath) {
  // 1282 is even, as whole pairs need, but no multiple of 4, so each row leaves a remainder. The
  // steps have no padding, so a write past one row's end falls into the next row.
  const int w = 1282, h = 3;
  const std::vector<Ipp8u> uyvy = Random(size_t(w) * 2 * h, 11), bgra = Random(size_t(w) * 4 * h, 12);
  auto run = [&](std::vector<Ipp8u>& toBgra, std::vector<Ipp8u>& toUyvy) {
    toBgra.assign(size_t(w) * 4 * h, 0);
    toUyvy.assign(size_t(w) * 2 * h, 0);
    ASSERT_EQ(ippiCbYCr422ToBGR_709HDTV_8u_C2C4R(uyvy.data(), w * 2, toBgra.data(), w * 4, {w, h}, 200), ippStsNoErr);
    ASSERT_EQ(ippiBGRToCbYCr422_709HDTV_8u_AC4C2R(bgra.data(), w * 4, toUyvy.data(), w * 2, {w, h}), ippStsNoErr);
  };
  // The plain result has to be taken first, as the reference for each forced path below.
  ASSERT_TRUE(UsePath(Path::Plain));
  std::vector<Ipp8u> refBgra, refUyvy;
  run(refBgra, refUyvy);
  for (Path path : VectorPaths()) {
    ASSERT_TRUE(UsePath(path));
    std::vector<Ipp8u> outBgra, outUyvy;
    run(outBgra, outUyvy);
    EXPECT_EQ(outBgra, refBgra) << LinesFor(path)->name;
    EXPECT_EQ(outUyvy, refUyvy) << LinesFor(path)->name;
  }
}

// The shared vector-path switch narrows the primitives' path.
TEST_F(ColorPaths, TheSharedSwitchNarrowsThePath) {
  const ColorLines* widest = LinesFor(Path::Avx2) ? LinesFor(Path::Avx2) : LinesFor(Path::Sse41);
  if (widest == nullptr) GTEST_SKIP() << "no vector path";
  // The widest path is chosen once and not again below, so later changes in ActiveLines come from
  // the shared switch alone.
  ASSERT_TRUE(UsePath(Path::Avx2) || UsePath(Path::Sse41));
  ASSERT_TRUE(vyxkernels::UsePath(vyxkernels::Path::Scalar));
  EXPECT_EQ(&ActiveLines(), LinesFor(Path::Plain));
  if (vyxkernels::UsePath(vyxkernels::Path::SSE41)) {
    EXPECT_EQ(&ActiveLines(), LinesFor(Path::Sse41));
  }
  // Raising the shared switch must bring the widest lines back without another call to this
  // library's UsePath. It also undoes the narrowing for later tests, which TearDown does not do.
  vyxkernels::UsePath(vyxkernels::Path::AVX2) || vyxkernels::UsePath(vyxkernels::Path::SSE41);
  EXPECT_EQ(&ActiveLines(), widest);
}

}  // namespace
