// Status registers, VPID, RP188, VANC geometries and pulldown on the
// simulated driver.
#include <gtest/gtest.h>

#include <vector>

#include "simregs.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

// Each test opens a model on this one card. Register failures are injected through free functions
// of the simulator rather than the card, so TearDown clears them before closing; otherwise a
// failure set by one test could reach the next.
class RegStatus : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    CZKR4Card card;
};

TEST_F(RegStatus, VanCGeometriesAndReadBack) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    // A row holds the two requested flags, the geometry they lead to, and the flags read back. The
    // read-back follows the geometry and not the request: 720p asked for both gives 1280x740 and
    // reads back tall only, and taller without tall changes nothing, so 1080i stays at 1920x1080
    // with both flags false.
    const struct {
        ZKR4VideoFormat format;
        bool tall, taller;
        ZKR4FrameGeometry geometry;
        bool tallBack, tallerBack;
    } cases[] = {
        {ZKR4_FORMAT_1080p_2K_2400, true, true, ZKR4_FG_2048x1114, true, true},
        {ZKR4_FORMAT_1080p_2K_2400, true, false, ZKR4_FG_2048x1112, true, false},
        {ZKR4_FORMAT_1080i_5994, true, false, ZKR4_FG_1920x1112, true, false},
        {ZKR4_FORMAT_1080i_5994, false, true, ZKR4_FG_1920x1080, false, false},
        {ZKR4_FORMAT_720p_5994, true, true, ZKR4_FG_1280x740, true, false},
        {ZKR4_FORMAT_525_5994, true, true, ZKR4_FG_720x514, true, true},
        {ZKR4_FORMAT_625_5000, true, false, ZKR4_FG_720x598, true, false},
        {ZKR4_FORMAT_2K_2400, true, true, ZKR4_FG_2048x1588, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.tall << c.taller);
        ASSERT_TRUE(card.SetVideoFormat(c.format));
        EXPECT_TRUE(card.SetEnableVANCData(c.tall, c.taller));
        ZKR4FrameGeometry g = ZKR4_FG_INVALID;
        EXPECT_TRUE(card.GetFrameGeometry(&g));
        EXPECT_EQ(g, c.geometry);
        // Both flags start as the opposite of the expected answer, so a getter that returns true
        // without storing anything fails the row.
        bool tall = !c.tallBack, taller = !c.tallerBack;
        EXPECT_TRUE(card.GetEnableVANCData(&tall, &taller));
        EXPECT_EQ(tall, c.tallBack);
        EXPECT_EQ(taller, c.tallerBack);
    }
    // The longer overload takes the standard and geometry from the caller instead of the card, and
    // this pair is refused.
    EXPECT_FALSE(card.SetEnableVANCData(true, true, ZKR4Standard(6), ZKR4_FG_1920x1080));
}

TEST_F(RegStatus, QuadGeometryIsKeptByVanc) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM4));
    ASSERT_TRUE(card.SetVideoFormat(ZKR4VideoFormat(83)));
    // The call reports success although it leaves the geometry as it was: a quad raster is kept
    // even with both flags set.
    EXPECT_TRUE(card.SetEnableVANCData(true, true));
    ZKR4FrameGeometry g = ZKR4_FG_INVALID;
    EXPECT_TRUE(card.GetFrameGeometry(&g));
    EXPECT_EQ(g, ZKR4_FG_4x1920x1080);
}

TEST_F(RegStatus, RP188PerChannel) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    for (uint32_t ch = 0; ch < 8; ch++) {
        SCOPED_TRACE(ch);
        ZKR4Channel c = ZKR4Channel(ch);
        // Written through the output registers of channels without a signal.
        RP188_STRUCT tc = {0x00800000u | ch, 0x12345600u + ch, 0x00012300u + ch};
        simtest::StartRecord();
        EXPECT_TRUE(card.SetRP188Data(c, 0, tc));
        // The order is part of the check: DBB goes first, then the low and the high timecode
        // words, each through the channel's own entry in the register tables.
        EXPECT_EQ(simtest::WrittenRegisters(),
                  (std::vector<uint32_t>{gChannelToRP188DBBRegisterNum[ch], gChannelToRP188Bits031RegisterNum[ch],
                                         gChannelToRP188Bits3263RegisterNum[ch]}));
        EXPECT_TRUE(card.SetRP188Mode(c, ZKR4_RP188Mode(1)));
        // The mode starts at 0, so reading 1 shows that the getter stored what the card holds.
        ZKR4_RP188Mode mode = ZKR4_RP188Mode(0);
        EXPECT_TRUE(card.GetRP188Mode(c, &mode));
        EXPECT_EQ(mode, ZKR4_RP188Mode(1));
        EXPECT_TRUE(card.SetRP188Source(c, 0x5A));
        uint32_t source = 0;
        EXPECT_TRUE(card.GetRP188Source(c, source));
        EXPECT_EQ(source, 0x5Au);
    }
    // Channel values run from 0 to 7 here, so 8 is the first one past the end; both the setter and
    // the getter refuse it.
    EXPECT_FALSE(card.SetRP188Source(ZKR4Channel(8), 1));
    RP188_STRUCT tc = {};
    EXPECT_FALSE(card.GetRP188Data(ZKR4Channel(8), 0, tc));
}

TEST_F(RegStatus, RP188OfAnInputFollowsItsSignal) {
    simtest::ModelDevice device;
    device.deviceID = DEVICE_ID_FENWY88;
    // The list is indexed by input, so the fifth entry puts a 1080i signal on the input that
    // ZKR4_CHANNEL5 reads, while the four zeros leave the others without one.
    device.sdiInputs = {0, 0, 0, 0, ZKR4_FORMAT_1080i_5994};
    ASSERT_TRUE(simtest::OpenModel(card, device));
    RP188_STRUCT first = {}, later = {};
    EXPECT_TRUE(card.GetRP188Data(ZKR4_CHANNEL5, 0, first));
    EXPECT_NE(first.DBB & 0x20000, 0u);  // fresh timecode
    bool bypass = true;
    EXPECT_TRUE(card.IsRP188BypassEnabled(ZKR4_CHANNEL5, bypass));
    // Writes do not replace what the input delivers.
    ASSERT_TRUE(card.SetRP188Data(ZKR4_CHANNEL5, 0, RP188_STRUCT{0, 0x11111111, 0x11111111}));
    // Had the write stuck, DBB would read 0 and Low 0x11111111. The bit 0x20000 and a different
    // Low show that the values still come from the input.
    EXPECT_TRUE(card.GetRP188Data(ZKR4_CHANNEL5, 0, later));
    EXPECT_NE(later.DBB & 0x20000, 0u);
    EXPECT_NE(later.Low, 0x11111111u);
}

TEST_F(RegStatus, FieldsOfStatusAndControl) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    // Channels 3 and 1 share the pulldown register 165, while channel 2 uses 166. That is why
    // setting channel 3 makes the later read of channel 1 return true.
    EXPECT_TRUE(card.SetPulldownMode(ZKR4_CHANNEL3, true));
    EXPECT_TRUE(card.SetPulldownMode(ZKR4_CHANNEL2, true));
    EXPECT_TRUE(card.SetLEDState(0xA));
    EXPECT_TRUE(card.SetVideoLimiting(ZKR4VideoLimiting(2)));
    EXPECT_TRUE(card.SetVANCShiftMode(ZKR4_CHANNEL2, ZKR4VANCDataShiftMode(1)));
    EXPECT_TRUE(card.SetRegisterWritemode(ZKR4RegisterWriteMode(2), ZKR4_CHANNEL2));
    EXPECT_TRUE(card.SetMixerVancOutputFromForeground(1, true));
    EXPECT_FALSE(card.SetMixerVancOutputFromForeground(2, true));  // two mixers on this model
    // Seven accepted calls give seven writes in call order, and the refused mixer call adds none.
    // Register 0 appears twice, for the LEDs and for the write mode, so reading both back below
    // also shows that neither write disturbed the other's bits.
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{165, 166, 0, 9, 5, 0, 247}));
    bool pulldown = false, fg = false;
    uint32_t led = 0;
    ZKR4VideoLimiting limiting = ZKR4VideoLimiting(0);
    ZKR4VANCDataShiftMode shift = ZKR4VANCDataShiftMode(0);
    ZKR4RegisterWriteMode wm = ZKR4RegisterWriteMode(0);
    EXPECT_TRUE(card.GetPulldownMode(ZKR4_CHANNEL1, pulldown));
    EXPECT_TRUE(card.GetLEDState(&led));
    EXPECT_TRUE(card.GetVideoLimiting(&limiting));
    EXPECT_TRUE(card.GetVANCShiftMode(ZKR4_CHANNEL2, &shift));
    EXPECT_TRUE(card.GetRegisterWritemode(&wm, ZKR4_CHANNEL2));
    EXPECT_TRUE(card.GetMixerVancOutputFromForeground(1, fg));
    EXPECT_TRUE(pulldown);
    EXPECT_EQ(led, 0xAu);
    EXPECT_EQ(limiting, ZKR4VideoLimiting(2));
    EXPECT_EQ(shift, ZKR4VANCDataShiftMode(1));
    EXPECT_EQ(wm, ZKR4RegisterWriteMode(2));
    EXPECT_TRUE(fg);
    // The two flags select reads and writes, so here reads fail and writes still work. The getter
    // must return false and leave the caller's variable at the true set just before.
    vyxsim::FailRegister(165, true, false);
    pulldown = true;
    EXPECT_FALSE(card.GetPulldownMode(ZKR4_CHANNEL1, pulldown));
    EXPECT_TRUE(pulldown);
}

TEST_F(RegStatus, VpidAndPciIdentity) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    // The VPID registers are written here as a receiver would fill them.
    ASSERT_TRUE(card.WriteRegister(306, 0x89CA0601));
    ASSERT_TRUE(card.WriteRegister(307, 0x89CA0602));
    // The value 7 marks outputs that were not touched. The per-channel call succeeds and leaves
    // them alone, while ReadSDI3InVPID further down stores 0 in both.
    uint32_t a = 7, b = 7;
    EXPECT_TRUE(card.ReadSDIInVPID(ZKR4_CHANNEL3, a, b));
    EXPECT_EQ(a, 7u);  // no link valid: nothing read
    EXPECT_EQ(b, 7u);
    EXPECT_TRUE(card.ReadSDI3InVPID(&a, &b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    // The card stays open while the ID in register 10371 changes, so both answers have to follow
    // the register's present value: true for 0xDB07 and 0xDB08, false for 0xDB09.
    for (uint32_t id : {0xDB07u, 0xDB08u, 0xDB09u}) {
        ASSERT_TRUE(card.WriteRegister(10371, id));
        EXPECT_EQ(card.SupportsP2PTransfer(), id != 0xDB09u);
        EXPECT_EQ(card.SupportsP2PTarget(), id != 0xDB09u);
    }
    EXPECT_FALSE(card.ReadPCIDeviceID(nullptr));
    ASSERT_TRUE(card.WriteRegister(13, 0x13579BDF));
    uint32_t* regs = nullptr;
    // The returned pointer addresses register 13 itself, so dereferencing it without an added
    // offset gives the value just written.
    ASSERT_TRUE(card.GetRegisterBaseAddress(13, &regs));
    EXPECT_EQ(*regs, 0x13579BDFu);
}

}  // namespace
