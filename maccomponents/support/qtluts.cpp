/*
 * Fills tables that map a code value to a converted code value, from gamma pairs, film curves or a
 * text file. The gamma builders turn an index into a fraction of full scale, apply the curve and
 * scale back, leaving fractional results unrounded; only the shared Cineon table is rounded. Each
 * builder writes into tables the caller owns, and the file reader also reports what it found.
 */
#include "qtluts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Exponent(int32_t g1, int32_t g2) {
  // The 16.16 scale cancels, so 144179 over 117964 gives about 1.22; a gamma of zero or less
  // yields the identity exponent instead of a division by zero.
  if (g1 <= 0 || g2 <= 0) return 1.0;
  return (g1 / 65536.0) / (g2 / 65536.0);
}

const LookUpTable& RoundedCineon() {
  static const LookUpTable table = [] {
    LookUpTable t;
    MakeCineonToLinear8LUT(t);
    for (double& v : t.entries) v = std::floor(v + 0.5);
    return t;
  }();
  return table;
}

}  // namespace

const LookUpTable& Cineon10To8BitLinearLUT = RoundedCineon();

void MakePowerLUT8_255(LookUpTable& t, int32_t g1, int32_t g2) {
  const double e = Exponent(g1, g2);
  for (int i = 0; i < 256; ++i) t[i] = std::pow(i / 255.0, e) * 255.0;
  t[256] = t[255];
}

void MakePowerLUT10_1023(LookUpTable& t, int32_t g1, int32_t g2) {
  const double e = Exponent(g1, g2);
  for (int i = 0; i < 1024; ++i) t[i] = std::pow(i / 1023.0, e) * 1023.0;
  t[1024] = t[1023];
}

void MakeLegalPowerLUT8_255(LookUpTable& t, int32_t g1, int32_t g2) {
  const double e = Exponent(g1, g2);
  for (int i = 0; i < 256; ++i) t[i] = i;
  // Entry 235 needs no formula: k = 219 would give 219 + 16, which the identity fill already
  // holds.
  for (int k = 0; k <= 218; ++k) t[16 + k] = std::pow(k / 219.0, e) * 219.0 + 16.0;
  t[256] = t[255];
}

void MakeLegalPowerLUT10_1023(LookUpTable& t, int32_t g1, int32_t g2) {
  const double e = Exponent(g1, g2);
  for (int i = 0; i < 1024; ++i) t[i] = i;
  for (int k = 0; k <= 875; ++k) t[64 + k] = std::pow(k / 876.0, e) * 876.0 + 64.0;
  t[1024] = t[1023];
}

void MakeGammaLUT(LookUpTable& t, int32_t g1, int32_t g2, bool eightBit) {
  if (g1 == g2) MakeLinearLUT(t);
  if (g1 != kGammaRec709 && g2 != kGammaRec709) {
    if (eightBit)
      MakePowerLUT8_255(t, g1, g2);
    else
      MakePowerLUT10_1023(t, g1, g2);
    return;
  }
  const int n = eightBit ? 256 : 1024;
  const double m = eightBit ? 255.0 : 1023.0;
  for (int i = 0; i < n; ++i) {
    const double x = i / m;
    double l;
    // The linear toes match: 0.018 * 4.5 = 0.081, so decode and encode change branch at the same
    // point.
    if (g1 == kGammaRec709)
      l = x < 0.081 ? x / 4.5 : std::pow((x + 0.099) / 1.099, 2.22222);
    else
      l = std::pow(x, g1 / 65536.0);
    double v;
    if (g2 == kGammaRec709)
      v = l < 0.018 ? 4.5 * l : 1.099 * std::pow(l, 0.45) - 0.099;
    else
      v = std::pow(l, 1.0 / (g2 / 65536.0));
    t[i] = v * m;
  }
  t[n] = t[n - 1];
}

void MakeCineonToLinear8LUT(LookUpTable& t) {
  // Code 685 gives 257.78 - 2.78 = 255, and code 95 falls to about 0; the clamp holds lower codes
  // at 0.
  for (int i = 0; i <= 1024; ++i)
    t[i] = i <= 685 ? Clamp(0.0, 257.783482011342 * std::pow(10.0, (i - 685) * 0.0033333333333333335) -
                                     2.7834820113420164, 255.0)
                    : 255.0;
}

void MakeFilmStreamToLinear8LUT(LookUpTable& t, double gain, double offset) {
  // The offset is added before the gain, so it is scaled too.
  for (int i = 0; i <= 1024; ++i) t[i] = Clamp(0.0, (FilmStreamEq(i) + offset) * gain * 0.0625, 255.0);
}

int16_t MakeCustomLUTFromFilePath(CFStringRef path, LookUpTable* red, LookUpTable* green, LookUpTable* blue) {
  if (path == nullptr || red == nullptr || green == nullptr || blue == nullptr) return -50;
  char* name = static_cast<char*>(std::malloc(4096));
  if (name == nullptr || !CFStringGetCString(path, name, 4096, kCFStringEncodingUTF8)) {
    std::free(name);
    return -43;
  }
  FILE* f = std::fopen(name, "r");
  if (f == nullptr) {
    std::free(name);
    return -23;
  }
  int16_t finding = 0;
  double r = 0, g = 0, b = 0;
  char line[512];
  // Earlier returns leave the tables untouched; from here all 1025 entries are written, even when
  // the result is nonzero.
  for (int i = 0; i <= 1024; ++i) {
    if (std::fgets(line, sizeof line, f) == nullptr) {
      finding = i < 1024 ? -39 : -19;
    } else if (double nr, ng, nb; std::sscanf(line, "%lf %lf %lf", &nr, &ng, &nb) != 3) {
      finding = -19;
    } else {
      // Assigned only after a full parse, so a bad line repeats the last good values, or 0 before
      // any.
      r = nr;
      g = ng;
      b = nb;
      const bool clamped = r < 0 || r > 1023 || g < 0 || g > 1023 || b < 0 || b > 1023;
      r = Clamp(0.0, r, 1023.0);
      g = Clamp(0.0, g, 1023.0);
      b = Clamp(0.0, b, 1023.0);
      if (clamped) finding = -190;
    }
    (*red)[i] = r;
    (*green)[i] = g;
    (*blue)[i] = b;
  }
  std::fclose(f);
  std::free(name);
  return finding;
}
