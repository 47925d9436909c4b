// The RP 215 film-transfer packet finder, UTF-8 text copies (whole
// characters only, optionally mapped to code page 437), cubic interpolation of
// video and audio samples, and two small RGBA line filters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zkr4enums.h"
#include "zkr4pixeltypes.h"

class CZKR4RP215Decoder {
public:
    static const int kUserDataSize = 215;

    CZKR4RP215Decoder(const uint32_t* frameBuffer, ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat format);
    // Searches the first lines of the frame (ancillary lines included).
    bool Locate();
    bool Extract() { return false; }

    int16_t GetLine() const { return mLine; }
    int16_t GetPixel() const { return mPixel; }
    const uint8_t* GetUserData() const { return mUserData; }

private:
    const uint32_t* mFrameBuffer;
    ZKR4VideoFormat mVideoFormat;
    ZKR4FrameBufferFormat mFrameBufferFormat;
    int16_t mLine = -1;
    int16_t mPixel = -1;
    uint8_t mUserData[kUserDataSize] = {};
};

// Copies whole UTF-8 sequences that fit in size - 1 bytes, zero-filling the
// destination first; stops at a sequence cut short by the end of the source.
void strncpyasutf8(char* destination, const char* source, size_t size);
// The code page 437 byte of a two- or three-byte sequence.
bool map_utf8_to_codepage437(const unsigned char* sequence, size_t length, unsigned char* out);
// As strncpyasutf8, writing mapped characters as their single byte; the rest
// of the destination is left as it was.
void strncpyasutf8_map_cp437(char* destination, const char* source, size_t size);

// Between sample[0] and sample[1] at phase/32 (0-31), from sample[-1] to sample[2].
uint16_t CubicInterPolateWord(const uint16_t* sample, int phase);        // clamped to 4..1019
int16_t CubicInterPolateAudioWord(const int16_t* sample, int phase);     // clamped to -32767..32767
// The kernel table, entry i for (i - 64) / 32.
const int32_t* CubicKernel();

RGBAlphaPixel VerticalFilterPixel(const RGBAlphaPixel& above, const RGBAlphaPixel& centre, const RGBAlphaPixel& below);
int VerticalFilterLine(const RGBAlphaPixel* above, const RGBAlphaPixel* centre, const RGBAlphaPixel* below,
                       RGBAlphaPixel* out, int count);
RGBAlphaPixel FieldInterpolatePixel(const RGBAlphaPixel& a, const RGBAlphaPixel& b);
int FieldInterpolateLine(const RGBAlphaPixel* a, const RGBAlphaPixel* b, RGBAlphaPixel* out, int count);

inline int intClamp(int low, int value, int high) { return value < low ? low : (value > high ? high : value); }
