#include "zkr4nubdevicebackend.h"

#include "zkr4macdriverinterface.h"
#include "zkr4utils.h"

#include <cstring>

namespace {
constexpr uint16_t kMaxDevices = ZKR4_NUB_MAX_BOARDS;
}

ZKR4NubDeviceBackend::ZKR4NubDeviceBackend() = default;

ZKR4NubDeviceBackend::~ZKR4NubDeviceBackend() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& entry : mDevices) entry.second.device->Close();
}

std::vector<ZKR4DiscoverBoardEntry> ZKR4NubDeviceBackend::Inventory() {
    std::vector<ZKR4DiscoverBoardEntry> boards;
    for (uint16_t index = 0; index < kMaxDevices; ++index) {
        CZKR4MacDriverInterface probe;
        if (!probe.Open(index, false, DEVICETYPE_ZKR4, nullptr)) break;
        ZKR4DiscoverBoardEntry entry{};
        entry.boardNumber = index;
        entry.boardType = probe.DeviceType();
        entry.boardID = probe.DeviceID();
        const std::string name = ZKR4DeviceIDToString(probe.DeviceID(), true);
        std::strncpy(entry.boardDesc, name.c_str(), sizeof entry.boardDesc - 1);
        boards.push_back(entry);
        probe.Close();
    }
    return boards;
}

int32_t ZKR4NubDeviceBackend::Open(uint16_t deviceIndex, uint16_t deviceType) {
    if (deviceIndex >= kMaxDevices) return INVALID_NUB_HANDLE;
    auto device = std::make_shared<CZKR4MacDriverInterface>();
    if (!device->Open(deviceIndex, false, ZKR4DeviceType(deviceType), nullptr)) return INVALID_NUB_HANDLE;
    std::lock_guard<std::mutex> lock(mMutex);
    // A handle names one device: the same device at the index shares it, and
    // another device there gets a handle of its own, so that a client of the
    // one before never reaches it.
    for (const auto& entry : mDevices)
        if (entry.second.index == deviceIndex && entry.second.device->DeviceIdentity() == device->DeviceIdentity()) {
            device->Close();
            return entry.first;
        }
    int32_t handle = deviceIndex;
    if (mDevices.count(handle)) handle = mNextHandle++;
    mDevices[handle] = Entry{deviceIndex, device};
    return handle;
}

std::shared_ptr<CZKR4MacDriverInterface> ZKR4NubDeviceBackend::Device(int32_t handle) {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mDevices.find(handle);
    return it == mDevices.end() ? nullptr : it->second.device;
}

bool ZKR4NubDeviceBackend::IsValidHandle(int32_t handle) { return Device(handle) != nullptr; }

bool ZKR4NubDeviceBackend::ReadRegister(int32_t handle, uint32_t reg, uint32_t& value, uint32_t mask,
                                        uint32_t shift) {
    auto d = Device(handle);
    return d && d->ReadRegister(reg, &value, mask, shift);
}

bool ZKR4NubDeviceBackend::WriteRegister(int32_t handle, uint32_t reg, uint32_t value, uint32_t mask,
                                         uint32_t shift) {
    auto d = Device(handle);
    return d && d->WriteRegister(reg, value, mask, shift);
}

bool ZKR4NubDeviceBackend::AutoCirculate(int32_t handle, AUTOCIRCULATE_DATA& command) {
    auto d = Device(handle);
    return d && d->AutoCirculate(command);
}

bool ZKR4NubDeviceBackend::WaitForInterrupt(int32_t handle, INTERRUPT_ENUMS kind, uint32_t timeoutMs) {
    auto d = Device(handle);
    return d && d->WaitForInterrupt(kind, timeoutMs);
}

bool ZKR4NubDeviceBackend::GetBitFileInformation(int32_t handle, BITFILE_INFO_STRUCT& info, ZKR4BitFileType type) {
    auto d = Device(handle);
    return d && d->DriverGetBitFileInformation(info, type);
}

bool ZKR4NubDeviceBackend::GetBuildInformation(int32_t handle, BUILD_INFO_STRUCT& info) {
    auto d = Device(handle);
    if (!d) return false;
    std::memset(&info, 0, sizeof info);
    const uint32_t version = d->GetDriverVersion(static_cast<NumVersion*>(nullptr));
    uint32_t words[2] = {version, 0};
    std::memcpy(&info, words, sizeof words);
    static const char kText[] = "simulated driver device server";
    std::memcpy(reinterpret_cast<uint8_t*>(&info) + 8, kText, sizeof kText);
    return true;
}

bool ZKR4NubDeviceBackend::DownloadTestPattern(int32_t, ZKR4Channel, ZKR4FrameBufferFormat, uint16_t, bool,
                                               uint32_t) {
    return false;  // test patterns are drawn by the card layer, which this server does not hold
}

bool ZKR4NubDeviceBackend::GetDriverVersion(int32_t handle, uint32_t& version) {
    auto d = Device(handle);
    if (!d) return false;
    version = d->GetDriverVersion(static_cast<NumVersion*>(nullptr));
    return version != 0;
}
