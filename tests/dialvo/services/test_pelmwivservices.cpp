// The PelmWovPlus and PelmWiv policies (and the TulqExpress HDMI output) on their simulated devices:
// routing tables per driver state, keyer modes, references, the HDMI
// start-up, converters, SDI output standards and the analog input probe.
#include <typeinfo>

#include "familyservices.h"
#include "modelservices.h"

using namespace servicestest;

namespace {

// Short names keep the routing tables readable. B is an explicit Black source, which is a
// different expectation from U below.
const uint32_t B = ZKR4_XptBlack, FB1 = ZKR4_XptFrameBuffer1YUV, FB2 = ZKR4_XptFrameBuffer2YUV;
const uint32_t FB1RGB = ZKR4_XptFrameBuffer1RGB, CSC1 = ZKR4_XptCSC1VidYUV, CSC1Key = ZKR4_XptCSC1KeyYUV;
const uint32_t CSC1RGB = ZKR4_XptCSC1VidRGB, LUT1 = ZKR4_XptLUT1RGB, Comp = ZKR4_XptCompressionModule;
const uint32_t Conv = ZKR4_XptConversionModule, Mix = ZKR4_XptMixerVidYUV, MixKey = ZKR4_XptMixerKeyYUV;
const uint32_t In1 = ZKR4_XptSDIIn1, In2 = ZKR4_XptSDIIn2, Ana = ZKR4_XptAnalogIn, HDMIIn = ZKR4_XptHDMIIn;
const uint32_t FS1 = ZKR4_XptFrameSync1YUV, FS2 = ZKR4_XptFrameSync2YUV, DLOut = ZKR4_XptDuallinkOut;
// U expects that the policy leaves the crosspoint alone. A route to Black would not satisfy it, so
// the tables can tell "kept" from "blanked".
const uint32_t U = kUnwritten;

const ZKR4VideoFormat k1080i = ZKR4_FORMAT_1080i_5994, k720p = ZKR4_FORMAT_720p_5994, k525 = ZKR4_FORMAT_525_5994;
// The three formats select different paths: kYUV leaves the frame buffer directly, kRGB passes LUT
// 1 and CSC 1, and kDV comes out of the compression module.
const ZKR4FrameBufferFormat kYUV = ZKR4_FBF_10BIT_YCBCR, kRGB = ZKR4_FBF_ARGB, kDV = ZKR4_FBF_8BIT_DVCPRO;

// One driver state and what the frame leaves in the device.
struct Vector {
    // Names the case in the trace, so a failed expectation can be found in a long table.
    const char* what;
    ZKR4VideoFormat format;
    // The format of channel 2's frame buffer matters even with one stream, because the graphic
    // keyer modes need it to be RGB.
    ZKR4FrameBufferFormat fb1, fb2;
    bool capture;
    Settings settings;
    // Lists only the crosspoints that the case is about; the tables differ in which ones they
    // name.
    Routing routing;
    // A channel is expected to run only if its frame buffer is used. Keyer modes 3 and 4 can thus
    // turn channel 1 off while channel 2 supplies the graphic.
    bool ch1Disabled, ch2Disabled;
    ZKR4ReferenceSource reference;
};

// Unlike the Pelm3 fixture it installs no policy of its own, so the device ID alone decides which
// policy a test exercises.
class SmallModels : public ModelServices {
protected:
    // Opens the device, puts it into the vector's state, runs one frame and compares what is left.
    // The state has to be complete before Frame(), because there is no second frame to pick up a
    // late setting.
    void Run(ZKR4DeviceID id, const Vector& v, simtest::ModelDevice device = {}) {
        SCOPED_TRACE(v.what);
        Open(id, device);
        // Channel1 takes the capture flag before the second frame buffer format, whereas Vector
        // lists them the other way round.
        Channel1(v.format, v.fb1, v.capture, v.fb2);
        Set(v.settings);
        Frame();
        ExpectRouting(v.routing);
        // Bit 0x80 of register 1 belongs to channel 1 and that of register 5 to channel 2; a set
        // bit means disabled.
        EXPECT_EQ(Field(1, 0x80), v.ch1Disabled ? 1u : 0u);
        EXPECT_EQ(Field(5, 0x80), v.ch2Disabled ? 1u : 0u);
        if (v.reference != ZKR4_REFERENCE_INVALID) {  // invalid: the model sets none
            EXPECT_EQ(Reference(), v.reference);
        }
    }
};

TEST_F(SmallModels, FactoryRows) {
    // The table pins IDs that differ only in their low digits, such as 0x10478300 and 0x10478350,
    // to different classes. The final row shows that an ID without a policy of its own falls back
    // to DeviceServices and not to a null pointer.
    struct Row {
        uint32_t id;
        // A reference, because type_info cannot be copied. The objects typeid refers to last until
        // the program ends, so it cannot dangle.
        const std::type_info& type;
    } rows[] = {
        {0x10266400, typeid(PelmWivServices)},   {0x10280300, typeid(TulqExpressServices)},
        {0x10294900, typeid(Fenwy3GServices)},   {0x10352300, typeid(PelmWovPlusServices)},
        {0x10402100, typeid(Fenwy24Services)},   {0x10416000, typeid(PlinqServices)},
        {0x10478300, typeid(Tulq4KServices)},    {0x10518400, typeid(Pelm4QuadServices)},
        {0x10478350, typeid(Tulq4KUfcServices)}, {0x10378800, typeid(TulqXTServices)},
        {0x10518450, typeid(Pelm4UfcServices)}, {0x10294700, typeid(Pelm3GServices)},
        {0x10322950, typeid(Pelm3GQuadServices)},
        {0x10196500, typeid(DeviceServices)},    {0x12345678, typeid(DeviceServices)},
    };
    for (const Row& r : rows) {
        std::unique_ptr<DeviceServices> s(DeviceServices::CreateDeviceServices(ZKR4DeviceID(r.id)));
        // Compares exact dynamic types. A policy derived from the expected one would fail, which
        // is what keeps the variants apart.
        EXPECT_EQ(typeid(*s), r.type) << std::hex << r.id;
    }
}

// One RGB or YUV stream uses channel 1 only. SDI 1 select 4 asks for two streams: channel 2 is
// then enabled and SDI 2 shows frame buffer 2, through CSC 2 if it is RGB.
TEST_F(SmallModels, WovPlusPlaybackRouting) {
    // Select 1 means the secondary picture, and it needs the converter only if the formats differ.
    // With both at 1080i, SDI 2 stays on FB1; with 720p as secondary it becomes Conv. Iso
    // conversion forces Conv even though channel and secondary are both 525.
    const Vector vectors[] = {
        {"YUV, nothing converted",
         k1080i, kYUV, kYUV, false,
         {{kSDIOut1Select, 0}, {kSDIOut2Select, 1}, {kAnalogOutSelect, 1}, {kSecondaryFormat, k1080i}},
         {{"Compression", FB1}, {"Conversion", FB1}, {"CSC1", FB1}, {"LUT1", CSC1RGB}, {"FB1", In1}, {"FB2", B},
          {"SDIOut1", FB1}, {"SDIOut2", FB1}, {"AnalogOut", FB1}, {"MixerFGVid", U}, {"MixerBGVid", U}},
         false, true, ZKR4_REFERENCE_FREERUN},
        {"RGB, secondary converted, video plus key on SDI 2",
         k1080i, kRGB, kYUV, false,
         {{kSDIOut1Select, 1}, {kSDIOut2Select, 3}, {kAnalogOutSelect, 0}, {kSecondaryFormat, k720p},
          {kInputSelect, 1}},
         {{"Compression", FB1}, {"Conversion", CSC1}, {"CSC1", LUT1}, {"LUT1", FB1RGB}, {"FB1", Ana},
          {"SDIOut1", Conv}, {"SDIOut2", CSC1Key}, {"AnalogOut", CSC1}},
         false, true, ZKR4_REFERENCE_FREERUN},
        {"iso conversion of an SD format counts as converted",
         k525, kYUV, kYUV, false,
         {{kSDIOut1Select, 1}, {kSDIOut2Select, 2}, {kAnalogOutSelect, 2}, {kSecondaryFormat, k525},
          {kIsoConvert, 1}, {kInputSelect, 3}},
         {{"SDIOut1", Conv}, {"SDIOut2", U}, {"AnalogOut", U}, {"FB1", U}},
         false, true, ZKR4_REFERENCE_FREERUN},
        {"two streams: SDI 2 shows frame buffer 2 whatever its select",
         k1080i, kYUV, kYUV, false,
         {{kSDIOut1Select, 4}, {kSDIOut2Select, 0}, {kAnalogOutSelect, 1}, {kSecondaryFormat, k720p}},
         {{"SDIOut1", FB1}, {"SDIOut2", FB2}, {"AnalogOut", Conv}},
         false, false, ZKR4_REFERENCE_FREERUN},
        {"two RGB streams through both CSCs",
         k1080i, kRGB, kRGB, false,
         {{kSDIOut1Select, 4}, {kSecondaryFormat, k1080i}, {kDSKMode, 1}, {kDefaultOutMode, 2}},
         {{"SDIOut1", CSC1}, {"SDIOut2", ZKR4_XptCSC2VidYUV}, {"AnalogOut", CSC1}, {"Conversion", Mix}},
         false, false, ZKR4_REFERENCE_FREERUN},
        {"keyer mode 1, frame buffer over matte",
         k1080i, kYUV, kYUV, false,
         {{kDSKMode, 1}, {kDefaultOutMode, 2}, {kSDIOut2Select, 3}, {kSecondaryFormat, k1080i},
          {kDisplayReference, 2}},
         {{"Conversion", Mix}, {"CSC1", LUT1}, {"LUT1", FB1RGB}, {"SDIOut1", Mix}, {"SDIOut2", MixKey},
          {"MixerFGVid", FB1}, {"MixerFGKey", FB1}, {"MixerBGVid", FB1}, {"MixerBGKey", FB1}},
         false, true, ZKR4_REFERENCE_INPUT1},
        {"keyer mode 2 over the analog input takes the capture reference",
         k1080i, kRGB, kYUV, false,
         {{kDSKMode, 2}, {kDefaultOutMode, 2}, {kInputSelect, 1}, {kSecondaryFormat, k1080i},
          {kCaptureReference, 2}, {kDisplayReference, 0}},
         {{"MixerFGVid", CSC1}, {"MixerFGKey", CSC1Key}, {"MixerBGVid", Ana}, {"MixerBGKey", Ana}},
         false, true, ZKR4_REFERENCE_ANALOG_INPUT},
        {"keyer mode 4: graphic foreground not routed on this card",
         k1080i, kYUV, kRGB, false,
         {{kDSKMode, 4}, {kDefaultOutMode, 2}, {kInputSelect, 0}, {kSecondaryFormat, k1080i}},
         {{"MixerFGVid", U}, {"MixerFGKey", U}, {"MixerBGVid", In1}, {"MixerBGKey", In1}},
         true, false, ZKR4_REFERENCE_FREERUN},
        {"keyer mode 5 over a compressed frame buffer",
         k1080i, kDV, kRGB, false,
         {{kDSKMode, 5}, {kDefaultOutMode, 2}, {kSecondaryFormat, k1080i}},
         {{"MixerFGVid", U}, {"MixerBGVid", Comp}, {"MixerBGKey", Comp}},
         false, false, ZKR4_REFERENCE_FREERUN},
        {"graphic modes need an RGB graphic",
         k1080i, kYUV, kYUV, false,
         {{kDSKMode, 3}, {kDefaultOutMode, 2}, {kSecondaryFormat, k1080i}},
         {{"MixerFGVid", U}, {"MixerBGVid", U}, {"Conversion", FB1}, {"SDIOut1", FB1}},
         false, true, ZKR4_REFERENCE_FREERUN},
        {"keyer off while nothing streams and the default output is 0",
         k1080i, kYUV, kRGB, false,
         {{kDSKMode, 1}, {kDefaultOutMode, 0}, {kSecondaryFormat, k1080i}},
         {{"MixerFGVid", U}, {"MixerFGKey", U}, {"MixerBGVid", U}, {"MixerBGKey", U}, {"SDIOut1", FB1}},
         false, true, ZKR4_REFERENCE_FREERUN},
    };
    // The keyer vectors show which channels a mode needs. Modes 1 and 2 key frame buffer 1, so
    // channel 2 is off; mode 4 puts the graphic of channel 2 over the input, so channel 1 is off;
    // mode 5 needs both. Mode 2 also takes its reference from the capture setting, here the analog
    // input, although the display setting asks for free run.
    for (const Vector& v : vectors)
        Run(DEVICE_ID_WOV_PLUS, v);
}

// Register 9's keyer fields, the mixer coefficient and the keyer audio.
TEST_F(SmallModels, KeyerRegisters) {
    // The key control follows the foreground mode if the foreground has a key, as with an RGB
    // frame buffer or a graphic, and is 0 for a YUV frame buffer in modes 1 and 2. The matte bit
    // is set in modes 1 and 3. The audio bit needs both the audio setting and a mode over an
    // input, 2 or 4.
    struct Case {
        ZKR4DeviceID id;
        uint32_t mode;
        ZKR4FrameBufferFormat fb1;
        uint32_t foregroundMode, audio;
        uint32_t overMatte, keyControl, audioBit;
    } cases[] = {
        // A YUV frame buffer has no key of its own.
        {DEVICE_ID_WOV_PLUS, 1, kYUV, 2, 1, 1, 0, 0},
        {DEVICE_ID_WOV_PLUS, 1, kRGB, 1, 1, 1, 1, 0},
        {DEVICE_ID_WOV_PLUS, 2, kRGB, 2, 1, 0, 2, 1},
        {DEVICE_ID_WOV_PLUS, 2, kYUV, 1, 0, 0, 0, 0},
        // The graphic of modes 3-5 carries its key.
        {DEVICE_ID_WOV_PLUS, 3, kYUV, 1, 1, 1, 1, 0},
        {DEVICE_ID_WOV_PLUS, 4, kYUV, 2, 1, 0, 2, 1},
        {DEVICE_ID_WIV, 5, kYUV, 1, 1, 0, 1, 0},
        {DEVICE_ID_WIV, 2, kYUV, 1, 1, 0, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << k.id << std::dec << " mode " << k.mode);
        Open(k.id);
        // The second frame buffer is RGB throughout, because modes 3 to 5 would not turn the keyer
        // on without an RGB graphic.
        Channel1(k1080i, k.fb1, false, kRGB);
        // Register 9 is filled with kAll first, so the frame has to clear old keyer bits as well
        // as set new ones. Default output mode 2 is needed too, since with 0 and nothing streaming
        // the keyer stays off.
        Set({{9, kAll}, {kDSKMode, k.mode}, {kDefaultOutMode, 2}, {kDSKForegroundMode, k.foregroundMode},
             {kDSKAudio, k.audio}, {kDSKFade, 0x4000}, {kSecondaryFormat, k1080i}});
        Frame();
        // Bits 11 and 12 are masked out here and checked on the next line. For mode 2 with an RGB
        // frame buffer and foreground mode 2 the sum is 0 << 19, 2 << 20 and 1 << 24, that is
        // 0x1200000.
        EXPECT_EQ(Reg(9) & 0xFFFFE7FF, k.overMatte << 19 | k.keyControl << 20 | 1u << 24);
        EXPECT_EQ(Reg(9) & 0x1800, 0x1800u);
        // The fade setting of 0x4000 does not reach the mixer coefficient unchanged: register 11
        // holds 0xC000.
        EXPECT_EQ(Reg(11), 0xC000u);
        EXPECT_EQ(Field(24, 0x8), k.audioBit);
    }
    // Keyer off: register 9 keeps only bits 11-12 and the audio bit clears.
    Open(DEVICE_ID_WOV_PLUS);
    Channel1(k1080i, kYUV, false);
    // Both registers start with the bits set, so the zeros expected below can only come from the
    // frame and not from a register that was never touched.
    Set({{9, kAll}, {24, 0x8}, {kDSKMode, 0}, {kSecondaryFormat, k1080i}});
    Frame();
    EXPECT_EQ(Reg(9), 0x1800u);
    EXPECT_EQ(Field(24, 0x8), 0u);
}

TEST_F(SmallModels, WovPlusCaptureRouting) {
    simtest::ModelDevice inputs;
    // SDI input 1 matches the 1080i channel while the analog input does not. Choosing the input is
    // therefore enough to choose between a direct and a converted recording.
    inputs.sdiInputs = {uint32_t(k1080i)};
    inputs.analog = k525;
    // The primary picture is what frame buffer 1 records, and the secondary is its counterpart.
    // SDI matches, so FB1 takes In1 and select 1 shows Conv. With iso conversion the roles turn
    // round: FB1 and select 0 take Conv, and select 1 shows the raw analog input.
    const Vector vectors[] = {
        {"SDI input in the channel format",
         k1080i, kYUV, kYUV, true,
         {{kInputSelect, 0}, {kSecondaryFormat, k720p}, {kSDIOut1Select, 0}, {kSDIOut2Select, 1},
          {kAnalogOutSelect, 1}, {kCaptureReference, 2}},
         {{"Compression", In1}, {"Conversion", In1}, {"CSC1", In1}, {"LUT1", CSC1RGB}, {"FB1", In1}, {"FB2", B},
          {"SDIOut1", In1}, {"SDIOut2", Conv}, {"AnalogOut", Conv}},
         false, false, ZKR4_REFERENCE_INPUT1},
        {"analog input in another format goes through the converter",
         k1080i, kYUV, kYUV, true,
         {{kInputSelect, 1}, {kSecondaryFormat, k1080i}, {kSDIOut1Select, 1}, {kSDIOut2Select, 0},
          {kAnalogOutSelect, 2}, {kCaptureReference, 2}},
         {{"Compression", Conv}, {"Conversion", Ana}, {"CSC1", Conv}, {"FB1", Conv}, {"SDIOut1", Conv},
          {"SDIOut2", Conv}, {"AnalogOut", U}},
         false, false, ZKR4_REFERENCE_ANALOG_INPUT},
        {"iso conversion of an SD channel records the converter",
         k525, kYUV, kYUV, true,
         {{kInputSelect, 1}, {kSecondaryFormat, k525}, {kIsoConvert, 1}, {kSDIOut1Select, 1},
          {kSDIOut2Select, 0}, {kCaptureReference, 1}},
         {{"Compression", Ana}, {"FB1", Conv}, {"SDIOut1", Ana}, {"SDIOut2", Conv}},
         false, false, ZKR4_REFERENCE_EXTERNAL},
        {"RGB capture through LUT 1",
         k1080i, kRGB, kYUV, true,
         {{kInputSelect, 0}, {kSecondaryFormat, k1080i}},
         {{"CSC1", In1}, {"LUT1", CSC1RGB}, {"FB1", LUT1}, {"SDIOut1", In1}},
         false, false, ZKR4_REFERENCE_FREERUN},
        {"an input select without a video input leaves CSC 1, LUT 1 and an RGB frame buffer",
         k1080i, kRGB, kYUV, true,
         {{kInputSelect, 3}, {kSecondaryFormat, k1080i}},
         {{"CSC1", U}, {"LUT1", U}, {"FB1", U}, {"Conversion", Ana}, {"Compression", Conv}},
         false, false, ZKR4_REFERENCE_FREERUN},
    };
    // Capture reference 2 locks to the selected input, so the same setting expects INPUT1 for
    // input select 0 and ANALOG_INPUT for 1. Value 1 gives the external reference, and the vectors
    // that leave it unset expect free run.
    for (const Vector& v : vectors)
        Run(DEVICE_ID_WOV_PLUS, v, inputs);
    // Capture turns the first audio system's loop-back on.
    ZKR4AudioLoopBack loop = ZKR4_AUDIO_LOOPBACK_OFF;
    // Reads the device as the last vector left it. The variable starts at OFF, so ON has to come
    // from the card.
    card.GetAudioLoopBack(loop, ZKR4AudioSystem(0));
    EXPECT_EQ(loop, ZKR4_AUDIO_LOOPBACK_ON);
}

TEST_F(SmallModels, WivPlaybackRouting) {
    // A video format and not a frame buffer, despite its likeness to FB1. It is kept as a plain
    // number for the settings list and cast back for the format column.
    const uint32_t FB1B = ZKR4_FORMAT_1080p_5994_B;
    // Frame sync 1 carries the primary picture to the SDI and HDMI outputs. Frame sync 2 carries
    // LUT 1's RGB for the dual link, or frame buffer 1 directly when gamma mode 1 bypasses the
    // LUT. In format B it carries the second stream instead, and default output mode 1 or 2
    // chooses between SDI inputs and frame buffers. Input selects are numbered differently from
    // the PelmWovPlus: 1 is HDMI here and 2 is analog.
    const Vector vectors[] = {
        {"YUV, analog output converted",
         k1080i, kYUV, kYUV, false,
         {{kSDIOut1Select, 0}, {kHDMIOutSelect, 0}, {kAnalogOutSelect, 1}, {kSecondaryFormat, k720p},
          {kDisplayReference, 2}, {kInputSelect, 2}},
         {{"Compression", FB1}, {"Conversion", FB1}, {"CSC1", FB1}, {"CSC2", B}, {"LUT1", CSC1RGB}, {"LUT2", B},
          {"DLOut1", ZKR4_XptFrameSync2RGB}, {"FrameSync2", LUT1}, {"FrameSync1", FB1}, {"FB1", Ana},
          {"SDIOut1", FS1}, {"SDIOut2", FS1}, {"HDMIOut", FS1}, {"AnalogOut", Conv}, {"FB2", U}},
         false, true, ZKR4_REFERENCE_ANALOG_INPUT},
        {"RGB with gamma: SDI 2 follows SDI 1's select, video plus key",
         k1080i, kRGB, kYUV, false,
         {{kSDIOut1Select, 3}, {kSDIOut2Select, 1}, {kGammaMode, 1}, {kSecondaryFormat, k720p},
          {kInputSelect, 1}, {kHDMIOutSelect, 1}, {kAnalogOutSelect, 2}},
         {{"FrameSync2", FB1RGB}, {"FrameSync1", CSC1}, {"FB1", HDMIIn}, {"SDIOut2", CSC1Key}, {"SDIOut1", FS1},
          {"HDMIOut", Conv}, {"AnalogOut", U}},
         false, true, ZKR4_REFERENCE_FREERUN},
        {"video plus key without an RGB frame buffer",
         k1080i, kYUV, kYUV, false,
         {{kSDIOut1Select, 3}, {kSecondaryFormat, k1080i}, {kInputSelect, 5}},
         {{"SDIOut2", FS1}, {"SDIOut1", FS1}, {"FB1", ZKR4_XptDuallinkIn}},
         false, true, ZKR4_REFERENCE_FREERUN},
        {"RGB over dual link on both SDI outputs",
         k1080i, kRGB, kYUV, false,
         {{kSDIOut1Select, 2}, {kSecondaryFormat, k1080i}, {kHDMIOutSelect, 2}, {kInputSelect, 4}},
         {{"SDIOut1", DLOut}, {"SDIOut2", DLOut}, {"FrameSync2", LUT1}, {"HDMIOut", U}, {"FB1", U}},
         false, true, ZKR4_REFERENCE_FREERUN},
        {"compressed frame buffer",
         k1080i, kDV, kYUV, false,
         {{kSDIOut1Select, 1}, {kSecondaryFormat, k1080i}},
         {{"Conversion", Comp}, {"CSC1", Comp}, {"FrameSync2", LUT1}, {"FrameSync1", Comp}, {"FB1", Comp},
          {"SDIOut1", FS1}},
         false, true, ZKR4_REFERENCE_FREERUN},
        {"format B with the default input shows SDI inputs 2 and 1",
         ZKR4VideoFormat(FB1B), kYUV, kYUV, false,
         {{kDefaultOutMode, 1}, {kSDIOut1Select, 0}, {kSecondaryFormat, FB1B}},
         {{"FrameSync2", In2}, {"FrameSync1", In1}, {"SDIOut2", FS2}, {"SDIOut1", FS1}},
         false, false, ZKR4_REFERENCE_FREERUN},
        {"format B from the frame buffers",
         ZKR4VideoFormat(FB1B), kYUV, kYUV, false,
         {{kDefaultOutMode, 2}, {kSDIOut1Select, 2}, {kSecondaryFormat, FB1B}},
         {{"FrameSync2", FB2}, {"FrameSync1", FB1}, {"SDIOut2", FS2}, {"SDIOut1", FS1}},
         false, false, ZKR4_REFERENCE_FREERUN},
        {"keyer mode 3 keys the graphic through LUT 2 and CSC 2",
         k1080i, kYUV, kRGB, false,
         {{kDSKMode, 3}, {kDefaultOutMode, 2}, {kSecondaryFormat, k1080i}},
         {{"CSC2", ZKR4_XptLUT2RGB}, {"LUT2", ZKR4_XptFrameBuffer2RGB}, {"FrameSync2", LUT1},
          {"FrameSync1", Mix}, {"MixerFGVid", ZKR4_XptCSC2VidYUV}, {"MixerFGKey", ZKR4_XptCSC2KeyYUV},
          {"MixerBGVid", FB1}, {"MixerBGKey", FB1}, {"SDIOut1", FS1}},
         true, false, ZKR4_REFERENCE_FREERUN},
        {"keyer mode 2 over the HDMI input",
         k1080i, kRGB, kYUV, false,
         {{kDSKMode, 2}, {kDefaultOutMode, 2}, {kInputSelect, 1}, {kSecondaryFormat, k1080i},
          {kCaptureReference, 2}},
         {{"CSC2", B}, {"LUT2", B}, {"MixerFGVid", CSC1}, {"MixerFGKey", CSC1Key}, {"MixerBGVid", HDMIIn},
          {"MixerBGKey", HDMIIn}},
         false, true, ZKR4_REFERENCE_HDMI_INPUT},
    };
    // The keyer mode 2 vector has to stay last, because the bank check after the loop looks at the
    // state that vector leaves behind.
    for (const Vector& v : vectors)
        Run(DEVICE_ID_WIV, v);
    // Under keyer 2 LUT 2 plays bank 0.
    EXPECT_EQ(Bank(ZKR4_CHANNEL1), 0u);
}

TEST_F(SmallModels, WivCaptureRouting) {
    simtest::ModelDevice inputs;
    // Only SDI input 1 carries a signal. The format B and dual-channel vectors still expect In2,
    // so those routes do not wait for a signal there.
    inputs.sdiInputs = {uint32_t(k1080i)};
    // Select 1 shows frame sync 2, which holds the converted picture. Without an input the
    // converter is fed Black, where the PelmWovPlus feeds it the analog input. Frame buffer 2 gets
    // Black in a plain capture and SDI input 2 when dual-channel capture is on.
    const Vector vectors[] = {
        {"SDI input in the channel format, secondary outputs on frame sync 2",
         k1080i, kYUV, kYUV, true,
         {{kInputSelect, 0}, {kSecondaryFormat, k720p}, {kSDIOut1Select, 1}, {kHDMIOutSelect, 1},
          {kAnalogOutSelect, 0}, {kCaptureReference, 2}},
         {{"Compression", In1}, {"Conversion", In1}, {"CSC1", In1}, {"LUT1", CSC1RGB}, {"DLOut1", LUT1},
          {"FrameSync2", Conv}, {"FrameSync1", In1}, {"FB1", In1}, {"FB2", B}, {"SDIOut2", FS2},
          {"SDIOut1", FS2}, {"HDMIOut", FS2}, {"AnalogOut", FS1}},
         false, false, ZKR4_REFERENCE_INPUT1},
        {"no input: Black, CSC 1, LUT 1, dual link and the RGB frame buffer kept",
         k1080i, kRGB, kYUV, true,
         {{kInputSelect, 3}, {kSecondaryFormat, k1080i}, {kSDIOut1Select, 2}, {kHDMIOutSelect, 2},
          {kCaptureReference, 1}},
         {{"Compression", Conv}, {"Conversion", B}, {"CSC1", U}, {"LUT1", U}, {"DLOut1", U}, {"FB1", U},
          {"FrameSync2", B}, {"FrameSync1", Conv}, {"SDIOut2", DLOut}, {"SDIOut1", DLOut}, {"HDMIOut", U}},
         false, false, ZKR4_REFERENCE_EXTERNAL},
        {"format B takes both SDI inputs",
         ZKR4_FORMAT_1080p_5994_B, kYUV, kYUV, true,
         {{kInputSelect, 0}, {kSecondaryFormat, ZKR4_FORMAT_1080p_5994_B}, {kSDIOut1Select, 0}},
         {{"FrameSync2", In2}, {"FrameSync1", In1}, {"FB1", In1}, {"FB2", In2}, {"SDIOut2", FS2},
          {"SDIOut1", FS1}},
         false, false, ZKR4_REFERENCE_FREERUN},
        {"RGB over dual link",
         k1080i, kRGB, kYUV, true,
         {{kInputSelect, 5}, {kSecondaryFormat, k1080i}, {kDualChannelCapture, 1}},
         {{"CSC1", LUT1}, {"LUT1", ZKR4_XptDuallinkIn}, {"DLOut1", ZKR4_XptDuallinkIn}, {"FB1", ZKR4_XptDuallinkIn},
          {"Conversion", CSC1}, {"FB2", In2}, {"FrameSync1", CSC1}, {"SDIOut1", FS1}},
         false, false, ZKR4_REFERENCE_FREERUN},
    };
    // The dual-link vector is last on purpose of the bank check below, which reads the state after
    // the loop.
    for (const Vector& v : vectors)
        Run(DEVICE_ID_WIV, v, inputs);
    EXPECT_EQ(Bank(ZKR4_CHANNEL1), 0u);  // LUT 1 on the dual-link input
}

// The HDMI output start-up: four steps, then the set-up every frame.
TEST_F(SmallModels, HDMIStartupSequence) {
    // Three device IDs share one expected sequence, so a change in timing for one of them alone
    // shows here.
    for (ZKR4DeviceID id : {DEVICE_ID_WIV, DEVICE_ID_TULQEXPRESS, DEVICE_ID_PLINQ}) {
        SCOPED_TRACE(::testing::Message() << std::hex << id);
        Open(id);
        Channel1(k1080i, kYUV, false);
        Set({{kSecondaryFormat, k1080i}, {kHDMIProtocol, 2}});
        std::map<int, uint32_t> steps;
        std::vector<int> setups;
        // Twenty frames cover the steps at 0, 5, 10 and 15 and leave four frames, 16 to 19, to
        // show that the set-up then repeats.
        for (int frame = 0; frame < 20; frame++) {
            // Recording restarts before each frame, so that a write can be attributed to the frame
            // that made it.
            simtest::StartRecord();
            Frame();
            for (const auto& w : vyxsim::RecordedRegisterWrites()) {
                // The steps and the set-up write the same register and are told apart by mask:
                // bits 24 to 27 for a step, bit 30 for the set-up. The recorded value is not
                // shifted into place, hence 12 and not 0xC000000.
                if (w.reg == 125 && w.mask == 0xF000000)
                    steps[frame] = w.value;
                // A list and not a set: two set-up writes in one frame would appear as a repeated
                // number and fail the comparison.
                if (w.reg == 125 && w.mask == 0x40000000)
                    setups.push_back(frame);
            }
        }
        EXPECT_EQ(steps, (std::map<int, uint32_t>{{0, 0}, {5, 12}, {10, 13}, {15, 12}}));
        EXPECT_EQ(setups, (std::vector<int>{16, 17, 18, 19}));
        EXPECT_EQ(services->mStartupSequenceCount, 0);
        // A power cycle starts it again.
        Set({{kPowerCycles, 1}});
        // One frame after the power cycle the count stands at 15, which is the number of frames
        // still to go until the last step.
        Frame();
        EXPECT_EQ(services->mStartupSequenceCount, 15);
    }
}

TEST_F(SmallModels, HDMIColourSpaceAndProtocol) {
    struct Case {
        // What the simulated display reports. It matters only for setting 0, which derives the
        // mode from it; the other settings are taken as given.
        uint32_t setting, downstream126;  // register 126 bits 10 (colour space) and 11 (depth)
        // The mode finally chosen, reported back to the driver. Setting 0 with bits 0x400 and
        // 0x800 resolves to 2, and with 0x400 alone to 1.
        int32_t status;
        uint32_t space, depth;
    } cases[] = {
        {4, 0, 4, 0, 1},
        {2, 0, 2, 1, 1},
        {0, 0, 4, 0, 1},            // downstream YCbCr
        {0, 0x400 | 0x800, 2, 1, 1},  // downstream RGB, 10 bit
        {0, 0x400, 1, 1, 0},          // downstream RGB, 8 bit
        {3, 0, 3, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting);
        Open(DEVICE_ID_WIV);
        // Without this the set-up would begin only after the start-up steps, and the single frame
        // below would not reach it.
        services->DisableStartupSequence();
        Channel1(k1080i, kYUV, false);
        card.hdmiStatusBits = k.downstream126;
        Set({{kHDMIColorSpace, k.setting}, {kSecondaryFormat, k1080i}});
        Frame();
        EXPECT_EQ(services->mHDMIOutColorSpaceModeStatus, k.status);
        // 9 is neither of the expected values 0 and 1, so a getter that leaves its argument
        // untouched cannot pass.
        ZKR4WIVHDMIColorSpace space = ZKR4WIVHDMIColorSpace(9);
        ZKR4HDMIBitDepth depth = ZKR4HDMIBitDepth(9);
        card.GetWIVHDMIOutColorSpace(&space);
        card.GetHDMIOutBitDepth(&depth);
        EXPECT_EQ(uint32_t(space), k.space);
        EXPECT_EQ(uint32_t(depth), k.depth);
    }
    // Protocol: 1 DVI, 2 HDMI, otherwise what the HDMI input reports.
    const struct {
        // Explicit protocols override the input: 1 gives bit 30 clear although the input reports
        // HDMI, and 2 sets it although the input does not. Only protocol 0 copies the input's bit
        // 15.
        uint32_t protocol, input15, bit30;
    } protocols[] = {{1, 1, 0}, {2, 0, 1}, {0, 1, 1}, {0, 0, 0}};
    for (const auto& p : protocols) {
        Open(DEVICE_ID_TULQEXPRESS);
        services->DisableStartupSequence();
        Channel1(k1080i, kYUV, false);
        card.hdmiStatusBits = p.input15 << 15;
        Set({{kHDMIProtocol, p.protocol}});
        // Bit 30 is preset to the opposite of the expected value, so the check below proves that
        // the frame wrote it.
        ASSERT_TRUE(card.WriteRegister(125, p.bit30 ? 0 : 1, 0x40000000, 30));
        Frame();
        EXPECT_EQ(Field(125, 0x40000000), p.bit30) << p.protocol << " " << p.input15;
    }
}

// Converter direction, SDI output standards, the DAC and the VANC bit.
TEST_F(SmallModels, ConvertersAndOutputStandards) {
    simtest::ModelDevice inputs;
    inputs.analog = k525;
    // In playback the converter runs from the channel's standard to the secondary one, and in
    // capture of a differing input from the input's standard to the channel's. Each SDI output
    // then takes the standard of the picture its select shows: in the second case select 0 gives
    // 1080 and select 1 gives 525.
    struct Case {
        const char* what;
        ZKR4DeviceID id;
        bool capture;
        Settings settings;
        ZKR4Standard converterIn, converterOut, sdi1, sdi2;
        bool sdi1ThreeG;
    } cases[] = {
        {"playback converts the channel format", DEVICE_ID_WOV_PLUS, false,
         {{kSecondaryFormat, k525}, {kSDIOut1Select, 1}, {kSDIOut2Select, 0}},
         ZKR4_STANDARD_1080, ZKR4_STANDARD_525, ZKR4_STANDARD_525, ZKR4_STANDARD_1080, false},
        {"capture of a secondary-format input converts it back", DEVICE_ID_WOV_PLUS, true,
         {{kSecondaryFormat, k525}, {kInputSelect, 1}, {kSDIOut1Select, 0}, {kSDIOut2Select, 1}},
         ZKR4_STANDARD_525, ZKR4_STANDARD_1080, ZKR4_STANDARD_1080, ZKR4_STANDARD_525, false},
        {"PelmWiv: SDI 2 follows SDI 1's select", DEVICE_ID_WIV, false,
         {{kSecondaryFormat, ZKR4_FORMAT_1080p_5994_A}, {kSDIOut1Select, 1}, {kSDIOut2Select, 0}},
         ZKR4_STANDARD_1080, ZKR4_STANDARD_1080p, ZKR4_STANDARD_1080p, ZKR4_STANDARD_1080p, true},
        {"PelmWiv capture from the analog input", DEVICE_ID_WIV, true,
         {{kSecondaryFormat, k525}, {kInputSelect, 2}, {kSDIOut1Select, 0}},
         ZKR4_STANDARD_525, ZKR4_STANDARD_1080, ZKR4_STANDARD_1080, ZKR4_STANDARD_1080, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Open(k.id, inputs);
        // The 8-bit format is needed for the VANC bit checked at the end of the loop.
        Channel1(k1080i, ZKR4_FBF_8BIT_YCBCR, k.capture);
        Set(k.settings);
        Set({{kVANCMode, 1}});
        Frame();
        const OutputStandards s = Standards();
        EXPECT_EQ(s.converterIn, k.converterIn);
        EXPECT_EQ(s.converterOut, k.converterOut);
        EXPECT_EQ(s.sdi[0], k.sdi1);
        EXPECT_EQ(s.sdi[1], k.sdi2);
        // Starts as the opposite of the expected value, so the comparison depends on the getter
        // having filled it in. The 3G state is checked for the PelmWiv only.
        bool threeG = !k.sdi1ThreeG;
        if (k.id == DEVICE_ID_WIV) {
            card.GetSDIOut3GEnable(ZKR4_CHANNEL1, &threeG);
            EXPECT_EQ(threeG, k.sdi1ThreeG);
        }
        EXPECT_EQ(Field(1, 0x80000000), 1u);  // VANC over an 8-bit frame buffer
    }
}

// The analog DAC takes the mode and standard of what the analog output
// shows, and is written only when either changes.

TEST_F(SmallModels, AnalogOutputDAC) {
    for (ZKR4DeviceID id : {DEVICE_ID_WOV_PLUS, DEVICE_ID_WIV}) {
        SCOPED_TRACE(::testing::Message() << std::hex << id);
        Open(id);
        Channel1(k1080i, kYUV, false);
        // 525 lines, type 0 with black level 0: mode 1.
        Set({{kSecondaryFormat, k525}, {kAnalogOutSelect, 1}, {kAnalogOutType, 0}, {kAnalogOutBlack, 0}});
        Frame();
        // 99 and the invalid standard differ from the expected results, so they would reveal a
        // read that did not happen.
        ZKR4WIVVideoDACMode mode = ZKR4WIVVideoDACMode(99);
        ZKR4Standard standard = ZKR4_STANDARD_INVALID;
        card.GetWIVVideoDACMode(&mode);
        card.GetWIVVideoDACStandard(&standard);
        EXPECT_EQ(uint32_t(mode), 1u);
        EXPECT_EQ(standard, ZKR4_STANDARD_525);
        // The same wish again writes nothing; a 1080-line primary gives mode 8.
        simtest::StartRecord();
        Frame();
        // The copy is needed because recording starts again below. It is the baseline: a frame
        // makes other register writes even when the DAC has nothing to change.
        const auto quiet = vyxsim::RecordedRegisterWrites();
        Set({{kAnalogOutSelect, 0}});
        simtest::StartRecord();
        Frame();
        const auto changed = vyxsim::RecordedRegisterWrites();
        // Two more writes than the quiet frame, one for the mode and one for the standard. The
        // count alone would not show what was written, so both are read back next.
        EXPECT_EQ(changed.size(), quiet.size() + 2);
        card.GetWIVVideoDACMode(&mode);
        card.GetWIVVideoDACStandard(&standard);
        EXPECT_EQ(uint32_t(mode), 8u);
        EXPECT_EQ(standard, ZKR4_STANDARD_1080);
    }
}

TEST_F(SmallModels, PanWindowOutsideCapture) {
    Open(DEVICE_ID_WIV);
    Channel1(ZKR4_FORMAT_1080psf_2K_2398, ZKR4_FBF_10BIT_RGB, false);
    // Pan mode 3 and the offsets 0x12 and 0x34 are packed into one register by the frame.
    Set({{kPanMode, 3}, {10140, 0x12}, {10141, 0x34}, {kSDIOut1Select, 0},
         {kSecondaryFormat, ZKR4_FORMAT_1080psf_2K_2398}});
    Frame();
    // The expected word is 3 << 30, 0x34 << 12 and 0x12 combined: 0xC0000000 + 0x34000 + 0x12. The
    // mask leaves bits 24 to 29 out of the comparison.
    EXPECT_EQ(Reg(15) & 0xC0FFFFFF, 0xC0034012u);
    bool twoK = true;
    card.GetSDIOut2Kx1080Enable(ZKR4_CHANNEL1, &twoK);
    EXPECT_FALSE(twoK);  // the window shows 1920 of the 2048 samples
    // Capture clears the pan fields and shows the whole raster.
    ASSERT_TRUE(card.WriteRegister(1, 1, 1, 0));
    Frame();
    // The pan settings are still in place, so it is the switch to capture that clears the fields.
    EXPECT_EQ(Reg(15) & 0xC0FFFFFF, 0u);
    // twoK is false from the check above, so true here has to be read from the card.
    card.GetSDIOut2Kx1080Enable(ZKR4_CHANNEL1, &twoK);
    EXPECT_TRUE(twoK);
}

// Automatic timing: the ADC follows the input, then rests ten frames.
TEST_F(SmallModels, AnalogInputFollowsTheLockedSignal) {
    simtest::ModelDevice inputs;
    inputs.analog = ZKR4_FORMAT_625_5000;
    Open(DEVICE_ID_WOV_PLUS, inputs);
    Channel1(k1080i, kYUV, false);
    // The channel stays at 1080i, which shows that the ADC takes its standard from the 625-line
    // signal and not from the channel.
    Set({{kSecondaryFormat, k1080i}, {kAnalogInType, 0}, {kAnalogInBlack, 1}});
    Frame();
    ADCSetting adc = ADC();
    EXPECT_EQ(adc.standard, ZKR4_STANDARD_625);
    EXPECT_EQ(adc.rate, ZKR4_FRAMERATE_2500);
    EXPECT_EQ(uint32_t(adc.type), 0u);
    EXPECT_EQ(uint32_t(adc.black), 0u);  // a 625-line signal ignores the black level
    // Setting the ADC starts the rest period. Until this count has run down, new wishes for the
    // ADC are held back.
    EXPECT_EQ(services->mADCStabilizeCount, 10);

    // A new type reaches the ADC on the 11th frame.
    Set({{kAnalogInType, 1}});
    // Read after the new type is set but before a frame runs, so it is still the old mode that the
    // next ten frames must keep.
    const ZKR4LSVideoADCMode before = services->GetVideoADCMode();
    for (int frame = 1; frame <= 10; frame++) {
        Frame();
        EXPECT_EQ(services->GetVideoADCMode(), before) << frame;
    }
    Frame();
    adc = ADC();
    EXPECT_EQ(uint32_t(adc.type), 1u);
    // The change itself starts another ten-frame rest, just as the first setting did.
    EXPECT_EQ(services->mADCStabilizeCount, 10);
}

// Without automatic timing the probe tries one mode every 11 frames.
TEST_F(SmallModels, AnalogInputLockScan) {
    // No input signal is given, so the probe never locks and has to keep cycling. Each list ends
    // by repeating its first mode to show the wrap: type 5 tries 10, then 2, then 10 again.
    struct Case {
        ZKR4DeviceID id;
        uint32_t type;
        std::vector<uint32_t> modes;
    } cases[] = {
        {DEVICE_ID_WIV, 1, {9, 12, 13, 14, 15, 16, 0, 9}},
        {DEVICE_ID_WOV_PLUS, 5, {10, 2, 10}},
        {DEVICE_ID_WOV_PLUS, 0, {11, 3, 11}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        Open(k.id);
        Channel1(k1080i, kYUV, false);
        Set({{kSecondaryFormat, k1080i}, {kAnalogInType, k.type}});
        std::vector<uint32_t> tried;
        // Eleven frames per listed mode: one that sets it and ten that hold it. Three modes take
        // 33 frames, with changes at frames 0, 11 and 22.
        for (int frame = 0; frame < int(k.modes.size()) * 11; frame++) {
            Frame();
            // Frame 0 takes this branch, so tried has an entry before the other branch calls
            // back() on it.
            if (frame % 11 == 0)
                tried.push_back(services->GetVideoADCMode());
            else
                EXPECT_EQ(services->GetVideoADCMode(), tried.back()) << frame;
        }
        // Comparing the whole list checks the order and the number of attempts as well as the
        // modes themselves.
        EXPECT_EQ(tried, k.modes);
    }
}

}  // namespace
