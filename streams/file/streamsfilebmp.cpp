/*
 * Converts between an image in memory and a BMP file. OpenRead parses the headers and leaves the
 * geometry, pixel format and row length in m_media and the row direction in m_bottomUp; Read
 * depends on both, so it must come after. Read loads the file whole and gives the image an offset
 * to its pixels instead of copying them out. Write uses none of that state: it takes everything
 * from the image, sends a fixed header block and then the pixels.
 */
#include "streamsfilebmp.h"

#include <cstring>
#include <vector>

#include "streamsbuffer.h"
#include "streamsdatavideoimage.h"
#include "streamsfilebytes.h"
#include "streamsfourcc.h"

using namespace streamsfile;

namespace {

constexpr uint32_t k24BG = StreamsFourccCode('2', '4', 'B', 'G');
constexpr uint32_t kBGRA = StreamsFourccCode('B', 'G', 'R', 'A');
// The constructor passes this list with a count of 2, so the two must change together.
const unsigned int StreamsBmpSupportedFourcc[] = {k24BG, kBGRA};


// Rows of a BMP file start on 4-byte boundaries.
long long PaddedRow(long long width, long long bytesPerPixel) { return (width * bytesPerPixel + 3) & ~3LL; }

}  // namespace

StreamsFileBmp::StreamsFileBmp() : m_bottomUp(false) {
  SetId("StreamsFileBmp");
  AddExtension("bmp", "BMP File", 131, nullptr);
  AddToolkit("Vyx BMP File Parser");
  AddCaptureList(true, "bmp", StreamsBmpSupportedFourcc, 2);
}

StreamsFileBmp::~StreamsFileBmp() { StreamsFileBmp::Close(); }

// Returns 3 for data that is not an image, 18 for an image that cannot be written as BMP and 5
// when the connection fails.
StreamsErr StreamsFileBmp::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage")) return 3;
  const uint32_t fourcc = static_cast<uint32_t>(data.QueryInt64(StreamsDataVideoImage::kFourcc));
  const long long width = data.QueryInt64(StreamsDataVideoImage::kWidth);
  const long long height = data.QueryInt64(StreamsDataVideoImage::kHeight);
  const bool bottomUp = data.QueryInt64(StreamsDataVideoImage::kBottomUp) != 0;
  // Counts from the first pixel to the end of the buffer. Zero is allowed and produces a file with
  // headers only.
  const long long size = data.QueryInt64(StreamsDataVideoImage::kBufferSize) - data.QueryInt64(StreamsDataVideoImage::kDataOffset);
  const uint8_t* pixels = static_cast<const uint8_t*>(data.QueryPointer(StreamsDataVideoImage::kPictureAddress));
  if (size != 0 && pixels == nullptr) return 18;
  if (fourcc != k24BG && fourcc != kBGRA) return 18;
  const long long bytesPerPixel = fourcc == kBGRA ? 4 : 3;
  const long long rowBytes = data.QueryInt64(StreamsDataVideoImage::kRowBytes);
  const long long packed = width * bytesPerPixel;
  // A 24-bit row of 5 pixels has 15 packed bytes and 16 padded ones.
  const long long padded = PaddedRow(width, bytesPerPixel);
  // Rows that are not 4-byte aligned in memory are written one by one with
  // their padding; aligned ones go out as the whole buffer.
  const bool byRows = size != 0 && rowBytes != padded;
  // The last row needs only its packed bytes. Two 15-byte rows with rowBytes 15 need 1 * 15 + 15 =
  // 30 bytes, not 32.
  if (byRows && height > 0 && (rowBytes < packed || (height - 1) * rowBytes + packed > size)) return 18;
  const long long pixelBytes = byRows ? padded * height : size;

  uint8_t header[kHeaderBlock] = {0};
  header[0] = 'B';
  header[1] = 'M';
  Put32(header, 2, static_cast<uint32_t>(kHeaderBlock + pixelBytes));
  // Pixels start after the whole 512-byte block, not after the 54 bytes of headers; readers find
  // them through this field.
  Put32(header, 10, kHeaderBlock);
  Put32(header, 14, 40);
  Put32(header, 18, static_cast<uint32_t>(width));
  // The sign holds the row direction: a top-down image of 480 rows is stored as -480.
  Put32(header, 22, static_cast<uint32_t>(bottomUp ? height : -height));
  Put16(header, 26, 1);
  Put16(header, 28, static_cast<uint32_t>(8 * bytesPerPixel));
  if (!ConnectionWrite(header, kHeaderBlock, StreamsByteOrder_Bytes, true)) return 5;
  if (!byRows) return size == 0 || ConnectionWrite(const_cast<uint8_t*>(pixels), size, StreamsByteOrder_Bytes, true) ? 0 : 5;
  // Starts as zeros, and each copy replaces only the packed bytes, so the padding at the end of
  // every row stays zero.
  std::vector<uint8_t> row(static_cast<size_t>(padded), 0);
  for (long long y = 0; y < height; ++y) {
    std::memcpy(row.data(), pixels + y * rowBytes, static_cast<size_t>(packed));
    if (!ConnectionWrite(row.data(), padded, StreamsByteOrder_Bytes, true)) return 5;
  }
  return 0;
}

StreamsErr StreamsFileBmp::OpenRead() {
  // The headers take 54 bytes; a small image's pixels follow them directly.
  uint8_t* block = static_cast<uint8_t*>(StreamsBuffer::AllocateAligned(kHeaderBlock));
  if (block == nullptr) return 5;
  // The fields below are decoded even when the read fails, so the block must hold defined bytes.
  // The result code keeps such values from being used.
  std::memset(block, 0, kHeaderBlock);
  const long long fileSize = ConnectionSize();
  // A file may be shorter than the block, down to the 54 bytes that hold the fields used here.
  const long long length = fileSize < kHeaderBlock ? fileSize : static_cast<long long>(kHeaderBlock);
  ConnectionSeek(true, 0);
  StreamsErr result = 0;
  if (length < kHeadersSize || !ConnectionReadWhole(block, length)) result = 5;
  const uint32_t info = Get32(block, 14);
  const long long width = static_cast<int32_t>(Get32(block, 18));
  long long height = static_cast<int32_t>(Get32(block, 22));
  const uint32_t bits = Get16(block, 28);
  // Info sizes 40, 108 and 124 are the basic, V4 and V5 headers, which share the fields read here.
  // Compression must be 0, meaning plain pixels.
  if (result == 0 && (block[0] != 'B' || block[1] != 'M' || (info != 40 && info != 108 && info != 124) ||
                      (bits != 32 && bits != 24) || Get16(block, 26) != 1 || Get32(block, 30) != 0))
    result = 3;
  // Must come before the sign is dropped on the next line. The 64-bit height can hold even the
  // negated INT32_MIN.
  m_bottomUp = height >= 0;
  if (height < 0) height = -height;
  const long long rowBytes = PaddedRow(width, bits / 8);
  // Widths must be positive, and one frame must fit in an image.
  if (result == 0 && (width <= 0 || (height != 0 && rowBytes > StreamsDataVideoImage::kMaxImageBytes / height)))
    result = 3;
  // The checks above set a result instead of returning, so the block is freed here on every path.
  StreamsBuffer::FreeAligned(block);
  if (result != 0) return result;
  m_media.SetType(StreamsDataMedia::kWidth, width);
  m_media.SetType(StreamsDataMedia::kHeight, height);
  m_media.SetType(StreamsDataMedia::kVideoFourcc, static_cast<long long>(bits == 32 ? kBGRA : k24BG));
  m_media.SetType(StreamsDataMedia::kRowBytes, rowBytes);
  m_media.SetType(StreamsDataMedia::kFrameCount, 1LL);
  m_media.SetType(StreamsDataMedia::kAspectRect, StreamsRect(0, 0, 1, 1));
  m_media.SetType(StreamsDataMedia::kFieldOrder, 0LL);
  return 0;
}

StreamsErr StreamsFileBmp::Read(StreamsData& data) {
  if (!m_ready || !data.IsSameId("StreamsDataVideoImage")) return 3;
  // Taken before the reset and put back below, so that the caller's frame number survives.
  const long long frame = data.QueryInt64(StreamsDataVideoImage::kFrameNumber);
  data.ResetAllTypes();
  const long long fileSize = ConnectionSize();
  const long long rowBytes = m_media.QueryInt64(StreamsDataMedia::kRowBytes);
  const long long frameBytes = m_media.QueryInt64(StreamsDataMedia::kHeight) * rowBytes;
  // A file too short for one frame of pixels is not read.
  if (fileSize < kHeadersSize + frameBytes) return 5;
  ConnectionSeek(true, 0);
  // Sized for the complete file, headers included; kDataOffset later skips them.
  uint8_t* file = SizeImageBuffer(data, fileSize);
  if (file == nullptr || !ConnectionReadWhole(file, fileSize)) return 5;
  data.SetType(StreamsDataVideoImage::kFrameNumber, frame);
  data.SetType(StreamsDataVideoImage::kTimecode, frame);
  data.SetType(StreamsDataVideoImage::kRowBytes, rowBytes);
  data.SetType(StreamsDataVideoImage::kFourcc, m_media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  data.SetType(StreamsDataVideoImage::kWidth, m_media.QueryInt64(StreamsDataMedia::kWidth));
  data.SetType(StreamsDataVideoImage::kHeight, m_media.QueryInt64(StreamsDataMedia::kHeight));
  data.SetType(StreamsDataVideoImage::kAspectRect, m_media.QueryRect(StreamsDataMedia::kAspectRect));
  data.SetType(StreamsDataVideoImage::kFieldOrder, m_media.QueryInt64(StreamsDataMedia::kFieldOrder));
  data.SetType(StreamsDataVideoImage::kBottomUp, m_bottomUp ? 1LL : 0LL);
  long long offset = Get32(file, 10);
  // Pulls back an offset that would leave less than one frame. With a 1000-byte file and an
  // 800-byte frame, 400 becomes 200. The size check above keeps the limit at 54 or more.
  if (offset > fileSize - frameBytes) offset = fileSize - frameBytes;
  data.SetType(StreamsDataVideoImage::kDataOffset, offset);
  return 0;
}
