/*
 * Computes row sizes, paints black, and copies, centres, weaves or tiles frames in memory the
 * caller owns. The painters build one black row and copy it down, while the movers step through
 * both frames by their own row bytes, so the two may be padded differently. ProRes frames have no
 * rows; their fields are found by parsing the frame header and are checked against the buffer
 * sizes. Elsewhere the caller must supply memory large enough for the geometry passed in. The v210
 * pixel writers keep their position in the caller's cursor and must be called in pixel order.
 */
#include "frameutils.h"

#include <algorithm>
#include <cstring>

#include "framebuffer.h"
#include "pixelsupport.h"
#include "qtutilities.h"

namespace {

const OSType kv210 = VyxFourCC("v210"), kQrez = VyxFourCC("Qrez");
bool IsProResCode(OSType f) { return IsProResType(f); }
}  // namespace

// Picks the natural row size of the type, then limits it to what the data can hold. A total of 0
// means the data size is unknown and turns that limit off. Unknown types give 0.
uint32_t GetRowBytesForFormat(OSType f, uint32_t width, uint32_t height, uint32_t total, uint32_t bits) {
  uint32_t r;
  switch (f) {
    case 32:
    case VyxFourCC("raw "):
      if (total == 0) {
        r = 4 * width;
      } else {
        // Rows are assumed to be padded to 4 bytes, unless the data shows longer ones than 2-byte
        // padding needs. With width 10, 24 bits and height 10, r starts as 32 and packed is 30. A
        // total of 320 keeps 32, while a total of 300 is cut to 30 by the limit at the end.
        r = ((bits * width + 31) / 32) * 4;
        const uint32_t packed = ((bits * width + 7) / 8 + 1) & ~1u;
        if (height > 0 && total / height > packed) r = total / height;
      }
      break;
    case VyxFourCC("2vuy"):
      // A known data size wins over the width here, so padded rows are recognised: 2 * width is
      // only the fallback.
      r = total == 0 || height == 0 ? 2 * width : total / height;
      break;
    case VyxFourCC("BGRA"):
    case VyxFourCC("R10k"):
    case VyxFourCC("R10g"):
    case VyxFourCC("n302"):
      r = 4 * width;
      break;
    case VyxFourCC("Qrez"):
      r = width;
      break;
    case VyxFourCC("v210"):
      r = (width + 47) / 48 * 128;
      break;
    case VyxFourCC("r4fl"):
      r = 16 * width;
      break;
    case VyxFourCC("b64a"):
      r = 8 * width;
      break;
    default:
      r = IsProResCode(f) ? 2 * width : 0;
  }
  // The product is taken in 64 bits, since a large row size times height could wrap in 32 bits and
  // slip under total.
  if (total != 0 && height != 0 && uint64_t(r) * height > total) r = total / height;
  return r;
}

// An explicit "rowb" extension of at least 4 bytes takes precedence; otherwise the size is worked
// out from the description's type, dimensions, depth and data size. A null description gives 0.
uint32_t GetRowBytesForImageDescriptionHandle(ImageDescriptionHandle desc) {
  const ImageDescription* id = VyxImageDesc(desc);
  if (id == nullptr) return 0;
  Handle rowb = nullptr;
  if (GetImageDescriptionExtensionData(desc, VyxFourCC("rowb"), &rowb) == noErr && GetHandleSize(rowb) >= 4) {
    uint32_t v = LoadBE32(reinterpret_cast<const uint8_t*>(rowb->data));
    DisposeHandle(rowb);
    // A value this large is taken to be stored in the other byte order. 5120 written little-endian
    // reads as 0x00140000, or 1310720, and swapping restores 5120.
    if (v > 40000) v = __builtin_bswap32(v);
    return v;
  }
  DisposeHandle(rowb);
  // Negative fields are raised to 0 first, because the cast to unsigned would turn them into huge
  // sizes.
  return GetRowBytesForFormat(id->cType, uint32_t(std::max<int16_t>(id->width, 0)),
                              uint32_t(std::max<int16_t>(id->height, 0)), uint32_t(std::max(id->dataSize, 0)),
                              uint32_t(std::max<int16_t>(id->depth, 0)));
}

uint32_t GetFileFrameSizeForFormat(OSType f, uint32_t w, uint32_t h) {
  // Qrez takes half of row bytes times height: 1920 x 1080 gives 2073600, then 1036800.
  const uint32_t bytes = GetRowBytesForFormat(f, w) * h;
  return f == kQrez ? bytes / 2 : bytes;
}

// Paints one row. The level is used only for R10k and R10g; the other types have a fixed black,
// and unknown types leave the line as it was.
void makeBlackLine(OSType f, uint8_t* line, uint32_t width, int32_t level) {
  if (line == nullptr || width == 0) return;
  switch (f) {
    case 32:
    case VyxFourCC("raw "):
      for (uint32_t x = 0; x < width; ++x) StoreBE32(line + 4 * x, 0xFF000000u);
      break;
    case VyxFourCC("RGBA"):
      for (uint32_t x = 0; x < width; ++x) StoreBE32(line + 4 * x, 0x000000FFu);
      break;
    case VyxFourCC("2vuy"):
    case VyxFourCC("Qrez"):
      for (uint32_t x = 0; x < width; ++x) {
        line[2 * x] = 0x80;
        line[2 * x + 1] = 0x10;
      }
      break;
    case VyxFourCC("v210"):
      // A group is 6 pixels in 16 bytes, and a partial group is written whole. Width 1280 takes
      // 214 groups, or 3424 bytes, so the last 32 bytes of its 3456-byte row are not touched.
      for (uint32_t g = 0; g < (width + 5) / 6; ++g)
        for (int w = 0; w < 4; ++w) StoreLE32(line + 16 * g + 4 * w, kV210BlackGroup[w]);
      break;
    case VyxFourCC("R10k"):
    case VyxFourCC("R10g"): {
      // Clamping keeps each component inside its 10 bits. Level 64 gives the word 0x10040100.
      const uint32_t v = uint32_t(std::clamp(level, 0, 1023));
      for (uint32_t x = 0; x < width; ++x) StoreBE32(line + 4 * x, (v << 22) | (v << 12) | (v << 2));
      break;
    }
    case VyxFourCC("b64a"):
      for (uint32_t x = 0; x < width; ++x) {
        // Copied in host byte order, which makes no difference because both bytes of each value
        // are equal.
        const uint16_t px[4] = {0xFFFF, 0, 0, 0};
        std::memcpy(line + 8 * x, px, 8);
      }
      break;
    case VyxFourCC("apch"):
    case VyxFourCC("apcn"):
      std::memset(line, 0, width);
      break;
    default:
      break;
  }
}

void makeBlackFrame(OSType f, uint8_t* buffer, uint32_t width, uint32_t rowBytes, uint32_t rows, int32_t level) {
  if (buffer == nullptr || rows == 0) return;
  if (IsProResCode(f)) {
    // Clearing the start is enough to void the frame: its size word becomes 0, which
    // GetProResInteracedFieldOffsets rejects. This needs rowBytes to be at least 4.
    std::memset(buffer, 0, rowBytes);
    return;
  }
  makeBlackLine(f, buffer, width, level);
  // Limited to rowBytes so that the copy into the last row stays inside the frame. Padding after
  // the pixels is left alone.
  const uint32_t natural = std::min(GetRowBytesForFormat(f, width), rowBytes);
  for (uint32_t r = 1; r < rows; ++r) std::memcpy(buffer + size_t(r) * rowBytes, buffer, natural);
}

// Blackens rows first to total - 1, for example 1080 to 1087 for 1080 and 1088. Whole rows are
// copied, padding included, and nothing happens when no rows are left.
int FillBottomWithBlack(uint8_t* buffer, uint32_t total, uint32_t first, uint32_t width, uint32_t rowBytes,
                        OSType f) {
  if (total <= first || buffer == nullptr) return 0;
  uint8_t* row = buffer + size_t(first) * rowBytes;
  makeBlackLine(f, row, width, 0);
  for (uint32_t r = first + 1; r < total; ++r) std::memcpy(buffer + size_t(r) * rowBytes, row, rowBytes);
  return 0;
}

void copyFirstLineToFullFrame(uint8_t* buffer, uint32_t rows, uint32_t rowBytes, uint32_t bytesPerRow) {
  for (uint32_t r = 1; r < rows; ++r) std::memcpy(buffer + size_t(r) * rowBytes, buffer, bytesPerRow);
}

int MoveFrame(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* dst, uint32_t dw, uint32_t dh,
              uint32_t drb, OSType f) {
  const uint32_t ns = GetRowBytesForFormat(f, sw), nd = GetRowBytesForFormat(f, dw);
  // With unpadded rows of equal size and equal heights the frame is one solid block and a single
  // copy does. Otherwise rows are copied from the top left, and destination padding and surplus
  // rows keep their contents.
  if (ns == srb && nd == drb && srb == drb && sh == dh) {
    std::memcpy(dst, src, size_t(srb) * sh);
    return 0;
  }
  const uint32_t rows = std::min(sh, dh), len = std::min(ns, nd);
  for (uint32_t r = 0; r < rows; ++r) std::memcpy(dst + size_t(r) * drb, src + size_t(r) * srb, len);
  return 0;
}

// The top-left part of a larger frame; of a smaller one, only the rows and
// row bytes it has.
int CutAndMoveFrame(const uint8_t* src, uint32_t, uint32_t sh, uint32_t srb, uint8_t* dst, uint32_t, uint32_t dh,
                    uint32_t drb) {
  // Bounded by row bytes and not by pixel width, so no format is needed and source padding is
  // copied along.
  const uint32_t rows = std::min(sh, dh), len = std::min(srb, drb);
  for (uint32_t r = 0; r < rows; ++r) std::memcpy(dst + size_t(r) * drb, src + size_t(r) * srb, len);
  return 0;
}

int MoveAndCenterFrame(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* dst, uint32_t dw,
                       uint32_t dh, uint32_t drb, OSType f) {
  if (sw == dw && sh == dh) return MoveFrame(src, sw, sh, srb, dst, dw, dh, drb, f);
  // A picture taller than the destination leaves it untouched. One that is only too wide returns
  // later, after the black rows have been written.
  if (dh < sh) return 0;
  makeBlackLine(f, dst, dw, 0);
  const uint32_t t = (dh - sh) / 2;
  const uint32_t natural = std::min(GetRowBytesForFormat(f, dw), drb);
  if (dh - sh >= 4)
    for (uint32_t r = 1; r < t; ++r) std::memcpy(dst + size_t(r) * drb, dst, natural);
  // Must run before the picture is copied. With a height difference of 1, t is 0 and the first
  // picture row lands on row 0, the source of these copies.
  for (uint32_t r = t + sh; r < dh; ++r) std::memcpy(dst + size_t(r) * drb, dst, natural);
  if (dw < sw) return 0;
  const uint32_t band = GetRowBytesForFormat(f, (dw - sw) / 2);
  // The bands come from the left of row 0, which stays black even when the
  // first picture row lands on it.
  for (uint32_t r = 0; r < sh; ++r) {
    uint8_t* row = dst + size_t(t + r) * drb;
    // Has to be memmove, since with t = 0 the first pass copies row 0 onto itself. The right band
    // starts straight after srb bytes, so source rows must be unpadded for the picture to sit in
    // the middle.
    std::memmove(row, dst, band);
    std::memcpy(row + band, src + size_t(r) * srb, srb);
    std::memmove(row + band + srb, dst, band);
  }
  return 0;
}

int MoveAndCenterFramev210(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* dst, uint32_t dw,
                           uint32_t dh, uint32_t drb) {
  if (sw == dw && sh == dh) return MoveFrame(src, sw, sh, srb, dst, dw, dh, drb, kv210);
  if (dh < sh) return 0;
  makeBlackLine(kv210, dst, dw, 0);
  const uint32_t t = (dh - sh) / 2;
  const uint32_t natural = std::min(GetRowBytesForFormat(kv210, dw), drb);
  if (dh - sh >= 4)
    for (uint32_t r = 1; r < t; ++r) std::memcpy(dst + size_t(r) * drb, dst, natural);
  for (uint32_t r = t + sh; r < dh; ++r) std::memcpy(dst + size_t(r) * drb, dst, natural);
  if (dw < sw) return 0;
  // The picture can only start on a 6-pixel group, so the left margin is rounded to the nearest
  // one. Placing 1280 in 1920 wants 320 pixels and gets 53 groups, or 318.
  const uint32_t left = ((dw - sw) / 2 + 3) / 6;
  const uint32_t right = dw > left * 6 + sw ? (dw - (left * 6 + sw) + 3) / 6 : 0;
  const uint32_t pictureGroups = (sw + 5) / 6, rest = sw % 6;
  for (uint32_t r = 0; r < sh; ++r) {
    uint8_t* row = dst + size_t(t + r) * drb;
    for (uint32_t g = 0; g < left; ++g)
      for (int w = 0; w < 4; ++w) StoreLE32(row + 16 * g + 4 * w, kV210BlackGroup[w]);
    uint8_t* pic = row + 16 * left;
    if (sw == dw) {
      std::memcpy(pic, src + size_t(r) * srb, srb);
      continue;
    }
    // Copies only the groups that hold pixels, leaving out the row padding: 3424 of 3456 bytes for
    // width 1280.
    std::memcpy(pic, src + size_t(r) * srb, size_t(pictureGroups) * 16);
    uint8_t* last = pic + 16 * (pictureGroups - 1);
    // An even width that does not fill its last group leaves 2 or 4 real pixels there. Their
    // components are masked and kept, and the others become black, chroma 512 and luma 64, so that
    // stray source data does not show beside the picture.
    if (rest == 4) {
      StoreLE32(last + 8, (LoadLE32(last + 8) & 0xC00FFFFFu) | (512u << 20));
      StoreLE32(last + 12, 0x04080040);
    } else if (rest == 2) {
      StoreLE32(last + 4, (LoadLE32(last + 4) & 0xC00003FFu) | (512u << 10) | (64u << 20));
      StoreLE32(last + 8, kV210BlackGroup[2]);
      StoreLE32(last + 12, kV210BlackGroup[3]);
    }
    uint8_t* after = pic + 16 * pictureGroups;
    for (uint32_t g = 0; g < right; ++g)
      for (int w = 0; w < 4; ++w) StoreLE32(after + 16 * g + 4 * w, kV210BlackGroup[w]);
  }
  return 0;
}

// Finds both fields of an interlaced ProRes frame and returns the frame size, or 0 for anything
// else. The outputs are written only on success. Each length is checked before the bytes behind it
// are read, in 64 bits so that a huge field size cannot wrap.
uint32_t GetProResInteracedFieldOffsets(const uint8_t* f, uint32_t n, uint32_t& o, const uint8_t*& p1,
                                        uint32_t& s1, const uint8_t*& p2, uint32_t& s2) {
  if (f == nullptr || n < 21) return 0;
  const uint32_t size = LoadBE32(f);
  if (size < 1 || size > 1105920 || size > n) return 0;
  const int mode = (f[20] >> 2) & 3;
  if (mode != 1 && mode != 2) return 0;
  // The header length follows the 8 bytes of size and tag: a length of 148 puts the first field at
  // offset 156.
  const uint64_t off = 8u + ((uint32_t(f[8]) << 8) | f[9]);
  if (off + 5 > size) return 0;
  const uint64_t a = LoadBE32(f + off + 1);
  if (off + a + 5 > size) return 0;
  const uint64_t b = LoadBE32(f + off + a + 1);
  if (off + a + b > size) return 0;
  o = uint32_t(off);
  p1 = f + off;
  s1 = uint32_t(a);
  p2 = f + off + a;
  s2 = uint32_t(b);
  return size;
}

// Replaces one field of the destination frame and keeps the other. Each field carries its own
// size, so only the size word of the whole frame has to be rewritten. Every size check comes
// before the first write, so a return of -68 leaves the destination unchanged.
int MoveProResField(const uint8_t* src, uint32_t srcBufferSize, uint8_t* dst, uint32_t dstBufferSize, bool second) {
  uint32_t o, p1, p2;
  const uint8_t *a, *b;
  if (GetProResInteracedFieldOffsets(src, srcBufferSize, o, a, p1, b, p2) == 0) return -68;
  uint32_t dO = 0, dP1 = 0, dP2 = 0;
  const uint8_t *da = nullptr, *db = nullptr;
  const bool dstValid = GetProResInteracedFieldOffsets(dst, dstBufferSize, dO, da, dP1, db, dP2) != 0;
  if (second) {
    if (dstValid) {
      if (uint64_t(dO) + dP1 + p2 > dstBufferSize) return -68;
      std::memmove(dst + dO + dP1, b, p2);
      StoreBE32(dst, dO + dP1 + p2);
    } else {
      if (uint64_t(o) + p1 + p2 > dstBufferSize) return -68;
      std::memmove(dst, src, size_t(o) + p1 + p2);
    }
    return 0;
  }
  if (dstValid) {
    if (uint64_t(o) + p1 + dP2 > dstBufferSize) return -68;
    // The kept second field moves first, to where the new first field will end; copying the header
    // and first field before that could overwrite it.
    std::memmove(dst + o + p1, db, dP2);
    std::memmove(dst, src, size_t(o) + p1);
    StoreBE32(dst, o + p1 + dP2);
  } else {
    if (uint64_t(o) + p1 > dstBufferSize) return -68;
    std::memmove(dst, src, size_t(o) + p1);
    StoreBE32(dst, o + p1);
  }
  return 0;
}

int MoveField(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* dst, uint32_t dw, uint32_t dh,
              uint32_t drb, bool second, bool proRes, uint32_t srcBufferSize, uint32_t dstBufferSize) {
  (void)sw;
  (void)dw;
  if (proRes)
    return MoveProResField(src, srcBufferSize ? srcBufferSize : srb * sh, dst,
                           dstBufferSize ? dstBufferSize : drb * dh, second);
  const uint32_t rows = std::min(sh, dh), len = std::min(srb, drb);
  if (second) {
    src += srb;
    dst += drb;
  }
  // Only every other row is written, so two calls weave a full frame. With 5 rows the first field
  // takes rows 0, 2 and 4, the second 1 and 3.
  for (uint32_t r = second ? 1 : 0; r < rows; r += 2, src += 2 * size_t(srb), dst += 2 * size_t(drb))
    std::memcpy(dst, src, len);
  return 0;
}

int StackQuadrants(const uint8_t* src, uint32_t width, uint32_t height, uint32_t srb, uint8_t* dst, uint32_t,
                   uint32_t qHeight, uint32_t drb, OSType f) {
  const uint32_t rows = std::min(height / 2, qHeight), len = std::min(srb / 2, drb);
  uint32_t half = GetRowBytesForFormat(f, width) / 2;
  // The right half must start on a v210 group. Half of the 11008-byte row is 5504; less 48 that is
  // 5456, or 341 groups, which is pixel 2046. The right quadrants therefore begin two pixels
  // before the middle.
  if (f == kv210 && width == 4096) half -= 48;
  for (int q = 0; q < 4; ++q) {
    const uint8_t* from = src + size_t(q >= 2 ? height / 2 : 0) * srb + ((q & 1) ? half : 0);
    uint8_t* to = dst + size_t(q) * qHeight * drb;
    for (uint32_t r = 0; r < rows; ++r) std::memcpy(to + size_t(r) * drb, from + size_t(r) * srb, len);
  }
  return 0;
}

int UnStackQuadrants(const uint8_t* src, uint32_t qWidth, uint32_t qHeight, uint32_t srb, uint8_t* dst,
                     uint32_t width, uint32_t height, uint32_t drb, OSType f) {
  const uint32_t rows = std::min(height / 2, qHeight), len = std::min(drb / 2, srb);
  const bool shifted = f == kv210 && qWidth == 2048;
  uint32_t half = GetRowBytesForFormat(f, width) / 2;
  if (shifted) half -= 48;
  // Left quadrants must be written before their right neighbours: a left row's padding reaches
  // past the middle and is then overwritten by the right one.
  for (int q = 0; q < 4; ++q) {
    const uint8_t* from = src + size_t(q) * qHeight * srb;
    uint8_t* to = dst + size_t(q >= 2 ? height / 2 : 0) * drb + ((q & 1) ? half : 0);
    for (uint32_t r = 0; r < rows; ++r) {
      const uint8_t* s = from + size_t(r) * srb;
      uint8_t* d = to + size_t(r) * drb;
      if (shifted && (q & 1) && len > 6) {
        // The first two pixels of a shifted right quadrant repeat the last two of the left. They
        // fill bytes 0 to 4 and the low 2 bits of byte 5, so these are kept and copying starts
        // after them.
        d[5] = uint8_t((d[5] & 0x03) | (s[5] & 0xFC));
        std::memcpy(d + 6, s + 6, len - 6);
      } else {
        std::memcpy(d, s, len);
      }
    }
  }
  return 0;
}

// Packs two 10-bit values per pixel, so three pixels fill two words. The cursor moves on after the
// second and third pixel only, hence indexes must run in order from a multiple of 3. Bits
// belonging to neighbours are read back and preserved.
void writeV210Pixel(uint8_t*& cursor, uint32_t index, uint32_t a, uint32_t b) {
  a &= 1023;
  b &= 1023;
  uint32_t w = LoadLE32(cursor);
  switch (index % 3) {
    case 0:
      w = (w & ~0xFFFFFu) | a | (b << 10);
      StoreLE32(cursor, w);
      break;
    case 1: {
      w = (w & ~(0x3FFu << 20)) | (a << 20);
      StoreLE32(cursor, w);
      cursor += 4;
      const uint32_t next = LoadLE32(cursor);
      StoreLE32(cursor, (next & ~0x3FFu) | b);
      break;
    }
    default:
      w = (w & ~(0xFFFFFu << 10)) | (a << 10) | (b << 20);
      StoreLE32(cursor, w);
      cursor += 4;
      break;
  }
}

void writeR10KPixel(uint8_t* word, uint32_t r, uint32_t g, uint32_t b) {
  // Values are masked, not clamped, so 1024 becomes 0. The low 2 bits of the word stay clear.
  StoreBE32(word, ((r & 1023) << 22) | ((g & 1023) << 12) | ((b & 1023) << 2));
}

uint32_t TouchFrame(const uint8_t* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  uint32_t sum = 0;
  // Reads one byte in each 4096, so a size of 10000 reads offsets 0, 4096 and 8192. The sum gives
  // the reads a use and is no checksum of the frame.
  for (uint32_t i = 0; i < size; i += 4096) sum += buffer[i];
  return sum;
}

void writeV210PixelPair(uint8_t*& cursor, uint32_t index, int32_t cb, int32_t y0, int32_t cr, int32_t y1) {
  const uint32_t b = uint32_t(cb) & 1023, a0 = uint32_t(y0) & 1023, r = uint32_t(cr) & 1023,
                 a1 = uint32_t(y1) & 1023;
  // A pair starts at pixel 0, 2 or 4 of its group and always straddles two words. The cursor
  // advances 4, 4 and 8 bytes, 16 for the full group, so pairs must come in order. Words shared
  // with the next or previous pair are merged, not overwritten.
  switch (index % 6) {
    case 0:
    case 1:
      StoreLE32(cursor, b | (a0 << 10) | (r << 20));
      StoreLE32(cursor + 4, (LoadLE32(cursor + 4) & ~0x3FFu) | a1);
      cursor += 4;
      break;
    case 2:
    case 3:
      StoreLE32(cursor, (LoadLE32(cursor) & 0x3FFu) | (b << 10) | (a0 << 20));
      StoreLE32(cursor + 4, (LoadLE32(cursor + 4) & 0xFFF00000u) | r | (a1 << 10));
      cursor += 4;
      break;
    default:
      StoreLE32(cursor, (LoadLE32(cursor) & 0xFFFFFu) | (b << 20));
      StoreLE32(cursor + 4, a0 | (r << 10) | (a1 << 20));
      cursor += 8;
      break;
  }
}
