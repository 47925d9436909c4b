/*
 * Finds caption bytes and ancillary data in a compressed frame by offset, checking sizes before it
 * reads.
 */
#include "foreignframes.h"

#include <cstring>

#include "zkr4prores.h"

namespace velko {

namespace {
const size_t kDVBlock = 80;
const size_t kPacks = 15, kPackBytes = 5, kFirstPack = 3;
const uint8_t kCaptionPack = 0x65;
}  // namespace

int FindDVClosedCaption(const uint8_t* frame, size_t size, uint8_t bytes[4]) {
  std::memset(bytes, 0x80, 4);
  if (frame == nullptr) return -1;
  for (size_t block = 3; block <= 5; ++block) {
    // Tested per block, so a frame cut off after block 3 can still yield a caption from that
    // block.
    if (size < (block + 1) * kDVBlock) return -1;
    const uint8_t* b = frame + block * kDVBlock;
    for (size_t k = 0; k < kPacks; ++k) {
      // Packs begin at 3, 8, 13 and so on; the last ends at byte 78 of 80.
      const uint8_t* pack = b + kFirstPack + k * kPackBytes;
      if (pack[0] != kCaptionPack) continue;
      for (int i = 0; i < 4; ++i) bytes[i] = pack[1 + i] == 0xFF ? 0x80 : pack[1 + i];
      return 0;
    }
  }
  return -1;
}

uint32_t CopyProResAncillary(const uint8_t* frame, uint32_t size, uint8_t* out) {
  if (frame == nullptr || out == nullptr || size < 21 || (frame[20] & 1) == 0) return 0;
  const uint32_t offset = CZKR4_ProRes::GetAncOffset(frame, size);
  // The two bytes of the length word must lie inside the frame before they are read.
  if (offset == 0 || offset > size || size - offset < 2) return 0;
  const uint32_t length = uint32_t(frame[offset]) << 8 | frame[offset + 1];
  // The buffer holds the length word too.
  if (length > kAncillaryBufferSize - 2 || length > size - offset - 2) return 0;
  std::memcpy(out, frame + offset, length + 2);
  return length + 2;
}

}  // namespace velko
