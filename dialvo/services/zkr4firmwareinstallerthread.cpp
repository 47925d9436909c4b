#include "zkr4firmwareinstallerthread.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <vector>

#include "zkr4bitfile.h"
#include "vyxplatform.h"
#include "zkr4utils.h"

namespace {

const uint32_t kVRegProgressValue = 10369;
const uint32_t kVRegProgressState = 10370;
const char kThreadTag[] = "CZKR4FirmwareInstallerThread:  ";

// A copy of a file's bytes that nobody can change: a sealed in-memory file,
// reached by a path of its own, so that what is checked is what is flashed.
class SealedCopy {
public:
    ~SealedCopy() {
        if (mFd >= 0)
            close(mFd);
    }

    bool Make(const uint8_t* bytes, size_t length) {
        mFd = memfd_create("bitfile", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (mFd < 0)
            return false;
        size_t done = 0;
        while (done < length) {
            ssize_t n = write(mFd, bytes + done, length - done);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
        if (fcntl(mFd, F_ADD_SEALS, seals) != 0)
            return false;
        mPath = "/proc/self/fd/" + std::to_string(mFd);
        return true;
    }

    const std::string& Path() const { return mPath; }

private:
    int mFd = -1;
    std::string mPath;
};

// The serial as a file name: letters, digits, '-', '_' and '.' kept.
std::string FileNameOf(const std::string& serial) {
    std::string name;
    for (char c : serial)
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
    if (name.empty() || name[0] == '.')
        name = "_" + name;
    return name;
}

std::string MarkSerialOf(CZKR4Card& card, uint32_t index) {
    std::string serial;
    card.GetSerialNumberString(serial);
    return serial.empty() ? "device-" + std::to_string(index) : serial;
}

// Written whole under another name, then put in place.
bool WriteUpdateMark(const std::string& serial, const std::string& bitfilePath, std::string* why) {
    const std::string path = ZKR4FirmwareUpdateMarkPath(serial);
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!vyxplatform::MakeFolders(folder, 0700)) {
        *why = "the folder " + folder + " cannot be made: " + std::strerror(errno);
        return false;
    }
    const std::string temporary = path + ".new";
    const int fd = vyxplatform::OpenRegularFileToWrite(temporary, O_WRONLY, why);
    if (fd < 0)
        return false;
    const std::string text = bitfilePath + "\n";
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = temporary + ": " + std::strerror(n < 0 ? errno : EIO);
            close(fd);
            std::remove(temporary.c_str());
            return false;
        }
        done += size_t(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        *why = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The first quit signal that came during updates, the updates running and
// whether the process exits: one word, so that a signal, the end of the last
// update and the exit never miss each other. Bits 0-15 count the runs; bits
// 16-30 hold the signal waiting; bit 31 is set once the exit has begun.
std::atomic<uint32_t> gUpdateSignals{0};
const uint32_t kRunMask = 0xFFFF;
const uint32_t kSignalMask = 0x7FFF0000u;
const uint32_t kExiting = 0x80000000u;
const int kQuitSignals[] = {SIGHUP, SIGINT, SIGTERM};
// Where a quit signal is told instead of acted on, or -1.
std::atomic<int> gQuitNotice{-1};

// The exit waits on these while update threads still use them: they are
// never destroyed, so no static destructor runs under those threads.
std::mutex& RunsLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}
std::condition_variable& RunsEnded() {
    static std::condition_variable* ended = new std::condition_variable;
    return *ended;
}

uint32_t WaitingSignal(uint32_t word) { return (word & kSignalMask) >> 16; }

void EndBySignal(int sig) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigaction(sig, &action, nullptr);
    raise(sig);
}

// Tells the program, or ends the process when nobody is there to be told
// (an exiting process has no event loop left to read it). A notice stopped
// while the byte was written may never be read: the process then ends.
void ActOnSignal(int sig, uint32_t word) {
    const int fd = gQuitNotice.load();
    if (fd >= 0 && (word & kExiting) == 0) {
        const char byte = char(sig);
        const int saved = errno;
        const bool told = write(fd, &byte, 1) == 1;
        errno = saved;
        if (told && gQuitNotice.load() == fd)
            return;
    }
    EndBySignal(sig);
}

void QuitSignalArrived(int sig) {
    if (!HoldQuitSignalDuringUpdates(sig))
        ActOnSignal(sig, gUpdateSignals.load());
}

// False once the exit has begun: nothing more is started on a flash.
bool UpdateBegins() {
    uint32_t now = gUpdateSignals.load();
    do {
        if (now & kExiting)
            return false;
    } while (!gUpdateSignals.compare_exchange_weak(now, now + 1));
    return true;
}

void UpdateEnds() {
    uint32_t before, after;
    {
        // Counted down and told under the lock: a waiter cannot see the last
        // run end between the two.
        std::lock_guard<std::mutex> lock(RunsLock());
        before = gUpdateSignals.load();
        do {
            after = before - 1;
            // The last run takes the waiting signal with it.
            if ((before & kRunMask) == 1)
                after &= ~kSignalMask;
        } while (!gUpdateSignals.compare_exchange_weak(before, after));
        if ((before & kRunMask) != 1)
            return;
        RunsEnded().notify_all();
    }
    if (WaitingSignal(before) != 0)
        ActOnSignal(int(WaitingSignal(before)), after);
}

// Counts a run on a flash for the time it lives, if one may start.
class FlashRun {
public:
    FlashRun() : mCounted(UpdateBegins()) {}
    ~FlashRun() {
        if (mCounted)
            UpdateEnds();
    }
    bool Counted() const { return mCounted; }
    FlashRun(const FlashRun&) = delete;
    FlashRun& operator=(const FlashRun&) = delete;

private:
    bool mCounted;
};

void WaitForUpdatesAtExit() {
    gUpdateSignals.fetch_or(kExiting);
    std::unique_lock<std::mutex> lock(RunsLock());
    RunsEnded().wait(lock, [] { return (gUpdateSignals.load() & kRunMask) == 0; });
}

// The flash interface's registers and the status-register values the
// programming leaves.
const uint32_t kRegFlashCommand = 58;
const uint32_t kRegFlashWriteData = 60;
const uint32_t kFlashWriteEnable = 0x06;
const uint32_t kFlashWriteStatus = 0x01;
const uint32_t kFlashStatusLocked = 0x9C;

bool ReadFlashStatus(CZKR4Card& card, uint32_t* status) {
    uint32_t value = 0;
    if (!card.WaitForFlashNOTBusy() || !card.ReadRegister(kRegFlashCommand, &value, 0xFFFFFFFF, 0))
        return false;
    *status = value & 0xFF;
    return true;
}

// Write-protects the flash and locks its status, as the programming's last
// step does.
bool LockFlash(CZKR4Card& card) {
    uint32_t status = 0;
    return card.WriteRegister(kRegFlashCommand, kFlashWriteEnable, 0xFFFFFFFF, 0) && card.WaitForFlashNOTBusy() &&
           card.WriteRegister(kRegFlashWriteData, kFlashStatusLocked, 0xFFFFFFFF, 0) &&
           card.WriteRegister(kRegFlashCommand, kFlashWriteStatus, 0xFFFFFFFF, 0) && ReadFlashStatus(card, &status) &&
           status == kFlashStatusLocked;
}

}  // namespace

void DeferQuitSignalsDuringUpdates(int noticeFd) {
    gQuitNotice.store(noticeFd);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = QuitSignalArrived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kQuitSignals)
        sigaction(sig, &action, nullptr);
}

bool HoldQuitSignalDuringUpdates(int sig) {
    uint32_t now = gUpdateSignals.load();
    for (;;) {
        if ((now & kRunMask) == 0)
            return false;
        if (WaitingSignal(now) != 0)
            return true;  // the first one waits already
        if (gUpdateSignals.compare_exchange_weak(now, now | (uint32_t(sig) << 16)))
            return true;
    }
}

void EndByQuitSignal(int sig) {
    gQuitNotice.store(-1);
    if (!HoldQuitSignalDuringUpdates(sig))
        EndBySignal(sig);
}

void HoldExitForUpdates() { std::atexit(WaitForUpdatesAtExit); }

bool FirmwareUpdatesRunning() { return (gUpdateSignals.load() & kRunMask) != 0; }

std::string ZKR4FirmwareUpdateMarkPath(const std::string& serial) {
    return vyxplatform::MapFolder("~/Library/Application Support/Vyx/Firmware Updates/" + FileNameOf(serial) +
                                  ".update");
}

std::string ZKR4FirmwareUpdateMark(const std::string& serial, std::string* why) {
    const std::string path = ZKR4FirmwareUpdateMarkPath(serial);
    std::string reason;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return std::string();
    const int fd = vyxplatform::OpenRegularFile(path, &reason);
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_uid != geteuid() || st.st_size > 8192) {
        if (fd >= 0)
            close(fd);
        if (why)
            *why = reason.empty() ? path + " is not a mark of this user's update" : reason;
        return std::string();
    }
    std::string text(size_t(st.st_size), '\0');
    const ssize_t n = read(fd, &text[0], text.size());
    close(fd);
    text.resize(n > 0 ? size_t(n) : 0);
    const size_t end = text.find('\n');
    if (end == std::string::npos || end == 0) {
        if (why)
            *why = path + " names no bit file";
        return std::string();
    }
    return text.substr(0, end);
}

ZKR4LastFirmwareRun InterruptedFirmwareUpdate(const ZKR4DeviceInfo& info) {
    ZKR4LastFirmwareRun run;
    CZKR4Card device(uint16_t(info.deviceIndex), false, DEVICETYPE_ZKR4, nullptr);
    if (!device.IsOpen())
        return run;
    const std::string serial = MarkSerialOf(device, info.deviceIndex);
    std::string markError;
    const std::string marked = ZKR4FirmwareUpdateMark(serial, &markError);
    SSC_GET_FIRMWARE_PROGRESS_STRUCT status = {0, 0, ZKR4_FLASH_STATE_DONE};
    device.GetProgramStatus(&status);
    if (marked.empty() && markError.empty() && status.programState == ZKR4_FLASH_STATE_DONE)
        return run;
    // The check writes the flash's status and the progress: it is a run of
    // its own, which an exit or a quit signal waits for.
    FlashRun counted;
    if (!counted.Counted())
        return run;
    CZKR4FlashClaim claim;
    if (!claim.Take(device)) {
        // Another program has the flash: its run is under way, not cut short.
        if (!claim.Busy()) {
            run.verdict = ZKR4LastFirmwareRun::kUnchecked;
            run.reason = claim.Reason();
        }
        return run;
    }
    uint32_t flashStatus = 0;
    const bool statusRead = ReadFlashStatus(device, &flashStatus);
    // A whole run leaves the flash locked and a run cut in its verify only
    // protected; a verify of its own leaves the state "verifying".
    const bool finished = marked.empty() && markError.empty() && statusRead &&
                          status.programState == ZKR4_FLASH_STATE_VERIFYING && flashStatus == kFlashStatusLocked;
    const auto endRun = [&] {
        device.WriteRegister(kVRegProgressState, ZKR4_FLASH_STATE_DONE, 0xFFFFFFFF, 0);
        std::remove(ZKR4FirmwareUpdateMarkPath(serial).c_str());
    };
    // The mark names the bit file this user chose; without one, the firmware
    // folder's is taken only when nobody else could have put it there.
    const std::string path = marked.empty() ? ZKR4FirmwareBitfilePath(info.deviceID) : marked;
    std::string passedOver;
    if (marked.empty() && ZKR4FirmwareFilePassedOver(path, &passedOver)) {
        run.reason = passedOver;
        if (finished) {
            endRun();
            run.verdict = ZKR4LastFirmwareRun::kUnchecked;
        } else {
            run.verdict = ZKR4LastFirmwareRun::kInterrupted;
        }
        return run;
    }
    if (device.VerifyMainFlash(path.c_str(), claim)) {
        // The run got as far as the flash holding the file.
        if (!statusRead || flashStatus != kFlashStatusLocked) {
            if (!LockFlash(device)) {
                run.verdict = ZKR4LastFirmwareRun::kUnchecked;
                run.reason = "the flash holds " + path + " but could not be write-protected";
                return run;
            }
        }
        endRun();
        run.reason = markError;
        return run;
    }
    run.reason = device.GetFlashError();
    run.bitfilePath = path;
    CZKR4Bitfile bitfile;
    run.bitfileReadable = bitfile.Open(path);
    if (finished) {
        endRun();
        const bool differs = run.reason.rfind("Flash verification failed", 0) == 0;
        run.verdict = differs ? ZKR4LastFirmwareRun::kOtherDesign : ZKR4LastFirmwareRun::kUnchecked;
        return run;
    }
    // Cut short: told whether or not the file can still be read.
    run.verdict = ZKR4LastFirmwareRun::kInterrupted;
    return run;
}

std::string ZKR4FirmwareBitfilePath(ZKR4DeviceID deviceID) {
    return ZKR4GetFirmwareFolderPath() + "/" + ZKR4GetBitfileName(deviceID);
}

int32_t NeedsFirmwareUpdate(const ZKR4DeviceInfo& info, std::string& reason) {
    const std::string path = ZKR4FirmwareBitfilePath(info.deviceID);
    CZKR4Card device(uint16_t(info.deviceIndex), false, DEVICETYPE_ZKR4, nullptr);
    CZKR4Bitfile bitfile;
    reason.clear();
    if (!device.IsOpen()) {
        reason = "device '" + info.deviceName + "' not open";
        return 999;
    }
    uint32_t length = 0;
    std::string date, time;
    if (!device.GetInstalledBitfileInfo(length, date, time)) {
        reason = "GetInstalledBitfileInfo failed for device '" + info.deviceName + "'";
        return 999;
    }
    if (ZKR4FirmwareFilePassedOver(path, &reason))
        return 999;
    if (!bitfile.Open(path)) {
        reason = bitfile.GetLastError();
        return 999;
    }
    const std::string& fileDate = bitfile.GetDate();
    int order = date.compare(fileDate);
    if (order == 0)
        return 0;
    reason = "on-device firmware " + date + (order < 0 ? " older" : " newer") + " than on-disk bitfile firmware " +
             fileDate;
    return order < 0 ? -1 : 1;
}

int32_t NeedsFirmwareUpdate(const ZKR4DeviceInfo& info) {
    std::string scratch;
    return NeedsFirmwareUpdate(info, scratch);
}

CZKR4FirmwareInstallerThread::CZKR4FirmwareInstallerThread(const ZKR4DeviceInfo& info,
                                                           const std::string& bitfilePath, bool verbose)
    : mDeviceInfo(info), mBitfilePath(bitfilePath), mVerbose(verbose), mStatusStruct{0, 0, 0} {}

CZKR4FirmwareInstallerThread::~CZKR4FirmwareInstallerThread() {
    // The thread uses the device until it ends.
    Stop();
    if (mDevice.IsOpen())
        mDevice.Close();
}

std::string CZKR4FirmwareInstallerThread::GetBitfilePath() const { return mBitfilePath; }

bool CZKR4FirmwareInstallerThread::IsUpdateSuccessful() {
    if (Active())
        return false;
    Stop();  // joins the ended thread, which publishes its result
    return mUpdateSuccessful;
}

void CZKR4FirmwareInstallerThread::InternalUpdateStatus() const {
    if (!mDeviceOpen.load(std::memory_order_acquire))
        return;
    mDevice.GetProgramStatus(&mStatusStruct);
}

std::string CZKR4FirmwareInstallerThread::GetStatusString() const {
    InternalUpdateStatus();
    switch (mStatusStruct.programState) {
    case 0:
    case 1:
    case 2: return "Erasing...";
    case 3: return "Programming...";
    case 4: return "Verifying...";
    case 5: return "Done";
    default: return "";
    }
}

uint32_t CZKR4FirmwareInstallerThread::GetProgressValue() const {
    InternalUpdateStatus();
    return mStatusStruct.progressValue;
}

uint32_t CZKR4FirmwareInstallerThread::GetProgressMax() const {
    InternalUpdateStatus();
    return mStatusStruct.progressMax;
}

VyxStatus CZKR4FirmwareInstallerThread::ThreadRun() {
    VyxStatus status;
    {
        FlashRun counted;
        status = counted.Counted() ? Install()
                                   : Fail(VyxStatusFailure, "The program is ending: the update was not started");
    }
    if (status != VyxStatusSuccess)
        mUpdateSuccessful = false;
    return status;
}

std::string CZKR4FirmwareInstallerThread::GetFailureReason() {
    if (Active())
        return std::string();
    Stop();  // joins the ended thread, which publishes its result
    return mFailureReason;
}

bool CZKR4FirmwareInstallerThread::FlashTouched() {
    if (Active())
        return true;
    Stop();
    return mFlashTouched;
}

bool CZKR4FirmwareInstallerThread::FlashBusy() {
    if (Active())
        return false;
    Stop();
    return mFlashBusy;
}

bool CZKR4FirmwareInstallerThread::ClaimRefused() {
    if (Active())
        return false;
    Stop();
    return mClaimRefused;
}

VyxStatus CZKR4FirmwareInstallerThread::Fail(VyxStatus status, const std::string& reason) {
    std::cerr << "## ERROR:  " << kThreadTag << reason << std::endl;
    mFailureReason = reason;
    return status;
}

VyxStatus CZKR4FirmwareInstallerThread::Install() {
    std::ostream& err = std::cerr;
    mDevice.Open(uint16_t(mDeviceInfo.deviceIndex), false, DEVICETYPE_UNKNOWN, nullptr);
    if (!mDevice.IsOpen())
        return Fail(-7, "Device not open");
    mDeviceOpen.store(true, std::memory_order_release);
    if (mBitfilePath.empty())
        return Fail(VyxStatusBadParameter, "Bitfile path is empty!");
    std::string serial;
    mDevice.GetSerialNumberString(serial);
    // The device's flash is this run's alone until it ends: another
    // installer or program, of this process or any other, is refused meanwhile.
    CZKR4FlashClaim claim;
    if (!claim.Take(mDevice)) {
        mClaimRefused = true;
        mFlashBusy = claim.Busy();
        if (mFlashBusy)
            return Fail(VyxStatusFailure, "Another firmware update of device '" + mDeviceInfo.deviceName +
                                              "' is under way; its flash is left to it.");
        return Fail(VyxStatusFailure, "The flash of device '" + mDeviceInfo.deviceName +
                                          "' cannot be claimed for the update: " + claim.Reason());
    }
    mDevice.WriteRegister(kVRegProgressValue, 0, 0xFFFFFFFF, 0);
    uint32_t installedLength = 0;
    std::string installedDate, installedTime;
    if (!mDevice.GetInstalledBitfileInfo(installedLength, installedDate, installedTime))
        err << "## WARNING:  " << kThreadTag << "Unable to obtain installed bitfile info" << std::endl;

    CZKR4Bitfile bitfile;
    if (!bitfile.Open(mBitfilePath)) {
        // The box's own text says this one.
        // A file that is there but no regular file (a FIFO, a device) is told as what it is.
        struct stat st {};
        if (lstat(mBitfilePath.c_str(), &st) == 0 && !bitfile.GetOpenFailure().empty())
            err << "## ERROR:  " << kThreadTag << "Bitfile not read: " << bitfile.GetOpenFailure() << std::endl;
        else
            err << "## ERROR:  " << kThreadTag << "Bitfile '" << mBitfilePath << "' not found" << std::endl;
        return -7;
    }
    const uint32_t length = bitfile.GetFileStreamLength();
    std::vector<uint8_t> bytes(size_t(length) + 512, 0xFF);
    int32_t got = bitfile.GetFileByteStream(bytes.data(), length);
    const uint32_t read = got < 0 ? 0 : uint32_t(got);
    bitfile.Close();
    if (read != length)
        return Fail(VyxStatusFailure, "Invalid bitfile length, read " + std::to_string(read) + " bytes, expected " +
                                          std::to_string(length));
    // Everything from here on, the checks and the flashing, reads one
    // unchangeable copy of the bytes just read.
    SealedCopy copy;
    if (!copy.Make(bytes.data(), length) || !bitfile.Open(copy.Path()))
        return Fail(VyxStatusFailure, "Bitfile '" + mBitfilePath + "' could not be held for flashing");
    const std::string description = mBitfilePath + " - " + bitfile.GetDate() + " " + bitfile.GetTime();
    if (!bitfile.CanFlashDevice(mDeviceInfo.deviceID))
        return Fail(VyxStatusFailure, "Bitfile design '" + bitfile.GetDesignName() + "' is not compatible with device '" +
                                          mDeviceInfo.deviceName + "'");
    bitfile.Close();
    const std::string device = mDeviceInfo.deviceName + ", S/N " + serial;
    if (mVerbose)
        err << "## NOTE:  " << kThreadTag << "Firmware update started\n"
            << "    bitfile: " << mBitfilePath << "\n"
            << "     device: " << device << "\n"
            << "   firmware: " << description << std::endl;

    const std::string markSerial = MarkSerialOf(mDevice, mDeviceInfo.deviceIndex);
    std::string markError;
    if (!WriteUpdateMark(markSerial, mBitfilePath, &markError))
        return Fail(VyxStatusFailure, "The update of device '" + mDeviceInfo.deviceName +
                                          "' cannot be marked as under way: " + markError);
    bool ok = mDevice.ProgramMainFlash(copy.Path().c_str(), claim);
    mFlashTouched = mDevice.MainFlashTouched();
    // A run that wrote the flash and failed keeps its mark: the next start
    // looks at the flash again.
    if (ok || !mFlashTouched)
        std::remove(ZKR4FirmwareUpdateMarkPath(markSerial).c_str());
    if (ok) {
        mUpdateSuccessful = true;
        if (mVerbose)
            std::cout << "## NOTE:  " << kThreadTag << "Firmware update completed\n"
                      << "    bitfile: " << mBitfilePath << "\n"
                      << "     device: " << device << "\n"
                      << "   firmware: " << description << std::endl;
        return VyxStatusSuccess;
    }
    err << "## ERROR:  " << kThreadTag << "'ProgramMainFlash' failed\n"
        << "     bitfile: " << mBitfilePath << "\n"
        << "      device: " << device << "\n"
        << "   serialNum: " << serial << "\n"
        << "    firmware: " << description << std::endl;
    mUpdateSuccessful = false;
    // The reason names the file the user chose, not the copy flashed.
    mFailureReason = mDevice.GetFlashError();
    for (size_t at = mFailureReason.find(copy.Path()); at != std::string::npos;
         at = mFailureReason.find(copy.Path(), at + mBitfilePath.size()))
        mFailureReason.replace(at, copy.Path().size(), mBitfilePath);
    err << "## ERROR:  " << kThreadTag << "Firmware update failed\n"
        << "    bitfile: " << mBitfilePath << "\n"
        << "     device: " << device << "\n"
        << "   firmware: " << description << std::endl;
    return VyxStatusFailure;
}
