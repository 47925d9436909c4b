// The card object's identity and version queries: on the simulated devices,
// and on a card whose registers the test sets.
#include <gtest/gtest.h>

#include "cardrecorder.h"
#include "simdevices.h"
#include "vyxsimdriver.h"
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

namespace {

// Checks what a card reports about itself in two ways. CardOnDevice installs simulated devices and
// opens card objects on them, comparing the answers with the installed list, the registers and the
// device feature functions. The devices must be installed before a card is built, because the
// constructor opens it; the tests therefore build the card in their own bodies. CardRegisters uses
// a recorder instead, where planted register values, failing reads and the list of reads made show
// how fields are decoded and what is returned on failure.
class CardOnDevice : public ::testing::Test {
protected:
    void SetUp() override { simtest::InstallDefaultDevices(); }
};

TEST_F(CardOnDevice, OpenedByIndexReportsWhatTheDeviceHolds) {
    // The loop opens indexes 0 and 1, so fewer than two devices must stop the test here.
    ASSERT_GE(simtest::InstalledDeviceCount(), 2u);
    for (uint16_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        ZKR4DeviceID id = ZKR4DeviceID(simtest::DeviceIDOf(index));
        CZKR4Card card(index);
        ASSERT_TRUE(card.IsOpen());
        EXPECT_EQ(card.GetDeviceID(), id);
        EXPECT_EQ(card.GetBoardID(), id);
        EXPECT_EQ(card.GetIndexNumber(), index);
        EXPECT_EQ(card.GetBoardNumber(), index);
        EXPECT_EQ(card.GetBoardSubType(), 2u);
        EXPECT_EQ(card.GetDeviceVersionString(), ZKR4DeviceIDToString(id, false));
        uint32_t status = 0;
        ASSERT_TRUE(card.ReadRegister(21, status));
        // The device version is only the lowest four bits of register 21.
        EXPECT_EQ(card.GetDeviceVersion(), status & 0xF);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", uint32_t(id));
        // The id text is plain lower-case hexadecimal, without a prefix or leading zeros.
        EXPECT_EQ(card.GetBoardIDString(), hex);
        EXPECT_EQ(card.GetDriverVersionString(), "14.32.128, Interface 9");

        uint32_t length = 0;
        std::string date, time;
        ASSERT_TRUE(card.GetInstalledBitfileInfo(length, date, time));
        EXPECT_EQ(length, 0x00A1B2C4u);
        EXPECT_EQ(date, "2026/11/20");
        EXPECT_EQ(time, "14:05:31");
        EXPECT_EQ(card.GetFPGAVersionString(0), "2026/11/20 at 14:05:31");
        EXPECT_EQ(card.GetFPGAVersionString(1), "Unavailable");
        EXPECT_FALSE(card.GetBitFileInformation(length, date, time, 1));

        // Sizing at construction follows the frame layout in the registers.
        ZKR4FrameGeometry geometry = ZKR4_FG_INVALID;
        ZKR4FrameBufferFormat format = ZKR4FrameBufferFormat(-1);
        ASSERT_TRUE(card.GetFrameGeometry(geometry));
        ASSERT_TRUE(card.GetFrameBufferFormat(ZKR4_CHANNEL1, format));
        // The expected size is worked out from the registers as they stand now, while the card
        // sized itself when it was built. The two agree only as long as nothing changes the
        // geometry or format in between.
        EXPECT_EQ(card.GetFrameBufferSize(), ZKR4DeviceGetFrameBufferSize(id, geometry, format));
        EXPECT_EQ(card.GetNumFrameBuffers(), ZKR4DeviceGetNumberFrameBuffers(id, geometry, format));
        EXPECT_GT(card.GetNumFrameBuffers(), 0u);
    }
}

TEST_F(CardOnDevice, SerialNumberIsTheDevicesOwn) {
    std::vector<vyxsim::InstalledDevice> installed = vyxsim::InstalledDevices(true);
    for (uint16_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        CZKR4Card card(index);
        ASSERT_TRUE(card.IsOpen());
        std::string serial;
        EXPECT_TRUE(card.GetSerialNumberString(serial));
        // Two 32-bit registers hold eight characters, so only the first eight of the device's
        // serial can come back.
        EXPECT_EQ(serial, installed[index].serial.substr(0, 8));
        uint64_t number = card.GetSerialNumber();
        EXPECT_EQ(uint32_t(number), card.GetSerialNumberLow());
        EXPECT_EQ(uint32_t(number >> 32), card.GetSerialNumberHigh());
        // The first character is the lowest byte of the low word, which is why the number and the
        // text run in opposite directions.
        EXPECT_EQ(char(number & 0xFF), serial[0]);
    }
}

TEST_F(CardOnDevice, CountsTheInstalledDevices) {
    EXPECT_EQ(CZKR4Card::GetNumZKR4Boards(), simtest::InstalledDeviceCount());
}

TEST_F(CardOnDevice, ADeviceIndexWithoutADeviceLeavesTheCardClosed) {
    // No device sits at this index. The queries below must still return their fallback values
    // rather than fail in some other way.
    CZKR4Card card(20);
    EXPECT_FALSE(card.IsOpen());
    EXPECT_EQ(card.GetDeviceID(), DEVICE_ID_NOTFOUND);
    EXPECT_EQ(card.GetFrameBufferSize(), 0u);
    EXPECT_EQ(card.GetNumFrameBuffers(), 0u);
    EXPECT_EQ(card.GetBoardIDString(), "ffffffff");
    EXPECT_EQ(card.GetDeviceVersionString(), "(Not Found)");
    EXPECT_EQ(card.GetPCIFPGAVersion(), -1);
    // The failed version is -1, and its low 16 bits print as ffff.
    EXPECT_EQ(card.GetPCIFPGAVersionString(), "ffff");
    EXPECT_EQ(card.GetFPGAVersionString(0), "Unavailable");
    EXPECT_EQ(card.GetDriverVersionString(), "0.0.0, Interface 9");
    // Preset, so that the check after the call shows the failing query replaces the text instead
    // of leaving it alone.
    std::string serial = "x";
    EXPECT_FALSE(card.GetSerialNumberString(serial));
    EXPECT_EQ(serial, "INVALID?");
    // A failed open is not final: the same object can be moved to an installed device and then
    // answers for it.
    EXPECT_TRUE(card.SetBoard(1));
    EXPECT_EQ(card.GetIndexNumber(), 1u);
    EXPECT_EQ(card.GetDeviceID(), ZKR4DeviceID(simtest::DeviceIDOf(1)));
}

TEST_F(CardOnDevice, DetectsTheFormatOnAnInput) {
    CZKR4Card card(0);
    ASSERT_TRUE(card.IsOpen());
    // Each default device carries a signal on its first input only.
    ZKR4VideoFormat carried = ZKR4VideoFormat(vyxsim::InstalledDevices(true)[0].inputFormats[0]);
    // If the device carried no signal, the checks on the first input would pass without anything
    // being detected.
    ASSERT_NE(carried, ZKR4_FORMAT_UNKNOWN);
    EXPECT_EQ(card.GetInputVideoFormat(ZKR4InputSource(0)), carried);
    EXPECT_EQ(card.GetSDIInputVideoFormat(ZKR4_CHANNEL1), carried);
    EXPECT_EQ(card.GetSDIInputVideoFormat(ZKR4_CHANNEL2), ZKR4_FORMAT_UNKNOWN);
    EXPECT_EQ(card.GetSDIInputVideoFormat(ZKR4_CHANNEL_INVALID), ZKR4_FORMAT_UNKNOWN);
    // This query answers from the card's own format register, so it need not match the signal
    // found on the input.
    ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
    ASSERT_TRUE(card.GetVideoFormat(format));
    EXPECT_EQ(format, ZKR4_FORMAT_1080i_5994);  // the register's reset state
}

class CardRegisters : public ::testing::Test {
protected:
    void SetUp() override { card.SetOpen(true); }
    void TearDown() override { card.SetOpen(false); }
    CardRecorder card;
};

TEST_F(CardRegisters, SerialTextRules) {
    struct Case {
        // Characters are taken lowest byte first, low word before high word: 0x2D4D4953 gives
        // "SIM-" and 0x32343030 gives "0042". The first zero byte ends the text, and a zero in the
        // very first place makes the serial invalid.
        uint32_t low, high;
        const char* text;
        bool valid;
    } cases[] = {
        {0, 0, "INVALID?", false},                       // first byte zero
        {0x31324241, 0, "AB21", true},                   // four characters, then zeros
        {0x2D4D4953, 0x32343030, "SIM-0042", true},      // eight characters
        {0x20202020, 0x20202020, "        ", true},      // blanks are allowed
        {0x23324241, 0, "INVALID?", false},              // a hash sign
        {0x00324241, 0x23232323, "AB2", true},           // bytes after the first zero are not examined
        {0x7A617A61, 0x005A415A, "azazZAZ", true},
        {0x31322E41, 0, "INVALID?", false},              // a full stop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        card.regs[54] = c.low;
        card.regs[55] = c.high;
        std::string text;
        EXPECT_EQ(card.GetSerialNumberString(text), c.valid);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(CardRegisters, VersionFieldsAndFailures) {
    // The low four bits of 0xABCD1237 give version 7. In register 48 the version is the second
    // byte, so 0x00004A00 gives 0x4A.
    card.regs[21] = 0xABCD1237;
    card.regs[48] = 0x00004A00;
    EXPECT_EQ(card.GetDeviceVersion(), 7u);
    EXPECT_EQ(card.GetBoardVersion(), 7u);
    EXPECT_EQ(card.GetPCIFPGAVersion(), 0x4A);
    EXPECT_EQ(card.GetPCIFPGAVersionString(), "4a");
    EXPECT_EQ(card.GetFPGAVersion(0), 0xFFFF);
    std::string text = "x";
    card.GetBootFPGAVersionString(text);
    EXPECT_TRUE(text.empty());
    // From here on these registers cannot be read, and the queries must return their error values
    // even though usable numbers were planted above.
    card.failingReads[21] = true;
    card.failingReads[48] = true;
    card.failingReads[50] = true;
    EXPECT_EQ(card.GetDeviceVersion(), 0xFFFFFFFFu);
    EXPECT_EQ(card.GetPCIFPGAVersion(), -1);
    EXPECT_EQ(card.GetDeviceID(), DEVICE_ID_NOTFOUND);
    card.SetOpen(false);
    // Drops the reads made so far, so that the later emptiness check concerns only the query on
    // the closed card.
    card.reads.clear();
    EXPECT_EQ(card.GetDeviceID(), DEVICE_ID_NOTFOUND);
    EXPECT_TRUE(card.reads.empty());  // no read on a closed card
}

TEST_F(CardRegisters, AutotimedInputs) {
    struct Case {
        // In the input status a set bit means not autotimed: bit 3 for input 1, bit 11 for input
        // 2. The analog and HDMI registers work the other way round, with bit 0 set meaning timed,
        // so 3 counts as timed and 2 does not.
        uint32_t inputStatus, analog, hdmi;
        bool in1, in2, analogTimed, hdmiTimed;
    } cases[] = {
        {0, 0, 0, true, true, false, false},
        {1u << 3, 1, 1, false, true, true, true},
        {1u << 11, 0, 1, true, false, false, true},
        {(1u << 3) | (1u << 11), 3, 2, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputStatus);
        card.regs[22] = c.inputStatus;
        card.regs[81] = c.analog;
        card.regs[126] = c.hdmi;
        EXPECT_EQ(card.GetInput1Autotimed(), c.in1);
        EXPECT_EQ(card.GetInput2Autotimed(), c.in2);
        EXPECT_EQ(card.GetInputAutotimed(0), c.in1);
        EXPECT_EQ(card.GetInputAutotimed(1), c.in2);
        // Index 2 has no such status bit here and is reported as not autotimed, even when inputs 0
        // and 1 are.
        EXPECT_FALSE(card.GetInputAutotimed(2));
        EXPECT_EQ(card.GetAnalogInputAutotimed(), c.analogTimed);
        EXPECT_EQ(card.GetHDMIInputAutotimed(), c.hdmiTimed);
    }
    // A failed read of the input status leaves the value 0: autotimed.
    card.regs[22] = 0xFFFFFFFF;
    card.failingReads[22] = true;
    EXPECT_TRUE(card.GetInput1Autotimed());
    card.failingReads[81] = true;
    // Here the value 0 left by a failed read means not timed, so the planted 1 must have no
    // effect.
    card.regs[81] = 1;
    EXPECT_FALSE(card.GetAnalogInputAutotimed());
}

TEST_F(CardRegisters, BitFileInfoNeedsAnOpenCard) {
    card.SetOpen(false);
    // The outputs start with contents, so that the checks show a failed call clears them.
    uint32_t length = 7;
    std::string date = "d", time = "t";
    EXPECT_FALSE(card.GetInstalledBitfileInfo(length, date, time));
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(date.empty());
    EXPECT_TRUE(time.empty());
}

}  // namespace
