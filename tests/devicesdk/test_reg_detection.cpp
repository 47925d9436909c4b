// Input detection end to end: the simulated device carries a format on an
// input, the card decodes the status registers back to that format.
#include <gtest/gtest.h>

#include <vector>

#include "simmodels.h"
#include "simregs.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

// Puts format numbers on the simulated inputs and expects the card's getters to decode the status
// registers to the same numbers. A ModelDevice describes the signals: OpenModel starts a card with
// them, and SetInputs swaps them while the card stays open, so one open card can run through many
// formats. Zero means no signal and must be read as ZKR4_FORMAT_UNKNOWN. Some signals cannot be
// told apart by the status alone, so the SDI getters also take a progressive picture flag from the
// caller. The last test covers plain selection fields and needs no signal.
class RegDetection : public ::testing::Test {
protected:
    // Clears the simulator's failures as well as closing the card, since one test ends with
    // register 457 still failing.
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    CZKR4Card card;
};

// Works as a range because the level B formats used here are numbered 18 to 20 without a gap.
bool IsLevelB(uint32_t f) { return f >= 18 && f <= 20; }

// Formats one SDI link can carry that the simulator can put on an input.
std::vector<uint32_t> SingleLinkFormats(ZKR4DeviceID deviceID) {
    // Filled from the simulator's own format table, keeping entries with a geometry below 16 that
    // the model supports. The result can be empty, so the caller checks for that.
    std::vector<uint32_t> out;
    uint32_t count = 0;
    const vyxsim::SimFormat* formats = vyxsim::Formats(&count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t f = formats[i].number;
        if (formats[i].geometry >= 16 || !ZKR4DeviceCanDoVideoFormat(deviceID, ZKR4VideoFormat(f)))
            continue;
        if (f == ZKR4_FORMAT_720p_2500)
            continue;  // the input status names no 720-line picture at 25 frames

        out.push_back(f);
    }
    return out;
}

TEST_F(RegDetection, EverySDIInputReportsWhatItCarries) {
    const ZKR4DeviceID models[] = {DEVICE_ID_FENWY22, DEVICE_ID_PELM3G, DEVICE_ID_TULQ4K, DEVICE_ID_FENWY88,
                               DEVICE_ID_FENWY44, DEVICE_ID_PELM3GQUAD};
    for (ZKR4DeviceID id : models) {
        uint32_t inputs = ZKR4DeviceGetNumVideoInputs(id);
        std::vector<uint32_t> formats = SingleLinkFormats(id);
        // Without this an empty list would let the loops below pass without checking anything.
        ASSERT_FALSE(formats.empty());
        simtest::ModelDevice device;
        device.deviceID = id;
        ASSERT_TRUE(simtest::OpenModel(card, device));
        size_t checked = 0;
        for (uint32_t f : formats) {
            // The same format goes on every input at once, so one SetInputs call serves the whole
            // inner loop.
            device.sdiInputs.assign(inputs, f);
            ASSERT_TRUE(simtest::SetInputs(device));
            for (uint32_t in = 0; in < inputs; in++) {
                ZKR4Channel ch = ZKR4Channel(in);
                // Level B needs the input's 3G flag, which inputs 1-4 only use where the model does 3G.
                if (IsLevelB(f) && in < 4 && !ZKR4DeviceCanDo3GOut(id, uint16_t(in)))
                    continue;
                SCOPED_TRACE(testing::Message() << std::hex << id << std::dec << " input " << in + 1 << " format " << f);
                // The flag is looked up per format, because level B and interlaced pictures can
                // look alike in the status; the next test shows such a pair.
                EXPECT_EQ(uint32_t(card.GetSDIInputVideoFormat(ch, ZKR4ProgressivePicture[f])), f);
                checked++;
            }
        }
        // Counts real comparisons, so a model on which every case was skipped fails instead of
        // passing silently.
        EXPECT_GT(checked, 0u);
        // Taking the signals away from the open card must bring every input back to unknown; the
        // last format must not linger.
        device.sdiInputs.assign(inputs, 0);
        ASSERT_TRUE(simtest::SetInputs(device));
        for (uint32_t in = 0; in < inputs; in++)
            EXPECT_EQ(card.GetSDIInputVideoFormat(ZKR4Channel(in)), ZKR4_FORMAT_UNKNOWN);
    }
}

TEST_F(RegDetection, LevelBNeedsTheProgressivePictureFlag) {
    simtest::ModelDevice device;
    device.deviceID = DEVICE_ID_TULQ4K;
    // Index 1 is input 2. Input 1 is left empty so that the two inputs give different answers
    // below.
    device.sdiInputs = {0, ZKR4_FORMAT_1080p_6000_B};
    ASSERT_TRUE(simtest::OpenModel(card, device));
    ASSERT_TRUE(ZKR4DeviceCanDo3GOut(DEVICE_ID_TULQ4K, 1));
    // One signal, two readings: with the flag it is 1080p 60 level B, without it 1080i 60. A
    // caller that passes the wrong flag gets a valid but different format, not an error.
    EXPECT_EQ(card.GetInput2VideoFormat(true), ZKR4_FORMAT_1080p_6000_B);
    EXPECT_EQ(card.GetInput2VideoFormat(false), ZKR4_FORMAT_1080i_6000);
    bool present = false;
    EXPECT_TRUE(card.GetSDI2Input3GPresent(&present));
    EXPECT_TRUE(present);
    EXPECT_TRUE(card.GetSDI2Input3GbPresent(&present));
    EXPECT_TRUE(present);
    EXPECT_TRUE(card.GetSDI1Input3GPresent(&present));
    // The variable was true from the input 2 checks, so false shows that the getter stored its own
    // result for the empty input.
    EXPECT_FALSE(present);
    simtest::StartRecord();
    // A null output pointer is refused up front, without reading the status register.
    EXPECT_FALSE(card.GetSDI2Input3GbPresent(nullptr));
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());
}

TEST_F(RegDetection, StatusWordsDecodeByTheTable) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    const struct {
        uint8_t status, high;
        uint32_t format;
    } cases[] = {{0xC4, 0, 8}, {0x30, 1, 17}};
    // The status bytes are passed in as arguments, so no input has to carry a signal. The second
    // case needs its high part set to reach format 17.
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(card.GetZKR4VideoFormat(c.status, c.high)), c.format);
}

TEST_F(RegDetection, UpperInputsNeedTheirThreeGStatus) {
    simtest::ModelDevice device;
    device.deviceID = DEVICE_ID_FENWY88;
    device.sdiInputs = {0, 0, 0, 0, 0, 0, 0, ZKR4_FORMAT_720p_5994};
    ASSERT_TRUE(simtest::OpenModel(card, device));
    // Checked once with the register readable, so the unknown below is due to the failure and not
    // to a missing signal.
    EXPECT_EQ(card.GetInput8VideoFormat(), ZKR4_FORMAT_720p_5994);
    vyxsim::FailRegister(457);
    // The ordinary status can still be read, but without the 3G status the getter reports unknown
    // and does not guess.
    EXPECT_EQ(card.GetInput8VideoFormat(), ZKR4_FORMAT_UNKNOWN);
    bool present = true;
    EXPECT_FALSE(card.GetSDIInput3GPresent(present, ZKR4_CHANNEL8));
    // The output is cleared on failure, so a stale true is not left behind.
    EXPECT_FALSE(present);
}

TEST_F(RegDetection, InputsByIndexAndSource) {
    simtest::ModelDevice device;
    device.deviceID = DEVICE_ID_FENWY88;
    // Eight different formats, so an answer taken from the wrong input cannot match by chance.
    device.sdiInputs = {1, 2, ZKR4_FORMAT_720p_5994, 4, 5, 8, 9, 10};
    ASSERT_TRUE(simtest::OpenModel(card, device));
    EXPECT_EQ(card.GetInputVideoFormat(int32_t(2)), ZKR4_FORMAT_UNKNOWN);  // not a four-input model
    // The cast selects the overload. An index and a source number the inputs differently: source 6
    // is input 3, while index 7 and source 17 both mean input 8.
    EXPECT_EQ(card.GetInputVideoFormat(ZKR4InputSource(6)), ZKR4_FORMAT_720p_5994);
    EXPECT_EQ(card.GetInputVideoFormat(int32_t(7)), ZKR4VideoFormat(10));
    EXPECT_EQ(card.GetInputVideoFormat(ZKR4InputSource(17)), ZKR4VideoFormat(10));
    // One past the last input gives unknown.
    EXPECT_EQ(card.GetInputVideoFormat(int32_t(8)), ZKR4_FORMAT_UNKNOWN);
    device.deviceID = DEVICE_ID_TULQ4K;
    device.sdiInputs = {1, 2, ZKR4_FORMAT_720p_5994, 4};
    ASSERT_TRUE(simtest::OpenModel(card, device));
    // The same index 2 that was unknown on the Fenwy88 now works, because this model has four
    // inputs.
    EXPECT_EQ(card.GetInputVideoFormat(int32_t(2)), ZKR4_FORMAT_720p_5994);
    EXPECT_EQ(card.GetInputVideoFormat(int32_t(3)), ZKR4VideoFormat(4));
}

TEST_F(RegDetection, HDMIAnalogAndReferenceInputs) {
    const struct {
        ZKR4DeviceID deviceID;
        uint32_t hdmiVersion;
    } models[] = {{DEVICE_ID_PELM3G, 1}, {DEVICE_ID_TULQ4K, 2}, {DEVICE_ID_TULQ4KUFC, 3}};
    const uint32_t hdmiFormats[] = {ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_720p_5000, ZKR4_FORMAT_1080p_2500,
                                    ZKR4_FORMAT_525_5994, ZKR4_FORMAT_625_5000, ZKR4_FORMAT_1080p_6000_A,
                                    ZKR4_FORMAT_1080psf_2398};
    for (const auto& m : models) {
        // Guards the table: the three models are there to cover three HDMI versions, and the loop
        // would lose that if a model's version changed.
        ASSERT_EQ(ZKR4DeviceGetHDMIVersion(m.deviceID), m.hdmiVersion);
        simtest::ModelDevice device;
        device.deviceID = m.deviceID;
        ASSERT_TRUE(simtest::OpenModel(card, device));
        // Nothing is connected yet, so this must be unknown before any format has been seen.
        EXPECT_EQ(card.GetHDMIInputVideoFormat(), ZKR4_FORMAT_UNKNOWN);
        for (uint32_t f : hdmiFormats) {
            // HDMI, analog and reference carry the same format at once, which lets one pass check
            // three decoders.
            device.hdmi = f;
            device.analog = f;
            device.reference = f;
            ASSERT_TRUE(simtest::SetInputs(device));
            SCOPED_TRACE(testing::Message() << std::hex << m.deviceID << std::dec << " format " << f);
            EXPECT_EQ(uint32_t(card.GetHDMIInputVideoFormat()), f);
            // Source 3 is the HDMI input, so reading by source has to agree with the direct
            // getter.
            EXPECT_EQ(uint32_t(card.GetInputVideoFormat(ZKR4InputSource(3))), f);
            EXPECT_EQ(uint32_t(card.GetAnalogInputVideoFormat()), f);
            EXPECT_EQ(uint32_t(card.GetReferenceVideoFormat()), f);
        }
    }
}

TEST_F(RegDetection, CompositeAnalogInputs) {
    simtest::ModelDevice device;
    device.deviceID = DEVICE_ID_FENWY22;
    ASSERT_TRUE(simtest::OpenModel(card, device));
    // Composite is tried with the two standard-definition formats. The 0 comes last, so losing the
    // signal after a valid one is covered too.
    const uint32_t formats[] = {ZKR4_FORMAT_525_5994, ZKR4_FORMAT_625_5000, 0};
    for (uint32_t f : formats) {
        device.analog = f;
        ASSERT_TRUE(simtest::SetInputs(device));
        EXPECT_EQ(uint32_t(card.GetAnalogCompositeInputVideoFormat()), f);
        // Both getters have to agree on the one analog input.
        EXPECT_EQ(uint32_t(card.GetHalvo1AnalogCompositeInputVideoFormat()), f);
    }
}

TEST_F(RegDetection, SelectsReadBack) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    // All six setters run before anything is read back, so a later write that damaged an earlier
    // field would show up.
    EXPECT_TRUE(card.SetInputVideoSelect(ZKR4InputVideoSelect(3)));
    EXPECT_TRUE(card.SetSecondaryVideoFormat(ZKR4_FORMAT_720p_5994));
    EXPECT_TRUE(card.SetQvVideoADCMode(ZKR4QvVideoADCMode(21)));
    EXPECT_TRUE(card.SetWvDownconvertInput(true));
    EXPECT_TRUE(card.SetWvSDIOutput2Select(ZKR4WvOutputSelect(2)));
    EXPECT_TRUE(card.SetWvAnalogOutputSelect(ZKR4WvOutputSelect(3)));
    std::vector<uint32_t> masks;
    for (const auto& w : simtest::Writes())
        masks.push_back(w.mask);
    // Register 128 appears twice, for the ADC mode (mask 0x1F0000) and the analog output (mask
    // 0x300). Both writes are masked so that neither disturbs the other: mode 21 lands as
    // 0x150000.
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{10020, 10021, 128, 1, 130, 128}));
    EXPECT_EQ(masks, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0x1F0000, 0x4000, 0x30, 0x300}));
    // Each output starts at a value other than the expected one, so a getter that returns true
    // without storing anything is caught.
    ZKR4InputVideoSelect select = ZKR4InputVideoSelect(0);
    ZKR4VideoFormat secondary = ZKR4_FORMAT_UNKNOWN;
    ZKR4QvVideoADCMode adc = ZKR4QvVideoADCMode(0);
    ZKR4WvOutputSelect out2 = ZKR4WvOutputSelect(0), analog = ZKR4WvOutputSelect(0);
    bool down = false;
    EXPECT_TRUE(card.GetInputVideoSelect(&select));
    EXPECT_TRUE(card.GetSecondaryVideoFormat(&secondary));
    EXPECT_TRUE(card.GetQvVideoADCMode(&adc));
    EXPECT_TRUE(card.GetWvDownconvertInput(&down));
    EXPECT_TRUE(card.GetWvSDIOutput2Select(&out2));
    EXPECT_TRUE(card.GetWvAnalogOutputSelect(&analog));
    EXPECT_EQ(select, ZKR4InputVideoSelect(3));
    EXPECT_EQ(secondary, ZKR4_FORMAT_720p_5994);
    EXPECT_EQ(adc, ZKR4QvVideoADCMode(21));
    EXPECT_TRUE(down);
    EXPECT_EQ(out2, ZKR4WvOutputSelect(2));
    EXPECT_EQ(analog, ZKR4WvOutputSelect(3));
}

}  // namespace
