// The movie atom: reading it into a movie record and writing one out.
#include <algorithm>
#include <cstring>

#include "moviemodel.h"

namespace vyxmov {

namespace {

// The parameter is a reference to five chars, so a literal that is not exactly four characters
// plus its NUL fails to compile.
constexpr OSType Fcc(const char (&s)[5]) { return VyxFourCC(s); }
// Upper limit for edit durations, edit media times and their running total. At 2^50, adding two
// accepted values stays far below the int64_t limit, so the sum test in ParseTrack cannot
// overflow.
constexpr int64_t kMaxTime = int64_t(1) << 50;
constexpr uint32_t kMaxSampleDuration = 1u << 30;

// Bounds-checked big-endian reads over one atom's body.
struct Reader {
  // The buffer is borrowed, not copied, so it must outlive the Reader.
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  // Once cleared, this stays false. Later reads then yield zero without moving, so a parser can
  // read a whole header and test ok once at the end.
  bool ok = true;
  Reader(const uint8_t* data, size_t size) : p(data), n(size) {}
  bool Has(size_t k) const { return ok && n - at >= k && at <= n; }
  // Reads k bytes, most significant first; k may be at most 8. For example, the bytes 01 02 give
  // 0x0102. A short read consumes the rest of the body and returns 0 rather than a partial value.
  uint64_t Bytes(int k) {
    if (!Has(size_t(k))) {
      ok = false;
      at = n;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < k; ++i) v = (v << 8) | p[at++];
    return v;
  }
  uint8_t U8() { return uint8_t(Bytes(1)); }
  uint16_t U16() { return uint16_t(Bytes(2)); }
  uint32_t U32() { return uint32_t(Bytes(4)); }
  uint64_t U64() { return Bytes(8); }
  void Skip(size_t k) {
    if (!Has(k)) ok = false, at = n;
    else at += k;
  }
  void Copy(uint8_t* out, size_t k) {
    if (!Has(k)) {
      ok = false;
      at = n;
      // The output is zeroed on failure so that the caller does not keep stale or uninitialised
      // bytes.
      memset(out, 0, k);
      return;
    }
    memcpy(out, p + at, k);
    at += k;
  }
  size_t Left() const { return at < n ? n - at : 0; }
};

// Calls f(type, body, size) for each atom of a list; stops at damage.
template <typename F>
bool ForEachAtom(const uint8_t* data, size_t size, F f) {
  // at never passes size, because each atom size is checked against the bytes left before it is
  // added. The unsigned subtraction in the loop test therefore cannot wrap. Fewer than 8 trailing
  // bytes end the walk as a success, which covers the four-byte zero terminator that a udta list
  // may carry.
  size_t at = 0;
  while (size - at >= 8) {
    uint64_t atomSize = Get32(data + at);
    const OSType type = Get32(data + at + 4);
    size_t header = 8;
    // A size field of 1 means the real size follows the type as 64 bits, making the header 16
    // bytes long. A size field of 0 means the atom runs to the end of the enclosing data.
    if (atomSize == 1) {
      if (size - at < 16) return false;
      atomSize = (uint64_t(Get32(data + at + 8)) << 32) | Get32(data + at + 12);
      header = 16;
    } else if (atomSize == 0) {
      atomSize = size - at;
    }
    // A size below the header length would make the body size wrap around, and a size of 0 from
    // the 64-bit field would stop the loop from advancing.
    if (atomSize < header || atomSize > size - at) return false;
    // False from the callback ends the walk and is returned just like damage, so callers that use
    // false merely to stop early ignore the result.
    if (!f(type, data + at + header, size_t(atomSize - header))) return false;
    at += size_t(atomSize);
  }
  return true;
}

// Holds one track's tables as they stand in the file. They are combined only after the whole track
// has been walked, so the order of the atoms inside it does not matter.
struct RawTrack {
  std::vector<std::vector<uint8_t>> descs;  // file order, whole entries
  std::vector<DataRef> refs;
  std::vector<uint32_t> stsc;  // triples
  std::vector<uint64_t> chunkOffsets;
  // A nonzero sampleSize applies to every sample and leaves sizes empty; zero means sizes has one
  // entry per sample.
  uint32_t sampleSize = 0, sampleCount = 0;
  std::vector<uint32_t> sizes;
  std::vector<TimeRun> runs;
  bool hasStss = false;
  std::vector<uint32_t> stss;
  bool hasElst = false;
  uint64_t tkhdDuration = 0;
};

std::string PathOfUrl(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
  if (s.compare(0, 7, "file://") == 0) s.erase(0, 7);
  return s;
}

// Appends one DataRef per entry, up to the declared count. Order matters because sample
// descriptions name their reference by 1-based position, so an entry that cannot be resolved still
// takes its place in the list.
bool ParseDref(Reader r, const std::string& base, RawTrack& raw) {
  r.U32();
  const uint32_t count = r.U32();
  if (!r.ok) return false;
  uint32_t seen = 0;
  ForEachAtom(r.p + r.at, r.Left(), [&](OSType type, const uint8_t* body, size_t size) {
    if (seen++ >= count) return false;
    DataRef ref;
    ref.type = type == Fcc("url ") ? URLDataHandlerSubType : AliasDataHandlerSubType;
    // Bit 0 of the flags word says the media data lies in the same file as the movie, so the path
    // becomes base and any stored location is ignored.
    const bool self = size >= 4 && (Get32(body) & 1);
    if (self) ref.path = base;
    else if (type == Fcc("url ") && size > 4) ref.path = PathOfUrl(body + 4, size - 4);
    // A foreign alias record is kept as a reference that cannot be resolved.
    else ref.path = std::string();
    if (!self && ref.path.empty()) ref.type = Fcc("none");
    raw.refs.push_back(ref);
    return true;
  });
  return true;
}

// Fills raw from the tables it recognises and skips other atoms. Declared counts are not relied on
// for allocation: each loop also stops when the body runs out, so a huge count in a small atom
// costs nothing.
bool ParseStbl(const uint8_t* data, size_t size, RawTrack& raw) {
  return ForEachAtom(data, size, [&](OSType type, const uint8_t* body, size_t n) {
    Reader r(body, n);
    if (type == Fcc("stsd")) {
      r.U32();
      const uint32_t count = r.U32();
      uint32_t seen = 0;
      ForEachAtom(body + r.at, r.Left(), [&](OSType, const uint8_t* entry, size_t esize) {
        if (seen++ >= count) return false;
        // Rebuilds the entry with its size and type in front, since ForEachAtom hands over just
        // the body, while DescriptionToHost expects the complete description. The size is written
        // afresh as 32 bits, big-endian.
        std::vector<uint8_t> whole(8 + esize);
        const uint32_t total = uint32_t(8 + esize);
        whole[0] = uint8_t(total >> 24), whole[1] = uint8_t(total >> 16), whole[2] = uint8_t(total >> 8),
        whole[3] = uint8_t(total);
        memcpy(whole.data() + 4, entry - 4, 4);
        if (esize) memcpy(whole.data() + 8, entry, esize);
        raw.descs.push_back(std::move(whole));
        return true;
      });
    } else if (type == Fcc("stts")) {
      r.U32();
      const uint32_t count = r.U32();
      for (uint32_t i = 0; i < count && r.Has(8); ++i) {
        TimeRun run;
        run.count = r.U32();
        // Capping the duration bounds what a single sample can add to the media's length.
        run.duration = std::min<uint32_t>(r.U32(), kMaxSampleDuration);
        raw.runs.push_back(run);
      }
    } else if (type == Fcc("stsc")) {
      r.U32();
      const uint32_t count = r.U32();
      for (uint32_t i = 0; i < count && r.Has(12); ++i)
        for (int k = 0; k < 3; ++k) raw.stsc.push_back(r.U32());
    } else if (type == Fcc("stsz")) {
      r.U32();
      raw.sampleSize = r.U32();
      raw.sampleCount = r.U32();
      if (raw.sampleSize == 0)
        for (uint32_t i = 0; i < raw.sampleCount && r.Has(4); ++i) raw.sizes.push_back(r.U32());
    } else if (type == Fcc("stco") || type == Fcc("co64")) {
      r.U32();
      const uint32_t count = r.U32();
      // The two atoms differ only in offset width, so both fill the same 64-bit list.
      const int wide = type == Fcc("co64") ? 8 : 4;
      for (uint32_t i = 0; i < count && r.Has(size_t(wide)); ++i) raw.chunkOffsets.push_back(r.Bytes(wide));
    } else if (type == Fcc("stss")) {
      r.U32();
      const uint32_t count = r.U32();
      raw.hasStss = true;
      for (uint32_t i = 0; i < count && r.Has(4); ++i) raw.stss.push_back(r.U32());
    }
    return true;
  });
}

// Expects a description already in host byte order, as DescriptionToHost returns it. A result of 0
// means the frame size is unknown.
uint32_t PcmBytesPerFrame(const std::vector<uint8_t>& hostDesc) {
  if (hostDesc.size() < sizeof(SoundDescription)) return 0;
  SoundDescription d;
  memcpy(&d, hostDesc.data(), sizeof d);
  // A version 1 description has four 32-bit fields after its first 36 bytes. The third of them, at
  // 36 + 8 = 44, holds the bytes per frame.
  if (d.version == 1 && hostDesc.size() >= 52) {
    uint32_t bpf;
    memcpy(&bpf, hostDesc.data() + 44, 4);
    return bpf;
  }
  // Bits are rounded up to whole bytes: two channels at 16 bits give 2 * 2 = 4, and a sample size
  // of zero or less counts as 16 bits.
  const uint32_t bits = d.sampleSize > 0 ? uint32_t(d.sampleSize) : 16;
  return d.numChannels > 0 ? uint32_t(d.numChannels) * ((bits + 7) / 8) : 0;
}

// Builds the sample table from the raw tables; false when they disagree
// beyond use.
bool BuildTable(RawTrack& raw, MediaRecord& media) {
  SampleTable& t = media.table;
  t = SampleTable();
  const uint32_t total = raw.sampleCount;
  uint32_t unit = raw.sampleSize;
  // Uncompressed sound may declare a sample size of 1 while counting frames as samples. The true
  // size then comes from the first description, for example 4 bytes for 16-bit stereo. WriteTrack
  // makes the reverse substitution.
  if (media.type == SoundMediaType && unit == 1 && !media.descs.empty()) {
    const uint32_t bpf = PcmBytesPerFrame(media.descs[0]);
    if (bpf > 1) unit = bpf;
  }
  // With individual sizes, samples beyond the end of a cut-off size table are dropped. This also
  // keeps the copy of the first assigned sizes further down within range.
  if (unit == 0 && raw.sizes.size() < total) raw.sampleCount = uint32_t(raw.sizes.size());
  uint32_t assigned = 0;
  const size_t entries = raw.stsc.size() / 3;
  // The stsc entry in force for chunk c + 1; it only moves forward.
  size_t e = 0;
  // Deals samples out to chunks in file order. With stsc entries (1, 10, 1) and (3, 4, 1), four
  // chunks and 25 samples, the chunks get 10, 10, 4 and 1 samples and start at samples 0, 10, 20
  // and 24. Chunks left over once the samples run out are ignored.
  for (size_t c = 0; c < raw.chunkOffsets.size() && assigned < raw.sampleCount; ++c) {
    while (e + 1 < entries && raw.stsc[(e + 1) * 3] <= c + 1) ++e;
    // Chunk numbers in stsc start at 1. If the first entry begins later than the first chunk,
    // nothing says how many samples that chunk holds.
    if (entries == 0 || raw.stsc[e * 3] > c + 1) return false;
    const uint32_t per = raw.stsc[e * 3 + 1];
    const uint32_t desc = raw.stsc[e * 3 + 2];
    // Description numbers are 1-based, so 0 is invalid and desc - 1 is the index used below.
    if (desc == 0 || desc > media.descs.size()) return false;
    Chunk chunk;
    chunk.offset = int64_t(raw.chunkOffsets[c]);
    chunk.firstSample = assigned;
    chunk.count = std::min(per, raw.sampleCount - assigned);
    chunk.desc = uint16_t(desc);
    const SampleDescription* sd = reinterpret_cast<const SampleDescription*>(media.descs[desc - 1].data());
    // A missing or negative reference index falls back to the first data reference.
    chunk.dataRef = uint16_t(sd->dataRefIndex > 0 ? sd->dataRefIndex : 1);
    if (chunk.count == 0) continue;
    t.chunks.push_back(chunk);
    assigned += chunk.count;
  }
  // The count is what the chunks really hold, which may be less than stsz declared. Sizes and
  // durations are cut to this same number so the tables agree.
  t.count = assigned;
  if (unit) t.constantSize = unit;
  else t.sizes.assign(raw.sizes.begin(), raw.sizes.begin() + assigned);
  // Durations: as many as there are samples; missing ones last 1.
  uint32_t timed = 0;
  // For 10 samples, runs of 8 and 8 become 8 and 2, while runs of 4 and 3 are kept and followed by
  // a run of 3 samples lasting 1 each.
  for (const TimeRun& run : raw.runs) {
    if (timed >= assigned) break;
    TimeRun r = run;
    r.count = std::min(r.count, assigned - timed);
    if (r.count == 0) continue;
    t.runs.push_back(r);
    timed += r.count;
  }
  if (timed < assigned) t.runs.push_back({assigned - timed, 1});
  // The presence of the atom is what counts: an empty stss means no sample is a sync sample, while
  // a missing one leaves allSync at its default.
  if (raw.hasStss) {
    t.allSync = false;
    t.syncSamples = raw.stss;
    std::sort(t.syncSamples.begin(), t.syncSamples.end());
  }
  // Rebuild comes last, when chunks, sizes, runs and sync samples are all in place. ParseTrack
  // reads the table's duration afterwards.
  t.Rebuild();
  return true;
}

// Walks the track's atoms into locals first, then builds the media record once type and time scale
// are known. Damage in the trak, mdia or minf lists, or a short tkhd or mdhd, returns false and
// fails the whole movie. Damage inside edts, tref, udta or dinf just ends that list, and what was
// read so far is kept.
bool ParseTrack(const uint8_t* data, size_t size, const std::string& base, MovieRecord& movie) {
  auto track = std::make_unique<TrackRecord>();
  track->movie = &movie;
  memcpy(track->matrix, kIdentityMatrix, 36);
  RawTrack raw;
  std::vector<TrackRecord::Edit> edits;
  OSType mediaType = 0;
  TimeScale mediaScale = 0;
  uint16_t language = 0, quality = 0;
  std::string handlerName;
  bool stblOk = true;
  bool haveStbl = false;
  const bool ok = ForEachAtom(data, size, [&](OSType type, const uint8_t* body, size_t n) {
    Reader r(body, n);
    if (type == Fcc("tkhd")) {
      const uint32_t vf = r.U32();
      // The top byte of the first word is the version. Version 1 has 64-bit creation and
      // modification times and duration, hence 16 bytes skipped rather than 8.
      const bool v1 = (vf >> 24) == 1;
      r.Skip(v1 ? 16 : 8);
      track->id = r.U32();
      r.U32();
      raw.tkhdDuration = v1 ? r.U64() : r.U32();
      r.Skip(8);
      track->layer = int16_t(r.U16());
      track->alternateGroup = int16_t(r.U16());
      track->volume = int16_t(r.U16());
      r.U16();
      r.Copy(track->matrix, 36);
      track->width = Fixed(r.U32());
      track->height = Fixed(r.U32());
      track->enabled = (vf & 1) != 0;
      return r.ok;
    }
    if (type == Fcc("edts")) {
      ForEachAtom(body, n, [&](OSType t2, const uint8_t* b2, size_t n2) {
        if (t2 != Fcc("elst")) return true;
        Reader e(b2, n2);
        const bool v1 = (e.U32() >> 24) == 1;
        const uint32_t count = e.U32();
        // Set even if every entry is then rejected, so a track with an edit list does not get the
        // default edit made below.
        raw.hasElst = true;
        int64_t total = 0;
        for (uint32_t i = 0; i < count && e.Has(v1 ? 20 : 12); ++i) {
          TrackRecord::Edit edit;
          const uint64_t duration = v1 ? e.U64() : e.U32();
          // A version 0 media time is a signed 32-bit value and must be sign-extended: 0xFFFFFFFF
          // has to become -1, not 4294967295.
          const uint64_t mediaTime = v1 ? e.U64() : uint64_t(int64_t(int32_t(e.U32())));
          edit.rate = Fixed(e.U32());
          // Times far beyond any movie are damage; so is a track that long.
          if (duration == 0 || duration > kMaxTime || total + int64_t(duration) > kMaxTime) continue;
          edit.duration = int64_t(duration);
          // Negative or absurd start times collapse to -1, the mark of an empty edit that occupies
          // movie time without showing media.
          edit.mediaTime = int64_t(mediaTime) < 0 || int64_t(mediaTime) > kMaxTime ? -1 : int64_t(mediaTime);
          // Dwells and backward play are shown at the normal rate.
          if (edit.rate <= 0) edit.rate = 0x10000;
          total += edit.duration;
          edits.push_back(edit);
        }
        return true;
      });
      return true;
    }
    if (type == Fcc("tref")) {
      ForEachAtom(body, n, [&](OSType refType, const uint8_t* b2, size_t n2) {
        // Repeated atoms of one reference type add to the same list, and trailing bytes that do
        // not fill a whole id are ignored.
        std::vector<uint32_t>& ids = track->references[refType];
        for (size_t i = 0; i + 4 <= n2; i += 4) ids.push_back(Get32(b2 + i));
        return true;
      });
      return true;
    }
    if (type == Fcc("udta")) {
      ForEachAtom(body, n, [&](OSType t2, const uint8_t* b2, size_t n2) {
        track->userData.items.push_back({t2, std::vector<uint8_t>(b2, b2 + n2)});
        return true;
      });
      return true;
    }
    if (type != Fcc("mdia")) return true;
    return ForEachAtom(body, n, [&](OSType t2, const uint8_t* b2, size_t n2) {
      Reader m(b2, n2);
      if (t2 == Fcc("mdhd")) {
        const bool v1 = (m.U32() >> 24) == 1;
        m.Skip(v1 ? 16 : 8);
        mediaScale = TimeScale(m.U32());
        m.Skip(v1 ? 8 : 4);
        language = m.U16();
        quality = m.U16();
        return m.ok;
      }
      if (t2 == Fcc("hdlr")) {
        m.U32();
        const uint32_t component = m.U32();
        const uint32_t subtype = m.U32();
        // Both QuickTime's media handler and the zero component type found in ISO-style files name
        // the media type. Other handlers, such as a data handler, must not overwrite it.
        if (component == Fcc("mhlr") || component == 0) {
          mediaType = subtype;
          m.Skip(12);
          if (m.Left() > 0) {
            // The name is a Pascal string: a length byte, then the text. The length is capped at
            // the bytes that follow it.
            const size_t len = std::min<size_t>(m.p[m.at], m.Left() - 1);
            handlerName.assign(reinterpret_cast<const char*>(m.p + m.at + 1), len);
          }
        }
        return true;
      }
      if (t2 != Fcc("minf")) return true;
      return ForEachAtom(b2, n2, [&](OSType t3, const uint8_t* b3, size_t n3) {
        if (t3 == Fcc("dinf")) {
          ForEachAtom(b3, n3, [&](OSType t4, const uint8_t* b4, size_t n4) {
            if (t4 == Fcc("dref")) ParseDref(Reader(b4, n4), base, raw);
            return true;
          });
        } else if (t3 == Fcc("stbl")) {
          haveStbl = true;
          stblOk = ParseStbl(b3, n3, raw) && stblOk;
        }
        return true;
      });
    });
  });
  if (!ok || mediaType == 0 || mediaScale <= 0) return ok;  // a track without media is left out
  track->edits = edits;
  TrackRecord* t = track.get();
  Media media = NewMediaRecord(t, mediaType, mediaScale);
  media->language = language;
  media->quality = quality;
  media->handlerName = handlerName;
  media->dataRefs = raw.refs;
  // Descriptions without a usable reference index point at entry 1, so the list must not be empty;
  // the movie file itself stands in.
  if (media->dataRefs.empty()) media->dataRefs.push_back(DataRef{AliasDataHandlerSubType, base, {}});
  // Must precede BuildTable, which reads the descriptions as host-order structures and checks
  // description numbers against this list. Conversion pads short entries to 16 bytes, enough for
  // the common header.
  for (const std::vector<uint8_t>& d : raw.descs) media->descs.push_back(DescriptionToHost(mediaType, d.data(), d.size()));
  // Sample tables that contradict each other cost the track its samples, not its place in the
  // movie.
  if (haveStbl && !BuildTable(raw, *media)) media->table = SampleTable();
  if (!raw.hasElst && media->table.duration > 0) {
    // Converts the media duration to movie time. At a media scale of 90000 and a movie scale of
    // 600, 450000 units become 3000. The product is taken in 128 bits because it can exceed 64,
    // and a very short media still gets one unit.
    const int64_t d = static_cast<int64_t>(static_cast<__int128>(media->table.duration) * movie.scale / mediaScale);
    t->edits.push_back({d > 0 ? d : 1, 0, 0x10000});
  }
  if (t->id == 0 || movie.nextTrackId <= t->id) movie.nextTrackId = t->id + 1;
  movie.tracks.push_back(std::move(track));
  return true;
}

// --- Writing -------------------------------------------------------------------------------

struct Writer {
  std::vector<uint8_t> o;
  // Start offsets of the atoms not yet closed, innermost last. Every Begin needs a matching End,
  // in nested order.
  std::vector<size_t> open;
  void Begin(OSType type) {
    open.push_back(o.size());
    // The size is a placeholder that End overwrites once the contents are known.
    Put32(o, 0);
    Put32(o, type);
  }
  void End() {
    const size_t at = open.back();
    open.pop_back();
    // The size spans from the atom's first byte, so it includes the 8-byte header and all nested
    // atoms. It is a 32-bit field; the 64-bit form is not written.
    const uint32_t size = uint32_t(o.size() - at);
    o[at] = uint8_t(size >> 24), o[at + 1] = uint8_t(size >> 16), o[at + 2] = uint8_t(size >> 8),
    o[at + 3] = uint8_t(size);
  }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    o.insert(o.end(), b, b + n);
  }
  void Zero(size_t n) { o.insert(o.end(), n, 0); }
};

// Emits atoms in the layout ParseTrack reads. The track must have a media record, since it is
// dereferenced at once.
void WriteTrack(Writer& w, const MovieRecord& movie, const TrackRecord& track, const std::string& selfPath) {
  const MediaRecord& media = *track.media;
  const SampleTable& t = media.table;
  const uint64_t duration = uint64_t(track.Duration());
  const bool wide = duration > 0xFFFFFFFFull;
  w.Begin(Fcc("trak"));
  w.Begin(Fcc("tkhd"));
  // A duration over 32 bits selects version 1, which also widens the two time fields, written here
  // as zero. Bit 0 of the flags is the enabled state that ParseTrack reads back.
  Put32(w.o, (wide ? 0x01000000u : 0u) | (track.enabled ? 0xFu : 0xEu));
  if (wide) Put64(w.o, 0), Put64(w.o, 0);
  else Put32(w.o, 0), Put32(w.o, 0);
  Put32(w.o, track.id);
  Put32(w.o, 0);
  if (wide) Put64(w.o, duration);
  else Put32(w.o, uint32_t(duration));
  w.Zero(8);
  Put16(w.o, uint16_t(track.layer));
  Put16(w.o, uint16_t(track.alternateGroup));
  Put16(w.o, uint16_t(track.volume));
  Put16(w.o, 0);
  w.Bytes(track.matrix, 36);
  Put32(w.o, uint32_t(track.width));
  Put32(w.o, uint32_t(track.height));
  w.End();
  w.Begin(Fcc("edts"));
  w.Begin(Fcc("elst"));
  bool wideEdits = false;
  for (const TrackRecord::Edit& e : track.edits)
    if (e.duration > 0x7FFFFFFF || e.mediaTime > 0x7FFFFFFF) wideEdits = true;
  Put32(w.o, wideEdits ? 0x01000000u : 0u);
  Put32(w.o, uint32_t(track.edits.size()));
  for (const TrackRecord::Edit& e : track.edits) {
    if (wideEdits) Put64(w.o, uint64_t(e.duration)), Put64(w.o, uint64_t(e.mediaTime));
    else Put32(w.o, uint32_t(e.duration)), Put32(w.o, uint32_t(int32_t(e.mediaTime)));
    Put32(w.o, uint32_t(e.rate));
  }
  w.End();
  w.End();
  // Zero ids are not written, and the tref atom is left out altogether when no other id remains.
  bool anyRef = false;
  for (const auto& kv : track.references)
    for (uint32_t id : kv.second) anyRef = anyRef || id != 0;
  if (anyRef) {
    w.Begin(Fcc("tref"));
    for (const auto& kv : track.references) {
      w.Begin(kv.first);
      for (uint32_t id : kv.second)
        if (id != 0) Put32(w.o, id);
      w.End();
    }
    w.End();
  }
  w.Begin(Fcc("mdia"));
  w.Begin(Fcc("mdhd"));
  const bool wideMedia = t.duration > 0xFFFFFFFFll;
  Put32(w.o, wideMedia ? 0x01000000u : 0u);
  if (wideMedia) Put64(w.o, 0), Put64(w.o, 0);
  else Put32(w.o, 0), Put32(w.o, 0);
  Put32(w.o, uint32_t(media.scale));
  if (wideMedia) Put64(w.o, uint64_t(t.duration));
  else Put32(w.o, uint32_t(t.duration));
  Put16(w.o, media.language);
  Put16(w.o, media.quality);
  w.End();
  // Written twice per track: once for the media handler, then inside minf for the data handler.
  // The name's length must fit one byte, so it is cut at 255.
  auto handler = [&](OSType component, OSType subtype, const std::string& name) {
    w.Begin(Fcc("hdlr"));
    Put32(w.o, 0);
    Put32(w.o, component);
    Put32(w.o, subtype);
    Put32(w.o, Fcc("appl"));
    Put32(w.o, 0);
    Put32(w.o, 0);
    const size_t len = std::min<size_t>(name.size(), 255);
    w.o.push_back(uint8_t(len));
    w.Bytes(name.data(), len);
    w.End();
  };
  handler(Fcc("mhlr"), media.type, media.handlerName);
  w.Begin(Fcc("minf"));
  if (media.type == VideoMediaType || media.type == MPEGMediaType) {
    w.Begin(Fcc("vmhd"));
    Put32(w.o, 1);
    w.Zero(8);
    w.End();
  } else if (media.type == SoundMediaType) {
    w.Begin(Fcc("smhd"));
    w.Zero(8);
    w.End();
  } else {
    w.Begin(Fcc("gmhd"));
    w.Begin(Fcc("gmin"));
    Put32(w.o, 0);
    Put16(w.o, 0x40);
    Put16(w.o, 0x8000), Put16(w.o, 0x8000), Put16(w.o, 0x8000);
    Put16(w.o, 0), Put16(w.o, 0);
    w.End();
    if (media.type == TimeCodeMediaType) {
      w.Begin(Fcc("tmcd"));
      w.Begin(Fcc("tcmi"));
      Put32(w.o, 0);
      Put16(w.o, 0), Put16(w.o, 0), Put16(w.o, 12), Put16(w.o, 0);
      w.Zero(6);
      Put16(w.o, 0xFFFF), Put16(w.o, 0xFFFF), Put16(w.o, 0xFFFF);
      w.o.push_back(0);
      w.End();
      w.End();
    }
    w.End();
  }
  handler(Fcc("dhlr"), Fcc("alis"), "Vyx Alias Data Handler");
  w.Begin(Fcc("dinf"));
  w.Begin(Fcc("dref"));
  Put32(w.o, 0);
  Put32(w.o, uint32_t(media.dataRefs.size()));
  for (const DataRef& ref : media.dataRefs) {
    // A reference to the file being written becomes an alias with the self flag and no data, so it
    // stays valid if the file is moved. Comparing with selfPath means saving under another path
    // turns references to the old file into URLs.
    if (!ref.path.empty() && ref.path == selfPath) {
      w.Begin(Fcc("alis"));
      Put32(w.o, 1);
      w.End();
    } else {
      w.Begin(Fcc("url "));
      Put32(w.o, 0);
      // The terminating NUL is part of the URL text. A reference without a path is written with
      // neither flag nor text, which ParseDref reads back as unresolvable, so later entries keep
      // their numbers.
      if (!ref.path.empty()) {
        const std::string url = "file://" + ref.path;
        w.Bytes(url.c_str(), url.size() + 1);
      }
      w.End();
    }
  }
  w.End();
  w.End();
  w.Begin(Fcc("stbl"));
  w.Begin(Fcc("stsd"));
  Put32(w.o, 0);
  Put32(w.o, uint32_t(media.descs.size()));
  for (const std::vector<uint8_t>& d : media.descs) {
    // The converted description already carries its own size and type, so it is appended without
    // Begin and End.
    const std::vector<uint8_t> f = DescriptionToFile(media.type, d.data(), d.size());
    w.Bytes(f.data(), f.size());
  }
  w.End();
  w.Begin(Fcc("stts"));
  Put32(w.o, 0);
  Put32(w.o, uint32_t(t.runs.size()));
  for (const TimeRun& r : t.runs) Put32(w.o, r.count), Put32(w.o, r.duration);
  w.End();
  // One stsc entry per change of samples per chunk or description.
  w.Begin(Fcc("stsc"));
  Put32(w.o, 0);
  const size_t countAt = w.o.size();
  Put32(w.o, 0);
  uint32_t entries = 0, lastPer = 0, lastDesc = 0;
  for (size_t c = 0; c < t.chunks.size(); ++c) {
    // Chunks of 10, 10, 4 and 1 samples with one description give the entries (1, 10, 1), (3, 4,
    // 1) and (4, 1, 1). The second chunk needs none because it repeats the first.
    if (c == 0 || t.chunks[c].count != lastPer || t.chunks[c].desc != lastDesc) {
      Put32(w.o, uint32_t(c + 1));
      Put32(w.o, t.chunks[c].count);
      Put32(w.o, t.chunks[c].desc);
      lastPer = t.chunks[c].count;
      lastDesc = t.chunks[c].desc;
      ++entries;
    }
  }
  // The entry count is known only after the loop, so the placeholder is patched in place,
  // big-endian.
  w.o[countAt] = uint8_t(entries >> 24), w.o[countAt + 1] = uint8_t(entries >> 16),
  w.o[countAt + 2] = uint8_t(entries >> 8), w.o[countAt + 3] = uint8_t(entries);
  w.End();
  w.Begin(Fcc("stsz"));
  Put32(w.o, 0);
  // Undoes the substitution made in BuildTable: 16-bit stereo with a constant size of 4 is stored
  // with size 1, while the count stays in frames.
  const bool unitSound = media.type == SoundMediaType && t.constantSize != 0 && !media.descs.empty() &&
                         PcmBytesPerFrame(media.descs[0]) == t.constantSize;
  Put32(w.o, unitSound ? 1 : t.constantSize);
  Put32(w.o, t.count);
  if (t.constantSize == 0)
    for (uint32_t s : t.sizes) Put32(w.o, s);
  w.End();
  // Offsets are written as 64 bits whatever their value, so the length of the finished atom does
  // not change with where the media data lies.
  w.Begin(Fcc("co64"));
  Put32(w.o, 0);
  Put32(w.o, uint32_t(t.chunks.size()));
  for (const Chunk& c : t.chunks) Put64(w.o, uint64_t(c.offset));
  w.End();
  // Leaving stss out says that every sample is a sync sample, so an empty list must still be
  // written when allSync is false.
  if (!t.allSync) {
    w.Begin(Fcc("stss"));
    Put32(w.o, 0);
    Put32(w.o, uint32_t(t.syncSamples.size()));
    for (uint32_t s : t.syncSamples) Put32(w.o, s);
    w.End();
  }
  w.End();  // stbl
  w.End();  // minf
  w.End();  // mdia
  if (!track.userData.items.empty()) {
    w.Begin(Fcc("udta"));
    for (const UserDataItem& item : track.userData.items) {
      w.Begin(item.type);
      w.Bytes(item.data.data(), item.data.size());
      w.End();
    }
    w.End();
  }
  w.End();  // trak
  (void)movie;
}

// Reverses the byte order of each field in turn. The widths, taken without sign, must add up to no
// more than either buffer holds, which Convert checks beforehand. Bytes past the last field are
// not touched.
void SwapFields(const uint8_t* in, uint8_t* out, const int* widths, size_t count, bool toHost) {
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    const int k = widths[i];
    // A negative width marks a run of plain bytes, such as text, that has no byte order.
    if (k < 0) {
      memcpy(out + at, in + at, size_t(-k));
      at += size_t(-k);
      continue;
    }
    uint64_t v = 0;
    if (toHost) {
      for (int b = 0; b < k; ++b) v = (v << 8) | in[at + b];
      memcpy(out + at, &v, size_t(k));  // little-endian host: low bytes first
    } else {
      memcpy(&v, in + at, size_t(k));
      // Fills from the last byte backwards, so the lowest byte of v lands at the highest address.
      for (int b = k - 1; b >= 0; --b) out[at + b] = uint8_t(v), v >>= 8;
    }
    at += size_t(k);
  }
}

// Field widths in bytes from the start of a description. The totals are 16 for the header, 86 for
// images, 36 for sound, 16 more for sound version 1 and 34 for time code; the size tests in
// Convert depend on them.
const int kHeaderFields[] = {4, 4, 4, 2, 2};
const int kImageFields[] = {4, 4, 4, 2, 2, 2, 2, 4, 4, 4, 2, 2, 4, 4, 4, 2, -32, 2, 2};
const int kSoundFields[] = {4, 4, 4, 2, 2, 2, 2, 4, 2, 2, 2, 2, 4};
const int kSoundV1Fields[] = {4, 4, 4, 4};
const int kTimecodeFields[] = {4, 4, 4, 2, 2, 4, 4, 4, 4, 1, 1};

std::vector<uint8_t> Convert(OSType mediaType, const uint8_t* data, size_t size, bool toHost) {
  // Starting from a full copy carries over whatever follows the fixed fields. Extensions after a
  // description thus keep their file byte order in both directions.
  std::vector<uint8_t> out(data, data + size);
  if (size < 16) {
    out.resize(16, 0);
    return out;
  }
  if (mediaType == VideoMediaType && size >= 86) {
    SwapFields(data, out.data(), kImageFields, std::size(kImageFields), toHost);
  } else if (mediaType == SoundMediaType && size >= 36) {
    SwapFields(data, out.data(), kSoundFields, std::size(kSoundFields), toHost);
    // The version decides whether more fields follow, and it must be read from the input in the
    // input's own byte order: big-endian on the way in, host order on the way out.
    const int16_t version = toHost ? int16_t(Get16(data + 16)) : *reinterpret_cast<const int16_t*>(data + 16);
    if (version == 1 && size >= 52) SwapFields(data + 36, out.data() + 36, kSoundV1Fields, 4, toHost);
  } else if (mediaType == TimeCodeMediaType && size >= 34) {
    SwapFields(data, out.data(), kTimecodeFields, std::size(kTimecodeFields), toHost);
    // The host form is at least 38 bytes long. A 34-byte entry from a file thus gains four zero
    // bytes, and writing it back trims it to 34 again.
    if (toHost && size < 38) out.resize(38, 0);
    if (!toHost) {
      // Four zero bytes after the definition stand for no source reference.
      bool empty = true;
      for (size_t i = 34; i < size; ++i) empty = empty && data[i] == 0;
      if (empty) out.resize(34);
    }
  } else {
    SwapFields(data, out.data(), kHeaderFields, std::size(kHeaderFields), toHost);
  }
  // The first field is the description's own length. It is set again after swapping because the
  // time code branch may have changed the size.
  const uint32_t total = uint32_t(out.size());
  if (toHost) memcpy(out.data(), &total, 4);
  else out[0] = uint8_t(total >> 24), out[1] = uint8_t(total >> 16), out[2] = uint8_t(total >> 8), out[3] = uint8_t(total);
  return out;
}

}  // namespace

// Kept as file-order bytes, because matrices are copied raw between atom and record without any
// swapping.
const uint8_t kIdentityMatrix[36] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0};

std::vector<uint8_t> DescriptionToHost(OSType mediaType, const uint8_t* data, size_t size) {
  return Convert(mediaType, data, size, true);
}

std::vector<uint8_t> DescriptionToFile(OSType mediaType, const uint8_t* data, size_t size) {
  return Convert(mediaType, data, size, false);
}

// Expects the contents of the moov atom without its header, whereas WriteMovieAtom returns the
// atom with it. On false, movie may already be partly filled.
bool ParseMovieAtom(const uint8_t* data, size_t size, const std::string& base, MovieRecord& movie) {
  bool sawHeader = false;
  const bool ok = ForEachAtom(data, size, [&](OSType type, const uint8_t* body, size_t n) {
    Reader r(body, n);
    if (type == Fcc("mvhd")) {
      const bool v1 = (r.U32() >> 24) == 1;
      r.Skip(v1 ? 16 : 8);
      const uint32_t scale = r.U32();
      r.Skip(v1 ? 8 : 4);
      movie.preferredRate = Fixed(r.U32());
      movie.preferredVolume = int16_t(r.U16());
      r.Skip(10);
      r.Copy(movie.matrix, 36);
      movie.previewTime = TimeValue(r.U32());
      movie.previewDuration = TimeValue(r.U32());
      movie.posterTime = TimeValue(r.U32());
      movie.selectionTime = TimeValue(r.U32());
      movie.selectionDuration = TimeValue(r.U32());
      r.U32();
      movie.nextTrackId = std::max<uint32_t>(1, r.U32());
      // The scale is later stored as a signed value and used in time conversions, so zero and
      // anything above the signed 32-bit range are refused.
      if (!r.ok || scale == 0 || scale > 0x7FFFFFFF) return false;
      movie.scale = TimeScale(scale);
      sawHeader = true;
      return true;
    }
    if (type == Fcc("trak")) {
      // The header must come first, because ParseTrack needs movie.scale for the default edit and
      // raises the nextTrackId read from it.
      if (!sawHeader) return false;
      return ParseTrack(body, n, base, movie);
    }
    if (type == Fcc("udta")) {
      ForEachAtom(body, n, [&](OSType t2, const uint8_t* b2, size_t n2) {
        movie.userData.items.push_back({t2, std::vector<uint8_t>(b2, b2 + n2)});
        return true;
      });
    }
    return true;
  });
  return ok && sawHeader;
}

std::vector<uint8_t> WriteMovieAtom(const MovieRecord& movie, const std::string& selfPath) {
  Writer w;
  int64_t duration = 0;
  // The movie lasts as long as its longest track; without tracks it is 0.
  for (const auto& t : movie.tracks) duration = std::max(duration, t->Duration());
  const bool wide = duration > 0xFFFFFFFFll;
  w.Begin(Fcc("moov"));
  w.Begin(Fcc("mvhd"));
  Put32(w.o, wide ? 0x01000000u : 0u);
  if (wide) Put64(w.o, 0), Put64(w.o, 0);
  else Put32(w.o, 0), Put32(w.o, 0);
  Put32(w.o, uint32_t(movie.scale));
  if (wide) Put64(w.o, uint64_t(duration));
  else Put32(w.o, uint32_t(duration));
  Put32(w.o, uint32_t(movie.preferredRate));
  Put16(w.o, uint16_t(movie.preferredVolume));
  w.Zero(10);
  w.Bytes(movie.matrix, 36);
  Put32(w.o, uint32_t(movie.previewTime));
  Put32(w.o, uint32_t(movie.previewDuration));
  Put32(w.o, uint32_t(movie.posterTime));
  Put32(w.o, uint32_t(movie.selectionTime));
  Put32(w.o, uint32_t(movie.selectionDuration));
  Put32(w.o, 0);
  // The next id must exceed every id in use, even if the record's own value has fallen behind.
  // With tracks 1 and 5 and a stored value of 3, 6 is written.
  uint32_t next = 1;
  for (const auto& t : movie.tracks) next = std::max(next, t->id + 1);
  Put32(w.o, std::max(next, movie.nextTrackId));
  w.End();
  for (const auto& t : movie.tracks) WriteTrack(w, movie, *t, selfPath);
  if (!movie.userData.items.empty()) {
    w.Begin(Fcc("udta"));
    for (const UserDataItem& item : movie.userData.items) {
      w.Begin(item.type);
      w.Bytes(item.data.data(), item.data.size());
      w.End();
    }
    w.End();
  }
  w.End();
  return std::move(w.o);
}

}  // namespace vyxmov
