// The device object's path to the kernel driver: one user-client request per
// operation on the connection that the process-wide map keeps for the
// object's device index.
#ifndef ZKR4MACDRIVERINTERFACE_H
#define ZKR4MACDRIVERINTERFACE_H

#include <cstdint>

#include "vyxiokit.h"
#include "zkr4devicemap.h"
#include "zkr4driverinterface.h"
#include "zkr4userclient.h"

enum MemoryType {
    kMemoryTypeRegisters = kZKR4MemoryRegisters,
    kMemoryTypeFrameBuffers = kZKR4MemoryFrameBuffers,
    kMemoryTypeFlash = kZKR4MemoryFlash
};

// Values the driver interprets; passed through unchanged.
typedef uint32_t DriverStartPhase;
typedef uint32_t SystemControlCode;
typedef uint32_t SystemStatusCode;

// Field-by-field copies between the frame-ring records and the driver's
// forms of them (same fields at the same byte positions).
void CopyTo_AUTOCIRCULATE_DATA_64(const AUTOCIRCULATE_DATA& from, AUTOCIRCULATE_DATA_64& to);
void CopyTo_AUTOCIRCULATE_DATA(const AUTOCIRCULATE_DATA_64& from, AUTOCIRCULATE_DATA& to);
void CopyTo_AUTOCIRCULATE_TRANSFER_STRUCT_64(const AUTOCIRCULATE_TRANSFER_STRUCT& from,
                                             AUTOCIRCULATE_TRANSFER_STRUCT_64& to);
void CopyTo_AUTOCIRCULATE_TRANSFER_STRUCT(const AUTOCIRCULATE_TRANSFER_STRUCT_64& from,
                                          AUTOCIRCULATE_TRANSFER_STRUCT& to);
void CopyTo_AUTOCIRCULATE_TASK_STRUCT_64(const AUTOCIRCULATE_TASK_STRUCT& from, AUTOCIRCULATE_TASK_STRUCT_64& to);

class CZKR4MacDriverInterface : public CZKR4DriverInterface {
public:
    CZKR4MacDriverInterface();
    ~CZKR4MacDriverInterface() override;

    // Open, close, registers
    bool Open(uint16_t deviceIndex = 0, bool displayError = false, ZKR4DeviceType deviceType = DEVICETYPE_ZKR4,
              const char* hostName = nullptr) override;
    bool Close() override;
    bool TestOpen();
    bool SetShareMode(bool shared) override;
    bool SetOverlappedMode(bool overlapped) override;
    bool WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask = 0xFFFFFFFF,
                       uint32_t shift = 0) override;
    bool ReadRegister(uint32_t registerNumber, uint32_t* value, uint32_t mask = 0xFFFFFFFF,
                      uint32_t shift = 0) override;
    using CZKR4DriverInterface::ReadRegister;
    bool ReadRegisterMulti(uint32_t count, uint32_t* failedRegister, ZKR4ReadWriteRegisterSingle* registers) override;

    // Driver version: the interface version is returned, the release version
    // stored. The numeric form never reaches the driver.
    uint32_t GetDriverVersion(NumVersion* releaseVersion);
    bool GetDriverVersion(uint32_t* version) override;

    // Memory maps
    bool MapMemory(MemoryType memoryType, void** address);
    bool MapFrameBuffers() override;
    bool UnmapFrameBuffers() override;
    bool MapRegisters() override;
    bool UnmapRegisters() override;
    bool MapBroda2Flash() override;
    bool UnmapBroda2Flash() override;
    uint32_t* FrameBufferWindow() const { return _frameBufferWindow; }
    uint32_t* RegisterWindow() const { return _registerWindow; }
    uint32_t* FlashWindow() const { return _flashWindow; }

    // DMA and the frame ring
    bool DmaTransfer(ZKR4DMAEngine engine, bool isRead, uint32_t frameNumber, uint32_t* hostBuffer,
                     uint32_t cardOffset, uint32_t byteCount, bool synchronous = true) override;
    bool DmaTransfer(ZKR4DMAEngine engine, bool isRead, uint32_t frameNumber, uint32_t* hostBuffer,
                     uint32_t cardOffset, uint32_t totalByteCount, uint32_t numSegments, uint32_t hostPitch,
                     uint32_t cardPitch, bool synchronous);
    bool DmaTransfer(ZKR4DMAEngine engine, ZKR4Channel channel, bool isTarget, uint32_t frameNumber,
                     uint32_t frameOffset, uint32_t transferSize, uint32_t numSegments, uint32_t segmentTargetPitch,
                     uint32_t segmentCardPitch, AUTOCIRCULATE_P2P_STRUCT* p2pData);
    bool DmaUnlock() override;
    bool CompleteMemoryForDMA(uint32_t* hostBuffer) override;
    bool PrepareMemoryForDMA(uint32_t* hostBuffer, uint32_t byteCount) override;
    bool AutoCirculate(AUTOCIRCULATE_DATA& command) override;

    // Interrupts, change events, driver time
    bool ConfigureInterrupt(bool enable, INTERRUPT_ENUMS kind) override;
    bool ConfigureSubscription(bool subscribe, INTERRUPT_ENUMS kind, uint32_t*& handle) override;
    bool WaitForInterrupt(INTERRUPT_ENUMS kind, uint32_t timeoutMs) override;
    bool WaitForChangeEvent(uint32_t timeoutMs);
    bool GetInterruptCount(INTERRUPT_ENUMS kind, uint32_t* count) override;
    bool GetTime(uint32_t* first, uint32_t* second);

    // Stream ownership and the default device
    bool AcquireStreamForApplication(uint32_t appCode, int32_t processID);
    bool ReleaseStreamForApplication(uint32_t appCode, int32_t processID);
    bool AcquireStreamForApplicationWithReference(uint32_t appCode, int32_t processID);
    bool ReleaseStreamForApplicationWithReference(uint32_t appCode, int32_t processID);
    bool SetStreamingApplication(uint32_t appCode, int32_t processID);
    bool GetStreamingApplication(uint32_t* appCode, int32_t* processID);
    bool SetDefaultDeviceForPID(int32_t processID);
    bool IsDefaultDeviceForPID(int32_t processID);

    // Driver control and information
    bool StartDriver(DriverStartPhase phase);
    bool LockFormat();
    bool SetAVSyncPattern(uint32_t* pattern, uint32_t value);
    bool TriggerAVSync(ZKR4Crosspoint channelSpec, uint32_t value);
    bool RestoreHardwareProcampRegisters() override;
    bool DriverSetBitFileInformation(BITFILE_INFO_STRUCT& info);
    bool DriverGetBitFileInformation(BITFILE_INFO_STRUCT& info, ZKR4BitFileType type = ZKR4_BITFILE_MAIN) override;
    bool SetDebugFilterStrings(const char* includeText, const char* excludeText);
    bool GetDebugFilterStrings(char* includeBuffer, char* excludeBuffer);
    bool SystemControl(void* data, SystemControlCode code);
    bool SystemStatus(void* data, SystemStatusCode code);
    bool KernelLog(void* buffer, uint32_t value);
    // The claim of the device's flash, one holder at a time among the claims
    // of every process: true with the claim's token when it is had; false
    // otherwise, *busy telling whether another claim holds it and *holder
    // which process (0 when unknown).
    bool ClaimFlash(uint64_t* token, bool* busy, int32_t* holder);
    // Lets go of a claim, through whatever device holds the index now (the
    // card may have been closed since).
    bool LetGoOfFlash(uint64_t token);
    // Whether the claim of the token holds the flash of the device open now
    // (not of one that was at the index before it).
    bool HoldsFlash(uint64_t token) const;
    bool ControlDriverDebugMessages(ZKR4_DriverDebugMessageSet messageSet, bool enable) override;

    // Driver-held settings
    bool SetUserModeDebugLevel(uint32_t level);
    bool GetUserModeDebugLevel(uint32_t* level);
    bool SetKernelModeDebugLevel(uint32_t level);
    bool GetKernelModeDebugLevel(uint32_t* level);
    bool SetUserModePingLevel(uint32_t level);
    bool GetUserModePingLevel(uint32_t* level);
    bool SetKernelModePingLevel(uint32_t level);
    bool GetKernelModePingLevel(uint32_t* level);
    bool SetLatencyTimerValue(uint32_t value);
    bool GetLatencyTimerValue(uint32_t* value);
    bool SetAudioAVSyncEnable(bool enable);
    bool GetAudioAVSyncEnable(bool* enable);
    bool SetOutputTimecodeOffset(uint32_t frames);
    bool GetOutputTimecodeOffset(uint32_t* frames);
    bool SetOutputTimecodeType(uint32_t type);
    bool GetOutputTimecodeType(uint32_t* type);
    bool SetAudioOutputMode(ZKR4_GlobalAudioPlaybackMode mode);
    bool GetAudioOutputMode(ZKR4_GlobalAudioPlaybackMode* mode);
    // Always true; a timecode that keeps changing ends the loop after a bound.
    bool ReadRP188Registers(ZKR4Channel channel, RP188_STRUCT* rp188);

    // Small members
    uint32_t GetPCISlotNumber() const override;
    int16_t SleepMs(int32_t milliseconds) const override;
    bool SwitchBitfile(ZKR4DeviceID deviceID, ZKR4BitfileType bitfileType) override;

    static const char* GetIOServiceName();
    static void SetDebugLogging(uint64_t mask);

    // The connection of the object's device: 0 when another device now
    // holds its index.
    virtual io_connect_t GetIOConnect() const;
    // The device a local open reached (0 when closed, remote, or the driver
    // names none): requests go to that device only.
    uint64_t DeviceIdentity() const { return _deviceIdentity; }

protected:
    // Kept out of the local read's path.
    __attribute__((noinline, cold)) bool ReadRegisterRemote(uint32_t registerNumber, uint32_t* value,
                                                            uint32_t mask, uint32_t shift);
    // One request's connection: looked up twice as every request does (two
    // uses, counted in one look-up), and held open until the request returns.
    // Another device at the index is not this object's: its requests fail
    // as on a device that is offline, until its own device is back there.
    DeviceMap::Lease Connect() const {
        return _boardOpened ? gDeviceMap.Acquire(_deviceIndex, 2, _deviceIdentity) : DeviceMap::Lease();
    }
    kern_return_t CallScalar(uint32_t selector, const uint64_t* in, uint32_t inCount, uint64_t* out,
                             uint32_t outCount, io_connect_t* usedConnection) const;
    void LogFailure(uint32_t selector, const char* operation, kern_return_t kr, io_connect_t connection,
                    const std::string& suffix = std::string(), bool withConnection = true) const;
    bool ScalarRequest(uint32_t selector, const char* operation, const uint64_t* in, uint32_t inCount);

private:
    uint64_t _deviceIdentity = 0;
};

#endif  // ZKR4MACDRIVERINTERFACE_H
