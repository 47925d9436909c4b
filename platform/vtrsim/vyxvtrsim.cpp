// The simulated VTR: frame reader, answers and the tape model.
#include "vyxvtrsim.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace vyxvtr {

namespace {

// Counts on the steady clock, so a change of the system's date moves neither the tape nor a
// time-out.
uint64_t MonotonicUs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Packs two decimal digits, tens in the high nibble: 59 gives 0x59. The value must be below 100 to
// fit.
uint8_t Bcd(uint32_t v) { return uint8_t(((v / 10) << 4) | (v % 10)); }
// The inverse of Bcd: 0x59 gives 59. Nibbles above 9 are not refused, so 0x1F reads as 25.
uint32_t FromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// A partial frame older than this is dropped, as a deck's byte time-out does.
constexpr uint64_t kByteTimeoutUs = 50000;
// One day at 30 frames a second, 2592000 frames. StepFrame stops the transport at the last frame,
// 2591999, instead of wrapping to 0.
constexpr uint32_t kMaxFrame = 24u * 3600u * 30u;

}  // namespace

SteadyClock::SteadyClock(double factor) : mFactor(factor), mStart(MonotonicUs()) {}

// Real time since construction, scaled by mFactor and started at one second: with a factor of 10,
// 5 ms of real time reads as 1050000.
uint64_t SteadyClock::NowUs() { return 1000000 + uint64_t(double(MonotonicUs() - mStart) * mFactor); }

uint64_t ManualClock::NowUs() {
    std::lock_guard<std::mutex> g(mLock);
    return mNow;
}

// Moves the time that NowUs returns; the tape itself moves when a simulator next calls
// AdvanceLocked on this clock.
void ManualClock::Advance(uint64_t us) {
    std::lock_guard<std::mutex> g(mLock);
    mNow += us;
}

// ---- timecode ----

void VtrSimulator::FrameToBcd(uint32_t frame, TcRate rate, uint8_t out[4]) {
    uint32_t fps = rate == TcRate::Pal25 ? 25 : 30;
    uint32_t f = frame;
    // Drop-frame skips numbers, not pictures, so the skipped numbers are added back before the
    // split into digits. Frame 1800 gets 2 more and becomes 1802, which is 00:01:00:02; frame
    // 17982 gets 18 and becomes 18000, which is 00:10:00:00.
    if (rate == TcRate::Df30) {
        // 17982 frames in ten minutes; two numbers skipped each minute but every tenth.
        const uint32_t tens = f / 17982, rest = f % 17982;
        uint32_t extra = 18 * tens;
        // The first minute of each ten keeps all 1800 numbers and the other nine have 1798, hence
        // the offset of 2. Without the test, a rest of 0 or 1 would wrap around in the unsigned
        // subtraction.
        if (rest >= 2) extra += 2 * ((rest - 2) / 1798);
        f += extra;
    }
    const uint32_t frames = f % fps, seconds = (f / fps) % 60, minutes = (f / fps / 60) % 60,
                   hours = (f / fps / 3600) % 24;
    out[0] = Bcd(frames);
    // Bit 0x40 marks drop-frame. The tens of frames never pass 2, so the bit is free, and
    // BcdToFrame masks it off again.
    if (rate == TcRate::Df30) out[0] |= 0x40;
    out[1] = Bcd(seconds);
    out[2] = Bcd(minutes);
    out[3] = Bcd(hours);
}

// The inverse of FrameToBcd. The masks remove flag bits that share a byte with the digits; digits
// out of range are not refused.
uint32_t VtrSimulator::BcdToFrame(const uint8_t in[4], TcRate rate) {
    const uint32_t fps = rate == TcRate::Pal25 ? 25 : 30;
    const uint32_t frames = FromBcd(in[0] & 0x3F), seconds = FromBcd(in[1] & 0x7F),
                   minutes = FromBcd(in[2] & 0x7F), hours = FromBcd(in[3] & 0x3F);
    uint32_t total = ((hours * 60 + minutes) * 60 + seconds) * fps + frames;
    if (rate == TcRate::Df30) {
        const uint32_t allMinutes = hours * 60 + minutes;
        // Two numbers were skipped for each minute so far except the tenth ones: 00:01:00:02
        // counts as 1802, less 2, which is frame 1800 again. A skipped number such as 00:01:00:00
        // lands on 1798, the same frame as 00:00:59:28.
        total -= 2 * (allMinutes - allMinutes / 10);
    }
    return total;
}

// The speed byte is logarithmic, 32 steps to a factor of ten: 32 is 0.1, 64 is play speed and 96
// is ten times play. The fine byte goes linearly towards the next step, so 64 with fine 128 gives
// about 1.037. The lambda takes an int, so n + 1 does not wrap at 255.
double VtrSimulator::RateOfSpeedByte(uint8_t n, uint8_t fine) {
    if (n == 0 && fine == 0) return 0;
    auto rate = [](int i) { return i == 0 ? 0.0 : std::pow(10.0, double(i) / 32.0 - 2.0); };
    return rate(n) + (rate(n + 1) - rate(n)) * double(fine) / 256.0;
}

// ---- life ----

VtrSimulator::VtrSimulator() : mClock(std::make_shared<SteadyClock>()) { mLastUs = mClock->NowUs(); }

// The thread runs on this object, so it must be joined before the members go; destroying a
// joinable std::thread would also end the program.
VtrSimulator::~VtrSimulator() { Stop(); }

// Opens the pseudo-terminal pair and starts the thread that serves it. A call while running does
// nothing and succeeds. The failure paths close the master and set it to -1, so Start can be tried
// again.
bool VtrSimulator::Start() {
    if (mRunning) return true;
    mMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (mMaster < 0) return false;
    if (grantpt(mMaster) != 0 || unlockpt(mMaster) != 0) {
        close(mMaster);
        mMaster = -1;
        return false;
    }
    char name[128] = {};
    if (ptsname_r(mMaster, name, sizeof name) != 0) {
        close(mMaster);
        mMaster = -1;
        return false;
    }
    mSlavePath = name;
    // Holding the near end open keeps the far end readable while the engine
    // closes and reopens its port.
    mSlave = open(name, O_RDWR | O_NOCTTY);
    // Raw mode lets binary frames through unchanged. In the terminal's default mode the line
    // discipline would echo bytes, translate some and hold input back until a line end.
    if (mSlave >= 0) {
        termios tio {};
        tcgetattr(mSlave, &tio);
        cfmakeraw(&tio);
        tcsetattr(mSlave, TCSANOW, &tio);
    }
    // Run writes while it holds mLock, so a blocking write to a full terminal would stall each
    // caller that needs the lock.
    fcntl(mMaster, F_SETFL, fcntl(mMaster, F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard<std::mutex> g(mLock);
        // Fault windows and Elapsed count from this moment on the simulator's clock.
        mEpochUs = mClock->NowUs();
    }
    // Must come before the thread starts, because Run returns as soon as it finds the flag false.
    mRunning = true;
    mThread = std::thread([this] { Run(); });
    return true;
}

// Clears the flag under the lock but joins without it, since Run needs mLock to see the flag. The
// descriptors are closed after the join, when the thread can no longer use them. A second call
// returns early.
void VtrSimulator::Stop() {
    {
        std::lock_guard<std::mutex> g(mLock);
        if (!mRunning) return;
        mRunning = false;
    }
    if (mThread.joinable()) mThread.join();
    if (mSlave >= 0) close(mSlave);
    if (mMaster >= 0) close(mMaster);
    mSlave = mMaster = -1;
}

// The wire runs on real time, not on mClock, so byte time-outs and late answers still work while a
// ManualClock stands still.
uint64_t VtrSimulator::RealNowUs() { return MonotonicUs(); }

// The thread's loop: under the lock it moves the tape and sends the answers that are due, then it
// waits for input with the lock released, so other threads can get in.
void VtrSimulator::Run() {
    for (;;) {
        uint64_t nextDue = 0;
        {
            std::unique_lock<std::mutex> g(mLock);
            if (!mRunning) return;
            AdvanceLocked();
            const uint64_t now = RealNowUs();
            // Answers leave in queue order. A late one at the front holds back those behind it,
            // even if they are already due, so replies never overtake each other.
            while (!mPending.empty() && mPending.front().dueUs <= now) {
                // A copy, because pop_front destroys the element before the bytes are written.
                const std::vector<uint8_t> bytes = mPending.front().bytes;
                mPending.pop_front();
                size_t done = 0;
                while (done < bytes.size()) {
                    const ssize_t n = write(mMaster, bytes.data() + done, bytes.size() - done);
                    // A write that fails or takes nothing ends this answer here, instead of
                    // looping with the lock held.
                    if (n <= 0) break;
                    done += size_t(n);
                }
            }
            if (!mPending.empty()) nextDue = mPending.front().dueUs;
            // The age counts from the last bytes received, not from the frame's first, because
            // Feed stamps mInputUs on each read.
            if (!mInput.empty() && now - mInputUs > kByteTimeoutUs) mInput.clear();
        }
        int timeoutMs = 2;
        if (nextDue) {
            const uint64_t now = RealNowUs();
            // The wait is rounded up and kept to 2 ms, so that a Stop or the tape's movement is
            // noticed soon: an answer due in 700 us waits 1 ms, one due in 5000 us waits 2 ms, and
            // an overdue one does not wait.
            timeoutMs = nextDue > now ? int(std::min<uint64_t>((nextDue - now) / 1000 + 1, 2)) : 0;
        }
        pollfd p {mMaster, POLLIN, 0};
        const int rc = poll(&p, 1, timeoutMs);
        if (rc > 0 && (p.revents & POLLIN)) {
            uint8_t buffer[256];
            const ssize_t n = read(mMaster, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard<std::mutex> g(mLock);
                // Time up to now is played at the old speed before a command can change it.
                AdvanceLocked();
                Feed(buffer, size_t(n));
            }
        } else if (rc > 0 && (p.revents & (POLLHUP | POLLERR))) {
            // With a hang-up pending, poll returns at once; the sleep keeps the loop from
            // spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

// Collects bytes until whole frames are there and handles each. The first byte's low nibble is the
// count of data bytes, and two command bytes and a checksum make up the rest: 61 0C 01 6E in hex
// has one data byte and is 4 long. An incomplete frame stays in mInput for the next read. The
// caller holds mLock.
void VtrSimulator::Feed(const uint8_t* bytes, size_t count) {
    mInputUs = RealNowUs();
    mInput.insert(mInput.end(), bytes, bytes + count);
    while (!mInput.empty()) {
        const size_t n = mInput[0] & 0x0F;
        const size_t length = n + 3;
        if (mInput.size() < length) return;
        std::vector<uint8_t> frame(mInput.begin(), mInput.begin() + long(length));
        mInput.erase(mInput.begin(), mInput.begin() + long(length));
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < length; ++i) sum = uint8_t(sum + frame[i]);
        // The checksum is the sum of the bytes before it, modulo 256. After a mismatch the frame
        // borders are in doubt, so the remaining input goes too. The refusal is queued directly:
        // the frame never enters mReceived and uses up no fault.
        if (sum != frame[length - 1]) {
            ++mRejected;
            mPending.push_back({RealNowUs(), {0x11, 0x12, 0x04, 0x27}});
            mInput.clear();
            return;
        }
        Handle(frame);
    }
}

// Carries out one checked frame and queues its reply. The command takes effect before a fault is
// chosen, so even under Fault::Silence the tape obeys and the command is listed in mReceived.
void VtrSimulator::Handle(const std::vector<uint8_t>& frame) {
    Command c;
    c.cmd1 = frame[0];
    c.cmd2 = frame[1];
    c.data.assign(frame.begin() + 2, frame.end() - 1);
    mReceived.push_back(c);

    std::vector<uint8_t> answer = Answer(c);
    uint8_t sum = 0;
    for (uint8_t b : answer) sum = uint8_t(sum + b);
    answer.push_back(sum);

    // Leaves out the data count in the low nibble, as the switch in Answer does: a cue sent as 24
    // 31 in hex has the key 0x2031.
    const uint16_t key = uint16_t(((c.cmd1 & 0xF0) << 8) | c.cmd2);
    Fault fault = Fault::None;
    // A fault set by SetFault goes before the windows. A positive count falls with each matching
    // command and clears the fault at 0; a negative one lasts until SetFault is called again.
    // Command 0 matches any key.
    if (mFault != Fault::None && mFaultCount != 0 && (mFaultCommand == 0 || mFaultCommand == key)) {
        fault = mFault;
        if (mFaultCount > 0 && --mFaultCount == 0) mFault = Fault::None;
    } else {
        fault = WindowFault();
    }
    uint64_t due = RealNowUs();
    switch (fault) {
    case Fault::None: break;
    case Fault::Nak: {
        const uint8_t e = mNakError;
        // This replaces the finished answer, so it carries its own checksum: 0x11 + 0x12 is 0x23,
        // plus the error byte.
        answer = {0x11, 0x12, e, uint8_t(0x23 + e)};
        break;
    }
    case Fault::BadChecksum: answer.back() = uint8_t(answer.back() + 1); break;
    case Fault::Late: due += uint64_t(mLateMs) * 1000; break;
    case Fault::Silence: return;
    case Fault::StrayByte: answer.insert(answer.begin(), mStrayByte); break;
    }
    mPending.push_back({due, answer});
}

Fault VtrSimulator::WindowFault() {
    if (mWindows.empty()) return Fault::None;
    const uint64_t now = mClock->NowUs();
    const uint64_t at = now > mEpochUs ? now - mEpochUs : 0;
    // The first match in the order of adding wins. A length of 0 has no end; a window from 1000000
    // for 500000 covers 1000000 to 1499999. Comparing the difference avoids overflow in fromUs +
    // forUs.
    for (const FaultWindow& w : mWindows)
        if (at >= w.fromUs && (w.forUs == 0 || at - w.fromUs < w.forUs)) return w.fault;
    return Fault::None;
}

// ---- the tape ----

uint64_t VtrSimulator::FrameUs() const {
    // Both 30-frame rates use the true NTSC period, 1001/30000 of a second rounded to 33367 us;
    // they differ in numbering, not in speed.
    switch (mRate) {
    case TcRate::Pal25: return 40000;
    case TcRate::Df30: return 33367;
    case TcRate::Ndf30: break;
    }
    return 33367;
}

// Brings the tape up to the present; the caller holds mLock. mLastUs moves on even when the tape
// rests, or the next start would play the time spent standing still.
void VtrSimulator::AdvanceLocked() {
    const uint64_t now = mClock->NowUs();
    const uint64_t elapsed = now > mLastUs ? now - mLastUs : 0;
    mLastUs = now;
    if (mSpeed == 0 || elapsed == 0) return;
    // The fraction is kept for the next call: 100 ms of play at 40000 us a frame gives 2.5, so two
    // frames step and 0.5 remains. The direction is left to StepFrame.
    mPhase += double(elapsed) / double(FrameUs()) * std::fabs(mSpeed);
    // Whole frames move one at a time so every frame edge is seen.
    while (mPhase >= 1.0 && mSpeed != 0) {
        mPhase -= 1.0;
        StepFrame();
    }
}

// Moves one frame and then reacts to the frame reached. The cue, in and out tests compare for
// equality, which works because no frame is jumped over here.
void VtrSimulator::StepFrame() {
    if (mSpeed > 0) {
        if (mPosition + 1 >= kMaxFrame) {
            SetTransport(Transport::Stop, 0);
            return;
        }
        ++mPosition;
    } else {
        if (mPosition == 0) {
            SetTransport(Transport::Stop, 0);
            return;
        }
        --mPosition;
    }
    if (mTransport == Transport::Cue && mPosition == mCueTarget) {
        // SetTransport clears mCueDone for anything but a cue, so the flag has to be set after
        // this call. For an auto edit the change to Play clears it again.
        SetTransport(Transport::Still, 0);
        mCueDone = true;
        if (mEdit == EditPhase::Cueing) {
            mEdit = EditPhase::Preroll;
            SetTransport(Transport::Play, 1.0);
        }
        return;
    }
    switch (mEdit) {
    case EditPhase::Preroll:
        // A preview goes through the same phases but leaves mRecording false, so it adds no
        // segment.
        if (mPosition == mEditRun.in && !mEditRun.preview) {
            mRecording = true;
            mSegment = RecordedSegment{mPosition, mPosition, (mSelection & 0x40) != 0, mSelection};
            mEdit = EditPhase::Recording;
        } else if (mPosition == mEditRun.in) {
            mEdit = EditPhase::Recording;
        }
        break;
    case EditPhase::Recording:
        // With in at 100 and out at 150 the segment has start 100 and end 150; with a postroll of
        // 30 the tape then stops at 180.
        if (mPosition == mEditRun.out) {
            if (mRecording) {
                mSegment.end = mPosition;
                mRecorded.push_back(mSegment);
                mRecording = false;
            }
            mEdit = EditPhase::Postroll;
            mPostrollEnd = mPosition + mPostroll;
        }
        break;
    case EditPhase::Postroll:
        if (mPosition >= mPostrollEnd) {
            mEdit = EditPhase::None;
            SetTransport(Transport::Still, 0);
        }
        break;
    default: break;
    }
    // This keeps the end current for a manual recording. An auto edit runs with the transport in
    // Play and gets its end at the out point.
    if (mRecording && mTransport == Transport::Record) mSegment.end = mPosition;
}

// Leaving Record closes a manual recording at the present frame. The transport commands in Answer
// set mEdit to None first, so an edit they interrupt while it records is closed here as well.
void VtrSimulator::SetTransport(Transport t, double rate) {
    if (mRecording && (mEdit == EditPhase::None) && t != Transport::Record) {
        mSegment.end = mPosition;
        mRecorded.push_back(mSegment);
        mRecording = false;
    }
    if (t != Transport::Cue) mCueDone = false;
    mTransport = t;
    mSpeed = rate;
    // A part of a frame already played is dropped, and with it the rest of the time AdvanceLocked
    // was working through.
    mPhase = 0;
}

void VtrSimulator::SelectLocked(uint8_t selection) {
    // Tracks switched while the tape records: the frames from here on go
    // onto a stretch of their own with the new selection.
    if (mRecording && selection != mSegment.selection) {
        // A switch on the segment's first frame leaves nothing to keep, so no empty segment is
        // listed.
        if (mPosition > mSegment.start) {
            mSegment.end = mPosition;
            mRecorded.push_back(mSegment);
        }
        mSegment = RecordedSegment{mPosition, mPosition, (selection & 0x40) != 0, selection};
    }
    mSelection = selection;
}

void VtrSimulator::StartAutoEdit(bool preview) {
    mEditRun = AutoEditRun{};
    mEditRun.in = mIn;
    mEditRun.out = mOut;
    mEditRun.prerollFrames = mPreroll;
    mEditRun.preview = preview;
    // Keeps the unsigned subtraction from wrapping: an in point of 100 with a preroll of 150
    // starts at 0.
    mEditRun.prerollStart = mIn > mPreroll ? mIn - mPreroll : 0;
    // Listed at the start, so AutoEdits also shows runs that are interrupted later.
    mAutoEdits.push_back(mEditRun);
    mCueTarget = mEditRun.prerollStart;
    // Already at the start point, or with a cue rate of 0 or less, the tape jumps there and plays
    // at once, with no Cueing phase.
    if (mPosition == mCueTarget || mCueRate <= 0) {
        mPosition = mCueTarget;
        mEdit = EditPhase::Preroll;
        SetTransport(Transport::Play, 1.0);
    } else {
        mEdit = EditPhase::Cueing;
        SetTransport(Transport::Cue, mCueTarget > mPosition ? mCueRate : -mCueRate);
    }
}

// Builds the status bytes from the present state. Bits add up: a moving reverse shuttle gives 0x24
// in s[2]. The caller holds mLock and has advanced the tape.
void VtrSimulator::StatusBytes(uint8_t s[16]) {
    std::memset(s, 0, 16);
    if (mCassetteOut) s[0] |= 0x20;
    if (mLocal) s[0] |= 0x01;
    const bool reverse = mSpeed < 0;
    switch (mTransport) {
    case Transport::Stop: s[1] |= 0x20; break;
    case Transport::Still: s[2] |= 0x02; if (mCueDone) s[2] |= 0x01; break;
    case Transport::Play: s[1] |= 0x01; break;
    case Transport::Record: s[1] |= 0x03; break;
    case Transport::Shuttle: s[2] |= mSpeed == 0 ? 0x22 : 0x20; break;
    case Transport::Jog: s[2] |= mSpeed == 0 ? 0x12 : 0x10; break;
    case Transport::Var: s[2] |= 0x08; break;
    case Transport::FastFwd: s[1] |= 0x04; break;
    case Transport::Rewind: s[1] |= 0x08; break;
    case Transport::Cue: s[2] |= 0x20; break;
    case Transport::Eject: s[1] |= 0x10; s[0] |= 0x20; break;
    }
    if (reverse) s[2] |= 0x04;
    if (mEdit == EditPhase::Preroll || mEdit == EditPhase::Cueing) s[4] |= 0x01;
    // An auto edit records with the transport in Play, so the record bits are added here; a
    // preview shows play alone.
    if (mEdit == EditPhase::Recording && mRecording) s[1] |= 0x03;
    if (mEdit != EditPhase::None && mEdit != EditPhase::Cueing) s[1] |= 0x01;
    if (mAutoMode) s[3] |= 0x80;
    if (mInSet) s[3] |= 0x01;
    if (mOutSet) s[3] |= 0x02;
    s[5] = mSelection;
}

// Carries out a command and returns the reply without its checksum, which Handle adds. The low
// nibble of a reply's first byte must match its count of data bytes. Unknown commands get the
// refusal.
std::vector<uint8_t> VtrSimulator::Answer(const Command& c) {
    const std::vector<uint8_t> ack = {0x10, 0x01};
    const std::vector<uint8_t> nak = {0x11, 0x12, 0x01};
    const size_t n = c.data.size();
    auto tcData = [&](size_t from) -> uint32_t {
        return n >= from + 4 ? BcdToFrame(&c.data[from], mRate) : 0;
    };
    // An in, out or audio point preset: its time code, or none without one.
    auto preset = [&](uint32_t& point, bool& set) {
        // Without four data bytes the point becomes unset, but its old value stays and is still
        // what a query reports.
        set = n >= 4;
        if (set) point = tcData(0);
    };
    auto timeReply = [&](uint8_t code, uint32_t frame, bool withUb) {
        std::vector<uint8_t> r = {uint8_t(withUb ? 0x78 : 0x74), code};
        uint8_t tc[4];
        FrameToBcd(frame, mRate, tc);
        r.insert(r.end(), tc, tc + 4);
        if (withUb)
            for (int i = 0; i < 4; ++i) r.push_back(uint8_t(mUserBits >> (8 * i)));
        return r;
    };
    auto ubReply = [&](uint8_t code) {
        std::vector<uint8_t> r = {0x74, code};
        for (int i = 0; i < 4; ++i) r.push_back(uint8_t(mUserBits >> (8 * i)));
        return r;
    };
    // Shared by jog, var and shuttle in both directions. The raw bytes are kept for the speed
    // query, and the edit is dropped before SetTransport so that an open segment closes.
    auto speedMove = [&](Transport t, bool reverse) {
        const uint8_t speed = n >= 1 ? c.data[0] : 0, fine = n >= 2 ? c.data[1] : 0;
        mSpeedByte = speed;
        mFineByte = fine;
        const double rate = RateOfSpeedByte(speed, fine);
        mEdit = EditPhase::None;
        SetTransport(t, reverse ? -rate : rate);
        return ack;
    };

    switch (((c.cmd1 & 0xF0) << 8) | c.cmd2) {
    case 0x0011: return {0x12, 0x11, uint8_t(mDeviceType >> 8), uint8_t(mDeviceType)};
    case 0x2000: mEdit = EditPhase::None; SetTransport(Transport::Stop, 0); return ack;
    case 0x2001: mEdit = EditPhase::None; SetTransport(Transport::Play, 1.0); return ack;
    case 0x2002:
        if (mCassetteOut) return nak;
        mEdit = EditPhase::None;
        SetTransport(Transport::Record, 1.0);
        mRecording = true;
        mSegment = RecordedSegment{mPosition, mPosition, (mSelection & 0x40) != 0, mSelection};
        return ack;
    // The cassette stays out until SetCassetteOut(false); until then Record is refused.
    case 0x200F: mEdit = EditPhase::None; SetTransport(Transport::Eject, 0); mCassetteOut = true; return ack;
    case 0x2010: mEdit = EditPhase::None; SetTransport(Transport::FastFwd, 50); return ack;
    case 0x2020: mEdit = EditPhase::None; SetTransport(Transport::Rewind, -50); return ack;
    case 0x2011: return speedMove(Transport::Jog, false);
    case 0x2012: return speedMove(Transport::Var, false);
    case 0x2013: return speedMove(Transport::Shuttle, false);
    case 0x2021: return speedMove(Transport::Jog, true);
    case 0x2022: return speedMove(Transport::Var, true);
    case 0x2023: return speedMove(Transport::Shuttle, true);
    case 0x2031: {
        if (n < 4) return nak;
        mEdit = EditPhase::None;
        mCueTarget = tcData(0);
        // Same jump as in StartAutoEdit. mCueDone follows SetTransport, which would otherwise
        // clear it.
        if (mCueTarget == mPosition || mCueRate <= 0) {
            mPosition = mCueTarget;
            SetTransport(Transport::Still, 0);
            mCueDone = true;
        } else {
            SetTransport(Transport::Cue, mCueTarget > mPosition ? mCueRate : -mCueRate);
        }
        return ack;
    }
    case 0x2040:
    case 0x2042:
        // Both points must be set and out must lie after in, so that the recording phase has an
        // end ahead of it. 0x2040 runs a preview, 0x2042 the edit itself.
        if (!mInSet || !mOutSet || mOut <= mIn) return nak;
        StartAutoEdit(c.cmd2 == 0x40);
        return ack;
    // Acknowledged without any effect on the simulated state.
    case 0x2060: case 0x2061: case 0x2063: case 0x2064: case 0x2065: return ack;
    case 0x4004: mTcPreset = tcData(0); return ack;
    case 0x4010: mIn = mPosition; mInSet = true; return ack;
    case 0x4011: mOut = mPosition; mOutSet = true; return ack;
    case 0x4014: preset(mIn, mInSet); return ack;
    case 0x4015: preset(mOut, mOutSet); return ack;
    case 0x4016: preset(mAudioIn, mAudioInSet); return ack;
    case 0x4017: preset(mAudioOut, mAudioOutSet); return ack;
    case 0x4020: mInSet = false; return ack;
    case 0x4021: mOutSet = false; return ack;
    case 0x4030:
        if (n >= 1) SelectLocked(c.data[0]);
        return ack;
    case 0x4031: if (n >= 4) mPreroll = tcData(0); return ack;
    case 0x4036: mTimerMode = n >= 1 && c.data[0] == 1; return ack;
    case 0x4040: mAutoMode = false; return ack;
    case 0x4041: mAutoMode = true; return ack;
    case 0x4032: case 0x4033: case 0x4034: case 0x4035: case 0x4037: case 0x403E:
    case 0x4048: case 0x4049: case 0x4050: return ack;
    case 0x6010: return timeReply(0x10, mIn, false);
    case 0x6011: return timeReply(0x11, mOut, false);
    case 0x602E:
        if (mFineByte) return {0x72, 0x2E, mSpeedByte, mFineByte};
        return {0x71, 0x2E, uint8_t(mSpeed == 0 ? 0 : mSpeedByte)};
    case 0x6030: return {0x71, 0x30, mSelection};
    case 0x6031: return timeReply(0x31, mPreroll, false);
    case 0x603E: return {0x72, 0x3E, 0x00, 0x00};
    // The data byte picks the kind of time or user bits wanted, and the reply's code names what
    // was sent. All time replies come from the same mPosition.
    case 0x600C: {
        const uint8_t which = n >= 1 ? c.data[0] : 0x01;
        switch (which) {
        case 0x01: case 0x03: return timeReply(0x04, mPosition, false);
        case 0x02: return timeReply(0x06, mPosition, false);
        case 0x04: return timeReply(0x00, mPosition, false);
        case 0x08: return timeReply(0x01, mPosition, false);
        case 0x10: return ubReply(0x05);
        case 0x20: return ubReply(0x07);
        case 0x11: case 0x21: return timeReply(0x04, mPosition, true);
        case 0x12: case 0x22: return timeReply(0x06, mPosition, true);
        default: return timeReply(0x04, mPosition, false);
        }
    }
    case 0x6020: {
        // High nibble first byte, low nibble count: 0x14 returns s[1] to s[4] behind 0x74 0x20.
        // Bytes past the sixteenth read as 0, so 0xF3 gives s[15], 0, 0.
        const uint8_t first = n >= 1 ? uint8_t(c.data[0] >> 4) : 0, count = n >= 1 ? uint8_t(c.data[0] & 0x0F) : 1;
        uint8_t s[16];
        StatusBytes(s);
        std::vector<uint8_t> r = {uint8_t(0x70 | count), 0x20};
        for (uint8_t i = 0; i < count; ++i) r.push_back(first + i < 16 ? s[first + i] : 0);
        return r;
    }
    default: return nak;
    }
}

// ---- settings and views ----

void VtrSimulator::SetClock(std::shared_ptr<Clock> clock) {
    std::lock_guard<std::mutex> g(mLock);
    // Settles the time run on the old clock. mLastUs is then taken from the new one, since the two
    // may start from unrelated values and their difference would move the tape.
    AdvanceLocked();
    mClock = clock ? clock : std::make_shared<SteadyClock>();
    mLastUs = mClock->NowUs();
    // Fault windows count from the start on the clock that runs then.
    if (mRunning) mEpochUs = mLastUs;
}

void VtrSimulator::SetDeviceType(uint16_t type) { Locked(mDeviceType, type); }

void VtrSimulator::SetTcRate(TcRate rate) { Locked(mRate, rate); }

// Time already passed is settled first, so it is not added to the new position. A jump past a cue
// target or edit point triggers nothing, because those are tested in StepFrame.
void VtrSimulator::SetPosition(uint32_t frame) {
    std::lock_guard<std::mutex> g(mLock);
    AdvanceLocked();
    mPosition = frame;
    mPhase = 0;
}

// Advances first, so the answer is up to date even between two rounds of the thread.
uint32_t VtrSimulator::Position() {
    std::lock_guard<std::mutex> g(mLock);
    AdvanceLocked();
    return mPosition;
}

Transport VtrSimulator::State() {
    std::lock_guard<std::mutex> g(mLock);
    AdvanceLocked();
    return mTransport;
}

void VtrSimulator::SetPrerollFrames(uint32_t frames) { Locked(mPreroll, frames); }

void VtrSimulator::SetPostrollFrames(uint32_t frames) { Locked(mPostroll, frames); }

void VtrSimulator::SetCueRate(double rate) { Locked(mCueRate, rate); }

void VtrSimulator::SetLocal(bool local) { Locked(mLocal, local); }

void VtrSimulator::SetCassetteOut(bool out) {
    std::lock_guard<std::mutex> g(mLock);
    mCassetteOut = out;
    // Putting a cassette in ends the Eject state; taking it out this way leaves the transport as
    // it is.
    if (!out && mTransport == Transport::Eject) SetTransport(Transport::Stop, 0);
}

// A count of 0 clears the fault, and a negative one keeps it on. The command is given as Handle's
// key, for example 0x2001 for play, or 0 for any.
void VtrSimulator::SetFault(Fault fault, int count, uint16_t command) {
    std::lock_guard<std::mutex> g(mLock);
    mFault = count == 0 ? Fault::None : fault;
    mFaultCount = count;
    mFaultCommand = command;
}

void VtrSimulator::AddFaultWindow(Fault fault, uint64_t fromUs, uint64_t forUs) {
    std::lock_guard<std::mutex> g(mLock);
    if (fault != Fault::None) mWindows.push_back({fault, fromUs, forUs});
}

// The same time base as the fault windows, so a result can be used to place one.
uint64_t VtrSimulator::Elapsed() {
    std::lock_guard<std::mutex> g(mLock);
    const uint64_t now = mClock->NowUs();
    return now > mEpochUs ? now - mEpochUs : 0;
}

void VtrSimulator::ClearFaultWindows() {
    std::lock_guard<std::mutex> g(mLock);
    mWindows.clear();
}

void VtrSimulator::SetNakError(uint8_t error) { Locked(mNakError, error); }

void VtrSimulator::SetLateMs(uint32_t ms) { Locked(mLateMs, ms); }

void VtrSimulator::SetStrayByte(uint8_t byte) { Locked(mStrayByte, byte); }

// Returns a copy. Refused and unanswered commands are in it; frames with a wrong checksum are
// counted by Rejected instead.
std::vector<Command> VtrSimulator::Received() {
    std::lock_guard<std::mutex> g(mLock);
    return mReceived;
}

void VtrSimulator::ClearReceived() {
    std::lock_guard<std::mutex> g(mLock);
    mReceived.clear();
}

size_t VtrSimulator::Rejected() { return Locked(mRejected); }

// Counts answers still queued, among them late ones that are not due yet.
size_t VtrSimulator::Unsent() {
    std::lock_guard<std::mutex> g(mLock);
    return mPending.size();
}

// Advances first, so a segment that ends by now is included. One still being recorded is not in
// the list until it closes.
std::vector<RecordedSegment> VtrSimulator::Recorded() {
    std::lock_guard<std::mutex> g(mLock);
    AdvanceLocked();
    return mRecorded;
}

std::vector<AutoEditRun> VtrSimulator::AutoEdits() {
    std::lock_guard<std::mutex> g(mLock);
    return mAutoEdits;
}

uint32_t VtrSimulator::InPoint() { return Locked(mIn); }

uint32_t VtrSimulator::OutPoint() { return Locked(mOut); }

bool VtrSimulator::InSet() { return Locked(mInSet); }

bool VtrSimulator::OutSet() { return Locked(mOutSet); }

uint32_t VtrSimulator::AudioInPoint() { return Locked(mAudioIn); }

uint32_t VtrSimulator::AudioOutPoint() { return Locked(mAudioOut); }

bool VtrSimulator::AudioInSet() { return Locked(mAudioInSet); }

bool VtrSimulator::AudioOutSet() { return Locked(mAudioOutSet); }

uint8_t VtrSimulator::Selection() { return Locked(mSelection); }

void VtrSimulator::SetSelection(uint8_t selection) {
    std::lock_guard<std::mutex> g(mLock);
    // Frames passed so far must go to the segment with the old selection, so the tape advances
    // before the switch.
    AdvanceLocked();
    SelectLocked(selection);
}

// Calls done without holding mLock, so it may use the public methods; the mutex is not recursive
// and would deadlock otherwise. The time-out is real time even with a ManualClock, and done is
// tested at least once with a time-out of 0.
bool VtrSimulator::WaitFor(const std::function<bool(VtrSimulator&)>& done, uint32_t timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done(*this)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace vyxvtr
