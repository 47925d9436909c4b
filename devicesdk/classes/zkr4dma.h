// DMA between host buffers and the device's frame memory: the card's DMA
// members only fix the arguments of the driver interface's transfers.
#ifndef ZKR4DMA_H
#define ZKR4DMA_H

#include <cstdint>

#include "zkr4enums.h"

// Field of an interlaced frame.
enum ZKR4FieldID : int32_t { ZKR4_FIELD0 = 0, ZKR4_FIELD1 = 1, ZKR4_FIELD_INVALID = 2 };

// Driver virtual register that switches the driver to stacked audio buffers.
const uint32_t kVRegStackedAudioDMA = 10340;

// Each audio system's buffer takes 8 MiB, counted down from the top of the
// device's active memory.
const uint32_t kZKR4AudioBufferStride = 0x800000;

// Card offset of an audio system's buffer plus the caller's offset, in
// unsigned 32-bit arithmetic.
uint32_t ZKR4AudioBufferCardOffset(uint32_t activeMemorySize, ZKR4AudioSystem audioSystem, uint32_t offset);

#endif  // ZKR4DMA_H
