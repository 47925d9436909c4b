#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataframework.h"
#include "streamsdataprotocol.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamsDataProtocolSetting, Defaults) {
  StreamsDataProtocolSetting s;
  EXPECT_EQ(s.QueryInt64(5), 2);
  for (int k : {2, 3, 6}) EXPECT_EQ(s.QueryInt64(k), 0);
  s.SetType(6, -1LL);
  EXPECT_EQ(s.QueryInt64(6), 4294967295LL);
  s.SetType(4, VyxTimeBase(25000, 1000));
  StreamsDataProtocolSetting t;
  EXPECT_EQ(t.Set(s), 0u);
  EXPECT_EQ(t.QueryTimeBase(4).GetFrameTimeScale(), 25000);
  StreamsPath p("x");
  EXPECT_EQ(t.SetType(1, p), 3u);
}

TEST(StreamsDataProtocolStatus, TextList) {
  StreamsDataProtocolStatus s;
  EXPECT_EQ(s.SetType(3, 8LL), 0u);
  StreamsPath text("Device is local");
  EXPECT_EQ(s.SetType(2, text, 8u), 18u);
  EXPECT_EQ(s.SetType(2, text, 7u), 0u);
  s.SetType(3, 2LL);
  StreamsPath got("keep");
  EXPECT_EQ(s.QueryType(2, got, 1u), 0u);
  EXPECT_TRUE(got.QueryEmpty());
  EXPECT_EQ(s.SetType(3, 5000LL), 8u);
  StreamsDataProtocolStatus a, b;
  a.SetType(3, 2LL);
  b.SetType(3, 2LL);
  StreamsPath x("Ok"), y("Device tape out");
  a.SetType(2, x, 0u);
  a.SetType(2, y, 1u);
  b.SetType(2, y, 0u);
  b.SetType(2, x, 1u);
  EXPECT_TRUE(a != b);
  StreamsDataProtocolStatus c;
  c.Set(a);
  EXPECT_TRUE(c == a);
}

TEST(StreamsDataSerial, Keys) {
  StreamsDataSerial s;
  EXPECT_EQ(s.QueryInt64(1), 0);
  EXPECT_EQ(s.QueryInt64(2), 0);
  EXPECT_NE(s.QueryInt64(0), 0);
  StreamsDataSerial t(1, 2LL, 2, 115200LL);
  EXPECT_EQ(t.QueryInt64(2), 115200);
  s.Set(t);
  EXPECT_EQ(s.QueryInt64(1), 2);
}

TEST(StreamsDataFramework, KeysAndCompare) {
  StreamsDataFramework f;
  f.SetType(3, 7LL);
  EXPECT_EQ(f.QueryInt64(3), 1);
  f.SetType(4, 30000LL);
  EXPECT_EQ(f.QueryTimeBase(6).GetFrameDuration(), 1001);
  f.SetType(5, 1000LL);
  EXPECT_EQ(f.QueryTimeBase(6).GetFrameTimeScale(), 30000);
  EXPECT_EQ(f.QueryTimeBase(6).GetFrameDuration(), 1000);
  EXPECT_EQ(f.QueryInt64(17), -1);
  EXPECT_EQ(f.QueryInt64(2), 1);
  f.SetType(16, 5LL);
  EXPECT_EQ(f.QueryInt64(16), -1);
  StreamsDataFramework g(f);
  g.SetType(23, 2LL);
  g.SetType(24, 9LL);
  EXPECT_TRUE(g == f);
  g.SetType(21, 1LL);
  EXPECT_TRUE(g != f);
  StreamsDataControl ctl;
  StreamsDataFramework h;
  EXPECT_EQ(h.Copy(ctl, h), 3u);
  EXPECT_EQ(h.Set(ctl), 3u);
  EXPECT_EQ(h.QueryInt64(3), 0);
  long long stamp = h.QueryInt64(0);
  EXPECT_EQ(h.Set(f), 0u);
  EXPECT_EQ(h.QueryInt64(0), stamp);
  EXPECT_EQ(h.QueryInt64(5), 1000);
}

TEST(StreamsDataFrameworkStatus, ChangesAndReset) {
  StreamsDataFrameworkStatus s;
  EXPECT_EQ(s.QueryInt64(9), 1);
  EXPECT_EQ(s.QueryInt64(15), -1);
  EXPECT_EQ(s.SetType(8, 5LL), 0u);
  EXPECT_EQ(s.SetType(8, 5LL), 15u);
  EXPECT_EQ(s.SetType(9, 4LL), 0u);
  EXPECT_EQ(s.SetType(9, 4LL), 15u);
  EXPECT_EQ(s.SetType(10, 1LL), 0u);
  EXPECT_EQ(s.SetType(10, 1LL), 15u);
  EXPECT_EQ(s.SetType(0, 99LL), 0u);
  EXPECT_EQ(s.QueryInt64(0), 99);
  EXPECT_EQ(s.AddType(1, 1), 0u);
  EXPECT_EQ(s.QueryInt64(1), 1);
  EXPECT_EQ(s.SetType(14, 1LL), 3u);
  s.ResetAllTypes();
  EXPECT_EQ(s.QueryInt64(9), 1);
  EXPECT_EQ(s.QueryInt64(15), -1);
  EXPECT_EQ(s.QueryInt64(8), 0);
  EXPECT_EQ(s.QueryInt64(0), 0);
}

TEST(StreamsDataDevice, KeysAndLimits) {
  StreamsDataDevice d;
  EXPECT_EQ(d.QueryInt64(1), -1);
  EXPECT_EQ(d.QueryInt64(19), 8);
  for (int k = 2; k <= 20; ++k)
    if (k != 19) {
      EXPECT_EQ(d.QueryInt64(k), 0) << k;
    }
  EXPECT_EQ(d.SetType(7, 78LL), 8u);
  EXPECT_EQ(d.QueryInt64(7), 0);
  EXPECT_EQ(d.SetType(7, 77LL), 0u);
  EXPECT_EQ(d.SetType(6, 33LL), 8u);
  d.SetType(12, -1LL);
  EXPECT_EQ(d.QueryInt64(12), 4294967295LL);
  EXPECT_EQ(d.QueryInt32(12), -1);
  d.SetType(7, 26LL);
  EXPECT_EQ(d.QueryTimeBase(0).GetFrameTimeScale(), 25000);
  d.SetType(20, 2LL);
  StreamsDataDevice e;
  e.Set(d);
  EXPECT_EQ(e.QueryInt64(20), 2);
  StreamsDataDevice f(d);
  EXPECT_EQ(f.QueryInt64(20), 2);
}

TEST(StreamsDataDeviceFeatures, Lists) {
  StreamsDataDeviceFeatures f;
  EXPECT_EQ(f.SetType(5, 26LL, 3u), 0u);
  EXPECT_EQ(f.QueryInt64(4), 4);
  EXPECT_EQ(f.QueryInt64(5, 0u), 0);
  long long v = 42;
  EXPECT_EQ(f.QueryType(5, v, 10u), 0u);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(f.SetType(6, 1LL, 0u), 3u);
  EXPECT_EQ(f.QueryInt64(6), 0);
  EXPECT_EQ(f.SetType(3, 1LL, 1024u), 8u);
  EXPECT_EQ(f.QueryInt64(2), 0);
  EXPECT_EQ(f.SetType(1, StreamsPath("Simulated device 1")), 0u);
  EXPECT_TRUE(f.QueryPath(1) == "Simulated device 1");
  f.SetType(6, 0x40LL);
  StreamsDataDeviceFeatures g;
  g.Set(f);
  EXPECT_EQ(g.QueryInt64(6), 0x40);
  EXPECT_EQ(g.QueryInt64(4), 4);
}

}  // namespace
