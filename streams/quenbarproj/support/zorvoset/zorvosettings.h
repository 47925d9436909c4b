#pragma once
// Root of the channel class chain: one get/set pair for every value a client
// can reach through a value command. The base answers QB_FAIL for most.
#include <cstdint>
#include <utility>
#include <vector>

#include "mediacmd.h"

constexpr uint32_t QB_FAIL = 0xFFFFFFFFu;
constexpr size_t ZORVO_TEXT_SIZE = 1024;
constexpr int ZORVO_USER_SLOTS = 10;
constexpr size_t ZORVO_USER_TEXT = 1039;

struct ZorvoArea {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CZorvoSettings {
public:
    CZorvoSettings();
    virtual ~CZorvoSettings();

#define QB_SETTING(kind, name, params) virtual uint32_t name params;
#include "zorvosettings.def"
#undef QB_SETTING

    char* RecDriveText() { return m_recDrive; }

    // Loads (save 0) or saves (save 1) the configuration-backed values in the
    // settings section.
    uint32_t m_accessRegSettings(uint32_t ignored, uint32_t save);
    void SetSettingsSection(const char* section);
    uint32_t DefaultPiconFrame() const { return m_defPiconFrame; }

    // Last value command seen by ValueCmd: kind and three values.
    uint32_t m_lastCmd[4] = {14, 0, 0, 0};

protected:
    char m_settingsSection[ZORVO_TEXT_SIZE] = {};
    char m_exportDirectory[ZORVO_TEXT_SIZE] = {};
    char m_exportFileName[ZORVO_TEXT_SIZE] = {};
    char m_exportAudioSource[ZORVO_TEXT_SIZE] = {};
    char m_exportProfileName[ZORVO_TEXT_SIZE] = {};
    char m_recDrive[ZORVO_TEXT_SIZE] = {};
    uint32_t m_defaultTc = 0;
    uint32_t m_ub = 0;
    uint32_t m_tcSource = 4;
    uint32_t m_tcType = 2;
    uint32_t m_lastPosition = 0;
    uint32_t m_autoMode = 0;
    uint32_t m_ltcTcPreset = 0, m_ltcUbPreset = 0, m_vitcTcPreset = 0, m_vitcUbPreset = 0;
    uint32_t m_signalFormat = 0, m_compression = 0, m_bits = 8, m_defCompRateSize = 0;
    uint32_t m_fieldDup = 1, m_fieldFlip = 0;
    uint32_t m_defPiconFrame = 250, m_defPiconWidth = 120;
    uint32_t m_mpegGopSize = 14, m_mpegIFactor = 4, m_mpegBFactor = 2, m_mpegPFactor = 2,
             m_mpegRefPeriod = 1;
    uint32_t m_mpegAllowSettings = 0;
    uint32_t m_iFrameStart = 0, m_defVtrType = 0, m_defLocal = 0, m_defRecInhibit = 0,
             m_defClipMode = 0;
    uint32_t m_channelChangeMs = 0;
    uint32_t m_delInhibit = 0, m_insInhibit = 0;
    MEDIACMD m_userData[ZORVO_USER_SLOTS];
    uint32_t m_applicationId = 0;
    uint32_t m_inlayEnable = 0;
    char m_inlayFile[ZORVO_TEXT_SIZE] = {};
    ZorvoArea m_inlaySource, m_inlayDestination;
    uint32_t m_inlayOffset = 0;
    uint32_t m_inlayTcType = QB_FAIL;
    uint32_t m_fileUpdateFrames = 0;
    uint32_t m_availableChannels = 0;
};

// The value-command numbers ValueCmd maps, as runs of first and last number.
std::vector<std::pair<uint32_t, uint32_t>> ZorvoValueCommandRuns();
bool ZorvoValueCommandKnown(uint32_t number);
