// The journal a movie keeps beside itself while it is written: every track
// made and every sample placed, as the writer's own inputs, so that a movie
// whose writer died before its close can be given its movie atom afterwards.
// Records are gathered in memory and written to the journal about once a
// second; a movie closed normally removes its journal. After each write a
// thread of the journal's own takes the movie's data and then the journal
// to stable storage, so that a synced journal names no sample that is not;
// the writer never waits for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Record kinds, in the order a normal capture writes them.
enum MovJournalKind : uint32_t {
  kMovJournalStart = 1,          // MovJournalStartRecord, then the tape name
  kMovJournalVideoTrack = 2,     // MovJournalVideoTrackRecord
  kMovJournalTimecodeTrack = 3,  // MovJournalTimecodeTrackRecord
  kMovJournalSoundTrack = 4,     // MovJournalSoundTrackRecord
  kMovJournalCaptionTrack = 5,   // MovJournalCaptionTrackRecord
  kMovJournalFrame = 6,          // MovJournalFrameRecord
  kMovJournalDescription = 7,    // the codec's sample description bytes
  kMovJournalTimecode = 8,       // MovJournalTimecodeRecord
  kMovJournalSound = 9,          // MovJournalSoundRecord
  kMovJournalCaptions = 10,      // MovJournalCaptionsRecord
  kMovJournalFirstSample = 11,   // MovJournalFirstSampleRecord
  kMovJournalClosed = 12,        // MovJournalClosedRecord
  kMovJournalRebuild = 13,       // MovJournalRebuildRecord
  kMovJournalMovie = 14,         // MovJournalMovieRecord, after the start record
};

struct MovJournalStartRecord {
  int64_t creationTime1904;
};

struct MovJournalVideoTrackRecord {
  int64_t width, height, scale, duration, fieldOrder, aspectWidth, aspectHeight;
  uint32_t fourcc, pad;
};

struct MovJournalTimecodeTrackRecord {
  int64_t width, height, scale, duration;
  uint32_t dropFrame, pad;
};

struct MovJournalSoundTrackRecord {
  uint32_t bytes, rate, bigEndian, isFloat, channels, pad;
};

struct MovJournalCaptionTrackRecord {
  int64_t scale;
  uint32_t cea708, pad;
};

// A sample record names where its bytes lie, and a check of them
// (StreamsMovJournalSampleCheck; 0 in journals whose movie record does not
// say kMovJournalSamplesChecked); a sample that the file does not hold whole
// is left out when the movie is rebuilt.
struct MovJournalFrameRecord {
  uint64_t offset;
  int64_t scale, duration, fieldOrder, aspectWidth, aspectHeight;
  uint32_t size, check;
};

struct MovJournalTimecodeRecord {
  uint64_t offset;
  int64_t scale, duration, fieldOrder;
  uint32_t written, value;  // written: 0 when the sample was already there
};

struct MovJournalSoundRecord {
  uint64_t offset;
  uint32_t group, samples, bytes, firstChannel, rate, check;  // check: as a frame's
};

struct MovJournalCaptionsRecord {
  uint64_t offset;
  uint32_t records, sampleSize, bytes, pad;
};

// The first sample the movie holds, so that a rebuild can tell whether the
// movie beside a journal is the one it was written with: its place, its size
// and a check of its first kFirstSampleChecked bytes.
struct MovJournalFirstSampleRecord {
  uint64_t offset;
  uint32_t size, check;
};
constexpr uint32_t kFirstSampleChecked = 65536;

// The movie file the journal was made for, as the system knows it: a
// journal beside another file (another take's, or a copy) is not its own.
// born is the file's creation time in nanoseconds, 0 where not known. The
// device number is the one the disk had when the journal was made (another
// attach may give another); volume names the file system itself where it can
// be had, whatever its device number. Journals made before volumes were
// noted end the record after born.
enum MovJournalVolumeKind : uint32_t {
  kMovJournalNoVolume = 0,
  kMovJournalVolumeUuid = 1,  // a check of the file system's UUID, by its block device's name in /dev/disk/by-uuid
  kMovJournalVolumeFsid = 2,  // statfs f_fsid (of the UUID on ext4 and btrfs)
};
constexpr uint32_t kMovJournalSamplesChecked = 1;  // the sample records hold checks
struct MovJournalMovieRecord {
  uint64_t device, inode;
  int64_t born;
  uint64_t volume;
  uint32_t volumeKind, flags;
};
constexpr size_t kMovJournalOldMovieRecord = 24;  // device, inode and born alone

// The close wrote the movie atom at `end` (the media data's size) but the
// movie could not be synced: the finished movie may not be whole on disk.
struct MovJournalClosedRecord {
  uint64_t end, moovBytes;
};

// A rebuild is under way: it replays over a file of `fileSize` bytes and cuts
// the media data at `end`, so that a rebuild cut off and run again makes the
// same movie.
struct MovJournalRebuildRecord {
  uint64_t fileSize, end;
};

class StreamsFileMovJournal {
public:
  // What follows the movie's path in its journal's name.
  static constexpr const char* kSuffix = ".recovery";
  // Written about this often.
  static constexpr long long kFlushNanoseconds = 1000000000LL;

  // The files a sync round takes to disk, in its order: the folder once,
  // after the first journal sync, so that both names last.
  enum SyncTarget { kSyncMovie, kSyncJournal, kSyncFolder };
  // Answers as fdatasync does (0, or -1 with errno set).
  using SyncFunction = std::function<int(SyncTarget what, int fd)>;
  // Journals opened from now on sync through this instead of
  // fdatasync/fsync; an empty one restores those.
  static void SetSyncFunction(SyncFunction sync);
  // One sync as the journals make it now (a rebuild's too).
  static int SyncNow(SyncTarget what, int fd);

  StreamsFileMovJournal();
  ~StreamsFileMovJournal();
  StreamsFileMovJournal(const StreamsFileMovJournal&) = delete;
  StreamsFileMovJournal& operator=(const StreamsFileMovJournal&) = delete;

  static std::string PathFor(const std::string& movie) { return movie + kSuffix; }

  // Creates the journal of this movie, held locked while it is written, so
  // that no recovery takes a recording still running; it appears under its
  // name only locked and holding its header. Neither an existing
  // file of that name nor a link is opened: false, with errno set (EEXIST
  // for a name that is taken), when it cannot be made.
  bool Open(const std::string& movie);
  const std::string& Path() const { return m_path; }
  // The movie file as it was when the journal was made; all zero when it
  // could not be opened.
  const MovJournalMovieRecord& Movie() const { return m_movie; }
  bool IsOpen() const { return m_fd >= 0; }
  void Add(MovJournalKind kind, const void* body, size_t size);
  template <class T>
  void Add(MovJournalKind kind, const T& body) {
    Add(kind, &body, sizeof body);
  }
  // True when a second has passed since the last write and there is
  // something to write (the first record at once).
  bool Due() const;
  // Writes what was gathered now, and asks for a sync of the movie and the
  // journal; one asked for while another runs follows it once. False when
  // the write failed.
  bool Flush();
  // Closes the journal, after the sync that runs; with remove set the
  // movie is synced and the journal deleted, as a finished movie needs it
  // no more. Where a sync of the movie failed, now or during the recording,
  // the journal is kept with what was gathered since its last write, and
  // Close answers false: the movie may not be whole on disk. False too when
  // the journal was asked to be kept.
  bool Close(bool remove);

private:
  class Syncer;
  std::unique_ptr<Syncer> m_syncer;
  int m_fd = -1;
  std::string m_path;
  MovJournalMovieRecord m_movie{};
  std::vector<uint8_t> m_pending;
  long long m_lastFlush = 0;
  bool m_flushed = false;
};

// One record of a journal as read back.
struct MovJournalEntry {
  MovJournalKind kind;
  const uint8_t* body;
  size_t size;
};

// The journal's first bytes, and one record after them, as the writer
// puts them in its file.
void StreamsMovJournalBegin(std::vector<uint8_t>& to);
void StreamsMovJournalAppend(std::vector<uint8_t>& to, MovJournalKind kind, const void* body, size_t size);
// The check the first-sample record holds of bytes.
uint32_t StreamsMovJournalCheck(const uint8_t* bytes, size_t size);
// The check a sample record holds of a sample of size bytes: of its size,
// its first SampleHeadChecked(size) bytes (head) and the last
// SampleTailChecked(size) bytes behind them (tail).
constexpr uint64_t kSampleCheckedEnds = 4096;
constexpr uint64_t SampleHeadChecked(uint64_t size) { return size < kSampleCheckedEnds ? size : kSampleCheckedEnds; }
constexpr uint64_t SampleTailChecked(uint64_t size) {
  return size - SampleHeadChecked(size) < kSampleCheckedEnds ? size - SampleHeadChecked(size) : kSampleCheckedEnds;
}
uint32_t StreamsMovJournalSampleCheck(uint64_t size, const uint8_t* head, const uint8_t* tail);
inline uint32_t StreamsMovJournalSampleCheck(const void* bytes, uint64_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  return StreamsMovJournalSampleCheck(size, p, p + size - SampleTailChecked(size));
}
// The identity of the open file fd, its volume with it where it can be had
// (flags left 0); false when it cannot be read.
bool StreamsMovJournalIdentify(int fd, MovJournalMovieRecord& out);
// Whether the file of identity `now` is the one the journal named as made:
// the same file system (by its volume where both name one of a kind, else
// by its device number), inode and creation time (where both know it).
bool StreamsMovJournalSameMovie(const MovJournalMovieRecord& made, const MovJournalMovieRecord& now);

// Splits journal bytes into records, from the header on; a record cut short
// (the writer died while writing it) and anything after it are dropped.
// False when the bytes are no journal.
bool StreamsMovJournalRecords(const std::vector<uint8_t>& bytes, std::vector<MovJournalEntry>& out);
