// RGB to RGB with level tables, the ARGB copy and composite, and the routines
// that show an ARGB frame's alpha as a grey picture.
#include <algorithm>
#include <cstring>

#include "frameutils.h"
#include "pixelroutines.h"
#include "pixelsupport.h"
#include "pixelvector.h"
#include "repackvector.h"
#include "rowbands.h"

using namespace vyxpix;

namespace {

// 16.16 level table: T[i] = ((i - origin) * step + (black << 16) + 0x8000) >> 16.
void LevelTable(int32_t* t, int n, int32_t origin, int64_t step, int32_t black, int32_t top, int shift = 16) {
  // Half a unit at the table's scale, so the final shift rounds to nearest. shift must be the one
  // given to Step, or step and black would be on different scales.
  const int64_t round = int64_t(1) << (shift - 1);
  for (int i = 0; i < n; ++i) {
    // Entries below origin go negative and run under black until the clamp stops them at 0. Levels
    // 16 to 235 mapped onto 64 to 940 have a step of exactly 4: entry 0 gives 0, 16 gives 64, 235
    // gives 940 and 255 gives 1020.
    const int64_t v = ((int64_t(i) - origin) * step + (int64_t(black) << shift) + round) >> shift;
    t[i] = int32_t(std::clamp<int64_t>(v, 0, top));
  }
}

// The step of a level table; equal source levels map everything to black.
int64_t Step(int32_t dstRange, int32_t srcRange, int shift = 16) {
  // The quotient is truncated, so each index loses less than 1/65536 of a level at the default
  // shift. Over 255 steps that is under 0.004, and the rounding in LevelTable still lands the
  // source white on its target.
  return srcRange == 0 ? 0 : (int64_t(dstRange) << shift) / srcRange;
}

// A nonzero order means big-endian words, and ReadRGB10 follows the same rule; zero agrees with
// kDpxELittleEndian.
inline void WriteRGB10(uint8_t* p, uint32_t w, int32_t order) {
  if (order)
    StoreBE32(p, w);
  else
    StoreLE32(p, w);
}
inline uint32_t ReadRGB10(const uint8_t* p, int32_t order) { return order ? LoadBE32(p) : LoadLE32(p); }

inline uint16_t Get16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// One routine for both 8-bit orders; BGRA rows advance by their row bytes as
// given, ARGB rows by whole words.
template <bool bgra>
void EightBitToRGB10(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db, int32_t dw,
                     int32_t order) {
  int32_t t[256];
  // The top of 1023 is needed by the next step: a larger entry would run into the neighbouring
  // channel's bits.
  LevelTable(t, 256, sb, Step(dw - db, sw - sb), db, 1023);
  // The table once per channel, already in its place in the word.
  uint32_t tr[256], tg[256], tb[256];
  // Red sits in bits 22 to 31, green in 12 to 21 and blue in 2 to 11, with the two lowest bits
  // left zero. Three look-ups joined by OR then make a whole word. The tables are finished before
  // the bands start, and the bands only read them.
  for (int i = 0; i < 256; ++i) tr[i] = uint32_t(t[i]) << 22, tg[i] = uint32_t(t[i]) << 12, tb[i] = uint32_t(t[i]) << 2;
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * (bgra ? srb : Down4(srb));
      uint8_t* d = dst + size_t(y) * (bgra ? drb : Down4(drb));
      if (order) {
        for (U32 x = 0; x < w; ++x, s += 4, d += 4)
          StoreBE32(d, tr[bgra ? s[2] : s[1]] | tg[bgra ? s[1] : s[2]] | tb[bgra ? s[0] : s[3]]);
      } else {
        for (U32 x = 0; x < w; ++x, s += 4, d += 4)
          StoreLE32(d, tr[bgra ? s[2] : s[1]] | tg[bgra ? s[1] : s[2]] | tb[bgra ? s[0] : s[3]]);
      }
    }
  });
}

// 10-bit RGB to 8 bits with nearest-neighbour scaling; argb chooses the
// output byte order.
template <bool argb>
void RGB10ToEight(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, int32_t sb, int32_t swh,
                  int32_t db, int32_t dwh, int32_t order) {
  // Returns before any scaling is set up for an empty destination.
  if (dw == 0 || dh == 0) return;
  uint8_t e[1024];
  for (int i = 0; i < 1024; ++i) {
    // Source black lands on db and source white on dwh; equal source levels give db throughout,
    // which avoids the division by zero. With 64 to 940 onto 16 to 235, code 502 gives 438 * 219 /
    // 876 + 16 = 125.5, stored as 126.
    double l = swh == sb ? db : (i - sb) * double(dwh - db) / double(swh - sb) + db;
    // Clamping while still a double keeps steep level ranges within what int can hold. The second
    // clamp brings the result down to a byte: in the example above code 1023 gives 255.75, which
    // rounds to 256 and is stored as 255.
    l = std::clamp(l, 0.0, 1023.0);
    e[i] = uint8_t(std::clamp(int(l + 0.5), 0, 255));
  }
  ForNearestRGB10Words(src, sw, sh, srb, dst, dw, dh, drb, order, [&e](uint8_t* d, uint32_t word) {
    // The top field needs no mask because the shift leaves only its ten bits; the other two do.
    const uint8_t r = e[word >> 22], g = e[(word >> 12) & 1023], b = e[(word >> 2) & 1023];
    if (argb) {
      d[0] = 255, d[1] = r, d[2] = g, d[3] = b;
    } else {
      d[0] = b, d[1] = g, d[2] = r, d[3] = 255;
    }
  });
}

}  // namespace

int TranslateARGBToARGBComposite(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb) {
  // Only the area common to both frames is composited; destination pixels outside it are left as
  // they were.
  const U32 w = std::min(sw, dw), h = std::min(sh, dh);
  const bool avx2 = ActiveVectorPath() == VectorPath::kAVX2;
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      // The kernel does a multiple of four pixels and the loop below does the rest, or the whole
      // row when done is 0. Both must round alike, or the last pixels of a row would differ from
      // the others.
      const U32 done = avx2 ? CompositeRowAvx2(s, d, w) : 0;
      s += 4 * size_t(done), d += 4 * size_t(done);
      for (U32 x = done; x < w; ++x, s += 4, d += 4) {
        // Alpha is read before d[0] is overwritten, so a pixel also comes out right when it is
        // converted in place.
        const double a = s[0] / 255.0;
        d[0] = 255;
        d[1] = uint8_t(s[1] * a + 0.5);
        d[2] = uint8_t(s[2] * a + 0.5);
        d[3] = uint8_t(s[3] * a + 0.5);
      }
    }
  });
  return 0;
}

int ConvertARGBToARGB(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, ComponentInstance,
                      bool composite) {
  const OSType raw = VyxFourCC("raw ");
  if (sw == dw && sh == dh) {
    if (composite) return TranslateARGBToARGBComposite(src, sw, sh, srb, dst, dw, dh, drb);
    return MoveFrame(src, sw, sh, srb, dst, dw, dh, drb, raw);
  }
  // 480 rows go into 486 with 4 black rows above and 2 below: the picture fills rows 4 to 483.
  if (sw == 720 && sh == 480 && dw == 720 && dh == 486) {
    makeBlackFrame(raw, dst, dw, drb, 4, 0);
    uint8_t* into = dst + 4 * size_t(drb);
    if (composite)
      TranslateARGBToARGBComposite(src, sw, sh, srb, into, dw, 480, drb);
    else
      MoveFrame(src, sw, sh, srb, into, dw, 480, drb, raw);
    // 484 is the 4 rows above plus the 480 of the picture.
    makeBlackFrame(raw, dst + 484 * size_t(drb), dw, drb, 2, 0);
    return 0;
  }
  // Other size pairs are not scaled by the composite, which crops to the common area; a plain copy
  // hands both sizes to MoveFrame.
  if (composite) return TranslateARGBToARGBComposite(src, sw, sh, srb, dst, dw, dh, drb);
  return MoveFrame(src, sw, sh, srb, dst, dw, dh, drb, raw);
}

int ConvertARGBToBGRA(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, ComponentInstance, bool) {
  const U32 w = std::min(sw, dw), h = std::min(sh, dh);
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * srb;
      uint8_t* d = dst + size_t(y) * drb;
      // Reading big-endian and writing little-endian reverses the four bytes, so A R G B becomes B
      // G R A with alpha kept, whatever the host's own byte order.
      for (U32 x = 0; x < w; ++x) StoreLE32(d + 4 * x, LoadBE32(s + 4 * x));
    }
  });
  return 0;
}

int TranslateARGBToRGB10(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db,
                         int32_t dw, uint8_t, int32_t order) {
  EightBitToRGB10<false>(src, dst, w, h, srb, drb, sb, sw, db, dw, order);
  return 0;
}

int TranslateBGRAToRGB10(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db,
                         int32_t dw, int32_t order) {
  EightBitToRGB10<true>(src, dst, w, h, srb, drb, sb, sw, db, dw, order);
  return 0;
}

int ConvertRGB10ToARGB(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, const LookUpTable*,
                       int32_t sb, int32_t swh, int32_t db, int32_t dwh, int32_t order, uint8_t) {
  RGB10ToEight<true>(src, sw, sh, srb, dst, dw, dh, drb, sb, swh, db, dwh, order);
  return 0;
}

int TranslateRGB10ToBGRA(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, const LookUpTable*,
                         int32_t sb, int32_t swh, int32_t db, int32_t dwh, uint8_t, int32_t order) {
  RGB10ToEight<false>(src, sw, sh, srb, dst, dw, dh, drb, sb, swh, db, dwh, order);
  return 0;
}

int TranslateRGB10ToB64A(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db,
                         int32_t dw, uint8_t, int32_t order) {
  int32_t t[1024];
  // Step and table both use 14 fraction bits. Codes 0 to 1023 onto 0 to 65535 give a step of
  // 1049584: code 512 becomes 32800 and code 1023 becomes 65535.
  LevelTable(t, 1024, sb, Step(dw - db, sw - sb, 14), db, 65535, 14);
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      for (U32 x = 0; x < w; ++x, s += 4, d += 8) {
        const uint32_t word = ReadRGB10(s, order);
        // The 10-bit word has no alpha of its own, so the first sample is set to opaque.
        const uint32_t v[4] = {65535, uint32_t(t[word >> 22]), uint32_t(t[(word >> 12) & 1023]),
                               uint32_t(t[(word >> 2) & 1023])};
        for (int k = 0; k < 4; ++k) {
          // Written high byte first, so the samples are big-endian on any host.
          d[2 * k] = uint8_t(v[k] >> 8);
          d[2 * k + 1] = uint8_t(v[k]);
        }
      }
    }
  });
  return 0;
}

int TranslateB64AToRGB10(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db,
                         int32_t dw, uint8_t, int32_t order) {
  // Samples are reduced to 12 bits with rounding, and those from 65528 up reach index 4096: (65535
  // + 8) >> 4 is 4096. The extra entry catches them.
  int32_t t[4097];
  // The source levels are 16-bit codes, so they are shifted by 4 to the scale of the table's
  // index; a black of 4096 becomes index 256.
  LevelTable(t, 4096, sb >> 4, Step(dw - db, (sw - sb) >> 4), db, 1023);
  t[4096] = t[4095];
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      for (U32 x = 0; x < w; ++x, s += 8, d += 4) {
        // k counts 16-bit samples within the pixel, high byte first. Sample 0 is alpha and is not
        // asked for, as the packed word has no room for it.
        auto at = [&](int k) { return t[((uint32_t(s[2 * k]) << 8 | s[2 * k + 1]) + 8) >> 4]; };
        WriteRGB10(d, (uint32_t(at(1)) << 22) | (uint32_t(at(2)) << 12) | (uint32_t(at(3)) << 2), order);
      }
    }
  });
  return 0;
}

int TranslateB64AToARGB(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, int32_t sb, int32_t sw, int32_t db,
                        int32_t dw, uint8_t) {
  // Full-scale samples round up to index 1024: the table repeats its last entry there.
  int32_t t[1025];
  // The levels move to the 10-bit scale of the index in the same way: 4096 becomes 64.
  LevelTable(t, 1024, sb >> 6, Step(dw - db, (sw - sb) >> 6), db, 255);
  t[1024] = t[1023];
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      for (U32 x = 0; x < w; ++x, s += 8, d += 4)
        for (int k = 0; k < 4; ++k) d[k] = uint8_t(t[(uint32_t(Get16(s + 2 * k)) + 32) >> 6]);
    }
  });
  return 0;
}

int TranslateAlphaToRGB(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t) {
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      // Fills all four bytes with the source alpha, so the grey picture's own alpha equals its
      // grey value and is not opaque.
      for (U32 x = 0; x < w; ++x) std::memset(d + 4 * x, s[4 * x], 4);
    }
  });
  return 0;
}

int TranslateAlphaTo2vuy(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t) {
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      // Works in pairs of pixels, so with an odd w the last pixel is not written.
      for (U32 p = 0; p < w / 2; ++p) {
        d[4 * p] = 128;
        // The factor is 219 / 255, and 16.5 is black plus the rounding half: alpha 0 gives 16 and
        // alpha 255 gives 235. Both chroma bytes stay at 128, which is neutral.
        d[4 * p + 1] = uint8_t(s[8 * p] * 0.8588235294117647 + 16.5);
        d[4 * p + 2] = 128;
        d[4 * p + 3] = uint8_t(s[8 * p + 4] * 0.8588235294117647 + 16.5);
      }
    }
  });
  return 0;
}

int TranslateAlphaTov210(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t) {
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* row = dst + size_t(y) * Down4(drb);
      auto luma = [&](U32 x) {
        // The same mapping on the 10-bit scale: alpha 0 gives 64, 128 gives 504 and 255 gives 940.
        return uint32_t(std::min(1023, int((s[4 * x] * 4) * 0.8588235294117647 + 64.0 + 0.5)));
      };
      // Whole groups of six pixels are four words; the pairs of a last,
      // short group keep the bits they do not own.
      const U32 groups = w / 6;
      for (U32 g = 0; g < groups; ++g) {
        const U32 x = 6 * g;
        // Words 0 and 2 hold chroma, luma, chroma and words 1 and 3 luma, chroma, luma, ten bits
        // each from the low end. As all chroma is 512, which of Cb and Cr a field holds makes no
        // difference.
        const uint32_t mid = 512 | (512u << 20),
                       words[4] = {mid | luma(x) << 10, luma(x + 1) | 512u << 10 | luma(x + 2) << 20,
                                   mid | luma(x + 3) << 10, luma(x + 4) | 512u << 10 | luma(x + 5) << 20};
        for (int k = 0; k < 4; ++k) StoreLE32(row + 16 * g + 4 * k, words[k]);
      }
      for (U32 p = 3 * groups; p < w / 2; ++p) {
        // The pairs of a group start in its words 0, 1 and 2, hence the step of four bytes for
        // each. With w = 8 there is one whole group, and pair 3 starts at byte 16 with the lumas
        // of pixels 6 and 7.
        uint8_t* cursor = row + 16 * (p / 3) + 4 * (p % 3);
        writeV210PixelPair(cursor, 2 * p, 512, luma(2 * p), 512, luma(2 * p + 1));
      }
    }
  });
  return 0;
}
