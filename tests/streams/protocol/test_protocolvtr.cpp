// The 9-pin module and the engine bridge driving the simulated VTR over its
// pseudo-terminal: transport, cue and record with the deck's timecode
// followed, silence reported, and the bridge's one-channel rule.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ptyendpoint.h"
#include "streamsdatacontrol.h"
#include "streamsdataedit.h"
#include "streamsprotocolquenbar.h"
#include "streamsprotocolsony.h"
#include "vyxsystemtime.h"
#include "vyxvtrsim.h"
#include "zorvoext.h"

using vyxvtr::Transport;

namespace {

class WithVtr : public ::testing::Test {
protected:
  void SetUp() override {
    clock = std::make_shared<vyxvtr::ManualClock>();
    deck.SetClock(clock);
    ASSERT_TRUE(deck.Start());
    endpoint.reset(new PtyEndpoint(deck.DevicePath()));
    ASSERT_TRUE(endpoint->Ok());
  }
  void TearDown() override { deck.Stop(); }

  static StreamsDataControl Control(long long command, long long key2 = 0, long long key4 = 0) {
    StreamsDataControl c(1, command);
    c.SetType(2, key2);
    c.SetType(4, key4);
    c.SetType(5, VyxTimeBase(30000, 1001));
    return c;
  }
  bool Becomes(Transport t) {
    return deck.WaitFor([t](vyxvtr::VtrSimulator& d) { return d.State() == t; }, 3000);
  }

  std::shared_ptr<vyxvtr::ManualClock> clock;
  vyxvtr::VtrSimulator deck;
  std::unique_ptr<PtyEndpoint> endpoint;
};

TEST_F(WithVtr, NinePinModuleRunsTheDeck) {
  StreamsProtocolSony sony;
  sony.Connect(*endpoint, 1);
  ASSERT_EQ(sony.Open(), 0u);
  deck.SetCueRate(0);
  deck.SetPosition(300);

  StreamsDataControl time = Control(4);
  ASSERT_EQ(sony.Read(time), 0u);
  EXPECT_EQ(time.QueryInt64(2), 300);

  StreamsDataControl play = Control(7);
  ASSERT_EQ(sony.Write(play), 0u);
  EXPECT_TRUE(Becomes(Transport::Play));
  clock->Advance(1001000 / 30 * 10 + 1000);  // ten frames at 29.97
  ASSERT_TRUE(deck.WaitFor([](vyxvtr::VtrSimulator& d) { return d.Position() >= 310; }, 3000));
  ASSERT_EQ(sony.Read(time), 0u);
  EXPECT_EQ(time.QueryInt64(2), deck.Position());

  StreamsDataControl stop = Control(12);
  ASSERT_EQ(sony.Write(stop), 0u);
  EXPECT_TRUE(Becomes(Transport::Stop));
  StreamsDataControl shuttle = Control(20, 0, 200);
  ASSERT_EQ(sony.Write(shuttle), 0u);
  EXPECT_TRUE(Becomes(Transport::Shuttle));
  StreamsDataControl cue = Control(1, 1800);
  ASSERT_EQ(sony.Write(cue), 0u);
  ASSERT_TRUE(deck.WaitFor([](vyxvtr::VtrSimulator& d) { return d.Position() == 1800; }, 3000));
  StreamsDataControl record = Control(13);
  ASSERT_EQ(sony.Write(record), 0u);
  EXPECT_TRUE(Becomes(Transport::Record));

  // The status query reads the deck's own status bytes.
  StreamsDataProtocolStatus status;
  ASSERT_EQ(sony.Query(status), 0u);
  // The deck shows play and record together; the later row (play) sets the state.
  EXPECT_EQ(status.QueryInt64(4), 3);
  bool rec = false;
  for (unsigned int i = 0; i < 8; ++i) {
    StreamsPath text;
    if (status.QueryType(2, text, i) == 0 && text.QueryString() == "Rec") rec = true;
  }
  EXPECT_TRUE(rec);

  // A silent deck is an error, not a success.
  deck.SetFault(vyxvtr::Fault::Silence);
  StreamsErr r = sony.Write(stop);
  EXPECT_NE(r, 0u);
  EXPECT_NE(sony.Read(time), 0u);
  StreamsDataControl check = Control(6);
  EXPECT_EQ(sony.Read(check), 0u);
  EXPECT_EQ(check.QueryInt64(6), 6);
}

TEST_F(WithVtr, ACommandTheDeckRefusesFails) {
  StreamsProtocolSony sony;
  sony.Connect(*endpoint, 1);
  ASSERT_EQ(sony.Open(), 0u);
  StreamsDataControl record = Control(13), play = Control(7), stop = Control(12);
  deck.SetFault(vyxvtr::Fault::Nak, 1, 0x2002);
  EXPECT_EQ(sony.Write(record), 7u);
  EXPECT_EQ(sony.Write(stop), 0u);
  // A deck with its cassette out refuses the record by itself.
  const size_t recorded = deck.Recorded().size();
  deck.SetCassetteOut(true);
  EXPECT_EQ(sony.Write(record), 7u);
  EXPECT_EQ(deck.Recorded().size(), recorded);
  EXPECT_NE(deck.State(), Transport::Record);
  deck.SetCassetteOut(false);
  EXPECT_EQ(sony.Write(play), 0u);
  EXPECT_TRUE(Becomes(Transport::Play));
  EXPECT_EQ(sony.Write(record), 0u);
  EXPECT_TRUE(Becomes(Transport::Record));
}

// The edit set-up the print to tape sends: every preset it makes is one
// the deck takes, the audio in and out points among them.
TEST_F(WithVtr, EditSetUpPresetsTheDeck) {
  StreamsProtocolSony sony;
  sony.Connect(*endpoint, 1);
  ASSERT_EQ(sony.Open(), 0u);
  deck.SetCueRate(0);
  const long long in = (3600 + 10) * 30LL, out = in + 90;  // 01:00:10:00 and three seconds on
  StreamsDataEdit edit;
  edit.SetType(1, 3LL);  // preroll seconds
  edit.SetType(3, 2LL);  // insert
  edit.SetType(4, 1LL);  // preview
  edit.SetType(5, static_cast<long long>(Vyx_FrameRate2997));
  edit.SetType(15, in);
  edit.SetType(16, out);
  edit.SetType(18, 0x07LL);  // video, audio 1 and 2
  ASSERT_EQ(sony.Set(edit), 0u);
  StreamsDataControl setUp = Control(14);
  ASSERT_EQ(sony.Write(setUp), 0u);
  EXPECT_TRUE(deck.InSet());
  EXPECT_TRUE(deck.OutSet());
  EXPECT_TRUE(deck.AudioInSet());
  EXPECT_TRUE(deck.AudioOutSet());
  EXPECT_EQ(deck.InPoint(), uint32_t(in));
  EXPECT_EQ(deck.OutPoint(), uint32_t(out));
  EXPECT_EQ(deck.AudioInPoint(), uint32_t(in));
  EXPECT_EQ(deck.AudioOutPoint(), uint32_t(out));
  ASSERT_EQ(deck.AutoEdits().size(), 1u);
  EXPECT_TRUE(deck.AutoEdits()[0].preview);
}

// A stray byte on the line in front of a reply, or left there between two
// commands, costs no command but the one it met: the ones after it run.
TEST_F(WithVtr, AStrayByteCostsNoMoreThanOneCommand) {
  StreamsProtocolSony sony;
  sony.Connect(*endpoint, 1);
  ASSERT_EQ(sony.Open(), 0u);
  deck.SetCueRate(0);
  deck.SetPosition(900);
  for (uint8_t stray : {uint8_t(0x00), uint8_t(0x0F), uint8_t(0x10), uint8_t(0x74), uint8_t(0xFF)}) {
    SCOPED_TRACE(int(stray));
    deck.SetStrayByte(stray);
    deck.SetFault(vyxvtr::Fault::StrayByte, 1);
    StreamsDataControl play = Control(7);
    sony.Write(play);  // may fail: the byte met its reply
    StreamsDataControl stop = Control(12);
    EXPECT_EQ(sony.Write(stop), 0u);
    EXPECT_TRUE(Becomes(Transport::Stop));
    StreamsDataControl time = Control(4);
    EXPECT_EQ(sony.Read(time), 0u);
    EXPECT_EQ(time.QueryInt64(2), deck.Position());
  }
}

// The engine takes a few identify rounds before it counts the deck as online.
template <class Bridge>
bool Online(Bridge& bridge) {
  for (int i = 0; i < 100; ++i) {
    StreamsDataControl status(1, 6LL);
    status.SetType(5, VyxTimeBase(30000, 1001));
    if (bridge.Read(status) == 0 && status.QueryInt64(6) == 0) return true;
    // The plain bridge has no refresh thread: refresh as a caller would.
    for (uint32_t type : {uint32_t(MCMD_REFRESH_MODE), uint32_t(MCMD_IDENTIFY)}) {
      MEDIACMD refresh;
      MediaCmdInit(&refresh);
      refresh.dwCmd = type;
      extCmd(0, &refresh);
    }
    VyxTime::Sleep(50);
  }
  return false;
}

StreamsDataProtocolSetting DeckSettings() {
  StreamsDataProtocolSetting s;
  s.SetType(1, VyxTimeBase(30000, 1001));
  s.SetType(2, 0LL);
  s.SetType(3, 0LL);
  s.SetType(4, VyxTimeBase(30000, 1001));
  return s;
}

TEST_F(WithVtr, EngineBridgeRunsTheDeck) {
  deck.SetCueRate(0);
  deck.SetPosition(600);
  StreamsProtocolQuenbar2 bridge;
  bridge.Connect(*endpoint, 1);
  StreamsDataProtocolSetting settings = DeckSettings();
  bridge.Set(settings);
  ASSERT_EQ(bridge.Open(), 0u);
  EXPECT_TRUE(deck.WaitFor([&](vyxvtr::VtrSimulator&) { return bridge.QueryRunning(); }, 3000));
  ASSERT_TRUE(Online(bridge));

  // One engine channel per program: a second bridge is refused while this one is open.
  StreamsProtocolQuenbar2 second;
  second.Connect(*endpoint, 1);
  EXPECT_EQ(second.Open(), 7u);
  EXPECT_FALSE(second.QueryRunning());

  StreamsDataControl play = Control(7);
  ASSERT_EQ(bridge.Write(play), 0u);
  EXPECT_TRUE(Becomes(Transport::Play));
  clock->Advance(1001000 / 30 * 5 + 1000);
  ASSERT_TRUE(deck.WaitFor([](vyxvtr::VtrSimulator& d) { return d.Position() >= 605; }, 3000));
  StreamsDataControl time = Control(4, 0, 100);
  ASSERT_EQ(bridge.Read(time), 0u);
  EXPECT_EQ(time.QueryInt64(2), deck.Position());

  StreamsDataControl stop = Control(12);
  ASSERT_EQ(bridge.Write(stop), 0u);
  EXPECT_TRUE(Becomes(Transport::Stop));
  StreamsDataControl shuttle = Control(20, 0, 300);
  ASSERT_EQ(bridge.Write(shuttle), 0u);
  EXPECT_TRUE(Becomes(Transport::Shuttle));
  StreamsDataControl cue = Control(1, 1800);
  ASSERT_EQ(bridge.Write(cue), 0u);
  ASSERT_TRUE(deck.WaitFor([](vyxvtr::VtrSimulator& d) { return d.Position() == 1800; }, 5000));
  StreamsDataControl record = Control(13);
  ASSERT_EQ(bridge.Write(record), 0u);
  EXPECT_TRUE(Becomes(Transport::Record));

  StreamsDataControl status = Control(6);
  ASSERT_EQ(bridge.Read(status), 0u);
  EXPECT_EQ(status.QueryPath(7).QueryString(), "Ok");
  unsigned int code = 9;
  EXPECT_EQ(bridge.CheckDeviceAvailability(code), 0u);
  EXPECT_EQ(code, 0u);

  // A pause waits a bounded time for the thread; the thread then leaves its
  // primed state once its engine call returns.
  StreamsDataControl pause = Control(23);
  EXPECT_EQ(bridge.Write(pause), 0u);
  EXPECT_TRUE(deck.WaitFor([&](vyxvtr::VtrSimulator&) { return !bridge.QueryPrimed(); }, 10000));
  StreamsDataControl resume = Control(22);
  EXPECT_EQ(bridge.Write(resume), 0u);

  // A deck that falls silent: transport commands fail, a cue among them.
  deck.SetFault(vyxvtr::Fault::Silence);
  EXPECT_EQ(bridge.Write(stop), 20u);
  StreamsDataControl elsewhere = Control(1, 900);
  EXPECT_EQ(bridge.Write(elsewhere), 20u);
  deck.SetFault(vyxvtr::Fault::None);

  EXPECT_EQ(bridge.Close(), 0u);
  EXPECT_FALSE(bridge.QueryRunning()) << "the refresh thread ends before the channel closes";
  EXPECT_EQ(bridge.Write(play), 3u) << "closed";
  // Once the first is closed another bridge may open.
  EXPECT_EQ(second.Open(), 0u);
  EXPECT_EQ(second.Close(), 0u);
}

// Settings that take the deck's time code: the drop-frame flag the bridge
// reports is the deck's own once the deck has answered, and the deck's status
// reads never force it back to what was read as the link opened.
TEST_F(WithVtr, ABridgeThatMatchesTheDeckReportsTheDecksDropFrame) {
  const struct {
    vyxvtr::TcRate rate;
    long long drop;
  } decks[] = {{vyxvtr::TcRate::Ndf30, 0}, {vyxvtr::TcRate::Df30, 1}};
  for (const auto& d : decks) {
    SCOPED_TRACE(d.drop);
    deck.SetTcRate(d.rate);
    deck.SetPosition(108000);
    StreamsProtocolQuenbar2 bridge;
    bridge.Connect(*endpoint, 1);
    StreamsDataProtocolSetting settings = DeckSettings();
    settings.SetType(3, 1LL);
    bridge.Set(settings);
    ASSERT_EQ(bridge.Open(), 0u);
    ASSERT_TRUE(Online(bridge));
    for (int i = 0; i < 5; ++i) {
      StreamsDataControl status = Control(6);
      ASSERT_EQ(bridge.Read(status), 0u);
      StreamsDataProtocolSetting used;
      ASSERT_EQ(bridge.Query(used), 0u);
      EXPECT_EQ(used.QueryInt64(2), d.drop) << "status read " << i;
    }
    EXPECT_EQ(bridge.Close(), 0u);
  }
}

TEST_F(WithVtr, ABridgeDestroyedOpenReleasesTheEngine) {
  {
    StreamsProtocolQuenbar2 bridge;
    bridge.Connect(*endpoint, 1);
    StreamsDataProtocolSetting settings = DeckSettings();
    bridge.Set(settings);
    ASSERT_EQ(bridge.Open(), 0u);
  }
  StreamsProtocolQuenbar plain;
  plain.Connect(*endpoint, 1);
  StreamsDataProtocolSetting settings = DeckSettings();
  plain.Set(settings);
  EXPECT_EQ(plain.Open(), 0u);
  ASSERT_TRUE(Online(plain));
  StreamsDataControl play = Control(7);
  EXPECT_EQ(plain.Write(play), 0u);
  EXPECT_TRUE(Becomes(Transport::Play));
  // Without an endpoint at slot 1 nothing opens.
  StreamsProtocolQuenbar alone;
  EXPECT_EQ(alone.Close(), 0u);
}

}  // namespace
