// 9-pin driver: transfers between the tape and the outside disk recorder.
#include "ext422.h"

#include "qberr.h"
#include "tcxlat.h"
#include "zorvoutil.h"

#include <cstring>

namespace {

// The listed codes get twice their computed frame time in m_transfer; the rest keep it.
bool DoubledRate(uint32_t code) {
    switch (code) {
    case 0x22109032u: case 0x2210903Bu: case 0x2210903Cu: case 0x2380B22Fu: case 0x2380B230u: case 0x2380B232u:
    case 0x2380B23Bu: case 0x2380B23Cu: return true;
    default: return false;
    }
}

// A block for the recorder as the transfers prepare it.
void RecorderBlock(MEDIACMD* b, uint32_t cmd, uint32_t sub) {
    MediaCmdInit(b);
    b->dwCmd = cmd;
    b->dwSubCmd = sub;
}
}  // namespace

uint32_t CExt422::m_transfer(MEDIACMD* cmd) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    // Both directions refill the job slots from 0, so a running job is cancelled and given a
    // second to stop before the slots are cleared.
    if (THREADJOB* job = CurrentJob()) {
        CancelJob(job);
        qbOSSleep(1000);
        ClearJobs();
    }
    CancelFirstJob();
    if (m_zorvoCmd) {
        MEDIACMD ask;
        MediaCmdInit(&ask);
        ask.dwCmd = MCMD_GET_VALUE;
        ask.dwSubCmd = 900;
        // Preset to MEDIACMD_NONE so that a recorder that gives no answer can be told apart;
        // m_dwEditFrameUs then keeps its value.
        ask.dwPosition = MEDIACMD_NONE;
        ask.dwFlags = 0x10040;
        m_zorvoCmd(cmd->dwSubCmd, &ask);
        if (ask.dwPosition != MEDIACMD_NONE) {
            uint32_t us = uint32_t(vidMsPerFrameD(ask.dwPosition, 0, 0) * 1000.0);
            // The range check comes before the doubling: 40 ms becomes 40000 and passes, and a
            // listed code then gives 80000. A time outside 10 to 100 ms is replaced by the deck's
            // own frame time first.
            if (us < 10000 || us > 100000) us = m_dwFrameUs;
            if (DoubledRate(ask.dwPosition)) us *= 2;
            m_dwEditFrameUs = us;
        }
    }
    return (cmd->dwFlags & MCF_TO_TAPE) ? m_transferToTape(cmd) : m_transferFromTape(cmd);
}

// Waits until the deck is on the cue point or moving toward it.
static void WaitForCue(CExt422* self, uint32_t target) {
    // Polls at most 30 times with two 33 ms sleeps each, about two seconds plus the commands, and
    // then returns without telling whether the cue was reached. A null status skips the polling.
    MEDIACMD* s = self->Status();
    for (int i = 0; i < 30 && s && s->dwPosition != target && s->dwCmd != MMODE_PLAYING; ++i) {
        qbOSSleep(33);
        self->m_getMode();
        qbOSSleep(33);
        self->m_getTime(nullptr);
    }
    qbOSSleep(33);
}

uint32_t CExt422::m_transferFromTape(MEDIACMD* cmd) {
    const uint32_t R = cmd->dwSubCmd, P = m_dwPreroll, Q = m_dwPostroll;
    // Empties the deck's edit preset and turns auto mode off before the tape moves.
    uint8_t* preset = Cmd(cmdEditPreset);
    preset[0] = 0x41;
    preset[2] = 0;
    m_sendCmd(preset, nullptr);
    m_sendCmd(cmdAutoModeOff, nullptr);
    MEDIACMD b;
    RecorderBlock(&b, MCMD_GET_VALUE, 15);
    uint32_t V = MEDIACMD_NONE, W = MEDIACMD_NONE;
    if (m_zorvoCmd) {
        m_zorvoCmd(R, &b);
        V = b.dwPosition;
        // The command fields are set again before each query because the recorder gets the block
        // by pointer and may have changed it.
        b.dwCmd = MCMD_GET_VALUE, b.dwSubCmd = 16;
        m_zorvoCmd(R, &b);
        b.dwCmd = MCMD_GET_VALUE, b.dwSubCmd = 65537;
        m_zorvoCmd(R, &b);
        W = b.dwPosition;
    }
    // Copies no more than the smaller of the caller's block size and ours, so neither block is
    // overrun.
    std::memcpy(&b, cmd, cmd->dwBlockSize < MEDIACMD_SIZE ? cmd->dwBlockSize : MEDIACMD_SIZE);
    b.dwCmd = MCMD_PREPARE_RECORD;
    const uint32_t S = (W == 0 || (cmd->dwFlags & MCF_POSITION)) ? cmd->dwPosition : cmd->dwStart;
    uint32_t end, flags;
    if (cmd->dwFlags & MCF_END) {
        end = cmd->dwEnd;
        // Shifts the end by the distance between the tape start and the recorder start S: start
        // 1000, end 1300 and S 5000 give 5300. Unsigned wraparound makes it work for a smaller S
        // too.
        if (cmd->dwFlags & MCF_START) end += S - cmd->dwStart;
        flags = (cmd->dwFlags & 0x2520) | 0x540;
    } else {
        end = MEDIACMD_NONE;
        flags = (cmd->dwFlags & 0x2020) | 0x40;
    }
    if (!(W == 0 && (cmd->dwFlags & MCF_DATA))) flags &= ~MCF_DATA;
    if (cmd->dwFlags & MCF_CHANNELS) {
        flags |= MCF_CHANNELS;
        // Channels flagged but none named means video 1 and audio bits 0 to 3.
        if (b.dwVideoChannels == 0 && b.dwAudioChannels == 0) b.dwVideoChannels = 1, b.dwAudioChannels = 15;
    }
    b.dwFlags = flags;
    b.dwPosition = b.dwStart = S;
    b.dwEnd = end;
    if (m_zorvoCmd) m_zorvoCmd(R, &b);
    b.dwCmd = MCMD_SET_VALUE;
    b.dwSubCmd = 8;
    b.dwPosition = m_tcType;
    b.dwFlags = 0x10040;
    if (m_zorvoCmd) m_zorvoCmd(R, &b);
    qbOSSleep(100);

    const uint32_t cue = cmd->dwStart - P;
    // Play is tried only when the deck refuses the cue, and the transfer ends only when both are
    // refused.
    if (m_pause(cue, true) != 0 && m_play(MEDIACMD_PLAYSPEED, MEDIACMD_NONE, MEDIACMD_NONE) != 0) {
        // The deck took neither the cue nor play: nothing can be captured.
        Ext422Warn("Transfer cue failed");
        return QB_FAIL;
    }
    ClearJobs();
    int64_t count = 0;
    if (m_bVtrSeek[0] && m_bVtrSeek[1]) WaitForCue(this, cue);
    count = 10;
    QueueJob(0, JOB_SEEK, 0, cue, cue, count, 0, 0, false);
    QueueJob(1, JOB_PLAY, MEDIACMD_PLAYSPEED, cue, m_jobs[1].dwTargetEnd, 10, 0, 0, false);
    // Pairs the recorder position S with the tape range. The recorder's answer V is raised to at
    // least 4, so 2 is passed as 4.
    QueueJob(2, JOB_SYNC_RECORD, S, cmd->dwStart, cmd->dwEnd, 4, R, V < 4 ? 4 : V, false);
    QueueJob(3, JOB_PLAY_UNTIL, MEDIACMD_PLAYSPEED, MEDIACMD_NONE, cmd->dwEnd + Q, 4);
    StartJobs();
    return 0;
}

uint32_t CExt422::m_transferToTape(MEDIACMD* cmd) {
    const uint32_t R = cmd->dwSubCmd, P = m_dwPreroll;
    uint8_t reply[EXT422_REPLY_ROOM];
    m_sendCmd(cmdAutoModeOn, nullptr);
    MEDIACMD b;
    RecorderBlock(&b, MCMD_GET_VALUE, 20);
    if (m_zorvoCmd) m_zorvoCmd(R, &b);

    MEDIACMD* s = Status();
    uint8_t* preset = Cmd(cmdEditPreset);
    // The bytes 10 01 11 are the 9-pin acknowledge with its checksum, 0x10 + 0x01. Each call sends
    // the preset bytes as they stand at that moment, so they are changed between calls.
    auto acked = [&] { return m_sendCmd(preset, reply) == 0 && reply[0] == 0x10 && reply[1] == 0x01 && reply[2] == 0x11; };
    uint32_t selection = 0;
    bool fallback = false;
    if (m_dwEditMode == 2) {
        preset[0] = 0x41;
        preset[2] = 0x20;
        qbOSSleep(60);
        fallback = !acked();
    } else {
        preset[2] = 0x53;
        // The deck's own selection is kept only if that option is on and its status shows a
        // channel; otherwise the command's channels are set, with video cut to bit 0.
        if (m_dwUseVtrEditPreset && s && ((s->dwVideoChannels & 1) || s->dwAudioChannels)) {
            selection = s->dwVideoChannels;
        } else {
            cmd->dwVideoChannels &= 1;
            m_setEdit(cmd->dwVideoChannels, cmd->dwAudioChannels, cmd->dwInfoChannels);
            selection = cmd->dwVideoChannels;
        }
    }
    // Tries the two-byte form of the preset first, then the one-byte form. A refusal of the second
    // ends the transfer before any job is queued.
    if (fallback || (s && s->dwVideoChannels && selection == 0)) {
        preset[0] = 0x42;
        preset[3] = uint8_t(preset[3] | (cmd->dwAudioChannels & 3));
        qbOSSleep(33);
        if (!acked() || (s && s->dwVideoChannels)) {
            qbOSSleep(60);
            preset[0] = 0x41;
            if (!acked()) return QB_FAIL;
        }
    }
    if (m_dwEditMode == 2) {
        // The forced type and the manual flag are set aside while m_getVTRTcType runs and the
        // preset is built, and put back afterwards.
        const uint32_t forced = m_dwForceTcType;
        const uint8_t manual = m_bManualTcType;
        m_dwForceTcType = 0;
        m_bManualTcType = 0;
        m_getVTRTcType();
        uint8_t* c = Cmd(cmdTimeCodePreset);
        c[0] = 0x44;
        tc2String(cmd->dwPosition, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, c + 2);
        if (m_tcType == 2) c[2] &= ~0x40;
        else c[2] |= 0x40;
        if (m_sendCmd(c, reply) != 0) Ext422Warn("Set Timecode preset failed");
        m_dwForceTcType = forced;
        m_bManualTcType = manual;
    }
    // The tape range starts at dwPosition and is as long as the source range: position 5000 with
    // source 100 to 400 gives 5000 to 5300.
    const uint32_t T = cmd->dwPosition, U = cmd->dwPosition + cmd->dwEnd - cmd->dwStart;
    const bool autoEdit = !m_dwDisableAutoEdit;
    if (autoEdit) {
        qbOSSleep(30);
        // With auto edit both points must be acknowledged, because the deck makes the edit from
        // its own presets.
        if (SendTc(cmdInPreset, T, reply) != 0 || reply[1] != 0x01) return QB_FAIL;
        qbOSSleep(30);
        if (SendTc(cmdOutPreset, U, reply) != 0 || reply[1] != 0x01) return QB_FAIL;
    }
    ClearJobs();
    const uint32_t cue = T - P;
    const bool seekFlags = m_bVtrSeek[0] && m_bVtrSeek[1];
    // A deck without both seek flags is started in play here and is not waited for.
    const uint32_t cued = seekFlags ? m_pause(cue, true) : m_play(MEDIACMD_PLAYSPEED, MEDIACMD_NONE, MEDIACMD_NONE);
    if (cued != 0) {
        Ext422Warn("Transfer cue failed");
        return QB_FAIL;
    }
    if (seekFlags) {
        qbOSSleep(500);
        WaitForCue(this, cue);
    }
    int i = 0;
    QueueJob(i++, JOB_SEEK, 0, cue, cue, 10, 0, 0, false);
    if (autoEdit) {
        // With no channel selected, or with the option flag set, the auto edit job gets
        // MEDIACMD_NONE in place of 0.
        const bool preview = (cmd->dwVideoChannels == 0 && cmd->dwAudioChannels == 0) || (cmd->dwFlags & MCF_TRANSFER_OPTION);
        QueueJob(i++, JOB_AUTO_EDIT, MEDIACMD_PLAYSPEED, T, U, 10, preview ? MEDIACMD_NONE : 0, 0, false);
    } else {
        QueueJob(i++, JOB_EDIT_PLAY, MEDIACMD_PLAYSPEED, T, U, 10, 0, 0, false);
        QueueJob(i++, JOB_EDIT_ON, MEDIACMD_PLAYSPEED, T, U, 10, 0, m_dwEditFrames, false);
    }
    // The index is kept because the slot's own dwTargetEnd is handed back to it. Auto edit fills
    // slots 0 to 3 with the sync in slot 2; otherwise slots 0 to 6 are filled with the sync in
    // slot 3.
    const int sync = i++;
    QueueJob(sync, JOB_SYNC_PLAY, MEDIACMD_PLAYSPEED, T, m_jobs[sync].dwTargetEnd, 300, R, 15, false);
    if (!autoEdit) {
        // The edit-off and stop jobs use the same points as the presets.
        QueueJob(i++, JOB_EDIT_OFF, MEDIACMD_PLAYSPEED, T, U, 10, 0, m_dwEditFrames, false);
        QueueJob(i++, JOB_EDIT_STOP, MEDIACMD_PLAYSPEED, T, U, 10, 0, 0, false);
    }
    QueueJob(i, JOB_CLEAR_EDIT, 0, 0, U + kClearEditPastOut, 21, R);
    StartJobs();
    return 0;
}
