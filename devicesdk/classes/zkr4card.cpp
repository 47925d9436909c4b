// Card object: construction, identity and version queries, and the register
// fields the card's own members need.
#include "zkr4card.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "zkr4devicefeatures.h"
#include "zkr4userclient.h"
#include "zkr4utils.h"
#include "zkr4utils_names.h"

namespace {

enum {
    kRegGlobalControl = 0,
    kRegCh1Control = 1,
    kRegStatus = 21,
    kRegInputStatus = 22,
    kRegDMAControl = 48,
    kRegBoardID = 50,
    kRegSerialLow = 54,
    kRegSerialHigh = 55,
    kRegAnalogInputStatus = 81,
    kRegHDMIInputStatus = 126,
    kRegGlobalControl2 = 267
};

const uint32_t kGlobalControlReg[8] = {0, 377, 378, 379, 380, 381, 382, 383};
const uint32_t kControlReg[8] = {1, 5, 257, 260, 384, 388, 392, 396};
const uint32_t kRP188DBBReg[8] = {29, 64, 268, 273, 342, 418, 427, 436};
const uint32_t kRP188LowReg[8] = {30, 65, 269, 274, 340, 416, 425, 434};
const uint32_t kRP188HighReg[8] = {31, 66, 270, 275, 341, 417, 426, 435};

bool ValidChannel(ZKR4Channel channel) { return channel >= ZKR4_CHANNEL1 && channel <= ZKR4_CHANNEL8; }

// Lower-case hexadecimal without prefix or leading zeros.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

bool SerialByteAllowed(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '-';
}

// The raster a standard uses in frame memory when no geometry register says
// otherwise.
ZKR4FrameGeometry GeometryOfStandard(ZKR4Standard standard) {
    switch (standard) {
    case ZKR4_STANDARD_1080:
    case ZKR4_STANDARD_1080p:
        return ZKR4_FG_1920x1080;
    case ZKR4_STANDARD_720:
        return ZKR4_FG_1280x720;
    case ZKR4_STANDARD_525:
        return ZKR4_FG_720x486;
    case ZKR4_STANDARD_625:
        return ZKR4_FG_720x576;
    case ZKR4_STANDARD_2K:
        return ZKR4_FG_2048x1556;
    default:
        return ZKR4_FG_1920x1080;
    }
}

ZKR4VideoFormat FormatFrom(uint32_t rate, ZKR4Standard standard, bool progressivePicture) {
    ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
    if (!ZKR4DeviceGetVideoFormatFromState_Ex(&format, ZKR4FrameRate(rate), GeometryOfStandard(standard), standard, 0,
                                              progressivePicture))
        return ZKR4_FORMAT_UNKNOWN;
    return format;
}

}  // namespace

std::string ZKR4AutoCirculateStateToString(ZKR4AutoCirculateState state) {
    static const char* const kNames[] = {"Disabled", "Initialized", "Starting", "Paused",
                                         "Stopping", "Running",     "StartingAtTime"};
    if (state < 0 || state > ZKR4_AUTOCIRCULATE_STARTING_AT_TIME)
        return "<invalid>";
    return kNames[state];
}

std::ostream& operator<<(std::ostream& out, const ZKR4VideoFormatSet& formats) {
    out << formats.size() << (formats.size() == 1 ? " format: {" : " format(s): {");
    const char* separator = "";
    for (ZKR4VideoFormat format : formats) {
        out << separator << ZKR4VideoFormatToString(format);
        separator = ", ";
    }
    return out << "}";
}

// ---------------------------------------------------------------------------
// Construction

CZKR4Card::CZKR4Card() { _boardOpened = false; }

CZKR4Card::CZKR4Card(uint16_t deviceIndex, bool displayError, ZKR4DeviceType deviceType, const char* hostName) {
    _boardOpened = false;
    Open(deviceIndex, displayError, deviceType, hostName);
    OpenSizing();
}

CZKR4Card::~CZKR4Card() {
    if (IsOpen())
        Close();
}

void CZKR4Card::OpenSizing() {
    if (IsBufferSizeSetBySW()) {
        ZKR4Framesize size = ZKR4_FRAMESIZE_2MB;
        GetFrameBufferSize(ZKR4_CHANNEL1, size);
        SetFrameBufferSize(size);
        return;
    }
    ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
    ZKR4FrameBufferFormat format = ZKR4_FBF_10BIT_YCBCR;
    GetFrameGeometry(geometry, ZKR4_CHANNEL1);
    GetFrameBufferFormat(ZKR4_CHANNEL1, format);
    ZKR4DeviceID id = GetDeviceID();
    _frameBufferSize = ZKR4DeviceGetFrameBufferSize(id, geometry, format);
    _numFrameBuffers = ZKR4DeviceGetNumberFrameBuffers(id, geometry, format);
}

uint16_t CZKR4Card::GetNumZKR4Boards() {
    CZKR4Card probe;
    uint16_t count = 0;
    for (uint16_t index = 0; index < 8; ++index) {
        if (!probe.Open(index, false, ZKR4DeviceType(0), nullptr))
            break;
        ++count;
        probe.Close();
    }
    return count;
}

bool CZKR4Card::SetBoard(uint16_t deviceIndex) { return Open(deviceIndex, false, ZKR4DeviceType(0), nullptr); }

// ---------------------------------------------------------------------------
// Identity and versions

ZKR4DeviceID CZKR4Card::GetDeviceID() {
    uint32_t value = 0;
    if (!_boardOpened || !ReadRegister(kRegBoardID, value))
        return DEVICE_ID_NOTFOUND;
    return ZKR4DeviceID(value);
}

ZKR4DeviceID CZKR4Card::GetBoardID() { return GetDeviceID(); }
uint16_t CZKR4Card::GetIndexNumber() const { return _deviceIndex; }
uint16_t CZKR4Card::GetBoardNumber() const { return _deviceIndex; }
ZKR4DeviceType CZKR4Card::GetBoardType() const { return _deviceType; }
uint32_t CZKR4Card::GetBoardSubType() const { return 2; }

uint32_t CZKR4Card::GetDeviceVersion() {
    uint32_t value = 0;
    if (!ReadRegister(kRegStatus, value, 0xF, 0))
        return 0xFFFFFFFF;
    return value;
}

uint32_t CZKR4Card::GetBoardVersion() { return GetDeviceVersion(); }

std::string CZKR4Card::GetDeviceVersionString() { return ZKR4DeviceIDToString(GetDeviceID(), false); }

std::string CZKR4Card::GetDriverVersionString() {
    NumVersion version;
    std::memset(&version, 0, sizeof version);
    CZKR4MacDriverInterface::GetDriverVersion(&version);
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u, Interface %u", unsigned(version.majorRev),
                  unsigned(version.minorAndBugRev), unsigned(version.stage), unsigned(kZKR4DriverInterfaceVersion));
    return text;
}

uint32_t CZKR4Card::GetSerialNumberLow() {
    uint32_t value = 0;
    return ReadRegister(kRegSerialLow, value) ? value : 0;
}

uint32_t CZKR4Card::GetSerialNumberHigh() {
    uint32_t value = 0;
    return ReadRegister(kRegSerialHigh, value) ? value : 0;
}

uint64_t CZKR4Card::GetSerialNumber() {
    uint64_t high = GetSerialNumberHigh();
    return (high << 32) | GetSerialNumberLow();
}

bool CZKR4Card::GetSerialNumberString(std::string& serial) {
    uint32_t high = GetSerialNumberHigh();
    uint32_t low = GetSerialNumberLow();
    char bytes[9];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char((low >> (8 * i)) & 0xFF);
        bytes[4 + i] = char((high >> (8 * i)) & 0xFF);
    }
    bytes[8] = 0;
    bool valid = true;
    for (int i = 0; i < 8; ++i) {
        uint8_t c = uint8_t(bytes[i]);
        if (c == 0) {
            if (i == 0)
                valid = false;
            break;
        }
        if (!SerialByteAllowed(c))
            valid = false;
    }
    if (!valid)
        std::memcpy(bytes, "INVALID?", 8);
    serial.assign(bytes, std::strlen(bytes));
    return valid;
}

std::string CZKR4Card::GetBoardIDString() { return Hex(uint32_t(GetDeviceID())); }

int16_t CZKR4Card::GetPCIFPGAVersion() {
    uint32_t value = 0;
    if (!ReadRegister(kRegDMAControl, value, 0xFF00, 8))
        return -1;
    return int16_t(value);
}

std::string CZKR4Card::GetPCIFPGAVersionString() { return Hex(uint16_t(GetPCIFPGAVersion())); }

uint16_t CZKR4Card::GetFPGAVersion(uint16_t) { return 0xFFFF; }

bool CZKR4Card::GetInstalledBitfileInfo(uint32_t& streamLength, std::string& dateText, std::string& timeText) {
    streamLength = 0;
    dateText.clear();
    timeText.clear();
    if (!_boardOpened)
        return false;
    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    if (!DriverGetBitFileInformation(info, ZKR4_BITFILE_MAIN))
        return false;
    streamLength = info.streamLength;
    // The driver's texts need not be terminated.
    dateText.assign(info.dateText, strnlen(info.dateText, sizeof info.dateText));
    timeText.assign(info.timeText, strnlen(info.timeText, sizeof info.timeText));
    return true;
}

bool CZKR4Card::GetBitFileInformation(uint32_t& streamLength, std::string& dateText, std::string& timeText,
                                      uint16_t fpga) {
    if (fpga != 0)
        return false;
    return GetInstalledBitfileInfo(streamLength, dateText, timeText);
}

std::string CZKR4Card::GetFPGAVersionString(uint16_t fpga) {
    uint32_t length = 0;
    std::string date, time;
    if (fpga != 0 || !GetInstalledBitfileInfo(length, date, time))
        return "Unavailable";
    return date + " at " + time;
}

bool CZKR4Card::GetInput1Autotimed() {
    uint32_t value = 0;
    ReadRegister(kRegInputStatus, value);
    return (value & (1u << 3)) == 0;
}

bool CZKR4Card::GetInput2Autotimed() {
    uint32_t value = 0;
    ReadRegister(kRegInputStatus, value);
    return (value & (1u << 11)) == 0;
}

bool CZKR4Card::GetAnalogInputAutotimed() {
    uint32_t value = 0;
    return ReadRegister(kRegAnalogInputStatus, value, 1, 0) && value == 1;
}

bool CZKR4Card::GetHDMIInputAutotimed() {
    uint32_t value = 0;
    return ReadRegister(kRegHDMIInputStatus, value, 1, 0) && value == 1;
}

bool CZKR4Card::GetInputAutotimed(int32_t inputNumber) {
    uint32_t value = 0;
    ReadInputStatusRegister(value);
    if (inputNumber == 0)
        return (value & (1u << 3)) == 0;
    if (inputNumber == 1)
        return (value & (1u << 11)) == 0;
    return false;
}

void CZKR4Card::GetBoardVersion(std::string& text) { text = std::to_string(GetDeviceVersion()); }
void CZKR4Card::GetBoardVersionString(std::string& text) { text = GetDeviceVersionString(); }
void CZKR4Card::GetFPGAVersionString(std::string& text, uint16_t fpga) { text = GetFPGAVersionString(fpga); }
void CZKR4Card::GetPCIFPGAVersionString(std::string& text) { text = GetPCIFPGAVersionString(); }
void CZKR4Card::GetBootFPGAVersionString(std::string& text) { text.clear(); }
void CZKR4Card::GetDriverVersionString(std::string& text) { text = GetDriverVersionString(); }
void CZKR4Card::GetBoardIDString(std::string& text) { text = GetBoardIDString(); }

// ---------------------------------------------------------------------------
// Stream ownership

bool CZKR4Card::MayChangeOwnership() {
    uint32_t code = 0;
    int32_t pid = 0;
    if (!GetStreamingApplication(&code, &pid))
        return false;
    if (code == 0 || pid == 0 || pid == int32_t(getpid()))
        return true;
    // An owner that has exited holds nothing.
    return kill(pid, 0) != 0 && errno == ESRCH;
}

bool CZKR4Card::ReleaseStreamForApplication(uint32_t appCode, int32_t processID) {
    if (processID != int32_t(getpid()) || !MayChangeOwnership())
        return false;
    return CZKR4MacDriverInterface::ReleaseStreamForApplication(appCode, processID);
}

bool CZKR4Card::ReleaseStreamForApplicationWithReference(uint32_t appCode, int32_t processID) {
    if (processID != int32_t(getpid()) || !MayChangeOwnership())
        return false;
    return CZKR4MacDriverInterface::ReleaseStreamForApplicationWithReference(appCode, processID);
}

bool CZKR4Card::SetStreamingApplication(uint32_t appCode, int32_t processID) {
    // Code 0 clears the claim; any other names this process as the owner.
    if (appCode != 0 && processID != int32_t(getpid()))
        return false;
    if (!MayChangeOwnership())
        return false;
    return CZKR4MacDriverInterface::SetStreamingApplication(appCode, processID);
}

// ---------------------------------------------------------------------------
// Register fields

ZKR4Channel CZKR4Card::FormatChannel(ZKR4Channel channel) {
    bool multiFormat = false;
    if (!ValidChannel(channel) || !GetMultiFormatMode(multiFormat) || !multiFormat)
        return ZKR4_CHANNEL1;
    return channel;
}

bool CZKR4Card::GetMultiFormatMode(bool& multiFormat) {
    uint32_t value = 0;
    bool ok = ReadRegister(kRegGlobalControl2, value, 0x10000, 16);
    if (ok)
        multiFormat = value != 0;
    return ok;
}

bool CZKR4Card::GetStandard(ZKR4Standard& standard, ZKR4Channel channel) {
    uint32_t value = 0;
    bool ok = ReadRegister(kGlobalControlReg[FormatChannel(channel)], value, 0x380, 7);
    if (ok)
        standard = ZKR4Standard(value);
    return ok;
}

bool CZKR4Card::GetFrameRate(ZKR4FrameRate& rate, ZKR4Channel channel) {
    uint32_t reg = kGlobalControlReg[FormatChannel(channel)];
    uint32_t low = 0, high = 0;
    if (!ReadRegister(reg, low, 0x7, 0) || !ReadRegister(reg, high, 0x400000, 22))
        return false;
    rate = ZKR4FrameRate((low & 7) | ((high & 1) << 3));
    return true;
}

bool CZKR4Card::GetFrameGeometry(ZKR4FrameGeometry& geometry, ZKR4Channel channel) {
    uint32_t value = 0;
    if (!ReadRegister(kGlobalControlReg[FormatChannel(channel)], value, 0x78, 3))
        return false;
    geometry = ZKR4FrameGeometry(value);
    ZKR4DeviceID id = GetDeviceID();
    if ((ZKR4DeviceCanDo4KVideo(id) || ZKR4DeviceCanDo425Mux(id)) && _quadFrameEnabled)
        geometry = Get4xSizedGeometry(geometry);
    return true;
}

bool CZKR4Card::GetFrameBufferFormat(ZKR4Channel channel, ZKR4FrameBufferFormat& format) {
    uint32_t reg = ValidChannel(channel) ? kControlReg[channel] : uint32_t(kRegCh1Control);
    uint32_t low = 0, high = 0;
    if (!ReadRegister(reg, low, 0x1E, 1) || !ReadRegister(reg, high, 0x40, 6))
        return false;
    format = ZKR4FrameBufferFormat((high << 4) | low);
    return true;
}

bool CZKR4Card::GetVideoFormat(ZKR4VideoFormat& format, ZKR4Channel channel) {
    ZKR4Standard standard = ZKR4_STANDARD_1080;
    ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
    ZKR4FrameRate rate = ZKR4_FRAMERATE_UNKNOWN;
    uint32_t smpte372 = 0, progressive = 0;
    ZKR4Channel ch = FormatChannel(channel);
    if (!GetStandard(standard, ch) || !GetFrameRate(rate, ch))
        return false;
    GetFrameGeometry(geometry, ch);
    ReadRegister(kGlobalControlReg[ch], smpte372, 0x8000, 15);
    ReadRegister(10260, progressive);
    return ZKR4DeviceGetVideoFormatFromState_Ex(&format, rate, geometry, standard, smpte372, progressive != 0);
}

bool CZKR4Card::ReadInputStatusRegister(uint32_t& value) { return ReadRegister(kRegInputStatus, value); }

bool CZKR4Card::IsBufferSizeSetBySW() {
    if (!ZKR4DeviceCanChangeFrameBufferSize(GetDeviceID()))
        return false;
    uint32_t value = 0;
    return ReadRegister(kRegCh1Control, value, 0x20000000, 29) && value != 0;
}

bool CZKR4Card::GetFrameBufferSize(ZKR4Channel, ZKR4Framesize& size) {
    uint32_t value = 0;
    if (!ReadRegister(kRegCh1Control, value, 0x300000, 20))
        return false;
    size = ZKR4Framesize(value);
    return true;
}

bool CZKR4Card::SetFrameBufferSize(ZKR4Framesize size) {
    ZKR4DeviceID id = GetDeviceID();
    if (!ZKR4DeviceCanChangeFrameBufferSize(id))
        return false;
    bool ok = WriteRegister(kRegCh1Control, uint32_t(size) & 3, 0x300000, 20) &&
              WriteRegister(kRegCh1Control, 1, 0x20000000, 29);
    uint32_t bytes = ZKR4FramesizeToByteCount(size);
    if (bytes != 0) {
        _frameBufferSize = bytes;
        ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
        ZKR4FrameBufferFormat format = ZKR4_FBF_10BIT_YCBCR;
        GetFrameGeometry(geometry, ZKR4_CHANNEL1);
        GetFrameBufferFormat(ZKR4_CHANNEL1, format);
        uint32_t fullSize = ZKR4DeviceGetFrameBufferSize(id, geometry, format);
        uint32_t fullCount = ZKR4DeviceGetNumberFrameBuffers(id, geometry, format);
        // Frame memory stays the same; smaller frames fit more of them.
        _numFrameBuffers = fullSize ? uint32_t(uint64_t(fullCount) * fullSize / bytes) : 0;
    }
    return ok;
}

ZKR4VideoFormat CZKR4Card::GetSDIInputVideoFormat(ZKR4Channel channel, bool progressivePicture) {
    static const uint32_t kStatusReg[8] = {22, 22, 288, 288, 458, 458, 459, 459};
    if (!ValidChannel(channel))
        return ZKR4_FORMAT_UNKNOWN;
    uint32_t status = 0;
    if (!ReadRegister(kStatusReg[channel], status))
        return ZKR4_FORMAT_UNKNOWN;
    bool second = (channel & 1) != 0;
    uint32_t half = second ? (status >> 8) & 0xFF : status & 0xFF;
    uint32_t rate = (half & 7) | (((status >> (second ? 29 : 28)) & 1) << 3);
    uint32_t code = ((half >> 4) & 7) | (((status >> (second ? 31 : 30)) & 1) << 3);
    bool progressiveTransport = (half & 0x80) != 0;
    ZKR4Standard standard = GetZKR4StandardFromScanGeometry(uint8_t(code), progressiveTransport);
    return FormatFrom(rate, standard, progressivePicture);
}

ZKR4VideoFormat CZKR4Card::GetInputVideoFormat(ZKR4InputSource source, bool progressivePicture) {
    static const struct {
        int32_t source;
        ZKR4Channel channel;
    } kSDI[] = {{0, ZKR4_CHANNEL1},  {2, ZKR4_CHANNEL2},  {6, ZKR4_CHANNEL3},  {7, ZKR4_CHANNEL4},
                {14, ZKR4_CHANNEL5}, {15, ZKR4_CHANNEL6}, {16, ZKR4_CHANNEL7}, {17, ZKR4_CHANNEL8}};
    for (const auto& entry : kSDI)
        if (entry.source == int32_t(source))
            return GetSDIInputVideoFormat(entry.channel, progressivePicture);
    if (int32_t(source) == 1)
        return GetAnalogInputVideoFormat();
    if (int32_t(source) == 3)
        return GetHDMIInputVideoFormat();
    return ZKR4_FORMAT_UNKNOWN;
}

ZKR4VideoFormat CZKR4Card::GetHDMIInputVideoFormat() {
    uint32_t value = 0;
    if (!ReadRegister(kRegHDMIInputStatus, value) || (value & 1) == 0)
        return ZKR4_FORMAT_UNKNOWN;
    uint32_t version = ZKR4DeviceGetHDMIVersion(GetDeviceID());
    uint32_t rate = value >> 28;
    if (version == 1) {
        uint32_t standard = (value >> 24) & 7;
        if (standard == 5)
            return ZKR4_FORMAT_1080p_6000_A;
        return FormatFrom(rate, ZKR4Standard(standard), false);
    }
    if (version == 2 || version == 3) {
        // Version-2 standards 0-3 are 1080i, 720p, 525, 625; 4 and up 1080p.
        uint32_t v2 = (value >> 4) & 0xF;
        static const ZKR4Standard kV2[] = {ZKR4_STANDARD_1080, ZKR4_STANDARD_720, ZKR4_STANDARD_525,
                                           ZKR4_STANDARD_625, ZKR4_STANDARD_1080p};
        return FormatFrom(rate, kV2[v2 < 4 ? v2 : 4], false);
    }
    return ZKR4_FORMAT_UNKNOWN;
}

ZKR4VideoFormat CZKR4Card::GetAnalogInputVideoFormat() {
    uint32_t value = 0;
    if (!ReadRegister(kRegAnalogInputStatus, value) || (value & 1) == 0)
        return ZKR4_FORMAT_UNKNOWN;
    return FormatFrom(value >> 28, ZKR4Standard((value >> 24) & 7), false);
}

ZKR4VideoFormat CZKR4Card::GetReferenceVideoFormat() {
    uint32_t value = 0;
    if (!ReadInputStatusRegister(value))
        return ZKR4_FORMAT_UNKNOWN;
    uint32_t rate = (value >> 16) & 0xF;
    uint32_t code = (value >> 20) & 7;
    bool progressive = (value >> 23) & 1;
    return FormatFrom(rate, GetZKR4StandardFromScanGeometry(uint8_t(code), progressive), false);
}

bool CZKR4Card::GetLEDState(uint32_t& state) { return ReadRegister(kRegGlobalControl, state, 0xF0000, 16); }

bool CZKR4Card::GetRP188Data(ZKR4Channel channel, uint32_t, RP188_STRUCT& data) {
    if (!ValidChannel(channel))
        return false;
    return ReadRegister(kRP188DBBReg[channel], data.DBB) && ReadRegister(kRP188LowReg[channel], data.Low) &&
           ReadRegister(kRP188HighReg[channel], data.High);
}

bool CZKR4Card::GetRP188Source(ZKR4Channel channel, uint32_t& source) {
    if (!ValidChannel(channel))
        return false;
    return ReadRegister(kRP188DBBReg[channel], source, 0xFF000000, 24);
}
