#include "zkr4driverinterface.h"

#include "zkr4nubaccess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "zkr4devicefeatures.h"
#include "zkr4utils.h"
#include "zkr4utils_names.h"

std::map<INTERRUPT_ENUMS, std::string> gInterruptNames;

DriverInterfaceGlobalInitializer::DriverInterfaceGlobalInitializer() {
    for (int i = 0; i < eNumInterruptTypes; ++i) {
        INTERRUPT_ENUMS kind = static_cast<INTERRUPT_ENUMS>(i);
        gInterruptNames[kind] = ZKR4InterruptEnumToString(kind);
    }
}

DriverInterfaceGlobalInitializer gInitializerSingleton;

void ZKR4CopyTextField(char* field, size_t fieldSize, const char* text) {
    size_t length = text ? strnlen(text, fieldSize) : 0;
    if (length)
        std::memcpy(field, text, length);
    std::memset(field + length, 0, fieldSize - length);
}

namespace {

[[noreturn]] void Stop(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

}  // namespace

CZKR4DriverInterface::CZKR4DriverInterface()
    : _deviceIndex(0),
      _boardOpened(false),
      _deviceType(DEVICETYPE_ZKR4),
      _deviceID(DEVICE_ID_NOTFOUND),
      _pciSlot(0),
      _flashProgress(0),
      _quadFrameEnabled(false),
      _socket(-1),
      _remoteHandle(INVALID_NUB_HANDLE),
      _remoteProtocolVersion(0),
      _frameBufferWindow(nullptr),
      _ch1Window(nullptr),
      _ch2Window(nullptr),
      _registerWindow(nullptr),
      _flashWindow(nullptr),
      _ch2Offset(0),
      _numFrameBuffers(0),
      _frameBufferSize(0) {
    for (auto& count : _eventCounts)
        count.store(0);
}

CZKR4DriverInterface::~CZKR4DriverInterface() {
    CloseSocket();
}

CZKR4DriverInterface::CZKR4DriverInterface(const CZKR4DriverInterface&) {
    Stop("CZKR4DriverInterface cannot be copied");
}

CZKR4DriverInterface& CZKR4DriverInterface::operator=(const CZKR4DriverInterface&) {
    Stop("CZKR4DriverInterface cannot be assigned");
}

void CZKR4DriverInterface::RequireRemote() const {
    if (_remoteHandle == INVALID_NUB_HANDLE)
        Stop("_remoteHandle != INVALID_NUB_HANDLE");
}

void CZKR4DriverInterface::CloseSocket() {
    if (_socket >= 0)
        ::close(_socket);
    _socket = -1;
}

// The remote forms below serve an object opened on a host: each forwards to
// the remote access client and succeeds only on its result 0.

bool CZKR4DriverInterface::WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask, uint32_t shift) {
    RequireRemote();
    return ZKR4WriteRegisterRemote(_socket, _remoteHandle, _remoteProtocolVersion, registerNumber, value, mask,
                                   shift) == 0;
}

bool CZKR4DriverInterface::ReadRegister(uint32_t registerNumber, uint32_t* value, uint32_t mask, uint32_t shift) {
    RequireRemote();
    return ZKR4ReadRegisterRemote(_socket, _remoteHandle, _remoteProtocolVersion, registerNumber, value, mask,
                                  shift) == 0;
}

bool CZKR4DriverInterface::ReadRegister(uint32_t registerNumber, uint32_t& value, uint32_t mask, uint32_t shift) {
    return ReadRegister(registerNumber, &value, mask, shift);
}

bool CZKR4DriverInterface::ReadRegisterMulti(uint32_t count, uint32_t* failedRegister,
                                             ZKR4ReadWriteRegisterSingle* registers) {
    if (IsRemote())
        return ZKR4ReadRegisterMultiRemote(_socket, _remoteHandle, _remoteProtocolVersion, count, failedRegister,
                                           registers) == 0;
    for (uint32_t i = 0; i < count; ++i) {
        ZKR4ReadWriteRegisterSingle& r = registers[i];
        if (!ReadRegister(r.registerNumber, &r.registerValue, r.registerMask, r.registerShift)) {
            if (failedRegister)
                *failedRegister = r.registerNumber;
            return false;
        }
    }
    return true;
}

bool CZKR4DriverInterface::ConfigureSubscription(bool subscribe, INTERRUPT_ENUMS kind, uint32_t*&) {
    if (subscribe && kind >= 0 && kind < eNumInterruptTypes)
        _eventCounts[kind].store(0);
    return true;
}

bool CZKR4DriverInterface::WaitForInterrupt(INTERRUPT_ENUMS kind, uint32_t timeoutMs) {
    RequireRemote();
    return ZKR4WaitForInterruptRemote(_socket, _remoteHandle, _remoteProtocolVersion, kind, timeoutMs) == 0;
}

bool CZKR4DriverInterface::AutoCirculate(AUTOCIRCULATE_DATA& command) {
    RequireRemote();
    switch (command.eCommand) {
    case eStartAutoCirc:
    case eStopAutoCirc:
    case ePauseAutoCirc:
    case eGetAutoCirc:
    case eFlushAutoCirculate:
    case eAbortAutoCirc:
        return ZKR4AutoCirculateRemote(_socket, _remoteHandle, _remoteProtocolVersion, command) == 0;
    default:
        return false;  // never sent to a host
    }
}

bool CZKR4DriverInterface::GetDriverVersion(uint32_t* version) {
    RequireRemote();
    return ZKR4GetDriverVersionRemote(_socket, _remoteHandle, _remoteProtocolVersion, version) == 0;
}

uint32_t CZKR4DriverInterface::GetCompileFlag() {
    return 0;
}

bool CZKR4DriverInterface::BoardOpened() const {
    return IsOpen();
}

bool CZKR4DriverInterface::IsOpen() const {
    return _boardOpened;
}

void CZKR4DriverInterface::InitMemberVariablesOnOpen(ZKR4FrameGeometry geometry, ZKR4FrameBufferFormat format) {
    _ch2Offset = ZKR4DeviceGetCh2Offset(_deviceID);

    uint32_t quad4K = 0;
    uint32_t quad425 = 0;
    if (ZKR4DeviceCanDo4KVideo(_deviceID) && !ReadRegister(267, &quad4K, 0x8, 3))
        quad4K = 0;
    if (ZKR4DeviceCanDo425Mux(_deviceID) && !ReadRegister(267, &quad425, 0x100000, 20))
        quad425 = 0;
    _quadFrameEnabled = quad4K != 0 || quad425 != 0;
    // A device left in a quad raster has the quad raster's frames.
    if (_quadFrameEnabled)
        geometry = Get4xSizedGeometry(geometry);
    _frameBufferSize = ZKR4DeviceGetFrameBufferSize(_deviceID, geometry, format);
    _numFrameBuffers = ZKR4DeviceGetNumberFrameBuffers(_deviceID, geometry, format);

    _frameBufferWindow = nullptr;
    _ch1Window = nullptr;
    _ch2Window = nullptr;
    _registerWindow = nullptr;
    _flashWindow = nullptr;
}

const char* CZKR4DriverInterface::GetHostName() const {
    return _hostName.c_str();
}

uint32_t CZKR4DriverInterface::GetPCISlotNumber() const {
    return _pciSlot;
}

int16_t CZKR4DriverInterface::SleepMs(int32_t) const {
    return 0;
}

uint32_t CZKR4DriverInterface::GetNumFrameBuffers() const {
    return _numFrameBuffers;
}

uint32_t CZKR4DriverInterface::GetAudioFrameBufferNumber() const {
    return GetNumFrameBuffers() - 1;
}

uint32_t CZKR4DriverInterface::GetFrameBufferSize() const {
    return _frameBufferSize;
}

bool CZKR4DriverInterface::DriverGetBitFileInformation(BITFILE_INFO_STRUCT& info, ZKR4BitFileType type) {
    RequireRemote();
    return ZKR4DriverGetBitFileInformationRemote(_socket, _remoteHandle, _remoteProtocolVersion, info, type) == 0;
}

bool CZKR4DriverInterface::DriverGetBuildInformation(BUILD_INFO_STRUCT& info) {
    RequireRemote();
    return ZKR4DriverGetBuildInformationRemote(_socket, _remoteHandle, _remoteProtocolVersion, info) == 0;
}

bool CZKR4DriverInterface::SwitchBitfile(ZKR4DeviceID, ZKR4BitfileType) {
    return false;
}

uint32_t CZKR4DriverInterface::GetNubProtocolVersion() const {
    return _remoteProtocolVersion;
}

bool CZKR4DriverInterface::IsRemote() const {
    return _remoteHandle != INVALID_NUB_HANDLE;
}

bool CZKR4DriverInterface::DisplayZKR4Error(const char*) {
    return false;
}

bool CZKR4DriverInterface::OpenRemote(uint16_t deviceIndex, bool, uint16_t deviceType, const char* hostName) {
    if (hostName == nullptr) {
        CloseSocket();
        return false;
    }
    // One connection per host: a second open of the same host reuses it.
    if (_socket < 0 || _hostName != hostName) {
        CloseSocket();
        if (ZKR4ConnectToNub(hostName, &_socket) < 0) {
            CloseSocket();
            return false;
        }
        _hostName = hostName;
    }
    const int result = ZKR4OpenRemoteCard(_socket, deviceIndex, deviceType, &_remoteHandle, &_remoteProtocolVersion);
    if (result == 0)
        return true;
    if (result == kNubPeerClosed)
        CloseSocket();
    _remoteHandle = INVALID_NUB_HANDLE;
    return false;
}

bool CZKR4DriverInterface::CloseRemote() {
    if (_socket < 0) {
        _boardOpened = false;
        return false;
    }
    CloseSocket();
    _remoteHandle = INVALID_NUB_HANDLE;
    _boardOpened = false;
    _remoteProtocolVersion = 0;
    return true;
}

void CZKR4DriverInterface::BumpEventCount(INTERRUPT_ENUMS kind) {
    if (kind >= 0 && kind < eNumInterruptTypes)
        _eventCounts[kind].fetch_add(1);
}

uint32_t CZKR4DriverInterface::EventCount(INTERRUPT_ENUMS kind) const {
    return kind >= 0 && kind < eNumInterruptTypes ? _eventCounts[kind].load() : 0;
}

void CZKR4DriverInterface::SetEventCount(INTERRUPT_ENUMS kind, uint32_t count) {
    if (kind >= 0 && kind < eNumInterruptTypes)
        _eventCounts[kind].store(count);
}

// ---------------------------------------------------------------------------
// FPGA header at the start of the flash

namespace {

const uint32_t kFlashHeaderWords = 64;
const uint32_t kFlashHeaderBytes = kFlashHeaderWords * 4;

// Cursor over the header bytes; every read is checked against the end.
struct HeaderReader {
    const uint8_t* data;
    size_t size;
    size_t pos;

    bool Byte(uint8_t& out) {
        if (pos >= size)
            return false;
        out = data[pos++];
        return true;
    }
    bool Be16(uint32_t& out) {
        if (size - pos < 2 || pos > size)
            return false;
        out = (uint32_t(data[pos]) << 8) | data[pos + 1];
        pos += 2;
        return true;
    }
    bool Be32(uint32_t& out) {
        if (pos > size || size - pos < 4)
            return false;
        out = (uint32_t(data[pos]) << 24) | (uint32_t(data[pos + 1]) << 16) | (uint32_t(data[pos + 2]) << 8) |
              data[pos + 3];
        pos += 4;
        return true;
    }
    // A tagged text field: tag byte, 16-bit length, that many bytes.
    bool Text(char tag, std::string& out) {
        uint8_t t = 0;
        uint32_t length = 0;
        if (!Byte(t) || t != static_cast<uint8_t>(tag) || !Be16(length))
            return false;
        if (length > size - pos)
            return false;
        const char* start = reinterpret_cast<const char*>(data + pos);
        out.assign(start, strnlen(start, length));
        pos += length;
        return true;
    }
};

}  // namespace

bool CZKR4DriverInterface::ParseFlashHeader(BITFILE_INFO_STRUCT& info) {
    std::vector<uint32_t> words(kFlashHeaderWords, 0);
    for (uint32_t i = 0; i < kFlashHeaderWords; ++i) {
        WriteRegister(kRegFlashProgramAddress, i * 4, 0xFFFFFFFF, 0);
        WriteRegister(kRegFlashProgramControl, kFlashCommandRead, 0xFFFFFFFF, 0);
        // A flash that never leaves busy must not hang the caller.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kZKR4FlashBusyTimeoutMs);
        for (;;) {
            uint32_t status = 0;
            if (!ReadRegister(kRegFlashProgramControl, &status, 0xFFFFFFFF, 0))
                return false;
            if ((status & kFlashBusyBit) == 0)
                break;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
        }
        ReadRegister(kRegFlashProgramData, &words[i], 0xFFFFFFFF, 0);
    }

    uint8_t bytes[kFlashHeaderBytes];
    std::memcpy(bytes, words.data(), sizeof bytes);
    HeaderReader r{bytes, sizeof bytes, 0};

    static const uint8_t kPrefix[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    if (std::memcmp(bytes, kPrefix, sizeof kPrefix) != 0)
        return false;
    r.pos = sizeof kPrefix;

    std::string design, part, date, time;
    if (!r.Text('a', design) || !r.Text('b', part) || !r.Text('c', date) || !r.Text('d', time))
        return false;
    uint8_t tag = 0;
    uint32_t streamLength = 0;
    if (!r.Byte(tag) || tag != 'e')
        return false;
    size_t lengthAt = r.pos;
    if (!r.Be32(streamLength))
        return false;

    size_t skip = 4;
    char p0 = part.empty() ? '\0' : part[0];
    char p1 = part.size() > 1 ? part[1] : '\0';
    if (p0 == '5' || p0 == '6' || p0 == '7')
        skip += 16;
    if (p0 == '5' || (p0 == '6' && p1 == 'v') || (p0 == '7' && p1 == 'k'))
        skip += 48;
    static const uint8_t kSync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
    if (lengthAt + skip + sizeof kSync > sizeof bytes)
        return false;
    if (std::memcmp(bytes + lengthAt + skip, kSync, sizeof kSync) != 0)
        return false;

    ZKR4CopyTextField(info.dateText, sizeof info.dateText, date.c_str());
    ZKR4CopyTextField(info.timeText, sizeof info.timeText, time.c_str());
    ZKR4CopyTextField(info.designName, sizeof info.designName, design.c_str());
    ZKR4CopyTextField(info.partName, sizeof info.partName, part.c_str());
    info.streamLength = streamLength;
    return true;
}
