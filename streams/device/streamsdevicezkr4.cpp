#include "streamsdevicezkr4.h"

#include "vyxformatzkr4.h"
#include "vyxprocess.h"
#include "zkr4cardcomponent.h"
#include "zkr4devicecommon.h"
#include "zkr4devicefeatures.h"
#include "zkr4devicescanner.h"

namespace {

const uint32_t kRegAudioSourceSelect = 25;
const uint32_t kRegIsDefaultDevice = 10169;
const uint32_t kRegVancMode = 10121;
const uint32_t kRegDefaultVideoFormat = 10273;

using zkr4device::Key;

}  // namespace

StreamsDeviceZkr4::StreamsDeviceZkr4() : m_objects(new Objects()) { SetId("StreamsDeviceZkr4"); }

StreamsDeviceZkr4::~StreamsDeviceZkr4() { StreamsDeviceZkr4::Close(); }

uint64_t StreamsDeviceZkr4::Options() { return uint64_t(DeviceKey(StreamsDataDevice::kModeFlags)); }

StreamsErr StreamsDeviceZkr4::Open(bool) {
  StreamsErr result = StreamsDevice::Open(true);
  if (result != 0) return result;
  long long index = DeviceKey(StreamsDataDevice::kDeviceIndex);
  if (index == -1) return 3;
  CZKR4DeviceScanner scanner(true, 256);
  if (index < 0 || uint64_t(index) >= scanner.GetNumDevices()) return 3;
  // A second open starts from a fresh object set; nothing is left open.
  if (m_objects != nullptr) Release();
  m_objects = new Objects();
  Objects& o = *m_objects;
  o.flags = uint64_t(DeviceKey(StreamsDataDevice::kOpenFlags));
  uint64_t options = Options();
  uint16_t device = uint16_t(index);

  if (o.flags & 0x4) {
    o.owner = new CZKR4Card(device, false, DEVICETYPE_ZKR4, nullptr);
    o.owner->SetEveryFrameServices(ZKR4EveryFrameTaskMode(1));
    // The claim and its release use the same, real process id.
    o.owner->AcquireStreamForApplicationWithReference(uint32_t(DeviceKey(StreamsDataDevice::kOwner)), int32_t(VyxProcess::GetPid()));
    if (options & 0x4) o.owner->SetSuspendHostAudio(true);
  }
  if (o.flags & 0x8) {
    o.caps = new CZKR4Card(device, false, DEVICETYPE_ZKR4, nullptr);
    result = SetCaps(o.caps);
  }
  if (o.flags & 0x2) o.wait = new CZKR4CardComponent(device, false, 256, nullptr);
  if (o.flags & 0x20) o.secondWait = new CZKR4CardComponent(device, false, 256, nullptr);
  if (o.flags & 0x1) {
    o.serial = new CZKR4Card(device, false, DEVICETYPE_ZKR4, nullptr);
    if (!zkr4device::EnableRs422(*o.serial)) result = 3;
  }
  if (o.flags & 0x10) {
    if ((options & 0x1) == 0) return 3;
    long long direction = DeviceKey(StreamsDataDevice::kDirection);
    if (direction != 1 && direction != 2) return 3;
    o.channel1 = new CZKR4CardComponent(device, false, 256, nullptr);
    if (options & 0x2) o.channel2 = new CZKR4CardComponent(device, false, 256, nullptr);
    OpenRings(uint32_t(DeviceKey(StreamsDataDevice::kFrameBuffers)), direction == 1);
    if (options & 0x4) {
      CZKR4CardComponent& c = *o.channel1;
      c.SetAudioBufferSize(ZKR4AudioBufferSize(1), ZKR4_AUDIOSYSTEM_1);
      c.SetNumberAudioChannels(ZKR4DeviceGetMaxAudioChannels(c.GetDeviceID()), ZKR4_AUDIOSYSTEM_1);
      uint32_t source = zkr4device::ReadOr(c, kRegAudioSourceSelect, 0);
      c.WriteRegister(kRegAudioSourceSelect, source | 0x80000);
    }
  }
  return result;
}

StreamsErr StreamsDeviceZkr4::OpenRings(uint32_t frames, bool output) {
  Objects& o = *m_objects;
  if (o.channel1 == nullptr) return 3;
  ZKR4FrameBufferFormat pixel = o.channel1->GetFixedUpNativePixelFormat(m_device);
  ZKR4VideoFormat video = o.channel1->GetFixedUpNativeVideoFormat(m_device);
  ZKR4Mode mode = output ? ZKR4_MODE_DISPLAY : ZKR4_MODE_CAPTURE;
  uint64_t options = Options();
  o.channel1->OpenMedia(options, false, video, pixel, mode, frames);
  if (o.channel2) o.channel2->OpenMedia(options, true, video, pixel, mode, frames);
  return 0;
}

void StreamsDeviceZkr4::Release() {
  Objects& o = *m_objects;
  for (CZKR4CardComponent** ring : {&o.channel2, &o.channel1}) {
    if (*ring == nullptr) continue;
    (*ring)->CloseMedia();
    (*ring)->Close();
    delete *ring;
    *ring = nullptr;
  }
  for (CZKR4CardComponent** wait : {&o.wait, &o.secondWait}) {
    if (*wait == nullptr) continue;
    (*wait)->Close();
    delete *wait;
    *wait = nullptr;
  }
  if (o.serial) {
    zkr4device::DisableRs422(*o.serial);
    o.serial->Close();
    delete o.serial;
    o.serial = nullptr;
  }
  if (o.owner) {
    if (Options() & 0x4) o.owner->SetSuspendHostAudio(false);
    o.owner->ReleaseStreamForApplicationWithReference(uint32_t(DeviceKey(StreamsDataDevice::kOwner)), int32_t(VyxProcess::GetPid()));
    o.owner->Close();
    delete o.owner;
    o.owner = nullptr;
  }
  if (o.caps) {
    o.caps->Close();
    delete o.caps;
    o.caps = nullptr;
  }
  delete m_objects;
  m_objects = nullptr;
}

StreamsErr StreamsDeviceZkr4::Close() {
  if (m_objects != nullptr) Release();
  StreamsDevice::Close();
  return 0;
}

StreamsErr StreamsDeviceZkr4::Set(StreamsData& data) { return StreamsDevice::Set(data); }

StreamsErr StreamsDeviceZkr4::Query(StreamsData& data) {
  bool device = data.IsSameId("StreamsDataDevice");
  bool bufferInfo = data.IsSameId("StreamsDataDeviceBufferInfoOnly");
  bool stamp = data.IsSameId("StreamsDataStamp");
  if (!device && !bufferInfo && !stamp) return StreamsDevice::Query(data);
  if (m_objects == nullptr || m_objects->caps == nullptr) return 7;
  CZKR4Card& card = *m_objects->caps;
  if (stamp) {
    zkr4device::QueryStamp(card, data);
    return 0;
  }
  if (device) {
    StreamsDevice::Query(data);
    zkr4device::QueryChannelSettings(card, data);
    data.SetType(StreamsDataDevice::kVanc, zkr4device::ReadOr(card, kRegVancMode, 0) != 0 ? 1LL : 0LL);
    StreamsDataDeviceMediaVideoVariant variant = StreamsDataDeviceMediaVideoVariant_None;
    ZKR4VideoFormat stored = ZKR4VideoFormat(zkr4device::ReadOr(card, kRegDefaultVideoFormat, 0));
    ZKR4VideoFormat normal = CZKR4CardComponent::NormalizeVideoFormatAndGetVariant(stored, variant);
    data.SetType(StreamsDataDevice::kDefaultFormat, (long long)VyxVideoFormatZkr4(normal).Query());
    data.SetType(StreamsDataDevice::kVideoVariant, (long long)variant);
    data.SetType(StreamsDataDevice::kDefaultDevice, (long long)zkr4device::ReadOr(card, kRegIsDefaultDevice, 0));
  }
  zkr4device::QueryRingCounters(card, ZKR4CROSSPOINT_CHANNEL1, data);
  return 0;
}

StreamsErr StreamsDeviceZkr4::SetCaps(CZKR4Card*) {
  return zkr4device::FillFeatures(m_features, DeviceKey(StreamsDataDevice::kDeviceIndex), false);
}
