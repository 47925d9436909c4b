/*
 * Draws two caption bytes as a line-21 waveform into a 720-pixel 2vuy line and reads them back
 * from such a line. InitEncodeBuffer draws the fixed front part once; EncodeLine then redraws only
 * the data behind it, through helpers that return the position where the next one goes on. A data
 * bit takes 24 flat pixels and 3 edge pixels, the same 27 as a clock cycle, which lets DecodeLine
 * sample at fixed distances. The line buffer belongs to the object, so one object must not encode
 * on two threads at once.
 */
#include "zkr4line21captioner.h"

#include <cstring>

namespace {

// One run-in cycle of 27 pixels. It starts at the low level 16 and ends at 17, so repeated copies
// join smoothly.
const unsigned char cc_clock[27] = {16,  17,  22,  29,  38,  49, 61, 74, 86, 98, 108, 116, 122, 125,
                                    125, 122, 116, 108, 98,  86, 74, 61, 49, 38, 29,  22,  17};
const unsigned char cc_trans_lo_lo[3] = {16, 16, 16};
const unsigned char cc_trans_lo_hi[3] = {36, 71, 106};
const unsigned char cc_trans_hi_lo[3] = {106, 71, 36};
const unsigned char cc_trans_hi_hi[3] = {126, 126, 126};

const unsigned char kLow = 16;
const unsigned char kHigh = 126;
const unsigned char kChroma = 128;
const int kBitPixels = 24;

// 2vuy stores chroma before luma in each pixel's two bytes; 128 is neutral chroma, which keeps the
// line grey.
inline void SetLuma(unsigned char* line, unsigned int pixel, unsigned char y) {
    line[2 * pixel] = kChroma;
    line[2 * pixel + 1] = y;
}

// Framing samples count as high above 70; data bits need 72.
inline bool FramingHigh(unsigned char y) { return y > 70; }

}  // namespace

#define VYX_HEX_ROW(h) h "0", h "1", h "2", h "3", h "4", h "5", h "6", h "7", \
                       h "8", h "9", h "a", h "b", h "c", h "d", h "e", h "f"
const char* const CZKR4Line21Captioner::gHex[256] = {
    VYX_HEX_ROW("0"), VYX_HEX_ROW("1"), VYX_HEX_ROW("2"), VYX_HEX_ROW("3"),
    VYX_HEX_ROW("4"), VYX_HEX_ROW("5"), VYX_HEX_ROW("6"), VYX_HEX_ROW("7"),
    VYX_HEX_ROW("8"), VYX_HEX_ROW("9"), VYX_HEX_ROW("a"), VYX_HEX_ROW("b"),
    VYX_HEX_ROW("c"), VYX_HEX_ROW("d"), VYX_HEX_ROW("e"), VYX_HEX_ROW("f")};
#undef VYX_HEX_ROW

CZKR4Line21Captioner::CZKR4Line21Captioner() : _initialised(false), _startOffset(0), _dataStart(0) {
    std::memset(_line, 0, sizeof(_line));
}

CZKR4Line21Captioner::~CZKR4Line21Captioner() = default;

void CZKR4Line21Captioner::InitEncodeBuffer() {
    for (unsigned int p = 0; p < kLinePixels; ++p) SetLuma(_line, p, kLow);
    // Seven cycles cover pixels 14 to 202. The line then stays low until the edge at 248, and the
    // high start level runs from 251.
    for (unsigned int cycle = 0; cycle < 7; ++cycle)
        for (unsigned int s = 0; s < 27; ++s) SetLuma(_line, 14 + 27 * cycle + s, cc_clock[s]);
    for (unsigned int s = 0; s < 3; ++s) SetLuma(_line, 248 + s, cc_trans_lo_hi[s]);
    for (unsigned int p = 251; p <= 276; ++p) SetLuma(_line, p, kHigh);
    _startOffset = 7;
    // Data begins at pixel 7 + 269 = 276, so the first edge sample of EncodeLine replaces the last
    // pixel of the start level.
    _dataStart = _startOffset + 269;
    _initialised = true;
}

unsigned char* CZKR4Line21Captioner::EncodeTransition(unsigned char* p, int from, int to) {
    const unsigned char* edge = from ? (to ? cc_trans_hi_hi : cc_trans_hi_lo) : (to ? cc_trans_lo_hi : cc_trans_lo_lo);
    for (int s = 0; s < 3; ++s) {
        p[0] = kChroma;
        p[1] = edge[s];
        p += 2;
    }
    return p;
}

// Draws 8 x 24 flat pixels and the 7 edges between them, 213 pixels in all. The edges before bit 0
// and after bit 7 depend on the neighbouring byte and are left to EncodeLine.
unsigned char* CZKR4Line21Captioner::EncodeCharacter(unsigned char* p, char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) {
        const int bit = (byte >> k) & 1;
        for (int s = 0; s < kBitPixels; ++s) {
            p[0] = kChroma;
            p[1] = bit ? kHigh : kLow;
            p += 2;
        }
        if (k < 7) p = EncodeTransition(p, bit, (byte >> (k + 1)) & 1);
    }
    return p;
}

const unsigned char* CZKR4Line21Captioner::EncodeLine(char c1, char c2) {
    if (!_initialised) InitEncodeBuffer();
    const unsigned char b1 = static_cast<unsigned char>(c1);
    const unsigned char b2 = static_cast<unsigned char>(c2);
    unsigned char* p = _line + 2 * _dataStart;
    // The edge starts from 1 because the start level before it is high. Edges and bytes take 3 +
    // 213 + 3 + 213 + 3 = 435 pixels, so the data ends at pixel 710, inside the line.
    p = EncodeTransition(p, 1, b1 & 1);
    p = EncodeCharacter(p, c1);
    p = EncodeTransition(p, (b1 >> 7) & 1, b2 & 1);
    p = EncodeCharacter(p, c2);
    // Brings the signal back to low, the level InitEncodeBuffer left in the remaining pixels.
    EncodeTransition(p, (b2 >> 7) & 1, 0);
    return _line;
}

bool CZKR4Line21Captioner::DecodeLine(const unsigned char* line, unsigned char& c1, unsigned char& c2) {
    auto Y = [line](unsigned int n) { return line[2 * n + 1]; };
    c1 = c2 = 0xFF;
    if (!line) return false;
    // Seeks the first rising edge of the run-in. On a line drawn by EncodeLine it lies at pixel
    // 20, where luma goes from 61 to 74.
    unsigned int i = 10;
    while (i <= 29 && !(!FramingHigh(Y(i)) && FramingHigh(Y(i + 1)))) ++i;
    if (i > 29) return false;
    // From that edge each of the seven cycles must be high 7 pixels on and low 20 pixels on; other
    // picture content is turned away here.
    for (unsigned int k = 0; k < 7; ++k)
        if (!FramingHigh(Y(i + 7 + 27 * k)) || FramingHigh(Y(i + 20 + 27 * k))) return false;
    // Finds the rising edge of the seventh cycle, so that the later distances are measured from
    // near the data. On our own line i + j is 182.
    unsigned int j = 155;
    while (j <= 168 && !(!FramingHigh(Y(i + j)) && FramingHigh(Y(i + j + 1)))) ++j;
    const unsigned int e = i + j;  // j is 169 when no crossing was found
    // Two bit periods of low followed by the high start level: pixels 210, 237 and 264 on our own
    // line.
    if (FramingHigh(Y(e + 28)) || FramingHigh(Y(e + 55)) || !FramingHigh(Y(e + 82))) return false;
    unsigned char a = 0, b = 0;
    for (unsigned int k = 0; k < 8; ++k) {
        // Samples near the middle of each bit: with e = 182, bit 0 is read at 291 within its flat
        // run from 279 to 302. The second byte lies 8 x 27 = 216 pixels further on. The highest
        // index possible is 198 + 325 + 189 = 712, within a 720-pixel line.
        if (Y(e + 109 + 27 * k) >= 72) a |= static_cast<unsigned char>(1u << k);
        if (Y(e + 325 + 27 * k) >= 72) b |= static_cast<unsigned char>(1u << k);
    }
    c1 = a;
    c2 = b;
    return true;
}

bool CZKR4Line21Captioner::ConvertLineData8BitTo10BitYCbCr(const unsigned char* src, uint32_t* dst,
                                                            unsigned int numPixels) {
    if (!src || !dst || numPixels == 0) return false;
    const unsigned int total = numPixels * 2;
    // Each word takes three samples, and the shift by 2 scales 8 bits to 10, so 16 becomes 64. 720
    // pixels are 1440 samples, so dst needs 480 words; unused places in a last word are zero.
    for (unsigned int consumed = 0; consumed < total; consumed += 3) {
        uint32_t word = 0;
        for (unsigned int c = 0; c < 3 && consumed + c < total; ++c)
            word |= static_cast<uint32_t>(src[consumed + c]) << (2 + 10 * c);
        *dst++ = word;
    }
    return true;
}

bool CZKR4Line21Captioner::ConvertLineData10BitTo8BitYCbCr(const uint32_t* src, unsigned char* dst,
                                                            unsigned int numPixels) {
    if (!src || !dst || numPixels == 0) return false;
    const unsigned int total = numPixels * 2;
    // Drops the two low bits of each sample, so values that came from the 8-bit form return
    // unchanged.
    for (unsigned int written = 0; written < total; ++src)
        for (unsigned int c = 0; c < 3 && written < total; ++c)
            dst[written++] = static_cast<unsigned char>((*src >> (2 + 10 * c)) & 0xFF);
    return true;
}
