// The engine driving the simulated VTR over a pseudo-terminal through its
// entry points, as a protocol bridge does: cue, play, stop, shuttle, jog,
// an insert edit through the deck's auto edit, and the fault modes.
#include "errlogtext.h"
#include "ext422.h"
#include "qbcfg.h"
#include "qberr.h"
#include "vyxvtrsim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using vyxvtr::Fault;
using vyxvtr::Transport;
using vyxvtr::VtrSimulator;

namespace {

using qberrtest::LogHas;

void SetCfg(const char* name, uint32_t v) { qbCFGValueDword(QBCFG_DEFAULT, "Zorvo\\External0", name, &v, 1); }

MEDIACMD Block(uint32_t cmd, uint32_t flags = 0) {
    MEDIACMD c;
    MediaCmdInit(&c);
    c.dwCmd = cmd;
    c.dwFlags = flags;
    return c;
}

class Deck : public ::testing::Test {
protected:
    void SetUp() override {
        CExt422::ResetCheckState();
        ASSERT_TRUE(sim.Start());
        sim.SetCueRate(100);
        char folder[QB_MAX_PATH];
        qbOSGetConfigDir(folder, 0);
        link = std::string(folder) + "ttyS0";
        unlink(link.c_str());
        ASSERT_EQ(symlink(sim.DevicePath().c_str(), link.c_str()), 0);
        SetCfg("ComPort", 1);
        SetCfg("MaxLineErrors", 4);
        ErrLogSetMode(ERRLOG_CLEAR, nullptr);
        ASSERT_EQ(extOpen(0), 0);
        ch = static_cast<CExt422*>(extChannel(0));
        ASSERT_NE(ch, nullptr);
        ASSERT_TRUE(Identify());
    }
    void TearDown() override {
        extClose(0);
        sim.Stop();
        unlink(link.c_str());
    }
    // The full check a bridge runs until the deck answers.
    bool Identify() {
        for (int i = 0; i < 12; ++i) {
            MEDIACMD c = Block(MCMD_IDENTIFY);
            extCmd(0, &c);
            if (ch->Online() && ch->LineErrors() < ch->MaxLineErrors()) return true;
        }
        return false;
    }
    MEDIACMD State() {
        MEDIACMD c = Block(MCMD_GET_STATE);
        extCmd(0, &c);
        return c;
    }
    // Polls mode and time as a bridge does until the status satisfies done.
    bool PollFor(const std::function<bool(const MEDIACMD&)>& done, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            MEDIACMD m = Block(MCMD_REFRESH_MODE), t = Block(MCMD_REFRESH_TC);
            extCmd(0, &m);
            extCmd(0, &t);
            if (done(State())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        return false;
    }
    void Poll(int ms) {
        PollFor([](const MEDIACMD&) { return false; }, ms);
    }
    uint32_t Cue(uint32_t frame) {
        MEDIACMD c = Block(MCMD_CUE, MCF_POSITION);
        c.dwPosition = frame;
        return extCmd(0, &c);
    }
    uint32_t Play(int32_t speed, bool withSpeed) {
        MEDIACMD c = Block(MCMD_PLAY, withSpeed ? uint32_t(MCF_SPEED) : 0u);
        c.lSpeed = speed;
        return extCmd(0, &c);
    }
    uint32_t StopDeck() {
        MEDIACMD c = Block(MCMD_STOP);
        return extCmd(0, &c);
    }
    size_t Count(uint8_t group, uint8_t code) {
        size_t n = 0;
        for (const auto& c : sim.Received()) n += (c.cmd1 & 0xF0) == group && c.cmd2 == code;
        return n;
    }

    VtrSimulator sim;
    std::string link;
    CExt422* ch = nullptr;
};

TEST_F(Deck, IdentifiesTheDeck) {
    EXPECT_EQ(ch->DeviceType(), 0x2025);
    EXPECT_EQ(ch->TcType(), 2u);
    char text[ZORVO_TEXT_SIZE] = {};
    ch->getZorvoChannelType(text);
    EXPECT_STREQ(text, "Sony NTSC BVW (2025)");
}

TEST_F(Deck, ConnectingKeepsTheDecksTrackSelection) {
    auto lastPreset = [&] {
        std::vector<uint8_t> last;
        for (const auto& c : sim.Received())
            if ((c.cmd1 & 0xF0) == 0x40 && c.cmd2 == 0x30) last = c.data;
        return last;
    };
    // The selection read while connecting is the one put back.
    EXPECT_EQ(sim.Selection(), 0x53);
    EXPECT_EQ(lastPreset(), (std::vector<uint8_t>{0x53, 0x03}));
    // The deck goes away, its selection is changed on its panel, and it is found again.
    sim.SetFault(Fault::Silence);
    ASSERT_TRUE(PollFor([&](const MEDIACMD&) { return ch->LineErrors() >= ch->MaxLineErrors(); }, 10000));
    sim.SetFault(Fault::None);
    sim.SetSelection(0x51);
    sim.ClearReceived();
    ASSERT_TRUE(Identify());
    EXPECT_EQ(sim.Selection(), 0x51);
    EXPECT_EQ(lastPreset(), (std::vector<uint8_t>{0x51, 0x01}));
    const MEDIACMD s = State();
    EXPECT_EQ(s.dwVideoChannels, 1u);
    EXPECT_EQ(s.dwAudioChannels, 1u);
}

TEST_F(Deck, CueLandsOnTheFrame) {
    sim.SetPosition(0);
    EXPECT_EQ(Cue(3000), 0u);
    ASSERT_TRUE(PollFor([](const MEDIACMD& s) { return s.dwCmd == MMODE_PAUSED && s.dwPosition == 3000; }, 5000))
        << State().dwPosition;
    EXPECT_EQ(sim.Position(), 3000u);
    EXPECT_EQ(sim.State(), Transport::Still);
    // Backwards too.
    EXPECT_EQ(Cue(1234), 0u);
    ASSERT_TRUE(PollFor([](const MEDIACMD& s) { return s.dwCmd == MMODE_PAUSED && s.dwPosition == 1234; }, 5000));
    EXPECT_EQ(sim.Position(), 1234u);
}

TEST_F(Deck, PlayFollowsTimecodeAndStopHolds) {
    // The tape moves only when the test moves the deck's clock.
    auto clock = std::make_shared<vyxvtr::ManualClock>();
    sim.SetClock(clock);
    const uint64_t kFrameUs = 33367;
    sim.SetPosition(1000);
    EXPECT_EQ(Play(0, false), 0u);
    ASSERT_TRUE(PollFor([](const MEDIACMD& s) { return s.dwCmd == MMODE_PLAYING; }, 5000));
    for (int i = 0; i < 10; ++i) {
        const uint32_t before = sim.Position();
        clock->Advance(kFrameUs * 3);
        EXPECT_GT(sim.Position(), before) << "the tape plays";
        MEDIACMD t = Block(MCMD_REFRESH_TC);
        extCmd(0, &t);
        EXPECT_EQ(State().dwPosition, sim.Position()) << "the status follows the tape";
    }
    const MEDIACMD playing = State();
    EXPECT_EQ(playing.lSpeed, 65520);
    EXPECT_EQ(StopDeck(), 0u);
    EXPECT_EQ(sim.State(), Transport::Stop);
    ASSERT_TRUE(PollFor([](const MEDIACMD& s) { return s.dwCmd == MMODE_STOPPED; }, 5000));
    const uint32_t held = State().dwPosition;
    EXPECT_EQ(sim.Position(), held);
    // A second of the deck's time later the tape still stands there.
    clock->Advance(kFrameUs * 30);
    Poll(50);
    EXPECT_EQ(State().dwPosition, held);
    EXPECT_EQ(sim.Position(), held);
}

TEST_F(Deck, ShuttleVarAndWindSpeeds) {
    struct Case {
        int32_t speed;
        uint8_t group, code;  // command the deck must see
        Transport transport;
        int32_t status;  // speed the status reports back
    } cases[] = {
        {655200, 0x20, 0x13, Transport::Shuttle, 655200},
        // N 79 (192807), fine 67 of steps of 56: 192807 + 67 * 56.
        {-196560, 0x20, 0x23, Transport::Shuttle, -196559},
        {32760, 0x20, 0x12, Transport::Var, 32760},
        {-65520, 0x20, 0x22, Transport::Var, -65520},
        {2000000, 0x20, 0x10, Transport::FastFwd, 5896800},
    };
    for (const Case& c : cases) {
        sim.SetPosition(100000);
        sim.ClearReceived();
        EXPECT_EQ(Play(c.speed, true), 0u) << c.speed;
        EXPECT_EQ(Count(c.group, c.code), 1u) << c.speed;
        EXPECT_EQ(sim.State(), c.transport) << c.speed;
        ASSERT_TRUE(PollFor([&](const MEDIACMD& s) { return s.dwCmd == MMODE_PLAYING && s.lSpeed == c.status; }, 2000))
            << c.speed << " status " << State().lSpeed;
        int32_t moved = 0;
        EXPECT_TRUE(PollFor(
            [&](const MEDIACMD& s) {
                moved = int32_t(s.dwPosition) - 100000;
                return c.speed > 0 ? moved > 0 : moved < 0;
            },
            10000))
            << c.speed << " moved " << moved;
        // The timecode the status shows was read between the two looks at the tape.
        const int32_t before = int32_t(sim.Position());
        MEDIACMD t = Block(MCMD_REFRESH_TC);
        extCmd(0, &t);
        const int32_t seen = int32_t(State().dwPosition), after = int32_t(sim.Position());
        const int32_t slack = std::abs(c.status) / 65520 * 2 + 2;
        EXPECT_GE(seen, std::min(before, after) - slack) << c.speed;
        EXPECT_LE(seen, std::max(before, after) + slack) << c.speed;
    }
    // Jog to a still picture: the tape stops where it is.
    EXPECT_EQ(Play(65520 / 10, true), 0u);
    MEDIACMD still = Block(MCMD_CUE);
    EXPECT_EQ(extCmd(0, &still), 0u);
    EXPECT_EQ(sim.State(), Transport::Jog);
    ASSERT_TRUE(PollFor([](const MEDIACMD& s) { return s.dwCmd == MMODE_PAUSED; }, 2000));
    const uint32_t held = sim.Position();
    Poll(200);
    EXPECT_EQ(sim.Position(), held);
    EXPECT_EQ(State().dwPosition, held);
}

TEST_F(Deck, InsertEditBetweenPresetPointsThroughAutoEdit) {
    sim.SetClock(std::make_shared<vyxvtr::SteadyClock>(2.0));
    sim.SetPosition(500);
    sim.SetPostrollFrames(10);
    // One second of preroll, set on the deck through the engine.
    EXPECT_EQ(ch->setPreroll(1), 0u);
    MEDIACMD r = Block(MCMD_RECORD, MCF_START | MCF_END);
    r.dwStart = 900;
    r.dwEnd = 960;
    EXPECT_EQ(extCmd(0, &r), 0u);
    EXPECT_EQ(sim.InPoint(), 900u);
    EXPECT_EQ(sim.OutPoint(), 960u);
    bool sawRecording = false;
    ASSERT_TRUE(PollFor(
        [&](const MEDIACMD& s) {
            sawRecording = sawRecording || s.dwCmd == MMODE_RECORDING;
            return !sim.Recorded().empty() && sim.State() == Transport::Still;
        },
        10000));
    EXPECT_TRUE(sawRecording);
    const auto rec = sim.Recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].start, 900u);
    EXPECT_EQ(rec[0].end, 960u);
    EXPECT_TRUE(rec[0].insert);
    EXPECT_EQ(rec[0].selection, 0x53) << "the tracks the deck had selected";
    const auto edits = sim.AutoEdits();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].prerollFrames, 30u);
    EXPECT_EQ(edits[0].prerollStart, 870u);
    EXPECT_FALSE(edits[0].preview);
    EXPECT_EQ(sim.Position(), 970u) << "postroll past the out point";
}

TEST_F(Deck, PrintToTapeRecordsTheChosenTracksAndClearsThePresetOnlyAfterTheEdit) {
    // As during the edit engine's work loop nobody polls the deck here: the
    // engine alone watches it until its job chain ends.
    struct Case {
        uint32_t video, audio;
        uint8_t selection;  // insert 40, video 10, audio 1 and 2 01 and 02
    } cases[] = {{1, 3, 0x53}, {1, 1, 0x51}};
    sim.SetClock(std::make_shared<vyxvtr::SteadyClock>(2.0));
    sim.SetPostrollFrames(10);
    EXPECT_EQ(ch->setPreroll(1), 0u);
    for (const Case& c : cases) {
        sim.SetPosition(500);
        MEDIACMD t = Block(MCMD_TRANSFER, MCF_TO_TAPE | MCF_POSITION | MCF_START | MCF_END | MCF_CHANNELS);
        t.dwPosition = t.dwStart = 900;
        t.dwEnd = 960;
        t.dwVideoChannels = c.video;
        t.dwAudioChannels = c.audio;
        const size_t before = sim.Recorded().size();
        ASSERT_EQ(extCmd(0, &t), 0u);
        ASSERT_TRUE(sim.WaitFor([&](VtrSimulator& d) { return d.Recorded().size() > before && d.State() == Transport::Still; },
                                20000));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ch->CurrentJob() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ch->CurrentJob(), nullptr) << "the chain ends once the edit has";
        const auto rec = sim.Recorded();
        ASSERT_EQ(rec.size(), before + 1) << "one stretch, the tracks never switched while recording";
        EXPECT_EQ(rec.back().start, 900u);
        EXPECT_EQ(rec.back().end, 960u);
        EXPECT_TRUE(rec.back().insert);
        EXPECT_EQ(int(rec.back().selection), int(c.selection)) << "video and the chosen audio tracks recorded";
        EXPECT_EQ(int(sim.Selection()), 0x00) << "edit preset cleared after the edit";
        EXPECT_EQ(sim.Position(), 970u);
    }
}

TEST_F(Deck, RefusedCueFallsBackToTheInternalSeek) {
    sim.SetPosition(1000);
    sim.SetFault(Fault::Nak, -1, 0x2031);
    EXPECT_EQ(Cue(2500), 0u);
    EXPECT_TRUE(LogHas("VTR cannot seek accurately, using internal seek"));
    ASSERT_TRUE(PollFor(
        [](const MEDIACMD& s) { return s.dwCmd == MMODE_PAUSED && s.dwPosition >= 2499 && s.dwPosition <= 2501; },
        20000))
        << State().dwPosition << " deck " << sim.Position();
    Poll(600);
    EXPECT_LE(std::abs(int32_t(sim.Position()) - 2500), 1) << "shuttled onto the frame";
    EXPECT_EQ(ch->CurrentJob(), nullptr) << "the seek chain has ended";
}

TEST_F(Deck, ACueTheDeckDoesNotAnswerFails) {
    // A deck that refuses the cue is sought by the engine; one that gives no
    // answer at all, or only damaged ones, is not there to be sought.
    for (Fault fault : {Fault::Silence, Fault::BadChecksum}) {
        SCOPED_TRACE(int(fault));
        sim.SetPosition(1000);
        Poll(100);
        ErrLogSetMode(ERRLOG_CLEAR, nullptr);
        sim.SetFault(fault, -1, 0x2031);
        sim.ClearReceived();
        EXPECT_NE(Cue(2500), 0u);
        EXPECT_EQ(ch->CurrentJob(), nullptr) << "no seek of the engine's own";
        EXPECT_EQ(Count(0x20, 0x01), 0u) << "the deck is not set playing";
        EXPECT_FALSE(LogHas("VTR cannot seek accurately, using internal seek"));
        sim.SetFault(Fault::None);
        // The deck that answers again takes the next cue.
        EXPECT_EQ(Cue(1800), 0u);
        EXPECT_EQ(ch->CurrentJob(), nullptr) << "the deck still seeks by itself";
        ASSERT_TRUE(PollFor([](const MEDIACMD& s) { return s.dwPosition == 1800; }, 20000)) << sim.Position();
    }
}

TEST_F(Deck, APolledCueTheDeckRefusesLandsOnTheFrame) {
    // A bridge polls the status all along; the deck refuses every cue, so the
    // engine seeks by playing and shuttling the deck itself.
    sim.SetPosition(1000);
    sim.SetFault(Fault::Nak, -1, 0x2031);
    for (uint32_t target : {2500u, 1700u}) {
        Poll(100);
        ErrLogSetMode(ERRLOG_CLEAR, nullptr);
        EXPECT_EQ(Cue(target), 0u);
        ASSERT_TRUE(PollFor([&](const MEDIACMD& s) { return s.dwCmd == MMODE_PAUSED && s.dwPosition == target; },
                            20000))
            << target << ": " << State().dwPosition << " deck " << sim.Position();
        Poll(300);
        EXPECT_EQ(sim.Position(), target) << "a still picture on the frame";
        EXPECT_EQ(State().dwPosition, target);
        EXPECT_FALSE(LogHas("Missed target on seek")) << target;
        EXPECT_EQ(ch->CurrentJob(), nullptr);
    }
}

TEST_F(Deck, APlayTakesOverFromTheSeekOfARefusedCue) {
    sim.SetPosition(1000);
    sim.SetFault(Fault::Nak, -1, 0x2031);
    EXPECT_EQ(Cue(2500), 0u);
    ASSERT_NE(ch->CurrentJob(), nullptr) << "the engine seeks by itself";
    EXPECT_EQ(Play(0, false), 0u);
    ASSERT_TRUE(PollFor([&](const MEDIACMD&) { return ch->CurrentJob() == nullptr; }, 5000));
    const uint32_t from = sim.Position();
    EXPECT_TRUE(sim.WaitFor([&](VtrSimulator& d) { return d.Position() >= from + 30; }, 5000))
        << "the deck went on playing; it stands at " << sim.Position();
    EXPECT_EQ(sim.State(), Transport::Play);
}

TEST_F(Deck, NaksAndDamagedAnswersAreReported) {
    sim.SetPosition(500);
    // A time-out NAK is resent once and the command goes through.
    sim.SetNakError(0x80);
    sim.SetFault(Fault::Nak, 1);
    sim.ClearReceived();
    EXPECT_EQ(StopDeck(), 0u);
    EXPECT_EQ(Count(0x20, 0x00), 2u);
    // Any other NAK refuses the command.
    sim.SetNakError(0x01);
    sim.SetFault(Fault::Nak, 1, 0x2001);
    EXPECT_EQ(Play(0, false), 1u);
    // Refused auto edit and a damaged answer to the in point both stop the edit.
    MEDIACMD r = Block(MCMD_RECORD, MCF_START | MCF_END);
    r.dwStart = 900;
    r.dwEnd = 960;
    sim.SetFault(Fault::Nak, 1, 0x2042);
    EXPECT_EQ(extCmd(0, &r), QB_FAIL);
    EXPECT_TRUE(LogHas("Edit transmit failed"));
    sim.SetFault(Fault::BadChecksum, 1, 0x4014);
    sim.ClearReceived();
    EXPECT_EQ(extCmd(0, &r), QB_FAIL);
    EXPECT_TRUE(LogHas("Edit - Set in point failed"));
    EXPECT_EQ(Count(0x20, 0x42), 0u) << "no edit started";
    EXPECT_TRUE(sim.Recorded().empty());
    // The engine goes on: a clean edit command is taken afterwards.
    EXPECT_EQ(Play(0, false), 0u);
    EXPECT_TRUE(PollFor([](const MEDIACMD& s) { return s.dwCmd == MMODE_PLAYING; }, 2000));
}

TEST_F(Deck, LateAnswersInsideAndOutsideTheReplyWindow) {
    sim.SetPosition(700);
    // Inside the window of eight header reads the answer still counts.
    sim.SetLateMs(100);
    sim.SetFault(Fault::Late, 1, 0x6020);
    MEDIACMD m = Block(MCMD_REFRESH_MODE);
    extCmd(0, &m);
    EXPECT_EQ(ch->LineErrors(), 0u);
    EXPECT_EQ(State().dwCmd, MMODE_STOPPED);
    // Far too late: the poll fails, and the stale answer is flushed before the next one.
    sim.SetLateMs(1500);
    sim.SetFault(Fault::Late, 1, 0x6020);
    extCmd(0, &m);
    EXPECT_EQ(ch->LineErrors(), 1u);
    EXPECT_EQ(State().dwCmd, MMODE_NO_ANSWER);
    // Once the late answer is on the line, the next command flushes it.
    ASSERT_TRUE(sim.WaitFor([](VtrSimulator& d) { return d.Unsent() == 0; }, 20000));
    EXPECT_EQ(Cue(800), 0u);
    ASSERT_TRUE(PollFor([](const MEDIACMD& s) { return s.dwCmd == MMODE_PAUSED && s.dwPosition == 800; }, 5000));
    EXPECT_EQ(ch->LineErrors(), 0u);
}

TEST_F(Deck, SilenceTakesTheDeckOfflineUntilItAnswersAgain) {
    sim.SetFault(Fault::Silence);
    Poll(100);
    ASSERT_TRUE(PollFor([&](const MEDIACMD&) { return ch->LineErrors() >= ch->MaxLineErrors(); }, 10000));
    EXPECT_EQ(State().dwCmd, MMODE_NO_ANSWER);
    EXPECT_EQ(StopDeck(), QB_FAIL) << "commands fail while the deck is away";
    EXPECT_TRUE(LogHas("Deck not answering"));
    sim.SetFault(Fault::None);
    ASSERT_TRUE(Identify());
    EXPECT_EQ(StopDeck(), 0u);
    EXPECT_TRUE(PollFor([](const MEDIACMD& s) { return s.dwCmd == MMODE_STOPPED; }, 2000));
}

TEST_F(Deck, ManualClockMovesTheTapeOnlyWhenTold) {
    auto clock = std::make_shared<vyxvtr::ManualClock>();
    sim.SetClock(clock);
    sim.SetPosition(2000);
    EXPECT_EQ(Play(0, false), 0u);
    Poll(100);
    EXPECT_EQ(State().dwPosition, 2000u);
    clock->Advance(33367 * 15 + 100);
    Poll(60);
    EXPECT_EQ(State().dwPosition, 2015u);
}

}  // namespace
