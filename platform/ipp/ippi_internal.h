// Argument checks and small helpers shared by the primitives.
#pragma once

#include "vyxippi.h"

#include <algorithm>

namespace vyxipp {

inline bool BadSize(IppiSize s) { return s.width <= 0 || s.height <= 0; }

inline Ipp8u Clamp8(int v) { return static_cast<Ipp8u>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

inline const Ipp8u* Row(const Ipp8u* base, int step, int y) { return base + static_cast<long>(step) * y; }
inline Ipp8u* Row(Ipp8u* base, int step, int y) { return base + static_cast<long>(step) * y; }

// The usual checks of a primitive with one source and one destination.
inline IppStatus CheckSrcDst(const void* src, int srcStep, const void* dst, int dstStep, IppiSize roi) {
  if (src == nullptr || dst == nullptr) return ippStsNullPtrErr;
  if (BadSize(roi)) return ippStsSizeErr;
  if (srcStep <= 0 || dstStep <= 0) return ippStsStepErr;
  return ippStsNoErr;
}

}  // namespace vyxipp
