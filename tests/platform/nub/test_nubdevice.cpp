// A device object opened on a host reaches the simulated devices through the
// loopback device server.
#include "zkr4macdriverinterface.h"
#include "zkr4nubdevicebackend.h"
#include "zkr4nubserver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

TEST_F(RemoteDevice, RegistersOfSimulatedDevicesOverTheNetwork) {
    CZKR4MacDriverInterface local;
    ASSERT_TRUE(local.Open(0, false, DEVICETYPE_ZKR4, nullptr));
    uint32_t localId = 0;
    ASSERT_TRUE(local.ReadRegister(50, &localId));

    CZKR4MacDriverInterface remote;
    ASSERT_TRUE(remote.Open(0, false, DEVICETYPE_ZKR4, host.c_str()));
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

TEST_F(RemoteDevice, InventoryListsTheSimulatedDevices) {
    const auto boards = backend->Inventory();
    ASSERT_GE(boards.size(), 2u);
    CZKR4MacDriverInterface local;
    ASSERT_TRUE(local.Open(1, false, DEVICETYPE_ZKR4, nullptr));
    EXPECT_EQ(boards[1].boardID, uint32_t(local.DeviceID()));
    EXPECT_NE(std::string(boards[1].boardDesc), "");
}

}  // namespace
