// Nub backend that serves the devices of this machine through the local
// driver interface.
#pragma once

#include "zkr4nubserver.h"

#include <map>
#include <memory>
#include <mutex>

class CZKR4MacDriverInterface;

class ZKR4NubDeviceBackend : public ZKR4NubBackend {
public:
    ZKR4NubDeviceBackend();
    ~ZKR4NubDeviceBackend() override;

    std::vector<ZKR4DiscoverBoardEntry> Inventory() override;
    int32_t Open(uint16_t deviceIndex, uint16_t deviceType) override;
    bool IsValidHandle(int32_t handle) override;
    bool ReadRegister(int32_t handle, uint32_t reg, uint32_t& value, uint32_t mask, uint32_t shift) override;
    bool WriteRegister(int32_t handle, uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) override;
    bool AutoCirculate(int32_t handle, AUTOCIRCULATE_DATA& command) override;
    bool WaitForInterrupt(int32_t handle, INTERRUPT_ENUMS kind, uint32_t timeoutMs) override;
    bool GetBitFileInformation(int32_t handle, BITFILE_INFO_STRUCT& info, ZKR4BitFileType type) override;
    bool GetBuildInformation(int32_t handle, BUILD_INFO_STRUCT& info) override;
    bool DownloadTestPattern(int32_t handle, ZKR4Channel channel, ZKR4FrameBufferFormat format,
                             uint16_t signalMask, bool dmaEnable, uint32_t patternNumber) override;
    bool GetDriverVersion(int32_t handle, uint32_t& version) override;

private:
    std::shared_ptr<CZKR4MacDriverInterface> Device(int32_t handle);

    struct Entry {
        uint16_t index;
        std::shared_ptr<CZKR4MacDriverInterface> device;  // bound to the device it opened
    };
    std::mutex mMutex;
    // The first device opened at an index has the index as its handle; a
    // device found there later has a handle above every index.
    std::map<int32_t, Entry> mDevices;
    int32_t mNextHandle = ZKR4_NUB_MAX_BOARDS;
};
