// Frame rings run at each vertical interrupt: capture frames carry a moving
// pattern, running timecode and 48 kHz audio; playout frames are shown in
// order; transfers stay inside the host buffer and the frame buffer.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "simtestutil.h"
#include "vyxtestenv.h"
#include "zkr4enums.h"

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

// The capture pattern as described: line y of frame n is grey at luma
// 64 + (y + 8n) mod 876 on the 10-bit video range, neutral chroma; RGB
// formats carry that grey on the full range. Written a line at a time from
// each format's layout.
struct PatternFormat {
    const char* name;
    uint32_t format;
};

const PatternFormat kPatternFormats[] = {
    {"10-bit YCbCr", ZKR4_FBF_10BIT_YCBCR},          {"10-bit YCbCr DPX", ZKR4_FBF_10BIT_YCBCR_DPX},
    {"8-bit YCbCr", ZKR4_FBF_8BIT_YCBCR},            {"8-bit YCbCr YUY2", ZKR4_FBF_8BIT_YCBCR_YUY2},
    {"ARGB", ZKR4_FBF_ARGB},                         {"RGBA", ZKR4_FBF_RGBA},
    {"ABGR", ZKR4_FBF_ABGR},                         {"24-bit RGB", ZKR4_FBF_24BIT_RGB},
    {"24-bit BGR", ZKR4_FBF_24BIT_BGR},              {"48-bit RGB", ZKR4_FBF_48BIT_RGB},
    {"10-bit RGB", ZKR4_FBF_10BIT_RGB},              {"10-bit DPX", ZKR4_FBF_10BIT_DPX},
    {"10-bit DPX little-endian", ZKR4_FBF_10BIT_DPX_LITTLEENDIAN}, {"10-bit RGB packed", ZKR4_FBF_10BIT_RGB_PACKED},
};

void PutLE32(std::vector<uint8_t>& out, uint32_t w) {
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}
void PutBE32(std::vector<uint8_t>& out, uint32_t w) {
    for (int i = 3; i >= 0; i--)
        out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

// Full-range value of a luma level at a bit depth's maximum, rounded.
uint32_t FullRange(uint32_t level, double maximum) {
    return static_cast<uint32_t>(std::lround((level - 64) * maximum / 876.0));
}

uint64_t ReferencePitch(uint32_t format, uint32_t width) {
    switch (format) {
    case ZKR4_FBF_10BIT_YCBCR:
    case ZKR4_FBF_10BIT_YCBCR_DPX: return (width + 47) / 48 * 128;
    case ZKR4_FBF_8BIT_YCBCR:
    case ZKR4_FBF_8BIT_YCBCR_YUY2: return width * 2ull;
    case ZKR4_FBF_24BIT_RGB:
    case ZKR4_FBF_24BIT_BGR: return width * 3ull;
    case ZKR4_FBF_48BIT_RGB: return width * 6ull;
    default: return width * 4ull;
    }
}

// One line, its pixels (and v210's padding groups) to the full pitch.
std::vector<uint8_t> ReferenceLine(uint32_t format, uint64_t pitch, uint32_t level) {
    std::vector<uint8_t> line;
    const uint32_t y8 = level >> 2, g8 = FullRange(level, 255), g10 = FullRange(level, 1023);
    const uint32_t g16 = FullRange(level, 65535);
    while (line.size() < pitch) {
        switch (format) {
        case ZKR4_FBF_10BIT_YCBCR:
        case ZKR4_FBF_10BIT_YCBCR_DPX: {
            // Six pixels: Cb Y Cr | Y Cb Y | Cr Y Cb | Y Cr Y, ten bits each.
            const uint32_t c[12] = {512, level, 512, level, 512, level, 512, level, 512, level, 512, level};
            for (int w = 0; w < 4; w++) {
                uint32_t word = c[3 * w] | (c[3 * w + 1] << 10) | (c[3 * w + 2] << 20);
                if (format == ZKR4_FBF_10BIT_YCBCR)
                    PutLE32(line, word);
                else
                    PutBE32(line, word << 2);
            }
            break;
        }
        case ZKR4_FBF_8BIT_YCBCR: line.insert(line.end(), {128, uint8_t(y8), 128, uint8_t(y8)}); break;
        case ZKR4_FBF_8BIT_YCBCR_YUY2: line.insert(line.end(), {uint8_t(y8), 128, uint8_t(y8), 128}); break;
        case ZKR4_FBF_ARGB:  // B G R A
        case ZKR4_FBF_ABGR: line.insert(line.end(), {uint8_t(g8), uint8_t(g8), uint8_t(g8), 0xFF}); break;
        case ZKR4_FBF_RGBA: line.insert(line.end(), {0xFF, uint8_t(g8), uint8_t(g8), uint8_t(g8)}); break;  // A R G B
        case ZKR4_FBF_24BIT_RGB:
        case ZKR4_FBF_24BIT_BGR: line.insert(line.end(), 3, uint8_t(g8)); break;
        case ZKR4_FBF_48BIT_RGB:
            for (int i = 0; i < 3; i++)
                line.insert(line.end(), {uint8_t(g16 & 0xFF), uint8_t(g16 >> 8)});
            break;
        case ZKR4_FBF_10BIT_RGB: PutLE32(line, g10 | (g10 << 10) | (g10 << 20)); break;
        case ZKR4_FBF_10BIT_DPX: PutBE32(line, (g10 << 22) | (g10 << 12) | (g10 << 2)); break;
        case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN: PutLE32(line, (g10 << 22) | (g10 << 12) | (g10 << 2)); break;
        case ZKR4_FBF_10BIT_RGB_PACKED: {
            // The high eight bits of R, G and B, then their low two bits.
            const uint8_t hi = uint8_t(g10 >> 2), lo = uint8_t(g10 & 3);
            line.insert(line.end(), {hi, hi, hi, uint8_t(lo | (lo << 2) | (lo << 4))});
            break;
        }
        default: return line;
        }
    }
    line.resize(pitch);
    return line;
}

std::vector<uint8_t> ReferenceFrame(uint32_t format, uint32_t width, uint32_t lines, uint64_t n) {
    const uint64_t pitch = ReferencePitch(format, width);
    std::vector<std::vector<uint8_t>> levels(876);  // each line once, the frame holds copies
    std::vector<uint8_t> frame;
    frame.reserve(pitch * lines);
    for (uint32_t y = 0; y < lines; y++) {
        const uint32_t i = static_cast<uint32_t>((y + 8 * n) % 876);
        if (levels[i].empty())
            levels[i] = ReferenceLine(format, pitch, 64 + i);
        frame.insert(frame.end(), levels[i].begin(), levels[i].end());
    }
    return frame;
}

// Frames of one format and raster, compared with the reference a line at a
// time: the first difference as a readable place, empty when none.
class ReferencePictures {
public:
    ReferencePictures(uint32_t format, uint32_t width, uint32_t lines)
        : mFormat(format), mLines(lines), mPitch(ReferencePitch(format, width)), mLevels(876) {}
    uint64_t Pitch() const { return mPitch; }
    std::string Compare(const std::vector<uint8_t>& got, uint64_t n, uint64_t from) {
        if (got.size() < mPitch * mLines)
            return "short";
        for (uint64_t y = from / mPitch; y < mLines; y++) {
            const uint32_t i = static_cast<uint32_t>((y + 8 * n) % 876);
            if (mLevels[i].empty())
                mLevels[i] = ReferenceLine(mFormat, mPitch, 64 + i);
            const uint64_t x0 = y * mPitch < from ? from - y * mPitch : 0;
            if (std::memcmp(got.data() + y * mPitch + x0, mLevels[i].data() + x0, mPitch - x0) == 0)
                continue;
            for (uint64_t x = x0;; x++)
                if (got[y * mPitch + x] != mLevels[i][x])
                    return "line " + std::to_string(y) + " byte " + std::to_string(x) + ": " +
                           std::to_string(got[y * mPitch + x]) + " not " + std::to_string(mLevels[i][x]);
        }
        return "";
    }

private:
    uint32_t mFormat, mLines;
    uint64_t mPitch;
    std::vector<std::vector<uint8_t>> mLevels;
};

struct PatternRaster {
    const char* name;
    uint32_t geometry;  // register 0 bits 3-6
    bool quad;
    uint32_t width, lines;
};

const PatternRaster kPatternRasters[] = {
    {"486 lines", 2, false, 720, 486},   {"576 lines", 3, false, 720, 576}, {"720p", 1, false, 1280, 720},
    {"1080", 0, false, 1920, 1080},      {"2K", 10, false, 2048, 1080},     {"quad 1080", 0, true, 3840, 2160},
    {"quad 2K", 10, true, 4096, 2160},
};

class CapturePatternTest : public FrameRingTest {
protected:
    void Program(uint32_t format, const PatternRaster& raster) {
        ASSERT_EQ(Write(mCon, 0, Progressive1080(4) | (raster.geometry << 3)), 0);
        // The format in bits 1-4 and 6; a quad raster in bit 3 of register 267.
        ASSERT_EQ(Write(mCon, 1, ((format & 0xF) << 1) | ((format >> 4) << 6)), 0);
        ASSERT_EQ(Write(mCon, 267, raster.quad ? 1 : 0, 0x8), 0);
    }
    kern_return_t Dma(void* buffer, uint64_t frame, uint64_t offset, uint64_t bytes, bool toDevice) {
        return Scalar(mCon, kUserClientDmaTransfer,
                      {1, reinterpret_cast<uintptr_t>(buffer), frame, offset, bytes, toDevice ? 1u : 0u});
    }
    // Takes the oldest captured frame into host, from offset on: its device
    // frame count and frame buffer.
    bool Take(std::vector<uint8_t>& host, uint64_t offset, uint64_t* n, uint32_t* frameBuffer) {
        AUTOCIRCULATE_TRANSFER_STRUCT_64 t =
            Request(kInput1, host.data(), static_cast<uint32_t>(host.size()), nullptr, 0);
        t.videoDmaOffset = static_cast<uint32_t>(offset);
        AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
        std::memset(&result, 0, sizeof result);
        if (Transfer(mCon, &t, &result) != 0)
            return false;
        *n = result.captureFrameCount;
        *frameBuffer = result.transferFrame;
        return true;
    }
};

// First bytes that differ, as a readable place.
std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, uint64_t from,
                            uint64_t pitch) {
    if (got.size() >= want.size() && std::equal(want.begin() + from, want.end(), got.begin() + from))
        return "";
    for (uint64_t i = from; i < want.size() && i < got.size(); i++)
        if (got[i] != want[i])
            return "line " + std::to_string(i / pitch) + " byte " + std::to_string(i % pitch) + ": " +
                   std::to_string(got[i]) + " not " + std::to_string(want[i]);
    return got.size() < want.size() ? "short" : "";
}

TEST_F(CapturePatternTest, EveryFormatAndRasterCapturesThePatternOfItsFrame) {
    // Jumps of the clock between takes put the frames at different phases of
    // the 876-line period, the bands wrapping inside small and large frames:
    // none in a small frame, early in it and late in it.
    const uint32_t kJumps[] = {2, 57, 250};
    // Formats that only reorder another one's components or bytes run on the
    // 1080 raster alone: on the others their lines repeat that format's.
    const uint32_t kReordering[] = {ZKR4_FBF_10BIT_YCBCR_DPX, ZKR4_FBF_8BIT_YCBCR_YUY2, ZKR4_FBF_RGBA, ZKR4_FBF_ABGR,
                                    ZKR4_FBF_24BIT_BGR, ZKR4_FBF_10BIT_DPX_LITTLEENDIAN};
    for (const PatternRaster& raster : kPatternRasters)
        for (const PatternFormat& f : kPatternFormats) {
            SCOPED_TRACE(std::string(f.name) + ", " + raster.name);
            if (raster.quad && raster.geometry == 10 && f.format == ZKR4_FBF_48BIT_RGB)
                continue;  // its frame buffer holds only part of the picture
            if (std::string(raster.name) != "1080" &&
                std::find(std::begin(kReordering), std::end(kReordering), f.format) != std::end(kReordering))
                continue;
            Program(f.format, raster);
            ASSERT_EQ(Init(kInput1, 0, 1), 0);
            ASSERT_EQ(Simple(eStartAutoCirc, kInput1), 0);
            ReferencePictures reference(f.format, raster.width, raster.lines);
            const uint64_t pitch = reference.Pitch();
            std::vector<uint8_t> host(pitch * raster.lines), card(host.size());
            for (uint32_t jump : kJumps) {
                for (uint32_t i = 0; i < jump; i++)
                    NextFrame();
                // Both frames of the ring; the second from the middle of a
                // line, at an odd offset. Each take finds the last one's bytes.
                for (uint64_t offset : {uint64_t(0), pitch * 3 + 37}) {
                    std::fill(host.begin(), host.begin() + offset, 0xA5);
                    uint64_t n = 0;
                    uint32_t frameBuffer = 0;
                    ASSERT_TRUE(Take(host, offset, &n, &frameBuffer));
                    ASSERT_EQ(std::count(host.begin(), host.begin() + offset, 0xA5), offset) << "written before the offset";
                    ASSERT_EQ(reference.Compare(host, n, offset), "") << "frame " << n << " offset " << offset;
                    // The same bytes read out of frame memory by DMA.
                    ASSERT_EQ(Dma(card.data(), frameBuffer, 0, card.size(), false), 0);
                    ASSERT_EQ(reference.Compare(card, n, 0), "") << "frame memory, frame " << n;
                }
            }
            ASSERT_EQ(Simple(eAbortAutoCirc, kInput1), 0);
        }
}

TEST_F(CapturePatternTest, FrameMemorySeenByOtherPathsHoldsThePictures) {
    const PatternRaster& raster = kPatternRasters[3];  // 1080
    Program(ZKR4_FBF_10BIT_YCBCR, raster);
    const uint64_t pitch = ReferencePitch(ZKR4_FBF_10BIT_YCBCR, raster.width), bytes = pitch * raster.lines;
    ASSERT_EQ(Init(kInput1, 4, 5), 0);
    ASSERT_EQ(Simple(eStartAutoCirc, kInput1), 0);
    NextFrame();
    NextFrame();  // frame buffers 4 and 5 captured, not taken
    AUTOCIRCULATE_STATUS_STRUCT st = GetStatus(kInput1);
    ASSERT_EQ(st.bufferLevel, 2u);
    std::vector<uint8_t> host(bytes);
    uint64_t first = 0;
    uint32_t frameBuffer = 0;
    ASSERT_TRUE(Take(host, 0, &first, &frameBuffer));
    ASSERT_EQ(frameBuffer, 4u);

    // Another process reads both frame buffers by DMA.
    const int child = vyxtest::RunInChild([&] {
        io_connect_t con = OpenIndex(0);
        if (!con)
            return 2;
        for (uint64_t k = 0; k < 2; k++) {
            std::vector<uint8_t> card(bytes);
            if (Scalar(con, kUserClientDmaTransfer, {1, reinterpret_cast<uintptr_t>(card.data()), 4 + k, 0, bytes, 0}))
                return 3;
            if (card != ReferenceFrame(ZKR4_FBF_10BIT_YCBCR, raster.width, raster.lines, first + k))
                return 4 + static_cast<int>(k);
        }
        return 0;
    });
    EXPECT_EQ(child, 0);

    // A DMA into a captured frame changes only the bytes it writes.
    const std::vector<uint8_t> marks(300, 0x5A);
    ASSERT_EQ(Dma(const_cast<uint8_t*>(marks.data()), 5, pitch * 7 + 5, marks.size(), true), 0);
    std::vector<uint8_t> want = ReferenceFrame(ZKR4_FBF_10BIT_YCBCR, raster.width, raster.lines, first + 1);
    std::copy(marks.begin(), marks.end(), want.begin() + pitch * 7 + 5);
    ASSERT_TRUE(Take(host, 0, &first, &frameBuffer));
    ASSERT_EQ(frameBuffer, 5u);
    EXPECT_EQ(FirstDifference(host, want, 0, pitch), "");

    // Frame memory mapped: it holds the pictures captured before and after.
    NextFrame();  // into frame buffer 4
    AUTOCIRCULATE_STATUS_STRUCT now = GetStatus(kInput1);
    ASSERT_EQ(now.bufferLevel, 1u);
    mach_vm_address_t address = 0;
    mach_vm_size_t size = 0;
    ASSERT_EQ(IOConnectMapMemory(mCon, kZKR4MemoryFrameBuffers, mach_task_self(), &address, &size, kIOMapAnywhere), 0);
    const uint8_t* memory = reinterpret_cast<const uint8_t*>(address);
    const uint64_t frameSize = kFrameBytes;
    ASSERT_GE(size, 6 * frameSize);
    std::vector<uint8_t> mapped(memory + 5 * frameSize, memory + 5 * frameSize + bytes);
    EXPECT_EQ(FirstDifference(mapped, want, 0, pitch), "") << "frame buffer 5";
    ASSERT_TRUE(Take(host, 0, &first, &frameBuffer));
    ASSERT_EQ(frameBuffer, 4u);
    mapped.assign(memory + 4 * frameSize, memory + 4 * frameSize + bytes);
    want = ReferenceFrame(ZKR4_FBF_10BIT_YCBCR, raster.width, raster.lines, first);
    EXPECT_EQ(FirstDifference(mapped, want, 0, pitch), "") << "frame buffer 4";
    NextFrame();  // into frame buffer 5, while mapped
    ASSERT_TRUE(Take(host, 0, &first, &frameBuffer));
    ASSERT_EQ(frameBuffer, 5u);
    mapped.assign(memory + 5 * frameSize, memory + 5 * frameSize + bytes);
    want = ReferenceFrame(ZKR4_FBF_10BIT_YCBCR, raster.width, raster.lines, first);
    EXPECT_EQ(FirstDifference(mapped, want, 0, pitch), "") << "frame buffer 5, captured while mapped";
    EXPECT_EQ(host, want);
}

}  // namespace
