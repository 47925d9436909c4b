// Image decompression beyond the plain sequences of vyxicm.h: the codec
// records a decompressor is handed (capabilities, frame times, completion),
// scheduled and immediate decompression, lock bits, and the base image
// decompressor 'imdc'/'base' that drives a sub-codec (preflight, initialize,
// begin-band, draw-band, end-band).
//
// When a decompression sequence begins, each decompressor registered for the
// codec type is asked in turn (pre-decompress) for the destination pixel
// types it can draw; the first whose list holds the destination's format
// (or that gives no list at all) draws the sequence. A list that is present
// but empty declines the destination, and the next decompressor is asked.
#pragma once

#include "vyxicm.h"

// Codec information record.
#pragma pack(push, 2)
struct CodecInfo {
  Str31 typeName;
  int16_t version;
  int16_t revisionLevel;
  int32_t vendor;
  int32_t decompressFlags;
  int32_t compressFlags;
  int32_t formatFlags;
  uint8_t compressionAccuracy;
  uint8_t decompressionAccuracy;
  uint16_t compressionSpeed;
  uint16_t decompressionSpeed;
  uint8_t compressionLevel;
  uint8_t resvd;
  int16_t minimumHeight;
  int16_t minimumWidth;
  int16_t decompressPipelineLatency;
  int16_t compressPipelineLatency;
  int32_t privateData;
};
#pragma pack(pop)
static_assert(sizeof(CodecInfo) == 72, "codec information record");

// Codec information: what the codec does (compress and decompress flags).
enum : int32_t {
  codecInfoDoes1 = 1 << 0,
  codecInfoDoes2 = 1 << 1,
  codecInfoDoes4 = 1 << 2,
  codecInfoDoes8 = 1 << 3,
  codecInfoDoes16 = 1 << 4,
  codecInfoDoes32 = 1 << 5,
  codecInfoDoesDither = 1 << 6,
  codecInfoDoesStretch = 1 << 7,
  codecInfoDoesShrink = 1 << 8,
  codecInfoDoesMask = 1 << 9,
  codecInfoDoesTemporal = 1 << 10,
  codecInfoDoesDouble = 1 << 11,
  codecInfoDoesQuad = 1 << 12,
  codecInfoDoesHalf = 1 << 13,
  codecInfoDoesQuarter = 1 << 14,
  codecInfoDoesRotate = 1 << 15,
  codecInfoDoesHorizFlip = 1 << 16,
  codecInfoDoesVertFlip = 1 << 17,
  codecInfoHasEffectParameterList = 1 << 18,
  codecInfoDoesBlend = 1 << 19,
  codecInfoDoesWarp = 1 << 20,
  codecInfoDoesRecompress = 1 << 21,
  codecInfoDoesSpool = 1 << 22,
  codecInfoDoesRateConstrain = 1 << 23,
};
// Codec information: the depths it stores (format flags).
enum : int32_t {
  codecInfoDepth1 = 1 << 0,
  codecInfoDepth2 = 1 << 1,
  codecInfoDepth4 = 1 << 2,
  codecInfoDepth8 = 1 << 3,
  codecInfoDepth16 = 1 << 4,
  codecInfoDepth32 = 1 << 5,
  codecInfoDepth24 = 1 << 6,
  codecInfoDepth33 = 1 << 7,
  codecInfoDepth34 = 1 << 8,
  codecInfoDepth36 = 1 << 9,
  codecInfoDepth40 = 1 << 10,
  codecInfoStoresClut = 1 << 11,
  codecInfoDoesLossless = 1 << 12,
  codecInfoSequenceSensitive = 1 << 13,
};

// Second capability word.
enum : uint32_t {
  codecImageBufferIsInPCIMemory = 1u << 0,
  codecImageBufferIsInAGPMemory = 1u << 1,
  codecImageBufferMemoryFlagsValid = 1u << 2,
  codecDrawsHigherQualityScaled = 1u << 3,
  codecSupportsOutOfOrderDisplayTimes = 1u << 4,
  codecSupportsScheduledBackwardsPlaybackWithDifferenceFrames = 1u << 5,
  codecUsesOverlaySurface = 1u << 6,
};

enum : int16_t {
  kImageCodecGetCodecInfoSelect = 0x0000,
  kImageCodecGetCompressionTimeSelect = 0x0001,
  kImageCodecPreCompressSelect = 0x0003,
  kImageCodecPreDecompressSelect = 0x0005,
  kImageCodecBusySelect = 0x0007,
  kImageCodecGetCompressedImageSizeSelect = 0x0008,
  kImageCodecRequestSettingsSelect = 0x000B,
  kImageCodecGetSettingsSelect = 0x000C,
  kImageCodecSetSettingsSelect = 0x000D,
  kImageCodecFlushSelect = 0x000E,
  kImageCodecSetTimeCodeSelect = 0x000F,
  kImageCodecIsImageDescriptionEquivalentSelect = 0x0010,
  kImageCodecNewMemorySelect = 0x0011,
  kImageCodecDisposeMemorySelect = 0x0012,
  kImageCodecSetTimeBaseSelect = 0x0017,
  kImageCodecGetSettingsAsTextSelect = 0x001A,
  kImageCodecRequestGammaLevelSelect = 0x0028,
  kImageCodecGetSourceDataGammaLevelSelect = 0x0029,
  kImageCodecGetDecompressLatencySelect = 0x002B,
  kImageCodecGetDITLForSizeSelect = 0x002E,
  kImageCodecDITLInstallSelect = 0x002F,
  kImageCodecDITLEventSelect = 0x0030,
  kImageCodecDITLItemSelect = 0x0031,
  kImageCodecDITLRemoveSelect = 0x0032,
  kImageCodecDITLValidateInputSelect = 0x0033,
  kImageCodecPreflightSelect = 0x0200,
  kImageCodecInitializeSelect = 0x0201,
  kImageCodecBeginBandSelect = 0x0202,
  kImageCodecDrawBandSelect = 0x0203,
  kImageCodecEndBandSelect = 0x0204,
  kImageCodecQueueStartingSelect = 0x0205,
  kImageCodecQueueStoppingSelect = 0x0206,
  kImageCodecGetBaseMPWorkFunctionSelect = 0x0025,
  kComponentGetMPWorkFunctionSelect = -8,
};

enum : int32_t {
  resNotFound = -192,
  codecSpoolErr = -8966,
  codecConditionErr = -8972,
  codecCantWhenErr = -8974,
  codecCantQueueErr = -8975,
  codecNothingToBlitErr = -8977,
  codecDroppedFrameErr = -8989,
  codecParameterDialogConfirm = -32766,
};

// Capability flags a decompressor answers.
enum : uint32_t {
  codecCanScale = 1u << 0,
  codecCanMask = 1u << 1,
  codecCanMatte = 1u << 2,
  codecCanTransform = 1u << 3,
  codecCanTransferMode = 1u << 4,
  codecCanCopyPrev = 1u << 5,
  codecCanSpool = 1u << 6,
  codecCanClipVertical = 1u << 7,
  codecCanClipRectangular = 1u << 8,
  codecCanRemapColor = 1u << 9,
  codecCanFastDither = 1u << 10,
  codecCanSrcExtract = 1u << 11,
  codecCanCopyPrevComp = 1u << 12,
  codecCanAsync = 1u << 13,
  codecCanMakeMask = 1u << 14,
  codecCanShift = 1u << 15,
  codecCanAsyncWhen = 1u << 16,
  codecCanShieldCursor = 1u << 17,
  codecCanManagePrevBuffer = 1u << 18,
  codecHasVolatileBuffer = 1u << 19,
  codecWantsRegionMask = 1u << 20,
  codecImageBufferIsOnScreen = 1u << 21,
  codecWantsDestinationPixels = 1u << 22,
  codecWantsSpecialScaling = 1u << 23,
  codecHandlesInputs = 1u << 24,
  codecCanDoIndirectSurface = 1u << 25,
  codecIsSequenceSensitive = 1u << 26,
  codecRequiresOffscreen = 1u << 27,
  codecRequiresMaskBits = 1u << 28,
  codecCanRemapResolution = 1u << 29,
  codecIsDirectToScreenOnly = 1u << 30,
  codecCanLockSurface = 1u << 31,
};

// Condition flags of a band.
enum : uint32_t {
  codecConditionFirstBand = 1u << 0,
  codecConditionLastBand = 1u << 1,
  codecConditionFirstFrame = 1u << 2,
  codecConditionNewDepth = 1u << 3,
  codecConditionNewTransform = 1u << 4,
  codecConditionNewSrcRect = 1u << 5,
  codecConditionNewMask = 1u << 6,
  codecConditionNewMatte = 1u << 7,
  codecConditionNewTransferMode = 1u << 8,
  codecConditionNewClut = 1u << 9,
  codecConditionNewAccuracy = 1u << 10,
  codecConditionNewDestination = 1u << 11,
  codecConditionFirstScreen = 1u << 12,
  codecConditionDoCursor = 1u << 13,
  codecConditionCatchUpDiff = 1u << 14,
  codecConditionMaskMayBeChanged = 1u << 15,
  codecConditionToBuffer = 1u << 16,
  codecConditionCodecChangedMask = 1u << 31,
};

// Completion flags.
enum : int16_t {
  codecCompletionSource = 1 << 0,
  codecCompletionDest = 1 << 1,
  codecCompletionDontUnshield = 1 << 2,
  codecCompletionWentOffscreen = 1 << 3,
  codecCompletionUnlockBits = 1 << 4,
  codecCompletionForceChainFlush = 1 << 5,
  codecCompletionDropped = 1 << 6,
  codecCompletionDecoded = 1 << 10,
  codecCompletionNotDisplayable = 1 << 11,
  codecCompletionNotDrawn = 1 << 12,
};

// Caller flags of the destination.
enum : uint32_t { codecFlagLockedBits = 1u << 14 };

// --- Sub-codecs of the base decompressor -------------------------------------------------

struct ImageSubCodecDecompressCapabilities {
  long recordSize;            // 44
  long decompressRecordSize;  // bytes of per-band storage the sub-codec wants
  bool canAsync;
};

// One frame as the base decompressor hands it to its sub-codec.
struct ImageSubCodecDecompressRecord {
  Ptr baseAddr;
  long rowBytes;
  Ptr codecData;
  ICMProgressProcRecord progressProcRecord;
  ICMDataProcRecord dataProcRecord;
  void* userDecompressRecord;
  uint8_t frameType;  // 1 key frame
};
enum : uint8_t { kCodecFrameTypeKey = 1 };

// Called by the base decompressor to draw a band on a worker thread.
typedef ComponentResult (*ImageCodecDrawBandUPP)(void* storage, ImageSubCodecDecompressRecord* drp);
typedef ComponentResult (*ComponentMPWorkFunctionUPP)(void* globalRefCon, void* header);

// ImageCodecPreflight(sub, CodecDecompressParams*)
// ImageCodecInitialize(sub, ImageSubCodecDecompressCapabilities*)
// ImageCodecBeginBand(sub, CodecDecompressParams*, ImageSubCodecDecompressRecord*, long flags)
// ImageCodecDrawBand(sub, ImageSubCodecDecompressRecord*)
// ImageCodecEndBand(sub, ImageSubCodecDecompressRecord*, OSErr result, long flags)
// ImageCodecGetBaseMPWorkFunction(base, ComponentMPWorkFunctionUPP*, void** refCon,
//                                 ImageCodecDrawBandUPP drawProc, void* drawProcRefCon)

// --- Decompression -----------------------------------------------------------------------

// Decompresses a frame: synchronously when asyncCompletionProc is null,
// otherwise the decompressor reports the frame through ICMDecompressComplete
// (a scheduled frame when frameTime is given, an immediate one otherwise).
OSErr DecompressSequenceFrameWhen(ImageSequence seqID, Ptr data, long dataSize, CodecFlags inFlags,
                                  CodecFlags* outFlags, ICMCompletionProcRecordPtr asyncCompletionProc,
                                  const ICMFrameTimeRecord* frameTime);
// Decompresses an unscheduled frame at a known position.
OSErr DecompressSequenceFrameAt(ImageSequence seqID, Ptr data, long dataSize, CodecFlags inFlags,
                                const ICMFrameTimeInfo* syncFrameTime);
// Reports a frame done: calls the completion routine with the error and the
// flags, and unlocks the destination bits when the flags ask for it.
OSErr ICMDecompressComplete(ImageSequence seqID, OSErr err, int16_t flag, ICMCompletionProcRecordPtr onlyThisOne);
OSErr ICMSequenceLockBits(ImageSequence seqID, PixMap* dst, long flags);
OSErr ICMSequenceUnlockBits(ImageSequence seqID, long flags);
// How often the destination bits are locked now (for tests).
int VyxSequenceLockCount(ImageSequence seqID);
// The decompressor instance drawing the sequence, or 0.
ComponentInstance VyxSequenceDecompressor(ImageSequence seqID);
// Sets the port and final destination port handed with each frame (the echo
// port is a port the caller names), and the caller flags.
OSErr VyxSetSequencePorts(ImageSequence seqID, CGrafPtr port, CGrafPtr finalDestinationPort, CodecFlags callerFlags);
// A world that stands for a window on the screen (worlds are off-screen
// unless marked).
void VyxSetPortOnScreen(CGrafPtr port, bool onScreen);
bool VyxPortIsOffscreen(CGrafPtr port);
OSErr SetDSequenceTimeCode(ImageSequence seqID, void* timeCodeFormat, void* timeCodeTime);
OSErr SetDSequenceTimeBase(ImageSequence seqID, TimeBase base);

// The base decompressor's work function for sub-codecs that draw on worker
// threads (kComponentGetMPWorkFunctionSelect).
ComponentResult ImageCodecGetBaseMPWorkFunction(ComponentInstance base, ComponentMPWorkFunctionUPP* workFunction,
                                                void** workFunctionGlobals, ImageCodecDrawBandUPP drawProc,
                                                void* drawProcRefCon);
