// Control-channel base: link, lock, channel configuration and thread life.
#include "zorvoext.h"

#include "qbcfg.h"
#include "qberr.h"
#include "zorvoutil.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

CExt::CExt(const char* section) {
    std::snprintf(m_section, sizeof m_section, "%s", section ? section : "");
    SetSettingsSection(m_section);
    m_dwLastCmdMs = vsyncGetCurMs();
    m_tcType = 4;
    m_tcSource = 1;
    SetFrameDuration(m_tcType);
    // CancelJob leaves lJobSpeed alone, so it is set separately. In the signed 64-bit field this
    // is 4294967295, not -1; what counts for SeekStep is that it is not 0.
    for (THREADJOB& job : m_jobs) CancelJob(&job), job.lJobSpeed = 0xFFFFFFFFll;
    MediaCmdInit(&m_threadCmd);
    // The outside disk-recorder library lives in the kit's library folder.
    char library[QB_MAX_PATH + 16];
    qbOSGetAppDir(library);
    std::strncat(library, "libzorvo.dylib", sizeof library - std::strlen(library) - 1);
    m_hZorvoLib = qbOSLoadLibrary(library, RTLD_NOW);
    // Without the library or its entry point m_zorvoCmd stays null, and SyncStep then runs the
    // deck without a recorder.
    if (m_hZorvoLib) m_zorvoCmd = reinterpret_cast<ZORVOCMDFCN>(qbOSGetProcAddress(m_hZorvoLib, "zorvoCmd"));
    uint32_t mask = 0;
    getHwPort(&mask);
    m_dwThreadRun.store(1);
}

CExt::~CExt() {
    // The control thread uses both m_zorvoCmd and the status channel, so it has to be joined
    // before the library is unloaded and the channel released.
    CExt::Close();
    if (m_hZorvoLib) qbOSFreeLibrary(m_hZorvoLib);
    m_hZorvoLib = nullptr;
    m_zorvoCmd = nullptr;
    dsyncRelease(m_pStatus);
    m_pStatus = nullptr;
}

// Reads into a copy, so a missing value leaves the caller's variable as it was. Open relies on
// this to keep defaults.
bool CExt::ReadValue(const char* name, uint32_t* value) {
    uint32_t v = *value;
    if (qbCFGValueDword(QBCFG_DEFAULT, m_section, name, &v, 0) == -1) return false;
    *value = v;
    return true;
}

void CExt::WriteValue(const char* name, uint32_t value) {
    qbCFGValueDword(QBCFG_DEFAULT, m_section, name, &value, 1);
}

// With no BaudRate stored, the first Open gets 38400 back and also writes it, so the section fills
// itself with the values in use.
uint32_t CExt::ReadOrDefault(const char* name, uint32_t value) {
    if (!ReadValue(name, &value)) WriteValue(name, value);
    return value;
}

void CExt::CancelJob(THREADJOB* job) {
    job->dwState = JOB_DONE;
    job->pNextJob = nullptr;
    job->dwArg = 0;
    job->qwLead = 0;
    job->dwTarget = job->dwTargetEnd = MEDIACMD_NONE;
    job->lCount = 0;
}

void CExt::CancelFirstJob() {
    CancelJob(&m_jobs[0]);
    m_jobs[0].lJobSpeed = 0xFFFFFFFFll;
}

// Milliseconds per frame become whole microseconds, rounded down: 33.3667 ms gives 33366.
void CExt::SetFrameDuration(uint32_t tcType) {
    m_dwFrameUs = uint32_t(vidTCMsPerFrameD(tcType) * 1000.0);
    m_dwEditFrameUs = m_dwFrameUs;
}

uint32_t CExt::Open(uint32_t index) {
    CDSyncChannel* status = dsyncGet(index + DSYNC_CHANNEL_BASE);
    if (m_pStatus && m_pStatus != status) dsyncRelease(m_pStatus);
    else if (m_pStatus == status) dsyncRelease(status);  // keep one reference per channel
    m_pStatus = status;

    uint32_t code = 0;
    // An exit code of 1 stands for a thread still running; Close tests the same value.
    const bool alive = m_hThread != 0 && (qbOSGetExitCodeThread(m_hThread, &code) && code == 1);
    if (!alive) {
        if (m_hThread) qbOSWaitForThread(m_hThread, "ZorvoMain");
        m_hThread = 0;
        m_dwThreadRun.store(1);
        // The thread may run before the settings below are read. While m_bPortOpen is false its
        // loop just sleeps and touches no job.
        const QBTHREAD h = qbOSCreateThread(nullptr, 0, &CExt::_zorvoThread, this, 0, &m_threadId, "ZorvoMain");
        if (h == QB_INVALID_THREAD) {
            // No thread: jobs are not carried out, but a later Open tries again.
            ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(vExtBase): %s\n\r", "Unable to start control thread");
        } else {
            m_hThread = h;
            qbOSSetThreadPriority(h, m_threadPriority);
        }
    }

    m_dwChannel = index;
    ReadValue("ComPort", &m_dwComPort);
    m_dwBaudRate = ReadOrDefault("BaudRate", m_dwBaudRate);
    m_dwDataBits = ReadOrDefault("DataSize", m_dwDataBits);
    m_dwParity = ReadOrDefault("Parity", m_dwParity);
    m_dwStopBits = ReadOrDefault("StopBits", m_dwStopBits);
    m_dwEditOn = ReadOrDefault("EditOn", m_dwEditOn);
    m_dwEditOff = ReadOrDefault("EditOff", m_dwEditOff);
    m_dwPlayDelay = ReadOrDefault("PlayDelay", m_dwPlayDelay);
    m_dwPreroll = ReadOrDefault("Preroll", m_dwPreroll);
    m_dwPostroll = ReadOrDefault("Postroll", m_dwPostroll);
    // Values of 28 or less are replaced and stored: 28 becomes 150 here, while 29 is kept.
    if (m_dwPreroll <= 28) WriteValue("Preroll", m_dwPreroll = 150);
    if (m_dwPostroll <= 28) WriteValue("Postroll", m_dwPostroll = 60);

    // Looks under the first name, then the old one, then the shared EditPhase, and settles on 0.
    // The result is stored under the first name, so the next Open finds it at once.
    auto phase = [this](const char* ms, const char* old, const char* frames, uint64_t* msOut, uint64_t* framesOut) {
        uint32_t v = 0;
        if (!ReadValue(ms, &v) && !ReadValue(old, &v)) ReadValue("EditPhase", &v);
        WriteValue(ms, v);
        *msOut = v;
        *framesOut = ReadOrDefault(frames, 0);
    };
    phase("EditPhaseInMs", "EditPhaseIn", "EditPhaseInFrames", &m_editPhaseInMs, &m_editPhaseInFrames);
    phase("EditPhaseOutMs", "EditPhaseOut", "EditPhaseOutFrames", &m_editPhaseOutMs, &m_editPhaseOutFrames);
    m_phase = ReadOrDefault("Phase", uint32_t(m_phase));

    const uint32_t ignoreSeek = ReadOrDefault("IgnoreVTRSeek", 0);
    // The setting is inverted: 0 lets the deck do its own seeks, anything else makes SeekStep
    // steer by speed. Open also undoes the fallback SeekStep makes after a refused seek.
    m_bVtrSeek[0] = m_bVtrSeek[1] = ignoreSeek == 0;
    m_dwSlowNetwork = ReadOrDefault("SlowNetworkComPort", m_dwSlowNetwork);
    m_dwForceTcType = ReadOrDefault("ForceTCType", 0);
    m_dwAllowTcTypeChange = ReadOrDefault("AllowTCTypeChange", 0);
    m_dwPortRecord = ReadOrDefault("PortRecord", 129);
    m_dwPortPlay = ReadOrDefault("PortPlay", 1);
    m_dwPortCurrent = ReadOrDefault("PortCurrent", m_dwPortPlay);
    // With play port 1 and record port 129, a stored 5 falls back to 1.
    if (m_dwPortCurrent != m_dwPortPlay && m_dwPortCurrent != m_dwPortRecord) m_dwPortCurrent = m_dwPortPlay;
    ReadValue("VideoChannels", &m_dwVideoChannels);
    ReadValue("AudioChannels", &m_dwAudioChannels);
    ReadValue("InfoChannels", &m_dwInfoChannels);

    m_bClipList = 0;
    m_threadPriority = 0;
    if (ThreadRunning()) qbOSSetThreadPriority(m_hThread, 0);
    setTcSource(m_tcSource);
    return 0;
}

// Polls for up to 100 sleeps of 1 ms, which decides whether the caution is logged. The join
// follows either way, as a job step may sleep longer than that. The port stays open.
uint32_t CExt::Close() {
    if (m_hThread && m_hThread != QB_INVALID_THREAD) {
        m_dwThreadRun.store(0);
        uint32_t code = 1;
        for (int i = 0; i < 100 && code == 1; ++i) {
            qbOSSleep(1);
            m_dwThreadRun.store(0);
            qbOSGetExitCodeThread(m_hThread, &code, "zorvoExt");
        }
        if (code == 1)
            ErrFmtOut(QBERR_INFO, __FILE__, __LINE__, "CAUTION(vExtBase): %s\n\r",
                      "Unable to close thread, terminating (ExtSerial)");
        // The thread reads this object, so it is joined before anything is freed.
        qbOSWaitForThread(m_hThread, "zorvoExt");
    }
    m_hThread = 0;
    m_pCurJob.store(nullptr);
    return 0;
}

uint32_t CExt::SetMode(MEDIACMD*) {
    m_dwLastCmdMs = vsyncGetCurMs();
    return 0;
}

uint32_t CExt::SetSerial(void* context, EXTOPENFCN open, EXTCLOSEFCN close, EXTFLUSHFCN flush, EXTREADFCN read,
                         EXTWRITEFCN write) {
    m_context = context;
    m_fnOpen = open;
    m_fnClose = close;
    m_fnFlush = flush;
    m_fnRead = read;
    m_fnWrite = write;
    return 0;
}

// Goes back to the old five settings and reopens with them if the new ones fail. The answer is 0
// either way, so a caller learns the outcome from PortOpen and ComPort.
uint32_t CExt::SetCom(uint32_t port, uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits) {
    const uint32_t old[5] = {m_dwComPort, m_dwBaudRate, m_dwDataBits, m_dwParity, m_dwStopBits};
    // Must come before m_dwComPort changes, because m_closeCom uses the number to choose between
    // the callback and the serial handle.
    m_closeCom();
    m_dwComPort = port;
    m_dwBaudRate = baud;
    m_dwDataBits = dataBits;
    m_dwParity = parity;
    m_dwStopBits = stopBits;
    if (m_openCom() != 0) {
        m_dwComPort = old[0];
        m_dwBaudRate = old[1];
        m_dwDataBits = old[2];
        m_dwParity = old[3];
        m_dwStopBits = old[4];
        m_openCom();
    }
    return 0;
}

uint32_t CExt::m_preroll(uint32_t frames) {
    m_getTime(nullptr);
    const MEDIACMD* s = Status();
    const uint32_t pos = s ? s->dwPosition : 0;
    return m_pause(pos - frames);
}

// Answers 0 on success. Port 0 means the callbacks; if no open callback is set, port 1 of the
// machine is used instead.
uint32_t CExt::m_openCom() {
    std::lock_guard<std::recursive_mutex> g(m_cmdLock);
    m_closeCom();
    if (m_dwComPort == 0) {
        if (m_fnOpen) {
            m_bPortOpen = m_fnOpen(m_context) != 0;
            return m_bPortOpen ? 0 : 1;
        }
        m_dwComPort = 1;
    }
    if (!m_hSerial) {
        ErrOut("EXT opening com %ld ", long(m_dwComPort));
        m_hSerial = qbOSSerialOpen(int(m_dwComPort));
        if (!m_hSerial) {
            m_bPortOpen = false;
            ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(vExtBase): %s\n\r", "Unable to open ComPort for Ext");
            return 1;
        }
        qbOSSerialSetTimeOuts(m_hSerial, 11, 11, 11, 6, 2);
    }
    m_bPortOpen = true;
    // Parity is passed as 0 or 1. A port that refuses the setup is closed again, so PortOpen does
    // not go on reporting a link.
    if (qbOSSerialSetup(m_hSerial, m_dwBaudRate, m_dwDataBits, m_dwParity ? 1 : 0, m_dwStopBits) != 0) {
        m_closeCom();
        return 1;
    }
    return 0;
}

uint32_t CExt::m_closeCom() {
    // Lowered before the handle goes, so the control thread and the read and write calls turn away
    // from the port early.
    m_bPortOpen = false;
    if (m_dwComPort == 0) {
        if (m_fnClose) m_fnClose(m_context);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> g(m_cmdLock);
    if (m_hSerial) {
        const QBSERIAL h = m_hSerial;
        m_hSerial = 0;
        qbOSSerialClose(h);
    }
    return 0;
}

uint32_t CExt::m_flushCom(int receive, int transmit) {
    if (!m_bPortOpen) return 0;
    if (m_dwComPort == 0) return m_fnFlush ? m_fnFlush(m_context, receive, transmit) : 0;
    return uint32_t(qbOSSerialFlush(m_hSerial, receive, transmit));
}

// A closed port or an absent callback answers 0 and leaves *count untouched, so the caller must
// preset it. The callback type wants a non-const pointer, hence the cast.
uint32_t CExt::WriteTxBuffer(const uint8_t* bytes, uint32_t length, uint32_t* count) {
    if (!m_bPortOpen) return 0;
    if (m_dwComPort == 0)
        return m_fnWrite ? m_fnWrite(m_context, const_cast<uint8_t*>(bytes), length, count) : 0;
    return uint32_t(qbOSSerialWrite(m_hSerial, bytes, length, count));
}

uint32_t CExt::ReadRxBuffer(uint8_t* buffer, uint32_t length, uint32_t* count) {
    if (!m_bPortOpen) return 0;
    if (m_dwComPort == 0) return m_fnRead ? m_fnRead(m_context, buffer, length, count) : 0;
    return uint32_t(qbOSSerialRead(m_hSerial, buffer, length, count));
}

// A null mask skips the scan and just answers the current port. Otherwise a scan that finds
// nothing gives mask 1, and the stored port count is at least 4: 2 is stored as 4.
uint32_t CExt::getHwPort(uint32_t* mask) {
    if (mask) {
        FindAvailableComs(m_dwComPort);
        *mask = gdwComsAvailable ? gdwComsAvailable : 1;
        uint32_t ports = gdwPorts < 4 ? 4 : gdwPorts;
        qbCFGValueDword(QBCFG_DEFAULT, "Zorvo\\Config", "Ports", &ports, 1);
    }
    return m_dwComPort;
}

// The number is stored once the port has opened. On failure the old number returns but the port
// stays closed, unlike SetCom, which tries to reopen.
uint32_t CExt::setHwPort(uint32_t port) {
    const uint32_t old = m_dwComPort;
    m_closeCom();
    m_dwComPort = port;
    if (m_openCom() != 0) {
        m_dwComPort = old;
        return QB_FAIL;
    }
    WriteValue("ComPort", port);
    return 0;
}

// Thread entry: it holds a bare pointer to the object, so the thread must be joined before the
// object goes. The call is virtual, so a derived class can supply its own loop.
void* CExt::_zorvoThread(void* channel) {
    CExt* self = static_cast<CExt*>(channel);
    self->m_zorvoThread();
    return nullptr;
}
