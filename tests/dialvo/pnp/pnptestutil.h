// Simulated devices for the notification tests: change the installed set as
// the zkr4sim tool would, run the tool itself, and pump the run loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pnptest {

// Restores the default devices (sim0 tulq4k, sim1 pelm3g) with fresh state.
void ResetDevices();
// Installs exactly these devices (model names), plugged, as sim0, sim1, ...
void InstallDevices(const std::vector<std::string>& models);
void SetPlugged(const std::string& serial, bool plugged);
// Every register and virtual register of the device by number, as its
// shared state keeps them (none is computed from the clock, as reading
// through the driver would); empty without the device.
std::map<uint32_t, uint32_t> DeviceRegisters(const std::string& serial);

// Runs zkr4sim with the arguments; its exit status.
int Tool(const std::string& args);

// Runs the current thread's run loop until done() or about ten seconds.
bool PumpUntil(const std::function<bool()>& done);
// Runs the run loop briefly, for checking that nothing arrives.
void PumpBriefly();

}  // namespace pnptest
