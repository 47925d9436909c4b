/*
 * Implements four keyed records: a single pattern, a table of patterns, a scale description and a
 * window description. In each, an integer key selects a field, overloads for different value types
 * share one key numbering, and numeric keys a record does not know go on to StreamsData. The
 * pattern table adds an index: writes pass ResizeIfNeeded, which makes the row available, and
 * reads pass BoundsCheck, which only compares. The other three keep their values directly in
 * members and need no such step. Flags are stored as bool, so any non-zero number reads back as 1.
 */
#include "streamsdatapattern.h"

namespace {
// Keeps the low 32 bits; conversion to unsigned is modular and so defined for negative input too.
// -1 becomes 4294967295 and 4294967297 becomes 1.
uint32_t Low32(long long v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
}

// --- pattern ---------------------------------------------------------------

StreamsDataPattern::StreamsDataPattern() : m_pattern(16), m_grid1(0), m_grid2(0) { SetId("StreamsDataPattern"); }

// The default constructor runs first and sets the id, since the assignment copies only the members
// listed in it. A new member must be added to that list or copies will lose it.
StreamsDataPattern::StreamsDataPattern(const StreamsDataPattern& other) : StreamsDataPattern() { *this = other; }

StreamsDataPattern& StreamsDataPattern::operator=(const StreamsDataPattern& o) {
  if (this == &o) return *this;
  m_pattern = o.m_pattern;
  m_first = o.m_first;
  m_second = o.m_second;
  m_grid1 = o.m_grid1;
  m_grid2 = o.m_grid2;
  return *this;
}

// Key 1 is cut to 32 bits while keys 4 and 5 keep the full 64. Keys 2 and 3 are colours, handled
// by the StreamsColor overload; as numbers they go to the base class.
StreamsErr StreamsDataPattern::SetType(int key, long long value) {
  switch (key) {
    case 1: m_pattern = Low32(value); return 0;
    case 4: m_grid1 = value; return 0;
    case 5: m_grid2 = value; return 0;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataPattern::QueryType(int key, long long& value) {
  switch (key) {
    case 1: value = m_pattern; return 0;
    case 4: value = m_grid1; return 0;
    case 5: value = m_grid2; return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataPattern::SetType(int key, StreamsColor value) {
  if (key == 2) m_first = value;
  else if (key == 3) m_second = value;
  else return StreamsData::SetType(key, value);
  return 0;
}

// There is no error code: an unknown key gives a default-constructed colour, which a caller cannot
// tell from a stored colour of the same value.
StreamsColor StreamsDataPattern::QueryColor(int key) {
  if (key == 2) return m_first;
  if (key == 3) return m_second;
  return StreamsColor();
}

StreamsErr StreamsDataPattern::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataPattern>(from, to, false); }

// --- pattern table ---------------------------------------------------------

StreamsDataVideoImagePatternFeatures::StreamsDataVideoImagePatternFeatures() : m_state(nullptr) { Reset(); }

StreamsDataVideoImagePatternFeatures::StreamsDataVideoImagePatternFeatures(
    const StreamsDataVideoImagePatternFeatures& other)
    : StreamsDataVideoImagePatternFeatures() {
  *m_state = *other.m_state;
}

StreamsDataVideoImagePatternFeatures::~StreamsDataVideoImagePatternFeatures() { delete m_state; }

StreamsDataVideoImagePatternFeatures& StreamsDataVideoImagePatternFeatures::operator=(
    const StreamsDataVideoImagePatternFeatures& other) {
  // Assigns into the state that already exists, so no allocation of a new state object is needed
  // and each record keeps its own.
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

// Needs m_state to be null or owned by this record; the constructor sets it to null before its
// first call.
void StreamsDataVideoImagePatternFeatures::Reset() {
  SetId("StreamsDataVideoImagePatternFeatures");
  delete m_state;
  m_state = new StreamsDataVideoImagePatternState;
}

// Only keys 1 to 10 are row columns. Other keys return 0 without touching the table, which leaves
// the decision about them to the caller's later key test, but an index of 1024 or more is refused
// for every key.
StreamsErr StreamsDataVideoImagePatternFeatures::ResizeIfNeeded(int key, unsigned int index) {
  if (index >= 1024) return 8;
  if (key >= 1 && key <= 10) return m_state->entries.Reach(index);
  return 0;
}

// A key outside the row columns has a single value, so only index 0 is accepted: key 11 passes at
// index 0 and gives 8 at index 1.
StreamsErr StreamsDataVideoImagePatternFeatures::BoundsCheck(int key, unsigned int index) {
  if (key >= 1 && key <= 10) return index < m_state->entries.Count() ? 0 : 8;
  return index > 0 ? 8 : 0;
}

StreamsErr StreamsDataVideoImagePatternFeatures::SetType(int key, long long value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  // Key 5 is the name and is set through the path overload. Filtering it out here, with everything
  // outside 1 to 10, also guarantees that the default case below sees only keys 6 to 10.
  if (key < 1 || key > 10 || key == 5) return StreamsData::SetType(key, value, index);
  imagePatternEntry& e = m_state->entries[index];
  switch (key) {
    case 1: e.fourcc = Low32(value); break;
    // The outer cast makes the low 32 bits signed again: -1 turns into 4294967295 in Low32 and
    // back into -1 here.
    case 2: e.pattern = static_cast<int32_t>(Low32(value)); break;
    case 3: e.width = Low32(value); break;
    case 4: e.height = Low32(value); break;
    // Keys 6 to 10 map to flags[0] to flags[4]; key 8, for example, sets flags[2].
    default: e.flags[key - 6] = value != 0; break;
  }
  return 0;
}

StreamsErr StreamsDataVideoImagePatternFeatures::SetType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  if (key != 5) return StreamsData::SetType(key, value, index);
  m_state->entries[index].name = value;
  return 0;
}

// Key 11 is the number of rows, taken from the table at the time of the call. It has no case in
// the setters, so it changes only as rows are added or the state is replaced.
StreamsErr StreamsDataVideoImagePatternFeatures::QueryType(int key, long long& value) {
  if (key != 11) return StreamsData::QueryType(key, value);
  value = m_state->entries.Count();
  return 0;
}

StreamsErr StreamsDataVideoImagePatternFeatures::QueryType(int key, long long& value, unsigned int index) {
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  // The count does not depend on a row, so after BoundsCheck has limited the index to 0 the
  // request goes to the overload without an index.
  if (key == 11) return QueryType(key, value);
  if (key < 1 || key > 10 || key == 5) return StreamsData::QueryType(key, value, index);
  // Indexing is valid only because BoundsCheck has passed and the line above has removed the keys
  // for which it does not consult the table.
  const imagePatternEntry& e = m_state->entries[index];
  switch (key) {
    case 1: value = e.fourcc; break;
    case 2: value = e.pattern; break;
    case 3: value = e.width; break;
    case 4: value = e.height; break;
    default: value = e.flags[key - 6] ? 1 : 0; break;
  }
  return 0;
}

StreamsErr StreamsDataVideoImagePatternFeatures::QueryType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  if (key == 5) value = m_state->entries[index].name;
  return 0;
}

StreamsErr StreamsDataVideoImagePatternFeatures::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataVideoImagePatternFeatures>(from, to); }

// --- scale -----------------------------------------------------------------

namespace {
// Keys whose value is a flag. The gaps at 4 and 6 are the source and destination rectangles, which
// the StreamsRect overloads handle.
bool ScaleFlagKey(int key) { return key == 1 || key == 2 || key == 3 || key == 5 || key == 7 || key == 8; }
}

StreamsDataScale::StreamsDataScale() : m_flag() { Reset(); }

// Starts from the defaults and then sets one key. The result of SetType is dropped, so a key that
// is not accepted raises no error here.
StreamsDataScale::StreamsDataScale(int key, long long value) : StreamsDataScale() { SetType(key, value); }

// Keys are applied in argument order; if both are the same flag, the second value stays.
StreamsDataScale::StreamsDataScale(int key1, long long value1, int key2, long long value2) : StreamsDataScale() {
  SetType(key1, value1);
  SetType(key2, value2);
}

StreamsDataScale::StreamsDataScale(const StreamsDataScale& other) : StreamsDataScale() { *this = other; }

StreamsDataScale& StreamsDataScale::operator=(const StreamsDataScale& o) {
  if (this == &o) return *this;
  // m_flag is indexed by the key itself, so it needs nine places for keys up to 8. Places 0, 4 and
  // 6 are not reachable through the setters but are copied along.
  for (int i = 0; i < 9; ++i) m_flag[i] = o.m_flag[i];
  m_source = o.m_source;
  m_destination = o.m_destination;
  return *this;
}

void StreamsDataScale::Reset() {
  SetId("StreamsDataScale");
  for (bool& f : m_flag) f = false;
}

StreamsErr StreamsDataScale::SetType(int key, long long value) {
  if (!ScaleFlagKey(key)) return StreamsData::SetType(key, value);
  // Testing the key first also keeps the index within the array, as the accepted keys end at 8.
  m_flag[key] = value != 0;
  return 0;
}

StreamsErr StreamsDataScale::QueryType(int key, long long& value) {
  if (!ScaleFlagKey(key)) return StreamsData::QueryType(key, value);
  value = m_flag[key] ? 1 : 0;
  return 0;
}

StreamsErr StreamsDataScale::SetType(int key, StreamsRect value) {
  if (key == 4) m_source = value;
  else if (key == 6) m_destination = value;
  else return StreamsData::SetType(key, value);
  return 0;
}

StreamsErr StreamsDataScale::QueryType(int key, StreamsRect& value) {
  if (key == 4) value = m_source;
  else if (key == 6) value = m_destination;
  else return StreamsData::QueryType(key, value);
  return 0;
}

StreamsErr StreamsDataScale::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataScale>(from, to, false); }

// --- window ----------------------------------------------------------------

StreamsDataWindow::StreamsDataWindow() : m_values(), m_canvas(true) { SetId("StreamsDataWindow"); }

// Copies the six numbers and the canvas flag only; the id is not part of the assignment and comes
// from the constructor.
StreamsDataWindow& StreamsDataWindow::operator=(const StreamsDataWindow& o) {
  if (this == &o) return *this;
  for (int i = 0; i < 6; ++i) m_values[i] = o.m_values[i];
  m_canvas = o.m_canvas;
  return *this;
}

StreamsErr StreamsDataWindow::SetType(int key, long long value) {
  // Keys start at 1 and places at 0, so key 1 uses m_values[0] and key 6 uses m_values[5].
  // QueryType must apply the same shift.
  if (key >= 1 && key <= 6) m_values[key - 1] = value;
  else if (key == 7) m_canvas = value != 0;
  else return StreamsData::SetType(key, value);
  return 0;
}

StreamsErr StreamsDataWindow::QueryType(int key, long long& value) {
  if (key >= 1 && key <= 6) value = m_values[key - 1];
  else if (key == 7) value = m_canvas ? 1 : 0;
  else return StreamsData::QueryType(key, value);
  return 0;
}

StreamsErr StreamsDataWindow::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataWindow>(from, to); }
