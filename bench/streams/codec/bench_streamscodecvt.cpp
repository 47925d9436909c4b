// 1080p ProRes 422 HQ through the video-toolbox codec beside libavcodec's
// ProRes encoder and decoder called directly on the same picture.
#include "benchcodec.h"
#include <cstring>

#include "streamscodecvt.h"

using namespace benchcodec;

namespace {

uint32_t Code(const char* s) {
  return static_cast<uint32_t>(s[0]) << 24 | static_cast<uint32_t>(s[1]) << 16 | static_cast<uint32_t>(s[2]) << 8 |
         static_cast<uint32_t>(s[3]);
}

void Fill(StreamsDataVideoImage& image, const void* data, size_t size, uint32_t fourcc, size_t rowBytes) {
  image.SetType(1, static_cast<long long>(kWidth));
  image.SetType(2, static_cast<long long>(kHeight));
  image.SetType(4, static_cast<long long>(fourcc));
  image.SetType(5, static_cast<long long>(rowBytes));
  image.SetType(10, static_cast<long long>(size));
  std::memcpy(image.QueryPointer(8), data, size);
}

AVCodecContext* ProResHqEncoder() {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "profile", "3", 0);
  AVCodecContext* ctx = OpenEncoder("prores_ks", AV_PIX_FMT_YUV422P10LE, kWidth, kHeight, &options);
  av_dict_free(&options);
  return ctx;
}

void BM_VtEncodeProResHq(benchmark::State& state) {
  StreamsCodecVt codec;
  codec.Open();
  const std::vector<uint8_t> picture = Picture2vuy(kWidth, kHeight);
  StreamsDataVideoImage source, target;
  Fill(source, picture.data(), picture.size(), Code("2vuy"), kWidth * 2);
  AVCodecContext* ctx = ProResHqEncoder();
  AVFrame* frame = PlanarPicture(AV_PIX_FMT_YUV422P10LE, kWidth, kHeight);
  AVPacket* packet = av_packet_alloc();
  Compare(
      state,
      [&] {
        target.SetType(4, static_cast<long long>(Code("apch")));
        return codec.Do(source, target) == 0;
      },
      [&] {
        const bool ok = ctx && EncodeOnce(ctx, frame, packet);
        av_packet_unref(packet);
        return ok;
      });
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
}
BENCHMARK(BM_VtEncodeProResHq)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VtDecodeProResHq(benchmark::State& state) {
  StreamsCodecVt codec;
  codec.Open();
  AVCodecContext* enc = ProResHqEncoder();
  AVFrame* frame = PlanarPicture(AV_PIX_FMT_YUV422P10LE, kWidth, kHeight);
  AVPacket* packet = av_packet_alloc();
  if (enc == nullptr || !EncodeOnce(enc, frame, packet)) {
    state.SkipWithError("no ProRes encoder");
    return;
  }
  StreamsDataVideoImage source, target;
  Fill(source, packet->data, static_cast<size_t>(packet->size), Code("apch"), 0);
  AVCodecContext* dec = OpenDecoder(AV_CODEC_ID_PRORES);
  Compare(
      state,
      [&] {
        target.SetType(4, static_cast<long long>(Code("2vuy")));
        return codec.Do(source, target) == 0;
      },
      [&] { return dec && DecodeOnce(dec, packet, frame); });
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avcodec_free_context(&dec);
}
BENCHMARK(BM_VtDecodeProResHq)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
