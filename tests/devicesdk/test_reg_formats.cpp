// Video format writes and reads on the simulated driver, and the mapping from
// signal properties to a format.
#include <gtest/gtest.h>

#include <vector>

#include "simregs.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

class RegFormats : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    uint32_t Field(uint32_t reg, uint32_t mask, uint32_t shift) {
        return (simtest::RegisterValue(card, reg) & mask) >> shift;
    }
    CZKR4Card card;
};

struct FormatWriteCase {
    uint32_t deviceID;
    ZKR4VideoFormat format;
    uint32_t standard, geometry, rateLow, rateHigh, smpte372, progressive;
    ZKR4FrameGeometry geometryRead;
    ZKR4FrameRate rateRead;
};

TEST_F(RegFormats, SetVideoFormatWritesTheTableRow) {
    const FormatWriteCase cases[] = {
        {DEVICE_ID_FENWY22, ZKR4_FORMAT_1080p_5994_A, 4, 0, 2, 0, 0, 1, ZKR4_FG_1920x1080, ZKR4_FRAMERATE_5994},
        {DEVICE_ID_FENWY22, ZKR4_FORMAT_1080p_5994_B, 0, 0, 4, 0, 1, 1, ZKR4_FG_1920x1080, ZKR4_FRAMERATE_2997},
        {DEVICE_ID_FENWY22, ZKR4_FORMAT_525_5994, 2, 2, 4, 0, 0, 0, ZKR4_FG_720x486, ZKR4_FRAMERATE_2997},
        {DEVICE_ID_FENWY22, ZKR4_FORMAT_720p_5000, 1, 1, 0, 1, 0, 1, ZKR4_FG_1280x720, ZKR4_FRAMERATE_5000},
        {DEVICE_ID_PELM4, ZKR4VideoFormat(100), 4, 0, 0, 1, 0, 1, ZKR4_FG_4x1920x1080, ZKR4_FRAMERATE_5000},
        {DEVICE_ID_PELM4, ZKR4VideoFormat(105), 4, 10, 1, 0, 0, 1, ZKR4_FG_4x2048x1080, ZKR4_FRAMERATE_6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.deviceID << std::dec << " format " << c.format);
        ASSERT_TRUE(simtest::OpenModel(card, c.deviceID));
        EXPECT_TRUE(card.SetVideoFormat(c.format));
        EXPECT_EQ(Field(0, 0x380, 7), c.standard);
        EXPECT_EQ(Field(0, 0x78, 3), c.geometry);
        EXPECT_EQ(Field(0, 0x7, 0), c.rateLow);
        EXPECT_EQ(Field(0, 0x400000, 22), c.rateHigh);
        EXPECT_EQ(Field(0, 0x8000, 15), c.smpte372);
        EXPECT_EQ(simtest::RegisterValue(card, kVRegProgressivePicture), c.progressive);
        EXPECT_EQ(simtest::RegisterValue(card, 14), 0x08001000u);
        ZKR4FrameGeometry geometry = ZKR4_FG_INVALID;
        ZKR4FrameRate rate = ZKR4_FRAMERATE_UNKNOWN;
        EXPECT_TRUE(card.GetFrameGeometry(&geometry));
        EXPECT_EQ(geometry, c.geometryRead);
        EXPECT_TRUE(card.GetFrameRate(&rate));
        EXPECT_EQ(rate, c.rateRead);
        ZKR4VideoFormat back = ZKR4_FORMAT_UNKNOWN;
        EXPECT_TRUE(card.GetVideoFormat(&back));
        EXPECT_EQ(back, c.format);
    }
}

TEST_F(RegFormats, EverySupportedFormatReadsBack) {
    for (uint32_t id : {uint32_t(DEVICE_ID_FENWY22), uint32_t(DEVICE_ID_TULQ4K), uint32_t(DEVICE_ID_FENWY88)}) {
        ASSERT_TRUE(simtest::OpenModel(card, id));
        ZKR4VideoFormatSet formats;
        ASSERT_TRUE(card.GetSupportedVideoFormats(formats));
        EXPECT_EQ(formats.count(ZKR4VideoFormat(110)), 0u);
        for (ZKR4VideoFormat f : formats) {
            SCOPED_TRACE(testing::Message() << std::hex << id << std::dec << " format " << f);
            EXPECT_TRUE(card.SetVideoFormat(f));
            ZKR4VideoFormat back = ZKR4_FORMAT_UNKNOWN;
            EXPECT_TRUE(card.GetVideoFormat(&back));
            EXPECT_EQ(back, f);
        }
    }
}

TEST_F(RegFormats, KeepRasterSkipsTheRasterFields) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
    simtest::StartRecord();
    EXPECT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080psf_2997_2, false, true));
    std::vector<uint32_t> masks;
    for (const auto& w : simtest::Writes())
        masks.push_back(w.mask);
    EXPECT_EQ(masks, (std::vector<uint32_t>{0x8000, 0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{0, kVRegProgressivePicture, 14}));
}

TEST_F(RegFormats, ChannelTwoWritesChannelOneWithoutMultiFormat) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    EXPECT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_720p_5994, false, false, ZKR4_CHANNEL2));
    for (uint32_t reg : simtest::WrittenRegisters())
        EXPECT_TRUE(reg == 0 || reg == 14 || reg == kVRegProgressivePicture) << reg;
}

TEST_F(RegFormats, FailedWritesMakeSetVideoFormatFail) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    vyxsim::FailRegister(kVRegProgressivePicture, false, true);
    EXPECT_FALSE(card.SetVideoFormat(ZKR4_FORMAT_720p_5994));
    vyxsim::ClearRegisterFailures();
    vyxsim::FailRegister(14, false, true);
    EXPECT_FALSE(card.SetVideoFormat(ZKR4_FORMAT_720p_5994));
    vyxsim::ClearRegisterFailures();
    EXPECT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_720p_5994));
}

TEST_F(RegFormats, KeepOffsetsRestoresThePicturePosition) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
    ASSERT_TRUE(card.SetVideoHOffset(10));
    ASSERT_TRUE(card.SetVideoVOffset(-4));
    EXPECT_EQ(simtest::RegisterValue(card, 14), (2044u << 16) | 4106u);
    EXPECT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_720p_5994, true));
    int32_t h = 0, v = 0;
    EXPECT_TRUE(card.GetVideoHOffset(&h));
    EXPECT_TRUE(card.GetVideoVOffset(&v));
    EXPECT_EQ(h, 10);
    EXPECT_EQ(v, -4);
}

TEST_F(RegFormats, FrameRateNeedsAnOutValue) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    EXPECT_FALSE(card.GetFrameRate(static_cast<ZKR4FrameRate*>(nullptr)));
    EXPECT_TRUE(simtest::WrittenRegisters().empty());
}

TEST_F(RegFormats, ActiveSizeAndLines) {
    const struct {
        ZKR4VideoFormat format;
        int32_t width, height;
        uint32_t lines;
    } cases[] = {{ZKR4_FORMAT_2K_2400, 2048, 1588, 1556},
                 {ZKR4_FORMAT_720p_5994, 1280, 720, 720},
                 {ZKR4_FORMAT_625_5000, 720, 576, 576},
                 {ZKR4_FORMAT_1080p_2K_2400, 2048, 1080, 1080},
                 {ZKR4VideoFormat(89), 4096, 2160, 1080}};
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_TULQ4K));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_TRUE(card.SetVideoFormat(c.format));
        SIZE size = {0, 0};
        EXPECT_TRUE(card.GetActiveFramebufferSize(&size));
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        uint32_t lines = 0;
        EXPECT_TRUE(card.GetNumberActiveLines(&lines));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(RegFormats, DerivedStandardQueries) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    const struct {
        ZKR4VideoFormat format;
        bool progressive, sd;
    } cases[] = {{ZKR4_FORMAT_1080i_5000, false, false}, {ZKR4_FORMAT_1080p_5000_B, true, false},
                 {ZKR4_FORMAT_720p_6000, true, false},   {ZKR4_FORMAT_625_5000, false, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(card.SetVideoFormat(c.format));
        bool progressive = !c.progressive, sd = !c.sd;
        EXPECT_TRUE(card.IsProgressiveStandard(&progressive));
        EXPECT_TRUE(card.IsSDStandard(&sd));
        EXPECT_EQ(progressive, c.progressive) << c.format;
        EXPECT_EQ(sd, c.sd) << c.format;
    }
    EXPECT_TRUE(CZKR4Card::IsSDVideoADCMode(ZKR4QvVideoADCMode(11)));
    EXPECT_TRUE(CZKR4Card::IsHDVideoADCMode(ZKR4QvVideoADCMode(12)));
}

TEST_F(RegFormats, DriverSideSettings) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    EXPECT_TRUE(card.SetEveryFrameServices(ZKR4EveryFrameTaskMode(2)));
    EXPECT_TRUE(card.SetDefaultVideoOutMode(7));
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{10270, 10272}));
    ZKR4EveryFrameTaskMode mode = ZKR4EveryFrameTaskMode(0);
    uint32_t out = 0;
    EXPECT_TRUE(card.GetEveryFrameServices(&mode));
    EXPECT_TRUE(card.GetDefaultVideoOutMode(&out));
    EXPECT_EQ(mode, ZKR4EveryFrameTaskMode(2));
    EXPECT_EQ(out, 7u);
    vyxsim::FailRegister(kVRegProgressivePicture, true, false);
    uint32_t progressive = 9;
    EXPECT_FALSE(card.GetProgressivePicture(&progressive));
    EXPECT_EQ(progressive, 0u);
}

TEST(FormatMapping, StandardAndRate) {
    const struct {
        uint32_t rate, standard;
        bool is3G;
        uint8_t code;
        bool progressivePicture;
        uint32_t format;
    } cases[] = {
        {3, 0, true, 0, true, 20},  {3, 0, false, 0, false, 3},  {3, 0, false, 0, true, 30},
        {3, 0, true, 0, false, 3},  {5, 0, false, 8, false, 27}, {5, 0, true, 8, true, 27},
        {5, 0, true, 0, true, 18},  {6, 0, false, 8, false, 16}, {7, 0, false, 0, false, 6},
        {5, 1, false, 0, false, 0}, {8, 1, false, 0, false, 17}, {4, 2, false, 0, true, 36},
        {4, 2, false, 0, false, 32}, {5, 3, false, 0, true, 37}, {1, 4, false, 8, false, 110},
        {8, 4, false, 0, false, 23}, {9, 4, false, 0, false, 116}, {12, 4, false, 8, false, 108},
        {14, 5, false, 0, false, 64}, {6, 6, false, 0, false, 0}, {0, 0, false, 0, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(CZKR4Card::GetZKR4VideoFormat(ZKR4FrameRate(c.rate), ZKR4Standard(c.standard), c.is3G,
                                                         c.code, c.progressivePicture)),
                  c.format)
            << c.rate << "/" << c.standard << "/" << c.is3G << "/" << int(c.code) << "/" << c.progressivePicture;
}

TEST(FormatMapping, VersionTwoStandards) {
    const struct {
        uint32_t rate, v2;
        uint32_t format;
    } cases[] = {{1, 9, 97}, {2, 9, 97}, {8, 9, 97}, {4, 9, 96}, {1, 8, 102}, {8, 8, 100}, {7, 8, 83},
                 {9, 8, 0},  {3, 7, 3},  {1, 6, 25}, {5, 5, 68}, {3, 10, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(CZKR4Card::GetZKR4VideoFormat(ZKR4FrameRate(c.rate), ZKR4V2Standard(c.v2), false,
                                                         uint8_t(0), false)),
                  c.format)
            << c.rate << "/" << c.v2;
}

TEST(FormatMapping, StatusByte) {
    CZKR4Card card;
    const struct {
        uint8_t status, high;
        uint32_t format;
    } cases[] = {{0x14, 0, 32}, {0x25, 0, 33}, {0x31, 0, 5}, {0x30, 1, 17}, {0x44, 0, 2},
                 {0xC4, 0, 8},  {0xCD, 0, 10},  {0x50, 0, 0}, {0x38, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(card.GetZKR4VideoFormat(c.status, c.high)), c.format) << int(c.status);
}

// A setter that changes part of a register it read first: when that read
// fails the rest of the word is unknown, so nothing is written.
TEST_F(RegFormats, ASetterWhoseReadFailsWritesNothing) {
    const struct {
        const char* name;
        uint32_t deviceID, failedRegister;
        bool (*set)(CZKR4Card&);
    } cases[] = {
        {"horizontal offset", DEVICE_ID_TULQ4K, 14, [](CZKR4Card& c) { return c.SetVideoHOffset(-7); }},
        {"horizontal offset, one step", DEVICE_ID_TULQ4K, 14, [](CZKR4Card& c) { return c.SetVideoHOffset(11); }},
        {"vertical offset", DEVICE_ID_TULQ4K, 14, [](CZKR4Card& c) { return c.SetVideoVOffset(-4); }},
        {"per-channel frame buffer size", DEVICE_ID_FENWY88, 267,
         [](CZKR4Card& c) { return c.SetFrameBufferSize(ZKR4_CHANNEL3, ZKR4Framesize(3)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(simtest::OpenModel(card, c.deviceID));
        ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
        ASSERT_TRUE(card.SetVideoHOffset(10));
        ASSERT_TRUE(card.WriteRegister(267, 1, 0x20000, 17));
        vyxsim::FailRegister(c.failedRegister, true, false);
        simtest::StartRecord();
        EXPECT_FALSE(c.set(card));
        EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{});
        vyxsim::ClearRegisterFailures();
    }
}

// A getter whose register read fails reports it and leaves its output as it
// was, instead of a value made from the zero the failed read left.
TEST_F(RegFormats, GettersFailWhenTheirReadFails) {
    const int32_t kUntouched = 12345;
    struct Case {
        const char* name;
        uint32_t failedRegister;
        bool (*get)(CZKR4Card&, int32_t*);
    };
    const Case cases[] = {
        {"horizontal offset", 14, [](CZKR4Card& c, int32_t* v) { return c.GetVideoHOffset(v); }},
        {"vertical offset", 14, [](CZKR4Card& c, int32_t* v) { return c.GetVideoVOffset(v); }},
        {"horizontal offset, format unread", 0, [](CZKR4Card& c, int32_t* v) { return c.GetVideoHOffset(v); }},
        {"video format", 0,
         [](CZKR4Card& c, int32_t* v) {
             ZKR4VideoFormat f = ZKR4VideoFormat(*v);
             bool ok = c.GetVideoFormat(&f);
             *v = int32_t(f);
             return ok;
         }},
        {"active frame buffer size", 0,
         [](CZKR4Card& c, int32_t* v) {
             SIZE size = {*v, *v};
             bool ok = c.GetActiveFramebufferSize(&size);
             *v = size.width == size.height ? size.width : -1;
             return ok;
         }},
        {"VANC lines", 0,
         [](CZKR4Card& c, int32_t* v) {
             bool tall = false;
             bool ok = c.GetEnableVANCData(&tall, nullptr);
             if (tall)
                 *v = -1;
             return ok;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_TULQ4K));
        ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
        ASSERT_TRUE(card.SetVideoHOffset(10));
        int32_t value = kUntouched;
        ASSERT_TRUE(c.get(card, &value));  // readable: the getter works
        vyxsim::FailRegister(c.failedRegister, true, false);
        value = kUntouched;
        EXPECT_FALSE(c.get(card, &value));
        EXPECT_EQ(value, kUntouched);
        vyxsim::ClearRegisterFailures();
    }
}

}  // namespace
