#include "vyxvideoformat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Vyx_VideoFormat F(int v) { return static_cast<Vyx_VideoFormat>(v); }

TEST(VyxVideoFormat, ValuesAndNames) {
  struct Case {
    int set;
    int value;
    const char* name;
    int width;
  } cases[] = {{78, 0, "????@????", 1}, {-1, 0, "????@????", 1}, {4, 4, "525i24", 720},
               {60, 60, "UHDp2997", 3840}, {65, 65, "4K2sf23.98", 4096}, {77, 77, "4Kp60", 4096}};
  for (const Case& c : cases) {
    VyxVideoFormat f(F(c.set));
    EXPECT_EQ(f.Query(), c.value);
    EXPECT_STREQ(f.QueryDisplayName(), c.name);
    EXPECT_EQ(f.QueryWidth(), c.width);
  }
  VyxVideoFormat f4(F(4));
  EXPECT_EQ(f4.QueryInterlace(), StreamsInterlaceType_LowerFirst);
  VyxTimeBase tb = f4.QueryTimebase();
  EXPECT_EQ(tb.GetFrameTimeScale(), 24000);
  EXPECT_EQ(tb.GetFrameDuration(), 1000);
  EXPECT_EQ(std::string(VyxVideoFormat().QueryDisplayName()).size(), 9u);
  for (int v = 0; v < 78; ++v) EXPECT_FALSE(VyxVideoFormat(F(v)).QueryDualLink());
}

TEST(VyxVideoFormat, Predicates) {
  struct Case {
    int f;
    bool sd, psf, hd, k2, k4, hfr;
  } cases[] = {
      {0, false, false, false, false, false, false},  {1, true, false, false, false, false, false},
      {32, false, true, true, true, false, false},    {45, false, true, false, true, false, false},
      {28, false, false, true, false, false, false},  {29, false, false, true, false, false, true},
      {62, false, false, false, false, true, true},   {6, true, true, false, false, false, false},
      {78, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VyxVideoFormat::QueryIsSD(F(c.f)), c.sd) << c.f;
    EXPECT_EQ(VyxVideoFormat::QueryIsPSF(F(c.f)), c.psf) << c.f;
    EXPECT_EQ(VyxVideoFormat::QueryIsHD(F(c.f)), c.hd) << c.f;
    EXPECT_EQ(VyxVideoFormat::QueryIs2K(F(c.f)), c.k2) << c.f;
    EXPECT_EQ(VyxVideoFormat::QueryIs4K(F(c.f)), c.k4) << c.f;
    EXPECT_EQ(VyxVideoFormat::QueryIsHFR(F(c.f)), c.hfr) << c.f;
  }
}

TEST(VyxVideoFormat, Searches) {
  EXPECT_EQ(VyxVideoFormat::QueryFrameRate(29.97), 10);
  EXPECT_EQ(VyxVideoFormat::QueryFrameRate(29.9), 0);
  EXPECT_EQ(VyxVideoFormat::QueryFrameRate(48.0), 0);
  EXPECT_EQ(VyxVideoFormat(720, 480, 30000, 1001).Query(), 0);
  EXPECT_EQ(VyxVideoFormat(1920, 1080, 30000, 1001).Query(), 17);
  EXPECT_EQ(VyxVideoFormat(1920, 1080, 30000, 0).Query(), 17);
  EXPECT_EQ(VyxVideoFormat(1920, 1080, 25.0).Query(), 16);
  struct Pref {
    int w, h, rate, scale;
    bool interlaced, psf;
    int expect;
  } prefs[] = {{1920, 1080, 30000, 1001, true, false, 17},  {1920, 1080, 30000, 1001, false, true, 22},
               {1920, 1080, 30000, 1001, false, false, 27}, {1920, 1080, 24000, 1001, true, false, 24},
               {720, 486, 30000, 1001, false, false, 5},    {800, 600, 30000, 1001, false, false, 0}};
  for (const Pref& p : prefs)
    EXPECT_EQ(VyxVideoFormat(p.w, p.h, p.rate, p.scale, p.interlaced, p.psf).Query(), p.expect) << p.expect;
}

TEST(VyxVideoFormat, ListsRatesAspects) {
  EXPECT_EQ(VyxVideoFormat::QueryNumberPossibleFormats(), 77);
  VyxVideoFormat f;
  EXPECT_TRUE(VyxVideoFormat::QueryFormatAtIndex(76, f));
  EXPECT_EQ(f.Query(), 77);
  EXPECT_FALSE(VyxVideoFormat::QueryFormatAtIndex(77, f));
  EXPECT_EQ(VyxVideoFormat::QueryNumberPossibleRates(), 10);
  int r = 0, s = 0;
  EXPECT_FALSE(VyxVideoFormat::QueryUniqueRateAtIndex(10, r, s));
  EXPECT_TRUE(VyxVideoFormat::QueryUniqueRateAtIndex(8, r, s));
  EXPECT_EQ(r, 15000);
  EXPECT_EQ(s, 1001);
  const int expect[10][2] = {{24000, 1001}, {30000, 1001}, {60000, 1001}, {24000, 1000}, {25000, 1000},
                             {30000, 1000}, {50000, 1000}, {60000, 1000}, {15000, 1001}, {15000, 1000}};
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(VyxVideoFormat::QueryUniqueRateAtIndex(i, r, s));
    EXPECT_EQ(r, expect[i][0]);
    EXPECT_EQ(s, expect[i][1]);
  }
  float fps = 7;
  EXPECT_FALSE(VyxVideoFormat::QueryRateAtIndex(77, fps));
  EXPECT_EQ(fps, 0.0f);
  int n = 0, d = 0;
  EXPECT_TRUE(VyxVideoFormat::QueryAspect(720, 576, n, d, true));
  EXPECT_EQ(n, 1024);
  EXPECT_EQ(d, 702);
  EXPECT_TRUE(VyxVideoFormat::QueryAspect(720, 576, n, d, false));
  EXPECT_EQ(n, 16);
  EXPECT_EQ(d, 15);
  EXPECT_FALSE(VyxVideoFormat::QueryAspect(800, 600, n, d, false));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(d, 1);
  EXPECT_TRUE(VyxVideoFormat::QueryAspect2(1440, 1080, n, d, false));
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(VyxVideoFormat::QueryAspect2(720, 480, n, d, false));
  EXPECT_EQ(n, 10);
  EXPECT_EQ(d, 11);
  n = d = 99;
  EXPECT_FALSE(VyxVideoFormat::QueryAspect2(800, 600, n, d, false));
  EXPECT_EQ(n, 99);
}

TEST(VyxVideoFormat, GuessInterlace) {
  const uint32_t dvsd = 0x64767364u;
  struct Case {
    uint32_t code;
    int w, h;
    int expect;
    bool ok;
  } cases[] = {{dvsd, 720, 576, 1, true}, {dvsd, 720, 480, 1, true}, {0, 2048, 1556, 0, false},
               {0, 720, 576, 2, true},    {0, 1440, 1080, 2, true},  {0, 1280, 720, 0, true},
               {0, 3840, 2160, 0, true},  {0, 2048, 1080, 0, true}};
  for (const Case& c : cases) {
    StreamsInterlaceType t = StreamsInterlaceType_Any;
    EXPECT_EQ(VyxVideoFormat::GuessInterlace(c.code, c.w, c.h, t), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(t, c.expect) << c.w << "x" << c.h;
  }
}

TEST(StreamsInterlace, SetAndOpposites) {
  StreamsInterlace i(StreamsInterlaceType_Any);
  EXPECT_EQ(i.Query(), 3);
  i.Set(static_cast<StreamsInterlaceType>(4));
  EXPECT_EQ(i.Query(), 0);
  StreamsInterlace lower(StreamsInterlaceType_LowerFirst);
  EXPECT_TRUE(lower.QueryNeedsCorrecting(StreamsInterlaceType_UpperFirst));
  for (int t : {0, 1, 3}) EXPECT_FALSE(lower.QueryNeedsCorrecting(static_cast<StreamsInterlaceType>(t)));
  StreamsInterlace upper(StreamsInterlaceType_UpperFirst);
  EXPECT_TRUE(lower.QueryNeedsCorrecting(upper));
}

}  // namespace
