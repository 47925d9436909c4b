/*
 * Builds a simulated device from a shared state object, a shared frame memory object and a flash
 * file, and maps all three into the calling process. FindDevice is the usual way in: it looks up
 * the installed serial, reuses this process's cached Device while that still matches, and
 * otherwise calls Device::Open and caches the result. Open must finish the state object before it
 * goes on to frame memory and flash, since processes opening the same serial meet there and agree
 * on who initialises it. After that, Lock and Unlock guard the shared state across processes,
 * while Broadcast and SleepUntilWoken form the wait path over one futex word. DestroyDeviceObjects
 * marks the state as gone before it removes the names.
 */
#include "simdevice.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <cstring>
#include <map>
#include <mutex>

#include "simclock.h"
#include "vyxiokit.h"
#include "vyxplatform.h"
#include "vyxsimdriver.h"

namespace vyxsim {

namespace {

// A newly sized object reads as zeros, so its magic word cannot match this value before a creator
// has stored it.
const uint32_t kMagic = 0x5a4b5234;  // set last, once the state is initialised

// Guards the table below. FindDevice holds it through Device::Open as well, so two threads asking
// for one serial cannot both open it.
std::mutex gDevicesLock;
std::map<std::string, std::shared_ptr<Device>>& Devices() {
    // Allocated once and not freed, so no destructor unmaps devices at exit while another thread
    // may still be using them.
    static auto* devices = new std::map<std::string, std::shared_ptr<Device>>;
    return *devices;
}

// The mapping outlives the descriptor, so callers may close fd as soon as this returns. Failure
// comes back as null instead of MAP_FAILED.
void* MapObject(int fd, uint64_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Runs before the magic word is published, because it clears the whole state, the mutex included.
// A null inputFormats leaves each input at 0, no signal.
void InitShared(DeviceShared* s, const SimModel& model, const uint32_t* inputFormats) {
    std::memset(s, 0, sizeof *s);
    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
    // With a robust mutex, the death of a holder is reported to the next locker as EOWNERDEAD,
    // which Device::Lock handles; a plain one would leave it waiting forever.
    pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&s->lock, &ma);
    pthread_mutexattr_destroy(&ma);
    s->layoutSize = sizeof *s;
    s->deviceID = model.deviceID;
    s->present = 1;
    for (uint32_t i = 0; i < kMaxInputs; i++)
        s->inputFormats[i] = inputFormats ? inputFormats[i] : 0;
    // One reading of the clock serves creation, epoch and time line, so they agree exactly; with
    // baseFrames cleared to 0, frame counting starts from this instant.
    Clock& clock = CurrentClock();
    uint64_t now = clock.NowNs();
    s->createdNs = now;
    s->epochNs = now;
    s->timeline = clock.Timeline();
    s->timelineNs = now;
    InitFlashChips(*s);
}

// "cannot make the flash file of device 'sim0' (path): reason"
Result Failed(std::string* why, Result result, const char* what, const std::string& serial,
              const std::string& path, const std::string& reason) {
    if (why)
        *why = std::string("cannot make the ") + what + " of device '" + serial + "' (" + path + "): " + reason;
    return result;
}

// Shared memory refuses a folder in its place as an invalid argument: say what is there.
Result Failed(std::string* why, Result result, const char* what, const std::string& serial,
              const std::string& path, int error) {
    struct stat st;
    if (error != EISDIR && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        error = EISDIR;
    return Failed(why, result, what, serial, path, std::string(std::strerror(error)));
}

// An object another user made, or one open to others, is not this user's
// device: refuse it rather than share registers and frames with them.
Result Refused(std::string* why, int fd, const std::string& serial, const std::string& name) {
    // On success fd stays open and belongs to the caller; on refusal it is closed here. Callers
    // test the result as a condition, which works because kIOReturnSuccess is 0.
    std::string reason;
    if (vyxplatform::SharedMemoryPrivate(fd, "/dev/shm" + name, &reason))
        return kIOReturnSuccess;
    // Another user's object cannot be removed by this one: say what can be done.
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_uid != geteuid())
        reason += "; start with another HOME (whose devices have objects of other names), or have the "
                  "administrator remove /dev/shm" + name + ", which this user cannot";
    close(fd);
    if (why)
        *why = "device '" + serial + "': " + reason;
    return kIOReturnNotPermitted;
}

}  // namespace

std::string MakeFolderOf(const std::string& file) {
    // Cuts at the last slash: "/a/b/sim0.flash" gives "/a/b". errno is cleared next so that a
    // value left by an earlier call is not reported as the reason.
    std::string folder = file.substr(0, file.rfind('/'));
    errno = 0;
    if (vyxplatform::MakeFolders(folder, 0700))
        return std::string();
    // EEXIST: something that is no folder stands in the way.
    int error = errno == 0 || errno == EEXIST ? ENOTDIR : errno;
    return "cannot make the folder " + folder + ": " + std::strerror(error);
}

bool Device::FlashFileWhole() const {
    struct stat st;
    return mFlashFd >= 0 && fstat(mFlashFd, &st) == 0 && static_cast<uint64_t>(st.st_size) >= mFlashFileSize;
}

std::string StateObjectName(const std::string& serial) {
    return vyxplatform::SharedMemoryName("zkr4sim-" + serial);
}
std::string FrameMemoryObjectName(const std::string& serial) {
    return vyxplatform::SharedMemoryName("zkr4sim-" + serial + "-fb");
}
std::string FlashPath(const std::string& serial) {
    return vyxplatform::MapFolder("~/Library/Application Support/Vyx/Simulator/" + serial + ".flash");
}

// The identity of the state object that now has the device's name; 0 when
// there is none.
ino_t StateObjectNow(const std::string& serial) {
    // Opened without O_CREAT, so asking for the identity never brings an object into being.
    int fd = shm_open(StateObjectName(serial).c_str(), O_RDONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    struct stat st;
    ino_t inode = fstat(fd, &st) == 0 ? st.st_ino : 0;
    close(fd);
    return inode;
}

void DestroyDeviceObjects(const std::string& serial) {
    // Connections still open on the state answer "device offline" from now
    // on, as those of a device that went; a device installed later under the
    // name is a new one.
    int fd = shm_open(StateObjectName(serial).c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct stat st;
        // The size is checked before mapping because a state of another layout may keep its
        // present word elsewhere, or end before it.
        if (vyxplatform::SharedMemoryPrivate(fd, StateObjectName(serial), nullptr) && fstat(fd, &st) == 0 &&
            static_cast<size_t>(st.st_size) == sizeof(DeviceShared)) {
            if (auto* state = static_cast<DeviceShared*>(MapObject(fd, sizeof(DeviceShared)))) {
                __atomic_store_n(&state->present, 0, __ATOMIC_RELEASE);
                munmap(state, sizeof(DeviceShared));
            }
        }
        close(fd);
    }
    // Unlinking takes away only the names: processes that have the objects mapped keep their
    // memory. That is why present is cleared first, while the name still leads to the state.
    shm_unlink(StateObjectName(serial).c_str());
    shm_unlink(FrameMemoryObjectName(serial).c_str());
    unlink(FlashPath(serial).c_str());
    std::lock_guard<std::mutex> g(gDevicesLock);
    // Drops only the table's reference; a Device that callers still hold stays mapped until the
    // last shared_ptr goes.
    Devices().erase(serial);
}

// Also cleans up after an Open that failed halfway: members not reached yet are still null or -1
// and are passed over.
Device::~Device() {
    if (mShared)
        munmap(mShared, sizeof(DeviceShared));
    if (mFrameMemory)
        munmap(mFrameMemory, mFrameMemorySize);
    if (mFlash)
        munmap(mFlash, mFlashFileSize);
    if (mFlashFd >= 0)
        close(mFlashFd);
}

void Device::Lock() {
    int r = pthread_mutex_lock(&mShared->lock);
    // The lock is held at this point even so. Unlocking without marking it consistent would make
    // the mutex unusable for every process from then on.
    if (r == EOWNERDEAD)
        pthread_mutex_consistent(&mShared->lock);  // a process died inside; the state is word-consistent
}

void Device::Unlock() { pthread_mutex_unlock(&mShared->lock); }

void Device::Broadcast() {
    // The count moves before the wake, so a waiter that read the old value but is not asleep yet
    // finds a mismatch and returns instead of missing the event.
    __atomic_add_fetch(&mShared->wakeSequence, 1, __ATOMIC_RELEASE);
    syscall(SYS_futex, &mShared->wakeSequence, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

uint32_t Device::WakeSequence() const { return __atomic_load_n(&mShared->wakeSequence, __ATOMIC_ACQUIRE); }

void Device::SleepUntilWoken(uint32_t sequence, uint64_t deadlineNs) {
    timespec until;
    // Splits nanoseconds into whole seconds and the rest: 2500000000 becomes 2 s and 500000000 ns.
    until.tv_sec = static_cast<time_t>(deadlineNs / 1000000000ull);
    until.tv_nsec = static_cast<long>(deadlineNs % 1000000000ull);
    // Absolute on CLOCK_MONOTONIC. Returns at once when the sequence moved on
    // since it was read; an interruption or a spurious wake returns early,
    // and the caller looks again.
    syscall(SYS_futex, &mShared->wakeSequence, FUTEX_WAIT_BITSET, sequence, &until, nullptr,
            FUTEX_BITSET_MATCH_ANY);
}

// Each early return destroys d, which releases whatever was mapped so far. The inputFormats are
// used only when the state is initialised here; a state already complete keeps its own.
Result Device::Open(const std::string& serial, const SimModel& model, const uint32_t* inputFormats,
                    std::shared_ptr<Device>* device, std::string* why) {
    std::unique_ptr<Device> d(new Device);
    d->mSerial = serial;
    d->mModel = &model;

    // State: the creator initialises it and sets the magic word last.
    std::string name = StateObjectName(serial);
    bool creator = false;
    int fd = -1;
    struct stat st;
    for (int attempt = 0;; attempt++) {
        // O_EXCL lets exactly one process create the object, and that one becomes the creator; the
        // others get EEXIST and open what is there.
        fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            creator = true;
        } else if (errno == EEXIST) {
            fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0600);
        }
        if (fd < 0)
            return Failed(why, kIOReturnNoResources, "state", serial, "/dev/shm" + name, errno);
        if (Result refused = Refused(why, fd, serial, name))
            return refused;
        // Size 0 is accepted because the creator may not have reached its ftruncate yet; the magic
        // word is what tells whether the state is ready.
        if (creator || fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) == sizeof(DeviceShared) ||
            st.st_size == 0)
            break;
        // A state of another layout: start over once, when it can be removed.
        close(fd);
        if (attempt > 0)
            return Failed(why, kIOReturnNoResources, "state", serial, "/dev/shm" + name,
                          "it keeps another layout");
        if (shm_unlink(name.c_str()) != 0 && errno != ENOENT)
            return Failed(why, kIOReturnNoResources, "state", serial, "/dev/shm" + name,
                          std::string("a state of another layout cannot be removed: ") + std::strerror(errno));
    }
    // Creator and joiner both set the size. On an object already that long it changes nothing, and
    // on an empty one it adds zeros, so the mapping never reaches past the end.
    if (ftruncate(fd, sizeof(DeviceShared)) != 0 || fstat(fd, &st) != 0) {
        int error = errno;
        close(fd);
        return Failed(why, kIOReturnNoResources, "state", serial, "/dev/shm" + name, error);
    }
    d->mStateInode = st.st_ino;
    d->mShared = static_cast<DeviceShared*>(MapObject(fd, sizeof(DeviceShared)));
    close(fd);
    if (!d->mShared)
        return kIOReturnNoMemory;
    if (creator) {
        InitShared(d->mShared, model, inputFormats);
        ResetRegisters(*d);
        __atomic_store_n(&d->mShared->magic, kMagic, __ATOMIC_RELEASE);
    } else {
        // Waits 2000 rounds of 1 ms, about two seconds. The acquire load pairs with the creator's
        // release store: whoever sees the magic word also sees everything written before it.
        for (int i = 0; i < 2000 && __atomic_load_n(&d->mShared->magic, __ATOMIC_ACQUIRE) != kMagic; i++)
            usleep(1000);
        if (__atomic_load_n(&d->mShared->magic, __ATOMIC_ACQUIRE) != kMagic) {
            // Its creator died before finishing.
            InitShared(d->mShared, model, inputFormats);
            ResetRegisters(*d);
            __atomic_store_n(&d->mShared->magic, kMagic, __ATOMIC_RELEASE);
        }
        if (d->mShared->deviceID != model.deviceID) {
            // The serial now names another model.
            d->Lock();
            // Kept across the reset and put back, so a device already marked as gone does not come
            // back to life by changing model.
            uint32_t present = d->mShared->present;
            d->mShared->deviceID = model.deviceID;
            std::memset(d->mShared->rings, 0, sizeof d->mShared->rings);
            ResetRegisters(*d);
            d->mShared->present = present;
            d->Unlock();
        }
    }

    // Frame memory: sparse, so only touched pages cost memory.
    d->mFrameMemorySize = vyxsim::FrameMemorySize(model);
    std::string frameName = FrameMemoryObjectName(serial);
    fd = shm_open(frameName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Failed(why, kIOReturnNoResources, "frame memory", serial, "/dev/shm" + frameName, errno);
    if (Result refused = Refused(why, fd, serial, frameName))
        return refused;
    if (fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != d->mFrameMemorySize) {
        if (ftruncate(fd, static_cast<off_t>(d->mFrameMemorySize)) != 0) {
            int error = errno;
            close(fd);
            return Failed(why, kIOReturnNoResources, "frame memory", serial, "/dev/shm" + frameName, error);
        }
    }
    d->mFrameMemory = static_cast<uint8_t*>(MapObject(fd, d->mFrameMemorySize));
    close(fd);
    if (!d->mFrameMemory)
        return kIOReturnNoMemory;

    // Flash: a file, written with a design header when new. The descriptor
    // stays open to check the file's size before the mapping is touched.
    std::string flashPath = FlashPath(serial);
    std::string folderError = MakeFolderOf(flashPath);
    if (!folderError.empty()) {
        if (why)
            *why = folderError + " (for the flash of device '" + serial + "')";
        return kIOReturnNoResources;
    }
    fd = open(flashPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Failed(why, kIOReturnNoResources, "flash file", serial, flashPath, errno);
    // Handed to d at once, so the error returns below need no close of their own; the destructor
    // does it.
    d->mFlashFd = fd;
    d->mFlashSize = FlashSizeOf(model);
    d->mFlashFileSize = FlashFileSizeOf(model);
    if (fstat(fd, &st) != 0)
        return Failed(why, kIOReturnNoResources, "flash file", serial, flashPath, errno);
    if (!S_ISREG(st.st_mode))
        return Failed(why, kIOReturnNoResources, "flash file", serial, flashPath, "not a regular file");
    // Any other size counts as new, an empty file just created or one made for a different flash
    // layout, and gets InitFlash. A file of the right size keeps its contents.
    bool fresh = static_cast<uint64_t>(st.st_size) != d->mFlashFileSize;
    if (fresh && ftruncate(fd, static_cast<off_t>(d->mFlashFileSize)) != 0)
        return Failed(why, kIOReturnNoResources, "flash file", serial, flashPath, errno);
    d->mFlash = static_cast<uint8_t*>(MapObject(fd, d->mFlashFileSize));
    if (!d->mFlash)
        return Failed(why, kIOReturnNoMemory, "flash file", serial, flashPath, errno);
    if (fresh)
        InitFlash(d->mFlash, model);

    device->reset(d.release());
    return kIOReturnSuccess;
}

// *result starts as "no device", which is what remains when the serial is not installed or its
// model is unknown.
std::shared_ptr<Device> FindDevice(const std::string& serial, Result* result, std::string* why) {
    *result = kIOReturnNoDevice;
    for (const InstalledDevice& installed : InstalledDevices(false)) {
        if (installed.serial != serial)
            continue;
        const SimModel* model = ModelByID(installed.deviceID);
        if (!model)
            return nullptr;
        std::lock_guard<std::mutex> g(gDevicesLock);
        auto it = Devices().find(serial);
        // A cached Device is reused only if the model is unchanged and the name still leads to the
        // state object it maps. After a destroy and reinstall the inode differs, so the device is
        // opened afresh.
        if (it != Devices().end() && &it->second->Model() == model &&
            it->second->StateInode() == StateObjectNow(serial)) {
            *result = kIOReturnSuccess;
            return it->second;
        }
        // Inputs missing from the configuration stay 0, and entries beyond kMaxInputs are ignored.
        uint32_t inputs[kMaxInputs] = {0};
        for (size_t i = 0; i < installed.inputFormats.size() && i < kMaxInputs; i++)
            inputs[i] = installed.inputFormats[i];
        std::shared_ptr<Device> d;
        *result = Device::Open(serial, *model, inputs, &d, why);
        if (*result != kIOReturnSuccess)
            return nullptr;
        {
            // Unlike the SDI inputs, these three are written after every successful Open, even
            // when the state existed before, hence under the device lock.
            DeviceLock lock(*d);
            d->Shared()->hdmiFormat = installed.hdmiFormat;
            d->Shared()->analogFormat = installed.analogFormat;
            d->Shared()->referenceFormat = installed.referenceFormat;
        }
        Devices()[serial] = d;
        return d;
    }
    return nullptr;
}

}  // namespace vyxsim
