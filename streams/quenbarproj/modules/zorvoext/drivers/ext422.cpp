// The 9-pin driver object: its state, configuration keys, open and close.
#include "ext422.h"

#include "qbcfg.h"
#include "qberr.h"

#include <cstring>

// The text is passed as an argument to %s, so a percent sign in it is printed and not taken as a
// format.
void Ext422Status(const char* text) {
    ErrFmtOut(QBERR_STATUS, __FILE__, __LINE__, "STATUS(vExt422): %s\n\r", text);
}

void Ext422Warn(const char* text) {
    ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(vExt422): %s\n\r", text);
}

CExt422::CExt422(const char* section) : CExt(section) {
    for (int i = 0; i < EXT422_CMD_COUNT; ++i) {
        std::memset(m_cmd[i], 0, EXT422_FRAME_ROOM);
        std::memcpy(m_cmd[i], kTemplatesBytes(i), 3);
    }
    ResetSrTemplates();
    // Set before the configuration is read, because the member's current value is the fallback for
    // a missing key.
    m_tcType = 2;
    m_dwVideoChannels = 1;
    m_dwAudioChannels = 15;
    m_dwLastChangeMs = vsyncGetCurMs();

    m_bDisableProlink = uint8_t(ReadOrDefault("DisableProlink", m_bDisableProlink));
    m_bDisableLouth = uint8_t(ReadOrDefault("DisableLouth", m_bDisableLouth));
    m_bDisableOdetics = uint8_t(ReadOrDefault("DisableOdetics", m_bDisableOdetics));
    m_bDisableProlink = m_bDisableLouth = m_bDisableOdetics = 1;
    m_dwMaxLineErrors = ReadOrDefault("MaxLineErrors", m_dwMaxLineErrors);
    m_tcType = ReadOrDefault("LastTCType", m_tcType);
    m_tcSource = uint8_t(ReadOrDefault("LastTCSource", m_tcSource));
    m_dwDebug = ReadOrDefault("Debug", m_dwDebug);
    SetFrameDuration(m_tcType);
    setTcSource(m_tcSource);
    m_dwDisableAutoEdit = ReadOrDefault("DisableAutoEdit", m_dwDisableAutoEdit);
    if (m_dwDisableAutoEdit > 1) m_dwDisableAutoEdit = 0;
    m_dwEditFrames = ReadOrDefault("EditFrames", m_dwEditFrames);
    m_dwEditMode = ReadOrDefault("EditMode", m_dwEditMode);
    if (m_dwEditMode != 1 && m_dwEditMode != 2) m_dwEditMode = 1;
    m_dwUseVtrEditPreset = ReadOrDefault("UseVTREditPreset", m_dwUseVtrEditPreset);
    // Starts one past the limit, so it has to follow the reading of MaxLineErrors: a limit of 10
    // gives 11.
    m_dwLineErrors = m_dwMaxLineErrors + 1;
    m_dwVideoChannels = 1;
    m_dwAudioChannels = 15;
}

// Close therefore also runs for a driver that was never opened, and again for one already closed,
// so its steps must tolerate both.
CExt422::~CExt422() { Close(); }

uint32_t CExt422::Open(uint32_t index) {
    m_bClipCommands = true;
    // Raised before the error count is derived from it below, which then becomes 51.
    if (m_dwSlowNetwork == 1) m_dwMaxLineErrors = 50;
    qbOSSleep(20);
    CExt::Open(index);
    if (m_openCom() != 0) return 1;
    m_dwLineErrors = m_dwMaxLineErrors + 1;
    return 0;
}

uint32_t CExt422::Close() {
    // These three keys are the ones the constructor reads back, so the edit mode and time code
    // choice carry over to the next driver object.
    WriteValue("EditMode", m_dwEditMode);
    WriteValue("LastTCType", m_tcType);
    WriteValue("LastTCSource", m_tcSource);
    const uint32_t r = CExt::Close();
    // The port is closed whatever the base class returned; that result is still the one passed on.
    m_closeCom();
    return r;
}
