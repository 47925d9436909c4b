// Foreign sources: decoded through the system's decompressors into one of
// ten intermediate frame buffers, which the record then describes.
#include <cstdlib>
#include <cstring>
#include <new>

#include "foreignframes.h"
#include "frameutils.h"
#include "qtsequences.h"
#include "qtutilities.h"
#include "velko.h"
#include "videooutput.h"
#include "vyxmuxer.h"

namespace velko {

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

// The four ProRes 422 codes are left out because SourceNeedsForeignConversion decides those by
// canDoProRes.
const OSType kForeign[] = {F("AVDJ"), F("AVdn"), F("AVdv"), F("CFHD"), F("REDC"), F("Shr3"), F("Shr6"), F("ai12"),
                           F("ai13"), F("ai15"), F("ai16"), F("ai1p"), F("ai1q"), F("ai52"), F("ai53"), F("ai55"),
                           F("ai56"), F("ai5p"), F("ai5q"), F("ap4h"), F("dv5n"), F("dv5p"), F("dvc "), F("dvcp"),
                           F("dvh5"), F("dvh6"), F("dvhp"), F("dvpp"), F("jpeg"), F("mjpa"), F("mx3n"), F("mx3p"),
                           F("mx4n"), F("mx4p"), F("mx5n"), F("mx5p"), F("rle "), F("tga "), F("tiff")};

bool OneOf(OSType t, std::initializer_list<OSType> list) {
  for (OSType x : list)
    if (x == t) return true;
  return false;
}

bool IsProRes422(OSType t) { return OneOf(t, {F("apch"), F("apcn"), F("apco"), F("apcs")}); }

// The tests run from special to general, so their order matters. For 'ap4h', mode 'R10k' gives
// 'n302', 'raw ' gives 'raw ', '2vuy' gives '2vuy' and other modes give 'v210'. modeIsYUV is
// written in the first branch alone; otherwise the caller's value stands.
OSType IntermediateFormat(OSType source, OSType mode, uint8_t* modeIsYUV) {
  if (OneOf(source, {F("REDC"), F("rle "), F("tga "), F("tiff"), F("raw ")})) {
    *modeIsYUV = mode == F("v210") || mode == F("2vuy");
    return F("raw ");
  }
  if (OneOf(mode, {F("R10g"), F("R10k"), F("n302")}) && source == F("ap4h")) return F("n302");
  if (mode == F("raw ") && OneOf(source, {F("AVdn"), F("CFHD"), F("ap4h")})) return F("raw ");
  if (OneOf(source, {F("CFHD"), F("ai12"), F("ai13"), F("ai15"), F("ai16"), F("ai1p"), F("ai1q"), F("ai52"),
                     F("ai53"), F("ai55"), F("ai56"), F("ai5p"), F("ai5q"), F("ap4h")}) ||
      IsProRes422(source))
    return mode == F("2vuy") ? F("2vuy") : F("v210");
  return F("2vuy");
}

}  // namespace

bool SourceNeedsForeignConversion(const CodecGlobals* g, OSType type) {
  if (IsProRes422(type)) return !g->canDoProRes;
  for (OSType t : kForeign)
    if (t == type) return true;
  return false;
}

bool Is24BitRaw(const ImageDescription* id) { return id->cType == F("raw ") && id->depth == 24; }

bool CanDoForeignConversion(CodecGlobals* g, OSType subtype) {
  VideoOutputObject* vo = GetVideOutPtr(g);
  QLW::Mux::Brisa::Muxer* m = vo ? vo->Muxer() : nullptr;
  return m != nullptr && m->CanDoCodec(subtype, 0);
}

OSType GetForeignIntermediatePixelType(const CodecGlobals* g, const CodecDecompressParams* p) {
  const OSType s = g->subtype;
  if (OneOf(s, {k32ARGBPixelFormat, F("2vuy"), F("R10g"), F("R10k"), F("raw "), F("v210")})) return s;
  if (s == F("ap4h") || IsProRes422(s)) return F("v210");
  return p->dstPixMap.pixelFormat;
}

// Slots with no memory yet count as available too, since GetForeignFrameBuffer can fill them.
int AvailableForeignFrameBuffers(const CodecGlobals* g) {
  int n = 0;
  for (const ForeignSrcBuffStatus& e : g->foreign)
    if (!e.inUse) ++n;
  return n;
}

// Finds the buffer by its pixel address and just marks it idle. Memory, graphics world and open
// sequence stay for the next frame.
int ReleaseForeignFrameBuffer(CodecGlobals* g, const uint8_t* data) {
  for (ForeignSrcBuffStatus& e : g->foreign) {
    if (e.data == nullptr || e.data != data) continue;
    e.inUse = false;
    return 0;
  }
  return -1;
}

// The entry is filled in only after both the memory and the graphics world exist, so a failure
// leaves it as it was.
OSErr AllocForeignFrameBuffer(CodecGlobals*, ForeignSrcBuffStatus* e, OSType format, uint32_t width, uint32_t height,
                              uint32_t rowBytes) {
  if (e == nullptr) return memFullErr;
  const size_t size = size_t(rowBytes) * height;
  auto* data = static_cast<uint8_t*>(std::calloc(size, 1));
  if (data == nullptr) return memFullErr;
  const Rect rect{0, 0, int16_t(height), int16_t(width)};
  OSType qtFormat = format;
  // 'raw ' goes to QuickTime as 32-bit ARGB; the other formats are registered before a graphics
  // world is made in them.
  if (format == F("raw ")) qtFormat = k32ARGBPixelFormat;
  else QTCompSequence::RegisterPixelFormat(format);
  GWorldPtr world = nullptr;
  const OSErr err = QTNewGWorldFromPtr(&world, qtFormat, &rect, nullptr, nullptr, 0, data, long(rowBytes));
  if (err != noErr || world == nullptr) {
    DisposeGWorld(world);
    std::free(data);
    return err != noErr ? err : OSErr(memFullErr);
  }
  e->data = data;
  e->length = uint32_t(size);
  e->world = world;
  return noErr;
}

// The sequence draws into the graphics world and the world points at the pixel memory, so they are
// torn down in that order. The slot's index is left alone.
void DisposeForeignFrameBuffer(CodecGlobals* g, ForeignSrcBuffStatus* e) {
  CloseCodecSequence(g, &e->sequence);
  DisposeGWorld(e->world);
  std::free(e->data);
  delete[] e->ancillary;
  e->data = nullptr;
  e->length = 0;
  e->world = nullptr;
  e->sequence = 0;
  e->inUse = false;
  e->ancillary = nullptr;
}

ForeignSrcBuffStatus* GetForeignFrameBuffer(CodecGlobals* g, OSType format, uint32_t width, uint32_t height,
                                            uint32_t rowBytes) {
  const uint64_t size = uint64_t(rowBytes) * height;
  // The product is formed in 64 bits, so a size that would not fit the 32-bit length is refused
  // instead of wrapping to a small one.
  if (size == 0 || size > 0xFFFFFFFFu) return nullptr;
  for (ForeignSrcBuffStatus& e : g->foreign) {
    if (e.inUse) continue;
    if (e.data != nullptr && e.length >= size) {
      e.inUse = true;
      return &e;
    }
    // An idle buffer that is too small is replaced in place, which also closes the sequence that
    // was drawing into it.
    if (e.data != nullptr) DisposeForeignFrameBuffer(g, &e);
    if (AllocForeignFrameBuffer(g, &e, format, width, height, rowBytes) != noErr) return nullptr;
    e.inUse = true;
    return &e;
  }
  return nullptr;
}

// Begins the sequence once per buffer and keeps it in the entry. An answer of 0 means no sequence
// could be begun; the next frame in this buffer then tries again.
ImageSequence GetForeignSequence(CodecGlobals*, ForeignSrcBuffStatus* e, const CodecDecompressParams* p,
                                 uint32_t width, uint32_t height) {
  if (e->sequence != 0) return e->sequence;
  ImageDescriptionHandle copy = p->imageDescription;
  // HandToHand puts a new handle in copy. The size is changed and the handle disposed below, so it
  // must not be the caller's own description.
  if (copy == nullptr || HandToHand(&copy) != noErr || copy == p->imageDescription) return 0;
  VyxImageDesc(copy)->width = int16_t(width);
  VyxImageDesc(copy)->height = int16_t(height);
  const OSType source = VyxImageDesc(copy)->cType;
  // These DV types decode at highest quality whatever accuracy the caller asked for.
  const CodecQ accuracy =
      OneOf(source, {F("dv5n"), F("dv5p"), F("dvc "), F("dvcp"), F("dvpp")}) ? codecMaxQuality : p->accuracy;
  ImageSequence seq = 0;
  if (DecompressSequenceBegin(&seq, copy, e->world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0, accuracy,
                              bestSpeedCodec) == noErr)
    e->sequence = seq;
  DisposeHandle(copy);
  return e->sequence;
}

// A caption already in the record wins over one in the frame. Otherwise the record is first set to
// a null pair with captionPresent 0, and both change only when a pack is found.
int GetDVClosedCaptionChars(CodecGlobals*, DecompressRecord* r) {
  if (r->captionPresent && r->captionLength > 0) return -1;
  r->captionPresent = 0;
  std::memset(r->captionData, 0x80, 4);
  if (r->sourceFormat != F("dv5n") && r->sourceFormat != F("dvc ")) return -1;
  uint8_t bytes[4];
  if (FindDVClosedCaption(r->sourceData, r->sourceSize, bytes) != 0) return -1;
  r->captionPresent = 1;
  r->captionType = F("c608");
  r->captionLength = 4;
  std::memcpy(r->captionData, bytes, 4);
  return 0;
}

int16_t ConvertForeignSource(CodecGlobals* g, CodecDecompressParams* p, DecompressRecord* r) {
  VideoOutputObject* vo = GetVideOutPtr(g);
  QLW::Mux::Brisa::Muxer* m = vo ? vo->Muxer() : nullptr;
  const OSType source = r->sourceFormat;
  r->hostConversion = m != nullptr && m->CanDoHostConversion() && source == F("CFHD");
  const OSType mode = vo ? vo->settings.fourCC : F("v210");
  const OSType format = IntermediateFormat(source, mode, &r->modeIsYUV);

  uint32_t width = r->sourceWidth, height = r->sourceHeight;
  // These three types are decoded at a fixed width, whatever width the description states.
  if (source == F("dvh5")) width = 1440;
  else if (source == F("dvhp")) width = 960;
  else if (source == F("dvh6")) width = 1280;
  if (r->hostConversion) {
    // Host conversion gets a picture of twice the height and two channels: 540 source lines become
    // 1080.
    height *= 2;
    r->ioChannelCount = 2;
  }
  const uint32_t rowBytes = GetRowBytesForFormat(format, width, height, 0, 32);
  ForeignSrcBuffStatus* e = GetForeignFrameBuffer(g, format, width, height, rowBytes);
  if (e == nullptr) return memFullErr;
  // From here to the end of the function nothing returns before sourceData is set to this buffer.
  // FinishHere finds the buffer by that address, so an earlier return would leave it lent.
  r->holdsForeignBuffer = 1;

  // An 'rle ' frame may carry just the changes from the picture before it. When that picture was
  // decoded into another buffer it is copied here first, provided the sizes agree.
  if (source == F("rle ") && g->lastIndex >= 0 && g->lastIndex != e->index) {
    const ForeignSrcBuffStatus& last = g->foreign[g->lastIndex];
    if (last.length == e->length && last.data != nullptr && e->data != nullptr)
      std::memcpy(e->data, last.data, e->length);
  }
  // Must run while sourceData and sourceFormat still describe the compressed frame; both are
  // replaced below.
  GetDVClosedCaptionChars(g, r);

  const ImageSequence seq = GetForeignSequence(g, e, p, width, height);
  r->foreignSequence = seq;
  int16_t result = noErr;
  if (seq != 0) {
    result = DecompressSequenceFrameWhen(seq, p->data, p->bufferSize, 0, nullptr, nullptr, nullptr);
    g->lastIndex = e->index;
  } else {
    // Nothing can decode it: the frame fails rather than going out undecoded.
    result = noCodecErr;
  }
  // Covers whatever an earlier frame or a failed decode left in the buffer.
  if (result != noErr) makeBlackFrame(format, e->data, width, rowBytes, height, 0);

  r->ancData = nullptr;
  // The ancillary block is read from the compressed frame, not from the decoded pixels.
  const auto* frame = reinterpret_cast<const uint8_t*>(p->data);
  if (g->ancillaryOption && (source == F("ap4h") || IsProRes422(source)) && frame != nullptr && p->bufferSize > 20 &&
      (frame[20] & 1) != 0) {
    // Allocated when a buffer first needs it, then kept until the buffer is disposed. If memory
    // runs out, the frame goes on without ancillary data.
    if (e->ancillary == nullptr) e->ancillary = new (std::nothrow) uint8_t[kAncillaryBufferSize];
    if (e->ancillary != nullptr && CopyProResAncillary(frame, uint32_t(p->bufferSize), e->ancillary) > 0)
      r->ancData = e->ancillary;
  }

  // From here the record describes the decoded picture, and the video output sees no trace of the
  // source type.
  r->sourceData = e->data;
  r->sourceSize = rowBytes * height;
  r->sourceFormat = format == F("n302") ? F("R10k") : format;
  r->sourceWidth = width;
  r->sourceHeight = height;
  r->sourceRowBytes = rowBytes;
  // 'n302' is passed on as 'R10k' with the host's byte order: 0 on a little-endian host, 1 on a
  // big-endian one.
  if (format == F("n302")) r->rgbEndian = IsHostLittleEndian() ? 0 : 1;
  // A catch-up frame is decoded because the next one builds on it, but it is not meant to be seen.
  // myCodecBandDecompress completes it without output.
  if (source == F("rle ") && (p->conditionFlags & codecConditionCatchUpDiff) != 0) return kDecodedNotShown;
  return result;
}

}  // namespace velko
