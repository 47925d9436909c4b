#include "streamsdataprotocol.h"

namespace {
uint32_t Low32(long long v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
}

StreamsDataProtocolSetting::StreamsDataProtocolSetting() : m_state(new StreamsDataProtocolSettingState) {
  SetId("StreamsDataProtocolSetting");
}

StreamsDataProtocolSetting::StreamsDataProtocolSetting(const StreamsDataProtocolSetting& other)
    : StreamsDataProtocolSetting() {
  *m_state = *other.m_state;
}

StreamsDataProtocolSetting::~StreamsDataProtocolSetting() { delete m_state; }

StreamsDataProtocolSetting& StreamsDataProtocolSetting::operator=(const StreamsDataProtocolSetting& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

StreamsErr StreamsDataProtocolSetting::SetType(int key, long long value) {
  switch (key) {
    case 2: m_state->dropFrame = value != 0; return 0;
    case 3: m_state->matchDeck = value != 0; return 0;
    case 5: m_state->timecodeType = Low32(value); return 0;
    case 6: m_state->timecodeSource = Low32(value); return 0;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataProtocolSetting::QueryType(int key, long long& value) {
  switch (key) {
    case 2: value = m_state->dropFrame; return 0;
    case 3: value = m_state->matchDeck; return 0;
    case 5: value = m_state->timecodeType; return 0;
    case 6: value = m_state->timecodeSource; return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataProtocolSetting::SetType(int key, VyxTimeBase value) {
  if (key == 1) m_state->deckTimeBase = value;
  else if (key == 4) m_state->formatTimeBase = value;
  else return StreamsData::SetType(key, value);
  return 0;
}

StreamsErr StreamsDataProtocolSetting::QueryType(int key, VyxTimeBase& value) {
  if (key == 1) value = m_state->deckTimeBase;
  else if (key == 4) value = m_state->formatTimeBase;
  else return StreamsData::QueryType(key, value);
  return 0;
}

StreamsErr StreamsDataProtocolSetting::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataProtocolSetting>(from, to); }

// ---------------------------------------------------------------------------

StreamsDataProtocolStatus::StreamsDataProtocolStatus() : m_state(new StreamsDataProtocolStatusState) {
  SetId("StreamsDataProtocolStatus");
}

StreamsDataProtocolStatus::StreamsDataProtocolStatus(const StreamsDataProtocolStatus& other)
    : StreamsDataProtocolStatus() {
  *m_state = *other.m_state;
}

StreamsDataProtocolStatus::~StreamsDataProtocolStatus() { delete m_state; }

StreamsDataProtocolStatus& StreamsDataProtocolStatus::operator=(const StreamsDataProtocolStatus& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

bool StreamsDataProtocolStatus::operator==(const StreamsDataProtocolStatus& o) const {
  const StreamsDataProtocolStatusState &a = *m_state, &b = *o.m_state;
  if (!(a.timeBase == b.timeBase) || a.transport != b.transport || a.status != b.status ||
      a.texts.Count() != b.texts.Count())
    return false;
  for (unsigned int i = 0; i < a.texts.Count(); ++i)
    if (a.texts[i] != b.texts[i]) return false;
  return true;
}

bool StreamsDataProtocolStatus::operator!=(const StreamsDataProtocolStatus& o) const { return !(*this == o); }

StreamsErr StreamsDataProtocolStatus::SetType(int key, long long value) {
  switch (key) {
    case 3: {
      if (value < 0 || value > StreamsDataTable<StreamsPath>::kMax) return 8;
      m_state->texts.Clear();
      return m_state->texts.Resize(value);
    }
    case 4: m_state->transport = value; return 0;
    case 5: m_state->status = value; return 0;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataProtocolStatus::QueryType(int key, long long& value) {
  switch (key) {
    case 3: value = m_state->texts.Count(); return 0;
    case 4: value = m_state->transport; return 0;
    case 5: value = m_state->status; return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataProtocolStatus::SetType(int key, VyxTimeBase value) {
  if (key != 1) return StreamsData::SetType(key, value);
  m_state->timeBase = value;
  return 0;
}

StreamsErr StreamsDataProtocolStatus::QueryType(int key, VyxTimeBase& value) {
  if (key != 1) return StreamsData::QueryType(key, value);
  value = m_state->timeBase;
  return 0;
}

StreamsErr StreamsDataProtocolStatus::SetType(int key, StreamsPath& value, unsigned int index) {
  if (key != 2) return StreamsData::SetType(key, value, index);
  if (index >= m_state->texts.Count()) return 18;
  m_state->texts[index] = value;
  return 0;
}

StreamsErr StreamsDataProtocolStatus::QueryType(int key, StreamsPath& value, unsigned int index) {
  if (key != 2) return StreamsData::QueryType(key, value, index);
  if (index >= m_state->texts.Count()) return 18;
  value = m_state->texts[index];
  return 0;
}

StreamsErr StreamsDataProtocolStatus::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataProtocolStatus>(from, to); }

// ---------------------------------------------------------------------------

StreamsDataSerial::StreamsDataSerial() : m_device(0), m_speed(0) { Reset(); }

StreamsDataSerial::StreamsDataSerial(int key, long long value) : StreamsDataSerial() { SetType(key, value); }

StreamsDataSerial::StreamsDataSerial(int key1, long long value1, int key2, long long value2) : StreamsDataSerial() {
  SetType(key1, value1);
  SetType(key2, value2);
}

StreamsDataSerial::StreamsDataSerial(const StreamsDataSerial& other) : StreamsDataSerial() { *this = other; }

StreamsDataSerial& StreamsDataSerial::operator=(const StreamsDataSerial& other) {
  if (this != &other) {
    m_device = other.m_device;
    m_speed = other.m_speed;
  }
  return *this;
}

void StreamsDataSerial::Reset() {
  m_device = 0;
  m_speed = 0;
  SetId("StreamsDataSerial");
}

StreamsErr StreamsDataSerial::SetType(int key, long long value) {
  if (key == 1) m_device = value;
  else if (key == 2) m_speed = value;
  else return StreamsData::SetType(key, value);
  return 0;
}

StreamsErr StreamsDataSerial::QueryType(int key, long long& value) {
  if (key == 1) value = m_device;
  else if (key == 2) value = m_speed;
  else return StreamsData::QueryType(key, value);
  return 0;
}

StreamsErr StreamsDataSerial::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataSerial>(from, to); }
