// Movies, tracks, media, samples, edits and user data.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "moviemodel.h"

using namespace vyxmov;

namespace vyxmov {

namespace {
// The latest result on this thread; a success overwrites an earlier failure.
thread_local OSErr tError = noErr;
// The first failure on this thread since ClearMoviesStickyError; later failures don't replace it.
thread_local OSErr tSticky = noErr;
uint64_t gNextMediaId = 1;
std::mutex gIdLock;
}  // namespace

// Records a result in both slots. After paramErr, noErr and readErr in turn, tError holds readErr
// while tSticky still holds paramErr.
void SetError(OSErr e) {
  tError = e;
  if (e != noErr && tSticky == noErr) tSticky = e;
}

// --- Sample tables -----------------------------------------------------------------------

int64_t SampleTable::TimeOf(uint32_t n) const {
  if (runs.empty()) return 0;
  // A sample number at or past the end maps to the end time of the media, so the end of the last
  // sample can be asked for like a start.
  if (n >= count) return duration;
  // upper_bound finds the first run that starts after n, and one step back is the run holding n.
  // With runs of 10 samples of 100 and 5 of 200, runFirst is {0, 10} and runTime is {0, 1000}, so
  // sample 12 is in run 1 and starts at 1000 + 2 * 200 = 1400.
  const size_t r = size_t(std::upper_bound(runFirst.begin(), runFirst.end(), n) - runFirst.begin()) - 1;
  return runTime[r] + int64_t(n - runFirst[r]) * runs[r].duration;
}

// Finds the run the same way as TimeOf, but gives 0 for a sample out of range.
uint32_t SampleTable::DurationOf(uint32_t n) const {
  if (n >= count || runs.empty()) return 0;
  const size_t r = size_t(std::upper_bound(runFirst.begin(), runFirst.end(), n) - runFirst.begin()) - 1;
  return runs[r].duration;
}

// The inverse of TimeOf: the zero-based sample that is showing at t. Times before the start give
// 0, and times at or past the end give count, which callers must test for before using the result
// as a sample.
uint32_t SampleTable::SampleAt(int64_t t) const {
  if (t < 0 || runs.empty()) return t < 0 ? 0 : count;
  if (t >= duration) return count;
  const size_t r = size_t(std::upper_bound(runTime.begin(), runTime.end(), t) - runTime.begin()) - 1;
  // A run of zero duration must not become a divisor.
  const uint32_t d = std::max<uint32_t>(runs[r].duration, 1);
  const uint64_t k = uint64_t(t - runTime[r]) / d;
  // The clamp keeps the result inside the run that was found. With the runs of 10 by 100 and 5 by
  // 200, t = 1450 gives run 1, k = 450 / 200 = 2 and sample 12.
  return runFirst[r] + uint32_t(std::min<uint64_t>(k, runs[r].count - 1));
}

// Binary search over chunks, which must be in ascending order of firstSample. The pointer is into
// the chunks vector, so it does not survive an Append that adds a chunk.
const Chunk* SampleTable::ChunkOf(uint32_t n) const {
  if (n >= count || chunks.empty()) return nullptr;
  auto it = std::upper_bound(chunks.begin(), chunks.end(), n,
                             [](uint32_t v, const Chunk& c) { return v < c.firstSample; });
  if (it == chunks.begin()) return nullptr;
  --it;
  // The chunk found starts at or before n but may end before it, so its end is checked too.
  return n < it->firstSample + it->count ? &*it : nullptr;
}

// Byte position of a sample in its store: the data reference's file, or its pending bytes when the
// chunk is pending. Without a chunk the result is -1, which SampleFits and LoadBytes refuse.
int64_t SampleTable::OffsetOf(uint32_t n) const {
  const Chunk* c = ChunkOf(n);
  if (c == nullptr) return -1;
  // Equal-sized samples need no table. In a chunk at offset 1000 whose first sample is 10, with a
  // size of 4, sample 12 is at 1000 + 2 * 4 = 1008.
  if (constantSize) return c->offset + int64_t(n - c->firstSample) * constantSize;
  return offsets[n];
}

bool SampleTable::IsSync(uint32_t n) const {
  // syncSamples holds one-based numbers in ascending order, hence n + 1. The list is consulted
  // only when allSync is off.
  return allSync || std::binary_search(syncSamples.begin(), syncSamples.end(), n + 1);
}

// Adds n samples that lie back to back from where.offset and share one duration and sync state. A
// null eachSize means that each sample has oneSize bytes. The steps use count and duration as the
// first new sample's number and time, so both are advanced last.
void SampleTable::Append(const Chunk& where, uint32_t n, const uint32_t* eachSize, uint32_t oneSize,
                         uint32_t dur, bool sync) {
  if (n == 0) return;
  const bool uniform = eachSize == nullptr;
  // The first batch decides whether the table can work with one size. A oneSize of 0 leaves
  // constantSize at 0, which means that sizes are kept per sample.
  if (count == 0 && uniform && sizes.empty()) constantSize = oneSize;
  // A batch with another size ends the one-size form, so the samples already there get explicit
  // entries. Three samples of 4 bytes followed by one of 6 give sizes {4, 4, 4} here, and the 6 is
  // added below.
  if (constantSize && (!uniform || oneSize != constantSize)) {
    sizes.assign(count, constantSize);
    offsets.resize(count);
    // OffsetOf must still compute from constantSize here; with it cleared, it would read the very
    // entries being filled. That is why the reset comes after the loop.
    for (uint32_t i = 0; i < count; ++i) offsets[i] = OffsetOf(i);
    constantSize = 0;
  }
  bool extend = false;
  if (!chunks.empty()) {
    const Chunk& last = chunks.back();
    const uint32_t end = last.firstSample + last.count;
    // End of the last chunk's bytes, from the arithmetic form or from its last sample's own entry.
    const int64_t lastEnd = constantSize ? last.offset + int64_t(last.count) * constantSize
                                         : offsets[end - 1] + sizes[end - 1];
    // The batch joins the last chunk only if it has the same data reference, description and store
    // and begins where that chunk's bytes end. A chunk at 1000 with 10 samples of 4 bytes ends at
    // 1040, so a batch at 1040 extends it and one at 1050 starts a new chunk.
    extend = last.dataRef == where.dataRef && last.desc == where.desc && last.pending == where.pending &&
             lastEnd == where.offset;
  }
  if (!extend) {
    Chunk c = where;
    c.firstSample = count;
    // The new chunk starts empty because the shared step after the loop adds n to whichever chunk
    // is last.
    c.count = 0;
    chunks.push_back(c);
  }
  Chunk& c = chunks.back();
  int64_t at = where.offset;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t s = uniform ? oneSize : eachSize[i];
    if (!constantSize) {
      sizes.push_back(s);
      offsets.push_back(at);
    }
    at += s;
  }
  c.count += n;
  if (!sync) {
    // While allSync holds, no list is kept. The first batch that is not sync writes out the
    // earlier samples and leaves itself out: after three sync samples the list becomes {1, 2, 3}.
    if (allSync) {
      allSync = false;
      syncSamples.clear();
      for (uint32_t i = 0; i < count; ++i) syncSamples.push_back(i + 1);
    }
  } else if (!allSync) {
    for (uint32_t i = 0; i < n; ++i) syncSamples.push_back(count + i + 1);
  }
  // A batch of equal duration only lengthens the last run. runFirst and runTime hold starts, so
  // they need no change in that case.
  if (!runs.empty() && runs.back().duration == dur) runs.back().count += n;
  else {
    runs.push_back({n, dur});
    // count and duration still exclude this batch, so they are the new run's first sample and
    // start time.
    runFirst.push_back(count);
    runTime.push_back(duration);
  }
  count += n;
  duration += int64_t(n) * dur;
}

// Recomputes what can be derived: run starts, count and duration from runs, then offsets from
// chunks and sizes. Append keeps these in step by itself; call this after filling runs, chunks or
// sizes directly, or the lookups will search stale tables.
void SampleTable::Rebuild() {
  runFirst.clear();
  runTime.clear();
  uint32_t first = 0;
  int64_t time = 0;
  for (const TimeRun& r : runs) {
    runFirst.push_back(first);
    runTime.push_back(time);
    first += r.count;
    time += int64_t(r.count) * r.duration;
  }
  duration = time;
  count = first;
  // Without a constant size, sizes must already have an entry for each sample that a chunk covers.
  if (!constantSize) {
    offsets.assign(count, 0);
    for (const Chunk& c : chunks) {
      int64_t at = c.offset;
      // The second bound stops a chunk that claims more samples than the runs add up to from
      // writing past offsets.
      for (uint32_t i = c.firstSample; i < c.firstSample + c.count && i < count; ++i) {
        offsets[i] = at;
        at += sizes[i];
      }
    }
  }
}

uint64_t NextMediaId() {
  // Two threads creating media at once must not read the same number.
  std::lock_guard<std::mutex> g(gIdLock);
  return gNextMediaId++;
}

// The caller owns the record. It is not yet in the live set; NewMovie does that step.
MovieRecord* NewMovieRecord() {
  auto* m = new MovieRecord;
  // The matrix is nine 32-bit words, 36 bytes.
  memcpy(m->matrix, kIdentityMatrix, 36);
  m->timeBase = NewTimeBase();
  return m;
}

// Copies a track's settings, references and user data, but neither its media nor its edits, so the
// copy has zero duration. The id is kept, which keeps references by id valid among tracks copied
// together. The copy points to movie but is not added to its track list; the caller does that.
std::unique_ptr<TrackRecord> CopyTrackShell(const TrackRecord& from, MovieRecord* movie) {
  auto n = std::make_unique<TrackRecord>();
  n->movie = movie;
  n->id = from.id;
  n->enabled = from.enabled;
  n->width = from.width, n->height = from.height;
  n->volume = from.volume, n->layer = from.layer, n->alternateGroup = from.alternateGroup;
  memcpy(n->matrix, from.matrix, 36);
  n->references = from.references;
  n->userData = from.userData;
  return n;
}

// Creates the media and hands ownership to the track. The data reference list is left for the
// caller to fill, as NewTrackMedia does.
Media NewMediaRecord(Track track, OSType type, TimeScale scale) {
  auto media = std::make_unique<MediaRecord>();
  media->track = track;
  media->type = type;
  media->scale = scale;
  // The handler points back to its record. The address stays right when the unique_ptr moves into
  // the track, because the record itself does not move.
  media->handler.media = media.get();
  media->id = NextMediaId();
  if (type == TimeCodeMediaType) media->tcFlags = tcdfShowTimeCode;
  switch (type) {
    case VideoMediaType: media->handlerName = "Video Media Handler"; break;
    case SoundMediaType: media->handlerName = "Sound Media Handler"; break;
    case TimeCodeMediaType: media->handlerName = "Time Code Media Handler"; break;
    case ClosedCaptionMediaType: media->handlerName = "Closed Caption Media Handler"; break;
    default: media->handlerName = "Media Handler"; break;
  }
  // This destroys a media the track already had, along with pointers to it.
  track->media = std::move(media);
  return track->media.get();
}

}  // namespace vyxmov

// The sum of the edits in the movie's time scale, empty edits included.
int64_t TrackRecord::Duration() const {
  int64_t d = 0;
  for (const Edit& e : edits) d += e.duration;
  return d;
}

namespace {

// Guards the set in LiveMovies; each user of the set takes it first.
std::mutex gMoviesLock;
std::set<Movie>& LiveMovies() {
  // Allocated once and not destroyed at exit, so code that runs during static destruction can
  // still use the set.
  static auto* movies = new std::set<Movie>;
  return *movies;
}

// Gives one spelling per file, since data references and the open storage are matched by comparing
// path strings.
std::string NormalizePath(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  // realpath fails for a file that doesn't exist yet, so its directory is resolved instead and the
  // name is put back. If /a/b exists and no links are involved, /a/b/../new.mov becomes
  // /a/new.mov.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  if (realpath(dir.c_str(), buffer)) {
    std::string out = buffer;
    // The root directory already ends in a slash; other resolved directories do not.
    if (out.empty() || out.back() != '/') out += '/';
    return out + path.substr(slash + 1);
  }
  return path;
}

// Stores the path with its terminating zero. The caller owns the handle, and null means that
// memory ran out.
Handle PathHandle(const std::string& path) {
  Handle h = NewHandle(Size(path.size() + 1));
  if (h) memcpy(h->data, path.c_str(), path.size() + 1);
  return h;
}

std::string PathOf(Handle dataRef) {
  if (dataRef == nullptr || dataRef->size <= 0) return std::string();
  // The handle's size bounds the scan, so a path without a terminating zero is read to the end of
  // the handle and no further.
  return std::string(dataRef->data, strnlen(dataRef->data, size_t(dataRef->size)));
}

// Indexes are one-based, so index 1 is tracks[0]. Out of range gives null without recording an
// error; GetMovieIndTrack adds that.
Track TrackOf(Movie m, long index) {
  if (m == nullptr || index < 1 || size_t(index) > m->tracks.size()) return nullptr;
  return m->tracks[size_t(index - 1)].get();
}

bool IsVisual(OSType type) { return type == VideoMediaType || type == MPEGMediaType; }

// Answers for three characteristics; another one gives false. An MPEG media counts as visual and
// as an MPEG track, but not as audible.
bool HasCharacteristic(const MediaRecord& media, OSType c) {
  if (c == VisualMediaCharacteristic) return IsVisual(media.type);
  if (c == AudioMediaCharacteristic) return media.type == SoundMediaType;
  if (c == kCharacteristicIsAnMPEGTrack) return media.type == MPEGMediaType;
  return false;
}

}  // namespace

// --- Start-up and errors -------------------------------------------------------------------

OSErr EnterMovies() {
  // Clears the latest error only; a sticky error stays until ClearMoviesStickyError.
  SetError(noErr);
  return noErr;
}
void ExitMovies() {}
OSErr GetMoviesError() { return tError; }
OSErr GetMoviesStickyError() { return tSticky; }
void ClearMoviesStickyError() { tSticky = noErr; }

// --- Data references -----------------------------------------------------------------------

OSErr VyxNewDataReferenceFromPath(const char* path, Handle* outDataRef, OSType* outDataRefType) {
  // Cleared before the checks, so a failing call leaves null and not an old handle.
  if (outDataRef) *outDataRef = nullptr;
  // Relative paths are refused, because their meaning would change with the working directory.
  if (path == nullptr || path[0] != '/' || outDataRef == nullptr) return Fail(paramErr);
  *outDataRef = PathHandle(NormalizePath(path));
  if (*outDataRef == nullptr) return Fail(memFullErr);
  if (outDataRefType) *outDataRefType = AliasDataHandlerSubType;
  return Fail(noErr);
}

OSErr QTNewDataReferenceFromFullPathCFString(CFStringRef filePath, QTPathStyle, uint32_t, Handle* outDataRef,
                                             OSType* outDataRefType) {
  if (outDataRef) *outDataRef = nullptr;
  if (filePath == nullptr) return Fail(paramErr);
  // Room for the longest UTF-8 form: four bytes for each UTF-16 unit plus the terminator, so 10
  // units get 41 bytes.
  std::vector<char> buffer(size_t(CFStringGetLength(filePath)) * 4 + 1);
  if (!CFStringGetCString(filePath, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8))
    return Fail(paramErr);
  return VyxNewDataReferenceFromPath(buffer.data(), outDataRef, outDataRefType);
}

// Copies the file path out of an alias or URL reference; both kinds hold it as plain text in the
// handle. Returns false for other types, an empty path or a buffer that is too small.
bool VyxDataReferencePath(Handle dataRef, OSType dataRefType, char* buffer, size_t size) {
  if (dataRefType != AliasDataHandlerSubType && dataRefType != URLDataHandlerSubType) return false;
  std::string path = PathOf(dataRef);
  if (path.compare(0, 7, "file://") == 0) path.erase(0, 7);
  // size must exceed the length, as the terminating zero is copied too: a path of 10 characters
  // needs 11 bytes.
  if (path.empty() || buffer == nullptr || size <= path.size()) return false;
  memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}

namespace vyxmov {
// The path a data reference names, or empty.
std::string RefPath(Handle dataRef, OSType type) {
  char buffer[PATH_MAX + 8];
  // A path too long for the buffer comes back empty, just like a reference that names no file.
  if (!VyxDataReferencePath(dataRef, type, buffer, sizeof buffer)) return std::string();
  return buffer;
}
}  // namespace vyxmov

// --- Movies --------------------------------------------------------------------------------

Movie NewMovie(long) {
  // The argument is ignored. The movie is registered as live before the caller sees it, and it
  // must be released with DisposeMovie.
  Movie m = NewMovieRecord();
  {
    std::lock_guard<std::mutex> g(gMoviesLock);
    LiveMovies().insert(m);
  }
  SetError(noErr);
  return m;
}

namespace vyxmov {
void ForgetMovie(Movie m);
void ReleasePlayback(Movie m);
// Looks the address up without following it, so a pointer to a movie already disposed of can be
// asked about. The answer may be out of date once the lock is released.
bool IsLiveMovie(Movie m) {
  std::lock_guard<std::mutex> g(gMoviesLock);
  return LiveMovies().count(m) != 0;
}
// Returns a copy so that callers can walk it without holding the lock. The order is that of the
// pointers, not of creation.
std::vector<Movie> LiveMovieList() {
  std::lock_guard<std::mutex> g(gMoviesLock);
  return std::vector<Movie>(LiveMovies().begin(), LiveMovies().end());
}
}  // namespace vyxmov

// Order matters. The movie leaves the live set first so that new lists omit it, playback is
// released while the record is intact, and the storage forgets it before the memory goes. The
// tracks and their media die with the record.
void DisposeMovie(Movie movie) {
  if (movie == nullptr) return;
  {
    std::lock_guard<std::mutex> g(gMoviesLock);
    LiveMovies().erase(movie);
  }
  ReleasePlayback(movie);
  // The storage may by now belong to another movie, whose link must stay. The storage itself is
  // not closed here.
  if (movie->storage && movie->storage->movie == movie) movie->storage->movie = nullptr;
  delete movie;
}

TimeScale GetMovieTimeScale(Movie movie) { return movie ? movie->scale : 0; }

// Changes the units of the movie's times while keeping their real length. Going from 600 to 1200
// units a second turns an edit of 300 into 600. Calls with a null movie, a scale that is not
// positive or the present scale do nothing.
void SetMovieTimeScale(Movie movie, TimeScale scale) {
  if (movie == nullptr || scale <= 0 || scale == movie->scale) return;
  const TimeScale old = movie->scale;
  // Read while the old scale still applies, then converted and set again once the new one is in
  // place.
  const TimeValue now = GetMovieTime(movie, nullptr);
  for (auto& t : movie->tracks)
    for (TrackRecord::Edit& e : t->edits) e.duration = std::max<int64_t>(1, Scale(e.duration, scale, old));
  movie->selectionTime = TimeValue(Scale(movie->selectionTime, scale, old));
  movie->selectionDuration = TimeValue(Scale(movie->selectionDuration, scale, old));
  movie->scale = scale;
  SetTimeBaseValue(movie->timeBase, Scale(now, scale, old), scale);
  movie->changed = true;
}

// The longest track decides. The sum is 64-bit, so it is capped at 0x7FFFFFFF and doesn't wrap to
// a negative time; a movie without tracks has duration 0.
TimeValue GetMovieDuration(Movie movie) {
  if (movie == nullptr) return 0;
  int64_t d = 0;
  for (const auto& t : movie->tracks) d = std::max(d, t->Duration());
  return TimeValue(std::min<int64_t>(d, 0x7FFFFFFF));
}

Fixed GetMoviePreferredRate(Movie movie) { return movie ? movie->preferredRate : 0; }
void SetMoviePreferredRate(Movie movie, Fixed rate) {
  if (movie) movie->preferredRate = rate;
}

void GetMovieSelection(Movie movie, TimeValue* selectionTime, TimeValue* selectionDuration) {
  if (selectionTime) *selectionTime = movie ? movie->selectionTime : 0;
  if (selectionDuration) *selectionDuration = movie ? movie->selectionDuration : 0;
}

void SetMovieSelection(Movie movie, TimeValue selectionTime, TimeValue selectionDuration) {
  if (movie == nullptr) return;
  const TimeValue d = GetMovieDuration(movie);
  // A negative duration selects backwards from the start: 100 with -30 becomes 70 with 30.
  if (selectionDuration < 0) {
    selectionTime += selectionDuration;
    selectionDuration = -selectionDuration;
  }
  // The start is clamped first, so the room left after it can't be negative. In a movie of 100, a
  // start of 90 with a duration of 50 becomes 90 with 10, and a start of 150 becomes an empty
  // selection at 100.
  selectionTime = std::clamp(selectionTime, 0, d);
  selectionDuration = std::min(selectionDuration, d - selectionTime);
  movie->selectionTime = selectionTime;
  movie->selectionDuration = selectionDuration;
}

void SetMovieActiveSegment(Movie movie, TimeValue startTime, TimeValue duration) {
  if (movie == nullptr) return;
  // A negative start means that no segment is set. It is stored as -1 with duration 0, the same
  // pair that GetMovieActiveSegment gives for a null movie.
  movie->segmentStart = startTime < 0 ? -1 : startTime;
  movie->segmentDuration = startTime < 0 ? 0 : std::max(duration, 0);
}

void GetMovieActiveSegment(Movie movie, TimeValue* startTime, TimeValue* duration) {
  if (startTime) *startTime = movie ? movie->segmentStart : -1;
  if (duration) *duration = movie ? movie->segmentDuration : 0;
}

namespace {

// The natural box: the largest visual track.
Rect NaturalBox(Movie movie) {
  Rect r{0, 0, 0, 0};
  for (const auto& t : movie->tracks) {
    if (!t->media || !IsVisual(t->media->type)) continue;
    // Width and height are maximised separately, so the box need not match a single track: 640 by
    // 360 and 480 by 480 give 640 by 480. Track sizes are 16.16 fixed point, and the shift drops
    // the fraction.
    r.right = std::max<int16_t>(r.right, int16_t(t->width >> 16));
    r.bottom = std::max<int16_t>(r.bottom, int16_t(t->height >> 16));
  }
  return r;
}

int32_t MatrixWord(const uint8_t* m, int i) { return int32_t(Get32(m + 4 * i)); }
// Matrix words are stored with the high byte first whatever the processor's order, so 65536 is
// written as the bytes 0, 1, 0, 0.
void SetMatrixWord(uint8_t* m, int i, int32_t v) {
  for (int k = 0; k < 4; ++k) m[4 * i + k] = uint8_t(uint32_t(v) >> (24 - 8 * k));
}

}  // namespace

void GetMovieNaturalBoundsRect(Movie movie, Rect* naturalBounds) {
  if (naturalBounds) *naturalBounds = movie ? NaturalBox(movie) : Rect{0, 0, 0, 0};
}

// The box is the natural box through the movie matrix's scale and offset.
void GetMovieBox(Movie movie, Rect* boxRect) {
  if (boxRect == nullptr) return;
  *boxRect = Rect{0, 0, 0, 0};
  if (movie == nullptr) return;
  const Rect n = NaturalBox(movie);
  // Words 0 and 4 scale x and y, and words 6 and 7 move them, each used as 16.16 fixed point. The
  // products are 64-bit because a width times a scale can pass 32 bits.
  const int64_t a = MatrixWord(movie->matrix, 0), d = MatrixWord(movie->matrix, 4);
  const int64_t tx = MatrixWord(movie->matrix, 6), ty = MatrixWord(movie->matrix, 7);
  boxRect->left = int16_t(tx >> 16);
  boxRect->top = int16_t(ty >> 16);
  // Adding 0x8000 rounds to nearest, which undoes the truncation in SetMovieBox. Fitting a width
  // of 300 into 100 stores 21845; 300 * 21845 is 6553500, which a bare shift would turn into 99,
  // and rounding gives back 100.
  boxRect->right = int16_t(boxRect->left + ((int64_t(n.right - n.left) * a + 0x8000) >> 16));
  boxRect->bottom = int16_t(boxRect->top + ((int64_t(n.bottom - n.top) * d + 0x8000) >> 16));
}

void SetMovieBox(Movie movie, const Rect* boxRect) {
  if (movie == nullptr || boxRect == nullptr) return;
  const Rect n = NaturalBox(movie);
  const int w = n.right - n.left, h = n.bottom - n.top;
  // Starting from the identity discards earlier scaling, rotation or skew, so repeated calls don't
  // build up.
  memcpy(movie->matrix, kIdentityMatrix, 36);
  // A movie with no visual width keeps a scale of 1, which avoids dividing by zero; the height is
  // treated alike.
  if (w > 0) SetMatrixWord(movie->matrix, 0, int32_t((int64_t(boxRect->right - boxRect->left) << 16) / w));
  if (h > 0) SetMatrixWord(movie->matrix, 4, int32_t((int64_t(boxRect->bottom - boxRect->top) << 16) / h));
  // Multiplied instead of shifted because left can be negative.
  SetMatrixWord(movie->matrix, 6, int32_t(boxRect->left) * 65536);
  SetMatrixWord(movie->matrix, 7, int32_t(boxRect->top) * 65536);
}

Boolean HasMovieChanged(Movie movie) { return movie && movie->changed; }
void ClearMovieChanged(Movie movie) {
  if (movie) movie->changed = false;
}

long GetMovieTrackCount(Movie movie) { return movie ? long(movie->tracks.size()) : 0; }
Track GetMovieIndTrack(Movie movie, long index) {
  Track t = TrackOf(movie, index);
  // A valid index also resets the latest error to noErr.
  SetError(t ? OSErr(noErr) : OSErr(badTrackIndex));
  return t;
}

// index counts matching tracks, not positions: with video, sound and video tracks, index 2 for
// video gives the third track. trackType is read as a characteristic or as a media type, depending
// on flags. A miss returns null and records no error.
Track GetMovieIndTrackType(Movie movie, long index, OSType trackType, long flags) {
  if (movie == nullptr || index < 1) return nullptr;
  long seen = 0;
  for (const auto& t : movie->tracks) {
    if (!t->media) continue;
    if ((flags & movieTrackEnabledOnly) && !t->enabled) continue;
    bool match = false;
    if (flags & movieTrackCharacteristic) match = HasCharacteristic(*t->media, trackType);
    else match = t->media->type == trackType;
    // The count must rise only on a match, so match is tested first.
    if (match && ++seen == index) return t.get();
  }
  return nullptr;
}

// Looks up by id, which stays with a track when others are removed, unlike its index. Success
// leaves the recorded error untouched.
Track GetMovieTrack(Movie movie, long trackID) {
  if (movie == nullptr) return nullptr;
  for (const auto& t : movie->tracks)
    if (long(t->id) == trackID) return t.get();
  SetError(trackIDNotFound);
  return nullptr;
}

// Points into the movie record. It lasts as long as the movie and must not go to DisposeUserData,
// which would delete it.
UserData GetMovieUserData(Movie movie) { return movie ? &movie->userData : nullptr; }

// The handle returned is a new one that the caller must dispose of.
OSErr GetMovieDefaultDataRef(Movie movie, Handle* outDataRef, OSType* outDataRefType) {
  if (outDataRef) *outDataRef = nullptr;
  if (movie == nullptr || outDataRef == nullptr) return Fail(paramErr);
  if (!movie->hasDefault) return Fail(noDefaultDataRef);
  *outDataRef = PathHandle(movie->defaultRef.path);
  if (outDataRefType) *outDataRefType = movie->defaultRef.type;
  return Fail(*outDataRef ? OSErr(noErr) : OSErr(memFullErr));
}

OSErr SetMovieDefaultDataRef(Movie movie, Handle dataRef, OSType dataRefType) {
  if (movie == nullptr) return Fail(paramErr);
  const std::string path = RefPath(dataRef, dataRefType);
  if (path.empty()) return Fail(invalidDataRef);
  movie->hasDefault = true;
  // Used by NewTrackMedia for media made later without a data reference; existing media keep
  // theirs.
  movie->defaultRef = DataRef{dataRefType, path, {}};
  return Fail(noErr);
}

// --- Tracks ----------------------------------------------------------------------------------

Track NewMovieTrack(Movie movie, Fixed width, Fixed height, int16_t trackVolume) {
  if (movie == nullptr) {
    SetError(invalidMovie);
    return nullptr;
  }
  auto t = std::make_unique<TrackRecord>();
  t->movie = movie;
  // The new id is above nextTrackId - 1 and above each id in use, even if tracks came in with ids
  // of their own. With nextTrackId at 3 and a track 7 present, the new track gets 8 and the next
  // number is 9.
  uint32_t id = movie->nextTrackId;
  for (const auto& other : movie->tracks) id = std::max(id, other->id + 1);
  t->id = id;
  movie->nextTrackId = id + 1;
  t->width = width;
  t->height = height;
  t->volume = trackVolume;
  memcpy(t->matrix, kIdentityMatrix, 36);
  movie->tracks.push_back(std::move(t));
  movie->changed = true;
  SetError(noErr);
  // Tracks are held through unique_ptr, so this pointer stays good when the vector grows. The
  // track has no media or edits yet, so its duration is 0.
  return movie->tracks.back().get();
}

void DisposeMovieTrack(Track track) {
  if (track == nullptr) return;
  Movie m = track->movie;
  // References to the track become 0 and are not erased, so the one-based indexes of the other
  // references don't move. This has to come before the erase, which destroys the track and its id.
  for (auto& other : m->tracks)
    for (auto& kv : other->references)
      for (uint32_t& id : kv.second)
        if (id == track->id) id = 0;
  m->tracks.erase(std::remove_if(m->tracks.begin(), m->tracks.end(),
                                 [&](const std::unique_ptr<TrackRecord>& t) { return t.get() == track; }),
                  m->tracks.end());
  m->changed = true;
}

Movie GetTrackMovie(Track track) { return track ? track->movie : nullptr; }
Media GetTrackMedia(Track track) { return track ? track->media.get() : nullptr; }
long GetTrackID(Track track) { return track ? long(track->id) : 0; }
TimeValue GetTrackDuration(Track track) {
  return track ? TimeValue(std::min<int64_t>(track->Duration(), 0x7FFFFFFF)) : 0;
}
TimeValue GetTrackOffset(Track track) {
  if (track == nullptr) return 0;
  int64_t t = 0;
  for (const TrackRecord::Edit& e : track->edits) {
    // A negative mediaTime marks an empty edit, so the offset is the length of the empty edits
    // before the first real one. Empty edits of 300 and 100 followed by media give 400; a track
    // with nothing but empty edits gives its whole length.
    if (e.mediaTime >= 0) break;
    t += e.duration;
  }
  return TimeValue(t);
}
void SetTrackEnabled(Track track, Boolean isEnabled) {
  // The conversion to bool lets each nonzero Boolean count as on, so setting the same state again
  // doesn't mark the movie as changed.
  if (track && track->enabled != bool(isEnabled)) {
    track->enabled = isEnabled;
    track->movie->changed = true;
  }
}
Boolean GetTrackEnabled(Track track) { return track && track->enabled; }
void GetTrackDimensions(Track track, Fixed* width, Fixed* height) {
  if (width) *width = track ? track->width : 0;
  if (height) *height = track ? track->height : 0;
}
void SetTrackDimensions(Track track, Fixed width, Fixed height) {
  if (track) track->width = width, track->height = height;
}
int16_t GetTrackVolume(Track track) { return track ? track->volume : 0; }
void SetTrackVolume(Track track, int16_t volume) {
  if (track) track->volume = volume;
}
int16_t GetTrackLayer(Track track) { return track ? track->layer : 0; }
void SetTrackLayer(Track track, int16_t layer) {
  if (track) track->layer = layer;
}
UserData GetTrackUserData(Track track) { return track ? &track->userData : nullptr; }

// Records that theTrack refers to refTrack and gives back the one-based index of the entry.
OSErr AddTrackReference(Track theTrack, Track refTrack, OSType refType, long* addedIndex) {
  if (addedIndex) *addedIndex = 0;
  if (theTrack == nullptr || refTrack == nullptr) return Fail(invalidTrack);
  // References are stored as track ids, which are distinct only within one movie.
  if (theTrack->movie != refTrack->movie) return Fail(trackNotInMovie);
  std::vector<uint32_t>& ids = theTrack->references[refType];
  // A reference already present is reused, and the movie is then not marked as changed.
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == refTrack->id) {
      if (addedIndex) *addedIndex = long(i + 1);
      return Fail(noErr);
    }
  ids.push_back(refTrack->id);
  if (addedIndex) *addedIndex = long(ids.size());
  theTrack->movie->changed = true;
  return Fail(noErr);
}

OSErr DeleteTrackReference(Track theTrack, OSType refType, long index) {
  if (theTrack == nullptr) return Fail(invalidTrack);
  auto it = theTrack->references.find(refType);
  if (it == theTrack->references.end() || index < 1 || size_t(index) > it->second.size()) return Fail(badTrackIndex);
  // The slot is emptied but kept, so later references keep their indexes. GetTrackReferenceCount
  // still counts it, and GetTrackReference gives null for it.
  it->second[size_t(index - 1)] = 0;
  theTrack->movie->changed = true;
  return Fail(noErr);
}

Track GetTrackReference(Track theTrack, OSType refType, long index) {
  if (theTrack == nullptr) return nullptr;
  auto it = theTrack->references.find(refType);
  if (it == theTrack->references.end() || index < 1 || size_t(index) > it->second.size()) return nullptr;
  // The id is resolved at each call, so a track that has gone yields null and not a stale pointer.
  // An id of 0 is an emptied slot.
  const uint32_t id = it->second[size_t(index - 1)];
  for (const auto& t : theTrack->movie->tracks)
    if (id != 0 && t->id == id) return t.get();
  return nullptr;
}

long GetTrackReferenceCount(Track theTrack, OSType refType) {
  if (theTrack == nullptr) return 0;
  auto it = theTrack->references.find(refType);
  return it == theTrack->references.end() ? 0 : long(it->second.size());
}

// --- Media -----------------------------------------------------------------------------------

Media NewTrackMedia(Track track, OSType mediaType, TimeScale timeScale, Handle dataRef, OSType dataRefType) {
  if (track == nullptr) {
    SetError(invalidTrack);
    return nullptr;
  }
  // A track holds one media. A second is refused here because NewMediaRecord would destroy the
  // first.
  if (timeScale <= 0 || track->media) {
    SetError(timeScale <= 0 ? OSErr(paramErr) : OSErr(invalidMedia));
    return nullptr;
  }
  DataRef ref;
  if (dataRef != nullptr) {
    ref.type = dataRefType;
    ref.path = RefPath(dataRef, dataRefType);
    // A handle reference may have no path, since its samples are kept in memory. Other types must
    // name a file.
    if (ref.path.empty() && dataRefType != HandleDataHandlerSubType) {
      SetError(invalidDataRef);
      return nullptr;
    }
  } else if (track->movie->hasDefault) {
    ref = track->movie->defaultRef;
    // Pending bytes belong to one media's data reference, so the copy starts without them.
    ref.pending.clear();
  } else {
    // With neither a reference nor a movie default, samples go to memory: StoreBytes adds to the
    // pending bytes when the path is empty.
    ref.type = HandleDataHandlerSubType;
  }
  Media media = NewMediaRecord(track, mediaType, timeScale);
  // This becomes data reference 1, the one DataRefOfDescription falls back to when a description
  // names none.
  media->dataRefs.push_back(ref);
  track->movie->changed = true;
  SetError(noErr);
  return media;
}

void DisposeTrackMedia(Media media) {
  // Deletes the record, so the media pointer and its handler are invalid afterwards. The track
  // stays.
  if (media && media->track) {
    media->track->media.reset();
  }
}

Track GetMediaTrack(Media media) { return media ? media->track : nullptr; }
TimeScale GetMediaTimeScale(Media media) { return media ? media->scale : 0; }
void SetMediaTimeScale(Media media, TimeScale timeScale) {
  // Sample durations are stored in this scale, so it can change only while there are no samples.
  if (media && timeScale > 0 && media->table.count == 0) media->scale = timeScale;
}
TimeValue GetMediaDuration(Media media) {
  // Capped at 0x7FFFFFFF for the 32-bit type; GetMediaDisplayDuration gives the full value.
  return media ? TimeValue(std::min<int64_t>(media->table.duration, 0x7FFFFFFF)) : 0;
}
TimeValue64 GetMediaDisplayDuration(Media media) { return media ? media->table.duration : 0; }
long GetMediaSampleCount(Media media) { return media ? long(media->table.count) : 0; }
MediaHandler GetMediaHandler(Media media) { return media ? &media->handler : nullptr; }
Media VyxMediaOfHandler(MediaHandler mh) { return mh ? mh->media : nullptr; }
UserData GetMediaUserData(Media media) { return media ? &media->userData : nullptr; }

void GetMediaHandlerDescription(Media media, OSType* mediaType, Str255 creatorName, OSType* creatorManufacturer) {
  if (mediaType) *mediaType = media ? media->type : 0;
  if (creatorManufacturer) *creatorManufacturer = media ? VyxFourCC("appl") : 0;
  if (creatorName) {
    const std::string name = media ? media->handlerName : std::string();
    // A Pascal string: one length byte, then up to 255 characters and no terminator. "Video Media
    // Handler" is stored as 19 and its 19 characters.
    const size_t n = std::min<size_t>(name.size(), 255);
    creatorName[0] = uint8_t(n);
    memcpy(creatorName + 1, name.data(), n);
  }
}

long GetMediaSampleDescriptionCount(Media media) { return media ? long(media->descs.size()) : 0; }

// Returns nothing, so the outcome is reported through SetError on each path. GetMediaSample
// depends on that when it reads GetMoviesError after the call.
void GetMediaSampleDescription(Media media, long index, SampleDescriptionHandle descH) {
  if (media == nullptr || descH == nullptr || index < 1 || size_t(index) > media->descs.size()) {
    SetError(invalidSampleDescIndex);
    return;
  }
  const std::vector<uint8_t>& d = media->descs[size_t(index - 1)];
  SetHandleSize(descH, Size(d.size()));
  // The size is read back to learn whether the handle could be resized; copying without this check
  // could write past it.
  if (GetHandleSize(descH) != Size(d.size())) {
    SetError(memFullErr);
    return;
  }
  memcpy(descH->data, d.data(), d.size());
  SetError(noErr);
}

namespace {
std::vector<uint8_t> DescBytes(SampleDescriptionHandle h) {
  // An empty result means that there is no usable description. The Add functions then reuse the
  // media's last one.
  if (h == nullptr || h->size < Size(sizeof(SampleDescription))) return {};
  std::vector<uint8_t> d(h->data, h->data + h->size);
  const int32_t size = int32_t(d.size());
  // The first four bytes are replaced by the real length. Descriptions are compared byte by byte,
  // so a caller's wrong size field would otherwise make equal ones look different.
  memcpy(d.data(), &size, 4);
  return d;
}
}  // namespace

OSErr SetMediaSampleDescription(Media media, long index, SampleDescriptionHandle descH) {
  if (media == nullptr || index < 1 || size_t(index) > media->descs.size()) return Fail(invalidSampleDescIndex);
  std::vector<uint8_t> d = DescBytes(descH);
  if (d.empty()) return Fail(invalidSampleDescription);
  // Replaced in place, so chunks that carry this index take on the new description.
  media->descs[size_t(index - 1)] = std::move(d);
  media->track->movie->changed = true;
  return Fail(noErr);
}

OSErr AddMediaDataRef(Media media, int16_t* index, Handle dataRef, OSType dataRefType) {
  if (index) *index = -1;
  if (media == nullptr) return Fail(invalidMedia);
  const std::string path = RefPath(dataRef, dataRefType);
  if (path.empty()) return Fail(invalidDataRef);
  // The comparison is by path alone, so adding a known file under another type gives the existing
  // index.
  for (size_t i = 0; i < media->dataRefs.size(); ++i)
    if (media->dataRefs[i].path == path) {
      if (index) *index = int16_t(i + 1);
      return Fail(noErr);
    }
  // Indexes are returned as int16_t, whose largest value is 0x7FFF.
  if (media->dataRefs.size() >= 0x7FFF) return Fail(badDataRefIndex);
  media->dataRefs.push_back(DataRef{dataRefType, path, {}});
  if (index) *index = int16_t(media->dataRefs.size());
  media->track->movie->changed = true;
  return Fail(noErr);
}

OSErr GetMediaDataRef(Media media, int16_t index, Handle* dataRef, OSType* dataRefType, long* dataRefAttributes) {
  if (dataRef) *dataRef = nullptr;
  if (media == nullptr) return Fail(invalidMedia);
  if (index < 1 || size_t(index) > media->dataRefs.size()) return Fail(badDataRefIndex);
  const DataRef& ref = media->dataRefs[size_t(index - 1)];
  // A new handle with a copy of the path, which the caller must dispose of. It holds an empty
  // string for a reference kept in memory.
  if (dataRef) *dataRef = PathHandle(ref.path);
  if (dataRefType) *dataRefType = ref.type;
  if (dataRefAttributes) *dataRefAttributes = ref.path.empty() ? 0 : 1;
  return Fail(noErr);
}

OSErr GetMediaDataRefCount(Media media, int16_t* count) {
  if (count) *count = media ? int16_t(media->dataRefs.size()) : 0;
  return Fail(media ? OSErr(noErr) : OSErr(invalidMedia));
}

OSErr BeginMediaEdits(Media media) {
  if (media == nullptr) return Fail(invalidMedia);
  // Edits nest by counting, so each Begin needs its own End.
  ++media->edits;
  return Fail(noErr);
}

OSErr EndMediaEdits(Media media) {
  if (media == nullptr) return Fail(invalidMedia);
  // An End without a Begin is accepted and leaves the count at 0.
  if (media->edits > 0) --media->edits;
  return Fail(noErr);
}

namespace vyxmov {

// The description's index among the media's (added when new).
long DescriptionIndex(MediaRecord& media, const std::vector<uint8_t>& d) {
  // Equality covers all bytes, so one changed field makes a new description. Indexes are one-based
  // and entries are only added here, so indexes held by chunks stay right.
  for (size_t i = 0; i < media.descs.size(); ++i)
    if (media.descs[i] == d) return long(i + 1);
  media.descs.push_back(d);
  return long(media.descs.size());
}

// The data reference index is the 16-bit value at byte 14, in the processor's own order, so d must
// have at least 16 bytes. Zero or a negative value selects reference 1.
int DataRefOfDescription(const std::vector<uint8_t>& d) {
  int16_t index;
  memcpy(&index, d.data() + 14, 2);
  return index <= 0 ? 1 : index;
}

// Writes bytes where samples of a data reference go: into the open storage
// when it is that file, else into the data reference's pending bytes.
bool StoreBytes(Movie movie, DataRef& ref, const uint8_t* bytes, size_t size, int64_t* offset, bool* pending) {
  DataHandlerRecord* dh = movie->storage;
  // Direct writing needs an open, writable storage with the very path of the reference. A
  // reference without a path can't match.
  if (dh && dh->writable && dh->fd >= 0 && !ref.path.empty() && ref.path == dh->path) {
    size_t done = 0;
    // pwrite may take only part of the bytes, so the loop continues from where it stopped.
    while (done < size) {
      const ssize_t n = pwrite(dh->fd, bytes + done, size - done, off_t(dh->end + int64_t(done)));
      if (n <= 0) return false;
      done += size_t(n);
    }
    *offset = dh->end;
    *pending = false;
    // The end moves only after the whole write. A failed write leaves it where it was, and the
    // next one starts there again. Storing 40 bytes at end 1000 gives offset 1000 and end 1040, so
    // the next batch can extend the same chunk.
    dh->end += int64_t(size);
    return true;
  }
  *offset = int64_t(ref.pending.size());
  *pending = true;
  // The offset handed back counts from the start of these bytes, not of a file, so the chunk must
  // keep the pending flag with it.
  ref.pending.insert(ref.pending.end(), bytes, bytes + size);
  return true;
}

// Reads size bytes of a sample store.
bool SampleFits(const MediaRecord& media, const Chunk& chunk, int64_t offset, uint64_t size) {
  // Checks the range and reads nothing. Callers use it before they allocate, so that a wrong size
  // in the table is refused before a large buffer is made for it.
  if (chunk.dataRef < 1 || chunk.dataRef > media.dataRefs.size() || offset < 0) return false;
  const DataRef& ref = media.dataRefs[chunk.dataRef - 1];
  if (chunk.pending) return uint64_t(offset) + size <= ref.pending.size();
  struct stat st;
  // Asks for the file's present size, since the file may have been cut short or removed after the
  // samples were added.
  return !ref.path.empty() && stat(ref.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         uint64_t(offset) + size <= uint64_t(st.st_size);
}

// Fills out completely or returns false, in which case out may be partly written. It repeats the
// range checks because the file can change after SampleFits.
bool LoadBytes(const MediaRecord& media, const Chunk& chunk, int64_t offset, uint8_t* out, size_t size) {
  if (chunk.dataRef < 1 || chunk.dataRef > media.dataRefs.size()) return false;
  const DataRef& ref = media.dataRefs[chunk.dataRef - 1];
  if (chunk.pending) {
    if (offset < 0 || uint64_t(offset) + size > ref.pending.size()) return false;
    memcpy(out, ref.pending.data() + offset, size);
    return true;
  }
  if (ref.path.empty() || offset < 0) return false;
  // Only regular files are read: a data reference may name anything.
  struct stat st;
  if (stat(ref.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(offset) + size > uint64_t(st.st_size))
    return false;
  // The path may name something else by the time it is opened. O_NONBLOCK keeps the open from
  // waiting on a pipe, and O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = open(ref.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, out + done, size - done, off_t(offset + int64_t(done)));
    // An error or an early end of file stops the loop, and the comparison of done with size then
    // reports the failure.
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
  return done == size;
}

}  // namespace vyxmov

// Copies sample bytes out of a handle and adds them at the end of the media. The handle stays the
// caller's. The track's edits are not touched, so the track's duration does not grow.
OSErr AddMediaSample(Media media, Handle dataIn, long inOffset, unsigned long size, TimeValue durationPerSample,
                     SampleDescriptionHandle sampleDescriptionH, long numberOfSamples, int16_t sampleFlags,
                     TimeValue* sampleTime) {
  if (sampleTime) *sampleTime = -1;
  if (media == nullptr) return Fail(invalidMedia);
  // The bytes must lie inside the handle and divide evenly among the samples: 100 bytes for 3
  // samples are refused.
  if (dataIn == nullptr || inOffset < 0 || numberOfSamples <= 0 || durationPerSample < 0 ||
      uint64_t(inOffset) + size > uint64_t(dataIn->size) || size % uint64_t(numberOfSamples) != 0)
    return Fail(paramErr);
  std::vector<uint8_t> d = DescBytes(sampleDescriptionH);
  if (d.empty()) {
    if (media->descs.empty()) return Fail(invalidSampleDescription);
    d = media->descs.back();
  }
  const long descIndex = DescriptionIndex(*media, d);
  // The description decides which data reference receives the bytes.
  const int refIndex = DataRefOfDescription(d);
  if (size_t(refIndex) > media->dataRefs.size()) return Fail(badDataRefIndex);
  DataRef& ref = media->dataRefs[size_t(refIndex - 1)];
  Chunk where;
  where.dataRef = uint16_t(refIndex);
  where.desc = uint16_t(descIndex);
  // The bytes are stored before the table is extended, so a failed write adds no samples.
  if (!StoreBytes(media->track->movie, ref, reinterpret_cast<const uint8_t*>(dataIn->data) + inOffset, size,
                  &where.offset, &where.pending))
    return Fail(writErr);
  // Read before Append, which moves the duration on. The old end is the start of the new samples.
  const TimeValue start = TimeValue(media->table.duration);
  // The samples share one size: 4096 bytes for 1024 samples give 4 each.
  media->table.Append(where, uint32_t(numberOfSamples), nullptr, uint32_t(size / uint64_t(numberOfSamples)),
                      uint32_t(durationPerSample), !(sampleFlags & mediaSampleNotSync));
  if (sampleTime) *sampleTime = start;
  media->track->movie->changed = true;
  return Fail(noErr);
}

// Adds samples whose bytes are already in the data reference's file. Nothing is read or copied,
// and the range is not compared with the file here; SampleFits does that when a sample is fetched.
OSErr AddMediaSampleReference(Media media, long dataOffset, unsigned long size, TimeValue durationPerSample,
                              SampleDescriptionHandle sampleDescriptionH, long numberOfSamples,
                              int16_t sampleFlags, TimeValue* sampleTime) {
  if (sampleTime) *sampleTime = -1;
  if (media == nullptr) return Fail(invalidMedia);
  if (dataOffset < 0 || numberOfSamples <= 0 || durationPerSample < 0 || size % uint64_t(numberOfSamples) != 0)
    return Fail(paramErr);
  // Without a description the media's last one is used, so the first call for a media must supply
  // one.
  std::vector<uint8_t> d = DescBytes(sampleDescriptionH);
  if (d.empty()) {
    if (media->descs.empty()) return Fail(invalidSampleDescription);
    d = media->descs.back();
  }
  const int refIndex = DataRefOfDescription(d);
  if (size_t(refIndex) > media->dataRefs.size()) return Fail(badDataRefIndex);
  Chunk where;
  where.dataRef = uint16_t(refIndex);
  where.desc = uint16_t(DescriptionIndex(*media, d));
  where.offset = dataOffset;
  const TimeValue start = TimeValue(media->table.duration);
  media->table.Append(where, uint32_t(numberOfSamples), nullptr, uint32_t(size / uint64_t(numberOfSamples)),
                      uint32_t(durationPerSample), !(sampleFlags & mediaSampleNotSync));
  if (sampleTime) *sampleTime = start;
  media->track->movie->changed = true;
  return Fail(noErr);
}

// Fetches one or more samples starting with the one that covers time. That sample comes whole even
// if time is in its middle, and sampleTime tells where it really starts.
OSErr GetMediaSample(Media media, Handle dataOut, long maxSizeToGrow, long* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample, SampleDescriptionHandle sampleDescriptionH,
                     long* sampleDescriptionIndex, long maxNumberOfSamples, long* numberOfSamples,
                     int16_t* sampleFlags) {
  if (size) *size = 0;
  if (numberOfSamples) *numberOfSamples = 0;
  if (media == nullptr) return Fail(invalidMedia);
  const SampleTable& t = media->table;
  if (time < 0 || int64_t(time) >= t.duration) return Fail(invalidTime);
  const uint32_t first = t.SampleAt(time);
  const Chunk* chunk = t.ChunkOf(first);
  if (chunk == nullptr) return Fail(invalidSampleTable);
  // The samples of one chunk, from the one at the time.
  uint32_t n = 1;
  // A batch stays within one chunk, whose samples lie back to back and share a description, so a
  // single read is enough. In a chunk of 5 samples starting at 10, a request from sample 12 yields
  // at most 10 + 5 - 12 = 3. A maximum of 0 or less still gives one sample.
  if (maxNumberOfSamples > 1) {
    const uint32_t left = chunk->firstSample + chunk->count - first;
    n = uint32_t(std::min<long>(maxNumberOfSamples, long(left)));
  }
  uint64_t bytes = 0;
  for (uint32_t i = first; i < first + n; ++i) bytes += t.SizeOf(i);
  // A null dataOut asks for the sizes and times without reading.
  if (dataOut) {
    // A limit of 0 or less means that there is no limit.
    if (maxSizeToGrow > 0 && bytes > uint64_t(maxSizeToGrow)) return Fail(maxSizeToGrowTooSmall);
    if (bytes > 0x7FFFFFFF) return Fail(memFullErr);
    // Checked before the handle is resized, so a range the store can't supply doesn't enlarge the
    // handle.
    if (!SampleFits(*media, *chunk, t.OffsetOf(first), bytes)) return Fail(readErr);
    SetHandleSize(dataOut, Size(bytes));
    if (GetHandleSize(dataOut) != Size(bytes)) return Fail(memFullErr);
    if (!LoadBytes(*media, *chunk, t.OffsetOf(first), reinterpret_cast<uint8_t*>(dataOut->data), size_t(bytes)))
      return Fail(readErr);
  }
  if (sampleDescriptionH) {
    GetMediaSampleDescription(media, chunk->desc, sampleDescriptionH);
    // The call above returns nothing, so its failure has to be picked up from the recorded error.
    if (GetMoviesError() != noErr) return GetMoviesError();
  }
  if (size) *size = long(bytes);
  if (sampleTime) *sampleTime = TimeValue(t.TimeOf(first));
  // Duration and sync flag are those of the first sample. A chunk can mix both, so they need not
  // hold for the rest of the batch.
  if (durationPerSample) *durationPerSample = TimeValue(t.DurationOf(first));
  if (sampleDescriptionIndex) *sampleDescriptionIndex = chunk->desc;
  if (numberOfSamples) *numberOfSamples = long(n);
  if (sampleFlags) *sampleFlags = t.IsSync(first) ? 0 : mediaSampleNotSync;
  return Fail(noErr);
}

void MediaTimeToSampleNum(Media media, TimeValue time, long* sampleNum, TimeValue* sampleTime,
                          TimeValue* sampleDuration) {
  // Results for a failed call: sample numbers start at 1 and times at 0, so 0 and -1 can't be
  // mistaken for real ones.
  if (sampleNum) *sampleNum = 0;
  if (sampleTime) *sampleTime = -1;
  if (sampleDuration) *sampleDuration = 0;
  if (media == nullptr || time < 0 || int64_t(time) >= media->table.duration) {
    SetError(media ? OSErr(invalidTime) : OSErr(invalidMedia));
    return;
  }
  // The range check above ensures that SampleAt returns a real sample and not count. With samples
  // of 10 by 100 and 5 by 200, time 1450 gives number 13, time 1400 and duration 200.
  const uint32_t n = media->table.SampleAt(time);
  if (sampleNum) *sampleNum = long(n + 1);
  if (sampleTime) *sampleTime = TimeValue(media->table.TimeOf(n));
  if (sampleDuration) *sampleDuration = TimeValue(media->table.DurationOf(n));
  SetError(noErr);
}

// The reverse of MediaTimeToSampleNum for a one-based number; the time returned is the sample's
// start.
void SampleNumToMediaTime(Media media, long logicalSampleNum, TimeValue* sampleTime, TimeValue* sampleDuration) {
  if (sampleTime) *sampleTime = -1;
  if (sampleDuration) *sampleDuration = 0;
  if (media == nullptr || logicalSampleNum < 1 || uint64_t(logicalSampleNum) > media->table.count) {
    SetError(media ? OSErr(invalidSampleNum) : OSErr(invalidMedia));
    return;
  }
  const uint32_t n = uint32_t(logicalSampleNum - 1);
  if (sampleTime) *sampleTime = TimeValue(media->table.TimeOf(n));
  if (sampleDuration) *sampleDuration = TimeValue(media->table.DurationOf(n));
  SetError(noErr);
}

// The same lookup as MediaTimeToSampleNum with 64-bit times, for media whose duration passes
// 0x7FFFFFFF. The unnamed flags argument has no effect.
void MediaDisplayTimeToSampleNum(Media media, TimeValue64 displayTime, int16_t, int64_t* sampleNum,
                                 TimeValue64* sampleDisplayStartTime, TimeValue64* sampleDisplayDuration) {
  if (sampleNum) *sampleNum = 0;
  if (sampleDisplayStartTime) *sampleDisplayStartTime = -1;
  if (sampleDisplayDuration) *sampleDisplayDuration = 0;
  if (media == nullptr || displayTime < 0 || displayTime >= media->table.duration) {
    SetError(media ? OSErr(invalidTime) : OSErr(invalidMedia));
    return;
  }
  const uint32_t n = media->table.SampleAt(displayTime);
  if (sampleNum) *sampleNum = int64_t(n) + 1;
  if (sampleDisplayStartTime) *sampleDisplayStartTime = media->table.TimeOf(n);
  if (sampleDisplayDuration) *sampleDisplayDuration = media->table.DurationOf(n);
  SetError(noErr);
}

// Searches for a sample start, forwards when rate is zero or more and backwards when it is
// negative.
void GetMediaNextInterestingTime(Media media, int16_t flags, TimeValue time, Fixed rate, TimeValue* interestingTime,
                                 TimeValue* interestingDuration) {
  if (interestingTime) *interestingTime = -1;
  if (interestingDuration) *interestingDuration = 0;
  if (media == nullptr) {
    SetError(invalidMedia);
    return;
  }
  // Finding nothing is not an error: the call then leaves -1 in interestingTime, and callers must
  // test for it.
  SetError(noErr);
  const SampleTable& t = media->table;
  if (t.count == 0 || !(flags & (nextTimeMediaSample | nextTimeSyncSample))) return;
  const bool edge = flags & nextTimeEdgeOK;
  const bool syncOnly = flags & nextTimeSyncSample;
  long found = -1;
  if (rate >= 0) {
    if (time < 0) time = 0;
    uint32_t n = t.SampleAt(time);
    // SampleAt gives the sample covering time, which has usually begun already, so the search
    // moves to the next one. With samples at 0, 100 and 200, time 150 gives 200; time 100 gives
    // 100 with nextTimeEdgeOK and 200 without.
    if (n < t.count && (t.TimeOf(n) < time || (!edge && t.TimeOf(n) == time))) ++n;
    while (n < t.count && syncOnly && !t.IsSync(n)) ++n;
    if (n < t.count) found = long(n);
  } else {
    if (int64_t(time) > t.duration) time = TimeValue(t.duration);
    int64_t n = int64_t(t.SampleAt(time));
    // At the very end SampleAt returns count, so the backward search starts from the last sample.
    if (n >= int64_t(t.count)) n = int64_t(t.count) - 1;
    // Going back, the start of the covering sample is itself a result. With samples at 0, 100 and
    // 200, time 150 gives 100, and time 100 gives 0 unless the edge is allowed.
    if (n >= 0 && (t.TimeOf(uint32_t(n)) > time || (!edge && t.TimeOf(uint32_t(n)) == time))) --n;
    while (n >= 0 && syncOnly && !t.IsSync(uint32_t(n))) --n;
    if (n >= 0) found = long(n);
  }
  if (found < 0) return;
  if (interestingTime) *interestingTime = TimeValue(t.TimeOf(uint32_t(found)));
  if (interestingDuration) *interestingDuration = TimeValue(t.DurationOf(uint32_t(found)));
}

OSErr VyxGetMediaSampleReference(Media media, long sampleNum, int16_t* dataRefIndex, int64_t* dataOffset,
                                 long* size) {
  if (media == nullptr) return Fail(invalidMedia);
  if (sampleNum < 1 || uint64_t(sampleNum) > media->table.count) return Fail(invalidSampleNum);
  const uint32_t n = uint32_t(sampleNum - 1);
  const Chunk* c = media->table.ChunkOf(n);
  if (c == nullptr) return Fail(invalidSampleTable);
  if (dataRefIndex) *dataRefIndex = int16_t(c->dataRef);
  // Pending samples have no place in a file yet, so their offset is given as -1.
  if (dataOffset) *dataOffset = c->pending ? -1 : media->table.OffsetOf(n);
  if (size) *size = long(media->table.SizeOf(n));
  return Fail(noErr);
}

// --- Media handlers ------------------------------------------------------------------------------

ComponentResult MediaHasCharacteristic(MediaHandler mh, OSType characteristic, Boolean* hasIt) {
  // The handler calls return their result directly and don't record it with SetError.
  if (hasIt) *hasIt = false;
  if (mh == nullptr || mh->media == nullptr) return invalidHandler;
  if (hasIt) *hasIt = HasCharacteristic(*mh->media, characteristic);
  return noErr;
}

ComponentResult MediaGetPublicInfo(MediaHandler mh, OSType infoSelector, void* infoDataPtr, Size* ioDataSize) {
  if (mh == nullptr || mh->media == nullptr) return invalidHandler;
  const MediaRecord& m = *mh->media;
  // Frame rate is the one selector answered, and for MPEG media only.
  if (infoSelector != kMediaPublicInfoFrameRate || m.type != MPEGMediaType) return badSelector;
  if (infoDataPtr == nullptr || ioDataSize == nullptr || *ioDataSize < 4) return paramErr;
  // The first sample's duration stands for the whole media. It is 0 for an empty table, which the
  // next line refuses before the division.
  const uint32_t d = m.table.DurationOf(0);
  if (d == 0) return invalidMedia;
  // Units per second over units per frame, as 16.16 fixed point. A scale of 30000 with a duration
  // of 1001 gives 1964115, about 29.97.
  const Fixed rate = Fixed((int64_t(m.scale) << 16) / d);
  memcpy(infoDataPtr, &rate, 4);
  *ioDataSize = 4;
  return noErr;
}

// Lends out a sample's bytes. The media keeps them in lent, so the pointer is good until
// MediaReleaseSampleDataPointer is called for that number or the media is destroyed.
ComponentResult MediaGetSampleDataPointer(MediaHandler mh, long sampleNum, Ptr* dataPtr, long* dataSize,
                                          long* sampleDescIndex) {
  if (dataPtr) *dataPtr = nullptr;
  if (dataSize) *dataSize = 0;
  if (mh == nullptr || mh->media == nullptr) return invalidHandler;
  MediaRecord& m = *mh->media;
  if (sampleNum < 1 || uint64_t(sampleNum) > m.table.count) return invalidSampleNum;
  const uint32_t n = uint32_t(sampleNum - 1);
  const Chunk* c = m.table.ChunkOf(n);
  if (c == nullptr) return invalidSampleTable;
  // Refuses a size the store can't supply before a buffer of that size is allocated.
  if (!SampleFits(m, *c, m.table.OffsetOf(n), m.table.SizeOf(n))) return readErr;
  std::vector<uint8_t> bytes(m.table.SizeOf(n));
  if (!LoadBytes(m, *c, m.table.OffsetOf(n), bytes.data(), bytes.size())) return readErr;
  std::vector<uint8_t>& held = m.lent[sampleNum];
  // Asking for the same sample again replaces the held bytes, which ends the earlier pointer.
  // Loans are not counted, so one release ends them.
  held = std::move(bytes);
  if (dataPtr) *dataPtr = reinterpret_cast<Ptr>(held.data());
  if (dataSize) *dataSize = long(held.size());
  if (sampleDescIndex) *sampleDescIndex = c->desc;
  return noErr;
}

ComponentResult MediaReleaseSampleDataPointer(MediaHandler mh, long sampleNum) {
  if (mh == nullptr || mh->media == nullptr) return invalidHandler;
  // Releasing a number that isn't on loan does nothing.
  mh->media->lent.erase(sampleNum);
  return noErr;
}

// --- User data -----------------------------------------------------------------------------------

OSErr NewUserData(UserData* theUserData) {
  if (theUserData == nullptr) return paramErr;
  *theUserData = new UserDataRecord;
  return noErr;
}

OSErr DisposeUserData(UserData theUserData) {
  // Meant for records from NewUserData or NewUserDataFromHandle. Those given by movies, tracks and
  // media are part of their owners. Null is harmless.
  delete theUserData;
  return noErr;
}

namespace {
// Counts only items of the given type, from 1; an index below 1 finds nothing. The pointer is into
// the items vector and is invalid once an item is added or removed.
UserDataItem* FindItem(UserData ud, OSType type, long index) {
  long seen = 0;
  for (UserDataItem& item : ud->items)
    if (item.type == type && ++seen == index) return &item;
  return nullptr;
}
}  // namespace

OSErr AddUserData(UserData theUserData, Handle data, OSType udType) {
  if (theUserData == nullptr || data == nullptr) return paramErr;
  // The bytes are copied, so the handle stays the caller's. Items of a type already present are
  // added beside it and reached by index.
  theUserData->items.push_back({udType, std::vector<uint8_t>(data->data, data->data + data->size)});
  return noErr;
}

OSErr GetUserData(UserData theUserData, Handle data, OSType udType, long index) {
  if (theUserData == nullptr) return paramErr;
  UserDataItem* item = FindItem(theUserData, udType, index);
  if (item == nullptr) return userDataItemNotFound;
  // With a null handle the call only tells whether the item exists.
  if (data) {
    SetHandleSize(data, Size(item->data.size()));
    if (GetHandleSize(data) != Size(item->data.size())) return memFullErr;
    if (!item->data.empty()) memcpy(data->data, item->data.data(), item->data.size());
  }
  return noErr;
}

OSErr RemoveUserData(UserData theUserData, OSType udType, long index) {
  if (theUserData == nullptr) return paramErr;
  UserDataItem* item = FindItem(theUserData, udType, index);
  if (item == nullptr) return userDataItemNotFound;
  // The item's distance from the start of the array gives the iterator to erase. Later items of
  // the same type move down by one index, so to remove them all, keep removing index 1.
  theUserData->items.erase(theUserData->items.begin() + (item - theUserData->items.data()));
  return noErr;
}

int16_t CountUserDataType(UserData theUserData, OSType udType) {
  if (theUserData == nullptr) return 0;
  return int16_t(std::count_if(theUserData->items.begin(), theUserData->items.end(),
                               [&](const UserDataItem& i) { return i.type == udType; }));
}

// A text item: a 16-bit length and a 16-bit language before each text.
OSErr AddUserDataText(UserData theUserData, Handle data, OSType udType, long index, int16_t itlRegionTag) {
  // The length is stored in 16 bits, so longer texts are refused.
  if (theUserData == nullptr || data == nullptr || data->size > 0xFFFF) return paramErr;
  std::vector<uint8_t> item;
  Put16(item, uint32_t(data->size));
  Put16(item, uint16_t(itlRegionTag));
  item.insert(item.end(), data->data, data->data + data->size);
  UserDataItem* existing = FindItem(theUserData, udType, index);
  // An existing item is replaced whole, with the texts it held. An index that finds nothing adds a
  // new item at the end.
  if (existing) existing->data = std::move(item);
  else theUserData->items.push_back({udType, std::move(item)});
  return noErr;
}

OSErr GetUserDataText(UserData theUserData, Handle data, OSType udType, long index, int16_t itlRegionTag) {
  if (theUserData == nullptr || data == nullptr) return paramErr;
  UserDataItem* item = FindItem(theUserData, udType, index);
  if (item == nullptr) return userDataItemNotFound;
  size_t at = 0;
  // Walks the texts in the item until one has the wanted language. Each takes a four-byte header
  // plus its length, so after a 5-byte text at 0 the next header is at 9.
  while (at + 4 <= item->data.size()) {
    const size_t len = Get16(item->data.data() + at);
    const int16_t lang = int16_t(Get16(item->data.data() + at + 2));
    // A length that runs past the item ends the search, so nothing beyond its bytes is copied.
    if (at + 4 + len > item->data.size()) break;
    if (lang == itlRegionTag) {
      SetHandleSize(data, Size(len));
      if (GetHandleSize(data) != Size(len)) return memFullErr;
      memcpy(data->data, item->data.data() + at + 4, len);
      return noErr;
    }
    at += 4 + len;
  }
  return userDataItemNotFound;
}

OSErr PutUserDataIntoHandle(UserData theUserData, Handle h) {
  if (theUserData == nullptr || h == nullptr) return paramErr;
  std::vector<uint8_t> out;
  for (const UserDataItem& item : theUserData->items) {
    // The length counts its own four bytes and the type's four, so an item with 3 bytes of data is
    // written with 11. NewUserDataFromHandle reads the same layout.
    Put32(out, uint32_t(8 + item.data.size()));
    Put32(out, item.type);
    out.insert(out.end(), item.data.begin(), item.data.end());
  }
  SetHandleSize(h, Size(out.size()));
  if (GetHandleSize(h) != Size(out.size())) return memFullErr;
  if (!out.empty()) memcpy(h->data, out.data(), out.size());
  return noErr;
}

// Rebuilds user data from the layout that PutUserDataIntoHandle writes. The caller owns the
// result.
OSErr NewUserDataFromHandle(Handle h, UserData* theUserData) {
  if (theUserData) *theUserData = nullptr;
  if (h == nullptr || theUserData == nullptr) return paramErr;
  auto* ud = new UserDataRecord;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(h->data);
  size_t at = 0;
  const size_t n = size_t(h->size);
  // at can't pass n, because each size is checked against what is left; the unsigned subtraction
  // therefore doesn't wrap. Fewer than 8 bytes at the end are ignored.
  while (n - at >= 8) {
    const uint32_t size = Get32(p + at);
    // A size below 8 can't even cover the header, and a size of 0 would keep the loop in place.
    // Reading stops there, and the items before it are kept with noErr as the result.
    if (size < 8 || size > n - at) break;
    ud->items.push_back({Get32(p + at + 4), std::vector<uint8_t>(p + at + 8, p + at + size)});
    at += size;
  }
  *theUserData = ud;
  return noErr;
}
