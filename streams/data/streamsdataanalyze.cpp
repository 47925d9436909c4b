/*
 * Keeps a growable list of float levels in a heap state owned by the record and serves it through
 * the keyed interface. Indexed float calls on key 1 reach one level, integer calls on key 2 read
 * or change the list length, and other keys fall through to StreamsData. Reset allocates the
 * state, so both constructors call it before touching any level.
 */
#include "streamsdataanalyze.h"

StreamsDataAnalyze::StreamsDataAnalyze() : m_state(nullptr) { Reset(); }

StreamsDataAnalyze::StreamsDataAnalyze(const StreamsDataAnalyze& other) : StreamsData(), m_state(nullptr) {
  Reset();
  *m_state = *other.m_state;
}

StreamsDataAnalyze::~StreamsDataAnalyze() { delete m_state; }

StreamsDataAnalyze& StreamsDataAnalyze::operator=(const StreamsDataAnalyze& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

bool StreamsDataAnalyze::operator==(const StreamsDataAnalyze& other) const {
  const std::vector<float>& a = m_state->levels;
  const std::vector<float>& b = other.m_state->levels;
  if (a.size() != b.size()) return false;
  // A NaN level makes two lists unequal, even when a record is compared with itself.
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

bool StreamsDataAnalyze::operator!=(const StreamsDataAnalyze& other) const { return !(*this == other); }

StreamsDataAnalyze& StreamsDataAnalyze::Reset() {
  SetId("StreamsDataAnalyze");
  delete m_state;
  m_state = new StreamsDataAnalyzeState;
  return *this;
}

StreamsErr StreamsDataAnalyze::SetType(int key, long long value) {
  if (key != 2) return StreamsData::SetType(key, value);
  if (value < 0 || value > kMaxLevels) return 8;
  // Growing pads with 0 and shrinking drops the tail.
  m_state->levels.resize(static_cast<size_t>(value), 0.0f);
  return 0;
}

StreamsErr StreamsDataAnalyze::SetType(int key, float value, unsigned int index) {
  if (key != 1) {
    // Other keys reach the integer setter with the value truncated toward zero.
    long long v = 0;
    // NaN fails value == value, and the limits keep the cast inside the 64-bit range; 1e19 is
    // passed on as 0, -2.7 as -2.
    if (value == value && value < 9.2e18f && value > -9.2e18f) v = static_cast<long long>(value);
    return StreamsData::SetType(key, v);
  }
  if (index >= kMaxLevels) return 8;
  // Setting index 5 on an empty list leaves six levels, the first five 0.
  if (index >= m_state->levels.size()) m_state->levels.resize(index + 1, 0.0f);
  m_state->levels[index] = value;
  return 0;
}

StreamsErr StreamsDataAnalyze::QueryType(int key, long long& value) {
  if (key != 2) return StreamsData::QueryType(key, value);
  value = static_cast<long long>(m_state->levels.size());
  return 0;
}

StreamsErr StreamsDataAnalyze::QueryType(int key, float& value, unsigned int index) {
  if (key != 1) return StreamsData::QueryType(key, value, index);
  if (index >= m_state->levels.size()) return 8;
  value = m_state->levels[index];
  return 0;
}

StreamsErr StreamsDataAnalyze::Copy(StreamsData& from, StreamsData& to) {
  StreamsDataAnalyze* src = As<StreamsDataAnalyze>(from);
  StreamsDataAnalyze* dst = As<StreamsDataAnalyze>(to);
  if (src == nullptr || dst == nullptr) return 3;
  StreamsData::Copy(from, to);
  if (src != dst) *dst->m_state = *src->m_state;
  return 0;
}
