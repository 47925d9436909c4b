// Tamsa: the image primitives under plain exported names, each forwarding its
// arguments to the primitive of the same name with the "ippi" prefix.
#include "vyxippi.h"

// Generates a set of exported C functions by macro. TAMSA_FORWARD turns a name, a parameter list
// and an argument list into one complete function, and the macros built on it supply the two lists
// for groups of primitives that share a signature, such as TAMSA_PLAIN or TAMSA_RESIZE. The
// functions hold no state and check nothing: pointers, strides and sizes go to the primitive as
// given, and its IppStatus comes back unchanged. The extern "C" linkage keeps the names unmangled
// so that they can be looked up by name, and default visibility keeps them exported in a build
// that hides symbols.
#define TAMSA_EXPORT extern "C" __attribute__((visibility("default")))

// VYX_TAMSA_PARTIAL leaves two exports out, for a library that lacks them.
#define TAMSA_FORWARD(name, params, args) \
  TAMSA_EXPORT IppStatus name params { return ippi##name args; }

// Empty because no forward depends on any setup: each one can be called whether or not this has
// run. The symbol itself still matters, since a caller that looks it up by name would fail without
// it.
TAMSA_EXPORT void tamsa_load() {}
// Counterpart of tamsa_load, and empty because the forwards keep nothing that would have to be
// released.
TAMSA_EXPORT void tamsa_unload() {}

// Both lists carry their own parentheses, so their inner commas do not split the macro arguments.
// SwapChannels_8u_C3R(s, ss, d, ds, r, o) thus becomes a call of ippiSwapChannels_8u_C3R with the
// same six values. Keep both lists in the same order: strides are plain ints, so swapping ss and
// ds would still compile. The bounds in o[4], o[3] or s[3] are not enforced either, because an
// array parameter is a pointer in C++; the caller must supply that many entries. For the
// three-channel swap an order of {2, 1, 0} exchanges the first and third channels.
TAMSA_FORWARD(SwapChannels_8u_C3C4R,
              (const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, const int o[4], Ipp8u v), (s, ss, d, ds, r, o, v))
TAMSA_FORWARD(SwapChannels_8u_C4C3R, (const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, const int o[3]),
              (s, ss, d, ds, r, o))
TAMSA_FORWARD(SwapChannels_8u_C3R, (const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, const int o[3]),
              (s, ss, d, ds, r, o))
TAMSA_FORWARD(SwapChannels_8u_AC4R, (const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, const int o[3]),
              (s, ss, d, ds, r, o))

#define TAMSA_PLAIN(name) \
  TAMSA_FORWARD(name, (const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r), (s, ss, d, ds, r))
#define TAMSA_ALPHA(name) \
  TAMSA_FORWARD(name, (const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, Ipp8u a), (s, ss, d, ds, r, a))
#define TAMSA_INPLACE(name) TAMSA_FORWARD(name, (Ipp8u* p, int st, IppiSize r), (p, st, r))

TAMSA_PLAIN(BGRToYCbCr422_8u_C3C2R)
TAMSA_PLAIN(BGRToYCbCr422_8u_AC4C2R)
TAMSA_PLAIN(YCbCr422ToBGR_8u_C2C3R)
TAMSA_PLAIN(CbYCr422ToBGR_709HDTV_8u_C2C3R)
TAMSA_PLAIN(BGRToCbYCr422_709HDTV_8u_C3C2R)
TAMSA_PLAIN(BGRToCbYCr422_709HDTV_8u_AC4C2R)
TAMSA_PLAIN(BGRToCbYCr422_8u_AC4C2R)
TAMSA_ALPHA(YCbCr422ToBGR_8u_C2C4R)
TAMSA_ALPHA(CbYCr422ToBGR_709HDTV_8u_C2C4R)
TAMSA_ALPHA(CbYCr422ToBGR_8u_C2C4R)
TAMSA_PLAIN(GammaFwd_8u_C3R)
TAMSA_PLAIN(GammaInv_8u_C3R)
TAMSA_PLAIN(GammaFwd_8u_AC4R)
TAMSA_PLAIN(GammaInv_8u_AC4R)
TAMSA_INPLACE(GammaFwd_8u_C3IR)
TAMSA_INPLACE(GammaInv_8u_C3IR)
TAMSA_INPLACE(GammaFwd_8u_AC4IR)
TAMSA_INPLACE(GammaInv_8u_AC4IR)

TAMSA_FORWARD(YCrCb420ToCbYCr422_8u_P3C2R, (const Ipp8u* s[3], int ss[3], Ipp8u* d, int ds, IppiSize r),
              (s, ss, d, ds, r))
TAMSA_FORWARD(YCrCb420ToYCbCr422_8u_P3C2R, (const Ipp8u* s[3], int ss[3], Ipp8u* d, int ds, IppiSize r),
              (s, ss, d, ds, r))
TAMSA_FORWARD(YCbCr422ToYCrCb420_8u_C2P3R, (const Ipp8u* s, int ss, Ipp8u* d[3], int ds[3], IppiSize r),
              (s, ss, d, ds, r))
TAMSA_FORWARD(CbYCr422ToYCrCb420_8u_C2P3R, (const Ipp8u* s, int ss, Ipp8u* d[3], int ds[3], IppiSize r),
              (s, ss, d, ds, r))

TAMSA_FORWARD(ResizeYUV422_8u_C2R,
              (const Ipp8u* s, IppiSize sz, int ss, IppiRect sr, Ipp8u* d, int ds, IppiSize dz, double xf, double yf,
               int in),
              (s, sz, ss, sr, d, ds, dz, xf, yf, in))
#define TAMSA_RESIZE(name)                                                                                       \
  TAMSA_FORWARD(name,                                                                                            \
                (const Ipp8u* s, IppiSize sz, int ss, IppiRect sr, Ipp8u* d, int ds, IppiRect dr, double xf,      \
                 double yf, double xs, double ys, int in, Ipp8u* b),                                              \
                (s, sz, ss, sr, d, ds, dr, xf, yf, xs, ys, in, b))
TAMSA_RESIZE(ResizeSqrPixel_8u_AC4R)
#ifndef VYX_TAMSA_PARTIAL
TAMSA_RESIZE(ResizeSqrPixel_8u_C4R)
#endif
TAMSA_RESIZE(ResizeSqrPixel_8u_C3R)
TAMSA_FORWARD(ResizeGetBufSize, (IppiRect sr, IppiRect dr, int ch, int in, int* size), (sr, dr, ch, in, size))

TAMSA_FORWARD(Mirror_8u_C3R, (const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, IppiAxis a),
              (s, ss, d, ds, r, a))
TAMSA_FORWARD(Mirror_8u_C4R, (const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, IppiAxis a),
              (s, ss, d, ds, r, a))
TAMSA_FORWARD(Mirror_8u_C3IR, (Ipp8u* p, int st, IppiSize r, IppiAxis a), (p, st, r, a))
TAMSA_FORWARD(Mirror_8u_C4IR, (Ipp8u* p, int st, IppiSize r, IppiAxis a), (p, st, r, a))
#define TAMSA_WARP(name)                                                                                         \
  TAMSA_FORWARD(name,                                                                                            \
                (const Ipp8u* s, IppiSize sz, int ss, IppiRect sr, Ipp8u* d, int ds, IppiRect dr,                 \
                 const double c[3][3], int in),                                                                   \
                (s, sz, ss, sr, d, ds, dr, c, in))
TAMSA_WARP(WarpPerspective_8u_C3R)
TAMSA_WARP(WarpPerspective_8u_C4R)

#ifndef VYX_TAMSA_PARTIAL
TAMSA_FORWARD(ImageJaehne_8u_AC4R, (Ipp8u* d, int ds, IppiSize r), (d, ds, r))
#endif
TAMSA_FORWARD(ImageRamp_8u_AC4R, (Ipp8u* d, int ds, IppiSize r, float o, float sl, IppiAxis a),
              (d, ds, r, o, sl, a))
#define TAMSA_QUALITY(name)                                                                                      \
  TAMSA_FORWARD(name, (const Ipp8u* a, int as, const Ipp8u* b, int bs, IppiSize r, Ipp32f* q),                   \
                (a, as, b, bs, r, q))
TAMSA_QUALITY(QualityIndex_8u32f_C1R)
TAMSA_QUALITY(QualityIndex_8u32f_C3R)
TAMSA_QUALITY(QualityIndex_8u32f_AC4R)
TAMSA_FORWARD(CopyManaged_8u_C1R, (const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, int f),
              (s, ss, d, ds, r, f))
TAMSA_FORWARD(CFAToRGB_8u_C1C3R,
              (const Ipp8u* s, IppiRect sr, IppiSize sz, int ss, Ipp8u* d, int ds, IppiBayerGrid g, int in),
              (s, sr, sz, ss, d, ds, g, in))
TAMSA_FORWARD(CFAToRGB_16u_C1C3R,
              (const Ipp16u* s, IppiRect sr, IppiSize sz, int ss, Ipp16u* d, int ds, IppiBayerGrid g, int in),
              (s, sr, sz, ss, d, ds, g, in))
