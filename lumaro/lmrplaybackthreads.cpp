// The playback engine's pipeline loops: read, modify, DMA, GUI and screen.
#include <cstdio>

#include "lmrplaybackengine.h"
#include "streamsdataancillary.h"
#include "streamsdatadevice.h"
#include "streamsdatavideoimage.h"
#include "vyxsystemtime.h"

namespace {

// Marks a thread's loop as running for Close to see.
class Running {
public:
  explicit Running(std::atomic<bool>& flag) : m_flag(flag) { m_flag.store(true); }
  ~Running() { m_flag.store(false); }

private:
  std::atomic<bool>& m_flag;
};

}  // namespace

void EnginePlayback::DoReadThread() {
  Running running(m_readRunning);
  bool hold = true;
  long long pos = -1;
  while (m_runState.load() != 2) {
    if (m_runState.load() == 1) {
      pos = -1;
      Wait(m_readEvent, false);
      continue;
    }
    long long value = 0;
    CommandState cmd = PopNextCommand(&value);
    if (cmd == kNone && hold) {
      Wait(m_readEvent, false);
      continue;
    }
    if (cmd == kCue) {
      hold = true;
      m_displayedFrame.store(value);
      SetPlayFrameNumber(value);
      pos = value;
    } else if (cmd == kStop) {
      hold = true;
      SetPlayFrameNumber(m_displayedFrame.load());
      pos = m_displayedFrame.load();
    } else if (cmd == kPlay) {
      hold = false;
      SetPlayFrameNumber(m_displayedFrame.load());
      pos = m_displayedFrame.load();
    }
    StreamsDataFrame* f = m_readFrames.OpenUnset(1, hold);
    if (f == nullptr) {
      Wait(m_readEvent, false);
      continue;
    }
    if (!hold) pos = IncPlayFrameNumber();
    if (pos == -1) {
      m_readFrames.CloseSet(f, 1, false);
      hold = true;
      Wait(m_readEvent, false);
      continue;
    }
    long long start;
    int speed;
    {
      VyxAutoLock g(&m_engineLock);
      start = m_settings.mediaStart;
      speed = int(m_settings.speed);
    }
    StreamsErr r = ReadFrame(*f, pos - start, speed, true, true);
    if (r != 0) {
      m_readFrames.CloseSet(f, 1, false);
      Wait(m_readEvent, false);
      continue;
    }
    f->SetFrameFlags(hold ? 1 : 0);
    f->SetFrameId(m_nextFrameId.fetch_add(1));
    f->SetFrameTime((long long)VyxTime::GetSystemCounter());
    if (hold) m_readFrames.UnsetAll(1, f);
    m_readFrames.CloseSet(f, 1, true);
    SignalModify();
    Wait(m_readEvent, true);
  }
}

void EnginePlayback::DoModifyThread(int index) {
  Running running(m_modifyRunning[index]);
  StreamsDataFrame* w0 = m_scratchFrames.OpenUnset(1, false);
  StreamsDataFrame* w1 = m_scratchFrames.OpenUnset(1, false);
  VyxEvent& event = m_modifyEvents[index];
  while (m_runState.load() != 2) {
    if (m_runState.load() == 1 || m_modifyDisabled[index].load() == 1 || !w0 || !w1) {
      Wait(event, false);
      continue;
    }
    StreamsDataFrame* src = nullptr;
    StreamsDataFrame* dst = nullptr;
    bool cue = false;
    {
      VyxAutoLock g(&m_modifyLock);
      src = m_readFrames.OpenMinSet(1);
      if (src != nullptr) {
        cue = src->QueryFrameFlags() != 0;
        dst = m_outFrames.OpenUnset(3, cue);
        if (dst == nullptr) {
          m_readFrames.CloseSet(src, 1, true);
        } else {
          if (m_modifyThreadCount.load() > 1) m_outFrames.SetState(dst, 1, true);
          dst->SetFrameId(src->QueryFrameId());
        }
      }
    }
    if (dst == nullptr) {
      Wait(event, false);
      continue;
    }
    const long long number = GetFrameNumber(src), id = src->QueryFrameId();
    int which = -1;
    StreamsErr r = ModifyFrame(*src, *w0, *w1, which);
    if (r != 0 && r != 15) {
      std::printf("MOD->(fn=%lld,id=%lld) -ERROR- (%d)\n", number, id, int(r));
      m_readFrames.CloseSet(src, 1, false);
      m_outFrames.CloseSet(dst, 3, false);
      Wait(event, false);
      continue;
    }
    SwapContents(which == -1 ? src : which == 0 ? w0 : w1, dst);
    if (cue) m_outFrames.UnsetAll(3, dst);
    m_outFrames.CloseSet(dst, 3, 1, true);
    m_readFrames.CloseSet(src, 1, false);
    m_dmaEvent.Signal();
    m_guiEvent.Signal();
    Wait(event, true);
  }
  // The work frames go back with the thread, for the threads of a later Open.
  m_scratchFrames.CloseSet(w0, 1, false);
  m_scratchFrames.CloseSet(w1, 1, false);
}

StreamsErr EnginePlayback::DMAFrame(StreamsDataFrame& frame) {
  m_transferring.store(true);
  StreamsLib* device = QueryConnect(1);
  StreamsErr r = device ? device->Write(frame) : 0;
  m_transferring.store(false);
  return r;
}

void EnginePlayback::DoDMAThread() {
  Running running(m_dmaRunning);
  StreamsLib* device = QueryConnect(1);
  while (m_runState.load() != 2) {
    if (m_runState.load() == 1) {
      Wait(m_dmaEvent, false);
      continue;
    }
    StreamsDataFrame* f = m_modifyThreadCount.load() == 1 ? m_outFrames.OpenMinSet(1) : m_outFrames.OpenMinSet2(1);
    if (f == nullptr) {
      Wait(m_dmaEvent, false);
      continue;
    }
    const bool cue = f->QueryFrameFlags() != 0;
    StreamsDataDevice record;
    if (device) device->Query(record);
    const unsigned long long level = (unsigned long long)record.QueryInt64(StreamsDataDevice::kFramesWaiting);
    const unsigned long long size = (unsigned long long)record.QueryInt64(StreamsDataDevice::kRingFrames);
    // A ring that cannot be read (size below 2) is no full ring: the
    // transfer gives the device's own answer, 7 when it has gone.
    if (size >= 2 && (cue ? level >= 2 : level >= size - 1)) {
      m_outFrames.CloseSet(f, 1, true);
      WaitForVertical(device);
      continue;
    }
    m_outFrames.SetState(f, 2, true);
    StreamsErr r = DMAFrame(*f);
    if (r == 7)
      ++m_missingWrites;
    else
      m_missingWrites = 0;
    if (r != 0) {
      m_outFrames.CloseSet(f, 1, true);
      Wait(m_dmaEvent, false);
      continue;
    }
    if (m_prerollCountdown.load() < 1 || cue) {
      if (CheckForDroppedFrames()) {
        VyxAutoLock g(&m_statusLock);
        m_status.AddType(StreamsDataFrameworkStatus::kFramesDropped, 1);
      }
    } else if (m_prerollCountdown.fetch_sub(1) - 1 == 0) {
      Control(device, 28);
    }
    m_outFrames.CloseSet(f, 1, false);
    SignalModify();
    Wait(m_dmaEvent, true);
  }
}

void EnginePlayback::DoGUIThread() {
  Running running(m_guiRunning);
  StreamsDataFrame* g0 = m_scratchFrames.OpenUnset(1, false);
  StreamsDataFrame* g1 = m_scratchFrames.OpenUnset(1, false);
  while (m_runState.load() != 2) {
    if (m_runState.load() == 1 || !g0 || !g1) {
      m_screenLag.store(0);
      Wait(m_guiEvent, false);
      continue;
    }
    const long long skip = m_screenLag.load();
    StreamsDataFrame* src =
        m_modifyThreadCount.load() == 1 ? m_outFrames.OpenMinSet(2, skip) : m_outFrames.OpenMinSet2(2, skip);
    if (src == nullptr) {
      Wait(m_guiEvent, false);
      continue;
    }
    StreamsDataFrame* dst = m_screenFrames.OpenUnset(1, true);
    if (dst == nullptr) {
      m_outFrames.CloseSet(src, 2, true);
      Wait(m_guiEvent, false);
      continue;
    }
    int which = -1;
    StreamsErr r = ModifyForCanvas(*src, *g0, *g1, which);
    if (r != 0) {
      m_outFrames.CloseSet(src, 2, false);
      m_screenFrames.CloseSet(dst, 1, false);
      Wait(m_guiEvent, false);
      continue;
    }
    StreamsDataFrame* result = which == 1 ? g0 : which == 2 ? g1 : src;
    if (result == src) {
      // The out frame itself moves to the screen pool: its pictures go only
      // once the DMA stage has handed it to the device, or when a flush
      // drops it.
      while (m_runState.load() == 0 && m_outFrames.StillForStage(src, 1)) VyxTime::Sleep(1);
      if (m_runState.load() != 0) {
        m_outFrames.CloseSet(src, 2, false);
        m_screenFrames.CloseSet(dst, 1, false);
        continue;
      }
    }
    SwapContents(result, dst);
    m_outFrames.CloseSet(src, 2, false);
    m_screenFrames.CloseSet(dst, 1, true);
    SignalModify();
    Wait(m_guiEvent, true);
  }
  m_scratchFrames.CloseSet(g0, 1, false);
  m_scratchFrames.CloseSet(g1, 1, false);
}

void EnginePlayback::DoScreenThread() {
  Running running(m_screenRunning);
  StreamsLib* device = QueryConnect(1);
  while (m_runState.load() != 2) {
    StreamsDataStamp stamp;
    if (device) device->Query(stamp);
    const long long target = stamp.QueryInt64(StreamsDataStamp::kStampValue);
    int chosen = -1;
    {
      VyxAutoLock g(&m_screenFrames.Lock());
      long long best = 0;
      for (size_t i = 0; i < m_screenFrames.Count(); ++i) {
        if (!(m_screenFrames.SetBits(i) & 1) || (m_screenFrames.OpenBits(i) & 1)) continue;
        long long id = m_screenFrames.Frame(i)->QueryFrameId();
        if (id == target) {
          chosen = int(i);
          break;
        }
        if (id < target && (chosen < 0 || id > best)) {
          chosen = int(i);
          best = id;
        }
      }
      if (chosen >= 0) {
        m_screenLag.store(int32_t(target - m_screenFrames.Frame(size_t(chosen))->QueryFrameId()));
        m_screenFrames.SetBitsLocked(size_t(chosen), 1, m_screenFrames.SetBits(size_t(chosen)));
      }
    }
    if (chosen >= 0) {
      StreamsDataFrame* frame = m_screenFrames.Frame(size_t(chosen));
      const long long fn = GetFrameNumber(frame);
      if (StreamsLib* screen = QueryConnect(6)) {
        m_displayedFrame.store(fn);
        screen->Write(*frame);
      }
      {
        VyxAutoLock g(&m_screenFrames.Lock());
        const long long id = frame->QueryFrameId();
        m_screenFrames.SetBitsLocked(size_t(chosen), 0, 0);
        for (size_t i = 0; i < m_screenFrames.Count(); ++i)
          if ((m_screenFrames.SetBits(i) & 1) && !(m_screenFrames.OpenBits(i) & 1) &&
              m_screenFrames.Frame(i)->QueryFrameId() <= id)
            m_screenFrames.SetBitsLocked(i, 0, 0);
      }
      StopIfLastFrame(m_displayedFrame.load());
      m_guiEvent.Signal();
    }
    WaitForVertical(device);
  }
}
