// 1080p ProRes 422 HQ through the video-toolbox codec beside libavcodec's
// ProRes encoder and decoder called directly on the same picture.
#include "benchcodec.h"
#include "streamscodecvt.h"

using namespace benchcodec;

namespace {

// Profile 3 of prores_ks is 422 HQ, the same flavour as the 'apch' code used below. Returns null
// if the encoder cannot be opened; the caller frees the context.
AVCodecContext* ProResHqEncoder() {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "profile", "3", 0);
  AVCodecContext* ctx = OpenEncoder("prores_ks", AV_PIX_FMT_YUV422P10LE, kWidth, kHeight, &options);
  // avcodec_open2 leaves a dictionary of the options it did not recognise, so it is freed whether
  // or not opening succeeded.
  av_dict_free(&options);
  return ctx;
}

// In both directions ctx does the coding: as the yardstick when encoding, and as the source of the
// coded frame when decoding.
void ProRes(benchmark::State& state, bool encode) {
  StreamsCodecVt codec;
  codec.Open();
  AVCodecContext* ctx = ProResHqEncoder();
  AVFrame* frame = PlanarPicture(AV_PIX_FMT_YUV422P10LE, kWidth, kHeight);
  if (encode)
    CompareEncode(state, codec, "2vuy", "apch", kWidth, kHeight, ctx, frame);
  else
    CompareDecode(state, codec, "apch", "2vuy", kWidth, kHeight, ctx, frame, AV_CODEC_ID_PRORES);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
}

void BM_VtEncodeProResHq(benchmark::State& state) { ProRes(state, true); }
void BM_VtDecodeProResHq(benchmark::State& state) { ProRes(state, false); }
BENCHMARK(BM_VtEncodeProResHq)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VtDecodeProResHq)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
