// Set-up, colour tables, per-pixel access, frame drivers, scalers, the
// conversion catalogue and the exported kernels, each bound once to the
// fastest path of this processor.
#include "sseutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "sseutil_paths.h"
#include "streamsfourcc.h"

// ---- Coefficients and tables --------------------------------------------

const float coefRGBToY_601[3] = {0.2567882f, 0.5041294f, 0.0979059f};
// Each triple is in red, green, blue order, the order FillEncoder indexes it in. The luma weights
// add up to 219/255 and each colour-difference triple adds up to about zero, so white at 255 gives
// Y = 219 and Cb = Cr = 0 before any offset is added.
const float coefRGBToU_601[3] = {-0.1482235f, -0.2909922f, 0.4392157f};
const float coefRGBToV_601[3] = {0.4392157f, -0.3677882f, -0.0714275f};
// The Rec. 709 weights keep the same sums as the 601 ones (219/255 for luma, zero for colour
// difference), so a grey pixel gets the same Y under both standards and only coloured pixels
// differ.
const float coefRGBToY_709[3] = {0.18258432f, 0.61423135f, 0.06200784f};
const float coefRGBToU_709[3] = {-0.10064314f, -0.33857256f, 0.4392157f};
const float coefRGBToV_709[3] = {0.4392157f, -0.3989412f, -0.04027451f};

// The tables have static storage and read as zeros until FillTables writes them, so a lookup made
// before SSE_Initialize returns zeros, not an error.
#define SSE_DEFINE_TABLE(name, n) SSE_Float4 name[n];
SSE_TABLE_LIST(SSE_DEFINE_TABLE)
#undef SSE_DEFINE_TABLE

namespace sse_detail {
namespace {

// Luma and colour-difference weights of a standard.
struct Matrix {
  // Only red and blue are stored. TermsOf derives green as 1 - kr - kb, so the three weights
  // always add up to one.
  double kr;
  double kb;
};
constexpr Matrix kRec601 = {0.299, 0.114};
constexpr Matrix kRec709 = {0.2126, 0.0722};

// Decoder terms of a matrix, single precision, formed as the 8-bit rules do:
// blue c*(1-Kb)*K, green -c*K*(1-Kb)*(Kb/Kg) and -c*K*(1-Kr)*(Kr/Kg), red c*(1-Kr)*K.
struct DecodeTerms {
  // The order of the members matters, because TermsOf fills them by position.
  float oneMinusKb, kbOverKg, oneMinusKr, krOverKg;
};
// The divisions and subtractions run in double and are narrowed once at the end. For Rec. 601, kg
// is 1 - 0.299 - 0.114 = 0.587, which gives 0.886 for oneMinusKb and about 0.1942 for kbOverKg.
DecodeTerms TermsOf(const Matrix& m) {
  const double kg = 1.0 - m.kr - m.kb;
  return {float(1.0 - m.kb), float(m.kb / kg), float(1.0 - m.kr), float(m.kr / kg)};
}

void Set(SSE_Float4& e, float a, float b, float c, float d) {
  e.v[0] = a;
  e.v[1] = b;
  e.v[2] = c;
  e.v[3] = d;
}

// Each row holds the share of one channel, so a pixel is converted by adding its red, green and
// blue rows. The xy1 rows touch lane 0 only, so adding those of a second pixel supplies Y1 without
// disturbing the first pixel's Cr, Y0 and Cb. The pair therefore takes its colour difference from
// the pixel looked up in the cby rows.
void FillEncoder(int n, const float* y, const float* u, const float* v, SSE_Float4* const cby[3],
                 SSE_Float4* const xy1[3]) {
  for (int code = 0; code < n; ++code) {
    // No 16 or 128 offset is built in: code 0 gives a row of zeros. The weights are not rescaled
    // for the 1024-entry tables either, so the output stays on the scale of the input code. Red
    // 255 under Rec. 601 gives Y of about 65.5, Cr 112 and Cb about -37.8.
    const float f = float(code);
    for (int ch = 0; ch < 3; ++ch) {
      Set(cby[ch][code], 0.0f, f * v[ch], f * y[ch], f * u[ch]);
      Set(xy1[ch][code], f * y[ch], 0.0f, 0.0f, 0.0f);
    }
  }
}

// The y, cb and cr rows of a pixel are meant to be added. Luma goes equally to blue, green and
// red, cb reaches blue and green only, and cr reaches green and red only. Lane 0 is zero in all
// three, so the sum carries no alpha.
void FillDecoderRow(SSE_Float4* yT, SSE_Float4* cbT, SSE_Float4* crT, int code, float y, float c, float k,
                    const DecodeTerms& t) {
  Set(yT[code], 0.0f, y, y, y);
  // With c = 112, k = 2.2767856 and Rec. 601 terms, blue gets 255 * 0.886, about 225.9, and green
  // about -43.9. The factors are single precision, so regrouping them can change the last bit of a
  // table entry.
  Set(cbT[code], 0.0f, c * t.oneMinusKb * k, -c * k * t.oneMinusKb * t.kbOverKg, 0.0f);
  Set(crT[code], 0.0f, 0.0f, -c * k * t.oneMinusKr * t.krOverKg, c * t.oneMinusKr * k);
}

// 8-bit codes to 8-bit RGB.
void FillDecoder8(SSE_Float4* yT, SSE_Float4* cbT, SSE_Float4* crT, const Matrix& m) {
  // Codes outside the nominal range are not limited here, unlike in FillDecoder10. Luma 16 gives 0
  // and 235 gives 255, but 0 gives about -18.6 and 255 about 278.3, so whoever adds the rows has
  // to clamp the result.
  const DecodeTerms t = TermsOf(m);
  const float kY = 1.1643835f;  // 255 / 219
  // Colour difference spans 112 codes on each side of 128, so code 240 has c = 112 and c * kC
  // reaches 255.
  const float kC = 2.2767856f;  // 255 / 112
  for (int code = 0; code < 256; ++code) {
    const float v = float(code);
    FillDecoderRow(yT, cbT, crT, code, (v - 16.0f) * kY, v - 128.0f, kC, t);
  }
}

// 10-bit codes, limited to the nominal range, to 8-bit RGB (max 255) or to
// 10-bit RGB (max 1023).
void FillDecoder10(SSE_Float4* yT, SSE_Float4* cbT, SSE_Float4* crT, const Matrix& m, bool tenBitOut) {
  // The flag changes only the scale of the result. Both variants are indexed by the full 10-bit
  // code and share the same matrix terms.
  const DecodeTerms t = TermsOf(m);
  for (int code = 0; code < 1024; ++code) {
    // Limiting the code makes all luma entries below 64 equal to black and all above 940 equal to
    // white. This bounds each row but not the sum of three: white luma plus a full cb still
    // exceeds the maximum in blue, so the sum needs its own clamp.
    const float yv = float(std::clamp(code, 64, 940));
    const float cv = float(std::clamp(code, 64, 960));
    if (tenBitOut) {
      // 876 luma steps onto 0..1023, 896 chroma steps onto -1023..1023.
      FillDecoderRow(yT, cbT, crT, code, (yv - 64.0f) * 1023.0f / 876.0f, cv - 512.0f, 2.2834821f, t);
    } else {
      // Dividing by 4 moves the code to the 8-bit scale without rounding, so the two extra bits
      // survive as quarter steps: luma 66 gives 0.5 * 1.1643835, about 0.58. The top codes land on
      // the same ends as the 8-bit tables, 940 on 255 and 960 on c = 112.
      FillDecoderRow(yT, cbT, crT, code, (yv - 64.0f) / 4.0f * 1.1643835f, (cv - 512.0f) / 4.0f, 2.2767856f, t);
    }
  }
}

}  // namespace

// Writes the global tables with no locking of its own. SSE_Initialize runs it inside call_once; a
// second run while other threads read the tables would be a data race.
void FillTables() {
  {
    // The pointers must be in red, green, blue order to match the coefficient triples. A swap
    // would still compile and would silently apply one channel's weights to another.
    SSE_Float4* const cby[3] = {r_0_255_To_cby0crx_601_Table, g_0_255_To_cby0crx_601_Table,
                                b_0_255_To_cby0crx_601_Table};
    SSE_Float4* const xy1[3] = {r_0_255_To_xxxy1_601_Table, g_0_255_To_xxxy1_601_Table, b_0_255_To_xxxy1_601_Table};
    FillEncoder(256, coefRGBToY_601, coefRGBToU_601, coefRGBToV_601, cby, xy1);
  }
  {
    SSE_Float4* const cby[3] = {r_0_255_To_cby0crx_709_Table, g_0_255_To_cby0crx_709_Table,
                                b_0_255_To_cby0crx_709_Table};
    SSE_Float4* const xy1[3] = {r_0_255_To_xxxy1_709_Table, g_0_255_To_xxxy1_709_Table, b_0_255_To_xxxy1_709_Table};
    FillEncoder(256, coefRGBToY_709, coefRGBToU_709, coefRGBToV_709, cby, xy1);
  }
  {
    SSE_Float4* const cby[3] = {r_0_1023_To_cby0crx_601_Table, g_0_1023_To_cby0crx_601_Table,
                                b_0_1023_To_cby0crx_601_Table};
    SSE_Float4* const xy1[3] = {r_0_1023_To_xxxy1_601_Table, g_0_1023_To_xxxy1_601_Table,
                                b_0_1023_To_xxxy1_601_Table};
    // The 10-bit tables reuse the 8-bit weights with codes up to 1023, so full white adds up to a
    // Y of about 878.6 before any offset.
    FillEncoder(1024, coefRGBToY_601, coefRGBToU_601, coefRGBToV_601, cby, xy1);
  }
  {
    SSE_Float4* const cby[3] = {r_0_1023_To_cby0crx_709_Table, g_0_1023_To_cby0crx_709_Table,
                                b_0_1023_To_cby0crx_709_Table};
    SSE_Float4* const xy1[3] = {r_0_1023_To_xxxy1_709_Table, g_0_1023_To_xxxy1_709_Table,
                                b_0_1023_To_xxxy1_709_Table};
    FillEncoder(1024, coefRGBToY_709, coefRGBToU_709, coefRGBToV_709, cby, xy1);
  }
  FillDecoder8(y_0_255_To_rgba8_601_Table, cb_0_255_To_rgba8_601_Table, cr_0_255_To_rgba8_601_Table, kRec601);
  FillDecoder8(y_0_255_To_rgba8_709_Table, cb_0_255_To_rgba8_709_Table, cr_0_255_To_rgba8_709_Table, kRec709);
  FillDecoder10(y_0_1023_To_rgba8_601_Table, cb_0_1023_To_rgba8_601_Table, cr_0_1023_To_rgba8_601_Table, kRec601,
                false);
  FillDecoder10(y_0_1023_To_rgba8_709_Table, cb_0_1023_To_rgba8_709_Table, cr_0_1023_To_rgba8_709_Table, kRec709,
                false);
  // These tables are indexed by the same 10-bit codes as the rgba8 ones above but end at 1023
  // instead of 255, so the two sets cannot be exchanged.
  FillDecoder10(y_0_1023_To_rgba10_601_Table, cb_0_1023_To_rgba10_601_Table, cr_0_1023_To_rgba10_601_Table, kRec601,
                true);
  FillDecoder10(y_0_1023_To_rgba10_709_Table, cb_0_1023_To_rgba10_709_Table, cr_0_1023_To_rgba10_709_Table, kRec709,
                true);
}

// ---- Processor features -------------------------------------------------

const CpuFeatures& Cpu() {
  // A function-local static is initialised once even when several threads arrive together, so
  // detection runs a single time and later calls only read the result.
  static const CpuFeatures features = [] {
    CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    // The compiler's feature data must be set up before it is queried. The explicit call covers
    // use during early start-up and does no harm when repeated. On other architectures this block
    // drops out and the fields keep their defaults.
    __builtin_cpu_init();
    f.sse3 = __builtin_cpu_supports("sse3");
    f.ssse3 = __builtin_cpu_supports("ssse3");
    f.sse41 = __builtin_cpu_supports("sse4.1");
    f.avx2 = __builtin_cpu_supports("avx2");
#endif
    return f;
  }();
  return features;
}

Path BestPath() {
  static const Path path = [] {
    const CpuFeatures& f = Cpu();
    // The Sse41 path needs all three features. If one is missing the answer is Plain, even when
    // avx2 is reported.
    if (!(f.sse3 && f.ssse3 && f.sse41)) return Path::Plain;
    return f.avx2 ? Path::Avx2 : Path::Sse41;
  }();
  return path;
}

const char* PathName(Path path) {
  switch (path) {
    case Path::Plain:
      return "plain";
    case Path::Sse41:
      return "sse4.1";
    case Path::Avx2:
      return "avx2";
  }
  // Reached only by a value outside the enumeration, such as one made by a cast.
  return "?";
}

// Falls back to the next lower path when a row has no function for the requested one.
// SSE_BGRA8_To_ARGB8 has a null avx2 entry, so asking for Avx2 returns its sse41 function. Asking
// for Plain never returns a faster one, which lets a caller pin the path.
SSE_LineKernel KernelPaths::For(Path path) const {
  if (path == Path::Avx2 && avx2) return avx2;
  if (path != Path::Plain && sse41) return sse41;
  return plain;
}

// Gives the smallest number of bytes one unpadded line occupies; ImageConvFrame compares row bytes
// against it. A width of zero or less needs no bytes.
size_t LayoutBytes(LineLayout layout, int32_t width) {
  if (width <= 0) return 0;
  // Widened before multiplying, because 16 * width could overflow 32-bit arithmetic.
  const size_t w = size_t(width);
  switch (layout) {
    case LineLayout::Px4:
      return 4 * w;
    case LineLayout::Px6:
      return 6 * w;
    case LineLayout::Px8:
      return 8 * w;
    case LineLayout::Px16:
      return 16 * w;
    case LineLayout::Yuv8:
      return 2 * w;
    case LineLayout::Yuv10:
      return SSE_Packed422_10_LineBytes(width);
    case LineLayout::HalfPx4:
      // The width is that of the full-size source, and an odd one rounds up: 5 source pixels give
      // 3 output pixels, or 12 bytes.
      return 4 * ((w + 1) / 2);
    case LineLayout::CanonIn:
      // The camera raw sizes are fixed instead of scaled by width, and any width other than 4116
      // gets the second pair. There the input line is 4 bytes longer than the output line, 15444
      // against 15440.
      return width == 4116 ? 16464 : 15444;
    case LineLayout::CanonOut:
      return width == 4116 ? 16464 : 15440;
  }
  return 0;
}

namespace {

#define SSE_KERNEL_INDEX(name) kIndex_##name,
// Built from the same list that declares the kernels, so each enumerator is the position of its
// kernel in that list and kKernelCount is their number. Bound uses the enumerator directly as an
// index into kKernels.
enum KernelIndex { SSE_LINE_KERNEL_LIST(SSE_KERNEL_INDEX) kKernelCount };
#undef SSE_KERNEL_INDEX

using L = LineLayout;
// The qualified names pick three different functions with one spelling: the exported wrapper, the
// plain version and the sse41 version. The macro supplies the trailing comma, which is why the
// rows below have none between them.
#define ROW(name, s, d) {#name, &::name, &plain::name, &sse41::name, nullptr, L::s, L::d},
#define ROW_AVX2(name, s, d) {#name, &::name, &plain::name, &sse41::name, &avx2::name, L::s, L::d},
// Rows must stand in the order of SSE_LINE_KERNEL_LIST. A new kernel needs an entry in the list
// and a row here at the same position.
const KernelPaths kKernels[] = {
    ROW(SSE_BGRA8_To_ARGB8, Px4, Px4) ROW(SSE_BGRA8_To_RGBA8, Px4, Px4) ROW(SSE_ARGB8_To_BGRA8, Px4, Px4)
    ROW(SSE_ARGB8_To_RGBA8, Px4, Px4) ROW(SSE_RGBA8_To_BGRA8, Px4, Px4) ROW(SSE_RGBA8_To_ARGB8, Px4, Px4)
    ROW(SSE_BGRA8_To_DPX_LE, Px4, Px4) ROW(SSE_BGRA8_To_DPX_BE, Px4, Px4) ROW(SSE_ARGB8_To_DPX_LE, Px4, Px4)
    ROW(SSE_ARGB8_To_DPX_BE, Px4, Px4) ROW(SSE_RGBA8_To_DPX_LE, Px4, Px4) ROW(SSE_RGBA8_To_DPX_BE, Px4, Px4)
    ROW(SSE_B64A_To_DPX_LE, Px8, Px4) ROW(SSE_B64A_To_DPX_BE, Px8, Px4) ROW(SSE_A64B_To_DPX_LE, Px8, Px4)
    ROW(SSE_A64B_To_DPX_BE, Px8, Px4) ROW(SSE_B64A_To_ARGB8, Px8, Px4) ROW(SSE_B64A_To_RGBA8, Px8, Px4)
    ROW(SSE_B64A_To_BGRA8, Px8, Px4) ROW(SSE_A64B_To_ARGB8, Px8, Px4) ROW(SSE_A64B_To_RGBA8, Px8, Px4)
    ROW(SSE_A64B_To_BGRA8, Px8, Px4) ROW(SSE_BGRF_To_DPX_LE, Px16, Px4) ROW(SSE_BGRF_To_DPX_BE, Px16, Px4)
    ROW(SSE_FRGB_To_DPX_LE, Px16, Px4) ROW(SSE_FRGB_To_DPX_BE, Px16, Px4) ROW(SSE_BGRF_To_ARGB8, Px16, Px4)
    ROW(SSE_BGRF_To_RGBA8, Px16, Px4) ROW(SSE_BGRF_To_BGRA8, Px16, Px4) ROW(SSE_FRGB_To_ARGB8, Px16, Px4)
    ROW(SSE_FRGB_To_RGBA8, Px16, Px4) ROW(SSE_FRGB_To_BGRA8, Px16, Px4)
    ROW(SSE_DPX_BGRA8_LE, Px4, Px4) ROW(SSE_DPX_BGRA8_BE, Px4, Px4) ROW(SSE_DPX_LE_To_BGRA8_HalfRes, Px4, HalfPx4)
    ROW(SSE_DPX_BE_To_BGRA8_HalfRes, Px4, HalfPx4) ROW(SSE_RGB48_LE_To_BGRA8, Px6, Px4)
    ROW(SSE_BGRA8_To_CbYCrY8_601, Px4, Yuv8) ROW(SSE_BGRA8_To_CbYCrY8_709, Px4, Yuv8)
    ROW(SSE_RGBA8_To_CbYCrY8_601, Px4, Yuv8) ROW(SSE_RGBA8_To_CbYCrY8_709, Px4, Yuv8)
    ROW(SSE_ARGB8_To_CbYCrY8_601, Px4, Yuv8) ROW(SSE_ARGB8_To_CbYCrY8_709, Px4, Yuv8)
    ROW(SSE_B64A_To_CbYCrY8_601, Px8, Yuv8) ROW(SSE_B64A_To_CbYCrY8_709, Px8, Yuv8)
    ROW(SSE_A64B_To_CbYCrY8_601, Px8, Yuv8) ROW(SSE_A64B_To_CbYCrY8_709, Px8, Yuv8)
    ROW(SSE_BGRF_To_CbYCrY8_601, Px16, Yuv8) ROW(SSE_BGRF_To_CbYCrY8_709, Px16, Yuv8)
    ROW(SSE_FRGB_To_CbYCrY8_601, Px16, Yuv8) ROW(SSE_FRGB_To_CbYCrY8_709, Px16, Yuv8)
    ROW(SSE_DPX_BE_To_CbYCrY8_601, Px4, Yuv8) ROW(SSE_DPX_BE_To_CbYCrY8_709, Px4, Yuv8)
    ROW(SSE_DPX_LE_To_CbYCrY8_601, Px4, Yuv8) ROW(SSE_DPX_LE_To_CbYCrY8_709, Px4, Yuv8)
    ROW(SSE_RGB48_LE_To_CbYCrY8601, Px6, Yuv8) ROW(SSE_RGB48_LE_To_CbYCrY8709, Px6, Yuv8)
    ROW(SSE_CbYCrY8_601_To_RGBA8, Yuv8, Px4) ROW(SSE_CbYCrY8_601_To_BGRA8, Yuv8, Px4)
    ROW(SSE_CbYCrY8_709_To_BGRA8, Yuv8, Px4) ROW(SSE_CbYCrY8_To_v210, Yuv8, Yuv10)
    ROW(SSE_BGRA8_To_v210_601, Px4, Yuv10) ROW(SSE_BGRA8_To_v210_709, Px4, Yuv10)
    ROW(SSE_RGBA8_To_v210_601, Px4, Yuv10) ROW(SSE_RGBA8_To_v210_709, Px4, Yuv10)
    ROW(SSE_ARGB8_To_v210_601, Px4, Yuv10) ROW(SSE_ARGB8_To_v210_709, Px4, Yuv10)
    ROW(SSE_B64A_To_v210_601, Px8, Yuv10) ROW(SSE_B64A_To_v210_709, Px8, Yuv10)
    ROW(SSE_A64B_To_v210_601, Px8, Yuv10) ROW(SSE_A64B_To_v210_709, Px8, Yuv10)
    ROW(SSE_BGRF_To_v210_601, Px16, Yuv10) ROW(SSE_BGRF_To_v210_709, Px16, Yuv10)
    ROW(SSE_FRGB_To_v210_601, Px16, Yuv10) ROW(SSE_FRGB_To_v210_709, Px16, Yuv10)
    ROW(SSE_DPX_LE_To_v210_709, Px4, Yuv10) ROW(SSE_RGB48_LE_To_v210_709, Px6, Yuv10)
    ROW_AVX2(SSE_v210_601_To_RGBA8, Yuv10, Px4) ROW_AVX2(SSE_v210_601_To_BGRA8, Yuv10, Px4)
    ROW_AVX2(SSE_v210_601_To_ARGB8, Yuv10, Px4) ROW_AVX2(SSE_v210_709_To_RGBA8, Yuv10, Px4)
    ROW_AVX2(SSE_v210_709_To_BGRA8, Yuv10, Px4) ROW_AVX2(SSE_v210_709_To_ARGB8, Yuv10, Px4)
    ROW(SSE_v210_709_To_DPX_LE, Yuv10, Px4) ROW(SSE_v210_709_To_DPX_BE, Yuv10, Px4)
    ROW_AVX2(SSE_DPX_LE_CbYCrY10_709_To_BGRA8, Yuv10, Px4) ROW_AVX2(SSE_DPX_BE_CbYCrY10_709_To_BGRA8, Yuv10, Px4)
    ROW(SSE_DPX_LE_CbYCrY10_709_To_BGRA8_HalfRes, Yuv10, HalfPx4)
    ROW(SSE_DPX_BE_CbYCrY10_709_To_BGRA8_HalfRes, Yuv10, HalfPx4)
    ROW(SSE_CanonAligned_to_CanonRaw, CanonIn, CanonOut)};
#undef ROW
#undef ROW_AVX2
// This catches a missing or extra row but not two rows in the wrong order. Swapped rows would
// compile and make two exported functions run each other's conversion.
static_assert(sizeof(kKernels) / sizeof(kKernels[0]) == kKernelCount, "one row a kernel, in list order");

SSE_LineKernel Bound(KernelIndex index) { return kKernels[index].For(BestPath()); }

}  // namespace

const KernelPaths* Kernels(size_t& count) {
  count = kKernelCount;
  return kKernels;
}

// Looks a kernel up by the address of its exported wrapper. The address of a plain, sse41 or avx2
// version is not a key, so passing one returns null, as does a null pointer.
const KernelPaths* FindKernel(SSE_LineKernel exported) {
  for (const KernelPaths& k : kKernels)
    if (k.exported == exported) return &k;
  return nullptr;
}

}  // namespace sse_detail

// ---- Exported kernels ---------------------------------------------------

#define SSE_DEFINE_EXPORTED(name)                                                          \
  void name(void* dst, const void* src, int32_t width) {                                   \
    static const SSE_LineKernel kernel = sse_detail::Bound(sse_detail::kIndex_##name);     \
    kernel(dst, src, width);                                                               \
  }
// Each wrapper picks its path on its first call and keeps the pointer in a static, so later calls
// cost one guard check and one indirect call. Binding does not fill the colour tables;
// SSE_Initialize has to do that first.
SSE_LINE_KERNEL_LIST(SSE_DEFINE_EXPORTED)
#undef SSE_DEFINE_EXPORTED

// ---- Set-up ---------------------------------------------------------------

bool SSE_Initialize() {
  // Threads that arrive during the first call wait until the tables are complete, so a return from
  // here means they can be read without further locking.
  static std::once_flag once;
  std::call_once(once, [] {
    sse_detail::BestPath();
    sse_detail::FillTables();
  });
  return true;
}

// The core count is ignored; the set-up is the same as that of SSE_Initialize.
bool SSE_Initialize_WithMaxcores(int) { return SSE_Initialize(); }

int SSE_QueryCoreCount() { return 1; }

void SSE_Memcpy(void* dst, const void* src, int size) {
  // The size is signed, and a negative value converted to size_t would become a huge length, so
  // zero and negative sizes copy nothing.
  if (size > 0) std::memcpy(dst, src, size_t(size));
}

size_t SSE_Packed422_10_LineBytes(int32_t width) {
  if (width <= 0) return 0;
  // Adding 2 before dividing by 3 rounds the word count up. Width 1920 has 3840 components and
  // needs 1280 words, or 5120 bytes; width 4 has 8 components and needs 3 words, or 12 bytes. Row
  // padding is not included, so real row bytes may be larger.
  return (2 * size_t(width) + 2) / 3 * 4;
}

// ---- Frame drivers --------------------------------------------------------

int SSE_Frame(SSE_LineKernel kernel, void* dst, int dstRowBytes, const void* src, int srcRowBytes, int width,
              int height) {
  // This is the only check made here. Pointers, width and row bytes are the caller's
  // responsibility; ImageConvFrame validates them before it calls.
  if (height <= 0) return 0;
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // The offset is computed in pointer width, so large frames do not overflow an int. Negative row
  // bytes also work when the pointer addresses the row that is processed first, which allows
  // bottom-up images.
  for (int i = 0; i < height; ++i)
    kernel(d + intptr_t(i) * dstRowBytes, s + intptr_t(i) * srcRowBytes, width);
  return height;
}

int SSE_Frame_HalfRes(SSE_LineKernel kernel, void* dst, int dstRowBytes, const void* src, int srcRowBytes, int width,
                      int height) {
  // Doubling the source row bytes skips every second source row, and an odd last row is dropped:
  // 1081 rows give 540. The width stays that of the source, since the half-size kernels halve it
  // themselves. The return value is the number of rows written.
  return SSE_Frame(kernel, dst, dstRowBytes, src, srcRowBytes * 2, width, height / 2);
}

int SSE_Frame_Scale(SSE_ScaleKernel kernel, void* dst, int dstRowBytes, int outWidth, int outHeight, const void* src,
                    int srcRowBytes, int srcWidth, int srcHeight) {
  // Unlike SSE_Frame, this passes each call the start of the whole source and the output row
  // number, so the kernel chooses its own source rows. Only the destination advances here.
  if (outHeight <= 0) return 0;
  uint8_t* d = static_cast<uint8_t*>(dst);
  for (int y = 0; y < outHeight; ++y)
    kernel(d + intptr_t(y) * dstRowBytes, y, outWidth, outHeight, src, srcRowBytes, srcWidth, srcHeight);
  return outHeight;
}

void SSE_Frame_CanonAligned_to_CanonRaw(void* dst, const void* src, int width, int height) {
  // The two supported widths fix both row sizes, and they match the CanonIn and CanonOut sizes in
  // LayoutBytes. For any other width the function returns without writing, and the caller gets no
  // sign of it.
  int dstRow = 0, srcRow = 0;
  if (width == 3860) {
    dstRow = 15440;
    srcRow = 15444;
  } else if (width == 4116) {
    dstRow = srcRow = 16464;
  } else {
    return;
  }
  // The height counts three for each stored row, so 6480 runs 2160 rows and a remainder is
  // dropped.
  SSE_Frame(SSE_CanonAligned_to_CanonRaw, dst, dstRow, src, srcRow, width, height / 3);
}

// ---- Table getters --------------------------------------------------------

#define SSE_DEFINE_GETTER6(getter, std)                                                                     \
  void getter(SSE_TablePtr& rA, SSE_TablePtr& gA, SSE_TablePtr& bA, SSE_TablePtr& rB, SSE_TablePtr& gB,      \
              SSE_TablePtr& bB) {                                                                             \
    rA = r_0_1023_To_cby0crx_##std##_Table;                                                                   \
    gA = g_0_1023_To_cby0crx_##std##_Table;                                                                   \
    bA = b_0_1023_To_cby0crx_##std##_Table;                                                                   \
    rB = r_0_1023_To_xxxy1_##std##_Table;                                                                     \
    gB = g_0_1023_To_xxxy1_##std##_Table;                                                                     \
    bB = b_0_1023_To_xxxy1_##std##_Table;                                                                     \
  }
// The A pointers receive the cby0crx rows and the B pointers the xxxy1 rows. They point into the
// global tables, so the caller must not free them, and the contents are valid only after
// SSE_Initialize.
SSE_DEFINE_GETTER6(SSE_Get_AdderTables_RGB10_CbYCrY10_601, 601)
SSE_DEFINE_GETTER6(SSE_Get_AdderTables_RGB10_CbYCrY10_709, 709)
#undef SSE_DEFINE_GETTER6

#define SSE_DEFINE_GETTER3(getter, yT, cbT, crT)                      \
  void getter(SSE_TablePtr& y, SSE_TablePtr& cb, SSE_TablePtr& cr) { \
    y = yT;                                                           \
    cb = cbT;                                                         \
    cr = crT;                                                         \
  }
SSE_DEFINE_GETTER3(SSE_Get_AdderTables_CbYCrY8_RGB8_601, y_0_255_To_rgba8_601_Table, cb_0_255_To_rgba8_601_Table,
                   cr_0_255_To_rgba8_601_Table)
SSE_DEFINE_GETTER3(SSE_Get_AdderTables_CbYCrY8_RGB8_709, y_0_255_To_rgba8_709_Table, cb_0_255_To_rgba8_709_Table,
                   cr_0_255_To_rgba8_709_Table)
SSE_DEFINE_GETTER3(SSE_Get_AdderTables_CbYCrY10_RGBA8_601, y_0_1023_To_rgba8_601_Table, cb_0_1023_To_rgba8_601_Table,
                   cr_0_1023_To_rgba8_601_Table)
SSE_DEFINE_GETTER3(SSE_Get_AdderTables_CbYCrY10_RGBA8_709, y_0_1023_To_rgba8_709_Table, cb_0_1023_To_rgba8_709_Table,
                   cr_0_1023_To_rgba8_709_Table)
SSE_DEFINE_GETTER3(SSE_Get_AdderTables_CbYCrY10_RGB10_709, y_0_1023_To_rgba10_709_Table,
                   cb_0_1023_To_rgba10_709_Table, cr_0_1023_To_rgba10_709_Table)
#undef SSE_DEFINE_GETTER3

// ---- Catalogue ------------------------------------------------------------

namespace {
constexpr uint32_t kBGRA = StreamsFourccCode('B', 'G', 'R', 'A');
constexpr uint32_t kRGBA = StreamsFourccCode('R', 'G', 'B', 'A');
constexpr uint32_t kARGB = StreamsFourccCode('A', 'R', 'G', 'B');
constexpr uint32_t k2vuy = StreamsFourccCode('2', 'v', 'u', 'y');
constexpr uint32_t kV210 = StreamsFourccCode('v', '2', '1', '0');
// The catalogue rows with this destination use the big-endian DPX kernels, and no row takes it as
// a source.
constexpr uint32_t kR10k = StreamsFourccCode('R', '1', '0', 'k');
constexpr uint32_t kB64A = StreamsFourccCode('B', '6', '4', 'A');
constexpr uint32_t kA64B = StreamsFourccCode('A', '6', '4', 'B');
constexpr uint32_t kBGRF = StreamsFourccCode('B', 'G', 'R', 'F');
constexpr uint32_t kFRGB = StreamsFourccCode('F', 'R', 'G', 'B');
}  // namespace

// Order matters, because ImageConvFind returns the first fitting row. Entries must name the
// exported kernels, since ImageConvFrame looks them up by that address. The array size comes from
// kImageConvListRows, so a new row needs that constant raised too.
const ImageConvEntry ImageConvList[kImageConvListRows] = {
    {SSE_BGRA8_To_ARGB8, kBGRA, kARGB, 2},
    {SSE_BGRA8_To_RGBA8, kBGRA, kRGBA, 2},
    {SSE_ARGB8_To_BGRA8, kARGB, kBGRA, 2},
    {SSE_ARGB8_To_RGBA8, kARGB, kRGBA, 2},
    {SSE_RGBA8_To_BGRA8, kRGBA, kBGRA, 2},
    {SSE_RGBA8_To_ARGB8, kRGBA, kARGB, 2},
    {SSE_CbYCrY8_To_v210, k2vuy, kV210, 2},
    {SSE_CbYCrY8_601_To_BGRA8, k2vuy, kBGRA, 0},
    {SSE_CbYCrY8_709_To_BGRA8, k2vuy, kBGRA, 1},
    {SSE_v210_601_To_BGRA8, kV210, kBGRA, 0},
    {SSE_v210_709_To_BGRA8, kV210, kBGRA, 1},
    {SSE_v210_601_To_RGBA8, kV210, kRGBA, 0},
    {SSE_v210_709_To_RGBA8, kV210, kRGBA, 1},
    {SSE_v210_601_To_ARGB8, kV210, kARGB, 0},
    {SSE_v210_709_To_ARGB8, kV210, kARGB, 1},
    {SSE_BGRA8_To_CbYCrY8_601, kBGRA, k2vuy, 0},
    {SSE_BGRA8_To_CbYCrY8_709, kBGRA, k2vuy, 1},
    {SSE_ARGB8_To_CbYCrY8_601, kARGB, k2vuy, 0},
    {SSE_ARGB8_To_CbYCrY8_709, kARGB, k2vuy, 1},
    {SSE_RGBA8_To_CbYCrY8_601, kRGBA, k2vuy, 0},
    {SSE_RGBA8_To_CbYCrY8_709, kRGBA, k2vuy, 1},
    {SSE_BGRA8_To_v210_601, kBGRA, kV210, 0},
    {SSE_BGRA8_To_v210_709, kBGRA, kV210, 1},
    {SSE_ARGB8_To_v210_601, kARGB, kV210, 0},
    {SSE_ARGB8_To_v210_709, kARGB, kV210, 1},
    {SSE_RGBA8_To_v210_601, kRGBA, kV210, 0},
    {SSE_RGBA8_To_v210_709, kRGBA, kV210, 1},
    {SSE_BGRA8_To_DPX_BE, kBGRA, kR10k, 2},
    {SSE_ARGB8_To_DPX_BE, kARGB, kR10k, 2},
    {SSE_RGBA8_To_DPX_BE, kRGBA, kR10k, 2},
    {SSE_B64A_To_v210_601, kB64A, kV210, 0},
    {SSE_B64A_To_v210_709, kB64A, kV210, 1},
    {SSE_A64B_To_v210_601, kA64B, kV210, 0},
    {SSE_A64B_To_v210_709, kA64B, kV210, 1},
    {SSE_B64A_To_CbYCrY8_601, kB64A, k2vuy, 0},
    {SSE_B64A_To_CbYCrY8_709, kB64A, k2vuy, 1},
    {SSE_A64B_To_CbYCrY8_601, kA64B, k2vuy, 0},
    {SSE_A64B_To_CbYCrY8_709, kA64B, k2vuy, 1},
    {SSE_B64A_To_DPX_BE, kB64A, kR10k, 2},
    {SSE_A64B_To_DPX_BE, kA64B, kR10k, 2},
    {SSE_B64A_To_ARGB8, kB64A, kARGB, 2},
    {SSE_B64A_To_RGBA8, kB64A, kRGBA, 2},
    {SSE_B64A_To_BGRA8, kB64A, kBGRA, 2},
    {SSE_A64B_To_ARGB8, kA64B, kARGB, 2},
    {SSE_A64B_To_RGBA8, kA64B, kRGBA, 2},
    {SSE_A64B_To_BGRA8, kA64B, kBGRA, 2},
    {SSE_BGRF_To_v210_601, kBGRF, kV210, 0},
    {SSE_BGRF_To_v210_709, kBGRF, kV210, 1},
    {SSE_FRGB_To_v210_601, kFRGB, kV210, 0},
    {SSE_FRGB_To_v210_709, kFRGB, kV210, 1},
    {SSE_BGRF_To_CbYCrY8_601, kBGRF, k2vuy, 0},
    {SSE_BGRF_To_CbYCrY8_709, kBGRF, k2vuy, 1},
    {SSE_FRGB_To_CbYCrY8_601, kFRGB, k2vuy, 0},
    {SSE_FRGB_To_CbYCrY8_709, kFRGB, k2vuy, 1},
    {SSE_BGRF_To_DPX_BE, kBGRF, kR10k, 2},
    {SSE_FRGB_To_DPX_BE, kFRGB, kR10k, 2},
    {SSE_BGRF_To_ARGB8, kBGRF, kARGB, 2},
    {SSE_BGRF_To_RGBA8, kBGRF, kRGBA, 2},
    {SSE_BGRF_To_BGRA8, kBGRF, kBGRA, 2},
    {SSE_FRGB_To_ARGB8, kFRGB, kARGB, 2},
    {SSE_FRGB_To_RGBA8, kFRGB, kRGBA, 2},
    {SSE_FRGB_To_BGRA8, kFRGB, kBGRA, 2},
};

const ImageConvEntry* ImageConvFind(uint32_t srcFourCC, uint32_t dstFourCC, int32_t height) {
  // Rows of one source keep their list order, so the first fitting row of
  // the source's group is the first fitting row of the list.
  for (const ImageConvEntry& e : ImageConvList) {
    if (e.srcFourCC != srcFourCC || e.dstFourCC != dstFourCC) continue;
    // Height 576 still selects Rec. 601 and 577 selects Rec. 709. For '2vuy' to 'BGRA' at 1080
    // lines the 601 row is passed over and the 709 row returned. A kind outside 0 to 2 fits any
    // height, and the height itself is not validated.
    const bool fits = e.kind == 2 || (e.kind == 1 && height > 576) || (e.kind == 0 && height <= 576) ||
                      (e.kind < 0 || e.kind > 2);
    if (fits) return &e;
  }
  return nullptr;
}

uint32_t ImageConvFrame(const ImageConvEntry* entry, void* dst, int32_t dstRowBytes, size_t dstBytes,
                        const void* src, int32_t srcRowBytes, size_t srcBytes, int32_t width, int32_t height) {
  // The entry is checked before the size, so a missing row reports 3 even for an empty frame. The
  // entry's kind is not compared with the height; choosing the right row is left to ImageConvFind.
  if (!entry || !entry->kernel) return 3;
  const sse_detail::KernelPaths* k = sse_detail::FindKernel(entry->kernel);
  if (!k) return 3;
  // An empty frame succeeds before the buffers are examined, so null pointers are accepted in that
  // case.
  if (height <= 0 || width <= 0) return 0;
  // Negative row bytes have to be refused here, because the unsigned conversions below would turn
  // them into huge values that pass the row-size check.
  if (!dst || !src || dstRowBytes < 0 || srcRowBytes < 0) return 4;
  const uint64_t h = uint64_t(height);
  // For 'v210' to 'BGRA' at width 1920 the source row must have at least 5120 bytes and the
  // destination row 7680.
  if (uint64_t(srcRowBytes) < sse_detail::LayoutBytes(k->src, width) ||
      uint64_t(dstRowBytes) < sse_detail::LayoutBytes(k->dst, width))
    return 4;
  // The last row must be present with its padding as well: 1080 rows of 5120 bytes need 5529600
  // bytes. Both factors are below 2^31, so the 64-bit product cannot overflow.
  if (srcBytes < h * uint64_t(srcRowBytes) || dstBytes < h * uint64_t(dstRowBytes)) return 4;
  SSE_Frame(entry->kernel, dst, dstRowBytes, src, srcRowBytes, width, height);
  return 0;
}
