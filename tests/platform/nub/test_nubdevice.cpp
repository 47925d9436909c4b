// A device object opened on a host reaches the simulated devices through the
// loopback device server.
#include "zkr4macdriverinterface.h"
#include "zkr4nubdevicebackend.h"
#include "zkr4nubserver.h"
#include "simtesthooks.h"
#include "vyxsimdriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class RemoteDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ZKR4NubServerSettings settings;
        settings.tcpPort = 0;
        settings.udpPort = 0;
        std::string error;
        ASSERT_TRUE(server.Start(settings, &error)) << error;
        host = "127.0.0.1:" + std::to_string(server.TcpPort());
    }
    std::shared_ptr<ZKR4NubDeviceBackend> backend = std::make_shared<ZKR4NubDeviceBackend>();
    ZKR4NubServer server{backend};
    std::string host;
};

uint32_t DeviceRegister(const std::string& serial, uint32_t reg) {
    uint32_t value = 0;
    return vyxsim::PeekDeviceRegister(serial, reg, &value) ? value : 0;
}

// Opens the index on the host. The server's first answer may come after a
// reply's wait on a starved machine: the open is asked again, as a client
// would.
bool OpenRemote(CZKR4MacDriverInterface& device, uint16_t index, const std::string& host) {
    for (int attempt = 0; attempt < 5; ++attempt)
        if (device.Open(index, false, DEVICETYPE_ZKR4, host.c_str()))
            return true;
    return false;
}

// Writes until one succeeds, within the operations a device object needs to
// see that the device list changed.
bool WritesWithin(CZKR4MacDriverInterface& device, uint32_t value) {
    for (int op = 0; op < 10; ++op)
        if (device.WriteRegister(14, value))
            return true;
    return false;
}

TEST_F(RemoteDevice, RegistersOfSimulatedDevicesOverTheNetwork) {
    CZKR4MacDriverInterface local;
    ASSERT_TRUE(local.Open(0, false, DEVICETYPE_ZKR4, nullptr));
    uint32_t localId = 0;
    ASSERT_TRUE(local.ReadRegister(50, &localId));

    CZKR4MacDriverInterface remote;
    ASSERT_TRUE(OpenRemote(remote, 0, host));
    EXPECT_TRUE(remote.IsRemote());
    EXPECT_EQ(remote.GetNubProtocolVersion(), 3u);
    uint32_t remoteId = 0;
    ASSERT_TRUE(remote.ReadRegister(50, &remoteId));
    EXPECT_EQ(remoteId, localId);

    // A write through the server is seen locally.
    ASSERT_TRUE(remote.WriteRegister(10010, 0x5A, 0xFF0, 4));
    uint32_t seen = 0;
    ASSERT_TRUE(local.ReadRegister(10010, &seen, 0xFF0, 4));
    EXPECT_EQ(seen, 0x5Au);

    // The platform class has no remote driver version; the base's body asks the host.
    uint32_t version = 0;
    EXPECT_FALSE(remote.GetDriverVersion(&version));
    EXPECT_TRUE(remote.CZKR4DriverInterface::GetDriverVersion(&version));
    EXPECT_EQ(version, local.GetDriverVersion(static_cast<NumVersion*>(nullptr)));

    // Only the frame-ring commands the server may take are forwarded.
    AUTOCIRCULATE_DATA transfer{};
    transfer.eCommand = AUTO_CIRC_COMMAND(8);
    EXPECT_FALSE(remote.AutoCirculate(transfer));

    EXPECT_TRUE(remote.Close());
    EXPECT_FALSE(remote.IsRemote());
    local.Close();
}

TEST_F(RemoteDevice, MissingDeviceOrHostFailsCleanly) {
    CZKR4MacDriverInterface remote;
    EXPECT_FALSE(remote.Open(9, false, DEVICETYPE_ZKR4, host.c_str()));
    EXPECT_FALSE(remote.IsRemote());
    EXPECT_FALSE(remote.Open(0, false, DEVICETYPE_ZKR4, "127.0.0.1:1"));
    EXPECT_FALSE(remote.IsOpen());
}

#ifdef LISTDEVICES_PATH
// The device tool lists a device server's devices and stops at the last one
// without a word about the index past it.
TEST_F(RemoteDevice, ListToolStopsAtTheLastDevice) {
    const size_t devices = backend->Inventory().size();
    ASSERT_GE(devices, 2u);
    std::string output;
    // The server answers on this thread's behalf while the tool runs.
    FILE* tool = popen((std::string(LISTDEVICES_PATH) + " 50 " + host + " 2>&1").c_str(), "r");
    ASSERT_NE(tool, nullptr);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, tool))
        output += buffer;
    EXPECT_EQ(pclose(tool), 0) << output;
    size_t lines = 0;
    for (size_t at = output.find("device "); at != std::string::npos; at = output.find("\ndevice ", at + 1))
        ++lines;
    EXPECT_EQ(lines, devices) << output;
    EXPECT_EQ(output.find("Got invalid handle"), std::string::npos) << output;
    // A host with no device server still says why.
    tool = popen((std::string(LISTDEVICES_PATH) + " 50 127.0.0.1:1 2>&1").c_str(), "r");
    ASSERT_NE(tool, nullptr);
    output.clear();
    while (std::fgets(buffer, sizeof buffer, tool))
        output += buffer;
    EXPECT_NE(pclose(tool), 0);
    EXPECT_NE(output.find("no devices found"), std::string::npos) << output;
}
#endif

TEST_F(RemoteDevice, InventoryListsTheSimulatedDevices) {
    const auto boards = backend->Inventory();
    ASSERT_GE(boards.size(), 2u);
    CZKR4MacDriverInterface local;
    ASSERT_TRUE(local.Open(1, false, DEVICETYPE_ZKR4, nullptr));
    EXPECT_EQ(boards[1].boardID, uint32_t(local.DeviceID()));
    EXPECT_NE(std::string(boards[1].boardDesc), "");
}

// A remote handle is bound to the device it was opened on: once another
// device holds its index nothing reaches that device through it, a client
// that opens the index then gets the device there under a handle of its
// own, and the first handle reaches its device again when it is back.
TEST_F(RemoteDevice, AHandleNeverReachesAnotherDevice) {
    const std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(true);
    ASSERT_EQ(devices.size(), 2u);
    const std::string first = devices[0].serial, second = devices[1].serial;
    CZKR4MacDriverInterface before;
    ASSERT_TRUE(OpenRemote(before, 0, host));
    ASSERT_TRUE(before.WriteRegister(14, 0x101));
    EXPECT_EQ(DeviceRegister(first, 14), 0x101u);

    ASSERT_TRUE(vyxsim::SetDevicePlugged(first, false));
    EXPECT_FALSE(WritesWithin(before, 0x202));
    uint32_t id = 0;
    EXPECT_FALSE(before.ReadRegister(50, &id));
    EXPECT_NE(DeviceRegister(second, 14), 0x202u);

    CZKR4MacDriverInterface after;
    ASSERT_TRUE(OpenRemote(after, 0, host));
    ASSERT_TRUE(after.ReadRegister(50, &id));
    EXPECT_EQ(id, devices[1].deviceID);
    ASSERT_TRUE(after.WriteRegister(14, 0x303));
    EXPECT_EQ(DeviceRegister(second, 14), 0x303u);
    EXPECT_FALSE(WritesWithin(before, 0x202));

    ASSERT_TRUE(vyxsim::SetDevicePlugged(first, true));
    EXPECT_TRUE(WritesWithin(before, 0x404));
    EXPECT_EQ(DeviceRegister(first, 14), 0x404u);
    EXPECT_FALSE(WritesWithin(after, 0x505));
    EXPECT_NE(DeviceRegister(first, 14), 0x505u);
    EXPECT_EQ(DeviceRegister(second, 14), 0x303u);
}

}  // namespace
