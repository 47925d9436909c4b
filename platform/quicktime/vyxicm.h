// The image compression services: image descriptions with their extension
// atoms, pixel-format registration, graphics worlds over caller memory and
// compression and decompression sequences that pick a registered codec
// ('imco' or 'imdc' components whose subtype is the codec type).
//
// An image description handle holds the 86-byte record in host order followed
// by its extensions as movies store them: a big-endian 32-bit atom size
// (8 + data), a big-endian type and the data.
#pragma once

#include "vyxquicktime.h"

// Time bases are declared with the time services.
typedef int32_t TimeScale;
typedef int64_t TimeValue64;
typedef struct TimeBaseRecord* TimeBase;

typedef OSType CodecType;
typedef uint32_t CodecQ;
typedef uint32_t CodecFlags;
typedef uint32_t ImageSequence;
typedef Component CompressorComponent;
typedef Component DecompressorComponent;
typedef ComponentInstance ImageCompressorComponent;

enum : CodecQ {
  codecMinQuality = 0,
  codecLowQuality = 256,
  codecNormalQuality = 512,
  codecHighQuality = 768,
  codecMaxQuality = 1023,
  codecLosslessQuality = 1024,
};

enum : OSType {
  k32ARGBPixelFormat = 32,
  compressorComponentType = VyxFourCC("imco"),
  decompressorComponentType = VyxFourCC("imdc"),
};

#pragma pack(push, 2)
struct ImageDescription {
  int32_t idSize;
  CodecType cType;
  int32_t resvd1;
  int16_t resvd2;
  int16_t dataRefIndex;
  int16_t version;
  int16_t revisionLevel;
  int32_t vendor;
  CodecQ temporalQuality;
  CodecQ spatialQuality;
  int16_t width;
  int16_t height;
  Fixed hRes;
  Fixed vRes;
  int32_t dataSize;
  int16_t frameCount;
  Str31 name;
  int16_t depth;
  int16_t clutID;
};
#pragma pack(pop)
static_assert(sizeof(ImageDescription) == 86, "image description record");

typedef Handle ImageDescriptionHandle;
inline ImageDescription* VyxImageDesc(ImageDescriptionHandle h) {
  return h ? reinterpret_cast<ImageDescription*>(h->data) : nullptr;
}

OSErr CountImageDescriptionExtensionType(ImageDescriptionHandle desc, long idType, long* count);
// A copy of the extension's data in a new handle; index counts from 1 among
// the extensions of the type.
OSErr GetImageDescriptionExtension(ImageDescriptionHandle desc, Handle* extension, long idType, long index);
OSErr AddImageDescriptionExtension(ImageDescriptionHandle desc, Handle extension, long idType);
OSErr RemoveImageDescriptionExtension(ImageDescriptionHandle desc, long idType, long index);

// --- Pixel formats -----------------------------------------------------------------------

struct ICMPixelFormatInfo {
  int32_t size;  // 100
  uint32_t formatFlags;
  int32_t bitsPerPixel[14];
  Fixed defaultGammaLevel;
  int32_t horizontalSubsampling[14];
  int32_t verticalSubsampling[14];
  uint32_t cmpCount;
  uint32_t cmpSize;
};

OSErr ICMSetPixelFormatInfo(OSType pixelFormat, const ICMPixelFormatInfo* info);
OSErr ICMGetPixelFormatInfo(OSType pixelFormat, ICMPixelFormatInfo* info);

// --- Graphics worlds ---------------------------------------------------------------------

struct Rect {
  int16_t top, left, bottom, right;
};

struct PixMap {
  void* baseAddr;
  long rowBytes;
  Rect bounds;
  OSType pixelFormat;
  int16_t pixelSize;
};
typedef PixMap* PixMapHandle;

struct GWorldRecord;
typedef GWorldRecord* GWorldPtr;
typedef GWorldPtr CGrafPtr;

// A graphics world over the caller's memory (kept by the caller); a null base
// makes one that owns its memory (row bytes of 0: the format's natural rows).
OSErr QTNewGWorldFromPtr(GWorldPtr* out, OSType pixelFormat, const Rect* bounds, void* cTable, void* device,
                         uint32_t flags, void* baseAddr, long rowBytes);
OSErr QTNewGWorld(GWorldPtr* out, OSType pixelFormat, const Rect* bounds, void* cTable, void* device,
                  uint32_t flags);
void DisposeGWorld(GWorldPtr world);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
Ptr GetPixBaseAddr(PixMapHandle pm);
long GetPixRowBytes(PixMapHandle pm);
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);
// Bytes per pixel of a known format (0.5 steps are rounded up; v210 gives 0:
// its rows are counted in 48-pixel groups).
long VyxNaturalRowBytes(OSType pixelFormat, long width);

// --- Codec calls -------------------------------------------------------------------------

enum : int16_t {
  kImageCodecGetMaxCompressionSizeSelect = 0x0002,
  kImageCodecBandCompressSelect = 0x0004,
  kImageCodecBandDecompressSelect = 0x0006,
};

struct CodecCapabilities {
  uint32_t flags;
  int16_t wantedPixelSize;
  int16_t extendWidth;
  int16_t extendHeight;
  int16_t bandMin;
  int16_t bandInc;
  int16_t pad;
  uint32_t time;
  uint32_t flags2;
};

typedef void (*ICMCompletionUPP)(OSErr result, int16_t flags, long refcon);
struct ICMCompletionProcRecord {
  ICMCompletionUPP completionProc;
  long completionRefCon;
};
typedef ICMCompletionProcRecord* ICMCompletionProcRecordPtr;

typedef OSErr (*ICMProgressUPP)(int16_t message, Fixed completeness, long refcon);
struct ICMProgressProcRecord {
  ICMProgressUPP progressProc;
  long progressRefCon;
};

typedef OSErr (*ICMDataUPP)(Ptr* dataP, long bytesNeeded, long refcon);
struct ICMDataProcRecord {
  ICMDataUPP dataProc;
  long dataRefCon;
};

// When a scheduled frame is to be shown: value and duration in scale units
// on base, at rate (16.16).
struct ICMFrameTimeRecord {
  TimeValue64 value;
  TimeScale scale;
  TimeBase base;
  int32_t duration;
  Fixed rate;
  int32_t recordSize;
  int32_t frameNumber;
  int32_t flags;
  TimeValue64 virtualStartTime;
  int32_t virtualDuration;
};
typedef ICMFrameTimeRecord* ICMFrameTimePtr;

// The position of an unscheduled (scrubbed) frame.
struct ICMFrameTimeInfo {
  TimeValue64 startTime;
  TimeScale scale;
  int32_t duration;
};

struct MatrixRecord {
  Fixed matrix[3][3];
};

// Handed to a compressor: the picture and the room for the frame.
struct CodecCompressParams {
  ImageSequence sequence;
  ImageDescriptionHandle imageDescription;
  PixMap srcPixMap;
  Ptr data;
  long bufferSize;  // the codec writes at most this many bytes
  long dataSize;    // out
  CodecQ spatialQuality;
  CodecQ temporalQuality;
  CodecFlags conditionFlags;        // first and last band
  CodecCapabilities* capabilities;  // pre-compress
  Fixed sourceGamma;                // of the source pixel map; 0 unknown
  uint8_t similarity;               // out
};

// Handed to a decompressor: a writable copy of the frame and the destination.
struct CodecDecompressParams {
  ImageSequence sequence;
  ImageDescriptionHandle imageDescription;
  Ptr data;
  long bufferSize;
  PixMap dstPixMap;
  CodecQ accuracy;
  int32_t frameNumber;
  CodecFlags conditionFlags;
  CodecFlags callerFlags;
  CodecCapabilities* capabilities;
  ICMProgressProcRecord progressProcRecord;
  ICMCompletionProcRecordPtr completionProcRecord;
  ICMDataProcRecord dataProcRecord;
  CGrafPtr port;
  CGrafPtr finalDestinationPort;
  Rect srcRect;
  Rect dstRect;
  MatrixRecord* matrix;
  int16_t transferMode;
  void* maskRegion;
  ICMFrameTimePtr frameTime;       // scheduled frames
  ICMFrameTimeInfo* syncFrameTime;  // unscheduled frames at a known position
  // Filled by pre-decompress: a zero-terminated list of wanted types.
  Handle wantedDestinationPixelTypes;
  int16_t preferredOffscreenPixelSize;
  int16_t requestedBufferWidth;
  int16_t requestedBufferHeight;
  int32_t destinationBufferMemoryPreference;
  int32_t codecBufferMemoryPreference;
};

// ImageCodecGetMaxCompressionSize(ci, src, srcRect, depth, quality, size*)
// ImageCodecBandCompress(ci, CodecCompressParams*)
// ImageCodecBandDecompress(ci, CodecDecompressParams*)

OSErr GetMaxCompressionSize(PixMapHandle src, const Rect* srcRect, int16_t colorDepth, CodecQ quality,
                            CodecType cType, CompressorComponent codec, long* size);

// codec is an open compressor instance, or 0 to let the sequence pick one.
OSErr CompressSequenceBegin(ImageSequence* seqID, PixMapHandle src, PixMapHandle prev, const Rect* srcRect,
                            const Rect* prevRect, int16_t colorDepth, CodecType cType,
                            ImageCompressorComponent codec, CodecQ spatialQuality, CodecQ temporalQuality,
                            long keyFrameRate, void* cTable, CodecFlags flags, ImageDescriptionHandle desc);
// Writes at most the sequence's maximum compression size into data.
OSErr CompressSequenceFrame(ImageSequence seqID, PixMapHandle src, const Rect* srcRect, CodecFlags flags,
                            Ptr data, long* dataSize, uint8_t* similarity, void* asyncCompletionProc);

// codec is a decompressor component, bestSpeedCodec, bestFidelityCodec or 0.
OSErr DecompressSequenceBegin(ImageSequence* seqID, ImageDescriptionHandle desc, CGrafPtr port, void* gdh,
                              const Rect* srcRect, void* matrix, int16_t mode, void* mask, CodecFlags flags,
                              CodecQ accuracy, DecompressorComponent codec);
OSErr DecompressSequenceFrameNow(ImageSequence seqID, Ptr data, long dataSize, CodecFlags inFlags,
                                 CodecFlags* outFlags, void* asyncCompletionProc);
OSErr CDSequenceEnd(ImageSequence seqID);

enum : int16_t { srcCopy = 0, ditherCopy = 64 };
