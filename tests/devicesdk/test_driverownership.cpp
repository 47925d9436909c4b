// Stream ownership and the default device, seen from two processes.
#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "simdevices.h"
#include "vyxtestenv.h"
#include "zkr4macdriverinterface.h"

namespace {

const uint32_t kAuto = 0x6175746F;  // "auto"
const uint32_t kLumo = 0x6C756D6F;  // "lumo"

// The claim is held by the simulated driver for the device, not by the interface object, so it can
// outlast a test. The fixture therefore clears it both before and after each test.
class DriverOwnership : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::InstallDefaultDevices();
        ASSERT_TRUE(device.Open(0));
        // Code 0 with process 0 means no streaming application. This gives the claims below a free
        // device to start from.
        device.SetStreamingApplication(0, 0);
    }
    void TearDown() override { device.SetStreamingApplication(0, 0); }
    CZKR4MacDriverInterface device;
};

TEST_F(DriverOwnership, AnotherProcessSeesTheRegisterAndTheOwner) {
    // The child writes a register and claims the device, then waits until
    // the parent has looked, holding the claim while alive.
    int toParent[2], toChild[2];
    // Two pipes make a handshake: the child reports on toParent, then blocks on toChild. Without
    // the second pipe the child could exit, and its claim be released, before the parent has
    // looked.
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t child = fork();
    if (child == 0) {
        CZKR4MacDriverInterface dev;
        int rc = 0;
        if (!dev.Open(0) || !dev.WriteRegister(10920, 0xC0FFEE) ||
            !dev.AcquireStreamForApplicationWithReference(kLumo, getpid()))
            rc = 1;
        // The verdict travels as one byte because a gtest failure recorded in the forked child
        // would not reach the parent's results.
        char c = rc ? 'n' : 'y';
        (void)!write(toParent[1], &c, 1);
        (void)!read(toChild[0], &c, 1);
        // _exit skips the destructors, exit handlers and stdio flushing that the fork copied from
        // the test process.
        _exit(rc);
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    // The byte is sent after the write and the claim, so a 'y' means both are in place before the
    // parent reads them.
    ASSERT_EQ(c, 'y');

    uint32_t value = 0;
    ASSERT_TRUE(device.ReadRegister(10920, &value));
    EXPECT_EQ(value, 0xC0FFEEu);
    uint32_t code = 0;
    int32_t pid = 0;
    ASSERT_TRUE(device.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, kLumo);
    EXPECT_EQ(pid, child);
    // Held by a live process: this process cannot take it.
    EXPECT_FALSE(device.AcquireStreamForApplicationWithReference(kAuto, getpid()));

    // The byte's value does not matter; its arrival ends the child's read and lets it exit.
    c = 'x';
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
}

TEST_F(DriverOwnership, AClaimOfADeadProcessIsReleased) {
    pid_t childPid = 0;
    // The child claims the stream and ends without releasing it, so the query below meets a claim
    // whose process no longer exists.
    int rc = vyxtest::RunInChild([&] {
        CZKR4MacDriverInterface dev;
        return dev.Open(0) && dev.AcquireStreamForApplicationWithReference(kLumo, getpid()) ? 0 : 1;
    });
    ASSERT_EQ(rc, 0);
    (void)childPid;
    // Presets of 1 differ from the expected zeros, so a query that left its outputs unwritten
    // would fail here.
    uint32_t code = 1;
    int32_t pid = 1;
    ASSERT_TRUE(device.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(pid, 0);
    EXPECT_TRUE(device.AcquireStreamForApplicationWithReference(kAuto, getpid()));
    EXPECT_TRUE(device.ReleaseStreamForApplicationWithReference(kAuto, getpid()));
}

TEST_F(DriverOwnership, AcquireReleaseAndQuery) {
    ASSERT_TRUE(device.AcquireStreamForApplication(kAuto, getpid()));
    uint32_t code = 0;
    int32_t pid = 0;
    ASSERT_TRUE(device.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, kAuto);
    EXPECT_EQ(pid, getpid());
    // The release names the same code and process as the claim it ends.
    ASSERT_TRUE(device.ReleaseStreamForApplication(kAuto, getpid()));
    ASSERT_TRUE(device.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, 0u);

    // The claim of device 0 says nothing about device 1.
    CZKR4MacDriverInterface other;
    ASSERT_TRUE(other.Open(1));
    ASSERT_TRUE(device.AcquireStreamForApplicationWithReference(kAuto, getpid()));
    ASSERT_TRUE(other.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, 0u);
    ASSERT_TRUE(device.ReleaseStreamForApplicationWithReference(kAuto, getpid()));

    // Clearing with code 0 and process 0 leaves no streaming application.
    ASSERT_TRUE(device.SetStreamingApplication(kAuto, getpid()));
    ASSERT_TRUE(device.SetStreamingApplication(0, 0));
    ASSERT_TRUE(device.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(pid, 0);
}

TEST_F(DriverOwnership, DefaultDeviceIsPerProcess) {
    CZKR4MacDriverInterface other;
    ASSERT_TRUE(other.Open(1));
    ASSERT_TRUE(other.SetDefaultDeviceForPID(getpid()));
    EXPECT_TRUE(other.IsDefaultDeviceForPID(getpid()));
    EXPECT_FALSE(device.IsDefaultDeviceForPID(getpid()));
    // The child runs under another process ID, so the default set for the parent must not show
    // there, although both open device 1.
    int rc = vyxtest::RunInChild([] {
        CZKR4MacDriverInterface dev;
        return dev.Open(1) && !dev.IsDefaultDeviceForPID(getpid()) ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(device.SetDefaultDeviceForPID(getpid()));
    EXPECT_TRUE(device.IsDefaultDeviceForPID(getpid()));
}

}  // namespace
