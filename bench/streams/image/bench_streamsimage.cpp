// 2160p frames through the image modules without Tamsa (their own routines,
// lines spread over the worker pool); "vs_swscale" is libswscale's time for
// the same frame divided by ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <vector>

#include "streamsdatavideoimage.h"
#include "streamsimage.h"
#include "streamsimagescale.h"
#include "vyxbenchhome.h"
#include "vyxbenchlines.h"
#include "vyxbenchsws.h"

namespace {

constexpr int kW = 3840, kH = 2160;


constexpr uint32_t C(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

void Convert(benchmark::State& state, const char* from, const char* to, AVPixelFormat peerFrom, AVPixelFormat peerTo) {
  vyxbench::PrivateHome home("bench_streamsimage");
  StreamsImageConv conv;
  conv.Open();
  StreamsFourcc f(C(from)), t(C(to));
  const int srcRow = int(f.QueryBufferSize(kW)), dstRow = int(t.QueryBufferSize(kW));
  std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(srcRow) * kH), dst(size_t(dstRow) * kH);
  auto ours = [&] { conv.Convert(dst.data(), dstRow, t, src.data(), srcRow, f, kW, kH); };
  for (auto _ : state) ours();
  vyxbench::Sws sws(kW, kH, peerFrom, kW, kH, peerTo, SWS_POINT);
  vyxbench::ReportRatio(state, "vs_swscale",
                        vyxbench::Ratio(ours, [&] { sws(src.data(), srcRow, dst.data(), dstRow); }));
}

void BM_Convert2vuyToBgra(benchmark::State& s) { Convert(s, "2vuy", "BGRA", AV_PIX_FMT_UYVY422, AV_PIX_FMT_BGRA); }
void BM_ConvertBgraTo2vuy(benchmark::State& s) { Convert(s, "BGRA", "2vuy", AV_PIX_FMT_BGRA, AV_PIX_FMT_UYVY422); }
void BM_ConvertBgraToRgb48(benchmark::State& s) { Convert(s, "BGRA", "b48r", AV_PIX_FMT_BGRA, AV_PIX_FMT_RGB48LE); }

void BM_ScaleNearest2160To1080Bgra(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_streamsimage");
  StreamsImageScale scaler;
  scaler.Open();
  const int dw = kW / 2, dh = kH / 2;
  StreamsDataVideoImage in, out;
  in.SetType(4, static_cast<long long>(C("BGRA")));
  in.SetType(1, kW), in.SetType(2, kH), in.SetType(5, kW * 4), in.SetType(10, static_cast<long long>(kW) * kH * 4);
  out.SetType(1, dw), out.SetType(2, dh);
  auto ours = [&] { scaler.Do(in, out); };
  for (auto _ : state) ours();
  std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(kW) * kH * 4), dst(size_t(dw) * dh * 4);
  vyxbench::Sws sws(kW, kH, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA, SWS_POINT);
  vyxbench::ReportRatio(state, "vs_swscale", vyxbench::Ratio(ours, [&] { sws(src.data(), kW * 4, dst.data(), dw * 4); }));
}

}  // namespace

BENCHMARK(BM_Convert2vuyToBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBgraTo2vuy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBgraToRgb48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleNearest2160To1080Bgra)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
