#include "streamsfile.h"

#include <cstring>
#include <ctime>

#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"

namespace {

enum : int {
  kCommandSeekStart = 1,
  kCommandSeekCurrent = 2,
  kCommandTell = 4,
  kCommandSize = 5,
  kCommandSetSize = 38,
};

template <int Width>
void Reverse(unsigned char* p, long long length) {
  const long long count = length / Width;
  for (long long i = 0; i < count; ++i, p += Width)
    for (int a = 0, b = Width - 1; a < b; ++a, --b) {
      unsigned char t = p[a];
      p[a] = p[b];
      p[b] = t;
    }
}

constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

}  // namespace

StreamsFile::StreamsFile() : m_open(false), m_ready(false), m_creationTime(0), m_creationTime1904(0) {}

StreamsFile::~StreamsFile() {}

StreamsErr StreamsFile::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataMedia")) return data.Copy(m_media, data);
  if (data.IsSameId("StreamsDataFile")) return data.Copy(m_file, data);
  if (data.IsSameId("StreamsDataMediaFeatures")) return data.Copy(m_caps, data);
  return 3;
}

StreamsErr StreamsFile::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataMedia")) return m_media.Copy(data, m_media);
  if (data.IsSameId("StreamsDataFile")) return m_file.Copy(data, m_file);
  return StreamsLib::Set(data);
}

StreamsErr StreamsFile::Open() {
  StreamsErr err = StreamsLib::Open();
  if (err != 0) return err;
  m_creationTime = static_cast<long long>(std::time(nullptr));
  m_creationTime1904 = m_creationTime + kSecondsFrom1904;
  m_media.SetType(StreamsDataMedia::kCreationTime, m_creationTime);
  return 0;
}

StreamsErr StreamsFile::Close() { return StreamsLib::Close(); }
StreamsErr StreamsFile::Read(StreamsData& data) { return StreamsLib::Read(data); }
StreamsErr StreamsFile::Write(StreamsData& data) { return StreamsLib::Write(data); }
StreamsErr StreamsFile::Do(StreamsData& in, StreamsData& out) { return StreamsLib::Do(in, out); }
StreamsErr StreamsFile::OpenRead() { return 3; }
StreamsErr StreamsFile::OpenWrite() { return 3; }
StreamsErr StreamsFile::CloseRead() { return 0; }
StreamsErr StreamsFile::CloseWrite() { return 0; }

unsigned int StreamsFile::AudioFourccFor(const VyxAudioBase& format) {
  const unsigned int count = StreamsFourcc::QueryFourccCount(StreamsFourccFamily_Audio);
  for (unsigned int n = 0; n < count; ++n) {
    StreamsFourcc code(StreamsFourcc::QueryFourccFromOffset(StreamsFourccFamily_Audio, n));
    if (code.QueryBitsPerSample() == format.GetSize() * 8 && code.QueryBigEndian() == (format.GetBigEndian() != 0) &&
        code.QueryFloat() == (format.GetFloat() != 0))
      return code.Query();
  }
  return 0;
}

bool StreamsFile::QueryWriting() { return m_file.QueryInt64(StreamsDataFile::kWrite) != 0; }
bool StreamsFile::QueryReading() { return m_file.QueryInt64(StreamsDataFile::kRead) != 0; }

StreamsErr StreamsFile::OpenAsConfigured() {
  StreamsErr err = StreamsFile::Open();
  if (err != 0) return err;
  if (m_open) return 2;
  return OpenDirections();
}

StreamsErr StreamsFile::OpenDirections() {
  StreamsErr result = 0;
  if (QueryWriting()) result = OpenWrite();
  if (QueryReading()) result = OpenRead();
  if (result == 0) m_open = true;
  return result;
}

StreamsErr StreamsFile::OpenWriteOrRead() {
  StreamsErr result = 0;
  if (QueryWriting())
    result = OpenWrite();
  else if (QueryReading())
    result = OpenRead();
  if (result == 0) m_open = true;
  return result;
}

StreamsErr StreamsFile::CloseDirections() {
  if (!m_open) return 1;
  if (QueryWriting()) CloseWrite();
  if (QueryReading()) CloseRead();
  const StreamsErr result = StreamsFile::Close();
  m_open = false;
  return result;
}

StreamsErr StreamsFile::CloseAsConfigured() {
  if (!m_open) return 1;
  StreamsErr result = 0;
  if (QueryWriting()) result = CloseWrite();
  if (QueryReading()) {
    StreamsErr err = CloseRead();
    if (result == 0) result = err;
  }
  StreamsErr err = StreamsFile::Close();
  if (result == 0) result = err;
  m_open = false;
  return result;
}

StreamsErr StreamsFile::SetRowText(int key, const char* text, unsigned int row) {
  StreamsPath value(text);
  return m_caps.SetType(key, value, row);
}

StreamsErr StreamsFile::SetRowClass(int key, unsigned int row) { return SetRowText(key, m_id, row); }

StreamsErr StreamsFile::AddExtension(const char* extension, const char* description, unsigned int flags,
                                     const char* sideExtension) {
  const unsigned int row = static_cast<unsigned int>(m_caps.QueryInt64(StreamsDataMediaFeatures::kExtCount));
  if (extension) SetRowText(StreamsDataMediaFeatures::kExtension, extension, row);
  if (description) SetRowText(StreamsDataMediaFeatures::kExtDescription, description, row);
  m_caps.SetType(StreamsDataMediaFeatures::kExtFlags, static_cast<long long>(flags), row);
  if (sideExtension) SetRowText(StreamsDataMediaFeatures::kSeparateAudioExtension, sideExtension, row);
  return SetRowClass(StreamsDataMediaFeatures::kExtClass, row);
}

StreamsErr StreamsFile::AddToolkit(const char* name) {
  if (name == nullptr) return 3;
  const unsigned int row = static_cast<unsigned int>(m_caps.QueryInt64(StreamsDataMediaFeatures::kToolkitCount));
  SetRowClass(StreamsDataMediaFeatures::kToolkitClass, row);
  return SetRowText(StreamsDataMediaFeatures::kToolkitName, name, row);
}

StreamsErr StreamsFile::AddCapture(bool video, const char* extension, unsigned int fourcc) {
  const int base = video ? StreamsDataMediaFeatures::kVideoClass : StreamsDataMediaFeatures::kAudioClass;
  const unsigned int row = static_cast<unsigned int>(m_caps.QueryInt64(video ? StreamsDataMediaFeatures::kVideoCount : StreamsDataMediaFeatures::kAudioCount));
  SetRowClass(base, row);
  SetRowText(base + 1, extension ? extension : "", row);
  m_caps.SetType(base + 2, static_cast<long long>(fourcc), row);
  char name[256] = {0};
  StreamsFourcc(fourcc).QueryName(name);
  return SetRowText(base + 3, name, row);
}

StreamsErr StreamsFile::AddCaptureList(bool video, const char* extension, const unsigned int* fourccs,
                                       unsigned int count) {
  StreamsErr err = 0;
  for (unsigned int i = 0; fourccs && i < count; ++i) err = AddCapture(video, extension, fourccs[i]);
  return err;
}

StreamsErr StreamsFile::SetupCaps(const char* extension, const char* description, unsigned int flags,
                                  const char* toolkit) {
  SetRowText(StreamsDataMediaFeatures::kExtension, extension ? extension : "", 0);
  SetRowClass(StreamsDataMediaFeatures::kExtClass, 0);
  SetRowText(StreamsDataMediaFeatures::kExtDescription, description ? description : "", 0);
  m_caps.SetType(StreamsDataMediaFeatures::kExtFlags, static_cast<long long>(flags), 0);
  return SetupToolkit(toolkit);
}

StreamsErr StreamsFile::SetupToolkit(const char* name) {
  SetRowClass(StreamsDataMediaFeatures::kToolkitClass, 0);
  return SetRowText(StreamsDataMediaFeatures::kToolkitName, name ? name : "", 0);
}

StreamsErr StreamsFile::SetupExtension(const char* extension, const char* description, unsigned int flags,
                                       int row) {
  if (row < 0) return 8;
  const unsigned int r = static_cast<unsigned int>(row);
  SetRowText(StreamsDataMediaFeatures::kExtension, extension ? extension : "", r);
  SetRowClass(StreamsDataMediaFeatures::kExtClass, r);
  SetRowText(StreamsDataMediaFeatures::kExtDescription, description ? description : "", r);
  return m_caps.SetType(StreamsDataMediaFeatures::kExtFlags, static_cast<long long>(flags), r);
}

StreamsErr StreamsFile::AddCapsFourcc(const char* extension, const unsigned int* fourccs, int count) {
  if (fourccs == nullptr) return 0;
  StreamsErr err = 0;
  unsigned int row = static_cast<unsigned int>(m_caps.QueryInt64(StreamsDataMediaFeatures::kVideoCount));
  for (int i = 0; i < count; ++i, ++row) {
    char name[256] = {0};
    StreamsFourcc(fourccs[i]).QueryName(name);
    SetRowText(StreamsDataMediaFeatures::kVideoFourccName, name, row);
    m_caps.SetType(StreamsDataMediaFeatures::kVideoFourcc, static_cast<long long>(fourccs[i]), row);
    SetRowText(StreamsDataMediaFeatures::kVideoExtension, extension ? extension : "", row);
    err = SetRowClass(StreamsDataMediaFeatures::kVideoClass, row);
  }
  return err;
}

StreamsErr StreamsFile::SetupAudioFourccCaps(const char* extension, bool allowBigEndian, bool allowLittleEndian,
                                             bool allowFloat) {
  StreamsErr err = 0;
  unsigned int row = 0;
  const unsigned int count = StreamsFourcc::QueryFourccCount(StreamsFourccFamily_Audio);
  for (unsigned int n = 0; n < count; ++n) {
    StreamsFourcc code(StreamsFourcc::QueryFourccFromOffset(StreamsFourccFamily_Audio, n));
    if (code.QueryFloat() && !allowFloat) continue;
    if (code.QueryBigEndian() && !allowBigEndian) continue;
    if (code.QueryLittleEndian() && !allowLittleEndian) continue;
    char name[256] = {0};
    code.QueryName(name);
    m_caps.SetType(StreamsDataMediaFeatures::kAudioFourcc, static_cast<long long>(code.Query()), row);
    SetRowText(StreamsDataMediaFeatures::kAudioFourccName, name, row);
    SetRowText(StreamsDataMediaFeatures::kAudioExtension, extension ? extension : "", row);
    err = SetRowClass(StreamsDataMediaFeatures::kAudioClass, row);
    ++row;
  }
  return err;
}

// Connection I/O through the endpoint at slot 1.

bool StreamsFile::ConnectionRead(void* buffer, long long length, StreamsByteOrder order) {
  StreamsLib* io = QueryConnect(1);
  if (io == nullptr) return false;
  StreamsDataBuffer request;
  request.SetType(StreamsDataBuffer::kAddress, static_cast<long long>(reinterpret_cast<uintptr_t>(buffer)));
  request.SetType(StreamsDataBuffer::kSize, length);
  if (io->Read(request) != 0) return false;
  ConnectionSwap(buffer, length, order);
  return true;
}

bool StreamsFile::ConnectionWrite(void* buffer, long long length, StreamsByteOrder order, bool inPlace) {
  StreamsLib* io = QueryConnect(1);
  if (io == nullptr) return false;
  auto send = [io](void* p, long long n) {
    StreamsDataBuffer request;
    request.SetType(StreamsDataBuffer::kAddress, static_cast<long long>(reinterpret_cast<uintptr_t>(p)));
    request.SetType(StreamsDataBuffer::kSize, n);
    return io->Write(request) == 0;
  };
  if (inPlace || order == StreamsByteOrder_Bytes) {
    ConnectionSwap(buffer, length, order);
    return send(buffer, length);
  }
  unsigned char piece[kCopyPiece];
  const unsigned char* from = static_cast<const unsigned char*>(buffer);
  long long left = length;
  while (left > 0) {
    const long long n = left < static_cast<long long>(kCopyPiece) ? left : static_cast<long long>(kCopyPiece);
    std::memcpy(piece, from, static_cast<size_t>(n));
    ConnectionSwap(piece, n, order);
    from += n;
    if (!send(piece, n)) return false;
    left -= n;
  }
  return true;
}

bool StreamsFile::ConnectionReadWhole(void* buffer, long long length) {
  StreamsLib* io = QueryConnect(1);
  if (io == nullptr || buffer == nullptr || length <= 0) return false;
  StreamsDataBuffer request;
  request.SetType(StreamsDataBuffer::kAddress, static_cast<long long>(reinterpret_cast<uintptr_t>(buffer)));
  request.SetType(StreamsDataBuffer::kSize, length);
  return io->Read(request) == 0 && request.QueryInt64(StreamsDataBuffer::kBytesDone) == length;
}

unsigned char* StreamsFile::SizeImageBuffer(StreamsData& image, long long size) {
  if (size < 0 || image.SetType(StreamsDataVideoImage::kBufferSize, size) != 0) return nullptr;
  const long long held = image.QueryInt64(StreamsDataVideoImage::kBufferSize) - image.QueryInt64(StreamsDataVideoImage::kDataOffset);
  unsigned char* data = static_cast<unsigned char*>(image.QueryPointer(StreamsDataVideoImage::kPictureAddress));
  if (data == nullptr || held < size) return nullptr;
  return data;
}

StreamsErr StreamsFile::ReadImageRows(StreamsData& image, long long offset, long long height, long long rowBytes,
                                      StreamsErr shortFile) {
  // Both factors may be 32 bits wide: the product is checked before it is formed.
  const long long limit = StreamsDataVideoImage::kMaxImageBytes;
  if (height < 0 || rowBytes < 0 || (height != 0 && rowBytes > limit / height)) return 4;
  const long long size = height * rowBytes;
  if (size == 0) return 0;
  if (offset < 0 || offset > ConnectionSize() - size) return shortFile;
  unsigned char* pixels = SizeImageBuffer(image, size);
  if (pixels == nullptr) return 4;
  if (ConnectionSeek(true, offset) != 0) return shortFile;
  return ConnectionReadWhole(pixels, size) ? 0 : shortFile;
}

bool StreamsFile::WriteImageRows(const unsigned char* data, long long rowBytes, long long packedRow, long long height) {
  unsigned char* p = const_cast<unsigned char*>(data);
  if (rowBytes == packedRow) return ConnectionWrite(p, packedRow * height, StreamsByteOrder_Bytes, true);
  for (long long row = 0; row < height; ++row)
    if (!ConnectionWrite(p + row * rowBytes, packedRow, StreamsByteOrder_Bytes, true)) return false;
  return true;
}

StreamsErr StreamsFile::WriteImageData(StreamsData& image, long long packedRow, long long height) {
  const unsigned char* pixels = static_cast<const unsigned char*>(image.QueryPointer(StreamsDataVideoImage::kPictureAddress));
  if (pixels == nullptr || packedRow * height == 0) return 3;
  const long long rowBytes = image.QueryInt64(StreamsDataVideoImage::kRowBytes);
  const long long held = image.QueryInt64(StreamsDataVideoImage::kBufferSize) - image.QueryInt64(StreamsDataVideoImage::kDataOffset);
  if (rowBytes < packedRow || (height - 1) * rowBytes + packedRow > held) return 3;
  return WriteImageRows(pixels, rowBytes, packedRow, height) ? 0 : 5;
}

long long StreamsFile::ConnectionSeek(bool absolute, long long offset) {
  StreamsLib* io = QueryConnect(1);
  if (io == nullptr) return -1;
  StreamsDataControl request(StreamsDataControl::kCommand, absolute ? kCommandSeekStart : kCommandSeekCurrent);
  request.SetType(StreamsDataControl::kValue, offset);
  return io->Set(request) == 0 ? 0 : -1;
}

long long StreamsFile::ConnectionTell() {
  long long position = 0;
  return ConnectionQuery(kCommandTell, position) == 0 ? position : 0;
}

long long StreamsFile::ConnectionSize() {
  long long size = 0;
  return ConnectionQuery(kCommandSize, size) == 0 ? size : 0;
}

StreamsErr StreamsFile::ConnectionQuery(int command, long long& value) {
  value = 0;
  StreamsLib* io = QueryConnect(1);
  if (io == nullptr) return 1;
  StreamsDataControl request(StreamsDataControl::kCommand, command);
  StreamsErr err = io->Set(request);
  if (err == 0) value = request.QueryInt64(StreamsDataControl::kValue);
  return err;
}

StreamsErr StreamsFile::ConnectionSetSize(long long size) {
  StreamsLib* io = QueryConnect(1);
  if (io == nullptr) return 3;
  StreamsDataControl request(StreamsDataControl::kCommand, kCommandSetSize);
  request.SetType(StreamsDataControl::kValue, size);
  return io->Set(request);
}

void StreamsFile::ConnectionSwap(void* buffer, long long length, StreamsByteOrder order) {
  if (buffer == nullptr || length <= 0) return;
  unsigned char* p = static_cast<unsigned char*>(buffer);
  int width = 0;
  bool big = false;
  switch (order) {
    case StreamsByteOrder_Big16: width = 2; big = true; break;
    case StreamsByteOrder_Big32: width = 4; big = true; break;
    case StreamsByteOrder_Big64: width = 8; big = true; break;
    case StreamsByteOrder_Little16: width = 2; break;
    case StreamsByteOrder_Little32: width = 4; break;
    case StreamsByteOrder_Little64: width = 8; break;
    default: return;
  }
  if (big == kHostBigEndian) return;
  if (width == 2) Reverse<2>(p, length);
  if (width == 4) Reverse<4>(p, length);
  if (width == 8) Reverse<8>(p, length);
}
