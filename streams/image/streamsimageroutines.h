// Pixel conversion routines of the image converter: per-line routines run on
// every line by the line driver, per-frame routines that convert one image
// (some through Tamsa's primitives first), the generic byte reorder and the
// process-wide colour tables they read.
#pragma once

#include <cstdint>

// A forward declaration is enough because the routines below only take a pointer to it, so
// including this header does not pull in the primitive binding itself.
class DynlibIpp;

// The kinds of byte reorder.
enum SwapType {
  // Numbering starts at 1, so a zero-initialised SwapType matches none of the kinds and has to be
  // set explicitly.
  kSwapEndian16 = 1,
  kSwap3To4 = 2,
  kSwap4To3 = 3,
  kSwap3To3 = 4,
  kSwap4To4 = 5,
  kSwapEndian32 = 6,
};

// Handles a single line, so it carries neither row strides nor a status. Conv_Frame_Master takes
// any routine of this exact type; Conv_Scan_Copy_v210Dpx_To_CbYCrY8 returns int and therefore does
// not fit.
typedef void (*ConvScanRoutine)(void* dst, void* src, int count);
// Each side has its own stride because the two formats rarely need the same bytes per row: 1920
// pixels take 1920 * 4 = 7680 bytes as BGRA8 but 1920 / 6 * 16 = 5120 as v210. The return type is
// void, so a failure is only seen by calling ConvFrameTakeStatus afterwards on the same thread.
typedef void (*ConvFrameRoutine)(DynlibIpp* binder, void* dst, int dstRowBytes, void* src, int srcRowBytes, int width,
                                 int height);
// Adds alpha, order and type to the frame signature, so a reorder routine cannot stand in for a
// ConvFrameRoutine and needs a pointer of its own type.
typedef void (*ConvSwapRoutine)(DynlibIpp* binder, void* dst, int dstRowBytes, void* src, int srcRowBytes, int width,
                                int height, int alpha, const int* order, SwapType type);

// ---- Colour tables, built once by StreamsImageConvBuildTables -----------
extern uint8_t g_SMPTEToFull8Luma[256], g_FullToSMPTE8Luma[256], g_SMPTEToFull8Chroma[256], g_FullToSMPTE8Chroma[256];
// Indexed by a 10-bit code, so the last valid index is 1023; mask off neighbouring packed bits
// before the lookup.
extern uint32_t g_SMPTEToFull10Luma[1024], g_FullToSMPTE10Luma[1024], g_SMPTEToFull10Chroma[1024],
    g_FullToSMPTE10Chroma[1024];
// The index is a 10-bit code and the result an 8-bit one, yet entries are 32 bits wide, matching
// the unsigned int pointer StreamsImageBuildLevels takes for this table.
extern uint32_t g_SMPTEToFull10To8Luma[1024], g_FullToSMPTE10To8Luma[1024], g_SMPTEToFull10To8Chroma[1024],
    g_FullToSMPTE10To8Chroma[1024];
// The reverse depth change: only 256 entries, so a 10-bit code must not be used as index here.
extern uint32_t g_SMPTEToFull8To10Luma[256], g_FullToSMPTE8To10Luma[256], g_SMPTEToFull8To10Chroma[256],
    g_FullToSMPTE8To10Chroma[256];
// The entries are signed but the index still runs from 0 to 255. A negative int8_t sample used
// directly would read before the array. StreamsImageBuildLevels has no int8_t parameter, so these
// two are not among the tables it fills.
extern int8_t g_SMPTEToFullSigned8Chroma[256], g_FullSignedToSMPTE8Chroma[256];
// One table for each pairing of three output components with three input channels, 3 * 3 = 9, so a
// component is the sum of three lookups instead of three multiplications. Entries are signed
// because blue and red weigh negatively in the opposite chroma component, as green does in both.
extern int32_t g_BGRA8_To_CbYCrY8_601_Cb_blue[256], g_BGRA8_To_CbYCrY8_601_Cb_green[256],
    g_BGRA8_To_CbYCrY8_601_Cb_red[256], g_BGRA8_To_CbYCrY8_601_Y_blue[256], g_BGRA8_To_CbYCrY8_601_Y_green[256],
    g_BGRA8_To_CbYCrY8_601_Y_red[256], g_BGRA8_To_CbYCrY8_601_Cr_blue[256], g_BGRA8_To_CbYCrY8_601_Cr_green[256],
    g_BGRA8_To_CbYCrY8_601_Cr_red[256];
// Same layout as the 601 set with other weights. All nine lookups of a pixel must come from one
// set, or luma and chroma no longer belong to the same matrix.
extern int32_t g_BGRA8_To_CbYCrY8_709_Cb_blue[256], g_BGRA8_To_CbYCrY8_709_Cb_green[256],
    g_BGRA8_To_CbYCrY8_709_Cb_red[256], g_BGRA8_To_CbYCrY8_709_Y_blue[256], g_BGRA8_To_CbYCrY8_709_Y_green[256],
    g_BGRA8_To_CbYCrY8_709_Y_red[256], g_BGRA8_To_CbYCrY8_709_Cr_blue[256], g_BGRA8_To_CbYCrY8_709_Cr_green[256],
    g_BGRA8_To_CbYCrY8_709_Cr_red[256];
// Five tables suffice because red depends on luma and Cr, blue on luma and Cb, and only green on
// both chroma samples. Two neighbouring pixels share the chroma lookups and differ in the luma
// one.
extern float g_YCbYCrToBGRA8601Pair_y[256], g_YCbYCrToBGRA8601Pair_red_cr[256], g_YCbYCrToBGRA8601Pair_green_cr[256],
    g_YCbYCrToBGRA8601Pair_green_cb[256], g_YCbYCrToBGRA8601Pair_blue_cb[256];
// One flag for the whole process, unlike the per-thread conversion status. Scan routines receive
// no table argument, so the build must have finished before any conversion that reads the tables.
extern bool g_rgbTableInitialized;

// One levels mapping into four tables (8-bit, 10-bit, 10 to 8, 8 to 10).
void StreamsImageBuildLevels(bool toSmpte, float black, float white, unsigned char* table8, unsigned int* table10,
                             unsigned int* table10To8, unsigned int* table8To10);
// Every table above; the first call builds them, later calls do nothing.
void StreamsImageConvBuildTables();

// ---- Pixel helpers --------------------------------------------------------
float StreamsClampFloat(float low, float v, float high);
// Splits one packed word into three 10-bit components, 0 to 1023, which can index the 1024-entry
// tables directly. The LE and BE variants differ in the byte order expected of w.
void DpxLEToRGB10(uint32_t w, uint32_t& r, uint32_t& g, uint32_t& b);
void DpxBEToRGB10(uint32_t w, uint32_t& r, uint32_t& g, uint32_t& b);
// Three 10-bit components fill 30 of the 32 bits, so keep each argument within 0 to 1023; a larger
// value does not fit its field.
uint32_t RGB10ToDpxLE(uint32_t r, uint32_t g, uint32_t b);
uint32_t RGB10ToDpxBE(uint32_t r, uint32_t g, uint32_t b);
// Going from 1024 codes to 256 leaves on average four 10-bit codes per 8-bit value, so a round
// trip through BGRA8 does not restore the original word.
uint32_t DpxLEToBGRA8(uint32_t w);
uint32_t DpxBEToBGRA8(uint32_t w);
// The packed word has only two bits beside its colour components, so the 8-bit alpha of the input
// cannot survive this conversion.
uint32_t BGRA8ToDpxLE(uint32_t bgra);
uint32_t BGRA8ToDpxBE(uint32_t bgra);
void BGRAToRGB10(uint32_t bgra, uint32_t& r, uint32_t& g, uint32_t& b);
// Takes three separate components, whereas the similarly named RGB10ToBGRA8 takes one already
// packed word.
uint32_t RGB10ToBGRA(uint32_t r, uint32_t g, uint32_t b);
uint32_t RGB10ToBGRA8(uint32_t rgb10);
uint32_t BGRA8ToRGB10(uint32_t bgra);
// Writes two BGRA pixels, so out8 needs room for 8 bytes. Arguments follow Y, Cb, Y, Cr order; a
// caller reading CbYCrY data must reorder them, and since all four are uint8_t the compiler will
// not notice a mix-up.
void YCbYCrToBGRA8601Pair(uint8_t y0, uint8_t cb, uint8_t y1, uint8_t cr, uint8_t* out8);
uint32_t RGB0To1FloatToDpxLE(float r, float g, float b);
uint32_t RGB0To1FloatToBGRA8_2(float r, float g, float b, float a);
// The input is unsigned, so only an upper limit can ever apply.
uint16_t Clamp15(uint16_t v);
uint32_t RGB15ToDpxLE(uint16_t r, uint16_t g, uint16_t b);
uint32_t RGB15ToBGRA8(uint16_t r, uint16_t g, uint16_t b, uint16_t a);

// ---- Line driver and reorder ----------------------------------------------
void Conv_Frame_Master(ConvScanRoutine routine, void* dst, int dstRowBytes, void* src, int srcRowBytes, int width,
                       int height);
// Matches ConvSwapRoutine exactly, while Conv_Frame_Master has no binder parameter and fits none
// of the pointer types above.
void Conv_Frame_Swap8(DynlibIpp* binder, void* dst, int dstRowBytes, void* src, int srcRowBytes, int width, int height,
                      int alpha, const int* order, SwapType type);

// ---- Per-line routines (count in pixels; bytes for Conv_Scan_Copy) --------
#define STREAMS_IMAGE_SCAN_ROUTINES(X)                                                                       \
  X(Conv_Scan_Copy_DpxBE_To_BGRA8) X(Conv_Scan_Copy_DpxLE_To_BGRA8) X(Conv_Scan_Copy_BGRA8_To_DpxBE)        \
  X(Conv_Scan_Copy_BGRA8_To_DpxLE) X(Conv_Scan_Copy_RGB48_LE_To_BGRA8) X(Conv_Scan_Copy_BGRA8_To_RGB48_LE)  \
  X(Conv_Scan_Copy_RGB10_To_BGRA8) X(Conv_Scan_Copy_BGRA8_To_RGB10)                                         \
  X(Conv_Scan_Copy_DpxBE_SMPTE_To_DpxLE) X(Conv_Scan_Copy_DpxLE_To_DpxBE_SMPTE)                             \
  X(Conv_Scan_Copy_DpxLE_To_DpxLE_SMPTE) X(Conv_Scan_Copy_DpxLE_SMPTE_To_BGRA8)                             \
  X(Conv_Scan_Copy_DpxBE_SMPTE_To_BGRA8) X(Conv_Scan_Copy_DpxBE_To_DpxLE_SMPTE)                             \
  X(Conv_Scan_Copy_DpxLE_SMPTE_To_DpxBE) X(Conv_Scan_Copy_DpxBE_To_DpxBE_SMPTE)                             \
  X(Conv_Scan_Copy_DpxBE_SMPTE_To_DpxBE) X(Conv_Scan_Copy_DpxLE_SMPTE_To_DpxLE)                             \
  X(Conv_Scan_Copy_BGRA8_To_DpxBE_SMPTE) X(Conv_Scan_Copy_BGRA8_To_DpxLE_SMPTE)                             \
  X(Conv_Scan_Copy_BGRA8_To_CbYCrY8_601) X(Conv_Scan_Copy_BGRA8_To_CbYCrY8_709)                             \
  X(Conv_Scan_Copy_CbYCrY8_To_BGRA8_601) X(Conv_Scan_Copy_YCbYCr8_To_BGRA8_601)                             \
  X(Conv_Scan_Copy_CbYCrY8_To_yuv2) X(Conv_Scan_Copy_YCbYCr8_To_yuv2) X(Conv_Scan_Copy_yuv2_To_CbYCrY8)     \
  X(Conv_Scan_Copy_yuv2_To_YCbYCr8) X(Conv_Scan_Copy_v210_To_CbYCrY8) X(Conv_Scan_Copy_v210_To_YCbYCr8)     \
  X(Conv_Scan_Copy_CbYCrY8_To_v210) X(Conv_Scan_Copy_YCbYCr8_To_v210) X(Conv_Scan_Copy_BGRF_To_DpxLE)       \
  X(Conv_Scan_Copy_BGRF_To_BGRA8) X(Conv_Scan_Copy_FRGB_To_DpxLE) X(Conv_Scan_Copy_FRGB_To_BGRA8)           \
  X(Conv_Scan_Copy_BGRA8_To_BGRF) X(Conv_Scan_Copy_BGRA8_To_FRGB) X(Conv_Scan_Copy_B64A_To_DpxLE)           \
  X(Conv_Scan_Copy_B64A_To_BGRA8) X(Conv_Scan_Copy_A64B_To_DpxLE) X(Conv_Scan_Copy_A64B_To_BGRA8)           \
  X(Conv_Scan_Copy_BGRA8_To_B64A) X(Conv_Scan_Copy_BGRA8_To_A64B) X(Conv_Scan_Copy_rw10_To_BGRA8)           \
  X(Conv_Scan_Copy_rw10_To_DpxBE) X(Conv_Scan_Copy_BGRA8_0To255_To_BGRA8_16To235)

// Supplies the semicolon itself, which is why the list entries need no separators.
#define STREAMS_IMAGE_DECLARE_SCAN(name) void name(void* dst, void* src, int count);
// Expands to one prototype per entry, such as void Conv_Scan_Copy_DpxBE_To_BGRA8(void* dst, void*
// src, int count). A new list entry is thereby declared but still needs a definition.
// Conv_Scan_Copy stays outside the list because its count is in bytes: 1920 four-byte pixels mean
// 7680 there and 1920 for the listed routines.
STREAMS_IMAGE_SCAN_ROUTINES(STREAMS_IMAGE_DECLARE_SCAN)
#undef STREAMS_IMAGE_DECLARE_SCAN
void Conv_Scan_Copy(void* dst, void* src, int count);
// A v210-ordered line with its components in bits 2-31; the pixels written.
int Conv_Scan_Copy_v210Dpx_To_CbYCrY8(void* dst, void* src, int count);

// The status of the last per-frame routine on this thread that can fail (a
// planar conversion without its primitive: 12), cleared by the call.
int ConvFrameTakeStatus();

// ---- Per-frame routines ----------------------------------------------------
#define STREAMS_IMAGE_FRAME_ROUTINES(X)                                                                           \
  X(Conv_Frame_Copy) X(Conv_Frame_Copy_Endian16) X(Conv_Frame_Copy_Endian32) X(Conv_Frame_Copy_DpxBE_To_BGRA8)  \
  X(Conv_Frame_Copy_DpxLE_To_BGRA8) X(Conv_Frame_Copy_BGRA8_To_DpxBE) X(Conv_Frame_Copy_BGRA8_To_DpxLE)          \
  X(Conv_Frame_Copy_RGB48_LE_To_BGRA8) X(Conv_Frame_Copy_BGRA8_To_RGB48_LE) X(Conv_Frame_Copy_CbYCrY8_To_BGRA8)  \
  X(Conv_Frame_Copy_YCbYCr8_To_BGRA8) X(Conv_Frame_Copy_BGRA8_To_CbYCrY8) X(Conv_Frame_Copy_BGRA8_To_YCbYCr8)    \
  X(Conv_Frame_Copy_CbYCrY8_To_yuv2) X(Conv_Frame_Copy_YCbYCr8_To_yuv2) X(Conv_Frame_Copy_yuv2_To_CbYCrY8)       \
  X(Conv_Frame_Copy_yuv2_To_YCbYCr8) X(Conv_Frame_Copy_yuv2_To_BGRA8) X(Conv_Frame_Copy_BGRA8_To_yuv2)           \
  X(Conv_Frame_Copy_v210_To_CbYCrY8) X(Conv_Frame_Copy_v210_To_YCbYCr8) X(Conv_Frame_Copy_CbYCrY8_To_v210)       \
  X(Conv_Frame_Copy_YCbYCr8_To_v210) X(Conv_Frame_Copy_v210_To_BGRA8) X(Conv_Frame_Copy_BGRA8_To_v210)           \
  X(Conv_Frame_Copy_YV12_To_CbYCrY8) X(Conv_Frame_Copy_CbYCrY8_To_YV12) X(Conv_Frame_Copy_YCbYCr8_To_YV12)       \
  X(Conv_Frame_Copy_YV12_To_BGRA8) X(Conv_Frame_Copy_BGRA8_To_YV12) X(Conv_Frame_Copy_BGRA8_To_Text)             \
  X(Conv_Frame_Copy_BGRF_To_DpxLE) X(Conv_Frame_Copy_BGRF_To_BGRA8) X(Conv_Frame_Copy_FRGB_To_DpxLE)             \
  X(Conv_Frame_Copy_FRGB_To_BGRA8) X(Conv_Frame_Copy_BGRA8_To_BGRF) X(Conv_Frame_Copy_BGRA8_To_FRGB)             \
  X(Conv_Frame_Copy_B64A_To_DpxLE) X(Conv_Frame_Copy_B64A_To_BGRA8) X(Conv_Frame_Copy_A64B_To_DpxLE)             \
  X(Conv_Frame_Copy_A64B_To_BGRA8) X(Conv_Frame_Copy_BGRA8_To_B64A) X(Conv_Frame_Copy_BGRA8_To_A64B)             \
  X(Conv_Frame_Copy_rw10_To_DpxBE) X(Conv_Frame_Copy_rw10_To_BGRA8) X(Conv_Frame_Copy_rw12BE_To_DpxBE)           \
  X(Conv_Frame_Copy_rw12BE_To_DpxLE) X(Conv_Frame_Copy_rw12LE_To_DpxBE) X(Conv_Frame_Copy_rw12BE_To_BGRA8)       \
  X(Conv_Frame_Copy_rw12_To_BGRA8) X(Conv_Frame_Copy_BGRA8_To_CbYCrY8_601)                                       \
  X(Conv_Frame_Copy_BGRA8_To_CbYCrY8_709) X(Conv_Frame_Copy_DpxBE_SMPTE_To_DpxLE)                                \
  X(Conv_Frame_Copy_DpxLE_To_DpxBE_SMPTE) X(Conv_Frame_Copy_DpxLE_To_DpxLE_SMPTE)                                \
  X(Conv_Frame_Copy_DpxLE_SMPTE_To_BGRA8) X(Conv_Frame_Copy_DpxBE_SMPTE_To_BGRA8)                                \
  X(Conv_Frame_Copy_DpxBE_To_DpxLE_SMPTE) X(Conv_Frame_Copy_DpxLE_SMPTE_To_DpxBE)                                \
  X(Conv_Frame_Copy_DpxBE_To_DpxBE_SMPTE) X(Conv_Frame_Copy_DpxBE_SMPTE_To_DpxBE)                                \
  X(Conv_Frame_Copy_DpxLE_SMPTE_To_DpxLE) X(Conv_Frame_Copy_BGRA8_To_DpxBE_SMPTE)                                \
  X(Conv_Frame_Copy_BGRA8_To_DpxLE_SMPTE) X(Conv_Frame_Copy_RGB10_To_BGRA8) X(Conv_Frame_Copy_BGRA8_To_RGB10)    \
  X(Conv_Frame_Copy_BGRA8_0To255_To_BGRA8_16To235)

// Must stay identical to ConvFrameRoutine, otherwise the declared routines can no longer be stored
// in pointers of that type.
#define STREAMS_IMAGE_DECLARE_FRAME(name) \
  void name(DynlibIpp* binder, void* dst, int dstRowBytes, void* src, int srcRowBytes, int width, int height);
// The list macro stays defined, so other code can expand it with its own X. Frame names cannot be
// derived by swapping the scan prefix: Conv_Scan_Copy_CbYCrY8_To_BGRA8_601 has no frame entry
// ending in _601, and the planar YV12 conversions have no scan entry.
STREAMS_IMAGE_FRAME_ROUTINES(STREAMS_IMAGE_DECLARE_FRAME)
#undef STREAMS_IMAGE_DECLARE_FRAME
