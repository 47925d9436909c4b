/*
 * Converts between one picture in memory and one Targa file. OpenRead lets the base class load the
 * whole file, then fills m_media from the header and, when the footer is there, from the extension
 * area. Read copies those values to the caller's data, checks that the file could hold the
 * picture, and hands the pixels to the ReadImage method of the header's image type. Write needs no
 * loaded file: it puts out header, rows, extension area and footer in that order, because the
 * footer holds the extension area's offset.
 */
#include "streamsfiletga.h"

#include <cstring>
#include <ctime>

#include "streamsdatavideoimage.h"
#include "streamsfilebytes.h"
#include "streamsfourcc.h"
#include "vyxvideoformat.h"

using namespace streamsfile;

namespace {

constexpr uint32_t kBGRA = StreamsFourccCode('B', 'G', 'R', 'A');
constexpr uint32_t k24BG = StreamsFourccCode('2', '4', 'B', 'G');
const unsigned int StreamsTgaSupportedFourcc[] = {kBGRA, k24BG};
constexpr char TgaSignature[16] = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E'};

// Bit 5 of the descriptor, header byte 17: set when the first row in the file is the top one.
constexpr uint8_t kTopLeft = 0x20;


// One file pixel of 1 to 4 bytes as the bytes of the image: the 3 or 4
// bytes as they are, 16-bit 5-5-5 and grey as blue, green, red, alpha.
void ConvertPixel(uint8_t* to, const uint8_t* from, uint32_t bytesPerPixel) {
  switch (bytesPerPixel) {
    case 4: std::memcpy(to, from, 4); break;
    case 3: std::memcpy(to, from, 3); break;
    case 2: {
      // Blue is in the low five bits, then green, then red; the top bit is ignored. 0x7C00 gives
      // red 31, stored as 31 << 3 = 248, so full intensity does not reach 255.
      const uint32_t v = Get16(from, 0);
      to[0] = static_cast<uint8_t>((v & 0x1F) << 3);
      to[1] = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
      to[2] = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
      to[3] = 255;
      break;
    }
    // Grey: the callers let in 1 to 4 bytes, so just 1 is left here.
    default:
      to[0] = to[1] = to[2] = from[0];
      to[3] = 255;
      break;
  }
}

// Adds no terminator: text shorter than width is ended by the zeros already in the area.
void CopyText(uint8_t* to, const std::string& text, size_t width) {
  std::memcpy(to, text.data(), text.size() < width ? text.size() : width);
}

}  // namespace

StreamsFileTga::StreamsFileTga() {
  SetId("StreamsFileTga");
  AddExtension("tga", "Targa File", 131, nullptr);
  AddExtension("targa", "Targa File", 131, nullptr);
  AddToolkit("Vyx Targa File Parser");
  AddCaptureList(true, "tga", StreamsTgaSupportedFourcc, 2);
  AddCaptureList(true, "targa", StreamsTgaSupportedFourcc, 2);
}

StreamsFileTga::~StreamsFileTga() { StreamsFileTga::Close(); }

StreamsErr StreamsFileTga::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage")) return 3;
  StreamsFourcc fourcc(data.QueryInt32(StreamsDataVideoImage::kFourcc));
  const uint32_t code = fourcc.QueryPrimary();
  if (code != kBGRA && code != k24BG) return 3;
  const long long rowBytes = data.QueryInt64(StreamsDataVideoImage::kRowBytes);
  const long long width = data.QueryInt64(StreamsDataVideoImage::kWidth);
  const long long height = data.QueryInt64(StreamsDataVideoImage::kHeight);
  // The header holds 16-bit sizes: a larger image would be cut.
  if (width > 0xFFFF || height > 0xFFFF) return 3;
  const uint8_t* pixels = static_cast<const uint8_t*>(data.QueryPointer(StreamsDataVideoImage::kPictureAddress));
  const long long held = data.QueryInt64(StreamsDataVideoImage::kBufferSize) - data.QueryInt64(StreamsDataVideoImage::kDataOffset);
  // The bytes of a row without padding. The source rows may be longer, so the check below wants
  // rowBytes to cover packedRow and the buffer to cover height times rowBytes.
  const long long packedRow = fourcc.QueryBufferSize(static_cast<uint32_t>(width));
  if (pixels == nullptr || held < height * rowBytes || rowBytes < packedRow) return 4;
  ConnectionSeek(true, 0);

  uint8_t header[kHeaderSize] = {0};
  // Image type 2 is uncompressed true colour, the type that Read passes to ReadImageTrueColor.
  header[2] = 2;
  Put16(header, 12, static_cast<uint32_t>(width));
  Put16(header, 14, static_cast<uint32_t>(height));
  header[16] = static_cast<uint8_t>(fourcc.QueryBitsPerSample());
  // The rows go out in their memory order either way; this flag alone tells a reader which end
  // comes first.
  header[17] = data.QueryInt64(StreamsDataVideoImage::kBottomUp) ? 0 : kTopLeft;
  if (!ConnectionWrite(header, kHeaderSize, StreamsByteOrder_Bytes, true)) return 5;
  if (height > 0 && !WriteImageRows(pixels, rowBytes, packedRow, height)) return 5;

  uint8_t area[kExtensionSize] = {0};
  // The extension area begins with its own length, 495. The fields below sit at fixed offsets in
  // it, and what is not set stays zero.
  Put16(area, 0, kExtensionSize);
  const StreamsMetadata metadata = m_media.QueryMetadata(StreamsDataMedia::kMetadata);
  CopyText(area + 2, metadata.QueryString(StreamsMetadataString_Author), 41);
  CopyText(area + 43, metadata.QueryString(StreamsMetadataString_Comment), 324);
  const std::time_t created = static_cast<std::time_t>(m_creationTime);
  std::tm local;
  localtime_r(&created, &local);
  // tm_mon counts from 0 and tm_year from 1900, while the file holds month 1 to 12 and the full
  // year: 0 and 124 become 1 and 2024.
  Put16(area, 367, static_cast<uint32_t>(local.tm_mon + 1));
  Put16(area, 369, static_cast<uint32_t>(local.tm_mday));
  Put16(area, 371, static_cast<uint32_t>(local.tm_year + 1900));
  Put16(area, 373, static_cast<uint32_t>(local.tm_hour));
  Put16(area, 375, static_cast<uint32_t>(local.tm_min));
  Put16(area, 377, static_cast<uint32_t>(local.tm_sec));
  std::memcpy(area + 426, "StreamsFileTga", 14);
  Put16(area, 467, 100);
  const StreamsRect aspect = m_media.QueryRect(StreamsDataMedia::kAspectRect);
  // OpenRead takes this pair back as kAspectRect, so the aspect survives writing and reading.
  Put16(area, 474, static_cast<uint32_t>(aspect.QueryWidth()));
  Put16(area, 476, static_cast<uint32_t>(aspect.QueryHeight()));
  // Taken before the area is written, as the footer must point at its first byte.
  const long long extension = ConnectionTell();
  if (!ConnectionWrite(area, kExtensionSize, StreamsByteOrder_Bytes, true)) return 5;

  uint8_t footer[kFooterSize] = {0};
  // Offset in bytes 0 to 3, signature in 8 to 23, then a dot and a zero. Bytes 4 to 7 stay zero:
  // there is no developer directory.
  Put32(footer, 0, static_cast<uint32_t>(extension));
  std::memcpy(footer + 8, TgaSignature, 16);
  footer[24] = '.';
  return ConnectionWrite(footer, kFooterSize, StreamsByteOrder_Bytes, true) ? 0 : 5;
}

StreamsErr StreamsFileTga::OpenRead() {
  StreamsErr err = StreamsFileSeq::OpenRead();
  if (err != 0) return err;
  const uint8_t* f = m_fileData.get();
  const uint32_t size = m_fileDataSize;
  // The size test comes first, so the header bytes used below are in the buffer. A nonzero byte 1
  // announces a colour map, which is refused.
  if (size < kHeaderSize || f[1] != 0) return 3;
  uint32_t fourcc, bytesPerPixel;
  // Depths of 8 and 16 bits are reported as BGRA because ConvertPixel widens them to four bytes;
  // 24 bits stay at three. The row size below follows the widened pixel, not the file's.
  switch (f[16]) {
    case 8:
    case 16:
    case 32: fourcc = kBGRA, bytesPerPixel = 4; break;
    case 24: fourcc = k24BG, bytesPerPixel = 3; break;
    default: return 3;
  }
  const int width = static_cast<int>(Get16(f, 12));
  const int height = static_cast<int>(Get16(f, 14));
  m_media.SetType(StreamsDataMedia::kVideoFourcc, static_cast<long long>(fourcc));
  m_media.SetType(StreamsDataMedia::kImageRect, StreamsRect(0, 0, width, height));
  m_media.SetType(StreamsDataMedia::kWidth, static_cast<long long>(width));
  m_media.SetType(StreamsDataMedia::kHeight, static_cast<long long>(height));
  m_media.SetType(StreamsDataMedia::kRowBytes, static_cast<long long>(width) * bytesPerPixel);
  m_media.SetType(StreamsDataMedia::kFrameCount, 1LL);
  int num = 1, den = 1;
  // A size with no known aspect falls back to 1:1; the extension area may still replace it.
  if (!VyxVideoFormat::QueryAspect(width, height, num, den, false)) num = den = 1;
  m_media.SetType(StreamsDataMedia::kAspectRect, StreamsRect(0, 0, num, den));
  m_media.SetType(StreamsDataMedia::kFieldOrder, 0LL);

  // The footer is the last 26 bytes. In a file of 1000 bytes it starts at 974 and its signature at
  // 982.
  if (size >= kFooterSize && std::memcmp(f + size - kFooterSize + 8, TgaSignature, 16) == 0) {
    const uint32_t extension = Get32(f, size - kFooterSize);
    // Offset 0 means no extension area. The bound is tested before the subtraction, which is
    // unsigned and would wrap. With the footer at 974 the area may start at 479 at the latest,
    // since it needs 495 bytes.
    if (extension != 0 && extension <= size - kFooterSize && size - kFooterSize - extension >= kExtensionSize) {
      const uint8_t* area = f + extension;
      // One byte less than the array is copied, so a field without a terminator still ends in
      // zero.
      char author[41] = {0}, comment[324] = {0};
      std::memcpy(author, area + 2, 40);
      std::memcpy(comment, area + 43, 323);
      StreamsMetadata metadata = m_media.QueryMetadata(StreamsDataMedia::kMetadata);
      metadata.Set(author, StreamsMetadataString_Author);
      metadata.Set(comment, StreamsMetadataString_Comment);
      m_media.SetType(StreamsDataMedia::kMetadata, metadata);
      const uint32_t a = Get16(area, 474), b = Get16(area, 476);
      // A zero on either side means no ratio is given, and the aspect found from the size stays.
      if (a != 0 && b != 0) m_media.SetType(StreamsDataMedia::kAspectRect, StreamsRect(0, 0, static_cast<int>(a), static_cast<int>(b)));
    }
  }
  return 0;
}

long long StreamsFileTga::SourceLeft(const uint8_t* source) const {
  const uint8_t* begin = m_fileData.get();
  // A source exactly at the end is allowed and gives 0 bytes left.
  if (begin == nullptr || source < begin || source > begin + m_fileDataSize) return 0;
  return begin + m_fileDataSize - source;
}

StreamsErr StreamsFileTga::Read(StreamsData& data) {
  if (!m_ready || !data.IsSameId("StreamsDataVideoImage") || !m_fileData || m_fileDataSize < kHeaderSize) return 3;
  data.SetType(StreamsDataVideoImage::kTimecode, data.QueryInt64(StreamsDataVideoImage::kFrameNumber));
  data.SetType(StreamsDataVideoImage::kWidth, m_media.QueryInt64(StreamsDataMedia::kWidth));
  data.SetType(StreamsDataVideoImage::kHeight, m_media.QueryInt64(StreamsDataMedia::kHeight));
  data.SetType(StreamsDataVideoImage::kFourcc, m_media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  data.SetType(StreamsDataVideoImage::kFieldOrder, m_media.QueryInt64(StreamsDataMedia::kFieldOrder));
  data.SetType(StreamsDataVideoImage::kRowBytes, m_media.QueryInt64(StreamsDataMedia::kRowBytes));
  data.SetType(StreamsDataVideoImage::kAspectRect, m_media.QueryRect(StreamsDataMedia::kAspectRect));
  const uint8_t* f = m_fileData.get();
  data.SetType(StreamsDataVideoImage::kBottomUp, f[17] & kTopLeft ? 0LL : 1LL);
  const long long size = m_media.QueryInt64(StreamsDataMedia::kHeight) * m_media.QueryInt64(StreamsDataMedia::kRowBytes);
  // The pixels follow the header, the ID text of f[0] bytes and any colour map entries. An ID of
  // 10 bytes and no entries gives 18 + 10 = 28.
  const long long offset = kHeaderSize + f[0] + static_cast<long long>(Get16(f, 5)) * (f[7] / 8);
  // The pixels must start inside the file; run-length packets of at most
  // 128 pixels must fit in what follows.
  if (offset > m_fileDataSize) return 3;
  // No picture is larger than its bytes could hold as runs of 128 pixels
  // in two bytes each (a last single byte as one more run).
  const long long count = m_media.QueryInt64(StreamsDataMedia::kWidth) * m_media.QueryInt64(StreamsDataMedia::kHeight);
  // Applies to every image type, before the buffer is sized, so a tiny file cannot ask for a huge
  // picture. 1920 x 1080 is 2,073,600 pixels or 16,200 runs: 32,399 bytes pass, 32,398 do not.
  if (count > (m_fileDataSize - offset + 1) / 2 * 128) return 3;
  const long long step = f[16] / 8 == 3 ? 3 : 4;
  // The tighter bound for type 10, whose runs cost one byte plus a pixel. The same picture at 24
  // bits needs 16,200 x 4 = 64,800 bytes.
  if (f[2] == 10 && (size / step + 127) / 128 * (1 + f[16] / 8) > m_fileDataSize - offset) return 3;
  uint8_t* pixels = SizeImageBuffer(data, size);
  if (pixels == nullptr) return 3;
  uint8_t* source = m_fileData.get() + offset;
  const uint32_t length = static_cast<uint32_t>(size);
  const uint32_t bytesPerPixel = f[16] / 8;
  // Types 2 and 10 are decoded. The known others return 3, and an unlisted type, 0 among them,
  // gives a black picture and success.
  switch (f[2]) {
    case 1: return ReadImageColorMap(pixels, source, length, bytesPerPixel);
    case 2: return ReadImageTrueColor(pixels, source, length, bytesPerPixel);
    case 3: return ReadImageBlackAndWhite(pixels, source, length, bytesPerPixel);
    case 9: return ReadImageRleColorMap(pixels, source, length, bytesPerPixel);
    case 10: return ReadImageRleTrueColor(pixels, source, length, bytesPerPixel);
    case 11: return ReadImageRleBlackAndWhite(pixels, source, length, bytesPerPixel);
    default: return ReadImageNone(pixels, source, length, bytesPerPixel);
  }
}

StreamsErr StreamsFileTga::ReadImageNone(uint8_t* destination, uint8_t*, uint32_t length, uint32_t) {
  std::memset(destination, 0, length);
  return 0;
}
StreamsErr StreamsFileTga::ReadImageColorMap(uint8_t*, uint8_t*, uint32_t, uint32_t) { return 3; }
StreamsErr StreamsFileTga::ReadImageBlackAndWhite(uint8_t*, uint8_t*, uint32_t, uint32_t) { return 3; }
StreamsErr StreamsFileTga::ReadImageRleColorMap(uint8_t*, uint8_t*, uint32_t, uint32_t) { return 3; }
StreamsErr StreamsFileTga::ReadImageRleBlackAndWhite(uint8_t*, uint8_t*, uint32_t, uint32_t) { return 3; }

StreamsErr StreamsFileTga::ReadImageTrueColor(uint8_t* destination, uint8_t* source, uint32_t length,
                                              uint32_t bytesPerPixel) {
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return 3;
  const long long left = SourceLeft(source);
  // What the file does not hold stays black.
  std::memset(destination, 0, length);
  // File and image share the same layout at 3 and 4 bytes, so the data is copied in one piece, up
  // to the end of the shorter side.
  if (bytesPerPixel >= 3) {
    std::memcpy(destination, source, static_cast<size_t>(left < length ? left : length));
    return 0;
  }
  // The smaller of the pixels wanted and the whole pixels held. With length 16 and 6 bytes left at
  // 16 bits, three of four pixels are converted.
  const long long pixels = length / 4 < left / bytesPerPixel ? length / 4 : left / bytesPerPixel;
  for (long long i = 0; i < pixels; ++i) ConvertPixel(destination + 4 * i, source + bytesPerPixel * i, bytesPerPixel);
  return 0;
}

StreamsErr StreamsFileTga::ReadImageRleTrueColor(uint8_t* destination, uint8_t* source, uint32_t length,
                                                 uint32_t bytesPerPixel) {
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return 3;
  const uint32_t step = bytesPerPixel == 3 ? 3 : 4;
  // Counts the whole picture, not a row, so a packet may run on from one row into the next.
  const uint32_t count = length / step;
  long long left = SourceLeft(source);
  std::memset(destination, 0, length);
  uint32_t done = 0;
  while (done < count) {
    // A packet that needs more bytes than the file holds is malformed.
    if (left < 1) return 3;
    const uint8_t h = *source++;
    --left;
    // The low seven bits hold the count less one, the top bit the kind: 0x83 repeats one pixel
    // four times, 0x03 is followed by four separate pixels.
    const uint32_t n = (h & 0x7Fu) + 1;
    // A packet reaching past the picture's end is cut to what still fits, which keeps the writes
    // inside length.
    const uint32_t take = n < count - done ? n : count - done;
    if (h & 0x80) {
      if (left < bytesPerPixel) return 3;
      for (uint32_t i = 0; i < take; ++i) ConvertPixel(destination + step * (done + i), source, bytesPerPixel);
      source += bytesPerPixel;
      left -= bytesPerPixel;
    } else {
      // Tested with n, not take: even a packet that is cut must be in the file in full.
      if (left < static_cast<long long>(n) * bytesPerPixel) return 3;
      for (uint32_t i = 0; i < take; ++i)
        ConvertPixel(destination + step * (done + i), source + bytesPerPixel * i, bytesPerPixel);
      source += n * bytesPerPixel;
      left -= n * bytesPerPixel;
    }
    // take is at least 1 here, so each round moves on and the loop ends.
    done += take;
  }
  return 0;
}
