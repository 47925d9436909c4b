// The routing the four-channel cards share: four frame buffers, CSCs, LUTs
// and SDI connectors that carry the quadrants of a four-stream picture, or
// channel 1 (with a second stream or keyer graphic) on SDI connectors 3 and 4.
#include <vector>

#include "deviceservices.h"
#include "zkr4utils.h"

namespace {

using Setter = bool (CZKR4Card::*)(ZKR4CrosspointID);

// Inputs with no role in a mode are mostly written to black instead of being skipped, because a
// crosspoint keeps its last route and would otherwise still carry the previous mode's signal.
const ZKR4CrosspointID kBlack = ZKR4_XptBlack;
const uint32_t kRegCh1Control = 1, kRegCh2Control = 5, kRegCh3Control = 257, kRegCh4Control = 260;
const uint32_t kRegHDMIOutControl = 125, kRegHDMIInputStatus = 126;
const uint32_t kRegSDIOut1Control = 129, kRegSDIOut2Control = 130, kRegSDIOut3Control = 169;
const uint32_t kRegSDIOut4Control = 170, kRegSDIOut5Control = 337;

// The setter tables are pointers to member functions, called as (c.*kCSC[n])(id). Index n is
// zero-based and matches the id tables below: kCSC[2] drives the input of the converter whose
// outputs are kCSCYUV[2] and kCSCRGB[2]. Entry 4 belongs to the fifth path, so loops must stop at
// 4 on models without path5.
const Setter kCSC[5] = {&CZKR4Card::SetXptColorSpaceConverterInputSelect, &CZKR4Card::SetXptCSC2VidInputSelect,
                        &CZKR4Card::SetXptCSC3VidInputSelect, &CZKR4Card::SetXptCSC4VidInputSelect,
                        &CZKR4Card::SetXptCSC5VidInputSelect};
const Setter kLUT[5] = {&CZKR4Card::SetXptLUTInputSelect, &CZKR4Card::SetXptXptLUT2InputSelect,
                        &CZKR4Card::SetXptLUT3InputSelect, &CZKR4Card::SetXptLUT4InputSelect,
                        &CZKR4Card::SetXptLUT5InputSelect};
const Setter kFrameBuffer[4] = {&CZKR4Card::SetXptFrameBuffer1InputSelect, &CZKR4Card::SetXptFrameBuffer2InputSelect,
                                &CZKR4Card::SetXptFrameBuffer3InputSelect, &CZKR4Card::SetXptFrameBuffer4InputSelect};
const Setter kDualLinkOut[5] = {&CZKR4Card::SetXptDuallinkOutInputSelect, &CZKR4Card::SetXptDuallinkOut2InputSelect,
                                &CZKR4Card::SetXptDuallinkOut3InputSelect, &CZKR4Card::SetXptDuallinkOut4InputSelect,
                                &CZKR4Card::SetXptDuallinkOut5InputSelect};
const Setter kDualLinkIn[4][2] = {
    {&CZKR4Card::SetXptDualLinkIn1Select, &CZKR4Card::SetXptDualLinkIn1DSSelect},
    {&CZKR4Card::SetXptDualLinkIn2Select, &CZKR4Card::SetXptDualLinkIn2DSSelect},
    {&CZKR4Card::SetXptDualLinkIn3Select, &CZKR4Card::SetXptDualLinkIn3DSSelect},
    {&CZKR4Card::SetXptDualLinkIn4Select, &CZKR4Card::SetXptDualLinkIn4DSSelect}};
// Column 0 is the connector's main video input, column 1 its second stream (DS2). A two-signal
// picture on one connector needs both columns written.
const Setter kSDIOut[5][2] = {
    {&CZKR4Card::SetXptSDIOut1InputSelect, &CZKR4Card::SetXptSDIOut1DS2InputSelect},
    {&CZKR4Card::SetXptSDIOut2InputSelect, &CZKR4Card::SetXptSDIOut2DS2InputSelect},
    {&CZKR4Card::SetXptSDIOut3InputSelect, &CZKR4Card::SetXptSDIOut3DS2InputSelect},
    {&CZKR4Card::SetXptSDIOut4InputSelect, &CZKR4Card::SetXptSDIOut4DS2InputSelect},
    {&CZKR4Card::SetXptSDIOut5InputSelect, &CZKR4Card::SetXptSDIOut5DS2InputSelect}};
const Setter k4KDC[4] = {&CZKR4Card::SetXpt4KDCQ1InputSelect, &CZKR4Card::SetXpt4KDCQ2InputSelect,
                         &CZKR4Card::SetXpt4KDCQ3InputSelect, &CZKR4Card::SetXpt4KDCQ4InputSelect};
const Setter kHDMIOut[4] = {&CZKR4Card::SetXptHDMIOutInputSelect, &CZKR4Card::SetXptHDMIOutV2Q2InputSelect,
                            &CZKR4Card::SetXptHDMIOutV2Q3InputSelect, &CZKR4Card::SetXptHDMIOutV2Q4InputSelect};

const ZKR4CrosspointID kFBYUV[4] = {ZKR4_XptFrameBuffer1YUV, ZKR4_XptFrameBuffer2YUV, ZKR4_XptFrameBuffer3YUV,
                                    ZKR4_XptFrameBuffer4YUV};
const ZKR4CrosspointID kFBRGB[4] = {ZKR4_XptFrameBuffer1RGB, ZKR4_XptFrameBuffer2RGB, ZKR4_XptFrameBuffer3RGB,
                                    ZKR4_XptFrameBuffer4RGB};
const ZKR4CrosspointID kCSCYUV[5] = {ZKR4_XptCSC1VidYUV, ZKR4_XptCSC2VidYUV, ZKR4_XptCSC3VidYUV, ZKR4_XptCSC4VidYUV,
                                     ZKR4_XptCSC5VidYUV};
const ZKR4CrosspointID kCSCRGB[5] = {ZKR4_XptCSC1VidRGB, ZKR4_XptCSC2VidRGB, ZKR4_XptCSC3VidRGB, ZKR4_XptCSC4VidRGB,
                                     ZKR4_XptCSC5VidRGB};
const ZKR4CrosspointID kLUTOut[5] = {ZKR4_XptLUT1RGB, ZKR4_XptLUT2RGB, ZKR4_XptLUT3Out, ZKR4_XptLUT4Out,
                                     ZKR4_XptLUT5Out};
// Rows are laid out like kSDIOut: kDLOut[n][0] goes to kSDIOut[n][0] and kDLOut[n][1] to
// kSDIOut[n][1].
const ZKR4CrosspointID kDLOut[5][2] = {{ZKR4_XptDuallinkOut, ZKR4_XptDuallinkOutDS2},
                                       {ZKR4_XptDuallinkOut2, ZKR4_XptDuallinkOut2DS2},
                                       {ZKR4_XptDuallinkOut3, ZKR4_XptDuallinkOut3DS2},
                                       {ZKR4_XptDuallinkOut4, ZKR4_XptDuallinkOut4DS2},
                                       {ZKR4_XptDuallinkOut5, ZKR4_XptDuallinkOut5DS2}};
const ZKR4CrosspointID kSDIIn[4][2] = {{ZKR4_XptSDIIn1, ZKR4_XptSDIIn1DS2},
                                       {ZKR4_XptSDIIn2, ZKR4_XptSDIIn2DS2},
                                       {ZKR4_XptSDIIn3, ZKR4_XptSDIIn3DS2},
                                       {ZKR4_XptSDIIn4, ZKR4_XptSDIIn4DS2}};
const ZKR4CrosspointID kDLIn[4] = {ZKR4_XptDuallinkIn, ZKR4_XptDuallinkIn2, ZKR4_XptDuallinkIn3,
                                   ZKR4_XptDuallinkIn4};
const ZKR4CrosspointID kHDMIIn[4] = {ZKR4_XptHDMIIn, ZKR4_XptHDMIInQ2, ZKR4_XptHDMIInQ3, ZKR4_XptHDMIInQ4};
const ZKR4CrosspointID kHDMIInRGB[4] = {ZKR4_XptHDMIInRGB, ZKR4_XptHDMIInQ2RGB, ZKR4_XptHDMIInQ3RGB,
                                        ZKR4_XptHDMIInQ4RGB};

bool IsHighRateQuad(ZKR4VideoFormat f) { return f >= 100 && f <= 105; }

// 48 and 47.95 count as fast here, along with 50, 59.94 and 60.
bool IsFastRate(ZKR4FrameRate r) {
    return r == ZKR4_FRAMERATE_6000 || r == ZKR4_FRAMERATE_5994 || r == ZKR4_FRAMERATE_5000 ||
           r == ZKR4_FRAMERATE_4800 || r == ZKR4_FRAMERATE_4795;
}

// The 3 Gb/s formats, level A and B, that two links carry as 1080-line.
bool Is3GFormat(ZKR4VideoFormat f) {
    // The ranges are inclusive and have gaps: 21, 22, 112 and 113 fail. The 100 to 105 block of
    // IsHighRateQuad lies inside the third range, so those formats pass both tests.
    return (f >= 18 && f <= 20) || (f >= 23 && f <= 25) || (f >= 100 && f <= 111) || (f >= 114 && f <= 116);
}

}  // namespace

void DeviceServices::QuadUpdateAutoState() {
    // -1 means not chosen yet. Once 2 or 4 is stored the test fails on later calls, so a format
    // change alone does not choose again. The routing and register code reads 4 as leave to put
    // both streams or links on one connector.
    if (mSDIOutTransportType == -1)
        mSDIOutTransportType = IsVideoFormatA(Channel1VideoFormat()) ? 2 : 4;
}

// Turns the input select into a pair of crosspoints. The last member tells whether a source was
// found; when it is false both ids are black, so callers may route them without a check.
DeviceServices::QuadSource DeviceServices::QuadInputSource(const QuadModel& m, bool capture) const {
    switch (mInputSelect) {
    case 0: return {ZKR4_XptSDIIn1, ZKR4_XptSDIIn1DS2, true};
    case 1: return {ZKR4_XptSDIIn2, ZKR4_XptSDIIn2DS2, true};
    case 4:
        // On a model without an HDMI input, select 4 breaks out to the unrouted result below.
        if (m.hdmiIn)
            return {ZKR4_XptHDMIIn, capture ? ZKR4_XptHDMIInQ2 : kBlack, true};
        break;
    // Here the pair is two connectors, one signal on each, where selects 0 and 1 take both streams
    // from a single connector.
    case 5: return {ZKR4_XptSDIIn1, ZKR4_XptSDIIn2, true};
    default: break;
    }
    return {kBlack, kBlack, false};
}

// Entries apply to channels 1, 2, 3, 4 in list order, and true disables. The list may hold at most
// four flags, since n indexes kControls without a bound check.
void DeviceServices::SetChannelDisables(std::initializer_list<bool> disabled) {
    static const uint32_t kControls[4] = {kRegCh1Control, kRegCh2Control, kRegCh3Control, kRegCh4Control};
    int n = 0;
    for (bool d : disabled)
        SetChannelDisabled(kControls[n++], d);
}

// Routes frame buffers to the outputs. The locals a and b are the two signals for SDI 3 and 4 when
// the picture is not a quad, and l is what feeds dual-link output 1; the quad case works from the
// index tables instead.
void DeviceServices::QuadPlayback(GeneralFrameFormat gff, const QuadModel& m) {
    CZKR4Card& c = *mCard;
    const ZKR4FrameBufferFormat fb1 = FrameBufferFormat(ZKR4_CHANNEL1);
    const ZKR4FrameBufferFormat fb2 = FrameBufferFormat(ZKR4_CHANNEL2);
    const ZKR4VideoFormat vf = Channel1VideoFormat();
    const bool quad = IsQuadFormat(vf), levelB = IsVideoFormatB(vf);
    // A second stream comes either from a level B format or from the first output select being 4.
    // It takes frame buffer 2, which leaves no room for a keyer graphic, so stream2 is tested
    // before keyer when a and b are chosen.
    const bool stream2 = levelB || mSDIOutput1Select == 4;
    const bool rgbFrame = gff == FORMAT_RGB, compressed = m.compressed && gff == FORMAT_COMPRESSED;
    // On models that set keyerNeedsStream, the keyer is held off while no streaming application is
    // registered and the default output mode is 0.
    const bool resting = m.keyerNeedsStream && mStreamingAppPID == 0 && mDefaultVideoOutMode == 0;
    // Modes 1 and 2 key regardless of frame buffer 2's format; modes 3 to 5 need it to be RGB. A
    // quad picture rules the keyer out, as frame buffer 2 then holds a quadrant.
    const bool keyer = !quad && !resting &&
                       (mDSKMode == 1 || mDSKMode == 2 || (mDSKMode >= 3 && mDSKMode <= 5 && IsFrameBufferFormatRGB(fb2)));
    const bool threeGb = mSDIOutTransportType == 4;
    const int paths = m.path5 ? 5 : 4;

    if (quad || stream2) {
        const int channels = quad ? 4 : 2;
        // Starts at 1 because channel 1 is the model the others copy: a quad sets channels 2 to 4,
        // a two-stream picture only channel 2.
        for (int ch = 1; ch < channels; ch++) {
            c.SetMode(ZKR4Channel(ch), ZKR4_MODE_DISPLAY, true);
            c.SetFrameBufferFormat(ZKR4Channel(ch), fb1, true);
        }
    }
    // When channel 2 was just given channel 1's format, fb2 holds the value read before that
    // change, so fb1 is the one to test.
    const bool rgb2 = IsFrameBufferFormatRGB(quad || stream2 ? fb1 : fb2);

    const QuadSource in = QuadInputSource(m, false);
    const bool rgbIn = mSDIInput1FormatSelect == 1;
    c.SetXptDualLinkIn1Select(rgbIn ? in.video : kBlack);
    c.SetXptDualLinkIn1DSSelect(rgbIn ? in.second : kBlack);

    // RGB frames reach a and b through their converters, YUV frames straight from the buffers.
    // With a second stream these first values stand and l stays black.
    ZKR4CrosspointID a = rgbFrame ? ZKR4_XptCSC1VidYUV : ZKR4_XptFrameBuffer1YUV;
    ZKR4CrosspointID b = rgbFrame ? ZKR4_XptCSC2VidYUV : ZKR4_XptFrameBuffer2YUV;
    ZKR4CrosspointID l = kBlack;
    if (!stream2) {
        if (keyer) {
            a = ZKR4_XptMixerVidYUV;
            b = ZKR4_XptMixerKeyYUV;
        } else {
            if (compressed)
                a = ZKR4_XptCompressionModule;
            // A single picture has no second signal. LUT 1 feeds the dual link, so output select 2
            // can send RGB.
            b = kBlack;
            l = ZKR4_XptLUT1RGB;
        }
    }
    if (m.compressed)
        c.SetXptCompressionModInputSelect(ZKR4_XptFrameBuffer1YUV);

    // Converters and LUTs: CSC 1-5, then each LUT with its bank.
    const uint32_t r = mSDIOutput1Select == 2 && mRGB10Range == 0 ? 1 : 0;
    const ZKR4CrosspointID dcOut = ZKR4_Xpt4KDownConverterOut;
    // This loop and the next must agree on direction. For a quad in RGB the path is frame buffer,
    // LUT, CSC, giving YUV at the end; in YUV it is frame buffer, CSC, LUT, giving RGB. Changing
    // one loop alone could feed a CSC and its LUT from each other. Path 5 does the same with the
    // down-converted picture in place of a frame buffer.
    for (int n = 0; n < paths; n++) {
        ZKR4CrosspointID csc = kBlack;
        if (quad)
            csc = rgbFrame ? kLUTOut[n] : n < 4 ? kFBYUV[n] : dcOut;
        else if (n == 0)
            csc = keyer || rgbFrame ? ZKR4_XptLUT1RGB : compressed ? ZKR4_XptCompressionModule : ZKR4_XptFrameBuffer1YUV;
        else if (n == 1)
            csc = rgb2 ? ZKR4_XptLUT2RGB : kBlack;
        (c.*kCSC[n])(csc);
    }
    for (int n = 0; n < paths; n++) {
        const ZKR4Channel ch = ZKR4Channel(n);
        if (quad) {
            const ZKR4CrosspointID rgbSource = n < 4 ? kFBRGB[n] : dcOut;
            (c.*kLUT[n])(rgbFrame ? rgbSource : kCSCRGB[n]);
            c.SetColorCorrectionOutputBank(ch, rgbFrame ? r : 1);
        } else if (n == 0) {
            // The keyer takes the RGB path even for YUV frames: CSC 1 was pointed at LUT 1 above,
            // so LUT 1 has to read the frame buffer and not CSC 1.
            const bool rgbPath = keyer || rgbFrame;
            (c.*kLUT[0])(rgbPath ? ZKR4_XptFrameBuffer1RGB : ZKR4_XptCSC1VidRGB);
            c.SetColorCorrectionOutputBank(ch, rgbPath ? r : 1);
        } else if (n == 1 && rgb2) {
            (c.*kLUT[1])(ZKR4_XptFrameBuffer2RGB);
            c.SetColorCorrectionOutputBank(ch, 0);
        } else {
            (c.*kLUT[n])(kBlack);
        }
    }
    // Nothing is recorded during playback, so routes left by a capture are removed from the frame
    // buffer inputs.
    for (const Setter fb : kFrameBuffer)
        (c.*fb)(kBlack);
    if (m.downConverter) {
        // The down converter takes its quadrants ahead of the CSCs and LUTs, so its RGB mode has
        // to follow the frame buffer format.
        for (int n = 0; n < 4; n++)
            (c.*k4KDC[n])(quad ? (rgbFrame ? kFBRGB[n] : kFBYUV[n]) : kBlack);
        c.Enable4KDCRGBMode(rgbFrame);
    }

    if (quad) {
        for (int n = 0; n < paths; n++)
            (c.*kDualLinkOut[n])(n < 4 ? kLUTOut[n] : mSDIOutput1Select == 2 ? ZKR4_XptLUT5Out : kBlack);
        for (int n = 0; n < paths; n++) {
            // Select 2 sends each quadrant as a dual-link pair from its LUT. Other selects send
            // one YUV signal per connector and black the second stream.
            if (mSDIOutput1Select == 2) {
                (c.*kSDIOut[n][0])(kDLOut[n][0]);
                (c.*kSDIOut[n][1])(kDLOut[n][1]);
            } else {
                (c.*kSDIOut[n][0])(rgbFrame ? kCSCYUV[n] : n < 4 ? kFBYUV[n] : dcOut);
                (c.*kSDIOut[n][1])(kBlack);
            }
        }
        // Widget 60 goes with SDI output 5, as 22 and 23 go with outputs 3 and 4. Playback stops
        // input time code from passing through to them.
        if (m.path5)
            DisableRP188EtoE(ZKR4WidgetID(60));
    } else {
        (c.*kDualLinkOut[0])(l);
        for (int n = 1; n < paths; n++)
            (c.*kDualLinkOut[n])(kBlack);
        for (int n = 0; n < 2; n++) {
            (c.*kSDIOut[n][0])(kBlack);
            if (!m.simpleHDMI)  // the older card leaves their second streams
                (c.*kSDIOut[n][1])(kBlack);
        }
        // SDI output 3 by the first select, 4 by the second: without 3 Gb/s
        // the second stream, key or link leaves on output 4.
        for (int n = 2; n < 4; n++) {
            // With select 2 on both outputs and transport 4, each connector carries DuallinkOut
            // plus its DS2. With transport 2, output 3 carries DuallinkOut alone and output 4
            // carries DuallinkOutDS2.
            const uint32_t select = n == 2 ? mSDIOutput1Select : mSDIOutput2Select;
            ZKR4CrosspointID first = a, second = b;
            bool pair = true;  // A and B unless a row below says otherwise
            // Left empty on purpose: first and second already hold a and b, and matching here
            // keeps the rows below from replacing them.
            if (stream2 || (select == 3 && keyer)) {
            } else if (select == 3 && rgbFrame) {
                first = ZKR4_XptCSC1VidYUV;
                second = ZKR4_XptCSC1KeyYUV;
            } else if (select == 2) {
                first = ZKR4_XptDuallinkOut;
                second = ZKR4_XptDuallinkOutDS2;
            } else {
                // With pair false, first is still a, so the output shows the primary signal and a
                // black second stream.
                pair = false;
            }
            ZKR4CrosspointID video = first, ds2 = kBlack;
            if (pair && threeGb)
                ds2 = second;
            else if (pair && n == 3)
                video = second;
            (c.*kSDIOut[n][0])(video);
            (c.*kSDIOut[n][1])(ds2);
            DisableRP188EtoE(ZKR4WidgetID(n == 2 ? 22 : 23));
        }
        // Output 5 gets both members of a pair whatever the transport type, since it has no
        // partner connector to take the second one.
        if (m.path5) {
            if (stream2) {
                c.SetXptSDIOut5InputSelect(a);
                c.SetXptSDIOut5DS2InputSelect(b);
            } else if (mSDIOutput1Select == 2) {
                c.SetXptSDIOut5InputSelect(ZKR4_XptDuallinkOut);
                c.SetXptSDIOut5DS2InputSelect(ZKR4_XptDuallinkOutDS2);
            } else {
                c.SetXptSDIOut5InputSelect(a);
                c.SetXptSDIOut5DS2InputSelect(kBlack);
            }
            DisableRP188EtoE(ZKR4WidgetID(60));
        }
    }

    // The analog output (and a single HDMI input): a quadrant, or the primary.
    auto analogSource = [&](uint32_t select) {
        // Selects 6 to 8 name quadrants 2 to 4, so 7 gives index 2. Other values give index 0, the
        // first quadrant. Outside a quad the index is unused and a is returned.
        const int n = select >= 6 && select <= 8 ? int(select) - 5 : 0;
        return quad ? (rgbFrame ? kCSCYUV[n] : kFBYUV[n]) : a;
    };
    if (m.simpleHDMI) {
        c.SetXptHDMIOutInputSelect(analogSource(mHDMIOutputSelect));
    } else if (m.hdmiOut) {
        const ZKR4CrosspointID* fb = rgbFrame ? kFBRGB : kFBYUV;
        ZKR4CrosspointID hdmi[4] = {kBlack, kBlack, kBlack, kBlack};
        if (quad) {
            // Selects 5 to 8 put one quadrant on the first HDMI input, so 7 gives fb[2]. 9 gives
            // the down-converted picture, 0 and 10 give four quadrants, and other values leave
            // quadrant 1 alone with black on the rest.
            const uint32_t select = mHDMIOutputSelect;
            hdmi[0] = fb[0];
            if (select >= 5 && select <= 8)
                hdmi[0] = fb[select - 5];
            else if (select == 9)
                hdmi[0] = rgbFrame ? ZKR4_Xpt4KDownConverterOutRGB : ZKR4_Xpt4KDownConverterOut;
            else if (select == 0 || select == 10)
                for (int n = 1; n < 4; n++)
                    hdmi[n] = fb[n];
        } else {
            hdmi[0] = a;
            hdmi[1] = stream2 ? b : kBlack;
        }
        for (int n = 0; n < 4; n++)
            (c.*kHDMIOut[n])(hdmi[n]);
        WriteField(kRegHDMIOutControl, 0, 0x80, 7);
    }
    if (m.analogOut)
        c.SetXptAnalogOutInputSelect(analogSource(mAnalogOutputSelect));

    // Modes 3-5 key frame buffer 2, through CSC 2 when it holds RGB.
    const ZKR4CrosspointID graphic[2] = {rgb2 ? ZKR4_XptCSC2VidYUV : ZKR4_XptFrameBuffer2YUV,
                                         rgb2 ? ZKR4_XptCSC2KeyYUV : ZKR4_XptFrameBuffer2YUV};
    // For input select 5 the picture is spread over two connectors, so the joined signal from
    // dual-link input 1 stands in for a single connector's id.
    const ZKR4CrosspointID live = mInputSelect == 5 ? ZKR4_XptDuallinkIn : in.video;
    const GeneralFrameFormat frame = compressed ? FORMAT_COMPRESSED : rgbFrame ? FORMAT_RGB : FORMAT_YUV;
    // A null live pointer tells the router that no input is routed. Its result supplies the audio
    // bit, the disables for channels 1 and 2, and the choice of reference below.
    KeyerRouting k = RouteSmallKeyer(frame, rgbFrame, keyer, graphic, in.routed ? &live : nullptr, rgb2);
    // Mode 3 keeps channel 1 running whatever the router returned.
    if (keyer && mDSKMode == 3)
        k.channel1Disabled = false;
    WriteField(24, k.audio ? 1 : 0, 0x8, 3);
    if (stream2)
        SetChannelDisables({false, false, true, true});
    else if (quad)
        SetChannelDisables({false, false, false, false});
    else
        SetChannelDisables({k.channel1Disabled, k.channel2Disabled, true, true});
    // If the keyer shows live video, the output takes the capture reference; otherwise it takes
    // the display reference.
    ApplyReference(k.live ? mCaptureReferenceSelect : mDisplayReferenceSelect, QuadInputReference(m), true, vf);
}

// Gives the reference that belongs to the selected input, for both playback and capture. Input 1
// is also the answer for select 5, for unknown selects, and for select 4 on a model without HDMI
// input.
ZKR4ReferenceSource DeviceServices::QuadInputReference(const QuadModel& m) const {
    if (mInputSelect == 1)
        return ZKR4_REFERENCE_INPUT2;
    if (mInputSelect == 4 && m.hdmiIn)
        return ZKR4_REFERENCE_HDMI_INPUT;
    return ZKR4_REFERENCE_INPUT1;
}

void DeviceServices::QuadCapture(GeneralFrameFormat gff, const QuadModel& m) {
    // The qualified name calls this class's own version even if a card class overrides it. It runs
    // first so that the routes below have the last word.
    DeviceServices::SetDeviceXPointCapture(gff);
    CZKR4Card& c = *mCard;
    const ZKR4VideoFormat vf = Channel1VideoFormat();
    const ZKR4FrameBufferFormat fb1 = FrameBufferFormat(ZKR4_CHANNEL1);
    const bool quad = IsQuadFormat(vf), hfr = IsHighRateQuad(vf), levelB = IsVideoFormatB(vf);
    const bool rgbFrame = gff == FORMAT_RGB;
    // The two range settings are coded differently, so mRGB10Range is translated before it is
    // compared with mSDIInput1RGBRange: 1 becomes 2, and anything else becomes 1.
    const uint32_t rangeFB = mRGB10Range == 1 ? 2 : 1;
    const bool threeGb = mSDIOutTransportType == 4;
    const int paths = m.path5 ? 5 : 4;
    const bool hdmi = m.hdmiIn && mInputSelect == 4;
    const bool sdiSelect = mInputSelect == 0 || mInputSelect == 5 || mInputSelect == 1;

    ZKR4VideoFormat inVf = ZKR4_FORMAT_UNKNOWN;
    uint32_t inFmt = 0;
    if (sdiSelect) {
        // Select 5 uses two connectors but reads its format from the first, index 0.
        const int input = mInputSelect == 1 ? 1 : 0;
        inVf = m.cardInputFormat ? GetInputVideoFormat(input, false) : GetSdiInVideoFormat(input);
        inFmt = mSDIInput1FormatSelect;
    } else if (hdmi) {
        uint32_t rgb = 0;
        // A failed register read counts as not RGB, so the value is put back to 0 in case the call
        // touched it.
        if (!c.ReadRegister(kRegHDMIInputStatus, &rgb, 0x4, 2))
            rgb = 0;
        inFmt = rgb;
        inVf = c.GetHDMIInputVideoFormat();
    }
    // True when the input's format, adjusted for the transport, equals channel 1's. With a select
    // that reads no input, inVf stays unknown. A mismatched single picture that is not RGB is kept
    // out of CSC 1.
    const bool match = GetTransportCompatibleFormat(inVf, vf) == vf;
    if (m.hdmiIn)
        SetInputFormatSelect(ZKR4SDIInputFormatSelect(inFmt));
    const bool rgbIn = inFmt == 1;
    // Some models look only at the low byte: a value of 0x100 is off for them but on for the
    // others.
    const bool dual = m.dualChannelLowByte ? (mDualChannelCapture & 0xFF) != 0 : mDualChannelCapture != 0;
    // Two frame buffers are filled when the format is level B, when the input format select is 2,
    // or when dual-channel capture is on.
    const bool two = levelB || inFmt == 2 || dual;

    QuadSource in = QuadInputSource(m, true);
    if (quad || two) {
        const int channels = quad ? 4 : 2;
        for (int ch = 1; ch < channels; ch++) {
            c.SetMode(ZKR4Channel(ch), ZKR4_MODE_CAPTURE, true);
            c.SetFrameBufferFormat(ZKR4Channel(ch), fb1, true);
        }
    }
    if (m.levelConversion) {
        // A connector is converted only if the format is in the 100 to 105 range and a 3 Gb/s
        // signal is found on it. Otherwise the setting is written false, which also undoes an
        // earlier conversion. A failed query counts as no signal.
        for (int ch = 0; ch < 4; ch++) {
            bool present = false;
            if (hfr && !c.GetSDIInput3GbPresent(&present, ZKR4Channel(ch)))
                present = false;
            c.SetSDIInLevelBtoLevelAConversion(ZKR4Channel(ch), hfr && present);
        }
    }

    // Dual-link inputs; an RGB input then reaches the rest through CSC 1.
    for (int n = 0; n < 4; n++) {
        ZKR4CrosspointID linkA = kBlack, linkB = kBlack;
        // HDMI RGB needs no link joining and skips these inputs. For an SDI quad each connector
        // supplies both links of its own quadrant; for a single picture only dual-link input 1 is
        // used, fed for example from SDI 1 and SDI 2 under select 5.
        if (rgbIn && !hdmi) {
            if (quad) {
                linkA = kSDIIn[n][0];
                linkB = kSDIIn[n][1];
            } else if (n == 0) {
                linkA = in.video;
                linkB = in.second;
            }
        }
        (c.*kDualLinkIn[n][0])(linkA);
        (c.*kDualLinkIn[n][1])(linkB);
    }
    // This must come after the loop above, which needs the raw connector pair; done earlier,
    // dual-link input 1 would be fed from CSC 1, which itself depends on that input. From here on,
    // in.video means the converted YUV picture and there is no second signal.
    if (rgbIn && !hdmi && !quad)
        in = {ZKR4_XptCSC1VidYUV, kBlack, in.routed};
    if (m.compressed)
        c.SetXptCompressionModInputSelect(in.video);

    // Quadrant n of the input: the HDMI quadrants, the dual-link inputs or the SDI inputs.
    auto quadrant = [&](int n, bool rgbForm) {
        // HDMI is decided first, so rgbForm only chooses between the dual-link inputs and the bare
        // connectors.
        if (hdmi)
            return kHDMIIn[n];
        return rgbForm ? kDLIn[n] : kSDIIn[n][0];
    };
    const uint32_t k = rgbFrame && mSDIInput1RGBRange == 1 ? 1 : 0;
    const uint32_t r = mSDIOutput1Select == 2 && mRGB10Range == 0 ? 1 : 0;
    // As in playback, the direction flips as a whole: an RGB input runs through the LUT and then
    // the CSC, a YUV input through the CSC and then the LUT. Both loops test rgbIn and have to
    // stay in step.
    for (int n = 0; n < paths; n++) {
        ZKR4CrosspointID csc = kBlack;
        if (quad)
            csc = n == 4 ? (rgbIn ? ZKR4_XptLUT5Out : ZKR4_Xpt4KDownConverterOut)
                         : rgbIn ? kLUTOut[n] : quadrant(n, false);
        else if (n == 0)
            csc = rgbIn ? ZKR4_XptLUT1RGB : match ? in.video : kBlack;
        (c.*kCSC[n])(csc);
    }
    for (int n = 0; n < paths; n++) {
        const ZKR4Channel ch = ZKR4Channel(n);
        if (quad) {
            if (n == 4) {
                (c.*kLUT[4])(rgbIn ? ZKR4_Xpt4KDownConverterOutRGB : ZKR4_XptCSC5VidRGB);
                // Path 5 only feeds outputs, so with RGB input it takes the output bank r, while
                // the four quadrants, which can be recorded, take the input bank k.
                c.SetColorCorrectionOutputBank(ch, rgbIn ? r : 1);
            } else if (rgbIn) {
                (c.*kLUT[n])(hdmi && n == 0 ? ZKR4_XptHDMIInRGB : quadrant(n, true));
                c.SetColorCorrectionOutputBank(ch, k);
            } else {
                (c.*kLUT[n])(kCSCRGB[n]);
                c.SetColorCorrectionOutputBank(ch, 1);
            }
        } else if (n == 0) {
            (c.*kLUT[0])(rgbIn ? (hdmi ? ZKR4_XptHDMIInRGB : ZKR4_XptDuallinkIn) : ZKR4_XptCSC1VidRGB);
            c.SetColorCorrectionOutputBank(ch, rgbIn ? k : 1);
        } else if (n == 1 && rgbIn) {
            (c.*kLUT[1])(ZKR4_XptDuallinkIn);
            // On models without this flag LUT 2's bank is left as it was.
            if (m.lut2RangeBank)
                c.SetColorCorrectionOutputBank(ch, mSDIInput1RGBRange == 1 ? 1 : 0);
        } else {
            (c.*kLUT[n])(kBlack);
        }
    }

    // Dual-link output 1: the input's RGB untouched when no range change or LUT is due.
    const bool untouched = rgbIn && mSDIInput1RGBRange == mSDIOutput1RGBRange && mLUTType != 1;
    ZKR4CrosspointID dlOut1 = rgbIn && (!match || untouched) ? ZKR4_XptDuallinkIn : ZKR4_XptLUT1RGB;
    if (m.hdmiIn) {
        // A four-stream HDMI input bound for dual-link outputs has each quadrant wired to its own
        // dual-link output, skipping the LUTs.
        if (quad && hdmi && mSDIOutput1Select == 2) {
            for (int n = 0; n < 4; n++)
                (c.*kDualLinkOut[n])(rgbIn ? kHDMIInRGB[n] : kHDMIIn[n]);
        } else {
            if (match && hdmi && mSDIOutput1Select == 2)
                dlOut1 = rgbIn ? ZKR4_XptHDMIInRGB : ZKR4_XptHDMIIn;
            (c.*kDualLinkOut[0])(dlOut1);
            for (int n = 1; n < 4; n++)
                (c.*kDualLinkOut[n])(kBlack);
        }
    } else {
        (c.*kDualLinkOut[0])(dlOut1);
    }
    if (m.path5)
        c.SetXptDuallinkOut5InputSelect(quad && mSDIOutput1Select == 2 ? ZKR4_XptLUT5Out : kBlack);

    // The same shortcut for recording: with mRGB10Range at 1, rangeFB is 2, so an RGB input whose
    // range is 2 goes to memory without passing a LUT, unless the LUT type is 1.
    const bool direct = rgbIn && mSDIInput1RGBRange == rangeFB && mLUTType != 1;
    // The single-picture YUV signal. HDMI RGB was not replaced in the step that rewrote in, so the
    // CSC 1 output has to be named here.
    const ZKR4CrosspointID mono = m.hdmiIn && rgbIn ? ZKR4_XptCSC1VidYUV : in.video;
    for (int n = 0; n < 4; n++) {
        ZKR4CrosspointID source = kBlack;
        // Conversion happens only where input and frame differ: RGB input to YUV frames comes from
        // the CSCs, and YUV input to RGB frames from the LUT outputs behind them. For a single
        // picture the two-stream test comes first, so buffer 1 takes in.video and buffer 2 takes
        // in.second; buffers without a role get black.
        if (quad && !rgbFrame)
            source = rgbIn ? kCSCYUV[n] : quadrant(n, false);
        else if (quad)
            source = direct ? quadrant(n, true) : kLUTOut[n];
        else if (n == 0)
            source = two ? in.video
                     : m.compressedCapture && gff == FORMAT_COMPRESSED ? ZKR4_XptCompressionModule
                     : !rgbFrame ? mono
                     : direct    ? (hdmi ? ZKR4_XptHDMIIn : ZKR4_XptDuallinkIn)
                                 : ZKR4_XptLUT1RGB;
        else if (n == 1 && two)
            source = in.second;
        (c.*kFrameBuffer[n])(source);
    }
    // Without a second stream, channel 1 stays on and channels 2 to 4 run only for a quad.
    if (two)
        SetChannelDisables({false, false, true, true});
    else
        SetChannelDisables({false, !quad, !quad, !quad});

    if (m.downConverter) {
        for (int n = 0; n < 4; n++)
            (c.*k4KDC[n])(quad ? quadrant(n, rgbIn) : kBlack);
        c.Enable4KDCRGBMode(rgbIn);
    }

    // SDI outputs; the input's time code follows the picture out.
    const int timecode = in.video == ZKR4_XptSDIIn2 ? 13 : in.video == ZKR4_XptSDIIn1 ? 12 : 0;
    auto passTimecode = [&](int output) {
        if (timecode)
            EnableRP188EtoE(ZKR4WidgetID(timecode), ZKR4WidgetID(output));
    };
    auto blackOut = [&](int n) {
        (c.*kSDIOut[n][0])(kBlack);
        (c.*kSDIOut[n][1])(kBlack);
    };
    // SDI 1 and 2 are receiving in capture unless the quad arrives by HDMI. In that one case they
    // transmit, which matches the enables in QuadMiscRegisters, and the loop below routes them.
    if (!(quad && hdmi)) {
        blackOut(0);
        blackOut(1);
    }
    if (quad && m.hdmiIn) {
        // A four-stream HDMI input leaves on all five; an SDI one only on output 5.
        for (int n = hdmi ? 0 : 4; n < 5; n++) {
            if (mSDIOutput1Select == 2) {
                (c.*kSDIOut[n][0])(kDLOut[n][0]);
                (c.*kSDIOut[n][1])(kDLOut[n][1]);
            } else {
                (c.*kSDIOut[n][0])(rgbIn ? kCSCYUV[n] : ZKR4_Xpt4KDownConverterOut);
                (c.*kSDIOut[n][1])(kBlack);
            }
        }
        if (!hdmi) {
            blackOut(2);
            blackOut(3);
        }
        EnableRP188EtoE(ZKR4WidgetID(12), ZKR4WidgetID(60));
    } else if (quad && !m.quadOutputsFollowSelects) {
        // An SDI quad uses connectors 3 and 4 as inputs, so nothing is routed out of them.
        blackOut(2);
        blackOut(3);
        passTimecode(22);
        passTimecode(23);
    } else {
        // Output 3 by the first select, 4 by the second; without 3 Gb/s the
        // second stream or link leaves on output 4. A DS2 input the row
        // leaves is black on the models with an HDMI input.
        for (int n = 2; n < 4; n++) {
            const uint32_t select = n == 2 ? mSDIOutput1Select : mSDIOutput2Select;
            ZKR4CrosspointID video = mono, ds2 = kBlack;
            bool writeDS2 = m.hdmiIn;
            if (levelB || select == 3 || select == 4 || select == 2) {
                // A level B format sends its two streams even when the select is 2, so it wins
                // over the dual link.
                const bool streams = select != 2 || levelB;
                const ZKR4CrosspointID first = streams ? in.video : ZKR4_XptDuallinkOut;
                const ZKR4CrosspointID second = streams ? in.second : ZKR4_XptDuallinkOutDS2;
                // For select 3 on both outputs, transport 4 gives each connector in.video with
                // in.second as DS2. Transport 2 gives in.video on output 3 and in.second on output
                // 4, with black DS2.
                video = n == 3 && !threeGb ? second : first;
                if (threeGb)
                    ds2 = second;
                // What remains unwritten, on models without HDMI input, is the DS2 of a plain
                // single picture and of select 2 without 3 Gb/s.
                writeDS2 = writeDS2 || streams || threeGb;
            }
            (c.*kSDIOut[n][0])(video);
            if (writeDS2)
                (c.*kSDIOut[n][1])(ds2);
            if (!quad)
                passTimecode(n == 2 ? 22 : 23);
        }
        if (m.path5) {
            if (levelB || mSDIOutput2Select == 3 || mSDIOutput2Select == 4) {
                c.SetXptSDIOut5InputSelect(in.video);
                c.SetXptSDIOut5DS2InputSelect(in.second);
            } else if (mSDIOutput1Select == 2) {
                c.SetXptSDIOut5InputSelect(ZKR4_XptDuallinkOut);
                c.SetXptSDIOut5DS2InputSelect(ZKR4_XptDuallinkOutDS2);
            } else {
                c.SetXptSDIOut5InputSelect(mono);
                c.SetXptSDIOut5DS2InputSelect(kBlack);
            }
            passTimecode(60);
        }
    }

    auto analogSource = [&](uint32_t select) {
        // Same mapping as in playback: 6, 7 and 8 give indexes 1, 2 and 3, and the rest give 0.
        const int n = select >= 6 && select <= 8 ? int(select) - 5 : 0;
        return quad ? (rgbIn ? kCSCYUV[n] : kSDIIn[n][0]) : in.video;
    };
    if (m.simpleHDMI) {
        c.SetXptHDMIOutInputSelect(analogSource(mHDMIOutputSelect));
    } else if (m.hdmiOut) {
        if (quad && hdmi) {
            if (mHDMIOutputSelect == 9) {
                c.SetXptHDMIOutInputSelect(rgbIn ? ZKR4_Xpt4KDownConverterOutRGB : ZKR4_Xpt4KDownConverterOut);
                c.SetHDMIV2TxBypass(false);
            } else {
                // With the transmitter in bypass the crosspoints are not used to carry the
                // picture, so they are set to black. The other branches for this type of HDMI
                // output switch bypass off again, so it does not outlast a change of input or
                // select.
                for (const Setter s : kHDMIOut)
                    (c.*s)(kBlack);
                c.SetHDMIV2TxBypass(true);
            }
        } else if (quad) {
            const uint32_t select = mHDMIOutputSelect;
            if (select >= 5 && select <= 8) {
                c.SetXptHDMIOutInputSelect(quadrant(int(select) - 5, rgbIn));
            } else if (select == 9) {
                c.SetXptHDMIOutInputSelect(rgbIn ? ZKR4_Xpt4KDownConverterOutRGB : ZKR4_Xpt4KDownConverterOut);
            } else {
                for (int n = 0; n < 4; n++)
                    (c.*kHDMIOut[n])(quadrant(n, rgbIn));
            }
            c.SetHDMIV2TxBypass(false);
            // Only selects 0 and 10 show four quadrants. For the others inputs 2 to 4 are blacked
            // here, which also trims the four routes just written when the select is outside 5 to
            // 10.
            if (select != 0 && select != 10) {
                for (int n = 1; n < 4; n++)
                    (c.*kHDMIOut[n])(kBlack);
                c.SetHDMIV2TxBypass(false);
            }
        } else {
            // On models with HDMI input, dual-channel capture alone does not put a second picture
            // on HDMI; it takes a level B format or input format 2, and an SDI source. Other
            // models follow the same test as the frame buffers.
            const bool twoOut = m.hdmiIn ? !hdmi && (levelB || inFmt == 2) : two;
            if (twoOut) {
                c.SetXptHDMIOutInputSelect(in.video);
                c.SetXptHDMIOutV2Q2InputSelect(in.second);
            } else {
                c.SetXptHDMIOutInputSelect(rgbIn ? ZKR4_XptHDMIInRGB : in.video);
                c.SetXptHDMIOutV2Q2InputSelect(kBlack);
            }
            c.SetXptHDMIOutV2Q3InputSelect(kBlack);
            c.SetXptHDMIOutV2Q4InputSelect(kBlack);
            c.SetHDMIV2TxBypass(false);
        }
    }
    if (m.analogOut)
        c.SetXptAnalogOutInputSelect(analogSource(mAnalogOutputSelect));
    // Capture uses the capture reference select in each case and passes false where playback
    // passes true.
    ApplyReference(mCaptureReferenceSelect, QuadInputReference(m), false, vf);
}

void DeviceServices::SetHDMIStereo() {
    // Select 1 defers to the codec's own setting. If that gives 3 the 3D mode is 6, if it gives 2
    // the mode is 8, and any other result, 1 included, switches 3D off.
    const uint32_t select = mHDMIOutStereoSelect == 1 ? mHDMIOutStereoCodecSelect : mHDMIOutStereoSelect;
    if (select == 3 || select == 2) {
        mCard->SetHDMIOut3DPresent(true);
        mCard->SetHDMIOut3DMode(ZKR4HDMIOut3DMode(select == 3 ? 6 : 8));
    } else {
        mCard->SetHDMIOut3DPresent(false);
    }
}

// hstd starts as the standard for the format, is adjusted by the branches below, and is written to
// the card once near the end. The lambda changes it by reference.
void DeviceServices::QuadHDMISetup(ZKR4VideoFormat vf, ZKR4Mode mode, const QuadModel& m) {
    CZKR4Card& c = *mCard;
    const bool quad = IsQuadFormat(vf);
    const ZKR4FrameRate fr = GetZKR4FrameRateFromVideoFormat(vf);
    const uint32_t select = mHDMIOutputSelect;
    int hstd = int(GetHdmiV2StandardFromVideoFormat(vf));
    // One quadrant or the down-converted picture goes out as 1080p or 2K.
    auto oneQuadrant = [&hstd]() {
        // 8 and 10 become 4, 9 and 11 become 6, and other standards pass unchanged.
        if (hstd == 8 || hstd == 10)
            hstd = 4;
        else if (hstd == 9 || hstd == 11)
            hstd = 6;
    };
    if (quad && m.hdmiIn && mode == ZKR4_MODE_CAPTURE && mInputSelect == 4) {
        c.SetHDMIV2Mode(ZKR4HDMIV2Mode(1));
        if (select >= 5 && select <= 9)
            oneQuadrant();
    } else if (quad) {
        // Selects 5 to 9 send a picture of one quadrant's size, so they use mode 0 and the reduced
        // standard. Other selects keep the full picture in mode 2.
        const bool one = select >= 5 && select <= 9;
        c.SetHDMIV2Mode(ZKR4HDMIV2Mode(one ? 0 : 2));
        if (one)
            oneQuadrant();
    } else {
        c.SetHDMIV2Mode(ZKR4HDMIV2Mode(0));
        // At 24 and 23.98 a standard of 0 is raised to 4, which the call that follows leaves
        // alone.
        if (hstd == 0 && (fr == ZKR4_FRAMERATE_2400 || fr == ZKR4_FRAMERATE_2398))
            hstd = 4;
        oneQuadrant();
    }
    // Select 10 sends the full raster at a reduced rate. A quad format that starts with standard
    // 10 keeps it above, since 10 is outside 5 to 9, then becomes 8 here, and a fast rate is
    // replaced by HalfFrameRate's result. Slow rates pass unchanged.
    if (select == 10) {
        const ZKR4FrameRate rate = IsFastRate(fr) ? HalfFrameRate(fr) : fr;
        if (hstd == 10)
            hstd = 8;
        else if (hstd == 11)
            hstd = 9;
        c.SetHDMIOutVideoFPS(rate);
        c.SetHDMIV2DecimateMode(true);
        c.SetHDMIV2LevelBMode(false);
    } else {
        c.SetHDMIOutVideoFPS(fr);
        c.SetHDMIV2DecimateMode(false);
        c.SetHDMIV2LevelBMode(IsVideoFormatB(vf));
    }
    // Structure 2 is kept for fast quad formats. Selects 9 and 10 are left out because they shrink
    // the picture or lower its rate.
    c.SetHDMISampleStructure(ZKR4HDMISampleStructure(IsFastRate(fr) && quad && select != 9 && select != 10 ? 2 : 0));
    c.SetHDMIV2OutVideoStandard(ZKR4V2Standard(hstd));
    SetHDMIColorSpaceAndProtocol();
    SetHDMIStereo();
}

void DeviceServices::QuadMiscRegisters(ZKR4Mode mode, const QuadModel& m) {
    DeviceServices::SetDeviceMiscRegisters(mode);
    CZKR4Card& c = *mCard;
    Channel1State ch = ReadChannel1();
    // ApplyPan may change ch later on. Link, level and quad decisions use this copy, while the
    // geometry and payload identifiers below read the changed ch.
    const ZKR4VideoFormat vf = ch.format;  // before any pan transform
    const bool levelA = IsVideoFormatA(vf), levelB = IsVideoFormatB(vf), quad = IsQuadFormat(vf);
    const bool threeGb = mSDIOutTransportType == 4;
    const bool capture = mode == ZKR4_MODE_CAPTURE;
    const uint32_t sel1 = mSDIOutput1Select;
    // link2 says whether the SDI outputs run as two links. It sets the 3G mode, the output
    // standard, and how many payload words are written.
    bool link2 = false;
    if (m.v2Links) {
        // A quad needs select 2, or a 100 to 105 format with transport 4. Other pictures are
        // refused two links by transport 3; otherwise selects 2 to 4 or level B are enough, and
        // level A also needs transport 4.
        link2 = quad ? sel1 == 2 || (IsHighRateQuad(vf) && threeGb)
                     : mSDIOutTransportType != 3 && ((sel1 >= 2 && sel1 <= 4) || (levelA && threeGb) || levelB);
    }
    // The cards without HDMI run two links when both the select and the transport ask for it.
    const bool twoSelect = (sel1 >= 2 && sel1 <= 4) || levelB;
    // For example, select 3 with transport 2 on a picture that is not a quad passes twoSelect but
    // fails this test, so link2 stays false.
    const bool twoTransport = threeGb || (quad && sel1 == 2);
    if (!m.v2Links)
        link2 = twoSelect && twoTransport;

    const bool big = quad || (m.v2Links && GetGeneralFrameFormat(ch.frameBuffer) == FORMAT_RAW_YCBCR);
    const bool hdmiCapture = m.hdmiIn && capture && quad && mInputSelect == 4;
    // Playback transmits on 3 and 4, and on 1 and 2 only for a big picture, which leaves 1 and 2
    // free as live inputs otherwise. Capture transmits on 3 and 4 unless the picture is big, so an
    // SDI quad has four receiving connectors. A quad captured from HDMI needs no SDI input and
    // transmits on all four.
    const bool transmit[4] = {hdmiCapture || (!capture && big), hdmiCapture || (!capture && big),
                              hdmiCapture || !capture || !big, hdmiCapture || !capture || !big};
    for (int n = 0; n < 4; n++)
        c.SetSDITransmitEnable(ZKR4Channel(n), transmit[n]);
    // The order matters: StepHDMIStartup is called only on models with an HDMI output, and the
    // HDMI registers are written only when it returns true.
    if (m.hdmiOut && StepHDMIStartup()) {
        if (m.simpleHDMI) {
            c.SetHDMIOutVideoStandard(ch.standard);
            c.SetHDMIOutVideoFPS(GetZKR4FrameRateFromVideoFormat(vf));
            SetHDMIColorSpaceAndProtocol();
            SetHDMIStereo();
        } else {
            QuadHDMISetup(vf, mode, m);
        }
    }
    if (m.downConverter) {
        c.Enable4KDCPSFInMode(IsPSF(vf));
        c.Enable4KPSFOutMode(IsPSF(vf));
    }
    SetVANCEightBit(ch.frameBuffer);
    // Lines above this call see the format as set, lines below see it after the pan. Moving a step
    // across it changes which one it uses.
    ApplyPan(&ch, mode);
    if (m.analogOut)
        UpdateWIVVideoDAC(ch.format, ch.standard, false);

    // Each output's links and payload identifiers: two words on two links,
    // a quadrant's or link's number in the channel field.
    const int outputs = m.path5 ? 5 : 4;
    const bool dual = sel1 == 2;
    uint32_t vpid[5][2] = {};
    for (int n = 0; n < outputs; n++) {
        const ZKR4Channel out = ZKR4Channel(n);
        const ZKR4FrameGeometry g = ch.geometry;
        const bool twoK = g == ZKR4_FG_2048x1080 || g == ZKR4_FG_4x2048x1080 ||
                          (m.v2Links && (g == ZKR4_FG_2048x1114 || g == ZKR4_FG_2048x1112));
        c.SetSDIOut2Kx1080Enable(out, twoK);
        // With two links on the v2Links models, each output is set up as 1080-line for the 3 Gb/s
        // formats instead of channel 1's own standard.
        c.SetSDIOutputStandard(out, m.v2Links && link2 && Is3GFormat(vf) ? ZKR4_STANDARD_1080 : ch.standard);
        if (m.v2Links)
            c.SetSDIOutLevelAtoLevelBConversion(out, levelA && link2);
        SetSDIOut3G(out, link2, vf);
        // Outputs 1 and 2 need no identifier for a picture that is not a quad. Their words stay 0
        // and the write loop below skips them too.
        if (!quad && n < 2)
            continue;
        // Output 3 (n = 2) of a quad gets channel 2 on one link, or 4 and 5 on two links. Output 5
        // repeats the whole picture and starts at 0.
        const uint32_t first = quad && n < 4 ? uint32_t(link2 ? 2 * n : n) : 0;
        if (link2) {
            vpid[n][0] = LinkVPID(ch.format, !IsSDFormat(vf), dual, true, first);
            vpid[n][1] = LinkVPID(ch.format, !IsSDFormat(vf), dual, true, first + 1);
        } else {
            uint32_t channel = first;
            // On single links output 4 carries the second stream or link, so it is numbered 1.
            // Models without v2Links do this only when the select or level B asks for a second
            // signal.
            if (!quad && n == 3)
                channel = m.v2Links || twoSelect ? 1 : 0;
            vpid[n][0] = LinkVPID(ch.format, !IsSDFormat(vf), dual, false, channel);
        }
    }

    std::vector<uint32_t> controls;
    // Covers the same outputs as the payload loop below: 1 and 2 join only for a quad, and 5 only
    // where it exists.
    if (quad)
        controls = {kRegSDIOut1Control, kRegSDIOut2Control};
    controls.push_back(kRegSDIOut3Control);
    controls.push_back(kRegSDIOut4Control);
    if (m.path5)
        controls.push_back(kRegSDIOut5Control);
    const bool bit27 = SDIOutControlBit27(mode);
    for (uint32_t reg : controls)
        WriteField(reg, bit27 ? 1 : 0, 0x8000000, 27);
    for (uint32_t reg : controls)
        WriteField(reg, 1, 0x4000000, 26);
    // Each row gives one output's two payload registers, in the same order as vpid.
    static const uint32_t kVPID[5][2] = {{234, 235}, {236, 237}, {271, 272}, {276, 277}, {338, 339}};
    for (int n = quad ? 0 : 2; n < outputs; n++) {
        WriteField(kVPID[n][0], vpid[n][0], 0xFFFFFFFF, 0);
        // With one link the second register is not written and keeps its old content.
        if (link2)
            WriteField(kVPID[n][1], vpid[n][1], 0xFFFFFFFF, 0);
    }
    // Bit 7 is set only after the payload words are in place; keep this loop behind the one above.
    for (uint32_t reg : controls)
        WriteField(reg, 1, 0x80, 7);
    SetChannelRangeBits(quad ? 4 : 2);
}
