// The four-channel cards' policies on their simulated devices: the Pelm4
// with its four-stream firmware, the Tulq4K box, the Fenwy24 and the Pelm3G
// with its four-channel firmware. Routing
// tables per driver state, channel enables, references, SDI output links,
// payload identifiers and the HDMI set-up.
#include <array>
#include <set>

#include "modelservices.h"

using namespace servicestest;
using namespace servicestest::xpt;

namespace {

// Quadrant format at 23.98 frames, used for most four-channel cases. kQuad2997 is its 29.97 twin
// and appears where the HDMI test needs a rate other than 23.98 to tell one expected result from
// another.
const ZKR4VideoFormat kQuad = ZKR4_FORMAT_4x1920x1080p_2398, kQuad2997 = ZKR4_FORMAT_4x1920x1080p_2997;
const ZKR4VideoFormat k1080psf = ZKR4_FORMAT_1080psf_2398;
// Short names for crosspoint sources, so that each routing table below reads as pairs of a
// destination input and the source expected on it. The RGB names are separate sources from their
// YCbCr partners, and a table that mixes them up fails.
const uint32_t DC = ZKR4_Xpt4KDownConverterOut, DCRGB = ZKR4_Xpt4KDownConverterOutRGB;
const uint32_t CSC5 = ZKR4_XptCSC5VidYUV, CSC5RGB = ZKR4_XptCSC5VidRGB, LUT5 = ZKR4_XptLUT5Out;
const uint32_t HDMIIn = ZKR4_XptHDMIIn, HDMIInQ2 = ZKR4_XptHDMIInQ2, HDMIInQ3 = ZKR4_XptHDMIInQ3;
const uint32_t HDMIInQ4 = ZKR4_XptHDMIInQ4, HDMIInRGB = ZKR4_XptHDMIInRGB;
const uint32_t DLOut2 = ZKR4_XptDuallinkOut2, DLOut2DS2 = ZKR4_XptDuallinkOut2DS2;
const uint32_t DLOut5 = ZKR4_XptDuallinkOut5, DLOut5DS2 = ZKR4_XptDuallinkOut5DS2;

// Compares the raw enum number, both ends included, so it depends on the quadrant formats staying
// together in 80 to 109. The tests use it to decide whether four lanes and all four connectors are
// expected, or just those of a single stream.
bool IsQuad(ZKR4VideoFormat f) { return f >= 80 && f <= 109; }

// Expected channel flags, one entry per channel from channel 1. False marks a channel in use and
// true one that is switched off, so kOne keeps channel 1 and kTwo keeps channels 1 and 2.
const std::vector<bool> kOne = {false, true, true, true}, kTwo = {false, false, true, true};
// All four channels in use, hence four times false. The quadrant vectors expect this, apart from
// the stereo one, which keeps the quadrant routing but expects kTwo.
const std::vector<bool> kAllOn = {false, false, false, false};

// Adds time code checks to the shared fixture. Both helpers search the register writes recorded
// for the last run, each held as register, field value and mask, so they must be called after
// RunVector and before the next run.
class QuadModels : public ModelServices {
protected:
    // The input's time code was passed to the SDI output widget.
    bool PassedTimecode(uint32_t input, uint32_t output) {
        // Maps an SDI output widget number to its control register. Another widget number falls
        // through to register 0, so a new output must be added here and in AnyTimecode as well.
        const uint32_t reg = output == 22 ? 268 : output == 23 ? 273 : output == 60 ? 342 : 0;
        // Two writes are required: the enable at bit 23 and the source in the two bits of mask
        // 0x600000. Values are recorded before shifting, so input 13 to output 23 looks for {273,
        // 1, 0x800000} and {273, 2, 0x600000}. An input other than 13 is looked up as source 0.
        return writes.count({reg, 1, 1u << 23}) && writes.count({reg, input == 13 ? 2u : 0u, 0x600000});
    }
    // Broader than PassedTimecode: it looks for bit 23 being set on one of the three output
    // registers, whatever source was chosen. That makes it the right check for cases where no
    // pass-through may happen.
    bool AnyTimecode() {
        // Each record is register, value, mask. Requiring value 1 means that a write clearing bit
        // 23 does not count as a pass-through.
        for (const auto& w : writes)
            if ((w[0] == 268 || w[0] == 273 || w[0] == 342) && w[2] == (1u << 23) && w[1] == 1)
                return true;
        return false;
    }
};

// Playback on the Pelm4: a single stream leaves on SDI 3 and 4 while 1 and 2 stay black, and four
// quadrants take all four connectors. Each vector is an independent run, and its fields are name,
// format, the two frame buffer formats, settings, expected routes, channel flags and reference.
TEST_F(QuadModels, Pelm4PlaybackRouting) {
    // kTransportType decides where a second signal travels. For RGB video and key, type 3 puts
    // CSC1 on SDI 3 and CSC1Key on SDI 4 with both DS2 inputs black, while type 4 puts CSC1 on
    // both connectors and the key on both DS2 inputs. In the quadrant vectors a monitor select of
    // 5 or more can pick one quadrant: HDMI select 6 shows FB2 and analog select 7 shows quadrant
    // 3 through CSC 3.
    const RoutingVector vectors[] = {
        {"one stream leaves on SDI 3 and 4", k1080i, kYUV, kYUV, {{kSDIOut1Select, 0}, {kSDIOut2Select, 0}},
         {{"CSC1", FB1}, {"CSC2", B}, {"CSC3", B}, {"CSC4", B}, {"LUT1", CSC1RGB}, {"LUT2", B}, {"LUT3", B},
          {"LUT4", B}, {"FB1", B}, {"FB2", B}, {"FB3", B}, {"FB4", B}, {"4KDCQ1", B}, {"4KDCQ4", B},
          {"DLOut1", LUT1}, {"DLOut2", B}, {"DLOut4", B}, {"SDIOut1", B}, {"SDIOut1DS2", B}, {"SDIOut2", B},
          {"SDIOut2DS2", B}, {"SDIOut3", FB1}, {"SDIOut3DS2", B}, {"SDIOut4", FB1}, {"SDIOut4DS2", B},
          {"HDMIOut", FB1}, {"HDMIV2Q2", B}, {"HDMIV2Q3", B}, {"HDMIV2Q4", B}, {"AnalogOut", FB1},
          {"MixerFGVid", U}, {"DLIn1", B}, {"DLIn1DS", B}},
         kOne, ZKR4_REFERENCE_FREERUN},
        {"four YCbCr quadrants", kQuad, kYUV, kRGB, {{kSDIOut1Select, 0}, {kSDIOut2Select, 3}, {kHDMIOutSelect, 0}},
         {{"CSC1", FB1}, {"CSC2", FB2}, {"CSC3", FB3}, {"CSC4", FB4}, {"LUT1", CSC1RGB}, {"LUT2", CSC2RGB},
          {"LUT3", CSC3RGB}, {"LUT4", CSC4RGB}, {"4KDCQ1", FB1}, {"4KDCQ2", FB2}, {"4KDCQ3", FB3}, {"4KDCQ4", FB4},
          {"DLOut1", LUT1}, {"DLOut2", LUT2}, {"DLOut3", LUT3}, {"DLOut4", LUT4}, {"SDIOut1", FB1},
          {"SDIOut2", FB2}, {"SDIOut3", FB3}, {"SDIOut4", FB4}, {"SDIOut4DS2", B}, {"HDMIOut", FB1},
          {"HDMIV2Q2", FB2}, {"HDMIV2Q3", FB3}, {"HDMIV2Q4", FB4}, {"AnalogOut", FB1}, {"FB1", B}},
         kAllOn, ZKR4_REFERENCE_FREERUN},
        {"four RGB quadrants on dual links", kQuad, kRGB, kYUV,
         {{kSDIOut1Select, 2}, {kHDMIOutSelect, 9}, {kAnalogOutSelect, 7}},
         {{"CSC1", LUT1}, {"CSC2", LUT2}, {"CSC3", LUT3}, {"CSC4", LUT4}, {"LUT1", FB1RGB}, {"LUT2", FB2RGB},
          {"LUT3", FB3RGB}, {"LUT4", FB4RGB}, {"4KDCQ1", FB1RGB}, {"4KDCQ4", FB4RGB}, {"SDIOut1", DLOut},
          {"SDIOut1DS2", DLOutDS2}, {"SDIOut2", DLOut2}, {"SDIOut2DS2", DLOut2DS2}, {"HDMIOut", DCRGB},
          {"HDMIV2Q2", B}, {"AnalogOut", ZKR4_XptCSC3VidYUV}},
         kAllOn, ZKR4_REFERENCE_FREERUN},
        {"a quadrant on HDMI, the secondary select shows quadrant 1", kQuad, kYUV, kYUV,
         {{kHDMIOutSelect, 6}, {kAnalogOutSelect, 1}},
         {{"HDMIOut", FB2}, {"HDMIV2Q2", B}, {"HDMIV2Q4", B}, {"AnalogOut", FB1}}, kAllOn, ZKR4_REFERENCE_FREERUN},
        {"HDMI secondary select with four quadrants", kQuad, kYUV, kYUV, {{kHDMIOutSelect, 1}},
         {{"HDMIOut", FB1}, {"HDMIV2Q2", B}, {"HDMIV2Q3", B}, {"HDMIV2Q4", B}}, kAllOn, ZKR4_REFERENCE_FREERUN},
        {"stereo with four quadrants: quad routing, stereo channels", kQuad, kYUV, kYUV, {{kSDIOut1Select, 4}},
         {{"SDIOut1", FB1}, {"SDIOut4", FB4}, {"CSC4", FB4}}, kTwo, ZKR4_REFERENCE_FREERUN},
        {"RGB video and key on two connectors", k1080i, kRGB, kYUV,
         {{kSDIOut1Select, 3}, {kSDIOut2Select, 3}, {kTransportType, 3}},
         {{"CSC1", LUT1}, {"LUT1", FB1RGB}, {"SDIOut3", CSC1}, {"SDIOut3DS2", B}, {"SDIOut4", CSC1Key},
          {"SDIOut4DS2", B}, {"HDMIOut", CSC1}},
         kOne, ZKR4_REFERENCE_FREERUN},
        {"RGB video and key on 3 Gb/s", k1080i, kRGB, kYUV,
         {{kSDIOut1Select, 3}, {kSDIOut2Select, 3}, {kTransportType, 4}},
         {{"SDIOut3", CSC1}, {"SDIOut3DS2", CSC1Key}, {"SDIOut4", CSC1}, {"SDIOut4DS2", CSC1Key}},
         kOne, ZKR4_REFERENCE_FREERUN},
        {"level B: the second stream on SDI 4 and HDMI quadrant 2", k1080pB, kYUV, kRGB, {{kTransportType, 3}},
         {{"SDIOut3", FB1}, {"SDIOut3DS2", B}, {"SDIOut4", FB2}, {"SDIOut4DS2", B}, {"HDMIOut", FB1},
          {"HDMIV2Q2", FB2}, {"CSC2", B}, {"LUT2", B}, {"DLOut1", B}},
         kTwo, ZKR4_REFERENCE_FREERUN},
        {"dual-link RGB on two connectors", k1080i, kRGB, kYUV,
         {{kSDIOut1Select, 2}, {kSDIOut2Select, 2}, {kTransportType, 3}, {kDisplayReference, 2}, {kInputSelect, 1}},
         {{"DLOut1", LUT1}, {"SDIOut3", DLOut}, {"SDIOut3DS2", B}, {"SDIOut4", DLOutDS2}, {"SDIOut4DS2", B}},
         kOne, ZKR4_REFERENCE_INPUT2},
        {"RGB input on the dual-link input", k1080i, kYUV, kYUV, {{kSDIIn1FormatSelect, 1}, {kInputSelect, 5}},
         {{"DLIn1", In1}, {"DLIn1DS", In2}}, kOne, ZKR4_REFERENCE_FREERUN},
    };
    // The third argument of RunVector tells playback (false) from capture (true). The capture
    // tests also pass a fourth one, the simulated device with its input signals.
    for (const RoutingVector& v : vectors)
        RunVector(DEVICE_ID_PELM4, v, false);
}

// LUT banks of an RGB frame: the range-converting bank for dual-link RGB
// from a full-range frame buffer.
TEST_F(QuadModels, Pelm4PlaybackBanks) {
    // Bank 1 is expected just where both conditions hold: dual-link output (select 2) and a
    // full-range frame buffer (range 0). Changing either one, as in {kQuad, 2, 1, 0} and {kQuad,
    // 0, 0, 0}, must bring back bank 0.
    const struct {
        ZKR4VideoFormat format;
        uint32_t select, range, bank;
    } cases[] = {{kQuad, 2, 0, 1}, {kQuad, 2, 1, 0}, {kQuad, 0, 0, 0}, {k1080i, 2, 0, 1}, {k1080i, 2, 1, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.format << " select " << k.select << " range " << k.range);
        Open(DEVICE_ID_PELM4);
        Channel1(k.format, kRGB, false);
        Set({{kSDIOut1Select, k.select}, {kRGB10Range, k.range}});
        Frame();
        // Four quadrants use one LUT per channel, so all four banks must agree. With a single
        // stream just channel 1's bank is checked, and nothing is claimed about the other three.
        const int lanes = IsQuad(k.format) ? 4 : 1;
        for (int n = 0; n < lanes; n++)
            EXPECT_EQ(Bank(ZKR4Channel(n)), k.bank) << n;
    }
}

// The keyer in its modes 1 to 5, with the mixer inputs, the channel flags and the video processor
// register checked together. When the background is an SDI input, channel 1's frame buffer is not
// shown, so the flags become {true, false, true, true}. A matte or frame buffer background keeps
// channel 1 in use.
TEST_F(QuadModels, Pelm4Keyer) {
    struct Case {
        RoutingVector v;
        // Expected field values, shifted down to bit 0. bit19 is 1 in modes 1 and 3 with a single
        // stream and 0 in the other cases. keyControl is 0 for a YCbCr or compressed foreground,
        // even with kDSKForegroundMode 1. For an RGB foreground, mode 1 gives 1, and mode 2 or no
        // setting gives 2, which is 0x200000 in the register.
        uint32_t bit19, keyControl, audio;
    } cases[] = {
        {{"graphic over the video of SDI input 2", k1080i, kYUV, kRGB,
          {{kDSKMode, 4}, {kInputSelect, 1}, {kDSKAudio, 1}, {kCaptureReference, 2}, {kDSKForegroundMode, 1},
           {kSDIOut1Select, 3}, {kTransportType, 4}},
          {{"MixerFGVid", CSC2}, {"MixerFGKey", CSC2Key}, {"MixerBGVid", In2}, {"MixerBGKey", In2},
           {"SDIOut3", Mix}, {"SDIOut3DS2", MixKey}, {"CSC2", LUT2}, {"LUT2", FB2RGB}, {"DLOut1", B},
           {"HDMIOut", Mix}},
          {true, false, true, true}, ZKR4_REFERENCE_INPUT2},
         0, 1, 1},
        {{"graphic over matte keeps both channels", k1080i, kYUV, kRGB, {{kDSKMode, 3}, {kDSKForegroundMode, 2}},
          {{"MixerFGVid", CSC2}, {"MixerFGKey", CSC2Key}, {"MixerBGVid", FB1}, {"MixerBGKey", FB1}},
          {false, false, true, true}, ZKR4_REFERENCE_FREERUN},
         1, 2, 0},
        {{"YCbCr frame buffer over matte", k1080i, kYUV, kYUV, {{kDSKMode, 1}, {kDSKForegroundMode, 1}},
          {{"MixerFGVid", FB1}, {"MixerFGKey", FB1}, {"MixerBGVid", FB1}},
          kOne, ZKR4_REFERENCE_FREERUN},
         1, 0, 0},
        {{"a compressed frame is keyed as a YCbCr one", k1080i, kDV, kYUV, {{kDSKMode, 1}},
          {{"MixerFGVid", FB1}, {"MixerFGKey", FB1}, {"CSC1", LUT1}},
          kOne, ZKR4_REFERENCE_FREERUN},
         1, 0, 0},
        {{"graphic over an RGB frame buffer", k1080i, kRGB, kRGB, {{kDSKMode, 5}},
          {{"MixerFGVid", CSC2}, {"MixerBGVid", CSC1}, {"MixerBGKey", CSC1Key}},
          {false, false, true, true}, ZKR4_REFERENCE_FREERUN},
         0, 2, 0},
        {{"over the video of an input without a source", k1080i, kRGB, kYUV,
          {{kDSKMode, 2}, {kInputSelect, 3}, {kCaptureReference, 0}, {kDisplayReference, 2}},
          {{"MixerFGVid", CSC1}, {"MixerFGKey", CSC1Key}, {"MixerBGVid", U}, {"MixerBGKey", U}},
          kOne, ZKR4_REFERENCE_FREERUN},
         0, 2, 0},
        {{"no keyer with four quadrants", kQuad, kYUV, kRGB, {{kDSKMode, 1}},
          {{"MixerFGVid", U}, {"MixerBGVid", U}}, kAllOn, ZKR4_REFERENCE_FREERUN},
         0, 0, 0},
    };
    for (const Case& k : cases) {
        // The run must come first, because the three checks after it read registers 9 and 24 as
        // that frame left them.
        RunVector(DEVICE_ID_PELM4, k.v, false);
        EXPECT_EQ(Field(9, 0x80000), k.bit19);
        EXPECT_EQ(Field(9, 0x300000), k.keyControl);
        // Register 24 bit 3 is 1 in the first case alone, the one that sets kDSKAudio to 1 with a
        // graphic over SDI input video. The capture tests expect the same bit on every run.
        EXPECT_EQ(Field(24, 0x8), k.audio);
    }
    // The four-stream frame still clears the video processor but bits 11-12.
    Open(DEVICE_ID_PELM4);
    Channel1(kQuad, kYUV, false, kRGB);
    Set({{kDSKMode, 1}});
    // Filling the register with ones first is what makes the check meaningful: a bit that reads 0
    // afterwards was cleared by the frame and was not 0 from the start.
    ASSERT_TRUE(card.WriteRegister(9, 0xFFFFFFFF, kAll, 0));
    Frame();
    // 0x1800 is bits 11 and 12, the two that must survive. The other thirty bits must be 0
    // although kDSKMode asks for a keyer.
    EXPECT_EQ(Reg(9), 0x1800u);
}

// Capture on the Pelm4: the selected input goes to the frame buffer and, for a single stream, also
// to SDI 3 and 4 and the monitor outputs. In the quadrant vectors the SDI outputs are black, since
// the connectors serve as inputs. With kCaptureReference 2 the reference follows the selected
// input, so select 0 gives INPUT1 and select 1 gives INPUT2.
TEST_F(QuadModels, Pelm4CaptureRouting) {
    // Signals are given for SDI inputs 1 and 2 only. The quadrant vectors still expect In3 and In4
    // to be routed, so those routes do not depend on a picture being present there.
    const simtest::ModelDevice in1080 = SDIInputs({k1080i, k1080i});
    struct Case {
        RoutingVector v;
        // Whether the input's time code must reach SDI 3 and 4. It is false for a single RGB
        // stream and for an input select without a source, yet true for four RGB quadrants.
        bool timecode;
    } cases[] = {
        {{"SDI input 1 in the channel format", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIOut1Select, 0}, {kSDIOut2Select, 1}, {kCaptureReference, 2}},
          {{"CSC1", In1}, {"CSC2", B}, {"CSC4", B}, {"LUT1", CSC1RGB}, {"LUT2", B}, {"LUT4", B}, {"DLIn1", B},
           {"DLIn4DS", B}, {"DLOut1", LUT1}, {"DLOut2", U}, {"FB1", In1}, {"FB2", B}, {"FB3", B}, {"FB4", B},
           {"4KDCQ1", B}, {"SDIOut1", B}, {"SDIOut2DS2", B}, {"SDIOut3", In1}, {"SDIOut3DS2", U}, {"SDIOut4", In1},
           {"SDIOut4DS2", U}, {"HDMIOut", In1}, {"HDMIV2Q2", B}, {"HDMIV2Q4", B}, {"AnalogOut", In1}},
          kOne, ZKR4_REFERENCE_INPUT1},
         true},
        {{"SDI input 2", k1080i, kYUV, kYUV, {{kInputSelect, 1}, {kCaptureReference, 2}},
          {{"CSC1", In2}, {"FB1", In2}, {"SDIOut3", In2}}, kOne, ZKR4_REFERENCE_INPUT2},
         true},
        {{"RGB input into a YCbCr frame goes through CSC 1", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSDIIn1RGBRange, 1}},
          {{"DLIn1", In1}, {"DLIn1DS", In1DS2}, {"DLIn2", B}, {"CSC1", LUT1}, {"LUT1", DLIn}, {"LUT2", DLIn},
           {"FB1", CSC1}, {"SDIOut3", CSC1}, {"HDMIOut", ZKR4_XptHDMIInRGB}, {"AnalogOut", CSC1}},
          kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"RGB input straight into an RGB frame of the same range", k1080i, kRGB, kYUV,
          {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSDIIn1RGBRange, 1}, {kSDIOut1RGBRange, 1},
           {kLUTType, 2}},
          {{"FB1", DLIn}, {"DLOut1", DLIn}}, kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"RGB input through LUT 1 when a LUT of type 1 is loaded", k1080i, kRGB, kYUV,
          {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSDIIn1RGBRange, 1}, {kSDIOut1RGBRange, 1},
           {kLUTType, 1}},
          {{"FB1", LUT1}, {"DLOut1", LUT1}}, kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"an input select without a source", k1080i, kYUV, kYUV, {{kInputSelect, 3}},
          {{"CSC1", B}, {"FB1", B}, {"SDIOut3", B}, {"HDMIOut", B}}, kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"dual-link output on two connectors", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIOut1Select, 2}, {kSDIOut2Select, 2}, {kTransportType, 3}},
          {{"SDIOut3", DLOut}, {"SDIOut3DS2", U}, {"SDIOut4", DLOutDS2}, {"SDIOut4DS2", U}},
          kOne, ZKR4_REFERENCE_FREERUN},
         true},
        {{"video and key on 3 Gb/s", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIOut1Select, 3}, {kSDIOut2Select, 3}, {kTransportType, 4}},
          {{"SDIOut3", In1}, {"SDIOut3DS2", In1DS2}, {"SDIOut4", In1}, {"SDIOut4DS2", In1DS2}},
          kOne, ZKR4_REFERENCE_FREERUN},
         true},
        {{"two streams of one input", k1080i, kYUV, kYUV, {{kInputSelect, 0}, {kDualChannelCapture, 1}},
          {{"FB1", In1}, {"FB2", In1DS2}, {"HDMIOut", In1}, {"HDMIV2Q2", In1DS2}}, kTwo, ZKR4_REFERENCE_FREERUN},
         true},
        {{"four SDI quadrants", kQuad, kYUV, kYUV, {{kInputSelect, 0}, {kHDMIOutSelect, 0}, {kAnalogOutSelect, 8}},
          {{"CSC1", In1}, {"CSC2", In2}, {"CSC3", In3}, {"CSC4", In4}, {"LUT3", CSC3RGB}, {"FB1", In1},
           {"FB4", In4}, {"4KDCQ1", In1}, {"4KDCQ4", In4}, {"SDIOut3", B}, {"SDIOut4DS2", B}, {"HDMIOut", In1},
           {"HDMIV2Q2", In2}, {"HDMIV2Q4", In4}, {"AnalogOut", In4}},
          kAllOn, ZKR4_REFERENCE_FREERUN},
         true},
        {{"four RGB quadrants on the dual-link inputs", kQuad, kRGB, kYUV,
          {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kHDMIOutSelect, 7}, {kLUTType, 1}},
          {{"DLIn1", In1}, {"DLIn1DS", In1DS2}, {"DLIn4", In4}, {"CSC2", LUT2}, {"LUT4", DLIn4}, {"FB3", LUT3},
           {"4KDCQ2", DLIn2}, {"HDMIOut", DLIn3}, {"HDMIV2Q2", B}, {"AnalogOut", CSC1}},
          kAllOn, ZKR4_REFERENCE_FREERUN},
         true},
    };
    for (const Case& k : cases) {
        RunVector(DEVICE_ID_PELM4, k.v, true, in1080);
        EXPECT_EQ(Field(24, 0x8), 1u);
        // Select 1 means input widget 13, and other selects are checked against 12. The count()
        // test must stay in front of at(), which throws when a vector leaves the select out.
        const uint32_t input = k.v.settings.count(kInputSelect) && k.v.settings.at(kInputSelect) == 1 ? 13 : 12;
        EXPECT_EQ(PassedTimecode(input, 22), k.timecode);
        EXPECT_EQ(PassedTimecode(input, 23), k.timecode);
        // PassedTimecode also returns false when just one of its two writes is there, or when the
        // source is wrong. This second check makes sure that the enable bit was not set on any of
        // the outputs, including register 342.
        if (!k.timecode) {
            EXPECT_FALSE(AnyTimecode());
        }
    }
}

// SDI output standards, links and payload identifiers, the control bits
// and the transmit enables.
TEST_F(QuadModels, Pelm4OutputRegisters) {
    // A marker put into the payload identifier registers before the frame. Where a case expects M,
    // the frame must not have written that word; expecting 0 could not show the difference between
    // a cleared and an untouched register.
    const uint32_t M = 0xDEADBEEF;
    struct Case {
        const char* what;
        ZKR4VideoFormat format;
        bool capture;
        Settings settings;
        // With four quadrants on single links, word A grows by 0x40 per output (01, 41, 81, C1 in
        // the low byte) and word B is untouched. On dual links both words are written and the step
        // is 0x20, from 01 on output 1 A to E1 on output 4 B.
        std::array<uint32_t, 8> vpid;  // outputs 1-4, words A and B
        // One expectation for all four outputs. In the level B case SDI 1 and 2 carry no picture
        // and are not transmitting, but their 3 Gb/s enables are still expected to be on.
        bool threeG, threeGb;
        std::array<bool, 4> transmit;
        // bit27 is 0 only for the capture of four quadrants, the case in which no connector
        // transmits. bit24 is 1 wherever kSDIOut1Select is 2, and also for capture from input 5
        // with kRGB10Range 1.
        uint32_t bit27, bit24;
    } cases[] = {
        {"one stream, one link each", k1080i, false, {{kSDIOut1Select, 0}},
         {M, M, M, M, 0x85060001, M, 0x85060041, M}, false, false, {false, false, true, true}, 1, 0},
        {"dual-link RGB on 3 Gb/s level B", k1080i, false, {{kSDIOut1Select, 2}, {kTransportType, 4}},
         {M, M, M, M, 0x8A060601, 0x8A060641, 0x8A060601, 0x8A060641}, true, true, {false, false, true, true}, 1,
         1},
        {"dual link on two connectors", k1080i, false, {{kSDIOut1Select, 2}, {kTransportType, 3}},
         {M, M, M, M, 0x87060601, M, 0x87060641, M}, false, false, {false, false, true, true}, 1, 1},
        {"four quadrants", kQuad, false, {{kSDIOut1Select, 0}},
         {0x85C20001, M, 0x85C20041, M, 0x85C20081, M, 0x85C200C1, M}, false, false, {true, true, true, true}, 1,
         0},
        {"four RGB quadrants on dual links", kQuad, false, {{kSDIOut1Select, 2}},
         {0x8AC20601, 0x8AC20621, 0x8AC20641, 0x8AC20661, 0x8AC20681, 0x8AC206A1, 0x8AC206C1, 0x8AC206E1}, true,
         true, {true, true, true, true}, 1, 1},
        {"capture to dual link from one input", k1080i, true, {{kSDIOut1Select, 2}, {kInputSelect, 0},
                                                              {kTransportType, 3}},
         {M, M, M, M, 0x87060601, M, 0x87060641, M}, false, false, {false, false, true, true}, 1, 1},
        {"capture from the dual-link input", k1080i, true, {{kSDIOut1Select, 0}, {kInputSelect, 5},
                                                            {kRGB10Range, 1}},
         {M, M, M, M, 0x85060001, M, 0x85060041, M}, false, false, {false, false, true, true}, 1, 1},
        {"capture of four quadrants", kQuad, true, {{kSDIOut1Select, 0}, {kInputSelect, 0}},
         {0x85C20001, M, 0x85C20041, M, 0x85C20081, M, 0x85C200C1, M}, false, false, {false, false, false, false},
         0, 0},
    };
    // Ordered as word A and word B of outputs 1 to 4, to match the vpid array. Index 5, for
    // example, is output 3 word B in register 272.
    const uint32_t vpidRegs[8] = {234, 235, 236, 237, 271, 272, 276, 277};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Open(DEVICE_ID_PELM4);
        Channel1(k.format, kYUV, k.capture);
        Set(k.settings);
        for (uint32_t reg : vpidRegs)
            ASSERT_TRUE(card.WriteRegister(reg, M, kAll, 0));
        // The mask 0xC000080 joins bits 27, 26 and 7, the three bits read back below. Clearing
        // them first means that a 1 found later comes from the frame and that an untouched
        // register reads 0.
        for (uint32_t reg : {129u, 130u, 169u, 170u})
            ASSERT_TRUE(card.WriteRegister(reg, 0, 0xC000080, 0));
        Frame();
        for (int n = 0; n < 8; n++)
            EXPECT_EQ(Reg(vpidRegs[n]), k.vpid[n]) << "output " << n / 2 + 1 << (n % 2 ? " B" : " A");
        const bool quad = IsQuad(k.format);
        for (uint32_t reg : {129u, 130u, 169u, 170u}) {
            // A single stream sets up the control registers of SDI 3 and 4 only, which are 169 and
            // 170. Four quadrants set up all four, during capture too. This matches the
            // identifiers that keep the marker in the table above.
            const bool written = quad || reg >= 169;
            EXPECT_EQ(Field(reg, 0x8000000), written ? k.bit27 : 0u) << reg;
            EXPECT_EQ(Field(reg, 0x4000000), written ? 1u : 0u) << reg;
            EXPECT_EQ(Field(reg, 0x80), written ? 1u : 0u) << reg;
        }
        for (int n = 0; n < 4; n++) {
            // Each variable starts as the opposite of what is expected, so a getter that fails and
            // leaves it unchanged makes the check fail.
            bool threeG = !k.threeG, threeGb = !k.threeGb, transmit = !k.transmit[n];
            card.GetSDIOut3GEnable(ZKR4Channel(n), &threeG);
            card.GetSDIOut3GbEnable(ZKR4Channel(n), &threeGb);
            card.GetSDITransmitEnable(ZKR4Channel(n), &transmit);
            EXPECT_EQ(threeG, k.threeG) << n;
            EXPECT_EQ(threeGb, k.threeGb) << n;
            EXPECT_EQ(transmit, k.transmit[n]) << n;
        }
        // Registers 1 and 5 are the control registers of channels 1 and 2. Both must carry the
        // same bit 24, even in cases where channel 2 has no stream of its own.
        for (uint32_t reg : {1u, 5u})
            EXPECT_EQ(Field(reg, 0x1000000), k.bit24) << reg;
    }
}

// The HDMI output's mode, standard, rate and sample structure once the
// start-up sequence has run.
TEST_F(QuadModels, Pelm4HDMISetup) {
    struct Case {
        const char* what;
        ZKR4VideoFormat format;
        uint32_t select;
        // Expected as plain numbers so that they can be compared after a cast. The whole quadrant
        // picture gives mode 2 with standard 8. A single quadrant (select 5) or the down-converted
        // picture (select 9) gives mode 0 with standard 4, although the channel format is the
        // same.
        uint32_t mode, standard, structure;
        ZKR4FrameRate rate;
    } cases[] = {
        {"1080-line PsF at 23.98 goes out as 1080p", k1080psf, 0, 0, 4, 0, ZKR4_FRAMERATE_2398},
        {"1080i stays interlaced", k1080i, 0, 0, 0, 0, ZKR4_FRAMERATE_2997},
        {"four quadrants as one 3840-wide picture", kQuad, 0, 2, 8, 0, ZKR4_FRAMERATE_2398},
        {"one quadrant as 1080p", kQuad2997, 5, 0, 4, 0, ZKR4_FRAMERATE_2997},
        {"the down-converted picture as 1080p", kQuad2997, 9, 0, 4, 0, ZKR4_FRAMERATE_2997},
        {"half rate leaves a 30-frame picture alone", kQuad2997, 10, 2, 8, 0, ZKR4_FRAMERATE_2997},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Open(DEVICE_ID_PELM4);
        // Has to happen before Frame(). While a start-up count is running, a frame may only count
        // down and leave the HDMI set-up alone, as the second half of this test shows, and the
        // getters below would then read values that this frame did not write.
        services->DisableStartupSequence();
        Channel1(k.format, kYUV, false);
        Set({{kHDMIOutSelect, k.select}, {kHDMIStereoSelect, 3}});
        Frame();
        // 99 is not one of the expected values, so a getter that leaves its argument unwritten is
        // noticed.
        ZKR4HDMIV2Mode mode = ZKR4HDMIV2Mode(99);
        ZKR4V2Standard standard = ZKR4V2Standard(99);
        ZKR4HDMISampleStructure structure = ZKR4HDMISampleStructure(99);
        ZKR4FrameRate rate = ZKR4_FRAMERATE_UNKNOWN;
        bool decimate = k.select != 10, present = false;
        card.GetHDMIV2Mode(&mode);
        card.GetHDMIV2OutVideoStandard(&standard);
        card.GetHDMISampleStructure(&structure);
        card.GetHDMIOutVideoFPS(&rate);
        card.GetHDMIV2DecimateMode(&decimate);
        card.GetHDMIOut3DPresent(&present);
        EXPECT_EQ(uint32_t(mode), k.mode);
        EXPECT_EQ(uint32_t(standard), k.standard);
        EXPECT_EQ(uint32_t(structure), k.structure);
        EXPECT_EQ(rate, k.rate);
        // Decimation is on for select 10 alone. The expected rate of that case is still 29.97,
        // which is how the table shows that a 30-frame picture is not halved.
        EXPECT_EQ(decimate, k.select == 10);
        EXPECT_TRUE(present);
    }
    // A count between the steps only counts down: neither a start-up step
    // nor the set-up's protocol bit is written.
    Open(DEVICE_ID_PELM4);
    Channel1(k1080i, kYUV, false);
    // 7 lies between two start-up steps, so the next frame has nothing to do but count. The
    // expected result is 6, one less, with neither of the two fields in register 125 written.
    services->mStartupSequenceCount = 7;
    // Recording starts after Open and Channel1, so the writes examined below are those of this one
    // frame.
    simtest::StartRecord();
    Frame();
    for (const auto& w : simtest::Writes())
        EXPECT_FALSE(w.reg == 125 && (w.mask == 0xF000000 || w.mask == 0x40000000)) << std::hex << w.mask;
    EXPECT_EQ(services->mStartupSequenceCount, 6);
}

// Tulq4K: the fifth path, the HDMI input and its four quadrants.
TEST_F(QuadModels, Tulq4KPlaybackRouting) {
    // Path 5 carries the down-converted picture when there are four quadrants and repeats the
    // single stream otherwise. For RGB on dual links it runs through LUT 5 and dual-link output 5,
    // and for YCbCr it goes straight out with DS2 black. Display reference 2 with input select 4
    // must lock to the HDMI input, where the Pelm4 vector with select 1 locks to SDI input 2.
    const RoutingVector vectors[] = {
        {"four RGB quadrants on dual links, the down-converted picture on path 5", kQuad, kRGB, kYUV,
         {{kSDIOut1Select, 2}, {kSDIOut2Select, 0}, {kHDMIOutSelect, 0}},
         {{"CSC5", LUT5}, {"LUT5", DC}, {"DLOut5", LUT5}, {"SDIOut5", DLOut5}, {"SDIOut5DS2", DLOut5DS2},
          {"SDIOut4", ZKR4_XptDuallinkOut4}, {"HDMIOut", FB1RGB}, {"HDMIV2Q2", FB2RGB}, {"AnalogOut", U}},
         kAllOn, ZKR4_REFERENCE_FREERUN},
        {"four YCbCr quadrants", kQuad, kYUV, kYUV, {{kSDIOut1Select, 0}},
         {{"CSC5", DC}, {"LUT5", CSC5RGB}, {"DLOut5", B}, {"SDIOut5", DC}, {"SDIOut5DS2", B}, {"SDIOut3", FB3}},
         kAllOn, ZKR4_REFERENCE_FREERUN},
        {"one stream on SDI 3, 4 and 5", k1080i, kYUV, kYUV, {{kSDIOut1Select, 0}, {kSDIOut2Select, 0}},
         {{"CSC5", B}, {"LUT5", B}, {"DLOut5", B}, {"SDIOut3", FB1}, {"SDIOut4", FB1}, {"SDIOut5", FB1},
          {"SDIOut5DS2", B}},
         kOne, ZKR4_REFERENCE_FREERUN},
        {"level B: SDI 5 carries both streams whatever the transport", k1080pB, kYUV, kYUV, {{kTransportType, 3}},
         {{"SDIOut4", FB2}, {"SDIOut5", FB1}, {"SDIOut5DS2", FB2}}, kTwo, ZKR4_REFERENCE_FREERUN},
        {"dual-link RGB on SDI 5", k1080i, kRGB, kYUV, {{kSDIOut1Select, 2}},
         {{"SDIOut5", DLOut}, {"SDIOut5DS2", DLOutDS2}}, kOne, ZKR4_REFERENCE_FREERUN},
        {"HDMI reference and RGB HDMI on the dual-link input", k1080i, kYUV, kYUV,
         {{kInputSelect, 4}, {kSDIIn1FormatSelect, 1}, {kDisplayReference, 2}},
         {{"DLIn1", HDMIIn}, {"DLIn1DS", B}}, kOne, ZKR4_REFERENCE_HDMI_INPUT},
    };
    for (const RoutingVector& v : vectors)
        RunVector(DEVICE_ID_TULQ4K, v, false);
    // Four RGB quadrants with dual-link RGB: all five banks range-convert
    // a full-range frame buffer and pass a narrow one.
    for (uint32_t range : {0u, 1u}) {
        // The device is opened again for each range, so the second pass does not start from the
        // banks that the first one chose.
        Open(DEVICE_ID_TULQ4K);
        Channel1(kQuad, kRGB, false);
        Set({{kSDIOut1Select, 2}, {kRGB10Range, range}});
        Frame();
        // Runs to 5, one more than on the Pelm4, because the down-converted picture has a LUT of
        // its own on channel 5. Range 0 expects bank 1 on all five and range 1 expects bank 0.
        for (int n = 0; n < 5; n++)
            EXPECT_EQ(Bank(ZKR4Channel(n)), range ? 0u : 1u) << n;
    }
}

// Capture on the Tulq4K, which adds the HDMI input and SDI 5. A quadrant signal on HDMI arrives as
// four sources, HDMIIn and Q2 to Q4, and leaves the SDI connectors free, so they all show the
// down-converted picture. With SDI quadrants, connectors 1 to 4 are inputs and that picture is
// left to SDI 5.
TEST_F(QuadModels, Tulq4KCaptureRouting) {
    simtest::ModelDevice hdmi4K = SDIInputs({k1080i});
    // The same simulated SDI input in both devices, with just the HDMI signal differing. The
    // quadrant HDMI cases need a quadrant signal there, and the others get 1080i.
    hdmi4K.hdmi = kQuad;
    simtest::ModelDevice hdmi1080 = SDIInputs({k1080i});
    hdmi1080.hdmi = k1080i;
    // Two vectors deserve care. kDualChannelCapture 0x100 has a low byte of 0, so FB2 stays black
    // as in single-channel capture. The dual-link vector uses the same settings as its Pelm4 twin,
    // but here the DS2 inputs of SDI 3 and 4 must be B, where the Pelm4 expects U.
    struct Case {
        RoutingVector v;
        simtest::ModelDevice inputs;
        // The HDMI pass-through bit. It is expected only when the quadrant HDMI input is shown
        // whole (HDMI select 0), and the HDMI output's own crosspoints are then black. Select 9
        // asks for the down-converted picture, which has to come through the crosspoint, so the
        // bit is off.
        bool bypass;
    } cases[] = {
        {{"four-stream HDMI input passes straight through", kQuad, kYUV, kYUV,
          {{kInputSelect, 4}, {kHDMIOutSelect, 0}, {kSDIOut1Select, 0}, {kCaptureReference, 2}},
          {{"CSC1", HDMIIn}, {"CSC2", HDMIInQ2}, {"CSC4", HDMIInQ4}, {"CSC5", DC}, {"FB1", HDMIIn},
           {"FB3", HDMIInQ3}, {"4KDCQ1", HDMIIn}, {"4KDCQ4", HDMIInQ4}, {"SDIOut1", DC}, {"SDIOut4", DC},
           {"SDIOut5", DC}, {"SDIOut5DS2", B}, {"HDMIOut", B}, {"HDMIV2Q2", B}, {"DLIn1", B}},
          kAllOn, ZKR4_REFERENCE_HDMI_INPUT},
         hdmi4K, true},
        {{"four-stream HDMI input, the down-converted picture on HDMI", kQuad, kYUV, kYUV,
          {{kInputSelect, 4}, {kHDMIOutSelect, 9}},
          {{"HDMIOut", DC}, {"HDMIV2Q2", U}}, kAllOn, ZKR4_REFERENCE_FREERUN},
         hdmi4K, false},
        {{"four SDI quadrants leave on SDI 5 only", kQuad, kYUV, kYUV, {{kInputSelect, 0}, {kSDIOut1Select, 0}},
          {{"SDIOut1", B}, {"SDIOut4", B}, {"SDIOut4DS2", B}, {"SDIOut5", DC}, {"HDMIOut", In1}, {"HDMIV2Q4", In4}},
          kAllOn, ZKR4_REFERENCE_FREERUN},
         hdmi1080, false},
        {{"RGB SDI input: CSC 1's picture on every output", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSDIIn1RGBRange, 1}},
          {{"LUT2", DLIn}, {"SDIOut3", CSC1}, {"SDIOut3DS2", B}, {"SDIOut4", CSC1}, {"SDIOut5", CSC1},
           {"HDMIOut", HDMIInRGB}},
          kOne, ZKR4_REFERENCE_FREERUN},
         hdmi1080, false},
        {{"HDMI input of one stream", k1080i, kYUV, kYUV, {{kInputSelect, 4}, {kSDIOut1Select, 0}},
          {{"CSC1", HDMIIn}, {"FB1", HDMIIn}, {"SDIOut3", HDMIIn}, {"SDIOut3DS2", B}, {"SDIOut5", HDMIIn},
           {"HDMIOut", HDMIIn}, {"HDMIV2Q2", B}},
          kOne, ZKR4_REFERENCE_FREERUN},
         hdmi1080, false},
        {{"dual-channel capture tests its low byte only", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kDualChannelCapture, 0x100}},
          {{"FB2", B}}, kOne, ZKR4_REFERENCE_FREERUN},
         hdmi1080, false},
        {{"dual-link output without 3 Gb/s: the DS2 inputs are black", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIOut1Select, 2}, {kSDIOut2Select, 2}, {kTransportType, 3}},
          {{"SDIOut3", DLOut}, {"SDIOut3DS2", B}, {"SDIOut4", DLOutDS2}, {"SDIOut4DS2", B}, {"SDIOut5", DLOut},
           {"SDIOut5DS2", DLOutDS2}},
          kOne, ZKR4_REFERENCE_FREERUN},
         hdmi1080, false},
    };
    for (const Case& k : cases) {
        RunVector(DEVICE_ID_TULQ4K, k.v, true, k.inputs);
        EXPECT_EQ(Field(125, 0x80), k.bypass ? 1u : 0u);
    }
}

// Follows the time code to the Tulq4K's three outputs and then checks output 5's own registers.
// The order of the runs matters: the RGB run comes after one that did pass time code, so its check
// for none also shows that it does not inherit the earlier writes.
TEST_F(QuadModels, Tulq4KTimecodeAndOutput5) {
    const simtest::ModelDevice in1080 = SDIInputs({k1080i, k1080i});
    RunVector(DEVICE_ID_TULQ4K, {"SDI input 2 to SDI 3, 4 and 5", k1080i, kYUV, kYUV, {{kInputSelect, 1}}, {}, kOne,
                           ZKR4_REFERENCE_FREERUN},
        true, in1080);
    for (uint32_t output : {22u, 23u, 60u})
        EXPECT_TRUE(PassedTimecode(13, output)) << output;
    RunVector(DEVICE_ID_TULQ4K, {"RGB input: no pass-through", k1080i, kYUV, kYUV,
                           {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}}, {}, kOne, ZKR4_REFERENCE_FREERUN},
        true, in1080);
    EXPECT_FALSE(AnyTimecode());
    RunVector(DEVICE_ID_TULQ4K, {"four quadrants: SDI input 1 to SDI 5", kQuad, kYUV, kYUV, {{kInputSelect, 3}}, {},
                           kAllOn, ZKR4_REFERENCE_FREERUN},
        true, in1080);
    // With four quadrants SDI 5 is the only output with a picture, so it alone gets the time code.
    // The source is SDI input 1 (widget 12), although kInputSelect is 3.
    EXPECT_TRUE(PassedTimecode(12, 60));
    EXPECT_FALSE(PassedTimecode(12, 22));

    // Output 5's payload identifier and control register.
    Open(DEVICE_ID_TULQ4K);
    Channel1(k1080i, kYUV, false);
    // Dual-link select on transport type 4, the settings that give level B on the Pelm4. Output 5
    // must show the same pair of identifiers as output 3 there, 0x8A060601 in word A and
    // 0x8A060641 in word B.
    Set({{kSDIOut1Select, 2}, {kTransportType, 4}});
    Frame();
    EXPECT_EQ(Reg(338), 0x8A060601u);
    EXPECT_EQ(Reg(339), 0x8A060641u);
    for (uint32_t mask : {0x8000000u, 0x4000000u, 0x80u})
        EXPECT_EQ(Field(337, mask), 1u) << std::hex << mask;
}

// Fenwy24: the Pelm4 routing without down-converter, HDMI and analog output.
TEST_F(QuadModels, Fenwy24Routing) {
    const simtest::ModelDevice in1080 = SDIInputs({k1080i, k1080i});
    RunVector(DEVICE_ID_FENWY24, {"four quadrants, no HDMI or down-converter", kQuad, kYUV, kYUV, {{kSDIOut1Select, 0}},
                            {{"CSC2", FB2}, {"SDIOut3", FB3}, {"4KDCQ1", U}, {"HDMIOut", U}, {"HDMIV2Q2", U},
                             {"AnalogOut", U}, {"Compression", FB1}},
                            kAllOn, ZKR4_REFERENCE_FREERUN},
        false);
    // Reads the HDMI pass-through bit of the Tulq4K test. This card has no HDMI routing, so the
    // quadrant frame must leave the bit at 0.
    EXPECT_EQ(Field(125, 0x80), 0u);
    RunVector(DEVICE_ID_FENWY24, {"capture of four quadrants: SDI 3 and 4 keep their selects", kQuad, kYUV, kYUV,
                            {{kInputSelect, 0}, {kSDIOut1Select, 0}, {kSDIOut2Select, 2}, {kTransportType, 3}},
                            {{"SDIOut3", In1}, {"SDIOut4", DLOutDS2}, {"SDIOut1", B}, {"Compression", In1},
                             {"HDMIOut", U}, {"4KDCQ1", U}},
                            kAllOn, ZKR4_REFERENCE_FREERUN},
        true, in1080);
    // Quadrant capture passes no time code on this card, even though SDI 3 and 4 still carry a
    // picture. The single-stream run below does pass it.
    EXPECT_FALSE(AnyTimecode());
    RunVector(DEVICE_ID_FENWY24, {"capture of one stream", k1080i, kYUV, kYUV, {{kInputSelect, 0}, {kSDIOut1Select, 0}},
                            {{"SDIOut3", In1}, {"SDIOut3DS2", U}, {"Compression", In1}}, kOne,
                            ZKR4_REFERENCE_FREERUN},
        true, in1080);
    EXPECT_TRUE(PassedTimecode(12, 22));

    // Compressed frames (which the card's table does not offer) route
    // through the compression module.
    Open(DEVICE_ID_FENWY24);
    Channel1(k1080i, kYUV, false);
    Set({{kSDIOut1Select, 0}});
    // The two steps are called directly instead of through Frame(), so that the compressed path
    // can be requested while the channel itself is set to YCbCr. ReadDriverState must come first,
    // because it loads the settings that the routing step works from.
    services->ReadDriverState();
    services->SetDeviceXPointPlayback(FORMAT_COMPRESSED);
    ExpectRouting({{"Compression", FB1}, {"CSC1", Comp}, {"SDIOut3", Comp}, {"SDIOut4", Comp}});
}

TEST_F(QuadModels, Fenwy24OutputRegisters) {
    const uint32_t M = 0xDEADBEEF;
    struct Case {
        const char* what;
        ZKR4VideoFormat format;
        Settings settings;
        // Compare the low byte of output 4. Video and key on two connectors gives 41, as the
        // second link, while one stream on transport type 4 gives 01 on both outputs. With video
        // and key on 3 Gb/s both outputs carry the same pair, 01 in word A and 41 in word B.
        std::array<uint32_t, 4> vpid;  // outputs 3 and 4, words A and B
        // Transport type 4 is not enough to turn level B on: the one-stream case uses it and still
        // expects false. It takes a second signal, here the key.
        bool threeGb;
    } cases[] = {
        {"video and key on two connectors", k1080i, {{kSDIOut1Select, 3}, {kTransportType, 3}},
         {0x85060001, M, 0x85060041, M}, false},
        {"one stream", k1080i, {{kSDIOut1Select, 0}, {kTransportType, 4}}, {0x85060001, M, 0x85060001, M}, false},
        {"video and key on 3 Gb/s", k1080i, {{kSDIOut1Select, 3}, {kTransportType, 4}},
         {0x8C060001, 0x8C060041, 0x8C060001, 0x8C060041}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Open(DEVICE_ID_FENWY24);
        Channel1(k.format, kYUV, false);
        Set(k.settings);
        // Register 234, output 1's identifier, gets the marker too. It must still hold it after
        // the frame, since a single stream leaves on connectors 3 and 4.
        for (uint32_t reg : {271u, 272u, 276u, 277u, 234u})
            ASSERT_TRUE(card.WriteRegister(reg, M, kAll, 0));
        Frame();
        EXPECT_EQ(Reg(271), k.vpid[0]);
        EXPECT_EQ(Reg(272), k.vpid[1]);
        EXPECT_EQ(Reg(276), k.vpid[2]);
        EXPECT_EQ(Reg(277), k.vpid[3]);
        EXPECT_EQ(Reg(234), M);
        bool threeGb = !k.threeGb;
        card.GetSDIOut3GbEnable(ZKR4_CHANNEL4, &threeGb);
        EXPECT_EQ(threeGb, k.threeGb);
        ZKR4Standard standard = ZKR4_STANDARD_INVALID;
        card.GetSDIOutputStandard(ZKR4_CHANNEL3, standard);
        EXPECT_EQ(standard, ZKR4_STANDARD_1080);
    }
}

// Pelm3GQuad: no down-converter, one HDMI input showing what the analog
// output shows, compressed frames, no format converter.
TEST_F(QuadModels, Pelm3GQuadPlaybackRouting) {
    // The keyer needs three things here: a keyer mode, a single stream and kDefaultOutMode other
    // than 0. The vectors take away one at a time, and the mixer inputs stay U for four quadrants
    // and for kDefaultOutMode 0. In the quadrant vector HDMI select 7 shows FB3 and analog select
    // 6 shows FB2, the select minus 4.
    const RoutingVector vectors[] = {
        {"four quadrants: no keyer, quadrant k on connector k", kQuad, kYUV, kRGB,
         {{kDSKMode, 1}, {kDefaultOutMode, 1}, {kHDMIOutSelect, 7}, {kAnalogOutSelect, 6}},
         {{"MixerFGVid", U}, {"SDIOut1", FB1}, {"SDIOut2", FB2}, {"SDIOut3", FB3}, {"SDIOut4", FB4},
          {"SDIOut4DS2", B}, {"CSC3", FB3}, {"LUT4", CSC4RGB}, {"HDMIOut", FB3}, {"HDMIV2Q2", U},
          {"AnalogOut", FB2}, {"4KDCQ1", U}},
         kAllOn, ZKR4_REFERENCE_FREERUN},
        {"four quadrants on dual links", kQuad, kRGB, kYUV, {{kSDIOut1Select, 2}, {kTransportType, 3}},
         {{"SDIOut1", DLOut}, {"SDIOut1DS2", DLOutDS2}, {"SDIOut2", DLOut2}, {"SDIOut2DS2", DLOut2DS2},
          {"DLOut3", LUT3}, {"HDMIOut", CSC1}, {"AnalogOut", CSC1}},
         kAllOn, ZKR4_REFERENCE_FREERUN},
        {"one stream: the secondary selects show the primary", k1080i, kYUV, kYUV,
         {{kSDIOut1Select, 1}, {kSDIOut2Select, 1}, {kSecondaryFormat, k720p}, {kHDMIOutSelect, 1},
          {kAnalogOutSelect, 1}},
         {{"SDIOut3", FB1}, {"SDIOut4", FB1}, {"HDMIOut", FB1}, {"AnalogOut", FB1}, {"Conversion", U},
          {"SDIOut1", B}, {"SDIOut1DS2", U}, {"SDIOut2", B}, {"SDIOut2DS2", U}, {"HDMIV2Q2", U}},
         kOne, ZKR4_REFERENCE_FREERUN},
        {"compressed frame", k1080i, kDV, kYUV, {{kSDIOut1Select, 0}},
         {{"Compression", FB1}, {"CSC1", Comp}, {"SDIOut3", Comp}, {"HDMIOut", Comp}}, kOne,
         ZKR4_REFERENCE_FREERUN},
        {"the keyer rests while nothing streams", k1080i, kYUV, kRGB, {{kDSKMode, 1}, {kDefaultOutMode, 0}},
         {{"MixerFGVid", U}, {"SDIOut3", FB1}}, kOne, ZKR4_REFERENCE_FREERUN},
        {"graphic over matte", k1080i, kYUV, kRGB, {{kDSKMode, 3}, {kDefaultOutMode, 1}},
         {{"MixerFGVid", CSC2}, {"MixerBGVid", FB1}, {"SDIOut3", Mix}}, {false, false, true, true},
         ZKR4_REFERENCE_FREERUN},
    };
    for (const RoutingVector& v : vectors)
        RunVector(DEVICE_ID_PELM3GQUAD, v, false);
}

// Capture on the Pelm3GQuad. For a single stream, connectors 3 and 4 obey their own selects:
// select 0 shows the input and select 2 a dual-link half. For quadrants, HDMI select 1 shows
// quadrant 1 and analog select 8 shows quadrant 4.
TEST_F(QuadModels, Pelm3GQuadCaptureRouting) {
    const simtest::ModelDevice in1080 = SDIInputs({k1080i, k1080i});
    const RoutingVector vectors[] = {
        {"four quadrants: every connector an input, HDMI on quadrant 1", kQuad, kYUV, kYUV,
         {{kInputSelect, 0}, {kHDMIOutSelect, 1}, {kAnalogOutSelect, 8}},
         {{"SDIOut1", B}, {"SDIOut1DS2", B}, {"SDIOut2", B}, {"FB3", In3}, {"CSC4", In4}, {"HDMIOut", In1},
          {"AnalogOut", In4}, {"SDIOut3", In1}, {"4KDCQ1", U}},
         kAllOn, ZKR4_REFERENCE_FREERUN},
        {"one stream: connectors 3 and 4 follow the selects", k1080i, kYUV, kYUV,
         {{kInputSelect, 1}, {kSDIOut1Select, 0}, {kSDIOut2Select, 2}, {kTransportType, 3}, {kCaptureReference, 2}},
         {{"SDIOut3", In2}, {"SDIOut3DS2", U}, {"SDIOut4", DLOutDS2}, {"SDIOut4DS2", U}, {"FB1", In2}, {"FB3", B},
          {"FB4", B}, {"LUT3", B}, {"LUT4", B}, {"HDMIOut", In2}, {"AnalogOut", In2}, {"Compression", In2}},
         kOne, ZKR4_REFERENCE_INPUT2},
        {"compressed frame through the compression module", k1080i, kDV, kYUV, {{kInputSelect, 0}},
         {{"FB1", Comp}, {"Compression", In1}}, kOne, ZKR4_REFERENCE_FREERUN},
    };
    for (const RoutingVector& v : vectors)
        RunVector(DEVICE_ID_PELM3GQUAD, v, true, in1080);
    // One stream passes the input's time code to connectors 3 and 4.
    RunVector(DEVICE_ID_PELM3GQUAD, vectors[1], true, in1080);
    // The loop above ended with the compressed vector, so the single-stream one was run again to
    // have its writes at hand. Only the enable bit is checked on the two registers, not the source
    // field.
    for (uint32_t reg : {268u, 273u})
        EXPECT_EQ(writes.count({reg, 1, 1u << 23}), 1u) << reg;
}

// Three separate set-ups on the Pelm3GQuad: identifiers and links for dual-link quadrants,
// transmit enables during quadrant capture, and the HDMI output's standard and rate. Each opens
// the card again, so none relies on what an earlier one left.
TEST_F(QuadModels, Pelm3GQuadOutputRegisters) {
    // Dual-link RGB in four quadrants runs level B on every connector even
    // on a dual-link transport.
    Open(DEVICE_ID_PELM3GQUAD);
    Channel1(kQuad, kYUV, false);
    Set({{kSDIOut1Select, 2}, {kTransportType, 3}});
    Frame();
    // The same eight words as the Pelm4 expects for dual-link quadrants, although the transport
    // type is 3 here. A single stream with type 3 on the Pelm4 writes word A only and leaves level
    // B off.
    const uint32_t vpid[8] = {0x8AC20601, 0x8AC20621, 0x8AC20641, 0x8AC20661,
                              0x8AC20681, 0x8AC206A1, 0x8AC206C1, 0x8AC206E1};
    const uint32_t regs[8] = {234, 235, 236, 237, 271, 272, 276, 277};
    for (int n = 0; n < 8; n++)
        EXPECT_EQ(Reg(regs[n]), vpid[n]) << regs[n];
    for (int n = 0; n < 4; n++) {
        bool threeGb = false, transmit = false;
        card.GetSDIOut3GbEnable(ZKR4Channel(n), &threeGb);
        card.GetSDITransmitEnable(ZKR4Channel(n), &transmit);
        EXPECT_TRUE(threeGb) << n;
        EXPECT_TRUE(transmit) << n;
    }
    // Quad capture: transmit off on all four connectors.
    Open(DEVICE_ID_PELM3GQUAD);
    Channel1(kQuad, kYUV, true);
    Frame();
    for (int n = 0; n < 4; n++) {
        // Starts as true, the opposite of the expected value, so an unwritten result cannot pass.
        bool transmit = true;
        card.GetSDITransmitEnable(ZKR4Channel(n), &transmit);
        EXPECT_FALSE(transmit) << n;
    }
    // The HDMI output runs the channel's standard and rate whatever its select.
    Open(DEVICE_ID_PELM3GQUAD);
    services->DisableStartupSequence();
    Channel1(k1080i, kYUV, false);
    // The secondary format is 720p while the channel runs 1080i, so the two sources are easy to
    // tell apart. If HDMI select 1 were followed, the output would report a 720-line standard
    // instead of 1080 at 29.97.
    Set({{kHDMIOutSelect, 1}, {kSecondaryFormat, k720p}});
    Frame();
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    ZKR4FrameRate rate = ZKR4_FRAMERATE_UNKNOWN;
    card.GetHDMIOutVideoStandard(&standard);
    card.GetHDMIOutVideoFPS(&rate);
    EXPECT_EQ(standard, ZKR4_STANDARD_1080);
    EXPECT_EQ(rate, ZKR4_FRAMERATE_2997);
}

// Checks which transport type a frame settles on when the setting leaves the choice to the
// service. The format matters as well as the card: the Pelm4 gives 2 for k1080pA but 4 for k1080i.
TEST_F(QuadModels, AutomaticTransport) {
    // Level-A formats resolve to 2 on the Pelm4 and the Tulq4K; the Fenwy24
    // keeps the shared rule (4).
    const struct {
        ZKR4DeviceID id;
        ZKR4VideoFormat format;
        int32_t type;
    } cases[] = {{DEVICE_ID_PELM4, k1080pA, 2}, {DEVICE_ID_PELM4, k1080i, 4}, {DEVICE_ID_TULQ4K, k1080pA, 2},
                 {DEVICE_ID_FENWY24, k1080pA, 4}};
    for (const auto& k : cases) {
        Open(k.id);
        Channel1(k.format, kYUV, false);
        // All ones is the automatic setting, not a transport type. Frame() has to run before the
        // check, as it is the frame that replaces this value with 2 or 4 in mSDIOutTransportType.
        Set({{kTransportType, 0xFFFFFFFF}});
        Frame();
        EXPECT_EQ(services->mSDIOutTransportType, k.type) << std::hex << k.id;
    }
}

}  // namespace
