// The small cards' policies: the PelmWovPlus and the PelmWiv.
#include "familyservices.h"
#include "zkr4utils.h"

namespace {

const ZKR4CrosspointID kBlack = ZKR4_XptBlack;

// An input select and the crosspoint it routes.
struct InputRoute {
    uint32_t select;
    ZKR4CrosspointID source;
};

// Select 0 is SDI input 1 and select 1 the analog input. Any other select has no row, so InputOf
// gives null for it.
const InputRoute kWovPlusInputs[] = {{0, ZKR4_XptSDIIn1}, {1, ZKR4_XptAnalogIn}};
const InputRoute kWivInputs[] = {
    {0, ZKR4_XptSDIIn1}, {1, ZKR4_XptHDMIIn}, {2, ZKR4_XptAnalogIn}, {5, ZKR4_XptDuallinkIn}};

// Returns a pointer into the table itself, which lives as long as the program, or null when no row
// matches. In kWivInputs, select 5 finds the fourth row, while select 3 gives null.
template <size_t N>
const ZKR4CrosspointID* InputOf(const InputRoute (&routes)[N], uint32_t select) {
    for (const InputRoute& r : routes)
        if (r.select == select)
            return &r.source;
    return nullptr;
}

ZKR4ReferenceSource WovPlusInputReference(uint32_t select) {
    return select == 1 ? ZKR4_REFERENCE_ANALOG_INPUT : ZKR4_REFERENCE_INPUT1;
}

// Select 5 ends at input 1 like select 0, just as WivInputFormat reads both formats from the same
// SDI input. Unlisted selects get input 1 too.
ZKR4ReferenceSource WivInputReference(uint32_t select) {
    return select == 1 ? ZKR4_REFERENCE_HDMI_INPUT : select == 2 ? ZKR4_REFERENCE_ANALOG_INPUT : ZKR4_REFERENCE_INPUT1;
}

// The terms both cards' playback and capture read.
struct Terms {
    ZKR4VideoFormat fmt;
    bool rgb1, rgb2, keyer;
};

// Compression, converter and CSC 1 inputs of playback, in that order.
void RouteFrameBufferChain(CZKR4Card& c, GeneralFrameFormat gff, bool keyer) {
    c.SetXptCompressionModInputSelect(ZKR4_XptFrameBuffer1YUV);
    // rgbPath decides the order of CSC 1 and LUT 1. If true, buffer RGB passes LUT 1 and then CSC
    // 1, which gives YUV. If false, CSC 1 makes RGB from YUV and feeds LUT 1. RouteLUT1 has to
    // compute the same value, or the two modules could end up feeding each other.
    const bool rgbPath = keyer || gff == FORMAT_RGB;
    // The keyer outranks the frame format: with it on, the converter takes the mixer's picture
    // even for RGB or compressed frames.
    c.SetXptConversionModInputSelect(keyer ? ZKR4_XptMixerVidYUV
                                     : gff == FORMAT_RGB ? ZKR4_XptCSC1VidYUV
                                     : gff == FORMAT_COMPRESSED ? ZKR4_XptCompressionModule
                                                                : ZKR4_XptFrameBuffer1YUV);
    c.SetXptColorSpaceConverterInputSelect(rgbPath ? ZKR4_XptLUT1RGB
                                           : gff == FORMAT_COMPRESSED ? ZKR4_XptCompressionModule
                                                                      : ZKR4_XptFrameBuffer1YUV);
}

void RouteLUT1(CZKR4Card& c, GeneralFrameFormat gff, bool keyer) {
    const bool rgbPath = keyer || gff == FORMAT_RGB;
    c.SetXptLUTInputSelect(rgbPath ? ZKR4_XptFrameBuffer1RGB : ZKR4_XptCSC1VidRGB);
    // The bank goes with the position of LUT 1: bank 0 when it reads the frame buffer, bank 1 when
    // it reads CSC 1. Change the two together.
    c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, rgbPath ? 0 : 1);
}

// Frame buffer 1 of playback: the compression module, or the selected input.
template <size_t N>
void RouteFrameBuffer1(CZKR4Card& c, GeneralFrameFormat gff, const InputRoute (&inputs)[N], uint32_t select) {
    // Compressed playback ignores the input select. For other formats, a select without a table
    // row leaves the crosspoint as it was.
    if (gff == FORMAT_COMPRESSED)
        c.SetXptFrameBuffer1InputSelect(ZKR4_XptCompressionModule);
    else if (const ZKR4CrosspointID* in = InputOf(inputs, select))
        c.SetXptFrameBuffer1InputSelect(*in);
}

}  // namespace

// --- PelmWovPlus ---

void PelmWovPlusServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) {
    CZKR4Card& c = *mCard;
    // This is the format after the pan transform, so all the format tests below work on the
    // transformed one.
    const ZKR4VideoFormat fmt = PanTransformed(Channel1VideoFormat());
    const bool rgb1 = IsFrameBufferFormatRGB(FrameBufferFormat(ZKR4_CHANNEL1));
    const bool keyer = SmallKeyerOn(IsFrameBufferFormatRGB(FrameBufferFormat(ZKR4_CHANNEL2)));
    // Select 4 on output 1, or a B format, plays frame buffers 1 and 2 side by side on SDI outputs
    // 1 and 2. It is tested first, so on the outputs it outranks the keyer and compression.
    const bool two = mSDIOutput1Select == 4 || IsVideoFormatB(fmt);

    // s reaches an output only with two streams, or through select 3 on output 2 while the keyer
    // is on. In the plain cases it stays black.
    ZKR4CrosspointID p = ZKR4_XptFrameBuffer1YUV, s = kBlack;
    if (two) {
        p = gff == FORMAT_RGB ? ZKR4_XptCSC1VidYUV : ZKR4_XptFrameBuffer1YUV;
        s = gff == FORMAT_RGB ? ZKR4_XptCSC2VidYUV : ZKR4_XptFrameBuffer2YUV;
    } else if (keyer) {
        p = ZKR4_XptMixerVidYUV;
        s = ZKR4_XptMixerKeyYUV;
    } else if (gff == FORMAT_RGB) {
        p = ZKR4_XptCSC1VidYUV;
    } else if (gff == FORMAT_COMPRESSED) {
        p = ZKR4_XptCompressionModule;
    }

    RouteFrameBufferChain(c, gff, keyer);
    RouteLUT1(c, gff, keyer);
    RouteFrameBuffer1(c, gff, kWovPlusInputs, mInputSelect);
    c.SetXptFrameBuffer2InputSelect(kBlack);

    // The converter is used if the secondary format differs from the playing one, or if
    // mIsoConvertEnable is set and fmt passes IsSDPair. Otherwise secondary is simply p.
    const bool converted = mSecondaryFormatSelect != uint32_t(fmt) || (mIsoConvertEnable && IsSDPair(fmt));
    const ZKR4CrosspointID secondary = converted ? ZKR4_XptConversionModule : p;
    if (two) {
        c.SetXptSDIOut1InputSelect(p);
        c.SetXptSDIOut2InputSelect(s);
    } else {
        // Select 3 pairs picture and key: output 1 shows p, output 2 the key from the mixer or CSC
        // 1. Without a keyer or RGB frames there is no key, so output 2 repeats p. Selects not
        // listed leave the crosspoint unchanged.
        if (mSDIOutput1Select == 0 || mSDIOutput1Select == 3)
            c.SetXptSDIOut1InputSelect(p);
        else if (mSDIOutput1Select == 1)
            c.SetXptSDIOut1InputSelect(secondary);
        if (mSDIOutput2Select == 0)
            c.SetXptSDIOut2InputSelect(p);
        else if (mSDIOutput2Select == 1)
            c.SetXptSDIOut2InputSelect(secondary);
        else if (mSDIOutput2Select == 3)
            c.SetXptSDIOut2InputSelect(keyer ? s : gff == FORMAT_RGB ? ZKR4_XptCSC1KeyYUV : p);
    }
    if (mAnalogOutputSelect == 0)
        c.SetXptAnalogOutInputSelect(p);
    else if (mAnalogOutputSelect == 1)
        c.SetXptAnalogOutInputSelect(secondary);

    // The keyer is routed before the reference is applied, because k.live decides whether the
    // capture or the display select supplies that reference.
    const KeyerRouting k = RouteSmallKeyer(gff, rgb1, keyer, nullptr, InputOf(kWovPlusInputs, mInputSelect));
    ApplyKeyerChannels(k, two);
    ApplyReference(k.live ? mCaptureReferenceSelect : mDisplayReferenceSelect, WovPlusInputReference(mInputSelect),
                   true, fmt);
}

void PelmWovPlusServices::SetDeviceXPointCapture(GeneralFrameFormat gff) {
    // The base class routes first, so the values set below remain wherever both write the same
    // crosspoint.
    DeviceServices::SetDeviceXPointCapture(gff);
    CZKR4Card& c = *mCard;
    const ZKR4VideoFormat fmt = Channel1VideoFormat();
    const ZKR4VideoFormat inFmt = mInputSelect == 1   ? c.GetAnalogInputVideoFormat()
                                  : mInputSelect == 0 ? GetInputVideoFormat(0, false)
                                                      : ZKR4_FORMAT_UNKNOWN;
    const ZKR4CrosspointID in = mInputSelect == 0 ? ZKR4_XptSDIIn1 : ZKR4_XptAnalogIn;
    // A compatible input can be recorded as it is; any other has to pass the converter first.
    const bool compatible = GetTransportCompatibleFormat(inFmt, fmt) == fmt;
    const ZKR4VideoFormat sec = ZKR4VideoFormat(mSecondaryFormatSelect);

    const bool convertRecord = !compatible || (mIsoConvertEnable && IsSDPair(fmt));
    // record is the picture in the channel's format, other the remaining one. An incompatible
    // input gives the converter as record and the raw input as other. A compatible one, with
    // mIsoConvertEnable off, gives the reverse.
    const ZKR4CrosspointID record = convertRecord ? ZKR4_XptConversionModule : in;
    const ZKR4CrosspointID other = convertRecord ? in : ZKR4_XptConversionModule;

    c.SetXptCompressionModInputSelect(compatible ? in : ZKR4_XptConversionModule);
    // The converter reads the raw input, never the compression module, which may itself be reading
    // the converter.
    c.SetXptConversionModInputSelect(in);
    const bool videoInput = mInputSelect == 0 || mInputSelect == 1;
    if (videoInput) {
        // The input passes CSC 1 and then LUT 1 to become the RGB that an RGB frame buffer takes
        // below. LUT 1 reads CSC 1, hence bank 1 as in RouteLUT1.
        c.SetXptColorSpaceConverterInputSelect(compatible ? in : ZKR4_XptConversionModule);
        c.SetXptLUTInputSelect(ZKR4_XptCSC1VidRGB);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, 1);
    }
    if (gff == FORMAT_COMPRESSED)
        c.SetXptFrameBuffer1InputSelect(ZKR4_XptCompressionModule);
    else if (gff == FORMAT_RGB) {
        if (videoInput)
            c.SetXptFrameBuffer1InputSelect(ZKR4_XptLUT1RGB);
    } else {
        const bool convert = !compatible || (mIsoConvertEnable && IsSDPair(sec) && IsSDPair(fmt));
        c.SetXptFrameBuffer1InputSelect(convert ? ZKR4_XptConversionModule : in);
    }
    c.SetXptFrameBuffer2InputSelect(kBlack);

    ZKR4VideoFormat now = ZKR4_FORMAT_UNKNOWN;
    c.GetVideoFormat(now, ZKR4_CHANNEL1);
    // Select 1 shows the other picture only if the secondary format differs from the channel's, or
    // if mIsoConvertEnable is set and sec passes IsSDPair. Otherwise it shows the same as select
    // 0.
    const bool secondaryTest = sec != now || (mIsoConvertEnable && IsSDPair(sec));
    const ZKR4CrosspointID second = secondaryTest ? other : record;
    // The three outputs share one rule, so each select is paired with its crosspoint's setter.
    // Values other than 0 and 1 write nothing.
    for (auto out : {std::make_pair(mSDIOutput1Select, &CZKR4Card::SetXptSDIOut1InputSelect),
                     std::make_pair(mSDIOutput2Select, &CZKR4Card::SetXptSDIOut2InputSelect),
                     std::make_pair(mAnalogOutputSelect, &CZKR4Card::SetXptAnalogOutInputSelect)}) {
        if (out.first == 0)
            (c.*out.second)(record);
        else if (out.first == 1)
            (c.*out.second)(second);
    }
    ApplyReference(mCaptureReferenceSelect, WovPlusInputReference(mInputSelect), false, fmt);
}

void PelmWovPlusServices::SetDeviceMiscRegisters(ZKR4Mode mode) {
    DeviceServices::SetDeviceMiscRegisters(mode);
    CZKR4Card& c = *mCard;
    Channel1State ch = ReadChannel1();
    // Select 4 and B formats play frame buffer 2 beside frame buffer 1, so channel 2 takes over
    // channel 1's pixel format. Select 3 does the same.
    if (mSDIOutput1Select == 3 || mSDIOutput1Select == 4 || IsVideoFormatB(ch.format))
        c.SetFrameBufferFormat(ZKR4_CHANNEL2, ch.frameBuffer, true);
    SetVANCEightBit(ch.frameBuffer);
    // ApplyPan gets ch by address and can change it, so the DAC, converter and output steps come
    // after it and use the result.
    ApplyPan(&ch, mode);
    const ZKR4VideoFormat inFmt = mInputSelect == 1   ? c.GetAnalogInputVideoFormat()
                                  : mInputSelect == 0 ? GetInputVideoFormat(0, false)
                                                      : ZKR4_FORMAT_UNKNOWN;
    UpdateWIVVideoDAC(ch.format, ch.standard);
    // The first argument is true only while capturing an input whose format differs from the
    // channel's. In playback it is false whatever the input.
    SetConverterDirection(mode == ZKR4_MODE_CAPTURE && inFmt != ch.format, ch.format, ch.standard, false);
    // The outputs' payload identifiers are not inserted on this card.
    SetSDIOutputFormat(ZKR4_CHANNEL1, mSDIOutput1Select == 1, ch.geometry, ch.standard);
    SetSDIOutputFormat(ZKR4_CHANNEL2, mSDIOutput2Select == 1, ch.geometry, ch.standard);
    ProbeAnalogInput();
}

// --- PelmWiv ---

void PelmWivServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) {
    CZKR4Card& c = *mCard;
    const ZKR4VideoFormat fmt = PanTransformed(Channel1VideoFormat());
    const bool formatB = IsVideoFormatB(fmt);
    const bool rgb1 = IsFrameBufferFormatRGB(FrameBufferFormat(ZKR4_CHANNEL1));
    const bool keyer = SmallKeyerOn(IsFrameBufferFormatRGB(FrameBufferFormat(ZKR4_CHANNEL2)));
    // The second path needs the keyer on and a mode from 3 to 5. Mode 4 sends frame buffer 2
    // through LUT 2 into CSC 2; mode 2 leaves both modules on black.
    const bool keyer2 = keyer && mDSKMode >= 3 && mDSKMode <= 5;
    // For B formats, default mode 1 with no streaming process passes SDI inputs 1 and 2 through
    // instead of playing the frame buffers.
    const bool defaultInput = mStreamingAppPID == 0 && mDefaultVideoOutMode == 1;

    RouteFrameBufferChain(c, gff, keyer);
    c.SetXptCSC2VidInputSelect(keyer2 ? ZKR4_XptLUT2RGB : kBlack);
    RouteLUT1(c, gff, keyer);
    c.SetXptXptLUT2InputSelect(keyer2 ? ZKR4_XptFrameBuffer2RGB : kBlack);
    if (keyer2)
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL2, 0);
    // The dual-link output takes RGB from frame sync 2, so the single-stream branches below keep
    // an RGB source there. A B format uses that sync for its second stream.
    c.SetXptDuallinkOutInputSelect(ZKR4_XptFrameSync2RGB);

    // With mGammaMode 0 this RGB passes LUT 1; any other value takes it straight from the frame
    // buffer.
    const ZKR4CrosspointID rgbSync = mGammaMode == 0 ? ZKR4_XptLUT1RGB : ZKR4_XptFrameBuffer1RGB;
    if (formatB) {
        c.SetXptFrameSync2InputSelect(defaultInput ? ZKR4_XptSDIIn2 : ZKR4_XptFrameBuffer2YUV);
        c.SetXptFrameSync1InputSelect(defaultInput ? ZKR4_XptSDIIn1 : ZKR4_XptFrameBuffer1YUV);
    } else if (keyer || gff == FORMAT_RGB) {
        c.SetXptFrameSync2InputSelect(rgbSync);
        c.SetXptFrameSync1InputSelect(keyer ? ZKR4_XptMixerVidYUV : ZKR4_XptCSC1VidYUV);
    } else {
        // YUV and compressed frames reach sync 2 as RGB as well, since CSC 1 converts them and LUT
        // 1 passes them on.
        c.SetXptFrameSync2InputSelect(ZKR4_XptLUT1RGB);
        c.SetXptFrameSync1InputSelect(gff == FORMAT_COMPRESSED ? ZKR4_XptCompressionModule
                                                               : ZKR4_XptFrameBuffer1YUV);
    }
    RouteFrameBuffer1(c, gff, kWivInputs, mInputSelect);

    const bool converted = mSecondaryFormatSelect != uint32_t(fmt) || (mIsoConvertEnable && IsSDPair(fmt));
    // Sync 1 already holds the mixer, CSC 1, decompressed or buffer picture chosen above, so the
    // outputs need no format cases of their own.
    const ZKR4CrosspointID primary = ZKR4_XptFrameSync1YUV;
    const ZKR4CrosspointID secondary = converted ? ZKR4_XptConversionModule : primary;
    if (formatB) {
        c.SetXptSDIOut2InputSelect(ZKR4_XptFrameSync2YUV);
        c.SetXptSDIOut1InputSelect(ZKR4_XptFrameSync1YUV);
    } else {
        // Both SDI outputs follow output 1's select. With 3, output 1 carries the picture and
        // output 2 the key from CSC 1, provided frame buffer 1 is RGB; if not, both carry the
        // picture.
        switch (mSDIOutput1Select) {
        case 0: c.SetXptSDIOut2InputSelect(primary); c.SetXptSDIOut1InputSelect(primary); break;
        case 1: c.SetXptSDIOut2InputSelect(secondary); c.SetXptSDIOut1InputSelect(secondary); break;
        case 2:
            c.SetXptSDIOut2InputSelect(ZKR4_XptDuallinkOut);
            c.SetXptSDIOut1InputSelect(ZKR4_XptDuallinkOut);
            break;
        case 3:
            c.SetXptSDIOut2InputSelect(rgb1 ? ZKR4_XptCSC1KeyYUV : primary);
            c.SetXptSDIOut1InputSelect(primary);
            break;
        default: break;
        }
    }
    for (auto out : {std::make_pair(mHDMIOutputSelect, &CZKR4Card::SetXptHDMIOutInputSelect),
                     std::make_pair(mAnalogOutputSelect, &CZKR4Card::SetXptAnalogOutInputSelect)}) {
        if (out.first == 0)
            (c.*out.second)(primary);
        else if (out.first == 1)
            (c.*out.second)(secondary);
    }

    const ZKR4CrosspointID graphic[2] = {ZKR4_XptCSC2VidYUV, ZKR4_XptCSC2KeyYUV};
    const KeyerRouting k = RouteSmallKeyer(gff, rgb1, keyer, graphic, InputOf(kWivInputs, mInputSelect));
    ApplyKeyerChannels(k, formatB);
    ApplyReference(k.live ? mCaptureReferenceSelect : mDisplayReferenceSelect, WivInputReference(mInputSelect), true,
                   fmt);
}

namespace {

ZKR4VideoFormat WivInputFormat(DeviceServices& s, CZKR4Card& c, uint32_t select) {
    switch (select) {
    case 0:
    case 5: return s.GetInputVideoFormat(0, false);
    case 1: return c.GetHDMIInputVideoFormat();
    case 2: return c.GetAnalogInputVideoFormat();
    default: return ZKR4_FORMAT_UNKNOWN;
    }
}

}  // namespace

void PelmWivServices::SetDeviceXPointCapture(GeneralFrameFormat gff) {
    DeviceServices::SetDeviceXPointCapture(gff);
    CZKR4Card& c = *mCard;
    const ZKR4VideoFormat fmt = Channel1VideoFormat();
    const bool formatB = IsVideoFormatB(fmt);
    const ZKR4VideoFormat inFmt = WivInputFormat(*this, c, mInputSelect);
    const uint32_t select = mInputSelect;
    const bool videoInput = select <= 2;
    // For dual link, in is CSC 1's YUV output and not the connector, because the RGB input has to
    // be converted before a YUV destination can use it. Selects without a source give black.
    const ZKR4CrosspointID in = select == 0   ? ZKR4_XptSDIIn1
                                : select == 1 ? ZKR4_XptHDMIIn
                                : select == 2 ? ZKR4_XptAnalogIn
                                : select == 5 ? ZKR4_XptCSC1VidYUV
                                              : kBlack;
    const bool compatible = GetTransportCompatibleFormat(inFmt, fmt) == fmt;
    const ZKR4VideoFormat sec = ZKR4VideoFormat(mSecondaryFormatSelect);

    c.SetXptCompressionModInputSelect(compatible ? in : ZKR4_XptConversionModule);
    c.SetXptConversionModInputSelect(in);
    if (videoInput)
        c.SetXptColorSpaceConverterInputSelect(compatible ? in : ZKR4_XptConversionModule);
    else if (select == 5)
        c.SetXptColorSpaceConverterInputSelect(ZKR4_XptLUT1RGB);
    // Dual-link RGB runs through LUT 1 and then CSC 1, with bank 0. YUV inputs run the other way
    // round, with bank 1. In both cases the dual-link output gets RGB.
    if (select == 5) {
        c.SetXptLUTInputSelect(ZKR4_XptDuallinkIn);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, 0);
        c.SetXptDuallinkOutInputSelect(ZKR4_XptDuallinkIn);
    } else if (videoInput) {
        c.SetXptLUTInputSelect(ZKR4_XptCSC1VidRGB);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, 1);
        c.SetXptDuallinkOutInputSelect(ZKR4_XptLUT1RGB);
    }

    ZKR4VideoFormat now = ZKR4_FORMAT_UNKNOWN;
    c.GetVideoFormat(now, ZKR4_CHANNEL1);
    const bool secondaryTest = sec != now || (mIsoConvertEnable && IsSDPair(sec));
    // Value 1 uses sync 2 only if there is a distinct secondary picture. Value 2 counts only for
    // callers that pass dualLink, so on HDMI it writes nothing.
    auto bySelect = [&](uint32_t value, bool (CZKR4Card::*set)(ZKR4CrosspointID), bool dualLink) {
        if (value == 0)
            (c.*set)(ZKR4_XptFrameSync1YUV);
        else if (value == 1)
            (c.*set)(secondaryTest ? ZKR4_XptFrameSync2YUV : ZKR4_XptFrameSync1YUV);
        else if (value == 2 && dualLink)
            (c.*set)(ZKR4_XptDuallinkOut);
    };
    // A B format arrives as two streams, and each keeps its own sync and frame buffer. Output 2 is
    // therefore tied to sync 2, whereas in the other branch it follows output 1's select.
    if (formatB) {
        c.SetXptFrameSync2InputSelect(ZKR4_XptSDIIn2);
        c.SetXptFrameSync1InputSelect(ZKR4_XptSDIIn1);
        c.SetXptFrameBuffer1InputSelect(ZKR4_XptSDIIn1);
        c.SetXptFrameBuffer2InputSelect(ZKR4_XptSDIIn2);
        c.SetXptSDIOut2InputSelect(ZKR4_XptFrameSync2YUV);
    } else {
        // Sync 1 gets the picture in the channel's format and sync 2 the other one. If the input
        // needs converting, sync 1 reads the converter and sync 2 the raw input. bySelect relies
        // on this order.
        const bool convertSync1 = !compatible || (mIsoConvertEnable && IsSDPair(fmt));
        c.SetXptFrameSync2InputSelect(convertSync1 ? in : ZKR4_XptConversionModule);
        c.SetXptFrameSync1InputSelect(convertSync1 ? ZKR4_XptConversionModule : in);
        if (gff == FORMAT_COMPRESSED)
            c.SetXptFrameBuffer1InputSelect(ZKR4_XptCompressionModule);
        else if (gff == FORMAT_RGB) {
            // An RGB buffer takes dual-link RGB directly, bypassing LUT 1 and CSC 1.
            if (select == 5)
                c.SetXptFrameBuffer1InputSelect(ZKR4_XptDuallinkIn);
            else if (videoInput)
                c.SetXptFrameBuffer1InputSelect(ZKR4_XptLUT1RGB);
        } else {
            const bool convert = !compatible || (mIsoConvertEnable && IsSDPair(sec) && IsSDPair(fmt));
            c.SetXptFrameBuffer1InputSelect(convert ? ZKR4_XptConversionModule : in);
        }
        c.SetXptFrameBuffer2InputSelect(mDualChannelCapture ? ZKR4_XptSDIIn2 : kBlack);
        bySelect(mSDIOutput1Select, &CZKR4Card::SetXptSDIOut2InputSelect, true);
    }
    bySelect(mSDIOutput1Select, &CZKR4Card::SetXptSDIOut1InputSelect, true);
    bySelect(mHDMIOutputSelect, &CZKR4Card::SetXptHDMIOutInputSelect, false);
    bySelect(mAnalogOutputSelect, &CZKR4Card::SetXptAnalogOutInputSelect, true);
    ApplyReference(mCaptureReferenceSelect, WivInputReference(select), false, fmt);
}

void PelmWivServices::SetDeviceMiscRegisters(ZKR4Mode mode) {
    DeviceServices::SetDeviceMiscRegisters(mode);
    CZKR4Card& c = *mCard;
    Channel1State ch = ReadChannel1();
    if (IsVideoFormatB(ch.format))
        c.SetFrameBufferFormat(ZKR4_CHANNEL2, ch.frameBuffer, true);
    // The HDMI output is set up only on calls where StepHDMIStartup returns true.
    if (StepHDMIStartup()) {
        SetHDMIOutVideoBySelect(ch.standard, GetZKR4FrameRateFromVideoFormat(ch.format));
        SetHDMIColorSpaceAndProtocol();
    }
    SetVANCEightBit(ch.frameBuffer);
    ApplyPan(&ch, mode);
    const ZKR4VideoFormat inFmt = WivInputFormat(*this, c, mInputSelect);
    ProbeAnalogInput();
    UpdateWIVVideoDAC(ch.format, ch.standard);
    const bool secondary = mSDIOutput1Select == 1;
    SetSDIOutputFormat(ZKR4_CHANNEL1, secondary, ch.geometry, ch.standard);
    // The 3G setting has to follow the format the output really carries: the secondary format with
    // select 1, otherwise ch.format.
    c.SetSDIOut3GEnable(ZKR4_CHANNEL1, IsVideoFormatA(secondary ? ZKR4VideoFormat(mSecondaryFormatSelect) : ch.format));
    SetSDIOutputFormat(ZKR4_CHANNEL2, secondary, ch.geometry, ch.standard);
    SetConverterDirection(mode == ZKR4_MODE_CAPTURE && inFmt != ch.format, ch.format, ch.standard, false);
}
