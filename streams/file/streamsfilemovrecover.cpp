// Rebuilding a movie whose writer died: the journal's records replayed
// through the writer's own track makers and table updates, the movie atom
// made in memory and put behind the last sample the file holds whole.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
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
  if (m_memory == nullptr) {
    // Remembered, as the atoms' writer answers only for each atom's size.
    const bool ok = StreamsFile::ConnectionWrite(buffer, length, order, inPlace);
    if (!ok) m_writeFailed = true;
    return ok;
  }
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
    case kMovJournalFirstSample:
    case kMovJournalClosed:
    case kMovJournalRebuild:
      return true;
    case kMovJournalCaptions: {
      MovJournalCaptionsRecord r;
      if (!Body(e, r)) return false;
      CMovTrack* t = GetTrackBySubtype(0, Fcc("clcp"));
      if (t != nullptr && uint64_t{r.records} * 8 <= r.bytes && holds(r.offset, r.bytes)) {
        EnterCaptions(*t, r);
        m_captionChunkBytes.push_back(r.bytes);
      }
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
  m_captionChunkBytes.clear();
  dataEnd = kMdatHeader;
  // The replay begins with the start record and ends at the first record
  // that is damaged.
  if (records.empty() || records[0].kind != kMovJournalStart || !Replay(records[0], fileSize, dataEnd)) return false;
  for (size_t i = 1; i < records.size() && Replay(records[i], fileSize, dataEnd); ++i) {
  }
  // The clip ends where its picture and all its sound end, and so does its
  // media data.
  std::vector<uint32_t> captionRecords;
  if (const CMovTrack* cc = GetTrackBySubtype(0, Fcc("clcp")))
    for (const auto& e : cc->stsc.entries) captionRecords.push_back(e.samplesPerChunk);
  CutToCommonEnd();
  dataEnd = kMdatHeader;
  for (const CMovTrack* t : m_tracks) {
    if (t == nullptr) continue;
    const uint32_t kind = t->hdlr.componentSubtype;
    for (size_t i = 0; i < t->co64.entries.size(); ++i) {
      uint64_t bytes = 0;
      if (kind == Fcc("vide") && i < t->stsz.entries.size()) bytes = t->stsz.entries[i].size;
      if (kind == Fcc("tmcd")) bytes = 4;
      if (kind == Fcc("soun") && i < t->stsc.entries.size())
        bytes = uint64_t{t->stsc.entries[i].samplesPerChunk} * t->stsd.bytesPerFrame;
      if (kind == Fcc("clcp") && i < m_captionChunkBytes.size()) {
        // A chunk of 20-byte samples cut short ends with its last one kept.
        const uint64_t records = i < captionRecords.size() ? captionRecords[i] : 0;
        bytes = m_captionChunkBytes[i];
        if (t->stsc.entries[i].samplesPerChunk < records && bytes == records * 20)
          bytes = uint64_t{t->stsc.entries[i].samplesPerChunk} * 20;
      }
      dataEnd = std::max(dataEnd, t->co64.entries[i].offset + bytes);
    }
  }
  FinishTables();
  moov.clear();
  m_memory = &moov;
  m_memoryAt = 0;
  const bool ok = AntiParseAtom(Fcc("moov"), 0, nullptr, 0);
  m_memory = nullptr;
  return ok;
}

namespace {

// The records of one kind, the last one first found from the end.
template <class T>
bool LastOf(const std::vector<MovJournalEntry>& records, MovJournalKind kind, T& out) {
  for (auto e = records.rbegin(); e != records.rend(); ++e)
    if (e->kind == kind && e->size >= sizeof out) {
      std::memcpy(&out, e->body, sizeof out);
      return true;
    }
  return false;
}

bool ReadAt(int fd, std::vector<uint8_t>& out, uint64_t at, size_t size) {
  out.resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

uint64_t Be(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

// Atoms that hold only atoms (user data may end with a zero word: its
// children are not walked).
bool Container(uint32_t type) {
  static const uint32_t kContainers[] = {Fcc("moov"), Fcc("trak"), Fcc("mdia"), Fcc("minf"),
                                         Fcc("stbl"), Fcc("dinf"), Fcc("edts"), Fcc("gmhd")};
  return std::find(std::begin(kContainers), std::end(kContainers), type) != std::end(kContainers);
}

// Atoms that fill [at, end) exactly, each container's children its body.
bool Tiles(const std::vector<uint8_t>& b, size_t at, size_t end, int depth) {
  if (depth > 16) return false;
  while (at < end) {
    if (end - at < 8) return false;
    uint64_t size = Be(&b[at], 4);
    const uint32_t type = static_cast<uint32_t>(Be(&b[at + 4], 4));
    size_t head = 8;
    if (size == 1) {
      if (end - at < 16) return false;
      size = Be(&b[at + 8], 8);
      head = 16;
    }
    if (size < head || size > end - at) return false;
    if (Container(type) && !Tiles(b, at + head, at + static_cast<size_t>(size), depth + 1)) return false;
    at += static_cast<size_t>(size);
  }
  return true;
}

// A movie whose media data has its size, and a movie atom behind it that
// parses whole up to the file's end: a finished movie, never cut.
bool Finished(int fd, uint64_t mdatEnd, uint64_t fileSize) {
  constexpr uint64_t kMaxMoov = uint64_t{1} << 30;
  if (mdatEnd < kMdatHeader || mdatEnd > fileSize || fileSize - mdatEnd < 8 || fileSize - mdatEnd > kMaxMoov) return false;
  std::vector<uint8_t> moov;
  if (!ReadAt(fd, moov, mdatEnd, static_cast<size_t>(fileSize - mdatEnd))) return false;
  return Be(&moov[4], 4) == Fcc("moov") && Tiles(moov, 0, moov.size(), 0);
}

// Errors of a movie or journal that may pass: a rebuild tried again later
// may succeed.
bool Passing(int error) { return error != ENOENT && error != ELOOP && error != EISDIR && error != ENOTDIR; }

}  // namespace

StreamsFileMov::RecoverResult StreamsFileMov::Recover(const std::string& journal, StreamsMovRecovery& outcome) {
  outcome = StreamsMovRecovery();
  const std::string suffix = StreamsFileMovJournal::kSuffix;
  if (journal.size() <= suffix.size() || journal.compare(journal.size() - suffix.size(), suffix.size(), suffix) != 0) {
    outcome.error = "the file is no movie journal";
    return kRecoverFailed;
  }
  outcome.movie = journal.substr(0, journal.size() - suffix.size());
  auto fail = [&](const std::string& why, RecoverResult result = kRecoverFailed) {
    outcome.error = why;
    return result;
  };
  auto system = [&](const char* what, RecoverResult result) {
    return fail(std::string(what) + ": " + std::strerror(errno), result);
  };
  // A failure that may pass keeps the journal where it is.
  auto passing = [&](const char* what) { return system(what, Passing(errno) ? kRecoverLater : kRecoverFailed); };

  // Neither file is followed when it is a link nor waited on when it is a
  // FIFO or a device: only regular files are rebuilt.
  const int log = ::open(journal.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (log < 0) {
    const int error = errno;
    if (error == ELOOP) return fail("the journal is a link, not a recording's journal");
    // Gone since the folder was read: its recording ended.
    if (error == ENOENT) return kRecordingRunning;
    // Another user's: a recording of theirs that runs holds it.
    if (error == EACCES) {
      const int look = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      const bool held = look >= 0 && flock(look, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      if (look >= 0) ::close(look);
      if (held) return kRecordingRunning;
    }
    errno = error;
    return passing("the journal cannot be opened");
  }
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } logCloser{log};
  struct stat info {};
  if (fstat(log, &info) != 0) return passing("the journal cannot be read");
  if (!S_ISREG(info.st_mode)) return fail("the journal is not a regular file");
  if (flock(log, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return kRecordingRunning;
    return system("the journal cannot be locked", kRecoverLater);
  }
  if (info.st_size > kMaxJournal) return fail("the journal is larger than any recording's");
  std::vector<uint8_t> bytes;
  if (!ReadAll(log, bytes, static_cast<size_t>(info.st_size))) return system("the journal cannot be read", kRecoverLater);
  std::vector<MovJournalEntry> records;
  if (!StreamsMovJournalRecords(bytes, records) || records.empty() || records[0].kind != kMovJournalStart)
    return fail("the journal is damaged");

  const int movie = ::open(outcome.movie.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (movie < 0) {
    if (errno == ELOOP) return fail("the movie is a link; it was left as it is");
    return passing("the movie cannot be opened");
  }
  Closer movieCloser{movie};
  if (fstat(movie, &info) != 0) return passing("the movie cannot be read");
  if (!S_ISREG(info.st_mode)) return fail("the movie is not a regular file; it was left as it is");
  const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
  std::vector<uint8_t> head;
  const uint8_t mdat[8] = {0, 0, 0, 1, 'm', 'd', 'a', 't'};
  const size_t got = static_cast<size_t>(std::min<uint64_t>(fileSize, kMdatHeader));
  if (!ReadAt(movie, head, 0, got)) return system("the movie cannot be read", kRecoverLater);
  // An empty file (nothing read, no bytes to compare) counts as the header's start.
  const bool ours = got == 0 || std::memcmp(head.data(), mdat, std::min(got, sizeof mdat)) == 0;
  // Killed before anything but its header reached the disk: nothing to keep.
  if (ours && fileSize <= kMdatHeader && std::all_of(head.begin() + std::min(got, sizeof mdat), head.end(), [](uint8_t b) { return b == 0; })) {
    if (::unlink(outcome.movie.c_str()) != 0) return system("the movie cannot be removed", kRecoverLater);
    ::unlink(journal.c_str());
    return kMovieEmpty;
  }
  if (got < kMdatHeader || !ours) return fail("the movie does not start with its media data; it was left as it is");

  // A finished movie is never rebuilt. The journal may be the one its own
  // close kept (the movie could not be synced), that of a rebuild cut off
  // before it removed its journal, or a stale copy.
  const uint64_t mdatEnd = Be(&head[8], 8);
  MovJournalRebuildRecord rebuild{};
  const bool rebuilding = LastOf(records, kMovJournalRebuild, rebuild) && rebuild.end >= kMdatHeader &&
                          rebuild.end <= fileSize && rebuild.fileSize >= rebuild.end;
  StreamsFileMov mov;
  std::vector<uint8_t> moov;
  uint64_t end = 0;
  auto replay = [&] {
    if (!mov.Rebuild(records, rebuilding ? rebuild.fileSize : fileSize, moov, end)) return false;
    if (const CMovTrack* v = mov.GetTrackBySubtype(0, Fcc("vide"))) outcome.frames = v->stsz.entries.size();
    if (const CMovTrack* a = mov.GetTrackBySubtype(0, Fcc("soun")))
      outcome.samples = a->stsz.entries.empty() ? 0 : a->stsz.entries[0].size;
    if (mov.m_header->timeScale != 0)
      outcome.seconds = static_cast<double>(mov.m_header->duration) / mov.m_header->timeScale;
    return true;
  };
  if (mdatEnd != 0 && Finished(movie, mdatEnd, fileSize)) {
    std::vector<uint8_t> there;
    if (rebuilding && rebuild.end == mdatEnd && replay() && end == mdatEnd &&
        ReadAt(movie, there, mdatEnd, static_cast<size_t>(fileSize - mdatEnd)) && there == moov) {
      // The rebuild had finished all but removing its journal.
      if (StreamsFileMovJournal::SyncNow(StreamsFileMovJournal::kSyncMovie, movie) != 0)
        return system("the movie cannot be saved to the disk", kRecoverLater);
      ::unlink(journal.c_str());
      return kRecovered;
    }
    MovJournalClosedRecord closed{};
    if (LastOf(records, kMovJournalClosed, closed) && closed.end == mdatEnd && closed.end + closed.moovBytes == fileSize) {
      ::unlink(journal.c_str());
      return fail("its recording could not be saved to the disk in full, so it may not be whole", kMovieNotSynced);
    }
    return fail("the recording log beside it is not the one its recording ended with", kMovieFinished);
  }

  // The movie is the journal's when it holds the first sample the journal
  // names; a journal written before that was noted is taken as the movie's.
  MovJournalFirstSampleRecord first{};
  if (LastOf(records, kMovJournalFirstSample, first)) {
    const size_t checked = std::min<size_t>(first.size, kFirstSampleChecked);
    std::vector<uint8_t> sample;
    if (first.offset <= fileSize && checked <= fileSize - first.offset) {
      if (!ReadAt(movie, sample, first.offset, checked)) return system("the movie cannot be read", kRecoverLater);
      if (StreamsMovJournalCheck(sample.data(), checked) != first.check)
        return fail("the recording log belongs to another movie; the movie was left as it is");
    }
  }

  if (!replay()) return fail("the journal is damaged");
  if (outcome.frames == 0 && outcome.samples == 0)
    return fail("the journal names no frame and no sound that the movie holds whole; the movie (" +
                std::to_string(fileSize) + " bytes) was left as it is");
  // Noted first, so that a rebuild cut off and run again makes the same
  // movie from the same bytes.
  if (!rebuilding) {
    // Behind the last whole record: a record cut short ends the journal.
    const size_t whole = records.back().body + records.back().size - bytes.data();
    const MovJournalRebuildRecord r{fileSize, end};
    std::vector<uint8_t> record;
    StreamsMovJournalAppend(record, kMovJournalRebuild, &r, sizeof r);
    if (ftruncate(log, static_cast<off_t>(whole)) != 0 ||
        !WriteAll(log, record.data(), record.size(), static_cast<off_t>(whole)) ||
        StreamsFileMovJournal::SyncNow(StreamsFileMovJournal::kSyncJournal, log) != 0)
      return system("the journal cannot be written", kRecoverLater);
  }
  // The media data ends at the last whole sample, its size in the 64-bit
  // field behind the type; the movie atom follows it, on the disk before
  // that size is.
  uint8_t size[8];
  for (int i = 0; i < 8; ++i) size[i] = static_cast<uint8_t>(end >> (56 - 8 * i));
  auto sync = [movie] { return StreamsFileMovJournal::SyncNow(StreamsFileMovJournal::kSyncMovie, movie) == 0; };
  if (ftruncate(movie, static_cast<off_t>(end)) != 0 || !WriteAll(movie, moov.data(), moov.size(), static_cast<off_t>(end)) ||
      !sync() || !WriteAll(movie, size, sizeof size, 8) || !sync())
    return system("the movie cannot be finished", kRecoverLater);
  ::unlink(journal.c_str());
  return kRecovered;
}
