// libswscale over one packed frame, and a frame of varied bytes, for the
// benchmarks that measure image code beside it.
#pragma once

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vyxbench {

struct Sws {
  Sws(int sw, int sh, AVPixelFormat from, int dw, int dh, AVPixelFormat to, int flags)
      : ctx(sws_getContext(sw, sh, from, dw, dh, to, flags, nullptr, nullptr, nullptr)), h(sh) {}
  ~Sws() { sws_freeContext(ctx); }
  Sws(const Sws&) = delete;
  Sws& operator=(const Sws&) = delete;
  void operator()(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep) const {
    const uint8_t* s[4] = {src, nullptr, nullptr, nullptr};
    int ss[4] = {srcStep, 0, 0, 0};
    uint8_t* d[4] = {dst, nullptr, nullptr, nullptr};
    int ds[4] = {dstStep, 0, 0, 0};
    sws_scale(ctx, s, ss, 0, h, d, ds);
  }
  SwsContext* ctx;
  int h;
};

inline std::vector<uint8_t> VariedFrame(size_t bytes) {
  std::vector<uint8_t> f(bytes);
  for (size_t i = 0; i < bytes; ++i) f[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
  return f;
}

}  // namespace vyxbench
