/*
 * Stores one command record and hands its fields out by numbered key. The overloads split the keys
 * by value type: key 7 is text, key 5 a time base and the rest are integers, while a key that an
 * overload does not know goes on to StreamsData. The fields live in a heap object owned by
 * m_state, which Reset replaces and the destructor deletes, so Reset has to run before a field is
 * touched; the constructors see to that. Setters return 0 when the value was stored and 8 for a
 * command number above the limit.
 */
#include "streamsdatacontrol.h"

// Speed starts at 100, and general10 and previewRate at -1, so a 0 in these three means that it
// was set.
StreamsDataControlState::StreamsDataControlState()
    : command(0), value(0), count(0), speed(100), status(0), hostTime(0), general9(0), general10(-1), callback(0),
      context(0), previewRate(-1) {}

// The pointer must be null before Reset, which deletes whatever it holds.
StreamsDataControl::StreamsDataControl() : m_state(nullptr) { Reset(); }

StreamsDataControl::StreamsDataControl(int key, long long value) : StreamsDataControl() { SetType(key, value); }

// The pairs are applied in order, so with the same key twice the second value stays.
StreamsDataControl::StreamsDataControl(int key1, long long value1, int key2, long long value2) : StreamsDataControl() {
  SetType(key1, value1);
  SetType(key2, value2);
}

// Reset creates the state that the next line assigns into; without it that line would write
// through a null pointer.
StreamsDataControl::StreamsDataControl(const StreamsDataControl& other) : StreamsData(), m_state(nullptr) {
  Reset();
  *m_state = *other.m_state;
}

StreamsDataControl::~StreamsDataControl() { delete m_state; }

StreamsDataControl& StreamsDataControl::operator=(const StreamsDataControl& other) {
  // Copies the fields, not the pointer, so each record keeps its own state.
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

bool StreamsDataControl::operator==(const StreamsDataControl& o) const {
  const StreamsDataControlState &a = *m_state, &b = *o.m_state;
  return a.command == b.command && a.value == b.value && a.count == b.count && a.speed == b.speed &&
         a.timeBase == b.timeBase && a.status == b.status && a.hostTime == b.hostTime && a.general9 == b.general9 &&
         a.general10 == b.general10 && a.callback == b.callback && a.context == b.context &&
         a.previewRate == b.previewRate;
}

bool StreamsDataControl::operator!=(const StreamsDataControl& o) const { return !(*this == o); }

void StreamsDataControl::Reset() {
  SetId("StreamsDataControl");
  delete m_state;
  m_state = new StreamsDataControlState;
}

StreamsErr StreamsDataControl::SetType(int key, long long value) {
  StreamsDataControlState& s = *m_state;
  switch (key) {
    case 1:
      // A number of 42 or more clears the stored command instead of keeping the old one; 41 is the
      // highest accepted.
      if (value >= kCommandLimit) {
        s.command = 0;
        return 8;
      }
      s.command = value;
      return 0;
    case 2: s.value = value; return 0;
    case 3: s.count = value; return 0;
    case 4: s.speed = value; return 0;
    // Clamped to 0..6 and not refused: 9 is stored as 6 and -3 as 0, both with result 0.
    case 6: s.status = value < 0 ? 0 : (value > 6 ? 6 : static_cast<int32_t>(value)); return 0;
    case 8: s.hostTime = value; return 0;
    // Keeps the low 32 bits, so 4294967301 is stored as 5. Going through unsigned types makes the
    // cut well defined for negative values too.
    case 9: s.general9 = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); return 0;
    case 10: s.general10 = value; return 0;
    case 11: s.callback = value; return 0;
    case 12: s.context = value; return 0;
    case 13: s.previewRate = value; return 0;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataControl::SetType(int key, StreamsPath& value) {
  if (key != 7) return StreamsData::SetType(key, value);
  m_state->statusText = value;
  return 0;
}

StreamsErr StreamsDataControl::SetType(int key, VyxTimeBase value) {
  if (key != 5) return StreamsData::SetType(key, value);
  m_state->timeBase = value;
  return 0;
}

StreamsErr StreamsDataControl::QueryType(int key, long long& value) {
  const StreamsDataControlState& s = *m_state;
  switch (key) {
    case 1: value = s.command; return 0;
    case 2: value = s.value; return 0;
    case 3: value = s.count; return 0;
    case 4: value = s.speed; return 0;
    case 6: value = s.status; return 0;
    case 8: value = s.hostTime; return 0;
    // Widened as unsigned, so a -1 set under this key reads back as 4294967295.
    case 9: value = static_cast<long long>(static_cast<uint32_t>(s.general9)); return 0;
    case 10: value = s.general10; return 0;
    case 11: value = s.callback; return 0;
    case 12: value = s.context; return 0;
    case 13: value = s.previewRate; return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataControl::QueryType(int key, unsigned long long& value) {
  long long v = 0;
  StreamsErr r = QueryType(key, v);
  // The caller's variable is written only on success. A negative field wraps: general10 at -1
  // comes out as 18446744073709551615.
  if (r == 0) value = static_cast<unsigned long long>(v);
  return r;
}

StreamsErr StreamsDataControl::QueryType(int key, StreamsPath& value) {
  if (key != 7) return StreamsData::QueryType(key, value);
  value = m_state->statusText;
  return 0;
}

StreamsErr StreamsDataControl::QueryType(int key, VyxTimeBase& value) {
  if (key != 5) return StreamsData::QueryType(key, value);
  value = m_state->timeBase;
  return 0;
}

StreamsErr StreamsDataControl::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataControl>(from, to); }
