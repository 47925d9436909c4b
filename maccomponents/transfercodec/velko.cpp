/*
 * Runs a QuickTime decompressor component whose frames go to a video output, to an on-screen echo
 * port, or to both. myCodecComponentDispatch unpacks each call and passes it, with the instance's
 * CodecGlobals, to the routine for its selector. Open must succeed first; pre-decompress then
 * negotiates pixel formats, and band decompress fills a DecompressRecord, converts foreign sources
 * and hands the record to the video output. Frames end in FrameCompleteCallback or FinishHere,
 * which report to QuickTime and return the foreign buffer. The pending count is shared between
 * submission and completion and is changed under the lock.
 */
#include "velko.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "codecselectors.h"
#include "frameutils.h"
#include "qtutilities.h"
#include "videooutput.h"
#include "vyxclocks.h"
#include "vyxmuxer.h"
#include "zkr4rp188.h"

namespace velko {

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

const OSType kPlmX = F("PlmX"), kVyxV = F("VyxV"), kRaw = F("raw "), kR10k = F("R10k"), kR10g = F("R10g"),
             kBGRA = F("BGRA"), k2vuy = F("2vuy"), kv210 = F("v210"), kQrez = F("Qrez"), kAp4h = F("ap4h"),
             kApch = F("apch"), kApcn = F("apcn"), kApco = F("apco"), kApcs = F("apcs"), kKeyG = F("KeyG"),
             kKEYG = F("KEYG"), kMjpa = F("mjpa");
// 16.16 fixed point: 0x23333 / 65536 is 2.2 and 0x1cccc / 65536 is 1.8.
const Fixed kGamma22 = 0x23333, kGamma18 = 0x1cccc;
// 2.0 in 16.16 fixed point, the fastest rate accepted in either direction.
const int32_t kBadRate = 0x20000;

bool IsProRes422(OSType t) { return t == kApch || t == kApcn || t == kApco || t == kApcs; }
bool IsNative(OSType t) {
  return t == kv210 || t == k2vuy || t == kRaw || t == kQrez || t == kR10k || t == kR10g;
}

// Four characters of a code, or two blanks and two digits below 64.
struct Chars {
  explicit Chars(OSType code) {
    // Small values are pixel depths, not character codes: 32 gives "  32".
    if (code < 64) {
      std::snprintf(text, sizeof text, "  %02u", unsigned(code));
    } else {
      for (int i = 0; i < 4; ++i) text[i] = char(code >> (24 - 8 * i));
      text[4] = 0;
    }
  }
  char text[8];
};

QLW::Mux::Brisa::Muxer* MuxerOf(CodecGlobals* g) {
  VideoOutputObject* vo = GetVideOutPtr(g);
  return vo ? vo->Muxer() : nullptr;
}

// --- Timecode --------------------------------------------------------------------------------

void ComputeFrameCount(CodecGlobals* g, const TimeCodeRecord* rec) {
  // Without a supported time code format the digits cannot be turned into a count, so the record
  // is ignored. On success haveOffset asks the next frame in myCodecBandDecompress to work out the
  // count at time zero.
  if (!g->timecodeValid) return;
  CRP188 tc(rec->frames, rec->seconds, rec->minutes, rec->hours, TimecodeFormat(g->timecodeFormat));
  uint32_t count = 0;
  if (tc.GetFrameCount(count)) {
    g->frameCount = count;
    g->haveOffset = true;
  }
}

// --- Open and close ----------------------------------------------------------------------

ComponentResult myCodecClose(CodecGlobals* g, ComponentInstance self) {
  // Serves both the close selector and the failed paths of myCodecOpen, so it must cope with
  // globals that are only partly filled in, or null.
  if (g) {
    for (ForeignSrcBuffStatus& e : g->foreign) DisposeForeignFrameBuffer(g, &e);
    DisposeHandle(g->wantedTypes);
    g->wantedTypes = nullptr;
    CloseCodecSequence(g, &g->echoSequence);
    g->memory.DisposeAll();
    delete g->logger;
    g->logger = nullptr;
    if (g->scaler) CloseComponent(g->scaler);
    for (ImageDescriptionHandle h : g->proResDescriptions) DisposeHandle(h);
    delete g->converter;
  }
  // The storage is cleared before the globals are deleted, so the instance does not keep a pointer
  // to freed memory.
  SetComponentInstanceStorage(self, nullptr);
  delete g;
  return noErr;
}

ComponentResult myCodecOpen(ComponentInstance self) {
  auto* g = new (std::nothrow) CodecGlobals;
  if (g == nullptr) return codecOpenErr;
  // Stored early, so each failure below can go through myCodecClose, which clears the storage
  // again.
  SetComponentInstanceStorage(self, reinterpret_cast<Handle>(g));
  g->instance = self;
  for (int i = 0; i < kForeignBuffers; ++i) g->foreign[i].index = i;
  ComponentDescription cd{};
  ComponentResult result = GetComponentInfo(VyxComponentOfInstance(self), &cd, nullptr, nullptr, nullptr);
  g->subtype = cd.componentSubType;
  g->converter = new (std::nothrow) CFormatConverter;
  if (g->converter == nullptr) {
    myCodecClose(g, self);
    return codecOpenErr;
  }
  g->logger = AllocCLogProducer("imdc", 0);
  if (g->logger == nullptr) {
    std::printf("XfrCodecOpen(%s): Can't allocate CLogProducer!\n", Chars(g->subtype).text);
    // The error is carried to the end instead of returned here. Setup continues without a logger,
    // and the last test closes the instance.
    result = memFullErr;
  }
  g->videoOutputComponent = FindSpecifiedComponent(F("vout"), kPlmX, kVyxV);
  // GetVideOutPtr also fills g->videoOutput, which the code below uses without another null test.
  if (g->videoOutputComponent == 0 || GetVideOutPtr(g) == nullptr) {
    myCodecClose(g, self);
    return noCodecErr;
  }
  g->host = GetCurrentAppID();
  // In hosts other than 'KeyG', raw and still-image subtypes open only while the video output's
  // codec format is raw or ProRes.
  if (g->host != kKeyG) {
    const OSType format = g->videoOutput->GetVideoOutCodecFormat();
    const bool rawOrProRes = format == kRaw || format == kAp4h || IsProRes422(format);
    if (!rawOrProRes && (g->subtype == kRaw || g->subtype == F("rle ") || g->subtype == F("tga ") ||
                         g->subtype == F("tiff"))) {
      myCodecClose(g, self);
      return codecOpenErr;
    }
  }
  // Refuses the instance here, so an undecodable foreign subtype fails at open and not at its
  // first frame.
  if (SourceNeedsForeignConversion(g, g->subtype) && !CanDoForeignConversion(g, g->subtype)) {
    myCodecClose(g, self);
    return codecOpenErr;
  }
  if (QLW::Mux::Brisa::Muxer* m = MuxerOf(g)) {
    g->canDoProRes = m->CanDoProRes();
    g->ancillaryOption = m->IsVancEnabled();
  }
  // The scaler is optional: when none is found, g->scaler keeps its earlier value, which
  // DoEchoPortOutput passes to the converter.
  if (Component scaler = FindSpecifiedComponent(decompressorComponentType, k2vuy, kKeyG))
    OpenAComponent(scaler, &g->scaler);
  ICMPixelFormatInfo v210{};
  v210.size = 100;
  v210.bitsPerPixel[0] = 20;
  v210.defaultGammaLevel = kGamma22;
  ICMSetPixelFormatInfo(kv210, &v210);
  g->requestedGamma = 0;
  TimeCodeDef def{};
  TimeCodeRecord rec{};
  if (g->videoOutput->GetTimeCode(&def, &rec)) {
    SetTimeCodeFormat(g, &def);
    ComputeFrameCount(g, &rec);
    // The count read here already stands for the start. ComputeFrameCount has just set haveOffset,
    // which would make the first frame subtract its own position, so it is cleared.
    g->haveOffset = false;
    g->offsetValid = true;
  }
  if (result != noErr) myCodecClose(g, self);
  return result;
}

// --- Codec information and properties ----------------------------------------------------

ComponentResult myCodecGetCodecInfo(CodecGlobals* g, CodecInfo* info) {
  if (info == nullptr) return paramErr;
  // The resource is read once and then answered from g->info. A failed read is not remembered, so
  // the next call tries again.
  if (!g->infoLoaded) {
    int16_t id = 0;
    int count = 0;
    const SubtypeResource* list = Subtypes(&count);
    for (int i = 0; i < count; ++i) {
      if (list[i].subtype != g->subtype) continue;
      // For a foreign subtype that cannot be converted the ID stays 0, and the information is
      // sought under that ID.
      if (list[i].native || CanDoForeignConversion(g, g->subtype)) id = list[i].resourceID;
    }
    Handle h = nullptr;
    if (GetComponentResource(g->instance, F("cdci"), id, &h) == noErr && h != nullptr) {
      // A resource shorter than CodecInfo is refused, as the copy would run past its end.
      if (GetHandleSize(h) >= Size(sizeof(CodecInfo))) {
        std::memcpy(&g->info, h->data, sizeof(CodecInfo));
        g->infoLoaded = true;
      }
    }
    DisposeHandle(h);
  }
  if (!g->infoLoaded) return resNotFound;
  *info = g->info;
  return noErr;
}

const OSType kIMDH = F("IMDH"), kSTCD = F("STCD"), kSTCR = F("STCR"), kClcp = F("clcp");
// The substitute description arrives as the handle itself.
const size_t kHandleSize = sizeof(ImageDescriptionHandle);

ComponentResult GetPropertyInfo(OSType cls, OSType id, ComponentValueType* type, size_t* size, UInt32* flags) {
  if (cls != kKEYG) return paramErr;
  size_t s;
  if (id == kIMDH) s = kHandleSize;
  else if (id == kSTCR || id == kClcp) s = 4;
  else if (id == kSTCD) s = sizeof(TimeCodeDef);
  else return paramErr;
  if (type) *type = id;
  if (size) *size = s;
  if (flags) *flags = 3;
  return noErr;
}

ComponentResult GetProperty(CodecGlobals* g, OSType cls, OSType id, size_t size, void* value, size_t* used) {
  if (cls != kKEYG) return paramErr;
  if (id == kIMDH) return size == kHandleSize ? noErr : paramErr;
  if (id == kSTCD) return size == sizeof(TimeCodeDef) ? noErr : paramErr;
  if (id == kSTCR) return size == sizeof(TimeCodeRecord) ? noErr : paramErr;
  if (id != kClcp) return paramErr;
  // Reading the caption type drops caption bytes still waiting. The type chosen here is the one
  // later put on pending captions in the frame record.
  g->captionPending = false;
  if (size < 4 || value == nullptr) return paramErr;
  VideoOutputObject* vo = GetVideOutPtr(g);
  g->captionType = vo && vo->IsSDStandard() ? F("c608") : F("c708");
  std::memcpy(value, &g->captionType, 4);
  if (used) *used = 4;
  return noErr;
}

ComponentResult SetProperty(CodecGlobals* g, OSType cls, OSType id, size_t size, const void* value) {
  if (cls != kKEYG || value == nullptr) return paramErr;
  if (id == kIMDH) {
    if (size != kHandleSize) return paramErr;
    ImageDescriptionHandle desc;
    std::memcpy(&desc, value, kHandleSize);
    // The handle must be large enough for an ImageDescription before its fields are read.
    if (desc == nullptr || GetHandleSize(desc) < Size(sizeof(ImageDescription))) return paramErr;
    // Only the measurements are kept, so the handle remains the caller's. They replace the size
    // and row bytes of the described frame in later records.
    g->substituteWidth = uint16_t(VyxImageDesc(desc)->width);
    g->substituteHeight = uint16_t(VyxImageDesc(desc)->height);
    g->substituteRowBytes = GetRowBytesForImageDescriptionHandle(desc);
    g->substituteSet = true;
    return noErr;
  }
  if (id == kSTCD) {
    if (size != sizeof(TimeCodeDef)) return paramErr;
    TimeCodeDef def;
    std::memcpy(&def, value, sizeof def);
    SetTimeCodeFormat(g, &def);
    // The top bit of flags marks a run start, while bit 0 still means drop frame: 0x80000001 sets
    // both. The next scheduled frame that gets past its rate and lateness tests consumes the
    // marker.
    g->startMarker = (uint32_t(def.flags) >> 31) != 0;
    return noErr;
  }
  if (id == kSTCR) {
    if (size != sizeof(TimeCodeRecord)) return paramErr;
    TimeCodeRecord rec;
    std::memcpy(&rec, value, sizeof rec);
    // Has an effect only after a supported format was set through 'STCD' or myCodecSetTimeCode.
    ComputeFrameCount(g, &rec);
    return noErr;
  }
  if (id == kClcp) {
    // The limit is checked before the copy, so oversized data leaves the captions already held
    // untouched.
    if (size > sizeof g->captionBytes) return paramErr;
    std::memcpy(g->captionBytes, value, size);
    g->captionLength = uint32_t(size);
    g->captionPending = true;
    return noErr;
  }
  return paramErr;
}

ComponentResult myCodecSetTimeCode(CodecGlobals* g, const TimeCodeDef* def, const TimeCodeRecord* rec) {
  if (def == nullptr || rec == nullptr) return paramErr;
  // The format goes first, because ComputeFrameCount interprets the record by it.
  SetTimeCodeFormat(g, def);
  ComputeFrameCount(g, rec);
  return noErr;
}

// --- Pre-decompress ----------------------------------------------------------------------

bool DrawsToEchoPort(CodecGlobals* g, const CodecDecompressParams* p) {
  VideoOutputObject* vo = GetVideOutPtr(g);
  if (vo == nullptr) return false;
  const QLW::VO::Brisa::EchoPortInfo* echo = vo->GetEchoInfo();
  if (echo == nullptr || echo->port == nullptr) return false;
  // The final destination counts too: QuickTime may draw into an offscreen port first and copy to
  // the echo port afterwards.
  return p->port == echo->port || p->finalDestinationPort == echo->port;
}

// With no pixel format the depth stands in for it: pixelSize 32 gives 32, which is the value of
// k32ARGBPixelFormat.
OSType DestinationOf(const CodecDecompressParams* p) {
  return p->dstPixMap.pixelFormat != 0 ? p->dstPixMap.pixelFormat : OSType(p->dstPixMap.pixelSize);
}

// Picks the second wanted type for frames that are also drawn on screen. 'ap4h' follows the output
// mode: '2vuy' for the two YUV modes, otherwise RGB, in 'BGRA' when the destination already is
// that.
OSType EchoPortType(CodecGlobals* g, const ImageDescription* id, OSType destination) {
  const OSType src = id->cType;
  if (src == F("AVdn") || src == F("CFHD")) return id->depth == 32 ? k32ARGBPixelFormat : k2vuy;
  if (src == kR10k || src == kR10g) return destination == kBGRA ? kBGRA : k32ARGBPixelFormat;
  if (src == F("REDC") || src == kRaw || src == F("rle ") || src == F("tga ") || src == F("tiff"))
    return k32ARGBPixelFormat;
  if (src == kAp4h) {
    const OSType mode = g->videoOutput ? g->videoOutput->settings.fourCC : 0;
    if (mode != k2vuy && mode != kv210) return destination == kBGRA ? kBGRA : k32ARGBPixelFormat;
    return k2vuy;
  }
  return k2vuy;
}

ComponentResult myCodecPreDecompress(CodecGlobals* g, CodecDecompressParams* p) {
  if (p == nullptr || VyxImageDesc(p->imageDescription) == nullptr) return paramErr;
  const ImageDescription* id = VyxImageDesc(p->imageDescription);
  const bool toEchoPort = DrawsToEchoPort(g, p);
  const OSType destination = DestinationOf(p);
  if (g->wantedTypes == nullptr) {
    // 80 bytes hold 20 types. At most two are filled in and the cleared rest ends the list, so the
    // handle must be zeroed again for each call.
    g->wantedTypes = NewHandleClear(80);
    if (g->wantedTypes == nullptr) return MemError();
  }
  auto* types = reinterpret_cast<OSType*>(g->wantedTypes->data);
  std::memset(types, 0, 80);
  types[0] = kPlmX;
  if (toEchoPort) types[1] = EchoPortType(g, id, destination);
  // The caller gets a reference to the instance's own handle, which stays valid until myCodecClose
  // disposes it.
  p->wantedDestinationPixelTypes = g->wantedTypes;

  const uint32_t w = uint32_t(id->width), h = uint32_t(id->height);
  if (CodecCapabilities* caps = p->capabilities) {
    caps->wantedPixelSize = 0;
    caps->extendWidth = caps->extendHeight = 0;
    caps->time = 0;
    caps->flags = codecCanAsync | codecCanAsyncWhen | codecCanShieldCursor;
    const bool rgbToWindow = (id->cType == kR10k || id->cType == kR10g) && toEchoPort &&
                             (destination == k32ARGBPixelFormat || destination == kBGRA || destination == kRaw);
    // These rasters are stored narrower than they are shown, 1440 by 1080 for a 1920-wide picture
    // for example, so scaling is offered for them.
    const bool squeezed = (w == 1440 && h == 1080) || (w == 1280 && h == 1080) || (w == 960 && h == 720);
    if (rgbToWindow || squeezed) caps->flags |= codecCanScale;
    // A band as high as the image makes QuickTime deliver the whole frame in one call.
    caps->bandMin = caps->bandInc = id->height;
  }
  // Kept for the selector that asks whether another description is equivalent.
  std::memcpy(&g->savedDescription, id, sizeof(ImageDescription));
  // Raw frames are accepted at 32 bits, or at 24 bits through foreign conversion.
  if (id->cType == kRaw && id->depth != 32 && !Is24BitRaw(id)) return codecConditionErr;
  // Large frames drawn to the echo port ask for a reduced buffer. A 1920 by 1080 frame asks for
  // 1920 by 270; as 'Qrez' it asks for 960 by 540, and as 'dvh5' for 1440 by 270.
  if (h > 576 && toEchoPort && id->cType != kR10k && id->cType != kR10g) {
    if (p->capabilities) p->capabilities->flags |= codecWantsSpecialScaling;
    int32_t bw = int32_t(w), bh = int32_t(h / 4);
    if (id->cType == kQrez) {
      bw = int32_t(w / 2);
      bh = int32_t(h / 2);
    } else if (id->cType == F("dvh5")) {
      bw = 1440;
    } else if (id->cType == F("dvh6")) {
      bw = 1280;
    } else if (id->cType == F("dvhp")) {
      bw = 960;
    }
    p->requestedBufferWidth = int16_t(bw);
    p->requestedBufferHeight = int16_t(bh);
  }
  int16_t matrix = 0;
  GetImageInfo(p->imageDescription, &g->sourceGamma, &matrix);
  // myCodecRequestGammaLevel compares against this format, so its answer reflects the latest
  // pre-decompress call.
  g->destinationFormat = destination;
  return noErr;
}

// --- Band decompress ---------------------------------------------------------------------

ImageSequence BeginEchoPortSequence(CodecGlobals* g, const CodecDecompressParams* p, OSType destination) {
  // Zero tells the caller that no system sequence is needed or none could be begun.
  // DoEchoPortOutput then uses the format converter.
  if (CanUseInternalConversion(g->subtype, destination)) return 0;
  Component codec = FindSpecifiedComponent(decompressorComponentType, g->subtype, F("appl"));
  ImageSequence seq = 0;
  if (DecompressSequenceBegin(&seq, p->imageDescription, p->port, nullptr, &p->srcRect, p->matrix, p->transferMode,
                              p->maskRegion, p->callerFlags, p->accuracy, codec ? codec : bestSpeedCodec) != noErr)
    return 0;
  return seq;
}

void ProResHooks(CodecGlobals* g, CodecDecompressParams* p, bool toEchoPort, OSType destination) {
  const bool newDestination = (p->conditionFlags & codecConditionNewDestination) != 0;
  if (toEchoPort) {
    // The sequence was begun for a particular port, so a new destination means closing it and
    // beginning another.
    if (g->echoSequence != 0 && newDestination) CloseCodecSequence(g, &g->echoSequence);
    if (g->echoSequence == 0 && IsProRes422(g->subtype)) g->echoSequence = BeginEchoPortSequence(g, p, destination);
  }
  VideoOutputObject* vo = GetVideOutPtr(g);
  if (vo == nullptr) return;
  const ImageDescription* id = VyxImageDesc(p->imageDescription);
  if (g->substituteSet && IsProRes422(g->subtype)) {
    // The reduced-size path is taken only when the substitute is half the described height: 1080
    // lines with a substitute of 540. It begins once and again after a change of destination.
    if ((!vo->IsBegunDecompressProRes() || newDestination) && id->height / 2 == g->substituteHeight) {
      // The size is altered in a copy, since the description belongs to the caller; HandToHand
      // replaces the handle in copy with the new one.
      ImageDescriptionHandle copy = p->imageDescription;
      if (HandToHand(&copy) == noErr) {
        VyxImageDesc(copy)->width = int16_t(g->substituteWidth);
        VyxImageDesc(copy)->height = int16_t(g->substituteHeight);
        vo->BeginDecompressProRes(copy, p->data, static_cast<unsigned long>(p->bufferSize), k2vuy);
        DisposeHandle(copy);
      }
    }
  }
  // Other tall sources start ProRes compression in the video output here, again once per
  // destination.
  if (!IsProRes422(g->subtype) && p->srcRect.bottom > 576 && (!vo->IsBegunCompressProRes() || newDestination))
    vo->BeginCompressProRes(GetForeignIntermediatePixelType(g, p), static_cast<unsigned long>(id->width),
                            static_cast<unsigned long>(id->height));
}

// The frame's time when no scheduled time is given.
void UnscheduledTime(CodecGlobals* g, const CodecDecompressParams* p, DecompressRecord& r, bool signAdjust) {
  if (const ICMFrameTimeInfo* s = p->syncFrameTime) {
    int64_t v = s->startTime;
    // Widens a time that holds a negative 32-bit value: 0xFFFFFFFE is read as -2, not 4294967294.
    // Of the two callers, the synchronous path asks for this.
    if (signAdjust && int32_t(uint32_t(v)) < 0) v = int64_t(0xFFFFFFFF00000000ull | uint32_t(v));
    r.frameTime.value = v;
    r.frameTime.scale = s->scale;
    r.frameTime.duration = s->duration;
    r.frameTime.base = g->timeBase;
    r.frameTime.rate = g->timeBase ? GetTimeBaseEffectiveRate(g->timeBase) : 0;
  } else if (g->timeBase) {
    TimeRecord tr{};
    const TimeScale scale = g->videoOutput ? g->videoOutput->settings.GetScale() : 600;
    // A scale of zero or less would be unusable, so 600 units a second takes its place.
    GetTimeBaseTime(g->timeBase, scale > 0 ? scale : 600, &tr);
    r.frameTime.value = tr.value;
    r.frameTime.scale = tr.scale;
    r.frameTime.base = tr.base;
    r.frameTime.duration = 1000;
    r.frameTime.rate = GetTimeBaseEffectiveRate(g->timeBase);
  } else {
    r.frameTime.value = 0;
    r.frameTime.scale = 0;
    r.frameTime.base = nullptr;
    r.frameTime.duration = 100;
    r.frameTime.rate = 0;
  }
}

// Completes a frame that is not handed to the video output, once, and gives
// back its foreign buffer.
void FinishHere(CodecGlobals* g, DecompressRecord& r, OSErr err) {
  // Clearing completionProc and holdsForeignBuffer makes a second call for the same record
  // harmless. The buffer is found through sourceData, which must therefore still point at it.
  CallQTCompletion(g, r.sequence, static_cast<ICMCompletionProcRecordPtr>(r.completionProc), err, false);
  r.completionProc = nullptr;
  if (r.holdsForeignBuffer) {
    ReleaseForeignFrameBuffer(g, r.sourceData);
    r.holdsForeignBuffer = 0;
  }
}

ComponentResult myCodecBandDecompress(CodecGlobals* g, CodecDecompressParams* p) {
  // Works in stages: settle the kind of call and its timing, fill the record, check or convert the
  // source, then hand over. Once the completion has been counted, each way out must either give
  // the record to the video output or call FinishHere, or QuickTime would wait for a frame that is
  // never reported.
  if (p == nullptr || VyxImageDesc(p->imageDescription) == nullptr) return paramErr;
  ImageDescriptionHandle desc = p->imageDescription;
  const ImageDescription* id = VyxImageDesc(desc);
  const bool toEchoPort = DrawsToEchoPort(g, p);
  const OSType destination = p->dstPixMap.pixelFormat;
  if (g->canDoProRes) ProResHooks(g, p, toEchoPort, destination);

  // Mode of the call.
  bool scheduled = p->frameTime != nullptr;
  // A progress procedure turns even a frame with a time into an unscheduled one.
  if (p->progressProcRecord.progressProc) {
    p->progressProcRecord.progressProc(0, 0, p->progressProcRecord.progressRefCon);
    scheduled = false;
  }
  const bool hasCompletion = p->completionProcRecord != nullptr;
  // Three modes follow: a frame time makes the call scheduled, a completion record alone makes it
  // immediate, and neither makes it synchronous. Only a synchronous call leaves isAsync false.
  const bool isAsync = scheduled || hasCompletion;
  const bool isImmediate = !scheduled && hasCompletion;
  int32_t previousPending = 0;
  if (hasCompletion) {
    g->lock.Lock();
    // Counted before any path that can complete the frame, because CallQTCompletion subtracts one.
    // The value before the increment shows whether other frames were waiting.
    previousPending = g->pendingCount++;
    g->lock.Unlock();
  }

  DecompressRecord r;
  // Fields set only on some paths below, such as captionPresent, holdsForeignBuffer and
  // echoBaseAddress, rely on starting at zero.
  std::memset(&r, 0, sizeof r);
  r.sequence = p->sequence;
  r.completionProc = p->completionProcRecord;
  r.owner = g;
  r.completionCallback = FrameCompleteCallback;

  bool runStartMarked = false, timeBaseStopped = false;
  if (!isAsync) {
    UnscheduledTime(g, p, r, true);
    // An unscheduled frame ends the current run, so the next scheduled frame sets a fresh run
    // start.
    g->started = false;
    g->runStartTime = 0;
    g->lock.Lock();
    g->pendingCount = 0;
    g->lock.Unlock();
    r.swapFieldOrder = 0;
  } else if (isImmediate) {
    UnscheduledTime(g, p, r, false);
    g->started = false;
    g->startTimeSet = false;
    g->runStartTime = 0;
    r.swapFieldOrder = 0;
  } else {
    static_assert(sizeof(ICMFrameTimeRecord) <= sizeof(QLW::Brisa::FrameTimeRecord), "frame time");
    std::memcpy(&r.frameTime, p->frameTime, sizeof(ICMFrameTimeRecord));
    const Fixed rate = r.frameTime.rate;
    if (rate > kBadRate || rate < -kBadRate) {
      // The completion is reported as well as the error returned, which keeps the pending count
      // level.
      FinishHere(g, r, codecCantWhenErr);
      return codecCantWhenErr;
    }
    VideoOutputObject* vo = GetVideOutPtr(g);
    const int32_t outRate = vo ? vo->settings.frameRate : 0;
    // Under these conditions the duration is measured from the previous frame's time: 3000 after
    // 2000 gives 1000. It must come before lastFrameTime is updated.
    if (g->host == kKeyG && g->timecodeValid && g->timecodeFormat == 1 && g->lastFrameTime != 0 &&
        (outRate == ZKR4_FRAMERATE_2400 || outRate == ZKR4_FRAMERATE_2398))
      r.frameTime.duration = int32_t(uint32_t(r.frameTime.value) - uint32_t(g->lastFrameTime));
    g->lastFrameTime = r.frameTime.value;
    // For these two hosts lateness is tested when no earlier frame was pending. For other hosts it
    // is tested until a run's start time has been set.
    const bool test = (g->host == F("mVtR") || g->host == F("pReD")) ? previousPending == 0 : !g->startTimeSet;
    if (test && ScheduledFrameIsTooLate(g, p->frameTime)) {
      // A late frame is a drop, not a failure: the completion carries the not-drawn flag and the
      // call itself answers noErr.
      FinishHere(g, r, codecDroppedFrameErr);
      return noErr;
    }
    const bool marker = g->startMarker;
    g->startMarker = false;
    if (!g->started) {
      // The run starts one duration before its first frame in the direction of play. With value
      // 3000 and duration 100 that is 2900 forwards and 3100 backwards.
      g->runStartTime = rate < 0 ? r.frameTime.value + r.frameTime.duration : r.frameTime.value - r.frameTime.duration;
      g->startTimeSet = true;
      if (marker) {
        runStartMarked = true;
        timeBaseStopped = GetTimeBaseRate(r.frameTime.base) == 0;
      }
    }
    g->started = true;
    r.swapFieldOrder = rate < 0;
  }
  if (isAsync && !g->substituteSet && p->data && p->bufferSize > 0)
    TouchFrame(reinterpret_cast<const uint8_t*>(p->data), uint32_t(p->bufferSize));

  const bool backwards = r.frameTime.rate < 0;
  // The end lies in the direction of play, so it is below the start value when playing backwards.
  r.endTime = backwards ? r.frameTime.value - r.frameTime.duration : r.frameTime.value + r.frameTime.duration;
  if (g->haveOffset) {
    // Turns a time code given for this frame into the count at time zero. With value 1000 and
    // duration 100 the position is 10, so a count of 110 becomes 100. It is done once per time
    // code, and a zero duration falls back to 100 units a frame.
    const int64_t position =
        r.frameTime.duration != 0 ? r.frameTime.value / r.frameTime.duration : r.frameTime.value / 100;
    CRP188 tc(g->frameCount, TimecodeFormat(g->timecodeFormat));
    tc.SubtractFrames(uint32_t(position));
    tc.GetFrameCount(g->frameCount);
    g->haveOffset = false;
    g->offsetValid = true;
  }

  // The record.
  r.result = 0;
  r.sourceData = reinterpret_cast<const uint8_t*>(p->data);
  // When the caller gives no size, the description's data size is used.
  r.sourceSize = p->bufferSize >= 1 ? uint32_t(p->bufferSize) : uint32_t(id->dataSize);
  if (g->substituteSet) {
    r.sourceRowBytes = g->substituteRowBytes;
    r.sourceWidth = g->substituteWidth;
    r.sourceHeight = g->substituteHeight;
  } else {
    r.sourceRowBytes = GetRowBytesForImageDescriptionHandle(desc);
    r.sourceWidth = uint32_t(id->width);
    r.sourceHeight = uint32_t(id->height);
  }
  // 24-bit raw frames are converted whatever the subtype's own answer is.
  const bool foreign =
      Is24BitRaw(id) || (SourceNeedsForeignConversion(g, g->subtype) && CanDoForeignConversion(g, g->subtype));
  // 32-bit raw data is named as ARGB for the converters. A raw frame on its way to foreign
  // conversion keeps 'raw ', the name ConvertForeignSource tests for.
  r.sourceFormat = id->cType == kRaw && !foreign ? k32ARGBPixelFormat : id->cType;
  GetImageInfo(desc, &r.sourceGamma, &r.sourceMatrix);
  r.ancData = nullptr;
  if (g->captionPending) {
    r.captionPresent = 1;
    r.captionType = g->captionType;
    r.captionLength = g->captionLength;
    if (g->captionLength <= sizeof r.captionData) std::memcpy(r.captionData, g->captionBytes, g->captionLength);
  }
  if (toEchoPort) {
    const PixMap& pm = p->dstPixMap;
    // Address of the first destination pixel: rows down times row bytes, plus pixels across times
    // bytes per pixel. With 10 rows of 400 bytes and 5 pixels of 32 bits the offset is 4020.
    // pixelSize is in bits, hence the division by 8.
    r.echoBaseAddress = static_cast<uint8_t*>(pm.baseAddr) + long(p->dstRect.top - pm.bounds.top) * pm.rowBytes +
                        long(p->dstRect.left - pm.bounds.left) * pm.pixelSize / 8;
  }
  r.echoRowBytes = uint32_t(p->dstPixMap.rowBytes);
  r.echoWidth = uint32_t(p->dstRect.right - p->dstRect.left);
  r.echoHeight = uint32_t(p->dstRect.bottom - p->dstRect.top);
  r.echoFormat = destination;
  // A level requested through myCodecRequestGammaLevel wins; otherwise 32-bit ARGB and raw
  // destinations get 1.8 and the rest 2.2.
  r.echoGamma = g->requestedGamma != 0 ? g->requestedGamma
                : (destination == k32ARGBPixelFormat || destination == kRaw) ? kGamma18
                                                                              : kGamma22;
  static_assert(sizeof(PixMap) <= sizeof r.echoPixMap, "pixel map copy");
  std::memcpy(r.echoPixMap, &p->dstPixMap, sizeof(PixMap));
  r.frameBufferGamma = kGamma22;
  r.ioChannelCount = 1;
  r.repeatCount = 1;
  GetDpxEExtData(desc, &r.rgbEndian);
  GetRangeExtData(desc, &r.rgbRange);
  r.playDirection = backwards ? 2 : 1;
  r.isAsync = isAsync;
  r.isImmediate = isImmediate;
  r.toEchoPort = toEchoPort;
  r.echoOnScreen = toEchoPort && p->port == p->finalDestinationPort && !VyxPortIsOffscreen(p->port);
  r.toDevice = destination == kPlmX;
  if (g->subtype == kMjpa && id->height <= 525) {
    uint8_t fields = 0, detail = 0;
    // Toggled, not set: reverse play may already have swapped the order, and two swaps cancel out.
    if (GetFieldExtData(desc, &fields, &detail) == noErr && fields == 2 && detail == 1)
      r.swapFieldOrder = !r.swapFieldOrder;
  }
  r.echoSequence = g->echoSequence;
  r.runStartTime = g->runStartTime;
  r.timecodeValid = g->offsetValid;
  r.timecodeFormat = g->timecodeFormat;
  r.timecodeStartFrames = g->frameCount;
  r.runStartMarked = runStartMarked;
  r.timeBaseStopped = timeBaseStopped;

  // An uncompressed sample shorter than its rows fails rather than being read past.
  if (IsNative(g->subtype) && !foreign && !g->substituteSet) {
    const uint32_t natural = GetRowBytesForFormat(id->cType, r.sourceWidth, r.sourceHeight, 0, 32);
    // Takes the larger of the format's own row and the stated one, so a description with too small
    // a row cannot pass a short sample. Rows of 3840 bytes by 1080 lines need 4147200 bytes. The
    // product is formed in 64 bits.
    const uint64_t needed = uint64_t(std::max(natural, r.sourceRowBytes)) * r.sourceHeight;
    if (p->data == nullptr || uint64_t(r.sourceSize) < needed || p->bufferSize < 1) {
      FinishHere(g, r, codecBadDataErr);
      return codecBadDataErr;
    }
  }

  int16_t result = noErr;
  if (foreign) {
    result = ConvertForeignSource(g, p, &r);
    // For an asynchronous caller a lack of buffers is reported as a full queue, a passing state,
    // and not as a failed decode.
    if (result == memFullErr && isAsync) {
      FinishHere(g, r, codecCantQueueErr);
      return codecCantQueueErr;
    }
  }
  // A foreign frame that failed to decode does not reach the video output; its error is reported
  // below.
  if (result == noErr && (destination == kPlmX || toEchoPort)) {
    VideoOutputObject* vo = GetVideOutPtr(g);
    if (vo == nullptr) {
      FinishHere(g, r, noCodecErr);
      return noErr;
    }
    const int32_t err = vo->BandDecompress(&r);
    // An accepted frame is not completed here; that is left to the record's completionCallback,
    // and finishing it now would report it twice.
    if (err == 0) return noErr;
    // A refusal the video output has already completed (its record then
    // carries no completion routine or foreign buffer) is not completed again.
    FinishHere(g, r, OSErr(err));
    return err;
  }
  if (result == kDecodedNotShown) {
    FinishHere(g, r, noErr);
    return noErr;
  }
  // Not handed over: the frame is reported here with its result.
  FinishHere(g, r, result);
  return result;
}

// --- Other selectors ---------------------------------------------------------------------

ComponentResult myCodecBusy(CodecGlobals* g) {
  VideoOutputObject* vo = GetVideOutPtr(g);
  return vo ? ComponentResult(vo->Busy()) : 0;
}

ComponentResult myCodecFlush(CodecGlobals* g) {
  if (VideoOutputObject* vo = GetVideOutPtr(g)) vo->Flush();
  g->started = false;
  g->lock.Lock();
  // Reset after the flush, so completions made while it runs are not subtracted from the fresh
  // zero.
  g->pendingCount = 0;
  g->lock.Unlock();
  return noErr;
}

ComponentResult myCodecSetTimeBase(CodecGlobals* g, TimeBase base) {
  g->timeBase = base;
  if (VideoOutputObject* vo = GetVideOutPtr(g)) vo->SetTimeBase(base);
  return noErr;
}

ComponentResult myCodecGetDecompressLatency(CodecGlobals* g) {
  QLW::Mux::Brisa::Muxer* m = MuxerOf(g);
  // The answer is the same on every path. The call matters for its side effect: a muxer with no
  // running stream is put into scheduled mode before the run starts.
  if (m == nullptr || m->IsStreamRunning(0) || g->started) return badComponentSelector;
  m->SetScheduledMode(1);
  return badComponentSelector;
}

ComponentResult myCodecRequestGammaLevel(CodecGlobals* g, Fixed source, Fixed destination, long* canMatch) {
  if (canMatch) {
    // A match is promised when the levels are equal, when exactly one side is RGB so that a
    // conversion takes place, or for the 10-bit RGB subtypes. The requested level is stored
    // whatever the answer.
    const bool oneRGB = g->converter->TypeIsRGB(g->subtype) != g->converter->TypeIsRGB(g->destinationFormat);
    *canMatch = source == destination || oneRGB || g->subtype == kR10g || g->subtype == kR10k ? 1 : 0;
  }
  g->requestedGamma = destination;
  return noErr;
}

// Answers the can-do selector and also guards the dispatcher, so a new selector must be added both
// here and in the switch there.
bool HasRoutine(int16_t s) {
  switch (s) {
    case kComponentOpenSelect:
    case kComponentCloseSelect:
    case kComponentCanDoSelect:
    case kComponentVersionSelect:
    case kComponentGetPropertyInfoSelect:
    case kComponentGetPropertySelect:
    case kComponentSetPropertySelect:
    case kImageCodecGetCodecInfoSelect:
    case kImageCodecPreDecompressSelect:
    case kImageCodecBandDecompressSelect:
    case kImageCodecBusySelect:
    case kImageCodecFlushSelect:
    case kImageCodecSetTimeCodeSelect:
    case kImageCodecIsImageDescriptionEquivalentSelect:
    case kImageCodecSetTimeBaseSelect:
    case kImageCodecRequestGammaLevelSelect:
    case kImageCodecGetSourceDataGammaLevelSelect:
    case kImageCodecGetDecompressLatencySelect:
      return true;
    default:
      return false;
  }
}

}  // namespace

// --- Shared operations -------------------------------------------------------------------

VideoOutputObject* GetVideOutPtr(CodecGlobals* g) {
  // Read from the component's refcon at each call, so the cached pointer follows the video output
  // as it comes and goes. Callers must be ready for null.
  g->videoOutput = g->videoOutputComponent
                       ? reinterpret_cast<VideoOutputObject*>(GetComponentRefcon(g->videoOutputComponent))
                       : nullptr;
  return g->videoOutput;
}

void SetTimeCodeFormat(CodecGlobals* g, const TimeCodeDef* def) {
  const bool drop = (def->flags & 1) != 0;
  g->timecodeValid = true;
  // The drop flag matters at 30 and 60 frames only: 30 with the flag gives format 4, without it 3.
  // An unknown rate still gets a format, but timecodeValid false makes ComputeFrameCount ignore
  // the records.
  switch (def->numFrames) {
    case 24: g->timecodeFormat = 1; break;
    case 25: g->timecodeFormat = 2; break;
    case 30: g->timecodeFormat = drop ? 4 : 3; break;
    case 50: g->timecodeFormat = 6; break;
    case 60: g->timecodeFormat = drop ? 8 : 7; break;
    default:
      g->timecodeValid = false;
      g->timecodeFormat = 4;
  }
}

OSErr CloseCodecSequence(CodecGlobals*, ImageSequence* sequence) {
  // Null and already closed sequences count as success. The variable is cleared even if ending
  // fails, so a sequence is not ended twice.
  if (sequence == nullptr || *sequence == 0) return noErr;
  const OSErr e = CDSequenceEnd(*sequence);
  *sequence = 0;
  return e;
}

bool IsDestVideoOutOnly(CodecGlobals*, const CodecDecompressParams* p) { return p->dstPixMap.pixelFormat == kPlmX; }

bool IsDestProRes(CodecGlobals* g, const CodecDecompressParams* p) { return g->canDoProRes && p->srcRect.bottom > 576; }

// The pairs for which no system sequence is begun for the echo port. A ProRes 422 subtype passes
// only when the destination has the same code.
bool CanUseInternalConversion(OSType s, OSType d) {
  if (s == d) return true;
  const bool argb = s == kRaw || s == k32ARGBPixelFormat;
  if (argb && (d == kRaw || d == k32ARGBPixelFormat)) return true;
  if ((s == kv210 || s == kQrez) && d == k2vuy) return true;
  return (s == kR10k || s == kR10g) && (d == k32ARGBPixelFormat || d == kRaw);
}

void CallQTCompletion(CodecGlobals* g, ImageSequence sequence, ICMCompletionProcRecordPtr completion, OSErr err,
                      bool unlockBits) {
  // Returns before the count is touched, which matches submission: a frame without a completion
  // record was not counted.
  if (completion == nullptr) return;
  int16_t flags = codecCompletionSource | codecCompletionDest;
  if (err == codecCantQueueErr) flags |= 0x100;
  if (err == paramErr) flags |= codecCompletionDropped;
  if (err == codecDroppedFrameErr) {
    // QuickTime is told of a dropped frame by the not-drawn flag with no error, so the caller does
    // not take it for a failure.
    err = noErr;
    flags |= codecCompletionNotDrawn;
  }
  if (unlockBits) flags |= codecCompletionUnlockBits;
  ICMDecompressComplete(sequence, err, flags, completion);
  g->lock.Lock();
  --g->pendingCount;
  g->lock.Unlock();
}

void FrameCompleteCallback(DecompressRecord* record) {
  auto* g = static_cast<CodecGlobals*>(record->owner);
  if (g == nullptr) return;
  auto* completion = static_cast<ICMCompletionProcRecordPtr>(record->completionProc);
  if (record->result != 0) {
    CallQTCompletion(g, record->sequence, completion, record->result, false);
  } else if (record->cancelled) {
    // A cancelled frame that has no error of its own is reported as -1.
    CallQTCompletion(g, record->sequence, completion, -1, false);
  } else {
    bool locked = false;
    if (record->echoBaseAddress != nullptr) {
      PixMap pm;
      std::memcpy(&pm, record->echoPixMap, sizeof pm);
      // The screen bits are locked around drawing. If a completion follows, its flag asks
      // QuickTime to unlock them; with none to call, they are unlocked here.
      locked = ICMSequenceLockBits(record->sequence, &pm, 0) == noErr;
      DoEchoPortOutput(g, record);
    }
    if (record->sequence != 0 && completion != nullptr)
      CallQTCompletion(g, record->sequence, completion, noErr, locked);
    else if (locked)
      ICMSequenceUnlockBits(record->sequence, 0);
  }
  // Comes after the echo output, which still reads from the buffer.
  if (record->holdsForeignBuffer) ReleaseForeignFrameBuffer(g, record->sourceData);
  // Completed: a second call for this record finds nothing to report.
  record->completionProc = nullptr;
  record->holdsForeignBuffer = 0;
}

bool ScheduledFrameIsTooLate(CodecGlobals* g, const ICMFrameTimeRecord* ft) {
  if (ft == nullptr || ft->base == nullptr) return false;
  int64_t now = GetTimeBaseTime(ft->base, ft->scale, nullptr);
  int64_t t = ft->value;
  const Fixed rate = ft->rate;
  QLW::Mux::Brisa::Muxer* m = MuxerOf(g);
  if (m != nullptr && !m->IsStreamStarted(0)) {
    // Until the output stream has started, a frame needs 1.7 durations of lead: a duration of 1000
    // gives 1700 units. The limit moves against the direction of play, earlier when forwards and
    // higher when backwards.
    const int64_t margin = int64_t(ft->duration) * 1700 / 1000;
    Fixed to = 0;
    int32_t flags = 0;
    TimeRecord clock{};
    GetTimeBaseRateChangeStatus(ft->base, ft->scale, &to, &flags, &clock);
    if (rate < 0) {
      if (flags & 2) now -= clock.value;
      t += margin;
    } else if (rate > 0) {
      if (flags & 1) now += clock.value;
      t -= margin;
    }
  }
  // Backwards, time runs down, so the frame is late once the clock is below its limit. At rate 0
  // no frame is late.
  if (rate < 0) return now < t;
  if (rate > 0) return now >= t;
  return false;
}

void DoEchoPortOutput(CodecGlobals* g, DecompressRecord* r) {
  if (r->sourceData == nullptr || r->echoBaseAddress == nullptr) return;
  // ProRes sources with an open sequence are drawn by the system decompressor; the converter below
  // handles the rest.
  if (r->echoSequence != 0) {
    DecompressSequenceFrameNow(r->echoSequence, const_cast<Ptr>(reinterpret_cast<const char*>(r->sourceData)),
                               long(r->sourceSize), 0, nullptr, nullptr);
    return;
  }
  CFormatConverter& c = *g->converter;
  c.SetSourceType(r->sourceFormat);
  c.SetSourceGamma(r->sourceGamma);
  c.SetMatrixType(r->sourceMatrix);
  c.SetDestinationType(r->echoFormat);
  c.SetDestinationGamma(r->echoGamma);
  c.SetScalarComponent(g->scaler, k2vuy);
  c.LoadTables();
  c.SetRGB10Endian(int32_t(r->rgbEndian));
  // The range code is applied as the byte order is.
  c.SetRGB10Range(int32_t(r->rgbRange));
  // Alpha compositing is switched by the same value as the byte order.
  c.SetAlphaComposite(r->rgbEndian != 0);
  c.CConvertFrame(r->sourceData, r->sourceWidth, r->sourceHeight, r->sourceRowBytes,
                  static_cast<uint8_t*>(r->echoBaseAddress), r->echoWidth, r->echoHeight, r->echoRowBytes);
}

// Begins a sequence and proves it by compressing one frame whose output is thrown away. It answers
// 0 if a step fails and ends a sequence already begun.
ImageSequence BeginProResCompressionSequence(CodecGlobals* g, const CodecDecompressParams* p) {
  const Component compressor = FindSpecifiedComponent(compressorComponentType, kApcn, F("appl"));
  ImageDescriptionHandle desc = NewHandleClear(4);
  const Rect rect{0, 0, p->srcRect.bottom, p->srcRect.right};
  GWorldPtr world = nullptr;
  ImageSequence seq = 0;
  OSErr e = QTNewGWorld(&world, k2vuy, &rect, nullptr, nullptr, 0);
  if (e == noErr && compressor == 0) e = noCodecErr;
  if (e == noErr) {
    // The sequence opens its own instance of the system compressor.
    e = CompressSequenceBegin(&seq, GetGWorldPixMap(world), nullptr, &rect, nullptr, 0, kApcn, 0, codecNormalQuality, 0,
                              0, nullptr, 0, desc);
    long size = 0;
    const OSErr sizeErr = GetMaxCompressionSize(GetGWorldPixMap(world), &rect, 32, codecNormalQuality, kApcn,
                                                compressor, &size);
    if (e == noErr) {
      char* buffer = size > 0 ? new (std::nothrow) char[size_t(size)] : nullptr;
      if (buffer != nullptr) {
        long written = 0;
        e = CompressSequenceFrame(seq, GetGWorldPixMap(world), &p->srcRect, 0, buffer, &written, nullptr, nullptr);
      } else {
        // Without a buffer the trial frame is skipped, and the result of the size query decides
        // whether the sequence stands.
        e = sizeErr;
      }
      delete[] buffer;
    }
    if (e != noErr && seq != 0) {
      CDSequenceEnd(seq);
      seq = 0;
    }
  }
  DisposeGWorld(world);
  // The description must outlive this call along with the sequence. It is kept in the globals and
  // disposed by myCodecClose; without a sequence it goes at once.
  if (seq == 0) DisposeHandle(desc);
  else g->proResDescriptions.push_back(desc);
  return seq;
}

const char* GetCodecSelectorString(int selector) { return ImageCodecSelectorName(selector); }

void printDecompressDebugInfo(CodecGlobals* g, const CodecDecompressParams* p) {
  const OSType d = p->dstPixMap.pixelFormat;
  const Chars sub(g->subtype);
  if (d == 32)
    std::printf("- Decompress '%s' to k32ARGBPixelFormat\n", sub.text);
  else if (d < 65)
    std::printf("- Decompress '%s' to format %d\n", sub.text, int(d));
  else
    std::printf("- Decompress '%s' to '%s'\n", sub.text, Chars(d).text);
  int dw = p->dstRect.right - p->dstRect.left, dh = p->dstRect.bottom - p->dstRect.top;
  if (p->matrix != nullptr) {
    // The source rectangle's corners through the matrix (16.16 scale and offset).
    const Fixed(&m)[3][3] = p->matrix->matrix;
    const double sx = m[0][0] / 65536.0, sy = m[1][1] / 65536.0;
    // Scales the source size by the matrix: 0x8000 / 65536 is 0.5, so 1920 becomes 960.
    dw = int((p->srcRect.right - p->srcRect.left) * sx);
    dh = int((p->srcRect.bottom - p->srcRect.top) * sy);
  }
  if (const ImageDescription* id = VyxImageDesc(p->imageDescription))
    std::printf("   Src: %d x %d   Dst: %d x %d\n", int(id->width), int(id->height), dw, dh);
  else
    std::printf("   Src: (no image description?)   Dst: %d x %d\n", dw, dh);
  if (p->frameTime != nullptr) {
    const TimeBase tb = g->timeBase ? g->timeBase : p->frameTime->base;
    if (tb != nullptr)
      std::printf("   Current QT Time = %d,  Timebase scale = %d\n",
                  int(GetTimeBaseTime(tb, p->frameTime->scale, nullptr)), int(p->frameTime->scale));
  } else if (p->completionProcRecord != nullptr) {
    std::printf("   Sched: -untimed!-");
  } else if (p->syncFrameTime != nullptr) {
    if (g->timeBase)
      std::printf("   Scrub: frame %d,  rate = %1.2f\n", int32_t(uint32_t(p->syncFrameTime->startTime)),
                  GetTimeBaseEffectiveRate(g->timeBase) / 65536.0);
    else
      std::printf("   Scrub: frame %d\n", int32_t(uint32_t(p->syncFrameTime->startTime)));
  } else {
    std::printf("   Scrub: frame %d\n", int(p->frameNumber));
  }
  // The remainder modulo 1000 is shown as a percentage: 437 prints as 43%.
  if (QLW::Mux::Brisa::Muxer* m = MuxerOf(g))
    std::printf("   Since last HW VBI: %d%%\n", int(m->GetTime(nullptr, false) % 1000 / 10));
  std::fflush(stdout);
}

ComponentResult myCodecNewMemory(CodecGlobals* g, char** data, long size, long, void*, void*) {
  if (g == nullptr) return paramErr;
  // Rounds up to whole 4096-byte units, so close sizes can share a pooled block: 5000 becomes 8192
  // and 4096 stays.
  const unsigned long rounded = (static_cast<unsigned long>(size) + 4095) / 4096 * 4096;
  // Before a run has started half of the 30 blocks may be lent; once it has, all of them may.
  if (char* p = g->memory.NewMemory(rounded, g->started ? 30 : 15)) {
    if (data) *data = p;
    return noErr;
  }
  if (data) *data = nullptr;
  // Running out before the start puts the muxer into scheduled mode; during a run the refusal is
  // all that happens.
  if (g->videoOutput != nullptr && !g->started)
    if (QLW::Mux::Brisa::Muxer* m = g->videoOutput->Muxer()) m->SetScheduledMode(1);
  return codecNothingToBlitErr;
}

ComponentResult myCodecDisposeMemory(CodecGlobals* g, char* data) {
  if (g == nullptr) return paramErr;
  // While a run is under way the block stays allocated for the next request; otherwise its memory
  // is freed.
  g->memory.DisposeMemory(data, g->started);
  return noErr;
}

extern "C" ComponentResult myCodecComponentDispatch(ComponentParameters* params, CodecGlobals* g) {
  using vyxqt::Arg;
  const int16_t s = params->what;
  const ComponentInstance self = vyxqt::Self(params);
  // Unsupported selectors leave here, before the storage is looked at.
  if (!HasRoutine(s)) return badComponentSelector;
  if (s == kComponentOpenSelect) return myCodecOpen(self);
  // Past open, the routines rely on g. Close is the exception: it accepts an instance whose open
  // failed.
  if (g == nullptr) return s == kComponentCloseSelect ? myCodecClose(g, self) : ComponentResult(paramErr);
  switch (s) {
    case kComponentCloseSelect:
      return myCodecClose(g, self);
    case kComponentCanDoSelect:
      return HasRoutine(Arg<int16_t>(params, 0)) ? 1 : 0;
    case kComponentVersionSelect:
      return 0x10100;
    case kComponentGetPropertyInfoSelect:
      return GetPropertyInfo(Arg<OSType>(params, 0), Arg<OSType>(params, 1), Arg<ComponentValueType*>(params, 2),
                             Arg<size_t*>(params, 3), Arg<UInt32*>(params, 4));
    case kComponentGetPropertySelect:
      return GetProperty(g, Arg<OSType>(params, 0), Arg<OSType>(params, 1), Arg<size_t>(params, 2),
                         Arg<void*>(params, 3), Arg<size_t*>(params, 4));
    case kComponentSetPropertySelect:
      return SetProperty(g, Arg<OSType>(params, 0), Arg<OSType>(params, 1), Arg<size_t>(params, 2),
                         Arg<const void*>(params, 3));
    case kImageCodecGetCodecInfoSelect:
      return myCodecGetCodecInfo(g, Arg<CodecInfo*>(params, 0));
    case kImageCodecPreDecompressSelect:
      return myCodecPreDecompress(g, Arg<CodecDecompressParams*>(params, 0));
    case kImageCodecBandDecompressSelect:
      return myCodecBandDecompress(g, Arg<CodecDecompressParams*>(params, 0));
    case kImageCodecBusySelect:
      return myCodecBusy(g);
    case kImageCodecFlushSelect:
      return myCodecFlush(g);
    case kImageCodecSetTimeCodeSelect:
      return myCodecSetTimeCode(g, Arg<const TimeCodeDef*>(params, 0), Arg<const TimeCodeRecord*>(params, 1));
    // Equivalence means the same width and height as in the latest pre-decompress call; the format
    // is not compared.
    case kImageCodecIsImageDescriptionEquivalentSelect: {
      const ImageDescription* id = VyxImageDesc(Arg<ImageDescriptionHandle>(params, 0));
      auto* equivalent = Arg<bool*>(params, 1);
      if (id == nullptr || equivalent == nullptr) return paramErr;
      *equivalent = id->width == g->savedDescription.width && id->height == g->savedDescription.height;
      return noErr;
    }
    case kImageCodecSetTimeBaseSelect:
      return myCodecSetTimeBase(g, Arg<TimeBase>(params, 0));
    case kImageCodecRequestGammaLevelSelect:
      return myCodecRequestGammaLevel(g, Arg<Fixed>(params, 0), Arg<Fixed>(params, 1), Arg<long*>(params, 2));
    // Gives the source gamma that GetImageInfo last read in pre-decompress.
    case kImageCodecGetSourceDataGammaLevelSelect: {
      auto* level = Arg<Fixed*>(params, 0);
      if (level == nullptr) return paramErr;
      *level = g->sourceGamma;
      return noErr;
    }
    case kImageCodecGetDecompressLatencySelect:
      return myCodecGetDecompressLatency(g);
    default:
      return badComponentSelector;
  }
}

}  // namespace velko
