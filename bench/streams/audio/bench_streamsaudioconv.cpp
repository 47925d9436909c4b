// One second of 16-channel 48 kHz audio through the sample converter, each
// beside libswresample doing the same conversion in the same iteration; the
// counter ratio_to_swr is our time over libswresample's (below 1: faster),
// the two run in alternating order.
// Conversions libswresample lacks (24-bit, big-endian) run against memcpy of
// the output bytes.
// Both sides read one source block and write targets of the same size placed
// alike: blocks from malloc land wherever the heap has room once the first
// large blocks are freed, so one side's target could start 16 bytes after the
// source modulo 4096 (loads then wait on unrelated stores) while the other's
// did not. Every block here has pages of its own; both targets start at the
// same offset into their page.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "streamsaudio.h"

namespace {

constexpr unsigned int kRate = 48000, kChannels = 16;

struct Format {
  uint32_t size, big, isFloat, interleaved;
  AVSampleFormat swr;  // AV_SAMPLE_FMT_NONE when libswresample has none
};

// Bytes that start `offset` bytes into a page of their own, all 0x21.
class PageBlock {
public:
  PageBlock(size_t bytes, size_t offset) {
    if (posix_memalign(&mBase, 4096, bytes + offset) != 0) throw std::bad_alloc();
    mData = static_cast<uint8_t*>(mBase) + offset;
    std::memset(mData, 0x21, bytes);
  }
  ~PageBlock() { std::free(mBase); }
  PageBlock(const PageBlock&) = delete;
  PageBlock& operator=(const PageBlock&) = delete;
  uint8_t* Data() const { return mData; }

private:
  void* mBase = nullptr;
  uint8_t* mData = nullptr;
};

// Where the source and both targets start in their pages: far enough apart
// that no load waits on a store to the same place modulo 4096.
constexpr size_t kSourceOffset = 64, kTargetOffset = 64 + 1152;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_Convert(benchmark::State& state, Format from, Format to) {
  VyxAudioBase sf(kRate, from.size, kChannels, from.big, from.isFloat, from.interleaved);
  VyxAudioBase df(kRate, to.size, kChannels, to.big, to.isFloat, to.interleaved);
  const size_t inBytes = sf.GetRequiredBufferSize(kRate), outBytes = df.GetRequiredBufferSize(kRate);
  PageBlock source(inBytes, kSourceOffset), target(outBytes, kTargetOffset), theirs(outBytes, kTargetOffset);
  StreamsAudioConv conv;

  SwrContext* swr = nullptr;
  AVChannelLayout layout;
  av_channel_layout_default(&layout, kChannels);
  const bool withSwr = from.swr != AV_SAMPLE_FMT_NONE && to.swr != AV_SAMPLE_FMT_NONE;
  if (withSwr) {
    swr_alloc_set_opts2(&swr, &layout, to.swr, kRate, &layout, from.swr, kRate, 0, nullptr);
    swr_init(swr);
  }
  const uint8_t* src[kChannels];
  uint8_t* dst[kChannels];
  for (unsigned int c = 0; c < kChannels; ++c) {
    src[c] = source.Data() + (from.interleaved ? 0 : c * kRate * from.size);
    dst[c] = theirs.Data() + (to.interleaved ? 0 : c * kRate * to.size);
  }

  double ours = 0, yardstick = 0;
  auto runOurs = [&] {
    auto t0 = std::chrono::steady_clock::now();
    conv.Convert(source.Data(), sf, target.Data(), df, kRate);
    benchmark::ClobberMemory();
    ours += Seconds(t0, std::chrono::steady_clock::now());
  };
  auto runYardstick = [&] {
    auto t0 = std::chrono::steady_clock::now();
    if (withSwr)
      swr_convert(swr, dst, kRate, src, kRate);
    else
      std::memcpy(theirs.Data(), target.Data(), outBytes);
    benchmark::ClobberMemory();
    yardstick += Seconds(t0, std::chrono::steady_clock::now());
  };
  // The order alternates, so neither side always finds the other's data in
  // the caches.
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) runOurs();
    runYardstick();
    if (!oursFirst) runOurs();
    oursFirst = !oursFirst;
  }
  state.counters["ratio_to_swr"] = withSwr && yardstick > 0 ? ours / yardstick : 0;
  state.counters["ratio_to_memcpy"] = !withSwr && yardstick > 0 ? ours / yardstick : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inBytes));
  swr_free(&swr);
  av_channel_layout_uninit(&layout);
}

const Format kS16{2, 0, 0, 1, AV_SAMPLE_FMT_S16}, kS16P{2, 0, 0, 0, AV_SAMPLE_FMT_S16P};
const Format kS32{4, 0, 0, 1, AV_SAMPLE_FMT_S32}, kFlt{4, 0, 1, 1, AV_SAMPLE_FMT_FLT};
const Format kFltP{4, 0, 1, 0, AV_SAMPLE_FMT_FLTP};
const Format kS24{3, 0, 0, 1, AV_SAMPLE_FMT_NONE}, kS32BE{4, 1, 0, 1, AV_SAMPLE_FMT_NONE};

BENCHMARK_CAPTURE(BM_Convert, s16_to_s32, kS16, kS32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, s32_to_s16, kS32, kS16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, s16_to_flt, kS16, kFlt)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, flt_to_s16, kFlt, kS16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, s16_to_s16p, kS16, kS16P)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, fltp_to_s32, kFltP, kS32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, s24_to_s32be, kS24, kS32BE)->Unit(benchmark::kMillisecond);

}  // namespace
