/*
 * Tests the edit, edit status, EDL, pattern, scale and window records, which share the keyed Set
 * and Query interface and its codes: 0 for success, 3 for not handled, 8 for out of range. Several
 * hold lists that grow when an index past the end is written, up to 1024 entries, and expose their
 * length under a key of its own. Reading past the end never grows a list.
 */
#include "streamsdataedit.h"
#include "streamsdatapattern.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamsDataEdit, KeysAndClamps) {
  StreamsDataEdit e;
  EXPECT_EQ(e.QueryInt64(1), 5);
  double d = 0;
  EXPECT_EQ(e.QueryTypeDouble(10, d), 0u);
  EXPECT_EQ(d, 5.0);
  EXPECT_EQ(e.QueryInt64(10), 5);
  EXPECT_EQ(e.QueryInt64(3), 0);
  EXPECT_EQ(e.QueryInt64(4), 1);
  EXPECT_EQ(e.QueryInt64(13), 0);
  struct Case {
    int key;
    long long in;
    StreamsErr result;
    // Key 3 is clamped to 0 to 5, whereas key 5 refuses 20 and stays at 0. Key 13 is the number of
    // event flags and cannot be set directly.
    long long out;
  } cases[] = {{3, 9, 0, 5}, {3, -2, 0, 0}, {5, 20, 8, 0}, {5, 19, 0, 19}, {15, -1, 0, 0},
               {1, -4, 0, 0}, {10, 7, 0, 7}, {13, 3, 3, 0}, {12, 9, 0, 1}};
  for (const Case& c : cases) {
    StreamsDataEdit r;
    EXPECT_EQ(r.SetType(c.key, c.in), c.result) << c.key;
    EXPECT_EQ(r.QueryInt64(c.key), c.out) << c.key;
  }
  EXPECT_EQ(e.SetTypeDouble(10, 2.9), 0u);
  // The integer reader drops the fraction, so 2.9 gives 2 and not 3.
  EXPECT_EQ(e.QueryInt64(10), 2);
  // With key 5 at 9, key 20 answers 25000 over 1000, which is 25 frames per second.
  e.SetType(5, 9LL);
  VyxTimeBase tb;
  EXPECT_EQ(e.QueryType(20, tb), 0u);
  EXPECT_EQ(tb.GetFrameTimeScale(), 25000);
  EXPECT_EQ(tb.GetFrameDuration(), 1000);
}

TEST(StreamsDataEdit, EventFlags) {
  StreamsDataEdit e;
  // Writing index 3 makes four flags, with the three before it at 0; the write to index 1 further
  // down changes a flag without changing the count.
  EXPECT_EQ(e.SetType(14, 1LL, 3u), 0u);
  EXPECT_EQ(e.QueryInt64(13), 4);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(e.QueryInt64(14, i), 0);
  e.SetType(14, 1LL, 1u);
  EXPECT_EQ(e.QueryInt64(14, 1u), 1);
  EXPECT_EQ(e.QueryInt64(13), 4);
  long long v = 7;
  EXPECT_EQ(e.QueryType(14, v, 4u), 8u);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(e.SetType(14, 1LL, 1024u), 8u);
  EXPECT_EQ(e.QueryInt64(13), 4);
  EXPECT_EQ(e.SetType(3, 2LL, 99u), 0u);  // other keys ignore the index
  EXPECT_EQ(e.QueryInt64(3), 2);
  StreamsPath folder("/media/captures");
  e.SetType(8, folder);
  StreamsDataEdit f;
  EXPECT_EQ(f.Set(e), 0u);
  EXPECT_TRUE(f.QueryPath(8) == "/media/captures");
  EXPECT_EQ(f.QueryInt64(13), 4);
}

TEST(StreamsDataEditStatus, Entries) {
  StreamsDataEditStatus s;
  EXPECT_EQ(s.QueryInt64(3), -1);
  EXPECT_EQ(s.QueryInt64(4), 0);
  EXPECT_TRUE(s.QueryPath(0).QueryEmpty());
  StreamsPath done("Done");
  EXPECT_EQ(s.SetType(2, done, 4u), 0u);
  EXPECT_EQ(s.QueryInt64(4), 5);
  EXPECT_EQ(s.SetType(2, done, 1024u), 8u);
  EXPECT_EQ(s.SetType(5, done, 0u), 3u);
  EXPECT_EQ(s.SetType(2, 1LL, 6u), 3u);  // wrong form: grows, then refuses
  // Index 6 makes seven entries even though the value was refused, so a code of 3 does not mean
  // the record is unchanged.
  EXPECT_EQ(s.QueryInt64(4), 7);
  long long v = 0;
  EXPECT_EQ(s.QueryType(9, v, 0xFFFFFFFFu), 3u);
  // Key 9 is still an empty list, so even index 0 is out of range, while key 1 shares the seven
  // entries counted by key 4.
  EXPECT_EQ(s.QueryType(9, v, 0u), 8u);
  EXPECT_EQ(s.QueryType(1, v, 7u), 8u);
  EXPECT_EQ(s.SetType(0, StreamsPath("Connection failure")), 0u);
  EXPECT_TRUE(s.QueryPath(0) == "Connection failure");
  StreamsDataEditStatus t(s);
  EXPECT_TRUE(t == s);
  StreamsPath other("Failed");
  t.SetType(2, other, 4u);
  EXPECT_TRUE(t != s);
  t = s;
  EXPECT_TRUE(t == s);
  StreamsDataEditStatus two(3, 7LL);
  EXPECT_EQ(two.QueryInt64(3), 7);
}

TEST(StreamsDataEdl, EventsAndTitles) {
  StreamsDataEdl l;
  EXPECT_EQ(l.QueryInt64(2), 0);
  // Events and titles are separate lists: key 2 counts the events and key 20 the titles, so
  // growing one leaves the other alone.
  EXPECT_EQ(l.QueryInt64(20), 0);
  StreamsPath clip("A001_C002");
  EXPECT_EQ(l.SetType(4, clip, 9u), 0u);
  EXPECT_EQ(l.QueryInt64(2), 10);
  for (unsigned i = 0; i < 9; ++i) EXPECT_EQ(l.QueryInt64(13, i), 0);
  // A refused value leaves 0 in the entry, and a refused index such as 2000 below must not grow
  // the list either.
  EXPECT_EQ(l.SetType(16, 25LL, 0u), 8u);
  EXPECT_EQ(l.QueryInt64(16, 0u), 0);
  EXPECT_EQ(l.SetType(13, 1LL, 2000u), 8u);
  EXPECT_EQ(l.QueryInt64(2), 10);
  EXPECT_EQ(l.SetType(1, 1LL), 0u);
  EXPECT_EQ(l.QueryInt64(1), 1);
  StreamsDataEdl three;
  three.SetType(13, 1LL, 2u);
  StreamsPath keep("keep");
  EXPECT_EQ(three.QueryType(4, keep, 3u), 8u);
  EXPECT_TRUE(keep == "keep");
  StreamsPath title("Title"), text("REEL ONE");
  l.SetType(21, title, 0u);
  l.SetType(22, text, 0u);
  EXPECT_EQ(l.QueryInt64(20), 1);
  EXPECT_EQ(l.SetType(23, text, 0u), 3u);
  EXPECT_EQ(l.SetType(13, clip, 0u), 3u);
  StreamsDataEdl five, eight;
  five.SetType(19, 1LL, 4u);
  eight.SetType(19, 1LL, 7u);
  // The longer list has to shrink from 8 to 5 events; the flag at index 4 shows that the contents
  // came across too.
  eight = five;
  EXPECT_EQ(eight.QueryInt64(2), 5);
  EXPECT_EQ(eight.QueryInt64(19, 4u), 1);
  StreamsDataEdl copy;
  copy.Set(l);
  StreamsPath got;
  copy.QueryType(22, got, 0u);
  EXPECT_TRUE(got == "REEL ONE");
}

TEST(StreamsDataEdlFeatures, Registry) {
  StreamsDataEdlFeatures all;
  const char* readers[][2] = {{"ale", "Avid Log Exchange"}, {"flx", "Film Log EDL Exchange"}, {"fcp", "FCP Batch Capture"}};
  for (auto& r : readers) {
    StreamsDataEdlFeatures one;
    StreamsPath ext(r[0]), desc(r[1]);
    one.SetType(1, ext, 0u);
    one.SetType(2, desc, 0u);
    // Each += appends the entries of the right side: three single readers, then two from the next
    // record and none from an empty one make 5. The flag set at index 1 of that pair therefore
    // ends up at index 4.
    all += one;
  }
  StreamsDataEdlFeatures gvg;
  StreamsPath edl("edl");
  gvg.SetType(1, edl, 0u);
  gvg.SetType(1, edl, 1u);
  gvg.SetType(3, 1LL, 1u);
  all += gvg;
  all += StreamsDataEdlFeatures();
  EXPECT_EQ(all.QueryInt64(5), 5);
  EXPECT_EQ(all.QueryInt64(3, 4u), 1);
  long long v;
  // Key 5 holds the count and has no indexed form; reading it that way answers 3, writing it
  // answers 8.
  EXPECT_EQ(all.QueryType(5, v, 0u), 3u);
  EXPECT_EQ(all.QueryType(3, v, 5u), 8u);
  EXPECT_EQ(all.SetType(5, 1LL, 0u), 8u);
  EXPECT_EQ(all.SetType(3, 1LL, 1024u), 8u);
  StreamsDataEdlFeatures two(0, 5LL);
  EXPECT_EQ(two.QueryInt64(0), 5);
}

TEST(StreamsDataPattern, Records) {
  StreamsDataPattern p;
  EXPECT_EQ(p.QueryInt64(1), 16);
  EXPECT_EQ(p.QueryColor(4), StreamsColor());
  StreamsColor red(255, 0, 0, StreamsColorSpace_RGB8);
  p.SetType(2, red);
  EXPECT_EQ(p.QueryColor(2), red);
  StreamsColor out;
  // The plain QueryType refuses colours here although QueryColor has just returned one, so callers
  // must go through QueryColor.
  EXPECT_EQ(p.QueryType(2, out), 3u);
  StreamsDataPattern q(p);
  EXPECT_EQ(q.QueryColor(2), red);

  StreamsDataScale s;
  s.SetType(7, 5LL);
  EXPECT_EQ(s.QueryInt64(7), 1);
  s.SetType(4, StreamsRect(1, 2, 3, 4));
  // Reset puts the switch at key 7 back to 0 but leaves the rectangle at key 4 in place.
  s.Reset();
  EXPECT_EQ(s.QueryInt64(7), 0);
  EXPECT_EQ(s.QueryRect(4), StreamsRect(1, 2, 3, 4));
  // The constructor takes pairs of key and value, and keys not named keep their default of 0.
  StreamsDataScale two(7, 1LL, 1, 1LL);
  for (int k : {1, 7}) EXPECT_EQ(two.QueryInt64(k), 1);
  for (int k : {2, 3, 5, 8}) EXPECT_EQ(two.QueryInt64(k), 0);

  StreamsDataWindow w;
  EXPECT_EQ(w.QueryInt64(7), 1);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(w.QueryInt64(k), 0);
  w.SetType(6, static_cast<long long>(0x42475241));
  StreamsDataWindow w2;
  w2.Set(w);
  EXPECT_EQ(w2.QueryInt64(6), 0x42475241);

  StreamsDataVideoImagePatternFeatures f;
  EXPECT_EQ(f.SetType(2, 5LL, 3u), 0u);
  EXPECT_EQ(f.QueryInt64(11), 4);
  for (unsigned i = 0; i < 3; ++i) {
    // Entries created to fill a gap are not all zeros: key 2 starts at -1 and key 1 at 0.
    EXPECT_EQ(f.QueryInt64(2, i), -1);
    EXPECT_EQ(f.QueryInt64(1, i), 0);
  }
  long long v = 0;
  EXPECT_EQ(f.QueryType(1, v, 4u), 8u);
  EXPECT_EQ(f.SetType(1, 1LL, 1024u), 8u);
  StreamsPath name("Color Bars 100");
  f.SetType(5, name, 0u);
  StreamsDataVideoImagePatternFeatures g;
  g.Set(f);
  StreamsPath got;
  g.QueryType(5, got, 0u);
  EXPECT_TRUE(got == "Color Bars 100");
}

}  // namespace
