/*
 * Checks one of our conversions against libavcodec's on a generated picture, then times the two
 * side by side. CompareEncode and CompareDecode prepare the input, run each side once and compare
 * the resulting 2vuy pictures; only if no error was recorded do they hand both sides to Compare
 * for timing. Failures travel through the benchmark state, whose error flag stops the later steps.
 * The encoder and frame passed in stay the caller's to free, while packets, scalers and decoders
 * made here are freed here.
 */
#include "benchcodec.h"

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <string>

#include "vyxbenchlines.h"

namespace benchcodec {

namespace {
double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A frame's 2vuy lines, rowBytes apart, as width * 2 bytes a line.
std::vector<uint8_t> Lines2vuy(const uint8_t* data, size_t size, size_t rowBytes, int width, int height) {
  // 2vuy holds two bytes a pixel, so a 1920-pixel line is 3840 bytes.
  const size_t line = static_cast<size_t>(width) * 2;
  // A record with no line length is taken as tightly packed.
  if (rowBytes == 0) rowBytes = line;
  std::vector<uint8_t> out;
  // Stops before a line that would run past size. A short buffer thus gives a short result, which
  // the caller notices by comparing sizes: 1079 whole lines of 1920 pixels give 4143360 bytes, not
  // 4147200.
  for (int y = 0; y < height && y * rowBytes + line <= size; ++y)
    out.insert(out.end(), data + y * rowBytes, data + y * rowBytes + line);
  return out;
}

// Our picture out of a record, as packed 2vuy lines.
std::vector<uint8_t> Lines2vuy(StreamsDataVideoImage& image, int width, int height) {
  const auto* data = static_cast<const uint8_t*>(image.QueryPointer(8));
  // An empty result fails the caller's size comparison, so a missing buffer is reported rather
  // than read.
  if (data == nullptr) return {};
  return Lines2vuy(data, static_cast<size_t>(image.QueryInt64(10)), static_cast<size_t>(image.QueryInt64(5)), width,
                   height);
}

// A coded frame through libavcodec's decoder and libswscale to 2vuy; empty
// when it does not decode.
std::vector<uint8_t> Decoded2vuy(AVCodecID id, const uint8_t* data, size_t size, int width, int height) {
  std::vector<uint8_t> out;
  // A new decoder for each call, so nothing carries over from a frame decoded earlier.
  AVCodecContext* dec = OpenDecoder(id);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // The bytes are copied into a packet from av_new_packet because libavcodec's readers may run
  // past the end of the data, and this call adds the padding they need.
  if (dec && av_new_packet(packet, static_cast<int>(size)) == 0) {
    std::memcpy(packet->data, data, size);
    // One packet must give one frame at once, as the decoder is never flushed. A frame of another
    // size counts as not decoded.
    if (avcodec_send_packet(dec, packet) == 0 && avcodec_receive_frame(dec, frame) == 0 && frame->width == width &&
        frame->height == height) {
      SwsContext* sws = sws_getContext(width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                                       AV_PIX_FMT_UYVY422, SWS_POINT, nullptr, nullptr, nullptr);
      if (sws) {
        // Sized only once the scaler exists, so each failure before this point returns an empty
        // vector.
        out.resize(static_cast<size_t>(width) * 2 * height);
        // UYVY422 is a single packed plane, so only the first pointer and stride are used.
        uint8_t* to[4] = {out.data(), nullptr, nullptr, nullptr};
        const int stride[4] = {width * 2, 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, height, to, stride);
        sws_freeContext(sws);
      }
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&dec);
  return out;
}

// Compares only the length both share, so callers check the sizes first. The larger byte is always
// the minuend: 10 against 250 gives 240, where a negative difference would turn into a huge
// unsigned value.
uint64_t LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  uint64_t worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max<uint64_t>(worst, a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]);
  return worst;
}

void NoCheck(benchmark::State& state, const char* what, const char* why) {
  // The benchmark library may call a benchmark function several times while it settles the
  // iteration count. Remembering the last name keeps the message from being repeated on each call.
  static std::string printed;
  if (printed != what) std::fprintf(stderr, "check %s: DIFFERS from the yardstick's (%s)\n", what, why);
  printed = what;
  state.SkipWithError((std::string(what) + ": " + why).c_str());
}

// Our coded or decoded frame holds bytes.
bool HasBytes(StreamsDataVideoImage& image) {
  return image.QueryPointer(8) != nullptr && image.QueryInt64(10) > 0;
}
}  // namespace

// Writes two pixels at a time as Cb, Y, Cr, Y, so width must be even. The values come from the
// position alone, so every call with the same size gives the same picture.
std::vector<uint8_t> Picture2vuy(int width, int height) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * 2 * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; x += 2) {
      uint8_t* q = &p[(static_cast<size_t>(y) * width + x) * 2];
      // Stays within the video range for chroma: at x = 1918 of 1920 the ramp adds 223, giving
      // 239.
      q[0] = static_cast<uint8_t>(16 + (x * 224 / width));
      q[1] = static_cast<uint8_t>(16 + ((x + y) * 219 / (width + height)));
      q[2] = static_cast<uint8_t>(16 + (y * 224 / height));
      // The second luma sample of each pair follows an XOR pattern instead of the ramp, which
      // gives the coders fine detail to work on. The masked value 0 to 255 is scaled to 0 to 219,
      // so the result lies between 16 and 235.
      q[3] = static_cast<uint8_t>(16 + (((x + 1) ^ y) & 0xFF) * 219 / 255);
    }
  return p;
}

AVFrame* PlanarPicture(AVPixelFormat format, int width, int height) {
  AVFrame* f = av_frame_alloc();
  f->format = format;
  f->width = width;
  f->height = height;
  // Format and size must be set before this call, which derives the planes from them. Lines may be
  // padded, so the loops below step by linesize and not by width.
  av_frame_get_buffer(f, 0);
  // Any format other than 8-bit YUV422P is written as 10 bits in 16-bit words, so only those two
  // layouts may be passed.
  const bool ten = format != AV_PIX_FMT_YUV422P;
  const std::vector<uint8_t> src = Picture2vuy(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; x += 2) {
      const uint8_t* q = &src[(static_cast<size_t>(y) * width + x) * 2];
      // Reorders the packed Cb, Y, Cr, Y bytes into both luma samples, then Cb, then Cr.
      const int values[4] = {q[1], q[3], q[0], q[2]};
      if (ten) {
        // linesize counts bytes, so the line offset is added before the cast to 16-bit samples.
        uint16_t* Y = reinterpret_cast<uint16_t*>(f->data[0] + y * f->linesize[0]);
        uint16_t* U = reinterpret_cast<uint16_t*>(f->data[1] + y * f->linesize[1]);
        uint16_t* V = reinterpret_cast<uint16_t*>(f->data[2] + y * f->linesize[2]);
        // Two bits up turns the 8-bit levels into their 10-bit equals: 16 becomes 64 and 235
        // becomes 940.
        Y[x] = static_cast<uint16_t>(values[0] << 2);
        Y[x + 1] = static_cast<uint16_t>(values[1] << 2);
        // The chroma planes are half as wide, with one sample for each pair of pixels.
        U[x / 2] = static_cast<uint16_t>(values[2] << 2);
        V[x / 2] = static_cast<uint16_t>(values[3] << 2);
      } else {
        f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(values[0]);
        f->data[0][y * f->linesize[0] + x + 1] = static_cast<uint8_t>(values[1]);
        f->data[1][y * f->linesize[1] + x / 2] = static_cast<uint8_t>(values[2]);
        f->data[2][y * f->linesize[2] + x / 2] = static_cast<uint8_t>(values[3]);
      }
    }
  return f;
}

void Compare(benchmark::State& state, const std::function<bool()>& ours, const std::function<bool()>& yardstick) {
  // Each side gets its own sum because an iteration runs both, so the library's own time per
  // iteration covers the two together.
  double oursSeconds = 0, yardSeconds = 0;
  int64_t frames = 0;
  // The first frame of each sets up coders and caches; it is not timed.
  if (!ours() || !yardstick()) {
    state.SkipWithError("the first conversion failed");
    return;
  }
  // The order alternates, so neither side always finds the other's data in
  // the caches.
  auto timed = [](const std::function<bool()>& fn, double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = fn();
    *seconds += Seconds(start);
    return ok;
  };
  for (auto _ : state) {
    // Even frames run ours first and odd frames the yardstick first; the yardstick call sits
    // between the two possible places for ours.
    const bool oursFirst = frames % 2 == 0;
    if (oursFirst && !timed(ours, &oursSeconds)) {
      state.SkipWithError("our conversion failed");
      return;
    }
    if (!timed(yardstick, &yardSeconds)) {
      state.SkipWithError("libavcodec failed");
      return;
    }
    if (!oursFirst && !timed(ours, &oursSeconds)) {
      state.SkipWithError("our conversion failed");
      return;
    }
    ++frames;
  }
  // Keeps the divisions below from dividing by zero when nothing was timed.
  if (frames == 0 || oursSeconds <= 0 || yardSeconds <= 0) return;
  state.counters["fps"] = frames / oursSeconds;
  state.counters["lavc_fps"] = frames / yardSeconds;
  // For example, 10 ms of ours against 20 ms of the yardstick gives 0.5.
  state.counters["time_vs_lavc"] = oursSeconds / yardSeconds;
  // One frame period at 59.94 Hz, and how many of our frames fit in it.
  state.counters["period_5994_ms"] = 1001.0 / 60.0;
  // The period is about 16.68 ms, so at 4 ms a frame about 4.17 of our frames fit.
  state.counters["frames_per_5994_period"] = (1001.0 / 60000.0) / (oursSeconds / frames);
}

// Returns null if the encoder is not built in or does not open. The caller frees the context and
// whatever is left in options.
AVCodecContext* OpenEncoder(const char* name, AVPixelFormat format, int width, int height, AVDictionary** options,
                            int64_t bitRate, bool interlaced, AVRational timeBase) {
  const AVCodec* c = avcodec_find_encoder_by_name(name);
  if (c == nullptr) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(c);
  ctx->width = width;
  ctx->height = height;
  ctx->pix_fmt = format;
  ctx->time_base = timeBase;
  // The frame rate is the time base turned over: the default 1001/30000 gives 30000/1001, about
  // 29.97 Hz.
  ctx->framerate = AVRational{timeBase.den, timeBase.num};
  ctx->bit_rate = bitRate;
  // Zero lets libavcodec choose the number of threads.
  ctx->thread_count = 0;
  // Slice threads split the work inside one frame. Frame threads would hold frames back, and
  // EncodeOnce, which expects a packet straight after each frame, would fail.
  ctx->thread_type = FF_THREAD_SLICE;
  if (interlaced) ctx->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
  // Freeing also sets ctx to null, so the return below reports the failure.
  if (avcodec_open2(ctx, c, options) < 0) avcodec_free_context(&ctx);
  return ctx;
}

// No size or format is set, as the decoder takes them from the coded frame. Null means that it is
// absent or did not open.
AVCodecContext* OpenDecoder(AVCodecID id) {
  const AVCodec* c = avcodec_find_decoder(id);
  if (c == nullptr) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(c);
  ctx->thread_count = 0;
  ctx->thread_type = FF_THREAD_SLICE;
  if (avcodec_open2(ctx, c, nullptr) < 0) avcodec_free_context(&ctx);
  return ctx;
}

// Sends one frame and expects its packet at once; an encoder that asks for more input first counts
// as a failure.
bool EncodeOnce(AVCodecContext* ctx, AVFrame* frame, AVPacket* packet) {
  if (avcodec_send_frame(ctx, frame) < 0) return false;
  const bool ok = avcodec_receive_packet(ctx, packet) == 0;
  return ok;
}

bool DecodeOnce(AVCodecContext* ctx, AVPacket* packet, AVFrame* frame) {
  if (avcodec_send_packet(ctx, packet) < 0) return false;
  const bool ok = avcodec_receive_frame(ctx, frame) == 0;
  av_frame_unref(frame);
  return ok;
}

// Puts the first character in the highest byte, so "2vuy" becomes 0x32767579.
uint32_t Code(const char* s) {
  return static_cast<uint32_t>(s[0]) << 24 | static_cast<uint32_t>(s[1]) << 16 | static_cast<uint32_t>(s[2]) << 8 |
         static_cast<uint32_t>(s[3]);
}

void Fill(StreamsDataVideoImage& image, const void* data, size_t size, uint32_t fourcc, int width, int height,
          size_t rowBytes) {
  image.SetType(1, static_cast<long long>(width));
  image.SetType(2, static_cast<long long>(height));
  image.SetType(4, static_cast<long long>(fourcc));
  image.SetType(5, static_cast<long long>(rowBytes));
  // The size is set before the pointer is asked for, because the copy then writes that many bytes
  // through it.
  image.SetType(10, static_cast<long long>(size));
  std::memcpy(image.QueryPointer(8), data, size);
}

// encoder may be null: the yardstick then fails and Compare records the error.
void CompareEncode(benchmark::State& state, StreamsCodec& codec, const char* from, const char* to, int width,
                   int height, AVCodecContext* encoder, AVFrame* frame) {
  const std::vector<uint8_t> picture = Picture2vuy(width, height);
  StreamsDataVideoImage source, target;
  Fill(source, picture.data(), picture.size(), Code(from), width, height, static_cast<size_t>(width) * 2);
  AVPacket* packet = av_packet_alloc();
  // Ours takes 2vuy; so does the yardstick, which converts it to the
  // encoder's planar format first (libswscale) as part of its work.
  SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_UYVY422, width, height,
                                   static_cast<AVPixelFormat>(frame->format), SWS_POINT, nullptr, nullptr, nullptr);
  const auto ours = [&] {
    // The wanted format is set before every call, because the same target record also receives the
    // result.
    target.SetType(4, static_cast<long long>(Code(to)));
    return codec.Do(source, target) == 0 && HasBytes(target);
  };
  // keep: the packet stays for the check.
  const auto yardstick = [&](bool keep) {
    const uint8_t* in[4] = {picture.data(), nullptr, nullptr, nullptr};
    const int inStride[4] = {width * 2, 0, 0, 0};
    // The encoder may still hold a reference to the previous frame's buffers. Making the frame
    // writable gives it new ones where needed, so that data is not overwritten.
    if (!sws || av_frame_make_writable(frame) < 0) return false;
    const bool ok = sws_scale(sws, in, inStride, 0, height, frame->data, frame->linesize) == height && encoder &&
                    EncodeOnce(encoder, frame, packet) && packet->size > 0;
    // Timed runs drop the packet straight away; only the check needs its bytes.
    if (!keep) av_packet_unref(packet);
    return ok;
  };
  // Both frames decoded by libavcodec and compared: each may be as far from
  // the picture as libavcodec's own frame is, so they may differ by twice
  // its largest coding error.
  const std::string what = std::string(from) + " to " + to + ", both decoded by libavcodec";
  if (ours() && yardstick(true)) {
    // Both coded frames go through the same decoder, so the differences come from the encoders.
    const std::vector<uint8_t> theirs = Decoded2vuy(encoder->codec_id, packet->data, size_t(packet->size), width, height);
    av_packet_unref(packet);
    const auto* coded = static_cast<const uint8_t*>(target.QueryPointer(8));
    const std::vector<uint8_t> mine =
        coded ? Decoded2vuy(encoder->codec_id, coded, size_t(target.QueryInt64(10)), width, height)
              : std::vector<uint8_t>();
    // Decoded2vuy returns an empty vector on failure, so a size comparison is enough to tell which
    // side did not decode.
    if (theirs.size() != picture.size())
      NoCheck(state, what.c_str(), "libavcodec does not decode its own frame");
    else if (mine.size() != picture.size())
      NoCheck(state, what.c_str(), "libavcodec does not decode our frame");
    else if (!vyxbench::CheckOutput(state, (what + ", twice libavcodec's own largest error allowed").c_str(),
                                    mine.data(), theirs.data(), mine.size(), vyxbench::Samples(),
                                    2 * LargestDifference(theirs, picture)))
      state.SkipWithError((what + ": ours differs").c_str());
  }
  // If either side failed in the check run, no error is recorded yet; Compare runs both again and
  // reports it.
  if (!state.error_occurred()) Compare(state, ours, [&] { return yardstick(false); });
  sws_freeContext(sws);
  av_packet_free(&packet);
}

void CompareDecode(benchmark::State& state, StreamsCodec& codec, const char* code, const char* to, int width,
                   int height, AVCodecContext* encoder, AVFrame* frame, AVCodecID decoder) {
  AVPacket* packet = av_packet_alloc();
  // The encoder is used once, outside the timing, to make the stream that both sides decode.
  if (encoder == nullptr || !EncodeOnce(encoder, frame, packet)) {
    state.SkipWithError("libavcodec cannot code the format");
    av_packet_free(&packet);
    return;
  }
  StreamsDataVideoImage source, target;
  // A coded frame has no lines, so its row length is given as 0.
  Fill(source, packet->data, static_cast<size_t>(packet->size), Code(code), width, height, 0);
  AVCodecContext* dec = OpenDecoder(decoder);
  // Ours gives 2vuy; so does the yardstick, which converts the decoder's
  // planar output (libswscale) as part of its work.
  std::vector<uint8_t> packed(static_cast<size_t>(width) * 2 * height);
  // Created at the first decoded frame, since the decoder's pixel format is known only then. Later
  // frames reuse it while the format stays the same.
  SwsContext* sws = nullptr;
  const auto ours = [&] {
    target.SetType(4, static_cast<long long>(Code(to)));
    return codec.Do(source, target) == 0 && HasBytes(target);
  };
  // A frame of the picture's size, every line of it converted.
  const auto yardstick = [&] {
    // Sending leaves the caller's packet intact, so the same one serves each iteration. The
    // decoder writes into frame, which replaces the picture that was encoded from it.
    if (!dec || avcodec_send_packet(dec, packet) < 0 || avcodec_receive_frame(dec, frame) != 0) return false;
    sws = sws_getCachedContext(sws, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                               AV_PIX_FMT_UYVY422, SWS_POINT, nullptr, nullptr, nullptr);
    uint8_t* out[4] = {packed.data(), nullptr, nullptr, nullptr};
    const int outStride[4] = {width * 2, 0, 0, 0};
    const bool ok = sws && frame->width == width && frame->height == height &&
                    sws_scale(sws, frame->data, frame->linesize, 0, height, out, outStride) == height;
    // Gives the picture's buffers back after each frame, so the decoder can use them again.
    av_frame_unref(frame);
    return ok;
  };
  // Two decoders of one stream: 1 apart for the inverse transform's
  // rounding, 1 more for the step down to 8 bits.
  const std::string what = std::string(code) + " to " + to;
  if (ours() && yardstick()) {
    // Drops any padding at the line ends, so our picture can be compared byte for byte with the
    // packed yardstick.
    const std::vector<uint8_t> mine = Lines2vuy(target, width, height);
    if (mine.size() != packed.size())
      NoCheck(state, what.c_str(), "our frame is not a whole 2vuy picture");
    else if (!vyxbench::CheckOutput(state, what.c_str(), mine.data(), packed.data(), packed.size(),
                                    vyxbench::Samples(), 2))
      state.SkipWithError((what + ": ours differs").c_str());
  }
  if (!state.error_occurred()) Compare(state, ours, yardstick);
  sws_freeContext(sws);
  av_packet_free(&packet);
  // Only the decoder is freed here, as it was opened here; encoder and frame go back to the
  // caller.
  avcodec_free_context(&dec);
}

}  // namespace benchcodec
