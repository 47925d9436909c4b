/*
 * Lends host memory out of a fixed table of blocks and keeps returned blocks allocated when the
 * caller asks for that. A slot is empty (raw null), lent (inUse) or idle, and NewMemory and
 * DisposeMemory move it between these states. There is no locking here.
 */
#include "codecmemorymanager.h"

#include <cstdio>
#include <cstdlib>

namespace {
const unsigned long kSlack = 4096;
const unsigned long kLendOffset = 4080;
}  // namespace

int CodecMemoryManager::InUseCount() const {
  int n = 0;
  for (const Block& b : blocks)
    if (b.raw != nullptr && b.inUse) ++n;
  return n;
}

char* CodecMemoryManager::AllocMemBlock(int index, unsigned long size) {
  Block& b = blocks[index];
  // Keeps size + kSlack within the 32-bit allocatedSize; the largest size accepted is 0xFFFFEFFF.
  char* raw = size > 0xFFFFFFFFul - kSlack ? nullptr : static_cast<char*>(std::malloc(size + kSlack));
  if (raw == nullptr) {
    ClearMemBlock(index);
    std::printf("Eek! Out of Host Memory?!");
    std::fflush(stdout);
    return nullptr;
  }
  b.raw = raw;
  b.address = raw + kLendOffset;
  b.allocatedSize = uint32_t(size + kSlack);
  b.usableSize = uint32_t(size);
  b.inUse = true;
  return b.address;
}

void CodecMemoryManager::DisposeMemBlock(int index) {
  std::free(blocks[index].raw);
  ClearMemBlock(index);
}

void CodecMemoryManager::ReleaseMemBlock(int index) { blocks[index].inUse = false; }

void CodecMemoryManager::ClearMemBlock(int index) { blocks[index] = Block{}; }

void CodecMemoryManager::DisposeAll() {
  for (int i = 0; i < kBlocks; ++i) DisposeMemBlock(i);
}

// Takes the first idle block that is large enough, then an empty slot, and last gives up an idle
// block that is too small. The limit counts lent blocks, not idle ones.
char* CodecMemoryManager::NewMemory(unsigned long size, int maxInUse) {
  if (InUseCount() >= maxInUse) return nullptr;
  for (Block& b : blocks) {
    if (b.raw != nullptr && !b.inUse && b.usableSize >= size) {
      b.inUse = true;
      return b.address;
    }
  }
  for (int i = 0; i < kBlocks; ++i) {
    if (blocks[i].raw != nullptr) continue;
    if (char* p = AllocMemBlock(i, size)) return p;
    // After a failed allocation another empty slot would not help; the next loop frees an idle
    // block before it tries again.
    break;
  }
  for (int i = 0; i < kBlocks; ++i) {
    if (blocks[i].raw == nullptr || blocks[i].inUse) continue;
    DisposeMemBlock(i);
    if (char* p = AllocMemBlock(i, size)) return p;
    break;
  }
  std::printf("CodecMemoryManager::NewMemory() - error! couldn't find open block!?");
  std::fflush(stdout);
  return nullptr;
}

void CodecMemoryManager::DisposeMemory(char* address, bool keep) {
  if (address == nullptr) return;
  for (int i = 0; i < kBlocks; ++i) {
    if (blocks[i].address != address) continue;
    if (!keep) DisposeMemBlock(i);
    blocks[i].inUse = false;
    return;
  }
  std::printf("CodecMemoryManager::DisposeMemory - couldn't dispose address 0x%08x\n",
              unsigned(reinterpret_cast<uintptr_t>(address)));
  std::fflush(stdout);
}
