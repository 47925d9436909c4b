// Rebuilding a movie whose writer died: the journal's records replayed
// through the writer's own track makers and table updates, the movie atom
// made in memory and put behind the last sample the file holds whole.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "streamsfilemov.h"
#include "streamsfourcc.h"

namespace {

constexpr uint32_t Fcc(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

// A journal larger than this names more samples than any recording holds.
constexpr off_t kMaxJournal = off_t{1} << 30;
constexpr uint64_t kMdatHeader = 16;

// Values a capture's writer gives: rates and sizes the tables can hold.
bool Within(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }
bool Rate(int64_t scale, int64_t duration) {
  return Within(scale, 1, UINT32_MAX) && Within(duration, 1, UINT32_MAX);
}
bool Aspect(int64_t width, int64_t height) { return Within(width, 0, UINT32_MAX) && Within(height, 0, UINT32_MAX); }

bool Plausible(const MovJournalStartRecord&) { return true; }
bool Plausible(const MovJournalVideoTrackRecord& r) {
  return Within(r.width, 1, UINT16_MAX) && Within(r.height, 1, UINT16_MAX) && Rate(r.scale, r.duration) &&
         Aspect(r.aspectWidth, r.aspectHeight);
}
bool Plausible(const MovJournalTimecodeTrackRecord& r) {
  return Within(r.width, 0, UINT16_MAX) && Within(r.height, 0, UINT16_MAX) && Rate(r.scale, r.duration);
}
bool Plausible(const MovJournalSoundTrackRecord& r) {
  return Within(r.bytes, 1, 8) && Within(r.channels, 1, 2) && Within(r.rate, 1, kStreamsFileMaxSampleRate);
}
bool Plausible(const MovJournalCaptionTrackRecord& r) { return Within(r.scale, 1, UINT32_MAX); }
bool Plausible(const MovJournalFrameRecord& r) {
  return Rate(r.scale, r.duration) && Aspect(r.aspectWidth, r.aspectHeight);
}
bool Plausible(const MovJournalTimecodeRecord& r) { return Rate(r.scale, r.duration); }
bool Plausible(const MovJournalSoundRecord& r) { return Within(r.rate, 1, kStreamsFileMaxSampleRate); }
bool Plausible(const MovJournalCaptionsRecord& r) { return r.sampleSize >= 8; }

// A record too short or with values no writer gives is damage: the replay
// ends before it, as before a record cut short.
template <class T>
bool Body(const MovJournalEntry& e, T& out) {
  if (e.size < sizeof out) return false;
  std::memcpy(&out, e.body, sizeof out);
  return Plausible(out);
}

// A record of type T handed to use; false when it is damaged.
template <class T, class Use>
bool Take(const MovJournalEntry& e, Use use) {
  T r;
  if (!Body(e, r)) return false;
  use(r);
  return true;
}

bool ReadAll(int fd, std::vector<uint8_t>& out, size_t size) {
  out.resize(size);
  size_t at = 0;
  while (at < size) {
    const ssize_t n = ::pread(fd, out.data() + at, size - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* p, size_t n, off_t at) {
  while (n > 0) {
    const ssize_t done = ::pwrite(fd, p, n, at);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= static_cast<size_t>(done);
    at += done;
  }
  return true;
}

}  // namespace

bool StreamsFileMov::ConnectionWrite(void* buffer, long long length, StreamsByteOrder order, bool inPlace) {
  if (m_memory == nullptr) return StreamsFile::ConnectionWrite(buffer, length, order, inPlace);
  if (length < 0 || (length > 0 && buffer == nullptr)) return false;
  std::vector<uint8_t> piece(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
  ConnectionSwap(piece.data(), length, order);
  const size_t at = static_cast<size_t>(m_memoryAt);
  if (m_memory->size() < at + piece.size()) m_memory->resize(at + piece.size());
  std::copy(piece.begin(), piece.end(), m_memory->begin() + static_cast<long>(at));
  m_memoryAt += length;
  return true;
}

long long StreamsFileMov::ConnectionSeek(bool absolute, long long offset) {
  if (m_memory == nullptr) return StreamsFile::ConnectionSeek(absolute, offset);
  const long long to = absolute ? offset : m_memoryAt + offset;
  if (to < 0) return -1;
  m_memoryAt = to;
  return 0;
}

long long StreamsFileMov::ConnectionTell() {
  return m_memory == nullptr ? StreamsFile::ConnectionTell() : m_memoryAt;
}

bool StreamsFileMov::Replay(const MovJournalEntry& e, uint64_t fileSize, uint64_t& dataEnd) {
  // Only samples the file holds whole are entered.
  auto holds = [&](uint64_t offset, uint64_t bytes) {
    if (offset < kMdatHeader || offset > fileSize || bytes > fileSize - offset) return false;
    dataEnd = std::max(dataEnd, offset + bytes);
    return true;
  };
  switch (e.kind) {
    case kMovJournalStart: {
      MovJournalStartRecord r;
      if (!Body(e, r)) return false;
      m_creationTime1904 = r.creationTime1904;
      m_tape.assign(reinterpret_cast<const char*>(e.body) + sizeof r, e.size - sizeof r);
      return true;
    }
    case kMovJournalVideoTrack:
      return Take<MovJournalVideoTrackRecord>(e, [&](const auto& r) { MakeVideoTrack(r); });
    case kMovJournalTimecodeTrack:
      return Take<MovJournalTimecodeTrackRecord>(e, [&](const auto& r) { MakeTimecodeTrack(r, Fcc("tmcd")); });
    case kMovJournalSoundTrack:
      return Take<MovJournalSoundTrackRecord>(e, [&](const auto& r) { MakeSoundTrack(r); });
    case kMovJournalCaptionTrack:
      return Take<MovJournalCaptionTrackRecord>(e, [&](const auto& r) { MakeClosedTrack(r, Fcc("clcp")); });
    case kMovJournalFrame: {
      MovJournalFrameRecord r;
      if (!Body(e, r)) return false;
      CMovTrack* v = GetTrackBySubtype(0, Fcc("vide"));
      if (v != nullptr && holds(r.offset, r.size)) EnterFrame(*v, r);
      return true;
    }
    case kMovJournalDescription:
      if (CMovTrack* v = GetTrackBySubtype(0, Fcc("vide"))) EnterDescription(*v, e.body, e.size);
      return true;
    case kMovJournalTimecode: {
      MovJournalTimecodeRecord r;
      if (!Body(e, r)) return false;
      CMovTrack* t = GetTrackBySubtype(0, Fcc("tmcd"));
      if (t != nullptr && (!r.written || holds(r.offset, 4))) EnterTimecode(*t, r);
      return true;
    }
    case kMovJournalSound: {
      MovJournalSoundRecord r;
      if (!Body(e, r)) return false;
      CMovTrack* t = GetTrackBySubtype(r.group, Fcc("soun"));
      // The chunk holds its samples of every channel of the track.
      if (t != nullptr && uint64_t{r.samples} * t->stsd.bytesPerFrame <= r.bytes && holds(r.offset, r.bytes))
        EnterSound(*t, r);
      return true;
    }
    case kMovJournalCaptions: {
      MovJournalCaptionsRecord r;
      if (!Body(e, r)) return false;
      CMovTrack* t = GetTrackBySubtype(0, Fcc("clcp"));
      if (t != nullptr && uint64_t{r.records} * 8 <= r.bytes && holds(r.offset, r.bytes))
        EnterCaptions(*t, r);
      return true;
    }
  }
  return false;
}

bool StreamsFileMov::Rebuild(const std::vector<MovJournalEntry>& records, uint64_t fileSize, std::vector<uint8_t>& moov,
                             uint64_t& dataEnd) {
  FreeTracks();
  if (m_header == nullptr) m_header = new CMovHeader;
  m_header->Reset();
  m_reading = false;
  dataEnd = kMdatHeader;
  // The replay begins with the start record and ends at the first record
  // that is damaged.
  if (records.empty() || records[0].kind != kMovJournalStart || !Replay(records[0], fileSize, dataEnd)) return false;
  for (size_t i = 1; i < records.size() && Replay(records[i], fileSize, dataEnd); ++i) {
  }
  FinishTables();
  moov.clear();
  m_memory = &moov;
  m_memoryAt = 0;
  const bool ok = AntiParseAtom(Fcc("moov"), 0, nullptr, 0);
  m_memory = nullptr;
  return ok;
}

StreamsFileMov::RecoverResult StreamsFileMov::Recover(const std::string& journal, StreamsMovRecovery& outcome) {
  outcome = StreamsMovRecovery();
  const std::string suffix = StreamsFileMovJournal::kSuffix;
  if (journal.size() <= suffix.size() || journal.compare(journal.size() - suffix.size(), suffix.size(), suffix) != 0) {
    outcome.error = "the file is no movie journal";
    return kRecoverFailed;
  }
  outcome.movie = journal.substr(0, journal.size() - suffix.size());
  auto fail = [&](const std::string& why) {
    outcome.error = why;
    return kRecoverFailed;
  };
  auto system = [&](const char* what) { return fail(std::string(what) + ": " + std::strerror(errno)); };

  const int log = ::open(journal.c_str(), O_RDWR | O_CLOEXEC);
  if (log < 0) return system("the journal cannot be opened");
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } logCloser{log};
  if (flock(log, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return kRecordingRunning;
    return system("the journal cannot be locked");
  }
  struct stat info {};
  if (fstat(log, &info) != 0) return system("the journal cannot be read");
  if (info.st_size > kMaxJournal) return fail("the journal is larger than any recording's");
  std::vector<uint8_t> bytes;
  if (!ReadAll(log, bytes, static_cast<size_t>(info.st_size))) return system("the journal cannot be read");
  std::vector<MovJournalEntry> records;
  if (!StreamsMovJournalRecords(bytes, records)) return fail("the journal is damaged");

  const int movie = ::open(outcome.movie.c_str(), O_RDWR | O_CLOEXEC);
  if (movie < 0) return system("the movie cannot be opened");
  Closer movieCloser{movie};
  if (fstat(movie, &info) != 0) return system("the movie cannot be read");
  std::vector<uint8_t> head;
  const uint8_t mdat[8] = {0, 0, 0, 1, 'm', 'd', 'a', 't'};
  if (info.st_size < static_cast<off_t>(kMdatHeader) || !ReadAll(movie, head, kMdatHeader) ||
      std::memcmp(head.data(), mdat, sizeof mdat) != 0)
    return fail("the movie does not start with its media data");

  StreamsFileMov mov;
  std::vector<uint8_t> moov;
  uint64_t end = 0;
  if (!mov.Rebuild(records, static_cast<uint64_t>(info.st_size), moov, end)) return fail("the journal is damaged");
  if (const CMovTrack* v = mov.GetTrackBySubtype(0, Fcc("vide"))) outcome.frames = v->stsz.entries.size();
  if (const CMovTrack* s = mov.GetTrackBySubtype(0, Fcc("soun")))
    outcome.samples = s->stsz.entries.empty() ? 0 : s->stsz.entries[0].size;
  if (outcome.frames == 0 && outcome.samples == 0) return fail("no frame and no sound reached the disk");
  // The media data ends at the last whole sample, its size in the 64-bit
  // field behind the type; the movie atom follows it.
  uint8_t size[8];
  for (int i = 0; i < 8; ++i) size[i] = static_cast<uint8_t>(end >> (56 - 8 * i));
  if (ftruncate(movie, static_cast<off_t>(end)) != 0 || !WriteAll(movie, moov.data(), moov.size(), static_cast<off_t>(end)) ||
      !WriteAll(movie, size, sizeof size, 8) || fsync(movie) != 0)
    return system("the movie cannot be finished");
  if (mov.m_header->timeScale != 0) outcome.seconds = static_cast<double>(mov.m_header->duration) / mov.m_header->timeScale;
  ::unlink(journal.c_str());
  return kRecovered;
}
