// The capture engine's frame arrays and its five threads.
#include <cerrno>
#include <cstdio>
#include <string>

#include "lmrcaptureengine.h"
#include "streamsdatavideoimage.h"
#include "vyxdebug.h"
#include "vyxsystemtime.h"

namespace {

// Looks up the frame's image at index 0 by type name; the cast relies on that name matching the
// class. Callers test the result for null before using it.
StreamsDataVideoImage* FirstImage(StreamsDataFrame& frame) {
  return static_cast<StreamsDataVideoImage*>(frame.QueryDataByType("StreamsDataVideoImage", 0));
}

// The file and line reported are those of this helper, so the expression text is what tells one
// check from another. Callers repeat the test in their loop conditions.
void Internal(bool ok, const char* expression) {
  if (!ok) VyxDebug::Assert(__FILE__, __LINE__, expression);
}

}  // namespace

// The search and the marking happen under one hold of the array's lock, so two threads cannot take
// the same frame. The caller then owns the frame until it marks it ready or unused. Null means
// that no frame was free.
StreamsDataFrame* EngineCapture::FindUnusedAndLock(CaptureFrameArray& array) {
  VyxAutoLock guard(array.Lock());
  for (unsigned long long i = 0; i < array.Count(); ++i) {
    StreamsDataFrame* frame = array.Frame(i);
    if (frame->QueryFrameUser() == CaptureFrameUnused) {
      frame->SetFrameUser(CaptureFrameLocked);
      return frame;
    }
  }
  return nullptr;
}

// Locked frames are passed over: with 7 locked and 8 and 9 ready, it returns 8. This lets two
// modify threads work on neighbouring frames at the same time.
StreamsDataFrame* EngineCapture::FindOldestReadyFrameAndLock(CaptureFrameArray& array) {
  VyxAutoLock guard(array.Lock());
  StreamsDataFrame* oldest = nullptr;
  for (unsigned long long i = 0; i < array.Count(); ++i) {
    StreamsDataFrame* frame = array.Frame(i);
    if (frame->QueryFrameUser() != CaptureFrameReady) continue;
    if (oldest == nullptr || frame->QueryFrameNumber() < oldest->QueryFrameNumber()) oldest = frame;
  }
  if (oldest != nullptr) oldest->SetFrameUser(CaptureFrameLocked);
  return oldest;
}

// Unlike FindOldestReadyFrameAndLock, this lets a locked frame hold back later ones: with 7 locked
// and 8 ready it returns null. The writer therefore waits for 7 instead of writing 8 ahead of it
// when the modify threads finish out of order.
StreamsDataFrame* EngineCapture::FindOldestFrameAndLockIfReady(CaptureFrameArray& array) {
  VyxAutoLock guard(array.Lock());
  StreamsDataFrame* oldest = nullptr;
  for (unsigned long long i = 0; i < array.Count(); ++i) {
    StreamsDataFrame* frame = array.Frame(i);
    if (frame->QueryFrameUser() == CaptureFrameUnused) continue;
    if (oldest == nullptr || frame->QueryFrameNumber() < oldest->QueryFrameNumber()) oldest = frame;
  }
  if (oldest == nullptr || oldest->QueryFrameUser() != CaptureFrameReady) return nullptr;
  oldest->SetFrameUser(CaptureFrameLocked);
  return oldest;
}

// The lock must be the one of the array that holds the frame. A frame whose state is no longer
// locked, for instance after MarkFrameArray, keeps the state it has.
void EngineCapture::MarkFrameReady(StreamsDataFrame* frame, VyxLock* lock) {
  VyxAutoLock guard(lock);
  if (frame->QueryFrameUser() == CaptureFrameLocked) frame->SetFrameUser(CaptureFrameReady);
}

// Sets the state whatever it was before. On release, UpdateImageCount runs while the array's lock
// is still held, before another thread can take the frame.
void EngineCapture::MarkFrame(StreamsDataFrame* frame, VyxLock* lock, CaptureFrameState state) {
  VyxAutoLock guard(lock);
  frame->SetFrameUser(state);
  if (state == CaptureFrameUnused) UpdateImageCount(frame);
}

unsigned long long EngineCapture::GetCount(CaptureFrameArray& array, CaptureFrameState state) {
  VyxAutoLock guard(array.Lock());
  unsigned long long count = 0;
  for (unsigned long long i = 0; i < array.Count(); ++i)
    if (array.Frame(i)->QueryFrameUser() == state) ++count;
  return count;
}

// The scratch array is left out because the working threads hold its frames for their whole run.
// The arrays are counted one after another, so the sum is not a picture of a single instant.
unsigned long long EngineCapture::QueryFramesInUse() {
  unsigned long long count = 0;
  for (CaptureFrameArray* array : {&m_dmaArray, &m_guiArray, &m_writeArray})
    count += array->Count() - GetCount(*array, CaptureFrameUnused);
  return count;
}

void EngineCapture::MarkFrameArray(CaptureFrameArray& array, CaptureFrameState state) {
  VyxAutoLock guard(array.Lock());
  for (unsigned long long i = 0; i < array.Count(); ++i) array.Frame(i)->SetFrameUser(state);
}

void EngineCapture::MarkAll(CaptureFrameState state) {
  for (CaptureFrameArray* array : {&m_dmaArray, &m_guiArray, &m_scratchArray, &m_writeArray})
    MarkFrameArray(*array, state);
}

// Takes no array lock, so the caller must already hold both frames locked.
void EngineCapture::SwapContents(StreamsDataFrame* a, StreamsDataFrame* b) {
  // The states travel with the frame values; both stay locked.
  a->Swap(*b);
  a->SetFrameUser(CaptureFrameLocked);
  b->SetFrameUser(CaptureFrameLocked);
}

long long EngineCapture::GetFrameNumber(StreamsDataFrame* frame) { return frame->QueryFrameNumber(); }

void EngineCapture::ShowBufferLevels(CaptureFrameArray& array, const char* name) {
  unsigned long long unused = GetCount(array, CaptureFrameUnused);
  // Caps the bar and the printed number alike: 40 unused frames print as 31 with 31 stars.
  if (unused > 31) unused = 31;
  std::printf("%s->%02ld: %s\n", name, long(unused), std::string(size_t(unused), '*').c_str());
}

void EngineCapture::ShowBufferUserStates(CaptureFrameArray& array, const char* name) {
  std::string states = "(";
  {
    // The inner block lets go of the lock before GetCount takes it again below, so the printed
    // total can differ from the state digits if a thread moves a frame in between.
    VyxAutoLock guard(array.Lock());
    for (unsigned long long i = 0; i < array.Count(); ++i)
      states += char('0' + int(array.Frame(i)->QueryFrameUser()));
  }
  states += ")";
  std::printf("%s->%s: (available %lu of %lu)\n", name, states.c_str(),
              (unsigned long)GetCount(array, CaptureFrameUnused), (unsigned long)array.Count());
}

void EngineCapture::ShowAllBuffers() {
  ShowBufferLevels(m_dmaArray, "dma_");
  ShowBufferLevels(m_guiArray, "gui_");
  ShowBufferLevels(m_scratchArray, "scb_");
  ShowBufferLevels(m_writeArray, "wrt_");
}

void EngineCapture::ShowAllBufferStates() {
  ShowBufferUserStates(m_dmaArray, "dma_");
  ShowBufferUserStates(m_guiArray, "gui_");
  ShowBufferUserStates(m_scratchArray, "scb_");
  ShowBufferUserStates(m_writeArray, "wrt_");
}

void EngineCapture::DoDMAEntry(VyxThread*, void* context) {
  if (context != nullptr) static_cast<EngineCapture*>(context)->DoDMAThread();
}

void EngineCapture::DoWriteEntry(VyxThread*, void* context) {
  if (context != nullptr) static_cast<EngineCapture*>(context)->DoWriteThread();
}

void EngineCapture::DoGUIEntry(VyxThread*, void* context) {
  if (context != nullptr) static_cast<EngineCapture*>(context)->DoGUIThread();
}

// The context is a heap object that this thread owns and deletes once the loop has ended, so
// whoever starts the thread must not free it as well.
void EngineCapture::DoModifyEntry(VyxThread*, void* context) {
  ThreadContext* thread = static_cast<ThreadContext*>(context);
  if (thread == nullptr) return;
  if (thread->engine != nullptr) thread->engine->DoModifyThread(thread->index);
  delete thread;
}

// First stage of the pipeline: fills an unused frame from the device and hands it to the GUI
// thread by marking it ready.
void EngineCapture::DoDMAThread() {
  m_dmaRunning = true;
  while (m_stopRequest.load() != 1) {
    bool idle = true;
    StreamsDataFrame* frame = FindUnusedAndLock(m_dmaArray);
    if (frame != nullptr) {
      StreamsErr result = DMAFrame(*frame);
      // Any result other than 7 sets this status back to zero, so it reflects an unbroken run of
      // missing-device results.
      if (result == 7)
        StatusAdd(CaptureStatusDeviceMissing, 1);
      else
        StatusSet(CaptureStatusDeviceMissing, 0);
      if (result == 0) {
        idle = false;
        if (StreamsDataVideoImage* image = FirstImage(*frame)) StatusSet(0, image->QueryInt64(StreamsDataVideoImage::kTimecode));
        frame->SetFrameTime((long long)VyxTime::GetSystemCounter());
        MarkFrameReady(frame, m_dmaArray.Lock());
      } else {
        // Result 13 gives the frame back without counting it under status 5; other failures are
        // counted.
        if (result != 13) StatusAdd(5, 1);
        MarkFrame(frame, m_dmaArray.Lock(), CaptureFrameUnused);
      }
      m_guiEvent.Signal();
    } else if (CheckForDroppedFrames()) {
      StatusAdd(1, 1);
    }
    m_dmaEvent.WaitForSignal(idle ? 10 : 1);
  }
  m_dmaRunning = false;
}

// Takes ready frames oldest first, shows some of them and passes each on to the GUI array for the
// modify threads. It keeps two scratch frames for its whole run; with three for each of the two
// modify threads, that makes eight.
void EngineCapture::DoGUIThread() {
  m_guiRunning = true;
  StreamsDataFrame* work1 = FindUnusedAndLock(m_scratchArray);
  StreamsDataFrame* work2 = FindUnusedAndLock(m_scratchArray);
  Internal(work1 && work2, "pTempFrame1 && pTempFrame2");
  while (m_stopRequest.load() != 1 && work1 != nullptr && work2 != nullptr) {
    bool idle = true;
    StreamsDataFrame* frame = FindOldestReadyFrameAndLock(m_dmaArray);
    // Counted after this frame was locked, so it covers just the other ready frames.
    unsigned long long waiting = frame != nullptr ? GetCount(m_dmaArray, CaptureFrameReady) : 0;
    if (frame != nullptr) {
      StreamsDataFrame* gui = FindUnusedAndLock(m_guiArray);
      if (gui != nullptr) {
        idle = false;
        bool show;
        // While recording, one frame in every CalcPreviewSkipRate is shown; at a rate of 3,
        // counter values 3, 6 and 9 are. The rate is a divisor and must not be zero. Otherwise a
        // frame is shown if no other is ready: with 10, 11 and 12 queued, 10 and 11 are skipped
        // and 12 is shown.
        if (m_recordTarget.load() != nullptr) {
          ++m_previewCounter;
          show = m_previewCounter % CalcPreviewSkipRate() == 0;
        } else {
          show = waiting == 0;
        }
        if (show) {
          WaitForVertical();
          DisplayFrame(*frame, *work1, *work2);
        }
        // Must follow DisplayFrame, since afterwards the captured picture is in the GUI frame and
        // the DMA frame holds that one's old contents.
        SwapContents(frame, gui);
        gui->SetFrameTime((long long)VyxTime::GetSystemCounter());
        MarkFrameReady(gui, m_guiArray.Lock());
        MarkFrame(frame, m_dmaArray.Lock(), CaptureFrameUnused);
        m_modifyEvent0.Signal();
        m_modifyEvent1.Signal();
        m_dmaEvent.Signal();
      } else {
        // With no GUI frame free, the frame goes back as ready with its number unchanged, so it
        // keeps its place in the order.
        MarkFrameReady(frame, m_dmaArray.Lock());
      }
    }
    m_guiEvent.WaitForSignal(idle ? 10 : 1);
  }
  m_guiRunning = false;
}

void EngineCapture::DoModifyThread(int index) {
  std::atomic<bool>& running = index == 0 ? m_modify0Running : m_modify1Running;
  VyxEvent& event = index == 0 ? m_modifyEvent0 : m_modifyEvent1;
  running = true;
  StreamsDataFrame* work0 = FindUnusedAndLock(m_scratchArray);
  StreamsDataFrame* work1 = FindUnusedAndLock(m_scratchArray);
  StreamsDataFrame* work2 = FindUnusedAndLock(m_scratchArray);
  Internal(work0 && work1 && work2, "pTempFrame0 && pTempFrame1 && pTempFrame2");
  while (m_stopRequest.load() != 1 && work0 != nullptr && work1 != nullptr && work2 != nullptr) {
    // After a frame the thread looks for the next at once: the signal that
    // would wake it may have come before it was done, or not come for a while.
    bool worked = false;
    // A thread switched off here stays alive and polls: with a thread count of 1, index 1 takes no
    // frames.
    if (!m_modifyDisabled[index].load() && index < m_modifyThreadCount.load()) {
      StreamsDataMedia source, target;
      {
        // Both descriptions are copied under one lock, so ModifyFrame works from a matching pair
        // without holding the lock while it runs.
        VyxAutoLock guard(&m_mediaLock);
        source.Copy(m_sourceMedia, source);
        target.Copy(m_targetMedia, target);
      }
      StreamsDataFrame* in = FindOldestReadyFrameAndLock(m_guiArray);
      StreamsDataFrame* out = FindUnusedAndLock(m_writeArray);
      if (in != nullptr && out != nullptr) {
        worked = true;
        // Set while the frame is still locked, because FindOldestFrameAndLockIfReady compares
        // locked frames too and holds back later ones on its account.
        out->SetFrameNumber(in->QueryFrameNumber());
        int result_index = 0;
        StreamsErr result = ModifyFrame(source, target, *in, *work0, *work1, *work2, result_index);
        if (result == 0) {
          StreamsDataFrame* holders[] = {in, work0, work1, work2};
          // ModifyFrame reports which frame holds its result: 0 is the input and 1 to 3 are the
          // work frames, so 2 picks work1. An index out of range falls back to the input.
          SwapContents(holders[result_index < 0 || result_index > 3 ? 0 : result_index], out);
          MarkFrame(in, m_guiArray.Lock(), CaptureFrameUnused);
          out->SetFrameTime((long long)VyxTime::GetSystemCounter());
          MarkFrameReady(out, m_writeArray.Lock());
        } else {
          // A frame dropped while nothing records still trades contents with
          // a write frame, each in turn, so that every image's memory has
          // been filled once before a recording needs it.
          if (result == 15) {
            SwapContents(in, out);
            // Held through the swap so that no other thread can take the turn frame between the
            // state test and the exchange; it also guards m_dropTurn.
            VyxAutoLock guard(m_writeArray.Lock());
            StreamsDataFrame* turn = m_writeArray.Frame(m_dropTurn++ % m_writeArray.Count());
            if (turn != out && turn->QueryFrameUser() == CaptureFrameUnused) {
              out->Swap(*turn);
              // Swap exchanged the states as well, so both are put back.
              turn->SetFrameUser(CaptureFrameUnused);
              out->SetFrameUser(CaptureFrameLocked);
            }
          }
          MarkFrame(in, m_guiArray.Lock(), CaptureFrameUnused);
          MarkFrame(out, m_writeArray.Lock(), CaptureFrameUnused);
        }
        m_writeEvent.Signal();
        m_guiEvent.Signal();
      } else {
        // Both frames are needed; if just one was found, it is given back for a later pass.
        if (in != nullptr) MarkFrameReady(in, m_guiArray.Lock());
        if (out != nullptr) MarkFrame(out, m_writeArray.Lock(), CaptureFrameUnused);
      }
    }
    if (!worked && !PrepareSpareFrame()) event.WaitForSignal(10);
  }
  running = false;
}

void EngineCapture::DoWriteThread() {
  m_writeRunning = true;
  while (m_stopRequest.load() != 1) {
    bool idle = true;
    // Held from before the target is read until the frame is released, so another thread that gets
    // this lock knows no write is in progress.
    std::unique_lock<std::mutex> inFlight(m_writeLock);
    StreamsLib* target;
    long long limit, startTime, written, base;
    bool baseDropFrame;
    {
      VyxAutoLock guard(&m_engineLock);
      target = m_recordTarget.load();
      limit = m_limit;
      startTime = m_startTime;
      written = m_framesWritten;
      base = m_timecodeBase;
      baseDropFrame = m_timecodeDropFrame;
    }
    bool writing = target != nullptr && written < limit;
    if (!writing) StatusSet(9, 1);
    // Frames are taken even when nothing records, so the write array keeps emptying and the
    // earlier stages do not stall.
    StreamsDataFrame* frame = FindOldestFrameAndLockIfReady(m_writeArray);
    if (frame != nullptr) {
      StreamsDataVideoImage* image = FirstImage(*frame);
      long long captured = image != nullptr ? image->QueryInt64(StreamsDataVideoImage::kTimeStamp) : 0;
      bool write = false;
      if (writing) {
        if (startTime != 0) idle = false;
        // Frames still in the buffers from before the start time are released unwritten.
        write = captured >= startTime;
      }
      if (write) {
        if (image != nullptr) {
          // Restamped time code is counted in the form of its base.
          if (base >= 0) {
            image->SetType(StreamsDataVideoImage::kTimecode, written + base);
            image->SetType(StreamsDataVideoImage::kDropFrame, baseDropFrame ? 1LL : 0LL);
          }
          image->SetType(StreamsDataVideoImage::kFrameNumber, written);
        }
        errno = 0;
        StreamsErr result = WriteFrame(*frame);
        // Saved at once, since later calls may change errno.
        const int error = errno;
        if (result == 0) {
          VyxAutoLock guard(&m_engineLock);
          long long number = frame->QueryFrameNumber();
          // A stop or a new record start meanwhile: this frame belongs to no
          // recording.
          if (m_recordTarget.load() == target && m_framesWritten == written) {
            if (m_framesWritten == 0) {
              StatusSet(15, image != nullptr ? image->QueryInt64(StreamsDataVideoImage::kTimecode) : 0);
              // Makes the first frame pass the gap test below. Later, a jump from 41 to 44 adds
              // one to the status, not two.
              m_lastWrittenFrame = number - 1;
            }
            ++m_framesWritten;
            StatusSet(8, m_framesWritten);
            StatusSet(9, 4);
            if (number != m_lastWrittenFrame + 1) StatusAdd(1, 1);
            m_lastWrittenFrame = number;
          }
        } else {
          StatusSet(9, 1);
          if (m_recordTarget.load() == target) {
            StatusAdd(CaptureStatusRefusedFrames, 1);
            StatusSet(CaptureStatusRefusedErrno, error);
          }
        }
      }
      MarkFrame(frame, m_writeArray.Lock(), CaptureFrameUnused);
      m_modifyEvent0.Signal();
      m_modifyEvent1.Signal();
    }
    // Released before the wait, so that others can take the lock while this thread sleeps.
    inFlight.unlock();
    if (CheckForDroppedFrames()) StatusAdd(1, 1);
    m_writeEvent.WaitForSignal(idle ? 10 : 1);
  }
  m_writeRunning = false;
}
