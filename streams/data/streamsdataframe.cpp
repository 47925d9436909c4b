/*
 * Keeps a fixed array of child records for one frame and tracks for each whether the frame must
 * delete it. AddData fills the first gap and RemoveData closes the gap it makes, so the children
 * stay packed from entry 0 and counting can stop at the first empty one. The swap methods move the
 * keep flag together with the pointer, so the duty to delete travels with the child. The five
 * header values are plain storage that Swap exchanges along with the children.
 */
#include "streamsdataframe.h"

StreamsDataFrame::StreamsDataFrame()
    : m_entries(), m_frameId(0), m_frameUser(0), m_frameTime(0), m_frameNumber(0), m_frameFlags(0) {
  SetId("StreamsDataFrame");
}

StreamsDataFrame::~StreamsDataFrame() {
  for (Entry& e : m_entries) {
    // An entry with keep set is borrowed: its child is left alive for whoever owns it.
    if (e.child && !e.keep) delete e.child;
    e.child = nullptr;
  }
}

StreamsErr StreamsDataFrame::AddData(StreamsData* child, bool keep) {
  // A null child reports success but takes up no entry, because a null pointer is what marks an
  // entry as empty.
  if (child == nullptr) return 0;
  for (Entry& e : m_entries) {
    if (e.child == nullptr) {
      e.child = child;
      e.keep = keep;
      return 0;
    }
  }
  // The child was not stored, so the caller still has to dispose of it.
  return 4;
}

StreamsData* StreamsDataFrame::QueryData(unsigned int index) {
  return index < kMaxChildren ? m_entries[index].child : nullptr;
}

unsigned int StreamsDataFrame::QueryDataCount() {
  unsigned int n = 0;
  while (n < kMaxChildren && m_entries[n].child) ++n;
  return n;
}

long long StreamsDataFrame::QueryFrameId() { return m_frameId; }

StreamsErr StreamsDataFrame::RemoveData(const char* id) {
  int found = -1;
  // The loop runs on after a match, so the last child of that type is removed: with matches at 1
  // and 4, entry 4 goes. SwapData and QueryDataByType with n of 0 pick the first.
  for (int i = 0; i < kMaxChildren; ++i)
    if (m_entries[i].child && m_entries[i].child->IsSameId(id)) found = i;
  if (found < 0) return 15;
  if (!m_entries[found].keep) delete m_entries[found].child;
  for (int i = found; i + 1 < kMaxChildren; ++i) m_entries[i] = m_entries[i + 1];
  // After the shift the last two entries are equal, so the last must be emptied; otherwise a full
  // frame would hold one child twice and delete it twice.
  m_entries[kMaxChildren - 1] = Entry{nullptr, false};
  return 0;
}

StreamsErr StreamsDataFrame::SwapData(StreamsDataFrame& other, const char* id) {
  auto first = [id](Entry* entries) -> Entry* {
    for (int i = 0; i < kMaxChildren; ++i)
      if (entries[i].child && entries[i].child->IsSameId(id)) return &entries[i];
    return nullptr;
  };
  Entry* mine = first(m_entries);
  Entry* theirs = first(other.m_entries);
  if (mine == nullptr || theirs == nullptr) return 15;
  if (mine != theirs) {
    Entry t = *mine;
    *mine = *theirs;
    *theirs = t;
  }
  return 0;
}

StreamsData* StreamsDataFrame::QueryDataByType(const char* id, unsigned int n) {
  // The count n drops only on a type match, since && skips n-- otherwise. With n of 1 the second
  // match is returned.
  for (Entry& e : m_entries)
    if (e.child && e.child->IsSameId(id) && n-- == 0) return e.child;
  return nullptr;
}

unsigned int StreamsDataFrame::QueryDataCount(const char* id) {
  unsigned int n = 0;
  for (Entry& e : m_entries)
    if (e.child && e.child->IsSameId(id)) ++n;
  return n;
}

void StreamsDataFrame::SetFrameId(long long v) { m_frameId = v; }
void StreamsDataFrame::SetFrameUser(long long v) { m_frameUser = v; }
long long StreamsDataFrame::QueryFrameUser() { return m_frameUser; }
void StreamsDataFrame::SetFrameTime(long long v) { m_frameTime = v; }
long long StreamsDataFrame::QueryFrameTime() { return m_frameTime; }
void StreamsDataFrame::SetFrameNumber(long long v) { m_frameNumber = v; }
long long StreamsDataFrame::QueryFrameNumber() { return m_frameNumber; }
void StreamsDataFrame::SetFrameFlags(long long v) { m_frameFlags = v; }
long long StreamsDataFrame::QueryFrameFlags() { return m_frameFlags; }

StreamsDataFrame& StreamsDataFrame::Swap(StreamsDataFrame& other) {
  if (&other == this) return *this;
  for (int i = 0; i < kMaxChildren; ++i) {
    Entry t = m_entries[i];
    m_entries[i] = other.m_entries[i];
    other.m_entries[i] = t;
  }
  // The two arrays must list the header fields in the same order, as the loop pairs them by
  // position.
  long long* mine[5] = {&m_frameId, &m_frameUser, &m_frameTime, &m_frameNumber, &m_frameFlags};
  long long* theirs[5] = {&other.m_frameId, &other.m_frameUser, &other.m_frameTime, &other.m_frameNumber,
                          &other.m_frameFlags};
  for (int i = 0; i < 5; ++i) {
    long long t = *mine[i];
    *mine[i] = *theirs[i];
    *theirs[i] = t;
  }
  return *this;
}
