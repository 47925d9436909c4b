// One second of 16-channel 48 kHz audio through the sample converter, each
// beside libswresample doing the same conversion in the same iteration; the
// counter ratio_to_swr is our time over libswresample's (below 1: faster),
// the two run in alternating order. Float sources come in three data sets:
// samples within full scale, samples up to twice beyond it, and in-range
// samples with NaN among them. Before timing, our output is compared with
// libswresample's: it rounds where we truncate (one step apart) and gives
// NaN the lowest value where we give 0, so NaN samples are left out.
// Conversions libswresample lacks (24-bit, big-endian) run against memcpy of
// the output bytes.
// Both sides read one source block and write targets of the same size placed
// alike: blocks from malloc land wherever the heap has room once the first
// large blocks are freed, so one side's target could start 16 bytes after the
// source modulo 4096 (loads then wait on unrelated stores) while the other's
// did not. Every block here has pages of its own; both targets start at the
// same offset into their page.
// STREAMS_AUDIO_PATH=plain, sse4.1 or avx2 runs that path instead of the
// fastest one this processor has.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <chrono>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "streamsaudio.h"
#include "streamsaudio_paths.h"
#include "vyxbenchlines.h"

namespace {

constexpr unsigned int kRate = 48000, kChannels = 16;

struct Format {
  uint32_t size, big, isFloat, interleaved;
  AVSampleFormat swr;  // AV_SAMPLE_FMT_NONE when libswresample has none
};

enum class Data { kInRange, kOverRange, kNaN };

// Bytes that start `offset` bytes into a page of their own.
class PageBlock {
public:
  PageBlock(size_t bytes, size_t offset) {
    if (posix_memalign(&mBase, 4096, bytes + offset) != 0) throw std::bad_alloc();
    mData = static_cast<uint8_t*>(mBase) + offset;
    std::memset(mData, 0x21, bytes);
  }
  // Integer samples: every byte value, varied.
  void FillVaried(size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) mData[i] = uint8_t(i * 31 + (i >> 12));
  }
  // Float words of a data set: varied values within ±0.99, within ±2.0, or
  // within ±0.99 with every seventh a NaN.
  void FillFloats(size_t words, Data data) {
    for (size_t i = 0; i < words; ++i) {
      const float unit = float(int32_t((i * 2654435761u) & 0xFFFF) - 32768) / 32768.0f;
      float v = unit * (data == Data::kOverRange ? 2.0f : 0.99f);
      if (data == Data::kNaN && i % 7 == 3) v = std::numeric_limits<float>::quiet_NaN();
      std::memcpy(mData + 4 * i, &v, 4);
    }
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

// Sample index of frame i, channel c in a block of kRate frames.
size_t Index(const Format& f, size_t i, unsigned int c) { return f.interleaved ? i * kChannels + c : c * kRate + i; }

void Check(benchmark::State& state, const char* what, const PageBlock& source, const Format& from,
           const PageBlock& ours, const PageBlock& theirs, const Format& to, size_t outBytes, Data data) {
  // NaN samples: libswresample's output at them takes ours.
  size_t nans = 0;
  if (from.isFloat)
    for (size_t i = 0; i < kRate; ++i)
      for (unsigned int c = 0; c < kChannels; ++c) {
        float v;
        std::memcpy(&v, source.Data() + 4 * Index(from, i, c), 4);
        if (v == v) continue;
        std::memcpy(theirs.Data() + to.size * Index(to, i, c), ours.Data() + to.size * Index(to, i, c), to.size);
        ++nans;
      }
  const std::string label = std::string(what) + (data == Data::kOverRange ? ", beyond full scale"
                                                 : data == Data::kNaN ? ", " + std::to_string(nans) + " NaN left out"
                                                                      : std::string());
  vyxbench::Samples samples;
  samples.bits = int(8 * to.size);
  samples.isSigned = !to.isFloat;
  uint64_t tolerance = 0;
  if (from.isFloat && !to.isFloat) {
    tolerance = 1;  // libswresample rounds, we truncate
  } else if (!from.isFloat && from.size < to.size) {
    // Widening, we fill the new low bytes from the source's low byte (full
    // scale stays full scale) where libswresample leaves them 0; in float
    // they can round up by a step of the source.
    if (to.isFloat)
      samples.floatScale = double(1u << (8 * from.size - 1)), tolerance = 1;
    else
      tolerance = (uint64_t(1) << (8 * (to.size - from.size))) - 1;
  }
  vyxbench::CheckOutput(state, label.c_str(), ours.Data(), theirs.Data(), outBytes, samples, tolerance);
}

void BM_Convert(benchmark::State& state, const char* what, Format from, Format to, Data data) {
  VyxAudioBase sf(kRate, from.size, kChannels, from.big, from.isFloat, from.interleaved);
  VyxAudioBase df(kRate, to.size, kChannels, to.big, to.isFloat, to.interleaved);
  const size_t inBytes = sf.GetRequiredBufferSize(kRate), outBytes = df.GetRequiredBufferSize(kRate);
  PageBlock source(inBytes, kSourceOffset), target(outBytes, kTargetOffset), theirs(outBytes, kTargetOffset);
  if (from.isFloat)
    source.FillFloats(inBytes / 4, data);
  else
    source.FillVaried(inBytes);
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

  if (withSwr) {
    conv.Convert(source.Data(), sf, target.Data(), df, kRate);
    swr_convert(swr, dst, kRate, src, kRate);
    Check(state, what, source, from, target, theirs, to, outBytes, data);
  } else {
    static bool printed = false;  // once, as the benchmark function runs more than once
    if (!printed) std::fprintf(stderr, "check %s: no output to compare (the yardstick is a memcpy)\n", what);
    printed = true;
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

void Register() {
  struct Case {
    const char* name;
    Format from, to;
  };
  const Case cases[] = {{"s16_to_s32", kS16, kS32},   {"s32_to_s16", kS32, kS16},   {"s16_to_flt", kS16, kFlt},
                        {"flt_to_s16", kFlt, kS16},   {"flt_to_s32", kFlt, kS32},   {"s16_to_s16p", kS16, kS16P},
                        {"s16p_to_s16", kS16P, kS16},
                        {"fltp_to_s32", kFltP, kS32}, {"s24_to_s32be", kS24, kS32BE}};
  const struct {
    const char* suffix;
    Data data;
  } sets[] = {{"", Data::kInRange}, {"/over_range", Data::kOverRange}, {"/nan", Data::kNaN}};
  for (const Case& c : cases)
    for (const auto& set : sets) {
      if (set.data != Data::kInRange && !c.from.isFloat) continue;
      static std::deque<std::string> names;  // stays where it is as it grows
      names.push_back(std::string("BM_Convert/") + c.name + set.suffix);
      const char* name = names.back().c_str();
      benchmark::RegisterBenchmark(name, BM_Convert, name, c.from, c.to, set.data)->Unit(benchmark::kMillisecond);
    }
}

// The path named by STREAMS_AUDIO_PATH, when this processor runs it.
void ChoosePath() {
  const char* name = std::getenv("STREAMS_AUDIO_PATH");
  if (!name || !*name) return;
  using sse_detail::Path;
  for (Path path : {Path::Plain, Path::Sse41, Path::Avx2})
    if (std::strcmp(name, sse_detail::PathName(path)) == 0) {
      if (!streams_audio_paths::UsePath(path)) std::fprintf(stderr, "path %s: not on this processor\n", name);
      return;
    }
  std::fprintf(stderr, "STREAMS_AUDIO_PATH=%s: not a path\n", name);
}

const int kRegistered = (ChoosePath(), Register(), 0);

}  // namespace
