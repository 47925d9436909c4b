// A model's services against its simulated device: settings go into the
// driver's virtual registers, a frame runs, and the routing is read back
// from the device's crosspoint registers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "deviceservices.h"
#include "zkr4devicefeatures.h"
#include "servicestrace.h"
#include "simregs.h"

namespace servicestest {

const uint32_t kAll = 0xFFFFFFFF;
// A crosspoint value no policy routes: a select still holding it was not written.
const uint32_t kUnwritten = 0xEE;

// Settings by their virtual register.
enum Setting : uint32_t {
    kInputSelect = 10020,
    kSecondaryFormat = 10021,
    kSDIOut1Select = 10022,
    kSDIOut2Select = 10023,
    kAnalogOutSelect = 10024,
    kAnalogOutType = 10025,
    kAnalogOutBlack = 10026,
    kColorSpaceMode = 10042,
    kGammaMode = 10043,
    kLUTType = 10044,
    kRGB10Range = 10045,
    kDisplayReference = 10120,
    kVANCMode = 10121,
    kTransportType = 10122,
    kDSKMode = 10123,
    kIsoConvert = 10124,
    kDSKAudio = 10125,
    kDSKForegroundMode = 10126,
    kDSKFade = 10127,
    kCaptureReference = 10128,
    kPanMode = 10129,
    kDualChannelCapture = 10130,
    kSDIOut1RGBRange = 10131,
    kSDIIn1FormatSelect = 10132,
    kSDIIn2FormatSelect = 10133,
    kSDIIn1RGBRange = 10134,
    kAnalogInBlack = 10142,
    kAnalogInType = 10143,
    kHDMIColorSpace = 10144,
    kHDMIProtocol = 10145,
    kHDMIStereoSelect = 10146,
    kSDIOut3Select = 10264,
    kSDIOut4Select = 10265,
    kHDMIOutSelect = 10266,
    kDefaultOutMode = 10272,
    kSDIOut5Select = 10274,
    kPowerCycles = 10366,
};

using Settings = std::map<uint32_t, uint32_t>;

// Short names of the crosspoint sources, formats and frame buffers the
// routing tables use.
namespace xpt {
const uint32_t B = ZKR4_XptBlack, FB1 = ZKR4_XptFrameBuffer1YUV, FB2 = ZKR4_XptFrameBuffer2YUV;
const uint32_t FB3 = ZKR4_XptFrameBuffer3YUV, FB4 = ZKR4_XptFrameBuffer4YUV;
const uint32_t FB1RGB = ZKR4_XptFrameBuffer1RGB, FB2RGB = ZKR4_XptFrameBuffer2RGB;
const uint32_t FB3RGB = ZKR4_XptFrameBuffer3RGB, FB4RGB = ZKR4_XptFrameBuffer4RGB;
const uint32_t CSC1 = ZKR4_XptCSC1VidYUV, CSC1Key = ZKR4_XptCSC1KeyYUV, CSC1RGB = ZKR4_XptCSC1VidRGB;
const uint32_t CSC2 = ZKR4_XptCSC2VidYUV, CSC2Key = ZKR4_XptCSC2KeyYUV, CSC2RGB = ZKR4_XptCSC2VidRGB;
const uint32_t CSC3 = ZKR4_XptCSC3VidYUV, CSC3RGB = ZKR4_XptCSC3VidRGB;
const uint32_t CSC4 = ZKR4_XptCSC4VidYUV, CSC4RGB = ZKR4_XptCSC4VidRGB;
const uint32_t LUT1 = ZKR4_XptLUT1RGB, LUT2 = ZKR4_XptLUT2RGB, LUT3 = ZKR4_XptLUT3Out, LUT4 = ZKR4_XptLUT4Out;
const uint32_t Comp = ZKR4_XptCompressionModule, Conv = ZKR4_XptConversionModule;
const uint32_t Mix = ZKR4_XptMixerVidYUV, MixKey = ZKR4_XptMixerKeyYUV;
const uint32_t In1 = ZKR4_XptSDIIn1, In2 = ZKR4_XptSDIIn2, In3 = ZKR4_XptSDIIn3, In4 = ZKR4_XptSDIIn4;
const uint32_t In1DS2 = ZKR4_XptSDIIn1DS2, In2DS2 = ZKR4_XptSDIIn2DS2;
const uint32_t DLIn = ZKR4_XptDuallinkIn, DLIn2 = ZKR4_XptDuallinkIn2, DLIn3 = ZKR4_XptDuallinkIn3;
const uint32_t DLIn4 = ZKR4_XptDuallinkIn4;
const uint32_t DLOut = ZKR4_XptDuallinkOut, DLOutDS2 = ZKR4_XptDuallinkOutDS2;
const uint32_t U = kUnwritten;

const ZKR4VideoFormat k1080i = ZKR4_FORMAT_1080i_5994, k720p = ZKR4_FORMAT_720p_5994, k525 = ZKR4_FORMAT_525_5994;
const ZKR4VideoFormat k1080pB = ZKR4_FORMAT_1080p_5994_B, k1080pA = ZKR4_FORMAT_1080p_5000_A;
const ZKR4FrameBufferFormat kYUV = ZKR4_FBF_10BIT_YCBCR, kRGB = ZKR4_FBF_ARGB, kDV = ZKR4_FBF_8BIT_DVCPRO;
}  // namespace xpt

// A device whose SDI inputs carry the formats given.
inline simtest::ModelDevice SDIInputs(std::vector<uint32_t> formats) {
    simtest::ModelDevice d;
    d.sdiInputs = std::move(formats);
    return d;
}

// The HDMI input status register with the bits of the downstream display
// (colour space bit 10, depth bit 11) and the input's protocol bit 15,
// which the simulated receiver does not report.
class SinkCard : public CZKR4Card {
public:
    using CZKR4Card::ReadRegister;
    bool ReadRegister(uint32_t reg, uint32_t* value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) override {
        if (reg != 126 || hdmiStatusBits == kNoSink)
            return CZKR4Card::ReadRegister(reg, value, mask, shift);
        uint32_t whole = 0;
        if (!value || !CZKR4Card::ReadRegister(reg, &whole, 0xFFFFFFFF, 0))
            return false;
        whole = (whole & ~0x8C00u) | hdmiStatusBits;
        *value = (whole & mask) >> shift;
        return true;
    }
    static const uint32_t kNoSink = 0xFFFFFFFF;
    uint32_t hdmiStatusBits = kNoSink;
};
using Routing = std::map<std::string, uint32_t>;

// A freshly reset device of the model on the card, and a new services
// object of the model's policy on it.
inline void OpenServices(CZKR4Card& card, ZKR4DeviceID id, simtest::ModelDevice device,
                         std::unique_ptr<DeviceServices>* services) {
    card.Close();
    device.deviceID = id;
    ASSERT_TRUE(simtest::OpenModel(card, device));
    ASSERT_TRUE(vyxsim::ResetDeviceRegisters(simtest::SerialOf(id)));
    services->reset(DeviceServices::CreateDeviceServices(id));
    (*services)->mCard = &card;
}

// The analog input mode in effect, as the ADC registers describe it.
struct ADCSetting {
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    ZKR4AnalogType type = ZKR4AnalogType(99);
    ZKR4AnalogBlackLevel black = ZKR4AnalogBlackLevel(99);
    ZKR4FrameRate rate = ZKR4_FRAMERATE_UNKNOWN;
};

// The converter's standards and those of SDI outputs 1-5.
struct OutputStandards {
    ZKR4Standard converterIn = ZKR4_STANDARD_INVALID, converterOut = ZKR4_STANDARD_INVALID;
    ZKR4Standard sdi[5] = {ZKR4_STANDARD_INVALID, ZKR4_STANDARD_INVALID, ZKR4_STANDARD_INVALID,
                           ZKR4_STANDARD_INVALID, ZKR4_STANDARD_INVALID};
};

// One driver state and what a frame leaves in the device.
struct RoutingVector {
    const char* what;
    ZKR4VideoFormat format;
    ZKR4FrameBufferFormat fb1, fb2;
    Settings settings;
    Routing routing;
    std::vector<bool> disabled;  // channels 1, 2, ... as far as given
    ZKR4ReferenceSource reference;
};

class ModelServices : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::RecordRegisterAccesses(false);
        card.Close();
    }

    // A freshly reset device of the model, with every crosspoint marked unwritten.
    void Open(ZKR4DeviceID id, simtest::ModelDevice device = {}) {
        OpenServices(card, id, device, &services);
        if (makeServices) {
            services.reset(makeServices());
            services->mCard = &card;
        }
        for (const auto& lane : Lanes())
            ASSERT_TRUE(card.WriteRegister(lane.second.reg, kUnwritten, 0xFFu << lane.second.shift, lane.second.shift));
        Set({{10100, 0}, {10270, 1}, {kCaptureReference, 0}});
    }

    void Set(const Settings& values) {
        for (const auto& v : values)
            ASSERT_TRUE(card.WriteRegister(v.first, v.second, kAll, 0));
    }

    // Channel 1's format, frame buffer and mode; frame buffer 2's format.
    void Channel1(ZKR4VideoFormat format, ZKR4FrameBufferFormat fbf, bool capture,
                  ZKR4FrameBufferFormat fb2 = ZKR4_FBF_10BIT_YCBCR) {
        ASSERT_TRUE(card.SetVideoFormat(format));
        ASSERT_TRUE(card.SetFrameBufferFormat(ZKR4_CHANNEL1, fbf, true));
        ASSERT_TRUE(card.SetFrameBufferFormat(ZKR4_CHANNEL2, fb2, true));
        ASSERT_TRUE(card.WriteRegister(1, capture ? 1 : 0, 1, 0));
    }

    void Frame() { services->SetDeviceEveryFrameRegs(); }

    // One frame of the vector on a fresh device, its register writes kept.
    // A frame-buffer format the model's table does not offer drives the
    // model's routing for that format's class directly.
    void RunVector(ZKR4DeviceID id, const RoutingVector& v, bool capture, simtest::ModelDevice device = {}) {
        SCOPED_TRACE(v.what);
        Open(id, device);
        Channel1(v.format, v.fb1, capture, v.fb2);
        Set(v.settings);
        simtest::StartRecord();
        if (!ZKR4DeviceCanDoFrameBufferFormat(id, v.fb1)) {
            const GeneralFrameFormat gff = DeviceServices::GetGeneralFrameFormat(v.fb1, 1);
            services->ReadDriverState();
            services->UpdateAutoState();
            if (capture)
                services->SetDeviceXPointCapture(gff);
            else
                services->SetDeviceXPointPlayback(gff);
        } else {
            Frame();
        }
        writes.clear();
        for (const auto& w : simtest::Writes())
            writes.insert({w.reg, w.value, w.mask});
        ExpectRouting(v.routing);
        const uint32_t controls[4] = {1, 5, 257, 260};
        for (size_t n = 0; n < v.disabled.size() && n < 4; n++)
            EXPECT_EQ(Field(controls[n], 0x80), v.disabled[n] ? 1u : 0u) << "channel " << n + 1;
        EXPECT_EQ(Reference(), v.reference);
    }

    uint32_t Reg(uint32_t reg) { return simtest::RegisterValue(card, reg); }
    uint32_t Field(uint32_t reg, uint32_t mask) {
        uint32_t shift = 0;
        while (!((mask >> shift) & 1))
            shift++;
        return (Reg(reg) & mask) >> shift;
    }
    uint32_t Xpt(const std::string& lane) {
        const Lane& l = Lanes().at(lane);
        return (Reg(l.reg) >> l.shift) & 0xFF;
    }
    // Every named select holds its expected source.
    void ExpectRouting(const Routing& expected) {
        for (const auto& e : expected)
            EXPECT_EQ(Xpt(e.first), e.second) << e.first;
    }
    uint32_t Bank(ZKR4Channel channel) {
        uint32_t bank = 99;
        card.GetColorCorrectionOutputBank(channel, &bank);
        return bank;
    }
    OutputStandards Standards() {
        OutputStandards s;
        card.GetConverterInStandard(&s.converterIn);
        card.GetConverterOutStandard(&s.converterOut);
        for (int n = 0; n < 5; n++)
            card.GetSDIOutputStandard(ZKR4Channel(n), s.sdi[n]);
        return s;
    }
    ADCSetting ADC() {
        ADCSetting a;
        services->GetADCRegisters(&a.standard, &a.type, &a.black, &a.rate);
        return a;
    }
    ZKR4ReferenceSource Reference() {
        ZKR4ReferenceSource source = ZKR4_REFERENCE_INVALID;
        card.GetReference(&source);
        return source;
    }

    SinkCard card;
    std::unique_ptr<DeviceServices> services;
    // A policy the owner constructs itself, in place of the factory's.
    DeviceServices* (*makeServices)() = nullptr;
    std::set<std::array<uint32_t, 3>> writes;  // register, value, mask of the last vector
};

}  // namespace servicestest
