// The user client: checks each call against the selector table, then serves
// it on the device. Caller addresses are used only where a selector moves
// data by DMA or fills a frame-ring record; system control, system status,
// the AV-sync pattern and the kernel log never touch them.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "simclock.h"
#include "simdevice.h"
#include "simdmahooks.h"
#include "vyxiokit.h"
#include "vyxsimagent.h"
#include "vyxsimdriver.h"
#include "zkr4driverstructs.h"
#include "zkr4userclient.h"

namespace vyxsim {

namespace {

const uint32_t kReleaseVersion = 0x0E208000;  // 14.2 final, as a NumVersion word

// Frame memory range of a DMA, with overflow-safe bounds.
bool DmaRange(Device& d, uint64_t frame, uint64_t offset, uint64_t bytes, uint64_t* start) {
    // The size is read under the lock into a local, so every check below works with one value even
    // if another caller changes the frame size meanwhile.
    uint64_t fbSize;
    {
        DeviceLock lock(d);
        fbSize = FrameBufferSize(*d.Shared());
    }
    uint64_t size = d.FrameMemorySize();
    // Each step subtracts from what is left instead of adding to the request, so a huge 64-bit
    // input cannot wrap past a check. With 64 MiB of memory and 8 MiB frames, frame 7 starts at 56
    // MiB, an offset of 6 MiB gives 62 MiB, and at most 2 MiB may follow. The limit is the end of
    // frame memory, not of the frame: a transfer may run on into later frames.
    if (frame >= size / fbSize)
        return false;
    uint64_t base = frame * fbSize;
    if (offset > size - base)
        return false;
    base += offset;
    if (bytes > size - base)
        return false;
    *start = base;
    // The lock is taken again only for the drawing and ends with the return, so the callers copy
    // without holding it.
    DeviceLock lock(d);
    DrawPendingPictures(d, base, bytes);  // frame memory holds every byte the DMA moves
    return true;
}

// Books a finished transfer and announces it. Engine 0, which stands for any engine, is counted
// under engine 1. The engine indexes dmaCounts directly, so callers must have checked it against
// the model's number of engines.
Result DmaDone(Device& d, uint32_t engine) {
    DeviceLock lock(d);
    d.Shared()->dmaCounts[engine ? engine : 1]++;
    d.Broadcast();
    return kIOReturnSuccess;
}

// One contiguous copy, done in the calling thread before the call returns. The address is used as
// a pointer in the current process; a null one is accepted only when no bytes are to move.
Result Dma(Device& d, const uint64_t* in) {
    uint64_t engine = in[0], address = in[1], frame = in[2], offset = in[3], bytes = in[4], toDevice = in[5];
    if (engine == kDmaAnyEngine)
        engine = 0;
    // The engine is compared at its full 64 bits, before it is narrowed for DmaDone: 0x100000001
    // is refused here rather than becoming engine 1.
    if (engine > d.Model().dmaEngines || toDevice > 1 || (bytes && !address))
        return kIOReturnBadArgument;
    // A call refused above never reaches the hook, while a bad frame range is found only after it,
    // so an injected failure wins over a range error.
    if (InjectDmaFailure())
        return kIOReturnError;
    uint64_t start = 0;
    if (!DmaRange(d, frame, offset, bytes, &start))
        return kIOReturnBadArgument;
    uint8_t* host = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
    if (toDevice)
        std::memcpy(d.FrameMemory() + start, host, bytes);
    else
        std::memcpy(host, d.FrameMemory() + start, bytes);
    return DmaDone(d, static_cast<uint32_t>(engine));
}

Result SegmentedDma(Device& d, const void* request) {
    // Everything below uses this local copy, so the values checked are the values used, and
    // replacing the any-engine code leaves the caller's request as it was.
    ZKR4SegmentedDMA r;
    std::memcpy(&r, request, sizeof r);
    if (r.engine == kDmaAnyEngine)
        r.engine = 0;
    // Zero segments must be refused before the footprint is worked out, because numSegments - 1
    // would wrap around.
    if (r.engine > d.Model().dmaEngines || r.toDevice > 1 || r.numSegments == 0)
        return kIOReturnBadArgument;
    if (InjectDmaFailure())
        return kIOReturnError;
    if (r.bytesPerSegment && !r.hostBuffer)
        return kIOReturnBadArgument;
    // The whole footprint in frame memory must lie inside it.
    uint64_t last = static_cast<uint64_t>(r.numSegments - 1) * r.cardPitch;
    // The last segment adds its own bytes, not a whole pitch: 3 segments of 400 bytes at a pitch
    // of 1000 cover 2 * 1000 + 400 = 2400 bytes, not 3000.
    uint64_t footprint = last + r.bytesPerSegment;
    uint64_t start = 0;
    if (!DmaRange(d, r.frameNumber, r.cardOffset, footprint, &start))
        return kIOReturnBadArgument;
    uint8_t* host = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(r.hostBuffer));
    // The two pitches are independent, so lines that lie apart in frame memory can be packed
    // tightly in host memory, or the other way round.
    for (uint32_t i = 0; i < r.numSegments; i++) {
        uint8_t* card = d.FrameMemory() + start + static_cast<uint64_t>(i) * r.cardPitch;
        uint8_t* mem = host + static_cast<uint64_t>(i) * r.hostPitch;
        if (r.toDevice)
            std::memcpy(card, mem, r.bytesPerSegment);
        else
            std::memcpy(mem, card, r.bytesPerSegment);
    }
    return DmaDone(d, r.engine);
}

// Prints each distinct text once per process, so a failure met on every call leaves a single line.
// The set is allocated and never freed, so it remains usable while static objects are being
// destroyed.
void LogOnce(const std::string& message) {
    static std::mutex lock;
    static std::set<std::string>* logged = new std::set<std::string>;
    std::lock_guard<std::mutex> g(lock);
    if (logged->insert(message).second)
        std::fprintf(stderr, "simulated driver: %s\n", message.c_str());
}

// One open connection to a device, whose shared pointer keeps the device object alive as long as
// the client exists. Call does the checks common to all selectors and Serve does the work; Map
// hands out the device's own memory.
class SimUserClient : public UserClient {
public:
    explicit SimUserClient(std::shared_ptr<Device> device) : mDevice(std::move(device)) {}

    Result Call(uint32_t selector, const uint64_t* input, uint32_t inputCount, const void* inputStruct,
                size_t inputStructSize, uint64_t* output, uint32_t* outputCount, void* outputStruct,
                size_t* outputStructSize) override {
        // Must come first, since the selector indexes the method table next.
        if (selector >= kUserClientNumSelectors)
            return kIOReturnUnsupported;
        const ZKR4UserClientMethod& m = kZKR4UserClientMethods[selector];
        uint32_t outCount = outputCount ? *outputCount : 0;
        size_t outSize = outputStructSize ? *outputStructSize : 0;
        // Inputs must match the table exactly, while outputs may offer more room than needed: a
        // selector with two scalar outputs accepts a count of 2 or 5 and refuses 1. A missing
        // count pointer counts as no room. Serve relies on this and reads its arguments without
        // checking for null.
        if (inputCount != m.scalarInputs || (m.scalarInputs && !input) || outCount < m.scalarOutputs ||
            (m.scalarOutputs && !output) || inputStructSize != m.structInputSize ||
            (m.structInputSize && !inputStruct) || outSize < m.structOutputSize ||
            (m.structOutputSize && !outputStruct))
            return kIOReturnBadArgument;
        Device& d = *mDevice;
        // A claim is let go of even on a device that went: else it would
        // outlast the run it was taken for.
        if (selector == kUserClientFlashClaim && input[0] == 0) {
            if (outputCount)
                *outputCount = m.scalarOutputs;
            // This path returns without passing through the copying of results below, so it fills
            // the outputs itself. The table must list two scalar outputs for this selector.
            output[0] = output[1] = 0;
            return LetGoOfFlash(d, input[1]);
        }
        if (!__atomic_load_n(&d.Shared()->present, __ATOMIC_ACQUIRE))
            return kIOReturnOffline;
        std::string why;
        // A nonzero result ends the call before the device is asked to do anything. The caller
        // gets only the code, so the reason goes to the log.
        if (Result r = FollowTimeline(d, &why)) {
            LogOnce(why);
            return r;
        }
        // Results are gathered here and copied out even when Serve fails, so the caller then finds
        // zeros or what Serve had set, not old contents. There is room for two words; a table
        // entry with more scalar outputs needs a larger array.
        uint64_t out[2] = {0, 0};
        Result r = Serve(d, selector, input, inputStruct, out, outputStruct);
        for (uint32_t i = 0; i < m.scalarOutputs; i++)
            output[i] = out[i];
        if (outputCount)
            *outputCount = m.scalarOutputs;
        if (outputStructSize)
            *outputStructSize = m.structOutputSize;
        return r;
    }

    // Gives out pointers to the live memory, not copies, so accesses through them bypass Call with
    // its checks and Serve with its locking. An unknown type clears both results; the offline and
    // flash refusals leave them untouched.
    Result Map(uint32_t memoryType, void** address, size_t* length) override {
        Device& d = *mDevice;
        if (!__atomic_load_n(&d.Shared()->present, __ATOMIC_ACQUIRE))
            return kIOReturnOffline;
        switch (memoryType) {
        case kZKR4MemoryRegisters:
            *address = d.Shared()->regs;
            *length = sizeof d.Shared()->regs;
            return kIOReturnSuccess;
        case kZKR4MemoryFrameBuffers:
            FrameMemoryMapped(d);
            *address = d.FrameMemory();
            *length = d.FrameMemorySize();
            return kIOReturnSuccess;
        case kZKR4MemoryFlash:
            if (!d.FlashFileWhole())
                return kIOReturnNoMemory;
            *address = d.Flash();
            *length = d.FlashSize();
            return kIOReturnSuccess;
        default:
            *address = nullptr;
            *length = 0;
            return kIOReturnBadArgument;
        }
    }

private:
    // Runs only after Call has checked counts, sizes and pointers. No lock is held on entry: a
    // case that touches shared state directly takes it itself, and the others leave it to the
    // function they call.
    Result Serve(Device& d, uint32_t selector, const uint64_t* in, const void* inStruct, uint64_t* out,
                 void* outStruct) {
        DeviceShared& s = *d.Shared();
        switch (selector) {
        case kUserClientReadRegister: {
            // Values above 32 bits are refused because the casts below would cut them: 0x100000000
            // would read register 0.
            if (in[0] > 0xFFFFFFFFu || in[1] > 0xFFFFFFFFu)
                return kIOReturnBadArgument;
            uint32_t value = 0;
            DeviceLock lock(d);
            Result r = ReadRegisterLocked(d, static_cast<uint32_t>(in[0]), static_cast<uint32_t>(in[1]), &value);
            out[0] = value;
            return r;
        }
        case kUserClientWriteRegister: {
            if (in[0] > 0xFFFFFFFFu || in[2] > 0xFFFFFFFFu)
                return kIOReturnBadArgument;
            DeviceLock lock(d);
            // Catching up and writing share one lock, so no other lock holder can come between the
            // two.
            RingsCatchUp(d, DeviceNow(*d.Shared()));  // rings step at the old rate up to now
            Result r = WriteRegisterLocked(d, static_cast<uint32_t>(in[0]), static_cast<uint32_t>(in[1]),
                                           static_cast<uint32_t>(in[2]));
            d.Broadcast();
            return r;
        }
        case kUserClientGetDriverVersion:
            out[0] = kZKR4DriverInterfaceVersion;
            out[1] = kReleaseVersion;
            return kIOReturnSuccess;
        case kUserClientStartDriver: {
            DeviceLock lock(d);
            s.startPhase = static_cast<uint32_t>(in[0]);
            return kIOReturnSuccess;
        }
        case kUserClientAcquireStream:
        case kUserClientReleaseStream:
        case kUserClientSetStreamingApplication:
        case kUserClientAcquireStreamWithReference:
        case kUserClientReleaseStreamWithReference:
            return OwnershipCall(d, selector, static_cast<uint32_t>(in[0]), static_cast<int32_t>(in[1]), out);
        case kUserClientGetStreamingApplication:
            return OwnershipCall(d, selector, 0, 0, out);
        case kUserClientSetDefaultDeviceForPID:
        case kUserClientIsDefaultDeviceForPID:
            // Here the first word fills the parameter that the stream calls above fill from the
            // second.
            return OwnershipCall(d, selector, 0, static_cast<int32_t>(in[0]), out);
        case kUserClientLockFormat: {
            DeviceLock lock(d);
            // The flag and the copy of register 0 are set under one lock, so they belong to the
            // same moment.
            s.formatLocked = 1;
            s.lockedGlobalControl = s.regs[0];
            return kIOReturnSuccess;
        }
        case kUserClientSetAVSyncPattern:
        case kUserClientTriggerAVSync: {
            DeviceLock lock(d);
            // Only the low 32 bits of the second word are kept; the first is not read.
            s.avSyncValue = static_cast<uint32_t>(in[1]);
            return kIOReturnSuccess;
        }
        case kUserClientWaitForInterrupt:
            if (in[0] > 0xFFFFFFFFu || in[1] > 0xFFFFFFFFu)
                return kIOReturnBadArgument;
            // Entered without the device lock, which would otherwise shut out other callers for
            // the length of the wait.
            return WaitForInterrupt(d, static_cast<uint32_t>(in[0]), static_cast<uint32_t>(in[1]), &out[0]);
        case kUserClientGetInterruptCount:
            if (in[0] >= 41)
                return kIOReturnBadArgument;
            out[0] = InterruptCount(d, static_cast<uint32_t>(in[0]), DeviceNow(*d.Shared()));
            return kIOReturnSuccess;
        case kUserClientWaitForChangeEvent:
            if (in[0] > 0xFFFFFFFFu)
                return kIOReturnBadArgument;
            return WaitForChangeEvent(d, static_cast<uint32_t>(in[0]), &out[0]);
        case kUserClientGetTime: {
            // 100 ns units of the driver's clock: high word, then low word.
            uint64_t ticks = CurrentClock().NowNs() / 100;
            // For example, 500,000 seconds are 5,000,000,000,000 ticks, returned as 1164 and
            // 658067456; the caller gets them back as high * 2^32 + low.
            out[0] = ticks >> 32;
            out[1] = ticks & 0xFFFFFFFFu;
            return kIOReturnSuccess;
        }
        case kUserClientDmaTransfer:
            return Dma(d, in);
        case kUserClientRestoreProcampRegisters:
            return kIOReturnSuccess;
        case kUserClientSetBitFileInfo: {
            DeviceLock lock(d);
            // The length copied is that of the field, while Call checked the block against the
            // table, so the table's input size must cover the field.
            std::memcpy(s.bitFileOverride, inStruct, sizeof s.bitFileOverride);
            s.haveBitFileOverride = 1;
            return kIOReturnSuccess;
        }
        case kUserClientGetBitFileInfo: {
            if (in[0] > 1)
                return kIOReturnBadArgument;
            DeviceLock lock(d);
            FillBitFileInfo(d, static_cast<uint32_t>(in[0]), outStruct);
            return kIOReturnSuccess;
        }
        case kUserClientSetDebugFilterStrings: {
            DeviceLock lock(d);
            std::memcpy(s.debugFilter, inStruct, sizeof s.debugFilter);
            return kIOReturnSuccess;
        }
        case kUserClientGetDebugFilterStrings: {
            DeviceLock lock(d);
            std::memcpy(outStruct, s.debugFilter, sizeof s.debugFilter);
            return kIOReturnSuccess;
        }
        case kUserClientAutoCirculateControl:
            return RingControl(d, inStruct);
        case kUserClientAutoCirculateStatus:
            if (in[0] >= kNumRings)
                return kIOReturnBadArgument;
            return RingStatus(d, static_cast<uint32_t>(in[0]), outStruct);
        case kUserClientAutoCirculateTransfer:
            return RingTransfer(d, inStruct, outStruct);
        case kUserClientAutoCirculateFrameStamp: {
            // The result is held until the block has been copied, so the caller gets the block
            // back on failure too.
            Result r = RingFrameStamp(d, inStruct);
            std::memmove(outStruct, inStruct, sizeof(AUTOCIRCULATE_DATA_64));  // callers may pass one block as both
            return r;
        }
        case kUserClientSystemControl:
        case kUserClientSystemStatus:
            // Code 0 is the only one served; its data stays with the caller.
            return in[1] == 0 ? kIOReturnSuccess : kIOReturnUnsupported;
        case kUserClientDmaTransferSegmented:
            return SegmentedDma(d, inStruct);
        case kUserClientKernelLog:
            return kIOReturnSuccess;  // the simulated driver keeps no log to hand out
        case kUserClientFlashClaim: {
            // The first word picks the action: 2 asks whether the claim in the second word holds
            // the flash, 1 takes a claim. Action 0, letting go, was already served in Call, ahead
            // of the presence check.
            if (in[0] == 2) {
                out[0] = HoldsFlash(d, in[1]) ? 1 : 0;
                out[1] = 0;
                return kIOReturnSuccess;
            }
            if (in[0] != 1)
                return kIOReturnBadArgument;
            int32_t holder = 0;
            Result r = ClaimFlash(d, &out[0], &holder);
            // Widened through a signed type so that a negative holder keeps its sign: -1 arrives
            // as all 64 bits set, not as 4294967295.
            out[1] = static_cast<uint64_t>(static_cast<int64_t>(holder));
            return r;
        }
        default:
            return kIOReturnUnsupported;
        }
    }

    std::shared_ptr<Device> mDevice;
};

}  // namespace

// Finds the installed device, opens it and hands out a client; *client is replaced only on
// success. An unknown serial and an unplugged device give the same result, and neither sets *why.
Result OpenUserClient(const std::string& serial, std::unique_ptr<UserClient>* client, std::string* why) {
    bool plugged = false;
    for (const InstalledDevice& d : InstalledDevices(false))
        if (d.serial == serial)
            plugged = d.plugged;
    if (!plugged)
        return kIOReturnNoDevice;
    Result r;
    std::string reason;
    std::shared_ptr<Device> d = FindDevice(serial, &r, &reason);
    if (!d) {
        if (why)
            *why = reason;
        else if (!reason.empty())
            LogOnce(reason);  // as a driver's log line: the caller only sees the result
        return r;
    }
    {
        // Call and Map answer offline while this flag is 0, so it is set before the client is
        // handed out.
        DeviceLock lock(*d);
        d->Shared()->present = 1;
    }
    client->reset(new SimUserClient(d));
    // The devices' every-frame task comes up with them.
    AutoStartAgent();
    return kIOReturnSuccess;
}

}  // namespace vyxsim
