// The converter cards' policies on their simulated devices: the Tulq4K box
// with its converter firmware, the TulqXT, the Pelm4 with its converter
// firmware and the Pelm3G. Routing tables per driver state, when the converter runs,
// the SDI outputs' formats and payload identifiers, and the converter's
// direction.
#include "modelservices.h"

using namespace servicestest;
using namespace servicestest::xpt;

namespace {

const uint32_t HDMIIn = ZKR4_XptHDMIIn;
const ZKR4VideoFormat k1080i50 = ZKR4_FORMAT_1080i_5000;
// One flag for each of channels 1 and 2, true for the channel a row does not use. Rows that show
// FB1 and FB2 together take kTwo; the row that mixes only frame buffer 2's picture over the HDMI
// input spells out {true, false}.
const std::vector<bool> kOne = {false, true}, kTwo = {false, false};

// A routing row together with the converter's expected state. The state is kept apart from the
// crosspoints because the converter can be on while no listed output shows it, as in several
// capture rows.
struct Case {
    RoutingVector v;
    bool converter;
};

class UfcModels : public ModelServices {
protected:
    void RunCase(ZKR4DeviceID id, const Case& k, bool capture, simtest::ModelDevice device = {}) {
        RunVector(id, k.v, capture, device);
        // The variable starts as the opposite of the expected value, so a read that fails and
        // leaves it alone also fails the check.
        bool on = !k.converter;
        card.GetEnableConverter(&on);
        EXPECT_EQ(on, k.converter) << k.v.what;
    }
    // Looks in the recorded writes of the last run for the two that pass an input's time code to
    // an output, so it has to be called after RunVector or RunCase. Both writes must be there: a 1
    // in bit 23 and the source in bits 21 and 22 of the output's register.
    bool PassedTimecode(uint32_t input, uint32_t output) {
        const uint32_t reg = output == 16 || output == 20 ? 29 : 64;
        // The first input of each pair (10 or 12) gives source 0 and the second (11 or 13) gives
        // 2. For input 11 to output 17 the writes looked for are {64, 1, bit 23} and {64, 2,
        // 0x600000}; the values are compared before they are shifted into place.
        const uint32_t mode = input == 10 || input == 12 ? 0 : 2;
        return writes.count({reg, 1, 1u << 23}) && writes.count({reg, mode, 0x600000});
    }
};

// In these rows SDI select 0 shows the primary, 1 the secondary, 2 dual-link RGB and 3 video with
// key, while 5 leaves the output's crosspoints alone. Transport type 3 puts the two links on two
// connectors with their DS2 inputs black; type 4 carries the second stream on the DS2 input of the
// same connector.
TEST_F(UfcModels, Tulq4KUfcPlaybackRouting) {
    // The converter is on when a selected secondary differs from the channel format, here 720p
    // against 1080i, and off when they are equal. Two rows depart from this: iso setting 1 turns
    // it on for 525 lines to 525 lines, and the level B row keeps it off although SDI 1 selects a
    // 720p secondary, showing FB1 and FB2 instead. When the keyer mixes a live input, the
    // reference follows the capture setting even in playback.
    const Case cases[] = {
        {{"primary everywhere", k1080i, kYUV, kYUV,
          {{kSecondaryFormat, k1080i}, {kInputSelect, 0}},
          {{"Compression", FB1}, {"Conversion", FB1}, {"CSC1", FB1}, {"CSC2", FB2}, {"LUT1", CSC1RGB},
           {"LUT2", CSC2RGB}, {"DLOut1", LUT1}, {"FB1", In1}, {"SDIOut1", FB1}, {"SDIOut1DS2", B}, {"SDIOut2", FB1},
           {"SDIOut2DS2", B}, {"SDIOut5", FB1}, {"SDIOut5DS2", B}, {"HDMIOut", FB1}, {"MixerFGVid", U}},
          kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"secondary on SDI 2 and HDMI", k1080i, kYUV, kYUV,
          {{kSecondaryFormat, k720p}, {kSDIOut2Select, 1}, {kHDMIOutSelect, 1}, {kInputSelect, 1}},
          {{"SDIOut1", FB1}, {"SDIOut2", Conv}, {"SDIOut2DS2", B}, {"HDMIOut", Conv}, {"SDIOut5", FB1},
           {"FB1", In2}},
          kOne, ZKR4_REFERENCE_FREERUN},
         true},
        {{"a secondary format equal to the channel's shows the primary", k1080i, kYUV, kYUV,
          {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 1}, {kHDMIOutSelect, 1}},
          {{"SDIOut1", FB1}, {"HDMIOut", FB1}}, kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"iso conversion of 525 lines uses the converter for equal formats", k525, kYUV, kYUV,
          {{kSecondaryFormat, k525}, {kSDIOut1Select, 1}, {kIsoConvert, 1}},
          {{"SDIOut1", Conv}}, kOne, ZKR4_REFERENCE_FREERUN},
         true},
        {{"iso tested on its low byte", k525, kYUV, kYUV,
          {{kSecondaryFormat, k525}, {kSDIOut1Select, 1}, {kIsoConvert, 0x100}},
          {{"SDIOut1", FB1}}, kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"compressed frame through the compression module", k1080i, kDV, kYUV,
          {{kSecondaryFormat, k1080i}, {kInputSelect, 0}},
          {{"Compression", FB1}, {"Conversion", Comp}, {"CSC1", Comp}, {"LUT1", CSC1RGB}, {"FB1", Comp},
           {"SDIOut1", Comp}, {"SDIOut5", Comp}, {"HDMIOut", Comp}},
          kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"dual-link RGB on two connectors", k1080i, kRGB, kYUV,
          {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 2}, {kSDIOut2Select, 2}, {kTransportType, 3}},
          {{"CSC1", LUT1}, {"LUT1", FB1RGB}, {"Conversion", CSC1}, {"SDIOut1", DLOut}, {"SDIOut1DS2", B},
           {"SDIOut2", DLOutDS2}, {"SDIOut2DS2", B}, {"SDIOut5", DLOut}, {"SDIOut5DS2", DLOutDS2},
           {"HDMIOut", CSC1}},
          kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"RGB video and key on one connector each", k1080i, kRGB, kYUV,
          {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 3}, {kSDIOut2Select, 3}, {kTransportType, 3}},
          {{"SDIOut1", CSC1}, {"SDIOut1DS2", B}, {"SDIOut2", CSC1Key}, {"SDIOut2DS2", B}},
          kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"level B streams on 3 Gb/s", k1080pB, kYUV, kRGB,
          {{kSecondaryFormat, k720p}, {kSDIOut1Select, 1}, {kTransportType, 4}},
          {{"SDIOut1", FB1}, {"SDIOut1DS2", FB2}, {"SDIOut2", FB1}, {"SDIOut2DS2", FB2}, {"SDIOut5", FB1},
           {"SDIOut5DS2", FB2}, {"CSC2", FB2}, {"LUT2", CSC2RGB}, {"DLOut1", B}},
          kTwo, ZKR4_REFERENCE_FREERUN},
         false},
        {{"nothing streams and no default keyer output: keyer off", k1080i, kYUV, kRGB,
          {{kSecondaryFormat, k1080i}, {kDSKMode, 1}, {kDefaultOutMode, 0}},
          {{"SDIOut1", FB1}, {"MixerFGVid", U}, {"MixerBGVid", U}, {"CSC1", FB1}}, kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"RGB frame buffer over SDI input 2", k1080i, kRGB, kYUV,
          {{kSecondaryFormat, k1080i}, {kDSKMode, 2}, {kDefaultOutMode, 1}, {kInputSelect, 1},
           {kCaptureReference, 2}, {kSDIOut1Select, 3}, {kTransportType, 4}},
          {{"MixerFGVid", CSC1}, {"MixerFGKey", CSC1Key}, {"MixerBGVid", In2}, {"MixerBGKey", In2},
           {"SDIOut1", Mix}, {"SDIOut1DS2", MixKey}, {"Conversion", Mix}, {"DLOut1", B}},
          kOne, ZKR4_REFERENCE_INPUT2},
         false},
        {{"the HDMI select routes no frame buffer input here", k1080i, kYUV, kYUV,
          {{kSecondaryFormat, k1080i}, {kInputSelect, 2}, {kDisplayReference, 2}, {kSDIOut1Select, 5},
           {kHDMIOutSelect, 5}},
          {{"FB1", U}, {"SDIOut1", U}, {"SDIOut1DS2", U}, {"HDMIOut", U}}, kOne, ZKR4_REFERENCE_HDMI_INPUT},
         false},
    };
    for (const Case& k : cases)
        RunCase(DEVICE_ID_TULQ4KUFC, k, false);
}

TEST_F(UfcModels, TulqXTAndPelm4UfcPlaybackRouting) {
    // Each row carries its device because the boards answer the same settings differently. Iso
    // setting 0x100 turns the converter on for the Pelm4, which tests the whole value, but not for
    // the Tulq4K, which tests the low byte. Input select 2 routes HDMIIn to FB1 on the TulqXT and
    // leaves FB1 alone on the Pelm4.
    const struct {
        ZKR4DeviceID id;
        Case k;
    } cases[] = {
        {DEVICE_ID_TULQXT,
         {{"primary outputs leave their DS2 inputs; the analog output as HDMI", k1080i, kYUV, kYUV,
           {{kSecondaryFormat, k720p}, {kSDIOut1Select, 0}, {kSDIOut2Select, 1}, {kAnalogOutSelect, 1},
            {kHDMIOutSelect, 0}},
           {{"SDIOut1", FB1}, {"SDIOut1DS2", U}, {"SDIOut2", Conv}, {"SDIOut2DS2", U}, {"AnalogOut", Conv},
            {"HDMIOut", FB1}, {"SDIOut5", U}},
           kOne, ZKR4_REFERENCE_FREERUN},
          true}},
        {DEVICE_ID_TULQXT,
         {{"the HDMI input as a live source", k1080i, kYUV, kRGB,
           {{kSecondaryFormat, k1080i}, {kInputSelect, 2}, {kDSKMode, 4}, {kDefaultOutMode, 1},
            {kCaptureReference, 2}, {kSDIOut1Select, 3}},
           {{"FB1", HDMIIn}, {"MixerFGVid", CSC2}, {"MixerBGVid", HDMIIn}, {"MixerBGKey", HDMIIn},
            {"SDIOut1", Mix}, {"SDIOut1DS2", B}},
           {true, false}, ZKR4_REFERENCE_HDMI_INPUT},
          false}},
        {DEVICE_ID_TULQXT,
         {{"video and key on one connector each keep their DS2 inputs black", k1080i, kRGB, kYUV,
           {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 3}, {kSDIOut2Select, 3}, {kTransportType, 3}},
           {{"SDIOut1", CSC1}, {"SDIOut1DS2", B}, {"SDIOut2", CSC1Key}, {"SDIOut2DS2", B}},
           kOne, ZKR4_REFERENCE_FREERUN},
          false}},
        {DEVICE_ID_PELM4UFC,
         {{"secondary on the analog output", k1080i, kYUV, kYUV,
           {{kSecondaryFormat, k525}, {kAnalogOutSelect, 1}, {kHDMIOutSelect, 2}, {kInputSelect, 5}},
           {{"AnalogOut", Conv}, {"HDMIOut", U}, {"SDIOut1", FB1}, {"SDIOut1DS2", B}, {"FB1", DLIn},
            {"SDIOut5", U}},
           kOne, ZKR4_REFERENCE_FREERUN},
          true}},
        {DEVICE_ID_PELM4UFC,
         {{"iso conversion tests the whole setting", k525, kYUV, kYUV,
           {{kSecondaryFormat, k525}, {kSDIOut1Select, 1}, {kIsoConvert, 0x100}},
           {{"SDIOut1", Conv}}, kOne, ZKR4_REFERENCE_FREERUN},
          true}},
        {DEVICE_ID_PELM4UFC,
         {{"an HDMI select names no live source", k1080i, kYUV, kRGB,
           {{kSecondaryFormat, k1080i}, {kInputSelect, 2}, {kDSKMode, 2}, {kDefaultOutMode, 1},
            {kCaptureReference, 2}},
           {{"FB1", U}, {"MixerFGVid", FB1}, {"MixerBGVid", U}}, kOne, ZKR4_REFERENCE_INPUT1},
          false}},
    };
    for (const auto& c : cases)
        RunCase(c.id, c.k, false);
}

// Capture differs from playback in that the converter runs even when the secondary equals the
// channel format; the one row here that expects it off is the stereo row. An RGB input takes the
// path DLIn, LUT1, CSC1, and everything that needs YCbCr then reads CSC1 instead of the input.
TEST_F(UfcModels, CaptureRouting) {
    // Both inputs carry the channel format, so FB1 can take the input directly and the converter
    // is free to make the secondary.
    const simtest::ModelDevice in1080 = SDIInputs({k1080i, k1080i});
    // These inputs are already in the secondary format, so FB1 has to be fed from the converter.
    // The boards part ways on the outputs: with SDI select 0 the Tulq4K shows In1 and the TulqXT
    // shows Conv, so an expectation cannot be copied from one board's row to the other's.
    simtest::ModelDevice in720 = SDIInputs({k720p, k720p});
    simtest::ModelDevice hdmi = SDIInputs({k1080i});
    // Input 1 and the HDMI input have the same format, so the rows that use this device tell the
    // two apart by the crosspoint and not by any conversion.
    hdmi.hdmi = k1080i;
    const struct {
        ZKR4DeviceID id;
        Case k;
        simtest::ModelDevice inputs;
    } cases[] = {
        {DEVICE_ID_TULQ4KUFC,
         {{"a matching input on primary outputs still runs the converter", k1080i, kYUV, kYUV,
           {{kInputSelect, 0}, {kSecondaryFormat, k720p}, {kSDIOut1Select, 0}, {kSDIOut2Select, 1},
            {kHDMIOutSelect, 0}, {kCaptureReference, 2}},
           {{"Compression", In1}, {"Conversion", In1}, {"CSC1", In1}, {"LUT1", CSC1RGB}, {"LUT2", U},
            {"DLOut1", LUT1}, {"DLOut2", B}, {"DLIn1", B}, {"FB1", In1}, {"FB2", B}, {"SDIOut1", In1},
            {"SDIOut1DS2", U}, {"SDIOut2", Conv}, {"SDIOut2DS2", U}, {"HDMIOut", In1}, {"SDIOut5", In1},
            {"SDIOut5DS2", B}},
           kOne, ZKR4_REFERENCE_INPUT1},
          true},
         in1080},
        {DEVICE_ID_TULQ4KUFC,
         {{"an input in another format: the primary outputs show the input", k1080i, kYUV, kYUV,
           {{kInputSelect, 0}, {kSecondaryFormat, k720p}, {kSDIOut1Select, 0}, {kSDIOut2Select, 1},
            {kHDMIOutSelect, 1}},
           {{"Compression", Conv}, {"CSC1", Conv}, {"FB1", Conv}, {"SDIOut1", In1}, {"SDIOut2", In1},
            {"HDMIOut", In1}, {"SDIOut5", Conv}},
           kOne, ZKR4_REFERENCE_FREERUN},
          true},
         in720},
        {DEVICE_ID_TULQ4KUFC,
         {{"an RGB SDI input through the dual-link input and CSC 1", k1080i, kYUV, kYUV,
           {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSDIIn1RGBRange, 1}, {kSecondaryFormat, k1080i}},
           {{"DLIn1", In1}, {"DLIn1DS", In1DS2}, {"CSC1", LUT1}, {"LUT1", DLIn}, {"LUT2", DLIn},
            {"Conversion", CSC1}, {"FB1", CSC1}, {"SDIOut1", CSC1}, {"HDMIOut", CSC1}},
           kOne, ZKR4_REFERENCE_FREERUN},
          true},
         in1080},
        {DEVICE_ID_TULQ4KUFC,
         {{"the HDMI input", k1080i, kYUV, kYUV, {{kInputSelect, 2}, {kSecondaryFormat, k1080i}, {kCaptureReference, 2}},
           {{"Conversion", HDMIIn}, {"CSC1", HDMIIn}, {"FB1", HDMIIn}, {"SDIOut1", HDMIIn}, {"DLIn1", B}},
           kOne, ZKR4_REFERENCE_HDMI_INPUT},
          true},
         hdmi},
        {DEVICE_ID_TULQ4KUFC,
         {{"input 1's stereo setting makes two streams of SDI input 2", k1080i, kYUV, kYUV,
           {{kInputSelect, 1}, {kSDIIn1FormatSelect, 2}, {kSecondaryFormat, k1080i}},
           {{"FB1", In2}, {"FB2", ZKR4_XptSDIIn2DS2}, {"SDIOut1", In2}}, kTwo, ZKR4_REFERENCE_FREERUN},
          false},
         in1080},
        {DEVICE_ID_TULQXT,
         {{"an input in another format: the primary outputs show the converter", k1080i, kYUV, kYUV,
           {{kInputSelect, 0}, {kSecondaryFormat, k720p}, {kSDIOut1Select, 0}, {kHDMIOutSelect, 0},
            {kAnalogOutSelect, 1}},
           {{"SDIOut1", Conv}, {"HDMIOut", Conv}, {"AnalogOut", In1}, {"DLOut2", U}, {"SDIOut5", U}},
           kOne, ZKR4_REFERENCE_FREERUN},
          true},
         in720},
        {DEVICE_ID_TULQXT,
         {{"the HDMI input is YCbCr whatever SDI input 1's setting", k1080i, kYUV, kYUV,
           {{kInputSelect, 2}, {kSDIIn1FormatSelect, 1}, {kSecondaryFormat, k1080i}},
           {{"DLIn1", B}, {"DLIn1DS", B}, {"CSC1", HDMIIn}, {"LUT1", CSC1RGB}, {"FB1", HDMIIn}, {"SDIOut1", HDMIIn}},
           kOne, ZKR4_REFERENCE_FREERUN},
          true},
         hdmi},
        {DEVICE_ID_PELM4UFC,
         {{"SDI input 2's own RGB setting", k1080i, kYUV, kYUV,
           {{kInputSelect, 1}, {kSDIIn1FormatSelect, 0}, {kSDIIn2FormatSelect, 1}, {kSecondaryFormat, k1080i},
            {kSDIOut1Select, 2}, {kSDIOut2Select, 0}, {kTransportType, 3}, {kCaptureReference, 2}},
           {{"DLIn1", In2}, {"DLIn1DS", ZKR4_XptSDIIn2DS2}, {"CSC1", LUT1}, {"SDIOut1", DLOut}, {"SDIOut1DS2", U},
            {"SDIOut2", In2}},
           kOne, ZKR4_REFERENCE_INPUT2},
          true},
         in1080},
    };
    for (const auto& c : cases) {
        simtest::ModelDevice inputs = c.inputs;
        RunCase(c.id, c.k, true, inputs);
        // The same bit reads 1 in capture on all three boards, whichever input is selected.
        EXPECT_EQ(Field(24, 0x8), 1u);
    }
}

// The input's time code follows SDI outputs 1 and 2: widgets 10/11 to
// 16/17 on the Tulq4K, 12/13 to 20/21 on the others.
TEST_F(UfcModels, CaptureTimecode) {
    const simtest::ModelDevice in1080 = SDIInputs({k1080i, k1080i});
    const struct {
        ZKR4DeviceID id;
        // Only the first output of the pair is stored; the second is the next widget. For the
        // TulqXT row, input 13 goes to outputs 20 and 21, which means registers 29 and 64, both
        // with source 2.
        uint32_t select, input, firstOutput;
    } cases[] = {{DEVICE_ID_TULQ4KUFC, 0, 10, 16}, {DEVICE_ID_TULQ4KUFC, 1, 11, 16}, {DEVICE_ID_TULQXT, 1, 13, 20},
                 {DEVICE_ID_PELM4UFC, 0, 12, 20}};
    for (const auto& k : cases) {
        // The routing list is empty because only the recorded writes matter here. Both SDI inputs
        // carry a signal, so select 1 finds one as select 0 does.
        RunVector(k.id, {"time code", k1080i, kYUV, kYUV, {{kInputSelect, k.select}, {kSecondaryFormat, k1080i}},
                         {}, kOne, ZKR4_REFERENCE_FREERUN},
                  true, in1080);
        EXPECT_TRUE(PassedTimecode(k.input, k.firstOutput)) << std::hex << k.id;
        EXPECT_TRUE(PassedTimecode(k.input, k.firstOutput + 1)) << std::hex << k.id;
    }
}

// SDI outputs' formats, links and payload identifiers.
TEST_F(UfcModels, OutputFormatsAndPayloadIdentifiers) {
    // A marker put in the payload registers before the frame. Where a row expects M, the driver
    // must have left the word as it was.
    const uint32_t M = 0xDEADBEEF;
    struct Row {
        const char* what;
        ZKR4DeviceID id;
        ZKR4VideoFormat format;
        Settings settings;
        uint32_t down;  // the converter's down-convert mode
        // In the rows that fill both words, word B carries 0x40 that word A lacks, as in
        // 0x8C060001 and 0x8C060041. The same bit marks the second link on SDI 2 when dual link
        // uses two connectors. The last two rows differ only in word B of output 1: 0x8A4A0041
        // comes from the 1080p channel, 0x8C050041 from the 1080i secondary.
        std::array<uint32_t, 6> vpid;  // outputs 1, 2 and 5, words A and B
        ZKR4Standard sdi1, sdi2;
    } rows[] = {
        {"channel format on both", DEVICE_ID_TULQ4KUFC, k1080i, {{kSecondaryFormat, k720p}}, 0,
         {0x85060001, M, 0x85060001, M, 0x85060001, M}, ZKR4_STANDARD_1080, ZKR4_STANDARD_1080},
        {"525 lines on SDI 1, the 1080-line secondary on SDI 2", DEVICE_ID_TULQ4KUFC, k525,
         {{kSecondaryFormat, k1080i50}, {kSDIOut2Select, 1}}, 0, {0x81060001, M, 0x85050001, M, 0x81060001, M},
         ZKR4_STANDARD_525, ZKR4_STANDARD_1080},
        {"a 525-line secondary is 16:9 when the converter letterboxes", DEVICE_ID_TULQ4KUFC, k1080i,
         {{kSecondaryFormat, k525}, {kSDIOut1Select, 1}}, 2, {0x81068001, M, 0x85060001, M, 0x85060001, M},
         ZKR4_STANDARD_525, ZKR4_STANDARD_1080},
        {"a 525-line secondary is 4:3 otherwise", DEVICE_ID_TULQ4KUFC, k1080i,
         {{kSecondaryFormat, k525}, {kSDIOut1Select, 1}}, 1, {0x81060001, M, 0x85060001, M, 0x85060001, M},
         ZKR4_STANDARD_525, ZKR4_STANDARD_1080},
        {"dual link on two connectors: the second link numbered 1", DEVICE_ID_TULQ4KUFC, k1080i,
         {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 2}, {kTransportType, 3}}, 0,
         {0x87060601, M, 0x87060641, M, 0x87060641, M}, ZKR4_STANDARD_1080, ZKR4_STANDARD_1080},
        {"video and key on 3 Gb/s level B", DEVICE_ID_TULQ4KUFC, k1080i,
         {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 3}, {kTransportType, 4}}, 0,
         {0x8C060001, 0x8C060041, 0x8C060001, 0x8C060041, 0x8C060001, 0x8C060041}, ZKR4_STANDARD_1080,
         ZKR4_STANDARD_1080},
        {"dual-link flag read from SDI 1's select only", DEVICE_ID_TULQXT, k1080i,
         {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 0}, {kSDIOut2Select, 2}}, 0,
         {0x85060001, M, 0x85060001, M, M, M}, ZKR4_STANDARD_1080, ZKR4_STANDARD_1080},
        {"secondary on SDI 1 with level B: word B from the channel format", DEVICE_ID_TULQXT, k1080pB,
         {{kSecondaryFormat, k1080i50}, {kSDIOut1Select, 1}, {kTransportType, 4}}, 0,
         {0x8C050001, 0x8A4A0041, 0x8A4A0001, 0x8A4A0041, M, M}, ZKR4_STANDARD_1080, ZKR4_STANDARD_1080},
        {"secondary on SDI 1 with level B: word B from the secondary format", DEVICE_ID_PELM4UFC, k1080pB,
         {{kSecondaryFormat, k1080i50}, {kSDIOut1Select, 1}, {kTransportType, 4}}, 0,
         {0x8C050001, 0x8C050041, 0x8A4A0001, 0x8A4A0041, M, M}, ZKR4_STANDARD_1080, ZKR4_STANDARD_1080},
    };
    // The order matches the columns of vpid: words A and B of output 1, then of output 2, then of
    // output 5, whose registers are not next to the others.
    const uint32_t regs[6] = {234, 235, 236, 237, 338, 339};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Open(r.id);
        Channel1(r.format, kYUV, false);
        Set(r.settings);
        // The mode has to be set before the frame, which reads it to build the payload word. For a
        // 525-line secondary, mode 2 gives 0x81068001 and mode 1 gives 0x81060001, a difference of
        // bit 15 alone.
        ASSERT_TRUE(card.SetDownConvertMode(ZKR4DownConvertMode(r.down)));
        for (uint32_t reg : regs)
            ASSERT_TRUE(card.WriteRegister(reg, M, kAll, 0));
        Frame();
        for (int n = 0; n < 6; n++) {
            // An expected M is checked as "not written" for outputs 1 and 2 on every board, but
            // for output 5 only on the Tulq4K. In the TulqXT and Pelm4 rows the last two words are
            // M and are therefore skipped; a real value in those places would be compared.
            if (r.vpid[n] != M || n < 4 || r.id == DEVICE_ID_TULQ4KUFC) {
                EXPECT_EQ(Reg(regs[n]), r.vpid[n]) << regs[n];
            }
        }
        // The standards are checked for each output by itself, since SDI 1 and SDI 2 can differ:
        // in the second row 525 lines leave on SDI 1 and the 1080-line secondary on SDI 2.
        const OutputStandards s = Standards();
        EXPECT_EQ(s.sdi[0], r.sdi1);
        EXPECT_EQ(s.sdi[1], r.sdi2);
    }
}

// The converter turns the channel's picture into the secondary format, or
// in capture a secondary-format input into the channel's.
TEST_F(UfcModels, ConverterDirection) {
    // The playback row has a 720p input connected as well, which shows that an input does not turn
    // the converter round unless the channel captures. In capture the same input reverses it, and
    // a 1080i input, matching the channel, leaves it as in playback.
    const struct {
        ZKR4DeviceID id;
        bool capture;
        simtest::ModelDevice inputs;
        ZKR4Standard in, out;
        // Rates count frames, not fields: 1080i at 59.94 fields is 29.97 frames a second, while
        // 720p is 59.94. Standard and rate therefore have to swap sides together when the
        // direction changes.
        ZKR4FrameRate inRate, outRate;
    } cases[] = {
        {DEVICE_ID_TULQ4KUFC, false, SDIInputs({k720p}), ZKR4_STANDARD_1080, ZKR4_STANDARD_720, ZKR4_FRAMERATE_2997,
         ZKR4_FRAMERATE_5994},
        {DEVICE_ID_TULQ4KUFC, true, SDIInputs({k720p}), ZKR4_STANDARD_720, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_5994,
         ZKR4_FRAMERATE_2997},
        {DEVICE_ID_TULQ4KUFC, true, SDIInputs({k1080i}), ZKR4_STANDARD_1080, ZKR4_STANDARD_720,
         ZKR4_FRAMERATE_2997, ZKR4_FRAMERATE_5994},
        {DEVICE_ID_PELM4UFC, true, SDIInputs({k720p}), ZKR4_STANDARD_720, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_5994,
         ZKR4_FRAMERATE_2997},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << k.id << " capture " << k.capture);
        Open(k.id, k.inputs);
        Channel1(k1080i, kYUV, k.capture);
        Set({{kSecondaryFormat, k720p}, {kInputSelect, 0}});
        Frame();
        const OutputStandards s = Standards();
        EXPECT_EQ(s.converterIn, k.in);
        EXPECT_EQ(s.converterOut, k.out);
        // Starting from UNKNOWN makes a failed read show up as a mismatch, since no row expects
        // that value.
        ZKR4FrameRate in = ZKR4_FRAMERATE_UNKNOWN, out = ZKR4_FRAMERATE_UNKNOWN;
        card.GetConverterInRate(&in);
        card.GetConverterOutRate(&out);
        EXPECT_EQ(in, k.inRate);
        EXPECT_EQ(out, k.outRate);
    }
    // The TulqXT sets standards only.
    Open(DEVICE_ID_TULQXT, SDIInputs({k720p}));
    Channel1(k1080i, kYUV, true);
    Set({{kSecondaryFormat, k720p}, {kInputSelect, 0}});
    simtest::StartRecord();
    Frame();
    // The 720p input equals the secondary format, so the input side must be 720 lines here too;
    // the rates are left out of the check for this board.
    EXPECT_EQ(Standards().converterIn, ZKR4_STANDARD_720);
}

TEST_F(UfcModels, Pelm3GRouting) {
    // The two dual-link rows show what the transport type changes on SDI 2: with type 3 it carries
    // DLOutDS2 alone and its DS2 input is black, with type 4 it carries DLOut and DLOutDS2
    // together. In the stereo row SDI 2 takes the same two streams as SDI 1 without a select of
    // its own.
    const Case playback[] = {
        {{"stereo with a keyer set: both frame buffers on SDI 1, both channels", k1080i, kYUV, kRGB,
          {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 4}, {kDSKMode, 1}, {kDefaultOutMode, 1},
           {kTransportType, 4}},
          {{"SDIOut1", FB1}, {"SDIOut1DS2", FB2}, {"SDIOut2", FB1}, {"SDIOut2DS2", FB2}, {"HDMIOut", FB1},
           {"AnalogOut", FB1}, {"MixerFGVid", FB1}},
          kTwo, ZKR4_REFERENCE_FREERUN},
         false},
        {{"a YCbCr graphic over an RGB frame buffer leaves the keyer off", k1080i, kRGB, kYUV,
          {{kSecondaryFormat, k1080i}, {kDSKMode, 4}, {kDefaultOutMode, 1}},
          {{"MixerFGVid", U}, {"MixerBGVid", U}, {"SDIOut1", CSC1}}, kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"link B of dual-link RGB on SDI 2", k1080i, kRGB, kYUV,
          {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 0}, {kSDIOut2Select, 2}, {kTransportType, 3}},
          {{"SDIOut2", DLOutDS2}, {"SDIOut2DS2", B}, {"SDIOut1", CSC1}}, kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"both links on SDI 2 with 3 Gb/s", k1080i, kRGB, kYUV,
          {{kSecondaryFormat, k1080i}, {kSDIOut2Select, 2}, {kTransportType, 4}},
          {{"SDIOut2", DLOut}, {"SDIOut2DS2", DLOutDS2}}, kOne, ZKR4_REFERENCE_FREERUN},
         false},
        {{"iso conversion of 525 lines on the secondary outputs", k525, kYUV, kYUV,
          {{kSecondaryFormat, k525}, {kIsoConvert, 1}, {kHDMIOutSelect, 1}, {kAnalogOutSelect, 0}},
          {{"HDMIOut", Conv}, {"AnalogOut", FB1}}, kOne, ZKR4_REFERENCE_FREERUN},
         true},
    };
    for (const Case& k : playback)
        RunCase(DEVICE_ID_PELM3G, k, false);
    // SDI 1 can show the input as dual-link RGB through DLOut. The other outputs need YCbCr, so
    // they take CSC1 whether their select is 0 or 1, the secondary being equal to the channel
    // format.
    const Case capture = {
        {"an RGB dual-link input reaches every other output through CSC 1", k1080i, kYUV, kYUV,
         {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSecondaryFormat, k1080i}, {kSDIOut1Select, 2},
          {kSDIOut2Select, 0}, {kHDMIOutSelect, 0}, {kAnalogOutSelect, 1}, {kTransportType, 3}},
         {{"DLIn1", In1}, {"DLIn1DS", In1DS2}, {"SDIOut1", DLOut}, {"SDIOut2", CSC1}, {"HDMIOut", CSC1},
          {"AnalogOut", CSC1}, {"FB1", CSC1}},
         kOne, ZKR4_REFERENCE_FREERUN},
        true};
    RunCase(DEVICE_ID_PELM3G, capture, true, SDIInputs({k1080i}));
    // This board does not pass the time code from widget 12 to 20, the pair the Pelm4 does pass.
    // It relies on the writes recorded by the capture run just above.
    EXPECT_FALSE(PassedTimecode(12, 20));

    // The HDMI output's standard and rate by its select.
    Open(DEVICE_ID_PELM3G);
    services->DisableStartupSequence();
    Channel1(k1080i, kYUV, false);
    Set({{kSecondaryFormat, k720p}, {kHDMIOutSelect, 1}});
    Frame();
    // Both variables start with values that differ from the expected ones, so a read that fails
    // cannot pass the checks.
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    ZKR4FrameRate rate = ZKR4_FRAMERATE_UNKNOWN;
    card.GetHDMIOutVideoStandard(&standard);
    card.GetHDMIOutVideoFPS(&rate);
    // Select 1 gives the HDMI output the secondary's values, 720 lines at 59.94. The channel's own
    // would be 1080 lines at 29.97, so the two checks cannot pass by taking the primary.
    EXPECT_EQ(standard, ZKR4_STANDARD_720);
    EXPECT_EQ(rate, ZKR4_FRAMERATE_5994);
}

// HDMI select 2 and above: the HDMI set-up falls back to primary in the
// driver for the next frame; the HDMI crosspoint stays as it was.
TEST_F(UfcModels, HDMISelectFallsBackToPrimary) {
    Open(DEVICE_ID_TULQ4KUFC);
    services->DisableStartupSequence();
    Channel1(k1080i, kYUV, false);
    Set({{kHDMIOutSelect, 5}, {kSecondaryFormat, k1080i}});
    Frame();
    // The crosspoint was still decided with select 5, which names no source, so nothing was routed
    // in this frame.
    EXPECT_EQ(Xpt("HDMIOut"), U);
    // The setting is itself a register, and the driver has overwritten the 5 with 0 in the course
    // of the frame. Anyone reading the setting back afterwards sees primary.
    EXPECT_EQ(Reg(kHDMIOutSelect), 0u);
    // The second frame starts with select 0 and so routes FB1. One frame alone would show an HDMI
    // output that never gets a source.
    Frame();
    EXPECT_EQ(Xpt("HDMIOut"), FB1);
    // The Pelm4 keeps the setting.
    Open(DEVICE_ID_PELM4UFC);
    services->DisableStartupSequence();
    Channel1(k1080i, kYUV, false);
    Set({{kHDMIOutSelect, 5}});
    Frame();
    // One frame is enough for this check, because the Tulq4K rewrites the register within its
    // first.
    EXPECT_EQ(Reg(kHDMIOutSelect), 5u);
}

}  // namespace
