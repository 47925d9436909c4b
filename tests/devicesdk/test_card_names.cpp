// Status strings and diagnostic names.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "cardrecorder.h"
#include "simdevices.h"
#include "zkr4debug.h"
#include "zkr4utils_names.h"

namespace {

// Pins the texts given for device IDs, formats, rates and input signals, with most weight on
// values that have no name. The first tests call functions that need no card; the status tests
// then go through a closed card, a recording card with preset registers and a simulated device,
// since the same members answer differently in each state. The last test prints format sets to a
// stream.
TEST(DebugNames, DevicesAndTypes) {
    EXPECT_STREQ(ZKR4DeviceTypeString(DEVICETYPE_ZKR4), "DEVICETYPE_ZKR4");
    EXPECT_STREQ(ZKR4BoardTypeString(DEVICETYPE_ZKR4), "DEVICETYPE_ZKR4");
    // An enumerator of the type can still lack a name, and then gets the fallback text.
    EXPECT_STREQ(ZKR4DeviceTypeString(DEVICETYPE_PELM3), "Unknown Device Type");
    // Each ID has a full enumerator name and a compact one. 0xFFFFFFFF has "unknown" texts of its
    // own, while 0 and an unlisted ID give empty strings, so callers cannot rely on one fallback.
    // Two of the IDs have names only when ZKR4_DIALVO is not defined.
    struct Case {
        uint32_t id;
        const char* enumerator;
        const char* compact;
    } cases[] = {
        {0x10518400, "DEVICE_ID_PELM4", "Pelm4"},
        {0x10244800, "DEVICE_ID_FENWY1", "Fenwy1"},
        {0x10352300, "DEVICE_ID_WOV_PLUS", "PelmWovPlus"},
        {0x10565400, "DEVICE_ID_FENWY44", "Fenwy44"},
#ifndef ZKR4_DIALVO
        {0x10266401, "BOARD_ID_WIV_DVI", "PelmWivDVI"},
        {0x10196500, "BOARD_ID_PELM3", "Pelm3"},
#else
        {0x10266401, "", ""},
        {0x10196500, "", ""},
#endif
        {0xFFFFFFFF, "Unknown Board ID", "Unknown"},
        {0, "", ""},
        {0x12345678, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(ZKR4DeviceIDString(ZKR4DeviceID(c.id)), c.enumerator);
        // The board variant must give the same text as the device variant for each ID.
        EXPECT_STREQ(ZKR4BoardIDString(ZKR4DeviceID(c.id)), c.enumerator);
        EXPECT_STREQ(ZKR4DeviceString(ZKR4DeviceID(c.id)), c.compact);
    }
}

// The rows with plain numbers sit at gaps and ends: frame buffer formats 24 and 25 have names
// while 23 and 26 do not, and rate 18 is the last before the fallback. Where two enumerators share
// a number, as with video formats 1, 18 and 110, the text lists both.
TEST(DebugNames, FormatsRatesAndRasters) {
    struct Case {
        // The whole column is filled before the first comparison, so the functions must return
        // text that later calls do not overwrite.
        const char* got;
        const char* expected;
    } cases[] = {
        {ZKR4StandardString(ZKR4_STANDARD_1080), "ZKR4_STANDARD_1080"},
        {ZKR4StandardString(ZKR4_STANDARD_2K), "ZKR4_STANDARD_2K"},
        {ZKR4StandardString(ZKR4_STANDARD_INVALID), "Unknown Standard"},
        {ZKR4StandardString(ZKR4Standard(-1)), "Unknown Standard"},
        {ZKR4FrameBufferFormatString(ZKR4_FBF_10BIT_YCBCR), "ZKR4_FBF_10BIT_YCBCR"},
        {ZKR4FrameBufferFormatString(ZKR4FrameBufferFormat(23)), "Unknown Frame Buffer Fmt"},
        {ZKR4FrameBufferFormatString(ZKR4FrameBufferFormat(24)), "ZKR4_FBF_10BIT_RAW_RGB"},
        {ZKR4FrameBufferFormatString(ZKR4FrameBufferFormat(25)), "ZKR4_FBF_10BIT_RAW_YCBCR"},
        {ZKR4FrameBufferFormatString(ZKR4FrameBufferFormat(26)), "Unknown Frame Buffer Fmt"},
        {ZKR4FrameGeometryString(ZKR4_FG_1920x1080), "ZKR4_FG_1920x1080"},
        {ZKR4FrameGeometryString(ZKR4_FG_4x2048x1080), "ZKR4_FG_4x2048x1080"},
        {ZKR4FrameGeometryString(ZKR4_FG_INVALID), "Unknown Geometry"},
        {ZKR4FrameRateString(ZKR4_FRAMERATE_UNKNOWN), "Unknown Frame Rate"},
        {ZKR4FrameRateString(ZKR4FrameRate(8)), "ZKR4_FRAMERATE_5000"},
        {ZKR4FrameRateString(ZKR4FrameRate(12)), "ZKR4_FRAMERATE_11988"},
        {ZKR4FrameRateString(ZKR4FrameRate(18)), "ZKR4_FRAMERATE_1798"},
        {ZKR4FrameRateString(ZKR4FrameRate(19)), "Unknown Frame Rate"},
        {ZKR4VideoFormatString(ZKR4VideoFormat(1)), "ZKR4_FORMAT_1080i_5000  /  ZKR4_FORMAT_1080psf_2500"},
        {ZKR4VideoFormatString(ZKR4VideoFormat(18)), "ZKR4_FORMAT_1080p_5000_B  /  ZKR4_FORMAT_1080p_5000"},
        {ZKR4VideoFormatString(ZKR4VideoFormat(110)), "ZKR4_FORMAT_1080p_2K_6000  /  ZKR4_FORMAT_1080p_2K_6000_A"},
        {ZKR4VideoFormatString(ZKR4VideoFormat(32)), "ZKR4_FORMAT_525_5994"},
        {ZKR4VideoFormatString(ZKR4VideoFormat(0)), "Unknown Video Format"},
        {ZKR4VideoFormatString(ZKR4VideoFormat(31)), "Unknown Video Format"},
        {ZKR4VideoFormatString(ZKR4VideoFormat(117)), "Unknown Video Format"},
        {ZKR4VideoFormatString(ZKR4VideoFormat(-5)), "Unknown Video Format"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got, c.expected);
    // Every value that has a display name also has an enumerator name, and no other.
    int named = 0;
    for (int v = 0; v < ZKR4_FORMAT_END; ++v) {
        SCOPED_TRACE(v);
        // A number without a format has an empty display string. Number 31, for one, must be empty
        // here because its enumerator name is the fallback text.
        bool display = ZKR4VideoFormatStrings[v][0] != 0;
        EXPECT_EQ(std::string(ZKR4VideoFormatString(ZKR4VideoFormat(v))) != "Unknown Video Format", display);
        named += display;
    }
    // The loop only shows that the two tables agree. The total also catches a format added to or
    // dropped from both, and has to change with them.
    EXPECT_EQ(named, 78);
}

// These members are called without an object, so they must work from their tables alone. Rate 0
// has the text "Unknown" of its own, while numbers outside a table, negative ones included, give
// an empty string.
TEST(StatusStrings, TablesWithoutADevice) {
    std::string text = "x";
    struct Case {
        std::function<void(std::string&)> call;
        const char* expected;
    } cases[] = {
        {[](std::string& t) { CZKR4Status::GetVideoStandardString(ZKR4_STANDARD_2K, t); }, "2k"},
        {[](std::string& t) { CZKR4Status::GetVideoStandardString(ZKR4_STANDARD_525, t); }, "525"},
        {[](std::string& t) { CZKR4Status::GetVideoStandardString(ZKR4Standard(6), t); }, ""},
        {[](std::string& t) { CZKR4Status::GetVideoStandardString(ZKR4Standard(-1), t); }, ""},
        {[](std::string& t) { CZKR4Status::GetFrameRateString(ZKR4FrameRate(0), t); }, "Unknown"},
        {[](std::string& t) { CZKR4Status::GetFrameRateString(ZKR4FrameRate(18), t); }, "17.98"},
        {[](std::string& t) { CZKR4Status::GetFrameRateString(ZKR4FrameRate(19), t); }, ""},
        {[](std::string& t) { CZKR4Status::GetVideoFormatString(ZKR4VideoFormat(2), t); }, "1080i 59.94"},
        {[](std::string& t) { CZKR4Status::GetVideoFormatString(ZKR4VideoFormat(116), t); }, "2048x1080p 48.00a"},
        {[](std::string& t) { CZKR4Status::GetVideoFormatString(ZKR4VideoFormat(117), t); }, ""},
        {[](std::string& t) { CZKR4Status::GetVideoFormatString(ZKR4VideoFormat(-1), t); }, ""},
    };
    for (const Case& c : cases) {
        // Filled before each call, so an empty result proves that the member cleared the string
        // and did not just leave it alone.
        text = "previous";
        c.call(text);
        EXPECT_EQ(text, c.expected);
    }
}

// Without a device each member has its own answer: a message for the frame buffer format, an empty
// string for an input and "(Not Found)" for the board.
TEST(StatusStrings, ClosedCard) {
    CZKR4Status card;
    std::string text;
    card.GetFrameBufferVideoFormatString(text);
    EXPECT_EQ(text, "Unsupported format");
    text = "x";
    card.GetInput1VideoFormatString(text);
    EXPECT_EQ(text, "");
    card.GetBoardString(text);
    EXPECT_EQ(text, "(Not Found)");
}

// With no registers preset, each member must read the register that reports its source and find no
// signal there. Only the first read is compared, so a member may go on to read others.
TEST(StatusStrings, InputsAskForTheirSources) {
    CardRecorder card;
    card.SetOpen(true);
    // Inputs 1 and 2 share register 22, 3 and 4 register 288, 5 to 8 registers 458 and 459.
    struct Case {
        std::function<void(std::string&)> call;
        uint32_t reg;
    } cases[] = {
        {[&](std::string& t) { card.GetInput1VideoFormatString(t); }, 22},
        {[&](std::string& t) { card.GetInput2VideoFormatString(t); }, 22},
        {[&](std::string& t) { card.GetInput3VideoFormatString(t); }, 288},
        {[&](std::string& t) { card.GetInput4VideoFormatString(t); }, 288},
        {[&](std::string& t) { card.GetInput5VideoFormatString(t); }, 458},
        {[&](std::string& t) { card.GetInput8VideoFormatString(t); }, 459},
        {[&](std::string& t) { card.GetHDMIInputVideoFormatString(t); }, 126},
        {[&](std::string& t) { card.GetAnalogInputVideoFormatString(t); }, 81},
        {[&](std::string& t) { card.GetReferenceVideoFormatString(t); }, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reg);
        card.reads.clear();
        std::string text = "x";
        c.call(text);
        EXPECT_EQ(text, "");  // nothing detected
        // Stops the test if nothing was read, since the next line indexes the first entry.
        ASSERT_FALSE(card.reads.empty());
        EXPECT_EQ(card.reads[0], c.reg);
    }
    // 1080i 59.94 on SDI input 2: rate 4, scan code 4, interlaced, in the high half.
    card.regs[22] = (4u | (4u << 4)) << 8;
    std::string text;
    card.GetInput2VideoFormatString(text);
    EXPECT_EQ(text, "1080i 59.94");
    // Register 22 now holds 0x4400, which is 0x44 moved up by 8 bits. Its low byte is still zero,
    // so input 1 must stay empty although it shares the register.
    card.GetInput1VideoFormatString(text);
    EXPECT_EQ(text, "");
    card.SetOpen(false);
}

TEST(StatusStrings, OnTheSimulatedDevice) {
    simtest::InstallDefaultDevices();
    CZKR4Status card(0);
    // An ASSERT, because a card that failed to open would give the closed-card texts and make the
    // checks below misleading.
    ASSERT_TRUE(card.IsOpen());
    std::string text;
    card.GetBoardString(text);
    // On an open card the board text is the device's version string, in place of "(Not Found)".
    EXPECT_EQ(text, card.GetDeviceVersionString());
    card.GetFrameBufferVideoFormatString(text);
    EXPECT_EQ(text, "1080i 59.94");  // the reset state of the format registers
    card.GetInput1VideoFormatString(text);
    // Input 1 has a signal on the simulated device and input 2 has none. The format of that signal
    // is left open here.
    EXPECT_FALSE(text.empty());
    card.GetInput2VideoFormatString(text);
    EXPECT_EQ(text, "");
}

// Exactly one entry is headed "1 format"; zero and two both use "format(s)". The last set is
// listed with 720p first but must print 1080i first, so the output follows the set's order and not
// the order of listing.
TEST(FormatSets, PrintCountAndNamesInOrder) {
    struct Case {
        ZKR4VideoFormatSet set;
        const char* text;
    } cases[] = {
        {{}, "0 format(s): {}"},
        {{ZKR4_FORMAT_1080i_5994}, "1 format: {1080i 59.94}"},
        {{ZKR4_FORMAT_720p_5994, ZKR4_FORMAT_1080i_5000}, "2 format(s): {1080i 50.00, 720p 59.94}"},
    };
    for (const Case& c : cases) {
        // A new stream for each case keeps the text of the one before out of the comparison.
        std::ostringstream out;
        out << c.set;
        EXPECT_EQ(out.str(), c.text);
    }
}

}  // namespace
