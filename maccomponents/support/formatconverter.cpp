/*
 * Converts video frames between packed RGB, YUV and related pixel formats, fitting the picture
 * when source and destination sizes differ. Setters record the two types, their black, white and
 * gamma levels, and an optional scaler; LoadTables then turns that state into the colour matrix
 * and lookup table. CConvertFrame settles the geometry by boxing, skipping rows or cropping, and
 * passes the adjusted sizes to Dispatch, which picks a routine by source and then destination
 * type. Neither of them reloads the matrix or table, so LoadTables has to run after the settings
 * change and before frames are converted.
 */
#include "formatconverter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "framebuffer.h"
#include "frameutils.h"
#include "testpatterns.h"
#include "vyxdispatch.h"

namespace {

// Takes an array of exactly five chars, four letters plus the terminating zero, so a code of the
// wrong length fails to compile. The trailing space in "raw " counts as a letter.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }
// k32 is the plain number 32, not four letters, which is why IsARGB has to test two values for one
// pixel layout.
const OSType k32 = 32, kRaw = F("raw "), kBGRA = F("BGRA"), kRGBA = F("RGBA"), kRawA = F("RawA"), k2vuy = F("2vuy"),
             kQrez = F("Qrez"), kv210 = F("v210"), kv216 = F("v216"), kb64a = F("b64a"), kR10k = F("R10k"),
             kR10g = F("R10g"), kn302 = F("n302"), kr408 = F("r408"), kr4fl = F("r4fl");

bool IsARGB(OSType t) { return t == k32 || t == kRaw; }
bool IsRGB10(OSType t) { return t == kR10k || t == kR10g; }

// A 2vuy work frame of w x h, or empty when the memory cannot be had.
bool Temporary(std::vector<uint8_t>& frame, uint32_t w, uint32_t h) {
  try {
    // Two bytes per pixel, so callers use 2 * w as the row stride. Widening w first keeps the
    // product out of 32-bit arithmetic; 1920 x 1080 asks for 4147200 bytes.
    frame.assign(size_t(w) * h * 2, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Rows a band holds when a frame's rows are spread over the worker pool.
constexpr uint32_t kBandRows = 16;

// The frame's rows in bands over the worker pool, each band the same routine
// over its own rows (routine(src, dst, rows) for the band's first rows), so
// the frame is what one call over all rows gives. Strides that are not a
// multiple of 16 bytes stay on one call: the routines round them down (to
// whole words, or 16 bytes for float pixels).
template <class Routine>
int InBands(const uint8_t* src, uint32_t srb, uint8_t* dst, uint32_t drb, uint32_t rows, Routine routine) {
  // Rounds up so a short last band is counted: 486 rows give (486 + 15) / 16 = 31 bands, the last
  // starting at row 480 with 6 rows.
  const uint32_t bands = (rows + kBandRows - 1) / kBandRows;
  // Frames of 16 rows or fewer, including none at all, also take the single call, as there is
  // nothing to share out. A 1440-byte stride can be banded, a 972-byte one cannot.
  if (bands < 2 || srb % 16 != 0 || drb % 16 != 0) return routine(src, dst, rows);
  std::atomic<int> result{0};
  // dispatch_apply returns after the last band has finished, so the block can safely use locals by
  // reference. Bands may run at once and in no set order, so the routine must not depend on rows
  // outside its own band.
  dispatch_apply(bands, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&](size_t band) {
    const uint32_t first = uint32_t(band) * kBandRows;
    const int r = routine(src + size_t(first) * srb, dst + size_t(first) * drb, std::min(kBandRows, rows - first));
    // The exchange succeeds while result is still 0, so the first failure to arrive is kept and
    // later ones are dropped. The other bands still run after a failure.
    int none = 0;
    if (r != 0) result.compare_exchange_strong(none, r);
  });
  return result.load();
}

}  // namespace

// Starts with a linear table and the Rec. 601 decode matrix, so both hold defined values before
// LoadTables is first called.
CFormatConverter::CFormatConverter() {
  MakeLinearLUT(table);
  matrix = kRec601Decode;
}

// Levels are in the sample units of the format itself: 235 for 8-bit video white, 940 for 10-bit,
// 65535 for b64a. A type without a branch of its own, such as r408 or v216, gets 0 to 255 and
// kGamma18.
int16_t CFormatConverter::SetDefaultsForFormat(OSType f, int32_t& gamma, int32_t& black, int32_t& white) {
  gamma = kGamma22;
  if (f == k2vuy || f == kQrez) {
    black = 16, white = 235;
  } else if (f == kR10g) {
    black = 0, white = 1023;
  } else if (f == kR10k || f == kn302 || f == kv210) {
    black = 64, white = 940;
  } else if (f == kb64a) {
    black = 0, white = 65535;
  } else {
    gamma = kGamma18;
    black = 0, white = 255;
  }
  return 0;
}

int16_t CFormatConverter::SetSourceType(OSType t) {
  // Defaults are applied on a change of type only, so setting the same type again keeps levels
  // adjusted since, while a new type discards them.
  if (t != sourceType) SetDefaultsForFormat(t, sourceGamma, sourceBlack, sourceWhite);
  sourceType = t;
  return 0;
}

int16_t CFormatConverter::SetDestinationType(OSType t) {
  if (t != destinationType) SetDefaultsForFormat(t, destinationGamma, destinationBlack, destinationWhite);
  destinationType = t;
  return 0;
}

// Overrides the source levels alone; the destination keeps its own. Call it after SetSourceType,
// since a change of type there writes the defaults back. Any value but 1 selects the full 0 to
// 1023 range.
int16_t CFormatConverter::SetRGB10Range(int32_t range) {
  if (range == 1)
    sourceBlack = 64, sourceWhite = 940;
  else
    sourceBlack = 0, sourceWhite = 1023;
  return 0;
}

// Format matters as much as the component: FormatConverterCanScale accepts free 2vuy scaling only
// when the scaler was registered for 2vuy.
int16_t CFormatConverter::SetScalarComponent(ComponentInstance c, OSType format) {
  scaler = c;
  scalerFormat = format;
  return 0;
}

int16_t CFormatConverter::SetCustomLUT(const LookUpTable* t) {
  // Null leaves the present table and lutType as they were and still reports success.
  if (t == nullptr) return 0;
  table = *t;
  // Setting lutType makes LoadTables leave this table alone. Setting curveHeld records that any
  // film curve held before is gone, so choosing that curve later rebuilds it.
  lutType = kLUTCustom;
  curveHeld = kLUTCustom;
  return 0;
}

// BGRA, RGBA and r4fl do not count as RGB here. LoadMatrix relies on this answer to choose a
// direction, so widening it would change the matrix those sources get.
bool CFormatConverter::TypeIsRGB(OSType t) const { return IsARGB(t) || IsRGB10(t) || t == kb64a; }

int16_t CFormatConverter::LoadMatrix() {
  const bool rec709 = matrixType == 1;
  // The source type alone decides the direction: an RGB source needs RGB to YUV, everything else
  // gets YUV to RGB. Any matrixType other than 1 means Rec. 601.
  if (TypeIsRGB(sourceType))
    matrix = rec709 ? kRec709Encode : kRec601Encode;
  else
    matrix = rec709 ? kRec709Decode : kRec601Decode;
  return 0;
}

int16_t CFormatConverter::LoadLinearLUT() {
  MakeLinearLUT(table);
  curveHeld = kLUTLinear;
  return 0;
}

int16_t CFormatConverter::LoadGammaLUT() {
  const int32_t g1 = sourceGamma == 0 ? kGamma18 : sourceGamma;
  // A gamma of 0 stands for kGamma18, and a destination of -1 means the same gamma as the source.
  // With source 0 and destination -1, both g1 and g2 become kGamma18.
  const int32_t g2 = destinationGamma == 0 ? kGamma18 : destinationGamma == -1 ? g1 : destinationGamma;
  // True for a 32-bit RGB source, or for 2vuy going to 32-bit RGB; a 2vuy source bound for b64a or
  // 10-bit RGB gives false.
  const bool eight = sourceType == k32 || sourceType == kRGBA || sourceType == kRaw ||
                     (sourceType == k2vuy && (destinationType == k32 || destinationType == kRGBA ||
                                              destinationType == kRaw));
  MakeGammaLUT(table, g1, g2, eight);
  curveHeld = kLUTGamma;
  return 0;
}

int16_t CFormatConverter::LoadCineonToLinear8LUT() {
  // The curve has no settings that vary, so it is rebuilt only when the table holds something
  // else. Whatever writes the table must update curveHeld, or a stale curve would be taken for
  // this one.
  if (curveHeld != kLUTCineonToLinear8) MakeCineonToLinear8LUT(table);
  curveHeld = kLUTCineonToLinear8;
  return 0;
}

int16_t CFormatConverter::LoadFilmStreamToLinear8LUT() {
  if (curveHeld != kLUTFilmStreamToLinear8) MakeFilmStreamToLinear8LUT(table, 16.0, -35.0);
  curveHeld = kLUTFilmStreamToLinear8;
  return 0;
}

int16_t CFormatConverter::LoadTables() {
  // The matrix is refreshed whatever the curve, since it depends on the types and matrixType and
  // not on lutType.
  LoadMatrix();
  switch (lutType) {
    case kLUTGamma: return LoadGammaLUT();
    case kLUTCineonToLinear8: return LoadCineonToLinear8LUT();
    case kLUTFilmStreamToLinear8: return LoadFilmStreamToLinear8LUT();
    // The table was filled by SetCustomLUT and cannot be rebuilt here, so it is left untouched.
    case kLUTCustom: return 0;
    default: return LoadLinearLUT();
  }
}

// Tells CConvertFrame whether Dispatch may be given two different sizes for this pair; on false
// the picture is cropped or padded instead. A pair added here needs a branch in Dispatch that
// really scales. Exact doubling means both directions, as in 960 x 540 to 1920 x 1080.
bool CFormatConverter::FormatConverterCanScale(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh) const {
  const bool twice = dw == 2 * sw && dh == 2 * sh;
  if (sourceType == k2vuy && destinationType == k2vuy) return twice || (scaler != 0 && scalerFormat == k2vuy);
  if (sourceType == kv210 && (destinationType == k2vuy || destinationType == kv210)) return twice;
  if (sourceType == kQrez && destinationType == k2vuy) return true;
  if (IsRGB10(sourceType) && (IsARGB(destinationType) || destinationType == kBGRA)) return true;
  return false;
}

int16_t CFormatConverter::RenderTestPattern(int32_t pattern, uint8_t* buffer, uint32_t width, uint32_t height,
                                            uint32_t rowBytes) {
  // Draws in the destination format with the current matrixType, so SetDestinationType has to come
  // first.
  return int16_t(DrawTestPattern(pattern, destinationType, buffer, width, height, rowBytes, matrixType));
}

int16_t CFormatConverter::CConvertFrame(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* dst,
                                        uint32_t dw, uint32_t dh, uint32_t drb) {
  // Rejected before anything is written, so the destination buffer is unchanged.
  if (IsProResType(sourceType) || IsProResType(destinationType)) return -50;
  // Taken before the sizes are adjusted, yet still right afterwards: 480 rows into 486 give mh
  // 480, which is also the boxed height.
  const uint32_t mw = std::min(sw, dw), mh = std::min(sh, dh);
  // Sizes that differ by a few rows and are centred between black bars, not scaled. The rows add
  // up to the destination height: 4 + 480 = 484, where the bottom bar starts, and 484 + 2 = 486.
  struct Box {
    uint32_t sw, sh, dw, dh, top, bottomRow, bottomRows;
  } boxes[] = {{720, 480, 720, 486, 4, 484, 2}, {1920, 1024, 1920, 1080, 28, 1052, 28}, {720, 240, 720, 243, 2, 242, 1}};
  for (const Box& b : boxes) {
    if (sw != b.sw || sh != b.sh || dw != b.dw || dh != b.dh) continue;
    // Both bars are addressed from the top of the frame, so they must be drawn before dst moves
    // down to the first picture row. With dh then set to sh, the sizes match and the steps below
    // leave them alone.
    makeBlackFrame(destinationType, dst, dw, drb, b.top, 0);
    makeBlackFrame(destinationType, dst + size_t(b.bottomRow) * drb, dw, drb, b.bottomRows, 0);
    dst += size_t(b.top) * drb;
    dh = sh;
    break;
  }
  if (sw == dw && sh == dh) {
    // Equal sizes.
  } else if (sw == dw && dh < sh && sh % dh == 0) {
    // Shrinks by a whole factor by stepping over rows: 1080 rows into 540 doubles the stride, so
    // every second source row is read. This is tried before scaling, so it applies to scalable
    // pairs too.
    srb *= sh / dh;
    sh = dh;
  } else if (!FormatConverterCanScale(sw, sh, dw, dh)) {
    const uint32_t rows = std::min(sh, dh);
    // With a narrower source the shared rows are blackened across the full width first, and the
    // picture then covers the left part. 640 x 480 into 720 x 500 blackens rows 0 to 479 here and
    // 480 to 499 next, then converts 640 x 480. Filling after Dispatch would wipe out the picture.
    if (sw < dw) FillBottomWithBlack(dst, rows, 0, dw, drb, destinationType);
    if (dh > sh) FillBottomWithBlack(dst, dh, sh, dw, drb, destinationType);
    sw = dw = std::min(sw, dw);
    sh = dh = rows;
  }
  return Dispatch(src, sw, sh, srb, dst, dw, dh, drb, mw, mh);
}

// Expects sizes already settled by CConvertFrame: sw, sh, dw and dh differ only for pairs that
// scale, and mw by mh is the area common to both frames. A source type that no block takes ends in
// kFormatSourceNotHandled.
int16_t CFormatConverter::Dispatch(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* dst,
                                   uint32_t dw, uint32_t dh, uint32_t drb, uint32_t mw, uint32_t mh) {
  const OSType s = sourceType, d = destinationType;
  // Bands read the matrix, table and levels from several threads during a conversion, so the
  // converter must not be reconfigured until the call returns.
  const ColorMatrix& m = matrix;
  const LookUpTable& t = table;
  const bool f = chromaFilter;
  std::vector<uint8_t> temp;
  // Row-by-row routines at equal sizes take their rows in bands.
  const auto banded = [&](uint32_t rows, auto routine) {
    return int16_t(InBands(src, srb, dst, drb, rows, routine));
  };

  if (IsARGB(s)) {
    if (IsARGB(d)) return int16_t(ConvertARGBToARGB(src, sw, sh, srb, dst, dw, dh, drb, scaler, alphaComposite));
    if (d == kBGRA) return int16_t(ConvertARGBToBGRA(src, sw, sh, srb, dst, dw, dh, drb, scaler, alphaComposite));
    if (d == k2vuy) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateARGBTo2vuy(from, to, mw, rows, srb, drb, m, t, f);
    });
    if (d == kv210) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateARGBTov210(from, to, mw, rows, srb, drb, m, t, f, alphaComposite);
    });
    if (IsRGB10(d))
      return banded(sh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateARGBToRGB10(from, to, sw, rows, srb, drb, sourceBlack, sourceWhite, destinationBlack,
                                          destinationWhite, 0, rgb10Endian);
    });
    if (d == kQrez) {
      // Goes through a 2vuy work frame whose stride is 2 * sw. These two steps cannot use banded,
      // which is tied to src and dst. A result of -108 means the work frame could not be
      // allocated.
      if (!Temporary(temp, sw, sh)) return -108;
      TranslateARGBTo2vuy(src, temp.data(), mw, mh, srb, 2 * sw, m, t, f);
      return int16_t(Translate2vuyToQrez(temp.data(), dst, mw, mh, 2 * sw, drb, interlaced));
    }
    return kFormatPairNotHandled;
  }
  if (s == kBGRA) {
    if (IsRGB10(d))
      return int16_t(TranslateBGRAToRGB10(src, dst, sw, sh, srb, drb, sourceBlack, sourceWhite, destinationBlack,
                                          destinationWhite, rgb10Endian));
    return kFormatPairNotHandled;
  }
  if (s == kRawA) {
    if (IsARGB(d)) return int16_t(TranslateAlphaToRGB(src, dst, sw, sh, srb, drb));
    if (d == k2vuy) return int16_t(TranslateAlphaTo2vuy(src, dst, sw, sh, srb, drb));
    if (d == kv210) return int16_t(TranslateAlphaTov210(src, dst, sw, sh, srb, drb));
    return kFormatPairNotHandled;
  }
  if (s == k2vuy) {
    if (IsARGB(d)) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translate2vuyToARGB(from, to, mw, rows, srb, drb, m, t, f);
    });
    if (d == kb64a) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translate2vuyToB64A(from, to, mw, rows, srb, drb, m, t, f);
    });
    if (IsRGB10(d))
      return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translate2vuyToRGB10(from, to, mw, rows, srb, drb, m, t, destinationBlack, destinationWhite, f, 0,
                                          rgb10Endian);
    });
    if (d == kv210) return banded(sh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translate2vuyTov210(from, to, sw, rows, srb, drb);
    });
    if (d == kv216) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translate2vuyTov216(from, to, mw, rows, srb, drb);
    });
    if (d == kr408) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translate2vuyToR408(from, to, mw, rows, srb, drb, f);
    });
    if (d == kr4fl) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translate2vuyToR4fl(from, to, mw, rows, srb, drb, f);
    });
    // Not banded: a Qrez frame holds half as many rows, so one row index cannot address the same
    // picture line in both buffers as InBands requires.
    if (d == kQrez) return int16_t(Translate2vuyToQrez(src, dst, mw, mh, srb, drb, interlaced));
    if (d == k2vuy) {
      if (sw == dw && sh == dh) return int16_t(Translate2vuyTo2vuy(src, dst, dw, dh, srb, drb));
      const bool smallSource = (sw == 320 || sw == 360);
      // Here 240 rows are stretched to 480 and centred in 486 with 4 black rows above and 2 below.
      // This has to precede the general stretch, which would spread the picture over all 486 rows.
      if (scaler && dw == 720 && dh == 486 && smallSource && sh == 240) {
        makeBlackFrame(k2vuy, dst, dw, drb, 4, 0);
        const int32_t r = StretchBlit(scaler, dst + 4 * size_t(drb), k2vuy, 480, int32_t(dw), int32_t(drb), src,
                                      k2vuy, 240, int32_t(sw), int32_t(srb));
        makeBlackFrame(k2vuy, dst + 484 * size_t(drb), dw, drb, 2, 0);
        return int16_t(r);
      }
      // Single-field version of the case above: 120 rows become 240, with 2 black rows above and 1
      // below, filling 243.
      if (scaler && dw == 720 && dh == 243 && smallSource && sh == 120) {
        makeBlackFrame(k2vuy, dst, dw, drb, 2, 0);
        const int32_t r = StretchBlit(scaler, dst + 2 * size_t(drb), k2vuy, 240, int32_t(dw), int32_t(drb), src,
                                      k2vuy, 120, int32_t(sw), int32_t(srb));
        makeBlackFrame(k2vuy, dst + 242 * size_t(drb), dw, drb, 1, 0);
        return int16_t(r);
      }
      // A half-size 2vuy picture is laid out like a Qrez frame of the full size, so the Qrez
      // routine does the doubling, given the destination size and told the picture is not
      // interlaced. No scaler is needed.
      if (dw == 2 * sw && dh == 2 * sh) return TranslateQrezTo2vuy(src, dst, dw, dh, srb, drb, false), int16_t(0);
      if (scaler)
        return int16_t(StretchBlit(scaler, dst, k2vuy, int32_t(dh), int32_t(dw), int32_t(drb), src, k2vuy,
                                   int32_t(sh), int32_t(sw), int32_t(srb)));
      return int16_t(Translate2vuyTo2vuy(src, dst, std::min(sw, dw), std::min(sh, dh), srb, drb));
    }
    return kFormatPairNotHandled;
  }
  if (s == kv210) {
    if (IsARGB(d)) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translatev210ToARGB(from, to, mw, rows, srb, drb, m, t, f);
    });
    if (d == kb64a) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translatev210ToB64A(from, to, mw, rows, srb, drb, m, t, f);
    });
    if (d == k2vuy) {
      if (sw == dw && sh == dh) return banded(dh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translatev210To2vuy(from, to, dw, rows, srb, drb);
    });
      // From CConvertFrame, unequal sizes get here only when the destination is exactly twice the
      // source both ways.
      return int16_t(Scalev210To2vuy(src, sw, sh, srb, dst, dw, dh, drb));
    }
    if (d == kv210) {
      if (sw == dw && sh == dh) return int16_t(MoveFrame(src, sw, sh, srb, dst, dw, dh, drb, kv210));
      return int16_t(Scalev210(src, sw, sh, srb, dst, dw, dh, drb));
    }
    return kFormatPairNotHandled;
  }
  if (s == kv216) {
    if (d == k2vuy) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return Translatev216To2vuy(from, to, mw, rows, srb, drb);
    });
    return 0;
  }
  if (s == kb64a) {
    if (IsARGB(d))
      return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateB64AToARGB(from, to, mw, rows, srb, drb, sourceBlack, sourceWhite, destinationBlack,
                                         destinationWhite);
    });
    if (d == k2vuy) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateB64ATo2vuy(from, to, mw, rows, srb, drb, m, t, f);
    });
    if (d == kv210) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateB64ATov210(from, to, mw, rows, srb, drb, m, t, f);
    });
    if (IsRGB10(d))
      return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateB64AToRGB10(from, to, mw, rows, srb, drb, sourceBlack, sourceWhite, destinationBlack,
                                          destinationWhite, 0, rgb10Endian);
    });
    return kFormatPairNotHandled;
  }
  if (s == kr408) {
    if (d == k2vuy) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateR408To2vuy(from, to, mw, rows, srb, drb, f);
    });
    if (d == kQrez) {
      if (!Temporary(temp, sw, sh)) return -108;
      const int r = TranslateR408To2vuy(src, temp.data(), mw, mh, srb, 2 * sw, f);
      // Stops before the work frame is used, so a failed first step leaves dst unwritten.
      if (r != 0) return int16_t(r);
      return int16_t(Translate2vuyToQrez(temp.data(), dst, mw, mh, 2 * sw, drb, interlaced));
    }
    return kFormatPairNotHandled;
  }
  if (s == kr4fl) {
    if (IsRGB10(d)) {
      banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
        return TranslateR4flToRGB10(from, to, mw, rows, srb, drb, m, t, destinationBlack, destinationWhite, 0,
                                    rgb10Endian);
      });
      return int16_t(0);
    }
    if (d == k2vuy) return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateR4flTo2vuy(from, to, mw, rows, srb, drb, f);
    });
    return kFormatPairNotHandled;
  }
  if (s == kQrez) {
    if (d == k2vuy) {
      if (sw == dw && sh == dh) return int16_t(TranslateQrezTo2vuy(src, dst, dw, dh, srb, drb, interlaced));
      // Qrez already stores the picture at half size with two bytes per pixel, so a half-size
      // request is a plain row copy: 1920 x 1080 into 960 x 540 copies 540 rows of 1920 bytes.
      if (dw == sw / 2 && dh == sh / 2) {
        for (uint32_t r = 0; r < sh / 2; ++r)
          std::memcpy(dst + size_t(r) * drb, src + size_t(r) * srb, 2 * size_t(sw / 2));
      }
      return 0;
    }
    if (d == kr408) {
      // Expands to a full-size 2vuy work frame first, then widens that to r408; the interlaced
      // flag matters in the first step alone.
      if (!Temporary(temp, sw, sh)) return -108;
      const int r = TranslateQrezTo2vuy(src, temp.data(), mw, mh, srb, 2 * sw, interlaced);
      if (r != 0) return int16_t(r);
      return int16_t(Translate2vuyToR408(temp.data(), dst, mw, mh, 2 * sw, drb, f));
    }
    if (d == kQrez) {
      // Sizes are those of the full picture, so half the rows are copied, each 2 * (mw / 2) bytes
      // long. Copying by row lets the two strides differ.
      for (uint32_t r = 0; r < mh / 2; ++r)
        std::memcpy(dst + size_t(r) * drb, src + size_t(r) * srb, 2 * size_t(mw / 2));
      return 0;
    }
    return kFormatPairNotHandled;
  }
  if (IsRGB10(s)) {
    // Bands need source and destination rows to match one for one, so they are used at equal sizes
    // only; each band passes its row count as both heights.
    if (IsARGB(d) && sw == dw && sh == dh)
      return banded(sh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
        return ConvertRGB10ToARGB(from, sw, rows, srb, to, dw, rows, drb, &t, sourceBlack, sourceWhite,
                                  destinationBlack, destinationWhite, rgb10Endian);
      });
    // Reached when the sizes differ; the whole frame goes in one call because a scaled row may
    // come from anywhere in the source.
    if (IsARGB(d))
      return int16_t(ConvertRGB10ToARGB(src, sw, sh, srb, dst, dw, dh, drb, &t, sourceBlack, sourceWhite,
                                        destinationBlack, destinationWhite, rgb10Endian));
    if (d == kBGRA)
      return int16_t(TranslateRGB10ToBGRA(src, sw, sh, srb, dst, dw, dh, drb, &t, sourceBlack, sourceWhite,
                                          destinationBlack, destinationWhite, 0, rgb10Endian));
    if (d == kb64a)
      return banded(sh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateRGB10ToB64A(from, to, sw, rows, srb, drb, sourceBlack, sourceWhite, destinationBlack,
                                          destinationWhite, 0, rgb10Endian);
    });
    if (d == k2vuy)
      return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateRGB10To2vuy(from, to, mw, rows, srb, drb, m, t, sourceBlack, sourceWhite, f, 0, rgb10Endian);
    });
    if (d == kv210)
      return banded(mh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateRGB10Tov210(from, to, mw, rows, srb, drb, m, t, sourceBlack, sourceWhite, f, 0, rgb10Endian);
    });
    if (d == kv216)
      return banded(sh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateRGB10Tov216(from, to, sw, rows, srb, drb, m, t, f, sourceBlack, sourceWhite, 0, rgb10Endian);
    });
    if (d == kr4fl)
      return banded(sh, [&](const uint8_t* from, uint8_t* to, uint32_t rows) {
      return TranslateRGB10ToR4fl(from, to, sw, rows, srb, drb, m, t, sourceBlack, sourceWhite, 0, rgb10Endian);
    });
    // Moved as the source type, with no levels, table or byte order passed on, so differing source
    // and destination ranges have no effect for these pairs.
    if (IsRGB10(d) || d == kn302) return int16_t(MoveFrame(src, sw, sh, srb, dst, dw, dh, drb, s));
    return kFormatPairNotHandled;
  }
  return kFormatSourceNotHandled;
}
