// 9-pin driver: record, edit presets, in and out points and auto edit.
#include "ext422.h"

#include "qberr.h"
#include "tcxlat.h"

#include <cstring>

// Turns record, edit preset, edit point and preroll requests into deck frames by patching the
// channel's templates and sending them. SendTc and SendByte are the building blocks for frames
// with a timecode or a single data byte. The methods that the engine calls begin with
// m_checkDevice(true) and return QB_FAIL if it fails. m_record either sends the plain record
// command or sets an edit preset and passes both points to m_edit, which has to place them before
// it starts the edit. Several choices rest on m_status as last stored, without asking the deck
// again.
uint32_t CExt422::SendTc(Ext422Cmd id, uint32_t frame, uint8_t* reply) {
    uint8_t* c = Cmd(id);
    // The command group in the high bits stays and the data count becomes 4, whatever an earlier
    // use left: 0x40 turns into 0x44.
    c[0] = uint8_t((c[0] & 0xF0) | 4);
    // Fills c[2] to c[5], frames first, so 01:02:03:04 goes out as 04 03 02 01. The timecode type
    // has to match the deck's or the same frame number lands on another timecode.
    tc2String(frame, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, c + 2);
    return m_sendCmd(c, reply);
}

// Changes the first data byte and leaves the header alone, so it suits templates that carry one
// data byte. The result is that of m_sendCmd.
uint32_t CExt422::SendByte(Ext422Cmd id, uint8_t value) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t reply[EXT422_REPLY_ROOM];
    Cmd(id)[2] = value;
    return m_sendCmd(id, reply);
}

// Goes from the widest channel form to narrower ones until the deck accepts one. Refusals do not
// reach the caller: once the device check has passed, the result is 0.
uint32_t CExt422::m_setEdit(uint32_t video, uint32_t audio, uint32_t info) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t reply[EXT422_REPLY_ROOM];
    uint8_t* p = Cmd(cmdEditPreset);
    // The low bits of header decide how many of the three bytes are sent. They are rewritten for
    // each try because m_sendCmd puts the checksum right behind the data, which for 0x41 is on top
    // of p[3].
    auto send = [&](uint8_t header, uint8_t d0, uint8_t d1, uint8_t d2) {
        p[0] = header;
        p[2] = d0;
        p[3] = d1;
        p[4] = d2;
        return m_sendCmd(p, reply) == 0;
    };
    if (video == QB_FAIL && audio == QB_FAIL && info == QB_FAIL) {
        send(0x41, 0x20, 0, 0);
        return 0;
    }
    if (video == 0 && audio == 0 && info == 0) {
        send(0x41, 0x00, 0, 0);
        return 0;
    }
    // The two low audio channels go in bits 0 and 1 and video in bit 4: video 1 with audio 0x0F
    // gives 0x53, and the audio mask follows in the next byte.
    const uint8_t d = uint8_t((audio & 3) | ((video & 1) << 4) | 0x40);
    bool set = false;
    if (m_isSony()) {
        // The mask ignores bits 8 and 9, so 0x20A0, 0x21A0, 0x22A0 and 0x23A0 all match.
        if ((m_wDeviceType & 0xFCFF) == 0x20A0) set = send(0x43, d, uint8_t(audio), uint8_t((audio >> 8) & 0x0F));
        if (!set) {
            set = send(0x42, d, uint8_t(audio), 0);
            if (!set) set = send(0x42, d, uint8_t(audio & 0x0F), 0);
            if (!set && !(set = send(0x42, d, uint8_t(audio & 0x0F), 0))) Ext422Warn("Unable to set edit preset on sony v3, 2 or 1");
        }
    } else {
        // Channels above the eighth need a third data byte. For 0xFFFF the deck is offered FF FF
        // first and then FF 0F, which is twelve channels.
        if (audio > 0xFF) {
            set = send(0x43, d, uint8_t(audio), uint8_t(audio >> 8));
            if (!set) set = send(0x43, d, uint8_t(audio), uint8_t((audio >> 8) & 0x0F));
        }
        if (!set && audio > 3) {
            set = send(0x42, d, uint8_t(audio), 0);
            if (!set) set = send(0x42, d, uint8_t(audio & 0x0F), 0);
        }
    }
    const bool deckShows = (m_status[5] & 0x40) && bool(m_status[5] & 0x10) == bool(video & 1);
    if (!(deckShows && set)) {
        p[0] = 0x41;
        p[2] = d;
    }
    return 0;
}

uint32_t CExt422::m_record(uint32_t in, uint32_t out) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    // Jobs still queued could go on steering the transport during the recording.
    ClearJobs();
    MEDIACMD* s = Status();
    uint8_t reply[EXT422_REPLY_ROOM];
    // No edit is set up when clip commands are in use, when neither point is given, or when the
    // out point is where the deck already stands.
    if (m_bClipCommands || (in == MEDIACMD_NONE && out == MEDIACMD_NONE) || (s && out == s->dwPosition))
        return m_sendCmd(cmdRecord, reply) != 0 ? 1 : 0;
    uint8_t* p = Cmd(cmdEditPreset);
    // m_setEdit may have left a longer header in this template.
    p[0] = 0x41;
    // Repeats the selection the deck last reported: a status byte of 0x13 or 0x53 gives 0x53.
    p[2] = m_dwEditMode == 2 ? 0x20 : uint8_t((m_status[5] & 0x1F) + 0x40);
    if (m_sendCmd(p, reply) != 0) {
        Ext422Warn("Set edit preset failed");
        return QB_FAIL;
    }
    if (m_dwEditMode == 2 && SendTc(cmdTimeCodePreset, in, reply) != 0) Ext422Warn("Set Timecode preset failed");
    if (!m_dwDisableAutoEdit && in != MEDIACMD_NONE && out != MEDIACMD_NONE)
        // A refused edit is reported: nothing was recorded.
        return m_edit(in, out, 0) == 0 ? 0 : QB_FAIL;
    return 0;
}

// A point that is not passed in may already be set in the deck, which its bit in status byte 3
// shows. With neither, the deck is stopped and the edit refused.
uint32_t CExt422::m_edit(uint32_t in, uint32_t out, uint32_t preview) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t reply[EXT422_REPLY_ROOM];
    struct Point {
        uint32_t frame;
        Ext422Cmd preset;
        uint8_t bit;
        const char *failed, *missing;
    } points[2] = {{in, cmdInPreset, 0x01, "Edit - Set in point failed", "Edit - no in point specified or set"},
                   {out, cmdOutPreset, 0x02, "Edit - Set out point failed", "Edit - no out point specified or set"}};
    for (const Point& p : points) {
        if (p.frame != MEDIACMD_NONE) {
            if (SendTc(p.preset, p.frame, reply) != 0 || reply[1] != 0x01) {
                Ext422Warn(p.failed);
                return QB_FAIL;
            }
        } else if (!(m_status[3] & p.bit)) {
            Ext422Warn(p.missing);
            m_stop(MEDIACMD_NONE);
            return QB_FAIL;
        }
    }
    // Just the value 1 previews; with another value the deck performs the edit and changes the
    // tape.
    if (m_sendCmd(preview == 1 ? cmdPreview : cmdAutoEdit, reply) != 0) {
        Ext422Warn(preview == 1 ? "Preview transmit failed" : "Edit transmit failed");
        return QB_FAIL;
    }
    return 0;
}

uint32_t CExt422::m_prepRecord(char* name, uint32_t in, uint32_t out) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t reply[EXT422_REPLY_ROOM];
    if (out != 0 && out != MEDIACMD_NONE && m_sendCmd(cmdMaxContigStorage, reply) == 0 && reply[1] == 0x1C) {
        const uint32_t most = ReplyFrames(reply, EXT422_TC);
        if (most != 0xFFFFFFFFu && most > out) out = most;
    }
    MEDIACMD* s = Status();
    // Without a name the clip already in the status is used, and without a status an empty one.
    const char* clip = name && name[0] ? name : (s ? reinterpret_cast<const char*>(s->arData) : "");
    const bool withIn = in != 0 && in != MEDIACMD_NONE;
    uint8_t* c = Cmd(cmdRcdCueWData);
    // Clears the rest of an earlier, longer name and pads a short one with zeros.
    std::memset(c + 2, 0, EXT422_FRAME_ROOM - 2);
    uint8_t* at = c + 2;
    if (withIn) {
        // Twelve data bytes: four of timecode and eight of name. Without an in point the name
        // stands alone and the count is 8.
        c[0] = 0xAC;
        tc2String(in, (m_tcType & TCF_TYPE_MASK) | EXT422_TC, at);
        at += 4;
    } else {
        c[0] = 0xA8;
    }
    std::memcpy(at, clip, strnlen(clip, 8));
    if (m_sendCmd(c, reply) != 0) return 1;
    if (in < out && out != MEDIACMD_NONE) SendTc(cmdOutPreset, out, reply);
    // The status takes the new name after the deck has accepted the cue; clearing nine bytes keeps
    // it terminated.
    if (s && name) {
        std::memset(s->arData, 0, 9);
        std::memcpy(s->arData, name, strnlen(name, 8));
    }
    return 0;
}

// The argument is not used; the distance is m_dwPreroll, so position 300 with a preroll of 150
// cues to 150. Timer mode and timecode source are switched for the cue and put back afterwards,
// and the result is 0 even if a step was refused.
uint32_t CExt422::m_preroll(uint32_t) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    const uint32_t source = m_tcSource;
    setTcSource(4);
    uint8_t reply[EXT422_REPLY_ROOM];
    Cmd(cmdTimerModeSelect)[2] = 1;
    m_sendCmd(cmdTimerModeSelect, reply);
    // The position has to be read again after the switch, since the cue point is worked out from
    // it.
    m_getTime(nullptr);
    MEDIACMD* s = Status();
    m_pause(s ? s->dwPosition - m_dwPreroll : 0, true);
    if (source != m_tcSource) setTcSource(source);
    if (source & 3) {
        Cmd(cmdTimerModeSelect)[2] = 0;
        m_sendCmd(cmdTimerModeSelect, reply);
    }
    // Brings the status position back to the caller's own time source.
    m_getTime(nullptr);
    return 0;
}

// Hands on the result of m_sendCmd, so a refusal is QB_FAIL and a missing answer is 1.
uint32_t CExt422::m_EditOn() {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t reply[EXT422_REPLY_ROOM];
    return m_sendCmd(cmdEditOn, reply);
}

uint32_t CExt422::m_EditOff() {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t reply[EXT422_REPLY_ROOM];
    return m_sendCmd(cmdEditOff, reply);
}
