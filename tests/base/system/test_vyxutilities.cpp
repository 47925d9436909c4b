/*
 * Checks the small system helpers one by one: clocks and sleeps, atomic operations, process
 * lookup, disk space and the logging timers. Results are compared with an independent source where
 * there is one, such as getpid or python3's statvfs, and otherwise with bounds that hold on a
 * loaded machine. The tests pass no data to each other, but some change process-wide state: the
 * DISPLAY variable, the logging flag and captured stdout.
 */
#include "vyxatomic.h"
#include "vyxdiskstatus.h"
#include "vyxlog.h"
#include "vyxprocess.h"
#include "vyxsystemtime.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(Time, CounterFrequencyAndDerivedClocks) {
    // One count is one nanosecond, hence the divisors of 1000000 for milliseconds and 1000 for
    // microseconds below.
    EXPECT_EQ(VyxTime::GetSystemFrequency(), 1000000000u);
    const uint64_t counter = VyxTime::GetSystemCounter();
    const int64_t ms = VyxTime::GetSystemTime();
    // The counter is read first, so the later clock can only be equal or ahead. A counter of
    // 5999999 means at least 5 ms, as the division drops the rest.
    EXPECT_GE(ms, static_cast<int64_t>(counter / 1000000));
    EXPECT_GE(VyxTime::GetSystemMicroseconds(), counter / 1000);
    uint64_t last = VyxTime::GetSystemMilliseconds();
    for (int i = 0; i < 100000; ++i) {
        const uint64_t now = VyxTime::GetSystemMilliseconds();
        // Equal readings are fine, since many calls fall in the same millisecond; a step backwards
        // is not.
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(Time, SleepsAtLeastTheTimeAsked) {
    const uint64_t start = VyxTime::GetSystemMicroseconds();
    VyxTime::Sleep(10);
    // Only the lower bound is checked, because the scheduler may wake the thread any amount later.
    EXPECT_GE(VyxTime::GetSystemMicroseconds() - start, 10000u);
    const uint64_t start2 = VyxTime::GetSystemMicroseconds();
    VyxTime::SleepInMicroseconds(1500);
    EXPECT_GE(VyxTime::GetSystemMicroseconds() - start2, 1500u);
    VyxTime::Sleep(-5);  // returns
    VyxTime::SleepInMicroseconds(-5);
}

TEST(Atomic, ReadModifyWriteForms) {
    int32_t s = 41;
    // Increment and Decrement return the new value, while Exchange further down returns the old
    // one.
    EXPECT_EQ(VyxAtomic::Increment(&s), 42);
    EXPECT_EQ(s, 42);
    s = 0;
    EXPECT_EQ(VyxAtomic::Decrement(&s), -1);
    uint32_t u = 0;
    // Unsigned 0 wraps to the largest value, and the next Increment brings it back to 0.
    EXPECT_EQ(VyxAtomic::Decrement(&u), 0xFFFFFFFFu);
    EXPECT_EQ(VyxAtomic::Increment(&u), 0u);
    int32_t top = INT32_MAX;
    EXPECT_EQ(VyxAtomic::Increment(&top), INT32_MIN);  // wraps

    int32_t es = 3;
    EXPECT_EQ(VyxAtomic::Exchange(&es, 5), 3);
    EXPECT_EQ(es, 5);
    uint32_t eu = 3;
    EXPECT_EQ(VyxAtomic::Exchange(&eu, 5u), 3u);
    EXPECT_EQ(eu, 5u);
    int a = 3, b = 5;
    void* p = &a;
    EXPECT_EQ(VyxAtomic::Exchange(&p, &b), &a);
    EXPECT_EQ(p, &b);
}

TEST(Atomic, ConcurrentIncrementsAreNotLost) {
    volatile uint32_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads of 100000 steps must give exactly 400000. A plain ++ could read the
            // same value in two threads and lose a step.
            for (int i = 0; i < 100000; ++i) VyxAtomic::Increment(&counter);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 400000u);
}

TEST(Process, IdsAndLiveness) {
    VyxProcess process;  // owns an implementation; the operations are static
    EXPECT_EQ(VyxProcess::GetPid(), static_cast<uint64_t>(getpid()));
    EXPECT_TRUE(VyxProcess::IsValid(VyxProcess::GetPid()));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit leaves without running exit handlers or flushing stdio buffers copied from the test
    // process, so the child adds nothing to its output.
    if (child == 0) _exit(0);
    int status = 0;
    // Until it is reaped, an exited child remains as a zombie that still holds its pid, and the
    // check below would depend on that.
    waitpid(child, &status, 0);
    // A reaped child, the process group and "every process" are not a process.
    for (uint64_t id : {static_cast<uint64_t>(child), uint64_t{0}, uint64_t{0xFFFFFFFF}, uint64_t{0x80000000}})
        EXPECT_FALSE(VyxProcess::IsValid(id)) << id;
    EXPECT_FALSE(VyxProcess::Activate(VyxProcess::GetPid()));
    // No display to bring a window forward on.
    unsetenv("DISPLAY");
    EXPECT_FALSE(VyxProcess::Activate("Dialvo"));
    EXPECT_FALSE(VyxProcess::Activate(static_cast<const char*>(nullptr)));
}

// The file system's own figures, from python3's statvfs.
bool PythonDiskFigures(const std::string& path, double* freeBytes, double* totalBytes) {
    // f_bavail counts the blocks open to unprivileged users, and both block counts are in units of
    // f_frsize. The path sits in single quotes for the shell, so it must not contain one.
    const std::string cmd = "python3 -c \"import os,sys; s=os.statvfs(sys.argv[1]); "
                            "print(s.f_bavail*s.f_frsize, s.f_blocks*s.f_frsize)\" '" + path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    // Both numbers must parse; if python3 is missing, nothing is printed and the result is false.
    const bool ok = std::fscanf(p, "%lf %lf", freeBytes, totalBytes) == 2;
    pclose(p);
    return ok;
}

TEST(DiskStatus, FiguresInEachUnit) {
    const std::string folder = vyxtest::MakeTempFolder("disk");
    double freeSpace = -1, totalSpace = -1;
    EXPECT_FALSE(VyxDiskStatus::GetFreeAndTotalSpace((folder + "/missing").c_str(), freeSpace, totalSpace,
                                                     VyxDiskStatusUnitBytes));
    // A failed call leaves both outputs as they were, here the -1 set before it.
    EXPECT_EQ(freeSpace, -1);
    EXPECT_EQ(totalSpace, -1);
    EXPECT_FALSE(VyxDiskStatus::GetFreeAndTotalSpace(nullptr, freeSpace, totalSpace, VyxDiskStatusUnitBytes));

    double pyFree = 0, pyTotal = 0;
    ASSERT_TRUE(PythonDiskFigures(folder, &pyFree, &pyTotal));
    // Units are decimal, so unit 1 divides by 1000 and not 1024. Unit 9 is no listed unit and is
    // treated like 3.
    struct Case { int unit; double divisor; } cases[] = {{0, 1}, {1, 1e3}, {2, 1e6}, {3, 1e9}, {9, 1e9}};
    for (const Case& c : cases) {
        ASSERT_TRUE(VyxDiskStatus::GetFreeAndTotalSpace(folder.c_str(), freeSpace, totalSpace,
                                                        static_cast<VyxDiskStatusUnitType>(c.unit)));
        // The total is compared exactly, but free space only by range, since other programs may
        // change it between the two readings.
        EXPECT_DOUBLE_EQ(totalSpace, pyTotal / c.divisor) << c.unit;
        EXPECT_LE(freeSpace, totalSpace);
        EXPECT_GE(freeSpace, 0);
    }
}

TEST(Log, ConstructionMarksLoggingInitialised) {
    // The flag is static and may be set already, so it is cleared first. It stays true after the
    // log object is destroyed.
    VyxLog::bInitialized = false;
    { VyxLog log; }
    EXPECT_TRUE(VyxLog::bInitialized);
    VyxLog again;
    EXPECT_TRUE(VyxLog::bInitialized);
}

long long NumberAfter(const std::string& line, const std::string& prefix) {
    // rfind from position 0 can match only at the start of the line. "dma = 12" with prefix "dma =
    // " yields 12; text without digits makes stoll throw.
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    return std::stoll(line.substr(prefix.size()));
}

TEST(TimeLog, PrintsNamedDeltas) {
    VyxTimeLog dma("dma");
    testing::internal::CaptureStdout();
    dma.PrintDelta(false);
    dma.PrintDelta("read", true);
    dma.PrintReset();
    std::string out = testing::internal::GetCapturedStdout();
    // a and b end the first and second lines, so everything after b has to be the reset line.
    const size_t a = out.find('\n'), b = out.find('\n', a + 1);
    ASSERT_NE(b, std::string::npos) << out;
    EXPECT_GE(NumberAfter(out.substr(0, a), "dma = "), 0);
    EXPECT_GE(NumberAfter(out.substr(a + 1, b - a - 1), "dma-read = "), 0);
    EXPECT_EQ(out.substr(b + 1), "dma - Reset\n");

    const std::string longName(100, 'n');
    VyxTimeLog named(longName.c_str());
    testing::internal::CaptureStdout();
    named.PrintReset();
    // Names are cut to 63 characters, so 100 letters print as the first 63.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), longName.substr(0, 63) + " - Reset\n");

    testing::internal::CaptureStdout();
    dma.PrintDeltaIf(false, "DMA", true);
    // A false condition prints nothing at all, not even an empty line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    dma.PrintDeltaIf(true, "DMA", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("dma-DMA = ", 0), 0u);

    VyxTimeLog unnamed;
    testing::internal::CaptureStdout();
    unnamed.PrintDelta(true);
    // Without a name the line begins directly with the separator.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(" = ", 0), 0u);
}

TEST(TimeLog, RestartMovesTheStart) {
    VyxTimeLog watch("w");
    VyxTime::Sleep(20);
    const int32_t first = watch.GetDelta(false);
    // Deltas are in microseconds: a 20 ms sleep gives at least 20000.
    EXPECT_GE(first, 20000);
    const int32_t second = watch.GetDelta(true);
    // The first call did not restart the timer, so this delta still contains the sleep. Its true
    // argument restarts the timer after the reading.
    EXPECT_GE(second, first);
    const int32_t third = watch.GetDelta(true);
    EXPECT_LT(third, second);  // measured from the restart
}

}  // namespace
