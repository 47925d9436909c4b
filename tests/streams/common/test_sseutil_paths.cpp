// Every kernel's vector paths against its plain path, bit for bit, over a
// table of widths and random lines held in exact-size heap buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sseutil.h"
#include "sseutil_paths.h"
#include "ssetestlines.h"

using namespace sse_detail;
using ssetest::Line;

namespace {

// The small widths give lines shorter than one vector step and leave differing remainders for the
// tail code. For example, 13 is one step of eight pixels plus five, or three steps of four plus
// one.
const int32_t kWidths[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 720, 1280, 1920, 2048, 3840, 4096};

// Random content a layout's readers can meet: for float pixels mostly values
// around 0..1 with NaN, infinities and out-of-range values mixed in.
std::vector<uint8_t> Content(LineLayout layout, size_t bytes, uint32_t seed) {
  std::vector<uint8_t> b = ssetest::RandomBytes(bytes, seed);
  // Arbitrary random bytes would give floats of wildly scattered size, so Px16 lines are
  // overwritten with chosen values. The same seed always gives the same line, which makes a
  // failure repeatable.
  if (layout == LineLayout::Px16) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.25f, 1.25f);
    const float special[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 0.0f, 1.0f, 0.5f, -0.0f, 1e30f};
    std::vector<float> f(bytes / 4);
    // About one value in sixteen is special; the others are spread over -0.25 to 1.25, so both
    // ends of the 0..1 range are overstepped.
    for (auto& x : f) x = (rng() % 16 == 0) ? special[rng() % 8] : u(rng);
    std::memcpy(b.data(), f.data(), f.size() * 4);
  }
  return b;
}

// A path is listed only when the kernel has code for it and the processor reports every flag it
// needs. AVX2 also asks for the three SSE flags. The list may be empty, and then only the exported
// kernel is compared with the plain one.
std::vector<Path> VectorPaths(const KernelPaths& k) {
  std::vector<Path> paths;
  const CpuFeatures& cpu = Cpu();
  if (k.sse41 && cpu.sse3 && cpu.ssse3 && cpu.sse41) paths.push_back(Path::Sse41);
  if (k.avx2 && cpu.sse3 && cpu.ssse3 && cpu.sse41 && cpu.avx2) paths.push_back(Path::Avx2);
  return paths;
}

class KernelPathsTest : public ::testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body, so no kernel runs after a failed set-up.
  void SetUp() override { ASSERT_TRUE(SSE_Initialize()); }
};

TEST_F(KernelPathsTest, EveryPathMatchesThePlainOneBitForBit) {
  size_t count = 0;
  const KernelPaths* kernels = Kernels(count);
  for (size_t i = 0; i < count; ++i) {
    const KernelPaths& k = kernels[i];
    const bool canon = k.src == LineLayout::CanonIn;
    std::vector<int32_t> widths(std::begin(kWidths), std::end(kWidths));
    // The CanonIn layout is run at these two widths in place of the table.
    if (canon) widths = {3860, 4116};
    // Each kernel starts its own block of 1000 seeds and uses one per width, so no two kernels
    // share a seed.
    uint32_t seed = 1000 * uint32_t(i);
    for (int32_t w : widths) {
      const size_t srcBytes = LayoutBytes(k.src, w), dstBytes = LayoutBytes(k.dst, w);
      const std::vector<uint8_t> src = Content(k.src, srcBytes, ++seed);
      const std::vector<uint8_t> reference = ssetest::Convert(k.plain, src, w, dstBytes);
      // The exported kernel runs this machine's best path.
      EXPECT_EQ(ssetest::Convert(k.exported, src, w, dstBytes), reference) << k.name << " width " << w;
      for (Path path : VectorPaths(k)) {
        // Offset 1 moves both buffers off alignment, where a load or store that demands alignment
        // would fault.
        for (size_t offset : {size_t(0), size_t(1)}) {
          Line in(src, offset), out(dstBytes, offset);
          k.For(path)(out.data(), in.data(), w);
          EXPECT_EQ(out.bytes(), reference) << k.name << " " << PathName(path) << " width " << w
                                            << (offset ? " unaligned" : "");
        }
      }
    }
  }
}

TEST_F(KernelPathsTest, KernelListIsCompleteAndNamed) {
  size_t count = 0;
  const KernelPaths* kernels = Kernels(count);
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_NE(kernels[i].exported, nullptr);
    EXPECT_NE(kernels[i].plain, nullptr);
    // The lookup must return this very row, so two rows sharing one exported function would fail
    // here.
    EXPECT_EQ(FindKernel(kernels[i].exported), &kernels[i]);
    names.push_back(kernels[i].name);
  }
  std::sort(names.begin(), names.end());
  // adjacent_find sees only neighbours, so the names must be sorted first for it to find every
  // duplicate.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  // Adding or removing a kernel means changing this number too.
  EXPECT_EQ(count, 90u);
  // Every catalogue row names a listed kernel.
  for (const ImageConvEntry& e : ImageConvList) EXPECT_NE(FindKernel(e.kernel), nullptr);
}

TEST_F(KernelPathsTest, BestPathFollowsTheFeatureFlags) {
  const CpuFeatures& cpu = Cpu();
  const Path best = BestPath();
  if (!(cpu.sse3 && cpu.ssse3 && cpu.sse41))
    EXPECT_EQ(best, Path::Plain);
  else
    EXPECT_EQ(best, cpu.avx2 ? Path::Avx2 : Path::Sse41);
  // The flags agree with the compiler's own view of this processor.
  EXPECT_EQ(cpu.sse41, bool(__builtin_cpu_supports("sse4.1")));
  // AVX2 without the three SSE flags still expects Plain above, so this compares the raw flag and
  // not the chosen path.
  EXPECT_EQ(cpu.avx2, bool(__builtin_cpu_supports("avx2")));
}

}  // namespace
