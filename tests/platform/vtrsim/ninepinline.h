// A controller's side of a 9-pin line on a terminal: frames sent with their
// checksum, a reply read whole (its length is in the first byte's low nibble).
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace ninepin {

using Bytes = std::vector<uint8_t>;

inline Bytes WithSum(Bytes b) {
    uint8_t s = 0;
    for (uint8_t x : b) s = uint8_t(s + x);
    b.push_back(s);
    return b;
}

// What comes back on fd within waitMs, up to one whole reply.
inline Bytes ReadReply(int fd, int waitMs) {
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, 5) > 0) {
            uint8_t b[64];
            const ssize_t n = read(fd, b, sizeof b);
            if (n > 0) got.insert(got.end(), b, b + n);
        }
        if (got.size() >= 3 && got.size() >= size_t((got[0] & 0x0F) + 3)) break;
    }
    return got;
}

}  // namespace ninepin
