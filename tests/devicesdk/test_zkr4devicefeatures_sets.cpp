// Per-model format, pixel-format, input, widget and indexed capabilities, the
// frame memory per geometry and pixel format, and the format of a detected state.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "zkr4devicefeatures.h"
#include "zkr4testvariant.h"
#include "zkr4utils.h"

namespace {

// Tables keep video formats as plain int, so a row can hold numbers such as -1 or 117 that the
// query has to refuse. The conversion to the enum happens only here, at the moment of the call.
ZKR4VideoFormat VF(int v) { return ZKR4VideoFormat(v); }

// Neighbouring numbers with opposite answers pin the places where a model's set stops: for
// DEVICE_ID_WOV_PLUS 17 is accepted, 18 refused and 26 accepted again, so a simple upper limit
// would not pass. Expectations are not filtered through KnownInThisVariant, so a row added here
// must hold in whichever variant the test is built for. That is possible for the two BOARD_ID rows
// because they expect false.
TEST(ZKR4DeviceSets, VideoFormats) {
    struct Case { ZKR4DeviceID id; int format; bool expected; };
    const Case cases[] = {
        {DEVICE_ID_PELM4, 105, true},      {DEVICE_ID_PELM4, 99, false},     {DEVICE_ID_PELM4, 64, true},
        {DEVICE_ID_PELM4, 68, true},       {DEVICE_ID_TULQ4K, 64, false},    {DEVICE_ID_TULQ4K, 68, false},
        {DEVICE_ID_TULQ4K, 21, false},     {DEVICE_ID_TULQ4K, 34, false},    {DEVICE_ID_TULQ4K, 36, true},
        {DEVICE_ID_TULQ4K, 94, false},     {DEVICE_ID_TULQ4K, 108, false},   {DEVICE_ID_TULQ4K, 116, true},
        {DEVICE_ID_FENWY1, 12, true},      {DEVICE_ID_FENWY1, 13, false},    {DEVICE_ID_FENWY1, 15, true},
        {DEVICE_ID_FENWY1, 31, false},     {DEVICE_ID_FENWY1, 33, true},     {DEVICE_ID_FENWY1, 34, false},
        {DEVICE_ID_PELM3G, 110, true},     {DEVICE_ID_PELM3G, 115, false},   {DEVICE_ID_PELM3G, 80, false},
        {DEVICE_ID_PELM3GQUAD, 93, true},  {DEVICE_ID_PELM3GQUAD, 94, false}, {DEVICE_ID_PELM3GQUAD, 112, true},
        {DEVICE_ID_WOV_PLUS, 17, true},    {DEVICE_ID_WOV_PLUS, 18, false},  {DEVICE_ID_WOV_PLUS, 26, true},
        {DEVICE_ID_TULQEXPRESS, 13, false}, {DEVICE_ID_TULQEXPRESS, 17, true},
        {DEVICE_ID_FENWY88, 0, false},     {DEVICE_ID_FENWY88, -1, false},   {DEVICE_ID_FENWY88, 117, false},
        {BOARD_ID_PELM3, 1, false},        {BOARD_ID_WIV_DVI, 1, false},     {DEVICE_ID_WIV, 35, true},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong row. The
    // streamed id in hex and the format number are the only way to tell from the output which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(ZKR4DeviceCanDoVideoFormat(c.id, VF(c.format)), c.expected)
            << std::hex << uint32_t(c.id) << std::dec << " format " << c.format;
}

// One number is put to three unrelated enums, so a row asks three separate questions. With
// DEVICE_ID_PELM4 and 24, the model accepts pixel format 24, refuses conversion mode 24 and
// accepts keyer mode 24. The number has no shared meaning across the three columns, and changing
// it in a row changes all three questions.
TEST(ZKR4DeviceSets, PixelFormatsConversionModesAndKeyerModes) {
    // The value is an int so that 100000 and -7 can be written in the table. Those two rows show
    // that a model with unrestricted keyer modes does no range check at all, while the
    // pixel-format and conversion queries still refuse both numbers.
    struct Case { ZKR4DeviceID id; int value; bool pixel, conversion, dsk; };
    const Case cases[] = {
        // id                    value pixel  conv   dsk
        {DEVICE_ID_PELM4,         24, true,  false, true},   // raw on Tulq4K and Pelm4 only
        {DEVICE_ID_TULQ4K,        25, true,  false, true},
        {DEVICE_ID_PELM4UFC,      24, false, true,  true},
        {DEVICE_ID_PELM4UFC,      29, false, true,  true},
        {DEVICE_ID_PELM4UFC,      30, false, false, true},
        {DEVICE_ID_WIV,           26, false, true,  true},
        {DEVICE_ID_WIV,           27, false, false, true},
        {DEVICE_ID_FENWY1,         5, true,  false, false},
        {DEVICE_ID_FENWY1,         2, false, false, false},
        {DEVICE_ID_TULQEXPRESS,   11, true,  false, false},
        {DEVICE_ID_TULQEXPRESS,   12, false, true,  false},
        {DEVICE_ID_TULQEXPRESS,    4, false, false, false},
        {DEVICE_ID_FENWY22,       12, true,  false, true},
        {DEVICE_ID_FENWY22,       16, false, false, true},
        {DEVICE_ID_FENWY88,       15, true,  false, true},
        {DEVICE_ID_FENWY88,       16, false, false, true},
        {DEVICE_ID_PELM3G,         8, false, true,  true},   // no model has YCbCr DPX
        {DEVICE_ID_PELM3G,        17, false, true,  true},   // nor ProRes
        {DEVICE_ID_PELM3G,        20, false, true,  true},
        {DEVICE_ID_PELM3G,        37, false, false, true},
        {DEVICE_ID_WOV_PLUS,       2, true,  true,  true},
        {DEVICE_ID_WOV_PLUS,       3, true,  true,  false},  // keyer modes 3-5 missing
        {DEVICE_ID_WOV_PLUS,       5, true,  false, false},
        {DEVICE_ID_WOV_PLUS,       6, true,  false, true},
        {DEVICE_ID_WOV_PLUS,      15, true,  false, true},
        {DEVICE_ID_WOV_PLUS,      16, true,  false, false},
        {DEVICE_ID_PELM4,     100000, false, false, true},   // "all" keyer modes means any value
        {DEVICE_ID_PELM4,         -7, false, false, true},
        {DEVICE_ID_PLINQ,          9, true,  false, false},
        {ZKR4DeviceID(0),          0, false, false, false},
    };
    for (const auto& c : cases) {
        // The trace stays in force until the end of the loop body, so a failure in any of the
        // three checks below carries the id and value of its row.
        SCOPED_TRACE(testing::Message() << std::hex << uint32_t(c.id) << std::dec << " value " << c.value);
        EXPECT_EQ(ZKR4DeviceCanDoFrameBufferFormat(c.id, ZKR4FrameBufferFormat(c.value)), c.pixel);
        EXPECT_EQ(ZKR4DeviceCanDoConversionMode(c.id, ZKR4ConversionMode(c.value)), c.conversion);
        EXPECT_EQ(ZKR4DeviceCanDoDSKMode(c.id, ZKR4DSKMode(c.value)), c.dsk);
    }
    // These two boards stand outside the table because their answer depends on the variant being
    // built. The expected value is computed by KnownInThisVariant, which a fixed true or false in
    // a row could not express.
    EXPECT_EQ(ZKR4DeviceCanDoConversionMode(BOARD_ID_PELM3, ZKR4ConversionMode(17)), KnownInThisVariant(BOARD_ID_PELM3));
    EXPECT_EQ(ZKR4DeviceCanDoConversionMode(BOARD_ID_WIV_DVI, ZKR4ConversionMode(30)),
              KnownInThisVariant(BOARD_ID_WIV_DVI));
}

// Sources are checked per model and also at the limits of the number range.
// ZKR4_INPUTSOURCE_INVALID, -1, 31, 32 and the largest int32 have to give false even for
// DEVICE_ID_FENWY88, which accepts SDI8. 31 and 32 lie on either side of the width of a 32-bit
// mask, where shifting by an unchecked source would be undefined behaviour.
TEST(ZKR4DeviceSets, InputSources) {
    struct Case { ZKR4DeviceID id; ZKR4InputSource source; bool expected; };
    // The last rows, with the dual-link sources, are compiled only when ZKR4_DIALVO is not
    // defined, so a build with it runs a shorter table. A row naming a dual-link source belongs
    // inside that guard with the others.
    const Case cases[] = {
        {DEVICE_ID_FENWY1, ZKR4_INPUTSOURCE_SDI1, true},      {DEVICE_ID_FENWY1, ZKR4_INPUTSOURCE_SDI2, false},
        {DEVICE_ID_WIV, ZKR4_INPUTSOURCE_ANALOG, true},       {DEVICE_ID_WIV, ZKR4_INPUTSOURCE_HDMI, true},
        {DEVICE_ID_WIV, ZKR4_INPUTSOURCE_SDI2, false},        {DEVICE_ID_TULQEXPRESS, ZKR4_INPUTSOURCE_HDMI, true},
        {DEVICE_ID_TULQEXPRESS, ZKR4_INPUTSOURCE_ANALOG, false}, {DEVICE_ID_WOV_PLUS, ZKR4_INPUTSOURCE_ANALOG, true},
        {DEVICE_ID_TULQXT, ZKR4_INPUTSOURCE_HDMI, true},      {DEVICE_ID_TULQXT, ZKR4_INPUTSOURCE_ANALOG, false},
        {DEVICE_ID_PELM4, ZKR4_INPUTSOURCE_SDI4, true},       {DEVICE_ID_PELM4, ZKR4_INPUTSOURCE_SDI5, false},
        {DEVICE_ID_PELM4, ZKR4_INPUTSOURCE_HDMI, false},      {DEVICE_ID_TULQ4K, ZKR4_INPUTSOURCE_HDMI, true},
        {DEVICE_ID_FENWY88, ZKR4_INPUTSOURCE_SDI8, true},     {DEVICE_ID_FENWY44, ZKR4_INPUTSOURCE_SDI5, false},
        {DEVICE_ID_PLINQ, ZKR4_INPUTSOURCE_SDI1, false},
        {DEVICE_ID_FENWY88, ZKR4_INPUTSOURCE_INVALID, false}, {DEVICE_ID_FENWY88, ZKR4InputSource(-1), false},
        {DEVICE_ID_FENWY88, ZKR4InputSource(31), false},      {DEVICE_ID_FENWY88, ZKR4InputSource(32), false},
        {DEVICE_ID_FENWY88, ZKR4InputSource(std::numeric_limits<int32_t>::max()), false},
#ifndef ZKR4_DIALVO
        {DEVICE_ID_PELM3G, ZKR4_INPUTSOURCE_DUALLINK2, true}, {DEVICE_ID_PELM3G, ZKR4_INPUTSOURCE_SDI3, false},
        {DEVICE_ID_FENWY88, ZKR4_INPUTSOURCE_DUALLINK8, true}, {DEVICE_ID_FENWY88, ZKR4_INPUTSOURCE_SDI1_DS2, false},
        {DEVICE_ID_FENWY44, ZKR4_INPUTSOURCE_DUALLINK4, true}, {BOARD_ID_PELM3, ZKR4_INPUTSOURCE_DUALLINK1, true},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZKR4DeviceCanDoInputSource(c.id, c.source), c.expected)
            << std::hex << uint32_t(c.id) << std::dec << " source " << int(c.source);
}

// Widget numbers are tested at the edges of their blocks. For DEVICE_ID_FENWY88, 64 is refused, 65
// and 91 are accepted and 92 is refused, so widening the block by one at either end fails a row.
// Closely related models are told apart too: 60 is accepted by DEVICE_ID_TULQ4KUFC but not by
// DEVICE_ID_PELM4UFC, which does accept 63.
TEST(ZKR4DeviceSets, Widgets) {
    struct Case { ZKR4DeviceID id; int widget; bool expected; };
    const Case cases[] = {
        {DEVICE_ID_WIV, 36, true},        {DEVICE_ID_TULQEXPRESS, 36, true}, {DEVICE_ID_PELM3G, 36, true},
        {DEVICE_ID_WOV_PLUS, 36, true},   {DEVICE_ID_TULQXT, 36, true},     {DEVICE_ID_TULQ4KUFC, 36, true},
        {DEVICE_ID_PELM4UFC, 36, true},   {DEVICE_ID_PELM4, 36, false},     {DEVICE_ID_FENWY1, 36, false},
        {DEVICE_ID_TULQ4K, 64, true},     {DEVICE_ID_PELM4, 64, true},      {DEVICE_ID_FENWY88, 64, false},
        {DEVICE_ID_FENWY88, 65, true},    {DEVICE_ID_FENWY88, 91, true},    {DEVICE_ID_FENWY88, 92, false},
        {DEVICE_ID_TULQ4KUFC, 60, true},  {DEVICE_ID_TULQ4KUFC, 62, true},  {DEVICE_ID_PELM4UFC, 60, false},
        {DEVICE_ID_PELM4UFC, 63, true},   {DEVICE_ID_TULQ4K, 97, true},     {DEVICE_ID_TULQ4K, 98, false},
        {DEVICE_ID_PLINQ, 0, true},       {DEVICE_ID_PLINQ, 1, false},      {DEVICE_ID_FENWY44, -1, false},
        {DEVICE_ID_WIV, 39, true},        {DEVICE_ID_FENWY3G, 13, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZKR4DeviceCanDoWidget(c.id, ZKR4WidgetID(c.widget)), c.expected)
            << std::hex << uint32_t(c.id) << std::dec << " widget " << c.widget;
    // DEVICE_ID_WIV has widget 39 in the table above, but the DVI board must refuse it in each
    // variant. The T board on the next line has it exactly when the variant knows that board, so
    // the two boards cannot share one expectation.
    EXPECT_EQ(ZKR4DeviceCanDoWidget(BOARD_ID_WIV_DVI, ZKR4WidgetID(39)), false);
    EXPECT_EQ(ZKR4DeviceCanDoWidget(BOARD_ID_WIV_T, ZKR4WidgetID(39)), KnownInThisVariant(BOARD_ID_WIV_T));
}

// Each capability is described by a single count because its true indexes have to form an unbroken
// run from 0. A model with, say, index 0 and index 2 but not 1 could not be written in this table.
TEST(ZKR4DeviceSets, IndexedCapabilities) {
    // Count of true indexes from 0: 3G outputs, LTC in, LTC out, audio systems, RS-422, UARTs, embedded LTC.
    struct Case { ZKR4DeviceID id; int counts[7]; };
    // The order inside the braces must match the order of the checks in the loop, since only the
    // position ties a number to its query. The DEVICE_ID_NOTFOUND row is not all zeros: audio
    // systems, RS-422 and UARTs still report index 0 as present, so these queries cannot be used
    // to find out whether a device exists.
    const Case cases[] = {
        {DEVICE_ID_FENWY1, {0, 1, 0, 1, 1, 1, 1}},     {DEVICE_ID_TULQEXPRESS, {0, 1, 1, 1, 1, 1, 1}},
        {DEVICE_ID_FENWY22, {2, 2, 2, 2, 2, 2, 2}},    {DEVICE_ID_FENWY3G, {1, 1, 0, 1, 1, 1, 1}},
        {DEVICE_ID_PELM3GQUAD, {4, 2, 2, 4, 2, 2, 4}}, {DEVICE_ID_WOV_PLUS, {0, 0, 0, 1, 1, 1, 1}},
        {DEVICE_ID_TULQXT, {2, 1, 1, 2, 1, 1, 1}},     {DEVICE_ID_PLINQ, {0, 0, 0, 1, 0, 0, 0}},
        {DEVICE_ID_TULQ4K, {5, 1, 1, 4, 1, 1, 4}},     {DEVICE_ID_TULQ4KUFC, {5, 1, 1, 2, 1, 1, 2}},
        {DEVICE_ID_PELM4UFC, {4, 2, 2, 2, 2, 2, 2}},   {DEVICE_ID_FENWY88, {8, 1, 1, 8, 1, 1, 8}},
        {DEVICE_ID_FENWY44, {4, 1, 1, 4, 1, 1, 4}},    {DEVICE_ID_NOTFOUND, {0, 0, 0, 1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        // The largest count in the table is 8, so running to 9 gives each row at least two indexes
        // that must be refused. For the 3G outputs of DEVICE_ID_FENWY88, 0 to 7 are true while 8
        // and 9 are false.
        for (int i = 0; i <= 9; ++i) {
            SCOPED_TRACE(testing::Message() << std::hex << uint32_t(c.id) << std::dec << " index " << i);
            const uint16_t idx = uint16_t(i);
            // Comparing the index with the count checks presence and absence in one expression.
            // DEVICE_ID_TULQ4K has a count of 5 here, so index 4 expects true and index 5 expects
            // false.
            EXPECT_EQ(ZKR4DeviceCanDo3GOut(c.id, idx), i < c.counts[0]);
            EXPECT_EQ(ZKR4DeviceCanDoLTCInN(c.id, idx), i < c.counts[1]);
            EXPECT_EQ(ZKR4DeviceCanDoLTCOutN(c.id, idx), i < c.counts[2]);
            EXPECT_EQ(ZKR4DeviceCanDoAudioN(c.id, idx), i < c.counts[3]);
            // RS-422 is asked with a ZKR4Channel and not with the uint16_t index of the other six,
            // hence the separate conversion from i.
            EXPECT_EQ(ZKR4DeviceCanDoRS422N(c.id, ZKR4Channel(i)), i < c.counts[4]);
            EXPECT_EQ(ZKR4DeviceCanDoUARTN(c.id, idx), i < c.counts[5]);
            EXPECT_EQ(ZKR4DeviceCanDoLTCEmbeddedN(c.id, idx), i < c.counts[6]);
        }
        // A channel enum can carry a negative number that an upper-limit check alone would let
        // through, so -1 is tried on each model. The uint16_t index below cannot be negative, and
        // its largest value, 0xFFFF, is tried in its place.
        EXPECT_FALSE(ZKR4DeviceCanDoRS422N(c.id, ZKR4Channel(-1)));
        EXPECT_FALSE(ZKR4DeviceCanDoAudioN(c.id, 0xFFFF));
    }
    // The older single-argument forms forward to the indexed ones.
    EXPECT_TRUE(ZKR4BoardCanDo3GOut8(DEVICE_ID_FENWY88));
    // The digit in these names counts from one, while the indexes count from zero. Out8 therefore
    // matches index 7, the last true one for a count of 8, and DEVICE_ID_FENWY44 with its count of
    // 4 has to refuse it.
    EXPECT_FALSE(ZKR4BoardCanDo3GOut8(DEVICE_ID_FENWY44));
    EXPECT_TRUE(ZKR4BoardCanDo3G(DEVICE_ID_WIV));
    EXPECT_TRUE(ZKR4BoardCanDoAudio4(DEVICE_ID_PELM4));
    // Together with the line above this fixes the number of audio systems of DEVICE_ID_PELM4 at
    // four, a model that has no row in the table of counts.
    EXPECT_FALSE(ZKR4BoardCanDoAudio5(DEVICE_ID_PELM4));
    // Agrees with the audio count of 1 in the DEVICE_ID_NOTFOUND row, so the older form must not
    // add a check for a real device of its own.
    EXPECT_TRUE(ZKR4BoardCanDoAudio(DEVICE_ID_NOTFOUND));
    EXPECT_TRUE(ZKR4BoardCanDoLTCEmbedded8(DEVICE_ID_FENWY88));
    EXPECT_TRUE(ZKR4BoardCanDoUART2(DEVICE_ID_FENWY24));
    EXPECT_FALSE(ZKR4BoardCanDoUART2(DEVICE_ID_FENWY44));
    EXPECT_TRUE(ZKR4BoardCanDoLTCIn(DEVICE_ID_FENWY1));
    EXPECT_FALSE(ZKR4BoardCanDoLTCOut(DEVICE_ID_FENWY1));
    EXPECT_TRUE(ZKR4BoardCanDoLTCOut2(DEVICE_ID_PELM3G));
    EXPECT_FALSE(ZKR4BoardCanDoLTCIn2(DEVICE_ID_TULQXT));
}

// The models fall into groups with different kinds of rule. Some rows describe a list of what is
// allowed, where an unlisted combination is refused; others describe a list of exceptions, where
// an unlisted one is accepted. BOARD_ID_PELM3 with geometry 99 and standard 6 expects true for
// that second reason. Replacing one kind of rule by the other would change the answer for numbers
// outside the enums.
TEST(ZKR4DeviceSets, FormatByRateGeometryAndStandard) {
    // Rate, geometry and standard are all int, so the compiler cannot notice two of them swapped
    // in a row. They stand in the order of the call's arguments: {5, 15, 3} asks for rate 5,
    // geometry 15 and standard 3.
    struct Case { ZKR4DeviceID id; int rate, geometry, standard; bool expected; };
    const Case cases[] = {
        // Pelm3: everything but 1080p at 60, 59.94, 50 (also unknown values)
        {BOARD_ID_PELM3, 5, 0, 4, true},   {BOARD_ID_PELM3, 1, 0, 4, false}, {BOARD_ID_PELM3, 8, 0, 4, false},
        {BOARD_ID_PELM3, 0, 99, 6, true},
        // SD/HD models
        {DEVICE_ID_FENWY1, 4, 6, 2, true}, {DEVICE_ID_FENWY1, 4, 3, 2, false}, {DEVICE_ID_FENWY1, 5, 15, 3, true},
        {DEVICE_ID_FENWY1, 4, 3, 3, false}, {DEVICE_ID_FENWY1, 3, 13, 0, true}, {DEVICE_ID_FENWY1, 7, 8, 4, true},
        {DEVICE_ID_FENWY1, 2, 0, 0, false}, {DEVICE_ID_FENWY1, 8, 9, 1, true}, {DEVICE_ID_FENWY1, 5, 1, 1, false},
        {DEVICE_ID_FENWY1, 1, 0, 4, false}, {DEVICE_ID_FENWY1, 3, 1, 0, false}, {DEVICE_ID_PLINQ, 2, 1, 1, true},
        {DEVICE_ID_FENWY1, 5, 11, 5, false},
        // the same with 720p 25/23.98 and 1080p 50-60
        {DEVICE_ID_WIV, 5, 1, 1, true},    {DEVICE_ID_WIV, 7, 9, 1, true},   {DEVICE_ID_WIV, 6, 1, 1, false},
        {DEVICE_ID_WIV, 1, 0, 4, true},    {DEVICE_ID_WIV, 8, 10, 4, true},  {DEVICE_ID_WIV, 9, 0, 4, false},
        {DEVICE_ID_WIV, 1, 0, 0, false},   {DEVICE_ID_FENWY3G, 2, 8, 4, true},
        // Pelm3G: anything but the quadrant geometries
        {DEVICE_ID_PELM3G, 5, 11, 5, true}, {DEVICE_ID_PELM3G, 5, 16, 0, false}, {DEVICE_ID_PELM3G, 4, 17, 4, false},
        // 4K models: not 720p 25/23.98 nor 525 at 24/23.98
        {DEVICE_ID_PELM4, 5, 1, 1, false}, {DEVICE_ID_PELM4, 7, 1, 1, false}, {DEVICE_ID_PELM4, 6, 1, 1, true},
        {DEVICE_ID_PELM4, 6, 2, 2, false}, {DEVICE_ID_PELM4, 7, 2, 2, false}, {DEVICE_ID_PELM4, 4, 2, 2, true},
        {DEVICE_ID_PELM4, 1, 17, 4, true}, {DEVICE_ID_FENWY24, 5, 16, 0, true},
        // no 2K film, no quadrants
        {DEVICE_ID_TULQXT, 5, 11, 5, false}, {DEVICE_ID_TULQXT, 5, 12, 5, false}, {DEVICE_ID_TULQXT, 5, 13, 0, true},
        {DEVICE_ID_PELM4UFC, 1, 16, 4, false}, {DEVICE_ID_TULQ4KUFC, 1, 0, 4, true},
        // unknown
        {DEVICE_ID_NOTFOUND, 5, 0, 0, false},
    };
    for (const auto& c : cases) {
        // A model that this variant does not know has to refuse each combination, so a true in the
        // table counts only for known models, and a false stays false in both cases. This also
        // covers the BOARD_ID_PELM3 rows, where a known board accepts even unknown numbers.
        const bool expected = KnownInThisVariant(c.id) && c.expected;
        EXPECT_EQ(ZKR4DeviceCanDoFormat(c.id, ZKR4FrameRate(c.rate), ZKR4FrameGeometry(c.geometry),
                                        ZKR4Standard(c.standard)),
                  expected)
            << std::hex << uint32_t(c.id) << std::dec << " rate " << c.rate << " geometry " << c.geometry
            << " standard " << c.standard;
    }
    // InputSources shows that DEVICE_ID_WIV takes analog input, yet none of the four picture
    // adjustments may be reported for it. Hue is tried with several modes, one of them negative,
    // to show that the mode does not turn the answer to true.
    for (int mode : {0, 5, -1})
        EXPECT_FALSE(ZKR4BoardCanDoHueAdjustment(DEVICE_ID_WIV, ZKR4LSVideoADCMode(mode)));
    EXPECT_FALSE(ZKR4BoardCanDoBrightnessAdjustment(DEVICE_ID_WIV, ZKR4LSVideoADCMode(0)));
    EXPECT_FALSE(ZKR4BoardCanDoContrastAdjustment(DEVICE_ID_WIV, ZKR4LSVideoADCMode(0)));
    EXPECT_FALSE(ZKR4BoardCanDoSaturationAdjustment(DEVICE_ID_WIV, ZKR4LSVideoADCMode(0)));
}

// Sizes are written in the table as MiB and multiplied up as uint32_t. The largest entry, 64,
// becomes 67108864 and fits easily; an entry of 4096 or more would wrap around.
constexpr uint32_t MiB = 1048576;

// Size and count mostly share a fixed amount of memory, with the division rounded down.
// DEVICE_ID_PELM4 has 111 frames of 8 MiB, or 888 MiB, which gives 55 frames of 16, 27 of 32 and
// 13 of 64. The rule is not general: geometry 17 with format 0 gives 32 MiB and only 13 frames, so
// the count cannot be derived from the size alone.
TEST(ZKR4DeviceFrameMemory, SizeAndCountByGeometryAndPixelFormat) {
    struct Case { ZKR4DeviceID id; int geometry, format; uint32_t sizeMiB, count; };
    // Format 16 behaves differently in the two families. On DEVICE_ID_PELM4 at geometry 0 the size
    // itself goes from 8 to 16 MiB and the count from 111 to 55. BOARD_ID_PELM3 keeps reporting 8
    // MiB, and only its count of 16 shows that a frame uses two slots. At the quadrant rasters the
    // results are 64 times 13, or 832 MiB, and 32 times 27, or 864 MiB, both within the 888 MiB.
    const Case cases[] = {
        {DEVICE_ID_PELM4, 17, 3, 64, 13},  {DEVICE_ID_PELM4, 17, 0, 32, 13},  {DEVICE_ID_PELM4, 17, 22, 32, 6},
        {DEVICE_ID_PELM4, 16, 0, 32, 27},  {DEVICE_ID_PELM4, 16, 21, 64, 13}, {DEVICE_ID_PELM4, 16, 22, 32, 13},
        {DEVICE_ID_PELM4, 0, 0, 8, 111},   {DEVICE_ID_PELM4, 0, 22, 16, 55},  {DEVICE_ID_PELM4, 10, 0, 16, 55},
        {DEVICE_ID_PELM4, 10, 22, 32, 27}, {DEVICE_ID_PELM4, 1, 22, 8, 111},  {DEVICE_ID_PELM4, 99, 3, 8, 111},
        {DEVICE_ID_PELM4, 0, 16, 16, 55},  {DEVICE_ID_PELM4, 4, 16, 16, 55},
        {DEVICE_ID_FENWY88, 17, 4, 64, 13}, {DEVICE_ID_PELM3G, 12, 2, 16, 28},
        // older models: doubled for the tall and 2K rasters only
        {DEVICE_ID_WIV, 8, 0, 16, 16},     {DEVICE_ID_WIV, 0, 22, 8, 32},     {DEVICE_ID_WIV, 4, 0, 8, 32},
        {DEVICE_ID_TULQXT, 11, 3, 16, 12}, {DEVICE_ID_PLINQ, 13, 1, 16, 8},   {DEVICE_ID_WIV, 16, 0, 8, 32},
        // 48-bit RGB takes two slots
        {BOARD_ID_PELM3, 0, 16, 8, 16},    {DEVICE_ID_WIV, 10, 16, 16, 16},   {DEVICE_ID_FENWY1, 1, 16, 8, 16},
        // ... and at the quadrant rasters never more frames than memory holds
        {DEVICE_ID_PELM4, 16, 16, 64, 13}, {DEVICE_ID_PELM4, 17, 16, 32, 27}, {DEVICE_ID_FENWY44, 16, 16, 64, 13},
        // unknown model
        {DEVICE_ID_NOTFOUND, 17, 3, 0, 0}, {ZKR4DeviceID(0), 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The numbers in a row describe a model the variant knows, so other rows are passed over
        // and nothing is asserted about what such a model would return.
        if (!KnownInThisVariant(c.id))
            continue;
        SCOPED_TRACE(testing::Message() << std::hex << uint32_t(c.id) << std::dec << " geometry " << c.geometry
                                        << " format " << c.format);
        const ZKR4FrameGeometry g = ZKR4FrameGeometry(c.geometry);
        const ZKR4FrameBufferFormat f = ZKR4FrameBufferFormat(c.format);
        EXPECT_EQ(ZKR4DeviceGetFrameBufferSize(c.id, g, f), c.sizeMiB * MiB);
        EXPECT_EQ(ZKR4DeviceGetNumberFrameBuffers(c.id, g, f), c.count);
        // Audio uses the last frame, and the second audio buffer the one before it. With 111
        // frames these are 110 and 109. Both move when the geometry or pixel format changes the
        // count, so they must be asked for again after such a change. Where the count is 0 the
        // unsigned subtraction wraps, and the expected value is 4294967295, not an error code.
        EXPECT_EQ(ZKR4DeviceGetAudioFrameBuffer(c.id, g, f), c.count - 1);
        EXPECT_EQ(ZKR4DeviceGetAudioFrameBuffer2(c.id, g, f), c.count - 2);
    }
}

// The table above checks chosen values; this test checks one rule over the whole grid of
// geometries and pixel formats: frame size times frame count may not exceed what the model has. It
// catches a new size or count rule whose two halves do not fit together, even for combinations
// without a row.
TEST(ZKR4DeviceFrameMemory, CountNeverExceedsMemory) {
    const ZKR4DeviceID models[] = {BOARD_ID_PELM3,   DEVICE_ID_FENWY1,  DEVICE_ID_WIV,       DEVICE_ID_TULQEXPRESS,
                                   DEVICE_ID_FENWY22, DEVICE_ID_PELM3G, DEVICE_ID_PELM3GQUAD, DEVICE_ID_TULQXT,
                                   DEVICE_ID_PLINQ,  DEVICE_ID_TULQ4K,  DEVICE_ID_PELM4UFC,  DEVICE_ID_FENWY88};
    for (ZKR4DeviceID id : models) {
        // The memory of a model is taken from the forms without geometry and format, which serve
        // as the reference. Converting the first factor to uint64_t makes the product 64 bits
        // wide; in 32 bits a total of 4096 MiB would become 0 and the limit would be meaningless.
        const uint64_t memory = uint64_t(ZKR4DeviceGetNumberFrameBuffers(id)) * ZKR4DeviceGetFrameBufferSize(id);
        for (int g = 0; g <= 18; ++g)
            for (int f = 0; f <= 26; ++f) {
                const uint64_t size = ZKR4DeviceGetFrameBufferSize(id, ZKR4FrameGeometry(g), ZKR4FrameBufferFormat(f));
                const uint64_t count =
                    ZKR4DeviceGetNumberFrameBuffers(id, ZKR4FrameGeometry(g), ZKR4FrameBufferFormat(f));
                // Less-or-equal is used because rounding down may leave a remainder unused, as
                // with 13 frames of 64 MiB out of 888. A model that reports 0 throughout also
                // passes, as 0 is not more than 0, so this check does not show that a model is
                // supported.
                EXPECT_LE(size * count, memory) << std::hex << uint32_t(id) << std::dec << " " << g << " " << f;
            }
    }
}

// Two results are checked for each state: whether it was recognised, and which format was written.
// They are not interchangeable. Standard 4 with rate 11 and geometry 0 returns true but writes
// format 0, so a caller that looks only at the return value can end up without a usable format.
TEST(ZKR4DeviceVideoFormatFromState, Table) {
    // s372 is a number, not a flag, and any value other than 0 has to count as set; the row with 7
    // tests that. The found field is the expected return value, and format the expected output,
    // which is 0 when nothing was found.
    struct Case { int standard, rate, geometry; uint32_t s372; bool psf; bool found; int format; };
    // Several inputs compete, and the rows fix which one wins. At standard 0 and rate 4, s372 set
    // together with psf gives 19, the dual-link answer, while psf alone gives 29. A quadrant
    // geometry also wins over psf: rate 3 with geometry 17 and psf gives 99, not 30. For standard
    // 3 the rate is ignored, so rates 0 and 99 both give 33. Reordering the tests inside the
    // lookup would break these rows.
    const Case cases[] = {
        // 1080 interlaced transport
        {0, 3, 0, 0, false, true, 3},    {0, 3, 0, 1, false, true, 20},   {0, 3, 16, 0, false, true, 95},
        {0, 3, 17, 0, true, true, 99},   {0, 3, 0, 0, true, true, 30},    {0, 3, 10, 0, false, true, 3},
        {0, 4, 0, 0, false, true, 2},    {0, 4, 0, 7, true, true, 19},    {0, 4, 16, 0, false, true, 94},
        {0, 4, 17, 0, false, true, 98},  {0, 4, 0, 0, true, true, 29},
        {0, 5, 0, 1, false, true, 18},   {0, 5, 10, 0, false, true, 27},  {0, 5, 5, 0, true, true, 27},
        {0, 5, 13, 0, false, true, 27},  {0, 5, 16, 0, false, true, 82},  {0, 5, 17, 0, false, true, 88},
        {0, 5, 0, 0, true, true, 28},    {0, 5, 0, 0, false, true, 1},
        {0, 6, 10, 0, false, true, 16},  {0, 6, 16, 0, false, true, 81},  {0, 6, 17, 0, false, true, 87},
        {0, 6, 0, 1, true, true, 7},     {0, 7, 13, 0, false, true, 15},  {0, 7, 16, 0, false, true, 80},
        {0, 7, 17, 0, false, true, 86},  {0, 7, 0, 0, false, true, 6},
        {0, 1, 0, 0, false, false, 0},   {0, 8, 0, 0, false, false, 0},   {0, 0, 0, 0, false, false, 0},
        // 720
        {1, 1, 1, 0, false, true, 5},    {1, 2, 1, 0, false, true, 4},    {1, 5, 1, 0, false, true, 22},
        {1, 7, 1, 0, false, true, 21},   {1, 8, 1, 0, false, true, 17},   {1, 3, 1, 0, false, false, 0},
        // 525, 625
        {2, 7, 2, 0, false, true, 34},   {2, 6, 2, 0, false, true, 35},   {2, 4, 2, 0, false, true, 32},
        {2, 4, 2, 0, true, true, 36},    {2, 5, 2, 0, false, false, 0},
        {3, 0, 3, 0, false, true, 33},   {3, 5, 3, 0, true, true, 37},    {3, 99, 3, 0, false, true, 33},
        // 1080p
        {4, 1, 10, 0, false, true, 110}, {4, 1, 16, 0, false, true, 102}, {4, 1, 17, 0, false, true, 105},
        {4, 1, 0, 0, false, true, 25},   {4, 2, 5, 0, false, true, 111},  {4, 2, 0, 0, false, true, 24},
        {4, 3, 13, 0, false, true, 113}, {4, 3, 16, 0, false, true, 93},  {4, 4, 17, 0, false, true, 96},
        {4, 4, 0, 0, false, true, 8},    {4, 5, 10, 0, false, true, 26},  {4, 5, 17, 0, false, true, 91},
        {4, 6, 16, 0, false, true, 84},  {4, 6, 0, 0, false, true, 12},   {4, 7, 10, 0, false, true, 13},
        {4, 7, 0, 1, true, true, 11},    {4, 8, 10, 0, false, true, 114}, {4, 8, 16, 0, false, true, 100},
        {4, 8, 17, 0, false, true, 103}, {4, 8, 0, 0, false, true, 23},
        {4, 9, 17, 0, false, true, 107}, {4, 9, 10, 0, false, true, 116}, {4, 9, 16, 0, false, true, 116},
        {4, 10, 17, 0, false, true, 106}, {4, 10, 0, 0, false, true, 115},
        {4, 11, 17, 0, false, true, 109}, {4, 11, 0, 0, false, true, 0},  {4, 12, 17, 0, false, true, 108},
        {4, 12, 10, 0, false, true, 0},  {4, 13, 0, 0, false, false, 0},
        // 2K film
        {5, 5, 11, 0, false, true, 68},  {5, 6, 11, 0, false, true, 67},  {5, 7, 11, 0, false, true, 66},
        {5, 13, 11, 0, false, true, 65}, {5, 14, 11, 0, false, true, 64}, {5, 4, 11, 0, false, false, 0},
        // unknown standards
        {6, 5, 0, 0, false, false, 0},   {-1, 5, 0, 0, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "standard " << c.standard << " rate " << c.rate << " geometry "
                                        << c.geometry << " 372 " << c.s372 << " psf " << c.psf);
        // The output starts at 55, a number that no row expects. A lookup that returned false and
        // left the output untouched would therefore fail, since even a failed lookup has to write
        // format 0.
        ZKR4VideoFormat out = ZKR4VideoFormat(55);
        EXPECT_EQ(ZKR4DeviceGetVideoFormatFromState_Ex(&out, ZKR4FrameRate(c.rate), ZKR4FrameGeometry(c.geometry),
                                                       ZKR4Standard(c.standard), c.s372, c.psf),
                  c.found);
        EXPECT_EQ(out, ZKR4VideoFormat(c.format));
        // The shorter form has no psf argument, so it can be compared only on rows where psf is
        // false. There it must give the same return value and the same output as the longer form,
        // including the 0 written on failure.
        if (!c.psf) {
            ZKR4VideoFormat plain = ZKR4VideoFormat(55);
            EXPECT_EQ(ZKR4DeviceGetVideoFormatFromState(&plain, ZKR4FrameRate(c.rate), ZKR4FrameGeometry(c.geometry),
                                                        ZKR4Standard(c.standard), c.s372),
                      c.found);
            EXPECT_EQ(plain, ZKR4VideoFormat(c.format));
        }
    }
    // The state itself is an ordinary one, 1080 at 25 frames, so the null output pointer is the
    // only reason to refuse. The call must return false and not write through the pointer.
    EXPECT_FALSE(ZKR4DeviceGetVideoFormatFromState_Ex(nullptr, ZKR4_FRAMERATE_2500, ZKR4_FG_1920x1080,
                                                      ZKR4_STANDARD_1080, 0, false));
}

TEST(ZKR4DeviceVideoFormatFromState, AgreesWithTheFormatTable) {
    // Every format found has the standard and rate it was asked for.
    for (int s = 0; s < 6; ++s)
        for (int r = 0; r < 19; ++r)
            for (int g = 0; g < 18; ++g)
                for (bool psf : {false, true}) {
                    // The output is reset for each combination, so a format left from the previous
                    // pass cannot take part in the comparison.
                    ZKR4VideoFormat f = ZKR4_FORMAT_UNKNOWN;
                    // Three kinds of result are left out: states that are not recognised, states
                    // recognised without a format, and standard 625. The last one ignores the
                    // rate, as the table above shows for rate 99, so comparing rates would fail
                    // there. s372 stays 0 throughout, which leaves the dual-link states to the
                    // table.
                    if (!ZKR4DeviceGetVideoFormatFromState_Ex(&f, ZKR4FrameRate(r), ZKR4FrameGeometry(g),
                                                              ZKR4Standard(s), 0, psf) ||
                        f == ZKR4_FORMAT_UNKNOWN || s == ZKR4_STANDARD_625)
                        continue;
                    SCOPED_TRACE(testing::Message() << s << " " << r << " " << g << " " << psf);
                    // This is a round trip: the state selects a format, and the separate format
                    // functions must lead back to the rate that was put in. A number changed in
                    // only one of the two places shows up here.
                    EXPECT_EQ(GetZKR4FrameRateFromVideoFormat(f), ZKR4FrameRate(r));
                    const ZKR4Standard fs = GetZKR4StandardFromVideoFormat(f);
                    // The standard may differ from the one asked for in two cases only. A B format
                    // may come from standard 0 or from 4, and a PsF format from 4, since the
                    // format functions can file these under another standard than the one they are
                    // carried on. Anything else must match exactly.
                    EXPECT_TRUE(fs == ZKR4Standard(s) || (s == 0 && IsVideoFormatB(f)) ||
                                (s == 4 && (IsPSF(f) || IsVideoFormatB(f))))
                        << "format " << int(f) << " standard " << int(fs);
                }
}

} // namespace
