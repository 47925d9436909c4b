// A model's services against its simulated device: settings go into the
// driver's virtual registers, a frame runs, and the routing is read back
// from the device's crosspoint registers.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "deviceservices.h"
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

class ModelServices : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::RecordRegisterAccesses(false);
        card.Close();
    }

    // A freshly reset device of the model, with every crosspoint marked unwritten.
    void Open(ZKR4DeviceID id, simtest::ModelDevice device = {}) {
        OpenServices(card, id, device, &services);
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
};

}  // namespace servicestest
