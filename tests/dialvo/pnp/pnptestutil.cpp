/*
 * Alters the simulated driver's stored list of installed devices and reads their registers
 * straight from shared state, so tests can cause arrivals and removals in-process. A change loads
 * or builds a whole list and saves it; Tool makes its change from a child process instead. What
 * follows from a change is heard only while the calling thread runs its run loop, which the two
 * pump functions do in short slices.
 */
#include "pnptestutil.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "simdevice.h"
#include "simmodels.h"
#include "vyxcf.h"
#include "vyxsimdriver.h"

namespace pnptest {

std::map<uint32_t, uint32_t> DeviceRegisters(const std::string& serial) {
    vyxsim::Result result = 0;
    std::shared_ptr<vyxsim::Device> device = vyxsim::FindDevice(serial, &result);
    if (!device)
        return {};
    // Held until the return, so both register ranges are copied under one lock.
    vyxsim::DeviceLock lock(*device);
    const vyxsim::DeviceShared& s = *device->Shared();
    std::map<uint32_t, uint32_t> all;
    for (uint32_t i = 0; i < vyxsim::kNumRegisters; i++)
        all[i] = s.regs[i];
    for (uint32_t i = 0; i < vyxsim::kNumVirtualRegisters; i++)
        all[vyxsim::kFirstVirtualRegister + i] = s.vregs[i];
    return all;
}

void ResetDevices() {
    // The serials come from the list, so the objects go first and the list last.
    for (const vyxsim::InstalledDevice& d : vyxsim::InstalledDevices(false))
        vyxsim::DestroyDeviceObjects(d.serial);
    vyxsim::RemoveDeviceList();
}

void InstallDevices(const std::vector<std::string>& models) {
    std::vector<vyxsim::InstalledDevice> devices;
    for (size_t i = 0; i < models.size(); i++) {
        vyxsim::InstalledDevice d;
        d.serial = "sim" + std::to_string(i);
        const vyxsim::SimModel* m = vyxsim::ModelByName(models[i]);
        // An unknown model name still takes its sim number, with device ID 0 and no inputs.
        d.deviceID = m ? m->deviceID : 0;
        d.inputFormats.assign(m ? m->inputs : 0, 0);
        devices.push_back(d);
    }
    vyxsim::SaveInstalledDevices(devices, nullptr);
}

void SetPlugged(const std::string& serial, bool plugged) {
    std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(false);
    for (vyxsim::InstalledDevice& d : devices)
        if (d.serial == serial)
            d.plugged = plugged;
    vyxsim::SaveInstalledDevices(devices, nullptr);
}

int Tool(const std::string& args) {
    std::string command = std::string(ZKR4SIM_PATH) + " " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // -1 stands for a tool that did not exit normally, such as one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Returns after one handled source, so done() is tested again after each event, or after
        // 0.1 s without one.
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, true);
    }
    return true;
}

void PumpBriefly() {
    // With false a handled event does not end the slice, so surplus events arriving within about
    // 0.15 s are still delivered.
    for (int i = 0; i < 3; i++)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
}

}  // namespace pnptest
