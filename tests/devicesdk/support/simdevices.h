// The simulated devices the driver tests run on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace simtest {

// Makes every installed simulated device plugged in (the default set when
// no configuration was written).
void InstallDefaultDevices();

// Plugged devices, in service order.
size_t InstalledDeviceCount();
uint32_t DeviceIDOf(size_t index);

// Unplugs or plugs back the device at a service index (of the devices
// installed when InstallDefaultDevices ran).
bool Unplug(size_t index);
bool Replug(size_t index);

// Runs the zkr4sim tool with the arguments, as a user would; its exit status.
int Tool(const std::string& args);

// Sets what an input of an installed device carries (0: no signal).
bool SetInput(size_t index, size_t input, uint32_t videoFormat);

}  // namespace simtest
