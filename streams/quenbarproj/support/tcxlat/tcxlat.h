// Frame counts to and from timecodes in the engine's timecode types.
#pragma once

#include <cstdint>

// Timecode types (the low 8 bits of every flags argument).
enum : uint32_t {
    TC_FILM = 1,
    TC_NDF = 2,
    TC_DF = 4,
    TC_PAL = 8,
    TC_PAL720P = 16,
    TC_DF5994 = 32,   // 59.94, 4 frames dropped per minute
    TC_DF5997 = 34,   // 59.94, 2 frames dropped per minute
    TC_NDF60 = 64,
    TC_HUNDREDTHS = 68,
    TC_IRIG = 69,
    TC_FILM128 = 128,
    TC_2398DF = 132,
};

// Flag bits.
enum : uint32_t {
    TCF_TYPE_MASK = 0xFF,
    TCF_FORM_MASK = 0xF00,
    TCF_BCD = 0x200,
    TCF_NUMBERS = 0x400,
    TCF_PACKED = 0x800,
    TCF_FRAMES_FIRST = 0x1000,
    TCF_100_HOURS = 0x2000,
    TCF_SEPARATORS = 0x10000,
    TCF_ALL_FIELDS = 0x20000,
    TCF_TYPE_LETTER = 0x40000,
    TCF_COLON_FRAMES = 0x80000,
    TCF_BCD_DROP_BIT = 0x100000,
    TCF_BCD_BIT7 = 0x200000,
    TCF_FRAME_PAIRS = 0x400000,
    TCF_FIELDS = 0x10000000,
    TCF_PACKED_HIGH = 0x40000000,
    TCF_PACKED_KEEP = 0x80000000,
};

// input: 4 BCD or number bytes, a 32-bit word, or a text, by the flags' form.
int32_t tc2Frame(const void* input, uint32_t flags, int32_t* frame);
// output: 4 bytes, a 32-bit word, or a text of at most 13 characters and a NUL.
int tc2String(uint32_t frame, uint32_t flags, void* output);
uint32_t tc2Maximum(uint32_t flags);
int tctype2String(uint32_t type, char* buffer);  // 19 bytes at least
int tc2AddColons(char* destination, const char* digits, uint32_t flags);
int ub2String(uint32_t userBits, uint32_t ignored, char* buffer);  // 9 bytes
uint32_t ub2Value(const char* text, uint32_t ignored, uint32_t* value);
