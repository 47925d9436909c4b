// Simulated devices for the settings-model tests: one device of every model
// the simulator knows, plus a second unit of the Pelm4, each with a serial of
// its own; and a model opened on one of them with fresh registers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "virtualregistermodel.h"

namespace vrmtest {

// Installs the devices (once per process; every later call only returns).
void InstallDevices();

// Device index of a model's first unit, or of the second Pelm4 (second true).
int IndexOf(uint32_t deviceID, bool second = false);
std::string SerialOf(int index);

// A model whose card is open on that device, with the device's registers
// (virtual ones included) back at their power-on values.
std::unique_ptr<VirtualRegisterModel> OpenModel(uint32_t deviceID, bool second = false);

// A card of its own on the same device, to look at registers past the model.
class Probe {
public:
    explicit Probe(int index);
    uint32_t Read(uint32_t reg, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    bool Write(uint32_t reg, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);

private:
    CZKR4Card mCard;
};

// Output of the sqlite3 command-line tool run on a file.
std::string Sqlite(const std::string& file, const std::string& sql);

// The per-user and shared store files of the device settings.
std::string UserStorePath();
std::string SharedStorePath();

}  // namespace vrmtest
