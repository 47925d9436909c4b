// Frame-ring commands on the simulated driver: a capture ring runs at each
// input vertical interrupt and transfers frames with their RP188 timecode,
// never writing past the host buffers it is given.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "simclock.h"
#include "simdevices.h"
#include "zkr4macdriverinterface.h"

namespace {

// Frames since midnight of a non-drop RP188 low/high pair at a whole rate.
uint32_t FrameCount(const RP188_STRUCT& tc, uint32_t fps) {
    // The timecode packs one decimal digit per field, units and tens apart, and the masks drop the
    // bits between the digits. At 25 fps, Low 0x00010204 with High 0 gives frames 4 + 2 * 10 = 24
    // and seconds 1, so the count is 1 * 25 + 24 = 49.
    uint32_t frames = (tc.Low & 0xF) + ((tc.Low >> 8) & 0x3) * 10;
    uint32_t seconds = ((tc.Low >> 16) & 0xF) + ((tc.Low >> 24) & 0x7) * 10;
    uint32_t minutes = (tc.High & 0xF) + ((tc.High >> 8) & 0x7) * 10;
    uint32_t hours = ((tc.High >> 16) & 0xF) + ((tc.High >> 24) & 0x3) * 10;
    return ((hours * 60 + minutes) * 60 + seconds) * fps + frames;
}

// Zeroing the whole structure sends every value, flag and pointer a test doesn't set as zero or
// null, so a caller fills in only what its command needs.
AUTOCIRCULATE_DATA Command(AUTO_CIRC_COMMAND c, ZKR4Crosspoint crosspoint) {
    AUTOCIRCULATE_DATA d;
    std::memset(&d, 0, sizeof d);
    d.eCommand = c;
    d.crosspoint = crosspoint;
    return d;
}

// Each test gets device 0 with a 1080p25 input, driven by a clock the test owns. The input's 25
// frames a second is also the rate that the timecode check passes to FrameCount.
class DriverFrameRing : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::InstallDefaultDevices();
        ASSERT_TRUE(simtest::SetInput(0, 0, ZKR4_FORMAT_1080p_2500));
        vyxsim::SetClock(&clock);
        ASSERT_TRUE(device.Open(0));
    }
    void TearDown() override {
        // The result is ignored because a test may have aborted the ring itself or failed before
        // starting one. The abort is sent while the stepped clock is still installed.
        AUTOCIRCULATE_DATA abort = Command(eAbortAutoCirc, ZKR4CROSSPOINT_INPUT1);
        device.AutoCirculate(abort);
        // The simulator was given a pointer to a fixture member, so it must be taken back before
        // the fixture is destroyed.
        vyxsim::SetClock(nullptr);
    }

    // Clears the caller's structure before each query, so a field left over from an earlier call
    // can't satisfy a check. The crosspoint goes into both the status structure and the command.
    bool Status(AUTOCIRCULATE_STATUS_STRUCT& status) {
        std::memset(&status, 0, sizeof status);
        status.crosspoint = ZKR4CROSSPOINT_INPUT1;
        AUTOCIRCULATE_DATA d = Command(eGetAutoCirc, ZKR4CROSSPOINT_INPUT1);
        d.pointer1 = &status;
        return device.AutoCirculate(d);
    }

    // Sets up a ring over frames first to last and then starts it. The start is sent only if the
    // initialisation succeeded, and both use the same crosspoint.
    bool StartCapture(int32_t first, int32_t last) {
        AUTOCIRCULATE_DATA init = Command(eInitAutoCirc, ZKR4CROSSPOINT_INPUT1);
        init.value1 = first;
        init.value2 = last;
        init.value3 = ZKR4_AUDIOSYSTEM_1;
        init.value4 = 1;
        init.flag1 = 1;  // with audio
        init.flag2 = 1;  // with RP188
        if (!device.AutoCirculate(init))
            return false;
        AUTOCIRCULATE_DATA start = Command(eStartAutoCirc, ZKR4CROSSPOINT_INPUT1);
        return device.AutoCirculate(start);
    }

    // Waits until a captured frame is queued.
    bool WaitForFrame() {
        AUTOCIRCULATE_STATUS_STRUCT status;
        // The level is checked before waiting, so a frame that is already queued returns at once.
        // The wait's own result is ignored: a time-out just uses up one of the 20 attempts, which
        // bound the loop if no frame ever comes.
        for (int i = 0; i < 20; ++i) {
            if (Status(status) && status.bufferLevel > 0)
                return true;
            device.WaitForInterrupt(eInput1, kZKR4VerticalInterruptTimeoutMs);
        }
        return false;
    }

    // The byte counts are passed apart from the vectors, so a test can declare less room than it
    // allocated and use the rest as a guard area. They must not exceed the vector sizes.
    bool Transfer(std::vector<uint8_t>& video, uint32_t videoBytes, std::vector<uint8_t>& audio,
                  uint32_t audioBytes, AUTOCIRCULATE_TRANSFER_STATUS_STRUCT& result) {
        AUTOCIRCULATE_TRANSFER_STRUCT request;
        std::memset(&request, 0, sizeof request);
        request.crosspoint = ZKR4CROSSPOINT_INPUT1;
        request.videoBuffer = reinterpret_cast<uint32_t*>(video.data());
        request.videoBufferSize = videoBytes;
        request.audioBuffer = audio.empty() ? nullptr : reinterpret_cast<uint32_t*>(audio.data());
        request.audioBufferSize = audioBytes;
        request.desiredFrame = -1;
        std::memset(&result, 0, sizeof result);
        // For a transfer the crosspoint travels in the request structure, so the command's own
        // crosspoint stays 0.
        AUTOCIRCULATE_DATA d = Command(eTransferAutoCirculate, static_cast<ZKR4Crosspoint>(0));
        d.pointer1 = &request;
        d.pointer2 = &result;
        return device.AutoCirculate(d);
    }

    // Starts at the real time so that timing set up earlier never lies ahead.
    vyxsim::SteppedClock clock{vyxsim::MonotonicClock().NowNs()};
    // Declared after the clock, so the device is destroyed before it.
    CZKR4MacDriverInterface device;
};

TEST_F(DriverFrameRing, InitialisedRingReportsItsFrames) {
    ASSERT_TRUE(StartCapture(2, 9));
    AUTOCIRCULATE_STATUS_STRUCT status;
    ASSERT_TRUE(Status(status));
    EXPECT_EQ(status.crosspoint, ZKR4CROSSPOINT_INPUT1);
    EXPECT_EQ(status.startFrame, 2);
    EXPECT_EQ(status.endFrame, 9);
    // The start may or may not have taken effect by the time the status is read, so both states
    // are accepted.
    EXPECT_TRUE(status.state == ZKR4_AUTOCIRCULATE_STARTING || status.state == ZKR4_AUTOCIRCULATE_RUNNING);
    AUTOCIRCULATE_DATA stop = Command(eStopAutoCirc, ZKR4CROSSPOINT_INPUT1);
    ASSERT_TRUE(device.AutoCirculate(stop));
    AUTOCIRCULATE_DATA abort = Command(eAbortAutoCirc, ZKR4CROSSPOINT_INPUT1);
    ASSERT_TRUE(device.AutoCirculate(abort));
    ASSERT_TRUE(Status(status));
    EXPECT_EQ(status.state, ZKR4_AUTOCIRCULATE_DISABLED);
}

TEST_F(DriverFrameRing, CapturedFramesCarryAdvancingTimecode) {
    // The ring holds eight frames, 0 to 7, and the loop below takes twelve, so the transfers have
    // to go round past the ring's end.
    ASSERT_TRUE(StartCapture(0, 7));
    const uint32_t frameBytes = device.GetFrameBufferSize();
    std::vector<uint8_t> video(frameBytes);
    std::vector<uint8_t> audio(64 * 1024);
    std::vector<uint32_t> counts;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(WaitForFrame()) << i;
        AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
        ASSERT_TRUE(Transfer(video, frameBytes, audio, static_cast<uint32_t>(audio.size()), result)) << i;
        // Bit 17 of DBB has to be set in every transferred frame's timecode, not just the first.
        EXPECT_NE(result.frameRP188.DBB & 0x20000, 0u);
        EXPECT_LE(result.audioBytes, audio.size());
        counts.push_back(FrameCount(result.frameRP188, 25));
    }
    // A step of exactly one means that no frame was dropped, repeated or reordered, including
    // where the ring wraps.
    for (size_t i = 1; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], counts[i - 1] + 1) << i;
}

TEST_F(DriverFrameRing, ATransferNeverWritesPastTheHostBuffers) {
    ASSERT_TRUE(StartCapture(0, 3));
    const uint32_t guard = 4096;
    // The sizes include a single 32-bit word, no audio at all, and 3 and 1 bytes, which aren't
    // whole words and would expose a copy that rounds its length up.
    struct Case {
        uint32_t videoBytes;
        uint32_t audioBytes;
    } cases[] = {{1000, 100}, {4, 4}, {64 * 1024, 0}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.videoBytes);
        ASSERT_TRUE(WaitForFrame());
        // The driver is told only about the first part of each buffer. With 1000 video bytes the
        // vector holds 5096, and bytes 1000 to 5095 must keep the 0xCC pattern.
        std::vector<uint8_t> video(c.videoBytes + guard, 0xCC);
        std::vector<uint8_t> audio(c.audioBytes + guard, 0xCC);
        AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
        // The result is left unchecked because the transfer may succeed or be refused for such
        // small buffers. Either way the guard bytes must be intact.
        Transfer(video, c.videoBytes, audio, c.audioBytes, result);
        for (uint32_t i = c.videoBytes; i < video.size(); ++i)
            ASSERT_EQ(video[i], 0xCC) << "video byte " << i;
        for (uint32_t i = c.audioBytes; i < audio.size(); ++i)
            ASSERT_EQ(audio[i], 0xCC) << "audio byte " << i;
        EXPECT_LE(result.audioBytes, c.audioBytes);
    }
}

TEST_F(DriverFrameRing, PauseAndResumeAndFlush) {
    ASSERT_TRUE(StartCapture(0, 7));
    ASSERT_TRUE(WaitForFrame());
    AUTOCIRCULATE_DATA pause = Command(ePauseAutoCirc, ZKR4CROSSPOINT_INPUT1);
    pause.flag1 = 0;  // clear holds the ring, set lets it run
    ASSERT_TRUE(device.AutoCirculate(pause));
    AUTOCIRCULATE_STATUS_STRUCT status;
    ASSERT_TRUE(Status(status));
    EXPECT_EQ(status.state, ZKR4_AUTOCIRCULATE_PAUSED);
    pause.flag1 = 1;
    ASSERT_TRUE(device.AutoCirculate(pause));
    ASSERT_TRUE(Status(status));
    // A resumed ring isn't required to be in one particular state, only to have left the paused
    // one.
    EXPECT_NE(status.state, ZKR4_AUTOCIRCULATE_PAUSED);
    AUTOCIRCULATE_DATA flush = Command(eFlushAutoCirculate, ZKR4CROSSPOINT_INPUT1);
    ASSERT_TRUE(device.AutoCirculate(flush));
    ASSERT_TRUE(Status(status));
    EXPECT_EQ(status.bufferLevel, 0u);
}

TEST_F(DriverFrameRing, FrameStampOfTheRing) {
    ASSERT_TRUE(StartCapture(0, 7));
    ASSERT_TRUE(WaitForFrame());
    FRAME_STAMP_STRUCT stamp;
    std::memset(&stamp, 0, sizeof stamp);
    stamp.crosspoint = ZKR4CROSSPOINT_INPUT1;
    // The frame number is given twice, in the stamp structure and in the command's value1, and the
    // two agree.
    stamp.frame = 1;
    AUTOCIRCULATE_DATA d = Command(eGetFrameStamp, ZKR4CROSSPOINT_INPUT1);
    d.value1 = 1;
    d.pointer1 = &stamp;
    ASSERT_TRUE(device.AutoCirculate(d));
    uint64_t now = stamp.currentTime;  // a packed field, read by value
    EXPECT_NE(now, 0u);
}

}  // namespace
