// Heap blocks whose misuse is reported, and named shared-memory blocks that
// are reference-counted per name inside the process.
#pragma once

#include <cstdint>
#include <string>

class VyxMemory {
public:
    VyxMemory() = default;
    virtual ~VyxMemory() = default;

    // Null (and a report) for size 0 or a failed allocation.
    static void* Allocate(uint64_t size);
    static void Free(void* address);
    // The alignment must be a power of two and a multiple of the pointer size.
    static void* AllocateAligned(uint64_t size, uint64_t alignment);
    static void FreeAligned(void* address);

    // Maps the named block, creating it if needed. The size is rounded up to
    // whole 4096-byte pages; on success it is replaced by the length mapped.
    // A second call for a mapped name returns the same address and size.
    static void* AllocateShared(uint64_t* size, const char* shareName);
    // Drops one reference; the last one unmaps the block (the object stays).
    static void FreeShared(void* address);

    // System-wide object name of a share name.
    static std::string SharedObjectName(const char* shareName);
};
