// The firmware installer thread against the simulated main flash: a bit file
// programmed with progress and read back, every refusal made before the
// flash is touched, and the firmware-needed check's date comparison.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <streambuf>

#include "bitfilemaker.h"
#include "flashfiles.h"
#include "simregs.h"
#include "vyxplatform.h"
#include "vyxtestenv.h"
#include "zkr4firmwareinstallerthread.h"
#include "zkr4utils.h"

using servicestest::FileHash;
using servicestest::ReadFile;

namespace {

const uint32_t kProgressMax = 10368, kProgressValue = 10369, kProgressState = 10370;

class Installer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM3G)); }
    void TearDown() override { card.Close(); }

    ZKR4DeviceInfo Info(uint32_t index) {
        ZKR4DeviceInfo info;
        info.deviceID = DEVICE_ID_PELM3G;
        info.deviceIndex = index;
        info.deviceName = "Pelm3G - 0";
        return info;
    }
    ZKR4DeviceInfo Info() { return Info(card.GetIndexNumber()); }

    std::string Bitfile(uint32_t deviceID, uint32_t dataLength, int64_t declared = -1,
                        const std::string& name = "design.bit") {
        simtest::BitfileFields f;
        f.design = simtest::DesignFieldFor(deviceID);
        f.dataLength = dataLength;
        f.declaredLength = declared;
        return simtest::WriteTempFile(simtest::MakeBitfile(f), name);
    }

    std::string FlashPath() { return vyxsim::FlashFilePath(simtest::SerialOf(DEVICE_ID_PELM3G)); }

    CZKR4Card card;
};

TEST_F(Installer, ProgramsTheBitFileWithProgress) {
    const std::string path = Bitfile(DEVICE_ID_PELM3G, 20000);
    const std::vector<uint8_t> file = ReadFile(path);
    CZKR4FirmwareInstallerThread thread(Info(), path, false);
    EXPECT_EQ(thread.GetBitfilePath(), path);
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    std::set<std::string> texts;
    uint32_t lastValue = 0;
    bool monotonic = true;
    while (thread.Active()) {
        texts.insert(thread.GetStatusString());
        uint32_t value = thread.GetProgressValue();
        uint32_t maximum = thread.GetProgressMax();
        if (maximum != 0 && (value < lastValue || value > maximum))
            monotonic = false;
        if (maximum != 0)
            lastValue = value;
    }
    EXPECT_TRUE(thread.IsUpdateSuccessful());
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(thread.GetStatusString(), "Done");
    EXPECT_EQ(thread.GetProgressValue(), thread.GetProgressMax());
    EXPECT_NE(thread.GetProgressMax(), 0u);
    for (const std::string& t : texts)
        EXPECT_TRUE(t == "Erasing..." || t == "Programming..." || t == "Verifying..." || t == "Done") << t;

    std::vector<uint8_t> flash = ReadFile(FlashPath());
    ASSERT_GE(flash.size(), file.size() + 256);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), flash.begin()));
    EXPECT_EQ(flash[file.size()], 0xFF);
}

TEST_F(Installer, VerboseRunNamesTheFileAndDevice) {
    const std::string path = Bitfile(DEVICE_ID_PELM3G, 3000);
    CZKR4FirmwareInstallerThread thread(Info(), path, true);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(thread.ThreadRun(), VyxStatusSuccess);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    std::string serial;
    card.GetSerialNumberString(serial);
    const std::string block = "    bitfile: " + path + "\n     device: Pelm3G - 0, S/N " + serial +
                              "\n   firmware: " + path + " - 2026/12/01 08:15:00\n";
    EXPECT_EQ(err, "## NOTE:  CZKR4FirmwareInstallerThread:  Firmware update started\n" + block);
    EXPECT_EQ(out, "## NOTE:  CZKR4FirmwareInstallerThread:  Firmware update completed\n" + block);
}

TEST_F(Installer, RefusalsLeaveTheFlashUntouched) {
    struct Case {
        const char* what;
        std::string path;
        uint32_t index;
        VyxStatus result;
        const char* message;
    } cases[] = {
        {"empty path", "", card.GetIndexNumber(), VyxStatusBadParameter, "Bitfile path is empty!"},
        {"no device", "", 40, -7, "Device not open"},
        {"missing file", vyxtest::TempRoot() + "/none.bit", card.GetIndexNumber(), -7, "not found"},
        // A FIFO is told as what it is, not as missing.
        {"a FIFO", [] {
             const std::string fifo = vyxtest::MakeTempFolder("bitfifo") + "/pelm.bit";
             return vyxtest::MakeFifo(fifo) ? fifo : std::string();
         }(), card.GetIndexNumber(), -7, "pelm.bit is not a regular file"},
        {"other model", Bitfile(DEVICE_ID_PELM4, 2000, -1, "other.bit"), card.GetIndexNumber(), VyxStatusFailure,
         "is not compatible with device 'Pelm3G - 0'"},
        {"truncated", Bitfile(DEVICE_ID_PELM3G, 2000, 90000, "short.bit"), card.GetIndexNumber(),
         VyxStatusFailure, "'ProgramMainFlash' failed"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Progress left by an earlier run: only the value is reset.
        card.WriteRegister(kProgressMax, 77);
        card.WriteRegister(kProgressValue, 55);
        const uint64_t before = FileHash(FlashPath());
        CZKR4FirmwareInstallerThread thread(Info(k.index), k.path, true);
        testing::internal::CaptureStderr();
        EXPECT_EQ(thread.ThreadRun(), k.result);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("## ERROR:  CZKR4FirmwareInstallerThread:  ")), std::string::npos) << err;
        EXPECT_NE(err.find(k.message), std::string::npos) << err;
        // Only a file that passes the thread's own checks reaches the flashing step.
        const bool reachesFlashing = std::string(k.what) == "truncated";
        EXPECT_EQ(err.find("update started") != std::string::npos, reachesFlashing);
        EXPECT_FALSE(thread.IsUpdateSuccessful());
        EXPECT_EQ(FileHash(FlashPath()), before);
        EXPECT_EQ(simtest::RegisterValue(card, kProgressMax), 77u);
        EXPECT_EQ(simtest::RegisterValue(card, kProgressValue), k.path.empty() ? 55u : 0u);
    }
}

TEST_F(Installer, ProgressBeforeTheDeviceIsOpenIsZero) {
    card.WriteRegister(kProgressMax, 1000);
    card.WriteRegister(kProgressValue, 400);
    card.WriteRegister(kProgressState, 3);
    CZKR4FirmwareInstallerThread thread(Info(), Bitfile(DEVICE_ID_PELM3G, 1000), false);
    EXPECT_EQ(thread.GetProgressValue(), 0u);
    EXPECT_EQ(thread.GetProgressMax(), 0u);
    EXPECT_FALSE(thread.IsUpdateSuccessful());
}

// Two updates of one device: the second, from another installer of this
// process or from another process, is refused before it touches anything,
// and the first writes its file whole.
TEST_F(Installer, ASecondUpdateOfTheDeviceIsRefusedWhileOneRuns) {
    const std::string first = Bitfile(DEVICE_ID_PELM3G, 400000, -1, "first.bit");
    const std::string second = Bitfile(DEVICE_ID_PELM3G, 5000, -1, "second.bit");
    const std::vector<uint8_t> file = ReadFile(first);
    CZKR4FirmwareInstallerThread running(Info(), first, false);
    ASSERT_EQ(running.Start(), VyxStatusSuccess);
    // The first run is under way once it has published its progress maximum.
    while (running.Active() && running.GetProgressMax() == 0) {
    }
    ASSERT_TRUE(running.Active()) << running.GetFailureReason();
    const uint32_t maximum = running.GetProgressMax();

    CZKR4FirmwareInstallerThread refused(Info(), second, true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(refused.ThreadRun(), VyxStatusFailure);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(refused.IsUpdateSuccessful());
    EXPECT_FALSE(refused.FlashTouched());
    EXPECT_TRUE(refused.FlashBusy());
    EXPECT_NE(refused.GetFailureReason().find("Another firmware update of device 'Pelm3G - 0'"), std::string::npos)
        << refused.GetFailureReason();
    EXPECT_EQ(err.find("update started"), std::string::npos) << err;
    // The refusal left the first run's progress alone.
    EXPECT_EQ(running.GetProgressMax(), maximum);

    while (running.Active()) {
    }
    EXPECT_TRUE(running.IsUpdateSuccessful()) << running.GetFailureReason();
    EXPECT_TRUE(running.FlashTouched());
    std::vector<uint8_t> flash = ReadFile(FlashPath());
    ASSERT_GE(flash.size(), file.size() + 256);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), flash.begin()));
    EXPECT_EQ(flash[file.size()], 0xFF);

    // Once the first has ended the device can be updated again.
    CZKR4FirmwareInstallerThread after(Info(), second, false);
    EXPECT_EQ(after.ThreadRun(), VyxStatusSuccess) << after.GetFailureReason();
}

TEST_F(Installer, AnotherProcessHoldsTheFlashUntilItEndsEvenByASignal) {
    const std::string path = Bitfile(DEVICE_ID_PELM3G, 3000);
    const int child = simtest::HoldFlashInChild(card.GetIndexNumber());
    ASSERT_GT(child, 0);

    const uint64_t before = FileHash(FlashPath());
    CZKR4FirmwareInstallerThread refused(Info(), path, false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(refused.ThreadRun(), VyxStatusFailure);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(refused.FlashBusy());
    EXPECT_TRUE(refused.ClaimRefused());
    EXPECT_FALSE(refused.FlashTouched());
    EXPECT_EQ(refused.GetFailureReason(),
              "Another firmware update of device 'Pelm3G - 0' is under way; its flash is left to it.");
    EXPECT_EQ(FileHash(FlashPath()), before);

    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    CZKR4FirmwareInstallerThread after(Info(), path, false);
    EXPECT_EQ(after.ThreadRun(), VyxStatusSuccess) << after.GetFailureReason();
    EXPECT_FALSE(after.FlashBusy());
}

// A program of its own on the device SDK, in another process, cannot program
// the flash while the installer does, and the installer's file ends up whole.
TEST_F(Installer, AnSdkProgramIsRefusedWhileTheInstallerRuns) {
    const std::string first = Bitfile(DEVICE_ID_PELM3G, 400000, -1, "first.bit");
    const std::string other = Bitfile(DEVICE_ID_PELM3G, 5000, -1, "other.bit");
    const std::vector<uint8_t> file = ReadFile(first);
    const uint16_t index = card.GetIndexNumber();
    simtest::ChildAttempt sdkProgram([&] {
        CZKR4Card sdk(index);
        if (!sdk.IsOpen())
            return 1;
        if (sdk.ProgramMainFlash(other.c_str()))
            return 2;
        if (!sdk.MainFlashBusy() || sdk.MainFlashTouched())
            return 3;
        return sdk.GetFlashError().find("wait until it has finished, or end it") != std::string::npos ? 0 : 4;
    });
    CZKR4FirmwareInstallerThread running(Info(), first, false);
    ASSERT_EQ(running.Start(), VyxStatusSuccess);
    while (running.Active() && running.GetProgressMax() == 0) {
    }
    ASSERT_TRUE(running.Active()) << running.GetFailureReason();
    EXPECT_EQ(sdkProgram.Run(), 0);
    while (running.Active()) {
    }
    EXPECT_TRUE(running.IsUpdateSuccessful()) << running.GetFailureReason();
    std::vector<uint8_t> flash = ReadFile(FlashPath());
    ASSERT_GE(flash.size(), file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), flash.begin()));
}

// A logout or shutdown (SIGTERM, SIGHUP) in the middle of an update waits
// for its end, a second signal included: the process then ends by the first
// signal it took, with the flash holding the whole file and write-protected.
TEST_F(Installer, QuitSignalsWaitForTheUpdateToEnd) {
    const std::string path = Bitfile(DEVICE_ID_PELM3G, 1500000, -1, "long.bit");
    const std::vector<uint8_t> file = ReadFile(path);
    const ZKR4DeviceInfo info = Info();
    ASSERT_TRUE(card.WriteRegister(kProgressMax, 0));
    int underWay[2];
    ASSERT_EQ(pipe(underWay), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(underWay[0]);
        DeferQuitSignalsDuringUpdates();
        CZKR4FirmwareInstallerThread running(info, path, false);
        if (running.Start() != VyxStatusSuccess)
            _exit(1);
        while (running.Active()) {
        }
        _exit(running.IsUpdateSuccessful() ? 0 : 2);
    }
    ASSERT_GT(child, 0);
    close(underWay[0]);
    close(underWay[1]);
    // Half way through the flash, as a shutdown would come.
    SSC_GET_FIRMWARE_PROGRESS_STRUCT p = {0, 0, 0};
    while (card.GetProgramStatus(&p) && (p.progressMax == 0 || p.progressValue < p.progressMax / 2)) {
    }
    ASSERT_EQ(kill(child, SIGTERM), 0);
    ASSERT_EQ(kill(child, SIGHUP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    // Both may be pending before the child runs again, and the kernel then
    // hands over the lower number first: either is the first it took.
    EXPECT_TRUE(WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGHUP) << "ended by signal " << WTERMSIG(status);
    std::vector<uint8_t> flash = ReadFile(FlashPath());
    ASSERT_GE(flash.size(), file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), flash.begin())) << "the flash holds part of the file";
    EXPECT_EQ(simtest::RegisterValue(card, 58) & 0xFF, 0x9Cu);  // block protect and the status lock
    EXPECT_EQ(simtest::RegisterValue(card, kProgressState), 5u);
    std::string serial;
    card.GetSerialNumberString(serial);
    EXPECT_EQ(ZKR4FirmwareUpdateMark(serial), "");
}

// The process exits in the middle of an update (as the X platform does when
// its display goes): the exit waits for the update, which leaves the flash
// whole, locked and its mark gone.
TEST_F(Installer, AnExitWaitsForTheUpdateToEnd) {
    const std::string path = Bitfile(DEVICE_ID_PELM3G, 1500000, -1, "long.bit");
    const std::vector<uint8_t> file = ReadFile(path);
    const ZKR4DeviceInfo info = Info();
    ASSERT_TRUE(card.WriteRegister(kProgressMax, 0));
    const pid_t child = fork();
    if (child == 0) {
        HoldExitForUpdates();
        // Still running at the exit: kept where a leak checker sees it.
        static CZKR4FirmwareInstallerThread* running = new CZKR4FirmwareInstallerThread(info, path, false);
        if (running->Start() != VyxStatusSuccess)
            _exit(3);
        CZKR4Card own(uint16_t(info.deviceIndex));
        SSC_GET_FIRMWARE_PROGRESS_STRUCT p = {0, 0, 0};
        while (running->Active() && own.GetProgramStatus(&p) &&
               (p.progressMax == 0 || p.progressValue < p.progressMax / 2)) {
        }
        std::exit(running->Active() ? 1 : 2);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the update was not under way at the exit";
    std::vector<uint8_t> flash = ReadFile(FlashPath());
    ASSERT_GE(flash.size(), file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), flash.begin())) << "the flash holds part of the file";
    EXPECT_EQ(simtest::RegisterValue(card, 58) & 0xFF, 0x9Cu);
    EXPECT_EQ(simtest::RegisterValue(card, kProgressState), 5u);
    std::string serial;
    card.GetSerialNumberString(serial);
    EXPECT_EQ(ZKR4FirmwareUpdateMark(serial), "");
}

// The quit signals' notice and dispositions as they were before the test,
// brought back however it ends.
class QuitSignalsKept {
public:
    QuitSignalsKept() {
        for (size_t i = 0; i < 3; i++)
            sigaction(kSignals[i], nullptr, &mKept[i]);
        if (pipe2(notice, O_NONBLOCK | O_CLOEXEC) != 0)
            notice[0] = notice[1] = -1;
    }
    ~QuitSignalsKept() {
        DeferQuitSignalsDuringUpdates(-1);
        for (size_t i = 0; i < 3; i++)
            sigaction(kSignals[i], &mKept[i], nullptr);
        for (int fd : notice)
            if (fd >= 0)
                close(fd);
    }
    // The signal told next, or 0.
    int Told() {
        char sig = 0;
        return read(notice[0], &sig, 1) == 1 ? int(sig) : 0;
    }
    int notice[2];

private:
    static constexpr int kSignals[3] = {SIGHUP, SIGINT, SIGTERM};
    struct sigaction mKept[3];
};

// Standard error that holds the thread writing a note there, from then
// until opened: an installer tells it has started from inside its run.
class HeldAtNote : public std::streambuf {
public:
    explicit HeldAtNote(const std::string& note) : mNote(note), mShown(std::cerr.rdbuf(this)) {}
    ~HeldAtNote() override { std::cerr.rdbuf(mShown); }
    // Whether a thread is held at the note; waits until one is, or until
    // running() turns false (bounded).
    bool WaitHeld(const std::function<bool()>& running) {
        std::unique_lock<std::mutex> lock(mLock);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!mHeld && running() && std::chrono::steady_clock::now() < end)
            mChanged.wait_for(lock, std::chrono::milliseconds(10));
        return mHeld;
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mLock);
        mOpen = true;
        mChanged.notify_all();
    }

protected:
    int overflow(int c) override {
        if (c != traits_type::eof()) {
            const char ch = traits_type::to_char_type(c);
            Take(&ch, 1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        Take(s, n);
        return n;
    }

private:
    void Take(const char* s, std::streamsize n) {
        mShown->sputn(s, n);
        std::unique_lock<std::mutex> lock(mLock);
        mText.append(s, size_t(n));
        if (mHeld || mText.find(mNote) == std::string::npos)
            return;
        mHeld = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mOpen; });
    }

    const std::string mNote;
    std::streambuf* mShown;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::string mText;
    bool mHeld = false, mOpen = false;
};

// With a notice descriptor a quit signal is told, not acted on: at once
// outside updates, at the update's end during one (held there while the
// signals come).
TEST_F(Installer, QuitSignalsAreToldToTheProgram) {
    QuitSignalsKept kept;
    ASSERT_GE(kept.notice[0], 0) << std::strerror(errno);
    DeferQuitSignalsDuringUpdates(kept.notice[1]);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(kept.Told(), SIGTERM);
    EXPECT_FALSE(HoldQuitSignalDuringUpdates(SIGTERM));

    HeldAtNote held("Firmware update started");
    CZKR4FirmwareInstallerThread running(Info(), Bitfile(DEVICE_ID_PELM3G, 20000, -1, "long.bit"), true);
    struct Release {
        HeldAtNote& held;
        ~Release() { held.Open(); }
    } release{held};
    ASSERT_EQ(running.Start(), VyxStatusSuccess);
    ASSERT_TRUE(held.WaitHeld([&] { return running.Active(); })) << running.GetFailureReason();
    ASSERT_TRUE(FirmwareUpdatesRunning());
    ASSERT_EQ(raise(SIGHUP), 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(kept.Told(), 0) << "told during the update";
    held.Open();
    while (running.Active()) {
    }
    EXPECT_TRUE(running.IsUpdateSuccessful()) << running.GetFailureReason();
    // The first one only, once.
    EXPECT_EQ(kept.Told(), SIGHUP);
    EXPECT_EQ(kept.Told(), 0);
}

// What the next start finds after an update: nothing wrong after a whole
// run; after one cut short, the flash differs and the file is offered again.
class InterruptedUpdate : public Installer {
protected:
    void SetUp() override {
        Installer::SetUp();
        card.GetSerialNumberString(serial);
        path = Bitfile(DEVICE_ID_PELM3G, 6000, -1, "chosen.bit");
        ASSERT_EQ(CZKR4FirmwareInstallerThread(Info(), path, false).ThreadRun(), VyxStatusSuccess);
    }
    void Mark(const std::string& bitfile) {
        const std::string mark = ZKR4FirmwareUpdateMarkPath(serial);
        ASSERT_TRUE(vyxplatform::MakeFolders(mark.substr(0, mark.rfind('/')), 0700));
        std::ofstream(mark) << bitfile << "\n";
    }
    // The flash's status register, through the card's flash interface.
    void SetFlashStatus(uint32_t value) {
        ASSERT_TRUE(card.WriteRegister(58, 0x06));
        ASSERT_TRUE(card.WaitForFlashNOTBusy());
        ASSERT_TRUE(card.WriteRegister(60, value));
        ASSERT_TRUE(card.WriteRegister(58, 0x01));
        ASSERT_TRUE(card.WaitForFlashNOTBusy());
        ASSERT_EQ(simtest::RegisterValue(card, 58) & 0xFF, value);
    }
    void CutShort() {
        // A page the run never reached: still erased.
        std::vector<uint8_t> erased(256, 0xFF);
        std::fstream flash(FlashPath(), std::ios::in | std::ios::out | std::ios::binary);
        flash.seekp(4096);
        flash.write(reinterpret_cast<const char*>(erased.data()), std::streamsize(erased.size()));
    }
    std::string serial, path;
};

TEST_F(InterruptedUpdate, AWholeRunLeavesNothingToReport) {
    EXPECT_EQ(ZKR4FirmwareUpdateMark(serial), "");  // the run removed its mark
    ZKR4LastFirmwareRun run = InterruptedFirmwareUpdate(Info());
    EXPECT_EQ(run.verdict, ZKR4LastFirmwareRun::kWhole);
    EXPECT_EQ(run.bitfilePath, "");
    EXPECT_EQ(run.reason, "");
    // A run the process did not outlive whose flash is whole: marked, cut in
    // its verify (only protected) or before its lock (writable). The check
    // ends it as the run would have: locked, "done", no mark.
    struct Case {
        const char* name;
        uint32_t state;
        uint32_t flashStatus;
    };
    const Case cases[] = {
        {"cut after its lock", 4, 0x9C},
        {"cut in its verify", 4, 0x1C},
        {"cut before its lock", 3, 0x00},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Mark(path);
        SetFlashStatus(k.flashStatus);
        card.WriteRegister(kProgressState, k.state);
        run = InterruptedFirmwareUpdate(Info());
        EXPECT_EQ(run.verdict, ZKR4LastFirmwareRun::kWhole) << run.reason;
        EXPECT_EQ(run.reason, "");
        EXPECT_EQ(ZKR4FirmwareUpdateMark(serial), "");
        EXPECT_EQ(simtest::RegisterValue(card, kProgressState), 5u);
        EXPECT_EQ(simtest::RegisterValue(card, 58) & 0xFF, 0x9Cu);
    }
}

TEST_F(InterruptedUpdate, AFlashCutShortIsFoundByTheMarkOrTheProgressState) {
    const std::string model = ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G);
    const std::string gone = vyxtest::TempRoot() + "/moved away.bit";
    struct Case {
        const char* name;
        std::string mark;  // the bit file the mark names, or none
        uint32_t state;
        bool modelFile;
        ZKR4LastFirmwareRun::Verdict verdict;
        std::string offered;
        bool readable;
        std::string reason;  // a part of it
        mode_t modelMode = 0644;
    };
    const Case cases[] = {
        {"marked", path, 5, false, ZKR4LastFirmwareRun::kInterrupted, path, true, "Flash verification failed"},
        {"unfinished, no mark", "", 3, true, ZKR4LastFirmwareRun::kInterrupted, model, true,
         "Flash verification failed"},
        // Cut short whatever the file: its run is told, with the reason.
        {"marked, its bit file moved away", gone, 3, true, ZKR4LastFirmwareRun::kInterrupted, gone, false,
         "Cannot open bit file"},
        {"unfinished, no bit file", "", 0, false, ZKR4LastFirmwareRun::kInterrupted, model, false,
         "Cannot open bit file"},
        {"finished, no mark", "", 5, true, ZKR4LastFirmwareRun::kWhole, "", false, ""},
        // The group could have put it there: never offered to be flashed.
        {"unfinished, no mark, a bit file the group can write", "", 3, true, ZKR4LastFirmwareRun::kInterrupted, "",
         false, "not loading " + model + ": " + model + " is writable by its group (mode 0664)", 0664},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::remove(ZKR4FirmwareUpdateMarkPath(serial).c_str());
        std::remove(model.c_str());
        if (!k.mark.empty())
            Mark(k.mark);
        if (k.modelFile) {
            ASSERT_TRUE(vyxplatform::MakeFolders(ZKR4GetFirmwareFolderPath()));
            const std::vector<uint8_t> bytes = ReadFile(path);
            std::ofstream(model, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            ASSERT_EQ(chmod(model.c_str(), k.modelMode), 0);
        }
        CutShort();
        card.WriteRegister(kProgressState, k.state);
        const ZKR4LastFirmwareRun run = InterruptedFirmwareUpdate(Info());
        EXPECT_EQ(run.verdict, k.verdict) << run.reason;
        EXPECT_EQ(run.bitfilePath, k.offered);
        EXPECT_EQ(run.bitfileReadable, k.readable);
        EXPECT_NE(run.reason.find(k.reason), std::string::npos) << run.reason;
        if (k.verdict == ZKR4LastFirmwareRun::kInterrupted) {
            // Told again at the next start until the flash is whole.
            EXPECT_EQ(ZKR4FirmwareUpdateMark(serial), k.mark);
            EXPECT_NE(simtest::RegisterValue(card, kProgressState), 5u);
        }
    }
    // While another program holds the flash its run is under way: not cut short.
    Mark(path);
    const int holder = simtest::HoldFlashInChild(card.GetIndexNumber());
    ASSERT_GT(holder, 0);
    ZKR4LastFirmwareRun run = InterruptedFirmwareUpdate(Info());
    EXPECT_EQ(run.verdict, ZKR4LastFirmwareRun::kWhole);
    EXPECT_EQ(run.reason, "");
    EXPECT_EQ(ZKR4FirmwareUpdateMark(serial), path);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    // Installing the offered file again makes the flash whole and ends it.
    ASSERT_EQ(CZKR4FirmwareInstallerThread(Info(), path, false).ThreadRun(), VyxStatusSuccess);
    run = InterruptedFirmwareUpdate(Info());
    EXPECT_EQ(run.verdict, ZKR4LastFirmwareRun::kWhole);
    EXPECT_EQ(ZKR4FirmwareUpdateMark(serial), "");
}

// A program of the SDK that only verifies the flash leaves the progress
// state "verifying" and the flash locked: a finished run, never told as an
// interrupted one. A flash then unlike the model's file holds another design.
TEST_F(InterruptedUpdate, AVerifyOfItsOwnIsNoInterruptedUpdate) {
    const std::string model = ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G);
    const std::string other = Bitfile(DEVICE_ID_PELM3G, 7000, -1, "other.bit");
    struct Case {
        const char* name;
        std::string modelFile;  // what the firmware folder holds
        ZKR4LastFirmwareRun::Verdict verdict;
    };
    const Case cases[] = {
        {"the model's file", path, ZKR4LastFirmwareRun::kWhole},
        {"another file", other, ZKR4LastFirmwareRun::kOtherDesign},
    };
    ASSERT_TRUE(vyxplatform::MakeFolders(ZKR4GetFirmwareFolderPath()));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<uint8_t> bytes = ReadFile(k.modelFile);
        std::ofstream(model, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        {
            CZKR4Card sdk(card.GetIndexNumber());
            ASSERT_TRUE(sdk.VerifyMainFlash(path.c_str())) << sdk.GetFlashError();
        }
        ASSERT_EQ(simtest::RegisterValue(card, kProgressState), 4u);
        ZKR4LastFirmwareRun run = InterruptedFirmwareUpdate(Info());
        EXPECT_EQ(run.verdict, k.verdict) << run.reason;
        if (k.verdict == ZKR4LastFirmwareRun::kOtherDesign) {
            EXPECT_EQ(run.bitfilePath, model);
            EXPECT_TRUE(run.bitfileReadable);
        }
        // Told once: the next start finds the run done.
        EXPECT_EQ(simtest::RegisterValue(card, kProgressState), 5u);
        EXPECT_EQ(InterruptedFirmwareUpdate(Info()).verdict, ZKR4LastFirmwareRun::kWhole);
    }
    // Cut in its own verify (protected, not locked), the flash unlike the
    // file: that run was cut short.
    CutShort();
    SetFlashStatus(0x1C);
    card.WriteRegister(kProgressState, 4);
    EXPECT_EQ(InterruptedFirmwareUpdate(Info()).verdict, ZKR4LastFirmwareRun::kInterrupted);
}

// The firmware folder of the shared root, holding the model's bit file.
class FirmwareNeeded : public Installer {
protected:
    void Installed(const std::string& date, const std::string& time) {
        BITFILE_INFO_STRUCT info;
        std::memset(&info, 0, sizeof info);
        ASSERT_TRUE(card.DriverGetBitFileInformation(info));
        ZKR4CopyTextField(info.dateText, sizeof info.dateText, date.c_str());
        ZKR4CopyTextField(info.timeText, sizeof info.timeText, time.c_str());
        ASSERT_TRUE(card.DriverSetBitFileInformation(info));
    }
    void OnDisk(const std::string& date, const std::string& time) {
        simtest::BitfileFields f;
        f.design = simtest::DesignFieldFor(DEVICE_ID_PELM3G);
        f.date = date;
        f.time = time;
        std::string folder = ZKR4GetFirmwareFolderPath();
        ASSERT_TRUE(vyxplatform::MakeFolders(folder));
        std::vector<uint8_t> bytes = simtest::MakeBitfile(f);
        std::ofstream(ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

TEST_F(FirmwareNeeded, ComparesTheDatesAsText) {
    EXPECT_EQ(ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G),
              vyxplatform::MapFolder("/Library/Application Support/Vyx/Firmware/") +
                  ZKR4GetBitfileName(DEVICE_ID_PELM3G));
    struct Case {
        const char *installed, *installedTime, *file, *fileTime;
        int32_t result;
        const char* reason;
    } cases[] = {
        {"2026/12/01", "01:00:00", "2026/12/01", "23:59:59", 0, ""},
        {"2026/11/20", "08:00:00", "2026/12/01", "08:00:00", -1,
         "on-device firmware 2026/11/20 older than on-disk bitfile firmware 2026/12/01"},
        {"2027/01/02", "08:00:00", "2026/12/01", "08:00:00", 1,
         "on-device firmware 2027/01/02 newer than on-disk bitfile firmware 2026/12/01"},
        {"2013/5/1", "08:00:00", "2013/12/1", "08:00:00", 1,
         "on-device firmware 2013/5/1 newer than on-disk bitfile firmware 2013/12/1"},
    };
    for (const Case& k : cases) {
        Installed(k.installed, k.installedTime);
        OnDisk(k.file, k.fileTime);
        std::string reason = "stale";
        EXPECT_EQ(NeedsFirmwareUpdate(Info(), reason), k.result) << k.installed;
        EXPECT_EQ(reason, k.reason);
        EXPECT_EQ(NeedsFirmwareUpdate(Info()), k.result);
    }
}

TEST_F(FirmwareNeeded, FailuresGive999WithAReason) {
    std::string reason;
    EXPECT_EQ(NeedsFirmwareUpdate(Info(40), reason), 999);
    EXPECT_EQ(reason, "device 'Pelm3G - 0' not open");

    std::remove(ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G).c_str());
    EXPECT_EQ(NeedsFirmwareUpdate(Info(), reason), 999);
    EXPECT_EQ(reason, "Unable to open bitfile");

    // A model without a bit-file name looks for the folder itself.
    ZKR4DeviceInfo unnamed = Info();
    unnamed.deviceID = ZKR4DeviceID(0x12345678);
    EXPECT_EQ(ZKR4FirmwareBitfilePath(unnamed.deviceID), ZKR4GetFirmwareFolderPath() + "/");
    EXPECT_EQ(NeedsFirmwareUpdate(unnamed, reason), 999);
    EXPECT_FALSE(reason.empty());
}

// A later bit file that someone other than root or the user could have put
// or changed in the firmware folder is passed over, with a line naming its
// owner: the device is not flagged for an update.
TEST_F(FirmwareNeeded, ABitFileOthersCouldChangeIsPassedOver) {
    Installed("2026/11/20", "08:00:00");
    OnDisk("2026/12/01", "08:00:00");
    const std::string file = ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G);
    const std::string folder = ZKR4GetFirmwareFolderPath();
    const struct Case {
        const char* what;
        mode_t fileMode, folderMode;
        const char* why;  // the line's reason after "not loading <file>: "
    } cases[] = {
        {"the user's own", 0644, 0755, nullptr},
        {"a file the group can write", 0664, 0755, "{file} is writable by its group (mode 0664)"},
        {"a file everyone can write", 0646, 0755, "{file} is writable by everyone (mode 0646)"},
        {"a folder the group can write", 0644, 02775, "the folder {folder} is writable by its group (mode 2775)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        std::string why = c.why ? "not loading {file}: " + std::string(c.why)
                                : "on-device firmware 2026/11/20 older than on-disk bitfile firmware 2026/12/01";
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{file}", file}, {"{folder}", folder}})
            for (size_t at; (at = why.find(key)) != std::string::npos;)
                why.replace(at, key.size(), value);
        std::string reason;
        EXPECT_EQ(NeedsFirmwareUpdate(Info(), reason), c.why ? 999 : -1);
        EXPECT_EQ(reason, why);
        std::string passed;
        EXPECT_EQ(ZKR4FirmwareFilePassedOver(file, &passed), c.why != nullptr);
        EXPECT_EQ(passed, c.why ? reason : "");
    }
    chmod(folder.c_str(), 0755);
}

// Two users of a shared root made as docs/install.md says: a group member's
// firmware folder or bit file is passed over for the other user, naming
// its owner; the folder and file an installation makes as root are taken.
TEST_F(FirmwareNeeded, AGroupMembersBitFileIsNeverTakenForAnotherUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make another user's files";
    const unsigned member = 4503;
    const std::string saved = vyxplatform::SharedRoot();
    const std::string base = vyxtest::MakeTempFolder("firmwareroots");
    Installed("2026/11/20", "08:00:00");
    const struct Case {
        const char* what;
        bool memberFolders;  // Application Support and below made by the member, else by root
        bool memberFile;
        const char* owned;   // entry named as the member's, below the root
    } cases[] = {
        {"made by the installation", false, false, nullptr},
        {"the member's folders", true, false, "/Application Support"},
        {"the member's bit file in root's folders", false, true, "/Application Support/Vyx/Firmware/{bit}"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = base + "/" + std::to_string(++n);
        ASSERT_EQ(std::system(("install -d -m 3775 -g users '" + root + "'").c_str()), 0);
        setenv(vyxplatform::kSharedRootVariable, root.c_str(), 1);
        const std::string folder = ZKR4GetFirmwareFolderPath();
        ASSERT_EQ(std::system(("install -d -m 3775 -g users '" + root + "/Application Support' && install -d '" +
                               folder + "'").c_str()),
                  0);
        OnDisk("2026/12/01", "08:00:00");
        const std::string file = ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G);
        ASSERT_EQ(chmod(file.c_str(), 0644), 0);
        if (c.memberFolders) {
            for (const std::string& made : {root + "/Application Support", root + "/Application Support/Vyx", folder})
                ASSERT_EQ(chown(made.c_str(), member, 100), 0);
        }
        if (c.memberFile) {
            ASSERT_EQ(chown(file.c_str(), member, 100), 0);
        }
        std::string reason;
        EXPECT_EQ(NeedsFirmwareUpdate(Info(), reason), c.owned ? 999 : -1) << reason;
        if (c.owned) {
            std::string owned = root + c.owned;
            if (owned.find("{bit}") != std::string::npos)
                owned.replace(owned.find("{bit}"), 5, ZKR4GetBitfileName(DEVICE_ID_PELM3G));
            EXPECT_EQ(reason, "not loading " + file + ": " + owned + " belongs to uid 4503");
        }
    }
    setenv(vyxplatform::kSharedRootVariable, saved.c_str(), 1);
}

}  // namespace
