// A pool of 30 host-memory blocks lent for image-codec memory requests and
// kept allocated between them. Each block is allocated 4096 bytes larger than
// asked for and lent from 4080 bytes in, so 16 bytes lie past its usable end.
#pragma once

#include <cstdint>

class CodecMemoryManager {
public:
  static const int kBlocks = 30;

  CodecMemoryManager() {}
  ~CodecMemoryManager() { DisposeAll(); }
  CodecMemoryManager(const CodecMemoryManager&) = delete;
  CodecMemoryManager& operator=(const CodecMemoryManager&) = delete;

  char* NewMemory(unsigned long size, int maxInUse);
  void DisposeMemory(char* address, bool keep);
  int InUseCount() const;
  char* AllocMemBlock(int index, unsigned long size);
  void DisposeMemBlock(int index);
  void ReleaseMemBlock(int index);
  void ClearMemBlock(int index);
  void DisposeAll();

  struct Block {
    char* raw = nullptr;
    char* address = nullptr;
    uint32_t allocatedSize = 0;
    uint32_t usableSize = 0;
    bool inUse = false;
  };
  const Block& Entry(int index) const { return blocks[index]; }

private:
  Block blocks[kBlocks];
};
