// The installed simulated devices: a small text file under $HOME, one line
// per device in service order. Without the file two devices of different
// families are installed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "simdevice.h"
#include "simmodels.h"
#include "vyxplatform.h"
#include "vyxsimdriver.h"
#include "zkr4userclient.h"

namespace vyxsim {

const char* DriverClassName() { return kZKR4DriverServiceClassName; }

std::string ConfigPath() { return vyxplatform::MapFolder("~/Library/Preferences/Vyx/simdevices.conf"); }

namespace {

std::vector<InstalledDevice> DefaultDevices() {
    InstalledDevice a;
    a.serial = "sim0";
    a.deviceID = ModelByName("tulq4k")->deviceID;
    a.inputFormats = {FormatByName("1080i5994")->number, 0, 0, 0};
    InstalledDevice b;
    b.serial = "sim1";
    b.deviceID = ModelByName("fenwy22")->deviceID;
    b.inputFormats = {FormatByName("720p5994")->number, 0};
    return {a, b};
}

// "sim0 tulq4k plugged 1080i5994 none none none"
bool ParseLine(const std::string& line, InstalledDevice* d) {
    std::istringstream in(line);
    std::string serial, model, state;
    if (!(in >> serial >> model >> state))
        return false;
    const SimModel* m = ModelByName(model);
    if (!m || (state != "plugged" && state != "unplugged"))
        return false;
    d->serial = serial;
    d->deviceID = m->deviceID;
    d->plugged = state == "plugged";
    d->inputFormats.assign(m->inputs, 0);
    std::string input;
    uint32_t sdi = 0;
    while (in >> input) {
        // hdmi=, analog= and ref= name the other inputs; the rest are SDI in order.
        size_t eq = input.find('=');
        const SimFormat* f = FormatByName(eq == std::string::npos ? input : input.substr(eq + 1));
        uint32_t number = f ? f->number : 0;
        std::string key = eq == std::string::npos ? std::string() : input.substr(0, eq);
        if (key == "hdmi")
            d->hdmiFormat = number;
        else if (key == "analog")
            d->analogFormat = number;
        else if (key == "ref")
            d->referenceFormat = number;
        else if (key.empty() && sdi < m->inputs)
            d->inputFormats[sdi++] = number;
    }
    return true;
}

}  // namespace

std::vector<InstalledDevice> InstalledDevices(bool pluggedOnly) {
    std::vector<InstalledDevice> devices;
    std::ifstream in(ConfigPath());
    if (!in) {
        devices = DefaultDevices();
    } else {
        std::string line;
        while (std::getline(in, line)) {
            size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#')
                continue;
            InstalledDevice d;
            if (ParseLine(line, &d))
                devices.push_back(d);
        }
    }
    if (pluggedOnly) {
        std::vector<InstalledDevice> plugged;
        for (const InstalledDevice& d : devices)
            if (d.plugged)
                plugged.push_back(d);
        return plugged;
    }
    return devices;
}

bool SaveInstalledDevices(const std::vector<InstalledDevice>& devices, std::string* error) {
    std::ostringstream out;
    out << "# Simulated devices, in service order: serial model plugged|unplugged inputs...\n"
        << "# Each input is a video format name or \"none\" (no signal). Edit with zkr4sim.\n";
    for (const InstalledDevice& d : devices) {
        const SimModel* m = ModelByID(d.deviceID);
        if (!m) {
            if (error)
                *error = "unknown model for device " + d.serial;
            return false;
        }
        out << d.serial << ' ' << m->name << ' ' << (d.plugged ? "plugged" : "unplugged");
        for (uint32_t i = 0; i < m->inputs; i++) {
            uint32_t n = i < d.inputFormats.size() ? d.inputFormats[i] : 0;
            const SimFormat* f = FormatByNumber(n);
            out << ' ' << (f ? f->name : "none");
        }
        const std::pair<const char*, uint32_t> others[] = {
            {"hdmi", d.hdmiFormat}, {"analog", d.analogFormat}, {"ref", d.referenceFormat}};
        for (const auto& other : others) {
            const SimFormat* f = FormatByNumber(other.second);
            if (f)
                out << ' ' << other.first << '=' << f->name;
        }
        out << '\n';
    }
    std::string path = ConfigPath();
    vyxplatform::MakeFolders(path.substr(0, path.rfind('/')), 0700);
    // Write a new file and rename it over the old one, so that readers never
    // see half a list.
    std::string temp = path + ".tmp";
    {
        std::ofstream f(temp, std::ios::trunc);
        f << out.str();
        if (!f) {
            if (error)
                *error = "cannot write " + temp;
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        if (error)
            *error = "cannot replace " + path;
        unlink(temp.c_str());
        return false;
    }
    // Tell devices that are open somewhere what changed.
    for (const InstalledDevice& d : devices) {
        Result r;
        std::shared_ptr<Device> dev = FindDevice(d.serial, &r);
        if (!dev)
            continue;
        DeviceLock lock(*dev);
        dev->Shared()->present = d.plugged ? 1 : 0;
        for (uint32_t i = 0; i < kMaxInputs; i++)
            dev->Shared()->inputFormats[i] = i < d.inputFormats.size() ? d.inputFormats[i] : 0;
        dev->Shared()->hdmiFormat = d.hdmiFormat;
        dev->Shared()->analogFormat = d.analogFormat;
        dev->Shared()->referenceFormat = d.referenceFormat;
        dev->Broadcast();
    }
    return true;
}

}  // namespace vyxsim
