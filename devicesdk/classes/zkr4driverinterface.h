// Root class of the device object: the state of one open device and every
// operation by which the suite reaches it. The platform class derives from it
// and supplies the local path to the kernel driver; the base serves the
// remote path.
#ifndef ZKR4DRIVERINTERFACE_H
#define ZKR4DRIVERINTERFACE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "zkr4driverstructs.h"
#include "zkr4enums.h"
#include "zkr4types.h"

#ifndef INVALID_NUB_HANDLE
#define INVALID_NUB_HANDLE (-1)
#endif

// Arguments the driver interface passes through without interpreting.
typedef uint32_t ZKR4_DriverDebugMessageSet;

// Flash controller registers used to read the flash through register access.
enum {
    kRegFlashProgramControl = 58,  // command (write), busy bit 8 (read)
    kRegFlashProgramAddress = 59,
    kRegFlashProgramData = 61,
    kFlashCommandRead = 11,
    kFlashBusyBit = 0x100
};

// Longest a single flash word may stay busy before a flash read gives up.
const uint32_t kZKR4FlashBusyTimeoutMs = 250;

// A wait for the next vertical interrupt that covers one whole frame at the
// slowest frame rate a device runs (15 fps: 66.7 ms) with room to spare.
const uint32_t kZKR4VerticalInterruptTimeoutMs = 100;

// Copies text into a fixed field as a bounded string copy: NUL-padded when
// shorter, cut without a terminator when the text fills the field.
void ZKR4CopyTextField(char* field, size_t fieldSize, const char* text);

// Maps each interrupt kind to its enumerator name; filled before main.
extern std::map<INTERRUPT_ENUMS, std::string> gInterruptNames;

class DriverInterfaceGlobalInitializer {
public:
    DriverInterfaceGlobalInitializer();
};
extern DriverInterfaceGlobalInitializer gInitializerSingleton;

class CZKR4DriverInterface {
public:
    CZKR4DriverInterface();
    virtual ~CZKR4DriverInterface();
    CZKR4DriverInterface(const CZKR4DriverInterface&);

    virtual bool Open(uint16_t deviceIndex, bool displayError, ZKR4DeviceType deviceType,
                      const char* hostName) = 0;
    virtual bool SetShareMode(bool shared) = 0;
    virtual bool SetOverlappedMode(bool overlapped) = 0;
    virtual bool Close() = 0;

    virtual bool WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask = 0xFFFFFFFF,
                               uint32_t shift = 0);
    virtual bool ReadRegister(uint32_t registerNumber, uint32_t* value, uint32_t mask = 0xFFFFFFFF,
                              uint32_t shift = 0);
    virtual bool ReadRegister(uint32_t registerNumber, uint32_t& value, uint32_t mask = 0xFFFFFFFF,
                              uint32_t shift = 0);
    virtual bool ReadRegisterMulti(uint32_t count, uint32_t* failedRegister,
                                   ZKR4ReadWriteRegisterSingle* registers);
    virtual bool RestoreHardwareProcampRegisters() = 0;

    virtual bool DmaTransfer(ZKR4DMAEngine engine, bool isRead, uint32_t frameNumber, uint32_t* hostBuffer,
                             uint32_t cardOffset, uint32_t byteCount, bool synchronous = true) = 0;
    virtual bool DmaUnlock() = 0;
    virtual bool CompleteMemoryForDMA(uint32_t* hostBuffer) = 0;
    virtual bool PrepareMemoryForDMA(uint32_t* hostBuffer, uint32_t byteCount) = 0;
    virtual bool ConfigureInterrupt(bool enable, INTERRUPT_ENUMS kind) = 0;

    virtual bool MapFrameBuffers() = 0;
    virtual bool UnmapFrameBuffers() = 0;
    virtual bool MapRegisters() = 0;
    virtual bool UnmapRegisters() = 0;
    virtual bool MapBroda2Flash() = 0;
    virtual bool UnmapBroda2Flash() = 0;

    virtual bool ConfigureSubscription(bool subscribe, INTERRUPT_ENUMS kind, uint32_t*& handle);
    virtual bool GetInterruptCount(INTERRUPT_ENUMS kind, uint32_t* count) = 0;
    virtual bool WaitForInterrupt(INTERRUPT_ENUMS kind, uint32_t timeoutMs);
    virtual bool AutoCirculate(AUTOCIRCULATE_DATA& command);
    virtual bool ControlDriverDebugMessages(ZKR4_DriverDebugMessageSet messageSet, bool enable) = 0;
    // Pure; the body serves a remote object.
    virtual bool GetDriverVersion(uint32_t* version) = 0;

    virtual uint32_t GetCompileFlag();
    virtual bool BoardOpened() const;
    virtual bool IsOpen() const;
    virtual void InitMemberVariablesOnOpen(ZKR4FrameGeometry geometry, ZKR4FrameBufferFormat format);
    virtual const char* GetHostName() const;
    virtual uint32_t GetPCISlotNumber() const;
    virtual int16_t SleepMs(int32_t milliseconds) const;
    virtual uint32_t GetNumFrameBuffers() const;
    virtual uint32_t GetAudioFrameBufferNumber() const;
    virtual uint32_t GetFrameBufferSize() const;
    virtual bool DriverGetBitFileInformation(BITFILE_INFO_STRUCT& info, ZKR4BitFileType type = ZKR4_BITFILE_MAIN);
    virtual bool DriverGetBuildInformation(BUILD_INFO_STRUCT& info);
    virtual bool SwitchBitfile(ZKR4DeviceID deviceID, ZKR4BitfileType bitfileType);
    virtual uint32_t GetNubProtocolVersion() const;
    virtual bool IsRemote() const;
    virtual bool DisplayZKR4Error(const char* text);
    virtual bool OpenRemote(uint16_t deviceIndex, bool displayError, uint16_t deviceType, const char* hostName);
    virtual bool CloseRemote();
    virtual bool ParseFlashHeader(BITFILE_INFO_STRUCT& info);
    virtual void BumpEventCount(INTERRUPT_ENUMS kind);
    virtual CZKR4DriverInterface& operator=(const CZKR4DriverInterface&);

    // Read-only views of the open device (not part of the virtual table).
    uint16_t DeviceIndex() const { return _deviceIndex; }
    ZKR4DeviceID DeviceID() const { return _deviceID; }
    ZKR4DeviceType DeviceType() const { return _deviceType; }
    bool QuadFrameEnabled() const { return _quadFrameEnabled; }
    uint32_t Ch2Offset() const { return _ch2Offset; }
    uint32_t EventCount(INTERRUPT_ENUMS kind) const;
    void SetEventCount(INTERRUPT_ENUMS kind, uint32_t count);

protected:
    uint16_t _deviceIndex;
    bool _boardOpened;
    ZKR4DeviceType _deviceType;
    ZKR4DeviceID _deviceID;
    uint32_t _pciSlot;
    uint32_t _flashProgress;
    bool _quadFrameEnabled;
    int32_t _socket;
    std::string _hostName;
    int32_t _remoteHandle;
    uint32_t _remoteProtocolVersion;
    std::atomic<uint32_t> _eventCounts[eNumInterruptTypes];
    uint32_t* _frameBufferWindow;
    uint32_t* _ch1Window;
    uint32_t* _ch2Window;
    uint32_t* _registerWindow;
    uint32_t* _flashWindow;
    uint32_t _ch2Offset;
    uint32_t _numFrameBuffers;
    uint32_t _frameBufferSize;

    void RequireRemote() const;
    void CloseSocket();
};

#endif  // ZKR4DRIVERINTERFACE_H
