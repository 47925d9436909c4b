// The record that carries one frame from the transfer codec through the video
// output's queues into the muxer's frame. Fixed layout (little-endian,
// natural alignment, 8-byte pointers), so the codec, the video output and the
// muxer, built apart, read the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vyxqttime.h"

namespace QLW {
namespace Brisa {

// Defines the per-frame record shared by separately built parts, and pins its memory layout at
// compile time. One record gathers a frame's times, completion hooks, source, echo and output
// buffers, processing flags, timecode and captions, so a stage needs just the record pointer to do
// its work. The caption fields at the end can also be viewed as a CCParams without copying. The
// assertions check offsets and total size, so a change that moves a checked field stops the build
// rather than making the parts disagree.
struct DecompressRecord;
// The callback receives nothing but the record, so any context it needs must be reachable from
// there.
typedef void (*DecompressCompletion)(DecompressRecord* record);

// Takes 64 bytes: base is a pointer aligned to 16, after 4 bytes of padding behind scale, and rest
// fills bytes 32 to 63.
struct FrameTimeRecord {
  int64_t value;
  int32_t scale;
  TimeBase base;
  int32_t duration;
  Fixed rate;
  uint8_t rest[32];
};

// The per-frame caption parameters handed to the host's caption callback.
struct CCParams {
  uint8_t valid;
  // Explicit filler that puts dataType at offset 4, matching the three bytes after captionPresent
  // in the record.
  uint8_t reserved[3];
  uint32_t dataType;  // 'c608' or 'c708'
  // Signed here but unsigned as captionLength in the record. The two share the same bytes and
  // agree for every size that data can hold.
  int32_t dataSize;
  uint8_t data[256];
};
// 1 + 3 + 4 + 4 + 256 bytes, with no hidden padding.
static_assert(sizeof(CCParams) == 268, "caption parameters");

struct DecompressRecord {
  FrameTimeRecord frameTime;
  int64_t endTime;
  DecompressCompletion completionCallback;
  void* owner;
  void* completionProc;
  void* completionRefcon;
  int16_t result;
  // The numbers in the reserved names are not offsets in this layout; this field lies at 106.
  uint16_t reserved82;
  // Borrowed as a plain pointer: the record has no destructor, so discarding it frees none of the
  // buffers it points to.
  const uint8_t* sourceData;
  uint32_t sourceSize;
  uint32_t sourceRowBytes;
  uint32_t sourceWidth;
  uint32_t sourceHeight;
  uint32_t sourceFormat;
  Fixed sourceGamma;
  int16_t sourceMatrix;
  uint16_t reserved114;
  const uint8_t* ancData;
  void* echoBaseAddress;
  uint32_t echoRowBytes;
  uint32_t echoWidth;
  uint32_t echoHeight;
  uint32_t echoFormat;
  Fixed echoGamma;
  uint8_t* frameBuffer;
  uint32_t frameBufferSize;
  uint32_t frameBufferRowBytes;
  uint32_t frameBufferWidth;
  uint32_t frameBufferHeight;
  uint32_t frameBufferFormat;
  Fixed frameBufferGamma;
  uint8_t vancFrame;
  uint8_t vancInFrameBuffer;
  uint16_t reserved174;
  uint32_t vancFrameHeight;
  uint32_t vancFrameSize;
  uint32_t ioChannelCount;
  uint32_t rgbEndian;
  uint32_t rgbRange;
  uint32_t playDirection;
  // Flags are single bytes rather than bool, which fixes their width for every part. These 18 and
  // the two reserved bytes after them fill 252 to 271, so sequence starts aligned at 272.
  uint8_t completed;
  uint8_t isAsync;
  uint8_t isImmediate;
  uint8_t firstCopy;
  uint8_t toEchoPort;
  uint8_t echoOnScreen;
  uint8_t toDevice;
  uint8_t dvcProHDSqueeze;
  uint8_t qrezSource;
  uint8_t hdvSqueeze;
  uint8_t halfSizeExpansion;
  uint8_t proResOutput;
  uint8_t redGeometry;
  uint8_t geometry4K;
  uint8_t cancelled;
  uint8_t swapFieldOrder;
  uint8_t hostConversion;
  uint8_t modeIsYUV;
  uint16_t reserved218;
  uint32_t sequence;
  uint32_t echoSequence;
  // Kept as raw bytes because 50 is not a multiple of 4; the two reserved bytes after it bring
  // rp188 to 332.
  uint8_t echoPixMap[50];
  uint16_t reserved278;
  uint32_t rp188[3];  // DBB, low, high
  uint32_t pulldownPhase;
  uint8_t holdsForeignBuffer;
  uint8_t reserved297[3];
  uint32_t foreignSequence;
  int64_t runStartTime;
  uint32_t repeatCount;
  // Two pointers to other records, 16 bytes in all. The array has no room for a third, whatever
  // skipCount says.
  DecompressRecord* skippedFrames[2];
  uint32_t skipCount;
  uint8_t timecodeValid;
  uint8_t reserved329[3];
  uint32_t timecodeFormat;
  uint32_t timecodeStartFrames;
  uint32_t burnInMode;
  uint8_t runStartMarked;
  uint8_t reserved345[3];
  uint32_t editToTapeWaitTime;
  uint8_t timeBaseStopped;
  uint8_t reserved353[3];
  // The caption fields from here have the layout of CCParams.
  uint8_t captionPresent;
  // Must stay three bytes, or captionType would no longer line up with dataType in CCParams.
  uint8_t reserved357[3];
  uint32_t captionType;
  uint32_t captionLength;
  uint8_t captionData[256];

  // Returns a view of this record's own bytes, not a copy: writes through it change the caption
  // fields, and the pointer lasts only as long as the record.
  CCParams* Captions() { return reinterpret_cast<CCParams*>(&captionPresent); }
};

// x86_64 offsets: the 32-bit order with every pointer widened to 8 bytes.
static_assert(offsetof(DecompressRecord, frameTime) == 0, "layout");
static_assert(offsetof(FrameTimeRecord, scale) == 8, "layout");
// Holds only with 8-byte pointers; with 4-byte ones base would follow scale at 12.
static_assert(offsetof(FrameTimeRecord, base) == 16, "layout");
static_assert(offsetof(FrameTimeRecord, duration) == 24, "layout");
static_assert(offsetof(FrameTimeRecord, rate) == 28, "layout");
// Also pins the size of FrameTimeRecord, since endTime comes directly after it.
static_assert(offsetof(DecompressRecord, endTime) == 64, "layout");
static_assert(offsetof(DecompressRecord, completionCallback) == 72, "layout");
static_assert(offsetof(DecompressRecord, owner) == 80, "layout");
static_assert(offsetof(DecompressRecord, completionProc) == 88, "layout");
static_assert(offsetof(DecompressRecord, result) == 104, "layout");
static_assert(offsetof(DecompressRecord, sourceData) == 112, "layout");
static_assert(offsetof(DecompressRecord, sourceSize) == 120, "layout");
static_assert(offsetof(DecompressRecord, sourceFormat) == 136, "layout");
static_assert(offsetof(DecompressRecord, sourceMatrix) == 144, "layout");
static_assert(offsetof(DecompressRecord, ancData) == 152, "layout");
static_assert(offsetof(DecompressRecord, echoBaseAddress) == 160, "layout");
static_assert(offsetof(DecompressRecord, echoWidth) == 172, "layout");
// echoGamma ends at 188, and the compiler pads 4 bytes to align this pointer.
static_assert(offsetof(DecompressRecord, frameBuffer) == 192, "layout");
static_assert(offsetof(DecompressRecord, frameBufferSize) == 200, "layout");
static_assert(offsetof(DecompressRecord, frameBufferGamma) == 220, "layout");
static_assert(offsetof(DecompressRecord, vancFrame) == 224, "layout");
static_assert(offsetof(DecompressRecord, vancFrameHeight) == 228, "layout");
static_assert(offsetof(DecompressRecord, ioChannelCount) == 236, "layout");
static_assert(offsetof(DecompressRecord, playDirection) == 248, "layout");
static_assert(offsetof(DecompressRecord, completed) == 252, "layout");
static_assert(offsetof(DecompressRecord, modeIsYUV) == 269, "layout");
static_assert(offsetof(DecompressRecord, sequence) == 272, "layout");
static_assert(offsetof(DecompressRecord, echoPixMap) == 280, "layout");
static_assert(offsetof(DecompressRecord, rp188) == 332, "layout");
static_assert(offsetof(DecompressRecord, pulldownPhase) == 344, "layout");
static_assert(offsetof(DecompressRecord, foreignSequence) == 352, "layout");
static_assert(offsetof(DecompressRecord, runStartTime) == 360, "layout");
static_assert(offsetof(DecompressRecord, repeatCount) == 368, "layout");
// repeatCount ends at 372, so 4 bytes of padding come before the pointers.
static_assert(offsetof(DecompressRecord, skippedFrames) == 376, "layout");
static_assert(offsetof(DecompressRecord, skipCount) == 392, "layout");
static_assert(offsetof(DecompressRecord, timecodeValid) == 396, "layout");
static_assert(offsetof(DecompressRecord, timecodeFormat) == 400, "layout");
static_assert(offsetof(DecompressRecord, burnInMode) == 408, "layout");
static_assert(offsetof(DecompressRecord, runStartMarked) == 412, "layout");
static_assert(offsetof(DecompressRecord, editToTapeWaitTime) == 416, "layout");
static_assert(offsetof(DecompressRecord, timeBaseStopped) == 420, "layout");
// This and the next three offsets differ by 4, 4 and 4, the same steps as valid, dataType,
// dataSize and data in CCParams, which Captions() depends on.
static_assert(offsetof(DecompressRecord, captionPresent) == 424, "layout");
static_assert(offsetof(DecompressRecord, captionType) == 428, "layout");
static_assert(offsetof(DecompressRecord, captionLength) == 432, "layout");
static_assert(offsetof(DecompressRecord, captionData) == 436, "layout");
// captionData ends at 692; the size is rounded up to 696 because the record holds 8-byte members.
static_assert(sizeof(DecompressRecord) == 696, "layout");

}  // namespace Brisa
}  // namespace QLW
