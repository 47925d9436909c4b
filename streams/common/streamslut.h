// Colour lookup tables: three transfer curves sampled at the 1024 ten-bit
// input levels, reshaped by level, balance, inversion, arithmetic,
// brightness/contrast, film-log and gamma operations and then sampled into
// integer tables for the pixel converters and the device.
#pragma once

#include <cstdint>

struct ParamBalance {
  float factor[3];  // percent, per curve
};

struct ParamInvert {
  int32_t channel;  // 0..2 one curve, 3 all; anything else none
  float amount;     // percent
};

struct ParamArithmetic {
  int32_t operation;  // 0..12
  float operand[3];   // percent, per curve
};

struct ParamBrightness {
  float brightness;  // percent
  float contrast;    // percent
};

class StreamsLut {
public:
  enum { kLevels = 1024, kCurves = 3, kVyxLutBytes = 6144 };

  StreamsLut();
  virtual ~StreamsLut();
  StreamsLut(const StreamsLut&) = delete;
  StreamsLut& operator=(const StreamsLut&) = delete;

  virtual void Copy(StreamsLut* other);
  virtual void Reset();
  virtual void SetWhiteLevel(float level);
  virtual void SetBlackLevel(float level);
  virtual float QueryWhiteLevel();
  virtual float QueryBlackLevel();
  virtual void ApplyLevelsToFull();
  virtual void ApplyFullToLevels();
  virtual void ApplyBrightness(ParamBrightness* p);
  virtual void ApplyLog(float* p);
  virtual void ApplyGamma(float* p);
  virtual void ApplyGamma2(float* p);
  virtual void ApplyBrightness2(float* p);
  virtual void ApplyBalance(ParamBalance* p);
  virtual void ApplyBalance2(float* p);
  virtual void ApplyArithmetic(ParamArithmetic* p);
  virtual void ApplyInvert(ParamInvert* p);
  virtual void Build8Bit(unsigned char* c0, unsigned char* c1, unsigned char* c2);
  virtual void Build8To10Bit(unsigned int* c0, unsigned int* c1, unsigned int* c2);
  virtual void Build10Bit(unsigned short* c0, unsigned short* c1, unsigned short* c2);
  virtual void Build10Bit(unsigned int* c0, unsigned int* c1, unsigned int* c2);
  virtual void Build10To8Bit(unsigned int* c0, unsigned int* c1, unsigned int* c2);
  virtual void BuildVyxLut(void* buffer, int size);

  void QueryBasePointers(float** c0, float** c1, float** c2);
  float BalanceFunction(float v, float percent);
  float BrightnessFunction(float v, float percent);
  float ContrastFunction(float v, float percent, float pivot);

  static bool m_bInitialized;
  static float m_shadows[kLevels];
  static float m_midtones[kLevels];
  static float m_highlights[kLevels];

private:
  static void InitWeights();
  float* m_curves;
  float m_white;
  float m_black;
};

void StreamsClampNegToPos100(float& v);
void StreamsClampZeroToOne(float& v);
