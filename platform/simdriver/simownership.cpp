// Stream ownership: which application (code and process id) holds a device
// for streaming, with or without reference counting, and each process's
// default device. An owner whose process has exited is released whenever
// ownership is looked at.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "simdevice.h"
#include "vyxiokit.h"
#include "vyxsimdriver.h"
#include "zkr4userclient.h"

namespace vyxsim {

bool ProcessIsAlive(int32_t pid) {
    if (pid <= 0)
        return true;  // a claim for no particular process lasts until released
    if (pid == getpid())
        return true;  // the caller: most calls ask about their own claims
    if (kill(pid, 0) != 0 && errno != EPERM)
        return false;
    // A zombie has ended: only its exit status waits for its parent.
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return errno != ENOENT;
    char line[512];
    bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    const char* name = read ? std::strrchr(line, ')') : nullptr;  // the name may hold parentheses
    char state = name && name[1] == ' ' ? name[2] : 0;
    return state != 'Z' && state != 'X';
}

namespace {

// ownerCode is written under the device lock and stored atomically, so that
// a query may read it alone without the lock; with no owner the pid and the
// reference count are 0 too.
void StoreOwnerCode(DeviceShared& s, uint32_t code) {
    __atomic_store_n(&s.ownerCode, code, __ATOMIC_RELEASE);
}

void ReleaseDeadOwner(DeviceShared& s) {
    if (s.ownerCode != 0 && !ProcessIsAlive(s.ownerPid)) {
        StoreOwnerCode(s, 0);
        s.ownerPid = 0;
        s.ownerReferences = 0;
    }
}

bool IsOwner(const DeviceShared& s, uint32_t code, int32_t pid) {
    return s.ownerCode == code && s.ownerPid == pid;
}

void SetOwner(DeviceShared& s, uint32_t code, int32_t pid, uint32_t references) {
    s.ownerPid = code ? pid : 0;
    StoreOwnerCode(s, code);
    s.ownerReferences = code ? references : 0;
}

void RemoveDefault(DeviceShared& s, int32_t pid) {
    for (int32_t& p : s.defaultPids)
        if (p == pid)
            p = 0;
}

Result AddDefault(DeviceShared& s, int32_t pid) {
    for (int32_t& p : s.defaultPids)
        if (p == pid)
            return kIOReturnSuccess;
    for (int32_t& p : s.defaultPids)
        if (p == 0 || !ProcessIsAlive(p)) {
            p = pid;
            return kIOReturnSuccess;
        }
    return kIOReturnNoSpace;
}

}  // namespace

Result OwnershipCall(Device& d, uint32_t selector, uint32_t code, int32_t pid, uint64_t* out) {
    if (selector == kUserClientSetDefaultDeviceForPID) {
        // A process has one default device: leave every other one first.
        for (const InstalledDevice& other : InstalledDevices(false)) {
            if (other.serial == d.Serial())
                continue;
            Result r;
            if (std::shared_ptr<Device> od = FindDevice(other.serial, &r)) {
                DeviceLock lock(*od);
                RemoveDefault(*od->Shared(), pid);
            }
        }
    }
    DeviceShared& s = *d.Shared();
    if (selector == kUserClientGetStreamingApplication &&
        __atomic_load_n(&s.ownerCode, __ATOMIC_ACQUIRE) == 0) {
        // No owner, so no dead one to release: the answer needs no lock.
        out[0] = 0;
        out[1] = 0;
        return kIOReturnSuccess;
    }
    DeviceLock lock(d);
    ReleaseDeadOwner(s);
    switch (selector) {
    case kUserClientAcquireStream:
        if (code == 0)
            return kIOReturnBadArgument;
        if (s.ownerCode == 0 || IsOwner(s, code, pid)) {
            SetOwner(s, code, pid, 1);
            return kIOReturnSuccess;
        }
        return kIOReturnBusy;
    case kUserClientReleaseStream:
        if (s.ownerCode == 0)
            return kIOReturnSuccess;
        if (!IsOwner(s, code, pid))
            return kIOReturnNotPermitted;
        SetOwner(s, 0, 0, 0);
        return kIOReturnSuccess;
    case kUserClientSetStreamingApplication:
        SetOwner(s, code, pid, code ? 1 : 0);  // code 0: no streaming application
        return kIOReturnSuccess;
    case kUserClientGetStreamingApplication:
        out[0] = s.ownerCode;
        out[1] = static_cast<uint64_t>(static_cast<int64_t>(s.ownerPid));
        return kIOReturnSuccess;
    case kUserClientAcquireStreamWithReference:
        if (code == 0)
            return kIOReturnBadArgument;
        if (s.ownerCode == 0) {
            SetOwner(s, code, pid, 1);
            return kIOReturnSuccess;
        }
        if (IsOwner(s, code, pid)) {
            s.ownerReferences++;
            return kIOReturnSuccess;
        }
        return kIOReturnBusy;
    case kUserClientReleaseStreamWithReference:
        if (!IsOwner(s, code, pid))
            return s.ownerCode == 0 ? kIOReturnSuccess : kIOReturnNotPermitted;
        if (s.ownerReferences > 0)
            s.ownerReferences--;
        if (s.ownerReferences == 0)
            SetOwner(s, 0, 0, 0);
        return kIOReturnSuccess;
    case kUserClientSetDefaultDeviceForPID:
        return AddDefault(s, pid);
    case kUserClientIsDefaultDeviceForPID: {
        bool found = false;
        for (int32_t p : s.defaultPids)
            found = found || (p == pid && pid != 0);
        out[0] = found && ProcessIsAlive(pid) ? 1 : 0;
        return kIOReturnSuccess;
    }
    default:
        return kIOReturnUnsupported;
    }
}

}  // namespace vyxsim
