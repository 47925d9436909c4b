// The transfer decompressor 'imdc'/<subtype>/'VyxV': wraps each frame the
// host draws to the device ('PlmX') or to the output's echo port into one
// decompress record and hands it to the video output, which completes it
// when the device has shown it. Foreign sources are first decoded through
// the system's decompressors into a pool of ten intermediate frame buffers.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "clogproducer.h"
#include "codecmemorymanager.h"
#include "decompressrecord.h"
#include "formatconverter.h"
#include "vyximagecodec.h"
#include "vyxvideoout.h"

namespace QLW {
namespace VO {
namespace Brisa {
class VideoOutput;
}
}  // namespace VO
}  // namespace QLW

namespace velko {

using QLW::Brisa::DecompressRecord;
using VideoOutputObject = QLW::VO::Brisa::VideoOutput;

// One intermediate frame buffer of the foreign-source pool.
struct ForeignSrcBuffStatus {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  GWorldPtr world = nullptr;
  ImageSequence sequence = 0;
  std::atomic<bool> inUse{false};
  int index = 0;
  uint8_t* ancillary = nullptr;
};

const int kForeignBuffers = 10;

struct CodecGlobals {
  ComponentInstance instance = 0;
  OSType subtype = 0;
  OSType host = 0;
  ImageDescription savedDescription{};
  TimeBase timeBase = nullptr;
  Handle wantedTypes = nullptr;
  ImageSequence echoSequence = 0;
  bool infoLoaded = false;
  CodecInfo info{};
  Component videoOutputComponent = 0;
  VideoOutputObject* videoOutput = nullptr;
  CLogProducer* logger = nullptr;
  ComponentInstance scaler = 0;
  CodecMemoryManager memory;
  bool started = false;
  bool startTimeSet = false;
  OSType destinationFormat = 0;
  Fixed sourceGamma = 0;
  Fixed requestedGamma = 0;
  CFormatConverter* converter = nullptr;
  bool substituteSet = false;
  uint16_t substituteWidth = 0, substituteHeight = 0;
  uint32_t substituteRowBytes = 0;
  ForeignSrcBuffStatus foreign[kForeignBuffers];
  int lastIndex = -1;
  QLW::PTA::Synchronizable lock;
  int32_t pendingCount = 0;
  int64_t lastFrameTime = 0;
  int64_t runStartTime = 0;
  bool haveOffset = false;
  bool offsetValid = false;
  uint32_t timecodeFormat = 4;
  bool timecodeValid = false;
  bool startMarker = false;
  uint32_t frameCount = 0;
  bool canDoProRes = false;
  bool ancillaryOption = false;
  bool captionPending = false;
  OSType captionType = 0;
  uint32_t captionLength = 0;
  uint8_t captionBytes[256] = {};
  // Descriptions given to ProRes compression sequences, released at close.
  std::vector<ImageDescriptionHandle> proResDescriptions;
};

extern "C" ComponentResult myCodecComponentDispatch(ComponentParameters* params, CodecGlobals* globals);

// Registers one decompressor per subtype in this process, with its codec
// information resource (the library does the same when the registry loads
// it). Answers the number registered.
int RegisterTransferCodec();

// The subtypes and the 'cdci' resource ID of each.
struct SubtypeResource {
  OSType subtype;
  int16_t resourceID;
  bool native;
};
const SubtypeResource* Subtypes(int* count);
// The 72-byte codec information published for a subtype.
CodecInfo MakeCodecInfo(OSType subtype);

// --- Frames ----------------------------------------------------------------------------

void FrameCompleteCallback(DecompressRecord* record);
// Reports a frame to the host's completion routine (nothing without one).
void CallQTCompletion(CodecGlobals* g, ImageSequence sequence, ICMCompletionProcRecordPtr completion, OSErr err,
                      bool unlockBits);
bool ScheduledFrameIsTooLate(CodecGlobals* g, const ICMFrameTimeRecord* frameTime);
VideoOutputObject* GetVideOutPtr(CodecGlobals* g);
void SetTimeCodeFormat(CodecGlobals* g, const TimeCodeDef* def);
OSErr CloseCodecSequence(CodecGlobals* g, ImageSequence* sequence);
bool IsDestVideoOutOnly(CodecGlobals* g, const CodecDecompressParams* p);
bool IsDestProRes(CodecGlobals* g, const CodecDecompressParams* p);
ImageSequence BeginProResCompressionSequence(CodecGlobals* g, const CodecDecompressParams* p);
bool CanUseInternalConversion(OSType source, OSType destination);
void DoEchoPortOutput(CodecGlobals* g, DecompressRecord* record);
void printDecompressDebugInfo(CodecGlobals* g, const CodecDecompressParams* p);
const char* GetCodecSelectorString(int selector);
ComponentResult myCodecNewMemory(CodecGlobals* g, char** data, long size, long dataUse, void* memoryGoneProc,
                                 void* refcon);
ComponentResult myCodecDisposeMemory(CodecGlobals* g, char* data);

// --- Foreign sources -------------------------------------------------------------------

// Result of a frame decoded only to update the previous picture.
const int16_t kDecodedNotShown = 9999;

bool SourceNeedsForeignConversion(const CodecGlobals* g, OSType type);
// 24-bit 'raw ' goes out through the system's decompressor, as ARGB.
bool Is24BitRaw(const ImageDescription* id);
bool CanDoForeignConversion(CodecGlobals* g, OSType subtype);
OSType GetForeignIntermediatePixelType(const CodecGlobals* g, const CodecDecompressParams* p);
int16_t ConvertForeignSource(CodecGlobals* g, CodecDecompressParams* p, DecompressRecord* record);
ForeignSrcBuffStatus* GetForeignFrameBuffer(CodecGlobals* g, OSType format, uint32_t width, uint32_t height,
                                            uint32_t rowBytes);
OSErr AllocForeignFrameBuffer(CodecGlobals* g, ForeignSrcBuffStatus* entry, OSType format, uint32_t width,
                              uint32_t height, uint32_t rowBytes);
void DisposeForeignFrameBuffer(CodecGlobals* g, ForeignSrcBuffStatus* entry);
ImageSequence GetForeignSequence(CodecGlobals* g, ForeignSrcBuffStatus* entry, const CodecDecompressParams* p,
                                 uint32_t width, uint32_t height);
int GetDVClosedCaptionChars(CodecGlobals* g, DecompressRecord* record);
int ReleaseForeignFrameBuffer(CodecGlobals* g, const uint8_t* data);
int AvailableForeignFrameBuffers(const CodecGlobals* g);

}  // namespace velko
