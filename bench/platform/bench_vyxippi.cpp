// 2160p frames through the image primitives on one thread; "vs_swscale" is
// our time over libswscale's (one thread too) for the same frame (below 1:
// ours is faster). Before timing, each output is checked and the check
// printed: BGRA to UYVY against libswscale's with its accurate rounding, UYVY
// to BGRA against the BT.709 equations in double precision (libswscale's
// packed RGB output is up to 3 off them), 1 apart for the rounding; the
// resizes on a picture of 2x2 blocks of one colour, where halving needs no
// choice between neighbours, against the blocks themselves (libswscale's
// point scaler rounds 1 off them and its linear filter reaches past a block).
#include "vyxbenchlines.h"
#include "vyxbenchsws.h"
#include "vyxippi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 3840, kH = 2160;

// Compares our frame with the reference, as 8-bit samples; a difference
// beyond the tolerance fails the run.
bool Check(benchmark::State& state, const char* what, const std::vector<uint8_t>& ours,
           const std::vector<uint8_t>& theirs, uint64_t tolerance) {
  if (ours.size() != theirs.size()) return vyxbench::Fail(state, std::string(what) + ": the frames' sizes differ");
  if (vyxbench::CheckOutput(state, what, ours.data(), theirs.data(), ours.size(), vyxbench::Samples(), tolerance))
    return true;
  return vyxbench::Fail(state, std::string(what) + ": the two differ");
}

// Times ours beside libswscale, in turns; a call of either that did no work
// fails the run.
template <typename Ours>
void VsSwscale(benchmark::State& state, Ours& ours, const long& oursFailed, const vyxbench::Sws& sws,
               const uint8_t* src, int srcStep, uint8_t* dst, int dstStep) {
  if (state.error_occurred()) return;
  vyxbench::ReportRatio(state, "vs_swscale", vyxbench::Ratio(ours, [&] { sws(src, srcStep, dst, dstStep); }));
  vyxbench::NoFailures(state, sws.failures, "libswscale");
  vyxbench::NoFailures(state, oursFailed, "ours");
}

// Varied bytes, each 2x2 block of pixels one colour.
std::vector<uint8_t> BlockFrame() {
  const std::vector<uint8_t> varied = vyxbench::VariedFrame(size_t(kW) * kH);
  std::vector<uint8_t> f(size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 4; ++c) f[(size_t(y) * kW + x) * 4 + c] = varied[(size_t(y / 2) * kW + x / 2) * 4 % varied.size() + c];
  return f;
}

void BM_Resize2160To1080Bgra(benchmark::State& state) {
  const int dw = kW / 2, dh = kH / 2;
  const int interpolation = static_cast<int>(state.range(0));
  std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(kW) * kH * 4), dst(size_t(dw) * dh * 4);
  int size = 0;
  ippiResizeGetBufSize({0, 0, kW, kH}, {0, 0, dw, dh}, 4, interpolation, &size);
  std::vector<Ipp8u> buf(static_cast<size_t>(size));
  long failed = 0;
  auto ours = [&] {
    if (ippiResizeSqrPixel_8u_C4R(src.data(), {kW, kH}, kW * 4, {0, 0, kW, kH}, dst.data(), dw * 4, {0, 0, dw, dh},
                                  0.5, 0.5, 0, 0, interpolation, buf.data()) != ippStsNoErr)
      ++failed;
  };
  vyxbench::Sws sws(kW, kH, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA,
          interpolation == IPPI_INTER_NN ? SWS_POINT : SWS_BILINEAR);
  {
    const std::vector<uint8_t> blocks = BlockFrame();
    if (ippiResizeSqrPixel_8u_C4R(blocks.data(), {kW, kH}, kW * 4, {0, 0, kW, kH}, dst.data(), dw * 4,
                                  {0, 0, dw, dh}, 0.5, 0.5, 0, 0, interpolation, buf.data()) != ippStsNoErr)
      ++failed;
    std::vector<uint8_t> theirs(dst.size());
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        std::memcpy(&theirs[(size_t(y) * dw + x) * 4], &blocks[(size_t(2 * y) * kW + 2 * x) * 4], 4);
    Check(state,
          interpolation == IPPI_INTER_NN ? "resize nearest of 2x2 blocks, against the blocks"
                                         : "resize linear of 2x2 blocks, against the blocks",
          dst, theirs, 0);
  }
  for (auto _ : state) ours();
  VsSwscale(state, ours, failed, sws, src.data(), kW * 4, dst.data(), dw * 4);
}
BENCHMARK(BM_Resize2160To1080Bgra)->Arg(IPPI_INTER_NN)->Arg(IPPI_INTER_LINEAR)->Unit(benchmark::kMillisecond);

void BM_Bgra2160ToUyvy(benchmark::State& state) {
  std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(kW) * kH * 4), dst(size_t(kW) * kH * 2);
  long failed = 0;
  auto ours = [&] {
    if (ippiBGRToCbYCr422_709HDTV_8u_AC4C2R(src.data(), kW * 4, dst.data(), kW * 2, {kW, kH}) != ippStsNoErr) ++failed;
  };
  vyxbench::Sws sws(kW, kH, AV_PIX_FMT_BGRA, kW, kH, AV_PIX_FMT_UYVY422, SWS_POINT);
  sws.UseBt709();
  {
    vyxbench::Sws accurate(kW, kH, AV_PIX_FMT_BGRA, kW, kH, AV_PIX_FMT_UYVY422, SWS_POINT | SWS_ACCURATE_RND);
    accurate.UseBt709();
    std::vector<uint8_t> theirs(dst.size());
    ours();
    if (!accurate(src.data(), kW * 4, theirs.data(), kW * 2)) vyxbench::Fail(state, "libswscale did not convert");
    Check(state, "BGRA to UYVY, BT.709", dst, theirs, 1);
  }
  for (auto _ : state) ours();
  VsSwscale(state, ours, failed, sws, src.data(), kW * 4, dst.data(), kW * 2);
}
BENCHMARK(BM_Bgra2160ToUyvy)->Unit(benchmark::kMillisecond);

// UYVY (video range) to BGRA (full range, alpha 255) by the BT.709
// equations, each pixel pair sharing its chroma, rounded to the nearest.
std::vector<uint8_t> Bt709Bgra(const std::vector<uint8_t>& uyvy) {
  const double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb, ys = 255.0 / 219.0, cs = 255.0 / 224.0;
  std::vector<uint8_t> out(uyvy.size() * 2);
  auto put = [](double v) { return uint8_t(std::lround(std::min(255.0, std::max(0.0, v)))); };
  for (size_t p = 0; p + 4 <= uyvy.size(); p += 4) {
    const double cb = uyvy[p] - 128.0, cr = uyvy[p + 2] - 128.0;
    for (int k = 0; k < 2; ++k) {
      const double y = ys * (uyvy[p + 1 + 2 * k] - 16.0);
      uint8_t* q = &out[p * 2 + 4 * size_t(k)];
      q[0] = put(y + cs * 2 * (1 - kb) * cb);
      q[1] = put(y - cs * (2 * (1 - kb) * kb / kg * cb + 2 * (1 - kr) * kr / kg * cr));
      q[2] = put(y + cs * 2 * (1 - kr) * cr);
      q[3] = 255;
    }
  }
  return out;
}

void BM_Uyvy2160ToBgra(benchmark::State& state) {
  std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(kW) * kH * 2), dst(size_t(kW) * kH * 4);
  long failed = 0;
  auto ours = [&] {
    if (ippiCbYCr422ToBGR_709HDTV_8u_C2C4R(src.data(), kW * 2, dst.data(), kW * 4, {kW, kH}, 255) != ippStsNoErr)
      ++failed;
  };
  vyxbench::Sws sws(kW, kH, AV_PIX_FMT_UYVY422, kW, kH, AV_PIX_FMT_BGRA, SWS_POINT);
  sws.UseBt709();
  {
    ours();
    Check(state, "UYVY to BGRA, against the BT.709 equations", dst, Bt709Bgra(src), 1);
  }
  for (auto _ : state) ours();
  VsSwscale(state, ours, failed, sws, src.data(), kW * 2, dst.data(), kW * 4);
}
BENCHMARK(BM_Uyvy2160ToBgra)->Unit(benchmark::kMillisecond);

}  // namespace
