/*
 * Moves raw bytes between buffer records and one file on disk through one of two objects: m_writer
 * for a file opened only for writing, m_file for one that is read, with or without writing. The
 * caller sets the file record, then opens; from there Read and Write take buffer records, while
 * Set takes control records that seek, ask for a position or size, or push held bytes out. At most
 * one of the two objects is open at a time, so Write and Control first look at which it is.
 */
#include "streamsio.h"

#include <cstdio>

#include <sys/stat.h>

#include <cstring>

#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamsregistry.h"

// ---- StreamsIo -------------------------------------------------------------

StreamsErr StreamsIo::Query(StreamsData& data) { return StreamsLib::Query(data); }
StreamsErr StreamsIo::Set(StreamsData& data) { return StreamsLib::Set(data); }
StreamsErr StreamsIo::Open() { return StreamsLib::Open(); }
StreamsErr StreamsIo::Close() { return StreamsLib::Close(); }
StreamsErr StreamsIo::Read(StreamsData& data) { return StreamsLib::Read(data); }
StreamsErr StreamsIo::Write(StreamsData& data) { return StreamsLib::Write(data); }
StreamsErr StreamsIo::Do(StreamsData& in, StreamsData& out) { return StreamsLib::Do(in, out); }

// ---- StreamsIoFile ---------------------------------------------------------

namespace {

// Open flags of the file object: read-write opens for reading and appending,
// write-only creates or empties the file, read-only needs an existing file.
constexpr uint32_t kOpenReadWrite = kVyxFileReadWrite | kVyxFileAppend;
constexpr uint32_t kOpenRead = kVyxFileRead;
constexpr uint32_t kOpenWrite = kVyxFileWrite | kVyxFileAppend;

// The extra byte is for the terminator, so a path of exactly 1024 bytes still fits. An empty path
// counts as a failure too, which makes Open refuse it before it touches the disk.
bool NarrowPath(const StreamsPath& path, std::string& out) {
  char buffer[StreamsIoFile::kMaxPath + 1];
  if (!path.Query(buffer, sizeof buffer)) return false;
  out.assign(buffer);
  return !out.empty();
}

}  // namespace

StreamsIoFile::StreamsIoFile() { SetId("StreamsIoFile"); }

StreamsIoFile::~StreamsIoFile() {
  if (m_file.IsOpen()) StreamsIoFile::Close();
}

StreamsErr StreamsIoFile::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataFile")) return m_settings.Query(data);
  return 3;
}

StreamsErr StreamsIoFile::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataFile")) return m_settings.Set(data);
  if (data.IsSameId("StreamsDataControl")) return Control(data);
  return 5;
}

StreamsErr StreamsIoFile::Open() {
  StreamsIo::Open();
  if (m_file.IsOpen() || m_writer.IsOpen()) return 5;
  const bool write = m_settings.QueryBool(StreamsDataFile::kWrite);
  const bool read = m_settings.QueryBool(StreamsDataFile::kRead);
  std::string path;
  if (!NarrowPath(m_settings.QueryPath(StreamsDataFile::kPath), path)) return 5;

  if (write) {
    // Makes one level only: for "/cap/take/a.mov" it makes "/cap/take", and "/cap" must exist
    // already. "/a.mov" and "a.mov" name no folder to make. The result is not looked at, since the
    // folder may well be there; the open below decides.
    const size_t sep = path.find_last_of('/');
    if (sep != std::string::npos && sep > 0) ::mkdir(path.substr(0, sep).c_str(), 0744);
  }
  if (write && !read) {
    if (!m_writer.Open(path)) {
      std::fprintf(stderr, "%s: it is not written\n", m_writer.Why().c_str());
      return 5;
    }
    // Kept apart from m_settings, because Set can put another path in the record while this file
    // is open, and Close must delete the file that was opened.
    m_openedPath = path;
    m_openedForWrite = true;
    return 0;
  }
  uint32_t flags = 0;
  if (read && write)
    flags = kOpenReadWrite;
  else if (read)
    flags = kOpenRead;
  else if (write)
    flags = kOpenWrite;
  else
    return 5;
  if (m_file.Open(path, flags, 0) != VyxStatusSuccess || !m_file.IsOpen()) return 5;
  m_openedPath = path;
  m_openedForWrite = write;
  if (!read) return 0;

  int64_t changeTime = 0, modificationTime = 0, size = 0;
  const bool ok = m_file.FileInfo(&changeTime, &modificationTime, &size) == VyxStatusSuccess;
  m_settings.SetType(StreamsDataFile::kStatusChangeTime, static_cast<long long>(changeTime));
  m_settings.SetType(StreamsDataFile::kModificationTime, static_cast<long long>(modificationTime));
  m_settings.SetType(StreamsDataFile::kSize, static_cast<long long>(size));
  return ok ? 0 : 5;
}

StreamsErr StreamsIoFile::Close() {
  // Taken before anything is closed, as m_writer.Close() makes IsOpen answer false.
  const bool writer = m_writer.IsOpen();
  const bool wasOpen = writer || m_file.IsOpen();
  // Bytes the writer still held that did not reach the file fail the close.
  const bool written = !writer || m_writer.Close();
  if (m_file.IsOpen()) m_file.Close();
  // The flag is read now and not at Open, so a record set while the file is open still counts. A
  // failed last write stops neither the deletion nor the base Close; it only turns the result into
  // 5.
  if (wasOpen && m_openedForWrite && m_settings.QueryBool(StreamsDataFile::kDeleteOnClose)) VyxFileIO::Delete(m_openedPath);
  m_openedPath.clear();
  m_openedForWrite = false;
  StreamsIo::Close();
  return written ? 0 : 5;
}

// Commands 1 to 3 seek from the start, the current position or the end: at position 100, command 2
// with value -20 leads to 80. Commands 4 and 5 answer by overwriting kValue in the caller's own
// record. On m_writer, a seek away from the current position ends its direct mode.
StreamsErr StreamsIoFile::Control(StreamsData& control) {
  const long long value = control.QueryInt64(StreamsDataControl::kValue);
  if (m_writer.IsOpen()) {
    switch (control.QueryInt(StreamsDataControl::kCommand)) {
      case 1: return m_writer.Seek(value, SEEK_SET) ? 0 : 5;
      case 2: return m_writer.Seek(value, SEEK_CUR) ? 0 : 5;
      case 3: return m_writer.Seek(value, SEEK_END) ? 0 : 5;
      case 4: control.SetType(StreamsDataControl::kValue, m_writer.Tell()); return 0;
      case 5: control.SetType(StreamsDataControl::kValue, m_settings.QueryInt64(StreamsDataFile::kSize)); return 0;
      // Bytes held go out, so that what a movie's journal names is on disk.
      case 6: return m_writer.Push() ? 0 : 5;
      default: return 5;
    }
  }
  if (!m_file.IsOpen()) return 5;
  switch (control.QueryInt(StreamsDataControl::kCommand)) {
    case 1: return m_file.Seek(value, eVyxFileFromStart) == VyxStatusSuccess ? 0 : 5;
    case 2: return m_file.Seek(value, eVyxFileFromCurrent) == VyxStatusSuccess ? 0 : 5;
    case 3: return m_file.Seek(value, eVyxFileFromEnd) == VyxStatusSuccess ? 0 : 5;
    case 4: control.SetType(StreamsDataControl::kValue, static_cast<long long>(m_file.Tell())); return 0;
    case 5: control.SetType(StreamsDataControl::kValue, m_settings.QueryInt64(StreamsDataFile::kSize)); return 0;
    default: return 5;
  }
}

namespace {

// The byte count of a buffer record, or -1 when it cannot be moved in one
// call of the file object.
long long TransferSize(StreamsData& buffer) {
  // The file object counts in 32 bits: without the limit, a request for 5368709120 bytes would be
  // cast to 1073741824 and quietly move less.
  const long long size = buffer.QueryInt64(StreamsDataBuffer::kSize);
  if (size <= 0 || size > static_cast<long long>(UINT32_MAX)) return -1;
  return size;
}

}  // namespace

// Success means at least one byte came, so a caller has to look at kBytesDone for a short read.
// With only m_writer open nothing is read and the result is 5.
StreamsErr StreamsIoFile::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataBuffer")) return 3;
  void* address = data.QueryPointer(StreamsDataBuffer::kAddress);
  const long long size = TransferSize(data);
  uint32_t done = 0;
  if (m_file.IsOpen() && address && size > 0) done = m_file.Read(address, static_cast<uint32_t>(size));
  data.SetType(StreamsDataBuffer::kBytesDone, static_cast<long long>(done));
  return done > 0 ? 0 : 5;
}

StreamsErr StreamsIoFile::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataBuffer")) return 3;
  void* address = data.QueryPointer(StreamsDataBuffer::kAddress);
  const long long size = TransferSize(data);
  if (m_writer.IsOpen()) {
    // The writer answers for the whole piece, so the count is either the full size or 0, even if
    // some bytes went out before a failure. The m_file path below can report a part as success.
    const bool all = address && size > 0 && m_writer.Write(address, size_t(size));
    data.SetType(StreamsDataBuffer::kBytesDone, all ? size : 0LL);
    return all ? 0 : 5;
  }
  if (!m_file.IsOpen()) return 5;
  uint32_t done = 0;
  if (address && size > 0) done = m_file.Write(address, static_cast<uint32_t>(size));
  data.SetType(StreamsDataBuffer::kBytesDone, static_cast<long long>(done));
  return done > 0 ? 0 : 5;
}

StreamsErr StreamsIoFile::Do(StreamsData&, StreamsData&) { return 3; }

void StreamsIoRegisterModules() {
  StreamsRegisterModule("StreamsIoFile", []() -> StreamsLib* { return new StreamsIoFile; });
}
