// Frame rings end to end on the simulated driver, on a stepped clock so that
// every wait moves time forward at once: capture with audio and timecode,
// playout read back from frame memory, and the stop sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "simclock.h"
#include "simdevices.h"
#include "simregs.h"
#include "zkr4card.h"
#include "zkr4utils_audio.h"

namespace {

// Runs frame rings on a simulated device under a stepped clock, so that each vertical wait
// advances time instead of sleeping. Capture tests initialise and start a ring, wait for frames
// and transfer them out; playout tests queue pictures and read them back from frame memory by DMA.
// The fixture installs its clock before the devices, programs channel 1 and aborts leftover rings.
// On the way out it aborts before closing the card and then takes the clock away, since the driver
// must not keep a pointer to a destroyed member.
const uint32_t kAudioChannels = 8;

// Frames since midnight of a 30-frame RP188 timecode.
uint32_t TimecodeFrames(const RP188_STRUCT& tc) {
    // Digits are stored as binary-coded decimal, each in its own field, and the masks leave out
    // the flag bits beside the tens. For example Low = 0x02050103 holds 13 frames and 25 seconds,
    // which gives 25 * 30 + 13 = 763.
    uint32_t ff = (tc.Low & 0xF) + 10 * ((tc.Low >> 8) & 0x3);
    uint32_t ss = ((tc.Low >> 16) & 0xF) + 10 * ((tc.Low >> 24) & 0x7);
    uint32_t mm = (tc.High & 0xF) + 10 * ((tc.High >> 8) & 0x7);
    uint32_t hh = ((tc.High >> 16) & 0xF) + 10 * ((tc.High >> 24) & 0x3);
    // Counts 30 numbers to every second and makes no allowance for dropped ones. Two neighbouring
    // frames differ by 1 only if no number is skipped between them and midnight is not crossed.
    return ((hh * 60 + mm) * 60 + ss) * 30 + ff;
}

class CardFrameRing : public ::testing::Test {
protected:
    void SetUp() override {
        vyxsim::SetClock(&clock);
        simtest::InstallDefaultDevices();
        ASSERT_TRUE(card.Open(0));
        // Channel 1: 1080i 29.97 frames, 10-bit YCbCr.
        ASSERT_TRUE(card.WriteRegister(0, 0, 0x78, 3));
        // The last two arguments are a mask and a shift: 0x380 with 7 changes only bits 7 to 9, so
        // the several writes to register 0 do not disturb each other.
        ASSERT_TRUE(card.WriteRegister(0, ZKR4_STANDARD_1080, 0x380, 7));
        ASSERT_TRUE(card.WriteRegister(0, ZKR4_FRAMERATE_2997 & 7, 0x7, 0));
        ASSERT_TRUE(card.WriteRegister(0, 0, 0x400000, 22));
        ASSERT_TRUE(card.WriteRegister(1, 0, 0x1E, 1));
        ASSERT_TRUE(card.WriteRegister(1, 0, 0x40, 6));
        // Clears rings that may still be active from earlier use of the device. The results are
        // ignored, as there may be nothing to abort.
        card.AbortAutoCirculate(ZKR4CROSSPOINT_INPUT1);
        card.AbortAutoCirculate(ZKR4CROSSPOINT_CHANNEL1);
    }
    void TearDown() override {
        // This has to come before Close, because a closed card sends no commands and the ring
        // would stay active for the next test.
        card.AbortAutoCirculate(ZKR4CROSSPOINT_INPUT1);
        card.AbortAutoCirculate(ZKR4CROSSPOINT_CHANNEL1);
        card.Close();
        vyxsim::SetClock(nullptr);
    }
    ZKR4AutoCirculateState State(ZKR4Crosspoint crosspoint) {
        AUTOCIRCULATE_STATUS_STRUCT status;
        std::memset(&status, 0, sizeof status);
        // EXPECT is used because the function returns a value, which ASSERT does not allow. If the
        // query fails, the test is marked failed and the state in the zeroed struct is returned.
        EXPECT_TRUE(card.GetAutoCirculate(crosspoint, &status));
        return status.state;
    }
    // Declared before the card, so it is destroyed after it.
    vyxsim::SteppedClock clock;
    CZKR4Card card;
};

// What the checks need from one transfer, copied out because the next transfer overwrites the
// shared buffers.
struct CapturedFrame {
    RP188_STRUCT rp188;
    uint32_t audioBytes;
    uint32_t audioStartSample;
    uint32_t deviceFrame;
    uint32_t firstWord;
    uint32_t firstAudioWord;
};

TEST_F(CardFrameRing, CapturesAHundredFramesWithTimecodeAndCadencedAudio) {
    ASSERT_TRUE(card.SetNumberAudioChannels(kAudioChannels, ZKR4_AUDIOSYSTEM_1));
    ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_INPUT1, 0, 6, 1, ZKR4_AUDIOSYSTEM_1,
                                       true, true, false, false, false, false, false, false));
    EXPECT_EQ(State(ZKR4CROSSPOINT_INPUT1), ZKR4_AUTOCIRCULATE_INIT);
    ASSERT_TRUE(card.StartAutoCirculate(ZKR4CROSSPOINT_INPUT1));

    // 64 KB is far less than a whole picture, but only its first word is examined. The audio
    // buffer has room for 4096 samples on each channel, well above the roughly 1602 that one frame
    // carries.
    std::vector<uint32_t> video(16384);
    std::vector<uint32_t> audio(4096 * kAudioChannels);
    std::vector<CapturedFrame> frames;
    int waits = 0;
    // The limit on waits ends the loop if the ring stops delivering. The size check after it then
    // reports the failure.
    while (frames.size() < 100 && waits < 1000) {
        AUTOCIRCULATE_STATUS_STRUCT status;
        std::memset(&status, 0, sizeof status);
        ASSERT_TRUE(card.GetAutoCirculate(ZKR4CROSSPOINT_INPUT1, &status));
        // With no captured frame ready, the wait moves the stepped clock on by a vertical
        // interrupt, and then the level is read afresh. Without it the loop would spin at a
        // standstill.
        if (status.bufferLevel == 0) {
            card.WaitForInputVerticalInterrupt(ZKR4_CHANNEL1);
            ++waits;
            continue;
        }
        AUTOCIRCULATE_TRANSFER_STRUCT transfer;
        std::memset(&transfer, 0, sizeof transfer);
        transfer.crosspoint = ZKR4CROSSPOINT_INPUT1;
        transfer.videoBuffer = video.data();
        transfer.videoBufferSize = uint32_t(video.size() * 4);
        transfer.audioBuffer = audio.data();
        transfer.audioBufferSize = uint32_t(audio.size() * 4);
        transfer.desiredFrame = -1;
        AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
        std::memset(&result, 0, sizeof result);
        ASSERT_TRUE(card.TransferWithAutoCirculate(&transfer, &result));
        frames.push_back({result.frameRP188, result.audioBytes, result.audioStartSample, result.captureFrameCount,
                          video[0], audio[0]});
    }
    ASSERT_EQ(frames.size(), 100u);
    EXPECT_EQ(State(ZKR4CROSSPOINT_INPUT1), ZKR4_AUTOCIRCULATE_RUNNING);

    uint64_t fiveFrameSamples = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const CapturedFrame& f = frames[i];
        EXPECT_NE(f.rp188.DBB & 0x20000, 0u);  // the frame carried timecode
        // One sample across eight 4-byte channels takes 32 bytes, so a remainder would mean a
        // split sample. A frame of 1602 samples is 51264 bytes.
        ASSERT_EQ(f.audioBytes % (4 * kAudioChannels), 0u);
        uint32_t samples = f.audioBytes / (4 * kAudioChannels);
        // 48 kHz at 30000/1001: the five-frame cadence, from the ring's first frame.
        EXPECT_EQ(samples, GetAudioSamplesPerFrame(ZKR4_FRAMERATE_2997, ZKR4_AUDIO_48K, uint32_t(i)));
        // The test signal stores the sample number in the upper 24 bits of the word: start sample
        // 1602 (0x642) must give 0x64200. This ties the reported start position to the data
        // actually delivered.
        EXPECT_EQ(f.firstAudioWord, f.audioStartSample << 8);
        if (i == 0)
            continue;
        const CapturedFrame& prev = frames[i - 1];
        // Keeping up with the ring: every device frame, in order.
        EXPECT_EQ(f.deviceFrame, prev.deviceFrame + 1);
        EXPECT_EQ(TimecodeFrames(f.rp188), TimecodeFrames(prev.rp188) + 1);
        // Each frame's audio begins exactly where the previous one ended, so no samples are lost
        // or repeated between transfers.
        EXPECT_EQ(f.audioStartSample, prev.audioStartSample + prev.audioBytes / (4 * kAudioChannels));
        EXPECT_NE(f.firstWord, prev.firstWord);  // the picture moves from frame to frame
    }
    // Adding 5 on the left avoids subtracting from an unsigned size. For 100 frames the windows
    // start at 0 to 95.
    for (size_t i = 0; i + 5 <= frames.size(); ++i) {
        fiveFrameSamples = 0;
        for (size_t k = i; k < i + 5; ++k)
            fiveFrameSamples += frames[k].audioBytes / (4 * kAudioChannels);
        // A frame lasts 48000 * 1001 / 30000 = 1601.6 samples, so five frames hold exactly 8008.
        // The pattern repeats every five frames, so the sum is the same wherever the window
        // starts.
        EXPECT_EQ(fiveFrameSamples, 8008u) << i;
    }

    EXPECT_TRUE(card.StopAutoCirculate(ZKR4CROSSPOINT_INPUT1));
    EXPECT_EQ(State(ZKR4CROSSPOINT_INPUT1), ZKR4_AUTOCIRCULATE_DISABLED);
}

TEST_F(CardFrameRing, PlaysOutFramesThatReadBackFromFrameMemory) {
    const int32_t first = 8, last = 11;
    // Frames 8 to 11 give four slots for the three pictures queued before the start, so none has
    // to replace another.
    ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, first, last, false, true));
    const uint32_t words = 4096;
    std::vector<std::vector<uint32_t>> pictures;
    std::vector<uint32_t> cardFrames;
    for (uint32_t n = 0; n < 3; ++n) {
        std::vector<uint32_t> picture(words);
        // The multiplier gives each picture its own pattern, with first words 0x01010101,
        // 0x02020202 and 0x03030303, and the index makes the words within a picture differ.
        // Swapped pictures or shifted data are therefore noticed.
        for (uint32_t i = 0; i < words; ++i)
            picture[i] = (n + 1) * 0x01010101u ^ i;
        AUTOCIRCULATE_TRANSFER_STRUCT transfer;
        std::memset(&transfer, 0, sizeof transfer);
        transfer.crosspoint = ZKR4CROSSPOINT_CHANNEL1;
        transfer.videoBuffer = picture.data();
        transfer.videoBufferSize = words * 4;
        transfer.frameIdentifier = 100 + n;
        // Sets the same DBB bit that the capture test reads as "carried timecode", and puts n in
        // the low word so that the result can be matched to its picture.
        transfer.rp188 = {0x20000, n, 0};
        AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
        std::memset(&result, 0, sizeof result);
        ASSERT_TRUE(card.TransferWithAutoCirculate(&transfer, &result));
        EXPECT_EQ(result.frameRP188.Low, n);
        EXPECT_GE(result.transferFrame, uint32_t(first));
        EXPECT_LE(result.transferFrame, uint32_t(last));
        pictures.push_back(picture);
        cardFrames.push_back(result.transferFrame);
    }
    for (size_t n = 0; n < pictures.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<uint32_t> back(words, 0);
        // Reads the slot that the transfer reported, so the test does not depend on the order in
        // which the ring hands out its frames.
        ASSERT_TRUE(card.DmaReadFrame(0, cardFrames[n], back.data(), words * 4));
        EXPECT_EQ(back, pictures[n]);
    }

    ASSERT_TRUE(card.StartAutoCirculate(ZKR4CROSSPOINT_CHANNEL1));
    // Two vertical interrupts: the ring starts, then shows its first frame.
    for (int i = 0; i < 3; ++i)
        card.WaitForOutputVerticalInterrupt(ZKR4_CHANNEL1);
    FRAME_STAMP_STRUCT stamp;
    std::memset(&stamp, 0, sizeof stamp);
    ASSERT_TRUE(card.GetFrameStamp(ZKR4CROSSPOINT_CHANNEL1, uint32_t(first), &stamp));
    // The identifiers queued were 100 to 102, so a value in this range shows that the stamp
    // belongs to one of the transferred pictures.
    EXPECT_GE(stamp.frameIdentifier, 100u);
    EXPECT_LE(stamp.frameIdentifier, 102u);

    EXPECT_TRUE(card.StopAutoCirculate(ZKR4CROSSPOINT_CHANNEL1));
    EXPECT_EQ(State(ZKR4CROSSPOINT_CHANNEL1), ZKR4_AUTOCIRCULATE_DISABLED);
}

// 2160p as the SDK programs it, a quarter geometry beside the quad enable:
// a captured frame and a played frame each move the whole picture.
TEST_F(CardFrameRing, UhdFramesMoveEveryByte) {
    // The fixture's card is moved to another model here, so the formats must be set again; the
    // values written in SetUp went to the first device.
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_TULQ4K));
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_4x1920x1080p_2997));
    ASSERT_TRUE(card.SetFrameBufferFormat(ZKR4_CHANNEL1, ZKR4_FBF_10BIT_YCBCR));
    // 640 groups of 16 bytes make a line of 10240 bytes, and 2160 lines make 22118400 bytes.
    const uint32_t frameBytes = 3840 / 6 * 16 * 2160;  // 10-bit YCbCr: six pixels in 16 bytes
    ASSERT_GE(card.GetFrameBufferSize(), frameBytes);
    const uint32_t words = frameBytes / 4;
    // No 10-bit YCbCr word has its top two bits set.
    const uint32_t untouched = 0xEEEEEEEEu;

    card.AbortAutoCirculate(ZKR4CROSSPOINT_INPUT1);
    ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_INPUT1, 0, 3));
    ASSERT_TRUE(card.StartAutoCirculate(ZKR4CROSSPOINT_INPUT1));
    // The ring needs vertical interrupts to start and to fill a frame; a transfer made straight
    // after the start would find nothing captured.
    for (int i = 0; i < 3; ++i)
        card.WaitForInputVerticalInterrupt(ZKR4_CHANNEL1);
    std::vector<uint32_t> video(words, untouched);
    AUTOCIRCULATE_TRANSFER_STRUCT transfer;
    std::memset(&transfer, 0, sizeof transfer);
    transfer.crosspoint = ZKR4CROSSPOINT_INPUT1;
    transfer.videoBuffer = video.data();
    transfer.videoBufferSize = frameBytes;
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    std::memset(&result, 0, sizeof result);
    ASSERT_TRUE(card.TransferWithAutoCirculate(&transfer, &result));
    // The fill value cannot occur in the picture, so a single remaining one marks a word the
    // transfer did not reach.
    EXPECT_EQ(std::count(video.begin(), video.end(), untouched), 0) << "bytes the capture left unwritten";
    std::vector<uint32_t> memory(words, 0);
    ASSERT_TRUE(card.DmaReadFrame(ZKR4_DMA_FIRST_AVAILABLE, result.transferFrame, memory.data(), frameBytes));
    // Compared as one condition, so that a mismatch does not make the test print millions of
    // words.
    EXPECT_TRUE(memory == video) << "the captured frame differs from frame memory";
    // The last line carries the pattern too: 2160 lines were captured.
    EXPECT_NE(video[words - 1], video[0]);
    card.AbortAutoCirculate(ZKR4CROSSPOINT_INPUT1);

    card.AbortAutoCirculate(ZKR4CROSSPOINT_CHANNEL1);
    // These slots lie apart from the capture ring's 0 to 3, so the played picture is not written
    // over the captured one.
    ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, 4, 7));
    std::vector<uint32_t> picture(words);
    // The words are scattered over 30 bits, so a misplaced line shows up and the fill value cannot
    // appear in the picture.
    for (uint32_t i = 0; i < words; ++i)
        picture[i] = (i * 2654435761u) & 0x3FFFFFFFu;
    std::memset(&transfer, 0, sizeof transfer);
    transfer.crosspoint = ZKR4CROSSPOINT_CHANNEL1;
    transfer.videoBuffer = picture.data();
    transfer.videoBufferSize = frameBytes;
    ASSERT_TRUE(card.TransferWithAutoCirculate(&transfer, &result));
    // The buffer still holds the captured frame, so it is refilled to make words missed by this
    // read visible.
    std::fill(memory.begin(), memory.end(), untouched);
    ASSERT_TRUE(card.DmaReadFrame(ZKR4_DMA_FIRST_AVAILABLE, result.transferFrame, memory.data(), frameBytes));
    EXPECT_EQ(std::count(memory.begin(), memory.end(), untouched), 0);
    EXPECT_TRUE(memory == picture) << "frame memory differs from the played frame";
    card.AbortAutoCirculate(ZKR4CROSSPOINT_CHANNEL1);
}

TEST_F(CardFrameRing, ARingIsRestartedAfterAStop) {
    // The second round initialises the same ring with no abort in between, so it passes only if
    // the stop really released the ring.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_INPUT1, 0, 3));
        ASSERT_TRUE(card.StartAutoCirculate(ZKR4CROSSPOINT_INPUT1));
        card.WaitForInputVerticalInterrupt(ZKR4_CHANNEL1);
        card.WaitForInputVerticalInterrupt(ZKR4_CHANNEL1);
        EXPECT_TRUE(card.StopAutoCirculate(ZKR4CROSSPOINT_INPUT1));
        EXPECT_EQ(State(ZKR4CROSSPOINT_INPUT1), ZKR4_AUTOCIRCULATE_DISABLED);
    }
}

TEST_F(CardFrameRing, CommandsTheDriverRefusesFail) {
    // A start time and a capture task list are not served on this platform.
    ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_INPUT1, 0, 3));
    EXPECT_FALSE(card.StartAutoCirculateAtTime(ZKR4CROSSPOINT_INPUT1, 0x100000002ull));
    EXPECT_FALSE(card.SetAutoCirculateCaptureTask(ZKR4CROSSPOINT_INPUT1, nullptr));
    // A ring larger than frame memory.
    card.AbortAutoCirculate(ZKR4CROSSPOINT_INPUT2);
    // The abort just before rules out a ring already in use as the reason for this refusal. As no
    // ring is set up, the transfer on the same input below must fail too.
    EXPECT_FALSE(card.InitAutoCirculate(ZKR4CROSSPOINT_INPUT2, 0, 100000));
    // Transfers on a ring that is not running.
    AUTOCIRCULATE_TRANSFER_STRUCT transfer;
    // A zero size and offset pass the card's own check, so the refusal has to come from the
    // driver.
    std::memset(&transfer, 0, sizeof transfer);
    transfer.crosspoint = ZKR4CROSSPOINT_INPUT2;
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    EXPECT_FALSE(card.TransferWithAutoCirculate(&transfer, &result));
}

}  // namespace
