/*
 * Reads and writes Cineon files whose pixels are three 10-bit values in a 32-bit cell. Open
 * allocates one header block that both directions use, and Close frees it, after which Read and
 * Write refuse with 3. When reading, OpenRead fills the block, settles the byte order in m_order
 * and records the geometry in m_media; Read then takes the pixel position from the same block.
 * Write rebuilds the block from the image and sends it ahead of the rows.
 */
#include "streamsfilecin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"

namespace {

// The two arrays are the magic number as it lies in the file, so OpenRead can compare raw bytes
// before it knows the byte order.
constexpr uint8_t BigEndianCin[4] = {0x80, 0x2A, 0x5F, 0xD7};
constexpr uint8_t LittleEndianCin[4] = {0xD7, 0x5F, 0x2A, 0x80};
constexpr uint32_t kCinMagic = 0x802A5FD7u;

constexpr uint32_t kR10k = StreamsFourccCode('R', '1', '0', 'k');
constexpr uint32_t kR10g = StreamsFourccCode('R', '1', '0', 'g');
// Differs from kR10g only in the case of its first letter. OpenRead reports it for little-endian
// files; Write does not accept it.
constexpr uint32_t kr10g = StreamsFourccCode('r', '1', '0', 'g');

const unsigned int StreamsCinSupportedFourcc[] = {kR10g, kR10k};

// Orientation as the peers read it: 2 is left to right, bottom to top.
constexpr uint8_t kOrientationBottomUp = 2;
// Packing 5: one pixel in each 32-bit cell, left justified.
constexpr uint8_t kPacking32Left = 5;
// Channel designator: byte 0 is 0 (universal metric), byte 1 names the
// colour, 1 to 3 for red, green and blue printing density.
constexpr uint8_t kDesignatorRed = 1;

// The three channel records start at bytes 196, 224 and 252.
constexpr size_t kChannel = 196, kChannelSize = 28;

}  // namespace

StreamsFileCin::StreamsFileCin() : m_header(nullptr) {
  SetId("StreamsFileCin");
  AddExtension("cin", "CIN File", 131, nullptr);
  AddToolkit("Vyx CIN File Parser");
  AddCaptureList(true, "cin", StreamsCinSupportedFourcc, 2);
}

StreamsFileCin::~StreamsFileCin() {
  StreamsFileCin::Close();
  // Close returns early on result 1 and keeps the block, so it may still exist here; deleting null
  // does nothing.
  delete[] m_header;
}

StreamsErr StreamsFileCin::Open() {
  StreamsErr err = StreamsFile::Open();
  if (err != 0) return err;
  if (m_open) return 2;
  // OpenRead reads straight into this block without a null test, so it must exist before the
  // directions are opened. A block kept from an earlier attempt is reused.
  if (m_header == nullptr) m_header = new uint8_t[kHeaderSize]();
  return OpenDirections();
}

StreamsErr StreamsFileCin::Close() {
  const StreamsErr result = CloseDirections();
  // Result 1 leaves the header in place; any other result, failures included, releases it.
  if (result == 1) return 1;
  delete[] m_header;
  m_header = nullptr;
  return result;
}

StreamsErr StreamsFileCin::CloseRead() { return 0; }
StreamsErr StreamsFileCin::CloseWrite() { return 0; }
StreamsErr StreamsFileCin::OpenWrite() { return ConnectionSeek(true, 0) == 0 ? 0 : 5; }

StreamsErr StreamsFileCin::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage") || m_header == nullptr) return 3;
  StreamsFourcc fourcc(data.QueryInt32(StreamsDataVideoImage::kFourcc));
  const uint32_t code = fourcc.Query();
  if (code != kR10k && code != kR10g) return 3;
  // Selects the big-endian layout, as OpenRead does for such files. It must come before the first
  // numeric field is stored.
  m_order.UseSwapping();
  ConnectionSeek(true, 0);

  const std::time_t now = std::time(nullptr);
  std::tm utc;
  gmtime_r(&now, &utc);
  char date[32] = {0}, clock[32] = {0};
  std::snprintf(date, sizeof date, "%.4d:%.2d:%.2d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  // Eight characters of time plus "UTC" make 11, so the 12 bytes copied into the header include a
  // terminating zero.
  std::snprintf(clock, sizeof clock, "%.2d:%.2d:%.2dUTC", utc.tm_hour, utc.tm_min, utc.tm_sec);
  char path[100] = {0};
  const std::string name = m_file.QueryPath(StreamsDataFile::kPath).QueryString();
  // Shorter names leave zeros behind them; longer ones are cut at 100 bytes.
  std::memcpy(path, name.data(), name.size() < sizeof path ? name.size() : sizeof path);

  const long long width = static_cast<uint32_t>(data.QueryInt32(StreamsDataVideoImage::kWidth));
  const long long height = static_cast<uint32_t>(data.QueryInt32(StreamsDataVideoImage::kHeight));
  const long long fileRow = fourcc.QueryBufferSize(static_cast<uint32_t>(width));
  // No image buffer holds more: larger sizes describe no data.
  if (height > 0 && fileRow > StreamsDataVideoImage::kMaxImageBytes / height) return 3;
  const long long dataSize = fileRow * height;

  uint8_t* h = m_header;
  // The block is reused from write to write, so old fields are cleared first.
  std::memset(h, 0, kHeaderSize);
  const StreamsHeaderOrder& o = m_order;
  o.Put32(h, 0, kCinMagic);
  o.Put32(h, 4, kHeaderSize);
  o.Put32(h, 8, 1024);
  o.Put32(h, 12, 1024);
  o.Put32(h, 20, static_cast<uint32_t>(kHeaderSize + dataSize));
  std::memcpy(h + 24, "V4.5", 4);
  std::memcpy(h + 32, path, 100);
  std::memcpy(h + 132, date, 12);
  std::memcpy(h + 144, clock, 12);
  h[192] = data.QueryInt64(StreamsDataVideoImage::kBottomUp) ? kOrientationBottomUp : 0;
  h[193] = 3;
  for (int i = 0; i < 3; ++i) {
    uint8_t* c = h + kChannel + kChannelSize * i;
    c[1] = static_cast<uint8_t>(kDesignatorRed + i);
    // For the first channel this is byte 196 + 2 = 198, where OpenRead expects 10. Likewise, width
    // and height land at bytes 200 and 204, where it looks for them.
    c[2] = 10;
    o.Put32(c, 4, static_cast<uint32_t>(width));
    o.Put32(c, 8, static_cast<uint32_t>(height));
  }
  h[681] = kPacking32Left;
  std::memcpy(h + 720, path, 100);
  std::memcpy(h + 820, date, 12);
  std::memcpy(h + 832, clock, 12);
  std::memcpy(h + 908, "Software", 8);
  std::memcpy(h + 940, "v1.0.0", 6);
  std::memset(h + 1024, 0xFF, 12);
  // The rate comes from the media record, not from the image.
  o.PutFloat(h, 1072, m_media.QueryTimeBase(StreamsDataMedia::kFrameRate).GetFramesPerSecond());

  // The numbers already lie in file order, so the block goes out as plain bytes.
  if (!ConnectionWrite(h, kHeaderSize, StreamsByteOrder_Bytes, true)) return 5;
  return WriteImageData(data, fileRow, height);
}

StreamsErr StreamsFileCin::OpenRead() {
  if (!ConnectionReadWhole(m_header, kHeaderSize)) {
    // Leaves no partly read header behind for later use.
    std::memset(m_header, 0, kHeaderSize);
    return 5;
  }
  const uint8_t* h = m_header;
  bool big;
  if (std::memcmp(h, BigEndianCin, 4) == 0)
    big = true;
  else if (std::memcmp(h, LittleEndianCin, 4) == 0)
    big = false;
  else
    return 5;
  if (h[198] != 10) return 5;
  // Must come before the first numeric field is fetched, or a big-endian width would be read with
  // its bytes reversed.
  if (big) m_order.UseSwapping();
  const StreamsHeaderOrder& o = m_order;
  const uint32_t width = o.Get32(h, 200);
  const uint32_t height = o.Get32(h, 204);
  // The media record holds sizes of 31 bits.
  if (width > INT32_MAX || height > INT32_MAX) return 5;

  m_media.SetType(StreamsDataMedia::kFrameCount, 1LL);
  m_media.SetType(StreamsDataMedia::kVideoFourcc, static_cast<long long>(big ? kR10g : kr10g));
  m_media.SetType(StreamsDataMedia::kAspectRect, StreamsRect(0, 0, 1, 1));
  m_media.SetType(StreamsDataMedia::kFieldOrder, 0LL);
  m_media.SetType(StreamsDataMedia::kCreationTime, 0LL);
  m_media.SetType(StreamsDataMedia::kWidth, static_cast<long long>(width));
  m_media.SetType(StreamsDataMedia::kHeight, static_cast<long long>(height));
  // Four bytes per pixel with no row padding: 1920 pixels give 7680 bytes. Widening first keeps
  // the product in 64 bits.
  m_media.SetType(StreamsDataMedia::kRowBytes, static_cast<long long>(width) * 4);

  float fps = o.GetFloat(h, 1072);
  // NaN needs its own test because both comparisons are false for it. Missing or unlikely rates
  // become 24.
  if (std::isnan(fps) || fps < 1.0f || fps > 100.0f) fps = 24.0f;
  // Keeps three decimals by scaling: 12.5 becomes 12500 / 1000.
  VyxTimeBase rate(static_cast<long long>(fps * 1000.0f), 1000);
  m_media.SetType(StreamsDataMedia::kFrameRate, rate);
  return 0;
}

StreamsErr StreamsFileCin::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage") || m_header == nullptr) return 3;
  // Saved because the reset comes before the number is stored again.
  const long long frame = data.QueryInt64(StreamsDataVideoImage::kFrameNumber);
  data.ResetAllTypes();
  data.SetType(StreamsDataVideoImage::kFrameNumber, frame);
  const long long height = m_media.QueryInt64(StreamsDataMedia::kHeight);
  const long long rowBytes = m_media.QueryInt64(StreamsDataMedia::kRowBytes);
  data.SetType(StreamsDataVideoImage::kAspectRect, m_media.QueryRect(StreamsDataMedia::kAspectRect));
  data.SetType(StreamsDataVideoImage::kFieldOrder, m_media.QueryInt64(StreamsDataMedia::kFieldOrder));
  data.SetType(StreamsDataVideoImage::kRowBytes, rowBytes);
  data.SetType(StreamsDataVideoImage::kFourcc, m_media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  data.SetType(StreamsDataVideoImage::kWidth, m_media.QueryInt64(StreamsDataMedia::kWidth));
  data.SetType(StreamsDataVideoImage::kHeight, height);
  // An empty image returns 4 with its description already filled in, but no pixels are read.
  if (height == 0 || rowBytes == 0) return 4;
  // Bytes 4 to 7 hold the position of the pixels, where Write stores kHeaderSize. Decoding them
  // relies on the byte order OpenRead chose.
  return ReadImageRows(data, m_order.Get32(m_header, 4), height, rowBytes, 5);
}
