// Timecodes from a deck's packets and from typed text, in every form and
// type, and back out as text, bytes and packed words.
#include "tcxlat.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t flags;
    std::memcpy(&flags, data, 4);
    char input[32] = {};
    std::memcpy(input, data + 4, size - 4 < sizeof input - 1 ? size - 4 : sizeof input - 1);
    int32_t frame = 0;
    const int32_t count = tc2Frame(input, flags, &frame);
    char out[16] = {};
    tc2String(uint32_t(count), flags, out);
    tc2String(uint32_t(count), (flags & ~TCF_FORM_MASK) | TCF_SEPARATORS | TCF_ALL_FIELDS | TCF_TYPE_LETTER, out);
    char name[32];
    tctype2String(flags, name);
    char colons[64] = {};
    input[8] = '\0';
    tc2AddColons(colons, input, flags);
    uint32_t value = 0;
    ub2Value(input, 0, &value);
    return 0;
}
