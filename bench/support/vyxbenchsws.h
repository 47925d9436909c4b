// libswscale over one packed frame, a frame of varied bytes, and pinning of
// the whole process to a number of processors, for the benchmarks that
// measure image code beside it at equal threads.
#pragma once

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <dirent.h>
#include <sched.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vyxbench {

struct Sws {
  // threads: libswscale's own slice threads (1: none). They run only through
  // sws_scale_frame(): sws_scale() converts on the calling thread whatever
  // the setting, so every conversion here goes through frames.
  Sws(int sw, int sh, AVPixelFormat from, int dw, int dh, AVPixelFormat to, int flags, int threads = 1)
      : ctx(sws_alloc_context()), w(sw), h(sh), outW(dw), outH(dh), srcFormat(from), dstFormat(to),
        src(av_frame_alloc()), dst(av_frame_alloc()) {
    av_opt_set_int(ctx, "srcw", sw, 0);
    av_opt_set_int(ctx, "srch", sh, 0);
    av_opt_set_int(ctx, "src_format", from, 0);
    av_opt_set_int(ctx, "dstw", dw, 0);
    av_opt_set_int(ctx, "dsth", dh, 0);
    av_opt_set_int(ctx, "dst_format", to, 0);
    av_opt_set_int(ctx, "sws_flags", flags, 0);
    av_opt_set_int(ctx, "threads", threads, 0);
    if (sws_init_context(ctx, nullptr, nullptr) < 0) {
      sws_freeContext(ctx);
      ctx = nullptr;
    }
  }
  ~Sws() {
    av_frame_free(&src);
    av_frame_free(&dst);
    sws_freeContext(ctx);
  }
  Sws(const Sws&) = delete;
  Sws& operator=(const Sws&) = delete;
  // Y'CbCr on either side in the BT.709 matrix (libswscale's default is
  // BT.601), video range; RGB full range.
  void UseBt709() {
    if (!ctx) return;
    int* inv;
    int* table;
    int srcRange, dstRange, brightness, contrast, saturation;
    sws_getColorspaceDetails(ctx, &inv, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(ctx, bt709, srcRange, bt709, dstRange, brightness, contrast, saturation);
  }
  // One packed frame to another.
  bool operator()(const uint8_t* from, int srcStep, uint8_t* to, int dstStep) const {
    const uint8_t* s[4] = {from, nullptr, nullptr, nullptr};
    const int ss[4] = {srcStep, 0, 0, 0};
    uint8_t* d[4] = {to, nullptr, nullptr, nullptr};
    const int ds[4] = {dstStep, 0, 0, 0};
    return Scale(s, ss, d, ds);
  }
  // Planes in, planes out, on libswscale's threads. The frames borrow the
  // caller's memory: a buffer that frees nothing stands for it, so that
  // libswscale references the planes rather than copying them.
  // A call that converted nothing (no context, or libswscale refused the
  // frames) answers false and counts in failures, so that a benchmark fails
  // rather than time it as a fast call.
  bool Scale(const uint8_t* const s[4], const int ss[4], uint8_t* const d[4], const int ds[4]) const {
    if (!ctx) return ++failures, false;
    Borrow(src, s, ss, w, h, srcFormat);
    Borrow(dst, d, ds, outW, outH, dstFormat);
    const bool ok = sws_scale_frame(ctx, dst, src) >= 0;
    av_frame_unref(src);
    av_frame_unref(dst);
    if (!ok) ++failures;
    return ok;
  }
  SwsContext* ctx;
  mutable long failures = 0;
  int w, h, outW, outH;
  AVPixelFormat srcFormat, dstFormat;

private:
  static void Borrow(AVFrame* f, const uint8_t* const planes[4], const int steps[4], int fw, int fh,
                     AVPixelFormat format) {
    static uint8_t unused;
    f->buf[0] = av_buffer_create(&unused, 1, [](void*, uint8_t*) {}, nullptr, 0);
    for (int i = 0; i < 4; ++i) {
      f->data[i] = const_cast<uint8_t*>(planes[i]);
      f->linesize[i] = steps[i];
    }
    f->width = fw;
    f->height = fh;
    f->format = format;
  }
  AVFrame* src;
  AVFrame* dst;
};

inline std::vector<uint8_t> VariedFrame(size_t bytes) {
  std::vector<uint8_t> f(bytes);
  for (size_t i = 0; i < bytes; ++i) f[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
  return f;
}

// While it lives, every thread of the process (our worker pool and
// libswscale's threads alike) runs on the first n processors it may use, so
// that both sides of a comparison have the same number of processors.
class PinnedTo {
public:
  explicit PinnedTo(int n) {
    CPU_ZERO(&mBefore);
    sched_getaffinity(0, sizeof mBefore, &mBefore);
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
      if (CPU_ISSET(cpu, &mBefore)) CPU_SET(cpu, &pinned), ++taken;
    Apply(pinned);
  }
  ~PinnedTo() { Apply(mBefore); }
  PinnedTo(const PinnedTo&) = delete;
  PinnedTo& operator=(const PinnedTo&) = delete;

private:
  static void Apply(const cpu_set_t& set) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return;
    while (dirent* e = readdir(tasks))
      if (e->d_name[0] != '.') sched_setaffinity(std::atoi(e->d_name), sizeof set, &set);
    closedir(tasks);
  }
  cpu_set_t mBefore;
};

}  // namespace vyxbench
