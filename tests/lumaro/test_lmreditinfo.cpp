// The edit information record: defaults, the constructors by change kind,
// durations and copies.
#include <gtest/gtest.h>

#include "lmreditinfo.h"

namespace {

// Shared by the fresh and the reset record, so both must meet the same defaults. Positions use -1
// for unset, which leaves frame 0 usable as a real position.
void ExpectReset(const LmrEditInfo& info) {
  EXPECT_EQ(info.source(), 0);
  EXPECT_EQ(info.changed(), 0);
  EXPECT_EQ(info.genre(), 5);
  EXPECT_EQ(info.mode(), 3);
  EXPECT_TRUE(info.filePath().isEmpty());
  EXPECT_EQ(info.videoFcc(), 0u);
  EXPECT_EQ(info.mediaIn(), -1);
  EXPECT_EQ(info.mediaOut(), -1);
  EXPECT_EQ(info.markIn(), -1);
  EXPECT_EQ(info.markOut(), -1);
  EXPECT_EQ(info.current(), -1);
  EXPECT_FALSE(info.mouseDrag());
  EXPECT_TRUE(info.dropFrame());
  EXPECT_EQ(info.timeBase(), VyxTimeBase(30000, 1001));
  EXPECT_EQ(info.enabledFlags(), 0u);
}

TEST(LmrEditInfo, DefaultRecordAndReset) {
  LmrEditInfo info;
  ExpectReset(info);
  // Both ends count, so two unset marks give -1 - (-1) + 1 = 1: an empty record reports a duration
  // of 1, not 0.
  EXPECT_EQ(info.markDuration(), 1);
  EXPECT_EQ(info.mediaDuration(), 1);
  info.setMarkIn(4);
  info.setFilePath(QStringLiteral("/x.mov"));
  info.setDropFrame(false);
  info.reset();
  ExpectReset(info);
}

TEST(LmrEditInfo, ShortConstructorByChangeKind) {
  struct Case {
    int changed;
    long long a, b;
    long long markIn, markOut, current;
  };
  // The kind decides where the first value goes: 3 and 5 to the mark in, 4 to the mark out, 7 to
  // the current position. Only 6 uses both values; 9 and 1 use neither. In the row for 4, 200
  // becomes the mark out and 300 is dropped.
  const Case cases[] = {
      {3, 100, 200, 100, -1, -1}, {4, 200, 300, -1, 200, -1}, {5, 100, 200, 100, -1, -1},
      {6, 100, 200, 100, 200, -1}, {7, 42, 9, -1, -1, 42},     {9, 100, 200, -1, -1, -1},
      {1, 100, 200, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changed);
    LmrEditInfo info(2, c.changed, c.a, c.b);
    EXPECT_EQ(info.source(), 2);
    EXPECT_EQ(info.changed(), c.changed);
    EXPECT_EQ(info.markIn(), c.markIn);
    EXPECT_EQ(info.markOut(), c.markOut);
    EXPECT_EQ(info.current(), c.current);
    EXPECT_EQ(info.mode(), 3);
    EXPECT_EQ(info.mediaIn(), -1);
  }
}

TEST(LmrEditInfo, FullAndModeConstructors) {
  LmrEditInfo full(3, 1, 1, 0, QStringLiteral("/clips/a.mov"), 0, 99, 30, 60, false, VyxTimeBase(25000, 1000));
  EXPECT_EQ(full.source(), 3);
  EXPECT_EQ(full.changed(), 1);
  EXPECT_EQ(full.genre(), 1);
  EXPECT_EQ(full.mode(), 0);
  EXPECT_EQ(full.filePath(), QStringLiteral("/clips/a.mov"));
  EXPECT_EQ(full.mediaIn(), 0);
  EXPECT_EQ(full.mediaOut(), 99);
  EXPECT_EQ(full.markIn(), 30);
  EXPECT_EQ(full.markOut(), 60);
  // No current position is passed; it starts at the mark in.
  EXPECT_EQ(full.current(), 30);
  EXPECT_FALSE(full.dropFrame());
  EXPECT_EQ(full.timeBase(), VyxTimeBase(25000, 1000));

  // With three arguments the last is the mode; with four, as in the test above, the third is a
  // position.
  LmrEditInfo mode(5, 2, 1);
  EXPECT_EQ(mode.source(), 5);
  EXPECT_EQ(mode.changed(), 2);
  EXPECT_EQ(mode.mode(), 1);
  EXPECT_EQ(mode.markIn(), -1);
  EXPECT_EQ(mode.genre(), 5);
}

TEST(LmrEditInfo, DurationsCountBothEnds) {
  LmrEditInfo info;
  info.setMarkIn(10);
  info.setMarkOut(19);
  EXPECT_EQ(info.markDuration(), 10);
  info.setMarkIn(100);
  info.setMarkDuration(25);
  // Setting a duration keeps the in point and moves the out point: 100 + 25 - 1 = 124.
  EXPECT_EQ(info.markOut(), 124);
  info.setMediaIn(0);
  info.setMediaDuration(25);
  EXPECT_EQ(info.mediaOut(), 24);
  EXPECT_EQ(info.mediaDuration(), 25);
  info.setEnabledFlags(0x6);
  EXPECT_TRUE(info.isEnabled(0x2));
  // One shared bit is enough: 0xD and 0x6 meet in 0x4, while 0x9 and 0x6 share none.
  EXPECT_TRUE(info.isEnabled(0x9 | 0x4));
  EXPECT_FALSE(info.isEnabled(0x9));
}

TEST(LmrEditInfo, CopiesHoldEveryField) {
  // Every field ends up different from its default, so one that a copy skips shows up below.
  LmrEditInfo a(1, 8, 2, 2, QStringLiteral("/p/\u00e9t\u00e9.mov"), 5, 6, 7, 8, false, VyxTimeBase(60000, 1001));
  a.setVideoFcc(0x61706368);
  // Differs from the mark in of 7, so a copy that derived the current position from the mark would
  // fail.
  a.setCurrent(3);
  a.setMouseDrag(true);
  a.setEnabledFlags(0xF0);
  LmrEditInfo copied(a);
  // Built first and assigned afterwards, so that the assignment operator runs and not the copy
  // constructor.
  LmrEditInfo assigned;
  assigned = a;
  for (const LmrEditInfo* b : {&copied, &assigned}) {
    EXPECT_EQ(b->source(), 1);
    EXPECT_EQ(b->changed(), 8);
    EXPECT_EQ(b->genre(), 2);
    EXPECT_EQ(b->mode(), 2);
    EXPECT_EQ(b->filePath(), a.filePath());
    EXPECT_EQ(b->videoFcc(), 0x61706368u);
    EXPECT_EQ(b->mediaIn(), 5);
    EXPECT_EQ(b->mediaOut(), 6);
    EXPECT_EQ(b->markIn(), 7);
    EXPECT_EQ(b->markOut(), 8);
    EXPECT_EQ(b->current(), 3);
    EXPECT_TRUE(b->mouseDrag());
    EXPECT_FALSE(b->dropFrame());
    EXPECT_EQ(b->timeBase(), VyxTimeBase(60000, 1001));
    EXPECT_EQ(b->enabledFlags(), 0xF0u);
  }
}

}  // namespace
