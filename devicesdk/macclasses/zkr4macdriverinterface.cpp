/*
 * Turns calls on a device object into IOKit user-client requests to the kernel driver. Open ties
 * the object either to an index in gDeviceMap, together with the identity of the device found
 * there, or to a remote host. A local request then takes a lease on that device's connection,
 * passes a selector with its arguments, and lets go of the lease when it returns. Requests made
 * only of numbers mostly go through CallScalar or ScalarRequest, while those carrying structures
 * call IOKit themselves. Several methods hand over to the base class when the device is remote.
 * Failed calls come back as false, and LogFailure writes a line only if the selector's bit is set
 * in the debug mask.
 */
#include "zkr4macdriverinterface.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Class name under which the kernel driver publishes its device services.
const char* const sZKR4PCIDriverName = kZKR4DriverServiceClassName;

// Result variables start with this value, so a request that finds no connection follows the same
// failure path as one the kernel refused.
const kern_return_t kPresetFailure = 5;  // the kernel's general failure code

// IOKit scalars are 64 bits wide, so each argument is widened explicitly. Zx fills the upper half
// with zeros: 0xFFFFFFFF stays 0x00000000FFFFFFFF.
uint64_t Zx(uint32_t v) {
    return v;
}

// Keeps the sign for values that may be negative, such as process IDs: -1 becomes
// 0xFFFFFFFFFFFFFFFF, where Zx on the same bits would give 4294967295.
uint64_t Sx(int32_t v) {
    return static_cast<uint64_t>(static_cast<int64_t>(v));
}

// Only the address travels in the scalar. Nothing is copied or kept alive here, so the memory
// behind it has to stay valid at least until the request returns.
uint64_t Ptr(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace

CZKR4MacDriverInterface::CZKR4MacDriverInterface() = default;

CZKR4MacDriverInterface::~CZKR4MacDriverInterface() = default;

const char* CZKR4MacDriverInterface::GetIOServiceName() {
    return sZKR4PCIDriverName;
}

// Bit n of the mask switches on failure lines for selector n, so a mask of 5 enables selectors 0
// and 2 and silences the rest. LogFailure reads the mask at each failure, so a change takes effect
// at once.
void CZKR4MacDriverInterface::SetDebugLogging(uint64_t mask) {
    gErrorLogging = mask;
}

io_connect_t CZKR4MacDriverInterface::GetIOConnect() const {
    // An object that was never opened (or was closed) has no device: it must
    // not borrow device 0's connection.
    if (!_boardOpened)
        return 0;
    // The index alone does not prove that this is still the device that was opened, so its
    // identity must match as well. The lease ends with this function, so the returned port is not
    // held for the caller; a request should take its own lease for as long as its call lasts.
    DeviceMap::Lease lease = gDeviceMap.Look(_deviceIndex);
    return lease.Device() == _deviceIdentity ? lease.Connection() : 0;
}

void CZKR4MacDriverInterface::LogFailure(uint32_t selector, const char* operation, kern_return_t kr,
                                         io_connect_t connection, const std::string& suffix,
                                         bool withConnection) const {
    // The range test has to come first, because shifting a 64-bit value by 64 or more is
    // undefined. Selector 3, for instance, tests mask bit 0x8.
    if (selector >= 64 || (gErrorLogging.load() & (uint64_t(1) << selector)) == 0)
        return;
    std::string body = ZKR4KernResultPart(kr) + ZKR4InstancePart(this);
    // The connection part can be left out, as GetTime does; the other parts are written for every
    // line that passes the mask.
    if (withConnection)
        body += ZKR4ConnectionPart(connection);
    ZKR4WriteDriverLine("ERROR", operation, body + suffix);
}

// Common path for requests that take and return only numbers. usedConnection must not be null: it
// is set to 0 first and receives the port only if a lease was obtained, so callers can name it in
// their log line. Without a lease, out is not touched, which is why callers clear their arrays
// before the call.
kern_return_t CZKR4MacDriverInterface::CallScalar(uint32_t selector, const uint64_t* in, uint32_t inCount,
                                                  uint64_t* out, uint32_t outCount,
                                                  io_connect_t* usedConnection) const {
    kern_return_t kr = kPresetFailure;
    *usedConnection = 0;
    // The lease is a local of the whole function, so the connection stays held until the kernel
    // has answered, even for requests that wait.
    DeviceMap::Lease lease = Connect();
    if (lease) {
        *usedConnection = lease.Connection();
        // IOKit takes the room in out through this count and overwrites it with the number of
        // values returned, so it works on a copy. With no output array the count pointer has to be
        // null too.
        uint32_t count = outCount;
        kr = IOConnectCallScalarMethod(lease.Connection(), selector, in, inCount, out, out ? &count : nullptr);
    }
    return kr;
}

// For requests whose only answer is success or failure. The operation name is used just for the
// log line.
bool CZKR4MacDriverInterface::ScalarRequest(uint32_t selector, const char* operation, const uint64_t* in,
                                            uint32_t inCount) {
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(selector, in, inCount, nullptr, 0, &con);
    if (kr != KERN_SUCCESS)
        LogFailure(selector, operation, kr, con);
    return kr == KERN_SUCCESS;
}

// ---------------------------------------------------------------------------
// Open, close, registers

bool CZKR4MacDriverInterface::Open(uint16_t deviceIndex, bool displayError, ZKR4DeviceType deviceType,
                                   const char* hostName) {
    // The index is checked before anything else changes, so a bad one leaves an already open
    // object as it was.
    if (deviceIndex >= DeviceMap::kMaxNumDevices)
        return false;
    // Opening the same index again is a successful no-op. Asking for another index gives up the
    // current device first, so one object never stands for two devices.
    if (_boardOpened) {
        if (deviceIndex == _deviceIndex)
            return true;
        Close();
    }

    // A null or empty host name selects the local device map; any other text is tried as a remote
    // host.
    if (hostName != nullptr && hostName[0] != '\0') {
        if (OpenRemote(deviceIndex, displayError, static_cast<uint16_t>(deviceType), hostName)) {
            _boardOpened = true;
        } else {
            // snprintf cuts a long host name to fit the buffer, and the line is still terminated.
            char body[160];
            std::snprintf(body, sizeof body, "Failed to open remote device %u on host '%s'", deviceIndex, hostName);
            ZKR4WriteDriverDebugLine("Open", body);
        }
    } else {
        DeviceMap::Lease lease = gDeviceMap.Look(deviceIndex);
        _boardOpened = bool(lease);
        // GetIOConnect and ReadRegister later compare this with the device at the index, so a
        // different device that has taken the same index is not used by mistake.
        _deviceIdentity = lease.Device();
    }

    if (_boardOpened) {
        // This must be stored before the register reads below: a local ReadRegister finds its
        // device through _deviceIndex, _deviceIdentity and _boardOpened, all of which are set by
        // now.
        _deviceIndex = deviceIndex;
        uint32_t id = DEVICE_ID_NOTFOUND;
        uint32_t geometry = 0;
        uint32_t formatLow = 0;
        uint32_t formatHigh = 0;
        ReadRegister(50, &id, 0xFFFFFFFF, 0);
        _deviceID = static_cast<ZKR4DeviceID>(id);
        ReadRegister(0, &geometry, 0x78, 3);
        ReadRegister(1, &formatLow, 0x1E, 1);
        ReadRegister(1, &formatHigh, 0x40, 6);
        // The format number is split over two fields of register 1: four low bits, and a fifth
        // that sits apart from them at bit 6. With formatLow 5 and formatHigh 1 the result is
        // 0x15, or 21.
        uint32_t format = (formatLow & 0xF) | ((formatHigh & 1) << 4);
        InitMemberVariablesOnOpen(static_cast<ZKR4FrameGeometry>(geometry), static_cast<ZKR4FrameBufferFormat>(format));
    }
    return _boardOpened;
}

bool CZKR4MacDriverInterface::Close() {
    if (IsRemote())
        return CloseRemote();
    // The connection itself belongs to gDeviceMap and is not closed here; the object only forgets
    // which device it had. Index 0 is also a valid device, so it is the cleared flag that marks
    // the object as closed.
    _boardOpened = false;
    _deviceIndex = 0;
    _deviceIdentity = 0;
    return true;
}

// Probes the driver with a request that changes nothing and ignores the values it returns. A
// failure therefore shows up in the log under GetStreamingApplication.
bool CZKR4MacDriverInterface::TestOpen() {
    uint32_t code = 0;
    int32_t pid = 0;
    return GetStreamingApplication(&code, &pid);
}

// No request is sent for this or for SetOverlappedMode; both refuse whatever is asked.
bool CZKR4MacDriverInterface::SetShareMode(bool) {
    return false;
}

bool CZKR4MacDriverInterface::SetOverlappedMode(bool) {
    return false;
}

// The base class does the remote read; this wrapper only adds an error message on failure.
bool CZKR4MacDriverInterface::ReadRegisterRemote(uint32_t registerNumber, uint32_t* value, uint32_t mask,
                                                 uint32_t shift) {
    if (CZKR4DriverInterface::ReadRegister(registerNumber, value, mask, shift))
        return true;
    DisplayZKR4Error("ZKR4ReadRegisterRemote failed");
    return false;
}

// On a local failure *value is set to 0, which looks the same as a register holding 0, so the
// return value is needed to tell them apart. A null value pointer is allowed locally. Failures are
// not logged here, unlike those of WriteRegister.
bool CZKR4MacDriverInterface::ReadRegister(uint32_t registerNumber, uint32_t* value, uint32_t mask, uint32_t shift) {
    // IsRemote's test, without the virtual call (no class overrides it).
    if (_remoteHandle != INVALID_NUB_HANDLE)
        return ReadRegisterRemote(registerNumber, value, mask, shift);
    // The most frequent request: the call pattern written out in place.
    const uint64_t in[2] = {Zx(registerNumber), Zx(mask)};
    uint64_t out[1] = {0};
    kern_return_t kr = kPresetFailure;
    // Connect's hold for this one call, without the lease object: two uses,
    // this object's device only, held until the call returns.
    if (_boardOpened) {
        // The hold is taken by hand, so there is no destructor to give it back. Each non-null
        // result needs its EndCall, and no return may be added between the two.
        if (DeviceMap::Lease::Held* held = gDeviceMap.HoldForCall(_deviceIndex, 2, _deviceIdentity)) {
            uint32_t count = 1;
            kr = IOConnectCallScalarMethod(held->connection.load(std::memory_order_relaxed), kUserClientReadRegister,
                                           in, 2, out, &count);
            gDeviceMap.EndCall(held);
        }
    }
    if (value)
        *value = static_cast<uint32_t>(out[0]);
    return kr == KERN_SUCCESS;
}

// A remote write passes all four arguments to the base class. The local request carries the
// register number, value and mask, in that order.
bool CZKR4MacDriverInterface::WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask, uint32_t shift) {
    if (IsRemote()) {
        if (CZKR4DriverInterface::WriteRegister(registerNumber, value, mask, shift))
            return true;
        DisplayZKR4Error("ZKR4WriteRegisterRemote failed");
        return false;
    }
    uint64_t in[3] = {Zx(registerNumber), Zx(value), Zx(mask)};
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(kUserClientWriteRegister, in, 3, nullptr, 0, &con);
    if (kr != KERN_SUCCESS) {
        // The longest suffix is 34 characters, with ten digits of register number and eight of
        // value, so it fits with its terminator.
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, " -- reg=%" PRIu32 ", val=0x%08" PRIx32, registerNumber, value);
        LogFailure(kUserClientWriteRegister, "WriteRegister", kr, con, suffix);
    }
    return kr == KERN_SUCCESS;
}

// The base class does the work for local and remote devices alike; the branch exists for the
// remote error message.
bool CZKR4MacDriverInterface::ReadRegisterMulti(uint32_t count, uint32_t* failedRegister,
                                                ZKR4ReadWriteRegisterSingle* registers) {
    if (IsRemote()) {
        if (CZKR4DriverInterface::ReadRegisterMulti(count, failedRegister, registers))
            return true;
        DisplayZKR4Error("ZKR4ReadRegisterMultiRemote failed");
        return false;
    }
    return CZKR4DriverInterface::ReadRegisterMulti(count, failedRegister, registers);
}

// Two numbers come back: the first is the return value, and the low 32 bits of the second fill
// releaseVersion. A failed call gives 0 for both, and releaseVersion may be null.
uint32_t CZKR4MacDriverInterface::GetDriverVersion(NumVersion* releaseVersion) {
    uint64_t out[2] = {0, 0};
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(kUserClientGetDriverVersion, nullptr, 0, out, 2, &con);
    if (kr != KERN_SUCCESS) {
        LogFailure(kUserClientGetDriverVersion, "GetDriverVersion", kr, con);
        out[0] = out[1] = 0;
    }
    if (releaseVersion) {
        uint32_t word = static_cast<uint32_t>(out[1]);
        // The word is copied as raw bytes in memory order, not field by field. On a little-endian
        // Mac, 0x01020304 puts 0x04 into the first byte of the structure.
        std::memcpy(releaseVersion, &word, sizeof word);
    }
    return static_cast<uint32_t>(out[0]);
}

// This overload never supplies a version: its argument is left untouched and the result is false.
// Callers who want the number need the NumVersion overload.
bool CZKR4MacDriverInterface::GetDriverVersion(uint32_t*) {
    if (IsRemote())
        DisplayZKR4Error("Don't known how to retrieve driver version for this remote boardtype");
    return false;
}

// ---------------------------------------------------------------------------
// Memory maps

bool CZKR4MacDriverInterface::MapMemory(MemoryType memoryType, void** address) {
    // The lease covers the mapping call only, not the lifetime of the address that is handed out.
    DeviceMap::Lease lease = Connect();
    if (!lease || address == nullptr)
        return false;
    mach_vm_address_t mapped = 0;
    mach_vm_size_t length = 0;
    // kIOMapAnywhere lets the kernel choose the address. Success is judged by the length, which
    // starts at 0 and stays there if nothing was mapped; in that case the caller's pointer becomes
    // null.
    IOConnectMapMemory(lease.Connection(), memoryType, mach_task_self(), &mapped, &length, kIOMapAnywhere);
    *address = reinterpret_cast<void*>(static_cast<uintptr_t>(mapped));
    return length > 0;
}

bool CZKR4MacDriverInterface::MapFrameBuffers() {
    void* address = nullptr;
    if (MapMemory(kMemoryTypeFrameBuffers, &address)) {
        _frameBufferWindow = static_cast<uint32_t*>(address);
        return true;
    }
    // UnmapFrameBuffers returns true, so this clears the window pointers and yields false in one
    // step. If it ever returned false, a failed mapping would be reported as a success.
    // MapRegisters and MapBroda2Flash rely on the same pattern.
    return !UnmapFrameBuffers();
}

bool CZKR4MacDriverInterface::UnmapFrameBuffers() {
    _frameBufferWindow = nullptr;
    _ch1Window = nullptr;
    _ch2Window = nullptr;
    return true;
}

bool CZKR4MacDriverInterface::MapRegisters() {
    void* address = nullptr;
    if (MapMemory(kMemoryTypeRegisters, &address)) {
        _registerWindow = static_cast<uint32_t*>(address);
        return true;
    }
    return !UnmapRegisters();
}

bool CZKR4MacDriverInterface::UnmapRegisters() {
    _registerWindow = nullptr;
    return true;
}

bool CZKR4MacDriverInterface::MapBroda2Flash() {
    void* address = nullptr;
    if (MapMemory(kMemoryTypeFlash, &address)) {
        _flashWindow = static_cast<uint32_t*>(address);
        return true;
    }
    return !UnmapBroda2Flash();
}

bool CZKR4MacDriverInterface::UnmapBroda2Flash() {
    _flashWindow = nullptr;
    return true;
}

// ---------------------------------------------------------------------------
// Small members

uint32_t CZKR4MacDriverInterface::GetPCISlotNumber() const {
    if (_boardOpened && GetIOConnect() != 0)
        GetIOConnect();
    return 0;
}

// Returns 0 after a full sleep and -1 otherwise. A signal can end the sleep early, and the
// remaining time is not slept. A negative argument gives a negative time, which nanosleep rejects.
int16_t CZKR4MacDriverInterface::SleepMs(int32_t milliseconds) const {
    struct timespec ts;
    // Whole seconds and the remainder are set separately because tv_nsec must stay below one
    // billion: 1500 ms becomes 1 s and 500000000 ns.
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    return static_cast<int16_t>(nanosleep(&ts, nullptr));
}

bool CZKR4MacDriverInterface::SwitchBitfile(ZKR4DeviceID, ZKR4BitfileType) {
    return true;
}

bool CZKR4MacDriverInterface::ConfigureInterrupt(bool, INTERRUPT_ENUMS) {
    return true;
}

bool CZKR4MacDriverInterface::ConfigureSubscription(bool subscribe, INTERRUPT_ENUMS kind, uint32_t*& handle) {
    return CZKR4DriverInterface::ConfigureSubscription(subscribe, kind, handle);
}

// The DMA memory calls from here to PrepareMemoryForDMA send nothing to the driver and report
// failure, so a caller must not take the buffer as prepared.
bool CZKR4MacDriverInterface::DmaUnlock() {
    return false;
}

bool CZKR4MacDriverInterface::CompleteMemoryForDMA(uint32_t*) {
    return false;
}

bool CZKR4MacDriverInterface::PrepareMemoryForDMA(uint32_t*, uint32_t) {
    return false;
}

bool CZKR4MacDriverInterface::ControlDriverDebugMessages(ZKR4_DriverDebugMessageSet, bool) {
    return false;
}

// ---------------------------------------------------------------------------
// Interrupts, change events, driver time

bool CZKR4MacDriverInterface::WaitForInterrupt(INTERRUPT_ENUMS kind, uint32_t timeoutMs) {
    if (IsRemote())
        return CZKR4DriverInterface::WaitForInterrupt(kind, timeoutMs);
    // Change events have their own selector, so they are sorted out before the general request is
    // built. They also do not pass through BumpEventCount below.
    if (kind == eChangeEvent)
        return WaitForChangeEvent(timeoutMs);
    // CallScalar keeps its lease for the whole wait, so the connection can stay held for as long
    // as the driver lets the timeout run.
    uint64_t in[2] = {Zx(static_cast<uint32_t>(kind)), Zx(timeoutMs)};
    uint64_t out[1] = {0};
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(kUserClientWaitForInterrupt, in, 2, out, 1, &con);
    if (kr != KERN_SUCCESS) {
        LogFailure(kUserClientWaitForInterrupt, "WaitForInterrupt", kr, con);
        return false;
    }
    // The call itself worked but the driver reported no interrupt. That is an ordinary outcome of
    // waiting, so it is neither logged nor counted.
    if (out[0] == 0)
        return false;
    // Counted only after the driver has confirmed an interrupt, so failed or empty waits leave the
    // count unchanged.
    BumpEventCount(kind);
    return true;
}

bool CZKR4MacDriverInterface::WaitForChangeEvent(uint32_t timeoutMs) {
    uint64_t in[1] = {Zx(timeoutMs)};
    uint64_t out[1] = {0};
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(kUserClientWaitForChangeEvent, in, 1, out, 1, &con);
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientWaitForChangeEvent, "WaitForChangeEvent", kr, con);
    // The answer comes from the output value rather than the call result. As out starts at 0, a
    // request that never reached the driver reads as no event.
    return out[0] != 0;
}

bool CZKR4MacDriverInterface::GetInterruptCount(INTERRUPT_ENUMS kind, uint32_t* count) {
    uint64_t in[1] = {Zx(static_cast<uint32_t>(kind))};
    uint64_t out[1] = {0};
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(kUserClientGetInterruptCount, in, 1, out, 1, &con);
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientGetInterruptCount, "GetInterruptCount", kr, con);
    // The count is written after a failure too, then normally as 0, so the return value decides
    // whether it means anything.
    if (count)
        *count = static_cast<uint32_t>(out[0]);
    return kr == KERN_SUCCESS;
}

bool CZKR4MacDriverInterface::GetTime(uint32_t* first, uint32_t* second) {
    uint64_t out[2] = {0, 0};
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(kUserClientGetTime, nullptr, 0, out, 2, &con);
    // This is the one log line here that leaves out the connection; the empty string stands for no
    // suffix.
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientGetTime, "GetTime", kr, con, std::string(), false);
    if (first)
        *first = static_cast<uint32_t>(out[0]);
    if (second)
        *second = static_cast<uint32_t>(out[1]);
    return kr == KERN_SUCCESS;
}

// ---------------------------------------------------------------------------
// Stream ownership and the default device

bool CZKR4MacDriverInterface::AcquireStreamForApplication(uint32_t appCode, int32_t processID) {
    // The application code is unsigned and the process ID signed, hence the two kinds of widening.
    // The other stream ownership requests and SetStreamingApplication use the same order, code
    // first, so the layouts must change together with the driver.
    uint64_t in[2] = {Zx(appCode), Sx(processID)};
    return ScalarRequest(kUserClientAcquireStream, "AcquireStreamForApplication", in, 2);
}

bool CZKR4MacDriverInterface::ReleaseStreamForApplication(uint32_t appCode, int32_t processID) {
    uint64_t in[2] = {Zx(appCode), Sx(processID)};
    return ScalarRequest(kUserClientReleaseStream, "ReleaseStreamForApplication", in, 2);
}

bool CZKR4MacDriverInterface::AcquireStreamForApplicationWithReference(uint32_t appCode, int32_t processID) {
    uint64_t in[2] = {Zx(appCode), Sx(processID)};
    return ScalarRequest(kUserClientAcquireStreamWithReference, "AcquireStreamForApplicationWithReference", in, 2);
}

bool CZKR4MacDriverInterface::ReleaseStreamForApplicationWithReference(uint32_t appCode, int32_t processID) {
    uint64_t in[2] = {Zx(appCode), Sx(processID)};
    return ScalarRequest(kUserClientReleaseStreamWithReference, "ReleaseStreamForApplicationWithReference", in, 2);
}

bool CZKR4MacDriverInterface::SetStreamingApplication(uint32_t appCode, int32_t processID) {
    uint64_t in[2] = {Zx(appCode), Sx(processID)};
    return ScalarRequest(kUserClientSetStreamingApplication, "SetStreamingApplication", in, 2);
}

bool CZKR4MacDriverInterface::GetStreamingApplication(uint32_t* appCode, int32_t* processID) {
    uint64_t out[2] = {0, 0};
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(kUserClientGetStreamingApplication, nullptr, 0, out, 2, &con);
    if (appCode)
        *appCode = static_cast<uint32_t>(out[0]);
    // Narrowing to 32 bits before going back to a signed type gives the same ID whichever way the
    // upper half was filled: 0x00000000FFFFFFFF and 0xFFFFFFFFFFFFFFFF both become -1.
    if (processID)
        *processID = static_cast<int32_t>(static_cast<uint32_t>(out[1]));
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientGetStreamingApplication, "GetStreamingApplication", kr, con);
    return kr == KERN_SUCCESS;
}

bool CZKR4MacDriverInterface::SetDefaultDeviceForPID(int32_t processID) {
    uint64_t in[1] = {Sx(processID)};
    return ScalarRequest(kUserClientSetDefaultDeviceForPID, "SetDefaultDeviceForPID", in, 1);
}

// A failed request is not logged and gives the same false as a device that is not the default.
bool CZKR4MacDriverInterface::IsDefaultDeviceForPID(int32_t processID) {
    uint64_t in[1] = {Sx(processID)};
    uint64_t out[1] = {0};
    io_connect_t con = 0;
    CallScalar(kUserClientIsDefaultDeviceForPID, in, 1, out, 1, &con);
    return out[0] != 0;
}

// ---------------------------------------------------------------------------
// Driver control and information

bool CZKR4MacDriverInterface::StartDriver(DriverStartPhase phase) {
    uint64_t in[1] = {Zx(phase)};
    return ScalarRequest(kUserClientStartDriver, "StartDriver", in, 1);
}

bool CZKR4MacDriverInterface::LockFormat() {
    return ScalarRequest(kUserClientLockFormat, "LockFormat", nullptr, 0);
}

// One selector serves the three flash methods and the first scalar picks the action: 1 claims, 0
// lets go, 2 asks. All three output pointers are written unconditionally, so none may be null. The
// token is 0 unless the claim succeeded, and it has to be kept for LetGoOfFlash and HoldsFlash.
bool CZKR4MacDriverInterface::ClaimFlash(uint64_t* token, bool* busy, int32_t* holder) {
    uint64_t in[2] = {1, 0};
    uint64_t out[2] = {0, 0};
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(kUserClientFlashClaim, in, 2, out, 2, &con);
    *busy = kr == kIOReturnBusy;
    *token = kr == KERN_SUCCESS ? out[0] : 0;
    *holder = *busy ? static_cast<int32_t>(static_cast<int64_t>(out[1])) : 0;
    // A refusal because the flash is busy is reported through busy and kept out of the log; other
    // failures are logged.
    if (kr != KERN_SUCCESS && !*busy)
        LogFailure(kUserClientFlashClaim, "ClaimFlash", kr, con);
    return kr == KERN_SUCCESS;
}

bool CZKR4MacDriverInterface::LetGoOfFlash(uint64_t token) {
    // Action 0 gives back the claim that the token names. This method does not use CallScalar
    // because it needs a second way to reach a connection.
    uint64_t in[2] = {0, token};
    uint64_t out[2] = {0, 0};
    // The claim outlives a close of the card, or its device leaving the index.
    DeviceMap::Lease lease = Connect();
    // Connect can refuse an object that has been closed or whose device has changed. Looking up by
    // index alone still offers a path by which the claim can be released.
    if (!lease)
        lease = gDeviceMap.Acquire(_deviceIndex);
    uint32_t count = 2;
    kern_return_t kr = lease ? IOConnectCallScalarMethod(lease.Connection(), kUserClientFlashClaim, in, 2, out, &count)
                             : kPresetFailure;
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientFlashClaim, "LetGoOfFlash", kr, lease.Connection());
    return kr == KERN_SUCCESS;
}

// True needs both a successful call and an answer of exactly 1. A failure reads as not held and is
// not logged.
bool CZKR4MacDriverInterface::HoldsFlash(uint64_t token) const {
    uint64_t in[2] = {2, token};
    uint64_t out[2] = {0, 0};
    io_connect_t con = 0;
    return CallScalar(kUserClientFlashClaim, in, 2, out, 2, &con) == KERN_SUCCESS && out[0] == 1;
}

bool CZKR4MacDriverInterface::SetAVSyncPattern(uint32_t* pattern, uint32_t value) {
    // The driver receives the address of the pattern, not its contents.
    uint64_t in[2] = {Ptr(pattern), Zx(value)};
    return ScalarRequest(kUserClientSetAVSyncPattern, "SetAVSyncPattern", in, 2);
}

bool CZKR4MacDriverInterface::TriggerAVSync(ZKR4Crosspoint channelSpec, uint32_t value) {
    uint64_t in[2] = {Zx(static_cast<uint32_t>(channelSpec)), Zx(value)};
    return ScalarRequest(kUserClientTriggerAVSync, "TriggerAVSync", in, 2);
}

bool CZKR4MacDriverInterface::RestoreHardwareProcampRegisters() {
    return ScalarRequest(kUserClientRestoreProcampRegisters, "RestoreHardwareProcampRegisters", nullptr, 0);
}

bool CZKR4MacDriverInterface::DriverSetBitFileInformation(BITFILE_INFO_STRUCT& info) {
    kern_return_t kr = kPresetFailure;
    io_connect_t con = 0;
    DeviceMap::Lease lease = Connect();
    if (lease) {
        con = lease.Connection();
        // IOKit wants a size pointer even where no structure comes back, so it is given a size of
        // 0 with a null output. The other requests that only send a structure do the same.
        size_t outSize = 0;
        kr = IOConnectCallStructMethod(con, kUserClientSetBitFileInfo, &info, sizeof info, nullptr, &outSize);
    }
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientSetBitFileInfo, "DriverSetBitFileInformation", kr, con);
    return kr == KERN_SUCCESS;
}

bool CZKR4MacDriverInterface::DriverGetBitFileInformation(BITFILE_INFO_STRUCT& info, ZKR4BitFileType type) {
    if (IsRemote()) {
        if (CZKR4DriverInterface::DriverGetBitFileInformation(info, type))
            return true;
        DisplayZKR4Error("ZKR4DriverGetBitFileInformationRemote failed");
        return false;
    }
    kern_return_t kr = kPresetFailure;
    io_connect_t con = 0;
    DeviceMap::Lease lease = Connect();
    if (lease) {
        con = lease.Connection();
        // One number goes in and a structure comes out, a mix that neither the scalar nor the
        // struct call covers, so the general IOConnectCallMethod is used.
        uint64_t in[1] = {Zx(static_cast<uint32_t>(type))};
        // Goes in as the room available in info and comes back as the number of bytes delivered.
        size_t outSize = sizeof info;
        kr = IOConnectCallMethod(con, kUserClientGetBitFileInfo, in, 1, nullptr, 0, nullptr, nullptr, &info,
                                 &outSize);
    }
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientGetBitFileInfo, "DriverGetBitFileInformation", kr, con);
    return kr == KERN_SUCCESS;
}

bool CZKR4MacDriverInterface::SetDebugFilterStrings(const char* includeText, const char* excludeText) {
    ZKR4DebugFilterBlock block;
    // The whole fixed-size block is sent to the kernel, including what follows the texts. Clearing
    // it first keeps leftover stack bytes out of the request.
    std::memset(&block, 0, sizeof block);
    ZKR4CopyTextField(block.includeText, sizeof block.includeText, includeText);
    ZKR4CopyTextField(block.excludeText, sizeof block.excludeText, excludeText);
    kern_return_t kr = kPresetFailure;
    io_connect_t con = 0;
    DeviceMap::Lease lease = Connect();
    if (lease) {
        con = lease.Connection();
        size_t outSize = 0;
        kr = IOConnectCallStructMethod(con, kUserClientSetDebugFilterStrings, &block, sizeof block, nullptr,
                                       &outSize);
    }
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientSetDebugFilterStrings, "SetDebugFilterStrings", kr, con);
    return kr == KERN_SUCCESS;
}

bool CZKR4MacDriverInterface::GetDebugFilterStrings(char* includeBuffer, char* excludeBuffer) {
    ZKR4DebugFilterBlock block;
    std::memset(&block, 0, sizeof block);
    kern_return_t kr = kPresetFailure;
    io_connect_t con = 0;
    DeviceMap::Lease lease = Connect();
    if (lease) {
        con = lease.Connection();
        size_t outSize = sizeof block;
        kr = IOConnectCallStructMethod(con, kUserClientGetDebugFilterStrings, nullptr, 0, &block, &outSize);
    }
    if (kr != KERN_SUCCESS) {
        LogFailure(kUserClientGetDebugFilterStrings, "GetDebugFilterStrings", kr, con);
        return false;
    }
    // The full field is copied whatever the length of the text, so each buffer must be at least as
    // large as its field in ZKR4DebugFilterBlock. Either pointer may be null to skip that text,
    // and after a failure neither buffer is touched.
    if (includeBuffer)
        std::memcpy(includeBuffer, block.includeText, sizeof block.includeText);
    if (excludeBuffer)
        std::memcpy(excludeBuffer, block.excludeText, sizeof block.excludeText);
    return true;
}

bool CZKR4MacDriverInterface::SystemControl(void* data, SystemControlCode code) {
    // Only code 0 is passed on; any other code is refused before the driver is called.
    if (code != 0)
        return false;
    uint64_t in[2] = {Ptr(data), Zx(code)};
    return ScalarRequest(kUserClientSystemControl, "SystemControl", in, 2);
}

bool CZKR4MacDriverInterface::SystemStatus(void* data, SystemStatusCode code) {
    uint64_t in[2] = {Ptr(data), Zx(code)};
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(kUserClientSystemStatus, in, 2, nullptr, 0, &con);
    if (code != 0)
        return false;
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientSystemStatus, "SystemStatus", kr, con);
    return kr == KERN_SUCCESS;
}

bool CZKR4MacDriverInterface::KernelLog(void* buffer, uint32_t value) {
    uint64_t in[2] = {Ptr(buffer), Zx(value)};
    return ScalarRequest(kUserClientKernelLog, "KernelLog", in, 2);
}

// ---------------------------------------------------------------------------
// Driver-held settings

namespace {

// These settings are read and written with the same calls as hardware registers such as 0, 1 and
// 50. They need no selectors of their own and reach a remote device by the same route.
enum : uint32_t {
    kVRegAudioOutputMode = 10003,
    kVRegInputVideoSelect = 10020,
    kVRegRP188SourceSelect = 10165,
    kVRegOutputTimecodeOffset = 10181,
    kVRegOutputTimecodeType = 10182,
    kVRegUserModeDebugLevel = 10300,
    kVRegKernelModeDebugLevel = 10301,
    kVRegUserModePingLevel = 10302,
    kVRegKernelModePingLevel = 10303,
    kVRegLatencyTimerValue = 10304,
    kVRegAudioAVSyncEnable = 10305
};

// When the source setting holds this value, ReadRP188Registers takes the timecode from registers
// 112 and 113.
const uint32_t kRP188SourceLTCPort = 254;

// Passes of the timecode snapshot loop before the last snapshot is taken as is.
const int kRP188MaxPasses = 16;

// Lists the devices on which a non-zero input select moves the timecode reads to registers 64 to
// 66. On the others the setting is not even read, and registers 29 to 31 are used. A new device
// with a second input set has to be added here.
bool FollowsInputVideoSelect(uint32_t deviceID) {
    switch (deviceID) {
    case BOARD_ID_PELM3:
    case DEVICE_ID_WIV:
    case DEVICE_ID_FENWY22:
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_TULQXT:
    case DEVICE_ID_FENWY24:
    case DEVICE_ID_TULQ4K:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The settings below share this form: the full mask with no shift, so each one owns its whole
// 32-bit word. The getters inherit ReadRegister's handling of failure, so after a failed local
// read the value is 0.
bool CZKR4MacDriverInterface::SetUserModeDebugLevel(uint32_t level) {
    return WriteRegister(kVRegUserModeDebugLevel, level, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::GetUserModeDebugLevel(uint32_t* level) {
    return ReadRegister(kVRegUserModeDebugLevel, level, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::SetKernelModeDebugLevel(uint32_t level) {
    return WriteRegister(kVRegKernelModeDebugLevel, level, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::GetKernelModeDebugLevel(uint32_t* level) {
    return ReadRegister(kVRegKernelModeDebugLevel, level, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::SetUserModePingLevel(uint32_t level) {
    return WriteRegister(kVRegUserModePingLevel, level, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::GetUserModePingLevel(uint32_t* level) {
    return ReadRegister(kVRegUserModePingLevel, level, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::SetKernelModePingLevel(uint32_t level) {
    return WriteRegister(kVRegKernelModePingLevel, level, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::GetKernelModePingLevel(uint32_t* level) {
    return ReadRegister(kVRegKernelModePingLevel, level, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::SetLatencyTimerValue(uint32_t value) {
    return WriteRegister(kVRegLatencyTimerValue, value, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::GetLatencyTimerValue(uint32_t* value) {
    return ReadRegister(kVRegLatencyTimerValue, value, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::SetAudioAVSyncEnable(bool enable) {
    return WriteRegister(kVRegAudioAVSyncEnable, enable ? 1 : 0, 0xFFFFFFFF, 0);
}
// The word is read into a local because ReadRegister writes 32 bits, more than a bool has room
// for. Any non-zero word counts as enabled, although the setter writes only 1 or 0.
bool CZKR4MacDriverInterface::GetAudioAVSyncEnable(bool* enable) {
    uint32_t word = 0;
    bool ok = ReadRegister(kVRegAudioAVSyncEnable, &word, 0xFFFFFFFF, 0);
    if (enable)
        *enable = word != 0;
    return ok;
}
bool CZKR4MacDriverInterface::SetOutputTimecodeOffset(uint32_t frames) {
    return WriteRegister(kVRegOutputTimecodeOffset, frames, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::GetOutputTimecodeOffset(uint32_t* frames) {
    return ReadRegister(kVRegOutputTimecodeOffset, frames, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::SetOutputTimecodeType(uint32_t type) {
    return WriteRegister(kVRegOutputTimecodeType, type, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::GetOutputTimecodeType(uint32_t* type) {
    return ReadRegister(kVRegOutputTimecodeType, type, 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::SetAudioOutputMode(ZKR4_GlobalAudioPlaybackMode mode) {
    return WriteRegister(kVRegAudioOutputMode, static_cast<uint32_t>(mode), 0xFFFFFFFF, 0);
}
bool CZKR4MacDriverInterface::GetAudioOutputMode(ZKR4_GlobalAudioPlaybackMode* mode) {
    uint32_t word = 0;
    bool ok = ReadRegister(kVRegAudioOutputMode, &word, 0xFFFFFFFF, 0);
    // The stored number is converted without a range check, so a word that matches no enumerator
    // is passed on as it is.
    if (mode)
        *mode = static_cast<ZKR4_GlobalAudioPlaybackMode>(word);
    return ok;
}

// Picks a register set, then reads it until two snapshots in a row agree. The channel argument
// plays no part: the choice depends on the source setting and, for some devices, on the input
// select. rp188 may be null.
bool CZKR4MacDriverInterface::ReadRP188Registers(ZKR4Channel, RP188_STRUCT* rp188) {
    uint32_t deviceID = DEVICE_ID_NOTFOUND;
    uint32_t source = 0;
    ReadRegister(50, &deviceID, 0xFFFFFFFF, 0);
    ReadRegister(kVRegRP188SourceSelect, &source, 0xFFFFFFFF, 0);

    bool ltc = source == kRP188SourceLTCPort;
    uint32_t dbbReg = 29, lowReg = 30, highReg = 31;
    RP188_STRUCT work = {0, 0, 0};
    if (ltc) {
        uint32_t flag = 0;
        // The mask 0x20000 is bit 17, which matches the shift, so the flag is one bit. It is read
        // once, outside the snapshot loop.
        ReadRegister(21, &flag, 0x20000, 17);
        // No DBB register is read for this source, so the word is made up here. Its top byte 0xFE
        // equals 254, the value of the source setting, and 0x020000 puts the flag back at bit 17.
        work.DBB = flag ? 0xFE020000 : 0xFE000000;
        lowReg = 112;
        highReg = 113;
    } else if (FollowsInputVideoSelect(deviceID)) {
        uint32_t select = 0;
        ReadRegister(kVRegInputVideoSelect, &select, 0xFFFFFFFF, 0);
        if (select != 0) {
            dbbReg = 64;
            lowReg = 65;
            highReg = 66;
        }
    }

    // For the LTC source DBB is skipped, so the value made up above survives every pass and always
    // compares equal. Only the low and high words can then keep the loop going.
    auto snapshot = [&](RP188_STRUCT& s) {
        if (!ltc)
            ReadRegister(dbbReg, &s.DBB, 0xFFFFFFFF, 0);
        ReadRegister(lowReg, &s.Low, 0xFFFFFFFF, 0);
        ReadRegister(highReg, &s.High, 0xFFFFFFFF, 0);
    };
    // The words are read one at a time, so a timecode that changes between two reads would mix the
    // low word of one frame with the high word of the next. Two equal snapshots in a row make that
    // unlikely. At most 1 + 16 = 17 snapshots are taken, which is 51 register reads, or 34 for
    // LTC.
    snapshot(work);
    RP188_STRUCT result = work;
    // A timecode that never holds still (or a device answering noise) must
    // not keep the caller here: after the bound the last snapshot stands.
    for (int pass = 0; pass < kRP188MaxPasses; ++pass) {
        result = work;
        snapshot(work);
        if (work.DBB == result.DBB && work.Low == result.Low && work.High == result.High)
            break;
    }
    if (rp188)
        *rp188 = result;
    return true;
}

// ---------------------------------------------------------------------------
// DMA and frame-ring commands

void CopyTo_AUTOCIRCULATE_DATA_64(const AUTOCIRCULATE_DATA& from, AUTOCIRCULATE_DATA_64& to) {
    // The two forms are copied byte for byte, which can work only if they have the same size, so
    // the build stops where they differ. The check does not cover the order of the fields, which
    // must be kept the same by hand. Addresses are copied as they are, not what they point to.
    static_assert(sizeof from == sizeof to, "frame-ring command forms differ in size");
    std::memcpy(&to, &from, sizeof to);
}

// Relies on the size check in the opposite copy above, so the two functions belong together.
void CopyTo_AUTOCIRCULATE_DATA(const AUTOCIRCULATE_DATA_64& from, AUTOCIRCULATE_DATA& to) {
    std::memcpy(&to, &from, sizeof to);
}

void CopyTo_AUTOCIRCULATE_TRANSFER_STRUCT_64(const AUTOCIRCULATE_TRANSFER_STRUCT& from,
                                             AUTOCIRCULATE_TRANSFER_STRUCT_64& to) {
    static_assert(sizeof from == sizeof to, "transfer request forms differ in size");
    std::memcpy(&to, &from, sizeof to);
}

void CopyTo_AUTOCIRCULATE_TRANSFER_STRUCT(const AUTOCIRCULATE_TRANSFER_STRUCT_64& from,
                                          AUTOCIRCULATE_TRANSFER_STRUCT& to) {
    // The matching size check is in CopyTo_AUTOCIRCULATE_TRANSFER_STRUCT_64.
    std::memcpy(&to, &from, sizeof to);
}

void CopyTo_AUTOCIRCULATE_TASK_STRUCT_64(const AUTOCIRCULATE_TASK_STRUCT& from, AUTOCIRCULATE_TASK_STRUCT_64& to) {
    static_assert(sizeof from == sizeof to, "task-list header forms differ in size");
    std::memcpy(&to, &from, sizeof to);
}

bool CZKR4MacDriverInterface::DmaTransfer(ZKR4DMAEngine engine, bool isRead, uint32_t frameNumber,
                                          uint32_t* hostBuffer, uint32_t cardOffset, uint32_t byteCount, bool) {
    // The driver reads these by position, so their order is fixed. The last one is the direction
    // as seen from the host: 0 for a read from the card, 1 for a write to it. The unnamed final
    // parameter is not used.
    uint64_t in[6] = {Zx(engine), Ptr(hostBuffer), Zx(frameNumber), Zx(cardOffset), Zx(byteCount),
                      Zx(isRead ? 0 : 1)};
    io_connect_t con = 0;
    kern_return_t kr = CallScalar(kUserClientDmaTransfer, in, 6, nullptr, 0, &con);
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientDmaTransfer, "DmaTransfer", kr, con);
    return kr == KERN_SUCCESS;
}

bool CZKR4MacDriverInterface::DmaTransfer(ZKR4DMAEngine engine, bool isRead, uint32_t frameNumber,
                                          uint32_t* hostBuffer, uint32_t cardOffset, uint32_t totalByteCount,
                                          uint32_t numSegments, uint32_t hostPitch, uint32_t cardPitch, bool) {
    // Bytes per segment divides by the count: no segments, no transfer.
    if (numSegments == 0)
        return false;
    ZKR4SegmentedDMA request;
    // The structure is sent as raw bytes, so it is cleared first to give any padding a defined
    // value.
    std::memset(&request, 0, sizeof request);
    request.engine = engine;
    request.hostBuffer = Ptr(hostBuffer);
    request.totalByteCount = totalByteCount;
    request.frameNumber = frameNumber;
    request.cardOffset = cardOffset;
    request.numSegments = numSegments;
    // For 15360 bytes in 8 segments this gives 1920. The division drops any remainder, so the
    // total should be a multiple of the segment count. The pitches are passed on unchanged.
    request.bytesPerSegment = totalByteCount / numSegments;
    request.hostPitch = hostPitch;
    request.cardPitch = cardPitch;
    request.toDevice = isRead ? 0 : 1;

    kern_return_t kr = kPresetFailure;
    io_connect_t con = 0;
    DeviceMap::Lease lease = Connect();
    if (lease) {
        con = lease.Connection();
        size_t outSize = 0;
        kr = IOConnectCallStructMethod(con, kUserClientDmaTransferSegmented, &request, sizeof request, nullptr,
                                       &outSize);
    }
    // Both forms log under the same name, but each has its own selector and so its own bit in the
    // debug mask.
    if (kr != KERN_SUCCESS)
        LogFailure(kUserClientDmaTransferSegmented, "DmaTransfer", kr, con);
    return kr == KERN_SUCCESS;
}

// This form is refused without a request to the driver, and the structure passed in is left
// untouched.
bool CZKR4MacDriverInterface::DmaTransfer(ZKR4DMAEngine, ZKR4Channel, bool, uint32_t, uint32_t, uint32_t, uint32_t,
                                          uint32_t, uint32_t, AUTOCIRCULATE_P2P_STRUCT*) {
    return false;
}

// Sorts the frame-ring commands into a few driver selectors, each with its own way of passing
// data. The command is taken by reference, and some cases clear its optional pointers, so the
// caller can see those changes afterwards.
bool CZKR4MacDriverInterface::AutoCirculate(AUTOCIRCULATE_DATA& command) {
    if (IsRemote()) {
        if (CZKR4DriverInterface::AutoCirculate(command))
            return true;
        DisplayZKR4Error("ZKR4AutoCirculateRemote failed");
        return false;
    }
    DeviceMap::Lease lease = Connect();
    // Without a device the command ends here with no log line, unlike the requests that start from
    // the preset failure code.
    if (!lease)
        return false;
    io_connect_t con = lease.Connection();

    kern_return_t kr = KERN_SUCCESS;
    uint32_t selector = 0;
    switch (command.eCommand) {
    case eInitAutoCirc:
    case eStartAutoCirc:
    case eStopAutoCirc:
    case ePauseAutoCirc:
    case eFlushAutoCirculate:
    case ePrerollAutoCirculate:
    case eAbortAutoCirc:
    case eSetActiveFrame: {
        selector = kUserClientAutoCirculateControl;
        // The command goes in as a copy and nothing is returned, so control commands leave the
        // caller's structure unchanged.
        AUTOCIRCULATE_DATA_64 copy;
        CopyTo_AUTOCIRCULATE_DATA_64(command, copy);
        size_t outSize = 0;
        kr = IOConnectCallStructMethod(con, selector, &copy, sizeof copy, nullptr, &outSize);
        break;
    }
    case eGetAutoCirc: {
        selector = kUserClientAutoCirculateStatus;
        // Only the crosspoint is sent. The status is written straight to pointer1, which must have
        // room for a whole AUTOCIRCULATE_STATUS_STRUCT.
        uint64_t in[1] = {Zx(static_cast<uint32_t>(command.crosspoint))};
        size_t outSize = sizeof(AUTOCIRCULATE_STATUS_STRUCT);
        kr = IOConnectCallMethod(con, selector, in, 1, nullptr, 0, nullptr, nullptr, command.pointer1,
                                 &outSize);
        break;
    }
    case eGetFrameStamp:
    case eGetFrameStampEx2: {
        selector = kUserClientAutoCirculateFrameStamp;
        // The plain command does not use pointer2, so a leftover value is removed. This has to
        // happen before the copy is made, as the driver sees only the copy.
        if (command.eCommand == eGetFrameStamp)
            command.pointer2 = nullptr;
        AUTOCIRCULATE_DATA_64 copy;
        CopyTo_AUTOCIRCULATE_DATA_64(command, copy);
        size_t outSize = sizeof copy;
        // The same block serves as input and output, so its full size is given in both directions.
        kr = IOConnectCallStructMethod(con, selector, &copy, sizeof copy, &copy, &outSize);
        break;
    }
    case eTransferAutoCirculate:
    case eTransferAutoCirculateEx:
    case eTransferAutoCirculateEx2: {
        selector = kUserClientAutoCirculateTransfer;
        // The three forms differ in how many pointers count: the plain one drops pointer3 and
        // pointer4, Ex drops pointer4, and Ex2 keeps them all. Clearing comes first because both
        // the copy and the later test of pointer4 depend on it.
        if (command.eCommand == eTransferAutoCirculate) {
            command.pointer3 = nullptr;
            command.pointer4 = nullptr;
        } else if (command.eCommand == eTransferAutoCirculateEx) {
            command.pointer4 = nullptr;
        }
        AUTOCIRCULATE_DATA_64 copy;
        CopyTo_AUTOCIRCULATE_DATA_64(command, copy);
        AUTOCIRCULATE_TRANSFER_STRUCT_64 transfer;
        const void* request = command.pointer1;
        // A transfer needs its request structure, which is read just below, so a null pointer1
        // ends the command before the driver is called.
        if (request == nullptr)
            return false;
        CopyTo_AUTOCIRCULATE_TRANSFER_STRUCT_64(*static_cast<const AUTOCIRCULATE_TRANSFER_STRUCT*>(request),
                                                transfer);
        // The driver is pointed at the local 64-bit form instead of the caller's structure. The
        // caller's command keeps its own pointer1.
        copy.pointer1 = Ptr(&transfer);
        // Declared outside the if because its address is stored in the copy and must remain valid
        // until the call further down returns.
        AUTOCIRCULATE_TASK_STRUCT_64 tasks;
        if (command.pointer4 != nullptr) {
            CopyTo_AUTOCIRCULATE_TASK_STRUCT_64(
                *static_cast<const AUTOCIRCULATE_TASK_STRUCT*>(command.pointer4), tasks);
            copy.pointer4 = Ptr(&tasks);
        }
        // The transfer status goes directly to pointer2, and this is the room the driver is told
        // it has there.
        size_t outSize = sizeof(AUTOCIRCULATE_TRANSFER_STATUS_STRUCT);
        kr = IOConnectCallStructMethod(con, selector, &copy, sizeof copy, command.pointer2, &outSize);
        break;
    }
    default:
        // Start at a time, capture task lists and unknown commands are not
        // served on this platform.
        selector = kRefusedAutoCirculateLogBit;
        kr = 4;
        break;
    }

    // An offline device still makes the command fail, but without a log line.
    if (kr != KERN_SUCCESS && kr != kIOReturnOffline) {
        char suffix[48];
        // At most 13 characters of text and ten digits, so the suffix fits the buffer with its
        // terminator.
        std::snprintf(suffix, sizeof suffix, " -- eCommand=%" PRIu32, static_cast<uint32_t>(command.eCommand));
        LogFailure(selector, "AutoCirculate", kr, con, suffix);
    }
    return kr == KERN_SUCCESS;
}
