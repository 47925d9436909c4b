/*
 * Walks the tagged fields of a bit file's header in order, then uses the part name to find where
 * the synchronisation word must stand.
 */
#include "zkr4brodaxheader.h"

#include <cstring>

bool ParseBrodaxBitfileHeader(const uint8_t* buffer, size_t size, BrodaxBitfileHeader* header) {
    static const uint8_t kPrefix[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    static const uint8_t kSync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
    if (size < sizeof kPrefix || std::memcmp(buffer, kPrefix, sizeof kPrefix) != 0)
        return false;
    size_t at = sizeof kPrefix;
    std::string* fields[4] = {&header->designName, &header->partName, &header->date, &header->time};
    for (int i = 0; i < 4; i++) {
        // The offset never passes size, so size - at cannot wrap: each length is checked against
        // the bytes left before stepping over it.
        if (size - at < 3 || buffer[at] != uint8_t('a' + i))
            return false;
        // Lengths are big-endian, so 0x01 0x02 means 258 bytes.
        const size_t length = size_t(buffer[at + 1]) << 8 | buffer[at + 2];
        if (size - at - 3 < length)
            return false;
        // Up to the terminating NUL; the length only finds the next tag.
        const char* text = reinterpret_cast<const char*>(buffer + at + 3);
        *fields[i] = std::string(text, strnlen(text, length));
        at += 3 + length;
    }
    if (size - at < 5 || buffer[at] != 'e')
        return false;
    header->streamLength = uint32_t(buffer[at + 1]) << 24 | uint32_t(buffer[at + 2]) << 16 |
                           uint32_t(buffer[at + 3]) << 8 | buffer[at + 4];
    // An empty part name takes the shorter distance, which is just past the tag and its four
    // length bytes.
    const char family = header->partName.empty() ? 0 : header->partName[0];
    const size_t sync = at + (family == '5' || family == '6' ? 49 : 5);
    return size >= sync && size - sync >= sizeof kSync && std::memcmp(buffer + sync, kSync, sizeof kSync) == 0;
}
