// Reading and fingerprinting the simulated device's flash file.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace servicestest {

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// FNV-1a over the whole file.
inline uint64_t FileHash(const std::string& path) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : ReadFile(path))
        h = (h ^ b) * 1099511628211ull;
    return h;
}

}  // namespace servicestest
