#include "streamsfilemovjournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

const char kMagic[8] = {'V', 'y', 'x', 'M', 'o', 'v', 'J', '1'};

// A record: kind, body size, a check of the body, then the body.
struct RecordHead {
  uint32_t kind, size, check, pad;
};

uint32_t Check(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

long long Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

StreamsFileMovJournal::~StreamsFileMovJournal() { Close(false); }

bool StreamsFileMovJournal::Open(const std::string& movie) {
  Close(false);
  if (movie.empty()) return false;
  m_path = PathFor(movie);
  m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (m_fd < 0) return false;
  if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(m_fd);
    m_fd = -1;
    return false;
  }
  m_pending.clear();
  StreamsMovJournalBegin(m_pending);
  m_flushed = false;
  return true;
}

void StreamsFileMovJournal::Add(MovJournalKind kind, const void* body, size_t size) {
  if (m_fd >= 0) StreamsMovJournalAppend(m_pending, kind, body, size);
}

bool StreamsFileMovJournal::Due() const {
  return m_fd >= 0 && !m_pending.empty() && (!m_flushed || Now() - m_lastFlush >= kFlushNanoseconds);
}

bool StreamsFileMovJournal::Flush() {
  if (m_fd < 0) return false;
  m_flushed = true;
  m_lastFlush = Now();
  if (m_pending.empty()) return true;
  const off_t at = lseek(m_fd, 0, SEEK_END);
  const bool ok = WriteAll(m_fd, m_pending.data(), m_pending.size());
  // Started to disk, not waited for: the writer thread must not stall.
  if (ok && at >= 0) sync_file_range(m_fd, at, static_cast<off_t>(m_pending.size()), SYNC_FILE_RANGE_WRITE);
  // A failed write is tried again with the next flush, from where the
  // journal's whole records end.
  if (ok)
    m_pending.clear();
  else if (at >= 0 && ftruncate(m_fd, at) != 0)
    Close(false);
  return ok;
}

void StreamsFileMovJournal::Close(bool remove) {
  if (m_fd < 0) return;
  if (remove) ::unlink(m_path.c_str());
  ::close(m_fd);
  m_fd = -1;
  m_pending.clear();
}

void StreamsMovJournalBegin(std::vector<uint8_t>& to) { to.insert(to.end(), kMagic, kMagic + sizeof kMagic); }

void StreamsMovJournalAppend(std::vector<uint8_t>& to, MovJournalKind kind, const void* body, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(body);
  const RecordHead head{kind, static_cast<uint32_t>(size), Check(p, size), 0};
  const uint8_t* h = reinterpret_cast<const uint8_t*>(&head);
  to.insert(to.end(), h, h + sizeof head);
  to.insert(to.end(), p, p + size);
}

bool StreamsMovJournalRecords(const std::vector<uint8_t>& bytes, std::vector<MovJournalEntry>& out) {
  out.clear();
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  size_t at = sizeof kMagic;
  while (bytes.size() - at >= sizeof(RecordHead)) {
    RecordHead head;
    std::memcpy(&head, bytes.data() + at, sizeof head);
    at += sizeof head;
    if (head.size > bytes.size() - at) break;
    const uint8_t* body = bytes.data() + at;
    if (Check(body, head.size) != head.check) break;
    out.push_back({static_cast<MovJournalKind>(head.kind), body, head.size});
    at += head.size;
  }
  return true;
}
