// The header of an FPGA bit file as the older family's flash programmer
// reads it: the four text fields, the stream length and the place of the
// synchronisation word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct BrodaxBitfileHeader {
    std::string designName;  // field "a"
    std::string partName;    // field "b"
    std::string date;        // field "c"
    std::string time;        // field "d"
    uint32_t streamLength = 0;  // field "e"
};

// False when the prefix or a tag is not where expected, the header runs past
// the buffer's size, or the synchronisation word is missing (49 bytes past
// the "e" tag for parts of the 5 and 6 series, 5 bytes past it for others).
// The fields parsed before a failure are kept.
bool ParseBrodaxBitfileHeader(const uint8_t* buffer, size_t size, BrodaxBitfileHeader* header);
