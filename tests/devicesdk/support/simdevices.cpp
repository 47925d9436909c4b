/*
 * Edits the simulator's saved device configuration so that tests can plug, unplug and feed
 * devices, and runs the command-line tool. Each change loads the full list, alters the matching
 * entry and saves it all back. InstallDefaultDevices must run first, since Unplug, Replug and
 * SetInput resolve their index through the list it keeps.
 */
#include "simdevices.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vyxsimdriver.h"

namespace simtest {

namespace {

// Serials stay at fixed indexes here while devices come and go, so Replug(0) finds the device that
// Unplug(0) removed.
std::vector<vyxsim::InstalledDevice> gInstalled;

bool SetPlugged(size_t index, bool plugged) {
    std::vector<vyxsim::InstalledDevice> all = vyxsim::InstalledDevices(false);
    if (index >= gInstalled.size())
        return false;
    for (auto& d : all) {
        if (d.serial == gInstalled[index].serial)
            d.plugged = plugged;
    }
    std::string error;
    return vyxsim::SaveInstalledDevices(all, &error);
}

}  // namespace

bool SetInput(size_t index, size_t input, uint32_t videoFormat) {
    std::vector<vyxsim::InstalledDevice> all = vyxsim::InstalledDevices(false);
    if (index >= gInstalled.size())
        return false;
    bool found = false;
    for (auto& d : all) {
        // An input number past the device's list leaves found false, and nothing is saved.
        if (d.serial == gInstalled[index].serial && input < d.inputFormats.size()) {
            d.inputFormats[input] = videoFormat;
            found = true;
        }
    }
    std::string error;
    return found && vyxsim::SaveInstalledDevices(all, &error);
}

int Tool(const std::string& args) {
    std::string command = std::string(ZKR4SIM_PATH) + " " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code: exit 3 arrives as 0x300 on Linux.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void InstallDefaultDevices() {
    std::vector<vyxsim::InstalledDevice> all = vyxsim::InstalledDevices(false);
    bool changed = false;
    for (auto& d : all) {
        changed = changed || !d.plugged;
        d.plugged = true;
    }
    if (changed) {
        std::string error;
        vyxsim::SaveInstalledDevices(all, &error);
    }
    gInstalled = vyxsim::InstalledDevices(true);
}

size_t InstalledDeviceCount() {
    return vyxsim::InstalledDevices(true).size();
}

uint32_t DeviceIDOf(size_t index) {
    // Counts only devices plugged now, so after Unplug(0) index 0 names the next one.
    std::vector<vyxsim::InstalledDevice> all = vyxsim::InstalledDevices(true);
    return index < all.size() ? all[index].deviceID : 0xFFFFFFFF;
}

bool Unplug(size_t index) {
    return SetPlugged(index, false);
}

bool Replug(size_t index) {
    return SetPlugged(index, true);
}

}  // namespace simtest
