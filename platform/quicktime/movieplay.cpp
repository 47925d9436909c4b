// Playing movies: time and rate on the movie's time base, edit lists from
// movie time to media time, interesting times, drawing the frame of the
// current time into the movie's port or the video output's world, and
// writing due sound to the sound outputs.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "moviemodel.h"
#include "vyximagecodec.h"
#include "vyxsound.h"

using namespace vyxmov;

namespace vyxmov {
bool LoadBytes(const MediaRecord& media, const Chunk& chunk, int64_t offset, uint8_t* out, size_t size);
bool IsLiveMovie(Movie m);
std::vector<Movie> LiveMovieList();
}  // namespace vyxmov

namespace {

// Scale rounded up instead of toward zero: 1 unit of 1/44100 is 1 unit of 1/600 here, where Scale
// gives 0. Only positive quotients need the extra step, since truncation already rounds negative
// ones up. A scale of 0 or less gives 0.
int64_t ScaleUp(int64_t v, int64_t to, int64_t from) {
  if (from <= 0) return 0;
  const __int128 n = static_cast<__int128>(v) * to;
  __int128 q = n / from;
  if (n % from != 0 && n > 0) ++q;
  return static_cast<int64_t>(q);
}

// A stretch of movie time; end is the first time after it.
struct Segment {
  int64_t start, end;
};

// segmentStart below 0 means the whole movie plays. Otherwise both ends are cut to the duration: a
// segment at 800 lasting 500 in a movie of 1000 gives 800 to 1000.
Segment PlayRange(Movie m) {
  const int64_t d = GetMovieDuration(m);
  if (m->segmentStart >= 0) {
    const int64_t s = std::min<int64_t>(m->segmentStart, d);
    return {s, std::min<int64_t>(s + m->segmentDuration, d)};
  }
  return {0, d};
}

// Pins the time at the ends of the play range, loops when the time base
// loops, and tells the extremes callbacks.
int64_t Service(Movie m) {
  TimeBase tb = m->timeBase;
  int64_t v = GetTimeBaseTime(tb, m->scale, nullptr);
  const Fixed rate = GetTimeBaseRate(tb);
  const Segment r = PlayRange(m);
  // A stopped movie, or one with nothing to play, is only pinned. It does not loop, change done or
  // tell the callbacks.
  if (rate == 0 || r.end <= r.start) {
    if (v < r.start || v > r.end) {
      v = std::clamp(v, r.start, r.end);
      SetTimeBaseValue(tb, v, m->scale);
    }
    return v;
  }
  const int32_t flags = GetTimeBaseFlags(tb);
  // Reaching the boundary counts as past it, since no frame plays at r.end itself.
  const bool past = rate > 0 ? v >= r.end : v <= r.start;
  if (!past) {
    m->done = false;
    return v;
  }
  const int64_t len = r.end - r.start;
  // The overshoot is reflected and the rate reversed: in a range of 0 to 1000, a time of 1030
  // becomes 970 playing backward. Limiting the overshoot to len keeps a long gap between calls
  // from leaving the range.
  if (flags & palindromeLoopTimeBase) {
    const int64_t over = rate > 0 ? v - r.end : r.start - v;
    v = rate > 0 ? r.end - std::min(over, len) : r.start + std::min(over, len);
    SetTimeBaseValue(tb, v, m->scale);
    SetTimeBaseRate(tb, -rate);
    return v;
  }
  if (flags & loopTimeBase) {
    // The remainder drops whole passes missed between calls: in a range of 100 to 600, 1150 is
    // 1050 past the start, so it lands at 150. Backward, 80 is 520 before the end and lands at
    // 580.
    v = rate > 0 ? r.start + (v - r.start) % len : r.end - (r.end - v) % len;
    if (rate < 0 && v == r.end) v = r.start;
    SetTimeBaseValue(tb, v, m->scale);
    // When the loop happens outside Task, the next Task finds no earlier time and so writes no
    // sound across the jump.
    m->lastTime = -1;
    return v;
  }
  // The time base is stopped and pinned and done is set before the callbacks hear of it. With the
  // rate at 0, later calls take the early return above, so one arrival is told once.
  v = rate > 0 ? r.end : r.start;
  SetTimeBaseRate(tb, 0);
  SetTimeBaseValue(tb, v, m->scale);
  m->done = true;
  VyxTimeBaseReachedExtreme(tb, rate > 0 ? triggerAtStop : triggerAtStart);
  return v;
}

// The edit that plays at t, with its start; -1 outside the track.
long EditAt(const TrackRecord& t, int64_t time, int64_t* start) {
  // Edits lie end to end from movie time 0, and each start is the sum of the durations before it.
  // With edits of 300 and 200, time 300 is in the second edit and time 500 is outside. Edits of no
  // length are never chosen.
  int64_t s = 0;
  for (size_t i = 0; i < t.edits.size(); ++i) {
    if (time < s + t.edits[i].duration) {
      if (start) *start = s;
      return long(i);
    }
    s += t.edits[i].duration;
  }
  return -1;
}

// Gives -1 when there is no media, when the time is outside the track and when it is in an empty
// edit. With a movie scale of 600 and a media scale of 30000, take an edit starting at 600 with
// media time 1000 and rate 2.0. Time 900 is 300 into it, or 15000 media units, doubled to 30000,
// so the result is 31000.
int64_t MediaTimeAt(const TrackRecord& t, int64_t time) {
  if (!t.media || time < 0) return -1;
  int64_t s = 0;
  const long i = EditAt(t, time, &s);
  if (i < 0) return -1;
  const TrackRecord::Edit& e = t.edits[size_t(i)];
  // Must come before the arithmetic, which would turn the -1 mark into a plausible media time.
  if (e.mediaTime < 0) return -1;
  const int64_t into = Scale(time - s, t.media->scale, t.movie->scale);
  return e.mediaTime + static_cast<int64_t>(static_cast<__int128>(into) * e.rate / 65536);
}

// Movie time at which a media time shows within an edit (rounded up, so
// that the time found lies in the sample).
int64_t MovieTimeOf(const TrackRecord& t, const TrackRecord::Edit& e, int64_t editStart, int64_t mediaTime) {
  // Undoes the rate step of MediaTimeAt, taking a rate of 0 or less as 1.0. For scales 600 and
  // 30000, a sample at media time 1001 is at 20.02 and gives 21. Time 21 maps back to 1050, inside
  // the sample, while 20 would map to 1000, in the one before.
  const int64_t into =
      static_cast<int64_t>(static_cast<__int128>(mediaTime - e.mediaTime) * 65536 / (e.rate > 0 ? e.rate : 0x10000));
  return editStart + ScaleUp(into, t.movie->scale, t.media->scale);
}

// The next (or previous) time a sample starts showing on the track.
bool TrackNext(const TrackRecord& t, int16_t flags, int64_t time, bool forward, int64_t* found, int64_t* duration) {
  const bool edge = flags & nextTimeEdgeOK;
  const int64_t total = t.Duration();
  int64_t best = -1;
  // The starts are worked out once, because the search and the duration step at the end both need
  // them.
  std::vector<int64_t> starts(t.edits.size());
  int64_t s = 0;
  for (size_t i = 0; i < t.edits.size(); ++i) starts[i] = s, s += t.edits[i].duration;
  // Keeps the candidate nearest to time in the search direction. A candidate equal to time counts
  // only with nextTimeEdgeOK, and one outside the track is dropped.
  auto better = [&](int64_t c) {
    if (c < 0 || c >= total) return;
    if (forward ? (c > time || (edge && c == time)) : (c < time || (edge && c == time)))
      if (best < 0 || (forward ? c < best : c > best)) best = c;
  };
  for (size_t i = 0; i < t.edits.size(); ++i) {
    const TrackRecord::Edit& e = t.edits[i];
    // An empty edit shows no sample and gives no candidate.
    if (e.mediaTime < 0) continue;
    const int64_t es = starts[i], ee = es + e.duration;
    // Forward, edits that have ended by time cannot hold a later start; backward, edits that begin
    // after it cannot hold an earlier one.
    if (forward ? ee <= time : es > time) continue;
    const SampleTable& st = t.media->table;
    if (flags & (nextTimeMediaSample | nextTimeSyncSample | nextTimeStep)) {
      // An edit may begin in the middle of a sample, so its own start is a candidate beside the
      // sample starts.
      better(es);
      // The sample shown at the edge of the search within this edit.
      const int64_t from = std::clamp(time, es, ee - 1);
      const int64_t mt = MediaTimeAt(t, from);
      if (mt < 0) continue;
      uint32_t n = st.SampleAt(mt);
      if (n >= st.count) continue;
      if (forward) {
        for (int k = 0; k < 2 && n < st.count; ++k, ++n) {
          const int64_t c = MovieTimeOf(t, e, es, st.TimeOf(n));
          // Samples are in time order, so once one starts at or after the edit's end, the
          // following ones do not show in this edit either.
          if (c >= ee) break;
          if ((flags & nextTimeSyncSample) && !st.IsSync(n)) continue;
          if (c > time || (edge && c == time)) {
            better(std::max(c, es));
            break;
          }
        }
      } else {
        for (int k = 0; k < 2; ++k) {
          // A sample that began before the edit's media time is first seen at the edit's start, so
          // its time is raised to es.
          const int64_t c = std::max(MovieTimeOf(t, e, es, st.TimeOf(n)), es);
          if (!((flags & nextTimeSyncSample) && !st.IsSync(n)) && (c < time || (edge && c == time))) {
            better(c);
            break;
          }
          if (n == 0) break;
          --n;
        }
      }
    }
    if (flags & (nextTimeMediaEdit | nextTimeTrackEdit)) better(es);
  }
  if (best < 0) return false;
  *found = best;
  // Until the next edge after it.
  int64_t next = total;
  // better admits only times inside the track, so an edit is found here whenever there is a
  // result.
  const long i = EditAt(t, best, nullptr);
  if (i >= 0) {
    const TrackRecord::Edit& e = t.edits[size_t(i)];
    next = starts[size_t(i)] + e.duration;
    if (e.mediaTime >= 0) {
      const SampleTable& st = t.media->table;
      const int64_t mt = MediaTimeAt(t, best);
      const uint32_t n = st.SampleAt(mt);
      // The result ends with its sample or its edit, whichever is first. The sample's end is
      // rounded up like the starts, so neighbours meet without a gap: for scales 600 and 30000, a
      // sample from 1001 to 2002 shows from 21 to 41, a duration of 20.
      if (n < st.count) next = std::min(next, MovieTimeOf(t, e, starts[size_t(i)], st.TimeOf(n) + st.DurationOf(n)));
    }
  }
  *duration = std::max<int64_t>(next - best, 0);
  return true;
}

// Disabled tracks and tracks without media never match. An empty type list matches the rest;
// otherwise one entry is enough, either as the media's type or as a characteristic its handler
// has.
bool TrackMatches(const TrackRecord& t, int16_t count, const OSType* types) {
  if (!t.media || !t.enabled) return false;
  if (count <= 0 || types == nullptr) return true;
  for (int16_t i = 0; i < count; ++i) {
    Boolean has = false;
    MediaHasCharacteristic(const_cast<MediaHandler>(&t.media->handler), types[i], &has);
    if (t.media->type == types[i] || has) return true;
  }
  return false;
}

// Sound outputs opened for sound media.
std::mutex gSoundLock;
// This map and the two below are allocated once and never freed, so they outlast static
// destructors at exit. Their users hold gSoundLock.
std::map<Component, ComponentInstance>& SoundInstances() {
  static auto* m = new std::map<Component, ComponentInstance>;
  return *m;
}
std::map<Component, std::vector<UnsignedFixed>>& SoundRates() {
  static auto* m = new std::map<Component, std::vector<UnsignedFixed>>;
  return *m;
}
std::map<Component, UnsignedFixed>& SoundRateInUse() {
  static auto* m = new std::map<Component, UnsignedFixed>;
  return *m;
}

// One instance per component is shared by all media that play to it. The lock is held while
// opening, so two threads cannot open it twice. A failed open is not remembered and is tried again
// next time.
ComponentInstance SoundInstance(Component c) {
  std::lock_guard<std::mutex> g(gSoundLock);
  auto it = SoundInstances().find(c);
  if (it != SoundInstances().end()) return it->second;
  const ComponentInstance ci = OpenComponent(c);
  if (ci) SoundInstances()[c] = ci;
  return ci;
}

// Shows the sample playing at a movie time. Without force, a sample already shown is skipped, so
// Task can call this as often as it likes; UpdateMovie forces a redraw.
void DrawTrack(Movie m, TrackRecord& t, int64_t time, bool force) {
  const int64_t mt = MediaTimeAt(t, time);
  MediaRecord& media = *t.media;
  const uint32_t n = mt < 0 ? media.table.count : media.table.SampleAt(mt);
  if (n >= media.table.count) return;
  if (!force && long(n) == t.drawnSample) return;
  // A video output takes the picture in place of the movie's own port.
  CGrafPtr port = m->videoOutput ? m->outputWorld : m->port;
  // Set before the sample is loaded or decoded, so a frame that fails is not tried again on every
  // Task. Changing the port or the video output sets it back to -1.
  t.drawnSample = long(n);
  if (port == nullptr) return;
  const Chunk* c = media.table.ChunkOf(n);
  if (c == nullptr || c->desc > media.descs.size()) return;
  if (!SampleFits(media, *c, media.table.OffsetOf(n), media.table.SizeOf(n))) return;
  std::vector<uint8_t> bytes(media.table.SizeOf(n));
  if (!LoadBytes(media, *c, media.table.OffsetOf(n), bytes.data(), bytes.size())) return;
  const std::vector<uint8_t>& desc = media.descs[c->desc - 1];
  // A decompression sequence is tied to one description and one port, so it is kept while both
  // stay the same and replaced when either changes.
  if (t.sequence == 0 || t.sequenceDesc != desc || t.sequencePort != port) {
    if (t.sequence) CDSequenceEnd(t.sequence);
    // Cleared at once, so that if the new sequence cannot be started, the ended one is not used or
    // ended again.
    t.sequence = 0;
    Handle h = nullptr;
    PtrToHand(desc.data(), &h, Size(desc.size()));
    const ImageDescription* id = VyxImageDesc(h);
    Rect src{0, 0, id ? id->height : int16_t(0), id ? id->width : int16_t(0)};
    ImageSequence seq = 0;
    const OSErr e =
        h ? OSErr(DecompressSequenceBegin(&seq, h, port, nullptr, &src, nullptr, srcCopy, nullptr, 0, codecNormalQuality, 0))
          : OSErr(memFullErr);
    DisposeHandle(h);
    if (e != noErr) return;
    t.sequence = seq;
    t.sequenceDesc = desc;
    t.sequencePort = port;
  }
  // Where the frame shows on the movie's time line, in the media's own
  // (finer) scale: codecs pass it on, and the video output asks for each
  // frame's captions by it.
  ICMFrameTimeInfo position{Scale(time, media.scale, m->scale), TimeScale(media.scale), 0};
  int64_t editStart = 0;
  const long edit = EditAt(t, time, &editStart);
  if (edit >= 0 && t.edits[size_t(edit)].mediaTime >= 0) {
    const TrackRecord::Edit& e = t.edits[size_t(edit)];
    const int64_t rate = e.rate > 0 ? e.rate : 0x10000;
    // The media time at which the edit stops, reached sooner or later according to its rate.
    const int64_t editEnd =
        e.mediaTime + static_cast<int64_t>(static_cast<__int128>(Scale(e.duration, media.scale, m->scale)) * rate / 65536);
    // Only the part of the sample inside the edit is on the time line. If the edit begins at media
    // time 1000 and the sample runs from 0 to 1001, just 1 unit of it shows.
    const int64_t first = std::max<int64_t>(media.table.TimeOf(n), e.mediaTime);
    const int64_t last = std::min<int64_t>(media.table.TimeOf(n) + media.table.DurationOf(n), editEnd);
    // The inverse of MediaTimeAt, but kept in the media's scale. For scales 600 and 30000, with an
    // edit at movie time 600, media time 1000 and rate 1.0, media time 1001 becomes 30000 + 1 =
    // 30001.
    auto onTimeLine = [&](int64_t mediaTime) {
      return Scale(editStart, media.scale, m->scale) +
             static_cast<int64_t>(static_cast<__int128>(mediaTime - e.mediaTime) * 65536 / rate);
    };
    position.startTime = onTimeLine(first);
    position.duration = int32_t(std::clamp<int64_t>(onTimeLine(last) - position.startTime, 0, INT32_MAX));
  }
  if (DecompressSequenceFrameAt(t.sequence, reinterpret_cast<Ptr>(bytes.data()), long(bytes.size()), 0, &position) !=
      noErr)
    return;
  // Told only after a frame was decoded without error.
  if (m->drawingProc) m->drawingProc(m, m->drawingRefCon);
}

// Writes the sound for one stretch of movie time to the media's output, as whole samples. Task
// passes stretches that follow each other.
void PlaySound(Movie m, TrackRecord& t, int64_t from, int64_t to) {
  MediaRecord& media = *t.media;
  if (media.soundOutput == 0 || to <= from) return;
  // The samples that start in [from, to).
  const int64_t m0 = MediaTimeAt(t, from);
  int64_t m1 = MediaTimeAt(t, to);
  // The track's end is outside its last edit, so MediaTimeAt gives -1 there. The edit playing one
  // unit earlier supplies the media time where the sound stops.
  if (to >= t.Duration()) {
    // Up to the end of the last edit's media.
    int64_t start = 0;
    const long i = EditAt(t, to - 1, &start);
    if (i >= 0 && t.edits[size_t(i)].mediaTime >= 0) {
      const TrackRecord::Edit& e = t.edits[size_t(i)];
      m1 = e.mediaTime + static_cast<int64_t>(static_cast<__int128>(Scale(e.duration, media.scale, t.movie->scale)) *
                                              e.rate / 65536);
    }
  }
  if (m0 < 0 || m1 <= m0) return;
  const ComponentInstance out = SoundInstance(media.soundOutput);
  if (out == 0) return;
  const SampleTable& st = media.table;
  uint32_t n = st.SampleAt(m0);
  // A sample already playing at m0 belongs to the stretch before, and writing it here would repeat
  // it. With samples of 1024, a stretch from 1000 to 2100 writes samples 1 and 2, which start at
  // 1024 and 2048.
  if (n < st.count && st.TimeOf(n) < m0) ++n;
  const uint32_t last = st.SampleAt(m1 - 1);
  std::vector<uint8_t> bytes;
  while (n <= last && n < st.count) {
    const Chunk* c = st.ChunkOf(n);
    if (c == nullptr) break;
    // Samples lie together only within a chunk, so each pass reads one run. In a chunk of samples
    // 10 to 14, starting at 12 with last at 20, the run ends before 15 and the next pass takes the
    // following chunk.
    const uint32_t end = std::min(last + 1, c->firstSample + c->count);
    int64_t size = 0;
    for (uint32_t i = n; i < end; ++i) size += st.SizeOf(i);
    if (!SampleFits(media, *c, st.OffsetOf(n), uint64_t(size))) break;
    bytes.resize(size_t(size));
    if (!LoadBytes(media, *c, st.OffsetOf(n), bytes.data(), bytes.size())) break;
    VyxSoundOutputWrite(out, bytes.data(), bytes.size());
    n = end;
  }
  (void)m;
}

// At the end of the play range the last frame before it shows.
int64_t ShownTime(Movie m, int64_t now) {
  // No edit plays at the end itself, so a movie of 1000 stopped at 1000 shows the frame of 999. An
  // empty range keeps its time.
  const Segment r = PlayRange(m);
  return now >= r.end && now > r.start ? now - 1 : now;
}

void Task(Movie m) {
  if (!m->active) return;
  // Read before Service, which may set lastTime to -1 when it loops.
  const int64_t before = m->lastTime;
  const int64_t now = Service(m);
  // Read after Service, which has already set it to 0 if the end was reached. That is why the
  // sound test below also accepts done: the last stretch would otherwise be lost.
  const Fixed rate = GetTimeBaseRate(m->timeBase);
  const int64_t shown = ShownTime(m, now);
  for (auto& t : m->tracks) {
    if (!t->enabled || !t->media) continue;
    if (t->media->type == VideoMediaType) DrawTrack(m, *t, shown, false);
    else if (t->media->type == SoundMediaType && before >= 0 && now > before && (rate > 0 || m->done))
      PlaySound(m, *t, before, now);
  }
  // The next stretch of sound begins where this one ended.
  m->lastTime = now;
}

}  // namespace

namespace vyxmov {
// With sequence back at 0, DrawTrack starts a new one if the movie is drawn again.
void ReleasePlayback(Movie m) {
  for (auto& t : m->tracks)
    if (t->sequence) CDSequenceEnd(t->sequence), t->sequence = 0;
}
}  // namespace vyxmov

// Asking for the time also services the movie, so this call can loop or stop it and set off the
// extremes callbacks.
TimeValue GetMovieTime(Movie movie, TimeRecord* currentTime) {
  if (movie == nullptr) return 0;
  const int64_t v = Service(movie);
  if (currentTime) {
    currentTime->value = v;
    currentTime->scale = movie->scale;
    currentTime->base = movie->timeBase;
  }
  return TimeValue(v);
}

void SetMovieTime(Movie movie, const TimeRecord* newTime) {
  if (movie == nullptr || newTime == nullptr) return;
  int64_t v = newTime->value;
  // Converted times round toward zero: 1001 at a scale of 30000 is 20 at 600. A scale of 0 or less
  // leaves the value in the movie's own units.
  if (newTime->scale > 0 && newTime->scale != movie->scale) v = Scale(v, movie->scale, newTime->scale);
  SetMovieTimeValue(movie, TimeValue(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
}

void SetMovieTimeValue(Movie movie, TimeValue newTime) {
  if (movie == nullptr) return;
  const Segment r = PlayRange(movie);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  SetTimeBaseValue(movie->timeBase, std::clamp<int64_t>(newTime, r.start, std::max(r.start, r.end)), movie->scale);
  movie->done = false;
  // Tells Task that time jumped, so the span skipped over is not written as sound.
  movie->lastTime = -1;
}

Fixed GetMovieRate(Movie movie) {
  if (movie == nullptr) return 0;
  // Without this, a movie that has run past its end would still report its old rate.
  Service(movie);
  return GetTimeBaseRate(movie->timeBase);
}

void SetMovieRate(Movie movie, Fixed rate) {
  if (movie == nullptr) return;
  Service(movie);
  // Sound counts from here. After a seek lastTime is -1, and the first Task would only note the
  // time and lose the first stretch.
  movie->lastTime = GetTimeBaseTime(movie->timeBase, movie->scale, nullptr);
  SetTimeBaseRate(movie->timeBase, rate);
}

// The time base still belongs to the movie, whose destructor disposes of it.
TimeBase GetMovieTimeBase(Movie movie) { return movie ? movie->timeBase : nullptr; }

// Loads nothing ahead; it only checks the movie and sets the error.
OSErr PrerollMovie(Movie movie, TimeValue, Fixed) {
  SetError(movie ? OSErr(noErr) : OSErr(invalidMovie));
  return GetMoviesError();
}

void StartMovie(Movie movie) {
  // A preferred rate of 0 would not start the movie, so normal speed is used.
  if (movie) SetMovieRate(movie, movie->preferredRate ? movie->preferredRate : 0x10000);
}
void StopMovie(Movie movie) {
  if (movie) SetMovieRate(movie, 0);
}
void GoToBeginningOfMovie(Movie movie) {
  if (movie) SetMovieTimeValue(movie, TimeValue(PlayRange(movie).start));
}
void GoToEndOfMovie(Movie movie) {
  if (movie) SetMovieTimeValue(movie, TimeValue(PlayRange(movie).end));
}
Boolean IsMovieDone(Movie movie) {
  // No movie counts as done, so a loop waiting for the end finishes.
  if (movie == nullptr) return true;
  const int64_t v = Service(movie);
  const Segment r = PlayRange(movie);
  // Service leaves the rate at 0 when it stops at the end, so a rate of 0 is tested against the
  // end too.
  return GetTimeBaseRate(movie->timeBase) >= 0 ? v >= r.end : v <= r.start;
}

void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* gdh) {
  if (port) *port = movie ? movie->port : nullptr;
  if (gdh) *gdh = nullptr;
}

void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle) {
  if (movie == nullptr) return;
  movie->port = port;
  // Makes the next Task draw the current frame in the new port even if the time has not moved.
  for (auto& t : movie->tracks) t->drawnSample = -1;
}

void SetMovieDrawingCompleteProc(Movie movie, long flags, MovieDrawingCompleteUPP proc, long refCon) {
  if (movie == nullptr) return;
  movie->drawingProc = proc;
  movie->drawingRefCon = refCon;
  movie->drawingFlags = flags;
}

OSErr SetMovieVideoOutput(Movie movie, ComponentInstance vout) {
  if (movie == nullptr) {
    SetError(invalidMovie);
    return invalidMovie;
  }
  movie->videoOutput = vout;
  // The old world is dropped first. If the new output gives none, the movie is left without a
  // video output and draws to its port again.
  movie->outputWorld = nullptr;
  if (vout) {
    GWorldPtr world = nullptr;
    const ComponentResult e = QTVideoOutputGetGWorld(vout, &world);
    if (e != noErr) {
      movie->videoOutput = 0;
      SetError(OSErr(e));
      return OSErr(e);
    }
    movie->outputWorld = world;
  }
  for (auto& t : movie->tracks) t->drawnSample = -1;
  SetError(noErr);
  return noErr;
}

void SetMovieMasterClock(Movie movie, Component clockMeister, const TimeRecord* slaveZero) {
  if (movie) SetTimeBaseMasterClock(movie->timeBase, ClockComponent(clockMeister), slaveZero);
}

void SetMovieMasterTimeBase(Movie movie, TimeBase master, const TimeRecord* slaveZero) {
  if (movie) SetTimeBaseMasterTimeBase(movie->timeBase, master, slaveZero);
}

void ChooseMovieClock(Movie movie, long) {
  if (movie == nullptr) return;
  SetTimeBaseMasterClock(movie->timeBase, 0, nullptr);
  SetTimeBaseMasterTimeBase(movie->timeBase, nullptr, nullptr);
}

void MoviesTask(Movie movie, long) {
  if (movie) {
    Task(movie);
    return;
  }
  // A movie's drawing procedure may dispose of other movies, so each one in the list is checked
  // again just before its turn.
  for (Movie m : LiveMovieList())
    if (IsLiveMovie(m)) Task(m);
}

void SetMovieActive(Movie movie, Boolean active) {
  if (movie) movie->active = active;
}
Boolean GetMovieActive(Movie movie) { return movie && movie->active; }

// Redraws the current video frame even if it was already shown or the movie is inactive. It writes
// no sound and leaves lastTime alone.
OSErr UpdateMovie(Movie movie) {
  if (movie == nullptr) {
    SetError(invalidMovie);
    return invalidMovie;
  }
  const int64_t shown = ShownTime(movie, Service(movie));
  for (auto& t : movie->tracks)
    if (t->enabled && t->media && t->media->type == VideoMediaType) DrawTrack(movie, *t, shown, true);
  SetError(noErr);
  return noErr;
}

TimeValue TrackTimeToMediaTime(TimeValue value, Track track) {
  if (track == nullptr) return -1;
  return TimeValue(MediaTimeAt(*track, value));
}

TimeValue64 TrackTimeToMediaDisplayTime(TimeValue64 value, Track track) {
  if (track == nullptr) return -1;
  return MediaTimeAt(*track, value);
}

void GetTrackNextInterestingTime(Track track, int16_t flags, TimeValue time, Fixed rate, TimeValue* interestingTime,
                                 TimeValue* interestingDuration) {
  // Set first, so the caller reads -1 and 0 on errors and when nothing is found; the latter still
  // leaves noErr.
  if (interestingTime) *interestingTime = -1;
  if (interestingDuration) *interestingDuration = 0;
  if (track == nullptr || !track->media) {
    SetError(invalidTrack);
    return;
  }
  SetError(noErr);
  int64_t found, duration;
  // A rate of 0 searches forward, as in the movie's version below.
  if (!TrackNext(*track, flags, time, rate >= 0, &found, &duration)) return;
  if (interestingTime) *interestingTime = TimeValue(found);
  if (interestingDuration) *interestingDuration = TimeValue(duration);
}

void GetMovieNextInterestingTime(Movie movie, int16_t flags, int16_t numMediaTypes, const OSType* whichMediaTypes,
                                 TimeValue time, Fixed rate, TimeValue* interestingTime,
                                 TimeValue* interestingDuration) {
  if (interestingTime) *interestingTime = -1;
  if (interestingDuration) *interestingDuration = 0;
  if (movie == nullptr) {
    SetError(invalidMovie);
    return;
  }
  SetError(noErr);
  const bool forward = rate >= 0;
  int64_t best = -1, bestDuration = 0;
  for (const auto& t : movie->tracks) {
    if (!TrackMatches(*t, numMediaTypes, whichMediaTypes)) continue;
    int64_t found, duration;
    if (!TrackNext(*t, flags, time, forward, &found, &duration)) continue;
    // The nearest time over the matching tracks wins, and on a tie the shortest duration, since
    // that is when something next changes. Two tracks finding 40 with durations 20 and 15 give 40
    // and 15.
    if (best < 0 || (forward ? found < best : found > best)) best = found, bestDuration = duration;
    else if (found == best) bestDuration = std::min(bestDuration, duration);
  }
  if (best < 0) return;
  if (interestingTime) *interestingTime = TimeValue(best);
  if (interestingDuration) *interestingDuration = TimeValue(bestDuration);
}

// --- Sound -------------------------------------------------------------------------------------

ComponentResult MediaSetSoundOutputComponent(MediaHandler mh, Component outputComponent) {
  if (mh == nullptr || mh->media == nullptr) return invalidHandler;
  if (mh->media->type != SoundMediaType) return badSelector;
  // Only noted here; PlaySound opens the component when it first has sound to write.
  mh->media->soundOutput = outputComponent;
  return noErr;
}

ComponentResult MediaGetSoundOutputComponent(MediaHandler mh, Component* outputComponent) {
  if (outputComponent) *outputComponent = 0;
  if (mh == nullptr || mh->media == nullptr) return invalidHandler;
  if (outputComponent) *outputComponent = mh->media->soundOutput;
  return noErr;
}

void VyxSetSoundOutputRates(Component outputDevice, const UnsignedFixed* rates, int count) {
  std::lock_guard<std::mutex> g(gSoundLock);
  // Replaces the earlier list. A count of 0 or less stores an empty list, which GetSoundOutputInfo
  // reports as no rates and not as the default ones.
  SoundRates()[outputDevice].assign(rates, rates + std::max(count, 0));
}

OSErr GetSoundOutputInfo(Component outputDevice, OSType selector, void* infoPtr) {
  if (outputDevice == 0 || infoPtr == nullptr) return paramErr;
  std::lock_guard<std::mutex> g(gSoundLock);
  if (selector == siSampleRateAvailable) {
    auto it = SoundRates().find(outputDevice);
    // Rates are 16.16 fixed point: 0xAC44 is 44100 and 0xBB80 is 48000.
    const std::vector<UnsignedFixed> rates =
        it != SoundRates().end() ? it->second : std::vector<UnsignedFixed>{0xAC440000u, 0xBB800000u};
    auto* list = static_cast<SoundInfoList*>(infoPtr);
    list->count = int16_t(rates.size());
    // A new handle is made on each call and not kept here, so it is the caller's to dispose of.
    list->infoHandle = NewHandle(Size(rates.size() * sizeof(UnsignedFixed)));
    if (list->infoHandle == nullptr) return memFullErr;
    if (!rates.empty()) memcpy(list->infoHandle->data, rates.data(), rates.size() * sizeof(UnsignedFixed));
    return noErr;
  }
  if (selector == siSampleRate) {
    auto it = SoundRateInUse().find(outputDevice);
    *static_cast<UnsignedFixed*>(infoPtr) = it != SoundRateInUse().end() ? it->second : 0xBB800000u;
    return noErr;
  }
  return badSelector;
}

OSErr SetSoundOutputInfo(Component outputDevice, OSType selector, void* infoPtr) {
  if (outputDevice == 0) return paramErr;
  if (selector != siSampleRate) return badSelector;
  std::lock_guard<std::mutex> g(gSoundLock);
  // The rate travels in the pointer argument itself and is never dereferenced, unlike in
  // GetSoundOutputInfo, which writes through infoPtr. For 44100 the caller passes 0xAC440000 cast
  // to a pointer.
  SoundRateInUse()[outputDevice] = UnsignedFixed(reinterpret_cast<uintptr_t>(infoPtr));
  return noErr;
}
