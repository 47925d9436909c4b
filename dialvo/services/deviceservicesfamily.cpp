// Helpers the family policies share: keyer, references, pan, HDMI start-up
// and colour space, analog converters and SDI output standards.
#include "deviceservices.h"
#include "zkr4utils.h"
#include "zkr4vpid.h"

namespace {

// Mask for a register whose 32 bits are written as one value. The other writes here pass a
// narrower mask so that neighbouring bits survive.
const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kRegCh1Control = 1, kRegCh2Control = 5, kRegVidProcControl = 9, kRegMixerCoefficient = 11;
const uint32_t kRegAudControl = 24, kRegHDMIOutControl = 125, kRegHDMIInputStatus = 126;

}  // namespace

// The format is preset, so a card call that leaves its argument alone yields 10-bit YCbCr rather
// than an uninitialised value.
ZKR4FrameBufferFormat DeviceServices::FrameBufferFormat(ZKR4Channel channel) {
    ZKR4FrameBufferFormat format = ZKR4_FBF_10BIT_YCBCR;
    mCard->GetFrameBufferFormat(channel, format);
    return format;
}

// The initial values stand in for readings the card does not fill in. The format is the one before
// pan; ApplyPan can then rewrite format, standard and geometry together.
DeviceServices::Channel1State DeviceServices::ReadChannel1() {
    Channel1State s = {ZKR4_STANDARD_INVALID, ZKR4_FG_1920x1080, ZKR4_FBF_10BIT_YCBCR, ZKR4_FORMAT_UNKNOWN};
    mCard->GetStandard(s.standard, ZKR4_CHANNEL1);
    mCard->GetFrameGeometry(s.geometry, ZKR4_CHANNEL1);
    s.frameBuffer = FrameBufferFormat(ZKR4_CHANNEL1);
    s.format = Channel1VideoFormat();
    return s;
}

// Gives the format ApplyPan would choose outside capture, but without setting the pan mode or
// offsets.
ZKR4VideoFormat DeviceServices::PanTransformed(ZKR4VideoFormat format) const {
    return IsPanModeEnabled(format) ? GetPanModeTransformedFormat(format) : format;
}

// Modes 1 and 2 key frame buffer 1 and ask nothing of channel 2. Modes 3 to 5 use a separate
// graphic and count only when frame buffer 2 is RGB. With no streaming process and a default
// output mode of 0 the keyer is off whatever the mode.
bool DeviceServices::SmallKeyerOn(bool rgb2) const {
    if (mStreamingAppPID == 0 && mDefaultVideoOutMode == 0)
        return false;
    return mDSKMode == 1 || mDSKMode == 2 || ((mDSKMode >= 3 && mDSKMode <= 5) && rgb2);
}

void DeviceServices::ApplyReference(uint32_t select, ZKR4ReferenceSource input, bool testFormat,
                                    ZKR4VideoFormat format) {
    // Free run is the fallback, used when select is neither 1 nor 2, or when select 1 must test
    // the format and its rate does not fit the reference. With testFormat false, select 1 takes
    // the external reference without reading the input status.
    ZKR4ReferenceSource source = ZKR4_REFERENCE_FREERUN;
    if (select == 1)
        source = !testFormat || IsCompatibleWithReference(format) ? ZKR4_REFERENCE_EXTERNAL : ZKR4_REFERENCE_FREERUN;
    else if (select == 2)
        source = input;
    mCard->SetReference(source);
}

// Bit 31 is written both ways, so leaving VANC mode or moving to a frame buffer format that is not
// 8-bit clears it again.
void DeviceServices::SetVANCEightBit(ZKR4FrameBufferFormat fb1) {
    WriteField(kRegCh1Control, mVANCMode && Is8BitFrameBufferFormat(fb1) ? 1 : 0, 0x80000000, 31);
}

// Edits the caller's channel state in place so that later routing works on the panned picture. In
// capture, or when pan does not apply to the format, the pan settings are zeroed and the state
// stays as it was read.
void DeviceServices::ApplyPan(Channel1State* channel, ZKR4Mode mode) {
    if (!IsPanModeEnabled(channel->format) || mode == ZKR4_MODE_CAPTURE) {
        ClearPan();
        return;
    }
    SetPanMode(ZKR4PanMode(mPanMode));
    SetPanModeOffsetH(mPanModeOffsetH);
    SetPanModeOffsetV(mPanModeOffsetV);
    // The format must be replaced first, because the standard and geometry below are derived from
    // the new one.
    channel->format = GetPanModeTransformedFormat(channel->format);
    channel->standard = GetZKR4StandardFromVideoFormat(channel->format);
    channel->geometry = GetZKR4FrameGeometryFromVideoFormat(channel->format);
}

void DeviceServices::ClearPan() {
    SetPanMode(ZKR4PanMode(0));
    SetPanModeOffsetH(0);
    SetPanModeOffsetV(0);
}

// Advances the start-up by one step per call and returns true once the count is 0, so it has to be
// called repeatedly. Starting from 16, sixteen calls return false and the seventeenth returns
// true.
bool DeviceServices::StepHDMIStartup() {
    const int32_t count = mStartupSequenceCount;
    // Four points of the countdown write bits 24 to 27: 0 at 16, 12 at 11, 13 at 6 and 12 at 1.
    // Between them the field keeps its last value.
    if (count == 16 || count == 11 || count == 6 || count == 1)
        WriteField(kRegHDMIOutControl, count == 16 ? 0 : count == 6 ? 13 : 12, 0xF000000, 24);
    if (count > 0) {
        mStartupSequenceCount = count - 1;
        return false;
    }
    return true;
}

void DeviceServices::SetHDMIColorSpaceAndProtocol() {
    CZKR4Card& c = *mCard;
    // The status begins as a copy of the request. Automatic mode 0 replaces it below with the mode
    // it settled on: 4, 2 or 1.
    mHDMIOutColorSpaceModeStatus = int32_t(mHDMIOutColorSpaceModeCtrl);
    // Space 1 with depth 0 serves the modes that have no case, and automatic mode when the
    // downstream space is not 0 and its depth is not 1.
    uint32_t space = 1, depth = 0;
    switch (mHDMIOutColorSpaceModeCtrl) {
    case 4: space = 0; depth = 1; break;
    case 2: space = 1; depth = 1; break;
    case 0: {
        // If the card fills in neither value, these presets lead to status 4, space 0 and depth 1.
        ZKR4WIVHDMIColorSpace downstream = ZKR4WIVHDMIColorSpace(0);
        ZKR4HDMIBitDepth downstreamDepth = ZKR4HDMIBitDepth(1);
        c.GetHDMIOutDownstreamColorSpace(&downstream);
        c.GetHDMIOutDownstreamBitDepth(&downstreamDepth);
        if (downstream == 0) {
            mHDMIOutColorSpaceModeStatus = 4;
            space = 0;
            depth = 1;
        } else if (downstreamDepth == 1) {
            mHDMIOutColorSpaceModeStatus = 2;
            depth = 1;
        } else {
            mHDMIOutColorSpaceModeStatus = 1;
        }
        break;
    }
    default: break;
    }
    c.SetWIVHDMIOutColorSpace(ZKR4WIVHDMIColorSpace(space));
    c.SetHDMIOutBitDepth(ZKR4HDMIBitDepth(depth));

    // Setting 2 forces protocol 1, setting 1 forces 0, and other settings follow bit 15 of the
    // input status register, with 0 if that read fails. The result goes to bit 30, clear of the
    // start-up field in bits 24 to 27 of the same register.
    uint32_t protocol = 0;
    if (mHDMIOutProtocol == 2)
        protocol = 1;
    else if (mHDMIOutProtocol != 1 && !c.ReadRegister(kRegHDMIInputStatus, &protocol, 0x8000, 15))
        protocol = 0;
    WriteField(kRegHDMIOutControl, protocol, 0x40000000, 30);
}

// Select 1 sends the secondary format's standard and rate, select 0 those passed in. Another value
// leaves the HDMI output as it was last set.
void DeviceServices::SetHDMIOutVideoBySelect(ZKR4Standard standard, ZKR4FrameRate rate) {
    const ZKR4VideoFormat sec = ZKR4VideoFormat(mSecondaryFormatSelect);
    if (mHDMIOutputSelect == 1) {
        mCard->SetHDMIOutVideoStandard(GetZKR4StandardFromVideoFormat(sec));
        mCard->SetHDMIOutVideoFPS(GetZKR4FrameRateFromVideoFormat(sec));
    } else if (mHDMIOutputSelect == 0) {
        mCard->SetHDMIOutVideoStandard(standard);
        mCard->SetHDMIOutVideoFPS(rate);
    }
}

void DeviceServices::UpdateWIVVideoDAC(ZKR4VideoFormat format, ZKR4Standard standard, bool followSelect) {
    CZKR4Card& c = *mCard;
    if (followSelect && mAnalogOutputSelect == 1) {
        format = ZKR4VideoFormat(mSecondaryFormatSelect);
        // Derived again from the secondary format, so the standard cannot disagree with the format
        // that chooses the DAC mode below.
        standard = GetZKR4StandardFromVideoFormat(format);
    }
    // GetWIVVideoDACMode returns numbers from 0 to 12, so this -1 forces a write if the card
    // supplies no reading. Otherwise mode and standard are written only when they differ from what
    // the card holds.
    ZKR4WIVVideoDACMode current = ZKR4WIVVideoDACMode(-1);
    ZKR4Standard currentStandard = ZKR4_STANDARD_INVALID;
    c.GetWIVVideoDACMode(&current);
    c.GetWIVVideoDACStandard(&currentStandard);
    const uint32_t mode = GetWIVVideoDACMode(format, ZKR4AnalogType(mAnalogOutputType),
                                             ZKR4AnalogBlackLevel(mAnalogOutBlackLevel));
    if (uint32_t(current) != mode)
        c.SetWIVVideoDACMode(ZKR4WIVVideoDACMode(mode));
    if (currentStandard != standard)
        c.SetWIVVideoDACStandard(standard);
}

// Retunes the converter to the signal the card reports. A write sets the count to 10, so the next
// ten calls only count down and the eleventh compares again, which gives the converter time to
// settle.
void DeviceServices::FollowAnalogInput() {
    if (mADCStabilizeCount != 0) {
        mADCStabilizeCount--;
        return;
    }
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    // No row of the mode table uses -1, so a register mode that GetADCRegisters cannot decode
    // shows up as a difference and is rewritten.
    ZKR4AnalogType type = ZKR4AnalogType(-1);
    ZKR4AnalogBlackLevel level = ZKR4AnalogBlackLevel(-1);
    ZKR4FrameRate rate = ZKR4_FRAMERATE_UNKNOWN;
    GetADCRegisters(&standard, &type, &level, &rate);
    const ZKR4Standard aStd = GetAnalogInputVideoStandard();
    const ZKR4FrameRate aRate = GetAnalogInputVideoFrameRate();
    // A 625-line signal never uses the black-level setting.
    const uint32_t aBlack =
        GetZKR4VideoFormat(aRate, aStd, false, 0, false) == ZKR4_FORMAT_625_5000 ? 0 : mAnalogInBlackLevel;
    if (aStd != standard || aRate != rate || mAnalogInputType != uint32_t(type) || aBlack != uint32_t(level)) {
        mADCStabilizeCount = 10;
        SetADCRegisters(aStd, ZKR4AnalogType(mAnalogInputType), ZKR4AnalogBlackLevel(aBlack), aRate);
    }
}

// With autotiming the card reports the signal and FollowAnalogInput copies it to the converter.
// Without it, modes are tried in turn with ten calls skipped between tries. Both paths share
// mADCStabilizeCount.
void DeviceServices::ProbeAnalogInput() {
    if (mCard->GetAnalogInputAutotimed()) {
        FollowAnalogInput();
        return;
    }
    if (mADCStabilizeCount != 0) {
        mADCStabilizeCount--;
        return;
    }
    mADCStabilizeCount = 10;
    uint32_t mode = 0;
    // These two types have a 525-line and a 625-line mode. From scan state 0, type 5 tries mode 10
    // and then 2, while type 0 tries 11 and then 3. The numbers are rows of the mode table.
    if (mAnalogInputType == 5 || mAnalogInputType == 0) {
        // Two line counts of the type, in turn.
        const bool second = (mADCLockScanTestFormat & 1) != 0;
        mode = mAnalogInputType == 5 ? (second ? 2 : 10) : (second ? 3 : 11);
        mADCLockScanTestFormat = second ? 0 : 1;
    } else {
        static const uint32_t kScan[7] = {0, 9, 12, 13, 14, 15, 16};
        // The index advances before it is used: from 0 the next mode is 9, and mode 0 comes after
        // 16, when 6 + 1 wraps to 0. The modulo must match the length of kScan.
        mADCLockScanTestFormat = (mADCLockScanTestFormat + 1) % 7;
        mode = kScan[mADCLockScanTestFormat];
    }
    SetVideoADCMode(ZKR4LSVideoADCMode(mode));
}

// Forward converts the given format to the secondary one, and reverse goes the other way. When
// deinterlace or rates is false, the matching card settings are left untouched.
void DeviceServices::SetConverterDirection(bool reverse, ZKR4VideoFormat format, ZKR4Standard standard,
                                           bool deinterlace, bool rates) {
    CZKR4Card& c = *mCard;
    const ZKR4VideoFormat secondary = ZKR4VideoFormat(mSecondaryFormatSelect);
    const ZKR4Standard secStd = GetZKR4StandardFromVideoFormat(secondary);
    // Source and target must be in the true order here, because the pulldown and deinterlace tests
    // match one direction only.
    const ZKR4VideoFormat from = reverse ? secondary : format;
    const ZKR4VideoFormat to = reverse ? format : secondary;
    c.SetConverterPulldown(IsPulldownConverterMode(from, to) ? 1 : 0);
    if (deinterlace)
        c.SetDeinterlaceMode(IsDeinterlacedMode(from, to) ? 1 : 0);
    const ZKR4FrameRate rate = GetZKR4FrameRateFromVideoFormat(format);
    const ZKR4FrameRate secRate = GetZKR4FrameRateFromVideoFormat(secondary);
    c.SetConverterOutStandard(reverse ? standard : secStd);
    if (rates)
        c.SetConverterOutRate(reverse ? rate : secRate);
    c.SetConverterInStandard(reverse ? secStd : standard);
    if (rates)
        c.SetConverterInRate(reverse ? secRate : rate);
}

void DeviceServices::SetSDIOutputFormat(ZKR4Channel channel, bool secondary, ZKR4FrameGeometry geometry,
                                        ZKR4Standard standard) {
    // The secondary format replaces geometry and standard together, so both arguments are ignored
    // in that case.
    if (secondary) {
        const ZKR4VideoFormat sec = ZKR4VideoFormat(mSecondaryFormatSelect);
        geometry = GetZKR4FrameGeometryFromVideoFormat(sec);
        standard = GetZKR4StandardFromVideoFormat(sec);
    }
    SetSDIOutputGeometryStandard(channel, geometry, standard);
}

void DeviceServices::SetSDIOutputGeometryStandard(ZKR4Channel channel, ZKR4FrameGeometry geometry,
                                                  ZKR4Standard standard) {
    // Written for other geometries too, so that leaving a 2048x1080 picture switches the 2K
    // setting off again.
    mCard->SetSDIOut2Kx1080Enable(channel, geometry == ZKR4_FG_2048x1080);
    mCard->SetSDIOutputStandard(channel, standard);
}

// mDSKMode picks both mixer layers. Modes 1 and 2 put frame buffer 1 in front, and 3 to 5 the
// graphic. Live input lies behind in modes 2 and 4, frame buffer 1 in the others. A null graphic
// or input leaves its crosspoints as they were. Pass the result to ApplyKeyerChannels, which acts
// on the channel and audio flags.
DeviceServices::KeyerRouting DeviceServices::RouteSmallKeyer(GeneralFrameFormat gff, bool rgb1, bool keyerOn,
                                                             const ZKR4CrosspointID* graphic,
                                                             const ZKR4CrosspointID* input, bool graphicKeyed) {
    CZKR4Card& c = *mCard;
    KeyerRouting k;
    // Clears the register except bits 11 and 12 before the early return, so a keyer that is turned
    // off keeps no key or mixer bits from an earlier mode.
    WriteField(kRegVidProcControl, 0, 0xFFFFE7FF, 0);
    if (!keyerOn)
        return k;
    // The frame buffer as foreground, with a key of its own only when RGB.
    ZKR4CrosspointID fb1Video = ZKR4_XptFrameBuffer1YUV, fb1Key = ZKR4_XptFrameBuffer1YUV;
    if (rgb1) {
        fb1Video = ZKR4_XptCSC1VidYUV;
        fb1Key = ZKR4_XptCSC1KeyYUV;
    } else if (gff == FORMAT_COMPRESSED) {
        fb1Video = fb1Key = ZKR4_XptCompressionModule;
    }
    const uint32_t mode = mDSKMode;
    const bool frameBufferForeground = mode == 1 || mode == 2;
    if (frameBufferForeground) {
        c.SetXptMixerFGVidInputSelect(fb1Video);
        c.SetXptMixerFGKeyInputSelect(fb1Key);
    } else if (graphic) {
        // The array must hold two crosspoints, video first and key second.
        c.SetXptMixerFGVidInputSelect(graphic[0]);
        c.SetXptMixerFGKeyInputSelect(graphic[1]);
    }
    k.live = mode == 2 || mode == 4;
    if (k.live) {
        if (input) {
            c.SetXptMixerBGVidInputSelect(*input);
            c.SetXptMixerBGKeyInputSelect(*input);
        }
    } else if (mode == 5) {
        c.SetXptMixerBGVidInputSelect(gff == FORMAT_COMPRESSED ? ZKR4_XptCompressionModule : fb1Video);
        c.SetXptMixerBGKeyInputSelect(gff == FORMAT_COMPRESSED ? ZKR4_XptCompressionModule : fb1Key);
    } else {
        c.SetXptMixerBGVidInputSelect(ZKR4_XptFrameBuffer1YUV);
        c.SetXptMixerBGKeyInputSelect(ZKR4_XptFrameBuffer1YUV);
    }
    if (mode == 1 || mode == 3)
        WriteField(kRegVidProcControl, 1, 0x80000, 19);
    // Mode 5 disables neither channel; it puts the graphic over frame buffer 1 with both still
    // running.
    k.channel1Disabled = mode == 3 || mode == 4;
    k.channel2Disabled = mode == 1 || mode == 2;
    k.audio = k.live && mDSKAudioMode == 1;

    const bool ownKey = frameBufferForeground ? rgb1 : graphicKeyed;
    // A foreground without its own key gets 0. In mode 1 a YCbCr frame buffer therefore gives 0,
    // while an RGB one gives 1 if mDSKForegroundMode is 1 and otherwise 2.
    const uint32_t keyControl = !ownKey ? 0 : mDSKForegroundMode == 1 ? 1 : 2;
    WriteField(kRegVidProcControl, keyControl, 0x300000, 20);
    WriteField(kRegVidProcControl, 1, 0x3000000, 24);
    // The coefficient runs opposite to the fade: fade 0 writes 0x10000 and fade 0x4000 writes
    // 0xC000.
    WriteField(kRegMixerCoefficient, 0x10000 - mDSKForegroundFade, kAll, 0);
    return k;
}

// False is written as well as true, so a channel disabled by an earlier keyer mode comes back.
// bothChannels overrides the keyer's choice, but not its audio bit.
void DeviceServices::ApplyKeyerChannels(const KeyerRouting& keyer, bool bothChannels) {
    WriteField(kRegAudControl, keyer.audio ? 1 : 0, 0x8, 3);
    SetChannelDisabled(kRegCh1Control, bothChannels ? false : keyer.channel1Disabled);
    SetChannelDisabled(kRegCh2Control, bothChannels ? false : keyer.channel2Disabled);
}

// The 3Gb setting follows the two-link case alone. 3G itself is also switched on for a single link
// when IsVideoFormatA accepts the format.
void DeviceServices::SetSDIOut3G(ZKR4Channel channel, bool twoLinks, ZKR4VideoFormat format) {
    mCard->SetSDIOut3GEnable(channel, twoLinks || IsVideoFormatA(format));
    mCard->SetSDIOut3GbEnable(channel, twoLinks);
}

bool DeviceServices::SDIOutControlBit27(ZKR4Mode mode) const {
    if (mode != ZKR4_MODE_CAPTURE)
        return true;
    // True when exactly one condition holds. Output select 2 with input select 5 gives false, as
    // does neither of them; output select 2 with another input gives true.
    return (mSDIOutput1Select == 2) != (mInputSelect == 5);
}

// Works in two passes: bit 27 is settled in every listed register before bit 26 is set in the
// first. Merging the loops would change that order.
void DeviceServices::WriteSDIOutControls(std::initializer_list<uint32_t> registers, bool bit27) {
    for (uint32_t reg : registers)
        WriteField(reg, bit27 ? 1 : 0, 0x8000000, 27);
    for (uint32_t reg : registers)
        WriteField(reg, 1, 0x4000000, 26);
}

void DeviceServices::EnableSDIOutVPIDs(std::initializer_list<uint32_t> registers) {
    for (uint32_t reg : registers)
        WriteField(reg, 1, 0x80, 7);
}

// Writes bit 24 for the first channels in the table, so a count of 2 reaches registers 1 and 5. A
// count above 4 stops at the table's end.
void DeviceServices::SetChannelRangeBits(int channels) {
    static const uint32_t kControls[4] = {kRegCh1Control, kRegCh2Control, 257, 260};
    const uint32_t on = mRGB10Range != 0 || mSDIOutput1Select == 2 ? 1 : 0;
    for (int n = 0; n < channels && n < 4; n++)
        WriteField(kControls[n], on, 0x1000000, 24);
}

uint32_t DeviceServices::LinkVPID(ZKR4VideoFormat format, bool aspect16x9, bool dualLink, bool levelB,
                                  uint32_t channel) {
    // Starts at 0 so that the result is defined even if the helper writes nothing.
    uint32_t vpid = 0;
    CZKR4VPID::SetVPIDData(&vpid, format, false, aspect16x9, dualLink, false, levelB, channel);
    return vpid;
}

// Reads the card once so that the routing steps decide from the same values. The order matters:
// the keyer test needs rgb2, and the two-link test uses the format after pan.
DeviceServices::PlaybackTerms DeviceServices::ReadPlaybackTerms(GeneralFrameFormat gff) {
    PlaybackTerms t;
    t.vf = PanTransformed(Channel1VideoFormat());
    t.fb1 = FrameBufferFormat(ZKR4_CHANNEL1);
    t.rgb1 = IsFrameBufferFormatRGB(t.fb1);
    t.rgb2 = IsFrameBufferFormatRGB(FrameBufferFormat(ZKR4_CHANNEL2));
    t.keyer = SmallKeyerOn(t.rgb2);
    t.two = IsVideoFormatB(t.vf) || mSDIOutput1Select == 4;
    t.rgbFrame = gff == FORMAT_RGB;
    t.compressed = gff == FORMAT_COMPRESSED;
    return t;
}

// The order of LUT 1 and the first colour space converter depends on the source. RGB runs from
// frame buffer to LUT to converter, while YCbCr or compressed video enters the converter first and
// then the LUT. Both crosspoints test rgbPath; if they disagreed, the two units could feed each
// other.
void DeviceServices::RouteConverterChain(const PlaybackTerms& t) {
    CZKR4Card& c = *mCard;
    const ZKR4CrosspointID frame = t.rgbFrame     ? ZKR4_XptCSC1VidYUV
                                   : t.compressed ? ZKR4_XptCompressionModule
                                                  : ZKR4_XptFrameBuffer1YUV;
    c.SetXptCompressionModInputSelect(ZKR4_XptFrameBuffer1YUV);
    c.SetXptConversionModInputSelect(t.keyer ? ZKR4_XptMixerVidYUV : frame);
    const bool rgbPath = t.keyer || t.rgbFrame;
    c.SetXptColorSpaceConverterInputSelect(rgbPath ? ZKR4_XptLUT1RGB
                                           : t.compressed ? ZKR4_XptCompressionModule
                                                          : ZKR4_XptFrameBuffer1YUV);
    c.SetXptCSC2VidInputSelect(t.rgb2 ? ZKR4_XptLUT2RGB : ZKR4_XptFrameBuffer2YUV);
    // The range-converting bank for dual-link RGB from a full-range frame buffer.
    const uint32_t r = mSDIOutput1Select == 2 && mRGB10Range == 0 ? 1 : 0;
    c.SetXptLUTInputSelect(rgbPath ? ZKR4_XptFrameBuffer1RGB : ZKR4_XptCSC1VidRGB);
    // When the converter feeds LUT 1 the bank is fixed at 1. On the RGB path r decides: 1 for
    // output select 2 with mRGB10Range 0, otherwise 0. LUT 2 takes no account of r.
    c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, rgbPath ? r : 1);
    c.SetXptXptLUT2InputSelect(t.rgb2 ? ZKR4_XptFrameBuffer2RGB : ZKR4_XptCSC2VidRGB);
    c.SetColorCorrectionOutputBank(ZKR4_CHANNEL2, t.rgb2 ? 0 : 1);
}

// The first match wins for frame buffer 1: two links, then compression, then RGB, then keepInput,
// and the converted source last. Without two links, frame buffer 2 is fed black and channel 2 is
// disabled.
bool DeviceServices::RouteCaptureFrameBuffers(GeneralFrameFormat gff, bool two, ZKR4CrosspointID in,
                                              ZKR4CrosspointID in2, ZKR4CrosspointID rgbSource, bool keepInput,
                                              ZKR4CrosspointID converted) {
    ZKR4CrosspointID fb1 = in;
    if (two)
        fb1 = in;
    else if (gff == FORMAT_COMPRESSED)
        fb1 = ZKR4_XptCompressionModule;
    else if (gff == FORMAT_RGB)
        fb1 = rgbSource;
    else if (!keepInput)
        fb1 = converted;
    mCard->SetXptFrameBuffer1InputSelect(fb1);
    mCard->SetXptFrameBuffer2InputSelect(two ? in2 : ZKR4_XptBlack);
    SetChannelDisabled(kRegCh1Control, false);
    SetChannelDisabled(kRegCh2Control, !two);
    // Tests the chosen crosspoint rather than the branch taken, so it is also true when the caller
    // passed the conversion module as the input or RGB source.
    return fb1 == ZKR4_XptConversionModule;
}

// Compares with channel 1's format before pan. With iso set, a secondary format that IsSDPair
// accepts counts as different even when the two are equal.
bool DeviceServices::SecondaryDiffers(bool iso) {
    ZKR4VideoFormat now = ZKR4_FORMAT_UNKNOWN;
    mCard->GetVideoFormat(now, ZKR4_CHANNEL1);
    const ZKR4VideoFormat sec = ZKR4VideoFormat(mSecondaryFormatSelect);
    return sec != now || (iso && IsSDPair(sec));
}
