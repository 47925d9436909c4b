/*
 * Implements three keyed records: clip options, file attributes and media properties. Each
 * overload of SetType and QueryType handles the keys of one value type and passes keys it doesn't
 * know to the base class. An integer call on a key that holds another type answers 3. Clip and
 * media keep their fields in a heap state that Reset replaces, while the file record holds them
 * directly. There are two ways to copy: Copy, for records of the same class, and the set/query
 * pair, which goes key by key through the virtual methods and so needs just the base interface.
 */
#include "streamsdatamedia.h"

namespace {
// Goes through uint64_t so that the cut to 32 bits is well defined for negative numbers too.
uint32_t Low32(long long v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }

// Moves one value between records. The type V picks the overload on both sides, and a failed query
// returns before the target is touched. The local variable is needed because some setters take a
// non-const reference.
template <class V>
StreamsErr CopyValue(StreamsData* from, StreamsData* to, int key) {
  V v;
  StreamsErr r = from->QueryType(key, v);
  if (r != 0) return r;
  return to->SetType(key, v);
}
}  // namespace

// --- clip ------------------------------------------------------------------

StreamsDataClipState::StreamsDataClipState()
    : sequenceDigits(8), video(true), audio(true), ancillary(false), overrideFlags(0), bottomUp(false),
      aspect(0, 0, 1, 1), interlace(0) {}

// The pointer has to be null before Reset, which deletes the old state first; deleting null does
// nothing.
StreamsDataClip::StreamsDataClip() : m_state(nullptr) { Reset(); }

// Delegation allocates a state first, since the assignment writes through m_state.
StreamsDataClip::StreamsDataClip(const StreamsDataClip& other) : StreamsDataClip() { *this = other; }

StreamsDataClip::~StreamsDataClip() { delete m_state; }

StreamsDataClip& StreamsDataClip::operator=(const StreamsDataClip& other) {
  // Assigns the contents and keeps both pointers, so each record goes on owning its own state. The
  // base part is not assigned.
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

// Equality covers keys 1 to 5. Clips that differ in toolkits, override flags, orientation, time
// base, aspect or interlace still compare equal.
bool StreamsDataClip::operator==(const StreamsDataClip& o) const {
  const StreamsDataClipState &a = *m_state, &b = *o.m_state;
  return a.sequenceDigits == b.sequenceDigits && a.video == b.video && a.audio == b.audio &&
         a.ancillary == b.ancillary && a.path == b.path;
}

bool StreamsDataClip::operator!=(const StreamsDataClip& o) const { return !(*this == o); }

// Gives the record a brand new state, so a pointer or reference into the old one is invalid
// afterwards.
void StreamsDataClip::Reset() {
  delete m_state;
  m_state = new StreamsDataClipState;
  SetId("StreamsDataClip");
}

StreamsErr StreamsDataClip::SetType(int key, long long value) {
  StreamsDataClipState& s = *m_state;
  switch (key) {
    // The cast back to a signed type keeps small negative numbers intact: -1 is stored as -1.
    case 1: s.sequenceDigits = static_cast<int32_t>(Low32(value)); return 0;
    case 2: s.video = value != 0; return 0;
    case 3: s.audio = value != 0; return 0;
    case 4: s.ancillary = value != 0; return 0;
    // Sets the length of the toolkit table, so the result is whatever code the table returns.
    case 8: return s.toolkits.Resize(value);
    case 9: s.overrideFlags = value; return 0;
    case 10: s.bottomUp = value != 0; return 0;
    case 12: s.interlace = Low32(value); return 0;
    // These keys exist but hold a path, a time base, a rectangle or an indexed text, so a plain
    // integer is refused here and not passed to the base class.
    case 5: case 6: case 7: case 11: case 13: return 3;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataClip::QueryType(int key, long long& value) {
  const StreamsDataClipState& s = *m_state;
  switch (key) {
    case 1: value = s.sequenceDigits; return 0;
    case 2: value = s.video; return 0;
    case 3: value = s.audio; return 0;
    case 4: value = s.ancillary; return 0;
    case 8: value = s.toolkits.Count(); return 0;
    case 9: value = s.overrideFlags; return 0;
    case 10: value = s.bottomUp; return 0;
    case 12: value = static_cast<long long>(s.interlace); return 0;
    case 5: case 6: case 7: case 11: case 13: return 3;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataClip::SetType(int key, StreamsPath& value, unsigned int index) {
  if (key != 6 && key != 7) return StreamsData::SetType(key, value, index);
  // Writing makes room for the index first, and an error from that step ends the call before the
  // table is accessed. The query below answers 8 for an index past the end and leaves the table as
  // it is.
  StreamsErr r = m_state->toolkits.Reach(index);
  if (r != 0) return r;
  // Keys 6 and 7 are two fields of the same row, so setting both with one index fills a single
  // toolkit.
  StreamsDataClipToolkit& t = m_state->toolkits[index];
  (key == 6 ? t.className : t.extension) = value;
  return 0;
}

StreamsErr StreamsDataClip::QueryType(int key, StreamsPath& value, unsigned int index) {
  if (key != 6 && key != 7) return StreamsData::QueryType(key, value, index);
  if (index >= m_state->toolkits.Count()) return 8;
  const StreamsDataClipToolkit& t = m_state->toolkits[index];
  value = key == 6 ? t.className : t.extension;
  return 0;
}

StreamsErr StreamsDataClip::SetType(int key, StreamsPath& value) {
  if (key != 5) return StreamsData::SetType(key, value);
  m_state->path = value;
  return 0;
}

StreamsErr StreamsDataClip::QueryType(int key, StreamsPath& value) {
  if (key != 5) return StreamsData::QueryType(key, value);
  value = m_state->path;
  return 0;
}

StreamsErr StreamsDataClip::SetType(int key, VyxTimeBase value) {
  if (key != 11) return StreamsData::SetType(key, value);
  m_state->timeBase = value;
  return 0;
}

StreamsErr StreamsDataClip::QueryType(int key, VyxTimeBase& value) {
  if (key != 11) return StreamsData::QueryType(key, value);
  value = m_state->timeBase;
  return 0;
}

StreamsErr StreamsDataClip::SetType(int key, StreamsRect value) {
  if (key != 13) return StreamsData::SetType(key, value);
  m_state->aspect = value;
  return 0;
}

StreamsErr StreamsDataClip::QueryType(int key, StreamsRect& value) {
  if (key != 13) return StreamsData::QueryType(key, value);
  value = m_state->aspect;
  return 0;
}

StreamsErr StreamsDataClip::CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) {
  if (from == nullptr || to == nullptr) return 3;
  switch (key) {
    case 1: case 2: case 3: case 4: case 9: case 10: case 12:
      // QueryInt64 returns the number itself, so the result of this branch is the setter's code
      // alone.
      return to->SetType(key, from->QueryInt64(key));
    case 5: return CopyValue<StreamsPath>(from, to, key);
    case 11: return CopyValue<VyxTimeBase>(from, to, key);
    case 13: return CopyValue<StreamsRect>(from, to, key);
    // The toolkit keys need an index, which this method has no parameter for.
    case 6: case 7: case 8: return 3;
    default: return StreamsData::CopyTypeViaSetQuery(from, to, key);
  }
}

void StreamsDataClip::CopyAllViaSetQuery(StreamsData* from, StreamsData* to) {
  // Results are ignored on purpose of the loop's shape: keys 6 to 8 answer 3 and the rest still
  // get copied. The target thus keeps its own toolkit table.
  for (int key = 1; key <= 13; ++key) CopyTypeViaSetQuery(from, to, key);
  // Key 0 belongs to no field of this class, so the base version is called directly.
  StreamsData::CopyTypeViaSetQuery(from, to, 0);
}

StreamsErr StreamsDataClip::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataClip>(from, to); }

// --- file ------------------------------------------------------------------

StreamsDataFile::StreamsDataFile() { Reset(); }

StreamsDataFile::StreamsDataFile(const StreamsDataFile& other) : StreamsDataFile() { *this = other; }

StreamsDataFile::~StreamsDataFile() {}

// Lists the fields by hand and leaves the base part alone; a field missing from this list would
// silently stay behind in copies.
StreamsDataFile& StreamsDataFile::operator=(const StreamsDataFile& o) {
  if (this == &o) return *this;
  m_read = o.m_read;
  m_write = o.m_write;
  m_path = o.m_path;
  m_size = o.m_size;
  m_changeTime = o.m_changeTime;
  m_modifyTime = o.m_modifyTime;
  m_deleteOnClose = o.m_deleteOnClose;
  m_value9 = o.m_value9;
  m_flag8 = o.m_flag8;
  m_flag10 = o.m_flag10;
  return *this;
}

void StreamsDataFile::Reset() {
  m_read = false;
  m_write = false;
  m_path.Clear();
  m_size = 0;
  m_changeTime = 0;
  m_modifyTime = 0;
  m_deleteOnClose = false;
  m_value9 = 0;
  m_flag8 = false;
  m_flag10 = false;
  SetId("StreamsDataFile");
}

StreamsErr StreamsDataFile::SetType(int key, long long value) {
  switch (key) {
    // Write is key 2 and read is key 3, the reverse of the order in which Reset and the assignment
    // list them.
    case 2: m_write = value != 0; return 0;
    case 3: m_read = value != 0; return 0;
    case 4: m_changeTime = value; return 0;
    case 5: m_modifyTime = value; return 0;
    case 6: m_size = value; return 0;
    case 7: m_deleteOnClose = value != 0; return 0;
    case 8: m_flag8 = value != 0; return 0;
    case 9: m_value9 = value; return 0;
    case 10: m_flag10 = value != 0; return 0;
    // The path has key 1 and is reached through the StreamsPath overloads.
    case 1: return 3;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataFile::QueryType(int key, long long& value) {
  switch (key) {
    case 2: value = m_write; return 0;
    case 3: value = m_read; return 0;
    case 4: value = m_changeTime; return 0;
    case 5: value = m_modifyTime; return 0;
    case 6: value = m_size; return 0;
    case 7: value = m_deleteOnClose; return 0;
    case 8: value = m_flag8; return 0;
    case 9: value = m_value9; return 0;
    case 10: value = m_flag10; return 0;
    case 1: return 3;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataFile::SetType(int key, StreamsPath& value) {
  if (key != 1) return StreamsData::SetType(key, value);
  m_path = value;
  return 0;
}

StreamsErr StreamsDataFile::QueryType(int key, StreamsPath& value) {
  if (key != 1) return StreamsData::QueryType(key, value);
  value = m_path;
  return 0;
}

StreamsErr StreamsDataFile::CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) {
  if (from == nullptr || to == nullptr) return 3;
  if (key == 1) return CopyValue<StreamsPath>(from, to, key);
  // Keys 2 to 10 all fit in a long long, booleans included, so one range covers them.
  if (key >= 2 && key <= 10) return to->SetType(key, from->QueryInt64(key));
  return StreamsData::CopyTypeViaSetQuery(from, to, key);
}

void StreamsDataFile::CopyAllViaSetQuery(StreamsData* from, StreamsData* to) {
  // Starts with the path and then takes the numbers; a key that fails doesn't stop the others.
  for (int key = 1; key <= 10; ++key) CopyTypeViaSetQuery(from, to, key);
  StreamsData::CopyTypeViaSetQuery(from, to, 0);
}

StreamsErr StreamsDataFile::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataFile>(from, to); }

// --- media -----------------------------------------------------------------

StreamsDataMediaState::StreamsDataMediaState()
    : rowBytes(0), frameCount(0), interlace(0), creationTime(0), startTimecode(0), flag16(false), sampleCount(0),
      value18(0x320000), value19(0), captionsEmbedded(false), dropFrame(false), value22(0) {}

StreamsDataMedia::StreamsDataMedia() : m_state(nullptr) { Reset(); }

// The setter's code is dropped, so a refused value shows up just as its fallback: key 5 with -1
// gives a frame count of 0.
StreamsDataMedia::StreamsDataMedia(int key, long long value) : StreamsDataMedia() { SetType(key, value); }

// The pairs are applied in order, so if both name the same key the second wins.
StreamsDataMedia::StreamsDataMedia(int key1, long long value1, int key2, long long value2) : StreamsDataMedia() {
  SetType(key1, value1);
  SetType(key2, value2);
}

StreamsDataMedia::StreamsDataMedia(const StreamsDataMedia& other) : StreamsDataMedia() { *this = other; }

StreamsDataMedia::~StreamsDataMedia() { delete m_state; }

StreamsDataMedia& StreamsDataMedia::operator=(const StreamsDataMedia& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

// Compares all fields but value18 and value19, so a difference in keys 18 or 19 alone doesn't make
// two records unequal.
bool StreamsDataMedia::operator==(const StreamsDataMedia& o) const {
  const StreamsDataMediaState &a = *m_state, &b = *o.m_state;
  return a.rect == b.rect && a.video == b.video && a.audio == b.audio && a.rowBytes == b.rowBytes &&
         a.frameCount == b.frameCount && a.timeBase == b.timeBase && a.audioFormat == b.audioFormat &&
         a.aspect == b.aspect && a.interlace == b.interlace && a.metadata == b.metadata &&
         a.creationTime == b.creationTime && a.startTimecode == b.startTimecode && a.flag16 == b.flag16 &&
         a.sampleCount == b.sampleCount && a.captionsEmbedded == b.captionsEmbedded && a.dropFrame == b.dropFrame &&
         a.value22 == b.value22 && a.codec == b.codec;
}

bool StreamsDataMedia::operator!=(const StreamsDataMedia& o) const { return !(*this == o); }

// Restores the defaults by replacing the state, including value18, which does not start at zero.
void StreamsDataMedia::Reset() {
  delete m_state;
  m_state = new StreamsDataMediaState;
  SetId("StreamsDataMedia");
}

StreamsErr StreamsDataMedia::SetType(int key, long long value) {
  StreamsDataMediaState& s = *m_state;
  switch (key) {
    case 2: s.video.Set(Low32(value)); return 0;
    case 3:
      // A negative size is not just refused: the field is cleared and 8 is returned, so the
      // earlier value is lost. Key 5 behaves the same way.
      if (value < 0) {
        s.rowBytes = 0;
        return 8;
      }
      s.rowBytes = value;
      return 0;
    case 4: s.audio.Set(Low32(value)); return 0;
    case 5:
      if (value < 0) {
        s.frameCount = 0;
        return 8;
      }
      s.frameCount = value;
      return 0;
    case 9:
      // The accepted values are 0, 1 and 2; 3 stores 0 and answers 8.
      if (value < 0 || value > 2) {
        s.interlace = 0;
        return 8;
      }
      s.interlace = value;
      return 0;
    case 10: s.startTimecode = value; return 0;
    case 12: s.creationTime = value; return 0;
    case 13:
    case 14: {
      // The sign is tested after the cut to 32 bits. An input of 3000000000 turns into
      // -1294967296, so 0 is stored and the answer is 8.
      int32_t v = static_cast<int32_t>(Low32(value));
      StreamsErr r = 0;
      if (v < 0) {
        v = 0;
        r = 8;
      }
      // Width and height have no fields of their own. Key 13 works on the x axis and key 14 on the
      // y axis of the same rectangle that key 1 sets whole.
      if (key == 13)
        s.rect.SetX(0, v);
      else
        s.rect.SetY(0, v);
      return r;
    }
    // Changes the rate inside the audio format, so it also alters what key 7 returns; setting key
    // 7 afterwards replaces this rate.
    case 15: s.audioFormat.SetRate(Low32(value)); return 0;
    case 16: s.flag16 = value != 0; return 0;
    case 17: s.sampleCount = value; return 0;
    case 18: s.value18 = value; return 0;
    case 19: s.value19 = value; return 0;
    case 20: s.captionsEmbedded = value != 0; return 0;
    case 21: s.dropFrame = value != 0; return 0;
    case 22: s.value22 = value; return 0;
    case 23: s.codec.Set(Low32(value)); return 0;
    // These keys carry rectangles, a time base, an audio format or metadata and have overloads of
    // their own.
    case 1: case 6: case 7: case 8: case 11: return 3;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataMedia::QueryType(int key, long long& value) {
  StreamsDataMediaState& s = *m_state;
  switch (key) {
    case 2: value = s.video.Query(); return 0;
    case 3: value = s.rowBytes; return 0;
    case 4: value = s.audio.Query(); return 0;
    case 5: value = s.frameCount; return 0;
    case 9: value = s.interlace; return 0;
    case 10: value = s.startTimecode; return 0;
    case 12: value = s.creationTime; return 0;
    // Computed from the rectangle, so it follows a change made through key 1 as well.
    case 13: value = s.rect.QueryWidth64(); return 0;
    case 14: value = s.rect.QueryHeight64(); return 0;
    case 15: value = s.audioFormat.GetRate(); return 0;
    case 16: value = s.flag16; return 0;
    case 17: value = s.sampleCount; return 0;
    case 18: value = s.value18; return 0;
    case 19: value = s.value19; return 0;
    case 20: value = s.captionsEmbedded; return 0;
    case 21: value = s.dropFrame; return 0;
    case 22: value = s.value22; return 0;
    case 23: value = s.codec.Query(); return 0;
    case 1: case 6: case 7: case 8: case 11: return 3;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataMedia::SetType(int key, VyxTimeBase value) {
  if (key != 6) return StreamsData::SetType(key, value);
  m_state->timeBase = value;
  return 0;
}

StreamsErr StreamsDataMedia::QueryType(int key, VyxTimeBase& value) {
  if (key != 6) return StreamsData::QueryType(key, value);
  value = m_state->timeBase;
  return 0;
}

StreamsErr StreamsDataMedia::SetType(int key, VyxAudioBase value) {
  if (key != 7) return StreamsData::SetType(key, value);
  m_state->audioFormat = value;
  return 0;
}

StreamsErr StreamsDataMedia::QueryType(int key, VyxAudioBase& value) {
  if (key != 7) return StreamsData::QueryType(key, value);
  value = m_state->audioFormat;
  return 0;
}

StreamsErr StreamsDataMedia::SetType(int key, StreamsRect value) {
  // Two keys share the rectangle type: 1 is the frame rectangle and 8 the aspect. The aspect has
  // no effect on the width and height keys.
  if (key == 1) {
    m_state->rect = value;
    return 0;
  }
  if (key == 8) {
    m_state->aspect = value;
    return 0;
  }
  return StreamsData::SetType(key, value);
}

StreamsErr StreamsDataMedia::QueryType(int key, StreamsRect& value) {
  if (key == 1) {
    value = m_state->rect;
    return 0;
  }
  if (key == 8) {
    value = m_state->aspect;
    return 0;
  }
  return StreamsData::QueryType(key, value);
}

// Metadata is passed by reference, and the state receives it by assignment.
StreamsErr StreamsDataMedia::SetType(int key, StreamsMetadata& value) {
  if (key != 11) return StreamsData::SetType(key, value);
  m_state->metadata = value;
  return 0;
}

StreamsErr StreamsDataMedia::QueryType(int key, StreamsMetadata& value) {
  if (key != 11) return StreamsData::QueryType(key, value);
  value = m_state->metadata;
  return 0;
}

StreamsErr StreamsDataMedia::CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) {
  if (from == nullptr || to == nullptr) return 3;
  switch (key) {
    case 1: case 8: return CopyValue<StreamsRect>(from, to, key);
    case 6: return CopyValue<VyxTimeBase>(from, to, key);
    case 7: return CopyValue<VyxAudioBase>(from, to, key);
    case 11: return CopyValue<StreamsMetadata>(from, to, key);
    // Keys 21 and 22 are refused here, although SetType and QueryType accept them, so a key-by-key
    // copy leaves the target's values for these two in place.
    case 21: case 22: return 3;
    default:
      // The keys with special types were dealt with above, so what reaches this range is the
      // integer keys, such as 2 to 5 and 12 to 20.
      if (key >= 2 && key <= 23) return to->SetType(key, from->QueryInt64(key));
      return StreamsData::CopyTypeViaSetQuery(from, to, key);
  }
}

void StreamsDataMedia::CopyAllViaSetQuery(StreamsData* from, StreamsData* to) {
  // Going upward writes the whole rectangle (1) before its width and height (13, 14), and the
  // audio format (7) before its rate (15), so the narrower keys have the last word.
  for (int key = 1; key <= 23; ++key) CopyTypeViaSetQuery(from, to, key);
  StreamsData::CopyTypeViaSetQuery(from, to, 0);
}

StreamsErr StreamsDataMedia::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataMedia>(from, to); }
