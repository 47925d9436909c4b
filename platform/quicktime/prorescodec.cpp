// The system's ProRes compressors and decompressors ('appl', 'apco' to
// 'ap4h') over the codec sessions of platform/codecs.
#include <algorithm>
#include <cstring>
#include <vector>

#include "vyximagecodec.h"
#include "vyxvideotoolbox.h"

namespace {

// Each code here is registered twice at the end, once as a compressor and once as a decompressor.
const OSType kProResTypes[] = {VyxFourCC("apco"), VyxFourCC("apcs"), VyxFourCC("apcn"), VyxFourCC("apch"),
                               VyxFourCC("ap4h")};

// State of one open component instance, made at open and deleted at close. The compressor flag
// decides which half is used. Both sessions keep the address of this object for their callbacks,
// so it must stay in place while a session exists.
struct ProResCodec {
  OSType codecType = 0;
  bool compressor = false;
  // Field count, then field detail, as the property call stores them. Compress passes them to the
  // session on its next frame.
  uint8_t fiel[2] = {1, 0};
  // Compression.
  VTCompressionSessionRef enc = nullptr;
  int encWidth = 0, encHeight = 0;
  // The field setting the session was last given. Zeros differ from the default {1, 0}, so a new
  // session gets its field properties with its first frame.
  uint8_t encFiel[2] = {0, 0};
  OSStatus encStatus = 0;
  std::vector<char> encoded;
  // Holds the converted picture. The encoder reads it in place, so it must not be resized until
  // the frame is complete.
  std::vector<uint8_t> staging;
  // Decompression.
  VTDecompressionSessionRef dec = nullptr;
  CMVideoFormatDescriptionRef decFormat = nullptr;
  OSType decPixels = 0;
  int decWidth = 0, decHeight = 0;
  OSStatus decStatus = 0;
  // Borrowed from the caller's parameters and set only around one decode call; Decoded draws
  // nothing while it is null.
  const PixMap* decTarget = nullptr;
  bool swizzle = false;
  Handle wanted = nullptr;  // the destination types it draws

  ~ProResCodec() {
    if (enc) {
      VTCompressionSessionInvalidate(enc);
      CFRelease(enc);
    }
    EndDecoder();
    DisposeHandle(wanted);
  }
  // Drops the session together with the format description it was made from. Both pointers go back
  // to null, so Decompress can build a new pair and the destructor can call this again without
  // harm.
  void EndDecoder() {
    if (dec) {
      VTDecompressionSessionInvalidate(dec);
      CFRelease(dec);
      dec = nullptr;
    }
    if (decFormat) {
      CFRelease(decFormat);
      decFormat = nullptr;
    }
  }
};

// Decompress uses the same list for the layouts it may ask a session to deliver, so an addition
// here changes both directions.
bool SupportedByEncoder(OSType f) {
  return f == VyxFourCC("2vuy") || f == VyxFourCC("v210") || f == VyxFourCC("BGRA") || f == VyxFourCC("R10k");
}

void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Packs 4:2:2 samples (Cb Y Cr Y order, 10-bit) into v210 rows.
void PackV210(const std::vector<uint16_t>& samples, int width, uint8_t* row) {
  // Six pixels fill 16 bytes, and a partial group is rounded up: a width of 1280 gives 214 groups,
  // or 3424 bytes. The row must have room for the whole last group.
  const int groups = (width + 5) / 6;
  for (int g = 0; g < groups; ++g) {
    uint16_t s[12];
    for (int k = 0; k < 12; ++k) {
      const size_t i = size_t(g) * 12 + size_t(k);
      // Past the end of the line the group is filled with black: even positions are chroma (512),
      // odd ones luma (64).
      s[k] = i < samples.size() ? samples[i] : (k % 2 ? 64 : 512);
    }
    // Each little-endian word takes three samples, the first in its lowest ten bits, so four words
    // use up the twelve.
    for (int w = 0; w < 4; ++w)
      PutLe32(row + g * 16 + w * 4, uint32_t(s[w * 3]) | (uint32_t(s[w * 3 + 1]) << 10) | (uint32_t(s[w * 3 + 2]) << 20));
  }
}

// Brings a picture the encoder cannot take into one it can; false for formats
// with no road.
bool Stage(ProResCodec& c, const PixMap& src, int w, int h, OSType& format, const uint8_t*& base, size_t& rowBytes) {
  // A layout the encoder takes is passed on where it lies, without a copy. In the other cases all
  // three outputs are replaced to describe the staging buffer.
  format = src.pixelFormat;
  base = static_cast<const uint8_t*>(src.baseAddr);
  rowBytes = size_t(src.rowBytes);
  if (SupportedByEncoder(format)) return true;
  // Rows are padded to 128 bytes for every 48 pixels begun: 1920 pixels give 5120 bytes, 1280 give
  // 27 blocks or 3456 bytes. That is never less than PackV210 writes for the same width.
  const size_t v210Row = size_t(w + 47) / 48 * 128;
  if (format == k32ARGBPixelFormat || format == VyxFourCC("raw ")) {
    c.staging.resize(size_t(w) * 4 * size_t(h));
    for (int y = 0; y < h; ++y) {
      const uint8_t* s = base + size_t(y) * rowBytes;
      uint8_t* d = c.staging.data() + size_t(y) * size_t(w) * 4;
      // A, R, G, B becomes B, G, R, A: the four bytes of each pixel are reversed.
      for (int x = 0; x < w; ++x) {
        d[4 * x] = s[4 * x + 3];
        d[4 * x + 1] = s[4 * x + 2];
        d[4 * x + 2] = s[4 * x + 1];
        d[4 * x + 3] = s[4 * x];
      }
    }
    format = VyxFourCC("BGRA");
    rowBytes = size_t(w) * 4;
  } else if (format == VyxFourCC("v216") || format == VyxFourCC("r408") || format == VyxFourCC("r4fl")) {
    c.staging.resize(v210Row * size_t(h));
    std::vector<uint16_t> samples(size_t(w) * 2);
    for (int y = 0; y < h; ++y) {
      const uint8_t* s = base + size_t(y) * rowBytes;
      for (int x = 0; x < w; ++x) {
        uint16_t luma, chroma;
        if (format == VyxFourCC("v216")) {
          // Little-endian 16-bit samples keep their upper ten bits, so 0x8000 becomes 512. Chroma
          // comes before luma in each pair.
          chroma = uint16_t((s[4 * x] | (s[4 * x + 1] << 8)) >> 6);
          luma = uint16_t((s[4 * x + 2] | (s[4 * x + 3] << 8)) >> 6);
        } else if (format == VyxFourCC("r408")) {
          // A Y' Cb Cr, Y' without its offset.
          luma = uint16_t(std::min(255, s[4 * x + 1] + 16) << 2);
          // Even pixels give their Cb and odd pixels their Cr. The other chroma sample of each
          // pixel is dropped, not averaged, and so is alpha.
          chroma = uint16_t(s[4 * x + ((x & 1) ? 3 : 2)] << 2);
        } else {
          float v[4];
          std::memcpy(v, s + 16 * x, sizeof v);
          // Takes a value on the 8-bit scale to a rounded 10-bit code: 16.0 becomes 64, and 271.0
          // would be 1084 and is held at 1023. The clamp comes before the cast, because converting
          // an out-of-range double to uint16_t is undefined.
          auto code = [](double f) { return uint16_t(std::clamp(f * 4.0 + 0.5, 0.0, 1023.0)); };
          luma = code(v[1] * 255.0 + 16.0);
          chroma = code(v[(x & 1) ? 3 : 2] * 255.0);
        }
        samples[2 * size_t(x)] = chroma;
        samples[2 * size_t(x) + 1] = luma;
      }
      PackV210(samples, w, c.staging.data() + size_t(y) * v210Row);
    }
    format = VyxFourCC("v210");
    rowBytes = v210Row;
  } else {
    return false;
  }
  // The result points into the instance's staging buffer and holds until the next call that
  // converts a picture.
  base = c.staging.data();
  return true;
}

// Session callback for a finished frame. It leaves the status and a copy of the compressed bytes
// in the codec object, because the sample belongs to the session; Compress reads them once the
// session reports completion.
void Encoded(void* refCon, void*, OSStatus status, VTEncodeInfoFlags, CMSampleBufferRef sample) {
  auto* c = static_cast<ProResCodec*>(refCon);
  c->encStatus = status;
  // Cleared before the checks, so a failed frame can't leave the bytes of the one before.
  c->encoded.clear();
  if (status != 0 || sample == nullptr) return;
  CMBlockBufferRef block = CMSampleBufferGetDataBuffer(sample);
  const size_t n = CMBlockBufferGetDataLength(block);
  c->encoded.resize(n);
  if (CMBlockBufferCopyDataBytes(block, 0, n, c->encoded.data()) != 0) c->encStatus = codecErr;
}

// Compresses one picture synchronously: it converts the layout if needed, makes or reuses a
// session, encodes, waits, and copies the result into the caller's buffer. The session is kept
// between calls.
ComponentResult Compress(ProResCodec& c, CodecCompressParams* p) {
  if (p == nullptr || p->data == nullptr || p->srcPixMap.baseAddr == nullptr) return paramErr;
  const Rect& b = p->srcPixMap.bounds;
  const int w = b.right - b.left, h = b.bottom - b.top;
  if (w <= 0 || h <= 0) return paramErr;
  OSType format;
  const uint8_t* base;
  size_t rowBytes;
  if (!Stage(c, p->srcPixMap, w, h, format, base, rowBytes)) return codecUnimpErr;
  // A session is made for one picture size, so a change of width or height ends it and the block
  // below makes another.
  if (c.enc && (c.encWidth != w || c.encHeight != h)) {
    VTCompressionSessionInvalidate(c.enc);
    CFRelease(c.enc);
    c.enc = nullptr;
  }
  if (c.enc == nullptr) {
    if (VTCompressionSessionCreate(nullptr, w, h, c.codecType, nullptr, nullptr, nullptr, Encoded, &c, &c.enc) != 0)
      return noCodecErr;
    c.encWidth = w;
    c.encHeight = h;
    c.encFiel[0] = c.encFiel[1] = 0;
  }
  // Properties are sent only when the setting differs from what the session has. A first byte of 2
  // means two fields, and any other value is sent as one.
  if (c.encFiel[0] != c.fiel[0] || c.encFiel[1] != c.fiel[1]) {
    const int32_t count = c.fiel[0] == 2 ? 2 : 1;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &count);
    VTSessionSetProperty(c.enc, kVTCompressionPropertyKey_FieldCount, n);
    CFRelease(n);
    // The detail matters only with two fields. Values 14 and 6 choose the late first line, all
    // others the early one.
    if (count == 2)
      VTSessionSetProperty(c.enc, kVTCompressionPropertyKey_FieldDetail,
                           c.fiel[1] == 14 || c.fiel[1] == 6 ? kCVImageBufferFieldDetailSpatialFirstLineLate
                                                             : kCVImageBufferFieldDetailSpatialFirstLineEarly);
    c.encFiel[0] = c.fiel[0];
    c.encFiel[1] = c.fiel[1];
  }
  // The pixel buffer wraps the memory at base without copying it and has no release callback. The
  // source picture or the staging buffer must therefore stay unchanged until the frames are
  // complete.
  CVPixelBufferRef pixels = nullptr;
  if (CVPixelBufferCreateWithBytes(nullptr, size_t(w), size_t(h), format, const_cast<uint8_t*>(base), rowBytes,
                                   nullptr, nullptr, nullptr, &pixels) != 0)
    return codecErr;
  // Starts as an error that only the callback can replace, so a frame for which it never ran is
  // reported as failed.
  c.encStatus = codecErr;
  OSStatus s = VTCompressionSessionEncodeFrame(c.enc, pixels, kCMTimeZero, kCMTimeInvalid, nullptr, nullptr, nullptr);
  // Waits for all pending frames. Without this the callback might still be running when the pixels
  // are released and the encoded bytes are read.
  if (s == 0) s = VTCompressionSessionCompleteFrames(c.enc, kCMTimeInvalid);
  CVPixelBufferRelease(pixels);
  if (s != 0 || c.encStatus != 0) return codecErr;
  // Checked before the copy: a frame larger than the caller's buffer gives codecSizeErr and leaves
  // the buffer and dataSize untouched.
  if (long(c.encoded.size()) > p->bufferSize) return codecSizeErr;
  std::memcpy(p->data, c.encoded.data(), c.encoded.size());
  p->dataSize = long(c.encoded.size());
  return noErr;
}

// Session callback that draws the decoded picture straight into the caller's pixel map, reversing
// the bytes of each pixel when the target needs it.
void Decoded(void* refCon, void*, OSStatus status, VTDecodeInfoFlags, CVImageBufferRef image, CMTime, CMTime) {
  auto* c = static_cast<ProResCodec*>(refCon);
  c->decStatus = status;
  if (status != 0 || image == nullptr || c->decTarget == nullptr) return;
  const PixMap& dst = *c->decTarget;
  CVPixelBufferLockBaseAddress(image, kCVPixelBufferLock_ReadOnly);
  const auto* src = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(image));
  const size_t srcRow = CVPixelBufferGetBytesPerRow(image);
  // Both dimensions are cut to the smaller of picture and target. The picture lies at the top
  // left, and target rows beyond it keep their contents.
  const size_t rows = std::min<size_t>(CVPixelBufferGetHeight(image), size_t(dst.bounds.bottom - dst.bounds.top));
  const size_t width = std::min<size_t>(CVPixelBufferGetWidth(image), size_t(dst.bounds.right - dst.bounds.left));
  // The plain copy works on whole rows and takes the shorter of the two strides, so it stays
  // inside both rows.
  const size_t copy = std::min<size_t>(srcRow, size_t(dst.rowBytes));
  for (size_t y = 0; src && y < rows; ++y) {
    const uint8_t* s = src + y * srcRow;
    uint8_t* d = static_cast<uint8_t*>(dst.baseAddr) + y * size_t(dst.rowBytes);
    if (!c->swizzle) {
      std::memcpy(d, s, copy);
      continue;
    }
    for (size_t x = 0; x < width; ++x) {
      d[4 * x] = s[4 * x + 3];
      d[4 * x + 1] = s[4 * x + 2];
      d[4 * x + 2] = s[4 * x + 1];
      d[4 * x + 3] = s[4 * x];
    }
  }
  CVPixelBufferUnlockBaseAddress(image, kCVPixelBufferLock_ReadOnly);
}

// Decodes one compressed frame into the destination map. The session delivers a layout from the
// encoder's list, and Decoded turns it into the one the caller asked for.
ComponentResult Decompress(ProResCodec& c, CodecDecompressParams* p) {
  if (p == nullptr || p->data == nullptr || p->bufferSize <= 0 || p->dstPixMap.baseAddr == nullptr) return paramErr;
  const ImageDescription* id = VyxImageDesc(p->imageDescription);
  if (id == nullptr) return paramErr;
  OSType format = p->dstPixMap.pixelFormat;
  bool swizzle = false;
  if (format == k32ARGBPixelFormat || format == VyxFourCC("raw ")) {
    format = VyxFourCC("BGRA");
    swizzle = true;
  } else if (format == VyxFourCC("n302")) {
    // 'R10k' words in host order: the same byte reversal on this host.
    format = VyxFourCC("R10k");
    swizzle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
  }
  if (!SupportedByEncoder(format)) return codecUnimpErr;
  // A session is tied to its output layout and picture size, so a change in either one rebuilds
  // it.
  if (c.dec && (c.decPixels != format || c.decWidth != id->width || c.decHeight != id->height)) c.EndDecoder();
  if (c.dec == nullptr) {
    if (CMVideoFormatDescriptionCreate(nullptr, id->cType, id->width, id->height, nullptr, &c.decFormat) != 0)
      return codecErr;
    CFMutableDictionaryRef attrs = CFDictionaryCreateMutable(nullptr, 1, &kCFTypeDictionaryKeyCallBacks,
                                                             &kCFTypeDictionaryValueCallBacks);
    const int32_t f = int32_t(format);
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &f);
    CFDictionarySetValue(attrs, kCVPixelBufferPixelFormatTypeKey, n);
    CFRelease(n);
    const VTDecompressionOutputCallbackRecord cb{Decoded, &c};
    const OSStatus s = VTDecompressionSessionCreate(nullptr, c.decFormat, nullptr, attrs, &cb, &c.dec);
    CFRelease(attrs);
    // The format description already exists at this point; releasing it here lets the next call
    // start from an empty state.
    if (s != 0) {
      c.EndDecoder();
      return noCodecErr;
    }
    c.decPixels = format;
    c.decWidth = id->width;
    c.decHeight = id->height;
  }
  // Set for every frame, not just with a new session: ARGB and BGRA targets both decode as BGRA
  // and can share one session, but only the first needs the reversal.
  c.swizzle = swizzle;
  CMBlockBufferRef block = nullptr;
  CMSampleBufferRef sample = nullptr;
  const size_t size = size_t(p->bufferSize);
  // The null allocator makes the block borrow the caller's data, which is neither copied nor
  // freed.
  if (CMBlockBufferCreateWithMemoryBlock(nullptr, p->data, size, kCFAllocatorNull, nullptr, 0, size, 0, &block) != 0)
    return codecErr;
  OSStatus s = CMSampleBufferCreate(nullptr, block, true, nullptr, nullptr, c.decFormat, 1, 0, nullptr, 1, &size,
                                    &sample);
  CFRelease(block);
  if (s != 0) return codecErr;
  // As in Compress, the preset error stands unless the callback runs.
  c.decStatus = codecErr;
  c.decTarget = &p->dstPixMap;
  // With no flags set the decode is synchronous: the callback has finished on return, so the
  // target can be cleared right after.
  s = VTDecompressionSessionDecodeFrame(c.dec, sample, 0, nullptr, nullptr);
  c.decTarget = nullptr;
  CFRelease(sample);
  return s != 0 || c.decStatus != 0 ? codecBadDataErr : noErr;
}

// Entry point shared by all the registered compressors and decompressors. The storage is the
// ProResCodec that open creates; before that it is not set, which is why the can-do answer tests
// it for null.
ComponentResult Entry(ComponentParameters* params, Handle storage) {
  auto* c = reinterpret_cast<ProResCodec*>(storage);
  const ComponentInstance self = vyxqt::Self(params);
  switch (params->what) {
    case kComponentOpenSelect: {
      ComponentDescription cd{};
      GetComponentInfo(VyxComponentOfInstance(self), &cd, nullptr, nullptr, nullptr);
      auto* fresh = new ProResCodec;
      // The subtype and type of the registration tell the new object which codec it is and which
      // direction it works in.
      fresh->codecType = cd.componentSubType;
      fresh->compressor = cd.componentType == compressorComponentType;
      SetComponentInstanceStorage(self, reinterpret_cast<Handle>(fresh));
      return noErr;
    }
    case kComponentCloseSelect:
      delete c;
      SetComponentInstanceStorage(self, nullptr);
      return noErr;
    case kComponentVersionSelect:
      return 0x00010000;
    case kComponentCanDoSelect: {
      const auto s = vyxqt::Arg<int16_t>(params, 0);
      // The answer depends on the direction: a compressor reports band compression and the size
      // query, a decompressor its pre-decompress and band decompression.
      return s == kComponentOpenSelect || s == kComponentCloseSelect || s == kComponentVersionSelect ||
             s == kComponentCanDoSelect || s == kComponentSetPropertySelect ||
             s == (c && c->compressor ? kImageCodecBandCompressSelect : kImageCodecBandDecompressSelect) ||
             (c && !c->compressor && s == kImageCodecPreDecompressSelect) ||
             (c && c->compressor && s == kImageCodecGetMaxCompressionSizeSelect);
    }
    case kComponentSetPropertySelect: {
      const auto cls = vyxqt::Arg<OSType>(params, 0);
      const auto id = vyxqt::Arg<OSType>(params, 1);
      const auto size = vyxqt::Arg<size_t>(params, 2);
      const auto* value = vyxqt::Arg<const uint8_t*>(params, 3);
      // The only property taken is the two-byte field setting. It is just stored here; the session
      // sees it with the next compressed frame.
      if (cls != VyxFourCC("KeyG") || id != VyxFourCC("fiel")) return kQTPropertyNotSupportedErr;
      if (size != 2 || value == nullptr) return kQTPropertyBadValueSizeErr;
      c->fiel[0] = value[0];
      c->fiel[1] = value[1];
      return noErr;
    }
    case kImageCodecGetMaxCompressionSizeSelect: {
      if (!c->compressor) return badComponentSelector;
      const auto* r = vyxqt::Arg<const Rect*>(params, 1);
      auto* size = vyxqt::Arg<long*>(params, 4);
      if (r == nullptr || size == nullptr) return paramErr;
      // A device frame buffer (1105920 bytes) holds a 1920 x 1080 4:2:2
      // frame; other sizes get proportionally more or less, 4:4:4 twice that.
      const long pixels = long(r->right - r->left) * long(r->bottom - r->top);
      // For 1280 x 720 the formula gives 491520 bytes, and 983040 for 'ap4h'. A 320 x 240 picture
      // would get 40960 and is raised to the floor of 65536.
      const long factor = c->codecType == VyxFourCC("ap4h") ? 2 : 1;
      *size = std::max(65536L, factor * ((pixels * 1105920L + 2073599L) / 2073600L));
      return noErr;
    }
    case kImageCodecBandCompressSelect:
      if (!c->compressor) return badComponentSelector;
      return Compress(*c, vyxqt::Arg<CodecCompressParams*>(params, 0));
    case kImageCodecBandDecompressSelect:
      if (c->compressor) return badComponentSelector;
      return Decompress(*c, vyxqt::Arg<CodecDecompressParams*>(params, 0));
    case kImageCodecPreDecompressSelect: {
      // Only the layouts it draws: other decompressors take the rest.
      if (c->compressor) return badComponentSelector;
      auto* p = vyxqt::Arg<CodecDecompressParams*>(params, 0);
      if (p == nullptr) return paramErr;
      static const OSType kDrawn[] = {k32ARGBPixelFormat, VyxFourCC("raw "), VyxFourCC("BGRA"), VyxFourCC("2vuy"),
                                      VyxFourCC("v210"),  VyxFourCC("R10k"), VyxFourCC("n302"), 0};
      // The zero-terminated list is copied into a handle once per instance. The codec keeps
      // ownership and disposes of it at close, so the caller only borrows it.
      if (c->wanted == nullptr && PtrToHand(kDrawn, &c->wanted, Size(sizeof kDrawn)) != noErr) return memFullErr;
      p->wantedDestinationPixelTypes = c->wanted;
      return noErr;
    }
    default:
      return badComponentSelector;
  }
}

// The last name is also the default, so a code added to the table needs its own case here or it is
// registered as 4444.
const char* NameOf(OSType t) {
  switch (t) {
    case VyxFourCC("apco"): return "Apple ProRes 422 (Proxy)";
    case VyxFourCC("apcs"): return "Apple ProRes 422 (LT)";
    case VyxFourCC("apcn"): return "Apple ProRes 422";
    case VyxFourCC("apch"): return "Apple ProRes 422 (HQ)";
    default: return "Apple ProRes 4444";
  }
}

}  // namespace

void VyxRegisterSystemCodecs() {
  for (OSType t : kProResTypes) {
    VyxRegisterComponent({compressorComponentType, t, VyxFourCC("appl"), 0, 0}, Entry, NameOf(t), "");
    VyxRegisterComponent({decompressorComponentType, t, VyxFourCC("appl"), 0, 0}, Entry, NameOf(t), "");
  }
}
