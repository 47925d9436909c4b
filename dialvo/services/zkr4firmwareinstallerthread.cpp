#include "zkr4firmwareinstallerthread.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "zkr4bitfile.h"
#include "vyxplatform.h"
#include "zkr4utils.h"

namespace {

const uint32_t kVRegProgressValue = 10369;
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

}  // namespace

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
    VyxStatus status = Install();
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

std::string ZKR4FlashClaimPath(const std::string& serial) {
    // The serial as a file name: letters, digits, '-', '_' and '.' kept.
    std::string name;
    for (char c : serial)
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
    if (name.empty() || name[0] == '.')
        name = "_" + name;
    return vyxplatform::MapFolder("~/Library/Application Support/Vyx/Firmware Locks/" + name + ".lock");
}

bool FlashClaim::Take(const std::string& serial, std::string& reason) {
    const std::string path = ZKR4FlashClaimPath(serial);
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!vyxplatform::MakeFolders(folder, 0700)) {
        reason = "the folder " + folder + " cannot be made: " + std::strerror(errno);
        return false;
    }
    mFd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st;
    if (mFd < 0 || fstat(mFd, &st) != 0) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        reason = path + " is not a lock file of this user";
        return false;
    }
    if (flock(mFd, LOCK_EX | LOCK_NB) != 0) {
        mBusy = errno == EWOULDBLOCK;
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

FlashClaim::~FlashClaim() {
    if (mFd >= 0)
        close(mFd);  // lets go of the lock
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
    // installer, of this process or any other, is refused meanwhile.
    FlashClaim claim;
    std::string why;
    const std::string claimName = serial.empty() ? "device-" + std::to_string(mDeviceInfo.deviceIndex) : serial;
    if (!claim.Take(claimName, why)) {
        mFlashBusy = claim.Busy();
        if (mFlashBusy)
            return Fail(VyxStatusFailure, "Another firmware update of device '" + mDeviceInfo.deviceName +
                                              "' is under way; its flash is left to it.");
        return Fail(VyxStatusFailure, "The flash of device '" + mDeviceInfo.deviceName +
                                          "' cannot be claimed for the update: " + why);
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

    bool ok = mDevice.ProgramMainFlash(copy.Path().c_str());
    mFlashTouched = mDevice.MainFlashTouched();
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
