// A file written front to back in large pieces, as a capture writes its
// movie or frame files. Where the filesystem takes O_DIRECT the bytes go
// through an aligned buffer straight to the device, so the page cache holds
// no second copy of them; tmpfs, and a filesystem that refuses O_DIRECT,
// get plain write() calls from the caller's memory, and on filesystems other
// than tmpfs the written range is started to disk and dropped from the page
// cache behind the writer. A seek ends the direct mode: what follows goes
// through the page cache at the position asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class StreamsIoWriteFile {
public:
  // Bytes the aligned buffer holds, and the block every direct write starts
  // on and is a whole number of.
  enum : size_t { kBufferBytes = 8u << 20, kBlock = 4096 };

  // With allowDirect false the file is always written through the page cache.
  explicit StreamsIoWriteFile(bool allowDirect = true);
  ~StreamsIoWriteFile();

  // Creates the file or empties it. False when it cannot be opened, or is
  // not a regular file (a folder, a named pipe, a device or a link): Why()
  // then says so.
  bool Open(const std::string& path);
  const std::string& Why() const { return m_why; }
  bool IsOpen() const { return m_fd >= 0; }
  // True while writes go around the page cache.
  bool IsDirect() const { return m_direct; }

  // Writes every byte or answers false; a short write is continued.
  bool Write(const void* data, size_t size);
  // The position the next write goes to.
  long long Tell() const { return m_position; }
  // The end of the furthest byte written.
  long long Size() const { return m_size; }
  // SEEK_SET, SEEK_CUR or SEEK_END; false for a position before the start.
  bool Seek(long long offset, int whence);
  // Writes out every byte held, so that a writer killed later leaves them
  // all on disk; false when the write failed.
  bool Push();
  // Writes what is held and closes the file; false when any write since
  // Open failed, the last one included.
  bool Close();

  StreamsIoWriteFile(const StreamsIoWriteFile&) = delete;
  StreamsIoWriteFile& operator=(const StreamsIoWriteFile&) = delete;

private:
  bool WriteAt(const void* data, size_t size, long long offset);
  bool FlushFull();
  bool FlushTail();
  bool WriteHeld();
  bool LeaveDirect();
  void DropBehind();

  bool m_allowDirect;
  std::string m_why;
  int m_fd = -1;
  bool m_direct = false;
  bool m_dropBehind = false;
  bool m_failed = false;
  unsigned char* m_buffer = nullptr;
  size_t m_held = 0;           // bytes in the buffer, from m_bufferStart
  long long m_bufferStart = 0;  // file offset of the buffer's first byte
  long long m_position = 0;
  long long m_size = 0;
  long long m_startedTo = 0;   // written back from here on not yet asked for
  long long m_droppedTo = 0;   // dropped from the page cache up to here
};
