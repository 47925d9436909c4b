// The Fenwy cards' policies on their simulated devices: routing tables per
// driver state, the keyer, SDI output links and their payload identifiers.
#include <array>
#include <set>

#include "modelservices.h"

using namespace servicestest;

namespace {

using namespace servicestest::xpt;

using FenwyModels = ModelServices;

TEST_F(FenwyModels, Fenwy3GPlaybackRouting) {
    // Neighbouring rows change few settings, so a difference in routing points at its cause. With
    // an RGB frame and kSDIOut1Select 3, kTransportType 4 puts CSC1Key on SDIOut1DS2 and type 3
    // does not; a YCbCr frame does not get the key even with type 4. In the level B row the second
    // frame buffer is listed as RGB, yet CSC2 reads FB2 directly as for YCbCr, because the second
    // stream takes frame buffer 1's format.
    const RoutingVector vectors[] = {
        {"YCbCr frame on SDI out 1", k1080i, kYUV, kYUV, {{kSDIOut1Select, 0}, {kTransportType, 4}},
         {{"Compression", FB1}, {"CSC1", FB1}, {"CSC2", FB2}, {"LUT1", CSC1RGB}, {"LUT2", CSC2RGB}, {"FB1", In1},
          {"SDIOut1", FB1}, {"SDIOut1DS2", B}, {"MixerFGVid", U}, {"MixerBGVid", U}},
         {false, true}, ZKR4_REFERENCE_FREERUN},
        {"RGB frame, video and key on 3 Gb/s", k1080i, kRGB, kYUV, {{kSDIOut1Select, 3}, {kTransportType, 4}},
         {{"CSC1", LUT1}, {"LUT1", FB1RGB}, {"CSC2", FB2}, {"LUT2", CSC2RGB}, {"SDIOut1", CSC1},
          {"SDIOut1DS2", CSC1Key}},
         {false, true}, ZKR4_REFERENCE_FREERUN},
        {"RGB frame, video and key without 3 Gb/s", k1080i, kRGB, kYUV, {{kSDIOut1Select, 3}, {kTransportType, 3}},
         {{"SDIOut1", CSC1}, {"SDIOut1DS2", B}},
         {false, true}, ZKR4_REFERENCE_FREERUN},
        {"YCbCr frame, video and key", k1080i, kYUV, kYUV, {{kSDIOut1Select, 3}, {kTransportType, 4}},
         {{"SDIOut1", FB1}, {"SDIOut1DS2", B}},
         {false, true}, ZKR4_REFERENCE_FREERUN},
        {"compressed frame through the compression module", k1080i, kDV, kYUV,
         {{kSDIOut1Select, 0}, {kDisplayReference, 2}},
         {{"Compression", FB1}, {"CSC1", Comp}, {"LUT1", CSC1RGB}, {"FB1", Comp}, {"SDIOut1", Comp}},
         {false, true}, ZKR4_REFERENCE_INPUT1},
        {"secondary select leaves SDI out 1", k1080i, kYUV, kYUV, {{kSDIOut1Select, 1}},
         {{"SDIOut1", U}, {"SDIOut1DS2", U}, {"CSC1", FB1}},
         {false, true}, ZKR4_REFERENCE_FREERUN},
        {"dual-link select leaves SDI out 1", k1080i, kRGB, kYUV, {{kSDIOut1Select, 2}},
         {{"SDIOut1", U}, {"SDIOut1DS2", U}},
         {false, true}, ZKR4_REFERENCE_FREERUN},
        {"level B: two YCbCr streams on 3 Gb/s", k1080pB, kYUV, kRGB, {{kSDIOut1Select, 0}, {kTransportType, 4}},
         {{"SDIOut1", FB1}, {"SDIOut1DS2", FB2}, {"CSC2", FB2}, {"LUT2", CSC2RGB}},
         {false, false}, ZKR4_REFERENCE_FREERUN},
        {"stereo RGB streams without 3 Gb/s", k1080i, kRGB, kYUV, {{kSDIOut1Select, 4}, {kTransportType, 3}},
         {{"SDIOut1", CSC1}, {"SDIOut1DS2", B}, {"CSC2", LUT2}, {"LUT2", FB2RGB}},
         {false, false}, ZKR4_REFERENCE_FREERUN},
    };
    // The last argument is false for playback; the capture test passes true. The stereo row has to
    // stay last, because the read after the loop looks at channel 2 as that row left it.
    for (const RoutingVector& v : vectors)
        RunVector(DEVICE_ID_FENWY3G, v, false);
    // A second stream plays frame buffer 1's format on channel 2.
    ZKR4FrameBufferFormat fb2 = kRGB;
    card.GetFrameBufferFormat(ZKR4_CHANNEL2, fb2);
    EXPECT_EQ(fb2, kRGB);
}

// Keyer modes: the mixer inputs, register 9's fields, the channel enables,
// the keyer audio and the reference.
TEST_F(FenwyModels, Fenwy3GKeyer) {
    struct Case {
        // The two rows keyed over the input set kCaptureReference to 2 and expect input 1 as the
        // reference although nothing is captured. In the RGB graphic row this holds even with
        // kDisplayReference set to 0.
        RoutingVector v;
        // Register fields that the routing map does not cover, given as values shifted down to bit
        // 0: a keyControl of 2 stands for 0x200000 in register 9. Bit 19 is expected in the two
        // rows where a keyer runs over matte, and audio in the one row that sets kDSKAudio to 1.
        uint32_t bit19, keyControl, audio;
    } cases[] = {
        {{"frame buffer over matte", k1080i, kYUV, kRGB,
          {{kDSKMode, 1}, {kDefaultOutMode, 1}, {kSDIOut1Select, 3}, {kTransportType, 4}, {kDSKForegroundMode, 1}},
          {{"MixerFGVid", FB1}, {"MixerFGKey", FB1}, {"MixerBGVid", FB1}, {"MixerBGKey", FB1}, {"SDIOut1", Mix},
           {"SDIOut1DS2", MixKey}, {"CSC1", LUT1}, {"LUT1", FB1RGB}, {"CSC2", LUT2}, {"LUT2", FB2RGB}},
          {false, true}, ZKR4_REFERENCE_FREERUN},
         1, 0, 0},
        {{"RGB frame buffer over the input", k1080i, kRGB, kYUV,
          {{kDSKMode, 2}, {kDefaultOutMode, 1}, {kDSKAudio, 1}, {kDSKForegroundMode, 2}, {kCaptureReference, 2}},
          {{"MixerFGVid", CSC1}, {"MixerFGKey", CSC1Key}, {"MixerBGVid", In1}, {"MixerBGKey", In1},
           {"SDIOut1", Mix}, {"SDIOut1DS2", B}},
          {false, true}, ZKR4_REFERENCE_INPUT1},
         0, 2, 1},
        {{"RGB graphic over the input", k1080i, kRGB, kRGB,
          {{kDSKMode, 4}, {kDefaultOutMode, 1}, {kDSKAudio, 0}, {kDSKForegroundMode, 1}, {kCaptureReference, 2},
           {kDisplayReference, 0}},
          {{"MixerFGVid", CSC2}, {"MixerFGKey", CSC2Key}, {"MixerBGVid", In1}, {"MixerBGKey", In1}}, {true, false},
          ZKR4_REFERENCE_INPUT1},
         0, 1, 0},
        {{"graphic over a compressed frame buffer", k1080i, kDV, kRGB, {{kDSKMode, 5}, {kDefaultOutMode, 1}},
          {{"MixerFGVid", CSC2}, {"MixerFGKey", CSC2Key}, {"MixerBGVid", Comp}, {"MixerBGKey", Comp}}, {false, false},
          ZKR4_REFERENCE_FREERUN},
         0, 2, 0},
        {{"graphic over matte with two streams: frame buffer 2 keyed directly", k1080pB, kYUV, kRGB,
          {{kDSKMode, 3}, {kDefaultOutMode, 1}, {kDSKForegroundMode, 1}},
          {{"MixerFGVid", FB2}, {"MixerFGKey", FB2}, {"MixerBGVid", FB1}, {"MixerBGKey", FB1}, {"SDIOut1", FB1}},
          {false, false}, ZKR4_REFERENCE_FREERUN},
         1, 0, 0},
        {{"a YCbCr graphic keeps the keyer off", k1080i, kYUV, kYUV, {{kDSKMode, 3}, {kDefaultOutMode, 1}},
          {{"MixerFGVid", U}, {"MixerBGVid", U}, {"SDIOut1", FB1}}, {false, true}, ZKR4_REFERENCE_FREERUN},
         0, 0, 0},
        {{"nothing streams and no default keyer output", k1080i, kYUV, kRGB, {{kDSKMode, 1}, {kDefaultOutMode, 0}},
          {{"MixerFGVid", U}, {"MixerBGVid", U}, {"SDIOut1", FB1}}, {false, true}, ZKR4_REFERENCE_FREERUN},
         0, 0, 0},
    };
    // The last two rows ask for a keyer mode but must come out with the keyer off, one for its
    // YCbCr graphic and one for kDefaultOutMode 0. In both, SDI output 1 carries frame buffer 1 as
    // without a keyer.
    for (const Case& k : cases) {
        RunVector(DEVICE_ID_FENWY3G, k.v, false);
        EXPECT_EQ(Field(9, 0x80000), k.bit19);
        EXPECT_EQ(Field(9, 0x300000), k.keyControl);
        EXPECT_EQ(Field(24, 0x8), k.audio);
        // Whether the keyer runs is taken from the row's own routing, so each row here must list
        // MixerFGVid: at() throws if the entry is missing.
        const bool keyer = k.v.routing.at("MixerFGVid") != U;
        // Both bits of the field are read, so a running keyer must give exactly 1, not just a
        // nonzero value.
        EXPECT_EQ(Field(9, 0x3000000), keyer ? 1u : 0u);
        if (keyer) {
            // Register 11 is compared just for rows with a running keyer; the other rows make no
            // claim about it.
            EXPECT_EQ(Reg(11), 0x10000u);
        }
    }
}

TEST_F(FenwyModels, Fenwy3GCaptureRouting) {
    // One signal each, on SDI input 1. The frame is 1080i in most rows, so 720p serves as the
    // input that does not match it.
    const simtest::ModelDevice in1080 = SDIInputs({k1080i}), in720 = SDIInputs({k720p}), in525 = SDIInputs({k525});
    // The RGB rows show when the input may skip LUT 1. With range 1 and LUT type 2, FB1 takes DLIn
    // directly; changing the type to 1, or the range to 2, sends it through LUT1. The last row
    // feeds 720p to a 1080i frame and still expects In1: with select 1 the input format is not
    // compared, while the same signal with select 0 goes through Conv.
    struct Case {
        RoutingVector v;
        // The signals the simulated device shows for this row. They have to fit the row's name,
        // since matching is judged against them.
        simtest::ModelDevice inputs;
    } cases[] = {
        {{"matching YCbCr input", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIOut1Select, 0}, {kCaptureReference, 2}},
          {{"Compression", In1}, {"CSC1", In1}, {"LUT1", CSC1RGB}, {"FB1", In1}, {"FB2", B}, {"SDIOut1", In1},
           {"SDIOut1DS2", U}, {"LUT2", U}},
          {false, true}, ZKR4_REFERENCE_INPUT1},
         in1080},
        {{"input in another format goes through the converter", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIOut1Select, 0}, {kCaptureReference, 1}},
          {{"Compression", Conv}, {"CSC1", Conv}, {"FB1", Conv}, {"SDIOut1", In1}},
          {false, true}, ZKR4_REFERENCE_EXTERNAL},
         in720},
        {{"iso conversion of a 525-line pair", k525, kYUV, kYUV,
          {{kInputSelect, 0}, {kIsoConvert, 1}, {kSecondaryFormat, k525}},
          {{"Compression", In1}, {"FB1", Conv}},
          {false, true}, ZKR4_REFERENCE_FREERUN},
         in525},
        {{"RGB input into an RGB frame in the same range, no LUT", k1080i, kRGB, kYUV,
          {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSDIIn1RGBRange, 1}, {kLUTType, 2}},
          {{"CSC1", LUT1}, {"LUT1", DLIn}, {"LUT2", DLIn}, {"FB1", DLIn}, {"FB2", B}},
          {false, true}, ZKR4_REFERENCE_FREERUN},
         in1080},
        {{"RGB input through LUT 1 when a LUT of type 1 is loaded", k1080i, kRGB, kYUV,
          {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSDIIn1RGBRange, 1}, {kLUTType, 1}},
          {{"FB1", LUT1}},
          {false, true}, ZKR4_REFERENCE_FREERUN},
         in1080},
        {{"RGB input in another range than the frame buffer", k1080i, kRGB, kYUV,
          {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSDIIn1RGBRange, 2}, {kLUTType, 2}},
          {{"FB1", LUT1}},
          {false, true}, ZKR4_REFERENCE_FREERUN},
         in1080},
        {{"compressed frame", k1080i, kDV, kYUV, {{kInputSelect, 0}},
          {{"FB1", Comp}, {"FB2", B}, {"Compression", In1}}, {false, true}, ZKR4_REFERENCE_FREERUN},
         in1080},
        {{"stereo input fills both frame buffers", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIIn1FormatSelect, 2}},
          {{"FB1", In1}, {"FB2", In1DS2}}, {false, false}, ZKR4_REFERENCE_FREERUN},
         in1080},
        {{"video and key on 3 Gb/s: the DS2 input takes the input itself", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIOut1Select, 3}, {kTransportType, 4}},
          {{"SDIOut1", In1}, {"SDIOut1DS2", In1}}, {false, true}, ZKR4_REFERENCE_FREERUN},
         in1080},
        {{"video and key without 3 Gb/s", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIOut1Select, 3}, {kTransportType, 3}},
          {{"SDIOut1", In1}, {"SDIOut1DS2", B}}, {false, true}, ZKR4_REFERENCE_FREERUN},
         in1080},
        {{"secondary select leaves SDI out 1", k1080i, kYUV, kYUV, {{kInputSelect, 0}, {kSDIOut1Select, 1}},
          {{"SDIOut1", U}, {"SDIOut1DS2", U}}, {false, true}, ZKR4_REFERENCE_FREERUN},
         in1080},
        {{"no second input: select 1 counts as a matching YCbCr input", k1080i, kYUV, kYUV,
          {{kInputSelect, 1}, {kSDIIn1FormatSelect, 1}, {kCaptureReference, 2}},
          {{"Compression", In1}, {"CSC1", In1}, {"LUT1", CSC1RGB}, {"FB1", In1}, {"LUT2", U}},
          {false, true}, ZKR4_REFERENCE_INPUT1},
         in720},
    };
    // The time code checks look at recorded writes as register, value and mask, and not at the
    // registers afterwards. The last of them writes 0, which a read could not tell from a field
    // that was never written.
    for (const Case& k : cases) {
        RunVector(DEVICE_ID_FENWY3G, k.v, true, k.inputs);
        // No row here sets kDSKAudio, so capture alone must turn on the field that the keyer test
        // sees set just for its audio row.
        EXPECT_EQ(Field(24, 0x8), 1u);  // audio loop-back
        // SDI input 1's time code passes to SDI output 1.
        for (const std::array<uint32_t, 3>& w : std::vector<std::array<uint32_t, 3>>{
                 {0, 1, 1u << 28}, {29, 1, 1u << 23}, {29, 0xFF, 0xFF000000}, {29, 0, 0x600000}})
            EXPECT_EQ(writes.count(w), 1u) << w[0] << " " << std::hex << w[2];
    }
    // LUT 2's bank follows the RGB input range.
    for (uint32_t range : {0u, 1u}) {
        // The device is opened anew for each range, so the bank of the first pass cannot be
        // mistaken for that of the second.
        Open(DEVICE_ID_FENWY3G, in1080);
        Channel1(k1080i, kRGB, true);
        Set({{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSDIIn1RGBRange, range}});
        Frame();
        // Channel 1's bank stays 0 for both ranges; just channel 2's moves with the range, 0 for 0
        // and 1 for 1.
        EXPECT_EQ(Bank(ZKR4_CHANNEL1), 0u);
        EXPECT_EQ(Bank(ZKR4_CHANNEL2), range);
    }
}

// SDI output 1's 3 Gb/s flags, payload identifiers, control bits and the
// channels' range bit.
TEST_F(FenwyModels, Fenwy3GOutputRegisters) {
    // Put into both identifier registers before the frame. Where a row expects it back, the frame
    // must not have written that register.
    const uint32_t kMark = 0xDEADBEEF;
    struct Case {
        const char* what;
        ZKR4VideoFormat format;
        bool capture;
        Settings settings;
        // Level A 1080p sets the first alone, level B sets both, and a signal that fits one link
        // without 3 Gb/s sets neither. Dual-link RGB gets both with kTransportType 4 and neither
        // with type 3.
        bool threeG, threeGb;
        // The second identifier is written just in the rows that expect level B, and differs from
        // the first by 0x40: 0x8A4A0001 goes with 0x8A4A0041. bit27 is 0 in two capture rows,
        // where the input goes out in its own form: one input to one link, and the dual-link input
        // to dual link. bit24 is 1 where kSDIOut1Select is 2, and also in the 525-line row, which
        // sets kRGB10Range.
        uint32_t vpidA, vpidB, bit27, bit24;
    } cases[] = {
        {"1080i on one link", k1080i, false, {{kSDIOut1Select, 0}, {kTransportType, 4}}, false, false, 0x85060001,
         kMark, 1, 0},
        {"dual-link RGB on 3 Gb/s level B", k1080i, false, {{kSDIOut1Select, 2}, {kTransportType, 4}}, true, true,
         0x8A060601, 0x8A060641, 1, 1},
        {"dual-link RGB on two links", k1080i, false, {{kSDIOut1Select, 2}, {kTransportType, 3}}, false, false,
         0x87060601, kMark, 1, 1},
        {"level A 1080p50", k1080pA, false, {{kSDIOut1Select, 0}, {kTransportType, 4}}, true, false, 0x89C90001,
         kMark, 1, 0},
        {"level B 1080p59.94", k1080pB, false, {{kSDIOut1Select, 0}, {kTransportType, 4}}, true, true, 0x8A4A0001,
         0x8A4A0041, 1, 0},
        {"525 lines without 16:9", k525, false, {{kSDIOut1Select, 0}, {kRGB10Range, 1}}, false, false, 0x81060001,
         kMark, 1, 1},
        {"capture to dual link from one input", k1080i, true, {{kSDIOut1Select, 2}, {kInputSelect, 0}}, false,
         false, 0x87060601, kMark, 1, 1},
        {"capture to dual link from the dual-link input", k1080i, true, {{kSDIOut1Select, 2}, {kInputSelect, 5}},
         false, false, 0x87060601, kMark, 0, 1},
        {"capture of one input", k1080i, true, {{kSDIOut1Select, 0}, {kInputSelect, 0}}, false, false, 0x85060001,
         kMark, 0, 0},
    };
    // The settings and start values must be in place before Frame, and the registers are read
    // after it, since it is the step under test.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Open(DEVICE_ID_FENWY3G);
        Channel1(k.format, kYUV, k.capture);
        Set(k.settings);
        for (uint32_t reg : {234u, 235u})
            ASSERT_TRUE(card.WriteRegister(reg, kMark, kAll, 0));
        // Clears bits 27, 26 and 7 in both registers, so the ones found below were set by the
        // frame and not left from opening the device.
        for (uint32_t reg : {129u, 130u})
            ASSERT_TRUE(card.WriteRegister(reg, 0, 0xC000080, 0));
        Frame();
        // Start as the opposite of what is expected, so a getter that leaves its output alone
        // fails the comparison.
        bool threeG = !k.threeG, threeGb = !k.threeGb;
        card.GetSDIOut3GEnable(ZKR4_CHANNEL1, &threeG);
        card.GetSDIOut3GbEnable(ZKR4_CHANNEL1, &threeGb);
        EXPECT_EQ(threeG, k.threeG);
        EXPECT_EQ(threeGb, k.threeGb);
        EXPECT_EQ(Reg(234), k.vpidA);
        EXPECT_EQ(Reg(235), k.vpidB);
        for (uint32_t reg : {129u, 130u}) {
            EXPECT_EQ(Field(reg, 0x8000000), k.bit27) << reg;
            // Bits 26 and 7 do not depend on the row: they are expected set for playback and
            // capture, on one link or two.
            EXPECT_EQ(Field(reg, 0x4000000), 1u) << reg;
            EXPECT_EQ(Field(reg, 0x80), 1u) << reg;
        }
        EXPECT_EQ(Field(1, 0x1000000), k.bit24);
        // Channel 2's register must carry the same bit as channel 1's, although the test sets up
        // just channel 1.
        EXPECT_EQ(Field(5, 0x1000000), k.bit24);
        // The expected standard is read back from channel 1 and is not in the table: SDI output 1
        // has to follow the channel, whichever format the row sets.
        ZKR4Standard standard = ZKR4_STANDARD_INVALID;
        card.GetStandard(standard, ZKR4_CHANNEL1);
        EXPECT_EQ(Standards().sdi[0], standard);
    }
}

}  // namespace
