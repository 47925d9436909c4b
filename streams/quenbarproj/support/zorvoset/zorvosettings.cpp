/*
 * Supplies the base behaviour of the settings object: operations without one answer QB_FAIL, and
 * the rest keep a value in a member, forward to a related operation or return a fixed answer.
 * Aliases form chains, so the setting at the end of a chain decides for all of them. Many members
 * used here are the ones that m_accessRegSettings loads and saves; the setters change the object
 * alone and write nothing to the store. Return conventions differ: depending on the setter,
 * success is 0, 1 or the value itself, so callers cannot test them all alike.
 */
#include "zorvosettings.h"

#include <cstdio>
#include <cstring>

#include "dsync.h"
#include "qberr.h"
#include "qbos.h"

namespace {

// Copies at most size - 1 characters and always ends the text, so size must be at least 1. A null
// source empties the target and a null target is ignored.
void CopyText(char* to, const char* from, size_t size) {
    if (!to) return;
    if (!from) {
        to[0] = 0;
        return;
    }
    size_t n = strnlen(from, size - 1);
    // memmove allows the two buffers to overlap, for instance when a caller hands back a pointer
    // into the same text.
    memmove(to, from, n);
    to[n] = 0;
}

// Left edge and width are rounded down to even numbers, while top and height stay as given. With x
// = 101 and width = 75, left is 100 and right is 174. Right and bottom lie just past the area, so
// GetArea recovers the sizes by subtraction.
uint32_t SetArea(ZorvoArea& a, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    a.left = x & ~1u;
    a.top = y;
    a.right = a.left + (width & ~1u);
    a.bottom = y + height;
    return 1;
}

// Returns the left edge. Each other value is written only if its pointer is given and the variable
// holds something nonzero on entry, so a caller must preset the ones it wants.
uint32_t GetArea(const ZorvoArea& a, uint32_t* top, uint32_t* width, uint32_t* height) {
    if (top && *top) *top = a.top;
    if (width && *width) *width = a.right - a.left;
    if (height && *height) *height = a.bottom - a.top;
    return a.left;
}

}  // namespace

CZorvoSettings::CZorvoSettings() {
    memset(m_userData, 0, sizeof(m_userData));
    // A used slot keeps its time of storing in dwSubCmd, so QB_FAIL there marks a slot that has
    // not been written yet.
    for (MEDIACMD& slot : m_userData) slot.dwSubCmd = QB_FAIL;
}

CZorvoSettings::~CZorvoSettings() = default;

// Operations without a base behaviour: "not supported".
#define QB_SETTING_NONE(name, params) \
    uint32_t CZorvoSettings::name params { return QB_FAIL; }
// OWN entries expand to nothing because their bodies are written by hand. An operation that gets a
// body here must be listed as OWN, or it would be defined twice.
#define QB_SETTING_OWN(name, params)
// Pastes the kind onto the macro name, so each line of the list picks one of the two expansions
// above.
#define QB_SETTING(kind, name, params) QB_SETTING_##kind(name, params)
#include "zorvosettings.def"
#undef QB_SETTING
#undef QB_SETTING_OWN
#undef QB_SETTING_NONE

// Time code and user bits: each alias goes through the virtual table so a
// driver overriding the plain form serves all of them.
uint32_t CZorvoSettings::getUb() { return m_ub; }
uint32_t CZorvoSettings::setUb(uint32_t v) {
    m_ub = v;
    return 0;
}
// The chain runs from VITC to LTC to the plain form. An override of the LTC function therefore
// also changes what VITC callers get, while the plain form stays as it was.
uint32_t CZorvoSettings::getLtcTc() { return getTc(); }
uint32_t CZorvoSettings::setLtcTc(uint32_t v) { return setTc(v); }
uint32_t CZorvoSettings::getVitcTc() { return getLtcTc(); }
uint32_t CZorvoSettings::setVitcTc(uint32_t v) { return setLtcTc(v); }
uint32_t CZorvoSettings::getLtcUb() { return getUb(); }
uint32_t CZorvoSettings::setLtcUb(uint32_t v) { return setUb(v); }
uint32_t CZorvoSettings::getVitcUb() { return getLtcUb(); }
uint32_t CZorvoSettings::setVitcUb(uint32_t v) { return setLtcUb(v); }
uint32_t CZorvoSettings::getTcSource(uint32_t* mask) {
    // The mask is the same whatever source is set.
    if (mask) *mask = 7;
    return m_tcSource;
}
uint32_t CZorvoSettings::setTcSource(uint32_t v) {
    // Any value is stored as it comes. The range check is in m_accessRegSettings, which replaces a
    // source above 7 with 4.
    m_tcSource = v;
    return 0;
}
// Only the return value carries the type; the pointer is not written.
uint32_t CZorvoSettings::getTcType(uint32_t*) { return m_tcType; }
uint32_t CZorvoSettings::setTcType(uint32_t v) {
    m_tcType = v;
    return 0;
}

// Positions and roll times.
uint32_t CZorvoSettings::getStart(uint32_t*) { return 0; }
// From here to the play delay, the base keeps no positions: getters answer 0, and setters report 0
// but drop the value. A set followed by a get therefore does not return what was set.
uint32_t CZorvoSettings::getEnd(uint32_t*) { return 0; }
uint32_t CZorvoSettings::getLastOut() { return 0; }
uint32_t CZorvoSettings::setLastOut(uint32_t) { return 0; }
uint32_t CZorvoSettings::getEditOn() { return 0; }
uint32_t CZorvoSettings::setEditOn(uint32_t) { return 0; }
uint32_t CZorvoSettings::getEditOff() { return 0; }
uint32_t CZorvoSettings::setEditOff(uint32_t) { return 0; }
uint32_t CZorvoSettings::getPlayDelay() { return 0; }
uint32_t CZorvoSettings::setPlayDelay(uint32_t) { return 0; }
// Fixed at 5, with no setter body written here.
uint32_t CZorvoSettings::getPreroll() { return 5; }
uint32_t CZorvoSettings::getPostroll() { return 5; }
uint32_t CZorvoSettings::getAutoMode() { return m_autoMode; }
uint32_t CZorvoSettings::setAutoMode(uint32_t v) {
    m_autoMode = v;
    return 0;
}

// Time-code presets.
#define QB_STORED(name, member)                          \
    uint32_t CZorvoSettings::get##name() { return member; } \
    uint32_t CZorvoSettings::set##name(uint32_t v) {     \
        member = v;                                      \
        return 0;                                        \
    }
// Each line produces a getter and a setter. These setters return 0, unlike the QB_KEPT ones
// further down, which return the new value.
QB_STORED(LtcTcPreset, m_ltcTcPreset)
QB_STORED(LtcUbPreset, m_ltcUbPreset)
QB_STORED(VitcTcPreset, m_vitcTcPreset)
QB_STORED(VitcUbPreset, m_vitcUbPreset)
#undef QB_STORED

// Frame data and time-code options.
uint32_t CZorvoSettings::getFrameData(MEDIACMD* cmd) {
    // Both positions are cleared although the call fails, so a caller that reads them anyway does
    // not find its own old values.
    if (cmd) cmd->dwPosition = cmd->dwEnd = 0;
    return QB_FAIL;
}
uint32_t CZorvoSettings::getKeyCode(uint32_t* a, uint32_t* b) {
    // The outputs are set to 0 even though the answer is QB_FAIL; getInkCode does the same.
    if (a) *a = 0;
    if (b) *b = 0;
    return QB_FAIL;
}
uint32_t CZorvoSettings::getInkCode(uint32_t* a, uint32_t* b) {
    if (a) *a = 0;
    if (b) *b = 0;
    return QB_FAIL;
}
uint32_t CZorvoSettings::getHeadsAndTails() { return 0; }
uint32_t CZorvoSettings::getDisableTimecode(uint32_t* v) {
    if (v) *v = 0;
    return 0;
}
uint32_t CZorvoSettings::getMetaData(uint32_t, uint32_t*, char* text) {
    // The text is emptied so that a caller who prints it despite the failure shows nothing old.
    if (text) text[0] = 0;
    return QB_FAIL;
}

// Audio.
uint32_t CZorvoSettings::getAudInSelect(uint32_t, uint32_t* v) {
    // The same number is returned and stored, so callers may use either; getAudOutSelect answers
    // alike.
    if (v) *v = 32;
    return 32;
}
uint32_t CZorvoSettings::getAudOutSelect(uint32_t, uint32_t* v) {
    if (v) *v = 32;
    return 32;
}
uint32_t CZorvoSettings::getAudLtcEnable() { return 0; }
uint32_t CZorvoSettings::getAudInLtcChannel(uint32_t*) { return 0; }
uint32_t CZorvoSettings::getAudOutLtcChannel(uint32_t*) { return 0; }
uint32_t CZorvoSettings::getAudDtmfEnable() { return 0; }
uint32_t CZorvoSettings::getAudInDtmfChannel(uint32_t*) { return 0; }
uint32_t CZorvoSettings::getAudOutDtmfChannel(uint32_t*) { return 0; }

// Compression-channel parameters are the MPEG parameters of the same name.
#define QB_COMPCH(p)                                                                              \
    uint32_t CZorvoSettings::setCompCh##p(uint32_t ch, uint32_t v) { return setMpeg##p(ch, v); } \
    uint32_t CZorvoSettings::getCompCh##p(uint32_t ch, uint32_t* v) { return getMpeg##p(ch, v); }
// Each line produces a setter and a getter that pass channel and value on unchanged:
// setCompChMuxRate(2, v) is setMpegMuxRate(2, v). Changing the MPEG function is enough to change
// both names.
QB_COMPCH(VerticalRes)
QB_COMPCH(HorizontalRes)
QB_COMPCH(ChromaFormat)
QB_COMPCH(DCPrecision)
QB_COMPCH(AspectRatio)
QB_COMPCH(Standard)
QB_COMPCH(LanguageCode)
QB_COMPCH(CCFormat)
QB_COMPCH(ConcealmentVector)
QB_COMPCH(ClosedGop)
QB_COMPCH(AdjustGopTC)
QB_COMPCH(AltCoEffTable)
QB_COMPCH(NonLinearQuant)
QB_COMPCH(MuxRate)
QB_COMPCH(AudPacketSize)
QB_COMPCH(VidPacketSize)
QB_COMPCH(AudioStreamID)
QB_COMPCH(VideoStreamID)
QB_COMPCH(AudioStreamPID)
QB_COMPCH(VideoStreamPID)
QB_COMPCH(AllowSettings)
#undef QB_COMPCH

uint32_t CZorvoSettings::setMpegAllowSettings(uint32_t, uint32_t v) {
    // One value serves every channel, since the channel number is ignored. The getter hands it
    // back through its return value and leaves its pointer untouched.
    m_mpegAllowSettings = v;
    return 0;
}
uint32_t CZorvoSettings::getMpegAllowSettings(uint32_t, uint32_t*) { return m_mpegAllowSettings; }
// Success is reported as 1 here, not 0.
uint32_t CZorvoSettings::setChannelChangeMs(uint32_t v) {
    m_channelChangeMs = v;
    return 1;
}
uint32_t CZorvoSettings::getChannelChangeMs() { return m_channelChangeMs; }

// Signal format and compression: the GOP values are not known here.
#define QB_UNKNOWN2(name)                                     \
    uint32_t CZorvoSettings::name(uint32_t* a, uint32_t* b) { \
        if (a) *a = QB_FAIL;                                  \
        if (b) *b = QB_FAIL;                                  \
        return QB_FAIL;                                       \
    }
// These getters store QB_FAIL in the outputs as well as returning it, so an unknown value cannot
// be mistaken for a real 0.
QB_UNKNOWN2(getCompGOPSize)
QB_UNKNOWN2(getCompIFactor)
QB_UNKNOWN2(getCompBFactor)
QB_UNKNOWN2(getCompPFactor)
QB_UNKNOWN2(getCompRefPeriod)
#undef QB_UNKNOWN2

// Files, recording and deck options.
uint32_t CZorvoSettings::getSortMode(uint32_t* v) {
    if (v) *v = 0;
    return QB_FAIL;
}
uint32_t CZorvoSettings::getDelInhibit() { return m_delInhibit; }
uint32_t CZorvoSettings::setDelInhibit(uint32_t v) {
    // Exactly 1 switches the inhibit on; any other number, such as 2, switches it off.
    // setInsInhibit follows the same rule.
    m_delInhibit = v == 1 ? 1 : 0;
    return 1;
}
uint32_t CZorvoSettings::getInsInhibit() { return m_insInhibit; }
uint32_t CZorvoSettings::setInsInhibit(uint32_t v) {
    m_insInhibit = v == 1 ? 1 : 0;
    return 1;
}
uint32_t CZorvoSettings::getDSyncMs() { return vsyncGetCurMs(); }
uint32_t CZorvoSettings::setSerialEditMode(uint32_t) { return 0; }
uint32_t CZorvoSettings::getSerialEditMode() { return 0; }

// Stores a command's positions, channels and text in the slot chosen by dwSubCmd, where 3000 is
// slot 0 and 3002 is slot 2. On success it returns the position, so a stored position equal to
// QB_FAIL looks like a failure.
uint32_t CZorvoSettings::setUserData(MEDIACMD* cmd) {
    // The test against 3000 must come first: the subtraction is unsigned and would wrap round to a
    // huge number for smaller values.
    if (!cmd || cmd->dwSubCmd < 3000 || cmd->dwSubCmd - 3000 >= ZORVO_USER_SLOTS) return QB_FAIL;
    MEDIACMD& slot = m_userData[cmd->dwSubCmd - 3000];
    slot.dwPosition = cmd->dwPosition;
    slot.dwStart = cmd->dwStart;
    slot.dwEnd = cmd->dwEnd;
    slot.dwVideoChannels = cmd->dwVideoChannels;
    slot.dwAudioChannels = cmd->dwAudioChannels;
    slot.dwInfoChannels = cmd->dwInfoChannels;
    // The length is bounded because the text may come without a NUL. The copy adds one, so arData
    // must have room for ZORVO_USER_TEXT + 1 bytes.
    size_t n = strnlen(reinterpret_cast<const char*>(cmd->arData), ZORVO_USER_TEXT);
    memcpy(slot.arData, cmd->arData, n);
    slot.arData[n] = 0;
    // The slot number is not needed inside the slot, so its field holds the time of storing
    // instead.
    slot.dwSubCmd = vsyncGetCurMs();
    return cmd->dwPosition;
}
// Mirrors setUserData. A slot that was never written gives zeros, an empty text and QB_FAIL in
// dwSubCmd, and the call returns 0.
uint32_t CZorvoSettings::getUserData(MEDIACMD* cmd) {
    if (!cmd || cmd->dwSubCmd < 3000 || cmd->dwSubCmd - 3000 >= ZORVO_USER_SLOTS) return QB_FAIL;
    const MEDIACMD& slot = m_userData[cmd->dwSubCmd - 3000];
    cmd->dwPosition = slot.dwPosition;
    cmd->dwStart = slot.dwStart;
    cmd->dwEnd = slot.dwEnd;
    cmd->dwVideoChannels = slot.dwVideoChannels;
    cmd->dwAudioChannels = slot.dwAudioChannels;
    cmd->dwInfoChannels = slot.dwInfoChannels;
    size_t n = strnlen(reinterpret_cast<const char*>(slot.arData), ZORVO_USER_TEXT);
    memcpy(cmd->arData, slot.arData, n);
    cmd->arData[n] = 0;
    // This replaces the slot number with the time of storing, so a caller must set dwSubCmd again
    // before using the same command for another slot.
    cmd->dwSubCmd = slot.dwSubCmd;
    return cmd->dwPosition;
}

// Error log.
uint32_t CZorvoSettings::setErrorLog(uint32_t mode, uint32_t, uint32_t, char* name) {
    // The two middle arguments are ignored; mode and name alone reach the log.
    return uint32_t(ErrLogSetMode(mode, name));
}
uint32_t CZorvoSettings::getErrorLogStartMs() { return ErrLogGetStartMs(); }
uint32_t CZorvoSettings::getErrorLogCurrentMs() { return ErrLogGetCurrentMs(); }
uint32_t CZorvoSettings::getErrorLogLastChange() { return ErrLogGetLastChange(); }
uint32_t CZorvoSettings::getErrorLogMessage(uint32_t number, uint32_t format, uint32_t* numberOut,
                                            uint32_t* r1, uint32_t* r2, uint32_t* r3, uint32_t* r4,
                                            uint32_t* code, char* text) {
    // The room is given as 0 when there is no text buffer. Otherwise the text is taken to be a
    // command's data area of MEDIACMD_DATA_SIZE bytes.
    return ErrLogGet(number, format, numberOut, r1, r2, r3, r4, code, text, text ? MEDIACMD_DATA_SIZE : 0);
}
uint32_t CZorvoSettings::setErrorLogMessage(uint32_t level, char* text) {
    // A null text is logged as an empty one.
    return uint32_t(ErrLogPut(level, text ? text : ""));
}

// System load and identity.
uint32_t CZorvoSettings::getSystemCpuUsage(uint32_t*, uint32_t*, uint32_t*) { return 20; }
uint32_t CZorvoSettings::getSystemMemoryUsage(uint32_t*, uint32_t*, uint32_t*) { return 16777216; }
uint32_t CZorvoSettings::getZorvoVersion(char* text) {
    // Writes "4.0.142", so text needs room for 8 bytes. With a null text the call still returns 1.
    if (text) snprintf(text, ZORVO_TEXT_SIZE, "%d.%d.%d", 4, 0, 142);
    return 1;
}
// Goes through getZorvoVersion, so both versions read the same unless one of the functions is
// overridden.
uint32_t CZorvoSettings::getMEVersion(char* text) { return getZorvoVersion(text); }
uint32_t CZorvoSettings::getUtilityMonitorDraw() { return 0; }
uint32_t CZorvoSettings::getUtilityMonitorDrawSetup() { return 0; }

// Channel set and clip mode.
uint32_t CZorvoSettings::getClipModeSupported(uint32_t mode) { return mode <= 1 ? 1 : 0; }
// The low 30 bits are set and the top two are clear.
uint32_t CZorvoSettings::getChanCapabilities() { return 0x3FFFFFFFu; }
uint32_t CZorvoSettings::getCurrentMs(MEDIACMD*) { return vsyncGetCurMs(); }
// No clock is changed: the current time is read, put into dwPosition when a command is given, and
// returned.
uint32_t CZorvoSettings::setCurrentMs(MEDIACMD* cmd) {
    uint32_t ms = vsyncGetCurMs();
    if (cmd) cmd->dwPosition = ms;
    return ms;
}

// Application identifier, inlay, export and record update.
#define QB_KEPT(name, member)                               \
    uint32_t CZorvoSettings::set##name(uint32_t v) {        \
        member = v;                                         \
        return v;                                           \
    }                                                       \
    uint32_t CZorvoSettings::get##name() { return member; }
// These setters return the value they were given, so setting 0 returns 0 and does not signal an
// error.
QB_KEPT(ApplicationID, m_applicationId)
QB_KEPT(InlayEnable, m_inlayEnable)
QB_KEPT(InlayOffset, m_inlayOffset)
QB_KEPT(InlayTcType, m_inlayTcType)
QB_KEPT(FileUpdateFrames, m_fileUpdateFrames)
#undef QB_KEPT

// Texts the object keeps; a longer text is cut.
#define QB_TEXT(name, member, result)                  \
    uint32_t CZorvoSettings::set##name(char* text) {   \
        CopyText(member, text, sizeof(member));        \
        return result;                                 \
    }                                                  \
    uint32_t CZorvoSettings::get##name(char* text) {   \
        CopyText(text, member, sizeof(member));        \
        return result;                                 \
    }
QB_TEXT(InlayFile, m_inlayFile, 1)
QB_TEXT(ExportFileName, m_exportFileName, 0)
QB_TEXT(ExportProfileName, m_exportProfileName, 0)
#undef QB_TEXT

uint32_t CZorvoSettings::setInlaySourceArea(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    // The stored area may differ from the request, because SetArea evens the horizontal values;
    // getInlaySourceArea reports the stored ones.
    return SetArea(m_inlaySource, x, y, w, h);
}
uint32_t CZorvoSettings::getInlaySourceArea(uint32_t* top, uint32_t* w, uint32_t* h) {
    return GetArea(m_inlaySource, top, w, h);
}
uint32_t CZorvoSettings::setInlayDestinationArea(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    return SetArea(m_inlayDestination, x, y, w, h);
}
// Follows GetArea's rule that zero variables stay zero, so top, w and h must be nonzero on entry
// to be filled.
uint32_t CZorvoSettings::getInlayDestinationArea(uint32_t* top, uint32_t* w, uint32_t* h) {
    return GetArea(m_inlayDestination, top, w, h);
}

uint32_t CZorvoSettings::getExportDirectory(char* text) {
    // Copies up to the full size of the member, so the caller's buffer must be at least that
    // large. The text is empty until setExportDirectory has accepted a folder.
    CopyText(text, m_exportDirectory, sizeof(m_exportDirectory));
    return 0;
}
uint32_t CZorvoSettings::setExportAudioSource(char* text) {
    // The text is kept as given, cut to the member's size, with no check like the one for the
    // export folder. A null text clears it.
    CopyText(m_exportAudioSource, text, sizeof(m_exportAudioSource));
    return 0;
}
