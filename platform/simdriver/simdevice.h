// One simulated device: its state in POSIX shared memory (registers, virtual
// registers, owner, interrupt timing, frame rings), its frame memory (a
// sparse shared-memory object) and its flash (a file). Every process that
// opens the device maps the same objects, so they meet in one device.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "simmodels.h"
#include "zkr4router.h"
#include "zkr4types.h"

namespace vyxsim {

typedef int32_t Result;

const uint32_t kNumRegisters = 4096;         // device registers 0..4095
const uint32_t kFirstVirtualRegister = 10000;
const uint32_t kNumVirtualRegisters = 4096;  // 10000..14095
const uint32_t kNumRings = 18;               // one per crosspoint
const uint32_t kMaxRingFrames = 128;
const uint32_t kMaxInputs = 8;
const uint32_t kMaxDefaultPids = 64;
const uint64_t kFlashSize = 16ull * 1024 * 1024;  // the largest flash a model carries
const uint32_t kNumLutBanks = 16;        // two per LUT, up to eight LUTs
const uint32_t kLutWindowFirst = 512;    // registers 512-2047: red, green, blue
const uint32_t kLutBankWords = 1536;
// The flash programming state a driver keeps, and its value once a run ended.
const uint32_t kVRegFlashProgramState = 10370;
const uint32_t kFlashProgramDone = 5;

// The serial flash controller behind registers 58-61.
struct FlashState {
    uint32_t status;      // the flash's status register: WEL bit 1, block protect 2-4, SRWD bit 7
    uint32_t busyPolls;   // status reads left before the operation in progress finishes
    uint32_t queued;      // data words pushed through register 60 since the last command
    uint32_t queue[64];   // one page, as a ring of the last 64 words
    // Older family: the JEDEC identification of each of the two chips, and
    // whether the controller lacks the page buffer (register 58 bit 30 clear).
    uint32_t chipIDs[2];
    uint32_t noPageBuffer;
};

// One RS-422 UART (simuart.cpp).
const uint32_t kNumUarts = 2;
struct UartState {
    uint8_t rx[256];  // received bytes not read yet, a ring from rxHead
    uint32_t rxHead;
    uint32_t rxCount;
    uint32_t txPending;  // interrupts not taken by a wait yet
    uint32_t rxPending;
    uint64_t txEvents;
    uint64_t rxEvents;
    // A transmitter that takes time (tests): 0 bytes of FIFO sends at once.
    uint32_t txFifo;     // FIFO bytes
    uint32_t txCount;    // bytes in the FIFO, from txHead
    uint32_t txHead;
    uint8_t tx[64];
    uint64_t txByteNs;   // time on the line of one byte
    uint64_t txDoneNs;   // when the FIFO's first byte has left
    uint64_t txLost;     // bytes written into a full FIFO
};

struct RingSlot {
    uint32_t frameIdentifier;
    RP188_STRUCT rp188;
    uint32_t audioBytes;
    uint32_t audioStartSample;
    uint64_t vbiFrame;  // device frame count when the frame was captured or shown
    uint64_t timeNs;
};

struct RingState {
    int32_t state;  // ZKR4AutoCirculateState
    int32_t startFrame;
    int32_t endFrame;
    int32_t activeFrame;
    uint32_t audioSystem;
    uint32_t channelCount;
    uint32_t flags[8];
    uint32_t level;        // frames queued
    uint32_t readIndex;    // oldest queued slot
    uint32_t writeIndex;   // next slot to fill
    uint32_t framesProcessed;
    uint32_t framesDropped;
    uint64_t lastFrame;    // device frame count processed up to
    uint64_t startNs;
    uint32_t audioSample;  // running audio sample count
    uint64_t cadenceBase;  // device frame of the ring's first step: frame 0 of its audio cadence
    uint32_t shownIdentifier;
    int32_t holderPid;  // the process that set the ring up or started it
    RingSlot slots[kMaxRingFrames];
};

// A capture frame's picture that frame memory does not hold yet: drawn there
// when something reads or writes those bytes, or straight into the host
// buffer of the ring transfer that takes the frame.
struct PendingPicture {
    uint64_t offset;  // in frame memory
    uint64_t frame;   // device frame whose pattern it is
    uint32_t format;  // frame-buffer format, raster and lines as at capture
    uint32_t width;
    uint32_t lines;
    uint32_t unused;
};
const uint32_t kMaxPendingPictures = 256;
const uint32_t kMaxFrameMappers = 8;

// The shared state. Registers come first so that they start on a page and
// can be mapped as the register window.
struct DeviceShared {
    uint32_t regs[kNumRegisters];
    uint32_t vregs[kNumVirtualRegisters];

    uint32_t magic;
    uint32_t layoutSize;
    uint32_t deviceID;
    uint32_t present;  // 0 once unplugged: every call answers "device offline"
    pthread_mutex_t lock;  // process-shared, robust
    // Moved on by every register write, DMA completion and other event a
    // wait may be for; waiters sleep on it as a shared futex, which a waiter
    // that dies leaves nothing held on.
    uint32_t wakeSequence;

    uint32_t inputFormats[kMaxInputs];  // video-format number, 0 for no signal

    // Vertical timing of the programmed format: frames(t) =
    // baseFrames + (t - epochNs) * rateNum / (rateDen * 1e9).
    uint64_t epochNs;
    uint64_t baseFrames;
    uint64_t rateNum;
    uint64_t rateDen;
    uint32_t rateCode;
    uint32_t interlaced;
    uint64_t createdNs;
    // The clock every time here runs on (Clock::Timeline) and, for a stepped
    // one, the latest time a call read on it.
    uint64_t timeline;
    uint64_t timelineNs;

    uint64_t changeSequence;
    uint64_t dmaCounts[8];

    uint32_t ownerCode;
    int32_t ownerPid;
    uint32_t ownerReferences;
    int32_t defaultPids[kMaxDefaultPids];

    uint32_t formatLocked;
    uint32_t lockedGlobalControl;
    uint32_t startPhase;
    uint32_t avSyncValue;
    uint32_t haveBitFileOverride;
    uint8_t bitFileOverride[1028];
    char debugFilter[256];

    RingState rings[kNumRings];

    // Inputs other than SDI: video-format numbers, 0 for no signal.
    uint32_t hdmiFormat;
    uint32_t analogFormat;
    uint32_t referenceFormat;

    // LUT banks: the host window (registers 512-2047) holds the tables of
    // bank lutWindowBank; every other bank's tables are kept here.
    uint32_t lutWindowBank;
    uint32_t lutV2Lut;  // newer layout: the LUT the host addressed last
    uint32_t lutBanks[kNumLutBanks][kLutBankWords];

    FlashState flash;
    // The process that took the flash's claim last (0 once let go).
    int32_t flashClaimPid;

    UartState uarts[kNumUarts];

    // Pictures not drawn yet, none of them overlapping another.
    uint32_t pendingPictures;
    PendingPicture pending[kMaxPendingPictures];
    // Processes that mapped frame memory: while one lives, every capture
    // picture is drawn there at once. More than fit: drawn at once for good.
    int32_t frameMappers[kMaxFrameMappers];
    uint32_t frameMappersFull;
};

class Device {
public:
    ~Device();

    const std::string& Serial() const { return mSerial; }
    const SimModel& Model() const { return *mModel; }
    DeviceShared* Shared() { return mShared; }
    uint8_t* FrameMemory() { return mFrameMemory; }
    uint64_t FrameMemorySize() const { return mFrameMemorySize; }
    uint8_t* Flash() { return mFlash; }
    uint64_t FlashSize() const { return mFlashSize; }
    // Older family: the second flash chip (null on other models) and the
    // 256-byte EDID EEPROM, kept in the flash file behind the first chip.
    uint8_t* SecondChip() { return mFlashFileSize > mFlashSize ? mFlash + mFlashSize : nullptr; }
    uint8_t* EdidEeprom() { return mFlashFileSize > mFlashSize ? mFlash + 2 * mFlashSize : nullptr; }
    // Whether the flash file still covers the whole mapping: touching the
    // mapping past the end of a file cut short would raise SIGBUS.
    bool FlashFileWhole() const;
    // The state object this device maps: a device destroyed and made again
    // under its serial has another.
    ino_t StateInode() const { return mStateInode; }

    // Locks the shared state, recovering it from a process that died holding it.
    void Lock();
    void Unlock();
    // Wakes every waiter: called with the lock held, after the change.
    void Broadcast();
    // The wake sequence, read with the lock held before looking at what a
    // wait is for; then, unlocked, sleeps until a Broadcast moves it on from
    // that value or the CLOCK_MONOTONIC deadline passes.
    uint32_t WakeSequence() const;
    void SleepUntilWoken(uint32_t sequence, uint64_t deadlineNs);

    // Opens (creating when needed) the device of that serial and model. When
    // its state or flash cannot be made, *why names the file and the reason.
    static Result Open(const std::string& serial, const SimModel& model, const uint32_t* inputFormats,
                       std::shared_ptr<Device>* device, std::string* why = nullptr);

private:
    Device() = default;
    std::string mSerial;
    const SimModel* mModel = nullptr;
    DeviceShared* mShared = nullptr;
    uint8_t* mFrameMemory = nullptr;
    uint64_t mFrameMemorySize = 0;
    uint8_t* mFlash = nullptr;
    uint64_t mFlashSize = 0;
    uint64_t mFlashFileSize = 0;
    int mFlashFd = -1;
    ino_t mStateInode = 0;
};

class DeviceLock {
public:
    explicit DeviceLock(Device& d) : mDevice(d) { mDevice.Lock(); }
    ~DeviceLock() { mDevice.Unlock(); }

private:
    Device& mDevice;
};

// The process's view of the device of that serial (one per process), or null
// (with the reason in *why when its files cannot be made).
std::shared_ptr<Device> FindDevice(const std::string& serial, Result* result, std::string* why = nullptr);

// Makes the folder a file goes in: empty, or a text naming it and why not.
std::string MakeFolderOf(const std::string& file);

// Names of the device's objects (shared memory; flash file path).
std::string StateObjectName(const std::string& serial);
std::string FrameMemoryObjectName(const std::string& serial);
std::string FlashPath(const std::string& serial);

// Removes a device's objects (after it is removed from the configuration).
void DestroyDeviceObjects(const std::string& serial);

// Registers (simregisters.cpp). Called with the lock held.
Result ReadRegisterLocked(Device& d, uint32_t reg, uint32_t mask, uint32_t* value);
Result WriteRegisterLocked(Device& d, uint32_t reg, uint32_t value, uint32_t mask);
void ResetRegisters(Device& d);

// LUT banks behind the host window (simlut.cpp). Called with the lock held
// after a write of a bank-selection register, and at power-on.
void LutSelectionWritten(Device& d, uint32_t reg, uint32_t mask);
void ResetLutBanks(DeviceShared& s);

// Vertical interrupts and waits (siminterrupts.cpp).
void SetVideoTiming(DeviceShared& s, uint64_t nowNs);
uint64_t FramesAt(const DeviceShared& s, uint64_t nowNs);
uint64_t FrameStartNs(const DeviceShared& s, uint64_t frame);
uint32_t InterruptCount(Device& d, uint32_t kind, uint64_t nowNs);
// Puts the device on the calling process's clock before a call: its times
// move onto that clock, the frame count going on from where it stood. A
// device on a stepped clock of another live process stays on it, and the
// call is refused (kIOReturnNotPermitted, the reason in *why).
Result FollowTimeline(Device& d, std::string* why);
// The present on the calling process's clock, kept as the latest time of the
// device's time line when that is a stepped clock's.
uint64_t DeviceNow(DeviceShared& s);
Result WaitForInterrupt(Device& d, uint32_t kind, uint32_t timeoutMs, uint64_t* occurred);
Result WaitForChangeEvent(Device& d, uint32_t timeoutMs, uint64_t* occurred);
RP188_STRUCT TimecodeForFrame(uint64_t frame, uint32_t rateCode);

// Ownership and default device (simownership.cpp).
Result OwnershipCall(Device& d, uint32_t selector, uint32_t code, int32_t pid, uint64_t* out);
// Whether the process still runs (a zombie does not); true for 0 and less,
// which name no particular process.
bool ProcessIsAlive(int32_t pid);

// Frame rings (simframering.cpp).
Result RingControl(Device& d, const void* command);
Result RingStatus(Device& d, uint32_t crosspoint, void* status);
Result RingTransfer(Device& d, const void* command, void* result);
Result RingFrameStamp(Device& d, const void* command);
void RingsCatchUp(Device& d, uint64_t nowNs);
uint64_t FrameBufferSize(const DeviceShared& s);
// Draws the pending pictures of frame memory bytes [offset, offset + bytes)
// before anything else reads or writes them there. Lock held.
void DrawPendingPictures(Device& d, uint64_t offset, uint64_t bytes);
// The calling process maps frame memory: every picture is drawn there from
// now on while it lives. Locks the device itself.
void FrameMemoryMapped(Device& d);
// A transfer's routing table (simcrosspoint.cpp): copied from its address (0
// for none: an empty table); false for one of more than 32 entries.
bool ReadRoutingTable(uint64_t tableAddress, ZKR4RoutingTable* table);
void ApplyRoutingTableLocked(Device& d, const ZKR4RoutingTable& table);

// Signal status registers filled from the simulated inputs (simsignals.cpp):
// true when the register is one of them, with its value.
bool SignalStatusValue(Device& d, uint32_t reg, uint32_t* value);
bool IsSignalStatusRegister(uint32_t reg);
// Word 0 (DBB), 1 (bits 0-31) or 2 (bits 32-63) of an input's timecode; 0
// without a signal.
uint32_t InputTimecodeWord(const DeviceShared& s, uint32_t input, uint32_t word, uint64_t now);

// Output and control registers (simcontrols.cpp). Settings kept inside a
// status register; bits of a register that writes leave alone; the value of
// a register the simulator computes (true when it is one); side effects of a
// write.
uint32_t StatusSettingBits(uint32_t reg);
uint32_t ControlReadOnlyBits(uint32_t reg);
bool ControlStatusValue(Device& d, uint32_t reg, uint32_t* value);
void AfterControlWrite(Device& d, uint32_t reg, uint32_t oldValue, uint32_t newValue);

// UARTs (simuart.cpp), called with the lock held: the value of a UART
// register the simulator computes (true when it is one; reading the receive
// register takes a byte), what a write sets off, the event counter of a UART
// interrupt kind (null for others), and power-on.
bool UartRegisterValue(Device& d, uint32_t reg, uint32_t* value);
void UartRegisterWritten(Device& d, uint32_t reg, uint32_t value);
const uint64_t* UartEventCounter(const DeviceShared& s, uint32_t kind);
// When the transmitter of a transmit interrupt kind runs empty; 0 when it is
// empty already or the kind is no transmit kind (locks the device itself).
uint64_t UartTransmitterEmptyNs(Device& d, uint32_t kind);
// Sends what the transmitters have sent by now (locks the device itself).
void UartCatchUp(Device& d);
void ResetUarts(DeviceShared& s);
// Takes a latched UART interrupt of that kind (locks the device itself).
bool UartTakeInterrupt(Device& d, uint32_t kind);

// Flash (simflash.cpp). The older family's file holds two chips of
// FlashSizeOf bytes and the EDID EEPROM.
uint64_t FlashSizeOf(const SimModel& model);
bool HasOlderFamilyFlash(const SimModel& model);
uint64_t FlashFileSizeOf(const SimModel& model);
void InitFlash(uint8_t* flash, const SimModel& model);
const uint32_t kEdidEepromSize = 256;
void FillBitFileInfo(const Device& d, uint32_t type, void* info);
// Flash controller registers, called with the lock held: the status word of
// register 58 (each read counts as one poll of a busy flash), and what a
// write to register 58 (a command) or 60 (a data word) sets off.
uint32_t FlashStatusRead(Device& d);
void FlashRegisterWritten(Device& d, uint32_t reg, uint32_t value);
// Older family: a write of the EDID EEPROM's I2C register (91).
void EdidRegisterWritten(Device& d, uint32_t value);
// Power-on: no operation in progress, write-enable latch clear; the
// protection bits are kept.
void FlashPowerOn(DeviceShared& s);
// The JEDEC identifications the older family's chips start with.
void InitFlashChips(DeviceShared& s);

// The flash's claim (simflashclaim.cpp), taken and let go without the lock
// held: one holder at a time among every claim of every process. A claim
// taken gets its token; one refused because another holds it answers
// kIOReturnBusy with the holding process in *holder (0 when unknown).
Result ClaimFlash(Device& d, uint64_t* token, int32_t* holder);
Result LetGoOfFlash(Device& d, uint64_t token);
// Whether the claim of the token, taken in this process, holds this device's
// flash (not that of a device gone from under the serial).
bool HoldsFlash(Device& d, uint64_t token);

}  // namespace vyxsim
