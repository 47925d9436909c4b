/*
 * Keeps five independent tables behind integer keys: the key selects a table and a column, the
 * index selects the row. Indexed writes first pass ResizeIfNeeded, which makes the row available,
 * while indexed reads pass BoundsCheck, which never grows anything. Row counts have their own
 * keys, are worked out from the tables when asked for and cannot be set. Whole records are
 * combined either directly on the tables, by assignment and +=, or cell by cell through the key
 * interface in CopyAllViaSetQuery. All of this works on one heap-allocated state that Reset
 * replaces, so references into the tables do not survive a Reset.
 */
#include "streamsdatamediafeatures.h"

namespace {
// These keys stand for the number of rows, not for a column. ResizeIfNeeded has to refuse them
// first, because its range tests would otherwise take key 6 for a toolkit column and key 9 for a
// video column.
bool IsCountKey(int key) { return key == 6 || key == 9 || key == 14 || key == 19 || key == 21; }
}  // namespace

// The pointer must be null before Reset runs, since Reset deletes whatever it holds and deleting
// null does nothing. The virtual call resolves to this class's Reset during construction.
StreamsDataMediaFeatures::StreamsDataMediaFeatures() : m_state(nullptr) { Reset(); }

// Delegating to the default constructor allocates the state and sets the id, so the body has an
// object of its own to assign into.
StreamsDataMediaFeatures::StreamsDataMediaFeatures(const StreamsDataMediaFeatures& other) : StreamsDataMediaFeatures() {
  *m_state = *other.m_state;
}

StreamsDataMediaFeatures::~StreamsDataMediaFeatures() { delete m_state; }

StreamsDataMediaFeatures& StreamsDataMediaFeatures::operator=(const StreamsDataMediaFeatures& other) {
  // Without this test, assigning a record to itself would let Reset below discard the very rows
  // that are about to be copied.
  if (this == &other) return *this;
  Reset();
  *m_state = *other.m_state;
  return *this;
}

// Appends the other record's tables to the matching tables here, keeping the rows already present.
// Appended rows come after the existing ones, so existing indexes stay valid.
StreamsDataMediaFeatures& StreamsDataMediaFeatures::operator+=(const StreamsDataMediaFeatures& other) {
  const StreamsDataMediaFeaturesState& o = *other.m_state;
  // With all five tables of the other record empty there is nothing to append, and the copy of its
  // state is spared.
  if (o.extensions.Count() + o.toolkits.Count() + o.audio.Count() + o.video.Count() + o.names.Count() == 0) return *this;
  StreamsDataMediaFeaturesState copy = o;  // the other record may be this one
  m_state->extensions.Append(copy.extensions);
  m_state->toolkits.Append(copy.toolkits);
  m_state->audio.Append(copy.audio);
  m_state->video.Append(copy.video);
  m_state->names.Append(copy.names);
  return *this;
}

// Drops all rows by swapping in a new state. It relies on m_state being null or owned by this
// record, and it sets the id again each time.
void StreamsDataMediaFeatures::Reset() {
  delete m_state;
  m_state = new StreamsDataMediaFeaturesState;
  SetId("StreamsDataMediaFeatures");
}

// Prepares row index of the table that key belongs to. The tests run in ascending order, so each
// one needs only an upper limit: key 12 with index 3 fails <= 5 and <= 8, passes <= 13 and ends in
// video.Reach(3). Unknown keys, count keys and indexes from 1024 up give 8 before a table is
// touched.
StreamsErr StreamsDataMediaFeatures::ResizeIfNeeded(int key, unsigned int index) {
  if (index >= 1024 || key <= 0 || key > 20 || IsCountKey(key)) return 8;
  StreamsDataMediaFeaturesState& s = *m_state;
  if (key <= 5) return s.extensions.Reach(index);
  if (key <= 8) return s.toolkits.Reach(index);
  if (key <= 13) return s.video.Reach(index);
  if (key <= 18) return s.audio.Reach(index);
  return s.names.Reach(index);
}

// Read-side check that leaves the tables as they are. With two extension rows, key 3 passes at
// index 1 and gives 8 at index 2. Since rows starts at 0, a key that matches no branch is refused
// at every index.
StreamsErr StreamsDataMediaFeatures::BoundsCheck(int key, unsigned int index) {
  const StreamsDataMediaFeaturesState& s = *m_state;
  unsigned int rows = 0;
  if (key == 6 || key == 9 || key == 19)
    rows = 1;
  else if (key >= 1 && key <= 5)
    rows = s.extensions.Count();
  else if (key == 7 || key == 8)
    rows = s.toolkits.Count();
  else if (key >= 10 && key <= 13)
    rows = s.video.Count();
  else if (key >= 15 && key <= 18)
    rows = s.audio.Count();
  else if (key == 20)
    rows = s.names.Count();
  return index < rows ? 0 : 8;
}

// Writes the three numeric columns. The row is made available before the switch looks at the key,
// because the cases index the table directly; a key that holds text instead ends in 3.
StreamsErr StreamsDataMediaFeatures::SetType(int key, long long value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  StreamsDataMediaFeaturesState& s = *m_state;
  switch (key) {
    case 4: s.extensions[index].flags = value; return 0;
    case 12: s.video[index].fourcc = value; return 0;
    case 17: s.audio[index].fourcc = value; return 0;
    default: return 3;
  }
}

// Text counterpart of the numeric setter, with the same split of results: 8 from ResizeIfNeeded
// for a bad key or index, 3 for a key whose column is numeric.
StreamsErr StreamsDataMediaFeatures::SetType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  StreamsDataMediaFeaturesState& s = *m_state;
  switch (key) {
    case 1: s.extensions[index].className = value; return 0;
    case 2: s.extensions[index].extension = value; return 0;
    case 3: s.extensions[index].description = value; return 0;
    case 5: s.extensions[index].audioExtension = value; return 0;
    case 7: s.toolkits[index].className = value; return 0;
    case 8: s.toolkits[index].name = value; return 0;
    case 10: s.video[index].className = value; return 0;
    case 11: s.video[index].extension = value; return 0;
    case 13: s.video[index].name = value; return 0;
    case 15: s.audio[index].className = value; return 0;
    case 16: s.audio[index].extension = value; return 0;
    case 18: s.audio[index].name = value; return 0;
    case 20: s.names[index] = value; return 0;
    default: return 3;
  }
}

// A numeric write without an index means row 0, which succeeds for keys 4, 12 and 17. Whatever the
// indexed setter refuses is passed on to the base class.
StreamsErr StreamsDataMediaFeatures::SetType(int key, long long value) {
  if (SetType(key, value, 0u) == 0) return 0;
  return StreamsData::SetType(key, value);
}

StreamsErr StreamsDataMediaFeatures::QueryType(int key, long long& value) {
  const StreamsDataMediaFeaturesState& s = *m_state;
  switch (key) {
    case 6: value = s.extensions.Count(); return 0;
    case 9: value = s.toolkits.Count(); return 0;
    case 14: value = s.video.Count(); return 0;
    case 19: value = s.audio.Count(); return 0;
    case 21: value = s.names.Count(); return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

// On failure value keeps what the caller had in it, so the result has to be checked before value
// is used.
StreamsErr StreamsDataMediaFeatures::QueryType(int key, long long& value, unsigned int index) {
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  const StreamsDataMediaFeaturesState& s = *m_state;
  switch (key) {
    case 4: value = s.extensions[index].flags; return 0;
    case 12: value = s.video[index].fourcc; return 0;
    case 17: value = s.audio[index].fourcc; return 0;
    default: return 3;
  }
}

// Must list the same keys and members as the indexed text setter; a column present in only one of
// the two could not make the round trip in CopyAllViaSetQuery.
StreamsErr StreamsDataMediaFeatures::QueryType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  const StreamsDataMediaFeaturesState& s = *m_state;
  switch (key) {
    case 1: value = s.extensions[index].className; return 0;
    case 2: value = s.extensions[index].extension; return 0;
    case 3: value = s.extensions[index].description; return 0;
    case 5: value = s.extensions[index].audioExtension; return 0;
    case 7: value = s.toolkits[index].className; return 0;
    case 8: value = s.toolkits[index].name; return 0;
    case 10: value = s.video[index].className; return 0;
    case 11: value = s.video[index].extension; return 0;
    case 13: value = s.video[index].name; return 0;
    case 15: value = s.audio[index].className; return 0;
    case 16: value = s.audio[index].extension; return 0;
    case 18: value = s.audio[index].name; return 0;
    case 20: value = s.names[index]; return 0;
    default: return 3;
  }
}

// Copies cell by cell through the virtual key interface, so it needs no access to either record's
// state. The target is not reset: rows it has beyond the source's count stay. Two video rows in
// the source mean keys 10 to 13 for row 0, then for row 1, eight cells in all.
void StreamsDataMediaFeatures::CopyAllViaSetQuery(StreamsData* from, StreamsData* to) {
  if (from == nullptr || to == nullptr) return;
  struct Group {
    int countKey;
    int keys[5];
  } groups[] = {{6, {1, 2, 3, 4, 5}}, {9, {7, 8, 0, 0, 0}}, {14, {10, 11, 12, 13, 0}}, {19, {15, 16, 17, 18, 0}},
                {21, {20, 0, 0, 0, 0}}};
  for (const Group& g : groups) {
    long long rows = from->QueryInt64(g.countKey);
    // The setters here refuse indexes from 1024 up, so going further would only produce failed
    // writes.
    if (rows > 1024) rows = 1024;
    for (long long i = 0; i < rows; ++i) {
      for (int key : g.keys) {
        // Zero fills the unused places in a group's key list and so marks its end.
        if (key == 0) break;
        const unsigned int row = static_cast<unsigned int>(i);
        // These are the numeric columns and must match the cases of the indexed numeric setter and
        // getter. A numeric column left out here would be queried as a path, come back with 3 and
        // be skipped without notice.
        if (key == 4 || key == 12 || key == 17) {
          long long v = 0;
          if (from->QueryType(key, v, row) == 0) to->SetType(key, v, row);
        } else {
          StreamsPath p;
          // A cell that cannot be read is skipped and the result of the write is ignored, so one
          // refused cell does not stop the rest.
          if (from->QueryType(key, p, row) == 0) to->SetType(key, p, row);
        }
      }
    }
  }
  // Key 0 belongs to no table, so it is copied once after the rows. The qualified name calls the
  // base class's version directly, bypassing any override.
  StreamsData::CopyTypeViaSetQuery(from, to, 0);
}

StreamsErr StreamsDataMediaFeatures::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataMediaFeatures>(from, to); }
