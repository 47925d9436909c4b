// Image descriptions, pixel formats, graphics worlds and codec sequences.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "vyximagecodec.h"
#include "vyxbytes.h"

namespace {

// Sample descriptions hold chars.
uint32_t Be32(const char* p) { return vyxbytes::Be32(reinterpret_cast<const uint8_t*>(p)); }
void PutBe32(char* p, uint32_t v) { vyxbytes::PutBe32(reinterpret_cast<uint8_t*>(p), v); }

// Atoms are recorded by offset and not by pointer, so an entry does not depend on where the
// handle's data currently lies.
struct Atom {
  size_t offset;  // of the atom header within the handle
  size_t size;    // header included
  uint32_t type;
};

// The extension atoms that lie wholly inside the description; a malformed
// atom ends the list.
bool Atoms(ImageDescriptionHandle desc, std::vector<Atom>& out) {
  out.clear();
  if (desc == nullptr || desc->data == nullptr || desc->size < Size(sizeof(ImageDescription))) return false;
  const ImageDescription* id = VyxImageDesc(desc);
  // Both the handle's real size and the size the description claims limit the walk. A claim of
  // zero or less yields an empty list, not an error.
  const size_t end = std::min<size_t>(size_t(desc->size), id->idSize > 0 ? size_t(id->idSize) : 0);
  size_t at = sizeof(ImageDescription);
  while (at + 8 <= end) {
    const uint32_t size = Be32(desc->data + at);
    // A size below 8 cannot cover its own header, and zero would keep the loop in place forever.
    // Comparing with end - at, which cannot go negative here, avoids the overflow that at + size
    // could bring.
    if (size < 8 || size > end - at) break;
    out.push_back(Atom{at, size, Be32(desc->data + at + 4)});
    at += size;
  }
  return true;
}

}  // namespace

OSErr CountImageDescriptionExtensionType(ImageDescriptionHandle desc, long idType, long* count) {
  std::vector<Atom> atoms;
  if (!Atoms(desc, atoms)) return paramErr;
  long n = 0;
  for (const Atom& a : atoms)
    if (a.type == uint32_t(idType)) ++n;
  if (count) *count = n;
  return noErr;
}

OSErr GetImageDescriptionExtension(ImageDescriptionHandle desc, Handle* extension, long idType, long index) {
  if (extension == nullptr) return paramErr;
  *extension = nullptr;
  std::vector<Atom> atoms;
  if (!Atoms(desc, atoms)) return paramErr;
  long seen = 0;
  for (const Atom& a : atoms) {
    // The short circuit counts only atoms of the wanted type, and index starts at 1: index 2 skips
    // the first match and takes the second. Zero or a negative index matches nothing.
    if (a.type != uint32_t(idType) || ++seen != index) continue;
    // The caller gets a copy of the payload without the 8-byte header and has to dispose of it, as
    // Decoder::Open does.
    return PtrToHand(desc->data + a.offset + 8, extension, Size(a.size - 8));
  }
  return -1;  // no such extension
}

OSErr AddImageDescriptionExtension(ImageDescriptionHandle desc, Handle extension, long idType) {
  std::vector<Atom> atoms;
  if (extension == nullptr || !Atoms(desc, atoms)) return paramErr;
  ImageDescription* id = VyxImageDesc(desc);
  // The new atom goes where the described data ends. Bytes the handle may hold beyond idSize are
  // overwritten or cut off by the resize.
  const size_t at = size_t(std::min<Size>(desc->size, id->idSize));
  const size_t atomSize = size_t(extension->size) + 8;
  // idSize is a signed 32-bit field, so the grown description must still fit in it.
  if (at + atomSize > 0x7FFFFFFF) return paramErr;
  SetHandleSize(desc, Size(at + atomSize));
  if (MemError() != noErr) return MemError();
  // Resizing may move the data, so the pointer taken before it can no longer be used.
  id = VyxImageDesc(desc);
  PutBe32(desc->data + at, uint32_t(atomSize));
  PutBe32(desc->data + at + 4, uint32_t(idType));
  if (extension->size > 0) std::memcpy(desc->data + at + 8, extension->data, size_t(extension->size));
  id->idSize = int32_t(at + atomSize);
  return noErr;
}

OSErr RemoveImageDescriptionExtension(ImageDescriptionHandle desc, long idType, long index) {
  std::vector<Atom> atoms;
  if (!Atoms(desc, atoms)) return paramErr;
  long seen = 0;
  for (const Atom& a : atoms) {
    if (a.type != uint32_t(idType) || ++seen != index) continue;
    ImageDescription* id = VyxImageDesc(desc);
    const size_t end = size_t(std::min<Size>(desc->size, id->idSize));
    // The atoms behind the removed one slide down over it, and the ranges may overlap. With end at
    // 130 and a 20-byte atom at 90, the 20 bytes from 110 move to 90 and idSize becomes 110.
    std::memmove(desc->data + a.offset, desc->data + a.offset + a.size, end - a.offset - a.size);
    id->idSize = int32_t(end - a.size);
    SetHandleSize(desc, id->idSize);
    return noErr;
  }
  return -1;
}

// --- Pixel formats -----------------------------------------------------------------------

namespace {
// Guards the map that Formats returns; callers must hold it for as long as they use the map or an
// iterator into it.
std::mutex g_formatLock;
std::map<OSType, ICMPixelFormatInfo>& Formats() {
  // The map is allocated once and never destroyed, so it remains usable while other static objects
  // are torn down at exit.
  static auto* formats = new std::map<OSType, ICMPixelFormatInfo>;
  return *formats;
}
}  // namespace

OSErr ICMSetPixelFormatInfo(OSType pixelFormat, const ICMPixelFormatInfo* info) {
  if (info == nullptr || info->size < 4) return paramErr;
  std::lock_guard<std::mutex> g(g_formatLock);
  ICMPixelFormatInfo copy{};
  // The caller's size field limits the copy, so a shorter structure is accepted and its absent
  // trailing fields read as zero. A longer one is cut to the fields known here.
  std::memcpy(&copy, info, std::min<size_t>(sizeof copy, size_t(info->size)));
  Formats()[pixelFormat] = copy;
  return noErr;
}

// An unregistered format gives paramErr, which VyxNaturalRowBytes takes as the cue for its default
// of four bytes a pixel.
OSErr ICMGetPixelFormatInfo(OSType pixelFormat, ICMPixelFormatInfo* info) {
  if (info == nullptr) return paramErr;
  std::lock_guard<std::mutex> g(g_formatLock);
  auto it = Formats().find(pixelFormat);
  if (it == Formats().end()) return paramErr;
  *info = it->second;
  return noErr;
}

// --- Graphics worlds ---------------------------------------------------------------------

struct GWorldRecord {
  PixMap pm;
  void* own = nullptr;
  bool onScreen = false;
};

long VyxNaturalRowBytes(OSType f, long width) {
  switch (f) {
    case k32ARGBPixelFormat:
    case VyxFourCC("raw "):
    case VyxFourCC("BGRA"):
    case VyxFourCC("RGBA"):
    case VyxFourCC("R10k"):
    case VyxFourCC("R10g"):
    case VyxFourCC("n302"):
    case VyxFourCC("r408"):
    case VyxFourCC("v216"):
      return 4 * width;
    case VyxFourCC("2vuy"):
    case VyxFourCC("yuvs"):
      return 2 * width;
    case VyxFourCC("b64a"):
      return 8 * width;
    case VyxFourCC("r4fl"):
      return 16 * width;
    case VyxFourCC("v210"):
      // v210 rows come in blocks of 48 pixels and 128 bytes, rounded up: width 1920 gives 40
      // blocks or 5120 bytes, and 1280 gives 27 blocks or 3456 bytes.
      return (width + 47) / 48 * 128;
    default: {
      ICMPixelFormatInfo info{};
      // A registered format is sized from the bits of its first plane, rounded up to whole bytes:
      // three pixels of 10 bits make 30 bits, hence 4 bytes.
      if (ICMGetPixelFormatInfo(f, &info) == noErr && info.bitsPerPixel[0] > 0)
        return (width * info.bitsPerPixel[0] + 7) / 8;
      return 4 * width;
    }
  }
}

OSErr QTNewGWorldFromPtr(GWorldPtr* out, OSType pixelFormat, const Rect* bounds, void*, void*, uint32_t,
                         void* baseAddr, long rowBytes) {
  if (out == nullptr || bounds == nullptr) return paramErr;
  *out = nullptr;
  const long w = long(bounds->right) - bounds->left, h = long(bounds->bottom) - bounds->top;
  if (w <= 0 || h <= 0) return paramErr;
  auto* world = new GWorldRecord;
  world->pm.bounds = *bounds;
  world->pm.pixelFormat = pixelFormat;
  // Format values below 64 are taken as the depth itself, so 24 stays 24. Four-character codes are
  // far larger and get 32, whatever they really use per pixel.
  world->pm.pixelSize = int16_t(pixelFormat < 64 ? pixelFormat : 32);
  // Without a base address the world allocates zeroed pixels and can work out the row size itself.
  // With the caller's memory the stride cannot be guessed, so it has to be given.
  if (baseAddr == nullptr) {
    if (rowBytes <= 0) rowBytes = VyxNaturalRowBytes(pixelFormat, w);
    world->own = std::calloc(size_t(rowBytes) * size_t(h), 1);
    if (world->own == nullptr) {
      delete world;
      return memFullErr;
    }
    baseAddr = world->own;
  } else if (rowBytes <= 0) {
    delete world;
    return paramErr;
  }
  world->pm.baseAddr = baseAddr;
  world->pm.rowBytes = rowBytes;
  *out = world;
  return noErr;
}

OSErr QTNewGWorld(GWorldPtr* out, OSType pixelFormat, const Rect* bounds, void* cTable, void* device,
                  uint32_t flags) {
  return QTNewGWorldFromPtr(out, pixelFormat, bounds, cTable, device, flags, nullptr, 0);
}

void DisposeGWorld(GWorldPtr world) {
  if (world == nullptr) return;
  // Only memory allocated by the world is released; for caller-supplied pixels own is null and
  // free does nothing.
  std::free(world->own);
  delete world;
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) { return world ? &world->pm : nullptr; }
void VyxSetPortOnScreen(CGrafPtr port, bool onScreen) {
  if (port) port->onScreen = onScreen;
}
// A missing port counts as offscreen, the same as one never marked by VyxSetPortOnScreen.
bool VyxPortIsOffscreen(CGrafPtr port) { return port == nullptr || !port->onScreen; }
Ptr GetPixBaseAddr(PixMapHandle pm) { return pm ? static_cast<Ptr>(pm->baseAddr) : nullptr; }
long GetPixRowBytes(PixMapHandle pm) { return pm ? pm->rowBytes : 0; }
Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
  if (port && bounds) *bounds = port->pm.bounds;
  return bounds;
}

// --- Sequences ---------------------------------------------------------------------------

namespace {

// Serves both directions, with compress telling them apart; the calls meant for one direction
// refuse the other with paramErr. The map entry is the lasting state, and each frame call builds
// its parameter block from it.
struct Sequence {
  bool compress = false;
  ComponentInstance codec = 0;
  bool ownsCodec = false;
  ImageDescriptionHandle desc = nullptr;  // the caller's (compression) or our copy
  // A copy of the port's PixMap taken at the start, but its base address still points at the
  // port's pixels, so the graphics world must outlive the sequence.
  PixMap dst{};
  long maxSize = 0;
  CodecQ spatial = 0, temporal = 0;
  CodecQ accuracy = 0;
  std::vector<char> frame;  // the decompressor's own copy of each frame
  // Copies of asynchronous frames, kept until each frame is reported done.
  struct PendingFrame {
    ICMCompletionProcRecordPtr completion;
    std::unique_ptr<char[]> data;
    ICMFrameTimeRecord time;
  };
  // A list, because the codec receives a pointer to the time record inside a node, and that
  // address must hold while other frames are added or removed.
  std::list<PendingFrame> pending;
  CGrafPtr port = nullptr, finalPort = nullptr;
  Rect srcRect{};
  MatrixRecord matrix{};
  bool hasMatrix = false;
  int16_t mode = 0;
  void* mask = nullptr;
  CodecFlags flags = 0, callerFlags = 0;
  // Conditions to report with the next frame only; RunFrame clears them once they are passed on.
  CodecFlags nextConditions = 0;
  int32_t frameNumber = 0;
  int lockCount = 0;
  TimeBase timeBase = nullptr;
};

// Guards the sequence map, its entries and g_nextSeq. It is not recursive and must be released
// before a codec or a completion is called, since either may come back into these functions.
std::mutex g_seqLock;
std::map<ImageSequence, Sequence>& Sequences() {
  static auto* s = new std::map<ImageSequence, Sequence>;
  return *s;
}
// Numbering starts at 1 because the Begin calls set the identifier to 0 until they succeed.
ImageSequence g_nextSeq = 1;

Component FindCodec(OSType type, CodecType cType) {
  const ComponentDescription cd{type, cType, 0, 0, 0};
  return FindNextComponent(0, &cd);
}

}  // namespace

OSErr GetMaxCompressionSize(PixMapHandle src, const Rect* srcRect, int16_t colorDepth, CodecQ quality,
                            CodecType cType, CompressorComponent codec, long* size) {
  if (src == nullptr || size == nullptr) return paramErr;
  ComponentInstance ci = 0;
  bool own = false;
  const ComponentDescription any{};
  ComponentDescription cd = any;
  // codec may be an open instance, which is used as it is and left open, or a component, which is
  // opened for this one question and closed again. Anything else falls back to the first
  // compressor for cType.
  if (codec != 0 && VyxComponentOfInstance(codec) != 0) {
    ci = codec;
  } else {
    const Component c = (codec != 0 && GetComponentInfo(codec, &cd, nullptr, nullptr, nullptr) == noErr)
                            ? codec
                            : FindCodec(compressorComponentType, cType);
    if (c == 0) return noCodecErr;
    if (OpenAComponent(c, &ci) != noErr) return codecOpenErr;
    own = true;
  }
  const Rect r = srcRect ? *srcRect : src->bounds;
  const ComponentResult e =
      VyxCallComponent(ci, kImageCodecGetMaxCompressionSizeSelect, src, &r, colorDepth, quality, size);
  if (own) CloseComponent(ci);
  return OSErr(e);
}

OSErr CompressSequenceBegin(ImageSequence* seqID, PixMapHandle src, PixMapHandle, const Rect* srcRect, const Rect*,
                            int16_t colorDepth, CodecType cType, ImageCompressorComponent codec,
                            CodecQ spatialQuality, CodecQ temporalQuality, long, void*, CodecFlags,
                            ImageDescriptionHandle desc) {
  if (seqID == nullptr || src == nullptr || desc == nullptr) return paramErr;
  *seqID = 0;
  Sequence s;
  s.compress = true;
  s.spatial = spatialQuality;
  s.temporal = temporalQuality;
  if (codec != 0 && VyxComponentOfInstance(codec) != 0) {
    s.codec = codec;
  } else {
    const Component c = FindCodec(compressorComponentType, cType);
    if (c == 0) return noCodecErr;
    if (OpenAComponent(c, &s.codec) != noErr) return codecOpenErr;
    s.ownsCodec = true;
  }
  const Rect r = srcRect ? *srcRect : src->bounds;
  const ComponentResult e =
      VyxCallComponent(s.codec, kImageCodecGetMaxCompressionSizeSelect, src, &r, colorDepth, spatialQuality, &s.maxSize);
  // A compressor without a usable maximum is refused, as maxSize later becomes the buffer size
  // promised to it for each frame. An instance supplied by the caller is never closed on the error
  // paths.
  if (e != noErr || s.maxSize <= 0) {
    if (s.ownsCodec) CloseComponent(s.codec);
    return e != noErr ? OSErr(e) : OSErr(codecErr);
  }
  // The caller's handle is cut or grown to a bare description and cleared, so extensions from an
  // earlier use are gone before the compressor sees it in its PreCompress call.
  SetHandleSize(desc, sizeof(ImageDescription));
  if (MemError() != noErr) {
    if (s.ownsCodec) CloseComponent(s.codec);
    return MemError();
  }
  ImageDescription* id = VyxImageDesc(desc);
  std::memset(id, 0, sizeof *id);
  ComponentDescription cd{};
  GetComponentInfo(VyxComponentOfInstance(s.codec), &cd, nullptr, nullptr, nullptr);
  id->idSize = sizeof(ImageDescription);
  id->cType = cType;
  id->vendor = int32_t(cd.componentManufacturer);
  id->spatialQuality = spatialQuality;
  id->temporalQuality = temporalQuality;
  id->width = int16_t(r.right - r.left);
  id->height = int16_t(r.bottom - r.top);
  // Resolutions are 16.16 fixed point, so this is 72 dots per inch.
  id->hRes = id->vRes = 72 << 16;
  id->frameCount = 1;
  id->depth = colorDepth;
  id->clutID = -1;
  // Borrowed, not copied: CompressSequenceFrame writes into it after each frame, so the caller
  // must keep the handle until the sequence has ended.
  s.desc = desc;
  CodecCapabilities caps{};
  CodecCompressParams pre{};
  pre.imageDescription = desc;
  pre.srcPixMap = *src;
  pre.capabilities = &caps;
  pre.spatialQuality = spatialQuality;
  pre.temporalQuality = temporalQuality;
  const ComponentResult pe = VyxCallComponent(s.codec, kImageCodecPreCompressSelect, &pre);
  // A compressor that does not implement this optional step answers badComponentSelector, which is
  // no failure.
  if (pe != noErr && pe != badComponentSelector) {
    if (s.ownsCodec) CloseComponent(s.codec);
    return OSErr(pe);
  }
  // The sequence is published only once it is complete, so no other thread can find it half set
  // up.
  std::lock_guard<std::mutex> g(g_seqLock);
  *seqID = g_nextSeq++;
  Sequences()[*seqID] = std::move(s);
  return noErr;
}

OSErr CompressSequenceFrame(ImageSequence seqID, PixMapHandle src, const Rect*, CodecFlags, Ptr data,
                            long* dataSize, uint8_t* similarity, void*) {
  if (src == nullptr || data == nullptr) return paramErr;
  CodecCompressParams p{};
  ComponentInstance codec;
  {
    std::lock_guard<std::mutex> g(g_seqLock);
    auto it = Sequences().find(seqID);
    if (it == Sequences().end() || !it->second.compress) return paramErr;
    codec = it->second.codec;
    p.imageDescription = it->second.desc;
    // The compressor is told it may write this many bytes, so the caller's buffer must be at least
    // as large as the size from GetMaxCompressionSize.
    p.bufferSize = it->second.maxSize;
    p.spatialQuality = it->second.spatial;
    p.temporalQuality = it->second.temporal;
  }
  p.sequence = seqID;
  p.srcPixMap = *src;
  p.data = data;
  // The frame is sent as a single band, which is therefore both the first and the last.
  p.conditionFlags = codecConditionFirstBand | codecConditionLastBand;
  const ComponentResult e = VyxCallComponent(codec, kImageCodecBandCompressSelect, &p);
  if (e != noErr) return OSErr(e);
  // The reported size is checked against the promised buffer before it reaches the caller or the
  // description.
  if (p.dataSize < 0 || p.dataSize > p.bufferSize) return codecSizeErr;
  if (dataSize) *dataSize = p.dataSize;
  if (similarity) *similarity = p.similarity;
  if (ImageDescription* id = VyxImageDesc(p.imageDescription)) id->dataSize = int32_t(p.dataSize);
  return noErr;
}

namespace {

bool ListHolds(Handle list, OSType format) {
  // The list ends at a zero entry or at the end of the handle, whichever comes first, so a list
  // without a terminator works too.
  const size_t n = size_t(list->size) / sizeof(OSType);
  const auto* types = reinterpret_cast<const OSType*>(list->data);
  for (size_t i = 0; i < n && types[i] != 0; ++i)
    if (types[i] == format) return true;
  return false;
}

// Opens c and asks it whether it draws the destination; 0 when it declines.
ComponentInstance Negotiate(Component c, ImageDescriptionHandle desc, const Sequence& s, OSErr* err) {
  ComponentInstance ci = 0;
  if (OpenAComponent(c, &ci) != noErr) {
    *err = codecOpenErr;
    return 0;
  }
  CodecCapabilities caps{};
  CodecDecompressParams p{};
  p.imageDescription = desc;
  p.dstPixMap = s.dst;
  p.accuracy = s.accuracy;
  p.capabilities = &caps;
  p.port = s.port;
  p.finalDestinationPort = s.finalPort;
  p.srcRect = s.srcRect;
  p.dstRect = s.dst.bounds;
  // This points into the Sequence that Begin is still building, so it holds for this call only.
  // RunFrame passes the address of the stored copy instead.
  p.matrix = s.hasMatrix ? const_cast<MatrixRecord*>(&s.matrix) : nullptr;
  p.transferMode = s.mode;
  p.maskRegion = s.mask;
  p.callerFlags = s.callerFlags;
  p.conditionFlags = codecConditionFirstFrame | codecConditionNewDestination | codecConditionNewSrcRect |
                     codecConditionNewDepth | codecConditionNewAccuracy | codecConditionNewTransform;
  const ComponentResult e = VyxCallComponent(ci, kImageCodecPreDecompressSelect, &p);
  // A codec without a PreDecompress step is taken to accept the destination. One that answers
  // noErr is then judged by its list if it gives one, so success alone is not enough when the
  // format is missing from it.
  bool accepts = e == noErr || e == badComponentSelector;
  if (e == noErr && p.wantedDestinationPixelTypes != nullptr && p.wantedDestinationPixelTypes->data != nullptr)
    accepts = ListHolds(p.wantedDestinationPixelTypes, s.dst.pixelFormat);
  if (!accepts) {
    *err = e != noErr ? OSErr(e) : OSErr(noCodecErr);
    CloseComponent(ci);
    return 0;
  }
  // A codec that draws on worker threads hands over its work function now.
  ComponentMPWorkFunctionUPP work = nullptr;
  void* workGlobals = nullptr;
  // The result is ignored because codecs without worker threads reject the selector, and the
  // returned function is not used here.
  VyxCallComponent(ci, kComponentGetMPWorkFunctionSelect, &work, &workGlobals);
  return ci;
}

OSErr Begin(ImageSequence* seqID, ImageDescriptionHandle desc, CGrafPtr port, const Rect* srcRect, void* matrix,
            int16_t mode, void* mask, CodecFlags flags, CodecQ accuracy, DecompressorComponent codec) {
  if (seqID == nullptr || desc == nullptr || port == nullptr || VyxImageDesc(desc) == nullptr ||
      desc->size < Size(sizeof(ImageDescription)))
    return paramErr;
  *seqID = 0;
  const CodecType cType = VyxImageDesc(desc)->cType;
  Sequence s;
  s.dst = *GetGWorldPixMap(port);
  s.port = s.finalPort = port;
  s.accuracy = accuracy;
  s.mode = mode;
  s.mask = mask;
  s.flags = flags;
  if (srcRect) {
    s.srcRect = *srcRect;
  } else {
    s.srcRect = Rect{0, 0, VyxImageDesc(desc)->height, VyxImageDesc(desc)->width};
  }
  if (matrix) {
    s.matrix = *static_cast<const MatrixRecord*>(matrix);
    s.hasMatrix = true;
  }
  s.desc = desc;
  // HandToHand replaces the handle in s.desc with a copy, so the sequence no longer depends on the
  // caller's description.
  if (HandToHand(&s.desc) != noErr) return memFullErr;
  OSErr err = noCodecErr;
  const bool anyCodec = codec == 0 || codec == bestSpeedCodec || codec == bestFidelityCodec;
  if (!anyCodec) {
    // Given an open instance, its component is looked up and opened anew, so the sequence always
    // has an instance of its own and the caller's stays untouched.
    s.codec = Negotiate(VyxComponentOfInstance(codec) ? VyxComponentOfInstance(codec) : codec, s.desc, s, &err);
  } else {
    const ComponentDescription cd{decompressorComponentType, cType, 0, 0, 0};
    // Decompressors of this type are tried in registration order as FindNextComponent returns
    // them, until one accepts. If none does, err holds the reason given by the last.
    for (Component c = FindNextComponent(0, &cd); c != 0 && s.codec == 0; c = FindNextComponent(c, &cd))
      s.codec = Negotiate(c, s.desc, s, &err);
  }
  if (s.codec == 0) {
    DisposeHandle(s.desc);
    return err;
  }
  s.ownsCodec = true;
  s.nextConditions = codecConditionFirstFrame | codecConditionNewDestination;
  std::lock_guard<std::mutex> g(g_seqLock);
  *seqID = g_nextSeq++;
  Sequences()[*seqID] = std::move(s);
  return noErr;
}

OSErr RunFrame(ImageSequence seqID, Ptr data, long dataSize, CodecFlags inFlags, CodecFlags* outFlags,
               ICMCompletionProcRecordPtr completion, const ICMFrameTimeRecord* frameTime,
               const ICMFrameTimeInfo* syncTime) {
  if (data == nullptr || dataSize <= 0) return paramErr;
  CodecDecompressParams p{};
  ICMFrameTimeRecord timeCopy{};
  ICMFrameTimeInfo syncCopy{};
  CodecCapabilities caps{};
  ComponentInstance codec;
  {
    std::lock_guard<std::mutex> g(g_seqLock);
    auto it = Sequences().find(seqID);
    if (it == Sequences().end() || it->second.compress) return paramErr;
    Sequence& s = it->second;
    // The codec may write into what it is given: never the caller's bytes.
    Ptr copy;
    // Frames with a completion may be read after this call returns, so each gets its own copy,
    // which ICMDecompressComplete releases. Frames without one share s.frame, which the next such
    // frame overwrites, so the codec must finish with it before returning.
    if (completion != nullptr) {
      std::unique_ptr<char[]> own(new (std::nothrow) char[size_t(dataSize)]);
      if (!own) return memFullErr;
      std::memcpy(own.get(), data, size_t(dataSize));
      copy = own.get();
      // Moving the pointer into the list does not move the bytes, so copy remains valid.
      s.pending.push_back(Sequence::PendingFrame{completion, std::move(own), ICMFrameTimeRecord{}});
      if (frameTime) {
        s.pending.back().time = *frameTime;
        p.frameTime = &s.pending.back().time;
      }
    } else {
      s.frame.assign(data, data + dataSize);
      copy = s.frame.data();
    }
    codec = s.codec;
    p.imageDescription = s.desc;
    p.data = copy;
    p.bufferSize = dataSize;
    p.dstPixMap = s.dst;
    p.accuracy = s.accuracy;
    // The first frame is number 1.
    p.frameNumber = ++s.frameNumber;
    // The first frame after Begin also carries the first-frame and new-destination conditions; the
    // second has only the two band flags and whatever the caller adds.
    p.conditionFlags = codecConditionFirstBand | codecConditionLastBand | s.nextConditions | inFlags;
    s.nextConditions = 0;
    p.callerFlags = s.callerFlags;
    p.capabilities = &caps;
    p.completionProcRecord = completion;
    p.port = s.port;
    p.finalDestinationPort = s.finalPort;
    p.srcRect = s.srcRect;
    p.dstRect = s.dst.bounds;
    p.matrix = s.hasMatrix ? &s.matrix : nullptr;
    p.transferMode = s.mode;
    p.maskRegion = s.mask;
    // Reached only without a completion. The copy on the stack is enough then, as it lasts for the
    // duration of the codec call.
    if (frameTime && p.frameTime == nullptr) {
      timeCopy = *frameTime;
      p.frameTime = &timeCopy;
    }
    if (syncTime) {
      syncCopy = *syncTime;
      p.syncFrameTime = &syncCopy;
    }
  }
  p.sequence = seqID;
  if (outFlags) *outFlags = 0;
  // The lock is already released. A codec may report completion from inside this call, as
  // BandDecompress in foreigncodecs.cpp does, and ICMDecompressComplete takes the same mutex, so
  // holding it would deadlock.
  return OSErr(VyxCallComponent(codec, kImageCodecBandDecompressSelect, &p));
}

}  // namespace

OSErr DecompressSequenceBegin(ImageSequence* seqID, ImageDescriptionHandle desc, CGrafPtr port, void*,
                              const Rect* srcRect, void* matrix, int16_t mode, void* mask, CodecFlags flags,
                              CodecQ accuracy, DecompressorComponent codec) {
  return Begin(seqID, desc, port, srcRect, matrix, mode, mask, flags, accuracy, codec);
}

// Passing no completion selects the shared buffer in RunFrame, which is why the codec has to be
// done with the data on return.
OSErr DecompressSequenceFrameNow(ImageSequence seqID, Ptr data, long dataSize, CodecFlags inFlags, CodecFlags* outFlags,
                                 void*) {
  return RunFrame(seqID, data, dataSize, inFlags, outFlags, nullptr, nullptr, nullptr);
}

OSErr DecompressSequenceFrameWhen(ImageSequence seqID, Ptr data, long dataSize, CodecFlags inFlags,
                                  CodecFlags* outFlags, ICMCompletionProcRecordPtr asyncCompletionProc,
                                  const ICMFrameTimeRecord* frameTime) {
  return RunFrame(seqID, data, dataSize, inFlags, outFlags, asyncCompletionProc, frameTime, nullptr);
}

OSErr DecompressSequenceFrameAt(ImageSequence seqID, Ptr data, long dataSize, CodecFlags inFlags,
                                const ICMFrameTimeInfo* syncFrameTime) {
  return RunFrame(seqID, data, dataSize, inFlags, nullptr, nullptr, nullptr, syncFrameTime);
}

OSErr ICMDecompressComplete(ImageSequence seqID, OSErr err, int16_t flag, ICMCompletionProcRecordPtr onlyThisOne) {
  // Declared outside the locked block so that the frame's bytes survive the completion call and
  // are freed on return, without the lock held.
  std::unique_ptr<char[]> done;
  {
    std::lock_guard<std::mutex> g(g_seqLock);
    auto it = Sequences().find(seqID);
    if (it != Sequences().end()) {
      Sequence& s = it->second;
      if (flag & codecCompletionUnlockBits) s.lockCount = std::max(0, s.lockCount - 1);
      for (auto f = s.pending.begin(); f != s.pending.end(); ++f) {
        // Frames are matched by completion record, and the first match is the oldest. Several
        // frames that share one record are thus released in the order they were queued.
        if (f->completion != onlyThisOne) continue;
        done = std::move(f->data);
        // The frame's time record goes with the list node, so a codec must not read p->frameTime
        // once it has reported completion.
        s.pending.erase(f);
        break;
      }
    }
  }
  // Runs without the lock, so the completion may queue another frame. It is also called when the
  // sequence is no longer in the map, as can happen while CDSequenceEnd closes the codec.
  if (onlyThisOne && onlyThisOne->completionProc)
    onlyThisOne->completionProc(err, flag, onlyThisOne->completionRefCon);
  return noErr;
}

// Only a count is kept; no memory is pinned. ICMSequenceUnlockBits and a completion with
// codecCompletionUnlockBits both lower it, and neither takes it below zero.
OSErr ICMSequenceLockBits(ImageSequence seqID, PixMap*, long) {
  std::lock_guard<std::mutex> g(g_seqLock);
  auto it = Sequences().find(seqID);
  if (it == Sequences().end() || it->second.compress) return paramErr;
  ++it->second.lockCount;
  return noErr;
}

OSErr ICMSequenceUnlockBits(ImageSequence seqID, long) {
  std::lock_guard<std::mutex> g(g_seqLock);
  auto it = Sequences().find(seqID);
  if (it == Sequences().end() || it->second.compress) return paramErr;
  it->second.lockCount = std::max(0, it->second.lockCount - 1);
  return noErr;
}

int VyxSequenceLockCount(ImageSequence seqID) {
  std::lock_guard<std::mutex> g(g_seqLock);
  auto it = Sequences().find(seqID);
  return it == Sequences().end() ? 0 : it->second.lockCount;
}

// Returns 0 for unknown and for compression sequences alike. The instance still belongs to the
// sequence and must not be closed by the caller.
ComponentInstance VyxSequenceDecompressor(ImageSequence seqID) {
  std::lock_guard<std::mutex> g(g_seqLock);
  auto it = Sequences().find(seqID);
  return it == Sequences().end() || it->second.compress ? 0 : it->second.codec;
}

OSErr VyxSetSequencePorts(ImageSequence seqID, CGrafPtr port, CGrafPtr finalDestinationPort, CodecFlags callerFlags) {
  std::lock_guard<std::mutex> g(g_seqLock);
  auto it = Sequences().find(seqID);
  if (it == Sequences().end() || it->second.compress) return paramErr;
  it->second.port = port;
  it->second.finalPort = finalDestinationPort;
  it->second.callerFlags = callerFlags;
  // Added to the pending conditions, so a first-frame flag not yet delivered is kept.
  it->second.nextConditions |= codecConditionNewDestination;
  return noErr;
}

OSErr SetDSequenceTimeBase(ImageSequence seqID, TimeBase base) {
  ComponentInstance codec;
  {
    std::lock_guard<std::mutex> g(g_seqLock);
    auto it = Sequences().find(seqID);
    if (it == Sequences().end() || it->second.compress) return paramErr;
    it->second.timeBase = base;
    codec = it->second.codec;
  }
  const ComponentResult e = VyxCallComponent(codec, kImageCodecSetTimeBaseSelect, base);
  // Codecs with no use for a time base reject the selector, as those in foreigncodecs.cpp do, and
  // that counts as success.
  return e == badComponentSelector ? OSErr(noErr) : OSErr(e);
}

OSErr SetDSequenceTimeCode(ImageSequence seqID, void* timeCodeFormat, void* timeCodeTime) {
  const ComponentInstance codec = VyxSequenceDecompressor(seqID);
  if (codec == 0) return paramErr;
  const ComponentResult e = VyxCallComponent(codec, kImageCodecSetTimeCodeSelect, timeCodeFormat, timeCodeTime);
  return e == badComponentSelector ? OSErr(noErr) : OSErr(e);
}

OSErr CDSequenceEnd(ImageSequence seqID) {
  Sequence s;
  {
    std::lock_guard<std::mutex> g(g_seqLock);
    auto it = Sequences().find(seqID);
    if (it == Sequences().end()) return paramErr;
    // The entry is taken out under the lock and torn down outside it, because closing the codec
    // may call back into this code.
    s = std::move(it->second);
    Sequences().erase(it);
  }
  // The codec is closed before the description is disposed of and before s drops its frame copies,
  // so data it may still be reading stays alive until it has stopped.
  if (s.ownsCodec) CloseComponent(s.codec);
  // A compression sequence only borrowed its description, so that one is left to the caller.
  if (!s.compress) DisposeHandle(s.desc);
  return noErr;
}
