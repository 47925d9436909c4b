// The Pelm3: two SDI outputs fed through two frame synchronisers, an
// analog output, the downstream keyer and the format converter; no 3 Gb/s
// and no HDMI. The factory leaves the model to the shared policy; the
// owner constructs this one directly.
#include "familyservices.h"
#include "zkr4utils.h"
#include "zkr4vpid.h"

namespace {

const ZKR4CrosspointID kBlack = ZKR4_XptBlack;
const uint32_t kRegCh1Control = 1, kRegCh2Control = 5, kRegSDIOut1Control = 129, kRegSDIOut2Control = 130;
const uint32_t kRegSDIOut1VPIDA = 234, kRegSDIOut1VPIDB = 235;

ZKR4ReferenceSource InputReference(uint32_t select) {
    return select == 1 ? ZKR4_REFERENCE_INPUT2 : ZKR4_REFERENCE_INPUT1;
}

}  // namespace

void Pelm3Services::SetDeviceXPointPlayback(GeneralFrameFormat gff) {
    CZKR4Card& c = *mCard;
    PlaybackTerms t = ReadPlaybackTerms(gff);
    const ZKR4VideoFormat fmt = t.vf;
    const bool keyer = t.keyer, dual = t.two, rgbFrame = t.rgbFrame, compressed = t.compressed;
    if (dual) {
        c.SetFrameBufferFormat(ZKR4_CHANNEL2, t.fb1, true);
        c.SetMode(ZKR4_CHANNEL2, ZKR4_MODE_DISPLAY, true);
        t.rgb2 = t.rgb1;
    }
    RouteConverterChain(t);
    c.SetXptDuallinkOutInputSelect(ZKR4_XptFrameSync2RGB);

    // The two frame synchronisers carry the primary and the second picture.
    ZKR4CrosspointID sync1 = rgbFrame     ? ZKR4_XptCSC1VidYUV
                             : compressed ? ZKR4_XptCompressionModule
                                          : ZKR4_XptFrameBuffer1YUV;
    ZKR4CrosspointID sync2 = ZKR4_XptLUT1RGB;
    if (dual) {
        sync1 = rgbFrame ? ZKR4_XptCSC1VidYUV : ZKR4_XptFrameBuffer1YUV;
        sync2 = rgbFrame ? ZKR4_XptCSC2VidYUV : ZKR4_XptFrameBuffer2YUV;
    } else if (keyer) {
        sync1 = ZKR4_XptMixerVidYUV;
        sync2 = ZKR4_XptMixerKeyYUV;
    }
    c.SetXptFrameSync1InputSelect(sync1);
    c.SetXptFrameSync2InputSelect(sync2);

    const ZKR4CrosspointID live = mInputSelect == 5   ? ZKR4_XptDuallinkIn
                                  : mInputSelect == 1 ? ZKR4_XptSDIIn2
                                                      : ZKR4_XptSDIIn1;
    const bool routed = mInputSelect == 0 || mInputSelect == 1 || mInputSelect == 5;
    if (compressed)
        c.SetXptFrameBuffer1InputSelect(ZKR4_XptCompressionModule);
    else if (routed)
        c.SetXptFrameBuffer1InputSelect(live);

    const bool converted = mSecondaryFormatSelect != uint32_t(fmt) || (mIsoConvertEnable && IsSDPair(fmt));
    const ZKR4CrosspointID fs1 = ZKR4_XptFrameSync1YUV, fs2 = ZKR4_XptFrameSync2YUV;
    if (dual) {
        c.SetXptSDIOut1InputSelect(fs1);
        c.SetXptSDIOut2InputSelect(fs2);
    } else {
        for (int n = 0; n < 2; n++) {
            const uint32_t select = n == 0 ? mSDIOutput1Select : mSDIOutput2Select;
            const auto set = n == 0 ? &CZKR4Card::SetXptSDIOut1InputSelect : &CZKR4Card::SetXptSDIOut2InputSelect;
            ZKR4CrosspointID source = fs1;
            if (select == 1 && converted)
                source = ZKR4_XptConversionModule;
            else if (select == 2)
                source = ZKR4_XptDuallinkOut;
            else if (select == 3 && n == 0 && !keyer && rgbFrame)
                source = ZKR4_XptCSC1VidYUV;
            else if (select == 3 && n == 1)
                source = keyer ? fs2 : rgbFrame ? ZKR4_XptCSC1KeyYUV : fs1;
            else if (select > 3)
                continue;
            (c.*set)(source);
        }
    }
    if (mAnalogOutputSelect <= 1)
        c.SetXptAnalogOutInputSelect(mAnalogOutputSelect == 1 && converted ? ZKR4_XptConversionModule : fs1);

    // Modes 3-5 key frame buffer 2, through CSC 2 when it holds RGB.
    const ZKR4CrosspointID graphic[2] = {t.rgb2 ? ZKR4_XptCSC2VidYUV : ZKR4_XptFrameBuffer2YUV,
                                         t.rgb2 ? ZKR4_XptCSC2KeyYUV : ZKR4_XptFrameBuffer2YUV};
    const KeyerRouting k = RouteSmallKeyer(gff, t.rgb1, keyer, graphic, routed ? &live : nullptr, t.rgb2);
    ApplyKeyerChannels(k, dual);
    ApplyReference(k.live ? mCaptureReferenceSelect : mDisplayReferenceSelect, InputReference(mInputSelect), true,
                   fmt);
}

void Pelm3Services::SetDeviceXPointCapture(GeneralFrameFormat gff) {
    DeviceServices::SetDeviceXPointCapture(gff);
    CZKR4Card& c = *mCard;
    const ZKR4VideoFormat fmt = Channel1VideoFormat();
    const uint32_t rangeFB = mRGB10Range == 1 ? 2 : 1;
    const bool sdi = mInputSelect == 0 || mInputSelect == 1 || mInputSelect == 5;
    const ZKR4VideoFormat inFmt = sdi ? GetInputVideoFormat(mInputSelect == 1 ? 1 : 0, false) : fmt;
    const uint32_t formatSelect = !sdi ? 0 : mInputSelect == 1 ? mSDIInput2FormatSelect : mSDIInput1FormatSelect;
    const bool levelB = IsVideoFormatB(fmt);
    const bool twoStream = mSDIInput1FormatSelect == 2 || levelB;
    if (twoStream) {
        c.SetFrameBufferFormat(ZKR4_CHANNEL2, FrameBufferFormat(ZKR4_CHANNEL1), true);
        c.SetMode(ZKR4_CHANNEL2, ZKR4_MODE_CAPTURE, true);
    }
    const bool compatible = GetTransportCompatibleFormat(inFmt, fmt) == fmt;
    ZKR4CrosspointID in = kBlack, in2 = kBlack;
    if (sdi) {
        in = mInputSelect == 1 ? ZKR4_XptSDIIn2 : ZKR4_XptSDIIn1;
        in2 = mInputSelect == 1 ? ZKR4_XptSDIIn1 : ZKR4_XptSDIIn2;
    }
    const bool rgbIn = formatSelect == 1;

    // The frame syncs take the input before the dual-link input turns it into CSC 1's picture.
    const bool converting = !compatible || (IsSDPair(fmt) && mIsoConvertEnable);
    if (twoStream) {
        c.SetXptFrameSync1InputSelect(ZKR4_XptSDIIn1);
        c.SetXptFrameSync2InputSelect(ZKR4_XptSDIIn2);
    } else {
        c.SetXptFrameSync1InputSelect(rgbIn ? ZKR4_XptCSC1VidYUV : converting ? ZKR4_XptConversionModule : in);
        c.SetXptFrameSync2InputSelect(converting ? in : ZKR4_XptConversionModule);
    }
    c.SetXptDualLinkIn1Select(rgbIn ? in : kBlack);
    c.SetXptDualLinkIn1DSSelect(rgbIn ? in2 : kBlack);
    c.SetXptDualLinkIn2Select(kBlack);
    c.SetXptDualLinkIn2DSSelect(kBlack);
    if (rgbIn) {
        in = ZKR4_XptCSC1VidYUV;
        in2 = kBlack;
    }
    c.SetXptCompressionModInputSelect(compatible ? in : ZKR4_XptConversionModule);
    c.SetXptConversionModInputSelect(in);
    if (rgbIn) {
        c.SetXptColorSpaceConverterInputSelect(ZKR4_XptLUT1RGB);
        c.SetXptLUTInputSelect(ZKR4_XptDuallinkIn);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, gff == FORMAT_RGB && mSDIInput1RGBRange == 1 ? 1 : 0);
    } else {
        c.SetXptColorSpaceConverterInputSelect(compatible ? in : ZKR4_XptConversionModule);
        c.SetXptLUTInputSelect(ZKR4_XptCSC1VidRGB);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, 1);
    }
    const bool untouched = mSDIInput1RGBRange == mSDIOutput1RGBRange && mLUTType != 1;
    c.SetXptDuallinkOutInputSelect(rgbIn && (!compatible || untouched) ? ZKR4_XptDuallinkIn : ZKR4_XptLUT1RGB);

    const bool iso = mIsoConvertEnable && IsSDPair(ZKR4VideoFormat(mSecondaryFormatSelect)) && IsSDPair(fmt);
    const bool direct = rgbIn && mSDIInput1RGBRange == rangeFB && mLUTType != 1;
    RouteCaptureFrameBuffers(gff, twoStream || mDualChannelCapture, in, in2,
                             direct ? ZKR4_XptDuallinkIn : ZKR4_XptLUT1RGB, compatible && !iso,
                             ZKR4_XptConversionModule);
    const bool secondary = SecondaryDiffers(mIsoConvertEnable != 0);
    const ZKR4CrosspointID fs1 = ZKR4_XptFrameSync1YUV, fs2 = ZKR4_XptFrameSync2YUV;
    if (levelB) {
        c.SetXptSDIOut1InputSelect(fs1);
        c.SetXptSDIOut2InputSelect(fs2);
    }
    for (int n = 0; n < 3; n++) {
        if (levelB && n < 2)
            continue;
        const uint32_t select = n == 0 ? mSDIOutput1Select : n == 1 ? mSDIOutput2Select : mAnalogOutputSelect;
        const auto set = n == 0   ? &CZKR4Card::SetXptSDIOut1InputSelect
                         : n == 1 ? &CZKR4Card::SetXptSDIOut2InputSelect
                                  : &CZKR4Card::SetXptAnalogOutInputSelect;
        if (select == 0 || (select == 1 && !secondary))
            (c.*set)(fs1);
        else if (select == 1)
            (c.*set)(fs2);
        else if (select == 2)
            (c.*set)(ZKR4_XptDuallinkOut);
        else if ((select == 3 || select == 4) && n < 2)
            (c.*set)(n == 0 ? fs1 : fs2);
    }
    ApplyReference(mCaptureReferenceSelect, InputReference(mInputSelect), false, fmt);
}

void Pelm3Services::SetDeviceMiscRegisters(ZKR4Mode mode) {
    DeviceServices::SetDeviceMiscRegisters(mode);
    CZKR4Card& c = *mCard;
    Channel1State ch = ReadChannel1();
    SetVANCEightBit(ch.frameBuffer);
    ApplyPan(&ch, mode);
    const ZKR4VideoFormat fmt = ch.format, sec = ZKR4VideoFormat(mSecondaryFormatSelect);
    const bool sdi = mInputSelect == 0 || mInputSelect == 1 || mInputSelect == 5;
    const ZKR4VideoFormat inFmt = sdi ? GetInputVideoFormat(mInputSelect == 1 ? 1 : 0, false) : ZKR4_FORMAT_UNKNOWN;

    // One DAC value, written when it differs.
    const ZKR4VideoDACMode want = GetVideoDACModeForVideoFormat(mAnalogOutputSelect == 1 ? sec : fmt,
                                                                ZKR4AnalogType(mAnalogOutputType),
                                                                ZKR4AnalogBlackLevel(mAnalogOutBlackLevel));
    ZKR4VideoDACMode current = ZKR4VideoDACMode(-1);
    c.GetVideoDACMode(&current);
    if (current != want)
        c.SetVideoDACMode(want);

    const ZKR4FrameBufferFormat link = mSDIOutput1Select == 2 ? ZKR4_FBF_10BIT_DPX : ZKR4_FBF_10BIT_YCBCR;
    const uint32_t words[2] = {kRegSDIOut1VPIDA, kRegSDIOut1VPIDB};
    uint32_t vpid[2] = {0, 0};
    for (int n = 0; n < 2; n++) {
        const ZKR4Channel out = ZKR4Channel(n);
        const bool secondary = (n == 0 ? mSDIOutput1Select : mSDIOutput2Select) == 1;
        SetSDIOutputFormat(out, secondary, ch.geometry, ch.standard);
        const ZKR4VideoFormat shown = secondary ? sec : fmt;
        bool aspect = !IsSDFormat(shown);
        if (secondary && IsSDFormat(sec)) {
            ZKR4DownConvertMode down = ZKR4DownConvertMode(0);
            aspect = !IsSDFormat(fmt) && c.GetDownConvertMode(&down) && down == 2;
        }
        const uint32_t channel = n == 1 && (mSDIOutput1Select == 2 || IsVideoFormatB(fmt)) ? 1 : 0;
        CZKR4VPID::SetVPIDData(&vpid[n], shown, link, !secondary && IsProgressivePicture(fmt), aspect, channel);
    }
    WriteSDIOutControls({kRegSDIOut1Control, kRegSDIOut2Control}, SDIOutControlBit27(mode));
    for (int n = 0; n < 2; n++)
        WriteField(words[n], vpid[n], 0xFFFFFFFF, 0);

    // The converter: pulldown and output standard, then the input standard last.
    const bool reverse = mode == ZKR4_MODE_CAPTURE && inFmt != fmt;
    const ZKR4Standard secStd = GetZKR4StandardFromVideoFormat(sec);
    c.SetConverterPulldown(IsPulldownConverterMode(reverse ? sec : fmt, reverse ? fmt : sec) ? 1 : 0);
    c.SetConverterOutStandard(reverse ? ch.standard : secStd);
    SetChannelRangeBits(2);
    EnableSDIOutVPIDs({kRegSDIOut1Control, kRegSDIOut2Control});
    c.SetConverterInStandard(reverse ? secStd : ch.standard);
}
