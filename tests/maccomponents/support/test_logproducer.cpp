/*
 * Runs the log producer against a recording sink and the lock and thread wrappers against real
 * threads. Sink stores what the producer hands over, so the tests can check prefix, category and
 * text without any output. The thread tests never sleep: each negative check is made while the
 * main thread still holds the lock, which makes its outcome independent of scheduling. Values
 * shared between threads are either atomic or touched only under the lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "clogproducer.h"

namespace {

struct Sink : QLW::Mux::Brisa::LogSink {
  struct Line {
    int32_t level, category;
    bool defaultCategory;
    std::string text;
  };
  std::vector<Line> lines;
  std::string askedName;
  // Returns a value whose low byte is zero, so a producer that asks this sink whether to print
  // gets a no.
  uint32_t WillLog(int32_t, const char* name) override {
    askedName = name;
    return 0x100;  // only the low byte counts
  }
  void LogMessage(int32_t level, int32_t category, bool defaultCategory, const char* line) override {
    lines.push_back({level, category, defaultCategory, line});
  }
};

TEST(CLogProducer, LinesCarryTheNameAndLoseOneNewline) {
  Sink sink;
  CLogProducer log("vout");
  log.sink = &sink;
  // One trailing newline is removed and no more, so "two\n\n" keeps its first. An empty name adds
  // neither a prefix nor a colon. Without an explicit category the line goes out as category 8
  // with the default flag set.
  log.LogMsg(7, "VideoOutput::SetDisplayMode %d\n", 12);
  log.LogMsg(4, "two\n\n");
  CLogProducer bare("", 3);
  bare.sink = &sink;
  bare.LogMsg(1, "\n");
  ASSERT_EQ(sink.lines.size(), 3u);
  EXPECT_EQ(sink.lines[0].text, "vout: VideoOutput::SetDisplayMode 12");
  EXPECT_EQ(sink.lines[0].category, 8);
  EXPECT_TRUE(sink.lines[0].defaultCategory);
  EXPECT_EQ(sink.lines[0].level, 7);
  EXPECT_EQ(sink.lines[1].text, "vout: two\n");
  EXPECT_EQ(sink.lines[2].text, "");
  EXPECT_EQ(sink.lines[2].category, 3);
  EXPECT_FALSE(sink.lines[2].defaultCategory);
}

TEST(CLogProducer, LongMessagesAreCutAt1023Characters) {
  Sink sink;
  CLogProducer log("");
  log.sink = &sink;
  const std::string text(1500, 'a');
  // The formatted text would be 1501 characters and is cut to 1023, so its newline is already gone
  // and there is nothing left to strip.
  log.LogMsg(0, "%s\n", text.c_str());
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0].text, std::string(1023, 'a'));
}

TEST(CLogProducer, WithoutASinkLinesGoToStandardOutput) {
  CLogProducer* log = AllocCLogProducer("imdc", 0);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->sink, nullptr);
  EXPECT_TRUE(log->WillPrint(7, ""));
  // Without a sink the newline stays, since the text goes straight to the output. Capturing has to
  // begin before the call.
  testing::internal::CaptureStdout();
  log->LogMsg(4, "ERROR allocating %d byte frame buffer!!\n", 10);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "imdc: ERROR allocating 10 byte frame buffer!!\n");
  Sink sink;
  log->sink = &sink;
  // With a sink set, the answer is the sink's. An empty name is replaced by the producer's own,
  // and a given name is passed on.
  EXPECT_FALSE(log->WillPrint(7, ""));
  EXPECT_EQ(sink.askedName, "imdc");
  log->WillPrint(7, "vout");
  EXPECT_EQ(sink.askedName, "vout");
  delete log;
}

TEST(Synchronizable, NestedLocksReleaseOnTheLastUnlock) {
  QLW::PTA::Synchronizable lock;
  lock.Lock();
  lock.Lock();
  lock.Lock();
  std::atomic<bool> got{false};
  std::thread other([&] {
    lock.Lock();
    got = true;
    lock.Unlock();
  });
  lock.Unlock();
  lock.Unlock();
  // One of the three levels is still held, so the other thread cannot have got in, however late or
  // early it started.
  EXPECT_FALSE(got.load());
  lock.Unlock();
  other.join();
  EXPECT_TRUE(got.load());
}

TEST(Synchronizable, WaitReleasesEveryLevelAndRestoresThem) {
  QLW::PTA::Synchronizable lock;
  bool ready = false;
  lock.Lock();
  // The second level is the point of the test: if Wait gave up only one, the other thread could
  // never take the lock and both would hang.
  lock.Lock();
  std::thread other([&] {
    lock.Lock();
    ready = true;
    lock.Notify();
    lock.Unlock();
  });
  while (!ready) lock.Wait();
  // Still held twice: one unlock keeps it, the second frees it.
  lock.Unlock();
  std::atomic<bool> took{false};
  // Started while one level is left, this thread can only get through after the last unlock below.
  // That shows Wait restored both levels, not just one.
  std::thread third([&] {
    lock.Lock();
    took = true;
    lock.Unlock();
  });
  EXPECT_FALSE(took.load());
  lock.Unlock();
  third.join();
  other.join();
  EXPECT_TRUE(took.load());
}

TEST(Synchronizable, TimedWaitsReportTimeOuts) {
  QLW::PTA::Synchronizable lock;
  lock.Lock();
  // Nobody notifies, so both calls must come back with false once their time, already past, has
  // run out.
  EXPECT_FALSE(lock.Wait(int64_t(-1)));
  EXPECT_FALSE(lock.WaitUntil(0));
  lock.Unlock();
}

struct Body : QLW::PTA::Runnable {
  QLW::PTA::Synchronizable lock;
  // A negative value means that Run has not stored its argument yet, so the arguments used must
  // not be negative.
  int32_t seen = -1;
  void Run(int32_t argument) override {
    lock.Lock();
    seen = argument;
    lock.NotifyAll();
    lock.Unlock();
  }
};

TEST(Thread, RunsTheBodyWithItsArgumentUnderEveryPolicy) {
  for (auto policy : {QLW::PTA::Thread::kTimeShare, QLW::PTA::Thread::kDefault, QLW::PTA::Thread::kFifo}) {
    Body body;
    QLW::PTA::Thread t(&body, 2, policy);
    // Taken before the thread starts: Run can store and notify only once Wait gives up the lock,
    // so the notification cannot be lost between the check and the wait.
    body.lock.Lock();
    t.Start(42 + int(policy));
    while (body.seen < 0) body.lock.Wait();
    EXPECT_EQ(body.seen, 42 + int(policy));
    body.lock.Unlock();
  }
}

}  // namespace
