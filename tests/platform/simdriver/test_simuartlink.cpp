// A device's RS-422 port linked by zkr4sim to the simulated VTR's terminal:
// the 9-pin module on the card's serial endpoint runs the deck, the link
// follows the list when it changes, and the tool refuses what is no link.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "simuart.h"
#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamsdevicefactory.h"
#include "streamsiozkrserial.h"
#include "streamsprotocolsony.h"
#include "vyxsystemtime.h"
#include "vyxtimebase.h"
#include "vyxsimdriver.h"
#include "vyxtestenv.h"
#include "vyxvtrsim.h"
#include "zkr4moduletest.h"

using namespace moduletest;
using vyxvtr::Transport;

namespace {

// The status is the tool's exit code, or -1 when it could not be started or was ended by a signal,
// so a test that expects 1 cannot take a crash for a refusal.
struct ToolRun {
  int status;
  std::string output;
};

ToolRun Tool(const std::string& args) {
  ToolRun run{-1, ""};
  // Standard error is folded into the output, so the tests can look for refusal messages there.
  // The line goes through the shell, which splits args at spaces: a path with a space in it would
  // arrive as two arguments.
  FILE* p = popen((std::string(ZKR4SIM_PATH) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return run;
  char buffer[1024];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) run.output.append(buffer, n);
  int status = pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class LinkedVtr : public ModuleTest {
protected:
  // An ASSERT that fails in here skips the test body but not TearDown, which therefore has to cope
  // with a deck, holder or endpoint that was never opened.
  void SetUp() override {
    ModuleTest::SetUp();
    vyxsim::SetClock(nullptr);  // the deck answers in real time
    vtrClock = std::make_shared<vyxvtr::ManualClock>();
    deck.SetClock(vtrClock);
    // The cue test waits for position 1800 without advancing the manual clock again, so a cue has
    // to finish without any tape time passing.
    deck.SetCueRate(0);
    ASSERT_TRUE(deck.Start());
    index = IndexOf(DEVICE_ID_TULQ4K);
    serial = vyxsim::InstalledDevices(true).at(size_t(index)).serial;
    ASSERT_TRUE(vyxsim::SetUartTerminal(serial, 0, ""));
    // The capture module holds the card and enables its port.
    StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, ZKR4_FORMAT_1080i_5994);
    holder.reset(StreamsDeviceFactory::CreateComponent(index, true));
    ASSERT_NE(holder, nullptr);
    holder->Set(record);
    ASSERT_EQ(holder->Open(true), 0u);
    StreamsDataSerial settings;
    settings.SetType(1, (long long)index);
    settings.SetType(2, 38400LL);
    endpoint.Set(settings);
    ASSERT_EQ(endpoint.Open(true), 0u);
  }
  void TearDown() override {
    // Taken down against the order of SetUp: the endpoint goes before the device that enabled its
    // port, and the links are closed while the deck's terminal still exists.
    endpoint.Close();
    holder.reset();
    vyxsim::CloseUartLinks();
    deck.Stop();
    ModuleTest::TearDown();
  }
  // Key 2 carries the frame position both ways: the target of a cue going out, the tape position
  // after a time read coming back.
  static StreamsDataControl Control(long long command, long long key2 = 0) {
    StreamsDataControl c(1, command);
    c.SetType(2, key2);
    c.SetType(5, VyxTimeBase(30000, 1001));
    return c;
  }
  // One exchange with the deck. The card's port waits only a few
  // milliseconds for an answer; on a busy machine one can come late. The
  // exchange is then made again once the late bytes have come and gone, so
  // that they are not read as the answer to the next one.
  template <class F> StreamsErr Reliably(F exchange) {
    StreamsErr r = exchange();
    // The limit is looked at only before a repeat, so the first exchange is made in any case and
    // the last error is returned once 30 seconds are over. A command may reach the deck more than
    // once; pass only exchanges that can be repeated, such as play, stop or a cue to a fixed
    // frame.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (r != 0 && std::chrono::steady_clock::now() < giveUp) {
      DrainUntilQuiet();
      r = exchange();
    }
    return r;
  }
  // Reads and drops what the port receives until nothing has come for a while.
  void DrainUntilQuiet() {
    uint8_t junk[64];
    StreamsDataBuffer drain;
    drain.SetType(2, (long long)(intptr_t)junk);
    drain.SetType(3, 64LL);
    auto quietSince = std::chrono::steady_clock::now();
    // Each read that brings bytes restarts the 250 ms, so late bytes that trickle in with shorter
    // gaps are all dropped in one call.
    while (std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(250)) {
      endpoint.Read(drain);
      if (drain.QueryInt64(4) > 0)
        quietSince = std::chrono::steady_clock::now();
      else
        VyxTime::Sleep(10);
    }
  }
  bool Becomes(Transport t) {
    return deck.WaitFor([t](vyxvtr::VtrSimulator& d) { return d.State() == t; }, kDeckWaitMs);
  }
  static constexpr uint32_t kDeckWaitMs = 20000;

  std::shared_ptr<vyxvtr::ManualClock> vtrClock;
  vyxvtr::VtrSimulator deck;
  int index = -1;
  std::string serial;
  std::unique_ptr<StreamsDevice> holder;
  StreamsIoZkrSerial endpoint;
};

TEST_F(LinkedVtr, TheNinePinModuleRunsTheDeckThroughTheCard) {
  // The tool counts ports from 1, the library from 0: port 1 here is port 0 in the UartTerminal
  // call below. The tool is a process of its own, so this also shows that a change made there is
  // seen here.
  ToolRun link = Tool("uart " + serial + " 1 " + deck.DevicePath());
  ASSERT_EQ(link.status, 0) << link.output;
  EXPECT_EQ(vyxsim::UartTerminal(serial, 0), deck.DevicePath());
  EXPECT_EQ(Tool("uart " + serial + " 1").output, serial + " port 1: " + deck.DevicePath() + "\n");

  StreamsProtocolSony sony;
  sony.Connect(endpoint, 1);
  ASSERT_EQ(sony.Open(), 0u);
  deck.SetPosition(300);
  StreamsDataControl time = Control(4);
  ASSERT_EQ(Reliably([&] { return sony.Read(time); }), 0u);
  EXPECT_EQ(time.QueryInt64(2), 300);

  StreamsDataControl play = Control(7);
  ASSERT_EQ(Reliably([&] { return sony.Write(play); }), 0u);
  EXPECT_TRUE(Becomes(Transport::Play));
  // One frame at 30000/1001 lasts 1001000 / 30 = 33366 microseconds in whole numbers, ten make
  // 333660. The extra 1000 makes up for the lost fractions, as ten true frames need about 333667,
  // and so the deck gets from 300 to at least 310.
  vtrClock->Advance(1001000 / 30 * 10 + 1000);
  ASSERT_TRUE(deck.WaitFor([](vyxvtr::VtrSimulator& d) { return d.Position() >= 310; }, kDeckWaitMs));
  ASSERT_EQ(Reliably([&] { return sony.Read(time); }), 0u);
  // The manual clock stands still again, so the position cannot move on between the deck's answer
  // and this comparison.
  EXPECT_EQ(time.QueryInt64(2), deck.Position());

  StreamsDataControl cue = Control(1, 1800);
  ASSERT_EQ(Reliably([&] { return sony.Write(cue); }), 0u);
  ASSERT_TRUE(deck.WaitFor([](vyxvtr::VtrSimulator& d) { return d.Position() == 1800; }, kDeckWaitMs));
  StreamsDataControl stop = Control(12);
  ASSERT_EQ(Reliably([&] { return sony.Write(stop); }), 0u);
  EXPECT_TRUE(Becomes(Transport::Stop));
  EXPECT_EQ(deck.Rejected(), 0u) << "every frame reached the deck whole";

  // The link removed, the port talks to nobody: the deck falls silent.
  ASSERT_EQ(Tool("uart " + serial + " 1 none").status, 0);
  EXPECT_EQ(vyxsim::UartTerminal(serial, 0), "");
  // Answers still under way must be gone before the list of received bytes is cleared, or the
  // checks below would see leftovers of the linked time.
  DrainUntilQuiet();
  deck.ClearReceived();
  // Called without Reliably, since failure is the expected result and the repeats would last the
  // full 30 seconds.
  EXPECT_NE(sony.Read(time), 0u);
  EXPECT_TRUE(deck.Received().empty());
}

TEST_F(LinkedVtr, AnotherDeckOnTheListTakesOverTheLink) {
  vyxvtr::VtrSimulator second;
  second.SetClock(vtrClock);
  ASSERT_TRUE(second.Start());
  // The two decks stand at different frames, so the time that is read tells which of them
  // answered.
  second.SetPosition(4000);
  deck.SetPosition(100);
  StreamsProtocolSony sony;
  sony.Connect(endpoint, 1);
  ASSERT_TRUE(vyxsim::SetUartTerminal(serial, 0, deck.DevicePath()));
  ASSERT_EQ(sony.Open(), 0u);
  StreamsDataControl time = Control(4);
  ASSERT_EQ(Reliably([&] { return sony.Read(time); }), 0u);
  EXPECT_EQ(time.QueryInt64(2), 100);
  // The protocol object stays open across the change; the next exchange has to find the new deck
  // without a reconnect.
  ASSERT_TRUE(vyxsim::SetUartTerminal(serial, 0, second.DevicePath()));
  ASSERT_EQ(Reliably([&] { return sony.Read(time); }), 0u);
  EXPECT_EQ(time.QueryInt64(2), 4000);
  EXPECT_FALSE(second.Received().empty());
  // The second deck is local to this test and gone before TearDown runs, so the links are closed
  // here, ahead of its Stop.
  vyxsim::CloseUartLinks();
  second.Stop();
}

TEST_F(LinkedVtr, ThePeerOfTheProcessComesBeforeTheLink) {
  ASSERT_TRUE(vyxsim::SetUartTerminal(serial, 0, deck.DevicePath()));
  Deck peer;
  vyxsim::SetUartPeer(&peer);
  // A whole Sony 9-pin play command with its checksum, 0x20 + 0x01 = 0x21. The linked deck would
  // understand it, so its silence means that the bytes never got there.
  uint8_t bytes[3] = {0x20, 0x01, 0x21};
  StreamsDataBuffer out;
  out.SetType(2, (long long)(intptr_t)bytes);
  out.SetType(3, 3LL);
  EXPECT_EQ(endpoint.Write(out), 0u);
  // The peer is a local object, so it is unregistered before it goes out of scope.
  vyxsim::SetUartPeer(nullptr);
  EXPECT_EQ(peer.sent.size(), 3u);
  EXPECT_TRUE(deck.Received().empty());
}

TEST_F(LinkedVtr, TheToolRefusesWhatIsNoLink) {
  std::string file = vyxtest::TempRoot() + "/plain-file";
  std::ofstream(file) << "x";
  // Ports 0 and 3 lie just outside the range on either side. The row with port 0 names no
  // terminal, so the query form has to check the port as well.
  const struct {
    std::string args, message;
  } cases[] = {
      {"uart nosuch 1 " + deck.DevicePath(), "no device with serial 'nosuch'"},
      {"uart " + serial + " 3 " + deck.DevicePath(), "port must be 1 or 2"},
      {"uart " + serial + " 0", "port must be 1 or 2"},
      {"uart " + serial + " 1 " + file, "is no terminal that can be opened"},
      {"uart " + serial + " 1 relative/tty", "is no terminal path"},
  };
  for (const auto& c : cases) {
    ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << ": " << run.output;
  }
  EXPECT_EQ(vyxsim::UartTerminal(serial, 0), "") << "nothing was linked";
}

}  // namespace
