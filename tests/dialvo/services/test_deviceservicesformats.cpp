// The services' format, rate and geometry translations, input status
// decoding and analog converter modes, from the tables of their rules.
#include <gtest/gtest.h>

#include <memory>

#include "deviceservices.h"
#include "simregs.h"

namespace {

using S = DeviceServices;

// The rows together cover each number from 0 to 200 once. Numbers 115 to 200, and 0, expect
// 1920x1080, so an unlisted format number gets a usable geometry and not an invalid one.
TEST(ServicesFormats, FrameGeometryOfEveryFormat) {
    // The cast lets the loop below walk plain integers through a function that takes the
    // enumeration.
    auto geometry = [](uint32_t f) { return S::GetZKR4FrameGeometryFromVideoFormat(ZKR4VideoFormat(f)); };
    struct Range {
        // Both ends are inclusive: {17, 17} tests one number. A row whose first is above its last
        // would test nothing and still pass.
        uint32_t first, last;
        ZKR4FrameGeometry g;
    } ranges[] = {
        {1, 3, ZKR4_FG_1920x1080},     {4, 5, ZKR4_FG_1280x720},      {6, 12, ZKR4_FG_1920x1080},
        {13, 16, ZKR4_FG_2048x1080},   {17, 17, ZKR4_FG_1280x720},    {18, 20, ZKR4_FG_1920x1080},
        {21, 21, ZKR4_FG_1280x720},    {22, 22, ZKR4_FG_1920x1080},   {23, 25, ZKR4_FG_1920x1080},
        {26, 27, ZKR4_FG_2048x1080},   {28, 30, ZKR4_FG_1920x1080},   {31, 31, ZKR4_FG_1920x1080},
        {32, 32, ZKR4_FG_720x486},     {33, 33, ZKR4_FG_720x576},     {34, 36, ZKR4_FG_720x486},
        {37, 37, ZKR4_FG_720x576},     {38, 63, ZKR4_FG_1920x1080},   {64, 68, ZKR4_FG_2048x1556},
        {69, 79, ZKR4_FG_1920x1080},   {80, 85, ZKR4_FG_4x1920x1080}, {86, 91, ZKR4_FG_4x2048x1080},
        {92, 95, ZKR4_FG_4x1920x1080}, {96, 99, ZKR4_FG_4x2048x1080}, {100, 102, ZKR4_FG_4x1920x1080},
        {103, 105, ZKR4_FG_4x2048x1080}, {106, 109, ZKR4_FG_1920x1080}, {110, 114, ZKR4_FG_2048x1080},
        {115, 200, ZKR4_FG_1920x1080},  {0, 0, ZKR4_FG_1920x1080},
    };
    // The row {4, 5, ZKR4_FG_1280x720} gives two checks, format 4 and format 5. The format number
    // is printed on failure because a row alone would not tell which of its numbers went wrong.
    for (const Range& r : ranges)
        for (uint32_t f = r.first; f <= r.last; f++)
            EXPECT_EQ(geometry(f), r.g) << f;
}

TEST(ServicesFormats, TallGeometriesAndTwins) {
    // Each pair is the input and its expected tall geometry. A geometry that is already tall maps
    // to itself, so applying the function twice changes nothing: 720x486 gives 720x508, and
    // 720x508 gives 720x508 again.
    const ZKR4FrameGeometry tall[][2] = {
        {ZKR4_FG_1920x1080, ZKR4_FG_1920x1112}, {ZKR4_FG_1920x1112, ZKR4_FG_1920x1112},
        {ZKR4_FG_1280x720, ZKR4_FG_1280x740},   {ZKR4_FG_1280x740, ZKR4_FG_1280x740},
        {ZKR4_FG_720x486, ZKR4_FG_720x508},     {ZKR4_FG_720x508, ZKR4_FG_720x508},
        {ZKR4_FG_720x576, ZKR4_FG_720x598},     {ZKR4_FG_720x598, ZKR4_FG_720x598},
        {ZKR4_FG_2048x1080, ZKR4_FG_2048x1112}, {ZKR4_FG_2048x1112, ZKR4_FG_2048x1112},
        {ZKR4_FG_2048x1556, ZKR4_FG_2048x1588}, {ZKR4_FG_2048x1588, ZKR4_FG_2048x1588},
    };
    for (const auto& t : tall) {
        // Starts as invalid, so a call that returns true without writing its output fails the
        // comparison.
        ZKR4FrameGeometry out = ZKR4_FG_INVALID;
        EXPECT_TRUE(S::GetExtFrameGeometry(t[0], &out));
        EXPECT_EQ(out, t[1]) << t[0];
    }
    // Geometries with no tall counterpart in the rules still return true. The return value
    // therefore does not tell whether the output was written, and a caller has to set the output
    // before the call.
    for (ZKR4FrameGeometry g : {ZKR4_FG_4x1920x1080, ZKR4_FG_4x2048x1080, ZKR4_FG_1920x1114, ZKR4_FG_720x514}) {
        // No row of the table above expects 720x612, so finding it afterwards means the call did
        // not write one of the tall geometries.
        ZKR4FrameGeometry out = ZKR4_FG_720x612;
        EXPECT_TRUE(S::GetExtFrameGeometry(g, &out));
        EXPECT_EQ(out, ZKR4_FG_720x612) << g;  // left as it was
    }

    // Interlaced formats beside the segmented-frame formats of half the named rate: 1080i at 50
    // fields goes with 1080psf at 25 frames.
    const ZKR4VideoFormat twins[][2] = {
        {ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_1080psf_2500_2}, {ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_1080psf_2997_2},
        {ZKR4_FORMAT_1080i_6000, ZKR4_FORMAT_1080psf_3000_2}, {ZKR4_FORMAT_525_5994, ZKR4_FORMAT_525psf_2997},
        {ZKR4_FORMAT_625_5000, ZKR4_FORMAT_625psf_2500},
    };
    // The pairing is symmetric, so each row is looked up from both sides and a one-way entry would
    // fail.
    for (const auto& t : twins) {
        EXPECT_EQ(S::GetPairedInterlaceTransportFormat(t[0]), t[1]);
        EXPECT_EQ(S::GetPairedInterlaceTransportFormat(t[1]), t[0]);
    }
    // A format without a twin comes back as itself and not as unknown, so callers can use the
    // result without a check.
    EXPECT_EQ(S::GetPairedInterlaceTransportFormat(ZKR4_FORMAT_720p_5994), ZKR4_FORMAT_720p_5994);

    // The order of the arguments matters: 23.98 segmented frames followed by 525 lines at 59.94 is
    // a pulldown, the same two swapped are not, and 24.00 in place of 23.98 is not either.
    EXPECT_TRUE(S::IsPulldownConverterMode(ZKR4_FORMAT_1080psf_2398, ZKR4_FORMAT_525_5994));
    EXPECT_FALSE(S::IsPulldownConverterMode(ZKR4_FORMAT_525_5994, ZKR4_FORMAT_1080psf_2398));
    EXPECT_FALSE(S::IsPulldownConverterMode(ZKR4_FORMAT_1080psf_2400, ZKR4_FORMAT_525_5994));
    // The interlaced format comes first and its segmented twin second.
    EXPECT_TRUE(S::IsDeinterlacedMode(ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_1080psf_2997_2));
    EXPECT_TRUE(S::IsDeinterlacedMode(ZKR4_FORMAT_525_5994, ZKR4_FORMAT_525psf_2997));
    EXPECT_TRUE(S::IsDeinterlacedMode(ZKR4_FORMAT_625_5000, ZKR4_FORMAT_625psf_2500));
    // Being twins in the table above is not enough. The reversed pair is refused, and so is the
    // 1080-line pair at 50, although the 625-line pair at 50 is accepted.
    EXPECT_FALSE(S::IsDeinterlacedMode(ZKR4_FORMAT_1080psf_2997_2, ZKR4_FORMAT_1080i_5994));
    EXPECT_FALSE(S::IsDeinterlacedMode(ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_1080psf_2500_2));

    // Runs over the whole enumeration and not over a sample, so a format added later is expected
    // to be non-RGB until it is named in the condition below.
    for (int f = 0; f < ZKR4_FBF_NUMFRAMEBUFFERFORMATS; f++) {
        const bool rgb = f == ZKR4_FBF_ARGB || f == ZKR4_FBF_RGBA || f == ZKR4_FBF_10BIT_RGB || f == ZKR4_FBF_ABGR ||
                         f == ZKR4_FBF_10BIT_DPX;
        EXPECT_EQ(S::IsFrameBufferFormatRGB(ZKR4FrameBufferFormat(f)), rgb) << f;
    }
}

TEST(ServicesFormats, RatesAndFormatsFromRateAndStandard) {
    // Just the five rates from 47.95 to 60 are halved. Others come back unchanged: 29.97 stays
    // 29.97, and 120 stays 120 and does not become 60.
    const ZKR4FrameRate halves[][2] = {
        {ZKR4_FRAMERATE_6000, ZKR4_FRAMERATE_3000}, {ZKR4_FRAMERATE_5994, ZKR4_FRAMERATE_2997},
        {ZKR4_FRAMERATE_5000, ZKR4_FRAMERATE_2500}, {ZKR4_FRAMERATE_4800, ZKR4_FRAMERATE_2400},
        {ZKR4_FRAMERATE_4795, ZKR4_FRAMERATE_2398}, {ZKR4_FRAMERATE_2997, ZKR4_FRAMERATE_2997},
        {ZKR4_FRAMERATE_12000, ZKR4_FRAMERATE_12000},
    };
    for (const auto& h : halves)
        EXPECT_EQ(S::HalfFrameRate(h[0]), h[1]) << h[0];

    // The first five fields are the arguments in call order, the last is the result. Combinations
    // without a format expect unknown, such as 1080 at 60 or 720 at 30.
    struct Case {
        ZKR4FrameRate rate;
        ZKR4Standard standard;
        // For the 1080 standard at 25, 29.97 and 30 this is decided before the other two flags and
        // doubles the rate: 25 with level B, code 8 and segmented all set still gives
        // 1080p_5000_B. At 24 it has no effect, and the row gives 1080psf_2400.
        bool levelB;
        // The value 8 picks the 2K variant where the rules have one: 1080p at 60 gives
        // 1080p_6000_A with 0 and 1080p_2K_6000 with 8. The 1080 standard at 29.97 has none here,
        // so 8 still gives 1080i_5994.
        uint8_t code;
        // Separates formats that share a rate and a standard: 1080 at 25 is 1080psf_2500_2 when
        // set and 1080i_5000 when not. At 24 and 23.98 the 1080 rows give a segmented format even
        // with the flag clear.
        bool segmented;
        ZKR4VideoFormat expected;
    } cases[] = {
        {ZKR4_FRAMERATE_3000, ZKR4_STANDARD_1080, true, 0, true, ZKR4_FORMAT_1080p_6000_B},
        {ZKR4_FRAMERATE_3000, ZKR4_STANDARD_1080, false, 0, true, ZKR4_FORMAT_1080psf_3000_2},
        {ZKR4_FRAMERATE_3000, ZKR4_STANDARD_1080, false, 0, false, ZKR4_FORMAT_1080i_6000},
        {ZKR4_FRAMERATE_2997, ZKR4_STANDARD_1080, true, 0, false, ZKR4_FORMAT_1080p_5994_B},
        {ZKR4_FRAMERATE_2997, ZKR4_STANDARD_1080, false, 0, true, ZKR4_FORMAT_1080psf_2997_2},
        {ZKR4_FRAMERATE_2997, ZKR4_STANDARD_1080, false, 8, false, ZKR4_FORMAT_1080i_5994},
        {ZKR4_FRAMERATE_2500, ZKR4_STANDARD_1080, true, 8, true, ZKR4_FORMAT_1080p_5000_B},
        {ZKR4_FRAMERATE_2500, ZKR4_STANDARD_1080, false, 8, true, ZKR4_FORMAT_1080psf_2K_2500},
        {ZKR4_FRAMERATE_2500, ZKR4_STANDARD_1080, false, 0, true, ZKR4_FORMAT_1080psf_2500_2},
        {ZKR4_FRAMERATE_2500, ZKR4_STANDARD_1080, false, 0, false, ZKR4_FORMAT_1080i_5000},
        {ZKR4_FRAMERATE_2400, ZKR4_STANDARD_1080, false, 8, false, ZKR4_FORMAT_1080psf_2K_2400},
        {ZKR4_FRAMERATE_2400, ZKR4_STANDARD_1080, true, 0, false, ZKR4_FORMAT_1080psf_2400},
        {ZKR4_FRAMERATE_2398, ZKR4_STANDARD_1080, false, 8, false, ZKR4_FORMAT_1080psf_2K_2398},
        {ZKR4_FRAMERATE_2398, ZKR4_STANDARD_1080, false, 0, false, ZKR4_FORMAT_1080psf_2398},
        {ZKR4_FRAMERATE_6000, ZKR4_STANDARD_1080, false, 0, false, ZKR4_FORMAT_UNKNOWN},
        {ZKR4_FRAMERATE_6000, ZKR4_STANDARD_720, false, 0, false, ZKR4_FORMAT_720p_6000},
        {ZKR4_FRAMERATE_5994, ZKR4_STANDARD_720, false, 0, false, ZKR4_FORMAT_720p_5994},
        {ZKR4_FRAMERATE_2398, ZKR4_STANDARD_720, false, 0, false, ZKR4_FORMAT_720p_2398},
        {ZKR4_FRAMERATE_5000, ZKR4_STANDARD_720, false, 0, false, ZKR4_FORMAT_720p_5000},
        {ZKR4_FRAMERATE_3000, ZKR4_STANDARD_720, false, 0, false, ZKR4_FORMAT_UNKNOWN},
        {ZKR4_FRAMERATE_2500, ZKR4_STANDARD_720, false, 0, false, ZKR4_FORMAT_UNKNOWN},
        {ZKR4_FRAMERATE_2997, ZKR4_STANDARD_525, false, 0, true, ZKR4_FORMAT_525psf_2997},
        {ZKR4_FRAMERATE_2997, ZKR4_STANDARD_525, false, 0, false, ZKR4_FORMAT_525_5994},
        {ZKR4_FRAMERATE_2400, ZKR4_STANDARD_525, false, 0, false, ZKR4_FORMAT_525_2400},
        {ZKR4_FRAMERATE_2398, ZKR4_STANDARD_525, false, 0, false, ZKR4_FORMAT_525_2398},
        {ZKR4_FRAMERATE_2500, ZKR4_STANDARD_625, false, 0, true, ZKR4_FORMAT_625psf_2500},
        {ZKR4_FRAMERATE_2500, ZKR4_STANDARD_625, false, 0, false, ZKR4_FORMAT_625_5000},
        {ZKR4_FRAMERATE_2997, ZKR4_STANDARD_625, false, 0, false, ZKR4_FORMAT_UNKNOWN},
        {ZKR4_FRAMERATE_6000, ZKR4_STANDARD_1080p, false, 8, false, ZKR4_FORMAT_1080p_2K_6000},
        {ZKR4_FRAMERATE_6000, ZKR4_STANDARD_1080p, false, 0, false, ZKR4_FORMAT_1080p_6000_A},
        {ZKR4_FRAMERATE_5994, ZKR4_STANDARD_1080p, false, 0, false, ZKR4_FORMAT_1080p_5994_A},
        {ZKR4_FRAMERATE_2997, ZKR4_STANDARD_1080p, false, 8, false, ZKR4_FORMAT_1080p_2K_2997},
        {ZKR4_FRAMERATE_2500, ZKR4_STANDARD_1080p, false, 0, false, ZKR4_FORMAT_1080p_2500},
        {ZKR4_FRAMERATE_2398, ZKR4_STANDARD_1080p, false, 8, false, ZKR4_FORMAT_1080p_2K_2398},
        {ZKR4_FRAMERATE_5000, ZKR4_STANDARD_1080p, false, 0, false, ZKR4_FORMAT_1080p_5000_A},
        {ZKR4_FRAMERATE_5000, ZKR4_STANDARD_1080p, false, 8, false, ZKR4_FORMAT_1080p_2K_5000},
        {ZKR4_FRAMERATE_2500, ZKR4_STANDARD_2K, false, 0, false, ZKR4_FORMAT_2K_2500},
        {ZKR4_FRAMERATE_1500, ZKR4_STANDARD_2K, false, 0, false, ZKR4_FORMAT_2K_1500},
        {ZKR4_FRAMERATE_1498, ZKR4_STANDARD_2K, false, 0, false, ZKR4_FORMAT_2K_1498},
        {ZKR4_FRAMERATE_5994, ZKR4_STANDARD_2K, false, 0, false, ZKR4_FORMAT_UNKNOWN},
        {ZKR4_FRAMERATE_2500, ZKR4_STANDARD_INVALID, false, 0, false, ZKR4_FORMAT_UNKNOWN},
    };
    // The code is printed through int because a uint8_t would go to the stream as a character.
    for (const Case& k : cases)
        EXPECT_EQ(S::GetZKR4VideoFormat(k.rate, k.standard, k.levelB, k.code, k.segmented), k.expected)
            << k.rate << " " << k.standard << " " << k.levelB << " " << int(k.code) << " " << k.segmented;
}

TEST(ServicesFormats, AnalogOutputDacModes) {
    // The level matters for some formats and types: format 32 with type 2 gives 2 and 9 at level
    // 0, but 3 and 10 at level 1. Formats 21, 64 and 0 end the table with the fallback pair 1 and
    // 8, which format 32 also gets at level 2.
    struct Case {
        uint32_t format;
        int32_t type, level;
        // Two separate encodings of the same signal. Neither can be computed from the other: 8 in
        // wiv goes with several different values in dac.
        uint32_t dac, wiv;
    } cases[] = {
        {1, 3, 0, 9, 12},   {2, 4, 0, 15, 8},   {29, 1, 0, 12, 8},  {4, 3, 0, 11, 12},  {17, 4, 0, 17, 8},
        {5, 0, 0, 14, 8},   {6, 3, 0, 10, 12},  {19, 4, 0, 16, 8},  {12, 2, 1, 13, 8},  {13, 3, 0, 18, 12},
        {27, 4, 0, 20, 8}, {26, 1, 0, 19, 8},  {32, 0, 0, 4, 1},   {36, 0, 1, 5, 2},   {32, 2, 0, 2, 9},
        {32, 2, 1, 3, 10},  {32, 3, 0, 0, 12},  {32, 1, 0, 1, 8},   {32, 0, 2, 1, 8},   {33, 0, 1, 8, 0},
        {37, 3, 0, 6, 12},  {33, 1, 0, 7, 8},   {21, 3, 0, 1, 8},   {64, 3, 0, 1, 8},   {0, 3, 0, 1, 8},
    };
    // Each row feeds the same three inputs to both functions, so a rule changed in one of them
    // alone shows up here.
    for (const Case& k : cases) {
        EXPECT_EQ(S::GetVideoDACModeForVideoFormat(ZKR4VideoFormat(k.format), ZKR4AnalogType(k.type),
                                                   ZKR4AnalogBlackLevel(k.level)),
                  ZKR4VideoDACMode(k.dac))
            << k.format << " " << k.type << " " << k.level;
        EXPECT_EQ(S::GetWIVVideoDACMode(ZKR4VideoFormat(k.format), ZKR4AnalogType(k.type),
                                        ZKR4AnalogBlackLevel(k.level)),
                  k.wiv)
            << k.format << " " << k.type << " " << k.level;
    }
}

// Routines that read or write the device.
class ServicesDevice : public ::testing::Test {
protected:
    // The device description is taken by value: setting its ID leaves the caller's copy alone,
    // while the inputs and reference the caller filled in are kept. Closing first lets one test
    // open several devices in turn.
    void Open(ZKR4DeviceID id, simtest::ModelDevice device = {}) {
        card.Close();
        device.deviceID = id;
        ASSERT_TRUE(simtest::OpenModel(card, device));
        // Replaces and deletes the services of the previous Open, so fields a test set on them
        // directly are lost with them.
        services.reset(DeviceServices::CreateDeviceServices(id));
        // The services work on the fixture's card, which has to be open before they are used.
        services->mCard = &card;
    }
    void TearDown() override {
        // Register failures are set without naming a card, so they are cleared here and not left
        // for the next test.
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    // Declared before the services, so it is destroyed after them: they hold its address.
    CZKR4Card card;
    std::unique_ptr<DeviceServices> services;
};

// Each row goes from signal to mode and back: SetADCRegisters encodes it, the mode is read through
// the getter and straight from the register, and GetADCRegisters decodes it again.
TEST_F(ServicesDevice, AnalogInputModesRoundTrip) {
    Open(DEVICE_ID_TULQ4K);
    struct Case {
        ZKR4Standard standard;
        int32_t type, level;
        ZKR4FrameRate rate;
        // The mode number the signal is encoded to, for example 13 for 1080 lines at 29.97 with
        // type 1.
        uint32_t mode;
    } cases[] = {
        {ZKR4_STANDARD_1080, 1, 0, ZKR4_FRAMERATE_2400, 16}, {ZKR4_STANDARD_1080, 1, 0, ZKR4_FRAMERATE_2398, 16},
        {ZKR4_STANDARD_1080, 1, 0, ZKR4_FRAMERATE_2500, 15}, {ZKR4_STANDARD_1080, 1, 0, ZKR4_FRAMERATE_2997, 13},
        {ZKR4_STANDARD_720, 1, 0, ZKR4_FRAMERATE_5000, 14},  {ZKR4_STANDARD_720, 1, 0, ZKR4_FRAMERATE_5994, 12},
        {ZKR4_STANDARD_525, 2, 0, ZKR4_FRAMERATE_2997, 0},   {ZKR4_STANDARD_525, 1, 0, ZKR4_FRAMERATE_2997, 1},
        {ZKR4_STANDARD_525, 5, 0, ZKR4_FRAMERATE_2997, 2},   {ZKR4_STANDARD_525, 0, 0, ZKR4_FRAMERATE_2997, 3},
        {ZKR4_STANDARD_525, 2, 1, ZKR4_FRAMERATE_2997, 4},   {ZKR4_STANDARD_525, 0, 1, ZKR4_FRAMERATE_2997, 7},
        {ZKR4_STANDARD_625, 2, 0, ZKR4_FRAMERATE_2500, 8},   {ZKR4_STANDARD_625, 0, 0, ZKR4_FRAMERATE_2500, 11},
    };
    for (const Case& k : cases) {
        services->SetADCRegisters(k.standard, ZKR4AnalogType(k.type), ZKR4AnalogBlackLevel(k.level), k.rate);
        EXPECT_EQ(uint32_t(services->GetVideoADCMode()), k.mode);
        // Reading the low five bits of register 82 directly pins where the mode is kept. A setter
        // and getter that agreed on a wrong place would pass the line above.
        EXPECT_EQ(simtest::RegisterValue(card, 82) & 0x1F, k.mode);
        // The outputs start at values no row expects, so one that is left unwritten fails its
        // comparison.
        ZKR4Standard s = ZKR4_STANDARD_INVALID;
        ZKR4AnalogType t = ZKR4AnalogType(-1);
        ZKR4AnalogBlackLevel l = ZKR4AnalogBlackLevel(-1);
        ZKR4FrameRate r = ZKR4_FRAMERATE_UNKNOWN;
        EXPECT_TRUE(services->GetADCRegisters(&s, &t, &l, &r));
        // 24 and 23.98 both encode to mode 16, and mode 16 decodes to 24. The 23.98 row cannot
        // come back as it went in, so its decoded values are not compared.
        if (k.rate != ZKR4_FRAMERATE_2398) {
            EXPECT_EQ(s, k.standard);
            EXPECT_EQ(t, k.type);
            EXPECT_EQ(l, k.level);
            EXPECT_EQ(r, k.rate);
        }
    }
    // Signals with no mode of their own take mode 0.
    for (auto k : std::vector<Case>{{ZKR4_STANDARD_525, 3, 0, ZKR4_FRAMERATE_2997, 0},
                                    {ZKR4_STANDARD_625, 2, 1, ZKR4_FRAMERATE_2500, 0},
                                    {ZKR4_STANDARD_2K, 1, 0, ZKR4_FRAMERATE_2400, 0}}) {
        // Mode 9 is put there first, so the 0 read afterwards must have been written by
        // SetADCRegisters.
        services->SetVideoADCMode(ZKR4LSVideoADCMode(9));
        services->SetADCRegisters(k.standard, ZKR4AnalogType(k.type), ZKR4AnalogBlackLevel(k.level), k.rate);
        EXPECT_EQ(uint32_t(services->GetVideoADCMode()), 0u) << k.standard << " " << k.type;
    }
    // Modes above 16 leave the outputs alone.
    services->SetVideoADCMode(ZKR4LSVideoADCMode(20));
    // Values that tell an untouched output from a decoded one: no mode in the table above stands
    // for the 2K standard or the rate 14.98.
    ZKR4Standard s = ZKR4_STANDARD_2K;
    ZKR4AnalogType t = ZKR4AnalogType(9);
    ZKR4AnalogBlackLevel l = ZKR4AnalogBlackLevel(9);
    ZKR4FrameRate r = ZKR4_FRAMERATE_1498;
    // Returns true even though nothing was decoded, so a caller cannot rely on the result to know
    // that the outputs were filled.
    EXPECT_TRUE(services->GetADCRegisters(&s, &t, &l, &r));
    EXPECT_EQ(s, ZKR4_STANDARD_2K);
    EXPECT_EQ(r, ZKR4_FRAMERATE_1498);

    // A failed read of the analog input status: no standard, no rate.
    vyxsim::FailRegister(81);
    EXPECT_EQ(services->GetAnalogInputVideoStandard(), ZKR4_STANDARD_INVALID);
    EXPECT_EQ(services->GetAnalogInputVideoFrameRate(), ZKR4_FRAMERATE_UNKNOWN);
}

TEST_F(ServicesDevice, InputFormatsAndRates) {
    // Input 2 at 60 reports 59.94; at 29.97 its own rate.
    for (auto k : std::vector<std::pair<ZKR4VideoFormat, ZKR4FrameRate>>{
             {ZKR4_FORMAT_720p_6000, ZKR4_FRAMERATE_5994},
             {ZKR4_FORMAT_1080i_5994, ZKR4_FRAMERATE_2997},
             {ZKR4_FORMAT_1080i_5000, ZKR4_FRAMERATE_2500},
             {ZKR4_FORMAT_1080p_2398, ZKR4_FRAMERATE_2398}}) {
        simtest::ModelDevice device;
        // The list starts with input 1, left without a signal here, so a rate read from the wrong
        // input could not match.
        device.sdiInputs = {ZKR4_FORMAT_UNKNOWN, uint32_t(k.first)};
        Open(DEVICE_ID_PELM3G, device);
        // The result is a frame rate: 1080i at 59.94 fields gives 29.97.
        EXPECT_EQ(services->GetInput2VideoFrameRate(), k.second) << k.first;
        // Inputs are counted from zero here, so 1 is input 2. Unlike the rate above, the format
        // keeps 60 apart from 59.94.
        EXPECT_EQ(services->GetInputVideoFormat(1, false), k.first);
        EXPECT_EQ(services->GetInputVideoFormat(0, false), ZKR4_FORMAT_UNKNOWN);
    }

    // Without input converters the transport-compatible format comes back as it is.
    simtest::ModelDevice device;
    device.sdiInputs = {uint32_t(ZKR4_FORMAT_720p_5994)};
    Open(DEVICE_ID_PELM4, device);
    // The card's own format differs from the input's, so an answer taken from the card would not
    // match the expected 720p.
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
    services->mSecondaryFormatSelect = ZKR4_FORMAT_720p_5994;
    EXPECT_EQ(services->GetSdiInVideoFormat(0), ZKR4_FORMAT_720p_5994);
    // Reference compatibility: the reference input's rate against the format's.
    device.reference = ZKR4_FORMAT_1080p_3000;
    // Opens the same description again with the reference added. The new services no longer have
    // the secondary format set above.
    Open(DEVICE_ID_PELM4, device);
    // With a reference at 30, formats at 30 and 60 fit it, while 59.94 and the 25 frames of
    // 1080i_5000 do not.
    EXPECT_TRUE(services->IsCompatibleWithReference(ZKR4_FORMAT_1080p_3000));
    EXPECT_TRUE(services->IsCompatibleWithReference(ZKR4_FORMAT_720p_6000));
    EXPECT_FALSE(services->IsCompatibleWithReference(ZKR4_FORMAT_720p_5994));
    EXPECT_FALSE(services->IsCompatibleWithReference(ZKR4_FORMAT_1080i_5000));

    // Conversion: equal formats always; a target no converter makes gives the format back.
    EXPECT_TRUE(services->CanConvertFormat(ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_1080i_5000));
    EXPECT_FALSE(services->CanConvertFormat(ZKR4_FORMAT_1080psf_2997_2, ZKR4_FORMAT_2K_1498));
    // The format given back is the first argument, the source, and not the target that cannot be
    // reached.
    EXPECT_EQ(services->GetConversionCompatibleFormat(ZKR4_FORMAT_1080psf_2997_2, ZKR4_FORMAT_2K_1498),
              ZKR4_FORMAT_1080psf_2997_2);
    EXPECT_EQ(services->GetConversionCompatibleFormat(ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_1080i_5994),
              ZKR4_FORMAT_1080i_5994);
}

}  // namespace
