// Deck control through the simulated UART against the scripted deck: the
// bytes on the wire, replies parsed, silence and wrong answers as failures,
// the frame steps, and the port set-up.
#include <gtest/gtest.h>

#include <cstring>

#include "brodaserialcontrol.h"
#include "ninepindeck.h"
#include "simregs.h"
#include "zkr4devicefeatures.h"

namespace {

typedef std::vector<uint8_t> Bytes;

class SerialDeck : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::ModelDevice device;
        device.deviceID = DEVICE_ID_PELM3G;
        CZKR4Card probe;
        ASSERT_TRUE(simtest::OpenModel(probe, device));
        const uint16_t index = probe.GetIndexNumber();
        probe.Close();
        deck.reset(new vyxtest::NinePinDeck);
        control.reset(new CBrodaSerialControl(index, ZKR4DeviceType(0), 0));
        ASSERT_EQ(control->Open(), 1);
    }
    void TearDown() override {
        control.reset();
        deck.reset();
    }
    Bytes Last() const {
        auto received = deck->Received();
        return received.empty() ? Bytes() : received.back();
    }
    std::string Time() {
        char text[12];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(control->GetTimecodeString(text), 1);
        return std::string(text, strnlen(text, sizeof text));
    }
    std::unique_ptr<vyxtest::NinePinDeck> deck;
    std::unique_ptr<CBrodaSerialControl> control;
};

TEST_F(SerialDeck, TransportCommandsOnTheWire) {
    const struct {
        int32_t (CBrodaSerialControl::*command)();
        Bytes wire;
    } cases[] = {
        {&CBrodaSerialControl::Play, {0x20, 0x01, 0x21}},
        {&CBrodaSerialControl::Stop, {0x20, 0x00, 0x20}},
        {&CBrodaSerialControl::FastForward, {0x20, 0x10, 0x30}},
        {&CBrodaSerialControl::Rewind, {0x20, 0x20, 0x40}},
        {&CBrodaSerialControl::ReversePlay, {0x21, 0x21, 0x40, 0x82}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(((*control).*c.command)(), 1);
        EXPECT_EQ(Last(), c.wire);
    }
    EXPECT_EQ(deck->Rejected(), 0u);
    EXPECT_EQ(control->GotoFrameByHoursMinutesSeconds(1, 2, 3, 4), 1);
    EXPECT_EQ(Last(), (Bytes{0x24, 0x31, 0x04, 0x03, 0x02, 0x01, 0x5F}));
    int h, m, s, f;
    deck->GetTime(&h, &m, &s, &f);
    EXPECT_EQ(h * 1000000 + m * 10000 + s * 100 + f, 1020304);
    // What the base class does not do here.
    EXPECT_EQ(control->GotoFrameByInteger(5), -1);
    EXPECT_EQ(control->RecordAtFrame(5), -1);
    EXPECT_EQ(control->Loop(1, 2), -1);
    char text[] = "00:00:00:00";
    EXPECT_EQ(control->GotoFrameByString(text), -1);
    EXPECT_EQ(control->Close(), 1);
}

TEST_F(SerialDeck, AnswersOtherThanAnAcknowledgementFail) {
    const Bytes wrong[] = {{0x10, 0x01, 0x12}, {0x10, 0x01}, {0x11, 0x12, 0x10, 0x01, 0x11}, {}};
    for (const Bytes& answer : wrong) {
        deck->Script(answer);
        EXPECT_EQ(control->Play(), 0) << answer.size();
    }
    EXPECT_EQ(control->Play(), 1);
    deck->SetSilent(true);
    EXPECT_EQ(control->Stop(), 0);
    EXPECT_EQ(control->GetLastResponse()->count, 0);
}

TEST_F(SerialDeck, CommandBlocksAreChecked) {
    uint8_t tooLong[17] = {15};
    simtest::StartRecord();
    EXPECT_FALSE(control->WriteCommand(tooLong, true));
    EXPECT_TRUE(simtest::WrittenRegisters().empty());
    uint8_t empty[1] = {0};
    EXPECT_FALSE(control->WriteCommand(empty, true));
    EXPECT_FALSE(control->WriteCommand(nullptr, false));
    const uint8_t play[] = {0x02, 0x20, 0x01};
    EXPECT_TRUE(control->WriteCommand(play, false));  // no reply wanted
    // A reply of 64 bytes or more is a failure; what fits is kept.
    deck->Script(Bytes(80, 0x10));
    EXPECT_FALSE(control->WriteCommand(play, true));
    EXPECT_EQ(control->GetLastResponse()->count, 64);
    deck->Script(Bytes(63, 0x10));
    EXPECT_TRUE(control->WriteCommand(play, true));
    EXPECT_EQ(control->GetLastResponse()->count, 63);

    const uint8_t raw[] = {0x20, 0x01, 0x21};
    EXPECT_TRUE(control->WriteTxBuffer(raw, 3));
    EXPECT_EQ(Last(), (Bytes{0x20, 0x01, 0x21}));
    uint8_t buffer[8];
    uint32_t count = 9;
    EXPECT_TRUE(control->ReadRxBuffer(buffer, &count, sizeof buffer));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(Bytes(buffer, buffer + 3), vyxtest::NinePinDeck::Ack());
    EXPECT_FALSE(control->ReadRxBuffer(buffer, &count, sizeof buffer));
    EXPECT_EQ(count, 0u);
}

TEST_F(SerialDeck, TimeSenseAndItsDigits) {
    deck->SetTime(12, 34, 56, 7);
    EXPECT_EQ(Time(), "12:34:56:07");
    EXPECT_EQ(Last(), (Bytes{0x61, 0x0C, 0x01, 0x6E}));
    deck->SetFramesByte(0xD5);  // drop-frame and colour-frame flags set
    EXPECT_EQ(Time(), "12:34:56:15");
    deck->Script({0x74, 0x04, 0x0A, 0xFB, 0x00, 0x01, 0x00});  // nibbles above 9
    EXPECT_EQ(Time(), "01:00:00:00");

    deck->SetSilent(true);
    char text[12] = "unchanged";
    EXPECT_EQ(control->GetTimecodeString(text), 0);
    EXPECT_STREQ(text, "unchanged");
}

TEST_F(SerialDeck, FrameStepsCueFromTheDecksTime) {
    const struct {
        int h, m, s, f;
        bool advance;
        int eh, em, es, ef;
    } cases[] = {
        {1, 59, 59, 29, true, 2, 0, 0, 0},
        {0, 0, 0, 5, true, 0, 0, 0, 6},
        {1, 0, 0, 0, false, 0, 59, 59, 29},
        {0, 0, 10, 0, false, 0, 0, 9, 29},
        {0, 0, 0, 0, false, 0, 0, 0, 0},  // nothing before the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s << ":" << c.f);
        deck->SetTime(c.h, c.m, c.s, c.f);
        EXPECT_EQ(c.advance ? control->AdvanceFrame() : control->BackFrame(), 1);
        int h, m, s, f;
        deck->GetTime(&h, &m, &s, &f);
        EXPECT_EQ(h, c.eh);
        EXPECT_EQ(m, c.em);
        EXPECT_EQ(s, c.es);
        EXPECT_EQ(f, c.ef);
    }
    deck->SetSilent(true);
    size_t before = deck->Received().size();
    EXPECT_EQ(control->AdvanceFrame(), 0);  // no time: no cue
    EXPECT_EQ(deck->Received().size(), before + 1);
}

TEST(SerialDeckSetUp, PortsAndTheirRegisters) {
    simtest::ModelDevice device;
    device.deviceID = DEVICE_ID_PELM3G;
    CZKR4Card probe;
    ASSERT_TRUE(simtest::OpenModel(probe, device));
    const uint16_t ports = ZKR4DeviceGetNumSerialPorts(DEVICE_ID_PELM3G);
    const uint16_t index = probe.GetIndexNumber();
    {
        CBrodaSerialControl missing(index, ZKR4DeviceType(0), ports);
        EXPECT_EQ(missing.Open(), 0);
        EXPECT_EQ(missing.Play(), 0);
    }
    {
        vyxtest::NinePinDeck deck;
        CBrodaSerialControl first(index, ZKR4DeviceType(0), 0);
        ASSERT_EQ(first.Open(), 1);
        EXPECT_EQ(simtest::RegisterValue(probe, 72) & 0xC9u, 0xC9u);
        EXPECT_EQ(first.Play(), 1);
    }
    EXPECT_EQ(simtest::RegisterValue(probe, 72) & 0xC9u, 0u);  // closing disables the port
    {
        CBrodaSerialControl byScan(0);  // device 0 of the scan pass
        EXPECT_EQ(byScan.Open(), 1);
    }
    {
        CBrodaSerialControl none(200, ZKR4DeviceType(0), 0);
        EXPECT_EQ(none.Open(), 0);
        EXPECT_EQ(none.Stop(), 0);
        EXPECT_FALSE(none.WaitForRxInterrupt());
        uint8_t b[1];
        EXPECT_FALSE(none.WriteTxBuffer(b, 1));
    }
}

}  // namespace
