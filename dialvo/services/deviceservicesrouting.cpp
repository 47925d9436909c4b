// The routing and register policy the device families share: raw routings,
// references, the output standard of the routed source, colour-space
// matrices and LUTs, RP188 pass-through, video-processor and pan fields.
#include <vector>

#include "deviceservices.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

namespace {

// As a WriteField mask this covers the whole register, so the value written replaces what was
// there; the other masks in this file confine a write to one field.
const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kRegVidProcControl = 9, kRegVidProcXptControl = 10, kRegPanControl = 15;
// The channel control registers are not evenly spaced (1, 5, 257, 260), so the number cannot be
// computed from a channel index and has to be named per channel.
const uint32_t kRegCh1Control = 1, kRegCh2Control = 5, kRegCh3Control = 257, kRegCh4Control = 260;
const uint32_t kRegAudControl = 24, kRegHDMIOutControl = 125;
const ZKR4CrosspointID kBlack = ZKR4_XptBlack;

// GetCSCRange uses this to decide whose range counts during playback. An RGB format that is not
// listed falls to the default, and the range is then taken from the SDI output setting instead of
// the frame buffer's.
bool IsRGBClass(ZKR4FrameBufferFormat f) {
    switch (f) {
    case ZKR4_FBF_ARGB:
    case ZKR4_FBF_RGBA:
    case ZKR4_FBF_10BIT_RGB:
    case ZKR4_FBF_ABGR:
    case ZKR4_FBF_10BIT_DPX:
    case ZKR4_FBF_24BIT_RGB:
    case ZKR4_FBF_24BIT_BGR:
    case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN:
    case ZKR4_FBF_48BIT_RGB:
    case ZKR4_FBF_10BIT_RGB_PACKED:
    case ZKR4_FBF_10BIT_ARGB:
    case ZKR4_FBF_16BIT_ARGB: return true;
    default: return false;
    }
}

}  // namespace

// --- References ---

ZKR4ReferenceSource DeviceServices::GetInputReference() const {
    // Selections 1 and 4 have references of their own; other values, including ones unknown here,
    // fall back to input 1. UfcInputReference uses a different numbering, with HDMI at 2, so the
    // two are not interchangeable.
    if (mInputSelect == 1)
        return ZKR4_REFERENCE_INPUT2;
    if (mInputSelect == 4)
        return ZKR4_REFERENCE_HDMI_INPUT;
    return ZKR4_REFERENCE_INPUT1;
}

// External reference is used in playback just when the channel 1 format is compatible with it;
// otherwise the card free-runs. Selection 2 follows the chosen input, and other values leave the
// free-run default.
void DeviceServices::SetPlaybackReference() {
    ZKR4ReferenceSource source = ZKR4_REFERENCE_FREERUN;
    if (mDisplayReferenceSelect == 1)
        source = IsCompatibleWithReference(Channel1VideoFormat()) ? ZKR4_REFERENCE_EXTERNAL : ZKR4_REFERENCE_FREERUN;
    else if (mDisplayReferenceSelect == 2)
        source = GetInputReference();
    mCard->SetReference(source);
}

// Unlike SetPlaybackReference, selection 1 takes the external reference here without checking it
// against the channel's format.
void DeviceServices::SetCaptureReference() {
    ZKR4ReferenceSource source = ZKR4_REFERENCE_FREERUN;
    if (mCaptureReferenceSelect == 1)
        source = ZKR4_REFERENCE_EXTERNAL;
    else if (mCaptureReferenceSelect == 2)
        source = GetInputReference();
    mCard->SetReference(source);
}

// --- Raw routings ---

void DeviceServices::SetDeviceXPointPlaybackRaw(GeneralFrameFormat format) {
    // Playback from here on first cuts the processing widgets and frame buffer inputs off by
    // routing black into them, so that no routing from an earlier mode stays active. Widgets that
    // some devices lack are written after a HasWidget check.
    CZKR4Card& c = *mCard;
    c.SetXptCSC1VidInputSelect(kBlack);
    c.SetXptCSC2VidInputSelect(kBlack);
    c.SetXptCSC3VidInputSelect(kBlack);
    c.SetXptCSC4VidInputSelect(kBlack);
    if (HasWidget(61))
        c.SetXptCSC5VidInputSelect(kBlack);
    c.SetXptLUTInputSelect(kBlack);
    c.SetXptXptLUT2InputSelect(kBlack);
    c.SetXptLUT3InputSelect(kBlack);
    c.SetXptLUT4InputSelect(kBlack);
    if (HasWidget(62))
        c.SetXptLUT5InputSelect(kBlack);
    c.SetXptFrameBuffer1InputSelect(kBlack);
    c.SetXptFrameBuffer2InputSelect(kBlack);
    c.SetXptFrameBuffer3InputSelect(kBlack);
    c.SetXptFrameBuffer4InputSelect(kBlack);

    // Raw frames are spread over several channels, so the helper channels take channel 1's frame
    // buffer format and display mode. Channel 1's own mode, format and enable bit are not written
    // here; they must already be set.
    const ZKR4FrameBufferFormat fbf = Channel1FrameBufferFormat();
    c.SetMode(ZKR4_CHANNEL2, ZKR4_MODE_DISPLAY);
    c.SetFrameBufferFormat(ZKR4_CHANNEL2, fbf);
    SetChannelDisabled(kRegCh2Control, false);
    // High-frame-rate and YCbCr raw need four channels; other raw formats run on channels 1 and 2.
    // Channels 3 and 4 get their mode and format before they are enabled, and are disabled in the
    // two-channel case so that they do not keep running from an earlier four-channel setup.
    if (format == FORMAT_RAW_HFR || format == FORMAT_RAW_YCBCR) {
        for (ZKR4Channel ch : {ZKR4_CHANNEL3, ZKR4_CHANNEL4}) {
            c.SetMode(ch, ZKR4_MODE_DISPLAY);
            c.SetFrameBufferFormat(ch, fbf);
        }
        SetChannelDisabled(kRegCh3Control, false);
        SetChannelDisabled(kRegCh4Control, false);
    } else {
        SetChannelDisabled(kRegCh3Control, true);
        SetChannelDisabled(kRegCh4Control, true);
    }

    if (HasWidget(64)) {
        c.SetXpt4KDCQ1InputSelect(kBlack);
        c.SetXpt4KDCQ2InputSelect(kBlack);
        c.SetXpt4KDCQ3InputSelect(kBlack);
        c.SetXpt4KDCQ4InputSelect(kBlack);
    }
    c.SetXptDuallinkOutInputSelect(kBlack);
    c.SetXptDuallinkOut2InputSelect(kBlack);
    c.SetXptDuallinkOut3InputSelect(kBlack);
    c.SetXptDuallinkOut4InputSelect(kBlack);
    if (HasWidget(63))
        c.SetXptDuallinkOut5InputSelect(kBlack);
    c.SetXptSDIOut1InputSelect(kBlack);
    c.SetXptSDIOut1DS2InputSelect(kBlack);
    c.SetXptSDIOut2InputSelect(kBlack);
    c.SetXptSDIOut2DS2InputSelect(kBlack);
    c.SetXptSDIOut3InputSelect(kBlack);
    c.SetXptSDIOut3DS2InputSelect(kBlack);
    c.SetXptSDIOut4InputSelect(kBlack);
    c.SetXptSDIOut4DS2InputSelect(kBlack);
    if (HasWidget(69)) {
        c.SetXptSDIOut5InputSelect(kBlack);
        c.SetXptSDIOut5DS2InputSelect(kBlack);
    }
    c.SetXptHDMIOutInputSelect(kBlack);
    c.SetXptHDMIOutV2Q2InputSelect(kBlack);
    c.SetXptHDMIOutV2Q3InputSelect(kBlack);
    c.SetXptHDMIOutV2Q4InputSelect(kBlack);
    WriteField(kRegHDMIOutControl, 0, 0x80, 7);
    c.SetXptMixerFGVidInputSelect(kBlack);
    c.SetXptMixerFGKeyInputSelect(kBlack);
    c.SetXptMixerBGVidInputSelect(kBlack);
    c.SetXptMixerBGKeyInputSelect(kBlack);
    // The mask 0xFFFFE7FF has bits 11 and 12 clear, so this zeroes the rest of the video-processor
    // control register and leaves those two bits as they were.
    WriteField(kRegVidProcControl, 0, 0xFFFFE7FF, 0);
    WriteField(kRegAudControl, 0, 0x8, 3);
    SetPlaybackReference();
}

// Captures raw by sending the SDI streams to the frame buffers, either straight from four inputs
// (YCbCr) or through the dual-link receivers, then sets up the helper channels, a monitoring
// picture on the later outputs and the capture reference. As in raw playback, channel 1's frame
// buffer format must be set beforehand, because the other channels copy it.
void DeviceServices::SetDeviceXPointCaptureRaw(GeneralFrameFormat format) {
    CZKR4Card& c = *mCard;
    c.SetAudioLoopBack(ZKR4_AUDIO_LOOPBACK_ON, ZKR4AudioSystem(0));
    // The flag starts as false so that it has a defined value if the query does not fill it in.
    // Input 1 alone is asked, and in the YCbCr case its answer decides the level conversion for
    // the four inputs.
    bool is3G = false;
    c.GetSDIInput3GPresent(is3G, ZKR4_CHANNEL1);

    if (format == FORMAT_RAW_YCBCR) {
        for (ZKR4Channel ch : {ZKR4_CHANNEL1, ZKR4_CHANNEL2, ZKR4_CHANNEL3, ZKR4_CHANNEL4})
            c.SetSDIInLevelBtoLevelAConversion(ch, is3G);
        c.SetXptDualLinkIn1Select(kBlack);
        c.SetXptDualLinkIn1DSSelect(kBlack);
        c.SetXptDualLinkIn2Select(kBlack);
        c.SetXptDualLinkIn2DSSelect(kBlack);
    } else if (format == FORMAT_RAW_HFR) {
        // Level B to A conversion is turned off where the dual-link receivers are used, because
        // they take the two data streams of an input separately: DS1 on the first link and DS2 on
        // the second.
        c.SetSDIInLevelBtoLevelAConversion(ZKR4_CHANNEL1, false);
        c.SetSDIInLevelBtoLevelAConversion(ZKR4_CHANNEL2, false);
        c.SetXptDualLinkIn1Select(ZKR4_XptSDIIn1);
        c.SetXptDualLinkIn1DSSelect(ZKR4_XptSDIIn1DS2);
        c.SetXptDualLinkIn2Select(ZKR4_XptSDIIn2);
        c.SetXptDualLinkIn2DSSelect(ZKR4_XptSDIIn2DS2);
    } else {
        c.SetSDIInLevelBtoLevelAConversion(ZKR4_CHANNEL1, false);
        c.SetXptDualLinkIn1Select(ZKR4_XptSDIIn1);
        c.SetXptDualLinkIn1DSSelect(ZKR4_XptSDIIn1DS2);
        c.SetXptDualLinkIn2Select(kBlack);
        c.SetXptDualLinkIn2DSSelect(kBlack);
    }

    c.SetXptDualLinkIn3Select(kBlack);
    c.SetXptDualLinkIn3DSSelect(kBlack);
    c.SetXptDualLinkIn4Select(kBlack);
    c.SetXptDualLinkIn4DSSelect(kBlack);
    // CSC 1 turns the first dual-link signal into the YUV picture that SDI outputs 3 and 4 show
    // further down when raw pass-through is not selected.
    c.SetXptCSC1VidInputSelect(ZKR4_XptDuallinkIn);
    c.SetXptCSC2VidInputSelect(kBlack);
    c.SetXptCSC3VidInputSelect(kBlack);
    c.SetXptCSC4VidInputSelect(kBlack);
    if (HasWidget(61))
        c.SetXptCSC5VidInputSelect(kBlack);
    c.SetXptLUTInputSelect(kBlack);
    c.SetXptXptLUT2InputSelect(kBlack);
    c.SetXptLUT3InputSelect(kBlack);
    c.SetXptLUT4InputSelect(kBlack);
    if (HasWidget(62))
        c.SetXptLUT5InputSelect(kBlack);
    c.SetXptDuallinkOutInputSelect(kBlack);
    c.SetXptDuallinkOut2InputSelect(kBlack);
    c.SetXptDuallinkOut3InputSelect(kBlack);
    c.SetXptDuallinkOut4InputSelect(kBlack);
    if (HasWidget(63))
        c.SetXptDuallinkOut5InputSelect(kBlack);

    // In the dual-link branch below, this flag can be true for high frame rate alone, since YCbCr
    // takes the branch before it. Frame buffers 1 and 2 then share the first receiver and 3 and 4
    // share the second; with two channels, 3 and 4 get black.
    const bool fourChannels = format == FORMAT_RAW_HFR || format == FORMAT_RAW_YCBCR;
    if (format == FORMAT_RAW_YCBCR) {
        c.SetXptFrameBuffer1InputSelect(ZKR4_XptSDIIn1);
        c.SetXptFrameBuffer2InputSelect(ZKR4_XptSDIIn2);
        c.SetXptFrameBuffer3InputSelect(ZKR4_XptSDIIn3);
        c.SetXptFrameBuffer4InputSelect(ZKR4_XptSDIIn4);
    } else {
        c.SetXptFrameBuffer1InputSelect(ZKR4_XptDuallinkIn);
        c.SetXptFrameBuffer2InputSelect(ZKR4_XptDuallinkIn);
        c.SetXptFrameBuffer3InputSelect(fourChannels ? ZKR4_XptDuallinkIn2 : kBlack);
        c.SetXptFrameBuffer4InputSelect(fourChannels ? ZKR4_XptDuallinkIn2 : kBlack);
    }

    // Mode and format are set before the enable bits are written. Channels 3 and 4 are touched
    // just in the four-channel case, as they are disabled otherwise. Channel 1 is enabled here
    // too, which raw playback does not do.
    const ZKR4FrameBufferFormat fbf = Channel1FrameBufferFormat();
    c.SetMode(ZKR4_CHANNEL2, ZKR4_MODE_CAPTURE);
    c.SetFrameBufferFormat(ZKR4_CHANNEL2, fbf);
    if (fourChannels) {
        for (ZKR4Channel ch : {ZKR4_CHANNEL3, ZKR4_CHANNEL4}) {
            c.SetMode(ch, ZKR4_MODE_CAPTURE);
            c.SetFrameBufferFormat(ch, fbf);
        }
    }
    SetChannelDisabled(kRegCh1Control, false);
    SetChannelDisabled(kRegCh2Control, false);
    SetChannelDisabled(kRegCh3Control, !fourChannels);
    SetChannelDisabled(kRegCh4Control, !fourChannels);

    if (HasWidget(64)) {
        c.SetXpt4KDCQ1InputSelect(kBlack);
        c.SetXpt4KDCQ2InputSelect(kBlack);
        c.SetXpt4KDCQ3InputSelect(kBlack);
        c.SetXpt4KDCQ4InputSelect(kBlack);
    }
    c.SetXptSDIOut1InputSelect(kBlack);
    c.SetXptSDIOut1DS2InputSelect(kBlack);
    c.SetXptSDIOut2InputSelect(kBlack);
    c.SetXptSDIOut2DS2InputSelect(kBlack);

    if (format == FORMAT_RAW_YCBCR) {
        c.SetXptSDIOut3InputSelect(kBlack);
        c.SetXptSDIOut3DS2InputSelect(kBlack);
        c.SetXptSDIOut4InputSelect(kBlack);
        c.SetXptSDIOut4DS2InputSelect(kBlack);
        if (HasWidget(60)) {
            c.SetXptSDIOut5InputSelect(ZKR4_XptSDIIn1);
            c.SetXptSDIOut5DS2InputSelect(kBlack);
        }
        c.SetXptHDMIOutInputSelect(ZKR4_XptSDIIn1);
    } else if (mSDIOutput1Select == 2) {
        // With output 1 set to 2, the raw signal is passed on unprocessed, both data streams of
        // it. At high frame rate, output 3 repeats input 1 and output 4 repeats input 2, so the
        // pair carries the whole signal; otherwise both outputs repeat input 1.
        const bool hfr = format == FORMAT_RAW_HFR;
        c.SetXptSDIOut3InputSelect(ZKR4_XptSDIIn1);
        c.SetXptSDIOut3DS2InputSelect(ZKR4_XptSDIIn1DS2);
        c.SetXptSDIOut4InputSelect(hfr ? ZKR4_XptSDIIn2 : ZKR4_XptSDIIn1);
        c.SetXptSDIOut4DS2InputSelect(hfr ? ZKR4_XptSDIIn2DS2 : ZKR4_XptSDIIn1DS2);
        if (HasWidget(60)) {
            c.SetXptSDIOut5InputSelect(ZKR4_XptSDIIn1);
            c.SetXptSDIOut5DS2InputSelect(ZKR4_XptSDIIn1DS2);
        }
        c.SetXptHDMIOutInputSelect(ZKR4_XptDuallinkIn);
    } else {
        c.SetXptSDIOut3InputSelect(ZKR4_XptCSC1VidYUV);
        c.SetXptSDIOut3DS2InputSelect(kBlack);
        c.SetXptSDIOut4InputSelect(ZKR4_XptCSC1VidYUV);
        c.SetXptSDIOut4DS2InputSelect(kBlack);
        if (HasWidget(60)) {
            c.SetXptSDIOut5InputSelect(ZKR4_XptCSC1VidYUV);
            c.SetXptSDIOut5DS2InputSelect(kBlack);
        }
        c.SetXptHDMIOutInputSelect(ZKR4_XptDuallinkIn);
    }

    c.SetXptHDMIOutV2Q2InputSelect(kBlack);
    c.SetXptHDMIOutV2Q3InputSelect(kBlack);
    c.SetXptHDMIOutV2Q4InputSelect(kBlack);
    c.SetXptMixerFGVidInputSelect(kBlack);
    c.SetXptMixerFGKeyInputSelect(kBlack);
    c.SetXptMixerBGVidInputSelect(kBlack);
    c.SetXptMixerBGKeyInputSelect(kBlack);
    WriteField(kRegVidProcControl, 0, 0xFFFFE7FF, 0);
    SetCaptureReference();
}

// --- Output standard of the routed source ---

void DeviceServices::SetVideoOutputStandard(ZKR4Channel channel) {
    // Finds what feeds SDI output 1 or 2 by walking the crosspoints backwards, and gives the
    // output that source's standard. The routing must therefore be complete before this is called.
    // Other channels are ignored.
    if (channel != ZKR4_CHANNEL1 && channel != ZKR4_CHANNEL2)
        return;
    CZKR4Card& c = *mCard;
    ZKR4CrosspointID xpt = kBlack;
    if (channel == ZKR4_CHANNEL1)
        c.GetXptSDIOut1InputSelect(&xpt);
    else
        c.GetXptSDIOut2InputSelect(&xpt);
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    // For example, output 1 fed by the dual-link output, that by LUT 1, that by CSC 1 and that by
    // frame buffer 1 takes three steps back, and the fourth pass finds the standard. The limit of
    // six ends the walk if widgets feed each other in a circle, such as CSC 1 and LUT 1; the
    // output then keeps its standard.
    for (int hop = 0; hop < 6; hop++) {
        ZKR4CrosspointID next = kBlack;
        bool source = true;  // a source with a standard of its own ends the search
        switch (xpt) {
        case ZKR4_XptBlack:
        case ZKR4_XptFrameBuffer1YUV:
        case ZKR4_XptFrameBuffer2YUV:
        case ZKR4_XptFrameBuffer1RGB:
        case ZKR4_XptFrameBuffer2RGB: standard = GetZKR4StandardFromVideoFormat(Channel1VideoFormat()); break;
        case ZKR4_XptSDIIn1:
        case ZKR4_XptDuallinkIn:
            standard = GetZKR4StandardFromVideoFormat(c.GetSDIInputVideoFormat(ZKR4_CHANNEL1));
            break;
        case ZKR4_XptSDIIn2:
            standard = GetZKR4StandardFromVideoFormat(c.GetSDIInputVideoFormat(ZKR4_CHANNEL2));
            break;
        // The converter changes the standard, so the search must stop at its output. Following its
        // input would give the output the standard from before the conversion.
        case ZKR4_XptConversionModule: {
            ZKR4Standard out = ZKR4_STANDARD_INVALID;
            c.GetConverterOutStandard(&out);
            if (out < ZKR4_STANDARD_INVALID)
                c.SetSDIOutputStandard(channel, out);
            return;
        }
        case ZKR4_XptCSC1VidYUV:
        case ZKR4_XptCSC1KeyYUV:
        case ZKR4_XptCSC1VidRGB: c.GetXptCSC1VidInputSelect(&next); source = false; break;
        case ZKR4_XptCSC2VidYUV:
        case ZKR4_XptCSC2KeyYUV:
        case ZKR4_XptCSC2VidRGB: c.GetXptCSC2VidInputSelect(&next); source = false; break;
        case ZKR4_XptCompressionModule: c.GetXptCompressionModInputSelect(&next); source = false; break;
        case ZKR4_XptDuallinkOut: c.GetXptDuallinkOutInputSelect(&next); source = false; break;
        // The mixer is followed through its foreground video input alone; the background and key
        // inputs are not looked at, so they are taken to share the foreground's standard.
        case ZKR4_XptMixerVidYUV:
        case ZKR4_XptMixerKeyYUV: c.GetXptMixerFGVidInputSelect(&next); source = false; break;
        case ZKR4_XptLUT1RGB: c.GetXptLUTInputSelect(&next); source = false; break;
        case ZKR4_XptLUT2RGB: c.GetXptXptLUT2InputSelect(&next); source = false; break;
        // An unlisted source ends the search and leaves the output's standard unchanged. A widget
        // added to the routing needs a case here if outputs behind it are to be followed.
        default: return;
        }
        if (source) {
            // ZKR4_STANDARD_INVALID serves as the upper bound of the real standards, so a format
            // that has none is not written to the output.
            if (standard < ZKR4_STANDARD_INVALID)
                c.SetSDIOutputStandard(channel, standard);
            return;
        }
        xpt = next;
    }
}

// --- Colour-space matrices and LUTs ---

uint32_t DeviceServices::GetCSCRange() {
    // Gives the RGB range, in the 0 or 1 numbering of mRGB10Range, for the matrices and gamma
    // tables. The SDI range settings use another numbering, in which 1 corresponds to 0 here and
    // other values count as 1. Without dual link, RGB does not travel over SDI, so the frame
    // buffer's range decides.
    const ZKR4DeviceID id = DeviceID();
    if (!ZKR4DeviceCanDoDualLink(id))
        return mRGB10Range;
    if (GetCh1Mode()) {
        if (mSDIInput1FormatSelect == 1)
            return mSDIInput1RGBRange == 1 ? 0 : 1;
        return mRGB10Range;
    }
    if (IsRGBClass(Channel1FrameBufferFormat()))
        return mRGB10Range;
    // The frame buffer is not RGB in playback, so the RGB made by the converter is destined for
    // the output, and the output's range applies.
    return mSDIOutput1RGBRange == 1 ? 0 : 1;
}

void DeviceServices::UpdateJqColorSpaceMatrixSelect() {
    const ZKR4DeviceID id = DeviceID();
    if (!ZKR4DeviceCanDoProgrammableCSC(id))
        return;
    // Mode 0 follows the picture, Rec. 601 for SD and Rec. 709 for the rest; mode 2 forces Rec.
    // 709. Mode 1 and unknown values keep this Rec. 601 default.
    ZKR4ColorSpaceMatrixType matrix = ZKR4_Rec601Matrix;
    if (mColorSpaceMode == 0)
        matrix = IsSDFormat(Channel1VideoFormat()) ? ZKR4_Rec601Matrix : ZKR4_Rec709Matrix;
    else if (mColorSpaceMode == 2)
        matrix = ZKR4_Rec709Matrix;
    // At most five converters are set, whatever number the device reports. They get the same
    // matrix and black range, so a picture does not change colour with the converter it passes
    // through.
    uint32_t count = ZKR4DeviceGetNumCSCs(id);
    if (count > 5)
        count = 5;
    for (uint32_t i = 0; i < count; i++) {
        mCard->SetColorSpaceMatrixSelect(matrix, ZKR4Channel(i));
        mCard->SetColorSpaceRGBBlackRange(ZKR4RGBBlackRange(GetCSCRange()), ZKR4Channel(i));
    }
}

// Picks the gamma table type from the gamma mode, RGB range and SD or HD format, downloads tables
// where the type in effect differs, and then records the new types. The true result also covers
// devices without colour correction, where nothing is done.
bool DeviceServices::UpdateJqLUTSelect() {
    const ZKR4DeviceID id = DeviceID();
    const ZKR4VideoFormat format = Channel1VideoFormat();
    const GeneralFrameFormat general = GetGeneralFrameFormat(Channel1FrameBufferFormat());
    const bool capture = GetCh1Mode() != 0;
    if (!ZKR4DeviceCanDoColorCorrection(id))
        return true;

    const uint32_t r = GetCSCRange();
    uint32_t wanted = 2;
    switch (mGammaMode) {
    case 0: wanted = 1; break;
    // Mode 1 chooses by format and range: SD gives 3 for range 0 and 5 for range 1, while other
    // formats give 4 and 6. Modes 3 and 4 are the same two pairs without the look at the format.
    case 1: wanted = IsSDFormat(format) ? (r ? 5 : 3) : (r ? 6 : 4); break;
    case 2: wanted = 2; break;
    case 3: wanted = r ? 5 : 3; break;
    case 4: wanted = r ? 6 : 4; break;
    default: wanted = 2; break;
    }
    if (ZKR4DeviceCanDoDualLink(id) && mGammaMode != 0 && general == FORMAT_RGB) {
        if (!capture && mSDIOutput1Select == 2) {
            // mRGB10Range counts from 0 and the SDI range from 1, so it is shifted before
            // comparing. With mRGB10Range 0 and output range 1 both sides are 1, the ranges agree
            // and type 2 is used; with output range 2 they differ and type 7 is used.
            const uint32_t fbRange = mRGB10Range == 0 ? 1 : 2;
            wanted = fbRange == mSDIOutput1RGBRange ? 2 : 7;
        } else if (capture && mSDIInput1FormatSelect == 1) {
            wanted = 7;
        }
    }

    // Types in effect, LUT 1 to 5; a LUT the device lacks counts as LUT 1's.
    const int32_t widgets[5] = {6, 7, 50, 51, 62};
    // Both arrays are indexed by LUT number minus one and must stay in step. LUT 1 is taken as
    // present without a check, and its type comes from mLUTType instead of its register.
    const uint32_t typeRegs[5] = {10044, 10261, 10262, 10263, 10275};
    bool present[5];
    uint32_t types[5];
    for (int i = 0; i < 5; i++) {
        present[i] = i == 0 || HasWidget(widgets[i]);
        types[i] = i == 0 ? mLUTType : (present[i] ? ReadVirtual(typeRegs[i]) : mLUTType);
    }
    // In capture of a non-quad format, LUT 2 is set apart and holds type 7 regardless of the
    // wanted type. It is therefore left out of the comparison, the download and the type write for
    // the others, and handled on its own below.
    const bool captureThroughLUT2 = present[1] && capture && !IsQuadFormat(format);

    bool reload = false;
    // For wanted type 1 no table is generated or downloaded; the contents of the LUTs stay and
    // just the recorded types change.
    if (wanted != 1) {
        for (int i = 0; i < 5; i++)
            if ((i != 1 || !captureThroughLUT2) && types[i] != wanted)
                reload = true;
    }
    std::vector<double> table(1024);
    if (reload) {
        for (int direction = 0; direction < 2; direction++) {
            mCard->GenerateGammaTable(ZKR4LutType(wanted), direction, table.data());
            for (int i = 0; i < 5; i++) {
                if (!present[i] || (i == 1 && captureThroughLUT2))
                    continue;
                // Once a reload is needed, LUT 1 is loaded even if its type already matches, the
                // others just where theirs differs. With type 4 wanted and types 4, 4, 6, 4, 4 in
                // effect during playback, LUTs 1 and 3 are loaded.
                if (i == 0 || types[i] != wanted)
                    mCard->DownloadLUTToHW(table.data(), ZKR4Channel(i), direction);
            }
        }
    }
    if (captureThroughLUT2 && types[1] != 7) {
        for (int direction = 0; direction < 2; direction++) {
            mCard->GenerateGammaTable(ZKR4LutType(7), direction, table.data());
            mCard->DownloadLUTToHW(table.data(), ZKR4_CHANNEL2, direction);
        }
        WriteField(10261, 7, kAll, 0);
    }
    // The types are recorded after the downloads, because the next call compares against them to
    // skip tables that are already loaded. Changing a recorded type without loading its table
    // would leave the old curve in use.
    WriteField(10044, wanted, kAll, 0);
    if (!captureThroughLUT2)
        WriteField(10261, wanted, kAll, 0);
    for (int i = 2; i < 5; i++)
        if (present[i])
            WriteField(typeRegs[i], wanted, kAll, 0);
    return true;
}

// --- RP188 pass-through ---

namespace {

// Says where one SDI output's timecode is controlled: the register and bit number written when
// pass-through is enabled, and the output's own RP188 register.
struct RP188Output {
    uint32_t selectRegister;
    uint32_t selectBit;
    uint32_t rp188Register;
};

// Two widget numbers can stand for the same output and then share a row, as 16 and 20 do. For an
// unknown widget the result is false and out is not filled in, so callers must test the result
// before reading it.
bool RP188OutputOf(int32_t widget, RP188Output* out) {
    switch (widget) {
    case 16:
    case 20: *out = {0, 28, 29}; return true;
    case 17:
    case 21: *out = {0, 29, 64}; return true;
    case 18:
    case 22: *out = {267, 28, 268}; return true;
    case 19:
    case 23: *out = {267, 29, 273}; return true;
    case 60:
    case 69: *out = {267, 30, 342}; return true;
    case 70: *out = {267, 31, 418}; return true;
    case 71: *out = {267, 26, 427}; return true;
    case 72: *out = {267, 27, 436}; return true;
    default: return false;
    }
}

}  // namespace

void DeviceServices::EnableRP188EtoE(ZKR4WidgetID input, ZKR4WidgetID output) {
    RP188Output o;
    if (input < 10 || input > 13 || !RP188OutputOf(output, &o))
        return;
    // The mode goes into bits 21 and 22: inputs 10 and 12 give 0, inputs 11 and 13 give 2, which
    // sets bit 22 alone. Input 11 to output 17, for example, sets bit 29 of register 0 and then
    // bit 23, the top byte and the mode in register 64.
    const uint32_t mode = (input == 10 || input == 12) ? 0 : 2;
    WriteField(o.selectRegister, 1, 1u << o.selectBit, o.selectBit);
    WriteField(o.rp188Register, 1, 1u << 23, 23);
    WriteField(o.rp188Register, 0xFF, 0xFF000000, 24);
    WriteField(o.rp188Register, mode, 0x600000, 21);
}

// Clears just the pass-through bit that EnableRP188EtoE sets. The select bit, the top byte and the
// mode keep their values, and enabling again rewrites them.
void DeviceServices::DisableRP188EtoE(ZKR4WidgetID output) {
    RP188Output o;
    if (RP188OutputOf(output, &o))
        WriteField(o.rp188Register, 0, 1u << 23, 23);
}

// --- Video processor and pan fields ---

void DeviceServices::SetForegroundVideoCrosspoint(ZKR4Crosspoint x) { WriteField(kRegVidProcXptControl, x, 0xF, 0); }
// The three crosspoint fields are neighbouring four-bit groups of one register, so mask and shift
// must move together; a wrong mask would overwrite another layer's choice.
void DeviceServices::SetBackgroundVideoCrosspoint(ZKR4Crosspoint x) { WriteField(kRegVidProcXptControl, x, 0xF0, 4); }
void DeviceServices::SetForegroundKeyCrosspoint(ZKR4Crosspoint x) { WriteField(kRegVidProcXptControl, x, 0xF00, 8); }
void DeviceServices::SetPanMode(ZKR4PanMode mode) { WriteField(kRegPanControl, mode, 0xC0000000, 30); }
// The offsets have 12 bits each, giving a range of 0 to 4095, and share their register with the
// pan mode in bits 30 and 31.
void DeviceServices::SetPanModeOffsetH(uint32_t offset) { WriteField(kRegPanControl, offset, 0xFFF, 0); }
void DeviceServices::SetPanModeOffsetV(uint32_t offset) { WriteField(kRegPanControl, offset, 0xFFF000, 12); }

bool DeviceServices::IsPanModeEnabled(ZKR4VideoFormat format) const {
    switch (format) {
    case ZKR4_FORMAT_1080psf_2K_2398:
    case ZKR4_FORMAT_1080psf_2K_2400:
    case ZKR4_FORMAT_1080psf_2K_2500:
    case ZKR4_FORMAT_2K_2398:
    case ZKR4_FORMAT_2K_2400:
    case ZKR4_FORMAT_2K_2500: return mPanMode == 2 || mPanMode == 3;
    default: return false;
    }
}

// Mode 2 keeps the 2K raster and mode 3 yields the 1080-line HD format, both in segmented-frame
// form. ZKR4_FORMAT_2K_2400 becomes ZKR4_FORMAT_1080psf_2K_2400 in mode 2 and
// ZKR4_FORMAT_1080psf_2400 in mode 3. Formats outside the 2K list come back unchanged.
ZKR4VideoFormat DeviceServices::GetPanModeTransformedFormat(ZKR4VideoFormat format) const {
    if (mPanMode != 2 && mPanMode != 3)
        return format;
    const bool two = mPanMode == 2;
    switch (format) {
    case ZKR4_FORMAT_1080psf_2K_2398:
    case ZKR4_FORMAT_2K_2398: return two ? ZKR4_FORMAT_1080psf_2K_2398 : ZKR4_FORMAT_1080psf_2398;
    case ZKR4_FORMAT_1080psf_2K_2400:
    case ZKR4_FORMAT_2K_2400: return two ? ZKR4_FORMAT_1080psf_2K_2400 : ZKR4_FORMAT_1080psf_2400;
    // At 25 frames the HD result is the 1080i format with 50 fields, since a segmented frame is
    // carried as two fields.
    case ZKR4_FORMAT_1080psf_2K_2500:
    case ZKR4_FORMAT_2K_2500: return two ? ZKR4_FORMAT_1080psf_2K_2500 : ZKR4_FORMAT_1080i_5000;
    default: return format;
    }
}
