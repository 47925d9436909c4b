// The capture engine: streams a device's input through five threads that
// hand preallocated frames on by swapping their contents: the DMA thread
// reads the device, the GUI thread previews, two modify threads place,
// convert and compress for the clip, the write thread writes in frame order.
// Recording is a switch inside the running engine (controls 13 and 12).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "streamsaudio.h"
#include "streamsdataframe.h"
#include "streamsdataframework.h"
#include "streamsdatamedia.h"
#include "streamsimage.h"
#include "streamsimagescale.h"
#include "streamslib.h"
#include "vyxevent.h"
#include "vyxlock.h"
#include "vyxthread.h"
#include "vyxvideoformat.h"

class StreamsDataDevice;

// Status keys the engine keeps beside those of the framework, for the viewer
// to tell the user what went wrong with a recording.
enum CaptureStatusKey {
  CaptureStatusRefusedFrames = 3,  // frames the clip refused since record start
  CaptureStatusRefusedErrno = 4,   // the system's error number of the latest refusal (0 unknown)
  CaptureStatusDeviceDropped = 6,  // frames the device dropped from record start to stop
  CaptureStatusDeviceMissing = 7,  // reads in a row that found the device missing
};

// Frame states, kept in a frame's user value.
enum CaptureFrameState { CaptureFrameUnused = 0, CaptureFrameLocked = 1, CaptureFrameReady = 2 };

class EngineCapture : public StreamsLib {
public:
  class CaptureFrameArray {
  public:
    explicit CaptureFrameArray(unsigned long long count);
    ~CaptureFrameArray();
    CaptureFrameArray(const CaptureFrameArray&) = delete;
    CaptureFrameArray& operator=(const CaptureFrameArray&) = delete;
    StreamsDataFrame* Frame(unsigned long long i) { return m_frames[i]; }
    unsigned long long Count() const { return m_count; }
    VyxLock* Lock() { return &m_lock; }

  private:
    std::vector<StreamsDataFrame*> m_frames;
    unsigned long long m_count;
    VyxLock m_lock;
  };

  struct ThreadContext {
    int32_t index;
    EngineCapture* engine;
  };

  EngineCapture();
  ~EngineCapture() override;

  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  virtual StreamsErr DMAFrame(StreamsDataFrame& frame);
  // While nothing records, an idle modify thread gives one frame of the
  // device, preview and write arrays that has none picture memory of the
  // last picture's size and fills it once: a recording's frames wait in
  // those arrays while they are compressed and written, and the DMA thread
  // would otherwise wait for new memory for each in the recording's first
  // second. False when no frame needed it.
  bool PrepareSpareFrame();
  virtual StreamsErr ModifyFrame(StreamsDataMedia& source, StreamsDataMedia& target, StreamsDataFrame& frame,
                                 StreamsDataFrame& work0, StreamsDataFrame& work1, StreamsDataFrame& work2,
                                 int& index);
  virtual StreamsErr WriteFrame(StreamsDataFrame& frame);
  virtual StreamsErr DisplayFrame(StreamsDataFrame& frame, StreamsDataFrame& work1, StreamsDataFrame& work2);
  virtual StreamsErr CompressFrame(StreamsDataMedia& source, StreamsDataFrame& frame, StreamsDataFrame& out);
  virtual StreamsErr ConvertFrame(StreamsDataMedia& source, StreamsDataMedia& target, StreamsDataFrame& frame,
                                  StreamsDataFrame& out);
  virtual StreamsErr ScaleFrame(StreamsDataMedia& source, StreamsDataFrame& frame, StreamsDataFrame& out);
  virtual StreamsErr BuildScaled(StreamsDataFrame& frame, StreamsDataFrame& work1, StreamsDataFrame& work2,
                                 int& index, unsigned int fourcc, unsigned int width, unsigned int height);
  virtual StreamsErr MakeDummyBGRA(StreamsData& source, unsigned int width, unsigned int height,
                                   StreamsData& destination);
  virtual bool GetConversionSettings(StreamsDataDevice& device, StreamsDataMedia& source, StreamsDataMedia& target);
  virtual StreamsErr WaitForVertical();

  static bool IsMultithreadFormat(unsigned int fourcc, Vyx_VideoFormat format);

  bool CheckForDroppedFrames();
  long long GetFramesDroppedCount();
  long long CalcPreviewSkipRate();

  // Diagnostics.
  void DumpImage(StreamsData* image);
  void DumpFrameImage(StreamsDataFrame* frame);
  long long GetImageSize(StreamsDataFrame* frame);
  void ShowBufferLevels(CaptureFrameArray& array, const char* name);
  void ShowBufferUserStates(CaptureFrameArray& array, const char* name);
  void ShowAllBuffers();
  void ShowAllBufferStates();
  // Frames of the device, preview and write arrays that a stage holds.
  unsigned long long QueryFramesInUse();

  // Frame-slot operations, each under the array's lock.
  StreamsDataFrame* FindUnusedAndLock(CaptureFrameArray& array);
  StreamsDataFrame* FindOldestReadyFrameAndLock(CaptureFrameArray& array);
  StreamsDataFrame* FindOldestFrameAndLockIfReady(CaptureFrameArray& array);
  void MarkFrameReady(StreamsDataFrame* frame, VyxLock* lock);
  void MarkFrame(StreamsDataFrame* frame, VyxLock* lock, CaptureFrameState state);
  unsigned long long GetCount(CaptureFrameArray& array, CaptureFrameState state);
  void MarkFrameArray(CaptureFrameArray& array, CaptureFrameState state);
  void MarkAll(CaptureFrameState state);
  static void SwapContents(StreamsDataFrame* a, StreamsDataFrame* b);
  static long long GetFrameNumber(StreamsDataFrame* frame);

  // Images per frame after the next record start (1 or 2).
  long long QueryImagesPerFrame() const { return m_imagesPerFrame.load(); }
  long long QueryModifyThreadCount() const { return m_modifyThreadCount.load(); }

private:
  static void DoDMAEntry(VyxThread* thread, void* context);
  static void DoModifyEntry(VyxThread* thread, void* context);
  static void DoWriteEntry(VyxThread* thread, void* context);
  static void DoGUIEntry(VyxThread* thread, void* context);
  void DoDMAThread();
  void DoModifyThread(int index);
  void DoWriteThread();
  void DoGUIThread();

  StreamsLib* Device();
  StreamsLib* Clip();
  void StatusSet(int key, long long value);
  void StatusAdd(int key, long long amount);
  long long StatusGet(int key);
  void ResetDroppedFrameCounter();
  void UpdateImageCount(StreamsDataFrame* frame);
  void ResetImageCountPerFrame(CaptureFrameArray& array);
  bool AnyThreadRunning() const;
  void WaitForOldThreads();
  StreamsErr ConvertAudio(StreamsDataMedia& source, StreamsDataFrame& frame, StreamsDataFrame& current,
                          StreamsErr imageResult);

  long long m_nextFrameNumber;
  std::atomic<long long> m_dmaPictureBytes{0};  // of the last picture read, set by the DMA thread
  long long m_previewCounter;
  std::atomic<long long> m_frameRate;
  std::atomic<long long> m_storedDropCount;
  // The device's own dropped-frame count at record start; -1 while not recording.
  long long m_dropBaseline = -1;
  VyxLock m_engineLock;
  VyxLock m_mediaLock;
  long long m_limit;
  long long m_startTime;
  long long m_framesWritten;
  long long m_timecodeBase;
  bool m_timecodeDropFrame = false;  // form of the time code counted from the base
  long long m_lastWrittenFrame;
  std::atomic<long long> m_previewMode;
  std::atomic<StreamsLib*> m_recordTarget;
  // Held while the write thread writes a frame to the record target, so that
  // a stop returns only once no frame is on its way into the clip.
  std::mutex m_writeLock;
  StreamsImageConv m_imageConv;
  StreamsImageScale m_displayScale;
  StreamsImageScale m_recordScale;
  StreamsAudioConv m_audioConv;
  std::mutex m_recordScaleLock;
  StreamsDataFramework m_framework;
  StreamsDataFrameworkStatus m_status;
  std::mutex m_statusLock;
  StreamsDataMedia m_sourceMedia;
  StreamsDataMedia m_targetMedia;
  VyxThread m_dmaThread, m_modifyThread0, m_modifyThread1, m_writeThread, m_guiThread;
  VyxEvent m_dmaEvent, m_modifyEvent0, m_modifyEvent1, m_writeEvent, m_guiEvent;
  std::atomic<bool> m_writeRunning, m_modify0Running, m_modify1Running, m_dmaRunning, m_guiRunning;
  bool m_open;
  std::atomic<uint32_t> m_stopRequest;
  std::atomic<bool> m_modifyDisabled[2];
  std::atomic<long long> m_modifyThreadCount;
  std::atomic<long long> m_imagesPerFrame;
  std::atomic<unsigned long long> m_dropTurn{0};  // write frame a dropped frame's contents pass through
  CaptureFrameArray m_dmaArray;
  CaptureFrameArray m_writeArray;
  CaptureFrameArray m_scratchArray;
  CaptureFrameArray m_guiArray;
};
