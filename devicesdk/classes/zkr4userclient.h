// Selectors of the kernel driver's user client and what each one carries.
//
// One table, used by both sides: the SDK makes its calls with these numbers
// and counts, and the simulated driver refuses a call whose counts or
// structure sizes do not match.
#ifndef ZKR4USERCLIENT_H
#define ZKR4USERCLIENT_H

#include <cstdint>

enum ZKR4UserClientSelector : uint32_t {
    kUserClientReadRegister = 0,                 // in: register, mask; out: field value
    kUserClientWriteRegister = 1,                // in: register, value, mask
    kUserClientGetDriverVersion = 2,             // out: interface version, release version
    kUserClientStartDriver = 3,                  // in: start-up phase
    kUserClientAcquireStream = 4,                // in: application code, process id
    kUserClientReleaseStream = 5,                // in: application code, process id
    kUserClientSetStreamingApplication = 6,      // in: application code, process id
    kUserClientGetStreamingApplication = 7,      // out: application code, process id
    kUserClientLockFormat = 8,                   // nothing
    kUserClientSetAVSyncPattern = 9,             // in: address, value
    kUserClientTriggerAVSync = 10,               // in: channel spec, value
    kUserClientWaitForInterrupt = 11,            // in: kind, time-out ms; out: occurred
    kUserClientGetInterruptCount = 12,           // in: kind; out: count
    kUserClientWaitForChangeEvent = 13,          // in: time-out ms; out: occurred
    kUserClientGetTime = 14,                     // out: two time words
    kUserClientDmaTransfer = 15,                 // in: engine, address, frame, offset, bytes, to-device
    kUserClientRestoreProcampRegisters = 16,     // nothing
    kUserClientSetBitFileInfo = 17,              // struct in: BITFILE_INFO_STRUCT
    kUserClientGetBitFileInfo = 18,              // in: bit-file type; struct out: BITFILE_INFO_STRUCT
    kUserClientSetDebugFilterStrings = 19,       // struct in: 256-byte filter block
    kUserClientGetDebugFilterStrings = 20,       // struct out: 256-byte filter block
    kUserClientAutoCirculateControl = 21,        // struct in: AUTOCIRCULATE_DATA_64
    kUserClientAutoCirculateStatus = 22,         // in: crosspoint; struct out: AUTOCIRCULATE_STATUS_STRUCT
    kUserClientAutoCirculateTransfer = 23,       // struct in: AUTOCIRCULATE_DATA_64; out: transfer status
    kUserClientAutoCirculateFrameStamp = 24,     // struct in and out: AUTOCIRCULATE_DATA_64
    kUserClientSetDefaultDeviceForPID = 25,      // in: process id
    kUserClientIsDefaultDeviceForPID = 26,       // in: process id; out: flag
    kUserClientSystemControl = 27,               // in: address, code
    kUserClientSystemStatus = 28,                // in: address, code
    kUserClientDmaTransferSegmented = 29,        // struct in: ZKR4SegmentedDMA
    kUserClientAcquireStreamWithReference = 30,  // in: application code, process id
    kUserClientReleaseStreamWithReference = 31,  // in: application code, process id
    kUserClientKernelLog = 32,                   // in: address, value
    kUserClientFlashClaim = 33,                  // in: 1 take / 0 let go / 2 ask, token; out: token (asked: 1 if it holds), holder process
    kUserClientNumSelectors = 34
};

// IOKit class name under which the driver publishes one service per device.
// Each device's service is of a per-model class named by this prefix and the
// model (e.g. "VyxDriver_Tulq4K"), which derives from that class.
inline constexpr char kZKR4DriverServiceClassName[] = "VyxZKR4Driver";
inline constexpr char kZKR4DriverModelClassPrefix[] = "VyxDriver_";
// Registry property of a device's service: its serial number, a string.
inline constexpr char kZKR4DriverSerialNumberKey[] = "SerialNumber";
// The generic driver classes of this and of the next generation; no
// simulated device has them.
inline constexpr char kZKR4GenericDriverClassName[] = "VyxZKR4GenericDriver";
inline constexpr char kZKR6DriverServiceClassName[] = "VyxZKR6Driver";

// The error-line bit under which a refused frame-ring command is logged.
const uint32_t kRefusedAutoCirculateLogBit = 34;

// The interface version selector 2 answers; the SDK uses no other.
const uint32_t kZKR4DriverInterfaceVersion = 9;

// Registers numbered from here on are kept by the driver itself.
const uint32_t kZKR4FirstVirtualRegister = 10000;

// Memory types of IOConnectMapMemory.
enum ZKR4MemoryType : uint32_t {
    kZKR4MemoryRegisters = 0,
    kZKR4MemoryFrameBuffers = 1,
    kZKR4MemoryFlash = 2
};

// What one selector carries: scalar counts and structure sizes in bytes
// (0 for none).
struct ZKR4UserClientMethod {
    uint32_t scalarInputs;
    uint32_t structInputSize;
    uint32_t scalarOutputs;
    uint32_t structOutputSize;
};

inline constexpr ZKR4UserClientMethod kZKR4UserClientMethods[kUserClientNumSelectors] = {
    {2, 0, 1, 0},     // 0 read register
    {3, 0, 0, 0},     // 1 write register
    {0, 0, 2, 0},     // 2 driver version
    {1, 0, 0, 0},     // 3 start driver
    {2, 0, 0, 0},     // 4 acquire stream
    {2, 0, 0, 0},     // 5 release stream
    {2, 0, 0, 0},     // 6 set streaming application
    {0, 0, 2, 0},     // 7 get streaming application
    {0, 0, 0, 0},     // 8 lock format
    {2, 0, 0, 0},     // 9 set AV-sync pattern
    {2, 0, 0, 0},     // 10 trigger AV sync
    {2, 0, 1, 0},     // 11 wait for interrupt
    {1, 0, 1, 0},     // 12 interrupt count
    {1, 0, 1, 0},     // 13 wait for change event
    {0, 0, 2, 0},     // 14 driver time
    {6, 0, 0, 0},     // 15 DMA transfer
    {0, 0, 0, 0},     // 16 restore procamp registers
    {0, 1028, 0, 0},  // 17 set bit-file information
    {1, 0, 0, 1028},  // 18 get bit-file information
    {0, 256, 0, 0},   // 19 set debug filter strings
    {0, 0, 0, 256},   // 20 get debug filter strings
    {0, 96, 0, 0},    // 21 frame-ring control
    {1, 0, 0, 92},    // 22 frame-ring status
    {0, 96, 0, 148},  // 23 frame-ring transfer
    {0, 96, 0, 96},   // 24 frame-ring frame stamp
    {1, 0, 0, 0},     // 25 set default device for a process
    {1, 0, 1, 0},     // 26 is default device for a process
    {2, 0, 0, 0},     // 27 system control
    {2, 0, 0, 0},     // 28 system status
    {0, 48, 0, 0},    // 29 segmented DMA transfer
    {2, 0, 0, 0},     // 30 acquire stream with reference
    {2, 0, 0, 0},     // 31 release stream with reference
    {2, 0, 0, 0},     // 32 kernel log
    {2, 0, 2, 0},     // 33 flash claim
};

#endif // ZKR4USERCLIENT_H
