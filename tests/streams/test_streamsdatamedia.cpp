#include "streamsdatamedia.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamsDataClip, DefaultsAndTable) {
  StreamsDataClip c;
  EXPECT_EQ(c.QueryInt64(1), 8);
  EXPECT_EQ(c.QueryInt64(2), 1);
  EXPECT_EQ(c.QueryInt64(3), 1);
  EXPECT_EQ(c.QueryInt64(4), 0);
  EXPECT_EQ(c.QueryInt64(8), 0);
  EXPECT_EQ(c.QueryTimeBase(11), VyxTimeBase());
  EXPECT_EQ(c.QueryRect(13), StreamsRect(0, 0, 1, 1));
  StreamsPath mov("StreamsFileMov"), ext("mov"), got;
  EXPECT_EQ(c.SetType(6, mov, 0u), 0u);
  EXPECT_EQ(c.QueryInt64(8), 1);
  EXPECT_EQ(c.SetType(7, ext, 3u), 0u);
  EXPECT_EQ(c.QueryInt64(8), 4);
  c.QueryType(6, got, 1u);
  EXPECT_TRUE(got.QueryEmpty());
  EXPECT_EQ(c.SetType(6, mov, 1u), 0u);
  EXPECT_EQ(c.QueryInt64(8), 4);
  c.QueryType(7, got, 3u);
  EXPECT_TRUE(got == "mov");
  StreamsDataClip two;
  two.SetType(8, 2LL);
  StreamsPath keep("keep");
  EXPECT_EQ(two.QueryType(7, keep, 2u), 8u);
  EXPECT_TRUE(keep == "keep");
  StreamsDataClip three;
  three.SetType(6, mov, 0u);
  three.SetType(8, 3LL);
  three.SetType(8, 1LL);
  EXPECT_EQ(three.QueryInt64(8), 1);
  three.QueryType(6, got, 0u);
  EXPECT_TRUE(got == "StreamsFileMov");
  EXPECT_EQ(c.SetType(5, 1LL), 3u);
}

TEST(StreamsDataClip, GrowthIsCapped) {
  StreamsDataClip c;
  StreamsPath p("x");
  EXPECT_EQ(c.SetType(6, p, 1023u), 0u);
  EXPECT_EQ(c.SetType(6, p, 1024u), 8u);
  EXPECT_EQ(c.SetType(7, p, 0xFFFFFFFFu), 8u);
  EXPECT_EQ(c.QueryInt64(8), 1024);
  EXPECT_EQ(c.SetType(8, 1025LL), 8u);
  EXPECT_EQ(c.SetType(8, -1LL), 8u);
  EXPECT_EQ(c.SetType(8, 1LL << 40), 8u);
  EXPECT_EQ(c.QueryInt64(8), 1024);
}

TEST(StreamsDataClip, CopiesAndCompare) {
  StreamsDataClip a, b;
  a.SetType(9, 15LL);
  EXPECT_TRUE(a == b);
  a.SetType(11, VyxTimeBase(25000, 1000));
  a.SetType(13, StreamsRect(0, 0, 16, 9));
  a.SetType(1, 0x1FFFFFFFFLL);
  EXPECT_EQ(a.QueryInt64(1), -1);
  StreamsDataClip dst;
  StreamsPath x("StreamsFileAvi");
  dst.SetType(6, x, 0u);
  dst.CopyAllViaSetQuery(&a, &dst);
  EXPECT_EQ(dst.QueryTimeBase(11).GetFrameTimeScale(), 25000);
  EXPECT_EQ(dst.QueryRect(13), StreamsRect(0, 0, 16, 9));
  EXPECT_EQ(dst.QueryInt64(8), 1);
  EXPECT_EQ(dst.QueryInt64(9), 15);
  StreamsDataClip e;
  EXPECT_EQ(e.Set(dst), 0u);
  EXPECT_EQ(e.QueryInt64(8), 1);
  StreamsDataMedia m;
  EXPECT_EQ(e.Set(m), 3u);
  EXPECT_EQ(e.Copy(m, e), 3u);
  EXPECT_EQ(m.Copy(e, m), 3u);
}

TEST(StreamsDataFile, Keys) {
  StreamsDataFile f;
  EXPECT_TRUE(f.IsSameId("StreamsDataFile"));
  StreamsPath p("/tmp/x.mov");
  f.SetType(1, p);
  f.SetType(2, 5LL);
  f.SetType(6, 1234LL);
  f.SetType(9, -4LL);
  EXPECT_EQ(f.QueryInt64(2), 1);
  EXPECT_EQ(f.SetType(1, 1LL), 3u);
  StreamsDataFile g;
  g.CopyAllViaSetQuery(&f, &g);
  EXPECT_TRUE(g.QueryPath(1) == "/tmp/x.mov");
  EXPECT_EQ(g.QueryInt64(6), 1234);
  EXPECT_EQ(g.QueryInt64(9), -4);
  g.Reset();
  EXPECT_EQ(g.QueryInt64(6), 0);
  EXPECT_TRUE(g.QueryPath(1).QueryEmpty());
  g.ResetAllTypes();
}

TEST(StreamsDataMedia, KeysAndLimits) {
  StreamsDataMedia m;
  EXPECT_EQ(m.QueryInt64(18), 3276800);
  EXPECT_EQ(m.QueryInt64(15), 48000);
  struct Case {
    int key;
    long long in;
    StreamsErr result;
    long long out;
  } cases[] = {{9, 3, 8, 0}, {9, 2, 0, 2}, {3, -1, 8, 0}, {5, -1, 8, 0}, {13, -5, 8, 0},
               {2, -1, 0, 0xFFFFFFFFLL}, {15, 44100, 0, 44100}, {21, 7, 0, 1}, {1, 5, 3, 0}, {7, 5, 3, 0}};
  for (const Case& c : cases) {
    StreamsDataMedia r;
    EXPECT_EQ(r.SetType(c.key, c.in), c.result) << c.key;
    EXPECT_EQ(r.QueryInt64(c.key), c.out) << c.key;
  }
  StreamsDataMedia w;
  w.SetType(1, StreamsRect(10, 20, 110, 120));
  w.SetType(13, 1920LL);
  EXPECT_EQ(w.QueryRect(1), StreamsRect(0, 20, 1920, 120));
  StreamsDataMedia two(5, 100LL, 9, 1LL);
  EXPECT_EQ(two.QueryInt64(5), 100);
  EXPECT_EQ(two.QueryInt64(9), 1);
}

TEST(StreamsDataMedia, CompareAndCopies) {
  StreamsDataMedia a, b;
  a.SetType(18, 1LL);
  a.SetType(19, 2LL);
  EXPECT_TRUE(a == b);
  a.SetType(22, 3LL);
  EXPECT_FALSE(a == b);
  StreamsMetadata md;
  md.Set("Reel 7", StreamsMetadataString_Tape);
  a.SetType(11, md);
  a.SetType(7, VyxAudioBase(96000, 3, 2, 0, 0, 1));
  a.SetType(6, VyxTimeBase(24000, 1001));
  a.SetType(1, StreamsRect(5, 5, 725, 491));
  a.SetType(21, 1LL);
  StreamsDataMedia dst;
  dst.CopyAllViaSetQuery(&a, &dst);
  EXPECT_EQ(dst.QueryMetadata(11), md);
  EXPECT_EQ(dst.QueryAudioBase(7).GetRate(), 96000u);
  EXPECT_EQ(dst.QueryInt64(15), 96000);
  EXPECT_EQ(dst.QueryRect(1), StreamsRect(0, 0, 720, 486));
  EXPECT_EQ(dst.QueryInt64(21), 0);
  EXPECT_EQ(dst.QueryInt64(22), 0);
  StreamsDataMedia full;
  EXPECT_EQ(full.Set(a), 0u);
  EXPECT_TRUE(full == a);
  EXPECT_EQ(full.QueryInt64(21), 1);
  StreamsDataMedia copy(a);
  EXPECT_TRUE(copy == a);
}

}  // namespace
