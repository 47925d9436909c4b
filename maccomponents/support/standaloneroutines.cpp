/*
 * Converts whole frames between 2vuy, v210, R408, Qrez, r4fl and the RGB layouts, and offers small
 * helpers for black lines, gamma curves and byte order. Most converters build a gamma table and
 * hand a step to EqualOrLetterbox, which runs it on the whole frame, runs it between black rows,
 * or refuses the sizes. The Qrez converters for ARGB and R408 go through a temporary 2vuy frame
 * instead. The per-pixel routines below work on bands of rows through InRowBands, so their tables
 * are finished before the bands start and any state carried between pixels stays within one row.
 */
#include "standaloneroutines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "frameutils.h"
#include "pixelsupport.h"
#include "pixelvector.h"
#include "qtluts.h"
#include "rowbands.h"
#include "vyxlinekernels.h"

using namespace vyxpix;

namespace {

// The array parameter takes exactly four characters and the terminator, so a code of another
// length fails to compile.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

// The kDecode tables go from kGamma22 to kGamma18 and serve the conversions to RGB; the kEncode
// tables swap the two and serve the way back. The digit is the scale: 8 for 255, 10 for 1023.
enum class Table { kDecode8, kDecode10, kEncode8, kEncode10 };
// Nothing is cached: each converter call builds its own table. The steps may hold it by reference
// because EqualOrLetterbox runs them before it returns.
LookUpTable MakeTable(Table which) {
  LookUpTable t;
  switch (which) {
    case Table::kDecode8: MakePowerLUT8_255(t, kGamma22, kGamma18); break;
    case Table::kDecode10: MakePowerLUT10_1023(t, kGamma22, kGamma18); break;
    case Table::kEncode8: MakePowerLUT8_255(t, kGamma18, kGamma22); break;
    case Table::kEncode10: MakePowerLUT10_1023(t, kGamma18, kGamma22); break;
  }
  return t;
}

// The one size change treated as a letterbox; a 486-row source going into 480 rows does not match.
bool IsLetterbox(U32 sw, U32 sh, U32 dw, U32 dh) { return sw == 720 && sh == 480 && dw == 720 && dh == 486; }

// Paints the letterbox rows of a destination format.
void LetterboxRows(OSType format, uint8_t* dst, U32 drb) {
  if (format == F("r4fl")) {
    // Opaque alpha, then luma and chroma given as 10-bit codes over 1023: 64 for black and 512 for
    // neutral.
    const float black[4] = {1.0f, 64.0f / 1023.0f, 512.0f / 1023.0f, 512.0f / 1023.0f};
    // The same rows as below, 0 to 3 and 484 to 485, filled one 16-byte pixel at a time.
    for (U32 r : {0u, 1u, 2u, 3u, 484u, 485u})
      for (U32 x = 0; x < 720; ++x) std::memcpy(dst + size_t(r) * drb + 16 * x, black, 16);
    return;
  }
  makeBlackFrame(format, dst, 720, drb, 4, 0);
  makeBlackFrame(format, dst + 484 * size_t(drb), 720, drb, 2, 0);
}

// Equal sizes convert the frame; the 720 x 480 into 720 x 486 case converts
// into rows 4 to 483 between black; other sizes are not handled.
template <typename Step>
int32_t EqualOrLetterbox(U32 sw, U32 sh, U32 dw, U32 dh, OSType dstFormat, uint8_t* dst, U32 drb, bool letterbox,
                         Step step) {
  // The step gets only the destination start and the size; source, row bytes and tables are
  // captured by the caller's lambda.
  if (sw == dw && sh == dh) return step(dst, sw, sh);
  if (letterbox && IsLetterbox(sw, sh, dw, dh)) {
    LetterboxRows(dstFormat, dst, drb);
    // The pointer is moved down four rows and the step is told 480 rows, so it ends at row 483 and
    // leaves the black below intact.
    return step(dst + 4 * size_t(drb), 720, 480);
  }
  // Reached before anything has been written, so a refused frame leaves dst as it was. Converters
  // that pass letterbox as false also end here for 720 x 480 into 720 x 486.
  return kSizesNotHandled;
}

// Turns a failed allocation into false, on which the Qrez converters return 0 with dst unwritten.
// The buffer is zero-filled, so parts a conversion doesn't write read as 0.
bool Temporary(std::vector<uint8_t>& frame, size_t bytes) {
  try {
    frame.assign(bytes, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

int32_t Convert2vuyToARGB(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  const LookUpTable t = MakeTable(Table::kDecode8);
  // 32 is the numeric pixel format code for ARGB, which has no four-character form;
  // makeARGBBlackLine uses it too.
  return EqualOrLetterbox(sw, sh, dw, dh, 32, dst, drb, true, [&](uint8_t* d, U32 w, U32 h) {
    return Translate2vuyToARGB(src, d, w, h, srb, drb, kRec601Decode, t, true);
  });
}

int32_t Convertv210ToARGB(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  const LookUpTable t = MakeTable(Table::kDecode10);
  return EqualOrLetterbox(sw, sh, dw, dh, 32, dst, drb, true, [&](uint8_t* d, U32 w, U32 h) {
    return Translatev210ToARGB(src, d, w, h, srb, drb, kRec601Decode, t, true);
  });
}

int32_t Convert2vuyToB64A(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  // b64a takes the 1023-scale table even from 8-bit video, whereas ARGB from the same source takes
  // the 255-scale one.
  const LookUpTable t = MakeTable(Table::kDecode10);
  return EqualOrLetterbox(sw, sh, dw, dh, F("b64a"), dst, drb, false, [&](uint8_t* d, U32 w, U32 h) {
    return Translate2vuyToB64A(src, d, w, h, srb, drb, kRec601Decode, t, true);
  });
}

int32_t Convertv210ToB64A(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  const LookUpTable t = MakeTable(Table::kDecode10);
  return EqualOrLetterbox(sw, sh, dw, dh, F("b64a"), dst, drb, false, [&](uint8_t* d, U32 w, U32 h) {
    return Translatev210ToB64A(src, d, w, h, srb, drb, kRec601Decode, t, true);
  });
}

int32_t Convert2vuyToRGB10(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler,
                           int32_t order) {
  const LookUpTable t = MakeTable(Table::kDecode10);
  return EqualOrLetterbox(sw, sh, dw, dh, F("R10k"), dst, drb, true, [&](uint8_t* d, U32 w, U32 h) {
    // 0 and 1023 ask for full-range RGB levels, and order is passed through for the words of the
    // output.
    return Translate2vuyToRGB10(src, d, w, h, srb, drb, kRec601Decode, t, 0, 1023, true, 0, order);
  });
}

int32_t ConvertR4flToRGB10(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler,
                           int32_t order) {
  const LookUpTable t = MakeTable(Table::kDecode10);
  return EqualOrLetterbox(sw, sh, dw, dh, F("R10k"), dst, drb, true, [&](uint8_t* d, U32 w, U32 h) {
    return TranslateR4flToRGB10(src, d, w, h, srb, drb, kRec601Decode, t, 0, 1023, 0, order);
  });
}

int32_t ConvertARGBTo2vuy(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  // Follows the 8-bit ARGB source, also when the destination is the 10-bit v210.
  const LookUpTable t = MakeTable(Table::kEncode8);
  return EqualOrLetterbox(sw, sh, dw, dh, F("2vuy"), dst, drb, true, [&](uint8_t* d, U32 w, U32 h) {
    return TranslateARGBTo2vuy(src, d, w, h, srb, drb, kRec601Encode, t, true);
  });
}

int32_t ConvertARGBTov210(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  const LookUpTable t = MakeTable(Table::kEncode8);
  return EqualOrLetterbox(sw, sh, dw, dh, F("v210"), dst, drb, true, [&](uint8_t* d, U32 w, U32 h) {
    return TranslateARGBTov210(src, d, w, h, srb, drb, kRec601Encode, t, true, false);
  });
}

int32_t ConvertRGB10To2vuy(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler,
                           int32_t order) {
  const LookUpTable t = MakeTable(Table::kEncode10);
  return EqualOrLetterbox(sw, sh, dw, dh, F("2vuy"), dst, drb, true, [&](uint8_t* d, U32 w, U32 h) {
    return TranslateRGB10To2vuy(src, d, w, h, srb, drb, kRec601Encode, t, 0, 1023, true, 0, order);
  });
}

int32_t ConvertRGB10ToR4fl(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler,
                           int32_t order) {
  const LookUpTable t = MakeTable(Table::kEncode10);
  return EqualOrLetterbox(sw, sh, dw, dh, F("r4fl"), dst, drb, true, [&](uint8_t* d, U32 w, U32 h) {
    return TranslateRGB10ToR4fl(src, d, w, h, srb, drb, kRec601Encode, t, 0, 1023, 0, order);
  });
}

int32_t ConvertB64ATo2vuy(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  const LookUpTable t = MakeTable(Table::kEncode10);
  return EqualOrLetterbox(sw, sh, dw, dh, F("2vuy"), dst, drb, false, [&](uint8_t* d, U32 w, U32 h) {
    TranslateB64ATo2vuy(src, d, w, h, srb, drb, kRec601Encode, t, true);
    // The step itself reports 0, so the only other result is kSizesNotHandled.
    return 0;
  });
}

int32_t ConvertB64ATov210(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  const LookUpTable t = MakeTable(Table::kEncode10);
  return EqualOrLetterbox(sw, sh, dw, dh, F("v210"), dst, drb, false, [&](uint8_t* d, U32 w, U32 h) {
    TranslateB64ATov210(src, d, w, h, srb, drb, kRec601Encode, t, true);
    return 0;
  });
}

int32_t Convertv210To2vuy(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  // Both formats hold luma and chroma, so no matrix or gamma table is involved, only a change of
  // depth and packing.
  return EqualOrLetterbox(sw, sh, dw, dh, F("2vuy"), dst, drb, false, [&](uint8_t* d, U32 w, U32 h) {
    return Translatev210To2vuy(src, d, w, h, srb, drb);
  });
}

int32_t Convert2vuyTov210(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  return EqualOrLetterbox(sw, sh, dw, dh, F("v210"), dst, drb, false, [&](uint8_t* d, U32 w, U32 h) {
    return Translate2vuyTov210(src, d, w, h, srb, drb);
  });
}

int32_t Convertv210Tov210(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  // Tested first because EqualOrLetterbox would refuse it: 960 x 540 into 1920 x 1080 goes to the
  // doubling scaler.
  if (dw == 2 * sw && dh == 2 * sh) return Scalev210(src, sw, sh, srb, dst, dw, dh, drb);
  return EqualOrLetterbox(sw, sh, dw, dh, F("v210"), dst, drb, true, [&](uint8_t* d, U32 w, U32 h) {
    MoveFrame(src, w, h, srb, d, w, h, drb, F("v210"));
    return 0;
  });
}

int32_t ConvertRGB10ToRGB10(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler) {
  if (IsLetterbox(sw, sh, dw, dh)) {
    LetterboxRows(F("R10k"), dst, drb);
    MoveFrame(src, sw, sh, srb, dst + 4 * size_t(drb), 720, 480, drb, F("R10k"));
    return 0;
  }
  // Unlike its neighbours this never returns kSizesNotHandled; MoveFrame gets both sizes and deals
  // with any difference.
  MoveFrame(src, sw, sh, srb, dst, dw, dh, drb, F("R10k"));
  return 0;
}

int QuickScale2vuy(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, uint8_t) {
  if (sw == dw && sh == dh) {
    // One copy for the whole frame is right only when both frames have rows of exactly 2 * sw
    // bytes. Otherwise each row is copied alone, and the destination's padding keeps its contents.
    if (srb == 2 * sw && srb == drb) {
      std::memcpy(dst, src, size_t(srb) * sh);
    } else {
      for (U32 r = 0; r < sh; ++r) std::memcpy(dst + size_t(r) * drb, src + size_t(r) * srb, 2 * size_t(sw));
    }
    return 0;
  }
  // Guards the divisions by dw and dh, and also sh - 1 and sw - 1, which would wrap to huge values
  // for an empty source.
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return 0;
  // Source pixels per output pixel in 16.16: 1440 into 720 gives 131072, which is 2.0.
  const uint32_t xStep = uint32_t(double(sw) / double(dw) * 65536.0);
  const double yScale = double(sh) / double(dh);
  InRowBands(dh, [&](U32 first, U32 end) {
    for (U32 r = first; r < end; ++r) {
      // Enlargements reach past the last row: they show the last one.
      const U32 row = std::min(U32(r * yScale + 0.5), sh - 1);
      const uint8_t* s = src + size_t(row) * Down4(srb);
      uint8_t* d = dst + size_t(r) * Down4(drb);
      // 64 bits wide, so the running 16.16 position can't wrap on wide rows.
      uint64_t x = 0;
      for (U32 p = 0; p < dw / 2; ++p) {
        const U32 a = std::min(U32(x >> 16), sw - 1);
        // Four bytes hold two pixels, so a / 2 finds the pair and the low bit of a picks its luma,
        // byte 1 or byte 3.
        const uint8_t* pa = s + 4 * (a / 2);
        x += xStep;
        const U32 b = std::min(U32(x >> 16), sw - 1);
        const uint8_t* pb = s + 4 * (b / 2);
        x += xStep;
        // Both output pixels share the chroma of the first one's pair, while the second takes its
        // luma from its own position. From 1440 to 720, the first output pair shows the lumas of
        // pixels 0 and 2 with the chroma of pair 0.
        d[4 * p] = pa[0];
        d[4 * p + 1] = pa[(a & 1) ? 3 : 1];
        d[4 * p + 2] = pa[2];
        d[4 * p + 3] = pb[(b & 1) ? 3 : 1];
      }
    }
  });
  return 0;
}

int32_t Convert2vuyTo2vuy(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, Scaler scaler) {
  const OSType k2vuy = F("2vuy");
  // The cases run from exact to general and the first match wins, so moving one changes which
  // method a size gets.
  if (sw == dw && sh == dh) return Translate2vuyTo2vuy(src, dst, sw, sh, srb, drb);
  if (IsLetterbox(sw, sh, dw, dh)) {
    makeBlackFrame(k2vuy, dst, dw, drb, 4, 0);
    const int r = Translate2vuyTo2vuy(src, dst + 4 * size_t(drb), 720, 480, srb, drb);
    makeBlackFrame(k2vuy, dst + 484 * size_t(drb), dw, drb, 2, 0);
    return r;
  }
  // A quarter-size source is stretched to 720 x 480 and letterboxed into 486 rows. This needs a
  // scaler; without one the size falls through to the cases below.
  if (scaler && dw == 720 && dh == 486 && (sw == 320 || sw == 360) && sh == 240) {
    makeBlackFrame(k2vuy, dst, dw, drb, 4, 0);
    StretchBlit(scaler, dst + 4 * size_t(drb), k2vuy, 480, 720, int32_t(drb), src, k2vuy, 240, int32_t(sw),
                int32_t(srb));
    makeBlackFrame(k2vuy, dst + 484 * size_t(drb), dw, drb, 2, 0);
    return 0;
  }
  // Settled before the general scaler case, so this size pair never reaches StretchBlit even when
  // a scaler is given.
  if (sw == 1440 && sh == 1080 && dw == 1920 && dh == 1080) return Translate2vuyTo2vuy(src, dst, 1440, 1080, srb, drb);
  // An exact doubling is treated like a progressive Qrez frame; the sizes passed on are the
  // destination's.
  if (dw == 2 * sw && dh == 2 * sh) {
    TranslateQrezTo2vuy(src, dst, dw, dh, srb, drb, false);
    return 0;
  }
  // Reductions by a whole number in width, such as 1440 into 720, use the nearest-pixel scaler
  // whatever the heights are. dw must not be 0 here, as it divides.
  if (sw != dw && sw % dw == 0) {
    QuickScale2vuy(src, sw, sh, srb, dst, dw, dh, drb);
    return 0;
  }
  if (scaler)
    return int16_t(StretchBlit(scaler, dst, k2vuy, int32_t(dh), int32_t(dw), int32_t(drb), src, k2vuy, int32_t(sh),
                               int32_t(sw), int32_t(srb)));
  // Without a scaler only the common top left area is converted, and nothing is resized.
  return Translate2vuyTo2vuy(src, dst, std::min(sw, dw), std::min(sh, dh), srb, drb);
}

int32_t ConvertQrezTo2vuy(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, uint8_t interlaced,
                          Scaler) {
  if (sw == dw && sh == dh) return TranslateQrezTo2vuy(src, dst, dw, dh, srb, drb, interlaced != 0);
  // A destination of half the width and height takes the Qrez rows as they are, moved as 2vuy.
  // Other unequal sizes write nothing and return 0.
  if (dw == sw / 2 && dh == sh / 2) MoveFrame(src, dw, dh, srb, dst, dw, dh, drb, F("2vuy"));
  return 0;
}

int32_t ConvertARGBToQrez(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, uint8_t interlaced,
                          Scaler scaler) {
  std::vector<uint8_t> temp;
  if (!Temporary(temp, size_t(dw) * dh * 2)) return 0;
  // The first stage already works at the destination's size, with tight rows of 2 * dw bytes. If
  // it refuses the sizes, its code is returned and dst is not touched.
  const int32_t r = ConvertARGBTo2vuy(src, sw, sh, srb, temp.data(), dw, dh, 2 * dw, scaler);
  if (r == 0)
    Translate2vuyToQrez(temp.data(), dst, std::min(sw, dw), std::min(sh, dh), 2 * dw, drb, interlaced != 0);
  return r;
}

int32_t ConvertR408ToQrez(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, uint8_t interlaced,
                          Scaler) {
  std::vector<uint8_t> temp;
  if (!Temporary(temp, size_t(sw) * sh * 2)) return 0;
  // The temporary frame is as large as the source, and the common area can't exceed that, so it
  // always fits.
  const U32 mw = std::min(sw, dw), mh = std::min(sh, dh);
  // Rows of the temporary frame are 2 * sw bytes apart even when only mw pixels are used, and the
  // second stage must be given the same distance.
  const int32_t r = TranslateR408To2vuy(src, temp.data(), mw, mh, srb, 2 * sw, true);
  if (r == 0) Translate2vuyToQrez(temp.data(), dst, mw, mh, 2 * sw, drb, interlaced != 0);
  return r;
}

int32_t ConvertQrezToR408(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb, uint8_t interlaced,
                          Scaler) {
  std::vector<uint8_t> temp;
  if (!Temporary(temp, size_t(sw) * sh * 2)) return 0;
  const U32 mw = std::min(sw, dw), mh = std::min(sh, dh);
  // The mirror of ConvertR408ToQrez: the Qrez data is expanded to 2vuy first, and R408 is written
  // only if that succeeded.
  const int32_t r = TranslateQrezTo2vuy(src, temp.data(), mw, mh, srb, 2 * sw, interlaced != 0);
  if (r == 0) Translate2vuyToR408(temp.data(), dst, mw, mh, 2 * sw, drb, true);
  return r;
}

namespace {
// The table's first 256 entries rounded to bytes.
std::array<uint8_t, 256> EightBitTable(const LookUpTable& t) {
  std::array<uint8_t, 256> e;
  // The table is indexed by byte value, so it should be one on the 255 scale; of a 1024-entry
  // table only the lowest quarter would be used.
  for (int i = 0; i < 256; ++i) e[i] = uint8_t(std::clamp(int(t[i] + 0.5), 0, 255));
  return e;
}
}  // namespace

int Translate2vuyGamma(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const LookUpTable& t, uint8_t) {
  const std::array<uint8_t, 256> e = EightBitTable(t);
  auto g = [&e](uint8_t s) { return e[s]; };
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      for (U32 p = 0; p < w / 2; ++p) {
        d[4 * p] = s[4 * p];
        // Only the two lumas go through the table and chroma is copied. Pixels are done in pairs,
        // so an odd last one is not written.
        d[4 * p + 1] = g(s[4 * p + 1]);
        d[4 * p + 2] = s[4 * p + 2];
        d[4 * p + 3] = g(s[4 * p + 3]);
      }
    }
  });
  return 0;
}

int TranslateGammaARGB8_CPU(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const LookUpTable& t) {
  const std::array<uint8_t, 256> e = EightBitTable(t);
  auto g = [&e](uint8_t s) { return e[s]; };
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      for (U32 x = 0; x < w; ++x) {
        // Alpha is copied, and the table applies to the three colours alone.
        d[4 * x] = s[4 * x];
        for (int k = 1; k < 4; ++k) d[4 * x + k] = g(s[4 * x + k]);
      }
    }
  });
  return 0;
}

namespace {

// The row unpacked once with the shared line kernels, then each pixel from
// the samples: the plain routine's rule without its per-group unpacking.
int Translatev210ToR408Rows(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb) {
  // The group count is rounded up, so a short last group is still unpacked whole: the source row
  // must hold 16 bytes for each group. lastPair counts the pairs of that whole group, so w = 8
  // gives 2 groups and lastPair 5.
  const U32 groups = (w + 5) / 6, lastPair = 3 * groups - 1;
  InRowBands(h, [&](U32 first, U32 end) {
    // Allocated inside the band, so bands running at the same time never share a buffer, and
    // reused for each row of the band.
    std::vector<uint16_t> samples(12 * size_t(groups));
    std::vector<uint8_t> eight(12 * size_t(groups));
    for (U32 y = first; y < end; ++y) {
      const uint8_t* row = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      // The line kernel reads through a uint32_t pointer, which needs four-byte alignment; other
      // rows are unpacked group by group into the same sample order.
      if ((reinterpret_cast<uintptr_t>(row) & 3) == 0) {
        vyxkernels::UnpackV210(reinterpret_cast<const uint32_t*>(row), samples.data(), 6 * groups);
      } else {
        for (U32 g = 0; g < groups; ++g) UnpackV210Group(row + 16 * g, samples.data() + 12 * g);
      }
      // Rounds 10 bits to 8: 512 gives 128, while 1023 would give 256 and is held at 255.
      for (size_t i = 0; i < eight.size(); ++i) eight[i] = uint8_t(std::min((samples[i] + 2) >> 2, 255));
      const uint8_t* e = eight.data();
      for (U32 k = 0; k < w; ++k) {
        const U32 pair = k / 2;
        int cb = e[4 * pair], cr = e[4 * pair + 2];
        // An odd pixel lies between two chroma samples and takes their rounded mean; the final
        // pair has no follower and keeps its own. With w = 8, pixel 7 is in pair 3 and still
        // averages with pair 4, which lies in the unused part of the last group.
        if ((k & 1) && pair != lastPair) {
          cb = (cb + e[4 * pair + 4] + 1) >> 1;
          cr = (cr + e[4 * pair + 6] + 1) >> 1;
        }
        uint8_t* px = d + 4 * size_t(k);
        px[0] = uint8_t(cr);
        px[1] = uint8_t(cb);
        // Moves luma from a black of 16 to a black of 0: 235 becomes 219, and anything under 16
        // becomes 0.
        px[2] = uint8_t(std::max(e[2 * k + 1] - 16, 0));
        px[3] = 255;
      }
    }
  });
  return 0;
}

}  // namespace

int Translatev210ToR408(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t) {
  // The row version must give the same bytes as the loop below, so a change to rounding or to the
  // chroma rule belongs in both.
  if (vyxpix::ActiveVectorPath() == vyxpix::VectorPath::kAVX2) return Translatev210ToR408Rows(src, dst, w, h, srb, drb);
  auto eight = [](uint16_t s) { return std::min((s + 2) >> 2, 255); };
  const U32 groups = (w + 5) / 6;
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* row = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      for (U32 g = 0; g < groups; ++g) {
        uint16_t v[12], n[12];
        UnpackV210Group(row + 16 * g, v);
        const bool last = g + 1 == groups;
        // n is filled only when there is a next group; the last pair reads it under the same
        // condition, so no unset sample is used and nothing past the last group is read.
        if (!last) UnpackV210Group(row + 16 * (g + 1), n);
        // The last group may be short: w = 8 leaves 2 pixels for group 1.
        const U32 pixels = std::min<U32>(6, w - 6 * g);
        for (U32 k = 0; k < pixels; ++k) {
          const U32 pair = k / 2;
          int cb = eight(v[4 * pair]), cr = eight(v[4 * pair + 2]);
          if (k & 1) {
            // The odd pixels average with the following pair; the group's last
            // one with the next group's first, or its own at the row's end.
            if (pair < 2) {
              cb = (cb + eight(v[4 * pair + 4]) + 1) >> 1;
              cr = (cr + eight(v[4 * pair + 6]) + 1) >> 1;
            } else if (!last) {
              cb = (cb + eight(n[0]) + 1) >> 1;
              cr = (cr + eight(n[2]) + 1) >> 1;
            }
          }
          const int luma = eight(v[2 * k + 1]);
          uint8_t* px = d + 4 * (6 * g + k);
          px[0] = uint8_t(cr);
          px[1] = uint8_t(cb);
          px[2] = uint8_t(std::max(luma - 16, 0));
          px[3] = 255;
        }
      }
    }
  });
  return 0;
}

int TranslateR408Tov210(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t) {
  const U32 groups = (w + 5) / 6;
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* row = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      // Chroma of the last pixel of the previous group; -1 means the row has just begun. It is
      // reset for each row, which keeps rows independent as InRowBands requires.
      int prevCb = -1, prevCr = -1;
      for (U32 g = 0; g < groups; ++g) {
        // A short last group reads a copy padded with black pixels.
        uint8_t px[6][4];
        for (U32 k = 0; k < 6; ++k) {
          if (6 * g + k < w) {
            std::memcpy(px[k], row + 4 * (6 * g + k), 4);
          } else {
            // Neutral chroma and a luma of 0, which becomes the 10-bit black of 64. This keeps the
            // read within the w pixels of the source row while a full group is still written.
            px[k][0] = 128, px[k][1] = 128, px[k][2] = 0, px[k][3] = 255;
          }
        }
        uint16_t s[12];
        for (U32 pair = 0; pair < 3; ++pair) {
          const uint8_t* a = px[2 * pair];
          const uint8_t* b = px[2 * pair + 1];
          // The chroma of the pixel to the left: from the previous group for pair 0, from this
          // group otherwise. The first pixel of a row has no left neighbour and stands in for it.
          const int beforeCb = pair == 0 ? (prevCb < 0 ? a[1] : prevCb) : px[2 * pair - 1][1];
          const int beforeCr = pair == 0 ? (prevCr < 0 ? a[0] : prevCr) : px[2 * pair - 1][0];
          // Undoes the shift of black and widens to 10 bits: 0 gives 64 and 219 gives 940. From
          // 240 up the formula would reach 1024, so the top code is used.
          auto luma = [](uint8_t yy) { return uint16_t(yy >= 240 ? 1023 : 4 * yy + 64); };
          // The weights 1, 2, 1 add up to 4, which filters the chroma and takes it from 8 to 10
          // bits at once: three samples of 128 give 512. The largest sum is 1020, so it needs no
          // clamp.
          s[4 * pair] = uint16_t(beforeCb + 2 * a[1] + b[1]);
          s[4 * pair + 1] = luma(a[2]);
          s[4 * pair + 2] = uint16_t(beforeCr + 2 * a[0] + b[0]);
          s[4 * pair + 3] = luma(b[2]);
        }
        // Saved after the three pairs are done, since pair 0 still needs the previous group's
        // values.
        prevCb = px[5][1];
        prevCr = px[5][0];
        PackV210Group(d + 16 * g, s);
      }
    }
  });
  return 0;
}

int TranslateRGB10ToARGBMultiLUT_CPU(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32 dh, U32 drb,
                                     const LookUpTable* red, const LookUpTable* green, const LookUpTable* blue,
                                     int32_t order) {
  // An empty destination or a missing table writes nothing and returns 0.
  if (dw == 0 || dh == 0 || red == nullptr || green == nullptr || blue == nullptr) return 0;
  uint8_t er[1024], eg[1024], eb[1024];
  for (int i = 0; i < 1024; ++i) {
    // Each colour has its own table, read at all 1024 codes and rounded to a byte once, so the
    // pixel loop only looks values up.
    er[i] = uint8_t(std::clamp(int((*red)[i] + 0.5), 0, 255));
    eg[i] = uint8_t(std::clamp(int((*green)[i] + 0.5), 0, 255));
    eb[i] = uint8_t(std::clamp(int((*blue)[i] + 0.5), 0, 255));
  }
  ForNearestRGB10Words(src, sw, sh, srb, dst, dw, dh, drb, order, [&](uint8_t* d, uint32_t w) {
    d[0] = 255;
    d[1] = er[w >> 22];
    d[2] = eg[(w >> 12) & 1023];
    d[3] = eb[(w >> 2) & 1023];
  });
  return 0;
}

double getGammaValue(double gamma, bool rec709, double v, bool encode) {
  // With rec709 set, gamma is ignored and the curve has a straight part near black: encoding 0.01
  // gives 0.045, and 0.5 gives about 0.7055.
  if (rec709) {
    if (encode) return v < 0.018 ? 4.5 * v : 1.099 * std::pow(v, 0.45) - 0.099;
    // 0.081 is 4.5 * 0.018, the point where the encoded curve changes branch. The exponent is 1 /
    // 0.45 cut to five decimals, so a round trip is very close but not exact.
    return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 2.22222);
  }
  // A plain power curve; gamma must not be 0 when encoding.
  return encode ? std::pow(v, 1.0 / gamma) : std::pow(v, gamma);
}

void makev210BlackLine(uint8_t* line, U32 width) { makeBlackLine(F("v210"), line, width, 0); }
void makeARGBBlackLine(uint8_t* line, U32 width) { makeBlackLine(32, line, width, 0); }
void makeRGBABlackLine(uint8_t* line, U32 width) { makeBlackLine(F("RGBA"), line, width, 0); }
void makeRGB10BlackLine(uint8_t* line, U32 width, int32_t level) { makeBlackLine(F("R10k"), line, width, level); }

void makeB64ABlackLine(uint8_t* line, U32 width, int32_t level) {
  // The level is a 10-bit code, shown on the 16-bit scale.
  const uint16_t v = uint16_t(std::clamp(level, 0, 1023) * 64);
  for (U32 x = 0; x < width; ++x) {
    const uint16_t px[4] = {0xFFFF, v, v, v};
    std::memcpy(line + 8 * size_t(x), px, 8);
  }
}

bool VideoFrameIsBlack(const uint8_t* frame, U32) {
  if (frame == nullptr) return true;
  // A sample and not a full scan: 100 pixel pairs, 400 bytes apart, from the start of the frame.
  // The last byte read is at 39603, so the frame must be at least 39604 bytes long.
  for (U32 k = 0; k < 100; ++k)
    if (frame[400 * k + 1] > 128 || frame[400 * k + 3] > 128) return false;
  return true;
}

int ConvertEndian32(const void* src, void* dst, U32 length) {
  const auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  // Reverses each group of four bytes. Each word is read before it is written, so src and dst may
  // be the same buffer. A tail of one to three bytes is not written: length 10 converts 8.
  for (U32 i = 0; i + 4 <= length; i += 4) StoreLE32(d + i, LoadBE32(s + i));
  return 0;
}

bool CanScale(OSType src, OSType dst, ComponentInstance scaler) {
  // Qrez can be brought to 2vuy size without a scaler, but 2vuy to 2vuy counts as scalable only
  // when one is present.
  return dst == F("2vuy") && (src == F("Qrez") || (src == F("2vuy") && scaler != 0));
}

void MakeUnityMatrix(ColorMatrix& m) {
  // The result is the identity, which leaves any colour it is applied to unchanged.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = r == c ? 1.0 : 0.0;
}
