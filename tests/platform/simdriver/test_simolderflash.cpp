// The older family's flash behind registers 58-61: two chips chosen by bit
// 31 of each command, their JEDEC identifications, the page-buffer bit, the
// chip's sector size, and the EDID EEPROM behind registers 91, 92 and 127,
// all kept in the device's flash file.
#include <fstream>
#include <iterator>

#include "simdevice.h"
#include "simtesthooks.h"
#include "simtestutil.h"
#include "zkr4enums.h"

using namespace simtest;

namespace {

const uint32_t kCommand = 58, kAddress = 59, kWriteData = 60, kReadData = 61;
const uint32_t kEdidI2C = 91, kEdidData = 92, kEdidWriteEnable = 127;
const uint32_t kSecond = 0x80000000;
const uint64_t kChip = 16ull << 20;

class OlderFlashTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        vyxsim::InstalledDevice pelm3;
        pelm3.serial = "old0";
        pelm3.deviceID = BOARD_ID_PELM3;
        vyxsim::InstalledDevice pelm4;
        pelm4.serial = "new0";
        pelm4.deviceID = DEVICE_ID_PELM4;
        ASSERT_TRUE(vyxsim::SaveInstalledDevices({pelm3, pelm4}, nullptr));
        c = Open(0);
        ASSERT_NE(c, 0u);
    }

    void Cmd(io_connect_t con, uint32_t value) {
        ASSERT_EQ(Write(con, kCommand, value), 0);
        for (int i = 0; i < 1000 && (Read(con, kCommand) & 0x100); i++) {
        }
    }

    uint32_t ReadWord(uint32_t chip, uint32_t address) {
        Write(c, kAddress, address);
        Cmd(c, chip | 0x0B);
        return Read(c, kReadData);
    }

    std::vector<uint8_t> File() {
        std::ifstream in(vyxsim::FlashFilePath("old0"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    io_connect_t c = 0;
};

TEST_F(OlderFlashTest, EachChipAnswersWithItsIdentification) {
    ASSERT_TRUE(vyxsim::SetOlderFamilyFlash("old0", 0x202018, 0xC22018, true));
    Cmd(c, 0x9F);
    EXPECT_EQ(Read(c, kReadData), 0x202018u);
    Cmd(c, kSecond | 0x9F);
    EXPECT_EQ(Read(c, kReadData), 0xC22018u);
    EXPECT_EQ(Read(c, kCommand) & 0x40000000u, 0x40000000u);
    ASSERT_TRUE(vyxsim::SetOlderFamilyFlash("old0", 0x012018, 0x123456, false));
    EXPECT_EQ(Read(c, kCommand) & 0x40000000u, 0u);
    Cmd(c, kSecond | 0x9F);
    EXPECT_EQ(Read(c, kReadData), 0x123456u);
    EXPECT_EQ(File().size(), 2 * kChip + 256);

    // A newer model has one chip, no identification command and no bit 30.
    io_connect_t other = Open(1);
    ASSERT_NE(other, 0u);
    Write(other, kReadData, 0x77);
    Cmd(other, 0x9F);
    EXPECT_EQ(Read(other, kReadData), 0x77u);
    EXPECT_EQ(Read(other, kCommand) & 0x40000000u, 0u);
    EXPECT_FALSE(vyxsim::SetOlderFamilyFlash("new0", 1, 2, true));
}

TEST_F(OlderFlashTest, CommandsReachOnlyTheSelectedChip) {
    // Unprotect and erase the first sector of the second chip, then program one word there.
    for (uint32_t chip : {0u, kSecond}) {
        Cmd(c, chip | 0x06);
        Write(c, kWriteData, 0);
        Cmd(c, chip | 0x01);
    }
    Write(c, kAddress, 0);
    Cmd(c, kSecond | 0x06);
    Cmd(c, kSecond | 0xD8);
    Cmd(c, kSecond | 0x06);
    Write(c, kWriteData, 0x11223344);
    Write(c, kAddress, 0x100);
    Cmd(c, kSecond | 0x02);
    EXPECT_EQ(ReadWord(kSecond, 0x100), 0x11223344u);
    EXPECT_NE(ReadWord(0, 0x100), 0x11223344u);
    std::vector<uint8_t> file = File();
    EXPECT_EQ(file[kChip + 0x100], 0x44);
    EXPECT_EQ(file[kChip + 0x103], 0x11);
    // The first chip still holds its design header.
    EXPECT_EQ(file[1], 0x09);
}

TEST_F(OlderFlashTest, SectorSizeFollowsTheChip) {
    struct Case {
        uint32_t id;
        uint32_t erased;  // bytes one sector erase clears
    } cases[] = {{0x012018, 0x10000}, {0xC22018, 0x10000}, {0x202018, 0x40000}};
    for (const Case& k : cases) {
        ASSERT_TRUE(vyxsim::SetOlderFamilyFlash("old0", k.id, k.id, true));
        Cmd(c, 0x06);
        Write(c, kWriteData, 0);
        Cmd(c, 0x01);
        // Program zeros at the start of each 64 KiB sector of the first 512 KiB.
        for (uint32_t a = 0; a < 0x80000; a += 0x10000) {
            Cmd(c, 0x06);
            Write(c, kWriteData, 0);
            Write(c, kAddress, a);
            Cmd(c, 0x02);
        }
        Write(c, kAddress, 0x40000 + 0x1234);
        Cmd(c, 0x06);
        Cmd(c, 0xD8);
        for (uint32_t a = 0; a < 0x80000; a += 0x10000) {
            bool inside = a >= 0x40000 && a < 0x40000 + k.erased;
            EXPECT_EQ(ReadWord(0, a), inside ? 0xFFFFFFFFu : 0u) << std::hex << k.id << " " << a;
        }
    }
}

TEST_F(OlderFlashTest, EdidEepromIsReadAndWrittenThroughTheI2CRegister) {
    auto readByte = [&](uint32_t address) {
        Write(c, kEdidI2C, 0x02000000 | address << 8 | 0x50);
        return Read(c, kEdidData, 0xFF00);
    };
    // A fresh device holds an EDID: its header and a checksum that sums to 0.
    EXPECT_EQ(readByte(0), 0x00u);
    EXPECT_EQ(readByte(1), 0xFFu);
    uint32_t sum = 0;
    for (uint32_t a = 0; a < 128; a++)
        sum += readByte(a);
    EXPECT_EQ(sum & 0xFF, 0u);

    // Writes take effect only while register 127 bit 0 is set, and only for device 0x50.
    Write(c, kEdidI2C, 0x01000000 | 0xAB << 16 | 0x10 << 8 | 0x50);
    EXPECT_NE(readByte(0x10), 0xABu);
    Write(c, kEdidWriteEnable, 1, 1);
    Write(c, kEdidI2C, 0x01000000 | 0xAB << 16 | 0x10 << 8 | 0x50);
    Write(c, kEdidI2C, 0x01000000 | 0xCD << 16 | 0x11 << 8 | 0x51);
    Write(c, kEdidWriteEnable, 0, 1);
    EXPECT_EQ(readByte(0x10), 0xABu);
    EXPECT_NE(readByte(0x11), 0xCDu);
    EXPECT_EQ(File()[2 * kChip + 0x10], 0xAB);
}

}  // namespace
