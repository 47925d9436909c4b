// The simulated VTR answered over its pseudo-terminal as a controller would
// talk to it: frames written raw, answers read back and checked byte by byte.
#include "vyxvtrsim.h"
#include "ninepinline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vyxvtr;

namespace {

using ninepin::Bytes;
using ninepin::WithSum;

class VtrSim : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        deck.SetClock(clock);
        ASSERT_TRUE(deck.Start());
        fd = open(deck.DevicePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios tio {};
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    void TearDown() override {
        if (fd >= 0) close(fd);
        deck.Stop();
    }
    // Sends a frame (checksum added) and reads what comes back within the wait.
    Bytes Ask(const Bytes& frame, int waitMs = 300, bool addSum = true) {
        const Bytes out = addSum ? WithSum(frame) : frame;
        EXPECT_EQ(write(fd, out.data(), out.size()), ssize_t(out.size()));
        return ReadReply(waitMs);
    }
    Bytes ReadReply(int waitMs) { return ninepin::ReadReply(fd, waitMs); }
    Bytes Status() { return Ask({0x61, 0x20, 0x09}); }
    // The deck of the auto-edit cases: parked at 500, cues at once, 60 frames
    // of preroll and 10 of postroll.
    void EditDeck() {
        deck.SetPosition(500);
        deck.SetCueRate(0);
        deck.SetPrerollFrames(60);
        deck.SetPostrollFrames(10);
    }
    // An in (14) or out (15) point preset with its time code.
    static Bytes PointPreset(uint8_t which, uint32_t frame) {
        uint8_t tc[4];
        VtrSimulator::FrameToBcd(frame, TcRate::Ndf30, tc);
        return {0x44, which, tc[0], tc[1], tc[2], tc[3]};
    }
    uint32_t Ltc() {
        const Bytes r = Ask({0x61, 0x0C, 0x01});
        EXPECT_EQ(r.size(), 7u);
        if (r.size() < 6) return ~0u;
        const uint8_t tc[4] = {r[2], r[3], r[4], r[5]};
        return VtrSimulator::BcdToFrame(tc, TcRate::Ndf30);
    }

    VtrSimulator deck;
    std::shared_ptr<ManualClock> clock;
    int fd = -1;
};

TEST_F(VtrSim, AnswersIdentityAndRefusesUnknownCommands) {
    EXPECT_EQ(Ask({0x00, 0x11}), (Bytes{0x12, 0x11, 0x20, 0x25, 0x68}));
    deck.SetDeviceType(0x2125);
    EXPECT_EQ(Ask({0x00, 0x11}), (Bytes{0x12, 0x11, 0x21, 0x25, 0x69}));
    // Undefined command: NAK with bit 0.
    EXPECT_EQ(Ask({0x20, 0x7E}), (Bytes{0x11, 0x12, 0x01, 0x24}));
    // Damaged checksum: NAK with the checksum bit, and the frame is counted.
    EXPECT_EQ(Ask({0x20, 0x01, 0x22}, 300, false), (Bytes{0x11, 0x12, 0x04, 0x27}));
    EXPECT_EQ(deck.Rejected(), 1u);
}

TEST_F(VtrSim, TimecodeTablesOfTheThreeRates) {
    struct Case {
        TcRate rate;
        uint32_t frame;
        Bytes bcd;  // frames, seconds, minutes, hours
    } cases[] = {
        {TcRate::Ndf30, 0, {0x00, 0x00, 0x00, 0x00}},
        {TcRate::Ndf30, 108000, {0x00, 0x00, 0x00, 0x01}},
        {TcRate::Ndf30, 1799, {0x29, 0x59, 0x00, 0x00}},
        {TcRate::Pal25, 90000, {0x00, 0x00, 0x00, 0x01}},
        {TcRate::Pal25, 1524, {0x24, 0x00, 0x01, 0x00}},
        // 29.97 drop frame: 00:01:00;02 follows 00:00:59;29; one hour is 107892 frames.
        {TcRate::Df30, 1800, {0x42, 0x00, 0x01, 0x00}},
        {TcRate::Df30, 1799, {0x69, 0x59, 0x00, 0x00}},
        {TcRate::Df30, 107892, {0x40, 0x00, 0x00, 0x01}},
        {TcRate::Df30, 17982, {0x40, 0x00, 0x10, 0x00}},
    };
    for (const Case& c : cases) {
        uint8_t out[4];
        VtrSimulator::FrameToBcd(c.frame, c.rate, out);
        EXPECT_EQ(Bytes(out, out + 4), c.bcd) << c.frame;
        EXPECT_EQ(VtrSimulator::BcdToFrame(c.bcd.data(), c.rate), c.frame) << c.frame;
    }
}

TEST_F(VtrSim, PlayMovesOneFramePerFrameTimeAndChangesOnEdges) {
    deck.SetPosition(1000);
    EXPECT_EQ(Ask({0x20, 0x01}), (Bytes{0x10, 0x01, 0x11}));
    EXPECT_EQ(Status()[3], 0x01) << "play bit of byte 1";
    clock->Advance(33000);  // just short of one NTSC frame
    EXPECT_EQ(Ltc(), 1000u);
    clock->Advance(400);
    EXPECT_EQ(Ltc(), 1001u);
    clock->Advance(33367 * 29);
    EXPECT_EQ(Ltc(), 1030u);
    EXPECT_EQ(Ask({0x20, 0x00}), (Bytes{0x10, 0x01, 0x11}));
    clock->Advance(33367 * 10);
    EXPECT_EQ(Ltc(), 1030u);
    EXPECT_EQ(Status()[3], 0x20) << "stop bit";
}

TEST_F(VtrSim, ShuttleSpeedsFollowTheSpeedByte) {
    struct Case {
        uint8_t cmd2, n;
        int frames;  // after one second (30 frame times)
    } cases[] = {
        {0x13, 64, 30},    // 1x forward
        {0x13, 96, 300},   // 10x
        {0x23, 64, -30},   // 1x reverse
        {0x13, 32, 3},     // 0.1x
        {0x11, 64, 30},    // jog
        {0x22, 64, -30},   // var reverse
    };
    for (const Case& c : cases) {
        deck.SetPosition(100000);
        EXPECT_EQ(Ask({0x21, c.cmd2, c.n}), (Bytes{0x10, 0x01, 0x11}));
        clock->Advance(33367 * 30 + 10);
        EXPECT_EQ(int(deck.Position()) - 100000, c.frames) << int(c.cmd2) << " " << int(c.n);
        const Bytes sp = Ask({0x60, 0x2E});
        ASSERT_GE(sp.size(), 3u);
        EXPECT_EQ(sp[1], 0x2E);
        EXPECT_EQ(sp[2], c.n);
        const Bytes st = Status();
        ASSERT_EQ(st.size(), 12u);
        EXPECT_EQ(bool(st[4] & 0x04), c.frames < 0) << "direction bit";
    }
    EXPECT_NEAR(VtrSimulator::RateOfSpeedByte(64, 0), 1.0, 1e-12);
    EXPECT_NEAR(VtrSimulator::RateOfSpeedByte(96, 0), 10.0, 1e-9);
    EXPECT_EQ(VtrSimulator::RateOfSpeedByte(0, 0), 0.0);
}

TEST_F(VtrSim, CueLandsStillOnTheFrame) {
    deck.SetPosition(0);
    deck.SetCueRate(10);
    uint8_t tc[4];
    VtrSimulator::FrameToBcd(3000, TcRate::Ndf30, tc);
    EXPECT_EQ(Ask({0x24, 0x31, tc[0], tc[1], tc[2], tc[3]}), (Bytes{0x10, 0x01, 0x11}));
    EXPECT_EQ(deck.State(), Transport::Cue);
    clock->Advance(uint64_t(33367) * 400);
    EXPECT_EQ(deck.Position(), 3000u);
    EXPECT_EQ(deck.State(), Transport::Still);
    EXPECT_EQ(Status()[4] & 0x02, 0x02) << "still bit";
}

TEST_F(VtrSim, AutoEditRecordsBetweenThePoints) {
    EditDeck();
    uint8_t in[4], out[4];
    VtrSimulator::FrameToBcd(900, TcRate::Ndf30, in);
    VtrSimulator::FrameToBcd(960, TcRate::Ndf30, out);
    // Without points the deck refuses the edit.
    EXPECT_EQ(Ask({0x20, 0x42})[0], 0x11);
    EXPECT_EQ(Ask({0x44, 0x14, in[0], in[1], in[2], in[3]}), (Bytes{0x10, 0x01, 0x11}));
    EXPECT_EQ(Ask({0x44, 0x15, out[0], out[1], out[2], out[3]}), (Bytes{0x10, 0x01, 0x11}));
    EXPECT_EQ(Ask({0x60, 0x10}), WithSum({0x74, 0x10, in[0], in[1], in[2], in[3]}));
    EXPECT_EQ(Ask({0x41, 0x30, 0x53}), (Bytes{0x10, 0x01, 0x11}));
    EXPECT_EQ(Ask({0x20, 0x42}), (Bytes{0x10, 0x01, 0x11}));
    EXPECT_EQ(deck.Position(), 840u) << "parked at the preroll point";
    clock->Advance(uint64_t(33367) * 59 + 10);
    EXPECT_EQ(Status()[3] & 0x03, 0x01) << "playing, not yet recording";
    clock->Advance(uint64_t(33367) * 2);
    EXPECT_EQ(Status()[3] & 0x03, 0x03) << "recording inside the points";
    clock->Advance(uint64_t(33367) * 100);
    const auto rec = deck.Recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].start, 900u);
    EXPECT_EQ(rec[0].end, 960u);
    EXPECT_TRUE(rec[0].insert);
    EXPECT_EQ(deck.Position(), 970u) << "postroll then still";
    EXPECT_EQ(deck.State(), Transport::Still);
    ASSERT_EQ(deck.AutoEdits().size(), 1u);
    EXPECT_EQ(deck.AutoEdits()[0].prerollStart, 840u);
}

TEST_F(VtrSim, RecordedStretchesCarryTheTracksSelectedWhileTheyWereWritten) {
    EditDeck();
    EXPECT_EQ(Ask(PointPreset(0x14, 900)), (Bytes{0x10, 0x01, 0x11}));
    EXPECT_EQ(Ask(PointPreset(0x15, 960)), (Bytes{0x10, 0x01, 0x11}));
    EXPECT_EQ(Ask({0x42, 0x30, 0x53, 0x03}), (Bytes{0x10, 0x01, 0x11}));
    EXPECT_EQ(Ask({0x20, 0x42}), (Bytes{0x10, 0x01, 0x11}));
    // Switched to the same tracks during the preroll: nothing is split.
    clock->Advance(uint64_t(33367) * 30 + 10);
    EXPECT_EQ(Ask({0x41, 0x30, 0x53}), (Bytes{0x10, 0x01, 0x11}));
    // Thirty frames into the edit the preset goes to nothing selected.
    clock->Advance(uint64_t(33367) * 60);
    ASSERT_EQ(deck.Position(), 930u);
    EXPECT_EQ(Ask({0x41, 0x30, 0x00}), (Bytes{0x10, 0x01, 0x11}));
    clock->Advance(uint64_t(33367) * 100);
    ASSERT_EQ(deck.State(), Transport::Still);

    // A plain recording: video and audio 1, then audio 1 alone from the panel.
    deck.SetSelection(0x51);
    deck.SetPosition(2000);
    EXPECT_EQ(Ask({0x20, 0x02}), (Bytes{0x10, 0x01, 0x11}));
    clock->Advance(uint64_t(33367) * 20 + 10);
    deck.SetSelection(0x41);
    clock->Advance(uint64_t(33367) * 5);
    EXPECT_EQ(Ask({0x20, 0x00}), (Bytes{0x10, 0x01, 0x11}));

    struct Stretch {
        uint32_t start, end;
        uint8_t selection;
    } expected[] = {{900, 930, 0x53}, {930, 960, 0x00}, {2000, 2020, 0x51}, {2020, 2025, 0x41}};
    const auto rec = deck.Recorded();
    ASSERT_EQ(rec.size(), std::size(expected));
    for (size_t i = 0; i < rec.size(); ++i) {
        EXPECT_EQ(rec[i].start, expected[i].start) << i;
        EXPECT_EQ(rec[i].end, expected[i].end) << i;
        EXPECT_EQ(rec[i].selection, expected[i].selection) << i;
        EXPECT_EQ(rec[i].insert, (expected[i].selection & 0x40) != 0) << i;
    }
}

TEST_F(VtrSim, FaultModes) {
    deck.SetFault(Fault::Nak, 1);
    deck.SetNakError(0x80);
    EXPECT_EQ(Ask({0x20, 0x01}), (Bytes{0x11, 0x12, 0x80, 0xA3}));
    EXPECT_EQ(Ask({0x20, 0x01}), (Bytes{0x10, 0x01, 0x11})) << "one answer only";

    deck.SetFault(Fault::BadChecksum, 1);
    EXPECT_EQ(Ask({0x20, 0x00}), (Bytes{0x10, 0x01, 0x12}));

    deck.SetFault(Fault::Silence, 2);
    EXPECT_TRUE(Ask({0x20, 0x00}, 150).empty());
    EXPECT_TRUE(Ask({0x00, 0x11}, 150).empty());
    EXPECT_EQ(Ask({0x20, 0x00}), (Bytes{0x10, 0x01, 0x11}));

    deck.SetFault(Fault::Late, 1);
    deck.SetLateMs(250);
    EXPECT_TRUE(Ask({0x20, 0x00}, 100).empty()) << "nothing inside the first 100 ms";
    EXPECT_EQ(ReadReply(500), (Bytes{0x10, 0x01, 0x11}));

    // A fault aimed at one command leaves the others alone.
    deck.SetFault(Fault::Nak, -1, 0x2031);
    deck.SetNakError(0x01);
    EXPECT_EQ(Ask({0x20, 0x01}), (Bytes{0x10, 0x01, 0x11}));
    EXPECT_EQ(Ask({0x24, 0x31, 0, 0, 0, 0})[0], 0x11);
    EXPECT_EQ(Ask({0x24, 0x31, 0, 0, 0, 0})[0], 0x11);
    deck.SetFault(Fault::None);
    EXPECT_EQ(Ask({0x24, 0x31, 0, 0, 0, 0})[0], 0x10);
    EXPECT_EQ(deck.Received().size(), 11u);
}

// A fault window begins and ends on the deck's own clock, for each kind:
// from 8 s for 5 s the deck answers wrongly, before and after it answers
// well, and a window without an end lasts the rest of the run.
TEST_F(VtrSim, FaultWindowsBeginAndEndOnTheDecksClock) {
    const Bytes ack{0x10, 0x01, 0x11};
    const struct {
        Fault fault;
        Bytes faulty;  // the answer to play inside the window
    } cases[] = {{Fault::Nak, {0x11, 0x12, 0x01, 0x24}},
                 {Fault::BadChecksum, {0x10, 0x01, 0x12}},
                 {Fault::Silence, {}},
                 {Fault::Late, {}}};  // answered in full, late
    uint64_t elapsed = 0;  // the deck's clock since Start
    auto at = [&](uint64_t us) {
        ASSERT_GE(us, elapsed);
        clock->Advance(us - elapsed);
        elapsed = us;
    };
    uint64_t base = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fault));
        deck.ClearFaultWindows();
        deck.SetLateMs(3000);
        deck.AddFaultWindow(c.fault, base + 8000000, 5000000);
        // Inside the window: the faulty answer, or for a late one an answer
        // held back first and sent whole later.
        auto inside = [&](const char* where) {
            if (c.fault != Fault::Late) {
                EXPECT_EQ(Ask({0x20, 0x00}, c.faulty.empty() ? 300 : 5000), c.faulty) << where;
                return;
            }
            const Bytes frame = WithSum({0x20, 0x00});
            ASSERT_EQ(write(fd, frame.data(), frame.size()), ssize_t(frame.size()));
            EXPECT_TRUE(deck.WaitFor([](VtrSimulator& d) { return d.Unsent() == 1; }, 2500)) << where;
            EXPECT_EQ(ReadReply(20000), ack) << where;
        };
        at(base + 7999999);
        EXPECT_EQ(Ask({0x20, 0x00}, 5000), ack) << "before the window";
        at(base + 8000000);
        inside("at its start");
        at(base + 12999999);
        inside("at its last microsecond");
        at(base + 13000000);
        EXPECT_EQ(Ask({0x20, 0x00}, 5000), ack) << "after the window";
        base += 20000000;
    }
    deck.ClearFaultWindows();
    deck.AddFaultWindow(Fault::Nak, base + 1000000, 0);
    EXPECT_EQ(Ask({0x20, 0x00}, 5000), ack);
    at(base + 3600000000ull);
    EXPECT_EQ(Ask({0x20, 0x00}, 5000)[0], 0x11) << "a window without an end lasts";
    // A counted fault comes first while it lasts.
    deck.SetFault(Fault::BadChecksum, 1);
    EXPECT_EQ(Ask({0x20, 0x00}, 5000), (Bytes{0x10, 0x01, 0x12}));
    EXPECT_EQ(Ask({0x20, 0x00}, 5000)[0], 0x11);
    deck.ClearFaultWindows();
    EXPECT_EQ(Ask({0x20, 0x00}, 5000), ack);
}

TEST_F(VtrSim, StatusShowsTransportBits) {
    struct Case {
        Bytes cmd;
        int byte, mask, value;
    } cases[] = {
        {{0x20, 0x00}, 1, 0x20, 0x20},          // stop
        {{0x20, 0x01}, 1, 0x01, 0x01},          // play
        {{0x20, 0x02}, 1, 0x03, 0x03},          // record
        {{0x20, 0x10}, 1, 0x04, 0x04},          // fast forward
        {{0x20, 0x20}, 1, 0x08, 0x08},          // rewind
        {{0x22, 0x11, 0, 0}, 2, 0x12, 0x12},    // jog at 0: jog and still
        {{0x21, 0x12, 64}, 2, 0x08, 0x08},      // var
        {{0x21, 0x23, 80}, 2, 0x24, 0x24},      // shuttle reverse
        {{0x40, 0x41}, 3, 0x80, 0x80},          // auto mode on
        {{0x40, 0x40}, 3, 0x80, 0x00},          // auto mode off
    };
    deck.SetPosition(50000);
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(c.cmd)[0], 0x10);
        const Bytes st = Status();
        ASSERT_EQ(st.size(), 12u);
        EXPECT_EQ(st[2 + c.byte] & c.mask, c.value) << int(c.cmd[1]);
    }
    deck.SetLocal(true);
    EXPECT_EQ(Status()[2] & 0x01, 0x01);
    EXPECT_EQ(Ask({0x20, 0x0F})[0], 0x10);
    EXPECT_EQ(Status()[2] & 0x20, 0x20) << "cassette out after eject";
}

}  // namespace
