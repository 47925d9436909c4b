/*
 * Exercises StreamsColor and StreamsRect as plain values. Colours are built in one colour space
 * and queried in another, which covers clamping, the default alpha, conversion and comparison with
 * a tolerance. Rectangles are checked for keeping their edges in order whichever setter is used,
 * and for treating right and bottom as exclusive.
 */
#include "streamscolor.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamsColor, SetClampsAndPicksAlpha) {
  StreamsColor c(300.0, -5.0, 10.0, StreamsColorSpace_RGB8);
  double a, b, d, e;
  StreamsColorSpace s;
  c.Query(a, b, d, e, &s);
  EXPECT_EQ(a, 255);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(d, 10);
  EXPECT_EQ(e, 255);
  EXPECT_EQ(s, StreamsColorSpace_RGB8);
  // The integer constructor sets alpha to 255 even in a 10-bit space, while the double constructor
  // below picks that space's full scale, 1023.
  StreamsColor i3(1, 2, 3, StreamsColorSpace_RGB10);
  i3.Query(a, b, d, e, &s);
  EXPECT_EQ(e, 255);
  StreamsColor d3(1.0, 2.0, 3.0, StreamsColorSpace_RGB10);
  d3.Query(a, b, d, e, &s);
  EXPECT_EQ(e, 1023);
  // Space 11 is not a valid one, and the colour falls back to the default instead of keeping the
  // components.
  StreamsColor bad(1.0, 2.0, 3.0, static_cast<StreamsColorSpace>(11));
  EXPECT_EQ(bad, StreamsColor());
}

TEST(StreamsColor, Conversions) {
  struct Case {
    double in[3];
    StreamsColorSpace from, to;
    int out[3];
  } cases[] = {
      {{16, 16, 16}, StreamsColorSpace_RGB8Video, StreamsColorSpace_RGB8, {0, 0, 0}},
      {{239, 239, 239}, StreamsColorSpace_RGB8Video, StreamsColorSpace_RGB8, {255, 255, 255}},
      {{255, 255, 255}, StreamsColorSpace_RGB8, StreamsColorSpace_YUV10, {959, 502, 502}},
      {{0, 0, 0}, StreamsColorSpace_RGB8, StreamsColorSpace_YUV10, {64, 502, 502}},
      {{255, 255, 255}, StreamsColorSpace_RGB8, StreamsColorSpace_YUV8Full, {255, 128, 128}},
      {{1023, 0, 0}, StreamsColorSpace_RGB10, StreamsColorSpace_RGB8, {255, 0, 0}},
      {{64, 501.5, 501.5}, StreamsColorSpace_YUV10, StreamsColorSpace_RGB8, {0, 0, 0}},
      {{959, 501.5, 501.5}, StreamsColorSpace_YUV10, StreamsColorSpace_RGB8, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    StreamsColor col(c.in[0], c.in[1], c.in[2], c.from);
    // No case expects -1, so a component that Query fails to write shows up as a mismatch.
    int o[3] = {-1, -1, -1};
    col.Query(o[0], o[1], o[2], c.to);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(o[k], c.out[k]) << c.from << "->" << c.to << " comp " << k;
  }
  // Equal components of 0.5 mean mid luma with neutral chroma, so the same grey must come back as
  // RGB, with no rounding to hide an error.
  StreamsColor grey(0.5, 0.5, 0.5, StreamsColorSpace_YUVFloat);
  double r, g, b;
  grey.Query(r, g, b, StreamsColorSpace_RGBFloat);
  EXPECT_NEAR(r, 0.5, 1e-12);
  EXPECT_NEAR(g, 0.5, 1e-12);
  EXPECT_NEAR(b, 0.5, 1e-12);
  // Asking for an invalid space must leave the caller's values alone, in the array form and the
  // integer form alike.
  double arr[4] = {7, 7, 7, 7};
  grey.Query(arr, static_cast<StreamsColorSpace>(11));
  EXPECT_EQ(arr[0], 7);
  int i0 = 7, i1 = 7, i2 = 7;
  grey.Query(i0, i1, i2, static_cast<StreamsColorSpace>(-1));
  EXPECT_EQ(i0, 7);
}

TEST(StreamsColor, Equality) {
  StreamsColor a(0.1, 0.2, 0.3, StreamsColorSpace_RGBFloat);
  // Each component is off by 0.00005, which the comparison tolerates; equal numbers in another
  // colour space still differ.
  StreamsColor b(0.10005, 0.20005, 0.30005, StreamsColorSpace_RGBFloat);
  StreamsColor c(0.1, 0.2, 0.3, StreamsColorSpace_YUVFloat);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a != c);
  StreamsColor d;
  d = a;
  EXPECT_EQ(d, a);
}

TEST(StreamsRect, OrderingAndQueries) {
  StreamsRect r(10, 20, 0, 5);
  EXPECT_EQ(r, StreamsRect(0, 5, 10, 20));
  EXPECT_EQ(r.QueryWidth(), 10);
  EXPECT_EQ(r.QueryHeight(), 15);
  // Right and bottom lie outside the rectangle, so x = 10 is out while the corner (0, 5) is in. A
  // rectangle still lies within itself.
  EXPECT_FALSE(r.QueryWithin(10, 6));
  EXPECT_TRUE(r.QueryWithin(0, 5));
  EXPECT_TRUE(r.QueryWithin(StreamsRect(0, 5, 10, 20)));
  EXPECT_FALSE(r.QueryWithin(StreamsRect(0, 5, 11, 20)));
  StreamsRect u(0, 0, 10, 10);
  // The new corner lies past the old right and bottom edges of 10, so the edges are swapped into
  // order rather than left inverted.
  u.SetUpperLeft(50, 50);
  EXPECT_EQ(u, StreamsRect(10, 10, 50, 50));
  StreamsRect rel;
  rel.SetRel(5, 6, 10, 20);
  EXPECT_EQ(rel, StreamsRect(5, 6, 15, 26));
  rel.ZeroBase();
  EXPECT_EQ(rel, StreamsRect(0, 0, 10, 20));
  rel.Delta(-3, 4);
  EXPECT_EQ(rel, StreamsRect(-3, 4, 7, 24));
  // Only the low 32 bits of each value count: 0x100000005 becomes 5, and the pair 5, 1 is then
  // sorted to 1, 5.
  rel.SetX(static_cast<long long>(0x100000005LL), static_cast<long long>(1));
  EXPECT_EQ(rel.QueryLeft(), 1);
  EXPECT_EQ(rel.QueryRight(), 5);
  // The width of 4000000000 does not fit a 32-bit int, hence the 64-bit query.
  StreamsRect wide(-2000000000, 0, 2000000000, 1);
  EXPECT_EQ(wide.QueryWidth64(), 4000000000LL);
  int l = 0, t = 0, w = 0, h = 0;
  StreamsRect(1, 2, 4, 8).QueryRel(&l, &t, &w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 6);
  int right = 99;
  StreamsRect p(1, 2, 3, 4);
  // A null pointer means that edge keeps its value.
  p.Set(nullptr, nullptr, &right, nullptr);
  EXPECT_EQ(p, StreamsRect(1, 2, 99, 4));
}

TEST(StreamsRect, ClipAndUnion) {
  struct Case {
    StreamsRect in, to, out;
    // Tells whether any area is left. A rectangle wholly outside collapses onto the nearest
    // corner, and one of zero height reports false although its edges do not change.
    bool ok;
  } cases[] = {
      {StreamsRect(-10, -10, 5, 5), StreamsRect(0, 0, 100, 100), StreamsRect(0, 0, 5, 5), true},
      {StreamsRect(200, 200, 300, 300), StreamsRect(0, 0, 100, 100), StreamsRect(100, 100, 100, 100), false},
      {StreamsRect(10, 10, 20, 20), StreamsRect(0, 0, 100, 100), StreamsRect(10, 10, 20, 20), true},
      {StreamsRect(0, 50, 100, 50), StreamsRect(0, 0, 100, 100), StreamsRect(0, 50, 100, 50), false},
  };
  for (Case& c : cases) {
    StreamsRect r = c.in;
    EXPECT_EQ(r.Clip(c.to), c.ok);
    EXPECT_EQ(r, c.out);
  }
  StreamsRect a(0, 0, 10, 10);
  a.Union(StreamsRect(-5, 3, 4, 20));
  EXPECT_EQ(a, StreamsRect(-5, 0, 10, 20));
}

}  // namespace
