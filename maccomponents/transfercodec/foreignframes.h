// What the transfer decompressor reads out of compressed foreign frames on
// the way: DV closed captions and the ProRes frame's ancillary block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velko {

// Bytes of the buffer a ProRes ancillary block is copied into.
const uint32_t kAncillaryBufferSize = 65535;

// The first closed-caption pack (0x65) in the video auxiliary blocks 3 to 5
// of a 525-line DV frame: its four bytes, 0xFF read as 0x80. 0 when found;
// -1 otherwise, with the bytes left as a null pair (0x80 each).
int FindDVClosedCaption(const uint8_t* frame, size_t size, uint8_t bytes[4]);

// Copies a ProRes frame's ancillary block (its 16-bit length word and that
// many bytes) into out, which holds kAncillaryBufferSize bytes. Only a block
// that lies wholly inside the frame's size and fits the buffer is copied;
// answers the bytes copied, 0 for none.
uint32_t CopyProResAncillary(const uint8_t* frame, uint32_t size, uint8_t* out);

}  // namespace velko
