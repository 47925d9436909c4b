/*
 * Stores an engine's settings and its running status as two records read and written by integer
 * key. In the settings record, boolean keys share one array indexed by the key itself, and the
 * remaining keys go through a switch; keys 4, 5, 6 and 14 all act on one time base object. In the
 * status record, setters also report whether the value changed. Both hand unknown keys to the base
 * class. Copying carries over the fields declared here but leaves the base part of the target
 * alone.
 */
#include "streamsdataframework.h"

namespace {
// Keeps the low 32 bits, so -1 becomes 4294967295.
uint32_t Low32(long long v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
// Decides which keys live in m_flags. SetType and QueryType both ask here first, so a key added to
// this list never reaches their switches.
bool IsFlagKey(int key) {
  return key == 1 || key == 2 || key == 7 || key == 8 || key == 9 || (key >= 11 && key <= 13) || key == 15 || key == 21;
}
}  // namespace

StreamsDataFramework::StreamsDataFramework()
    : m_flags(), m_value3(0), m_previewRate(0), m_loop(0), m_in(-1), m_out(-1), m_first(-1), m_last(-1), m_value22(0),
      m_rateMode(0), m_rateCode(0) {
  SetId("StreamsDataFramework");
  // The initialiser list has cleared all flags; these eight start true, which leaves keys 1 and 21
  // as the boolean keys that start false.
  for (int k : {2, 7, 8, 9, 11, 12, 13, 15}) m_flags[k] = true;
}

// Delegating to the default constructor sets the record id, which CopyFields doesn't copy.
StreamsDataFramework::StreamsDataFramework(const StreamsDataFramework& other) : StreamsDataFramework() {
  CopyFields(other);
}

StreamsDataFramework& StreamsDataFramework::operator=(const StreamsDataFramework& other) {
  if (this != &other) CopyFields(other);
  return *this;
}

// The one list of fields that the copy constructor, assignment and Copy all rely on: a new member
// has to be added here or copies will miss it.
void StreamsDataFramework::CopyFields(const StreamsDataFramework& o) {
  for (int i = 0; i < 25; ++i) m_flags[i] = o.m_flags[i];
  m_value3 = o.m_value3;
  m_timeBase = o.m_timeBase;
  m_previewRate = o.m_previewRate;
  m_loop = o.m_loop;
  m_in = o.m_in;
  m_out = o.m_out;
  m_first = o.m_first;
  m_last = o.m_last;
  m_value22 = o.m_value22;
  m_rateMode = o.m_rateMode;
  m_rateCode = o.m_rateCode;
}

// Compares the boolean keys and the values named below. The rate mode and rate code, keys 23 and
// 24, take no part, so records that differ just there count as equal.
bool StreamsDataFramework::operator==(const StreamsDataFramework& o) const {
  for (int k : {1, 2, 7, 8, 9, 11, 12, 13, 15, 21})
    if (m_flags[k] != o.m_flags[k]) return false;
  return m_value3 == o.m_value3 && m_previewRate == o.m_previewRate && m_loop == o.m_loop && m_in == o.m_in &&
         m_out == o.m_out && m_first == o.m_first && m_last == o.m_last && m_value22 == o.m_value22 &&
         m_timeBase == o.m_timeBase;
}

bool StreamsDataFramework::operator!=(const StreamsDataFramework& o) const { return !(*this == o); }

StreamsErr StreamsDataFramework::Set(StreamsData& data) {
  if (As<StreamsDataFramework>(data) == nullptr) return 3;
  return Copy(data, *this);
}

StreamsErr StreamsDataFramework::SetType(int key, long long value) {
  if (IsFlagKey(key)) {
    m_flags[key] = value != 0;
    return 0;
  }
  switch (key) {
    case 3: m_value3 = value; return 0;
    // Scale and duration are set by one call, so each key passes the other half back as it stands.
    // Setting key 4 to 30000 and then key 5 to 1001 changes one half at a time.
    case 4: m_timeBase.SetFrameRate(value, m_timeBase.GetFrameDuration()); return 0;
    case 5: m_timeBase.SetFrameRate(m_timeBase.GetFrameTimeScale(), value); return 0;
    case 10: m_previewRate = value; return 0;
    case 14: m_timeBase.SetAudioRate(value); return 0;
    // Any non-zero value is stored as -1 and reads back that way: set 5, query -1.
    case 16: m_loop = value != 0 ? -1 : 0; return 0;
    case 17: m_in = value; return 0;
    case 18: m_out = value; return 0;
    case 19: m_first = value; return 0;
    case 20: m_last = value; return 0;
    // Keys 22 to 24 are unsigned 32-bit fields, so a negative input reads back as a large positive
    // number.
    case 22: m_value22 = Low32(value); return 0;
    case 23: m_rateMode = Low32(value); return 0;
    case 24: m_rateCode = Low32(value); return 0;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataFramework::QueryType(int key, long long& value) {
  if (IsFlagKey(key)) {
    value = m_flags[key] ? 1 : 0;
    return 0;
  }
  switch (key) {
    // Reads back as 0 or 1 even though the full number is stored: after setting 7 the query gives
    // 1, while operator== still compares the 7.
    case 3: value = m_value3 != 0 ? 1 : 0; return 0;
    case 4: value = m_timeBase.GetFrameTimeScale(); return 0;
    case 5: value = m_timeBase.GetFrameDuration(); return 0;
    case 10: value = m_previewRate; return 0;
    case 14: value = m_timeBase.GetAudioRate(); return 0;
    case 16: value = m_loop; return 0;
    case 17: value = m_in; return 0;
    case 18: value = m_out; return 0;
    case 19: value = m_first; return 0;
    case 20: value = m_last; return 0;
    case 22: value = m_value22; return 0;
    case 23: value = m_rateMode; return 0;
    case 24: value = m_rateCode; return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataFramework::SetType(int key, VyxTimeBase value) {
  if (key != 6) return StreamsData::SetType(key, value);
  m_timeBase = value;
  return 0;
}

StreamsErr StreamsDataFramework::QueryType(int key, VyxTimeBase& value) {
  if (key != 6) return StreamsData::QueryType(key, value);
  value = m_timeBase;
  return 0;
}

StreamsErr StreamsDataFramework::Copy(StreamsData& from, StreamsData& to) {
  StreamsDataFramework* src = As<StreamsDataFramework>(from);
  StreamsDataFramework* dst = As<StreamsDataFramework>(to);
  // Code 3 means that one of the two records is not of this class; nothing has been written at
  // that point.
  if (src == nullptr || dst == nullptr) return 3;
  if (src != dst) dst->CopyFields(*src);
  return 0;
}

// ---------------------------------------------------------------------------

StreamsDataFrameworkStatus::StreamsDataFrameworkStatus() {
  SetId("StreamsDataFrameworkStatus");
  // The members have no initialisers of their own, so this call gives them their first values. In
  // a constructor it runs this class's version, whatever the final type is.
  ResetAllTypes();
}

StreamsDataFrameworkStatus::StreamsDataFrameworkStatus(const StreamsDataFrameworkStatus& other)
    : StreamsDataFrameworkStatus() {
  *this = other;
}

StreamsDataFrameworkStatus& StreamsDataFrameworkStatus::operator=(const StreamsDataFrameworkStatus& o) {
  if (this == &o) return *this;
  for (int i = 0; i < 9; ++i) m_values[i] = o.m_values[i];
  m_state = o.m_state;
  m_flag = o.m_flag;
  for (int i = 0; i < 3; ++i) m_more[i] = o.m_more[i];
  m_firstTimecode = o.m_firstTimecode;
  return *this;
}

StreamsErr StreamsDataFrameworkStatus::ResetAllTypes() {
  for (long long& v : m_values) v = 0;
  // The reset is not all zeros: the state starts at 1 and the first timecode at -1.
  m_state = 1;
  m_flag = false;
  for (uint32_t& v : m_more) v = 0;
  m_firstTimecode = -1;
  return 0;
}

StreamsErr StreamsDataFrameworkStatus::SetType(int key, long long value) {
  auto store64 = [](long long& field, long long v) -> StreamsErr {
    // Code 15 here tells the caller that nothing changed; it is not a failure.
    if (field == v) return 15;
    field = v;
    return 0;
  };
  auto store32 = [](uint32_t& field, long long v) -> StreamsErr {
    bool same = static_cast<long long>(field) == v;
    field = Low32(v);
    return same ? 15 : 0;
  };
  // Keys 0 to 8 are the array index. Keys 11 to 13 are shifted down by 11 below, so key 13 is
  // m_more[2]. Key 14 has no field and goes to the base class.
  if (key >= 0 && key <= 8) return store64(m_values[key], value);
  switch (key) {
    case 9: return store32(m_state, value);
    case 10: {
      bool same = (m_flag ? 1 : 0) == value;
      m_flag = value != 0;
      return same ? 15 : 0;
    }
    case 11: case 12: case 13: return store32(m_more[key - 11], value);
    case 15: return store64(m_firstTimecode, value);
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataFrameworkStatus::QueryType(int key, long long& value) {
  if (key >= 0 && key <= 8) {
    value = m_values[key];
    return 0;
  }
  switch (key) {
    case 9: value = m_state; return 0;
    case 10: value = m_flag ? 1 : 0; return 0;
    case 11: case 12: case 13: value = m_more[key - 11]; return 0;
    case 15: value = m_firstTimecode; return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataFrameworkStatus::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataFrameworkStatus>(from, to); }
