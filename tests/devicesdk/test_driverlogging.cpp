// The failed-request line: its exact format, which requests write it, and
// the per-selector mask. An object that was never opened has no connection,
// so every request on it fails with the preset code 5.
#include <gtest/gtest.h>

#include "vyxtestenv.h"

#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

#include "driverlogcapture.h"
#include "zkr4macdriverinterface.h"

namespace {

// Builds the instance text the log lines are expected to hold: always 16 hex digits padded with
// zeros, whatever the pointer size.
std::string Instance(const void* p) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "0x%016" PRIx64, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)));
    return buf;
}

class DriverLogging : public ::testing::Test {
protected:
    // The mask is static and so shared by every object in the process. Setting all its bits again
    // keeps one test's mask from silencing lines in the next.
    void TearDown() override { CZKR4MacDriverInterface::SetDebugLogging(~uint64_t(0)); }
    // Declared before the device, so the capture is in place for the device's whole lifetime.
    DriverLogCapture capture;
    CZKR4MacDriverInterface device;
};

TEST_F(DriverLogging, FailedRequestsWriteOneLineInTheirFormat) {
    AUTOCIRCULATE_DATA ac;
    std::memset(&ac, 0, sizeof ac);
    uint32_t word = 0;
    int32_t pid = 0;
    uint32_t buffer[4] = {};
    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    char inc[128], exc[128];
    struct Case {
        const char* operation;
        // Each call is reduced to a success flag. GetDriverVersion returns a number, so it is
        // compared with 0, and the cast on its null argument picks the overload that logs.
        std::function<bool()> call;
        std::string suffix;  // after the connection part
        // Only GetTime clears this flag: its line has the instance but no connection part.
        bool withConnection;
    } cases[] = {
        {"WriteRegister", [&] { return device.WriteRegister(10340, 1); }, " -- reg=10340, val=0x00000001", true},
        {"GetDriverVersion", [&] { return device.GetDriverVersion(static_cast<NumVersion*>(nullptr)) != 0; }, "", true},
        {"DmaTransfer", [&] { return device.DmaTransfer(1, true, 3, buffer, 0, 16); }, "", true},
        {"DmaTransfer", [&] { return device.DmaTransfer(1, true, 3, buffer, 0, 16, 2, 8, 8, true); }, "", true},
        {"WaitForInterrupt", [&] { return device.WaitForInterrupt(eOutput1, 10); }, "", true},
        {"WaitForChangeEvent", [&] { return device.WaitForChangeEvent(10); }, "", true},
        {"GetInterruptCount", [&] { return device.GetInterruptCount(eInput1, &word); }, "", true},
        {"GetTime", [&] { return device.GetTime(&word, &word); }, "", false},
        {"AcquireStreamForApplication", [&] { return device.AcquireStreamForApplication(0x6175746F, 1); }, "", true},
        {"ReleaseStreamForApplication", [&] { return device.ReleaseStreamForApplication(0x6175746F, 1); }, "", true},
        {"SetStreamingApplication", [&] { return device.SetStreamingApplication(0, 0); }, "", true},
        {"GetStreamingApplication", [&] { return device.GetStreamingApplication(&word, &pid); }, "", true},
        {"SetDefaultDeviceForPID", [&] { return device.SetDefaultDeviceForPID(1); }, "", true},
        {"AcquireStreamForApplicationWithReference",
         [&] { return device.AcquireStreamForApplicationWithReference(1, 1); }, "", true},
        {"ReleaseStreamForApplicationWithReference",
         [&] { return device.ReleaseStreamForApplicationWithReference(1, 1); }, "", true},
        {"StartDriver", [&] { return device.StartDriver(1); }, "", true},
        {"LockFormat", [&] { return device.LockFormat(); }, "", true},
        {"SetAVSyncPattern", [&] { return device.SetAVSyncPattern(buffer, 1); }, "", true},
        {"TriggerAVSync", [&] { return device.TriggerAVSync(ZKR4CROSSPOINT_INPUT1, 1); }, "", true},
        {"RestoreHardwareProcampRegisters", [&] { return device.RestoreHardwareProcampRegisters(); }, "", true},
        {"DriverSetBitFileInformation", [&] { return device.DriverSetBitFileInformation(info); }, "", true},
        {"DriverGetBitFileInformation", [&] { return device.DriverGetBitFileInformation(info); }, "", true},
        {"SetDebugFilterStrings", [&] { return device.SetDebugFilterStrings("a", "b"); }, "", true},
        {"GetDebugFilterStrings", [&] { return device.GetDebugFilterStrings(inc, exc); }, "", true},
        {"SystemControl", [&] { return device.SystemControl(buffer, 0); }, "", true},
        {"SystemStatus", [&] { return device.SystemStatus(buffer, 0); }, "", true},
        {"KernelLog", [&] { return device.KernelLog(buffer, 16); }, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Lines from the previous case must go first, or the count of exactly one below would
        // fail.
        capture.Clear();
        EXPECT_FALSE(c.call());
        // For the WriteRegister case the line ends in ", con=0x00000000 -- reg=10340,
        // val=0x00000001": the register number is in decimal and the value in hex. Note the two
        // spaces before "instance", which the comparison also checks.
        std::string expect = DriverLogCapture::Head("ERROR", c.operation) + "kernResult=0x00000005  instance=" +
                             Instance(&device) + (c.withConnection ? ", con=0x00000000" : "") + c.suffix;
        auto lines = capture.Errors();
        // Asserted rather than expected, because the next line reads the first element.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], expect);
    }
    (void)ac;
}

TEST_F(DriverLogging, SilentFailures) {
    // The outputs start with non-zero values, so a later zero proves that the failed call wrote
    // it.
    uint32_t value = 77;
    uint32_t code = 9;
    int32_t pid = 9;
    AUTOCIRCULATE_DATA ac;
    std::memset(&ac, 0, sizeof ac);
    ac.eCommand = eStartAutoCirc;

    EXPECT_FALSE(device.ReadRegister(50, &value));
    // A failed read clears the caller's value instead of leaving the old one, so zero alone
    // doesn't tell a failure from a register that holds zero.
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(device.IsDefaultDeviceForPID(1));
    EXPECT_FALSE(device.AutoCirculate(ac));
    // A null buffer fails without a line, while the same request with a real buffer and a failing
    // connection does log one.
    EXPECT_FALSE(device.SystemControl(nullptr, 1));
    EXPECT_FALSE(device.SystemStatus(nullptr, 1));
    // This overload takes a plain 32-bit number and stays silent, unlike the one that takes a
    // NumVersion pointer.
    EXPECT_FALSE(device.GetDriverVersion(&value));
    // This check has to stay ahead of the calls below: GetStreamingApplication and
    // GetInterruptCount do write a line when they fail.
    EXPECT_TRUE(capture.Errors().empty());

    // Outputs are written even when no request was made.
    EXPECT_FALSE(device.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(pid, 0);
    value = 5;
    EXPECT_FALSE(device.GetInterruptCount(eOutput1, &value));
    EXPECT_EQ(value, 0u);
}

TEST_F(DriverLogging, TheMaskSilencesSelectorsOneByOne) {
    // Only bit 32 enables the kernel log's line.
    CZKR4MacDriverInterface::SetDebugLogging(uint64_t(1) << 32);
    // Both requests still fail as before. The mask changes only whether the line is written, never
    // the result.
    EXPECT_FALSE(device.LockFormat());
    EXPECT_FALSE(device.WriteRegister(1, 1));
    EXPECT_TRUE(capture.Errors().empty());
    EXPECT_FALSE(device.KernelLog(nullptr, 0));
    EXPECT_EQ(capture.Errors().size(), 1u);

    // The opposite mask: every bit is set except bit 6, which belongs to SetStreamingApplication.
    // GetStreamingApplication still logs, so the setter and the getter have separate bits.
    CZKR4MacDriverInterface::SetDebugLogging(~(uint64_t(1) << 6));
    capture.Clear();
    EXPECT_FALSE(device.SetStreamingApplication(0, 0));
    EXPECT_TRUE(capture.Errors().empty());
    EXPECT_FALSE(device.GetStreamingApplication(nullptr, nullptr));
    EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST(DriverLogText, KernelReturnCodeTexts) {
    // Codes without a text, including 0 and the preset 5, give an empty string. EXPECT_STREQ tells
    // that from a null pointer, so callers can append the result without a check.
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0xE00002D6, "I/O Timeout"},  {0xE00002D7, "device offline"},
        {0xE00002BC, "general error"}, {0xE00002F0, "data was not found"},
        {0xE00002E9, "the device is not working properly!"},
        {0xE00002CB, ""},             {0xE00002DC, ""},
        {0, ""},                      {5, ""},
        {0xE00002F1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(GetKernErrStr(static_cast<int32_t>(c.code)), c.text);
    }
    // The code is negative as a signed number but prints as eight hex digits, and a known text
    // follows after one space.
    EXPECT_EQ(ZKR4KernResultPart(static_cast<int32_t>(0xE00002D6)), "kernResult=0xe00002d6 I/O Timeout");
    // The connection is padded to eight digits, so 0x1234 prints as 0x00001234.
    EXPECT_EQ(ZKR4ConnectionPart(0x1234), ", con=0x00001234");
}

#if defined(ZKR4_DIALVO)
// Dialvo's copy writes its lines to standard error, one per line; its
// debug lines only with the debug switch (VYX_DEBUG) on.
TEST(DriverLogDefaultSink, DialvoWritesToStandardError) {
    // Unset, empty and "0" all keep the debug line off, while "1" and "yes" turn it on.
    struct Case {
        const char* debug;  // VYX_DEBUG, or unset
        bool shown;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debug ? c.debug : "(unset)");
        const vyxtest::ScopedEnv debug("VYX_DEBUG", c.debug);
        testing::internal::CaptureStderr();
        ZKR4WriteDriverLine("ERROR", "Probe", "body text");
        ZKR4WriteDriverDebugLine("Probe", "debug text");
        // Pushes out anything still buffered before the captured text is collected.
        std::fflush(stderr);
        const std::string text = testing::internal::GetCapturedStderr();
        // Comparing the whole text also proves that nothing else was written. The error line is
        // there in every case; only the debug line depends on the switch.
        EXPECT_EQ(text, DriverLogCapture::Head("ERROR", "Probe") + "body text\n" +
                            (c.shown ? DriverLogCapture::Head("DEBUG", "Probe") + "debug text\n" : std::string()));
    }
}
#endif

}  // namespace
