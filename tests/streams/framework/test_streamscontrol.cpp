/*
 * Checks that StreamsControl passes its calls on to the active deck protocol, and what it answers
 * once that protocol is gone. Fake protocols registered by class name give distinct numbers, so a
 * return value shows which object answered. The last test closes a control while four threads are
 * still writing through it.
 */
#include "streamscontrol.h"
#include "streamsdatacontrol.h"
#include "streamsregistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shared by all tests here and raised by each protocol that goes away, so tests compare it with a
// value taken beforehand.
std::atomic<int> g_deleted{0};

// Stands for a deck protocol: answers status reads with its own number.
class FakeProtocol : public StreamsLib {
public:
  explicit FakeProtocol(const char* id, StreamsErr status) : m_status(status) { SetId(id); }
  ~FakeProtocol() override { ++g_deleted; }
  using StreamsLib::Open;
  using StreamsLib::Write;
  StreamsErr Write(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataControl")) return 3;
    ++writes;
    // Command 6 is the status read and gives the number from the constructor; other commands
    // answer 0, and records of another kind 3.
    return data.QueryInt64(1) == 6 ? m_status : 0;
  }
  StreamsErr Open() override {
    ++opens;
    // Open's 7 and Close's 20 are values chosen to be recognised when the control hands them
    // through.
    return 7;
  }
  StreamsErr Close() override { return 20; }
  // Atomic because the threaded test calls Write from several threads at once.
  std::atomic<int> writes{0};
  int opens = 0;
  StreamsErr m_status;
};

StreamsLib* MakeQuenbar() { return new FakeProtocol("StreamsProtocolQuenbar", 101); }
StreamsLib* MakeQuenbar2() { return new FakeProtocol("StreamsProtocolQuenbar2", 102); }
StreamsLib* MakeSony() { return new FakeProtocol("StreamsProtocolSony", 103); }

class StreamsControlTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    StreamsRegisterModule("StreamsProtocolQuenbar", MakeQuenbar);
    StreamsRegisterModule("StreamsProtocolQuenbar2", MakeQuenbar2);
    StreamsRegisterModule("StreamsProtocolSony", MakeSony);
  }
};

StreamsDataControl Command(long long n) {
  StreamsDataControl c;
  c.SetType(1, n);
  return c;
}

TEST_F(StreamsControlTest, FactoryByNumberAndFlag) {
  struct Case {
    unsigned int number;
    bool flag;
    const char* id;
  };
  // The flag matters for number 0 only; number 1 gives the same class either way, and 2 is past
  // the end and gives null.
  const Case cases[] = {{0, true, "StreamsProtocolQuenbar2"},
                        {0, false, "StreamsProtocolQuenbar"},
                        {1, true, "StreamsProtocolSony"},
                        {1, false, "StreamsProtocolSony"},
                        {2, true, nullptr}};
  for (const Case& c : cases) {
    StreamsLib* p = StreamsControl::Factory(c.number, c.flag);
    if (c.id == nullptr) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Id(), c.id);
    delete p;
  }
  EXPECT_EQ(StreamsCreateModule("StreamsNoSuchClass"), nullptr);
  EXPECT_FALSE(StreamsRegisterModule(nullptr, MakeSony));
}

TEST_F(StreamsControlTest, ForwardsToTheFirstProtocol) {
  for (bool flag : {false, true}) {
    StreamsControl control(flag);
    EXPECT_STREQ(control.Id(), "StreamsLib");
    StreamsDataControl status = Command(6);
    EXPECT_EQ(control.Write(status), flag ? 102u : 101u);
    EXPECT_EQ(control.Open(), 7u);  // the protocol's answer
  }
}

TEST_F(StreamsControlTest, ConnectionsLiveInTheActiveProtocol) {
  StreamsControl control(true);
  StreamsLib serial;
  EXPECT_EQ(control.Connect(serial, 1), 0u);
  EXPECT_EQ(control.QueryConnect(1), &serial);
  // The qualified call skips the override and looks in the control's own table.
  EXPECT_EQ(control.StreamsLib::QueryConnect(1), nullptr);  // not in its own table
  EXPECT_EQ(control.Disconnect(1), 0u);
  EXPECT_EQ(control.QueryConnect(1), nullptr);
}

TEST_F(StreamsControlTest, AfterCloseEverythingAnswersThree) {
  int before = g_deleted;
  StreamsControl* control = new StreamsControl(true);
  StreamsLib serial;
  control->Connect(serial, 1);
  EXPECT_EQ(control->Close(), 20u);  // the active protocol's close
  // Close deletes two protocols, not just the active one.
  EXPECT_EQ(g_deleted - before, 2);
  StreamsDataControl play = Command(2);
  EXPECT_EQ(control->Write(play), 3u);
  EXPECT_EQ(control->Read(play), 3u);
  EXPECT_EQ(control->Set(play), 3u);
  EXPECT_EQ(control->Query(play), 3u);
  EXPECT_EQ(control->Connect(serial, 1), 3u);
  EXPECT_EQ(control->Disconnect(1), 3u);
  EXPECT_EQ(control->QueryConnect(1), nullptr);
  // Open and Close answer 0 after the close, unlike the record and connection calls above.
  EXPECT_EQ(control->Open(), 0u);
  EXPECT_EQ(control->Close(), 0u);
  delete control;  // nothing deleted twice
  EXPECT_EQ(g_deleted - before, 2);
}

TEST_F(StreamsControlTest, CloseWhileOtherThreadsForward) {
  for (int round = 0; round < 20; ++round) {
    StreamsControl control(true);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        while (!go) std::this_thread::yield();
        StreamsDataControl status = Command(6);
        for (int i = 0; i < 500; ++i) {
          StreamsErr r = control.Write(status);
          // A write gets through before the close (102) or finds the protocol gone (3); another
          // value would mean it met a half-closed state.
          if (r != 102 && r != 3) ADD_FAILURE() << r;
          control.QueryConnect(1);
        }
      });
    // Releases the waiting threads together, so their writes overlap with the Close on the next
    // line.
    go = true;
    control.Close();
    // The threads use the control by reference, so they must end before it is destroyed at the end
    // of the round.
    for (std::thread& th : threads) th.join();
  }
}

}  // namespace
