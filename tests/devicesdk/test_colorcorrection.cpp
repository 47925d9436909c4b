// The colour-correction object on the simulated driver: tables built from
// gamma, gain and offset, moved to and from the host window, and the bank
// ping-pong.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "simregs.h"
#include "zkr4colorcorrection.h"
#include "zkr4devicefeatures.h"

namespace {

typedef CZKR4ColorCorrection CC;

class ColorCorrection : public ::testing::Test {
protected:
    // Opens the model with the card, then the object on the same device.
    void Open(ZKR4DeviceID id) {
        ASSERT_TRUE(simtest::OpenModel(card, id));
        cc.reset(new CC(card.GetIndexNumber(), false, 0));
        ASSERT_TRUE(cc->IsOpen());
    }
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        cc.reset();
        card.Close();
    }
    std::vector<uint16_t> Table(CC::ColorCorrectionColor c) {
        const uint16_t* t = cc->GetTableBaseAddress(c);
        return std::vector<uint16_t>(t, t + CC::kTableEntries);
    }
    uint32_t HostBank() {
        ZKR4ColorCorrectionHostAccessBank bank = ZKR4ColorCorrectionHostAccessBank(0);
        EXPECT_TRUE(card.GetColorCorrectionHostAccessBank(&bank, ZKR4_CHANNEL1));
        return uint32_t(bank);
    }
    uint32_t OutputBank() {
        uint32_t bank = 9;
        EXPECT_TRUE(card.GetColorCorrectionOutputBank(ZKR4_CHANNEL1, &bank));
        return bank;
    }
    CZKR4Card card;
    std::unique_ptr<CC> cc;
};

// Opening the object maps the window and writes nothing: the device's
// banks stay as they were (another program may be filling one).
TEST_F(ColorCorrection, OpenMapsTheWindowAndLeavesTheBanks) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM3G));
    ASSERT_TRUE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(2)));
    ASSERT_TRUE(card.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, 1));
    simtest::StartRecord();
    cc.reset(new CC(card.GetIndexNumber(), false, 0));
    ASSERT_TRUE(cc->IsOpen());
    EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{});
    EXPECT_EQ(HostBank(), 2u);
    EXPECT_EQ(OutputBank(), 1u);
    uint32_t* window = nullptr;
    ASSERT_TRUE(card.GetRegisterBaseAddress(512, &window));
    // Each object maps the window on its own; the same registers show.
    window[0] = 0x12345678;
    EXPECT_EQ(cc->GetHWTableBaseAddress(CC::Red)[0], 0x12345678u);
    cc->GetHWTableBaseAddress(CC::Blue)[511] = 0xCAFE0000;
    EXPECT_EQ(simtest::RegisterValue(card, 2047), 0xCAFE0000u);
    EXPECT_EQ(cc->GetHWTableBaseAddress(CC::All), nullptr);
    EXPECT_EQ(cc->GetTableBaseAddress(CC::All), nullptr);

    // Re-opened elsewhere with SetBoard: the window found, nothing written.
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    ASSERT_TRUE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(0)));
    simtest::StartRecord();
    EXPECT_TRUE(cc->SetBoard(card.GetIndexNumber()));
    EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{});
    EXPECT_EQ(HostBank(), 0u);
    EXPECT_NE(cc->GetHWTableBaseAddress(CC::Green), nullptr);

    // Asked for, the object takes bank 1 for host writes, bank 0 on air.
    ASSERT_TRUE(cc->SetupColorCorrectionPointers(false));
    EXPECT_EQ(HostBank(), 1u);
    EXPECT_EQ(OutputBank(), 0u);
}

TEST_F(ColorCorrection, ClosedObjectDoesNothing) {
    CC closed;
    EXPECT_FALSE(closed.SetupColorCorrectionPointers(false));
    for (CC::ColorCorrectionColor c : {CC::Red, CC::Green, CC::Blue})
        EXPECT_EQ(closed.GetHWTableBaseAddress(c), nullptr);
    closed.PingPongColorCorrectionTable();
    closed.SetColorCorrectionEnable(true);
    closed.BuildTables();
    closed.TransferTablesToHardware();
    std::vector<double> t(1024, 5.0), back(1024, -1.0);
    closed.SetTablesToHardware(t.data(), t.data(), t.data());
    closed.GetTablesFromHardware(back.data(), nullptr, nullptr);
    EXPECT_EQ(back[0], -1.0);
    // The software tables still work.
    closed.SetTables(t.data(), nullptr, nullptr);
    closed.GetTables(back.data(), nullptr, nullptr);
    EXPECT_EQ(back, t);
}

// Closing unmaps the window: the tables are not written through old
// pointers, and a re-open finds the window again.
TEST_F(ColorCorrection, WindowFollowsCloseAndReopen) {
    Open(DEVICE_ID_PELM3G);
    uint16_t index = card.GetIndexNumber();
    std::vector<double> t(1024, 100.0), back(1024, -1.0);
    ASSERT_TRUE(cc->Close());
    EXPECT_EQ(cc->GetHWTableBaseAddress(CC::Red), nullptr);
    cc->SetTablesToHardware(t.data(), t.data(), t.data());
    EXPECT_EQ(simtest::RegisterValue(card, 512), 0u);
    cc->GetTablesFromHardware(back.data(), nullptr, nullptr);
    EXPECT_EQ(back[0], -1.0);
    ASSERT_TRUE(cc->Open(index));
    cc->SetTablesToHardware(t.data(), nullptr, nullptr);
    EXPECT_EQ(simtest::RegisterValue(card, 512), 100u << 22 | 100u << 6);
    EXPECT_NE(cc->GetHWTableBaseAddress(CC::Red), nullptr);
}

TEST_F(ColorCorrection, BufferOfAGivenSize) {
    CC cc;
    cc.BuildTables();
    std::vector<uint32_t> small(CC::kPackedWords - 1, 7), exact(CC::kPackedWords, 7);
    EXPECT_FALSE(cc.TransferTablesToBuffer(small.data(), small.size()));
    EXPECT_EQ(small, std::vector<uint32_t>(CC::kPackedWords - 1, 7));
    EXPECT_FALSE(cc.TransferTablesToBuffer(nullptr, 5000));
    EXPECT_TRUE(cc.TransferTablesToBuffer(exact.data(), exact.size()));
    EXPECT_EQ(exact[1535], 1023u << 22 | 1022u << 6);
}

TEST_F(ColorCorrection, BuildTables) {
    CC cc;
    cc.BuildTables();
    const uint16_t* red = cc.GetTableBaseAddress(CC::Red);
    for (uint32_t j = 0; j < 1024; j++)
        ASSERT_EQ(red[j], j);
    EXPECT_EQ(red[1024], 1023);

    cc.SetColorCorrectionGain(CC::Green, 2.0);
    cc.SetColorCorrectionOffset(CC::Blue, -100.0);
    cc.BuildTables();
    const uint16_t* green = cc.GetTableBaseAddress(CC::Green);
    const uint16_t* blue = cc.GetTableBaseAddress(CC::Blue);
    EXPECT_EQ(green[511], 1022);
    for (uint32_t j = 512; j < CC::kTableEntries; j++)
        ASSERT_EQ(green[j], 1023) << j;
    for (uint32_t j = 0; j <= 100; j++)
        ASSERT_EQ(blue[j], 0) << j;
    EXPECT_EQ(blue[101], 1);
    EXPECT_EQ(red[700], 700);  // the other colours keep their values

    // Gamma 2.2 for all three, worked out here at a few points.
    cc.SetColorCorrectionValues(CC::All, 2.2, 1.0, 0.0);
    cc.BuildTables();
    for (const uint16_t* t : {red, green, blue}) {
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[1023], 1023);
        EXPECT_EQ(t[100], uint16_t(1023.0 * std::pow(100.0 / 1023.0, 1.0 / 2.2)));
        for (uint32_t j = 1; j < 1024; j++)
            ASSERT_GE(t[j], t[j - 1]);
    }
    cc.SetColorCorrectionGamma(CC::All, 0.0);  // degenerate, still in range
    cc.SetColorCorrectionGamma(CC::ColorCorrectionColor(7), 5.0);  // no such colour
    cc.BuildTables();
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1023], 1023);
}

TEST_F(ColorCorrection, TablesRoundClampAndPack) {
    Open(DEVICE_ID_TULQ4K);
    std::vector<double> red(1024), green(1024), blue(1024);
    for (uint32_t i = 0; i < 1024; i++) {
        red[i] = i * 0.5;
        green[i] = 1023.0 - i;
        blue[i] = (i * 13) % 1024;
    }
    red[0] = -3.2, red[1] = 511.5, red[2] = 70000.0;
    cc->SetTables(red.data(), green.data(), blue.data());
    std::vector<uint16_t> r = Table(CC::Red);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 512);
    EXPECT_EQ(r[2], 1023);
    EXPECT_EQ(r[3], 2);  // 1.5 rounds up
    EXPECT_EQ(r[5], 3);

    std::vector<double> back(1024);
    cc->GetTables(nullptr, back.data(), nullptr);
    EXPECT_EQ(back, green);

    // The buffer and the window get the same packed words.
    std::vector<uint32_t> buffer(CC::kPackedWords, 0xFFFFFFFF);
    cc->TransferTablesToBuffer(buffer.data());
    cc->TransferTablesToHardware();
    for (uint32_t w = 0; w < CC::kPackedWords; w++)
        ASSERT_EQ(simtest::RegisterValue(card, 512 + w), buffer[w]) << w;
    EXPECT_EQ(buffer[0], uint32_t(r[1]) << 22 | uint32_t(r[0]) << 6);
    EXPECT_EQ(buffer[512], 1022u << 22 | 1023u << 6);
    std::vector<double> hw(1024);
    cc->GetTablesFromHardware(nullptr, nullptr, hw.data());
    EXPECT_EQ(hw, blue);
}

TEST_F(ColorCorrection, SetTablesToHardwareChangesOnlyTheColoursGiven) {
    Open(DEVICE_ID_TULQ4K);
    std::vector<double> zero(1024, 0.0), t(1024);
    cc->SetTablesToHardware(zero.data(), zero.data(), zero.data());
    for (uint32_t i = 0; i < 1024; i++)
        t[i] = i + 0.4;
    t[1023] = 1023.6;
    cc->SetTablesToHardware(t.data(), nullptr, nullptr);
    std::vector<double> red(1024), green(1024, -1), blue(1024, -1);
    cc->GetTablesFromHardware(red.data(), green.data(), blue.data());
    for (uint32_t i = 0; i < 1024; i++)
        ASSERT_EQ(red[i], double(i));
    EXPECT_EQ(green, zero);
    EXPECT_EQ(blue, zero);
}

// An object whose channel-1 host-access bank reads as the test says (banks
// 4 to 9 never show through channel 1's field).
class ReportedBank : public CC {
public:
    ReportedBank(uint16_t index) : CC(index, false, 0) {}
    bool GetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank* bank, ZKR4Channel channel) override {
        if (channel != ZKR4_CHANNEL1)
            return false;
        *bank = ZKR4ColorCorrectionHostAccessBank(reported);
        return true;
    }
    uint32_t reported = 0;
};

TEST_F(ColorCorrection, PingPongByHostBank) {
    const struct {
        uint32_t before, host, output;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 3, 0}, {3, 2, 1}, {4, 1, 0}, {5, 0, 1},
                 {6, 3, 0}, {7, 2, 1}, {8, 1, 0}, {9, 1, 0}, {15, 1, 0}};
    Open(DEVICE_ID_TULQ4K);
    ReportedBank object(card.GetIndexNumber());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        object.reported = c.before;
        object.PingPongColorCorrectionTable();
        EXPECT_EQ(HostBank(), c.host);
        EXPECT_EQ(OutputBank(), c.output);
    }
    // Bank 2 on a two-LUT model: the host moves to bank 3, channel 1's output
    // takes bank 0.
    Open(DEVICE_ID_PELM3G);
    ASSERT_TRUE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(2)));
    simtest::StartRecord();
    cc->PingPongColorCorrectionTable();
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{68, 0, 68}));
    EXPECT_EQ(HostBank(), 3u);
    EXPECT_EQ(OutputBank(), 0u);
}

// The host fills one bank while the other is on air; each swap puts the bank
// just filled on air, and both banks keep their tables.
TEST_F(ColorCorrection, PingPongKeepsBothBanks) {
    for (ZKR4DeviceID id : {DEVICE_ID_PELM3G, DEVICE_ID_FENWY88}) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        Open(id);
        ASSERT_TRUE(cc->SetupColorCorrectionPointers(false));
        EXPECT_EQ(OutputBank(), 0u);
        std::vector<double> first(1024), second(1024), back(1024);
        for (uint32_t i = 0; i < 1024; i++) {
            first[i] = i;
            second[i] = 1023 - i;
        }
        cc->SetTablesToHardware(first.data(), first.data(), first.data());  // bank 1
        cc->PingPongColorCorrectionTable();
        EXPECT_EQ(OutputBank(), 1u);
        EXPECT_EQ(HostBank(), 0u);
        cc->SetTablesToHardware(second.data(), second.data(), second.data());  // bank 0
        cc->PingPongColorCorrectionTable();
        EXPECT_EQ(OutputBank(), 0u);
        EXPECT_EQ(HostBank(), 1u);
        cc->GetTablesFromHardware(back.data(), nullptr, nullptr);
        EXPECT_EQ(back, first);
        ASSERT_TRUE(card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(0)));
        cc->GetTablesFromHardware(nullptr, back.data(), nullptr);
        EXPECT_EQ(back, second);
    }
}

TEST_F(ColorCorrection, EnableWritesTheModeOfItsChannel) {
    Open(DEVICE_ID_TULQ4K);
    simtest::StartRecord();
    cc->SetColorCorrectionEnable(true);
    cc->SetColorCorrectionEnable(false);
    std::vector<vyxsim::RegisterAccess> w = simtest::Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].reg, 68u);
    EXPECT_EQ(w[0].mask, 0x60000u);
    EXPECT_EQ(w[0].value, 1u);
    EXPECT_EQ(w[1].value, 0u);
}

}  // namespace
