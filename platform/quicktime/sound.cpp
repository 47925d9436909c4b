/*
 * Keeps a table of simulated audio devices and answers the system's audio property calls from it.
 * A device is added with its texts and, if wanted, an output component; bytes written to an
 * instance of that component travel through the component dispatcher to OutputEntry, which finds
 * the device by its component and appends them to its samples. Tests and tools can then read the
 * collected bytes back. One mutex guards the table and the ID counter, and it is not held while
 * components are registered or unregistered.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "vyxsound.h"

namespace {

// The flags keep a missing text apart from an empty one: a missing name makes the property
// unknown, an empty one is returned as an empty string. An output of 0 means the device has no
// component.
struct Device {
  bool hasName = false, hasMaker = false;
  std::string name, maker, uid;
  Component output = 0;
  std::vector<uint8_t> samples;
};

std::mutex gLock;
// The map is never deleted, so it stays usable while static objects are destroyed. It is ordered
// by ID, and so is the device list. Callers must hold gLock.
std::map<AudioDeviceID, Device>& Devices() {
  static auto* devices = new std::map<AudioDeviceID, Device>;
  return *devices;
}
// Starts above 0, because 0 stands for no device in DeviceOfComponent.
AudioDeviceID gNext = 0x100;

// Private selector that joins VyxSoundOutputWrite to OutputEntry.
const int16_t kWriteSelector = 0x0101;

// Linear search by output component; the caller must already hold gLock.
AudioDeviceID DeviceOfComponent(Component c) {
  for (const auto& d : Devices())
    if (d.second.output == c) return d.first;
  return 0;
}

ComponentResult OutputEntry(ComponentParameters* p, Handle) {
  using vyxqt::Arg;
  // Open, close and can-do are answered without the lock or a device; everything else needs a
  // device that still exists.
  switch (p->what) {
  case kComponentOpenSelect:
  case kComponentCloseSelect:
    return noErr;
  case kComponentCanDoSelect:
    return 0;
  default:
    break;
  }
  const Component c = VyxComponentOfInstance(vyxqt::Self(p));
  std::lock_guard<std::mutex> g(gLock);
  auto it = Devices().find(DeviceOfComponent(c));
  if (it == Devices().end()) return badComponentInstance;
  if (p->what == kWriteSelector) {
    const auto* bytes = Arg<const uint8_t*>(p, 0);
    const size_t size = Arg<size_t>(p, 1);
    if (bytes && size) it->second.samples.insert(it->second.samples.end(), bytes, bytes + size);
    return noErr;
  }
  return badComponentSelector;
}

}  // namespace

OSStatus AudioHardwareGetPropertyInfo(AudioHardwarePropertyID id, uint32_t* size, Boolean* writable) {
  if (id != kAudioHardwarePropertyDevices) return kAudioHardwareUnknownPropertyError;
  std::lock_guard<std::mutex> g(gLock);
  if (size) *size = uint32_t(Devices().size() * sizeof(AudioDeviceID));
  if (writable) *writable = 0;
  return noErr;
}

OSStatus AudioHardwareGetProperty(AudioHardwarePropertyID id, uint32_t* size, void* data) {
  if (id != kAudioHardwarePropertyDevices) return kAudioHardwareUnknownPropertyError;
  if (size == nullptr || (data == nullptr && *size > 0)) return paramErr;
  std::lock_guard<std::mutex> g(gLock);
  uint32_t written = 0;
  for (const auto& d : Devices()) {
    // Only whole IDs are written: room for 10 bytes takes two 4-byte IDs, and the size returned is
    // 8.
    if (written + sizeof(AudioDeviceID) > *size) break;
    std::memcpy(static_cast<uint8_t*>(data) + written, &d.first, sizeof(AudioDeviceID));
    written += uint32_t(sizeof(AudioDeviceID));
  }
  *size = written;
  return noErr;
}

OSStatus AudioDeviceGetProperty(AudioDeviceID device, uint32_t, Boolean, AudioDevicePropertyID id, uint32_t* size,
                                void* data) {
  if (size == nullptr || data == nullptr) return paramErr;
  std::lock_guard<std::mutex> g(gLock);
  auto it = Devices().find(device);
  if (it == Devices().end()) return kAudioHardwareUnknownPropertyError;
  const Device& d = it->second;
  if (id == kAudioDevicePropertyDeviceUID) {
    // The string is created for this call, so the caller owns it and must release it.
    if (*size < sizeof(CFStringRef)) return paramErr;
    *static_cast<CFStringRef*>(data) = CFStringCreateWithCString(nullptr, d.uid.c_str(), kCFStringEncodingUTF8);
    *size = uint32_t(sizeof(CFStringRef));
    return noErr;
  }
  const std::string* text = nullptr;
  if (id == kAudioDevicePropertyDeviceName && d.hasName) text = &d.name;
  if (id == kAudioDevicePropertyDeviceManufacturer && d.hasMaker) text = &d.maker;
  if (text == nullptr) return kAudioHardwareUnknownPropertyError;
  if (*size == 0) return paramErr;
  // Long text is cut to leave room for the terminator: "Speakers" in 5 bytes becomes "Spea" plus
  // the zero, and the size returned is 5. The zero-size check above keeps the subtraction from
  // wrapping.
  const size_t n = std::min<size_t>(text->size(), *size - 1);
  std::memcpy(data, text->data(), n);
  static_cast<char*>(data)[n] = 0;
  *size = uint32_t(n + 1);
  return noErr;
}

OSErr SndManagerStatus(long, void*) { return noErr; }

// Gives the UID of the device behind an open output instance, as a new string that the caller must
// release.
ComponentResult SoundComponentGetInfo(ComponentInstance ti, void*, OSType selector, void* infoPtr) {
  if (selector != siDeviceUID || infoPtr == nullptr) return paramErr;
  const Component c = VyxComponentOfInstance(ti);
  std::lock_guard<std::mutex> g(gLock);
  auto it = Devices().find(DeviceOfComponent(c));
  if (it == Devices().end()) return badComponentInstance;
  *static_cast<CFStringRef*>(infoPtr) = CFStringCreateWithCString(nullptr, it->second.uid.c_str(), kCFStringEncodingUTF8);
  return noErr;
}

ComponentResult VyxSoundOutputWrite(ComponentInstance ti, const void* bytes, size_t size) {
  return VyxCallComponent(ti, kWriteSelector, bytes, size);
}

AudioDeviceID VyxAddAudioDevice(const char* name, const char* maker, const char* uid, bool withOutput) {
  AudioDeviceID id;
  {
    std::lock_guard<std::mutex> g(gLock);
    id = gNext++;
    Device& d = Devices()[id];
    d.hasName = name != nullptr;
    d.hasMaker = maker != nullptr;
    d.name = name ? name : "";
    d.maker = maker ? maker : "";
    d.uid = uid ? uid : "";
  }
  // The device is already listed at this point. Registration runs outside the lock, which is then
  // taken again to store the component.
  if (withOutput) {
    const Component c = VyxRegisterComponent(
        {kSoundOutputDeviceType, kSoundComponentHALSubType, VyxFourCC("appl"), 0, 0}, OutputEntry, "HAL Output", "");
    std::lock_guard<std::mutex> g(gLock);
    Devices()[id].output = c;
  }
  return id;
}

void VyxRemoveAudioDevice(AudioDeviceID device) {
  Component output = 0;
  {
    std::lock_guard<std::mutex> g(gLock);
    auto it = Devices().find(device);
    if (it == Devices().end()) return;
    output = it->second.output;
    Devices().erase(it);
  }
  // The device is erased first, so a write through an instance still open finds no device and gets
  // badComponentInstance.
  if (output) UnregisterComponent(output);
}

Component VyxSoundOutputOf(AudioDeviceID device) {
  std::lock_guard<std::mutex> g(gLock);
  auto it = Devices().find(device);
  return it == Devices().end() ? 0 : it->second.output;
}

// Returns a copy of everything written so far and does not empty the store; an unknown device
// gives an empty vector.
std::vector<uint8_t> VyxAudioDeviceSamples(AudioDeviceID device) {
  std::lock_guard<std::mutex> g(gLock);
  auto it = Devices().find(device);
  return it == Devices().end() ? std::vector<uint8_t>() : it->second.samples;
}
