// 9-pin driver: command dispatch, transport, clips and transfers.
#include "ext422.h"

#include "qberr.h"
#include "tcxlat.h"
#include "zorvoutil.h"

#include <cstring>

namespace {

// Carries out engine commands on the deck. SetMode resolves a MEDIACMD into in, out and position,
// calls a transport or clip method and then polls for the expected mode. Those methods send
// patched templates; what the deck is not asked to do itself, such as playing up to an out point,
// becomes a short chain of jobs for the control thread. The chain is replaced in a fixed order:
// ClearJobs, QueueJob, StartJobs. m_bVtrSeek, m_bVarSpeed and m_bClipCommands remember what the
// deck can do and steer later calls.
uint32_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

// Fills one slot and starts nothing. With last false the slot is linked to the next one, which has
// to be filled before StartJobs. The index is not checked and must be below EXT_JOBS.
void CExt422::QueueJob(int index, uint32_t state, int64_t speed, uint32_t target, uint32_t end, int64_t count,
                       uint32_t flag, uint64_t value, bool last) {
    THREADJOB& j = m_jobs[index];
    j.dwState = state;
    j.dwArg = flag;
    j.qwLead = value;
    j.lJobSpeed = speed;
    j.dwTarget = target;
    j.dwTargetEnd = end;
    j.lCount = count;
    j.pNextJob = last || index + 1 >= EXT_JOBS ? nullptr : &m_jobs[index + 1];
}

// Waits for m_getMode to bring the wanted mode into the status, at most 9 rounds of 33 ms or about
// 300 ms plus the exchanges. Running out of rounds is no error, so the result is 0 either way.
uint32_t CExt422::PollModes(uint32_t mode) {
    if (m_dwSlowNetwork) return 0;
    MEDIACMD* s = Status();
    for (int i = 0; i < 9 && s && s->dwCmd != mode && s->dwCmd != MMODE_NO_ANSWER; ++i) {
        m_getMode();
        qbOSSleep(33);
    }
    return 0;
}

uint32_t CExt422::SetMode(MEDIACMD* cmd) {
    if (!cmd) return QB_FAIL;
    CExt::SetMode(cmd);
    if (cmd->dwBlockSize > MEDIACMD_SIZE) cmd->dwBlockSize = MEDIACMD_SIZE;
    // Leaves before the command's positions are rewritten below.
    if (cmd->dwCmd == MCMD_GET_STATE) return m_getState(cmd);
    MEDIACMD* s = Status();
    // Relative positions are resolved against the present one, so this has to come before in, out
    // and position are read.
    MediaCmdMakeAbsolute(cmd, s ? s->dwPosition : 0);
    // A start point wins over a position when both are given.
    const uint32_t in = (cmd->dwFlags & MCF_START) ? cmd->dwStart
                        : (cmd->dwFlags & MCF_POSITION) ? cmd->dwPosition
                                                         : MEDIACMD_NONE;
    const uint32_t out = (cmd->dwFlags & MCF_END) ? cmd->dwEnd : MEDIACMD_NONE;
    const uint32_t position = (cmd->dwFlags & MCF_POSITION) ? cmd->dwPosition : MEDIACMD_NONE;
    char* name = reinterpret_cast<char*>(cmd->arData);
    uint32_t r = 0;
    switch (cmd->dwCmd) {
    case MCMD_STOP:
    case MCMD_STOP_18:
    case MCMD_STOP_19: {
        // The lock stays held through the polling, so no other holder can change the jobs before
        // the mode is settled.
        std::lock_guard<std::recursive_mutex> jobs(m_jobLock);
        if ((r = m_stop(position)) != 0) return r;
        PollModes(MMODE_STOPPED);
        // Set even if the polling ended without seeing the mode.
        SetStatusMode(MMODE_STOPPED);
        return 0;
    }
    case MCMD_CUE: {
        std::lock_guard<std::recursive_mutex> jobs(m_jobLock);
        m_selectPort(m_dwPortPlay);
        // With data the command names a clip to load. Otherwise it is a plain cue, and without a
        // position the deck is held where it stands.
        r = (cmd->dwFlags & MCF_DATA) ? m_load(name, in, out, 0) : m_pause(position);
        if (r != 0) return r;
        PollModes(MMODE_PAUSED);
        SetStatusMode(MMODE_PAUSED);
        return 0;
    }
    case MCMD_PLAY: {
        std::lock_guard<std::recursive_mutex> jobs(m_jobLock);
        m_selectPort(m_dwPortPlay);
        m_getMode();
        // The deck is already playing, so the command presets what comes next and leaves the
        // running play alone.
        if (m_autoMode && s && s->dwCmd == MMODE_PLAYING && (cmd->dwFlags & MCF_DEFERRED)) {
            r = m_playDeferred(cmd->lSpeed, cmd->dwStart, cmd->dwEnd, name);
        } else if (m_autoMode && s && std::strncmp(name, reinterpret_cast<char*>(s->arData), 8) == 0 &&
                   cmd->dwStart == s->dwStart && (cmd->dwFlags & 0x2100) == 0x2100) {
            // The same clip is already cued at this start, so a bare play command will do and no
            // points are sent again.
            r = m_play(MEDIACMD_PLAYSPEED, MEDIACMD_NONE, MEDIACMD_NONE);
        } else {
            uint32_t from = in;
            if (cmd->dwFlags & MCF_DATA) m_load(name, in, out, 0);
            // Here a position wins over a start point, the reverse of how in was chosen.
            if (cmd->dwFlags & MCF_POSITION) from = cmd->dwPosition;
            if (!(cmd->dwFlags & MCF_SPEED)) cmd->lSpeed = MEDIACMD_PLAYSPEED;
            // A play from where the deck stands takes over from the engine's
            // own seek of an earlier cue, which would stop the deck again.
            THREADJOB* job = CurrentJob();
            // Relies on the job states from JOB_SEEK to JOB_SEEK_END being consecutive. A seek
            // with a follow-up job belongs to a cue and play and is left running.
            if (from == MEDIACMD_NONE && out == MEDIACMD_NONE && job && job->dwState >= JOB_SEEK &&
                job->dwState <= JOB_SEEK_END && !job->pNextJob)
                CancelJob(job);
            r = m_play(cmd->lSpeed, from, out);
        }
        if (r != 0) return r;
        if (cmd->lSpeed == MEDIACMD_PLAYSPEED) PollModes(MMODE_PLAYING);
        return 0;
    }
    case MCMD_RECORD: {
        std::lock_guard<std::recursive_mutex> jobs(m_jobLock);
        m_selectPort(m_dwPortRecord);
        if ((r = m_record(in, out)) != 0) return r;
        PollModes(MMODE_RECORDING);
        SetStatusMode(MMODE_RECORDING);
        return 0;
    }
    case MCMD_PREPARE_RECORD: {
        std::lock_guard<std::recursive_mutex> jobs(m_jobLock);
        m_selectPort(m_dwPortRecord);
        return (cmd->dwFlags & MCF_DATA) ? m_prepRecord(name, in, out) : m_stop(MEDIACMD_NONE);
    }
    case MCMD_EJECT: {
        uint8_t reply[EXT422_REPLY_ROOM];
        if ((r = m_sendCmd(cmdEject, reply)) != 0) return r;
        // What was learned from refusals is forgotten, so the next tape gets the full set of
        // commands again.
        m_bVarSpeed = m_bSpeedSense = true;
        m_bClipCapable = 1;
        m_bClipCommands = true;
        return 0;
    }
    case MCMD_TRANSFER: {
        std::lock_guard<std::recursive_mutex> jobs(m_jobLock);
        return m_transfer(cmd);
    }
    case MCMD_DELETE:
        if (cmd->dwFlags & MCF_DATA) return m_delete(name);
        // Without a name there is nothing to delete, and the position is cleared as well.
        cmd->dwPosition = MEDIACMD_NONE;
        return QB_FAIL;
    case MCMD_CHANNEL_SELECT: return m_ChanSelect(cmd);
    case MCMD_GET_VALUE:
    case MCMD_SET_VALUE:
    case MCMD_VALUE_SUPPORTED: return ValueCmd(cmd);
    case MCMD_REFRESH_TC: m_getTime(nullptr); return 0;
    case MCMD_REFRESH_MODE: m_getMode(); return 0;
    case MCMD_IDENTIFY:
        m_checkDevice(false);
        m_getVTRTcType();
        return 0;
    // An unknown command counts as done.
    default: return 0;
    }
}

// Handles three cases: a speed change from where the deck stands, a play up to an out point, and a
// cue followed by play. In the last two, 0 means the jobs were started, not that the deck has
// arrived.
uint32_t CExt422::m_play(int32_t speed, uint32_t in, uint32_t out) {
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_checkDevice(true) != 0) {
        // The play command still goes out to a deck that failed the check. No reply is awaited, so
        // what comes within 33 ms is flushed before it can be taken for the next command's answer.
        m_sendCmd(cmdPlay, nullptr);
        qbOSSleep(33);
        m_flushCom(1, 1);
        return QB_FAIL;
    }
    // The deck gets both points and runs the play itself, without jobs. The replies are not read,
    // so 0 says no more than that the frames were written.
    if (m_bClipCommands && in != MEDIACMD_NONE && out != MEDIACMD_NONE) {
        m_sendCmd(cmdAutoModeOn, nullptr);
        Cmd(cmdInPreset)[0] = 0x44;
        tc2String(in, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, Cmd(cmdInPreset) + 2);
        m_sendCmd(cmdInPreset, nullptr);
        Cmd(cmdOutPreset)[0] = 0x44;
        tc2String(out, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, Cmd(cmdOutPreset) + 2);
        m_sendCmd(cmdOutPreset, nullptr);
        m_sendCmd(cmdPlay, nullptr);
        return 0;
    }
    MEDIACMD* s = Status();
    if (in == MEDIACMD_NONE && out == MEDIACMD_NONE) {
        if (speed == MEDIACMD_PLAYSPEED) return m_sendCmd(cmdPlay, reply) != 0 ? 1 : 0;
        if (s) {
            s->lSpeed = speed;
            s->dwFlags |= MCF_SPEED;
        }
        const bool forward = speed >= 0;
        const int32_t magnitude = forward ? speed : -speed;
        // 655200 is ten times normal play; beyond that the deck simply winds.
        if (magnitude > 655200) return m_sendCmd(forward ? cmdFastFwd : cmdFastRev, reply) != 0 ? 1 : 0;
        // The table covers magnitudes, and the sign has already gone into forward. Normal speed
        // would give 0x4000, sent as 40 00.
        const uint16_t converted = m_convertSpeed(magnitude);
        auto sendSpeed = [&](Ext422Cmd id) {
            uint8_t* c = Cmd(id);
            c[0] = 0x22;
            c[2] = uint8_t(converted >> 8);
            c[3] = uint8_t(converted);
            return m_sendCmd(c, reply);
        };
        // Variable speed serves up to twice normal play, 2 * 65520 = 131040. After a refusal this
        // call returns 1, and the next one at such a speed goes to the shuttle command below.
        if (m_bVarSpeed && magnitude <= 131040) {
            if (sendSpeed(forward ? cmdVarFwd : cmdVarRev) != 0) {
                m_bVarSpeed = false;
                return 1;
            }
            return 0;
        }
        return sendSpeed(forward ? cmdShuttleFwd : cmdShuttleRev) != 0 ? 1 : 0;
    }
    if (in == MEDIACMD_NONE) {
        ClearJobs();
        // Passing the slot's own dwTarget back leaves it unchanged; this job needs an end and no
        // start.
        QueueJob(0, JOB_PLAY_UNTIL, speed, m_jobs[0].dwTarget, out, 10);
        StartJobs();
        return 0;
    }
    bool seekFlags = m_bVtrSeek[0] && m_bVtrSeek[1];
    // A failed cue clears the same flag that m_pause checks, so the deck is not relied on to seek
    // from here on.
    if (seekFlags && (SendTc(cmdSeekTc, in, reply) != 0 || reply[1] != 0x01)) {
        if (!s || s->dwPosition != in - 1) qbOSSleep(2);
        m_bVtrSeek[0] = 0;
    }
    ClearJobs();
    // Read again because the cue above may have cleared the flag.
    seekFlags = m_bVtrSeek[0] && m_bVtrSeek[1];
    // m_pause may clear the queue and use slot 0 itself, so it has to run before the jobs below
    // are filled in.
    if (seekFlags || out != MEDIACMD_NONE) m_pause(in, true);
    else m_play(MEDIACMD_PLAYSPEED, MEDIACMD_NONE, MEDIACMD_NONE);
    if (seekFlags) {
        qbOSSleep(66);
        m_getMode();
        // The chain is a seek to in, then the play in slot 1, hence last is false.
        QueueJob(0, JOB_SEEK, speed, in, in, 0, 0, 0, false);
    } else {
        QueueJob(0, JOB_SEEK, speed, in, in, 4, 0, 0, false);
    }
    // Without an out point the play is open-ended; otherwise the job watches for the end.
    if (out == MEDIACMD_NONE) QueueJob(1, JOB_PLAY, speed, in, m_jobs[1].dwTargetEnd, 4);
    else QueueJob(1, JOB_PLAY_UNTIL, speed, m_jobs[1].dwTarget, out, 10);
    StartJobs();
    return 0;
}

// Returns 1 when neither try was answered. A refusal returns 0 and clears m_bVtrSeek[0], so
// callers have to look at that flag too.
uint32_t CExt422::SeekToTc(uint32_t position) {
    uint8_t reply[EXT422_REPLY_ROOM];
    uint8_t tc[4];
    tc2String(position, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, tc);
    // The bytes are stored frames first, so 04 03 02 01 is printed from the back as 01:02:03:04.
    // The mask of 3 keeps the tens of frames and drops the bits above them.
    ErrOut("VTRSeek=%c%c:%c%c:%c%c:%c%c(%ld-%ldt) ", '0' + (tc[3] >> 4), '0' + (tc[3] & 15), '0' + (tc[2] >> 4),
           '0' + (tc[2] & 15), '0' + (tc[1] >> 4), '0' + (tc[1] & 15), '0' + ((tc[0] >> 4) & 3), '0' + (tc[0] & 15),
           long(position), long(m_tcType));
    const uint32_t first = SendTc(cmdSeekTc, position, reply);
    if (first != 0 || reply[1] != 0x01) {
        qbOSSleep(66);
        // The template still holds the timecode from SendTc, so it can be sent again as it is.
        const uint32_t again = m_sendCmd(cmdSeekTc, reply);
        // Neither try brought an answer, not even a refusal: the deck is not
        // there, which says nothing of how well it seeks.
        if (first == 1 && again == 1) return 1;
        if (again != 0 || reply[1] != 0x01) m_bVtrSeek[0] = 0;
    }
    return 0;
}

// Holds the deck still or cues it. The result 0 means that the deck took the cue or that a job
// will finish it, not that the position is reached.
uint32_t CExt422::m_pause(uint32_t position, bool seek) {
    uint8_t* jog = Cmd(cmdJogFwd);
    // A jog with both speed bytes zero is the still command. The bytes are set here because the
    // template keeps its last contents.
    jog[0] = 0x22;
    jog[2] = jog[3] = 0;
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_checkDevice(true) != 0) {
        m_sendCmd(jog, nullptr);
        qbOSSleep(33);
        m_flushCom(1, 1);
        return QB_FAIL;
    }
    if (position == MEDIACMD_NONE) return m_sendCmd(jog, reply) != 0 ? 1 : 0;
    MEDIACMD* s = Status();
    const uint32_t here = s ? s->dwPosition : 0;
    // If the deck refuses the still frame, the full cue below is tried even though the position
    // matches.
    if (position == here && m_sendCmd(jog, reply) == 0) return 0;
    // Kept from before the cue, since SeekToTc may clear the flag. It tells a deck that refuses
    // now from one already known not to seek.
    const bool deckSeeks = m_bVtrSeek[0];
    if (m_bVtrSeek[0]) {
        // Up to 3 frames away a fine seek job is enough, and a job already running is left to
        // finish.
        if (Distance(position, here) <= 3 && !seek) {
            if (!CurrentJob()) {
                ErrOut("VTRDOnlySeek=%ld ", long(position));
                ClearJobs();
                QueueJob(0, JOB_SEEK_FINE, 0, position, position, 8);
                StartJobs();
            }
        } else {
            if (SeekToTc(position) != 0) return 1;
            if (!m_bVtrSeek[0] && !seek && !CurrentJob()) {
                ErrOut("VTRThreadSeek=%ld ", long(position));
                QueueJob(0, JOB_SEEK, 0, position, position, 8);
                StartJobs();
            }
        }
    } else if (seek && SeekToTc(position) != 0) {
        return 1;
    }
    // A deck that refuses the cue is brought there by the control thread.
    const bool refused = seek && deckSeeks && !m_bVtrSeek[0];
    if (refused)
        Ext422Warn("VTR cannot seek accurately, using internal seek");
    // With seek set, a deck that accepted the cue needs no job. One that refused now, or was
    // already known not to seek, is brought there by the control thread.
    if (!m_bVtrSeek[0] && (!seek || refused || !deckSeeks)) {
        // A deck more than 10 frames away is set moving at once. With no points given, m_play
        // sends the play command and leaves the jobs alone.
        if (Distance(position, here) > 10) m_play(MEDIACMD_PLAYSPEED, MEDIACMD_NONE, MEDIACMD_NONE);
        ErrOut("VTRNoCanSeek=%ld ", long(position));
        ClearJobs();
        QueueJob(0, JOB_SEEK, 0, position, position, 4);
        StartJobs();
    }
    return 0;
}

// The position is not used. Jobs are cancelled before the stop command goes out, because a running
// seek could set the deck moving again after it.
uint32_t CExt422::m_stop(uint32_t) {
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_checkDevice(true) != 0) {
        m_sendCmd(cmdStop, nullptr);
        qbOSSleep(33);
        m_flushCom(1, 1);
        return QB_FAIL;
    }
    if (THREADJOB* job = CurrentJob()) CancelJob(job);
    CancelFirstJob();
    return m_sendCmd(cmdStop, reply) != 0 ? 1 : 0;
}

// Later steps still run after a refused one, and a single refusal makes the result 1.
uint32_t CExt422::m_load(char* name, uint32_t in, uint32_t out, uint32_t) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    if (!m_bClipCommands) return QB_FAIL;
    uint8_t reply[EXT422_REPLY_ROOM];
    bool refused = false;
    auto check = [&](uint32_t r) { refused = refused || r != 0; };
    char clip[9] = {};
    if (name && name[0]) {
        std::memcpy(clip, name, strnlen(name, 8));
        // A space in the ninth place marks a name padded with spaces; its trailing ones are
        // dropped, so "CLIP" followed by spaces becomes "CLIP".
        if (name[8] == ' ') {
            for (int i = 7; i >= 0 && clip[i] == ' '; --i) clip[i] = 0;
        }
        // In auto mode the clip is set as an in preset; otherwise the deck is cued to it.
        const bool autoMode = m_status[3] & 0x80;
        uint8_t* c = Cmd(autoMode ? cmdInPresetClip : cmdSeekTcClip);
        std::memset(c + 2, 0, EXT422_FRAME_ROOM - 2);
        if (autoMode && in == MEDIACMD_NONE) {
            c[0] = 0x48;
            std::memcpy(c + 2, clip, 8);
        } else {
            // Twelve data bytes, four of timecode and eight of name. The count is set again
            // because the form above leaves 8 in this template.
            c[0] = uint8_t((c[0] & 0xF0) | 12);
            // Without an in point the clip is cued at timecode zero.
            tc2String(in == MEDIACMD_NONE ? 0 : in, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, c + 2);
            std::memcpy(c + 6, clip, 8);
        }
        check(m_sendCmd(c, reply));
    } else {
        check(SendTc(cmdInPreset, in, reply));
    }
    if (out == MEDIACMD_NONE) {
        // A preset without data goes out when there is no out point. The header is put back
        // afterwards so that the template again announces four bytes.
        Cmd(cmdOutPreset)[0] = 0x40;
        check(m_sendCmd(cmdOutPreset, reply));
        Cmd(cmdOutPreset)[0] = 0x44;
    } else {
        check(SendTc(cmdOutPreset, out, reply));
        qbOSSleep(1);
        // The deck may settle on another out point than the one sent, so it is asked, and its
        // answer goes into the status.
        if (m_sendCmd(cmdOutDataSense, reply) == 0 && reply[0] == 0x74 && reply[1] == 0x11)
            out = ReplyFrames(reply, EXT422_TC);
    }
    if (MEDIACMD* s = Status()) {
        std::memset(s->arData, 0, 9);
        std::memcpy(s->arData, clip, 8);
        s->dwFlags |= MCF_DATA;
        if (in != MEDIACMD_NONE) s->dwStart = in, s->dwFlags |= MCF_START;
        if (out != MEDIACMD_NONE) s->dwEnd = out, s->dwFlags |= MCF_END;
    }
    std::snprintf(m_text, sizeof m_text, "Clip load %s %d to %d", clip, int(in), int(out));
    Ext422Status(m_text);
    // The deck's answers count: a refused step means the clip is not cued.
    return refused ? 1 : 0;
}

// Presets what plays after the current clip; the speed is not used. The frame depends on what is
// given: name and in point, name alone, or in point alone, which is zero if missing too.
uint32_t CExt422::m_playDeferred(int32_t, uint32_t in, uint32_t out, char* name) {
    uint8_t reply[EXT422_REPLY_ROOM];
    const bool haveName = name && name[0];
    const bool haveIn = in != MEDIACMD_NONE;
    uint8_t* c;
    if (haveName && haveIn) {
        c = Cmd(cmdPrevPresetClipIn);
        tc2String(in, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, c + 2);
        std::memset(c + 6, 0, 8);
        std::memcpy(c + 6, name, strnlen(name, 8));
    } else if (haveName) {
        c = Cmd(cmdPrevPresetClip);
        std::memset(c + 2, 0, 8);
        std::memcpy(c + 2, name, strnlen(name, 8));
    } else {
        c = Cmd(cmdPrevPresetIn);
        tc2String(haveIn ? in : 0, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, c + 2);
    }
    if (m_sendCmd(c, reply) != 0) return 1;
    uint8_t* o = Cmd(cmdPrevPresetOut);
    // An out point at or before the in point counts as none: in 500 with out 400 sends 0xA0
    // without data.
    if (out == MEDIACMD_NONE || (haveIn && in >= out)) {
        o[0] = 0xA0;
    } else {
        o[0] = 0xA4;
        tc2String(out, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, o + 2);
    }
    const uint32_t r = m_sendCmd(o, reply);
    // Put back before the result is checked, so a refusal does not leave the short header behind.
    o[0] = 0xA4;
    if (r != 0) return 1;
    MEDIACMD* s = Status();
    // Gives the deck up to 9 polls to report the preset; the flag is set afterwards in either
    // case.
    for (int i = 0; i < 9 && !m_dwSlowNetwork && s && !(s->dwFlags & MCF_DEFERRED); ++i) {
        m_getMode();
        qbOSSleep(33);
    }
    if (s) s->dwFlags |= MCF_DEFERRED;
    if (haveName) {
        std::memset(m_deferredClip, 0, sizeof m_deferredClip);
        std::memcpy(m_deferredClip, name, strnlen(name, 8));
    }
    m_dwDeferredIn = in;
    m_dwDeferredOut = out;
    std::snprintf(m_text, sizeof m_text, "Deferred Set %s %d to %d", haveName ? m_deferredClip : "", int(in), int(out));
    Ext422Status(m_text);
    return 0;
}

uint32_t CExt422::m_delete(char* name) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    if (!name || !name[0]) return QB_FAIL;
    char clip[9] = {};
    std::memcpy(clip, name, strnlen(name, 8));
    // Drops trailing spaces and zeros but keeps spaces inside the name, so "A B" padded with
    // spaces stays "A B".
    for (int i = 7; i >= 0 && (clip[i] == ' ' || clip[i] == 0); --i) clip[i] = 0;
    uint8_t* c = Cmd(cmdEraseId);
    std::memset(c + 2, 0, 8);
    std::memcpy(c + 2, clip, 8);
    uint8_t reply[EXT422_REPLY_ROOM];
    return m_sendCmd(c, reply) != 0 ? 1 : 0;
}

// This driver lists no clips: the buffer is left alone and the result is -1.
int64_t CExt422::m_clipList(char*, uint32_t) {
    std::lock_guard<std::recursive_mutex> g(m_cmdLock);
    return -1;
}

// Gives 1 near the end and 0 elsewhere or past it. A failed device check gives QB_FAIL, so compare
// with 1 and do not just test for nonzero.
uint32_t CExt422::m_ClipNearEnd() {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    const MEDIACMD* s = Status();
    if (!s || s->dwEnd < s->dwPosition) return 0;
    // A clip shorter than 31 frames counts as near its end from the first frame after its start.
    // For longer ones the last 30 frames count: with start 0 and end 100 that is from 70 on.
    if (s->dwEnd - s->dwStart < 31) return s->dwPosition > s->dwStart;
    return s->dwPosition >= s->dwEnd - 30;
}

// Depending on the flags this ends an edit, selects edit channels or switches the deck's input
// monitoring. In the last case the result is 1 and the deck's answer is in cmd->dwStart.
uint32_t CExt422::m_ChanSelect(MEDIACMD* cmd) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t reply[EXT422_REPLY_ROOM];
    // All three bits have to be set; one or two of them fall through to the cases below.
    if ((cmd->dwFlags & 0x426) == 0x426) return m_sendCmd(cmdEditOff, reply) != 0 ? 1 : 0;
    if (cmd->dwFlags & MCF_CHANNELS) {
        m_setEdit(cmd->dwVideoChannels, cmd->dwAudioChannels, cmd->dwInfoChannels);
        if (MEDIACMD* s = Status()) {
            s->dwVideoChannels = cmd->dwVideoChannels;
            s->dwAudioChannels = cmd->dwAudioChannels;
            s->dwInfoChannels = cmd->dwInfoChannels;
            s->dwFlags |= MCF_CHANNELS;
        }
        return 0;
    }
    Ext422Cmd id;
    const bool flags = cmd->dwFlags != 0;
    // Flags choose the full form and no flags the selective one. Flags without channels switch it
    // off; with neither flags nor channels the input check is sent.
    if (cmd->dwAudioChannels) id = flags ? cmdFullEEOn : cmdSelEEOn;
    else if (flags || cmd->dwVideoChannels) id = cmd->dwVideoChannels == 0 ? cmdFullEEOff : flags ? cmdFullEEOn : cmdSelEEOn;
    else {
        id = cmdInputCheck;
        Cmd(id)[2] = 0;
    }
    // 1 if the deck accepted the command, 0 if it refused or did not answer.
    cmd->dwStart = m_sendCmd(id, reply) == 0 ? 1 : 0;
    return 1;
}
