// The playback engine: plays a clip out through a video device and shows it
// on the desktop at the same time. Read, modify (one or three), DMA, GUI and
// screen threads hand frames to each other through fixed pools of frame
// records; a delay thread lets the device run at a requested system time.
//
// Slots: 1 device module, 2 clip, 6 video screen (optional), 7 codec pack
// (optional).
#pragma once

#include <atomic>
#include <cstdint>

#include "streamsaudio.h"
#include "streamsaudiopattern.h"
#include "streamsdataframe.h"
#include "streamsdataframework.h"
#include "streamsimage.h"
#include "streamsimagepattern.h"
#include "streamsimagescale.h"
#include "streamslib.h"
#include "vyxevent.h"
#include "vyxlock.h"
#include "vyxpixelformat.h"
#include "vyxthread.h"
#include "vyxtimebase.h"
#include "vyxvideoformat.h"

class StreamsDevice;

// Status key beside the framework's: frames in a row that the device refused
// as missing (it was unplugged).
constexpr int PlaybackStatusDeviceMissing = 7;

struct StreamsPlayerSettings {
  double position = 0.0;
  double speed = 1.0;
  long long rangeIn = 0, rangeOut = 2147483647;
  long long mediaStart = 0, mediaEnd = 0;
  long long delayedStartTime = 0;
  long long prerollFrames = 0;
  long long mediaWidth = 0, mediaHeight = 0;
  uint32_t mediaFourcc = 0;
  VyxTimeBase mediaTimeBase;
  Vyx_VideoFormat bestFitFormat = Vyx_VideoFormat_None;
  VyxTimeBase overrideTimeBase;
  Vyx_VideoFormat overrideFormat = Vyx_VideoFormat_None;
  Vyx_VideoFormat deviceVideoFormat = Vyx_VideoFormat_None;
  Vyx_PixelFormat devicePixelFormat = Vyx_PixelFormat(0);
  bool interlaced = false, preferPsf = false, rateOverride = false;
  bool delayedStart = false;
  bool loop = false;
  bool rangeMode = false;
  bool readVideo = true, readAudio = true;
  bool desktopDisplay = true;
  bool skipClipAudioOnce = false;
};

class EnginePlayback : public StreamsLib {
public:
  enum CommandState { kNone = 0, kPlay = 1, kCue = 2, kStop = 3 };

  // A fixed pool of frames, each with the bits of the stages that hold it
  // open and of those it is ready for. The bit words are atomic, so the
  // unlocked SetState and FrameStateCount never tear or lose a store.
  class FrameArray {
  public:
    explicit FrameArray(size_t count);
    ~FrameArray();
    FrameArray(const FrameArray&) = delete;
    FrameArray& operator=(const FrameArray&) = delete;

    size_t Count() const { return m_count; }
    StreamsDataFrame* Frame(size_t i) { return m_frames[i]; }
    uint32_t OpenBits(size_t i) const { return m_open[i].load(); }
    uint32_t SetBits(size_t i) const { return m_set[i].load(); }
    bool Flushed(size_t i) const { return m_flushed[i]; }

    StreamsDataFrame* OpenUnset(uint32_t bits, bool evict);
    StreamsDataFrame* OpenMinSet(uint32_t bits);
    StreamsDataFrame* OpenMinSet(uint32_t bits, long long skip);
    StreamsDataFrame* OpenMinSet2(uint32_t bits);
    StreamsDataFrame* OpenMinSet2(uint32_t bits, long long skip);
    void CloseSet(StreamsDataFrame* frame, uint32_t openBits, uint32_t setBits, bool set);
    void CloseSet(StreamsDataFrame* frame, uint32_t bits, bool set) { CloseSet(frame, bits, bits, set); }
    void SetState(StreamsDataFrame* frame, uint32_t bits, bool set);
    void UnsetAll(uint32_t bits, StreamsDataFrame* keep);
    void ClearAll();
    int FrameStateCount(uint32_t bits);
    void DumpFrameArray(const char* name);

    // Whether a frame is still open or ready for bits.
    bool StillForStage(StreamsDataFrame* frame, uint32_t bits) {
      int i = IndexOf(frame);
      return i >= 0 && ((m_open[i].load() | m_set[i].load()) & bits) != 0;
    }
    // The screen stage's choice (see the screen loop): under the lock.
    VyxLock& Lock() { return m_lock; }
    void SetBitsLocked(size_t i, uint32_t open, uint32_t set) {
      m_open[i].store(open);
      m_set[i].store(set);
      // Given back: a clear while it was held has nothing left to drop.
      if (open == 0) m_flushed[i] = false;
    }

  private:
    int IndexOf(StreamsDataFrame* frame) const;
    // Ready frames for bits, oldest first (equal ids: the higher index).
    size_t Ready(uint32_t bits, int* order);
    StreamsDataFrame* Skip(uint32_t bits, long long skip, bool strict);

    size_t m_count;
    StreamsDataFrame** m_frames;
    std::atomic<uint32_t>* m_open;
    std::atomic<uint32_t>* m_set;
    bool* m_flushed;
    VyxLock m_lock;
  };

  EnginePlayback();
  ~EnginePlayback() override;

  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  // Format choice.
  static Vyx_VideoFormat GetBestFitVideoFormat(long long width, long long height, const VyxTimeBase& timeBase,
                                               bool interlaced, bool psf, uint32_t fourcc);
  Vyx_PixelFormat GetPreferredHwPixelFormat(uint32_t fourcc, Vyx_PixelFormat defaultFormat);
  static bool IsMultithreadFormat(uint32_t fourcc, Vyx_VideoFormat format);
  static uint32_t GetOptimizedDecompressFourcc(uint32_t codec, uint32_t device);

  // Transport and play position.
  StreamsErr Play(StreamsLib* device, long long speedPercent, long long startTime, bool range);
  StreamsErr Stop(StreamsLib* device);
  StreamsErr Scrub(StreamsLib* device, long long frame);
  StreamsErr Flush(StreamsLib* device);
  void SetPlaySpeed(long long percent);
  void SetPlayFrameNumber(long long frame);
  long long IncPlayFrameNumber();
  void StopIfLastFrame(long long frame);
  long long GetUserFrameNumber();
  void SetNextCommand(CommandState state, long long value);
  CommandState PopNextCommand(long long* value);
  CommandState GetCommand(long long* value);
  void ResetDroppedFrameCounter() { m_lastDroppedCount = 0; }
  bool CheckForDroppedFrames();
  long long GetFramesDroppedCount();
  void SetModifyThreadCount(long long n);

  // Per-frame work.
  StreamsErr ReadFrame(StreamsDataFrame& frame, long long index, int speed, bool video, bool audio);
  bool CanVideoDecodeImage(StreamsData* image);
  StreamsErr ModifyFrame(StreamsDataFrame& source, StreamsDataFrame& w0, StreamsDataFrame& w1, int& which);
  StreamsErr DecompressFrame(StreamsDataFrame& source, StreamsDataFrame& target);
  StreamsErr PreScaleFrame(StreamsDataFrame& frame);
  StreamsErr ConvertFrame(StreamsDataFrame& source, StreamsDataFrame& target);
  void CopyMetaData(StreamsDataFrame& source, StreamsDataFrame& target, bool withAudio);
  StreamsErr ModifyForCanvas(StreamsDataFrame& source, StreamsDataFrame& w0, StreamsDataFrame& w1, int& which);
  StreamsErr BuildScaled(StreamsDataFrame& source, StreamsDataFrame& w0, StreamsDataFrame& w1, int& which,
                         uint32_t target, long long width, long long height);
  static StreamsErr MakeDummyBGRA(StreamsData* source, long long width, long long height, StreamsData* target);
  StreamsErr ScaleFrame(StreamsDataFrame& source, StreamsDataFrame& target);
  long long GetFrameNumber(StreamsDataFrame* frame);
  static void SwapContents(StreamsDataFrame* a, StreamsDataFrame* b);

  // What tests and the transport look at.
  StreamsPlayerSettings QuerySettings();
  long long QueryDisplayedFrame() const { return m_displayedFrame.load(); }
  long long QueryModifyThreadCount() const { return m_modifyThreadCount.load(); }
  int32_t QueryLastControl() const { return m_lastControl.load(); }
  FrameArray& QueryReadFrames() { return m_readFrames; }
  FrameArray& QueryOutFrames() { return m_outFrames; }
  FrameArray& QueryScreenFrames() { return m_screenFrames; }
  // Prints the read, out (once per stage and combined) and screen pools.
  void ShowAllBuffers();

  // The thread loops.
  void DoReadThread();
  void DoModifyThread(int index);
  void DoDMAThread();
  void DoGUIThread();
  void DoScreenThread();
  void DoDelayThread();

private:
  struct ThreadContext {
    int index;
    EnginePlayback* engine;
  };
  static void DoReadEntry(VyxThread*, void* context);
  static void DoModifyEntry(VyxThread*, void* context);
  static void DoDMAEntry(VyxThread*, void* context);
  static void DoGUIEntry(VyxThread*, void* context);
  static void DoScreenEntry(VyxThread*, void* context);
  static void DoDelayEntry(VyxThread*, void* context);

  StreamsDevice* Device();
  StreamsErr Control(StreamsLib* device, long long command);
  StreamsErr WaitForVertical(StreamsLib* device);
  StreamsErr DMAFrame(StreamsDataFrame& frame);
  void InitFrameArray(FrameArray& array);
  void ApplyRateOverride();
  bool AnyThreadRunning();
  void WaitForThreadsToEnd();
  // Ends a delay thread still waiting for its start time.
  void EndDelayThread();
  void Wait(VyxEvent& event, bool worked) { event.WaitForSignal(worked ? 0 : 10); }
  void SignalModify();

  StreamsDataFramework m_framework;
  StreamsDataFrameworkStatus m_status;
  VyxLock m_statusLock;

  VyxThread m_readThread;
  VyxThread m_modifyThreads[3];
  VyxThread m_dmaThread, m_guiThread, m_screenThread, m_delayThread;

  std::atomic<int32_t> m_runState{1};
  std::atomic<int32_t> m_modifyDisabled[3];
  std::atomic<bool> m_readRunning{false}, m_modifyRunning[3], m_dmaRunning{false}, m_guiRunning{false},
      m_screenRunning{false}, m_delayWriting{false};
  bool m_isOpen = false;
  std::atomic<bool> m_transferring{false};
  // Frames in a row the device refused as missing; status key
  // PlaybackStatusDeviceMissing.
  std::atomic<long long> m_missingWrites{0};
  std::atomic<bool> m_playing{false};
  VyxEvent m_readEvent, m_modifyEvents[3], m_dmaEvent, m_guiEvent;
  // Ends the delay thread's wait early (Stop, a new play, Close).
  VyxEvent m_delayCancel;
  std::atomic<long long> m_lastDroppedCount{0};
  std::atomic<int32_t> m_screenLag{0};
  std::atomic<long long> m_nextFrameId{0};
  std::atomic<long long> m_displayedFrame{-1};
  std::atomic<long long> m_modifyThreadCount{1};
  std::atomic<int32_t> m_lastControl{0};
  std::atomic<long long> m_prerollCountdown{0};

  VyxLock m_engineLock;
  StreamsPlayerSettings m_settings;
  VyxLock m_modifyLock;

  StreamsImageConv m_imageConv;
  StreamsImageScale m_deviceScaler, m_canvasScaler;
  StreamsAudioConv m_audioConv;
  StreamsImagePattern m_imagePattern;
  StreamsAudioPattern m_audioPattern;

  FrameArray m_readFrames{10};
  FrameArray m_outFrames{10};
  FrameArray m_screenFrames{8};
  FrameArray m_scratchFrames{8};

  VyxLock m_commandLock;
  CommandState m_currentCommand = kNone;
  long long m_currentValue = 0;
  CommandState m_pendingCommand = kNone;
  long long m_pendingValue = 0;
};
