// Frames through the video output: intake into the queues, hand-over to the
// muxer's frames, completion, skips and refusals, pulldown, Busy and Flush,
// and a frame that reaches the device's playout ring.
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <memory>

#include "votestutil.h"
#include "zkr4card.h"

using namespace votest;
using QLW::Mux::Brisa::FrameOut;

namespace {

// Drives a video output through a test muxer and checks what becomes of each frame handed to
// BandDecompress. The fixture opens the output in a 525-line mode and starts it, and Record builds
// the request that each test then alters. Frames wait in the output's queues until the test steps
// the muxer with RunFrameCycle, pulls one itself with FrameNew, or calls Flush. Their ends arrive
// through the Completed callback, which appends to the running fixture's list by way of a global
// pointer. Most checks therefore compare queue contents, completion order and the cancelled flag.
struct Completion {
  int64_t value;
  int16_t result;
  uint8_t cancelled;
};
// The callback receives only the record, so the list it writes to has to be reachable from a
// global. SetUp points it at the fixture's own vector, and TearDown clears it only after the base
// teardown, so completions that run while the output closes still have a list.
std::vector<Completion>* gCompleted = nullptr;

void Completed(DecompressRecord* r) { gCompleted->push_back({r->frameTime.value, r->result, r->cancelled}); }

// A clock for the video output's waits on which every sleep ends at once.
uint64_t gNowNs = 1;
uint64_t Now() { return gNowNs; }
// Moves the clock forward to the wanted time and leaves it alone for a time already past, so the
// clock cannot run backwards.
void SleepUntil(uint64_t t) {
  if (t > gNowNs) gNowNs = t;
}

class Frames : public VideoOutputTest {
protected:
  void SetUp() override {
    VideoOutputTest::SetUp();
    gCompleted = &completed;
    TestMuxer& m = MakeMuxer();
    m.applySettings = true;
    // The muxer exists and has applySettings set before the output is opened, and the mode is
    // chosen before Begin. A failed ASSERT leaves SetUp at that point, which is why TearDown tests
    // vo before ending it.
    ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
    ASSERT_EQ(QTVideoOutputSetDisplayMode(vo, IdOf("525i29.97   8 Bit")), 0);
    ASSERT_EQ(QTVideoOutputBegin(vo), 0);
    // aligned_alloc wants a size that is a multiple of the alignment: 1440 * 486 = 699840 = 64 *
    // 10935. The bytes start out unset, so a test that compares pixels has to fill them or supply
    // its own buffer.
    picture.reset(static_cast<uint8_t*>(std::aligned_alloc(64, kBytes)));
  }
  void TearDown() override {
    if (vo) QTVideoOutputEnd(vo);
    VideoOutputTest::TearDown();
    VyxSetClockSource(nullptr, nullptr);
    gCompleted = nullptr;
  }
  // Looks the mode's id up by its exact name, inner spaces included. The first match wins, and 0
  // means that no entry has the name.
  int IdOf(const std::string& name) {
    for (const auto& e : Object().outputInfoList)
      if (name == e.second.name) return e.first;
    return 0;
  }
  // A 720x486 2vuy frame of the given time (scale 30000, duration 1001).
  DecompressRecord Record(int64_t frame, bool scheduled, Fixed rate = 65536) {
    DecompressRecord r;
    // Zeroing first leaves each field not assigned below null or 0, among them the time base,
    // which a test sets itself when it needs one.
    std::memset(&r, 0, sizeof r);
    r.frameTime.value = frame * 1001;
    r.frameTime.scale = 30000;
    r.frameTime.duration = 1001;
    // The rate is 16.16 fixed point, so the default 65536 is normal speed and 2 * 65536 is double
    // speed.
    r.frameTime.rate = rate;
    r.completionCallback = Completed;
    r.sourceData = picture.get();
    r.sourceSize = kBytes;
    r.sourceRowBytes = 1440;
    r.sourceWidth = 720;
    r.sourceHeight = 486;
    r.sourceFormat = VyxFourCC("2vuy");
    r.isAsync = 1;
    r.isImmediate = scheduled ? 0 : 1;
    r.repeatCount = 1;
    r.ioChannelCount = 1;
    r.playDirection = 1;
    return r;
  }
  // Reads the queue front to back and divides by the 1001 duration, so the result is a list of
  // frame numbers in the order they will go out.
  std::vector<int64_t> PendingTimes() {
    std::vector<int64_t> out;
    for (DecompressRecord* r : Object().pendingQ_) out.push_back(r->frameTime.value / 1001);
    return out;
  }

  static const size_t kBytes = 1440 * 486;
  // Memory from aligned_alloc has to be released with free, not with delete.
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> picture;
  std::vector<Completion> completed;
};

TEST_F(Frames, ImmediateFramesGoInQueueOrderAndCompleteWhenCopied) {
  for (int i = 0; i < 3; ++i) {
    // The record is a local that dies at the end of each pass, before the muxer runs. What waits
    // in the queue must therefore be the output's own copy of it.
    DecompressRecord r = Record(i, false);
    ASSERT_EQ(Object().BandDecompress(&r), 0);
  }
  EXPECT_TRUE(completed.empty());
  EXPECT_TRUE(Object().Busy());
  for (int i = 0; i < 3; ++i) {
    muxer->RunFrameCycle();
    // One cycle completes exactly one frame, so the count follows the loop: 1, 2, 3.
    ASSERT_EQ(completed.size(), size_t(i + 1));
    EXPECT_EQ(completed[size_t(i)].value, i * 1001);
    EXPECT_EQ(completed[size_t(i)].cancelled, 0);
  }
  const std::vector<QLW::Mux::Brisa::FrameLog> frames = muxer->TakeFrames();
  ASSERT_EQ(frames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Sequence numbers start at 1. State 2 marks an immediate frame, while the next test shows 3
    // for a scheduled frame and 1 when nothing may go yet.
    EXPECT_EQ(frames[i].sequence, i + 1);
    EXPECT_EQ(frames[i].state, 2u);
    EXPECT_EQ(frames[i].pixelFormat, VyxFourCC("2vuy"));
    EXPECT_EQ(frames[i].time.value, int64_t(i) * 1001);
  }
  muxer->RunFrameCycle();  // the last one completes
  EXPECT_FALSE(Object().Busy());
  // All 60 records are back on the free list, so completing a frame returns its record.
  EXPECT_EQ(Object().freeQ_.size(), 60u);
}

TEST_F(Frames, ATooEarlyScheduledFrameHoldsWhileAnImmediateOneGoesFirst) {
  TimeBase tb = NewTimeBase();
  SetTimeBaseValue(tb, 0, 30000);
  Object().SetTimeBase(tb);
  DecompressRecord early = Record(10, true);
  // The frame is timed against this base, which stands still at 0, while the frame is due at 10 *
  // 1001 = 10010.
  early.frameTime.base = tb;
  ASSERT_EQ(Object().BandDecompress(&early), 0);
  DecompressRecord now = Record(0, false);
  ASSERT_EQ(Object().BandDecompress(&now), 0);
  FrameOut frame;
  // The immediate frame was queued second but is handed out first, because the scheduled one is
  // not yet due.
  Object().FrameNew(&frame);
  EXPECT_EQ(frame.state, 2u);
  FrameOut second;
  Object().FrameNew(&second);
  EXPECT_EQ(second.state, 1u);  // held
  // Being held does not take the record out of the queue, so a later FrameNew can offer it again.
  EXPECT_EQ(Object().pendingQ_.size(), 1u);
  // 1.5 durations ahead it may go.
  SetTimeBaseValue(tb, 10 * 1001 - 1501, 30000);
  // The base now reads 10010 - 1501 = 8509. The frame is 1501 units ahead, just inside 1.5 * 1001
  // = 1501.5, and is released.
  FrameOut third;
  Object().FrameNew(&third);
  EXPECT_EQ(third.state, 3u);
  // The output lets go of the time base before it is disposed of. The two frames taken by hand are
  // completed by hand, since no muxer cycle does it here.
  Object().SetTimeBase(nullptr);
  Object().FrameComplete(&frame);
  Object().FrameComplete(&third);
  DisposeTimeBase(tb);
}

TEST_F(Frames, BusyAndFlush) {
  EXPECT_FALSE(Object().Busy());
  EXPECT_EQ(Object().Flush(), 0);  // nothing queued: no wait
  DecompressRecord a = Record(0, true), b = Record(1, true);
  ASSERT_EQ(Object().BandDecompress(&a), 0);
  ASSERT_EQ(Object().BandDecompress(&b), 0);
  EXPECT_TRUE(Object().Busy());
  muxer->SetDeviceGone(true);
  // With the device gone the output reports itself idle although both frames are still queued.
  // They stay there, as the Flush below cancels exactly these two.
  EXPECT_FALSE(Object().Busy());
  muxer->SetDeviceGone(false);
  EXPECT_EQ(Object().Flush(), 0);
  ASSERT_EQ(completed.size(), 2u);
  // Flush runs the callback of each frame it drops, with cancelled set, so the owner of the
  // picture still learns that it is finished with.
  for (const Completion& c : completed) EXPECT_EQ(c.cancelled, 1);
  EXPECT_FALSE(Object().Busy());
  EXPECT_EQ(Object().freeQ_.size(), 60u);
}

TEST_F(Frames, DeviceGoneAndDeviceErrorRefuseFrames) {
  DecompressRecord r = Record(0, true);
  muxer->SetDeviceGone(true);
  EXPECT_EQ(Object().BandDecompress(&r), -200);
  muxer->SetDeviceGone(false);
  // The device is brought back before the error is set, so each refusal is seen alone with its own
  // code.
  muxer->SetDeviceError(5);
  EXPECT_EQ(Object().BandDecompress(&r), -50);
}

TEST_F(Frames, APictureShortOfItsRowsOrWithoutRowsIsRefused) {
  // The size needed is rows times row bytes: 2880 * 486 = 1399680 is twice what the buffer holds,
  // so that case fails. The size check covers an unlisted format too, and the ProRes case fails
  // with a different code because the output cannot take the format.
  struct Case {
    const char* name;
    uint32_t size, rowBytes, width, height;
    bool data;
    OSType format;
    int32_t result;
  } cases[] = {
      {"whole", kBytes, 1440, 720, 486, true, VyxFourCC("2vuy"), 0},
      {"last row unpadded", 1440 * 485 + 1440, 1440, 720, 486, true, VyxFourCC("2vuy"), 0},
      {"one byte short", kBytes - 1, 1440, 720, 486, true, VyxFourCC("2vuy"), codecSizeErr},
      {"rows past the data", kBytes, 2880, 720, 486, true, VyxFourCC("2vuy"), codecSizeErr},
      {"no rows", kBytes, 1440, 720, 0, true, VyxFourCC("2vuy"), codecSizeErr},
      {"no width", kBytes, 1440, 0, 486, true, VyxFourCC("2vuy"), codecSizeErr},
      {"no data", kBytes, 1440, 720, 486, false, VyxFourCC("2vuy"), codecSizeErr},
      {"unknown format short", 100, 1440, 720, 486, true, VyxFourCC("yuvs"), codecSizeErr},
      {"prores on an output without it", kBytes, 0, 720, 486, true, VyxFourCC("apch"), paramErr},
  };
  for (const Case& c : cases) {
    DecompressRecord r = Record(0, false);
    r.sourceSize = c.size;
    r.sourceRowBytes = c.rowBytes;
    r.sourceWidth = c.width;
    r.sourceHeight = c.height;
    r.sourceFormat = c.format;
    if (!c.data) r.sourceData = nullptr;
    EXPECT_EQ(Object().BandDecompress(&r), c.result) << c.name;
    // A cycle after each case takes an accepted picture off the queue before the next one is
    // offered.
    muxer->RunFrameCycle();
  }
  // Only the two whole pictures went on and completed.
  muxer->RunFrameCycle();
  // The seven refused pictures did not run the callback; the caller learns of them from the return
  // value alone. A refusal for want of a free record, tested further down, does run it.
  EXPECT_EQ(completed.size(), 2u);
}

TEST_F(Frames, AtDoubleRateEveryOtherFrameIsSkippedAndCarried) {
  for (int i = 0; i < 4; ++i) {
    DecompressRecord r = Record(i, true, 2 * 65536);
    ASSERT_EQ(Object().BandDecompress(&r), 0);
    // The decision is written back into the caller's own record: repeatCount stays 1 for a shown
    // frame and becomes 0 for a skipped one.
    EXPECT_EQ(r.repeatCount, i % 2 == 0 ? 1u : 0u) << i;
  }
  EXPECT_EQ(PendingTimes(), (std::vector<int64_t>{0, 2}));
  EXPECT_EQ(Object().skippedQ_.size(), 1u);  // frame 3 waits for the next shown frame
  // Frame 2 is at the back of the queue and carries frame 1, which was skipped before it. A
  // skipped frame travels with the next shown one.
  DecompressRecord* second = Object().pendingQ_.back();
  ASSERT_EQ(second->skipCount, 1u);
  EXPECT_EQ(second->skippedFrames[0]->frameTime.value, 1 * 1001);
  for (int i = 0; i < 3; ++i) muxer->RunFrameCycle();
  // Frame 0, then frame 2 with the skipped frame 1.
  ASSERT_EQ(completed.size(), 3u);
  EXPECT_EQ(completed[0].value, 0);
  // The carried frame completes just before its carrier, which keeps the callbacks in time order.
  // It counts as done, not cancelled. Frame 3 has no carrier yet, so it is missing from the list.
  EXPECT_EQ(completed[1].value, 1 * 1001);
  EXPECT_EQ(completed[2].value, 2 * 1001);
  for (const Completion& c : completed) EXPECT_EQ(c.cancelled, 0);
}

TEST_F(Frames, TheThirdContiguousSkipIsShown) {
  // At four times the rate three frames in four fall between output frames.
  for (int i = 0; i < 4; ++i) {
    DecompressRecord r = Record(i, true, 4 * 65536);
    ASSERT_EQ(Object().BandDecompress(&r), 0);
  }
  // Frame 0 is shown and 1 and 2 are skipped. Frame 3 would be the third skip in a row, so it is
  // shown instead and carries the two before it. Its time, 3 * 1001 = 3003, is the number in the
  // log line.
  EXPECT_EQ(PendingTimes(), (std::vector<int64_t>{0, 3}));
  EXPECT_TRUE(Logged("Error: we've skipped too many contiguous frames. Marking frame 3003 as non-skip."));
  EXPECT_EQ(Object().pendingQ_.back()->skipCount, 2u);
}

TEST_F(Frames, ARefusedFrameKeepsTheSkippedCopiesItWouldHaveCarried) {
  DecompressRecord shown = Record(0, true, 2 * 65536), skipped = Record(1, true, 2 * 65536);
  ASSERT_EQ(Object().BandDecompress(&shown), 0);
  ASSERT_EQ(Object().BandDecompress(&skipped), 0);
  ASSERT_EQ(Object().skippedQ_.size(), 1u);
  // No free record left.
  std::list<DecompressRecord*> spare;
  // Swapping with an empty list takes the whole free list away, so the next intake finds no record
  // to copy into. The skipped frame already holds its record and is not affected.
  spare.swap(Object().freeQ_);
  DecompressRecord refused = Record(2, true, 2 * 65536);
  EXPECT_EQ(Object().BandDecompress(&refused), -8975);
  ASSERT_EQ(completed.size(), 1u);
  // This refusal is reported twice over, as the return value and through the callback with the
  // same code.
  EXPECT_EQ(completed[0].value, 2 * 1001);
  EXPECT_EQ(completed[0].result, -8975);
  // The copy must stay in the skipped queue. Had it gone with the refused frame, its completion
  // would be lost.
  EXPECT_EQ(Object().skippedQ_.size(), 1u);
  Object().freeQ_.swap(spare);
  // Offered again, the frame carries the skipped copy, whose completion runs.
  DecompressRecord again = Record(2, true, 2 * 65536);
  ASSERT_EQ(Object().BandDecompress(&again), 0);
  EXPECT_EQ(Object().pendingQ_.back()->skipCount, 1u);
  EXPECT_EQ(Object().Flush(), 0);
  int skippedCompletions = 0;
  // The comparison adds 1 for each completion of frame 1. Exactly one is wanted: none would mean a
  // lost frame, two a double release.
  for (const Completion& c : completed) skippedCompletions += c.value == 1 * 1001;
  EXPECT_EQ(skippedCompletions, 1);
}

TEST_F(Frames, PulldownPhasesOfA2398SourceOn2997) {
  std::vector<uint32_t> phases;
  for (int i = 0; i < 5; ++i) {
    DecompressRecord r = Record(i, true);
    // The duration stays 1001, so a scale of 24000 makes this 24000/1001, about 23.98 frames a
    // second.
    r.frameTime.scale = 24000;
    r.frameTime.value = i * 1001;
    ASSERT_EQ(Object().BandDecompress(&r), 0);
  }
  // Five source frames leave six queued records, because the cadence adds one after every four.
  // Phase 1 at the end is the fifth source frame starting a new round.
  for (DecompressRecord* r : Object().pendingQ_) phases.push_back(r->pulldownPhase);
  // Four source frames fill five output frames.
  EXPECT_EQ(phases, (std::vector<uint32_t>{1, 2, 3, 4, 5, 1}));
  EXPECT_EQ(Object().Flush(), 0);
}

TEST_F(Frames, PulldownBuildsFieldsAaBbBcCdDd) {
  // Source frames a b c d, each one value in every sample.
  std::vector<std::vector<uint8_t>> sources(4, std::vector<uint8_t>(kBytes));
  for (int i = 0; i < 4; ++i) std::memset(sources[size_t(i)].data(), 'a' + i, kBytes);
  muxer->SetRecordPixels(true);
  muxer->SetPulldownCadence(0);
  for (int i = 0; i < 4; ++i) {
    DecompressRecord r = Record(i, true);
    r.frameTime.scale = 24000;
    r.sourceData = sources[size_t(i)].data();
    ASSERT_EQ(Object().BandDecompress(&r), 0);
  }
  for (int i = 0; i < 6; ++i) muxer->RunFrameCycle();
  const std::vector<QLW::Mux::Brisa::FrameLog> frames = muxer->TakeFrames();
  // Four frames of 1001/24000 s last as long as five of 1001/30000 s. In the third output frame,
  // "cb", the even rows come from c and the odd rows still from b.
  ASSERT_EQ(frames.size(), 5u);
  // 486-line frames: the second field (odd rows) is the one replaced.
  const char* expected[5] = {"aa", "bb", "cb", "dc", "dd"};  // even rows, odd rows
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(frames[i].pixels.size(), 2 * 1440u);
    EXPECT_EQ(char(frames[i].pixels[0]), expected[i][0]);
    EXPECT_EQ(char(frames[i].pixels[1440]), expected[i][1]);
    // Rows 484 and 485 are the last pair, so the interleaving is checked at the bottom of the
    // picture as well as at the top.
    EXPECT_EQ(char(frames[i].pixels[484 * 1440]), expected[i][0]);
    EXPECT_EQ(char(frames[i].pixels[485 * 1440 + 7]), expected[i][1]);
  }
}

TEST_F(Frames, ASynchronousFrameWaitsAtMostThreeSecondsForTheMuxer) {
  // On the stepped clock the three-second wait passes without real delay.
  VyxSetClockSource(Now, SleepUntil);
  const uint64_t start = gNowNs;
  DecompressRecord r = Record(0, false);
  r.isAsync = 0;
  // Neither asynchronous nor marked immediate, yet the frame lands in the immediate queue, as the
  // check below shows.
  r.isImmediate = 0;
  // Running out of time is not an error: the call returns 0 and the frame stays queued until
  // something takes or flushes it.
  ASSERT_EQ(Object().BandDecompress(&r), 0);
  // The muxer never took it; the wait ended on its own bound.
  EXPECT_GE(gNowNs - start, 2900000000ull);
  EXPECT_EQ(Object().immediateQ_.size(), 1u);
  EXPECT_EQ(Object().Flush(), 0);
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0].cancelled, 1);
}

TEST_F(Frames, AFrameReachesTheDevicesRing) {
  // SetUp has already begun the output, so it is ended and begun again with the muxer's own frame
  // thread enabled.
  ASSERT_EQ(QTVideoOutputEnd(vo), 0);
  muxer->SetFrameThreadEnabled(true);
  ASSERT_EQ(QTVideoOutputBegin(vo), 0);
  // Each row starts 1440 * 7 mod 256 = 96 further on in the pattern than the row above, so
  // adjacent rows differ and a read at the wrong row would not match.
  for (size_t i = 0; i < kBytes; ++i) picture.get()[i] = uint8_t(i * 7 + 3);
  DecompressRecord r = Record(0, false);
  r.isAsync = 0;
  r.isImmediate = 0;
  ASSERT_EQ(Object().BandDecompress(&r), 0);
  // A synchronous call returns after its frame has completed, so the count can be checked at once
  // without a cycle.
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0].cancelled, 0);
  // The thread keeps raising intervals; wait until the frame is on air.
  CZKR4Card probe(uint16_t(IndexOf(DEVICE_ID_PELM4)));
  std::vector<uint32_t> line(1440 / 4);
  bool seen = false;
  // The frame thread runs in real time beside the stepped clock: give it up
  // to a few seconds.
  for (int tries = 0; tries < 5000 && !seen; ++tries) {
    AUTOCIRCULATE_STATUS_STRUCT status;
    std::memset(&status, 0, sizeof status);
    // The active frame moves on while the thread runs, so it is asked for afresh on every try.
    ASSERT_TRUE(probe.GetAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, &status));
    // Reads only row 100, which starts at byte 144000, and compares it with the same row of the
    // source.
    if (probe.DmaRead(ZKR4DMAEngine(0), uint32_t(status.activeFrame), line.data(), 1440 * 100, 1440))
      seen = std::memcmp(line.data(), picture.get() + 1440 * 100, 1440) == 0;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(seen);
  // The muxer notes the frame just after its pixels went to the ring.
  for (int tries = 0; tries < 5000 && muxer->FramesLogged() == 0; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(muxer->FramesLogged(), 1u);
}

TEST_F(Frames, EditToTapeHoldsOnlyOneToTenFramesAhead) {
  // The stream runs (Begin started it); the muxer is at frame 40 and a half.
  ASSERT_TRUE(muxer->IsStreamRunning(0));
  // Stopping half a frame past 40 gives about 40500 thousandths, so the division below yields 40
  // with room for rounding on either side.
  clock.Advance(uint64_t(40.5 * 1001 / 30000 * 1e9));
  const uint32_t now = uint32_t(muxer->GetTime(nullptr, false) / 1000);
  ASSERT_EQ(now, 40u);
  TimeBase tb = NewTimeBase();
  Object().SetTimeBase(tb);
  struct Case {
    uint32_t ahead;
    bool held;
    const char* message;
  };
  const Case cases[] = {{3, true, "returning TRUE"}, {0, false, "returning FALSE"},
                        {12, false, "WARNING: wait count 12 is too high!!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ahead);
    DecompressRecord r = Record(100, true);
    r.runStartMarked = 1;
    ASSERT_EQ(Object().BandDecompress(&r), 0);
    // The wait time is set on the queued record itself, as a frame number on the muxer's count.
    // Three ahead is held, zero is due, and 12 is beyond the limit of ten, so it is let go with a
    // warning.
    Object().pendingQ_.front()->editToTapeWaitTime = now + c.ahead;
    muxer->TakeLog();
    EXPECT_EQ(Object().ScheduledFCPFrameIsTooEarly(), c.held);
    EXPECT_TRUE(Logged(c.message));
    // Emptying the queue each time makes front() the record of the current case.
    EXPECT_EQ(Object().Flush(), 0);
  }
  Object().SetTimeBase(nullptr);
  DisposeTimeBase(tb);
}

}  // namespace
