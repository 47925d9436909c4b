// Echo port, sound output, clock, keyer, component properties, the host's
// timecode definition and the time base.
#include <cstdio>
#include <cstring>
#include <vector>

#include "videooutput.h"

namespace QLW {
namespace VO {
namespace Brisa {

namespace {
// One property class with two ids. The component property methods below refuse every other class,
// and kVcOn can be read but not set.
const uint32_t kKEYG = VyxFourCC("KEYG");
const uint32_t kCCCS = VyxFourCC("CCCS");
const uint32_t kVcOn = VyxFourCC("VcOn");
// The caption property: the callback and its refcon, two pointers.
const unsigned long kCaptionPropertySize = 2 * sizeof(void*);
}  // namespace

// Records the port's geometry in echoPort_, which GetEchoPortParams and GetEchoInfo read back
// later, then hands the port, null included, to the QuickTime base component and returns that
// result.
int32_t VideoOutput::SetEchoPort(CGrafPtr port) {
  echoPort_.port = port;
  if (port != nullptr) {
    GetPortBounds(port, &echoPort_.portBounds);
    PixMapHandle pm = GetGWorldPixMap(port);
    // A port without a pixel map gets zeros and a null address, so nothing of the previous port's
    // pixels stays in the record.
    echoPort_.pixBounds = pm ? pm->bounds : Rect{0, 0, 0, 0};
    echoPort_.rowBytes = pm ? uint32_t(GetPixRowBytes(pm)) : 0;
    echoPort_.pixelFormat = pm ? pm->pixelFormat : 0;
    echoPort_.baseAddress = pm ? GetPixBaseAddr(pm) : nullptr;
  } else {
    // The two bounds rectangles keep their former values here, so a reader must test port or
    // baseAddress before using them.
    echoPort_.baseAddress = nullptr;
    echoPort_.rowBytes = 0;
    echoPort_.pixelFormat = 0;
  }
  return QTVideoOutputBaseSetEchoPort(instance_, port);
}

void VideoOutput::GetEchoPortParams(EchoPortParams* params) {
  if (params == nullptr) return;
  params->port = echoPort_.port;
  params->baseAddress = echoPort_.baseAddress;
  params->pixelFormat = echoPort_.pixelFormat;
}

// Hands out the member itself, not a copy: the pointer lives as long as this object and shows
// every later SetEchoPort.
EchoPortInfo* VideoOutput::GetEchoInfo() { return &echoPort_; }

// index counts from 1 and only 1 has an entry; other values give 0. GetAssociatedSoundOutput fills
// soundOutput_ when its lookup succeeds.
void VideoOutput::GetIndSoundOutput(long index, Component* output) {
  if (output) *output = index == 1 ? soundOutput_ : 0;
}

void VideoOutput::GetClock(ComponentInstance* clock) {
  if (clock) *clock = clock_;
}

// The base is remembered even while there is no muxer, but this call passes it on only to a muxer
// that already exists.
int32_t VideoOutput::SetTimeBase(TimeBase base) {
  timeBase_ = base;
  if (muxer_) muxer_->SetTimeBase(base);
  return 0;
}

// --- Keyer -------------------------------------------------------------------------------

namespace {
// Looks only at the low 16 bits, read as a signed code: -32766 is 0xFFFF8002, whose low half
// 0x8002 is thrown as -32766 again. A result such as 0x10000 has a zero low half and counts as
// success.
void ThrowIf(int32_t result) {
  const int16_t code = int16_t(result & 0xFFFF);
  if (code != 0) throw LWE::OSErr{code};
}
}  // namespace

// A missing muxer is answered with -32766, the code DownloadDSKGraphic throws for a board without
// the feature, so callers see one kind of refusal.
void VideoOutput::SetDownstreamKeyerMode(int mode, long value, int flag) {
  Log(7, "SetDownstreamKeyerMode(%d, 0x%08x, %d)\n", mode, unsigned(value), flag);
  ThrowIf(muxer_ ? muxer_->SetDownstreamKeyerMode(mode, value, flag) : -32766);
}

void VideoOutput::GetDownstreamKeyerMode(int* mode, long* value, int* flag) {
  const int32_t r = muxer_ ? muxer_->GetDownstreamKeyerMode(mode, value, flag) : -32766;
  // Logged before ThrowIf, so a failing call leaves its result in the log too. The three arguments
  // are logged as addresses, not as the values read back.
  Log(7, "GetDownstreamKeyerMode(0x%08lx, 0x%08lx, 0x%08lx) result = %0x\n", (unsigned long)(uintptr_t)mode,
      (unsigned long)(uintptr_t)value, (unsigned long)(uintptr_t)flag, unsigned(r));
  ThrowIf(r);
}

void VideoOutput::SetDownstreamKeyerAudioMode(int mode) {
  Log(7, "SetDownstreamKeyerAudioMode(%d)\n", mode);
  ThrowIf(muxer_ ? muxer_->SetDownstreamKeyerAudioMode(mode) : -32766);
}

void VideoOutput::GetDownstreamKeyerAudioMode(int* mode) {
  const int32_t r = muxer_ ? muxer_->GetDownstreamKeyerAudioMode(mode) : -32766;
  Log(7, "GetDownstreamKeyerAudioMode(0x%08lx) result = %0x\n", (unsigned long)(uintptr_t)mode, unsigned(r));
  ThrowIf(r);
}

void VideoOutput::DownloadDSKGraphic(VideoOutDSKGraphicInfo* info, void* data) {
  // These tests come first because the lines below dereference both muxer_ and info. Unlike in the
  // keyer mode calls, a missing muxer gives paramErr here.
  if (info == nullptr || data == nullptr || muxer_ == nullptr) throw LWE::OSErr{paramErr};
  if (!muxer_->IsDSKAvailable() || !muxer_->CanDoGraphicDSK()) {
    Log(7, "DownloadDSKGraphic(): Graphic DSK mode not supported on this board!\n");
    throw LWE::OSErr{-32766};
  }
  // A record older than the first version carries no fields to pass on.
  if (info->version < 0x10000) throw LWE::OSErr{paramErr};
  // The record lives on this stack frame, so its address is good only for the duration of the
  // muxer call.
  QLW::Mux::Brisa::DSKGraphicRecord record{info->pixelFormat, info->width,   info->height,       info->rowBytes,
                                           info->hOffset,     info->vOffset, info->premultiplied};
  ThrowIf(muxer_->DownloadDSKGraphic(&record, data));
}

// --- Component properties ----------------------------------------------------------------

void VideoOutput::GetComponentPropertyInfo(unsigned long cls, unsigned long id, unsigned long*, unsigned long* size,
                                           unsigned long*) {
  // The two unnamed arguments are never written, so a caller learns only the size: 4 bytes for
  // kVcOn, two pointers for kCCCS, which makes 8 bytes in a 32-bit process and 16 in a 64-bit one.
  if (cls != kKEYG || (id != kCCCS && id != kVcOn)) throw LWE::OSErr{paramErr};
  if (size) *size = id == kCCCS ? kCaptionPropertySize : 4;
}

void VideoOutput::GetComponentProperty(unsigned long cls, unsigned long id, unsigned long size, void* value,
                                       unsigned long* sizeUsed) {
  if (cls != kKEYG) throw LWE::OSErr{paramErr};
  if (id == kCCCS) {
    // A larger buffer is accepted and sizeUsed tells how much was filled; SetComponentProperty
    // insists on the exact size instead.
    if (size < kCaptionPropertySize || value == nullptr) throw LWE::OSErr{paramErr};
    void* words[2] = {captionCallback_, captionRefcon_};
    // Copied bytewise because value is an untyped buffer that need not be aligned for pointers.
    std::memcpy(value, words, sizeof words);
    if (sizeUsed) *sizeUsed = kCaptionPropertySize;
    return;
  }
  if (id == kVcOn) {
    if (size < 4 || value == nullptr) throw LWE::OSErr{paramErr};
    // Without a muxer the state reads as 0 rather than failing.
    const uint32_t on = muxer_ && muxer_->IsVancEnabled() ? 1 : 0;
    std::memcpy(value, &on, 4);
    if (sizeUsed) *sizeUsed = 4;
    return;
  }
  throw LWE::OSErr{paramErr};
}

void VideoOutput::SetComponentProperty(unsigned long cls, unsigned long id, unsigned long size, const void* value) {
  if (cls != kKEYG) throw LWE::OSErr{paramErr};
  if (id == kCCCS) {
    // Only the address of the pair is tested, not its contents, so two null pointers are accepted
    // and clear the stored callback and refcon.
    if (size != kCaptionPropertySize || value == nullptr) throw LWE::OSErr{paramErr};
    void* words[2];
    std::memcpy(words, value, sizeof words);
    captionCallback_ = words[0];
    captionRefcon_ = words[1];
    return;
  }
  // Reached by each id other than kCCCS, kVcOn included. A wrong class has already been thrown
  // above without a log line.
  Log(7, "-- SetComponentProperty(%s, %s) Unsupported, size = %d, ptr = 0x%08lx)\n", FourChars(uint32_t(cls)).text,
      FourChars(uint32_t(id)).text, int(size), (unsigned long)(uintptr_t)value);
  throw LWE::OSErr{paramErr};
}

// --- Host timecode -----------------------------------------------------------------------

void VideoOutput::SetTimeCode(TimeCodeDef* def, TimeCodeRecord* rec) {
  // Both structures are copied, so the caller may discard its own. If either is null only the flag
  // is cleared; the old copies stay but GetTimeCode no longer hands them out.
  if (def != nullptr && rec != nullptr) {
    timeCodeDef_ = *def;
    timeCodeRecord_ = *rec;
    timeCodeSet_ = 1;
  } else {
    timeCodeSet_ = 0;
  }
}

// When no timecode is set the result is false and both outputs are left untouched. Either pointer
// may be null if that half is not wanted.
bool VideoOutput::GetTimeCode(TimeCodeDef* def, TimeCodeRecord* rec) {
  if (timeCodeSet_) {
    if (def) *def = timeCodeDef_;
    if (rec) *rec = timeCodeRecord_;
  }
  return timeCodeSet_ != 0;
}

int32_t VideoOutput::GetAssociatedSoundOutput() {
  if (muxer_ == nullptr) return paramErr;
  Component component = 0;
  unsigned long device = 0;
  // Finds the audio device that shares the muxer's device name. On failure the component and
  // device of an earlier success are kept.
  const OSStatus r = QLW::QTA::GetAssociatedAudioDeviceByNameAndManufacturer(
      muxer_->GetDeviceName(), "Vyx Video", kSoundOutputDeviceType, &component, &device);
  if (r == noErr) {
    soundOutput_ = component;
    soundDevice_ = uint32_t(device);
  }
  return r;
}

}  // namespace Brisa
}  // namespace VO

namespace QTA {

// Works in two stages: first the CoreAudio device with the wanted name and maker, then the sound
// component whose device UID equals that device's. component is zeroed at the start, while device
// is written only on success.
OSStatus GetAssociatedAudioDeviceByNameAndManufacturer(const char* name, const char* maker, OSType type,
                                                       Component* component, unsigned long* device) {
  if (component) *component = 0;
  SndManagerStatus(0, nullptr);
  uint32_t size = 0;
  OSStatus r = AudioHardwareGetPropertyInfo(kAudioHardwarePropertyDevices, &size, nullptr);
  if (r != noErr) return r;
  std::vector<AudioDeviceID> devices(size / sizeof(AudioDeviceID));
  r = AudioHardwareGetProperty(kAudioHardwarePropertyDevices, &size, devices.data());
  if (r != noErr) return r;
  // The list may have shrunk between the two calls; size now holds the bytes really delivered, so
  // the surplus entries are cut off.
  devices.resize(size / sizeof(AudioDeviceID));
  if (devices.empty()) return paramErr;
  AudioDeviceID taken = 0;
  bool found = false;
  for (AudioDeviceID d : devices) {
    char text[256];
    uint32_t n = sizeof text;
    // Only a name that was read and differs rules a device out. A device whose name cannot be read
    // goes on to the maker test.
    if (AudioDeviceGetProperty(d, 0, 0, kAudioDevicePropertyDeviceName, &n, text) == noErr &&
        std::strcmp(text, name ? name : "") != 0)
      continue;
    // The call above may have lowered n to the length of the name, so the full buffer size is
    // restored.
    n = sizeof text;
    if (AudioDeviceGetProperty(d, 0, 0, kAudioDevicePropertyDeviceManufacturer, &n, text) != noErr ||
        std::strncmp(text, maker ? maker : "", 4) == 0) {
      taken = d;
      found = true;
      break;
    }
  }
  if (!found) return paramErr;
  // The UID string is owned here once it has been fetched, so both exits below release it.
  CFStringRef uid = nullptr;
  uint32_t n = sizeof uid;
  if (AudioDeviceGetProperty(taken, 0, 0, kAudioDevicePropertyDeviceUID, &n, &uid) != noErr || uid == nullptr)
    return -200;
  // Zero fields in a component description act as wildcards, so components of every manufacturer
  // are considered.
  const ComponentDescription looking{type, kSoundComponentHALSubType, 0, 0, 0};
  for (Component c = FindNextComponent(0, &looking); c != 0; c = FindNextComponent(c, &looking)) {
    // The UID can be asked only of an open instance. It is closed before the result is used, so
    // neither outcome leaves one open.
    ComponentInstance ci = OpenComponent(c);
    if (ci == 0) continue;
    CFStringRef other = nullptr;
    const bool same = SoundComponentGetInfo(ci, nullptr, siDeviceUID, &other) == noErr && other != nullptr &&
                      CFStringCompare(uid, other, 0) == kCFCompareEqualTo;
    if (other) CFRelease(other);
    CloseComponent(ci);
    if (same) {
      if (component) *component = c;
      if (device) *device = taken;
      CFRelease(uid);
      return noErr;
    }
  }
  // No component matched: an all-zero description matches every component, and the whole list is
  // printed for diagnosis before -200 is returned.
  const ComponentDescription any{};
  for (Component c = FindNextComponent(0, &any); c != 0; c = FindNextComponent(c, &any)) {
    ComponentDescription cd{};
    GetComponentInfo(c, &cd, nullptr, nullptr, nullptr);
    // Picks byte i counted from the top: for 0x61626364, i = 0 gives 'a' and i = 3 gives 'd'.
    auto ch = [](uint32_t v, int i) { return char(v >> (24 - 8 * i)); };
    std::printf("component %x %1c%1c%1c%1c %1c%1c%1c%1c %1c%1c%1c%1c\n", unsigned(c), ch(cd.componentType, 0),
                ch(cd.componentType, 1), ch(cd.componentType, 2), ch(cd.componentType, 3),
                ch(cd.componentSubType, 0), ch(cd.componentSubType, 1), ch(cd.componentSubType, 2),
                ch(cd.componentSubType, 3), ch(cd.componentManufacturer, 0), ch(cd.componentManufacturer, 1),
                ch(cd.componentManufacturer, 2), ch(cd.componentManufacturer, 3));
  }
  CFRelease(uid);
  return -200;
}

}  // namespace QTA
}  // namespace QLW
