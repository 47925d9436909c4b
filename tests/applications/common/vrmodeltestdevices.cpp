/*
 * Keeps one process-wide list of simulated devices, saves it for the simulator, and finds devices
 * in it by position. Lookups by model go through IndexOf, which installs the list first, so a test
 * needs no setup call. The position found is the device index that OpenModel and Probe open, so
 * the list's order must not change once saved.
 */
#include "vrmodeltestdevices.h"

#include <cstdio>
#include <vector>

#include "simmodels.h"
#include "simtesthooks.h"
#include "vyxsimdriver.h"

namespace vrmtest {

namespace {

std::vector<vyxsim::InstalledDevice>& Devices() {
    static std::vector<vyxsim::InstalledDevice> devices;
    return devices;
}

// The index keeps two units of one model apart: index 3 with ID 0x10293847 gives "u03-2938".
std::string MakeSerial(size_t index, uint32_t deviceID) {
    char text[32];
    std::snprintf(text, sizeof text, "u%02u-%04x", unsigned(index % 100), (deviceID >> 8) & 0xFFFF);
    return text;
}

}  // namespace

void InstallDevices() {
    if (!Devices().empty()) return;
    uint32_t count = 0;
    const vyxsim::SimModel* models = vyxsim::Models(&count);
    // Runs one pass beyond the model table; that last pass adds the second Pelm4 and must not read
    // models[count].
    for (uint32_t i = 0; i <= count; i++) {
        vyxsim::InstalledDevice d;
        d.deviceID = i < count ? models[i].deviceID : uint32_t(DEVICE_ID_PELM4);
        d.serial = MakeSerial(i, d.deviceID);
        d.inputFormats.assign(8, 0);
        Devices().push_back(d);
    }
    std::string error;
    vyxsim::SaveInstalledDevices(Devices(), &error);
}

int IndexOf(uint32_t deviceID, bool second) {
    InstallDevices();
    bool seen = false;
    for (size_t i = 0; i < Devices().size(); i++) {
        if (Devices()[i].deviceID != deviceID) continue;
        // With second set, the first match is only noted and the next returned, so a model with
        // one unit gives -1.
        if (!second || seen) return int(i);
        seen = true;
    }
    return -1;
}

std::string SerialOf(int index) { return index >= 0 ? Devices()[size_t(index)].serial : std::string(); }

// For a device that isn't installed, the model comes back with no card set.
std::unique_ptr<VirtualRegisterModel> OpenModel(uint32_t deviceID, bool second) {
    const int index = IndexOf(deviceID, second);
    auto model = std::make_unique<VirtualRegisterModel>();
    if (index < 0) return model;
    model->SetCard(new CZKR4VidProc(), ZKR4DeviceID(deviceID), index, DEVICETYPE_ZKR4);
    vyxsim::ClearRegisterFailures();
    // Comes after SetCard, so registers written during opening are reset too.
    vyxsim::ResetDeviceRegisters(SerialOf(index));
    return model;
}

Probe::Probe(int index) { mCard.Open(uint16_t(index)); }

// Gives 0 if the read stores nothing.
uint32_t Probe::Read(uint32_t reg, uint32_t mask, uint32_t shift) {
    uint32_t value = 0;
    mCard.ReadRegister(reg, &value, mask, shift);
    return value;
}

bool Probe::Write(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    return mCard.WriteRegister(reg, value, mask, shift);
}

// The SQL sits in shell double quotes, so it can hold single-quoted strings. Error messages join
// the returned text; a failed popen gives an empty string.
std::string Sqlite(const std::string& file, const std::string& sql) {
    const std::string cmd = "sqlite3 -batch '" + file + "' \"" + sql + "\" 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string UserStorePath() {
    return VyxPersistence(VirtualRegisterModel::kDeviceSettingsApplicationID, "", "", false).FilePath();
}

std::string SharedStorePath() {
    return VyxPersistence(VirtualRegisterModel::kDeviceSettingsApplicationID, "", "", true).FilePath();
}

}  // namespace vrmtest
