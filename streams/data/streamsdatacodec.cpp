/*
 * Implements two table-backed records. The features record holds a table of codec entries and a
 * separate table of texts, the pack record a table of codec and fourcc pairs. An indexed set first
 * makes the table long enough, up to 1024 entries, while an indexed read past the end answers 8.
 * The table lengths can be read under keys of their own but not set. Each record owns its state on
 * the heap, and its Reset swaps in a new one.
 */
#include "streamsdatacodec.h"

namespace {
uint32_t Low32(long long v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }

}  // namespace

// Reset deletes the old state first, so the pointer has to start as null.
StreamsDataCodecFeatures::StreamsDataCodecFeatures() : m_state(nullptr) { Reset(); }

StreamsDataCodecFeatures::StreamsDataCodecFeatures(const StreamsDataCodecFeatures& other) : StreamsDataCodecFeatures() {
  *m_state = *other.m_state;
}

StreamsDataCodecFeatures::~StreamsDataCodecFeatures() { delete m_state; }

StreamsDataCodecFeatures& StreamsDataCodecFeatures::operator=(const StreamsDataCodecFeatures& other) {
  // Needed before Reset, which would otherwise throw away the very state about to be copied.
  if (this == &other) return *this;
  Reset();
  *m_state = *other.m_state;
  return *this;
}

StreamsDataCodecFeatures& StreamsDataCodecFeatures::operator+=(const StreamsDataCodecFeatures& other) {
  StreamsDataCodecState copy = *other.m_state;  // the other record may be this one
  // The added entries follow the existing ones, so the other record's entry 0 lands at the old
  // count. Each table stops at its own cap: 1000 entries plus 100 more keep only the first 24 of
  // those.
  m_state->entries.Append(copy.entries);
  m_state->texts.Append(copy.texts);
  return *this;
}

void StreamsDataCodecFeatures::Reset() {
  SetId("StreamsDataCodecFeatures");
  delete m_state;
  m_state = new StreamsDataCodecState;
}

// Lengthens the table the key belongs to. Keys without a table pass with 0 and grow nothing, so
// the setters still have to refuse them.
StreamsErr StreamsDataCodecFeatures::ResizeIfNeeded(int key, unsigned int index) {
  if (index >= 1024) return 8;
  if (key == 17) return m_state->texts.Reach(index);
  if (key >= 1 && key <= 15) return m_state->entries.Reach(index);
  return 0;
}

StreamsErr StreamsDataCodecFeatures::BoundsCheck(int key, unsigned int index) {
  // Keys without a table count as having one entry, which lets the count keys 16 and 18 be read at
  // index 0 and no other.
  unsigned int bound = 1;
  if (key == 17)
    bound = m_state->texts.Count();
  else if (key >= 1 && key <= 15)
    bound = m_state->entries.Count();
  return index < bound ? 0 : 8;
}

StreamsErr StreamsDataCodecFeatures::SetType(int key, long long value, unsigned int index) {
  // Growth comes before the key and value are judged, so a refused set can still leave a longer
  // table: a direction of 5 at index 4 of an empty table answers 8 but leaves five entries.
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  // Must come before the entry is fetched: for other keys the entry table was not lengthened, and
  // the index could lie past its end.
  if (key < 1 || key > 15) return 3;
  codecEntry& e = m_state->entries[index];
  switch (key) {
    case 1: e.source = Low32(value); return 0;
    case 2: e.destination = Low32(value); return 0;
    case 3: e.width = Low32(value); return 0;
    case 4: e.height = Low32(value); return 0;
    case 5: e.rasterWidth = Low32(value); return 0;
    case 6: e.rasterHeight = Low32(value); return 0;
    case 7:
      // Values outside 0 to 3 are taken as progressive and still answer 0.
      e.interlace.Set(value < 0 || value > 3 ? StreamsInterlaceType_Progressive : static_cast<StreamsInterlaceType>(value));
      return 0;
    case 9:
      // A bad direction is not just refused; it also clears the stored one to 0.
      if (value != 1 && value != 2) {
        e.direction = 0;
        return 8;
      }
      e.direction = static_cast<uint32_t>(value);
      return 0;
    case 10: e.flag1 = value != 0; return 0;
    case 11: e.flag2 = value != 0; return 0;
    case 12: e.value1 = value; return 0;
    case 13: e.value2 = value; return 0;
    // The detour through 32 bits keeps the sign for values that fit, so -1 is read back as -1.
    case 14: e.position = static_cast<int32_t>(Low32(value)); return 0;
    default: return 3;  // 8 and 15 are paths
  }
}

StreamsErr StreamsDataCodecFeatures::SetType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = ResizeIfNeeded(key, index);
  if (r != 0) return r;
  switch (key) {
    case 8: m_state->entries[index].name = value; return 0;
    case 15: m_state->entries[index].module = value; return 0;
    case 17: m_state->texts[index] = value; return 0;
    default: return 3;
  }
}

StreamsErr StreamsDataCodecFeatures::QueryType(int key, long long& value) {
  if (key == 16) {
    value = m_state->entries.Count();
    return 0;
  }
  if (key == 18) {
    value = m_state->texts.Count();
    return 0;
  }
  return StreamsData::QueryType(key, value);
}

StreamsErr StreamsDataCodecFeatures::QueryType(int key, long long& value, unsigned int index) {
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  // The counts have no index of their own; the plain overload answers them.
  if (key == 16 || key == 18) return QueryType(key, value);
  if (key < 1 || key > 15) return 3;
  codecEntry& e = m_state->entries[index];
  switch (key) {
    case 1: value = e.source; return 0;
    case 2: value = e.destination; return 0;
    case 3: value = e.width; return 0;
    case 4: value = e.height; return 0;
    case 5: value = e.rasterWidth; return 0;
    case 6: value = e.rasterHeight; return 0;
    case 7: value = e.interlace.Query(); return 0;
    case 9: value = e.direction; return 0;
    case 10: value = e.flag1; return 0;
    case 11: value = e.flag2; return 0;
    case 12: value = e.value1; return 0;
    case 13: value = e.value2; return 0;
    case 14: value = e.position; return 0;
    default: return 3;
  }
}

StreamsErr StreamsDataCodecFeatures::QueryType(int key, StreamsPath& value, unsigned int index) {
  StreamsErr r = BoundsCheck(key, index);
  if (r != 0) return r;
  switch (key) {
    case 8: value = m_state->entries[index].name; return 0;
    case 15: value = m_state->entries[index].module; return 0;
    case 17: value = m_state->texts[index]; return 0;
    default: return 0;
  }
}

StreamsErr StreamsDataCodecFeatures::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataCodecFeatures>(from, to); }

// ---------------------------------------------------------------------------

StreamsDataPack::StreamsDataPack() : m_state(nullptr) { Reset(); }

StreamsDataPack::StreamsDataPack(const StreamsDataPack& other) : StreamsDataPack() { *m_state = *other.m_state; }

StreamsDataPack::~StreamsDataPack() { delete m_state; }

StreamsDataPack& StreamsDataPack::operator=(const StreamsDataPack& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

bool StreamsDataPack::operator==(const StreamsDataPack& o) const { return m_state->preferred == o.m_state->preferred; }
bool StreamsDataPack::operator!=(const StreamsDataPack& o) const { return !(*this == o); }

void StreamsDataPack::Reset() {
  SetId("StreamsDataPack");
  delete m_state;
  m_state = new StreamsDataPackState;
}

StreamsErr StreamsDataPack::SetType(int key, long long value) {
  // The count follows from the indexed sets and cannot be written directly.
  if (key == 3) return 3;
  return StreamsData::SetType(key, value);
}

StreamsErr StreamsDataPack::SetType(int key, long long value, unsigned int index) {
  if (key != 1 && key != 2) return StreamsData::SetType(key, value, index);
  // Setting index 3 in an empty table creates four pairs. Only the half named by the key is then
  // written; the other keeps what it held.
  StreamsErr r = m_state->preferred.Reach(index);
  if (r != 0) return r;
  StreamsDataPackPreferred& p = m_state->preferred[index];
  (key == 1 ? p.codec : p.fourcc) = value;
  return 0;
}

StreamsErr StreamsDataPack::QueryType(int key, long long& value) {
  // Without an index no pair is named, so the answer is -1, the same value an indexed read gives
  // for a missing codec.
  if (key == 1) {
    value = -1;
    return 0;
  }
  if (key == 3) {
    value = m_state->preferred.Count();
    return 0;
  }
  return StreamsData::QueryType(key, value);
}

StreamsErr StreamsDataPack::QueryType(int key, long long& value, unsigned int index) {
  if (key != 1 && key != 2) return StreamsData::QueryType(key, value, index);
  if (index >= m_state->preferred.Count()) {
    // The output is filled even on failure, so a caller that ignores the code gets -1 for the
    // codec or 0 for the fourcc.
    value = key == 1 ? -1 : 0;
    return 8;
  }
  const StreamsDataPackPreferred& p = m_state->preferred[index];
  value = key == 1 ? p.codec : p.fourcc;
  return 0;
}

StreamsErr StreamsDataPack::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataPack>(from, to); }
