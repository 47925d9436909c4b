// Dialvo's scan pass over the simulated devices: one entry per device that
// opens, named by model and index, a device reading as -1 skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dialvodevicescanner.h"
#include "simdevices.h"
#include "vyxiokittest.h"
#include "vyxtestenv.h"
#include "vyxsimdriver.h"
#include "zkr4utils.h"

namespace {

// In a child: the driver interface keeps what it opened for the process.
TEST(ScanPass, NoDevicesGiveAnEmptyList) {
    int status = vyxtest::RunInChild([] {
        std::vector<vyxsim::InstalledDevice> none;
        if (!vyxsim::SaveInstalledDevices(none, nullptr))
            return 1;
        CDialvoDeviceScanner scanner(true);
        return scanner.GetNumDevices() == 0 ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    vyxsim::RemoveDeviceList();
}

TEST(ScanPass, OneEntryPerDeviceInIndexOrder) {
    simtest::InstallDefaultDevices();
    CDialvoDeviceScanner scanner(true);
    ASSERT_EQ(scanner.GetNumDevices(), 2u);
    const ZKR4DeviceInfoList& list = scanner.GetDeviceInfoList();
    EXPECT_EQ(list[0].deviceID, DEVICE_ID_TULQ4K);
    EXPECT_EQ(list[0].deviceIndex, 0u);
    EXPECT_EQ(list[0].deviceName, ZKR4DeviceIDToString(DEVICE_ID_TULQ4K, false) + " - 0");
    EXPECT_EQ(list[0].deviceName.find("Tulq4K"), 0u) << list[0].deviceName;
    EXPECT_EQ(list[1].deviceName, ZKR4DeviceIDToString(DEVICE_ID_PELM3G, false) + " - 1");
    EXPECT_NE(list[0].serialNumber, 0u);
    EXPECT_GT(list[0].videoOutputs, 0u);  // the attribute fillers ran
    EXPECT_FALSE(list[0].audioSampleRates.empty());

    CDialvoDeviceScanner later(false);
    EXPECT_EQ(later.GetNumDevices(), 0u);
    later.ScanHardware();
    EXPECT_EQ(later.GetNumDevices(), 2u);
}

// Answers the first device's board-ID reads with all bits set.
bool FirstDeviceUnknown(void* context, const VyxIOKitCall& call, kern_return_t* result) {
    io_connect_t* first = static_cast<io_connect_t*>(context);
    if (call.selector != 0 || call.inputCount < 1 || call.input[0] != 50 || !call.output)
        return false;
    if (*first == 0)
        *first = call.connection;
    if (call.connection != *first)
        return false;
    call.output[0] = 0xFFFFFFFF;
    *result = 0;
    return true;
}

TEST(ScanPass, ADeviceReadingAsMinusOneIsSkipped) {
    simtest::InstallDefaultDevices();
    io_connect_t first = 0;
    VyxIOKitSetCallHook(FirstDeviceUnknown, &first);
    CDialvoDeviceScanner scanner(true);
    VyxIOKitSetCallHook(nullptr, nullptr);
    ASSERT_EQ(scanner.GetNumDevices(), 1u);
    EXPECT_EQ(scanner.GetDeviceInfoList()[0].deviceIndex, 1u);
    EXPECT_EQ(scanner.GetDeviceInfoList()[0].deviceID, DEVICE_ID_PELM3G);
}

}  // namespace
