// Exact-size heap lines for the kernel tests: a line owns exactly the bytes
// a kernel may touch, so the sanitizer build reports any access past it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace ssetest {

class Line {
public:
  // size bytes starting at byte offset (0 or 1) of their own allocation.
  explicit Line(size_t size, size_t offset = 0)
      : size_(size), offset_(offset), buf_(new uint8_t[size + offset]) {
    std::memset(buf_.get(), 0xA5, size + offset);
  }
  Line(const std::vector<uint8_t>& bytes, size_t offset = 0) : Line(bytes.size(), offset) {
    if (!bytes.empty()) std::memcpy(data(), bytes.data(), bytes.size());
  }
  uint8_t* data() { return buf_.get() + offset_; }
  const uint8_t* data() const { return buf_.get() + offset_; }
  size_t size() const { return size_; }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data(), data() + size_); }

private:
  size_t size_;
  size_t offset_;
  std::unique_ptr<uint8_t[]> buf_;
};

template <class Kernel>
std::vector<uint8_t> Convert(Kernel kernel, const std::vector<uint8_t>& src, int32_t width, size_t dstBytes,
                         uint8_t fill = 0xA5) {
  Line in(src);
  Line out(dstBytes);
  std::memset(out.data(), fill, dstBytes);
  kernel(out.data(), in.data(), width);
  return out.bytes();
}

inline std::vector<uint8_t> Floats(const std::vector<float>& f) {
  std::vector<uint8_t> b(f.size() * 4);
  if (!f.empty()) std::memcpy(b.data(), f.data(), b.size());
  return b;
}

inline std::vector<uint8_t> Words16(const std::vector<uint16_t>& w) {
  std::vector<uint8_t> b(w.size() * 2);
  if (!w.empty()) std::memcpy(b.data(), w.data(), b.size());
  return b;
}

inline std::vector<uint8_t> Words32(const std::vector<uint32_t>& w) {
  std::vector<uint8_t> b(w.size() * 4);
  if (!w.empty()) std::memcpy(b.data(), w.data(), b.size());
  return b;
}

inline uint32_t Word32(const std::vector<uint8_t>& b, size_t index) {
  uint32_t v;
  std::memcpy(&v, b.data() + 4 * index, 4);
  return v;
}

// Packs 10-bit components in v210 stream order into v210 words.
inline std::vector<uint8_t> PackV210(const std::vector<uint16_t>& comps) {
  std::vector<uint32_t> words((comps.size() + 2) / 3, 0);
  for (size_t k = 0; k < comps.size(); ++k) words[k / 3] |= uint32_t(comps[k] & 0x3FF) << (10 * (k % 3));
  return Words32(words);
}

// The components of a v210 line, three fields a word.
inline std::vector<uint16_t> UnpackV210(const std::vector<uint8_t>& bytes) {
  std::vector<uint16_t> c;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    const uint32_t w = Word32(bytes, i / 4);
    for (int f = 0; f < 3; ++f) c.push_back(uint16_t((w >> (10 * f)) & 0x3FF));
  }
  return c;
}

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

}  // namespace ssetest
