// Register access with masks and shifts, virtual registers and multi-register
// reads against the simulated driver.
#include <gtest/gtest.h>

#include <cstring>

#include "simdevices.h"
#include "zkr4macdriverinterface.h"

namespace {

// Gives the shift that lines a value up with its mask: 0x00F00000 gives 20. Zero is handled apart
// because __builtin_ctz(0) is undefined.
uint32_t LowestSetBit(uint32_t mask) {
    return mask == 0 ? 0 : static_cast<uint32_t>(__builtin_ctz(mask));
}

class DriverRegisters : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::InstallDefaultDevices();
        ASSERT_TRUE(device.Open(0));
    }
    CZKR4MacDriverInterface device;
};

TEST_F(DriverRegisters, MaskedWritesLeaveOtherBitsAndReadsShiftDown) {
    // The expected word is (before & ~mask) | ((value << shift) & mask). For 0xFFFFFFFF, mask 0xF0
    // and value 3 the shift is 4, so 0xFFFFFF0F | 0x30 gives 0xFFFFFF3F. In the last row 2 << 16
    // is 0x20000, which misses both bits of mask 0x50000, so nothing is set.
    struct Case {
        uint32_t before;
        uint32_t mask;
        uint32_t value;
        uint32_t after;
    } cases[] = {
        {0x00000000, 0xFFFFFFFF, 0xDEADBEEF, 0xDEADBEEF},
        {0xFFFFFFFF, 0x000000F0, 0x3, 0xFFFFFF3F},
        {0x12345678, 0x00F00000, 0xA, 0x12A45678},
        {0x00000000, 0x80000000, 1, 0x80000000},
        {0xFFFFFFFF, 0x00000001, 0, 0xFFFFFFFE},
        // Value bits beyond the mask are dropped.
        {0x00000000, 0x00000F00, 0xFFF, 0x00000F00},
        // Non-contiguous mask: the value is placed from the lowest set bit
        // and only the mask's bits change.
        {0x00000000, 0x00000F0F, 0xFFFF, 0x00000F0F},
        {0xFFFFFFFF, 0x00000F0F, 0x0, 0xFFFFF0F0},
        {0x00000000, 0x00050000, 0x5, 0x00050000},
        {0x00000000, 0x00050000, 0x2, 0x00000000},
    };
    for (uint32_t reg : {10910u, 10911u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "reg " << reg << " mask 0x" << std::hex << c.mask);
            // A full-word write seeds the register, so a row does not depend on what the row
            // before it left there.
            ASSERT_TRUE(device.WriteRegister(reg, c.before, 0xFFFFFFFF, 0));
            ASSERT_TRUE(device.WriteRegister(reg, c.value, c.mask, LowestSetBit(c.mask)));
            uint32_t whole = 0;
            ASSERT_TRUE(device.ReadRegister(reg, &whole, 0xFFFFFFFF, 0));
            EXPECT_EQ(whole, c.after);
            uint32_t field = 0;
            ASSERT_TRUE(device.ReadRegister(reg, &field, c.mask, LowestSetBit(c.mask)));
            // The masked read is the inverse step: 0x12A45678 under mask 0x00F00000 gives
            // 0x00A00000, shifted down by 20 to 0xA.
            EXPECT_EQ(field, (c.after & c.mask) >> LowestSetBit(c.mask));
        }
    }
}

TEST_F(DriverRegisters, ReferenceFormReadsTheSameField) {
    ASSERT_TRUE(device.WriteRegister(10912, 0xABCD1234));
    uint32_t value = 0;
    // This overload takes the result by reference instead of by pointer. 0xABCD1234 & 0xFF00 is
    // 0x1200, and shifting by 8 leaves 0x12.
    ASSERT_TRUE(device.ReadRegister(10912, value, 0xFF00, 8));
    EXPECT_EQ(value, 0x12u);
}

TEST_F(DriverRegisters, VirtualRegistersAreKeptPerDevice) {
    CZKR4MacDriverInterface other;
    ASSERT_TRUE(other.Open(1));
    ASSERT_TRUE(device.WriteRegister(10305, 1));
    ASSERT_TRUE(other.WriteRegister(10305, 0));
    // The preset 9 is neither of the written values, so an output left alone would show.
    uint32_t a = 9, b = 9;
    ASSERT_TRUE(device.ReadRegister(10305, &a));
    ASSERT_TRUE(other.ReadRegister(10305, &b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 0u);
    // Settings through the driver-held setting members land in the same place.
    ASSERT_TRUE(device.SetLatencyTimerValue(0x77));
    uint32_t latency = 0;
    ASSERT_TRUE(device.ReadRegister(10304, &latency));
    EXPECT_EQ(latency, 0x77u);
    // Register 10305 was written as 1 above, and the setting reads true without having been set
    // through its own member.
    bool av = false;
    ASSERT_TRUE(device.GetAudioAVSyncEnable(&av));
    EXPECT_TRUE(av);
}

// The value must live with the device: the second object did not take part in the write and still
// reads it.
TEST_F(DriverRegisters, AnotherObjectOnTheSameDeviceSeesTheWrite) {
    CZKR4MacDriverInterface second;
    ASSERT_TRUE(second.Open(0));
    ASSERT_TRUE(device.WriteRegister(10913, 0x5A5A));
    uint32_t value = 0;
    ASSERT_TRUE(second.ReadRegister(10913, &value));
    EXPECT_EQ(value, 0x5A5Au);
}

TEST_F(DriverRegisters, ReadRegisterMultiReadsEveryEntry) {
    ASSERT_TRUE(device.WriteRegister(10914, 0x00F0));
    ZKR4ReadWriteRegisterSingle entries[3];
    // Zeroing matters because entries 0 and 2 rely on a shift of 0 that is not set below.
    std::memset(entries, 0, sizeof entries);
    entries[0].registerNumber = 50;
    entries[0].registerMask = 0xFFFFFFFF;
    entries[1].registerNumber = 10914;
    entries[1].registerMask = 0xF0;
    entries[1].registerShift = 4;
    entries[2].registerNumber = 10914;
    entries[2].registerMask = 0xFFFFFFFF;
    // The marker must survive: when the entries are read successfully, the call leaves this output
    // alone.
    uint32_t failed = 0xAAAA;
    ASSERT_TRUE(device.ReadRegisterMulti(3, &failed, entries));
    EXPECT_EQ(failed, 0xAAAAu);
    EXPECT_EQ(entries[0].registerValue, static_cast<uint32_t>(device.DeviceID()));
    // The same register is read twice in one call with different masks: (0xF0 & 0xF0) >> 4 is 0xF
    // here, while the full mask of the next entry gives 0xF0.
    EXPECT_EQ(entries[1].registerValue, 0xFu);
    EXPECT_EQ(entries[2].registerValue, 0xF0u);
}

TEST_F(DriverRegisters, DeviceIdentityIsReadOnly) {
    uint32_t id = 0;
    ASSERT_TRUE(device.ReadRegister(50, &id));
    // The result of this write is deliberately left unchecked; what counts is that register 50
    // reads the same afterwards.
    device.WriteRegister(50, 0x12345678);
    uint32_t again = 0;
    ASSERT_TRUE(device.ReadRegister(50, &again));
    EXPECT_EQ(again, id);
}

}  // namespace
