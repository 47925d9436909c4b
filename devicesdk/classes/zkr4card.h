// The device object the rest of the suite holds for one open device: the
// driver boundary from its bases, plus identity and version queries, DMA,
// the frame ring, interrupts and event subscriptions.
#ifndef ZKR4CARD_H
#define ZKR4CARD_H

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "zkr4colour.h"
#include "zkr4dma.h"
#include "zkr4flash.h"
#include "zkr4macdriverinterface.h"
#include "zkr4router.h"
#include "zkr4controls.h"
#include "zkr4rp188.h"

typedef std::set<ZKR4VideoFormat> ZKR4VideoFormatSet;


// "<count> format: {a}" for one format, "<count> format(s): {a, b}" otherwise.
std::ostream& operator<<(std::ostream& out, const ZKR4VideoFormatSet& formats);

// "Disabled", "Initialized", ... for 0-6; "<invalid>" otherwise.
std::string ZKR4AutoCirculateStateToString(ZKR4AutoCirculateState state);

class CZKR4Card : public CZKR4MacDriverInterface {
public:
    CZKR4Card();
    CZKR4Card(uint16_t deviceIndex, bool displayError = false, ZKR4DeviceType deviceType = DEVICETYPE_ZKR4,
              const char* hostName = nullptr);
    ~CZKR4Card() override;

    // Number of installed devices (0 to 8), found by opening indices in turn.
    static uint16_t GetNumZKR4Boards();

    // --- Identity and versions (zkr4card.cpp) ---
    virtual bool SetBoard(uint16_t deviceIndex);
    virtual ZKR4DeviceID GetDeviceID();
    virtual uint16_t GetIndexNumber() const;
    virtual uint32_t GetDeviceVersion();
    virtual std::string GetDeviceVersionString();
    virtual std::string GetDriverVersionString();
    virtual uint64_t GetSerialNumber();
    virtual bool GetSerialNumberString(std::string& serial);
    virtual ZKR4DeviceID GetBoardID();
    virtual uint16_t GetBoardNumber() const;
    virtual ZKR4DeviceType GetBoardType() const;
    virtual uint32_t GetBoardSubType() const;

    // --- Stream ownership (zkr4card.cpp) ---
    // A process may release or replace only a claim of its own (or one left
    // by a process that has exited); the claim it names must be its own.
    bool ReleaseStreamForApplication(uint32_t appCode, int32_t processID);
    bool ReleaseStreamForApplicationWithReference(uint32_t appCode, int32_t processID);
    bool SetStreamingApplication(uint32_t appCode, int32_t processID);

    // --- DMA between host memory and frame memory (zkr4dma.cpp) ---
    virtual bool DmaRead(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t cardOffset,
                         uint32_t byteCount, bool synchronous = true);
    virtual bool DmaWrite(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t cardOffset,
                          uint32_t byteCount, bool synchronous = true);
    virtual bool DmaReadFrame(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t byteCount,
                              bool synchronous = true);
    virtual bool DmaWriteFrame(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer,
                               uint32_t byteCount, bool synchronous = true);
    virtual bool DmaReadSegment(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer,
                                uint32_t cardOffset, uint32_t totalByteCount, uint32_t numSegments,
                                uint32_t hostPitch, uint32_t cardPitch, bool synchronous = true);
    virtual bool DmaWriteSegment(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer,
                                 uint32_t cardOffset, uint32_t totalByteCount, uint32_t numSegments,
                                 uint32_t hostPitch, uint32_t cardPitch, bool synchronous = true);
    virtual bool DmaP2PTargetFrame(ZKR4Channel channel, uint32_t frameNumber, uint32_t frameOffset,
                                   AUTOCIRCULATE_P2P_STRUCT* p2pData);
    virtual bool DmaP2PTransferFrame(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t frameOffset,
                                     uint32_t transferSize, uint32_t numSegments, uint32_t segmentTargetPitch,
                                     uint32_t segmentCardPitch, AUTOCIRCULATE_P2P_STRUCT* p2pData);
    virtual bool DmaAudioRead(ZKR4DMAEngine engine, ZKR4AudioSystem audioSystem, uint32_t* hostBuffer,
                              uint32_t offset, uint32_t byteCount, bool synchronous = true);
    virtual bool DmaAudioWrite(ZKR4DMAEngine engine, ZKR4AudioSystem audioSystem, uint32_t* hostBuffer,
                               uint32_t offset, uint32_t byteCount, bool synchronous = true);
    virtual bool DmaReadField(ZKR4DMAEngine engine, uint32_t frameNumber, ZKR4FieldID field, uint32_t* hostBuffer,
                              uint32_t byteCount, bool synchronous = true);
    virtual bool DmaWriteField(ZKR4DMAEngine engine, uint32_t frameNumber, ZKR4FieldID field, uint32_t* hostBuffer,
                               uint32_t byteCount, bool synchronous = true);

    // --- Register fields the card's own members build on (zkr4card.cpp) ---
    virtual bool GetMultiFormatMode(bool& multiFormat);
    virtual bool GetFrameGeometry(ZKR4FrameGeometry& geometry, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetFrameBufferFormat(ZKR4Channel channel, ZKR4FrameBufferFormat& format);
    virtual bool GetStandard(ZKR4Standard& standard, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetFrameRate(ZKR4FrameRate& rate, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetVideoFormat(ZKR4VideoFormat& format, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool ReadInputStatusRegister(uint32_t& value);
    virtual bool IsBufferSizeSetBySW();
    virtual bool GetFrameBufferSize(ZKR4Channel channel, ZKR4Framesize& size);
    virtual bool SetFrameBufferSize(ZKR4Framesize size);
    virtual ZKR4VideoFormat GetSDIInputVideoFormat(ZKR4Channel channel, bool progressivePicture = false);
    virtual ZKR4VideoFormat GetInputVideoFormat(ZKR4InputSource source, bool progressivePicture = false);
    virtual ZKR4VideoFormat GetHDMIInputVideoFormat();
    virtual ZKR4VideoFormat GetAnalogInputVideoFormat();
    virtual ZKR4VideoFormat GetReferenceVideoFormat();
    virtual bool GetLEDState(uint32_t& state);
    virtual bool GetRP188Data(ZKR4Channel channel, uint32_t index, RP188_STRUCT& data);
    virtual bool GetRP188Source(ZKR4Channel channel, uint32_t& source);
    using CZKR4DriverInterface::GetFrameBufferSize;

    // --- Register access: multi-format rule, whole registers, output timing (zkr4register.cpp) ---
    virtual bool IsMultiFormatActive(ZKR4DeviceID deviceID);
    virtual bool SetMultiFormatMode(bool multiFormat);
    virtual bool GetMultiFormatMode(bool* multiFormat);
    virtual bool WriteOutputTimingControl(uint32_t value, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool ReadOutputTimingControl(uint32_t* value, ZKR4Channel channel = ZKR4_CHANNEL1);
#define ZKR4_WHOLE_REGISTER(Name) virtual bool Write##Name(uint32_t value); virtual bool Read##Name(uint32_t* value);
    ZKR4_WHOLE_REGISTER(GlobalControl)
    ZKR4_WHOLE_REGISTER(Ch1Control) ZKR4_WHOLE_REGISTER(Ch1PCIAccessFrame) ZKR4_WHOLE_REGISTER(Ch1OutputFrame)
    ZKR4_WHOLE_REGISTER(Ch1InputFrame)
    ZKR4_WHOLE_REGISTER(Ch2Control) ZKR4_WHOLE_REGISTER(Ch2PCIAccessFrame) ZKR4_WHOLE_REGISTER(Ch2OutputFrame)
    ZKR4_WHOLE_REGISTER(Ch2InputFrame)
    ZKR4_WHOLE_REGISTER(Ch3Control) ZKR4_WHOLE_REGISTER(Ch3PCIAccessFrame) ZKR4_WHOLE_REGISTER(Ch3OutputFrame)
    ZKR4_WHOLE_REGISTER(Ch3InputFrame)
    ZKR4_WHOLE_REGISTER(Ch4Control) ZKR4_WHOLE_REGISTER(Ch4PCIAccessFrame) ZKR4_WHOLE_REGISTER(Ch4OutputFrame)
    ZKR4_WHOLE_REGISTER(Ch4InputFrame)
    ZKR4_WHOLE_REGISTER(VideoProcessingControl) ZKR4_WHOLE_REGISTER(VideoProcessingControlCrosspoint)
    ZKR4_WHOLE_REGISTER(MixerCoefficient) ZKR4_WHOLE_REGISTER(SplitControl) ZKR4_WHOLE_REGISTER(FlatMatteValue)
    ZKR4_WHOLE_REGISTER(VideoProcessing2Control) ZKR4_WHOLE_REGISTER(VideoProcessing3Control)
    ZKR4_WHOLE_REGISTER(VideoProcessing4Control)
    ZKR4_WHOLE_REGISTER(Mixer2Coefficient) ZKR4_WHOLE_REGISTER(Mixer3Coefficient) ZKR4_WHOLE_REGISTER(Mixer4Coefficient)
    ZKR4_WHOLE_REGISTER(FlatMatte2Value) ZKR4_WHOLE_REGISTER(FlatMatte3Value) ZKR4_WHOLE_REGISTER(FlatMatte4Value)
    ZKR4_WHOLE_REGISTER(PanControl)
#undef ZKR4_WHOLE_REGISTER
    virtual bool ReadLineCount(uint32_t* value);
    virtual bool ReadFlashProgramControl(uint32_t* value);

    // --- Video format, standard, geometry and frame rate (zkr4formats.cpp) ---
    virtual bool SetVideoFormat(ZKR4VideoFormat format, bool keepOffsets = false, bool keepRaster = false,
                                ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetVideoFormat(ZKR4VideoFormat* format, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetSupportedVideoFormats(ZKR4VideoFormatSet& formats);
    virtual bool SetStandard(ZKR4Standard standard, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetStandard(ZKR4Standard* standard, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetSmpte372(uint32_t enable, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetSmpte372(uint32_t* enable, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetFrameRate(ZKR4FrameRate rate, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetFrameRate(ZKR4FrameRate* rate, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetFrameGeometry(ZKR4FrameGeometry geometry, bool ignored = false,
                                  ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetFrameGeometry(ZKR4FrameGeometry* geometry, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetProgressivePicture(uint32_t enable);
    virtual bool GetProgressivePicture(uint32_t* enable);
    virtual bool SetEveryFrameServices(ZKR4EveryFrameTaskMode mode);
    virtual bool GetEveryFrameServices(ZKR4EveryFrameTaskMode* mode);
    virtual bool SetDefaultVideoOutMode(uint32_t mode);
    virtual bool GetDefaultVideoOutMode(uint32_t* mode);
    virtual bool IsProgressiveStandard(bool* progressive, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool IsSDStandard(bool* isSD, ZKR4Channel channel = ZKR4_CHANNEL1);
    static bool IsSDVideoADCMode(ZKR4QvVideoADCMode mode);
    static bool IsHDVideoADCMode(ZKR4QvVideoADCMode mode);
    virtual bool GetNumberActiveLines(uint32_t* lines);
    virtual bool GetActiveFramebufferSize(SIZE* size, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool IsXilinxProgrammed();
    static ZKR4VideoFormat GetZKR4VideoFormat(ZKR4FrameRate rate, ZKR4Standard standard, bool is3G,
                                              uint8_t geometryCode, bool progressivePicture);
    static ZKR4VideoFormat GetZKR4VideoFormat(ZKR4FrameRate rate, uint16_t geometryCode, bool progressiveTransport,
                                              bool is3G, bool progressivePicture);
    static ZKR4VideoFormat GetZKR4VideoFormat(ZKR4FrameRate rate, ZKR4V2Standard standard, bool is3G,
                                              uint8_t geometryCode, bool progressivePicture);
    virtual ZKR4VideoFormat GetZKR4VideoFormat(uint8_t statusByte, uint8_t highRateByte);
    virtual ZKR4VideoFormat GetZKR4VideoFormat(ZKR4FrameRate rate, uint16_t geometryCode, bool progressiveTransport);
    virtual ZKR4VideoFormat GetZKR4VideoFormat(ZKR4FrameRate rate, ZKR4Standard standard);

    // --- Picture offsets, reference and quad-frame modes (zkr4offsets.cpp) ---
    virtual bool GetNominalMinMaxHV(int32_t* nominalH, int32_t* minH, int32_t* maxH, int32_t* nominalV,
                                    int32_t* minV, int32_t* maxV);
    virtual bool SetVideoHOffset(int32_t offset);
    virtual bool GetVideoHOffset(int32_t* offset);
    virtual bool SetVideoVOffset(int32_t offset);
    virtual bool GetVideoVOffset(int32_t* offset);
    virtual bool SetVideoFinePhase(int32_t phase);
    virtual bool GetVideoFinePhase(int32_t* phase);
    virtual bool SetReference(ZKR4ReferenceSource source);
    virtual bool GetReference(ZKR4ReferenceSource* source);
    virtual bool SetReferenceSource(ZKR4ReferenceSource source, bool driverSide = false);
    virtual bool GetReferenceSource(ZKR4ReferenceSource* source, bool driverSide = false);
    virtual bool SetReferenceVoltage(ZKR4RefVoltage voltage);
    virtual bool GetReferenceVoltage(ZKR4RefVoltage* voltage);
    virtual bool SetQuadFrameEnable(uint32_t enable);
    virtual bool GetQuadFrameEnable(uint32_t* enable);
    virtual bool Set4kSquaresEnable(bool enable, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool Get4kSquaresEnable(bool* enable, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool Set425FrameEnable(bool enable, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool Get425FrameEnable(bool* enable, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetLTCOnReference(bool ltcOnReference);

    // --- Crosspoint routing (zkr4router.cpp) ---
    // One setter and getter per widget input select (see ZKR4_CROSSPOINT_SELECTS).
#define ZKR4_CROSSPOINT_SELECT_DECLARE(Stem, reg, shift) \
    virtual bool Set##Stem(ZKR4CrosspointID crosspoint); virtual bool Get##Stem(ZKR4CrosspointID* crosspoint);
    ZKR4_CROSSPOINT_SELECTS(ZKR4_CROSSPOINT_SELECT_DECLARE)
#undef ZKR4_CROSSPOINT_SELECT_DECLARE
    // Writes the table's entries in order; false for a null table or one of
    // more than 32 entries (nothing written), or when a write failed.
    virtual bool OutputRoutingTable(const ZKR4RoutingTable* table);
    // Clears the routing first when replace is set (stopping if that fails),
    // then writes the router's entries; false when a write failed.
    virtual bool ApplySignalRoute(const CZKR4SignalRouter& router, bool replace);
    // Zeroes every crosspoint select register the model has (all lanes black).
    virtual bool ClearRouting();

    // --- Audio systems (zkr4audio.cpp) ---
    // Audio systems and channels outside 0-7 are refused (false, nothing
    // read or written). Reference getters write their value only on success.
    virtual bool SetAudioRate(ZKR4AudioRate rate, ZKR4AudioSystem system);
    virtual bool GetAudioRate(ZKR4AudioRate& rate, ZKR4AudioSystem system);
    virtual bool SetEncodedAudioMode(ZKR4EncodedAudioMode mode, ZKR4AudioSystem system);
    virtual bool GetEncodedAudioMode(ZKR4EncodedAudioMode& mode, ZKR4AudioSystem system);
    // Loop-back on also takes the system's clock off the embedded input.
    virtual bool SetAudioLoopBack(ZKR4AudioLoopBack loopBack, ZKR4AudioSystem system);
    virtual bool GetAudioLoopBack(ZKR4AudioLoopBack& loopBack, ZKR4AudioSystem system);
    virtual bool SetAudioAnalogLevel(ZKR4AudioLevel level, ZKR4AudioSystem system);
    virtual bool GetAudioAnalogLevel(ZKR4AudioLevel& level, ZKR4AudioSystem system);
    // Only the big buffer can be chosen.
    virtual bool SetAudioBufferSize(ZKR4AudioBufferSize size, ZKR4AudioSystem system);
    virtual bool GetAudioBufferSize(ZKR4AudioBufferSize& size, ZKR4AudioSystem system);
    virtual bool SetEmbeddedAudioClock(ZKR4EmbeddedAudioClock clock, ZKR4AudioSystem system);
    virtual bool GetEmbeddedAudioClock(ZKR4EmbeddedAudioClock& clock, ZKR4AudioSystem system);
    virtual bool ReadAudioLastIn(uint32_t* value, ZKR4Channel channel);
    virtual bool ReadAudioLastOut(uint32_t* value, ZKR4Channel channel);
    virtual bool WriteAudioLastOut(uint32_t value, ZKR4Channel channel);
    virtual bool ReadAudioControl(uint32_t* value, ZKR4Channel channel);
    virtual bool WriteAudioControl(uint32_t value, ZKR4Channel channel);
    virtual bool ReadAudioSource(uint32_t* value, ZKR4Channel channel);
    virtual bool WriteAudioSource(uint32_t value, ZKR4Channel channel);
    virtual bool GetAverageAudioLevelChan1_2(uint32_t* value);
    virtual bool SetSuspendHostAudio(bool suspend);
    virtual bool GetSuspendHostAudio(bool& suspend);
    // 6, 8 or 16 channels.
    virtual bool SetNumberAudioChannels(uint32_t count, ZKR4AudioSystem system);
    virtual bool GetNumberAudioChannels(uint32_t& count, ZKR4AudioSystem system);
    virtual bool GetAudioWrapAddress(uint32_t& address, ZKR4AudioSystem system);
    virtual bool GetAudioReadOffset(uint32_t& offset, ZKR4AudioSystem system);
    virtual bool SetEmbeddedAudioInput(ZKR4EmbeddedAudioInput input, ZKR4AudioSystem system);
    virtual bool GetEmbeddedAudioInput(ZKR4EmbeddedAudioInput& input, ZKR4AudioSystem system);
    // Only systems the model has; the getter gives ZKR4_AUDIO_SOURCE_INVALID when it fails.
    virtual bool SetAudioSystemInputSource(ZKR4AudioSystem system, ZKR4AudioSource source);
    virtual bool GetAudioSystemInputSource(ZKR4AudioSystem system, ZKR4AudioSource& source);
    virtual bool GetAudioSystemInputSource(ZKR4AudioSystem system, ZKR4AudioSource* source);
    // The audio of a video input (a fixed input-source number below 26):
    // HDMI, analog, or an SDI input's embedded audio with its clock.
    virtual bool SetAudioSystemInputSource(ZKR4AudioSystem system, ZKR4InputSource inputSource);
    // The audio system an SDI output embeds: outputs 1-4 carry systems 1-4,
    // outputs 5-8 systems 5-8. The getters give ZKR4_AUDIOSYSTEM_INVALID when refused.
    virtual bool SetSDIOutputAudioSystem(ZKR4Channel channel, ZKR4AudioSystem system);
    virtual bool GetSDIOutputAudioSystem(ZKR4Channel channel, ZKR4AudioSystem& system);
    virtual bool SetSDIOutputDS2AudioSystem(ZKR4Channel channel, ZKR4AudioSystem system);
    virtual bool GetSDIOutputDS2AudioSystem(ZKR4Channel channel, ZKR4AudioSystem& system);
    virtual bool SetHDMIAudioSampleRateConverterEnable(bool enable);
    virtual bool GetHDMIAudioSampleRateConverterEnable(bool* enable);
    virtual bool SetHDMIOutAudioChannels(ZKR4HDMIAudioChannels channels);
    virtual bool GetHDMIOutAudioChannels(ZKR4HDMIAudioChannels* channels);
    // The HDMI output's audio: a pair of a channel's audio, or eight of a
    // channel 1-4's sixteen. Pointer forms store into the non-null pointers.
    virtual bool SetHDMIOutAudioSource2Channel(ZKR4AudioChannelPair pair, ZKR4Channel channel);
    virtual bool GetHDMIOutAudioSource2Channel(ZKR4AudioChannelPair& pair, ZKR4Channel& channel);
    virtual bool GetHDMIOutAudioSource2Channel(ZKR4AudioChannelPair* pair, ZKR4Channel* channel);
    virtual bool SetHDMIOutAudioSource8Channel(ZKR4Audio8ChannelSelect select, ZKR4Channel channel);
    virtual bool GetHDMIOutAudioSource8Channel(ZKR4Audio8ChannelSelect& select, ZKR4Channel& channel);
    virtual bool GetHDMIOutAudioSource8Channel(ZKR4Audio8ChannelSelect* select, ZKR4Channel* channel);
    // Monitor choice 0-15 of channel 1-4.
    virtual bool SetAudioOutputMonitorSource(ZKR4AudioMonitorSelect select, ZKR4Channel channel);
    virtual bool GetAudioOutputMonitorSource(ZKR4AudioMonitorSelect& select, ZKR4Channel& channel);
    virtual bool GetAudioOutputMonitorSource(ZKR4AudioMonitorSelect* select, ZKR4Channel* channel);
    virtual bool SetAudioPlayCaptureModeEnable(ZKR4AudioSystem system, bool enable);
    virtual bool GetAudioPlayCaptureModeEnable(ZKR4AudioSystem system, bool& enable);
    virtual bool GetAudioPlayCaptureModeEnable(ZKR4AudioSystem system, bool* enable);
    // 13-bit delays, on models with audio delay.
    virtual bool SetAudioInputDelay(ZKR4AudioSystem system, uint32_t delay);
    virtual bool GetAudioInputDelay(ZKR4AudioSystem system, uint32_t& delay);
    virtual bool GetAudioInputDelay(ZKR4AudioSystem system, uint32_t* delay);
    virtual bool SetAudioOutputDelay(ZKR4AudioSystem system, uint32_t delay);
    virtual bool GetAudioOutputDelay(ZKR4AudioSystem system, uint32_t& delay);
    virtual bool GetAudioOutputDelay(ZKR4AudioSystem system, uint32_t* delay);
    // The whole system's PCM flag, and one channel pair's (models with PCM control).
    virtual bool SetAudioPCMControl(ZKR4AudioSystem system, bool nonPCM);
    virtual bool GetAudioPCMControl(ZKR4AudioSystem system, bool& nonPCM);
    virtual bool SetAudioPCMControl(ZKR4AudioSystem system, ZKR4AudioChannelPair pair, bool nonPCM);
    virtual bool GetAudioPCMControl(ZKR4AudioSystem system, ZKR4AudioChannelPair pair, bool& nonPCM);

    // Older forms: channel N for audio system N; null pointers give false.
#define ZKR4_AUDIO_CHANNEL_FORM(Name, Type) \
    virtual bool Set##Name(Type value, ZKR4Channel channel); virtual bool Get##Name(Type* value, ZKR4Channel channel);
    ZKR4_AUDIO_CHANNEL_FORM(NumberAudioChannels, uint32_t) ZKR4_AUDIO_CHANNEL_FORM(AudioRate, ZKR4AudioRate)
    ZKR4_AUDIO_CHANNEL_FORM(AudioBufferSize, ZKR4AudioBufferSize)
    ZKR4_AUDIO_CHANNEL_FORM(AudioAnalogLevel, ZKR4AudioLevel)
    ZKR4_AUDIO_CHANNEL_FORM(AudioLoopBack, ZKR4AudioLoopBack)
    ZKR4_AUDIO_CHANNEL_FORM(EncodedAudioMode, ZKR4EncodedAudioMode)
    ZKR4_AUDIO_CHANNEL_FORM(EmbeddedAudioInput, ZKR4EmbeddedAudioInput)
    ZKR4_AUDIO_CHANNEL_FORM(EmbeddedAudioClock, ZKR4EmbeddedAudioClock)
#undef ZKR4_AUDIO_CHANNEL_FORM
    virtual bool GetAudioWrapAddress(uint32_t* address, ZKR4Channel channel);
    virtual bool GetAudioReadOffset(uint32_t* offset, ZKR4Channel channel);
    // The audio system as a number; the getters store 8 when refused.
    virtual bool SetSDIOutAudioSource(uint32_t system, ZKR4Channel channel);
    virtual bool SetSDIOutDS2AudioSource(uint32_t system, ZKR4Channel channel);
    virtual bool GetSDIOutAudioSource(uint32_t& system, ZKR4Channel channel);
    virtual bool GetSDIOutDS2AudioSource(uint32_t& system, ZKR4Channel channel);
#define ZKR4_AUDIO_JQ_FORMS(n) \
    virtual bool SetJqSDI##n##OutAudioSource(uint32_t system); \
    virtual bool SetJqSDI##n##OutDS2AudioSource(uint32_t system); \
    virtual bool GetJqSDI##n##OutAudioSource(uint32_t* system); \
    virtual bool GetJqSDI##n##OutDS2AudioSource(uint32_t* system);
    ZKR4_AUDIO_JQ_FORMS(1) ZKR4_AUDIO_JQ_FORMS(2) ZKR4_AUDIO_JQ_FORMS(3) ZKR4_AUDIO_JQ_FORMS(4)
    ZKR4_AUDIO_JQ_FORMS(5) ZKR4_AUDIO_JQ_FORMS(6) ZKR4_AUDIO_JQ_FORMS(7) ZKR4_AUDIO_JQ_FORMS(8)
#undef ZKR4_AUDIO_JQ_FORMS

    // --- Modes, frame buffers and frame indices (zkr4modes.cpp) ---
    virtual bool SetMode(ZKR4Channel channel, ZKR4Mode mode, bool skipBitfileCheck = false);
    virtual bool GetMode(ZKR4Channel channel, ZKR4Mode* mode);
    virtual bool SetFrameBufferMode(ZKR4Channel channel, ZKR4FrameBufferMode mode);
    virtual bool GetFrameBufferMode(ZKR4Channel channel, ZKR4FrameBufferMode* mode);
    virtual bool SetFrameBufferQuarterSizeMode(ZKR4Channel channel, ZKR4QuarterSizeExpandMode mode);
    virtual bool GetFrameBufferQuarterSizeMode(ZKR4Channel channel, ZKR4QuarterSizeExpandMode* mode);
    virtual bool SetFrameBufferOrientation(ZKR4Channel channel, ZKR4VideoFrameBufferOrientation orientation);
    virtual bool GetFrameBufferOrientation(ZKR4Channel channel, ZKR4VideoFrameBufferOrientation* orientation);
    virtual bool SetEncodeAsPSF(ZKR4Channel channel, ZKR4EncodeAsPSF mode);
    virtual bool GetEncodeAsPSF(ZKR4Channel channel, ZKR4EncodeAsPSF* mode);
    virtual bool DisableChannel(ZKR4Channel channel);
    virtual bool EnableChannel(ZKR4Channel channel);
    virtual bool IsChannelEnabled(ZKR4Channel channel, bool& enabled);
    virtual bool SetChannel2Disable(bool disable);
    virtual bool GetChannel2Disable(bool* disable);
    virtual bool SetChannel3Disable(bool disable);
    virtual bool GetChannel3Disable(bool* disable);
    virtual bool SetChannel4Disable(bool disable);
    virtual bool GetChannel4Disable(bool* disable);
    virtual bool SetAlphaFromInput2Bit(uint32_t value);
    virtual bool GetAlphaFromInput2Bit(uint32_t* value);
    virtual bool SetFrameBufferQuality(ZKR4Channel channel, ZKR4FrameBufferQuality quality);
    virtual bool GetFrameBufferQuality(ZKR4Channel channel, ZKR4FrameBufferQuality* quality);
    virtual bool SetFrameBufferFormat(ZKR4Channel channel, ZKR4FrameBufferFormat format,
                                      bool skipBitfileCheck = false);
    virtual bool GetFrameBufferFormat(ZKR4Channel channel, ZKR4FrameBufferFormat* format);
    virtual bool GetFrameInfo(ZKR4Channel channel, ZKR4FrameGeometry* geometry, ZKR4FrameBufferFormat* format);
    virtual bool GetLargestFrameBufferFormatInUse(ZKR4FrameBufferFormat* format);
    virtual bool IsBufferSizeChangeRequired(ZKR4Channel channel, ZKR4FrameGeometry oldGeometry,
                                            ZKR4FrameGeometry newGeometry, ZKR4FrameBufferFormat format);
    virtual bool IsBufferSizeChangeRequired(ZKR4Channel channel, ZKR4FrameGeometry geometry,
                                            ZKR4FrameBufferFormat oldFormat, ZKR4FrameBufferFormat newFormat);
    virtual bool GetFBSizeAndCountFromHW(uint32_t* size, uint32_t* count);
    virtual bool SetFrameBufferSize(ZKR4Channel channel, ZKR4Framesize size);
    virtual bool GetFrameBufferSize(ZKR4Channel channel, ZKR4Framesize* size);
    virtual bool SetPCIAccessFrame(ZKR4Channel channel, uint32_t frame, bool waitForVertical = true);
    virtual bool GetPCIAccessFrame(ZKR4Channel channel, uint32_t* frame);
    virtual bool SetOutputFrame(ZKR4Channel channel, uint32_t frame);
    virtual bool GetOutputFrame(ZKR4Channel channel, uint32_t* frame);
    virtual bool SetInputFrame(ZKR4Channel channel, uint32_t frame);
    virtual bool GetInputFrame(ZKR4Channel channel, uint32_t* frame);
    virtual bool FlipFlopPage(ZKR4Channel channel);

    // --- Input signal detection (zkr4detection.cpp) ---
#define ZKR4_INPUT_FORMAT(n) virtual ZKR4VideoFormat GetInput##n##VideoFormat(bool progressivePicture = false);
    ZKR4_INPUT_FORMAT(1) ZKR4_INPUT_FORMAT(2) ZKR4_INPUT_FORMAT(3) ZKR4_INPUT_FORMAT(4)
    ZKR4_INPUT_FORMAT(5) ZKR4_INPUT_FORMAT(6) ZKR4_INPUT_FORMAT(7) ZKR4_INPUT_FORMAT(8)
#undef ZKR4_INPUT_FORMAT
    virtual ZKR4VideoFormat GetInputVideoFormat(int32_t inputIndex, bool progressivePicture = false);
    virtual ZKR4VideoFormat GetAnalogCompositeInputVideoFormat();
    virtual ZKR4VideoFormat GetHalvo1AnalogCompositeInputVideoFormat();
    virtual bool GetSDIInput3GPresent(bool& present, ZKR4Channel channel);
    virtual bool GetSDIInput3GbPresent(bool& present, ZKR4Channel channel);
    virtual bool GetSDIInput3GPresent(bool* present, ZKR4Channel channel);
    virtual bool GetSDIInput3GbPresent(bool* present, ZKR4Channel channel);
#define ZKR4_3G_PRESENT(n) virtual bool GetSDI##n##Input3GPresent(bool* present); \
    virtual bool GetSDI##n##Input3GbPresent(bool* present);
    ZKR4_3G_PRESENT(1) ZKR4_3G_PRESENT(2) ZKR4_3G_PRESENT(3) ZKR4_3G_PRESENT(4)
#undef ZKR4_3G_PRESENT
    virtual bool SetInputVideoSelect(ZKR4InputVideoSelect select);
    virtual bool GetInputVideoSelect(ZKR4InputVideoSelect* select);
    virtual bool SetSecondaryVideoFormat(ZKR4VideoFormat format);
    virtual bool GetSecondaryVideoFormat(ZKR4VideoFormat* format);
    virtual bool SetQvVideoADCMode(ZKR4QvVideoADCMode mode);
    virtual bool GetQvVideoADCMode(ZKR4QvVideoADCMode* mode);
    virtual bool SetPQvInputSelect(ZKR4InputSource source);
    virtual bool GetPQvInputSelect(ZKR4InputSource* source);
    virtual bool SetWvDownconvertInput(bool input);
    virtual bool GetWvDownconvertInput(bool* input);
    virtual bool SetWvSDIOutput1Select(ZKR4WvOutputSelect select);
    virtual bool GetWvSDIOutput1Select(ZKR4WvOutputSelect* select);
    virtual bool SetWvSDIOutput2Select(ZKR4WvOutputSelect select);
    virtual bool GetWvSDIOutput2Select(ZKR4WvOutputSelect* select);
    virtual bool SetWvAnalogOutputSelect(ZKR4WvOutputSelect select);
    virtual bool GetWvAnalogOutputSelect(ZKR4WvOutputSelect* select);

    // --- Colour-space converters (zkr4colorspace.cpp) ---
    virtual bool SetColorSpaceMatrixSelect(ZKR4ColorSpaceMatrixType type, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetColorSpaceMatrixSelect(ZKR4ColorSpaceMatrixType* type, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetColorSpaceUseCustomCoefficient(uint32_t useCustom, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetColorSpaceUseCustomCoefficient(uint32_t* useCustom, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetColorSpaceMakeAlphaFromKey(uint32_t makeAlpha, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetColorSpaceMakeAlphaFromKey(uint32_t* makeAlpha, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetColorSpaceVideoKeySyncFail(bool* syncFail, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetColorSpaceRGBBlackRange(ZKR4RGBBlackRange range, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetColorSpaceRGBBlackRange(ZKR4RGBBlackRange* range, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetColorSpaceCustomCoefficients(ColorSpaceConverterCustomCoefficients coefficients,
                                                 ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetColorSpaceCustomCoefficients(ColorSpaceConverterCustomCoefficients* coefficients,
                                                 ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetColorSpaceCustomCoefficients12Bit(ColorSpaceConverterCustomCoefficients coefficients,
                                                      ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetColorSpaceCustomCoefficients12Bit(ColorSpaceConverterCustomCoefficients* coefficients,
                                                      ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool UpdateJqColorSpaceMatrixSelect(ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN, bool update = true);

    // --- LUT banks, gamma tables and LUT download (zkr4lut.cpp) ---
    virtual bool SetColorCorrectionMode(ZKR4Channel channel, ZKR4ColorCorrectionMode mode);
    virtual bool GetColorCorrectionMode(ZKR4Channel channel, ZKR4ColorCorrectionMode* mode);
    virtual bool SetColorCorrectionSaturation(ZKR4Channel channel, uint32_t saturation);
    virtual bool GetColorCorrectionSaturation(ZKR4Channel channel, uint32_t* saturation);
    virtual bool SetLUTControlSelect(ZKR4LUTControlSelect select);
    virtual bool GetLUTControlSelect(ZKR4LUTControlSelect* select);
    virtual bool SetColorCorrectionOutputBank(ZKR4Channel channel, uint32_t bank);
    virtual bool GetColorCorrectionOutputBank(ZKR4Channel channel, uint32_t* bank);
    virtual bool SetLUTV2OutputBank(ZKR4Channel channel, uint32_t bank);
    virtual bool GetLUTV2OutputBank(ZKR4Channel channel, uint32_t* bank);
    virtual bool SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank bank);
    virtual bool GetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank* bank,
                                                  ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetLUTV2HostAccessBank(ZKR4ColorCorrectionHostAccessBank bank);
    virtual bool GetLUTV2HostAccessBank(ZKR4ColorCorrectionHostAccessBank* bank,
                                        ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetLUTEnable(bool enable, ZKR4Channel channel = ZKR4_CHANNEL1);
    // Tables are 1024 entries (kZKR4LUTEntries).
    virtual bool GenerateGammaTable(ZKR4LutType type, int direction, double* table);
    virtual void LoadLUTTable(const double* table);
    virtual bool DownloadLUTToHW(const double* table, ZKR4Channel channel, int bank);
    virtual bool UpdateJqLUTSelect(ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN, bool update = true);

    // --- Procamp, HDMI input and output, stereo compressor (zkr4procamp.cpp) ---
#define ZKR4_FIELD(Set, Get, Type) virtual bool Set(Type value); virtual bool Get(Type* value);
    ZKR4_FIELD(WriteSDProcAmpControlsInitialized, ReadSDProcAmpControlsInitialized, uint32_t)
    ZKR4_FIELD(WriteSDBrightnessAdjustment, ReadSDBrightnessAdjustment, uint32_t)
    ZKR4_FIELD(WriteSDContrastAdjustment, ReadSDContrastAdjustment, uint32_t)
    ZKR4_FIELD(WriteSDSaturationAdjustment, ReadSDSaturationAdjustment, uint32_t)
    ZKR4_FIELD(WriteSDHueAdjustment, ReadSDHueAdjustment, uint32_t)
    ZKR4_FIELD(WriteSDCbOffsetAdjustment, ReadSDCbOffsetAdjustment, uint32_t)
    ZKR4_FIELD(WriteSDCrOffsetAdjustment, ReadSDCrOffsetAdjustment, uint32_t)
    ZKR4_FIELD(WriteHDProcAmpControlsInitialized, ReadHDProcAmpControlsInitialized, uint32_t)
    ZKR4_FIELD(WriteHDBrightnessAdjustment, ReadHDBrightnessAdjustment, uint32_t)
    ZKR4_FIELD(WriteHDContrastAdjustment, ReadHDContrastAdjustment, uint32_t)
    ZKR4_FIELD(WriteHDSaturationAdjustmentCb, ReadHDSaturationAdjustmentCb, uint32_t)
    ZKR4_FIELD(WriteHDSaturationAdjustmentCr, ReadHDSaturationAdjustmentCr, uint32_t)
    ZKR4_FIELD(WriteHDCbOffsetAdjustment, ReadHDCbOffsetAdjustment, uint32_t)
    ZKR4_FIELD(WriteHDCrOffsetAdjustment, ReadHDCrOffsetAdjustment, uint32_t)
    ZKR4_FIELD(WriteProcAmpC1YAdjustment, ReadProcAmpC1YAdjustment, uint32_t)
    ZKR4_FIELD(WriteProcAmpC1CBAdjustment, ReadProcAmpC1CBAdjustment, uint32_t)
    ZKR4_FIELD(WriteProcAmpC1CRAdjustment, ReadProcAmpC1CRAdjustment, uint32_t)
    ZKR4_FIELD(WriteProcAmpC2CBAdjustment, ReadProcAmpC2CBAdjustment, uint32_t)
    ZKR4_FIELD(WriteProcAmpC2CRAdjustment, ReadProcAmpC2CRAdjustment, uint32_t)
    ZKR4_FIELD(WriteProcAmpOffsetYAdjustment, ReadProcAmpOffsetYAdjustment, uint32_t)
    ZKR4_FIELD(SetHDMIInputRange, GetHDMIInputRange, ZKR4HDMIRange)
    ZKR4_FIELD(SetHDMIInColorSpace, GetHDMIInColorSpace, ZKR4HDMIColorSpace)
    ZKR4_FIELD(SetHDMIOutVideoStandard, GetHDMIOutVideoStandard, ZKR4Standard)
    ZKR4_FIELD(SetHDMIV2OutVideoStandard, GetHDMIV2OutVideoStandard, ZKR4V2Standard)
    ZKR4_FIELD(SetHDMIOutColorSpace, GetHDMIOutColorSpace, ZKR4HDMIColorSpace)
    ZKR4_FIELD(SetWIVHDMIOutColorSpace, GetWIVHDMIOutColorSpace, ZKR4WIVHDMIColorSpace)
    ZKR4_FIELD(SetHDMIOutVideoFPS, GetHDMIOutVideoFPS, ZKR4FrameRate)
    ZKR4_FIELD(SetHDMIOutBitDepth, GetHDMIOutBitDepth, ZKR4HDMIBitDepth)
    ZKR4_FIELD(SetHDMISampleStructure, GetHDMISampleStructure, ZKR4HDMISampleStructure)
    ZKR4_FIELD(SetHDMIOutRange, GetHDMIOutRange, ZKR4HDMIRange)
    ZKR4_FIELD(SetHDMIOutProtocol, GetHDMIOutProtocol, ZKR4HDMIProtocol)
    ZKR4_FIELD(SetHDMIOut3DPresent, GetHDMIOut3DPresent, bool)
    ZKR4_FIELD(SetHDMIOut3DMode, GetHDMIOut3DMode, ZKR4HDMIOut3DMode)
    ZKR4_FIELD(SetStereoCompressorOutputMode, GetStereoCompressorOutputMode, ZKR4StereoCompressorOutputMode)
    ZKR4_FIELD(SetStereoCompressorFlipMode, GetStereoCompressorFlipMode, uint32_t)
    ZKR4_FIELD(SetStereoCompressorFlipLeftHorz, GetStereoCompressorFlipLeftHorz, uint32_t)
    ZKR4_FIELD(SetStereoCompressorFlipLeftVert, GetStereoCompressorFlipLeftVert, uint32_t)
    ZKR4_FIELD(SetStereoCompressorFlipRightHorz, GetStereoCompressorFlipRightHorz, uint32_t)
    ZKR4_FIELD(SetStereoCompressorFlipRightVert, GetStereoCompressorFlipRightVert, uint32_t)
    ZKR4_FIELD(SetStereoCompressorStandard, GetStereoCompressorStandard, ZKR4Standard)
    ZKR4_FIELD(SetStereoCompressorLeftSource, GetStereoCompressorLeftSource, ZKR4CrosspointID)
    ZKR4_FIELD(SetStereoCompressorRightSource, GetStereoCompressorRightSource, ZKR4CrosspointID)
#undef ZKR4_FIELD
    virtual bool GetHDMIInputStatusRegister(uint32_t* value);
    virtual bool GetHDMIInputColor(ZKR4WIVHDMIColorSpace* value);
    virtual bool GetHDMIOutDownstreamColorSpace(ZKR4WIVHDMIColorSpace* value);
    virtual bool GetHDMIOutDownstreamBitDepth(ZKR4HDMIBitDepth* value);
    virtual bool SetHDMIV2TxBypass(bool bypass);

    // --- Status registers, VPID, RP188, VANC and pulldown (zkr4statusregs.cpp) ---
    virtual bool ReadStatusRegister(uint32_t* value);
    virtual bool ReadStatus2Register(uint32_t* value);
    virtual bool ReadInputStatusRegister(uint32_t* value);
    virtual bool ReadInputStatus2Register(uint32_t* value);
    virtual bool ReadInput56StatusRegister(uint32_t* value);
    virtual bool ReadInput78StatusRegister(uint32_t* value);
    virtual bool Read3GInputStatusRegister(uint32_t* value);
    virtual bool Read3GInputStatus2Register(uint32_t* value);
    virtual bool Read3GInput5678StatusRegister(uint32_t* value);
    virtual bool SetRegisterWritemode(ZKR4RegisterWriteMode mode, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetRegisterWritemode(ZKR4RegisterWriteMode* mode, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetLEDState(uint32_t state);
    virtual bool GetLEDState(uint32_t* state);
    virtual bool SetVideoLimiting(ZKR4VideoLimiting limiting);
    virtual bool GetVideoLimiting(ZKR4VideoLimiting* limiting);
    virtual bool SetVANCShiftMode(ZKR4Channel channel, ZKR4VANCDataShiftMode mode);
    virtual bool GetVANCShiftMode(ZKR4Channel channel, ZKR4VANCDataShiftMode* mode);
    virtual bool SetPulldownMode(ZKR4Channel channel, bool enable);
    virtual bool GetPulldownMode(ZKR4Channel channel, bool& enable);
    virtual bool SetMixerVancOutputFromForeground(uint16_t mixer, bool fromForeground);
    virtual bool GetMixerVancOutputFromForeground(uint16_t mixer, bool& fromForeground);
    virtual bool SetRP188Source(ZKR4Channel channel, uint32_t source);
    virtual bool SetRP188Mode(ZKR4Channel channel, ZKR4_RP188Mode mode);
    virtual bool GetRP188Mode(ZKR4Channel channel, ZKR4_RP188Mode* mode);
    virtual bool SetRP188Data(ZKR4Channel channel, uint32_t index, const RP188_STRUCT& data);
    virtual bool IsRP188BypassEnabled(ZKR4Channel channel, bool& enabled);
    virtual bool DisableRP188Bypass(ZKR4Channel channel, bool flag = false);
    virtual bool ReadSDIInVPID(ZKR4Channel channel, uint32_t& vpidA, uint32_t& vpidB);
    virtual bool ReadSDIInVPID(ZKR4Channel channel, uint32_t* vpidA, uint32_t* vpidB);
    virtual bool ReadSDI1InVPID(uint32_t* vpidA, uint32_t* vpidB);
    virtual bool ReadSDI2InVPID(uint32_t* vpidA, uint32_t* vpidB);
    virtual bool ReadSDI3InVPID(uint32_t* vpidA, uint32_t* vpidB);
    virtual bool ReadSDI4InVPID(uint32_t* vpidA, uint32_t* vpidB);
    virtual bool ReadPCIDeviceID(uint32_t* id);
    virtual bool ReadUartRxFifoSize(uint32_t* size);
    virtual bool SupportsP2PTransfer();
    virtual bool SupportsP2PTarget();
    virtual bool SetEnableVANCData(bool tall, bool taller, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetEnableVANCData(bool tall, bool taller, ZKR4Standard standard, ZKR4FrameGeometry geometry,
                                   ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetEnableVANCData(bool* tall, bool* taller, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetBaseAddress(ZKR4Channel channel, uint32_t** address);
    virtual bool GetBaseAddress(uint32_t** address);
    virtual bool GetRegisterBaseAddress(uint32_t registerNumber, uint32_t** address);
    virtual bool GetBroda2FlashBaseAddress(uint32_t** address);

    // --- SDI output standards, VPID, dual link, converters and frame sync (zkr4sdioutput.cpp) ---
    // Field setters and getters; getters take an out-pointer (null gives false).
#define ZKR4_FIELD(Name, Type) virtual bool Set##Name(Type value); virtual bool Get##Name(Type* value);
    ZKR4_FIELD(DualLinkOutputEnable, bool) ZKR4_FIELD(DualLinkInputEnable, bool)
    ZKR4_FIELD(Force64, uint32_t)
    ZKR4_FIELD(VideoDACMode, ZKR4VideoDACMode) ZKR4_FIELD(AnalogOutHTiming, uint32_t)
    ZKR4_FIELD(SDI1OutHTiming, uint32_t) ZKR4_FIELD(SDI2OutHTiming, uint32_t)
    ZKR4_FIELD(ConverterInStandard, ZKR4Standard) ZKR4_FIELD(DownConvertMode, ZKR4DownConvertMode)
    ZKR4_FIELD(ConverterPulldown, uint32_t) ZKR4_FIELD(UpConvertMode, ZKR4UpConvertMode)
    ZKR4_FIELD(ConverterOutStandard, ZKR4Standard) ZKR4_FIELD(DeinterlaceMode, uint32_t)
    ZKR4_FIELD(UCPassLine21, uint32_t) ZKR4_FIELD(UCAutoLine21, uint32_t)
    ZKR4_FIELD(IsoConvertMode, ZKR4IsoConvertMode)
    ZKR4_FIELD(ConverterInRate, ZKR4FrameRate) ZKR4_FIELD(ConverterOutRate, ZKR4FrameRate)
    ZKR4_FIELD(EnableConverter, bool)
    ZKR4_FIELD(SecondConverterInStandard, ZKR4Standard) ZKR4_FIELD(SecondDownConvertMode, ZKR4DownConvertMode)
    ZKR4_FIELD(SecondConverterPulldown, uint32_t) ZKR4_FIELD(SecondConverterOutStandard, ZKR4Standard)
    ZKR4_FIELD(SecondIsoConvertMode, ZKR4IsoConvertMode)
#undef ZKR4_FIELD
    virtual bool Get64BitAutodetect(uint32_t* value);
    virtual bool GetFirmwareRev(uint32_t* revision);
    virtual bool SetDitherFor8BitInputs(ZKR4Channel channel, uint32_t dither);
    virtual bool GetDitherFor8BitInputs(ZKR4Channel channel, uint32_t* dither);
    // Frame synchroniser 1 for select 0, 2 for any other select.
#define ZKR4_FRAMESYNC_FIELD(Name, Type) \
    virtual bool Set##Name(ZKR4FrameSyncSelect select, Type value); \
    virtual bool Get##Name(ZKR4FrameSyncSelect select, Type* value);
    ZKR4_FRAMESYNC_FIELD(JqFrameSyncControlFrameFormat, ZKR4FrameBufferFormat)
    ZKR4_FRAMESYNC_FIELD(JqFrameSyncControlGeometry, ZKR4FrameGeometry)
    ZKR4_FRAMESYNC_FIELD(JqFrameSyncControlStandard, ZKR4Standard)
    ZKR4_FRAMESYNC_FIELD(JqFrameSyncControlFrameDelay, uint32_t)
#undef ZKR4_FRAMESYNC_FIELD
    virtual bool SetSDIOutputStandard(ZKR4Channel channel, ZKR4Standard standard);
    virtual bool GetSDIOutputStandard(ZKR4Channel channel, ZKR4Standard& standard);
    virtual bool SetSDIOutStandard(ZKR4Standard standard, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetSDIOutStandard(ZKR4Standard* standard, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetSDIOutStandard(ZKR4Standard& standard, ZKR4Channel channel = ZKR4_CHANNEL1);
    // A zero A word turns insertion off and clears both words.
    virtual bool SetSDIOutVPID(uint32_t vpidA, uint32_t vpidB, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetSDIOutVPID(uint32_t& vpidA, uint32_t& vpidB, ZKR4Channel channel = ZKR4_CHANNEL1);
#define ZKR4_SDI_OUTPUT(n)                                                                   \
    virtual bool SetJqSDI##n##OutStandard(ZKR4Standard standard);                             \
    virtual bool GetJqSDI##n##OutStandard(ZKR4Standard* standard);                            \
    virtual bool SetJqSDI##n##OutVPID(uint32_t vpidA, uint32_t vpidB);                        \
    virtual bool GetJqSDI##n##OutVPID(uint32_t* vpidA, uint32_t* vpidB);
    ZKR4_SDI_OUTPUT(1) ZKR4_SDI_OUTPUT(2) ZKR4_SDI_OUTPUT(3) ZKR4_SDI_OUTPUT(4)
    ZKR4_SDI_OUTPUT(5) ZKR4_SDI_OUTPUT(6) ZKR4_SDI_OUTPUT(7) ZKR4_SDI_OUTPUT(8)
#undef ZKR4_SDI_OUTPUT

    // --- Output standard from the routing, conversion mode, bit-file choice (zkr4outputstandard.cpp) ---
    // SDI output 1-4 takes the standard of the source routed to it.
    virtual bool SetBroda2VideoOutputStandard(ZKR4Channel channel);
    virtual bool SetConversionMode(ZKR4ConversionMode mode);
    virtual bool GetConversionMode(ZKR4ConversionMode* mode);
    virtual ZKR4BitfileType BitfileSwitchNeeded(ZKR4DeviceID deviceID, ZKR4VideoFormat format, bool switchAllowed);
    // -1, 0 or 1 as a's size class is below, equal to or above b's.
    virtual int32_t FormatCompare(ZKR4VideoFormat a, ZKR4VideoFormat b);
    // Active lines of the format's size class (1080, 720, 525, 625, 1556), 0 for the rest.
    virtual uint32_t FormatSize(ZKR4VideoFormat format);

    // --- LTC, SDI transmit, watchdog and relays, 4K and HDMI V2 modes, RS-422 (zkr4controls.cpp) ---
    virtual bool SetWIVVideoDACStandard(ZKR4Standard standard);
    virtual bool GetWIVVideoDACStandard(ZKR4Standard* standard);
    virtual bool SetWIVVideoDACMode(ZKR4WIVVideoDACMode mode);
    virtual bool GetWIVVideoDACMode(ZKR4WIVVideoDACMode* mode);
    // The same DAC set-up as a ZKR4VideoDACMode (Wiv mode and standard pair).
    virtual bool SetWIVVideoDACMode(ZKR4VideoDACMode mode);
    virtual bool GetWIVVideoDACMode(ZKR4VideoDACMode* mode);
    virtual bool SetLTCInputEnable(bool enable);
    virtual bool GetLTCInputEnable(bool* enable);
    virtual bool GetLTCInputPresent(bool* present);
    virtual bool GetLTCOnReference(bool* ltcOnReference);
    virtual bool SetLTCEmbeddedOutEnable(bool enable);
    virtual bool GetLTCEmbeddedOutEnable(bool* enable);
#define ZKR4_SDIOUT_FLAG(Name) \
    virtual bool Set##Name(ZKR4Channel channel, bool enable); virtual bool Get##Name(ZKR4Channel channel, bool* enable);
    ZKR4_SDIOUT_FLAG(SDIOut2Kx1080Enable) ZKR4_SDIOUT_FLAG(SDIOut3GEnable) ZKR4_SDIOUT_FLAG(SDIOut3GbEnable)
    ZKR4_SDIOUT_FLAG(SDIOutLevelAtoLevelBConversion) ZKR4_SDIOUT_FLAG(SDIInLevelBtoLevelAConversion)
    ZKR4_SDIOUT_FLAG(SDITransmitEnable)
#undef ZKR4_SDIOUT_FLAG
#define ZKR4_MODE_FLAG(Setter, Getter) virtual bool Setter(bool enable); virtual bool Getter(bool* enable);
    ZKR4_MODE_FLAG(Enable4KDCRGBMode, GetEnable4KDCRGBMode) ZKR4_MODE_FLAG(Enable4KDCYCC444Mode, GetEnable4KDCYCC444Mode)
    ZKR4_MODE_FLAG(Enable4KDCPSFInMode, GetEnable4KDCPSFInMode) ZKR4_MODE_FLAG(Enable4KPSFOutMode, GetEnable4KPSFOutMode)
    ZKR4_MODE_FLAG(SetHDMIV2LevelBMode, GetHDMIV2LevelBMode)
    ZKR4_MODE_FLAG(SetHDMIV2DecimateMode, GetHDMIV2DecimateMode)
#undef ZKR4_MODE_FLAG
    virtual bool SetHDMIV2Mode(ZKR4HDMIV2Mode mode);
    virtual bool GetHDMIV2Mode(ZKR4HDMIV2Mode* mode);
    // Buttons are not read: every button reports 2.
    virtual int32_t GetButtonState(int32_t button);
    // The relay and watchdog control writes kick the watchdog first and are
    // refused when the kick fails.
    virtual bool KickSDIWatchdog();
    virtual bool GetSDIWatchdogStatus(ZKR4RelayState* state);
    virtual bool GetSDIRelayPosition12(ZKR4RelayState* state);
    virtual bool GetSDIRelayPosition34(ZKR4RelayState* state);
    virtual bool SetSDIRelayManualControl12(ZKR4RelayState state);
    virtual bool GetSDIRelayManualControl12(ZKR4RelayState* state);
    virtual bool SetSDIRelayManualControl34(ZKR4RelayState state);
    virtual bool GetSDIRelayManualControl34(ZKR4RelayState* state);
    virtual bool SetSDIWatchdogEnable12(bool enable);
    virtual bool GetSDIWatchdogEnable12(bool* enable);
    virtual bool SetSDIWatchdogEnable34(bool enable);
    virtual bool GetSDIWatchdogEnable34(bool* enable);
    virtual bool SetSDIWatchdogTimeout(uint32_t timeout);
    virtual bool GetSDIWatchdogTimeout(uint32_t* timeout);
    virtual bool SetSDIWatchdogState(const ZKR4SDIWatchdogState& state);
    virtual bool GetSDIWatchdogState(ZKR4SDIWatchdogState* state);
    // The status bit itself; false for a failed read or a channel past 8.
    virtual bool GetSDITRSError(ZKR4Channel channel);
    virtual bool GetSDILock(ZKR4Channel channel);
    // Serial ports 1 and 2 (ZKR4_CHANNEL1 and ZKR4_CHANNEL2) of models that have them.
    virtual bool SetRS422Parity(ZKR4Channel port, ZKR4_RS422_PARITY parity);
    virtual bool GetRS422Parity(ZKR4Channel port, ZKR4_RS422_PARITY* parity);
    virtual bool SetRS422BaudRate(ZKR4Channel port, ZKR4_RS422_BAUD_RATE rate);
    virtual bool GetRS422BaudRate(ZKR4Channel port, ZKR4_RS422_BAUD_RATE* rate);

    // --- Analog ADC and DAC, frame-synchroniser product controls, AFD (zkr4analog.cpp) ---
#define ZKR4_FIELD(Name, Type) virtual bool Set##Name(Type value); virtual bool Get##Name(Type* value);
#define ZKR4_FIELD_GET(Name, Type) virtual bool Get##Name(Type* value);
#define ZKR4_FIELD_SET(Name, Type) virtual bool Set##Name(Type value);
    virtual bool SetAnalogInputADCMode(ZKR4QvVideoADCMode mode);
    virtual bool GetAnalogInputADCMode(ZKR4QvVideoADCMode& mode);
    ZKR4_FIELD(Halvo1VideoDAC2Mode, ZKR4VideoDACMode)
    ZKR4_FIELD(Halvo1I2C1ControlWrite, uint32_t) ZKR4_FIELD(Halvo1I2C1ControlRead, uint32_t)
    ZKR4_FIELD_GET(Halvo1I2C1ControlBusy, uint32_t) ZKR4_FIELD_GET(Halvo1I2C1ControlError, uint32_t)
    ZKR4_FIELD(Halvo1I2C2ControlWrite, uint32_t) ZKR4_FIELD(Halvo1I2C2ControlRead, uint32_t)
    ZKR4_FIELD_GET(Halvo1I2C2ControlBusy, uint32_t) ZKR4_FIELD_GET(Halvo1I2C2ControlError, uint32_t)
    ZKR4_FIELD(Halvo1I2C1Address, uint32_t) ZKR4_FIELD(Halvo1I2C1SubAddress, uint32_t)
    ZKR4_FIELD_SET(Halvo1I2C1Data, uint32_t) ZKR4_FIELD_GET(Halvo1I2C1Data, uint32_t)
    ZKR4_FIELD(Halvo1I2C2Address, uint32_t) ZKR4_FIELD(Halvo1I2C2SubAddress, uint32_t)
    ZKR4_FIELD_SET(Halvo1I2C2Data, uint32_t) ZKR4_FIELD_GET(Halvo1I2C2Data, uint32_t)
    ZKR4_FIELD(Halvo1ReferenceSelect, ZKR4Halvo1ReferenceSelect) ZKR4_FIELD_SET(LossOfInput, uint32_t)
    ZKR4_FIELD(Halvo1ColorFIDSubcarrierReset, bool) ZKR4_FIELD(Halvo1FreezeOutput, ZKR4Halvo1FreezeOutput)
    ZKR4_FIELD(Halvo1XptProcAmpInputSelect, ZKR4CrosspointID)
    ZKR4_FIELD(Halvo1XptSecondAnalogOutInputSelect, ZKR4CrosspointID)
    ZKR4_FIELD(Halvo1AudioDelay, int32_t) ZKR4_FIELD(Halvo1OutputTone, ZKR4Halvo1OutputTone)
    ZKR4_FIELD(Halvo1AudioTone, ZKR4Halvo1AudioTone) ZKR4_FIELD(Halvo1AudioAnalogLevel, ZKR4Halvo1AudioLevel)
#define ZKR4_AUDIO_CHANNEL(n)                                                                      \
    ZKR4_FIELD_SET(Halvo1AudioGain_Ch##n, int32_t) ZKR4_FIELD_SET(Halvo1AudioPhase_Ch##n, bool)       \
    ZKR4_FIELD_SET(Halvo1AudioSource_Ch##n, ZKR4AudioChannelMapping) ZKR4_FIELD_SET(Halvo1AudioMute_Ch##n, bool)
    ZKR4_AUDIO_CHANNEL(1) ZKR4_AUDIO_CHANNEL(2) ZKR4_AUDIO_CHANNEL(3) ZKR4_AUDIO_CHANNEL(4)
    ZKR4_AUDIO_CHANNEL(5) ZKR4_AUDIO_CHANNEL(6) ZKR4_AUDIO_CHANNEL(7) ZKR4_AUDIO_CHANNEL(8)
#undef ZKR4_AUDIO_CHANNEL
    ZKR4_FIELD_GET(AFDReceivedCode, uint32_t) ZKR4_FIELD_GET(AFDReceivedAR, uint32_t)
    ZKR4_FIELD_GET(AFDReceivedVANCPresent, bool)
    ZKR4_FIELD(Halvo1DownConvertAFDAutoEnable, bool) ZKR4_FIELD(Halvo1DownConvertAFDDefaultHoldLast, bool)
    ZKR4_FIELD(Halvo1SecondDownConvertAFDAutoEnable, bool)
    ZKR4_FIELD(Halvo1SecondDownConvertAFDDefaultHoldLast, bool)
#define ZKR4_AFD_INSERT(sdi)                                                                       \
    ZKR4_FIELD(AFDInsert_##sdi, ZKR4AFDInsertCode) ZKR4_FIELD(AFDInsertAR_##sdi, ZKR4AFDInsertAspectRatio) \
    ZKR4_FIELD(AFDInsertMode_##sdi, ZKR4AFDInsertMode) ZKR4_FIELD(AFDInsertLineNumber_##sdi, uint32_t)
    ZKR4_AFD_INSERT(SDI1) ZKR4_AFD_INSERT(SDI2)
#undef ZKR4_AFD_INSERT
#undef ZKR4_FIELD_SET
#undef ZKR4_FIELD_GET
#undef ZKR4_FIELD

    // --- Bit-file switch decision (zkr4bitfileswitch.cpp) ---
    virtual bool CheckBitfile(ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN);

    // --- Main flash programming (zkr4flash.cpp) ---
    // Erases, programs and verifies; true when the flash holds the file. The
    // file's header must suit the device and the file must fit the flash.
    // The run holds the flash's claim throughout: the caller's, handed in,
    // or one it takes itself (refused, before any flash access, while
    // another claim holds the flash).
    virtual bool ProgramMainFlash(const char* bitFilePath);
    bool ProgramMainFlash(const char* bitFilePath, const CZKR4FlashClaim& claim);
    virtual bool VerifyMainFlash(const char* bitFilePath);
    bool VerifyMainFlash(const char* bitFilePath, const CZKR4FlashClaim& claim);
    // Whether the last flash operation was refused because another claim
    // held the flash.
    bool MainFlashBusy() const { return _flashBusy; }
    // Erases the first blocks of 256 KiB, holding the flash's claim as a
    // programming run does: false, before any flash access, when another
    // claim holds the flash or the claim handed in does not cover it.
    virtual bool EraseFlashBlock(uint32_t blockCount, uint32_t progressIncrement);
    bool EraseFlashBlock(uint32_t blockCount, uint32_t progressIncrement, const CZKR4FlashClaim& claim);
    virtual bool CheckFlashErased(uint32_t sectorCount);
    // True once the busy bit is clear; false when it stays set past the time-out.
    virtual bool WaitForFlashNOTBusy();
    virtual bool GetProgramStatus(SSC_GET_FIRMWARE_PROGRESS_STRUCT* status);
    // Why the last flash operation of this card failed; a programming run,
    // a verification, an erase and an erase check clear it when they start.
    virtual const std::string& GetFlashError() const;
    virtual void SetFlashBusyTimeout(uint32_t milliseconds);
    // Whether the last programming run sent the flash any command (false
    // when it refused the file first).
    bool MainFlashTouched() const { return _flashTouched; }

private:
    struct FlashImage;
    bool LoadFlashImage(const char* path, bool forThisDevice, FlashImage& image);
    // Takes the claim unless the caller's covers this device.
    bool HoldFlash(const CZKR4FlashClaim* given, CZKR4FlashClaim& own);
    // Runs one flash operation under the claim; its error starts afresh.
    bool WithFlash(const CZKR4FlashClaim* given, const std::function<bool()>& run);
    bool RunProgramMainFlash(const char* bitFilePath);
    bool RunVerifyMainFlash(const char* bitFilePath);
    bool RunEraseFlashBlock(uint32_t blockCount, uint32_t progressIncrement);
    bool _flashBusy = false;
    bool FlashCommand(uint32_t command);
    bool WriteFlashStatus(uint32_t status);
    bool ReadFlashWord(uint32_t address, uint32_t* word);
    bool ProgramFlashPages(const FlashImage& image);
    bool CompareFlash(const FlashImage& image);
    bool FlashFailed(const std::string& text);
    std::string _flashError;
    bool _flashTouched = false;
    uint32_t _flashBusyTimeoutMs = kZKR4FlashOperationTimeoutMs;

public:

    // --- Interrupt enables and masks (zkr4interrupts.cpp) ---
    virtual bool EnableInterrupt(INTERRUPT_ENUMS kind);
    virtual bool EnableOutputInterrupt(ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool EnableInputInterrupt(ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool DisableInterrupt(INTERRUPT_ENUMS kind);
    virtual bool DisableOutputInterrupt(ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool DisableInputInterrupt(ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetCurrentInterruptMasks(uint32_t& mask, uint32_t& mask2);

    // --- Subscriptions, counts and waits (zkr4subscriptions.cpp) ---
    virtual bool SubscribeEvent(INTERRUPT_ENUMS kind);
    virtual bool SubscribeOutputVerticalEvent(ZKR4Channel channel);
    virtual bool SubscribeInputVerticalEvent(ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool UnsubscribeEvent(INTERRUPT_ENUMS kind);
    virtual bool UnsubscribeOutputVerticalEvent(ZKR4Channel channel);
    virtual bool UnsubscribeInputVerticalEvent(ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetOutputVerticalInterruptCount(uint32_t& count, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetInputVerticalInterruptCount(uint32_t& count, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetInterruptEventCount(INTERRUPT_ENUMS kind, uint32_t& count);
    virtual bool GetOutputVerticalEventCount(uint32_t& count, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool GetInputVerticalEventCount(uint32_t& count, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetInterruptEventCount(INTERRUPT_ENUMS kind, uint32_t count);
    virtual bool SetOutputVerticalEventCount(uint32_t count, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool SetInputVerticalEventCount(uint32_t count, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool WaitForOutputVerticalInterrupt(ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool WaitForOutputFieldID(ZKR4FieldID field, ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool WaitForInputVerticalInterrupt(ZKR4Channel channel = ZKR4_CHANNEL1);
    virtual bool WaitForInputFieldID(ZKR4FieldID field, ZKR4Channel channel = ZKR4_CHANNEL1);

    // Per-source enables and disables.
#define ZKR4_SOURCE_ENABLES(Name) virtual bool Enable##Name(); virtual bool Disable##Name();
    ZKR4_SOURCE_ENABLES(VerticalInterrupt)
    ZKR4_SOURCE_ENABLES(Output2VerticalInterrupt) ZKR4_SOURCE_ENABLES(Output3VerticalInterrupt)
    ZKR4_SOURCE_ENABLES(Output4VerticalInterrupt) ZKR4_SOURCE_ENABLES(Output5VerticalInterrupt)
    ZKR4_SOURCE_ENABLES(Output6VerticalInterrupt) ZKR4_SOURCE_ENABLES(Output7VerticalInterrupt)
    ZKR4_SOURCE_ENABLES(Output8VerticalInterrupt)
    ZKR4_SOURCE_ENABLES(Input1Interrupt) ZKR4_SOURCE_ENABLES(Input2Interrupt) ZKR4_SOURCE_ENABLES(Input3Interrupt)
    ZKR4_SOURCE_ENABLES(Input4Interrupt) ZKR4_SOURCE_ENABLES(Input5Interrupt) ZKR4_SOURCE_ENABLES(Input6Interrupt)
    ZKR4_SOURCE_ENABLES(Input7Interrupt) ZKR4_SOURCE_ENABLES(Input8Interrupt)
    ZKR4_SOURCE_ENABLES(AudioInterrupt) ZKR4_SOURCE_ENABLES(AudioInWrapInterrupt)
    ZKR4_SOURCE_ENABLES(AudioOutWrapInterrupt) ZKR4_SOURCE_ENABLES(UartTxInterrupt)
    ZKR4_SOURCE_ENABLES(Uart2TxInterrupt) ZKR4_SOURCE_ENABLES(UartRxInterrupt) ZKR4_SOURCE_ENABLES(Uart2RxInterrupt)
    ZKR4_SOURCE_ENABLES(HDMIHotplugInterrupt) ZKR4_SOURCE_ENABLES(AuxVerticalInterrupt)
#undef ZKR4_SOURCE_ENABLES
    virtual bool GetCurrentInterruptMask(uint32_t& mask);

    // Per-source subscriptions.
#define ZKR4_SOURCE_SUBSCRIBE(Name) virtual bool Subscribe##Name(); virtual bool Unsubscribe##Name();
    ZKR4_SOURCE_SUBSCRIBE(OutputVerticalEvent)
    ZKR4_SOURCE_SUBSCRIBE(Output2VerticalEvent) ZKR4_SOURCE_SUBSCRIBE(Output3VerticalEvent)
    ZKR4_SOURCE_SUBSCRIBE(Output4VerticalEvent) ZKR4_SOURCE_SUBSCRIBE(Output5VerticalEvent)
    ZKR4_SOURCE_SUBSCRIBE(Output6VerticalEvent) ZKR4_SOURCE_SUBSCRIBE(Output7VerticalEvent)
    ZKR4_SOURCE_SUBSCRIBE(Output8VerticalEvent)
    ZKR4_SOURCE_SUBSCRIBE(Input1VerticalEvent) ZKR4_SOURCE_SUBSCRIBE(Input2VerticalEvent)
    ZKR4_SOURCE_SUBSCRIBE(Input3VerticalEvent) ZKR4_SOURCE_SUBSCRIBE(Input4VerticalEvent)
    ZKR4_SOURCE_SUBSCRIBE(Input5VerticalEvent) ZKR4_SOURCE_SUBSCRIBE(Input6VerticalEvent)
    ZKR4_SOURCE_SUBSCRIBE(Input7VerticalEvent) ZKR4_SOURCE_SUBSCRIBE(Input8VerticalEvent)
    ZKR4_SOURCE_SUBSCRIBE(AudioInterruptEvent) ZKR4_SOURCE_SUBSCRIBE(AudioInWrapInterruptEvent)
    ZKR4_SOURCE_SUBSCRIBE(AudioOutWrapInterruptEvent) ZKR4_SOURCE_SUBSCRIBE(UartTxInterruptEvent)
    ZKR4_SOURCE_SUBSCRIBE(UartRxInterruptEvent) ZKR4_SOURCE_SUBSCRIBE(Uart2TxInterruptEvent)
    ZKR4_SOURCE_SUBSCRIBE(Uart2RxInterruptEvent) ZKR4_SOURCE_SUBSCRIBE(HDMIHotplugInterruptEvent)
    ZKR4_SOURCE_SUBSCRIBE(AuxVerticalInterruptEvent)
    ZKR4_SOURCE_SUBSCRIBE(DMA1InterruptEvent) ZKR4_SOURCE_SUBSCRIBE(DMA2InterruptEvent)
    ZKR4_SOURCE_SUBSCRIBE(DMA3InterruptEvent) ZKR4_SOURCE_SUBSCRIBE(DMA4InterruptEvent)
    ZKR4_SOURCE_SUBSCRIBE(ChangeEvent)
#undef ZKR4_SOURCE_SUBSCRIBE

    // Per-source interrupt counts and event counts (pointer forms; null gives false).
#define ZKR4_SOURCE_COUNTS(IntName, EventName) \
    virtual bool IntName(uint32_t* count); virtual bool EventName(uint32_t* count);
    ZKR4_SOURCE_COUNTS(GetOutputVerticalInterruptCount, GetOutputVerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetOutput2VerticalInterruptCount, GetOutput2VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetOutput3VerticalInterruptCount, GetOutput3VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetOutput4VerticalInterruptCount, GetOutput4VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetOutput5VerticalInterruptCount, GetOutput5VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetOutput6VerticalInterruptCount, GetOutput6VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetOutput7VerticalInterruptCount, GetOutput7VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetOutput8VerticalInterruptCount, GetOutput8VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetInput1VerticalInterruptCount, GetInput1VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetInput2VerticalInterruptCount, GetInput2VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetInput3VerticalInterruptCount, GetInput3VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetInput4VerticalInterruptCount, GetInput4VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetInput5VerticalInterruptCount, GetInput5VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetInput6VerticalInterruptCount, GetInput6VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetInput7VerticalInterruptCount, GetInput7VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetInput8VerticalInterruptCount, GetInput8VerticalEventCount)
    ZKR4_SOURCE_COUNTS(GetAudioInterruptCount, GetAudioInterruptEventCount)
    ZKR4_SOURCE_COUNTS(GetAudioInWrapInterruptCount, GetAudioInWrapInterruptEventCount)
    ZKR4_SOURCE_COUNTS(GetAudioOutWrapInterruptCount, GetAudioOutWrapInterruptEventCount)
    ZKR4_SOURCE_COUNTS(GetAuxVerticalInterruptCount, GetAuxVerticalEventCount)
#undef ZKR4_SOURCE_COUNTS

    // Per-source event-count setters.
#define ZKR4_SOURCE_SETTER(Name) virtual bool Name(uint32_t count);
    ZKR4_SOURCE_SETTER(SetOutput2VerticalEventCount) ZKR4_SOURCE_SETTER(SetOutput3VerticalEventCount)
    ZKR4_SOURCE_SETTER(SetOutput4VerticalEventCount) ZKR4_SOURCE_SETTER(SetOutput5VerticalEventCount)
    ZKR4_SOURCE_SETTER(SetOutput6VerticalEventCount) ZKR4_SOURCE_SETTER(SetOutput7VerticalEventCount)
    ZKR4_SOURCE_SETTER(SetOutput8VerticalEventCount)
    ZKR4_SOURCE_SETTER(SetInput1VerticalEventCount) ZKR4_SOURCE_SETTER(SetInput2VerticalEventCount)
    ZKR4_SOURCE_SETTER(SetInput3VerticalEventCount) ZKR4_SOURCE_SETTER(SetInput4VerticalEventCount)
    ZKR4_SOURCE_SETTER(SetInput5VerticalEventCount) ZKR4_SOURCE_SETTER(SetInput6VerticalEventCount)
    ZKR4_SOURCE_SETTER(SetInput7VerticalEventCount) ZKR4_SOURCE_SETTER(SetInput8VerticalEventCount)
    ZKR4_SOURCE_SETTER(SetAudioInterruptEventCount) ZKR4_SOURCE_SETTER(SetAudioInWrapInterruptEventCount)
    ZKR4_SOURCE_SETTER(SetAudioOutWrapInterruptEventCount) ZKR4_SOURCE_SETTER(SetAuxVerticalEventCount)
#undef ZKR4_SOURCE_SETTER

    // Per-source waits with their fixed time-outs, and field waits.
#define ZKR4_SOURCE_WAIT(Name) virtual bool Name();
    ZKR4_SOURCE_WAIT(WaitForVerticalInterrupt)
    ZKR4_SOURCE_WAIT(WaitForOutput1VerticalInterrupt) ZKR4_SOURCE_WAIT(WaitForOutput2VerticalInterrupt)
    ZKR4_SOURCE_WAIT(WaitForOutput3VerticalInterrupt) ZKR4_SOURCE_WAIT(WaitForOutput4VerticalInterrupt)
    ZKR4_SOURCE_WAIT(WaitForOutput5VerticalInterrupt) ZKR4_SOURCE_WAIT(WaitForOutput6VerticalInterrupt)
    ZKR4_SOURCE_WAIT(WaitForOutput7VerticalInterrupt) ZKR4_SOURCE_WAIT(WaitForOutput8VerticalInterrupt)
    ZKR4_SOURCE_WAIT(WaitForInput1Vertical) ZKR4_SOURCE_WAIT(WaitForInput2Vertical)
    ZKR4_SOURCE_WAIT(WaitForInput3Vertical) ZKR4_SOURCE_WAIT(WaitForInput4Vertical)
    ZKR4_SOURCE_WAIT(WaitForInput5Vertical) ZKR4_SOURCE_WAIT(WaitForInput6Vertical)
    ZKR4_SOURCE_WAIT(WaitForInput7Vertical) ZKR4_SOURCE_WAIT(WaitForInput8Vertical)
    ZKR4_SOURCE_WAIT(WaitForAudioInterrupt) ZKR4_SOURCE_WAIT(WaitForAudioInWrapInterrupt)
    ZKR4_SOURCE_WAIT(WaitForAudioOutWrapInterrupt) ZKR4_SOURCE_WAIT(WaitForAuxVerticalInterrupt)
    ZKR4_SOURCE_WAIT(WaitForDMA1Interrupt) ZKR4_SOURCE_WAIT(WaitForDMA2Interrupt)
    ZKR4_SOURCE_WAIT(WaitForDMA3Interrupt) ZKR4_SOURCE_WAIT(WaitForDMA4Interrupt)
    ZKR4_SOURCE_WAIT(WaitForChangeEvent)
#undef ZKR4_SOURCE_WAIT
    using CZKR4MacDriverInterface::WaitForChangeEvent;
#define ZKR4_SOURCE_FIELD_WAIT(Name) virtual bool Name(ZKR4FieldID field);
    ZKR4_SOURCE_FIELD_WAIT(WaitForFieldID)
    ZKR4_SOURCE_FIELD_WAIT(WaitForOutput1FieldID) ZKR4_SOURCE_FIELD_WAIT(WaitForOutput2FieldID)
    ZKR4_SOURCE_FIELD_WAIT(WaitForOutput3FieldID) ZKR4_SOURCE_FIELD_WAIT(WaitForOutput4FieldID)
    ZKR4_SOURCE_FIELD_WAIT(WaitForOutput5FieldID) ZKR4_SOURCE_FIELD_WAIT(WaitForOutput6FieldID)
    ZKR4_SOURCE_FIELD_WAIT(WaitForOutput7FieldID) ZKR4_SOURCE_FIELD_WAIT(WaitForOutput8FieldID)
    ZKR4_SOURCE_FIELD_WAIT(WaitForInput1FieldID) ZKR4_SOURCE_FIELD_WAIT(WaitForInput2FieldID)
    ZKR4_SOURCE_FIELD_WAIT(WaitForInput3FieldID) ZKR4_SOURCE_FIELD_WAIT(WaitForInput4FieldID)
    ZKR4_SOURCE_FIELD_WAIT(WaitForInput5FieldID) ZKR4_SOURCE_FIELD_WAIT(WaitForInput6FieldID)
    ZKR4_SOURCE_FIELD_WAIT(WaitForInput7FieldID) ZKR4_SOURCE_FIELD_WAIT(WaitForInput8FieldID)
#undef ZKR4_SOURCE_FIELD_WAIT
#define ZKR4_SOURCE_TIMED_WAIT(Name) virtual bool Name(uint32_t timeoutMs);
    ZKR4_SOURCE_TIMED_WAIT(WaitForUartTxInterruptEvent) ZKR4_SOURCE_TIMED_WAIT(WaitForUart2TxInterruptEvent)
    ZKR4_SOURCE_TIMED_WAIT(WaitForUartRxInterruptEvent) ZKR4_SOURCE_TIMED_WAIT(WaitForUart2RxInterruptEvent)
    ZKR4_SOURCE_TIMED_WAIT(WaitForHDMIHotplugInterruptEvent)
    ZKR4_SOURCE_TIMED_WAIT(WaitForPushButtonChangeInterrupt) ZKR4_SOURCE_TIMED_WAIT(WaitForLowPowerInterrupt)
    ZKR4_SOURCE_TIMED_WAIT(WaitForDisplayFIFOInterrupt) ZKR4_SOURCE_TIMED_WAIT(WaitForSATAChangeInterrupt)
    ZKR4_SOURCE_TIMED_WAIT(WaitForTemp1HighInterrupt) ZKR4_SOURCE_TIMED_WAIT(WaitForTemp2HighInterrupt)
    ZKR4_SOURCE_TIMED_WAIT(WaitForPowerButtonChangeInterrupt)
#undef ZKR4_SOURCE_TIMED_WAIT

    // --- Frame ring (zkr4autocirculate.cpp) ---
    virtual bool InitAutoCirculate(ZKR4Crosspoint crosspoint, int32_t startFrame, int32_t endFrame,
                                   bool withAudio = false, bool withRP188 = false, bool fbfChange = false,
                                   bool fboChange = false, bool withColorCorrect = false, bool withVidProc = false,
                                   bool withCustomAnc = false, bool withLTC = false, bool audioSystem2 = false);
    virtual bool InitAutoCirculate(ZKR4Crosspoint crosspoint, int32_t startFrame, int32_t endFrame,
                                   int32_t channelCount, ZKR4AudioSystem audioSystem, bool withAudio,
                                   bool withRP188, bool fbfChange, bool fboChange, bool withColorCorrect,
                                   bool withVidProc, bool withCustomAnc, bool withLTC);
    virtual bool StartAutoCirculate(ZKR4Crosspoint crosspoint, uint64_t startTime = 0);
    virtual bool StartAutoCirculateAtTime(ZKR4Crosspoint crosspoint, uint64_t startTime);
    virtual bool StopAutoCirculate(ZKR4Crosspoint crosspoint);
    virtual bool AbortAutoCirculate(ZKR4Crosspoint crosspoint);
    virtual bool PauseAutoCirculate(ZKR4Crosspoint crosspoint, bool pause);
    virtual bool GetAutoCirculate(ZKR4Crosspoint crosspoint, AUTOCIRCULATE_STATUS_STRUCT* status);
    virtual bool GetFrameStamp(ZKR4Crosspoint crosspoint, uint32_t frameNumber, FRAME_STAMP_STRUCT* stamp);
    virtual bool GetFrameStampEx2(ZKR4Crosspoint crosspoint, uint32_t frameNumber, FRAME_STAMP_STRUCT* stamp,
                                  AUTOCIRCULATE_TASK_STRUCT* taskList);
    virtual bool FlushAutoCirculate(ZKR4Crosspoint crosspoint);
    virtual bool PrerollAutoCirculate(ZKR4Crosspoint crosspoint, int32_t frameCount);
    virtual bool SetActiveFrameAutoCirculate(ZKR4Crosspoint crosspoint, uint32_t frameNumber);
    virtual bool TransferWithAutoCirculate(AUTOCIRCULATE_TRANSFER_STRUCT* transfer,
                                           AUTOCIRCULATE_TRANSFER_STATUS_STRUCT* result);
    virtual bool TransferWithAutoCirculateEx(AUTOCIRCULATE_TRANSFER_STRUCT* transfer,
                                             AUTOCIRCULATE_TRANSFER_STATUS_STRUCT* result,
                                             ZKR4RoutingTable* routing);
    virtual bool TransferWithAutoCirculateEx2(AUTOCIRCULATE_TRANSFER_STRUCT* transfer,
                                              AUTOCIRCULATE_TRANSFER_STATUS_STRUCT* result,
                                              ZKR4RoutingTable* routing, AUTOCIRCULATE_TASK_STRUCT* taskList);
    virtual bool SetAutoCirculateCaptureTask(ZKR4Crosspoint crosspoint, AUTOCIRCULATE_TASK_STRUCT* taskList);

    // --- Forms that fill a caller's string (zkr4card.cpp) ---
    virtual void GetBoardVersion(std::string& text);
    virtual void GetBoardVersionString(std::string& text);
    virtual void GetFPGAVersionString(std::string& text, uint16_t fpga = 0);
    virtual void GetPCIFPGAVersionString(std::string& text);
    virtual void GetBootFPGAVersionString(std::string& text);
    virtual void GetDriverVersionString(std::string& text);
    virtual void GetBoardIDString(std::string& text);

    virtual std::string GetBoardIDString();
    virtual bool GetBitFileInformation(uint32_t& streamLength, std::string& dateText, std::string& timeText,
                                       uint16_t fpga = 0);
    virtual uint16_t GetFPGAVersion(uint16_t fpga = 0);
    virtual std::string GetFPGAVersionString(uint16_t fpga = 0);
    virtual int16_t GetPCIFPGAVersion();
    virtual std::string GetPCIFPGAVersionString();
    virtual bool GetInstalledBitfileInfo(uint32_t& streamLength, std::string& dateText, std::string& timeText);
    virtual bool GetInput1Autotimed();
    virtual bool GetInput2Autotimed();
    virtual bool GetAnalogInputAutotimed();
    virtual bool GetHDMIInputAutotimed();
    virtual bool GetInputAutotimed(int32_t inputNumber);
    virtual uint32_t GetSerialNumberLow();
    virtual uint32_t GetSerialNumberHigh();

    // Forwards of the older names.
    virtual uint32_t GetBoardVersion();

protected:
    void OpenSizing();
    // True when no other live process holds the device for streaming.
    bool MayChangeOwnership();

private:
    bool DmaAudio(ZKR4DMAEngine engine, bool isRead, ZKR4AudioSystem audioSystem, uint32_t* hostBuffer,
                  uint32_t offset, uint32_t byteCount, bool synchronous);

protected:
    // The channel whose format registers apply (channel 1 unless multi-format).
    ZKR4Channel FormatChannel(ZKR4Channel channel);
    bool SendAutoCirculate(AUTOCIRCULATE_DATA& command);
    bool SendFrameStamp(uint32_t command, ZKR4Crosspoint crosspoint, uint32_t frameNumber,
                        FRAME_STAMP_STRUCT* stamp, AUTOCIRCULATE_TASK_STRUCT* taskList);
    bool SendTransfer(uint32_t command, AUTOCIRCULATE_TRANSFER_STRUCT* transfer,
                      AUTOCIRCULATE_TRANSFER_STATUS_STRUCT* result, ZKR4RoutingTable* routing,
                      AUTOCIRCULATE_TASK_STRUCT* taskList);
};

#endif  // ZKR4CARD_H
