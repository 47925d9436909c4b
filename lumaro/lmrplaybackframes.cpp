// The playback engine's frame pools: fixed frames with per-stage open and
// ready bits, oldest first by frame id.
#include <cstdio>
#include <string>

#include "lmrplaybackengine.h"
#include "streamsdatablip.h"
#include "streamsdatavideoimage.h"

EnginePlayback::FrameArray::FrameArray(size_t count)
    : m_count(count),
      m_frames(new StreamsDataFrame*[count]),
      m_open(new std::atomic<uint32_t>[count]),
      m_set(new std::atomic<uint32_t>[count]),
      m_flushed(new bool[count]) {
  for (size_t i = 0; i < count; ++i) {
    m_frames[i] = new StreamsDataFrame();
    m_open[i].store(0);
    m_set[i].store(0);
    m_flushed[i] = false;
  }
}

EnginePlayback::FrameArray::~FrameArray() {
  for (size_t i = 0; i < m_count; ++i) delete m_frames[i];
  delete[] m_frames;
  delete[] m_open;
  delete[] m_set;
  delete[] m_flushed;
}

int EnginePlayback::FrameArray::IndexOf(StreamsDataFrame* frame) const {
  if (frame == nullptr) return -1;
  for (size_t i = 0; i < m_count; ++i)
    if (m_frames[i] == frame) return int(i);
  return -1;
}

StreamsDataFrame* EnginePlayback::FrameArray::OpenUnset(uint32_t bits, bool evict) {
  VyxAutoLock g(&m_lock);
  int taken = -1, candidate = -1;
  for (size_t i = 0; i < m_count; ++i) {
    if (m_open[i] & bits) continue;
    if ((m_set[i] & bits) == 0) {
      taken = int(i);
      break;
    }
    if (evict && (candidate < 0 || m_frames[i]->QueryFrameId() < m_frames[candidate]->QueryFrameId()))
      candidate = int(i);
  }
  if (taken < 0) taken = candidate;
  if (taken < 0) return nullptr;
  m_open[taken] |= bits;
  return m_frames[taken];
}

StreamsDataFrame* EnginePlayback::FrameArray::OpenMinSet(uint32_t bits) {
  VyxAutoLock g(&m_lock);
  int best = -1;
  for (size_t i = 0; i < m_count; ++i) {
    if ((m_open[i] & bits) || !(m_set[i] & bits)) continue;
    if (best < 0 || m_frames[i]->QueryFrameId() < m_frames[best]->QueryFrameId()) best = int(i);
  }
  if (best < 0) return nullptr;
  m_open[best] |= bits;
  return m_frames[best];
}

StreamsDataFrame* EnginePlayback::FrameArray::OpenMinSet2(uint32_t bits) {
  VyxAutoLock g(&m_lock);
  int best = -1;
  for (size_t i = 0; i < m_count; ++i) {
    if (!(m_set[i] & bits)) continue;
    if (best < 0 || m_frames[i]->QueryFrameId() < m_frames[best]->QueryFrameId()) best = int(i);
  }
  if (best < 0 || (m_open[best] & bits)) return nullptr;
  m_open[best] |= bits;
  return m_frames[best];
}

size_t EnginePlayback::FrameArray::Ready(uint32_t bits, int* order) {
  size_t n = 0;
  for (size_t i = 0; i < m_count; ++i) {
    if ((m_open[i] & bits) || !(m_set[i] & bits)) continue;
    long long id = m_frames[i]->QueryFrameId();
    // Insertion by id; an equal id stands in for the earlier one.
    size_t at = n;
    bool replaced = false;
    for (size_t k = 0; k < n; ++k) {
      long long other = m_frames[order[k]]->QueryFrameId();
      if (other == id) {
        order[k] = int(i);
        replaced = true;
        break;
      }
      if (other > id) {
        at = k;
        break;
      }
    }
    if (replaced) continue;
    for (size_t k = n; k > at; --k) order[k] = order[k - 1];
    order[at] = int(i);
    ++n;
  }
  return n;
}

StreamsDataFrame* EnginePlayback::FrameArray::Skip(uint32_t bits, long long skip, bool strict) {
  VyxAutoLock g(&m_lock);
  int order[64];
  size_t n = m_count <= 64 ? Ready(bits, order) : 0;
  if (n == 0) return nullptr;
  const long long most = (long long)n - 1;
  long long drop = skip < most ? skip : most;
  for (long long k = 0; k < drop; ++k) m_set[order[k]] &= ~bits;
  if (strict) return OpenMinSet2(bits);
  int next = order[drop];
  m_open[next] |= bits;
  return m_frames[next];
}

StreamsDataFrame* EnginePlayback::FrameArray::OpenMinSet(uint32_t bits, long long skip) {
  return skip <= 0 ? OpenMinSet(bits) : Skip(bits, skip, false);
}

StreamsDataFrame* EnginePlayback::FrameArray::OpenMinSet2(uint32_t bits, long long skip) {
  return skip <= 0 ? OpenMinSet2(bits) : Skip(bits, skip, true);
}

void EnginePlayback::FrameArray::CloseSet(StreamsDataFrame* frame, uint32_t openBits, uint32_t setBits, bool set) {
  VyxAutoLock g(&m_lock);
  int i = IndexOf(frame);
  if (i < 0 || !(m_open[i] & openBits)) return;
  if (m_flushed[i]) {
    m_flushed[i] = false;
    m_set[i] = 0;
  } else if (set) {
    m_set[i] |= setBits;
  } else {
    m_set[i] &= ~setBits;
  }
  m_open[i] &= ~openBits;
}

void EnginePlayback::FrameArray::SetState(StreamsDataFrame* frame, uint32_t bits, bool set) {
  int i = IndexOf(frame);
  if (i < 0) return;
  if (set)
    m_set[i].fetch_or(bits);
  else
    m_set[i].fetch_and(~bits);
}

void EnginePlayback::FrameArray::UnsetAll(uint32_t bits, StreamsDataFrame* keep) {
  VyxAutoLock g(&m_lock);
  for (size_t i = 0; i < m_count; ++i)
    if (m_frames[i] != keep && !(m_open[i] & bits)) m_set[i] = 0;
}

void EnginePlayback::FrameArray::ClearAll() {
  VyxAutoLock g(&m_lock);
  for (size_t i = 0; i < m_count; ++i) {
    m_set[i] = 0;
    m_flushed[i] = m_open[i] != 0;
  }
}

int EnginePlayback::FrameArray::FrameStateCount(uint32_t bits) {
  int n = 0;
  for (size_t i = 0; i < m_count; ++i)
    if ((m_set[i] & bits) && !(m_open[i] & bits)) ++n;
  return n;
}

void EnginePlayback::FrameArray::DumpFrameArray(const char* name) {
  VyxAutoLock g(&m_lock);
  std::string line = std::string(name ? name : "Array") + "-";
  char item[96];
  for (size_t i = 0; i < m_count; ++i) {
    std::snprintf(item, sizeof item, "(%lld,%d,%d,%d)", m_frames[i]->QueryFrameId(), int(m_open[i].load()),
                  int(m_set[i].load()), m_flushed[i] ? 1 : 0);
    line += item;
  }
  line += "\n";
  std::fputs(line.c_str(), stdout);
}

void EnginePlayback::ShowAllBuffers() {
  m_readFrames.DumpFrameArray("read");
  m_outFrames.DumpFrameArray("dma-");
  m_outFrames.DumpFrameArray("gui-");
  m_outFrames.DumpFrameArray("comb");
  m_screenFrames.DumpFrameArray("scrn");
}

void EnginePlayback::InitFrameArray(FrameArray& array) {
  for (size_t i = 0; i < array.Count(); ++i) {
    array.Frame(i)->AddData(new StreamsDataVideoImage(), false);
    array.Frame(i)->AddData(new StreamsDataBlip(), false);
  }
  array.ClearAll();
  for (size_t i = 0; i < array.Count(); ++i) array.CloseSet(array.Frame(i), 0, 0, false);
}

long long EnginePlayback::GetFrameNumber(StreamsDataFrame* frame) {
  StreamsData* image = frame ? frame->QueryDataByType("StreamsDataVideoImage", 0) : nullptr;
  if (image == nullptr) return -1;
  long long start = 0;
  {
    VyxAutoLock g(&m_engineLock);
    start = m_settings.mediaStart;
  }
  return int32_t(image->QueryInt64(StreamsDataVideoImage::kFrameNumber) + start);
}

void EnginePlayback::SwapContents(StreamsDataFrame* a, StreamsDataFrame* b) {
  if (a && b) a->Swap(*b);
}
