// One second of 16-channel 48 kHz audio through the sample converter, each
// beside libswresample doing the same conversion in the same iteration; the
// counter ratio_to_swr is our time over libswresample's (below 1: faster),
// the two run in alternating order. Both read the same source block and
// write a target of the same size that starts at the same place in its page
// (16 bytes in, as malloc gives blocks this large), so both see the same
// alignment and the same source-to-target distance modulo 4096.
// Conversions libswresample lacks (24-bit, big-endian) run against memcpy of
// the output bytes.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <chrono>
#include <cstring>
#include <vector>

#include "streamsaudio.h"
#include "streamsdatablip.h"

namespace {

constexpr unsigned int kRate = 48000, kChannels = 16;

struct Format {
  uint32_t size, big, isFloat, interleaved;
  AVSampleFormat swr;  // AV_SAMPLE_FMT_NONE when libswresample has none
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_Convert(benchmark::State& state, Format from, Format to) {
  VyxAudioBase sf(kRate, from.size, kChannels, from.big, from.isFloat, from.interleaved);
  VyxAudioBase df(kRate, to.size, kChannels, to.big, to.isFloat, to.interleaved);
  StreamsDataBlip in, out;
  in.SetType(4, sf);
  in.SetType(2, static_cast<long long>(sf.GetRequiredBufferSize(kRate)));
  std::memset(in.QueryPointer(1), 0x21, static_cast<size_t>(in.QueryInt64(2)));
  out.SetType(4, df);
  StreamsAudioConv conv;

  SwrContext* swr = nullptr;
  AVChannelLayout layout;
  av_channel_layout_default(&layout, kChannels);
  const bool withSwr = from.swr != AV_SAMPLE_FMT_NONE && to.swr != AV_SAMPLE_FMT_NONE;
  if (withSwr) {
    swr_alloc_set_opts2(&swr, &layout, to.swr, kRate, &layout, from.swr, kRate, 0, nullptr);
    swr_init(swr);
  }
  std::vector<uint8_t> theirs(df.GetRequiredBufferSize(kRate));
  const uint8_t* src[kChannels];
  uint8_t* dst[kChannels];
  for (unsigned int c = 0; c < kChannels; ++c) {
    src[c] = static_cast<const uint8_t*>(in.QueryPointer(1)) + (from.interleaved ? 0 : c * kRate * from.size);
    dst[c] = theirs.data() + (to.interleaved ? 0 : c * kRate * to.size);
  }

  double ours = 0, yardstick = 0;
  auto runOurs = [&] {
    auto t0 = std::chrono::steady_clock::now();
    conv.Do(in, out);
    benchmark::ClobberMemory();
    ours += Seconds(t0, std::chrono::steady_clock::now());
  };
  auto runYardstick = [&] {
    auto t0 = std::chrono::steady_clock::now();
    if (withSwr)
      swr_convert(swr, dst, kRate, src, kRate);
    else
      std::memcpy(theirs.data(), out.QueryPointer(1), theirs.size());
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.QueryInt64(2));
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
