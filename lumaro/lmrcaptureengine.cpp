/*
 * Takes pictures and sound from a capture device, previews them and, between command 13 and
 * command 12, hands converted frames to a clip. Open starts five threads (DMA, write, two modify,
 * GUI) that share four fixed arrays of reusable frames; Close asks them to end. Set with the media
 * description has to come before recording, since it picks the format fed to the codec and the
 * number of modify threads. DMAFrame reads and numbers a frame, ModifyFrame scales, converts and
 * compresses it, and WriteFrame passes it to the clip, while DisplayFrame fits a picture to the
 * preview window. A step that answers 15 had nothing to do; 0 is success.
 */
#include "lmrcaptureengine.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/mman.h>

#include "streamsdatablip.h"
#include "streamsdatacodec.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdatapattern.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice.h"
#include "streamsfourcc.h"
#include "vyxpixelformat.h"
#include "vyxsystemtime.h"

namespace {

// The start time while nothing is being recorded: the constructor and command 12 set it, command
// 13 replaces it with the host time it is given.
const long long kNoStartTime = 0x7FFFFFFF00000000LL;
// Stands in for a frame limit of zero or less, so that later code can treat m_limit as a plain
// number. It is 2^32 - 1 frames.
const long long kNoLimit = 4294967295LL;
const uint32_t kBGRA = StreamsFourccCode('B', 'G', 'R', 'A');
// The clip's video code of a recording of the sound alone.
const uint32_t kNoVideo = 0x20202020;

// The cast is unchecked and rests on the type name asked for, so the name and the cast must change
// together. Callers test the answer for null.
StreamsDataVideoImage* FirstImage(StreamsDataFrame& frame) {
  return static_cast<StreamsDataVideoImage*>(frame.QueryDataByType("StreamsDataVideoImage", 0));
}

StreamsDataBlip* FirstBlip(StreamsDataFrame& frame) {
  return static_cast<StreamsDataBlip*>(frame.QueryDataByType("StreamsDataBlip", 0));
}

// Decides whether a recording needs the codec at all: ConvertFrame, CompressFrame and
// GetConversionSettings all branch on it.
bool IsUncompressedVideo(unsigned int fourcc) {
  return StreamsFourcc(fourcc).QueryFamily() == StreamsFourccFamily_Video;
}

}  // namespace

// The array allocates its frames once and owns them until it is destroyed. Stages reuse them by
// changing the frame's user mark, with CaptureFrameUnused meaning free to take.
EngineCapture::CaptureFrameArray::CaptureFrameArray(unsigned long long count) : m_count(count) {
  for (unsigned long long i = 0; i < count; ++i) m_frames.push_back(new StreamsDataFrame);
}

EngineCapture::CaptureFrameArray::~CaptureFrameArray() {
  for (StreamsDataFrame* frame : m_frames) delete frame;
}

// Builds the engine idle: no recording target, no timecode base (-1) and a start time that stands
// for none.
EngineCapture::EngineCapture()
    : m_nextFrameNumber(0),
      m_previewCounter(0),
      m_frameRate(30),
      m_storedDropCount(0),
      m_limit(0),
      m_startTime(kNoStartTime),
      m_framesWritten(0),
      m_timecodeBase(-1),
      m_lastWrittenFrame(0),
      m_previewMode(0),
      m_recordTarget(nullptr),
      m_dmaEvent(false, ""),
      m_modifyEvent0(false, ""),
      m_modifyEvent1(false, ""),
      m_writeEvent(false, ""),
      m_guiEvent(false, ""),
      m_writeRunning(false),
      m_modify0Running(false),
      m_modify1Running(false),
      m_dmaRunning(false),
      m_guiRunning(false),
      m_open(false),
      m_stopRequest(0),
      m_modifyThreadCount(1),
      m_imagesPerFrame(1),
      m_dmaArray(10),
      m_writeArray(8),
      m_scratchArray(8),
      m_guiArray(8) {
  SetId("EngineCapture");
  // Modify thread 0 works and thread 1 is off, which matches m_modifyThreadCount of 1, until Set
  // finds a format that wants both.
  m_modifyDisabled[0] = false;
  m_modifyDisabled[1] = true;
  for (CaptureFrameArray* array : {&m_dmaArray, &m_writeArray, &m_scratchArray, &m_guiArray}) {
    for (unsigned long long i = 0; i < array->Count(); ++i) {
      // Each frame gets one image and one sound block to begin with. UpdateImageCount later adds a
      // second image for devices that deliver two pictures per vertical.
      array->Frame(i)->AddData(new StreamsDataVideoImage, false);
      array->Frame(i)->AddData(new StreamsDataBlip, false);
    }
  }
  m_imageConv.Open();
  m_displayScale.Open();
  m_recordScale.Open();
  m_audioConv.Open();
}

EngineCapture::~EngineCapture() {
  Close();
  m_audioConv.Close();
  m_displayScale.Close();
  m_recordScale.Close();
  m_imageConv.Close();
  // Threads that outlived Close end at their next wake-up.
  for (VyxThread* thread : {&m_dmaThread, &m_modifyThread0, &m_modifyThread1, &m_writeThread, &m_guiThread})
    thread->Stop();
}

// Neighbours are found by connection number: 1 is the device and 2 the clip, while 6 is the screen
// in DisplayFrame and 7 the codec in CompressFrame and GetConversionSettings. The pointer is
// looked up at each use and can be null.
StreamsLib* EngineCapture::Device() { return QueryConnect(1); }
StreamsLib* EngineCapture::Clip() { return QueryConnect(2); }

// m_status has a lock of its own, taken last: command 12 calls this while it holds the engine
// lock. Code that holds the status lock must not reach for the engine lock, or the two orders
// could deadlock.
void EngineCapture::StatusSet(int key, long long value) {
  std::lock_guard<std::mutex> guard(m_statusLock);
  m_status.SetType(key, value);
}

void EngineCapture::StatusAdd(int key, long long amount) {
  std::lock_guard<std::mutex> guard(m_statusLock);
  m_status.AddType(key, amount);
}

// Reads under the same lock as the writers, so a value is not seen halfway through the reset that
// command 13 does.
long long EngineCapture::StatusGet(int key) {
  std::lock_guard<std::mutex> guard(m_statusLock);
  return m_status.QueryInt64(key);
}

// Tells Open whether threads of an earlier run are still there, and Close how long to go on
// waiting.
bool EngineCapture::AnyThreadRunning() const {
  return m_writeRunning || m_modify0Running || m_modify1Running || m_dmaRunning || m_guiRunning;
}

void EngineCapture::WaitForOldThreads() {
  // Threads an earlier Close left running end before new ones start.
  for (VyxThread* thread : {&m_dmaThread, &m_modifyThread0, &m_modifyThread1, &m_writeThread, &m_guiThread})
    thread->Stop();
}

// Brings the engine up in a fixed order: base class, leftovers of an earlier run, frame marks,
// threads, and last the device's start command. Answers 0 at once when already open and 7 without
// a device.
StreamsErr EngineCapture::Open() {
  if (m_open) return 0;
  StreamsErr result = StreamsLib::Open();
  if (result != 0) return result;
  StreamsLib* device = Device();
  if (device == nullptr) return 7;
  // Close gives up waiting after a while, so threads may still be running here. They are asked
  // again to end and woken, since a thread asleep on its event would not see the request.
  if (AnyThreadRunning()) {
    m_stopRequest = 1;
    for (VyxEvent* e : {&m_writeEvent, &m_dmaEvent, &m_guiEvent, &m_modifyEvent0, &m_modifyEvent1}) e->Signal();
  }
  WaitForOldThreads();
  // Cleared only after the old threads have ended; cleared earlier, an old thread could miss the
  // request and run on beside the new ones.
  m_stopRequest = 0;
  // Frames that an earlier run left claimed become free again. This has to come before the threads
  // start, while nobody else touches the marks.
  MarkAll(CaptureFrameUnused);
  // One row per thread. Both modify threads share an entry function and are told apart by the
  // number, 0 or 1, in their ThreadContext.
  struct Start {
    VyxThread* thread;
    VyxThreadFunction entry;
    void* context;
  };
  const Start starts[] = {
      {&m_dmaThread, &DoDMAEntry, this},
      {&m_writeThread, &DoWriteEntry, this},
      {&m_modifyThread0, &DoModifyEntry, new ThreadContext{0, this}},
      {&m_modifyThread1, &DoModifyEntry, new ThreadContext{1, this}},
      {&m_guiThread, &DoGUIEntry, this},
  };
  for (const Start& s : starts) {
    s.thread->Attach(s.entry, s.context);
    s.thread->SetPriority(VyxThreadPriority(2));
    s.thread->Start();
  }
  // The device is told to start once the threads that take its frames are running.
  StreamsDataControl start(StreamsDataControl::kCommand, 7);
  device->Write(start);
  StatusSet(StreamsDataFrameworkStatus::kEngineState, 3);
  m_open = true;
  return 0;
}

// Asks the threads to end, wakes them, waits for a limited time, then stops the device and closes
// the base class. A second call does nothing.
StreamsErr EngineCapture::Close() {
  if (!m_open) return 0;
  m_open = false;
  // The request is set before the events are signalled, so that a woken thread finds it.
  m_stopRequest = 1;
  for (VyxEvent* e : {&m_writeEvent, &m_dmaEvent, &m_guiEvent, &m_modifyEvent0, &m_modifyEvent1}) e->Signal();
  // At most 75 rounds of sleep, so that a stuck thread cannot hang the caller. Threads that are
  // still running then are dealt with by the next Open or by the destructor.
  for (int i = 0; i < 75 && AnyThreadRunning(); ++i) VyxTime::Sleep(1);
  if (StreamsLib* device = Device()) {
    StreamsDataControl stop(StreamsDataControl::kCommand, 12);
    device->Write(stop);
  }
  return StreamsLib::Close();
}

// Both conditions must hold: a 4K format and one of the five listed codes. Any other combination
// gets a single modify thread.
bool EngineCapture::IsMultithreadFormat(unsigned int fourcc, Vyx_VideoFormat format) {
  if (!VyxVideoFormat::QueryIs4K(format)) return false;
  for (const char* code : {"apch", "apcn", "apco", "apcs", "ap4h"})
    if (fourcc == StreamsFourccCode(code[0], code[1], code[2], code[3])) return true;
  return false;
}

// Takes either the media description of the clip to record or the framework settings; other data
// is refused with 3. For media, m_sourceMedia ends up describing the clip and m_targetMedia the
// pictures fed to the codec.
StreamsErr EngineCapture::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataMedia")) {
    VyxAutoLock guard(&m_mediaLock);
    m_sourceMedia.Copy(data, m_sourceMedia);
    m_targetMedia.Copy(data, m_targetMedia);
    StreamsDevice* device = dynamic_cast<StreamsDevice*>(Device());
    if (device == nullptr) return 3;
    Vyx_VideoFormat format = device->QueryVideoFormat();
    VyxVideoFormat descriptor(format);
    // Rounds to whole frames per second for CalcPreviewSkipRate: 29.97 becomes 30, 23.976 becomes
    // 24 and 59.94 becomes 60.
    m_frameRate = (long long)(descriptor.QueryFrameRateFps() + 0.5);
    // The field order comes from the device's current format and replaces the one in the data
    // passed in; ScaleFrame compares pictures with it.
    m_sourceMedia.SetType(StreamsDataMedia::kFieldOrder, (long long)descriptor.QueryInterlace());
    StreamsDataDevice record;
    device->Query(record);
    StreamsErr result = GetConversionSettings(record, m_sourceMedia, m_targetMedia) ? 0 : 3;
    // Read after GetConversionSettings, which may replace the video code in m_sourceMedia with its
    // primary form.
    long long count = IsMultithreadFormat(unsigned(m_sourceMedia.QueryInt64(StreamsDataMedia::kVideoFourcc)), format) ? 2 : 1;
    m_modifyThreadCount = count;
    m_modifyDisabled[0] = false;
    m_modifyDisabled[1] = count < 2;
    return result;
  }
  if (data.IsSameId("StreamsDataFramework")) {
    VyxAutoLock guard(&m_engineLock);
    StreamsErr result = m_framework.Set(data);
    // Kept apart as well, so that CalcPreviewSkipRate can read the mode without the engine lock.
    m_previewMode = m_framework.QueryInt64(StreamsDataFramework::kPreviewRate);
    return result;
  }
  return 3;
}

// Answers from the engine's own records, each under the lock its writers use. Other kinds of data
// get 3.
StreamsErr EngineCapture::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataFrameworkStatus")) {
    std::lock_guard<std::mutex> guard(m_statusLock);
    return m_status.Query(data);
  }
  if (data.IsSameId("StreamsDataFramework")) {
    VyxAutoLock guard(&m_engineLock);
    return m_framework.Query(data);
  }
  return 3;
}

// Adds or removes images until the frame holds m_imagesPerFrame of them. The frame must be free or
// held by the caller, since a stage that is using it may have pointers to its images.
void EngineCapture::UpdateImageCount(StreamsDataFrame* frame) {
  unsigned int wanted = unsigned(m_imagesPerFrame.load());
  // A failed add leaves the loop; without the break the count would stay short and the loop would
  // not end.
  while (frame->QueryDataCount("StreamsDataVideoImage") < wanted)
    if (frame->AddData(new StreamsDataVideoImage, false) != 0) break;
  while (frame->QueryDataCount("StreamsDataVideoImage") > wanted) frame->RemoveData("StreamsDataVideoImage");
}

void EngineCapture::ResetImageCountPerFrame(CaptureFrameArray& array) {
  // Frames a thread holds or that wait for the next stage change when they
  // are next released.
  VyxAutoLock guard(array.Lock());
  for (unsigned long long i = 0; i < array.Count(); ++i)
    if (array.Frame(i)->QueryFrameUser() == CaptureFrameUnused) UpdateImageCount(array.Frame(i));
}

// A stored count of zero makes CheckForDroppedFrames take the device's next count as its new
// starting point.
void EngineCapture::ResetDroppedFrameCounter() {
  m_previewCounter = 0;
  m_storedDropCount = 0;
}

// Handles two control commands itself: 13 starts a recording and 12 ends it. Data that is not a
// control goes to the base class, and other commands are refused with 3.
StreamsErr EngineCapture::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataControl")) return StreamsLib::Write(data);
  long long command = data.QueryInt64(StreamsDataControl::kCommand);
  if (command == 13) {
    VyxAutoLock guard(&m_engineLock);
    StreamsDevice* device = dynamic_cast<StreamsDevice*>(Device());
    StreamsLib* clip = Clip();
    if (Device() == nullptr || clip == nullptr) return 3;
    StreamsDataMedia media;
    // The media itself is not used further; a clip that cannot answer the query stops the
    // recording here, before any state has changed.
    StreamsErr result = clip->Query(media);
    if (result != 0) return result;
    m_limit = data.QueryInt64(StreamsDataControl::kCount);
    m_startTime = data.QueryInt64(StreamsDataControl::kHostTime);
    m_framesWritten = 0;
    m_timecodeBase = data.QueryInt64(StreamsDataControl::kValue);
    m_timecodeDropFrame = data.QueryInt64(StreamsDataControl::kCarried9) != 0;  // the base's form: 1 drop-frame
    m_lastWrittenFrame = 0;
    m_previewMode = data.QueryInt64(StreamsDataControl::kPreviewRate);
    if (m_limit <= 0) m_limit = kNoLimit;
    if (m_startTime <= 0) m_startTime = 0;
    // Two pictures per vertical mean two images in each frame; any other count, or a device that
    // is no StreamsDevice, means one.
    unsigned int perVertical = device != nullptr ? device->QueryFramesPerVertical() : 1;
    ResetDroppedFrameCounter();
    // The device's counter is not reset per recording, so its value now is remembered. With 12 at
    // the start and 15 at the stop, command 12 reports 3.
    m_dropBaseline = GetFramesDroppedCount();
    m_imagesPerFrame = perVertical == 2 ? 2 : 1;
    for (CaptureFrameArray* array : {&m_dmaArray, &m_guiArray, &m_scratchArray, &m_writeArray})
      ResetImageCountPerFrame(*array);
    {
      std::lock_guard<std::mutex> status(m_statusLock);
      // Clears the previous recording's status, including its device-dropped count, which stays
      // readable until this point.
      m_status.ResetAllTypes();
      m_status.SetType(StreamsDataFrameworkStatus::kEngineState, 2LL);
    }
    // Set last: ModifyFrame and CheckForDroppedFrames take a target that is not null as the sign
    // that recording is on, and by then the limit, counters and status must be those of the new
    // recording.
    m_recordTarget = clip;
    return 0;
  }
  if (command == 12) {
    // Taken before the engine lock, so whoever holds the write lock is done before the target is
    // cleared below. Keep this order wherever both locks are needed.
    std::lock_guard<std::mutex> inFlight(m_writeLock);
    VyxAutoLock guard(&m_engineLock);
    m_limit = 0;
    m_startTime = kNoStartTime;
    m_framesWritten = 0;
    m_timecodeBase = -1;
    m_lastWrittenFrame = 0;
    // Only a recording that really started sets the count. A second stop finds no target and
    // leaves the reported value as it was.
    if (m_recordTarget.load() != nullptr && m_dropBaseline >= 0) {
      // What the device itself lost, however many frames each drop event took.
      const long long dropped = GetFramesDroppedCount() - m_dropBaseline;
      // Clamped because GetFramesDroppedCount answers 0 when the device is gone or does not reply:
      // a baseline of 12 would then give -12.
      StatusSet(CaptureStatusDeviceDropped, dropped > 0 ? dropped : 0);
    }
    m_dropBaseline = -1;
    m_recordTarget = nullptr;
    ResetDroppedFrameCounter();
    return 0;
  }
  return 3;
}

StreamsErr EngineCapture::Read(StreamsData& data) {
  if (data.IsSameId("StreamsDataVideoImage")) return 3;
  return StreamsLib::Write(data);
}

namespace {

// Asks for large pages over the whole 2 MB pages of a block, so that the
// first writes to a new frame's memory fault a dozen times, not thousands.
void AdviseLargePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t page = uintptr_t(2) << 20;
  // The start is rounded up and the end down to 2 MB. A block of 8 MB starting at address 3 MB
  // gives 4 MB to 10 MB, so 6 MB are advised; a block without a whole 2 MB page inside gives
  // nothing.
  const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
  // This is advice only, so the result is not looked at: if the kernel declines, the memory works
  // with ordinary pages.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

// Grows an image's picture memory to bytes (memory that is large enough is
// kept); new memory is asked for large pages before anything touches it.
// The new memory, or null when the image kept its own or could not grow.
void* GrowPicture(StreamsDataVideoImage& image, long long bytes) {
  if (image.QueryInt64(StreamsDataVideoImage::kBufferSize) >= bytes) return nullptr;
  // The address is compared before and after, since a larger size alone does not prove that there
  // is new, untouched memory.
  void* before = image.QueryPointer(StreamsDataVideoImage::kPictureAddress);
  if (image.SetType(StreamsDataVideoImage::kBufferSize, bytes) != 0) return nullptr;
  void* memory = image.QueryPointer(StreamsDataVideoImage::kPictureAddress);
  if (memory == nullptr || memory == before) return nullptr;
  AdviseLargePages(memory, size_t(bytes));
  return memory;
}

}  // namespace

// Reads one frame from the device and gives it the next number. A failed read uses up no number,
// so the numbers of good frames have no gaps.
StreamsErr EngineCapture::DMAFrame(StreamsDataFrame& frame) {
  StreamsLib* device = Device();
  if (device == nullptr) return 7;
  // A frame's picture memory is grown to the last picture's size before the
  // device fills it (the read keeps memory that is large enough), and
  // large pictures' memory is asked for large pages.
  StreamsDataVideoImage* image = static_cast<StreamsDataVideoImage*>(frame.QueryDataByType("StreamsDataVideoImage", 0));
  const long long bytes = m_dmaPictureBytes.load();
  // Pictures under 8 MB are left to the device's read. 1920 x 1080 at 2 bytes per pixel is about
  // 4.1 million bytes and stays below, 3840 x 2160 is about 16.6 million and is grown here. Before
  // the first picture the size is not known yet and nothing is grown.
  if (image != nullptr && bytes >= (8LL << 20)) GrowPicture(*image, bytes);
  StreamsErr result = device->Read(frame);
  if (result == 0) {
    frame.SetFrameNumber(m_nextFrameNumber++);
    // Remembered for the next frames and for PrepareSpareFrame, which sizes unused frames by it.
    if (image != nullptr) m_dmaPictureBytes.store(image->QueryInt64(StreamsDataVideoImage::kBufferSize));
  }
  return result;
}

// Readies at most one free frame per call for large pictures, and answers true when it handled
// one, so a caller can repeat it until false. It stays out of the way while a recording runs.
bool EngineCapture::PrepareSpareFrame() {
  const long long bytes = m_dmaPictureBytes.load();
  if (bytes < (8LL << 20) || m_recordTarget.load() != nullptr) return false;
  for (CaptureFrameArray* array : {&m_dmaArray, &m_guiArray, &m_writeArray}) {
    StreamsDataFrame* spare = nullptr;
    StreamsDataVideoImage* image = nullptr;
    {
      // The array's lock covers only the search and the claim. Growing and filling many megabytes
      // under it would hold up the stages that want a frame.
      VyxAutoLock guard(array->Lock());
      for (unsigned long long i = 0; i < array->Count() && spare == nullptr; ++i) {
        StreamsDataFrame* frame = array->Frame(i);
        if (frame->QueryFrameUser() != CaptureFrameUnused) continue;
        // A frame no stage has used yet holds no image.
        UpdateImageCount(frame);
        image = static_cast<StreamsDataVideoImage*>(frame->QueryDataByType("StreamsDataVideoImage", 0));
        if (image == nullptr || image->QueryInt64(StreamsDataVideoImage::kBufferSize) >= bytes) continue;
        // The mark claims the frame: other searches for an unused frame pass it by while its
        // memory is being grown.
        frame->SetFrameUser(CaptureFrameLocked);
        spare = frame;
      }
    }
    if (spare == nullptr) continue;
    // New memory is filled once here, not by the device's first read.
    if (void* memory = GrowPicture(*image, bytes)) std::memset(memory, 0, size_t(bytes));
    // Gives the frame back; without this it would stay locked and the array would be one frame
    // short.
    MarkFrame(spare, array->Lock(), CaptureFrameUnused);
    return true;
  }
  return false;
}

// Passes the frame to the clip. With two pictures per vertical the device's number counts pairs,
// so number 7 becomes 14 for the first image and 15 for the second. The number is changed in the
// frame itself, so a frame must come through here once: a second pass would make 14 into 28.
StreamsErr EngineCapture::WriteFrame(StreamsDataFrame& frame) {
  StreamsLib* clip = Clip();
  if (clip == nullptr) return 3;
  StreamsDataVideoImage* first = FirstImage(frame);
  if (first != nullptr && first->QueryInt64(StreamsDataVideoImage::kFramesPerVertical) == 2) {
    long long number = first->QueryInt64(StreamsDataVideoImage::kFrameNumber) * 2;
    first->SetType(StreamsDataVideoImage::kFrameNumber, number);
    if (StreamsData* second = frame.QueryDataByType("StreamsDataVideoImage", 1)) second->SetType(StreamsDataVideoImage::kFrameNumber, number + 1);
  }
  return clip->Write(frame);
}

StreamsErr EngineCapture::WaitForVertical() {
  StreamsLib* device = Device();
  if (device == nullptr) return 7;
  StreamsDataControl wait(StreamsDataControl::kCommand, 21);
  return device->Write(wait);
}

// The device's running total. Zero stands for no drops as well as for no device or a failed query,
// so callers that subtract must expect a smaller value than before.
long long EngineCapture::GetFramesDroppedCount() {
  StreamsLib* device = Device();
  if (device == nullptr) return 0;
  StreamsDataDevice record;
  if (device->Query(record) != 0) return 0;
  return record.QueryInt64(StreamsDataDevice::kFramesDropped);
}

// Tells whether the device's drop count has changed since the last call. After a reset the first
// count that is not zero becomes the starting point and gives false: counts of 5, 5 and 8 give
// false, false and true.
bool EngineCapture::CheckForDroppedFrames() {
  if (m_recordTarget.load() == nullptr) return false;
  long long count = GetFramesDroppedCount();
  long long stored = m_storedDropCount.load();
  // A failed exchange puts the current value into stored, so the next round decides again with
  // what another thread wrote. Of several callers that see the same change, one gets true.
  for (;;) {
    if (stored == 0) {
      if (m_storedDropCount.compare_exchange_weak(stored, count)) return false;
    } else if (count != stored) {
      if (m_storedDropCount.compare_exchange_weak(stored, count)) return true;
    } else {
      return false;
    }
  }
}

// Turns the preview mode into a divisor, where 1 stands for every frame. Modes outside 0 to 3 are
// clamped to the nearest one.
long long EngineCapture::CalcPreviewSkipRate() {
  long long mode = m_previewMode.load();
  mode = mode < 0 ? 0 : (mode > 3 ? 3 : mode);
  long long rate = m_frameRate.load();
  long long skip = 1;
  switch (mode) {
    case 0:
      // Up to 30 frames per second each one is shown. Above that the preview is thinned: at 60, a
      // picture 720 lines high gives 2, so 30 a second, and one 1080 lines high gives 4, so 15 a
      // second.
      if (rate <= 30) {
        skip = 1;
      } else {
        VyxAutoLock guard(&m_mediaLock);
        skip = m_sourceMedia.QueryInt64(StreamsDataMedia::kHeight) > 720 ? 4 : 2;
      }
      break;
    case 1:
      // About two pictures a second: 30 gives 15, and 25 gives 12 by whole-number division.
      skip = rate / 2;
      break;
    case 2:
      skip = rate;
      break;
    default:
      // The largest 32-bit divisor, which in practice leaves the preview without new frames.
      skip = 2147483647;
      break;
  }
  // A rate that would give no divisor shows every frame.
  return skip < 1 ? 1 : skip;
}

// ---- frame processing ----

StreamsErr EngineCapture::ModifyFrame(StreamsDataMedia& source, StreamsDataMedia& target, StreamsDataFrame& frame,
                                      StreamsDataFrame& work0, StreamsDataFrame& work1, StreamsDataFrame& work2,
                                      int& index) {
  index = 0;
  // Nothing is being recorded, so there is nothing to prepare; the caller gets 15 with index 0.
  if (m_recordTarget.load() == nullptr) return 15;
  long long number = frame.QueryFrameNumber();
  // A recording of the sound alone skips the picture steps and converts the sound in place.
  if (unsigned(source.QueryInt64(StreamsDataMedia::kVideoFourcc)) == kNoVideo) return Device() != nullptr ? ConvertAudio(source, frame, frame, 0) : 0;
  StreamsDataFrame* current = &frame;
  StreamsErr result = ScaleFrame(source, frame, work0);
  if (result == 0) {
    current = &work0;
    index = 1;
  }
  // 15 means the step was not needed, so the next one works on the same picture. A real error
  // skips the remaining picture steps.
  if (result == 0 || result == 15) {
    result = ConvertFrame(source, target, *current, work1);
    if (result == 0) {
      current = &work1;
      index = 2;
    }
    if (result == 0 || result == 15) {
      // Set on whichever image reached this point, since that is the one CompressFrame gives to
      // the codec.
      if (StreamsDataVideoImage* image = FirstImage(*current)) image->SetType(StreamsDataVideoImage::kThreadHint, m_modifyThreadCount.load());
      result = CompressFrame(source, *current, work2);
      if (result == 0) {
        index = 3;
        current = &work2;
      }
      // An uncompressed clip needs no compression, so a skipped last step counts as success.
      if (result == 15) result = 0;
    }
  }
  // A work frame still carries the number of its last use; the result must carry the number of the
  // frame it was made from.
  current->SetFrameNumber(number);
  if (Device() == nullptr) return result;
  return ConvertAudio(source, frame, *current, result);
}

// Converts from the device's sound format to the clip's, into current or, when both are the same
// frame, in place. The caller must have checked that there is a device. A picture error wins over
// the sound's result, but the sound is converted either way.
StreamsErr EngineCapture::ConvertAudio(StreamsDataMedia& source, StreamsDataFrame& frame, StreamsDataFrame& current,
                                       StreamsErr imageResult) {
  VyxAudioBase clipFormat = source.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  StreamsDataDeviceFeatures features;
  Device()->Query(features);
  VyxAudioBase deviceFormat = features.QueryAudioBase(StreamsDataDeviceFeatures::kAudioFormat);
  // The clip's sound follows the device in being interleaved or not, so the conversion does not
  // have to change that layout.
  if (clipFormat.GetInterleaved() != deviceFormat.GetInterleaved())
    clipFormat.SetInterleaved(deviceFormat.GetInterleaved());
  StreamsDataBlip* in = FirstBlip(frame);
  StreamsErr audio = 3;
  if (in != nullptr) {
    if (&current != &frame) {
      StreamsDataBlip* out = FirstBlip(current);
      in->SetType(StreamsDataBlip::kAudioFormat, deviceFormat);
      if (out != nullptr) {
        out->SetType(StreamsDataBlip::kAudioFormat, clipFormat);
        audio = m_audioConv.Do(*in, *out);
      }
      in->SetType(StreamsDataBlip::kAudioFormat, clipFormat);
    } else {
      // In place, the result goes to a temporary block first, because the converter would
      // otherwise read samples it has already overwritten.
      StreamsDataBlip temporary;
      in->SetType(StreamsDataBlip::kAudioFormat, deviceFormat);
      temporary.SetType(StreamsDataBlip::kAudioFormat, clipFormat);
      audio = m_audioConv.Do(*in, temporary);
      in->SetType(StreamsDataBlip::kAudioFormat, clipFormat);
      if (audio == 0) {
        long long bytes = temporary.QueryInt64(StreamsDataBlip::kDataSize);
        // The size is set before the sample address is asked for, so that the copy goes to the
        // memory that belongs to the new size.
        in->SetType(StreamsDataBlip::kDataSize, bytes);
        void* to = in->QueryPointer(StreamsDataBlip::kSampleAddress);
        void* from = temporary.QueryPointer(StreamsDataBlip::kSampleAddress);
        if (to != nullptr && from != nullptr && bytes > 0) std::memcpy(to, from, size_t(bytes));
      }
    }
  }
  // A clip without sound channels has nothing to convert, so a failure or a missing sound block
  // does not count.
  if (audio != 0 && clipFormat.GetChannelCount() == 0) audio = 0;
  return imageResult == 0 ? audio : imageResult;
}

// Fits the picture to the clip's size by centring it, not by stretching. 1280 x 720 in a 1920 x
// 1080 clip gets left 320 and top 180, so the rectangle runs from 320, 180 to 1600, 900. A picture
// larger than the clip gets negative offsets.
StreamsErr EngineCapture::ScaleFrame(StreamsDataMedia& source, StreamsDataFrame& frame, StreamsDataFrame& out) {
  StreamsDataVideoImage* in = FirstImage(frame);
  StreamsDataVideoImage* image = FirstImage(out);
  if (in == nullptr || image == nullptr) return 4;
  long long w = in->QueryInt64(StreamsDataVideoImage::kWidth), h = in->QueryInt64(StreamsDataVideoImage::kHeight), f = in->QueryInt64(StreamsDataVideoImage::kFieldOrder);
  long long mw = source.QueryInt64(StreamsDataMedia::kWidth), mh = source.QueryInt64(StreamsDataMedia::kHeight), mf = source.QueryInt64(StreamsDataMedia::kFieldOrder);
  if (mw == 0 || mh == 0) return 4;
  // A field order of 0 on either side matches any other, so it does not force a pass through the
  // scaler.
  if (w == mw && h == mh && (f == mf || f == 0 || mf == 0)) return 15;
  int left = int((mw - w) / 2), top = int((mh - h) / 2);
  StreamsDataScale scale;
  scale.SetType(StreamsDataScale::kKeepFieldOrder, 1LL);
  scale.SetType(StreamsDataScale::kKeepBottomUp, 1LL);
  scale.SetType(StreamsDataScale::kUseSourceRect, 0LL);
  scale.SetType(StreamsDataScale::kUseDestinationRect, 1LL);
  scale.SetType(StreamsDataScale::kDestinationRect, StreamsRect(left, top, left + int(w), top + int(h)));
  image->SetType(StreamsDataVideoImage::kWidth, mw);
  image->SetType(StreamsDataVideoImage::kHeight, mh);
  image->SetType(StreamsDataVideoImage::kFieldOrder, mf);
  // The scaler keeps its settings between Set and Do, so both calls must happen under one lock;
  // otherwise another thread's rectangle could be used for this picture.
  std::lock_guard<std::mutex> guard(m_recordScaleLock);
  m_recordScale.Set(scale);
  return m_recordScale.Do(*in, *image);
}

// Brings the picture to the pixel format the next step needs: the clip's own when it is
// uncompressed, else the codec input that GetConversionSettings stored in target. A picture
// already in that format gives 15.
StreamsErr EngineCapture::ConvertFrame(StreamsDataMedia& source, StreamsDataMedia& target, StreamsDataFrame& frame,
                                       StreamsDataFrame& out) {
  unsigned int clipCode = unsigned(source.QueryInt64(StreamsDataMedia::kVideoFourcc));
  unsigned int code = IsUncompressedVideo(clipCode) ? clipCode : unsigned(target.QueryInt64(StreamsDataMedia::kVideoFourcc));
  StreamsDataVideoImage* in = FirstImage(frame);
  StreamsDataVideoImage* image = FirstImage(out);
  if (in == nullptr || image == nullptr) return 4;
  if (unsigned(in->QueryInt64(StreamsDataVideoImage::kFourcc)) == code) return 15;
  image->SetType(StreamsDataVideoImage::kFourcc, (long long)code);
  return m_imageConv.Do(*in, *image);
}

// Lets the codec on connection 7 turn the picture into the clip's code. Uncompressed clips give
// 15.
StreamsErr EngineCapture::CompressFrame(StreamsDataMedia& source, StreamsDataFrame& frame, StreamsDataFrame& out) {
  unsigned int clipCode = unsigned(source.QueryInt64(StreamsDataMedia::kVideoFourcc));
  if (IsUncompressedVideo(clipCode)) return 15;
  StreamsDataVideoImage* in = FirstImage(frame);
  StreamsDataVideoImage* image = FirstImage(out);
  if (in == nullptr || image == nullptr) return 4;
  image->SetType(StreamsDataVideoImage::kFourcc, (long long)clipCode);
  long long alternative = source.QueryInt64(StreamsDataMedia::kCodecFourcc);
  // The media's separate codec code, when there is one, takes the place of the clip code;
  // GetConversionSettings searches with the same preference, so both must stay alike.
  if (alternative != 0) image->SetType(StreamsDataVideoImage::kFourcc, alternative);
  StreamsLib* pack = QueryConnect(7);
  if (pack == nullptr) return 3;
  return pack->Do(*in, *image);
}

// Chooses what the codec is to be fed and writes it to target; false means that no codec or no
// fitting entry was found. An uncompressed clip needs no codec: target takes the clip's size, and
// both media get the primary form of its code.
bool EngineCapture::GetConversionSettings(StreamsDataDevice& device, StreamsDataMedia& source,
                                          StreamsDataMedia& target) {
  unsigned int devicePixel = StreamsFourcc(Vyx_PixelFormat(device.QueryInt64(StreamsDataDevice::kPixelFormat))).Query();
  unsigned int clipCode = unsigned(source.QueryInt64(StreamsDataMedia::kVideoFourcc));
  long long width = source.QueryInt64(StreamsDataMedia::kWidth), height = source.QueryInt64(StreamsDataMedia::kHeight);
  if (clipCode == kNoVideo) return true;
  if (IsUncompressedVideo(clipCode)) {
    target.SetType(StreamsDataMedia::kWidth, width);
    target.SetType(StreamsDataMedia::kHeight, height);
    unsigned int primary = StreamsFourcc(clipCode).QueryPrimary();
    target.SetType(StreamsDataMedia::kVideoFourcc, (long long)primary);
    source.SetType(StreamsDataMedia::kVideoFourcc, (long long)primary);
    return true;
  }
  StreamsLib* pack = QueryConnect(7);
  if (pack == nullptr) return false;
  StreamsDataCodecFeatures caps;
  pack->Query(caps);
  long long alternative = source.QueryInt64(StreamsDataMedia::kCodecFourcc);
  unsigned int wanted = alternative != 0 ? unsigned(alternative) : clipCode;
  long long count = caps.QueryInt64(StreamsDataCodecFeatures::kEntryCount);
  long long found = -1;
  for (long long i = 0; i < count; ++i) {
    long long cw = 0, ch = 0, codec = 0, input = 0;
    caps.QueryType(StreamsDataCodecFeatures::kWidth, cw, unsigned(i));
    caps.QueryType(StreamsDataCodecFeatures::kHeight, ch, unsigned(i));
    caps.QueryType(StreamsDataCodecFeatures::kDestinationFourcc, codec, unsigned(i));
    caps.QueryType(StreamsDataCodecFeatures::kSourceFourcc, input, unsigned(i));
    // Zero, in the entry or in the media, fits any size.
    if (cw != 0 && width != 0 && cw != width) continue;
    if (ch != 0 && height != 0 && ch != height) continue;
    if (unsigned(codec) != wanted) continue;
    // An entry that takes the device's own pixel format wins at once, as it saves a conversion.
    // Otherwise the first fitting entry is kept: if entries 2 and 5 fit and 5 takes the device's
    // format, 5 is chosen; if neither does, 2.
    if (unsigned(input) == devicePixel) {
      found = i;
      break;
    }
    if (found < 0) found = i;
  }
  if (found < 0) return false;
  long long input = 0, cw = 0, ch = 0, fw = 0, fh = 0;
  caps.QueryType(StreamsDataCodecFeatures::kSourceFourcc, input, unsigned(found));
  caps.QueryType(StreamsDataCodecFeatures::kWidth, cw, unsigned(found));
  caps.QueryType(StreamsDataCodecFeatures::kHeight, ch, unsigned(found));
  caps.QueryType(StreamsDataCodecFeatures::kRasterWidth, fw, unsigned(found));
  caps.QueryType(StreamsDataCodecFeatures::kRasterHeight, fh, unsigned(found));
  // A scaled pixel format is looked for only when the entry's raster height is the clip's;
  // otherwise the entry's own input format stands.
  if (height == fh) {
    Vyx_PixelFormat primary = Vyx_PixelFormat(0), scaled = Vyx_PixelFormat(0);
    int deviceWidth = VyxVideoFormat(Vyx_VideoFormat(device.QueryInt64(StreamsDataDevice::kVideoFormat))).QueryWidth();
    if (VyxPixelFormat::QueryIsScalable(uint32_t(cw), uint32_t(deviceWidth), uint32_t(fw), uint32_t(cw), &primary,
                                        &scaled))
      input = StreamsFourcc(scaled).Query();
  }
  // An entry for any size says nothing about the picture, so the clip's own width is used, and
  // likewise the height below.
  if (cw == 0) cw = width;
  if (ch == 0) ch = height;
  target.SetType(StreamsDataMedia::kWidth, cw);
  target.SetType(StreamsDataMedia::kHeight, ch);
  target.SetType(StreamsDataMedia::kVideoFourcc, input);
  return true;
}

// Shows the frame's first image, fitted to the window, together with its sound. Without a screen
// it answers 0, so a missing preview is no error.
StreamsErr EngineCapture::DisplayFrame(StreamsDataFrame& frame, StreamsDataFrame& work1, StreamsDataFrame& work2) {
  StreamsLib* screen = QueryConnect(6);
  if (screen == nullptr) return 0;
  StreamsDataWindow window;
  screen->Query(window);
  StreamsDataVideoImage* first = FirstImage(frame);
  StreamsDataFrame local;
  // The image still belongs to frame. It is added with true, unlike the new objects in the
  // constructor, and local is only a wrapper for this call.
  if (first != nullptr) local.AddData(first, true);
  int index = 0;
  StreamsErr result = BuildScaled(local, work1, work2, index, unsigned(window.QueryInt64(StreamsDataWindow::kFourcc)),
                                  unsigned(window.QueryInt64(StreamsDataWindow::kWidth)), unsigned(window.QueryInt64(StreamsDataWindow::kHeight)));
  if (result != 0) return result;
  StreamsDataFrame* frames[] = {&local, &work1, &work2};
  StreamsDataVideoImage* image = FirstImage(*frames[index < 0 || index > 2 ? 0 : index]);
  StreamsDataFrame shown;
  if (image == nullptr) return 0;
  shown.AddData(image, true);
  if (StreamsDataBlip* blip = FirstBlip(frame)) shown.AddData(blip, true);
  return screen->Write(shown);
}

// Makes a picture for the window in at most two steps, scaling and conversion, going from
// images[0] to images[1] to images[2]. index names the image that holds the result and stays 0
// when the picture already fits.
StreamsErr EngineCapture::BuildScaled(StreamsDataFrame& frame, StreamsDataFrame& work1, StreamsDataFrame& work2,
                                      int& index, unsigned int fourcc, unsigned int width, unsigned int height) {
  index = 0;
  StreamsDataVideoImage* images[] = {FirstImage(frame), FirstImage(work1), FirstImage(work2)};
  if (images[0] == nullptr || images[1] == nullptr || images[2] == nullptr) return 4;
  unsigned int code = unsigned(images[0]->QueryInt64(StreamsDataVideoImage::kFourcc));
  StreamsFourcc source(code);
  bool convert = source.QueryPrimary() != StreamsFourcc(fourcc).QueryPrimary();
  int w = images[0]->QueryInt32(StreamsDataVideoImage::kWidth), h = images[0]->QueryInt32(StreamsDataVideoImage::kHeight);
  int fullWidth = VyxPixelFormat::QueryFullScaleWidth(w, h);
  bool scale = !(unsigned(fullWidth) == width && unsigned(h) == height);
  unsigned int bytesPerPixel = source.QueryBufferSize(1);
  // The order depends on the source: YUY2 and 8-bit formats of 3 or 4 whole bytes per pixel are
  // scaled before conversion, others are converted first and scaled afterwards.
  bool scaleFirst = source.QueryPrimary() == StreamsFourccCode('Y', 'U', 'Y', '2') ||
                    (source.QueryBitsPerComponent() == 8 && source.QueryBitsPerSample() / 8 == bytesPerPixel &&
                     (bytesPerPixel == 3 || bytesPerPixel == 4));
  long long outWidth = width, outHeight = height;
  if (scale && h > 0 && height > 0) {
    double fw = fullWidth, fh = h;
    // Keeps the picture's shape inside the window. A full width of 1920 and height of 1080 in an
    // 800 x 800 window becomes 800 x 450; 1080 x 1920 becomes 450 x 800.
    if (fw / fh > double(width) / double(height)) {
      outWidth = width;
      outHeight = std::llround(fh * double(width) / fw);
    } else {
      outHeight = height;
      outWidth = std::llround(fw * double(height) / fh);
    }
    StreamsDataScale settings;
    settings.SetType(StreamsDataScale::kKeepFieldOrder, 1LL);
    settings.SetType(StreamsDataScale::kKeepBottomUp, 1LL);
    settings.SetType(StreamsDataScale::kByField, 1LL);
    m_displayScale.Set(settings);
  }
  bool desktop;
  {
    // Set changes m_framework under this lock. It is held just for the read, not through the
    // scaling.
    VyxAutoLock guard(&m_engineLock);
    desktop = m_framework.QueryBool(StreamsDataFramework::kDesktopVideo);
  }
  if (!desktop) {
    MakeDummyBGRA(*images[0], unsigned(outWidth), unsigned(outHeight), *images[1]);
    index = 1;
    return 0;
  }
  auto scaleStep = [&]() {
    StreamsDataVideoImage* to = images[index + 1];
    to->SetType(StreamsDataVideoImage::kFourcc, (long long)fourcc);
    to->SetType(StreamsDataVideoImage::kWidth, outWidth);
    to->SetType(StreamsDataVideoImage::kHeight, outHeight);
    m_displayScale.Do(*images[index], *to);
    ++index;
  };
  if (scale && scaleFirst) scaleStep();
  // The test on index keeps index + 1 inside the three images.
  if (convert && index < 2) {
    images[index + 1]->SetType(StreamsDataVideoImage::kFourcc, (long long)fourcc);
    m_imageConv.Do(*images[index], *images[index + 1]);
    ++index;
  }
  if (scale && !scaleFirst && index < 2) scaleStep();
  return 0;
}

// Describes a BGRA picture of the given size without copying any pixels. At 4 bytes per pixel, 800
// x 450 has rows of 3200 bytes and a buffer of 1440000.
StreamsErr EngineCapture::MakeDummyBGRA(StreamsData& source, unsigned int width, unsigned int height,
                                        StreamsData& destination) {
  if (!source.IsSameId("StreamsDataVideoImage") || !destination.IsSameId("StreamsDataVideoImage")) return 3;
  destination.SetType(StreamsDataVideoImage::kFourcc, (long long)kBGRA);
  destination.SetType(StreamsDataVideoImage::kWidth, (long long)width);
  destination.SetType(StreamsDataVideoImage::kHeight, (long long)height);
  destination.SetType(StreamsDataVideoImage::kRowBytes, (long long)width * 4);
  // The width is widened first, so the whole product is worked out in 64 bits.
  destination.SetType(StreamsDataVideoImage::kBufferSize, (long long)width * height * 4);
  for (int key : {StreamsDataVideoImage::kFieldOrder, StreamsDataVideoImage::kBottomUp,
                  StreamsDataVideoImage::kFrameNumber, StreamsDataVideoImage::kTimecode})
    destination.SetType(key, source.QueryInt64(key));
  destination.SetType(StreamsDataVideoImage::kTimeBase, source.QueryTimeBase(StreamsDataVideoImage::kTimeBase));
  for (int key : {StreamsDataVideoImage::kTimeStamp, StreamsDataVideoImage::kDropFrame})
    destination.SetType(key, source.QueryInt64(key));
  destination.SetType(StreamsDataVideoImage::kAspectRect, source.QueryRect(StreamsDataVideoImage::kAspectRect));
  return 0;
}

// ---- diagnostics ----

void EngineCapture::DumpImage(StreamsData* image) {
  if (image == nullptr) return;
  FILE* file = std::fopen("/tmp/enginecapture_image.raw", "w");
  if (file == nullptr) return;
  long long size = image->QueryInt64(StreamsDataVideoImage::kBufferSize);
  const void* pixels = image->QueryPointer(StreamsDataVideoImage::kPictureAddress);
  if (pixels != nullptr && size > 0) std::fwrite(pixels, 1, size_t(size), file);
  std::fclose(file);
}

void EngineCapture::DumpFrameImage(StreamsDataFrame* frame) {
  if (frame != nullptr) DumpImage(FirstImage(*frame));
}

// The size of the first image's picture memory; a null frame and a frame without an image both
// give 0.
long long EngineCapture::GetImageSize(StreamsDataFrame* frame) {
  StreamsDataVideoImage* image = frame != nullptr ? FirstImage(*frame) : nullptr;
  return image != nullptr ? image->QueryInt64(StreamsDataVideoImage::kBufferSize) : 0;
}

// Does nothing but answer its flag.
bool EngineWriteState(StreamsDataFrame*, bool flag, long long, long long) { return flag; }
