#include "streamsdevice2zkr4.h"

#include <cstring>

#include "streamsdataancillary.h"
#include "virtualregistermodel.h"
#include "vyxformatzkr4.h"
#include "vyxprocess.h"
#include "zkr4devicecommon.h"
#include "zkr4devicefeatures.h"
#include "zkr4devicescanner.h"
#include "zkr4vidproc.h"

namespace {

const uint32_t kRegIsDefaultDevice = 10169;
const uint32_t kRegTestPatternFormat = 10269;
const uint32_t kRegDefaultVideoFormat = 10273;
const uint32_t kRegUseProgressive = 10367;
const uint32_t kRegFramesPerVertical = 10377;

}  // namespace

StreamsDevice2Zkr4::StreamsDevice2Zkr4()
    : m_card(nullptr),
      m_model(nullptr),
      m_lastOptions(0),
      m_ringStartFrame(0),
      m_ringEndFrame(0),
      m_ringCrosspoint(ZKR4CROSSPOINT_CHANNEL1),
      m_acquired(false) {
  SetId("StreamsDevice2Zkr4");
}

StreamsDevice2Zkr4::~StreamsDevice2Zkr4() {
  StreamsDevice2Zkr4::Close();
  delete m_model;
}

StreamsErr StreamsDevice2Zkr4::Open(bool acquire) {
  m_acquired = false;
  StreamsErr result = StreamsDevice::Open(acquire);
  if (result != 0) return result;
  long long index = DeviceKey(StreamsDataDevice::kDeviceIndex);
  if (index == -1) return 3;
  CZKR4DeviceScanner scanner(true, 256);
  if (index < 0 || uint64_t(index) >= scanner.GetNumDevices()) return 3;
  if (m_card == nullptr) {
    CZKR4VidProc* card = new CZKR4VidProc(uint16_t(index), false, 256);
    if (m_model == nullptr) m_model = new VirtualRegisterModel();
    m_model->SetCard(card, card->GetDeviceID(), int(index), ZKR4DeviceType(256));
    m_card = m_model->GetCard();
  }
  if (m_card == nullptr) return 6;
  uint32_t code = uint32_t(DeviceKey(StreamsDataDevice::kOwner));
  int32_t pid = int32_t(VyxProcess::GetPid());
  if (code == 0 || !acquire) return result;
  if (!m_card->AcquireStreamForApplicationWithReference(code, pid)) {
    m_acquired = false;
    return 2;
  }
  m_acquired = true;
  if (m_model->GetDeviceInitialized() == 0) m_model->InitDevice();
  m_card->SetEveryFrameServices(ZKR4EveryFrameTaskMode(1));
  m_card->SetSuspendHostAudio(true);
  if (!zkr4device::EnableRs422(*m_card)) return 3;
  m_card->EnableOutputInterrupt(ZKR4_CHANNEL1);
  m_card->SubscribeOutputVerticalEvent(ZKR4_CHANNEL1);
  return SetCaps(m_card);
}

StreamsErr StreamsDevice2Zkr4::Close() {
  if (m_card != nullptr) {
    if (m_acquired) {
      zkr4device::DisableRs422(*m_card);
      CloseMedia();
      m_card->SetSuspendHostAudio(false);
      m_card->UnsubscribeOutputVerticalEvent(ZKR4_CHANNEL1);
      uint32_t code = uint32_t(DeviceKey(StreamsDataDevice::kOwner));
      int32_t pid = int32_t(VyxProcess::GetPid());
      if (code != 0) m_card->ReleaseStreamForApplicationWithReference(code, pid);
      uint32_t ownerCode = 0;
      int32_t ownerPid = 0;
      m_card->GetStreamingApplication(&ownerCode, &ownerPid);
      m_acquired = ownerCode == code && ownerPid == pid;
    }
    m_card = nullptr;
    delete m_model;
    m_model = nullptr;
  }
  StreamsDevice::Close();
  return 0;
}

StreamsErr StreamsDevice2Zkr4::Set(StreamsData& data) { return StreamsDevice::Set(data); }

StreamsErr StreamsDevice2Zkr4::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataDevice")) {
    if (m_card == nullptr) return 3;
    StreamsDevice::Query(data);
    zkr4device::QueryChannelSettings(*m_card, data);
    ZKR4VideoFormat defaultFormat = ZKR4VideoFormat(zkr4device::ReadOr(*m_card, kRegDefaultVideoFormat, 0));
    data.SetType(StreamsDataDevice::kDefaultFormat, (long long)VyxVideoFormatZkr4(defaultFormat).Query());
    data.SetType(StreamsDataDevice::kDefaultDevice, (long long)zkr4device::ReadOr(*m_card, kRegIsDefaultDevice, 0));
    bool capture = DeviceKey(StreamsDataDevice::kDirection) == StreamsDataDeviceMediaDirection_Capture;
    zkr4device::QueryRingCounters(*m_card, GetCrossPt(0, capture), data);
    return 0;
  }
  if (data.IsSameId("StreamsDataStamp")) {
    if (m_card == nullptr) return 3;
    zkr4device::QueryStamp(*m_card, data);
    return 0;
  }
  return StreamsDevice::Query(data);
}

StreamsErr StreamsDevice2Zkr4::SetCaps(CZKR4Card*) {
  return zkr4device::FillFeatures(m_features, DeviceKey(StreamsDataDevice::kDeviceIndex), true);
}

bool StreamsDevice2Zkr4::QueryIsAcquired() { return m_acquired; }

bool StreamsDevice2Zkr4::IsLevelALevelBEquivalent(int newFormat, int currentFormat) {
  if (newFormat > 25) return false;
  int low = newFormat < currentFormat ? newFormat : currentFormat;
  int high = newFormat < currentFormat ? currentFormat : newFormat;
  return low >= 18 && low <= 20 && high == low + 5;
}

StreamsErr StreamsDevice2Zkr4::SetDirection(StreamsDataDeviceMediaDirection direction) {
  if (m_card != nullptr && direction != 0)
    m_card->SetMode(ZKR4_CHANNEL1, direction == StreamsDataDeviceMediaDirection_Playback ? ZKR4_MODE_DISPLAY
                                                                                         : ZKR4_MODE_CAPTURE,
                    true);
  return StreamsDevice::SetDirection(direction);
}

StreamsDataDeviceMediaDirection StreamsDevice2Zkr4::QueryDirection() {
  if (m_card == nullptr) return StreamsDevice::QueryDirection();
  ZKR4Mode mode = ZKR4_MODE_DISPLAY;
  m_card->GetMode(ZKR4_CHANNEL1, &mode);
  return mode == ZKR4_MODE_CAPTURE ? StreamsDataDeviceMediaDirection_Capture
                                   : StreamsDataDeviceMediaDirection_Playback;
}

StreamsErr StreamsDevice2Zkr4::SetVideoFormat(Vyx_VideoFormat format) {
  if (m_card != nullptr) {
    ZKR4VideoFormat device = VyxVideoFormatZkr4(format).QueryZkr4();
    ZKR4VideoFormat current = ZKR4_FORMAT_UNKNOWN;
    m_card->GetVideoFormat(&current, ZKR4_CHANNEL1);
    if (!IsLevelALevelBEquivalent(device, current)) m_card->SetVideoFormat(device, true, false, ZKR4_CHANNEL1);
  }
  return StreamsDevice::SetVideoFormat(format);
}

Vyx_VideoFormat StreamsDevice2Zkr4::QueryVideoFormat() {
  if (m_card == nullptr) return StreamsDevice::QueryVideoFormat();
  ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
  m_card->GetVideoFormat(&format, ZKR4_CHANNEL1);
  return VyxVideoFormatZkr4(format).Query();
}

StreamsErr StreamsDevice2Zkr4::SetPixelFormat(Vyx_PixelFormat format) {
  if (m_card != nullptr) m_card->SetFrameBufferFormat(ZKR4_CHANNEL1, VyxPixelFormatZkr4(format).QueryZkr4(), true);
  return StreamsDevice::SetPixelFormat(format);
}

Vyx_PixelFormat StreamsDevice2Zkr4::QueryPixelFormat() {
  if (m_card == nullptr) return StreamsDevice::QueryPixelFormat();
  ZKR4FrameBufferFormat format = ZKR4_FBF_NUMFRAMEBUFFERFORMATS;
  m_card->GetFrameBufferFormat(ZKR4_CHANNEL1, &format);
  return VyxPixelFormatZkr4(format).Query();
}

StreamsErr StreamsDevice2Zkr4::SetFramesPerVertical(unsigned int frames) {
  if (m_card != nullptr) m_card->WriteRegister(kRegFramesPerVertical, frames);
  return StreamsDevice::SetFramesPerVertical(frames);
}

unsigned int StreamsDevice2Zkr4::QueryFramesPerVertical() {
  if (m_card == nullptr) return StreamsDevice::QueryFramesPerVertical();
  return zkr4device::ReadOr(*m_card, kRegFramesPerVertical, 0);
}

Vyx_VideoFormat StreamsDevice2Zkr4::QueryDefaultVideoFormat() {
  uint32_t value = 0;
  if (m_card == nullptr || !m_card->ReadRegister(kRegDefaultVideoFormat, &value)) return Vyx_VideoFormat_None;
  return VyxVideoFormatZkr4(ZKR4VideoFormat(value)).Query();
}

Vyx_PixelFormat StreamsDevice2Zkr4::QueryDefaultPixelFormat() {
  uint32_t value = 0;
  if (m_card == nullptr || !m_card->ReadRegister(kRegTestPatternFormat, &value)) return Vyx_PixelFormat(0);
  switch (value) {
  case 0: return Vyx_PixelFormat(1);
  case 1: return Vyx_PixelFormat(8);
  case 2: return Vyx_PixelFormat(2);
  case 3: return Vyx_PixelFormat(4);
  default: return Vyx_PixelFormat(0);
  }
}

bool StreamsDevice2Zkr4::QueryDefaultPreferPsf() {
  return m_card != nullptr && zkr4device::ReadOr(*m_card, kRegUseProgressive, 1) == 0;
}

bool StreamsDevice2Zkr4::QueryCanDoVideoFormat(Vyx_VideoFormat format) {
  return m_card != nullptr && ZKR4DeviceCanDoVideoFormat(m_card->GetDeviceID(), VyxVideoFormatZkr4(format).QueryZkr4());
}

bool StreamsDevice2Zkr4::QueryCanDoPixelFormat(Vyx_PixelFormat format) {
  return m_card != nullptr &&
         ZKR4DeviceCanDoFrameBufferFormat(m_card->GetDeviceID(), VyxPixelFormatZkr4(format).QueryZkr4());
}
