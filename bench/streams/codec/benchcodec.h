// Shared pieces of the codec benchmarks: a 1080p picture, timing of one of
// our conversions beside libavcodec doing the same coding in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "streamscodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace benchcodec {

constexpr int kWidth = 1920, kHeight = 1080;

// A smooth moving picture in 8-bit 4:2:2 ('2vuy'), packed lines.
std::vector<uint8_t> Picture2vuy(int width, int height);
// The same picture as planar 4:2:2 in the frame's format (8 or 10 bits).
AVFrame* PlanarPicture(AVPixelFormat format, int width, int height);

// After one untimed frame of each, runs ours and the yardstick once each per
// iteration, in alternating order, and reports frames per second of both,
// their ratio (time_vs_lavc: our time over the yardstick's, below 1 faster)
// and the 59.94 Hz period.
void Compare(benchmark::State& state, const std::function<bool()>& ours, const std::function<bool()>& yardstick);

// A libavcodec encoder or decoder opened for the picture.
AVCodecContext* OpenEncoder(const char* name, AVPixelFormat format, int width, int height, AVDictionary** options,
                            int64_t bitRate = 0, bool interlaced = false,
                            AVRational timeBase = AVRational{1001, 30000});
AVCodecContext* OpenDecoder(AVCodecID id);
bool EncodeOnce(AVCodecContext* ctx, AVFrame* frame, AVPacket* packet);
bool DecodeOnce(AVCodecContext* ctx, AVPacket* packet, AVFrame* frame);

uint32_t Code(const char* fourcc);
// An image record holding a copy of the bytes.
void Fill(StreamsDataVideoImage& image, const void* data, size_t size, uint32_t fourcc, int width, int height,
          size_t rowBytes);
// Our conversion and libavcodec's encoder on the same 2vuy picture (the
// yardstick converting it to the encoder's planar format first).
void CompareEncode(benchmark::State& state, StreamsCodec& codec, const char* from, const char* to, int width,
                   int height, AVCodecContext* encoder, AVFrame* frame);
// Our conversion and libavcodec's decoder on the same coded frame, both
// ending in 2vuy (the yardstick converting the decoder's planar output).
void CompareDecode(benchmark::State& state, StreamsCodec& codec, const char* code, const char* to, int width,
                   int height, AVCodecContext* encoder, AVFrame* frame, AVCodecID decoder);

}  // namespace benchcodec
