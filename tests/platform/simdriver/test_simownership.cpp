// Stream ownership by application code and process id, reference counting,
// release of owners whose process has died, default device per process.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

#include "simtestutil.h"

using namespace simtest;

namespace {

const uint32_t kAuto = 0x6175746F;  // "auto"
const uint32_t kLumo = 0x4C756D6F;

class OwnershipTest : public SimTest {
protected:
    // Both slots start at 7, so a call that fills in nothing can't pass for "no owner", which is 0
    // / 0. The second value is cut back to 32 signed bits, undoing the widening that Pid() does.
    std::pair<uint32_t, int32_t> Owner(io_connect_t c) {
        uint64_t out[2] = {7, 7};
        EXPECT_EQ(Scalar(c, kUserClientGetStreamingApplication, {}, out, 2), 0);
        return {static_cast<uint32_t>(out[0]), static_cast<int32_t>(out[1])};
    }
    // Widens with the sign: -1 becomes 0xFFFFFFFFFFFFFFFF, and the low 32 bits read back as -1.
    static uint64_t Pid(int32_t pid) { return static_cast<uint64_t>(static_cast<int64_t>(pid)); }
};

TEST_F(OwnershipTest, PlainAcquireAndRelease) {
    io_connect_t c = Open(0);
    int32_t me = getpid();
    EXPECT_EQ(Owner(c), std::make_pair(0u, 0));
    EXPECT_EQ(Scalar(c, kUserClientAcquireStream, {kLumo, Pid(me)}), 0);
    EXPECT_EQ(Owner(c), std::make_pair(kLumo, me));
    EXPECT_EQ(Scalar(c, kUserClientAcquireStream, {kLumo, Pid(me)}), 0);  // again: still ours
    // The process id matches but the code differs: an owner is the pair, so one process can't hold
    // the stream under two codes.
    EXPECT_EQ(Scalar(c, kUserClientAcquireStream, {kAuto, Pid(me)}), kIOReturnBusy);
    EXPECT_EQ(Scalar(c, kUserClientReleaseStream, {kAuto, Pid(me)}), kIOReturnNotPermitted);
    // One release is enough after two plain acquires, since these are not counted.
    EXPECT_EQ(Scalar(c, kUserClientReleaseStream, {kLumo, Pid(me)}), 0);
    EXPECT_EQ(Owner(c), std::make_pair(0u, 0));
    // Code 0 stands for "no owner", so it can't be claimed.
    EXPECT_EQ(Scalar(c, kUserClientAcquireStream, {0, Pid(me)}), kIOReturnBadArgument);
    // The other device is not affected.
    EXPECT_EQ(Owner(Open(1)), std::make_pair(0u, 0));
}

TEST_F(OwnershipTest, ReferenceCountedClaimsNeedAsManyReleases) {
    io_connect_t c = Open(0);
    int32_t me = getpid();
    EXPECT_EQ(Scalar(c, kUserClientAcquireStreamWithReference, {kLumo, Pid(me)}), 0);
    EXPECT_EQ(Scalar(c, kUserClientAcquireStreamWithReference, {kLumo, Pid(me)}), 0);
    EXPECT_EQ(Scalar(c, kUserClientAcquireStreamWithReference, {kAuto, 0}), kIOReturnBusy);
    // Two claims less one release leaves one, so the owner stays until the second release.
    EXPECT_EQ(Scalar(c, kUserClientReleaseStreamWithReference, {kLumo, Pid(me)}), 0);
    EXPECT_EQ(Owner(c), std::make_pair(kLumo, me));
    EXPECT_EQ(Scalar(c, kUserClientReleaseStreamWithReference, {kLumo, Pid(me)}), 0);
    EXPECT_EQ(Owner(c), std::make_pair(0u, 0));
}

TEST_F(OwnershipTest, SetStreamingApplicationOverridesAndZeroClears) {
    io_connect_t c = Open(0);
    EXPECT_EQ(Scalar(c, kUserClientAcquireStream, {kLumo, Pid(getpid())}), 0);
    // Acquiring with kAuto would answer busy here; setting replaces the owner without a release.
    EXPECT_EQ(Scalar(c, kUserClientSetStreamingApplication, {kAuto, 0}), 0);
    EXPECT_EQ(Owner(c), std::make_pair(kAuto, 0));
    EXPECT_EQ(Scalar(c, kUserClientSetStreamingApplication, {0, 0}), 0);
    EXPECT_EQ(Owner(c), std::make_pair(0u, 0));
    // Process id -1 travels sign-extended and comes back as -1.
    EXPECT_EQ(Scalar(c, kUserClientSetStreamingApplication, {0x80000001u, Pid(-1)}), 0);
    uint64_t out[2];
    // Read raw instead of through Owner(), whose 32-bit cast would hide a sign-extended code:
    // 0xFFFFFFFF80000001 in place of 0x80000001.
    EXPECT_EQ(Scalar(c, kUserClientGetStreamingApplication, {}, out, 2), 0);
    EXPECT_EQ(out[0], 0x80000001u);
    EXPECT_EQ(static_cast<int32_t>(out[1]), -1);
}

TEST_F(OwnershipTest, TwoProcessesSeeOneOwnerAndADeadOwnerIsReleased) {
    io_connect_t c = Open(0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        // The child claims through a connection of its own, not the one inherited across the fork.
        io_connect_t own = OpenIndex(0);
        bool ok = own && Scalar(own, kUserClientAcquireStreamWithReference, {kLumo, Pid(getpid())}) == 0;
        char byte = ok ? 1 : 0;
        (void)!write(pipeFds[1], &byte, 1);
        pause();  // holds the device until killed
        _exit(0);
    }
    // With the parent's write end still open, the read below would wait forever if the child died
    // before writing; closed, it returns 0 and the assertion fails.
    close(pipeFds[1]);
    char byte = 0;
    ASSERT_EQ(read(pipeFds[0], &byte, 1), 1);
    close(pipeFds[0]);
    ASSERT_EQ(byte, 1);
    // The child's claim is visible here and keeps others out.
    EXPECT_EQ(Owner(c), std::make_pair(kLumo, static_cast<int32_t>(child)));
    EXPECT_EQ(Scalar(c, kUserClientAcquireStream, {kAuto, Pid(getpid())}), kIOReturnBusy);

    kill(child, SIGKILL);
    int status = 0;
    // A killed process keeps its id until it is reaped, so the owner is queried only after this
    // wait.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Nobody released the child's counted claim; its death alone has ended it.
    EXPECT_EQ(Owner(c), std::make_pair(0u, 0));
    EXPECT_EQ(Scalar(c, kUserClientAcquireStream, {kAuto, Pid(getpid())}), 0);
}

TEST_F(OwnershipTest, AProcessHasOneDefaultDevice) {
    io_connect_t a = Open(0), b = Open(1);
    int32_t me = getpid();
    // Starts as neither 0 nor 1, so an answer that was never written shows up.
    uint64_t flag = 9;
    EXPECT_EQ(Scalar(a, kUserClientIsDefaultDeviceForPID, {Pid(me)}, &flag, 1), 0);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(Scalar(a, kUserClientSetDefaultDeviceForPID, {Pid(me)}), 0);
    EXPECT_EQ(Scalar(a, kUserClientIsDefaultDeviceForPID, {Pid(me)}, &flag, 1), 0);
    EXPECT_EQ(flag, 1u);
    // Making b the default takes the role away from a, with no call that clears a first.
    EXPECT_EQ(Scalar(b, kUserClientSetDefaultDeviceForPID, {Pid(me)}), 0);
    EXPECT_EQ(Scalar(a, kUserClientIsDefaultDeviceForPID, {Pid(me)}, &flag, 1), 0);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(Scalar(b, kUserClientIsDefaultDeviceForPID, {Pid(me)}, &flag, 1), 0);
    EXPECT_EQ(flag, 1u);
    // The default belongs to the process id asked about, not to the caller: b is the default for
    // this process, yet not for another id.
    EXPECT_EQ(Scalar(b, kUserClientIsDefaultDeviceForPID, {Pid(me + 100000)}, &flag, 1), 0);
    EXPECT_EQ(flag, 0u);
}

TEST_F(OwnershipTest, AQueryDuringChangesAnswersAWholeOwner) {
    io_connect_t c = Open(0);
    const int32_t me = getpid();
    // Each answer is a state that was set: the code with its own process id,
    // or no owner at all, never a code of one setting with the pid of another.
    const std::set<std::pair<uint32_t, int32_t>> states = {{0u, 0}, {kAuto, me}, {kLumo, -1}};
    std::atomic<bool> done{false};
    std::thread setter([&] {
        for (int round = 0; round < 200000; ++round) {
            Scalar(c, kUserClientSetStreamingApplication, {kAuto, Pid(me)});
            // Code 0 must drop the process id as well: an answer of 0 with this pid is not among
            // the allowed states.
            Scalar(c, kUserClientSetStreamingApplication, {0, Pid(me)});
            Scalar(c, kUserClientSetStreamingApplication, {kLumo, Pid(-1)});
            // Matches the owner just set, so every round ends with no owner, which the last check
            // relies on.
            Scalar(c, kUserClientReleaseStream, {kLumo, Pid(-1)});
        }
        done = true;
    });
    std::set<std::pair<uint32_t, int32_t>> seen;
    long queries = 0;
    // Runs until the setter is done, and for at least 1000 queries even if it finishes early.
    while (!done || queries < 1000) {
        const std::pair<uint32_t, int32_t> owner = Owner(c);
        ++queries;
        if (!states.count(owner)) {
            ADD_FAILURE() << "answer 0x" << std::hex << owner.first << std::dec << " / " << owner.second;
            // Leaves the loop rather than the test, because the thread must still be joined:
            // destroying a joinable std::thread ends the program.
            break;
        }
        seen.insert(owner);
    }
    setter.join();
    EXPECT_TRUE(seen.count({0u, 0}));
    EXPECT_EQ(Owner(c), std::make_pair(0u, 0));
}

}  // namespace
