/*
 * Loads a whole file into memory when opened for reading and drops it again on close. Open runs
 * the base class's Open first, then the OpenWrite or OpenRead of the direction asked for, so a
 * derived class can extend OpenRead to parse the loaded bytes. Read and Write refuse with 3 until
 * a derived class overrides them.
 */
#include "streamsfileseq.h"

#include <new>

StreamsFileSeq::StreamsFileSeq() : m_fileDataSize(0) {}

StreamsFileSeq::~StreamsFileSeq() { StreamsFileSeq::Close(); }

StreamsErr StreamsFileSeq::Open() {
  StreamsErr err = StreamsFile::Open();
  if (err != 0) return err;
  if (m_open) return 2;
  StreamsErr result = 0;
  if (QueryWriting()) result = OpenWrite();
  if (QueryReading()) result = OpenRead();
  if (result == 0) {
    m_ready = true;
    m_open = true;
  }
  return result;
}

StreamsErr StreamsFileSeq::Close() {
  const StreamsErr result = CloseDirections();
  if (result == 1) return 1;
  m_ready = false;
  m_fileData.reset();
  m_fileDataSize = 0;
  return result;
}

StreamsErr StreamsFileSeq::Read(StreamsData&) { return 3; }
StreamsErr StreamsFileSeq::Write(StreamsData&) { return 3; }
StreamsErr StreamsFileSeq::OpenWrite() { return 0; }
StreamsErr StreamsFileSeq::CloseRead() { return 0; }
StreamsErr StreamsFileSeq::CloseWrite() { return 0; }

StreamsErr StreamsFileSeq::OpenRead() {
  const long long size = ConnectionSize();
  // The file data size is 32 bits: a larger file is no single frame we load.
  if (size < 0 || size > static_cast<long long>(UINT32_MAX)) return 4;
  // An empty file still gets one byte, so a null buffer means failed memory, not size 0.
  m_fileData.reset(new (std::nothrow) uint8_t[size > 0 ? static_cast<size_t>(size) : 1]);
  if (!m_fileData) return 4;
  ConnectionSeek(true, 0);
  if (size > 0 && !ConnectionReadWhole(m_fileData.get(), size)) return 5;
  m_fileDataSize = static_cast<uint32_t>(size);
  return 0;
}
