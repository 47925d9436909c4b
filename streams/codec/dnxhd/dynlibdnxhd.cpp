#include "dynlibdnxhd.h"

#include <cstdio>
#include <cstring>

#include "sseutil.h"
#include "streamscodecutil.h"

using streamscodec::Fourcc;

namespace {

#ifndef VYX_INSTALL_LIBDIR
#define VYX_INSTALL_LIBDIR "/usr/local/lib/vyx"
#endif

// Only absolute folders: the program's bundle and own folder, the user's
// library folder and the suite's installed library folder.
const StreamsDynlibCandidate kDnxHdLibTable[DynlibDnxHd::kCandidateCount] = {
    {0, "$BUNDLE/Contents/Resources/libDNxHDCodec.so", "libDNxHDCodec.so"},
    {1, "$BUNDLE/Contents/Resources/libDNxHDCodec64.so", "libDNxHDCodec64.so"},
    {0, "./libDNxHDCodec.so", "libDNxHDCodec.so"},
    {1, "./libDNxHDCodec64.so", "libDNxHDCodec64.so"},
    {0, "$HOME/lib/libDNxHDCodec.so", "libDNxHDCodec.so"},
    {1, "$HOME/lib/libDNxHDCodec64.so", "libDNxHDCodec64.so"},
    {0, VYX_INSTALL_LIBDIR "/libDNxHDCodec.so", "libDNxHDCodec.so"},
    {1, VYX_INSTALL_LIBDIR "/libDNxHDCodec64.so", "libDNxHDCodec64.so"},
};

enum {
  kInitialize, kFinalize, kGetVersion, kGetCompressedBufferSize, kCreateEncoder, kCreateDecoder,
  kEncodeFrame, kDecodeFrame, kGetInfoFromCompressedFrame, kGetErrorString, kDeleteEncoder, kDeleteDecoder
};

const char* const kFuncTable[DynlibDnxHd::kFunctionCount] = {
    "DNX_Initialize",   "DNX_Finalize",    "DNX_GetVersion",  "DNX_GetCompressedBufferSize",
    "DNX_CreateEncoder", "DNX_CreateDecoder", "DNX_EncodeFrame", "DNX_DecodeFrame",
    "DNX_GetInfoFromCompressedFrame", "DNX_GetErrorString", "DNX_DeleteEncoder", "DNX_DeleteDecoder",
};

void RGB48Line(void* target, const void* source, int32_t pixels) {
  NONSSE_RGB48_LE_To_DPX_BE(target, const_cast<void*>(source), pixels);
}

}  // namespace

const StreamsDynlibCandidate* DynlibDnxHd::Candidates() { return kDnxHdLibTable; }
const char* const* DynlibDnxHd::FunctionNames() { return kFuncTable; }

DynlibDnxHd::DynlibDnxHd() : m_state(new DynlibDnxHdState) {}

DynlibDnxHd::~DynlibDnxHd() {
  DynlibDnxHd::Close();
  delete m_state;
}

bool DynlibDnxHd::Open(DnxHdPluginType kind) {
  m_names = kFuncTable;
  m_nameCount = kFunctionCount;
  m_candidates = kDnxHdLibTable;
  m_candidateCount = kCandidateCount;
  StreamsDynlib::Open(static_cast<int>(kind));
  auto* initialize = Fn<decltype(DNX_Initialize)>(kInitialize);
  return initialize != nullptr && initialize() == 0;
}

void DynlibDnxHd::Close() {
  if (m_state) {
    if (auto* del = Fn<decltype(DNX_DeleteEncoder)>(kDeleteEncoder)) {
      for (DnxSettingsState& s : m_state->encoders)
        if (s.encoder) del(s.encoder);
      m_state->encoders.clear();
    }
    if (auto* del = Fn<decltype(DNX_DeleteDecoder)>(kDeleteDecoder)) {
      for (DnxSettingsState& s : m_state->decoders)
        if (s.decoder) del(s.decoder);
      m_state->decoders.clear();
    }
  }
  if (auto* finalize = Fn<decltype(DNX_Finalize)>(kFinalize)) finalize();
  StreamsDynlib::Close();
}

bool DynlibDnxHd::GetAPIVersion(int* major, int* minor, int* patch, int* build, char* text) {
  auto* f = Fn<decltype(DNX_GetVersion)>(kGetVersion);
  if (f == nullptr) return false;
  f(major, minor, patch, build, text);
  return true;
}

bool DynlibDnxHd::GetErrorString(int code, char* text) {
  auto* f = Fn<decltype(DNX_GetErrorString)>(kGetErrorString);
  if (f == nullptr) return false;
  f(code, text);
  return true;
}

int DynlibDnxHd::Failed(int code) {
  char text[256] = {};
  if (code == kMissing)
    m_lastError = "DNxHD library: a needed function or image is missing";
  else if (GetErrorString(code, text))
    m_lastError = std::string("DNxHD library: ") + text;
  else
    m_lastError = "DNxHD library: error " + std::to_string(code);
  return code;
}

DnxSettingsState DynlibDnxHd::Settings(StreamsDataVideoImage* image, unsigned int uncompressed,
                                       unsigned int compressionId, unsigned int threads, bool encoding) {
  DnxSettingsState s;
  s.compressionId = static_cast<int32_t>(compressionId);
  s.layout1 = 1;
  s.layout2 = 1;
  s.layout3 = 2;
  s.layout4 = 1;
  s.frameLayout = 64;
  s.decoderOption = 1;
  const long long field = image->QueryInt64(StreamsDataVideoImage::kFieldOrder);
  if (field == 1 || field == 2) s.frameLayout = 1;
  s.width = static_cast<int32_t>(image->QueryInt64(StreamsDataVideoImage::kWidth));
  s.height = static_cast<int32_t>(image->QueryInt64(StreamsDataVideoImage::kHeight));
  s.threads = static_cast<int32_t>(threads);
  if (uncompressed == Fourcc("v210")) {
    s.layout1 = 1024;
    s.layout2 = 1;
    s.layout3 = 2;
  } else if (uncompressed == Fourcc("ARGB")) {
    s.layout1 = 1;
    s.layout2 = 2;
    s.layout3 = 4;
  } else if (uncompressed == (encoding ? Fourcc("b48r") : Fourcc("R10k"))) {
    s.layout1 = 16;
    s.layout2 = 2;
    s.layout3 = 64;
  }
  return s;
}

int DynlibDnxHd::EncodeFrame(StreamsDataVideoImage* source, StreamsDataVideoImage* target, unsigned int compressionId,
                             unsigned int threads) {
  if (m_state == nullptr || source == nullptr || target == nullptr) return Failed(kMissing);
  const uint32_t fourcc = static_cast<uint32_t>(source->QueryInt64(StreamsDataVideoImage::kFourcc));
  DnxSettingsState settings = Settings(source, fourcc, compressionId, threads, true);
  DNX_Handle encoder = nullptr;
  for (const DnxSettingsState& s : m_state->encoders)
    if (s == settings) encoder = s.encoder;
  if (encoder == nullptr) {
    auto* create = Fn<decltype(DNX_CreateEncoder)>(kCreateEncoder);
    if (create == nullptr) return Failed(kMissing);
    const int r = create(settings.compressionId, settings.layout1, settings.layout2, settings.layout3,
                         settings.layout4, settings.frameLayout, 0, 0, settings.threads, settings.width,
                         settings.height, &settings.encoder);
    if (r != 0) return Failed(r);
    m_state->encoders.push_back(settings);
    encoder = settings.encoder;
  }
  auto* encode = Fn<decltype(DNX_EncodeFrame)>(kEncodeFrame);
  if (encode == nullptr) return Failed(kMissing);
  auto* bufferSize = Fn<decltype(DNX_GetCompressedBufferSize)>(kGetCompressedBufferSize);
  const int capacity = bufferSize ? bufferSize(settings.compressionId, settings.width, settings.height) : 0;
  target->SetType(StreamsDataVideoImage::kBufferSize, static_cast<long long>(capacity > 0 ? capacity : 0));
  void* out = target->QueryPointer(StreamsDataVideoImage::kPictureAddress);

  // The library reads packed lines; padded rows are packed first, and a
  // source smaller than its rows say is refused.
  StreamsFourcc code(fourcc);
  const uint64_t line = code.QueryBufferSize(static_cast<unsigned int>(settings.width));
  const uint64_t height = settings.height > 0 ? static_cast<uint64_t>(settings.height) : 0;
  uint64_t rowBytes = static_cast<uint64_t>(source->QueryInt64(StreamsDataVideoImage::kRowBytes));
  if (rowBytes == 0) rowBytes = line;
  const uint8_t* in = static_cast<const uint8_t*>(source->QueryPointer(StreamsDataVideoImage::kPictureAddress));
  if (in == nullptr || line == 0 || rowBytes < line || !streamscodec::HoldsBytes(source, rowBytes * height) ||
      line * height > 0xFFFFFFFFull)
    return Failed(kMissing);
  if (rowBytes != line) {
    m_state->encodeScratch.SetSizeWithReuse(static_cast<uint32_t>(line * height));
    uint8_t* packed = static_cast<uint8_t*>(m_state->encodeScratch.GetBuffer());
    if (packed == nullptr) return Failed(kMissing);
    for (uint64_t y = 0; y < height; ++y) std::memcpy(packed + y * line, in + y * rowBytes, line);
    in = packed;
  }
  uint32_t written = 0;
  const int r = encode(encoder, in, out, static_cast<uint32_t>(line * height), static_cast<uint32_t>(capacity),
                       &written);
  return r == 0 ? 0 : Failed(r);
}

int DynlibDnxHd::DecodeFrame(StreamsDataVideoImage* source, StreamsDataVideoImage* target, unsigned int compressionId,
                             unsigned int threads) {
  if (m_state == nullptr || source == nullptr || target == nullptr) return Failed(kMissing);
  const uint32_t fourcc = static_cast<uint32_t>(target->QueryInt64(StreamsDataVideoImage::kFourcc));
  DnxSettingsState settings = Settings(source, fourcc, compressionId, threads, false);
  const void* in = source->QueryPointer(StreamsDataVideoImage::kPictureAddress);
  const uint32_t inBytes = static_cast<uint32_t>(source->QueryInt64(StreamsDataVideoImage::kBufferSize));
  if (auto* info = Fn<decltype(DNX_GetInfoFromCompressedFrame)>(kGetInfoFromCompressedFrame)) {
    DNX_CompressionID_t id = 0;
    int a, b, c, d, e;
    if (in != nullptr && info(in, inBytes, &id, &a, &b, &c, &d, &e) == 0) settings.compressionId = id;
  }
  DNX_Handle decoder = nullptr;
  for (const DnxSettingsState& s : m_state->decoders)
    if (s == settings) decoder = s.decoder;
  if (decoder == nullptr) {
    auto* create = Fn<decltype(DNX_CreateDecoder)>(kCreateDecoder);
    if (create == nullptr) return Failed(kMissing);
    const int r = create(settings.compressionId, settings.layout1, settings.layout2, settings.layout3,
                         settings.layout4, settings.decoderOption, settings.frameLayout, 0, 0, settings.threads,
                         settings.width, settings.height, &settings.decoder);
    if (r != 0) return Failed(r);
    m_state->decoders.push_back(settings);
    decoder = settings.decoder;
  }
  auto* decode = Fn<decltype(DNX_DecodeFrame)>(kDecodeFrame);
  if (decode == nullptr || in == nullptr) return Failed(kMissing);
  void* out = target->QueryPointer(StreamsDataVideoImage::kPictureAddress);
  const uint32_t capacity = static_cast<uint32_t>(target->QueryInt64(StreamsDataVideoImage::kBufferSize));
  if (out == nullptr) return Failed(kMissing);
  if (fourcc != Fourcc("R10k")) {
    const int r = decode(decoder, in, out, inBytes, capacity);
    return r == 0 ? 0 : Failed(r);
  }
  const uint64_t w = settings.width > 0 ? static_cast<uint64_t>(settings.width) : 0;
  const uint64_t h = settings.height > 0 ? static_cast<uint64_t>(settings.height) : 0;
  // The target must hold every 'R10k' line before anything is decoded.
  if (w * h * 6 > 0xFFFFFFFFull || capacity < w * 4 * h) return Failed(kMissing);
  m_state->scratch.SetSizeWithReuse(static_cast<uint32_t>(w * h * 6));
  void* rgb48 = m_state->scratch.GetBuffer();
  if (rgb48 == nullptr) return Failed(kMissing);
  const int r = decode(decoder, in, rgb48, inBytes, static_cast<uint32_t>(w * h * 6));
  if (r != 0) return Failed(r);
  SSE_Frame(RGB48Line, out, static_cast<int>(w * 4), rgb48, static_cast<int>(w * 6), static_cast<int>(w),
            static_cast<int>(h));
  return 0;
}

const char* GetDnxFlavorStringFromID(DNX_CompressionID_t id) {
  switch (id) {
    case 1235: case 1241: case 1250: case 1271: return "HQX";
    case 1237: case 1242: case 1252: case 1273: return "SQ";
    case 1238: case 1243: case 1251: case 1272: return "HQ";
    case 1244: return "HQTR";
    case 1253: case 1274: return "LB";
    case 1256: case 1270: return "444";
    case 1258: case 1259: case 1260: return "SQTR";
    default: return "unknown";
  }
}

int NONSSE_RGB48_LE_To_DPX_BE(void* target, void* source, int pixels) {
  const uint8_t* s = static_cast<const uint8_t*>(source);
  uint8_t* t = static_cast<uint8_t*>(target);
  for (int i = 0; i < pixels; ++i, s += 6, t += 4) {
    const uint32_t r = (s[0] | s[1] << 8) >> 6;
    const uint32_t g = (s[2] | s[3] << 8) >> 6;
    const uint32_t b = (s[4] | s[5] << 8) >> 6;
    const uint32_t v = r << 22 | g << 12 | b << 2;
    t[0] = static_cast<uint8_t>(v >> 24);
    t[1] = static_cast<uint8_t>(v >> 16);
    t[2] = static_cast<uint8_t>(v >> 8);
    t[3] = static_cast<uint8_t>(v);
  }
  return pixels;
}
