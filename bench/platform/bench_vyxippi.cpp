// 2160p frames through the image primitives; "vs_swscale" is libswscale's
// time for the same frame divided by ours (above 1: ours is faster).
#include "vyxbenchlines.h"
#include "vyxippi.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <vector>

namespace {

constexpr int kW = 3840, kH = 2160;

struct Sws {
  Sws(int sw, int sh, AVPixelFormat from, int dw, int dh, AVPixelFormat to, int flags)
      : ctx(sws_getContext(sw, sh, from, dw, dh, to, flags, nullptr, nullptr, nullptr)), h(sh) {}
  ~Sws() { sws_freeContext(ctx); }
  void operator()(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep) const {
    const uint8_t* s[4] = {src, nullptr, nullptr, nullptr};
    int ss[4] = {srcStep, 0, 0, 0};
    uint8_t* d[4] = {dst, nullptr, nullptr, nullptr};
    int ds[4] = {dstStep, 0, 0, 0};
    sws_scale(ctx, s, ss, 0, h, d, ds);
  }
  SwsContext* ctx;
  int h;
};

std::vector<Ipp8u> Frame(size_t bytes) {
  std::vector<Ipp8u> f(bytes);
  for (size_t i = 0; i < bytes; ++i) f[i] = static_cast<Ipp8u>(i * 31 + (i >> 12));
  return f;
}

void BM_Resize2160To1080Bgra(benchmark::State& state) {
  const int dw = kW / 2, dh = kH / 2;
  const int interpolation = static_cast<int>(state.range(0));
  std::vector<Ipp8u> src = Frame(size_t(kW) * kH * 4), dst(size_t(dw) * dh * 4);
  int size = 0;
  ippiResizeGetBufSize({0, 0, kW, kH}, {0, 0, dw, dh}, 4, interpolation, &size);
  std::vector<Ipp8u> buf(static_cast<size_t>(size));
  auto ours = [&] {
    ippiResizeSqrPixel_8u_C4R(src.data(), {kW, kH}, kW * 4, {0, 0, kW, kH}, dst.data(), dw * 4, {0, 0, dw, dh}, 0.5,
                              0.5, 0, 0, interpolation, buf.data());
  };
  for (auto _ : state) ours();
  Sws sws(kW, kH, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA,
          interpolation == IPPI_INTER_NN ? SWS_POINT : SWS_BILINEAR);
  vyxbench::ReportRatio(state, "vs_swscale",
                        vyxbench::Ratio(ours, [&] { sws(src.data(), kW * 4, dst.data(), dw * 4); }));
}
BENCHMARK(BM_Resize2160To1080Bgra)->Arg(IPPI_INTER_NN)->Arg(IPPI_INTER_LINEAR)->Unit(benchmark::kMillisecond);

void BM_Bgra2160ToUyvy(benchmark::State& state) {
  std::vector<Ipp8u> src = Frame(size_t(kW) * kH * 4), dst(size_t(kW) * kH * 2);
  auto ours = [&] { ippiBGRToCbYCr422_709HDTV_8u_AC4C2R(src.data(), kW * 4, dst.data(), kW * 2, {kW, kH}); };
  for (auto _ : state) ours();
  Sws sws(kW, kH, AV_PIX_FMT_BGRA, kW, kH, AV_PIX_FMT_UYVY422, SWS_POINT);
  vyxbench::ReportRatio(state, "vs_swscale", vyxbench::Ratio(ours, [&] { sws(src.data(), kW * 4, dst.data(), kW * 2); }));
}
BENCHMARK(BM_Bgra2160ToUyvy)->Unit(benchmark::kMillisecond);

void BM_Uyvy2160ToBgra(benchmark::State& state) {
  std::vector<Ipp8u> src = Frame(size_t(kW) * kH * 2), dst(size_t(kW) * kH * 4);
  auto ours = [&] { ippiCbYCr422ToBGR_709HDTV_8u_C2C4R(src.data(), kW * 2, dst.data(), kW * 4, {kW, kH}, 255); };
  for (auto _ : state) ours();
  Sws sws(kW, kH, AV_PIX_FMT_UYVY422, kW, kH, AV_PIX_FMT_BGRA, SWS_POINT);
  vyxbench::ReportRatio(state, "vs_swscale", vyxbench::Ratio(ours, [&] { sws(src.data(), kW * 2, dst.data(), kW * 4); }));
}
BENCHMARK(BM_Uyvy2160ToBgra)->Unit(benchmark::kMillisecond);

}  // namespace
