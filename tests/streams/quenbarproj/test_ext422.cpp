// The 9-pin driver against a scripted link: framing and the reply checks,
// the speed table, configuration, status decoding, edit presets, transport
// commands, value overrides and the entry points.
#include "errlogtext.h"
#include "ext422.h"
#include "ext422link.h"
#include "qbcfg.h"
#include "qberr.h"
#include "zorvoext.h"

#include <gtest/gtest.h>

#include "vyxtestenv.h"

#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

using namespace ext422test;

namespace {

using qberrtest::LogHas;

// Numbers the settings sections so that no fixture test reads keys another one stored. It starts
// at 10 to leave the single digits to the entry-point tests, which use Zorvo\External7 by name and
// expect section 9 to have no ComPort.
std::atomic<int> gSection{10};

// A refused read gives 0xDEADBEEF rather than zero, so a missing key cannot pass for a default of
// 0. The last argument is the direction: 0 reads into v, 1 in SetCfg writes it.
uint32_t Cfg(const std::string& section, const char* name, uint32_t fallback = 0xDEADBEEF) {
    uint32_t v = fallback;
    if (qbCFGValueDword(QBCFG_DEFAULT, section.c_str(), name, &v, 0) == -1) return 0xDEADBEEF;
    return v;
}

void SetCfg(const std::string& section, const char* name, uint32_t v) {
    qbCFGValueDword(QBCFG_DEFAULT, section.c_str(), name, &v, 1);
}

// Exposes the state the Parts name so tests can see it.
class Channel : public CExt422 {
public:
    using CExt422::CExt422;
    using CExt422::m_bVtrSeek;
    using CExt422::m_dwDisableAutoEdit;
    using CExt422::m_editPhaseInMs;
    using CExt422::m_dwForceTcType;
    using CExt422::m_dwAllowTcTypeChange;
    using CExt422::m_dwPortCurrent;
    using CExt422::m_dwPreroll;
    using CExt422::m_dwPostroll;
    using CExt422::m_editPhaseOutMs;
    using CExt422::m_jobs;
    using CExt422::m_tcType;
    using CExt422::m_wDeviceType;
    using CExt422::m_status;
    using CExt422::StartJobs;
    using CExt422::m_jobLock;
};

std::string NewSection() { return "Zorvo\\External" + std::to_string(gSection++); }

// A deck on the scripted link: device type, status bytes and time answers.
struct FakeDeck {
    // Nine status bytes for a stopped deck: 0x20 in byte 1 is the stop bit the mode decoding looks
    // for, and byte 5 holds the edit selection, here 0x53, which the preset tests expect back in
    // the frames the driver sends.
    Bytes status = {0x00, 0x20, 0, 0, 0, 0x53, 0, 0, 0};
    // Packed decimal in the order frames, seconds, minutes, hours, so this is 01:00:00:00.
    Bytes time = {0x00, 0x00, 0x00, 0x01};
    Bytes speed = {0x71, 0x2E, 0x40};
    uint16_t type = 0x2025;
    // Picks the reply from the command's high digit and second byte. The low digit is masked off
    // because it holds the number of data bytes, which varies for the same command. A frame that
    // is not recognised is acknowledged, so transport and preset commands succeed unless a test
    // scripts a refusal.
    Bytes Answer(const Bytes& f) {
        const int group = f[0] & 0xF0;
        if (group == 0x00 && f[1] == 0x11) return WithSum({0x12, 0x11, uint8_t(type >> 8), uint8_t(type)});
        if (group == 0x60 && f[1] == 0x20) {
            // The header's low digit has to match the bytes that follow, so nine status bytes give
            // 0x79. More than fifteen would run into the group digit.
            Bytes r = {uint8_t(0x70 | status.size()), 0x20};
            r.insert(r.end(), status.begin(), status.end());
            return WithSum(r);
        }
        if (group == 0x60 && f[1] == 0x0C) {
            Bytes r = {0x74, 0x04};
            r.insert(r.end(), time.begin(), time.end());
            return WithSum(r);
        }
        if (group == 0x60 && f[1] == 0x2E) return WithSum(speed);
        return {0x10, 0x01, 0x11};
    }
};

class Driver : public ::testing::Test {
protected:
    // The check state belongs to the class and not to one channel, so it is cleared here;
    // otherwise the number of checks a deck needs would depend on the test before. ComPort 0 lets
    // Open use the attached callbacks and has to be stored before the channel is opened.
    void SetUp() override {
        CExt422::ResetCheckState();
        section = NewSection();
        SetCfg(section, "ComPort", 0);
        link.answer = [this](const Bytes& f) { return deck.Answer(f); };
    }
    // Closes and deletes the channel while link and deck still exist, because its thread calls
    // into them. A test that deletes the channel itself must set ch to null, or it would be
    // deleted twice.
    void TearDown() override {
        if (ch) ch->Close();
        delete ch;
    }
    Channel* Make() {
        ch = new Channel(section.c_str());
        link.Attach(ch);
        return ch;
    }
    Channel* MakeOpen() {
        Make();
        EXPECT_EQ(ch->Open(gSection), 0u);
        return ch;
    }
    // Runs the full device check until the deck is online.
    void BringOnline() {
        // The quick check, with true, tells whether the deck counts as found; each failure is
        // followed by a full check. A deck that answers needs two full checks, so eight rounds
        // leave room.
        for (int i = 0; i < 8 && ch->m_checkDevice(true) != 0; ++i) ch->m_checkDevice(false);
        ASSERT_EQ(ch->m_checkDevice(true), 0u);
        ch->m_getVTRTcType();
        link.Clear();
    }
    // Frames written since the last clear whose first two bytes match.
    std::vector<Bytes> Sent(uint8_t b0, uint8_t b1) {
        // The first byte is compared whole, data count included, so 41 30 and 42 30 are counted
        // apart.
        std::vector<Bytes> out;
        for (const Bytes& f : link.Written())
            if (f[0] == b0 && f[1] == b1) out.push_back(f);
        return out;
    }

    std::string section;
    ScriptedLink link;
    FakeDeck deck;
    Channel* ch = nullptr;
};

// ---- framing ----

TEST_F(Driver, TemplatesGoOutWithTheirChecksums) {
    MakeOpen();
    struct Case {
        Ext422Cmd id;
        Bytes data;
        Bytes expect;
    } cases[] = {
        {cmdStop, {}, {0x20, 0x00, 0x20}},
        {cmdPlay, {}, {0x20, 0x01, 0x21}},
        {cmdStatusSense, {0x09}, {0x61, 0x20, 0x09, 0x8A}},
        {cmdDeviceType, {}, {0x00, 0x11, 0x11}},
        {cmdEditPreset, {}, {0x41, 0x30, 0x50, 0xC1}},
    };
    for (const Case& c : cases) {
        link.Clear();
        // Data starts at byte 2, after the header and the command byte. The checksum is the low
        // byte of the sum of all bytes before it: 61 + 20 + 09 gives 8A.
        for (size_t i = 0; i < c.data.size(); ++i) ch->Cmd(c.id)[2 + i] = c.data[i];
        uint8_t reply[EXT422_REPLY_ROOM];
        EXPECT_EQ(ch->m_sendCmd(c.id, reply), 0u);
        ASSERT_EQ(link.Written().size(), 1u);
        EXPECT_EQ(link.Written()[0], c.expect);
    }
}

// m_sendCmd has three outcomes here: 0 for a valid answer, 1 for none that can be used (silence,
// too few bytes, a wrong checksum) and QB_FAIL for a refusal by the deck. A time-out or overrun
// refusal leads to one more write and no third: overrun twice gives two writes and then QB_FAIL.
TEST_F(Driver, RepliesAreCheckedAndTimeOutAndOverrunNaksResentOnce) {
    MakeOpen();
    struct Case {
        std::vector<Bytes> answers;  // one per frame written
        uint32_t result;
        size_t writes;
    } cases[] = {
        {{{0x10, 0x01, 0x11}}, 0, 1},
        {{{0x10, 0x01, 0x12}}, 1, 1},                       // bad checksum
        {{{0x11, 0x12, 0x80, 0xA3}, {0x10, 0x01, 0x11}}, 0, 2},  // time-out NAK, then good
        {{{0x11, 0x12, 0x20, 0x43}, {0x11, 0x12, 0x20, 0x43}}, QB_FAIL, 2},  // overrun twice
        {{{0x11, 0x12, 0x04, 0x27}}, QB_FAIL, 1},           // checksum NAK: no resend
        {{{}}, 1, 1},                                       // silence
        {{{0x10, 0x01}}, 1, 1},                             // short
        {{{0x74, 0x04, 0x00, 0x00}}, 1, 1},                 // header promises more than comes
    };
    for (const Case& c : cases) {
        link.Clear();
        size_t next = 0;
        link.answer = [&](const Bytes&) { return next < c.answers.size() ? c.answers[next++] : Bytes{}; };
        uint8_t reply[EXT422_REPLY_ROOM] = {};
        EXPECT_EQ(ch->m_sendCmd(cmdStop, reply), c.result) << c.answers[0].size();
        EXPECT_EQ(link.Written().size(), c.writes);
        for (const Bytes& w : link.Written()) EXPECT_EQ(w, (Bytes{0x20, 0x00, 0x20})) << "resent unchanged";
    }
    // Without a reply buffer the answer is left unread.
    link.answer = [](const Bytes&) { return Bytes{0x10, 0x01, 0x11}; };
    EXPECT_EQ(ch->m_sendCmd(cmdStop, nullptr), 0u);
    EXPECT_EQ(link.pending.size(), 3u);
    EXPECT_EQ(ch->m_sendCmd(static_cast<uint8_t*>(nullptr), nullptr), QB_FAIL);
}

// A reply that comes after its command timed out reaches the line while the
// next command waits: it is read past, and that command takes its own
// answer behind it, as a deck on a loaded host sends them.
TEST_F(Driver, ALateReplyIsNotTheAnswerToTheNextCommand) {
    MakeOpen();
    const Bytes status = WithSum({0x72, 0x20, 0x00, 0x20});
    const Bytes time = WithSum({0x74, 0x04, 0x00, 0x00, 0x00, 0x01});
    const Bytes type = WithSum({0x12, 0x11, 0x20, 0x25});
    const Bytes ack = {0x10, 0x01, 0x11};
    // Each late reply can be told from the right one. The closest pair is the in point against the
    // time: both start with 74, so the second byte, 10 or 04, has to decide.
    const struct Case {
        const char* what;
        Ext422Cmd first;
        Bytes firstReply;  // comes only once the next command is out
        Ext422Cmd next;
        Bytes nextReply;
    } cases[] = {
        {"status, then device type", cmdStatusSense, status, cmdDeviceType, type},
        {"time, then status", cmdCurTimeSense, time, cmdStatusSense, status},
        {"stop, then time", cmdStop, ack, cmdCurTimeSense, time},
        {"in point, then time", cmdInDataSense, WithSum({0x74, 0x10, 0x00, 0x00, 0x00, 0x01}), cmdCurTimeSense, time},
        {"status, then stop", cmdStatusSense, status, cmdStop, ack},
        {"device type, then a preset", cmdDeviceType, type, cmdInPreset, ack},
        {"speed, then status", cmdSpeedSense, WithSum({0x71, 0x2E, 0x40}), cmdStatusSense, status},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first frame gets silence and the second gets both replies in one piece, the late one
        // in front. The old answer thus reaches the line after any flush made before the write, so
        // flushing alone cannot get rid of it.
        int frames = 0;
        link.answer = [&](const Bytes&) {
            return ++frames == 1 ? Bytes{} : [&] {
                Bytes both = c.firstReply;
                both.insert(both.end(), c.nextReply.begin(), c.nextReply.end());
                return both;
            }();
        };
        uint8_t reply[EXT422_REPLY_ROOM] = {};
        EXPECT_EQ(ch->m_sendCmd(c.first, reply), 1u) << "no answer in time";
        std::memset(reply, 0, sizeof reply);
        ASSERT_EQ(ch->m_sendCmd(c.next, reply), 0u);
        EXPECT_EQ(Bytes(reply, reply + c.nextReply.size()), c.nextReply);
    }
}

TEST_F(Driver, ClosedPortMovesNoBytes) {
    Make();
    uint8_t reply[EXT422_REPLY_ROOM];
    EXPECT_EQ(ch->m_sendCmd(cmdStop, reply), 1u);
    EXPECT_TRUE(link.Written().empty());
}

// Entry 64 is normal speed, 65520, and 32 entries make a factor of ten: entry 32 is 6552 and entry
// 96 is 655200. Entries 0 and 54 lie off that curve, and 128 and 129 follow 127 at distances of
// 256, which makes the fine step there exactly 1.
TEST(Ext422Speed, TableFollowsTheDecadeFormula) {
    struct Entry {
        int index;
        int32_t speed;
    } entries[] = {{0, 0}, {1, 704}, {32, 6552}, {54, 32760}, {64, 65520}, {96, 655200},
                   {127, 6097108}, {128, 6097364}, {129, 6097620}};
    for (const Entry& e : entries) EXPECT_EQ(Ext422SpeedTable(e.index), e.speed) << e.index;
    // The table must rise strictly: the fine step is the distance to the next entry divided by
    // 256, and two equal neighbours would leave a step of zero.
    for (int i = 0; i < 129; ++i) EXPECT_LT(Ext422SpeedTable(i), Ext422SpeedTable(i + 1)) << i;
    // Every formula entry against an independent computation.
    for (int i = 1; i <= 127; ++i) {
        // Entry 54 is exactly half speed, 32760, where the formula would give about 31906.
        if (i == 54) continue;
        const double v = 65520.0 * std::pow(10.0, i / 32.0 - 2.0);
        EXPECT_NEAR(Ext422SpeedTable(i), v, 1.0) << i;
    }
}

TEST(Ext422Speed, ConversionsBothWays) {
    EXPECT_EQ(CExt422::m_convertSpeed(uint8_t(64), uint8_t(0)), 65520);
    // A first byte past the table is held at entry 128: 6097364 plus 255 steps of 1 is 6097619.
    EXPECT_EQ(CExt422::m_convertSpeed(uint8_t(200), uint8_t(255)), 6097619);
    EXPECT_EQ(CExt422::m_convertSpeed(uint8_t(0), uint8_t(0)), 0);
    struct Case {
        int32_t speed;
        uint16_t bytes;
    } cases[] = {{65520, 0x4000}, {0, 0x0000}, {131040, 0x49A2}, {655200, 0x6000}, {6552, 0x2000}};
    // Traced for 131040: entry 73 is 125205, the step to entry 74 is 9341 / 256 = 36 in whole
    // numbers, and 5835 / 36 gives 162, so the bytes are 49 and A2.
    for (const Case& c : cases) EXPECT_EQ(CExt422::m_convertSpeed(c.speed), c.bytes) << c.speed;
    EXPECT_EQ(CExt422::m_convertSpeed(32760) >> 8, 54);
    // Below entry 1 the fine step is 2 (704 / 256): 700 needs more than 255
    // steps, so the fine byte stops at FF instead of wrapping to a slower speed.
    EXPECT_EQ(CExt422::m_convertSpeed(700), 0x00FF);
    // The way back may lose speed but must not gain any, since the fine steps are cut to whole
    // numbers. For 65519, entry 63 is about 60971 with a step of 17; 267 steps would be needed, so
    // the fine byte stops at FF.
    for (int32_t s : {20000, 65519, 65521, 100000, 500000, 2000000}) {
        const uint16_t b = CExt422::m_convertSpeed(s);
        const int32_t back = CExt422::m_convertSpeed(uint8_t(b >> 8), uint8_t(b));
        EXPECT_LE(back, s) << s;
        EXPECT_GE(back, Ext422SpeedTable(b >> 8)) << s;
    }
}

// ---- configuration and life ----

TEST_F(Driver, ConstructionWritesEveryDriverKeyWithItsDefault) {
    Make();
    struct Key {
        const char* name;
        uint32_t value;
    } keys[] = {{"DisableProlink", 1}, {"DisableLouth", 0}, {"DisableOdetics", 0}, {"MaxLineErrors", 13},
                {"LastTCType", 2},     {"LastTCSource", 1}, {"Debug", 0},          {"DisableAutoEdit", 0},
                {"EditFrames", 8},     {"EditMode", 1},     {"UseVTREditPreset", 0}};
    for (const Key& k : keys) EXPECT_EQ(Cfg(section, k.name), k.value) << k.name;
    // One more than MaxLineErrors, 13, so the quick check fails at once and the deck is looked
    // for.
    EXPECT_EQ(ch->LineErrors(), 14u) << "first use runs a full check";
}

TEST_F(Driver, StoredValuesOutsideTheirRangeAreReplaced) {
    SetCfg(section, "EditMode", 3);
    SetCfg(section, "DisableAutoEdit", 5);
    Make();
    EXPECT_EQ(ch->getEditMode(nullptr), 1u);
    EXPECT_EQ(ch->m_dwDisableAutoEdit, 0u);
}

TEST_F(Driver, OpenReadsAndRepairsTheChannelSection) {
    // Three outcomes are covered: 20 is out of range for the preroll, so 150 replaces it in memory
    // and in the section; 29 is accepted for the postroll and stays; the port value 7 is replaced
    // in memory alone.
    SetCfg(section, "Preroll", 20);
    SetCfg(section, "Postroll", 29);
    SetCfg(section, "PortCurrent", 7);
    SetCfg(section, "EditPhase", 12);
    MakeOpen();
    EXPECT_EQ(ch->m_dwPreroll, 150u);
    EXPECT_EQ(Cfg(section, "Preroll"), 150u);
    EXPECT_EQ(ch->m_dwPostroll, 29u);
    EXPECT_EQ(Cfg(section, "Postroll"), 29u);
    EXPECT_EQ(ch->m_dwPortCurrent, 1u);
    EXPECT_EQ(Cfg(section, "PortCurrent"), 7u) << "only the value in memory changes";
    EXPECT_EQ(Cfg(section, "EditPhaseInMs"), 12u);
    EXPECT_EQ(Cfg(section, "EditPhaseOutMs"), 12u);
    EXPECT_EQ(ch->m_editPhaseInMs, 12u);
    EXPECT_EQ(Cfg(section, "BaudRate"), 38400u);
    EXPECT_EQ(Cfg(section, "Parity"), 1u);
    EXPECT_EQ(Cfg(section, "PortRecord"), 129u);
}

TEST_F(Driver, CloseStopsTheThreadBeforeTheChannelGoes) {
    MakeOpen();
    EXPECT_TRUE(ch->ThreadRunning());
    ch->Close();
    EXPECT_FALSE(ch->ThreadRunning());
    EXPECT_EQ(Cfg(section, "LastTCType"), ch->TcType());
    // Open again starts a new thread; deleting right after must not race it.
    EXPECT_EQ(ch->Open(1), 0u);
    EXPECT_TRUE(ch->ThreadRunning());
    // Deleted without a Close while its thread runs, so the destructor has to end the thread
    // first. ch is then cleared for TearDown.
    delete ch;
    ch = nullptr;
    for (int i = 0; i < 20; ++i) {
        Channel* quick = new Channel(section.c_str());
        link.Attach(quick);
        quick->Open(2);
        delete quick;
    }
}

TEST_F(Driver, OpenFailsWhenTheLinkRefuses) {
    link.openOk = false;
    Make();
    EXPECT_EQ(ch->Open(3), 1u);
    EXPECT_FALSE(ch->PortOpen());
    EXPECT_EQ(ch->m_getMode(), QB_FAIL) << "quick check fails until a later open";
}

TEST_F(Driver, PortZeroWithoutCallbacksFallsBackToPortOne) {
    int master = -1, slave = -1;
    char name[256];
    // A pseudo-terminal takes the place of the serial port: the driver finds port 1 as ttyS0 in
    // the configuration folder, which here is a link to the slave end.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    const std::string link0 = std::string(folder) + "ttyS0";
    unlink(link0.c_str());
    ASSERT_EQ(symlink(name, link0.c_str()), 0);
    ch = new Channel(section.c_str());
    EXPECT_EQ(ch->Open(4), 0u);
    EXPECT_EQ(ch->ComPort(), 1u);
    EXPECT_TRUE(ch->PortOpen());
    // The channel lets go of the port before the link and both ends of the terminal go away.
    ch->Close();
    delete ch;
    ch = nullptr;
    unlink(link0.c_str());
    close(slave);
    close(master);
}

// ---- device check, status and time ----

TEST_F(Driver, DeckIsFoundOnTheSecondCheck) {
    MakeOpen();
    // The quick check reports QB_FAIL for a deck not yet found, while the first full check reports
    // 1. Online changes with the second.
    EXPECT_EQ(ch->m_checkDevice(true), QB_FAIL);
    EXPECT_EQ(ch->m_checkDevice(false), 1u);
    EXPECT_FALSE(ch->Online());
    EXPECT_EQ(ch->m_checkDevice(false), 0u);
    EXPECT_TRUE(ch->Online());
    EXPECT_EQ(ch->m_checkDevice(true), 0u);
    ch->m_getVTRTcType();
    EXPECT_EQ(ch->DeviceType(), 0x2025);
    EXPECT_EQ(Cfg(section, "LastID"), 0x2025u);
}

TEST_F(Driver, ASelectionThatCannotBeReadIsNotRestored) {
    // The deck names its type but never answers a status sense.
    link.answer = [this](const Bytes& f) {
        if ((f[0] & 0xF0) == 0x60 && f[1] == 0x20) return Bytes{};
        return deck.Answer(f);
    };
    MakeOpen();
    ch->m_checkDevice(false);
    EXPECT_EQ(ch->m_checkDevice(false), 0u);
    EXPECT_FALSE(ch->Online()) << "a poll inside the check failed";
    // With no status there is no selection to save, and an edit preset sent now would overwrite
    // the deck's own setting with nothing to put back.
    for (const Bytes& f : link.Written()) EXPECT_FALSE((f[0] & 0xF0) == 0x40 && f[1] == 0x30) << "edit preset sent";
    // Once the status reads, the selection is probed and put back as read.
    link.answer = [this](const Bytes& f) { return deck.Answer(f); };
    // 0x51 differs from both the template's 0x50 and the fake deck's usual 0x53, so the restored
    // byte must come from this status. The last data byte of the frame repeats its low digit, 01.
    deck.status[5] = 0x51;
    link.Clear();
    BringOnline();
    ch->m_getVTRInfo();
    const auto restores = Sent(0x42, 0x30);
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(restores[0], WithSum({0x42, 0x30, 0x51, 0x01}));
}

TEST_F(Driver, SilentDeckIsAskedAgainEveryFourthCheck) {
    MakeOpen();
    link.answer = [](const Bytes&) { return Bytes{}; };
    int asked = 0;
    for (int i = 0; i < 12; ++i) {
        // Cleared per round so each check adds just its own device type requests; twelve checks at
        // one in four make three. The check returns 1 whether it asked or not.
        link.Clear();
        EXPECT_EQ(ch->m_checkDevice(false), 1u);
        asked += int(Sent(0x00, 0x11).size());
    }
    EXPECT_EQ(asked, 3);
}

TEST_F(Driver, TimecodeTypeFromTheDeviceType) {
    struct Case {
        uint16_t type;
        uint32_t force;
        uint32_t expect;
        const char* report;
    } cases[] = {
        {0x1000, 0, 2, nullptr},
        {0x2125, 0, 8, "TCType found PAL"},
        {0x2225, 0, 1, "TCType found 23/24"},
        {0xA010, 0, 8, "TCType found PAL"},
        {0x2025, 4, 4, nullptr},
        {0x2025, 3, 2, "TCType found auto NDF/DF"},
    };
    for (const Case& c : cases) {
        // Each pass repeats what SetUp does, since it builds another channel: fresh check state, a
        // section of its own and ComPort 0. LastTCType is stored as 2 throughout, so a result of
        // 8, 1 or 4 must come from the device type or the forced value.
        CExt422::ResetCheckState();
        section = NewSection();
        SetCfg(section, "ComPort", 0);
        SetCfg(section, "ForceTCType", c.force);
        SetCfg(section, "LastTCType", 2);
        deck.type = c.type;
        // The log outlives a channel and two cases report PAL, so the line of the earlier one must
        // not satisfy the later one.
        ErrLogSetMode(ERRLOG_CLEAR, nullptr);
        MakeOpen();
        BringOnline();
        EXPECT_EQ(ch->TcType(), c.expect) << std::hex << c.type;
        if (c.report) {
            EXPECT_TRUE(LogHas(c.report)) << c.report;
        }
        // Length of one frame in microseconds: 1/25 s is 40000, 1/24 s is 41666 and 1001/30000 s
        // is 33366, each cut to whole numbers.
        EXPECT_EQ(ch->FrameUs(), uint32_t(c.expect == 8 ? 40000 : c.expect == 1 ? 41666 : 33366)) << c.expect;
        ch->Close();
        delete ch;
        ch = nullptr;
    }
}

// Byte 0 outranks the transport bits: 04 there gives no answer even with the play bit set in byte
// 1. Bits 04 and 08 of byte 1 give a fixed 90 times normal speed, 5896800, forward or reverse.
// With 20 or 08 in byte 2 the speed comes from the speed sense, and 04 in the same byte turns it
// negative.
TEST_F(Driver, StatusBytesGiveModeAndSpeed) {
    struct Case {
        Bytes status;
        Bytes speed;  // speed sense answer
        uint32_t mode;
        int32_t lSpeed;
    } cases[] = {
        {{0x00, 0x01, 0, 0, 0, 0, 0, 0, 0}, {}, MMODE_PLAYING, 65520},
        {{0x00, 0x02, 0, 0, 0, 0, 0, 0, 0}, {}, MMODE_RECORDING, 65520},
        {{0x00, 0x00, 0x02, 0, 0, 0, 0, 0, 0}, {}, MMODE_PAUSED, 0},
        {{0x20, 0x00, 0, 0, 0, 0, 0, 0, 0}, {}, MMODE_EJECTED, 0},
        {{0x04, 0x01, 0, 0, 0, 0, 0, 0, 0}, {}, MMODE_NO_ANSWER, 0},
        {{0x00, 0x20, 0, 0, 0, 0, 0, 0, 0}, {}, MMODE_STOPPED, 0},
        {{0x00, 0x04, 0, 0, 0, 0, 0, 0, 0}, {}, MMODE_PLAYING, 5896800},
        {{0x00, 0x08, 0, 0, 0, 0, 0, 0, 0}, {}, MMODE_PLAYING, -5896800},
        {{0x00, 0x00, 0x20, 0, 0, 0, 0, 0, 0}, {0x71, 0x2E, 0x40}, MMODE_PLAYING, 65520},
        {{0x00, 0x00, 0x24, 0, 0, 0, 0, 0, 0}, {0x71, 0x2E, 0x40}, MMODE_PLAYING, -65520},
        // N 73, fine 162: 125205 + (134546 - 125205) / 256 * 162 by the decade formula.
        {{0x00, 0x00, 0x08, 0, 0, 0, 0, 0, 0}, {0x72, 0x2E, 0x49, 0xA2}, MMODE_PLAYING, 131037},
        {{0x00, 0x00, 0x20, 0, 0, 0, 0, 0, 0}, {0x71, 0x2E, 0x00}, MMODE_PAUSED, 0},
        // Recording in the preroll of an edit with only the in point set reads as recording.
        {{0x00, 0x02, 0, 0x01, 0x04, 0, 0, 0, 0}, {}, MMODE_RECORDING, 65520},
        {{0x00, 0x02, 0, 0x03, 0x04, 0, 0, 0, 0}, {}, MMODE_PLAYING, 65520},
    };
    MakeOpen();
    BringOnline();
    for (const Case& c : cases) {
        deck.status = c.status;
        // A case without a speed of its own still offers normal play, so a paused or stopped deck
        // that wrongly took its speed from the speed sense would show 65520 instead of 0.
        deck.speed = c.speed.empty() ? Bytes{0x71, 0x2E, 0x40} : c.speed;
        EXPECT_EQ(ch->m_getMode(), 0u);
        MEDIACMD* s = ch->Status();
        EXPECT_EQ(s->dwCmd, c.mode) << int(c.status[0]) << " " << int(c.status[1]) << " " << int(c.status[2]);
        EXPECT_EQ(s->lSpeed, c.lSpeed) << int(c.status[1]) << " " << int(c.status[2]);
        EXPECT_TRUE(s->dwFlags & MCF_SPEED);
    }
    // All zero: logged as unknown, the mode stays.
    ErrLogSetMode(ERRLOG_CLEAR, nullptr);
    deck.status = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The mode of the last case is kept to compare, because all-zero bytes are a valid reply that
    // names no mode: the poll returns 0 and leaves the mode alone.
    const uint32_t before = ch->Status()->dwCmd;
    EXPECT_EQ(ch->m_getMode(), 0u);
    EXPECT_EQ(ch->Status()->dwCmd, before);
    EXPECT_TRUE(LogHas("Ext Unknown Status: 00 00 00"));
}

TEST_F(Driver, FailedPollsCountLineErrorsUntilAFullCheck) {
    // Three failures reach the limit: m_getMode, m_getTime and m_getMode each add one, and the
    // fourth call returns QB_FAIL. Time and status polls share one count.
    SetCfg(section, "MaxLineErrors", 3);
    MakeOpen();
    BringOnline();
    link.answer = [](const Bytes&) { return Bytes{}; };
    EXPECT_EQ(ch->m_getMode(), 1u);
    EXPECT_EQ(ch->Status()->dwCmd, MMODE_NO_ANSWER);
    EXPECT_EQ(ch->m_getTime(nullptr), 1u);
    EXPECT_EQ(ch->m_getMode(), 1u);
    EXPECT_EQ(ch->LineErrors(), 3u);
    EXPECT_EQ(ch->m_getMode(), QB_FAIL) << "at the maximum the quick check fails";
    link.answer = [this](const Bytes& f) { return deck.Answer(f); };
    BringOnline();
    EXPECT_EQ(ch->m_getMode(), 0u);
    EXPECT_EQ(ch->LineErrors(), 0u);
}

TEST_F(Driver, TimeSenseGivesThePositionAndDropFrame) {
    MakeOpen();
    BringOnline();
    // 01:20:30:10 non-drop.
    deck.time = {0x10, 0x30, 0x20, 0x01};
    EXPECT_EQ(ch->m_getTime(nullptr), 0u);
    EXPECT_EQ(ch->Status()->dwPosition, uint32_t(((1 * 60 + 20) * 60 + 30) * 30 + 10));
    EXPECT_EQ(ch->TcType(), 2u);
    // Drop-frame flag in the frames byte switches the type.
    deck.time = {0x45, 0x00, 0x00, 0x00};
    // 0x45 is the flag 0x40 over frame 05, so the flag has to be masked off before the digits are
    // read: the position is 5, not 45.
    EXPECT_EQ(ch->m_getTime(nullptr), 0u);
    EXPECT_EQ(ch->TcType(), 4u);
    EXPECT_EQ(ch->Status()->dwPosition, 5u);
    EXPECT_EQ(ch->StatusChannel()->Ltc(), 5u);
}

// ---- edit presets, edits and record ----

TEST_F(Driver, EditPresetsForSonyAndOtherDecks) {
    MakeOpen();
    BringOnline();
    deck.status[5] = 0x53;
    ch->m_getMode();
    link.Clear();
    // The 3 lands in the low bits of the selection byte, making 53, and appears again as the
    // second data byte; the header therefore counts two.
    EXPECT_EQ(ch->m_setEdit(1, 3, 0), 0u);
    ASSERT_EQ(link.Written().size(), 1u);
    EXPECT_EQ(link.Written()[0], WithSum({0x42, 0x30, 0x53, 0x03}));
    EXPECT_EQ(ch->Cmd(cmdEditPreset)[0], 0x42) << "deck shows insert with video: frame left as sent";

    link.Clear();
    EXPECT_EQ(ch->m_setEdit(QB_FAIL, QB_FAIL, QB_FAIL), 0u);
    EXPECT_EQ(link.Written()[0], WithSum({0x41, 0x30, 0x20}));

    // Set directly to take the branch for another maker: nothing is sent, but the selection 53 is
    // left in the channel's own frame, with a header for one data byte.
    ch->m_wDeviceType = 0xA025;
    link.Clear();
    EXPECT_EQ(ch->m_setEdit(1, 3, 0), 0u);
    EXPECT_TRUE(link.Written().empty());
    EXPECT_EQ(ch->Cmd(cmdEditPreset)[0], 0x41);
    EXPECT_EQ(ch->Cmd(cmdEditPreset)[2], 0x53);
}

TEST_F(Driver, EditNeedsItsPoints) {
    MakeOpen();
    BringOnline();
    ErrLogSetMode(ERRLOG_CLEAR, nullptr);
    // QB_FAIL as a point means not given. With no in point set either, the edit is dropped, the
    // deck gets one stop, and auto edit, 20 42, stays unsent.
    EXPECT_EQ(ch->m_edit(QB_FAIL, 200, 0), QB_FAIL);
    EXPECT_TRUE(LogHas("Edit - no in point specified or set"));
    EXPECT_EQ(Sent(0x20, 0x00).size(), 1u) << "the deck is stopped";
    EXPECT_TRUE(Sent(0x20, 0x42).empty());

    // A refused in point stops the edit before the deck moves.
    link.Clear();
    link.answer = [this](const Bytes& f) {
        // Refuses the in preset alone: 11 12 is the refusal header, 01 the reason and 24 the
        // checksum. Other commands still succeed, so the failure must come from this step.
        if (f[0] == 0x44 && f[1] == 0x14) return Bytes{0x11, 0x12, 0x01, 0x24};
        return deck.Answer(f);
    };
    EXPECT_EQ(ch->m_edit(100, 200, 0), QB_FAIL);
    EXPECT_TRUE(LogHas("Edit - Set in point failed"));
    EXPECT_TRUE(Sent(0x20, 0x42).empty());
}

TEST_F(Driver, RecordWithoutPointsOnlyRecords) {
    MakeOpen();
    BringOnline();
    EXPECT_EQ(ch->m_record(QB_FAIL, QB_FAIL), 0u);
    ASSERT_EQ(link.Written().size(), 1u);
    EXPECT_EQ(link.Written()[0], (Bytes{0x20, 0x02, 0x22}));
}

TEST_F(Driver, RecordBetweenPointsGoesThroughAutoEdit) {
    MakeOpen();
    BringOnline();
    // The status poll supplies the selection 53 that the first frame below repeats; the poll
    // itself is then cleared away.
    ch->m_getMode();
    link.Clear();
    EXPECT_EQ(ch->m_record(900, 960), 0u);
    // The order matters: selection, in point, out point and then auto edit, which acts on what was
    // set before it.
    const auto w = link.Written();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], WithSum({0x41, 0x30, 0x53}));                     // insert with the deck's selection
    EXPECT_EQ(w[1], WithSum({0x44, 0x14, 0x00, 0x30, 0x00, 0x00}));   // 00:00:30:00
    EXPECT_EQ(w[2], WithSum({0x44, 0x15, 0x00, 0x32, 0x00, 0x00}));   // 00:00:32:00
    EXPECT_EQ(w[3], (Bytes{0x20, 0x42, 0x62}));
    // A refused auto edit is a failure, not a silent success.
    link.answer = [this](const Bytes& f) {
        if (f[0] == 0x20 && f[1] == 0x42) return Bytes{0x11, 0x12, 0x01, 0x24};
        return deck.Answer(f);
    };
    EXPECT_EQ(ch->m_record(900, 960), QB_FAIL);
    EXPECT_TRUE(LogHas("Edit transmit failed"));
}

TEST_F(Driver, PrepareRecordNamesTheClip) {
    MakeOpen();
    BringOnline();
    char name[16] = "ABCDE";
    EXPECT_EQ(ch->m_prepRecord(name, 0, QB_FAIL), 0u);
    ASSERT_EQ(link.Written().size(), 1u);
    EXPECT_EQ(link.Written()[0], WithSum({0xA8, 0x02, 'A', 'B', 'C', 'D', 'E', 0, 0, 0}));
    EXPECT_STREQ(reinterpret_cast<char*>(ch->Status()->arData), "ABCDE");
}

// ---- transport ----

TEST_F(Driver, PlaySpeedsPickVarShuttleOrWind) {
    MakeOpen();
    BringOnline();
    struct Case {
        int32_t speed;
        Bytes frame;
    } cases[] = {
        {131040, WithSum({0x22, 0x12, 0x49, 0xA2})},
        {131041, WithSum({0x22, 0x13, 0x49, 0xA2})},
        {655201, {0x20, 0x10, 0x30}},
        {-655201, {0x20, 0x20, 0x40}},
        {-65520 * 2, WithSum({0x22, 0x22, 0x49, 0xA2})},
        {-655200, WithSum({0x22, 0x23, 0x60, 0x00})},
        {65520, {0x20, 0x01, 0x21}},
    };
    // The limits belong to the slower side: exactly twice normal speed, 131040, is still var and
    // one more is shuttle; exactly ten times, 655200, is still shuttle and one more is wind. Both
    // 131040 and 131041 become 49 A2, so the command byte alone tells them apart.
    for (const Case& c : cases) {
        link.Clear();
        EXPECT_EQ(ch->m_play(c.speed, QB_FAIL, QB_FAIL), 0u) << c.speed;
        ASSERT_EQ(link.Written().size(), 1u) << c.speed;
        EXPECT_EQ(link.Written()[0], c.frame) << c.speed;
    }
    // A deck that refuses var speed gets shuttle until it is ejected.
    link.answer = [this](const Bytes& f) {
        if ((f[0] & 0xF0) == 0x20 && f[1] == 0x12) return Bytes{0x11, 0x12, 0x01, 0x24};
        return deck.Answer(f);
    };
    // Normal speed has its own frame and is untouched by the refusal. The next call fails with 1
    // on the refused var command, and the one after it uses shuttle, 13.
    EXPECT_EQ(ch->m_play(65520, QB_FAIL, QB_FAIL), 0u);
    EXPECT_EQ(ch->m_play(32760, QB_FAIL, QB_FAIL), 1u);
    link.Clear();
    EXPECT_EQ(ch->m_play(32760, QB_FAIL, QB_FAIL), 0u);
    EXPECT_EQ(link.Written()[0][1], 0x13);
    MEDIACMD eject;
    MediaCmdInit(&eject);
    eject.dwCmd = MCMD_EJECT;
    EXPECT_EQ(ch->SetMode(&eject), 0u);
    link.Clear();
    ch->m_play(32760, QB_FAIL, QB_FAIL);
    EXPECT_EQ(link.Written()[0][1], 0x12);
}

TEST_F(Driver, PauseStaysStillOrSeeksByDistance) {
    MakeOpen();
    BringOnline();
    deck.time = {0x00, 0x00, 0x01, 0x00};  // 00:01:00:00 = 1800
    ch->m_getTime(nullptr);
    ASSERT_EQ(ch->Status()->dwPosition, 1800u);
    link.Clear();
    EXPECT_EQ(ch->m_pause(1800, false), 0u);
    ASSERT_EQ(link.Written().size(), 1u);
    EXPECT_EQ(link.Written()[0], WithSum({0x22, 0x11, 0x00, 0x00}));

    ErrLogSetMode(ERRLOG_CLEAR, nullptr);
    link.Clear();
    // Two frames away is handled without a cue: the log names the target and 24 31 is not sent.
    // Five frames away, further down, takes the cue.
    EXPECT_EQ(ch->m_pause(1802, false), 0u);
    EXPECT_TRUE(LogHas("VTRDOnlySeek=1802"));
    EXPECT_TRUE(Sent(0x24, 0x31).empty());
    // Ends the job chain of the short seek, which could otherwise go on sending frames while the
    // next case looks at its own.
    ch->m_stop(QB_FAIL);

    link.Clear();
    EXPECT_EQ(ch->m_pause(1805, false), 0u);
    ASSERT_FALSE(Sent(0x24, 0x31).empty());
    EXPECT_EQ(Sent(0x24, 0x31)[0], WithSum({0x24, 0x31, 0x05, 0x00, 0x01, 0x00}));
}

TEST_F(Driver, StopCancelsARunningChainFirst) {
    MakeOpen();
    BringOnline();
    deck.time = {0x00, 0x00, 0x01, 0x00};
    ch->m_getTime(nullptr);
    ch->m_pause(1802, false);
    link.Clear();
    EXPECT_EQ(ch->m_stop(QB_FAIL), 0u);
    // The job must be finished and cut from any successor, or the thread could move the deck again
    // after the stop.
    EXPECT_EQ(ch->m_jobs[0].dwState, JOB_DONE);
    EXPECT_EQ(ch->m_jobs[0].pNextJob, nullptr);
    EXPECT_EQ(Sent(0x20, 0x00).size(), 1u);
}

TEST_F(Driver, TheClearEditJobWaitsUntilTheDeckStandsAtTheOutPoint) {
    MakeOpen();
    BringOnline();
    const Bytes playing = {0x00, 0x01, 0, 0, 0, 0x53, 0, 0, 0}, still = {0x00, 0x00, 0x02, 0, 0, 0x53, 0, 0, 0},
                stopped = {0x00, 0x20, 0, 0, 0, 0x53, 0, 0, 0};
    const Bytes before = {0x00, 0x10, 0x00, 0x00}, after = {0x00, 0x14, 0x00, 0x00};  // frames 300 and 420
    const uint32_t out = 400;
    // While the deck plays, the job's count does not run down: 30 polls, more than the 21 it is
    // given, pass without a clear. A deck standing still uses up the count when it is short of the
    // out point, and is cleared at the first poll when it is beyond it.
    struct Case {
        const char* what;
        Bytes status, time;
        bool clears;
        int polls;  // status polls up to the clear, or made without one
    } cases[] = {
        {"playing through the edit", playing, before, false, 30},
        {"still short of the out point: given up after the job's count", still, before, true, 21},
        {"still after the postroll", still, after, true, 1},
        {"stopped after the edit", stopped, after, true, 1},
    };
    const Bytes clear = WithSum({0x41, 0x30, 0x00});
    // Status polls since the job started, up to the preset that selects nothing.
    auto seen = [&](int& polls) {
        polls = 0;
        for (const Bytes& f : link.Written()) {
            if (f == clear) return true;
            polls += f[0] == 0x61 && f[1] == 0x20;
        }
        return false;
    };
    auto waitIdle = [&] {
        for (int i = 0; i < 400 && ch->CurrentJob(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ch->CurrentJob() == nullptr;
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(waitIdle());
        {
            // Held while the deck, the recorded frames and the job change together, so the
            // driver's job processing cannot run halfway through and spoil the count.
            std::lock_guard<std::recursive_mutex> g(ch->m_jobLock);
            deck.status = c.status;
            deck.time = c.time;
            // What the last poll before the edit left: the still frame of the cue.
            ch->Status()->dwCmd = MMODE_PAUSED;
            link.Clear();
            THREADJOB& job = ch->m_jobs[0];
            job = THREADJOB{};
            job.dwState = JOB_CLEAR_EDIT;
            // The target lies 60 frames past the out point, at 460. The deck at 420 has not
            // reached it and still gets the clear, so the out point decides and not the target.
            job.dwTargetEnd = out + 60;
            job.lCount = 21;
            ch->StartJobs();
        }
        int polls = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Cases that clear wait for the clear; the playing case waits until enough polls have gone
        // by. The deadline keeps a stuck job from hanging the test.
        while (!seen(polls) && (c.clears || polls < c.polls) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(seen(polls), c.clears) << c.what;
        if (c.clears) {
            EXPECT_EQ(polls, c.polls) << c.what;
            EXPECT_TRUE(waitIdle()) << c.what << ": the chain ends";
        } else {
            EXPECT_GE(polls, c.polls) << c.what;
            EXPECT_NE(ch->CurrentJob(), nullptr) << c.what;
        }
        // The playing case leaves its job running, and the next pass needs an idle channel.
        ch->m_stop(QB_FAIL);
    }
}

TEST_F(Driver, DeleteNeedsAName) {
    MakeOpen();
    BringOnline();
    MEDIACMD c;
    MediaCmdInit(&c);
    c.dwCmd = MCMD_DELETE;
    c.dwPosition = 5;
    EXPECT_EQ(ch->SetMode(&c), QB_FAIL);
    EXPECT_EQ(c.dwPosition, QB_FAIL);
    char name[16] = "CLIP1  ";
    link.Clear();
    // The two trailing spaces of the name are cut off and the eight-byte field is filled with
    // zeros instead.
    EXPECT_EQ(ch->m_delete(name), 0u);
    EXPECT_EQ(link.Written()[0], WithSum({0xA8, 0x10, 'C', 'L', 'I', 'P', '1', 0, 0, 0}));
}

TEST_F(Driver, ClipNearEndWindow) {
    MakeOpen();
    BringOnline();
    MEDIACMD* s = ch->Status();
    s->dwStart = 0;
    s->dwEnd = 100;
    struct Case {
        uint32_t pos, near;
    } cases[] = {{69, 0}, {70, 1}, {100, 1}, {101, 0}};
    // Near means the last 30 frames up to and including the end: 100 - 30 is 70, so 69 is too
    // early and 101 is past it.
    for (const Case& c : cases) {
        s->dwPosition = c.pos;
        EXPECT_EQ(ch->m_ClipNearEnd(), c.near) << c.pos;
    }
    // The clip is now shorter than 30 frames, so 20 - 30 would wrap around in unsigned numbers;
    // the window then begins just after the start, at 1.
    s->dwEnd = 20;
    s->dwPosition = 0;
    EXPECT_EQ(ch->m_ClipNearEnd(), 0u);
    s->dwPosition = 1;
    EXPECT_EQ(ch->m_ClipNearEnd(), 1u);
}

// ---- value overrides ----

TEST_F(Driver, TimecodeTypeAndSourceSettings) {
    MakeOpen();
    BringOnline();
    // The call returns 0 even when it changes nothing. The top bit of the value is the permission:
    // 0x80000008 is that bit with type 8, which also becomes the forced type.
    EXPECT_EQ(ch->setTcType(8), 0u);
    EXPECT_EQ(ch->TcType(), 2u) << "changes need permission";
    EXPECT_EQ(ch->setTcType(0x80000008u), 0u);
    EXPECT_EQ(ch->m_dwForceTcType, 8u);
    EXPECT_EQ(ch->TcType(), 8u);
    // 6 is types 2 and 4 together; asking for the type settles it to 4 and stores that.
    ch->m_tcType = 6;
    EXPECT_EQ(ch->getTcType(nullptr), 4u);
    EXPECT_EQ(ch->TcType(), 4u);
    uint32_t mask = 0;
    ch->getTcType(&mask);
    EXPECT_EQ(mask, 0x8Fu);

    struct Case {
        uint32_t source;
        Bytes frame;  // empty: nothing sent
    } cases[] = {{0, {}}, {8, {}}, {4, WithSum({0x41, 0x36, 0x01})}, {1, WithSum({0x41, 0x36, 0x00})},
                 {2, WithSum({0x41, 0x36, 0x00})}};
    // Sources 1 and 2 lead to the same frame, with 00, and 4 gives 01. The values without a frame,
    // 0 and 8, still return 0.
    for (const Case& c : cases) {
        link.Clear();
        EXPECT_EQ(ch->setTcSource(c.source), 0u);
        if (c.frame.empty()) {
            EXPECT_TRUE(link.Written().empty()) << c.source;
        } else {
            ASSERT_EQ(link.Written().size(), 1u);
            EXPECT_EQ(link.Written()[0], c.frame);
        }
    }
}

TEST_F(Driver, EditPointsRollsAndDeckOptions) {
    MakeOpen();
    BringOnline();
    link.Clear();
    // 0xFFFFFFFE is taken as a request and not as a position: the short frame 40 20 goes out
    // instead of a timecode preset. setIn and setRecInhibit return 1 for an acknowledged frame,
    // while the roll setters return 0.
    EXPECT_EQ(ch->setIn(0xFFFFFFFEu), 1u);
    EXPECT_EQ(link.Written()[0], (Bytes{0x40, 0x20, 0x60}));
    link.Clear();
    EXPECT_EQ(ch->setIn(1830), 1u);  // 00:01:01:00
    EXPECT_EQ(link.Written()[0], WithSum({0x44, 0x14, 0x00, 0x01, 0x01, 0x00}));
    // Given in seconds and kept in frames, 2 * 30 = 60, in memory and in the section; getPostroll
    // turns it back into seconds.
    EXPECT_EQ(ch->setPostroll(2), 0u);
    EXPECT_EQ(ch->m_dwPostroll, 60u);
    EXPECT_EQ(ch->getPostroll(), 2u);
    EXPECT_EQ(Cfg(section, "Postroll"), 60u);
    link.Clear();
    EXPECT_EQ(ch->setRecInhibit(5), 1u);
    EXPECT_EQ(link.Written()[0], WithSum({0x41, 0x3E, 0xFF}));
    link.Clear();
    EXPECT_EQ(ch->setPreroll(3), 0u);
    EXPECT_EQ(ch->m_dwPreroll, 90u) << "3 s of 30-frame timecode";
    EXPECT_EQ(link.Written()[0], WithSum({0x44, 0x31, 0x00, 0x03, 0x00, 0x00}));
}

TEST_F(Driver, ChannelTypeNames) {
    Make();
    struct Case {
        uint16_t type;
        const char* text;
    } cases[] = {{0x2025, "Sony NTSC BVW (2025)"}, {0xAA10, "ASC DDR (AA10)"}, {0x0160, "Sony PAL BVH-3100"},
                 {0xA025, "Panasonic (A025)"},      {0xF001, "JVC (F001)"},   {0x5000, "Sony (5000)"}};
    // Some types have a full name, others just the maker with the type in brackets. AA10 and A025
    // share their first digit and still differ in maker, so that digit alone does not decide.
    for (const Case& c : cases) {
        ch->m_wDeviceType = c.type;
        char text[ZORVO_TEXT_SIZE] = {};
        EXPECT_EQ(ch->getZorvoChannelType(text), 0u);
        EXPECT_STREQ(text, c.text);
    }
    char text[ZORVO_TEXT_SIZE] = {};
    ch->m_wDeviceType = 0x2025;
    EXPECT_EQ(ch->getVtrType(text), 0x12025u);
    EXPECT_STREQ(text, "Sony422");
}

TEST_F(Driver, EachChannelKeepsItsOwnCommandFrames) {
    Make();
    Channel other(NewSection().c_str());
    ch->Cmd(cmdEditPreset)[0] = 0x43;
    ch->Cmd(cmdEditPreset)[2] = 0x11;
    ch->Cmd(cmdInPreset)[2] = 0x29;
    EXPECT_EQ(other.Cmd(cmdEditPreset)[0], 0x41);
    EXPECT_EQ(other.Cmd(cmdEditPreset)[2], 0x50);
    EXPECT_EQ(other.Cmd(cmdInPreset)[2], 0x00);
    EXPECT_EQ(std::string(Ext422Templates()[cmdEditPreset].name), "cmdEditPreset");
    // The shared table must be unchanged too, or a channel built later would start with the
    // altered frame.
    EXPECT_EQ(Ext422Templates()[cmdEditPreset].bytes[2], 0x50);
}

TEST_F(Driver, RefusedClipLoadIsReported) {
    MakeOpen();
    BringOnline();
    MEDIACMD eject;
    MediaCmdInit(&eject);
    eject.dwCmd = MCMD_EJECT;
    ASSERT_EQ(ch->SetMode(&eject), 0u);  // clip commands allowed again
    char name[16] = "TAKE1";
    link.Clear();
    EXPECT_EQ(ch->m_load(name, 300, QB_FAIL, 0), 0u);
    ASSERT_FALSE(Sent(0x2C, 0x31).empty());
    // The header 2C counts twelve data bytes: four of timecode, 300 frames being 10 s, and eight
    // of name.
    EXPECT_EQ(Sent(0x2C, 0x31)[0], WithSum({0x2C, 0x31, 0x00, 0x10, 0x00, 0x00, 'T', 'A', 'K', 'E', '1', 0, 0, 0}));
    EXPECT_EQ(Sent(0x40, 0x15).size(), 1u) << "out point cleared";
    link.answer = [this](const Bytes& f) {
        if ((f[0] & 0xF0) == 0x20 && f[1] == 0x31) return Bytes{0x11, 0x12, 0x01, 0x24};
        return deck.Answer(f);
    };
    EXPECT_EQ(ch->m_load(name, 300, QB_FAIL, 0), 1u);
}

TEST_F(Driver, FailedTransfersSaySo) {
    MakeOpen();
    MEDIACMD t;
    MediaCmdInit(&t);
    t.dwCmd = MCMD_TRANSFER;
    t.dwFlags = MCF_TO_TAPE | MCF_POSITION | MCF_START | MCF_END;
    t.dwPosition = 3000;
    t.dwStart = 0;
    t.dwEnd = 300;
    t.dwSubCmd = 0;
    EXPECT_EQ(ch->SetMode(&t), QB_FAIL) << "no deck";
    BringOnline();
    link.answer = [this](const Bytes& f) {
        if (f[0] == 0x44 && f[1] == 0x14) return Bytes{0x11, 0x12, 0x01, 0x24};
        return deck.Answer(f);
    };
    EXPECT_EQ(ch->SetMode(&t), QB_FAIL) << "in point refused";
    // A failed transfer must leave no jobs behind, as the thread would run them although the
    // caller was told it failed.
    EXPECT_EQ(ch->CurrentJob(), nullptr) << "no chain was started";
    link.answer = [this](const Bytes& f) { return deck.Answer(f); };
    EXPECT_EQ(ch->SetMode(&t), 0u);
    ASSERT_NE(ch->CurrentJob(), nullptr);
    ch->m_stop(QB_FAIL);
}

// ---- HDCAM SR extended frames ----

TEST_F(Driver, ExtendedFramesAndTheirErrorTexts) {
    MakeOpen();
    struct Case {
        Bytes answer;
        const char* logged;  // warning text, or none
    } cases[] = {
        {{0x10, 0x01, 0x11}, nullptr},
        {{0x11, 0x02, 0x04, 0x17}, "HDCamSR-ComErr:Checksum"},
        {{0x11, 0x02, 0x06, 0x19}, "HDCamSR-ComErr:Unknown"},
        {{0x11, 0x02, 0x80, 0x93}, "HDCamSR-ComErr:Timeout"},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        ErrLogSetMode(ERRLOG_CLEAR, nullptr);
        link.Clear();
        link.answer = [&](const Bytes&) { return c.answer; };
        uint8_t reply[EXT422_REPLY_ROOM] = {};
        // With a reply buffer the result is 1 for each answer here, silence included, so it says
        // nothing about success; the caller has to look at the reply. A time-out refusal is logged
        // but not sent again, unlike in m_sendCmd.
        EXPECT_EQ(ch->m_sendSRCmd(ch->SrCmd(cmdSRStop), reply), 1u) << "the caller reads the reply";
        ASSERT_EQ(link.Written().size(), 1u);
        EXPECT_EQ(link.Written()[0], (Bytes{0x30, 0x01, 0x19, 0x00, 0x01, 0x4B}));
        if (c.logged) {
            EXPECT_TRUE(LogHas(c.logged)) << c.logged;
        }
        if (!c.answer.empty()) {
            EXPECT_EQ(Bytes(reply, reply + c.answer.size()), c.answer);
        }
    }
    EXPECT_EQ(ch->m_sendSRCmd(ch->SrCmd(cmdSRPlay), nullptr), 0u);
    EXPECT_EQ(ch->m_sendSRCmd(nullptr, nullptr), QB_FAIL);
}

TEST_F(Driver, HDCamSRInfoPicksTheTypeAndOpensTheFirstFile) {
    struct Case {
        uint8_t low;
        uint32_t type;
    } cases[] = {{0x02, 1}, {0x01, 8}, {0x00, 2}, {0x07, 2}};
    MakeOpen();
    for (const Case& c : cases) {
        deck.type = uint16_t(0xF000 | c.low);
        link.Clear();
        EXPECT_EQ(ch->m_getHDCamSRInfo(), 0u);
        EXPECT_EQ(ch->TcType(), c.type) << int(c.low);
    }
    // Holds the frames of the last case alone, as each pass clears the list first.
    const auto w = link.Written();
    ASSERT_EQ(w.size(), 3u);
    Bytes open = {0x30, 0x10, 0x16, 0x00, 0x01, 0x00, 0x00, 'F', 'I', 'L', 'E', '0', '0', '0', '0', '0', '0', '0', '1', 0x00};
    EXPECT_EQ(w[1], WithSum(open));
    EXPECT_EQ(w[2], WithSum({0x30, 0x03, 0xF3, 0x22, 0x00, 0x01, 0x00}));
}

// ---- entry points ----

// The port scan says in one line which ports did not open, and says it
// again only when that changes, however often a scan runs.
TEST(ExtEntry, PortScanListsTheUnavailablePortsOnce) {
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    const uint32_t saved = gdwComsAvailable, savedPorts = gdwPorts;
    // A scan without the link first, whatever earlier scans said.
    testing::internal::CaptureStdout();
    gdwComsAvailable = 0;
    // With ttyS0 missing, this scan finds a different set of ports than the ones below, so the
    // first of those has a change to report. Its own line is thrown away.
    FindAvailableComs(0xFFFFFFFFu);
    testing::internal::GetCapturedStdout();
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::string link0 = std::string(folder) + "ttyS0";
    ASSERT_EQ(symlink(name, link0.c_str()), 0);
    testing::internal::CaptureStdout();
    for (int scan = 0; scan < 3; ++scan) {
        gdwComsAvailable = 0;
        FindAvailableComs(0xFFFFFFFFu);
        EXPECT_EQ(gdwComsAvailable, 1u) << scan;
    }
    // The whole output is compared, so three scans must print a single line. ttyS0 opened and is
    // not in the list.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to open serial ports 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14\n");
    unlink(link0.c_str());
    close(slave);
    close(master);
    gdwComsAvailable = saved;
    gdwPorts = savedPorts;
}

TEST(ExtEntry, TableAndCallbackRules) {
    CExt422::ResetCheckState();
    EXPECT_EQ(extInit(), 0);
    EXPECT_EQ(extInit(), 0);
    ScriptedLink first, second;
    FakeDeck deck;
    first.answer = [&](const Bytes& f) { return deck.Answer(f); };
    // A set without a close callback is refused, and the complete set after it is still taken as
    // the first.
    EXPECT_EQ(extOpenFcn(&first, ScriptedLink::Open, nullptr, ScriptedLink::Flush, ScriptedLink::Read,
                         ScriptedLink::Write),
              -1);
    EXPECT_EQ(extChannel(0), nullptr);
    EXPECT_EQ(extOpenFcn(&first, ScriptedLink::Open, ScriptedLink::Close, ScriptedLink::Flush, ScriptedLink::Read,
                         ScriptedLink::Write),
              0);
    EXPECT_EQ(extOpenFcn(&second, ScriptedLink::Open, ScriptedLink::Close, ScriptedLink::Flush, ScriptedLink::Read,
                         ScriptedLink::Write),
              0);
    MEDIACMD c;
    MediaCmdInit(&c);
    c.dwCmd = MCMD_IDENTIFY;
    for (int i = 0; i < 4; ++i) extCmd(0, &c);
    EXPECT_FALSE(first.Written().empty());
    EXPECT_TRUE(second.Written().empty()) << "the first callbacks stay";

    // 64 lies past the channel table, while 5 is a valid number with no open channel; the two have
    // separate error codes.
    EXPECT_EQ(extCmd(64, &c), EXTERR_NO_CHANNEL);
    EXPECT_EQ(extCmd(5, &c), EXTERR_NOT_OPEN);
    EXPECT_EQ(extClose(64), EXTERR_NO_CHANNEL);

    // A play block without a speed comes back with normal play speed.
    MediaCmdInit(&c);
    c.dwCmd = MCMD_PLAY;
    c.dwBlockSize = 5000;
    EXPECT_EQ(extCmd(0, &c), 0u);
    EXPECT_EQ(c.lSpeed, 65520);
    EXPECT_EQ(c.dwBlockSize, 1116u);

    // A relative position comes back absolute.
    deck.time = {0x00, 0x00, 0x01, 0x00};
    MediaCmdInit(&c);
    c.dwCmd = MCMD_REFRESH_TC;
    // Brings the known position to 1800, the base the relative cue is added to: 1800 + 10 = 1810.
    extCmd(0, &c);
    MediaCmdInit(&c);
    c.dwCmd = MCMD_CUE;
    c.dwFlags = MCF_POSITION_REL;
    c.dwPosition = 10;
    extCmd(0, &c);
    EXPECT_TRUE(c.dwFlags & MCF_POSITION);
    EXPECT_FALSE(c.dwFlags & MCF_POSITION_REL);
    EXPECT_EQ(c.dwPosition, 1810u);

    // Must come before the links and the deck go out of scope, because channel 0 calls into them.
    // A second call with nothing open also returns 0.
    EXPECT_EQ(extQuit(), 0);
    EXPECT_EQ(extClose(0), EXTERR_NOT_OPEN);
    EXPECT_EQ(extQuit(), 0);
}

TEST(ExtEntry, ProtocolsTheEngineLacksAreRefused) {
    for (uint32_t protocol : {16u, 32u, 128u, 256u, 2048u}) {
        // ComPort is set so that the protocol is the reason for the refusal; without it the open
        // would fail anyway, as for section 9 below.
        SetCfg("Zorvo\\External7", "ComPort", 0);
        SetCfg("Zorvo\\External7", "Protocol", protocol);
        EXPECT_EQ(extOpen(7), -1) << protocol;
        EXPECT_EQ(extChannel(7), nullptr);
    }
    EXPECT_EQ(extOpen(64), -1);
    EXPECT_TRUE(LogHas("Ext Chan Not opened"));
    EXPECT_EQ(extOpen(9), -1) << "a section without ComPort";
}

}  // namespace

// The entry points trace themselves ("[Ext] Start() Done[Ext] Start().") on
// the console only with the debug switch (VYX_DEBUG) on.
TEST(ExtEntryTrace, OnlyWithTheDebugSwitch) {
    struct Case {
        const char* debug;  // VYX_DEBUG, or unset
        bool shown;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}};
    // The switch has to be read on each call: one process goes through all four settings, so a
    // value kept from the first call would fail the last case. An empty value and 0 count as off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debug ? c.debug : "(unset)");
        const vyxtest::ScopedEnv debug("VYX_DEBUG", c.debug);
        testing::internal::CaptureStderr();
        EXPECT_EQ(extStart(), 0);
        std::fflush(stderr);
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text.find("[Ext] Start()") != std::string::npos, c.shown) << text;
        EXPECT_EQ(text.find("Done[Ext] Start().") != std::string::npos, c.shown) << text;
    }
}
