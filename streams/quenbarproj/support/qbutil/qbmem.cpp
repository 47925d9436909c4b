// Heap blocks with a spare byte, tracked allocations, fill and copy routines.
#include "qberr.h"
#include "qbutil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {
// Wraps the C heap and keeps a record of each tracked block, so that blocks still outstanding can
// be counted and released at shutdown. Two pools work alike, each with its own list and lock, and
// a block must be freed through the pool that allocated it. Tracking has to be initialised before
// the first tracked call and shut down after the last. The fill and copy routines below share no
// state with the pools.
d_List dlMem, dlFixed;
QBCRITICAL_SECTION csMem, csFixed;

void* TrackedAlloc(d_List* list, QBCRITICAL_SECTION* cs, size_t size, const char* tag) {
    qbOSEnterCriticalSection(cs);
    // The extra byte is left uninitialised and does not count in the recorded size; a request for
    // 0 still asks the heap for 1 byte.
    void* block = std::malloc(size + 1);
    if (block) {
        // Zeroed memory gives the embedded node a null list pointer, without which d_ListAddHead
        // would refuse it.
        auto* entry = static_cast<MemTrackEntry*>(std::calloc(1, sizeof(MemTrackEntry)));
        if (entry) {
            entry->block = block;
            entry->size = size;
            if (tag) std::snprintf(entry->tag, sizeof entry->tag, "%.64s", tag);
            d_ListAddHead(list, &entry->links);
        }
    }
    qbOSLeaveCriticalSection(cs);
    return block;
}

void TrackedFree(d_List* list, QBCRITICAL_SECTION* cs, void** block) {
    if (!block || !*block) return;
    qbOSEnterCriticalSection(cs);
    for (d_ListNode* n = d_ListHead(list); n; n = d_ListNext(n)) {
        // The cast relies on the list node being the first member of the entry; moving it would
        // break both the comparison and the free.
        auto* entry = reinterpret_cast<MemTrackEntry*>(n);
        if (entry->block != *block) continue;
        // Unlinked before it is freed, since unlinking writes to the node and its neighbours. The
        // walk then stops, so the dead node is not followed.
        d_ListRemove(list, n);
        std::free(entry);
        std::free(*block);
        *block = nullptr;
        break;
    }
    qbOSLeaveCriticalSection(cs);
}
}  // namespace

void* QBAlloc(size_t size) { return std::malloc(size + 1); }
void QBFree(void* block) { std::free(block); }
void* QBReAlloc(void* block, size_t size) { return std::realloc(block, size); }

void* _zorvoAlloc(size_t size, const char* tag) { return TrackedAlloc(&dlMem, &csMem, size, tag); }
void _zorvoFree(void** block) { TrackedFree(&dlMem, &csMem, block); }
void* _zorvoFixedAlloc(size_t size, const char* tag) { return TrackedAlloc(&dlFixed, &csFixed, size, tag); }
void _zorvoFixedFree(void** block) { TrackedFree(&dlFixed, &csFixed, block); }

void dbgzorvoMemInitTracking() {
    qbOSInitializeCriticalSection(&csMem);
    qbOSInitializeCriticalSection(&csFixed);
    d_ListInit(&dlMem);
    d_ListInit(&dlFixed);
}

// Frees the blocks along with their records, so pointers callers still hold become invalid here.
// The pool locks go last, after both lists are drained and closed.
void dbgzorvoMemQuitTracking() {
    for (d_List* list : {&dlMem, &dlFixed}) {
        while (d_ListNode* n = d_ListRemoveHead(list)) {
            auto* entry = reinterpret_cast<MemTrackEntry*>(n);
            std::free(entry->block);
            std::free(entry);
        }
        d_ListClose(list);
    }
    qbOSDeleteCriticalSection(&csMem);
    qbOSDeleteCriticalSection(&csFixed);
}

uint32_t dbgzorvoMemTrackedCount() { return d_ListCount(&dlMem) + d_ListCount(&dlFixed); }

// Every variant the kit could choose is one platform copy or fill, so the
// choice never changes a result.
void ZeroMemoryFast(void* block, size_t size) {
    if (block && size) std::memset(block, 0, size);
}

// Writes whole 4-byte patterns only and returns the bytes written: for size 10 it fills 8, returns
// 8 and leaves the last 2 untouched.
size_t SetMemoryFast(void* block, uint32_t value, size_t size) {
    if (!block) return 0;
    auto* p = static_cast<uint8_t*>(block);
    size_t done = 0;
    for (; done + 4 <= size; done += 4) std::memcpy(p + done, &value, 4);
    return done;
}

void CopyMemoryFast(void* destination, const void* source, size_t size) {
    if (destination && source && size) std::memmove(destination, source, size);
}

void* qbOSCopyMemory(void* destination, const void* source, size_t size) {
    if (destination && source && size) std::memmove(destination, source, size);
    return destination;
}

// Clips to the room available and logs it: size 12 with room 8 copies 8 bytes. The return value is
// the destination either way, so only the log shows the cut.
void* qbOSCopyMemorySafe(void* destination, const void* source, size_t size, size_t room) {
    if (size > room) {
        ErrOut("CopyMemory-Overwrite %d > %d\n", int(size), int(room));
        size = room;
    }
    return qbOSCopyMemory(destination, source, size);
}

void* qbOSCopyMemorySafeFast(void* destination, const void* source, size_t size, size_t room) {
    if (size > room) {
        ErrOut("CopyMemoryFast-Overwrite %d > %d\n", int(size), int(room));
        size = room;
    }
    CopyMemoryFast(destination, source, size);
    return destination;
}
