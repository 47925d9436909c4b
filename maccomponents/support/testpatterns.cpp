/*
 * Draws numbered test patterns straight into a frame buffer in one of several pixel formats.
 * DrawTestPattern picks a ramp, matte or bar routine by number and draws the remaining patterns
 * pixel by pixel itself. Colours come from a table chosen by format, are blended by pixelMix and
 * are stored by writePixel, which moves the line pointer along. Patterns that do not change from
 * row to row are drawn once and copied down. The chroma formats share one stored Cr value between
 * neighbouring pixels, so a line must be written from left to right, starting at pixel 0.
 */
#include "testpatterns.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frameutils.h"

namespace {

// Being constexpr, the result can serve as a case label in writePixel. The array reference accepts
// just four characters plus the terminator, so a code of another length does not compile.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

struct PatternName {
  const char* menu;
  const char* file;
};
// The position in this table is the pattern number, and the drawing routines test for those
// numbers as literals. Inserting or moving an entry would therefore put names on the wrong
// pictures.
const PatternName kNames[kTestPatternCount] = {
    {"H Ramp 0-255 Linear", "HRamp0_255Linear"},
    {"H Ramp 16-235 Linear", "HRamp16_235Linear"},
    {"H Ramp 16-235 g=1.8", "HRamp16_235G18"},
    {"H Ramp 16-235 g=1.96", "HRamp16_235G196"},
    {"H Ramp 16-235 g=2.20", "HRamp16_235G220"},
    {"H Ramp 16-235 Rec709", "HRamp16_235Rec709"},
    {"H Red Ramp 0-255 Linear", "RedHRamp0_255Linear"},
    {"H Green Ramp 0-255 Linear", "GreenHRamp0_255Linear"},
    {"H Blue Ramp 0-255 Linear", "BlueHRamp0_255Linear"},
    {"V Ramp 0-255 Linear", "VRamp0_255Linear"},
    {"V Ramp 16-235 Linear", "VRamp16_235Linear"},
    {"V Red Ramp 0-255 Linear", "RedVRamp0_255Linear"},
    {"V Green Ramp 0-255 Linear", "GreenVRamp0_255Linear"},
    {"V Blue Ramp 0-255 Linear", "BlueVRamp0_255Linear"},
    {"Crosshatch", "Crosshatch"},
    {"H Ramp 16-235 g=+0.4", "HRamp16_235G04"},
    {"H Ramp 16-235 g=-0.4", "HRamp16_235G-04"},
    {"Black", "BlackMatte"},
    {"Gray", "GrayMatte"},
    {"White", "WhiteMatte"},
    {"Red", "RedMatte"},
    {"Green", "GreenMatte"},
    {"Blue", "BlueMatte"},
    {"100% Color Bars", "ColorBars_100"},
    {" 75% Color Bars", "ColorBars_75"},
    {"Rainbow", "RainbowBars"},
    {"Grad Rainbow", "RainbowGrad"},
    {"Random Noise", "RandomNoise"},
    {"TempPattern", "Temp1"},
};

// Entries: white, yellow, cyan, green, magenta, red, blue, black, minimum,
// maximum, lowest luma, highest luma, mid grey.
const TestColor kRGB8[13] = {{{255, 255, 255}}, {{255, 0, 255}}, {{255, 255, 0}}, {{255, 0, 0}}, {{0, 255, 255}},
                             {{0, 0, 255}},     {{0, 255, 0}},   {{0, 0, 0}},     {{0, 0, 0}},   {{255, 255, 255}},
                             {{0, 0, 0}},       {{255, 255, 255}}, {{128, 128, 128}}};
// The three slots are green, blue, red in the RGB tables and Y', Cb, Cr in the others. This table
// keeps black and white at 64 and 940, and only the minimum and maximum entries reach 0 and 1023.
// R10g uses the same pixel writer, so the table alone makes the difference in range.
const TestColor kR10k[13] = {{{940, 940, 940}}, {{940, 64, 940}}, {{940, 940, 64}}, {{940, 64, 64}},
                             {{64, 940, 940}},  {{64, 64, 940}},  {{64, 940, 64}},  {{64, 64, 64}},
                             {{0, 0, 0}},       {{1023, 1023, 1023}}, {{0, 0, 0}},  {{1023, 1023, 1023}},
                             {{512, 512, 512}}};
const TestColor kR10g[13] = {{{1023, 1023, 1023}}, {{1023, 0, 1023}}, {{1023, 1023, 0}}, {{1023, 0, 0}},
                             {{0, 1023, 1023}},    {{0, 0, 1023}},    {{0, 1023, 0}},    {{0, 0, 0}},
                             {{0, 0, 0}},          {{1023, 1023, 1023}}, {{0, 0, 0}},    {{1023, 1023, 1023}},
                             {{512, 512, 512}}};
const TestColor kB64a[13] = {{{65535, 65535, 65535}}, {{65535, 0, 65535}}, {{65535, 65535, 0}}, {{65535, 0, 0}},
                             {{0, 65535, 65535}},     {{0, 0, 65535}},     {{0, 65535, 0}},     {{0, 0, 0}},
                             {{0, 0, 0}},             {{65535, 65535, 65535}}, {{0, 0, 0}},     {{65535, 65535, 65535}},
                             {{32768, 32768, 32768}}};
// Entries 8 and 9 push all three components to their limits and serve the noise pattern. Entries
// 10 and 11 move luma alone and hold chroma at the neutral 128, so the full-range ramps stay grey.
const TestColor k2vuy601[13] = {{{235, 128, 128}}, {{210, 16, 146}}, {{170, 166, 16}}, {{145, 54, 34}},
                                {{106, 202, 222}}, {{81, 90, 240}},  {{41, 240, 110}}, {{16, 128, 128}},
                                {{0, 0, 0}},       {{255, 255, 255}}, {{0, 128, 128}}, {{255, 128, 128}},
                                {{128, 128, 128}}};
const TestColor k2vuy709[13] = {{{235, 128, 128}}, {{219, 16, 138}}, {{188, 154, 16}}, {{173, 42, 26}},
                                {{78, 214, 230}},  {{63, 102, 240}}, {{32, 240, 118}}, {{16, 128, 128}},
                                {{0, 0, 0}},       {{255, 255, 255}}, {{0, 128, 128}}, {{255, 128, 128}},
                                {{128, 128, 128}}};
// These are not the 8-bit values times four: yellow has a Cr of 585 here, while 146 * 4 is 584.
// Keep each table as its own set of numbers.
const TestColor kv210601[13] = {{{940, 512, 512}}, {{840, 64, 585}},  {{678, 663, 64}},  {{578, 215, 137}},
                                {{426, 809, 887}}, {{326, 361, 960}}, {{164, 960, 439}}, {{64, 512, 512}},
                                {{0, 0, 0}},       {{1023, 1023, 1023}}, {{0, 512, 512}}, {{1023, 512, 512}},
                                {{512, 512, 512}}};
const TestColor kv210709[13] = {{{940, 512, 512}}, {{877, 64, 553}},  {{754, 615, 64}},  {{691, 167, 105}},
                                {{313, 857, 919}}, {{250, 409, 960}}, {{127, 960, 471}}, {{64, 512, 512}},
                                {{0, 0, 0}},       {{1023, 1023, 1023}}, {{0, 512, 512}}, {{1023, 512, 512}},
                                {{512, 512, 512}}};

// The Cr of the even pixel, kept for the odd one.
double g_keptCr = 0;

// Adding 0.5 and cutting off the fraction rounds correctly for values from zero up, which is what
// the colour tables and blends supply: 180.25 gives 180 and 127.5 gives 128.
inline int Round(double v) { return int(v + 0.5); }

// Turns a position into a ramp fraction from 0 to 1. The ramp repeats after 256, 512 or 1024
// positions, so a 1920-pixel line starts again at x = 1024. With legal set, the ends are held
// flat: for a period of 1024, k is 4, positions up to 64 give 0, positions from 940 give 1, and
// 502 gives 438 / 876 = 0.5. On a black to white v210 ramp this makes luma equal to the position
// between 64 and 940.
double RampValue(uint32_t p, uint32_t n, bool legal) {
  const uint32_t period = n < 512 ? 256 : n < 1024 ? 512 : 1024;
  const uint32_t q = p % period;
  if (!legal) return double(q) / (period - 1);
  const double k = period / 256.0;
  if (q <= 16 * k) return 0.0;
  if (q >= 235 * k) return 1.0;
  return (q - 16 * k) / (219 * k);
}

// Bends the ramp fraction by pattern number. Each curve maps 0 to 0 and 1 to 1, so the end colours
// stay put and only the steps between them move. The exponents of 2 and 4 are 1/1.8 and 1/2.2, and
// those of 15 and 16 are reciprocals, bending in opposite directions.
double Shape(TestPatternType pattern, double t) {
  switch (pattern) {
    case 2: return std::pow(t, 0.5555555555555556);
    case 3: return std::pow(t, 0.5104645227156712);
    case 4: return std::pow(t, 0.45454545454545453);
    // The Rec. 709 curve is straight near black, and its two parts meet at about 0.081 when t is
    // 0.018.
    case 5: return t < 0.018 ? 4.5 * t : 1.099 * std::pow(t, 0.45) - 0.099;
    case 15: return std::pow(t, 0.8181818181818181);
    case 16: return std::pow(t, 1.2222222222222223);
    default: return t;
  }
}

}  // namespace

// The range check covers negative numbers too, so a caller gets a printable string for any input.
// The text is static and must not be freed.
const char* testPatternMenuName(TestPatternType p) {
  return p >= 0 && p < kTestPatternCount ? kNames[p].menu : "UnknownPattern";
}
const char* testPatternFileName(TestPatternType p) {
  return p >= 0 && p < kTestPatternCount ? kNames[p].file : "UnknownPattern";
}

// A matrixType of 1 selects the 709 tables and any other value the 601 ones; the RGB formats
// ignore it. An unlisted format gets the 8-bit RGB table, so the result is never null.
const TestColor* getColorArray(OSType f, int32_t matrixType) {
  if (f == F("2vuy")) return matrixType == 1 ? k2vuy709 : k2vuy601;
  if (f == F("v210")) return matrixType == 1 ? kv210709 : kv210601;
  if (f == F("R10g")) return kR10g;
  if (f == F("R10k")) return kR10k;
  if (f == F("b64a")) return kB64a;
  return kRGB8;
}

// A t of 0 gives a and 1 gives b, with no clamping outside that range. Each component depends only
// on its own slot, so r may be the same object as a or b.
void pixelMix(double t, const TestColor& a, const TestColor& b, TestColor& r) {
  for (int k = 0; k < 3; ++k) r.c[k] = t * b.c[k] + (1.0 - t) * a.c[k];
}

// Stores one pixel and advances the caller's pointer. x must be the real column, because its
// parity selects Cb or Cr and its remainder by 3 gives the v210 position. An unknown format writes
// nothing and leaves the pointer where it was.
void writePixel(OSType f, uint8_t*& line, const TestColor& c, uint32_t x) {
  switch (f) {
    case F("2vuy"):
      if ((x & 1) == 0) {
        line[0] = uint8_t(Round(c.c[1]));
        line[1] = uint8_t(Round(c.c[0]));
        g_keptCr = c.c[2];
      } else {
        // The odd pixel's own chroma is dropped; the pair uses the Cb and Cr of its even pixel.
        line[0] = uint8_t(Round(g_keptCr));
        line[1] = uint8_t(Round(c.c[0]));
      }
      line += 2;
      break;
    case F("v210"): {
      // Two samples per pixel: Cb Y for even pixels, the kept Cr and Y for odd ones.
      uint32_t a;
      if ((x & 1) == 0) {
        a = uint32_t(Round(c.c[1]));
        g_keptCr = c.c[2];
      } else {
        a = uint32_t(Round(g_keptCr));
      }
      // Three pixels make six samples, which fill two 32-bit words, so the layout repeats every
      // three pixels. The pointer is not stepped here as in the other cases; that is left to the
      // helper.
      writeV210Pixel(line, x % 3, a, uint32_t(Round(c.c[0])));
      break;
    }
    case F("R10g"):
    case F("R10k"):
      writeR10KPixel(line, uint32_t(Round(c.c[2])), uint32_t(Round(c.c[0])), uint32_t(Round(c.c[1])));
      line += 4;
      break;
    case F("RGBA"):
      line[0] = uint8_t(Round(c.c[2]));
      line[1] = uint8_t(Round(c.c[0]));
      line[2] = uint8_t(Round(c.c[1]));
      line[3] = 255;
      line += 4;
      break;
    // This label is a plain number, not a four-character code, and shares the alpha, red, green,
    // blue byte order of the next one.
    case 32:
    case F("raw "):
      line[0] = 255;
      line[1] = uint8_t(Round(c.c[2]));
      line[2] = uint8_t(Round(c.c[0]));
      line[3] = uint8_t(Round(c.c[1]));
      line += 4;
      break;
    case F("b64a"): {
      const uint16_t v[4] = {0xFFFF, uint16_t(Round(c.c[2])), uint16_t(Round(c.c[0])), uint16_t(Round(c.c[1]))};
      // Copying bytes puts no alignment demand on the line pointer.
      std::memcpy(line, v, 8);
      line += 8;
      break;
    }
    default:
      break;
  }
}

void DrawMatte(OSType f, const TestColor& color, uint8_t* base, uint32_t width, uint32_t height, uint32_t rowBytes) {
  uint8_t* line = base;
  for (uint32_t x = 0; x < width; ++x) writePixel(f, line, color, x);
  copyFirstLineToFullFrame(base, height, rowBytes, rowBytes);
}

int DrawRampTestPattern(TestPatternType p, OSType f, uint8_t* base, uint32_t width, uint32_t height,
                        uint32_t rowBytes, int32_t matrixType) {
  const TestColor* c = getColorArray(f, matrixType);
  // A vertical ramp changes from row to row, so copying the first line down would not work for
  // these numbers.
  const bool vertical = p >= 9 && p <= 13;
  // Patterns not named in the switch run from black to white with flat ends. The full-range grey
  // ramps swap both ends, and the colour ramps swap only the bright one and still start at black.
  TestColor start = c[7], end = c[0];
  bool legal = true;
  switch (p) {
    case 0: case 9: start = c[10], end = c[11], legal = false; break;
    case 6: case 11: end = c[5], legal = false; break;
    case 7: case 12: end = c[3], legal = false; break;
    case 8: case 13: end = c[6], legal = false; break;
    default: break;
  }
  auto colorAt = [&](uint32_t pos, uint32_t n) {
    TestColor out;
    pixelMix(Shape(p, RampValue(pos, n, legal)), start, end, out);
    return out;
  };
  if (!vertical) {
    uint8_t* line = base;
    for (uint32_t x = 0; x < width; ++x) writePixel(f, line, colorAt(x, width), x);
    copyFirstLineToFullFrame(base, height, rowBytes, rowBytes);
    return 0;
  }
  for (uint32_t y = 0; y < height; ++y) {
    const TestColor color = colorAt(y, height);
    uint8_t* line = base + size_t(y) * rowBytes;
    // Every row starts again at x = 0, which refreshes the kept Cr before an odd pixel needs it.
    for (uint32_t x = 0; x < width; ++x) writePixel(f, line, color, x);
  }
  return 0;
}

int DrawMatteTestPattern(TestPatternType p, OSType f, uint8_t* base, uint32_t width, uint32_t height,
                         uint32_t rowBytes, int32_t matrixType) {
  // Maps patterns 17 to 22 to the table entries for black, grey, white, red, green and blue;
  // pattern 18, for example, takes entry 12.
  static const int kEntry[6] = {7, 12, 0, 5, 3, 6};
  if (p < 17 || p > 22) return 0;
  DrawMatte(f, getColorArray(f, matrixType)[kEntry[p - 17]], base, width, height, rowBytes);
  return 0;
}

int DrawBarsTestPattern(TestPatternType p, OSType f, uint8_t* base, uint32_t width, uint32_t height,
                        uint32_t rowBytes, int32_t matrixType) {
  const TestColor* c = getColorArray(f, matrixType);
  uint8_t* line = base;
  uint32_t x = 0;
  if (p == 23 || p == 24) {
    const double level = p == 23 ? 1.0 : 0.75;
    TestColor bars[8];
    // Each bar is mixed up from black, so at 75 percent the white bar drops as well: in 2vuy its
    // luma is 0.75 * 235 + 0.25 * 16 = 180.25, stored as 180.
    for (int i = 0; i < 8; ++i) pixelMix(level, c[7], c[i], bars[i]);
    const uint32_t w = width / 8;
    for (int i = 0; i < 8; ++i) {
      // The last bar has no blend after it and takes what the division left over. At a width of
      // 725, w is 90: seven bars use 86 + 4 pixels each, and the last gets 95.
      const uint32_t solid = i < 7 ? w - 4 : w - 4 + width - 8 * w + 4;
      for (uint32_t k = 0; k < solid; ++k, ++x) writePixel(f, line, bars[i], x);
      if (i == 7) break;
      for (int k = 0; k < 4; ++k, ++x) {
        TestColor mid;
        // The first blend pixel has weight 0 and still shows the left bar; the next three mix in
        // 25, 50 and 75 percent of the right one.
        pixelMix(0.25 * k, bars[i], bars[i + 1], mid);
        writePixel(f, line, mid, x);
      }
    }
  } else {
    static const int kTargets[6] = {4, 6, 2, 3, 1, 5};  // magenta, blue, cyan, green, yellow, red
    const uint32_t w = width / 6;
    // Starting from red and ending on red closes the colour circle. The weight stops just short of
    // 1, and the next segment opens with the exact target colour. x runs on across segments to
    // keep the chroma pairing right.
    TestColor previous = c[5];
    for (int i = 0; i < 6; ++i) {
      const TestColor& target = c[kTargets[i]];
      for (uint32_t j = 0; j < w; ++j, ++x) {
        TestColor mid;
        pixelMix(w ? double(j) / w : 0.0, previous, target, mid);
        writePixel(f, line, mid, x);
      }
      previous = target;
    }
  }
  copyFirstLineToFullFrame(base, height, rowBytes, rowBytes);
  return 0;
}

int DrawTestPattern(TestPatternType p, OSType f, uint8_t* base, uint32_t width, uint32_t height, uint32_t rowBytes,
                    int32_t matrixType) {
  // A bad number or null buffer returns 0, just as a drawn pattern does, so the result does not
  // show whether anything was drawn.
  if (p < 0 || p > 28 || base == nullptr) return 0;
  if (p <= 13 || p == 15 || p == 16) return DrawRampTestPattern(p, f, base, width, height, rowBytes, matrixType);
  if (p >= 17 && p <= 22) return DrawMatteTestPattern(p, f, base, width, height, rowBytes, matrixType);
  if (p >= 23 && p <= 26) return DrawBarsTestPattern(p, f, base, width, height, rowBytes, matrixType);
  const TestColor* c = getColorArray(f, matrixType);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* line = base + size_t(y) * rowBytes;
    for (uint32_t x = 0; x < width; ++x) {
      TestColor color;
      if (p == 14) {
        // The size checks keep the remainder from dividing by zero on tiny frames. At 1920 by 1080
        // there is a line every 240 columns and 180 rows, and the borders and centre lines are two
        // pixels thick. Black and white share the same neutral chroma, so one-pixel lines pick up
        // no tint.
        const bool grid = (width >= 8 && x % (width / 8) == 0) || (height >= 6 && y % (height / 6) == 0) || x <= 1 ||
                          x >= width - 2 || x == width / 2 || x == width / 2 + 1 || y <= 1 || y >= height - 2 ||
                          y == height / 2 || y == height / 2 + 1;
        color = grid ? c[0] : c[7];
      } else if (p == 27) {
        // Each component gets its own random weight from 0 to 1, both ends included, and so spans
        // the whole range from entry 8 to entry 9.
        const double r1 = (random() & 0xFFFF) / 65535.0, r2 = (random() & 0xFFFF) / 65535.0,
                     r3 = (random() & 0xFFFF) / 65535.0;
        color.c[0] = r2 * c[9].c[0] + (1 - r2) * c[8].c[0];
        color.c[1] = r3 * c[9].c[1] + (1 - r3) * c[8].c[1];
        color.c[2] = r1 * c[9].c[2] + (1 - r1) * c[8].c[2];
      } else {
        // In 2vuy this is a grey ramp whose luma follows x and restarts every 256 pixels.
        color.c[0] = x % 256;
        color.c[1] = color.c[2] = 128;
      }
      writePixel(f, line, color, x);
    }
  }
  return 0;
}
