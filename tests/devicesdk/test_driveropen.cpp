// Opening and closing devices by index on the simulated driver, and what an
// object that is not open may and may not reach.
#include <gtest/gtest.h>

#include <cstring>

#include "driverlogcapture.h"
#include "simdevices.h"
#include "zkr4devicefeatures.h"
#include "zkr4macdriverinterface.h"

namespace {

class DriverOpen : public ::testing::Test {
protected:
    // Puts the default set of simulated devices in place before each test, so the tests can rely
    // on indexes 0 and 1.
    void SetUp() override { simtest::InstallDefaultDevices(); }
};

TEST_F(DriverOpen, OpensEachInstalledDeviceByIndex) {
    const size_t installed = simtest::InstalledDeviceCount();
    // At least two are needed because the IDs of the first two are compared after the loop.
    ASSERT_GE(installed, 2u);
    std::vector<uint32_t> ids;
    for (uint16_t i = 0; i < installed; ++i) {
        // A new object for each index, so nothing is carried over from the device opened before.
        CZKR4MacDriverInterface device;
        ASSERT_TRUE(device.Open(i)) << i;
        EXPECT_TRUE(device.IsOpen());
        EXPECT_EQ(device.DeviceIndex(), i);
        EXPECT_EQ(static_cast<uint32_t>(device.DeviceID()), simtest::DeviceIDOf(i));
        uint32_t id = 0;
        // Register 50 holds the device ID, so this compares what the object stored on opening with
        // what the hardware reports.
        ASSERT_TRUE(device.ReadRegister(50, &id));
        EXPECT_EQ(id, static_cast<uint32_t>(device.DeviceID()));
        EXPECT_GT(device.GetNumFrameBuffers(), 0u);
        EXPECT_GT(device.GetFrameBufferSize(), 0u);
        ids.push_back(id);
    }
    // The default installation holds devices of different families.
    EXPECT_NE(ids[0], ids[1]);

    CZKR4MacDriverInterface missing;
    // Indexes start at 0, so the number of installed devices is the first index with nothing
    // behind it.
    EXPECT_FALSE(missing.Open(static_cast<uint16_t>(installed)));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Open(32));
    EXPECT_FALSE(missing.Open(0xFFFF));
}

TEST_F(DriverOpen, OpenDerivesFrameMemoryFromTheProgrammedFormat) {
    CZKR4MacDriverInterface setup;
    ASSERT_TRUE(setup.Open(0));
    // Register 1 bits 1-4 = 5 and bit 6 = 1 make frame-buffer format 21.
    ASSERT_TRUE(setup.WriteRegister(1, 5, 0x1E, 1));
    ASSERT_TRUE(setup.WriteRegister(1, 1, 0x40, 6));
    uint32_t geometry = 0;
    // The geometry is read back from bits 3 to 6 of register 0 rather than assumed, so the
    // expected sizes follow whatever is programmed.
    ASSERT_TRUE(setup.ReadRegister(0, &geometry, 0x78, 3));
    setup.Close();

    // The sizes are worked out on opening, so a second object is opened after the writes to pick
    // up the new format.
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(0));
    ZKR4DeviceID id = device.DeviceID();
    EXPECT_EQ(device.GetFrameBufferSize(),
              ZKR4DeviceGetFrameBufferSize(id, static_cast<ZKR4FrameGeometry>(geometry),
                                           static_cast<ZKR4FrameBufferFormat>(21)));
    EXPECT_EQ(device.GetNumFrameBuffers(),
              ZKR4DeviceGetNumberFrameBuffers(id, static_cast<ZKR4FrameGeometry>(geometry),
                                              static_cast<ZKR4FrameBufferFormat>(21)));
    EXPECT_EQ(device.Ch2Offset(), ZKR4DeviceGetCh2Offset(id));
    setup.Open(0);
    // Mask 0x5E joins 0x1E and 0x40, so one write clears both parts of the format and leaves the
    // register's other bits alone.
    setup.WriteRegister(1, 0, 0x5E, 1);
}

TEST_F(DriverOpen, ReopeningTheOpenIndexMakesNoRequest) {
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(0));
    // The map's use count stands in for requests made: if it doesn't move, the second open
    // returned without asking for a connection.
    uint64_t uses = gDeviceMap.UseCount(0);
    EXPECT_TRUE(device.Open(0));
    EXPECT_EQ(gDeviceMap.UseCount(0), uses);
}

TEST_F(DriverOpen, OpeningAnotherIndexClosesFirst) {
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(0));
    // No explicit close comes between the two opens, so the object has to drop device 0 by itself.
    ASSERT_TRUE(device.Open(1));
    EXPECT_EQ(device.DeviceIndex(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(device.DeviceID()), simtest::DeviceIDOf(1));
}

TEST_F(DriverOpen, CloseKeepsTheConnectionCached) {
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(0));
    io_connect_t con = gDeviceMap.GetConnection(0);
    ASSERT_TRUE(device.Close());
    EXPECT_FALSE(device.IsOpen());
    // The index survives the close. It tells which device was last open, not that one is open now;
    // IsOpen answers that.
    EXPECT_EQ(device.DeviceIndex(), 0u);
    // Closing ends only the object's use of the device. The connection stays in the map, and the
    // next open gets the same one.
    EXPECT_EQ(gDeviceMap.GetConnection(0), con);
    ASSERT_TRUE(device.Open(0));
    EXPECT_EQ(gDeviceMap.GetConnection(0), con);
}

TEST_F(DriverOpen, AnEmptyHostNameOpensLocally) {
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(1, false, DEVICETYPE_ZKR4, ""));
    EXPECT_FALSE(device.IsRemote());
}

TEST_F(DriverOpen, AHostNameNeverTouchesTheConnectionMap) {
    // Looks the connection up before the baseline count is taken, so this lookup can't show up as
    // a change later.
    ASSERT_NE(gDeviceMap.GetConnection(1), 0u);
    uint64_t uses = gDeviceMap.UseCount(1);
    CZKR4MacDriverInterface device;
    // The .invalid domain is reserved and never resolves, so the remote open has to fail. Index 1
    // does exist locally, which would reveal a fallback to the local device.
    EXPECT_FALSE(device.Open(1, false, DEVICETYPE_ZKR4, "device-host.invalid"));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(gDeviceMap.UseCount(1), uses);
}

TEST_F(DriverOpen, AnObjectThatIsNotOpenDoesNotReachDeviceZero) {
    CZKR4MacDriverInterface device0;
    ASSERT_TRUE(device0.Open(0));
    // A marker on device 0. The refused writes below use other values, so the final read would
    // show which one got through.
    ASSERT_TRUE(device0.WriteRegister(10901, 0x1111));

    DriverLogCapture capture;
    CZKR4MacDriverInterface never;
    EXPECT_FALSE(never.WriteRegister(10901, 0x2222));
    uint32_t value = 0xFFFF;
    EXPECT_FALSE(never.ReadRegister(10901, &value));
    EXPECT_EQ(value, 0u);
    uint32_t code = 1;
    int32_t pid = 1;
    EXPECT_FALSE(never.GetStreamingApplication(&code, &pid));
    EXPECT_FALSE(never.AcquireStreamForApplication(0x6175746F, 1234));

    CZKR4MacDriverInterface closed;
    ASSERT_TRUE(closed.Open(0));
    // A closed object still holds index 0, so having a valid index must not be enough to reach the
    // device.
    ASSERT_TRUE(closed.Close());
    EXPECT_FALSE(closed.WriteRegister(10901, 0x3333));

    ASSERT_TRUE(device0.ReadRegister(10901, &value));
    // Neither 0x2222 from the object never opened nor 0x3333 from the closed one arrived.
    EXPECT_EQ(value, 0x1111u);
    ASSERT_TRUE(device0.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, 0u);
    // The refused requests say so in the log, with no connection.
    auto lines = capture.Errors();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(", con=0x00000000 -- reg=10901, val=0x00002222"), std::string::npos);
}

TEST_F(DriverOpen, MemoryWindowsShowTheDevice) {
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(0));
    ASSERT_TRUE(device.MapRegisters());
    ASSERT_NE(device.RegisterWindow(), nullptr);
    ASSERT_TRUE(device.WriteRegister(13, 0x00C0FFEE));
    // The window is indexed by register number, one 32-bit word each, and shows a value written
    // through an ordinary request.
    EXPECT_EQ(device.RegisterWindow()[13], 0x00C0FFEEu);
    ASSERT_TRUE(device.MapFrameBuffers());
    EXPECT_NE(device.FrameBufferWindow(), nullptr);
    EXPECT_TRUE(device.UnmapRegisters());
    // Unmapping clears the stored pointer. A copy of it kept by a caller must not be used after
    // this.
    EXPECT_EQ(device.RegisterWindow(), nullptr);
    EXPECT_TRUE(device.UnmapFrameBuffers());
    EXPECT_EQ(device.FrameBufferWindow(), nullptr);

    CZKR4MacDriverInterface never;
    EXPECT_FALSE(never.MapRegisters());
    EXPECT_EQ(never.RegisterWindow(), nullptr);
}

TEST_F(DriverOpen, DriverVersionIsInterfaceNine) {
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(0));
    NumVersion release;
    std::memset(&release, 0, sizeof release);
    EXPECT_EQ(device.GetDriverVersion(&release), 9u);
    uint32_t word = 0;
    // Copies the version structure's bytes into a number, which avoids reading it through a
    // pointer of another type.
    std::memcpy(&word, &release, sizeof word);
    EXPECT_NE(word, 0u);
    uint32_t numeric = 0x1234;
    // The overload for a plain number fails even on an open device and leaves its argument as it
    // was.
    EXPECT_FALSE(device.GetDriverVersion(&numeric));
    EXPECT_EQ(numeric, 0x1234u);
    EXPECT_TRUE(device.TestOpen());
}

TEST_F(DriverOpen, SleepMsSleeps) {
    CZKR4MacDriverInterface device;
    EXPECT_EQ(device.SleepMs(1), 0);
    // The device is never opened in this test, so these are fixed answers that need no connection.
    // A true from SwitchBitfile or ConfigureInterrupt here therefore doesn't show that any
    // hardware was changed.
    EXPECT_EQ(device.GetPCISlotNumber(), 0u);
    EXPECT_TRUE(device.SwitchBitfile(DEVICE_ID_PELM4, ZKR4_BITFILETYPE_NONE));
    EXPECT_TRUE(device.ConfigureInterrupt(true, eOutput1));
    EXPECT_FALSE(device.SetShareMode(true));
    EXPECT_FALSE(device.DmaUnlock());
}

}  // namespace
