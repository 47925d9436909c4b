/*
 * Holds the records for an edit's settings, its status entries, an edit list and the supported
 * list formats, all reached through numbered keys. Each record owns a heap state that Reset
 * replaces and the destructor deletes. In the last three, an indexed write first calls
 * ResizeIfNeeded, which may lengthen a table, and an indexed read first calls BoundsCheck, which
 * never does. Results are 0 for success, 8 for a value or index out of range and 3 for a key that
 * does not fit the call; many unknown keys go on to StreamsData.
 */
#include "streamsdataedit.h"

namespace {
// Keeps the low 32 bits, going through unsigned so that negative input is well defined.
uint32_t Low32(long long v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
// Raises negative input to 0 instead of reporting an error.
long long NonNegative(long long v) { return v < 0 ? 0 : v; }
}  // namespace

// --- edit ------------------------------------------------------------------

StreamsDataEdit::StreamsDataEdit() : m_state(nullptr) { Reset(); }

// The delegated constructor allocates the state that the body assigns into.
StreamsDataEdit::StreamsDataEdit(const StreamsDataEdit& other) : StreamsDataEdit() { *m_state = *other.m_state; }

StreamsDataEdit::~StreamsDataEdit() { delete m_state; }

StreamsDataEdit& StreamsDataEdit::operator=(const StreamsDataEdit& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

void StreamsDataEdit::Reset() {
  SetId("StreamsDataEdit");
  delete m_state;
  m_state = new StreamsDataEditState;
}

StreamsErr StreamsDataEdit::SetType(int key, long long value) {
  StreamsDataEditState& s = *m_state;
  switch (key) {
    case 1: s.preroll = NonNegative(value); return 0;
    case 2: s.flag2 = value != 0; return 0;
    // Clamped to 0..5: 9 is stored as 5 with result 0. The rate code below is refused instead,
    // since its nearest neighbour would be a different rate.
    case 3: s.operation = value < 0 ? 0 : (value > 5 ? 5 : value); return 0;
    case 4: s.flag4 = value != 0; return 0;
    case 5:
      // Tested before the cast to 32 bits, so a huge value cannot wrap into the range. A refusal
      // also resets the code to 0.
      if (value < 0 || value > 19) {
        s.rateCode = 0;
        return 8;
      }
      s.rateCode = static_cast<int32_t>(value);
      return 0;
    case 6: s.dropFrame = value != 0; return 0;
    case 7: s.flag7 = value != 0; return 0;
    // The field is a double, so whole numbers beyond 2 to the power of 53 may be rounded.
    case 10: s.offset = static_cast<double>(value); return 0;
    case 11: s.flag11 = value != 0; return 0;
    case 12: s.useEventFlags = value != 0; return 0;
    // Keys 15 to 18 map to slots 0 to 3, so key 17 writes values[2]. Negative numbers become 0.
    case 15: case 16: case 17: case 18: s.values[key - 15] = NonNegative(value); return 0;
    case 19: s.stopOnDrop = value != 0; return 0;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataEdit::QueryType(int key, long long& value) {
  const StreamsDataEditState& s = *m_state;
  switch (key) {
    case 1: value = s.preroll; return 0;
    case 2: value = s.flag2; return 0;
    case 3: value = s.operation; return 0;
    case 4: value = s.flag4; return 0;
    case 5: value = s.rateCode; return 0;
    case 6: value = s.dropFrame; return 0;
    case 7: value = s.flag7; return 0;
    case 10:
      // Converting a NaN or an oversized double to an integer is undefined, so both give 0 here; a
      // NaN fails the comparison with itself. Otherwise the fraction is dropped: 2.75 reads as 2
      // and -2.75 as -2. QueryTypeDouble returns the exact value.
      value = (s.offset == s.offset && s.offset < 9.2e18 && s.offset > -9.2e18) ? static_cast<long long>(s.offset) : 0;
      return 0;
    case 11: value = s.flag11; return 0;
    case 12: value = s.useEventFlags; return 0;
    // The length of the flag table, which grows through key 14. SetType has no case for 13.
    case 13: value = s.eventFlags.Count(); return 0;
    case 15: case 16: case 17: case 18: value = s.values[key - 15]; return 0;
    case 19: value = s.stopOnDrop; return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataEdit::SetType(int key, long long value, unsigned int index) {
  // Keys other than 14 ignore the index, so setting key 6 at index 9 is the same as setting key 6.
  if (key != 14) return SetType(key, value);
  return m_state->eventFlags.Set(index, value != 0);
}

StreamsErr StreamsDataEdit::QueryType(int key, long long& value, unsigned int index) {
  if (key != 14) return QueryType(key, value);
  // The flag is read into a local first, so value is left alone when the table refuses the index.
  bool flag = false;
  StreamsErr r = m_state->eventFlags.Query(index, flag);
  if (r == 0) value = flag ? 1 : 0;
  return r;
}

StreamsErr StreamsDataEdit::SetType(int key, StreamsPath& value) {
  if (key == 8) m_state->clipPath = value;
  else if (key == 9) m_state->extension = value;
  else return StreamsData::SetType(key, value);
  return 0;
}

StreamsErr StreamsDataEdit::QueryType(int key, StreamsPath& value) {
  if (key == 8) value = m_state->clipPath;
  else if (key == 9) value = m_state->extension;
  else return StreamsData::QueryType(key, value);
  return 0;
}

StreamsErr StreamsDataEdit::SetTypeDouble(int key, double& value) {
  if (key != 10) return StreamsData::SetTypeDouble(key, value);
  m_state->offset = value;
  return 0;
}

// Accepts literals and other temporaries, which cannot bind to the reference overload above.
StreamsErr StreamsDataEdit::SetTypeDouble(int key, double value) {
  if (key != 10) return StreamsData::SetTypeDouble(key, value);
  m_state->offset = value;
  return 0;
}

StreamsErr StreamsDataEdit::QueryTypeDouble(int key, double& value) {
  if (key != 10) return StreamsData::QueryTypeDouble(key, value);
  value = m_state->offset;
  return 0;
}

StreamsErr StreamsDataEdit::QueryType(int key, VyxTimeBase& value) {
  if (key != 20) return StreamsData::QueryType(key, value);
  VyxTimeBase tb;
  // Key 20 is derived from the rate code under key 5 and not stored, so set key 5 first. That
  // key's range check keeps the cast within 0 to 19.
  tb.SetVyxFrameRate(static_cast<Vyx_FrameRate>(m_state->rateCode));
  value = tb;
  return 0;
}

StreamsErr StreamsDataEdit::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataEdit>(from, to); }

// --- edit status -----------------------------------------------------------

StreamsDataEditStatus::StreamsDataEditStatus() : m_state(nullptr) { Reset(); }

StreamsDataEditStatus::StreamsDataEditStatus(int key, long long value) : StreamsDataEditStatus() { SetType(key, value); }

// The second pair is applied after the first, so it wins when both name the same key.
StreamsDataEditStatus::StreamsDataEditStatus(int key1, long long value1, int key2, long long value2)
    : StreamsDataEditStatus() {
  SetType(key1, value1);
  SetType(key2, value2);
}

StreamsDataEditStatus::StreamsDataEditStatus(const StreamsDataEditStatus& other) : StreamsDataEditStatus() {
  *m_state = *other.m_state;
}

StreamsDataEditStatus::~StreamsDataEditStatus() { delete m_state; }

StreamsDataEditStatus& StreamsDataEditStatus::operator=(const StreamsDataEditStatus& other) {
  // This test must come before Reset: on self-assignment, Reset would delete the very state that
  // is about to be copied.
  if (this == &other) return *this;
  Reset();
  *m_state = *other.m_state;
  return *this;
}

bool StreamsDataEditStatus::operator==(const StreamsDataEditStatus& o) const {
  const StreamsDataEditStatusState &a = *m_state, &b = *o.m_state;
  return a.text == b.text && a.unreached == b.unreached && a.current == b.current && a.entries == b.entries;
}

bool StreamsDataEditStatus::operator!=(const StreamsDataEditStatus& o) const { return !(*this == o); }

void StreamsDataEditStatus::Reset() {
  SetId("StreamsDataEditStatus");
  delete m_state;
  m_state = new StreamsDataEditStatusState;
}

// Makes entry index usable for a write. Keys 1 and 2 are two fields of one entry and so share a
// table. The index is tested first, so 1024 gives 8 whatever the key is.
StreamsErr StreamsDataEditStatus::ResizeIfNeeded(int key, unsigned int index) {
  if (index >= 1024) return 8;
  if (key != 1 && key != 2) return 3;
  return m_state->entries.Reach(index);
}

StreamsErr StreamsDataEditStatus::BoundsCheck(int key, unsigned int index) {
  if (key == 1 || key == 2) return index < m_state->entries.Count() ? 0 : 8;
  // Here the key has no table. Index 0xFFFFFFFF passes, so the indexed queries go on to return 3
  // for the key; other indexes give 8.
  return index == 0xFFFFFFFFu ? 0 : 8;
}

StreamsErr StreamsDataEditStatus::SetType(int key, long long value) {
  if (key == 3) {
    m_state->current = value;
    return 0;
  }
  return StreamsData::SetType(key, value);
}

StreamsErr StreamsDataEditStatus::QueryType(int key, long long& value) {
  // Keys 3 and 4 belong to the whole record and take no index; 4 is the table length and cannot be
  // set through this class's own cases.
  if (key == 3) value = m_state->current;
  else if (key == 4) value = m_state->entries.Count();
  else return StreamsData::QueryType(key, value);
  return 0;
}

StreamsErr StreamsDataEditStatus::SetType(int key, long long value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  // Key 2 gets past ResizeIfNeeded but holds text, so a number for it is turned down here.
  if (key != 1) return 3;
  m_state->entries[index].value = value;
  return 0;
}

StreamsErr StreamsDataEditStatus::SetType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  if (key != 2) return 3;
  m_state->entries[index].text = value;
  return 0;
}

StreamsErr StreamsDataEditStatus::QueryType(int key, long long& value, unsigned int index) {
  // Reading past the end gives 8 and leaves value and the table as they were.
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  if (key != 1) return 3;
  value = m_state->entries[index].value;
  return 0;
}

StreamsErr StreamsDataEditStatus::QueryType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  if (key != 2) return 3;
  value = m_state->entries[index].text;
  return 0;
}

// Key 0 is the text of the record as a whole, apart from the texts of the entries under key 2.
StreamsErr StreamsDataEditStatus::SetType(int key, StreamsPath value) {
  if (key != 0) return 3;
  m_state->text = value;
  return 0;
}

StreamsErr StreamsDataEditStatus::QueryType(int key, StreamsPath& value) {
  if (key != 0) return StreamsData::QueryType(key, value);
  value = m_state->text;
  return 0;
}

StreamsErr StreamsDataEditStatus::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataEditStatus>(from, to); }

// --- edit list -------------------------------------------------------------

namespace {
// Keys 3 to 19 are the fields of one event. EventIntKey and TextSlot divide them into numbers and
// texts without overlap, so a new event key must be added to exactly one of the two.
bool EventKey(int key) { return key >= 3 && key <= 19; }
bool TitleKey(int key) { return key == 21 || key == 22; }
bool EventIntKey(int key) { return key == 13 || key == 16 || key == 19; }
// Packs the text keys into consecutive slots by skipping the number keys 13, 16 and 19. Key 12
// gives slot 9, key 14 gives 10 and key 18 gives 13, so an event needs at least 14 text slots. -1
// means that the key is not a text.
int TextSlot(int key) {
  if (key >= 3 && key <= 12) return key - 3;
  switch (key) {
    case 14: return 10;
    case 15: return 11;
    case 17: return 12;
    case 18: return 13;
    default: return -1;
  }
}
}  // namespace

StreamsDataEdl::StreamsDataEdl() : m_state(nullptr) { Reset(); }

StreamsDataEdl::StreamsDataEdl(int key, long long value) : StreamsDataEdl() { SetType(key, value); }

StreamsDataEdl::StreamsDataEdl(const StreamsDataEdl& other) : StreamsDataEdl() { *m_state = *other.m_state; }

StreamsDataEdl::~StreamsDataEdl() { delete m_state; }

StreamsDataEdl& StreamsDataEdl::operator=(const StreamsDataEdl& other) {
  // Without this early return, Reset would destroy the source of the copy when both sides are the
  // same object.
  if (this == &other) return *this;
  Reset();
  *m_state = *other.m_state;
  return *this;
}

void StreamsDataEdl::Reset() {
  SetId("StreamsDataEdl");
  delete m_state;
  m_state = new StreamsDataEdlState;
}

// Events and titles are separate tables, so writing title 5 does not add an event. At most 1024 of
// each can be reached.
StreamsErr StreamsDataEdl::ResizeIfNeeded(int key, unsigned int index) {
  if (index >= 1024) return 8;
  if (EventKey(key)) return m_state->events.Reach(index);
  if (TitleKey(key)) return m_state->titles.Reach(index);
  return 3;
}

StreamsErr StreamsDataEdl::BoundsCheck(int key, unsigned int index) {
  if (EventKey(key)) return index < m_state->events.Count() ? 0 : 8;
  if (TitleKey(key)) return index < m_state->titles.Count() ? 0 : 8;
  // A key outside both groups is reported as 8 here, while ResizeIfNeeded reports 3 for it.
  return 8;
}

StreamsErr StreamsDataEdl::SetType(int key, long long value) {
  if (key == 1) {
    m_state->listValue = value;
    return 0;
  }
  // Both are table lengths that follow from the indexed writes, so they can be read but not set.
  if (key == 2 || key == 20) return 3;
  return StreamsData::SetType(key, value);
}

StreamsErr StreamsDataEdl::QueryType(int key, long long& value) {
  switch (key) {
    case 1: value = m_state->listValue; return 0;
    case 2: value = m_state->events.Count(); return 0;
    case 20: value = m_state->titles.Count(); return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataEdl::SetType(int key, long long value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  // Text and title keys pass the resize step too, but they hold no numbers and are left to the
  // base class.
  if (!EventIntKey(key)) return StreamsData::SetType(key, value, index);
  cmdEntry& e = m_state->events[index];
  if (key == 13) {
    e.tracks = value;
  } else if (key == 16) {
    // The event at this index exists by now, so a refused code leaves it with rate code 0.
    if (value < 0 || value > 19) {
      e.rateCode = 0;
      return 8;
    }
    e.rateCode = static_cast<int32_t>(Low32(value));
  } else {
    e.skip = value != 0;
  }
  return 0;
}

StreamsErr StreamsDataEdl::SetType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  // Titles must be handled before TextSlot is asked, because it knows event keys only and would
  // give -1 for 21 and 22.
  if (TitleKey(key)) {
    cmdInfo& t = m_state->titles[index];
    (key == 21 ? t.name : t.value) = value;
    return 0;
  }
  int slot = TextSlot(key);
  // Keys 13, 16 and 19 arrive here with slot -1, which must not be used as an index into texts.
  if (slot < 0) return StreamsData::SetType(key, value, index);
  m_state->events[index].texts[slot] = value;
  return 0;
}

StreamsErr StreamsDataEdl::QueryType(int key, long long& value, unsigned int index) {
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  if (!EventIntKey(key)) return StreamsData::QueryType(key, value, index);
  const cmdEntry& e = m_state->events[index];
  // Only keys 13, 16 and 19 get this far, so the last branch is key 19, read as 1 or 0.
  value = key == 13 ? e.tracks : (key == 16 ? e.rateCode : (e.skip ? 1 : 0));
  return 0;
}

StreamsErr StreamsDataEdl::QueryType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  if (TitleKey(key)) {
    const cmdInfo& t = m_state->titles[index];
    value = key == 21 ? t.name : t.value;
    return 0;
  }
  // The same mapping as in SetType, so a text is read from the slot it was written to.
  int slot = TextSlot(key);
  if (slot < 0) return StreamsData::QueryType(key, value, index);
  value = m_state->events[index].texts[slot];
  return 0;
}

StreamsErr StreamsDataEdl::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataEdl>(from, to); }

// --- edit-list formats -----------------------------------------------------

StreamsDataEdlFeatures::StreamsDataEdlFeatures() : m_state(nullptr) { Reset(); }

StreamsDataEdlFeatures::StreamsDataEdlFeatures(int key, long long value) : StreamsDataEdlFeatures() {
  SetType(key, value);
}

StreamsDataEdlFeatures::StreamsDataEdlFeatures(int key1, long long value1, int key2, long long value2)
    : StreamsDataEdlFeatures() {
  SetType(key1, value1);
  SetType(key2, value2);
}

StreamsDataEdlFeatures::StreamsDataEdlFeatures(const StreamsDataEdlFeatures& other) : StreamsDataEdlFeatures() {
  *m_state = *other.m_state;
}

StreamsDataEdlFeatures::~StreamsDataEdlFeatures() { delete m_state; }

StreamsDataEdlFeatures& StreamsDataEdlFeatures::operator=(const StreamsDataEdlFeatures& other) {
  // Comes before Reset for the same reason as in the other records: the source must still exist
  // when it is copied.
  if (this == &other) return *this;
  Reset();
  *m_state = *other.m_state;
  return *this;
}

StreamsDataEdlFeatures& StreamsDataEdlFeatures::operator+=(const StreamsDataEdlFeatures& other) {
  // The other record's rows go after the ones already here, so existing rows keep their index. The
  // other record is not changed.
  m_state->rows.Append(other.m_state->rows);
  return *this;
}

void StreamsDataEdlFeatures::Reset() {
  SetId("StreamsDataEdlFeatures");
  delete m_state;
  m_state = new StreamsDataEdlFeaturesState;
}

StreamsErr StreamsDataEdlFeatures::ResizeIfNeeded(int key, unsigned int index) {
  // Unlike in the status and edit-list records, an unknown key gives 8 here, the same as an index
  // that is too high.
  if (index >= 1024 || key < 1 || key > 4) return 8;
  return m_state->rows.Reach(index);
}

StreamsErr StreamsDataEdlFeatures::BoundsCheck(int key, unsigned int index) {
  if (key < 1 || key > 4) return 8;
  return index < m_state->rows.Count() ? 0 : 8;
}

StreamsErr StreamsDataEdlFeatures::SetType(int key, long long value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  // Keys 3 and 4 are the numbers of a row, and 1 and 2 its texts. All four share one table, so
  // setting one of them at a new index creates the whole row.
  if (key == 3) m_state->rows[index].row = value;
  else if (key == 4) m_state->rows[index].kind = value;
  else return StreamsData::SetType(key, value, index);
  return 0;
}

StreamsErr StreamsDataEdlFeatures::SetType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  if (key == 1) m_state->rows[index].extension = value;
  else if (key == 2) m_state->rows[index].description = value;
  else return StreamsData::SetType(key, value, index);
  return 0;
}

StreamsErr StreamsDataEdlFeatures::QueryType(int key, long long& value) {
  // The row count needs no index and is taken from the table on each call.
  if (key != 5) return StreamsData::QueryType(key, value);
  value = m_state->rows.Count();
  return 0;
}

StreamsErr StreamsDataEdlFeatures::QueryType(int key, long long& value, unsigned int index) {
  // Key 5 is the count and has no rows of its own. At index 0 it gives 3; at other indexes
  // BoundsCheck answers 8.
  if (key == 5 && index == 0) return 3;
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  if (key == 3) value = m_state->rows[index].row;
  else if (key == 4) value = m_state->rows[index].kind;
  else return StreamsData::QueryType(key, value, index);
  return 0;
}

StreamsErr StreamsDataEdlFeatures::QueryType(int key, StreamsPath& value, unsigned int index) {
  // Must pass before rows is indexed; an empty table gives 8 even for index 0.
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  if (key == 1) value = m_state->rows[index].extension;
  else if (key == 2) value = m_state->rows[index].description;
  else return StreamsData::QueryType(key, value, index);
  return 0;
}

StreamsErr StreamsDataEdlFeatures::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataEdlFeatures>(from, to); }
