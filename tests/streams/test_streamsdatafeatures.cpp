#include "streamsdatablip.h"
#include "streamsdatacodec.h"
#include "streamsdataanalyze.h"
#include "streamsdatamediafeatures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StreamsDataMediaFeatures, GrowthBoundsAndForms) {
  StreamsDataMediaFeatures f;
  StreamsPath mov("mov"), out;
  EXPECT_EQ(f.SetType(2, mov, 5u), 0u);
  EXPECT_EQ(f.QueryInt64(6), 6);
  long long flags = 9;
  EXPECT_EQ(f.QueryType(4, flags, 4u), 0u);
  EXPECT_EQ(flags, 0);
  f.QueryType(2, out, 4u);
  EXPECT_TRUE(out.QueryEmpty());
  EXPECT_EQ(f.SetType(13, mov, 1024u), 8u);
  EXPECT_EQ(f.QueryInt64(14), 0);
  EXPECT_EQ(f.SetType(13, mov, 1023u), 0u);
  EXPECT_EQ(f.QueryInt64(14), 1024);
  StreamsDataMediaFeatures empty;
  StreamsPath keep("keep");
  EXPECT_EQ(empty.QueryType(15, keep, 0u), 8u);
  EXPECT_TRUE(keep == "keep");
  long long v = 0;
  EXPECT_EQ(empty.QueryType(6, v, 0u), 3u);
  EXPECT_EQ(empty.SetType(6, 1LL, 0u), 8u);
  EXPECT_EQ(empty.SetType(21, mov, 0u), 8u);
  EXPECT_EQ(empty.SetType(4, 0x83LL), 0u);
  EXPECT_EQ(empty.QueryInt64(6), 1);
  empty.QueryType(4, v, 0u);
  EXPECT_EQ(v, 0x83);
  EXPECT_EQ(empty.SetType(2, 5LL, 0u), 3u);  // a path key through the integer form
  EXPECT_NE(empty.QueryInt64(0), 0);
}

TEST(StreamsDataMediaFeatures, JoinAndCopy) {
  StreamsDataMediaFeatures own, other;
  StreamsPath a("a"), b("b"), c("c"), tk("Vyx MOV File Parser");
  own.SetType(2, a, 0u);
  other.SetType(2, b, 0u);
  other.SetType(2, c, 1u);
  other.SetType(8, tk, 0u);
  own += other;
  EXPECT_EQ(own.QueryInt64(6), 3);
  EXPECT_EQ(own.QueryInt64(9), 1);
  StreamsPath got;
  own.QueryType(2, got, 1u);
  EXPECT_TRUE(got == "b");
  own.QueryType(2, got, 2u);
  EXPECT_TRUE(got == "c");
  own += StreamsDataMediaFeatures();
  EXPECT_EQ(own.QueryInt64(6), 3);
  StreamsDataMediaFeatures viaKeys;
  viaKeys.CopyAllViaSetQuery(&own, &viaKeys);
  EXPECT_EQ(viaKeys.QueryInt64(6), 3);
  viaKeys.QueryType(8, got, 0u);
  EXPECT_TRUE(got == "Vyx MOV File Parser");
  StreamsDataMediaFeatures whole;
  EXPECT_EQ(whole.Set(own), 0u);
  EXPECT_EQ(whole.QueryInt64(9), 1);
}

TEST(StreamsDataBlip, BufferFormatAndJoin) {
  StreamsDataBlip b;
  EXPECT_EQ(b.QueryInt64(1), 0);
  EXPECT_EQ(b.QueryInt64(2), 0);
  VyxAudioBase fmt = b.QueryAudioBase(4);
  EXPECT_EQ(fmt.GetRate(), 48000u);
  EXPECT_EQ(fmt.GetSize(), 2u);
  EXPECT_EQ(fmt.GetChannelCount(), 0u);
  b.SetType(2, 4000LL);
  void* addr = b.QueryPointer(1);
  b.SetType(2, 100LL);
  EXPECT_EQ(b.QueryInt64(2), 100);
  b.SetType(2, 3000LL);
  EXPECT_EQ(b.QueryPointer(1), addr);
  b.SetType(8, 20LL);
  EXPECT_EQ(b.QueryInt64(8), 16);
  b.SetType(9, 7LL);
  EXPECT_EQ(b.QueryInt64(9), 1);
  EXPECT_EQ(b.SetType(4, 1LL), 3u);
  EXPECT_EQ(b.QueryInt64(8), 16);

  StreamsDataBlip x, y;
  x.SetType(8, 2LL);
  y.SetType(8, 2LL);
  EXPECT_FALSE(x == y);  // no data: unequal
  x.SetType(2, 400LL);
  y.SetType(2, 400LL);
  std::memset(x.QueryPointer(1), 1, 400);
  std::memset(y.QueryPointer(1), 1, 400);
  EXPECT_TRUE(x == y);
  x += y;
  EXPECT_EQ(x.QueryInt64(8), 4);
  EXPECT_EQ(x.QueryInt64(2), 800);
  StreamsDataBlip z;
  z.CopyAllViaSetQuery(&x, &z);
  EXPECT_EQ(z.QueryInt64(2), 800);
  EXPECT_EQ(static_cast<unsigned char*>(z.QueryPointer(1))[799], 1);
  StreamsDataBlip prior;
  x.SetType(3, 77LL);
  prior.CopyPriorViaSetQuery(&x, &prior);
  EXPECT_EQ(prior.QueryInt64(3), 77);
  EXPECT_EQ(prior.QueryInt64(2), 0);
}

TEST(StreamsDataWave, Clamps) {
  struct Case {
    int key;
    long long in, out;
  } cases[] = {{1, -3, 0}, {1, 9, 2}, {2, 70000, 65536}, {2, -1, 0}, {3, 0, 1}, {3, 44100, 44100}};
  for (const Case& c : cases) {
    StreamsDataWave w;
    EXPECT_EQ(w.SetType(c.key, c.in), 0u);
    EXPECT_EQ(w.QueryInt64(c.key), c.out);
  }
  StreamsDataWave w;
  EXPECT_EQ(w.QueryInt64(1), 1);
  EXPECT_EQ(w.QueryInt64(2), 128);
  EXPECT_EQ(w.QueryInt64(3), 48000);
}

TEST(StreamsDataAnalyze, FloatFormOfOtherKeysReachesIntegerSetter) {
  StreamsDataAnalyze a;
  EXPECT_EQ(a.SetType(0, 1234.9f, 0u), 0u);
  EXPECT_EQ(a.QueryInt64(0), 1234);
  EXPECT_EQ(a.SetType(5, 1.0f, 0u), 3u);
  float v = 1;
  EXPECT_EQ(a.QueryType(0, v, 0u), 3u);
}

TEST(StreamsDataCodecFeatures, EntriesAndTexts) {
  StreamsDataCodecFeatures c;
  EXPECT_EQ(c.SetType(1, 0x61706368LL, 5u), 0u);
  EXPECT_EQ(c.QueryInt64(16), 6);
  for (unsigned i = 0; i < 5; ++i) {
    EXPECT_EQ(c.QueryInt64(1, i), 0);
    EXPECT_EQ(c.QueryInt64(7, i), 3);
    EXPECT_EQ(c.QueryInt64(14, i), -1);
  }
  EXPECT_EQ(c.SetType(1, 1LL, 1024u), 8u);
  EXPECT_EQ(c.SetType(1, 1LL, 1023u), 0u);
  EXPECT_EQ(c.QueryInt64(16), 1024);
  EXPECT_EQ(c.SetType(9, 3LL, 0u), 8u);
  EXPECT_EQ(c.QueryInt64(9, 0u), 0);
  long long n = 0;
  EXPECT_EQ(c.QueryType(16, n, 1u), 8u);
  EXPECT_EQ(c.QueryType(16, n, 0u), 0u);
  EXPECT_EQ(n, 1024);
  StreamsPath text("library not found");
  EXPECT_EQ(c.SetType(17, text, 2u), 0u);
  EXPECT_EQ(c.QueryInt64(18), 3);
  StreamsDataCodecFeatures grow;
  EXPECT_EQ(grow.SetType(8, 1LL, 2u), 3u);
  EXPECT_EQ(grow.QueryInt64(16), 3);
  StreamsDataCodecFeatures copy;
  EXPECT_EQ(copy.Set(c), 0u);
  EXPECT_EQ(copy.QueryInt64(18), 3);
  copy += c;
  EXPECT_EQ(copy.QueryInt64(16), 1024);  // never beyond the cap
  EXPECT_EQ(copy.QueryInt64(18), 6);
}

TEST(StreamsDataPack, PreferredList) {
  StreamsDataPack p;
  EXPECT_EQ(p.QueryInt64(1), -1);
  long long v = 0;
  EXPECT_EQ(p.QueryType(1, v, 3u), 8u);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(p.QueryType(2, v, 3u), 8u);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(p.SetType(2, 0x61706368LL, 1u), 0u);
  EXPECT_EQ(p.QueryInt64(3), 2);
  EXPECT_EQ(p.QueryInt64(1, 0u), -1);
  EXPECT_EQ(p.SetType(1, 1LL, 1024u), 8u);
  EXPECT_EQ(p.SetType(3, 5LL), 3u);
  StreamsDataPack q(p);
  EXPECT_TRUE(q == p);
  q.SetType(1, 4LL, 1u);
  EXPECT_TRUE(q != p);
}

}  // namespace
