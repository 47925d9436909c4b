// A simulated 9-pin VTR on a pseudo-terminal. The deck reads command frames
// from the terminal's far end, answers them as a tape deck does, and moves
// its tape frame by frame at the commanded speed on a clock that a test may
// replace. Faults (refusals, damaged checksums, late answers, silence) can
// be switched on for all answers or for one command, or for a stretch of
// the deck's time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vyxvtr {

// Time on which the tape moves, in microseconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t NowUs() = 0;
};

// The host's monotonic clock, optionally running faster than real time.
class SteadyClock : public Clock {
public:
    explicit SteadyClock(double factor = 1.0);
    uint64_t NowUs() override;

private:
    double mFactor;
    uint64_t mStart;
};

// Time that moves only when told to.
class ManualClock : public Clock {
public:
    explicit ManualClock(uint64_t startUs = 1000000) : mNow(startUs) {}
    uint64_t NowUs() override;
    void Advance(uint64_t us);

private:
    std::mutex mLock;
    uint64_t mNow;
};

enum class Fault {
    None,
    Nak,          // answer 11 12 <error byte>
    BadChecksum,  // answer with the checksum off by one
    Late,         // answer after the late delay
    Silence,      // answer nothing
    StrayByte,    // one stray byte on the line just before the answer
};

// What the deck is doing.
enum class Transport { Stop, Still, Play, Record, Shuttle, Jog, Var, FastFwd, Rewind, Cue, Eject };

// Timecode rates the deck can run at.
enum class TcRate { Ndf30, Df30, Pal25 };

struct Command {
    uint8_t cmd1 = 0, cmd2 = 0;
    std::vector<uint8_t> data;
};

// A stretch of tape written by the deck: first frame and the frame after the
// last. A change of the edit preset while recording starts a new stretch.
struct RecordedSegment {
    uint32_t start = 0, end = 0;
    bool insert = false;
    uint8_t selection = 0;  // edit preset byte in force: 10 video, 01 and 02 audio 1 and 2, 20 assemble
    // Tracks written, in the bits of the selection: an assemble writes every
    // track, an insert only those selected.
    uint8_t Tracks() const { return !insert && (selection & 0x20) ? 0x13 : uint8_t(selection & 0x13); }
};

// One auto edit as the deck ran it.
struct AutoEditRun {
    uint32_t in = 0, out = 0;   // points the deck held
    uint32_t prerollStart = 0;  // frame the preroll began from
    uint32_t prerollFrames = 0;
    bool preview = false;
};

class VtrSimulator {
public:
    VtrSimulator();
    ~VtrSimulator();
    VtrSimulator(const VtrSimulator&) = delete;
    VtrSimulator& operator=(const VtrSimulator&) = delete;

    // Opens the pseudo-terminal pair and starts answering; false on failure.
    bool Start();
    void Stop();
    // The terminal the engine opens (e.g. /dev/pts/4).
    std::string DevicePath() const { return mSlavePath; }

    void SetClock(std::shared_ptr<Clock> clock);
    void SetDeviceType(uint16_t type);  // 12 11 reply data, default 2025
    void SetTcRate(TcRate rate);
    void SetPosition(uint32_t frame);
    uint32_t Position();
    Transport State();
    // Frames of the deck's own preroll (default 150) and auto-edit postroll (default 60).
    void SetPrerollFrames(uint32_t frames);
    void SetPostrollFrames(uint32_t frames);
    // Speed of a cue in multiples of play speed; 0 lands at once (default 50).
    void SetCueRate(double rate);
    void SetLocal(bool local);
    void SetCassetteOut(bool out);

    // Fault for the next count answers (-1: until cleared); command 0 = any,
    // otherwise cmd1 << 8 | cmd2 with the data count nibble of cmd1 cleared.
    void SetFault(Fault fault, int count = -1, uint16_t command = 0);
    // Fault for every answer from fromUs for forUs microseconds of the deck's
    // clock, counted from Start (forUs 0: to the end of the run). A fault set
    // with SetFault comes first while it lasts.
    void AddFaultWindow(Fault fault, uint64_t fromUs, uint64_t forUs);
    void ClearFaultWindows();
    // Microseconds of the deck's clock since Start, as fault windows count them.
    uint64_t Elapsed();
    void SetNakError(uint8_t error);
    void SetLateMs(uint32_t ms);
    void SetStrayByte(uint8_t byte);  // what a StrayByte fault puts on the line (default 0F)

    std::vector<Command> Received();
    void ClearReceived();
    size_t Rejected();  // frames with a bad checksum
    size_t Unsent();    // answers not on the line yet (late ones waiting)
    std::vector<RecordedSegment> Recorded();
    std::vector<AutoEditRun> AutoEdits();
    uint32_t InPoint();
    uint32_t OutPoint();
    bool InSet();
    bool OutSet();
    // Audio in and out points (audio in and out data presets).
    uint32_t AudioInPoint();
    uint32_t AudioOutPoint();
    bool AudioInSet();
    bool AudioOutSet();
    // Edit selection (status byte 5; default 53: insert, video, audio 1 and 2),
    // as set by edit presets or on the deck's own panel; it splits a recording
    // in progress (see Recorded).
    uint8_t Selection();
    void SetSelection(uint8_t selection);

    // Waits (real time) until the predicate on the deck holds; false on time-out.
    bool WaitFor(const std::function<bool(VtrSimulator&)>& done, uint32_t timeoutMs);

    // Frame count to four BCD bytes (frames, seconds, minutes, hours) and back.
    static void FrameToBcd(uint32_t frame, TcRate rate, uint8_t out[4]);
    static uint32_t BcdToFrame(const uint8_t in[4], TcRate rate);
    // Play-speed multiple of a shuttle, jog or var speed byte with its fine byte.
    static double RateOfSpeedByte(uint8_t n, uint8_t fine);

private:
    struct Pending {
        uint64_t dueUs;
        std::vector<uint8_t> bytes;
    };
    void Run();
    void Feed(const uint8_t* bytes, size_t count);
    void Handle(const std::vector<uint8_t>& frame);
    std::vector<uint8_t> Answer(const Command& c);
    void AdvanceLocked();
    void StepFrame();
    void SetTransport(Transport t, double rate);
    void StartAutoEdit(bool preview);
    void SelectLocked(uint8_t selection);
    void StatusBytes(uint8_t out[16]);
    uint64_t FrameUs() const;
    uint64_t RealNowUs();

    template <class T> void Locked(T& field, T value) {
        std::lock_guard<std::mutex> g(mLock);
        field = value;
    }
    template <class T> T Locked(const T& field) {
        std::lock_guard<std::mutex> g(mLock);
        return field;
    }

    mutable std::mutex mLock;
    std::thread mThread;
    bool mRunning = false;
    int mMaster = -1, mSlave = -1;
    std::string mSlavePath;
    std::shared_ptr<Clock> mClock;

    std::vector<uint8_t> mInput;
    uint64_t mInputUs = 0;
    std::deque<Pending> mPending;
    std::vector<Command> mReceived;
    size_t mRejected = 0;

    Fault mFault = Fault::None;
    int mFaultCount = 0;
    uint16_t mFaultCommand = 0;
    uint8_t mNakError = 0x01;
    uint32_t mLateMs = 200;
    uint8_t mStrayByte = 0x0F;
    struct FaultWindow {
        Fault fault;
        uint64_t fromUs, forUs;
    };
    std::vector<FaultWindow> mWindows;
    uint64_t mEpochUs = 0;  // the deck clock's reading at Start
    Fault WindowFault();

    uint16_t mDeviceType = 0x2025;
    TcRate mRate = TcRate::Ndf30;
    Transport mTransport = Transport::Stop;
    double mSpeed = 0;    // signed play-speed multiple
    double mPhase = 0;    // fraction of the next frame moved
    uint64_t mLastUs = 0;
    uint32_t mPosition = 0;
    uint8_t mSpeedByte = 0, mFineByte = 0;
    bool mLocal = false, mCassetteOut = false, mAutoMode = false, mTimerMode = false;
    uint32_t mIn = 0, mOut = 0;
    bool mInSet = false, mOutSet = false;
    uint32_t mAudioIn = 0, mAudioOut = 0;
    bool mAudioInSet = false, mAudioOutSet = false;
    uint32_t mPreroll = 150, mPostroll = 60;
    double mCueRate = 50;
    uint32_t mCueTarget = 0;
    uint8_t mSelection = 0x53;  // insert, video, audio 1 and 2
    uint32_t mUserBits = 0;
    uint32_t mTcPreset = 0;

    // Auto edit in progress.
    enum class EditPhase { None, Cueing, Preroll, Recording, Postroll };
    EditPhase mEdit = EditPhase::None;
    AutoEditRun mEditRun;
    uint32_t mPostrollEnd = 0;
    bool mCueDone = false;

    bool mRecording = false;
    RecordedSegment mSegment;
    std::vector<RecordedSegment> mRecorded;
    std::vector<AutoEditRun> mAutoEdits;
};

}  // namespace vyxvtr
