// Editing: track edit lists, segments of movies, copy, cut and paste. Only
// edit lists and sample tables change; sample data stays where it is.
#include <algorithm>
#include <cstring>

#include "moviemodel.h"

using namespace vyxmov;

namespace vyxmov {
long DescriptionIndex(MediaRecord& media, const std::vector<uint8_t>& d);
bool LoadBytes(const MediaRecord& media, const Chunk& chunk, int64_t offset, uint8_t* out, size_t size);
void RegisterMovie(Movie m);
}  // namespace vyxmov

namespace {

// Media time covered by d movie units of an edit.
int64_t MediaSpan(const TrackRecord& track, const TrackRecord::Edit& e, int64_t d) {
  const int64_t m = Scale(d, track.media ? track.media->scale : 1, track.movie->scale);
  return static_cast<int64_t>(static_cast<__int128>(m) * e.rate / 65536);
}

// Makes an edit start at movie time t; the index of that edit (the count
// when t is the track's end or beyond).
size_t SplitAt(TrackRecord& track, int64_t t) {
  int64_t start = 0;
  for (size_t i = 0; i < track.edits.size(); ++i) {
    TrackRecord::Edit& e = track.edits[i];
    if (t == start) return i;
    if (t < start + e.duration) {
      const int64_t head = t - start;
      TrackRecord::Edit tail = e;
      tail.duration = e.duration - head;
      // An empty edit has a negative media time, and both halves must keep it; only real media
      // moves forward by what the head covers.
      if (e.mediaTime >= 0) tail.mediaTime = e.mediaTime + MediaSpan(track, e, head);
      // Shorten the head before inserting: e refers into the vector, and the insertion can move
      // its elements.
      e.duration = head;
      track.edits.insert(track.edits.begin() + long(i) + 1, tail);
      return i + 1;
    }
    start += e.duration;
  }
  return track.edits.size();
}

// Joins neighbours that continue each other.
void Tidy(TrackRecord& track) {
  std::vector<TrackRecord::Edit> out;
  for (const TrackRecord::Edit& e : track.edits) {
    if (e.duration <= 0) continue;
    if (!out.empty()) {
      TrackRecord::Edit& p = out.back();
      const bool bothEmpty = p.mediaTime < 0 && e.mediaTime < 0;
      // The last comparison guards against rounding. Two edits are joined only if the joined
      // length covers exactly as much media as the two did separately; otherwise the join would
      // shift the media shown.
      const bool continues = p.mediaTime >= 0 && e.mediaTime >= 0 && p.rate == e.rate &&
                             p.mediaTime + MediaSpan(track, p, p.duration) == e.mediaTime &&
                             MediaSpan(track, p, p.duration + e.duration) ==
                                 MediaSpan(track, p, p.duration) + MediaSpan(track, e, e.duration);
      if (bothEmpty || continues) {
        p.duration += e.duration;
        continue;
      }
    }
    out.push_back(e);
  }
  track.edits = std::move(out);
}

// Fills the gap between the track's end and t with an empty edit, marked by media time -1: a track
// of 400 padded to 1000 gains 600 empty units. A track that already reaches t is left alone.
void PadTo(TrackRecord& track, int64_t t) {
  const int64_t d = track.Duration();
  if (t > d) track.edits.push_back({t - d, -1, 0x10000});
}

// Tells whether media times up to mediaEnd mean the same samples in both media, so that an edit
// can be moved without importing anything. A clone shares only its first cloneCount samples with
// its origin, because either side may have grown since. Two clones of one origin share the smaller
// of their counts.
bool SameSamples(const MediaRecord& a, const MediaRecord& b, int64_t mediaEnd) {
  if (&a == &b) return true;
  if (a.cloneOf == b.id) return mediaEnd <= a.table.TimeOf(a.cloneCount);
  if (b.cloneOf == a.id) return mediaEnd <= b.table.TimeOf(b.cloneCount);
  return a.cloneOf != 0 && a.cloneOf == b.cloneOf && mediaEnd <= a.table.TimeOf(std::min(a.cloneCount, b.cloneCount));
}

// Returns a 1-based number, as chunks use. References with a path are shared when the paths match;
// one without a path has nothing to compare and is always added anew.
int FindOrAddRef(MediaRecord& dst, const DataRef& ref) {
  if (!ref.path.empty()) {
    for (size_t i = 0; i < dst.dataRefs.size(); ++i)
      if (dst.dataRefs[i].path == ref.path) return int(i + 1);
  }
  DataRef copy = ref;
  // Only the reference is wanted here; bytes held in memory are carried over sample by sample in
  // ImportSamples.
  copy.pending.clear();
  dst.dataRefs.push_back(copy);
  return int(dst.dataRefs.size());
}

// Adds the samples of src that cover [start, start + span) to dst; the media
// time in dst where start now lies, or -1.
int64_t ImportSamples(MediaRecord& dst, const MediaRecord& src, int64_t start, int64_t span) {
  const SampleTable& t = src.table;
  if (t.count == 0 || start < 0 || start >= t.duration) return -1;
  const uint32_t first = t.SampleAt(start);
  // The range excludes its end, hence the -1 after limiting it to the media's duration. A span of
  // 0 still takes one sample.
  uint32_t last = t.SampleAt(std::min(start + std::max<int64_t>(span, 1), t.duration) - 1);
  if (last >= t.count) last = t.count - 1;
  // Taken before anything is appended: this is where the first imported sample will start.
  const int64_t base = dst.table.duration;
  std::map<std::pair<int, int>, int> descMap;  // (src ref, src desc) -> dst desc
  // Remembers the number chosen for each source reference, so that one without a path is added
  // once per import and not once per sample.
  std::map<int, int> refMap;
  for (uint32_t i = first; i <= last; ++i) {
    const Chunk* c = t.ChunkOf(i);
    // A chunk naming a data reference or description the media lacks (a
    // damaged file) is not imported.
    if (c == nullptr || c->dataRef < 1 || size_t(c->dataRef) > src.dataRefs.size() || c->desc < 1 ||
        size_t(c->desc) > src.descs.size())
      return -1;
    const DataRef& ref = src.dataRefs[c->dataRef - 1];
    Chunk where;
    where.pending = c->pending;
    int dref;
    if (c->pending) {
      // Bytes still in memory are copied into dst's own pending bytes.
      dref = int(dst.dataRefs.size());
      // Reuses dst's last reference when it is already an in-memory one, so consecutive samples
      // share one buffer; otherwise a new one is added at the end.
      if (dref == 0 || !dst.dataRefs.back().path.empty() || dst.dataRefs.back().type != HandleDataHandlerSubType) {
        dst.dataRefs.push_back(DataRef{HandleDataHandlerSubType, std::string(), {}});
        dref = int(dst.dataRefs.size());
      }
      std::vector<uint8_t>& pending = dst.dataRefs[size_t(dref - 1)].pending;
      where.offset = int64_t(pending.size());
      const int64_t off = t.OffsetOf(i);
      const uint32_t size = t.SizeOf(i);
      // The sample must lie wholly inside the source's buffer. The sum is made in 64 bits so that
      // it cannot wrap.
      if (off < 0 || uint64_t(off) + size > ref.pending.size()) return -1;
      pending.insert(pending.end(), ref.pending.begin() + off, ref.pending.begin() + off + size);
    } else {
      auto it = refMap.find(c->dataRef);
      if (it == refMap.end()) it = refMap.emplace(c->dataRef, FindOrAddRef(dst, ref)).first;
      dref = it->second;
      where.offset = t.OffsetOf(i);
    }
    // The reference is part of the key because a description stores the number of its data
    // reference. One source description used with two references therefore needs two entries in
    // dst.
    auto key = std::make_pair(dref, int(c->desc));
    auto d = descMap.find(key);
    if (d == descMap.end()) {
      std::vector<uint8_t> desc = src.descs[c->desc - 1];
      const int16_t index = int16_t(dref);
      // Rewrites the data reference index inside the sample description, which still held the
      // number valid in src, to the one in dst.
      memcpy(desc.data() + 14, &index, 2);
      d = descMap.emplace(key, int(DescriptionIndex(dst, desc))).first;
    }
    where.dataRef = uint16_t(dref);
    where.desc = uint16_t(d->second);
    dst.table.Append(where, 1, nullptr, t.SizeOf(i), t.DurationOf(i), t.IsSync(i));
  }
  // Adds back the distance from the first imported sample's beginning to start.
  return base + (start - t.TimeOf(first));
}

// The edits of [srcIn, srcIn + srcDuration) of src, with media times valid
// for dst's media, durations in dst's movie scale.
bool EditsFor(TrackRecord& src, TrackRecord& dst, int64_t srcIn, int64_t srcDuration,
              std::vector<TrackRecord::Edit>& out) {
  TrackRecord copy;
  copy.movie = src.movie;
  copy.edits = src.edits;
  MediaRecord* srcMedia = src.media.get();
  // Borrow the media for the time conversions without owning it.
  copy.media.reset(srcMedia);
  const size_t i = SplitAt(copy, srcIn);
  const size_t j = SplitAt(copy, std::min(srcIn + srcDuration, copy.Duration()));
  // The loop ends through this flag instead of a return, so that the borrowed media is released
  // before copy is destroyed; otherwise copy would delete media that the source track still owns.
  bool ok = true;
  for (size_t k = i; k < j && ok; ++k) {
    TrackRecord::Edit e = copy.edits[k];
    // Must come before the duration is converted, because the span is worked out in the source
    // movie's scale.
    const int64_t span = MediaSpan(copy, e, e.duration);
    // 300 units at scale 600 become 500 at scale 1000. At least one unit is kept, since Tidy would
    // drop an edit of length 0.
    e.duration = std::max<int64_t>(1, Scale(e.duration, dst.movie->scale, src.movie->scale));
    // Shared samples keep their media time; anything else is imported and the edit pointed at its
    // new place. Empty edits need neither.
    if (e.mediaTime >= 0 && !SameSamples(*dst.media, *srcMedia, e.mediaTime + span)) {
      e.mediaTime = ImportSamples(*dst.media, *srcMedia, e.mediaTime, span);
      ok = e.mediaTime >= 0;
    }
    out.push_back(e);
  }
  (void)copy.media.release();
  return ok;
}

// Copies the whole sample table, whatever the edits use, so media times in copied edits stay
// valid.
std::unique_ptr<MediaRecord> CloneMedia(const MediaRecord& src, TrackRecord* track) {
  auto m = std::make_unique<MediaRecord>();
  m->track = track;
  m->type = src.type;
  m->scale = src.scale;
  m->language = src.language;
  m->quality = src.quality;
  m->handlerName = src.handlerName;
  m->dataRefs = src.dataRefs;
  m->descs = src.descs;
  m->table = src.table;
  m->userData = src.userData;
  m->tcFlags = src.tcFlags;
  // The handler must point at the clone and not at the media it was copied from.
  m->handler.media = m.get();
  m->id = NextMediaId();
  // A clone of a clone names the first origin, so SameSamples has to compare one level only.
  m->cloneOf = src.cloneOf ? src.cloneOf : src.id;
  // Counts only samples the origin has too. If a clone made with 100 samples later grows to 120, a
  // clone of it still records 100.
  m->cloneCount = src.cloneOf ? std::min(src.cloneCount, src.table.count) : src.table.count;
  return m;
}

}  // namespace

// --- Track edits -----------------------------------------------------------------------------

OSErr InsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
                           Fixed mediaRate) {
  if (track == nullptr) return Fail(invalidTrack);
  if (!track->media) return Fail(invalidMedia);
  if (mediaTime < 0 || mediaDuration <= 0 || mediaRate <= 0) return Fail(paramErr);
  // Added in 64 bits, as two large TimeValues could overflow.
  if (int64_t(mediaTime) + mediaDuration > track->media->table.duration) return Fail(timeNotInMedia);
  // Track time is media time divided by the rate: 600 units at media scale 600 and rate 0x20000
  // last 500 units in a movie of scale 1000. Very short pieces are rounded up to one unit so the
  // edit does not vanish.
  const int64_t movieDuration = std::max<int64_t>(
      1, static_cast<int64_t>(static_cast<__int128>(mediaDuration) * track->movie->scale * 65536 /
                               (int64_t(track->media->scale) * mediaRate)));
  // A negative start means append at the track's end.
  int64_t at = trackStart < 0 ? track->Duration() : trackStart;
  PadTo(*track, at);
  const size_t i = SplitAt(*track, at);
  // Neighbours are not joined here, so each call adds an edit of its own to the list.
  track->edits.insert(track->edits.begin() + long(i), {movieDuration, mediaTime, mediaRate});
  track->movie->changed = true;
  return Fail(noErr);
}

OSErr InsertEmptyTrackSegment(Track dstTrack, TimeValue dstIn, TimeValue dstDuration) {
  if (dstTrack == nullptr) return Fail(invalidTrack);
  if (dstIn < 0 || dstDuration < 0) return Fail(paramErr);
  if (dstDuration == 0) return Fail(noErr);
  // Padding comes first: SplitAt returns the count for any time past the end, which would place
  // the new edit too early.
  PadTo(*dstTrack, dstIn);
  const size_t i = SplitAt(*dstTrack, dstIn);
  dstTrack->edits.insert(dstTrack->edits.begin() + long(i), {dstDuration, -1, 0x10000});
  Tidy(*dstTrack);
  dstTrack->movie->changed = true;
  return Fail(noErr);
}

OSErr DeleteTrackSegment(Track track, TimeValue startTime, TimeValue duration) {
  if (track == nullptr) return Fail(invalidTrack);
  if (startTime < 0 || duration < 0) return Fail(paramErr);
  const int64_t end = std::min<int64_t>(int64_t(startTime) + duration, track->Duration());
  if (startTime >= end) return Fail(noErr);
  // Splitting at the start first keeps i valid, since the second split happens at or after it.
  // Deleting 20 to 50 from one edit of 100 gives 20, 30 and 50, with i = 1 and j = 2; the middle
  // one goes.
  const size_t i = SplitAt(*track, startTime);
  const size_t j = SplitAt(*track, end);
  track->edits.erase(track->edits.begin() + long(i), track->edits.begin() + long(j));
  Tidy(*track);
  track->movie->changed = true;
  return Fail(noErr);
}

OSErr InsertTrackSegment(Track srcTrack, Track dstTrack, TimeValue srcIn, TimeValue srcDuration, TimeValue dstIn) {
  if (srcTrack == nullptr || dstTrack == nullptr) return Fail(invalidTrack);
  if (!srcTrack->media || !dstTrack->media) return Fail(invalidMedia);
  if (srcTrack->media->type != dstTrack->media->type) return Fail(mediaTypesDontMatch);
  if (srcIn < 0 || srcDuration < 0 || dstIn < 0) return Fail(paramErr);
  if (srcDuration == 0) return Fail(noErr);
  std::vector<TrackRecord::Edit> edits;
  if (srcTrack == dstTrack) {
    // Take the edits before changing the track.
    TrackRecord copy;
    copy.movie = srcTrack->movie;
    copy.edits = srcTrack->edits;
    // Borrowed so that SplitAt can convert times, and given up again below, because the track
    // remains the owner. The media times need no change, as the edits return to the same media.
    copy.media.reset(srcTrack->media.get());
    const size_t i = SplitAt(copy, srcIn), j = SplitAt(copy, std::min<int64_t>(int64_t(srcIn) + srcDuration, copy.Duration()));
    edits.assign(copy.edits.begin() + long(i), copy.edits.begin() + long(j));
    (void)copy.media.release();
  } else if (!EditsFor(*srcTrack, *dstTrack, srcIn, srcDuration, edits)) {
    return Fail(invalidSampleTable);
  }
  // Runs only once the new edits are complete, so a failed import returns with dst's edit list
  // untouched.
  PadTo(*dstTrack, dstIn);
  const size_t at = SplitAt(*dstTrack, dstIn);
  dstTrack->edits.insert(dstTrack->edits.begin() + long(at), edits.begin(), edits.end());
  Tidy(*dstTrack);
  dstTrack->movie->changed = true;
  return Fail(noErr);
}

long VyxGetTrackEditCount(Track track) { return track ? long(track->edits.size()) : 0; }

// index counts from 1, and any output pointer may be null. An empty edit reports a media time of
// -1.
OSErr VyxGetTrackEdit(Track track, long index, TimeValue* trackStart, TimeValue* trackDuration,
                      TimeValue* mediaTime, Fixed* mediaRate) {
  if (track == nullptr) return Fail(invalidTrack);
  if (index < 1 || size_t(index) > track->edits.size()) return Fail(badEditIndex);
  int64_t start = 0;
  // Edits store no start of their own; it is the sum of the durations before them.
  for (long i = 1; i < index; ++i) start += track->edits[size_t(i - 1)].duration;
  const TrackRecord::Edit& e = track->edits[size_t(index - 1)];
  if (trackStart) *trackStart = TimeValue(start);
  if (trackDuration) *trackDuration = TimeValue(e.duration);
  if (mediaTime) *mediaTime = TimeValue(e.mediaTime);
  if (mediaRate) *mediaRate = e.rate;
  return Fail(noErr);
}

// --- Movie segments ----------------------------------------------------------------------------

OSErr InsertMovieSegment(Movie srcMovie, Movie dstMovie, TimeValue srcIn, TimeValue srcDuration, TimeValue dstIn) {
  if (srcMovie == nullptr || dstMovie == nullptr) return Fail(invalidMovie);
  if (srcIn < 0 || srcDuration < 0 || dstIn < 0) return Fail(paramErr);
  if (srcDuration == 0) return Fail(noErr);
  const int64_t dstDuration = std::max<int64_t>(1, Scale(srcDuration, dstMovie->scale, srcMovie->scale));
  // Snapshot of the source tracks when a movie is pasted into itself.
  std::vector<Track> sources;
  for (auto& t : srcMovie->tracks) sources.push_back(t.get());
  std::vector<Track> used;
  OSErr result = noErr;
  std::map<uint32_t, uint32_t> idMap;
  for (Track src : sources) {
    if (!src->media) continue;
    // The k-th track of this media type in the source pairs with the k-th in
    // the destination.
    long k = 0;
    // For a source with video, sound, sound, the third track gets k = 1 and so pairs with the
    // destination's second sound track.
    for (Track s : sources) {
      if (s == src) break;
      if (s->media && s->media->type == src->media->type) ++k;
    }
    Track dst = GetMovieIndTrackType(dstMovie, k + 1, src->media->type, 0);
    if (dst == nullptr) {
      dst = NewMovieTrack(dstMovie, src->width, src->height, src->volume);
      dst->enabled = src->enabled;
      dst->layer = src->layer;
      memcpy(dst->matrix, src->matrix, 36);
      // The new media takes type and scale but no samples, descriptions or references;
      // InsertTrackSegment brings in those that the segment needs.
      auto media = std::make_unique<MediaRecord>();
      media->track = dst;
      media->type = src->media->type;
      media->scale = src->media->scale;
      media->handlerName = src->media->handlerName;
      media->tcFlags = src->media->tcFlags;
      media->handler.media = media.get();
      media->id = NextMediaId();
      dst->media = std::move(media);
    }
    idMap[src->id] = dst->id;
    used.push_back(dst);
    const OSErr e = InsertTrackSegment(src, dst, srcIn, srcDuration, dstIn);
    // Keeps the first error and goes on with the other tracks, so a failure can leave the segment
    // partly inserted.
    if (e != noErr && result == noErr) result = e;
  }
  // References between the source tracks carry over to their partners.
  for (Track src : sources) {
    auto from = idMap.find(src->id);
    if (from == idMap.end()) continue;
    Track dst = GetMovieTrack(dstMovie, long(from->second));
    for (const auto& kv : src->references)
      for (uint32_t id : kv.second) {
        auto to = idMap.find(id);
        if (to == idMap.end() || dst == nullptr) continue;
        std::vector<uint32_t>& ids = dst->references[kv.first];
        // Skips partners already listed, so pasting repeatedly does not pile up duplicate
        // references.
        if (std::find(ids.begin(), ids.end(), to->second) == ids.end()) ids.push_back(to->second);
      }
  }
  // Destination tracks that received nothing get an empty stretch of the same length, which moves
  // their later contents along. Those that end by dstIn have nothing to move.
  for (auto& t : dstMovie->tracks)
    if (std::find(used.begin(), used.end(), t.get()) == used.end() && dstIn < t->Duration())
      InsertEmptyTrackSegment(t.get(), dstIn, TimeValue(dstDuration));
  dstMovie->changed = true;
  // Set last, because the insertions just above record their own results over an earlier failure.
  SetError(result);
  return result;
}

OSErr InsertEmptyMovieSegment(Movie movie, TimeValue dstIn, TimeValue dstDuration) {
  if (movie == nullptr) return Fail(invalidMovie);
  // Tracks that end at or before dstIn are not lengthened, since nothing in them comes later.
  for (auto& t : movie->tracks)
    if (dstIn < t->Duration()) InsertEmptyTrackSegment(t.get(), dstIn, dstDuration);
  return Fail(noErr);
}

OSErr DeleteMovieSegment(Movie movie, TimeValue startTime, TimeValue duration) {
  if (movie == nullptr) return Fail(invalidMovie);
  if (startTime < 0 || duration < 0) return Fail(paramErr);
  for (auto& t : movie->tracks) DeleteTrackSegment(t.get(), startTime, duration);
  return Fail(noErr);
}

OSErr ScaleMovieSegment(Movie movie, TimeValue startTime, TimeValue oldDuration, TimeValue newDuration) {
  if (movie == nullptr) return Fail(invalidMovie);
  if (startTime < 0 || oldDuration <= 0 || newDuration <= 0) return Fail(paramErr);
  for (auto& t : movie->tracks) {
    const size_t i = SplitAt(*t, startTime);
    const size_t j = SplitAt(*t, std::min<int64_t>(int64_t(startTime) + oldDuration, t->Duration()));
    for (size_t k = i; k < j; ++k) {
      TrackRecord::Edit& e = t->edits[k];
      const int64_t d = std::max<int64_t>(1, Scale(e.duration, newDuration, oldDuration));
      // Slows or speeds the edit so that it still covers the same media: 600 units squeezed into
      // 300 turn rate 0x10000 into 0x20000. It needs the old duration, so it comes before the
      // assignment below. Empty edits only change length.
      if (e.mediaTime >= 0) e.rate = Fixed(static_cast<int64_t>(e.rate) * e.duration / d);
      e.duration = d;
    }
  }
  movie->changed = true;
  return Fail(noErr);
}

// Returns null both for a null movie and for an empty selection; only the first sets an error. The
// copy is a new movie with a shell of every track, including those with nothing inside the
// selection.
Movie CopyMovieSelection(Movie movie) {
  if (movie == nullptr) {
    SetError(invalidMovie);
    return nullptr;
  }
  if (movie->selectionDuration <= 0) {
    SetError(noErr);
    return nullptr;
  }
  Movie copy = NewMovie(0);
  copy->scale = movie->scale;
  copy->preferredRate = movie->preferredRate;
  copy->preferredVolume = movie->preferredVolume;
  memcpy(copy->matrix, movie->matrix, 36);
  copy->hasDefault = movie->hasDefault;
  copy->defaultRef = movie->defaultRef;
  copy->defaultRef.pending.clear();
  for (const auto& t : movie->tracks) {
    std::unique_ptr<TrackRecord> n = CopyTrackShell(*t, copy);
    if (t->media) n->media = CloneMedia(*t->media, n.get());
    n->edits = t->edits;
    const int64_t end = std::min<int64_t>(int64_t(movie->selectionTime) + movie->selectionDuration, n->Duration());
    // A track that ends before the selection stays in the copy, with no edits.
    if (movie->selectionTime >= n->Duration()) {
      n->edits.clear();
    } else {
      // Trim the end first, while times still count from the track's start. For a selection from
      // 30 to 70, the track is cut at 70, then its first 30 units go and 40 remain.
      const size_t j = SplitAt(*n, end);
      n->edits.erase(n->edits.begin() + long(j), n->edits.end());
      const size_t i = SplitAt(*n, movie->selectionTime);
      n->edits.erase(n->edits.begin(), n->edits.begin() + long(i));
    }
    copy->tracks.push_back(std::move(n));
  }
  copy->nextTrackId = movie->nextTrackId;
  copy->changed = false;
  SetError(noErr);
  return copy;
}

// The movie is changed only if a copy was made. The selection then shrinks to a point at its old
// start, where a following paste would insert.
Movie CutMovieSelection(Movie movie) {
  Movie copy = CopyMovieSelection(movie);
  if (copy) {
    DeleteMovieSegment(movie, movie->selectionTime, movie->selectionDuration);
    movie->selectionDuration = 0;
  }
  return copy;
}

void ClearMovieSelection(Movie movie) {
  if (movie == nullptr || movie->selectionDuration <= 0) return;
  DeleteMovieSegment(movie, movie->selectionTime, movie->selectionDuration);
  movie->selectionDuration = 0;
}

void PasteMovieSelection(Movie movie, Movie src) {
  if (movie == nullptr || src == nullptr) {
    SetError(invalidMovie);
    return;
  }
  const TimeValue at = movie->selectionTime;
  // Paste replaces a selection that has a length. This runs before src is measured, which matters
  // if src is the movie itself.
  if (movie->selectionDuration > 0) DeleteMovieSegment(movie, at, movie->selectionDuration);
  const TimeValue d = GetMovieDuration(src);
  const OSErr e = InsertMovieSegment(src, movie, 0, d, at);
  movie->selectionTime = at;
  // Leaves the pasted part selected, with its length converted to this movie's scale.
  movie->selectionDuration = TimeValue(Scale(d, movie->scale, src->scale));
  // Puts the insertion's result back as the last error, which is how MCPaste learns of a failure,
  // as this function returns nothing.
  SetError(e);
}
