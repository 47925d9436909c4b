// Records that cross the device boundary: the kernel driver's user client and
// the remote device protocol. Little-endian, pointer fields 64 bits wide, the
// frame-ring records packed to 4-byte alignment.
#ifndef ZKR4DRIVERSTRUCTS_H
#define ZKR4DRIVERSTRUCTS_H

#include <cstddef>
#include <cstdint>

#include "zkr4enums.h"
#include "zkr4types.h"

// One entry of a multi-register read.
struct ZKR4ReadWriteRegisterSingle {
    uint32_t registerNumber;
    uint32_t registerValue;
    uint32_t registerMask;
    uint32_t registerShift;
};

// Frame-ring command numbers.
enum AUTO_CIRC_COMMAND : uint32_t {
    eInitAutoCirc = 0,
    eStartAutoCirc = 1,
    eStopAutoCirc = 2,
    ePauseAutoCirc = 3,
    eGetAutoCirc = 4,
    eGetFrameStamp = 5,
    eFlushAutoCirculate = 6,
    ePrerollAutoCirculate = 7,
    eTransferAutoCirculate = 8,
    eAbortAutoCirc = 9,
    eStartAutoCircAtTime = 10,
    eTransferAutoCirculateEx = 11,
    eTransferAutoCirculateEx2 = 12,
    eGetFrameStampEx2 = 13,
    eSetCaptureTask = 14,
    eSetActiveFrame = 15,
    eNumAutoCircCommands = 16
};

// State of one frame ring.
enum ZKR4AutoCirculateState : int32_t {
    ZKR4_AUTOCIRCULATE_DISABLED = 0,
    ZKR4_AUTOCIRCULATE_INIT = 1,
    ZKR4_AUTOCIRCULATE_STARTING = 2,
    ZKR4_AUTOCIRCULATE_PAUSED = 3,
    ZKR4_AUTOCIRCULATE_STOPPING = 4,
    ZKR4_AUTOCIRCULATE_RUNNING = 5,
    ZKR4_AUTOCIRCULATE_STARTING_AT_TIME = 6
};

// Which design DriverGetBitFileInformation describes.
enum ZKR4BitFileType : int32_t {
    ZKR4_BITFILE_MAIN = 0,  // the design loaded in the main FPGA
    ZKR4_BITFILE_PCI = 1    // the PCI interface's flash
};

// Kind of FPGA build (designType of BITFILE_INFO_STRUCT, SwitchBitfile).
enum ZKR4BitfileType : int32_t {
    ZKR4_BITFILETYPE_NONE = 0,
    ZKR4_BITFILETYPE_DOWNCONVERTER = 9,
    ZKR4_BITFILETYPE_UPCONVERTER = 10,
    ZKR4_BITFILETYPE_CROSS_DOWNCONVERTER = 11,
    ZKR4_BITFILETYPE_CROSS_UPCONVERTER = 12
};

#pragma pack(push, 4)

// The frame-ring command (96 bytes).
struct AUTOCIRCULATE_DATA {
    AUTO_CIRC_COMMAND eCommand;
    ZKR4Crosspoint crosspoint;
    int32_t value1;
    int32_t value2;
    int32_t value3;
    int32_t value4;
    int32_t value5;
    int32_t value6;
    uint32_t flag1;
    uint32_t flag2;
    uint32_t flag3;
    uint32_t flag4;
    uint32_t flag5;
    uint32_t flag6;
    uint32_t flag7;
    uint32_t flag8;
    void* pointer1;
    void* pointer2;
    void* pointer3;
    void* pointer4;
};

// The driver's form of the command: the same fields at the same places.
struct AUTOCIRCULATE_DATA_64 {
    AUTO_CIRC_COMMAND eCommand;
    ZKR4Crosspoint crosspoint;
    int32_t value1;
    int32_t value2;
    int32_t value3;
    int32_t value4;
    int32_t value5;
    int32_t value6;
    uint32_t flag1;
    uint32_t flag2;
    uint32_t flag3;
    uint32_t flag4;
    uint32_t flag5;
    uint32_t flag6;
    uint32_t flag7;
    uint32_t flag8;
    uint64_t pointer1;
    uint64_t pointer2;
    uint64_t pointer3;
    uint64_t pointer4;
};

// One frame's transfer request (156 bytes).
struct AUTOCIRCULATE_TRANSFER_STRUCT {
    ZKR4Crosspoint crosspoint;
    uint32_t* videoBuffer;
    uint32_t videoBufferSize;
    uint32_t videoDmaOffset;
    uint32_t* audioBuffer;
    uint32_t audioBufferSize;
    uint32_t audioStartSample;
    uint32_t audioNumChannels;
    uint32_t frameRepeatCount;
    RP188_STRUCT rp188;
    int32_t desiredFrame;  // -1 for any
    uint32_t frameIdentifier;
    uint32_t transferWord16;
    uint32_t transferWord17;
    ZKR4FrameBufferFormat frameBufferFormat;
    uint32_t transferWord19;
    uint32_t transferWord20;
    uint32_t transferWord21;
    void* transferPointer;
    uint32_t trailingWords[15];
};

struct AUTOCIRCULATE_TRANSFER_STRUCT_64 {
    ZKR4Crosspoint crosspoint;
    uint64_t videoBuffer;
    uint32_t videoBufferSize;
    uint32_t videoDmaOffset;
    uint64_t audioBuffer;
    uint32_t audioBufferSize;
    uint32_t audioStartSample;
    uint32_t audioNumChannels;
    uint32_t frameRepeatCount;
    RP188_STRUCT rp188;
    int32_t desiredFrame;
    uint32_t frameIdentifier;
    uint32_t transferWord16;
    uint32_t transferWord17;
    ZKR4FrameBufferFormat frameBufferFormat;
    uint32_t transferWord19;
    uint32_t transferWord20;
    uint32_t transferWord21;
    uint64_t transferPointer;
    uint32_t trailingWords[15];
};

// Result of one frame's transfer, written by the driver (148 bytes).
struct AUTOCIRCULATE_TRANSFER_STATUS_STRUCT {
    ZKR4AutoCirculateState state;
    ZKR4Crosspoint crosspoint;
    uint32_t transferFrame;    // the card frame used
    uint32_t bufferLevel;
    uint32_t framesProcessed;
    uint32_t framesDropped;
    uint32_t frameFlags;
    uint64_t frameTime;        // nanoseconds, host monotonic clock
    uint64_t audioClockTime;
    uint32_t statusWords[8];
    uint64_t captureTime;      // nanoseconds, host monotonic clock
    uint32_t captureFrameCount;
    RP188_STRUCT frameRP188;   // DBB bit 17 set when the frame carried timecode
    uint32_t reservedWords[10];
    uint32_t audioBytes;       // audio bytes moved
    uint32_t audioStartSample;
};

// Status of one ring (92 bytes).
struct AUTOCIRCULATE_STATUS_STRUCT {
    ZKR4Crosspoint crosspoint;
    ZKR4AutoCirculateState state;
    int32_t startFrame;
    int32_t endFrame;
    int32_t activeFrame;
    uint64_t startTime;
    uint64_t audioClockStartTime;
    uint64_t currentTime;
    uint64_t audioClockCurrentTime;
    uint32_t framesProcessed;
    uint32_t framesDropped;
    uint32_t bufferLevel;
    uint32_t withAudio;
    uint32_t withRP188;
    uint32_t withFbfChange;
    uint32_t withFboChange;
    uint32_t withColorCorrect;
    uint32_t withVidProc;
    uint32_t withCustomAnc;
};

// A frame's stamp (116 bytes): the card fills the ring and the frame number,
// the driver the rest.
struct FRAME_STAMP_STRUCT {
    ZKR4Crosspoint crosspoint;
    uint32_t stampWord1;
    uint32_t stampWord2;
    uint32_t frame;
    uint64_t frameTime;
    uint64_t audioClockTimeStamp;
    uint32_t audioExpectedAddress;
    uint32_t audioInStartAddress;
    uint32_t audioInStopAddress;
    uint32_t audioOutStopAddress;
    uint32_t audioOutStartAddress;
    uint32_t bytesRead;
    uint32_t startSample;
    uint64_t currentTime;
    uint32_t currentFrame;
    uint64_t currentFrameTime;
    uint64_t audioClockCurrentTime;
    uint32_t currentAudioExpectedAddress;
    uint32_t currentAudioStartAddress;
    uint32_t currentFieldCount;
    uint32_t currentLineCount;
    uint32_t currentReps;
    uint32_t currentUserCookie;
    uint32_t frameIdentifier;  // the request's identifier of the frame now at the output
};

// One entry of a task list (220 bytes).
struct AutoCircGenericTask {
    uint32_t taskType;  // 1 register write, 2 register read, 3 timecode write, 4 timecode read
    uint32_t taskWords[54];
};

// Task-list header (40 bytes).
struct AUTOCIRCULATE_TASK_STRUCT {
    uint32_t taskVersion;  // 1
    uint32_t taskSize;     // 220
    uint32_t numTasks;
    uint32_t maxTasks;     // 128
    AutoCircGenericTask* taskArray;
    uint32_t taskWords[4];
};

struct AUTOCIRCULATE_TASK_STRUCT_64 {
    uint32_t taskVersion;
    uint32_t taskSize;
    uint32_t numTasks;
    uint32_t maxTasks;
    uint64_t taskArray;
    uint32_t taskWords[4];
};

// Peer-to-peer DMA description; only passed by pointer.
struct AUTOCIRCULATE_P2P_STRUCT {
    uint32_t p2pSize;
    uint32_t p2pFlags;
    uint64_t videoBusAddress;
    uint64_t messageBusAddress;
    uint32_t videoBusSize;
    uint32_t messageData;
};

// Segmented DMA request (48 bytes, input of the segmented transfer).
struct ZKR4SegmentedDMA {
    uint32_t engine;
    uint32_t reserved;
    uint64_t hostBuffer;
    uint32_t totalByteCount;
    uint32_t frameNumber;
    uint32_t cardOffset;
    uint32_t numSegments;
    uint32_t bytesPerSegment;
    uint32_t hostPitch;
    uint32_t cardPitch;
    uint32_t toDevice;  // 1 host to device, 0 device to host
};

#pragma pack(pop)

// Description of an FPGA design (1028 bytes).
struct BITFILE_INFO_STRUCT {
    uint32_t headerWord0;
    uint32_t headerWord1;
    uint32_t headerWord2;
    uint32_t streamLength;
    char dateText[16];
    char timeText[16];
    char designName[20];
    uint32_t designType;  // a ZKR4BitfileType
    char partName[16];
    uint32_t requestWord;
    uint8_t trailingBytes[936];
};

// The driver's build information (remote protocol only).
struct BUILD_INFO_STRUCT {
    uint32_t headerWord0;
    uint32_t headerWord1;
    uint8_t buildBytes[1024];
};

// The 256-byte debug-filter block.
struct ZKR4DebugFilterBlock {
    char includeText[128];
    char excludeText[128];
};

static_assert(sizeof(ZKR4ReadWriteRegisterSingle) == 16, "register entry");
static_assert(sizeof(AUTOCIRCULATE_DATA) == 96, "frame-ring command");
static_assert(offsetof(AUTOCIRCULATE_DATA, crosspoint) == 4, "crosspoint");
static_assert(offsetof(AUTOCIRCULATE_DATA, value1) == 8, "value1");
static_assert(offsetof(AUTOCIRCULATE_DATA, value6) == 28, "value6");
static_assert(offsetof(AUTOCIRCULATE_DATA, flag1) == 32, "flag1");
static_assert(offsetof(AUTOCIRCULATE_DATA, flag8) == 60, "flag8");
static_assert(offsetof(AUTOCIRCULATE_DATA, pointer1) == 64, "pointer1");
static_assert(offsetof(AUTOCIRCULATE_DATA, pointer2) == 72, "pointer2");
static_assert(offsetof(AUTOCIRCULATE_DATA, pointer3) == 80, "pointer3");
static_assert(offsetof(AUTOCIRCULATE_DATA, pointer4) == 88, "pointer4");
static_assert(sizeof(AUTOCIRCULATE_DATA_64) == 96, "driver frame-ring command");
static_assert(offsetof(AUTOCIRCULATE_DATA_64, pointer4) == 88, "driver pointer4");
static_assert(sizeof(AUTOCIRCULATE_TRANSFER_STRUCT) == 156, "transfer request");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, videoBuffer) == 4, "video buffer");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, videoBufferSize) == 12, "video size");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, videoDmaOffset) == 16, "video offset");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, audioBuffer) == 20, "audio buffer");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, audioBufferSize) == 28, "audio size");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, frameRepeatCount) == 40, "repeat count");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, rp188) == 44, "timecode");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, desiredFrame) == 56, "desired frame");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, frameIdentifier) == 60, "frame identifier");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, frameBufferFormat) == 72, "frame-buffer format");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, transferPointer) == 88, "pointer");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT, trailingWords) == 96, "trailing words");
static_assert(sizeof(AUTOCIRCULATE_TRANSFER_STRUCT_64) == 156, "driver transfer request");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STRUCT_64, audioBuffer) == 20, "driver audio buffer");
static_assert(sizeof(AUTOCIRCULATE_TRANSFER_STATUS_STRUCT) == 148, "transfer result");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STATUS_STRUCT, transferFrame) == 8, "card frame");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STATUS_STRUCT, frameTime) == 28, "frame time");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STATUS_STRUCT, captureTime) == 76, "capture time");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STATUS_STRUCT, frameRP188) == 88, "frame timecode");
static_assert(offsetof(AUTOCIRCULATE_TRANSFER_STATUS_STRUCT, audioBytes) == 140, "audio bytes");
static_assert(sizeof(AUTOCIRCULATE_STATUS_STRUCT) == 92, "ring status");
static_assert(offsetof(AUTOCIRCULATE_STATUS_STRUCT, state) == 4, "state");
static_assert(offsetof(AUTOCIRCULATE_STATUS_STRUCT, activeFrame) == 16, "active frame");
static_assert(offsetof(AUTOCIRCULATE_STATUS_STRUCT, startTime) == 20, "first 64-bit value");
static_assert(offsetof(AUTOCIRCULATE_STATUS_STRUCT, framesProcessed) == 52, "frames processed");
static_assert(offsetof(AUTOCIRCULATE_STATUS_STRUCT, bufferLevel) == 60, "buffer level");
static_assert(offsetof(AUTOCIRCULATE_STATUS_STRUCT, withAudio) == 64, "first flag");
static_assert(sizeof(FRAME_STAMP_STRUCT) == 116, "frame stamp");
static_assert(offsetof(FRAME_STAMP_STRUCT, frame) == 12, "stamp frame");
static_assert(offsetof(FRAME_STAMP_STRUCT, frameIdentifier) == 112, "stamp frame identifier");
static_assert(sizeof(AutoCircGenericTask) == 220, "task entry");
static_assert(sizeof(AUTOCIRCULATE_TASK_STRUCT) == 40, "task-list header");
static_assert(offsetof(AUTOCIRCULATE_TASK_STRUCT, taskArray) == 16, "task array");
static_assert(sizeof(AUTOCIRCULATE_TASK_STRUCT_64) == 40, "driver task-list header");
static_assert(sizeof(ZKR4SegmentedDMA) == 48, "segmented DMA");
static_assert(offsetof(ZKR4SegmentedDMA, hostBuffer) == 8, "segmented host buffer");
static_assert(offsetof(ZKR4SegmentedDMA, toDevice) == 44, "segmented direction");
static_assert(sizeof(BITFILE_INFO_STRUCT) == 1028, "bit-file information");
static_assert(offsetof(BITFILE_INFO_STRUCT, streamLength) == 12, "stream length");
static_assert(offsetof(BITFILE_INFO_STRUCT, dateText) == 16, "date");
static_assert(offsetof(BITFILE_INFO_STRUCT, timeText) == 32, "time");
static_assert(offsetof(BITFILE_INFO_STRUCT, designName) == 48, "design name");
static_assert(offsetof(BITFILE_INFO_STRUCT, designType) == 68, "design type");
static_assert(offsetof(BITFILE_INFO_STRUCT, partName) == 72, "part name");
static_assert(offsetof(BITFILE_INFO_STRUCT, requestWord) == 88, "request word");
static_assert(offsetof(BITFILE_INFO_STRUCT, trailingBytes) == 92, "trailing bytes");
static_assert(sizeof(BUILD_INFO_STRUCT) == 1032, "build information");
static_assert(sizeof(ZKR4DebugFilterBlock) == 256, "debug-filter block");

#endif // ZKR4DRIVERSTRUCTS_H
