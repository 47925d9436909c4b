// The movie services' records: what a movie, its tracks and media hold in
// memory, and the movie atom reader and writer over them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vyxmoviecontrollers.h"
#include "vyxbytes.h"

namespace vyxmov {

// Where samples live: a file, or memory (empty path) until the movie is
// stored. Samples added to a file that is not open for writing wait in
// pending until the movie is stored there.
struct DataRef {
  OSType type = AliasDataHandlerSubType;
  std::string path;
  std::vector<uint8_t> pending;
};

// A run of samples stored one after the other.
struct Chunk {
  int64_t offset = 0;  // in the file, or in the data reference's pending bytes
  uint32_t firstSample = 0;  // from 0
  uint32_t count = 0;
  uint16_t dataRef = 1;  // from 1
  uint16_t desc = 1;     // from 1
  bool pending = false;
};

struct TimeRun {
  uint32_t count = 0;
  uint32_t duration = 0;
};

// Samples are counted from 0 here.
struct SampleTable {
  std::vector<Chunk> chunks;
  uint32_t constantSize = 0;    // all samples this size when not 0
  std::vector<uint32_t> sizes;  // one per sample otherwise
  std::vector<int64_t> offsets;  // in its chunk's store, one per sample when sizes vary
  std::vector<TimeRun> runs;
  std::vector<uint32_t> runFirst;  // first sample of each run
  std::vector<int64_t> runTime;    // media time of each run's first sample
  bool allSync = true;
  std::vector<uint32_t> syncSamples;  // from 1, when not all sync
  uint32_t count = 0;
  int64_t duration = 0;

  uint32_t SizeOf(uint32_t n) const { return constantSize ? constantSize : sizes[n]; }
  int64_t TimeOf(uint32_t n) const;
  uint32_t DurationOf(uint32_t n) const;
  // The sample playing at media time t (count when t is past the end).
  uint32_t SampleAt(int64_t t) const;
  const Chunk* ChunkOf(uint32_t n) const;
  int64_t OffsetOf(uint32_t n) const;
  bool IsSync(uint32_t n) const;
  // Appends n samples of one size each (or sizes[i]) in a new chunk or at
  // the end of the last one when they follow it in the same store.
  void Append(const Chunk& where, uint32_t n, const uint32_t* eachSize, uint32_t oneSize, uint32_t duration,
              bool sync);
  void Rebuild();  // runFirst, runTime, count, duration and offsets from the tables
};

struct MovieRecordImpl;

struct UserDataItem {
  OSType type;
  std::vector<uint8_t> data;
};

}  // namespace vyxmov

struct UserDataRecord {
  std::vector<vyxmov::UserDataItem> items;
};

struct MediaHandlerRecord {
  MediaRecord* media = nullptr;
};

struct MediaRecord {
  TrackRecord* track = nullptr;
  OSType type = 0;
  TimeScale scale = 600;
  uint16_t language = 0, quality = 0;
  std::string handlerName;
  std::vector<vyxmov::DataRef> dataRefs;
  std::vector<std::vector<uint8_t>> descs;  // host-order handle bytes
  vyxmov::SampleTable table;
  UserDataRecord userData;
  MediaHandlerRecord handler;
  int edits = 0;
  long tcFlags = 0;
  Component soundOutput = 0;
  int64_t soundWritten = -1;  // media time written to the sound output
  uint64_t id = 0;
  uint64_t cloneOf = 0;    // the media this one was copied from
  uint32_t cloneCount = 0;  // samples it shares with that media
  std::map<long, std::vector<uint8_t>> lent;  // MediaGetSampleDataPointer
};

struct TrackRecord {
  MovieRecord* movie = nullptr;
  uint32_t id = 0;
  bool enabled = true;
  Fixed width = 0, height = 0;
  int16_t volume = 0, layer = 0, alternateGroup = 0;
  uint8_t matrix[36];
  struct Edit {
    int64_t duration;   // movie time
    int64_t mediaTime;  // -1: empty
    Fixed rate;
  };
  std::vector<Edit> edits;
  std::unique_ptr<MediaRecord> media;
  std::map<OSType, std::vector<uint32_t>> references;  // track ids, 0 for a removed entry
  UserDataRecord userData;
  // Drawing.
  long drawnSample = -1;
  ImageSequence sequence = 0;
  std::vector<uint8_t> sequenceDesc;
  CGrafPtr sequencePort = nullptr;

  int64_t Duration() const;
};

struct DataHandlerRecord {
  int fd = -1;
  std::string path;
  bool writable = false;
  Movie movie = nullptr;     // made with the storage
  int64_t mdatStart = -1;    // the open 'mdat' atom of a new storage
  int64_t end = 0;           // where the next bytes go
};

struct MovieRecord {
  MovieRecord() = default;
  MovieRecord(const MovieRecord&) = delete;
  MovieRecord& operator=(const MovieRecord&) = delete;
  ~MovieRecord() { DisposeTimeBase(timeBase); }
  TimeScale scale = 600;
  Fixed preferredRate = 0x10000;
  int16_t preferredVolume = 0x100;
  uint8_t matrix[36];
  std::vector<std::unique_ptr<TrackRecord>> tracks;
  uint32_t nextTrackId = 1;
  TimeValue selectionTime = 0, selectionDuration = 0;
  TimeValue posterTime = 0, previewTime = 0, previewDuration = 0;
  TimeValue segmentStart = -1, segmentDuration = 0;
  UserDataRecord userData;
  // The file it came from or was made in.
  bool hasDefault = false;
  vyxmov::DataRef defaultRef;
  int64_t moovOffset = -1, moovSize = 0;
  DataHandlerRecord* storage = nullptr;  // open for writing
  bool changed = false;
  bool active = true;
  // Playback.
  TimeBase timeBase = nullptr;
  Rect box{0, 0, 0, 0};
  bool boxSet = false;
  CGrafPtr port = nullptr;
  ComponentInstance videoOutput = 0;
  CGrafPtr outputWorld = nullptr;
  MovieDrawingCompleteUPP drawingProc = nullptr;
  long drawingRefCon = 0;
  long drawingFlags = 0;
  int64_t lastTime = -1;
  bool done = false;
};

namespace vyxmov {

extern const uint8_t kIdentityMatrix[36];

// Parses a movie atom's body (the bytes after its header). base is the path
// of the file it came from, for self references. False on any damage the
// movie cannot be read past.
bool ParseMovieAtom(const uint8_t* data, size_t size, const std::string& base, MovieRecord& movie);
// The whole 'moov' atom; references to selfPath are written as self
// references. Pending chunks must have been written before.
std::vector<uint8_t> WriteMovieAtom(const MovieRecord& movie, const std::string& selfPath);

// Big-endian helpers.
inline void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v >> 8));
  o.push_back(uint8_t(v));
}
inline void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) o.push_back(uint8_t(v >> s));
}
inline void Put64(std::vector<uint8_t>& o, uint64_t v) {
  Put32(o, uint32_t(v >> 32));
  Put32(o, uint32_t(v));
}
inline uint32_t Get32(const uint8_t* p) { return vyxbytes::Be32(p); }
inline uint16_t Get16(const uint8_t* p) { return vyxbytes::Be16(p); }

// Sample descriptions between file order and the host-order handle bytes.
std::vector<uint8_t> DescriptionToHost(OSType mediaType, const uint8_t* data, size_t size);
std::vector<uint8_t> DescriptionToFile(OSType mediaType, const uint8_t* data, size_t size);

// The sample bytes are there to be read (checked before buffers are made).
bool SampleFits(const MediaRecord& media, const Chunk& chunk, int64_t offset, uint64_t size);
bool LoadBytes(const MediaRecord& media, const Chunk& chunk, int64_t offset, uint8_t* out, size_t size);

void SetError(OSErr e);
inline OSErr Fail(OSErr e) {
  SetError(e);
  return e;
}

// v units of 1/from in units of 1/to, rounded toward zero.
inline int64_t Scale(int64_t v, int64_t to, int64_t from) {
  if (from <= 0) return 0;
  return static_cast<int64_t>(static_cast<__int128>(v) * to / from);
}

MovieRecord* NewMovieRecord();
// A new track of movie with the id, flags, size, matrix, references and
// user data of from, without media or edits.
std::unique_ptr<TrackRecord> CopyTrackShell(const TrackRecord& from, MovieRecord* movie);
Media NewMediaRecord(Track track, OSType type, TimeScale scale);
uint64_t NextMediaId();

}  // namespace vyxmov
