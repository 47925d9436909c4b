/*
 * Writes a camera raw frame by patching a ready-made little-endian TIFF directory, and reads one
 * by walking the directory the file brings. Open allocates the header block that OpenWrite, Write
 * and OpenRead work in, so these return an error without it, and Close gives it up. For writing,
 * OpenWrite copies the template, then Write checks the image and hands WriteDng the sizes, rate
 * and time code to patch. For reading, OpenRead parses through the bounds-checked
 * vyx_buffer_stream and fills m_media, and Read takes its figures from there and from m_state.
 */
#include "streamsfiledng.h"

#include <cstring>
#include <vector>

#include "streamsbuffer.h"
#include "streamsdatavideoimage.h"
#include "streamsfilebytes.h"
#include "streamsfourcc.h"
#include "vyxtimecode.h"
#include "vyxvideoformat.h"

using namespace streamsfile;

namespace {

// The constructor passes the length of this list as a literal 20, so an added or removed code must
// change that number too.
const unsigned int StreamsDngSupportedFourcc[] = {
    StreamsFourccCode('c', '0', '2', '3'), StreamsFourccCode('c', '0', '2', '4'), StreamsFourccCode('c', '0', '2', '5'),
    StreamsFourccCode('c', '0', '2', '9'), StreamsFourccCode('c', '0', '3', '0'), StreamsFourccCode('c', '0', '5', '0'),
    StreamsFourccCode('c', '0', '5', '9'), StreamsFourccCode('c', '0', '6', '0'), StreamsFourccCode('c', '1', '1', '9'),
    StreamsFourccCode('c', '1', '2', '0'), StreamsFourccCode('C', '0', '2', '3'), StreamsFourccCode('C', '0', '2', '4'),
    StreamsFourccCode('C', '0', '2', '5'), StreamsFourccCode('C', '0', '2', '9'), StreamsFourccCode('C', '0', '3', '0'),
    StreamsFourccCode('C', '0', '5', '0'), StreamsFourccCode('C', '0', '5', '9'), StreamsFourccCode('C', '0', '6', '0'),
    StreamsFourccCode('C', '1', '1', '9'), StreamsFourccCode('C', '1', '2', '0')};

constexpr uint32_t kC10s = StreamsFourccCode('C', '1', '0', 's');
constexpr uint32_t kC10h = StreamsFourccCode('C', '1', '0', 'h');
constexpr uint32_t kC12s = StreamsFourccCode('C', '1', '2', 's');

enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSRational = 10 };

enum : uint16_t {
  kTagWidth = 256,
  kTagLength = 257,
  kTagBits = 258,
  kTagStripOffsets = 273,
  kTagStripByteCounts = 279,
  kTagTimeCodes = 51043,
  kTagFrameRate = 51044,
};


// The template: "II", 42, the directory at 8 with 36 entries, then the
// values that do not fit in an entry from 446 on.
struct Template {
  uint8_t bytes[StreamsFileDng::kTemplateSize] = {0};
  int entries = 0;
  // Ten bytes for the header and the entry count, 36 entries of 12 bytes and a 4-byte link give 10
  // + 432 + 4 = 446. Another entry would move this start and, with it, the patch offsets from 472
  // on.
  size_t values = 446;

  // Entries go in by ascending tag, as TIFF requires, and their order also fixes the patch
  // offsets. The outside values end exactly at kTemplateSize: 446 + 10 + 8 + 8 + 8 + 72 + 72 + 24
  // + 16 + 8 + 8 = 680.
  Template() {
    bytes[0] = 'I', bytes[1] = 'I';
    Put16(bytes, 2, 42);
    Put32(bytes, 4, 8);
    Inline(254, kLong, 1, 0);
    Inline(256, kLong, 1, 3840);
    Inline(257, kLong, 1, 2160);
    Inline(258, kShort, 1, 10);
    Inline(259, kShort, 1, 1);
    Inline(262, kShort, 1, 32803);
    Inline(266, kShort, 1, 1);
    Inline(273, kLong, 1, 680);
    Inline(274, kShort, 1, 1);
    Inline(277, kShort, 1, 1);
    Inline(278, kLong, 1, 2160);
    Inline(279, kLong, 1, 10368000);
    Inline(284, kShort, 1, 1);
    Inline(33421, kShort, 2, 2 | 2 << 16);
    Inline(33422, kByte, 4, 1 | 2 << 8 | 0 << 16 | 1u << 24);  // green, blue / red, green
    Inline(37398, kByte, 4, 1u << 24);
    Inline(50706, kByte, 4, 1 | 2 << 8);
    Inline(50707, kByte, 4, 1 | 1 << 8);
    Outside(50708, kAscii, 10, {}, "Vyx Xeldo");
    Inline(50710, kByte, 3, 0 | 1 << 8 | 2 << 16);
    Inline(50711, kShort, 1, 1);
    Inline(50713, kShort, 2, 1 | 1 << 16);
    Outside(50714, kRational, 1, {0, 1});
    Inline(50717, kShort, 1, 1023);
    Outside(50719, kLong, 2, {0, 0});
    Outside(50720, kLong, 2, {3840, 2160});
    Outside(50721, kSRational, 9,
            Matrix({12177, -4611, 107, -3873, 13388, 420, 624, 2015, 6743}));
    Outside(50722, kSRational, 9,
            Matrix({20414, -5649, -3447, -9693, 18760, 416, 134, -1184, 10154}));
    Outside(50728, kRational, 3, {1052110, 1000000, 1000000, 1000000, 918417, 1000000});
    Inline(50733, kLong, 1, 0);
    Inline(50778, kShort, 1, 17);
    Inline(50779, kShort, 1, 21);
    Outside(50829, kLong, 4, {0, 0, 2160, 3840});
    Inline(50941, kLong, 1, 0);
    // The literal has seven bytes and its terminator is the eighth, which makes up the count of 8.
    // The first four are BCD frames, seconds, minutes and hours, so the value is 01:02:03:04 until
    // WriteDng patches it.
    Outside(51043, kByte, 8, {}, "\x04\x03\x02\x01\0\0\0");
    Outside(51044, kSRational, 1, {1000, 30000});
    Put16(bytes, 8, static_cast<uint32_t>(entries));
  }
  // Each coefficient becomes a numerator over 10000, so 12177 means 1.2177. Negative values keep
  // their two's complement bits through the unsigned cast, and a signed rational reads them back
  // as they were.
  static std::vector<uint32_t> Matrix(std::initializer_list<int32_t> values) {
    std::vector<uint32_t> out;
    for (int32_t v : values) {
      out.push_back(static_cast<uint32_t>(v));
      out.push_back(10000);
    }
    return out;
  }
  // Entry n starts at 10 + 12n and its value slot lies 8 bytes further on. For the second entry,
  // the width, that is 22 + 8 = 30, the value of kAtWidth.
  void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    const size_t at = 10 + 12 * static_cast<size_t>(entries++);
    Put16(bytes, at, tag);
    Put16(bytes, at + 2, type);
    Put32(bytes, at + 4, count);
    Put32(bytes, at + 8, value);
  }
  void Inline(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) { Entry(tag, type, count, value); }
  void Outside(uint16_t tag, uint16_t type, uint32_t count, const std::vector<uint32_t>& words,
               const char* text = nullptr) {
    Entry(tag, type, count, static_cast<uint32_t>(values));
    if (text) {
      std::memcpy(bytes + values, text, count);
      values += count;
    }
    for (uint32_t w : words) {
      Put32(bytes, values, w);
      values += 4;
    }
  }
};

// Offsets patched into the block (little-endian 32-bit numbers).
enum : size_t {
  kAtWidth = 30,
  kAtHeight = 42,
  kAtBits = 54,
  kAtStripOffset = 102,
  kAtStripBytes = 150,
  // From here on the offsets point into the outside values, not into entries: 472 is reached from
  // 446 after 10 bytes of text, 8 of a rational and 8 of crop origin.
  kAtCropWidth = 472,
  kAtCropHeight = 476,
  kAtAreaBottom = 656,
  kAtAreaRight = 660,
  kAtTimeCode = 664,
  kAtRateNumerator = 672,
  kAtRateDenominator = 676,
};

// The window takes in 30000/1001, about 29.97003, and 2997/100, but neither 30/1 nor 60000/1001. A
// zero denominator gives false before the division.
bool DropFrameRate(int32_t numerator, int32_t denominator) {
  if (denominator == 0) return false;
  const double rate = static_cast<double>(numerator) / denominator;
  return rate >= 29.97 && rate < 29.99;
}

int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

// ---- vyx_buffer_stream ------------------------------------------------------

uint64_t vyx_buffer_stream::Get(int width) {
  // The first test keeps m_size - width from going negative before it is cast to unsigned. In a
  // block of 8 bytes a 4-byte read works at position 4 and fails at 5. A failed read leaves the
  // position where it was, and m_overrun stays set through later good reads.
  if (m_size < width || m_position > static_cast<uint64_t>(m_size - width)) {
    m_overrun = true;
    return 0;
  }
  uint64_t v = 0;
  const uint8_t* p = m_data + m_position;
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(p[m_bigEndian ? width - 1 - i : i]) << (8 * i);
  m_position += static_cast<uint64_t>(width);
  return v;
}

uint8_t vyx_buffer_stream::Get_uint8() { return static_cast<uint8_t>(Get(1)); }
uint16_t vyx_buffer_stream::Get_uint16() { return static_cast<uint16_t>(Get(2)); }
uint32_t vyx_buffer_stream::Get_uint32() { return static_cast<uint32_t>(Get(4)); }
int32_t vyx_buffer_stream::Get_int32() { return static_cast<int32_t>(Get_uint32()); }

// Size 0 is the answer for type 0 and for types above 15, and ReadDngHeader skips entries of such
// types.
uint32_t vyx_buffer_stream::TagTypeSize(uint32_t type) {
  static const uint32_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 2, 8};
  return type < 16 ? sizes[type] : 0;
}

uint32_t vyx_buffer_stream::TagValue_uint32(uint32_t type) {
  if (type == kByte) return Get_uint8();
  if (type == kShort) return Get_uint16();
  return Get_uint32();
}

dng_urational vyx_buffer_stream::TagValue_urational() {
  dng_urational r;
  r.n = Get_uint32();
  r.d = Get_uint32();
  return r;
}

dng_srational vyx_buffer_stream::TagValue_srational() {
  dng_srational r;
  r.n = Get_int32();
  r.d = Get_int32();
  return r;
}

// ---- StreamsFileDng ---------------------------------------------------------

const uint8_t* StreamsFileDng::QueryTemplate() {
  static const Template sDngHeader;
  return sDngHeader.bytes;
}

StreamsFileDng::StreamsFileDng() : m_state(new State) {
  SetId("StreamsFileDng");
  AddExtension("dng", "Xeldo DNG File", 131, nullptr);
  AddToolkit("Vyx DNG File Parser");
  AddCaptureList(true, "dng", StreamsDngSupportedFourcc, 20);
}

StreamsFileDng::~StreamsFileDng() { StreamsFileDng::Close(); }

StreamsErr StreamsFileDng::Open() {
  StreamsErr err = StreamsFile::Open();
  if (err != 0) return err;
  if (m_open) return 2;
  // A block left from an earlier Open is used again. A failed allocation is not reported here but
  // by OpenWrite and OpenRead, which return 5 on a null header.
  if (m_state->header == nullptr)
    m_state->header = static_cast<uint8_t*>(StreamsBuffer::AllocateAligned(kHeaderSize));
  return OpenWriteOrRead();
}

StreamsErr StreamsFileDng::Close() {
  const StreamsErr result = CloseDirections();
  StreamsBuffer::FreeAligned(m_state->header);
  m_state->header = nullptr;
  return result;
}

StreamsErr StreamsFileDng::CloseRead() { return 0; }
StreamsErr StreamsFileDng::CloseWrite() { return 0; }

StreamsErr StreamsFileDng::OpenWrite() {
  if (m_state->header == nullptr) return 5;
  std::memset(m_state->header, 0, kHeaderSize);
  std::memcpy(m_state->header, QueryTemplate(), kTemplateSize);
  return 0;
}

StreamsErr StreamsFileDng::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage") || m_state->header == nullptr) return 3;
  const uint32_t width = static_cast<uint32_t>(data.QueryInt64(StreamsDataVideoImage::kWidth));
  const uint32_t height = static_cast<uint32_t>(data.QueryInt64(StreamsDataVideoImage::kHeight));
  const long long held = data.QueryInt64(StreamsDataVideoImage::kBufferSize) - data.QueryInt64(StreamsDataVideoImage::kDataOffset);
  const uint8_t* pixels = static_cast<const uint8_t*>(data.QueryPointer(StreamsDataVideoImage::kPictureAddress));
  const VyxTimeBase tb = data.QueryTimeBase(StreamsDataVideoImage::kTimeBase);
  // Any value but 2 counts as one frame per vertical. With 2, two frames share one time code:
  // frame 7 and start 100 give 3 + 100 = 103, and the rate handed on is doubled, so a time scale
  // of 24000 becomes 48000.
  const uint32_t perVertical = data.QueryInt64(StreamsDataVideoImage::kFramesPerVertical) == 2 ? 2 : 1;
  const bool drop = data.QueryInt64(StreamsDataVideoImage::kDropFrame) != 0;
  uint32_t frame = static_cast<uint32_t>(data.QueryInt64(StreamsDataVideoImage::kFrameNumber));
  // The strip the header describes must be in the image's buffer.
  const unsigned long long strip = 4ULL * width * height * 10 / 8;
  if (pixels == nullptr || width > 0x7FFFFFFF / 2 || height > 0x7FFFFFFF / 2 || strip > 0xFFFFFFFFULL ||
      static_cast<unsigned long long>(held) < strip)
    return 3;
  const std::string path = m_file.QueryPath(StreamsDataFile::kPath).QueryString();
  if (perVertical == 2) frame /= 2;
  const uint32_t tcFrame = static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kStartTimecode)) + frame;
  char text[16] = {0};
  VyxTimeCode(tcFrame).QueryString(text, tb, drop);
  Log("WriteDng tc=%s scale=%d, f=%d tcf=%d fpv=%d\n", text, static_cast<int>(tb.GetFrameTimeScale()),
      static_cast<int>(frame), static_cast<int>(tcFrame), static_cast<int>(perVertical));
  // Each image pixel covers a block of 2 by 2 samples: an image of 1920 by 1080 is written as 3840
  // by 2160 with a strip of 10368000 bytes.
  return WriteDng(path.c_str(), pixels, static_cast<uint32_t>(strip), 10, width * 2, height * 2, text,
                  static_cast<int32_t>(tb.GetFrameTimeScale() * perVertical),
                  static_cast<int32_t>(tb.GetFrameDuration()));
}

// Patches the fields that vary from frame to frame into the block OpenWrite prepared, then writes
// the block and the strip. The path goes unused because the bytes go out through the open
// connection.
StreamsErr StreamsFileDng::WriteDng(const char*, const uint8_t* data, uint32_t dataSize, uint32_t bitsPerSample,
                                    uint32_t width, uint32_t height, const char* timeCode, int32_t rateNumerator,
                                    int32_t rateDenominator) {
  uint8_t* h = m_state->header;
  if (h == nullptr || timeCode == nullptr) return 5;
  for (size_t at : {kAtWidth, kAtCropWidth, kAtAreaRight}) Put32(h, at, width);
  for (size_t at : {kAtHeight, kAtCropHeight, kAtAreaBottom}) Put32(h, at, height);
  Put32(h, kAtBits, bitsPerSample);
  Put32(h, kAtStripOffset, kHeaderSize);
  Put32(h, kAtStripBytes, static_cast<uint32_t>(static_cast<unsigned long long>(width) * height * 10 / 8));
  Put32(h, kAtRateNumerator, static_cast<uint32_t>(rateNumerator));
  Put32(h, kAtRateDenominator, static_cast<uint32_t>(rateDenominator));
  const char* t = timeCode;
  // Text positions 9, 6, 3 and 0 hold the tens of frames, seconds, minutes and hours, and each
  // pair of digits becomes one BCD byte: "10:20:30:12" is stored as 12 30 20 10.
  h[kAtTimeCode] = static_cast<uint8_t>(Digit(t[9]) * 16 + Digit(t[10]));
  h[kAtTimeCode + 1] = static_cast<uint8_t>(Digit(t[6]) * 16 + Digit(t[7]));
  h[kAtTimeCode + 2] = static_cast<uint8_t>(Digit(t[3]) * 16 + Digit(t[4]));
  h[kAtTimeCode + 3] = static_cast<uint8_t>(Digit(t[0]) * 16 + Digit(t[1]));
  // Bit 0x40 of the frames byte is the drop-frame flag. The assignment above has already cleared
  // the flag a previous frame may have left.
  if (t[8] == ';' && DropFrameRate(rateNumerator, rateDenominator)) h[kAtTimeCode] |= 0x40;
  const bool header = ConnectionWrite(h, kHeaderSize, StreamsByteOrder_Bytes, true);
  const bool pixels = ConnectionWrite(const_cast<uint8_t*>(data), dataSize, StreamsByteOrder_Bytes, true);
  return header && pixels ? 0 : 5;
}

StreamsErr StreamsFileDng::OpenRead() {
  uint8_t* h = m_state->header;
  if (h == nullptr) return 5;
  std::memset(h, 0, kHeaderSize);
  // Only the bytes the file holds are parsed.
  const long long fileSize = ConnectionSize();
  const long long length = fileSize < kHeaderSize ? fileSize : static_cast<long long>(kHeaderSize);
  ConnectionSeek(true, 0);
  if (length <= 0 || !ConnectionReadWhole(h, length)) return 5;
  m_state->headerBytes = length;
  // Bounding the stream by the bytes actually read turns a directory that points past them into an
  // overrun, where the block's zero padding would otherwise be taken for values.
  vyx_buffer_stream stream(h, length);
  uint64_t dataSize = 0, dataOffset = 0;
  uint32_t bits = 0, width = 0, height = 0;
  char text[16] = "00:00:00:00";
  int32_t numerator = 24, denominator = 1;
  StreamsErr err = ReadDngHeader(stream, dataSize, dataOffset, bits, width, height, text, numerator, denominator);
  if (err != 0) return err;
  // A rate must have a positive count of frames and a positive duration.
  if (numerator <= 0 || denominator <= 0) return 5;
  if (width > INT32_MAX || height > INT32_MAX) return 5;
  m_state->dataSize = dataSize;
  m_state->dataOffset = dataOffset;

  VyxTimeBase tb(numerator, denominator);
  const int rate = static_cast<int>(tb.GetVyxFrameRate());
  const bool drop = text[8] == ';';
  uint32_t fourcc, perVertical = 1;
  long long rowBytes;
  if (bits == 10) {
    // The choice needs the rate as the file gives it. Only this first case then halves it, undoing
    // the doubling done in Write, and the time code is interpreted at the rate that results.
    if (rate > 16) {
      fourcc = kC10h;
      numerator /= 2;
      perVertical = 2;
    } else {
      fourcc = kC10s;
      perVertical = rate > 11 ? 2 : 1;
    }
    // Four 10-bit samples take 5 bytes: a width of 3840 gives 4800 bytes a row.
    rowBytes = static_cast<long long>(width) * 5 / 4;
  } else {
    fourcc = kC12s;
    // Any depth but 10 is counted as 12 bits, 3 bytes for two samples; Read compares the outcome
    // with the stored strip size.
    rowBytes = static_cast<long long>(width) * 12 / 8;
  }
  tb.SetFrameRate(numerator, denominator);
  VyxTimeCode start(text, tb, drop, true);
  m_media.SetType(StreamsDataMedia::kFrameCount, 1LL);
  m_media.SetType(StreamsDataMedia::kCreationTime, 0LL);
  m_media.SetType(StreamsDataMedia::kWidth, static_cast<long long>(width));
  m_media.SetType(StreamsDataMedia::kHeight, static_cast<long long>(height));
  m_media.SetType(StreamsDataMedia::kStartTimecode, static_cast<long long>(start.QueryFrame()));
  m_media.SetType(StreamsDataMedia::kVideoFourcc, static_cast<long long>(fourcc));
  m_media.SetType(StreamsDataMedia::kRowBytes, rowBytes);
  m_media.SetType(StreamsDataMedia::kFrameRate, tb);
  m_media.SetType(StreamsDataMedia::kFieldOrder, 0LL);
  m_media.SetType(StreamsDataMedia::kDropFrame, drop ? 1LL : 0LL);
  // kProbeCount carries the frames per vertical over to Read, which picks the number up from
  // there.
  m_media.SetType(StreamsDataMedia::kProbeCount, static_cast<long long>(perVertical));
  int num = 1, den = 1;
  if (!VyxVideoFormat::QueryAspect(static_cast<int>(width), static_cast<int>(height), num, den, false)) num = den = 1;
  m_media.SetType(StreamsDataMedia::kAspectRect, StreamsRect(0, 0, num, den));
  return 0;
}

StreamsErr StreamsFileDng::ReadDngHeader(vyx_buffer_stream& stream, uint64_t& dataSize, uint64_t& dataOffset,
                                         uint32_t& bitsPerSample, uint32_t& width, uint32_t& height, char* timeCode,
                                         int32_t& rateNumerator, int32_t& rateDenominator) {
  // The mark is the same letter twice, so it reads alike in either byte order, before the order is
  // known.
  const uint16_t order = stream.Get_uint16();
  if (order == 0x4949)
    stream.SetLittleEndian();
  else if (order == 0x4D4D)
    stream.SetBigEndian();
  else
    return 5;
  if (stream.Get_uint16() != 42) return 5;
  const uint64_t directory = stream.Get_uint32();
  stream.SetReadPosition(directory);
  const uint32_t entries = stream.Get_uint16();
  uint8_t codes[8] = {0};
  bool haveTimeCode = false;
  for (uint32_t i = 0; i < entries && !stream.QueryOverrun(); ++i) {
    // Reading a value may move the position far away, so each entry is located afresh. The first
    // overrun ends the loop, however large the entry count claims to be.
    stream.SetReadPosition(directory + 2 + 12ULL * i);
    const uint32_t tag = stream.Get_uint16();
    const uint32_t type = stream.Get_uint16();
    const uint32_t count = stream.Get_uint32();
    const uint32_t size = vyx_buffer_stream::TagTypeSize(type);
    if (size == 0) continue;
    // A value of up to 4 bytes lies in the entry itself; for a larger one the slot holds its
    // offset. One long stays inline, while 8 time code bytes need the jump. The product is taken
    // in 64 bits because a huge count would wrap in 32.
    if (static_cast<uint64_t>(count) * size > 4) stream.SetReadPosition(stream.Get_uint32());
    switch (tag) {
      case kTagStripOffsets:
        // Only the first element is taken; Read accepts the strip only when its byte count is the
        // whole frame.
        if (count > 0) dataOffset = stream.TagValue_uint32(type);
        break;
      case kTagStripByteCounts:
        if (count > 0) dataSize = stream.TagValue_uint32(type);
        break;
      case kTagBits: bitsPerSample = stream.TagValue_uint32(type); break;
      case kTagWidth: width = stream.TagValue_uint32(type); break;
      case kTagLength: height = stream.TagValue_uint32(type); break;
      case kTagTimeCodes:
        if (count == 8) {
          for (uint8_t& b : codes) b = stream.Get_uint8();
          haveTimeCode = true;
        }
        break;
      case kTagFrameRate: {
        const dng_srational rate = stream.TagValue_srational();
        rateNumerator = rate.n;
        rateDenominator = rate.d;
        break;
      }
      default: break;
    }
  }
  // The directory and every value read lie inside the block.
  if (stream.QueryOverrun()) return 5;
  if (haveTimeCode && timeCode) {
    // Decoding waits until the loop is over because the drop flag counts only together with the
    // rate, whose tag 51044 follows 51043.
    const bool drop = (codes[0] & 0x40) && DropFrameRate(rateNumerator, rateDenominator);
    const uint8_t h = codes[3], m = codes[2], s = codes[1], f = codes[0];
    // The masks strip the flag bits above the tens, so a frames byte of 0x44 still gives the
    // digits 04. Bytes 04 03 02 01 become "01:02:03:04".
    const char text[12] = {static_cast<char>('0' + ((h & 0x30) >> 4)), static_cast<char>('0' + (h & 0x0F)), ':',
                           static_cast<char>('0' + ((m & 0x70) >> 4)), static_cast<char>('0' + (m & 0x0F)), ':',
                           static_cast<char>('0' + ((s & 0x70) >> 4)), static_cast<char>('0' + (s & 0x0F)),
                           drop ? ';' : ':',
                           static_cast<char>('0' + ((f & 0x30) >> 4)), static_cast<char>('0' + (f & 0x0F)), 0};
    std::memcpy(timeCode, text, sizeof text);
  }
  return 0;
}

StreamsErr StreamsFileDng::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage")) return 3;
  const long long frame = data.QueryInt64(StreamsDataVideoImage::kFrameNumber);
  data.ResetAllTypes();
  data.SetType(StreamsDataVideoImage::kFrameNumber, frame);
  const long long height = m_media.QueryInt64(StreamsDataMedia::kHeight);
  const long long rowBytes = m_media.QueryInt64(StreamsDataMedia::kRowBytes);
  const uint32_t perVertical = static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kProbeCount));
  long long timeCode = m_media.QueryInt64(StreamsDataMedia::kStartTimecode);
  // With two frames per vertical, an even frame number gets the start time code and an odd one the
  // next.
  if (perVertical == 2 && (frame & 1)) ++timeCode;
  data.SetType(StreamsDataVideoImage::kFieldOrder, m_media.QueryInt64(StreamsDataMedia::kFieldOrder));
  data.SetType(StreamsDataVideoImage::kRowBytes, rowBytes);
  data.SetType(StreamsDataVideoImage::kFourcc, m_media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  data.SetType(StreamsDataVideoImage::kWidth, m_media.QueryInt64(StreamsDataMedia::kWidth));
  data.SetType(StreamsDataVideoImage::kHeight, height);
  data.SetType(StreamsDataVideoImage::kTimecode, timeCode);
  data.SetType(StreamsDataVideoImage::kDropFrame, m_media.QueryInt64(StreamsDataMedia::kDropFrame));
  data.SetType(StreamsDataVideoImage::kFramesPerVertical, static_cast<long long>(perVertical));
  data.SetType(StreamsDataVideoImage::kTimeBase, m_media.QueryTimeBase(StreamsDataMedia::kFrameRate));
  const long long frameSize = height * rowBytes;
  // For 3840 by 2160 at 10 bits the strip must have exactly 10368000 bytes, so rows with padding
  // fail here. The image's fields are already set when this returns 5.
  if (frameSize == 0 || static_cast<uint64_t>(frameSize) != m_state->dataSize) return 5;
  const StreamsErr err = ReadImageRows(data, static_cast<long long>(m_state->dataOffset), height, rowBytes, 3);
  return err == 4 ? 3 : err;
}
