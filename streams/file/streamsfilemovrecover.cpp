// Rebuilding a movie whose writer died: the journal's records replayed
// through the writer's own track makers and table updates, the movie atom
// made in memory and put behind the last sample the file holds whole.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <cerrno>
#include <cstring>

#include "streamsfilefd.h"
#include "streamsfilemov.h"
#include "streamsfourcc.h"
#include "vyxbytes.h"

using streamsfile::ReadAt;
using streamsfile::WriteAll;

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
    case kMovJournalMovie:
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
  // The clip keeps every whole frame, its sound cut where it runs past the
  // picture; the media data ends with the last sample kept.
  std::vector<uint32_t> captionRecords;
  if (const CMovTrack* cc = GetTrackBySubtype(0, Fcc("clcp")))
    for (const auto& e : cc->stsc.entries) captionRecords.push_back(e.samplesPerChunk);
  m_unheard = EndSoundWithPicture();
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

// Atoms that hold only atoms (user data may end with a zero word: its
// children are not walked).
bool Container(uint32_t type) {
  static const uint32_t kContainers[] = {Fcc("moov"), Fcc("trak"), Fcc("mdia"), Fcc("minf"),
                                         Fcc("stbl"), Fcc("dinf"), Fcc("edts"), Fcc("gmhd")};
  return std::find(std::begin(kContainers), std::end(kContainers), type) != std::end(kContainers);
}

// Atoms that fill [at, end) exactly, each container's children its body.
bool Tiles(const uint8_t* b, size_t size, int depth) {
  if (depth > 16) return false;
  vyxbytes::Reader r(b, size);
  while (r.Left() > 0) {
    const size_t at = r.Pos();
    vyxbytes::AtomHeader h;
    if (!vyxbytes::ReadAtomHeader(r, h) || h.size < h.length || h.size > size - at) return false;
    const size_t body = static_cast<size_t>(h.size) - h.length;
    if (Container(h.type) && !Tiles(r.Here(), body, depth + 1)) return false;
    r.Skip(body);
  }
  return true;
}

// A movie whose media data has its size, and behind it a movie atom that
// parses whole, past any free, skip, wide and uuid atoms (what tools that
// rewrite a movie atom leave); bytes after the movie atom are not looked
// at (a copy padded to whole blocks, anything appended). Such a movie is
// finished and never cut.
bool FinishedMovie(int fd, uint64_t mdatEnd, uint64_t fileSize, StreamsMovAtomPlace& found) {
  constexpr uint64_t kMaxMoov = uint64_t{1} << 30;
  if (mdatEnd < kMdatHeader || mdatEnd > fileSize) return false;
  static const uint32_t kSkipped[] = {Fcc("free"), Fcc("skip"), Fcc("wide"), Fcc("uuid")};
  for (uint64_t at = mdatEnd; fileSize - at >= 8;) {
    std::vector<uint8_t> head;
    if (!ReadAt(fd, head, at, static_cast<size_t>(std::min<uint64_t>(16, fileSize - at)))) return false;
    vyxbytes::Reader r(head.data(), head.size());
    vyxbytes::AtomHeader h;
    if (!vyxbytes::ReadAtomHeader(r, h)) return false;
    uint64_t size = h.size;
    if (size == 0) size = fileSize - at;  // to the file's end
    if (size < h.length || size > fileSize - at) return false;
    if (h.type == Fcc("moov")) {
      std::vector<uint8_t> moov;
      if (size > kMaxMoov || !ReadAt(fd, moov, at, static_cast<size_t>(size))) return false;
      // A size of 0 (to the file's end) reads as the atom's whole size.
      if (h.size == 0 && h.length == 8) vyxbytes::PutBe32(moov.data(), static_cast<uint32_t>(size));
      if (!Tiles(moov.data(), moov.size(), 0)) return false;
      found = {at, size};
      return true;
    }
    if (std::find(std::begin(kSkipped), std::end(kSkipped), h.type) == std::end(kSkipped)) return false;
    at += size;
  }
  return false;
}

// Errors of a movie or journal that may pass: a rebuild tried again later
// may succeed.
bool MayPass(int error) { return error != ENOENT && error != ELOOP && error != EISDIR && error != ENOTDIR; }

struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Whether the movie is the one the journal was written with: the same
// file as the system knows it, holding the first sample the journal names
// (kHolds); a file that holds the samples the journal checks but may be
// another (a copy, a file moved to another disk or restored) is rebuilt
// beside itself (kUncertain). A journal from before files were named ties
// by its first sample alone (kOld).
enum class Tie { kHolds, kFails, kOld, kUncertain };

}  // namespace

// What a recovery works on, step by step.
struct StreamsMovRecovering {
  StreamsMovRecovering(const std::string& path, StreamsMovRecovery& found) : journal(path), outcome(found) {}
  std::string journal;
  StreamsMovRecovery& outcome;
  Fd log, movie;
  std::vector<uint8_t> bytes;  // the journal's
  std::vector<MovJournalEntry> records;
  uint64_t fileSize = 0;
  uint64_t mdatEnd = 0;  // the media data's size in the movie's header
  MovJournalRebuildRecord rebuild{};
  bool rebuilding = false;  // the journal names a rebuild under way

  using Result = StreamsFileMov::RecoverResult;
  Result Fail(const std::string& why, Result result = StreamsFileMov::kRecoverFailed) {
    outcome.error = why;
    return result;
  }
  Result System(const char* what, Result result) { return Fail(std::string(what) + ": " + std::strerror(errno), result); }
  // A failure that may pass keeps the journal where it is.
  Result Passing(const char* what) {
    return System(what, MayPass(errno) ? StreamsFileMov::kRecoverLater : StreamsFileMov::kRecoverFailed);
  }
};

namespace {

using Result = StreamsFileMov::RecoverResult;
constexpr Result kGoOn = static_cast<Result>(-1);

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

// The journal opened, locked against a writer that still runs, and read.
// Neither file is followed when it is a link nor waited on when it is a
// FIFO or a device: only regular files are rebuilt.
Result OpenJournal(StreamsMovRecovering& r) {
  const std::string& journal = r.journal;
  r.log.fd = ::open(journal.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (r.log.fd < 0) {
    const int error = errno;
    if (error == ELOOP) return r.Fail("the journal is a link, not a recording's journal");
    // Gone since the folder was read: its recording ended.
    if (error == ENOENT) return StreamsFileMov::kRecordingRunning;
    // Another user's: a recording of theirs that runs holds it.
    if (error == EACCES) {
      const int look = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      const bool held = look >= 0 && flock(look, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      if (look >= 0) ::close(look);
      if (held) return StreamsFileMov::kRecordingRunning;
    }
    errno = error;
    return r.Passing("the journal cannot be opened");
  }
  struct stat info {};
  if (fstat(r.log.fd, &info) != 0) return r.Passing("the journal cannot be read");
  if (!S_ISREG(info.st_mode)) return r.Fail("the journal is not a regular file");
  if (flock(r.log.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return StreamsFileMov::kRecordingRunning;
    return r.System("the journal cannot be locked", StreamsFileMov::kRecoverLater);
  }
  // Removed (or replaced) before the lock was taken: its recording ended.
  struct stat named {};
  if (::lstat(journal.c_str(), &named) != 0 || named.st_dev != info.st_dev || named.st_ino != info.st_ino)
    return StreamsFileMov::kRecordingRunning;
  if (info.st_size > kMaxJournal) return r.Fail("the journal is larger than any recording's");
  if (!ReadAt(r.log.fd, r.bytes, 0, static_cast<size_t>(info.st_size)))
    return r.System("the journal cannot be read", StreamsFileMov::kRecoverLater);
  if (!StreamsMovJournalRecords(r.bytes, r.records) || r.records.empty() || r.records[0].kind != kMovJournalStart)
    return r.Fail("the journal is damaged");
  r.rebuilding = LastOf(r.records, kMovJournalRebuild, r.rebuild) && r.rebuild.end >= kMdatHeader &&
                 r.rebuild.fileSize >= r.rebuild.end;
  return kGoOn;
}

Result OpenMovie(StreamsMovRecovering& r) {
  r.movie.fd = ::open(r.outcome.movie.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (r.movie.fd < 0) {
    if (errno == ELOOP) return r.Fail("the movie is a link; it was left as it is");
    return r.Passing("the movie cannot be opened");
  }
  struct stat info {};
  if (fstat(r.movie.fd, &info) != 0) return r.Passing("the movie cannot be read");
  if (!S_ISREG(info.st_mode)) return r.Fail("the movie is not a regular file; it was left as it is");
  r.fileSize = static_cast<uint64_t>(info.st_size);
  if (r.rebuilding && r.rebuild.end > r.fileSize) r.rebuilding = false;
  return kGoOn;
}

// The movie record, of a journal of any age (older ones end after born).
bool MovieOf(const std::vector<MovJournalEntry>& records, MovJournalMovieRecord& out) {
  for (auto e = records.rbegin(); e != records.rend(); ++e)
    if (e->kind == kMovJournalMovie && e->size >= kMovJournalOldMovieRecord) {
      out = MovJournalMovieRecord{};
      std::memcpy(&out, e->body, std::min(e->size, sizeof out));
      return true;
    }
  return false;
}

// Whether every checked sample the file holds whole is the one the journal
// names: up to kSpread of them, spread from the first to the last, each by
// its head and tail. Samples past the file's end are not looked at (the
// rebuild leaves them out).
constexpr size_t kSpread = 32;
bool SamplesHold(StreamsMovRecovering& r, bool& unreadable) {
  struct Sample {
    uint64_t offset, size;
    uint32_t check;
  };
  std::vector<Sample> held;
  for (const MovJournalEntry& e : r.records) {
    Sample s{};
    if (e.kind == kMovJournalFrame && e.size >= sizeof(MovJournalFrameRecord)) {
      MovJournalFrameRecord f;
      std::memcpy(&f, e.body, sizeof f);
      s = {f.offset, f.size, f.check};
    } else if (e.kind == kMovJournalSound && e.size >= sizeof(MovJournalSoundRecord)) {
      MovJournalSoundRecord a;
      std::memcpy(&a, e.body, sizeof a);
      s = {a.offset, a.bytes, a.check};
    } else {
      continue;
    }
    if (s.size > 0 && s.offset >= kMdatHeader && s.offset <= r.fileSize && s.size <= r.fileSize - s.offset)
      held.push_back(s);
  }
  const size_t n = held.size(), picks = std::min(n, kSpread);
  for (size_t i = 0; i < picks; ++i) {
    const Sample& s = held[picks == 1 ? 0 : i * (n - 1) / (picks - 1)];
    const uint64_t tail = SampleTailChecked(s.size);
    std::vector<uint8_t> head, end;
    if (!ReadAt(r.movie.fd, head, s.offset, static_cast<size_t>(SampleHeadChecked(s.size))) ||
        !ReadAt(r.movie.fd, end, s.offset + s.size - tail, static_cast<size_t>(tail))) {
      unreadable = true;
      return false;
    }
    if (StreamsMovJournalSampleCheck(s.size, head.data(), end.data()) != s.check) return false;
  }
  return true;
}

Tie TieOf(StreamsMovRecovering& r, bool& unreadable) {
  unreadable = false;
  MovJournalFirstSampleRecord first{};
  if (LastOf(r.records, kMovJournalFirstSample, first)) {
    const size_t checked = std::min<size_t>(first.size, kFirstSampleChecked);
    std::vector<uint8_t> sample;
    if (first.offset <= r.fileSize && checked <= r.fileSize - first.offset) {
      if (!ReadAt(r.movie.fd, sample, first.offset, checked)) {
        unreadable = true;
        return Tie::kFails;
      }
      if (StreamsMovJournalCheck(sample.data(), checked) != first.check) return Tie::kFails;
    }
  }
  MovJournalMovieRecord made{};
  if (!MovieOf(r.records, made)) return Tie::kOld;
  MovJournalMovieRecord now{};
  if (!StreamsMovJournalIdentify(r.movie.fd, now)) {
    unreadable = true;
    return Tie::kFails;
  }
  if (StreamsMovJournalSameMovie(made, now)) return Tie::kHolds;
  // Another file, or this one known otherwise. Its samples tell a copy from
  // another take's movie; a journal without their checks knows only its
  // first one, and takes the file for a copy only where it is the same file
  // on a disk that now has another number.
  if (made.flags & kMovJournalSamplesChecked) return SamplesHold(r, unreadable) ? Tie::kUncertain : Tie::kFails;
  const bool sameFile = made.inode == now.inode && made.born != 0 && made.born == now.born;
  return sameFile ? Tie::kUncertain : Tie::kFails;
}

}  // namespace

bool StreamsFileMov::Replayed(const StreamsMovRecovering& r, std::vector<uint8_t>& moov, uint64_t& end,
                              StreamsMovRecovery& outcome) {
  if (!Rebuild(r.records, r.rebuilding ? r.rebuild.fileSize : r.fileSize, moov, end)) return false;
  if (const CMovTrack* v = GetTrackBySubtype(0, Fcc("vide"))) outcome.frames = v->stsz.entries.size();
  if (const CMovTrack* a = GetTrackBySubtype(0, Fcc("soun")))
    outcome.samples = a->stsz.entries.empty() ? 0 : a->stsz.entries[0].size;
  if (m_header->timeScale != 0) outcome.seconds = static_cast<double>(m_header->duration) / m_header->timeScale;
  outcome.unheard = m_unheard;
  return true;
}

// A finished movie is never rebuilt. The journal beside it may be the one
// its own close kept (the movie could not be synced), that of a rebuild cut
// off before it removed its journal, its own left by a stop cut off before
// it removed it, or a stale copy or another movie's.
StreamsFileMov::RecoverResult StreamsFileMov::RecoverFinished(StreamsMovRecovering& r, const StreamsMovAtomPlace& atom,
                                                             bool tied, bool other) {
  std::vector<uint8_t> there;
  StreamsFileMov mov;
  std::vector<uint8_t> moov;
  uint64_t end = 0;
  if (r.rebuilding && r.rebuild.end == r.mdatEnd && atom.at == r.mdatEnd && mov.Replayed(r, moov, end, r.outcome) &&
      end == r.mdatEnd && ReadAt(r.movie.fd, there, atom.at, static_cast<size_t>(atom.size)) && there == moov) {
    // The rebuild had finished all but removing its journal.
    if (StreamsFileMovJournal::SyncNow(StreamsFileMovJournal::kSyncMovie, r.movie.fd) != 0)
      return r.System("the movie cannot be saved to the disk", kRecoverLater);
    ::unlink(r.journal.c_str());
    return kRecovered;
  }
  const std::string movie = r.outcome.movie;
  r.outcome = StreamsMovRecovery();
  r.outcome.movie = movie;
  MovJournalClosedRecord closed{};
  if (!other && LastOf(r.records, kMovJournalClosed, closed) && closed.end == r.mdatEnd && atom.at == closed.end &&
      atom.size == closed.moovBytes) {
    ::unlink(r.journal.c_str());
    return r.Fail("its recording could not be saved to the disk in full, so it may not be whole", kMovieNotSynced);
  }
  if (tied) {
    ::unlink(r.journal.c_str());
    return kMovieTaken;
  }
  return r.Fail("the recording log beside it is not the one its recording ended with", kMovieFinished);
}

bool StreamsFileMov::ReplayWhole(StreamsMovRecovering& r, StreamsFileMov& mov, std::vector<uint8_t>& moov,
                                 uint64_t& end, RecoverResult& failure) {
  if (!mov.Replayed(r, moov, end, r.outcome)) {
    failure = r.Fail("the journal is damaged");
    return false;
  }
  if (r.outcome.frames == 0 && r.outcome.samples == 0) {
    failure = r.Fail("the journal names no frame and no sound that the movie holds whole; the movie (" +
                     std::to_string(r.fileSize) + " bytes) was left as it is");
    return false;
  }
  return true;
}

// The journal replayed over the movie, what it will do noted in the
// journal, then the media data cut behind its last whole sample and the
// movie atom put there.
StreamsFileMov::RecoverResult StreamsFileMov::RebuildAndCut(StreamsMovRecovering& r) {
  StreamsFileMov mov;
  std::vector<uint8_t> moov;
  uint64_t end = 0;
  RecoverResult failure{};
  if (!ReplayWhole(r, mov, moov, end, failure)) return failure;
  // Noted first, so that a rebuild cut off and run again makes the same
  // movie from the same bytes.
  if (!r.rebuilding) {
    // Behind the last whole record: a record cut short ends the journal.
    const size_t whole = r.records.back().body + r.records.back().size - r.bytes.data();
    const MovJournalRebuildRecord note{r.fileSize, end};
    std::vector<uint8_t> record;
    StreamsMovJournalAppend(record, kMovJournalRebuild, &note, sizeof note);
    if (ftruncate(r.log.fd, static_cast<off_t>(whole)) != 0 ||
        !WriteAll(r.log.fd, record.data(), record.size(), static_cast<off_t>(whole)) ||
        StreamsFileMovJournal::SyncNow(StreamsFileMovJournal::kSyncJournal, r.log.fd) != 0)
      return r.System("the journal cannot be written", kRecoverLater);
  }
  // The media data ends at the last whole sample, its size in the 64-bit
  // field behind the type; the movie atom follows it, on the disk before
  // that size is.
  uint8_t size[8];
  vyxbytes::PutBe64(size, end);
  const int movie = r.movie.fd;
  auto sync = [movie] { return StreamsFileMovJournal::SyncNow(StreamsFileMovJournal::kSyncMovie, movie) == 0; };
  if (ftruncate(movie, static_cast<off_t>(end)) != 0 || !WriteAll(movie, moov.data(), moov.size(), static_cast<off_t>(end)) ||
      !sync() || !WriteAll(movie, size, sizeof size, 8) || !sync())
    return r.System("the movie cannot be finished", kRecoverLater);
  ::unlink(r.journal.c_str());
  return kRecovered;
}

namespace {

// "<name> rebuilt.mov" beside the movie, its ".mov" taken off its name.
std::string RebuiltName(const std::string& movie) {
  const size_t slash = movie.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string stem = movie;
  if (movie.size() - start > 4 && strcasecmp(movie.c_str() + movie.size() - 4, ".mov") == 0)
    stem.resize(movie.size() - 4);
  return stem + " rebuilt.mov";
}

// Bytes in megabytes to a tenth, rounded up (room needed) or down (room free).
std::string Megabytes(uint64_t bytes, bool up) {
  const uint64_t tenths = (bytes + (up ? 99999 : 0)) / 100000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

// Whether fd is the movie a rebuild beside made: its media data of `end`
// bytes, then this movie atom.
bool MadeBefore(int fd, uint64_t end, const std::vector<uint8_t>& moov) {
  struct stat info {};
  std::vector<uint8_t> head, there;
  StreamsMovAtomPlace atom;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ReadAt(fd, head, 0, kMdatHeader) &&
         vyxbytes::Be64(&head[8]) == end && FinishedMovie(fd, end, static_cast<uint64_t>(info.st_size), atom) &&
         atom.at == end && atom.size == moov.size() && ReadAt(fd, there, atom.at, moov.size()) && there == moov;
}

// The first `bytes` bytes of from copied to to: in the kernel, else read and
// written.
bool CopyData(int from, int to, uint64_t bytes) {
  loff_t in = 0, out = 0;
  while (static_cast<uint64_t>(in) < bytes) {
    const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(bytes - static_cast<uint64_t>(in)), 0);
    if (n > 0) continue;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    std::vector<uint8_t> chunk;
    while (static_cast<uint64_t>(in) < bytes) {
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(bytes - static_cast<uint64_t>(in), 1 << 20));
      if (!ReadAt(from, chunk, static_cast<uint64_t>(in), piece) || !WriteAll(to, chunk.data(), piece, in)) return false;
      in += static_cast<loff_t>(piece);
    }
  }
  return true;
}

}  // namespace

// The movie atom put behind the media data of a new file beside the movie,
// made under a temporary name and put in place whole. The movie and its
// journal are only read.
StreamsFileMov::RecoverResult StreamsFileMov::RebuildBeside(StreamsMovRecovering& r) {
  StreamsFileMov mov;
  std::vector<uint8_t> moov;
  uint64_t end = 0;
  RecoverResult failure{};
  if (!ReplayWhole(r, mov, moov, end, failure)) return failure;
  const std::string target = RebuiltName(r.outcome.movie);
  r.outcome.rebuilt = target;
  const std::string shown = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  {
    Fd there;
    there.fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (there.fd >= 0 && MadeBefore(there.fd, end, moov)) return kRebuiltEarlier;
    struct stat named {};
    if (there.fd >= 0 || ::lstat(target.c_str(), &named) == 0)
      return r.Fail("a file named \"" + shown + "\" is there already, where the rebuilt movie goes; the movie was left "
                    "as it is", kRecoverLater);
  }
  std::string temp;
  Fd out;
  out.fd = streamsfile::CreateLockedTemp(target, kRebuiltKind, 0644, temp);
  if (out.fd < 0) return r.Passing("the rebuilt movie cannot be made");
  auto fail = [&](const std::string& why) {
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return r.Fail(why + ": " + std::strerror(error), kRecoverLater);
  };
  const uint64_t bytes = end + moov.size();
  bool shared = false;
  struct statvfs room {};
  // Shared data takes no room; a copy is made only where it fits.
  if (::ioctl(out.fd, FICLONE, r.movie.fd) == 0) {
    shared = true;
  } else if (fstatvfs(out.fd, &room) == 0 && uint64_t{room.f_bavail} * room.f_frsize < bytes) {
    ::unlink(temp.c_str());
    return r.Fail("the rebuilt movie needs " + Megabytes(bytes, true) + " of room beside it, and " +
                  Megabytes(uint64_t{room.f_bavail} * room.f_frsize, false) + " are free; the movie was left as it is",
                  kRecoverLater);
  }
  uint8_t size[8];
  vyxbytes::PutBe64(size, end);
  if (!shared && !CopyData(r.movie.fd, out.fd, end)) return fail("the rebuilt movie cannot be written");
  if (ftruncate(out.fd, static_cast<off_t>(end)) != 0 ||
      !WriteAll(out.fd, moov.data(), moov.size(), static_cast<off_t>(end)) || !WriteAll(out.fd, size, sizeof size, 8) ||
      StreamsFileMovJournal::SyncNow(StreamsFileMovJournal::kSyncMovie, out.fd) != 0)
    return fail("the rebuilt movie cannot be written");
  if (const int error = streamsfile::RenameNoReplace(temp, target); error != 0) {
    errno = error;
    return fail("the rebuilt movie cannot be put in place");
  }
  const int folder = ::open(streamsfile::FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    StreamsFileMovJournal::SyncNow(StreamsFileMovJournal::kSyncFolder, folder);
    ::close(folder);
  }
  return kRebuiltBeside;
}

StreamsFileMov::RecoverResult StreamsFileMov::Recover(const std::string& journal, StreamsMovRecovery& outcome) {
  outcome = StreamsMovRecovery();
  StreamsMovRecovering r(journal, outcome);
  const std::string suffix = StreamsFileMovJournal::kSuffix;
  if (journal.size() <= suffix.size() || journal.compare(journal.size() - suffix.size(), suffix.size(), suffix) != 0)
    return r.Fail("the file is no movie journal");
  outcome.movie = journal.substr(0, journal.size() - suffix.size());
  if (const Result result = OpenJournal(r); result != kGoOn) return result;
  if (const Result result = OpenMovie(r); result != kGoOn) return result;

  // Nothing is changed before the movie is known to be the journal's.
  bool unreadable = false;
  const Tie tie = TieOf(r, unreadable);
  if (unreadable) return r.System("the movie cannot be read", kRecoverLater);

  std::vector<uint8_t> head;
  const uint8_t mdat[8] = {0, 0, 0, 1, 'm', 'd', 'a', 't'};
  const size_t got = static_cast<size_t>(std::min<uint64_t>(r.fileSize, kMdatHeader));
  if (!ReadAt(r.movie.fd, head, 0, got)) return r.System("the movie cannot be read", kRecoverLater);
  // An empty file (nothing read, no bytes to compare) counts as the header's start.
  const bool ours = got == 0 || std::memcmp(head.data(), mdat, std::min(got, sizeof mdat)) == 0;
  if (got < kMdatHeader || !ours) {
    // Killed before anything but its header reached the disk: nothing to keep.
    const bool empty = ours && std::all_of(head.begin() + static_cast<long>(std::min(got, sizeof mdat)), head.end(),
                                           [](uint8_t b) { return b == 0; });
    if (!empty) return r.Fail("the movie does not start with its media data; it was left as it is");
  } else {
    r.mdatEnd = vyxbytes::Be64(&head[8]);
  }
  StreamsMovAtomPlace atom;
  if (r.mdatEnd != 0 && FinishedMovie(r.movie.fd, r.mdatEnd, r.fileSize, atom))
    return RecoverFinished(r, atom, tie == Tie::kHolds, tie == Tie::kFails || tie == Tie::kUncertain);
  if (tie == Tie::kFails)
    return r.Fail("the recording log belongs to another movie file (another take's log, or a copy of the movie); "
                  "the movie was left as it is");
  if (tie == Tie::kUncertain) return RebuildBeside(r);
  if (r.fileSize <= kMdatHeader && std::all_of(head.begin() + static_cast<long>(std::min(got, sizeof mdat)), head.end(),
                                               [](uint8_t b) { return b == 0; })) {
    if (::unlink(outcome.movie.c_str()) != 0) return r.System("the movie cannot be removed", kRecoverLater);
    ::unlink(journal.c_str());
    return kMovieEmpty;
  }
  return RebuildAndCut(r);
}
