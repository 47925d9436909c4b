// The card's interrupt families: which interrupt each member names, its
// time-out, the field waits, and the event counts; then the same on the
// simulated driver.
#include <gtest/gtest.h>

#include <functional>

#include "cardrecorder.h"
#include "simclock.h"
#include "simdevices.h"

namespace {

// Checks which interrupt and time-out the card's wait, enable and count members hand on, using a
// card that logs its requests. The table tests empty a log, call one member and compare the single
// entry it left; others preset registers, wait results or event counts to steer the path taken.
// Each test gets a new fixture, so nothing set in one reaches the next, and the card is marked
// open only around the test body. The last test does without the fixture and runs a card object on
// the simulated driver, where waits and counts must agree.
class CardInterrupts : public ::testing::Test {
protected:
    void SetUp() override { card.SetOpen(true); }
    void TearDown() override { card.SetOpen(false); }
    CardRecorder card;
};

// The rows that pass a time-out use a different number each, 7 to 18, so a member that ignored its
// argument or forwarded a fixed value would fail on its own row. The other rows pin the time-out
// the member chooses by itself.
TEST_F(CardInterrupts, WaitsNameTheirInterruptAndTimeOut) {
    const uint32_t vertical = kZKR4VerticalInterruptTimeoutMs;
    struct Case {
        const char* what;
        std::function<bool()> call;
        INTERRUPT_ENUMS kind;
        uint32_t timeoutMs;
    } cases[] = {
        {"vertical", [&] { return card.WaitForVerticalInterrupt(); }, eOutput1, vertical},
        {"output 1", [&] { return card.WaitForOutput1VerticalInterrupt(); }, eOutput1, vertical},
        {"output 2", [&] { return card.WaitForOutput2VerticalInterrupt(); }, eOutput2, vertical},
        {"output 8", [&] { return card.WaitForOutput8VerticalInterrupt(); }, eOutput8, vertical},
        {"input 1", [&] { return card.WaitForInput1Vertical(); }, eInput1, vertical},
        {"input 3", [&] { return card.WaitForInput3Vertical(); }, eInput3, vertical},
        {"input 5", [&] { return card.WaitForInput5Vertical(); }, eInput5, vertical},
        {"input 8", [&] { return card.WaitForInput8Vertical(); }, eInput8, vertical},
        {"channel 4 output", [&] { return card.WaitForOutputVerticalInterrupt(ZKR4_CHANNEL4); }, eOutput4, vertical},
        {"channel 2 input", [&] { return card.WaitForInputVerticalInterrupt(ZKR4_CHANNEL2); }, eInput2, vertical},
        {"audio", [&] { return card.WaitForAudioInterrupt(); }, eAudio, 80},
        {"audio in wrap", [&] { return card.WaitForAudioInWrapInterrupt(); }, eAudioInWrap, 3000},
        {"audio out wrap", [&] { return card.WaitForAudioOutWrapInterrupt(); }, eAudioOutWrap, 3000},
        {"aux vertical", [&] { return card.WaitForAuxVerticalInterrupt(); }, eAuxVerticalInterrupt, vertical},
        {"DMA 2", [&] { return card.WaitForDMA2Interrupt(); }, eDMA2, 100},
        {"DMA 4", [&] { return card.WaitForDMA4Interrupt(); }, eDMA4, 100},
        {"change", [&] { return card.WaitForChangeEvent(); }, eChangeEvent, 100},
        {"UART 1 tx", [&] { return card.WaitForUartTxInterruptEvent(7); }, eUart1Tx, 7},
        {"UART 1 rx", [&] { return card.WaitForUartRxInterruptEvent(8); }, eUart1Rx, 8},
        {"UART 2 tx", [&] { return card.WaitForUart2TxInterruptEvent(9); }, eUart2Tx, 9},
        {"UART 2 rx", [&] { return card.WaitForUart2RxInterruptEvent(10); }, eUart2Rx, 10},
        {"hot-plug", [&] { return card.WaitForHDMIHotplugInterruptEvent(11); }, eHDMIRxV2HotplugDetect, 11},
        {"push button", [&] { return card.WaitForPushButtonChangeInterrupt(12); }, ePushButtonChange, 12},
        {"low power", [&] { return card.WaitForLowPowerInterrupt(13); }, eLowPower, 13},
        {"display FIFO", [&] { return card.WaitForDisplayFIFOInterrupt(14); }, eDisplayFIFO, 14},
        {"SATA", [&] { return card.WaitForSATAChangeInterrupt(15); }, eSATAChange, 15},
        {"temp 1", [&] { return card.WaitForTemp1HighInterrupt(16); }, eTemp1High, 16},
        {"temp 2", [&] { return card.WaitForTemp2HighInterrupt(17); }, eTemp2High, 17},
        {"power button", [&] { return card.WaitForPowerButtonChangeInterrupt(18); }, ePowerButtonChange, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before the call so that entry 0 below belongs to this row and not to the one
        // before.
        card.waits.clear();
        EXPECT_TRUE(c.call());
        // An ASSERT, because the next two lines index entry 0, which does not exist if the member
        // never waited. It also rules out a second wait.
        ASSERT_EQ(card.waits.size(), 1u);
        EXPECT_EQ(card.waits[0].kind, c.kind);
        EXPECT_EQ(card.waits[0].timeoutMs, c.timeoutMs);
    }
    // One frame at 15 fps lasts 66.7 ms: the vertical wait must outlast it.
    EXPECT_GT(uint64_t(kZKR4VerticalInterruptTimeoutMs) * 15, 1000u);
}

// Only the interrupt's kind is compared here, so enabling and disabling members share one table.
// The second half does the same for the interrupt counts.
TEST_F(CardInterrupts, EnablesAndCountsNameTheirInterrupt) {
    struct Case {
        const char* what;
        std::function<bool()> call;
        INTERRUPT_ENUMS kind;
    } enables[] = {
        {"vertical", [&] { return card.EnableVerticalInterrupt(); }, eOutput1},
        {"output 5", [&] { return card.DisableOutput5VerticalInterrupt(); }, eOutput5},
        {"input 4", [&] { return card.EnableInput4Interrupt(); }, eInput4},
        {"input 7", [&] { return card.DisableInput7Interrupt(); }, eInput7},
        {"UART 1 tx", [&] { return card.EnableUartTxInterrupt(); }, eUart1Tx},
        {"UART 1 rx", [&] { return card.DisableUartRxInterrupt(); }, eUart1Rx},
        {"UART 2 tx", [&] { return card.EnableUart2TxInterrupt(); }, eUart2Tx},
        {"UART 2 rx", [&] { return card.DisableUart2RxInterrupt(); }, eUart2Rx},
        {"hot-plug", [&] { return card.EnableHDMIHotplugInterrupt(); }, eHDMIRxV2HotplugDetect},
        {"aux", [&] { return card.DisableAuxVerticalInterrupt(); }, eAuxVerticalInterrupt},
        {"audio out wrap", [&] { return card.EnableAudioOutWrapInterrupt(); }, eAudioOutWrap},
    };
    for (const Case& c : enables) {
        SCOPED_TRACE(c.what);
        card.interruptConfigs.clear();
        EXPECT_TRUE(c.call());  // the driver manages its enables itself
        ASSERT_EQ(card.interruptConfigs.size(), 1u);
        EXPECT_EQ(card.interruptConfigs[0], c.kind);
    }
    // Declared ahead of the table because the lambdas capture it by reference; each call
    // overwrites it and the loop reads it straight after.
    uint32_t count = 0;
    struct CountCase {
        const char* what;
        std::function<bool()> call;
        INTERRUPT_ENUMS kind;
    } counts[] = {
        {"output 1", [&] { return card.GetOutputVerticalInterruptCount(&count); }, eOutput1},
        {"output 6", [&] { return card.GetOutput6VerticalInterruptCount(&count); }, eOutput6},
        {"input 2", [&] { return card.GetInput2VerticalInterruptCount(&count); }, eInput2},
        {"input 8", [&] { return card.GetInput8VerticalInterruptCount(&count); }, eInput8},
        {"audio", [&] { return card.GetAudioInterruptCount(&count); }, eAudio},
        {"aux", [&] { return card.GetAuxVerticalInterruptCount(&count); }, eAuxVerticalInterrupt},
    };
    for (const CountCase& c : counts) {
        SCOPED_TRACE(c.what);
        card.countRequests.clear();
        EXPECT_TRUE(c.call());
        ASSERT_EQ(card.countRequests.size(), 1u);
        EXPECT_EQ(card.countRequests[0], c.kind);
        // The expected answer is 1000 plus the kind, so it differs from one interrupt to another.
        // This shows that the count comes back through the caller's pointer, beyond the request
        // having named the right interrupt.
        EXPECT_EQ(count, 1000u + c.kind);
    }
}

// Covers null pointers, channels outside the range and interrupt kinds at both ends: -1 below the
// first and eNumInterruptTypes, the end marker, which is not a kind itself. Each call must return
// false.
TEST_F(CardInterrupts, BadArgumentsAreRefusedBeforeTheDriver) {
    uint32_t count = 0;
    EXPECT_FALSE(card.GetAudioInterruptCount(nullptr));
    EXPECT_FALSE(card.GetInput3VerticalEventCount(nullptr));
    EXPECT_FALSE(card.WaitForOutputVerticalInterrupt(ZKR4_CHANNEL_INVALID));
    EXPECT_FALSE(card.WaitForInputFieldID(ZKR4_FIELD0, ZKR4Channel(-1)));
    EXPECT_FALSE(card.GetInputVerticalInterruptCount(count, ZKR4_CHANNEL_INVALID));
    EXPECT_FALSE(card.EnableOutputInterrupt(ZKR4_CHANNEL_INVALID));
    EXPECT_FALSE(card.SubscribeEvent(eNumInterruptTypes));
    EXPECT_FALSE(card.SetInterruptEventCount(INTERRUPT_ENUMS(-1), 3));
    EXPECT_FALSE(card.GetInterruptEventCount(eNumInterruptTypes, count));
    // Checked once after all the calls: a request let through by one of them would still be in its
    // log here, even if that call had returned false.
    EXPECT_TRUE(card.waits.empty());
    EXPECT_TRUE(card.countRequests.empty());
    EXPECT_TRUE(card.interruptConfigs.empty());
}

// Follows one counter through its life: set to 41, reset to 0 by subscribing, raised to 1 by a
// wait that succeeds and left at 1 by one that fails.
TEST_F(CardInterrupts, SubscribingResetsTheEventCountAndWaitsAdvanceIt) {
    ASSERT_TRUE(card.SetInput3VerticalEventCount(41));
    uint32_t count = 0;
    ASSERT_TRUE(card.GetInput3VerticalEventCount(&count));
    EXPECT_EQ(count, 41u);
    // The count stands at 41 at this point, so the zero read next can only come from subscribing.
    ASSERT_TRUE(card.SubscribeInput3VerticalEvent());
    ASSERT_TRUE(card.GetInput3VerticalEventCount(&count));
    EXPECT_EQ(count, 0u);
    // The member named for input 3 and the lookup by kind must show the same counter.
    EXPECT_EQ(card.EventCount(eInput3), 0u);
    ASSERT_TRUE(card.WaitForInput3Vertical());
    ASSERT_TRUE(card.GetInput3VerticalEventCount(&count));
    EXPECT_EQ(count, 1u);
    // One queued result serves the one wait that follows. The wait above had nothing queued and
    // succeeded.
    card.waitResults.assign(1, false);  // a timed-out wait counts nothing
    EXPECT_FALSE(card.WaitForInput3Vertical());
    ASSERT_TRUE(card.GetInterruptEventCount(eInput3, count));
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(card.UnsubscribeInput3VerticalEvent());

    // The same rule for other interrupts: 5 is read back and then cleared by subscribing, while
    // output 7 keeps its 9 because nothing subscribes to it.
    ASSERT_TRUE(card.SetAudioInterruptEventCount(5));
    ASSERT_TRUE(card.GetAudioInterruptEventCount(&count));
    EXPECT_EQ(count, 5u);
    ASSERT_TRUE(card.SubscribeAudioInterruptEvent());
    EXPECT_EQ(card.EventCount(eAudio), 0u);
    ASSERT_TRUE(card.SetOutput7VerticalEventCount(9));
    EXPECT_EQ(card.EventCount(eOutput7), 9u);
    ASSERT_TRUE(card.SubscribeDMA3InterruptEvent());
    ASSERT_TRUE(card.SubscribeChangeEvent());
}

// A field wait waits for the vertical once, reads the channel's field bit, and waits a second time
// only if the bit differs from the field asked for. The four pairs of field and bit value cover
// both paths for each channel.
TEST_F(CardInterrupts, FieldWaitsReadTheChannelsFieldBit) {
    struct Case {
        const char* what;
        std::function<bool(ZKR4FieldID)> call;
        INTERRUPT_ENUMS kind;
        // The register does not follow from the channel number alone: output 4 is still in
        // register 21 while input 3 is already in 265, and the bit positions follow no single
        // step. That is why each row spells out both.
        uint32_t reg, bit;
    } cases[] = {
        {"output 1", [&](ZKR4FieldID f) { return card.WaitForFieldID(f); }, eOutput1, 21, 23},
        {"output 2", [&](ZKR4FieldID f) { return card.WaitForOutput2FieldID(f); }, eOutput2, 21, 5},
        {"output 4", [&](ZKR4FieldID f) { return card.WaitForOutput4FieldID(f); }, eOutput4, 21, 1},
        {"output 5", [&](ZKR4FieldID f) { return card.WaitForOutput5FieldID(f); }, eOutput5, 265, 9},
        {"output 8", [&](ZKR4FieldID f) { return card.WaitForOutput8FieldID(f); }, eOutput8, 265, 3},
        {"input 1", [&](ZKR4FieldID f) { return card.WaitForInput1FieldID(f); }, eInput1, 21, 21},
        {"input 2", [&](ZKR4FieldID f) { return card.WaitForInput2FieldID(f); }, eInput2, 21, 19},
        {"input 3", [&](ZKR4FieldID f) { return card.WaitForInput3FieldID(f); }, eInput3, 265, 21},
        {"input 7", [&](ZKR4FieldID f) { return card.WaitForInput7FieldID(f); }, eInput7, 265, 13},
        {"input 8", [&](ZKR4FieldID f) { return card.WaitForInput8FieldID(f); }, eInput8, 265, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t field = 0; field < 2; ++field) {
            for (uint32_t bitValue = 0; bitValue < 2; ++bitValue) {
                // The trace number shows the field in the tens and the bit in the units: 10 means
                // field 1 was asked for while the bit read 0.
                SCOPED_TRACE(field * 10 + bitValue);
                card.regs.clear();
                // The tested bit is the opposite of all the others, so reading a wrong position
                // gives the wrong answer. For output 2, bit 5, the register holds 0x00000020 for a
                // 1 and 0xFFFFFFDF for a 0.
                card.regs[c.reg] = (bitValue << c.bit) | (bitValue ? 0u : ~(1u << c.bit));
                card.waits.clear();
                card.reads.clear();
                // The first wait times out: the register is still read.
                card.waitResults = {false, true};
                bool result = c.call(ZKR4FieldID(field));
                bool matched = field == bitValue;
                // Asking for field 1 while the bit reads 1 ends after one wait; asking for field 1
                // while it reads 0 takes the second.
                ASSERT_EQ(card.waits.size(), matched ? 1u : 2u);
                for (const auto& w : card.waits) {
                    EXPECT_EQ(w.kind, c.kind);
                    EXPECT_EQ(w.timeoutMs, kZKR4VerticalInterruptTimeoutMs);
                }
                // With the results queued as false then true, a match returns the false of the
                // only wait, and a mismatch returns the true of the second. A matching bit does
                // not hide a time-out.
                EXPECT_EQ(result, !matched);  // the last wait's result
                // One read even on the path with two waits: the field is not looked at again after
                // the second.
                ASSERT_EQ(card.reads.size(), 1u);
                EXPECT_EQ(card.reads[0], c.reg);
            }
        }
    }
}

// The single-mask call returns register 20 and the two-mask call adds register 266. The two values
// differ, so swapped results would show.
TEST_F(CardInterrupts, MasksReadTheControlRegisters) {
    card.regs[20] = 0x12345678;
    card.regs[266] = 0x9ABCDEF0;
    uint32_t mask = 0, mask2 = 0;
    ASSERT_TRUE(card.GetCurrentInterruptMask(mask));
    EXPECT_EQ(mask, 0x12345678u);
    ASSERT_TRUE(card.GetCurrentInterruptMasks(mask, mask2));
    EXPECT_EQ(mask2, 0x9ABCDEF0u);
    // From here register 20 cannot be read. The log must then hold 20 alone, which shows that the
    // two-mask call gives up at the first failure and does not go on to 266.
    card.failingReads[20] = true;
    card.reads.clear();
    EXPECT_FALSE(card.GetCurrentInterruptMasks(mask, mask2));
    EXPECT_EQ(card.reads, std::vector<uint32_t>{20});
}

// On the simulated driver with a stepped clock: waits and counts advance
// together at the programmed rate, also at 15 frames a second.
TEST(CardInterruptsOnDevice, VerticalWaitsAtFifteenFramesASecond) {
    vyxsim::SteppedClock clock;
    // The clock is a local object, so the simulator's pointer to it is taken back at the end. The
    // inner block destroys the card while the clock is still installed.
    vyxsim::SetClock(&clock);
    simtest::InstallDefaultDevices();
    {
        CZKR4Card card;
        ASSERT_TRUE(card.Open(0));
        // The arguments after the register are value, mask and shift: mask 0x380 covers bits 7 to
        // 9, hence the shift of 7.
        ASSERT_TRUE(card.WriteRegister(0, ZKR4_STANDARD_1080p, 0x380, 7));
        // The frame rate code is split over register 0: its low three bits go to bits 0 to 2 and
        // its fourth bit to bit 22. A code of 8, for example, is written as 0 here and 1 there, so
        // both writes are needed.
        ASSERT_TRUE(card.WriteRegister(0, ZKR4_FRAMERATE_1500 & 7, 0x7, 0));
        ASSERT_TRUE(card.WriteRegister(0, (ZKR4_FRAMERATE_1500 >> 3) & 1, 0x400000, 22));
        // Subscribing starts the event count at zero, which the total checked at the end relies
        // on.
        ASSERT_TRUE(card.SubscribeOutputVerticalEvent());
        // Brings the test to a vertical before the first count is taken, so that the ten waits
        // below span ten interrupts.
        ASSERT_TRUE(card.WaitForVerticalInterrupt());
        uint32_t before = 0, after = 0;
        ASSERT_TRUE(card.GetOutputVerticalInterruptCount(&before));
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(card.WaitForOutput1VerticalInterrupt()) << i;
        ASSERT_TRUE(card.GetOutputVerticalInterruptCount(&after));
        EXPECT_EQ(after - before, 10u);
        uint32_t events = 0;
        ASSERT_TRUE(card.GetOutputVerticalEventCount(&events));
        // The first wait and the ten in the loop make 11. The interrupt count was compared as a
        // difference taken after that first wait, hence 10 there.
        EXPECT_EQ(events, 11u);
        // The field wait of a progressive format: field 0 is shown every frame.
        EXPECT_TRUE(card.WaitForFieldID(ZKR4_FIELD0));
        card.Close();
    }
    vyxsim::SetClock(nullptr);
}

}  // namespace
