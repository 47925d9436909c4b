// 9-pin driver: finding the deck, its timecode type, status and time polls.
#include "ext422.h"

#include "qbcfg.h"
#include "qberr.h"
#include "tcxlat.h"
#include "zorvoutil.h"

#include <atomic>
#include <cstring>

namespace {

// Full device check progress, shared by every channel of the process.
std::atomic<uint32_t> gCheckState{0};
// Passes left to sit out in state 6. From 1, one call brings it to 0, the next returns to state 0,
// and the one after that asks the deck again.
std::atomic<uint32_t> gCheckWait{0};


// A forced type listed here is final; m_getVTRTcType still runs detection for a forced value
// outside the list.
bool StandardType(uint32_t t) {
    switch (t) {
    case 1: case 2: case 4: case 8: case 16: case 32: case 64: case 128: case 132: return true;
    default: return false;
    }
}

}  // namespace

// Because the progress is shared, this restarts the full check for every channel, not just the
// calling one.
void CExt422::ResetCheckState() {
    gCheckState = 0;
    gCheckWait = 0;
}

void CExt422::LineError() {
    // The deck going quiet is logged once, when the polls give up on it.
    if (++m_dwLineErrors == m_dwMaxLineErrors) Ext422Warn("Deck not answering");
}

// Reads and discards whatever is waiting, up to count bytes; count must not exceed
// EXT422_REPLY_ROOM, the size of the scratch buffer.
void CExt422::DropInput(uint32_t count) {
    uint8_t scratch[EXT422_REPLY_ROOM];
    uint32_t got = 0;
    ReadRxBuffer(scratch, count, &got);
}

// A quick check answers from the cached state without touching the line, which lets the polls call
// it freely. A full check advances one step per call: one call sends the device type request, a
// later one looks for the answer, and 1 is returned until the deck is found.
uint32_t CExt422::m_checkDevice(bool quick) {
    if (m_dwLineErrors < m_dwMaxLineErrors && m_bOnline) return 0;
    if (quick) return QB_FAIL;
    std::lock_guard<std::recursive_mutex> g(m_cmdLock);
    m_bOnline = false;
    m_bClipCommands = true;
    // The largest value makes the first timing window measured by m_getTime after a reconnect
    // count as the best so far.
    m_dwBestHalfWindow = 0xFFFFFFFFu;
    uint32_t result = 1;
    switch (gCheckState.load()) {
    case 1: {
        // The waiting state is set before the input is examined, so a search that finds nothing
        // leads to a pause and a new request.
        gCheckState = 6;
        gCheckWait = 1;
        uint8_t held[EXT422_REPLY_ROOM];
        uint32_t count = 0;
        ReadRxBuffer(held, sizeof held, &count);
        bool found = false;
        // The answer may follow stray bytes, so the window slides one byte at a time and is topped
        // up from the line. A full answer takes five bytes: two header, two data, one checksum.
        // When nothing more arrives, count shrinks to 4 and the loop ends.
        while (count > 4) {
            if ((held[0] == 0x12 && held[1] == 0x11) || (held[0] == 0x11 && held[1] == 0x12)) {
                found = true;
                break;
            }
            std::memmove(held, held + 1, --count);
            uint32_t one = 0;
            ReadRxBuffer(held + count, 1, &one);
            count += one;
        }
        DropInput(16);
        qbOSSleep(30);
        m_flushCom(1, 1);
        if (found) {
            // The error count must be zero before m_getVTRInfo runs, since its reads pass through
            // the quick check, which refuses once the limit is reached.
            m_dwLineErrors = 0;
            // The deck answered: the reads of its type, status and selection
            // go to it, and it stays online only when none of them failed.
            m_bOnline = true;
            m_getVTRInfo();
            m_bOnline = m_dwLineErrors == 0;
            if (m_bOnline) m_dwLastChangeMs = vsyncGetCurMs();
            m_dwLineErrors = 0;
            result = 0;
        }
        break;
    }
    case 6:
        if (gCheckWait == 0) {
            gCheckWait = 0xFFFFFFFFu;
            gCheckState = 0;
        } else if (gCheckWait == 0xFFFFFFFFu) {
            gCheckWait = 60;
        } else {
            --gCheckWait;
        }
        break;
    default:
        qbOSSleep(30);
        m_flushCom(1, 1);
        // No reply buffer is given; the answer is picked out of the raw input by the next full
        // check, in state 1.
        if (m_sendCmd(cmdDeviceType, nullptr) == 0) {
            gCheckState = 1;
        } else {
            gCheckState = 6;
            gCheckWait = 1;
        }
        break;
    }
    return result;
}

// Every path returns 0, so a caller learns the outcome from m_tcType and not from the result. A
// failed first request is repeated once after a pause and a flush.
uint32_t CExt422::m_getVTRTcType() {
    if (m_checkDevice(true) != 0) return 0;
    uint8_t reply[EXT422_REPLY_ROOM];
    uint32_t r = m_sendCmd(cmdDeviceType, reply);
    if (r != 0) {
        qbOSSleep(30);
        DropInput(16);
        m_flushCom(1, 1);
        r = m_sendCmd(cmdDeviceType, reply);
    }
    if (r != 0 || reply[0] != 0x12 || reply[1] != 0x11) {
        m_tcType = 2;
        if (m_dwForceTcType == 0) {
            Ext422Status("VTR type response illegal.  Assuming NTSC NDF timecode");
        } else if (m_dwForceTcType == 6) {
            Ext422Status("VTR type response illegal.  Using Auto NTSC");
        } else {
            m_tcType = m_dwForceTcType;
            Ext422Status("VTR type response illegal.  Using Forced Type");
        }
        SetFrameDuration(m_tcType);
        m_getTime(nullptr);
        m_getMode();
        return 0;
    }
    // The first data byte is the high one: 0x21 then 0x00 gives 0x2100, whose 0x0100 bit selects
    // type 8 below.
    m_wDeviceType = uint16_t(reply[2] << 8 | reply[3]);
    WriteValue("LastID", m_wDeviceType);
    bool detect = true;
    if (m_dwForceTcType != 0 && m_dwForceTcType != 6) {
        m_tcType = m_dwForceTcType;
        detect = !StandardType(m_dwForceTcType);
    }
    if (detect) {
        // The second test takes in 0xA010 to 0xA013, which do not carry the 0x0100 bit and would
        // otherwise fall through to the NDF/DF branch.
        if ((m_wDeviceType & 0x0100) || (m_wDeviceType & 0xFFFC) == 0xA010) {
            if (m_tcType != 8) Ext422Status("TCType found PAL");
            m_tcType = 8;
        } else if (m_wDeviceType & 0x0200) {
            if (m_tcType != 1) Ext422Status("TCType found 23/24");
            m_tcType = 1;
        } else if (m_tcType != 2 && m_tcType != 4) {
            // Type 4 is left alone above because m_getTime switches between 2 and 4 by the drop
            // frame bit; only a type outside that pair is reset.
            m_tcType = 2;
            Ext422Status("TCType found auto NDF/DF");
        }
    }
    m_getTime(nullptr);
    // Computed after m_getTime, which may just have changed m_tcType. The milliseconds become
    // whole microseconds, so a 40 ms frame is stored as 40000.
    const uint32_t us = uint32_t(vidTCMsPerFrameD(m_tcType) * 1000.0);
    m_dwFrameUs = us;
    if (m_dwEditFrameUs != us) m_dwEditFrameUs = us;
    return 0;
}

// Reads the deck's properties in a fixed order, flushing the input between steps so that a late
// reply is not taken for the answer to the next command. It is entered both from the full check
// and from m_getMode when the device type changes.
uint32_t CExt422::m_getVTRInfo() {
    qbOSSleep(30);
    DropInput(16);
    m_flushCom(1, 1);
    m_bClipCommands = false;
    Cmd(cmdTimerModeSelect)[2] = 0;
    m_sendCmd(cmdTimerModeSelect, nullptr);
    m_getVTRTcType();
    // The deck's edit selection is probed and put back only when it was read:
    // a selection never read would be restored as "nothing selected".
    const bool selectionRead = m_getMode() == 0;
    // Saved now because the m_getMode call after the probe overwrites m_status.
    const uint8_t selection = m_status[5];
    qbOSSleep(30);
    DropInput(16);
    m_flushCom(1, 1);
    m_dwVideoChannels = 1;
    m_dwAudioChannels = 15;
    if (selectionRead) {
        uint8_t reply[EXT422_REPLY_ROOM];
        uint8_t* preset = Cmd(cmdEditPreset);
        // The probe presets 0x20 and then reads back which of the two low audio bits the deck
        // shows. If neither is set, the default of 15 stays. The low digit of the first byte is
        // the data count: 0x41 carries one byte, 0x42 below carries two.
        preset[0] = 0x41;
        preset[2] = 0x20;
        if (m_sendCmd(preset, reply) == 0) {
            qbOSSleep(60);
            m_getMode();
            if (m_status[5] & 0x03) m_dwAudioChannels = m_status[5] & 0x03;
        }
        preset[0] = 0x42;
        // The saved selection is cut to the bits sent back: 0x7F becomes 0x73, with 0x03 in the
        // second byte. A failed send is tried once more, as the deck would otherwise keep the
        // probe's selection.
        preset[2] = selection & 0x73;
        preset[3] = selection & 0x03;
        DropInput(16);
        m_flushCom(1, 1);
        if (m_sendCmd(preset, reply) != 0) {
            DropInput(16);
            m_flushCom(1, 1);
            m_sendCmd(preset, reply);
        }
        // The status kept must show the selection put back, not the probe's.
        m_getMode();
    }
    DropInput(16);
    m_flushCom(1, 1);
    m_bClipCommands = false;
    DropInput(16);
    return 0;
}

// Changes only the shared status and sends nothing to the deck; a later m_getMode replaces the
// mode with what the deck reports.
void CExt422::SetStatusMode(uint32_t mode) {
    if (MEDIACMD* s = Status()) s->dwCmd = mode;
}

// Returns QB_FAIL when there is no status block or the deck is offline, 1 when the exchange fails
// or the reply is not a status reply, and 0 otherwise.
uint32_t CExt422::m_getMode() {
    std::lock_guard<std::recursive_mutex> g(m_cmdLock);
    MEDIACMD* s = Status();
    if (!s) return QB_FAIL;
    if (m_checkDevice(true) != 0) {
        s->dwCmd = MMODE_NO_ANSWER;
        return QB_FAIL;
    }
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_dwStatusPolls > 50) {
        // Must be zeroed before m_getVTRInfo is called: that method calls m_getMode again, which
        // would otherwise repeat this check from inside itself. The check notices a different deck
        // on the same line.
        m_dwStatusPolls = 0;
        if (m_sendCmd(cmdDeviceType, reply) == 0 && reply[0] == 0x12 && reply[1] == 0x11 &&
            uint16_t(reply[2] << 8 | reply[3]) != m_wDeviceType)
            m_getVTRInfo();
    }
    ++m_dwStatusPolls;
    Cmd(cmdStatusSense)[2] = 0x09;
    if (m_sendCmd(cmdStatusSense, reply) != 0 || (reply[0] & 0xF0) != 0x70 || reply[1] != 0x20) {
        s->dwCmd = MMODE_NO_ANSWER;
        LineError();
        return 1;
    }
    const uint32_t count = reply[0] & 0x0F;
    // A reply shorter than nine bytes leaves the rest zero, so flags the deck did not send read as
    // clear.
    uint8_t bytes[9] = {};
    for (uint32_t i = 0; i < 9 && i < count; ++i) bytes[i] = reply[2 + i];

    // The mode is decoded from every read: the engine's own commands set the
    // status mode by hand, and unchanged bytes must still correct it.
    const bool changed = std::memcmp(bytes, m_status, 9) != 0;
    std::memcpy(m_status, bytes, 9);
    const uint8_t* b = m_status;
    bool valid = true;
    int32_t speed = s->lSpeed;
    uint32_t mode = s->dwCmd;
    // The order of these tests sets the priority. A b[1] of 0x21 has both the stop and the play
    // bit and is reported as stopped, because stop is tested first.
    if (b[0] & 0x04) mode = MMODE_NO_ANSWER, speed = 0;
    else if (b[0] & 0x20) mode = MMODE_EJECTED, speed = 0;
    else if (b[1] & 0x20) mode = MMODE_STOPPED, speed = 0;
    else if (b[2] & 0x02) mode = MMODE_PAUSED, speed = 0;
    else if (b[1] & 0x02) {
        const bool inOnly = (b[3] & 0x03) == 0x01;
        // Recording is the default here; playing needs all three conditions. With b[4] = 0x04 and
        // b[7] = 0, a b[3] of 0x03 gives playing and a b[3] of 0x01 gives recording.
        mode = ((b[4] & 0x04) && !(b[7] & 0x01) && !inOnly) ? MMODE_PLAYING : MMODE_RECORDING;
        speed = MEDIACMD_PLAYSPEED;
    } else if (b[1] & 0x04) mode = MMODE_PLAYING, speed = 5896800;
    else if (b[1] & 0x08) mode = MMODE_PLAYING, speed = -5896800;
    else if (b[1] & 0x01) mode = MMODE_PLAYING, speed = MEDIACMD_PLAYSPEED;
    else if (!(b[2] & 0x38)) {
        if (b[1] & 0x10) {
            mode = MMODE_EJECTED;
            valid = (s->dwFlags & MCF_SPEED) != 0;
        } else {
            // Logged on a change or after certain modes only, so that a deck holding an
            // undecodable status does not fill the log on every poll.
            if (changed || s->dwCmd == MMODE_NO_ANSWER || s->dwCmd == MMODE_RECORD_END)
                ErrOut("\nExt Unknown Status: %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X -  %02X %02X %02X "
                       "%02X %02X %02X %02X %02X %02X %02X",
                       m_status[0], m_status[1], m_status[2], m_status[3], m_status[4], m_status[5], m_status[6],
                       m_status[7], m_status[8], m_status[9], m_prevStatus[0], m_prevStatus[1], m_prevStatus[2],
                       m_prevStatus[3], m_prevStatus[4], m_prevStatus[5], m_prevStatus[6], m_prevStatus[7],
                       m_prevStatus[8], m_prevStatus[9]);
            // Leaves early with the published mode and speed as they were, although m_status
            // already holds the new bytes.
            return 0;
        }
    } else {
        mode = MMODE_PLAYING;
        valid = false;
        bool haveSpeed = false;
        if (m_bSpeedSense) {
            if (m_sendCmd(cmdSpeedSense, reply) != 0 || (reply[0] & 0xF0) != 0x70 || reply[1] != 0x2E) {
                // One failed or unexpected answer turns speed queries off, so later polls skip
                // this exchange.
                m_bSpeedSense = false;
            } else {
                speed = m_convertSpeed(reply[2], (reply[0] & 0x0F) == 2 ? reply[3] : 0);
                valid = haveSpeed = true;
                if (speed == 0) mode = MMODE_PAUSED;
            }
        }
        if (!haveSpeed && m_pStatus->LastUpdateMs() > m_dwLastSteadyMs + 1000) {
            mode = MMODE_PAUSED;
            speed = 0;
            valid = true;
        }
        if (b[4] & 0x01) {
            mode = MMODE_PLAYING;
            if (valid && speed == 0) speed = 655;
        }
        // The 0x04 bit of b[2] gives the direction and overrides the sign of the speed: 655
        // becomes -655 when it is set. Without a known speed, reverse is reported at play speed,
        // while forward stays marked as having no valid speed.
        if (!(b[2] & 0x04)) {
            if (valid && speed < 0) speed = -speed;
        } else if (valid && speed > 0) {
            speed = -speed;
        } else if (!valid) {
            speed = -MEDIACMD_PLAYSPEED;
            valid = true;
        }
    }
    s->dwCmd = mode;
    s->lSpeed = speed;
    if (valid) s->dwFlags |= MCF_SPEED;
    else s->dwFlags &= ~MCF_SPEED;
    s->dwFlags &= ~MCF_DEFERRED;
    // When this test fails, the channel fields keep their earlier values. A selection of exactly
    // 0x20, the value the probe in m_getVTRInfo presets, is not published.
    if (!(m_status[0] & 0x01) && (m_status[5] & 0x3F) != 0x20) {
        s->dwVideoChannels = m_status[5] & 0x10 ? 1 : 0;
        s->dwAudioChannels = m_status[5] & 0x0F;
        s->dwFlags |= MCF_CHANNELS;
    }
    // A nonzero first character marks a pending clip. Its name and in point go into the status
    // once, and clearing that character at the end prevents a repeat. 0xFFFFFFFF means a point was
    // not set: the in point then becomes 0, and the out point is asked from the deck.
    if (!(s->dwFlags & MCF_DEFERRED) && m_deferredClip[0]) {
        std::memcpy(s->arData, m_deferredClip, 8);
        s->arData[8] = 0;
        s->dwFlags |= MCF_DATA;
        s->dwStart = m_dwDeferredIn == 0xFFFFFFFFu ? 0 : m_dwDeferredIn;
        s->dwFlags |= MCF_START;
        m_dwDeferredIn = 0xFFFFFFFFu;
        if (m_dwDeferredOut != 0xFFFFFFFFu) {
            s->dwEnd = m_dwDeferredOut;
            s->dwFlags |= MCF_END;
            m_dwDeferredOut = 0xFFFFFFFFu;
        } else if (m_sendCmd(cmdOutDataSense, reply) == 0 && reply[0] == 0x74 && reply[1] == 0x11) {
            s->dwEnd = ReplyFrames(reply, EXT422_TC);
            s->dwFlags |= MCF_END;
        } else {
            s->dwFlags &= ~MCF_END;
        }
        m_deferredClip[0] = 0;
    }
    // Not stamped while recording, so during a recording it keeps the time of the last poll before
    // it began.
    if (s->dwCmd != MMODE_RECORDING) m_dwLastChangeMs = vsyncGetCurMs();
    // Any good status read restarts the count, so only an unbroken run of errors can reach the
    // limit in m_checkDevice.
    m_dwLineErrors = 0;
    if (m_dwDebug && std::memcmp(m_status, m_prevStatus, 16) != 0)
        ErrOut("\nExt Status Change %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X -  %02X %02X %02X %02X %02X "
               "%02X %02X %02X %02X %02X",
               m_status[0], m_status[1], m_status[2], m_status[3], m_status[4], m_status[5], m_status[6], m_status[7],
               m_status[8], m_status[9], m_prevStatus[0], m_prevStatus[1], m_prevStatus[2], m_prevStatus[3],
               m_prevStatus[4], m_prevStatus[5], m_prevStatus[6], m_prevStatus[7], m_prevStatus[8], m_prevStatus[9]);
    std::memcpy(m_prevStatus, m_status, 16);
    return 0;
}

// Frame count of the four timecode bytes at reply byte 2.
uint32_t CExt422::ReplyFrames(const uint8_t* reply, uint32_t flags) {
    int32_t frame = 0;
    uint8_t tc[4] = {reply[2], reply[3], reply[4], reply[5]};
    const int32_t r = tc2Frame(tc, (m_tcType & TCF_TYPE_MASK) | flags, &frame);
    // A negative conversion result becomes 0xFFFFFFFF, so callers must not treat that value as a
    // position.
    return r < 0 ? 0xFFFFFFFFu : uint32_t(r);
}

// Passing uncertainty does more than return a value: it also makes sources 1 and 2 ask with the
// plain code instead of the one with 0x20 added. It receives half the timing window in
// milliseconds, or 16 when no estimate was made.
uint32_t CExt422::m_getTime(uint32_t* uncertainty) {
    std::lock_guard<std::recursive_mutex> g(m_cmdLock);
    MEDIACMD* s = Status();
    if (!s) return QB_FAIL;
    const uint32_t oldPosition = s->dwPosition;
    if (uncertainty) *uncertainty = 16;
    if (m_checkDevice(true) != 0) {
        s->dwCmd = MMODE_NO_ANSWER;
        return QB_FAIL;
    }
    uint8_t ask;
    switch (m_tcSource) {
    case 4: ask = 0x04; break;
    case 1: ask = uncertainty ? 0x01 : 0x21; break;
    case 2: ask = uncertainty ? 0x02 : 0x22; break;
    default: ask = 0x03; break;
    }
    uint8_t* sense = Cmd(cmdCurTimeSense);
    sense[2] = ask;
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_sendCmd(sense, reply) != 0) {
        LineError();
        return 1;
    }
    // 70 0D says the requested time is missing. The request is repeated without the 0x20 bit, so
    // 0x21 becomes 0x01.
    if (reply[0] == 0x70 && reply[1] == 0x0D && (ask & 0x20)) {
        sense[2] = ask & ~0x20;
        if (m_sendCmd(sense, reply) != 0) {
            LineError();
            return 1;
        }
    }
    const uint32_t sentMs = m_dwLastSendMs;
    const uint32_t count = reply[0] & 0x0F;
    // Replies 0x05 and 0x07 carry user bits alone, so they must not be converted into a position.
    if (reply[1] != 0x05 && reply[1] != 0x07 && count >= 4) {
        // Drop frame exists only in 30-frame time code, so 24 and 25-frame
        // types found from the device type are left as they are.
        if (!m_bManualTcType && (m_dwForceTcType == 6 || m_dwForceTcType == 0) && (m_tcType == 2 || m_tcType == 4))
            m_tcType = (reply[2] & 0x40) ? 4 : 2;
        uint8_t tc[4] = {reply[2], uint8_t(reply[3] & 0x7F), uint8_t(reply[4] & 0x7F), uint8_t(reply[5] & 0x3F)};
        int32_t frame = 0;
        const uint32_t frames = uint32_t(tc2Frame(tc, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, &frame));
        const bool moving = s->dwCmd == MMODE_PLAYING || s->dwCmd == MMODE_RECORDING;
        const bool steadySpeed = !(s->dwFlags & MCF_SPEED) || s->lSpeed == MEDIACMD_PLAYSPEED || s->lSpeed == 0;
        if (frames != oldPosition && moving && steadySpeed && m_pStatus) {
            // The frame changed somewhere between the last poll that saw no movement and this one,
            // so the midpoint is the estimate. With 1000 and 1010 ms, d is 10, h is 5 and the edge
            // is put at 1005000 us.
            const uint32_t d = sentMs - m_dwLastSteadyMs, h = d / 2;
            const uint64_t f = m_dwFrameUs;
            const uint64_t n = frames > oldPosition ? frames - oldPosition : oldPosition - frames;
            uint64_t e;
            if (d < 16) e = uint64_t(sentMs - h) * 1000;
            else if (d < 20) e = uint64_t(sentMs - h) * 500 + (f + m_qwPrevEstimateUs) / 2;
            else {
                // With a wide window the midpoint says little, so the edge is carried forward by
                // whole frames: 1005000 plus two frames of 40000 gives 1085000.
                e = m_qwLastEdgeUs + n * f;
                // A prediction more than a frame away from the poll is realigned on it.
                const uint64_t now = uint64_t(sentMs) * 1000;
                if ((e > now ? e - now : now - e) > f) e = uint64_t(sentMs - h) * 1000;
            }
            m_qwPrevEstimateUs = e;
            // A very short window, one as narrow as the best so far, or a jump of three frames
            // replaces the reference edge; otherwise the edge advances by the frames counted,
            // which keeps its phase.
            if (d < 8 || h <= m_dwBestHalfWindow || uint32_t(e - m_qwLastEdgeUs) >= 3 * f) {
                m_dwBestHalfWindow = h;
                m_qwLastEdgeUs = e;
            } else {
                m_qwLastEdgeUs += n * f;
            }
            m_pStatus->LastUpdateMs(uint32_t(e / 1000) - 8);
            if (uncertainty) *uncertainty = h;
        } else {
            // With no new frame or no steady movement, this poll becomes the lower end of the next
            // window.
            m_dwLastSteadyMs = sentMs;
        }
        s->dwPosition = frames;
        s->dwFlags |= MCF_POSITION;
    }
    auto userBits = [&](int from) {
        return uint32_t(reply[from]) | uint32_t(reply[from + 1]) << 8 | uint32_t(reply[from + 2]) << 16 |
               uint32_t(reply[from + 3]) << 24;
    };
    uint8_t kind = reply[1];
    // A second pass happens only for an unknown reply kind with four or eight data bytes, which is
    // then treated as the configured source. The continue belongs to this loop, and the break
    // after the switch ends it in the other cases.
    for (int pass = 0; pass < 2; ++pass) {
        switch (kind) {
        case 0x00: case 0x01: break;
        case 0x02: case 0x04: case 0x14:
            if (m_pStatus) {
                m_pStatus->Ltc(s->dwPosition);
                if (count == 8) m_pStatus->LtcUb(userBits(6));
                if (kind == 0x14) m_pStatus->Vitc(m_pStatus->Ltc()), m_pStatus->VitcUb(m_pStatus->LtcUb());
            }
            break;
        case 0x05: if (m_pStatus) m_pStatus->LtcUb(userBits(2)); break;
        case 0x06: case 0x16:
            if (m_pStatus) {
                m_pStatus->Vitc(s->dwPosition);
                if (count == 8) m_pStatus->VitcUb(userBits(6));
                if (kind == 0x16) m_pStatus->Ltc(m_pStatus->Vitc()), m_pStatus->LtcUb(m_pStatus->VitcUb());
            }
            break;
        case 0x07: if (m_pStatus) m_pStatus->VitcUb(userBits(2)); break;
        case 0x0D: ErrOut("TC type 0x%0X missing in vtr ", unsigned(ask)); break;
        default:
            if (pass == 0 && (count == 4 || count == 8)) {
                ErrOut("Invalid assume TC.");
                kind = uint8_t(m_tcSource);
                continue;
            }
            ErrOut("Invalid TC.");
            break;
        }
        break;
    }
    m_dwLastTimeRead = sentMs;
    m_dwLineErrors = 0;
    return 0;
}

uint32_t CExt422::m_getState(MEDIACMD* cmd) {
    if (!cmd) return QB_FAIL;
    if (m_checkDevice(true) != 0) {
        cmd->dwCmd = MMODE_NO_ANSWER;
        return QB_FAIL;
    }
    MEDIACMD* s = Status();
    if (!s) return QB_FAIL;
    // The caller's flag has to be tested before the copy below overwrites cmd->dwFlags. If the
    // time read fails, the last known position is handed out.
    if (cmd->dwFlags & MCF_READ_TC) m_getTime(nullptr);
    if (s->dwCmd != MMODE_PLAYING) s->dwFlags &= ~MCF_DEFERRED;
    std::memcpy(cmd, s, sizeof(MEDIACMD));
    cmd->dwFlags += 0x10002;
    cmd->dwSubCmd = m_dwLastTimeRead;
    return 0;
}

// Returns the four data bytes unconverted, the first one lowest: 01 02 03 04 gives 0x04030201. A
// failed exchange returns 0, which real data can also be.
uint32_t CExt422::m_getTCUB(uint32_t source) {
    std::lock_guard<std::recursive_mutex> g(m_cmdLock);
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t ask;
    switch (source) {
    case 0: case 1: ask = 0x04; break;
    case 2: ask = 0x01; break;
    case 3: ask = 0x02; break;
    case 4: ask = 0x10; break;
    case 5: ask = 0x20; break;
    default: ask = 0x33; break;
    }
    uint8_t* sense = Cmd(cmdCurTimeSense);
    sense[2] = ask;
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_sendCmd(sense, reply) != 0) return 0;
    return uint32_t(reply[2]) | uint32_t(reply[3]) << 8 | uint32_t(reply[4]) << 16 | uint32_t(reply[5]) << 24;
}

bool CExt422::m_isSony() {
    const uint32_t d = m_wDeviceType, vtr = m_defVtrType;
    // The mask drops the 0x0100 and 0x0200 bits that m_getVTRTcType uses for the frame rate, so
    // 0x2100 and 0x2200 both match 0x2000. The switch further down keeps the low byte as well, to
    // match single models.
    switch (d & 0xFC00) {
    case 0x0000: case 0x2000: case 0x4000: return true;
    case 0x1000: {
        const uint32_t v = vtr & 0xFCFF;
        return v != 0x10E0 && v != 0x10E1 && v != 0x1034;
    }
    case 0xB000: return true;
    default: break;
    }
    switch (d & 0xFCFF) {
    case 0x8008: case 0x800C: case 0x8010: case 0x8011: case 0x8012: case 0x8014: case 0x8015: case 0x8016:
    case 0x8017: case 0x8018: case 0x8030: case 0xD040: return true;
    default: return false;
    }
}

// Either the configured type or the reported device type is enough, so this and m_isSony can both
// be true at once.
bool CExt422::m_isPanasonic() {
    const uint32_t v = m_defVtrType & 0xFCFF;
    return v == 0x5033 || v == 0xF019 || v == 0xF030 || v == 0xF033 || (m_wDeviceType & 0xFC00) == 0xA000;
}
