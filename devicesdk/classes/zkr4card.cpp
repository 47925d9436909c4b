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

// Lower-case hexadecimal without prefix or leading zeros.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

bool SerialByteAllowed(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '-';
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
