/*
 * Keeps two device records behind numbered keys: one with a device's selection and running status,
 * the other with its name, format lists, flags and audio format. Each record owns a heap state
 * that Reset replaces and the destructor deletes, and copies go field by field into a state of
 * their own. Most integers are cut to 32 bits on the way in and widened on the way out, while the
 * two format codes are range-checked first. A key that the integer overloads do not handle is
 * passed on to StreamsData.
 */
#include "streamsdatadevice.h"

#include "vyxvideoformat.h"

namespace {
// Takes the low 32 bits: -1 gives 4294967295 and 4294967297 gives 1.
uint32_t Low32(long long v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
}

StreamsDataDevice::StreamsDataDevice() : m_state(nullptr) { Reset(); }

// Delegating to the default constructor provides a state to assign into.
StreamsDataDevice::StreamsDataDevice(const StreamsDataDevice& other) : StreamsDataDevice() { *m_state = *other.m_state; }

StreamsDataDevice::~StreamsDataDevice() { delete m_state; }

StreamsDataDevice& StreamsDataDevice::operator=(const StreamsDataDevice& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

// Brings back the defaults from the header, such as index -1 and 8 buffers, and not plain zeros.
void StreamsDataDevice::Reset() {
  SetId("StreamsDataDevice");
  delete m_state;
  m_state = new StreamsDataDeviceState;
}

StreamsErr StreamsDataDevice::SetType(int key, long long value) {
  StreamsDataDeviceState& s = *m_state;
  // Keys 2, 5 and 17 and the two range checks use the full 64-bit value instead of this one.
  const uint32_t v = Low32(value);
  switch (key) {
    // The cast back to signed keeps negative numbers: -1 becomes 4294967295 in v and -1 again
    // here.
    case 1: s.index = static_cast<int32_t>(v); return 0;
    case 2: s.openFlags = value; return 0;
    case 3: s.owner = v; return 0;
    case 4: s.direction = v; return 0;
    case 5: s.modeFlags = value; return 0;
    case 6:
      // Tests the uncut value; testing v would let 4294967296 through as 0. A refused code also
      // clears the stored one.
      if (value < 0 || value > 32) {
        s.pixelFormat = 0;
        return 8;
      }
      s.pixelFormat = v;
      return 0;
    case 7:
      // Accepts 0 to 77, which keeps the cast to Vyx_VideoFormat in QueryTimeBase within that
      // range.
      if (value < 0 || value > 77) {
        s.videoFormat = 0;
        return 8;
      }
      s.videoFormat = v;
      return 0;
    case 8: s.processed = v; return 0;
    case 9: s.dropped = v; return 0;
    case 10: s.waiting = v; return 0;
    case 11: s.ringFrames = v; return 0;
    case 12: s.psf = v; return 0;
    case 13: s.testPattern = v; return 0;
    case 14: s.defaultFormat = v; return 0;
    case 15: s.defaultDevice = static_cast<int32_t>(v); return 0;
    case 16: s.variant = v; return 0;
    // Looks at all 64 bits, so 4294967296 counts as true although its low half is 0.
    case 17: s.vanc = value != 0; return 0;
    case 18: s.scaleType = v; return 0;
    case 19: s.buffers = v; return 0;
    case 20: s.framesPerVertical = v; return 0;
    default: return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataDevice::QueryType(int key, long long& value) {
  // Unsigned fields widen without a sign: a -1 set under key 3 reads back as 4294967295, while key
  // 1, which is signed, gives -1.
  const StreamsDataDeviceState& s = *m_state;
  switch (key) {
    case 1: value = s.index; return 0;
    case 2: value = s.openFlags; return 0;
    case 3: value = s.owner; return 0;
    case 4: value = s.direction; return 0;
    case 5: value = s.modeFlags; return 0;
    case 6: value = s.pixelFormat; return 0;
    case 7: value = s.videoFormat; return 0;
    case 8: value = s.processed; return 0;
    case 9: value = s.dropped; return 0;
    case 10: value = s.waiting; return 0;
    case 11: value = s.ringFrames; return 0;
    case 12: value = s.psf; return 0;
    case 13: value = s.testPattern; return 0;
    case 14: value = s.defaultFormat; return 0;
    case 15: value = s.defaultDevice; return 0;
    case 16: value = s.variant; return 0;
    case 17: value = s.vanc; return 0;
    case 18: value = s.scaleType; return 0;
    case 19: value = s.buffers; return 0;
    case 20: value = s.framesPerVertical; return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

VyxTimeBase StreamsDataDevice::QueryTimeBase(int) {
  // Worked out from the stored code on each call, so it follows key 7 without a copy to keep in
  // step. After a refused format it answers for code 0.
  return VyxVideoFormat(static_cast<Vyx_VideoFormat>(m_state->videoFormat)).QueryTimebase();
}

StreamsErr StreamsDataDevice::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataDevice>(from, to); }

// ---------------------------------------------------------------------------

StreamsDataDeviceFeatures::StreamsDataDeviceFeatures() : m_state(nullptr) { Reset(); }

StreamsDataDeviceFeatures::StreamsDataDeviceFeatures(const StreamsDataDeviceFeatures& other)
    : StreamsDataDeviceFeatures() {
  *m_state = *other.m_state;
}

StreamsDataDeviceFeatures::~StreamsDataDeviceFeatures() { delete m_state; }

StreamsDataDeviceFeatures& StreamsDataDeviceFeatures::operator=(const StreamsDataDeviceFeatures& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

void StreamsDataDeviceFeatures::Reset() {
  SetId("StreamsDataDeviceFeatures");
  delete m_state;
  m_state = new StreamsDataDeviceFeaturesState;
}

StreamsErr StreamsDataDeviceFeatures::SetType(int key, long long value) {
  if (key == 6) {
    m_state->flags = value;
    return 0;
  }
  // Keys 2 and 4 are the lengths of the two lists, which grow through keys 3 and 5. Setting them
  // is refused so that count and contents cannot disagree.
  if (key == 2 || key == 4) return 3;
  return StreamsData::SetType(key, value);
}

StreamsErr StreamsDataDeviceFeatures::QueryType(int key, long long& value) {
  switch (key) {
    case 2: value = m_state->pixelFormats.Count(); return 0;
    case 4: value = m_state->videoFormats.Count(); return 0;
    case 6: value = m_state->flags; return 0;
    default: return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataDeviceFeatures::SetType(int key, long long value, unsigned int index) {
  // The table's own result is returned, so the caller learns whether the index was taken.
  if (key == 3) return m_state->pixelFormats.Set(index, value);
  if (key == 5) return m_state->videoFormats.Set(index, value);
  return StreamsData::SetType(key, value, index);
}

StreamsErr StreamsDataDeviceFeatures::QueryType(int key, long long& value, unsigned int index) {
  // Picks the list for the key; null stands for a key that has no list and goes to the base class.
  StreamsDataTable<long long>* list =
      key == 3 ? &m_state->pixelFormats : (key == 5 ? &m_state->videoFormats : nullptr);
  if (list == nullptr) return StreamsData::QueryType(key, value, index);
  // Past the end, value keeps what the caller put in it and the result is still 0, so read the
  // count with key 2 or 4 first.
  if (index < list->Count()) value = (*list)[index];
  return 0;
}

// Taking the name by value lets callers pass a temporary, which cannot bind to a non-const
// reference. Other keys end here with 3 and are not offered to the base class.
StreamsErr StreamsDataDeviceFeatures::SetType(int key, StreamsPath value) {
  if (key != 1) return 3;
  m_state->name = value;
  return 0;
}

StreamsErr StreamsDataDeviceFeatures::QueryType(int key, StreamsPath& value) {
  if (key != 1) return StreamsData::QueryType(key, value);
  value = m_state->name;
  return 0;
}

StreamsErr StreamsDataDeviceFeatures::SetType(int key, VyxAudioBase value) {
  if (key != 7) return StreamsData::SetType(key, value);
  m_state->audio = value;
  return 0;
}

StreamsErr StreamsDataDeviceFeatures::QueryType(int key, VyxAudioBase& value) {
  if (key != 7) return StreamsData::QueryType(key, value);
  value = m_state->audio;
  return 0;
}

StreamsErr StreamsDataDeviceFeatures::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataDeviceFeatures>(from, to); }
