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

std::vector<uint32_t> Models() {
    uint32_t count = 0;
    const vyxsim::SimModel* models = vyxsim::Models(&count);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < count; i++)
        ids.push_back(models[i].deviceID);
    return ids;
}

void ExpectEntry(const ZKR4RoutingEntry* e, uint32_t reg, uint32_t mask, uint32_t shift, uint32_t value) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->registerNum, reg);
    EXPECT_EQ(e->mask, mask);
    EXPECT_EQ(e->shift, shift);
    EXPECT_EQ(e->value, value);
}

TEST(SignalRouter, HoldsUpToThirtyTwoWritesInOrder) {
    CZKR4SignalRouter router;
    EXPECT_EQ(router.GetNumberOfRoutes(), 0u);
    EXPECT_TRUE(router.add(GetSDIOut1InputSelectEntry()));
    EXPECT_TRUE(router.addWithValue(GetSDIOut1InputSelectEntry(), ZKR4_XptFrameBuffer1YUV));
    ZKR4RoutingEntry junk = {1, 2, 3, 4};
    EXPECT_TRUE(router.addWithRegisterAndValue(junk, 21, 5, 0xFFFFFFFF, 0));
    ExpectEntry(router.GetRoutingEntry(0), 138, 0x0000FF00, 8, 0);
    ExpectEntry(router.GetRoutingEntry(1), 138, 0x0000FF00, 8, 8);
    ExpectEntry(router.GetRoutingEntry(2), 21, 0xFFFFFFFF, 0, 5);
    EXPECT_EQ(router.getCurrentIndex(), 3u);
    EXPECT_EQ(router.getRoutingEntry(2), router.GetRoutingEntry(2));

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
    EXPECT_EQ(copy.numEntries, 32u);
    EXPECT_EQ(std::memcmp(&copy.entries[5], router.GetRoutingEntry(5), sizeof(ZKR4RoutingEntry)), 0);
    ZKR4RoutingTable* own = router;
    own->entries[0].value = 77;
    EXPECT_EQ(router.GetRoutingEntry(0)->value, 77u);

    router.clear();
    EXPECT_EQ(router.GetNumberOfRoutes(), 0u);
    ExpectEntry(router.GetRoutingEntry(1), 0, 0, 0, 0);  // a slot past the count: its contents
}

TEST(SignalRouter, ACountSetPastTheTableRefusesEveryAppend) {
    CZKR4SignalRouter router;
    static_cast<ZKR4RoutingTable*>(router)->numEntries = 40;
    EXPECT_FALSE(router.add(GetSDIOut1InputSelectEntry()));
    EXPECT_FALSE(router.addWithValue(GetSDIOut1InputSelectEntry(), 1));
    EXPECT_EQ(router.GetNumberOfRoutes(), 40u);
}

struct ConstantCase {
    const ZKR4RoutingEntry& entry;
    uint32_t reg, mask, shift;
};

TEST(RoutingEntries, ConstantsNameTheirFields) {
    const ConstantCase cases[] = {
        {GetXptLUT1InputSelectEntry(), 136, 0xFF, 0},
        {GetCSC1VidInputSelectEntry(), 136, 0xFF00, 8},
        {GetCompressionModInputSelectEntry(), 136, 0xFF000000, 24},
        {GetDualLinkOut1InputSelectEntry(), 137, 0xFF000000, 24},
        {GetAnalogOutInputSelectEntry(), 138, 0xFF, 0},
        {GetSDIOut2InputSelectEntry(), 138, 0xFF0000, 16},
        {GetXptLUT2InputSelectEntry(), 140, 0xFF00, 8},
        {GetHDMIOutInputSelectEntry(), 141, 0xFF0000, 16},
        {GetHDMIOutQ1InputSelectEntry(), 141, 0xFF0000, 16},
        {GetStereoRightInputSelectEntry(), 192, 0xFF000000, 24},
        {GetFrameBuffer4InputSelectEntry(), 263, 0xFF0000, 16},
        {GetSDIOut4InputDS2SelectEntry(), 264, 0xFF000000, 24},
        {GetHDMIOutQ2InputSelectEntry(), 357, 0xFF00, 8},
        {GetFrameBuffer8InputSelectEntry(), 400, 0xFF000000, 24},
        {GetCSC6VidInputSelectEntry(), 402, 0xFF0000, 16},
        {GetXptLUT8InputSelectEntry(), 404, 0xFF0000, 16},
        {GetMixer4BGKeyInputSelectEntry(), 409, 0xFF000000, 24},
        {Get425Mux1AInputSelectEntry(), 506, 0xFF, 0},
        {Get425Mux2BInputSelectEntry(), 506, 0xFF000000, 24},
        {Get425Mux4BInputSelectEntry(), 507, 0xFF000000, 24},
        {GetFrameBuffer1BInputSelectEntry(), 508, 0xFF, 0},
        {GetFrameBuffer8BInputSelectEntry(), 509, 0xFF000000, 24},
        {GetSDIOut3StandardSelectEntry(), 169, 0x7, 0},
        {GetCSC1KeyFromInput2SelectEntry(), 142, 0x20000000, 29},
        {GetUpdateRegisterSelectEntry(), 21, 0xFFFFFFFF, 0},
    };
    for (const ConstantCase& c : cases) {
        SCOPED_TRACE(c.reg);
        ExpectEntry(&c.entry, c.reg, c.mask, c.shift, 0);
    }
    // The accessors hand out the constants themselves.
    EXPECT_EQ(&GetSDIOut1InputSelectEntry(), &SDIOut1InputSelectEntry);
    EXPECT_EQ(&GetXptLUT1InputSelectEntry(), &XptLUTInputSelectEntry);
}

class CardRouting : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    CZKR4Card card;
};

typedef bool (CZKR4Card::*SelectSetter)(ZKR4CrosspointID);
typedef bool (CZKR4Card::*SelectGetter)(ZKR4CrosspointID*);

struct SelectCase {
    const char* stem;
    SelectSetter set;
    SelectGetter get;
    uint32_t reg, shift;
};

#define SELECT_CASE(Stem, reg, shift) {#Stem, &CZKR4Card::Set##Stem, &CZKR4Card::Get##Stem, reg, shift},
const SelectCase kSelects[] = {ZKR4_CROSSPOINT_SELECTS(SELECT_CASE)};
#undef SELECT_CASE

// Every select, on every model: the value lands in its lane alone and reads back.
TEST_F(CardRouting, EverySelectReadsBackFromItsLaneOnEveryModel) {
    EXPECT_EQ(sizeof kSelects / sizeof kSelects[0], 70u);
    for (uint32_t id : Models()) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        ASSERT_TRUE(simtest::OpenModel(card, id));
        uint32_t n = 0;
        for (const SelectCase& c : kSelects) {
            SCOPED_TRACE(c.stem);
            const uint32_t before = 0xA5C3E187u;
            ASSERT_TRUE(card.WriteRegister(c.reg, before));
            const ZKR4CrosspointID value = ZKR4CrosspointID(0x10 + (n++ * 37) % 0xE0);
            EXPECT_TRUE((card.*c.set)(value));
            const uint32_t lane = 0xFFu << c.shift;
            EXPECT_EQ(simtest::RegisterValue(card, c.reg), (before & ~lane) | (uint32_t(value) << c.shift));
            ZKR4CrosspointID back = ZKR4_XptBlack;
            EXPECT_TRUE((card.*c.get)(&back));
            EXPECT_EQ(back, value);
        }
    }
}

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

    vyxsim::FailRegister(138, true, true);
    EXPECT_FALSE(card.SetXptSDIOut1InputSelect(ZKR4_XptSDIIn1));
    EXPECT_FALSE(card.GetXptSDIOut1InputSelect(&a));
}

// The clear writes the listed registers the model has, all lanes black.
TEST_F(CardRouting, ClearRoutingZeroesTheSelectRegistersOfEachModel) {
    for (uint32_t id : Models()) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        ASSERT_TRUE(simtest::OpenModel(card, id));
        const uint32_t count = ZKR4DeviceGetNumberRegisters(ZKR4DeviceID(id));
        for (uint32_t reg : kClearList)
            ASSERT_TRUE(card.WriteRegister(reg, 0xFFFFFFFF));
        for (uint32_t reg : {95u, 142u, 192u, 506u, 509u})
            ASSERT_TRUE(card.WriteRegister(reg, 0x12345678));
        simtest::StartRecord();
        EXPECT_TRUE(card.ClearRouting());
        std::vector<uint32_t> expected;
        for (uint32_t reg : kClearList)
            if (reg < count)
                expected.push_back(reg);
        EXPECT_EQ(simtest::WrittenRegisters(), expected);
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

TEST_F(CardRouting, ClearRoutingStopsAtTheFirstFailedWrite) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    ASSERT_TRUE(card.WriteRegister(139, 0x11111111));
    ASSERT_TRUE(card.WriteRegister(141, 0x22222222));
    vyxsim::FailRegister(140, false, true);
    simtest::StartRecord();
    EXPECT_FALSE(card.ClearRouting());
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{136, 137, 138, 139, 140}));
    EXPECT_EQ(simtest::RegisterValue(card, 139), 0u);
    EXPECT_EQ(simtest::RegisterValue(card, 141), 0x22222222u);

    CZKR4Card closed;
    EXPECT_FALSE(closed.ClearRouting());
}

TEST_F(CardRouting, ApplySignalRouteWritesAfterAnOptionalClear) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM3G));
    const uint32_t count = ZKR4DeviceGetNumberRegisters(DEVICE_ID_PELM3G);
    CZKR4SignalRouter router;
    router.addWithValue(GetSDIOut1InputSelectEntry(), ZKR4_XptFrameBuffer1YUV);
    router.addWithValue(GetHDMIOutInputSelectEntry(), ZKR4_XptFrameBuffer1YUV);
    router.addWithValue(GetCSC1KeyFromInput2SelectEntry(), 1);

    ASSERT_TRUE(card.WriteRegister(138, 0xFFFFFFFF));
    ASSERT_TRUE(card.WriteRegister(140, 0xFFFFFFFF));
    simtest::StartRecord();
    EXPECT_TRUE(card.ApplySignalRoute(router, false));
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{138, 141, 142}));
    EXPECT_EQ(simtest::RegisterValue(card, 138), 0xFFFF08FFu);
    EXPECT_EQ(simtest::RegisterValue(card, 140), 0xFFFFFFFFu);
    EXPECT_EQ(simtest::RegisterValue(card, 142) & 0x20000000u, 0x20000000u);

    simtest::StartRecord();
    EXPECT_TRUE(card.ApplySignalRoute(router, true));
    std::vector<uint32_t> expected;
    for (uint32_t reg : kClearList)
        if (reg < count)
            expected.push_back(reg);
    expected.insert(expected.end(), {138, 141, 142});
    EXPECT_EQ(simtest::WrittenRegisters(), expected);
    EXPECT_EQ(simtest::RegisterValue(card, 138), 0x0800u);
    EXPECT_EQ(simtest::RegisterValue(card, 140), 0u);

    // A failing clear writes no entry.
    vyxsim::FailRegister(136, false, true);
    simtest::StartRecord();
    EXPECT_FALSE(card.ApplySignalRoute(router, true));
    EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{136});
    vyxsim::ClearRegisterFailures();

    // A failing entry: the rest are written, and the result says so.
    vyxsim::FailRegister(141, false, true);
    simtest::StartRecord();
    EXPECT_FALSE(card.ApplySignalRoute(router, false));
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{138, 141, 142}));
}

TEST_F(CardRouting, TablesClaimingTooManyEntriesAreRefusedWhole) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM4));
    CZKR4SignalRouter router;
    router.addWithValue(GetSDIOut1InputSelectEntry(), ZKR4_XptSDIIn1);
    ZKR4RoutingTable* table = router;
    simtest::StartRecord();
    EXPECT_TRUE(card.OutputRoutingTable(table));
    EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{138});

    table->numEntries = 33;
    simtest::StartRecord();
    EXPECT_FALSE(card.OutputRoutingTable(table));
    EXPECT_FALSE(card.ApplySignalRoute(router, true));
    EXPECT_FALSE(card.OutputRoutingTable(nullptr));
    EXPECT_TRUE(simtest::Writes().empty());

    table->numEntries = 1;
    vyxsim::FailRegister(138, false, true);
    EXPECT_FALSE(card.OutputRoutingTable(table));
}

TEST(RoutingPrinters, EntriesTablesRoutersAndSets) {
    std::ostringstream out;
    const ZKR4RoutingEntry entry = {138, 0xFF00, 8, 0x10};
    out << entry << ' ' << 42;
    EXPECT_EQ(out.str(), "Xpt3 X OUT2 OUT1 AVID (138) mask=0xff00 shift=8 value=0x10 42");

    CZKR4SignalRouter router;
    router.addWithValue(GetSDIOut1InputSelectEntry(), 0x10);
    router.addWithValue(GetCSC1KeyFromInput2SelectEntry(), 1);
    std::ostringstream table;
    table << router;
    EXPECT_EQ(table.str(),
              "0:  Xpt3 X OUT2 OUT1 AVID (138) mask=0xff00 shift=8 value=0x10\n"
              "1:  RegJqCSCoefficients1_2 (142) mask=0x20000000 shift=29 value=0x1\n");
    std::ostringstream direct;
    direct << static_cast<ZKR4RoutingTable>(router);
    EXPECT_EQ(direct.str(), table.str());

    std::ostringstream hexStream;
    hexStream << std::hex << entry << ' ' << 255;
    EXPECT_EQ(hexStream.str(), "Xpt3 X OUT2 OUT1 AVID (138) mask=0xff00 shift=8 value=0x10 ff");

    std::ostringstream set;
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
    card.AbortAutoCirculate(ZKR4CROSSPOINT_CHANNEL1);
    ASSERT_TRUE(card.InitAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, 0, 3));
    std::vector<uint32_t> picture(1024, 0x40004000u);
    AUTOCIRCULATE_TRANSFER_STRUCT transfer;
    std::memset(&transfer, 0, sizeof transfer);
    transfer.crosspoint = ZKR4CROSSPOINT_CHANNEL1;
    transfer.videoBuffer = picture.data();
    transfer.videoBufferSize = uint32_t(picture.size() * 4);
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;

    CZKR4SignalRouter router;
    BuildRoutingTableForOutput(router, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_YCBCR, false, false, false, false);
    ASSERT_EQ(router.GetNumberOfRoutes(), 3u);
    ASSERT_TRUE(card.TransferWithAutoCirculateEx(&transfer, &result, router));
    ZKR4CrosspointID x = ZKR4_XptBlack;
    EXPECT_TRUE(card.GetXptSDIOut1InputSelect(&x));
    EXPECT_EQ(x, ZKR4_XptFrameBuffer1YUV);
    EXPECT_TRUE(card.GetXptHDMIOutInputSelect(&x));
    EXPECT_EQ(x, ZKR4_XptFrameBuffer1YUV);

    CZKR4SignalRouter other;
    other.addWithValue(GetSDIOut2InputSelectEntry(), ZKR4_XptFrameBuffer1YUV);
    static_cast<ZKR4RoutingTable*>(other)->numEntries = 33;
    simtest::StartRecord();
    EXPECT_FALSE(card.TransferWithAutoCirculateEx(&transfer, &result, other));
    EXPECT_TRUE(simtest::Writes().empty());
    EXPECT_TRUE(card.GetXptSDIOut2InputSelect(&x));
    EXPECT_EQ(x, ZKR4_XptBlack);
    card.AbortAutoCirculate(ZKR4CROSSPOINT_CHANNEL1);
}

}  // namespace
