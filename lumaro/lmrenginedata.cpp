/*
 * Keeps an engine mode, a clip path and a deck flag in a state block that each record owns alone,
 * and routes keyed reads and writes to it. Keys 1 and 3 go through the integer overloads and key 2
 * through the path overloads; other keys fall through to the base class. Reset creates the block,
 * so both constructors run it before they touch m_state.
 */
#include "lmrenginedata.h"

// m_state must be null before Reset, which deletes whatever it points to.
EngineDataLumaro::EngineDataLumaro() : m_state(nullptr) { Reset(); }

EngineDataLumaro::EngineDataLumaro(const EngineDataLumaro& other) : StreamsData(), m_state(nullptr) {
  // The new record gets its own block first; sharing the other's pointer would make both
  // destructors delete it.
  Reset();
  *m_state = *other.m_state;
}

EngineDataLumaro::~EngineDataLumaro() { delete m_state; }

EngineDataLumaro& EngineDataLumaro::operator=(const EngineDataLumaro& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

bool EngineDataLumaro::operator==(const EngineDataLumaro& other) const {
  return m_state->engineMode == other.m_state->engineMode && m_state->deckFlag == other.m_state->deckFlag;
}

bool EngineDataLumaro::operator!=(const EngineDataLumaro& other) const { return !(*this == other); }

void EngineDataLumaro::Reset() {
  SetId("EngineDataLumaro");
  delete m_state;
  m_state = new EngineDataLumaroState;
}

StreamsErr EngineDataLumaro::Set(StreamsData& data) {
  if (!data.IsSameId("EngineDataLumaro")) return 3;
  return Copy(data, *this);
}

StreamsErr EngineDataLumaro::SetType(int key, long long value) {
  if (key == 1) {
    m_state->engineMode = value;
    return 0;
  }
  if (key == 3) {
    m_state->deckFlag = value;
    return 0;
  }
  return StreamsData::SetType(key, value);
}

StreamsErr EngineDataLumaro::QueryType(int key, long long& value) {
  if (key == 1) {
    value = m_state->engineMode;
    return 0;
  }
  if (key == 3) {
    value = m_state->deckFlag;
    return 0;
  }
  return StreamsData::QueryType(key, value);
}

StreamsErr EngineDataLumaro::SetType(int key, StreamsPath value) {
  if (key != 2) return StreamsData::SetType(key, value);
  m_state->clipPath = value;
  return 0;
}

StreamsErr EngineDataLumaro::QueryType(int key, StreamsPath& value) {
  if (key != 2) return StreamsData::QueryType(key, value);
  value = m_state->clipPath;
  return 0;
}

StreamsErr EngineDataLumaro::Copy(StreamsData& from, StreamsData& to) {
  EngineDataLumaro* a = As<EngineDataLumaro>(from);
  EngineDataLumaro* b = As<EngineDataLumaro>(to);
  if (a == nullptr || b == nullptr) return 3;
  // The base part is copied only after both casts have succeeded, so a record of another type
  // returns 3 with neither side changed.
  StreamsData::Copy(from, to);
  if (a != b) *b->m_state = *a->m_state;
  return 0;
}
