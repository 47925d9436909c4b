// The Fenwy3G card: SDI input 1 and SDI output 1 (two links on 3 Gb/s),
// a compression module, CSCs and LUTs 1 and 2 and the downstream keyer.
#include "familyservices.h"
#include "zkr4utils.h"

namespace {

const uint32_t kRegCh1Control = 1, kRegCh2Control = 5, kRegSDIOut1Control = 129, kRegSDIOut2Control = 130;
const uint32_t kRegSDIOut1VPIDA = 234, kRegSDIOut1VPIDB = 235;
const ZKR4CrosspointID kBlack = ZKR4_XptBlack;

}  // namespace

void Fenwy3GServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) {
    CZKR4Card& c = *mCard;
    const PlaybackTerms t = ReadPlaybackTerms(gff);
    const ZKR4VideoFormat vf = t.vf;
    const ZKR4FrameBufferFormat fb1 = t.fb1;
    const bool rgb1 = t.rgb1, keyer = t.keyer, stream2 = t.two, rgbFrame = t.rgbFrame, compressed = t.compressed;
    bool rgb2 = t.rgb2;
    const bool threeGb = mSDIOutTransportType == 4;

    ZKR4CrosspointID a = ZKR4_XptFrameBuffer1YUV, b = kBlack;
    if (stream2) {
        c.SetMode(ZKR4_CHANNEL2, ZKR4_MODE_DISPLAY, true);
        c.SetFrameBufferFormat(ZKR4_CHANNEL2, fb1, true);
        a = rgbFrame ? ZKR4_XptCSC1VidYUV : ZKR4_XptFrameBuffer1YUV;
        b = rgbFrame ? ZKR4_XptCSC2VidYUV : ZKR4_XptFrameBuffer2YUV;
        rgb2 = rgb1;
    } else if (keyer) {
        a = ZKR4_XptMixerVidYUV;
        b = ZKR4_XptMixerKeyYUV;
    } else {
        a = rgbFrame ? ZKR4_XptCSC1VidYUV : compressed ? ZKR4_XptCompressionModule : ZKR4_XptFrameBuffer1YUV;
    }

    c.SetXptCompressionModInputSelect(ZKR4_XptFrameBuffer1YUV);
    const bool yuvPath = !rgbFrame && !keyer;
    c.SetXptColorSpaceConverterInputSelect(!yuvPath   ? ZKR4_XptLUT1RGB
                                           : compressed ? ZKR4_XptCompressionModule
                                                        : ZKR4_XptFrameBuffer1YUV);
    c.SetXptCSC2VidInputSelect(rgb2 ? ZKR4_XptLUT2RGB : ZKR4_XptFrameBuffer2YUV);
    c.SetXptLUTInputSelect(yuvPath ? ZKR4_XptCSC1VidRGB : ZKR4_XptFrameBuffer1RGB);
    c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, yuvPath ? 1 : 0);
    c.SetXptXptLUT2InputSelect(rgb2 ? ZKR4_XptFrameBuffer2RGB : ZKR4_XptCSC2VidRGB);
    c.SetColorCorrectionOutputBank(ZKR4_CHANNEL2, rgb2 ? 0 : 1);
    c.SetXptFrameBuffer1InputSelect(compressed ? ZKR4_XptCompressionModule : ZKR4_XptSDIIn1);

    auto sdiOut1 = [&](ZKR4CrosspointID video, ZKR4CrosspointID second) {
        c.SetXptSDIOut1InputSelect(video);
        c.SetXptSDIOut1DS2InputSelect(threeGb ? second : kBlack);
    };
    if (stream2 || (mSDIOutput1Select == 3 && keyer))
        sdiOut1(a, b);
    else if (mSDIOutput1Select == 3 && rgbFrame)
        sdiOut1(ZKR4_XptCSC1VidYUV, ZKR4_XptCSC1KeyYUV);
    else if (mSDIOutput1Select == 0 || mSDIOutput1Select == 3)
        sdiOut1(a, kBlack);

    // Modes 3-5 key frame buffer 2, through CSC 2 when it holds RGB.
    const ZKR4CrosspointID graphic[2] = {rgb2 ? ZKR4_XptCSC2VidYUV : ZKR4_XptFrameBuffer2YUV,
                                         rgb2 ? ZKR4_XptCSC2KeyYUV : ZKR4_XptFrameBuffer2YUV};
    const ZKR4CrosspointID input = ZKR4_XptSDIIn1;
    const KeyerRouting k = RouteSmallKeyer(gff, rgb1, keyer, graphic, &input, rgb2);
    ApplyKeyerChannels(k, stream2);
    ApplyReference(k.live ? mCaptureReferenceSelect : mDisplayReferenceSelect, ZKR4_REFERENCE_INPUT1, true, vf);
}

void Fenwy3GServices::SetDeviceXPointCapture(GeneralFrameFormat gff) {
    DeviceServices::SetDeviceXPointCapture(gff);
    CZKR4Card& c = *mCard;
    const ZKR4VideoFormat vf = Channel1VideoFormat();
    const bool levelB = IsVideoFormatB(vf);
    const uint32_t rangeFB = mRGB10Range == 1 ? 2 : 1;
    const bool sdi = mInputSelect == 0 || mInputSelect == 5;
    // The card has no second input: other selects count as a matching YCbCr input.
    const ZKR4VideoFormat inVf = sdi ? GetInputVideoFormat(0, false) : vf;
    const uint32_t inFmt = sdi ? mSDIInput1FormatSelect : 0;
    const bool match = GetTransportCompatibleFormat(inVf, vf) == vf;
    const bool rgbInput = inFmt == 1;
    const bool stereo = mSDIInput1FormatSelect == 2 || levelB;
    const ZKR4FrameBufferFormat fb1 = FrameBufferFormat(ZKR4_CHANNEL1);

    if (stereo) {
        c.SetFrameBufferFormat(ZKR4_CHANNEL2, fb1, true);
        c.SetMode(ZKR4_CHANNEL2, ZKR4_MODE_CAPTURE, true);
    }
    const ZKR4CrosspointID matched = match ? ZKR4_XptSDIIn1 : ZKR4_XptConversionModule;
    c.SetXptCompressionModInputSelect(matched);
    if (rgbInput) {
        c.SetXptColorSpaceConverterInputSelect(ZKR4_XptLUT1RGB);
        c.SetXptLUTInputSelect(ZKR4_XptDuallinkIn);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, 0);
        c.SetXptXptLUT2InputSelect(ZKR4_XptDuallinkIn);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL2, mSDIInput1RGBRange == 1 ? 1 : 0);
    } else {
        c.SetXptColorSpaceConverterInputSelect(matched);
        c.SetXptLUTInputSelect(ZKR4_XptCSC1VidRGB);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, 1);
    }

    ZKR4CrosspointID fb1Source = ZKR4_XptSDIIn1, fb2Source = kBlack;
    if (stereo) {
        fb2Source = ZKR4_XptSDIIn1DS2;
    } else if (gff == FORMAT_COMPRESSED) {
        fb1Source = ZKR4_XptCompressionModule;
    } else if (gff == FORMAT_RGB) {
        const bool direct = rgbInput && mSDIInput1RGBRange == rangeFB && mLUTType != 1;
        fb1Source = direct ? ZKR4_XptDuallinkIn : ZKR4_XptLUT1RGB;
    } else {
        const bool iso = mIsoConvertEnable && IsSDPair(ZKR4VideoFormat(mSecondaryFormatSelect)) && IsSDPair(vf);
        fb1Source = !match || iso ? ZKR4_XptConversionModule : ZKR4_XptSDIIn1;
    }
    c.SetXptFrameBuffer1InputSelect(fb1Source);
    c.SetXptFrameBuffer2InputSelect(fb2Source);
    SetChannelDisabled(kRegCh1Control, false);
    SetChannelDisabled(kRegCh2Control, !stereo);

    if (levelB || mSDIOutput1Select == 3 || mSDIOutput1Select == 4) {
        c.SetXptSDIOut1InputSelect(ZKR4_XptSDIIn1);
        c.SetXptSDIOut1DS2InputSelect(mSDIOutTransportType == 4 ? ZKR4_XptSDIIn1 : kBlack);
    } else if (mSDIOutput1Select == 0) {
        c.SetXptSDIOut1InputSelect(ZKR4_XptSDIIn1);
    }
    EnableRP188EtoE(ZKR4WidgetID(12), ZKR4WidgetID(20));
    ApplyReference(mCaptureReferenceSelect, ZKR4_REFERENCE_INPUT1, false, vf);
}

void Fenwy3GServices::SetDeviceMiscRegisters(ZKR4Mode mode) {
    DeviceServices::SetDeviceMiscRegisters(mode);
    Channel1State ch = ReadChannel1();
    const bool link2 = (mSDIOutput1Select >= 2 && mSDIOutput1Select <= 4) || IsVideoFormatB(ch.format);
    const bool lb = link2 && mSDIOutTransportType == 4;
    SetVANCEightBit(ch.frameBuffer);
    ApplyPan(&ch, mode);

    SetSDIOutputGeometryStandard(ZKR4_CHANNEL1, ch.geometry, ch.standard);
    SetSDIOut3G(ZKR4_CHANNEL1, lb, ch.format);
    const bool dual = mSDIOutput1Select == 2;
    WriteSDIOutControls({kRegSDIOut1Control, kRegSDIOut2Control}, SDIOutControlBit27(mode));
    WriteField(kRegSDIOut1VPIDA, LinkVPID(ch.format, !IsSDFormat(ch.format), dual, lb, 0), 0xFFFFFFFF, 0);
    if (lb)
        WriteField(kRegSDIOut1VPIDB, LinkVPID(ch.format, !IsSDFormat(ch.format), dual, true, 1), 0xFFFFFFFF, 0);
    SetChannelRangeBits(2);
    EnableSDIOutVPIDs({kRegSDIOut1Control, kRegSDIOut2Control});
}
