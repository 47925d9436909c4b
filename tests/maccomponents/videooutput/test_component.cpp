// The component entry: the shared object and its open count, the dispatcher's
// routing and error mapping, the client functions' word order, and the
// output stream's Begin and End.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "votestutil.h"
#include "vyxtestenv.h"

using namespace votest;

namespace {

// The trailing underscore keeps the name apart from the type Component, which the tests use.
class Component_ : public VideoOutputTest {};

TEST_F(Component_, InstancesShareOneObject) {
  MakeMuxer();
  ASSERT_EQ(Open(), 0);
  ComponentInstance second = 0;
  // Opening the same component again must not build a second object: both instances keep the same
  // storage pointer and only the open count rises.
  ASSERT_EQ(OpenAComponent(VyxComponentOfInstance(vo), &second), 0);
  EXPECT_EQ(GetComponentInstanceStorage(second), GetComponentInstanceStorage(vo));
  EXPECT_EQ(Object().openCount_, 2);
  const Component c = VyxComponentOfInstance(vo);
  EXPECT_EQ(GetComponentRefcon(c), intptr_t(&Object()));
  CloseComponent(vo);
  // Object() works through vo, so it is moved to the instance that is still open before the shared
  // object is looked at again.
  vo = second;
  EXPECT_EQ(Object().openCount_, 1);
  EXPECT_EQ(GetComponentRefcon(c), intptr_t(&Object()));
  CloseComponent(vo);
  vo = 0;
  // The component's refcon holds the object's address while an instance is open and goes back to 0
  // with the last close.
  EXPECT_EQ(GetComponentRefcon(c), 0);
  // The stream lock went with it: a new object locks again.
  ASSERT_EQ(Open(), 0);
}

TEST_F(Component_, OpenWithoutAMuxerFails) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Open(), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" VideoOut couldn't find Muxer instance!"), std::string::npos);
  EXPECT_EQ(vo, 0u);
}

TEST_F(Component_, OpenFailsWhenTheStreamIsLockedElsewhere) {
  TestMuxer& m = MakeMuxer();
  // Taken before Open, so the component finds the stream already locked.
  ASSERT_TRUE(m.LockStream(m.GetStreamIndex(), 0));
  EXPECT_EQ(Open(), -1);
  EXPECT_TRUE(Logged(" VideoOut couldn't lock Muxer stream!"));
  // The other holder's lock is left alone.
  EXPECT_FALSE(m.LockStream(m.GetStreamIndex(), 0));
  m.UnlockStream(m.GetStreamIndex());
}

TEST_F(Component_, CanDoVersionAndDelegation) {
  TestMuxer& m = MakeMuxer();
  ASSERT_EQ(Open(), 0);
  struct Case {
    int16_t selector;
    bool answer;
  };
  // Selectors with their expected answers, gaps included: 9 counts as not supported although a
  // call to it is delegated. 262 depends on a device capability and turns to true once that is set
  // below.
  const Case cases[] = {{-13, true}, {-11, true}, {-4, true}, {-1, true}, {-5, false}, {-10, false}, {0, false},
                        {1, true},   {8, true},   {9, false}, {10, true}, {18, true}, {19, false}, {256, true},
                        {260, true}, {261, true}, {262, false}, {263, false}, {537, true}};
  for (const Case& c : cases) EXPECT_EQ(CallComponentCanDo(vo, c.selector), c.answer ? 1 : 0) << c.selector;
  m.SetCapability(QLW::Mux::Brisa::kCapGraphicDSK, true);
  EXPECT_EQ(CallComponentCanDo(vo, 262), 1);
  EXPECT_EQ(GetComponentVersion(vo), 0x10100);
  // Selector 9 is answered by the base component.
  EXPECT_EQ(VyxCallComponent(vo, 9), VyxCallComponent(Object().delegate_, 9));
  // The base's client name goes through delegation too.
  const unsigned char name[] = "\x05Lumen";
  EXPECT_EQ(QTVideoOutputSetClientName(vo, name), 0);
  Str255 back = {};
  EXPECT_EQ(QTVideoOutputGetClientName(vo, back), 0);
  EXPECT_EQ(std::memcmp(back, name, 6), 0);
}

TEST_F(Component_, ThrownCodesBecomeTheResult) {
  MakeMuxer();
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(QTVideoOutputEnd(vo), -50);  // End before Begin
  EXPECT_EQ(QTGetComponentProperty(vo, VyxFourCC("KEYG"), VyxFourCC("nope"), 4, nullptr, nullptr), -50);
  // Without storage every selector but open and close answers -1.
  struct {
    uint8_t flags, size;
    int16_t what;
    intptr_t params[1];
  } block = {0, 0, 5, {0}};
  EXPECT_EQ(QLW::VO::Brisa::Entry(reinterpret_cast<ComponentParameters*>(&block), nullptr), -1);
}

TEST_F(Component_, KeyerWordsInTheirOwnOrder) {
  TestMuxer& m = MakeMuxer();
  m.SetCapability(QLW::Mux::Brisa::kCapDSK, true);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(VideoOutSetDownstreamKeyerMode(vo, 1, 2, 3), 0);
  int mode = 0, flag = 0;
  long value = 0;
  EXPECT_EQ(VideoOutGetDownstreamKeyerMode(vo, &mode, &value, &flag), 0);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(flag, 3);
  // A caller that stores the words in the standard order passes them reversed.
  EXPECT_EQ(VyxCallComponent(vo, 258, 1, 2L, 3), 0);
  EXPECT_EQ(VideoOutGetDownstreamKeyerMode(vo, &mode, &value, &flag), 0);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(flag, 1);
  // Without keyer the muxer's failure is the result.
  m.SetCapability(QLW::Mux::Brisa::kCapDSK, false);
  EXPECT_EQ(VideoOutSetDownstreamKeyerMode(vo, 1, 2, 3), -32766);
}

class Stream : public VideoOutputTest {};

TEST_F(Stream, BeginAllocatesThePoolAndEndFreesIt) {
  MakeMuxer();
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(QTVideoOutputBegin(vo), 0);
  VideoOutput& o = Object();
  EXPECT_EQ(o.freeQ_.size(), 60u);
  EXPECT_EQ(o.allRecords_.size(), 60u);
  EXPECT_EQ(o.begun_, 1);
  EXPECT_EQ(o.frameSequence_, 1u);
  // One begun output at a time.
  EXPECT_EQ(QTVideoOutputBegin(vo), -2090);
  // The refused second Begin must not add another 60 records to the pool.
  EXPECT_EQ(o.freeQ_.size(), 60u);
  EXPECT_EQ(QTVideoOutputEnd(vo), 0);
  EXPECT_TRUE(o.allRecords_.empty());
  EXPECT_TRUE(o.freeQ_.empty() && o.pendingQ_.empty() && o.immediateQ_.empty() && o.hardwareQ_.empty());
  // End clears the begun state, so a second End gets the same error as an End without a Begin. The
  // pair that follows shows that the output can be started again.
  EXPECT_EQ(QTVideoOutputEnd(vo), -50);
  EXPECT_EQ(QTVideoOutputBegin(vo), 0);
  EXPECT_EQ(QTVideoOutputEnd(vo), 0);
}

TEST_F(Stream, BeginFailures) {
  struct Case {
    const char* what;
    int32_t acquire, start;
    bool throws;
    ComponentResult result;
    const char* message;
  };
  // A negative acquire answer lets Begin go on to the start; 1 makes it stop before. An error code
  // from the start is passed on unchanged, -36 - 1 = -37, while an exception becomes -36.
  const Case cases[] = {
      {"not acquired", 1, 0, false, -2090, "VideoOutput::Begin: could not acquire stream "},
      {"start fails", -1, -36 - 1, false, -37, "VideoOut::Begin() failed - Muxer StartStream return error -37"},
      {"start throws", -1, 0, true, -36, "VideoOut::Begin() failed - Muxer StartStream throws unknowns error -36"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMuxer& m = MakeMuxer();
    m.acquireAnswer = c.acquire;
    m.startAnswer = c.start;
    m.startThrows = c.throws;
    ASSERT_EQ(Open(), 0);
    // Drops what Open logged, so the search below sees only Begin's messages.
    m.TakeLog();
    EXPECT_EQ(QTVideoOutputBegin(vo), c.result);
    bool found = false;
    for (const auto& line : m.TakeLog()) found = found || line.second.find(c.message) != std::string::npos;
    EXPECT_TRUE(found);
    // Without the stream Begin stops early and nothing is begun, so End answers -50.
    if (c.acquire == 1) {
      EXPECT_EQ(QTVideoOutputEnd(vo), -50);
    } else {
      // A failed start leaves the pool for End to free.
      EXPECT_EQ(Object().allRecords_.size(), 60u);
      EXPECT_EQ(QTVideoOutputEnd(vo), 0);
    }
    // Each case needs a fresh muxer and object, so both are taken down before the next round.
    CloseComponent(vo);
    vo = 0;
    VyxUnregisterMuxer();
  }
}

TEST_F(Stream, ASecondProgramOnTheDeviceGetsInUse) {
  // The other program starts before this one begins, with nothing of ours.
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  // The fork comes before the muxer is made, so the child inherits no device state. It waits on
  // the pipe until the parent has begun, then opens the device for itself.
  pid_t child = fork();
  if (child == 0) {
    char c = 0;
    if (read(go[0], &c, 1) != 1) _exit(3);
    MakeMuxer();
    if (Open() != 0) _exit(4);
    const ComponentResult r = QTVideoOutputBegin(vo);
    // The exit code carries the outcome: 0 for in use, 1 if Begin wrongly succeeded, 2 for another
    // error, 3 and 4 for a failed wait or Open. _exit leaves without running the test program's
    // own exit handlers in the child.
    _exit(r == -2090 ? 0 : r == 0 ? 1 : 2);
  }
  MakeMuxer();
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(QTVideoOutputBegin(vo), 0);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  int status = 0;
  // Waits for the child before End, so that its attempt falls while the stream is held.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(QTVideoOutputEnd(vo), 0);
  close(go[0]);
  close(go[1]);
  close(done[0]);
  close(done[1]);
}

TEST_F(Stream, AProgramKilledWhilePlayingLeavesTheDeviceToTheNext) {
  // The holder is a separate process that opens and begins the output and then stays.
  const int player = vyxtest::StartHolder([&] {
    MakeMuxer();
    return Open() == 0 && QTVideoOutputBegin(vo) == 0;
  });
  ASSERT_GT(player, 0);
  // SIGKILL cannot be caught, so neither End nor CloseComponent runs in the player. The wait makes
  // sure that the process is gone before the device is tried again.
  kill(player, SIGKILL);
  waitpid(player, nullptr, 0);
  MakeMuxer();
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(QTVideoOutputBegin(vo), 0);
  EXPECT_EQ(QTVideoOutputEnd(vo), 0);
}

}  // namespace
