/*
 * Encodes and decodes DNxHD and DNxHR frames through a library binder that Open loads, with a
 * fixed table deciding which conversions exist. Open offers the table rows as capability entries;
 * Compress and Decompress look the frame up in the same table and answer 3 when no row fits.
 * Compress then attaches a sample description built from the row, and Decompress lets a
 * description found in the source override the row's values. The binder belongs to one module, but
 * the locks are shared between modules, and Close holds both conversion locks while it drops the
 * binder.
 */
#include "streamscodecaviddnx.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "dynlibdnxhd.h"
#include "streamscodecutil.h"
#include "vyxlock.h"

using streamscodec::Fourcc;
using streamscodec::QueryU32;

namespace {

// Never destroyed: modules that outlive static destruction still close under them.
VyxLock& LibLock() {
  static VyxLock* lock = new VyxLock;
  return *lock;
}
// Encoding and decoding have separate locks, so one encode may run beside one decode, while a
// second encode from another module waits.
VyxLock& EncodeLock() {
  static VyxLock* lock = new VyxLock;
  return *lock;
}
VyxLock& DecodeLock() {
  static VyxLock* lock = new VyxLock;
  return *lock;
}

// Each row serves one direction: encode false makes it a decode row. The display size repeats the
// coded size, so a frame whose pixel aspect changes its width fits no row.
constexpr AvidDnxTableRow Row(int id, const char* name, const char (&s)[5], const char (&t)[5], bool encode,
                              uint32_t w, uint32_t h, int field) {
  return AvidDnxTableRow{id, name, Fourcc(s), Fourcc(t), !encode, encode, w, h, w, h, field, 1, 1};
}

const char kHd[] = "AVID DNxHD";
const char kHr[] = "AVID DNxHR";
const char k220x[] = "AVID DNxHD 220X";
const char k220[] = "AVID DNxHD 220";
const char k145[] = "AVID DNxHD 145";
const char k36[] = "AVID DNxHD  36";
const char k444[] = "AVID DNxHD 444";
const char kHqx[] = "AVID DNxHR HQX";
const char kHq[] = "AVID DNxHR HQ";
const char kSq[] = "AVID DNxHR SQ";
const char kLb[] = "AVID DNxHR LB";
const char kHr444[] = "AVID DNxHR 444";

#define DNX_HR_SIZES(id, name, s, t, enc)                                                     \
  Row(id, name, s, t, enc, 2048, 1080, 0), Row(id, name, s, t, enc, 2048, 1556, 0),           \
      Row(id, name, s, t, enc, 3840, 2160, 0), Row(id, name, s, t, enc, 4096, 2160, 0)

// Order matters for decoding without a requested format, because the first fitting row wins:
// progressive 1920x1080 gives v210 through ID 1238, and 1280x720 gives 2vuy through ID 1251. Field
// order is 0 or 2 in these rows, so a frame with field order 1 fits none. The position is also the
// row number that BuildAddlQuicktimeData takes.
const AvidDnxTableRow kAvidDnxTable[StreamsCodecAvidDnx::kRowCount] = {
    Row(1243, kHd, "AVdn", "v210", false, 1920, 1080, 2),
    Row(1238, kHd, "AVdn", "v210", false, 1920, 1080, 0),
    Row(1251, kHd, "AVdn", "2vuy", false, 1280, 720, 0),
    Row(1243, kHd, "AVdn", "2vuy", false, 1920, 1080, 2),
    Row(1238, kHd, "AVdn", "2vuy", false, 1920, 1080, 0),
    Row(1270, kHd, "AVdn", "ARGB", false, 1280, 720, 0),
    Row(1256, kHd, "AVdn", "ARGB", false, 1920, 1080, 0),
    Row(1256, kHd, "AVdn", "R10k", false, 1920, 1080, 0),
    Row(1271, kHr, "AVdh", "v210", false, 3840, 2160, 0),
    DNX_HR_SIZES(1272, kHr, "AVdh", "2vuy", false),
    DNX_HR_SIZES(1270, kHr, "AVdh", "ARGB", false),
    Row(1241, k220x, "v210", "AVdn", true, 1920, 1080, 2),
    Row(1235, k220x, "v210", "AVdn", true, 1920, 1080, 0),
    Row(1250, k220x, "2vuy", "AVdn", true, 1280, 720, 0),
    Row(1241, k220x, "2vuy", "AVdn", true, 1920, 1080, 2),
    Row(1235, k220x, "2vuy", "AVdn", true, 1920, 1080, 0),
    Row(1243, k220, "v210", "FKN1", true, 1920, 1080, 2),
    Row(1238, k220, "v210", "FKN1", true, 1920, 1080, 0),
    Row(1251, k220, "2vuy", "FKN1", true, 1280, 720, 0),
    Row(1243, k220, "2vuy", "FKN1", true, 1920, 1080, 2),
    Row(1238, k220, "2vuy", "FKN1", true, 1920, 1080, 0),
    Row(1242, k145, "v210", "FKN2", true, 1920, 1080, 2),
    Row(1237, k145, "v210", "FKN2", true, 1920, 1080, 0),
    Row(1252, k145, "2vuy", "FKN2", true, 1280, 720, 0),
    Row(1242, k145, "2vuy", "FKN2", true, 1920, 1080, 2),
    Row(1237, k145, "2vuy", "FKN2", true, 1920, 1080, 0),
    Row(1253, k36, "v210", "FKN3", true, 1920, 1080, 0),
    Row(1253, k36, "2vuy", "FKN3", true, 1920, 1080, 0),
    Row(1270, k444, "ARGB", "FKN5", true, 1280, 720, 0),
    Row(1256, k444, "ARGB", "FKN5", true, 1920, 1080, 0),
    Row(1256, k444, "b48r", "FKN6", true, 1920, 1080, 0),
    Row(1271, kHqx, "v210", "AVdh", true, 3840, 2160, 0),
    DNX_HR_SIZES(1271, kHqx, "2vuy", "AVdh", true),
    Row(1272, kHq, "v210", "FKH1", true, 3840, 2160, 0),
    DNX_HR_SIZES(1272, kHq, "2vuy", "FKH1", true),
    Row(1273, kSq, "v210", "FKH2", true, 3840, 2160, 0),
    DNX_HR_SIZES(1273, kSq, "2vuy", "FKH2", true),
    Row(1274, kLb, "v210", "FKH3", true, 3840, 2160, 0),
    DNX_HR_SIZES(1274, kLb, "2vuy", "FKH3", true),
    DNX_HR_SIZES(1270, kHr444, "ARGB", "FKH4", true),
};

#undef DNX_HR_SIZES

void PutBig32(char* at, uint32_t v) {
  at[0] = static_cast<char>(v >> 24);
  at[1] = static_cast<char>(v >> 16);
  at[2] = static_cast<char>(v >> 8);
  at[3] = static_cast<char>(v);
}

uint32_t Big32(const char* at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(at);
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Writes one atom of the codec's own: size, type twice, "0001", then the values.
char* PutCodecAtom(char* at, const char* type, uint32_t size, std::initializer_list<uint32_t> values) {
  // The 16-byte header is followed by four bytes a value. The return is the end by size, not by
  // values written, so a longer atom keeps whatever the buffer held in its tail; this relies on
  // BuildAddlQuicktimeData clearing the buffer first.
  PutBig32(at, size);
  std::memcpy(at + 4, type, 4);
  std::memcpy(at + 8, type, 4);
  std::memcpy(at + 12, "0001", 4);
  char* p = at + 16;
  for (uint32_t v : values) {
    PutBig32(p, v);
    p += 4;
  }
  return at + size;
}

// Width as shown: the pixel-aspect rectangle stretches it when it has a height.
uint32_t DisplayWidth(StreamsDataVideoImage* image) {
  const uint32_t width = QueryU32(image, 1);
  StreamsRect aspect;
  image->QueryType(StreamsDataVideoImage::kAspectRect, aspect);
  // A 1440 wide image with a 4 by 3 aspect rectangle shows as 1440 * 4 / 3 = 1920. A zero height
  // would divide by zero, so the plain width stands.
  const uint32_t ah = static_cast<uint32_t>(aspect.QueryHeight());
  if (ah == 0) return width;
  return width * static_cast<uint32_t>(aspect.QueryWidth()) / ah;
}

int g_processors = 0;
int g_encodeThreads = 0;
int g_decodeThreads = 0;

// Zero in the cache means not worked out yet. Two processors are left free, but at least 2 threads
// are used: 8 processors give 6 threads, 3 give 2.
int ThreadsFor(int& cache) {
  if (cache == 0) {
    const int n = GetNumberOfMachinePhysicalProcessors() - 2;
    cache = n < 2 ? 2 : n;
  }
  return cache;
}

}  // namespace

// Fake codes tell flavours apart that share one real code: for progressive 1920x1080, FKN1 leads
// to ID 1238, FKN2 to 1237 and FKN3 to 1253, though the stream is AVdn in each case.
bool IsFakeDNxHDFourcc(unsigned int code) { return code >= Fourcc("FKN1") && code <= Fourcc("FKN9"); }
bool IsFakeDNxHRFourcc(unsigned int code) { return code >= Fourcc("FKH1") && code <= Fourcc("FKH9"); }

unsigned int GetRealFourccFromFake(unsigned int code) {
  if (code == Fourcc("AVdn") || code == Fourcc("AVdh")) return code;
  return IsFakeDNxHRFourcc(code) ? Fourcc("AVdh") : Fourcc("AVdn");
}

int GetNumberOfMachinePhysicalProcessors() {
  if (g_processors == 0) {
    // The host's logical processor count.
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    g_processors = n > 0 ? static_cast<int>(n) : 1;
  }
  return g_processors;
}

int GetNumThreadsToUseForEncode() { return ThreadsFor(g_encodeThreads); }
int GetNumThreadsToUseForDecode() { return ThreadsFor(g_decodeThreads); }

const AvidDnxTableRow* StreamsCodecAvidDnx::Table() { return kAvidDnxTable; }

bool StreamsCodecAvidDnx::IsFakeFourccUsedForDNX(unsigned int code) {
  return IsFakeDNxHDFourcc(code) || IsFakeDNxHRFourcc(code);
}

StreamsCodecAvidDnx::StreamsCodecAvidDnx() : m_binder(nullptr) { SetId("StreamsCodecAvidDnx"); }

StreamsCodecAvidDnx::~StreamsCodecAvidDnx() { StreamsCodecAvidDnx::Close(); }

StreamsErr StreamsCodecAvidDnx::Open() {
  StreamsErr result = StreamsCodec::Open();
  if (result != 0) return result;
  const DnxHdPluginType type = Is64BitProgram() ? kDnxHdPlugin64 : kDnxHdPlugin32;
  {
    VyxAutoLock guard(&LibLock());
    // A module that is already open keeps its binder. A failed load puts the pointer back to null,
    // which is what Compress, Decompress and Close test.
    if (m_binder == nullptr) {
      m_binder = new DynlibDnxHd;
      if (!m_binder->Open(type)) {
        delete m_binder;
        m_binder = nullptr;
        return 7;
      }
    }
  }
  int major = 0, minor = 0, patch = 0, build = 0;
  char version[256] = {};
  m_binder->GetAPIVersion(&major, &minor, &patch, &build, version);
  SetFamilyName("AVID DNX Codec found");
  unsigned int index = 0;
  for (const AvidDnxTableRow& row : kAvidDnxTable) {
    if (!row.decode && !row.encode) continue;
    AddFeature(index++, row.source, row.target, row.width, row.height, row.displayWidth, row.displayHeight,
               row.fieldOrder, row.name, row.encode ? 1 : 2, "Avid DNX");
  }
  return 0;
}

// The pointer becomes null while both locks are held, so a conversion that waited for its lock
// sees null on its second test and gives up. A conversion takes just one of the two locks, so
// taking both here cannot deadlock with it. A repeated Close goes straight to the base.
StreamsErr StreamsCodecAvidDnx::Close() {
  if (m_binder != nullptr) {
    // Every lock a conversion holds, so no encode or decode is still running.
    VyxAutoLock encodeGuard(&EncodeLock());
    VyxAutoLock decodeGuard(&DecodeLock());
    m_binder->Close();
    delete m_binder;
    m_binder = nullptr;
  }
  return StreamsCodec::Close();
}

StreamsErr StreamsCodecAvidDnx::Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  if (m_binder == nullptr) return 3;
  const uint32_t width = QueryU32(source, 1);
  const uint32_t height = QueryU32(source, 2);
  const uint32_t fourcc = QueryU32(source, 4);
  const uint32_t display = DisplayWidth(source);
  const int field = static_cast<int>(source->QueryInt64(StreamsDataVideoImage::kFieldOrder));
  const uint32_t targetCode = QueryU32(target, 4);
  unsigned int rowIndex = 0;
  const AvidDnxTableRow* row = nullptr;
  for (; rowIndex < kRowCount; ++rowIndex) {
    const AvidDnxTableRow& r = kAvidDnxTable[rowIndex];
    if (r.encode && r.source == fourcc && r.target == targetCode && r.width == width && r.height == height &&
        r.displayWidth == display && r.displayHeight == height && r.fieldOrder == field) {
      row = &r;
      break;
    }
  }
  if (row == nullptr) return 3;
  // From here the target carries the real code, also when encoding fails. A caller that uses the
  // target again must set the flavour code anew: a leftover AVdn would match the 220X rows for
  // v210 or 2vuy.
  target->SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(GetRealFourccFromFake(targetCode)));
  {
    VyxAutoLock guard(&EncodeLock());
    if (m_binder == nullptr) return 3;
    if (m_binder->EncodeFrame(source, target, static_cast<unsigned int>(row->compressionId),
                              static_cast<unsigned int>(GetNumThreadsToUseForEncode())) != 0) {
      std::fprintf(stderr, "%s (%s, compression ID %d)\n", m_binder->QueryLastError().c_str(), row->name,
                   row->compressionId);
      return 3;
    }
  }
  const unsigned int length = BuildAddlQuicktimeData(nullptr, 0, rowIndex);
  if (target->SetType(StreamsDataVideoImage::kExtraSize, static_cast<long long>(length)) != 0 || target->QueryPointer(StreamsDataVideoImage::kExtraAddress) == nullptr) return 4;
  BuildAddlQuicktimeData(static_cast<char*>(target->QueryPointer(StreamsDataVideoImage::kExtraAddress)), length, rowIndex);
  target->SetType(StreamsDataVideoImage::kBottomUp, 0LL);
  target->SetType(StreamsDataVideoImage::kRowBytes, 0LL);
  streamscodec::CopyKeys(source, target, streamscodec::kConvertedKeys);
  return 0;
}

StreamsErr StreamsCodecAvidDnx::Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  if (m_binder == nullptr || source->QueryPointer(StreamsDataVideoImage::kPictureAddress) == nullptr) return 3;
  const uint32_t width = QueryU32(source, 1);
  const uint32_t height = QueryU32(source, 2);
  const int field = static_cast<int>(source->QueryInt64(StreamsDataVideoImage::kFieldOrder));
  const uint32_t display = DisplayWidth(source);
  const uint32_t targetCode = QueryU32(target, 4);
  const AvidDnxTableRow* row = nullptr;
  for (const AvidDnxTableRow& r : kAvidDnxTable) {
    // The source code is not compared, but the size settles it: AVdn decode rows are 1280 or 1920
    // wide and AVdh ones 2048 or more. A target code of 0 accepts the first format listed.
    if (r.decode && r.width == width && r.height == height && r.displayWidth == display &&
        r.displayHeight == height && r.fieldOrder == field && (targetCode == 0 || r.target == targetCode)) {
      row = &r;
      break;
    }
  }
  if (row == nullptr) return 3;
  int w = static_cast<int>(width), h = static_cast<int>(height);
  unsigned int order = static_cast<unsigned int>(field);
  unsigned int id = static_cast<unsigned int>(row->compressionId);
  bool fullRange = false;
  // The row gives the output format and default values; the description has the last word on ID,
  // size and field order. A progressive 1920x1080 stream coded with ID 1237 finds a row that says
  // 1238, and its ARES atom puts 1237 back.
  ParseAddlQuicktimeData(static_cast<char*>(source->QueryPointer(StreamsDataVideoImage::kExtraAddress)), QueryU32(source, 15), w, h, order, id,
                         fullRange);
  StreamsFourcc code(row->target);
  // Sizes read from the description may turn negative as int. They count as 0 here, which makes
  // the buffer size 0 and ends in answer 3.
  const uint64_t rowBytes = code.QueryBufferSize(w > 0 ? static_cast<unsigned int>(w) : 0);
  const uint64_t size = rowBytes * static_cast<uint64_t>(h > 0 ? h : 0);
  static const int kDecodedKeys[] = {1, 2, 6, 9, 12, 14, 17};
  streamscodec::CopyKeys(source, target, kDecodedKeys);
  target->SetType(StreamsDataVideoImage::kFieldOrder, static_cast<long long>(order));
  target->SetType(StreamsDataVideoImage::kBottomUp, 0LL);
  target->SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(row->target));
  target->SetType(StreamsDataVideoImage::kRowBytes, static_cast<long long>(rowBytes));
  // The picture is only decoded into a target that holds all of it.
  if (size == 0 || target->SetType(StreamsDataVideoImage::kBufferSize, static_cast<long long>(size)) != 0 || !streamscodec::HoldsBytes(target, size))
    return 3;
  VyxAutoLock guard(&DecodeLock());
  if (m_binder == nullptr) return 3;
  if (m_binder->DecodeFrame(source, target, id, static_cast<unsigned int>(GetNumThreadsToUseForDecode())) != 0)
    return 3;
  return 0;
}

// The layout is 112 bytes from the base, ACLR 24, APRG 24, ARES 114 and 4 closing zero bytes, 278
// together. With a null buffer or a row out of range nothing is written. The buffer must hold 278
// bytes whatever length says, as length is only passed to the base as the entry size.
unsigned int StreamsCodecAvidDnx::BuildAddlQuicktimeData(char* buffer, unsigned int length, unsigned int rowIndex) {
  if (buffer == nullptr || rowIndex >= kRowCount) return kExtraBytes;
  const AvidDnxTableRow& row = kAvidDnxTable[rowIndex];
  const uint32_t codecType = row.encode ? GetRealFourccFromFake(row.target) : row.target;
  const char* name = codecType == Fourcc("AVdh") ? "DNxHR" : "DNxHD  709 Codec";
  std::memset(buffer, 0, kExtraBytes);
  // No terminator is asked for, because the codec's own atoms follow straight after the 112 bytes
  // and the zeros at offset 274 close the list.
  StreamsCodec::BuildAddlQuicktimeData(buffer, length, Fourcc("AVID"), const_cast<char*>(name), codecType, row.width,
                                       row.height, row.hSpacing, row.vSpacing,
                                       static_cast<StreamsInterlaceType>(row.fieldOrder), 0, 921, 24, false);
  // ARES carries the lines of one field and the number of fields: interlaced 1080 is written as
  // 540 and 2, which the parser multiplies back to 1080.
  const uint32_t fields = row.fieldOrder == 0 ? 1 : 2;
  uint32_t format = 0;
  if (row.height == 1080) format = row.fieldOrder == 0 ? 5 : 4;
  else if (row.height == 720) format = 6;
  char* p = buffer + kFragmentBytes;
  p = PutCodecAtom(p, "ACLR", 24, {2, 0});
  p = PutCodecAtom(p, "APRG", 24, {fields, 0});
  PutCodecAtom(p, "ARES", 114,
               {static_cast<uint32_t>(row.compressionId), row.width, row.height / fields, fields, 0, format, 0});
  // The rest of 'ARES' and the closing zero are already clear.
  return kExtraBytes;
}

void StreamsCodecAvidDnx::ParseAddlQuicktimeData(char* buffer, unsigned int length, int& width, int& height,
                                                 unsigned int& fieldOrder, unsigned int& compressionId,
                                                 bool& fullRange) {
  // The atoms start at offset 86, so shorter data is ignored and the caller keeps its values.
  if (buffer == nullptr || length == 0 || length < 86) return;
  uint16_t w16, h16;
  std::memcpy(&w16, buffer + 32, 2);
  std::memcpy(&h16, buffer + 34, 2);
  width = w16;
  height = h16;
  const char* p = buffer + 86;
  unsigned int left = length - 86;
  // Each atom needs its size and type, and as many bytes as its values reach.
  while (left >= 8) {
    const uint32_t size = Big32(p);
    // A size of 0, such as a closing zero, would keep the loop in place, and one beyond left would
    // make the unsigned subtraction wrap. For the 278 bytes written above, left starts at 192 and
    // is 4 after ARES, which ends the loop.
    if (size < 8 || size > left) break;
    if (std::memcmp(p + 4, "fiel", 4) == 0 && size >= 10) {
      const unsigned char count = static_cast<unsigned char>(p[8]);
      const unsigned char detail = static_cast<unsigned char>(p[9]);
      if (count == 1) fieldOrder = 0;
      else if (count == 2) fieldOrder = (detail == 1 || detail == 9) ? 2 : 1;
    } else if (std::memcmp(p + 4, "ACLR", 4) == 0 && size >= 20) {
      const uint32_t v = Big32(p + 16);
      if (v == 1) fullRange = true;
      else if (v == 2) fullRange = false;
    } else if (std::memcmp(p + 4, "APRG", 4) == 0 && size >= 20) {
      const uint32_t v = Big32(p + 16);
      if (v == 1) fieldOrder = 0;
      else if (v == 2) fieldOrder = 2;
    } else if (std::memcmp(p + 4, "ARES", 4) == 0 && size >= 32) {
      compressionId = Big32(p + 16);
      width = static_cast<int>(Big32(p + 20));
      height = static_cast<int>(Big32(p + 24) * Big32(p + 28));
    }
    p += size;
    left -= size;
  }
}
