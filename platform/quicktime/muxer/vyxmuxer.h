// The muxer component 'muxr'/'PlmX'/'VyxV': the in-process object that owns
// the output stream of one simulated device, on the device SDK. Its reference
// constant is the Muxer object. Frames go out by a frame thread that raises
// event 2 (a frame wanted) and 3 (a frame done) at the output's vertical
// interrupts; ReturnFrame copies the pixels of a filled frame into the
// playout ring. Time is counted in thousandths of a frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clogproducer.h"
#include "vyxqttime.h"
#include "zkr4types.h"

class CZKR4Card;

namespace QLW {
namespace Brisa {
class Settings;
}
namespace Mux {
namespace Brisa {

// Bytes of the decompress record the video output copies into each frame.
const size_t kFrameUserRecordSize = 696;

class FrameOut {
public:
  uint32_t* GetInfo() { return info; }
  void SetTime(const TimeRecord& t) { time = t; }
  uint8_t* GetUserRecord() { return user; }

  uint32_t info[16] = {};  // word 1 pixel format, word 10 repeat count
  uint32_t sequence = 0;
  uint8_t flags[5] = {};   // DVCPro HD, Qrez, HDV, half size, ProRes
  uint32_t state = 0;      // 0 none, 1 hold, 2 immediate, 3 scheduled
  TimeRecord time = {0, 0, nullptr};
  alignas(8) uint8_t user[kFrameUserRecordSize] = {};
};

// refcon, event (2 wanted, 3 done), frame.
typedef int32_t (*FrameCallback)(void* refcon, uint32_t event, void* frame);

// The seven words of a graphic-keyer download after its version.
struct DSKGraphicRecord {
  uint32_t pixelFormat, width, height, rowBytes, hOffset, vOffset, premultiplied;
};

// What the muxer kept of one frame handed to it (for tests and tools).
struct FrameLog {
  uint32_t sequence;
  uint32_t state;
  uint32_t pixelFormat;
  uint32_t repeatCount;
  uint8_t flags[5];
  TimeRecord time;
  uint64_t interrupt;            // output vertical interrupt it went out at
  bool transferred;              // copied into the playout ring
  std::vector<uint8_t> user;     // the record copy
  std::vector<uint8_t> pixels;   // the frame bytes, when recording (always for ProRes)
};

enum MuxerCapability {
  kCapDVCProHDSqueeze,
  kCapQrezExpansion,
  kCapHDVSqueeze,
  kCapSourceGeometry,
  kCapProRes,
  kCapARGB,
  kCapRGB10,
  kCapDSK,
  kCapUnalignedSource,
  kCapGraphicDSK,
  kCapProResModes,
  kCapBoard56,
  kCapBoard97,
  kCapBoard98,
  kCapVanc,
  kCapHostConversion,
  kCapBurnIn,
  kCapFrameOption,
  kCapCount
};

class Muxer : public LogSink {
public:
  // The muxer of the simulated device at the index.
  explicit Muxer(uint16_t deviceIndex = 0);
  ~Muxer() override;
  Muxer(const Muxer&) = delete;
  Muxer& operator=(const Muxer&) = delete;

  // Log sink: lines at or below the level kept are collected.
  uint32_t WillLog(int32_t level, const char* name) override;
  void LogMessage(int32_t level, int32_t category, bool defaultCategory, const char* line) override;

  virtual int32_t GetSettings(QLW::Brisa::Settings* settings);
  virtual int32_t SetSettings(uint32_t stream, uint32_t, const QLW::Brisa::Settings* settings);
  virtual uint32_t GetStreamIndex();
  virtual void ReleaseStream(uint32_t stream);
  virtual int32_t StartStream(uint32_t stream);
  virtual void StopStream(uint32_t stream);
  virtual bool IsDeviceGone();
  virtual int32_t ServiceStream(uint32_t stream, uint32_t);
  virtual bool LockStream(uint32_t stream, uint32_t);
  virtual void UnlockStream(uint32_t stream);
  virtual int32_t AcquireStream(uint32_t);
  virtual void ReleaseAcquiredStream();
  virtual int32_t GetDeviceError();
  virtual int32_t GetStreamStatus(void* out, uint32_t);
  virtual void NotifyFramePending();
  virtual int32_t ReturnFrame(FrameOut* frame);
  virtual int32_t SetFrameNotification(uint32_t stream, FrameCallback callback, void* refcon);
  virtual void ClearFrameNotification(uint32_t stream);
  // Thousandths of a frame since the stream started; the time record, when
  // given, gets the same value with the scale of 1000 x frames per second.
  virtual int64_t GetTime(TimeRecord* time, bool);
  virtual int64_t GetStoppedTime();
  virtual void SetScheduledMode(uint32_t mode);
  virtual uint8_t GetTimecodeSource(uint32_t);
  virtual void SetTimeBase(TimeBase base);

  virtual bool CanDoDVCProHDSqueeze() { return Capability(kCapDVCProHDSqueeze); }
  virtual bool CanDoQrezExpansion() { return Capability(kCapQrezExpansion); }
  virtual bool CanDoHDVSqueeze() { return Capability(kCapHDVSqueeze); }
  virtual bool CanDoSourceGeometry() { return Capability(kCapSourceGeometry); }
  virtual bool CanDoProRes() { return Capability(kCapProRes); }
  virtual bool CanDoARGB() { return Capability(kCapARGB); }
  virtual bool CanDoRGB10() { return Capability(kCapRGB10); }
  virtual bool IsDSKAvailable() { return Capability(kCapDSK); }
  virtual bool CanDoUnalignedSource() { return Capability(kCapUnalignedSource); }
  virtual bool CanDoGraphicDSK() { return Capability(kCapGraphicDSK); }
  virtual bool CanDoProResModes() { return Capability(kCapProResModes); }
  virtual bool GetBoardCapability56() { return Capability(kCapBoard56); }
  virtual bool CanDoVideoFormat(int32_t rate, int32_t geometry, int32_t format, int32_t standard, int32_t flag);
  virtual bool IsVancEnabled() { return Capability(kCapVanc); }
  virtual bool CanDoHostConversion() { return Capability(kCapHostConversion); }
  virtual void GetLatestTimecode(uint32_t* startFrames, uint32_t* format, bool* preferMovie);
  virtual uint32_t GetBurnInMode();
  // A CEA-708 caption distribution packet in an SMPTE 291 packet (DID 0x61,
  // SDID 0x01); the words stay the muxer's until the next call.
  virtual bool BuildCaptionPacket(const uint8_t* data, int32_t size, int32_t frameRate, uint16_t** packet,
                                  uint32_t* wordCount);
  virtual uint32_t GetHardwareRowBytes(uint32_t format, uint32_t width, uint32_t height);
  virtual bool GetFrameOption() { return Capability(kCapFrameOption); }
  virtual const char* GetDeviceName();
  virtual uint32_t GetPulldownCadence();
  virtual uint32_t GetCodecOptionB();
  virtual void SetCodecOptionB(uint32_t value);
  virtual uint32_t GetCodecOptionA();
  virtual void SetCodecOptionA(uint32_t value);
  // Moves a preferred rate-change time (thousandths of a frame) to the next
  // frame boundary.
  virtual int32_t GetTimesForRateChange(Fixed fromRate, Fixed toRate, TimeRecord* preferred);
  virtual int32_t SetDownstreamKeyerMode(int32_t mode, long value, int32_t flag);
  virtual int32_t GetDownstreamKeyerMode(int32_t* mode, long* value, int32_t* flag);
  virtual int32_t SetDownstreamKeyerAudioMode(int32_t mode);
  virtual int32_t GetDownstreamKeyerAudioMode(int32_t* mode);
  virtual int32_t DownloadDSKGraphic(const DSKGraphicRecord* record, const void* data);
  virtual void GetLastSerialTimecode(int64_t* pollTime, uint32_t* timecode);
  virtual bool IsStreamRunning(uint32_t);
  virtual bool IsStreamStarted(uint32_t);
  virtual bool CanDoCodec(uint32_t fourCC, uint32_t);
  virtual bool GetBoardCapability97(uint32_t) { return Capability(kCapBoard97); }
  virtual bool GetBoardCapability98(uint32_t) { return Capability(kCapBoard98); }
  virtual bool IsBurnInEnabled(uint32_t) { return Capability(kCapBurnIn); }
  virtual void EndScheduleCheck();
  virtual void GetEditStartTime(RP188_STRUCT* timecode);

  // --- Test and tool controls --------------------------------------------------
  bool Capability(MuxerCapability c) const { return caps_[c]; }
  void SetCapability(MuxerCapability c, bool on) { caps_[c] = on; }
  // Format queries answered by the function instead of the feature tables.
  void SetVideoFormatFilter(std::function<bool(int32_t, int32_t, int32_t, int32_t, int32_t)> filter);
  // Codes CanDoCodec refuses (all others are taken).
  void SetRefusedCodecs(std::vector<uint32_t> codes) { refusedCodecs_ = std::move(codes); }
  void SetDeviceName(const std::string& name) { name_ = name; }
  void SetDeviceGone(bool gone) { gone_ = gone; }
  void SetDeviceError(int32_t error) { error_ = error; }
  void SetBurnInMode(uint32_t mode) { burnInMode_ = mode; }
  void SetPulldownCadence(uint32_t cadence) { cadence_ = cadence; }
  void SetLatestTimecode(uint32_t startFrames, uint32_t format, bool preferMovie);
  void SetTimecodeSource(uint8_t source) { tcSource_ = source; }
  void SetEditStart(const RP188_STRUCT& start, int64_t pollTime, uint32_t serialTimecode);
  // The frame thread waits for the device's output interrupts; without it a
  // test raises each interval's events with RunFrameCycle.
  void SetFrameThreadEnabled(bool enabled) { threadEnabled_ = enabled; }
  void RunFrameCycle();
  // Keeps each frame's pixels in its log entry.
  void SetRecordPixels(bool on) { recordPixels_ = on; }
  // Log lines kept (level, text) and the level kept.
  void SetLogLevel(int32_t level) { logLevel_ = level; }
  std::vector<std::pair<int32_t, std::string>> TakeLog();
  std::vector<FrameLog> TakeFrames();
  size_t FramesLogged();
  uint64_t FramesDropped() const { return dropped_; }
  CZKR4Card* Card() { return card_; }
  // The board's sound device (in the audio device list).
  uint32_t SoundDevice() const { return soundDevice_; }
  // The component registered for the muxer (0 before).
  static Component Registered();

protected:
  void FrameThread();
  bool Transfer(FrameOut& frame, FrameLog& log);

  CZKR4Card* card_ = nullptr;
  ZKR4DeviceID deviceID_ = ZKR4DeviceID(0);
  bool caps_[kCapCount] = {};
  std::function<bool(int32_t, int32_t, int32_t, int32_t, int32_t)> formatFilter_;
  std::vector<uint32_t> refusedCodecs_;
  std::string name_;
  uint32_t soundDevice_ = 0;
  bool gone_ = false;
  int32_t error_ = 0;
  uint32_t burnInMode_ = 0;
  uint32_t cadence_ = 0;
  uint32_t latestStart_ = 0, latestFormat_ = 3;
  bool preferMovie_ = false;
  uint8_t tcSource_ = 0;
  RP188_STRUCT editStart_ = {0, 0, 0};
  int64_t serialPoll_ = 0;
  uint32_t serialTimecode_ = 0;
  uint32_t codecA_ = 0, codecB_ = 0;
  int32_t keyerMode_ = 0, keyerFlag_ = 0, keyerAudio_ = 0;
  long keyerValue_ = 0;
  DSKGraphicRecord graphic_ = {};

  std::atomic<bool> acquired_{false};
  uint32_t claim_ = 0;  // the creator code the stream is claimed with
  std::atomic<bool> locked_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> threadEnabled_{true};
  std::atomic<bool> running_{false};
  std::atomic<bool> recordPixels_{false};
  std::thread thread_;
  std::mutex cycleLock_;
  FrameCallback callback_ = nullptr;
  void* refcon_ = nullptr;
  TimeBase timeBase_ = nullptr;
  uint64_t startNs_ = 0;
  std::atomic<uint64_t> interrupts_{0};
  std::atomic<uint64_t> dropped_{0};
  // The channel's format while 10-bit RGB frames put it in the RGB one.
  bool rgbFormat_ = false;
  ZKR4FrameBufferFormat modeFormat_ = ZKR4_FBF_10BIT_YCBCR;
  FrameOut frames_[2];
  FrameOut* onAir_ = nullptr;
  int phase_ = 0;  // 2 while a frame is being filled, 3 while it completes
  std::vector<uint16_t> caption_;

  std::mutex logLock_;
  int32_t logLevel_ = 4;
  std::vector<std::pair<int32_t, std::string>> log_;
  std::vector<FrameLog> frameLog_;
};

}  // namespace Brisa
}  // namespace Mux
}  // namespace QLW

// Registers 'muxr'/'PlmX'/'VyxV' with a new Muxer of the device as its
// reference constant (once; later calls give the same component).
Component VyxRegisterMuxer(uint16_t deviceIndex = 0);
// The same with an object of the caller's (it takes ownership).
Component VyxRegisterMuxer(QLW::Mux::Brisa::Muxer* muxer);
// Unregisters it and deletes the object (no instance may be open).
void VyxUnregisterMuxer();
