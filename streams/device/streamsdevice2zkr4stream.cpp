// Streaming set-up of the second-generation module: direction, formats and
// frame rings, and the sizing of each captured frame's records.
#include <cstring>

#include "streamsdataframe.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice2zkr4.h"
#include "vyxformatzkr4.h"
#include "zkr4devicecommon.h"
#include "zkr4devicefeatures.h"
#include "zkr4vidproc.h"

namespace {

const uint32_t kRegCh1Control = 1;
const uint32_t kRegCh2Control = 5;

using zkr4device::Key;

bool IsRaw(Vyx_PixelFormat format) { return format == 31 || format == 32; }

}  // namespace

int GetNumberFrameBuffers(ZKR4DeviceID id, ZKR4Mode mode, ZKR4FrameGeometry, ZKR4FrameBufferFormat) {
  return mode == ZKR4_MODE_CAPTURE && id == DEVICE_ID_PELM4 ? 15 : 8;
}

ZKR4Crosspoint GetCrossPt(int index, bool capture) {
  static const ZKR4Crosspoint kPlayout[4] = {ZKR4CROSSPOINT_CHANNEL1, ZKR4CROSSPOINT_CHANNEL2,
                                             ZKR4CROSSPOINT_CHANNEL3, ZKR4CROSSPOINT_CHANNEL4};
  static const ZKR4Crosspoint kCapture[4] = {ZKR4CROSSPOINT_INPUT1, ZKR4CROSSPOINT_INPUT2, ZKR4CROSSPOINT_INPUT3,
                                             ZKR4CROSSPOINT_INPUT4};
  if (index < 0 || index > 3) index = 0;
  return capture ? kCapture[index] : kPlayout[index];
}

bool StreamsDevice2Zkr4::IsRawHfrFormat(Vyx_PixelFormat format, int framesPerVertical) {
  return IsRaw(format) && framesPerVertical > 1;
}

StreamsErr StreamsDevice2Zkr4::InitForStreaming() {
  if (m_card == nullptr) return 3;
  CZKR4VidProc& card = *m_card;

  // What runs now, in the direction the card is set to.
  StreamsDataDeviceMediaDirection cardDirection = QueryDirection();
  bool captureNow = cardDirection == StreamsDataDeviceMediaDirection_Capture;
  int running = 0;
  ZKR4AutoCirculateState earlierMain = ZKR4_AUTOCIRCULATE_DISABLED;
  for (int index = 2; index >= 0; --index) {
    ZKR4AutoCirculateState state = zkr4device::RingStatus(card, GetCrossPt(index, captureNow)).state;
    if (state > ZKR4_AUTOCIRCULATE_DISABLED) ++running;
    if (index == 0) earlierMain = state;
  }

  StreamsDataDeviceMediaDirection direction = StreamsDataDeviceMediaDirection(DeviceKey(StreamsDataDevice::kDirection));
  if (direction == 0) return 3;
  SetDirection(direction);
  bool capture = direction == StreamsDataDeviceMediaDirection_Capture;
  m_ringCrosspoint = GetCrossPt(0, capture);

  Vyx_PixelFormat pixelFormat = Vyx_PixelFormat(DeviceKey(StreamsDataDevice::kPixelFormat));
  long long scale = DeviceKey(StreamsDataDevice::kScaleType);
  if (scale == 1) pixelFormat = Vyx_PixelFormat(10);
  else if (scale == 2 || scale == 4) pixelFormat = Vyx_PixelFormat(12);
  if (pixelFormat == 0) pixelFormat = QueryDefaultPixelFormat();
  SetPixelFormat(pixelFormat);

  Vyx_VideoFormat videoFormat = Vyx_VideoFormat(DeviceKey(StreamsDataDevice::kVideoFormat));
  if (videoFormat == 0) videoFormat = capture ? QueryDefaultVideoFormat() : QueryVideoFormat();
  SetVideoFormat(videoFormat);

  unsigned int framesPerVertical = (unsigned int)DeviceKey(StreamsDataDevice::kFramesPerVertical);
  if (framesPerVertical == 0) framesPerVertical = QueryFramesPerVertical();
  SetFramesPerVertical(framesPerVertical);

  int ringsWanted = IsRawHfrFormat(pixelFormat, int(framesPerVertical)) ? 3 : 1;
  uint64_t options = uint64_t(DeviceKey(StreamsDataDevice::kModeFlags));
  if ((options & 0x1) == 0) return 3;
  if (ringsWanted == running && direction == cardDirection && options == m_lastOptions) return 0;

  card.WriteRegister(kRegCh2Control, 0, 0x80, 7);
  bool withRP188 = (options & 0x8) != 0;
  bool withAudio = (options & 0x4) != 0;
  if (withRP188) {
    card.SetRP188Mode(ZKR4_CHANNEL1, ZKR4_RP188Mode(capture ? 0 : 1));
    card.SetRP188Source(ZKR4_CHANNEL1, 255);
  }
  card.SetFrameBufferMode(ZKR4_CHANNEL1, ZKR4FrameBufferMode(0));
  card.SetAudioLoopBack(capture ? ZKR4_AUDIO_LOOPBACK_ON : ZKR4_AUDIO_LOOPBACK_OFF, ZKR4_AUDIOSYSTEM_1);
  ZKR4FrameBufferFormat frameBufferFormat = ZKR4_FBF_10BIT_YCBCR;
  card.GetFrameBufferFormat(ZKR4_CHANNEL1, &frameBufferFormat);
  if (options & 0x20) {
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    card.GetStandard(&standard, ZKR4_CHANNEL1);
    if (standard == ZKR4_STANDARD_1080) {
      card.SetEnableVANCData(true, false, ZKR4_CHANNEL1);
      card.WriteRegister(kRegCh1Control, 1, 0x80000000, 31);
    }
  }
  if (capture) card.WriteRegister(kRegCh1Control, 0, 0x400, 10);

  ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
  card.GetFrameGeometry(&geometry, ZKR4_CHANNEL1);
  uint32_t ringFrames = uint32_t(GetNumberFrameBuffers(card.GetDeviceID(), capture ? ZKR4_MODE_CAPTURE : ZKR4_MODE_DISPLAY,
                                                       geometry, frameBufferFormat) -
                                 1);
  if (options & 0x2) ringFrames /= 2;
  m_ringStartFrame = 0;
  m_ringEndFrame = ringFrames - 1;

  if (earlierMain > ZKR4_AUTOCIRCULATE_DISABLED) StopMedia();
  bool mainReady;
  if (ringsWanted > 1) {
    m_ringStartFrame = 0;
    m_ringEndFrame = 7;
    ZKR4Mode mode = capture ? ZKR4_MODE_CAPTURE : ZKR4_MODE_DISPLAY;
    card.SetFrameBufferFormat(ZKR4_CHANNEL3, frameBufferFormat, true);
    card.SetMode(ZKR4_CHANNEL3, mode, true);
    card.InitAutoCirculate(GetCrossPt(2, capture), 8, 15, 1, ZKR4_AUDIOSYSTEM_1, false, false, false, false, false,
                           false, false, false);
    card.SetFrameBufferFormat(ZKR4_CHANNEL2, frameBufferFormat, true);
    card.SetMode(ZKR4_CHANNEL2, mode, true);
    card.InitAutoCirculate(GetCrossPt(1, capture), 16, 17, 1, ZKR4_AUDIOSYSTEM_1, false, false, false, false, false,
                           false, false, false);
    mainReady = card.InitAutoCirculate(GetCrossPt(0, capture), 0, 7, 3, ZKR4_AUDIOSYSTEM_1, withAudio, withRP188,
                                       false, false, false, false, false, false);
  } else {
    mainReady = card.InitAutoCirculate(GetCrossPt(0, capture), int32_t(m_ringStartFrame), int32_t(m_ringEndFrame),
                                       withAudio, withRP188, false, true, false, false, false, false, false);
  }
  if (earlierMain > ZKR4_AUTOCIRCULATE_INIT) StartMedia();
  m_lastOptions = options;
  card.SetAudioBufferSize(ZKR4AudioBufferSize(1), ZKR4_AUDIOSYSTEM_1);
  card.SetNumberAudioChannels(ZKR4DeviceGetMaxAudioChannels(card.GetDeviceID()), ZKR4_AUDIOSYSTEM_1);
  if (ringsWanted > 1)
    for (int i = 0; i < 10; ++i) WaitForVerticalInterrupt();
  return mainReady ? 0 : 7;
}

void StreamsDevice2Zkr4::UpdateDataCount(StreamsData& data) {
  StreamsDataFrame* frame = dynamic_cast<StreamsDataFrame*>(&data);
  if (frame == nullptr) return;
  unsigned int wanted = IsRawHfrFormat(QueryPixelFormat(), int(QueryFramesPerVertical())) ? 2 : 1;
  while (frame->QueryDataCount("StreamsDataVideoImage") < wanted) {
    StreamsDataVideoImage* image = new StreamsDataVideoImage();
    if (frame->AddData(image, false) != 0) {
      delete image;
      break;
    }
  }
  while (frame->QueryDataCount("StreamsDataVideoImage") > wanted)
    if (frame->RemoveData("StreamsDataVideoImage") != 0) break;
}

StreamsErr StreamsDevice2Zkr4::Prepare(StreamsData& data) {
  bool raw = IsRaw(QueryPixelFormat());
  if (m_card == nullptr) return 3;
  UpdateDataCount(data);
  unsigned int children = data.QueryDataCount();
  if (children == 0) return 3;

  zkr4device::FrameLayout layout = zkr4device::LayoutOf(*m_card, VyxScaleType(DeviceKey(StreamsDataDevice::kScaleType)));
  unsigned int framesPerVertical = QueryFramesPerVertical();
  uint32_t imageBytes = raw ? layout.rowBytes * layout.height
                            : zkr4device::VideoWriteSize(layout.video, layout.frameBufferFormat, false);

  bool prepared = false;
  for (unsigned int i = 0; i < children; ++i) {
    StreamsData* child = data.QueryData(i);
    if (child == nullptr) continue;
    if (child->IsSameId("StreamsDataVideoImage")) {
      long long frameNumber = Key(*child, StreamsDataVideoImage::kFrameNumber);
      child->ResetAllTypes();
      child->SetType(StreamsDataVideoImage::kWidth, (long long)layout.width);
      child->SetType(StreamsDataVideoImage::kHeight, (long long)layout.height);
      child->SetType(StreamsDataVideoImage::kFourcc, (long long)layout.fourcc);
      child->SetType(StreamsDataVideoImage::kRowBytes, (long long)layout.rowBytes);
      child->SetType(StreamsDataVideoImage::kFrameNumber, frameNumber);
      child->SetType(StreamsDataVideoImage::kBottomUp, 0LL);
      child->SetType(StreamsDataVideoImage::kTimeBase, layout.timeBase);
      child->SetType(StreamsDataVideoImage::kFramesPerVertical, (long long)framesPerVertical);
      child->SetType(StreamsDataVideoImage::kBufferSize, (long long)imageBytes);
      child->SetType(StreamsDataVideoImage::kFieldOrder, (long long)layout.interlace);
      child->SetType(StreamsDataVideoImage::kAspectRect, StreamsRect(0, 0, layout.aspectX, layout.aspectY));
      prepared = true;
    } else if (child->IsSameId("StreamsDataBlip")) {
      zkr4device::PrepareBlip(*child, layout);
      prepared = true;
    }
  }
  return prepared ? 0 : 3;
}
