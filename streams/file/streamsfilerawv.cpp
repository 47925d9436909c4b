/*
 * Keeps uncompressed pictures of one size behind a header and finds them by multiplication.
 * OpenWrite fills the header from m_media, and OpenRead turns a header back into m_media, working
 * out the frame count from the file size. Both set m_dataStart, the base for FramePosition, so
 * Read and Write need one of them to have succeeded. The frame size is not kept in a field:
 * FrameSize takes it from the row bytes and height in m_media, which must therefore stay unchanged
 * while frames are being moved. Code 18 marks a header or picture that does not fit the file.
 */
#include "streamsfilerawv.h"

#include <cstring>

#include "streamsfilebytes.h"

#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"

using streamsfile::GetLe;
using streamsfile::PutLe;

namespace {

// Tags are compared in big-endian form, while OpenWrite puts the same characters down byte by
// byte; the two spellings must agree.
constexpr unsigned int kHeaderTag = StreamsFourccCode('v', 'x', 'v', 'h');
constexpr unsigned int kDataTag = StreamsFourccCode('v', 'x', 'v', 'd');

// The constructor hands over the count of 8 separately, so it has to follow a change to this list.
const unsigned int StreamsRawvSupportedFourcc[] = {
    StreamsFourccCode('v', '2', '1', '0'), StreamsFourccCode('2', 'v', 'u', 'y'), StreamsFourccCode('r', '1', '0', 'k'),
    StreamsFourccCode('R', 'G', 'B', 'A'), StreamsFourccCode('A', 'B', 'G', 'R'), StreamsFourccCode('B', 'G', 'R', 'A'),
    StreamsFourccCode('r', 'g', 'b', ' '), StreamsFourccCode('2', '4', 'B', 'G')};


}  // namespace

StreamsFileRawV::StreamsFileRawV() : m_dataStart(0) {
  SetId("StreamsFileRawV");
  AddExtension("vyxv", "Raw Video File", 23, nullptr);
  AddToolkit("Vyx Raw Video File Parser");
  AddCaptureList(true, "vyxv", StreamsRawvSupportedFourcc, 8);
}

StreamsFileRawV::~StreamsFileRawV() { StreamsFileRawV::Close(); }

StreamsErr StreamsFileRawV::Open() { return OpenAsConfigured(); }

// As the base class's result is returned only after m_open is cleared, an error does not leave the
// file marked as open.
StreamsErr StreamsFileRawV::Close() {
  StreamsErr err = StreamsFile::Close();
  m_open = false;
  return err;
}

// With row bytes of 5120 and a height of 1080 this gives 5529600. A product of 0 is possible when
// either value is unset, and FramePosition allows for it.
long long StreamsFileRawV::FrameSize() { return m_media.QueryInt64(StreamsDataMedia::kRowBytes) * m_media.QueryInt64(StreamsDataMedia::kHeight); }

// Returns -1 when the offset would not fit in 63 bits, and Read and Write turn that into error 5.
// The limit is tested by division because the product itself could overflow, and frame 0 is left
// out to avoid dividing by zero. With frames of 5529600 bytes and data at 1036, frame 10 starts at
// 55297036.
long long StreamsFileRawV::FramePosition(uint32_t frame) {
  const long long size = FrameSize();
  if (size < 0 || (frame != 0 && size > (INT64_MAX - m_dataStart) / frame)) return -1;
  return m_dataStart + static_cast<long long>(frame) * size;
}

StreamsErr StreamsFileRawV::OpenWrite() {
  ConnectionSeek(true, 0);
  uint8_t header[kHeaderSize] = {0};
  const unsigned int fourcc = static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  const long long width = m_media.QueryInt64(StreamsDataMedia::kWidth);
  const long long height = m_media.QueryInt64(StreamsDataMedia::kHeight);
  // Row bytes must be settled before FrameSize is used for the header and for positions; with 0
  // here, all frames would share one offset. A value that the clip has already set is kept.
  if (m_media.QueryInt64(StreamsDataMedia::kRowBytes) == 0)
    m_media.SetType(StreamsDataMedia::kRowBytes, static_cast<long long>(StreamsFourcc(fourcc).QueryBufferSize(static_cast<uint32_t>(width))));
  const VyxTimeBase tb = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  const StreamsRect aspect = m_media.QueryRect(StreamsDataMedia::kAspectRect);
  std::memcpy(header, "vxvh", 4);
  PutLe<uint64_t>(header, 4, kHeaderSize);
  PutLe<uint64_t>(header, 12, static_cast<uint32_t>(tb.GetFrameTimeScale()));
  PutLe<uint64_t>(header, 20, static_cast<uint32_t>(tb.GetFrameDuration()));
  // The timecode is cut to 32 signed bits and then widened, so a negative start keeps its sign in
  // the 8-byte field.
  PutLe<int64_t>(header, 28, static_cast<int32_t>(m_media.QueryInt64(StreamsDataMedia::kStartTimecode)));
  // The code goes in with its high byte first, unlike the little-endian numbers around it, so v210
  // reads as those four characters at offsets 36 to 39.
  for (int i = 0; i < 4; ++i) header[36 + i] = static_cast<uint8_t>(fourcc >> (24 - 8 * i));
  PutLe<uint32_t>(header, 40, static_cast<uint32_t>(width));
  PutLe<uint32_t>(header, 44, static_cast<uint32_t>(height));
  PutLe<uint32_t>(header, 48, static_cast<uint32_t>(FrameSize()));
  PutLe<uint32_t>(header, 52, static_cast<uint32_t>(aspect.QueryWidth()));
  PutLe<uint32_t>(header, 56, static_cast<uint32_t>(aspect.QueryHeight()));
  PutLe<uint32_t>(header, 60, static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kFieldOrder)));
  if (!ConnectionWrite(header, kHeaderSize, StreamsByteOrder_Bytes, true)) return 5;
  // The chunk length is left at 0, the one value OpenRead takes.
  uint8_t data[kDataHeaderSize] = {'v', 'x', 'v', 'd', 0, 0, 0, 0, 0, 0, 0, 0};
  if (!ConnectionWrite(data, kDataHeaderSize, StreamsByteOrder_Bytes, true)) return 5;
  m_dataStart = ConnectionTell();
  return 0;
}

StreamsErr StreamsFileRawV::OpenRead() {
  ConnectionSeek(true, 0);
  uint32_t tag = 0;
  uint64_t length = 0;
  if (!ConnectionReadWhole(&tag, 4) || !ConnectionReadWhole(&length, 8)) return 5;
  // ReadWhole delivers the bytes as they lie in the file, so tag and length must be converted
  // before they are compared, each from its own byte order.
  ConnectionSwap(&tag, 4, StreamsByteOrder_Big32);
  ConnectionSwap(&length, 8, StreamsByteOrder_Little64);
  // A length below 1024 would put the data chunk inside the fields read next, and one above
  // INT64_MAX would turn negative as a seek position.
  if (tag != kHeaderTag || length < kHeaderSize || length > static_cast<uint64_t>(INT64_MAX)) return 18;
  uint8_t header[kHeaderSize];
  ConnectionSeek(true, 0);
  if (!ConnectionReadWhole(header, kHeaderSize)) return 5;
  uint64_t dataLength = 0;
  // The stored length, not the constant 1024, leads to the data chunk, so longer headers are
  // followed correctly.
  ConnectionSeek(true, static_cast<long long>(length));
  if (!ConnectionReadWhole(&tag, 4) || !ConnectionReadWhole(&dataLength, 8)) return 5;
  ConnectionSwap(&tag, 4, StreamsByteOrder_Big32);
  ConnectionSwap(&dataLength, 8, StreamsByteOrder_Little64);
  if (tag != kDataTag || dataLength != 0) return 18;
  m_dataStart = ConnectionTell();

  const uint32_t width = static_cast<uint32_t>(GetLe(header, 40, 4));
  const uint32_t height = static_cast<uint32_t>(GetLe(header, 44, 4));
  // The media record holds sizes of 31 bits.
  if (width > INT32_MAX || height > INT32_MAX) return 18;
  const long long frameSize = static_cast<long long>(GetLe(header, 48, 4));
  // The cast comes before the shift by 24 because a byte of 0x80 or more would otherwise run into
  // the sign bit of an int.
  const unsigned int fourcc = static_cast<unsigned int>(header[36]) << 24 | header[37] << 16 | header[38] << 8 | header[39];
  VyxTimeBase tb;
  tb.SetFrameRate(static_cast<uint32_t>(GetLe(header, 12, 8)), static_cast<uint32_t>(GetLe(header, 20, 8)));
  // A file that ends before its first frame holds no frames.
  const long long fileSize = ConnectionSize();
  // A started frame at the end is not counted: 13000000 bytes of data in frames of 5529600 give 2
  // frames. A frame size of 0 gives no frames instead of a division by zero.
  const long long frames = frameSize > 0 && fileSize > m_dataStart ? (fileSize - m_dataStart) / frameSize : 0;
  m_media.SetType(StreamsDataMedia::kVideoFourcc, static_cast<long long>(fourcc));
  m_media.SetType(StreamsDataMedia::kWidth, static_cast<long long>(width));
  m_media.SetType(StreamsDataMedia::kHeight, static_cast<long long>(height));
  // The header has no row bytes, so they come from the frame size: 5529600 / 1080 = 5120.
  // FrameSize later multiplies them back.
  m_media.SetType(StreamsDataMedia::kRowBytes, height ? frameSize / height : 0LL);
  m_media.SetType(StreamsDataMedia::kFrameCount, frames);
  m_media.SetType(StreamsDataMedia::kFrameRate, tb);
  m_media.SetType(StreamsDataMedia::kAspectRect, StreamsRect(0, 0, static_cast<int>(GetLe(header, 52, 4)), static_cast<int>(GetLe(header, 56, 4))));
  m_media.SetType(StreamsDataMedia::kFieldOrder, static_cast<long long>(GetLe(header, 60, 4)));
  m_media.SetType(StreamsDataMedia::kStartTimecode, static_cast<long long>(static_cast<int64_t>(GetLe(header, 28, 8))));
  m_media.SetType(StreamsDataMedia::kCreationTime, m_file.QueryInt64(StreamsDataFile::kStatusChangeTime));
  return 0;
}

StreamsErr StreamsFileRawV::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage")) return 3;
  // The number has to be saved before the reset and restored after it, as it is the caller's
  // request.
  const uint32_t frame = static_cast<uint32_t>(data.QueryInt64(StreamsDataVideoImage::kFrameNumber));
  data.ResetAllTypes();
  data.SetType(StreamsDataVideoImage::kFrameNumber, static_cast<long long>(frame));
  const long long frameSize = FrameSize();
  const long long position = FramePosition(frame);
  ConnectionSeek(true, position);
  // The picture's description is filled in before the size and range checks, so it is there for
  // the caller even when 4 or 5 is returned.
  data.SetType(StreamsDataVideoImage::kWidth, m_media.QueryInt64(StreamsDataMedia::kWidth));
  data.SetType(StreamsDataVideoImage::kHeight, m_media.QueryInt64(StreamsDataMedia::kHeight));
  data.SetType(StreamsDataVideoImage::kFourcc, m_media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  data.SetType(StreamsDataVideoImage::kRowBytes, m_media.QueryInt64(StreamsDataMedia::kRowBytes));
  data.SetType(StreamsDataVideoImage::kTimeBase, m_media.QueryTimeBase(StreamsDataMedia::kFrameRate));
  data.SetType(StreamsDataVideoImage::kFieldOrder, m_media.QueryInt64(StreamsDataMedia::kFieldOrder));
  // Timecode runs on from the start of the file: with a start of 90000, frame 10 gets 90010.
  data.SetType(StreamsDataVideoImage::kTimecode, m_media.QueryInt64(StreamsDataMedia::kStartTimecode) + frame);
  data.SetType(StreamsDataVideoImage::kAspectRect, m_media.QueryRect(StreamsDataMedia::kAspectRect));
  if (frameSize > StreamsDataVideoImage::kMaxImageBytes) return 4;
  // A frame past the end of the file gets no buffer sized for it.
  if (position < 0 || position > ConnectionSize() - frameSize) return 5;
  uint8_t* pixels = SizeImageBuffer(data, frameSize);
  if (pixels == nullptr) return 4;
  return ConnectionReadWhole(pixels, frameSize) ? 0 : 5;
}

StreamsErr StreamsFileRawV::Write(StreamsData& data) {
  // Data is recognised by its id and then used through the base interface, so no cast is needed.
  if (!data.IsSameId("StreamsDataVideoImage")) return 3;
  const uint32_t frame = static_cast<uint32_t>(data.QueryInt64(StreamsDataVideoImage::kFrameNumber));
  const long long frameSize = FrameSize();
  const long long position = FramePosition(frame);
  ConnectionSeek(true, position);
  const uint8_t* pixels = static_cast<const uint8_t*>(data.QueryPointer(StreamsDataVideoImage::kPictureAddress));
  if (pixels == nullptr) return 4;
  // Every frame has the file's format and size: another would shift or
  // overwrite its neighbours.
  if (static_cast<uint32_t>(data.QueryInt64(StreamsDataVideoImage::kFourcc)) != static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kVideoFourcc)) ||
      data.QueryInt64(StreamsDataVideoImage::kWidth) != m_media.QueryInt64(StreamsDataMedia::kWidth) || data.QueryInt64(StreamsDataVideoImage::kHeight) != m_media.QueryInt64(StreamsDataMedia::kHeight) ||
      data.QueryInt64(StreamsDataVideoImage::kBufferSize) - data.QueryInt64(StreamsDataVideoImage::kDataOffset) < frameSize)
    return 18;
  // The offset did not fit, so the call ends before a byte is written.
  if (position < 0) return 5;
  // The write takes exactly frameSize bytes, which the check above has found to be present behind
  // the data offset.
  return ConnectionWrite(const_cast<uint8_t*>(pixels), frameSize, StreamsByteOrder_Bytes, true) ? 0 : 5;
}
