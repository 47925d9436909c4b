/*
 * Builds bit files in memory for tests: four keyed text fields and a length word, followed by
 * repeatable filler data. Header produces everything before the data and serves both MakeBitfile
 * and BitfileHeaderSize, so the reported size always fits the file made from the same fields.
 * WriteTempFile puts such bytes on disk for code that takes a path.
 */
#include "bitfilemaker.h"

#include <cstring>
#include <fstream>

#include "vyxtestenv.h"
#include "zkr4bitfile.h"

namespace simtest {

namespace {

void PutField(std::vector<uint8_t>& out, char key, const std::string& text) {
    // The length counts the terminating zero and is stored high byte first: "ab" under key 'a'
    // becomes 'a', 0, 3, 'a', 'b', 0.
    size_t n = text.size() + 1;
    out.push_back(static_cast<uint8_t>(key));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<uint8_t> Header(const BitfileFields& f) {
    std::vector<uint8_t> out = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    PutField(out, 'a', f.design);
    PutField(out, 'b', f.part);
    PutField(out, 'c', f.date);
    PutField(out, 'd', f.time);
    // A declared length of 0 or more replaces the real one, so a header can disagree with the data
    // behind it.
    uint32_t n = f.declaredLength >= 0 ? uint32_t(f.declaredLength) : f.dataLength;
    out.push_back('e');
    // High byte first: 1000 is written as 00 00 03 E8.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(n >> shift));
    return out;
}

}  // namespace

std::vector<uint8_t> MakeBitfile(const BitfileFields& f) {
    std::vector<uint8_t> out = Header(f);
    // Dummy words, then the sync word 64 bytes after the length, where a
    // 7-series part has it.
    uint8_t start[72];
    std::memset(start, 0xFF, sizeof start);
    static const uint8_t kSync[4] = {0xAA, 0x99, 0x55, 0x66};
    std::memcpy(start + 68, kSync, sizeof kSync);
    size_t header = out.size();
    out.resize(header + f.dataLength);
    // The same seed gives the same bytes. Xorshift never leaves 0, and the added constant keeps
    // seed 0 from starting there.
    uint32_t x = f.seed * 2654435761u + 12345u;
    for (uint32_t i = 0; i < f.dataLength; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Data shorter than the start block receives just its beginning; a dataLength of 4 gives
        // four 0xFF bytes.
        out[header + i] = i < sizeof start ? start[i] : static_cast<uint8_t>(x);
    }
    return out;
}

std::string DesignFieldFor(uint32_t deviceID) {
    return ZKR4GetPrimaryHardwareDesignName(ZKR4DeviceID(deviceID)) + ";UserID=0XFFFFFFFF";
}

size_t BitfileHeaderSize(const BitfileFields& fields) { return Header(fields).size(); }

std::string WriteTempFile(const std::vector<uint8_t>& bytes, const std::string& name) {
    std::string path = vyxtest::MakeTempFolder("bit") + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

}  // namespace simtest
