// Plain records of the device SDK shared by the tables, the card object and
// the driver boundary.
#ifndef ZKR4TYPES_H
#define ZKR4TYPES_H

#include <cstdint>

#include "zkr4enums.h"

// Layout of one frame in device memory.
struct ZKR4FormatDescriptor {
    uint32_t lineCount;        // lines in the frame buffer, VANC lines included
    uint32_t pixelsPerLine;
    uint32_t wordsPerLine;     // line pitch in 32-bit words
    uint32_t firstActiveLine;  // 0 without VANC

    bool operator==(const ZKR4FormatDescriptor& o) const {
        return lineCount == o.lineCount && pixelsPerLine == o.pixelsPerLine &&
               wordsPerLine == o.wordsPerLine && firstActiveLine == o.firstActiveLine;
    }
    bool operator!=(const ZKR4FormatDescriptor& o) const { return !(*this == o); }
};

// SMPTE line numbers of the first active line of each field.
struct ZKR4SmpteLineNumber {
    uint32_t field1ActiveLine;
    uint32_t field2ActiveLine;
    bool firstFieldTop;
};

// RP188 register triple: DBB word, timecode bits 0-31, timecode bits 32-63.
struct RP188_STRUCT {
    uint32_t DBB;
    uint32_t Low;
    uint32_t High;
};

static_assert(sizeof(ZKR4FormatDescriptor) == 16, "format descriptor is four 32-bit words");
static_assert(sizeof(RP188_STRUCT) == 12, "RP188 triple is three 32-bit words");

#endif // ZKR4TYPES_H
