/*
 * Serves the component selectors of a pixel format codec that works in both directions, with
 * CFormatConverter doing the pixel work. SWCodecComponentDispatch routes the calls: open creates
 * the CodecGlobals that later calls share, and most selectors without a routine here go on to the
 * base codec. To decompress, Preflight sets up the converter, BeginBand records the frame's
 * geometry and loads the tables, and SWCodecDrawBand converts from that record. To compress,
 * PreCompress states what the codec needs, and BandCompress sets up, converts and labels a whole
 * frame in one call. The settings and panel calls edit options that are also written to the muxer
 * when there is one.
 */
#include "swcodec.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

#include "codecselectors.h"
#include "frameutils.h"
#include "gribooptions.h"

namespace gribo {

namespace {

// The array bound of 5 makes the compiler refuse a literal that is not four characters and its
// terminator.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }
const OSType kR10k = F("R10k"), kR10g = F("R10g"), kv210 = F("v210"), k2vuy = F("2vuy"), kQrez = F("Qrez"),
             kb64a = F("b64a"), kr4fl = F("r4fl"), kRaw = F("raw "), kPlmX = F("PlmX"),
             kVyxV = F("VyxV");
// 16.16 fixed point: 0x23333 is about 2.2 and 0x238e4 about 2.222.
const Fixed kGamma22 = 0x23333, kGamma2222 = 0x238e4;
const int16_t kEchoPortParamsSelect = 256;

bool IsRGB10(OSType t) { return t == kR10k || t == kR10g; }

// Codec information per subtype (the 'cdci' records).
CodecInfo MakeInfo(OSType subtype) {
  CodecInfo info{};
  const char* name = subtype == kR10k   ? "10-bit RGB (R10k)"
                     : subtype == kR10g ? "10-bit RGB (R10g)"
                     : subtype == kv210 ? "10-bit YUV 4:2:2"
                     : subtype == k2vuy ? "8-bit YUV 4:2:2"
                                        : "Quarter-resolution YUV 4:2:2";
  // typeName is a Pascal string: a length byte, then the characters with no need of a terminator.
  // "10-bit RGB (R10k)" stores 17 first.
  info.typeName[0] = uint8_t(std::strlen(name));
  std::memcpy(info.typeName + 1, name, info.typeName[0]);
  info.version = 1;
  info.revisionLevel = 1;
  info.vendor = int32_t(kVyxV);
  info.decompressFlags = codecInfoDoes32;
  info.compressFlags = codecInfoDoes32;
  info.formatFlags = codecInfoDepth24 | codecInfoDoesLossless;
  info.compressionAccuracy = 128;
  info.decompressionAccuracy = 128;
  info.minimumHeight = 1;
  info.minimumWidth = 1;
  return info;
}

bool KnownSubtype(OSType t) { return t == kR10k || t == kR10g || t == kv210 || t == k2vuy || t == kQrez; }

// The settings and panel selectors that only the 10-bit RGB subtypes answer.
bool IsSettingsSelector(int16_t s) {
  // The panel selectors are tested as one numeric range, which holds as long as their constants
  // stay consecutive.
  return s == kImageCodecRequestSettingsSelect || s == kImageCodecGetSettingsSelect ||
         s == kImageCodecSetSettingsSelect || s == kImageCodecGetSettingsAsTextSelect ||
         (s >= kImageCodecGetDITLForSizeSelect && s <= kImageCodecDITLValidateInputSelect);
}

// Lists what the dispatcher handles itself, and also answers the can-do call. A new case in the
// dispatcher must be added here too, or the call is delegated or refused before it gets there.
bool HasRoutine(int16_t s) {
  switch (s) {
    case kComponentOpenSelect:
    case kComponentCloseSelect:
    case kComponentCanDoSelect:
    case kComponentVersionSelect:
    case kComponentRegisterSelect:
    case kComponentTargetSelect:
    case kComponentGetMPWorkFunctionSelect:
    case kComponentGetPropertyInfoSelect:
    case kComponentGetPropertySelect:
    case kComponentSetPropertySelect:
    case kImageCodecGetCodecInfoSelect:
    case kImageCodecGetCompressionTimeSelect:
    case kImageCodecGetMaxCompressionSizeSelect:
    case kImageCodecPreCompressSelect:
    case kImageCodecBandCompressSelect:
    case kImageCodecGetCompressedImageSizeSelect:
    case kImageCodecRequestGammaLevelSelect:
    case kImageCodecGetSourceDataGammaLevelSelect:
    case kImageCodecPreflightSelect:
    case kImageCodecInitializeSelect:
    case kImageCodecBeginBandSelect:
    case kImageCodecDrawBandSelect:
    case kImageCodecEndBandSelect:
    case kImageCodecQueueStartingSelect:
    case kImageCodecQueueStoppingSelect:
      return true;
    default:
      return IsSettingsSelector(s);
  }
}

// The last two values are range 0, which is 0 - 1023, and byte order 1, which is Big Endian in the
// panel's menu.
void SetDefaultSettings(CodecGlobals& g) { g.settings = CodecSettings{kVyxV, 1, 0, 1}; }

void GetOptionsFromDriver(CodecGlobals& g) {
  uint32_t range, order;
  // When there is no muxer the instance keeps the options it has, and the two locals are not read.
  if (ReadCodecOptions(&range, &order)) {
    g.settings.rangeOption = range;
    g.settings.byteOrderOption = order;
  }
}

void SaveOptionsToDriver(const CodecGlobals& g) {
  // The result is ignored: without a muxer the options simply stay in this instance.
  WriteCodecOptions(g.settings.rangeOption, g.settings.byteOrderOption);
}

// --- Open, close, register -------------------------------------------------------------

ComponentResult Open(ComponentInstance self) {
  // An ordinary object that travels as a Handle in the instance storage, so Close has to delete it
  // by its real type.
  auto* g = new (std::nothrow) CodecGlobals;
  if (g == nullptr) return memFullErr;
  g->converter = new (std::nothrow) CFormatConverter;
  if (g->converter == nullptr) {
    delete g;
    return memFullErr;
  }
  // From here on the error returns free nothing; the globals can be reached through the instance,
  // and Close is what frees them.
  SetComponentInstanceStorage(self, reinterpret_cast<Handle>(g));
  g->instance = g->target = self;
  // 44 bytes hold eleven four-byte type codes. SetWanted fills the front, and the zeros behind end
  // the list.
  g->wantedTypes = NewHandleClear(44);
  if (g->wantedTypes == nullptr) return MemError();
  ComponentDescription cd{};
  GetComponentInfo(VyxComponentOfInstance(self), &cd, nullptr, nullptr, nullptr);
  g->subtype = cd.componentSubType;
  g->componentType = cd.componentType;
  SetDefaultSettings(*g);
  const OSErr e = OpenADefaultComponent(decompressorComponentType, F("base"), &g->baseCodec);
  if (e != noErr) return e;
  // Makes the base codec send its calls to this instance, so that the band selectors reach the
  // routines here.
  ComponentSetTarget(g->baseCodec, self);
  g->host = GetCurrentAppID();
  // The video output is looked up only when a decompressor of this subtype and the muxer are both
  // registered. The options are then read from the muxer only if that output was found.
  if (FindSpecifiedComponent(decompressorComponentType, g->subtype, kVyxV) != 0 &&
      FindSpecifiedComponent(F("muxr"), kPlmX, kVyxV) != 0)
    g->videoOutputComponent = FindSpecifiedComponent(F("vout"), kPlmX, kVyxV);
  if (g->videoOutputComponent != 0) GetOptionsFromDriver(*g);
  return noErr;
}

// Null globals are accepted, as after an open that ran out of memory. The base codec is closed
// first, while the globals it was given still exist, and the storage is cleared last so that no
// later call picks up the freed pointer.
ComponentResult Close(CodecGlobals* g, ComponentInstance self) {
  if (g) {
    if (g->baseCodec) CloseComponent(g->baseCodec);
    DisposeHandle(g->wantedTypes);
    delete g->converter;
    delete g;
  }
  SetComponentInstanceStorage(self, nullptr);
  return noErr;
}

// The codes are put together at run time because the list holds plain pointers, and F needs the
// array type of a literal.
bool OneOf(OSType v, std::initializer_list<const char*> codes) {
  for (const char* c : codes)
    if (v == (OSType(uint8_t(c[0])) << 24 | OSType(uint8_t(c[1])) << 16 | OSType(uint8_t(c[2])) << 8 | uint8_t(c[3])))
      return true;
  return false;
}

// A non-zero answer to the register call keeps the component out of the registry. The RGB and
// 'Qrez' subtypes register in any host. The first list admits both '2vuy' and 'v210'; the second
// admits 'v210' alone, and only while no 'KeyG' decompressor for it exists. So in a host 'VxQT' a
// '2vuy' codec gets codecOpenErr.
ComponentResult Register(const CodecGlobals& g) {
  if (g.subtype != k2vuy && g.subtype != kv210) return 0;
  const OSType host = GetCurrentAppID();
  if (OneOf(host, {"ATve", "VxVp", "Cbst", "PurE", "QTcf", "QTeq", "pIL3", "pILL", "pRiz", "toae"})) return 0;
  if (OneOf(host, {"????", "VxDP", "VxQC", "VxQT", "VxTV", "MaCa", "TVOD", "Kwlp", "vyxd", "aptv", "mgvr"}) &&
      g.subtype == kv210 && FindSpecifiedComponent(decompressorComponentType, kv210, F("KeyG")) == 0)
    return 0;
  return codecOpenErr;
}

// --- Properties ------------------------------------------------------------------------

const OSType kNclc = F("nclc");

ComponentResult GetPropertyInfo(OSType cls, OSType id, ComponentValueType* type, size_t* size, UInt32* flags) {
  if (cls != F("KEYG") || id != kNclc) return paramErr;
  if (type) *type = kNclc;
  // Four bytes of type and three 16-bit codes: 4 + 3 * 2 = 10.
  if (size) *size = 10;
  if (flags) *flags = 3;
  return noErr;
}

ComponentResult GetProperty(OSType cls, OSType id, size_t bufferSize, size_t* used) {
  if (cls != F("KEYG") || id != kNclc || bufferSize != 10) return paramErr;
  if (used) *used = 10;
  return noErr;
}

ComponentResult SetProperty(CodecGlobals& g, OSType cls, OSType id, size_t size, const void* value) {
  if (cls != F("KeyG") || id != kNclc || size != 10 || value == nullptr) return paramErr;
  // Filled as a local first, so that a record with the wrong type leaves hostColor unchanged. The
  // fields are copied one by one from offsets 0, 4, 6 and 8, since the caller's pointer need not
  // be aligned and the struct may be laid out differently.
  NCLCColorInfoImageDescriptionExtension c;
  std::memcpy(&c.colorParamType, value, 4);
  std::memcpy(&c.primaries, static_cast<const uint8_t*>(value) + 4, 2);
  std::memcpy(&c.transferFunction, static_cast<const uint8_t*>(value) + 6, 2);
  std::memcpy(&c.matrix, static_cast<const uint8_t*>(value) + 8, 2);
  if (c.colorParamType != kNclc) return paramErr;
  g.hostColor = c;
  // From now on compression takes its colour from this record instead of choosing it by the
  // frame's height.
  g.hostColorSet = true;
  return noErr;
}

// --- Compression -----------------------------------------------------------------------

struct FrameSize {
  uint32_t w, h;
};

ComponentResult PreCompress(const CodecGlobals& g, CodecCompressParams* p) {
  if (p == nullptr || p->capabilities == nullptr || VyxImageDesc(p->imageDescription) == nullptr) return paramErr;
  const ImageDescription* id = VyxImageDesc(p->imageDescription);
  if (id->depth != 24 && id->depth != 32) return codecConditionErr;
  CodecCapabilities& c = *p->capabilities;
  c.extendHeight = 0;
  if (g.subtype == kv210) c.extendWidth = int16_t(id->width % 18);
  else if (g.subtype == kQrez) c.extendWidth = int16_t(id->width % 4);
  else if (g.subtype == k2vuy) c.extendWidth = int16_t(id->width % 2);
  c.flags = 0;
  c.time = 0;
  // The whole frame is one band, which BandCompress insists on.
  c.bandMin = c.bandInc = id->height;
  const OSType src = p->srcPixMap.pixelFormat;
  // Sources in these three formats are taken as they come; any other is asked for as 32-bit
  // pixels.
  if (src == k2vuy || src == kb64a || src == kr4fl) {
    c.wantedPixelSize = 0;
    c.pad = 0;
  } else {
    c.wantedPixelSize = 32;
  }
  return noErr;
}

// 'colr', 'gama', 'Rnge' and 'DpxE', each only when the description has none.
void AddImageDescriptionExtensions(const CodecGlobals& g, ImageDescriptionHandle desc) {
  const ImageDescription* id = VyxImageDesc(desc);
  const int h = id->height;
  // In these codes 1 stands for BT.709, primaries 6 and 5 for SMPTE C and EBU, matrix 6 for
  // BT.601, and transfer 2 for unspecified. Without a host colour the height decides: 486 rows
  // give 6, 2, 6, then 576 rows give 5, 2, 6, and 1080 rows keep 1, 1, 1.
  NCLCColorInfoImageDescriptionExtension c{kNclc, 1, 1, 1};
  if (g.hostColorSet) {
    c = g.hostColor;
    // Tall frames get no 'gama' below, so an unspecified transfer would leave them with no gamma
    // at all; BT.709 is put in its place.
    if (c.transferFunction == 2 && h >= 630) c.transferFunction = 1;
  } else if (h < 530) {
    c = {kNclc, 6, 2, 6};
  } else if (h < 630) {
    c = {kNclc, 5, 2, 6};
  }
  // Kept before the swap, because the test for 'gama' needs the value in native order.
  const uint16_t transfer = c.transferFunction;
  EndianSwapNCLC(c);
  // Packed by hand, so that padding in the struct cannot get into the 10 bytes of the extension.
  uint8_t colr[10];
  std::memcpy(colr, &c.colorParamType, 4);
  std::memcpy(colr + 4, &c.primaries, 2);
  std::memcpy(colr + 6, &c.transferFunction, 2);
  std::memcpy(colr + 8, &c.matrix, 2);
  AddImageDescExtension(desc, F("colr"), 10, colr);
  // Transfer 2 says nothing about gamma, so 'gama' carries it as a 16.16 number.
  if (transfer == 2 && h < 630) {
    uint8_t gama[4];
    StoreBE32(gama, uint32_t(kGamma22));
    AddImageDescExtension(desc, F("gama"), 4, gama);
  }
  uint8_t word[4];
  if (g.subtype == kR10k) {
    StoreBE32(word, g.settings.rangeOption);
    AddImageDescExtension(desc, F("Rnge"), 4, word);
  }
  if (IsRGB10(g.subtype)) {
    // BeginBand reads the byte order back from the description, so this must be the order that
    // BandCompress gave the converter.
    StoreBE32(word, g.settings.byteOrderOption);
    AddImageDescExtension(desc, F("DpxE"), 4, word);
  }
}

ComponentResult BandCompress(CodecGlobals& g, CodecCompressParams* p) {
  if (p == nullptr) return paramErr;
  ImageDescription* id = VyxImageDesc(p->imageDescription);
  if (id == nullptr) return codecConditionErr;
  if ((p->conditionFlags & (codecConditionFirstBand | codecConditionLastBand)) !=
      (codecConditionFirstBand | codecConditionLastBand))
    return codecSpoolErr;  // not a whole frame
  const PixMap& pm = p->srcPixMap;
  const int ps = pm.pixelSize;
  // Sizes below a byte are refused too, because the left offset below is counted in whole bytes
  // per pixel.
  if (ps != 8 && ps != 16 && ps != 32 && ps != 64 && ps != 128) {
    p->dataSize = 0;
    return codecErr;
  }
  // A negative width or height becomes 0 here; a plain cast would turn it into a huge unsigned
  // number.
  const uint32_t w = uint32_t(std::max<int16_t>(id->width, 0)), h = uint32_t(std::max<int16_t>(id->height, 0));
  // Steps from baseAddr to the top left of the bounds. With top 2, left 4, 7680 bytes a row and
  // 32-bit pixels, the offset is 2 * 7680 + 4 * 4 = 15376.
  const uint8_t* src = static_cast<const uint8_t*>(pm.baseAddr) + long(pm.bounds.top) * pm.rowBytes +
                       long(pm.bounds.left) * (ps / 8);
  const uint32_t dstRowBytes = GetRowBytesForFormat(g.subtype, w, h, 0, 32);
  const uint32_t frameSize = GetFileFrameSizeForFormat(g.subtype, w, h);
  ComponentResult result = noErr;
  // The converter is not told the size of the output buffer, so room for a whole frame has to be
  // checked before it runs.
  if (p->data == nullptr || p->bufferSize < long(frameSize)) {
    result = codecSizeErr;
  } else {
    CFormatConverter& c = *g.converter;
    c.SetSourceType(pm.pixelFormat);
    // A source gamma of 0 is not passed on, which leaves the converter's own value in force.
    if (p->sourceGamma != 0) c.SetSourceGamma(p->sourceGamma);
    c.SetDestinationType(g.subtype);
    // Without a host colour the height picks the matrix and gamma: 576 rows still get BT.601 and
    // 2.2, while 720 rows get BT.709 and 2.222.
    if (!g.hostColorSet) {
      c.SetMatrixType(h <= 576 ? 6 : 1);
      c.SetDestinationGamma(h <= 576 ? kGamma22 : kGamma2222);
    } else {
      c.SetMatrixType(g.hostColor.matrix);
      // Transfer code 1 is the one that sets a gamma here; with another code the converter's
      // current destination gamma stands.
      if (g.hostColor.transferFunction == 1) c.SetDestinationGamma(kGamma2222);
    }
    if (g.subtype == kR10k) {
      // Range option 1 maps black and white to 64 and 940, except for 'b64a' sources, which use
      // the full 0 to 1023 like option 0.
      const bool smpte = g.settings.rangeOption == 1 && pm.pixelFormat != kb64a;
      c.SetDestinationBlackLevel(smpte ? 64 : 0);
      c.SetDestinationWhiteLevel(smpte ? 940 : 1023);
    }
    // The data is written in the order its 'DpxE' label gives.
    if (IsRGB10(g.subtype)) c.SetRGB10Endian(int32_t(g.settings.byteOrderOption));
    c.SetLUTType(kLUTGamma);
    // Loaded after all the setters above, so that the tables match this frame's settings.
    c.LoadTables();
    const int16_t e = c.CConvertFrame(src, w, h, uint32_t(pm.rowBytes), reinterpret_cast<uint8_t*>(p->data), w, h,
                                      dstRowBytes);
    result = e;
  }
  // The description is filled in even when the conversion failed; the caller learns of the failure
  // from the result and from a p->dataSize of 0.
  id->dataSize = int32_t(frameSize);
  id->depth = 24;
  p->similarity = 0;
  p->dataSize = result == noErr ? long(frameSize) : 0;
  AddImageDescriptionExtensions(g, p->imageDescription);
  return result;
}

// --- Decompression ---------------------------------------------------------------------

struct EchoPortParams {
  // The one field of the answer that is read; ShouldBeHandledByHWCodec compares it with the ports
  // of the decompression.
  CGrafPtr port;
  uint8_t rest[1024];
};

// True when the destination is 'PlmX', or when the video output reports a port that this
// decompression draws to. Preflight then offers no pixel types of its own, unless the subtype is
// 10-bit RGB, for which it does not ask.
bool ShouldBeHandledByHWCodec(const CodecGlobals& g, const CodecDecompressParams* p) {
  if (p->dstPixMap.pixelFormat == kPlmX) return true;
  // An output with no open instance or a null refcon counts as not in use, and is not opened just
  // to be asked.
  if (g.videoOutputComponent == 0 || CountComponentInstances(g.videoOutputComponent) == 0 ||
      GetComponentRefcon(g.videoOutputComponent) == 0)
    return false;
  ComponentInstance vo = OpenComponent(g.videoOutputComponent);
  if (vo == 0) return false;
  EchoPortParams echo{};
  const ComponentResult e = VyxCallComponent(vo, kEchoPortParamsSelect, &echo);
  // The port is compared and not followed, so the instance can be closed before the test.
  CloseComponent(vo);
  return e == noErr && echo.port != nullptr && (echo.port == p->port || echo.port == p->finalDestinationPort);
}

// Replaces the whole list in place. Clearing it first removes what a longer list left behind and
// supplies the zero that ends the new one. With 44 bytes there is room for ten codes and that
// zero; the loop does not check this.
void SetWanted(CodecGlobals& g, std::initializer_list<OSType> types) {
  auto* list = reinterpret_cast<OSType*>(g.wantedTypes->data);
  std::memset(list, 0, size_t(g.wantedTypes->size));
  size_t i = 0;
  for (OSType t : types) list[i++] = t;
}

ComponentResult Initialize(ImageSubCodecDecompressCapabilities* caps) {
  if (caps == nullptr) return paramErr;
  // The base codec allocates this much for each frame and passes it on as userDecompressRecord,
  // which BeginBand fills and SWCodecDrawBand reads.
  caps->decompressRecordSize = sizeof(BandRecord);
  // A draw may therefore run after BeginBand has returned, which is why the frame's details are
  // stored in the record and not in the globals.
  caps->canAsync = true;
  return noErr;
}

ComponentResult Preflight(CodecGlobals& g, CodecDecompressParams* p) {
  if (p == nullptr || p->capabilities == nullptr || VyxImageDesc(p->imageDescription) == nullptr) return paramErr;
  const ImageDescription* id = VyxImageDesc(p->imageDescription);
  const OSType dst = p->dstPixMap.pixelFormat;
  // The order of the tests matters: 10-bit RGB is settled before the video output is asked. A
  // 'v210' frame bound for an ordinary window gets 32-bit, '2vuy' and 'b64a'.
  if (IsRGB10(g.subtype)) SetWanted(g, {32, kb64a, kr4fl});
  else if (ShouldBeHandledByHWCodec(g, p)) SetWanted(g, {});
  else if (g.subtype == kQrez) SetWanted(g, {32, k2vuy});
  else SetWanted(g, {32, k2vuy, kb64a});
  CodecCapabilities& c = *p->capabilities;
  c.bandMin = c.bandInc = id->height;
  c.wantedPixelSize = 0;
  c.extendWidth = c.extendHeight = 0;
  // This lends the codec's own handle, which Close disposes of. A later SetWanted changes the same
  // handle, so the 'Qrez' case below still takes effect.
  p->wantedDestinationPixelTypes = g.wantedTypes;
  if (IsRGB10(g.subtype) && (dst == 32 || dst == kRaw)) c.flags |= codecCanScale;
  // Below high quality, 'Qrez' asks for a half-size buffer and leaves the scaling to the caller:
  // 1920 by 1080 becomes 960 by 540, and '2vuy' is then the one type wanted.
  if (g.subtype == kQrez && p->accuracy < codecHighQuality) {
    c.flags |= codecWantsSpecialScaling;
    p->requestedBufferWidth = int16_t(id->width / 2);
    p->requestedBufferHeight = int16_t(id->height / 2);
    SetWanted(g, {k2vuy});
  }
  // Starting values, 2.2 and the BT.601 matrix, which stand wherever GetImageInfo writes nothing.
  Fixed gamma = kGamma22;
  int16_t matrix = 6;
  GetImageInfo(p->imageDescription, &gamma, &matrix);
  CFormatConverter& cv = *g.converter;
  // The tables are not loaded yet. BeginBand does that, so a destination gamma set in between by
  // RequestGammaLevel still counts.
  cv.SetSourceType(g.subtype);
  cv.SetSourceGamma(gamma);
  cv.SetMatrixType(matrix);
  cv.SetLUTType(kLUTGamma);
  cv.SetDestinationType(dst);
  return noErr;
}

ComponentResult BeginBand(CodecGlobals& g, CodecDecompressParams* p, ImageSubCodecDecompressRecord* drp) {
  if (p == nullptr || drp == nullptr || drp->userDecompressRecord == nullptr) return paramErr;
  const ImageDescription* id = VyxImageDesc(p->imageDescription);
  const PixMap& dst = p->dstPixMap;
  // A pixel size of 0 or less is counted as four bytes.
  const int bytesPerPixel = dst.pixelSize > 0 ? dst.pixelSize / 8 : 4;
  // Moves the base address to the corner of the destination rectangle. For a rectangle at top 10,
  // left 20 in bounds that start at 0, 0, with 4096 bytes a row and 4 bytes a pixel, it moves by
  // 40960 + 80 = 41040 bytes.
  drp->baseAddr += long(p->dstRect.top - dst.bounds.top) * drp->rowBytes +
                   long(p->dstRect.left - dst.bounds.left) * bytesPerPixel;
  drp->frameType = kCodecFrameTypeKey;
  auto* r = static_cast<BandRecord*>(drp->userDecompressRecord);
  r->sourceWidth = uint32_t(std::max<int16_t>(id->width, 0));
  r->sourceHeight = uint32_t(std::max<int16_t>(id->height, 0));
  r->sourceRowBytes = GetRowBytesForImageDescriptionHandle(p->imageDescription);
  // The buffer's size is preferred, then the description's, and never less than 0. SWCodecDrawBand
  // checks the frame against this number, so it has to be the size of the sample and not one
  // worked out from the geometry.
  r->sourceDataSize = uint32_t(p->bufferSize > 0 ? p->bufferSize : std::max(id->dataSize, 0));
  // The order starts at 1, so a frame without a byte order label is read as Big Endian. A missing
  // range is stored as kNoRangeCode, so that the draw can tell it from a range of 0.
  uint32_t range = 0, order = 1;
  r->rangeCode = GetRangeExtData(p->imageDescription, &range) == noErr ? range : kNoRangeCode;
  GetDpxEExtData(p->imageDescription, &order);
  r->byteOrderCode = order;
  r->destinationFormat = dst.pixelFormat;
  // A rectangle with its edges swapped gives 0, not a wrapped unsigned size.
  r->destinationWidth = uint32_t(std::max(0, p->dstRect.right - p->dstRect.left));
  r->destinationHeight = uint32_t(std::max(0, p->dstRect.bottom - p->dstRect.top));
  r->destinationRowBytes = uint32_t(drp->rowBytes);
  // SWCodecDrawBand does not load the tables itself, so this has to come before the draw.
  g.converter->LoadTables();
  return noErr;
}

}  // namespace

// Reached from the draw selector and, through DrawBandWork, from the base codec's work function.
// The geometry comes from the record that BeginBand filled, so BeginBand must have run for this
// frame.
ComponentResult SWCodecDrawBand(CodecGlobals* g, ImageSubCodecDecompressRecord* drp) {
  if (g == nullptr || drp == nullptr || drp->userDecompressRecord == nullptr) return paramErr;
  const auto* r = static_cast<const BandRecord*>(drp->userDecompressRecord);
  // The rows the description claims must lie inside the sample.
  const uint32_t rows = g->subtype == kQrez ? r->sourceHeight / 2 : r->sourceHeight;
  // The larger of the described and the natural row size is used, so a description with too small
  // a row size cannot make a short sample pass. With 5120 bytes a row and 1080 rows, the sample
  // must hold 5529600 bytes. The product is taken in 64 bits so that it cannot wrap, and a row
  // size of 0 is refused.
  const uint64_t natural = GetRowBytesForFormat(g->subtype, r->sourceWidth);
  const uint64_t rowBytes = std::max<uint64_t>(r->sourceRowBytes, natural);
  if (r->sourceRowBytes == 0 || rowBytes * rows > r->sourceDataSize) return codecBadDataErr;
  TouchFrame(reinterpret_cast<const uint8_t*>(drp->codecData), r->sourceDataSize);
  CFormatConverter& c = *g->converter;
  // Set again for each draw, because the label belongs to the frame while the converter is shared
  // by the whole instance.
  c.SetRGB10Endian(int32_t(r->byteOrderCode));
  // Without a range label the converter keeps the range it has.
  if (g->subtype == kR10k && r->rangeCode != kNoRangeCode) c.SetRGB10Range(int32_t(r->rangeCode));
  return c.CConvertFrame(reinterpret_cast<const uint8_t*>(drp->codecData), r->sourceWidth, r->sourceHeight,
                         r->sourceRowBytes, reinterpret_cast<uint8_t*>(drp->baseAddr), r->destinationWidth,
                         r->destinationHeight, r->destinationRowBytes);
}

namespace {

ComponentResult DrawBandWork(void* storage, ImageSubCodecDecompressRecord* drp) {
  // The storage is the globals pointer that GetMPWorkFunction passed along with this function.
  return SWCodecDrawBand(static_cast<CodecGlobals*>(storage), drp);
}

ComponentResult GetMPWorkFunction(CodecGlobals& g, ComponentMPWorkFunctionUPP* fn, void** refCon) {
  // The base codec is asked once; its function and refcon are kept in the globals, and later calls
  // hand out the same pair.
  if (g.drawBandFunction == nullptr) {
    const ComponentResult e =
        ImageCodecGetBaseMPWorkFunction(g.baseCodec, &g.drawBandFunction, &g.drawBandGlobals, DrawBandWork, &g);
    if (e != noErr) return e;
  }
  if (fn) *fn = g.drawBandFunction;
  if (refCon) *refCon = g.drawBandGlobals;
  return noErr;
}

// --- Gamma, settings and panel ---------------------------------------------------------

ComponentResult RequestGammaLevel(CodecGlobals& g, Fixed srcLevel, Fixed dstLevel, long* canMatch) {
  if (canMatch == nullptr) return paramErr;
  // True when exactly one side is RGB, so the frame changes between YUV and RGB and any pair of
  // levels can be matched. From 'v210' to '2vuy' it is false, and only equal levels match.
  const bool oneRGB = g.converter->TypeIsRGB(g.subtype) != g.converter->TypeIsRGB(g.converter->GetDestinationType());
  *canMatch = (srcLevel == dstLevel || oneRGB || IsRGB10(g.subtype)) ? 1 : 0;
  // Set whatever the answer was; BeginBand's LoadTables comes after it and picks it up.
  g.converter->SetDestinationGamma(dstLevel);
  return noErr;
}

ComponentResult GetSettings(CodecGlobals& g, Handle settings) {
  // Another instance may have changed the shared options since this one last read them.
  GetOptionsFromDriver(g);
  if (settings == nullptr) return paramErr;
  SetHandleSize(settings, sizeof(CodecSettings));
  // The resize returns no status here, so the size is read back before anything is copied.
  if (GetHandleSize(settings) < Size(sizeof(CodecSettings))) return paramErr;
  std::memcpy(settings->data, &g.settings, sizeof(CodecSettings));
  return noErr;
}

ComponentResult SetSettings(CodecGlobals& g, Handle settings) {
  if (settings != nullptr && GetHandleSize(settings) >= 8) {
    // Eight bytes carry manufacturer and version, and twelve add the range. The words start at
    // zero and the copy is capped at 12 bytes, so neither a shorter nor a longer handle is
    // overrun.
    uint32_t words[3] = {0, 0, 0};
    std::memcpy(words, settings->data, size_t(std::min<Size>(GetHandleSize(settings), 12)));
    // A version of 0 changes nothing, and the current settings are saved again as they are.
    if (words[1] != 0) {
      g.settings.manufacturer = words[0];
      g.settings.version = words[1];
      // Without a third field the range is full.
      g.settings.rangeOption = GetHandleSize(settings) >= 12 && words[2] <= 1 ? words[2] : 0;
    }
  } else {
    // A null or short handle restores the defaults, but the byte order keeps its value.
    g.settings.manufacturer = kVyxV;
    g.settings.version = 1;
    g.settings.rangeOption = 0;
  }
  SaveOptionsToDriver(g);
  return noErr;
}

ComponentResult GetSettingsAsText(const CodecGlobals& g, Handle* text) {
  if (text == nullptr) return paramErr;
  const char* s = g.settings.rangeOption == 1 ? "Range: 16 - 940" : "Range: 0 - 1023";
  *text = nullptr;
  // The length counts the terminator, so the handle holds a complete C string.
  return PtrToHand(s, text, Size(std::strlen(s) + 1));
}

VyxDialogItem Popup(const char* label, const char* first, const char* second) {
  // The item starts zeroed and the copies stop one byte short of each array, so a label that is
  // too long is cut but still ends in a zero.
  VyxDialogItem item{};
  item.kind = kVyxDialogPopup;
  item.menuCount = 2;
  std::strncpy(item.label, label, sizeof item.label - 1);
  std::strncpy(item.menu[0], first, sizeof item.menu[0] - 1);
  std::strncpy(item.menu[1], second, sizeof item.menu[1] - 1);
  return item;
}

// The 'DITL' lists 3000 ('R10k': byte order, range) and 3001 ('R10g': byte order).
ComponentResult GetDITLForSize(const CodecGlobals& g, Handle* ditl, const Point* requested) {
  if (ditl == nullptr) return paramErr;
  // A list is given only for a requested size of -1, -1. Any other size, a null one, or a subtype
  // without options gets the confirm code.
  if (!IsRGB10(g.subtype) || requested == nullptr || requested->h != -1 || requested->v != -1)
    return codecParameterDialogConfirm;
  VyxDialogItem items[2] = {Popup("Byte Order:", "Little Endian", "Big Endian"),
                            Popup("Range:", "0 - 1023", "16 - 940")};
  // Byte order comes first so that 'R10g' can take just the front of the array. The order must
  // also agree with kByteOrderItem and kRangeItem, by which the panel calls find the pop-ups.
  const Size n = g.subtype == kR10k ? 2 : 1;
  return PtrToHand(items, ditl, n * Size(sizeof(VyxDialogItem)));
}

ComponentResult DITLInstall(CodecGlobals& g, DialogRef d, int16_t offset) {
  // The option is turned into a menu item: byte order 1 selects item 2, "Big Endian".
  SetDialogItemValue(d, int16_t(offset + kByteOrderItem),
                     int16_t(getTableIndex(kByteOrderTable, sizeof kByteOrderTable, int32_t(g.settings.byteOrderOption))));
  g.byteOrderPopupShown = true;
  if (g.subtype == kR10k) {
    SetDialogItemValue(d, int16_t(offset + kRangeItem),
                       int16_t(getTableIndex(kRangeTable, sizeof kRangeTable, int32_t(g.settings.rangeOption))));
    g.rangePopupShown = true;
  }
  return noErr;
}

ComponentResult DITLItem(CodecGlobals& g, DialogRef d, int16_t offset, int16_t item) {
  // The range counts for 'R10k' alone, as the list for 'R10g' has no such item.
  if (item == offset + kRangeItem && g.subtype == kR10k)
    g.settings.rangeOption =
        uint32_t(getTableValue(kRangeTable, sizeof kRangeTable, GetDialogItemValue(d, int16_t(offset + kRangeItem))));
  else if (item == offset + kByteOrderItem)
    g.settings.byteOrderOption = uint32_t(
        getTableValue(kByteOrderTable, sizeof kByteOrderTable, GetDialogItemValue(d, int16_t(offset + kByteOrderItem))));
  // Saved at each pick, so other instances can read the new value while the panel is still open.
  SaveOptionsToDriver(g);
  return noErr;
}

// Reads the pop-ups a last time, so the dialog must still have its items when this is called. The
// range is skipped for 'R10g', which has no pop-up for it.
ComponentResult DITLRemove(CodecGlobals& g, DialogRef d, int16_t offset) {
  if (g.subtype == kR10k)
    g.settings.rangeOption =
        uint32_t(getTableValue(kRangeTable, sizeof kRangeTable, GetDialogItemValue(d, int16_t(offset + kRangeItem))));
  g.settings.byteOrderOption = uint32_t(
      getTableValue(kByteOrderTable, sizeof kByteOrderTable, GetDialogItemValue(d, int16_t(offset + kByteOrderItem))));
  g.rangePopupShown = g.byteOrderPopupShown = false;
  SaveOptionsToDriver(g);
  return noErr;
}

}  // namespace

// Pairs of menu item and option value. Items count from 1 and options from 0, so the second menu
// line stands for option 1.
const CompressOptionsTableEntry kRangeTable[2] = {{1, 0}, {2, 1}};
const CompressOptionsTableEntry kByteOrderTable[2] = {{1, 0}, {2, 1}};

// The size is in bytes, as sizeof gives it. An option that is not in the table gives 0, which is
// no menu item.
int32_t getTableIndex(const CompressOptionsTableEntry* table, uint32_t sizeBytes, int32_t optionValue) {
  for (uint32_t i = 0; i < sizeBytes / sizeof(CompressOptionsTableEntry); ++i)
    if (table[i].optionValue == optionValue) return table[i].menuItem;
  return 0;
}

// The reverse of getTableIndex. A pop-up with no choice reads as item 0, which is not in the table
// and so gives option 0.
int32_t getTableValue(const CompressOptionsTableEntry* table, uint32_t sizeBytes, int32_t menuItem) {
  for (uint32_t i = 0; i < sizeBytes / sizeof(CompressOptionsTableEntry); ++i)
    if (table[i].menuItem == menuItem) return table[i].optionValue;
  return 0;
}

const char* GetCodecSelectorString(int selector) { return ImageCodecSelectorName(selector, true); }

// Takes the settings and panel selectors away from subtypes that are not 10-bit RGB, even where
// HasRoutine or the base codec said yes. For 'v210' the get-settings selector answers 0, while the
// draw selector keeps its answer.
ComponentResult SWCodecCanDo(const CodecGlobals* g, int16_t selector, ComponentResult answer) {
  if (g == nullptr) return 0;
  if (IsRGB10(g->subtype)) return answer;
  return IsSettingsSelector(selector) ? 0 : answer;
}

extern "C" ComponentResult SWCodecComponentDispatch(ComponentParameters* params, CodecGlobals* g) {
  using vyxqt::Arg;
  const int16_t s = params->what;
  const ComponentInstance self = vyxqt::Self(params);
  // Handled before anything else, because there are no globals yet.
  if (s == kComponentOpenSelect) return Open(self);
  // The component library's own selectors are negative. Those from -1 to -15 without a routine are
  // refused here and not passed to the base codec.
  if (s < 0 && s >= -15 && !HasRoutine(s)) return badComponentSelector;
  // This comes before the null check below, so it has to test the globals itself.
  if (!HasRoutine(s)) return g && g->baseCodec ? DelegateComponentCall(params, g->baseCodec) : badComponentSelector;
  // Past this point the globals are not null, and the cases below use them without a check.
  if (g == nullptr) return s == kComponentCloseSelect ? Close(g, self) : ComponentResult(paramErr);
  switch (s) {
    case kComponentCloseSelect:
      return Close(g, self);
    case kComponentCanDoSelect: {
      const auto what = Arg<int16_t>(params, 0);
      // The codec's own routines count first, then the base codec's; SWCodecCanDo has the last
      // word.
      ComponentResult answer = HasRoutine(what);
      if (!answer) answer = g->baseCodec ? CallComponentCanDo(g->baseCodec, what) : 0;
      return SWCodecCanDo(g, what, answer);
    }
    case kComponentVersionSelect:
      // The high half is the interface version, 1, and the low half the codec's own, 0x0100.
      return 0x10100;
    case kComponentRegisterSelect:
      return Register(*g);
    case kComponentTargetSelect:
      g->target = Arg<ComponentInstance>(params, 0);
      return noErr;
    case kComponentGetMPWorkFunctionSelect:
      return GetMPWorkFunction(*g, Arg<ComponentMPWorkFunctionUPP*>(params, 0), Arg<void**>(params, 1));
    case kComponentGetPropertyInfoSelect:
      return GetPropertyInfo(Arg<OSType>(params, 0), Arg<OSType>(params, 1), Arg<ComponentValueType*>(params, 2),
                             Arg<size_t*>(params, 3), Arg<UInt32*>(params, 4));
    case kComponentGetPropertySelect:
      return GetProperty(Arg<OSType>(params, 0), Arg<OSType>(params, 1), Arg<size_t>(params, 2),
                         Arg<size_t*>(params, 4));
    case kComponentSetPropertySelect:
      return SetProperty(*g, Arg<OSType>(params, 0), Arg<OSType>(params, 1), Arg<size_t>(params, 2),
                         Arg<const void*>(params, 3));
    case kImageCodecGetCodecInfoSelect: {
      auto* info = Arg<CodecInfo*>(params, 0);
      if (info == nullptr) return paramErr;
      if (!KnownSubtype(g->subtype)) return resNotFound;
      *info = MakeInfo(g->subtype);
      return noErr;
    }
    case kImageCodecGetCompressionTimeSelect: {
      auto* spatial = Arg<CodecQ*>(params, 3);
      auto* temporal = Arg<CodecQ*>(params, 4);
      auto* time = Arg<uint32_t*>(params, 5);
      if (spatial) *spatial = codecLosslessQuality;
      if (temporal) *temporal = 0;
      if (time) *time = 0;
      return noErr;
    }
    case kImageCodecGetMaxCompressionSizeSelect: {
      const auto* r = Arg<const Rect*>(params, 1);
      auto* size = Arg<long*>(params, 4);
      // The size comes from the same function that BandCompress uses to check its buffer, so a
      // buffer of this size is large enough for a frame of the same width and height.
      if (r == nullptr || size == nullptr) return paramErr;
      *size = long(GetFileFrameSizeForFormat(g->subtype, uint32_t(std::max(0, r->right - r->left)),
                                             uint32_t(std::max(0, r->bottom - r->top))));
      return noErr;
    }
    case kImageCodecGetCompressedImageSizeSelect: {
      const ImageDescription* id = VyxImageDesc(Arg<ImageDescriptionHandle>(params, 0));
      auto* size = Arg<long*>(params, 4);
      if (id == nullptr || size == nullptr) return paramErr;
      *size = long(GetFileFrameSizeForFormat(g->subtype, uint32_t(std::max<int16_t>(id->width, 0)),
                                             uint32_t(std::max<int16_t>(id->height, 0))));
      return noErr;
    }
    case kImageCodecPreCompressSelect:
      return PreCompress(*g, Arg<CodecCompressParams*>(params, 0));
    case kImageCodecBandCompressSelect:
      return BandCompress(*g, Arg<CodecCompressParams*>(params, 0));
    case kImageCodecRequestSettingsSelect:
      // Tells the caller to put up the dialog itself from the item list that GetDITLForSize gives.
      return codecParameterDialogConfirm;
    case kImageCodecGetSettingsSelect:
      return GetSettings(*g, Arg<Handle>(params, 0));
    case kImageCodecSetSettingsSelect:
      return SetSettings(*g, Arg<Handle>(params, 0));
    case kImageCodecGetSettingsAsTextSelect:
      return GetSettingsAsText(*g, Arg<Handle*>(params, 0));
    case kImageCodecRequestGammaLevelSelect:
      return RequestGammaLevel(*g, Arg<Fixed>(params, 0), Arg<Fixed>(params, 1), Arg<long*>(params, 2));
    case kImageCodecGetSourceDataGammaLevelSelect: {
      auto* level = Arg<Fixed*>(params, 0);
      if (level == nullptr) return paramErr;
      *level = g->converter->GetSourceGamma();
      return noErr;
    }
    case kImageCodecGetDITLForSizeSelect:
      return GetDITLForSize(*g, Arg<Handle*>(params, 0), Arg<const Point*>(params, 1));
    case kImageCodecDITLInstallSelect:
      return DITLInstall(*g, Arg<DialogRef>(params, 0), Arg<int16_t>(params, 1));
    case kImageCodecDITLEventSelect: {
      auto* handled = Arg<bool*>(params, 4);
      // Leaves the event to the dialog; the user's picks arrive through the item selector.
      if (handled) *handled = false;
      return noErr;
    }
    case kImageCodecDITLItemSelect:
      return DITLItem(*g, Arg<DialogRef>(params, 0), Arg<int16_t>(params, 1), Arg<int16_t>(params, 2));
    case kImageCodecDITLRemoveSelect:
      return DITLRemove(*g, Arg<DialogRef>(params, 0), Arg<int16_t>(params, 1));
    case kImageCodecDITLValidateInputSelect: {
      auto* ok = Arg<bool*>(params, 0);
      if (ok) *ok = true;
      return noErr;
    }
    case kImageCodecPreflightSelect:
      return Preflight(*g, Arg<CodecDecompressParams*>(params, 0));
    case kImageCodecInitializeSelect:
      return Initialize(Arg<ImageSubCodecDecompressCapabilities*>(params, 0));
    case kImageCodecBeginBandSelect:
      return BeginBand(*g, Arg<CodecDecompressParams*>(params, 0), Arg<ImageSubCodecDecompressRecord*>(params, 1));
    case kImageCodecDrawBandSelect:
      return SWCodecDrawBand(g, Arg<ImageSubCodecDecompressRecord*>(params, 0));
    // Answered here with nothing to do, which also keeps them from going to the base codec.
    case kImageCodecEndBandSelect:
    case kImageCodecQueueStartingSelect:
    case kImageCodecQueueStoppingSelect:
      return noErr;
    default:
      return badComponentSelector;
  }
}

}  // namespace gribo

