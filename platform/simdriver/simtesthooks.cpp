#include "simtesthooks.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "simdevice.h"
#include "vyxsimdriver.h"
#include "zkr4userclient.h"

namespace vyxsim {

namespace {

struct Hooks {
    std::mutex lock;
    bool recording = false;
    std::vector<RegisterAccess> record;
    std::map<uint32_t, std::pair<bool, bool>> failing;  // reg -> (reads, writes)
    uint32_t failCountdown = 0;                          // 0: none pending
    // Whether any hook is set; register calls skip the lock while none is.
    std::atomic<bool> armed{false};
    void Rearm() { armed.store(recording || !failing.empty() || failCountdown != 0); }
};

std::atomic<bool> gFlashStuck{false};

Hooks& TheHooks() {
    static Hooks* hooks = new Hooks;
    return *hooks;
}

}  // namespace

void RecordRegisterAccesses(bool on) {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> g(h.lock);
    h.recording = on;
    h.record.clear();
    h.Rearm();
}

std::vector<RegisterAccess> RecordedRegisterAccesses() {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> g(h.lock);
    return h.record;
}

std::vector<RegisterAccess> RecordedRegisterWrites() {
    std::vector<RegisterAccess> writes;
    for (const RegisterAccess& a : RecordedRegisterAccesses())
        if (a.write)
            writes.push_back(a);
    return writes;
}

void FailRegister(uint32_t reg, bool reads, bool writes) {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> g(h.lock);
    h.failing[reg] = {reads, writes};
    h.Rearm();
}

void FailNthRegisterCall(uint32_t n) {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> g(h.lock);
    h.failCountdown = n;
    h.Rearm();
}

void SetFlashStuckBusy(bool stuck) { gFlashStuck.store(stuck); }

namespace {

struct CapturePictures {
    uint32_t width = 0, lines = 0;
    std::vector<const uint8_t*> pictures;
};
// Replaced whole, never freed while a reader may hold it: a bench sets it a
// few times a run.
std::atomic<const CapturePictures*> gCapturePictures{nullptr};

}  // namespace

void SetCapturePictures(uint32_t width, uint32_t lines, const std::vector<const uint8_t*>& pictures) {
    const CapturePictures* set = nullptr;
    if (!pictures.empty())
        set = new CapturePictures{width, lines, pictures};
    gCapturePictures.store(set);
}

const uint8_t* CapturePicture(uint32_t format, uint32_t width, uint32_t lines, uint64_t n) {
    const CapturePictures* set = gCapturePictures.load(std::memory_order_acquire);
    if (set == nullptr || format != ZKR4_FBF_10BIT_YCBCR || width != set->width || lines != set->lines)
        return nullptr;
    return set->pictures[n % set->pictures.size()];
}

bool FlashStuckBusy() { return gFlashStuck.load(); }

std::string FlashFilePath(const std::string& serial) { return FlashPath(serial); }

void ClearRegisterFailures() {
    gFlashStuck.store(false);
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> g(h.lock);
    h.failing.clear();
    h.failCountdown = 0;
    h.Rearm();
}

bool InjectRegisterFailure(bool write, uint32_t reg, uint32_t value, uint32_t mask) {
    Hooks& h = TheHooks();
    if (!h.armed.load())
        return false;
    std::lock_guard<std::mutex> g(h.lock);
    bool fail = false;
    if (h.failCountdown != 0 && --h.failCountdown == 0) {
        fail = true;
        h.Rearm();
    }
    auto it = h.failing.find(reg);
    if (it != h.failing.end() && (write ? it->second.second : it->second.first))
        fail = true;
    // Writes are recorded here; successful reads when their value is known.
    if (h.recording && (write || fail))
        h.record.push_back({write, reg, write ? value : 0, mask, fail});
    return fail;
}

void RecordRegisterRead(uint32_t reg, uint32_t value, uint32_t mask) {
    Hooks& h = TheHooks();
    if (!h.armed.load())
        return;
    std::lock_guard<std::mutex> g(h.lock);
    if (h.recording)
        h.record.push_back({false, reg, value, mask, false});
}

bool SetOlderFamilyFlash(const std::string& serial, uint32_t chip0ID, uint32_t chip1ID, bool pageBuffer) {
    Result r = 0;
    std::shared_ptr<Device> d = FindDevice(serial, &r);
    if (!d || !d->SecondChip())
        return false;
    DeviceLock lock(*d);
    FlashState& f = d->Shared()->flash;
    f.chipIDs[0] = chip0ID;
    f.chipIDs[1] = chip1ID;
    f.noPageBuffer = pageBuffer ? 0 : 1;
    return true;
}

bool ResetDeviceRegisters(const std::string& serial) {
    Result r = 0;
    std::shared_ptr<Device> d = FindDevice(serial, &r);
    if (!d)
        return false;
    DeviceLock lock(*d);
    ResetRegisters(*d);
    return true;
}

bool PeekDeviceRegister(const std::string& serial, uint32_t reg, uint32_t* value) {
    std::unique_ptr<UserClient> client;
    if (OpenUserClient(serial, &client) != 0)
        return false;
    const uint64_t in[2] = {reg, 0xFFFFFFFF};
    uint64_t out[1] = {0};
    uint32_t count = 1;
    if (client->Call(kUserClientReadRegister, in, 2, nullptr, 0, out, &count, nullptr, nullptr) != 0)
        return false;
    *value = uint32_t(out[0]);
    return true;
}

bool SetDevicePlugged(const std::string& serial, bool plugged) {
    DeviceListLock lock;
    if (!lock.Locked())
        return false;
    std::vector<InstalledDevice> all = InstalledDevices(false);
    bool found = false;
    for (InstalledDevice& d : all)
        if (d.serial == serial) {
            d.plugged = plugged;
            found = true;
        }
    std::string error;
    return found && SaveInstalledDevices(all, &error);
}

}  // namespace vyxsim
