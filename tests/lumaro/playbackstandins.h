// Stand-ins for the modules around the playback engine: a device with a
// small frame ring whose output moves one frame per vertical, a clip that
// numbers its pictures, and a preview screen that keeps what it was shown.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamsdataframe.h"
#include "streamsdatamedia.h"
#include "streamsdatapattern.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice.h"
#include "streamsfourcc.h"
#include "vyxaudiobase.h"
#include "vyxtimebase.h"

namespace playbacktest {

inline long long Index(StreamsData* image) { return image ? image->QueryInt64(6) : -1; }

class StandInDevice : public StreamsDevice {
public:
  explicit StandInDevice(unsigned ringSize = 4) : m_ringSize(ringSize) {}

  StreamsErr Write(StreamsData& data) override {
    std::lock_guard<std::mutex> g(m_lock);
    if (data.IsSameId("StreamsDataControl")) {
      long long c = data.QueryInt64(1);
      controls.push_back(c);
      if (c == 11) m_running = false;
      if (c == 28 || c == 7) m_running = true;
      if (c == 30 || c == 35 || c == 12) m_ring.clear();
      if (c == 21) {
        m_lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_lock.lock();
        if (m_running && !m_ring.empty()) {
          m_output = m_ring.front().first;
          m_outputIndex = m_ring.front().second;
          m_ring.pop_front();
          shown.push_back(m_outputIndex);
        }
      }
      return 0;
    }
    if (data.IsSameId("StreamsDataFrame")) {
      StreamsDataFrame& f = static_cast<StreamsDataFrame&>(data);
      if (m_refuse > 0) {
        --m_refuse;
        return 13;
      }
      StreamsData* image = f.QueryDataByType("StreamsDataVideoImage", 0);
      if (slowTransferMs) {
        // A transfer that takes time: the frame must stay as it was meanwhile.
        const long long before = Index(image);
        m_lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(slowTransferMs));
        m_lock.lock();
        image = f.QueryDataByType("StreamsDataVideoImage", 0);
        if (Index(image) != before) ++disturbed;
      }
      long long index = Index(image);
      written.push_back(index);
      lastWidth = image ? image->QueryInt64(1) : -1;
      lastNumber = image ? image->QueryInt64(12) : -1;
      m_ring.emplace_back(f.QueryFrameId(), index);
      if (m_ring.size() > m_maxLevel) m_maxLevel = m_ring.size();
      return 0;
    }
    return StreamsDevice::Write(data);
  }
  StreamsErr Query(StreamsData& data) override {
    std::lock_guard<std::mutex> g(m_lock);
    if (data.IsSameId("StreamsDataStamp")) {
      data.SetType(1, m_output);
      return 0;
    }
    StreamsErr r = StreamsDevice::Query(data);
    if (data.IsSameId("StreamsDataDevice")) {
      data.SetType(9, m_dropped);
      data.SetType(10, (long long)m_ring.size());
      data.SetType(11, (long long)m_ringSize);
    }
    return r;
  }
  // A device that keeps its pixel format whatever it is asked for.
  Vyx_PixelFormat QueryPixelFormat() override {
    return pinnedPixelFormat != Vyx_PixelFormat(0) ? pinnedPixelFormat : StreamsDevice::QueryPixelFormat();
  }
  void SetDropped(long long n) {
    std::lock_guard<std::mutex> g(m_lock);
    m_dropped = n;
  }
  void Refuse(int n) {
    std::lock_guard<std::mutex> g(m_lock);
    m_refuse = n;
  }
  size_t MaxLevelSeen() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_maxLevel;
  }
  template <class T> T Locked(const T& v) {
    std::lock_guard<std::mutex> g(m_lock);
    return v;
  }
  long long Count(long long control) {
    std::lock_guard<std::mutex> g(m_lock);
    long long n = 0;
    for (long long c : controls) n += c == control;
    return n;
  }

  std::vector<long long> controls, written, shown;
  long long lastWidth = -1, lastNumber = -1;  // of the last image written
  Vyx_PixelFormat pinnedPixelFormat = Vyx_PixelFormat(0);
  int slowTransferMs = 0;
  int disturbed = 0;  // transfers whose frame changed while the device read it

private:
  std::mutex m_lock;
  unsigned m_ringSize;
  std::deque<std::pair<long long, long long>> m_ring;
  bool m_running = false;
  long long m_output = -1, m_outputIndex = -1, m_dropped = 0;
  int m_refuse = 0;
  size_t m_maxLevel = 0;
};

// A clip of numbered 'v210' pictures: word 0 of picture n holds n.
class StandInClip : public StreamsLib {
public:
  StandInClip(long long width, long long height, long long frames) : m_w(width), m_h(height), m_frames(frames) {
    SetId("StandInClip");
  }
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataMedia")) return 3;
    data.SetType(2, (long long)StreamsFourcc("v210").Query());
    data.SetType(13, m_w);
    data.SetType(14, m_h);
    data.SetType(6, VyxTimeBase(30000, 1001));
    data.SetType(5, m_frames);
    return 0;
  }
  StreamsErr Read(StreamsData& data) override {
    if (data.IsSameId("StreamsDataBlip")) return ReadSound(data);
    if (!data.IsSameId("StreamsDataVideoImage")) return 3;
    long long n = data.QueryInt64(6);
    if (n < 0 || n >= m_frames) {
      data.SetType(4, (long long)StreamsFourcc("v210").Query());  // a read that failed after the header
      return 3;
    }
    const long long row = (m_w + 47) / 48 * 128;
    data.SetType(1, m_w);
    data.SetType(2, m_h);
    data.SetType(4, (long long)StreamsFourcc("v210").Query());
    data.SetType(5, row);
    data.SetType(10, row * m_h);
    uint32_t* words = static_cast<uint32_t*>(data.QueryPointer(8));
    if (words) words[0] = uint32_t(n);
    std::lock_guard<std::mutex> g(m_lock);
    reads.push_back(n);
    return 0;
  }
  std::vector<long long> Reads() {
    std::lock_guard<std::mutex> g(m_lock);
    return reads;
  }
  std::vector<long long> reads;
  // With a sound format, frame n has a block of it whose every 32-bit
  // sample holds n, 1600 to 1604 samples long as n goes (so blocks differ
  // in size from frame to frame); without one the clip has no sound.
  VyxAudioBase sound{0, 0, 0, 0, 0, 0};

private:
  StreamsErr ReadSound(StreamsData& block) {
    long long n = block.QueryInt64(3);
    if (sound.GetChannelCount() == 0 || n < 0 || n >= m_frames) return 3;
    const long long samples = 1600 + n % 5, words = samples * sound.GetChannelCount();
    block.SetType(4, sound);
    block.SetType(2, words * 4);
    int32_t* data = static_cast<int32_t*>(block.QueryPointer(1));
    if (data == nullptr) return 3;
    for (long long i = 0; i < words; ++i) data[i] = int32_t(n);
    return 0;
  }

  std::mutex m_lock;
  long long m_w, m_h, m_frames;
};

class StandInScreen : public StreamsLib {
public:
  StandInScreen(long long width, long long height) : m_w(width), m_h(height) { SetId("StandInScreen"); }
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataWindow")) return 3;
    data.SetType(2, m_w);
    data.SetType(3, m_h);
    return 0;
  }
  StreamsErr Write(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataFrame")) return 3;
    StreamsDataFrame& f = static_cast<StreamsDataFrame&>(data);
    StreamsData* image = f.QueryDataByType("StreamsDataVideoImage", 0);
    if (readSound) ReadSound(f, Index(image));
    std::lock_guard<std::mutex> g(m_lock);
    shown.push_back(Index(image));
    ids.emplace_back(f.QueryFrameId(), Index(image));
    if (image) {
      lastFourcc = uint32_t(image->QueryInt64(4));
      lastWidth = image->QueryInt64(1);
      lastHeight = image->QueryInt64(2);
    }
    return 0;
  }
  std::vector<long long> Shown() {
    std::lock_guard<std::mutex> g(m_lock);
    return shown;
  }
  template <class T> T Locked(const T& v) {
    std::lock_guard<std::mutex> g(m_lock);
    return v;
  }
  // The picture number of a frame id shown; -1 when none was.
  long long NumberOf(long long id) {
    std::lock_guard<std::mutex> g(m_lock);
    for (auto& p : ids)
      if (p.first == id) return p.second;
    return -1;
  }
  std::vector<long long> shown;
  std::vector<std::pair<long long, long long>> ids;
  uint32_t lastFourcc = 0;
  long long lastWidth = 0, lastHeight = 0;
  // Reading sound as a meter does: every sample of every block of a frame,
  // twice, taking its time as a loaded machine would.
  bool readSound = false;
  int blocks = 0;        // frames shown with a number of blocks other than 1
  int foreign = 0;       // blocks not of the frame's own picture
  int changed = 0;       // blocks that changed while the screen read them
  int framesHeard = 0;   // frames whose one block was their own

private:
  static long long Sum(StreamsData& block) {
    const int32_t* data = static_cast<const int32_t*>(block.QueryPointer(1));
    long long sum = 0;
    for (long long i = 0, n = block.QueryInt64(2) / 4; data && i < n; ++i) {
      sum += data[i];
      if (i % 256 == 255) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return sum;
  }
  void ReadSound(StreamsDataFrame& f, long long index) {
    int count = 0, bad = 0, moved = 0;
    for (unsigned i = 0; i < StreamsDataFrame::kMaxChildren; ++i) {
      StreamsData* block = f.QueryData(i);
      if (block == nullptr || !block->IsSameId("StreamsDataBlip")) continue;
      ++count;
      const long long words = block->QueryInt64(2) / 4, before = Sum(*block);
      if (Sum(*block) != before || block->QueryInt64(2) / 4 != words) ++moved;
      if (block->QueryInt64(3) != index || words == 0 || before != words * index) ++bad;
    }
    std::lock_guard<std::mutex> g(m_lock);
    blocks += count != 1;
    foreign += bad;
    changed += moved;
    framesHeard += count == 1 && bad == 0;
  }

  std::mutex m_lock;
  long long m_w, m_h;
};

// Waits (real time, bounded) until the condition holds.
template <class F> bool WaitUntil(F done, int timeoutMs = 5000) {
  for (int i = 0; i < timeoutMs / 2; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace playbacktest
