// The TulqExpress box: one channel, a compression module, a converter for
// the secondary format and two frame syncs, one per format.
#include "familyservices.h"
#include "zkr4utils.h"

namespace {

const uint32_t kRegCh1Control = 1, kRegCh2Control = 5, kRegVidProcControl = 9, kRegAudControl = 24;
const uint32_t kRegReferenceSelect = 95;

// Unlisted selects fall back to input 1, so the caller always has a reference source to pass.
ZKR4ReferenceSource InputReference(uint32_t select) {
    return select == 1 ? ZKR4_REFERENCE_HDMI_INPUT : ZKR4_REFERENCE_INPUT1;
}

}  // namespace

void TulqExpressServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) {
    CZKR4Card& c = *mCard;
    const ZKR4VideoFormat vf = Channel1VideoFormat();
    // Bit 10 is cleared for playback; capture sets it again if the LTC input is enabled.
    WriteField(kRegReferenceSelect, 0, 0x400, 10);
    c.SetXptCompressionModInputSelect(ZKR4_XptFrameBuffer1YUV);
    if (gff == FORMAT_COMPRESSED) {
        // The converter and sync 1 both read the compression module, so primary and secondary
        // outputs alike show the decompressed picture.
        c.SetXptConversionModInputSelect(ZKR4_XptCompressionModule);
        c.SetXptFrameSync1InputSelect(ZKR4_XptCompressionModule);
        c.SetXptFrameBuffer1InputSelect(ZKR4_XptCompressionModule);
    } else {
        c.SetXptConversionModInputSelect(ZKR4_XptFrameBuffer1YUV);
        c.SetXptFrameSync1InputSelect(ZKR4_XptFrameBuffer1YUV);
        // A select other than 0 or 1 leaves the frame buffer's input unchanged.
        if (mInputSelect == 1)
            c.SetXptFrameBuffer1InputSelect(ZKR4_XptHDMIIn);
        else if (mInputSelect == 0)
            c.SetXptFrameBuffer1InputSelect(ZKR4_XptSDIIn1);
    }
    // Any select but a converted secondary shows frame sync 1.
    const bool converted = mSecondaryFormatSelect != uint32_t(vf);
    auto source = [&](uint32_t select) {
        return select == 1 && converted ? ZKR4_XptConversionModule : ZKR4_XptFrameSync1YUV;
    };
    c.SetXptSDIOut1InputSelect(source(mSDIOutput1Select));
    c.SetXptHDMIOutInputSelect(source(mHDMIOutputSelect));
    c.SetXptAnalogOutInputSelect(source(mAnalogOutputSelect));
    WriteField(kRegVidProcControl, 0, 0xFFFFE7FF, 11);
    WriteField(kRegAudControl, 0, 0x8, 3);
    SetChannelDisabled(kRegCh1Control, false);
    // Playback uses channel 1 alone, so channel 2 is switched off.
    SetChannelDisabled(kRegCh2Control, true);
    ApplyReference(mDisplayReferenceSelect, InputReference(mInputSelect), true, vf);
}

void TulqExpressServices::SetDeviceXPointCapture(GeneralFrameFormat gff) {
    DeviceServices::SetDeviceXPointCapture(gff);
    CZKR4Card& c = *mCard;
    const ZKR4VideoFormat vf = Channel1VideoFormat();
    // The LTC input enable decides the reference select's bit 10.
    uint32_t ltc = 0;
    // Bit 4 is read as 0 or 1 and written back as bit 10: a register value of 0x10 gives ltc 1,
    // which sets 0x400. A failed read counts as disabled.
    if (!c.ReadRegister(kRegReferenceSelect, &ltc, 0x10, 4))
        ltc = 0;
    WriteField(kRegReferenceSelect, ltc, 0x400, 10);

    const ZKR4VideoFormat inVf = mInputSelect == 1   ? c.GetHDMIInputVideoFormat()
                                 : mInputSelect == 0 ? GetInputVideoFormat(0, false)
                                                     : ZKR4_FORMAT_UNKNOWN;
    const bool match = GetTransportCompatibleFormat(inVf, vf) == vf;
    const ZKR4CrosspointID src = mInputSelect == 1 ? ZKR4_XptHDMIIn : ZKR4_XptSDIIn1;
    const ZKR4VideoFormat sec = ZKR4VideoFormat(mSecondaryFormatSelect);
    // Only the low byte counts: 0x100 reads as off, 0x101 as on.
    const bool iso = (mIsoConvertEnable & 0xFF) != 0;

    c.SetXptConversionModInputSelect(src);
    c.SetXptCompressionModInputSelect(match ? src : ZKR4_XptConversionModule);
    // Sync 1 carries the channel's format and sync 2 the other one. With a mismatched input, sync
    // 1 reads the converter and sync 2 the raw input; with a match they swap. The output loop
    // below relies on this.
    c.SetXptFrameSync2InputSelect(match ? ZKR4_XptConversionModule : src);
    c.SetXptFrameSync1InputSelect(match ? src : ZKR4_XptConversionModule);
    // An uncompressed frame is recorded from the raw input if it matches, unless iso is on and
    // both sec and vf pass IsSDPair. If only one of the two passes, src is still recorded
    // directly.
    if (gff == FORMAT_COMPRESSED)
        c.SetXptFrameBuffer1InputSelect(ZKR4_XptCompressionModule);
    else
        c.SetXptFrameBuffer1InputSelect(match && (!iso || !IsSDPair(sec) || !IsSDPair(vf)) ? src
                                                                                         : ZKR4_XptConversionModule);
    ZKR4VideoFormat now = ZKR4_FORMAT_UNKNOWN;
    c.GetVideoFormat(now, ZKR4_CHANNEL1);
    // If the read leaves now unknown, any known secondary format counts as different. When same is
    // true, selects 0 and 1 both show sync 1. Other selects leave the crosspoint unchanged.
    const bool same = sec == now && (!iso || !IsSDPair(sec));
    for (auto out : {std::make_pair(mSDIOutput1Select, &CZKR4Card::SetXptSDIOut1InputSelect),
                     std::make_pair(mHDMIOutputSelect, &CZKR4Card::SetXptHDMIOutInputSelect),
                     std::make_pair(mAnalogOutputSelect, &CZKR4Card::SetXptAnalogOutInputSelect)}) {
        if (out.first == 0 || (out.first == 1 && same))
            (c.*out.second)(ZKR4_XptFrameSync1YUV);
        else if (out.first == 1)
            (c.*out.second)(ZKR4_XptFrameSync2YUV);
    }
    // Bit 3, which playback clears, is set for capture.
    WriteField(kRegAudControl, 1, 0x8, 3);
    ApplyReference(mCaptureReferenceSelect, InputReference(mInputSelect), false, vf);
}

void TulqExpressServices::SetDeviceMiscRegisters(ZKR4Mode mode) {
    DeviceServices::SetDeviceMiscRegisters(mode);
    CZKR4Card& c = *mCard;
    const Channel1State ch = ReadChannel1();
    const ZKR4VideoFormat vf = ch.format;
    if (StepHDMIStartup()) {
        SetHDMIOutVideoBySelect(ch.standard, GetZKR4FrameRateFromVideoFormat(vf));
        SetHDMIColorSpaceAndProtocol();
    }
    SetVANCEightBit(ch.frameBuffer);
    ClearPan();
    // The input's format is needed only for the converter direction at the end; select 2 reads the
    // analog input here.
    const ZKR4VideoFormat inVf = mInputSelect == 2   ? c.GetAnalogInputVideoFormat()
                                 : mInputSelect == 1 ? c.GetHDMIInputVideoFormat()
                                 : mInputSelect == 0 ? GetInputVideoFormat(0, false)
                                                     : ZKR4_FORMAT_UNKNOWN;
    FollowAnalogInput();
    UpdateWIVVideoDAC(vf, ch.standard);
    // Both SDI channels show the same format.
    SetSDIOutputFormat(ZKR4_CHANNEL1, mSDIOutput1Select == 1, ch.geometry, ch.standard);
    SetSDIOutputFormat(ZKR4_CHANNEL2, mSDIOutput1Select == 1, ch.geometry, ch.standard);
    // The first argument is true only while capturing an input in another format than the
    // channel's. This is a plain comparison, not the transport match that steers the capture
    // routing.
    SetConverterDirection(mode == ZKR4_MODE_CAPTURE && inVf != vf, vf, ch.standard, false);
}
