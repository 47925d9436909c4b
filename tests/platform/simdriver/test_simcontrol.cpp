// Driver control and information: bit-file information, debug filters,
// system control and status, format lock and the other plain requests.
#include "simtestutil.h"

using namespace simtest;

namespace {

// Sends plain driver requests to simulated devices and checks the return codes and the data that
// comes back. Each test opens its own connection, either to a device it adds by name or to the one
// at index 0, and passes scalars or one struct with the request's selector. State set through one
// request is read back through its counterpart, so in those tests the set must come before the
// get.
class ControlTest : public SimTest {};

TEST_F(ControlTest, BitFileInformationDescribesTheLoadedDesign) {
    // The one input scalar picks the design: 0 is the main design, 1 the PCI bridge, and 2 is
    // already out of range.
    io_connect_t c = OpenAdded("fenwy22");
    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    uint64_t in[1] = {0};
    size_t size = sizeof info;
    ASSERT_EQ(IOConnectCallMethod(c, kUserClientGetBitFileInfo, in, 1, nullptr, 0, nullptr, nullptr, &info, &size), 0);
    // The call takes size as the room in info and leaves in it the bytes returned.
    EXPECT_EQ(size, 1028u);
    EXPECT_STREQ(info.designName, "fenwy22_pcie");
    EXPECT_STREQ(info.partName, "7k325tffg900");
    EXPECT_EQ(std::string(info.dateText).size(), 10u);
    EXPECT_NE(info.streamLength, 0u);
    in[0] = 1;
    ASSERT_EQ(IOConnectCallMethod(c, kUserClientGetBitFileInfo, in, 1, nullptr, 0, nullptr, nullptr, &info, &size), 0);
    EXPECT_STREQ(info.designName, "pci_bridge");
    in[0] = 2;
    EXPECT_EQ(IOConnectCallMethod(c, kUserClientGetBitFileInfo, in, 1, nullptr, 0, nullptr, nullptr, &info, &size),
              kIOReturnBadArgument);
    // What a program sets is reported for the main design.
    BITFILE_INFO_STRUCT set;
    std::memset(&set, 0, sizeof set);
    std::strcpy(set.designName, "custom");
    set.designType = 10;
    size_t none = 0;
    ASSERT_EQ(IOConnectCallStructMethod(c, kUserClientSetBitFileInfo, &set, sizeof set, nullptr, &none), 0);
    // The index still holds the refused 2, so it goes back to 0 to read the main design that was
    // just set.
    in[0] = 0;
    ASSERT_EQ(IOConnectCallMethod(c, kUserClientGetBitFileInfo, in, 1, nullptr, 0, nullptr, nullptr, &info, &size), 0);
    EXPECT_STREQ(info.designName, "custom");
    EXPECT_EQ(info.designType, 10u);
}

TEST_F(ControlTest, DebugFiltersRoundTripAsOneBlock) {
    io_connect_t c = Open(0);
    ZKR4DebugFilterBlock block, back;
    // Clearing the block first gives the bytes after "dma*" a known value, which the comparison of
    // the whole block relies on.
    std::memset(&block, 0, sizeof block);
    std::strcpy(block.includeText, "dma*");
    std::memset(block.excludeText, 'x', sizeof block.excludeText);  // full, no terminator
    size_t size = 0;
    ASSERT_EQ(IOConnectCallStructMethod(c, kUserClientSetDebugFilterStrings, &block, sizeof block, nullptr, &size), 0);
    size = sizeof back;
    ASSERT_EQ(IOConnectCallStructMethod(c, kUserClientGetDebugFilterStrings, nullptr, 0, &back, &size), 0);
    EXPECT_EQ(size, 256u);
    // Compared as raw bytes because excludeText has no terminator, so a string comparison would
    // run past its end.
    EXPECT_EQ(std::memcmp(&block, &back, sizeof block), 0);
    // Another process sees them too (they are the driver's).
    io_connect_t again = Open(0);
    // Cleared so that the text checked below can only come from the second connection's read.
    std::memset(&back, 0, sizeof back);
    size = sizeof back;
    ASSERT_EQ(IOConnectCallStructMethod(again, kUserClientGetDebugFilterStrings, nullptr, 0, &back, &size), 0);
    EXPECT_STREQ(back.includeText, "dma*");
}

TEST_F(ControlTest, SystemControlAndStatusNeverTouchTheCallersAddress) {
    io_connect_t c = Open(0);
    // Addresses that would fault if they were dereferenced.
    const uint64_t wild = 0x10;
    EXPECT_EQ(Scalar(c, kUserClientSystemControl, {wild, 0}), 0);
    EXPECT_EQ(Scalar(c, kUserClientSystemStatus, {wild, 0}), 0);
    // The second scalar decides here: 0 was accepted above with the same address, while 1 and 7
    // are refused as unsupported.
    EXPECT_EQ(Scalar(c, kUserClientSystemControl, {wild, 1}), kIOReturnUnsupported);
    EXPECT_EQ(Scalar(c, kUserClientSystemStatus, {wild, 7}), kIOReturnUnsupported);
    EXPECT_EQ(Scalar(c, kUserClientKernelLog, {wild, 4096}), 0);
    EXPECT_EQ(Scalar(c, kUserClientSetAVSyncPattern, {wild, 3}), 0);
}

TEST_F(ControlTest, PlainRequestsSucceed) {
    io_connect_t c = Open(0);
    struct Case {
        uint32_t selector;
        std::vector<uint64_t> in;
    } cases[] = {
        {kUserClientStartDriver, {2}},
        {kUserClientLockFormat, {}},
        {kUserClientTriggerAVSync, {0, 5}},
        {kUserClientRestoreProcampRegisters, {}},
    };
    // A failed expectation does not end the loop, so the printed selector tells which requests
    // failed.
    for (const Case& k : cases)
        EXPECT_EQ(Scalar(c, k.selector, k.in), 0) << k.selector;
}

}  // namespace
