/*
 * Writes one 10-bit RGB frame behind a DPX header built field by field, and reads DPX frames of 10
 * or 16 bits as 10-bit words. Header numbers are converted through m_order, which Write sets up
 * from the fourcc and OpenRead from the magic bytes. OpenRead leaves the raw header in m_header
 * and the picture's figures in m_media, and Read needs both. Read passes 10-bit data to
 * ReadImageRows, while 16-bit lines go through ReadSixteenBitLines and NarrowLine. Open allocates
 * m_header before either direction starts, and Close drops it unless closing the directions
 * returns 1.
 */
#include "streamsfiledpx.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "streamsbuffer.h"
#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"
#include "vyxtimecode.h"
#include "vyxvideoformat.h"

namespace {

constexpr uint8_t BigEndianDpx[4] = {'S', 'D', 'P', 'X'};
constexpr uint8_t LittleEndianDpx[4] = {'X', 'P', 'D', 'S'};
// Stored through the header's byte order, this one number yields either of the two byte sequences
// above.
constexpr uint32_t kDpxMagic = 0x53445058u;  // "SDPX" read big-endian

constexpr uint32_t kR10k = StreamsFourccCode('R', '1', '0', 'k');
constexpr uint32_t kR10g = StreamsFourccCode('R', '1', '0', 'g');
constexpr uint32_t kr10k = StreamsFourccCode('r', '1', '0', 'k');
constexpr uint32_t kr10g = StreamsFourccCode('r', '1', '0', 'g');

const unsigned int StreamsDpxSupportedFourcc[] = {kR10k};

// Image orientation codes: bit 1 set means lines run bottom to top.
constexpr uint16_t kOrientationTopDown = 0;
constexpr uint16_t kOrientationBottomUp = 2;

// Transfer characteristics that carry log-encoded code values.
constexpr uint8_t kTransferUser = 0;
constexpr uint8_t kTransferPrintingDensity = 1;
constexpr uint8_t kTransferLogarithmic = 3;

// The film and television headers follow the generic one and end here.
constexpr uint32_t kTelevisionEnd = 2048;

constexpr uint8_t kDescriptorRgb = 50;

// The samples of the image element as this module reads them: 10-bit RGB
// filled into 32-bit words (packing 1) or 16-bit RGB, each line padded to a
// whole word. Bits 0: any other element (other components, depths, packings
// or an encoding), which would read as noise.
struct DpxSamples {
  int bits = 0;
  long long lineBytes = 0;
};

// A 16-bit line has 6 bytes a pixel, rounded up to a multiple of 4: a width of 3 gives 18, then
// 20. Descriptor and depth are single bytes, but packing and encoding are not, so the order must
// be settled before the call.
DpxSamples SamplesOf(const uint8_t* h, const StreamsHeaderOrder& o, long long width) {
  DpxSamples s;
  if (h[800] != kDescriptorRgb || o.Get16(h, 806) != 0) return s;
  const unsigned short packing = o.Get16(h, 804);
  if (h[803] == 10 && packing == 1)
    s = {10, width * 4};
  else if (h[803] == 16 && packing <= 1)
    s = {16, (width * 6 + 3) / 4 * 4};
  return s;
}

// A line of 16-bit R, G, B samples as 10-bit words red << 22 | green << 12 |
// blue << 2, both in the file's byte order.
void NarrowLine(const uint8_t* in, uint8_t* out, long long width, bool big) {
  // The shift by 6 keeps the top ten bits without rounding. Red 0xFFFF, green 0x8000 and blue 0
  // become 1023, 512 and 0, hence the word 0xFFE00000, written as FF E0 00 00 in a big-endian
  // file.
  for (long long x = 0; x < width; ++x, in += 6, out += 4) {
    uint32_t word = 0;
    for (int c = 0; c < 3; ++c) {
      const uint32_t sample = big ? uint32_t(in[2 * c]) << 8 | in[2 * c + 1] : uint32_t(in[2 * c + 1]) << 8 | in[2 * c];
      word |= (sample >> 6) << (22 - 10 * c);
    }
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(word >> (big ? 24 - 8 * i : 8 * i));
  }
}

// 0xHHMMSSFF with BCD digits; the flag bits above each field's tens are free.
bool IsBcdTimecode(uint32_t word) {
  const uint32_t frames = word & 0x3F, seconds = word >> 8 & 0x7F, minutes = word >> 16 & 0x7F, hours = word >> 24 & 0x3F;
  for (uint32_t field : {frames, seconds, minutes, hours})
    if ((field & 0xF) > 9) return false;
  // Seconds and minutes end at 59 and hours at 23, while frames are limited only by their 6-bit
  // mask and may reach 39. So 0x01020304 passes and 0x01026004 fails on its seconds.
  return seconds >> 4 <= 5 && minutes >> 4 <= 5 && hours <= 0x23;
}

void PutText(uint8_t* header, size_t at, size_t width, const StreamsMetadata& metadata, StreamsMetadataString kind) {
  metadata.Query(reinterpret_cast<char*>(header + at), static_cast<int>(width), kind);
}

}  // namespace

unsigned short StreamsFuncNoSwap16(unsigned short value) { return value; }
unsigned int StreamsFuncNoSwap32(unsigned int value) { return value; }
float StreamsFuncNoSwapFloat(float value) { return value; }
unsigned short StreamsFuncSwap16(unsigned short value) {
  return static_cast<unsigned short>((value >> 8) | (value << 8));
}
unsigned int StreamsFuncSwap32(unsigned int value) { return __builtin_bswap32(value); }
// The bits are swapped as an integer and moved with memcpy, since C++ does not allow a float to be
// accessed through an integer pointer.
float StreamsFuncSwapFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  bits = __builtin_bswap32(bits);
  float out;
  std::memcpy(&out, &bits, 4);
  return out;
}

// Copying with memcpy means the offset needs no alignment. The Get functions apply the same swap,
// which undoes this one.
void StreamsHeaderOrder::Put16(uint8_t* header, size_t at, unsigned short value) const {
  const unsigned short v = swap16(value);
  std::memcpy(header + at, &v, 2);
}
void StreamsHeaderOrder::Put32(uint8_t* header, size_t at, unsigned int value) const {
  const unsigned int v = swap32(value);
  std::memcpy(header + at, &v, 4);
}
void StreamsHeaderOrder::PutFloat(uint8_t* header, size_t at, float value) const {
  const float v = swapFloat(value);
  std::memcpy(header + at, &v, 4);
}
unsigned short StreamsHeaderOrder::Get16(const uint8_t* header, size_t at) const {
  unsigned short v;
  std::memcpy(&v, header + at, 2);
  return swap16(v);
}
unsigned int StreamsHeaderOrder::Get32(const uint8_t* header, size_t at) const {
  unsigned int v;
  std::memcpy(&v, header + at, 4);
  return swap32(v);
}
float StreamsHeaderOrder::GetFloat(const uint8_t* header, size_t at) const {
  float v;
  std::memcpy(&v, header + at, 4);
  return swapFloat(v);
}

StreamsFileDpx::StreamsFileDpx() : m_header(nullptr) {
  SetId("StreamsFileDpx");
  AddExtension("dpx", "DPX File", 131, nullptr);
  AddToolkit("Vyx DPX File Parser");
  AddCaptureList(true, "dpx", StreamsDpxSupportedFourcc, 1);
}

StreamsFileDpx::~StreamsFileDpx() {
  StreamsFileDpx::Close();
  // Close returns early and keeps the header when CloseDirections gives 1, so the block may still
  // be here.
  if (m_header) StreamsBuffer::FreeAligned(m_header);
}

StreamsErr StreamsFileDpx::Open() {
  StreamsErr err = StreamsFile::Open();
  if (err != 0) return err;
  if (m_open) return 2;
  if (m_header == nullptr) m_header = static_cast<uint8_t*>(StreamsBuffer::AllocateAligned(kHeaderSize));
  if (m_header == nullptr) return 4;
  return OpenWriteOrRead();
}

StreamsErr StreamsFileDpx::Close() {
  const StreamsErr result = CloseDirections();
  if (result == 1) return 1;
  StreamsBuffer::FreeAligned(m_header);
  m_header = nullptr;
  return result;
}

StreamsErr StreamsFileDpx::CloseRead() { return 0; }
StreamsErr StreamsFileDpx::CloseWrite() { return 0; }

StreamsErr StreamsFileDpx::OpenWrite() { return ConnectionSeek(true, 0) == 0 ? 0 : 5; }

StreamsErr StreamsFileDpx::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage") || m_header == nullptr) return 3;
  // Each call starts the file over, so a second frame replaces the first instead of following it.
  ConnectionSeek(true, 0);
  StreamsFourcc fourcc(data.QueryInt32(StreamsDataVideoImage::kFourcc));
  const uint32_t code = fourcc.Query();
  const bool log = code == kR10g || code == kr10g;
  if (code == kR10k || code == kR10g)
    m_order.UseSwapping();
  else if (code != kr10k && code != kr10g)
    return 3;

  const long long width = static_cast<uint32_t>(data.QueryInt32(StreamsDataVideoImage::kWidth));
  const long long height = static_cast<uint32_t>(data.QueryInt32(StreamsDataVideoImage::kHeight));
  const long long fileRow = fourcc.QueryBufferSize(static_cast<uint32_t>(width));
  // No image buffer holds more: larger sizes describe no data.
  if (height > 0 && fileRow > StreamsDataVideoImage::kMaxImageBytes / height) return 3;
  const long long dataSize = fileRow * height;

  uint8_t* h = m_header;
  // Fields not set below stay zero; among them is the encoding at 806, which SamplesOf requires to
  // be 0.
  std::memset(h, 0, kHeaderSize);
  const StreamsHeaderOrder& o = m_order;
  o.Put32(h, 0, kDpxMagic);
  o.Put32(h, 4, kHeaderSize);
  std::memcpy(h + 8, "v1.0", 4);
  o.Put32(h, 16, static_cast<uint32_t>(kHeaderSize + dataSize));
  o.Put32(h, 20, 1);
  // The 1664 bytes of the generic header and the 384 in the next field add up to 2048, the value
  // of kTelevisionEnd.
  o.Put32(h, 24, 1664);
  o.Put32(h, 28, 384);
  StreamsMetadata metadata = m_media.QueryMetadata(StreamsDataMedia::kMetadata);
  PutText(h, 160, 100, metadata, StreamsMetadataString_Author);
  PutText(h, 460, 200, metadata, StreamsMetadataString_Copyright);
  o.Put32(h, 660, 0xFFFFFFFFu);
  o.Put16(h, 768, data.QueryInt64(StreamsDataVideoImage::kBottomUp) ? kOrientationBottomUp : kOrientationTopDown);
  o.Put16(h, 770, 1);
  o.Put32(h, 772, static_cast<uint32_t>(width));
  o.Put32(h, 776, static_cast<uint32_t>(height));
  o.Put32(h, 792, 1023);
  o.PutFloat(h, 796, 2.046f);
  h[800] = 50;
  h[801] = log ? kTransferLogarithmic : kTransferUser;
  h[803] = static_cast<uint8_t>(fourcc.QueryBitsPerComponent());
  o.Put16(h, 804, 1);
  o.Put32(h, 808, kHeaderSize);
  // DPX marks an unset field by all ones, because zero could pass for a real value.
  std::memset(h + 1408, 0xFF, 24);
  std::memset(h + 1620, 0xFF, 8);
  StreamsRect aspect = m_media.QueryRect(StreamsDataMedia::kAspectRect);
  o.Put32(h, 1628, static_cast<uint32_t>(aspect.QueryWidth()));
  o.Put32(h, 1632, static_cast<uint32_t>(aspect.QueryHeight()));
  VyxTimeBase rate = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  const float fps = rate.GetFramesPerSecond();
  // The rate goes into the film header here and into the television header at 1940; OpenRead looks
  // only at the latter.
  o.PutFloat(h, 1724, fps);
  VyxTimeCode tc(static_cast<uint32_t>(data.QueryInt64(StreamsDataVideoImage::kFrameNumber) + m_media.QueryInt64(StreamsDataMedia::kStartTimecode)));
  char bcd[4] = {0};
  tc.QuerySMPTEString(bcd, rate, false);
  // The four BCD bytes are taken as one native number and then put in the file's order; OpenRead
  // reverses both steps.
  uint32_t word;
  std::memcpy(&word, bcd, 4);
  o.Put32(h, 1920, word);
  const long long order = data.QueryInt64(StreamsDataVideoImage::kFieldOrder);
  h[1928] = order == 1 || order == 2 ? 1 : 0;
  o.PutFloat(h, 1940, fps);

  if (!ConnectionWrite(h, kHeaderSize, StreamsByteOrder_Bytes, true)) return 5;
  return WriteImageData(data, fileRow, height);
}

StreamsErr StreamsFileDpx::OpenRead() {
  // The size and orientation lie in the generic section (1664 bytes); the
  // image data of a small file may start before 4096, and industry fields
  // past the end of the file read as zero.
  std::memset(m_header, 0, kHeaderSize);
  const long long fileSize = ConnectionSize();
  const long long length = fileSize < kHeaderSize ? fileSize : static_cast<long long>(kHeaderSize);
  // A file shorter than the generic section is refused, and the block is cleared again so that no
  // half-read header is left behind.
  if (length < kGenericSize || !ConnectionReadWhole(m_header, length)) {
    std::memset(m_header, 0, kHeaderSize);
    return 5;
  }
  const uint8_t* h = m_header;
  bool big;
  // The magic is compared as plain bytes because it is what decides the byte order used for all
  // later fields.
  if (std::memcmp(h, BigEndianDpx, 4) == 0)
    big = true;
  else if (std::memcmp(h, LittleEndianDpx, 4) == 0)
    big = false;
  else
    return 5;
  if (big) m_order.UseSwapping();
  const StreamsHeaderOrder& o = m_order;

  char creator[100], copyright[200];
  std::memcpy(creator, h + 160, sizeof creator);
  std::memcpy(copyright, h + 460, sizeof copyright);
  // A text may fill its field without a terminator, so the last byte is given up for one.
  creator[99] = 0;
  copyright[199] = 0;
  StreamsMetadata metadata;
  metadata.Set(creator, StreamsMetadataString_Author);
  metadata.Set(copyright, StreamsMetadataString_Copyright);
  m_media.SetType(StreamsDataMedia::kMetadata, metadata);

  const uint8_t transfer = h[801];
  const bool log = transfer == kTransferLogarithmic || transfer == kTransferPrintingDensity;
  // The capital letter stands for big-endian words and the final g for log-encoded values. Read
  // passes this code on with the pixels, which stay in the file's byte order.
  const uint32_t code = big ? (log ? kR10g : kR10k) : (log ? kr10g : kr10k);
  m_media.SetType(StreamsDataMedia::kFrameCount, 1LL);
  m_media.SetType(StreamsDataMedia::kVideoFourcc, static_cast<long long>(code));
  const uint32_t width = o.Get32(h, 772);
  const uint32_t height = o.Get32(h, 776);
  // The media record holds sizes of 31 bits.
  if (width > INT32_MAX || height > INT32_MAX) return 5;
  if (SamplesOf(h, o, width).bits == 0) return 5;
  // Either depth is given as 10-bit words.
  m_media.SetType(StreamsDataMedia::kRowBytes, static_cast<long long>(width) * 4);

  VyxTimeBase rate(30000, 1001);
  uint32_t rateBits;
  std::memcpy(&rateBits, h + 1940, 4);
  // Zero and all ones look alike in both byte orders, so they are tested before any swap. A rate
  // from 1 to below 120 is truncated to thousandths, 25.0 giving 25000/1000; otherwise 30000/1001
  // stands.
  if (rateBits != 0 && rateBits != 0xFFFFFFFFu) {
    const float fps = o.GetFloat(h, 1940);
    if (fps >= 1.0f && fps < 120.0f) rate.SetFrameRate(static_cast<long long>(fps * 1000.0f), 1000);
  }
  m_media.SetType(StreamsDataMedia::kFrameRate, rate);

  int num = 1, den = 1;
  if (!VyxVideoFormat::QueryAspect(static_cast<int>(width), static_cast<int>(height), num, den, false)) num = den = 1;
  m_media.SetType(StreamsDataMedia::kAspectRect, StreamsRect(0, 0, num, den));

  long long order = -1;
  const uint8_t interlace = h[1928], field = h[1929];
  if (interlace == 0)
    order = 0;
  else if (interlace == 1 && field == 0)
    order = 1;
  else if (interlace == 1 && field == 1)
    order = 2;
  // Flag pairs not listed above, such as an interlace byte of 0xFF, leave -1. The order is then
  // guessed from the code and the size, and is 0 if that fails.
  if (order < 0) {
    StreamsInterlaceType guess = StreamsInterlaceType(0);
    order = VyxVideoFormat::GuessInterlace(code, static_cast<int>(width), static_cast<int>(height), guess) ? guess : 0;
  }
  m_media.SetType(StreamsDataMedia::kFieldOrder, order);

  // The television header, and with it the time code, exists only when the
  // image data starts after it; all ones marks an undefined time code.
  const uint32_t word = o.Get32(h, 1920);
  // If the image data started at 1664, the four bytes at 1920 would be pixels. When a test fails,
  // kStartTimecode is not set here. The rate has to be settled earlier because SetSMPTEString
  // takes it.
  if (o.Get32(h, 4) >= kTelevisionEnd && word != 0xFFFFFFFFu && IsBcdTimecode(word)) {
    char bcd[4];
    std::memcpy(bcd, &word, 4);
    VyxTimeCode tc;
    tc.SetSMPTEString(bcd, rate);
    m_media.SetType(StreamsDataMedia::kStartTimecode, static_cast<long long>(tc.QueryFrame()));
  }
  m_media.SetType(StreamsDataMedia::kCreationTime, 0LL);
  m_media.SetType(StreamsDataMedia::kWidth, static_cast<long long>(width));
  m_media.SetType(StreamsDataMedia::kHeight, static_cast<long long>(height));
  return 0;
}

StreamsErr StreamsFileDpx::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage") || m_header == nullptr) return 3;
  const long long frame = data.QueryInt64(StreamsDataVideoImage::kFrameNumber);
  data.ResetAllTypes();
  data.SetType(StreamsDataVideoImage::kFrameNumber, frame);
  const long long width = static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kWidth));
  const long long height = static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kHeight));
  const long long rowBytes = m_media.QueryInt64(StreamsDataMedia::kRowBytes);
  const long long offset = m_order.Get32(m_header, 4);
  const uint16_t orientation = m_order.Get16(m_header, 768);

  data.SetType(StreamsDataVideoImage::kAspectRect, m_media.QueryRect(StreamsDataMedia::kAspectRect));
  data.SetType(StreamsDataVideoImage::kFieldOrder, m_media.QueryInt64(StreamsDataMedia::kFieldOrder));
  data.SetType(StreamsDataVideoImage::kRowBytes, rowBytes);
  data.SetType(StreamsDataVideoImage::kFourcc, m_media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  data.SetType(StreamsDataVideoImage::kWidth, width);
  data.SetType(StreamsDataVideoImage::kHeight, height);
  // Codes 0 to 3 are the plain orientations; bit 1 marks bottom-to-top lines.
  data.SetType(StreamsDataVideoImage::kBottomUp, orientation <= 3 && (orientation & 2) ? 1LL : 0LL);
  data.SetType(StreamsDataVideoImage::kTimecode, m_media.QueryInt64(StreamsDataMedia::kStartTimecode));
  data.SetType(StreamsDataVideoImage::kTimeBase, m_media.QueryTimeBase(StreamsDataMedia::kFrameRate));
  // The sample layout is not stored by OpenRead but derived again from the header block it left.
  const DpxSamples samples = SamplesOf(m_header, m_order, width);
  if (samples.bits == 10) return ReadImageRows(data, offset, height, rowBytes, 3);
  if (samples.bits == 16) return ReadSixteenBitLines(data, offset, width, height, samples.lineBytes);
  return 3;
}

StreamsErr StreamsFileDpx::ReadSixteenBitLines(StreamsData& image, long long offset, long long width, long long height,
                                               long long lineBytes) {
  const long long limit = StreamsDataVideoImage::kMaxImageBytes;
  if (height <= 0 || width <= 0) return 0;
  if (width * 4 > limit / height) return 4;
  // The file's lines are at most half as long again as the image's.
  if (offset < 0 || offset > ConnectionSize() - lineBytes * height) return 3;
  uint8_t* pixels = SizeImageBuffer(image, width * 4 * height);
  if (pixels == nullptr) return 4;
  if (ConnectionSeek(true, offset) != 0) return 3;
  // One line is held at a time: 1920 pixels are 11520 bytes in and 7680 out.
  std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
  const bool big = std::memcmp(m_header, BigEndianDpx, 4) == 0;
  for (long long y = 0; y < height; ++y) {
    if (!ConnectionReadWhole(line.data(), lineBytes)) return 3;
    // Padding at the end of a line is read but not converted, since NarrowLine goes by the width;
    // the rows in the image follow each other without gaps.
    NarrowLine(line.data(), pixels + y * width * 4, width, big);
  }
  return 0;
}
