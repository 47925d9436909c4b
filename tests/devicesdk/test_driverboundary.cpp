// What each request puts on the user-client boundary: selectors, scalars in
// their order and widths, structures and the caller's records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driverlogcapture.h"
#include "iokitcalls.h"
#include "simdevices.h"
#include "zkr4macdriverinterface.h"

namespace {

// Fields of the packed records may be misaligned: read them by value.
template <typename T>
T Value(T v) {
    // EXPECT_EQ binds its arguments by reference, and a reference to a packed member may be
    // misaligned. The parameter is an aligned copy, so the comparison works on that.
    return v;
}

// The form in which a pointer appears among the 64-bit scalars. Going through uintptr_t keeps the
// widening unsigned, so an address with its top bit set gains no sign bits.
uint64_t Addr(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// Each test gets a freshly opened device on index 0. The ASSERT in SetUp is fatal, so a device
// that does not open ends the test before its body runs. Tests create their IOKitCalls recorder
// after that, which keeps the requests of Open out of their counts.
class DriverBoundary : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::InstallDefaultDevices();
        ASSERT_TRUE(device.Open(0));
    }
    CZKR4MacDriverInterface device;
};

TEST_F(DriverBoundary, ScalarRequestsCarryTheirArgumentsInOrder) {
    // 1024 words are 4096 bytes, the length that the DMA read and the kernel log case pass. Most
    // cases use the buffer just for its address.
    uint32_t buffer[1024];
    struct Case {
        const char* what;
        std::function<void()> call;
        uint32_t selector;
        // Compared as a whole vector, so a missing or extra scalar fails as surely as a wrong one.
        // The trailing 4 of the register calls appears in neither vector: it stays on the caller's
        // side. The DMA direction arrives inverted as the last scalar: true (read) is sent as 0,
        // false (write) as 1.
        std::vector<uint64_t> input;
    } cases[] = {
        {"register read sends register and mask", [&] { uint32_t v; device.ReadRegister(10950, &v, 0xF0, 4); },
         kUserClientReadRegister, {10950, 0xF0}},
        {"register write sends register, value, mask", [&] { device.WriteRegister(10950, 3, 0xF0, 4); },
         kUserClientWriteRegister, {10950, 3, 0xF0}},
        {"DMA read", [&] { device.DmaTransfer(1, true, 3, buffer, 0, 4096); }, kUserClientDmaTransfer,
         {1, Addr(buffer), 3, 0, 4096, 0}},
        {"DMA write", [&] { device.DmaTransfer(2, false, 1, buffer, 64, 128); }, kUserClientDmaTransfer,
         {2, Addr(buffer), 1, 64, 128, 1}},
        {"negative process id is sign-extended",
         [&] { device.ReleaseStreamForApplication(0x6175746F, -1); }, kUserClientReleaseStream,
         {0x6175746F, 0xFFFFFFFFFFFFFFFFull}},
        {"top-bit code is zero-extended", [&] { device.SetStreamingApplication(0x80000001, 7); },
         kUserClientSetStreamingApplication, {0x80000001, 7}},
        {"clearing the streaming application", [&] { device.SetStreamingApplication(0, 0); },
         kUserClientSetStreamingApplication, {0, 0}},
        {"wait for interrupt", [&] { device.WaitForInterrupt(eInput2, 1); }, kUserClientWaitForInterrupt, {3, 1}},
        {"change-event kind waits for a change event", [&] { device.WaitForInterrupt(eChangeEvent, 2); },
         kUserClientWaitForChangeEvent, {2}},
        {"interrupt count", [&] { uint32_t c; device.GetInterruptCount(eOutput8, &c); },
         kUserClientGetInterruptCount, {40}},
        {"default device", [&] { device.SetDefaultDeviceForPID(-2); }, kUserClientSetDefaultDeviceForPID,
         {0xFFFFFFFFFFFFFFFEull}},
        {"start driver", [&] { device.StartDriver(2); }, kUserClientStartDriver, {2}},
        {"AV sync pattern", [&] { device.SetAVSyncPattern(buffer, 9); }, kUserClientSetAVSyncPattern,
         {Addr(buffer), 9}},
        {"AV sync trigger", [&] { device.TriggerAVSync(ZKR4CROSSPOINT_INPUT2, 5); }, kUserClientTriggerAVSync,
         {3, 5}},
        {"kernel log", [&] { device.KernelLog(buffer, 4096); }, kUserClientKernelLog, {Addr(buffer), 4096}},
        {"system status with any code", [&] { device.SystemStatus(buffer, 1); }, kUserClientSystemStatus,
         {Addr(buffer), 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each row, so the count of one below covers this row's request and not
        // those of earlier rows.
        IOKitCalls calls;
        // The result is dropped on purpose: the row checks what was sent, whether or not the
        // driver accepts it.
        c.call();
        auto sent = calls.Calls(c.selector);
        // Fatal because sent[0] is read next. It also ends the whole test, so the rows after a
        // failing one do not run.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].input, c.input);
    }
}

// The two calls treat a nonzero code differently: SystemControl refuses it before any request goes
// out, while SystemStatus sends it and then returns false.
TEST_F(DriverBoundary, SystemControlSendsOnlyCodeZero) {
    IOKitCalls calls;
    uint32_t data[4] = {};
    EXPECT_FALSE(device.SystemControl(data, 1));
    EXPECT_TRUE(calls.Calls(kUserClientSystemControl).empty());
    device.SystemControl(data, 0);
    EXPECT_EQ(calls.Calls(kUserClientSystemControl).size(), 1u);
    // System status with another code makes the call and still fails.
    EXPECT_FALSE(device.SystemStatus(data, 1));
}

TEST_F(DriverBoundary, SegmentedDmaStructure) {
    // A hook that returns false leaves the call to the driver, so the request is recorded and
    // still carried out.
    IOKitCalls calls([](const VyxIOKitCall&, kern_return_t*) { return false; });
    // Large enough for the strided host side: three segments of 3333 bytes, 4000 apart, end at 2 *
    // 4000 + 3333 = 11333.
    std::vector<uint8_t> buffer(20000);
    device.DmaTransfer(3, false, 7, reinterpret_cast<uint32_t*>(buffer.data()), 64, 10000, 3, 4000, 8192, true);
    auto sent = calls.Calls(kUserClientDmaTransferSegmented);
    ASSERT_EQ(sent.size(), 1u);
    // Checked before the memcpy below, which reads sizeof s bytes out of this vector.
    ASSERT_EQ(sent[0].inputStruct.size(), 48u);
    ZKR4SegmentedDMA s;
    std::memcpy(&s, sent[0].inputStruct.data(), sizeof s);
    EXPECT_EQ(s.engine, 3u);
    EXPECT_EQ(s.reserved, 0u);
    EXPECT_EQ(Value(s.hostBuffer), Addr(buffer.data()));
    EXPECT_EQ(s.totalByteCount, 10000u);
    EXPECT_EQ(s.frameNumber, 7u);
    EXPECT_EQ(s.cardOffset, 64u);
    EXPECT_EQ(s.numSegments, 3u);
    // 10000 / 3 rounded down. Three segments cover 9999 bytes, while totalByteCount above still
    // carries the full 10000.
    EXPECT_EQ(s.bytesPerSegment, 3333u);
    EXPECT_EQ(s.hostPitch, 4000u);
    EXPECT_EQ(s.cardPitch, 8192u);
    // Same inversion as in the plain DMA request: false as the second argument, a write, becomes 1
    // here.
    EXPECT_EQ(s.toDevice, 1u);
}

// Both filters travel in one 256-byte block, include text in the first 128 bytes and exclude text
// in the last 128. The first half of the test checks padding and truncation, the second a round
// trip through the driver.
TEST_F(DriverBoundary, DebugFilterBlock) {
    IOKitCalls calls;
    std::string exclude(200, 'x');
    // A repeating alphabet instead of one letter, so that text copied from or to a slightly wrong
    // offset no longer matches.
    for (size_t i = 0; i < exclude.size(); ++i)
        exclude[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(device.SetDebugFilterStrings("", exclude.c_str()));
    auto sent = calls.Calls(kUserClientSetDebugFilterStrings);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].inputStruct.size(), 256u);
    // An empty include string must leave its half all zero, with no stray bytes from the sender's
    // memory.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(sent[0].inputStruct[i], 0) << i;
    // The 200 characters are cut to 128 and fill their half completely, so the block holds no
    // terminator for a text this long.
    EXPECT_EQ(std::string(sent[0].inputStruct.begin() + 128, sent[0].inputStruct.end()), exclude.substr(0, 128));

    ASSERT_TRUE(device.SetDebugFilterStrings("include me", "skip"));
    char inc[128], exc[128];
    // Filled with nonzero bytes so that the terminator EXPECT_STREQ depends on has to come from
    // the read itself.
    std::memset(inc, 1, sizeof inc);
    std::memset(exc, 1, sizeof exc);
    ASSERT_TRUE(device.GetDebugFilterStrings(inc, exc));
    EXPECT_STREQ(inc, "include me");
    EXPECT_STREQ(exc, "skip");
}

// The caller's buffers may change only on success, so the interface has to receive the block in
// memory of its own and copy it out after checking the result.
TEST_F(DriverBoundary, AFailedFilterReadLeavesTheBuffers) {
    IOKitCalls calls([](const VyxIOKitCall& call, kern_return_t* result) {
        if (call.selector != kUserClientGetDebugFilterStrings)
            return false;
        // Writes the full output block and then reports an error. If the block were handed on
        // regardless, the 'z' bytes would show up in inc or exc.
        std::memset(call.outputStruct, 'z', 256);
        *result = kIOReturnError;
        // True means the hook has answered: the driver is not asked, and *result is what the
        // caller sees.
        return true;
    });
    char inc[128], exc[128];
    std::memset(inc, 'i', sizeof inc);
    std::memset(exc, 'e', sizeof exc);
    EXPECT_FALSE(device.GetDebugFilterStrings(inc, exc));
    for (char c : inc)
        ASSERT_EQ(c, 'i');
    for (char c : exc)
        ASSERT_EQ(c, 'e');
}

TEST_F(DriverBoundary, BitFileInformation) {
    IOKitCalls calls;
    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    ASSERT_TRUE(device.DriverGetBitFileInformation(info, ZKR4_BITFILE_PCI));
    auto sent = calls.Calls(kUserClientGetBitFileInfo);
    ASSERT_EQ(sent.size(), 1u);
    // ZKR4_BITFILE_PCI goes out as the scalar 1.
    EXPECT_EQ(sent[0].input, std::vector<uint64_t>{1});
    EXPECT_EQ(sent[0].outputStructSize, 1028u);
    // Unlike the filter strings, this record is filled in place: the driver gets the caller's own
    // address.
    EXPECT_EQ(sent[0].outputStruct, &info);
    ASSERT_TRUE(device.DriverGetBitFileInformation(info));
    EXPECT_NE(info.dateText[0], '\0');
    EXPECT_NE(info.streamLength, 0u);
    ASSERT_TRUE(device.DriverSetBitFileInformation(info));
    auto set = calls.Calls(kUserClientSetBitFileInfo);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].inputStruct.size(), 1028u);
}

// ---------------------------------------------------------------------------
// Frame-ring commands

AUTOCIRCULATE_DATA Command(AUTO_CIRC_COMMAND c) {
    // Members that a test does not set go out as zero and pointers as null.
    // ATransferWithoutARequestIsRefused relies on this for its missing request.
    AUTOCIRCULATE_DATA d;
    std::memset(&d, 0, sizeof d);
    d.eCommand = c;
    return d;
}

// Accepted commands send one control request with the record converted to its 96-byte 64-bit form.
// Refused ones, including values outside the enumeration, send nothing and log exactly one error
// line.
TEST_F(DriverBoundary, FrameRingCommandsGoToTheirSelectors) {
    struct Case {
        AUTO_CIRC_COMMAND command;
        int selector;  // -1: refused without a request
    } cases[] = {
        {eInitAutoCirc, kUserClientAutoCirculateControl},
        {eStartAutoCirc, kUserClientAutoCirculateControl},
        {eStopAutoCirc, kUserClientAutoCirculateControl},
        {ePauseAutoCirc, kUserClientAutoCirculateControl},
        {eFlushAutoCirculate, kUserClientAutoCirculateControl},
        {ePrerollAutoCirculate, kUserClientAutoCirculateControl},
        {eAbortAutoCirc, kUserClientAutoCirculateControl},
        {eSetActiveFrame, kUserClientAutoCirculateControl},
        {eStartAutoCircAtTime, -1},
        {eSetCaptureTask, -1},
        {static_cast<AUTO_CIRC_COMMAND>(16), -1},
        {static_cast<AUTO_CIRC_COMMAND>(0x7FFFFFFF), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        IOKitCalls calls;
        DriverLogCapture capture;
        AUTOCIRCULATE_DATA d = Command(c.command);
        d.crosspoint = ZKR4CROSSPOINT_INPUT1;
        d.value1 = 2;
        device.AutoCirculate(d);
        if (c.selector < 0) {
            // Walks the selectors from control to frame stamp by number, so a refused command is
            // also caught if it leaks out under a neighbouring selector.
            for (uint32_t sel = kUserClientAutoCirculateControl; sel <= kUserClientAutoCirculateFrameStamp; ++sel)
                EXPECT_TRUE(calls.Calls(sel).empty()) << sel;
            auto lines = capture.Errors();
            ASSERT_EQ(lines.size(), 1u);
            // rfind with position 0 can match only at the start, which makes this a starts-with
            // test. The instance address that follows varies and is left out.
            EXPECT_EQ(lines[0].rfind(DriverLogCapture::Head("ERROR", "AutoCirculate") + "kernResult=0x00000004  instance=", 0), 0u);
            EXPECT_NE(lines[0].find(" -- eCommand=" + std::to_string(static_cast<uint32_t>(c.command))),
                      std::string::npos);
            continue;
        }
        auto sent = calls.Calls(static_cast<uint32_t>(c.selector));
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].inputStruct.size(), 96u);
        AUTOCIRCULATE_DATA_64 copy;
        std::memcpy(&copy, sent[0].inputStruct.data(), sizeof copy);
        EXPECT_EQ(copy.eCommand, c.command);
        EXPECT_EQ(copy.crosspoint, ZKR4CROSSPOINT_INPUT1);
        EXPECT_EQ(copy.value1, 2);
    }
    // The table's last accepted command comes after its abort, so the ring is aborted once more at
    // the end.
    AUTOCIRCULATE_DATA abort = Command(eAbortAutoCirc);
    abort.crosspoint = ZKR4CROSSPOINT_INPUT1;
    device.AutoCirculate(abort);
}

TEST_F(DriverBoundary, StatusSendsOnlyTheCrosspoint) {
    IOKitCalls calls;
    AUTOCIRCULATE_STATUS_STRUCT status;
    std::memset(&status, 0xEE, sizeof status);
    AUTOCIRCULATE_DATA d = Command(eGetAutoCirc);
    d.crosspoint = ZKR4CROSSPOINT_CHANNEL2;
    d.pointer1 = &status;
    device.AutoCirculate(d);
    auto sent = calls.Calls(kUserClientAutoCirculateStatus);
    ASSERT_EQ(sent.size(), 1u);
    // ZKR4CROSSPOINT_CHANNEL2 has the value 1. This scalar is the whole input; the status comes
    // back straight into the caller's struct.
    EXPECT_EQ(sent[0].input, std::vector<uint64_t>{1});
    EXPECT_TRUE(sent[0].inputStruct.empty());
    EXPECT_EQ(sent[0].outputStruct, &status);
    EXPECT_EQ(sent[0].outputStructSize, 92u);
}

// AutoCirculate takes the record by reference and nulls the pointers a command does not use, in
// the caller's record as well as in what it sends. The marker gives those pointers a non-null
// value so that the clearing can be seen.
TEST_F(DriverBoundary, FrameStampAndTransferClearTheirUnusedPointers) {
    FRAME_STAMP_STRUCT stamp;
    std::memset(&stamp, 0, sizeof stamp);
    int marker = 0;
    {
        IOKitCalls calls;
        AUTOCIRCULATE_DATA d = Command(eGetFrameStamp);
        d.crosspoint = ZKR4CROSSPOINT_CHANNEL1;
        d.pointer1 = &stamp;
        d.pointer2 = &marker;
        device.AutoCirculate(d);
        EXPECT_EQ(Value(d.pointer2), nullptr);
        auto sent = calls.Calls(kUserClientAutoCirculateFrameStamp);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].inputStruct.size(), 96u);
        EXPECT_EQ(sent[0].outputStructSize, 96u);
    }

    AUTOCIRCULATE_TRANSFER_STRUCT request;
    std::memset(&request, 0, sizeof request);
    request.crosspoint = ZKR4CROSSPOINT_CHANNEL1;
    request.frameIdentifier = 0x1234;
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    std::memset(&result, 0, sizeof result);
    AUTOCIRCULATE_TASK_STRUCT tasks;
    std::memset(&tasks, 0, sizeof tasks);
    tasks.taskVersion = 1;
    tasks.taskSize = 220;
    tasks.maxTasks = 128;
    // keepsRouting stands for pointer3 and keepsTasks for pointer4. The plain transfer drops both,
    // Ex keeps the routing, and Ex2 keeps the two of them.
    struct Case {
        AUTO_CIRC_COMMAND command;
        bool keepsRouting;
        bool keepsTasks;
    } cases[] = {
        {eTransferAutoCirculate, false, false},
        {eTransferAutoCirculateEx, true, false},
        {eTransferAutoCirculateEx2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        IOKitCalls calls([](const VyxIOKitCall&, kern_return_t* r) {
            *r = 0;
            return true;  // answer here; the ring is not running
        });
        // Built anew for each row, because the call before has nulled some of the pointers in its
        // record.
        AUTOCIRCULATE_DATA d = Command(c.command);
        d.pointer1 = &request;
        d.pointer2 = &result;
        d.pointer3 = &marker;
        d.pointer4 = &tasks;
        EXPECT_TRUE(device.AutoCirculate(d));
        EXPECT_EQ(d.pointer3 != nullptr, c.keepsRouting);
        EXPECT_EQ(d.pointer4 != nullptr, c.keepsTasks);
        auto sent = calls.Calls(kUserClientAutoCirculateTransfer);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].outputStruct, &result);
        EXPECT_EQ(sent[0].outputStructSize, 148u);
        AUTOCIRCULATE_DATA_64 copy;
        std::memcpy(&copy, sent[0].inputStruct.data(), sizeof copy);
        // The request and the task list travel as copies in the driver's form.
        EXPECT_NE(Value(copy.pointer1), 0u);
        // The addresses are compared and not followed: the copies belong to the call, which has
        // already returned. The result pointer below is different, since it must be the caller's
        // own.
        EXPECT_NE(Value(copy.pointer1), Addr(&request));
        EXPECT_EQ(Value(copy.pointer2), Addr(&result));
        EXPECT_EQ(Value(copy.pointer3), c.keepsRouting ? Addr(&marker) : 0u);
        if (c.keepsTasks) {
            EXPECT_NE(Value(copy.pointer4), 0u);
            EXPECT_NE(Value(copy.pointer4), Addr(&tasks));
        } else {
            EXPECT_EQ(Value(copy.pointer4), 0u);
        }
    }
}

// Both codes make the transfer fail; they differ in logging. kIOReturnOffline stays silent, while
// kIOReturnTimeout writes one error line.
TEST_F(DriverBoundary, AnOfflineDeviceFailsWithoutALine) {
    AUTOCIRCULATE_TRANSFER_STRUCT request;
    std::memset(&request, 0, sizeof request);
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    struct Case {
        kern_return_t code;
        bool logged;
    } cases[] = {{kIOReturnOffline, false}, {kIOReturnTimeout, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        IOKitCalls calls([&](const VyxIOKitCall& call, kern_return_t* r) {
            // Other selectors pass through to the driver, so just the transfer is made to fail.
            if (call.selector != kUserClientAutoCirculateTransfer)
                return false;
            *r = c.code;
            return true;
        });
        DriverLogCapture capture;
        AUTOCIRCULATE_DATA d = Command(eTransferAutoCirculate);
        d.pointer1 = &request;
        d.pointer2 = &result;
        EXPECT_FALSE(device.AutoCirculate(d));
        auto lines = capture.Errors();
        if (!c.logged) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        const std::string tail = " -- eCommand=8";
        // Compares the end of the line, so the command number must be exactly 8 with nothing after
        // it; a plain find would also accept 80.
        EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
        EXPECT_NE(lines[0].find("kernResult=0xe00002d6 I/O Timeout instance=0x"), std::string::npos);
    }
}

TEST_F(DriverBoundary, ATransferWithoutARequestIsRefused) {
    IOKitCalls calls;
    // pointer1 is still null here, and the call must fail before any transfer request is sent.
    AUTOCIRCULATE_DATA d = Command(eTransferAutoCirculate);
    EXPECT_FALSE(device.AutoCirculate(d));
    EXPECT_TRUE(calls.Calls(kUserClientAutoCirculateTransfer).empty());
}

}  // namespace
