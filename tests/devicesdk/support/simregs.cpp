/*
 * Puts a card on a simulated device of a chosen model and gives tests the record of its register
 * writes. A process-wide device list, one entry per model, ties each device ID to a fixed index,
 * and changing inputs replaces an entry in place. OpenModel is the usual start, as it clears
 * earlier failures and begins a new record. Forked children play the part of other processes that
 * hold or try for the flash.
 */
#include "simregs.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "simmodels.h"
#include "vyxtestenv.h"

namespace simtest {

std::string SerialOf(uint32_t deviceID) {
    char text[32];
    // Zero-padded to eight digits: 0x1234 gives "regs-00001234".
    std::snprintf(text, sizeof text, "regs-%08x", deviceID);
    return text;
}

namespace {

vyxsim::InstalledDevice Installed(const ModelDevice& device) {
    vyxsim::InstalledDevice d;
    d.serial = SerialOf(device.deviceID);
    d.deviceID = device.deviceID;
    d.plugged = true;
    d.inputFormats = device.sdiInputs;
    // Pads with 0, no signal, up to eight inputs; longer lists are cut.
    d.inputFormats.resize(8, 0);
    d.hdmiFormat = device.hdmi;
    d.analogFormat = device.analog;
    d.referenceFormat = device.reference;
    return d;
}

// One installed device per simulated model, in the simulator's model order,
// so that a device index names a model for the whole test process.
std::vector<vyxsim::InstalledDevice>& Devices() {
    static std::vector<vyxsim::InstalledDevice> devices;
    if (devices.empty()) {
        uint32_t count = 0;
        const vyxsim::SimModel* models = vyxsim::Models(&count);
        for (uint32_t i = 0; i < count; i++) {
            ModelDevice d;
            d.deviceID = models[i].deviceID;
            devices.push_back(Installed(d));
        }
    }
    return devices;
}

int IndexOf(uint32_t deviceID) {
    for (size_t i = 0; i < Devices().size(); i++)
        if (Devices()[i].deviceID == deviceID)
            return int(i);
    return -1;
}

}  // namespace

bool SetInputs(const ModelDevice& device) {
    int index = IndexOf(device.deviceID);
    if (index < 0)
        return false;
    Devices()[size_t(index)] = Installed(device);
    std::string error;
    return vyxsim::SaveInstalledDevices(Devices(), &error);
}

bool OpenModel(CZKR4Card& card, const ModelDevice& device) {
    vyxsim::ClearRegisterFailures();
    vyxsim::RecordRegisterAccesses(false);
    if (!SetInputs(device))
        return false;
    card.Close();
    if (!card.Open(uint16_t(IndexOf(device.deviceID))))
        return false;
    // Resetting after Open also undoes register writes that opening made. What the card read while
    // opening may predate the reset, so a test that depends on it must reopen the card.
    if (!vyxsim::ResetDeviceRegisters(SerialOf(device.deviceID)))
        return false;
    // Last, so the record holds only what the test does.
    StartRecord();
    return true;
}

bool OpenModel(CZKR4Card& card, uint32_t deviceID) {
    ModelDevice device;
    device.deviceID = deviceID;
    return OpenModel(card, device);
}

void StartRecord() { vyxsim::RecordRegisterAccesses(true); }

std::vector<vyxsim::RegisterAccess> Writes() { return vyxsim::RecordedRegisterWrites(); }

std::vector<uint32_t> WrittenRegisters() {
    std::vector<uint32_t> regs;
    for (const auto& w : Writes())
        regs.push_back(w.reg);
    return regs;
}

uint32_t RegisterValue(CZKR4Card& card, uint32_t reg) {
    uint32_t value = 0;
    card.ReadRegister(reg, &value, 0xFFFFFFFF, 0);
    return value;
}

int HoldFlashInChild(uint16_t index, unsigned uid) {
    return vyxtest::StartHolder([index, uid] {
        // Kept for the child's life: the claim holds until it is killed.
        auto* card = new CZKR4Card(index);
        auto* claim = new CZKR4FlashClaim;
        if (!card->IsOpen() || !claim->Take(*card))
            return false;
        if (uid != 0) {
            // The group goes first: once the user ID is given up, the process may no longer change
            // its group.
            if (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)
                return false;
            // A change of user clears the death signal.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
        }
        return true;
    });
}

// The child waits on a pipe for one byte before running body. If pipe or fork fails, mPid stays -1
// and Run() returns 101.
ChildAttempt::ChildAttempt(const std::function<int()>& body) {
    int go[2];
    if (pipe(go) != 0)
        return;
    mPid = fork();
    if (mPid == 0) {
        // With its own write end open, the child would never see end of file when the parent
        // closes the pipe unused.
        close(go[1]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        char c = 0;
        if (read(go[0], &c, 1) != 1)
            _exit(102);
        // _exit skips the exit handlers and stdio buffers inherited from the parent.
        _exit(body());
    }
    close(go[0]);
    mGo = go[1];
}

ChildAttempt::~ChildAttempt() {
    if (mGo >= 0)
        close(mGo);
    // The test matters: kill with -1 would signal every process the user may reach.
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
}

int ChildAttempt::Run() {
    if (mPid <= 0 || mGo < 0)
        return 101;
    const char c = 1;
    const bool started = write(mGo, &c, 1) == 1;
    close(mGo);
    mGo = -1;
    int status = 0;
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
    // The child is reaped and its ID may be reused, so the destructor must not signal it; a second
    // Run() gives 101.
    mPid = -1;
    return started && WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

}  // namespace simtest
