/*
 * Runs image compression sequences in both directions and builds a ProRes frame compressor on top
 * of them. A compression sequence is begun for one pixel format, codec type and size;
 * CompressFrame then wraps the caller's rows in a temporary graphics world, and a failed
 * compression tears the sequence down. For decompression, one graphics world over the destination
 * lives as long as the sequence and frames are drawn into it. The frame compressor passes source
 * rows straight through or translates them into an intermediate buffer, and restarts its sequence
 * when the format or codec type differs from the running one.
 */
#include "qtsequences.h"

#include <cstring>
#include <new>
#include <vector>

namespace {
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }
const OSType k2vuy = F("2vuy"), kv210 = F("v210"), kv216 = F("v216"), kr408 = F("r408"), kr4fl = F("r4fl"),
             kRaw = F("raw "), kRawA = F("RawA"), kR10k = F("R10k"), kR10g = F("R10g"), kn302 = F("n302"),
             kb64a = F("b64a");

// Builds a Pascal string: a length byte, then the characters without a terminator. Longer text is
// cut at 31 characters, so "Qrez" gives a length byte of 4 followed by four characters.
void SetPascal(Str31 name, const char* text) {
  const size_t n = std::min<size_t>(std::strlen(text), 31);
  name[0] = uint8_t(n);
  std::memcpy(name + 1, text, n);
}
}  // namespace

// --- Compression -------------------------------------------------------------------------

QTCompSequence::~QTCompSequence() { End(); }

// Both sequence classes call this before they create a graphics world, so the services know the
// format by then. A type without an entry here is not registered and counts as success: 2vuy
// returns 0.
int16_t QTCompSequence::RegisterPixelFormat(OSType t) {
  int32_t bits = 0;
  if (t == kR10g || t == kR10k || t == kn302 || t == kRaw || t == kv216)
    bits = 32;
  else if (t == kr4fl)
    bits = 128;
  else if (t == kv210)
    bits = 20;
  if (bits == 0) return 0;
  ICMPixelFormatInfo info{};
  info.size = 100;
  info.bitsPerPixel[0] = bits;
  info.defaultGammaLevel = Fixed(0xFFFFFFFF);
  return ICMSetPixelFormatInfo(t, &info);
}

// Supplies the depth argument of CompressSequenceBegin. Plain 32-bit pixels arrive as the number
// 32, not as a four-character code. Zero, as for v216 or r408, leaves the depth to the services.
int16_t QTCompSequence::ColorDepth(OSType t) {
  if (t == 32 || t == kR10g || t == kR10k || t == kr4fl || t == kRaw) return 32;
  if (t == k2vuy) return 16;
  if (t == kv210) return 24;
  return 0;
}

// The format is compared exactly as it was given to Begin, so 32 and 'raw ' count as different.
// The codec type is read back from the image description.
bool QTCompSequence::IsBegunFor(OSType format, OSType codecType) const {
  return IsBegun() && pixelFormat == format && description && VyxImageDesc(description)->cType == codecType;
}

// Leaves the object either begun or fully ended with the error in lastError. With prime set, one
// throwaway frame is compressed, so a codec that cannot deliver is found here and not at the first
// real frame.
int16_t QTCompSequence::Begin(OSType format, OSType codecType, uint32_t width, uint32_t height, bool inter,
                              bool prime) {
  if (sequence != 0) End();
  lastError = 0;
  interlaced = inter;
  pixelFormat = format;
  RegisterPixelFormat(format);
  // Rect is ordered top, left, bottom, right, hence height before width.
  const Rect bounds{0, 0, int16_t(height), int16_t(width)};
  GWorldPtr world = nullptr;
  OSErr e = QTNewGWorld(&world, format, &bounds, nullptr, nullptr, 0);
  // End resets lastError to 0, so the error must be stored after it. End also handles a half-built
  // state, closing the codec even when no sequence exists yet.
  auto fail = [&](OSErr error) {
    if (world) DisposeGWorld(world);
    End();
    compressedSize = 0;
    lastError = error;
    return int16_t(error);
  };
  if (e != noErr) return fail(e);
  Component c = FindSpecifiedComponent(compressorComponentType, codecType, F("appl"));
  // The first search wants manufacturer 'appl'; the zero here matches any manufacturer.
  if (c == 0) c = FindSpecifiedComponent(compressorComponentType, codecType, 0);
  if (c != 0) codec = OpenComponent(c);
  if (codec != 0 && IsProResType(codecType)) {
    // Field info set beforehand is kept; only {0, 0} is replaced. Interlaced 720x486 becomes {2,
    // 14}, interlaced 720x576 or 1920x1080 becomes {2, 9}, and progressive frames become {1, 0}.
    if (fieldInfo.fieldCount == 0 && fieldInfo.fieldOrderings == 0) {
      if (inter)
        fieldInfo = width == 720 && height < 576 ? kImFieldsNTSC : kImFieldsHDi;
      else
        fieldInfo = kImFieldsProg;
    }
    QTSetComponentProperty(codec, F("KeyG"), F("fiel"), 2, &fieldInfo);
  }
  // A tiny handle is enough, because CompressSequenceBegin resizes it to hold the finished
  // description.
  description = NewHandle(4);
  if (description == nullptr) return fail(memFullErr);
  PixMapHandle pm = GetGWorldPixMap(world);
  e = CompressSequenceBegin(&sequence, pm, nullptr, &bounds, nullptr, ColorDepth(format), codecType, codec,
                            codecNormalQuality, 0, 0, nullptr, 0, description);
  if (e != noErr) return fail(e);
  long maxSize = 0;
  // This upper bound sizes the scratch buffer below and tells callers how large a destination
  // CompressFrame needs.
  e = GetMaxCompressionSize(pm, &bounds, 32, codecNormalQuality, codecType, codec, &maxSize);
  if (e != noErr) return fail(e);
  maxCompressedSize = int32_t(maxSize);
  if (prime) {
    char* scratch = new (std::nothrow) char[size_t(maxCompressedSize)];
    if (scratch == nullptr) return fail(kCompressNoMemory);
    long size = 0;
    e = CompressSequenceFrame(sequence, pm, &bounds, 0, scratch, &size, nullptr, nullptr);
    delete[] scratch;
    if (e != noErr) return fail(e);
  }
  // The sequence outlives this graphics world, since CompressFrame supplies a pixel map of its
  // own.
  DisposeGWorld(world);
  return 0;
}

// Frame dimensions come from the description made in Begin, so source must hold that many rows of
// rowBytes each. A null pointer is refused without ending the sequence, while a failed compression
// ends it and calls for a new Begin.
int16_t QTCompSequence::CompressFrame(const void* source, uint32_t rowBytes, void* destination, void*) {
  // A sequence that is not begun cannot make a frame.
  if (sequence == 0) return lastError != 0 ? lastError : int16_t(paramErr);
  if (source == nullptr || destination == nullptr) return paramErr;
  const ImageDescription* id = VyxImageDesc(description);
  const Rect bounds{0, 0, id->height, id->width};
  GWorldPtr world = nullptr;
  OSErr e = QTNewGWorldFromPtr(&world, pixelFormat, &bounds, nullptr, nullptr, 0, const_cast<void*>(source),
                               long(rowBytes));
  if (e == noErr) {
    compressedSize = maxCompressedSize;
    long size = 0;
    e = CompressSequenceFrame(sequence, GetGWorldPixMap(world), &bounds, 0, static_cast<Ptr>(destination), &size,
                              nullptr, nullptr);
    compressedSize = int32_t(size);
    DisposeGWorld(world);
  }
  if (e != noErr) {
    // End clears lastError, so the error is stored afterwards; further calls then return it until
    // the next Begin.
    End();
    compressedSize = 0;
    lastError = e;
  }
  return e;
}

// Ends the sequence before closing the codec instance it was begun with. The fields are zeroed so
// that a repeated call, such as the one from the destructor, releases nothing twice.
void QTCompSequence::End() {
  if (sequence != 0) CDSequenceEnd(sequence);
  sequence = 0;
  if (codec != 0) CloseComponent(codec);
  codec = 0;
  DisposeHandle(description);
  description = nullptr;
  pixelFormat = 0;
  maxCompressedSize = 0;
  compressedSize = 0;
  lastError = 0;
}

// --- Decompression -----------------------------------------------------------------------

QTDecompSequence::~QTDecompSequence() { End(); }

// Returns either a real component or one of the services' special selectors. For apch and apcn a
// search by manufacturer 'appl' comes first, then one by any manufacturer, and bestSpeedCodec
// stands in when both find nothing.
Component QTDecompSequence::GetComponentForSourceType(OSType t) {
  if (t == F("apch") || t == F("apcn")) {
    Component c = FindSpecifiedComponent(decompressorComponentType, t, F("appl"));
    if (c == 0) c = FindSpecifiedComponent(decompressorComponentType, t, 0);
    return c != 0 ? c : bestSpeedCodec;
  }
  return t == kv210 ? bestFidelityCodec : bestSpeedCodec;
}

// Wraps the caller's destination memory and hands the wrapper over with owns set. The memory
// itself stays the caller's and must outlive the sequence. If the wrapper cannot be made, a
// sequence already running is left as it is.
int16_t QTDecompSequence::Begin(ImageDescriptionHandle desc, const void* data, long size, OSType format,
                                void* destination, uint32_t rowBytes) {
  if (desc == nullptr || destination == nullptr || VyxImageDesc(desc) == nullptr) return paramErr;
  QTCompSequence::RegisterPixelFormat(format);
  const ImageDescription* id = VyxImageDesc(desc);
  const Rect bounds{0, 0, id->height, id->width};
  GWorldPtr world = nullptr;
  const OSErr e = QTNewGWorldFromPtr(&world, format, &bounds, nullptr, nullptr, 0, destination, long(rowBytes));
  if (e != noErr) return lastError = e;
  return Begin(desc, world, data, size, true);
}

// With owns set, the graphics world belongs to this object from the call on, even if the call
// fails, so the caller must not dispose of it.
int16_t QTDecompSequence::Begin(ImageDescriptionHandle desc, GWorldPtr world, const void*, long, bool owns) {
  if (sequence != 0) End();
  if (world == nullptr || desc == nullptr || VyxImageDesc(desc) == nullptr) {
    if (owns) DisposeGWorld(world);
    return lastError = paramErr;
  }
  // Port and ownership are recorded before the steps that can fail, so that End releases the world
  // on those paths.
  port = world;
  ownsPort = owns;
  codecType = VyxImageDesc(desc)->cType;
  destinationFormat = GetGWorldPixMap(world)->pixelFormat;
  const Component c = GetComponentForSourceType(codecType);
  description = desc;
  if (HandToHand(&description) != noErr) {
    // Until the copy succeeds, description is still the caller's handle. Clearing it keeps End
    // from disposing of a handle this object does not own.
    description = nullptr;
    End();
    return lastError = memFullErr;
  }
  const ImageDescription* id = VyxImageDesc(description);
  const Rect src{0, 0, id->height, id->width};
  const OSErr e = DecompressSequenceBegin(&sequence, description, port, nullptr, &src, nullptr, ditherCopy, nullptr,
                                          0, codecMaxQuality, c);
  if (e != noErr) {
    End();
    return lastError = e;
  }
  lastError = 0;
  return 0;
}

// Missing data and decoding errors both end the sequence, so Begin is needed before another frame.
// Unlike its compression counterpart, End here leaves lastError alone.
int16_t QTDecompSequence::DecompressFrame(const void* data, long size) {
  if (data == nullptr) {
    End();
    return lastError = kDecompressNoFrame;
  }
  const OSErr e = DecompressSequenceFrameNow(sequence, static_cast<Ptr>(const_cast<void*>(data)), size, 0, nullptr,
                                             nullptr);
  if (e != noErr) {
    End();
    return lastError = e;
  }
  return 0;
}

// The sequence goes first because it draws into the port. A port passed in without ownership is
// only forgotten, not disposed of.
void QTDecompSequence::End() {
  if (sequence != 0) CDSequenceEnd(sequence);
  sequence = 0;
  DisposeHandle(description);
  description = nullptr;
  if (ownsPort) DisposeGWorld(port);
  port = nullptr;
  ownsPort = false;
}

// Returns a new handle that the caller must dispose of, or null when memory runs out. The name
// stays empty for types outside the table, because the handle starts out zeroed.
ImageDescriptionHandle QTDecompSequence::CreateImageDescription(OSType t, uint32_t width, uint32_t height,
                                                               CodecQ quality) {
  ImageDescriptionHandle h = NewHandleClear(sizeof(ImageDescription));
  if (h == nullptr) return nullptr;
  ImageDescription* id = VyxImageDesc(h);
  id->idSize = sizeof(ImageDescription);
  id->cType = t;
  id->version = 1;
  id->revisionLevel = 1;
  id->vendor = int32_t(F("VyxV"));
  id->temporalQuality = 0;
  id->spatialQuality = quality;
  id->width = int16_t(width);
  id->height = int16_t(height);
  // Resolutions are 16.16 fixed point: 0x480000 / 65536 = 72 dots per inch.
  id->hRes = id->vRes = 0x480000;
  id->dataSize = 0;
  id->frameCount = 1;
  id->depth = 24;
  id->clutID = -1;
  struct Named {
    OSType type;
    const char* name;
    int quality;  // -1 keeps the argument
  } static const kNames[] = {
      {F("2vuy"), "Uncompressed 8 bit", 1024},   {F("v210"), "Uncompressed 10 bit", 1024},
      {F("R10k"), "RGB 10-bit", 1024},           {F("R10g"), "RGB 10-bit Log", 1024},
      {F("CFHD"), "CineForm HD/2K/4K", 512},     {F("Qrez"), "Qrez", 512},
      {F("dvc "), "DV NTSC", -1},                {F("dvcp"), "DV PAL", -1},
      {F("dvpp"), "DVC PAL", -1},                {F("dv5n"), "DVCPro50 NTSC", -1},
      {F("dv5p"), "DVCPro50 PAL", -1},           {F("dvh5"), "DVCProHD 1080i50", -1},
      {F("dvh6"), "DVCProHD 1080i60", -1},       {F("dvhp"), "DVCProHD 720p60", -1},
      {F("apch"), "Apple ProRes 422 (HQ)", 512}, {F("apcn"), "Apple ProRes 422", 512},
      {F("apco"), "Apple ProRes 422 (Proxy)", 512}, {F("apcs"), "Apple ProRes 422 (LT)", 512},
  };
  for (const Named& n : kNames) {
    if (n.type != t) continue;
    SetPascal(id->name, n.name);
    // A table quality replaces the argument: CFHD gets 512 whatever the caller passed, while dvcp
    // keeps the caller's value.
    if (n.quality >= 0) id->spatialQuality = CodecQ(n.quality);
    if (t == F("dvhp")) id->vendor = int32_t(F("appl"));
    if (t == F("apch") || t == F("apcn") || t == F("apco") || t == F("apcs")) {
      id->dataRefIndex = 1;
      id->version = 0;
      id->revisionLevel = 0;
      id->vendor = int32_t(F("appl"));
    }
  }
  return h;
}

// --- ProRes frames from any source -------------------------------------------------------

CFormatCompression::~CFormatCompression() {
  intermediate.Dispose();
  compressor.End();
}

// Chooses the compressor's input format and primes the sequence. For RawA, R10g, R10k, n302 and
// b64a the choice equals the one in CompressFrame, so the first frame reuses this sequence: b64a
// gives v210 in both places.
int16_t CFormatCompression::CompressFrameBegin(OSType src, OSType codecType, uint32_t width, uint32_t height,
                                               bool inter) {
  SetSourceType(src);
  SetDestinationType(codecType);
  SetInterlaced(inter);
  if (!IsProResType(codecType)) return kCompressPairNotSupported;
  OSType format;
  if (src == 32 || src == kRawA || src == kRaw) {
    format = k2vuy;
    intermediateType = k2vuy;
  } else if (src == k2vuy || src == kr408 || src == kr4fl || src == kv210 || src == kv216) {
    format = src;
  } else if (src == kR10g || src == kR10k || src == kn302) {
    format = intermediateType = kv216;
  } else if (src == kb64a) {
    format = intermediateType = kv210;
  } else {
    return kCompressPairNotSupported;
  }
  return compressor.Begin(format, codecType, width, height, GetInterlaced(), true);
}

// Uses the types stored by CompressFrameBegin and starts a sequence itself if none fits. Such a
// late start is not primed, because a real frame follows at once.
int16_t CFormatCompression::CompressFrame(const uint8_t* source, uint32_t width, uint32_t height, uint32_t rowBytes,
                                          uint8_t* destination) {
  const OSType src = GetSourceType(), codecType = GetDestinationType();
  if (!IsProResType(codecType)) return kCompressPairNotSupported;
  auto direct = [&](OSType format) -> int16_t {
    if (!compressor.IsBegunFor(format, codecType)) {
      const int16_t e = compressor.Begin(format, codecType, width, height, GetInterlaced(), false);
      if (e != 0) return e;
    }
    return compressor.CompressFrame(source, rowBytes, destination, nullptr);
  };
  if (src == 32 || src == kRaw) return direct(32);
  if (src == k2vuy || src == kr408 || src == kr4fl || src == kv210 || src == kv216) return direct(src);
  OSType via;
  if (src == kR10g || src == kR10k || src == kn302)
    via = kv216;
  else if (src == kRawA)
    via = k2vuy;
  else if (src == kb64a)
    via = kv210;
  else
    return kCompressSourceNotSupported;
  intermediateType = via;
  LoadTables();
  // The buffer is fitted to this format and size before the translators write into it.
  if (!intermediate.UpdateBuffer(via, width, height)) return memFullErr;
  // The translator writes with this row length and the compressor reads with it, so both must get
  // the same value.
  const uint32_t rb = MacFrameBuffer::GetRowBytes(via, width);
  int e;
  if (via == kv216)
    e = TranslateRGB10Tov216(source, intermediate.buffer, width, height, rowBytes, rb, Matrix(), Table(),
                             GetChromaFilter(), GetSourceBlackLevel(), GetSourceWhiteLevel(), 0, GetRGB10Endian());
  else if (via == k2vuy)
    e = TranslateAlphaTo2vuy(source, intermediate.buffer, width, height, rowBytes, rb);
  else
    e = TranslateB64ATov210(source, intermediate.buffer, width, height, rowBytes, rb, Matrix(), Table(),
                            GetChromaFilter());
  if (e != 0) return int16_t(e);
  // The sequence is touched only after the translation succeeded, so a translation error leaves a
  // running one intact.
  if (!compressor.IsBegunFor(via, codecType)) {
    const int16_t b = compressor.Begin(via, codecType, width, height, GetInterlaced(), false);
    if (b != 0) return b;
  }
  return compressor.CompressFrame(intermediate.buffer, rb, destination, nullptr);
}
