/*
 * Implements three small records that answer their own integer keys in SetType and QueryType and
 * pass the rest to StreamsData. The ancillary record owns a table of words and a byte block, the
 * buffer record only points at memory it neither allocates nor frees, and the stamp record holds
 * two 32-bit values. Their Copy methods all go through CopyRecord, which ends in the class's own
 * assignment operator.
 */
#include "streamsdataancillary.h"

#include <cstring>

#include "streamsdatavideoimage.h"

// The state must exist before the body runs, because Reset writes through m_state and does not
// allocate it.
StreamsDataAncillary::StreamsDataAncillary() : m_state(new StreamsDataAncillaryState) {
  SetId("StreamsDataAncillary");
  Reset();
}

StreamsDataAncillary::StreamsDataAncillary(const StreamsDataAncillary& other) : StreamsDataAncillary() { *this = other; }

StreamsDataAncillary::~StreamsDataAncillary() { delete m_state; }

StreamsDataAncillary& StreamsDataAncillary::operator=(const StreamsDataAncillary& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

bool StreamsDataAncillary::operator==(const StreamsDataAncillary& o) const {
  // Compares the thirteen words; the byte block and its size take no part.
  return std::memcmp(m_state->words, o.m_state->words, sizeof(m_state->words)) == 0;
}

bool StreamsDataAncillary::operator!=(const StreamsDataAncillary& o) const { return !(*this == o); }

void StreamsDataAncillary::Reset() {
  for (long long& w : m_state->words) w = 0;
  // With the size at 0, key 9 answers 0 although the memory is kept.
  m_state->data.SetSizeWithReuse(0);
}

StreamsErr StreamsDataAncillary::SetType(int key, long long value) {
  StreamsDataAncillaryState& s = *m_state;
  switch (key) {
    // The key doubles as the index into words; 9 and 10 are left out because the byte block
    // answers them.
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 11: case 12:
      s.words[key] = value;
      return 0;
    case 10:
      if (value < 0) return 8;
      // The limit itself is accepted: 16384 passes, 16385 answers 4 and leaves the block as it
      // was.
      if (value > kMaxDataBytes) return 4;
      s.data.SetSizeWithReuse(static_cast<uint32_t>(value));
      // A null buffer after a nonzero request means the memory was not obtained; a request for 0
      // bytes needs no buffer and succeeds.
      return (value > 0 && s.data.GetBuffer() == nullptr) ? 4 : 0;
    case 9:
      return 3;  // read only
    default:
      return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataAncillary::QueryType(int key, long long& value) {
  const StreamsDataAncillaryState& s = *m_state;
  switch (key) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 11: case 12:
      value = s.words[key];
      return 0;
    case 9:
      value = s.data.GetSize() ? static_cast<long long>(reinterpret_cast<intptr_t>(s.data.GetBuffer())) : 0;
      return 0;
    case 10:
      value = s.data.GetSize();
      return 0;
    default:
      return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataAncillary::CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) {
  if (from == nullptr || to == nullptr || key < 1 || key > 12) return 3;
  // The address cannot be set, so the bytes are copied by the block helper, which is told the
  // address key and the size key.
  if (key == 9) return StreamsDataCopyBlock(from, to, 9, 10, 0);
  return to->SetType(key, from->QueryInt64(key));
}

void StreamsDataAncillary::CopyAllViaSetQuery(StreamsData* from, StreamsData* to) {
  // Results are dropped, so a key that fails does not stop the later ones. Key 0 is outside the
  // loop, so the creation stamp is not carried over here.
  for (int key = 1; key <= 12; ++key) CopyTypeViaSetQuery(from, to, key);
}

StreamsErr StreamsDataAncillary::ResetAllTypes() {
  StreamsData::ResetAllTypes();
  Reset();
  return 0;
}

// CopyRecord carries the creation stamp across; plain assignment moves only the words and the byte
// block.
StreamsErr StreamsDataAncillary::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataAncillary>(from, to); }

// ---------------------------------------------------------------------------

StreamsDataBuffer::StreamsDataBuffer() : m_state{nullptr, 0, 0} { SetId("StreamsDataBuffer"); }

StreamsDataBuffer::StreamsDataBuffer(const StreamsDataBuffer& other) : StreamsDataBuffer() { *this = other; }

StreamsDataBuffer::~StreamsDataBuffer() {}

StreamsDataBuffer& StreamsDataBuffer::operator=(const StreamsDataBuffer& other) {
  // A shallow copy: afterwards both records point at the same memory, and a fill through one is
  // seen through the other.
  if (this != &other) m_state = other.m_state;
  return *this;
}

bool StreamsDataBuffer::operator==(const StreamsDataBuffer& o) const {
  // Compares the address, not the bytes behind it; equal contents at two addresses count as
  // different.
  return m_state.memory == o.m_state.memory && m_state.size == o.m_state.size && m_state.done == o.m_state.done;
}

bool StreamsDataBuffer::operator!=(const StreamsDataBuffer& o) const { return !(*this == o); }

void StreamsDataBuffer::Reset() { m_state = State{nullptr, 0, 0}; }

StreamsErr StreamsDataBuffer::SetType(int key, long long value) {
  switch (key) {
    // An action rather than a stored value: fills the whole buffer with the low byte, so 0x1FF
    // writes 0xFF. Address and size must be set first; without them nothing is written and the
    // answer is still 0.
    case 1:
      if (m_state.memory && m_state.size > 0)
        std::memset(m_state.memory, static_cast<int>(value & 0xFF), static_cast<size_t>(m_state.size));
      return 0;
    case 2: m_state.memory = reinterpret_cast<void*>(static_cast<intptr_t>(value)); return 0;
    case 3: m_state.size = value; return 0;
    case 4: m_state.done = value; return 0;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataBuffer::QueryType(int key, long long& value) {
  switch (key) {
    case 2: value = static_cast<long long>(reinterpret_cast<intptr_t>(m_state.memory)); return 0;
    case 3: value = m_state.size; return 0;
    case 4: value = m_state.done; return 0;
    case 1: return 3;  // set only
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataBuffer::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataBuffer>(from, to); }

// ---------------------------------------------------------------------------

StreamsDataStamp::StreamsDataStamp() : m_stampValue(0), m_ringState(0) { SetId("StreamsDataStamp"); }

StreamsDataStamp::StreamsDataStamp(const StreamsDataStamp& other) : StreamsDataStamp() { *this = other; }

StreamsDataStamp::~StreamsDataStamp() {}

StreamsDataStamp& StreamsDataStamp::operator=(const StreamsDataStamp& other) {
  if (this != &other) {
    m_stampValue = other.m_stampValue;
    m_ringState = other.m_ringState;
  }
  return *this;
}

// Clears the record's own two values; the creation stamp in the base part stays.
void StreamsDataStamp::Reset() {
  m_stampValue = 0;
  m_ringState = 0;
}

StreamsErr StreamsDataStamp::SetType(int key, long long value) {
  // Keeps the low 32 bits, so -1 is stored, and later read back, as 4294967295. Keys passed on to
  // the base get the full value.
  uint32_t v = static_cast<uint32_t>(static_cast<uint64_t>(value));
  if (key == 1) {
    m_stampValue = v;
    return 0;
  }
  if (key == 2) {
    m_ringState = v;
    return 0;
  }
  return StreamsData::SetType(key, value);
}

StreamsErr StreamsDataStamp::QueryType(int key, long long& value) {
  if (key == 1) {
    value = m_stampValue;
    return 0;
  }
  if (key == 2) {
    value = m_ringState;
    return 0;
  }
  return StreamsData::QueryType(key, value);
}

StreamsErr StreamsDataStamp::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataStamp>(from, to); }
