// 2160p frames through the image modules without Tamsa (their own routines,
// lines spread over the worker pool) beside libswscale doing the same
// conversion. Every ratio is our time over the yardstick's (below 1: ours is
// faster), measured in the same run:
//   vs_swscale_1t, vs_swscale_4t  the whole process pinned to 1 or 4
//       processors and libswscale given as many threads, so both sides have
//       the same processors (the pool alone would otherwise have them all);
//   vs_v210dec_swscale_*t  for v210 input, FFmpeg's v210 decoder (as many
//       threads) and libswscale from its planar output: the yardstick's own
//       conversion is part of its work, as ours is of ours;
//   vs_v210dec_*t  the same decoder alone, without libswscale.
// Source and destination frames have their own pages (vyxbench::Buffer).
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "streamsdatavideoimage.h"
#include "streamsimage.h"
#include "streamsimagescale.h"
#include "vyxbenchhome.h"
#include "vyxbenchlines.h"
#include "vyxbenchsws.h"

namespace {

constexpr int kW = 3840, kH = 2160;
const int kThreads[] = {1, 4};

constexpr uint32_t C(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

vyxbench::Buffer<uint8_t> Varied(size_t bytes) {
  const std::vector<uint8_t> v = vyxbench::VariedFrame(bytes);
  return vyxbench::Buffer<uint8_t>(v.begin(), v.end());
}

const char* RatioName(const char* stem, int threads) {
  static thread_local std::string name;
  name = std::string(stem) + "_" + std::to_string(threads) + "t";
  return name.c_str();
}

// The ratio at this thread count, and the yardstick's own milliseconds per
// frame beside it (they fall as its threads grow) as msName.
void Report(benchmark::State& state, const char* stem, int threads, const std::function<void()>& ours,
            const std::function<void()>& yardstick, const char* msName = "yardstick_ms") {
  const vyxbench::Times t = vyxbench::BestTimes(ours, yardstick);
  vyxbench::ReportRatio(state, RatioName(stem, threads), t.ours / t.yardstick);
  vyxbench::ReportRatio(state, RatioName(msName, threads), t.yardstick * 1e3);
}

// One 2160p frame through the converter (without Tamsa), timed as the
// benchmark's own loop.
struct Frames {
  vyxbench::PrivateHome home{"bench_streamsimage"};
  StreamsImageConv conv;
  StreamsFourcc f, t;
  int srcRow, dstRow;
  vyxbench::Buffer<uint8_t> src, dst, theirs;
  Frames(const char* from, const char* to)
      : f(C(from)), t(C(to)), srcRow(int(f.QueryBufferSize(kW))), dstRow(int(t.QueryBufferSize(kW))),
        src(Varied(size_t(srcRow) * kH)), dst(size_t(dstRow) * kH), theirs(dst.size()) {
    conv.Open();
  }
  // A conversion that answers an error counts in failed.
  void Ours() {
    if (conv.Convert(dst.data(), dstRow, t, src.data(), srcRow, f, kW, kH) != 0) ++failed;
  }
  long failed = 0;
};

// tolerance: the rounding by which our output and libswscale's may differ.
// bt709: ours uses the BT.709 matrix at this size, so libswscale does too;
// then ours takes each pair's chroma from its first pixel where libswscale
// averages the pair, so only luma is compared.
void Convert(benchmark::State& state, const char* from, const char* to, AVPixelFormat peerFrom, AVPixelFormat peerTo,
             int bits, unsigned tolerance, bool bt709 = false) {
  Frames x(from, to);
  auto ours = [&] { x.Ours(); };
  {
    vyxbench::Sws sws(kW, kH, peerFrom, kW, kH, peerTo, SWS_POINT);
    if (bt709) sws.UseBt709();
    ours();
    const std::string what = std::string(from) + " to " + to + " beside libswscale";
    if (x.failed || !sws(x.src.data(), x.srcRow, x.theirs.data(), x.dstRow)) {
      vyxbench::Fail(state, what + ": " + (x.failed ? "ours" : "libswscale") + " did not convert the frame");
      return;
    }
    vyxbench::Samples samples;
    samples.bits = bits;
    samples.first = bt709 ? 1 : 0;
    samples.every = bt709 ? 2 : 1;
    if (!vyxbench::CheckOutput(state, what.c_str(), x.dst.data(), x.theirs.data(), x.dst.size(), samples, tolerance)) {
      vyxbench::Fail(state, what + ": the two differ");
      return;
    }
  }
  for (auto _ : state) ours();
  for (int threads : kThreads) {
    vyxbench::PinnedTo pin(threads);
    vyxbench::Sws sws(kW, kH, peerFrom, kW, kH, peerTo, SWS_POINT, threads);
    if (bt709) sws.UseBt709();
    Report(state, "vs_swscale", threads, ours, [&] { sws(x.src.data(), x.srcRow, x.theirs.data(), x.dstRow); });
    vyxbench::NoFailures(state, sws.failures, "libswscale at " + std::to_string(threads) + " threads");
  }
  vyxbench::NoFailures(state, x.failed, "our converter");
}

void BM_Convert2vuyToBgra(benchmark::State& s) { Convert(s, "2vuy", "BGRA", AV_PIX_FMT_UYVY422, AV_PIX_FMT_BGRA, 8, 2); }
void BM_ConvertBgraTo2vuy(benchmark::State& s) {
  Convert(s, "BGRA", "2vuy", AV_PIX_FMT_BGRA, AV_PIX_FMT_UYVY422, 8, 3, true);
}
// Our b48r words are little-endian, each 8-bit value shifted up 8 bits where
// libswscale repeats it in the low byte: they differ by up to 255.
void BM_ConvertBgraToRgb48(benchmark::State& s) {
  Convert(s, "BGRA", "b48r", AV_PIX_FMT_BGRA, AV_PIX_FMT_RGB48LE, 16, 255);
}

// v210 to 2vuy: the yardstick decodes the v210 frame to planar 10-bit 4:2:2
// and converts that to 2vuy.
void BM_ConvertV210To2vuy(benchmark::State& state) {
  Frames x("v210", "2vuy");
  auto ours = [&] { x.Ours(); };
  for (auto _ : state) ours();
  for (int threads : kThreads) {
    vyxbench::PinnedTo pin(threads);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_V210);
    AVCodecContext* dec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!dec) {
      vyxbench::Fail(state, "no v210 decoder in FFmpeg");
      break;
    }
    // Slice threads: each call decodes its own frame, as ours converts one.
    // Frame threads would hold the frame back and answer the call at once.
    dec->width = kW, dec->height = kH, dec->thread_count = threads;
    dec->thread_type = FF_THREAD_SLICE;
    AVPacket* packet = av_packet_alloc();
    AVFrame* planar = av_frame_alloc();
    if (avcodec_open2(dec, codec, nullptr) == 0 && av_new_packet(packet, int(x.src.size())) == 0) {
      std::memcpy(packet->data, x.src.data(), x.src.size());
      vyxbench::Sws sws(kW, kH, AV_PIX_FMT_YUV422P10LE, kW, kH, AV_PIX_FMT_UYVY422, SWS_POINT, threads);
      // A call that gave no frame did no work: counted, and the run fails.
      long missed = 0;
      auto decode = [&] {
        if (avcodec_send_packet(dec, packet) < 0 || avcodec_receive_frame(dec, planar) != 0) {
          ++missed;
          return false;
        }
        return true;
      };
      auto yardstick = [&] {
        if (!decode()) return;
        uint8_t* d[4] = {x.theirs.data(), nullptr, nullptr, nullptr};
        const int ds[4] = {x.dstRow, 0, 0, 0};
        sws.Scale(planar->data, planar->linesize, d, ds);
        av_frame_unref(planar);
      };
      if (threads == kThreads[0]) {
        ours();
        yardstick();
        if (!vyxbench::CheckOutput(state, "v210 to 2vuy beside the v210 decoder and libswscale", x.dst.data(),
                                   x.theirs.data(), x.dst.size(), {}, 1))
          vyxbench::Fail(state, "v210 to 2vuy: ours and the yardstick's differ");
      }
      Report(state, "vs_v210dec_swscale", threads, ours, yardstick);
      // The decoder alone: the part of the yardstick's work that is not
      // libswscale's 10- to 8-bit step.
      auto decoder = [&] {
        if (decode()) av_frame_unref(planar);
      };
      Report(state, "vs_v210dec", threads, ours, decoder, "v210dec_ms");
      if (missed > 0)
        vyxbench::Fail(state, "FFmpeg's v210 decoder gave no frame in " + std::to_string(missed) + " calls at " +
                                  std::to_string(threads) + " threads");
      vyxbench::NoFailures(state, sws.failures, "libswscale at " + std::to_string(threads) + " threads");
    } else {
      vyxbench::Fail(state, "FFmpeg's v210 decoder did not open");
    }
    av_frame_free(&planar);
    av_packet_free(&packet);
    avcodec_free_context(&dec);
  }
  vyxbench::NoFailures(state, x.failed, "our converter");
}

void BM_ScaleNearest2160To1080Bgra(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_streamsimage");
  StreamsImageScale scaler;
  scaler.Open();
  const int dw = kW / 2, dh = kH / 2;
  StreamsDataVideoImage in, out;
  in.SetType(4, static_cast<long long>(C("BGRA")));
  in.SetType(1, kW), in.SetType(2, kH), in.SetType(5, kW * 4), in.SetType(10, static_cast<long long>(kW) * kH * 4);
  out.SetType(1, dw), out.SetType(2, dh);
  long failed = 0;
  auto ours = [&] {
    if (scaler.Do(in, out) != 0) ++failed;
  };
  for (auto _ : state) ours();
  vyxbench::Buffer<uint8_t> src = Varied(size_t(kW) * kH * 4), dst(size_t(dw) * dh * 4);
  for (int threads : kThreads) {
    vyxbench::PinnedTo pin(threads);
    vyxbench::Sws sws(kW, kH, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA, SWS_POINT, threads);
    Report(state, "vs_swscale", threads, ours, [&] { sws(src.data(), kW * 4, dst.data(), dw * 4); });
    vyxbench::NoFailures(state, sws.failures, "libswscale at " + std::to_string(threads) + " threads");
  }
  vyxbench::NoFailures(state, failed, "our scaler");
}

}  // namespace

BENCHMARK(BM_Convert2vuyToBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBgraTo2vuy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBgraToRgb48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertV210To2vuy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleNearest2160To1080Bgra)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
