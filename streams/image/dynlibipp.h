// Binds Tamsa's image primitives at run time. Each member calls the primitive
// of its name and answers its status, or -2 without a call when the library
// or the name is not there.
#pragma once

#include "streamsdynlib.h"
#include "vyxippi.h"

// The values have to match the kind column of the candidate table, since Open compares the two
// directly and also uses them to tell the 32-bit from the 64-bit rows.
enum IppPluginType { kIppPlugin32 = 0, kIppPlugin64 = 1 };

// Each wrapper hands Call a row number and the type of the matching ippi function. The type comes
// from decltype, which does not evaluate its operand, so the program needs the declarations in
// vyxippi.h but no link to the functions themselves. The compiler checks the arguments against
// that type, but it cannot check that the row names the same function.
class DynlibIpp : public StreamsDynlib {
public:
  // The first two size the tables in the .cpp file. An entry too many there fails to compile,
  // while one too few leaves a null at the end, so a count changes together with its table.
  enum { kFunctionCount = 45, kCandidateCount = 8, kNotBound = -2 };

  DynlibIpp();
  ~DynlibIpp() override;

  // Chosen when the argument is a plain int. It goes straight to the base and neither selects the
  // Tamsa tables nor sets m_opened; the overload for IppPluginType does both.
  bool Open(int kind) override { return StreamsDynlib::Open(kind); }
  void Close() override;
  virtual bool Open(IppPluginType kind);
  // True from a successful Open(IppPluginType) until Close. It says nothing about single names,
  // which are looked up at each call, so a caller still has to handle -2.
  bool IsOpened() const { return m_opened; }

  // The candidate files in the order they are tried, and the names by row.
  static const StreamsDynlibCandidate* Candidates();
  static const char* const* FunctionNames();

  // The name suffixes follow the IPP scheme: 8u is unsigned bytes, C3 and C4 are interleaved
  // channels, AC4 is four channels with alpha left out of the work, P3 is three planes, and R is a
  // region of the size given in r. Here o needs four entries, one for each output channel.
  IppStatus SwapChannels_8u_C3C4R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, const int o[4], Ipp8u v) {
    return Call<decltype(ippiSwapChannels_8u_C3C4R)>(0, s, ss, d, ds, r, o, v);
  }
  IppStatus SwapChannels_8u_C4C3R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, const int o[3]) {
    return Call<decltype(ippiSwapChannels_8u_C4C3R)>(1, s, ss, d, ds, r, o);
  }
  IppStatus SwapChannels_8u_C3R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, const int o[3]) {
    return Call<decltype(ippiSwapChannels_8u_C3R)>(2, s, ss, d, ds, r, o);
  }
  IppStatus SwapChannels_8u_AC4R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, const int o[3]) {
    return Call<decltype(ippiSwapChannels_8u_AC4R)>(3, s, ss, d, ds, r, o);
  }
  // The C2 side is packed 4:2:2, two bytes a pixel with chroma shared by two pixels. YCbCr stores
  // luma first, as YUY2 does, and CbYCr stores chroma first, as 2vuy does, so using the wrong one
  // of the pair exchanges brightness and colour.
  IppStatus BGRToYCbCr422_8u_C3C2R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiBGRToYCbCr422_8u_C3C2R)>(4, s, ss, d, ds, r);
  }
  IppStatus BGRToYCbCr422_8u_AC4C2R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiBGRToYCbCr422_8u_AC4C2R)>(5, s, ss, d, ds, r);
  }
  // The source has no alpha, so a supplies the value for the fourth channel of the output.
  IppStatus YCbCr422ToBGR_8u_C2C4R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, Ipp8u a) {
    return Call<decltype(ippiYCbCr422ToBGR_8u_C2C4R)>(6, s, ss, d, ds, r, a);
  }
  IppStatus YCbCr422ToBGR_8u_C2C3R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiYCbCr422ToBGR_8u_C2C3R)>(7, s, ss, d, ds, r);
  }
  IppStatus CbYCr422ToBGR_709HDTV_8u_C2C3R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiCbYCr422ToBGR_709HDTV_8u_C2C3R)>(8, s, ss, d, ds, r);
  }
  IppStatus CbYCr422ToBGR_709HDTV_8u_C2C4R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, Ipp8u a) {
    return Call<decltype(ippiCbYCr422ToBGR_709HDTV_8u_C2C4R)>(9, s, ss, d, ds, r, a);
  }
  IppStatus BGRToCbYCr422_709HDTV_8u_C3C2R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiBGRToCbYCr422_709HDTV_8u_C3C2R)>(10, s, ss, d, ds, r);
  }
  IppStatus BGRToCbYCr422_709HDTV_8u_AC4C2R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiBGRToCbYCr422_709HDTV_8u_AC4C2R)>(11, s, ss, d, ds, r);
  }
  IppStatus GammaFwd_8u_C3R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiGammaFwd_8u_C3R)>(12, s, ss, d, ds, r);
  }
  IppStatus GammaFwd_8u_C3IR(Ipp8u* p, int st, IppiSize r) { return Call<decltype(ippiGammaFwd_8u_C3IR)>(13, p, st, r); }
  IppStatus GammaInv_8u_C3R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiGammaInv_8u_C3R)>(14, s, ss, d, ds, r);
  }
  IppStatus GammaInv_8u_C3IR(Ipp8u* p, int st, IppiSize r) { return Call<decltype(ippiGammaInv_8u_C3IR)>(15, p, st, r); }
  IppStatus GammaFwd_8u_AC4R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiGammaFwd_8u_AC4R)>(16, s, ss, d, ds, r);
  }
  IppStatus GammaFwd_8u_AC4IR(Ipp8u* p, int st, IppiSize r) {
    return Call<decltype(ippiGammaFwd_8u_AC4IR)>(17, p, st, r);
  }
  IppStatus GammaInv_8u_AC4R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiGammaInv_8u_AC4R)>(18, s, ss, d, ds, r);
  }
  IppStatus GammaInv_8u_AC4IR(Ipp8u* p, int st, IppiSize r) {
    return Call<decltype(ippiGammaInv_8u_AC4IR)>(19, p, st, r);
  }
  // Both s and ss need three entries, a pointer and a row step for each plane. The planes come in
  // the order of the name, Y, Cr, Cb, which is that of YV12.
  IppStatus YCrCb420ToCbYCr422_8u_P3C2R(const Ipp8u* s[3], int ss[3], Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiYCrCb420ToCbYCr422_8u_P3C2R)>(20, s, ss, d, ds, r);
  }
  IppStatus YCrCb420ToYCbCr422_8u_P3C2R(const Ipp8u* s[3], int ss[3], Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiYCrCb420ToYCbCr422_8u_P3C2R)>(21, s, ss, d, ds, r);
  }
  IppStatus BGRToCbYCr422_8u_AC4C2R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiBGRToCbYCr422_8u_AC4C2R)>(22, s, ss, d, ds, r);
  }
  IppStatus ResizeYUV422_8u_C2R(const Ipp8u* s, IppiSize sz, int ss, IppiRect sr, Ipp8u* d, int ds, IppiSize dz,
                                double xf, double yf, int in) {
    return Call<decltype(ippiResizeYUV422_8u_C2R)>(23, s, sz, ss, sr, d, ds, dz, xf, yf, in);
  }
  // The work buffer b belongs to the caller. Its size comes from ResizeGetBufSize, asked with the
  // same rectangles, channel count and interpolation mode.
  IppStatus ResizeSqrPixel_8u_AC4R(const Ipp8u* s, IppiSize sz, int ss, IppiRect sr, Ipp8u* d, int ds, IppiRect dr,
                                   double xf, double yf, double xs, double ys, int in, Ipp8u* b) {
    return Call<decltype(ippiResizeSqrPixel_8u_AC4R)>(24, s, sz, ss, sr, d, ds, dr, xf, yf, xs, ys, in, b);
  }
  IppStatus ResizeSqrPixel_8u_C4R(const Ipp8u* s, IppiSize sz, int ss, IppiRect sr, Ipp8u* d, int ds, IppiRect dr,
                                  double xf, double yf, double xs, double ys, int in, Ipp8u* b) {
    return Call<decltype(ippiResizeSqrPixel_8u_C4R)>(25, s, sz, ss, sr, d, ds, dr, xf, yf, xs, ys, in, b);
  }
  IppStatus ResizeSqrPixel_8u_C3R(const Ipp8u* s, IppiSize sz, int ss, IppiRect sr, Ipp8u* d, int ds, IppiRect dr,
                                  double xf, double yf, double xs, double ys, int in, Ipp8u* b) {
    return Call<decltype(ippiResizeSqrPixel_8u_C3R)>(26, s, sz, ss, sr, d, ds, dr, xf, yf, xs, ys, in, b);
  }
  // When this answers -2 nothing was called and size was not written, so the status has to be
  // checked before the buffer is allocated.
  IppStatus ResizeGetBufSize(IppiRect sr, IppiRect dr, int ch, int in, int* size) {
    return Call<decltype(ippiResizeGetBufSize)>(27, sr, dr, ch, in, size);
  }
  IppStatus Mirror_8u_C3R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, IppiAxis a) {
    return Call<decltype(ippiMirror_8u_C3R)>(28, s, ss, d, ds, r, a);
  }
  IppStatus Mirror_8u_C4R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, IppiAxis a) {
    return Call<decltype(ippiMirror_8u_C4R)>(29, s, ss, d, ds, r, a);
  }
  IppStatus Mirror_8u_C3IR(Ipp8u* p, int st, IppiSize r, IppiAxis a) {
    return Call<decltype(ippiMirror_8u_C3IR)>(30, p, st, r, a);
  }
  IppStatus Mirror_8u_C4IR(Ipp8u* p, int st, IppiSize r, IppiAxis a) {
    return Call<decltype(ippiMirror_8u_C4IR)>(31, p, st, r, a);
  }
  // The coefficients c are passed as a pointer to rows of three doubles, so the caller's nine
  // values must lie together in memory.
  IppStatus WarpPerspective_8u_C3R(const Ipp8u* s, IppiSize sz, int ss, IppiRect sr, Ipp8u* d, int ds, IppiRect dr,
                                   const double c[3][3], int in) {
    return Call<decltype(ippiWarpPerspective_8u_C3R)>(32, s, sz, ss, sr, d, ds, dr, c, in);
  }
  IppStatus WarpPerspective_8u_C4R(const Ipp8u* s, IppiSize sz, int ss, IppiRect sr, Ipp8u* d, int ds, IppiRect dr,
                                   const double c[3][3], int in) {
    return Call<decltype(ippiWarpPerspective_8u_C4R)>(33, s, sz, ss, sr, d, ds, dr, c, in);
  }
  IppStatus CbYCr422ToBGR_8u_C2C4R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, Ipp8u a) {
    return Call<decltype(ippiCbYCr422ToBGR_8u_C2C4R)>(34, s, ss, d, ds, r, a);
  }
  // This and the ramp below draw a test image, so they take a destination only.
  IppStatus ImageJaehne_8u_AC4R(Ipp8u* d, int ds, IppiSize r) {
    return Call<decltype(ippiImageJaehne_8u_AC4R)>(35, d, ds, r);
  }
  IppStatus ImageRamp_8u_AC4R(Ipp8u* d, int ds, IppiSize r, float o, float sl, IppiAxis a) {
    return Call<decltype(ippiImageRamp_8u_AC4R)>(36, d, ds, r, o, sl, a);
  }
  // Compares two images of the same size r. This one writes a single float to q; the C3 and AC4
  // forms need room for three.
  IppStatus QualityIndex_8u32f_C1R(const Ipp8u* a, int as, const Ipp8u* b, int bs, IppiSize r, Ipp32f* q) {
    return Call<decltype(ippiQualityIndex_8u32f_C1R)>(37, a, as, b, bs, r, q);
  }
  IppStatus QualityIndex_8u32f_C3R(const Ipp8u* a, int as, const Ipp8u* b, int bs, IppiSize r, Ipp32f q[3]) {
    return Call<decltype(ippiQualityIndex_8u32f_C3R)>(38, a, as, b, bs, r, q);
  }
  IppStatus QualityIndex_8u32f_AC4R(const Ipp8u* a, int as, const Ipp8u* b, int bs, IppiSize r, Ipp32f q[3]) {
    return Call<decltype(ippiQualityIndex_8u32f_AC4R)>(39, a, as, b, bs, r, q);
  }
  IppStatus YCbCr422ToYCrCb420_8u_C2P3R(const Ipp8u* s, int ss, Ipp8u* d[3], int ds[3], IppiSize r) {
    return Call<decltype(ippiYCbCr422ToYCrCb420_8u_C2P3R)>(40, s, ss, d, ds, r);
  }
  IppStatus CbYCr422ToYCrCb420_8u_C2P3R(const Ipp8u* s, int ss, Ipp8u* d[3], int ds[3], IppiSize r) {
    return Call<decltype(ippiCbYCr422ToYCrCb420_8u_C2P3R)>(41, s, ss, d, ds, r);
  }
  IppStatus CopyManaged_8u_C1R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, int flags) {
    return Call<decltype(ippiCopyManaged_8u_C1R)>(42, s, ss, d, ds, r, flags);
  }
  IppStatus CFAToRGB_8u_C1C3R(const Ipp8u* s, IppiRect sr, IppiSize sz, int ss, Ipp8u* d, int ds, IppiBayerGrid g,
                              int in) {
    return Call<decltype(ippiCFAToRGB_8u_C1C3R)>(43, s, sr, sz, ss, d, ds, g, in);
  }
  // Samples are 16 bits wide, but the steps ss and ds count bytes as elsewhere in IPP: a row of
  // 1920 raw samples takes at least 3840.
  IppStatus CFAToRGB_16u_C1C3R(const Ipp16u* s, IppiRect sr, IppiSize sz, int ss, Ipp16u* d, int ds,
                               IppiBayerGrid g, int in) {
    return Call<decltype(ippiCFAToRGB_16u_C1C3R)>(44, s, sr, sz, ss, d, ds, g, in);
  }

private:
  // Looks the row up at each call, so a wrapper used after a failed open answers kNotBound.
  // Arguments are passed by value, but array parameters have already become pointers, so results
  // written through q, size or d reach the caller.
  template <typename F, typename... A>
  IppStatus Call(int row, A... args) {
    F* f = reinterpret_cast<F*>(GetFunc(row));
    return f ? f(args...) : kNotBound;
  }

  bool m_opened;
};
