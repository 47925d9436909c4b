// Conversions with fixed settings and no converter object, and small frame
// routines of the library's interface.
#pragma once

#include <cstdint>

#include "pixelroutines.h"

// The pair of sizes is not handled; nothing was written.
const int32_t kSizesNotHandled = -903;

// This is an alias, not a new type, so the compiler takes a Scaler wherever a ComponentInstance is
// asked for, as in CanScale below.
typedef ComponentInstance Scaler;

// Source and destination each carry their own three U32 values, so the two frames may differ in
// size. After kSizesNotHandled the destination still holds its old contents, so check the result
// before using the frame. Six of the arguments share one type, so a swapped pair still compiles.
int32_t Convert2vuyToARGB(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
int32_t Convertv210ToARGB(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
int32_t Convert2vuyToB64A(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
int32_t Convertv210ToB64A(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
// The byte order comes after the Scaler here, while the interlaced flag of the Qrez routines comes
// before it.
int32_t Convert2vuyToRGB10(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler, int32_t byteOrder);
int32_t ConvertR4flToRGB10(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler, int32_t byteOrder);
int32_t ConvertARGBTo2vuy(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
int32_t ConvertARGBTov210(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
int32_t ConvertRGB10To2vuy(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler, int32_t byteOrder);
int32_t ConvertRGB10ToR4fl(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler, int32_t byteOrder);
int32_t ConvertB64ATo2vuy(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
int32_t ConvertB64ATov210(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
int32_t Convertv210To2vuy(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
int32_t Convert2vuyTov210(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
int32_t Convertv210Tov210(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
// Both sides are RGB10, yet no byteOrder is taken, so a caller cannot ask for a different order
// through this routine.
int32_t ConvertRGB10ToRGB10(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);
int32_t Convert2vuyTo2vuy(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, Scaler);

int32_t ConvertQrezTo2vuy(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, uint8_t interlaced, Scaler);
int32_t ConvertARGBToQrez(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, uint8_t interlaced, Scaler);
int32_t ConvertR408ToQrez(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, uint8_t interlaced, Scaler);
int32_t ConvertQrezToR408(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, uint8_t interlaced, Scaler);

// The argument order changes here: both pointers come first, followed by one width and height
// shared by both frames. Such a routine cannot resize; only srb and drb may differ.
int Translate2vuyGamma(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const LookUpTable&, uint8_t vec = 0);
int TranslateGammaARGB8_CPU(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, const LookUpTable&);
// Two sizes are passed as in the Convert routines, but no Scaler.
int QuickScale2vuy(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb, uint8_t vec = 0);
// r408 pixels here are the bytes Cr, Cb, Y', A.
int Translatev210ToR408(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t vec = 0);
int TranslateR408Tov210(CSrc, Dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t vec = 0);
// The tables come as three pointers, one for each channel, instead of the single reference used
// above.
int TranslateRGB10ToARGBMultiLUT_CPU(CSrc, U32 sw, U32 sh, U32 srb, Dst, U32 dw, U32 dh, U32 drb,
                                     const LookUpTable* red, const LookUpTable* green, const LookUpTable* blue,
                                     int32_t byteOrder);
double getGammaValue(double gamma, bool rec709, double value, bool encode);
// The line makers get no height or stride, so a caller that wants a whole black frame has to
// repeat the line itself.
void makev210BlackLine(uint8_t* line, U32 width);
void makeARGBBlackLine(uint8_t* line, U32 width);
void makeRGBABlackLine(uint8_t* line, U32 width);
void makeRGB10BlackLine(uint8_t* line, U32 width, int32_t level);
void makeB64ABlackLine(uint8_t* line, U32 width, int32_t level);
// With one length and no width or stride, padding inside that length cannot be told apart from
// pixels.
bool VideoFrameIsBlack(const uint8_t* frame, U32 length);
int ConvertEndian32(const void* src, void* dst, U32 length);
bool CanScale(OSType src, OSType dst, ComponentInstance scaler);
void MakeUnityMatrix(ColorMatrix& m);
