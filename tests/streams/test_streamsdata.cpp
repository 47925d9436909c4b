/*
 * Covers the record interface of StreamsData and the list of float levels that StreamsDataAnalyze
 * adds to it. Values are set and queried by key, with an index where a key holds a list, and each
 * call answers with a code: 0 for success, 3 for a key or kind not handled, 8 for an index or
 * value out of range. Key 0 is a stamp that each record receives at construction, and the ways of
 * copying differ in whether they carry it over.
 */
#include "streamsdata.h"
#include "streamsdataanalyze.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(StreamsData, StampAndBaseAnswers) {
  StreamsData a;
  StreamsData b;
  EXPECT_TRUE(a.IsSameId("StreamsData"));
  long long sa = a.QueryInt64(0);
  EXPECT_NE(sa, 0);
  // Later records get a stamp that is no smaller; equal stamps are allowed.
  EXPECT_GE(b.QueryInt64(0), sa);
  EXPECT_EQ(a.QueryInt64(1), 0);
  // QueryInt64 returns 0 for an unknown key, so only the last result tells that apart from a
  // stored 0.
  EXPECT_EQ(a.QueryLastResult(), 3u);
  EXPECT_EQ(a.SetType(0, 42LL), 0u);
  EXPECT_EQ(a.QueryInt64(0), 42);
  EXPECT_EQ(a.QueryLastResult(), 0u);
  EXPECT_EQ(a.SetType(5, 42LL), 3u);
  EXPECT_EQ(a.AddType(0, 8), 0u);
  EXPECT_EQ(a.QueryInt64(0), 50);
  EXPECT_EQ(a.AddType(3, 8), 3u);
}

TEST(StreamsData, EveryOtherKindAnswersNotHandled) {
  StreamsData d;
  StreamsPath p("keep");
  StreamsColor c(1, 2, 3, StreamsColorSpace_RGB8);
  StreamsRect r(1, 2, 3, 4);
  VyxTimeBase tb(25000, 1000);
  VyxAudioBase ab(96000, 4, 2, 0, 0, 1);
  StreamsMetadata md;
  md.Set("x", StreamsMetadataString_Name);
  double dbl = 1.5;
  long long ll = 7;
  float f = 2.5f;
  // The trailing 0u selects the indexed overloads, which the base record must refuse just like the
  // plain ones.
  EXPECT_EQ(d.SetType(1, 5LL, 0u), 3u);
  EXPECT_EQ(d.SetType(1, 1.0f, 0u), 3u);
  EXPECT_EQ(d.SetType(1, p, 0u), 3u);
  EXPECT_EQ(d.SetType(1, c), 3u);
  EXPECT_EQ(d.SetType(1, tb), 3u);
  EXPECT_EQ(d.SetType(1, ab), 3u);
  EXPECT_EQ(d.SetType(1, p), 3u);
  EXPECT_EQ(d.SetType(1, r), 3u);
  EXPECT_EQ(d.SetType(1, md), 3u);
  EXPECT_EQ(d.SetTypeDouble(1, dbl), 3u);
  EXPECT_EQ(d.QueryType(1, ll, 0u), 3u);
  EXPECT_EQ(d.QueryType(1, f, 0u), 3u);
  EXPECT_EQ(d.QueryType(1, p, 0u), 3u);
  EXPECT_EQ(d.QueryType(1, c), 3u);
  EXPECT_EQ(d.QueryType(1, p), 3u);
  EXPECT_EQ(d.QueryType(1, r), 3u);
  EXPECT_EQ(d.QueryType(1, tb), 3u);
  EXPECT_EQ(d.QueryType(1, ab), 3u);
  EXPECT_EQ(d.QueryType(1, md), 3u);
  EXPECT_EQ(d.QueryTypeDouble(1, dbl), 3u);
  // A refused query leaves the caller's variable as it was, so a default put there beforehand
  // survives.
  EXPECT_EQ(ll, 7);
  EXPECT_EQ(f, 2.5f);
  EXPECT_TRUE(p == "keep");
  EXPECT_EQ(r, StreamsRect(1, 2, 3, 4));
  EXPECT_EQ(tb.GetFrameTimeScale(), 25000);
  EXPECT_EQ(dbl, 1.5);
  // The readers that return by value have no code to give back, so they answer with a default
  // object.
  EXPECT_EQ(d.QueryColor(1), StreamsColor());
  EXPECT_EQ(d.QueryRect(1), StreamsRect());
  EXPECT_TRUE(d.QueryPath(1).QueryEmpty());
  EXPECT_EQ(d.QueryAudioBase(1), VyxAudioBase());
  EXPECT_EQ(d.QueryTimeBase(1), VyxTimeBase());
  EXPECT_EQ(d.QueryMetadata(1), StreamsMetadata());
  EXPECT_EQ(d.QueryPointer(1), nullptr);
  EXPECT_EQ(d.AddData(&d, true), 3u);
  EXPECT_EQ(d.QueryDataCount(), 0u);
  EXPECT_EQ(d.QueryData(0), nullptr);
  EXPECT_EQ(d.QueryFrameId(), 0);
  EXPECT_EQ(d.Serialize(nullptr, 100), 0);
  EXPECT_EQ(d.Deserialize(nullptr, 100), 0);
  EXPECT_EQ(d.CopyIntType(nullptr, 0), 3u);
}

TEST(StreamsData, ConvenienceReadersUseLow32Bits) {
  StreamsData d;
  // Bit 32 is the only one set, so the low half is 0 and reads as false. Likewise (5 << 32) | 9
  // reads as 9.
  d.SetType(0, 1LL << 32);
  EXPECT_FALSE(d.QueryBool(0));
  d.SetType(0, -7LL);
  EXPECT_EQ(d.QueryDouble(0), -7.0);
  EXPECT_EQ(d.QueryFloat(0), -7.0f);
  d.SetType(0, (5LL << 32) | 9);
  EXPECT_EQ(d.QueryInt(0), 9);
  EXPECT_EQ(d.QueryInt32(0), 9);
}

TEST(StreamsData, CopiesBetweenRecords) {
  StreamsData a, b;
  a.SetType(0, 11LL);
  EXPECT_EQ(b.Set(a), 0u);
  EXPECT_EQ(b.QueryInt64(0), 11);
  StreamsDataAnalyze other;
  other.SetType(0, 99LL);
  EXPECT_EQ(b.Set(other), 3u);
  // Query copies the other way, into its argument, so it is the 99 in the other record that must
  // survive the refusal.
  EXPECT_EQ(b.Query(other), 3u);
  EXPECT_EQ(b.QueryInt64(0), 11);
  EXPECT_EQ(other.QueryInt64(0), 99);
  StreamsData c;
  EXPECT_EQ(c.CopyType(&a, 0), 0u);
  EXPECT_EQ(c.QueryInt64(0), 11);
  EXPECT_EQ(c.CopyType(&a, 1), 3u);
  a.SetType(0, 12LL);
  c.CopyAllViaSetQuery(&a, &c);
  EXPECT_EQ(c.QueryInt64(0), 12);
  c.ResetAllTypes();
  EXPECT_NE(c.QueryInt64(0), 12);
}

// A record of another class must be refused even when its id was made to match.
TEST(StreamsData, CopyRefusesOtherClasses) {
  StreamsDataAnalyze an;
  an.SetType(1, 0.5f, 3u);
  StreamsData plain;
  // With the ids equal, a check by name alone would let this through and treat a plain record as
  // if it had levels.
  plain.SetId("StreamsDataAnalyze");
  EXPECT_EQ(an.Set(plain), 3u);
  EXPECT_EQ(an.Query(plain), 3u);
  EXPECT_EQ(an.Copy(plain, an), 3u);
  EXPECT_EQ(an.Copy(an, plain), 3u);
  EXPECT_EQ(an.QueryInt64(2), 4);
}

TEST(StreamsDataAnalyze, Levels) {
  StreamsDataAnalyze a;
  EXPECT_TRUE(a.IsSameId("StreamsDataAnalyze"));
  EXPECT_EQ(a.QueryInt32(2), 0);
  float v = -1;
  EXPECT_EQ(a.QueryType(1, v, 0u), 8u);
  EXPECT_EQ(v, -1);
  // Writing index 5 of an empty list grows it to six levels, and the five skipped ones read as 0.
  EXPECT_EQ(a.SetType(1, 0.75f, 5u), 0u);
  EXPECT_EQ(a.QueryInt32(2), 6);
  for (unsigned i = 0; i < 5; ++i) {
    a.QueryType(1, v, i);
    EXPECT_EQ(v, 0.0f);
  }
  a.QueryType(1, v, 5u);
  EXPECT_EQ(v, 0.75f);
  StreamsDataAnalyze b;
  for (unsigned i = 0; i < 4; ++i) b.SetType(1, static_cast<float>(i + 1), i);
  b.SetType(2, 2LL);
  EXPECT_EQ(b.QueryInt32(2), 2);
  // Cutting to two levels and growing back to four must give fresh zeros, not the old 3 and 4.
  b.SetType(2, 4LL);
  b.QueryType(1, v, 1u);
  EXPECT_EQ(v, 2.0f);
  b.QueryType(1, v, 3u);
  EXPECT_EQ(v, 0.0f);
  long long stamp = b.QueryInt64(0);
  EXPECT_EQ(b.QueryInt64(0), stamp);
  EXPECT_EQ(b.QueryType(0, v, 0u), 3u);
  EXPECT_EQ(b.SetType(3, 1LL), 3u);
}

TEST(StreamsDataAnalyze, GrowthIsCapped) {
  StreamsDataAnalyze a;
  EXPECT_EQ(a.SetType(1, 1.0f, 1023u), 0u);
  EXPECT_EQ(a.SetType(1, 1.0f, 1024u), 8u);
  // Index + 1 would wrap to 0 here, so a size worked out that way would look small; the index has
  // to be refused as it stands.
  EXPECT_EQ(a.SetType(1, 1.0f, 0xFFFFFFFFu), 8u);
  EXPECT_EQ(a.QueryInt32(2), 1024);
  EXPECT_EQ(a.SetType(2, 1025LL), 8u);
  EXPECT_EQ(a.SetType(2, -1LL), 8u);
  EXPECT_EQ(a.QueryInt32(2), 1024);
}

TEST(StreamsDataAnalyze, CopyAssignCompare) {
  StreamsDataAnalyze a;
  a.SetType(2, 2LL);
  a.SetType(1, 0.5f, 1u);
  a.SetType(0, 100LL);
  StreamsDataAnalyze b;
  b.SetType(0, 200LL);
  b = a;
  // Assignment keeps the target's own stamp, copy construction takes a new one, and Set carries
  // the source's stamp along. Comparison ignores stamps, so all three results equal the source.
  EXPECT_EQ(b.QueryInt64(0), 200);
  EXPECT_TRUE(b == a);
  StreamsDataAnalyze c(a);
  EXPECT_NE(c.QueryInt64(0), 100);
  EXPECT_TRUE(c == a);
  StreamsDataAnalyze d;
  EXPECT_EQ(d.Set(a), 0u);
  EXPECT_EQ(d.QueryInt64(0), 100);
  EXPECT_TRUE(d == a);
  // Levels are compared as floats, and NaN never equals itself, so even a fresh copy is unequal.
  d.SetType(1, std::numeric_limits<float>::quiet_NaN(), 0u);
  StreamsDataAnalyze e(d);
  EXPECT_FALSE(e == d);
  EXPECT_TRUE(e != d);
  d.ResetAllTypes();
  // ResetAllTypes keeps the number of levels, while Reset drops them all.
  EXPECT_EQ(d.QueryInt32(2), 2);
  d.Reset();
  EXPECT_EQ(d.QueryInt32(2), 0);
}

}  // namespace
