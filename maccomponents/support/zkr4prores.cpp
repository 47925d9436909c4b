/*
 * Locates the pictures and the ancillary block of a frame by following the big-endian sizes stored
 * in it, and decodes RED frame sizes and clip data. Read walks the sizes afresh on every call and
 * nothing is cached, so results follow any change to the frame. The two writers keep three things
 * in step: the block's length, bit 0 of the flags byte and the frame size in the first four bytes.
 * The RED functions are independent of this and work on plain numbers and on the bit fields of two
 * RP188 values.
 */
#include "zkr4prores.h"

#include <algorithm>
#include <cstring>

#include "vyxbytes.h"

namespace {

using vyxbytes::Be32;
using vyxbytes::PutBe32;

const uint32_t kFlags = 20;

// Offsets are 64 bits wide so that adding 32-bit sizes from the frame cannot wrap and pass the
// bounds checks. A failed Read keeps the fields found so far and leaves valid false.
struct Layout {
  uint64_t pic0 = 0, size0 = 0, pic1 = 0, size1 = 0, anc = 0;
  bool valid = false;
};

// The pictures as the frame's sizes place them, each wholly inside the buffer.
Layout Read(const uint8_t* f, uint32_t bufferSize) {
  Layout l;
  if (f == nullptr || bufferSize < kFlags + 1) return l;
  l.pic0 = ((uint32_t(f[8]) << 8) | f[9]) + 8u;
  // The picture's size is in its bytes 1 to 4, so five bytes must be present.
  if (l.pic0 + 5 > bufferSize) return l;
  l.size0 = Be32(f + l.pic0 + 1);
  l.pic1 = l.pic0 + l.size0;
  if (l.pic1 > bufferSize) return l;
  const int mode = (f[kFlags] >> 2) & 3;
  l.anc = l.pic1;
  // Only modes 1 and 2 have a second picture; otherwise the ancillary block follows the first one
  // directly.
  if (mode == 1 || mode == 2) {
    if (l.pic1 + 5 > bufferSize) return l;
    l.size1 = Be32(f + l.pic1 + 1);
    l.anc = l.pic1 + l.size1;
    if (l.anc > bufferSize) return l;
  }
  l.valid = true;
  return l;
}

}  // namespace

uint32_t CZKR4_ProRes::GetPicture0Offset(const uint8_t* f, uint32_t n) {
  if (f == nullptr || n < kFlags + 1) return 0;
  return ((uint32_t(f[8]) << 8) | f[9]) + 8u;
}

uint32_t CZKR4_ProRes::GetPicture0Size(const uint8_t* f, uint32_t n) {
  const uint64_t at = GetPicture0Offset(f, n);
  return at != 0 && at + 5 <= n ? Be32(f + at + 1) : 0;
}

uint32_t CZKR4_ProRes::GetPicture1Offset(const uint8_t* f, uint32_t n) {
  const Layout l = Read(f, n);
  // Needs only the first picture to fit, not a valid layout. For a one-picture frame this is the
  // offset just behind that picture.
  return l.pic1 <= n && l.pic0 + 5 <= n ? uint32_t(l.pic1) : 0;
}

uint32_t CZKR4_ProRes::GetPicture1Size(const uint8_t* f, uint32_t n) {
  const Layout l = Read(f, n);
  return l.valid ? uint32_t(l.size1) : 0;
}

uint32_t CZKR4_ProRes::GetAncOffset(const uint8_t* f, uint32_t n) {
  const Layout l = Read(f, n);
  return l.valid ? uint32_t(l.anc) : 0;
}

uint32_t CZKR4_ProRes::GetAncSize(const uint8_t* f, uint32_t n) {
  const Layout l = Read(f, n);
  if (!l.valid || (f[kFlags] & 1) == 0 || l.anc + 2 > n) return 0;
  const uint32_t size = (uint32_t(f[l.anc]) << 8) | f[l.anc + 1];
  return l.anc + 2 + size <= n ? size : 0;
}

uint32_t CZKR4_ProRes::GetEndOfDataOffset(const uint8_t* f, uint32_t n) {
  const Layout l = Read(f, n);
  if (!l.valid) return 0;
  const uint32_t size = GetAncSize(f, n);
  // The block's length excludes its own two bytes: a block at 1000 with 10 bytes of data ends at
  // 1012.
  return uint32_t(l.anc) + ((f[kFlags] & 1) && l.anc + 2 + size <= n && l.anc + 2 <= n ? 2 + size : 0);
}

uint32_t CZKR4_ProRes::WriteAncData(uint8_t* f, uint32_t n, const uint8_t* data, uint32_t dataSize) {
  if (f == nullptr || n < 4) return 0;
  const uint32_t stored = Be32(f);
  const Layout l = Read(f, n);
  if (!l.valid || data == nullptr || l.anc + 2 >= n) return stored;
  const uint32_t room = uint32_t(n - l.anc - 2);
  const uint32_t count = std::min(std::min(room, 65533u), dataSize);
  if (count < 1) return stored;
  f[l.anc] = uint8_t(count >> 8);
  f[l.anc + 1] = uint8_t(count);
  std::memcpy(f + l.anc + 2, data, count);
  f[kFlags] |= 1;
  // The end rounds up to whole words, but never past the buffer.
  const uint64_t end = std::min<uint64_t>((l.anc + 2 + count + 3) & ~uint64_t(3), n);
  // The stored size only grows: 5 bytes written to a block at 1000 end at 1007, rounded up to
  // 1008.
  if (end > stored) {
    PutBe32(f, uint32_t(end));
    return uint32_t(end);
  }
  return stored;
}

uint32_t CZKR4_ProRes::EraseAncData(uint8_t* f, uint32_t n) {
  if (f == nullptr || n < 4) return 0;
  const uint32_t stored = Be32(f);
  const Layout l = Read(f, n);
  // stored < 2 is tested first because stored - 2 would wrap.
  if (!l.valid || l.anc + 2 > n || stored < 2 || l.anc > stored - 2 || (f[kFlags] & 1) == 0) return stored;
  f[l.anc] = f[l.anc + 1] = 0;
  f[kFlags] &= uint8_t(~1u);
  // The zeroed length field stays part of the frame, so a block at 1000 leaves an end of 1004.
  const uint32_t end = uint32_t((l.anc + 2 + 3) & ~uint64_t(3));
  if (end < stored) {
    PutBe32(f, end);
    return end;
  }
  return stored;
}

// Accepts 2:1 and 16:9 heights for the listed widths: 4096 goes with 2048 or 2304.
bool CZKR4_RED::IsREDGeometry(uint32_t w, uint32_t h) {
  static const uint32_t kWidths[] = {256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096};
  for (uint32_t x : kWidths)
    if (w == x) return h == w / 2 || h == w * 9 / 16;
  return false;
}

// The camera decides whether digits or letters come first: 10 is 'A' for kREDCameraOne and 'K'
// otherwise. Above 35, out is left unchanged.
bool CZKR4_RED::EnforceWildcardRange(char& out, uint32_t v, eREDCamera_t camera) {
  if (v > 35) return false;
  if (camera == kREDCameraOne)
    out = v < 10 ? char('0' + v) : char('A' + (v - 10));
  else
    out = v < 26 ? char('A' + v) : char('0' + (v - 26));
  return true;
}

bool CZKR4_RED::ParseCameraData(RP188_STRUCT first, RP188_STRUCT second, char& letter, uint32_t& reel,
                                char& position, uint32_t& clip, uint32_t& date, char& t1, char& t2,
                                eREDCamera_t camera) {
  // Bit 4 of second.High tells which argument plays which part, so callers may pass the two in
  // either order.
  const bool firstIsP = (second.High >> 4) & 1;
  const RP188_STRUCT& P = firstIsP ? first : second;
  const RP188_STRUCT& Q = firstIsP ? second : first;
  const uint32_t l = ((P.High >> 3) & 16) | (P.High >> 28);
  if (l >= 26) return false;
  letter = char('A' + l);
  // Three decimal digits, one per nibble. A nibble can exceed 9, so 10, 0, 0 gives 1000 and is
  // rejected below.
  auto digits = [](uint32_t low) { return 100 * (low >> 28) + 10 * ((low >> 20) & 15) + ((low >> 12) & 15); };
  reel = digits(P.Low);
  if (reel > 999) return false;
  const uint32_t pos = (Q.High >> 6) & 3;
  if (pos == 3) return false;
  position = "CLR"[pos];
  clip = digits(Q.Low);
  if (clip > 999) return false;
  // Month times 100 plus day, so December 31 is 1231.
  date = 100 * ((P.High >> 12) & 15) + (((P.High >> 2) & 16) | ((P.High >> 20) & 15));
  if (date > 1231) return false;
  if (!EnforceWildcardRange(t1, ((Q.High >> 10) & 48) | (Q.High >> 28), camera)) return false;
  return EnforceWildcardRange(t2, ((Q.High >> 8) & 48) | ((Q.High >> 20) & 15), camera);
}
