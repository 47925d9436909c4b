// Frame rings run at each vertical interrupt: capture frames carry a moving
// pattern, running timecode and 48 kHz audio; playout frames are shown in
// order; transfers stay inside the host buffer and the frame buffer.
#include <signal.h>
#include <sys/wait.h>

#include "simtestutil.h"
#include "vyxtestenv.h"

using namespace simtest;

namespace {

const uint32_t kInput1 = 2;    // ZKR4CROSSPOINT_INPUT1
const uint32_t kChannel1 = 0;  // ZKR4CROSSPOINT_CHANNEL1
const uint64_t kFrameBytes = 8ull * 1024 * 1024;

class FrameRingTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        vyxsim::SetClock(&mClock);
        mCon = Open(0);
        ASSERT_NE(mCon, 0u);
        ASSERT_EQ(Write(mCon, kVRegProgressivePicture, 1), 0);
        ASSERT_EQ(Write(mCon, 0, Progressive1080(4)), 0);  // 1080p 29.97, 10-bit YCbCr
        ASSERT_EQ(Write(mCon, 24, 0x100000), 0);           // audio system 1: 16 channels
    }
    void NextFrame() { mClock.Advance(33366667); }  // one frame at 29.97
    kern_return_t Init(uint32_t crosspoint, int32_t first, int32_t last) {
        AUTOCIRCULATE_DATA_64 c = Command(eInitAutoCirc, crosspoint);
        c.value1 = first;
        c.value2 = last;
        c.flag1 = 1;  // with audio
        return Control(mCon, c);
    }
    kern_return_t Simple(AUTO_CIRC_COMMAND command, uint32_t crosspoint, uint32_t flag1 = 0) {
        AUTOCIRCULATE_DATA_64 c = Command(command, crosspoint);
        c.flag1 = flag1;
        return Control(mCon, c);
    }
    AUTOCIRCULATE_STATUS_STRUCT GetStatus(uint32_t crosspoint) {
        AUTOCIRCULATE_STATUS_STRUCT st;
        std::memset(&st, 0, sizeof st);
        EXPECT_EQ(Status(mCon, crosspoint, &st), 0);
        return st;
    }
    AUTOCIRCULATE_TRANSFER_STRUCT_64 Request(uint32_t crosspoint, void* video, uint32_t videoBytes, void* audio,
                                             uint32_t audioBytes) {
        AUTOCIRCULATE_TRANSFER_STRUCT_64 t;
        std::memset(&t, 0, sizeof t);
        t.crosspoint = static_cast<ZKR4Crosspoint>(crosspoint);
        t.videoBuffer = reinterpret_cast<uintptr_t>(video);
        t.videoBufferSize = videoBytes;
        t.audioBuffer = reinterpret_cast<uintptr_t>(audio);
        t.audioBufferSize = audioBytes;
        t.desiredFrame = -1;
        return t;
    }

    vyxsim::SteppedClock mClock;
    io_connect_t mCon = 0;
};

TEST_F(FrameRingTest, CapturedFramesCarryRunningTimecodeAudioAndAMovingPattern) {
    ASSERT_EQ(Init(kInput1, 0, 7), 0);
    EXPECT_EQ(GetStatus(kInput1).state, ZKR4_AUTOCIRCULATE_INIT);
    ASSERT_EQ(Simple(eStartAutoCirc, kInput1), 0);
    std::vector<uint8_t> video(kFrameBytes), audio(1 << 20);
    uint64_t lastTimecode = 0;
    uint32_t lastLine0 = 0;
    std::vector<uint32_t> samples;
    for (int i = 0; i < 12; i++) {
        NextFrame();
        AUTOCIRCULATE_STATUS_STRUCT st = GetStatus(kInput1);
        EXPECT_EQ(st.state, ZKR4_AUTOCIRCULATE_RUNNING);
        ASSERT_EQ(st.bufferLevel, 1u) << i;
        AUTOCIRCULATE_TRANSFER_STRUCT_64 t =
            Request(kInput1, video.data(), static_cast<uint32_t>(video.size()), audio.data(),
                    static_cast<uint32_t>(audio.size()));
        AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
        std::memset(&result, 0, sizeof result);
        ASSERT_EQ(Transfer(mCon, &t, &result), 0) << i;
        EXPECT_EQ(result.frameRP188.DBB & 0x20000, 0x20000u);
        uint64_t tc = TimecodeFrames(result.frameRP188, 30);
        if (i > 0) {
            EXPECT_EQ(tc, lastTimecode + 1) << i;
        }
        lastTimecode = tc;
        EXPECT_EQ(result.transferFrame, static_cast<uint32_t>(i % 8));
        ASSERT_EQ(result.audioBytes % (16 * 4), 0u);
        samples.push_back(result.audioBytes / (16 * 4));
        uint32_t line0;
        std::memcpy(&line0, video.data(), 4);
        EXPECT_NE(line0, 0u);
        if (i > 0) {
            EXPECT_NE(line0, lastLine0) << i;  // the pattern moves
        }
        lastLine0 = line0;
        EXPECT_EQ(GetStatus(kInput1).bufferLevel, 0u);
    }
    // 29.97 at 48 kHz: 1602 and 1601 samples, 8008 in any five frames.
    for (size_t i = 0; i + 5 <= samples.size(); i++) {
        uint32_t sum = 0;
        for (size_t j = i; j < i + 5; j++) {
            EXPECT_TRUE(samples[j] == 1601 || samples[j] == 1602) << samples[j];
            sum += samples[j];
        }
        EXPECT_EQ(sum, 8008u);
    }
    EXPECT_EQ(GetStatus(kInput1).framesProcessed, 12u);
}

TEST_F(FrameRingTest, ACaptureRingThatIsNotEmptiedDropsFrames) {
    ASSERT_EQ(Init(kInput1, 10, 13), 0);
    ASSERT_EQ(Simple(eStartAutoCirc, kInput1), 0);
    for (int i = 0; i < 10; i++)
        NextFrame();
    AUTOCIRCULATE_STATUS_STRUCT st = GetStatus(kInput1);
    EXPECT_EQ(st.bufferLevel, 4u);
    EXPECT_EQ(st.framesDropped, 6u);  // four frames kept, six found the ring full
    EXPECT_EQ(st.startFrame, 10);
    EXPECT_EQ(st.endFrame, 13);
    ASSERT_EQ(Simple(eFlushAutoCirculate, kInput1), 0);
    EXPECT_EQ(GetStatus(kInput1).bufferLevel, 0u);
    std::vector<uint8_t> video(64);
    AUTOCIRCULATE_TRANSFER_STRUCT_64 t = Request(kInput1, video.data(), 64, nullptr, 0);
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    EXPECT_EQ(Transfer(mCon, &t, &result), kIOReturnUnderrun);
}

TEST_F(FrameRingTest, TransfersNeverCopyMoreThanTheHostBufferHolds) {
    ASSERT_EQ(Init(kInput1, 0, 3), 0);
    ASSERT_EQ(Simple(eStartAutoCirc, kInput1), 0);
    NextFrame();
    NextFrame();
    std::vector<uint8_t> buffer(4096, 0xEE);
    AUTOCIRCULATE_TRANSFER_STRUCT_64 t = Request(kInput1, buffer.data(), 1000, nullptr, 0);
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    ASSERT_EQ(Transfer(mCon, &t, &result), 0);
    EXPECT_NE(buffer[0], 0xEE);
    for (size_t i = 1000; i < buffer.size(); i++)
        ASSERT_EQ(buffer[i], 0xEE) << i;
    // An offset beyond the size is refused; audio is cut to its buffer too.
    t = Request(kInput1, buffer.data(), 100, nullptr, 0);
    t.videoDmaOffset = 200;
    EXPECT_EQ(Transfer(mCon, &t, &result), kIOReturnBadArgument);
    NextFrame();
    std::vector<uint8_t> audio(1024, 0xEE);
    t = Request(kInput1, buffer.data(), 1000, audio.data(), 1000);
    ASSERT_EQ(Transfer(mCon, &t, &result), 0);
    EXPECT_EQ(result.audioBytes, 1000u);
    for (size_t i = 1000; i < audio.size(); i++)
        ASSERT_EQ(audio[i], 0xEE) << i;
}

TEST_F(FrameRingTest, PlayoutShowsQueuedFramesInOrder) {
    ASSERT_EQ(Init(kChannel1, 0, 2), 0);
    std::vector<uint8_t> frame(4096);
    for (uint32_t id : {11u, 12u, 13u}) {
        std::fill(frame.begin(), frame.end(), static_cast<uint8_t>(id));
        AUTOCIRCULATE_TRANSFER_STRUCT_64 t =
            Request(kChannel1, frame.data(), static_cast<uint32_t>(frame.size()), nullptr, 0);
        t.frameIdentifier = id;
        AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
        ASSERT_EQ(Transfer(mCon, &t, &result), 0);
        EXPECT_EQ(result.bufferLevel, id - 10);
    }
    AUTOCIRCULATE_TRANSFER_STRUCT_64 t = Request(kChannel1, frame.data(), 16, nullptr, 0);
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    EXPECT_EQ(Transfer(mCon, &t, &result), kIOReturnNoSpace);  // the ring is full

    ASSERT_EQ(Simple(eStartAutoCirc, kChannel1), 0);
    for (uint32_t id : {11u, 12u, 13u}) {
        NextFrame();
        FRAME_STAMP_STRUCT stamp;
        std::memset(&stamp, 0, sizeof stamp);
        AUTOCIRCULATE_DATA_64 c = Command(eGetFrameStamp, kChannel1);
        c.pointer1 = reinterpret_cast<uintptr_t>(&stamp);
        size_t size = sizeof c;  // one block as input and output, as the SDK passes it
        ASSERT_EQ(IOConnectCallStructMethod(mCon, kUserClientAutoCirculateFrameStamp, &c, sizeof c, &c, &size), 0);
        EXPECT_EQ(stamp.frameIdentifier, id);
        EXPECT_EQ(stamp.currentFrame, id - 11);
    }
    // The frames reached frame memory.
    mach_vm_address_t address = 0;
    mach_vm_size_t size = 0;
    ASSERT_EQ(IOConnectMapMemory(mCon, kZKR4MemoryFrameBuffers, mach_task_self(), &address, &size, kIOMapAnywhere), 0);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(address)[2 * kFrameBytes], 13);
    NextFrame();
    AUTOCIRCULATE_STATUS_STRUCT st = GetStatus(kChannel1);
    EXPECT_EQ(st.framesProcessed, 3u);
    EXPECT_EQ(st.framesDropped, 1u);  // nothing left to show
}

TEST_F(FrameRingTest, CommandsFollowTheRingsState) {
    EXPECT_EQ(Simple(eStartAutoCirc, kInput1), kIOReturnNotReady);  // not initialised
    ASSERT_EQ(Init(kInput1, 0, 3), 0);
    ASSERT_EQ(Simple(eStartAutoCirc, kInput1), 0);
    EXPECT_EQ(GetStatus(kInput1).state, ZKR4_AUTOCIRCULATE_STARTING);
    NextFrame();
    EXPECT_EQ(GetStatus(kInput1).state, ZKR4_AUTOCIRCULATE_RUNNING);
    EXPECT_EQ(Init(kInput1, 0, 3), kIOReturnBusy);
    ASSERT_EQ(Simple(ePauseAutoCirc, kInput1, 0), 0);
    EXPECT_EQ(GetStatus(kInput1).state, ZKR4_AUTOCIRCULATE_PAUSED);
    uint32_t level = GetStatus(kInput1).bufferLevel;
    NextFrame();
    NextFrame();
    EXPECT_EQ(GetStatus(kInput1).bufferLevel, level);  // paused: nothing captured
    ASSERT_EQ(Simple(ePauseAutoCirc, kInput1, 1), 0);
    EXPECT_EQ(GetStatus(kInput1).state, ZKR4_AUTOCIRCULATE_RUNNING);
    ASSERT_EQ(Simple(eStopAutoCirc, kInput1), 0);
    EXPECT_EQ(GetStatus(kInput1).state, ZKR4_AUTOCIRCULATE_STOPPING);
    NextFrame();
    EXPECT_EQ(GetStatus(kInput1).state, ZKR4_AUTOCIRCULATE_DISABLED);

    ASSERT_EQ(Init(kInput1, 0, 3), 0);
    ASSERT_EQ(Simple(eAbortAutoCirc, kInput1), 0);
    EXPECT_EQ(GetStatus(kInput1).state, ZKR4_AUTOCIRCULATE_DISABLED);

    EXPECT_EQ(Init(4, 0, 3), kIOReturnBadArgument);        // the matte is no ring
    EXPECT_EQ(Init(kInput1, 3, 2), kIOReturnBadArgument);  // last before first
    EXPECT_EQ(Init(kInput1, 0, 200), kIOReturnBadArgument);
    EXPECT_EQ(Init(kInput1, 105, 111), kIOReturnNoSpace);  // frame 111 is past the 111 frames of memory
    EXPECT_EQ(Simple(eStartAutoCircAtTime, kInput1), kIOReturnUnsupported);
    EXPECT_EQ(Simple(eSetCaptureTask, kInput1), kIOReturnUnsupported);
    EXPECT_EQ(Simple(eTransferAutoCirculate, kInput1), kIOReturnBadArgument);  // wrong selector
    AUTOCIRCULATE_STATUS_STRUCT st;
    EXPECT_EQ(Status(mCon, 18, &st), kIOReturnBadArgument);
}

// A process that runs the playout ring of channel 1 on device 0 until it is
// killed; 0 when it could not start it.
pid_t StartRingHolder() {
    return vyxtest::StartHolder([] {
        io_connect_t con = OpenIndex(0);
        AUTOCIRCULATE_DATA_64 init = Command(eInitAutoCirc, kChannel1);
        init.value2 = 3;
        return con && Control(con, init) == 0 && Control(con, Command(eStartAutoCirc, kChannel1)) == 0;
    });
}

TEST_F(FrameRingTest, ARingLeftByAKilledProcessIsReleasedAtTheNextInit) {
    // Reaped at once, or a zombie its parent has not reaped yet: either way
    // it holds nothing.
    for (bool reaped : {true, false}) {
        SCOPED_TRACE(reaped ? "reaped" : "zombie");
        pid_t holder = StartRingHolder();
        ASSERT_GT(holder, 0);
        NextFrame();
        EXPECT_EQ(GetStatus(kChannel1).state, ZKR4_AUTOCIRCULATE_RUNNING);
        // A live holder keeps its ring.
        EXPECT_EQ(Init(kChannel1, 0, 7), kIOReturnBusy);
        EXPECT_EQ(GetStatus(kChannel1).endFrame, 3);

        ASSERT_EQ(kill(holder, SIGKILL), 0);
        siginfo_t info;
        ASSERT_EQ(waitid(P_PID, holder, &info, WEXITED | (reaped ? 0 : WNOWAIT)), 0);
        ASSERT_EQ(Init(kChannel1, 0, 7), 0);
        AUTOCIRCULATE_STATUS_STRUCT st = GetStatus(kChannel1);
        EXPECT_EQ(st.state, ZKR4_AUTOCIRCULATE_INIT);
        EXPECT_EQ(st.endFrame, 7);
        EXPECT_EQ(st.bufferLevel, 0u);
        ASSERT_EQ(Simple(eStartAutoCirc, kChannel1), 0);
        NextFrame();
        EXPECT_EQ(GetStatus(kChannel1).state, ZKR4_AUTOCIRCULATE_RUNNING);
        ASSERT_EQ(Simple(eAbortAutoCirc, kChannel1), 0);
        if (!reaped)
            waitpid(holder, nullptr, 0);
    }
}

}  // namespace
