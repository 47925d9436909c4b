// The Pelm3's policy, constructed directly for its simulated device: the
// frame synchronisers in front of the SDI outputs, the analog output, the
// keyer, the payload identifiers and the converter.
#include <typeinfo>

#include "familyservices.h"
#include "modelservices.h"

using namespace servicestest;
using namespace servicestest::xpt;

namespace {

const ZKR4DeviceID kPelm3 = ZKR4DeviceID(0x10196500);
const uint32_t FS1 = ZKR4_XptFrameSync1YUV, FS2 = ZKR4_XptFrameSync2YUV, FS2RGB = ZKR4_XptFrameSync2RGB;
// Expected channel-disable flags, channel 1 first. kOne is a single stream, with channel 2 off;
// kTwo keeps both channels running.
const std::vector<bool> kOne = {false, true}, kTwo = {false, false};

class Pelm3Model : public ModelServices {
protected:
    // The factory gives the model the shared policy; the owner picks this
    // one. The card takes only YCbCr frame buffers, so RGB frames drive the
    // policy's RGB routing directly.
    void SetUp() override {
        // typeid on the dereferenced pointer gives the dynamic type, so this holds only while the
        // factory returns exactly DeviceServices. A factory row for the Pelm3 would break it, and
        // the 0x10196500 row of FactoryRows with it.
        std::unique_ptr<DeviceServices> shared(DeviceServices::CreateDeviceServices(kPelm3));
        EXPECT_EQ(typeid(*shared), typeid(DeviceServices));
        // Each call makes a new Pelm3Services, so a policy object's counters and cached state do
        // not pass to the next one made.
        makeServices = []() -> DeviceServices* { return new Pelm3Services; };
    }
    // Capture is an argument here because the vector has no field for it. Playback vectors leave
    // the device at its default, without input signals.
    void RunPelm3(const RoutingVector& v, bool capture, simtest::ModelDevice device = {}) {
        RunVector(kPelm3, v, capture, device);
    }
};

TEST_F(Pelm3Model, PlaybackThroughTheFrameSyncs) {
    // With secondary format 720p against a 1080i channel, select 0 shows frame buffer 1 through
    // frame sync 1, while select 1 takes the converter directly. Select 3 on both outputs splits
    // video and key: plain RGB video takes CSC 1's two outputs directly, but the keyer's pair goes
    // through the two syncs.
    const RoutingVector vectors[] = {
        {"primary on SDI 1, the converted picture on SDI 2 and analog", k1080i, kYUV, kYUV,
         {{kSecondaryFormat, k720p}, {kSDIOut1Select, 0}, {kSDIOut2Select, 1}, {kAnalogOutSelect, 1},
          {kInputSelect, 0}},
         {{"Compression", FB1}, {"Conversion", FB1}, {"CSC1", FB1}, {"LUT1", CSC1RGB}, {"FrameSync1", FB1},
          {"FrameSync2", LUT1}, {"DLOut1", FS2RGB}, {"SDIOut1", FS1}, {"SDIOut2", Conv}, {"AnalogOut", Conv},
          {"FB1", In1}, {"HDMIOut", U}, {"SDIOut1DS2", U}},
         kOne, ZKR4_REFERENCE_FREERUN},
        {"RGB video and key", k1080i, kRGB, kYUV, {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 3}, {kSDIOut2Select, 3}},
         {{"FrameSync1", CSC1}, {"SDIOut1", CSC1}, {"SDIOut2", CSC1Key}, {"CSC1", LUT1}, {"LUT1", FB1RGB}},
         kOne, ZKR4_REFERENCE_FREERUN},
        {"keyer video and key", k1080i, kYUV, kRGB,
         {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 3}, {kSDIOut2Select, 3}, {kDSKMode, 3}, {kDefaultOutMode, 1}},
         {{"FrameSync1", Mix}, {"FrameSync2", MixKey}, {"SDIOut1", FS1}, {"SDIOut2", FS2}, {"MixerFGVid", CSC2},
          {"MixerBGVid", FB1}},
         {true, false}, ZKR4_REFERENCE_FREERUN},
        {"level B: the two streams through the two syncs", k1080pB, kYUV, kRGB,
         {{kSecondaryFormat, k1080pB}, {kSDIOut1Select, 1}},
         {{"FrameSync1", FB1}, {"FrameSync2", FB2}, {"SDIOut1", FS1}, {"SDIOut2", FS2}, {"CSC2", FB2}},
         kTwo, ZKR4_REFERENCE_FREERUN},
        {"dual-link RGB on both outputs", k1080i, kRGB, kYUV,
         {{kSecondaryFormat, k1080i}, {kSDIOut1Select, 2}, {kSDIOut2Select, 2}, {kDisplayReference, 2},
          {kInputSelect, 1}, {kAnalogOutSelect, 2}},
         {{"SDIOut1", DLOut}, {"SDIOut2", DLOut}, {"FB1", In2}, {"AnalogOut", U}}, kOne, ZKR4_REFERENCE_INPUT2},
    };
    for (const RoutingVector& v : vectors)
        RunPelm3(v, false);
}

TEST_F(Pelm3Model, CaptureThroughTheFrameSyncs) {
    // Two signal sets for the same 1080i channel. With in1080 the input matches, so frame buffer 1
    // records In1 itself. With in720 it differs, so frame buffer 1 and frame sync 1 take the
    // converter, and the raw input moves to frame sync 2.
    const simtest::ModelDevice in1080 = SDIInputs({k1080i, k1080i}), in720 = SDIInputs({k720p, k720p});
    const struct {
        RoutingVector v;
        simtest::ModelDevice inputs;
    } cases[] = {
        {{"a matching input: the converter's picture on frame sync 2", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSecondaryFormat, k720p}, {kSDIOut1Select, 0}, {kSDIOut2Select, 1},
           {kAnalogOutSelect, 2}, {kCaptureReference, 2}},
          {{"FrameSync1", In1}, {"FrameSync2", Conv}, {"Compression", In1}, {"Conversion", In1}, {"CSC1", In1},
           {"DLOut1", LUT1}, {"FB1", In1}, {"FB2", B}, {"SDIOut1", FS1}, {"SDIOut2", FS2}, {"AnalogOut", DLOut},
           {"LUT2", U}},
          kOne, ZKR4_REFERENCE_INPUT1},
         in1080},
        {{"an input in another format: the converter's picture on frame sync 1", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSecondaryFormat, k720p}},
          {{"FrameSync1", Conv}, {"FrameSync2", In1}, {"Compression", Conv}, {"CSC1", Conv}, {"FB1", Conv}},
          kOne, ZKR4_REFERENCE_FREERUN},
         in720},
        {{"an RGB input on both SDI inputs", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSDIIn1FormatSelect, 1}, {kSecondaryFormat, k1080i}},
          {{"FrameSync1", CSC1}, {"DLIn1", In1}, {"DLIn1DS", In2}, {"CSC1", LUT1}, {"LUT1", DLIn},
           {"Conversion", CSC1}, {"FB1", CSC1}},
          kOne, ZKR4_REFERENCE_FREERUN},
         in1080},
        {{"SDI input 2 with input 1 as its second", k1080i, kYUV, kYUV,
          {{kInputSelect, 1}, {kSecondaryFormat, k1080i}, {kDualChannelCapture, 1}, {kCaptureReference, 2}},
          {{"FrameSync1", In2}, {"FB1", In2}, {"FB2", In1}}, kTwo, ZKR4_REFERENCE_INPUT2},
         in1080},
        {{"video and key selects: one sync each", k1080i, kYUV, kYUV,
          {{kInputSelect, 0}, {kSecondaryFormat, k1080i}, {kSDIOut1Select, 3}, {kSDIOut2Select, 4},
           {kAnalogOutSelect, 3}},
          {{"SDIOut1", FS1}, {"SDIOut2", FS2}, {"AnalogOut", U}}, kOne, ZKR4_REFERENCE_FREERUN},
         in1080},
    };
    // The signals travel with each case, since the expected route depends on whether the input's
    // format equals the channel's.
    for (const auto& k : cases)
        RunPelm3(k.v, true, k.inputs);
}

// Payload identifiers from the frame-buffer form, registers 234 and 235;
// the converter turned round for an input in another format.
TEST_F(Pelm3Model, OutputRegisters) {
    // Only SDI 1's select is varied, yet both identifiers are checked. For dual link the two words
    // differ in bit 0x40 alone, so exchanging the two outputs would show.
    const struct {
        const char* what;
        uint32_t select1;
        uint32_t vpid1, vpid2;
    } cases[] = {{"YCbCr on both", 0, 0x85060001, 0x85060001}, {"dual-link RGB", 2, 0x87060601, 0x87060641}};
    // The device is opened again for each case, and the settings are in place before the single
    // frame that writes the identifiers.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Open(kPelm3);
        Channel1(k1080i, kYUV, false);
        Set({{kSecondaryFormat, k1080i}, {kSDIOut1Select, k.select1}});
        Frame();
        EXPECT_EQ(Reg(234), k.vpid1);
        EXPECT_EQ(Reg(235), k.vpid2);
        // Registers 129 and 130 must carry the same three bits in both cases. Field returns the
        // masked bit shifted down, hence the comparison with 1 and not with the mask.
        for (uint32_t reg : {129u, 130u})
            for (uint32_t mask : {0x8000000u, 0x4000000u, 0x80u})
                EXPECT_EQ(Field(reg, mask), 1u) << reg << " " << std::hex << mask;
    }
    // A 720p input equals the secondary format, not the 1080i channel. Capture therefore needs the
    // converter to run from 720 to 1080, the opposite of playback, where the channel's picture is
    // what gets converted.
    Open(kPelm3, SDIInputs({k720p}));
    Channel1(k1080i, kYUV, true);
    Set({{kInputSelect, 0}, {kSecondaryFormat, k720p}});
    Frame();
    const OutputStandards s = Standards();
    EXPECT_EQ(s.converterIn, ZKR4_STANDARD_720);
    EXPECT_EQ(s.converterOut, ZKR4_STANDARD_1080);
}

}  // namespace
