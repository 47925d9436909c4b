/*
 * Prints QuickTime codec structures, matrices and time bases to standard output as indented text
 * for debugging. The public printers read the records they are given and change nothing in them;
 * most return silently on a null pointer. They share the helpers here for addresses, pixel formats
 * and 16.16 values, and turn flag words into names through the tables below. The decompression
 * printers build on others: a response ends with the codec's capabilities, and a decompress call
 * with its condition flags.
 */
#include "qtprinters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "appnames.h"
#include "qtutilities.h"

namespace {

// Keeps only the low 32 bits so that the value fits %08x. On a 64-bit system two pointers that
// differ only in their upper half print alike, so use the result to recognise a buffer, not to
// reach it.
unsigned Address(const void* p) { return unsigned(reinterpret_cast<uintptr_t>(p)); }

// "'xxxx'" of a pixel format, or its k32ARGBPixelFormat or "format %d" forms.
void PixelFormatText(OSType format, char* out, size_t n) {
  // Must come before the test below: k32ARGBPixelFormat is 32, which is under 65 and would
  // otherwise print as "format 32". Small values are bit depths, not four-character codes, and
  // would give unprintable characters as text.
  if (format == k32ARGBPixelFormat) {
    std::snprintf(out, n, "k32ARGBPixelFormat");
  } else if (format < 65) {
    std::snprintf(out, n, "format %d", int(format));
  } else {
    char c[5];
    FourCCText(format, c);
    std::snprintf(out, n, "'%s'", c);
  }
}

// Each row pairs one bit with its spelling, and nothing checks that the two agree, so edit both
// together. This table belongs to the flags word of CodecCapabilities.
const FlagName kCapabilityFlags[] = {
    {codecCanScale, "codecCanScale"},
    {codecCanMask, "codecCanMask"},
    {codecCanMatte, "codecCanMatte"},
    {codecCanTransform, "codecCanTransform"},
    {codecCanTransferMode, "codecCanTransferMode"},
    {codecCanCopyPrev, "codecCanCopyPrev"},
    {codecCanSpool, "codecCanSpool"},
    {codecCanClipVertical, "codecCanClipVertical"},
    {codecCanClipRectangular, "codecCanClipRectangular"},
    {codecCanRemapColor, "codecCanRemapColor"},
    {codecCanFastDither, "codecCanFastDither"},
    {codecCanSrcExtract, "codecCanSrcExtract"},
    {codecCanCopyPrevComp, "codecCanCopyPrevComp"},
    {codecCanAsync, "codecCanAsync"},
    {codecCanMakeMask, "codecCanMakeMask"},
    {codecCanShift, "codecCanShift"},
    {codecCanAsyncWhen, "codecCanAsyncWhen"},
    {codecCanShieldCursor, "codecCanShieldCursor"},
    {codecCanManagePrevBuffer, "codecCanManagePrevBuffer"},
    {codecHasVolatileBuffer, "codecHasVolatileBuffer"},
    {codecWantsRegionMask, "codecWantsRegionMask"},
    {codecImageBufferIsOnScreen, "codecImageBufferIsOnScreen"},
    {codecWantsDestinationPixels, "codecWantsDestinationPixels"},
    {codecWantsSpecialScaling, "codecWantsSpecialScaling"},
    {codecHandlesInputs, "codecHandlesInputs"},
    {codecCanDoIndirectSurface, "codecCanDoIndirectSurface"},
    {codecIsSequenceSensitive, "codecIsSequenceSensitive"},
    {codecRequiresOffscreen, "codecRequiresOffscreen"},
    {codecRequiresMaskBits, "codecRequiresMaskBits"},
    {codecCanRemapResolution, "codecCanRemapResolution"},
    {codecIsDirectToScreenOnly, "codecIsDirectToScreenOnly"},
    {codecCanLockSurface, "codecCanLockSurface"},
};

// For the flags2 word only. Its bits reuse the numeric values of the first word, so codecCanScale
// and codecImageBufferIsInPCIMemory are both bit 0, and the wrong table would print plausible but
// false names.
const FlagName kCapabilityFlags2[] = {
    {codecImageBufferIsInPCIMemory, "codecImageBufferIsInPCIMemory"},
    {codecImageBufferIsInAGPMemory, "codecImageBufferIsInAGPMemory"},
    {codecImageBufferMemoryFlagsValid, "codecImageBufferMemoryFlagsValid"},
    {codecDrawsHigherQualityScaled, "codecDrawsHigherQualityScaled"},
    {codecSupportsOutOfOrderDisplayTimes, "codecSupportsOutOfOrderDisplayTimes"},
    {codecSupportsScheduledBackwardsPlaybackWithDifferenceFrames,
     "codecSupportsScheduledBackwardsPlaybackWithDifferenceFrames"},
    {codecUsesOverlaySurface, "codecUsesOverlaySurface"},
};

// Serves both decompressFlags and compressFlags, which use the same bits for the two directions.
const FlagName kInfoDoesFlags[] = {
    {codecInfoDoes1, "codecInfoDoes1"},
    {codecInfoDoes2, "codecInfoDoes2"},
    {codecInfoDoes4, "codecInfoDoes4"},
    {codecInfoDoes8, "codecInfoDoes8"},
    {codecInfoDoes16, "codecInfoDoes16"},
    {codecInfoDoes32, "codecInfoDoes32"},
    {codecInfoDoesDither, "codecInfoDoesDither"},
    {codecInfoDoesStretch, "codecInfoDoesStretch"},
    {codecInfoDoesShrink, "codecInfoDoesShrink"},
    {codecInfoDoesMask, "codecInfoDoesMask"},
    {codecInfoDoesTemporal, "codecInfoDoesTemporal"},
    {codecInfoDoesDouble, "codecInfoDoesDouble"},
    {codecInfoDoesQuad, "codecInfoDoesQuad"},
    {codecInfoDoesHalf, "codecInfoDoesHalf"},
    {codecInfoDoesQuarter, "codecInfoDoesQuarter"},
    {codecInfoDoesRotate, "codecInfoDoesRotate"},
    {codecInfoDoesHorizFlip, "codecInfoDoesHorizFlip"},
    {codecInfoDoesVertFlip, "codecInfoDoesVertFlip"},
    {codecInfoHasEffectParameterList, "codecInfoHasEffectParameterList"},
    {codecInfoDoesBlend, "codecInfoDoesBlend"},
    {codecInfoDoesWarp, "codecInfoDoesWarp"},
    {codecInfoDoesRecompress, "codecInfoDoesRecompress"},
    {codecInfoDoesSpool, "codecInfoDoesSpool"},
    {codecInfoDoesRateConstrain, "codecInfoDoesRateConstrain"},
};

// Depths above 32 follow the QuickTime convention for grey: 34, 36 and 40 mean 2, 4 and 8 bits of
// grey, that is 32 plus the depth.
const FlagName kInfoFormatFlags[] = {
    {codecInfoDepth1, "codecInfoDepth1"},
    {codecInfoDepth2, "codecInfoDepth2"},
    {codecInfoDepth4, "codecInfoDepth4"},
    {codecInfoDepth8, "codecInfoDepth8"},
    {codecInfoDepth16, "codecInfoDepth16"},
    {codecInfoDepth32, "codecInfoDepth32"},
    {codecInfoDepth24, "codecInfoDepth24"},
    {codecInfoDepth33, "codecInfoDepth33"},
    {codecInfoDepth34, "codecInfoDepth34"},
    {codecInfoDepth36, "codecInfoDepth36"},
    {codecInfoDepth40, "codecInfoDepth40"},
    {codecInfoStoresClut, "codecInfoStoresClut"},
    {codecInfoDoesLossless, "codecInfoDoesLossless"},
    {codecInfoSequenceSensitive, "codecInfoSequenceSensitive"},
};

// The array reference lets the compiler deduce N, so a table can grow without a count to update.
// It does not accept a plain pointer, which has lost its length.
template <size_t N>
void Names(const FlagName (&flags)[N], uint32_t value) {
  PrintFlagNames(flags, N, value);
}

}  // namespace

void printCompInfo(const CodecCompressParams* p, OSType codecType) {
  if (p == nullptr) return;
  char type[5];
  FourCCText(codecType, type);
  const OSType format = p->srcPixMap.pixelFormat;
  // The same three cases in the same order as PixelFormatText, written out here; a change to the
  // wording there has to be repeated to keep the logs alike.
  if (format == k32ARGBPixelFormat) {
    std::printf("   Compress k32ARGBPixelFormat to '%s'\n", type);
  } else if (format < 65) {
    std::printf("   Compress format %d to '%s'\n", int(format), type);
  } else {
    char f[5];
    FourCCText(format, f);
    std::printf("   Compress '%s' to '%s'\n", f, type);
  }
  // Quality runs up to 1024 for lossless, so 0x200 prints as 0.50 and 0x400 as 1.00.
  std::printf("   Spatial Q = 0x%03x (%1.2f)   Temporal Q = 0x%03x (%1.2f)\n", unsigned(p->spatialQuality),
              p->spatialQuality / 1024.0, unsigned(p->temporalQuality), p->temporalQuality / 1024.0);
  // Size and depth come from the image description, so without one only the base address can be
  // shown.
  if (const ImageDescription* id = VyxImageDesc(p->imageDescription))
    std::printf("   Src: vm addr = 0x%08x, %d x %d, depth = %d\n", Address(p->srcPixMap.baseAddr), id->width,
                id->height, id->depth);
  else
    std::printf("   Src: vm addr = 0x%08x\n", Address(p->srcPixMap.baseAddr));
  // bufferSize is the room at the destination and dataSize the length of the compressed data; the
  // casts keep the arguments matched to %d.
  std::printf("   Dst: vm addr = 0x%08x, bufferSize = %d bytes, compressedDataSize = %d bytes\n", Address(p->data),
              int(p->bufferSize), int(p->dataSize));
}

void printCodecCapabilities(const CodecCapabilities* c) {
  if (c == nullptr) return;
  std::printf("   Codec Capabilities:\n");
  // The raw word goes out before the names, so a set bit that has no row in the table can still be
  // seen.
  std::printf("      flags: 0x%08x\n", c->flags);
  Names(kCapabilityFlags, c->flags);
  std::printf("      wantedPixelSize: %d         extendWidth/Height: %d x %d\n", c->wantedPixelSize, c->extendWidth,
              c->extendHeight);
  std::printf("      bandMin/Inc: %d / %d       time: %d\n", c->bandMin, c->bandInc, int(c->time));
  std::printf("      flags2: 0x%08x\n", c->flags2);
  Names(kCapabilityFlags2, c->flags2);
}

void printDecompResponse(const CodecDecompressParams* p) {
  if (p == nullptr) return;
  std::printf("Response:\n");
  std::printf("   preferredOffscreenPixelSize: %d   requestedBufferWidth/Height: %d x %d\n",
              p->preferredOffscreenPixelSize, p->requestedBufferWidth, p->requestedBufferHeight);
  std::printf("   wantedDestinationPixelTypes:");
  // The handle's block is read as an array of pixel formats. A null handle prints "(none)", while
  // a handle whose list is empty prints nothing after the colon, which tells the two apart in a
  // log.
  if (Handle list = p->wantedDestinationPixelTypes) {
    const auto* types = reinterpret_cast<const OSType*>(list->data);
    // Ends at a zero entry or at the end of the block, whichever comes first: a 12-byte block
    // gives at most three types even without a terminator. The order of the tests matters, since
    // types[i] may be read only once the data pointer and the index have passed.
    for (size_t i = 0; list->data && i < size_t(list->size) / sizeof(OSType) && types[i] != 0; ++i) {
      // The longest text, k32ARGBPixelFormat, needs 18 characters and a terminator, so 24 is
      // enough.
      char text[24];
      PixelFormatText(types[i], text, sizeof text);
      std::printf(" %s", text);
    }
  } else {
    std::printf(" (none)");
  }
  std::printf("\n");
  std::printf("   QT6: destBuffMemPref: %s(%d)    codecBuffMemPref: %s(%d)\n",
              GetBufferMemoryPrefString(p->destinationBufferMemoryPreference), int(p->destinationBufferMemoryPreference),
              GetBufferMemoryPrefString(p->codecBufferMemoryPreference), int(p->codecBufferMemoryPreference));
  // May be null; the callee then prints nothing and the response simply ends here.
  printCodecCapabilities(p->capabilities);
}

void printCodecInfo(const CodecInfo* info, OSType codecType) {
  if (info == nullptr) return;
  char type[5], vendor[5];
  FourCCText(codecType, type);
  FourCCText(uint32_t(info->vendor), vendor);
  // typeName is a Pascal string whose first byte is its length. The cap at the array size less one
  // keeps an uninitialised or wrong length, say 200, from reading past the field.
  const size_t n = std::min<size_t>(info->typeName[0], sizeof info->typeName - 1);
  std::printf("'%s' CodecInfo struct:\n", type);
  // The text starts after the length byte and has no terminator, so the precision argument has to
  // bound it.
  std::printf("   typeName: %.*s\n", int(n), reinterpret_cast<const char*>(info->typeName + 1));
  std::printf("   version: %d\n", info->version);
  std::printf("   revisionLevel: %d\n", info->revisionLevel);
  std::printf("   vendor: '%s'\n", vendor);
  std::printf("   compressionAccuracy: %d\n", info->compressionAccuracy);
  std::printf("   decompressionAccuracy: %d\n", info->decompressionAccuracy);
  std::printf("   compressionSpeed: %d msec\n", info->compressionSpeed);
  std::printf("   decompressionSpeed: %d msec\n", info->decompressionSpeed);
  std::printf("   compressionLevel: %d\n", info->compressionLevel);
  std::printf("   minimumHeight: %d\n", info->minimumHeight);
  std::printf("   minimumWidth: %d\n", info->minimumWidth);
  std::printf("   decompressPipelineLatency: %d\n", info->decompressPipelineLatency);
  std::printf("   compressPipelineLatency: %d\n", info->compressPipelineLatency);
  std::printf("   decompressFlags: 0x%08x\n", unsigned(info->decompressFlags));
  Names(kInfoDoesFlags, uint32_t(info->decompressFlags));
  std::printf("   compressFlags: 0x%08x\n", unsigned(info->compressFlags));
  Names(kInfoDoesFlags, uint32_t(info->compressFlags));
  std::printf("   formatFlags: 0x%08x\n", unsigned(info->formatFlags));
  Names(kInfoFormatFlags, uint32_t(info->formatFlags));
}

// An identity matrix holds 0x00010000, 0x00010000 and 0x40000000 on its diagonal; with each
// column's own divisor all three print as 1.00. Only the first row carries the label, the others
// are padded to line up under it.
void printMatrix(const MatrixRecord* m) {
  if (m == nullptr) return;
  // The first two columns are 16.16 fixed, the third 2.30.
  for (int r = 0; r < 3; ++r)
    std::printf("%s%2.2f  %2.2f  %2.2f\n", r == 0 ? "   Matrix: " : "           ", m->matrix[r][0] / 65536.0,
                m->matrix[r][1] / 65536.0, m->matrix[r][2] / 1073741824.0);
}

namespace {

// The value is signed, so a rate of 0x00018000 gives 1.5 and a backward rate of -65536 gives -1.0.
double FixedValue(Fixed f) { return f / 65536.0; }

// Pixel map gamma: the registered format's, else 1.8 for 32-bit ARGB and 2.2.
double PixMapGamma(OSType format) {
  ICMPixelFormatInfo info{};
  // A lookup that fails and a registered gamma of zero both count as unknown and fall through to
  // the defaults below.
  if (ICMGetPixelFormatInfo(format, &info) == noErr && info.defaultGammaLevel != 0)
    return FixedValue(info.defaultGammaLevel);
  return format == k32ARGBPixelFormat || format == VyxFourCC("raw ") ? 1.8 : 2.2;
}

void PortLine(const char* which, CGrafPtr port) {
  PixMapHandle pm = GetGWorldPixMap(port);
  // Four blanks stand in for the format code when the port has no pixel map, which keeps the
  // line's columns in place. The gamma then prints as 0.00, a value that PixMapGamma's own
  // defaults do not produce.
  char f[5] = "    ";
  if (pm) FourCCText(pm->pixelFormat, f);
  std::printf("        %s = 0x%08x, %s, pixmap base = 0x%08x, pixel format = %s, gamma = %1.2f\n", which,
              Address(port), VyxPortIsOffscreen(port) ? "Offscreen" : " ONSCREEN", Address(pm ? pm->baseAddr : nullptr),
              f, pm ? PixMapGamma(pm->pixelFormat) : 0.0);
}

}  // namespace

void printDecompInfo(uint32_t conditionFlags, const CodecDecompressParams* p, TimeBase timeBase) {
  if (p == nullptr) return;
  const ImageDescription* id = VyxImageDesc(p->imageDescription);
  // Shown as the codec type when there is no image description to take one from.
  char type[5] = "  00", dst[24];
  if (id) FourCCText(id->cType, type);
  PixelFormatText(p->dstPixMap.pixelFormat, dst, sizeof dst);
  // The call's result is not used, so these starting values are what counts if it leaves them
  // alone; 2 prints as "All fields". detail is there only because the call wants a place for it.
  uint8_t fields = 2, detail = 0;
  GetFieldExtData(p->imageDescription, &fields, &detail);
  std::printf("   Decompress '%s' to %s   accuracy = 0x%04x  %s\n", type, dst, unsigned(p->accuracy),
              fields == 1 ? "Single field" : "All fields");
  PortLine("dest port", p->port);
  PortLine("final port", p->finalDestinationPort);
  std::printf("   Progress proc = 0x%08x, refcon = 0x%08x\n",
              Address(reinterpret_cast<const void*>(p->progressProcRecord.progressProc)),
              unsigned(p->progressProcRecord.progressRefCon));
  std::printf("   Data proc = 0x%08x, refcon = 0x%08x\n",
              Address(reinterpret_cast<const void*>(p->dataProcRecord.dataProc)), unsigned(p->dataProcRecord.dataRefCon));
  // Three sources of timing in order of preference: a full schedule record, then a sync time, then
  // the bare frame number. Only the first one present is printed, so a "Scrub" line means that no
  // frameTime was passed.
  if (const ICMFrameTimeRecord* ft = p->frameTime) {
    std::printf("   Sched: time = %d, frame duration = %d    SequenceID: 0x%08x\n", int(ft->value), int(ft->duration),
                unsigned(p->sequence));
    // The caller's time base wins over the one in the record; with neither, the line is left out.
    // The current time is asked for in the record's own scale, so it can be compared directly with
    // the frame time printed above.
    if (TimeBase tb = timeBase ? timeBase : ft->base)
      std::printf("   Current QT Time = %d,  Timebase scale = %d,  rate = %2.3f, effective rate = %2.3f\n",
                  int(GetTimeBaseTime(tb, ft->scale, nullptr)), int(ft->scale), FixedValue(GetTimeBaseRate(tb)),
                  FixedValue(GetTimeBaseEffectiveRate(tb)));
  } else if (const ICMFrameTimeInfo* sync = p->syncFrameTime) {
    // The rate is printed only when the caller passes a time base, as this branch takes none from
    // the record. The start time is cut to a signed 32-bit value and shown as a frame number.
    if (timeBase)
      std::printf("   Scrub: frame %d,  rate = %1.2f\n", int(int32_t(sync->startTime)),
                  FixedValue(GetTimeBaseEffectiveRate(timeBase)));
    else
      std::printf("   Scrub: frame %d\n", int(int32_t(sync->startTime)));
  } else {
    std::printf("   Scrub: frame %d (no frame time)\n", int(p->frameNumber));
  }
  printCodecConditions(conditionFlags);
}

void PrintTimeBaseInfo(TimeBase tb) {
  std::printf("TimeBase 0x%08x Info:\n", Address(tb));
  // Tested after the heading, so unlike the other printers a null time base leaves a trace, with
  // address 0x00000000.
  if (tb == nullptr) return;
  TimeRecord now{};
  // Current, start and stop time all use 600 units per second, so they compare directly; a value
  // of 1500 means 2.5 seconds.
  GetTimeBaseTime(tb, 600, &now);
  // The plain rate is relative to the immediate master, the effective rate takes the whole chain
  // of masters into account, so the two differ when a master is stopped or runs at another speed.
  const Fixed rate = GetTimeBaseRate(tb), effective = GetTimeBaseEffectiveRate(tb);
  std::printf("   Current Time = %d,  scale = %d,  time base = 0x%08x\n", int(now.value), int(now.scale),
              Address(now.base));
  std::printf("   Flags = 0x%08x\n", unsigned(GetTimeBaseFlags(tb)));
  std::printf("   Start Time = %d,  Stop Time = %d\n", int(GetTimeBaseStartTime(tb, 600, nullptr)),
              int(GetTimeBaseStopTime(tb, 600, nullptr)));
  std::printf("   Rate = 0x%08x (%2.3f),  Effective Rate = 0x%08x (%2.3f)\n", unsigned(rate), FixedValue(rate),
              unsigned(effective), FixedValue(effective));
  // A time base is driven by another time base or by a clock. The master time base is asked for
  // first, and the clock is looked up only when there is none.
  if (TimeBase master = GetTimeBaseMasterTimeBase(tb)) {
    std::printf("   Master TimeBase = 0x%08x\n", Address(master));
  } else if (ClockComponent clock = GetTimeBaseMasterClock(tb)) {
    ComponentDescription cd{};
    // GetComponentInfo wants the component, whereas the clock is an open instance, hence the
    // conversion. The three null arguments decline the name, info and icon handles.
    GetComponentInfo(VyxComponentOfInstance(clock), &cd, nullptr, nullptr, nullptr);
    char t[5], s[5], m[5];
    FourCCText(cd.componentType, t);
    FourCCText(cd.componentSubType, s);
    FourCCText(cd.componentManufacturer, m);
    std::printf("   Master Clock = Clock component 0x%08x (%s / %s / %s)\n", unsigned(clock), t, s, m);
  } else {
    std::printf("   No Master Clock\n");
  }
}
