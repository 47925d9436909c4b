// The image converter's vectorised per-line routines: every path against the
// plain routine, bit for bit, over a table of widths, on lines that hold
// exactly the bytes a routine may touch between guard bytes (poisoned in the
// sanitizer build, checked after every call in the plain one).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// In the sanitizer build a stray read of a guard byte is reported as well as a stray write. The
// plain build can notice only writes, by the changed fill value.
#define IMAGE_TEST_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define IMAGE_TEST_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
// Evaluates and discards both arguments, so that the plain build has no unused values.
#define IMAGE_TEST_POISON(p, n) ((void)(p), (void)(n))
#define IMAGE_TEST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "streamsimageroutines.h"
#include "streamsimageroutines_paths.h"

using namespace streams_image_paths;

namespace {

// Widths just below, at and above 6 and 48, the v210 group and row-padding sizes, leave tails of
// different lengths after a vector loop. Odd widths end in half a 4:2:2 pair, and widths such as 1
// and 2 may never enter a vector loop at all.
const int kWidths[] = {1, 2, 5, 6, 7, 47, 48, 49, 720, 1280, 1281, 1920, 2048, 3840, 4096};

// size bytes on the heap, at byte `offset` of 32 guard bytes before and after.
class GuardedLine {
public:
  static constexpr size_t kGuard = 32;
  // The line starts offset bytes further into the buffer, and those extra bytes count as front
  // guard. The rear guard begins directly after the last byte, so even an overrun of one byte
  // touches it.
  GuardedLine(const std::vector<uint8_t>& bytes, size_t offset)
      : size_(bytes.size()), offset_(offset), buf_(kGuard + offset + size_ + kGuard, kFill) {
    if (size_) std::memcpy(data(), bytes.data(), size_);
    IMAGE_TEST_POISON(buf_.data(), kGuard + offset_);
    IMAGE_TEST_POISON(data() + size_, kGuard);
  }
  // Lifts the poison before buf_ is destroyed, since the vector's memory goes back to the
  // allocator.
  ~GuardedLine() { IMAGE_TEST_UNPOISON(buf_.data(), buf_.size()); }
  GuardedLine(const GuardedLine&) = delete;
  GuardedLine& operator=(const GuardedLine&) = delete;
  uint8_t* data() { return buf_.data() + kGuard + offset_; }
  std::vector<uint8_t> bytes() { return std::vector<uint8_t>(data(), data() + size_); }
  // Unpoisons the whole buffer because it has to read the guards itself. Call it after the routine
  // has run: from then on the sanitizer no longer watches this line.
  bool GuardsIntact() {
    IMAGE_TEST_UNPOISON(buf_.data(), buf_.size());
    bool intact = true;
    for (size_t i = 0; i < kGuard + offset_; ++i) intact = intact && buf_[i] == kFill;
    for (size_t i = 0; i < kGuard; ++i) intact = intact && data()[size_ + i] == kFill;
    return intact;
  }

private:
  static constexpr uint8_t kFill = 0xA5;
  // buf_ is sized from size_ and offset_, and members are initialised in the order of declaration,
  // so these two must stay ahead of it.
  size_t size_;
  size_t offset_;
  std::vector<uint8_t> buf_;
};

// Random lines; float pixels mostly near 0..1 with NaN, infinities, signed
// zeros and the codes' rounding edges mixed in.
std::vector<uint8_t> Content(Line line, size_t bytes, uint32_t seed) {
  // The same seed gives the same line, so each path can be fed identical input and a failure can
  // be repeated.
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(bytes);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  // Random bytes would make mostly huge or tiny floats, so Px16 lines are filled again with chosen
  // values.
  if (line == Line::Px16) {
    std::uniform_real_distribution<float> u(-0.25f, 1.25f);
    const float special[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 0.0f, -0.0f, 1.0f, 0.5f,
                             1.0f / 255.0f, 254.0f / 255.0f, 1.0f / 1023.0f, 1e30f};
    std::vector<float> f(bytes / 4);
    for (auto& x : f) {
      // Of eight picks, one on average takes a special value, one an exact multiple of 1/1023, and
      // six a value from -0.25 to 1.25, which tests the limits at both ends.
      const uint32_t pick = rng() % 8;
      x = pick == 0 ? special[rng() % 11] : pick == 1 ? float(rng() % 1024) / 1023.0f : u(rng);
    }
    std::memcpy(b.data(), f.data(), f.size() * 4);
  }
  return b;
}

// Runs one routine on fresh guarded copies of the input and output and returns the output line.
// The output starts as 0x5A, so a byte that one path writes and another leaves alone normally
// shows as a difference.
std::vector<uint8_t> RunLine(ConvScanRoutine routine, const std::vector<uint8_t>& src, int width, size_t dstBytes,
                         size_t offset, bool* guardsIntact) {
  GuardedLine in(src, offset), out(std::vector<uint8_t>(dstBytes, 0x5A), offset);
  routine(out.data(), in.data(), width);
  *guardsIntact = in.GuardsIntact() && out.GuardsIntact();
  return out.bytes();
}

// The chosen path is shared by the whole process, so the fixture records it and puts it back,
// whatever a test selects. The tables are built first because routines may look values up in them.
class ImageRoutinePaths : public ::testing::Test {
protected:
  void SetUp() override {
    StreamsImageConvBuildTables();
    before_ = ActivePath();
  }
  void TearDown() override { UsePath(before_); }
  Path before_ = Path::Plain;
};

TEST_F(ImageRoutinePaths, EveryPathMatchesThePlainRoutineBitForBit) {
  size_t count = 0;
  const Routine* routines = Routines(count);
  for (Path path : {Path::Plain, Path::Sse41, Path::Avx2}) {
    // A path the processor lacks is skipped with a printed line and does not fail the test.
    if (!UsePath(path)) {
      std::printf("%s: not on this processor\n", sse_detail::PathName(path));
      continue;
    }
    for (size_t i = 0; i < count; ++i) {
      const Routine& r = routines[i];
      // Set again for each path, so all paths see the same content, while ++seed below gives every
      // width its own. The step of 7919 between routines is far above the 15 widths, so no two
      // routines share a seed.
      uint32_t seed = 7919 * uint32_t(i + 1);
      for (int w : kWidths) {
        const std::vector<uint8_t> src = Content(r.src, LineBytes(r.src, w), ++seed);
        const size_t dstBytes = LineBytes(r.dst, w);
        bool intact = false;
        // The reference comes from the plain routine at offset 0. Comparing the other runs with it
        // shows at once that neither the path nor the alignment changes a byte.
        const std::vector<uint8_t> reference = RunLine(r.plain, src, w, dstBytes, 0, &intact);
        ASSERT_TRUE(intact) << r.name << " plain width " << w;
        // Offsets 1 and 3 misalign both lines, so a load or store that needs alignment would fault
        // or differ.
        for (size_t offset : {size_t(0), size_t(1), size_t(3)}) {
          const std::string at = std::string(r.name) + " " + sse_detail::PathName(path) + " width " +
                                 std::to_string(w) + " offset " + std::to_string(offset);
          // The path itself, and the exported routine that now runs it.
          EXPECT_EQ(RunLine(r.For(path), src, w, dstBytes, offset, &intact), reference) << at;
          EXPECT_TRUE(intact) << at;
          // UsePath above selected the path, so the exported routine must now give the same bytes
          // as the direct call through For.
          EXPECT_EQ(RunLine(r.exported, src, w, dstBytes, offset, &intact), reference) << at << " (exported)";
          EXPECT_TRUE(intact) << at << " (exported)";
        }
      }
    }
  }
}

// Exhaustive over the 8-bit codes where a line can carry them all: every
// (Y, Cb, Cr) of 4:2:2 through the decoders and every grey and primary ramp
// through the encoders.
TEST_F(ImageRoutinePaths, EveryCodeDecodesAndEncodesAsThePlainRoutine) {
  std::vector<uint8_t> all422;
  for (int cb = 0; cb < 256; ++cb)
    for (int cr = 0; cr < 256; ++cr) {
      // Every Cb, Cr pair occurs once, with two lumas derived from it: cb 1 and cr 2 give 1 ^ 14 =
      // 15 and 255 - 15 = 240.
      const uint8_t y = static_cast<uint8_t>(cb ^ (cr * 7));
      all422.insert(all422.end(), {uint8_t(cb), y, uint8_t(cr), uint8_t(255 - y)});
    }
  std::vector<uint8_t> ramps;
  for (int v = 0; v < 256; ++v)
    for (int k = 0; k < 8; ++k) {
      // c rises while o falls: v = 10 gives 10 and 245. The first four pixels are grey and the
      // blue, green and red ramps; the others mix both values under varying alpha, which must make
      // no difference between the paths.
      const uint8_t c = static_cast<uint8_t>(v), o = static_cast<uint8_t>(255 - v);
      const uint8_t px[8][4] = {{c, c, c, 255}, {c, 0, 0, 255}, {0, c, 0, 255}, {0, 0, c, 255},
                                {c, o, c, 0},   {o, c, 255, 9}, {255, o, c, 1}, {c, 255, o, 7}};
      ramps.insert(ramps.end(), px[k], px[k] + 4);
    }
  // 4:2:2 has 2 bytes a pixel, so 65,536 groups of 4 bytes make 131,072 pixels; the ramps make 256
  // x 8 = 2048.
  const int pixels422 = int(all422.size() / 2), pixelsBgra = int(ramps.size() / 4);
  struct Case {
    ConvScanRoutine plain;
    ConvScanRoutine exported;
    const std::vector<uint8_t>* src;
    int width;
    size_t dstBytes;
  } cases[] = {
      {plain::Conv_Scan_Copy_CbYCrY8_To_BGRA8_601, Conv_Scan_Copy_CbYCrY8_To_BGRA8_601, &all422, pixels422,
       size_t(pixels422) * 4},
      {plain::Conv_Scan_Copy_YCbYCr8_To_BGRA8_601, Conv_Scan_Copy_YCbYCr8_To_BGRA8_601, &all422, pixels422,
       size_t(pixels422) * 4},
      {plain::Conv_Scan_Copy_BGRA8_To_CbYCrY8_601, Conv_Scan_Copy_BGRA8_To_CbYCrY8_601, &ramps, pixelsBgra,
       size_t(pixelsBgra) * 2},
      {plain::Conv_Scan_Copy_BGRA8_To_CbYCrY8_709, Conv_Scan_Copy_BGRA8_To_CbYCrY8_709, &ramps, pixelsBgra,
       size_t(pixelsBgra) * 2},
  };
  // Plain is left out, as it supplies the reference.
  for (Path path : {Path::Sse41, Path::Avx2}) {
    if (!UsePath(path)) continue;
    for (const Case& c : cases) {
      bool intact = false;
      // Called by its plain:: name, so the path selected above has no effect on it.
      const std::vector<uint8_t> reference = RunLine(c.plain, *c.src, c.width, c.dstBytes, 0, &intact);
      EXPECT_EQ(RunLine(c.exported, *c.src, c.width, c.dstBytes, 0, &intact), reference)
          << sse_detail::PathName(path);
    }
  }
}

TEST_F(ImageRoutinePaths, APathThisProcessorLacksIsRefusedAndChangesNothing) {
  const sse_detail::CpuFeatures& cpu = sse_detail::Cpu();
  // Plain is accepted on any processor and gives the checks below a known starting path.
  EXPECT_TRUE(UsePath(Path::Plain));
  EXPECT_EQ(ActivePath(), Path::Plain);
  const bool sse41 = cpu.sse3 && cpu.ssse3 && cpu.sse41;
  EXPECT_EQ(UsePath(Path::Sse41), sse41);
  EXPECT_EQ(ActivePath(), sse41 ? Path::Sse41 : Path::Plain);
  // Kept to show that a refused AVX2 request leaves the earlier choice in force. AVX2 alone is not
  // enough: the three SSE features are required too.
  const Path now = ActivePath();
  EXPECT_EQ(UsePath(Path::Avx2), sse41 && cpu.avx2);
  EXPECT_EQ(ActivePath(), sse41 && cpu.avx2 ? Path::Avx2 : now);
}

}  // namespace
