// 2160p frames through the image primitives on one thread; "vs_swscale" is
// our time over libswscale's (one thread too) for the same frame (below 1:
// ours is faster).
#include "vyxbenchlines.h"
#include "vyxbenchsws.h"
#include "vyxippi.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kW = 3840, kH = 2160;


void BM_Resize2160To1080Bgra(benchmark::State& state) {
  const int dw = kW / 2, dh = kH / 2;
  const int interpolation = static_cast<int>(state.range(0));
  std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(kW) * kH * 4), dst(size_t(dw) * dh * 4);
  int size = 0;
  ippiResizeGetBufSize({0, 0, kW, kH}, {0, 0, dw, dh}, 4, interpolation, &size);
  std::vector<Ipp8u> buf(static_cast<size_t>(size));
  auto ours = [&] {
    ippiResizeSqrPixel_8u_C4R(src.data(), {kW, kH}, kW * 4, {0, 0, kW, kH}, dst.data(), dw * 4, {0, 0, dw, dh}, 0.5,
                              0.5, 0, 0, interpolation, buf.data());
  };
  for (auto _ : state) ours();
  vyxbench::Sws sws(kW, kH, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA,
          interpolation == IPPI_INTER_NN ? SWS_POINT : SWS_BILINEAR);
  vyxbench::ReportRatio(state, "vs_swscale",
                        vyxbench::Ratio(ours, [&] { sws(src.data(), kW * 4, dst.data(), dw * 4); }));
}
BENCHMARK(BM_Resize2160To1080Bgra)->Arg(IPPI_INTER_NN)->Arg(IPPI_INTER_LINEAR)->Unit(benchmark::kMillisecond);

void BM_Bgra2160ToUyvy(benchmark::State& state) {
  std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(kW) * kH * 4), dst(size_t(kW) * kH * 2);
  auto ours = [&] { ippiBGRToCbYCr422_709HDTV_8u_AC4C2R(src.data(), kW * 4, dst.data(), kW * 2, {kW, kH}); };
  for (auto _ : state) ours();
  vyxbench::Sws sws(kW, kH, AV_PIX_FMT_BGRA, kW, kH, AV_PIX_FMT_UYVY422, SWS_POINT);
  vyxbench::ReportRatio(state, "vs_swscale", vyxbench::Ratio(ours, [&] { sws(src.data(), kW * 4, dst.data(), kW * 2); }));
}
BENCHMARK(BM_Bgra2160ToUyvy)->Unit(benchmark::kMillisecond);

void BM_Uyvy2160ToBgra(benchmark::State& state) {
  std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(kW) * kH * 2), dst(size_t(kW) * kH * 4);
  auto ours = [&] { ippiCbYCr422ToBGR_709HDTV_8u_C2C4R(src.data(), kW * 2, dst.data(), kW * 4, {kW, kH}, 255); };
  for (auto _ : state) ours();
  vyxbench::Sws sws(kW, kH, AV_PIX_FMT_UYVY422, kW, kH, AV_PIX_FMT_BGRA, SWS_POINT);
  vyxbench::ReportRatio(state, "vs_swscale", vyxbench::Ratio(ours, [&] { sws(src.data(), kW * 2, dst.data(), kW * 4); }));
}
BENCHMARK(BM_Uyvy2160ToBgra)->Unit(benchmark::kMillisecond);

}  // namespace
