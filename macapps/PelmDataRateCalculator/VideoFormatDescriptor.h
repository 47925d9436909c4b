// Frame geometries, frame rates and compression types of the calculator, and
// the video data rate they give.
//
// Indices are unsigned and must be below the table's count; out-buffers must be
// given and hold kVideoDescriptorTextSize bytes. A broken precondition is a
// programming error: the program ends after printing the failed condition.
#pragma once

#include <cstddef>

constexpr std::size_t kVideoDescriptorTextSize = 64;

unsigned CountOfVideoSizeItems();   // 23
unsigned CountOfVideoRateItems();   // 14
unsigned CountOfVideoCodecItems();  // 55

void VideoSizeKeyAtNdx(unsigned ndx, char* outKey);
void VideoSizeNameAtNdx(unsigned ndx, char* outName);
int VideoSizeWidthAtNdx(unsigned ndx);
int VideoSizeHeightAtNdx(unsigned ndx);
// First geometry with the key (exact, case-sensitive), or -1.
int VideoSizeNdxForKey(const char* key);

void VideoRateNameAtNdx(unsigned ndx, char* outName);
int VideoRateKeyAtNdx(unsigned ndx);
double VideoRateFpsAtNdx(unsigned ndx);
bool VideoRateIsDropAtNdx(unsigned ndx);
int VideoRateNdxForKey(int key);

void VideoCodecKeyAtNdx(unsigned ndx, char* outKey);
void VideoCodecNameAtNdx(unsigned ndx, char* outName);
int VideoCodecNdxForKey(const char* key);

// The geometry's picture aspect ratio as text ("16:9", "1.9:1", ...).
void AspectRatioAtNdx(unsigned ndx, char* outRatio);

// Greatest common divisor by Euclid's remainder loop.
int EuclidGCD(int a, int b);

// Video data rate in bytes per second; the compression ratio against the
// uncompressed picture goes to outRatio when given (infinite for no video).
double VideoDataRate(unsigned frameSizeNdx, unsigned frameRateNdx, unsigned codecNdx,
                     double* outRatio = nullptr);
