// 1080p DNxHD 220 (compression ID 1238) through the DNxHD module and its
// library beside libavcodec's dnxhd encoder and decoder called directly on
// the same picture.
#include "benchcodec.h"
#include "streamscodecaviddnx.h"

using namespace benchcodec;

namespace {

void Dnxhd220(benchmark::State& state, bool encode) {
  StreamsCodecAvidDnx codec;
  if (codec.Open() != 0) {
    state.SkipWithError("the DNxHD library is not beside the benchmark");
    return;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "profile", "dnxhd", 0);
  AVCodecContext* ctx = OpenEncoder("dnxhd", AV_PIX_FMT_YUV422P, kWidth, kHeight, &options, 220000000);
  av_dict_free(&options);
  AVFrame* frame = PlanarPicture(AV_PIX_FMT_YUV422P, kWidth, kHeight);
  if (encode)
    CompareEncode(state, codec, "2vuy", "FKN1", kWidth, kHeight, ctx, frame);
  else
    CompareDecode(state, codec, "AVdn", "2vuy", kWidth, kHeight, ctx, frame, AV_CODEC_ID_DNXHD);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
}

void BM_DnxEncode220(benchmark::State& state) { Dnxhd220(state, true); }
void BM_DnxDecode220(benchmark::State& state) { Dnxhd220(state, false); }
BENCHMARK(BM_DnxEncode220)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DnxDecode220)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
