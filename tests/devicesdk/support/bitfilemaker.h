// FPGA bit files made up for tests: the header fields the bit-file reader
// parses, then configuration data of a chosen length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

struct BitfileFields {
    std::string design;                 // the 'a' field, e.g. "pelm_4_quad;UserID=0XFFFFFFFF"
    std::string part = "7k325tffg900";  // the part the simulated devices carry
    std::string date = "2026/12/01";
    std::string time = "08:15:00";
    uint32_t dataLength = 1000;         // bytes of configuration data behind the header
    int64_t declaredLength = -1;        // the 'e' length; -1: dataLength
    uint32_t seed = 1;                  // varies the data
};

// The file's bytes: header, dummy words and the sync word (the first 72
// bytes of the data), then pseudo-random bytes.
std::vector<uint8_t> MakeBitfile(const BitfileFields& fields);

// The design field of the model's own bit file.
std::string DesignFieldFor(uint32_t deviceID);

// Header bytes up to and including the 'e' length word.
size_t BitfileHeaderSize(const BitfileFields& fields);

// Writes the bytes to a new file below the test's temporary folder.
std::string WriteTempFile(const std::vector<uint8_t>& bytes, const std::string& name = "design.bit");

}  // namespace simtest
