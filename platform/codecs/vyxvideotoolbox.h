// The system's compression and decompression sessions, with the media and
// pixel buffers they exchange: our own ProRes encoder, libavcodec's decoder.
// Sessions work on a thread of their own and deliver every frame through
// the session's callback; the complete and wait calls return once every
// frame handed in so far has been delivered.
#ifndef VYXVIDEOTOOLBOX_H
#define VYXVIDEOTOOLBOX_H

#include <stddef.h>
#include <stdint.h>

#include "vyxcf.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t OSStatus;
typedef uint32_t OSType;
typedef uint32_t FourCharCode;
typedef FourCharCode CMVideoCodecType;
typedef CFIndex CMItemCount;
typedef int32_t CVReturn;
typedef uint32_t VTEncodeInfoFlags;
typedef uint32_t VTDecodeInfoFlags;
typedef uint32_t VTDecodeFrameFlags;
typedef uint64_t CVOptionFlags;

enum {
  kVyxVTParamErr = -12902,
  kVyxVTAllocationFailedErr = -12904,
  kVyxVTPixelTransferNotSupportedErr = -12905,
  kVyxVTCouldNotFindVideoDecoderErr = -12906,
  kVyxVTCouldNotFindVideoEncoderErr = -12908,
  kVyxVTVideoDecoderBadDataErr = -12909,
  kVyxVTVideoEncoderMalfunctionErr = -12912,
  kVyxVTInvalidSessionErr = -12903,
  kVyxCMBlockBufferBadLengthErr = -12704,
  kVyxCVReturnInvalidArgument = -6661,
};

enum { kVTDecodeFrame_EnableAsynchronousDecompression = 1 };
enum { kCVPixelBufferLock_ReadOnly = 1 };

typedef struct {
  int64_t value;
  int32_t timescale;
  uint32_t flags;
  int64_t epoch;
} CMTime;

CMTime CMTimeMake(int64_t value, int32_t timescale);
extern const CMTime kCMTimeInvalid;
extern const CMTime kCMTimeZero;

typedef struct {
  CMTime duration;
  CMTime presentationTimeStamp;
  CMTime decodeTimeStamp;
} CMSampleTimingInfo;

// A block allocator that frees nothing: the block borrows the caller's memory.
extern const CFAllocatorRef kCFAllocatorNull;

typedef const struct __CMFormatDescription* CMFormatDescriptionRef;
typedef CMFormatDescriptionRef CMVideoFormatDescriptionRef;
typedef struct __CMBlockBuffer* CMBlockBufferRef;
typedef struct __CMSampleBuffer* CMSampleBufferRef;
typedef struct __CVBuffer* CVPixelBufferRef;
typedef CVPixelBufferRef CVImageBufferRef;
typedef struct __VTCompressionSession* VTCompressionSessionRef;
typedef struct __VTDecompressionSession* VTDecompressionSessionRef;
typedef CFTypeRef VTSessionRef;

OSStatus CMVideoFormatDescriptionCreate(CFAllocatorRef allocator, CMVideoCodecType codecType, int32_t width,
                                        int32_t height, CFDictionaryRef extensions,
                                        CMVideoFormatDescriptionRef* formatOut);

OSStatus CMBlockBufferCreateWithMemoryBlock(CFAllocatorRef structureAllocator, void* memoryBlock, size_t blockLength,
                                            CFAllocatorRef blockAllocator, const void* customBlockSource,
                                            size_t offsetToData, size_t dataLength, uint32_t flags,
                                            CMBlockBufferRef* blockBufferOut);
// Fails without copying when offset + length runs past the block.
OSStatus CMBlockBufferCopyDataBytes(CMBlockBufferRef buffer, size_t offset, size_t length, void* destination);
size_t CMBlockBufferGetDataLength(CMBlockBufferRef buffer);

OSStatus CMSampleBufferCreate(CFAllocatorRef allocator, CMBlockBufferRef dataBuffer, Boolean dataReady,
                              void* makeDataReadyCallback, void* makeDataReadyRefcon,
                              CMFormatDescriptionRef formatDescription, CMItemCount numSamples,
                              CMItemCount numSampleTimingEntries, const CMSampleTimingInfo* sampleTimingArray,
                              CMItemCount numSampleSizeEntries, const size_t* sampleSizeArray,
                              CMSampleBufferRef* sampleBufferOut);
Boolean CMSampleBufferIsValid(CMSampleBufferRef buffer);
size_t CMSampleBufferGetTotalSampleSize(CMSampleBufferRef buffer);
CMBlockBufferRef CMSampleBufferGetDataBuffer(CMSampleBufferRef buffer);

typedef void (*CVPixelBufferReleaseBytesCallback)(void* releaseRefCon, const void* baseAddress);
extern const CFStringRef kCVPixelBufferPixelFormatTypeKey;
extern const CFStringRef kCVImageBufferFieldDetailSpatialFirstLineEarly;
extern const CFStringRef kCVImageBufferFieldDetailSpatialFirstLineLate;

// Wraps the caller's pixels; the release callback runs when the buffer goes.
CVReturn CVPixelBufferCreateWithBytes(CFAllocatorRef allocator, size_t width, size_t height, OSType pixelFormatType,
                                      void* baseAddress, size_t bytesPerRow,
                                      CVPixelBufferReleaseBytesCallback releaseCallback, void* releaseRefCon,
                                      CFDictionaryRef pixelBufferAttributes, CVPixelBufferRef* pixelBufferOut);
OSType CVPixelBufferGetPixelFormatType(CVPixelBufferRef buffer);
size_t CVPixelBufferGetWidth(CVPixelBufferRef buffer);
size_t CVPixelBufferGetHeight(CVPixelBufferRef buffer);
size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef buffer);
size_t CVPixelBufferGetDataSize(CVPixelBufferRef buffer);
CVReturn CVPixelBufferLockBaseAddress(CVPixelBufferRef buffer, CVOptionFlags lockFlags);
CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBufferRef buffer, CVOptionFlags unlockFlags);
// Null unless the base address is locked.
void* CVPixelBufferGetBaseAddress(CVPixelBufferRef buffer);
void CVPixelBufferRelease(CVPixelBufferRef buffer);

typedef void (*VTCompressionOutputCallback)(void* outputCallbackRefCon, void* sourceFrameRefCon, OSStatus status,
                                            VTEncodeInfoFlags infoFlags, CMSampleBufferRef sampleBuffer);
typedef void (*VTDecompressionOutputCallback)(void* decompressionOutputRefCon, void* sourceFrameRefCon,
                                              OSStatus status, VTDecodeInfoFlags infoFlags,
                                              CVImageBufferRef imageBuffer, CMTime presentationTimeStamp,
                                              CMTime presentationDuration);
typedef struct {
  VTDecompressionOutputCallback decompressionOutputCallback;
  void* decompressionOutputRefCon;
} VTDecompressionOutputCallbackRecord;

extern const CFStringRef kVTCompressionPropertyKey_FieldCount;
extern const CFStringRef kVTCompressionPropertyKey_FieldDetail;

// Codec types 'apco', 'apcs', 'apcn', 'apch' and 'ap4h'.
OSStatus VTCompressionSessionCreate(CFAllocatorRef allocator, int32_t width, int32_t height,
                                    CMVideoCodecType codecType, CFDictionaryRef encoderSpecification,
                                    CFDictionaryRef sourceImageBufferAttributes,
                                    CFAllocatorRef compressedDataAllocator, VTCompressionOutputCallback outputCallback,
                                    void* outputCallbackRefCon, VTCompressionSessionRef* compressionSessionOut);
// Pixel formats 'R10k', 'BGRA', 'v210' and '2vuy'; the buffer must stay
// valid until the frame has been delivered.
OSStatus VTCompressionSessionEncodeFrame(VTCompressionSessionRef session, CVImageBufferRef imageBuffer,
                                         CMTime presentationTimeStamp, CMTime duration,
                                         CFDictionaryRef frameProperties, void* sourceFrameRefcon,
                                         VTEncodeInfoFlags* infoFlagsOut);
OSStatus VTCompressionSessionCompleteFrames(VTCompressionSessionRef session, CMTime completeUntilPresentationTimeStamp);
void VTCompressionSessionInvalidate(VTCompressionSessionRef session);

// The destination attributes name the pixel format of the decoded buffers.
OSStatus VTDecompressionSessionCreate(CFAllocatorRef allocator, CMVideoFormatDescriptionRef videoFormatDescription,
                                      CFDictionaryRef videoDecoderSpecification,
                                      CFDictionaryRef destinationImageBufferAttributes,
                                      const VTDecompressionOutputCallbackRecord* outputCallback,
                                      VTDecompressionSessionRef* decompressionSessionOut);
OSStatus VTDecompressionSessionDecodeFrame(VTDecompressionSessionRef session, CMSampleBufferRef sampleBuffer,
                                           VTDecodeFrameFlags decodeFlags, void* sourceFrameRefCon,
                                           VTDecodeInfoFlags* infoFlagsOut);
OSStatus VTDecompressionSessionWaitForAsynchronousFrames(VTDecompressionSessionRef session);
// Decodes one frame synchronously into the caller's pixel buffer when it
// has the session's format, the frame's size and room for every row, else
// into a buffer of the session's; the callback gets the buffer used.
OSStatus VyxVTDecompressionSessionDecodeFrameInto(VTDecompressionSessionRef session, CMSampleBufferRef sampleBuffer,
                                                 CVPixelBufferRef destination, void* sourceFrameRefCon);
void VTDecompressionSessionInvalidate(VTDecompressionSessionRef session);

OSStatus VTSessionSetProperty(VTSessionRef session, CFStringRef propertyKey, CFTypeRef propertyValue);

// Sessions created so far in this process (for tests of session reuse).
long VyxVTSessionsCreated(void);

#ifdef __cplusplus
}
#endif

#endif  // VYXVIDEOTOOLBOX_H
