#include "streamsiowritefile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vyxplatform.h"

namespace {

// Page cache behind a buffered writer: started to disk and dropped in steps
// of this many bytes.
const long long kWindow = 16LL << 20;

bool OnTmpfs(int fd) {
  struct statfs fs {};
  return fstatfs(fd, &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

}  // namespace

StreamsIoWriteFile::StreamsIoWriteFile(bool allowDirect) : m_allowDirect(allowDirect) {}

StreamsIoWriteFile::~StreamsIoWriteFile() {
  if (IsOpen()) Close();
  std::free(m_buffer);
}

bool StreamsIoWriteFile::Open(const std::string& path) {
  if (IsOpen() || path.empty()) return false;
  m_direct = m_failed = false;
  m_held = 0;
  m_bufferStart = m_position = m_size = m_startedTo = m_droppedTo = 0;
  // Neither through a link nor waiting for a pipe's reader; emptied only
  // once it is known to be a regular file.
  if (m_allowDirect) {
    if (m_buffer == nullptr) m_buffer = static_cast<unsigned char*>(std::aligned_alloc(kBlock, kBufferBytes));
    // Filesystems without direct I/O refuse the open with EINVAL.
    if (m_buffer != nullptr) m_fd = vyxplatform::OpenRegularFileToWrite(path, O_WRONLY | O_DIRECT, &m_why);
    m_direct = m_fd >= 0;
  }
  if (m_fd < 0) m_fd = vyxplatform::OpenRegularFileToWrite(path, O_WRONLY, &m_why);
  if (m_fd < 0) {
    m_direct = false;
    return false;
  }
  m_why.clear();
  // tmpfs may take O_DIRECT, but its pages are the file: going through the
  // buffer would only add a copy.
  const bool tmpfs = OnTmpfs(m_fd);
  if (m_direct && tmpfs) {
    const int opened = fcntl(m_fd, F_GETFL);
    if (opened < 0 || fcntl(m_fd, F_SETFL, opened & ~O_DIRECT) != 0) {
      ::close(m_fd);
      m_fd = -1;
      return false;
    }
    m_direct = false;
  }
  m_dropBehind = !m_direct && !tmpfs;
  return true;
}

bool StreamsIoWriteFile::WriteAt(const void* data, size_t size, long long offset) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t done = ::pwrite(m_fd, p, size, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = EIO;
      return false;
    }
    p += done;
    size -= size_t(done);
    offset += done;
  }
  return true;
}

// The filesystem took O_DIRECT at open but refuses the writes: the rest goes
// through the page cache.
bool StreamsIoWriteFile::LeaveDirect() {
  const int flags = fcntl(m_fd, F_GETFL);
  if (flags < 0 || fcntl(m_fd, F_SETFL, flags & ~O_DIRECT) != 0) return false;
  m_direct = false;
  m_dropBehind = !OnTmpfs(m_fd);
  m_startedTo = m_droppedTo = m_bufferStart + static_cast<long long>(m_held);
  return true;
}

bool StreamsIoWriteFile::FlushFull() {
  if (!WriteAt(m_buffer, m_held, m_bufferStart)) {
    if (errno != EINVAL || !LeaveDirect() || !WriteAt(m_buffer, m_held, m_bufferStart)) return false;
  }
  m_bufferStart += static_cast<long long>(m_held);
  m_held = 0;
  return true;
}

// Everything held goes out, the last, partial block padded to a whole block,
// and the file is cut back to the bytes written. The bytes stay held.
bool StreamsIoWriteFile::WriteHeld() {
  const size_t padded = (m_held + kBlock - 1) / kBlock * kBlock;
  std::memset(m_buffer + m_held, 0, padded - m_held);
  bool ok = WriteAt(m_buffer, padded, m_bufferStart);
  if (!ok && errno == EINVAL && LeaveDirect()) ok = WriteAt(m_buffer, m_held, m_bufferStart);
  return ok && ftruncate(m_fd, m_size) == 0;
}

bool StreamsIoWriteFile::FlushTail() {
  if (m_held == 0) return true;
  const bool ok = WriteHeld();
  m_bufferStart += static_cast<long long>(m_held);
  m_held = 0;
  return ok;
}

void StreamsIoWriteFile::DropBehind() {
  if (!m_dropBehind || m_position < m_startedTo + kWindow) return;
  sync_file_range(m_fd, m_startedTo, m_position - m_startedTo, SYNC_FILE_RANGE_WRITE);
  if (m_startedTo > m_droppedTo) {
    // The window before is on its way to disk by now; once there its pages
    // are clean and can go.
    sync_file_range(m_fd, m_droppedTo, m_startedTo - m_droppedTo,
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    posix_fadvise(m_fd, m_droppedTo, m_startedTo - m_droppedTo, POSIX_FADV_DONTNEED);
    m_droppedTo = m_startedTo;
  }
  m_startedTo = m_position;
}

bool StreamsIoWriteFile::Write(const void* data, size_t size) {
  if (!IsOpen()) return false;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (size > 0 && p == nullptr) return false;
  while (size > 0 && m_direct) {
    // Block-aligned memory at a block-aligned position with nothing held
    // goes out as it is.
    if (m_held == 0 && size >= kBlock && reinterpret_cast<uintptr_t>(p) % kBlock == 0) {
      const size_t whole = size - size % kBlock;
      if (!WriteAt(p, whole, m_position)) {
        if (errno != EINVAL || !LeaveDirect()) {
          m_failed = true;
          return false;
        }
        continue;
      }
      p += whole;
      size -= whole;
      m_position += static_cast<long long>(whole);
      m_bufferStart = m_position;
      if (m_position > m_size) m_size = m_position;
      continue;
    }
    const size_t n = size < kBufferBytes - m_held ? size : kBufferBytes - m_held;
    std::memcpy(m_buffer + m_held, p, n);
    m_held += n;
    p += n;
    size -= n;
    m_position += static_cast<long long>(n);
    if (m_position > m_size) m_size = m_position;
    if (m_held == kBufferBytes && !FlushFull()) {
      m_failed = true;
      return false;
    }
  }
  if (size == 0) return true;
  if (!WriteAt(p, size, m_position)) {
    m_failed = true;
    return false;
  }
  m_position += static_cast<long long>(size);
  if (m_position > m_size) m_size = m_position;
  DropBehind();
  return true;
}

bool StreamsIoWriteFile::Seek(long long offset, int whence) {
  if (!IsOpen()) return false;
  long long to;
  switch (whence) {
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = m_position + offset; break;
    case SEEK_END: to = m_size + offset; break;
    default: return false;
  }
  if (to < 0) return false;
  if (m_direct && to != m_position) {
    const bool flushed = FlushTail();
    if (!flushed || !LeaveDirect()) {
      m_failed = true;
      return false;
    }
  }
  m_position = to;
  return true;
}

// Every byte held goes to the file. The last partial block stays held, to be
// written again whole with what follows it; the whole blocks before it are
// done with.
bool StreamsIoWriteFile::Push() {
  if (!IsOpen()) return false;
  if (!m_direct || m_held == 0) return true;
  if (!WriteHeld()) {
    m_failed = true;
    return false;
  }
  // A filesystem that turned out to refuse direct writes has taken it all as
  // it is, as it takes everything after it.
  const size_t done = m_direct ? m_held - m_held % kBlock : m_held;
  std::memmove(m_buffer, m_buffer + done, m_held - done);
  m_bufferStart += static_cast<long long>(done);
  m_held -= done;
  return true;
}

bool StreamsIoWriteFile::Close() {
  if (!IsOpen()) return false;
  bool ok = !m_failed;
  if (m_direct && !FlushTail()) ok = false;
  if (::close(m_fd) != 0) ok = false;
  m_fd = -1;
  m_direct = false;
  return ok;
}
