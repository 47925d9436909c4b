// UHD frame fills, pitched copies and letterbox painting, each beside the
// plain memcpy/memset of the same bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "streamsbuffer.h"
#include "streamsfourcc.h"
#include "streamsgraphics.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

// Four characters are read with no check for the end of the string, so each code passed in must
// have four.
uint32_t Code(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

// Bytes in one row of the frame: BGRA, at four bytes a pixel, gives 3840 * 4 = 15360.
uint32_t RowBytes(const char* code) { return StreamsFourcc(Code(code)).QueryBufferSize(kWidth); }

// The caller passes the bytes handled by one iteration. The total is formed from the iteration
// count, so this is called after the loop has ended.
void SetBytes(benchmark::State& state, uint64_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_memset(benchmark::State& state, const char* code) {
  const size_t n = static_cast<size_t>(RowBytes(code)) * kHeight;
  // The vector is zeroed as it is built, so its pages are already touched before timing starts.
  std::vector<uint8_t> buf(n);
  for (auto _ : state) {
    std::memset(buf.data(), 0x10, n);
    benchmark::ClobberMemory();
  }
  SetBytes(state, n);
}

void BM_SetVal32(benchmark::State& state, const char* code) {
  // This product is formed in 32 bits. A BGRA frame needs 15360 * 2160 = 33177600 bytes, which
  // fits easily.
  StreamsBuffer buf(RowBytes(code) * kHeight);
  for (auto _ : state) {
    buf.SetVal32(0x80108010u);
    benchmark::ClobberMemory();
  }
  SetBytes(state, buf.GetSize());
}

void BM_SetVal128(benchmark::State& state, const char* code) {
  StreamsBuffer buf(RowBytes(code) * kHeight);
  // v210 packs six pixels into four 32-bit words, so its fill pattern is 16 bytes long. The words
  // alternate here, which one repeated 32-bit value could not express.
  const uint32_t group[4] = {0x20080200u, 0x08020080u, 0x20080200u, 0x08020080u};
  for (auto _ : state) {
    buf.SetVal128(group);
    benchmark::ClobberMemory();
  }
  SetBytes(state, buf.GetSize());
}

void BM_memcpy(benchmark::State& state, const char* code) {
  const size_t n = static_cast<size_t>(RowBytes(code)) * kHeight;
  std::vector<uint8_t> src(n, 1), dst(n);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), n);
    benchmark::ClobberMemory();
  }
  SetBytes(state, n);
}

// Rows into a destination with 256 spare bytes per line, as a device frame buffer has.
void BM_CopyWithPitch(benchmark::State& state, const char* code) {
  const int row = static_cast<int>(RowBytes(code));
  // For BGRA this is 15360 + 256 = 15616, so the destination lines are not contiguous and one
  // block copy would misplace every line after the first.
  const int pitch = row + 256;
  std::vector<uint8_t> src(static_cast<size_t>(row) * kHeight, 1);
  StreamsBuffer dst(static_cast<uint32_t>(pitch) * kHeight);
  for (auto _ : state) {
    dst.CopyWithPitch(src.data(), row, pitch, kHeight);
    benchmark::ClobberMemory();
  }
  // Only picture bytes are counted, not the 256 spare ones, which keeps the rate comparable with
  // BM_memcpy.
  SetBytes(state, static_cast<uint64_t>(row) * kHeight);
}

// A 2.39:1 picture letterboxed in a UHD frame: the two bars, every frame.
void BM_Letterbox(benchmark::State& state, const char* code) {
  const uint32_t pitch = RowBytes(code);
  // Declared before g, which draws into this memory, so that it is destroyed after g.
  std::vector<uint8_t> frame(static_cast<size_t>(pitch) * kHeight);
  StreamsGraphics g;
  g.SetBitmap(frame.data(), kWidth, kHeight, pitch, Code(code), frame.size());
  g.SetForeColor(StreamsColor(0, 0, 0, StreamsColorSpace_RGB8));
  // Multiplying before dividing keeps the precision in integers: 384000 / 239 gives 1606 lines.
  const int picture = kWidth * 100 / 239;
  const int top = (kHeight - picture) / 2;
  const StreamsRect inner(0, top, kWidth, top + picture);
  for (auto _ : state) {
    g.DrawAntiRect(inner);
    benchmark::ClobberMemory();
  }
  // Only the bars are counted, 554 lines here, because the picture area is not painted.
  SetBytes(state, static_cast<uint64_t>(pitch) * (kHeight - picture));
}

// The same bars written with memset, as the yardstick.
void BM_LetterboxMemset(benchmark::State& state, const char* code) {
  const uint32_t pitch = RowBytes(code);
  std::vector<uint8_t> frame(static_cast<size_t>(pitch) * kHeight);
  const int picture = kWidth * 100 / 239;
  const int top = (kHeight - picture) / 2;
  for (auto _ : state) {
    std::memset(frame.data(), 0, static_cast<size_t>(pitch) * top);
    // The lower bar takes all the lines that remain, so an odd line left over by the halving would
    // fall here.
    std::memset(frame.data() + static_cast<size_t>(pitch) * (top + picture), 0,
                static_cast<size_t>(pitch) * (kHeight - top - picture));
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<uint64_t>(pitch) * (kHeight - picture));
}

}  // namespace

// Each yardstick is registered just before the routine it is compared with, so the two results
// stand together in the report. The second argument becomes the name's suffix, as in
// BM_memset/BGRA.
BENCHMARK_CAPTURE(BM_memset, BGRA, "BGRA");
BENCHMARK_CAPTURE(BM_SetVal32, BGRA, "BGRA");
BENCHMARK_CAPTURE(BM_memset, v210, "v210");
BENCHMARK_CAPTURE(BM_SetVal128, v210, "v210");
BENCHMARK_CAPTURE(BM_memcpy, BGRA, "BGRA");
BENCHMARK_CAPTURE(BM_CopyWithPitch, BGRA, "BGRA");
BENCHMARK_CAPTURE(BM_memcpy, v210, "v210");
BENCHMARK_CAPTURE(BM_CopyWithPitch, v210, "v210");
BENCHMARK_CAPTURE(BM_LetterboxMemset, BGRA, "BGRA");
BENCHMARK_CAPTURE(BM_Letterbox, BGRA, "BGRA");
BENCHMARK_CAPTURE(BM_LetterboxMemset, v210, "v210");
BENCHMARK_CAPTURE(BM_Letterbox, v210, "v210");
