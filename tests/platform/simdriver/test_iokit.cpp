// The IOKit stand-in over the simulated driver: matching, iteration, open and
// close, call checking, memory maps, plug and unplug, notifications, hooks.
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "simtestutil.h"
#include "vyxiokittest.h"
#include "vyxplatform.h"
#include "vyxsimdriver.h"
#include "vyxtestenv.h"

using namespace simtest;

namespace {

// Lists the serials of the matching services in iterator order, releasing every service and the
// iterator. It checks with EXPECT because ASSERT needs a function that returns void.
std::vector<std::string> ServiceNames(const char* className) {
    std::vector<std::string> names;
    io_iterator_t it = 0;
    // The matching call consumes the dictionary, so it is not released here.
    EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(className), &it), 0);
    while (io_service_t s = IOIteratorNext(it)) {
        char name[128];
        EXPECT_EQ(VyxIOKitGetServiceSerial(s, name), 0);
        names.push_back(name);
        EXPECT_EQ(IOObjectRelease(s), 0);
    }
    EXPECT_EQ(IOObjectRelease(it), 0);
    return names;
}

// Adds nothing to the fixture but gives these tests a suite name of their own.
class IOKitTest : public SimTest {};

TEST_F(IOKitTest, DefaultDevicesAreTwoFamiliesInServiceOrder) {
    EXPECT_EQ(ServiceNames(kZKR4DriverServiceClassName), (std::vector<std::string>{"sim0", "sim1"}));
    EXPECT_TRUE(ServiceNames("SomeOtherDriver").empty());
    io_connect_t a = Open(0), b = Open(1);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(Read(a, 50), 0x10478300u);  // Tulq4K
    EXPECT_EQ(Read(b, 50), 0x10294700u);  // Pelm3G
    // Index 2 is one past the last default device. OpenIndex then gives 0, which Open does not
    // record for closing.
    EXPECT_EQ(Open(2), 0u);
}

// A FIFO, a link to /dev/zero or a huge sparse file in the device list's
// place is neither waited on nor read: the default devices are installed,
// the thing is kept as simdevices.conf.bad and a line says so.
TEST_F(IOKitTest, DeviceListThatIsNoListIsSetAside) {
    const std::string path = vyxsim::ConfigPath();
    // The list's folder may not exist yet, and each case below needs it to put something at the
    // path. The part before the last slash is the folder.
    ASSERT_TRUE(vyxplatform::MakeFolders(path.substr(0, path.rfind('/')), 0755));
    const struct Case {
        const char* what;
        std::function<bool()> make;
        // The file type the set-aside entry must still have, which shows that the thing itself was
        // renamed and not copied or replaced.
        mode_t kind;
    } cases[] = {
        {"a FIFO", [&] { return vyxtest::MakeFifo(path); }, S_IFIFO},
        {"a link to /dev/zero", [&] { return symlink("/dev/zero", path.c_str()) == 0; }, S_IFLNK},
        {"a sparse file of 10 GB",
         [&] {
             const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
             // The ll suffix matters, as 10 << 30 does not fit in an int. Extending an empty file
             // this way gives it the size without writing data.
             const bool made = fd >= 0 && ftruncate(fd, 10ll << 30) == 0;
             if (fd >= 0) close(fd);
             return made;
         },
         S_IFREG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        std::vector<vyxsim::InstalledDevice> devices;
        testing::internal::CaptureStderr();
        // Run under a time limit because a plain open of a FIFO waits for a writer and /dev/zero
        // never ends. ReleaseFifo is handed over for the case where the call is stuck on the FIFO.
        EXPECT_TRUE(vyxtest::ReturnsWithin([&] { devices = vyxsim::InstalledDevices(false); }, 60,
                                           [&] { vyxtest::ReleaseFifo(path); }));
        // Ends the capture before the first ASSERT after it, so a failure there cannot leave
        // standard error captured for later tests.
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_EQ(devices.size(), 2u);
        EXPECT_EQ(devices[0].serial, "sim0");
        EXPECT_EQ(devices[1].serial, "sim1");
        struct stat st {};
        // Falling back to the defaults must not write a new list: nothing is left at the path.
        EXPECT_NE(lstat(path.c_str(), &st), 0);
        // lstat looks at the entry itself. With stat the link case would report the type of
        // /dev/zero instead of a link.
        ASSERT_EQ(lstat((path + ".bad").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
        EXPECT_NE(told.find("\"" + path + "\""), std::string::npos) << told;
        EXPECT_NE(told.find("\"" + path + ".bad\""), std::string::npos) << told;
        // Clears both names so that the next case can create its own entry at the path.
        unlink((path + ".bad").c_str());
        unlink(path.c_str());
    }
}

TEST_F(IOKitTest, DriverAnswersInterfaceVersionNine) {
    io_connect_t c = Open(0);
    uint64_t out[2] = {0, 0};
    ASSERT_EQ(Scalar(c, kUserClientGetDriverVersion, {}, out, 2), 0);
    EXPECT_EQ(out[0], 9u);
    EXPECT_NE(out[1], 0u);
}

TEST_F(IOKitTest, ClosedAndUnknownHandlesFail) {
    // Uses OpenIndex rather than the fixture's Open, since this test closes the connection itself
    // and TearDown would otherwise close it a second time.
    io_connect_t c = OpenIndex(0);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(IOServiceClose(c), 0);
    uint32_t v = 0;
    EXPECT_EQ(Read(c, 50, 0xFFFFFFFF, &v), kIOReturnNotOpen);
    EXPECT_EQ(IOServiceClose(c), kIOReturnBadArgument);
    EXPECT_EQ(Read(0, 50, 0xFFFFFFFF, &v), kIOReturnNotOpen);
    EXPECT_EQ(IOObjectRelease(0x7fffffff), kIOReturnBadArgument);
}

TEST_F(IOKitTest, CallsWithWrongCountsOrSizesAreRefused) {
    io_connect_t c = Open(0);
    uint64_t out[2];
    // Each row breaks one thing about a call: the number of inputs, the room for outputs or the
    // selector. The selector count itself serves as the first number that is not a selector.
    struct Case {
        uint32_t selector;
        std::vector<uint64_t> in;
        uint32_t outCount;
    } cases[] = {
        {kUserClientReadRegister, {50}, 1},           // too few inputs
        {kUserClientReadRegister, {50, 1, 2}, 1},     // too many
        {kUserClientReadRegister, {50, 0xFFFFFFFF}, 0},  // no room for the output
        {kUserClientWriteRegister, {10000, 1}, 0},
        {kUserClientGetTime, {}, 1},
        {kUserClientNumSelectors, {}, 0},             // no such selector
    };
    // A row with outCount 0 passes a null output, and Scalar then passes a null count as well.
    for (const Case& k : cases)
        EXPECT_NE(Scalar(c, k.selector, k.in, k.outCount ? out : nullptr, k.outCount), 0) << k.selector;
    // A structure of the wrong size.
    char block[255] = {0};
    size_t outSize = 0;
    EXPECT_EQ(IOConnectCallStructMethod(c, kUserClientSetDebugFilterStrings, block, sizeof block, nullptr, &outSize),
              kIOReturnBadArgument);
}

TEST_F(IOKitTest, MapsRegistersFrameMemoryAndFlash) {
    io_connect_t c = Open(0);
    mach_vm_address_t address = 0;
    mach_vm_size_t size = 0;
    ASSERT_EQ(IOConnectMapMemory(c, kZKR4MemoryRegisters, mach_task_self(), &address, &size, kIOMapAnywhere), 0);
    ASSERT_GT(size, 50u * 4);
    // Written through the driver call and read back through the mapping, so both must reach the
    // same register storage. The mapping is indexed in 32-bit words, which puts register 200 at
    // byte 800.
    ASSERT_EQ(Write(c, 200, 0x12345678), 0);
    EXPECT_EQ(reinterpret_cast<volatile uint32_t*>(address)[200], 0x12345678u);

    ASSERT_EQ(IOConnectMapMemory(c, kZKR4MemoryFrameBuffers, mach_task_self(), &address, &size, kIOMapAnywhere), 0);
    // 111 frames of 8 MiB are 888 MiB, or 931135488 bytes.
    EXPECT_EQ(size, 111ull * 8 * 1024 * 1024);  // Tulq4K frame memory
    ASSERT_EQ(IOConnectMapMemory(c, kZKR4MemoryFlash, mach_task_self(), &address, &size, kIOMapAnywhere), 0);
    EXPECT_GT(size, 256u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(address)[12], 0x01);  // bit-file header prefix

    // An unknown memory type must fail and also set size to 0. The variable still held the flash
    // size from the call before, so a 0 shows that it was written.
    EXPECT_NE(IOConnectMapMemory(c, 3, mach_task_self(), &address, &size, kIOMapAnywhere), 0);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(IOConnectUnmapMemory(c, kZKR4MemoryFlash, mach_task_self(), address), 0);
}

// The connection stays open throughout. While the device is unplugged a register read reports
// offline, and after it is plugged in again the same connection works without being reopened.
TEST_F(IOKitTest, UnpluggedDeviceGoesOfflineAndLeavesTheServiceList) {
    io_connect_t c = Open(0);
    ASSERT_NE(c, 0u);
    std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(false);
    devices[0].plugged = false;
    ASSERT_TRUE(vyxsim::SaveInstalledDevices(devices, nullptr));
    uint32_t v = 0;
    EXPECT_EQ(Read(c, 50, 0xFFFFFFFF, &v), kIOReturnOffline);
    EXPECT_EQ(ServiceNames(kZKR4DriverServiceClassName), (std::vector<std::string>{"sim1"}));
    devices[0].plugged = true;
    ASSERT_TRUE(vyxsim::SaveInstalledDevices(devices, nullptr));
    EXPECT_EQ(Read(c, 50, 0xFFFFFFFF, &v), 0);
}

// Collects the serials a notification delivers. The callback runs the iterator to its end, which
// in IOKit is also what arms the notification for the next event. The test calls it by hand once
// to take in the devices already present.
struct Seen {
    std::vector<std::string> names;
    static void Callback(void* refCon, io_iterator_t it) {
        Seen* seen = static_cast<Seen*>(refCon);
        while (io_service_t s = IOIteratorNext(it)) {
            char name[128];
            VyxIOKitGetServiceSerial(s, name);
            seen->names.push_back(name);
            IOObjectRelease(s);
        }
    }
};

TEST_F(IOKitTest, NotificationsReportArrivalAndRemoval) {
    // Make the configuration file exist so that its folder is watched.
    ASSERT_TRUE(vyxsim::SaveInstalledDevices(vyxsim::InstalledDevices(false), nullptr));
    IONotificationPortRef port = IONotificationPortCreate(kIOMasterPortDefault);
    ASSERT_NE(port, nullptr);
    Seen arrived, gone;
    io_iterator_t first = 0, terminated = 0;
    ASSERT_EQ(IOServiceAddMatchingNotification(port, kIOFirstMatchNotification,
                                               IOServiceMatching(kZKR4DriverServiceClassName), Seen::Callback,
                                               &arrived, &first),
              0);
    Seen::Callback(&arrived, first);  // the devices present now
    ASSERT_EQ(IOServiceAddMatchingNotification(port, kIOTerminatedNotification,
                                               IOServiceMatching(kZKR4DriverServiceClassName), Seen::Callback,
                                               &gone, &terminated),
              0);
    EXPECT_EQ(arrived.names, (std::vector<std::string>{"sim0", "sim1"}));

    std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(false);
    vyxsim::InstalledDevice extra;
    extra.serial = "sim7";
    extra.deviceID = 0x10518400;
    devices.push_back(extra);
    // One save makes both changes, the arrival of sim7 and the removal of sim1, so a single
    // dispatch has one event for each of the two notifications and returns 2.
    devices[1].plugged = false;
    ASSERT_TRUE(vyxsim::SaveInstalledDevices(devices, nullptr));

    fd_set fds;
    FD_ZERO(&fds);
    int fd = IONotificationPortGetFileDescriptor(port);
    ASSERT_GE(fd, 0);
    FD_SET(fd, &fds);
    // The wait ends after five seconds, so a missing event fails the test instead of hanging it.
    timeval tv = {5, 0};
    EXPECT_EQ(select(fd + 1, &fds, nullptr, nullptr, &tv), 1);
    EXPECT_EQ(IONotificationPortDispatch(port), 2);
    EXPECT_EQ(arrived.names, (std::vector<std::string>{"sim0", "sim1", "sim7"}));
    EXPECT_EQ(gone.names, (std::vector<std::string>{"sim1"}));
    EXPECT_EQ(IONotificationPortDispatch(port), 0);  // nothing new
    IONotificationPortDestroy(port);
    IOObjectRelease(first);
    IOObjectRelease(terminated);
}

// The change counter a port hands out grows after every change of the list,
// made here or by another process, and the change is then on the port's
// descriptor already; reading the list changes nothing.
TEST_F(IOKitTest, DeviceListChangesRaiseThePortsChangeCounter) {
    ASSERT_TRUE(vyxsim::SaveInstalledDevices(vyxsim::InstalledDevices(false), nullptr));
    IONotificationPortRef port = IONotificationPortCreate(kIOMasterPortDefault);
    ASSERT_NE(port, nullptr);
    const uint64_t* counter = VyxIONotificationPortChangeCounter(port);
    ASSERT_NE(counter, nullptr);
    // The port hands out the address of the simulator's own counter, not a copy, so a value read
    // through it is always current.
    EXPECT_EQ(counter, vyxsim::DeviceListChangeCounter());
    EXPECT_EQ(VyxIONotificationPortChangeCounter(nullptr), nullptr);
    const int fd = IONotificationPortGetFileDescriptor(port);
    // An atomic load, because the counter may be raised by another process while this one reads
    // it. The zkr4sim run below does just that.
    auto count = [&] { return __atomic_load_n(counter, __ATOMIC_ACQUIRE); };
    auto pending = [&] {
        pollfd p = {fd, POLLIN, 0};
        // With a timeout of 0 poll only looks and does not wait. A true result right after a save
        // means the event was there by the time the save returned.
        return poll(&p, 1, 0) == 1;
    };
    const uint64_t before = count();
    // Matching services and reading the list are the two kinds of access that must leave the
    // counter alone.
    ServiceNames(kZKR4DriverServiceClassName);
    vyxsim::InstalledDevices(false);
    EXPECT_EQ(count(), before);

    std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(false);
    devices[1].plugged = false;
    ASSERT_TRUE(vyxsim::SaveInstalledDevices(devices, nullptr));
    EXPECT_EQ(count(), before + 1);
    EXPECT_TRUE(pending());
    // Each dispatch drains the descriptor, so the next pending check can only be answered by the
    // next change.
    IONotificationPortDispatch(port);
    EXPECT_FALSE(pending());

    // The tool runs as a process of its own, which makes this the change from outside. Its output
    // is dropped and its exit status is checked, so a failed run is not mistaken for a missed
    // change.
    const std::string plug = std::string(ZKR4SIM_PATH) + " plug sim1 >/dev/null 2>&1";
    const int status = std::system(plug.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(count(), before + 2);
    EXPECT_TRUE(pending());
    IONotificationPortDispatch(port);

    // Deleting the list counts as a change like any other, the third since the first reading.
    vyxsim::RemoveDeviceList();
    EXPECT_EQ(count(), before + 3);
    EXPECT_TRUE(pending());
    IONotificationPortDestroy(port);
}

// Returning false lets the call go on to the driver. Returning true ends it with the hook's result
// and outputs.
bool AnswerVersionEight(void*, const VyxIOKitCall& call, kern_return_t* result) {
    if (call.selector != kUserClientGetDriverVersion)
        return false;
    // Fills two outputs without looking at the count, so callers of this selector must leave room
    // for two while the hook is set, as the test below does.
    call.output[0] = 8;
    call.output[1] = 0;
    *result = 0;
    return true;
}

TEST_F(IOKitTest, HooksAnswerCallsAndCountersCountThem) {
    io_connect_t c = Open(0);
    // Reset after the open, so that the counts cover just the calls made from here on.
    VyxIOKitResetCounts();
    VyxIOKitSetCallHook(AnswerVersionEight, nullptr);
    uint64_t out[2] = {0, 0};
    EXPECT_EQ(Scalar(c, kUserClientGetDriverVersion, {}, out, 2), 0);
    EXPECT_EQ(out[0], 8u);
    EXPECT_EQ(Read(c, 50), 0x10478300u);  // passed through
    VyxIOKitSetCallHook(nullptr, nullptr);
    // A call answered by the hook is counted just like one passed through to the driver.
    EXPECT_EQ(VyxIOKitCallCount(kUserClientGetDriverVersion), 1u);
    EXPECT_EQ(VyxIOKitCallCount(kUserClientReadRegister), 1u);

    // Starts at 7 so that the 0 must come from the call.
    uint32_t busy = 7;
    EXPECT_EQ(IOKitGetBusyState(kIOMasterPortDefault, &busy), 0);
    EXPECT_EQ(busy, 0u);
    // The first argument becomes the busy state and the third the result of waiting for quiet.
    // Both stay until set again, which is why the test puts them back to 0.
    VyxIOKitSetBusState(1, 0, kIOReturnTimeout);
    EXPECT_EQ(IOKitGetBusyState(kIOMasterPortDefault, &busy), 0);
    EXPECT_EQ(busy, 1u);
    mach_timespec_t wait = {2, 0};
    EXPECT_EQ(IOKitWaitQuiet(kIOMasterPortDefault, &wait), kIOReturnTimeout);
    VyxIOKitSetBusState(0, 0, 0);
    EXPECT_EQ(IOKitWaitQuiet(kIOMasterPortDefault, &wait), 0);

    mach_port_t master = 0;
    VyxIOKitSetMasterPortResult(kIOReturnNoResources);
    EXPECT_EQ(IOMasterPort(MACH_PORT_NULL, &master), kIOReturnNoResources);
    // Restores the normal result, so this call and those of later tests get a port again.
    VyxIOKitSetMasterPortResult(0);
    EXPECT_EQ(IOMasterPort(MACH_PORT_NULL, &master), 0);
    EXPECT_NE(master, 0u);
}

}  // namespace
