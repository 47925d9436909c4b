/*
 * Plays frames out through channel 1 of a ZKR4 card and records what was played. A host acquires
 * the stream, sets a frame callback and starts the stream; each output interrupt then runs one
 * cycle, which first reports the frame on air as done and then asks for a new one. During that
 * request the host fills the frame and calls ReturnFrame, which logs it and copies its pixels into
 * the card's playout ring. One mutex covers a whole cycle and the changing of the callback,
 * another covers the logs. The functions at the end tie a single muxer to a registered component,
 * whose refcon holds the object.
 */
#include "vyxmuxer.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "brisasettings.h"
#include "decompressrecord.h"
#include "qtutilities.h"
#include "simclock.h"
#include "vyxsound.h"
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

namespace QLW {
namespace Mux {
namespace Brisa {

// ReturnFrame and Transfer copy the frame's user bytes as a block of this size and read them as
// this record, so the two sizes must agree.
static_assert(sizeof(QLW::Brisa::DecompressRecord) == kFrameUserRecordSize, "frame user record");

namespace {

const uint32_t kStreamIndex = 1;
// The device's stream is claimed for the host, by its creator code; a host
// without one claims it as the muxer.
uint32_t ClaimCode() {
  const uint32_t host = GetCurrentAppID();
  return host != VyxFourCC("????") ? host : VyxFourCC("muxr");
}
const int32_t kRingStart = 0;
// Both ends belong to the ring, so it has seven frames.
const int32_t kRingEnd = 6;

// An unlisted format is reported as 8-bit 2vuy.
uint32_t FourCCOfFrameBufferFormat(int32_t format) {
  switch (format) {
  case ZKR4_FBF_10BIT_YCBCR: return VyxFourCC("v210");
  case ZKR4_FBF_8BIT_YCBCR: return VyxFourCC("2vuy");
  case ZKR4_FBF_RGBA: return VyxFourCC("raw ");
  case ZKR4_FBF_10BIT_DPX: return VyxFourCC("R10k");
  case ZKR4_FBF_PRORES: return VyxFourCC("apcn");
  default: return VyxFourCC("2vuy");
  }
}

// Bit 8 makes the number of ones in the low nine bits even, and bit 9 is its inverse. 0x61 has
// three ones and becomes 0x161; 0x03 has two and becomes 0x203.
uint16_t WithParity(uint8_t byte) {
  const uint16_t even = uint16_t(__builtin_parity(byte) ? 1 : 0);
  return uint16_t(byte | (even << 8) | ((even ^ 1) << 9));
}

}  // namespace

Muxer::Muxer(uint16_t deviceIndex) {
  // The muxer owns the card until its destructor. The capabilities below are worked out once from
  // the device ID and not asked for again here.
  card_ = new CZKR4Card(deviceIndex, false);
  deviceID_ = card_->GetDeviceID();
  const ZKR4DeviceID id = deviceID_;
  caps_[kCapDVCProHDSqueeze] = ZKR4DeviceCanDoDVCProHD(id);
  caps_[kCapQrezExpansion] = ZKR4DeviceCanDoQREZ(id);
  caps_[kCapHDVSqueeze] = ZKR4DeviceCanDoHDV(id);
  caps_[kCapSourceGeometry] = ZKR4DeviceCanDoQuarterExpand(id);
  caps_[kCapProRes] = ZKR4DeviceCanDoProRes(id);
  caps_[kCapProResModes] = caps_[kCapProRes];
  caps_[kCapARGB] = ZKR4DeviceCanDoFrameBufferFormat(id, ZKR4_FBF_RGBA);
  caps_[kCapRGB10] = ZKR4DeviceCanDoFrameBufferFormat(id, ZKR4_FBF_10BIT_DPX);
  caps_[kCapDSK] = ZKR4DeviceGetNumMixers(id) > 0;
  caps_[kCapGraphicDSK] = caps_[kCapDSK] && ZKR4DeviceCanDoDSKOpacity(id);
  caps_[kCapBoard97] = caps_[kCapARGB];
  caps_[kCapBoard56] = ZKR4DeviceCanDoRGBPlusAlphaOut(id) || caps_[kCapARGB];
  caps_[kCapBoard98] = ZKR4DeviceCanDoFrameBufferFormat(id, ZKR4_FBF_8BIT_YCBCR);
  name_ = ZKR4DeviceIDToString(id);
  // The board's own sound device.
  const std::string uid = "VyxVideo:" + name_ + ":" + std::to_string(deviceIndex);
  // The uid includes the device index, so two boards of the same model get different sound
  // devices.
  soundDevice_ = VyxAddAudioDevice(name_.c_str(), "Vyx Video", uid.c_str(), true);
}

Muxer::~Muxer() {
  VyxRemoveAudioDevice(soundDevice_);
  // The frame thread uses the card, so it must be joined before the card is deleted. The direct
  // call also covers a stream that was started without being acquired, where ReleaseAcquiredStream
  // returns at once.
  StopStream(kStreamIndex);
  ReleaseAcquiredStream();
  delete card_;
}

uint32_t Muxer::WillLog(int32_t level, const char*) { return level <= logLevel_ ? 1 : 0; }

void Muxer::LogMessage(int32_t level, int32_t, bool, const char* line) {
  // Lower numbers are more important: a line is kept when its level is at or below logLevel_.
  if (level > logLevel_) return;
  std::lock_guard<std::mutex> g(logLock_);
  log_.emplace_back(level, line ? line : "");
}

std::vector<std::pair<int32_t, std::string>> Muxer::TakeLog() {
  std::lock_guard<std::mutex> g(logLock_);
  std::vector<std::pair<int32_t, std::string>> out;
  // The swap empties the log under the lock, so each line is handed out once and none is lost
  // between reading and clearing.
  out.swap(log_);
  return out;
}

std::vector<FrameLog> Muxer::TakeFrames() {
  std::lock_guard<std::mutex> g(logLock_);
  std::vector<FrameLog> out;
  out.swap(frameLog_);
  return out;
}

size_t Muxer::FramesLogged() {
  std::lock_guard<std::mutex> g(logLock_);
  return frameLog_.size();
}

// --- Settings ----------------------------------------------------------------------------

int32_t Muxer::GetSettings(QLW::Brisa::Settings* s) {
  if (s == nullptr) return paramErr;
  ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
  ZKR4FrameBufferFormat fbf = ZKR4_FBF_8BIT_YCBCR;
  ZKR4FrameGeometry geometry = ZKR4_FG_720x486;
  // Without a known video format the call still returns 0 and leaves the caller's settings
  // untouched.
  if (!card_->GetVideoFormat(&format, ZKR4_CHANNEL1) || format == ZKR4_FORMAT_UNKNOWN) return 0;
  card_->GetFrameBufferFormat(ZKR4_CHANNEL1, &fbf);
  card_->GetFrameGeometry(&geometry, ZKR4_CHANNEL1);
  s->videoFormat = format;
  s->standard = GetZKR4StandardFromVideoFormat(format);
  s->frameRate = GetZKR4FrameRateFromVideoFormat(format);
  s->frameGeometry = geometry;
  s->videoOutFormat = fbf;
  s->videoInFormat = fbf;
  s->fourCC = FourCCOfFrameBufferFormat(fbf);
  return 0;
}

int32_t Muxer::SetSettings(uint32_t, uint32_t, const QLW::Brisa::Settings* s) {
  if (s == nullptr) return paramErr;
  if (gone_) return -200;
  const ZKR4VideoFormat format = ZKR4VideoFormat(s->videoFormat);
  if (!ZKR4DeviceCanDoVideoFormat(deviceID_, format)) return paramErr;
  if (!card_->SetVideoFormat(format, false, false, ZKR4_CHANNEL1)) return paramErr;
  // No simulated model takes ProRes frames: the device keeps its picture
  // format and the frames are recorded.
  if (s->videoOutFormat != ZKR4_FBF_PRORES &&
      !card_->SetFrameBufferFormat(ZKR4_CHANNEL1, ZKR4FrameBufferFormat(s->videoOutFormat), true))
    return paramErr;
  return 0;
}

bool Muxer::CanDoVideoFormat(int32_t rate, int32_t geometry, int32_t format, int32_t standard, int32_t flag) {
  // An installed filter replaces the device's answer completely; setting an empty one brings the
  // device's answer back.
  if (formatFilter_) return formatFilter_(rate, geometry, format, standard, flag);
  return ZKR4DeviceCanDoVideoFormat(deviceID_, ZKR4VideoFormat(format));
}

void Muxer::SetVideoFormatFilter(std::function<bool(int32_t, int32_t, int32_t, int32_t, int32_t)> filter) {
  formatFilter_ = std::move(filter);
}

bool Muxer::CanDoCodec(uint32_t fourCC, uint32_t) {
  // Every codec is accepted unless it is on the refusal list.
  return std::find(refusedCodecs_.begin(), refusedCodecs_.end(), fourCC) == refusedCodecs_.end();
}

uint32_t Muxer::GetHardwareRowBytes(uint32_t format, uint32_t width, uint32_t) {
  switch (format) {
  // Rows are padded to groups of 48 pixels, 128 bytes each: a width of 1280 gives 1327 / 48 = 27
  // groups, or 3456 bytes.
  case VyxFourCC("v210"): return (width + 47) / 48 * 128;
  case VyxFourCC("2vuy"): return width * 2;
  case 32: case VyxFourCC("raw "): case VyxFourCC("BGRA"): case VyxFourCC("R10k"): case VyxFourCC("R10g"):
    return width * 4;
  case VyxFourCC("Qrez"): return width * 2;
  default: return width * 2;
  }
}

const char* Muxer::GetDeviceName() { return name_.c_str(); }

// --- Stream ------------------------------------------------------------------------------

uint32_t Muxer::GetStreamIndex() { return kStreamIndex; }

int32_t Muxer::AcquireStream(uint32_t) {
  // Acquiring again succeeds without a second claim, so claims are not counted and one release
  // gives the stream up.
  if (acquired_) return 0;
  const uint32_t claim = ClaimCode();
  if (!card_->AcquireStreamForApplicationWithReference(claim, int32_t(getpid()))) return 1;
  // The code is kept because the release must name the same claim, even if the host's application
  // ID has changed since.
  claim_ = claim;
  acquired_ = true;
  card_->EnableOutputInterrupt(ZKR4_CHANNEL1);
  card_->SubscribeOutputVerticalEvent(ZKR4_CHANNEL1);
  return 0;
}

void Muxer::ReleaseAcquiredStream() {
  if (!acquired_) return;
  // The stream stops first, since its thread waits on the output event that is unsubscribed next.
  StopStream(kStreamIndex);
  card_->UnsubscribeOutputVerticalEvent(ZKR4_CHANNEL1);
  card_->ReleaseStreamForApplicationWithReference(claim_, int32_t(getpid()));
  acquired_ = false;
}

void Muxer::ReleaseStream(uint32_t) { ReleaseAcquiredStream(); }

bool Muxer::LockStream(uint32_t, uint32_t) {
  bool expected = false;
  // This does not wait: the caller that turns the flag from false to true gets the lock, and
  // others get false at once.
  return locked_.compare_exchange_strong(expected, true);
}

void Muxer::UnlockStream(uint32_t) { locked_ = false; }

int32_t Muxer::StartStream(uint32_t) {
  if (gone_) return -200;
  if (started_) return 0;
  card_->SetMode(ZKR4_CHANNEL1, ZKR4_MODE_DISPLAY, true);
  // If the ring cannot be set up, started_ stays false and no thread is made, so a later start can
  // try again.
  if (!card_->InitAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, kRingStart, kRingEnd, false, false, false, true))
    return -36;
  card_->StartAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, 0);
  // GetTime counts from this moment.
  startNs_ = vyxsim::CurrentClock().NowNs();
  interrupts_ = 0;
  onAir_ = nullptr;
  started_ = true;
  // With the thread disabled, cycles happen only when RunFrameCycle is called directly.
  if (threadEnabled_) {
    // This must be set before the thread exists, or its loop could end at the first test.
    running_ = true;
    thread_ = std::thread(&Muxer::FrameThread, this);
  }
  return 0;
}

void Muxer::StopStream(uint32_t) {
  running_ = false;
  // Joining ensures that no cycle of the thread is still using the ring when it is stopped below.
  // It also means the frame callback must not stop the stream from that thread, as a thread cannot
  // join itself.
  if (thread_.joinable()) thread_.join();
  if (!started_) return;
  started_ = false;
  card_->StopAutoCirculate(ZKR4CROSSPOINT_CHANNEL1);
  // If the last frames were RGB, the channel gets back the format it had before them.
  if (rgbFormat_) card_->SetFrameBufferFormat(ZKR4_CHANNEL1, modeFormat_, true);
  rgbFormat_ = false;
}

bool Muxer::IsDeviceGone() { return gone_; }
int32_t Muxer::GetDeviceError() { return error_; }
int32_t Muxer::ServiceStream(uint32_t, uint32_t) { return 0; }
int32_t Muxer::GetStreamStatus(void*, uint32_t) { return 0; }
void Muxer::NotifyFramePending() {}
bool Muxer::IsStreamRunning(uint32_t) { return started_; }
// Started here means that at least one cycle has run since StartStream, not just that the ring is
// set up.
bool Muxer::IsStreamStarted(uint32_t) { return started_ && interrupts_ > 0; }

int32_t Muxer::SetFrameNotification(uint32_t, FrameCallback callback, void* refcon) {
  std::lock_guard<std::mutex> g(cycleLock_);
  callback_ = callback;
  refcon_ = refcon;
  return 0;
}

void Muxer::ClearFrameNotification(uint32_t) {
  // The cycle holds this lock during callbacks, so once this returns no callback is running and
  // the refcon is no longer used. For the same reason a callback must not set or clear the
  // notification itself: the mutex is not recursive.
  std::lock_guard<std::mutex> g(cycleLock_);
  callback_ = nullptr;
  refcon_ = nullptr;
}

// --- Frames ------------------------------------------------------------------------------

void Muxer::FrameThread() {
  while (running_) {
    card_->WaitForOutputVerticalInterrupt(ZKR4_CHANNEL1);
    // The stream may have been stopped during the wait, so the flag is tested again before a cycle
    // runs.
    if (!running_) break;
    RunFrameCycle();
  }
}

// One output interval: the frame on air is done, and a new one is asked for.
void Muxer::RunFrameCycle() {
  std::lock_guard<std::mutex> g(cycleLock_);
  // Interrupts count even without a callback, so IsStreamStarted does not depend on one.
  ++interrupts_;
  if (callback_ == nullptr) return;
  if (onAir_ != nullptr) {
    FrameOut* done = onAir_;
    onAir_ = nullptr;
    // Phase 3 makes ReturnFrame ignore calls made while a finished frame is being handed back.
    phase_ = 3;
    callback_(refcon_, 3, done);
  }
  // The two frames alternate on the low bit of the count: interrupt 5 uses frames_[1], interrupt 6
  // frames_[0].
  FrameOut* frame = &frames_[interrupts_ & 1];
  // The state is cleared so that a value left from two cycles ago cannot pass for an answer to
  // this request.
  frame->state = 0;
  phase_ = 2;
  callback_(refcon_, 2, frame);
  phase_ = 0;
  // With another state nothing goes on air, and the next cycle makes no completion call.
  if (frame->state == 2 || frame->state == 3) onAir_ = frame;
}

int32_t Muxer::ReturnFrame(FrameOut* frame) {
  if (frame == nullptr) return paramErr;
  // A frame counts only while one is being asked for and when its state is 2 or 3. Other calls
  // return 0 with nothing logged.
  if (phase_ != 2 || (frame->state != 2 && frame->state != 3)) return 0;
  FrameLog log;
  log.sequence = frame->sequence;
  log.state = frame->state;
  log.pixelFormat = frame->info[1];
  log.repeatCount = frame->info[10];
  std::memcpy(log.flags, frame->flags, sizeof log.flags);
  log.time = frame->time;
  log.interrupt = interrupts_;
  log.user.assign(frame->user, frame->user + kFrameUserRecordSize);
  // The transfer runs before the log lock is taken, so readers of the log do not wait for the
  // copy; it also fills log.pixels.
  log.transferred = Transfer(*frame, log);
  std::lock_guard<std::mutex> g(logLock_);
  frameLog_.push_back(std::move(log));
  return 0;
}

// Copies the frame's pixels into the playout ring before the frame goes back
// (the video output reuses its buffers at once).
bool Muxer::Transfer(FrameOut& frame, FrameLog& log) {
  QLW::Brisa::DecompressRecord record;
  std::memcpy(&record, frame.user, sizeof record);
  // A decoded frame buffer is preferred to the source data. Its size is vancFrameSize, or
  // frameBufferSize when that is zero; source data falls back to row bytes times height.
  const uint8_t* pixels = record.frameBuffer ? record.frameBuffer : record.sourceData;
  uint32_t bytes = record.frameBuffer ? record.vancFrameSize : record.sourceSize;
  if (bytes == 0) bytes = record.frameBuffer ? record.frameBufferSize : record.sourceRowBytes * record.sourceHeight;
  if (pixels == nullptr || bytes == 0) return false;
  // Pixels are recorded before the ring is looked at, so a dropped frame can still have them in
  // the log. ProRes frames are always recorded and go no further, without counting as dropped.
  if (recordPixels_ || record.proResOutput) log.pixels.assign(pixels, pixels + bytes);
  if (record.proResOutput) return false;
  AUTOCIRCULATE_STATUS_STRUCT status;
  std::memset(&status, 0, sizeof status);
  if (!card_->GetAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, &status)) return false;
  const int64_t ring = int64_t(status.endFrame) - status.startFrame + 1;
  // One slot is left unfilled: a ring from 0 to 6 has seven frames, and a new one is dropped when
  // six are waiting.
  if (int64_t(status.bufferLevel) >= ring - 1) {
    ++dropped_;
    return false;
  }
  AUTOCIRCULATE_TRANSFER_STRUCT transfer;
  std::memset(&transfer, 0, sizeof transfer);
  transfer.crosspoint = ZKR4CROSSPOINT_CHANNEL1;
  transfer.videoBuffer = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(pixels));
  transfer.videoBufferSize = bytes;
  transfer.frameRepeatCount = 1;
  std::memcpy(&transfer.rp188, record.rp188, sizeof transfer.rp188);
  transfer.desiredFrame = -1;
  transfer.frameIdentifier = frame.sequence;
  ZKR4FrameBufferFormat fbf = ZKR4_FBF_8BIT_YCBCR;
  card_->GetFrameBufferFormat(ZKR4_CHANNEL1, &fbf);
  // A frame the video output filled in 10-bit RGB goes into the board's RGB
  // frame buffer, which the board converts for its output; the next other
  // frame returns the channel to the mode's own format.
  const uint32_t pixelFormat = frame.GetInfo()[1];
  const bool rgb = pixelFormat == VyxFourCC("R10k") || pixelFormat == VyxFourCC("R10g");
  // Little-endian applies only to pixels taken straight from the source data with rgbEndian zero.
  const bool littleEndian = record.frameBuffer == nullptr && record.rgbEndian == 0;
  const ZKR4FrameBufferFormat wanted = rgb ? (littleEndian ? ZKR4_FBF_10BIT_DPX_LITTLEENDIAN : ZKR4_FBF_10BIT_DPX)
                                           : (rgbFormat_ ? modeFormat_ : fbf);
  if (wanted != fbf && card_->SetFrameBufferFormat(ZKR4_CHANNEL1, wanted, true)) {
    // The mode's format is saved only on entering RGB. A change between the two RGB byte orders
    // must not overwrite it with an RGB format.
    if (rgb && !rgbFormat_) modeFormat_ = fbf;
    rgbFormat_ = rgb;
    fbf = wanted;
  }
  // If the card refused the change, fbf still names the channel's current format, and the frame is
  // sent under that.
  transfer.frameBufferFormat = fbf;
  AUTOCIRCULATE_TRANSFER_STATUS_STRUCT done;
  std::memset(&done, 0, sizeof done);
  if (!card_->TransferWithAutoCirculate(&transfer, &done)) {
    ++dropped_;
    return false;
  }
  return true;
}

// --- Time --------------------------------------------------------------------------------

int64_t Muxer::GetTime(TimeRecord* time, bool) {
  if (!started_) return 0;
  ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
  card_->GetVideoFormat(&format, ZKR4_CHANNEL1);
  const ZKR4FrameRate rate = GetZKR4FrameRateFromVideoFormat(format);
  const double fps = GetFramesPerSecond(rate);
  const uint64_t ns = vyxsim::CurrentClock().NowNs() - startNs_;
  // Time runs in thousandths of a frame: two seconds at 25 frames give 2e9 * 25 / 1e6 = 50000,
  // which is 50 frames at a scale of 25000.
  const int64_t thousandths = int64_t(double(ns) * fps / 1e6);
  if (time) {
    // Adding a half rounds the scale to the nearest whole number, so 30000 / 1001 frames a second
    // gives 29970.
    time->scale = TimeScale(fps * 1000.0 + 0.5);
    time->value = thousandths;
    time->base = timeBase_;
  }
  return thousandths;
}

int64_t Muxer::GetStoppedTime() { return 0; }
void Muxer::SetScheduledMode(uint32_t) {}
uint8_t Muxer::GetTimecodeSource(uint32_t) { return tcSource_; }
void Muxer::SetTimeBase(TimeBase base) { timeBase_ = base; }

void Muxer::SetLatestTimecode(uint32_t startFrames, uint32_t format, bool preferMovie) {
  latestStart_ = startFrames;
  latestFormat_ = format;
  preferMovie_ = preferMovie;
}

void Muxer::GetLatestTimecode(uint32_t* startFrames, uint32_t* format, bool* preferMovie) {
  if (startFrames) *startFrames = latestStart_;
  if (format) *format = latestFormat_;
  if (preferMovie) *preferMovie = preferMovie_;
}

uint32_t Muxer::GetBurnInMode() { return burnInMode_; }
uint32_t Muxer::GetPulldownCadence() { return cadence_; }

void Muxer::SetEditStart(const RP188_STRUCT& start, int64_t pollTime, uint32_t serialTimecode) {
  editStart_ = start;
  serialPoll_ = pollTime;
  serialTimecode_ = serialTimecode;
}

void Muxer::GetLastSerialTimecode(int64_t* pollTime, uint32_t* timecode) {
  if (pollTime) *pollTime = serialPoll_;
  if (timecode) *timecode = serialTimecode_;
}

void Muxer::GetEditStartTime(RP188_STRUCT* timecode) {
  if (timecode) *timecode = editStart_;
}

void Muxer::EndScheduleCheck() {}

int32_t Muxer::GetTimesForRateChange(Fixed, Fixed, TimeRecord* preferred) {
  // Moves the time up to the next whole frame, which is 1000 units as in GetTime: 12345 becomes
  // 13000, while 12000 stays.
  if (preferred != nullptr && preferred->value % 1000 != 0) preferred->value = (preferred->value / 1000 + 1) * 1000;
  return 0;
}

// --- Captions, codec options, keyer ------------------------------------------------------

bool Muxer::BuildCaptionPacket(const uint8_t* data, int32_t size, int32_t, uint16_t** packet, uint32_t* wordCount) {
  if (packet == nullptr || wordCount == nullptr) return false;
  // Null data is allowed with a size of zero and gives a packet without data words.
  if (data == nullptr && size > 0) return false;
  // The data count is one byte: a larger packet is cut to 255 bytes.
  const int32_t n = std::max(0, std::min(size, 255));
  // The packet is built in a member, and the caller receives a pointer into it, valid until the
  // next call or the muxer's end.
  caption_.assign({0x000, 0x3FF, 0x3FF});
  caption_.push_back(WithParity(0x61));
  caption_.push_back(WithParity(0x01));
  caption_.push_back(WithParity(uint8_t(n)));
  for (int32_t i = 0; i < n; ++i) caption_.push_back(WithParity(data[i]));
  uint32_t sum = 0;
  // The checksum adds the low nine bits of each word from the first identifier on; the three start
  // words are left out.
  for (size_t i = 3; i < caption_.size(); ++i) sum += caption_[i] & 0x1FF;
  sum &= 0x1FF;
  // Bit 9 is the inverse of bit 8. With no data the sum 0x161 + 0x101 + 0x000 is 0x262, cut to
  // 0x062, and bit 9 makes the word 0x262.
  caption_.push_back(uint16_t(sum | ((~sum & 0x100) << 1)));
  *packet = caption_.data();
  *wordCount = uint32_t(caption_.size());
  return true;
}

uint32_t Muxer::GetCodecOptionB() { return codecB_; }
void Muxer::SetCodecOptionB(uint32_t value) { codecB_ = value; }
uint32_t Muxer::GetCodecOptionA() { return codecA_; }
void Muxer::SetCodecOptionA(uint32_t value) { codecA_ = value; }

int32_t Muxer::SetDownstreamKeyerMode(int32_t mode, long value, int32_t flag) {
  // Without a keyer both setters and getters return this error and change nothing.
  if (!IsDSKAvailable()) return -32766;
  keyerMode_ = mode;
  keyerValue_ = value;
  keyerFlag_ = flag;
  return 0;
}

int32_t Muxer::GetDownstreamKeyerMode(int32_t* mode, long* value, int32_t* flag) {
  if (!IsDSKAvailable()) return -32766;
  if (mode) *mode = keyerMode_;
  if (value) *value = keyerValue_;
  if (flag) *flag = keyerFlag_;
  return 0;
}

int32_t Muxer::SetDownstreamKeyerAudioMode(int32_t mode) {
  if (!IsDSKAvailable()) return -32766;
  keyerAudio_ = mode;
  return 0;
}

int32_t Muxer::GetDownstreamKeyerAudioMode(int32_t* mode) {
  if (!IsDSKAvailable()) return -32766;
  if (mode) *mode = keyerAudio_;
  return 0;
}

int32_t Muxer::DownloadDSKGraphic(const DSKGraphicRecord* record, const void* data) {
  // Arguments are tested before the capability, so a null gives paramErr even on a device without
  // a graphic keyer.
  if (record == nullptr || data == nullptr) return paramErr;
  if (!CanDoGraphicDSK()) return -32766;
  graphic_ = *record;
  return 0;
}

}  // namespace Brisa
}  // namespace Mux
}  // namespace QLW

// --- The component -----------------------------------------------------------------------

namespace {

Component gMuxerComponent = 0;

ComponentResult MuxerEntry(ComponentParameters* params, Handle) {
  switch (params->what) {
  case kComponentOpenSelect:
  case kComponentCloseSelect:
    return noErr;
  case kComponentCanDoSelect:
    // Zero answers that no selector is supported; the component serves to be found and to carry
    // the muxer in its refcon.
    return 0;
  case kComponentVersionSelect:
    return 0x10000;
  default:
    return badComponentSelector;
  }
}

}  // namespace

Component QLW::Mux::Brisa::Muxer::Registered() { return gMuxerComponent; }

Component VyxRegisterMuxer(QLW::Mux::Brisa::Muxer* muxer) {
  // This function takes ownership of the muxer. If one is already registered, the new object is
  // deleted and the existing component returned, so the caller must not rely on its pointer
  // afterwards.
  if (gMuxerComponent != 0) {
    delete muxer;
    return gMuxerComponent;
  }
  const ComponentDescription cd{VyxFourCC("muxr"), VyxFourCC("PlmX"), VyxFourCC("VyxV"), 0, 0};
  gMuxerComponent = VyxRegisterComponent(cd, MuxerEntry, "Muxer", "");
  if (gMuxerComponent != 0) SetComponentRefcon(gMuxerComponent, reinterpret_cast<intptr_t>(muxer));
  else delete muxer;
  return gMuxerComponent;
}

Component VyxRegisterMuxer(uint16_t deviceIndex) {
  // Testing here avoids opening the card and adding a sound device for a muxer that would be
  // deleted at once.
  if (gMuxerComponent != 0) return gMuxerComponent;
  return VyxRegisterMuxer(new QLW::Mux::Brisa::Muxer(deviceIndex));
}

void VyxUnregisterMuxer() {
  if (gMuxerComponent == 0) return;
  // The refcon is read first, because the component cannot be asked for it once unregistered.
  auto* muxer = reinterpret_cast<QLW::Mux::Brisa::Muxer*>(GetComponentRefcon(gMuxerComponent));
  // If unregistering fails, the muxer is kept, since the component still refers to it.
  if (UnregisterComponent(gMuxerComponent) != noErr) return;
  gMuxerComponent = 0;
  delete muxer;
}
