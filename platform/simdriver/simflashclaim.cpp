// The claim of a device's flash: an exclusive flock on a descriptor of the
// device's state object of its own, one descriptor per claim, kept in a
// table of the process under a token. Another claim, of this process or of
// any other, finds the lock held; the kernel lets go of it when the holder's
// process ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "simdevice.h"
#include "vyxiokit.h"
#include "vyxplatform.h"

namespace vyxsim {

namespace {

struct Claim {
    int fd;
    ino_t state;  // the state object it holds
};

std::mutex gClaimsLock;
uint64_t gNextToken = 1;

std::map<uint64_t, Claim>& Claims() {
    static auto* claims = new std::map<uint64_t, Claim>;
    return *claims;
}

}  // namespace

Result ClaimFlash(Device& d, uint64_t* token, int32_t* holder) {
    *token = 0;
    *holder = 0;
    const std::string name = StateObjectName(d.Serial());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return kIOReturnOffline;
    struct stat st;
    // The name may now stand for a device made again under the serial.
    if (fstat(fd, &st) != 0 || st.st_ino != d.StateInode() ||
        !vyxplatform::SharedMemoryPrivate(fd, "/dev/shm" + name, nullptr)) {
        close(fd);
        return kIOReturnOffline;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error != EWOULDBLOCK)
            return kIOReturnError;
        DeviceLock lock(d);
        *holder = d.Shared()->flashClaimPid;
        return kIOReturnBusy;
    }
    {
        DeviceLock lock(d);
        d.Shared()->flashClaimPid = getpid();
    }
    std::lock_guard<std::mutex> g(gClaimsLock);
    *token = gNextToken++;
    Claims()[*token] = Claim{fd, st.st_ino};
    return kIOReturnSuccess;
}

Result LetGoOfFlash(Device& d, uint64_t token) {
    Claim claim;
    {
        std::lock_guard<std::mutex> g(gClaimsLock);
        auto it = Claims().find(token);
        if (it == Claims().end())
            return kIOReturnBadArgument;
        claim = it->second;
        Claims().erase(it);
    }
    if (claim.state == d.StateInode()) {
        DeviceLock lock(d);
        if (d.Shared()->flashClaimPid == getpid())
            d.Shared()->flashClaimPid = 0;
    }
    close(claim.fd);  // lets go of the lock
    return kIOReturnSuccess;
}

bool HoldsFlash(Device& d, uint64_t token) {
    std::lock_guard<std::mutex> g(gClaimsLock);
    auto it = Claims().find(token);
    return it != Claims().end() && it->second.state == d.StateInode();
}

}  // namespace vyxsim
