/*
 * Holds three groups of helpers that share no state with each other. The decoder unpacks the first
 * lines of a frame buffer one at a time and looks for a packet header, noting where it was found.
 * The string functions copy UTF-8 text into a bounded buffer without splitting a character, one of
 * them turning characters into code page 437 bytes where it can. The rest is sample arithmetic:
 * cubic interpolation with weights from the table of CubicKernel, and averaging of pixels between
 * lines.
 */
#include "zkr4rp215.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "zkr4utils.h"
#include "zkr4utils_lines.h"

namespace {

// Ancillary data flag, DID 0x51 and SDID 0x01, with their parity bits.
const uint16_t kHeader[5] = {0x000, 0x3FF, 0x3FF, 0x151, 0x101};

// Judges by the lead byte alone. A stray continuation byte (0x80 to 0xBF) counts as a sequence of
// one, and the old five and six byte forms are accepted.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    return 6;
}

// The length of the sequence at source, or 0 when the text ends inside it.
size_t WholeSequence(const char* source) {
    size_t n = SequenceLength(static_cast<unsigned char>(source[0]));
    // Stops at the first zero, so the terminator is never passed: 0xE2 0x82 0 gives 0. Whether the
    // bytes are proper continuation bytes is not tested.
    for (size_t i = 1; i < n; i++)
        if (source[i] == 0)
            return 0;
    return n;
}

// Code page 437 from 0x80 to 0xFE.
const uint16_t kCodePage437[127] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
    0x25A0};

// Reads s[-1] to s[2], so the caller must have one sample before s and two after it. The result
// lies between s[0] and s[1], phase / 32 of the way along.
template <class Sample>
int64_t Interpolate(const Sample* s, int phase) {
    const int32_t* c = CubicKernel();
    // Phase 32 wraps to 0 and does not move on to the next sample; the caller has to advance s.
    phase &= 31;
    // The weights are scaled by 65536, which the shift removes. At phase 0 they are 0, 65536, 0, 0
    // and s[0] comes out exactly; at phase 16 they are -4096, 36864, 36864, -4096. A 16-bit sample
    // times such a weight can exceed 32 bits, hence int64_t.
    return (int64_t(s[-1]) * c[32 - phase] + int64_t(s[0]) * c[64 - phase] + int64_t(s[1]) * c[96 - phase] +
            int64_t(s[2]) * c[128 - phase]) >> 16;
}

}  // namespace

CZKR4RP215Decoder::CZKR4RP215Decoder(const uint32_t* frameBuffer, ZKR4VideoFormat videoFormat,
                                     ZKR4FrameBufferFormat format)
    : mFrameBuffer(frameBuffer), mVideoFormat(videoFormat), mFrameBufferFormat(format) {}

// Only the two 10-bit formats tested below are searched; another format gives false. mLine and
// mPixel change only when a header is found.
bool CZKR4RP215Decoder::Locate() {
    if (!mFrameBuffer)
        return false;
    ZKR4Standard standard = GetZKR4StandardFromVideoFormat(mVideoFormat);
    ZKR4FormatDescriptor layout = GetFormatDescriptor(standard, mFrameBufferFormat, true, false, false);
    const uint32_t pixels = layout.pixelsPerLine;
    if (pixels == 0 || layout.wordsPerLine == 0)
        return false;
    // The YCbCr branch needs two values per pixel, with a few spare at the end.
    std::vector<uint16_t> line(size_t(pixels) * 2 + 8, 0);
    if (mFrameBufferFormat == ZKR4_FBF_10BIT_YCBCR) {
        const uint32_t lines = layout.lineCount < 20 ? layout.lineCount : 20;
        for (uint32_t l = 0; l < lines; l++) {
            UnpackLine_10BitYUVto16BitYUV(mFrameBuffer + size_t(l) * layout.wordsPerLine, line.data(), pixels);
            bool match = true;
            // The header is expected in every other value from the start of the line, at indexes
            // 1, 3, 5, 7 and 9.
            for (int i = 0; i < 5 && match; i++)
                match = line[1 + 2 * i] == kHeader[i];
            // The last user byte sits at 13 + 2 * (kUserDataSize - 1), which must lie inside the
            // unpacked line. Index 11, between header and data, is not examined.
            if (!match || size_t(13 + 2 * (kUserDataSize - 1)) >= size_t(pixels) * 2)
                continue;
            // Keeps the low eight bits of each 10-bit word and drops the two above them.
            for (int i = 0; i < kUserDataSize; i++)
                mUserData[i] = uint8_t(line[13 + 2 * i] & 0xFF);
            // The first matching line wins, and the pixel is 0 because the header is tested only
            // at the start of a line.
            mLine = int16_t(l);
            mPixel = 0;
            std::printf("found l(%d) p(%d)\n", mLine, mPixel);
            return true;
        }
        return false;
    }
    if (mFrameBufferFormat == ZKR4_FBF_10BIT_DPX) {
        const uint32_t lines = layout.lineCount < 30 ? layout.lineCount : 30;
        for (uint32_t l = 0; l < lines; l++) {
            UnPack10BitDPXtoForRP215withEndianSwap(line.data(), mFrameBuffer + size_t(l) * layout.wordsPerLine,
                                                   pixels);
            bool found = false;
            // Leaves room for kUserDataSize values after k, so a header too close to the end of
            // the line is not considered. This branch records the position only and does not fill
            // mUserData.
            for (uint32_t k = 0; k + kUserDataSize < pixels; k++) {
                // Here the five header words lie next to each other. The scan goes on after a
                // match, so the last match in the line is kept.
                if (std::memcmp(&line[k], kHeader, sizeof kHeader) == 0) {
                    mLine = int16_t(l);
                    mPixel = int16_t(k);
                    found = true;
                }
            }
            if (found)
                return true;
        }
    }
    return false;
}

void strncpyasutf8(char* destination, const char* source, size_t size) {
    if (size == 0 || !destination)
        return;
    // Zeroes the whole buffer, which ends the text and pads the rest as strncpy does.
    std::memset(destination, 0, size);
    if (!source)
        return;
    size_t used = 0;
    while (*source) {
        size_t n = WholeSequence(source);
        // Stops before a character that would not fit whole beside the final zero. With size 5,
        // "abc" and a two-byte character would need 5 bytes where 4 are free, so "abc" remains.
        if (n == 0 || used + n > size - 1)
            break;
        std::memcpy(destination + used, source, n);
        used += n;
        source += n;
    }
}

// Handles two and three byte sequences only. ASCII gives false, and the caller then copies it
// unchanged. The bytes 0xC3 0xA9 make code 0xE9, found at index 2 of the table, so the output is
// 0x82.
bool map_utf8_to_codepage437(const unsigned char* sequence, size_t length, unsigned char* out) {
    if (!sequence || !out)
        return false;
    uint32_t code;
    if (length == 2 && (sequence[0] & 0xE0) == 0xC0)
        code = (uint32_t(sequence[0] & 0x1F) << 6) | (sequence[1] & 0x3F);
    else if (length == 3 && (sequence[0] & 0xF0) == 0xE0)
        code = (uint32_t(sequence[0] & 0x0F) << 12) | (uint32_t(sequence[1] & 0x3F) << 6) | (sequence[2] & 0x3F);
    else
        return false;
    for (int i = 0; i < 127; i++) {
        if (kCodePage437[i] == code) {
            *out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

void strncpyasutf8_map_cp437(char* destination, const char* source, size_t size) {
    if (size == 0 || !destination)
        return;
    size_t used = 0;
    while (source && *source) {
        size_t n = WholeSequence(source);
        if (n == 0)
            break;
        unsigned char mapped = 0;
        if (map_utf8_to_codepage437(reinterpret_cast<const unsigned char*>(source), n, &mapped)) {
            // A mapped character needs one byte however long its UTF-8 form was, so the room is
            // tested separately in the two branches.
            if (used + 1 > size - 1)
                break;
            destination[used++] = static_cast<char>(mapped);
        } else {
            if (used + n > size - 1)
                break;
            // Characters without a code page entry stay in UTF-8, so the result can mix both
            // encodings.
            std::memcpy(destination + used, source, n);
            used += n;
        }
        source += n;
    }
    // Writes one zero without padding, and does so for a null source too, which gives an empty
    // text.
    destination[used] = 0;
}

const int32_t* CubicKernel() {
    // Built on the first call and kept for the rest of the program, so the returned pointer stays
    // valid.
    static const std::vector<int32_t> table = [] {
        std::vector<int32_t> t(129);
        for (int i = 0; i <= 128; i++) {
            // Index 64 is distance 0 and each step is 1/32, so the 129 entries cover -2 to 2.
            // Index 48 has distance 0.5 and weight 0.5625, stored as 36864.
            double x = std::fabs((i - 64) / 32.0);
            double k = x <= 1 ? 1.5 * x * x * x - 2.5 * x * x + 1
                              : (x < 2 ? -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2 : 0.0);
            t[i] = int32_t(std::lround(65536.0 * k));
        }
        return t;
    }();
    return table.data();
}

// The negative outer weights can overshoot the samples: 1000, 1019, 1019, 1000 at phase 16 give
// 1021, which is limited to 1019.
uint16_t CubicInterPolateWord(const uint16_t* sample, int phase) {
    return uint16_t(intClamp(4, int(Interpolate(sample, phase)), 1019));
}

// Limits the 64-bit result before narrowing, as overshoot would otherwise wrap. The range is
// symmetric, so -32768 becomes -32767 even at phase 0.
int16_t CubicInterPolateAudioWord(const int16_t* sample, int phase) {
    int64_t v = Interpolate(sample, phase);
    return int16_t(v < -32767 ? -32767 : (v > 32767 ? 32767 : v));
}

RGBAlphaPixel VerticalFilterPixel(const RGBAlphaPixel& a, const RGBAlphaPixel& c, const RGBAlphaPixel& b) {
    // Weights 1/4, 1/2, 1/4, with each part cut down before the sum. It cannot exceed a byte, but
    // three values of 255 give 63 + 127 + 63 = 253.
    auto f = [](uint8_t x, uint8_t y, uint8_t z) { return uint8_t(x / 4 + y / 2 + z / 4); };
    return RGBAlphaPixel{f(a.Blue, c.Blue, b.Blue), f(a.Green, c.Green, b.Green), f(a.Red, c.Red, b.Red),
                         f(a.Alpha, c.Alpha, b.Alpha)};
}

// Each output pixel uses only the same index of the three lines, so out may be one of them.
// Returns the number of pixels done, 0 for a count of 0 or less.
int VerticalFilterLine(const RGBAlphaPixel* above, const RGBAlphaPixel* centre, const RGBAlphaPixel* below,
                       RGBAlphaPixel* out, int count) {
    int i = 0;
    for (; i < count; i++)
        out[i] = VerticalFilterPixel(above[i], centre[i], below[i]);
    return i;
}

RGBAlphaPixel FieldInterpolatePixel(const RGBAlphaPixel& a, const RGBAlphaPixel& b) {
    // The sum is formed as int and cannot wrap; the half is rounded down, so 255 and 254 give 254.
    auto f = [](uint8_t x, uint8_t y) { return uint8_t((x + y) / 2); };
    return RGBAlphaPixel{f(a.Blue, b.Blue), f(a.Green, b.Green), f(a.Red, b.Red), f(a.Alpha, b.Alpha)};
}

// As in VerticalFilterLine, out may be a or b, and the result is the number of pixels written.
int FieldInterpolateLine(const RGBAlphaPixel* a, const RGBAlphaPixel* b, RGBAlphaPixel* out, int count) {
    int i = 0;
    for (; i < count; i++)
        out[i] = FieldInterpolatePixel(a[i], b[i]);
    return i;
}
