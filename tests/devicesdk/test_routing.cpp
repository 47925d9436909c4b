// The signal router, the routing-entry constants, the card's crosspoint
// selects and routing operations on the simulated driver, the printers, and
// routing tables carried by frame-ring transfers.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "simmodels.h"
#include "simregs.h"
#include "zkr4devicefeatures.h"
#include "zkr4router.h"

namespace {

// The crosspoint select registers a clear resets, in order (400 twice).
const std::vector<uint32_t> kClearList = {136, 137, 138, 139, 140, 141, 163, 164, 191, 193, 250,
                                          251, 263, 264, 301, 302, 303, 352, 356, 357, 400, 400,
                                          401, 403, 404, 405, 406, 407, 408, 409, 402, 439};

// Collects the device ID of each model the simulator offers, so tests that loop over the result
// pick up a newly added model without being edited.
std::vector<uint32_t> Models() {
    uint32_t count = 0;
    const vyxsim::SimModel* models = vyxsim::Models(&count);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < count; i++)
        ids.push_back(models[i].deviceID);
    return ids;
}

// Compares one entry field by field. The null check is an ASSERT, which leaves this helper before
// the pointer is used; it does not end the calling test, which goes on to its next line. ASSERT
// macros also need the helper to return void.
void ExpectEntry(const ZKR4RoutingEntry* e, uint32_t reg, uint32_t mask, uint32_t shift, uint32_t value) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->registerNum, reg);
    EXPECT_EQ(e->mask, mask);
    EXPECT_EQ(e->shift, shift);
    EXPECT_EQ(e->value, value);
}

// Covers a router's whole life: three ways to append, filling to 32, refusal when full, reading
// past the end, conversion to a table, and clearing. The steps build on each other, so the slot
// numbers used later depend on the first three appends.
TEST(SignalRouter, HoldsUpToThirtyTwoWritesInOrder) {
    CZKR4SignalRouter router;
    EXPECT_EQ(router.GetNumberOfRoutes(), 0u);
    EXPECT_TRUE(router.add(GetSDIOut1InputSelectEntry()));
    EXPECT_TRUE(router.addWithValue(GetSDIOut1InputSelectEntry(), ZKR4_XptFrameBuffer1YUV));
    // The fields of this entry are placeholders: addWithRegisterAndValue takes register, value,
    // mask and shift from its arguments, in that order, and slot 2 must show none of 1, 2, 3, 4.
    ZKR4RoutingEntry junk = {1, 2, 3, 4};
    EXPECT_TRUE(router.addWithRegisterAndValue(junk, 21, 5, 0xFFFFFFFF, 0));
    // add keeps the constant's own value 0, while addWithValue replaces just the value. Values are
    // stored unshifted: slot 1 holds 8 together with shift 8, not 0x0800.
    ExpectEntry(router.GetRoutingEntry(0), 138, 0x0000FF00, 8, 0);
    ExpectEntry(router.GetRoutingEntry(1), 138, 0x0000FF00, 8, 8);
    ExpectEntry(router.GetRoutingEntry(2), 21, 0xFFFFFFFF, 0, 5);
    EXPECT_EQ(router.getCurrentIndex(), 3u);
    EXPECT_EQ(router.getRoutingEntry(2), router.GetRoutingEntry(2));

    // Three slots are taken, so this fills 3 to 31, and each value equals its slot number. That
    // lets the check of slot 31 below prove that the refused appends did not overwrite the last
    // entry.
    for (uint32_t i = 3; i < 32; i++)
        EXPECT_TRUE(router.addWithValue(GetXptLUT1InputSelectEntry(), i));
    EXPECT_EQ(router.GetNumberOfRoutes(), 32u);
    EXPECT_FALSE(router.add(GetSDIOut2InputSelectEntry()));
    EXPECT_FALSE(router.addWithValue(GetSDIOut2InputSelectEntry(), 1));
    EXPECT_FALSE(router.addWithRegisterAndValue(junk, 9, 9, 9, 0));
    EXPECT_EQ(router.GetNumberOfRoutes(), 32u);
    ExpectEntry(router.GetRoutingEntry(31), 136, 0xFF, 0, 31);

    // Past the table: the first slot.
    EXPECT_EQ(router.GetRoutingEntry(40), router.GetRoutingEntry(0));

    // The conversions: a copy, and the router's own table.
    ZKR4RoutingTable copy = router;
    // Converting to a table by value copies the count and the entries, so the copy must match the
    // router byte for byte in a slot picked from the middle.
    EXPECT_EQ(copy.numEntries, 32u);
    EXPECT_EQ(std::memcmp(&copy.entries[5], router.GetRoutingEntry(5), sizeof(ZKR4RoutingEntry)), 0);
    // Converting to a pointer gives access to the router's own storage. A change made through it
    // shows in the router at once, which other tests use to force a count that the append methods
    // would not produce.
    ZKR4RoutingTable* own = router;
    own->entries[0].value = 77;
    EXPECT_EQ(router.GetRoutingEntry(0)->value, 77u);

    router.clear();
    EXPECT_EQ(router.GetNumberOfRoutes(), 0u);
    // Clearing resets the slots as well as the count: slot 1 held register 138 before and is now
    // zero in all four fields. Reading it is allowed because the index is checked against the
    // table size, not against the count.
    ExpectEntry(router.GetRoutingEntry(1), 0, 0, 0, 0);  // a slot past the count: its contents
}

// The count can be changed from outside through the table pointer, so an append has to refuse any
// count of 32 or more. A test for exactly 32 would let 40 through and write beyond the array. The
// count itself is reported as it stands.
TEST(SignalRouter, ACountSetPastTheTableRefusesEveryAppend) {
    CZKR4SignalRouter router;
    static_cast<ZKR4RoutingTable*>(router)->numEntries = 40;
    EXPECT_FALSE(router.add(GetSDIOut1InputSelectEntry()));
    EXPECT_FALSE(router.addWithValue(GetSDIOut1InputSelectEntry(), 1));
    EXPECT_EQ(router.GetNumberOfRoutes(), 40u);
}

// For fields that are not a whole byte lane, so the mask is listed explicitly. The entry is held
// by reference, which makes the check look at the constant itself.
struct ConstantCase {
    const ZKR4RoutingEntry& entry;
    uint32_t reg, mask, shift;
};

// For byte lanes, where the mask follows from the shift and is not listed. The name appears in the
// trace when a row fails.
struct LaneCase {
    const char* name;
    const ZKR4RoutingEntry& entry;
    uint32_t reg, shift;
};

// Every byte-lane routing constant: name, the constant, register, lane shift.
const LaneCase kLaneConstants[] = {
    {"ProAmpInputSelectEntry", ProAmpInputSelectEntry, 95, 16},
    {"AnalogOutCompositeOutSelectEntry", AnalogOutCompositeOutSelectEntry, 95, 24},
    {"XptLUTInputSelectEntry", XptLUTInputSelectEntry, 136, 0},
    {"CSC1VidInputSelectEntry", CSC1VidInputSelectEntry, 136, 8},
    {"ConversionModInputSelectEntry", ConversionModInputSelectEntry, 136, 16},
    {"CompressionModInputSelectEntry", CompressionModInputSelectEntry, 136, 24},
    {"FrameBuffer1InputSelectEntry", FrameBuffer1InputSelectEntry, 137, 0},
    {"FrameSync1InputSelectEntry", FrameSync1InputSelectEntry, 137, 8},
    {"FrameSync2InputSelectEntry", FrameSync2InputSelectEntry, 137, 16},
    {"DualLinkOut1InputSelectEntry", DualLinkOut1InputSelectEntry, 137, 24},
    {"AnalogOutInputSelectEntry", AnalogOutInputSelectEntry, 138, 0},
    {"SDIOut1InputSelectEntry", SDIOut1InputSelectEntry, 138, 8},
    {"SDIOut2InputSelectEntry", SDIOut2InputSelectEntry, 138, 16},
    {"CSC1KeyInputSelectEntry", CSC1KeyInputSelectEntry, 138, 24},
    {"Mixer1FGVidInputSelectEntry", Mixer1FGVidInputSelectEntry, 139, 0},
    {"Mixer1FGKeyInputSelectEntry", Mixer1FGKeyInputSelectEntry, 139, 8},
    {"Mixer1BGVidInputSelectEntry", Mixer1BGVidInputSelectEntry, 139, 16},
    {"Mixer1BGKeyInputSelectEntry", Mixer1BGKeyInputSelectEntry, 139, 24},
    {"FrameBuffer2InputSelectEntry", FrameBuffer2InputSelectEntry, 140, 0},
    {"XptLUT2InputSelectEntry", XptLUT2InputSelectEntry, 140, 8},
    {"CSC2VidInputSelectEntry", CSC2VidInputSelectEntry, 140, 16},
    {"CSC2KeyInputSelectEntry", CSC2KeyInputSelectEntry, 140, 24},
    {"WaterMarker1InputSelectEntry", WaterMarker1InputSelectEntry, 141, 0},
    {"IICT1InputSelectEntry", IICT1InputSelectEntry, 141, 8},
    {"HDMIOutInputSelectEntry", HDMIOutInputSelectEntry, 141, 16},
    {"HDMIOutQ1InputSelectEntry", HDMIOutQ1InputSelectEntry, 141, 16},
    {"ConversionMod2InputSelectEntry", ConversionMod2InputSelectEntry, 141, 24},
    {"WaterMarker2InputSelectEntry", WaterMarker2InputSelectEntry, 163, 0},
    {"IICT2InputSelectEntry", IICT2InputSelectEntry, 163, 8},
    {"DualLinkOut2InputSelectEntry", DualLinkOut2InputSelectEntry, 163, 16},
    {"SDIOut3InputSelectEntry", SDIOut3InputSelectEntry, 164, 0},
    {"SDIOut4InputSelectEntry", SDIOut4InputSelectEntry, 164, 8},
    {"SDIOut5InputSelectEntry", SDIOut5InputSelectEntry, 164, 16},
    {"DualLinkIn1InputSelectEntry", DualLinkIn1InputSelectEntry, 191, 0},
    {"DualLinkIn1DSInputSelectEntry", DualLinkIn1DSInputSelectEntry, 191, 8},
    {"DualLinkIn2InputSelectEntry", DualLinkIn2InputSelectEntry, 191, 16},
    {"DualLinkIn2DSInputSelectEntry", DualLinkIn2DSInputSelectEntry, 191, 24},
    {"StereoLeftInputSelectEntry", StereoLeftInputSelectEntry, 192, 16},
    {"StereoRightInputSelectEntry", StereoRightInputSelectEntry, 192, 24},
    {"XptLUT3InputSelectEntry", XptLUT3InputSelectEntry, 193, 0},
    {"XptLUT4InputSelectEntry", XptLUT4InputSelectEntry, 193, 8},
    {"XptLUT5InputSelectEntry", XptLUT5InputSelectEntry, 193, 16},
    {"Mixer2FGVidInputSelectEntry", Mixer2FGVidInputSelectEntry, 250, 0},
    {"Mixer2FGKeyInputSelectEntry", Mixer2FGKeyInputSelectEntry, 250, 8},
    {"Mixer2BGVidInputSelectEntry", Mixer2BGVidInputSelectEntry, 250, 16},
    {"Mixer2BGKeyInputSelectEntry", Mixer2BGKeyInputSelectEntry, 250, 24},
    {"SDIOut1InputDS2SelectEntry", SDIOut1InputDS2SelectEntry, 251, 0},
    {"SDIOut2InputDS2SelectEntry", SDIOut2InputDS2SelectEntry, 251, 8},
    {"FrameBuffer3InputSelectEntry", FrameBuffer3InputSelectEntry, 263, 0},
    {"FrameBuffer4InputSelectEntry", FrameBuffer4InputSelectEntry, 263, 16},
    {"SDIOut3InputDS2SelectEntry", SDIOut3InputDS2SelectEntry, 264, 8},
    {"SDIOut5InputDS2SelectEntry", SDIOut5InputDS2SelectEntry, 264, 16},
    {"SDIOut4InputDS2SelectEntry", SDIOut4InputDS2SelectEntry, 264, 24},
    {"CSC3VidInputSelectEntry", CSC3VidInputSelectEntry, 301, 0},
    {"CSC3KeyInputSelectEntry", CSC3KeyInputSelectEntry, 301, 8},
    {"CSC4VidInputSelectEntry", CSC4VidInputSelectEntry, 301, 16},
    {"CSC4KeyInputSelectEntry", CSC4KeyInputSelectEntry, 301, 24},
    {"DualLinkIn3InputSelectEntry", DualLinkIn3InputSelectEntry, 302, 0},
    {"DualLinkIn3DSInputSelectEntry", DualLinkIn3DSInputSelectEntry, 302, 8},
    {"DualLinkIn4InputSelectEntry", DualLinkIn4InputSelectEntry, 302, 16},
    {"DualLinkIn4DSInputSelectEntry", DualLinkIn4DSInputSelectEntry, 302, 24},
    {"DualLinkOut3InputSelectEntry", DualLinkOut3InputSelectEntry, 303, 0},
    {"DualLinkOut4InputSelectEntry", DualLinkOut4InputSelectEntry, 303, 8},
    {"DualLinkOut5InputSelectEntry", DualLinkOut5InputSelectEntry, 303, 16},
    {"CSC5VidInputSelectEntry", CSC5VidInputSelectEntry, 352, 0},
    {"CSC5KeyInputSelectEntry", CSC5KeyInputSelectEntry, 352, 8},
    {"Xpt4KDCQ1InputSelectEntry", Xpt4KDCQ1InputSelectEntry, 356, 0},
    {"Xpt4KDCQ2InputSelectEntry", Xpt4KDCQ2InputSelectEntry, 356, 8},
    {"Xpt4KDCQ3InputSelectEntry", Xpt4KDCQ3InputSelectEntry, 356, 16},
    {"Xpt4KDCQ4InputSelectEntry", Xpt4KDCQ4InputSelectEntry, 356, 24},
    {"HDMIOutQ2InputSelectEntry", HDMIOutQ2InputSelectEntry, 357, 8},
    {"HDMIOutQ3InputSelectEntry", HDMIOutQ3InputSelectEntry, 357, 16},
    {"HDMIOutQ4InputSelectEntry", HDMIOutQ4InputSelectEntry, 357, 24},
    {"FrameBuffer5InputSelectEntry", FrameBuffer5InputSelectEntry, 400, 0},
    {"FrameBuffer6InputSelectEntry", FrameBuffer6InputSelectEntry, 400, 8},
    {"FrameBuffer7InputSelectEntry", FrameBuffer7InputSelectEntry, 400, 16},
    {"FrameBuffer8InputSelectEntry", FrameBuffer8InputSelectEntry, 400, 24},
    {"SDIOut6InputSelectEntry", SDIOut6InputSelectEntry, 401, 0},
    {"SDIOut6InputDS2SelectEntry", SDIOut6InputDS2SelectEntry, 401, 8},
    {"SDIOut7InputSelectEntry", SDIOut7InputSelectEntry, 401, 16},
    {"SDIOut7InputDS2SelectEntry", SDIOut7InputDS2SelectEntry, 401, 24},
    {"SDIOut8InputSelectEntry", SDIOut8InputSelectEntry, 402, 0},
    {"SDIOut8InputDS2SelectEntry", SDIOut8InputDS2SelectEntry, 402, 8},
    {"CSC6VidInputSelectEntry", CSC6VidInputSelectEntry, 402, 16},
    {"CSC6KeyInputSelectEntry", CSC6KeyInputSelectEntry, 402, 24},
    {"CSC7VidInputSelectEntry", CSC7VidInputSelectEntry, 403, 0},
    {"CSC7KeyInputSelectEntry", CSC7KeyInputSelectEntry, 403, 8},
    {"CSC8VidInputSelectEntry", CSC8VidInputSelectEntry, 403, 16},
    {"CSC8KeyInputSelectEntry", CSC8KeyInputSelectEntry, 403, 24},
    {"XptLUT6InputSelectEntry", XptLUT6InputSelectEntry, 404, 0},
    {"XptLUT7InputSelectEntry", XptLUT7InputSelectEntry, 404, 8},
    {"XptLUT8InputSelectEntry", XptLUT8InputSelectEntry, 404, 16},
    {"DualLinkIn5InputSelectEntry", DualLinkIn5InputSelectEntry, 405, 0},
    {"DualLinkIn5DSInputSelectEntry", DualLinkIn5DSInputSelectEntry, 405, 8},
    {"DualLinkIn6InputSelectEntry", DualLinkIn6InputSelectEntry, 405, 16},
    {"DualLinkIn6DSInputSelectEntry", DualLinkIn6DSInputSelectEntry, 405, 24},
    {"DualLinkIn7InputSelectEntry", DualLinkIn7InputSelectEntry, 406, 0},
    {"DualLinkIn7DSInputSelectEntry", DualLinkIn7DSInputSelectEntry, 406, 8},
    {"DualLinkIn8InputSelectEntry", DualLinkIn8InputSelectEntry, 406, 16},
    {"DualLinkIn8DSInputSelectEntry", DualLinkIn8DSInputSelectEntry, 406, 24},
    {"DualLinkOut6InputSelectEntry", DualLinkOut6InputSelectEntry, 407, 0},
    {"DualLinkOut7InputSelectEntry", DualLinkOut7InputSelectEntry, 407, 8},
    {"DualLinkOut8InputSelectEntry", DualLinkOut8InputSelectEntry, 407, 16},
    {"Mixer3FGVidInputSelectEntry", Mixer3FGVidInputSelectEntry, 408, 0},
    {"Mixer3FGKeyInputSelectEntry", Mixer3FGKeyInputSelectEntry, 408, 8},
    {"Mixer3BGVidInputSelectEntry", Mixer3BGVidInputSelectEntry, 408, 16},
    {"Mixer3BGKeyInputSelectEntry", Mixer3BGKeyInputSelectEntry, 408, 24},
    {"Mixer4FGVidInputSelectEntry", Mixer4FGVidInputSelectEntry, 409, 0},
    {"Mixer4FGKeyInputSelectEntry", Mixer4FGKeyInputSelectEntry, 409, 8},
    {"Mixer4BGVidInputSelectEntry", Mixer4BGVidInputSelectEntry, 409, 16},
    {"Mixer4BGKeyInputSelectEntry", Mixer4BGKeyInputSelectEntry, 409, 24},
    {"Xpt425Mux1AInputSelectEntry", Get425Mux1AInputSelectEntry(), 506, 0},
    {"Xpt425Mux1BInputSelectEntry", Get425Mux1BInputSelectEntry(), 506, 8},
    {"Xpt425Mux2AInputSelectEntry", Get425Mux2AInputSelectEntry(), 506, 16},
    {"Xpt425Mux2BInputSelectEntry", Get425Mux2BInputSelectEntry(), 506, 24},
    {"Xpt425Mux3AInputSelectEntry", Get425Mux3AInputSelectEntry(), 507, 0},
    {"Xpt425Mux3BInputSelectEntry", Get425Mux3BInputSelectEntry(), 507, 8},
    {"Xpt425Mux4AInputSelectEntry", Get425Mux4AInputSelectEntry(), 507, 16},
    {"Xpt425Mux4BInputSelectEntry", Get425Mux4BInputSelectEntry(), 507, 24},
    {"FrameBuffer1BInputSelectEntry", GetFrameBuffer1BInputSelectEntry(), 508, 0},
    {"FrameBuffer2BInputSelectEntry", GetFrameBuffer2BInputSelectEntry(), 508, 8},
    {"FrameBuffer3BInputSelectEntry", GetFrameBuffer3BInputSelectEntry(), 508, 16},
    {"FrameBuffer4BInputSelectEntry", GetFrameBuffer4BInputSelectEntry(), 508, 24},
    {"FrameBuffer5BInputSelectEntry", GetFrameBuffer5BInputSelectEntry(), 509, 0},
    {"FrameBuffer6BInputSelectEntry", GetFrameBuffer6BInputSelectEntry(), 509, 8},
    {"FrameBuffer7BInputSelectEntry", GetFrameBuffer7BInputSelectEntry(), 509, 16},
    {"FrameBuffer8BInputSelectEntry", GetFrameBuffer8BInputSelectEntry(), 509, 24},
};

// Every routing constant names its field: each byte lane with mask 0xFF at
// its shift, the other fields as listed, all with value 0.
TEST(RoutingEntries, ConstantsNameTheirFields) {
    // Pins the number of rows, so a constant dropped from the table by accident is noticed. Adding
    // a row means changing this number too.
    EXPECT_EQ(sizeof kLaneConstants / sizeof kLaneConstants[0], 127u);
    for (const LaneCase& c : kLaneConstants) {
        SCOPED_TRACE(c.name);
        // The mask is computed from the lane: shift 16 gives 0x00FF0000 and shift 24 gives
        // 0xFF000000. The literal is unsigned so that shifting into the top bit is well defined.
        ExpectEntry(&c.entry, c.reg, 0xFFu << c.shift, c.shift, 0);
    }
    // These fields have other widths: three bits for the standards, the single bit 29 (0x20000000)
    // for the key source, and a full 32-bit register for the last one.
    const ConstantCase fields[] = {
        {SDIOut1StandardSelectEntry, 129, 0x7, 0},
        {SDIOut2StandardSelectEntry, 130, 0x7, 0},
        {SDIOut3StandardSelectEntry, 169, 0x7, 0},
        {SDIOut4StandardSelectEntry, 170, 0x7, 0},
        {CSC1KeyFromInput2SelectEntry, 142, 0x20000000, 29},
        {UpdateRegisterSelectEntry, 21, 0xFFFFFFFF, 0},
    };
    for (const ConstantCase& c : fields) {
        SCOPED_TRACE(c.reg);
        ExpectEntry(&c.entry, c.reg, c.mask, c.shift, 0);
    }
    // The accessors hand out the constants themselves.
    EXPECT_EQ(&GetSDIOut1InputSelectEntry(), &SDIOut1InputSelectEntry);
    // Addresses are compared, not contents, so an accessor returning an equal copy would fail.
    // This accessor has a 1 in its name that the constant lacks.
    EXPECT_EQ(&GetXptLUT1InputSelectEntry(), &XptLUTInputSelectEntry);
    EXPECT_EQ(&GetSDIOut3StandardSelectEntry(), &SDIOut3StandardSelectEntry);
    EXPECT_EQ(&GetMixer4BGKeyInputSelectEntry(), &Mixer4BGKeyInputSelectEntry);
}

// Holds the card for the tests that need a simulated driver. Looping tests reopen this same member
// for one model after another. TearDown removes injected failures first, since they are kept
// outside the card, and then closes it.
class CardRouting : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    CZKR4Card card;
};

// Pointers to members let a single loop drive all the accessor pairs from a table. Every setter
// and getter listed must therefore have exactly these signatures.
typedef bool (CZKR4Card::*SelectSetter)(ZKR4CrosspointID);
typedef bool (CZKR4Card::*SelectGetter)(ZKR4CrosspointID*);

// One accessor pair with the register and lane it must use. The stem is the part that the Set and
// Get names share, and it labels a failing row.
struct SelectCase {
    const char* stem;
    SelectSetter set;
    SelectGetter get;
    uint32_t reg, shift;
};

// Every select accessor the card has: stem, register, lane shift.
#define SELECT(Stem, reg, shift) {#Stem, &CZKR4Card::Set##Stem, &CZKR4Card::Get##Stem, reg, shift}
// The macro pastes Set and Get in front of the stem, so a misspelt stem or a missing half of a
// pair fails to compile. Two fields are listed twice because two pairs reach them: register 136
// lane 8 (CSC1Vid and ColorSpaceConverter) and register 141 lane 16 (HDMIOut and HDMIOutV2Q1).
const SelectCase kSelects[] = {
    SELECT(XptLUTInputSelect, 136, 0),
    SELECT(XptCSC1VidInputSelect, 136, 8),
    SELECT(XptColorSpaceConverterInputSelect, 136, 8),
    SELECT(XptConversionModInputSelect, 136, 16),
    SELECT(XptCompressionModInputSelect, 136, 24),
    SELECT(XptFrameBuffer1InputSelect, 137, 0),
    SELECT(XptFrameSync1InputSelect, 137, 8),
    SELECT(XptFrameSync2InputSelect, 137, 16),
    SELECT(XptDuallinkOutInputSelect, 137, 24),
    SELECT(XptAnalogOutInputSelect, 138, 0),
    SELECT(XptSDIOut1InputSelect, 138, 8),
    SELECT(XptSDIOut2InputSelect, 138, 16),
    SELECT(XptCSC1KeyInputSelect, 138, 24),
    SELECT(XptMixerFGVidInputSelect, 139, 0),
    SELECT(XptMixerFGKeyInputSelect, 139, 8),
    SELECT(XptMixerBGVidInputSelect, 139, 16),
    SELECT(XptMixerBGKeyInputSelect, 139, 24),
    SELECT(XptFrameBuffer2InputSelect, 140, 0),
    SELECT(XptXptLUT2InputSelect, 140, 8),
    SELECT(XptCSC2VidInputSelect, 140, 16),
    SELECT(XptCSC2KeyInputSelect, 140, 24),
    SELECT(XptWaterMarkerInputSelect, 141, 0),
    SELECT(XptIICTInputSelect, 141, 8),
    SELECT(XptHDMIOutInputSelect, 141, 16),
    SELECT(XptHDMIOutV2Q1InputSelect, 141, 16),
    SELECT(XptSecondConverterInputSelect, 141, 24),
    SELECT(XptWaterMarker2InputSelect, 163, 0),
    SELECT(XptIICT2InputSelect, 163, 8),
    SELECT(XptDuallinkOut2InputSelect, 163, 16),
    SELECT(XptSDIOut3InputSelect, 164, 0),
    SELECT(XptSDIOut4InputSelect, 164, 8),
    SELECT(XptSDIOut5InputSelect, 164, 16),
    SELECT(XptDualLinkIn1Select, 191, 0),
    SELECT(XptDualLinkIn1DSSelect, 191, 8),
    SELECT(XptDualLinkIn2Select, 191, 16),
    SELECT(XptDualLinkIn2DSSelect, 191, 24),
    SELECT(XptLUT3InputSelect, 193, 0),
    SELECT(XptLUT4InputSelect, 193, 8),
    SELECT(XptLUT5InputSelect, 193, 16),
    SELECT(XptMixer2FGVidInputSelect, 250, 0),
    SELECT(XptMixer2FGKeyInputSelect, 250, 8),
    SELECT(XptMixer2BGVidInputSelect, 250, 16),
    SELECT(XptMixer2BGKeyInputSelect, 250, 24),
    SELECT(XptSDIOut1DS2InputSelect, 251, 0),
    SELECT(XptSDIOut2DS2InputSelect, 251, 8),
    SELECT(XptFrameBuffer3InputSelect, 263, 0),
    SELECT(XptFrameBuffer4InputSelect, 263, 16),
    SELECT(XptSDIOut3DS2InputSelect, 264, 8),
    SELECT(XptSDIOut5DS2InputSelect, 264, 16),
    SELECT(XptSDIOut4DS2InputSelect, 264, 24),
    SELECT(XptCSC3VidInputSelect, 301, 0),
    SELECT(XptCSC3KeyInputSelect, 301, 8),
    SELECT(XptCSC4VidInputSelect, 301, 16),
    SELECT(XptCSC4KeyInputSelect, 301, 24),
    SELECT(XptDualLinkIn3Select, 302, 0),
    SELECT(XptDualLinkIn3DSSelect, 302, 8),
    SELECT(XptDualLinkIn4Select, 302, 16),
    SELECT(XptDualLinkIn4DSSelect, 302, 24),
    SELECT(XptDuallinkOut3InputSelect, 303, 0),
    SELECT(XptDuallinkOut4InputSelect, 303, 8),
    SELECT(XptDuallinkOut5InputSelect, 303, 16),
    SELECT(XptCSC5VidInputSelect, 352, 0),
    SELECT(XptCSC5KeyInputSelect, 352, 8),
    SELECT(Xpt4KDCQ1InputSelect, 356, 0),
    SELECT(Xpt4KDCQ2InputSelect, 356, 8),
    SELECT(Xpt4KDCQ3InputSelect, 356, 16),
    SELECT(Xpt4KDCQ4InputSelect, 356, 24),
    SELECT(XptHDMIOutV2Q2InputSelect, 357, 8),
    SELECT(XptHDMIOutV2Q3InputSelect, 357, 16),
    SELECT(XptHDMIOutV2Q4InputSelect, 357, 24),
};
#undef SELECT

// Every select, on every model: the value lands in its lane alone and reads back.
TEST_F(CardRouting, EverySelectReadsBackFromItsLaneOnEveryModel) {
    // Guards against rows being lost; it has to change together with the table.
    EXPECT_EQ(sizeof kSelects / sizeof kSelects[0], 70u);
    for (uint32_t id : Models()) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        ASSERT_TRUE(simtest::OpenModel(card, id));
        // Restarts for each model, so a given accessor is tested with the same value on all of
        // them.
        uint32_t n = 0;
        for (const SelectCase& c : kSelects) {
            SCOPED_TRACE(c.stem);
            // The four bytes differ and none is zero, so a setter that clears or overwrites a
            // neighbouring lane is caught.
            const uint32_t before = 0xA5C3E187u;
            ASSERT_TRUE(card.WriteRegister(c.reg, before));
            // Gives each row its own value between 0x10 and 0xEF. Since 37 and 0xE0 share no
            // factor, the 70 rows do not repeat: the first three get 0x10, 0x35 and 0x5A. Zero,
            // the black crosspoint, cannot occur, so it can serve as the starting value of the
            // read-back.
            const ZKR4CrosspointID value = ZKR4CrosspointID(0x10 + (n++ * 37) % 0xE0);
            EXPECT_TRUE((card.*c.set)(value));
            const uint32_t lane = 0xFFu << c.shift;
            // The whole register is compared, not just the lane. For the second row, value 0x35 at
            // shift 8 turns 0xA5C3E187 into 0xA5C33587.
            EXPECT_EQ(simtest::RegisterValue(card, c.reg), (before & ~lane) | (uint32_t(value) << c.shift));
            ZKR4CrosspointID back = ZKR4_XptBlack;
            EXPECT_TRUE((card.*c.get)(&back));
            EXPECT_EQ(back, value);
        }
    }
}

// Checks selects that are easily confused. The background inputs of mixers 1 and 2 have the same
// shift in different registers, 139 and 250, and must stay apart, while pairs of names for one
// field must see each other's writes.
TEST_F(CardRouting, SelectsThatShareAFieldAndNeighbours) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    ASSERT_TRUE(card.SetXptMixerBGVidInputSelect(ZKR4_XptSDIIn1));
    ASSERT_TRUE(card.SetXptMixer2BGVidInputSelect(ZKR4_XptFrameBuffer2YUV));
    ZKR4CrosspointID a = ZKR4_XptBlack, b = ZKR4_XptBlack;
    EXPECT_TRUE(card.GetXptMixerBGVidInputSelect(&a));
    EXPECT_TRUE(card.GetXptMixer2BGVidInputSelect(&b));
    EXPECT_EQ(a, ZKR4_XptSDIIn1);
    EXPECT_EQ(b, ZKR4_XptFrameBuffer2YUV);
    EXPECT_EQ((simtest::RegisterValue(card, 250) >> 16) & 0xFF, uint32_t(ZKR4_XptFrameBuffer2YUV));

    // Written under one name and read under the other: both reach register 136, lane 8. The HDMI
    // pair below does the same with register 141, lane 16.
    ASSERT_TRUE(card.SetXptColorSpaceConverterInputSelect(ZKR4_XptSDIIn2));
    EXPECT_TRUE(card.GetXptCSC1VidInputSelect(&a));
    EXPECT_EQ(a, ZKR4_XptSDIIn2);
    ASSERT_TRUE(card.SetXptHDMIOutV2Q1InputSelect(ZKR4_XptLUT1RGB));
    EXPECT_TRUE(card.GetXptHDMIOutInputSelect(&a));
    EXPECT_EQ(a, ZKR4_XptLUT1RGB);

    // The raw lane comes back, named crosspoint or not; a null out-pointer is refused.
    ASSERT_TRUE(card.WriteRegister(138, 0xFE, 0xFF00, 8));
    EXPECT_TRUE(card.GetXptSDIOut1InputSelect(&a));
    EXPECT_EQ(uint32_t(a), 0xFEu);
    EXPECT_FALSE(card.GetXptSDIOut1InputSelect(nullptr));

    // With both reads and writes of register 138 failing, the setter and the getter must each pass
    // the failure on instead of reporting success.
    vyxsim::FailRegister(138, true, true);
    EXPECT_FALSE(card.SetXptSDIOut1InputSelect(ZKR4_XptSDIIn1));
    EXPECT_FALSE(card.GetXptSDIOut1InputSelect(&a));
}

// The clear writes the listed registers the model has, all lanes black.
TEST_F(CardRouting, ClearRoutingZeroesTheSelectRegistersOfEachModel) {
    for (uint32_t id : Models()) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        ASSERT_TRUE(simtest::OpenModel(card, id));
        // The model's register count is the limit for the clear: a listed register with a number
        // at or above it is skipped, not treated as an error.
        const uint32_t count = ZKR4DeviceGetNumberRegisters(ZKR4DeviceID(id));
        // All ones beforehand makes a cleared register differ from a skipped one. These writes
        // also succeed for registers beyond the model's count, so the skipping checked below is
        // done by ClearRouting and not by WriteRegister.
        for (uint32_t reg : kClearList)
            ASSERT_TRUE(card.WriteRegister(reg, 0xFFFFFFFF));
        // These registers are outside the clear list and must survive it, although some routing
        // constants name lanes in them, for example in 95, 192, 506 and 509.
        for (uint32_t reg : {95u, 142u, 192u, 506u, 509u})
            ASSERT_TRUE(card.WriteRegister(reg, 0x12345678));
        // Recording starts after the preparation, so the list compared below holds the clear's
        // writes alone.
        simtest::StartRecord();
        EXPECT_TRUE(card.ClearRouting());
        // Filtering keeps the list's order and the double 400. With a count of 402, for instance,
        // 400, 400 and 401 would stay, while 402 to 409 and 439 would drop out.
        std::vector<uint32_t> expected;
        for (uint32_t reg : kClearList)
            if (reg < count)
                expected.push_back(reg);
        EXPECT_EQ(simtest::WrittenRegisters(), expected);
        // Each register is zeroed by one full-width write, not lane by lane, so bits outside the
        // named lanes are cleared too.
        for (const auto& w : simtest::Writes()) {
            EXPECT_EQ(w.value, 0u);
            EXPECT_EQ(w.mask, 0xFFFFFFFFu);
        }
        for (uint32_t reg : kClearList)
            EXPECT_EQ(simtest::RegisterValue(card, reg), reg < count ? 0u : 0xFFFFFFFFu) << reg;
        for (uint32_t reg : {95u, 142u, 192u, 506u, 509u})
            EXPECT_EQ(simtest::RegisterValue(card, reg), 0x12345678u) << reg;
    }
}

// The clear is not undone when it fails midway: registers before the failing one are already zero
// and those after it keep their values. A caller that gets false may therefore be left with a
// partly cleared routing.
TEST_F(CardRouting, ClearRoutingStopsAtTheFirstFailedWrite) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    ASSERT_TRUE(card.WriteRegister(139, 0x11111111));
    ASSERT_TRUE(card.WriteRegister(141, 0x22222222));
    vyxsim::FailRegister(140, false, true);
    simtest::StartRecord();
    EXPECT_FALSE(card.ClearRouting());
    // The failed write to 140 is in the record as well, so the record shows attempts and not just
    // successes. 141 is next in the list and is never tried.
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{136, 137, 138, 139, 140}));
    EXPECT_EQ(simtest::RegisterValue(card, 139), 0u);
    EXPECT_EQ(simtest::RegisterValue(card, 141), 0x22222222u);

    // A card that was never opened has no driver to write to, and the clear reports that as a
    // failure.
    CZKR4Card closed;
    EXPECT_FALSE(closed.ClearRouting());
}

// Takes one route through four situations in turn: without a clear, with a clear, with a failing
// clear, and with a failing entry. The register values left by one step are the starting point of
// the next.
TEST_F(CardRouting, ApplySignalRouteWritesAfterAnOptionalClear) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM3G));
    const uint32_t count = ZKR4DeviceGetNumberRegisters(DEVICE_ID_PELM3G);
    CZKR4SignalRouter router;
    router.addWithValue(GetSDIOut1InputSelectEntry(), ZKR4_XptFrameBuffer1YUV);
    router.addWithValue(GetHDMIOutInputSelectEntry(), ZKR4_XptFrameBuffer1YUV);
    router.addWithValue(GetCSC1KeyFromInput2SelectEntry(), 1);

    // Register 138 is prefilled to show which bits the route changes. Register 140 is on the clear
    // list but not in the route, so it tells whether a clear took place.
    ASSERT_TRUE(card.WriteRegister(138, 0xFFFFFFFF));
    ASSERT_TRUE(card.WriteRegister(140, 0xFFFFFFFF));
    simtest::StartRecord();
    EXPECT_TRUE(card.ApplySignalRoute(router, false));
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{138, 141, 142}));
    // Value 8 at shift 8 replaces the second byte alone, so 0xFFFFFFFF becomes 0xFFFF08FF; without
    // the clear the other lanes keep their old routing.
    EXPECT_EQ(simtest::RegisterValue(card, 138), 0xFFFF08FFu);
    EXPECT_EQ(simtest::RegisterValue(card, 140), 0xFFFFFFFFu);
    // Entries are not limited to byte lanes: value 1 with shift 29 sets this single bit.
    EXPECT_EQ(simtest::RegisterValue(card, 142) & 0x20000000u, 0x20000000u);

    simtest::StartRecord();
    EXPECT_TRUE(card.ApplySignalRoute(router, true));
    std::vector<uint32_t> expected;
    for (uint32_t reg : kClearList)
        if (reg < count)
            expected.push_back(reg);
    // The entries must come after the clear. Registers 138 and 141 are written in both parts, and
    // the reverse order would turn the new route black again.
    expected.insert(expected.end(), {138, 141, 142});
    EXPECT_EQ(simtest::WrittenRegisters(), expected);
    // The clear has emptied the other lanes this time, leaving just the routed byte, 8 << 8 =
    // 0x0800.
    EXPECT_EQ(simtest::RegisterValue(card, 138), 0x0800u);
    EXPECT_EQ(simtest::RegisterValue(card, 140), 0u);

    // A failing clear writes no entry.
    vyxsim::FailRegister(136, false, true);
    simtest::StartRecord();
    EXPECT_FALSE(card.ApplySignalRoute(router, true));
    // 136 is the first register of the clear list, so the clear ends there and the route is not
    // started.
    EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{136});
    // An injected failure lasts until it is removed, so it goes before the next one is set up.
    vyxsim::ClearRegisterFailures();

    // A failing entry: the rest are written, and the result says so.
    vyxsim::FailRegister(141, false, true);
    simtest::StartRecord();
    EXPECT_FALSE(card.ApplySignalRoute(router, false));
    // Entries behave differently from the clear: after 141 fails, 142 is still written. A false
    // result here does not mean that nothing changed.
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{138, 141, 142}));
}

TEST_F(CardRouting, TablesClaimingTooManyEntriesAreRefusedWhole) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM4));
    CZKR4SignalRouter router;
    router.addWithValue(GetSDIOut1InputSelectEntry(), ZKR4_XptSDIIn1);
    // This points at the router's own table, so changing the count below affects the router passed
    // to ApplySignalRoute as well.
    ZKR4RoutingTable* table = router;
    simtest::StartRecord();
    EXPECT_TRUE(card.OutputRoutingTable(table));
    EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{138});

    // One more than the table can hold. Entry 0 is still valid, but the count is checked before
    // anything is written, so it is not applied either.
    table->numEntries = 33;
    simtest::StartRecord();
    EXPECT_FALSE(card.OutputRoutingTable(table));
    // A clear is requested, yet no write may appear: the count has to be checked before the clear,
    // or a bad table would blank the existing routing.
    EXPECT_FALSE(card.ApplySignalRoute(router, true));
    EXPECT_FALSE(card.OutputRoutingTable(nullptr));
    // One recording spans the three refused calls, so none of them, the null table included,
    // touched a register.
    EXPECT_TRUE(simtest::Writes().empty());

    // With a count that fits, the table is accepted again, and the false result now comes from the
    // failing write.
    table->numEntries = 1;
    vyxsim::FailRegister(138, false, true);
    EXPECT_FALSE(card.OutputRoutingTable(table));
}

// Fixes the exact text of the printers. Register and shift are printed in decimal, mask and value
// in hex with a 0x prefix, and the value is shown unshifted.
TEST(RoutingPrinters, EntriesTablesRoutersAndSets) {
    std::ostringstream out;
    const ZKR4RoutingEntry entry = {138, 0xFF00, 8, 0x10};
    // The 42 after the entry shows that the printer does not leave the stream in hex; otherwise it
    // would appear as 2a.
    out << entry << ' ' << 42;
    EXPECT_EQ(out.str(), "Xpt3 X OUT2 OUT1 AVID (138) mask=0xff00 shift=8 value=0x10 42");

    CZKR4SignalRouter router;
    router.addWithValue(GetSDIOut1InputSelectEntry(), 0x10);
    router.addWithValue(GetCSC1KeyFromInput2SelectEntry(), 1);
    std::ostringstream table;
    table << router;
    // A router prints as its table, one line per entry in use, with the index in front and a
    // newline after the last line too.
    EXPECT_EQ(table.str(),
              "0:  Xpt3 X OUT2 OUT1 AVID (138) mask=0xff00 shift=8 value=0x10\n"
              "1:  RegJqCSCoefficients1_2 (142) mask=0x20000000 shift=29 value=0x1\n");
    std::ostringstream direct;
    direct << static_cast<ZKR4RoutingTable>(router);
    EXPECT_EQ(direct.str(), table.str());

    std::ostringstream hexStream;
    // The opposite case: the caller's hex setting must not leak into the entry, where 138 stays
    // decimal, and must still be in force afterwards, so 255 prints as ff.
    hexStream << std::hex << entry << ' ' << 255;
    EXPECT_EQ(hexStream.str(), "Xpt3 X OUT2 OUT1 AVID (138) mask=0xff00 shift=8 value=0x10 ff");

    std::ostringstream set;
    // The IDs are given with the SDI input first but printed with black first, so the output
    // follows the set's ordering and not the order of insertion. The comma stands between items,
    // none after the last.
    set << ZKR4CrosspointIDSet{ZKR4_XptSDIIn1, ZKR4_XptBlack};
    EXPECT_EQ(set.str(), "ZKR4_XptBlack, ZKR4_XptSDIIn1");
    std::ostringstream empty;
    empty << ZKR4CrosspointIDSet{};
    EXPECT_EQ(empty.str(), "");
}

// A transfer that carries a routing table has the driver write it; one that
// claims more than 32 entries is refused before anything changes.
TEST_F(CardRouting, FrameRingTransfersApplyTheirRoutingTable) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    // The result of this abort is not checked; it is the following init that has to succeed for
    // the transfers below to work.
    card.AbortAutoCirculate(ZKR4CROSSPOINT_CHANNEL1);
    ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, 0, 3));
    std::vector<uint32_t> picture(1024, 0x40004000u);
    AUTOCIRCULATE_TRANSFER_STRUCT transfer;
    // Zeroes every field of the structure, so those not assigned below reach the driver as 0 and
    // not as leftover stack contents.
    std::memset(&transfer, 0, sizeof transfer);
    transfer.crosspoint = ZKR4CROSSPOINT_CHANNEL1;
    transfer.videoBuffer = picture.data();
    // The size is in bytes: 1024 words of 4 bytes make 4096.
    transfer.videoBufferSize = uint32_t(picture.size() * 4);
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;

    CZKR4SignalRouter router;
    BuildRoutingTableForOutput(router, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_YCBCR, false, false, false, false);
    // Fixes how many routes this output setup needs. Two of the three, SDI output 1 and the HDMI
    // output, are read back after the transfer.
    ASSERT_EQ(router.GetNumberOfRoutes(), 3u);
    ASSERT_TRUE(card.TransferWithAutoCirculateEx(&transfer, &result, router));
    // Starts at black, so the first comparison cannot pass on an untouched variable.
    ZKR4CrosspointID x = ZKR4_XptBlack;
    EXPECT_TRUE(card.GetXptSDIOut1InputSelect(&x));
    EXPECT_EQ(x, ZKR4_XptFrameBuffer1YUV);
    EXPECT_TRUE(card.GetXptHDMIOutInputSelect(&x));
    EXPECT_EQ(x, ZKR4_XptFrameBuffer1YUV);

    CZKR4SignalRouter other;
    other.addWithValue(GetSDIOut2InputSelectEntry(), ZKR4_XptFrameBuffer1YUV);
    // The router holds one real entry, and the count is forced to one above the limit through the
    // table pointer.
    static_cast<ZKR4RoutingTable*>(other)->numEntries = 33;
    simtest::StartRecord();
    EXPECT_FALSE(card.TransferWithAutoCirculateEx(&transfer, &result, other));
    // The refusal covers the whole transfer: no register write is recorded, and SDI output 2, the
    // target of the one real entry, still reads black.
    EXPECT_TRUE(simtest::Writes().empty());
    EXPECT_TRUE(card.GetXptSDIOut2InputSelect(&x));
    EXPECT_EQ(x, ZKR4_XptBlack);
    // Ends the ring started above before TearDown closes the card.
    card.AbortAutoCirculate(ZKR4CROSSPOINT_CHANNEL1);
}

}  // namespace
