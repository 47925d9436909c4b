// Preset files: a device's user settings under fixed keys in an INI file
// (QSettings' INI format, all keys in the general section). The settings
// are read through the register model's getters and applied through its
// setters, one key after the other in a fixed order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

class VirtualRegisterModel;

enum class PresetValueType { Int, Unsigned, Bool };

struct PresetKey {
    const char* key;
    PresetValueType type;
    bool only2K;  // saved and loaded only on devices that can do 2K video
};

// The keys in the order they are saved and applied.
std::vector<PresetKey> PresetKeys();

// One 32-bit pattern per key of PresetKeys(), in the same order.
using PresetValues = std::vector<uint32_t>;

// A preset name is one file name in the preset folder: not empty, no "/",
// and not starting with "." (no hidden files, no "." or "..").
bool IsPresetName(const QString& name);

// The model's current settings, read from the device where one is open.
PresetValues ReadPresetSettings(VirtualRegisterModel& model, bool can2K);
// Feeds the values to the setters in key order; `afterTiming` runs once the
// output timing is applied (the test-pattern settings are in by then).
void ApplyPresetSettings(VirtualRegisterModel& model, const PresetValues& values, bool can2K,
                         const std::function<void()>& afterTiming);

// Writes the values under their keys. False, with the reason in *why, for
// a name longer than the folder takes, a symbolic link, a folder or other
// file that is not a regular one, or a write that failed.
bool WritePresetFile(const QString& path, const PresetValues& values, bool can2K, QString* why = nullptr);

enum class PresetFileStatus { Ok, Missing, Unreadable, NotAPreset };
// Reads the keys of the file: a key that is missing, or not a number, gives
// 0 (false). A symbolic link is Unreadable. A file far larger than any
// preset, one that holds none of the keys, or one whose last line has no
// end (cut short) is NotAPreset, with the reason in *why. Values are filled
// only when the status is Ok.
PresetFileStatus ReadPresetFile(const QString& path, bool can2K, PresetValues& values, QString* why = nullptr);
