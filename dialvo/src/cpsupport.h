// CpSupport: what the panes, the block diagram, the LUT graph and the main
// window share: access to the window's DeviceState, device information and
// register model, and the format, signal and status-text functions over them.
#pragma once

#include <cstdint>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "cptypes.h"
#include "devicestate.h"
#include "virtualregistermodel.h"
#include "zkr4devicescanner.h"

class QLabel;
class VyxCheckBox;
class VyxComboBox;

// What an input select stands for on a device.
enum ZKR4InputVideoType : int32_t {
    kInputTypeNone = 0,
    kInputTypeSdi1 = 100,
    kInputTypeSdi2 = 101,
    kInputTypeSdi3 = 102,
    kInputTypeSdi4 = 103,
    kInputTypeAnalog = 200,
    kInputTypeHdmi = 300,
    kInputTypeDualLink = 400  // the dual-link pair of SDI inputs 1 and 2
};

// Menu tags of the SDI-output and SDI-input menus.
enum : int {
    kSdi1OutTagBase = 1000,
    kSdi2OutTagBase = 1200,
    kSdiInTagYuv = 6001,
    kSdiInTagRgbSmpte = 6002,
    kSdiInTagRgbFull = 6003,
    kSdiInTagStereo = 6004
};

// The generic device ID of devices Dialvo does not know (all 32 bits set).
const ZKR4DeviceID kGenericDeviceID = ZKR4DeviceID(-1);

// Process-wide switches set by the command line.
extern bool sPretendHardware;  // "-m": simulated devices, no card objects
extern bool sMultiWindow;      // "-M": one window per device
extern bool sShowOEMDevices;   // "--oem": the OEM family is supported too

class CpSupport {
public:
    CpSupport(DeviceState& state, ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model);
    virtual ~CpSupport();
    CpSupport(const CpSupport&) = delete;
    CpSupport& operator=(const CpSupport&) = delete;

    virtual const ZKR4DeviceInfo& GetBoardInfo() const { return m_boardInfo; }
    virtual const VirtualRegisterModel& GetModel() const { return m_model; }
    virtual VirtualRegisterModel& GetModel() { return m_model; }
    virtual const DeviceState& GetDeviceState() const { return m_state; }
    virtual DeviceState& GetDeviceState() { return m_state; }
    virtual const QStringList& GetTestPatternFiles() const { return m_testPatternFiles; }
    virtual QStringList& GetTestPatternFiles() { return m_testPatternFiles; }
    virtual const QStringList& GetDSKGraphicFiles() const { return m_dskGraphicFiles; }
    virtual QStringList& GetDSKGraphicFiles() { return m_dskGraphicFiles; }

    ZKR4DeviceID DeviceID() const { return m_boardInfo.deviceID; }

    // --- Widget helpers (each does nothing for a null widget) ---
    static void SetCurrentItemWithVariant(VyxComboBox* combo, const QVariant& value);
    static void SetTextIfNotEqual(QLabel* label, const QString& text);
    static void SetCheckBoxIfNotEqual(VyxCheckBox* box, bool checked);

    // --- Format relations ---
    static ZKR4VideoFormat GetPairedZKR4VideoFormatB(ZKR4VideoFormat format);
    static ZKR4VideoFormat GetPairedInterlaceTransportFormat(ZKR4VideoFormat format);
    static bool IsCompatibleZKR4VideoFormatB(ZKR4VideoFormat a, ZKR4VideoFormat b);
    static bool Is4kHfr(ZKR4VideoFormat format);
    static bool IsRawTransportCompatibleFormat(ZKR4VideoFormat a, ZKR4VideoFormat b);
    static bool IsValidPanModeFormat(ZKR4VideoFormat format);
    static bool Is3GTransport(ZKR4SDITransportType transport);
    static bool IsDualStreamOutput(ZKR4OutputVideoSelect select);
    static bool IsSDIInputSelect(ZKR4InputVideoType type);
    static bool IsIntermediateOnlyFormat(ZKR4VideoFormat format);
    static ZKR4VideoFormat HalfRateVideoFormat(ZKR4VideoFormat format);
    ZKR4VideoFormat GetPanModeFormat(ZKR4VideoFormat format, ZKR4PanMode mode) const;

    // --- Devices ---
    static bool IsBoardSupported(ZKR4DeviceID id);
    // The models whose HDMI output audio takes a channel map and whose
    // analog audio monitor offers eight channel pairs.
    static bool IsChannelMapModel(ZKR4DeviceID id);
    static int GetFrameBufferSizeType(ZKR4DeviceID id);
    static ZKR4InputVideoType GetInputVideoTypeForIndex(ZKR4DeviceID id, ZKR4InputVideoSelect select);
    static ZKR4InputVideoSelect GetInputVideoSelectForType(ZKR4DeviceID id, ZKR4InputVideoType type);
    ZKR4InputVideoType GetInputVideoTypeForIndex(ZKR4InputVideoSelect select) const;
    ZKR4InputVideoSelect GetInputVideoSelectForType(ZKR4InputVideoType type) const;
    static QString GetDeviceName(ZKR4DeviceID id);

    // --- Inputs and conversion ---
    bool CanConvertFormat(ZKR4VideoFormat from, ZKR4VideoFormat to) const;
    ZKR4VideoFormat GetConversionCompatibleFormat(ZKR4VideoFormat format, ZKR4VideoFormat target) const;
    ZKR4VideoFormat GetConvertedHdmiVideoFormat(ZKR4VideoFormat format) const;
    ZKR4VideoFormat GetInputVideoFormat(int input, bool progressive);
    ZKR4VideoFormat GetSdiInVideoFormat(int input);
    bool IsoConvertEnabled() const;
    bool IsGenlockInputOK(ZKR4VideoFormat format) const;
    int GetTimelapseStatus() const;

    // Whether an owning application lets others change the format: none does.
    static bool AllowFormatChange(uint32_t application);

    // --- Setters through the model ---
    void SetSDIInputFormatSelect(ZKR4SDIInputFormatSelect select, ZKR4Channel channel);
    void SetSDI1OutFormatSelect(ZKR4OutputVideoSelect select);
    void SetSDI2OutFormatSelect(ZKR4OutputVideoSelect select);
    void SetHdmiOutFormatSelect(ZKR4OutputVideoSelect select);

    // --- Custom test patterns, keyer graphics and LUT files ---
    // Reads an image and stores it under a picture name ("Custom Test
    // Pattern" or "DSK Graphic File"); true when stored.
    bool SaveGraphicFileData(const QString& name, const QString& path);
    static void RGBComponentSwizel(const uint8_t* source, uint8_t* destination, int width, int height,
                                   int sourceBytesPerPixel, int sourceBytesPerRow, bool hasAlpha);
    // Reads a LUT text file and stores its tables; true when it was read.
    bool SaveLutFileData(const QString& path);
    static int MakeCustomLUTFromFilePath(const QString& path, LookUpTable& red, LookUpTable& green,
                                         LookUpTable& blue);
    // Shows the chosen test pattern again when the settings ask for one.
    void LoadTestPattern();

    // --- Menu tags ---
    static void TranslateTagToSdiOut(int tag, ZKR4OutputVideoSelect& select, ZKR4RGBRangeMode& range);
    static void TranslateSdiOutToTag(ZKR4OutputVideoSelect select, ZKR4RGBRangeMode range, ZKR4Channel channel,
                                     int& tag);
    static void TranslateTagToSdiIn(int tag, ZKR4SDIInputFormatSelect& select, ZKR4RGBRangeMode& range);
    static void TranslateSdiInToTag(ZKR4SDIInputFormatSelect select, ZKR4RGBRangeMode range, int& tag);

    // --- Status and format texts ---
    static const char* const s_VideoFormatStringArray[118];
    static const char* const s_FrameBufferFormatStringArray[27];
    static QString FormatLabelAttributes(ItemStateType state);
    static QString FbTextFormatAttributes(int severity);
    // The untranslated name of a video format (values outside 0 to 117 taken
    // as 0 or 117) or a frame-buffer format (empty outside the table).
    static QString VideoFormatName(ZKR4VideoFormat format);
    static QString FrameBufferFormatName(ZKR4FrameBufferFormat format);
    static QString StripFormatMarker(const QString& text);
    static QString AddSmpteRangeFormatMarker(const QString& text);
    static void AdjustFormatStringIfLevelB(ZKR4VideoFormat format, bool levelB, QString& text);

    QString GetInputVideoFormatString(ZKR4InputVideoSelect select, ItemStateType& state);
    void SetInputVideoFormatString(QLabel* label, ZKR4InputVideoSelect select);
    QString GetSdiInStatusString(int input) const;
    QString GetHdmiInProtocolString(int input) const;
    QString GetHdmiInStatusString(int input) const;

    QString GetGenlockFormatString(ItemStateType& state) const;
    void SetGenlockFormatString(QLabel* label) const;
    QString GetReferenceInFormatString(ItemStateType& state);
    QString GetReferenceInProtocolString() const;
    QString GetGenlockStatusString(ZKR4ReferenceSource source, ItemStateType& state) const;

    QString GetMacroVideoFormatString() const;
    QString GetDSKWarningMessage(int& severity) const;

    QString GetSdiOutFormatString(int output, ItemStateType& state, bool& warning) const;
    QString GetSdiOutMonFormatString(int output, ItemStateType& state, bool& warning) const;
    QString GetSdiOutStatusString(int output) const;

    QString GetHdmiOutFormatString(ItemStateType& state, bool& warning) const;
    QString GetHdmiOutStatusString() const;
    QString GetHdmiOutProtocolString() const;

    QString GetAnalogOutFormatString(ItemStateType& state, bool& warning) const;
    QString GetAnalogOutStatusString() const;

    void SetPrimaryOutFormatString(QLabel* label, bool markPsF) const;
    void SetSecondaryOutFormatString(QLabel* label, bool markPsF) const;

    // A second (converted) output path: widget 36 or rate conversion.
    bool HasWidget36OrRateConvert() const;

private:
    bool HasInputConverter() const { return m_boardInfo.inputConverters > 0; }
    bool SecondaryUnusable() const;
    void SetOutFormatSelect(ZKR4Channel channel, ZKR4Channel partner, ZKR4OutputVideoSelect select, bool mirrorHdmi);

    QStringList m_testPatternFiles;
    QStringList m_dskGraphicFiles;
    DeviceState& m_state;
    ZKR4DeviceInfo& m_boardInfo;
    VirtualRegisterModel& m_model;
};

#define CpSupport_iid "com.vyx.Dialvo.CpSupport"
Q_DECLARE_INTERFACE(CpSupport, CpSupport_iid)
