#include "vyxmemory.h"

#include "vyxdebug.h"
#include "vyxlock.h"
#include "vyxplatform.h"

#include <cstdlib>
#include <fcntl.h>
#include <list>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t kPage = 4096;

// Object names are per user, so only this user's processes meet in them; no
// other user may read, write or cut a segment under them.
constexpr mode_t kSharedMode = 0600;

struct SharedData {
    std::string name;
    void* address;
    uint64_t size;
    int32_t refCount;
    int descriptor;
};

// Process-wide; never destroyed so that static objects may use them at exit.
std::list<SharedData>& SharedList() {
    static auto* list = new std::list<SharedData>;
    return *list;
}

VyxLock& SharedLock() {
    static auto* lock = new VyxLock("sSharedLock");
    return *lock;
}

std::string Key(const char* shareName) { return std::string("Global\\") + shareName; }

}  // namespace

void* VyxMemory::Allocate(uint64_t size) {
    if (size == 0) {
        VYX_REPORT_ERROR("VyxMemory::Allocate  size is 0");
        return nullptr;
    }
    void* p = std::malloc(size);
    if (!p) VYX_REPORT_ERROR("VyxMemory::Allocate  allocation failed");
    return p;
}

void VyxMemory::Free(void* address) {
    if (!address) {
        VYX_REPORT_ERROR("VyxMemory::Free  memory address is NULL");
        return;
    }
    std::free(address);
}

void* VyxMemory::AllocateAligned(uint64_t size, uint64_t alignment) {
    if (size == 0) {
        VYX_REPORT_ERROR("VyxMemory::AllocateAligned  size is 0");
        return nullptr;
    }
    // The aligned allocator takes powers of two that are multiples of the pointer size.
    const bool validAlignment =
        alignment >= sizeof(void*) && (alignment & (alignment - 1)) == 0 && alignment % sizeof(void*) == 0;
    void* p = nullptr;
    if (!validAlignment || posix_memalign(&p, alignment, size) != 0) {
        VYX_REPORT_ERROR("VyxMemory::AllocateAligned  allocation failed size=%d alignment=%d",
                         static_cast<int>(size), static_cast<int>(alignment));
        return nullptr;
    }
    return p;
}

void VyxMemory::FreeAligned(void* address) {
    if (!address) {
        VYX_REPORT_ERROR("VyxMemory::FreeAligned  memory address is NULL");
        return;
    }
    std::free(address);
}

std::string VyxMemory::SharedObjectName(const char* shareName) {
    return vyxplatform::SharedMemoryName(Key(shareName ? shareName : ""));
}

void* VyxMemory::AllocateShared(uint64_t* size, const char* shareName) {
    VyxAutoLock guard(&SharedLock());
    if (!size) {
        VYX_REPORT_ERROR("VyxMemory::AllocateShared  size is NULL");
        return nullptr;
    }
    if (*size == 0) {
        VYX_REPORT_ERROR("VyxMemory::AllocateShared  size is 0");
        return nullptr;
    }
    if (!shareName) {
        VYX_REPORT_ERROR("VyxMemory::AllocateShared  share name is NULL");
        return nullptr;
    }
    if (!*shareName) {
        VYX_REPORT_ERROR("VyxMemory::AllocateShared  share name is empty");
        return nullptr;
    }
    if (*size > UINT64_MAX - (kPage - 1)) {
        VYX_REPORT_ERROR("VyxMemory::AllocateShared  size is too large");
        return nullptr;
    }
    uint64_t rounded = (*size + kPage - 1) / kPage * kPage;
    const std::string key = Key(shareName);

    for (SharedData& d : SharedList()) {
        if (d.name == key) {
            ++d.refCount;
            *size = d.size;
            return d.address;
        }
    }

    const std::string objectName = vyxplatform::SharedMemoryName(key);
    const int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT, kSharedMode);
    if (fd < 0) {
        VYX_REPORT_ERROR("VyxMemory::AllocateShared  shm_open failed");
        return nullptr;
    }
    // The same bits whatever the process's file-creation mask. An object
    // someone else made under this user's name is not used, nor changed: its
    // maker could read and change every byte.
    struct stat made {};
    if (fstat(fd, &made) == 0 && made.st_uid == geteuid()) fchmod(fd, kSharedMode);
    std::string why;
    if (!vyxplatform::SharedMemoryPrivate(fd, "/dev/shm" + objectName, &why)) {
        close(fd);
        VYX_REPORT_ERROR("VyxMemory::AllocateShared  %s", why.c_str());
        return nullptr;
    }

    // Grow the object to the request, never shrink it: another process may
    // have it mapped at a greater length.
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    const uint64_t existing = known ? static_cast<uint64_t>(st.st_size) : 0;
    if (!known || existing < rounded) {
        if (ftruncate(fd, static_cast<off_t>(rounded)) != 0) {
            VYX_REPORT_ERROR("VyxMemory::AllocateShared  ftruncate failed");
            // Map only what the object holds, so that no access runs past its end.
            rounded = existing / kPage * kPage;
            if (rounded == 0) {
                close(fd);
                VYX_REPORT_ERROR("VyxMemory::AllocateShared  mmap failed");
                return nullptr;
            }
        }
    }

    void* address = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        close(fd);
        VYX_REPORT_ERROR("VyxMemory::AllocateShared  mmap failed");
        return nullptr;
    }
    SharedList().push_back(SharedData{key, address, rounded, 1, fd});
    *size = rounded;
    return address;
}

void VyxMemory::FreeShared(void* address) {
    VyxAutoLock guard(&SharedLock());
    auto& list = SharedList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->address != address) continue;
        if (--it->refCount < 1) {
            munmap(it->address, it->size);
            close(it->descriptor);
            list.erase(it);
        }
        return;
    }
    VYX_REPORT_ERROR("VyxMemory::FreeShared  memory not found");
}
