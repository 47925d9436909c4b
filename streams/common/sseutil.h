// Pixel-format conversion kernels: one-line conversions between 8-bit,
// 16-bit and float RGB, DPX 10-bit RGB, 8-bit and 10-bit YCbCr 4:2:2 and
// camera raw, the process-wide colour tables they share, the frame drivers
// that run them and the catalogue the image conversion module picks from.
//
// Every line kernel takes (destination line, source line, pixels). Lines need
// no alignment. Each kernel runs the fastest path this processor supports
// (checked once from its feature flags) and gives the same bits on every path.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

// One 16-byte table row: four floats.
struct alignas(16) SSE_Float4 {
  float v[4];
};

typedef void (*SSE_LineKernel)(void* dst, const void* src, int32_t width);
typedef void (*SSE_ScaleKernel)(void* dst, int32_t y, int32_t outWidth, int32_t outHeight, const void* src,
                                int32_t srcRowBytes, int32_t srcWidth, int32_t srcHeight);

// ---- Set-up, frame drivers, copies -------------------------------------

// Fills the colour tables once per process (later calls wait for the first
// and return its result). True when the tables are ready.
bool SSE_Initialize();
bool SSE_Initialize_WithMaxcores(int maxCores);
int SSE_QueryCoreCount();
// Copies size bytes; any alignment, no overlap.
void SSE_Memcpy(void* dst, const void* src, int size);

int SSE_Frame(SSE_LineKernel kernel, void* dst, int dstRowBytes, const void* src, int srcRowBytes, int width,
              int height);
int SSE_Frame_HalfRes(SSE_LineKernel kernel, void* dst, int dstRowBytes, const void* src, int srcRowBytes,
                      int width, int height);
int SSE_Frame_Scale(SSE_ScaleKernel kernel, void* dst, int dstRowBytes, int outWidth, int outHeight,
                    const void* src, int srcRowBytes, int srcWidth, int srcHeight);
void SSE_Frame_CanonAligned_to_CanonRaw(void* dst, const void* src, int width, int height);

// ---- Colour coefficients and tables ------------------------------------

extern const float coefRGBToY_601[3];
extern const float coefRGBToU_601[3];
extern const float coefRGBToV_601[3];
extern const float coefRGBToY_709[3];
extern const float coefRGBToU_709[3];
extern const float coefRGBToV_709[3];

// RGB to YCbCr rows: "cby0crx" (0, Cr, Y0, Cb), "xxxy1" (Y1, 0, 0, 0).
// YCbCr to RGB rows: (alpha, blue, green, red).
#define SSE_TABLE_LIST(X)                                                                                   \
  X(r_0_255_To_cby0crx_601_Table, 256) X(g_0_255_To_cby0crx_601_Table, 256) X(b_0_255_To_cby0crx_601_Table, 256) \
  X(r_0_255_To_xxxy1_601_Table, 256) X(g_0_255_To_xxxy1_601_Table, 256) X(b_0_255_To_xxxy1_601_Table, 256)       \
  X(r_0_255_To_cby0crx_709_Table, 256) X(g_0_255_To_cby0crx_709_Table, 256) X(b_0_255_To_cby0crx_709_Table, 256) \
  X(r_0_255_To_xxxy1_709_Table, 256) X(g_0_255_To_xxxy1_709_Table, 256) X(b_0_255_To_xxxy1_709_Table, 256)       \
  X(r_0_1023_To_cby0crx_601_Table, 1024) X(g_0_1023_To_cby0crx_601_Table, 1024)                                  \
  X(b_0_1023_To_cby0crx_601_Table, 1024) X(r_0_1023_To_xxxy1_601_Table, 1024)                                    \
  X(g_0_1023_To_xxxy1_601_Table, 1024) X(b_0_1023_To_xxxy1_601_Table, 1024)                                      \
  X(r_0_1023_To_cby0crx_709_Table, 1024) X(g_0_1023_To_cby0crx_709_Table, 1024)                                  \
  X(b_0_1023_To_cby0crx_709_Table, 1024) X(r_0_1023_To_xxxy1_709_Table, 1024)                                    \
  X(g_0_1023_To_xxxy1_709_Table, 1024) X(b_0_1023_To_xxxy1_709_Table, 1024)                                      \
  X(y_0_255_To_rgba8_601_Table, 256) X(cb_0_255_To_rgba8_601_Table, 256) X(cr_0_255_To_rgba8_601_Table, 256)     \
  X(y_0_255_To_rgba8_709_Table, 256) X(cb_0_255_To_rgba8_709_Table, 256) X(cr_0_255_To_rgba8_709_Table, 256)     \
  X(y_0_1023_To_rgba8_601_Table, 1024) X(cb_0_1023_To_rgba8_601_Table, 1024)                                     \
  X(cr_0_1023_To_rgba8_601_Table, 1024) X(y_0_1023_To_rgba8_709_Table, 1024)                                     \
  X(cb_0_1023_To_rgba8_709_Table, 1024) X(cr_0_1023_To_rgba8_709_Table, 1024)                                    \
  X(y_0_1023_To_rgba10_601_Table, 1024) X(cb_0_1023_To_rgba10_601_Table, 1024)                                   \
  X(cr_0_1023_To_rgba10_601_Table, 1024) X(y_0_1023_To_rgba10_709_Table, 1024)                                   \
  X(cb_0_1023_To_rgba10_709_Table, 1024) X(cr_0_1023_To_rgba10_709_Table, 1024)                                  \
  X(y_0_255_To_rgba10_601_Table, 256) X(cb_0_255_To_rgba10_601_Table, 256) X(cr_0_255_To_rgba10_601_Table, 256)  \
  X(y_0_255_To_rgba10_709_Table, 256) X(cb_0_255_To_rgba10_709_Table, 256) X(cr_0_255_To_rgba10_709_Table, 256)

#define SSE_DECLARE_TABLE(name, n) extern SSE_Float4 name[n];
SSE_TABLE_LIST(SSE_DECLARE_TABLE)
#undef SSE_DECLARE_TABLE

typedef const SSE_Float4* SSE_TablePtr;

void SSE_Get_AdderTables_RGB10_CbYCrY10_601(SSE_TablePtr& rA, SSE_TablePtr& gA, SSE_TablePtr& bA, SSE_TablePtr& rB,
                                            SSE_TablePtr& gB, SSE_TablePtr& bB);
void SSE_Get_AdderTables_RGB10_CbYCrY10_709(SSE_TablePtr& rA, SSE_TablePtr& gA, SSE_TablePtr& bA, SSE_TablePtr& rB,
                                            SSE_TablePtr& gB, SSE_TablePtr& bB);
void SSE_Get_AdderTables_CbYCrY8_RGB8_601(SSE_TablePtr& y, SSE_TablePtr& cb, SSE_TablePtr& cr);
void SSE_Get_AdderTables_CbYCrY8_RGB8_709(SSE_TablePtr& y, SSE_TablePtr& cb, SSE_TablePtr& cr);
void SSE_Get_AdderTables_CbYCrY10_RGBA8_601(SSE_TablePtr& y, SSE_TablePtr& cb, SSE_TablePtr& cr);
void SSE_Get_AdderTables_CbYCrY10_RGBA8_709(SSE_TablePtr& y, SSE_TablePtr& cb, SSE_TablePtr& cr);
void SSE_Get_AdderTables_CbYCrY10_RGB10_709(SSE_TablePtr& y, SSE_TablePtr& cb, SSE_TablePtr& cr);

// ---- Per-pixel access ---------------------------------------------------

// Pixel-pair readers: R0, G0, B0 of the first pixel, R1, G1, B1 of the second.
// 8-bit scale (0..255) and 10-bit scale (0..1023). The DPX readers take the
// DPX word of the packers below: red bits 31-22, green 21-12, blue 11-2.
#define SSE_PAIR_READER_LIST(X)                                                                            \
  X(SSE_Get_Off_BGRA) X(SSE_Get_Off_RGBA) X(SSE_Get_Off_ARGB) X(SSE_Get_Off_B64A) X(SSE_Get_Off_A64B)       \
  X(SSE_Get_Off_BGRF) X(SSE_Get_Off_FRGB) X(SSE_Get_Off_DPX_LE) X(SSE_Get_Off_DPX_BE) X(SSE_Get_Off_RGB48_LE) \
  X(SSE_Get_Off10_BGRA) X(SSE_Get_Off10_RGBA) X(SSE_Get_Off10_ARGB) X(SSE_Get_Off10_B64A)                  \
  X(SSE_Get_Off10_A64B) X(SSE_Get_Off10_BGRF) X(SSE_Get_Off10_FRGB) X(SSE_Get_Off10_DPX_LE)                 \
  X(SSE_Get_Off10_RGB48_LE_10)

#define SSE_DECLARE_READER(name) \
  void name(const void* p, uint32_t& r0, uint32_t& g0, uint32_t& b0, uint32_t& r1, uint32_t& g1, uint32_t& b1);
SSE_PAIR_READER_LIST(SSE_DECLARE_READER)
#undef SSE_DECLARE_READER

// One CbYCrY8 pair: Y0, Cb, Y1, Cr.
void SSE_Get_Off_CbYCrY(const void* p, uint32_t& y0, uint32_t& cb, uint32_t& y1, uint32_t& cr);

// Pixel writers: integer lanes (alpha, blue, green, red), low byte of each.
// The DPX writers store the word red << 22 | green << 12 | blue << 2.
void SSE_Put_Val_BGRA(void* p, __m128i v);
void SSE_Put_Val_RGBA(void* p, __m128i v);
void SSE_Put_Val_ARGB(void* p, __m128i v);
void SSE_Put_Val_DPX_LE(void* p, __m128i v);
void SSE_Put_Val_DPX_BE(void* p, __m128i v);

// One BGRA8 pixel as floats (alpha, red, green, blue), 0..1, and back.
__m128 SSE_Get_fVal_BGRA(const void* p);
void SSE_Put_fVal_BGRA(void* p, __m128 v);

typedef void (*SSE_TableGetter3)(SSE_TablePtr& y, SSE_TablePtr& cb, SSE_TablePtr& cr);
typedef void (*SSE_PairReader422)(const void* p, uint32_t& y0, uint32_t& cb, uint32_t& y1, uint32_t& cr);
typedef void (*SSE_PixelWriter)(void* p, __m128i v);

// ---- Line kernels -------------------------------------------------------

#define SSE_LINE_KERNEL_LIST(X)                                                                              \
  /* 8-bit channel reorders */                                                                               \
  X(SSE_BGRA8_To_ARGB8) X(SSE_BGRA8_To_RGBA8) X(SSE_ARGB8_To_BGRA8) X(SSE_ARGB8_To_RGBA8)                    \
  X(SSE_RGBA8_To_BGRA8) X(SSE_RGBA8_To_ARGB8)                                                                \
  /* 8-bit RGB to DPX */                                                                                     \
  X(SSE_BGRA8_To_DPX_LE) X(SSE_BGRA8_To_DPX_BE) X(SSE_ARGB8_To_DPX_LE) X(SSE_ARGB8_To_DPX_BE)                \
  X(SSE_RGBA8_To_DPX_LE) X(SSE_RGBA8_To_DPX_BE)                                                              \
  /* 16-bit and float RGB to DPX and 8-bit RGB */                                                            \
  X(SSE_B64A_To_DPX_LE) X(SSE_B64A_To_DPX_BE) X(SSE_A64B_To_DPX_LE) X(SSE_A64B_To_DPX_BE)                    \
  X(SSE_B64A_To_ARGB8) X(SSE_B64A_To_RGBA8) X(SSE_B64A_To_BGRA8) X(SSE_A64B_To_ARGB8) X(SSE_A64B_To_RGBA8)   \
  X(SSE_A64B_To_BGRA8) X(SSE_BGRF_To_DPX_LE) X(SSE_BGRF_To_DPX_BE) X(SSE_FRGB_To_DPX_LE)                     \
  X(SSE_FRGB_To_DPX_BE) X(SSE_BGRF_To_ARGB8) X(SSE_BGRF_To_RGBA8) X(SSE_BGRF_To_BGRA8) X(SSE_FRGB_To_ARGB8)  \
  X(SSE_FRGB_To_RGBA8) X(SSE_FRGB_To_BGRA8)                                                                  \
  /* DPX and RGB48 to BGRA8 */                                                                               \
  X(SSE_DPX_BGRA8_LE) X(SSE_DPX_BGRA8_BE) X(SSE_DPX_LE_To_BGRA8_HalfRes) X(SSE_DPX_BE_To_BGRA8_HalfRes)      \
  X(SSE_RGB48_LE_To_BGRA8)                                                                                   \
  /* RGB to CbYCrY8 */                                                                                       \
  X(SSE_BGRA8_To_CbYCrY8_601) X(SSE_BGRA8_To_CbYCrY8_709) X(SSE_RGBA8_To_CbYCrY8_601)                        \
  X(SSE_RGBA8_To_CbYCrY8_709) X(SSE_ARGB8_To_CbYCrY8_601) X(SSE_ARGB8_To_CbYCrY8_709)                        \
  X(SSE_B64A_To_CbYCrY8_601) X(SSE_B64A_To_CbYCrY8_709) X(SSE_A64B_To_CbYCrY8_601)                           \
  X(SSE_A64B_To_CbYCrY8_709) X(SSE_BGRF_To_CbYCrY8_601) X(SSE_BGRF_To_CbYCrY8_709)                           \
  X(SSE_FRGB_To_CbYCrY8_601) X(SSE_FRGB_To_CbYCrY8_709) X(SSE_DPX_BE_To_CbYCrY8_601)                         \
  X(SSE_DPX_BE_To_CbYCrY8_709) X(SSE_DPX_LE_To_CbYCrY8_601) X(SSE_DPX_LE_To_CbYCrY8_709)                     \
  X(SSE_RGB48_LE_To_CbYCrY8601) X(SSE_RGB48_LE_To_CbYCrY8709)                                                \
  /* CbYCrY8 decoders and repacking */                                                                       \
  X(SSE_CbYCrY8_601_To_RGBA8) X(SSE_CbYCrY8_601_To_BGRA8) X(SSE_CbYCrY8_709_To_BGRA8) X(SSE_CbYCrY8_To_v210) \
  /* RGB to v210 */                                                                                          \
  X(SSE_BGRA8_To_v210_601) X(SSE_BGRA8_To_v210_709) X(SSE_RGBA8_To_v210_601) X(SSE_RGBA8_To_v210_709)        \
  X(SSE_ARGB8_To_v210_601) X(SSE_ARGB8_To_v210_709) X(SSE_B64A_To_v210_601) X(SSE_B64A_To_v210_709)          \
  X(SSE_A64B_To_v210_601) X(SSE_A64B_To_v210_709) X(SSE_BGRF_To_v210_601) X(SSE_BGRF_To_v210_709)            \
  X(SSE_FRGB_To_v210_601) X(SSE_FRGB_To_v210_709) X(SSE_DPX_LE_To_v210_709) X(SSE_RGB48_LE_To_v210_709)      \
  /* v210 and DPX YCbCr decoders */                                                                          \
  X(SSE_v210_601_To_RGBA8) X(SSE_v210_601_To_BGRA8) X(SSE_v210_601_To_ARGB8) X(SSE_v210_709_To_RGBA8)        \
  X(SSE_v210_709_To_BGRA8) X(SSE_v210_709_To_ARGB8) X(SSE_v210_709_To_DPX_LE) X(SSE_v210_709_To_DPX_BE)      \
  X(SSE_DPX_LE_CbYCrY10_709_To_BGRA8) X(SSE_DPX_BE_CbYCrY10_709_To_BGRA8)                                    \
  X(SSE_DPX_LE_CbYCrY10_709_To_BGRA8_HalfRes) X(SSE_DPX_BE_CbYCrY10_709_To_BGRA8_HalfRes)                    \
  /* camera raw */                                                                                           \
  X(SSE_CanonAligned_to_CanonRaw)

#define SSE_DECLARE_KERNEL(name) void name(void* dst, const void* src, int32_t width);
SSE_LINE_KERNEL_LIST(SSE_DECLARE_KERNEL)
#undef SSE_DECLARE_KERNEL

// The parameterised 4:2:2 8-bit decode routine behind the CbYCrY8 decoders.
void SSE_422_8_To_444_T(void* dst, const void* src, int32_t width, SSE_TableGetter3 getter,
                        SSE_PairReader422 reader, SSE_PixelWriter writer, int32_t srcStep, int32_t dstStep);

// ---- Scalers (run by SSE_Frame_Scale) -----------------------------------

void SSE_Scale_CannonRaw_to_BGRA8_NearestPixel(void* dst, int32_t y, int32_t outWidth, int32_t outHeight,
                                               const void* src, int32_t srcRowBytes, int32_t srcWidth,
                                               int32_t srcHeight);
void SSE_Scale_CannonRaw_to_BGRA8_NearestPixel2(void* dst, int32_t y, int32_t outWidth, int32_t outHeight,
                                                const void* src, int32_t srcRowBytes, int32_t srcWidth,
                                                int32_t srcHeight);
void SSE_Scale_CannonRaw_to_BGRA8_HalfRes(void* dst, int32_t y, int32_t outWidth, int32_t outHeight,
                                          const void* src, int32_t srcRowBytes, int32_t srcWidth, int32_t srcHeight);
void SSE_Scale_4444_to_4444_NearestPixel(void* dst, int32_t y, int32_t outWidth, int32_t outHeight, const void* src,
                                         int32_t srcRowBytes, int32_t srcWidth, int32_t srcHeight);
void SSE_Scale_BGRA_to_BGRA_Bilinear(void* dst, int32_t y, int32_t outWidth, int32_t outHeight, const void* src,
                                     int32_t srcRowBytes, int32_t srcWidth, int32_t srcHeight);

// ---- Line sizes ---------------------------------------------------------

// Bytes a v210 or DPX YCbCr line of the given width holds when it is not
// padded: the 2 * width components, three to a 32-bit word.
size_t SSE_Packed422_10_LineBytes(int32_t width);

// ---- Conversion catalogue -----------------------------------------------

struct ImageConvEntry {
  SSE_LineKernel kernel;
  uint32_t srcFourCC;
  uint32_t dstFourCC;
  int32_t kind;  // 0 Rec. 601 (<= 576 lines), 1 Rec. 709 (> 576 lines), 2 any height
};

enum { kImageConvListRows = 62 };
extern const ImageConvEntry ImageConvList[kImageConvListRows];

// The row for a frame: the first row of the source's group whose destination
// matches and whose kind fits the height; null when none does.
const ImageConvEntry* ImageConvFind(uint32_t srcFourCC, uint32_t dstFourCC, int32_t height);

// Runs a row's kernel over a frame after checking that both buffers hold
// height rows of their row bytes and that each row holds what the kernel
// reads or writes for the width. Returns 0, 3 (no row: null entry) or
// 4 (a buffer too small).
uint32_t ImageConvFrame(const ImageConvEntry* entry, void* dst, int32_t dstRowBytes, size_t dstBytes,
                        const void* src, int32_t srcRowBytes, size_t srcBytes, int32_t width, int32_t height);
