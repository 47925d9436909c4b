// Test controls of the simulated driver, process-local: a record of the
// register calls the user clients of this process made, injected failures
// (on one register, or on the n-th register call from now), and a way to
// bring a device's registers back to their power-on values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vyxsim {

struct RegisterAccess {
    bool write;
    uint32_t reg;
    uint32_t value;  // the value written, or the field read (after the mask)
    uint32_t mask;
    bool failed;
};

// Starts a fresh record (on) or stops recording (off).
void RecordRegisterAccesses(bool on);
std::vector<RegisterAccess> RecordedRegisterAccesses();
// Only the writes of the record, in order.
std::vector<RegisterAccess> RecordedRegisterWrites();

// Every later read (reads true) or write (writes true) of the register fails.
void FailRegister(uint32_t reg, bool reads = true, bool writes = true);
// The n-th register call from now (1 is the next one) fails, once.
void FailNthRegisterCall(uint32_t n);
// The flash of every device stops finishing its work: its status stays busy
// and it takes no command, until cleared.
void SetFlashStuckBusy(bool stuck);
bool FlashStuckBusy();
// Clears every injected failure above, a stuck flash included.
void ClearRegisterFailures();

// The file that holds the flash contents of the device of that serial.
std::string FlashFilePath(const std::string& serial);

// Older family: the JEDEC identifications of the device's two flash chips
// and whether its controller has the page buffer; false when the device is
// not open in this process or has no such flash. The flash file holds chip
// 0, then chip 1 (16 MiB each), then the 256-byte EDID EEPROM.
bool SetOlderFamilyFlash(const std::string& serial, uint32_t chip0ID, uint32_t chip1ID, bool pageBuffer);

// Power-on register values of the device of that serial; false when it is
// not open in this process.
bool ResetDeviceRegisters(const std::string& serial);

// A register of the plugged device of that serial, read on a user client
// of its own (past every device object of the process); false when the
// device cannot be reached.
bool PeekDeviceRegister(const std::string& serial, uint32_t reg, uint32_t* value);

// Plugs or unplugs the installed device of that serial, as the tool's plug
// and unplug commands do (without a process of its own).
bool SetDevicePlugged(const std::string& serial, bool plugged);

// Benchmarks: device frame n of a 10-bit YCbCr (v210) capture of that width
// and lines shows pictures[n % count] (whole frames of v210 lines, kept by the
// caller while set) in place of the grey bands; no pictures: the bands
// again. Other formats and sizes keep the bands.
void SetCapturePictures(uint32_t width, uint32_t lines, const std::vector<const uint8_t*>& pictures);
// The picture of device frame n for that format and size, or null.
const uint8_t* CapturePicture(uint32_t format, uint32_t width, uint32_t lines, uint64_t n);

// Decides one register call: records it and tells whether it must fail.
// Called by the register file with the device lock held.
bool InjectRegisterFailure(bool write, uint32_t reg, uint32_t value, uint32_t mask);
void RecordRegisterRead(uint32_t reg, uint32_t value, uint32_t mask);

}  // namespace vyxsim
