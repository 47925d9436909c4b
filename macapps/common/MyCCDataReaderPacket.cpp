#include <cstring>

#include "MyCCDataReader.h"

namespace {

uint32_t Big32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

constexpr uint32_t Code(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

// The pair at pairs * 2 in a payload of n bytes, or null.
const uint8_t* PairAt(const uint8_t* payload, size_t n, int64_t frameOffset) {
  if (frameOffset < 0 || uint64_t(frameOffset) >= n / 2) return nullptr;
  return payload + 2 * size_t(frameOffset);
}

// The CEA-708 packet of the frame: step over frameOffset packets, each as long
// as its length byte says, keeping at least a minimal packet's 12 bytes.
bool Pick708(const uint8_t* p, size_t n, int64_t frameOffset, CCParams* params) {
  for (int64_t i = 0; i < frameOffset; ++i) {
    if (n < 12) return false;
    const size_t length = p[2];
    if (length == 0 || length > n || n - length < 12) return false;
    p += length;
    n -= length;
  }
  if (n < 12 || p[2] == 0 || p[2] > n) return false;
  params->valid = 1;
  params->dataType = Code("c708");
  params->dataSize = p[2];
  std::memcpy(params->data, p, p[2]);
  return true;
}

}  // namespace

void MyCCDataReader::outputCCpacket(const uint8_t* sample, size_t size, CCParams* params, int64_t frameOffset) {
  params->valid = 0;
  uint8_t group[4] = {0x80, 0x80, 0x80, 0x80};
  if (sample == nullptr || size < 9) return;
  enum { kNone, kTwo, kFour } kind = kNone;
  size_t at = 0;
  while (size - at > 8) {
    const uint32_t atomSize = Big32(sample + at);
    const uint32_t type = Big32(sample + at + 4);
    // A size below the header would never move on; one past the end is cut off.
    if (atomSize < 8 || atomSize > size - at) break;
    const uint8_t* payload = sample + at + 8;
    const size_t n = atomSize - 8;
    if (type == Code("cdt2")) {
      kind = kFour;
      if (const uint8_t* pair = PairAt(payload, n, frameOffset)) std::memcpy(group + 2, pair, 2);
    } else if (type == Code("cdat")) {
      if (const uint8_t* pair = PairAt(payload, n, frameOffset)) std::memcpy(group, pair, 2);
      if (kind != kFour) kind = kTwo;
    } else if (type == Code("ccdp") && kind == kNone) {
      Pick708(payload, n, frameOffset, params);
      return;
    }
    at += atomSize;
  }
  if (kind == kNone) return;
  params->valid = 1;
  params->dataType = Code("c608");
  params->dataSize = kind == kFour ? 4 : 2;
  std::memcpy(params->data, group, size_t(params->dataSize));
}
