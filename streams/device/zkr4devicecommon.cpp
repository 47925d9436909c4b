/*
 * Free functions that translate between the card's registers and driver calls on one side and the
 * modules' records on the other; they keep no state, so the card and the record come in with each
 * call. Format, stamp, layout and output-wait calls read channel 1, while the ring counters follow
 * the crosspoint they are given. EnableRs422 has to run before bytes are moved, because ReadRs422
 * sleeps on the receive interrupt it sets up. For timecode, TimecodeFormatOf serves RP188Of on the
 * way out, and FramesOf checks captured words before DecodeRP188 counts them. A FrameLayout from
 * LayoutOf is what PrepareBlip sizes its audio from.
 */
#include "zkr4devicecommon.h"

#include <cstring>

#include "streamsdataancillary.h"
#include "streamsdatablip.h"
#include "streamsfourcc.h"
#include "virtualregistermodel.h"
#include "vyxformatzkr4.h"
#include "vyxvideoformat.h"
#include "vyxtimecode.h"
#include "zkr4devicefeatures.h"
#include "zkr4devicescanner.h"

namespace zkr4device {

namespace {

const uint32_t kRegRS422Transmit = 70;
const uint32_t kRegRS422Receive = 71;
const uint32_t kRegRS422Control = 72;
const uint32_t kRS422TransmitterDone = 0x2;
const uint32_t kRS422ByteWaiting = 0x10;
const uint32_t kRS422Present = 0x100;
// Limit handed to each UART interrupt wait; it bounds how long a silent line holds up one step of
// a transfer.
const uint32_t kRS422WaitMs = 5;

const uint32_t kRegUseProgressive = 10367;
const uint32_t kRegTestPatternFormat = 10269;

}  // namespace

// The query's result is dropped, so callers cannot tell a missing key from a stored 0.
long long Key(StreamsData& record, int key) {
  long long value = 0;
  record.QueryType(key, value);
  return value;
}

AUTOCIRCULATE_STATUS_STRUCT RingStatus(CZKR4Card& card, ZKR4Crosspoint crosspoint) {
  AUTOCIRCULATE_STATUS_STRUCT status;
  // Cleared first because the result of the call below is ignored and the struct goes back to the
  // caller either way.
  std::memset(&status, 0, sizeof status);
  card.GetAutoCirculate(crosspoint, &status);
  return status;
}

uint32_t ReadOr(CZKR4Card& card, uint32_t reg, uint32_t start) {
  uint32_t value = 0;
  return card.ReadRegister(reg, &value) ? value : start;
}

StreamsErr FillFeatures(StreamsDataDeviceFeatures& features, long long index, bool withRawRgbFlag) {
  CZKR4DeviceScanner scanner(true, 256);
  ZKR4DeviceInfo info;
  // The sign is tested before the cast; -1 would otherwise become index 4294967295.
  if (index < 0 || !scanner.GetDeviceInfo(uint32_t(index), info, false)) return 3;
  ZKR4DeviceID id = info.deviceID;
  features.SetType(StreamsDataDeviceFeatures::kDeviceName, StreamsPath(info.deviceName.c_str()));
  // Only supported formats advance n, so the entries are packed: if just formats 3 and 7 pass,
  // they land at indexes 0 and 1.
  unsigned int n = 0;
  for (int f = 1; f <= 110; ++f)
    if (ZKR4DeviceCanDoVideoFormat(id, ZKR4VideoFormat(f)))
      features.SetType(StreamsDataDeviceFeatures::kVideoFormat, (long long)VyxVideoFormatZkr4(ZKR4VideoFormat(f)).Query(), n++);
  n = 0;
  for (int f = 0; f <= 25; ++f)
    if (ZKR4DeviceCanDoFrameBufferFormat(id, ZKR4FrameBufferFormat(f)))
      features.SetType(StreamsDataDeviceFeatures::kPixelFormat, (long long)VyxPixelFormatZkr4(ZKR4FrameBufferFormat(f)).Query(), n++);
  // One bit per capability, combined by OR: a device with capture, playback and 4K gives 0x1 + 0x2
  // + 0x20 = 0x23. Bit 0x4 is not set here.
  long long flags = 0;
  if (ZKR4DeviceCanDoCapture(id)) flags |= 0x1;
  if (ZKR4DeviceCanDoPlayback(id)) flags |= 0x2;
  if (ZKR4DeviceCanDoStereoIn(id)) flags |= 0x8;
  if (ZKR4DeviceCanDoStereoOut(id)) flags |= 0x10;
  if (ZKR4DeviceCanDo4KVideo(id)) flags |= 0x20;
  if (ZKR4DeviceCanDoRS422N(id, ZKR4_CHANNEL1)) flags |= 0x40;
  if (ZKR4DeviceCanDoDVCProHD(id)) flags |= 0x80;
  if (ZKR4DeviceCanDoHDV(id)) flags |= 0x100;
  if (withRawRgbFlag && ZKR4DeviceCanDoFrameBufferFormat(id, ZKR4_FBF_10BIT_RAW_RGB)) flags |= 0x200;
  features.SetType(StreamsDataDeviceFeatures::kCapabilityFlags, flags);
  features.SetType(StreamsDataDeviceFeatures::kAudioFormat, VyxAudioBase(48000, 4, ZKR4DeviceGetMaxAudioChannels(id), 0, 0, 1));
  return 0;
}

// The register and the record number the same patterns differently, so 1, 2 and 3 become 3, 1 and
// 2. Any other setting reads as 0.
long long TestPatternCode(uint32_t setting) {
  switch (setting) {
  case 1: return 3;
  case 2: return 1;
  case 3: return 2;
  default: return 0;
  }
}

void QueryChannelSettings(CZKR4Card& card, StreamsData& record) {
  // The unknown format is the start value because the getter's result is not checked; the same
  // goes for the pixel format below.
  ZKR4VideoFormat video = ZKR4_FORMAT_UNKNOWN;
  card.GetVideoFormat(&video, ZKR4_CHANNEL1);
  record.SetType(StreamsDataDevice::kVideoFormat, (long long)VyxVideoFormatZkr4(video).Query());
  ZKR4FrameBufferFormat pixels = ZKR4_FBF_NUMFRAMEBUFFERFORMATS;
  card.GetFrameBufferFormat(ZKR4_CHANNEL1, &pixels);
  record.SetType(StreamsDataDevice::kPixelFormat, (long long)VyxPixelFormatZkr4(pixels).Query());
  // The sense is inverted: a register value of 0 sets the preference to 1. A failed read counts as
  // 1 and so reports no preference.
  record.SetType(StreamsDataDevice::kPsfPreference, ReadOr(card, kRegUseProgressive, 1) == 0 ? 1LL : 0LL);
  record.SetType(StreamsDataDevice::kTestPattern, TestPatternCode(ReadOr(card, kRegTestPatternFormat, 0)));
}

void QueryRingCounters(CZKR4Card& card, ZKR4Crosspoint crosspoint, StreamsData& record) {
  AUTOCIRCULATE_STATUS_STRUCT status = RingStatus(card, crosspoint);
  record.SetType(StreamsDataDevice::kFramesProcessed, (long long)status.framesProcessed);
  record.SetType(StreamsDataDevice::kFramesDropped, (long long)status.framesDropped);
  record.SetType(StreamsDataDevice::kFramesWaiting, (long long)status.bufferLevel);
  // Both ends belong to the ring, hence the + 1: frames 7 to 13 are 7 frames.
  record.SetType(StreamsDataDevice::kRingFrames, (long long)status.endFrame - status.startFrame + 1);
}

void QueryStamp(CZKR4Card& card, StreamsData& stamp) {
  AUTOCIRCULATE_STATUS_STRUCT status = RingStatus(card, ZKR4CROSSPOINT_CHANNEL1);
  // States other than the three below, a stopped ring among them, are reported as 0.
  long long state = 0;
  switch (status.state) {
  case ZKR4_AUTOCIRCULATE_PAUSED: state = 2; break;
  case ZKR4_AUTOCIRCULATE_STOPPING: state = 3; break;
  case ZKR4_AUTOCIRCULATE_RUNNING: state = 1; break;
  default: break;
  }
  stamp.SetType(StreamsDataStamp::kRingState, state);
  FRAME_STAMP_STRUCT frame;
  std::memset(&frame, 0, sizeof frame);
  // The stamp is looked up by the active frame from the status above, so the status has to be read
  // first.
  card.GetFrameStamp(ZKR4CROSSPOINT_CHANNEL1, uint32_t(status.activeFrame), &frame);
  stamp.SetType(StreamsDataStamp::kStampValue, (long long)frame.frameIdentifier);
}

bool WaitForOutputFrame(CZKR4Card& card) {
  ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
  card.GetVideoFormat(&format, ZKR4_CHANNEL1);
  VyxVideoFormatZkr4 video(format);
  // A PsF format counts as progressive but goes out as two segments, like the fields of an
  // interlaced one. Both therefore wait for field 0, which comes once per frame.
  if (video.QueryInterlace() == StreamsInterlaceType_Progressive && !video.QueryIsPSF())
    return card.WaitForOutputVerticalInterrupt(ZKR4_CHANNEL1);
  return card.WaitForOutputFieldID(ZKR4FieldID(0), ZKR4_CHANNEL1);
}

bool EnableRs422(CZKR4Card& card) {
  uint32_t control = 0;
  card.ReadRegister(kRegRS422Control, &control);
  // A card without the port has nothing to set up, which counts as success. A failed read leaves
  // control at 0 and takes the same way out.
  if ((control & kRS422Present) == 0) return true;
  // The bits already read are kept and the new ones added. The event is subscribed only if the
  // interrupt could be enabled.
  card.WriteRegister(kRegRS422Control, control | 0xC9);
  return card.EnableInterrupt(eUart1Rx) && card.SubscribeEvent(eUart1Rx);
}

void DisableRs422(CZKR4Card& card) {
  uint32_t control = 0;
  card.ReadRegister(kRegRS422Control, &control);
  // Same test as in EnableRs422, so a card without the port has neither its control register nor
  // its interrupt touched.
  if ((control & kRS422Present) == 0) return;
  card.WriteRegister(kRegRS422Control, control | 0xC0);
  card.DisableInterrupt(eUart1Rx);
  card.UnsubscribeEvent(eUart1Rx);
}

StreamsErr WriteRs422(CZKR4Card& card, StreamsData& buffer) {
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer.QueryPointer(StreamsDataBuffer::kAddress));
  if (bytes == nullptr) return 18;
  int32_t size = int32_t(Key(buffer, StreamsDataBuffer::kSize));
  int32_t sent = 0;
  for (; sent < size; ++sent) {
    // One byte at a time into an empty transmitter, so none is lost to a
    // full FIFO.
    uint32_t control = ReadOr(card, kRegRS422Control, 0);
    if ((control & kRS422TransmitterDone) == 0) {
      // The result of the wait is ignored; the register read after it decides whether the
      // transmitter is empty. If it is still busy the loop ends.
      card.WaitForInterrupt(eUart1Tx, kRS422WaitMs);
      control = ReadOr(card, kRegRS422Control, 0);
      if ((control & kRS422TransmitterDone) == 0) break;
    }
    card.WriteRegister(kRegRS422Transmit, bytes[sent]);
  }
  // Stopping early still returns 0, so a caller must compare this count with the size it asked
  // for.
  buffer.SetType(StreamsDataBuffer::kBytesDone, (long long)sent);
  return 0;
}

// The outer loop waits for data and the inner one drains what has arrived. With room for 10 bytes,
// 4 received and then silence past the wait limit, the count is 4 and the result 0.
StreamsErr ReadRs422(CZKR4Card& card, StreamsData& buffer) {
  uint8_t* bytes = static_cast<uint8_t*>(buffer.QueryPointer(StreamsDataBuffer::kAddress));
  if (bytes == nullptr) return 18;
  int32_t size = int32_t(Key(buffer, StreamsDataBuffer::kSize));
  int32_t count = 0;
  while (count < size) {
    uint32_t control = ReadOr(card, kRegRS422Control, 0);
    if ((control & kRS422ByteWaiting) == 0) {
      if (!card.WaitForInterrupt(eUart1Rx, kRS422WaitMs)) break;
      control = ReadOr(card, kRegRS422Control, 0);
    }
    // The control register is read again after each byte, since it alone tells whether another is
    // waiting; the size test keeps the writes inside the buffer.
    while ((control & kRS422ByteWaiting) != 0 && count < size) {
      bytes[count++] = uint8_t(ReadOr(card, kRegRS422Receive, 0) & 0xFF);
      control = ReadOr(card, kRegRS422Control, 0);
    }
  }
  buffer.SetType(StreamsDataBuffer::kBytesDone, (long long)count);
  return 0;
}

TimecodeFormat TimecodeFormatOf(const VyxTimeBase& timeBase, bool dropFrame, bool with120) {
  // Rounds to the nearest whole rate, so 29.97 + 0.5 = 30.47 gives 30 and 23.976 gives 24. Drop
  // frame changes the result only at 30, 60 and, when allowed, 120.
  uint32_t rate = uint32_t(timeBase.GetFramesPerSecond() + 0.5);
  switch (rate) {
  case 24: return TimecodeFormat(1);
  case 25: return TimecodeFormat(2);
  case 30: return TimecodeFormat(dropFrame ? 4 : 3);
  case 50: return TimecodeFormat(6);
  case 60: return TimecodeFormat(dropFrame ? 8 : 7);
  case 120: return TimecodeFormat(with120 ? (dropFrame ? 8 : 7) : 0);
  default: return TimecodeFormat(0);
  }
}

RP188_STRUCT RP188Of(long long frames, const VyxTimeBase& timeBase, bool dropFrame, bool with120) {
  RP188_STRUCT words;
  std::memset(&words, 0, sizeof words);
  CRP188 timecode(uint32_t(frames), TimecodeFormatOf(timeBase, dropFrame, with120));
  timecode.GetRP188Reg(words);
  return words;
}

bool FramesOf(const RP188_STRUCT& words, const VyxTimeBase& timeBase, long long& frames, bool& dropFrame) {
  // On false, frames and dropFrame keep whatever the caller put in them.
  if ((words.DBB & 0x20000) == 0) return false;
  DecodeRP188(words, timeBase, frames, dropFrame);
  return true;
}

void DecodeRP188(const RP188_STRUCT& words, const VyxTimeBase& timeBase, long long& frames, bool& dropFrame) {
  // Counted at the full rate: at 50 and 60 frames a second the half-rate
  // count would double the frame-pair count and run back at each second.
  VyxTimeCode timecode("00:00:00:00", timeBase, false, false);
  timecode.SetRP188(words.DBB, words.Low, words.High, timeBase);
  frames = timecode.QueryFrame();
  // Taken from the words, not the time base: 29.97 material may be stamped either way.
  dropFrame = VyxTimeCode::QueryIsRP188DropFrame(words.DBB, words.Low, words.High);
}

FrameLayout LayoutOf(CZKR4Card& card, VyxScaleType scale) {
  FrameLayout l;
  l.frameBufferFormat = ZKR4_FBF_NUMFRAMEBUFFERFORMATS;
  card.GetFrameBufferFormat(ZKR4_CHANNEL1, &l.frameBufferFormat);
  l.video = ZKR4_FORMAT_UNKNOWN;
  card.GetVideoFormat(&l.video, ZKR4_CHANNEL1);
  VyxVideoFormatZkr4 video(l.video);
  l.width = uint32_t(video.QueryWidth());
  l.height = uint32_t(video.QueryHeight());
  uint32_t converted = 0;
  // Must precede the row size and aspect below, which are worked out from the converted width.
  // When the scale has no conversion the format's own width stays.
  if (VyxPixelFormat::ConvertWidth(scale, l.width, converted)) l.width = converted;
  StreamsFourcc fourcc(VyxPixelFormatZkr4(l.frameBufferFormat).Query());
  l.fourcc = fourcc.Query();
  l.rowBytes = fourcc.QueryBufferSize(l.width);
  l.aspectX = l.aspectY = 0;
  VyxVideoFormat::QueryAspect2(int(l.width), int(l.height), l.aspectX, l.aspectY, false);
  uint32_t x = 0, y = 0;
  if (VyxPixelFormat::ConvertAspect(scale, uint32_t(l.aspectX), uint32_t(l.aspectY), x, y)) {
    l.aspectX = int(x);
    l.aspectY = int(y);
  }
  l.interlace = int(video.QueryInterlace());
  l.timeBase = video.QueryTimebase();
  uint32_t channels = 0;
  card.GetNumberAudioChannels(channels, ZKR4_AUDIOSYSTEM_1);
  l.audio = VyxAudioBase(48000, 4, channels, 0, 0, 1);
  return l;
}

uint32_t VideoWriteSize(ZKR4VideoFormat video, ZKR4FrameBufferFormat format, bool vanc) {
  return VirtualRegisterModel::GetVideoWriteSize(video, format, vanc, false);
}

void PrepareBlip(StreamsData& blip, const FrameLayout& layout) {
  // Read before ResetAllTypes empties the record, then put back. The number matters for the size:
  // 48 kHz at 30000/1001 averages 1601.6 samples a frame, so the count varies from frame to frame.
  long long cadence = Key(blip, StreamsDataBlip::kFrameNumber);
  uint32_t bytes = layout.audio.GetFrameRequiredBufferSize(
      uint32_t(cadence), uint32_t(layout.timeBase.GetFrameTimeScale()), uint32_t(layout.timeBase.GetFrameDuration()));
  blip.ResetAllTypes();
  blip.SetType(StreamsDataBlip::kFrameNumber, cadence);
  // Twice one frame's need. At 25 frames a second with 8 channels, 1920 samples x 4 bytes x 8 is
  // 61440, so 122880 is set.
  blip.SetType(StreamsDataBlip::kDataSize, 2LL * bytes);
  blip.SetType(StreamsDataBlip::kTimeBase, layout.timeBase);
  blip.SetType(StreamsDataBlip::kAudioFormat, layout.audio);
}

}  // namespace zkr4device
