#include "streamsfilemovjournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "streamsfilefd.h"

using streamsfile::FolderOf;
using streamsfile::WriteAll;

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

std::mutex gSyncMutex;
StreamsFileMovJournal::SyncFunction gSync;

int PlainSync(StreamsFileMovJournal::SyncTarget what, int fd) {
  return what == StreamsFileMovJournal::kSyncFolder ? ::fsync(fd) : ::fdatasync(fd);
}

}  // namespace

// Syncs the movie, then the journal, each time it is asked, on a thread of
// its own. Asked while it syncs, it syncs once more after.
class StreamsFileMovJournal::Syncer {
public:
  // Takes movieFd, the file the movie's writer writes.
  Syncer(const std::string& movie, int movieFd, int journalFd, SyncFunction sync)
      : m_movie(movie), m_journalFd(journalFd), m_movieFd(movieFd), m_sync(std::move(sync)) {
    m_folderFd = ::open(FolderOf(movie).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!m_sync) m_sync = PlainSync;
    if (m_movieFd >= 0) m_thread = std::thread([this] { Run(); });
  }
  ~Syncer() {
    Stop();
    if (m_movieFd >= 0) ::close(m_movieFd);
    if (m_folderFd >= 0) ::close(m_folderFd);
  }
  void Ask() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_asked = true;
    }
    m_wake.notify_one();
  }
  // Waits for a sync that runs; one only asked for is dropped.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
  }
  // After Stop: the movie as the close left it. False when it may not be
  // on disk, this sync or an earlier one having failed: a writeback error is
  // told only once, and the syncs after it succeed.
  bool SyncMovie() { return !m_failed && (m_movieFd < 0 || Sync(kSyncMovie, m_movieFd)); }

private:
  void Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_asked || m_stop; });
      if (m_stop) return;
      m_asked = false;
      if (m_failed) continue;
      lock.unlock();
      // A journal synced after a movie that was not would name samples
      // that may be lost; after a failure nothing is synced again.
      if (Sync(kSyncMovie, m_movieFd) && Sync(kSyncJournal, m_journalFd) && !m_folderSynced && m_folderFd >= 0)
        m_folderSynced = Sync(kSyncFolder, m_folderFd);
      lock.lock();
    }
  }
  bool Sync(SyncTarget what, int fd) {
    if (m_sync(what, fd) == 0) return true;
    m_failed = true;
    if (!m_logged) {
      m_logged = true;
      std::fprintf(stderr, "%s: the recording could not be synced to disk: %s\n", m_movie.c_str(), std::strerror(errno));
    }
    return false;
  }

  const std::string m_movie;
  const int m_journalFd;
  int m_movieFd, m_folderFd = -1;
  SyncFunction m_sync;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_asked = false, m_stop = false;
  bool m_folderSynced = false;
  std::atomic<bool> m_failed{false};
  bool m_logged = false;  // by the thread, then by the close after it ended
  std::thread m_thread;
};

void StreamsFileMovJournal::SetSyncFunction(SyncFunction sync) {
  std::lock_guard<std::mutex> lock(gSyncMutex);
  gSync = std::move(sync);
}

int StreamsFileMovJournal::SyncNow(SyncTarget what, int fd) {
  SyncFunction sync;
  {
    std::lock_guard<std::mutex> lock(gSyncMutex);
    sync = gSync;
  }
  return sync ? sync(what, fd) : PlainSync(what, fd);
}

StreamsFileMovJournal::StreamsFileMovJournal() = default;

StreamsFileMovJournal::~StreamsFileMovJournal() { Close(false); }

bool StreamsFileMovJournal::Open(const std::string& movie) {
  Close(false);
  if (movie.empty()) return false;
  m_path = PathFor(movie);
  m_movie = MovJournalMovieRecord{};
  // A file already there, or a link, may be another recording's journal or
  // anyone's file: it is neither followed nor emptied. The journal is never
  // seen under its name unlocked, nor without its first bytes.
  std::vector<uint8_t> begin;
  StreamsMovJournalBegin(begin);
  m_fd = streamsfile::CreateLocked(m_path, kSuffix, begin.data(), begin.size(), 0644, false);
  if (m_fd < 0) return false;
  m_pending.clear();
  m_flushed = false;
  SyncFunction sync;
  {
    std::lock_guard<std::mutex> lock(gSyncMutex);
    sync = gSync;
  }
  // The file the movie's writer writes, wherever its name leads; its
  // identity ties the journal to it.
  const int movieFd = ::open(movie.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (movieFd >= 0 && StreamsMovJournalIdentify(movieFd, m_movie)) m_movie.flags = kMovJournalSamplesChecked;
  m_syncer = std::make_unique<Syncer>(movie, movieFd, m_fd, std::move(sync));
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
  if (ok) {
    m_pending.clear();
    m_syncer->Ask();
  } else if (at >= 0 && ftruncate(m_fd, at) != 0) {
    Close(false);
  }
  return ok;
}

bool StreamsFileMovJournal::Close(bool remove) {
  if (m_fd < 0) return true;
  m_syncer->Stop();
  const bool whole = remove && m_syncer->SyncMovie();
  if (whole) {
    ::unlink(m_path.c_str());
  } else if (!m_pending.empty() && lseek(m_fd, 0, SEEK_END) >= 0) {
    // Kept: with its last records, not synced, as the movie was not.
    WriteAll(m_fd, m_pending.data(), m_pending.size());
  }
  m_syncer.reset();
  ::close(m_fd);
  m_fd = -1;
  m_pending.clear();
  return whole;
}

uint32_t StreamsMovJournalCheck(const uint8_t* bytes, size_t size) { return Check(bytes, size); }

uint32_t StreamsMovJournalSampleCheck(uint64_t size, const uint8_t* head, const uint8_t* tail) {
  uint32_t h = Check(reinterpret_cast<const uint8_t*>(&size), sizeof size);
  for (uint64_t i = 0, n = SampleHeadChecked(size); i < n; ++i) h = (h ^ head[i]) * 16777619u;
  for (uint64_t i = 0, n = SampleTailChecked(size); i < n; ++i) h = (h ^ tail[i]) * 16777619u;
  return h;
}

namespace {

// The file system of device dev by its UUID: the name of its block device
// in /dev/disk/by-uuid, whatever number the device has now. Device nodes
// are looked at, never opened.
bool VolumeByUuid(dev_t dev, uint64_t& out) {
  DIR* folder = ::opendir("/dev/disk/by-uuid");
  if (folder == nullptr) return false;
  bool found = false;
  while (const dirent* e = ::readdir(folder)) {
    struct stat st {};
    if (e->d_name[0] == '.' || ::fstatat(dirfd(folder), e->d_name, &st, 0) != 0 || !S_ISBLK(st.st_mode) ||
        st.st_rdev != dev)
      continue;
    uint64_t h = 14695981039346656037ull;
    for (const char* c = e->d_name; *c != '\0'; ++c) h = (h ^ static_cast<uint8_t>(*c)) * 1099511628211ull;
    out = h == 0 ? 1 : h;
    found = true;
    break;
  }
  ::closedir(folder);
  return found;
}

void NoteVolume(int fd, MovJournalMovieRecord& out) {
  if (VolumeByUuid(static_cast<dev_t>(out.device), out.volume)) {
    out.volumeKind = kMovJournalVolumeUuid;
    return;
  }
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return;
  int halves[2];
  static_assert(sizeof halves == sizeof fs.f_fsid, "f_fsid is two ints");
  std::memcpy(halves, &fs.f_fsid, sizeof halves);
  const uint64_t id = static_cast<uint32_t>(halves[0]) | uint64_t{static_cast<uint32_t>(halves[1])} << 32;
  if (id == 0) return;  // a file system that gives none
  out.volume = id;
  out.volumeKind = kMovJournalVolumeFsid;
}

}  // namespace

bool StreamsMovJournalIdentify(int fd, MovJournalMovieRecord& out) {
  out = MovJournalMovieRecord{};
  struct statx st {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) == 0) {
    out.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    out.inode = st.stx_ino;
    if (st.stx_mask & STATX_BTIME) out.born = st.stx_btime.tv_sec * 1000000000LL + st.stx_btime.tv_nsec;
  } else {
    struct stat plain {};
    if (::fstat(fd, &plain) != 0) return false;
    out.device = plain.st_dev;
    out.inode = plain.st_ino;
  }
  NoteVolume(fd, out);
  return true;
}

bool StreamsMovJournalSameMovie(const MovJournalMovieRecord& made, const MovJournalMovieRecord& now) {
  const bool volumes = made.volumeKind != kMovJournalNoVolume && made.volumeKind == now.volumeKind;
  const bool disk = volumes ? made.volume == now.volume : made.device == now.device;
  return disk && made.inode == now.inode && (made.born == 0 || now.born == 0 || made.born == now.born);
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
