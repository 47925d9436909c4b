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

// The mark an installer keeps while it writes a device's flash: set before
// the erase, removed once the flash holds the file; it names the bit file.
// A run that failed after writing the flash keeps it.
std::string ZKR4FirmwareUpdateMarkPath(const std::string& serial);
// The bit file of the device's update under way or interrupted, or empty
// when there is no mark (or it cannot be read: the reason in *why).
std::string ZKR4FirmwareUpdateMark(const std::string& serial, std::string* why = nullptr);

// What the start-up check found of the device's last firmware run.
struct ZKR4LastFirmwareRun {
    enum Verdict {
        kWhole,        // nothing wrong, or nothing to look at
        kUnchecked,    // the check could not be made: the reason says why
        kInterrupted,  // the run was cut short and the flash is not known whole
        kOtherDesign   // the run finished, but the flash holds another design than the file
    };
    Verdict verdict = kWhole;
    // The bit file of that run (the model's one without a mark); empty when
    // there is none to take.
    std::string bitfilePath;
    // Whether the bit file can be read, and so be installed again.
    bool bitfileReadable = false;
    std::string reason;
};

// Whether the last update of the device was cut short: its mark is there,
// or the driver's programming state is not "done". A state of "verifying"
// with the flash locked and no mark is a finished run (a verify of its own
// leaves it so). The flash is then compared with the marked bit file (the
// model's, without a mark) on the caller's thread, which is therefore not
// the GUI's. A flash found whole is locked and its run ended (the mark
// removed, the state "done"). A run cut short is told whether or not its
// bit file can be read. While another program holds the flash its run is
// under way: nothing is told.
ZKR4LastFirmwareRun InterruptedFirmwareUpdate(const ZKR4DeviceInfo& info);

// SIGTERM, SIGINT and SIGHUP wait while an update runs: the first one
// received ends the process (as it would have) once every update has ended;
// a later one does not cut the flash short. Outside updates they act at once.
// With a notice descriptor the ending is left to the program: the signal's
// number is written to it as one byte (outside updates, or when the last
// update ends) instead.
void DeferQuitSignalsDuringUpdates(int noticeFd = -1);
// For the program told of a quit signal: true when an update runs now, so
// that the signal is held (and told again) until it ends.
bool HoldQuitSignalDuringUpdates(int sig);
// Stops telling quit signals and ends the process by this one: at once when
// no update runs, else when the last one ends (an exit meanwhile waits).
void EndByQuitSignal(int sig);
// Makes the process's exit (exit(), a return from main, a library that
// exits when its display goes) wait for the updates under way; no update
// starts once the exit has begun. Exit handlers and the destructors of
// static-storage objects run in the reverse order of their registration
// and construction: the wait comes before the destructors of the static
// objects made before this call, after those of the ones made later.
// Objects local to main are not concerned: a return from main has destroyed
// them before, and exit() does not destroy them.
void HoldExitForUpdates();
// Whether an update (or a start-up check) holds a flash in this process.
bool FirmwareUpdatesRunning();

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
    // Once the thread has ended: whether the flash's claim was refused
    // (busy or not), so that nothing was written.
    bool ClaimRefused();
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
    bool mClaimRefused = false;
    std::string mFailureReason;
    bool mVerbose;
    mutable CZKR4Card mDevice;
    mutable SSC_GET_FIRMWARE_PROGRESS_STRUCT mStatusStruct;
    std::atomic<bool> mDeviceOpen{false};
};
