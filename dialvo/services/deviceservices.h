// The device services: once per frame, the settings the model left in the
// driver's virtual registers become the device's routing and register
// values. The base class holds the driver snapshot and the policy every
// device family shares; a family's subclass overrides the routing.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "zkr4card.h"

enum GeneralFrameFormat : int32_t {
    FORMAT_RGB = 0,
    FORMAT_YUV = 1,
    FORMAT_COMPRESSED = 2,
    FORMAT_RAW = 3,
    FORMAT_RAW_HFR = 4,
    FORMAT_RAW_YCBCR = 5,
};

class DeviceServices {
public:
    DeviceServices();
    virtual ~DeviceServices();

    // A new services object for the model, owned by the caller.
    static DeviceServices* CreateDeviceServices(ZKR4DeviceID deviceID);

    virtual void ReadDriverState();
    virtual void UpdateAutoState();
    virtual void SetDeviceEveryFrameRegs(uint32_t virtualDebug1, uint32_t everyFrameTaskFilter);
    // The owner's per-frame call: reads the control word and the filter from the driver.
    virtual void SetDeviceEveryFrameRegs();
    virtual void SetDeviceXPointPlayback(GeneralFrameFormat format);
    virtual void SetDeviceXPointCapture(GeneralFrameFormat format);
    virtual void SetDeviceMiscRegisters(ZKR4Mode mode);
    virtual void SetDeviceXPointPlaybackRaw(GeneralFrameFormat format);
    virtual void SetDeviceXPointCaptureRaw(GeneralFrameFormat format);
    virtual void SetDeviceMiscRegistersRaw(ZKR4Mode mode);
    virtual void DisableStartupSequence();
    virtual ZKR4LSVideoADCMode GetVideoADCMode();
    virtual void SetVideoADCMode(ZKR4LSVideoADCMode mode);

    void SetInputFormatSelect(ZKR4SDIInputFormatSelect select);
    ZKR4SDIInputFormatSelect GetInputFormatSelect() const;
    uint32_t GetCh1Mode();
    void SetMacDebugOption(int option);
    static GeneralFrameFormat GetGeneralFrameFormat(ZKR4FrameBufferFormat format, uint32_t framesPerVertical);
    GeneralFrameFormat GetGeneralFrameFormat(ZKR4FrameBufferFormat format) const;

    // --- Shared routing and register policy ---
    void SetVideoOutputStandard(ZKR4Channel channel);
    void UpdateJqColorSpaceMatrixSelect();
    bool UpdateJqLUTSelect();
    uint32_t GetCSCRange();
    void EnableRP188EtoE(ZKR4WidgetID input, ZKR4WidgetID output);
    void DisableRP188EtoE(ZKR4WidgetID output);
    void SetForegroundVideoCrosspoint(ZKR4Crosspoint crosspoint);
    void SetBackgroundVideoCrosspoint(ZKR4Crosspoint crosspoint);
    void SetForegroundKeyCrosspoint(ZKR4Crosspoint crosspoint);
    void SetPanMode(ZKR4PanMode mode);
    void SetPanModeOffsetH(uint32_t offset);
    void SetPanModeOffsetV(uint32_t offset);
    bool IsPanModeEnabled(ZKR4VideoFormat format) const;
    ZKR4VideoFormat GetPanModeTransformedFormat(ZKR4VideoFormat format) const;
    // The reference the playback or capture routing ends on.
    void SetPlaybackReference();
    void SetCaptureReference();
    ZKR4ReferenceSource GetInputReference() const;

    // --- Format and converter routines ---
    static ZKR4FrameGeometry GetZKR4FrameGeometryFromVideoFormat(ZKR4VideoFormat format);
    static bool GetExtFrameGeometry(ZKR4FrameGeometry geometry, ZKR4FrameGeometry* tall);
    static bool IsFrameBufferFormatRGB(ZKR4FrameBufferFormat format);
    static bool IsPulldownConverterMode(ZKR4VideoFormat from, ZKR4VideoFormat to);
    static bool IsDeinterlacedMode(ZKR4VideoFormat from, ZKR4VideoFormat to);
    static ZKR4VideoFormat GetPairedInterlaceTransportFormat(ZKR4VideoFormat format);
    bool IsCompatibleWithReference(ZKR4VideoFormat format);
    bool CanConvertFormat(ZKR4VideoFormat from, ZKR4VideoFormat to);
    ZKR4VideoFormat GetConversionCompatibleFormat(ZKR4VideoFormat format, ZKR4VideoFormat target);
    ZKR4VideoFormat GetInputVideoFormat(int input, bool progressive);
    ZKR4VideoFormat GetSdiInVideoFormat(int input);
    static ZKR4FrameRate HalfFrameRate(ZKR4FrameRate rate);
    ZKR4FrameRate GetInput2VideoFrameRate();
    static ZKR4VideoFormat GetZKR4VideoFormat(ZKR4FrameRate rate, ZKR4Standard standard, bool levelB,
                                              uint8_t geometryCode, bool segmented);
    ZKR4Standard GetAnalogInputVideoStandard();
    ZKR4FrameRate GetAnalogInputVideoFrameRate();
    void SetADCRegisters(ZKR4Standard standard, ZKR4AnalogType type, ZKR4AnalogBlackLevel level,
                         ZKR4FrameRate rate);
    bool GetADCRegisters(ZKR4Standard* standard, ZKR4AnalogType* type, ZKR4AnalogBlackLevel* level,
                         ZKR4FrameRate* rate);
    static ZKR4VideoDACMode GetVideoDACModeForVideoFormat(ZKR4VideoFormat format, ZKR4AnalogType type,
                                                          ZKR4AnalogBlackLevel level);
    static uint32_t GetWIVVideoDACMode(ZKR4VideoFormat format, ZKR4AnalogType type, ZKR4AnalogBlackLevel level);

    // Assigned by the owner, never owned.
    CZKR4Card* mCard = nullptr;

    // What a model has of the shared four-channel routing.
    struct QuadModel {
        bool path5 = false;          // CSC, LUT, dual-link output and SDI output 5
        bool hdmiIn = false;         // an HDMI input (select 4) with four quadrants
        bool hdmiOut = false;        // HDMI output with quadrants, start-up and set-up
        bool downConverter = false;  // 4K down-converter
        bool analogOut = false;
        bool compressed = false;       // compressed frames through the compression module
        bool cardInputFormat = false;  // the SDI input's format as detected, not made compatible
        bool dualChannelLowByte = false;
        bool levelConversion = false;  // level B to A on the inputs for 50-60 frame quad formats
        bool lut2RangeBank = false;    // LUT 2's bank follows an RGB input's range
        bool quadOutputsFollowSelects = false;  // SDI outputs 3 and 4 keep their selects in quad capture
        bool v2Links = false;  // two links whenever the transport allows, 3 Gb/s formats as 1080 lines
        bool simpleHDMI = false;  // one HDMI input that shows what the analog output shows
        bool keyerNeedsStream = false;  // the keyer rests while nothing streams and no default keyer output
        bool compressedCapture = false;  // a compressed frame captures through the compression module
    };
    struct QuadSource {
        ZKR4CrosspointID video, second;
        bool routed;  // the select names a source
    };
    // What a model has of the shared converter-card routing.
    struct UfcModel {
        bool path5 = false;       // SDI output 5
        bool analogOut = false;
        bool hdmiSelect = false;  // input select 2 is the HDMI input
        bool hdmiLive = false;    // ... and a live source in playback
        bool hdmiRGBDetect = false;  // the HDMI input reports RGB
        bool lowByteFlags = false;   // iso and dual-channel capture tested on their low byte
        bool primaryDS2Unwritten = false;  // playback selects 0 and 1 leave the DS2 inputs
        bool primaryOnOutputs = false;     // capture outputs show the primary picture, not the input
        bool cardInputFormat = false;      // the SDI input's format as detected
        bool rgbInputFrameViaCSC = false;  // an RGB input reaches a YCbCr frame buffer through CSC 1
        bool dualLinkOut2Black = false;
        bool hdmiV2 = false;           // HDMI standards of the HDMI 2 transmitter
        bool resetHDMISelect = false;  // an HDMI select above 1 falls back to primary
        bool converterRates = false;
        bool secondaryWordBFromChannel = false;  // SDI 1's second word on the secondary format
        bool rgbInputCSCOnBoth = false;  // SDI 2 shows an RGB input through CSC 1 beside dual-link SDI 1
        int timecodeInput = 12, timecodeOutput = 20;  // widgets of SDI input 1 and SDI output 1
    };

protected:
    // Shared helpers for the family subclasses.
    ZKR4DeviceID DeviceID();
    ZKR4VideoFormat Channel1VideoFormat();
    ZKR4FrameBufferFormat Channel1FrameBufferFormat();
    uint32_t ReadVirtual(uint32_t reg);
    void WriteField(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift);
    void SetChannelDisabled(uint32_t controlRegister, bool disabled);
    bool HasWidget(int32_t widget);
    static bool IsQuadFormat(ZKR4VideoFormat format) { return format >= 80 && format <= 109; }
    static bool IsSDFormat(ZKR4VideoFormat format) { return format >= 32 && format <= 37; }
    // 525i or 625i, the pair the iso converter works on.
    static bool IsSDPair(ZKR4VideoFormat format) { return format == 32 || format == 33; }

    // --- Helpers of the family policies (deviceservicesfamily.cpp) ---
    ZKR4FrameBufferFormat FrameBufferFormat(ZKR4Channel channel);
    struct Channel1State {
        ZKR4Standard standard;
        ZKR4FrameGeometry geometry;
        ZKR4FrameBufferFormat frameBuffer;
        ZKR4VideoFormat format;
    };
    // Channel 1's standard, geometry, frame-buffer and video format, in that order.
    Channel1State ReadChannel1();
    // The format after the pan transform, when pan applies to it.
    ZKR4VideoFormat PanTransformed(ZKR4VideoFormat format) const;
    // The small models' keyer: modes 1-2, or 3-5 over an RGB graphic; off
    // while nothing streams and the default output is not the keyer's.
    bool SmallKeyerOn(bool rgb2) const;
    // Reference select 1 external (tested against fmt unless capture), 2 the input's.
    void ApplyReference(uint32_t select, ZKR4ReferenceSource input, bool testFormat, ZKR4VideoFormat format);
    // Register 1 bit 31: VANC with an 8-bit frame buffer 1.
    void SetVANCEightBit(ZKR4FrameBufferFormat fb1);
    // Pan fields from the settings, or all off; when pan applies, the
    // channel's format, standard and geometry become the window's.
    void ApplyPan(Channel1State* channel, ZKR4Mode mode);
    void ClearPan();
    // One frame of the HDMI output start-up; true once the set-up may run.
    bool StepHDMIStartup();
    // HDMI colour space, bit depth and protocol bit from the settings.
    void SetHDMIColorSpaceAndProtocol();
    // HDMI standard and rate: select 1 the secondary format's, 0 the given ones.
    void SetHDMIOutVideoBySelect(ZKR4Standard standard, ZKR4FrameRate rate);
    // DAC mode and standard of what the analog output shows (select 1 the
    // secondary format, else the given one), each written only on change.
    void UpdateWIVVideoDAC(ZKR4VideoFormat format, ZKR4Standard standard, bool followSelect = true);
    // An SDI output's 2K flag and standard: the secondary format's or the given ones.
    void SetSDIOutputFormat(ZKR4Channel channel, bool secondary, ZKR4FrameGeometry geometry, ZKR4Standard standard);
    // Keeps the ADC in step with what the analog input locked to.
    void FollowAnalogInput();
    // With automatic timing follows the input, without it scans for a lock.
    void ProbeAnalogInput();
    // The converter makes the secondary format from the channel's, or the
    // channel's from a secondary-format input when reversed.
    void SetConverterDirection(bool reverse, ZKR4VideoFormat format, ZKR4Standard standard, bool deinterlace,
                               bool rates = false);
    // SDI output's 2K flag and standard for its geometry and standard.
    void SetSDIOutputGeometryStandard(ZKR4Channel channel, ZKR4FrameGeometry geometry, ZKR4Standard standard);

    // The small models' downstream keyer on mixer 1 and its registers.
    struct KeyerRouting {
        bool live = false;  // the background is a live input
        bool channel1Disabled = false;
        bool channel2Disabled = true;
        bool audio = false;
    };
    // graphic: foreground of modes 3-5 (null: not routed); input: the live
    // background (null: not routed).
    // graphicKeyed: the graphic foreground carries a key of its own.
    KeyerRouting RouteSmallKeyer(GeneralFrameFormat gff, bool rgb1, bool keyerOn, const ZKR4CrosspointID* graphic,
                                 const ZKR4CrosspointID* input, bool graphicKeyed = true);
    // Register 24 bit 3 and the two channel disables.
    void ApplyKeyerChannels(const KeyerRouting& keyer, bool bothChannels);

    // --- SDI output links of the 3 Gb/s cards ---
    // Both 3 Gb/s flags for two links on one connector, else level A alone.
    void SetSDIOut3G(ZKR4Channel channel, bool twoLinks, ZKR4VideoFormat format);
    // Bit 27 of the output controls: on in display; in capture, on when
    // exactly one of the dual-link output and the dual-link input is chosen.
    bool SDIOutControlBit27(ZKR4Mode mode) const;
    // Bit 27, then bit 26 set, in each output control register.
    void WriteSDIOutControls(std::initializer_list<uint32_t> registers, bool bit27);
    // Bit 7 set in each output control register.
    void EnableSDIOutVPIDs(std::initializer_list<uint32_t> registers);
    // Bit 24 of the first channel controls: an RGB range or dual-link output.
    void SetChannelRangeBits(int channels);
    // HDMI 3-D signalling from the stereo selects.
    void SetHDMIStereo();

    // The terms a card's playback routing starts from.
    struct PlaybackTerms {
        ZKR4VideoFormat vf;  // channel 1's, through the pan window
        ZKR4FrameBufferFormat fb1;
        bool rgb1, rgb2, keyer;
        bool two;  // level B, or stereo on SDI output 1
        bool rgbFrame, compressed;
    };
    PlaybackTerms ReadPlaybackTerms(GeneralFrameFormat gff);
    // The converter cards' playback chain: compression module, converter,
    // CSC 1 and 2, LUT 1 and 2 with their banks.
    void RouteConverterChain(const PlaybackTerms& t);
    // Frame buffers 1 and 2 and channel 2 of a capture: two streams take the
    // input and its second; one stream by the frame class, where rgbSource
    // feeds an RGB frame and a YCbCr frame that cannot keep the input takes
    // converted. True when frame buffer 1 took the converter.
    bool RouteCaptureFrameBuffers(GeneralFrameFormat gff, bool two, ZKR4CrosspointID in, ZKR4CrosspointID in2,
                                  ZKR4CrosspointID rgbSource, bool keepInput, ZKR4CrosspointID converted);
    // The secondary format differs from channel 1's as the card reports it now.
    bool SecondaryDiffers(bool iso);

    // --- The four-channel cards (deviceservicesquad.cpp) ---
    QuadSource QuadInputSource(const QuadModel& model, bool capture) const;
    ZKR4ReferenceSource QuadInputReference(const QuadModel& model) const;
    void QuadUpdateAutoState();
    void QuadPlayback(GeneralFrameFormat gff, const QuadModel& model);
    void QuadCapture(GeneralFrameFormat gff, const QuadModel& model);
    void QuadMiscRegisters(ZKR4Mode mode, const QuadModel& model);
    void QuadHDMISetup(ZKR4VideoFormat format, ZKR4Mode mode, const QuadModel& model);
    bool UfcIso(const UfcModel& model) const;
    ZKR4ReferenceSource UfcInputReference(const UfcModel& model) const;
    void UfcPlayback(GeneralFrameFormat gff, const UfcModel& model);
    void UfcCapture(GeneralFrameFormat gff, const UfcModel& model);
    void UfcMiscRegisters(ZKR4Mode mode, const UfcModel& model);
    // Bit 7 of the first channel controls, in order.
    void SetChannelDisables(std::initializer_list<bool> disabled);

    // One link's payload identifier.
    static uint32_t LinkVPID(ZKR4VideoFormat format, bool aspect16x9, bool dualLink, bool levelB, uint32_t channel);

public:
    int32_t mStartupSequenceCount = 16;
    int32_t mADCStabilizeCount = 0;
    int32_t mHDMIOutColorSpaceModeStatus = 0;
    int32_t mADCLockScanTestFormat = 0;
    uint32_t mDefaultVideoOutMode = 0;
    uint32_t mVANCMode = 0;
    uint32_t mVirtualDebug1 = 0;
    uint32_t mEveryFrameTaskFilter = 0;
    uint32_t mDefaultInput = 0;
    int32_t mSDIOutTransportType = 0;
    uint32_t mDSKMode = 0;
    int32_t mStreamingAppPID = 0;
    uint32_t mStreamingAppType = 0;
    uint32_t mSDIOutput1Select = 0;
    uint32_t mSDIOutput2Select = 0;
    uint32_t mSDIOutput3Select = 0;
    uint32_t mSDIOutput4Select = 0;
    uint32_t mSDIOutput5Select = 0;
    uint32_t mHDMIOutputSelect = 0;
    uint32_t mAnalogOutputSelect = 0;
    uint32_t mLUTType = 0;
    uint32_t mInputSelect = 0;
    uint32_t mSecondaryFormatSelect = 0;
    uint32_t mIsoConvertEnable = 0;
    uint32_t mDSKAudioMode = 0;
    uint32_t mDSKForegroundMode = 0;
    uint32_t mDSKForegroundFade = 0;
    uint32_t mCaptureReferenceSelect = 2;
    uint32_t mDisplayReferenceSelect = 0;
    uint32_t mPanMode = 0;
    uint32_t mDualChannelCapture = 0;
    uint32_t mGammaMode = 0;
    uint32_t mRGB10Range = 0;
    uint32_t mColorSpaceMode = 0;
    uint32_t mSDIOutput1RGBRange = 0;
    uint32_t mSDIInput1FormatSelect = 0;
    uint32_t mSDIInput2FormatSelect = 0;
    uint32_t mSDIInput1RGBRange = 0;
    uint32_t mSDIInput2RGBRange = 0;
    uint32_t mSDIInput1Stereo3DMode = 0;
    uint32_t mSDIInput2Stereo3DMode = 0;
    uint32_t mFrameBuffer1RGBRange = 0;
    uint32_t mFrameBuffer1Stereo3DMode = 0;
    uint32_t mAnalogOutBlackLevel = 0;
    uint32_t mAnalogOutputType = 0;
    uint32_t mPanModeOffsetH = 0;
    uint32_t mPanModeOffsetV = 0;
    uint32_t mAnalogInBlackLevel = 0;
    uint32_t mAnalogInputType = 0;
    uint32_t mSetting10180 = 0;
    uint32_t mHDMIOutColorSpaceModeCtrl = 0;
    uint32_t mHDMIOutProtocol = 0;
    uint32_t mHDMIOutStereoSelect = 0;
    uint32_t mHDMIOutStereoCodecSelect = 0;
    uint32_t mFramesPerVertical = 0;
    uint32_t mPowerCycleCount = 0;
    uint32_t mLastPowerCycleCount = 0;
    bool mStartupSequenceDisabled = false;
    int32_t mInputFormatSelect = -1;

    DeviceServices(const DeviceServices&) = delete;
    DeviceServices& operator=(const DeviceServices&) = delete;
};
