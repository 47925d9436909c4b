// The 9-pin module against a scripted deck at slot 1: the frames it sends,
// the replies it reads, and what it makes of them.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamsio.h"
#include "streamsprotocolsony.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint8_t Sum(const Bytes& b) {
  uint8_t s = 0;
  for (uint8_t x : b) s = uint8_t(s + x);
  return s;
}
Bytes Framed(Bytes b) {
  b.push_back(Sum(b));
  return b;
}

// Keeps every frame sent; answers each with the next scripted reply (by
// default a plain acknowledgement), or silence when the script says so.
class ScriptedDeck : public StreamsIo {
public:
  std::vector<Bytes> sent;
  std::function<Bytes(const Bytes&)> answer = [](const Bytes&) { return Framed({0x10, 0x01}); };

  StreamsErr Write(StreamsData& data) override {
    const uint8_t* p = static_cast<const uint8_t*>(data.QueryPointer(2));
    const long long n = data.QueryInt64(3);
    Bytes frame(p, p + n);
    sent.push_back(frame);
    Bytes reply = answer(frame);
    pending.insert(pending.end(), reply.begin(), reply.end());
    data.SetType(4, n);
    return 0;
  }
  StreamsErr Read(StreamsData& data) override {
    uint8_t* p = static_cast<uint8_t*>(data.QueryPointer(2));
    long long n = data.QueryInt64(3), done = 0;
    while (done < n && !pending.empty()) p[done++] = pending.front(), pending.pop_front();
    data.SetType(4, done);
    return 0;
  }
  std::deque<uint8_t> pending;
};

class Sony : public ::testing::Test {
protected:
  void SetUp() override { sony.Connect(deck, 1); }
  StreamsErr Control(long long command, long long key2 = 0, long long key4 = 0) {
    StreamsDataControl c(1, command);
    c.SetType(2, key2);
    c.SetType(4, key4);
    c.SetType(5, VyxTimeBase(30000, 1001));
    return sony.Write(c);
  }
  // Status data answers to the status sense, time data to the time sense.
  void Answer(Bytes status, Bytes time = {}) {
    deck.answer = [status, time](const Bytes& f) {
      if (f[0] == 0x61 && f[1] == 0x20) {
        Bytes r = {uint8_t(0x70 | status.size()), 0x20};
        r.insert(r.end(), status.begin(), status.end());
        return Framed(r);
      }
      if (f[0] == 0x61 && f[1] == 0x0C && !time.empty()) {
        Bytes r = {0x74, 0x04};
        r.insert(r.end(), time.begin(), time.end());
        return Framed(r);
      }
      return Framed({0x10, 0x01});
    };
  }
  ScriptedDeck deck;
  StreamsProtocolSony sony;
};

TEST_F(Sony, TransportFramesAndShuttleSpeeds) {
  struct Case {
    long long command, key2, key4;
    Bytes frame;
  } cases[] = {
      {7, 0, 0, {0x20, 0x01}},        {12, 0, 0, {0x20, 0x00}},       {13, 0, 0, {0x20, 0x02}},
      {16, 0, 0, {0x20, 0x0F}},       {17, 0, 0, {0x20, 0x20}},       {18, 0, 0, {0x20, 0x10}},
      {20, 0, 100, {0x21, 0x13, 0x40}}, {20, 0, -100, {0x21, 0x23, 0x40}}, {20, 0, 0, {0x21, 0x23, 0x00}},
      {20, 0, 400, {0x21, 0x13, 0xFF}}, {20, 0, 156, {0x21, 0x13, 0x63}},
  };
  for (const Case& c : cases) {
    deck.sent.clear();
    ASSERT_EQ(Control(c.command, c.key2, c.key4), 0u) << c.command;
    ASSERT_EQ(deck.sent.size(), 1u);
    EXPECT_EQ(deck.sent[0], Framed(c.frame)) << "command " << c.command << " speed " << c.key4;
  }
  EXPECT_EQ(Control(5), 3u);
}

TEST_F(Sony, CueToFrameZero) {
  ASSERT_EQ(Control(1, 0), 0u);
  ASSERT_EQ(deck.sent.size(), 2u);  // the drop-frame query, then the cue
  EXPECT_EQ(deck.sent[0], Framed({0x61, 0x0C, 0x03}));
  EXPECT_EQ(deck.sent[1], (Bytes{0x24, 0x31, 0, 0, 0, 0, 0x55}));
}

TEST_F(Sony, CommandFramingAndReplyChecks) {
  uint8_t data[16] = {};
  EXPECT_EQ(sony.Command(2, 0x01, data, 16, nullptr, nullptr, nullptr, nullptr), 4u);
  EXPECT_TRUE(deck.sent.empty());
  deck.answer = [](const Bytes&) { return Bytes{0x10, 0x01, 0x11}; };
  EXPECT_EQ(sony.Command(2, 0x01, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0u);
  deck.answer = [](const Bytes&) { return Bytes{0x10, 0x01, 0x12}; };
  EXPECT_EQ(sony.Command(2, 0x01, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 7u);
  // A refusal fails the command, its error byte still handed back; a reply
  // of another kind carrying the same bytes does not (to a command of a
  // group whose answers are not known here).
  struct Case {
    Bytes reply;
    StreamsErr result;
  } replies[] = {
      {Framed({0x11, 0x12, 0x01}), 7},
      {Framed({0x11, 0x12, 0x80}), 7},
      {Framed({0x71, 0x12, 0x01}), 0},
      {Framed({0x11, 0x11, 0x01}), 0},
  };
  for (const Case& c : replies) {
    deck.answer = [&c](const Bytes&) { return c.reply; };
    int group = -1, second = -1;
    uint8_t data[15] = {};
    unsigned int n = 0;
    EXPECT_EQ(sony.Command(0xA, 0x02, nullptr, 0, &group, &second, data, &n), c.result) << int(c.reply[0]);
    EXPECT_EQ(group, c.reply[0] >> 4);
    EXPECT_EQ(second, c.reply[1]);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(data[0], c.reply[2]);
  }
  deck.answer = [](const Bytes&) { return Framed({0x11, 0x12, 0x01}); };
  EXPECT_EQ(Control(13), 7u) << "a refused record is not a success";
  // A silent deck, and one that stops half way, give no reply.
  deck.answer = [](const Bytes&) { return Bytes{}; };
  EXPECT_EQ(sony.Command(2, 0x01, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 7u);
  EXPECT_EQ(Control(7), 7u);
  deck.answer = [](const Bytes&) { return Bytes{0x74, 0x04, 0x29}; };
  EXPECT_EQ(sony.Command(6, 0x0C, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 7u);
  // Without an endpoint.
  StreamsProtocolSony alone;
  EXPECT_EQ(alone.Command(2, 0x01, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 5u);
  StreamsDataControl check(1, 6LL);
  EXPECT_EQ(alone.Read(check), 0u);
  EXPECT_EQ(check.QueryInt64(6), 6);
  EXPECT_EQ(check.QueryPath(7).QueryString(), "Unknown error");
}

// A reply that comes after its command gave up waiting reaches the line
// while the next command waits: it is read past, and that command takes its
// own answer behind it. A late time reply is no status (its frames digit
// read as the hard-error bit), a late status no device type.
TEST_F(Sony, ALateReplyIsNotTheAnswerToTheNextCommand) {
  const Bytes status = Framed({0x71, 0x20, 0x00}), time = Framed({0x74, 0x04, 0x04, 0x00, 0x00, 0x01}),
              type = Framed({0x12, 0x11, 0x20, 0x25}), ack = Framed({0x10, 0x01});
  const struct Case {
    const char* what;
    int firstGroup, firstSecond;
    Bytes firstReply;  // comes only once the next command is out
    int group, second;
    Bytes reply;
  } cases[] = {
      {"time, then status", 6, 0x0C, time, 6, 0x20, status},
      {"status, then device type", 6, 0x20, status, 0, 0x11, type},
      {"stop, then time", 2, 0x00, ack, 6, 0x0C, time},
      {"in point, then time", 6, 0x10, Framed({0x74, 0x10, 0x00, 0x00, 0x00, 0x01}), 6, 0x0C, time},
      {"status, then stop", 6, 0x20, status, 2, 0x00, ack},
      {"device type, then a preset", 0, 0x11, type, 4, 0x31, ack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int frames = 0;
    deck.answer = [&](const Bytes&) {
      if (++frames == 1) return Bytes{};
      Bytes both = c.firstReply;
      both.insert(both.end(), c.reply.begin(), c.reply.end());
      return both;
    };
    EXPECT_EQ(sony.Command(c.firstGroup, c.firstSecond, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 7u);
    int group = -1, second = -1;
    uint8_t data[15] = {};
    unsigned int n = 0;
    ASSERT_EQ(sony.Command(c.group, c.second, nullptr, 0, &group, &second, data, &n), 0u);
    EXPECT_EQ(group, c.reply[0] >> 4);
    EXPECT_EQ(second, c.reply[1]);
    EXPECT_EQ(Bytes(data, data + n), Bytes(c.reply.begin() + 2, c.reply.end() - 1));
    deck.pending.clear();
  }
  // As the status check meets it.
  int frames = 0;
  deck.answer = [&](const Bytes&) {
    if (++frames == 1) return Bytes{};
    Bytes both = time;
    both.insert(both.end(), status.begin(), status.end());
    return both;
  };
  EXPECT_EQ(sony.Command(6, 0x0C, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 7u);
  int code = -1;
  EXPECT_EQ(sony.CheckDeviceAvailability(code), 0u);
  EXPECT_EQ(code, StreamsProtocolSony::kReady);
}

TEST_F(Sony, TimeDataBothWays) {
  bool drop = true;
  uint32_t h, m, s, f;
  const uint8_t plain[4] = {0x29, 0x59, 0x59, 0x23};
  sony.ConvertTimeDataFormatToHmsf(plain, drop, h, m, s, f);
  EXPECT_EQ((std::vector<uint32_t>{h, m, s, f}), (std::vector<uint32_t>{23, 59, 59, 29}));
  EXPECT_FALSE(drop);
  const uint8_t dropped[4] = {0x69, 0x59, 0x59, 0x23};
  sony.ConvertTimeDataFormatToHmsf(dropped, drop, h, m, s, f);
  EXPECT_TRUE(drop);
  EXPECT_EQ(f, 29u);
  const uint8_t odd[4] = {0x2A, 0, 0, 0};
  sony.ConvertTimeDataFormatToHmsf(odd, drop, h, m, s, f);
  EXPECT_EQ(f, 30u);
  uint8_t out[4];
  sony.ConvertHmsfToTimeDataFormat(true, 12, 34, 56, 7, out);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x07, 0x56, 0x34, 0x12}));
}

TEST_F(Sony, StepReadsTheTimeJogsAndCues) {
  for (long long step : {1LL, 0LL}) {
    Answer({}, {0x29, 0x10, 0x00, 0x00});  // 00:00:10:29, no drop frame
    deck.sent.clear();
    ASSERT_EQ(Control(19, step), 0u);
    ASSERT_EQ(deck.sent.size(), 4u);  // time sense, jog, drop query, cue
    EXPECT_EQ(deck.sent[1], Framed({0x21, Bytes::value_type(step > 0 ? 0x11 : 0x21), 0x00}));
    const Bytes expected = step > 0 ? Bytes{0x24, 0x31, 0x00, 0x11, 0x00, 0x00} : Bytes{0x24, 0x31, 0x29, 0x10, 0x00, 0x00};
    EXPECT_EQ(deck.sent[3], Framed(expected)) << step;
  }
}

TEST_F(Sony, AvailabilityAndTheStatusTable) {
  Answer({0x21});
  int code = -1;
  EXPECT_EQ(sony.CheckDeviceAvailability(code), 20u);
  EXPECT_EQ(code, 1);
  Answer({0x04});
  StreamsDataControl check(1, 6LL);
  EXPECT_EQ(sony.Read(check), 0u);
  EXPECT_EQ(check.QueryInt64(6), 5);
  EXPECT_EQ(check.QueryPath(7).QueryString(), "Device hard error");

  // Stop and cassette out: the later row's pair wins.
  Answer({0x20, 0x20});
  StreamsDataProtocolStatus status;
  ASSERT_EQ(sony.Query(status), 0u);
  EXPECT_EQ(status.QueryInt64(4), 2);
  EXPECT_EQ(status.QueryInt64(5), 0);
  // Ten active rows: the first eight texts in table order.
  Answer({0x20, 0xFF, 0x01});  // cassette out, remote, eight in byte 1, cue up complete
  ASSERT_EQ(sony.Query(status), 0u);
  const char* expected[] = {"Cassette Out", "Remote", "Standby On", "Tension Release", "Stop", "Eject", "Rew", "FFwd"};
  for (unsigned int i = 0; i < 8; ++i) {
    StreamsPath text;
    ASSERT_EQ(status.QueryType(2, text, i), 0u);
    EXPECT_EQ(text.QueryString(), expected[i]);
  }
  EXPECT_EQ(status.QueryInt64(3), 8);
}

TEST_F(Sony, DeviceTypeChoosesTheTimeBase) {
  struct Case {
    uint8_t first;
    VyxTimeBase video, expected;
  } cases[] = {
      {0x21, VyxTimeBase(30000, 1001), VyxTimeBase(25000, 1000)},
      {0x20, VyxTimeBase(24000, 1001), VyxTimeBase(24000, 1000)},
      {0x20, VyxTimeBase(30000, 1001), VyxTimeBase(30000, 1001)},
  };
  for (const Case& c : cases) {
    StreamsDataProtocolSetting setting;
    setting.SetType(3, 1LL);
    setting.SetType(4, c.video);
    sony.Set(setting);
    const uint8_t first = c.first;
    deck.answer = [first](const Bytes& f) {
      if (f[0] == 0x00 && f[1] == 0x11) return Framed({0x12, 0x11, first, 0x00});
      return Framed({0x10, 0x01});
    };
    StreamsDataProtocolSetting back;
    ASSERT_EQ(sony.Query(back), 0u);
    EXPECT_EQ(back.QueryTimeBase(1), c.expected) << int(c.first);
  }
}

TEST_F(Sony, EditSetUpSendsPresetsInOrder) {
  Answer({0x00}, {0x00, 0x00, 0x00, 0x00});
  StreamsDataEdit edit;
  edit.SetType(1, 3LL);
  edit.SetType(3, 2LL);
  edit.SetType(4, 0LL);
  edit.SetType(5, 0LL);  // frame-rate enumerator; the presets' rate
  edit.SetType(15, 0LL);
  edit.SetType(16, 0LL);
  edit.SetType(18, 0x07LL);  // video, audio 1 and 2
  sony.Set(edit);
  deck.sent.clear();
  ASSERT_EQ(Control(14), 0u);
  ASSERT_EQ(deck.sent.size(), 9u);
  EXPECT_EQ(deck.sent[2], Framed({0x44, 0x31, 0x00, 0x03, 0x00, 0x00}));
  EXPECT_EQ(deck.sent[3][1], 0x14);
  EXPECT_EQ(deck.sent[4][1], 0x16);
  EXPECT_EQ(deck.sent[5][1], 0x15);
  EXPECT_EQ(deck.sent[6][1], 0x17);
  EXPECT_EQ(deck.sent[7], Framed({0x42, 0x30, 0x54, 0x03}));
  EXPECT_EQ(deck.sent[8], Framed({0x20, 0x42}));
  // A deck in local mode stops the set-up at once.
  Answer({0x01});
  deck.sent.clear();
  EXPECT_EQ(Control(14), 20u);
  EXPECT_EQ(deck.sent.size(), 1u);
}

TEST_F(Sony, ReadTimeAndItsStamp) {
  Answer({}, {0x00, 0x01, 0x00, 0x00});
  StreamsDataControl time(1, 4LL);
  time.SetType(5, VyxTimeBase(25, 1));
  ASSERT_EQ(sony.Read(time), 0u);
  EXPECT_EQ(time.QueryInt64(2), 25);
  EXPECT_EQ(deck.sent.back(), Framed({0x61, 0x0C, 0x01}));
  // Digits that are not BCD are no time, as a bad reply.
  for (const Bytes& bad : {Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0x0A, 0, 0, 0}, Bytes{0, 0x6B, 0, 0}, Bytes{0, 0, 0, 0x3C}}) {
    Answer({}, bad);
    StreamsDataControl t(1, 4LL);
    t.SetType(5, VyxTimeBase(25, 1));
    EXPECT_EQ(sony.Read(t), 7u) << int(bad[0]) << " " << int(bad[1]) << " " << int(bad[3]);
    EXPECT_EQ(t.QueryInt64(2), 0);
  }
  StreamsDataControl other(1, 5LL);
  other.SetType(8, -1LL);
  EXPECT_EQ(sony.Read(other), 3u);
  EXPECT_GT(other.QueryInt64(8), 0);
}

}  // namespace
