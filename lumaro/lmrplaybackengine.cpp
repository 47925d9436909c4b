// The playback engine's module interface, transport, play position and life
// cycle, and its format choice.
#include "lmrplaybackengine.h"

#include <cmath>
#include <cstring>

#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdatamedia.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice.h"
#include "streamsfourcc.h"
#include "vyxsystemtime.h"

namespace {

// Turns a four-character name into the integer code that media and device records carry, so the
// tables below can list names.
uint32_t Code(const char* text) { return StreamsFourcc(text).Query(); }

bool IsOneOf(uint32_t code, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (code == Code(n)) return true;
  return false;
}

// Nearest integer, halves away from zero.
long long Nearest(double v) { return (long long)std::llround(v); }

}  // namespace

// The converters, scalers and pattern makers opened here stay open for the object's whole life;
// Open and Close of the engine do not touch them, only the destructor closes them.
EnginePlayback::EnginePlayback() {
  SetId("EnginePlayback");
  for (int i = 0; i < 3; ++i) {
    m_modifyEvents[i].SetManualReset(false);
    m_modifyDisabled[i].store(0);
    m_modifyRunning[i].store(false);
  }
  // Manual reset keeps a cancel standing until EndDelayThread clears it, so one given before the
  // delay thread reaches its wait still counts.
  m_delayCancel.SetManualReset(true);
  // Overwrites the zeros stored above: thread 0 stays enabled, threads 1 and 2 are marked
  // disabled.
  SetModifyThreadCount(1);
  InitFrameArray(m_readFrames);
  InitFrameArray(m_outFrames);
  InitFrameArray(m_screenFrames);
  InitFrameArray(m_scratchFrames);
  m_imageConv.Open();
  m_deviceScaler.Open();
  m_canvasScaler.Open();
  m_audioConv.Open();
  m_imagePattern.Open();
  m_audioPattern.Open();
}

// Close waits only a short time for the threads, so the destructor also joins each of them before
// it closes the converters.
EnginePlayback::~EnginePlayback() {
  Close();
  EndDelayThread();
  WaitForThreadsToEnd();
  m_audioPattern.Close();
  m_imagePattern.Close();
  m_audioConv.Close();
  m_deviceScaler.Close();
  m_canvasScaler.Close();
  m_imageConv.Close();
}

// Null when slot 1 is empty or holds a module that is not a StreamsDevice.
StreamsDevice* EnginePlayback::Device() { return dynamic_cast<StreamsDevice*>(QueryConnect(1)); }

// Without a device this returns 0, the success value, so the transport methods can send controls
// without checking first.
StreamsErr EnginePlayback::Control(StreamsLib* device, long long command) {
  if (device == nullptr) return 0;
  StreamsDataControl control(StreamsDataControl::kCommand, command);
  return device->Write(control);
}

StreamsErr EnginePlayback::WaitForVertical(StreamsLib* device) { return Control(device, 21); }

void EnginePlayback::SignalModify() {
  for (VyxEvent& e : m_modifyEvents) e.Signal();
}

// Clamps n to 0..3 and flags the threads from index n upwards as disabled; with n = 1 the flags
// become 0, 1, 1. Open starts all three threads whatever the count, so a change needs no thread to
// be created or ended.
void EnginePlayback::SetModifyThreadCount(long long n) {
  n = n < 0 ? 0 : n > 3 ? 3 : n;
  for (int i = 0; i < 3; ++i) m_modifyDisabled[i].store(i >= n ? 1 : 0);
  m_modifyThreadCount.store(n);
}

// Returns a copy made under the lock, so the fields agree with each other but may be out of date
// once the caller reads them.
StreamsPlayerSettings EnginePlayback::QuerySettings() {
  VyxAutoLock g(&m_engineLock);
  return m_settings;
}

// ---- Format choice -------------------------------------------------------

Vyx_VideoFormat EnginePlayback::GetBestFitVideoFormat(long long width, long long height, const VyxTimeBase& timeBase,
                                                      bool interlaced, bool psf, uint32_t fourcc) {
  long long scale = timeBase.GetFrameTimeScale(), duration = timeBase.GetFrameDuration();
  // For these two codes half the width and height is matched, so 4096x2160 is looked up as
  // 2048x1080. Above rate code 16 the time scale is halved as well while the duration stays, which
  // halves the rate: 48000/1000 becomes 24000/1000.
  if (IsOneOf(fourcc, {"C10h", "C10s"})) {
    if (int(timeBase.GetVyxFrameRate()) > 16) scale /= 2;
    width /= 2;
    height /= 2;
  }
  return VyxVideoFormat(int(width), int(height), int(scale), int(duration), interlaced, psf).Query();
}

// Starts from the device's default, so a code not listed here keeps it. In several branches only
// the default's bit depth, 8 or not, decides the result.
Vyx_PixelFormat EnginePlayback::GetPreferredHwPixelFormat(uint32_t fourcc, Vyx_PixelFormat defaultFormat) {
  const bool eight = VyxPixelFormat(defaultFormat).QueryBitDepth() == 8;
  const int def = int(defaultFormat);
  int result = def;
  if (fourcc == Code("v210"))
    result = 1;
  else if (IsOneOf(fourcc, {"2vuy", "dvh5", "dvh6", "dv5n", "dv25"}))
    result = 2;
  else if (IsOneOf(fourcc, {"BGRA", "24BG"}))
    result = 4;
  else if (IsOneOf(fourcc, {"C10h", "C10s", "R10g", "R10k"}))
    result = 8;
  else if (fourcc == Code("ap4h"))
    result = eight ? 4 : 8;
  else if (IsOneOf(fourcc, {"apch", "apcn", "apco", "apcs"}))
    result = eight ? 2 : 1;
  else if (IsOneOf(fourcc, {"AVdh", "AVdn"})) {
    Vyx_VideoFormat best;
    {
      // Open calls this method with the engine lock already held, so the same thread takes it
      // twice; that relies on VyxLock being recursive.
      VyxAutoLock g(&m_engineLock);
      best = m_settings.bestFitFormat;
    }
    VyxVideoFormat bf(best);
    result = eight ? 2 : 1;
    if (fourcc == Code("AVdh") && (bf.QueryWidth() == 2048 || bf.QueryWidth() == 4096)) result = 2;
    if (fourcc == Code("AVdn") && bf.QueryHeight() == 720) result = 2;
    // Has to come last: a default of 4 or 8 wins over the width and height rules above. An AVdh
    // clip with a best fit 2048 wide gives 2 for a default of 1, but 8 for a default of 8.
    if (def == 4 || def == 8) result = def;
  }
  return Vyx_PixelFormat(result);
}

// Both conditions must hold; Open then enables three modify threads instead of one.
bool EnginePlayback::IsMultithreadFormat(uint32_t fourcc, Vyx_VideoFormat format) {
  return VyxVideoFormat::QueryIs4K(format) && IsOneOf(fourcc, {"apch", "apcn", "apco", "apcs", "ap4h"});
}

// Picks the pixel code to decompress into for a device code, or 0 when the pair is not listed. The
// device's own code is used where it is listed, otherwise BGRA may stand in: ap4h for v210 gives
// v210, ap4h for ARGB gives BGRA, and apcn for R10k gives BGRA.
uint32_t EnginePlayback::GetOptimizedDecompressFourcc(uint32_t codec, uint32_t device) {
  if (IsOneOf(codec, {"AVdh", "AVdn"}))
    return IsOneOf(device, {"2vuy", "ARGB", "R10k", "v210"}) ? device : 0;
  if (codec == Code("ap4h")) {
    if (IsOneOf(device, {"2vuy", "BGRA", "R10k", "v210"})) return device;
    return device == Code("ARGB") ? Code("BGRA") : 0;
  }
  if (IsOneOf(codec, {"apch", "apcn", "apco", "apcs"})) {
    if (IsOneOf(device, {"2vuy", "BGRA", "v210"})) return device;
    return IsOneOf(device, {"ARGB", "R10k"}) ? Code("BGRA") : 0;
  }
  return 0;
}

// ---- Module interface ----------------------------------------------------

void EnginePlayback::ApplyRateOverride() {
  // Called with the engine lock held.
  if (m_framework.QueryInt64(StreamsDataFramework::kRateOverrideMode) == 2) {
    // The time base is stored before the format is worked out, because the best fit call below
    // reads it from the settings.
    m_settings.overrideTimeBase = VyxTimeBase(Vyx_FrameRate(m_framework.QueryInt64(StreamsDataFramework::kRateCode)));
    m_settings.rateOverride = true;
    m_settings.overrideFormat =
        GetBestFitVideoFormat(m_settings.mediaWidth, m_settings.mediaHeight, m_settings.overrideTimeBase,
                              m_settings.interlaced, m_settings.preferPsf, m_settings.mediaFourcc);
  } else {
    // With the flag cleared, Set and Open go back to bestFitFormat.
    m_settings.rateOverride = false;
    m_settings.overrideFormat = Vyx_VideoFormat_None;
  }
}

// Handles two record types and answers 3 for others. The framework record is stored first, since
// ApplyRateOverride reads the rate keys back from m_framework and not from data.
StreamsErr EnginePlayback::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataFramework")) {
    StreamsErr result = m_framework.Set(data);
    VyxAutoLock g(&m_engineLock);
    m_settings.loop = data.QueryInt64(StreamsDataFramework::kLoop) != 0;
    long long in = data.QueryInt64(StreamsDataFramework::kInPoint), out = data.QueryInt64(StreamsDataFramework::kOutPoint);
    long long first = data.QueryInt64(StreamsDataFramework::kFirstFrame), end = data.QueryInt64(StreamsDataFramework::kLastFrame);
    m_settings.mediaStart = first;
    m_settings.mediaEnd = end;
    // The out point is clamped to the media first and the in point then to the clamped out point,
    // so in never lies after out. With media 0 to 100, in 150 and out 120, out becomes 100 and in
    // becomes 100.
    m_settings.rangeOut = std::min(std::max(first, out), end);
    m_settings.rangeIn = std::min(std::max(first, in), m_settings.rangeOut);
    // Keys 7 and 8 are the mode settings' video and audio on flags: "No Video"
    // clears 7, the playback meters switch 8.
    m_settings.readVideo = data.QueryBool(StreamsDataFramework::kRateOverrideSet);
    m_settings.readAudio = data.QueryBool(StreamsDataFramework::kAudioMeters);
    m_settings.desktopDisplay = data.QueryBool(StreamsDataFramework::kDesktopVideo);
    ApplyRateOverride();
    if (StreamsDevice* device = Device()) {
      Vyx_VideoFormat wanted = m_settings.rateOverride ? m_settings.overrideFormat : m_settings.bestFitFormat;
      // The device is touched only when a format is known and differs from its present one, so a
      // change of, say, the loop flag alone does not set the format again.
      if (wanted != Vyx_VideoFormat_None && wanted != device->QueryVideoFormat()) {
        device->SetVideoFormat(wanted);
        m_settings.deviceVideoFormat = wanted;
      }
    }
    return result;
  }
  if (data.IsSameId("StreamsDataFrameworkStatus")) {
    VyxAutoLock g(&m_statusLock);
    return m_status.Set(data);
  }
  return 3;
}

StreamsErr EnginePlayback::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataFrameworkStatus")) {
    // Fetched before the status lock is taken, so the command lock inside GetUserFrameNumber is
    // never nested in it.
    long long frame = GetUserFrameNumber();
    VyxAutoLock g(&m_statusLock);
    // These three keys are refreshed at each query from the live counters, replacing whatever Set
    // stored under them.
    m_status.SetType(StreamsDataFrameworkStatus::kCurrentFrame, frame);
    m_status.SetType(StreamsDataFrameworkStatus::kEngineState, m_playing.load() ? 4LL : 1LL);
    m_status.SetType(PlaybackStatusDeviceMissing, m_missingWrites.load());
    return m_status.Query(data);
  }
  if (data.IsSameId("StreamsDataFramework")) return m_framework.Query(data);
  return 3;
}

StreamsErr EnginePlayback::Read(StreamsData& data) {
  if (data.IsSameId("StreamsDataVideoImage")) {
    double position;
    {
      VyxAutoLock g(&m_engineLock);
      position = m_settings.position;
    }
    // No pixels are delivered, only the frame number and the sizes for 4 bytes a pixel. The
    // position's fraction is cut off here, while IncPlayFrameNumber rounds it. For 1920x1080 the
    // row is 7680 bytes and the buffer 8294400.
    data.SetType(StreamsDataVideoImage::kFrameNumber, (long long)position);
    long long w = data.QueryInt64(StreamsDataVideoImage::kWidth), h = data.QueryInt64(StreamsDataVideoImage::kHeight);
    data.SetType(StreamsDataVideoImage::kRowBytes, w * 4);
    data.SetType(StreamsDataVideoImage::kBufferSize, h * w * 4);
    return 0;
  }
  return StreamsLib::Write(data);
}

// Turns control records into transport calls. The transport's state goes through the settings,
// while the command itself is posted with SetNextCommand for a later PopNextCommand.
StreamsErr EnginePlayback::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataControl")) return StreamsLib::Write(data);
  StreamsLib* device = QueryConnect(1);
  if (device == nullptr) return 7;
  const long long command = data.QueryInt64(StreamsDataControl::kCommand);
  m_lastControl.store(int32_t(command));
  switch (command) {
  case 1:
  case 2: {
    // A cue during play stops first, so the frames queued for playing are flushed before the new
    // target is posted.
    if (m_playing.load()) {
      SetNextCommand(kStop, 0);
      Stop(device);
    }
    long long target = data.QueryInt64(StreamsDataControl::kValue);
    // Command 2 is relative to the user's frame: a value of -5 at frame 3 gives -2, which the
    // clamp below raises to mediaStart.
    if (command == 2) target += GetUserFrameNumber();
    {
      VyxAutoLock g(&m_engineLock);
      target = std::min(std::max(target, m_settings.mediaStart), m_settings.mediaEnd);
    }
    SetNextCommand(kCue, target);
    return Scrub(device, target);
  }
  case 7:
  case 8: {
    long long speed = data.QueryInt64(StreamsDataControl::kSpeed);
    SetNextCommand(kPlay, speed);
    Play(device, speed, data.QueryInt64(StreamsDataControl::kHostTime), command == 8);
    m_readEvent.Signal();
    return 0;
  }
  case 10:
    SetPlaySpeed(data.QueryInt64(StreamsDataControl::kSpeed));
    return 0;
  case 11:
  case 12:
    SetNextCommand(kStop, 0);
    return Stop(device);
  default:
    return 3;
  }
}

// A delay thread that is only waiting for its start time does not count; it counts while it writes
// to the device.
bool EnginePlayback::AnyThreadRunning() {
  bool modify = m_modifyRunning[0] || m_modifyRunning[1] || m_modifyRunning[2];
  return m_readRunning || m_dmaRunning || m_guiRunning || m_screenRunning || m_delayWriting || modify;
}

void EnginePlayback::WaitForThreadsToEnd() {
  // The threads end on runState 2; Stop waits for each.
  m_readThread.Stop();
  for (VyxThread& t : m_modifyThreads) t.Stop();
  m_dmaThread.Stop();
  m_guiThread.Stop();
  m_screenThread.Stop();
}

// The order matters. The signal wakes the wait, Stop joins the thread, and only then may the event
// be cleared: earlier, the thread could miss the cancel; not at all, the next delayed play would
// be cancelled at once. It must not be called from the delay thread itself.
void EnginePlayback::EndDelayThread() {
  m_delayCancel.Signal();
  m_delayThread.Stop();
  m_delayCancel.Clear();
}

// Needs a device in slot 1 (else 7) and a clip in slot 2 (else 3). It then derives the formats
// from the clip, sets them on the device, reads back what the device took, and starts the threads
// last.
StreamsErr EnginePlayback::Open() {
  StreamsErr result = StreamsLib::Open();
  if (result != 0) return result;
  StreamsDevice* device = Device();
  if (device == nullptr) return 7;
  StreamsLib* clip = QueryConnect(2);
  if (clip == nullptr) return 3;
  if (m_isOpen) Close();
  // Threads that an earlier Close left running end before new ones start.
  m_runState.store(2);
  EndDelayThread();
  WaitForThreadsToEnd();

  // Cleared only after the old threads have ended, so no stage still holds one of these frames.
  m_readFrames.ClearAll();
  m_outFrames.ClearAll();
  m_screenFrames.ClearAll();
  m_scratchFrames.ClearAll();
  bool multithread = false;
  {
    VyxAutoLock g(&m_engineLock);
    StreamsDataMedia media;
    clip->Query(media);
    m_settings.mediaTimeBase = media.QueryTimeBase(StreamsDataMedia::kFrameRate);
    m_settings.skipClipAudioOnce = true;
    m_settings.mediaFourcc = uint32_t(media.QueryInt64(StreamsDataMedia::kVideoFourcc));
    long long width = media.QueryInt64(StreamsDataMedia::kWidth), height = media.QueryInt64(StreamsDataMedia::kHeight);
    m_settings.mediaWidth = VyxPixelFormat::QueryFullScaleWidth(int(width), int(height));
    m_settings.mediaHeight = height;
    m_settings.interlaced = media.QueryInt64(StreamsDataMedia::kFieldOrder) != 0;
    m_settings.rateOverride = false;
    m_settings.preferPsf = device->QueryDefaultPreferPsf();
    m_settings.bestFitFormat =
        GetBestFitVideoFormat(m_settings.mediaWidth, m_settings.mediaHeight, m_settings.mediaTimeBase,
                              m_settings.interlaced, m_settings.preferPsf, m_settings.mediaFourcc);
    // Needs the media size, field order and fourcc stored above, as it computes the override
    // format from them.
    ApplyRateOverride();
    // The order of choice is the override, the best fit, then the device's default; when all three
    // are None the device keeps its present format.
    Vyx_VideoFormat wanted = m_settings.rateOverride ? m_settings.overrideFormat : m_settings.bestFitFormat;
    if (wanted != Vyx_VideoFormat_None)
      device->SetVideoFormat(wanted);
    else if (device->QueryDefaultVideoFormat() != Vyx_VideoFormat_None)
      device->SetVideoFormat(device->QueryDefaultVideoFormat());
    Vyx_PixelFormat scaled = VyxPixelFormat::QueryScaledPixelFormat(int(width), int(height));
    // A full-scale width above the stored width means the clip is kept horizontally squeezed, and
    // the pixel format is then chosen by its size instead of its codec.
    if (m_settings.mediaWidth > width) {
      if (scaled != Vyx_PixelFormat(0)) device->SetPixelFormat(scaled);
    } else {
      Vyx_PixelFormat defaultFormat = device->QueryDefaultPixelFormat();
      Vyx_PixelFormat preferred = GetPreferredHwPixelFormat(m_settings.mediaFourcc, defaultFormat);
      if (preferred != Vyx_PixelFormat(0)) device->SetPixelFormat(preferred);
    }
    // Read back from the device, so the thread count and preroll below follow the format it
    // reports and not the one asked for.
    m_settings.deviceVideoFormat = device->QueryVideoFormat();
    m_settings.devicePixelFormat = device->QueryPixelFormat();
    multithread = IsMultithreadFormat(m_settings.mediaFourcc, m_settings.deviceVideoFormat);
    VyxVideoFormat format(m_settings.deviceVideoFormat);
    // Only 2160 lines at 48 frames a second or more get a preroll: 2160p50 gives 6, while 2160p24
    // and 1080p60 give 0.
    m_settings.prerollFrames = format.QueryHeight() == 2160 && format.QueryFrameRateFps() >= 48 ? 6 : 0;
  }
  // Must be set before the threads start, since they end on the value 2 stored above.
  m_runState.store(1);
  SetModifyThreadCount(multithread ? 3 : 1);

  m_readThread.Attach(DoReadEntry, this);
  m_dmaThread.Attach(DoDMAEntry, this);
  m_guiThread.Attach(DoGUIEntry, this);
  m_screenThread.Attach(DoScreenEntry, this);
  VyxThread* threads[] = {&m_readThread, &m_dmaThread};
  for (VyxThread* t : threads) {
    t->SetPriority(VyxThreadPriorityNormal);
    t->Start();
  }
  for (int i = 0; i < 3; ++i) {
    // Each context is allocated here and deleted by DoModifyEntry, because the thread may read it
    // after this loop has moved on.
    m_modifyThreads[i].Attach(DoModifyEntry, new ThreadContext{i, this});
    m_modifyThreads[i].SetPriority(VyxThreadPriorityNormal);
    m_modifyThreads[i].Start();
  }
  for (VyxThread* t : {&m_guiThread, &m_screenThread}) {
    t->SetPriority(VyxThreadPriorityNormal);
    t->Start();
  }
  result = Control(device, 7);
  // Set even when the control above failed: the threads are running by now, and Close does nothing
  // unless this flag is set.
  m_isOpen = true;
  return result;
}

// A second call returns 0 without doing anything. The run state is set before the events are
// signalled, so a thread woken by them finds the value 2.
StreamsErr EnginePlayback::Close() {
  if (!m_isOpen) return 0;
  m_isOpen = false;
  m_runState.store(2);
  m_delayCancel.Signal();
  m_readEvent.Signal();
  m_dmaEvent.Signal();
  m_guiEvent.Signal();
  SignalModify();
  // A bounded wait of at most 75 sleeps; a thread still running after that is joined by the next
  // Open or the destructor.
  for (int i = 0; i < 75 && AnyThreadRunning(); ++i) VyxTime::Sleep(1);
  if (StreamsLib* device = QueryConnect(1)) Control(device, 12);
  m_playing.store(false);
  return StreamsLib::Close();
}

// ---- Transport -----------------------------------------------------------

StreamsErr EnginePlayback::Play(StreamsLib* device, long long speedPercent, long long startTime, bool range) {
  m_playing.store(true);
  Flush(device);
  Control(device, 11);
  SetPlaySpeed(speedPercent);
  bool delayed;
  {
    VyxAutoLock g(&m_engineLock);
    m_settings.rangeMode = range;
    m_settings.delayedStartTime = startTime;
    // A start time of 0 means at once; any other value is a system time in microseconds that the
    // delay thread waits for.
    m_settings.delayedStart = delayed = startTime != 0;
  }
  if (range) {
    long long frame = GetUserFrameNumber();
    long long in, out;
    {
      VyxAutoLock g(&m_engineLock);
      in = m_settings.rangeIn;
      out = m_settings.rangeOut;
    }
    // A frame at the out point also goes back to the in point, as play would otherwise end
    // straight away. With in 10 and out 50, frame 49 plays on and frame 50 restarts at 10.
    if (frame < in || frame >= out) m_displayedFrame.store(in);
    SetPlayFrameNumber(m_displayedFrame.load());
  }
  // Run state 0 is set only after speed, range and position are in place, so a stage that sees it
  // does not work with the previous play's values.
  m_runState.store(0);
  ResetDroppedFrameCounter();
  // A delayed play still waiting ends here: this play replaces it.
  EndDelayThread();
  if (delayed) {
    // No preroll here, because the delay thread sends control 28 itself when the time comes.
    m_prerollCountdown.store(0);
    m_delayThread.Attach(DoDelayEntry, this);
    m_delayThread.SetPriority(VyxThreadPriorityNormal);
    m_delayThread.Start();
  } else {
    long long preroll;
    {
      VyxAutoLock g(&m_engineLock);
      preroll = m_settings.prerollFrames;
    }
    // With a preroll count, control 28 is not sent from this method; with 0 it goes out right
    // away.
    m_prerollCountdown.store(preroll);
    if (preroll == 0) Control(device, 28);
  }
  return 0;
}

StreamsErr EnginePlayback::Stop(StreamsLib* device) {
  m_playing.store(false);
  m_prerollCountdown.store(0);
  // A delayed start still waiting does not let the device run later.
  m_delayCancel.Signal();
  // Flush leaves the run state at 1, so a second Stop ends here, after the flag, the countdown and
  // the cancel have been dealt with.
  if (m_runState.load() != 0) return 0;
  Flush(device);
  SetPlaySpeed(0);
  Control(device, 28);
  return 0;
}

// Both arguments are ignored: the target travels through SetNextCommand, which has to be called
// first, as Write does.
StreamsErr EnginePlayback::Scrub(StreamsLib*, long long) {
  m_prerollCountdown.store(0);
  m_runState.store(0);
  m_readEvent.Signal();
  return 0;
}

// Does nothing unless the run state is 0. It leaves that state before emptying the pools, then
// waits for a transfer in progress; a thread calling this while its own transfer keeps
// m_transferring set would wait forever.
StreamsErr EnginePlayback::Flush(StreamsLib* device) {
  if (m_runState.load() != 0) return 0;
  m_runState.store(1);
  m_readFrames.ClearAll();
  m_outFrames.ClearAll();
  m_screenFrames.ClearAll();
  Control(device, 35);
  while (m_transferring.load()) VyxTime::Sleep(1);
  // Sent only once no transfer is under way.
  Control(device, 11);
  Control(device, 30);
  return 0;
}

// Limits the speed to 8 times in either direction: 50 becomes 0.5, -100 becomes -1.0 and 1000
// becomes 8.0.
void EnginePlayback::SetPlaySpeed(long long percent) {
  percent = percent < -800 ? -800 : percent > 800 ? 800 : percent;
  VyxAutoLock g(&m_engineLock);
  m_settings.speed = double(percent) / 100.0;
}

void EnginePlayback::SetPlayFrameNumber(long long frame) {
  VyxAutoLock g(&m_engineLock);
  m_settings.position = double(frame);
}

// Moves the position by the speed and returns the frame to use, or -1 when play without loop was
// already on its last frame. The position keeps its fraction: at speed 0.5 from 10 the calls
// return 11, 11, 12, 12, since 10.5 rounds up.
long long EnginePlayback::IncPlayFrameNumber() {
  VyxAutoLock g(&m_engineLock);
  StreamsPlayerSettings& s = m_settings;
  long long old = Nearest(s.position);
  long long first = s.rangeMode ? s.rangeIn : s.mediaStart;
  long long last = s.rangeMode ? s.rangeOut : s.mediaEnd - 1;
  double next = s.position + s.speed;
  long long n = Nearest(next);
  bool atEnd = false;
  // Checks only the bound in the direction of travel, so a position beyond the last frame can
  // still be played backwards. With mediaEnd 100 the last frame is 99: from 97 at speed 4, 101 is
  // cut to 99 and returned once, and the next call gives -1.
  if (n > old && n > last) {
    if (s.loop) {
      // The overshoot is not carried over: a loop restarts exactly on the first frame, however far
      // the step went past the end.
      n = first;
    } else {
      n = last;
      atEnd = old == last;
    }
    next = double(n);
  } else if (n < old && n < first) {
    if (s.loop) {
      n = last;
    } else {
      n = first;
      atEnd = old == first;
    }
    next = double(n);
  }
  s.position = next;
  return atEnd ? -1 : n;
}

void EnginePlayback::StopIfLastFrame(long long frame) {
  if (!m_playing.load()) return;
  long long last;
  {
    VyxAutoLock g(&m_engineLock);
    const StreamsPlayerSettings& s = m_settings;
    if (s.loop || s.speed == 0) return;
    if (s.speed > 0)
      last = s.rangeMode ? s.rangeOut : s.mediaEnd - 1;
    else
      last = s.rangeMode ? s.rangeIn : s.mediaStart;
  }
  // An exact comparison is enough because IncPlayFrameNumber cuts its result to this same bound.
  // The engine lock is released by now, so Stop, which may wait for a transfer, does not hold it
  // meanwhile.
  if (frame != last) return;
  SetNextCommand(kStop, 0);
  if (StreamsLib* device = QueryConnect(1)) Stop(device);
}

// During a cue the target is reported at once, before that frame is displayed. Otherwise it is the
// last displayed frame, which is -1 until one has been stored.
long long EnginePlayback::GetUserFrameNumber() {
  long long value = 0;
  if (GetCommand(&value) == kCue) return value;
  return m_displayedFrame.load();
}

// There is a single pending slot, so a command not yet popped is replaced: a cue during play posts
// kStop and then kCue, and a later pop may see only the cue.
void EnginePlayback::SetNextCommand(CommandState state, long long value) {
  VyxAutoLock g(&m_commandLock);
  m_pendingCommand = state;
  m_pendingValue = value;
}

// Moves the pending command to the current one, which GetCommand goes on reporting until the next
// pop. When nothing is pending it returns kNone and leaves *value as it was.
EnginePlayback::CommandState EnginePlayback::PopNextCommand(long long* value) {
  VyxAutoLock g(&m_commandLock);
  CommandState found = m_pendingCommand;
  if (found != kNone) {
    m_currentCommand = m_pendingCommand;
    m_currentValue = m_pendingValue;
    m_pendingCommand = kNone;
    if (value) *value = m_currentValue;
  }
  return found;
}

EnginePlayback::CommandState EnginePlayback::GetCommand(long long* value) {
  VyxAutoLock g(&m_commandLock);
  if (value) *value = m_currentValue;
  return m_currentCommand;
}

long long EnginePlayback::GetFramesDroppedCount() {
  StreamsLib* device = QueryConnect(1);
  if (device == nullptr) return 0;
  StreamsDataDevice record;
  device->Query(record);
  return record.QueryInt64(StreamsDataDevice::kFramesDropped);
}

bool EnginePlayback::CheckForDroppedFrames() {
  if (!m_playing.load()) return false;
  long long count = GetFramesDroppedCount();
  // A stored 0 means no baseline yet, so the first count seen is recorded and not reported. Counts
  // of 3, 3 and 4 after a reset return false, false and true.
  if (m_lastDroppedCount.load() == 0) {
    m_lastDroppedCount.store(count);
    return false;
  }
  if (count != m_lastDroppedCount.load()) {
    m_lastDroppedCount.store(count);
    return true;
  }
  return false;
}

// ---- Thread entries ------------------------------------------------------

void EnginePlayback::DoReadEntry(VyxThread*, void* context) {
  if (context) static_cast<EnginePlayback*>(context)->DoReadThread();
}
// Takes ownership of the context and deletes it after the loop ends; the other entries get the
// engine itself and have nothing to free.
void EnginePlayback::DoModifyEntry(VyxThread*, void* context) {
  ThreadContext* c = static_cast<ThreadContext*>(context);
  if (c == nullptr) return;
  if (c->engine) c->engine->DoModifyThread(c->index);
  delete c;
}
void EnginePlayback::DoDMAEntry(VyxThread*, void* context) {
  if (context) static_cast<EnginePlayback*>(context)->DoDMAThread();
}
void EnginePlayback::DoGUIEntry(VyxThread*, void* context) {
  if (context) static_cast<EnginePlayback*>(context)->DoGUIThread();
}
void EnginePlayback::DoScreenEntry(VyxThread*, void* context) {
  if (context) static_cast<EnginePlayback*>(context)->DoScreenThread();
}
void EnginePlayback::DoDelayEntry(VyxThread*, void* context) {
  if (context) static_cast<EnginePlayback*>(context)->DoDelayThread();
}

// Waits for the requested system time or a cancel, then sends control 28 so the device runs. The
// start time is copied under the lock, which is not held during the wait, so Stop and Close can go
// on.
void EnginePlayback::DoDelayThread() {
  m_delayWriting.store(false);
  long long start;
  {
    VyxAutoLock g(&m_engineLock);
    start = m_settings.delayedStartTime;
  }
  long long now = (long long)VyxTime::GetSystemMicroseconds();
  bool cancelled = false;
  if (now < start) {
    // Whole milliseconds, rounded down, so the device may start up to one early: 2500 microseconds
    // left give a wait of 2.
    long long ms = (start - now) / 1000;
    cancelled = m_delayCancel.WaitForSignal(uint32_t(ms)) == 2;
  } else {
    bool set = false;
    // The start time has passed, so the event is only tested without waiting; a cancel already
    // given still prevents the start.
    cancelled = m_delayCancel.GetState(&set) == 2;
  }
  {
    VyxAutoLock g(&m_engineLock);
    m_settings.delayedStart = false;
  }
  if (cancelled || m_runState.load() == 2) return;
  if (StreamsLib* device = QueryConnect(1)) {
    // Raised around the device write so that Close, through AnyThreadRunning, gives it time to
    // finish before sending its own control.
    m_delayWriting.store(true);
    Control(device, 28);
    m_delayWriting.store(false);
  }
}
