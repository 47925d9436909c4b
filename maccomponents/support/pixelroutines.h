// The conversion routines behind the pixel-format converter: Y'CbCr to RGB,
// RGB to Y'CbCr, RGB to RGB and alpha, Y'CbCr repacking, the quarter-
// resolution filters and the twofold scalers. Every routine takes explicit
// row bytes; the vector-unit byte is accepted and ignored.
#pragma once

#include <cstdint>

#include "lookuptables.h"
#include "vyxquicktime.h"

// Row-major 3 x 3: rows are outputs, columns inputs. Y'CbCr vectors are
// (Cb, Y', Cr), RGB vectors (B, G, R).
struct ColorMatrix {
  // Element m[r][c] is the share of input c in output r, so m[1][2] of an encode matrix weighs R
  // into Y' and m[2][0] of a decode matrix weighs Cb into R. Nine weights leave no room for a
  // constant term, so black levels and the chroma centre have to be applied outside the matrix.
  double m[3][3];
};

// A namespace-scope const has internal linkage in C++ unless it is first declared extern, so the
// defining source file must see this declaration or the names will not link.
extern const ColorMatrix kRec601Decode, kRec709Decode, kRec601Encode, kRec709Encode;

// Plain bytes whatever the pixel format, so row bytes can be added without scaling; the compiler
// therefore cannot tell a buffer of one format from another.
typedef const uint8_t* CSrc;
typedef uint8_t* Dst;
// Row number times row bytes wraps at 32 bits in this type; widen one factor first, as
// ForNearestRGB10Words does with size_t.
typedef uint32_t U32;

// Y'CbCr to RGB.
int Translate2vuyToARGB(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                        bool chromaFilter, uint8_t vec = 0);
// Six v210 pixels fill a 16-byte group (see UnpackV210Group), so 1920 pixels take 320 groups, or
// 5120 bytes before padding.
int Translatev210ToARGB(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                        bool chromaFilter, uint8_t vec = 0);
// A b64a pixel takes 8 bytes against 4 for ARGB, so 1920 pixels need a drb of at least 15360.
int Translate2vuyToB64A(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                        bool chromaFilter, uint8_t vec = 0);
int Translatev210ToB64A(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                        bool chromaFilter, uint8_t vec = 0);
// vec has no default here because byteOrder follows it and C++ allows defaults only at the tail of
// the list.
int Translate2vuyToRGB10(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                         int32_t dstBlack, int32_t dstWhite, bool chromaFilter, uint8_t vec, int32_t byteOrder);
// There is no chromaFilter because r4fl stores Cb and Cr for each pixel, so no chroma has to be
// interpolated.
int TranslateR4flToRGB10(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                         int32_t dstBlack, int32_t dstWhite, uint8_t vec, int32_t byteOrder);

// RGB to Y'CbCr.
int TranslateARGBTo2vuy(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                        bool chromaFilter, uint8_t vec = 0);
// Two bools stand before vec: a call modelled on TranslateARGBTo2vuy that passes vec explicitly
// still compiles, but its vec lands in alphaComposite.
int TranslateARGBTov210(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                        bool chromaFilter, bool alphaComposite, uint8_t vec = 0);
int TranslateB64ATo2vuy(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                        bool chromaFilter, uint8_t vec = 0);
int TranslateB64ATov210(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                        bool chromaFilter, uint8_t vec = 0);
int TranslateRGB10To2vuy(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                         int32_t srcBlack, int32_t srcWhite, bool chromaFilter, uint8_t vec, int32_t byteOrder);
int TranslateRGB10Tov210(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                         int32_t srcBlack, int32_t srcWhite, bool chromaFilter, uint8_t vec, int32_t byteOrder);
// chromaFilter comes before the levels here, after them in the 2vuy and v210 versions. Arguments
// (64, 940, true) copied from those compile and arrive as chromaFilter true, srcBlack 940,
// srcWhite 1.
int TranslateRGB10Tov216(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                         bool chromaFilter, int32_t srcBlack, int32_t srcWhite, uint8_t vec, int32_t byteOrder);
int TranslateRGB10ToR4fl(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix&, const LookUpTable&,
                         int32_t srcBlack, int32_t srcWhite, uint8_t vec, int32_t byteOrder);

// RGB to RGB and alpha.
int ConvertARGBToARGB(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, ComponentInstance scaler,
                      bool alphaComposite);
// Source pointer, size and row bytes come first as one block, then the destination's, whereas the
// one-size routines put both pointers first.
int ConvertARGBToBGRA(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, ComponentInstance scaler,
                      bool alphaComposite);
int TranslateARGBToARGBComposite(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb);
// w and h are the frame size; sw and dw are signed values that go with sb and db, not the U32
// widths of the two-size routines.
int TranslateARGBToRGB10(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db,
                         int32_t dw, uint8_t vec, int32_t byteOrder);
int TranslateBGRAToRGB10(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db,
                         int32_t dw, int32_t byteOrder);
// byteOrder precedes vec here but follows it in TranslateRGB10ToBGRA. Both are integers, so a
// swapped pair compiles, and since vec is ignored the wanted byte order is lost.
int ConvertRGB10ToARGB(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, const LookUpTable*,
                       int32_t sb, int32_t swh, int32_t db, int32_t dwh, int32_t byteOrder, uint8_t vec = 0);
int TranslateRGB10ToBGRA(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, const LookUpTable*,
                         int32_t sb, int32_t swh, int32_t db, int32_t dwh, uint8_t vec, int32_t byteOrder);
int TranslateRGB10ToB64A(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db,
                         int32_t dw, uint8_t vec, int32_t byteOrder);
int TranslateB64AToRGB10(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db,
                         int32_t dw, uint8_t vec, int32_t byteOrder);
int TranslateB64AToARGB(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db, int32_t dw,
                        uint8_t vec = 0);
int TranslateAlphaToRGB(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t vec = 0);
int TranslateAlphaTo2vuy(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t vec = 0);
int TranslateAlphaTov210(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t vec = 0);

// Y'CbCr repacking, Qrez and scalers.
int Translate2vuyTo2vuy(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t vec = 0);
int Translatev210To2vuy(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t vec = 0);
int Translate2vuyTov210(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t vec = 0);
int Translatev216To2vuy(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t vec = 0);
int Translate2vuyTov216(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t vec = 0);
// 2vuy has one Cb and Cr per pixel pair and r408 one per pixel, so the odd pixels need chroma made
// for them; the 4:2:2 repackers above have no such choice to make.
int Translate2vuyToR408(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, bool chromaFilter, uint8_t vec = 0);
int TranslateR408To2vuy(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, bool chromaFilter, uint8_t vec = 0);
int Translate2vuyToR4fl(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, bool chromaFilter, uint8_t vec = 0);
int TranslateR4flTo2vuy(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, bool chromaFilter, uint8_t vec = 0);
// w x h is the full-size frame; the Qrez picture is w/2 x h/2.
int Translate2vuyToQrez(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, bool interlaced, uint8_t vec = 0);
// The size given is the destination's: for w x h of 1920 x 1080 the source is read as 960 x 540,
// and srb belongs to that smaller picture.
int TranslateQrezTo2vuy(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, bool interlaced, uint8_t vec = 0);
int Scalev210(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, uint8_t vec = 0);
int Scalev210To2vuy(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, uint8_t vec = 0);

// The exported call of the host editor's 2vuy scaler (selector 256).
int32_t StretchBlit(ComponentInstance scaler, void* dst, OSType dstFormat, int32_t dstHeight, int32_t dstWidth,
                    int32_t dstRowBytes, const void* src, OSType srcFormat, int32_t srcHeight, int32_t srcWidth,
                    int32_t srcRowBytes);
