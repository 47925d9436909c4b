// libswscale over one packed frame, a frame of varied bytes, and pinning of
// the whole process to a number of processors, for the benchmarks that
// measure image code beside it at equal threads.
#pragma once

extern "C" {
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
  // threads: libswscale's own slice threads (1: none).
  Sws(int sw, int sh, AVPixelFormat from, int dw, int dh, AVPixelFormat to, int flags, int threads = 1)
      : ctx(sws_alloc_context()), h(sh) {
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
  ~Sws() { sws_freeContext(ctx); }
  Sws(const Sws&) = delete;
  Sws& operator=(const Sws&) = delete;
  void operator()(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep) const {
    const uint8_t* s[4] = {src, nullptr, nullptr, nullptr};
    int ss[4] = {srcStep, 0, 0, 0};
    uint8_t* d[4] = {dst, nullptr, nullptr, nullptr};
    int ds[4] = {dstStep, 0, 0, 0};
    if (ctx) sws_scale(ctx, s, ss, 0, h, d, ds);
  }
  SwsContext* ctx;
  int h;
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
