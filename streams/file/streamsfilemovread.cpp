// The movie reader: the atom walk, the tables frame reads need, the media
// description, and frame, audio and caption reads by frame number. Every
// size and count is checked against the atom that holds it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "streamsfilemov.h"
#include "streamsfourcc.h"
#include "streamsmetadata.h"
#include "vyxbytes.h"
#include "vyxvideoformat.h"

namespace {

// The array reference of five chars accepts a four-letter literal with its terminator, and the
// result is a compile-time constant, so the names below can serve as case labels.
constexpr uint32_t Fcc(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

constexpr uint32_t kMoov = Fcc("moov"), kTrak = Fcc("trak"), kMdia = Fcc("mdia"), kMinf = Fcc("minf"),
                   kStbl = Fcc("stbl"), kDinf = Fcc("dinf"), kEdts = Fcc("edts"), kTref = Fcc("tref"),
                   kTapt = Fcc("tapt"), kGmhd = Fcc("gmhd"), kMeta = Fcc("meta"), kWave = Fcc("wave"),
                   kTmcd = Fcc("tmcd"), kMdat = Fcc("mdat"), kMvhd = Fcc("mvhd"), kTkhd = Fcc("tkhd"),
                   kMdhd = Fcc("mdhd"), kHdlr = Fcc("hdlr"), kVmhd = Fcc("vmhd"), kGmin = Fcc("gmin"),
                   kTcmi = Fcc("tcmi"), kStsd = Fcc("stsd"), kStts = Fcc("stts"), kStsc = Fcc("stsc"),
                   kStsz = Fcc("stsz"), kStco = Fcc("stco"), kCo64 = Fcc("co64"), kStss = Fcc("stss"),
                   kElst = Fcc("elst"), kPrfl = Fcc("prfl"), kClef = Fcc("clef"), kProf = Fcc("prof"),
                   kEnof = Fcc("enof"), kFrma = Fcc("frma"), kEnda = Fcc("enda"), kDref = Fcc("dref"),
                   kKeys = Fcc("keys"), kIlst = Fcc("ilst"), kMhlr = Fcc("mhlr"), kDhlr = Fcc("dhlr"),
                   kMdta = Fcc("mdta"), kFiel = Fcc("fiel"), kPasp = Fcc("pasp"), kData = Fcc("data"),
                   kVide = Fcc("vide"), kSoun = Fcc("soun"), kClcp = Fcc("clcp"), kCdat = Fcc("cdat"),
                   kCdt2 = Fcc("cdt2"), kMoof = Fcc("moof"), kMvex = Fcc("mvex"),
                   kName = Fcc("name");

// The version is the top byte of an atom's first word, so this bit marks version 1, whose times
// and durations take 8 bytes instead of 4.
constexpr uint32_t kVersion1 = 0x01000000u;
// Serves as the end of a media data atom whose stored size is 0. ParseLimited then cuts it to the
// enclosing atom and, when known, to the file size.
constexpr long long kEndless = 0x3FFFFFFFFFFFFFFFLL;
// Upper limit in bytes for one metadata value and for a time-code entry's name, whatever length
// the file states.
constexpr size_t kMaxText = 0x10000;
// Per-sample offsets never outgrow what a long capture needs.
constexpr uint64_t kMaxSamples = 1ull << 26;

// A rule for DescribeVideo: a picture of exactly this width and height whose aspect comes out as
// num:den is reported as toNum:toDen instead.
struct AspectOverride {
  int width, height, num, den, toNum, toDen;
};
// For example, a 1920 by 1080 picture with an aspect of 4:3 becomes 1:1, while 1280 by 720 with
// 15:10 matches no row and keeps its value.
const AspectOverride kAspectOverride[] = {{1920, 1080, 15, 10, 1, 1}, {1920, 1080, 4, 3, 1, 1}, {1280, 720, 4, 3, 1, 1}};

struct MetadataMatch {
  const char* key;
  StreamsMetadataString kind;
};
// Keys are compared whole and with case, so a key that differs in one letter is left out of the
// metadata.
const MetadataMatch kMetadataMatch[] = {{"com.apple.quicktime.author", StreamsMetadataString_Author},
                                        {"com.apple.quicktime.copyright", StreamsMetadataString_Copyright},
                                        {"com.apple.quicktime.comment", StreamsMetadataString_Comment}};

// The record holds its buffer pointers as 64-bit numbers. The detour through uintptr_t turns one
// back into a pointer, and a stored 0 gives null, which callers test for.
void* Address(StreamsData& record, int key) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(record.QueryInt64(key)));
}

// Reads a run of big-endian numbers in pieces, keeping those read before a
// failure.
template <class T>
bool ReadNumbers(StreamsFile& file, std::vector<T>& out, uint64_t count) {
  // The element size picks the byte swap, so T has to be a 4-byte or an 8-byte integer; any other
  // size would be read as 32-bit numbers.
  const StreamsByteOrder order = sizeof(T) == 8 ? StreamsByteOrder_Big64 : StreamsByteOrder_Big32;
  // The vector grows only after a piece has really been read, so a large count in a short file
  // can't reserve memory ahead of the data. 2500 numbers arrive as 1024, 1024 and 452.
  T piece[1024];
  while (count > 0) {
    const uint64_t n = std::min<uint64_t>(count, 1024);
    if (!file.ConnectionRead(piece, static_cast<long long>(n * sizeof(T)), order)) return false;
    out.insert(out.end(), piece, piece + n);
    count -= n;
  }
  return true;
}

// Reading for one atom: every read after the first failure is skipped.
class Fields {
public:
  // Only a reference is kept and the file's own position moves, so these reads can be mixed with
  // direct ConnectionRead and ConnectionSeek calls.
  explicit Fields(StreamsFile& file) : m_file(file) {}
  bool ok = true;
  template <class T>
  T Get() {
    T v = 0;
    const StreamsByteOrder order = sizeof(T) == 1   ? StreamsByteOrder_Bytes
                                   : sizeof(T) == 2 ? StreamsByteOrder_Big16
                                   : sizeof(T) == 4 ? StreamsByteOrder_Big32
                                                    : StreamsByteOrder_Big64;
    // The short circuit keeps ok false once a read has failed, and the file is not touched again
    // through this object.
    ok = ok && m_file.ConnectionRead(&v, sizeof(T), order);
    // A failed read gives 0 rather than a half-filled value, so a caller can read a whole row of
    // fields and test ok once at the end. Loops and sizes that depend on a field need the test
    // sooner.
    return ok ? v : 0;
  }
  // The version word has to be read before any time, since it decides whether 8 or 4 bytes are
  // taken; a wrong width would shift every later field of the atom.
  uint64_t Time(uint32_t versionFlags) { return versionFlags & kVersion1 ? Get<uint64_t>() : Get<uint32_t>(); }
  // A length of 0 or less reads nothing and leaves ok as it was.
  void Bytes(void* p, long long n) {
    if (n > 0) ok = ok && m_file.ConnectionRead(p, n, StreamsByteOrder_Bytes);
  }

private:
  StreamsFile& m_file;
};

}  // namespace

// Leaves the position just behind the header: 8 bytes in, or 16 when the 32-bit size is 1 and the
// real size follows as 64 bits. The size handed back counts the header too. Checking it against
// the surroundings is left to the caller.
bool StreamsFileMov::ReadAtom(uint32_t& type, long long& size, int depth) {
  type = 0;
  size = 0;
  uint32_t size32 = 0, type32 = 0;
  bool ok = ConnectionRead(&size32, 4, StreamsByteOrder_Big32) && ConnectionRead(&type32, 4, StreamsByteOrder_Big32);
  if (ok) {
    type = type32;
    size = size32;
    if (size32 == 1) {
      uint64_t size64 = 0;
      ok = ConnectionRead(&size64, 8, StreamsByteOrder_Big64);
      // A 64-bit size above the signed maximum is lowered to it, since the plain cast could turn
      // it negative. If the wide size can't be read, the size becomes 0.
      size = ok ? static_cast<long long>(std::min<uint64_t>(size64, std::numeric_limits<long long>::max())) : 0;
    }
  }
  // The trace runs for a failed header as well, then with whatever type and size were obtained.
  if (QueryVerbose() > 0 && QueryConnect(0)) {
    char name[5] = {0};
    for (int i = 0; i < 4; ++i) {
      // The code is unpacked from its highest byte down, with shifts of 24, 16, 8 and 0. A zero
      // byte ends the name.
      name[i] = static_cast<char>(type >> (24 - 8 * i));
      if (name[i] == 0) break;
    }
    char line[256];
    std::snprintf(line, sizeof line, "%*satom: %s size: %lld\n", std::min(depth, static_cast<int>(kMaxDepth)) * 4, "",
                  name, size);
    Log("%s", line);
  }
  return ok;
}

// Entry point for an atom that no other atom holds: the limit is the largest position, which
// leaves the file size as the real bound.
bool StreamsFileMov::ParseAtom(int depth, CMovTrack* track, uint32_t parent) {
  return ParseLimited(depth, track, parent, std::numeric_limits<long long>::max());
}

// One atom, never past the end of the atom that holds it. An atom whose size
// is 0 or smaller than its header ends the walk; containers nested deeper
// than kMaxDepth are passed over.
bool StreamsFileMov::ParseLimited(int depth, CMovTrack* track, uint32_t parent, long long limit) {
  // Testing the track count before every atom keeps the kTrak case in ParseBody from storing at an
  // index of kMaxTracks or more. The header has to exist because movie-level atoms write into it.
  if (m_trackCount >= kMaxTracks || m_header == nullptr) return false;
  const long long start = ConnectionTell();
  uint32_t type = 0;
  long long size = 0;
  if (!ReadAtom(type, size, depth)) return false;
  // Measured rather than assumed, since a header with a 64-bit size takes 16 bytes instead of 8.
  const long long header = ConnectionTell() - start;
  long long end;
  // Size 0 means "to the end of the file" and is accepted for media data alone; for other types it
  // falls under the size check below and ends the walk.
  if (type == kMdat && size == 0) {
    end = kEndless;
  } else {
    if (size < header) return false;
    // Compares by subtraction so that start + size can't overflow for a huge stated size.
    end = size > std::numeric_limits<long long>::max() - start ? std::numeric_limits<long long>::max() : start + size;
  }
  // A child that claims more than its parent holds is cut at the parent's end, so the sizes and
  // counts checked against end stay within the parent.
  end = std::min(end, limit);
  // Nothing inside reaches past the bytes the file holds. An atom that starts
  // there (a file that grew since its size was asked) ends the walk, which
  // would read it again and again.
  if (m_fileSize > 0) end = std::min(end, m_fileSize);
  if (end <= start) return false;
  bool container = false;
  // ParseBody receives this copy by reference. A track atom replaces it with its new track, which
  // is then passed to the children, while the caller's own pointer and so the track's siblings
  // stay unaffected.
  CMovTrack* inner = track;
  const bool ok = ParseBody(type, depth, inner, parent, end, container);
  if (ok && container && depth + 1 < kMaxDepth) {
    // A child that returns false ends this loop and, through the return values, the loops of the
    // atoms around it, up to the one in OpenRead. Each child that succeeds ends beyond its start,
    // so the loop moves forward.
    while (ConnectionTell() < end)
      if (!ParseLimited(depth + 1, inner, type, end)) return false;
  }
  // The position goes to the atom's end however much ParseBody consumed. Unknown types, trailing
  // bytes and capped tables are skipped this way, and the next sibling starts at the right place.
  ConnectionSeek(true, end);
  return ok;
}

// Works in two steps. The first switch deals with atoms that need no track, creates tracks, and
// turns away track atoms met outside a track; the second fills the current track. Setting
// container asks ParseLimited to walk the children from the current position, and returning false
// ends the whole walk.
bool StreamsFileMov::ParseBody(uint32_t type, int depth, CMovTrack*& track, uint32_t parent, long long end,
                               bool& container) {
  // Tells how many whole units of the given size fit before the atom's end, to cap the counts a
  // table claims. With 100 bytes left and 12-byte entries it gives 8; past the end it gives 0.
  auto room = [&](long long unit) -> uint64_t {
    const long long left = end - ConnectionTell();
    return left > 0 ? static_cast<uint64_t>(left / unit) : 0;
  };
  Fields f(*this);
  switch (type) {
    case kMoov: case kMdia: case kMinf: case kStbl: case kDinf: case kEdts: case kTref: case kTapt: case kGmhd:
    case kWave:
      container = true;
      return true;
    case kTmcd:
      // This type holds children only below gmhd. Met elsewhere, for instance in a track
      // reference, it is passed over.
      container = parent == kGmhd;
      return true;
    case kMoof:
    case kMvex:
      // Only noted here, with the contents skipped. OpenRead looks at the flag after the walk and
      // refuses the movie.
      m_fragmented = true;
      return true;
    case kMeta: {
      // The ISO form carries a version word before its children.
      uint32_t word = 1;
      // A first word of 0 is the version word and stays consumed. Any other value is already the
      // size of the first child, so the position steps back 4 bytes to let the walk read that
      // child's header.
      if (room(1) >= 4 && ConnectionRead(&word, 4, StreamsByteOrder_Big32) && word != 0) ConnectionSeek(false, -4);
      container = true;
      return true;
    }
    case kTrak: {
      CMovTrack* t = new CMovTrack;
      t->Reset();
      // The track is listed before its children are read, so a walk that breaks off inside it
      // still leaves the tables read up to then.
      m_tracks[m_trackCount++] = t;
      track = t;
      container = true;
      return true;
    }
    case kMvhd: {
      CMovHeader& h = *m_header;
      h.versionFlags = f.Get<uint32_t>();
      h.creationTime = f.Time(h.versionFlags);
      h.modificationTime = f.Time(h.versionFlags);
      h.timeScale = f.Get<uint32_t>();
      h.duration = f.Time(h.versionFlags);
      h.preferredRate = f.Get<uint32_t>();
      h.preferredVolume = f.Get<uint16_t>();
      f.Bytes(h.reserved, sizeof h.reserved);
      // The matrix is read as plain bytes and not swapped, unlike the numeric fields around it.
      f.Bytes(h.matrix, sizeof h.matrix);
      for (uint32_t* v : {&h.previewTime, &h.previewDuration, &h.posterTime, &h.selectionTime, &h.selectionDuration,
                          &h.currentTime, &h.nextTrackId})
        *v = f.Get<uint32_t>();
      return f.ok;
    }
    case kHdlr: {
      // Separate declarators are evaluated from left to right, which keeps the three reads in file
      // order. As arguments of one call their order would be open.
      const uint32_t versionFlags = f.Get<uint32_t>(), component = f.Get<uint32_t>(), subtype = f.Get<uint32_t>();
      if (!f.ok) return false;
      // Data handlers and metadata handlers are ignored. Stored in the track, they would replace
      // the subtype that says whether it is video, sound, time code or captions. A component of 0
      // is accepted because ISO files leave that field empty.
      if (component == kDhlr || (component == 0 && subtype == kMdta) || (component != kMhlr && component != 0))
        return true;
      // A handler outside a track describes nothing this reader uses.
      if (track == nullptr) return true;
      track->hdlr.versionFlags = versionFlags;
      track->hdlr.componentType = component;
      track->hdlr.componentSubtype = subtype;
      return true;
    }
    case kDref: {
      f.Get<uint32_t>();
      // An entry is itself an atom of at least 8 bytes, so the claimed count is cut to the number
      // of 8-byte units that fit.
      const uint64_t count = std::min<uint64_t>(f.Get<uint32_t>(), room(8));
      for (uint64_t i = 0; f.ok && i < count && ConnectionTell() < end; ++i) {
        const long long before = ConnectionTell();
        ParseLimited(depth + 1, track, kDref, end);
        // The result of ParseLimited is not looked at, so a refused entry doesn't fail the table.
        // This test ends the loop when such an entry left the position where it was.
        if (ConnectionTell() <= before) break;
      }
      return f.ok;
    }
    case kKeys:
      // Keys inside a track belong to that track, others to the movie. The key table has to come
      // before the value list, because ParseIlst fills the entries made here and finds none
      // otherwise.
      return ParseKeys(track ? track->metadata : m_header->metadata, end);
    case kIlst:
      return ParseIlst(track ? track->metadata : m_header->metadata, end);
    case kTkhd: case kMdhd: case kVmhd: case kGmin: case kTcmi: case kStsd: case kStts: case kStsc: case kStsz:
    case kStco: case kCo64: case kStss: case kElst: case kPrfl: case kFrma: case kEnda:
      // Without a track these atoms have nowhere to go, and the walk ends rather than going on
      // through a structure that makes no sense.
      if (track == nullptr) return false;
      break;
    case kName:
      // Only a time-code entry's name is read: the tape it was taken from.
      if (parent != kStsd || track == nullptr || !track->IsTimecode() || track->stsd.timecodes.empty()) return true;
      break;
    case kClef: case kProf: case kEnof:
      if (parent != kTapt) return true;
      if (track == nullptr) return false;
      break;
    default:
      return true;
  }
  // Not null from here on: the cases that leave the first switch by break have tested the pointer.
  CMovTrack& t = *track;
  switch (type) {
    case kTkhd: {
      CMovTrackTkhd& k = t.tkhd;
      k.versionFlags = f.Get<uint32_t>();
      k.creationTime = f.Time(k.versionFlags);
      k.modificationTime = f.Time(k.versionFlags);
      k.trackId = f.Get<uint32_t>();
      k.reserved1 = f.Get<uint32_t>();
      k.duration = f.Time(k.versionFlags);
      f.Bytes(k.reserved2, sizeof k.reserved2);
      k.layer = f.Get<uint16_t>();
      k.alternateGroup = f.Get<uint16_t>();
      k.volume = f.Get<uint16_t>();
      k.reserved3 = f.Get<uint16_t>();
      f.Bytes(k.matrix, sizeof k.matrix);
      k.trackWidth = f.Get<uint32_t>();
      k.trackHeight = f.Get<uint32_t>();
      break;
    }
    case kMdhd: {
      CMovTrackMdhd& m = t.mdhd;
      m.versionFlags = f.Get<uint32_t>();
      m.creationTime = f.Time(m.versionFlags);
      m.modificationTime = f.Time(m.versionFlags);
      m.timeScale = f.Get<uint32_t>();
      m.duration = f.Time(m.versionFlags);
      m.language = f.Get<uint16_t>();
      m.quality = f.Get<uint16_t>();
      break;
    }
    case kVmhd:
      t.vmhd.versionFlags = f.Get<uint32_t>();
      t.vmhd.graphicsMode = f.Get<uint16_t>();
      for (uint16_t& c : t.vmhd.opcolor) c = f.Get<uint16_t>();
      break;
    case kGmin:
      t.gmin.versionFlags = f.Get<uint32_t>();
      t.gmin.graphicsMode = f.Get<uint16_t>();
      for (uint16_t& c : t.gmin.opcolor) c = f.Get<uint16_t>();
      t.gmin.balance = f.Get<uint16_t>();
      t.gmin.reserved = f.Get<uint16_t>();
      break;
    case kTcmi: {
      CMovTrackTcmi& c = t.tcmi;
      c.versionFlags = f.Get<uint32_t>();
      for (uint16_t* v : {&c.textFont, &c.textFace, &c.textSize, &c.reserved}) *v = f.Get<uint16_t>();
      for (uint16_t& v : c.textColor) v = f.Get<uint16_t>();
      for (uint16_t& v : c.backgroundColor) v = f.Get<uint16_t>();
      const uint8_t n = f.Get<uint8_t>();
      std::memset(c.fontName, 0, sizeof c.fontName);
      f.Bytes(c.fontName, n);
      break;
    }
    case kStsd:
      return ParseStsd(t, depth, end);
    case kStts: {
      t.stts.versionFlags = f.Get<uint32_t>();
      const uint64_t count = std::min<uint64_t>(f.Get<uint32_t>(), room(8));
      std::vector<uint32_t> words;
      // The count is in words here, two for an entry. After a failed read, the entries from the
      // pieces read before it are still stored, though the result is false.
      const bool ok = f.ok && ReadNumbers(*this, words, count * 2);
      // A second atom of the same kind replaces the table instead of adding to it.
      t.stts.entries.clear();
      for (size_t i = 0; i + 1 < words.size(); i += 2) t.stts.entries.push_back({words[i], words[i + 1]});
      return ok;
    }
    case kStsc: {
      t.stsc.versionFlags = f.Get<uint32_t>();
      const uint64_t count = std::min<uint64_t>(f.Get<uint32_t>(), room(12));
      std::vector<uint32_t> words;
      const bool ok = f.ok && ReadNumbers(*this, words, count * 3);
      t.stsc.entries.clear();
      // After a failure the words may end inside an entry: one piece of 1024 words is 341 entries
      // and one word left over. The bound i + 2 drops such a remainder.
      for (size_t i = 0; i + 2 < words.size(); i += 3) t.stsc.entries.push_back({words[i], words[i + 1], words[i + 2]});
      return ok;
    }
    case kStsz: {
      t.stsz.versionFlags = f.Get<uint32_t>();
      t.stsz.sampleSize = f.Get<uint32_t>();
      const uint32_t count = f.Get<uint32_t>();
      t.stsz.entries.clear();
      if (!f.ok) return false;
      // A common size for all samples means no table follows. The single entry then holds the
      // sample count, not a size, so entries.size() says nothing about the number of samples
      // unless sampleSize is 0.
      if (t.stsz.sampleSize != 0) {
        t.stsz.entries.push_back({count});
        return true;
      }
      std::vector<uint32_t> sizes;
      const bool ok = ReadNumbers(*this, sizes, std::min<uint64_t>(count, room(4)));
      for (uint32_t s : sizes) t.stsz.entries.push_back({s});
      return ok;
    }
    case kStco:
    case kCo64: {
      t.co64.versionFlags = f.Get<uint32_t>();
      // Both offset tables end up in co64, with 32-bit offsets widened, so the rest of the reader
      // deals with one table. Only the entry width of 8 or 4 bytes differs here.
      const uint64_t count = std::min<uint64_t>(f.Get<uint32_t>(), room(type == kCo64 ? 8 : 4));
      t.co64.entries.clear();
      if (!f.ok) return false;
      bool ok;
      if (type == kCo64) {
        std::vector<uint64_t> offsets;
        ok = ReadNumbers(*this, offsets, count);
        for (uint64_t o : offsets) t.co64.entries.push_back({o});
      } else {
        std::vector<uint32_t> offsets;
        ok = ReadNumbers(*this, offsets, count);
        for (uint32_t o : offsets) t.co64.entries.push_back({o});
      }
      return ok;
    }
    case kStss: {
      t.stss.versionFlags = f.Get<uint32_t>();
      const uint64_t count = std::min<uint64_t>(f.Get<uint32_t>(), room(4));
      std::vector<uint32_t> numbers;
      const bool ok = f.ok && ReadNumbers(*this, numbers, count);
      t.stss.entries.clear();
      for (uint32_t n : numbers) t.stss.entries.push_back({n});
      return ok;
    }
    case kPrfl: {
      t.prfl.versionFlags = f.Get<uint32_t>();
      const uint64_t count = std::min<uint64_t>(f.Get<uint32_t>(), room(16));
      std::vector<uint32_t> words;
      const bool ok = f.ok && ReadNumbers(*this, words, count * 4);
      t.prfl.entries.clear();
      for (size_t i = 0; i + 3 < words.size(); i += 4) t.prfl.entries.push_back({words[i], words[i + 1], words[i + 2], words[i + 3]});
      return ok;
    }
    case kElst: {
      t.elst.versionFlags = f.Get<uint32_t>();
      const bool wide = t.elst.versionFlags & kVersion1;
      // A version 1 entry takes 20 bytes (8 + 8 + 4), a version 0 entry 12 (4 + 4 + 4).
      const uint64_t count = std::min<uint64_t>(f.Get<uint32_t>(), room(wide ? 20 : 12));
      t.elst.entries.clear();
      for (uint64_t i = 0; f.ok && i < count; ++i) {
        CMovTrackElst::elstEntry e;
        e.trackDuration = wide ? f.Get<uint64_t>() : f.Get<uint32_t>();
        // A 32-bit media time of -1 is widened without its sign and stays 0xFFFFFFFF. MediaStart
        // therefore tests for that value as well as for the 64-bit -1.
        e.mediaTime = wide ? f.Get<uint64_t>() : f.Get<uint32_t>();
        e.mediaRate = f.Get<uint32_t>();
        // An entry cut short by a failed read is dropped, since some of its fields would be zeros.
        if (f.ok) t.elst.entries.push_back(e);
      }
      break;
    }
    case kClef:
    case kProf:
    case kEnof: {
      CMovTrackDimensions& d = type == kClef ? t.tapt.clean : type == kProf ? t.tapt.production : t.tapt.encoded;
      d.versionFlags = f.Get<uint32_t>();
      d.width = f.Get<uint32_t>();
      d.height = f.Get<uint32_t>();
      break;
    }
    case kFrma:
      t.stsd.frmaFormat = f.Get<uint32_t>();
      break;
    case kEnda:
      // 1 stands for big-endian and 2 for little-endian, which leaves 0 to mean that no such atom
      // was seen. ParseStsd rewrites the format code only when the value isn't 0.
      t.stsd.byteOrderMark = f.Get<uint16_t>() != 0 ? 2 : 1;
      break;
    case kName: {
      const uint16_t length = f.Get<uint16_t>();
      f.Get<uint16_t>();  // its language
      // The text length is the least of the stated length, the bytes left in the atom and the
      // general text limit.
      std::string name(static_cast<size_t>(std::min<uint64_t>({length, room(1), kMaxText})), '\0');
      f.Bytes(name.data(), static_cast<long long>(name.size()));
      // back() is the entry ParseStsd is working on, as it adds the entry before it walks the
      // entry's children. The first switch has made sure the list isn't empty.
      if (f.ok) t.stsd.timecodes.back().name = name;
      break;
    }
    default:
      break;
  }
  return f.ok;
}

// The kind of the track, not the entry's format code, decides how an entry is laid out. All
// entries share the fields of one record, so with several descriptions the later one overwrites
// the earlier; time-code descriptions alone get an element each.
bool StreamsFileMov::ParseStsd(CMovTrack& t, int depth, long long end) {
  Fields f(*this);
  CMovTrackStsd& d = t.stsd;
  d.versionFlags = f.Get<uint32_t>();
  const uint32_t claimed = f.Get<uint32_t>();
  if (!f.ok) return false;
  for (uint32_t i = 0; i < claimed; ++i) {
    const long long entryStart = ConnectionTell();
    // 16 bytes is the part common to all entries: size, format, six reserved bytes and the
    // reference index. Less than that can't be an entry, and the loop ends without failing.
    if (end - entryStart < 16) break;
    const uint32_t entrySize = f.Get<uint32_t>();
    d.dataFormat = f.Get<uint32_t>();
    f.Bytes(d.reserved, 6);
    d.dataReferenceIndex = f.Get<uint16_t>();
    if (!f.ok) return false;
    if (entrySize < 16) break;
    // An entry that claims to reach past the atom is cut at the atom's end, and the lengths below
    // are based on the cut entry.
    const long long entryEnd = std::min<long long>(entryStart + entrySize, end);
    const long long entryBytes = entryEnd - entryStart;
    if (t.IsVideo()) {
      d.version = f.Get<uint16_t>();
      d.revisionLevel = f.Get<uint16_t>();
      d.vendor = f.Get<uint32_t>();
      d.temporalQuality = f.Get<uint32_t>();
      d.spatialQuality = f.Get<uint32_t>();
      d.width = f.Get<uint16_t>();
      d.height = f.Get<uint16_t>();
      d.horizontalResolution = f.Get<uint32_t>();
      d.verticalResolution = f.Get<uint32_t>();
      d.dataSize = f.Get<uint32_t>();
      d.frameCount = f.Get<uint16_t>();
      f.Bytes(d.compressorName, 32);
      d.depth = f.Get<uint16_t>();
      d.colorTableId = static_cast<int16_t>(f.Get<uint16_t>());
      if (!f.ok) return false;
      // The raw entry, its image description in host order.
      const long long copy = std::min<long long>(entryBytes, StreamsDataVideoImage::kMaxExtraBytes);
      t.codecDescription.assign(static_cast<size_t>(copy), 0);
      // The fields above have moved the position, so the raw copy starts over from the entry's
      // first byte.
      ConnectionSeek(true, entryStart);
      f.Bytes(t.codecDescription.data(), copy);
      if (!f.ok) return false;
      // The fixed part of a video entry is 16 + 70 = 86 bytes, just what the put calls write over
      // the big-endian copy. A shorter copy stays as read, since writing would run past its end.
      // Extensions behind byte 86 keep their file order.
      if (copy >= 86) {
        uint8_t* p = t.codecDescription.data();
        auto put = [&p](const void* v, size_t n) {
          std::memcpy(p, v, n);
          p += n;
        };
        const uint32_t zero32 = 0;
        const uint16_t zero16 = 0;
        const uint32_t size = entrySize;
        // The size goes in as the file states it, even where the copy was cut shorter. The
        // reserved bytes and the reference index are written as zeros.
        put(&size, 4), put(&d.dataFormat, 4), put(&zero32, 4), put(&zero16, 2), put(&zero16, 2);
        put(&d.version, 2), put(&d.revisionLevel, 2), put(&d.vendor, 4), put(&d.temporalQuality, 4);
        put(&d.spatialQuality, 4), put(&d.width, 2), put(&d.height, 2), put(&d.horizontalResolution, 4);
        put(&d.verticalResolution, 4), put(&d.dataSize, 4), put(&d.frameCount, 2), put(d.compressorName, 32);
        put(&d.depth, 2), put(&d.colorTableId, 2);
      }
      // Extension atoms follow the fixed part. Each round seeks to its own offset, so it doesn't
      // matter how many bytes the last one consumed: a 10-byte extension at 86 leads to the next
      // at 96.
      for (long long offset = 86; entryBytes - offset >= 8;) {
        ConnectionSeek(true, entryStart + offset);
        uint32_t ext = 0;
        long long extSize = 0;
        if (!ReadAtom(ext, extSize, depth + 1) || extSize < 8) break;
        // The least sizes are the 8-byte header plus the fields read: two single bytes make 10,
        // and two 32-bit numbers for the pixel aspect make 16.
        if (ext == kFiel && extSize >= 10) {
          d.fieldCount = f.Get<uint8_t>();
          d.fieldOrdering = f.Get<uint8_t>();
        } else if (ext == kPasp && extSize >= 16) {
          d.horizontalSpacing = f.Get<uint32_t>();
          d.verticalSpacing = f.Get<uint32_t>();
        }
        if (!f.ok) return false;
        // Stops at an extension that runs past the entry, before its size is added to the offset.
        if (extSize > entryBytes - offset) break;
        offset += extSize;
      }
    } else if (t.IsAudio()) {
      d.version = f.Get<uint16_t>();
      d.revisionLevel = f.Get<uint16_t>();
      d.vendor = f.Get<uint32_t>();
      if (d.version == 2) {
        uint8_t unused[16];
        f.Bytes(unused, sizeof unused);
        // The rate is stored as a 64-bit float. It is read as an integer to get the byte swap,
        // then its bits are copied into a double below.
        const uint64_t rateBits = f.Get<uint64_t>();
        const uint32_t channels = f.Get<uint32_t>();
        f.Get<uint32_t>();
        f.Get<uint32_t>();
        const uint32_t flags = f.Get<uint32_t>();
        const uint32_t bytesPerPacket = f.Get<uint32_t>();
        f.Get<uint32_t>();
        if (!f.ok) return false;
        double rate;
        std::memcpy(&rate, &rateBits, 8);
        // Converting a double outside the range of the integer is undefined, so such rates become
        // 0. A NaN fails both comparisons and becomes 0 as well.
        d.sampleRate = rate >= 0 && rate < 4294967295.0 ? static_cast<uint32_t>(rate) : 0;
        d.numberOfChannels = static_cast<uint16_t>(std::min<uint32_t>(channels, 0xFFFF));
        // Bits per sample follow from the packet: 6 bytes for 2 channels give 6 * 8 / 2 = 24. The
        // 64-bit product can't overflow, and without channels the division is skipped.
        if (channels != 0) d.sampleSize = static_cast<uint16_t>(std::min<uint64_t>(uint64_t{bytesPerPacket} * 8 / channels, 0xFFFF));
        StreamsFourcc code(0u);
        // This version describes its samples by flags, bit 1 for big-endian and bit 0 for float.
        // The format code is replaced by one that says the same, so later code can ask the code
        // alone.
        d.dataFormat = code.SetViaAudioSettings(d.sampleSize / 8, (flags & 2) != 0, (flags & 1) != 0);
      } else {
        d.numberOfChannels = f.Get<uint16_t>();
        d.sampleSize = f.Get<uint16_t>();
        d.compressionId = static_cast<int16_t>(f.Get<uint16_t>());
        d.packetSize = f.Get<uint16_t>();
        d.sampleRate = f.Get<uint32_t>();
        if (d.version == 1) {
          d.samplesPerPacket = f.Get<uint32_t>();
          d.bytesPerPacket = f.Get<uint32_t>();
          d.bytesPerFrame = f.Get<uint32_t>();
          d.bytesPerSample = f.Get<uint32_t>();
        }
        if (!f.ok) return false;
      }
      // One child atom is parsed, cut at the entry's end. If it is a container, the walk goes on
      // inside it, which is how frma and enda are reached.
      if (entryEnd - ConnectionTell() >= 8) ParseLimited(depth + 1, &t, kStsd, entryEnd);
      // Runs after the child atom because that is what sets the mark. The code is rebuilt with the
      // same sample size and float property, and only the byte order comes from the mark.
      if (d.byteOrderMark != 0) {
        StreamsFourcc current(d.dataFormat);
        StreamsFourcc code(0u);
        d.dataFormat = code.SetViaAudioSettings(static_cast<int>(current.QueryBitsPerSample() / 8), d.byteOrderMark != 2,
                                                current.QueryFloat());
      }
    } else if (t.IsTimecode()) {
      // The element has to exist before the child atom is parsed, since a name atom writes into
      // the last element. Earlier entries are kept.
      d.timecodes.resize(i + 1);
      MovTimecodeDescriptionEntry& e = d.timecodes[i];
      e = MovTimecodeDescriptionEntry();
      e.reserved1 = f.Get<uint32_t>();
      e.flags = f.Get<uint32_t>();
      e.timeScale = f.Get<uint32_t>();
      e.frameDuration = f.Get<uint32_t>();
      e.numberOfFrames = f.Get<uint8_t>();
      e.reserved3 = f.Get<uint8_t>();
      if (!f.ok) return false;
      if (entryEnd - ConnectionTell() >= 8) ParseLimited(depth + 1, &t, kStsd, entryEnd);
    }
    // Goes to the stated end of the entry, so bytes the branches above didn't read are skipped.
    ConnectionSeek(true, entryEnd);
    if (entryEnd >= end) break;
  }
  return true;
}

// Creates one entry for each key, to be filled by ParseIlst. The list gets its full length at
// once, limited to the 8 bytes each key needs at least, because values refer to keys by position.
bool StreamsFileMov::ParseKeys(CMovMetadata& target, long long end) {
  Fields f(*this);
  target.versionFlags = f.Get<uint32_t>();
  const uint32_t claimed = f.Get<uint32_t>();
  if (!f.ok) return false;
  const long long left = end - ConnectionTell();
  target.entries.assign(std::min<uint64_t>(claimed, left > 0 ? static_cast<uint64_t>(left / 8) : 0),
                        CMovMetadata::metadataEntry());
  for (CMovMetadata::metadataEntry& e : target.entries) {
    const uint32_t size = f.Get<uint32_t>();
    e.keyNamespace = f.Get<uint32_t>();
    if (!f.ok) return false;
    // The size includes the 8 bytes of size and namespace. The key com.apple.quicktime.author has
    // 26 letters and so a size of 34.
    const long long n = static_cast<long long>(size) - 8;
    // A key with an impossible length ends the reading but doesn't fail the atom. The entries from
    // here on keep an empty name, which matches no known key.
    if (size < 8 || n > end - ConnectionTell()) break;
    e.keyName.assign(static_cast<size_t>(n), 0);
    f.Bytes(&e.keyName[0], n);
    if (!f.ok) return false;
  }
  return true;
}

// Here the field where an atom has its type holds the number of a key, counted from 1. Items are
// matched to the entries made by ParseKeys, and one with number 0 or beyond the list is skipped.
bool StreamsFileMov::ParseIlst(CMovMetadata& target, long long end) {
  Fields f(*this);
  const uint64_t n = target.entries.size();
  while (end - ConnectionTell() >= 8) {
    const long long itemStart = ConnectionTell();
    const uint32_t itemSize = f.Get<uint32_t>();
    const uint32_t index = f.Get<uint32_t>();
    if (!f.ok) return false;
    if (itemSize < 8) break;
    const long long itemEnd = std::min<long long>(itemStart + itemSize, end);
    if (index != 0 && index <= n) {
      CMovMetadata::metadataEntry& e = target.entries[index - 1];
      while (itemEnd - ConnectionTell() >= 8) {
        const long long subStart = ConnectionTell();
        const uint32_t subSize = f.Get<uint32_t>();
        const uint32_t subType = f.Get<uint32_t>();
        if (!f.ok) return false;
        if (subSize < 8) break;
        const long long subEnd = std::min<long long>(subStart + subSize, itemEnd);
        // A value needs 16 bytes before its text: the 8-byte header, the value type and the
        // locale.
        if (subType == kData && subSize >= 16) {
          e.valueType = f.Get<uint32_t>();
          e.locale = f.Get<uint32_t>();
          if (!f.ok) return false;
          const long long length = std::min<long long>(subEnd - ConnectionTell(), static_cast<long long>(kMaxText));
          // If an item holds several data atoms, the last one's text remains, also when it is
          // empty.
          e.value.clear();
          if (length > 0) {
            e.value.assign(static_cast<size_t>(length), 0);
            f.Bytes(&e.value[0], length);
            if (!f.ok) return false;
          }
        }
        // Sizes below 8 have been refused, so the new position lies beyond the start of this atom
        // and the loop can't stand still.
        ConnectionSeek(true, subEnd);
      }
    }
    ConnectionSeek(true, itemEnd);
  }
  return true;
}

// Opening.

StreamsErr StreamsFileMov::OpenRead() {
  m_reading = true;
  // Tracks from an earlier open go first; otherwise they would fill the table and be found by the
  // lookups below.
  FreeTracks();
  if (m_header == nullptr) m_header = new CMovHeader;
  m_header->Reset();
  m_header->metadata.Reset();
  // Must be known before the walk, because ParseLimited cuts atoms to it. SampleOffsets and
  // CaptionSample use it as a bound too.
  m_fileSize = ConnectionSize();
  ConnectionSeek(true, 0);
  m_fragmented = false;
  // The first false ends the walk, be it the end of the file or an atom that was refused. What has
  // been read by then is what the rest of the open works with.
  while (ParseAtom(0, nullptr, 0)) {
  }
  if (m_fragmented) {
    // The samples of a fragmented movie lie in its fragments, not in the
    // sample tables this reader reads.
    Log("Fragmented movies (moof) are not supported\n");
    return 3;
  }
  if (CMovTrack* v = GetTrackBySubtype(0, kVide)) {
    // Video and caption tracks get one offset for each sample. Sound tracks keep their chunk
    // offsets, since DescribeSound and ReadAudio work by chunk.
    SampleOffsets(*v);
    DescribeVideo(*v);
  }
  DescribeSound();
  if (CMovTrack* tc = GetTrackBySubtype(0, kTmcd)) DescribeTimecode(*tc);
  DescribeMetadata();
  // These hold the caption timing and bytes of the file opened before; kept, they would be taken
  // for this one's.
  m_captionFrames.clear();
  m_captionStarts.clear();
  m_captionPairs.clear();
  m_captionWindow.clear();
  if (CMovTrack* cc = GetTrackBySubtype(0, kClcp)) {
    // Caption chunks hold several samples: read them by sample, as video.
    SampleOffsets(*cc);
    // Has to follow SampleOffsets, as it takes the number of offsets for the number of samples.
    PlaceCaptions(*cc);
    m_media.SetType(StreamsDataMedia::kCaptionsEmbedded, 1LL);
  }
  return 0;
}

// Movie time in seconds at which media time 0 of a track plays: the leading
// empty edits, less the media time the first real edit starts from.
double StreamsFileMov::MediaStart(const CMovTrack& t) const {
  double seconds = 0;
  for (const CMovTrackElst::elstEntry& e : t.elst.entries) {
    // A media time of -1, in either width, marks an empty edit. Empty edits count in the movie's
    // time scale, the media time in the track's own. An empty edit of 600 units at scale 600, then
    // an edit from media time 1001 at scale 30000, gives 1 - 0.033 = 0.967 seconds.
    if (e.mediaTime != 0xFFFFFFFFull && e.mediaTime != ~0ull) {
      if (t.mdhd.timeScale != 0) seconds -= static_cast<double>(e.mediaTime) / t.mdhd.timeScale;
      break;
    }
    if (m_header->timeScale != 0) seconds += static_cast<double>(e.trackDuration) / m_header->timeScale;
  }
  return seconds;
}

// The video frame nearest the time of each caption sample.
void StreamsFileMov::PlaceCaptions(const CMovTrack& cc) {
  const size_t samples = cc.co64.entries.size();
  uint64_t total = 0;
  for (const auto& e : cc.stts.entries) total += uint64_t{e.sampleCount} * e.sampleDuration;
  // Without usable durations the frame list stays empty, and ReadCaption then takes the frame
  // number as the sample number.
  if (total == 0 || cc.mdhd.timeScale == 0 || samples == 0) return;
  const CMovTrack* v = GetTrackBySubtype(0, kVide);
  VyxTimeBase rate;
  FindFrameRate(v, rate);
  const double fps = rate.GetFramesPerSecondDouble();
  // The difference of the two starts moves a caption's media time onto the time line of the video,
  // whose media time 0 is frame 0.
  const double offset = MediaStart(cc) - (v != nullptr ? MediaStart(*v) : 0.0);
  m_captionFrames.reserve(samples);
  uint64_t time = 0;
  auto place = [&]() {
    const double frame = (offset + static_cast<double>(time) / cc.mdhd.timeScale) * fps;
    // Times before the video's start go to frame 0. Very late ones are held at 2 to the power of
    // 62, so the rounding stays within a 64-bit integer. A caption one second after the start at
    // 29.97 frames a second lands on frame 30.
    m_captionFrames.push_back(frame <= 0 ? 0 : frame >= 0x1p62 ? 1ull << 62 : static_cast<uint64_t>(std::llround(frame)));
  };
  // Each sample is placed before its own duration is added, so it gets its start time. The times
  // only grow, which keeps the list sorted for the binary search in PlaceCaptionsUpTo. Samples the
  // duration table doesn't cover all get the final time.
  for (const auto& e : cc.stts.entries)
    for (uint32_t j = 0; j < e.sampleCount && m_captionFrames.size() < samples; ++j) {
      place();
      time += e.sampleDuration;
    }
  while (m_captionFrames.size() < samples) place();
}

// Turns the list of chunk offsets into a list of sample offsets, after which co64.entries[n] is
// where sample n starts. It may run only once for an open, because a second pass would take sample
// offsets for chunks. With one sample in each chunk the two lists are the same and nothing is
// done.
void StreamsFileMov::SampleOffsets(CMovTrack& t) {
  const std::vector<CMovTrackStsc::stscEntry>& runs = t.stsc.entries;
  if (std::all_of(runs.begin(), runs.end(), [](const CMovTrackStsc::stscEntry& e) { return e.samplesPerChunk == 1; }))
    return;
  // A copy, since the same vector is overwritten with the sample offsets below.
  const std::vector<CMovTrackCo64::co64Entry> chunks = t.co64.entries;
  uint64_t total = 0;
  for (const auto& e : t.stts.entries) total += e.sampleCount;
  // Never more offsets than the sizes or the file can account for.
  if (t.stsz.sampleSize == 0) total = std::min<uint64_t>(total, t.stsz.entries.size());
  else if (m_fileSize > 0) total = std::min<uint64_t>(total, static_cast<uint64_t>(m_fileSize) / t.stsz.sampleSize + 1);
  total = std::min(total, kMaxSamples);
  t.co64.entries.assign(static_cast<size_t>(total), {0});
  uint64_t s = 0;
  for (size_t r = 0; r < runs.size() && s < total; ++r) {
    // Chunk numbers in the file count from 1. A run lasts until the first chunk of the next one,
    // the last run to the end of the chunks. With runs of 3 samples from chunk 1 and 2 samples
    // from chunk 3, four chunks hold 3 + 3 + 2 + 2 = 10 samples.
    const uint64_t from = runs[r].firstChunk ? runs[r].firstChunk - 1 : 0;
    const uint64_t to = r + 1 < runs.size() ? (runs[r + 1].firstChunk ? runs[r + 1].firstChunk - 1 : 0) : chunks.size();
    for (uint64_t c = from; c < to && c < chunks.size() && s < total; ++c) {
      // Samples lie one after the other in a chunk, so each starts where the sizes before it add
      // up to. A chunk at 1000 with sizes 50, 60 and 70 gives 1000, 1050 and 1110.
      uint64_t p = 0;
      for (uint32_t j = 0; j < runs[r].samplesPerChunk && s < total; ++j, ++s) {
        t.co64.entries[s].offset = chunks[c].offset + p;
        p += t.GetSize(static_cast<unsigned int>(s));
      }
    }
  }
}

// The rate is the media time scale over the duration of one sample. Without a track, or with a
// zero in either number, it is 30000/1001, so callers get a rate they can divide by.
void StreamsFileMov::FindFrameRate(const CMovTrack* track, VyxTimeBase& rate) const {
  int64_t scale = 30000, duration = 1001;
  if (track != nullptr) {
    const auto& e = track->stts.entries;
    scale = track->mdhd.timeScale;
    duration = e.empty() ? 0 : e[0].sampleDuration;
    // A lone first sample with an odd duration doesn't set the rate: for entries of 1 sample at
    // 2002 and 299 at 1001, the duration is 1001.
    if (e.size() >= 2 && e[0].sampleDuration != e[1].sampleDuration && e[0].sampleCount < 2) duration = e[1].sampleDuration;
    if (scale == 0 || duration == 0) scale = 30000, duration = 1001;
  }
  rate.SetFrameRate(scale, duration);
}

// For sound this adds up media time units, for other tracks it counts samples, so for video the
// result is the number of frames.
uint64_t StreamsFileMov::FindFrameDuration(const CMovTrack* track) const {
  uint64_t n = 0;
  if (track == nullptr) return 0;
  for (const auto& e : track->stts.entries) n += track->IsAudio() ? uint64_t{e.sampleCount} * e.sampleDuration : e.sampleCount;
  return n;
}

void StreamsFileMov::DescribeVideo(CMovTrack& v) {
  VyxTimeBase rate;
  FindFrameRate(&v, rate);
  m_media.SetType(StreamsDataMedia::kFrameRate, rate);
  m_media.SetType(StreamsDataMedia::kFrameCount, static_cast<long long>(std::min<uint64_t>(FindFrameDuration(&v), std::numeric_limits<long long>::max())));
  const int width = static_cast<int>(v.QueryXResolution()), height = static_cast<int>(v.QueryYResolution());
  m_media.SetType(StreamsDataMedia::kWidth, static_cast<long long>(width));
  m_media.SetType(StreamsDataMedia::kHeight, static_cast<long long>(height));
  m_media.SetType(StreamsDataMedia::kVideoFourcc, static_cast<long long>(v.QueryDataFormat()));
  // The aspect is settled in stages, each replacing the one before: 1:1, the value known for the
  // picture size, the track's own if both of its numbers are set, and last the override table.
  int num = 1, den = 1;
  int n = 0, d = 0;
  if (VyxVideoFormat::QueryAspect(width, height, n, d, false)) num = n, den = d;
  v.QueryAspect(n, d);
  if (n != 0 && d != 0) num = n, den = d;
  if (den != 0) {
    // Ratios are compared rather than the pairs, so 4:3 and 8:6 match the same row. The small
    // tolerance takes up the rounding of the float division.
    const float ratio = static_cast<float>(num) / static_cast<float>(den);
    for (const AspectOverride& o : kAspectOverride)
      if (o.width == width && o.height == height &&
          std::fabs(ratio - static_cast<float>(o.num) / static_cast<float>(o.den)) < 0.0001f) {
        num = o.toNum, den = o.toDen;
        break;
      }
  }
  m_media.SetType(StreamsDataMedia::kAspectRect, StreamsRect(0, 0, num, den));
  StreamsInterlaceType guess = StreamsInterlaceType_Progressive;
  long long field = 0;
  if (VyxVideoFormat::GuessInterlace(v.QueryDataFormat(), width, height, guess)) field = guess;
  // What the track states about its fields wins over the guess from format and size.
  if (v.QueryInterlace() != kMovFieldUnknown) field = v.QueryInterlace();
  m_media.SetType(StreamsDataMedia::kFieldOrder, field);
}

namespace {

// A sound track whose one frame of audio fits a block.
bool Usable(const CMovTrack& t) {
  // DescribeSound and ReadBlip both filter by this test. They have to agree, because the position
  // of a track's channels in the output depends on which tracks before it were counted. Samples
  // must fill whole bytes, as the later code works in bytes per sample.
  const unsigned int bits = StreamsFourcc(t.stsd.dataFormat).QueryBitsPerSample();
  return t.stsd.numberOfChannels != 0 && t.stsd.numberOfChannels <= VyxAudioBase::kMaxChannels && bits != 0 &&
         bits % 8 == 0 && t.mdhd.timeScale != 0 && t.mdhd.timeScale <= kStreamsFileMaxSampleRate;
}

}  // namespace

void StreamsFileMov::DescribeSound() {
  std::vector<CMovTrack*> tracks;
  for (unsigned int k = 0; k < 16; ++k) {
    CMovTrack* t = GetTrackBySubtype(k, kSoun);
    if (t == nullptr) break;
    if (Usable(*t)) tracks.push_back(t);
  }
  // The usable tracks are presented as one stream, so the channel count in the format is the sum
  // over all of them.
  unsigned int channels = 0;
  for (CMovTrack* t : tracks) channels += t->stsd.numberOfChannels;
  for (CMovTrack* t : tracks) {
    StreamsFourcc code(t->stsd.dataFormat);
    const uint64_t bits = code.QueryBitsPerSample();
    // The index describes the track's sound as one continuous run of bytes: for each chunk the
    // number of bytes it holds and the position where they begin. ReadAudio finds its chunks
    // through it.
    std::vector<CMovTrackStsc::stscEntryOpt>& index = t->stsc.index;
    index.clear();
    uint64_t position = 0;
    size_t e = 0;
    const auto& runs = t->stsc.entries;
    for (size_t m = 0; m < t->co64.entries.size(); ++m) {
      while (e + 1 < runs.size() && m + 1 >= runs[e + 1].firstChunk) ++e;
      // The bytes in a chunk: 1024 samples of 2 channels at 24 bits are 1024 * 2 * 24 / 8 = 6144.
      // The run in use moves on when the chunk number, counted from 1, reaches the next run's
      // first chunk.
      const uint64_t count = runs.empty() ? 0 : uint64_t{runs[e].samplesPerChunk} * t->stsd.numberOfChannels * bits / 8;
      const uint32_t value = static_cast<uint32_t>(std::min<uint64_t>(count, 0xFFFFFFFFull));
      index.push_back({value, runs.empty() ? 0u : runs[e].sampleDescriptionId, position});
      // Adds the stored value, after its limit to 32 bits, so the positions stay in step with the
      // sizes in the index.
      position += value;
    }
    VyxAudioBase format;
    format.SetBigEndian(code.QueryBigEndian());
    format.SetFloat(code.QueryFloat());
    format.SetSize(static_cast<uint32_t>(bits / 8));
    format.SetChannelCount(channels);
    format.SetInterleaved(0);
    format.SetRate(t->mdhd.timeScale);
    m_media.SetType(StreamsDataMedia::kAudioFormat, format);
    m_media.SetType(StreamsDataMedia::kAudioFourcc, static_cast<long long>(t->stsd.dataFormat));
    // One sample across the channels of this track. The bytes of all chunks divided by it give the
    // sample count.
    const uint64_t frame = uint64_t{t->stsd.numberOfChannels} * (bits / 8);
    m_media.SetType(StreamsDataMedia::kSampleCount, static_cast<long long>(frame ? position / frame : 0));
  }
}

void StreamsFileMov::DescribeTimecode(CMovTrack& tc) {
  if (!tc.co64.entries.empty()) {
    // The reads below move the position, so it is kept and put back at the end.
    const long long here = ConnectionTell();
    tc.stsc.index.clear();
    for (const auto& c : tc.co64.entries) {
      uint32_t value = 0;
      // Each chunk of the time-code track starts with a 4-byte frame number. A failed read ends
      // the loop but keeps the numbers found before it, and the first of them becomes the start
      // time code.
      if (ConnectionSeek(true, static_cast<long long>(c.offset)) != 0 || !ConnectionRead(&value, 4, StreamsByteOrder_Big32))
        break;
      tc.stsc.index.push_back({value, 0, c.offset});
    }
    m_media.SetType(StreamsDataMedia::kStartTimecode, tc.stsc.index.empty() ? 0LL : static_cast<long long>(tc.stsc.index[0].value));
    ConnectionSeek(true, here);
  }
  // Bit 0 of the first description's flags says drop frame.
  m_media.SetType(StreamsDataMedia::kDropFrame, !tc.stsd.timecodes.empty() && (tc.stsd.timecodes[0].flags & 1) ? 1LL : 0LL);
}

void StreamsFileMov::DescribeMetadata() {
  StreamsMetadata metadata;
  bool any = false;
  // The tape the time-code track names; the writer names a track without
  // one "Untitled".
  if (const CMovTrack* tc = GetTrackBySubtype(0, kTmcd))
    if (!tc->stsd.timecodes.empty() && !tc->stsd.timecodes[0].name.empty() && tc->stsd.timecodes[0].name != "Untitled") {
      metadata.Set(tc->stsd.timecodes[0].name.c_str(), StreamsMetadataString_Tape);
      any = true;
    }
  for (const CMovMetadata::metadataEntry& e : m_header->metadata.entries)
    for (const MetadataMatch& m : kMetadataMatch)
      if (e.keyName == m.key) {
        // The value is a run of bytes that may hold zeros; going through c_str() ends the text at
        // the first one.
        metadata.Set(std::string(e.value.c_str()).c_str(), m.kind);
        any = true;
      }
  if (any) m_media.SetType(StreamsDataMedia::kMetadata, metadata);
}

// Reading frames.

StreamsErr StreamsFileMov::Read(StreamsData& data) {
  // The cast relies on the id naming the exact record type, so a new record type needs its own
  // line here and an unknown one gets 3.
  if (data.IsSameId("StreamsDataVideoImage")) return ReadPicture(static_cast<StreamsDataVideoImage&>(data));
  if (data.IsSameId("StreamsDataBlip")) return ReadBlip(static_cast<StreamsDataBlip&>(data));
  if (data.IsSameId("StreamsDataAncillary")) return ReadCaption(static_cast<StreamsDataAncillary&>(data));
  return 3;
}

bool StreamsFileMov::ReadVideo(uint64_t frame, void* destination, long long bytes) {
  const CMovTrack* v = GetTrackBySubtype(0, kVide);
  if (!m_reading || v == nullptr || frame >= v->co64.entries.size()) return false;
  // The frame number can index the offsets directly because SampleOffsets ran at open. The caller
  // decides how many bytes to read from there.
  if (ConnectionSeek(true, static_cast<long long>(v->co64.entries[frame].offset)) != 0) return false;
  return ConnectionRead(destination, bytes, StreamsByteOrder_Bytes);
}

StreamsErr StreamsFileMov::ReadPicture(StreamsDataVideoImage& image) {
  // The number has to be taken before the reset, which clears the record, and is set again right
  // after it.
  const uint32_t number = static_cast<uint32_t>(image.QueryInt64(StreamsDataVideoImage::kFrameNumber));
  image.ResetAllTypes();
  image.SetType(StreamsDataVideoImage::kFrameNumber, static_cast<long long>(number));
  CMovTrack* v = GetTrackBySubtype(0, kVide);
  if (v == nullptr) return 3;
  const uint64_t n = static_cast<uint64_t>(image.QueryInt64(StreamsDataVideoImage::kFrameNumber));
  image.SetType(StreamsDataVideoImage::kTimeBase, m_media.QueryTimeBase(StreamsDataMedia::kFrameRate));
  image.SetType(StreamsDataVideoImage::kDropFrame, m_media.QueryInt64(StreamsDataMedia::kDropFrame));
  const unsigned int width = v->QueryXResolution(), height = v->QueryYResolution(), format = v->QueryDataFormat();
  const long long rowBytes = StreamsFourcc(format).QueryBufferSize(width);
  long long size = rowBytes * height;
  const long long stored = v->GetSize(static_cast<unsigned int>(n));
  // The buffer holds the larger of the computed picture size and the stored sample, so a sample
  // with more bytes than the picture needs is read whole.
  if (stored > size) size = stored;
  if (image.SetType(StreamsDataVideoImage::kBufferSize, size) != 0) return 3;
  // The address is asked for only after the buffer size has been set and accepted.
  uint8_t* buffer = static_cast<uint8_t*>(Address(image, 8));
  if (buffer == nullptr) return 3;
  // A stored sample shorter than the picture is read as stored: the bytes
  // behind the last sample of a file may not exist.
  const long long read = stored > 0 && stored < size ? stored : size;
  if (!ReadVideo(n, buffer, read)) return 3;
  if (read < size) std::memset(buffer + read, 0, static_cast<size_t>(size - read));
  image.SetType(StreamsDataVideoImage::kAspectRect, m_media.QueryRect(StreamsDataMedia::kAspectRect));
  image.SetType(StreamsDataVideoImage::kWidth, static_cast<long long>(width));
  image.SetType(StreamsDataVideoImage::kHeight, static_cast<long long>(height));
  image.SetType(StreamsDataVideoImage::kRowBytes, rowBytes);
  image.SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(format));
  image.SetType(StreamsDataVideoImage::kFieldOrder, m_media.QueryInt64(StreamsDataMedia::kFieldOrder));
  image.SetType(StreamsDataVideoImage::kBottomUp, 0LL);
  // Counted in frames: the first number on the time-code track plus this frame's number.
  image.SetType(StreamsDataVideoImage::kTimecode, m_media.QueryInt64(StreamsDataMedia::kStartTimecode) + static_cast<long long>(n));
  const long long description = static_cast<long long>(v->codecDescription.size());
  if (image.SetType(StreamsDataVideoImage::kExtraSize, description) == 0 && description > 0)
    if (void* second = Address(image, 16)) std::memcpy(second, v->codecDescription.data(), v->codecDescription.size());
  return 0;
}

// Reads a range of the track's continuous sound through the index DescribeSound built. For offset
// 5000 and 4000 bytes over chunks of 6144, the first gives its last 1144 bytes and the second its
// first 2856.
StreamsErr StreamsFileMov::ReadAudio(CMovTrack* track, uint64_t offset, void* destination, long long bytes) {
  if (track == nullptr || track->stsc.index.empty()) return 3;
  uint8_t* out = static_cast<uint8_t*>(destination);
  // Clearing first makes silence of whatever no chunk covers, so a range past the end of the sound
  // succeeds and comes back silent.
  if (bytes > 0) std::memset(out, 0, static_cast<size_t>(bytes));
  const uint64_t a = offset, d = offset + static_cast<uint64_t>(bytes > 0 ? bytes : 0);
  const auto& index = track->stsc.index;
  for (size_t i = 0; i < index.size() && i < track->co64.entries.size(); ++i) {
    const uint64_t b = index[i].position, c = b + index[i].value;
    // The request runs from a to d and the chunk from b to c, both without their end. Where the
    // request merely touches the chunk's start, n is 0 and nothing is read.
    if (a < c && d >= b) {
      const uint64_t n = std::min(c, d) - std::max(a, b);
      if (ConnectionSeek(true, static_cast<long long>(track->co64.entries[i].offset + (a > b ? a - b : 0))) != 0) return 5;
      if (n > 0 && !ConnectionRead(out + (b > a ? b - a : 0), static_cast<long long>(n), StreamsByteOrder_Bytes)) return 5;
    } else if (d < b) {
      break;
    }
  }
  return 0;
}

StreamsErr StreamsFileMov::ReadBlip(StreamsDataBlip& blip) {
  const uint32_t frame = static_cast<uint32_t>(blip.QueryInt64(StreamsDataBlip::kFrameNumber));
  blip.ResetAllTypes();
  blip.SetType(StreamsDataBlip::kFrameNumber, static_cast<long long>(frame));
  const VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  const VyxTimeBase rate = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  blip.SetType(StreamsDataBlip::kAudioFormat, format);
  blip.SetType(StreamsDataBlip::kTimeBase, rate);
  const uint32_t scale = static_cast<uint32_t>(rate.GetFrameTimeScale()), duration = static_cast<uint32_t>(rate.GetFrameDuration());
  // The sample count can differ from frame to frame: 48000 samples a second at 30000/1001 make
  // 1601.6 a frame, so frames hold 1601 or 1602. Start and count have to come from the same rate
  // to join without gaps.
  const uint64_t s = format.GetFrameSampleNumber(frame, scale, duration);
  const uint32_t k = format.GetFrameSampleCount(frame, scale, duration);
  const uint32_t bytes = format.GetSize(), channels = format.GetChannelCount();
  // A frame carries no more than a second of audio: a slower rate is no video.
  if (k > format.GetRate()) return 3;
  if (blip.SetType(StreamsDataBlip::kDataSize, static_cast<long long>(format.GetFrameRequiredBufferSize(frame, scale, duration))) != 0) return 3;
  uint8_t* buffer = static_cast<uint8_t*>(Address(blip, 1));
  if (buffer == nullptr || channels == 0) return 3;
  // The block is planar: the samples of one channel lie together, and channel c starts at c *
  // plane.
  const size_t plane = static_cast<size_t>(k) * bytes;
  std::memset(buffer, 0, plane * channels);
  // Stays an error if the loop finds no usable track.
  StreamsErr result = 3;
  std::vector<uint8_t> scratch;
  unsigned int c = 0;
  for (unsigned int t = 0, usable = 0; c < channels; ++t) {
    CMovTrack* track = GetTrackBySubtype(t, kSoun);
    if (track == nullptr || usable >= 16) break;
    if (!Usable(*track)) continue;
    ++usable;
    const unsigned int m = track->stsd.numberOfChannels;
    if (m == 1) {
      // A mono track already has the layout of a plane and is read straight into place.
      result = ReadAudio(track, s * bytes, buffer + c * plane, static_cast<long long>(plane));
    } else {
      // Several channels are interleaved in the file, so they go through a scratch buffer and are
      // spread over the planes after it. With a mono track before it, a stereo track has c = 1 and
      // fills planes 1 and 2; planes beyond the block are passed as null.
      scratch.assign(plane * m, 0);
      result = ReadAudio(track, s * bytes * m, scratch.data(), static_cast<long long>(scratch.size()));
      unsigned char* planes[VyxAudioBase::kMaxChannels] = {nullptr};
      for (unsigned int i = 0; i < m && i < VyxAudioBase::kMaxChannels; ++i)
        planes[i] = c + i < channels ? buffer + (c + i) * plane : nullptr;
      if (result == 0) StreamsDeinterleave(planes, scratch.data(), k, std::min<unsigned int>(m, VyxAudioBase::kMaxChannels), bytes);
    }
    if (result != 0) break;
    c += m;
  }
  return result;
}

// Reads straight from the file at the sample's offset, without using or changing the caption
// window.
bool StreamsFileMov::ReadClosed(uint64_t sample, void* destination, long long bytes) {
  const CMovTrack* cc = GetTrackBySubtype(0, kClcp);
  if (!m_reading || cc == nullptr || sample >= cc->co64.entries.size()) return false;
  if (ConnectionSeek(true, static_cast<long long>(cc->co64.entries[sample].offset)) != 0) return false;
  return ConnectionRead(destination, bytes, StreamsByteOrder_Bytes);
}

namespace {

// Walks the atoms of a caption sample: the byte pairs at index due of the
// field-1 (cdat) and field-2 (cdt2) data go into value, and pairs becomes
// the longer of the two runs, at least 1. False for an atom of size 0.
bool CaptionPairs(const uint8_t* sample, size_t size, uint64_t due, uint32_t& value, uint64_t& pairs) {
  auto be32 = [sample](size_t at) { return vyxbytes::Be32(sample + at); };
  pairs = 1;
  // An atom needs its 8-byte header and one pair, so fewer than 10 bytes end the walk. The
  // subtraction can't wrap, because p moves on only by sizes that fit in what is left.
  for (size_t p = 0; size - p >= 10;) {
    const uint32_t atomSize = be32(p), type = be32(p + 4);
    if (atomSize == 0) return false;
    if (type == kCdat || type == kCdt2) {
      const size_t end = std::min<size_t>(size, p + atomSize);
      const uint64_t count = end >= p + 8 ? (end - p - 8) / 2 : 0;
      pairs = std::max(pairs, count);
      if (due < count) {
        const size_t at = p + 8 + static_cast<size_t>(due) * 2;
        // The first byte of a pair goes into the low half: 94 20 becomes 0x2094. Field 1 takes the
        // lower 16 bits of value and field 2 the upper, and a field without a due pair keeps what
        // the caller put in.
        const uint32_t pair = uint32_t{sample[at]} | uint32_t{sample[at + 1]} << 8;
        if (type == kCdat) value = (value & 0xFFFF0000u) | pair;
        else value = (value & 0x0000FFFFu) | pair << 16;
      }
    }
    if (atomSize > size - p) break;
    p += atomSize;
  }
  return true;
}

// The bytes read ahead at a time, so that neighbouring caption samples need no read of their own.
constexpr uint64_t kCaptionWindow = 0x10000;

}  // namespace

// The bytes of caption sample n, read through a window that holds the
// samples after it too: the samples of a chunk lie one after the other.
bool StreamsFileMov::CaptionSample(uint64_t n, const uint8_t*& bytes, size_t& size) {
  const CMovTrack* cc = GetTrackBySubtype(0, kClcp);
  if (!m_reading || cc == nullptr || n >= cc->co64.entries.size()) return false;
  // Sized from the sample table, never beyond what one caption sample can hold.
  size = std::min<size_t>(cc->GetSize(static_cast<unsigned int>(n)), kMaxCaptionSample);
  const uint64_t at = cc->co64.entries[n].offset;
  // Keeps the offset plus a window within the signed range that seeking uses, and the sums below
  // from wrapping.
  if (at > static_cast<uint64_t>(std::numeric_limits<long long>::max()) - kCaptionWindow) return false;
  // The window is read again unless it holds the whole sample.
  if (m_captionWindow.empty() || at < m_captionWindowAt || at + size > m_captionWindowAt + m_captionWindow.size()) {
    uint64_t length = kCaptionWindow;
    if (m_fileSize > 0) length = std::min<uint64_t>(length, at < static_cast<uint64_t>(m_fileSize) ? m_fileSize - at : 0);
    // The window ends with the file but is never shorter than the sample, so a sample reaching
    // past the file makes the read fail rather than come back short.
    length = std::max<uint64_t>(length, size);
    m_captionWindow.assign(static_cast<size_t>(length), 0);
    if (ConnectionSeek(true, static_cast<long long>(at)) != 0 ||
        !ConnectionRead(m_captionWindow.data(), static_cast<long long>(length), StreamsByteOrder_Bytes)) {
      // The window's contents no longer match its recorded position, so it is emptied and the next
      // call reads again.
      m_captionWindow.clear();
      return false;
    }
    m_captionWindowAt = at;
  }
  bytes = m_captionWindow.data() + (at - m_captionWindowAt);
  return true;
}

// Places the caption samples due by this frame: each plays from its own
// frame, or later when the sample before it still has pairs to send, so no
// pair is lost.
void StreamsFileMov::PlaceCaptionsUpTo(uint64_t frame) {
  // Counts the samples whose own frame is not after this one. Starts are worked out in order,
  // since each depends on the one before, and kept, so asking for an earlier frame adds nothing.
  const size_t due = static_cast<size_t>(std::upper_bound(m_captionFrames.begin(), m_captionFrames.end(), frame) - m_captionFrames.begin());
  while (m_captionStarts.size() < due) {
    const size_t s = m_captionStarts.size();
    uint64_t start = m_captionFrames[s];
    // If sample 0 starts at frame 10 with 20 pairs and sample 1 is meant for frame 25, sample 1
    // starts at 30.
    if (s > 0) start = std::max(start, m_captionStarts[s - 1] + m_captionPairs[s - 1]);
    m_captionStarts.push_back(start);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    uint32_t value = 0;
    uint64_t pairs = 1;
    // Only the pair count is wanted here. A sample that can't be read counts as one pair, so the
    // two lists stay equally long and the samples after it are still placed.
    if (CaptionSample(s, bytes, size) && size >= 10) CaptionPairs(bytes, size, 0, value, pairs);
    m_captionPairs.push_back(static_cast<uint32_t>(pairs));
  }
}

StreamsErr StreamsFileMov::ReadCaption(StreamsDataAncillary& record) {
  const CMovTrack* cc = GetTrackBySubtype(0, kClcp);
  if (cc == nullptr) return 3;
  const uint32_t frame = static_cast<uint32_t>(record.QueryInt64(StreamsDataAncillary::kFrameNumber));
  // Each byte is a null character with its parity bit set, the caption filler. It is stored first,
  // so a frame before the first caption returns success with a blank word.
  record.SetType(StreamsDataAncillary::kCaptionWord, 0x80808080LL);
  // The sample playing at this frame, and which of its byte pairs is due:
  // a sample's pairs go out one a frame.
  uint64_t n = frame, due = 0;
  if (!m_captionFrames.empty()) {
    PlaceCaptionsUpTo(frame);
    const auto at = std::upper_bound(m_captionStarts.begin(), m_captionStarts.end(), uint64_t{frame});
    if (at == m_captionStarts.begin()) return 0;
    // The last sample that has started by this frame. If it started at frame 30, frame 33 asks for
    // its pair 3.
    n = static_cast<uint64_t>(at - m_captionStarts.begin()) - 1;
    due = frame - *(at - 1);
  }
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  if (!CaptionSample(n, bytes, size) || size < 10) return 3;
  // Starts from filler, so a field that has no pair due at this frame goes out blank.
  uint32_t value = 0x80808080u;
  uint64_t pairs = 1;
  if (!CaptionPairs(bytes, size, due, value, pairs)) return 3;
  // Past the last pair of the last sample the captions have ended.
  if (due >= pairs && n + 1 >= cc->co64.entries.size()) return 3;
  record.SetType(StreamsDataAncillary::kCaptionWord, static_cast<long long>(value));
  return 0;
}
