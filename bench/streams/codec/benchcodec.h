// Shared pieces of the codec benchmarks: a 1080p picture, timing of one of
// our conversions beside libavcodec doing the same coding in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

namespace benchcodec {

constexpr int kWidth = 1920, kHeight = 1080;

// A smooth moving picture in 8-bit 4:2:2 ('2vuy'), packed lines.
std::vector<uint8_t> Picture2vuy(int width, int height);
// The same picture as planar 4:2:2 in the frame's format (8 or 10 bits).
AVFrame* PlanarPicture(AVPixelFormat format, int width, int height);

// Runs ours and the yardstick alternately, once each per iteration, and
// reports frames per second of both, their ratio and the 59.94 Hz period.
void Compare(benchmark::State& state, const std::function<bool()>& ours, const std::function<bool()>& yardstick);

// A libavcodec encoder or decoder opened for the picture.
AVCodecContext* OpenEncoder(const char* name, AVPixelFormat format, int width, int height, AVDictionary** options,
                            int64_t bitRate = 0, bool interlaced = false);
AVCodecContext* OpenDecoder(AVCodecID id);
bool EncodeOnce(AVCodecContext* ctx, AVFrame* frame, AVPacket* packet);
bool DecodeOnce(AVCodecContext* ctx, AVPacket* packet, AVFrame* frame);

}  // namespace benchcodec
