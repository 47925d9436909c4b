#include "zkr4cardcomponent.h"

#include <cstring>

#include "vyxformatzkr4.h"
#include "zkr4devicecommon.h"
#include "zkr4devicefeatures.h"

namespace {

const uint32_t kRegCh1Control = 1;
const uint32_t kRegCh2Control = 5;

}  // namespace

CZKR4CardComponent::CZKR4CardComponent(uint16_t deviceIndex, bool displayErrors, uint16_t deviceType,
                                       const char* hostName)
    : CZKR4Card(deviceIndex, displayErrors, ZKR4DeviceType(deviceType), hostName),
      m_firstFrame(0),
      m_lastFrame(0),
      m_controlRegister(kRegCh1Control),
      m_channel(ZKR4_CHANNEL1),
      m_crosspoint(ZKR4CROSSPOINT_CHANNEL1),
      m_mode(ZKR4_MODE_DISPLAY) {
  EnableOutputInterrupt(ZKR4_CHANNEL1);
  SubscribeOutputVerticalEvent(ZKR4_CHANNEL1);
}

CZKR4CardComponent::~CZKR4CardComponent() { UnsubscribeOutputVerticalEvent(ZKR4_CHANNEL1); }

bool CZKR4CardComponent::OpenMedia(uint64_t options, bool secondChannel, ZKR4VideoFormat format,
                                   ZKR4FrameBufferFormat pixelFormat, ZKR4Mode mode, uint32_t frames) {
  bool capture = mode == ZKR4_MODE_CAPTURE;
  m_mode = mode;
  m_controlRegister = secondChannel ? kRegCh2Control : kRegCh1Control;
  m_channel = secondChannel ? ZKR4_CHANNEL2 : ZKR4_CHANNEL1;
  m_crosspoint = secondChannel ? (capture ? ZKR4CROSSPOINT_INPUT2 : ZKR4CROSSPOINT_CHANNEL2)
                               : (capture ? ZKR4CROSSPOINT_INPUT1 : ZKR4CROSSPOINT_CHANNEL1);
  if (format == ZKR4_FORMAT_UNKNOWN) GetVideoFormat(&format, ZKR4_CHANNEL1);
  if (pixelFormat >= ZKR4_FBF_NUMFRAMEBUFFERFORMATS) GetFrameBufferFormat(m_channel, &pixelFormat);
  WriteRegister(kRegCh2Control, 0, 0x80, 7);
  SetMode(m_channel, mode, false);
  bool withRP188 = (options & 0x8) != 0;
  if (withRP188) {
    SetRP188Mode(m_channel, ZKR4_RP188Mode(capture ? 0 : 1));
    SetRP188Source(m_channel, 255);
  }
  SetFrameBufferMode(m_channel, ZKR4FrameBufferMode(0));
  SetAudioLoopBack(capture ? ZKR4_AUDIO_LOOPBACK_ON : ZKR4_AUDIO_LOOPBACK_OFF, ZKR4_AUDIOSYSTEM_1);
  SetVideoFormat(format, true, false, ZKR4_CHANNEL1);
  SetFrameBufferFormat(m_channel, pixelFormat, true);
  if (options & 0x20) {
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    GetStandard(&standard, ZKR4_CHANNEL1);
    if (standard == ZKR4_STANDARD_1080) {
      SetEnableVANCData(true, false, ZKR4_CHANNEL1);
      WriteRegister(m_controlRegister, 1, 0x80000000, 31);
    }
  }
  if (capture) WriteRegister(kRegCh1Control, 0, 0x400, 10);

  uint32_t n;
  if (capture) {
    n = 8;
  } else {
    ZKR4FrameGeometry geometry = ZKR4FrameGeometry(18);
    GetFrameGeometry(&geometry, ZKR4_CHANNEL1);
    ZKR4DeviceID id = GetDeviceID();
    uint32_t limit = ((ZKR4DeviceGetNumberFrameBuffers(id) - 1) >> 1) - 1;
    uint32_t audioFrame = ZKR4DeviceGetAudioFrameBuffer2(id);
    if (audioFrame < limit) limit = audioFrame;
    n = frames < 14 ? frames : 14;
    if (n > limit + 1) n = limit + 1;
  }
  if (options & 0x2) n >>= 1;
  m_firstFrame = 0;
  m_lastFrame = int32_t(n) - 1;
  if (secondChannel) {
    m_firstFrame += int32_t(n);
    m_lastFrame += int32_t(n);
  }
  StopAutoCirculate(m_crosspoint);
  return InitAutoCirculate(m_crosspoint, m_firstFrame, m_lastFrame, (options & 0x4) != 0, withRP188, false, true,
                           false, false, true, !capture && withRP188, false);
}

bool CZKR4CardComponent::StartMedia() { return StartAutoCirculate(m_crosspoint, 0); }
bool CZKR4CardComponent::PauseMedia(bool pause) { return PauseAutoCirculate(m_crosspoint, pause); }
bool CZKR4CardComponent::FlushMedia() { return FlushAutoCirculate(m_crosspoint); }
bool CZKR4CardComponent::StopMedia() { return StopAutoCirculate(m_crosspoint); }
bool CZKR4CardComponent::CloseMedia() { return StopMedia(); }

bool CZKR4CardComponent::FlushMedia2() {
  AUTOCIRCULATE_STATUS_STRUCT status = zkr4device::RingStatus(*this, m_crosspoint);
  SetActiveFrameAutoCirculate(m_crosspoint, uint32_t(status.activeFrame));
  return FlushAutoCirculate(m_crosspoint);
}

bool CZKR4CardComponent::WaitForVerticalInterrupt() { return zkr4device::WaitForOutputFrame(*this); }

ZKR4FrameBufferFormat CZKR4CardComponent::GetFixedUpNativePixelFormat(StreamsData& record) {
  Vyx_PixelFormat pixel = Vyx_PixelFormat(zkr4device::Key(record, StreamsDataDevice::kPixelFormat));
  long long scale = zkr4device::Key(record, StreamsDataDevice::kScaleType);
  if (scale == 4 || scale == 2) pixel = Vyx_PixelFormat(12);
  else if (scale == 1) pixel = Vyx_PixelFormat(10);
  if (pixel == 0) {
    ZKR4FrameBufferFormat device = ZKR4_FBF_NUMFRAMEBUFFERFORMATS;
    GetFrameBufferFormat(ZKR4_CHANNEL1, &device);
    pixel = VyxPixelFormatZkr4(device).Query();
    record.SetType(StreamsDataDevice::kPixelFormat, (long long)pixel);
  }
  return VyxPixelFormatZkr4(pixel).QueryZkr4();
}

ZKR4VideoFormat CZKR4CardComponent::GetFixedUpNativeVideoFormat(StreamsData& record) {
  Vyx_VideoFormat video = Vyx_VideoFormat(zkr4device::Key(record, StreamsDataDevice::kVideoFormat));
  if (video == 0) {
    ZKR4VideoFormat device = ZKR4_FORMAT_UNKNOWN;
    GetVideoFormat(&device, ZKR4_CHANNEL1);
    StreamsDataDeviceMediaVideoVariant variant = StreamsDataDeviceMediaVideoVariant_None;
    video = VyxVideoFormatZkr4(NormalizeVideoFormatAndGetVariant(device, variant)).Query();
    record.SetType(StreamsDataDevice::kVideoFormat, (long long)video);
    record.SetType(StreamsDataDevice::kVideoVariant, (long long)variant);
  }
  return DenormalizeVideoFormat(VyxVideoFormatZkr4(video).QueryZkr4(),
                                StreamsDataDeviceMediaVideoVariant(zkr4device::Key(record, StreamsDataDevice::kVideoVariant)));
}

ZKR4VideoFormat CZKR4CardComponent::NormalizeVideoFormatAndGetVariant(ZKR4VideoFormat format,
                                                                      StreamsDataDeviceMediaVideoVariant& variant) {
  variant = StreamsDataDeviceMediaVideoVariant_None;
  if (format >= ZKR4_FORMAT_1080p_5000_B && format <= ZKR4_FORMAT_1080p_6000_B) {
    variant = StreamsDataDeviceMediaVideoVariant_LevelB;
    return ZKR4VideoFormat(format + 5);
  }
  if (format >= ZKR4_FORMAT_1080p_5000_A && format <= ZKR4_FORMAT_1080p_6000_A)
    variant = StreamsDataDeviceMediaVideoVariant_LevelA;
  return format;
}

ZKR4VideoFormat CZKR4CardComponent::DenormalizeVideoFormat(ZKR4VideoFormat format,
                                                           StreamsDataDeviceMediaVideoVariant variant) {
  bool levelA = format >= ZKR4_FORMAT_1080p_5000_A && format <= ZKR4_FORMAT_1080p_6000_A;
  bool levelB = format >= ZKR4_FORMAT_1080p_5000_B && format <= ZKR4_FORMAT_1080p_6000_B;
  if (variant == StreamsDataDeviceMediaVideoVariant_LevelA && levelB) return ZKR4VideoFormat(format + 5);
  if (variant == StreamsDataDeviceMediaVideoVariant_LevelB && levelA) return ZKR4VideoFormat(format - 5);
  return format;
}
