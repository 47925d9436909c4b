/*
 * Implements an audio block and a test-tone setting as keyed records. The block owns a sample
 * buffer together with its format, time base and frame number; keys 6 to 11 are single fields of
 * the format that key 4 moves as a whole. Whole blocks are copied either by assignment through
 * Copy or key by key through the set and query calls. The tone setting clamps its three numbers on
 * the way in, so a set on its own keys does not fail.
 */
#include "streamsdatablip.h"

#include <cstdio>
#include <cstring>

#include "streamsdatavideoimage.h"

namespace {
// Going through the unsigned 64-bit type makes the cut well defined: 0x100000005 becomes 5 and -1
// becomes 4294967295.
uint32_t Low32(long long v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
}

StreamsDataBlip::StreamsDataBlip() : m_state(new StreamsDataBlipState) { Reset(); }

// Delegates first so that m_state exists when the assignment writes into it.
StreamsDataBlip::StreamsDataBlip(const StreamsDataBlip& other) : StreamsDataBlip() { *this = other; }

StreamsDataBlip::~StreamsDataBlip() { delete m_state; }

StreamsDataBlip& StreamsDataBlip::operator=(const StreamsDataBlip& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

// Joins another block's channels to this one: with 2 channels on each side the result has 4, and
// the other block's data is added to this buffer. The other format fields, the time base and the
// frame number stay those of the left side. An empty right side changes nothing, not even the
// channel count.
StreamsDataBlip& StreamsDataBlip::operator+=(const StreamsDataBlip& other) {
  if (other.m_state->data.GetBuffer() == nullptr || other.m_state->data.GetSize() == 0) return *this;
  uint32_t channels = m_state->format.GetChannelCount() + other.m_state->format.GetChannelCount();
  m_state->format.SetChannelCount(channels);
  m_state->data += other.m_state->data;
  return *this;
}

bool StreamsDataBlip::operator==(const StreamsDataBlip& o) const {
  const StreamsDataBlipState &a = *m_state, &b = *o.m_state;
  return a.format == b.format && a.timeBase == b.timeBase && a.frameNumber == b.frameNumber && a.data == b.data;
}

bool StreamsDataBlip::operator!=(const StreamsDataBlip& o) const { return !(*this == o); }

void StreamsDataBlip::Reset() {
  SetId("StreamsDataBlip");
  m_state->data.SetSizeWithReuse(0);
  m_state->format = VyxAudioBase();
  // Covers every possible channel, not just those in use, so raising the channel count later finds
  // each one enabled, unpaired and unmapped.
  for (uint32_t c = 0; c < VyxAudioBase::kMaxChannels; ++c) {
    m_state->format.SetChannelEnabled(c, true);
    m_state->format.SetChannelPaired(c, false);
    m_state->format.SetChannelMapped(c, -1);
  }
  m_state->timeBase = VyxTimeBase();
  m_state->frameNumber = 0;
}

StreamsErr StreamsDataBlip::SetType(int key, long long value) {
  StreamsDataBlipState& s = *m_state;
  switch (key) {
    // Sets only the size; the caller writes the samples through the address that key 1 then
    // answers.
    case 2: {
      uint32_t n = Low32(value);
      s.data.SetSizeWithReuse(n);
      return 0;
    }
    case 3: s.frameNumber = value; return 0;
    case 6: s.format.SetRate(Low32(value)); return 0;
    case 7: s.format.SetSize(Low32(value)); return 0;
    // An out-of-range count becomes 16 instead of an error: -1 and 20 both give 16, while 0 and 6
    // are kept.
    case 8: s.format.SetChannelCount(value < 0 || value > 16 ? 16 : static_cast<uint32_t>(value)); return 0;
    case 9: s.format.SetBigEndian(value != 0); return 0;
    case 10: s.format.SetFloat(value != 0); return 0;
    case 11: s.format.SetInterleaved(value != 0); return 0;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataBlip::QueryType(int key, long long& value) {
  const StreamsDataBlipState& s = *m_state;
  switch (key) {
    case 1:
      // The buffer may keep its memory after a reset, so the size decides whether an address is
      // given out.
      value = s.data.GetSize() ? static_cast<long long>(reinterpret_cast<intptr_t>(s.data.GetBuffer())) : 0;
      return 0;
    case 2: value = s.data.GetSize(); return 0;
    case 3: value = s.frameNumber; return 0;
    case 6: value = s.format.GetRate(); return 0;
    case 7: value = s.format.GetSize(); return 0;
    case 8: value = s.format.GetChannelCount(); return 0;
    case 9: value = s.format.GetBigEndian(); return 0;
    case 10: value = s.format.GetFloat(); return 0;
    case 11: value = s.format.GetInterleaved(); return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataBlip::SetType(int key, VyxTimeBase value) {
  if (key != 5) return StreamsData::SetType(key, value);
  m_state->timeBase = value;
  return 0;
}

StreamsErr StreamsDataBlip::QueryType(int key, VyxTimeBase& value) {
  if (key != 5) return StreamsData::QueryType(key, value);
  value = m_state->timeBase;
  return 0;
}

StreamsErr StreamsDataBlip::SetType(int key, VyxAudioBase value) {
  if (key != 4) return StreamsData::SetType(key, value);
  // Replaces the whole format, so anything set earlier through keys 6 to 11 is lost; set those
  // keys afterwards.
  m_state->format = value;
  return 0;
}

StreamsErr StreamsDataBlip::QueryType(int key, VyxAudioBase& value) {
  if (key != 4) return StreamsData::QueryType(key, value);
  value = m_state->format;
  return 0;
}

StreamsErr StreamsDataBlip::CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) {
  if (from == nullptr || to == nullptr) return 3;
  switch (key) {
    // Key 1 has no setter, so the samples go through the block helper, with key 2 giving their
    // size.
    case 1: return StreamsDataCopyBlock(from, to, 1, 2, 0);
    case 2:
    case 3: return to->SetType(key, from->QueryInt64(key));
    case 4: {
      VyxAudioBase v;
      // A failed read returns its code before the set, leaving the target's format as it was.
      StreamsErr r = from->QueryType(key, v);
      return r ? r : to->SetType(key, v);
    }
    case 5: {
      VyxTimeBase v;
      StreamsErr r = from->QueryType(key, v);
      return r ? r : to->SetType(key, v);
    }
    default: return StreamsData::CopyTypeViaSetQuery(from, to, key);
  }
}

void StreamsDataBlip::CopyAllViaSetQuery(StreamsData* from, StreamsData* to) {
  // Key 4 brings the whole format before keys 6 to 11 go over its fields one at a time. Results
  // are ignored, so one refused key does not end the copy.
  for (int key = 1; key <= 11; ++key) CopyTypeViaSetQuery(from, to, key);
  // The creation stamp lies outside the loop and is asked for separately.
  StreamsData::CopyTypeViaSetQuery(from, to, 0);
}

// Only the frame number is copied here; samples and format are left alone.
void StreamsDataBlip::CopyPriorViaSetQuery(StreamsData* from, StreamsData* to) { CopyTypeViaSetQuery(from, to, StreamsDataBlip::kFrameNumber); }

StreamsErr StreamsDataBlip::ResetAllTypes() {
  StreamsData::ResetAllTypes();
  Reset();
  return 0;
}

StreamsErr StreamsDataBlip::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataBlip>(from, to); }

void StreamsDataBlip::Dump(const char* tag) {
  // A null tag prints as empty text, since %s must not get a null pointer. The casts match the
  // sizes to %d.
  std::printf("StreamsDataBlip tag=%s Buffer=%p size=%d actualSize=%d\n", tag ? tag : "", m_state->data.GetBuffer(),
              static_cast<int>(m_state->data.GetSize()), static_cast<int>(m_state->data.GetActualSize()));
}

// ---------------------------------------------------------------------------

StreamsDataWave::StreamsDataWave() : m_wave(1), m_level(128), m_period(48000) { SetId("StreamsDataWave"); }

// Takes the three settings only, while the defaulted copy constructor copies the base part too.
StreamsDataWave& StreamsDataWave::operator=(const StreamsDataWave& other) {
  if (this != &other) {
    m_wave = other.m_wave;
    m_level = other.m_level;
    m_period = other.m_period;
  }
  return *this;
}

bool StreamsDataWave::operator==(const StreamsDataWave& o) const {
  return m_wave == o.m_wave && m_level == o.m_level && m_period == o.m_period;
}

StreamsErr StreamsDataWave::SetType(int key, long long value) {
  switch (key) {
    // The value is narrowed only once it is known to lie in 0 to 2, so large inputs cannot wrap: 7
    // becomes 2, -1 becomes 0.
    case 1: m_wave = value < 0 ? 0 : (value > 2 ? 2 : static_cast<int32_t>(value)); return 0;
    // 65536, full scale, is still allowed; 70000 is cut to it. The starting level of 128 is 1/512
    // of full scale.
    case 2: m_level = value < 0 ? 0 : (value > 65536 ? 65536 : value); return 0;
    // Only the lower end is limited, which keeps the period from being zero or negative.
    case 3: m_period = value < 1 ? 1 : value; return 0;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataWave::QueryType(int key, long long& value) {
  switch (key) {
    case 1: value = m_wave; return 0;
    case 2: value = m_level; return 0;
    case 3: value = m_period; return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataWave::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataWave>(from, to); }
