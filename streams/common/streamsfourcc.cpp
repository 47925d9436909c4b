/*
 * Describes media formats by four-character code and derives line sizes, byte offsets,
 * solid-colour scan lines and silence from one table. Set looks the code up and keeps both the
 * code and its row, and the getters then read that row. Aliases share a primary code, and the
 * layout decisions test the primary so that an alias is packed like its main format. BuildScan
 * takes its colour from StreamsColor and hands the packed pattern to StreamsBuffer for repetition.
 * Static searches run in table order, so row order decides which of several matches is returned.
 */
#include "streamsfourcc.h"

#include <cstdio>
#include <cstring>

#include "streamsbuffer.h"

// Row 0 is the fallback for unknown codes and must stay first. Where several rows share a pixel
// format, the preferred code must come earliest, because the reverse lookup stops at the first
// match. Moving rows also changes the numbers by which callers enumerate a family.
const StreamsFourccEntry fourccList[kStreamsFourccRows] = {
    {StreamsFourccCode(' ', ' ', ' ', ' '), StreamsFourccCode(' ', ' ', ' ', ' '), "????", 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},  // 0
    {StreamsFourccCode('b', '4', '8', 'r'), StreamsFourccCode('b', '4', '8', 'r'), "16 bit RGB", 1, 6, 1, 48, 16, 0, 0, 24, 1, {0, 0, 0, 0}, 0},  // 1
    {StreamsFourccCode('B', 'G', 'R', 'A'), StreamsFourccCode('B', 'G', 'R', 'A'), "8 bit BGRA", 1, 4, 1, 32, 8, 0, 0, 3, 1, {2, 1, 0, 3}, 0},  // 2
    {StreamsFourccCode('A', 'B', 'G', 'R'), StreamsFourccCode('A', 'B', 'G', 'R'), "8 bit ABGR", 1, 4, 1, 32, 8, 0, 0, 0, 1, {3, 2, 1, 0}, 0},  // 3
    {StreamsFourccCode('R', 'G', 'B', 'A'), StreamsFourccCode('R', 'G', 'B', 'A'), "8 bit RGBA", 1, 4, 1, 32, 8, 0, 0, 7, 1, {0, 1, 2, 3}, 0},  // 4
    {StreamsFourccCode('A', 'R', 'G', 'B'), StreamsFourccCode('A', 'R', 'G', 'B'), "8 bit RGBA", 1, 4, 1, 32, 8, 0, 0, 4, 1, {1, 2, 3, 0}, 0},  // 5
    {StreamsFourccCode('b', 'g', 'r', 'A'), StreamsFourccCode('B', 'G', 'R', 'A'), "8 bit BGRA", 1, 4, 1, 32, 8, 0, 0, 3, 1, {2, 1, 0, 3}, 0},  // 6
    {StreamsFourccCode('r', 'g', 'b', 'a'), StreamsFourccCode('R', 'G', 'B', 'A'), "8 bit RGBA", 1, 4, 1, 32, 8, 0, 0, 7, 1, {0, 1, 2, 3}, 0},  // 7
    {StreamsFourccCode('a', 'r', 'g', 'B'), StreamsFourccCode('A', 'R', 'G', 'B'), "8 bit RGBA", 1, 4, 1, 32, 8, 0, 0, 4, 1, {1, 2, 3, 0}, 0},  // 8
    {StreamsFourccCode('r', 'g', 'b', ' '), StreamsFourccCode('r', 'g', 'b', ' '), "8 bit Apple 'rgb '", 1, 3, 1, 24, 8, 0, 0, 13, 1, {0, 1, 2, 3}, 0},  // 9
    {StreamsFourccCode('2', '4', 'B', 'G'), StreamsFourccCode('2', '4', 'B', 'G'), "8 bit BGR", 1, 3, 1, 24, 8, 0, 0, 14, 1, {2, 1, 0, 4}, 0},  // 10
    {24u, StreamsFourccCode('r', 'g', 'b', ' '), "8 bit RGB", 1, 3, 1, 24, 8, 0, 0, 13, 1, {0, 1, 2, 4}, 2},  // 11
    {32u, StreamsFourccCode('A', 'R', 'G', 'B'), "8 bit RGBA", 1, 4, 1, 32, 8, 0, 0, 4, 1, {1, 2, 3, 0}, 2},  // 12
    {StreamsFourccCode('R', '1', '0', 'g'), StreamsFourccCode('R', '1', '0', 'g'), "10 bit BE Log RGB", 1, 4, 1, 32, 10, 0, 0, 0, 1, {0, 0, 0, 0}, 0},  // 13
    {StreamsFourccCode('R', '1', '0', 'k'), StreamsFourccCode('R', '1', '0', 'k'), "10 bit BE RGB", 1, 4, 1, 32, 10, 0, 0, 8, 1, {0, 0, 0, 0}, 3},  // 14
    {StreamsFourccCode('r', '1', '0', 'g'), StreamsFourccCode('r', '1', '0', 'g'), "10 bit LE Log RGB", 1, 4, 1, 32, 10, 0, 0, 0, 1, {0, 0, 0, 0}, 0},  // 15
    {StreamsFourccCode('r', '1', '0', 'k'), StreamsFourccCode('r', '1', '0', 'k'), "10 bit LE RGB", 1, 4, 1, 32, 10, 0, 0, 16, 1, {0, 0, 0, 0}, 0},  // 16
    {StreamsFourccCode('r', '1', '1', 'k'), StreamsFourccCode('r', '1', '0', 'k'), "10 bit LE RGB (r10k)", 1, 4, 1, 32, 10, 0, 0, 16, 1, {0, 0, 0, 0}, 0},  // 17
    {StreamsFourccCode('2', 'v', 'u', 'y'), StreamsFourccCode('2', 'v', 'u', 'y'), "8 bit YCbCr", 1, 2, 1, 16, 8, 0, 0, 2, 2, {1, 0, 0, 0}, 2},  // 18
    {StreamsFourccCode('U', 'Y', 'V', 'Y'), StreamsFourccCode('2', 'v', 'u', 'y'), "8 bit UYVY", 1, 2, 1, 16, 8, 0, 0, 2, 2, {1, 0, 0, 0}, 1},  // 19
    {StreamsFourccCode('u', 'y', 'v', 'y'), StreamsFourccCode('2', 'v', 'u', 'y'), "8 bit uyvy", 1, 2, 1, 16, 8, 0, 0, 2, 2, {1, 0, 0, 0}, 0},  // 20
    {StreamsFourccCode('2', 'V', 'u', 'y'), StreamsFourccCode('2', 'v', 'u', 'y'), "8 bit 2Vuy", 1, 2, 1, 16, 8, 0, 0, 2, 2, {1, 0, 0, 0}, 0},  // 21
    {StreamsFourccCode('y', 'u', 'v', 's'), StreamsFourccCode('Y', 'U', 'Y', '2'), "8 bit yuvs", 1, 2, 1, 16, 8, 0, 0, 6, 2, {0, 1, 0, 0}, 0},  // 22
    {StreamsFourccCode('Y', 'U', 'Y', '2'), StreamsFourccCode('Y', 'U', 'Y', '2'), "8 bit YUY2", 1, 2, 1, 16, 8, 0, 0, 6, 2, {0, 1, 0, 0}, 0},  // 23
    {StreamsFourccCode('Y', 'U', 'Y', 'V'), StreamsFourccCode('Y', 'U', 'Y', '2'), "8 bit YUY2", 1, 2, 1, 16, 8, 0, 0, 6, 2, {0, 1, 0, 0}, 0},  // 24
    {StreamsFourccCode('y', 'u', 'v', '2'), StreamsFourccCode('y', 'u', 'v', '2'), "8 bit yuv2 Full", 1, 2, 1, 16, 8, 0, 0, 0, 2, {0, 1, 0, 0}, 0},  // 25
    {StreamsFourccCode('y', 'u', 'v', 'u'), StreamsFourccCode('y', 'u', 'v', '2'), "8 bit YUV Full", 1, 2, 1, 16, 8, 0, 0, 0, 2, {0, 1, 0, 0}, 0},  // 26
    {StreamsFourccCode('v', '2', '1', '0'), StreamsFourccCode('v', '2', '1', '0'), "10 bit YCbCr", 1, 16, 6, 20, 10, 0, 0, 1, 2, {0, 0, 0, 0}, 7},  // 27
    {StreamsFourccCode('V', '2', '1', '0'), StreamsFourccCode('v', '2', '1', '0'), "10 bit V210", 1, 16, 6, 20, 10, 0, 0, 1, 2, {0, 0, 0, 0}, 0},  // 28
    {StreamsFourccCode('Y', 'V', '1', '2'), StreamsFourccCode('Y', 'V', '1', '2'), "420 YUV", 1, 2, 1, 16, 12, 0, 0, 0, 2, {0, 0, 0, 0}, 0},  // 29
    {StreamsFourccCode('I', '4', '2', '0'), StreamsFourccCode('Y', 'V', '1', '2'), "420 YUV", 1, 2, 1, 16, 12, 0, 0, 0, 2, {0, 0, 0, 0}, 0},  // 30
    {StreamsFourccCode('I', 'Y', 'U', 'V'), StreamsFourccCode('Y', 'V', '1', '2'), "420 YUV", 1, 2, 1, 16, 12, 0, 0, 0, 2, {0, 0, 0, 0}, 0},  // 31
    {StreamsFourccCode('B', 'G', 'R', 'F'), StreamsFourccCode('B', 'G', 'R', 'F'), "32 bit RGBA Float", 1, 16, 1, 128, 32, 0, 1, 0, 1, {2, 1, 0, 3}, 0},  // 32
    {StreamsFourccCode('F', 'R', 'G', 'B'), StreamsFourccCode('F', 'R', 'G', 'B'), "32 bit RGBA Float", 1, 16, 1, 128, 32, 0, 1, 0, 1, {1, 2, 3, 0}, 0},  // 33
    {StreamsFourccCode('B', '6', '4', 'A'), StreamsFourccCode('B', '6', '4', 'A'), "64 bit RGBA", 1, 8, 1, 64, 16, 0, 0, 0, 1, {2, 1, 0, 3}, 0},  // 34
    {StreamsFourccCode('A', '6', '4', 'B'), StreamsFourccCode('A', '6', '4', 'B'), "64 bit RGBA", 1, 8, 1, 64, 16, 0, 0, 0, 1, {1, 2, 3, 0}, 0},  // 35
    {StreamsFourccCode('T', 'E', 'X', 'T'), StreamsFourccCode('T', 'E', 'X', 'T'), "ASCII Art ", 1, 1, 1, 8, 8, 0, 0, 0, 0, {0, 0, 0, 0}, 0},  // 36
    {StreamsFourccCode('C', '1', '2', 's'), StreamsFourccCode('C', '1', '2', 's'), "12 bit RAW", 1, 12, 8, 12, 12, 1, 0, 30, 1, {0, 0, 0, 0}, 0},  // 37
    {StreamsFourccCode('C', '1', '0', 's'), StreamsFourccCode('C', '1', '0', 's'), "10 bit RAW", 1, 10, 8, 10, 10, 1, 0, 31, 1, {0, 0, 0, 0}, 0},  // 38
    {StreamsFourccCode('C', '1', '0', 'h'), StreamsFourccCode('C', '1', '0', 'h'), "10 bit RAW HS", 1, 10, 8, 10, 10, 1, 0, 32, 1, {0, 0, 0, 0}, 0},  // 39
    {StreamsFourccCode('c', '0', '2', '3'), StreamsFourccCode('C', '1', '0', 's'), "UHD 10 bit 23.98", 1, 10, 8, 10, 10, 1, 0, 31, 1, {0, 0, 0, 0}, 0},  // 40
    {StreamsFourccCode('c', '0', '2', '4'), StreamsFourccCode('C', '1', '0', 's'), "UHD 10 bit 24", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 41
    {StreamsFourccCode('c', '0', '2', '5'), StreamsFourccCode('C', '1', '0', 's'), "UHD 10 bit 25", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 42
    {StreamsFourccCode('c', '0', '2', '9'), StreamsFourccCode('C', '1', '0', 's'), "UHD 10 bit 29.97", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 43
    {StreamsFourccCode('c', '0', '3', '0'), StreamsFourccCode('C', '1', '0', 's'), "UHD 10 bit 30", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 44
    {StreamsFourccCode('c', '0', '5', '0'), StreamsFourccCode('C', '1', '0', 's'), "UHD 10 bit 50", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 45
    {StreamsFourccCode('c', '0', '5', '9'), StreamsFourccCode('C', '1', '0', 's'), "UHD 10 bit 59.94", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 46
    {StreamsFourccCode('c', '0', '6', '0'), StreamsFourccCode('C', '1', '0', 's'), "UHD 10 bit 60", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 47
    {StreamsFourccCode('c', '1', '1', '9'), StreamsFourccCode('C', '1', '0', 'h'), "UHD 10 bit 119.98", 1, 10, 8, 10, 10, 1, 0, 32, 3, {0, 0, 0, 0}, 0},  // 48
    {StreamsFourccCode('c', '1', '2', '0'), StreamsFourccCode('C', '1', '0', 'h'), "UHD 10 bit 120", 1, 10, 8, 10, 10, 1, 0, 32, 3, {0, 0, 0, 0}, 0},  // 49
    {StreamsFourccCode('C', '0', '2', '3'), StreamsFourccCode('C', '1', '0', 's'), "4K 10 bit 23.98", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 50
    {StreamsFourccCode('C', '0', '2', '4'), StreamsFourccCode('C', '1', '0', 's'), "4K 10 bit 24", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 51
    {StreamsFourccCode('C', '0', '2', '5'), StreamsFourccCode('C', '1', '0', 's'), "4K 10 bit 25", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 52
    {StreamsFourccCode('C', '0', '2', '9'), StreamsFourccCode('C', '1', '0', 's'), "4K 10 bit 29.97", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 53
    {StreamsFourccCode('C', '0', '3', '0'), StreamsFourccCode('C', '1', '0', 's'), "4K 10 bit 30", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 54
    {StreamsFourccCode('C', '0', '5', '0'), StreamsFourccCode('C', '1', '0', 's'), "4K 10 bit 50", 1, 10, 8, 10, 10, 1, 0, 31, 3, {0, 0, 0, 0}, 0},  // 55
    {StreamsFourccCode('C', '0', '5', '9'), StreamsFourccCode('C', '1', '0', 's'), "4K 10 bit 59.94", 1, 10, 8, 10, 10, 1, 0, 31, 1, {0, 0, 0, 0}, 0},  // 56
    {StreamsFourccCode('C', '0', '6', '0'), StreamsFourccCode('C', '1', '0', 's'), "4K 10 bit 60", 1, 10, 8, 10, 10, 1, 0, 31, 1, {0, 0, 0, 0}, 0},  // 57
    {StreamsFourccCode('C', '1', '1', '9'), StreamsFourccCode('C', '1', '0', 'h'), "4K 10 bit 119.98", 1, 10, 8, 10, 10, 1, 0, 32, 1, {0, 0, 0, 0}, 0},  // 58
    {StreamsFourccCode('C', '1', '2', '0'), StreamsFourccCode('C', '1', '0', 'h'), "4K 10 bit 120", 1, 10, 8, 10, 10, 1, 0, 32, 3, {0, 0, 0, 0}, 0},  // 59
    {StreamsFourccCode('s', 'o', 'w', 't'), StreamsFourccCode('s', 'o', 'w', 't'), "16 bit LE PCM", 2, 2, 1, 16, 16, 0, 0, 0, 0, {0, 0, 0, 0}, 7},  // 60
    {StreamsFourccCode('t', 'w', 'o', 's'), StreamsFourccCode('t', 'w', 'o', 's'), "16 bit BE PCM", 2, 2, 1, 16, 16, 1, 0, 0, 0, {0, 0, 0, 0}, 0},  // 61
    {StreamsFourccCode('4', '2', 'n', 'i'), StreamsFourccCode('4', '2', 'n', 'i'), "24 bit LE PCM", 2, 3, 1, 24, 24, 0, 0, 0, 0, {0, 0, 0, 0}, 7},  // 62
    {StreamsFourccCode('i', 'n', '2', '4'), StreamsFourccCode('i', 'n', '2', '4'), "24 bit BE PCM", 2, 3, 1, 24, 24, 1, 0, 0, 0, {0, 0, 0, 0}, 0},  // 63
    {StreamsFourccCode('2', '3', 'n', 'i'), StreamsFourccCode('2', '3', 'n', 'i'), "32 bit LE PCM", 2, 4, 1, 32, 32, 0, 0, 0, 0, {0, 0, 0, 0}, 7},  // 64
    {StreamsFourccCode('i', 'n', '3', '2'), StreamsFourccCode('i', 'n', '3', '2'), "32 bit BE PCM", 2, 4, 1, 32, 32, 1, 0, 0, 0, {0, 0, 0, 0}, 0},  // 65
    {StreamsFourccCode('2', '3', 'l', 'f'), StreamsFourccCode('2', '3', 'l', 'f'), "32 bit LE float PCM", 2, 4, 1, 32, 32, 0, 1, 0, 0, {0, 0, 0, 0}, 7},  // 66
    {StreamsFourccCode('f', 'l', '3', '2'), StreamsFourccCode('f', 'l', '3', '2'), "32 bit BE float PCM", 2, 4, 1, 32, 32, 1, 1, 0, 0, {0, 0, 0, 0}, 0},  // 67
    {StreamsFourccCode('4', '6', 'l', 'f'), StreamsFourccCode('4', '6', 'l', 'f'), "64 bit LE PCM", 2, 8, 1, 64, 64, 0, 1, 0, 0, {0, 0, 0, 0}, 0},  // 68
    {StreamsFourccCode('f', 'l', '6', '4'), StreamsFourccCode('f', 'l', '6', '4'), "64 bit BE PCM", 2, 8, 1, 64, 64, 1, 1, 0, 0, {0, 0, 0, 0}, 0},  // 69
};

// Each extension is listed with and without its dot. The numbers are bits, tested against a row's
// extensions field: 7 there means avi, mov and wav, 2 means mov alone.
const StreamsFourccUsage fourccUsageMapTable[6] = {{".avi", 1}, {"avi", 1}, {".mov", 2}, {"mov", 2}, {".wav", 4}, {"wav", 4}};

namespace {

// These are compared with the primary code, not the code that was set, so 'V210' follows the same
// path as 'v210'. Case matters: 'R10k' and 'r10k' are separate layouts.
constexpr uint32_t kV210 = StreamsFourccCode('v', '2', '1', '0');
constexpr uint32_t kC10s = StreamsFourccCode('C', '1', '0', 's');
constexpr uint32_t kC10h = StreamsFourccCode('C', '1', '0', 'h');
constexpr uint32_t kYUY2 = StreamsFourccCode('Y', 'U', 'Y', '2');
constexpr uint32_t kR10g = StreamsFourccCode('R', '1', '0', 'g');
constexpr uint32_t kR10k = StreamsFourccCode('R', '1', '0', 'k');
constexpr uint32_t kr10g = StreamsFourccCode('r', '1', '0', 'g');
constexpr uint32_t kr10k = StreamsFourccCode('r', '1', '0', 'k');
constexpr uint32_t kb48r = StreamsFourccCode('b', '4', '8', 'r');

// The comparison is exact and case-sensitive, so ".MOV" is unknown. A zero mask matches no row,
// which makes the extension queries report nothing for null or unknown text.
uint32_t ExtensionMask(const char* extension) {
  if (extension == nullptr) return 0;
  for (const StreamsFourccUsage& u : fourccUsageMapTable)
    if (std::strcmp(u.extension, extension) == 0) return u.mask;
  return 0;
}

uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

// Caps a size at the largest 32-bit value. Plain truncation would turn a huge line into a small
// number, and a buffer made from it would be too short.
uint32_t Saturate(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

}  // namespace

// Reverses the bytes through an integer copy, since the reordered pattern is no longer a
// meaningful number and is fit only for storing. 1.0, bits 3F800000, becomes 0000803F.
float StreamsFuncBigEndianFloat(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  bits = Swap32(bits);
  float out;
  std::memcpy(&out, &bits, 4);
  return out;
}

// The value passes through unchanged, which gives little-endian bytes on a little-endian host; the
// big-endian partner assumes the same host.
float StreamsFuncLittleEndianFloat(float v) { return v; }

// Row 0 is a valid index, so the object can be queried before a code is set.
StreamsFourcc::StreamsFourcc() : m_code(0), m_row(0) {}

StreamsFourcc::StreamsFourcc(unsigned int code) : StreamsFourcc() { Set(code); }

StreamsFourcc::StreamsFourcc(Vyx_PixelFormat format) : StreamsFourcc() { Set(ConvertVyxPixelFormatToFourcc(format)); }

StreamsFourcc::StreamsFourcc(const char* text) : StreamsFourcc() {
  if (text == nullptr) return;
  long long v = 0;
  bool ended = false;
  for (int i = 0; i < 4; ++i) {
    // Once the terminator is met the rest is filled with spaces and no further bytes are read, so
    // "rgb" gives the table code 'rgb '. The first character ends up in the top byte.
    if (!ended && text[i] == '\0') ended = true;
    int c = ended ? ' ' : static_cast<signed char>(text[i]);
    v = v * 256 + c;
  }
  Set(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}

// Looks the row up again from the code, while assignment copies the stored row; both reach the
// same state.
StreamsFourcc::StreamsFourcc(const StreamsFourcc& other) : StreamsFourcc() { Set(other.m_code); }

StreamsFourcc::~StreamsFourcc() {}

StreamsFourcc& StreamsFourcc::operator=(unsigned int code) {
  Set(code);
  return *this;
}

StreamsFourcc& StreamsFourcc::operator=(const StreamsFourcc& other) {
  if (this != &other) {
    m_code = other.m_code;
    m_row = other.m_row;
  }
  return *this;
}

// Compares codes, not layouts: 'UYVY' and '2vuy' are unequal although they share a primary.
bool StreamsFourcc::operator==(const StreamsFourcc& o) const { return m_code == o.m_code && m_row == o.m_row; }
bool StreamsFourcc::operator!=(const StreamsFourcc& o) const { return !(*this == o); }

// An unknown code is still stored, so Query gives back exactly what was set while the properties
// come from row 0.
unsigned int StreamsFourcc::Set(unsigned int code) {
  m_row = QueryTableOffset(code);
  m_code = code;
  return code;
}

// Zero means not found. The blank code in row 0 gives the same answer, so it counts as
// unrecognised too.
unsigned int StreamsFourcc::QueryTableOffset(unsigned int code) {
  for (unsigned int i = 0; i < kStreamsFourccRows; ++i)
    if (fourccList[i].code == code) return i;
  return 0;
}

// Returns the argument, not the stored result. Formats 10 and 12 are stored as '2vuy', so
// QueryVyxPixelFormat then reports 2.
Vyx_PixelFormat StreamsFourcc::SetVyxPixelFormat(Vyx_PixelFormat format) {
  Set(ConvertVyxPixelFormatToFourcc(format));
  return format;
}

// Takes the first audio row that agrees on sample size, byte order and number type: 2 bytes,
// little-endian, integer selects 'sowt'. With no match the current code stays and is returned, so
// compare the result if it matters.
unsigned int StreamsFourcc::SetViaAudioSettings(int bytes, bool bigEndian, bool isFloat) {
  for (unsigned int i = 0; i < kStreamsFourccRows; ++i) {
    const StreamsFourccEntry& e = fourccList[i];
    if (e.family == 2 && static_cast<int>(e.bitsPerSample / 8) == bytes && (e.bigEndian != 0) == bigEndian &&
        (e.isFloat != 0) == isFloat) {
      Set(e.code);
      break;
    }
  }
  return Query();
}

unsigned int StreamsFourcc::Query() { return m_code; }
// An alias is reduced to its main layout here: 'V210' answers 'v210'. Query keeps the alias.
unsigned int StreamsFourcc::QueryPrimary() { return Row().primary; }
unsigned int StreamsFourcc::QueryBad() { return kBad; }
Vyx_PixelFormat StreamsFourcc::QueryVyxPixelFormat() { return ConvertFourccToVyxPixelFormat(Query()); }
bool StreamsFourcc::QueryIsRecognized() { return m_row != 0; }

// Bytes needed for one line of the given width, worked out in 64 bits so the products below cannot
// wrap before they are capped.
unsigned int StreamsFourcc::QueryBufferSize(unsigned int width) {
  const uint32_t p = QueryPrimary();
  const StreamsFourccEntry& e = Row();
  uint64_t w = width;
  if (p == kV210) {
    // A v210 line is padded to a multiple of 128 bytes, 48 pixels.
    if (e.pixelsPerGroup == 0) return 0;
    // Width 1280 rounds up to 1296, which is 216 groups of 6 pixels at 16 bytes, or 3456 bytes.
    // Even one pixel takes 128.
    return Saturate((w + 47) / 48 * 48 / e.pixelsPerGroup * e.bytesPerGroup);
  }
  // Each unit of width stands for four packed samples in these two layouts. Width 1920 becomes
  // 7680 samples, and at 10 bytes per 8 samples that is 9600 bytes.
  if (p == kC10s || p == kC10h) w *= 4;
  // The fallback row has no pixels per group, so this returns zero instead of dividing by it.
  if (e.pixelsPerGroup == 0) return 0;
  if (e.pixelsPerGroup == 1) return Saturate(w * e.bytesPerGroup);
  // Multiplying before dividing keeps partial groups in the count: 1924 samples at 12 bytes per 8
  // give 2886, where dividing first would lose the last four.
  return Saturate(w * e.bytesPerGroup / e.pixelsPerGroup);
}

// Byte position of the group containing x, so the result can lie before the pixel itself. In v210,
// x 50 falls in the group starting at 48, giving 128; in '2vuy', x 3 moves back to 2, giving 4.
uint64_t StreamsFourcc::QueryLineOffset(unsigned int x) {
  const StreamsFourccEntry& e = Row();
  if (e.pixelsPerGroup == 0) return 0;
  // 8-bit 4:2:2 pixels come in pairs that share their chroma.
  uint32_t group = (e.colorSpace == 2 && e.bitsPerComponent == 8) ? 2 : e.pixelsPerGroup;
  // Rounding down comes before the factor of four, so the group is counted in units of x. For
  // 'C10s', x 9 becomes 8, then 32 samples, then byte 40.
  uint64_t w = x / group * group;
  const uint32_t p = QueryPrimary();
  if (p == kC10s || p == kC10h) w *= 4;
  return w * e.bytesPerGroup / e.pixelsPerGroup;
}

// Uses the same pairing rule as QueryLineOffset; the two must change together, or a position
// aligned with one will not match the other.
unsigned int StreamsFourcc::QueryPixelGroup() {
  const StreamsFourccEntry& e = Row();
  return (e.colorSpace == 2 && e.bitsPerComponent == 8) ? 2 : e.pixelsPerGroup;
}

// The table's own group size, which is 1 for 8-bit 4:2:2 although QueryPixelGroup answers 2 there.
unsigned int StreamsFourcc::QueryMinSamples() { return Row().pixelsPerGroup; }
bool StreamsFourcc::QueryBigEndian() { return Row().bigEndian != 0; }
// Defined as not big-endian, so the fallback row and 8-bit formats also answer true.
bool StreamsFourcc::QueryLittleEndian() { return Row().bigEndian == 0; }
bool StreamsFourcc::QueryFloat() { return Row().isFloat != 0; }
unsigned int StreamsFourcc::QueryBitsPerSample() { return Row().bitsPerSample; }
unsigned int StreamsFourcc::QueryBitsPerComponent() { return Row().bitsPerComponent; }
bool StreamsFourcc::QueryAudio() { return QueryFamily() == StreamsFourccFamily_Audio; }
bool StreamsFourcc::QueryVideo() { return QueryFamily() == StreamsFourccFamily_Video; }

// The text is copied with its terminator, and the caller provides enough room for both. A null
// pointer is ignored.
void StreamsFourcc::QueryName(char* name) {
  if (name == nullptr) return;
  std::memcpy(name, Row().name, std::strlen(Row().name) + 1);
}

unsigned int StreamsFourcc::QueryRedOffset() {
  unsigned int r, g, b, a;
  QueryRGBOffset(r, g, b, a);
  return r;
}

unsigned int StreamsFourcc::QueryGreenOffset() {
  unsigned int r, g, b, a;
  QueryRGBOffset(r, g, b, a);
  return g;
}

unsigned int StreamsFourcc::QueryBlueOffset() {
  unsigned int r, g, b, a;
  QueryRGBOffset(r, g, b, a);
  return b;
}

// Positions count components within a pixel, not bytes. For 'BGRA' red is 2, green 1, blue 0 and
// alpha 3; in a 16-bit format position 2 means the third 16-bit value.
void StreamsFourcc::QueryRGBOffset(unsigned int& r, unsigned int& g, unsigned int& b, unsigned int& a) {
  const StreamsFourccEntry& e = Row();
  r = e.offset[0];
  g = e.offset[1];
  b = e.offset[2];
  a = e.offset[3];
}

StreamsFourccFamily StreamsFourcc::QueryFamily() { return static_cast<StreamsFourccFamily>(Row().family); }
unsigned int StreamsFourcc::QueryColorSpace() { return Row().colorSpace; }

// Size of the pixels without line padding, so it can be less than QueryBufferSize. For v210 at
// 1280 the width drops to 1278, or 213 groups and 3408 bytes, against 3456 for the padded line.
// Zero means the format or width is not handled.
uint64_t StreamsFourcc::ScanBytes(int width) {
  const uint32_t ppg = QueryMinSamples();
  if (ppg == 0 || width <= 0) return 0;
  const uint64_t w = static_cast<uint32_t>(width) / ppg * ppg;
  const uint32_t bpc = QueryBitsPerComponent();
  const uint32_t bps = QueryBitsPerSample();
  switch (QueryColorSpace()) {
    case 1:
      if (bpc == 8) {
        // Three or four bytes per pixel, without or with alpha.
        uint32_t ratio = bps / bpc;
        return (ratio == 3 || ratio == 4) ? w * ratio : 0;
      }
      if (bpc == 10) return w * 4;
      if (bpc == 16) return w * 2 * (bps == 64 ? 4 : 3);
      if (bpc == 32 && QueryFloat()) return w * 4 * (bps == 128 ? 4 : 3);
      return 0;
    case 2:
      // Two pixels share one 4-byte unit, so an odd last pixel adds nothing: width 3 gives 4
      // bytes.
      if (bpc == 8) return w / 2 * 4;
      if (bpc == 10) return w / ppg * 16;
      return 0;
    default:
      return 0;
  }
}

// Fills a line with one colour. The pattern for a single pixel or group is packed once and then
// repeated by StreamsBuffer. The line pointer is returned in every case, so the return value does
// not show whether the format was handled.
void* StreamsFourcc::BuildScan(void* line, int width, StreamsColor& color) {
  const uint32_t ppg = QueryMinSamples();
  if (line == nullptr || ppg == 0 || width <= 0) return line;
  // Only whole groups are produced; pixels left over at the end of the line are not part of the
  // count.
  const uint32_t w = static_cast<uint32_t>(width) / ppg * ppg;
  const uint32_t bpc = QueryBitsPerComponent();
  const uint32_t bps = QueryBitsPerSample();
  unsigned int ro, go, bo, ao;
  QueryRGBOffset(ro, go, bo, ao);
  const uint32_t primary = QueryPrimary();
  // The row's positions are all zero for this format. Without the override, red, green and blue
  // would all be written to px[0] and only blue would remain.
  if (primary == kb48r) {
    // The table gives this layout no green or blue position; R, G, B in order.
    go = 1;
    bo = 2;
  }
  switch (QueryColorSpace()) {
    case 1: {
      if (bpc == 8) {
        int r, g, b;
        // Query clamps to 0..255 and rounds, so the casts to bytes below lose nothing.
        color.Query(r, g, b, StreamsColorSpace_RGB8);
        uint32_t ratio = bps / bpc;
        uint8_t px[4] = {0, 0, 0, 0};
        if (ratio == 3) {
          // A position beyond the pixel is skipped, which keeps the table's value 4 from writing
          // outside the three bytes.
          if (ro < 3) px[ro] = static_cast<uint8_t>(r);
          if (go < 3) px[go] = static_cast<uint8_t>(g);
          if (bo < 3) px[bo] = static_cast<uint8_t>(b);
          StreamsBuffer::SetVal24(line, px[0], px[1], px[2], w);
        } else if (ratio == 4) {
          // Alpha is set to opaque whatever alpha the colour carries. For 'ARGB' the bytes become
          // 255, r, g, b.
          if (ao < 4) px[ao] = 255;
          if (ro < 4) px[ro] = static_cast<uint8_t>(r);
          if (go < 4) px[go] = static_cast<uint8_t>(g);
          if (bo < 4) px[bo] = static_cast<uint8_t>(b);
          uint32_t word;
          // Copying the bytes keeps px in memory order inside the word, whatever the byte order of
          // the host.
          std::memcpy(&word, px, 4);
          StreamsBuffer::SetVal32(line, word, w);
        }
      } else if (bpc == 10) {
        int r, g, b;
        color.Query(r, g, b, StreamsColorSpace_RGB10);
        // Ten bits each with red highest and the top two bits clear: full red is 3FF00000 and
        // white is 3FFFFFFF. The upper-case codes store this word with its bytes reversed, so full
        // red becomes 0000F03F.
        uint32_t v = (static_cast<uint32_t>(r) << 20) | (static_cast<uint32_t>(g) << 10) | static_cast<uint32_t>(b);
        uint32_t word = 0;
        if (primary == kR10g || primary == kR10k)
          word = Swap32(v);
        else if (primary == kr10g || primary == kr10k)
          word = v;
        StreamsBuffer::SetVal32(line, word, w);
      } else if (bpc == 16) {
        int r, g, b;
        color.Query(r, g, b, StreamsColorSpace_RGB16);
        // Four values per pixel at 64 bits, otherwise three, in which case no alpha is written.
        const uint32_t n = bps == 64 ? 4 : 3;
        uint16_t px[4] = {0, 0, 0, 0};
        if (n == 4 && ao < 4) px[ao] = 65535;
        if (ro < n) px[ro] = static_cast<uint16_t>(r);
        if (go < n) px[go] = static_cast<uint16_t>(g);
        if (bo < n) px[bo] = static_cast<uint16_t>(b);
        // Swapping comes after the components are in place, so the positions refer to whole values
        // and not to bytes.
        if (QueryBigEndian())
          for (uint32_t i = 0; i < n; ++i) px[i] = Swap16(px[i]);
        StreamsBuffer::SetValVar(line, px, static_cast<int>(2 * n), w);
      } else if (bpc == 32 && QueryFloat()) {
        double r, g, b;
        color.Query(r, g, b, StreamsColorSpace_RGBFloat);
        const uint32_t n = bps == 128 ? 4 : 3;
        float px[4] = {0, 0, 0, 0};
        // Full opacity is 1.0 in float formats, matching the 0..1 range of RGBFloat.
        if (n == 4 && ao < 4) px[ao] = 1.0f;
        if (ro < n) px[ro] = static_cast<float>(r);
        if (go < n) px[go] = static_cast<float>(g);
        if (bo < n) px[bo] = static_cast<float>(b);
        // Conversion to the stored byte order is the last step, because a swapped float must not
        // take part in any further arithmetic.
        for (uint32_t i = 0; i < n; ++i)
          px[i] = QueryBigEndian() ? StreamsFuncBigEndianFloat(px[i]) : StreamsFuncLittleEndianFloat(px[i]);
        StreamsBuffer::SetValVar(line, px, static_cast<int>(4 * n), w);
      }
      break;
    }
    case 2: {
      if (bpc == 8) {
        int y, cb, cr;
        color.Query(y, cb, cr, StreamsColorSpace_YUV8Full);
        // One unit covers two pixels: two luma bytes and a shared pair of chroma bytes. White
        // gives luma 255 and chroma 128, since 127.5 rounds up.
        uint8_t g[4];
        // The YUY2 family puts luma first and the other layouts put chroma first. White is FF 80
        // FF 80 here and 80 FF 80 FF in the other branch.
        if (primary == kYUY2) {
          g[0] = static_cast<uint8_t>(y);
          g[1] = static_cast<uint8_t>(cb);
          g[2] = static_cast<uint8_t>(y);
          g[3] = static_cast<uint8_t>(cr);
        } else {
          g[0] = static_cast<uint8_t>(cb);
          g[1] = static_cast<uint8_t>(y);
          g[2] = static_cast<uint8_t>(cr);
          g[3] = static_cast<uint8_t>(y);
        }
        uint32_t word;
        std::memcpy(&word, g, 4);
        // The count is in pairs, hence half the width; with width 5 two units cover four pixels.
        StreamsBuffer::SetVal32(line, word, w / 2);
      } else if (bpc == 10) {
        int yi, cbi, cri;
        color.Query(yi, cbi, cri, StreamsColorSpace_YUV10Full);
        uint32_t y = static_cast<uint32_t>(yi), cb = static_cast<uint32_t>(cbi), cr = static_cast<uint32_t>(cri);
        // Four words hold six pixels, three 10-bit values each with the first in the low bits.
        // Read in order they are Cb Y Cr, Y Cb Y, Cr Y Cb, Y Cr Y: six luma values and three of
        // each chroma. All pixels share one colour, so a single set of values fills the block.
        uint32_t words[4] = {(cr << 20) | (y << 10) | cb, (y << 20) | (cb << 10) | y, (cb << 20) | (y << 10) | cr,
                             (y << 20) | (cr << 10) | y};
        // The count is in blocks of six pixels: 1920 pixels make 320.
        StreamsBuffer::SetVal128(line, words, w / ppg);
      }
      break;
    }
    default:
      break;
  }
  return line;
}

// Zero bytes are silence for signed integer and float samples alike, so byte order does not
// matter. Non-audio formats are left alone.
void* StreamsFourcc::BuildSilence(void* samples, int count) {
  if (samples == nullptr || count <= 0 || QueryFamily() != StreamsFourccFamily_Audio) return samples;
  // The count covers single samples, so 480 stereo frames need 960. The cast to size_t comes
  // before the multiplication, which keeps a large count from overflowing int.
  std::memset(samples, 0, static_cast<size_t>(count) * (QueryBitsPerSample() / 8));
  return samples;
}

unsigned int StreamsFourcc::ConvertVyxPixelFormatToFourcc(Vyx_PixelFormat format) {
  uint32_t f = static_cast<uint32_t>(format);
  // Formats 10 and 12 share the code of format 2. The fold comes before the search, so all three
  // return '2vuy'.
  if (f == 10 || f == 12) f = 2;
  for (const StreamsFourccEntry& e : fourccList)
    if (e.pixelFormat == f) return e.code;
  // Reached when no row carries the format. Format 0 does not get here, because row 0 already
  // matches it.
  return kBad;
}

// Zero has two meanings: the code is unknown, or its row has no corresponding pixel format, as
// with 'b64a' in its table spelling 'B64A'.
Vyx_PixelFormat StreamsFourcc::ConvertFourccToVyxPixelFormat(unsigned int code) {
  for (const StreamsFourccEntry& e : fourccList)
    if (e.code == code) return static_cast<Vyx_PixelFormat>(e.pixelFormat);
  return static_cast<Vyx_PixelFormat>(0);
}

unsigned int StreamsFourcc::QueryMaxBufferSize(unsigned int width) {
  StreamsFourcc f(kb48r);
  return f.QueryBufferSize(width);
}

unsigned int StreamsFourcc::QueryFourccCount(StreamsFourccFamily family) {
  // Families run from 0 to 2. The video family has 59 rows, audio has 10 and family 0 has just the
  // fallback row.
  if (family < 0 || family > 2) return 0;
  unsigned int n = 0;
  for (const StreamsFourccEntry& e : fourccList)
    if (e.family == static_cast<uint32_t>(family)) ++n;
  return n;
}

// Numbers run from 0 to QueryFourccCount minus 1 in table order; for audio, 0 gives 'sowt'. A
// number past the end gives 0.
unsigned int StreamsFourcc::QueryFourccFromOffset(StreamsFourccFamily family, unsigned int n) {
  unsigned int k = 0;
  for (const StreamsFourccEntry& e : fourccList)
    if (e.family == static_cast<uint32_t>(family) && k++ == n) return e.code;
  return 0;
}

// Uses the same numbering as QueryFourccFromOffset, so one n gives both code and name. If n is
// past the end the text is not touched, so the caller should set it beforehand.
void StreamsFourcc::QueryFourccDescription(StreamsFourccFamily family, unsigned int n, char* text, int size) {
  if (text == nullptr || size <= 0) return;
  unsigned int k = 0;
  for (const StreamsFourccEntry& e : fourccList) {
    // The counter advances only on rows of the family, because the second test is skipped when the
    // first one succeeds.
    if (e.family != static_cast<uint32_t>(family) || k++ != n) continue;
    size_t len = std::strlen(e.name);
    // One byte is reserved for the terminator: with size 5, "8 bit BGRA" is cut to "8 bi".
    size_t lim = static_cast<size_t>(size - 1);
    if (len > lim) len = lim;
    if (len > 256) len = 256;
    std::memcpy(text, e.name, len);
    text[len] = '\0';
    return;
  }
}

// Counts the rows of a family that a file type accepts. Video with "avi" gives 3 ('R10k', 'UYVY'
// and 'v210'), and audio with "wav" gives 4.
unsigned int StreamsFourcc::QueryFourccStringByExtensionCount(StreamsFourccFamily family, const char* extension) {
  uint32_t mask = ExtensionMask(extension);
  unsigned int n = 0;
  for (const StreamsFourccEntry& e : fourccList)
    if (e.family == static_cast<uint32_t>(family) && (e.extensions & mask)) ++n;
  return n;
}

// Applies the same filter and order as the count above, so the valid numbers end one below it. For
// video and "avi", n of 1 returns 'UYVY' and n of 3 returns 0.
unsigned int StreamsFourcc::QueryFourccStringByExtension(StreamsFourccFamily family, const char* extension,
                                                         unsigned int n) {
  uint32_t mask = ExtensionMask(extension);
  unsigned int k = 0;
  for (const StreamsFourccEntry& e : fourccList)
    if (e.family == static_cast<uint32_t>(family) && (e.extensions & mask) && k++ == n) return e.code;
  return 0;
}

void StreamsFourcc::QueryFourccString(unsigned int code, char* text, int size) {
  if (text == nullptr) return;
  // Four characters and a terminator need five bytes. A shorter buffer gets an empty string if it
  // can hold one, never part of a code.
  if (size < 5) {
    if (size >= 1) text[0] = '\0';
    return;
  }
  // The table also uses the plain numbers 24 and 32 as codes. As characters they would start with
  // a zero byte and read as empty text, so small codes are printed in decimal: 24 becomes "24".
  if (code <= 32) {
    std::snprintf(text, static_cast<size_t>(size), "%d", static_cast<int>(code));
    return;
  }
  // The top byte comes first, the reverse of how the text constructor builds a code: 32767579 in
  // hexadecimal reads "2vuy".
  text[0] = static_cast<char>(code >> 24);
  text[1] = static_cast<char>(code >> 16);
  text[2] = static_cast<char>(code >> 8);
  text[3] = static_cast<char>(code);
  text[4] = '\0';
}
