// The pane protocol of Dialvo's main window: pane tags, the kinds of status
// update, the messages panes broadcast to each other, and the display state
// of a label or diagram box.
#pragma once

#include <cstdint>

#include <QMetaType>

// A pane's identity; also its index in the main window's pane stack.
enum PaneTag : int32_t {
    kTabControl = 0,
    kTabFormat = 1,
    kTabInputSelect = 2,
    kTabSdiOut = 3,
    kTabHdmi = 4,
    kTabAnalogOut = 5,
    kTabVideoSetup = 6,
    kTabAudioSetup = 7,
    kTabConversion = 8,
    kTabDsKeyer = 9,
    kTabLut = 10,
    kTabTimecode = 11,
    kTabPresets = 12,
    kTabFirmware = 13,
    kTabInfo = 14,
    kNumPaneTags = 15
};

// Why UpdateStatus runs: 0 is the cheap periodic pass, anything else a full refresh.
enum StatusUpdateType : int32_t {
    kStatusUpdatePeriodic = 0,
    kStatusUpdateFull = 1,
    kStatusUpdatePaneSelected = 2
};

// Messages between panes; each carries one 64-bit parameter.
enum CpMessage : int32_t {
    kMsgPrimaryFormat = 0,       // ZKR4VideoFormat
    kMsgSdiOut1Secondary = 1,    // ZKR4VideoFormat
    kMsgSdiOut2Secondary = 2,    // ZKR4VideoFormat
    kMsgSdiOut1Transport = 3,    // ZKR4SDITransportType
    kMsgSdiOut2Transport = 4,    // ZKR4SDITransportType
    kMsgSdiOut1Select = 5,       // SDI-output menu tag
    kMsgSdiOut2Select = 6,       // SDI-output menu tag
    kMsgHdmiOutSelect = 7,       // ZKR4OutputVideoSelect
    kMsgHdmiOutSecondary = 8,    // ZKR4VideoFormat
    kMsgFormatChanged = 9,       // the new format
    kMsgAnalogOutSelect = 10,    // ZKR4OutputVideoSelect
    kMsgAnalogOutSecondary = 11, // ZKR4VideoFormat
    kMsgInputSelect = 12,        // ZKR4InputVideoSelect
    kMsgSdiInFormatSelect = 13,  // ZKR4SDIInputFormatSelect
    kMsgSdiInRgbRange = 14,      // ZKR4RGBRangeMode
    kMsgLtcOnRefIn = 15,         // nonzero: LTC on the reference input
    kMsgDisplayReference = 16,   // ReferenceSelect
    kMsgLutChanged = 17          // 0
};

// Display state of a label or diagram box.
enum ItemStateType : int32_t {
    kItemStateNormal = 0,     // the primary format, as expected
    kItemStateConverted = 1,  // a converted (secondary) format
    kItemStateMismatch = 2,   // mismatch, unusable or offline
    kItemStateDisabled = 3,   // connector not in use
    kItemStateCropped = 4     // normal while a 2K crop is in effect
};

// Which of the main window's two status-label messages a text is.
enum StatusMessagePriority : int32_t {
    kStatusMessageDevice = 0,
    kStatusMessageOwner = 1,
    kNumStatusMessages = 2
};

Q_DECLARE_METATYPE(CpMessage)
Q_DECLARE_METATYPE(StatusUpdateType)
