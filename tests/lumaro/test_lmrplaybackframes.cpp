// The playback engine's frame pools: who may take which frame, oldest first,
// skipping, flushing and strict order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lmrplaybackengine.h"

namespace {

using Pool = EnginePlayback::FrameArray;

// Fills frame i for bits and closes it ready with the given id, as a
// producer does; frames are filled in index order.
void Ready(Pool& pool, size_t i, uint32_t bits, long long id) {
  StreamsDataFrame* f = pool.OpenUnset(bits, false);
  ASSERT_EQ(f, pool.Frame(i));
  f->SetFrameId(id);
  pool.CloseSet(f, bits, true);
}

int IndexOf(Pool& pool, StreamsDataFrame* f) {
  for (size_t i = 0; i < pool.Count(); ++i)
    if (pool.Frame(i) == f) return int(i);
  return -1;
}

}  // namespace

TEST(PlaybackPool, FreeFramesFirstThenTheOldestReadyOneOnlyWhenEvicting) {
  Pool pool(3);
  const long long ids[] = {7, 3, 5};
  for (size_t i = 0; i < 3; ++i) Ready(pool, i, 1, ids[i]);
  EXPECT_EQ(pool.OpenUnset(1, false), nullptr) << "every frame is ready: none is free";
  StreamsDataFrame* f = pool.OpenUnset(1, true);
  EXPECT_EQ(IndexOf(pool, f), 1) << "the oldest ready frame is evicted";
  EXPECT_EQ(pool.OpenBits(1), 1u);
  EXPECT_EQ(pool.SetBits(1), 1u) << "its ready bit stays until it is closed";
  // Bit 2 sees every frame as free.
  EXPECT_EQ(IndexOf(pool, pool.OpenUnset(2, false)), 0);
}

TEST(PlaybackPool, OldestReadyFrameAndStrictOrder) {
  Pool pool(4);
  Ready(pool, 0, 1, 4);
  Ready(pool, 1, 1, 2);
  Ready(pool, 2, 1, 3);
  StreamsDataFrame* oldest = pool.OpenMinSet(1);
  EXPECT_EQ(IndexOf(pool, oldest), 1);
  // While the oldest is held, the plain form takes the next, the strict form nothing.
  EXPECT_EQ(pool.OpenMinSet2(1), nullptr);
  StreamsDataFrame* next = pool.OpenMinSet(1);
  EXPECT_EQ(IndexOf(pool, next), 2);
  pool.CloseSet(next, 1, true);
  pool.CloseSet(oldest, 1, false);
  EXPECT_EQ(IndexOf(pool, pool.OpenMinSet2(1)), 2);
  EXPECT_EQ(pool.OpenMinSet(2), nullptr) << "nothing is ready for another stage";
}

TEST(PlaybackPool, SkippingDropsOlderReadyFramesButNeverTheLast) {
  struct Case {
    long long skip;
    int opened;         // index opened
    uint32_t setAfter[3];  // bit-1 ready bits after
  } cases[] = {
      {0, 0, {1, 1, 1}},
      {1, 1, {0, 1, 1}},
      {5, 2, {0, 0, 1}},  // at most all but the newest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skip);
    for (bool strict : {false, true}) {
      Pool pool(3);
      for (size_t i = 0; i < 3; ++i) Ready(pool, i, 1, (long long)(10 + i));
      StreamsDataFrame* f = strict ? pool.OpenMinSet2(1, c.skip) : pool.OpenMinSet(1, c.skip);
      EXPECT_EQ(IndexOf(pool, f), c.opened) << strict;
      for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pool.SetBits(i), c.setAfter[i]) << strict << " frame " << i;
    }
  }
  Pool empty(3);
  EXPECT_EQ(empty.OpenMinSet(1, 4), nullptr);
}

TEST(PlaybackPool, AFrameHeldDuringAClearComesBackFreeWhateverItsHolderSays) {
  Pool pool(2);
  StreamsDataFrame* held = pool.OpenUnset(1, false);
  Ready(pool, 1, 1, 9);
  pool.ClearAll();
  EXPECT_EQ(pool.SetBits(1), 0u) << "ready frames are dropped";
  EXPECT_TRUE(pool.Flushed(0));
  EXPECT_FALSE(pool.Flushed(1));
  pool.CloseSet(held, 1, true);
  EXPECT_EQ(pool.SetBits(0), 0u) << "stale work is thrown away";
  EXPECT_EQ(pool.OpenBits(0), 0u);
  EXPECT_FALSE(pool.Flushed(0));
  // Closed once more, normally, it is ready again.
  held = pool.OpenUnset(1, false);
  pool.CloseSet(held, 1, true);
  EXPECT_EQ(pool.SetBits(IndexOf(pool, held)), 1u);
}

// The screen stage takes and gives back its frame by setting the bits under
// the pool's lock. A frame it shows while a cue clears the pool must not drop
// the next picture put into it (the cued frame would never reach the screen).
TEST(PlaybackPool, AFrameTheScreenHeldDuringAClearTakesTheNextPicture) {
  Pool pool(2);
  Ready(pool, 0, 1, 4);
  {
    VyxAutoLock g(&pool.Lock());
    pool.SetBitsLocked(0, 1, pool.SetBits(0));  // chosen for showing
  }
  pool.ClearAll();
  EXPECT_TRUE(pool.Flushed(0));
  {
    VyxAutoLock g(&pool.Lock());
    pool.SetBitsLocked(0, 0, 0);  // shown, given back
  }
  EXPECT_FALSE(pool.Flushed(0)) << "given back, it holds no stale work";
  StreamsDataFrame* f = pool.OpenUnset(1, false);
  ASSERT_EQ(f, pool.Frame(0));
  f->SetFrameId(24);
  pool.CloseSet(f, 1, true);
  EXPECT_EQ(pool.SetBits(0), 1u) << "the cued picture is ready for the screen";
}

TEST(PlaybackPool, ClosingAFrameOneDoesNotHoldChangesNothing) {
  Pool pool(2);
  Pool other(1);
  Ready(pool, 0, 1, 1);
  pool.CloseSet(pool.Frame(0), 1, false);  // ready, not held
  EXPECT_EQ(pool.SetBits(0), 1u);
  pool.CloseSet(other.Frame(0), 1, false);  // not a frame of this pool
  pool.CloseSet(nullptr, 1, true);
  StreamsDataFrame* f = pool.OpenMinSet(1);
  pool.CloseSet(f, 2, false);  // held with 1, closed with 2
  EXPECT_EQ(pool.OpenBits(0), 1u);
  EXPECT_EQ(pool.SetBits(0), 1u);
}

TEST(PlaybackPool, UnsetAllSparesHeldFramesAndTheKeptOne) {
  Pool pool(4);
  for (size_t i = 0; i < 4; ++i) Ready(pool, i, 1, (long long)i);
  pool.SetState(pool.Frame(3), 2, true);
  StreamsDataFrame* held = pool.OpenMinSet(1);  // frame 0
  pool.UnsetAll(1, pool.Frame(2));
  EXPECT_EQ(pool.SetBits(0), 1u) << "held by the stage";
  EXPECT_EQ(pool.SetBits(1), 0u);
  EXPECT_EQ(pool.SetBits(2), 1u) << "kept";
  EXPECT_EQ(pool.SetBits(3), 0u) << "every bit goes, not only the stage's";
  pool.CloseSet(held, 1, false);
  EXPECT_EQ(pool.FrameStateCount(1), 1);
}

TEST(PlaybackPool, TwoStagesOnOneFrame) {
  // A modify thread fills an out frame for both stages and hands it to the
  // DMA stage; the DMA stage lets the GUI stage have it before its transfer.
  Pool out(2);
  StreamsDataFrame* f = out.OpenUnset(3, false);
  f->SetFrameId(1);
  out.CloseSet(f, 3, 1, true);
  EXPECT_EQ(out.OpenMinSet(2), nullptr);
  StreamsDataFrame* dma = out.OpenMinSet(1);
  ASSERT_EQ(dma, f);
  out.SetState(dma, 2, true);
  StreamsDataFrame* gui = out.OpenMinSet(2);
  EXPECT_EQ(gui, f);
  EXPECT_TRUE(out.StillForStage(f, 1));
  out.CloseSet(dma, 1, false);
  EXPECT_FALSE(out.StillForStage(f, 1));
  out.CloseSet(gui, 2, false);
  EXPECT_EQ(out.SetBits(0), 0u);
  EXPECT_EQ(out.OpenBits(0), 0u);
}

TEST(PlaybackPool, TheEngineShowsEachPoolOnALine) {
  EnginePlayback engine;
  EnginePlayback::FrameArray& out = engine.QueryOutFrames();
  StreamsDataFrame* f = out.OpenUnset(3, false);
  f->SetFrameId(7);
  out.CloseSet(f, 3, 1, true);
  testing::internal::CaptureStdout();
  engine.ShowAllBuffers();
  std::fflush(stdout);
  const std::string shown = testing::internal::GetCapturedStdout();
  std::string outLine = "(7,0,1,0)";
  for (size_t i = 1; i < 10; ++i) outLine += "(0,0,0,0)";
  std::string readLine, screenLine;
  for (size_t i = 0; i < 10; ++i) readLine += "(0,0,0,0)";
  for (size_t i = 0; i < 8; ++i) screenLine += "(0,0,0,0)";
  EXPECT_EQ(shown, "read-" + readLine + "\ndma--" + outLine + "\ngui--" + outLine + "\ncomb-" + outLine +
                       "\nscrn-" + screenLine + "\n");
}
