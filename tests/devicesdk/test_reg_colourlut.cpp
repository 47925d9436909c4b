// LUT banks on the simulated driver: mode, saturation and bank fields of both
// register layouts, gamma and range tables recomputed here, and tables
// downloaded into every bank and read back bank by bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fieldwrites.h"
#include "simregs.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

// Expected writes below read as register number, field value before shifting, and mask. A mode of
// 3 under mask 0x60000 is therefore listed as 3, although it lands in the register as 3 << 17.
typedef simtest::FieldWrite Write;
using simtest::FieldWrites;

// The three colour tables the host window shows, unpacked.
struct Window {
    // Each vector ends up with 1024 codes of ten bits, in table order.
    std::vector<uint32_t> red, green, blue;
};

// Reads whatever bank the host window currently shows, so a caller that wants a particular bank
// must select it first. The window is three runs of 512 registers: red from 512, green from 1024,
// blue from 1536.
Window ReadWindow(CZKR4Card& card) {
    Window w;
    std::vector<uint32_t>* colours[3] = {&w.red, &w.green, &w.blue};
    for (uint32_t c = 0; c < 3; c++)
        for (uint32_t i = 0; i < 512; i++) {
            // One register packs two neighbouring entries: the even one in bits 6-15, the odd one
            // in bits 22-31. Red entries 0 and 1 come from register 512, entries 1022 and 1023
            // from register 1023.
            uint32_t word = simtest::RegisterValue(card, 512 + 512 * c + i);
            colours[c]->push_back((word >> 6) & 0x3FF);
            colours[c]->push_back(word >> 22);
        }
    return w;
}

// A table that differs for every LUT and bank.
std::vector<double> Distinct(uint32_t lut, uint32_t bank) {
    // 7 shares no factor with 1024, so a table holds each code from 0 to 1023 once, and a swapped
    // or shifted entry shows up. The start value tells tables apart: 0 for LUT 1 bank 0, 31 for
    // its bank 1, 97 for LUT 2 bank 0.
    std::vector<double> t(1024);
    for (uint32_t i = 0; i < 1024; i++)
        t[i] = double((i * 7 + 97 * lut + 31 * bank) % 1024);
    return t;
}

// Drops any fraction, which suits the whole numbers Distinct produces. Tables computed from a
// power law need Rounded instead.
std::vector<uint32_t> Codes(const std::vector<double>& t) {
    std::vector<uint32_t> codes;
    for (double v : t)
        codes.push_back(uint32_t(v));
    return codes;
}

// The code a table value is stored as: nearest, within 0..1023.
uint32_t Rounded(double v) { return uint32_t(std::floor(std::min(1023.0, std::max(0.0, v)) + 0.5)); }

// Every test gets its own card object, but injected register failures are set through free
// functions of the simulator, not through the card. TearDown therefore has to reset them even when
// a test stopped early at a failed ASSERT.
class RegColourLut : public ::testing::Test {
protected:
    void TearDown() override {
        // Cleared before closing, so that a failure still armed cannot affect the close or the
        // next test.
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    uint32_t Reg(uint32_t reg) { return simtest::RegisterValue(card, reg); }
    // Needs no open device: the formula test calls it on a card that was never opened. A refused
    // type is reported as a test failure, but the table is still returned.
    std::vector<double> Gamma(int type, int direction) {
        // -1 is outside the results expected below, so an entry the generator skips stands out.
        std::vector<double> t(1024, -1.0);
        EXPECT_TRUE(card.GenerateGammaTable(ZKR4LutType(type), direction, t.data()));
        return t;
    }
    CZKR4Card card;
};

TEST_F(RegColourLut, GammaTablesAgainstTheirFormulas) {
    // The two exponents are reciprocals, about 0.818 and 1.222, so direction 1 reverses the power
    // law that direction 0 applies.
    const double p0 = 1.8 / 2.2, p1 = 2.2 / 1.8;
    // These types yield the identity table. 100 shows that a type with no formula of its own is
    // accepted and treated the same way rather than refused.
    for (int type : {0, 1, 2, 8, 100}) {
        std::vector<double> t = Gamma(type, 0);
        for (uint32_t i = 0; i < 1024; i++)
            ASSERT_EQ(t[i], double(i)) << type;
    }
    for (int d : {0, 1}) {
        SCOPED_TRACE(d);
        double p = d == 0 ? p0 : p1;
        // Types 3 and 4 work over the full 0-1023 scale; 5 and 6 apply a curve between codes 64
        // and 939 and pass the codes outside through.
        std::vector<double> power = Gamma(3, d), curve = Gamma(4, d);
        std::vector<double> power5 = Gamma(5, d), curve6 = Gamma(6, d);
        EXPECT_EQ(power[0], 0.0);
        EXPECT_DOUBLE_EQ(power[1023], 1023.0);
        EXPECT_EQ(curve[0], 0.0);
        // A tolerance is needed here because 1.099 - 0.099 need not come out as exactly 1 in
        // floating point.
        EXPECT_NEAR(curve[1023], 1023.0, 1e-9);
        EXPECT_DOUBLE_EQ(power[400], 1023.0 * std::pow(400.0 / 1023.0, p));
        // Both ends of the curved part are sampled as well as the codes beyond it. At 64 the power
        // term is zero, which leaves the offset of 64; from 940 on, the index itself is the
        // result.
        for (uint32_t i : {0u, 30u, 64u, 940u, 1000u, 1023u}) {
            EXPECT_EQ(power5[i], double(i));
            EXPECT_EQ(curve6[i], double(i));
        }
        // 875 is 939 - 64, the length of the curved part, and 436 is 500 - 64, the distance of
        // entry 500 from its start.
        EXPECT_DOUBLE_EQ(power5[500], 875.0 * std::pow(436.0 / 875.0, p) + 64.0);
        // A table must not step backwards, above all at the joins of types 5 and 6: entry 939
        // reaches 875 + 64 = 939, and entry 940 continues with 940.
        for (uint32_t i = 1; i < 1024; i++) {
            ASSERT_GE(power[i], power[i - 1]) << i;
            ASSERT_GE(curve[i], curve[i - 1]) << i;
            ASSERT_GE(power5[i], power5[i - 1]) << i;
            ASSERT_GE(curve6[i], curve6[i - 1]) << i;
        }
    }
    EXPECT_NEAR(Gamma(5, 0)[65], 875.0 * std::pow(1.0 / 875.0, p0) + 64.0, 1e-12);
    // The literal checks the formula independently of p0: 875 to the power 1 - 0.818 is about
    // 3.43, plus 64.
    EXPECT_NEAR(Gamma(5, 0)[65], 67.43, 0.01);

    // The 1.8-power Rec. 709 curve, worked out here: below the knee the
    // linear segment, above it the power segment.
    std::vector<double> curve = Gamma(4, 0);
    // l is about 0.00024, far below the knee at 0.018, so entry 10 must lie on the linear segment,
    // at about 1.1.
    double l = std::pow(10.0 / 1023.0, 1.8);
    ASSERT_LT(l, 0.018);
    EXPECT_NEAR(curve[10], 1023.0 * 4.5 * l, 1e-9);
    // Here l is about 0.383, above the knee, and the entry comes to roughly 628.
    l = std::pow(600.0 / 1023.0, 1.8);
    EXPECT_NEAR(curve[600], 1023.0 * (1.099 * std::pow(l, 0.45) - 0.099), 1e-9);
    // Direction 1 undoes direction 0.
    std::vector<double> inverse = Gamma(4, 1);
    // Steps of 31 include both ends, since 1023 is 33 * 31. The first table's output is
    // fractional, so the inverse is interpolated between the two neighbouring entries.
    for (uint32_t i = 0; i < 1024; i += 31) {
        double y = curve[i];
        uint32_t k = uint32_t(y);
        // The test for 1023 keeps k + 1 inside the table when the curve reaches its top value.
        double back = k >= 1023 ? inverse[1023] : inverse[k] + (inverse[k + 1] - inverse[k]) * (y - k);
        EXPECT_NEAR(back, double(i), 1.5) << i;
    }

    // Range conversions.
    std::vector<double> toSmpte = Gamma(7, 1), toFull = Gamma(7, 0);
    EXPECT_EQ(toSmpte[0], 64.0);
    EXPECT_NEAR(toSmpte[1023], 940.0, 1e-9);
    EXPECT_NEAR(toSmpte[512], 512.0 * 876.0 / 1023.0 + 64.0, 1e-12);
    for (uint32_t i = 0; i < 64; i++)
        EXPECT_EQ(toFull[i], 0.0);
    EXPECT_NEAR(toFull[64], 0.0, 1e-9);
    EXPECT_NEAR(toFull[939], 1021.83, 0.01);
    for (uint32_t i = 940; i < 1024; i++)
        EXPECT_EQ(toFull[i], 1023.0);
    EXPECT_EQ(Gamma(7, 2)[0], 0.0);  // only direction 1 goes to the SMPTE range
    EXPECT_FALSE(card.GenerateGammaTable(ZKR4LutType(3), 0, nullptr));
}

TEST_F(RegColourLut, LoadRoundsClampsAndPacksEveryColour) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM3G));
    std::vector<double> t(1024);
    // A falling ramp, so that entries copied by index instead of by value would not match.
    for (uint32_t i = 0; i < 1024; i++)
        t[i] = 1023 - i;
    t[0] = -3.2;
    t[1] = 1023.6;
    t[2] = 511.5;
    t[3] = 70000.0;
    t[4] = std::nan("");
    t[5] = -1e300;
    card.LoadLUTTable(t.data());
    Window w = ReadWindow(card);
    std::vector<uint32_t> expected = Codes(t);
    // The first six entries are set by hand to what loading must make of them. Negative values and
    // NaN become 0, and 511.5 rounds up to 512. 1023.6 has to stop at 1023, because 1024 does not
    // fit in ten bits.
    expected[0] = 0, expected[1] = 1023, expected[2] = 512, expected[3] = 1023, expected[4] = 0, expected[5] = 0;
    EXPECT_EQ(w.red, expected);
    EXPECT_EQ(w.green, expected);
    EXPECT_EQ(w.blue, expected);
    // Bits 0-5 and 16-21 stay clear.
    EXPECT_EQ(Reg(512), 1023u << 22 | 0u << 6);
    for (uint32_t reg = 512; reg < 2048; reg += 97)
        EXPECT_EQ(Reg(reg) & 0x3F003F, 0u) << reg;
    card.LoadLUTTable(nullptr);  // nothing happens
}

TEST_F(RegColourLut, ModeSaturationAndControlSelect) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_TULQ4K));
    EXPECT_TRUE(card.SetColorCorrectionMode(ZKR4_CHANNEL1, ZKR4ColorCorrectionMode(3)));
    // Channel 1 uses register 68, while channels 2 and 4 are seen here to write register 69.
    // Channel 3 shares that mode field, which is why its getter below returns the 2 that was set
    // for channel 4.
    EXPECT_TRUE(card.SetColorCorrectionMode(ZKR4_CHANNEL4, ZKR4ColorCorrectionMode(2)));
    EXPECT_TRUE(card.SetColorCorrectionSaturation(ZKR4_CHANNEL1, 0x3FF));
    EXPECT_TRUE(card.SetColorCorrectionSaturation(ZKR4_CHANNEL2, 0x155));
    // This is bit 29 of register 68, the same bit that selecting a host access bank switches on
    // this register layout, so the two calls affect each other's state.
    EXPECT_TRUE(card.SetLUTControlSelect(ZKR4LUTControlSelect(1)));
    EXPECT_EQ(FieldWrites(), (std::vector<Write>{{68, 3, 0x60000},
                                                    {69, 2, 0x60000},
                                                    {68, 0x3FF, 0x3FF},
                                                    {69, 0x155, 0x3FF},
                                                    {68, 1, 0x20000000}}));
    // Mode, saturation and control select share one register, so each masked write has to leave
    // the other two fields alone.
    EXPECT_EQ(Reg(68), 0x20000000u | 3u << 17 | 0x3FFu);
    EXPECT_EQ(Reg(69), 2u << 17 | 0x155u);
    ZKR4ColorCorrectionMode mode = ZKR4ColorCorrectionMode(0);
    uint32_t saturation = 0;
    ZKR4LUTControlSelect select = ZKR4LUTControlSelect(0);
    EXPECT_TRUE(card.GetColorCorrectionMode(ZKR4_CHANNEL3, &mode));
    EXPECT_TRUE(card.GetColorCorrectionSaturation(ZKR4_CHANNEL1, &saturation));
    EXPECT_TRUE(card.GetLUTControlSelect(&select));
    EXPECT_EQ(mode, ZKR4ColorCorrectionMode(2));
    EXPECT_EQ(saturation, 0x3FFu);
    EXPECT_EQ(select, ZKR4LUTControlSelect(1));
}

TEST_F(RegColourLut, Version1HostAccessBankWrites) {
    // The number of LUTs decides which selections are written: in the cases below, bit 28 of
    // register 68 is touched on the five-LUT model and left alone on the two-LUT one.
    ASSERT_EQ(ZKR4DeviceGetNumLUTs(DEVICE_ID_TULQ4K), 5);
    ASSERT_EQ(ZKR4DeviceGetNumLUTs(DEVICE_ID_PELM3G), 2);
    struct Case {
        ZKR4DeviceID deviceID;
        uint32_t bank;
        std::vector<Write> writes;
        // Zero-based index of the channel whose LUT owns the bank, bank / 2: bank 6 is read back
        // through index 3.
        uint32_t readChannel;
    };
    // Banks 0-3 go to bits 30-31 of register 0. Banks 4-7 go to the same bits of register 68 as
    // bank - 4, with bit 29 set, so bank 6 is written as 2. Banks 8 and 9 set bit 28 and put bank
    // - 8 in bit 20. Bank 5 on the two-LUT model shows that the selection itself does not refuse a
    // LUT the model lacks.
    const Case cases[] = {
        {DEVICE_ID_PELM3G, 2, {{68, 0, 0x20000000}, {0, 2, 0xC0000000}}, 1},
        {DEVICE_ID_TULQ4K, 1, {{68, 0, 0x10000000}, {68, 0, 0x20000000}, {0, 1, 0xC0000000}}, 0},
        {DEVICE_ID_TULQ4K, 6, {{68, 0, 0x10000000}, {68, 1, 0x20000000}, {68, 2, 0xC0000000}}, 3},
        {DEVICE_ID_PELM3G, 5, {{68, 1, 0x20000000}, {68, 1, 0xC0000000}}, 2},
        {DEVICE_ID_TULQ4K, 9, {{68, 0, 0x20000000}, {0, 0, 0xC0000000}, {68, 1, 0x10000000}, {68, 1, 0x100000}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        ASSERT_TRUE(simtest::OpenModel(card, c.deviceID));
        EXPECT_TRUE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(c.bank)));
        EXPECT_EQ(FieldWrites(), c.writes);
        // 99 is not a bank, so a getter that reports success without storing a result is caught.
        ZKR4ColorCorrectionHostAccessBank bank = ZKR4ColorCorrectionHostAccessBank(99);
        EXPECT_TRUE(card.GetColorCorrectionHostAccessBank(&bank, ZKR4Channel(c.readChannel)));
        EXPECT_EQ(uint32_t(bank), c.bank);
    }
    // Bank 9 leaves LUT 5 selected and the other selections at rest.
    EXPECT_EQ(Reg(68) & 0x30100000, 0x10100000u);
    // Bank 9 also resets the bank field in register 0.
    EXPECT_EQ(Reg(0) >> 30, 0u);
    // Restarting the record drops the accesses made above; the final check then proves that the
    // refused calls neither read nor wrote a register.
    simtest::StartRecord();
    EXPECT_FALSE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(10)));
    ZKR4ColorCorrectionHostAccessBank bank = ZKR4ColorCorrectionHostAccessBank(0);
    EXPECT_FALSE(card.GetColorCorrectionHostAccessBank(&bank, ZKR4_CHANNEL6));
    EXPECT_FALSE(card.GetColorCorrectionHostAccessBank(nullptr, ZKR4_CHANNEL1));
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());
}

TEST_F(RegColourLut, Version2BanksAndEnables) {
    ASSERT_EQ(ZKR4DeviceGetLUTVersion(DEVICE_ID_FENWY88), 2u);
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    EXPECT_TRUE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(13)));
    EXPECT_TRUE(card.SetColorCorrectionOutputBank(ZKR4_CHANNEL8, 1));
    EXPECT_TRUE(card.SetLUTEnable(true, ZKR4_CHANNEL3));
    // Register 376 holds one bit per channel for each purpose: enables from bit 0, host banks from
    // bit 8, output banks from bit 16. Bank 13 is bank 1 of the seventh LUT, hence bit 8 + 6 = 14;
    // channel 8's output bank is bit 16 + 7 = 23.
    EXPECT_EQ(FieldWrites(), (std::vector<Write>{{376, 1, 1u << 14}, {376, 1, 1u << 23}, {376, 1, 1u << 2}}));
    EXPECT_EQ(Reg(376), 1u << 14 | 1u << 23 | 1u << 2);
    ZKR4ColorCorrectionHostAccessBank bank = ZKR4ColorCorrectionHostAccessBank(0);
    EXPECT_TRUE(card.GetColorCorrectionHostAccessBank(&bank, ZKR4_CHANNEL7));
    EXPECT_EQ(uint32_t(bank), 13u);
    // Host banks are kept per LUT in this layout, so selecting bank 13 leaves channel 2 on its own
    // bank 0, reported as 2 * 1 + 0 = 2.
    EXPECT_TRUE(card.GetColorCorrectionHostAccessBank(&bank, ZKR4_CHANNEL2));
    EXPECT_EQ(uint32_t(bank), 2u);
    uint32_t out = 0;
    EXPECT_TRUE(card.GetColorCorrectionOutputBank(ZKR4_CHANNEL8, &out));
    EXPECT_EQ(out, 1u);
    simtest::StartRecord();
    // Banks run from 0 to 15, two for each of eight channels, so 16 is the first one refused.
    // ZKR4Channel(8) is likewise one past channel 8, as the enumeration starts at 0.
    EXPECT_FALSE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(16)));
    EXPECT_FALSE(card.GetColorCorrectionHostAccessBank(&bank, ZKR4Channel(8)));
    EXPECT_FALSE(card.SetColorCorrectionOutputBank(ZKR4Channel(8), 1));
    EXPECT_FALSE(card.GetLUTV2OutputBank(ZKR4Channel(-1), &out));
    EXPECT_FALSE(card.SetLUTEnable(true, ZKR4Channel(8)));
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());
}

TEST_F(RegColourLut, Version1OutputBanks) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_TULQ4K));
    // Indexed by channel. The five bits follow no arithmetic pattern across the two registers, so
    // they are listed rather than computed.
    const Write fields[] = {{68, 1, 0x10000}, {69, 1, 0x10000}, {69, 1, 0x40000000}, {69, 1, 0x80000000},
                            {68, 1, 0x200000}};
    for (uint32_t ch = 0; ch < 5; ch++) {
        SCOPED_TRACE(ch);
        simtest::StartRecord();
        EXPECT_TRUE(card.SetColorCorrectionOutputBank(ZKR4Channel(ch), 1));
        EXPECT_EQ(FieldWrites(), std::vector<Write>{fields[ch]});
        uint32_t bank = 0;
        EXPECT_TRUE(card.GetColorCorrectionOutputBank(ZKR4Channel(ch), &bank));
        EXPECT_EQ(bank, 1u);
    }
    simtest::StartRecord();
    uint32_t bank = 0;
    // Channels 6 to 8 exist as values but have no output bank field in this layout; index 8 lies
    // past the last channel.
    for (uint32_t ch : {5u, 6u, 7u, 8u}) {
        EXPECT_FALSE(card.SetColorCorrectionOutputBank(ZKR4Channel(ch), 1));
        EXPECT_FALSE(card.GetColorCorrectionOutputBank(ZKR4Channel(ch), &bank));
    }
    // The layout has no LUT enables.
    EXPECT_FALSE(card.SetLUTEnable(true, ZKR4_CHANNEL1));
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());
}

// Every bank of every LUT keeps its own tables: all are written first, then
// each is selected and read back.
TEST_F(RegColourLut, DownloadIntoEveryBankAndReadBack) {
    for (ZKR4DeviceID id : {DEVICE_ID_TULQ4K, DEVICE_ID_FENWY88, DEVICE_ID_PELM3G}) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        ASSERT_TRUE(simtest::OpenModel(card, id));
        uint32_t luts = ZKR4DeviceGetNumLUTs(id);
        // Without a LUT the loops below would run zero times and the test would pass without
        // checking anything.
        ASSERT_GT(luts, 0u);
        // The vector returned by Distinct is a temporary that lasts until the full expression
        // ends, so its data pointer stays valid for the whole download.
        for (uint32_t lut = 0; lut < luts; lut++)
            for (uint32_t bank = 0; bank < 2; bank++)
                EXPECT_TRUE(card.DownloadLUTToHW(Distinct(lut, bank).data(), ZKR4Channel(lut), int(bank)));
        for (uint32_t lut = 0; lut < luts; lut++)
            for (uint32_t bank = 0; bank < 2; bank++) {
                SCOPED_TRACE(testing::Message() << "LUT " << lut + 1 << " bank " << bank);
                // Host banks number the LUTs' banks in one sequence: LUT 5 bank 1 is 2 * 4 + 1 =
                // 9.
                ASSERT_TRUE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(2 * lut + bank)));
                Window w = ReadWindow(card);
                std::vector<uint32_t> expected = Codes(Distinct(lut, bank));
                EXPECT_EQ(w.red, expected);
                EXPECT_EQ(w.green, expected);
                EXPECT_EQ(w.blue, expected);
            }
    }
}

TEST_F(RegColourLut, DownloadSequenceAndRefusals) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    std::vector<double> t = Distinct(0, 0);
    EXPECT_TRUE(card.DownloadLUTToHW(t.data(), ZKR4_CHANNEL6, 1));
    // A download switches the LUT's enable on, selects the host bank and switches the enable off
    // again: bits 5, 13 and 5 for channel 6, bank 1. The writes of the table itself do not appear
    // in this list.
    EXPECT_EQ(FieldWrites(), (std::vector<Write>{{376, 1, 1u << 5}, {376, 1, 1u << 13}, {376, 0, 1u << 5}}));
    simtest::StartRecord();
    EXPECT_FALSE(card.DownloadLUTToHW(t.data(), ZKR4Channel(8), 0));
    EXPECT_FALSE(card.DownloadLUTToHW(t.data(), ZKR4_CHANNEL1, 2));  // bank 2 is LUT 2's
    EXPECT_FALSE(card.DownloadLUTToHW(t.data(), ZKR4_CHANNEL1, -1));
    EXPECT_FALSE(card.DownloadLUTToHW(nullptr, ZKR4_CHANNEL1, 0));
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());

    // The table never lands in a bank other than the one asked for: not for
    // a LUT the model lacks, not when the selection fails.
    ASSERT_EQ(ZKR4DeviceGetNumLUTs(DEVICE_ID_PELM3G), 2);
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM3G));
    EXPECT_FALSE(card.DownloadLUTToHW(t.data(), ZKR4_CHANNEL3, 0));
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());
    // LUT 2 bank 1 is host bank 3, whose number goes into register 0, so a failure there breaks
    // the selection before the table is loaded.
    vyxsim::FailRegister(0, false, true);
    EXPECT_FALSE(card.DownloadLUTToHW(t.data(), ZKR4_CHANNEL2, 1));
    // Must come before the loop, because selecting banks 0-3 writes register 0 as well.
    vyxsim::ClearRegisterFailures();
    for (uint32_t bank = 0; bank < 4; bank++) {
        ASSERT_TRUE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(bank)));
        EXPECT_EQ(ReadWindow(card).red, std::vector<uint32_t>(1024, 0)) << bank;
    }

    // A model without LUTs: nothing touched, reported done.
    ASSERT_EQ(ZKR4DeviceGetNumLUTs(DEVICE_ID_FENWY1), 0);
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY1));
    // Contrast with the two-LUT model above, where a missing LUT is refused: with no LUTs at all
    // the call succeeds.
    EXPECT_TRUE(card.DownloadLUTToHW(t.data(), ZKR4_CHANNEL1, 0));
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());
    EXPECT_EQ(Reg(512), 0u);
}

TEST_F(RegColourLut, AutomaticSelection) {
    // Flag off: nothing printed, nothing done.
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    // The call prints to standard output, so the text is captured both to check it and to keep it
    // out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(card.UpdateJqLUTSelect(ZKR4_FORMAT_1080i_5994, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());

    // Gamma mode 0 selects type 1, which is never loaded.
    ASSERT_TRUE(card.WriteRegister(kVRegLUTType, 6));
    // Dropping the setup write from the record lets the check below demand that no register is
    // written at all.
    simtest::StartRecord();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(card.UpdateJqLUTSelect(ZKR4_FORMAT_1080i_5994, true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UpdateJqLUTSelect deprecated!!!\n");
    EXPECT_TRUE(simtest::Writes().empty());
    EXPECT_EQ(Reg(kVRegLUTType), 6u);

    struct Case {
        ZKR4DeviceID deviceID;
        uint32_t gamma, range, converter;
        ZKR4VideoFormat format;
        uint32_t type;
        // How many LUTs the call loads, counted from LUT 1. It is kept apart from the model's own
        // count because any LUTs beyond it must stay zero.
        uint32_t luts;
    };
    // Gamma mode 3 gives type 3 and mode 4 the Rec. 709 curve. Mode 1 goes by format: the power
    // law for 525 lines, the curve for 1080i. Range 1 turns types 3 and 4 into 5 and 6, so mode 4
    // with range 1 gives 6. Mode 2 takes the type from the converter register.
    const Case cases[] = {
        {DEVICE_ID_TULQ4KUFC, 3, 0, 0, ZKR4_FORMAT_1080i_5994, 3, 2},
        {DEVICE_ID_FENWY88, 1, 1, 0, ZKR4_FORMAT_525_5994, 5, 5},
        {DEVICE_ID_FENWY88, 1, 0, 0, ZKR4_FORMAT_1080i_5994, 4, 5},
        {DEVICE_ID_TULQ4K, 4, 1, 0, ZKR4_FORMAT_1080i_5994, 6, 5},
        {DEVICE_ID_FENWY24, 2, 0, 7, ZKR4_FORMAT_1080i_5994, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.deviceID << std::dec << " gamma " << c.gamma);
        // Reopening for each row matters for the zero check below, which must not see tables left
        // by the previous row.
        ASSERT_TRUE(simtest::OpenModel(card, c.deviceID));
        ASSERT_TRUE(card.WriteRegister(kVRegGammaMode, c.gamma));
        ASSERT_TRUE(card.WriteRegister(kVRegRGB10Range, c.range));
        ASSERT_TRUE(card.WriteRegister(kVRegRGBRangeConverterLUTType, c.converter));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(card.UpdateJqLUTSelect(c.format, true));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Reg(kVRegLUTType), c.type);
        std::vector<double> expected[2];
        // Bank 0 receives direction 0 and bank 1 direction 1, so the expected tables can be
        // indexed by bank.
        for (int d = 0; d < 2; d++) {
            expected[d].resize(1024);
            card.GenerateGammaTable(ZKR4LutType(c.type), d, expected[d].data());
        }
        uint32_t luts = ZKR4DeviceGetNumLUTs(c.deviceID);
        for (uint32_t lut = 0; lut < luts; lut++)
            for (uint32_t bank = 0; bank < 2; bank++) {
                SCOPED_TRACE(testing::Message() << "LUT " << lut + 1 << " bank " << bank);
                ASSERT_TRUE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(2 * lut + bank)));
                std::vector<uint32_t> red = ReadWindow(card).red;
                if (lut < c.luts) {
                    for (uint32_t i = 0; i < 1024; i++)
                        ASSERT_EQ(red[i], Rounded(expected[bank][i])) << i;
                } else {
                    EXPECT_EQ(red, std::vector<uint32_t>(1024, 0));
                }
            }
        // The type just loaded is not loaded again.
        simtest::StartRecord();
        testing::internal::CaptureStdout();
        EXPECT_TRUE(card.UpdateJqLUTSelect(c.format, true));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(simtest::Writes().empty());
    }
}

TEST_F(RegColourLut, NonContiguousMasksKeepTheOtherBits) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    // Under the mask used next, only bit 16 is set at the start. The write therefore has to clear
    // bit 16 and set bit 24, giving 0x01FE00FF; copying bits without clearing first would leave
    // 0x01FF00FF.
    ASSERT_TRUE(card.WriteRegister(376, 0x00FF00FF));
    // Mask bits 8, 16 and 24: the value shifted by the mask's lowest bit
    // lands under the mask (bit 24 set, 8 and 16 clear) and nothing else moves.
    ASSERT_TRUE(card.WriteRegister(376, 0x10000, 0x01010100, 8));
    EXPECT_EQ(Reg(376), 0x01FE00FFu);
    uint32_t value = 0;
    ASSERT_TRUE(card.ReadRegister(376, &value, 0x00000101, 0));
    EXPECT_EQ(value, 0x1u);  // bit 0 set, bit 8 cleared above
}

}  // namespace
