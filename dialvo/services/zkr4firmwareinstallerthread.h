// Writing a bit file into a device's main flash on a worker thread, with the
// progress the driver keeps, and the check that tells whether a device's
// firmware is older than the bit file installed for its model.
#pragma once

#include <atomic>
#include <string>

#include "vyxthread.h"
#include "zkr4card.h"
#include "zkr4devicescanner.h"
#include "zkr4flash.h"

// -1: the device's firmware is older than the model's bit file; 0: same
// date; 1: newer; 999: the check failed. The reason explains anything but 0.
int32_t NeedsFirmwareUpdate(const ZKR4DeviceInfo& info, std::string& reason);
int32_t NeedsFirmwareUpdate(const ZKR4DeviceInfo& info);

// The model's bit file in the firmware folder.
std::string ZKR4FirmwareBitfilePath(ZKR4DeviceID deviceID);

// The lock file that an installer holds (flock, exclusive) for the whole
// update of the device of that serial, so that no other installer of any
// process programs its flash at the same time. The kernel lets go of it
// when the holder's process ends, however it ends.
std::string ZKR4FlashClaimPath(const std::string& serial);

// An installer's hold on the lock file of one device's flash.
class FlashClaim {
public:
    FlashClaim() = default;
    ~FlashClaim();
    // False, with the reason, when the lock is not had; Busy() then tells
    // whether another holder has it.
    bool Take(const std::string& serial, std::string& reason);
    bool Busy() const { return mBusy; }

    FlashClaim(const FlashClaim&) = delete;
    FlashClaim& operator=(const FlashClaim&) = delete;

private:
    int mFd = -1;
    bool mBusy = false;
};

class CZKR4FirmwareInstallerThread : public VyxThread {
public:
    CZKR4FirmwareInstallerThread(const ZKR4DeviceInfo& info, const std::string& bitfilePath, bool verbose);
    ~CZKR4FirmwareInstallerThread() override;

    // 2 success, -2 failure, -7 device not open or bit file not found,
    // -11 empty path.
    VyxStatus ThreadRun() override;

    virtual std::string GetBitfilePath() const;
    // The outcome of the run, once the thread has ended (false before).
    virtual bool IsUpdateSuccessful();
    virtual std::string GetStatusString() const;
    // Why the run failed, once the thread has ended (empty after a success).
    std::string GetFailureReason();
    // Once the thread has ended: whether the run wrote anything to the
    // flash, and whether it was refused because another update of the
    // device held its flash.
    bool FlashTouched();
    bool FlashBusy();
    virtual uint32_t GetProgressValue() const;
    virtual uint32_t GetProgressMax() const;
    // Reads the driver's progress registers; zeros until the thread has
    // opened the device.
    virtual void InternalUpdateStatus() const;

    CZKR4FirmwareInstallerThread() = delete;
    CZKR4FirmwareInstallerThread(const CZKR4FirmwareInstallerThread&) = delete;
    CZKR4FirmwareInstallerThread& operator=(const CZKR4FirmwareInstallerThread&) = delete;

private:
    VyxStatus Install();
    // Notes the reason of a failure and writes it to standard error.
    VyxStatus Fail(VyxStatus status, const std::string& reason);

    ZKR4DeviceInfo mDeviceInfo;
    std::string mBitfilePath;
    bool mUpdateSuccessful = false;
    bool mFlashTouched = false;
    bool mFlashBusy = false;
    std::string mFailureReason;
    bool mVerbose;
    mutable CZKR4Card mDevice;
    mutable SSC_GET_FIRMWARE_PROGRESS_STRUCT mStatusStruct;
    std::atomic<bool> mDeviceOpen{false};
};
