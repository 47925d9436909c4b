// Control-channel base of the deck-control engine: the link to the deck,
// its lock, the channel's configuration, status slot and control thread.
#pragma once

#include "dsync.h"
#include "mediacmd.h"
#include "qbos.h"
#include "zorvosettings.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// Serial callbacks a caller may give instead of a port of the machine.
typedef uint32_t (*EXTOPENFCN)(void* context);
// Unlike m_openCom, the open callback above answers nonzero for success. The answer of this one is
// ignored.
typedef uint32_t (*EXTCLOSEFCN)(void* context);
typedef uint32_t (*EXTFLUSHFCN)(void* context, int receive, int transmit);
typedef uint32_t (*EXTREADFCN)(void* context, uint8_t* buffer, uint32_t length, uint32_t* count);
typedef uint32_t (*EXTWRITEFCN)(void* context, uint8_t* buffer, uint32_t length, uint32_t* count);
// When a record is started, SyncStep adds the answer, in milliseconds, to its sleep.
typedef uint32_t (*ZORVOCMDFCN)(uint32_t channel, MEDIACMD* cmd);

constexpr int EXT_JOBS = 7;

// One step of the control thread's job chain.
struct THREADJOB {
    uint32_t dwState;
    // EditStep reads it as the preview flag, SyncStep as the recorder channel, with MEDIACMD_NONE
    // for none.
    uint32_t dwArg;
    // Frames before the target at which the edit and sync steps act.
    uint64_t qwLead;
    // The last speed ordered, with 65520 as normal play and 0 for none yet. For JOB_SYNC_RECORD it
    // holds the recorder's first frame instead.
    int64_t lJobSpeed;
    uint32_t dwTarget;
    // SeekStep measures its distance to this one but checks the final arrival against dwTarget, so
    // a seek job needs both set.
    uint32_t dwTargetEnd;
    // Passes left to wait or retry, counted down by the steps; the exact use changes with dwState.
    int64_t lCount;
    THREADJOB* pNextJob;
};

// Thread job states.
enum : uint32_t {
    JOB_DONE = 0,
    // SeekStep moves on from 3 through the states 4 to 8, which have no names here, to
    // JOB_SEEK_FINE and JOB_SEEK_END.
    JOB_SEEK = 3,
    JOB_SEEK_FINE = 9,
    JOB_SEEK_END = 10,
    JOB_PLAY = 11,
    JOB_PLAY_WAIT = 12,
    JOB_PLAY_UNTIL = 13,
    JOB_PLAY_WATCH = 14,
    JOB_RECORD_IN = 15,
    JOB_RECORD_OUT = 17,
    JOB_AUTO_EDIT = 28,
    JOB_EDIT_PLAY = 29,
    JOB_EDIT_ON = 30,
    JOB_EDIT_OFF = 31,
    JOB_EDIT_STOP = 32,
    JOB_SYNC_RECORD = 33,
    JOB_SYNC_WATCH = 34,
    JOB_SYNC_PLAY = 35,
    JOB_SYNC_DONE = 36,
    JOB_CLEAR_EDIT = 42,
};

// The clear-edit job of a transfer to tape ends this many frames past the out point.
constexpr uint32_t kClearEditPastOut = 60;

// The basic deck commands are pure virtual and come from a derived class. m_cmdLock guards opening
// and closing the port, m_jobLock the job chain; m_pCurJob, m_bPortOpen and m_dwThreadRun are
// atomic because they are also read without those locks.
class CExt : public CZorvoSettings {
public:
    explicit CExt(const char* section);
    ~CExt() override;

    // Settings the channel answers itself.
    uint32_t getHwPort(uint32_t* mask) override;
    uint32_t setHwPort(uint32_t port) override;
    // From here to CreateEditFile the base refuses with QB_FAIL; a derived class overrides what
    // its deck can do.
    uint32_t getPiconFrame(char*, uint32_t, uint32_t, bool) override { return QB_FAIL; }
    uint32_t getPreviewJPEG(char*, uint32_t) override { return QB_FAIL; }
    uint32_t setPreviewJPEG() override { return QB_FAIL; }
    uint32_t getImageDirectory(char*) override { return QB_FAIL; }
    uint32_t setImageDirectory(char*) override { return QB_FAIL; }
    uint32_t getRawFrame(uint32_t, uint8_t*) override { return QB_FAIL; }
    uint32_t setRawFrame(uint32_t, uint8_t*) override { return QB_FAIL; }
    uint32_t getPreallocateEditFile(uint32_t*, uint32_t*, uint32_t*, char*) override { return QB_FAIL; }
    uint32_t setPreallocateEditFile(uint32_t, uint32_t, uint32_t, char*) override { return QB_FAIL; }
    uint32_t CreateEditFile(uint32_t, uint32_t, uint32_t, char*) override { return QB_FAIL; }

    virtual uint32_t Open(uint32_t index);
    virtual uint32_t Close();
    virtual uint32_t SetMode(MEDIACMD* cmd);
    virtual uint32_t SetSerial(void* context, EXTOPENFCN open, EXTCLOSEFCN close, EXTFLUSHFCN flush,
                               EXTREADFCN read, EXTWRITEFCN write);
    virtual uint32_t SetCom(uint32_t port, uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits);
    virtual uint32_t m_LastSense(MEDIACMD*) { return 0; }
    virtual uint32_t m_getTCUB(uint32_t) { return 0; }
    virtual uint32_t m_getState(MEDIACMD*) { return 0; }
    virtual int64_t m_clipList(char*, uint32_t) { return -1; }
    virtual uint32_t m_load(char*, uint32_t, uint32_t, uint32_t) { return 0; }
    // Speed counts 65520 as normal play and negative as reverse, and an answer of 0 means
    // accepted. The control thread passes MEDIACMD_NONE for in and out and watches the out point
    // itself.
    virtual uint32_t m_play(int32_t speed, uint32_t in, uint32_t out) = 0;
    virtual uint32_t m_playDeferred(int32_t, uint32_t, uint32_t, char*) { return 0; }
    // SeekStep takes a nonzero answer as a deck that cannot seek, and goes over to steering by
    // speed. MEDIACMD_NONE is passed where no position is meant.
    virtual uint32_t m_pause(uint32_t position) = 0;
    virtual uint32_t m_stop(uint32_t position) = 0;
    virtual uint32_t m_prepRecord(char*, uint32_t, uint32_t) { return 0; }
    virtual uint32_t m_record(uint32_t in, uint32_t out) = 0;
    virtual uint32_t m_edit(uint32_t in, uint32_t out, uint32_t preview) = 0;
    virtual uint32_t m_preroll(uint32_t frames);
    // JOB_CLEAR_EDIT calls it with three zeros once the edit is over.
    virtual uint32_t m_setEdit(uint32_t, uint32_t, uint32_t) { return QB_FAIL; }
    using CZorvoSettings::setPiconFrame;
    // This overload would hide the inherited setPiconFrame; the using line above keeps that one
    // visible.
    virtual uint32_t setPiconFrame(char*, uint32_t) { return QB_FAIL; }
    virtual uint32_t m_EditOn() { return 0; }
    virtual uint32_t m_EditOff() { return 0; }
    // Callers read the mode from Status() afterwards, so an implementation has to update the
    // status block.
    virtual uint32_t m_getMode() = 0;
    // FrameEdge passes in 16 and treats 8 or less, in milliseconds, as precise, so an
    // implementation has to lower the value to get there. It must accept null, which most callers
    // pass.
    virtual uint32_t m_getTime(uint32_t* uncertainty) = 0;
    virtual uint32_t m_zorvoThread();
    virtual uint32_t m_zorvoThreadCallback() { return 0; }

    uint32_t m_openCom();
    uint32_t m_closeCom();
    uint32_t m_flushCom(int receive, int transmit);
    uint32_t WriteTxBuffer(const uint8_t* bytes, uint32_t length, uint32_t* count);
    uint32_t ReadRxBuffer(uint8_t* buffer, uint32_t length, uint32_t* count);
    uint32_t EnableDeviceMode(uint32_t) { return 0; }
    static void* _zorvoThread(void* channel);

    // The status block the polls keep.
    MEDIACMD* Status() { return m_pStatus ? m_pStatus->Status() : nullptr; }
    CDSyncChannel* StatusChannel() { return m_pStatus; }
    bool PortOpen() const { return m_bPortOpen.load(); }
    bool ThreadRunning() const { return m_hThread != 0 && m_hThread != QB_INVALID_THREAD; }
    THREADJOB* CurrentJob() const { return m_pCurJob.load(); }
    const char* Section() const { return m_section; }
    uint32_t ComPort() const { return m_dwComPort; }

    // For callers that hold the link over several reads and writes, which take no lock of their
    // own. Being recursive, it may be held across m_openCom.
    std::recursive_mutex& CommandLock() { return m_cmdLock; }

protected:
    // Reads a value of the channel's section; writes the default back when it is absent.
    uint32_t ReadOrDefault(const char* name, uint32_t value);
    bool ReadValue(const char* name, uint32_t* value);
    void WriteValue(const char* name, uint32_t value);
    // The chain: cleared first, written, published last.
    void ClearJobs() { m_pCurJob.store(nullptr); }
    void CancelJob(THREADJOB* job);
    void CancelFirstJob();
    void StartJobs() { m_pCurJob.store(&m_jobs[0]); }
    void SetFrameDuration(uint32_t tcType);

    // The step of one job state; true when the loop should go on at once.
    void RunJob(THREADJOB* job);
    void SeekStep(THREADJOB* job);
    void PlayStep(THREADJOB* job);
    void EditStep(THREADJOB* job);
    void SyncStep(THREADJOB* job);
    uint32_t FrameEdge(THREADJOB* job, bool raise, uint32_t* pos);
    void FinishJob(THREADJOB* job);
    void StuckCheck(THREADJOB* job);
    void ThreadPlay(THREADJOB* job, int64_t speed);
    void RaisePriority(int by);

    std::atomic<bool> m_bPortOpen{false};
    void* m_context = nullptr;
    EXTOPENFCN m_fnOpen = nullptr;
    EXTCLOSEFCN m_fnClose = nullptr;
    EXTFLUSHFCN m_fnFlush = nullptr;
    EXTREADFCN m_fnRead = nullptr;
    EXTWRITEFCN m_fnWrite = nullptr;
    // 0 selects the callbacks given to SetSerial, other values a port of the machine.
    uint32_t m_dwComPort = 0xFFFFFFFFu;
    uint32_t m_dwChannel = 0;
    uint32_t m_dwBaudRate = 38400, m_dwDataBits = 8, m_dwParity = 1, m_dwStopBits = 1;
    uint32_t m_dwSlowNetwork = 0;
    uint32_t m_dwLastCmdMs = 0;
    uint32_t m_dwPortCurrent = 1, m_dwPortRecord = 129, m_dwPortPlay = 1;
    uint32_t m_dwDeckType = 0;
    uint32_t m_dwPreroll = 150, m_dwPostroll = 60;
    uint32_t m_dwForceTcType = 0, m_dwAllowTcTypeChange = 0;
    uint8_t m_bManualTcType = 0;
    char m_section[1025] = {};
    QBSERIAL m_hSerial = 0;
    std::recursive_mutex m_cmdLock;
    // Serialises the job chain between commands and the control thread.
    std::recursive_mutex m_jobLock;
    // The two parts of a phase are added up in SyncStep: In shifts a record, Out a playback.
    uint64_t m_editPhaseInMs = 0, m_editPhaseInFrames = 0, m_editPhaseOutMs = 0, m_editPhaseOutFrames = 0,
             m_phase = 0;
    void* m_hZorvoLib = nullptr;
    ZORVOCMDFCN m_zorvoCmd = nullptr;
    // Both must be nonzero for the deck to seek by itself. SeekStep clears the first when the deck
    // refuses; Open sets both again from IgnoreVTRSeek.
    uint8_t m_bVtrSeek[2] = {1, 1};
    uint8_t m_bClipList = 0;
    std::atomic<THREADJOB*> m_pCurJob{nullptr};
    THREADJOB m_jobs[EXT_JOBS];
    // 33366 microseconds is the frame at 29.97 frames per second.
    uint32_t m_dwFrameUs = 33366, m_dwEditFrameUs = 33366;
    uint32_t m_dwEditOn = 4, m_dwEditOff = 4, m_dwPlayDelay = 4;
    uint32_t m_dwVideoChannels = 1, m_dwAudioChannels = 3, m_dwInfoChannels = 0;
    CDSyncChannel* m_pStatus = nullptr;
    // The loop runs while this is nonzero; Open sets it before starting a thread, Close clears it.
    std::atomic<uint32_t> m_dwThreadRun{0};
    QBTHREAD m_hThread = 0;
    int m_threadPriority = 0;
    uint32_t m_threadId = 0;

    // Control-thread state.
    bool m_fastPoll = false;
    uint32_t m_lastTypeCheckMs = 0;
    // Scratch block shared by the edit and sync steps, so its contents should not be relied on
    // from one job to the next.
    MEDIACMD m_threadCmd;
};

// ---- entry points ----
extern "C" {
int64_t extInit();
int64_t extStart();
int64_t extOpen(uint32_t index);
int64_t extOpenCom(int port);
int64_t extOpenFcn(void* context, EXTOPENFCN open, EXTCLOSEFCN close, EXTFLUSHFCN flush, EXTREADFCN read,
                   EXTWRITEFCN write);
uint32_t extCmd(uint64_t index, MEDIACMD* cmd);
uint32_t extConfigure();
uint32_t extClose(uint64_t index);
int64_t extQuit();
uint32_t FindAvailableComs(uint32_t port);
}

constexpr uint32_t EXT_CHANNELS = 64;
constexpr uint32_t EXTERR_NO_CHANNEL = 0xE8041001u;
constexpr uint32_t EXTERR_NOT_OPEN = 0xE8041005u;

// getHwPort uses this and gdwPorts after FindAvailableComs, turning a mask of 0 into 1 and a count
// below 4 into 4.
extern uint32_t gdwComsAvailable;
extern uint32_t gdwPorts;
extern uint32_t gdwShiftPALOneFrame;
// The channel object of a table entry, or none.
CExt* extChannel(uint32_t index);
