/*
 * Checks colour lookup curves: three float curves of 1024 entries with values from 0 to 1023,
 * changed in place by the Apply calls and then turned into integer tables by the Build calls.
 * Reset must come first, since it gives the identity curves that later steps build on. Several
 * Apply calls in a row work on each other's results. Pointers from QueryBasePointers reach
 * straight into the curves, so the tests use them both to read results and to plant bad values.
 */
#include "streamslut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

// One destination for each kind of table, with three channels apiece: 256 entries for 8-bit input
// and 1024 for 10-bit input.
struct Tables {
  unsigned char b8[3][256];
  unsigned int b8to10[3][256];
  unsigned short b10s[3][1024];
  unsigned int b10[3][1024];
  unsigned int b10to8[3][1024];
  void Build(StreamsLut& lut) {
    lut.Build8Bit(b8[0], b8[1], b8[2]);
    lut.Build8To10Bit(b8to10[0], b8to10[1], b8to10[2]);
    // The pointer type picks the overload: this call fills the 16-bit tables, the next one the
    // 32-bit tables.
    lut.Build10Bit(b10s[0], b10s[1], b10s[2]);
    lut.Build10Bit(b10[0], b10[1], b10[2]);
    lut.Build10To8Bit(b10to8[0], b10to8[1], b10to8[2]);
  }
};

TEST(StreamsLut, IdentityTables) {
  StreamsLut lut;
  lut.Reset();
  Tables t;
  t.Build(lut);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 1024; ++i) {
      ASSERT_EQ(t.b10[c][i], static_cast<unsigned>(i));
      ASSERT_EQ(t.b10s[c][i], i);
      ASSERT_EQ(t.b10to8[c][i], static_cast<unsigned>(i / 4));
    }
    for (int i = 0; i < 256; ++i) {
      // An 8-bit index is first stretched to 10 bits and cut to an integer: 128 gives 513. Going
      // back, (513 + 0.5) * 0.25 = 128.375, which is 128 again.
      int j = static_cast<int>(static_cast<float>(i) * 1023.0f / 255.0f);
      ASSERT_EQ(t.b8[c][i], static_cast<int>((j + 0.5f) * 0.25f));
      ASSERT_EQ(t.b8to10[c][i], static_cast<unsigned>(j));
    }
  }
  EXPECT_EQ(t.b8[0][255], 255);
  EXPECT_EQ(t.b8[0][1], 1);
  // A null table is skipped, the others written.
  unsigned int one[1024];
  lut.Build10Bit(nullptr, one, nullptr);
  EXPECT_EQ(one[1023], 1023u);
}

TEST(StreamsLut, VideoLevels) {
  StreamsLut lut;
  lut.Reset();
  lut.SetBlackLevel(64);
  lut.SetWhiteLevel(940);
  // Stretches 64..940 to 0..1023. Entry 0 would fall to about -75 and entries above 940 would pass
  // 1023, so both ends are clamped.
  lut.ApplyLevelsToFull();
  float *c0, *c1, *c2;
  lut.QueryBasePointers(&c0, &c1, &c2);
  EXPECT_FLOAT_EQ(c0[64], 0.0f);
  EXPECT_FLOAT_EQ(c1[940], 1023.0f);
  for (int i = 941; i < 1024; ++i) ASSERT_FLOAT_EQ(c2[i], 1023.0f);
  EXPECT_FLOAT_EQ(c0[0], 0.0f);

  // c0, c1 and c2 remain usable after Reset, because the curves are rewritten in place.
  lut.Reset();
  lut.ApplyFullToLevels();
  EXPECT_FLOAT_EQ(c0[0], 64.0f);
  // 502.5 equals 64 + 512 * 877 / 1024. The same line would end at about 940.14, but the last
  // entry must be exactly 940.
  EXPECT_FLOAT_EQ(c0[512], 502.5f);
  EXPECT_FLOAT_EQ(c0[1023], 940.0f);

  StreamsLut flat;
  flat.Reset();
  flat.SetBlackLevel(100);
  flat.SetWhiteLevel(100);
  // Equal levels leave a range of zero, which must not be used as a divisor.
  flat.ApplyLevelsToFull();
  float* f;
  flat.QueryBasePointers(&f, nullptr, nullptr);
  EXPECT_FLOAT_EQ(f[101], 1023.0f);  // divided by 1, then clamped
  EXPECT_FLOAT_EQ(f[100], 0.0f);

  // Levels outside 0..1023 are pulled to the nearest limit.
  lut.SetWhiteLevel(5000);
  EXPECT_FLOAT_EQ(lut.QueryWhiteLevel(), 1023.0f);
  lut.SetBlackLevel(-4);
  EXPECT_FLOAT_EQ(lut.QueryBlackLevel(), 0.0f);
}

TEST(StreamsLut, InvertArithmeticContrastGamma) {
  StreamsLut lut;
  float *c0, *c1, *c2;
  lut.QueryBasePointers(&c0, &c1, &c2);

  lut.Reset();
  // The first member selects what is inverted: 3 reaches the second curve, while 4 below leaves
  // the third as it was.
  ParamInvert inv{3, 0.0f};
  lut.ApplyInvert(&inv);
  for (int i = 0; i < 1024; ++i) ASSERT_FLOAT_EQ(c1[i], 1023.0f - i);
  lut.Reset();
  ParamInvert none{4, 0.0f};
  lut.ApplyInvert(&none);
  EXPECT_FLOAT_EQ(c2[10], 10.0f);

  // Operands are percentages of full scale, so 50 stands for 511.5. Operation 6 lowers 1000 to
  // that limit and operation 7 raises 3 to it. An unknown operation such as 99 leaves the curve
  // unchanged.
  struct Arith {
    int op;
    float operand;
    int index;
    float expect;
  } ariths[] = {{0, 100, 700, 700}, {10, 50, 700, 700}, {3, 100, 5, 1023}, {4, 100, 5, 0},
                {6, 50, 1000, 511.5f}, {7, 50, 3, 511.5f}, {8, 50, 3, 0}, {9, 50, 1000, 0},
                {11, 100, 400, 400}, {12, 0, 33, 33}, {99, 0, 33, 33}};
  for (const Arith& a : ariths) {
    lut.Reset();
    ParamArithmetic p{a.op, {a.operand, a.operand, a.operand}};
    lut.ApplyArithmetic(&p);
    EXPECT_FLOAT_EQ(c0[a.index], a.expect) << "op " << a.op;
  }

  lut.Reset();
  // Contrast 0 returns the input. At 100 the curve becomes a step at the pivot 511.5: 300 falls to
  // 0 and the pivot itself goes to 1023. At -100 the result is the pivot itself, and 250 acts like
  // 100.
  EXPECT_FLOAT_EQ(lut.ContrastFunction(300.0f, 0.0f, 511.5f), 300.0f);
  EXPECT_FLOAT_EQ(lut.ContrastFunction(300.0f, 100.0f, 511.5f), 0.0f);
  EXPECT_FLOAT_EQ(lut.ContrastFunction(511.5f, 100.0f, 511.5f), 1023.0f);
  EXPECT_FLOAT_EQ(lut.ContrastFunction(7.0f, -100.0f, 511.5f), 511.5f);
  EXPECT_FLOAT_EQ(lut.ContrastFunction(7.0f, 250.0f, 511.5f), 0.0f);

  // 10 is the neutral setting: the curve keeps its identity values.
  float g = 10.0f;
  lut.ApplyGamma(&g);
  for (int i = 0; i < 1024; ++i) ASSERT_NEAR(c0[i], static_cast<float>(i), 1e-3);
}

TEST(StreamsLut, DeviceLayout) {
  StreamsLut lut;
  lut.Reset();
  std::vector<uint32_t> words(1536, 0xDEADBEEF);
  // Three channels of 1024 entries, two to a word, need 1536 words or 6144 bytes. One byte less,
  // or a negative size, must write nothing.
  lut.BuildVyxLut(words.data(), 6143);
  EXPECT_EQ(words[0], 0xDEADBEEFu);
  lut.BuildVyxLut(words.data(), -1);
  EXPECT_EQ(words[0], 0xDEADBEEFu);
  lut.BuildVyxLut(words.data(), 6144);
  EXPECT_EQ(words[0], 4194304u);
  for (uint32_t k = 0; k < 1536; ++k) {
    uint32_t even = (2 * k) % 1024, odd = (2 * k + 1) % 1024;
    // Each half word holds a 10-bit entry in its upper bits, hence shifts of 6 and 16 + 6. Word 0
    // holds entries 0 and 1, so it is 1 << 22 = 4194304. The modulo starts the next channel at
    // word 512.
    ASSERT_EQ(words[k], (odd << 22) | (even << 6)) << k;
  }
}

// Degenerate parameters produce values that are not numbers; they must never
// reach a table index, and the curves must stay within range.
TEST(StreamsLut, DegenerateParametersStayInRange) {
  std::vector<float> log(22, 0.0f);
  log[0] = 0;  // log to linear, every gamma and point 0
  std::vector<float> linToLog(22, 0.0f);
  linToLog[0] = 2;
  // A gamma of 0, a gain of 10 and an offset of -100 in the first section; the other sections are
  // all zero, which is not neutral for gamma or gain.
  std::vector<float> gamma2(80, 0.0f);
  gamma2[1] = 0;
  gamma2[2] = 10;
  gamma2[3] = -100;
  std::vector<float> bright2(80, 0.0f);
  bright2[1] = std::numeric_limits<float>::quiet_NaN();
  bright2[2] = 100;
  std::vector<float> bal2(24, 0.0f);
  bal2[1] = std::numeric_limits<float>::infinity();
  struct Op {
    const char* name;
    std::vector<float>* block;
    int which;
  } ops[] = {{"log", &log, 0}, {"lin2log", &linToLog, 0}, {"gamma2", &gamma2, 1}, {"bright2", &bright2, 2},
             {"bal2", &bal2, 3}};
  for (const Op& op : ops) {
    StreamsLut lut;
    lut.Reset();
    // Start from curves holding NaN and huge values, as a bad earlier step could leave them.
    float* c0;
    lut.QueryBasePointers(&c0, nullptr, nullptr);
    c0[0] = std::numeric_limits<float>::quiet_NaN();
    c0[1] = 1e30f;
    c0[2] = -1e30f;
    // The parameter blocks are all plain float arrays, so the number decides which method reads
    // them.
    switch (op.which) {
      case 0: lut.ApplyLog(op.block->data()); break;
      case 1: lut.ApplyGamma2(op.block->data()); break;
      case 2: lut.ApplyBrightness2(op.block->data()); break;
      case 3: lut.ApplyBalance2(op.block->data()); break;
    }
    float *a, *b, *c;
    lut.QueryBasePointers(&a, &b, &c);
    for (float* curve : {a, b, c})
      for (int i = 0; i < 1024; ++i) {
        // Comparisons with NaN are false, so the range checks would fail too; testing for it first
        // gives the clearer message.
        ASSERT_FALSE(std::isnan(curve[i])) << op.name << " " << i;
        ASSERT_GE(curve[i], 0.0f) << op.name;
        ASSERT_LE(curve[i], 1023.0f) << op.name;
      }
    // No values are compared here: the tables only have to be built without an index leaving its
    // range.
    Tables t;
    t.Build(lut);
  }
  // Building straight from poisoned curves is defined as well.
  StreamsLut lut;
  lut.Reset();
  float* c0;
  lut.QueryBasePointers(&c0, nullptr, nullptr);
  // Converting NaN or 1e30 to an integer is undefined in C++, so the values have to be limited
  // first. NaN ends up as 0 and 1e30 as 1023.
  c0[0] = std::numeric_limits<float>::quiet_NaN();
  c0[1] = 1e30f;
  Tables t;
  t.Build(lut);
  EXPECT_EQ(t.b10[0][0], 0u);
  EXPECT_EQ(t.b10[0][1], 1023u);
}

TEST(StreamsLut, NeutralZoneOperationsKeepIdentity) {
  std::vector<float> gamma2(80, 0.0f);
  // Four sections of 20 values with four gamma and gain pairs in each. These must be 1 to have no
  // effect, while the values left at 0 are neutral as they are.
  for (int s : {0, 20, 40, 60})
    for (int off : {1, 5, 10, 15}) {
      gamma2[s + off] = 1.0f;      // gamma
      gamma2[s + off + 1] = 1.0f;  // gain
    }
  StreamsLut lut;
  lut.Reset();
  lut.ApplyGamma2(gamma2.data());
  float* c0;
  lut.QueryBasePointers(&c0, nullptr, nullptr);
  for (int i = 0; i < 1024; ++i) ASSERT_NEAR(c0[i], i, 0.05) << i;
  // For balance, all zeros is the neutral setting.
  std::vector<float> bal2(24, 0.0f);
  lut.Reset();
  lut.ApplyBalance2(bal2.data());
  for (int i = 0; i < 1024; ++i) ASSERT_NEAR(c0[i], i, 0.05) << i;
  std::vector<float> log(22, 0.0f);
  log[1] = 95; log[2] = 685; log[3] = 1; log[4] = 0.6f;
  // The same four settings are repeated for the three channels, starting at indexes 6, 12 and 18;
  // the last one written is index 21, which fits the 22 values.
  for (int c = 0; c < 3; ++c) {
    log[6 * c + 6] = 95; log[6 * c + 7] = 685; log[6 * c + 8] = 1; log[6 * c + 9] = 0.6f;
  }
  lut.Reset();
  log[0] = 0;
  lut.ApplyLog(log.data());
  EXPECT_NEAR(c0[685], 1023.0f, 0.5);  // reference white
  EXPECT_NEAR(c0[95], 0.0f, 0.5);      // reference black
  // Mode 1 runs on the result of mode 0 without a Reset in between. Entry 500 lies between the
  // reference points 95 and 685, so it was not clamped and can be recovered.
  log[0] = 1;
  lut.ApplyLog(log.data());            // and back
  EXPECT_NEAR(c0[500], 500.0f, 0.5);
}

TEST(StreamsLut, WeightsSumToOneAndInitOnce) {
  std::vector<std::thread> threads;
  // Several threads make and reset their own object at once, while the weight tables behind them
  // are static and shared. They are read only after the threads have been joined.
  for (int i = 0; i < 4; ++i) threads.emplace_back([] { StreamsLut l; l.Reset(); });
  for (auto& t : threads) t.join();
  EXPECT_TRUE(StreamsLut::m_bInitialized);
  // At each of the 1024 positions the shadow, midtone and highlight weights must add up to 1.
  for (int i = 0; i < 1024; ++i)
    ASSERT_NEAR(StreamsLut::m_shadows[i] + StreamsLut::m_midtones[i] + StreamsLut::m_highlights[i], 1.0f, 1e-6);
  StreamsLut a, b;
  a.Reset();
  ParamInvert inv{0, 0};
  a.ApplyInvert(&inv);
  a.SetWhiteLevel(900);
  a.SetBlackLevel(10);
  b.Reset();
  b.Copy(&a);
  // Copying from null or from itself must change nothing: the white level of 900 and the inverted
  // first entry are still there afterwards.
  b.Copy(nullptr);
  b.Copy(&b);
  EXPECT_FLOAT_EQ(b.QueryWhiteLevel(), 900.0f);
  EXPECT_FLOAT_EQ(b.QueryBlackLevel(), 0.0f);
  float* c0;
  b.QueryBasePointers(&c0, nullptr, nullptr);
  EXPECT_FLOAT_EQ(c0[0], 1023.0f);
}

}  // namespace
