// Arbitrary bytes as the start of a bit file for the older family's flash programmer.
#include "zkr4brodaxheader.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the input is caught.
    std::vector<uint8_t> bytes(data, data + size);
    BrodaxBitfileHeader header;
    ParseBrodaxBitfileHeader(bytes.data(), bytes.size(), &header);
    return 0;
}
