// The installed simulated devices: a small text file under $HOME, one line
// per device in service order. Without the file two devices of different
// families are installed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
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

// The change counter of each HOME this process used, mapped once.
uint64_t* MapChangeCounter() {
    static std::mutex lock;
    static std::map<std::string, uint64_t*>* mapped = new std::map<std::string, uint64_t*>;
    const std::string name = vyxplatform::SharedMemoryName("zkr4sim-devicelist");
    std::lock_guard<std::mutex> g(lock);
    auto it = mapped->find(name);
    if (it != mapped->end())
        return it->second;
    uint64_t* counter = nullptr;
    const size_t size = 4096;
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    std::string why;
    if (fd >= 0 && !vyxplatform::SharedMemoryPrivate(fd, "/dev/shm" + name, &why)) {
        // Someone else's counter: changes are then found by reading the list.
        std::fprintf(stderr, "%s\n", why.c_str());
        close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        struct stat st;
        // Every process sizes it alike; the new bytes read as zero.
        if (fstat(fd, &st) == 0 && (static_cast<size_t>(st.st_size) >= size || ftruncate(fd, size) == 0)) {
            void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED)
                counter = static_cast<uint64_t*>(p);
        }
        close(fd);
    }
    if (counter)
        (*mapped)[name] = counter;
    return counter;
}

void CountChange() {
    if (uint64_t* counter = MapChangeCounter())
        __atomic_add_fetch(counter, 1, __ATOMIC_RELEASE);
}

}  // namespace

const uint64_t* DeviceListChangeCounter() { return MapChangeCounter(); }

void RemoveDeviceList() {
    std::remove(ConfigPath().c_str());
    CountChange();
}

namespace {

std::vector<InstalledDevice> DefaultDevices() {
    InstalledDevice a;
    a.serial = "sim0";
    a.deviceID = ModelByName("tulq4k")->deviceID;
    a.inputFormats = {FormatByName("1080i5994")->number, 0, 0, 0};
    InstalledDevice b;
    b.serial = "sim1";
    b.deviceID = ModelByName("pelm3g")->deviceID;
    b.inputFormats = {FormatByName("720p5994")->number, 0};
    return {a, b};
}

bool KnownFormat(const std::string& name, uint32_t* number) {
    if (name == "none") {
        *number = 0;
        return true;
    }
    const SimFormat* f = FormatByName(name);
    *number = f ? f->number : 0;
    return f != nullptr;
}

// "sim0 tulq4k plugged 1080i5994 none none none": empty on success, else why
// the line is not a device.
std::string ParseLine(const std::string& line, InstalledDevice* d) {
    std::istringstream in(line);
    std::string serial, model, state;
    if (!(in >> serial >> model >> state))
        return "expected: serial model plugged|unplugged inputs...";
    if (!ValidSerial(serial))
        return "invalid serial '" + serial + "'";
    const SimModel* m = ModelByName(model);
    if (!m)
        return "unknown model '" + model + "'";
    if (state != "plugged" && state != "unplugged")
        return "'" + state + "' is neither plugged nor unplugged";
    d->serial = serial;
    d->deviceID = m->deviceID;
    d->plugged = state == "plugged";
    d->inputFormats.assign(m->inputs, 0);
    std::string input;
    uint32_t sdi = 0;
    while (in >> input) {
        // hdmi=, analog= and ref= name the other inputs; the rest are SDI in order.
        size_t eq = input.find('=');
        std::string key = eq == std::string::npos ? std::string() : input.substr(0, eq);
        uint32_t number = 0;
        if (!KnownFormat(eq == std::string::npos ? input : input.substr(eq + 1), &number))
            return "unknown format in '" + input + "'";
        if (key == "hdmi")
            d->hdmiFormat = number;
        else if (key == "analog")
            d->analogFormat = number;
        else if (key == "ref")
            d->referenceFormat = number;
        else if (key.empty() && sdi < m->inputs)
            d->inputFormats[sdi++] = number;
        else
            return "no input for '" + input + "' on a " + m->name;
    }
    return std::string();
}

// The list file line by line: which lines are devices, and the rest as
// they stand, so that a rewrite keeps them.
struct ListFile {
    bool exists = false;
    std::vector<InstalledDevice> devices;
    std::vector<std::string> lines;
    std::vector<int> deviceOfLine;  // index into devices, -1 for a line kept as it is
    std::vector<std::string> problems;
};

ListFile ReadList() {
    ListFile list;
    // Far more than the most devices the simulator takes; a FIFO, a device
    // or a huge file in the list's place is set aside, not read.
    const size_t kListMaxBytes = 1 << 20;
    const int fd = vyxplatform::OpenSettingsFile(ConfigPath(), kListMaxBytes);
    if (fd < 0)
        return list;
    std::string text;
    char chunk[65536];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || text.size() + size_t(n) > kListMaxBytes)
            break;
        text.append(chunk, size_t(n));
    }
    close(fd);
    std::istringstream in(text);
    list.exists = true;
    std::string line;
    std::map<std::string, size_t> firstLine;
    for (size_t number = 1; std::getline(in, line); number++) {
        list.lines.push_back(line);
        list.deviceOfLine.push_back(-1);
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        InstalledDevice d;
        std::string why = ParseLine(line, &d);
        if (why.empty() && firstLine.count(d.serial))
            why = "serial '" + d.serial + "' is already on line " + std::to_string(firstLine[d.serial]);
        if (why.empty() && list.devices.size() >= kMaxInstalledDevices)
            why = "more than " + std::to_string(kMaxInstalledDevices) + " devices";
        if (!why.empty()) {
            list.problems.push_back(ConfigPath() + " line " + std::to_string(number) + ": " + why +
                                    "; line ignored");
            continue;
        }
        firstLine[d.serial] = number;
        list.deviceOfLine.back() = static_cast<int>(list.devices.size());
        list.devices.push_back(d);
    }
    return list;
}

std::string DeviceLine(const InstalledDevice& d, const SimModel& m) {
    std::ostringstream out;
    out << d.serial << ' ' << m.name << ' ' << (d.plugged ? "plugged" : "unplugged");
    for (uint32_t i = 0; i < m.inputs; i++) {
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
    return out.str();
}

// Every rewrite holds the list lock from making its temporary file to
// renaming or removing it, so one found while the lock is held was left by a
// writer that died. Only files of mkstemp's name pattern that belong to the
// user and are older than a minute go, in case a writer of another version
// held no lock.
void RemoveStaleTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash);
    const std::string stem = path.substr(slash + 1) + ".";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const time_t now = time(nullptr);
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0)
            continue;
        bool pattern = true;
        for (size_t i = stem.size(); i < name.size(); i++)
            pattern = pattern && std::isalnum(static_cast<unsigned char>(name[i]));
        struct stat st;
        if (!pattern || fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 || now - st.st_mtime < 60)
            continue;
        if (unlinkat(dirfd(dir), name.c_str(), 0) != 0)
            std::fprintf(stderr, "cannot remove the stale %s/%s: %s\n", folder.c_str(), name.c_str(),
                         std::strerror(errno));
    }
    closedir(dir);
}

std::recursive_mutex gListMutex;
int gListLockDepth = 0;
int gListLockFd = -1;

}  // namespace

bool ValidSerial(const std::string& serial) {
    if (serial.empty() || serial.size() > 32)
        return false;
    for (char c : serial)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return false;
    return true;
}

DeviceListLock::DeviceListLock() {
    gListMutex.lock();
    if (gListLockDepth++ > 0) {
        mLocked = gListLockFd >= 0;
        return;
    }
    std::string path = ConfigPath() + ".lock";
    mError = MakeFolderOf(path);
    if (!mError.empty())
        return;
    gListLockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (gListLockFd < 0) {
        mError = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    while (flock(gListLockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            mError = "cannot lock " + path + ": " + std::strerror(errno);
            close(gListLockFd);
            gListLockFd = -1;
            return;
        }
    }
    mLocked = true;
}

DeviceListLock::~DeviceListLock() {
    if (--gListLockDepth == 0 && gListLockFd >= 0) {
        close(gListLockFd);  // releases the lock
        gListLockFd = -1;
    }
    gListMutex.unlock();
}

std::vector<InstalledDevice> InstalledDevices(bool pluggedOnly, std::vector<std::string>* problems) {
    ListFile list = ReadList();
    std::vector<InstalledDevice> devices = list.exists ? list.devices : DefaultDevices();
    if (problems)
        *problems = list.problems;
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
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (devices.size() > kMaxInstalledDevices)
        return fail(std::to_string(devices.size()) + " devices are more than the " +
                    std::to_string(kMaxInstalledDevices) + " the simulator takes");
    std::map<std::string, std::string> lineOf;
    for (const InstalledDevice& d : devices) {
        const SimModel* m = ModelByID(d.deviceID);
        if (!m)
            return fail("unknown model for device " + d.serial);
        if (!ValidSerial(d.serial))
            return fail("invalid serial '" + d.serial + "'");
        if (!lineOf.emplace(d.serial, DeviceLine(d, *m)).second)
            return fail("serial '" + d.serial + "' is listed twice");
    }
    DeviceListLock lock;
    if (!lock.Locked())
        return fail(lock.Error());

    // Device lines in the places the file has them; lines that are no
    // device, comments included, stay as they are; new devices go last.
    ListFile list = ReadList();
    std::ostringstream out;
    if (!list.exists)
        out << "# Simulated devices, in service order: serial model plugged|unplugged inputs...\n"
            << "# Each input is a video format name or \"none\" (no signal). Edit with zkr4sim.\n";
    for (size_t i = 0; i < list.lines.size(); i++) {
        if (list.deviceOfLine[i] < 0) {
            out << list.lines[i] << '\n';
            continue;
        }
        auto it = lineOf.find(list.devices[static_cast<size_t>(list.deviceOfLine[i])].serial);
        if (it == lineOf.end())
            continue;  // removed
        out << it->second << '\n';
        lineOf.erase(it);
    }
    for (const InstalledDevice& d : devices) {
        auto it = lineOf.find(d.serial);
        if (it != lineOf.end())
            out << it->second << '\n';
    }

    std::string path = ConfigPath();
    std::string why = MakeFolderOf(path);
    if (!why.empty())
        return fail(why);
    RemoveStaleTemporaries(path);
    // Write a new file and rename it over the old one, so that readers never
    // see half a list.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return fail("cannot write " + temp + ": " + std::strerror(errno));
    const std::string text = out.str();
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || fsync(fd) != 0)
        why = "cannot write " + temp + ": " + std::strerror(errno ? errno : ENOSPC);
    else if (std::rename(temp.c_str(), path.c_str()) != 0)
        why = "cannot replace " + path + ": " + std::strerror(errno);
    close(fd);
    if (!why.empty()) {
        unlink(temp.c_str());
        return fail(why);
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
    // After the file is in place, so a reader that sees the count finds it.
    CountChange();
    return true;
}

}  // namespace vyxsim
