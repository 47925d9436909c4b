// The audio hardware's device list and the sound-output components of the
// Sound Manager, as far as a video output finds the sound device of its
// board. Each device has a name, a maker and a unique identifier; a device
// added with an output gets an 'sdev'/'halx' component whose output is a
// null sink that keeps the samples written to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vyxcfcompare.h"
#include "vyxquicktime.h"

typedef uint32_t AudioDeviceID;
typedef uint32_t AudioHardwarePropertyID;
typedef uint32_t AudioDevicePropertyID;

enum : uint32_t {
  kAudioHardwarePropertyDevices = VyxFourCC("dev#"),
  kAudioDevicePropertyDeviceName = VyxFourCC("name"),
  kAudioDevicePropertyDeviceManufacturer = VyxFourCC("makr"),
  kAudioDevicePropertyDeviceUID = VyxFourCC("uid "),
  kSoundOutputDeviceType = VyxFourCC("sdev"),
  kSoundComponentHALSubType = VyxFourCC("halx"),
  siDeviceUID = VyxFourCC("huid"),
};

enum : int32_t { kAudioHardwareUnknownPropertyError = 0x77686F3F /* 'who?' */ };

OSStatus AudioHardwareGetPropertyInfo(AudioHardwarePropertyID id, uint32_t* size, Boolean* writable);
OSStatus AudioHardwareGetProperty(AudioHardwarePropertyID id, uint32_t* size, void* data);
// Names and makers are zero-terminated text; the identifier is a CFString
// the caller releases.
OSStatus AudioDeviceGetProperty(AudioDeviceID device, uint32_t channel, Boolean isInput, AudioDevicePropertyID id,
                                uint32_t* size, void* data);

OSErr SndManagerStatus(long length, void* status);
// 'huid': the device identifier of the component's output (a CFString the
// caller releases).
ComponentResult SoundComponentGetInfo(ComponentInstance ti, void* sourceID, OSType selector, void* infoPtr);
// Writes sample bytes to the component's output.
ComponentResult VyxSoundOutputWrite(ComponentInstance ti, const void* bytes, size_t size);

// --- Stand-in controls ---------------------------------------------------------------------
// A device; a null name or maker cannot be read. With an output it gets its
// sound-output component (made by maker "appl").
AudioDeviceID VyxAddAudioDevice(const char* name, const char* maker, const char* uid, bool withOutput);
void VyxRemoveAudioDevice(AudioDeviceID device);
Component VyxSoundOutputOf(AudioDeviceID device);
std::vector<uint8_t> VyxAudioDeviceSamples(AudioDeviceID device);
