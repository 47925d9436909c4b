#include "streamslut.h"

#include <cmath>
#include <cstring>
#include <mutex>

bool StreamsLut::m_bInitialized = false;
float StreamsLut::m_shadows[StreamsLut::kLevels];
float StreamsLut::m_midtones[StreamsLut::kLevels];
float StreamsLut::m_highlights[StreamsLut::kLevels];

namespace {

// Clamp that also settles values that are not numbers: NaN becomes lo.
inline float Clamp(float v, float lo, float hi) {
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
  return v;
}

inline double ClampD(double v, double lo, double hi) {
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
  return v;
}

// Truncation toward zero that is defined for every float: NaN gives 0 and
// values beyond the int range saturate.
inline int Trunc(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return 2147483520;
  if (v <= -2147483520.0f) return -2147483520;
  return static_cast<int>(v);
}

// Index of a tone weight for a curve value.
inline int WeightIndex(float v) {
  int k = Trunc(v);
  return k < 0 ? 0 : (k > StreamsLut::kLevels - 1 ? StreamsLut::kLevels - 1 : k);
}

std::once_flag g_weightsOnce;

}  // namespace

void StreamsClampNegToPos100(float& v) { v = Clamp(v, -100.0f, 100.0f); }
void StreamsClampZeroToOne(float& v) { v = Clamp(v, 0.0f, 1.0f); }

void StreamsLut::InitWeights() {
  for (int i = 0; i < kLevels; ++i) {
    double x = i / 1023.0;
    float xf = static_cast<float>(i) / 1023.0f;
    m_shadows[i] = static_cast<float>((1.0 - x) * (1.0 - x));
    m_midtones[i] = 2.0f * (1.0f - xf) * xf;
    m_highlights[i] = static_cast<float>(x * x);
  }
  m_bInitialized = true;
}

StreamsLut::StreamsLut() : m_curves(new float[kCurves * kLevels]), m_white(1023.0f), m_black(0.0f) {
  std::call_once(g_weightsOnce, InitWeights);
  // Filled so that a table built before Reset is still defined.
  std::memset(m_curves, 0, sizeof(float) * kCurves * kLevels);
}

StreamsLut::~StreamsLut() { delete[] m_curves; }

void StreamsLut::Copy(StreamsLut* other) {
  if (other == nullptr || other == this) return;
  delete[] m_curves;
  SetWhiteLevel(other->m_white);
  m_curves = new float[kCurves * kLevels];
  std::memcpy(m_curves, other->m_curves, sizeof(float) * kCurves * kLevels);
}

void StreamsLut::Reset() {
  for (int c = 0; c < kCurves; ++c)
    for (int i = 0; i < kLevels; ++i) m_curves[c * kLevels + i] = static_cast<float>(i);
}

void StreamsLut::SetWhiteLevel(float level) { m_white = Clamp(level, 0.0f, 1023.0f); }
void StreamsLut::SetBlackLevel(float level) { m_black = Clamp(level, 0.0f, 1023.0f); }
float StreamsLut::QueryWhiteLevel() { return m_white; }
float StreamsLut::QueryBlackLevel() { return m_black; }

void StreamsLut::QueryBasePointers(float** c0, float** c1, float** c2) {
  if (c0) *c0 = m_curves;
  if (c1) *c1 = m_curves + kLevels;
  if (c2) *c2 = m_curves + 2 * kLevels;
}

float StreamsLut::BalanceFunction(float v, float a) { return v + v * (a * 0.01f); }

float StreamsLut::BrightnessFunction(float v, float a) { return v + a * 0.01f * m_white; }

float StreamsLut::ContrastFunction(float v, float c, float pivot) {
  float k = c * 0.01f;
  const float W = m_white;
  if (k == 0.0f) return v;
  if (k > 0.0f && k < 1.0f) {
    float lo = k * pivot;
    float slope = pivot / (pivot - lo);
    float hi = lo + W / slope;
    if (v <= lo) return 0.0f;
    if (v < hi) return slope * (v - lo);
    return W;
  }
  if (k == 1.0f) return v < pivot ? 0.0f : W;
  if (k > -1.0f && k < 0.0f) {
    float off = -k * pivot;
    return (pivot - off) / pivot * v + off;
  }
  if (k == -1.0f) return pivot;
  return 0.0f;
}

void StreamsLut::ApplyLevelsToFull() {
  float r = m_white - m_black;
  if (r == 0.0f) r = 1.0f;
  const float scale = 1024.0f / r;
  for (int i = 0; i < kCurves * kLevels; ++i) m_curves[i] = Clamp((m_curves[i] - m_black) * scale, 0.0f, 1023.0f);
}

void StreamsLut::ApplyFullToLevels() {
  const float scale = (m_white - m_black + 1.0f) / 1024.0f;
  // Black above white cannot be reached from the setters' clamping alone;
  // keep the bounds ordered so the clamp stays meaningful.
  float lo = m_black < m_white ? m_black : m_white;
  float hi = m_black < m_white ? m_white : m_black;
  for (int i = 0; i < kCurves * kLevels; ++i) m_curves[i] = Clamp(m_curves[i] * scale + m_black, lo, hi);
}

void StreamsLut::ApplyBalance(ParamBalance* p) {
  if (p == nullptr) return;
  for (int c = 0; c < kCurves; ++c) {
    float* v = m_curves + c * kLevels;
    for (int i = 0; i < kLevels; ++i) v[i] = Clamp(v[i] * (p->factor[c] / 100.0f), 0.0f, 1023.0f);
  }
}

void StreamsLut::ApplyBalance2(float* p) {
  if (p == nullptr) return;
  for (int c = 0; c < kCurves; ++c) {
    float O = Clamp(p[1] + p[2 + c], -100.0f, 100.0f);
    float H = Clamp(O + (p[7] + p[8 + c]), -100.0f, 100.0f);
    float M = Clamp(O + (p[13] + p[14 + c]), -100.0f, 100.0f);
    float S = Clamp(O + (p[19] + p[20 + c]), -100.0f, 100.0f);
    float* v = m_curves + c * kLevels;
    for (int i = 0; i < kLevels; ++i) {
      int k = WeightIndex(v[i]);
      float r = BalanceFunction(v[i], H) * m_highlights[k] + BalanceFunction(v[i], M) * m_midtones[k] +
                BalanceFunction(v[i], S) * m_shadows[k];
      v[i] = Clamp(r, 0.0f, m_white);
    }
  }
}

void StreamsLut::ApplyInvert(ParamInvert* p) {
  if (p == nullptr) return;
  float a = Clamp(p->amount / 100.0f, 0.0f, 1.0f);
  for (int c = 0; c < kCurves; ++c) {
    if (!(p->channel == c || p->channel == 3)) continue;
    float* v = m_curves + c * kLevels;
    for (int i = 0; i < kLevels; ++i) v[i] = Clamp((1023.0f - v[i]) * (1.0f - a) + v[i] * a, 0.0f, m_white);
  }
}

void StreamsLut::ApplyArithmetic(ParamArithmetic* p) {
  if (p == nullptr) return;
  for (int c = 0; c < kCurves; ++c) {
    float x = Clamp(p->operand[c] / 100.0f * 1023.0f, 0.0f, 1023.0f);
    int n = Trunc(x);
    float* v = m_curves + c * kLevels;
    for (int i = 0; i < kLevels; ++i) {
      float val = v[i];
      int t = Trunc(val);
      float r;
      switch (p->operation) {
        case 0: r = static_cast<float>(t & n); break;
        case 1: r = static_cast<float>(t | n); break;
        case 2: r = static_cast<float>(t ^ n); break;
        case 3: r = static_cast<float>(static_cast<long long>(t) + n); break;
        case 4: r = static_cast<float>(static_cast<long long>(t) - n); break;
        case 5: {
          float d = (1023.0f - x) / 1023.0f;
          r = (1023.0f - val) * (1.0f - d) + val * d;
          break;
        }
        case 6: r = val < x ? val : x; break;
        case 7: r = val > x ? val : x; break;
        case 8: r = val < x ? 0.0f : val; break;
        case 9: r = val > x ? 0.0f : val; break;
        case 11: r = val * x / 1023.0f; break;
        default: r = val; break;
      }
      v[i] = Clamp(r, 0.0f, m_white);
    }
  }
}

void StreamsLut::ApplyBrightness(ParamBrightness* p) {
  if (p == nullptr) return;
  float b = static_cast<float>((p->brightness / 100.0f) / 2.5);
  float c = p->contrast / 100.0f;
  float pivot = m_white < 511.5f ? m_white : 511.5f;
  for (int i = 0; i < kCurves * kLevels; ++i) {
    float v = m_curves[i];
    float r = c > 0.0f ? ContrastFunction(BrightnessFunction(v, b), c, pivot)
                       : BrightnessFunction(ContrastFunction(v, c, pivot), b);
    m_curves[i] = Clamp(r, 0.0f, 1023.0f);
  }
}

void StreamsLut::ApplyBrightness2(float* p) {
  if (p == nullptr) return;
  const float L = Clamp(m_white, 0.0f, 1023.0f);
  const int bases[3] = {20, 40, 60};  // highlights, midtones, shadows
  for (int c = 0; c < kCurves; ++c) {
    float OB = Clamp(p[1] + p[5 + 5 * c], -100.0f, 100.0f);
    float OC = Clamp(p[2] + p[6 + 5 * c], -100.0f, 100.0f);
    float OG = Clamp(p[3] + (p[7 + 5 * c] - 0.5f), 0.0f, 1.0f);
    float Bz[3], Cz[3], Gz[3];
    for (int z = 0; z < 3; ++z) {
      int s = bases[z];
      Bz[z] = Clamp(OB + (p[s + 1] + p[s + 5 + 5 * c]), -100.0f, 100.0f);
      Cz[z] = Clamp(OC + (p[s + 2] + p[s + 6 + 5 * c]), -100.0f, 100.0f);
      Gz[z] = Clamp(OG + ((p[s + 3] - 0.5f) + (p[s + 7 + 5 * c] - 0.5f)), 0.0f, 1.0f);
      // The centre is a fraction of the range; the contrast curve pivots on a level.
      Gz[z] *= m_white;
    }
    float* v = m_curves + c * kLevels;
    for (int i = 0; i < kLevels; ++i) {
      int k = WeightIndex(v[i]);
      float t = BrightnessFunction(v[i], Bz[0]) * m_highlights[k] + BrightnessFunction(v[i], Bz[1]) * m_midtones[k] +
                BrightnessFunction(v[i], Bz[2]) * m_shadows[k];
      int y = Trunc(t);
      if (y < 0) y = 0;
      if (y > static_cast<int>(L)) y = static_cast<int>(L);
      float yf = static_cast<float>(y);
      float q = ContrastFunction(yf, Cz[0], Gz[0]) * m_highlights[y] + ContrastFunction(yf, Cz[1], Gz[1]) * m_midtones[y] +
                ContrastFunction(yf, Cz[2], Gz[2]) * m_shadows[y];
      v[i] = Clamp(q, 0.0f, L);
    }
  }
}

void StreamsLut::ApplyLog(float* p) {
  if (p == nullptr) return;
  const double L = Clamp(m_white, 0.0f, 1023.0f);
  for (int c = 0; c < kCurves; ++c) {
    int o = 6 * c + 5;
    double black = ClampD(p[1] + (p[o + 1] - 95.0), 0.0, L);
    double white = ClampD(p[2] + (p[o + 2] - 685.0), 0.0, L);
    double gamma = ClampD(p[3] + (p[o + 3] - 1.0), 0.0, 5.0);
    double film = ClampD(p[4] + (p[o + 4] - 0.6), 0.0, 5.0);
    double w = 0.002 / film;
    double base = std::pow(std::pow(10.0, (black - white) * w), gamma / 1.7);
    double gain = L / (1.0 - base);
    float* v = m_curves + c * kLevels;
    for (int i = 0; i < kLevels; ++i) {
      double r;
      if (p[0] < 1.0f)
        r = std::pow(std::pow(10.0, (v[i] - white) * w), gamma / 1.7) * gain - (gain - L);
      else
        r = white + std::log10(std::pow((v[i] + gain - L) / gain, 1.7 / gamma)) / w;
      // Degenerate settings (gamma 0, black equal to white) give values that
      // are not numbers; the clamp turns them into 0.
      v[i] = static_cast<float>(ClampD(r, 0.0, L));
    }
  }
}

void StreamsLut::ApplyGamma(float* p) {
  if (p == nullptr) return;
  const float L = Clamp(m_white, 0.0f, 1023.0f);
  const double e = p[0] / 10.0;
  for (int i = 0; i < kCurves * kLevels; ++i)
    m_curves[i] = static_cast<float>(ClampD(1024.0 * std::pow(m_curves[i] / 1024.0, e), 0.0, L));
}

void StreamsLut::ApplyGamma2(float* p) {
  if (p == nullptr) return;
  const float L = Clamp(m_white, 0.0f, 1023.0f);
  const int bases[3] = {20, 40, 60};
  for (int c = 0; c < kCurves; ++c) {
    float OA = Clamp(p[1] + (p[5 + 5 * c] - 1.0f), 0.0f, 10.0f);
    float OB = Clamp(p[2] + (p[6 + 5 * c] - 1.0f), 0.0f, 10.0f);
    float OC = Clamp(p[3] + p[7 + 5 * c], -100.0f, 100.0f);
    float Az[3], Bz[3], Cz[3];
    for (int z = 0; z < 3; ++z) {
      int s = bases[z];
      Az[z] = Clamp(OA + ((p[s + 1] - 1.0f) + (p[s + 5 + 5 * c] - 1.0f)), 0.0f, 10.0f);
      Bz[z] = Clamp(OB + ((p[s + 2] - 1.0f) + (p[s + 6 + 5 * c] - 1.0f)), 0.0f, 10.0f);
      Cz[z] = Clamp(OC + (p[s + 3] + p[s + 7 + 5 * c]), -100.0f, 100.0f);
    }
    float* v = m_curves + c * kLevels;
    for (int i = 0; i < kLevels; ++i) {
      int k = WeightIndex(v[i]);
      double term[3];
      for (int z = 0; z < 3; ++z)
        term[z] = 1024.0 * std::pow((Bz[z] * v[i] + Cz[z] / 100.0 * L) / 1024.0, 1.0 / Az[z]);
      double r = term[0] * m_highlights[k] + term[1] * m_midtones[k] + term[2] * m_shadows[k];
      v[i] = static_cast<float>(ClampD(r, 0.0, L));
    }
  }
}

namespace {
inline int SampleIndex(int i) { return Trunc(static_cast<float>(i) * 1023.0f / 255.0f); }
inline unsigned int Level(float v, unsigned int max) {
  int t = Trunc(v);
  if (t < 0) return 0;
  return static_cast<unsigned int>(t) > max ? max : static_cast<unsigned int>(t);
}
}  // namespace

void StreamsLut::Build8Bit(unsigned char* c0, unsigned char* c1, unsigned char* c2) {
  unsigned char* out[3] = {c0, c1, c2};
  for (int c = 0; c < kCurves; ++c) {
    if (!out[c]) continue;
    const float* v = m_curves + c * kLevels;
    for (int i = 0; i < 256; ++i) out[c][i] = static_cast<unsigned char>(Level((v[SampleIndex(i)] + 0.5f) * 0.25f, 255));
  }
}

void StreamsLut::Build8To10Bit(unsigned int* c0, unsigned int* c1, unsigned int* c2) {
  unsigned int* out[3] = {c0, c1, c2};
  for (int c = 0; c < kCurves; ++c) {
    if (!out[c]) continue;
    const float* v = m_curves + c * kLevels;
    for (int i = 0; i < 256; ++i) out[c][i] = Level(v[SampleIndex(i)] + 0.5f, 1023);
  }
}

void StreamsLut::Build10Bit(unsigned short* c0, unsigned short* c1, unsigned short* c2) {
  unsigned short* out[3] = {c0, c1, c2};
  for (int c = 0; c < kCurves; ++c) {
    if (!out[c]) continue;
    const float* v = m_curves + c * kLevels;
    for (int i = 0; i < kLevels; ++i) out[c][i] = static_cast<unsigned short>(Level(v[i], 1023));
  }
}

void StreamsLut::Build10Bit(unsigned int* c0, unsigned int* c1, unsigned int* c2) {
  unsigned int* out[3] = {c0, c1, c2};
  for (int c = 0; c < kCurves; ++c) {
    if (!out[c]) continue;
    const float* v = m_curves + c * kLevels;
    for (int i = 0; i < kLevels; ++i) out[c][i] = Level(v[i], 1023);
  }
}

void StreamsLut::Build10To8Bit(unsigned int* c0, unsigned int* c1, unsigned int* c2) {
  unsigned int* out[3] = {c0, c1, c2};
  for (int c = 0; c < kCurves; ++c) {
    if (!out[c]) continue;
    const float* v = m_curves + c * kLevels;
    for (int i = 0; i < kLevels; ++i) out[c][i] = Level(v[i], 1023) >> 2;
  }
}

void StreamsLut::BuildVyxLut(void* buffer, int size) {
  if (buffer == nullptr || size < kVyxLutBytes) return;
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  for (int k = 0; k < kCurves * kLevels / 2; ++k) {
    uint32_t even = Level(m_curves[2 * k], 1023);
    uint32_t odd = Level(m_curves[2 * k + 1], 1023);
    uint32_t word = (odd << 22) | (even << 6);
    std::memcpy(bytes + 4 * k, &word, 4);
  }
}
