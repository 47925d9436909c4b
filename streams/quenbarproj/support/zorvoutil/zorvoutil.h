// Signal-format codes: rates, frame durations, picture sizes and names, and
// their relation to the timecode types.
#pragma once

#include <cstdint>

// Bits 0-8 rate code, 9-19 width token, 20-27 height token, 28-30 scan.
constexpr uint32_t SF_CUSTOM = 0xF0000000u;
constexpr uint32_t SF_UNKNOWN = 0xFFFFFFFFu;
enum : uint32_t { SF_SCAN_INTERLACED = 1, SF_SCAN_PROGRESSIVE = 2, SF_SCAN_PSF = 4 };

inline uint32_t vidRateCode(uint32_t code) { return code & 0x1FF; }
inline uint32_t vidWidthToken(uint32_t code) { return (code >> 9) & 0x7FF; }
inline uint32_t vidHeightToken(uint32_t code) { return (code >> 20) & 0xFF; }
inline uint32_t vidScan(uint32_t code) { return (code >> 28) & 0x7; }

// The outside recorder's video description.
struct ZORVOVID {
    uint32_t rate;
    uint32_t scale;
    int32_t width;
    int32_t height;
    int32_t extraWidth;
    int32_t extraLines;
    int32_t totalWidth;
    int32_t totalHeight;
    uint32_t scan;
};

int vidRateScale(uint32_t code, uint32_t* rate, uint32_t* scale);
int vidRateScaleFromSize(int width, int height, uint32_t* rate, uint32_t* scale);
double vidFramesPerSecD(uint32_t code, uint32_t rate, uint32_t scale);
double vidMsPerFrameD(uint32_t code, uint32_t rate, uint32_t scale);
int vidMsPerFrame(uint32_t code, uint32_t rate, uint32_t scale);
double vidTCFramesPerSecD(uint32_t tcType);
double vidTCMsPerFrameD(uint32_t tcType);
int vidTCMsPerFrame(uint32_t tcType);
uint32_t vidGetTCTypeSignalFormat(uint32_t code);
// The timecode type of a rate; adjusted receives the rate brought into the
// timecode range.
uint32_t vidGetTCType(double framesPerSecond, double* adjusted = nullptr);
int vidGetSizeFromToken(uint32_t token);
int vidGetTokenFromSize(int size);
int vidImageSize(uint32_t code, int* width, int* height, int field);
uint32_t vidGetSignalFormat(uint32_t rate, uint32_t scale, int width, int height, int alternative);
int vidSignalFormatToZorvoVid(uint32_t code, ZORVOVID* record);
int vidSignalFormatToStr20(uint32_t code, char* buffer);  // 22 bytes
double vidConvertTC(uint32_t* frame, uint32_t targetType, uint32_t rate, uint32_t scale);
