// String routines and numbered key and file names.
#include "qbutil.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// The buffer must hold the longest result: 34 bytes for radix 2, with sign and terminator. A radix
// outside 2..35 gives an empty string and null.
char* itoa(int value, char* buffer, int radix) {
    if (!buffer) return nullptr;
    if (radix < 2 || radix > 35) {
        buffer[0] = '\0';
        return nullptr;
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Negating as unsigned also covers the smallest int, whose magnitude 2147483648 does not fit
    // an int.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    char* p = buffer;
    if (value < 0) *p++ = '-';
    char* first = p;
    do {
        *p++ = digits[magnitude % unsigned(radix)];
        magnitude /= unsigned(radix);
    } while (magnitude);
    *p = '\0';
    // Digits come out lowest first: -26 in radix 16 is written as "-a1", then reversed behind the
    // sign to "-1a".
    strreverse(first, p - 1);
    return buffer;
}

// Both pointers are inclusive, so last must point at the final character and not at the
// terminator.
void strreverse(char* first, char* last) {
    if (!first || !last) return;
    while (first < last) {
        const char c = *first;
        *first++ = *last;
        *last-- = c;
    }
}

// A limit of 0 means no limit. Otherwise the text keeps at most limit characters.
char* strStripEndSAFE(char* text, size_t limit) {
    if (text && limit && std::strlen(text) > limit) text[limit] = '\0';
    return text;
}

char* strStripEnd(char* text, size_t limit) {
    if (!text) return text;
    // Cutting comes first, so blanks exposed by the cut are stripped too: "ab  cd" with limit 4
    // ends as "ab".
    strStripEndSAFE(text, limit);
    size_t n = std::strlen(text);
    while (n && static_cast<unsigned char>(text[n - 1]) < 33) text[--n] = '\0';
    return text;
}

int strSetGUID(char* buffer, const uint8_t guid[16], int position, uint32_t flags) {
    if (!buffer || !guid) return position;
    // The first three fields are stored low byte first and printed high byte first. Bytes 00 to 0F
    // print as {03020100-0504-0706-0809-0A0B0C0D0E0F}.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    const bool braces = !(flags & GUID_NO_BRACES), dashes = !(flags & GUID_NO_DASHES);
    char* p = buffer + position;
    if (braces) *p++ = '{';
    for (int i = 0; i < 16; ++i) {
        if (dashes && (i == 4 || i == 6 || i == 8 || i == 10)) *p++ = '-';
        p += std::sprintf(p, "%02X", guid[order[i]]);
    }
    if (braces) *p++ = '}';
    *p = '\0';
    // Returns the index of the terminator, so the caller can go on appending from there. The full
    // form needs 39 bytes from position.
    return int(p - buffer);
}

char* qbStrToLower(char* text) { return qbStrToLowerN(text, size_t(-1)); }
char* qbStrToUpper(char* text) { return qbStrToUpperN(text, size_t(-1)); }

char* qbStrToLowerN(char* text, size_t count) {
    // The cast matters: tolower is undefined for negative values, which a plain char can hold.
    for (size_t i = 0; text && i < count && text[i]; ++i) text[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
    return text;
}

char* qbStrToUpperN(char* text, size_t count) {
    for (size_t i = 0; text && i < count && text[i]; ++i) text[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
    return text;
}

uint16_t* qbwstrcpy(uint16_t* destination, const uint16_t* source) {
    if (!destination || !source) return destination;
    size_t i = 0;
    // The terminator is copied before it is tested, so the destination needs room for it as well.
    do destination[i] = source[i];
    while (source[i++]);
    return destination;
}

size_t qbwstrlen(const uint16_t* text) {
    size_t n = 0;
    while (text && text[n]) ++n;
    return n;
}

namespace {
char* AppendNumbered(char* text, size_t size, uint32_t number, const char* separator, const char* tail) {
    if (!text || !size) return text;
    // At most size - 1 characters count as used, so snprintf has at least one byte left for its
    // terminator.
    const size_t used = strnlen(text, size - 1);
    std::snprintf(text + used, size - used, "%u%s%s", number, tail ? separator : "", tail ? tail : "");
    return text;
}
}  // namespace

// "Item" with number 3 and sub-key "Name" becomes "Item3\Name"; a null sub-key leaves "Item3".
char* RegBuildKey(char* key, size_t size, uint32_t number, const char* subKey) {
    return AppendNumbered(key, size, number, "\\", subKey);
}

char* BuildFileName(char* name, size_t size, uint32_t number, const char* extension) {
    // The dot is added just when the extension lacks one, so "tga" and ".tga" both turn "shot" and
    // 12 into "shot12.tga".
    const char* dot = extension && *extension != '.' ? "." : "";
    return AppendNumbered(name, size, number, dot, extension);
}
