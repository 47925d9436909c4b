/*
 * Builds, copies and clears the message that viewer windows exchange. Each constructor runs
 * reset() first, so whatever it isn't given keeps the "not set" values, such as -1 for a position.
 * The copy constructor relies on operator=, which lists the fields by hand, so a new field has to
 * be added there and in reset().
 */
#include "lmreditinfo.h"

LmrEditInfo::LmrEditInfo() { reset(); }

LmrEditInfo::LmrEditInfo(const LmrEditInfo& other) {
  reset();
  *this = other;
}

LmrEditInfo::LmrEditInfo(int source, int changed, int genre, int mode, QString filePath, long long mediaIn,
                         long long mediaOut, long long markIn, long long markOut, bool dropFrame, VyxTimeBase timeBase) {
  reset();
  m_source = source;
  m_changed = changed;
  m_genre = genre;
  m_mode = mode;
  m_filePath = filePath;
  m_mediaIn = mediaIn;
  m_mediaOut = mediaOut;
  m_markIn = markIn;
  m_markOut = markOut;
  m_current = markIn;
  m_dropFrame = dropFrame;
  m_timeBase = timeBase;
}

// What a and b mean depends on the change: for EditInfoChangedMarks, 100 and 199 become mark in
// and mark out. The single-value changes ignore b, and a change not listed drops both.
LmrEditInfo::LmrEditInfo(int source, int changed, long long a, long long b) {
  reset();
  m_source = source;
  m_changed = changed;
  switch (changed) {
    case EditInfoChangedMarkIn:
    // Only the mark in is carried; the mark out stays -1, so the receiver must work out the new
    // one from the duration it already knows.
    case EditInfoChangedMarkInKeepDuration:
      m_markIn = a;
      break;
    case EditInfoChangedMarkOut:
      m_markOut = a;
      break;
    case EditInfoChangedMarks:
      m_markIn = a;
      m_markOut = b;
      break;
    case EditInfoChangedCurrent:
      m_current = a;
      break;
    default:
      break;
  }
}

LmrEditInfo::LmrEditInfo(int source, int changed, int mode) {
  reset();
  m_source = source;
  m_changed = changed;
  m_mode = mode;
}

LmrEditInfo::~LmrEditInfo() {}

LmrEditInfo& LmrEditInfo::operator=(const LmrEditInfo& other) {
  if (this == &other) return *this;
  m_source = other.m_source;
  m_changed = other.m_changed;
  m_genre = other.m_genre;
  m_mode = other.m_mode;
  m_filePath = other.m_filePath;
  m_videoFcc = other.m_videoFcc;
  m_mediaIn = other.m_mediaIn;
  m_mediaOut = other.m_mediaOut;
  m_markIn = other.m_markIn;
  m_markOut = other.m_markOut;
  m_current = other.m_current;
  m_mouseDrag = other.m_mouseDrag;
  m_dropFrame = other.m_dropFrame;
  m_timeBase = other.m_timeBase;
  m_enabledFlags = other.m_enabledFlags;
  return *this;
}

void LmrEditInfo::reset() {
  m_source = EditInfoSourceNone;
  m_changed = EditInfoChangedNone;
  m_genre = 5;
  m_mode = 3;
  m_filePath.clear();
  m_videoFcc = 0;
  // With both marks at -1, markDuration() still yields 1, so test the marks themselves to see
  // whether they are set.
  m_mediaIn = m_mediaOut = m_markIn = m_markOut = m_current = -1;
  m_mouseDrag = false;
  m_dropFrame = true;
  m_timeBase = VyxTimeBase();
  m_enabledFlags = 0;
}
