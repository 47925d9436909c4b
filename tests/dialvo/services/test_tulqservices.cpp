// The Tulq boxes' policies on their simulated devices: routing per driver
// state, frame syncs per format, the analog converters and output standards.
#include "modelservices.h"

using namespace servicestest;

namespace {

const uint32_t FB1 = ZKR4_XptFrameBuffer1YUV, Comp = ZKR4_XptCompressionModule, Conv = ZKR4_XptConversionModule;
const uint32_t In1 = ZKR4_XptSDIIn1, HDMIIn = ZKR4_XptHDMIIn, FS1 = ZKR4_XptFrameSync1YUV;
// A crosspoint listed as U must stay unrouted in that driver state. Rows leave out many
// crosspoints that sibling rows list, so "not touched" has to be stated with U and cannot be shown
// by omission.
const uint32_t FS2 = ZKR4_XptFrameSync2YUV, U = kUnwritten;

const ZKR4VideoFormat k1080i = ZKR4_FORMAT_1080i_5994, k720p = ZKR4_FORMAT_720p_5994, k525 = ZKR4_FORMAT_525_5994;
// With kDV in frame buffer 1 the playback rows expect Comp where kYUV rows expect FB1: the
// compressed picture passes through the compression module before the converter and frame sync 1
// can use it.
const ZKR4FrameBufferFormat kYUV = ZKR4_FBF_10BIT_YCBCR, kDV = ZKR4_FBF_8BIT_DVCPRO;

// One row of a routing table: the driver state that goes in (format, frame buffer, direction,
// settings) and the crosspoints and reference source that one frame must produce from it.
struct Vector {
    const char* what;
    ZKR4VideoFormat format;
    ZKR4FrameBufferFormat fb1;
    bool capture;
    Settings settings;
    Routing routing;
    ZKR4ReferenceSource reference;
};

class TulqModels : public ModelServices {
protected:
    // The channel and the settings have to be in place before Frame, because the routing and the
    // reference are worked out in that call. The device is opened again for each row, so a row
    // names all the settings it depends on.
    void Run(ZKR4DeviceID id, const Vector& v, simtest::ModelDevice device = {}) {
        SCOPED_TRACE(v.what);
        Open(id, device);
        Channel1(v.format, v.fb1, v.capture);
        Set(v.settings);
        Frame();
        ExpectRouting(v.routing);
        EXPECT_EQ(Reference(), v.reference);
    }
};

TEST_F(TulqModels, ExpressPlaybackRouting) {
    // Display reference 2 follows the input select: with select 1 the first row expects the HDMI
    // input, and with no select the second expects SDI input 1. Rows that set no display reference
    // expect free run.
    const Vector vectors[] = {
        {"converted secondary on SDI 1, the rest on frame sync 1",
         k1080i, kYUV, false,
         {{kSDIOut1Select, 1}, {kHDMIOutSelect, 0}, {kAnalogOutSelect, 5}, {kSecondaryFormat, k720p},
          {kInputSelect, 1}, {kDisplayReference, 2}},
         {{"Compression", FB1}, {"Conversion", FB1}, {"FrameSync1", FB1}, {"FB1", HDMIIn}, {"SDIOut1", Conv},
          {"HDMIOut", FS1}, {"AnalogOut", FS1}, {"FrameSync2", U}},
         ZKR4_REFERENCE_HDMI_INPUT},
        {"no iso test in playback",
         k525, kYUV, false,
         {{kSDIOut1Select, 1}, {kHDMIOutSelect, 1}, {kSecondaryFormat, k525}, {kIsoConvert, 1},
          {kDisplayReference, 2}},
         {{"SDIOut1", FS1}, {"HDMIOut", FS1}, {"FB1", In1}},
         ZKR4_REFERENCE_INPUT1},
        {"compressed frame buffer, no input select",
         k1080i, kDV, false,
         {{kSDIOut1Select, 0}, {kSecondaryFormat, k1080i}, {kInputSelect, 3}},
         {{"Compression", FB1}, {"Conversion", Comp}, {"FrameSync1", Comp}, {"FB1", Comp}, {"SDIOut1", FS1}},
         ZKR4_REFERENCE_FREERUN},
        {"an input select without an input leaves frame buffer 1",
         k1080i, kYUV, false,
         {{kSecondaryFormat, k1080i}, {kInputSelect, 3}},
         {{"FB1", U}, {"FrameSync1", FB1}},
         ZKR4_REFERENCE_FREERUN},
    };
    for (const Vector& v : vectors) {
        Run(DEVICE_ID_TULQEXPRESS, v);
        // Field gives the masked bits shifted down, so a set bit reads as 1 whatever its position.
        // The four values are the same for all playback rows; bit 3 of register 24 is the one that
        // capture turns to 1.
        EXPECT_EQ(Field(1, 0x80), 0u);
        EXPECT_EQ(Field(5, 0x80), 1u);
        EXPECT_EQ(Field(24, 0x8), 0u);
        EXPECT_EQ(Field(95, 0x400), 0u);
    }
}

TEST_F(TulqModels, ExpressCaptureRouting) {
    simtest::ModelDevice inputs;
    inputs.sdiInputs = {uint32_t(k1080i)};
    simtest::ModelDevice sd;
    sd.sdiInputs = {uint32_t(k525)};
    // The signal is part of the row because capture routing depends on it as well as on the
    // settings. The two iso rows differ only in the setting: 0x101 has low byte 1, so FB1 comes
    // from the converter, while 0x100 has low byte 0 and FB1 comes straight from In1.
    struct Case {
        Vector v;
        simtest::ModelDevice inputs;
    } cases[] = {
        {{"input in the channel format: frame sync 2 carries the secondary",
          k1080i, kYUV, true,
          {{kInputSelect, 0}, {kSecondaryFormat, k720p}, {kSDIOut1Select, 1}, {kHDMIOutSelect, 0},
           {kAnalogOutSelect, 2}, {kCaptureReference, 2}},
          {{"Conversion", In1}, {"Compression", In1}, {"FrameSync2", Conv}, {"FrameSync1", In1}, {"FB1", In1},
           {"SDIOut1", FS2}, {"HDMIOut", FS1}, {"AnalogOut", U}},
          ZKR4_REFERENCE_INPUT1},
         inputs},
        {{"iso conversion of an SD pair: frame buffer 1 and secondary from the converter",
          k525, kYUV, true,
          {{kInputSelect, 0}, {kSecondaryFormat, k525}, {kIsoConvert, 0x101}, {kSDIOut1Select, 1},
           {kCaptureReference, 1}},
          {{"Compression", In1}, {"FrameSync1", In1}, {"FB1", Conv}, {"SDIOut1", FS2}},
          ZKR4_REFERENCE_EXTERNAL},
         sd},
        {{"iso tested on its low byte only",
          k525, kYUV, true,
          {{kInputSelect, 0}, {kSecondaryFormat, k525}, {kIsoConvert, 0x100}, {kSDIOut1Select, 1}},
          {{"FB1", In1}, {"SDIOut1", FS1}},
          ZKR4_REFERENCE_FREERUN},
         sd},
        {{"analog select routes SDI input 1 without a format",
          k1080i, kYUV, true,
          {{kInputSelect, 2}, {kSecondaryFormat, k1080i}, {kSDIOut1Select, 0}, {kCaptureReference, 2}},
          {{"Conversion", In1}, {"Compression", Conv}, {"FrameSync2", In1}, {"FrameSync1", Conv}, {"FB1", Conv},
           {"SDIOut1", FS1}},
          ZKR4_REFERENCE_INPUT1},
         inputs},
        {{"HDMI input, compressed frame buffer",
          k1080i, kDV, true,
          {{kInputSelect, 1}, {kSecondaryFormat, k1080i}, {kCaptureReference, 2}},
          {{"Conversion", HDMIIn}, {"FB1", Comp}, {"FrameSync2", HDMIIn}},
          ZKR4_REFERENCE_HDMI_INPUT},
         inputs},
    };
    for (const Case& k : cases) {
        Run(DEVICE_ID_TULQEXPRESS, k.v, k.inputs);
        EXPECT_EQ(Field(24, 0x8), 1u);
    }
    // Bit 10 of the reference select follows the LTC input enable in capture.
    for (uint32_t ltc : {1u, 0u}) {
        // No device is opened here: the loop goes on with the one left by the last row, which is
        // still in capture.
        ASSERT_TRUE(card.WriteRegister(95, ltc, 0x10, 4));
        // Bit 10 is first set to the opposite of what is expected, so the check passes only if the
        // frame itself wrote it. With ltc 1 it goes from 0 to 1, with ltc 0 from 1 to 0.
        ASSERT_TRUE(card.WriteRegister(95, 1 - ltc, 0x400, 10));
        Frame();
        EXPECT_EQ(Field(95, 0x400), ltc);
    }
}

TEST_F(TulqModels, ExpressConverterAndOutputStandards) {
    simtest::ModelDevice inputs;
    inputs.sdiInputs = {uint32_t(k1080i)};
    inputs.analog = k525;
    struct Case {
        const char* what;
        bool capture;
        Settings settings;
        // The converter's direction depends on the source. Playback turns the 1080-line channel
        // into the 525-line secondary, whereas the 525-line analog input has to become 1080 lines
        // to fit the channel. SDI 1 with select 1 shows the secondary standard, 525, in both
        // directions.
        ZKR4Standard converterIn, converterOut, sdi;
    } cases[] = {
        {"playback makes the secondary", false, {{kSecondaryFormat, k525}, {kSDIOut1Select, 1}},
         ZKR4_STANDARD_1080, ZKR4_STANDARD_525, ZKR4_STANDARD_525},
        {"capture of an input in the channel format", true,
         {{kSecondaryFormat, k525}, {kInputSelect, 0}, {kSDIOut1Select, 0}},
         ZKR4_STANDARD_1080, ZKR4_STANDARD_525, ZKR4_STANDARD_1080},
        {"capture of the analog input turns the converter round", true,
         {{kSecondaryFormat, k525}, {kInputSelect, 2}, {kSDIOut1Select, 1}},
         ZKR4_STANDARD_525, ZKR4_STANDARD_1080, ZKR4_STANDARD_525},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Open(DEVICE_ID_TULQEXPRESS, inputs);
        Channel1(k1080i, kYUV, k.capture);
        Set(k.settings);
        Frame();
        const OutputStandards s = Standards();
        EXPECT_EQ(s.converterIn, k.converterIn);
        EXPECT_EQ(s.converterOut, k.converterOut);
        EXPECT_EQ(s.sdi[0], k.sdi);
        EXPECT_EQ(s.sdi[1], k.sdi);  // SDI channel 2 follows SDI output 1's select
    }
}

// The ADC follows the analog input with or without automatic timing, and
// rests while the stabilising count runs down.
TEST_F(TulqModels, ExpressAnalogInput) {
    simtest::ModelDevice inputs;
    // The ID is set in the struct itself because SetInputs, further down, receives the struct
    // without a separate device ID.
    inputs.deviceID = DEVICE_ID_TULQEXPRESS;
    inputs.analog = ZKR4_FORMAT_625_5000;
    Open(DEVICE_ID_TULQEXPRESS, inputs);
    Channel1(k1080i, kYUV, false);
    Set({{kSecondaryFormat, k1080i}, {kAnalogInType, 0}, {kAnalogInBlack, 1}});
    Frame();
    ADCSetting adc = ADC();
    EXPECT_EQ(adc.standard, ZKR4_STANDARD_625);
    EXPECT_EQ(uint32_t(adc.black), 0u);
    // A 625-line signal: a new black level changes nothing.
    for (int frame = 0; frame < 10; frame++)
        Frame();
    // A change leaves the count at 10, as the last check of this test shows, so ten more frames
    // are enough to bring it to 0. Only from 0 does the next step prove that the black level was
    // ignored and not merely delayed.
    EXPECT_EQ(services->mADCStabilizeCount, 0);
    Set({{kAnalogInBlack, 0}});
    simtest::StartRecord();
    Frame();
    // The writes of this single frame are searched by mask, and a failure prints the register
    // concerned.
    for (const auto& w : vyxsim::RecordedRegisterWrites())
        EXPECT_NE(w.mask, 0x1Fu) << w.reg;
    EXPECT_EQ(services->mADCStabilizeCount, 0);

    // A change with the count at 4 reaches the ADC on the fifth frame.
    services->mADCStabilizeCount = 4;
    inputs.analog = k525;
    // The signal is changed under the open device; opening it again would lose the services'
    // state, including the count just set.
    ASSERT_TRUE(simtest::SetInputs(inputs));
    // These four frames take the count from 4 to 0 with the old standard still in the ADC. The
    // fifth finds 0 and may act on the 525-line signal.
    for (int frame = 1; frame <= 4; frame++) {
        Frame();
        EXPECT_EQ(ADC().standard, ZKR4_STANDARD_625) << frame;
    }
    Frame();
    adc = ADC();
    EXPECT_EQ(adc.standard, ZKR4_STANDARD_525);
    // Acting on a change starts the count again at 10, so a further change would have to wait in
    // the same way.
    EXPECT_EQ(services->mADCStabilizeCount, 10);
}

}  // namespace
