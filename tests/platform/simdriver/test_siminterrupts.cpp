// Vertical interrupts at the programmed frame rate (fields when interlaced),
// waits and their time-outs, interrupt counts, change events, driver time,
// and the one time line a device keeps across clocks and processes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "simtestutil.h"
#include "vyxtestenv.h"
#include "zkr4enums.h"

using namespace simtest;

namespace {

class InterruptTest : public SimTest {
protected:
    void UseSteppedClock() { vyxsim::SetClock(&mClock); }

    uint64_t Wait(io_connect_t c, uint32_t kind, uint32_t timeoutMs) {
        uint64_t occurred = 7;
        EXPECT_EQ(Scalar(c, kUserClientWaitForInterrupt, {kind, timeoutMs}, &occurred, 1), 0);
        return occurred;
    }
    // Waits that succeed during one second of the clock.
    uint32_t WaitsInOneSecond(io_connect_t c, uint32_t kind) {
        vyxsim::Clock& clock = vyxsim::CurrentClock();
        uint64_t end = clock.NowNs() + 1000000000ull;
        uint32_t n = 0;
        while (clock.NowNs() < end)
            if (Wait(c, kind, 100) && clock.NowNs() <= end)
                n++;
        return n;
    }
    uint32_t Count(io_connect_t c, uint32_t kind) {
        uint64_t out = 0;
        EXPECT_EQ(Scalar(c, kUserClientGetInterruptCount, {kind}, &out, 1), 0);
        return static_cast<uint32_t>(out);
    }

    vyxsim::SteppedClock mClock;
};

TEST_F(InterruptTest, VerticalWaitsFollowTheProgrammedRate) {
    UseSteppedClock();
    io_connect_t c = Open(0);
    struct Case {
        uint32_t globalControl;
        uint32_t progressivePicture;
        uint32_t low, high;  // interrupts per second
    } cases[] = {
        {Progressive1080(4), 1, 29, 30},    // 1080p 29.97
        {Progressive1080(1), 1, 60, 60},    // 1080p 60
        {Progressive1080(5), 1, 25, 25},    // 1080p 25
        {(5u << 7) | 5 | (1u << 22), 1, 15, 15},  // 2K 15 (rate code 13)
        {4, 0, 59, 60},                     // 1080i 29.97: one per field
        {(3u << 7) | 5, 0, 50, 50},         // 625i 25: one per field
    };
    for (const Case& k : cases) {
        ASSERT_EQ(Write(c, kVRegProgressivePicture, k.progressivePicture), 0);
        ASSERT_EQ(Write(c, 0, k.globalControl), 0);
        uint32_t n = WaitsInOneSecond(c, eOutput1);
        EXPECT_GE(n, k.low) << std::hex << k.globalControl;
        EXPECT_LE(n, k.high) << std::hex << k.globalControl;
    }
}

TEST_F(InterruptTest, AWaitAtTheSlowestRateFitsInOneFrameTimeOut) {
    UseSteppedClock();
    io_connect_t c = Open(0);
    ASSERT_EQ(Write(c, kVRegProgressivePicture, 1), 0);
    ASSERT_EQ(Write(c, 0, (5u << 7) | 5 | (1u << 22)), 0);  // 15 fps
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(Wait(c, eOutput1, 100), 1u) << i;
}

TEST_F(InterruptTest, CountsAdvanceWithTheClock) {
    UseSteppedClock();
    io_connect_t c = Open(0);
    ASSERT_EQ(Write(c, kVRegProgressivePicture, 1), 0);
    ASSERT_EQ(Write(c, 0, Progressive1080(4)), 0);
    uint32_t before = Count(c, eOutput1);
    uint32_t inputBefore = Count(c, eInput1);
    mClock.Advance(10000000000ull);  // ten seconds
    uint32_t frames = Count(c, eOutput1) - before;  // 299.7 frames in ten seconds
    EXPECT_GE(frames, 299u);
    EXPECT_LE(frames, 300u);
    // Input 1 of sim0 carries 1080i 29.97: about 599-600 fields in ten seconds.
    uint32_t fields = Count(c, eInput1) - inputBefore;
    EXPECT_GE(fields, 599u);
    EXPECT_LE(fields, 600u);
}

TEST_F(InterruptTest, KindsTheDeviceLacksTimeOut) {
    UseSteppedClock();
    io_connect_t fenwy = Open(1);  // two channels, two inputs, input 2 without signal
    for (uint32_t kind : {static_cast<uint32_t>(eInput3), static_cast<uint32_t>(eOutput3),
                          static_cast<uint32_t>(eInput2), static_cast<uint32_t>(eUart1Tx)}) {
        uint64_t start = mClock.NowNs();
        EXPECT_EQ(Wait(fenwy, kind, 40), 0u) << kind;
        EXPECT_EQ(mClock.NowNs() - start, 40000000u) << kind;
        EXPECT_EQ(Count(fenwy, kind), 0u) << kind;
    }
    uint64_t occurred = 0;
    EXPECT_EQ(Scalar(fenwy, kUserClientWaitForInterrupt, {41, 10}, &occurred, 1), kIOReturnBadArgument);
    EXPECT_EQ(Scalar(fenwy, kUserClientGetInterruptCount, {41}, &occurred, 1), kIOReturnBadArgument);
}

TEST_F(InterruptTest, RegisterWritesRaiseChangeEvents) {
    io_connect_t c = Open(0);
    io_connect_t writer = OpenIndex(0);
    ASSERT_NE(writer, 0u);
    std::thread t([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Write(writer, 500, 1);
    });
    uint64_t occurred = 0;
    EXPECT_EQ(Scalar(c, kUserClientWaitForChangeEvent, {10000}, &occurred, 1), 0);
    t.join();
    IOServiceClose(writer);
    EXPECT_EQ(occurred, 1u);
    EXPECT_GE(Count(c, eChangeEvent), 1u);

    UseSteppedClock();
    EXPECT_EQ(Scalar(c, kUserClientWaitForChangeEvent, {25}, &occurred, 1), 0);
    EXPECT_EQ(occurred, 0u);
}

TEST_F(InterruptTest, DriverTimeFollowsTheClock) {
    UseSteppedClock();
    io_connect_t c = Open(0);
    uint64_t t0[2], t1[2];
    ASSERT_EQ(Scalar(c, kUserClientGetTime, {}, t0, 2), 0);
    mClock.Advance(5000000000ull);
    ASSERT_EQ(Scalar(c, kUserClientGetTime, {}, t1, 2), 0);
    uint64_t a = (t0[0] << 32) | t0[1], b = (t1[0] << 32) | t1[1];
    EXPECT_EQ(b - a, 50000000u);  // 100 ns units
}

uint64_t SystemMonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

TEST_F(InterruptTest, ASteppedClockStartsAtTheSystemClock) {
    const uint64_t before = SystemMonotonicNs();
    vyxsim::SteppedClock stepped;
    const uint64_t after = SystemMonotonicNs();
    EXPECT_GE(stepped.NowNs(), before);
    EXPECT_LE(stepped.NowNs(), after);
}

// A device left far ahead on a stepped clock, by this process or by one that
// has ended, goes on from its frame count on the system clock.
TEST_F(InterruptTest, ADeviceLeftOnASteppedClockGoesOnOnTheSystemClock) {
    const uint64_t kAhead = 1000000ull * 1000000000ull;  // eleven days
    const uint32_t kFramesAhead = 29970000;              // at 29.97 frames a second
    struct Case {
        const char* name;
        bool inChild;
    } cases[] = {{"this process", false}, {"a process that ended", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vyxsim::SetClock(nullptr);
        io_connect_t c = Open(0);
        ASSERT_NE(c, 0u);
        auto runAhead = [&] {
            vyxsim::SteppedClock stepped;
            vyxsim::SetClock(&stepped);
            io_connect_t own = OpenIndex(0);
            bool ok = own && Write(own, kVRegProgressivePicture, 1) == 0 && Write(own, 0, Progressive1080(4)) == 0;
            uint64_t before = 0, after = 0;
            ok = ok && Scalar(own, kUserClientGetInterruptCount, {uint64_t(eOutput1)}, &before, 1) == 0;
            stepped.Advance(kAhead);
            ok = ok && Scalar(own, kUserClientGetInterruptCount, {uint64_t(eOutput1)}, &after, 1) == 0 &&
                 after - before >= kFramesAhead;
            if (own)
                IOServiceClose(own);
            vyxsim::SetClock(nullptr);
            return ok;
        };
        if (k.inChild)
            ASSERT_EQ(vyxtest::RunInChild([&] { return runAhead() ? 0 : 1; }), 0);
        else
            ASSERT_TRUE(runAhead());
        const uint32_t ahead = Count(c, eOutput1);
        EXPECT_GE(ahead, kFramesAhead) << "the frame count goes on from where it stood";
        EXPECT_EQ(Wait(c, eOutput1, 30000), 1u) << "vertical interrupts come on the system clock";
        EXPECT_GT(Count(c, eOutput1), ahead);
        SetUp();
    }
}

// While the process of a device's stepped clock runs, another process is
// refused the device and told why.
TEST_F(InterruptTest, ADeviceOnAnotherProcesssSteppedClockIsRefused) {
    UseSteppedClock();
    io_connect_t c = Open(0);
    ASSERT_NE(c, 0u);
    ASSERT_EQ(Write(c, 0, Progressive1080(4)), 0);
    mClock.Advance(1000000000ull);
    EXPECT_EQ(vyxtest::RunInChild([] {
                  vyxsim::SetClock(nullptr);
                  io_connect_t other = OpenIndex(0);
                  uint64_t count = 0;
                  return other && Scalar(other, kUserClientGetInterruptCount, {uint64_t(eOutput1)}, &count, 1) ==
                                      kIOReturnNotPermitted
                             ? 0
                             : 1;
              }),
              0);
    const CommandRun run = RunCommand(std::string(ZKR4SIM_PATH) + " frame sim0 1 /dev/null 2>&1");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("device 'sim0' runs on the stepped clock of process " + std::to_string(getpid())),
              std::string::npos)
        << run.output;
    // This process goes on on its clock.
    const uint32_t before = Count(c, eOutput1);
    EXPECT_EQ(Wait(c, eOutput1, 100), 1u);
    EXPECT_EQ(Count(c, eOutput1), before + 1);
}

TEST_F(InterruptTest, RealClockVerticalWaitsAt2997ComeAboutThirtyTimesASecond) {
    io_connect_t c = Open(0);
    ASSERT_EQ(Write(c, kVRegProgressivePicture, 1), 0);
    ASSERT_EQ(Write(c, 0, Progressive1080(4)), 0);
    uint32_t n = WaitsInOneSecond(c, eOutput1);
    EXPECT_GE(n, 8u);  // generous: a loaded machine wakes waiters late and misses frames
    EXPECT_LE(n, 31u);
}

// Waits until the process sleeps (in the wait it was started into); false if
// it has not after a minute.
bool WaitUntilAsleep(pid_t pid) {
    const std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
    for (int i = 0; i < 60000; i++) {
        std::string stat;
        if (FILE* f = std::fopen(statPath.c_str(), "r")) {
            char buffer[512] = {0};
            stat.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, f));
            std::fclose(f);
        }
        const size_t name = stat.rfind(')');  // the state follows the command's name
        if (name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S')
            return true;
        usleep(1000);
    }
    return false;
}

// Waits for a child to end, killing it if it has not after the limit: its
// exit status, or -1 when it had to be killed.
int ReapWithin(pid_t pid, int limitMs) {
    for (int i = 0; i < limitMs; i++) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
        usleep(1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// A process killed while it waits on a device holds nothing that stops
// another from writing a register, however it waited.
TEST_F(InterruptTest, AWaiterKilledInItsWaitLeavesTheDeviceUsable) {
    struct Way {
        const char* name;
        uint32_t selector;
        std::vector<uint64_t> in;
    } ways[] = {
        {"change event interrupt", kUserClientWaitForInterrupt, {uint64_t(eChangeEvent), 60000}},
        {"UART receive interrupt", kUserClientWaitForInterrupt, {uint64_t(eUart1Rx), 60000}},
        {"DMA interrupt", kUserClientWaitForInterrupt, {uint64_t(eDMA1), 60000}},
        {"change event", kUserClientWaitForChangeEvent, {60000}},
    };
    io_connect_t c = Open(0);
    ASSERT_NE(c, 0u);
    for (int round = 0; round < 300; round++) {
        const Way& way = ways[round % (sizeof ways / sizeof ways[0])];
        SCOPED_TRACE(std::string(way.name) + ", round " + std::to_string(round));
        const pid_t waiter = fork();
        ASSERT_GE(waiter, 0);
        if (waiter == 0) {
            io_connect_t own = OpenIndex(0);
            uint64_t occurred = 0;
            _exit(own && Scalar(own, way.selector, way.in, &occurred, 1) == 0 ? 0 : 1);
        }
        const bool asleep = WaitUntilAsleep(waiter);
        kill(waiter, SIGKILL);
        waitpid(waiter, nullptr, 0);
        ASSERT_TRUE(asleep) << "the waiter never began its wait";
        // A writer that hangs is killed: a second is far more than a write takes.
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0)
            _exit(Write(c, 500, static_cast<uint32_t>(round)) == 0 ? 0 : 1);
        ASSERT_EQ(ReapWithin(writer, 1000), 0) << "a register write after the waiter was killed hung";
    }
    EXPECT_EQ(Read(c, 500), 299u);
}

}  // namespace
