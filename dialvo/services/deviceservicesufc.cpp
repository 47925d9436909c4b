// The routing the converter cards share: one channel (two for a second
// stream or a keyer graphic) on SDI outputs 1 and 2, the HDMI output and
// the analog or fifth SDI output, with the format converter making the
// secondary picture for the outputs that ask for it.
#include "deviceservices.h"
#include "zkr4utils.h"

namespace {

using Setter = bool (CZKR4Card::*)(ZKR4CrosspointID);

const ZKR4CrosspointID kBlack = ZKR4_XptBlack;
const uint32_t kRegCh1Control = 1, kRegCh2Control = 5, kRegHDMIInputStatus = 126;
const uint32_t kRegSDIOut1Control = 129, kRegSDIOut2Control = 130, kRegSDIOut5Control = 337;
const uint32_t kRegHDMIOutputSelect = 10266;

// Indexed by output and then data stream, so the loops below can treat SDI outputs 1 and 2 alike.
// The calls go through a member pointer on the card object.
const Setter kSDIOut[2][2] = {{&CZKR4Card::SetXptSDIOut1InputSelect, &CZKR4Card::SetXptSDIOut1DS2InputSelect},
                              {&CZKR4Card::SetXptSDIOut2InputSelect, &CZKR4Card::SetXptSDIOut2DS2InputSelect}};

}  // namespace

// Some models keep the setting in the low byte alone. A value of 0x100 counts as off for them and
// as on for the others.
bool DeviceServices::UfcIso(const UfcModel& m) const {
    return m.lowByteFlags ? (mIsoConvertEnable & 0xFF) != 0 : mIsoConvertEnable != 0;
}

ZKR4ReferenceSource DeviceServices::UfcInputReference(const UfcModel& m) const {
    if (mInputSelect == 1)
        return ZKR4_REFERENCE_INPUT2;
    // HDMI can be the reference just on models with an HDMI selection; elsewhere selection 2 falls
    // back to input 1.
    if (mInputSelect == 2 && m.hdmiSelect)
        return ZKR4_REFERENCE_HDMI_INPUT;
    return ZKR4_REFERENCE_INPUT1;
}

// Chooses a primary picture, a second stream or key, and a dual-link source, and then hands them
// to the outputs according to their selections. Whether the converter runs is known only after the
// outputs have been looked at, so that switch is written last.
void DeviceServices::UfcPlayback(GeneralFrameFormat gff, const UfcModel& m) {
    CZKR4Card& c = *mCard;
    PlaybackTerms t = ReadPlaybackTerms(gff);
    const ZKR4VideoFormat vf = t.vf;
    const bool keyer = t.keyer, two = t.two, rgbFrame = t.rgbFrame, compressed = t.compressed;
    const bool threeGb = mSDIOutTransportType == 4;
    // The secondary picture differs from the channel's.
    const bool converted = mSecondaryFormatSelect != uint32_t(vf) || (UfcIso(m) && IsSDPair(vf));
    // Set as a side effect of primaryOrConverted when an output really takes the converter's
    // picture, and written to the card at the end.
    bool conv = false;

    // SDI needs YUV here, so RGB frames pass through CSC 1 and YUV frames are taken straight from
    // the frame buffer. The second stream and the dual-link source stay black unless a branch
    // below sets them.
    ZKR4CrosspointID a = rgbFrame ? ZKR4_XptCSC1VidYUV : ZKR4_XptFrameBuffer1YUV, b = kBlack, l = kBlack;
    if (two) {
        c.SetMode(ZKR4_CHANNEL2, ZKR4_MODE_DISPLAY, true);
        c.SetFrameBufferFormat(ZKR4_CHANNEL2, t.fb1, true);
        // Channel 2 has just been given channel 1's format, so the terms read earlier must be
        // brought into line. The keyer graphic below is chosen by this flag.
        t.rgb2 = t.rgb1;
        b = rgbFrame ? ZKR4_XptCSC2VidYUV : ZKR4_XptFrameBuffer2YUV;
    } else if (keyer) {
        a = ZKR4_XptMixerVidYUV;
        b = ZKR4_XptMixerKeyYUV;
    } else {
        // The compression module's picture takes precedence over the frame buffer or CSC 1 choice
        // made above.
        if (compressed)
            a = ZKR4_XptCompressionModule;
        l = ZKR4_XptLUT1RGB;
    }

    RouteConverterChain(t);
    c.SetXptDuallinkOutInputSelect(l);

    // A live input: SDI 1 or 2, the dual-link input, or HDMI where it is one.
    ZKR4CrosspointID liveInput = kBlack;
    const bool live = mInputSelect == 0 || mInputSelect == 1 || mInputSelect == 5 ||
                      (m.hdmiLive && mInputSelect == 2);
    if (live)
        liveInput = mInputSelect == 0   ? ZKR4_XptSDIIn1
                    : mInputSelect == 1 ? ZKR4_XptSDIIn2
                    : mInputSelect == 2 ? ZKR4_XptHDMIIn
                                        : ZKR4_XptDuallinkIn;
    // Frame buffer 1 has one input, and compression wins over a live input. With neither, this
    // step does not write that crosspoint.
    if (compressed)
        c.SetXptFrameBuffer1InputSelect(ZKR4_XptCompressionModule);
    else if (live)
        c.SetXptFrameBuffer1InputSelect(liveInput);

    // The primary or, where asked and different, the converter's picture.
    auto primaryOrConverted = [&](uint32_t select) {
        if (select == 1 && converted) {
            conv = true;
            return ZKR4_XptConversionModule;
        }
        return a;
    };
    for (int n = 0; n < 2; n++) {
        const uint32_t select = n == 0 ? mSDIOutput1Select : mSDIOutput2Select;
        ZKR4CrosspointID first = a, second = b;  // the working pair unless a row below says otherwise
        // The empty branch keeps the working pair: two streams, or the mixer's video and key. With
        // two streams the output's own selection is not consulted at all. Selection 3 with neither
        // keyer nor RGB frames drops through to the plain primary picture.
        if (two || (select == 3 && keyer)) {
        } else if (select == 2) {
            // From here the pair is sent in one of two ways. With 3Gb transport, both outputs
            // carry first and second as their two data streams; otherwise output 1 carries first,
            // output 2 carries second, and their second streams are black.
            first = ZKR4_XptDuallinkOut;
            second = ZKR4_XptDuallinkOutDS2;
        } else if (select == 3 && rgbFrame) {
            first = ZKR4_XptCSC1VidYUV;
            second = ZKR4_XptCSC1KeyYUV;
        } else if (select <= 3) {
            (c.*kSDIOut[n][0])(primaryOrConverted(select));
            // Models with primaryDS2Unwritten keep the old second-stream routing for selections 0
            // and 1; selection 3 still blacks it.
            if (!m.primaryDS2Unwritten || select == 3)
                (c.*kSDIOut[n][1])(kBlack);
            continue;
        } else {
            continue;  // no row: the output keeps its routing
        }
        (c.*kSDIOut[n][0])(threeGb || n == 0 ? first : second);
        (c.*kSDIOut[n][1])(threeGb ? second : kBlack);
    }
    if (m.path5) {
        // The extra output follows output 1's selection and has both data streams to itself, so it
        // does not depend on the transport type. Two streams take precedence over dual link.
        const bool dual = !two && mSDIOutput1Select == 2;
        c.SetXptSDIOut5InputSelect(dual ? ZKR4_XptDuallinkOut : a);
        c.SetXptSDIOut5DS2InputSelect(two ? b : dual ? ZKR4_XptDuallinkOutDS2 : kBlack);
    }
    // Selections above 1 leave the output's routing alone. The value 99 uses this to skip the
    // analog output on models that have none.
    for (auto out : {std::make_pair(mHDMIOutputSelect, &CZKR4Card::SetXptHDMIOutInputSelect),
                     std::make_pair(m.analogOut ? mAnalogOutputSelect : 99u, &CZKR4Card::SetXptAnalogOutInputSelect)})
        if (out.first <= 1)
            (c.*out.second)(primaryOrConverted(out.first));

    // Modes 3-5 key frame buffer 2, through CSC 2 when it holds RGB.
    const ZKR4CrosspointID graphic[2] = {t.rgb2 ? ZKR4_XptCSC2VidYUV : ZKR4_XptFrameBuffer2YUV,
                                         t.rgb2 ? ZKR4_XptCSC2KeyYUV : ZKR4_XptFrameBuffer2YUV};
    // A null pointer tells the keyer that there is no live input. The result also decides the
    // reference below: when it reports live video, the capture reference setting is used although
    // the channel is playing.
    const KeyerRouting k = RouteSmallKeyer(gff, t.rgb1, keyer, graphic, live ? &liveInput : nullptr, t.rgb2);
    ApplyKeyerChannels(k, two);
    ApplyReference(k.live ? mCaptureReferenceSelect : mDisplayReferenceSelect, UfcInputReference(m), true, vf);
    c.SetEnableConverter(conv);
}

// The qualified call runs the shared capture routing even if a derived class overrides it, and the
// code after it replaces parts of that routing. Input format, match and primary picture are worked
// out first, since the widgets and outputs are chosen from them.
void DeviceServices::UfcCapture(GeneralFrameFormat gff, const UfcModel& m) {
    DeviceServices::SetDeviceXPointCapture(gff);
    CZKR4Card& c = *mCard;
    const ZKR4VideoFormat vf = Channel1VideoFormat();
    const bool levelB = IsVideoFormatB(vf);
    const bool stereoIn = mSDIInput1FormatSelect == 2;
    const bool dual = m.lowByteFlags ? (mDualChannelCapture & 0xFF) != 0 : mDualChannelCapture != 0;
    const bool two = stereoIn || levelB || dual;
    // Converts the frame buffer's range to the numbering of the SDI settings: mRGB10Range 1
    // becomes 2 and other values become 1, so it can be compared with mSDIInput1RGBRange.
    const uint32_t rangeFB = mRGB10Range == 1 ? 2 : 1;
    const bool rgbFrame = gff == FORMAT_RGB;
    const bool threeGb = mSDIOutTransportType == 4;
    const bool iso = UfcIso(m);
    const bool hdmi = m.hdmiSelect && mInputSelect == 2;

    ZKR4VideoFormat inVf = vf;
    uint32_t inFmt = 0;
    if (mInputSelect == 0 || mInputSelect == 5 || mInputSelect == 1) {
        // Selection 5 is a dual-link signal over inputs 1 and 2, and its format is read from input
        // 1.
        const int input = mInputSelect == 1 ? 1 : 0;
        inVf = m.cardInputFormat ? GetInputVideoFormat(input, false) : GetSdiInVideoFormat(input);
        inFmt = mInputSelect == 1 ? mSDIInput2FormatSelect : mSDIInput1FormatSelect;
    } else if (hdmi) {
        uint32_t rgb = 0;
        // A failed read counts as not RGB, so the flag does not depend on what the call left in
        // the variable.
        if (m.hdmiRGBDetect && !c.ReadRegister(kRegHDMIInputStatus, &rgb, 0x4, 2))
            rgb = 0;
        inFmt = rgb;
        inVf = c.GetHDMIInputVideoFormat();
    }
    const bool match = GetTransportCompatibleFormat(inVf, vf) == vf;
    const bool rgbIn = inFmt == 1;
    const ZKR4FrameBufferFormat fb1 = FrameBufferFormat(ZKR4_CHANNEL1);
    // Channel 2 is prepared here for stereo and level B formats. Dual-channel capture alone also
    // makes two true, but it does not write channel 2's format or mode at this point.
    if (stereoIn || levelB) {
        c.SetFrameBufferFormat(ZKR4_CHANNEL2, fb1, true);
        c.SetMode(ZKR4_CHANNEL2, ZKR4_MODE_CAPTURE, true);
    }

    ZKR4CrosspointID src = kBlack, srcDS = kBlack;
    switch (mInputSelect) {
    case 0: src = ZKR4_XptSDIIn1; srcDS = ZKR4_XptSDIIn1DS2; break;
    case 1: src = ZKR4_XptSDIIn2; srcDS = ZKR4_XptSDIIn2DS2; break;
    case 2: src = hdmi ? ZKR4_XptHDMIIn : kBlack; break;
    case 5: src = ZKR4_XptSDIIn1; srcDS = ZKR4_XptSDIIn2; break;
    default: break;
    }
    // Primary and secondary: the converter makes the secondary picture from
    // a matching input and the primary one from any other.
    bool conv = false;
    // With two streams these are the left as well as the right or second stream, and the converter
    // is not put between them. For a single stream they become the direct input and the converter,
    // in the order the match decides.
    ZKR4CrosspointID p = src, s = srcDS;
    if (!stereoIn && !levelB) {
        conv = true;
        const bool direct = match && !(iso && IsSDPair(vf));
        p = direct ? src : ZKR4_XptConversionModule;
        s = direct ? ZKR4_XptConversionModule : src;
    }

    const bool sdiRGB = rgbIn && !hdmi;
    // The dual-link receiver needs the raw input streams, so it is routed before src is replaced
    // by CSC 1's YUV picture. p and s were copied earlier and still name the raw inputs or the
    // converter.
    c.SetXptDualLinkIn1Select(sdiRGB ? src : kBlack);
    c.SetXptDualLinkIn1DSSelect(sdiRGB ? srcDS : kBlack);
    c.SetXptDualLinkIn2Select(kBlack);
    c.SetXptDualLinkIn2DSSelect(kBlack);
    if (sdiRGB) {
        src = ZKR4_XptCSC1VidYUV;
        srcDS = kBlack;
    }
    // Captures src by reference, so calls after the replacement above see the new source.
    // Returning the converter also switches it on.
    auto matchedOrConverted = [&]() {
        if (match)
            return src;
        conv = true;
        return ZKR4_XptConversionModule;
    };
    c.SetXptCompressionModInputSelect(matchedOrConverted());
    c.SetXptConversionModInputSelect(src);
    const ZKR4CrosspointID rgbSource = hdmi ? ZKR4_XptHDMIInRGB : ZKR4_XptDuallinkIn;
    // The order of LUT and CSC depends on the input. RGB goes through LUT 1 first and then CSC 1
    // to become YUV; YUV goes through CSC 1 first and LUT 1 receives its RGB. LUT 2 gets the RGB
    // source as well, for the dual-link output.
    if (rgbIn) {
        c.SetXptColorSpaceConverterInputSelect(ZKR4_XptLUT1RGB);
        c.SetXptLUTInputSelect(rgbSource);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, rgbFrame && mSDIInput1RGBRange == 1 ? 1 : 0);
        c.SetXptXptLUT2InputSelect(rgbSource);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL2, mSDIInput1RGBRange == 1 ? 1 : 0);
    } else {
        c.SetXptColorSpaceConverterInputSelect(matchedOrConverted());
        c.SetXptLUTInputSelect(ZKR4_XptCSC1VidRGB);
        c.SetColorCorrectionOutputBank(ZKR4_CHANNEL1, 1);
    }
    // If the range stays the same and the LUT type is not 1, RGB needs no correction on its way
    // out, so it bypasses LUT 2. A mismatched input is passed on directly too.
    const bool untouched = mSDIInput1RGBRange == mSDIOutput1RGBRange && mLUTType != 1;
    c.SetXptDuallinkOutInputSelect(!rgbIn ? ZKR4_XptLUT1RGB : !match || untouched ? rgbSource : ZKR4_XptLUT2RGB);
    if (m.dualLinkOut2Black)
        c.SetXptDuallinkOut2InputSelect(kBlack);

    // RGB can go to the frame buffer without LUT 1 when its range already equals the frame
    // buffer's. With mRGB10Range 1, rangeFB is 2, so an input range of 2 qualifies unless the LUT
    // type is 1.
    const bool direct = rgbIn && mSDIInput1RGBRange == rangeFB && mLUTType != 1;
    const bool keep = match && (!iso || !IsSDPair(ZKR4VideoFormat(mSecondaryFormatSelect)) || !IsSDPair(vf));
    // A true result means that a frame buffer takes the converter's picture, so the converter has
    // to be on.
    if (RouteCaptureFrameBuffers(gff, two, src, srcDS,
                                 direct ? (hdmi ? ZKR4_XptHDMIIn : ZKR4_XptDuallinkIn) : ZKR4_XptLUT1RGB, keep,
                                 m.rgbInputFrameViaCSC && rgbIn ? ZKR4_XptCSC1VidYUV : ZKR4_XptConversionModule))
        conv = true;
    const bool same = !SecondaryDiffers(iso);
    const ZKR4CrosspointID shown = m.primaryOnOutputs ? p : src;
    // RGB cannot go out as a single YUV link, so outputs show CSC 1's version. This is not done
    // while output 1 is set to dual link; output 2 follows the same choice unless the model asks
    // for CSC 1 on both.
    const ZKR4CrosspointID mono = rgbIn && mSDIOutput1Select != 2 ? ZKR4_XptCSC1VidYUV : shown;
    const ZKR4CrosspointID mono2 = rgbIn && m.rgbInputCSCOnBoth ? ZKR4_XptCSC1VidYUV : mono;
    // Zero means no timecode pass-through. The test uses src after its replacement, so an RGB
    // signal on SDI gives zero here, as does HDMI.
    const int timecode = src == ZKR4_XptSDIIn1 ? m.timecodeInput : src == ZKR4_XptSDIIn2 ? m.timecodeInput + 1 : 0;
    for (int n = 0; n < 2; n++) {
        const uint32_t select = n == 0 ? mSDIOutput1Select : mSDIOutput2Select;
        if (levelB || select == 3 || select == 4 || select == 2) {
            // True when the pair consists of the two captured pictures, false when it is the two
            // links of the dual-link output. Level B formats use the captured streams even with
            // selection 2.
            const bool streams = select != 2 || levelB;
            const ZKR4CrosspointID first = streams ? p : ZKR4_XptDuallinkOut;
            const ZKR4CrosspointID second = streams ? s : ZKR4_XptDuallinkOutDS2;
            (c.*kSDIOut[n][0])(threeGb || n == 0 ? first : second);
            if (threeGb)
                (c.*kSDIOut[n][1])(second);
            else if (streams)
                (c.*kSDIOut[n][1])(kBlack);
        } else if (select <= 1) {
            (c.*kSDIOut[n][0])(select == 1 && !same ? s : n == 0 ? mono : mono2);
        }
        if (timecode)
            EnableRP188EtoE(ZKR4WidgetID(timecode), ZKR4WidgetID(m.timecodeOutput + n));
    }
    for (auto out : {std::make_pair(mHDMIOutputSelect, &CZKR4Card::SetXptHDMIOutInputSelect),
                     std::make_pair(m.analogOut ? mAnalogOutputSelect : 99u, &CZKR4Card::SetXptAnalogOutInputSelect)})
        if (out.first <= 1)
            (c.*out.second)(out.first == 1 && !same ? s : rgbIn ? ZKR4_XptCSC1VidYUV : shown);
    if (m.path5) {
        const bool dualOut = !levelB && mSDIOutput1Select == 2;
        c.SetXptSDIOut5InputSelect(dualOut ? ZKR4_XptDuallinkOut : p);
        c.SetXptSDIOut5DS2InputSelect(levelB ? s : dualOut ? ZKR4_XptDuallinkOutDS2 : kBlack);
    }
    // The converter switch follows here because the frame buffer routing and both users of
    // matchedOrConverted may have turned conv on by now.
    ApplyReference(mCaptureReferenceSelect, UfcInputReference(m), false, vf);
    c.SetEnableConverter(conv);
}

// Runs the shared register setup first, then writes what depends on the outputs: HDMI, SDI
// standards and payload identifiers, and lastly the converter's direction. Selection 1 means the
// secondary format for an output; the other rows use the channel's.
void DeviceServices::UfcMiscRegisters(ZKR4Mode mode, const UfcModel& m) {
    DeviceServices::SetDeviceMiscRegisters(mode);
    CZKR4Card& c = *mCard;
    Channel1State ch = ReadChannel1();
    const ZKR4VideoFormat sec = ZKR4VideoFormat(mSecondaryFormatSelect);
    const ZKR4Standard secStd = GetZKR4StandardFromVideoFormat(sec);
    const ZKR4FrameGeometry secGeo = GetZKR4FrameGeometryFromVideoFormat(sec);
    const ZKR4FrameRate secRate = GetZKR4FrameRateFromVideoFormat(sec);
    const ZKR4FrameRate rate = GetZKR4FrameRateFromVideoFormat(ch.format);
    const uint32_t sel1 = mSDIOutput1Select;
    const bool twoSel = (sel1 >= 2 && sel1 <= 4) || IsVideoFormatB(ch.format);
    const bool threeGb = mSDIOutTransportType == 4;
    // Two payload words per output are needed when two streams or links share one 3Gb cable.
    const bool b3 = threeGb && twoSel;

    // The HDMI registers are written just when the startup step reports that it is time for them;
    // until then a call leaves them alone and goes on with the SDI side.
    if (StepHDMIStartup()) {
        if (m.hdmiV2) {
            if (m.resetHDMISelect && mHDMIOutputSelect > 1)
                WriteField(kRegHDMIOutputSelect, 0, 0xFFFFFFFF, 0);
            c.SetHDMIV2Mode(ZKR4HDMIV2Mode(0));
            if (mHDMIOutputSelect == 1) {
                c.SetHDMIV2OutVideoStandard(GetHdmiV2StandardFromVideoFormat(sec));
                c.SetHDMIOutVideoFPS(secRate);
            } else if (mHDMIOutputSelect == 0) {
                c.SetHDMIV2Mode(ZKR4HDMIV2Mode(0));
                c.SetHDMIV2OutVideoStandard(GetHdmiV2StandardFromVideoFormat(ch.format));
                c.SetHDMIOutVideoFPS(rate);
            }
        } else {
            SetHDMIOutVideoBySelect(ch.standard, rate);
        }
        SetHDMIColorSpaceAndProtocol();
        SetHDMIStereo();
    }
    SetVANCEightBit(ch.frameBuffer);
    ApplyPan(&ch, mode);
    // ApplyPan receives the state by pointer and may change the format, so it is read again here.
    // The code below must use vfp, not a copy made before the pan step.
    const ZKR4VideoFormat vfp = ch.format;

    ZKR4VideoFormat inVf = ZKR4_FORMAT_UNKNOWN;
    if (mInputSelect == 0 || mInputSelect == 5)
        inVf = GetInputVideoFormat(0, false);
    else if (mInputSelect == 1)
        inVf = GetInputVideoFormat(1, false);
    else if (m.hdmiLive && mInputSelect == 2)
        inVf = c.GetHDMIInputVideoFormat();
    if (m.analogOut)
        UpdateWIVVideoDAC(vfp, ch.standard);

    // Each output's format, links and payload identifiers.
    const bool dual = sel1 == 2;
    uint32_t vpid[3][2] = {};
    const int outputs = m.path5 ? 3 : 2;
    for (int i = 0; i < outputs; i++) {
        // The third row is SDI output 5, whose channel value is 4. It has no selection of its own
        // and carries the channel's format.
        const ZKR4Channel out = ZKR4Channel(i == 2 ? 4 : i);
        const bool secondary = i < 2 && (i == 0 ? sel1 : mSDIOutput2Select) == 1;
        if (secondary) {
            SetSDIOutputGeometryStandard(out, secGeo, secStd);
            SetSDIOut3G(out, b3, sec);
            bool aspect = true;
            // For an SD secondary picture the flag holds just when the channel is not SD, the
            // down-convert mode could be read and that mode is 2. A secondary picture that is not
            // SD keeps it true.
            if (IsSDFormat(sec)) {
                ZKR4DownConvertMode down = ZKR4DownConvertMode(0);
                aspect = !IsSDFormat(vfp) && c.GetDownConvertMode(&down) && down == 2;
            }
            vpid[i][0] = LinkVPID(sec, aspect, dual, b3, 0);
            if (b3) {
                const ZKR4VideoFormat wordB = i == 0 && m.secondaryWordBFromChannel ? vfp : sec;
                vpid[i][1] = LinkVPID(wordB, aspect, dual, true, 1);
            }
        } else {
            SetSDIOutputGeometryStandard(out, ch.geometry, ch.standard);
            SetSDIOut3G(out, b3, vfp);
            // The last argument numbers the link. With output 1 set to 2 and no 3Gb, output 1
            // reports link 0 and output 2 reports link 1; with 3Gb, each output reports 0 in its
            // first word and 1 in its second.
            vpid[i][0] = LinkVPID(vfp, !IsSDFormat(vfp), dual, b3, i > 0 && twoSel && !threeGb ? 1 : 0);
            if (b3)
                vpid[i][1] = LinkVPID(vfp, !IsSDFormat(vfp), dual, true, 1);
        }
    }
    const bool bit27 = SDIOutControlBit27(mode);
    if (m.path5)
        WriteSDIOutControls({kRegSDIOut1Control, kRegSDIOut2Control, kRegSDIOut5Control}, bit27);
    else
        WriteSDIOutControls({kRegSDIOut1Control, kRegSDIOut2Control}, bit27);
    // Rows are SDI outputs 1, 2 and 5, matching the order of vpid; columns are the first and
    // second word. The second register is written just for two-word transport.
    static const uint32_t kVPID[3][2] = {{234, 235}, {236, 237}, {338, 339}};
    for (int i = 0; i < outputs; i++) {
        WriteField(kVPID[i][0], vpid[i][0], 0xFFFFFFFF, 0);
        if (b3)
            WriteField(kVPID[i][1], vpid[i][1], 0xFFFFFFFF, 0);
    }

    // In capture with an input that differs from the channel, the converter runs the other way: it
    // takes the secondary format in and delivers the channel's. Otherwise its input is the
    // channel's standard.
    const bool reverse = mode == ZKR4_MODE_CAPTURE && inVf != vfp;
    SetConverterDirection(reverse, vfp, ch.standard, true, m.converterRates);
    SetChannelRangeBits(2);
    EnableSDIOutVPIDs({kRegSDIOut1Control, kRegSDIOut2Control});
    // The input side once more.
    c.SetConverterInStandard(reverse ? secStd : ch.standard);
    if (m.converterRates)
        c.SetConverterInRate(reverse ? secRate : rate);
}
