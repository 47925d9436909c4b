/*
 * Checks the defaults, limits and copying of StreamsDataControl, a record with a fixed set of
 * keys. Integer keys differ in how they treat a bad value: some refuse it with code 8 and keep the
 * old one, others clamp it and report success.
 */
#include "streamsdatacontrol.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamsDataControl, Defaults) {
  StreamsDataControl c;
  EXPECT_TRUE(c.IsSameId("StreamsDataControl"));
  struct D {
    int key;
    long long value;
  } defaults[] = {{1, 0}, {2, 0}, {3, 0}, {4, 100}, {6, 0}, {8, 0}, {9, 0}, {10, -1}, {11, 0}, {12, 0}, {13, -1}};
  for (const D& d : defaults) {
    EXPECT_EQ(c.QueryInt64(d.key), d.value) << d.key;
    EXPECT_EQ(c.QueryLastResult(), 0u);
  }
  EXPECT_TRUE(c.QueryPath(7).QueryEmpty());
  EXPECT_EQ(c.QueryTimeBase(5), VyxTimeBase());
  EXPECT_EQ(c.QueryInt64(14), 0);
  EXPECT_EQ(c.QueryLastResult(), 3u);
}

TEST(StreamsDataControl, Limits) {
  struct Case {
    int key;
    long long in;
    StreamsErr result;
    // Key 1 takes 41 but refuses 42, and lets -3 through. Key 6 is clamped to 0 to 6. Key 9 holds
    // 32 unsigned bits, so -1 reads back as 4294967295.
    long long out;
  } cases[] = {{1, 41, 0, 41}, {1, 42, 8, 0}, {1, -3, 0, -3}, {1, 1000, 8, 0}, {6, 9, 0, 6},
               {6, -1, 0, 0},  {6, 4, 0, 4},  {9, -1, 0, 4294967295LL},      {14, 5, 3, 0}};
  for (const Case& c : cases) {
    StreamsDataControl r;
    EXPECT_EQ(r.SetType(c.key, c.in), c.result) << c.key << "=" << c.in;
    EXPECT_EQ(r.QueryInt64(c.key), c.out) << c.key << "=" << c.in;
  }
  StreamsDataControl r(1, 13LL, 2, 77LL);
  EXPECT_EQ(r.QueryInt64(1), 13);
  EXPECT_EQ(r.QueryInt64(2), 77);
  unsigned long long u = 0;
  r.SetType(8, -2LL);
  EXPECT_EQ(r.QueryType(8, u), 0u);
  EXPECT_EQ(u, static_cast<unsigned long long>(-2LL));
}

TEST(StreamsDataControl, CompareAndCopy) {
  StreamsDataControl a(1, 6LL), b(1, 6LL);
  StreamsPath text("Device tape out");
  a.SetType(7, text);
  // The text at key 7 takes no part in comparison, though Set and the copy constructor do carry
  // it; the time base at key 5 does count.
  EXPECT_TRUE(a == b);
  a.SetType(5, VyxTimeBase(25000, 1000));
  EXPECT_TRUE(a != b);
  StreamsDataControl c;
  EXPECT_EQ(c.Set(a), 0u);
  EXPECT_TRUE(c.QueryPath(7) == "Device tape out");
  EXPECT_EQ(c.QueryTimeBase(5).GetFrameTimeScale(), 25000);
  EXPECT_EQ(c.QueryInt64(0), a.QueryInt64(0));
  StreamsDataControl d(a);
  EXPECT_TRUE(d == a);
  EXPECT_TRUE(d.QueryPath(7) == "Device tape out");
  StreamsData other;
  EXPECT_EQ(c.Copy(other, c), 3u);
  c.Reset();
  // Reset restores the default of 100, not zero.
  EXPECT_EQ(c.QueryInt64(4), 100);
}

}  // namespace
