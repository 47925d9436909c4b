// 9-pin driver: the settings the deck answers through value commands.
#include "ext422.h"

#include "qbcfg.h"
#include "qberr.h"
#include "tcxlat.h"
#include "zorvoutil.h"

#include <cstdio>
#include <cstring>

namespace {

// tc2Frame's return value is the frame number; the copy it writes through the pointer is not used.
// Any negative result becomes QB_FAIL, so the getters below have one failure value to pass on.
uint32_t Frames(uint32_t word, uint32_t type, uint32_t flags) {
    int32_t frame = 0;
    const int32_t r = tc2Frame(&word, (type & TCF_TYPE_MASK) | flags, &frame);
    return r < 0 ? QB_FAIL : uint32_t(r);
}

}  // namespace

// The three getters differ only in the number given to m_getTCUB. The word is read by the current
// m_tcType, so a change made in setTcType also changes how the same word converts here.
uint32_t CExt422::getTc() { return Frames(m_getTCUB(0), m_tcType, EXT422_TC); }
uint32_t CExt422::getLtcTc() { return Frames(m_getTCUB(2), m_tcType, EXT422_TC); }
uint32_t CExt422::getVitcTc() { return Frames(m_getTCUB(3), m_tcType, EXT422_TC); }

uint32_t CExt422::getTcSource(uint32_t* mask) {
    if (mask) *mask = 7;
    return m_tcSource;
}

// A source outside 1 to 7 changes nothing and still returns 0, the same answer as an accepted one.
uint32_t CExt422::setTcSource(uint32_t source) {
    if (source < 1 || source > 7) return 0;
    m_tcSource = source;
    uint8_t reply[EXT422_REPLY_ROOM];
    // Of the accepted sources only 4 has both low bits clear, so 4 sends 1 and the rest send 0;
    // source 5, for example, gives 5 & 3 = 1 and sends 0.
    Cmd(cmdTimerModeSelect)[2] = (source & 3) == 0 ? 1 : 0;
    m_sendCmd(cmdTimerModeSelect, reply);
    m_dwLastChangeMs = vsyncGetCurMs();
    return 0;
}

uint32_t CExt422::getTcType(uint32_t* mask) {
    if (mask) *mask = 0x8F;
    if (m_tcType == QB_FAIL) return 2;
    // Type 6 is the auto-detect request taken by setTcType. It is rewritten in the member itself,
    // so later users of m_tcType see 4 as well.
    if (m_tcType == 6) m_tcType = 4;
    return m_tcType;
}

// The top bit forces the change: 0x80000004 is cut to 4, kept in m_dwForceTcType and accepted even
// when m_dwAllowTcTypeChange is off. Without that bit and that permission the call returns 0 with
// nothing changed.
uint32_t CExt422::setTcType(uint32_t t) {
    if (t & 0x80000000u) {
        t &= 0x7FFFFFFFu;
        ErrOut("Force TC Type set to %d ", int(t));
        m_dwForceTcType = t;
    } else if (!m_dwAllowTcTypeChange) {
        return 0;
    }
    // The manual flag moves only when the type differs from the present one; setting the same type
    // again leaves it alone.
    if (t != m_tcType) {
        if (t == 6) {
            ErrOut("Using auto detected time code");
            m_bManualTcType = 0;
        } else {
            ErrOut("Using manually set time code %d", int(t));
            m_bManualTcType = 1;
        }
    }
    m_dwLastChangeMs = vsyncGetCurMs();
    m_tcType = t;
    // Runs after the flag and the type are stored, and before SetFrameDuration, which takes
    // whatever m_tcType holds by then.
    m_getVTRTcType();
    SetFrameDuration(m_tcType);
    return 0;
}

uint32_t CExt422::getIn() {
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_sendCmd(cmdInDataSense, reply) != 0) return QB_FAIL;
    return ReplyFrames(reply, 0x301200);
}

uint32_t CExt422::getOut() {
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_sendCmd(cmdOutDataSense, reply) != 0) return QB_FAIL;
    return ReplyFrames(reply, 0x301200);
}

// Two values are not time codes: QB_FAIL marks the in point where the deck is and returns the
// frame from its reply, and 0xFFFFFFFE resets the point. Anything else is sent as a preset. The
// last two return 1 on success.
uint32_t CExt422::setIn(uint32_t v) {
    uint8_t reply[EXT422_REPLY_ROOM];
    if (v == QB_FAIL) return m_sendCmd(cmdInPointEntry, reply) != 0 ? QB_FAIL : ReplyFrames(reply, 0x301200);
    if (v == 0xFFFFFFFEu) return m_sendCmd(cmdInFlagReset, reply) == 0 ? 1 : QB_FAIL;
    return SendTc(cmdInPreset, v, reply) == 0 ? 1 : QB_FAIL;
}

// Takes the same two special values as setIn, but marking the point returns 1 and not the marked
// frame; getOut reads it back.
uint32_t CExt422::setOut(uint32_t v) {
    uint8_t reply[EXT422_REPLY_ROOM];
    if (v == QB_FAIL) return m_sendCmd(cmdOutPointEntry, reply) == 0 ? 1 : QB_FAIL;
    if (v == 0xFFFFFFFEu) return m_sendCmd(cmdOutFlagReset, reply) == 0 ? 1 : QB_FAIL;
    return SendTc(cmdOutPreset, v, reply) == 0 ? 1 : QB_FAIL;
}

// Kept in the member and the settings only; nothing goes to the deck. setEditOff works the same
// way.
uint32_t CExt422::setEditOn(uint32_t v) {
    m_dwEditOn = v;
    WriteValue("EditOn", v);
    return 0;
}

uint32_t CExt422::setEditOff(uint32_t v) {
    m_dwEditOff = v;
    WriteValue("EditOff", v);
    return 0;
}

uint32_t CExt422::getPreroll() {
    const uint32_t frames = m_dwPreroll;
    uint8_t reply[EXT422_REPLY_ROOM];
    // The stored preroll is replaced only by a reply of the expected kind that also converts;
    // otherwise the last known count stays.
    if (m_sendCmd(cmdPreRollTimeSense, reply) == 0 && reply[1] == 0x31) {
        const uint32_t deck = ReplyFrames(reply, EXT422_TC);
        if (deck != QB_FAIL) m_dwPreroll = deck;
    }
    const double fps = vidTCFramesPerSecD(m_tcType);
    // The member counts frames while callers deal in whole seconds, with the fraction dropped: 150
    // frames at 30 per second give 5. A rate of zero gives 0 instead of a division by zero.
    return fps > 0 ? uint32_t(double(frames) / fps) : 0;
}

// Seconds become frames at the rate of the current time code type, so 5 seconds at 25 frames per
// second are stored, saved and sent as 125. A later type change does not recompute the count.
uint32_t CExt422::setPreroll(uint32_t seconds) {
    m_dwPreroll = uint32_t(double(seconds) * vidTCFramesPerSecD(m_tcType));
    WriteValue("Preroll", m_dwPreroll);
    uint8_t reply[EXT422_REPLY_ROOM];
    SendTc(cmdPrerollTimePreset, m_dwPreroll, reply);
    return 0;
}

// Nothing is sent to the deck. m_transferFromTape adds this count to the end point to decide how
// far the tape plays on.
uint32_t CExt422::setPostroll(uint32_t seconds) {
    m_dwPostroll = seconds * 30;
    WriteValue("Postroll", m_dwPostroll);
    return 0;
}

uint32_t CExt422::getAutoMode() {
    // Taken from the last status bytes held in m_status, without a command to the deck.
    m_autoMode = (m_status[3] & 0x80) ? 1 : 0;
    return m_autoMode;
}

uint32_t CExt422::setAutoMode(uint32_t m) {
    if (m == getAutoMode()) return 0;
    m_autoMode = m;
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_sendCmd(m ? cmdAutoModeOn : cmdAutoModeOff, reply) != 0) {
        m_autoMode = 0;
        return QB_FAIL;
    }
    // Copies the accepted change into the held status byte. getAutoMode derives its answer from
    // that bit, so without this it would go back to the old mode until the status was next read.
    if (m) m_status[3] |= 0x80;
    else m_status[3] &= 0x7F;
    return 0;
}

// Reads the deck's edit preset: reply byte 2 selection, byte 3 audio.
bool CExt422::EditPresetSense(uint8_t* reply) {
    if (m_checkDevice(true) != 0) return false;
    // Cmd returns the stored command bytes, which are patched in place and keep their values
    // between calls, so the bytes that matter are set each time. In the 9-pin protocol the low
    // half of the first byte counts the data bytes: 0x61 carries one.
    uint8_t* c = Cmd(cmdEditPresetSense);
    c[0] = 0x61;
    c[2] = 2;
    return m_sendCmd(c, reply) == 0;
}

uint32_t CExt422::getAudEdit(uint32_t*) {
    uint8_t reply[EXT422_REPLY_ROOM];
    return EditPresetSense(reply) ? reply[3] : QB_FAIL;
}

uint32_t CExt422::getVidEdit(uint32_t*) {
    uint8_t reply[EXT422_REPLY_ROOM];
    // Bit 4 alone holds the video selection, so a reply byte of 0x10 gives 1.
    return EditPresetSense(reply) ? (reply[2] >> 4) & 1 : QB_FAIL;
}

// A channel selection always carries both video and audio. The two setters below therefore read
// the other half from the deck first and send it back with the new one.
uint32_t CExt422::SelectEdit(uint32_t video, uint32_t audio) {
    MEDIACMD b;
    MediaCmdInit(&b);
    b.dwCmd = MCMD_CHANNEL_SELECT;
    b.dwFlags = MCF_CHANNELS;
    b.dwVideoChannels = video;
    b.dwAudioChannels = audio;
    return m_ChanSelect(&b);
}

uint32_t CExt422::setAudEdit(uint32_t a) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    return SelectEdit(getVidEdit(nullptr), a);
}

uint32_t CExt422::setVidEdit(uint32_t v) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    return SelectEdit(v, getAudEdit(nullptr));
}

// The arguments work both ways: a nonzero value on entry asks for that item and is overwritten,
// while a null pointer or a zero is left alone.
uint32_t CExt422::getChannelsExist(uint32_t* video, uint32_t* audio, uint32_t* info) {
    if (audio && *audio) *audio = getAudChan();
    if (video && *video) *video = getVidChan();
    if (info && *info) *info = QB_FAIL;
    return 1;
}

uint32_t CExt422::setEditMode(uint32_t m) {
    m_dwEditMode = m;
    // A nonzero mode is only remembered, for m_transferToTape to act on. Mode 0 also clears the
    // deck's edit preset, and if that fails the member still holds 0.
    if (m) return 1;
    uint8_t* c = Cmd(cmdEditPreset);
    c[0] = 0x41;
    c[2] = 0;
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_sendCmd(c, reply) == 0) return 1;
    ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(vExtValCmd): %s\n\r", "Set edit preset failed");
    return QB_FAIL;
}

uint32_t CExt422::getRecInhibit() {
    m_getMode();
    // A set status bit answers at once; only when it is clear is the deck asked with a separate
    // command.
    if (m_status[8] & 0x01) return 1;
    uint8_t reply[EXT422_REPLY_ROOM];
    return m_sendCmd(cmdRecordInhibitSense, reply) != 0 ? QB_FAIL : reply[3];
}

uint32_t CExt422::setRecInhibit(uint32_t v) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    // 1 and 0 go out as they are and any other value goes out as 0xFF, so 5 is sent as 0xFF.
    return SendByte(cmdRecordInhibit, v == 1 ? 1 : v == 0 ? 0 : 0xFF) == 0 ? 1 : QB_FAIL;
}

uint32_t CExt422::setVidRefDisable(uint32_t v) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t reply[EXT422_REPLY_ROOM];
    // Hands back the send result itself, so 0 means success here, where setRecInhibit returns 1.
    return m_sendCmd(v ? cmdVideoRefDisableOff : cmdVideoRefDisableOn, reply);
}

uint32_t CExt422::setVidInSelect(uint32_t, uint32_t kind) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    switch (kind) {
    // The accepted kinds all send the same byte 0. An unlisted kind returns 0 without a command,
    // the same answer as a failed send.
    case 0: case 1: case 2: case 4: case 8: case 16: return SendByte(cmdVideoInSelect, 0) == 0 ? 1 : 0;
    default: return 0;
    }
}

uint32_t CExt422::getVidOutSubCarrier(uint32_t, uint32_t*, uint32_t*) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t* c = Cmd(cmdSignalControlSense);
    c[3] = 2;
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_sendCmd(c, reply) != 0) return QB_FAIL;
    // The reply holds the value low byte first: 04 03 02 01 gives 0x01020304. The casts come
    // before the shifts because a byte of 0x80 or more shifted by 24 would not fit a signed int.
    return uint32_t(reply[2]) | uint32_t(reply[3]) << 8 | uint32_t(reply[4]) << 16 | uint32_t(reply[5]) << 24;
}

uint32_t CExt422::setVidOutSubCarrier(uint32_t, uint32_t value) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t* c = Cmd(cmdOutputSCPhase);
    c[2] = uint8_t(value);
    c[3] = 0;
    // Only a zero phase has a framing the deck takes.
    if (value != 0) return QB_FAIL;
    // A zero phase is sent with no data bytes, which 0x40 states.
    c[0] = 0x40;
    uint8_t reply[EXT422_REPLY_ROOM];
    const uint32_t r = m_sendCmd(c, reply);
    // Restores the two-byte form, since the stored command outlives this call.
    c[0] = 0x42;
    return r == 0 ? 1 : QB_FAIL;
}

uint32_t CExt422::setCompRateRatio(uint32_t r) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t* c = Cmd(cmdSetCompRate);
    // Shares its stored command with setCompRateSize, which sends one data byte under 0xA1. Each
    // sets the first byte itself and so does not depend on which ran last.
    c[0] = 0xA4;
    for (int i = 0; i < 4; ++i) c[2 + i] = uint8_t(r >> (8 * i));
    uint8_t reply[EXT422_REPLY_ROOM];
    return m_sendCmd(c, reply) == 0 ? 1 : QB_FAIL;
}

uint32_t CExt422::setCompRateSize(uint32_t n) {
    if (m_checkDevice(true) != 0) return QB_FAIL;
    uint8_t* c = Cmd(cmdSetCompRate);
    c[0] = 0xA1;
    c[2] = uint8_t(n);
    uint8_t reply[EXT422_REPLY_ROOM];
    return m_sendCmd(c, reply) == 0 ? 1 : QB_FAIL;
}

uint32_t CExt422::getSysTime(uint32_t* ms, uint32_t*) {
    if (ms) {
        // Rounds the time down to a whole number of 33 ms steps since the last status update: with
        // last 1000 and now 1100, 100 % 33 is 1 and the result is 1099. Without a status block the
        // current time is returned as it is.
        const uint32_t now = vsyncGetCurMs(), last = m_pStatus ? m_pStatus->LastUpdateMs() : now;
        *ms = now - ((now - last) % 33);
    }
    return 0;
}

uint32_t CExt422::getSignalFormat(uint32_t* kind, char*) {
    switch (m_tcType) {
    case 1: case 128: case 132: if (kind) *kind = 64; return 1;
    case 8: case 16: if (kind) *kind = 2; return 0x11A04219u;
    default: if (kind) *kind = 1; return 0x1120421Du;
    }
}

uint32_t CExt422::getVtrType(char* text) {
    // The caller's buffer needs at least 8 bytes, the terminator included.
    if (text) std::strcpy(text, "Sony422");
    return uint32_t(m_wDeviceType) | 0x10000u;
}

uint32_t CExt422::getZorvoVersion(char* text) {
    if (text) std::snprintf(text, ZORVO_TEXT_SIZE, "%d.%d.%d", 4, 0, 142);
    return 1;
}

uint32_t CExt422::getMEVersion(char* text) {
    if (text) std::strcpy(text, "1.0.0LE");
    return 1;
}

uint32_t CExt422::getZorvoType(char* text) {
    if (text) std::strcpy(text, "Ext Sony VTR 422");
    return 0;
}

uint32_t CExt422::getZorvoChannelName(char* text, uint32_t) {
    if (text) std::snprintf(text, ZORVO_TEXT_SIZE, "Ext. %d on Com %d ", int(m_dwChannel), int(m_dwComPort));
    return 0;
}

uint32_t CExt422::getZorvoChannelType(char* text) {
    if (!text) return 0;
    const uint32_t d = m_wDeviceType;
    const char* tv = (d & 0x0100) ? "PAL" : "NTSC";
    const char* family = nullptr;
    // The top hex digit picks the entry and bit 0x0100 the TV standard, so 0x2100 takes the 0x2000
    // entry with PAL and 0x2000 the same entry with NTSC.
    switch (d & 0xF000) {
    case 0x0000:
        if ((d & 0xF0FF) == 0x60) std::snprintf(text, ZORVO_TEXT_SIZE, "Sony %s BVH-3100", tv);
        else if ((d & 0xF0FF) == 0x10) std::snprintf(text, ZORVO_TEXT_SIZE, "Sony %s BVH-2000", tv);
        else std::snprintf(text, ZORVO_TEXT_SIZE, "Sony %s  (%04X)", tv, d);
        return 0;
    case 0x1000: family = "Sony %s BVU (%04X)"; break;
    case 0x2000: family = "Sony %s BVW (%04X)"; break;
    case 0x3000: family = "Sony %s DVR (%04X)"; break;
    case 0x4000: family = "Sony %s D2 (%04X)"; break;
    case 0x7000: family = "Pan %s BVU (%04X)"; break;
    case 0x8000: family = "Sony %s EVO (%04X)"; break;
    case 0xB000: family = "Sony %s DBeta (%04X)"; break;
    case 0xA000:
        std::snprintf(text, ZORVO_TEXT_SIZE, (d & 0xFF00) == 0xAA00 ? "ASC DDR (%04X)" : "Panasonic (%04X)", d);
        return 0;
    case 0xF000: std::snprintf(text, ZORVO_TEXT_SIZE, "JVC (%04X)", d); return 0;
    default: std::snprintf(text, ZORVO_TEXT_SIZE, "Sony (%04X)", d); return 0;
    }
    // The family formats all take the TV standard and then the type. An entry with other arguments
    // has to write the text itself and return, as 0xA000 does.
    std::snprintf(text, ZORVO_TEXT_SIZE, family, tv, d);
    return 0;
}

uint32_t CExt422::getAudInSelect(uint32_t, uint32_t* v) {
    if (v) *v = 32;
    return QB_FAIL;
}

uint32_t CExt422::getAudOutSelect(uint32_t, uint32_t* v) {
    if (v) *v = 32;
    return QB_FAIL;
}

// ---- clips: the clip list is never read (see m_clipList) ----

namespace {

// Brings a name to exactly 8 characters: "CLIP1" gains three spaces and a longer name is cut.
// arData needs a ninth byte for the terminator.
void PadName(MEDIACMD* cmd) {
    char* name = reinterpret_cast<char*>(cmd->arData);
    const size_t n = strnlen(name, 8);
    std::memset(name + n, ' ', 8 - n);
    name[8] = 0;
}

}  // namespace

uint32_t CExt422::getGetNextClip(char* text, MEDIACMD* cmd) {
    // While the caller is only asking whether the value is supported, the capability flag is the
    // answer and cmd is not touched.
    if (m_lastCmd[0] == MCMD_VALUE_SUPPORTED) return m_bClipCapable;
    if (!m_bClipCapable || !cmd) return QB_FAIL;
    // A missing, empty or all-blank name restarts the list; any other name continues it.
    const bool first = !text || !text[0] || std::strncmp(text, "        ", 8) == 0;
    if (m_clipList(reinterpret_cast<char*>(cmd->arData), first ? 1 : 0) == 0) {
        cmd->dwStart = 0;
        cmd->dwFlags = MCF_DATA;
        PadName(cmd);
        return 1;
    }
    // Clears the block when there is no clip, so no earlier name or position is taken for a
    // result.
    cmd->dwFlags = 0;
    cmd->dwPosition = 0;
    cmd->arData[0] = 0;
    return QB_FAIL;
}

uint32_t CExt422::getFirstClip(char*, MEDIACMD* cmd) {
    if (m_lastCmd[0] == MCMD_VALUE_SUPPORTED) return m_bClipCapable;
    if (!cmd) return QB_FAIL;
    if (m_clipList(reinterpret_cast<char*>(cmd->arData), 1) == 0) {
        cmd->dwFlags = MCF_DATA;
        PadName(cmd);
        return 1;
    }
    cmd->dwFlags = 0;
    cmd->dwPosition = 0;
    return QB_FAIL;
}

uint32_t CExt422::getNextClip(char*, MEDIACMD* cmd) {
    if (!cmd || m_clipList(reinterpret_cast<char*>(cmd->arData), 0) != 0) return QB_FAIL;
    cmd->dwFlags = MCF_DATA;
    return 1;
}

uint32_t CExt422::getClipInfo(char*, MEDIACMD* cmd) {
    if (!m_bClipCommands || !cmd) return QB_FAIL;
    cmd->dwPosition = 1;
    cmd->dwStart = 0;
    cmd->dwEnd = 0;
    uint8_t reply[EXT422_REPLY_ROOM];
    // With no name given, the deck's current clip is looked up and its 8 characters are used for
    // the length request.
    if (cmd->arData[0] == 0 || cmd->arData[0] == ' ') {
        if (m_sendCmd(cmdListCurId, reply) == 0) std::memcpy(cmd->arData, reply + 2, 8);
    }
    uint8_t* c = Cmd(cmdClipLengthReq);
    // 0xA8 announces the 8 name bytes; the stored command gets its 0xA0 back after the send.
    c[0] = 0xA8;
    std::memcpy(c + 2, cmd->arData, 8);
    const uint32_t r = m_sendCmd(c, reply);
    c[0] = 0xA0;
    // Any other reply counts as no length: the result is 0, with dwEnd left at the 0 set above.
    if (r != 0 || reply[0] != 0x84 || reply[1] != 0x17) return 0;
    cmd->dwEnd = ReplyFrames(reply, EXT422_TC);
    return cmd->dwEnd;
}

uint32_t CExt422::getClipMode() {
    if (m_bClipCommands) {
        char scratch[EXT422_REPLY_ROOM] = {};
        if (m_clipList(scratch, 1) != 0) return QB_FAIL;
        // Tested a second time because the flag may no longer be set after m_clipList has run. The
        // answers match setClipMode's argument: 0 with clip commands in use, 1 without.
        if (m_bClipCommands) return m_checkDevice(true) == 0 ? 0 : QB_FAIL;
    }
    return m_checkDevice(true) == 0 ? 1 : QB_FAIL;
}

uint32_t CExt422::setClipMode(uint32_t m) {
    if (m) {
        m_bClipCommands = false;
        return 0;
    }
    // Clip commands are turned on only if the deck answers a trial list request, which has no
    // buffer to fill.
    const bool ok = m_clipList(nullptr, 0) == 0;
    m_bClipCommands = ok;
    return ok ? 1 : 0;
}
