// The command blocks the card's frame-ring operations send, and the stop
// sequence, on a card whose driver requests are recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "cardrecorder.h"

namespace {

// Sends frame-ring calls through a CardRecorder and compares the recorded command blocks field by
// field with what the calls should send. The recorder keeps blocks in `commands` and vertical
// waits in `waits`; a test steers it beforehand through `reportedState`, `refusedCommands`,
// `waitResults` and `regs`. Tests that make several rounds of calls clear those lists first,
// because counts and order are checked too. The fixture opens the card before each test and closes
// it afterwards, and the closed-card test closes it earlier to show that the calls then fail and
// record nothing.
class CardRingCommands : public ::testing::Test {
protected:
    void SetUp() override { card.SetOpen(true); }
    void TearDown() override { card.SetOpen(false); }
    // At least one block must have been recorded, since back() on an empty list is undefined. The
    // reference points into the recorder's list, so fetch it again after a further call, which may
    // add a block.
    const AUTOCIRCULATE_DATA& Last() { return card.commands.back(); }
    CardRecorder card;
};

// Every word the operation does not name must stay zero.
void ExpectZeroExcept(const AUTOCIRCULATE_DATA& d, std::initializer_list<size_t> offsets) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&d);
    // Walks the whole block in 4-byte steps, so words that have no check of their own in the
    // calling test are covered as well. The block size has to be a multiple of 4, or the last copy
    // would run past its end.
    for (size_t off = 0; off < sizeof d; off += 4) {
        bool named = false;
        // An offset of 64 or more excuses two words: naming 64 skips 64 and 68, while naming 32
        // skips only 32.
        for (size_t o : offsets)
            named = named || o == off || (o >= 64 && off == o + 4);  // pointers are 8 bytes
        if (named)
            continue;
        uint32_t word;
        std::memcpy(&word, bytes + off, 4);
        EXPECT_EQ(word, 0u) << "offset " << off;
    }
}

TEST_F(CardRingCommands, InitialiseFillsFramesAudioAndFlags) {
    // The first eight booleans land in flag1 to flag8 in order, so the first, third and eighth
    // give the 1s expected below. The ninth is no flag: it selects the audio system carried in
    // value3.
    ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_INPUT3, 2, -1, true, false, true, false, false, false,
                                       false, true, true));
    const AUTOCIRCULATE_DATA& d = Last();
    EXPECT_EQ(d.eCommand, eInitAutoCirc);
    EXPECT_EQ(d.crosspoint, ZKR4CROSSPOINT_INPUT3);
    EXPECT_EQ(d.value1, 2);
    // The -1 itself is not sent on; with first frame 2 the block carries 10 in its place.
    EXPECT_EQ(d.value2, 10);  // a negative last frame
    EXPECT_EQ(d.value3, 1);   // the second audio system
    EXPECT_EQ(d.value4, 1);
    uint32_t flags[8] = {d.flag1, d.flag2, d.flag3, d.flag4, d.flag5, d.flag6, d.flag7, d.flag8};
    const uint32_t expected[8] = {1, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(flags[i], expected[i]) << i;
    // Offsets 32, 40 and 60 are flags 1, 3 and 8, the ones set above. The other flags and the
    // pointers must be zero.
    ExpectZeroExcept(d, {0, 4, 8, 12, 16, 20, 32, 40, 60});

    // With the remaining arguments left at their defaults, the block names the first audio system
    // (0) and one channel (1).
    ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, 0, 0));
    EXPECT_EQ(Last().value2, 0);
    EXPECT_EQ(Last().value3, 0);
    EXPECT_EQ(Last().value4, 1);

    // This overload takes the channel count and audio system directly, 16 and 3, and they arrive
    // in value4 and value3. Eight booleans follow for the eight flags; only the second is set.
    ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_CHANNEL2, 4, 9, 16, ZKR4AudioSystem(3), false, true, false,
                                       false, false, false, false, false));
    EXPECT_EQ(Last().value2, 9);
    EXPECT_EQ(Last().value3, 3);
    EXPECT_EQ(Last().value4, 16);
    EXPECT_EQ(Last().flag2, 1u);
}

TEST_F(CardRingCommands, StartAtOnceOrAtATime) {
    // With 0 as its second argument the call sends the plain start command, not the timed one, and
    // both value words are zero.
    ASSERT_TRUE(card.StartAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, 0));
    EXPECT_EQ(Last().eCommand, eStartAutoCirc);
    EXPECT_EQ(Last().value1, 0);
    EXPECT_EQ(Last().value2, 0);
    // The 64-bit time is split over two 32-bit fields, high half first: 0x0000000100000002 gives
    // value1 = 1 and value2 = 2.
    ASSERT_TRUE(card.StartAutoCirculateAtTime(ZKR4CROSSPOINT_CHANNEL1, 0x0000000100000002ull));
    EXPECT_EQ(Last().eCommand, eStartAutoCircAtTime);
    EXPECT_EQ(Last().value1, 1);
    EXPECT_EQ(Last().value2, 2);
}

TEST_F(CardRingCommands, SimpleCommandsCarryTheirFields) {
    AUTOCIRCULATE_STATUS_STRUCT status;
    FRAME_STAMP_STRUCT stamp;
    AUTOCIRCULATE_TASK_STRUCT tasks;
    std::memset(&stamp, 0, sizeof stamp);
    struct Case {
        const char* what;
        // The callables capture the locals above by reference. The pointer columns hold the
        // addresses of those same locals, so the comparison shows that the caller's own pointer
        // goes into the block.
        std::function<bool()> call;
        AUTO_CIRC_COMMAND command;
        int32_t value1;
        uint32_t flag1;
        void* pointer1;
        void* pointer2;
    } cases[] = {
        {"abort", [&] { return card.AbortAutoCirculate(ZKR4CROSSPOINT_INPUT2); }, eAbortAutoCirc, 0, 0, nullptr, nullptr},
        {"pause", [&] { return card.PauseAutoCirculate(ZKR4CROSSPOINT_INPUT2, true); }, ePauseAutoCirc, 0, 1, nullptr, nullptr},
        {"resume", [&] { return card.PauseAutoCirculate(ZKR4CROSSPOINT_INPUT2, false); }, ePauseAutoCirc, 0, 0, nullptr, nullptr},
        {"status", [&] { return card.GetAutoCirculate(ZKR4CROSSPOINT_INPUT2, &status); }, eGetAutoCirc, 0, 0, &status, nullptr},
        {"stamp", [&] { return card.GetFrameStamp(ZKR4CROSSPOINT_INPUT2, 7, &stamp); }, eGetFrameStamp, 7, 0, &stamp, nullptr},
        {"stamp with tasks", [&] { return card.GetFrameStampEx2(ZKR4CROSSPOINT_INPUT2, 5, &stamp, &tasks); }, eGetFrameStampEx2, 5, 0, &stamp, &tasks},
        {"flush", [&] { return card.FlushAutoCirculate(ZKR4CROSSPOINT_INPUT2); }, eFlushAutoCirculate, 0, 0, nullptr, nullptr},
        {"preroll", [&] { return card.PrerollAutoCirculate(ZKR4CROSSPOINT_INPUT2, 3); }, ePrerollAutoCirculate, 3, 0, nullptr, nullptr},
        {"active frame", [&] { return card.SetActiveFrameAutoCirculate(ZKR4CROSSPOINT_INPUT2, 9); }, eSetActiveFrame, 9, 0, nullptr, nullptr},
        {"capture task", [&] { return card.SetAutoCirculateCaptureTask(ZKR4CROSSPOINT_INPUT2, &tasks); }, eSetCaptureTask, 0, 0, &tasks, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card.commands.clear();
        ASSERT_TRUE(c.call());
        // With the list cleared just before, a count of one shows that the operation sends a
        // single block and no preparatory or follow-up command.
        ASSERT_EQ(card.commands.size(), 1u);
        const AUTOCIRCULATE_DATA& d = Last();
        EXPECT_EQ(d.eCommand, c.command);
        EXPECT_EQ(d.crosspoint, ZKR4CROSSPOINT_INPUT2);
        EXPECT_EQ(d.value1, c.value1);
        EXPECT_EQ(d.flag1, c.flag1);
        EXPECT_EQ(d.pointer1, c.pointer1);
        EXPECT_EQ(d.pointer2, c.pointer2);
        // The excused words are the ones compared just above: command, crosspoint, value1, flag1
        // and two pointers. A field written by mistake elsewhere in the block fails here.
        ExpectZeroExcept(d, {0, 4, 8, 32, 64, 72});
    }
    // The status and the stamp name their ring (and frame) before the driver fills them.
    EXPECT_EQ(status.crosspoint, ZKR4CROSSPOINT_INPUT2);
    EXPECT_EQ(stamp.crosspoint, ZKR4CROSSPOINT_INPUT2);
    // Two rows write this stamp, first with frame 7 and then with frame 5, so the later row
    // decides the value. Reordering the table would change it.
    EXPECT_EQ(stamp.frame, 5u);
}

TEST_F(CardRingCommands, TransfersCheckTheDmaOffsetAgainstTheBuffer) {
    AUTOCIRCULATE_TRANSFER_STRUCT transfer;
    std::memset(&transfer, 0, sizeof transfer);
    transfer.crosspoint = ZKR4CROSSPOINT_INPUT1;
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    AUTOCIRCULATE_TASK_STRUCT tasks;
    // Only the address matters here: it is compared with pointer3 and never read through as a
    // routing table in this test.
    ZKR4RoutingTable* routing = reinterpret_cast<ZKR4RoutingTable*>(&tasks);
    struct Case {
        // An offset may equal the buffer size but not exceed it: 4096 in 4096 is sent, 4096 in
        // 4095 is refused. The 0xFFFFFFFF row shows that the largest size is not mistaken for a
        // negative number.
        uint32_t size, offset;
        bool sent;
    } cases[] = {{0, 0, true}, {100, 0, true}, {4095, 4096, false}, {4096, 4096, true}, {0xFFFFFFFF, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        SCOPED_TRACE(c.size);
        transfer.videoBufferSize = c.size;
        transfer.videoDmaOffset = c.offset;
        card.commands.clear();
        EXPECT_EQ(card.TransferWithAutoCirculate(&transfer, &result), c.sent);
        EXPECT_EQ(card.TransferWithAutoCirculateEx(&transfer, &result, routing), c.sent);
        EXPECT_EQ(card.TransferWithAutoCirculateEx2(&transfer, &result, routing, &tasks), c.sent);
        // The three transfer calls share the offset check, so a row yields either three blocks or
        // none.
        ASSERT_EQ(card.commands.size(), c.sent ? 3u : 0u);
        if (!c.sent)
            continue;
        // Blocks are recorded in call order, so index i selects the variant. Each later variant
        // adds one pointer: the routing table from the second on, the task list only in the third.
        const uint32_t numbers[3] = {eTransferAutoCirculate, eTransferAutoCirculateEx, eTransferAutoCirculateEx2};
        for (int i = 0; i < 3; ++i) {
            const AUTOCIRCULATE_DATA& d = card.commands[i];
            EXPECT_EQ(d.eCommand, numbers[i]);
            EXPECT_EQ(d.crosspoint, 0);  // the ring travels inside the request
            EXPECT_EQ(d.pointer1, &transfer);
            EXPECT_EQ(d.pointer2, &result);
            EXPECT_EQ(d.pointer3, i >= 1 ? static_cast<void*>(routing) : nullptr);
            EXPECT_EQ(d.pointer4, i == 2 ? static_cast<void*>(&tasks) : nullptr);
        }
    }
    card.commands.clear();
    EXPECT_FALSE(card.TransferWithAutoCirculate(nullptr, &result));
    EXPECT_TRUE(card.commands.empty());
}

TEST_F(CardRingCommands, StopWaitsForTheFieldThenAbortsARingThatIsNotOff) {
    // When the ring reports itself disabled, a failed wait makes the stop fail (second row).
    // Otherwise an abort follows and its outcome decides: the third row succeeds despite a failed
    // wait, the fourth fails despite a good one. Crosspoint 4 has no interrupt to wait on and
    // fails when disabled, yet crosspoint 5 succeeds through its abort.
    struct Case {
        ZKR4Crosspoint crosspoint;
        INTERRUPT_ENUMS interrupt;  // eNumInterruptTypes: no wait
        int32_t stateAfter;
        bool waitOk;
        bool abortRefused;
        bool result;
        bool aborted;
    } cases[] = {
        {ZKR4CROSSPOINT_INPUT1, eInput1, ZKR4_AUTOCIRCULATE_DISABLED, true, false, true, false},
        {ZKR4CROSSPOINT_INPUT1, eInput1, ZKR4_AUTOCIRCULATE_DISABLED, false, false, false, false},
        {ZKR4CROSSPOINT_CHANNEL3, eOutput3, ZKR4_AUTOCIRCULATE_STOPPING, false, false, true, true},
        {ZKR4CROSSPOINT_CHANNEL3, eOutput3, ZKR4_AUTOCIRCULATE_STOPPING, true, true, false, true},
        {ZKR4CROSSPOINT_INPUT6, eInput6, ZKR4_AUTOCIRCULATE_DISABLED, true, false, true, false},
        {ZKR4CROSSPOINT_CHANNEL8, eOutput8, ZKR4_AUTOCIRCULATE_DISABLED, true, false, true, false},
        {ZKR4Crosspoint(4), eNumInterruptTypes, ZKR4_AUTOCIRCULATE_DISABLED, true, false, false, false},
        {ZKR4Crosspoint(5), eNumInterruptTypes, ZKR4_AUTOCIRCULATE_RUNNING, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.crosspoint));
        SCOPED_TRACE(c.stateAfter);
        card.commands.clear();
        card.waits.clear();
        card.reportedState = c.stateAfter;
        // Set on each row, so that a refusal requested by one row does not carry over into the
        // next.
        card.refusedCommands[eAbortAutoCirc] = c.abortRefused;
        // The field bit never matches, so a field wait takes two vertical waits.
        card.regs[21] = 0xFFFFFFFF;
        card.regs[265] = 0xFFFFFFFF;
        // Two results, one for each vertical wait that a field wait takes here.
        card.waitResults.assign(2, c.waitOk);
        EXPECT_EQ(card.StopAutoCirculate(c.crosspoint), c.result);
        // The status is read after the stop even when the wait failed, because the state it
        // returns decides whether an abort follows.
        std::vector<uint32_t> expected = {eStopAutoCirc, eGetAutoCirc};
        if (c.aborted)
            expected.push_back(eAbortAutoCirc);
        EXPECT_EQ(card.CommandNumbers(), expected);
        for (const auto& command : card.commands)
            EXPECT_EQ(command.crosspoint, c.crosspoint);
        if (c.interrupt == eNumInterruptTypes) {
            EXPECT_TRUE(card.waits.empty());
        } else {
            ASSERT_EQ(card.waits.size(), 2u);
            EXPECT_EQ(card.waits[0].kind, c.interrupt);
            EXPECT_EQ(card.waits[1].kind, c.interrupt);
        }
    }
    card.refusedCommands[eAbortAutoCirc] = false;
}

TEST_F(CardRingCommands, ARefusedStopNeitherWaitsNorAborts) {
    card.refusedCommands[eStopAutoCirc] = true;
    // A running state would call for an abort if the sequence went on, so the single recorded
    // command shows that it ended at the refused stop.
    card.reportedState = ZKR4_AUTOCIRCULATE_RUNNING;
    EXPECT_FALSE(card.StopAutoCirculate(ZKR4CROSSPOINT_INPUT1));
    EXPECT_EQ(card.CommandNumbers(), std::vector<uint32_t>{eStopAutoCirc});
    EXPECT_TRUE(card.waits.empty());
}

TEST_F(CardRingCommands, AClosedCardSendsNothing) {
    card.SetOpen(false);
    AUTOCIRCULATE_STATUS_STRUCT status;
    FRAME_STAMP_STRUCT stamp;
    AUTOCIRCULATE_TRANSFER_STRUCT transfer;
    // Size and offset are both zero, which the offset check accepts, so a refused transfer below
    // is due to the closed card.
    std::memset(&transfer, 0, sizeof transfer);
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    const std::function<bool()> calls[] = {
        [&] { return card.InitAutoCirculate(ZKR4CROSSPOINT_INPUT1, 0, 3); },
        [&] { return card.StartAutoCirculate(ZKR4CROSSPOINT_INPUT1); },
        [&] { return card.StopAutoCirculate(ZKR4CROSSPOINT_INPUT1); },
        [&] { return card.AbortAutoCirculate(ZKR4CROSSPOINT_INPUT1); },
        [&] { return card.PauseAutoCirculate(ZKR4CROSSPOINT_INPUT1, true); },
        [&] { return card.GetAutoCirculate(ZKR4CROSSPOINT_INPUT1, &status); },
        [&] { return card.GetFrameStamp(ZKR4CROSSPOINT_INPUT1, 0, &stamp); },
        [&] { return card.FlushAutoCirculate(ZKR4CROSSPOINT_INPUT1); },
        [&] { return card.PrerollAutoCirculate(ZKR4CROSSPOINT_INPUT1, 1); },
        [&] { return card.SetActiveFrameAutoCirculate(ZKR4CROSSPOINT_INPUT1, 1); },
        [&] { return card.TransferWithAutoCirculate(&transfer, &result); },
    };
    for (const auto& call : calls)
        EXPECT_FALSE(call());
    EXPECT_TRUE(card.commands.empty());
    EXPECT_TRUE(card.waits.empty());
}

TEST(CardRingStateNames, NamesAndInvalid) {
    EXPECT_EQ(ZKR4AutoCirculateStateToString(ZKR4_AUTOCIRCULATE_DISABLED), "Disabled");
    EXPECT_EQ(ZKR4AutoCirculateStateToString(ZKR4_AUTOCIRCULATE_RUNNING), "Running");
    EXPECT_EQ(ZKR4AutoCirculateStateToString(ZKR4_AUTOCIRCULATE_STARTING_AT_TIME), "StartingAtTime");
    // Values without a name, on either side of the named states, give a fixed text instead of an
    // empty string.
    EXPECT_EQ(ZKR4AutoCirculateStateToString(ZKR4AutoCirculateState(7)), "<invalid>");
    EXPECT_EQ(ZKR4AutoCirculateStateToString(ZKR4AutoCirculateState(-1)), "<invalid>");
}

}  // namespace
