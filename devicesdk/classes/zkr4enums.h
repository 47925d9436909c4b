// Enumerations of the device SDK: video formats, rasters, rates, pixel
// formats, channels, inputs and outputs, routing crosspoints, interrupt kinds,
// device models and the audio, conversion and register-field codes.
//
// Every enumeration has a fixed 32-bit underlying type, so any 32-bit value
// (an out-of-range or negative one from a caller, a value read from a register
// or a stored file) is representable; the table functions answer such values
// with their stated defaults.
//
// Dialvo's copy of the SDK (ZKR4_DIALVO) numbers input sources and output
// destinations the older way: 0 analog, 1 HDMI, 2-9 SDI 1-8, 10 invalid.
#ifndef ZKR4ENUMS_H
#define ZKR4ENUMS_H

#include <cstdint>

// ---------------------------------------------------------------------------
// Video formats, standards, rates, rasters, pixel formats
// ---------------------------------------------------------------------------

enum ZKR4VideoFormat : int32_t {
    ZKR4_FORMAT_UNKNOWN = 0,
    ZKR4_FORMAT_1080i_5000 = 1,
    ZKR4_FORMAT_1080psf_2500 = 1,
    ZKR4_FORMAT_1080i_5994 = 2,
    ZKR4_FORMAT_1080psf_2997 = 2,
    ZKR4_FORMAT_1080i_6000 = 3,
    ZKR4_FORMAT_1080psf_3000 = 3,
    ZKR4_FORMAT_720p_5994 = 4,
    ZKR4_FORMAT_720p_6000 = 5,
    ZKR4_FORMAT_1080psf_2398 = 6,
    ZKR4_FORMAT_1080psf_2400 = 7,
    ZKR4_FORMAT_1080p_2997 = 8,
    ZKR4_FORMAT_1080p_3000 = 9,
    ZKR4_FORMAT_1080p_2500 = 10,
    ZKR4_FORMAT_1080p_2398 = 11,
    ZKR4_FORMAT_1080p_2400 = 12,
    ZKR4_FORMAT_1080p_2K_2398 = 13,
    ZKR4_FORMAT_1080p_2K_2400 = 14,
    ZKR4_FORMAT_1080psf_2K_2398 = 15,
    ZKR4_FORMAT_1080psf_2K_2400 = 16,
    ZKR4_FORMAT_720p_5000 = 17,
    ZKR4_FORMAT_1080p_5000_B = 18,
    ZKR4_FORMAT_1080p_5000 = 18,
    ZKR4_FORMAT_1080p_5994_B = 19,
    ZKR4_FORMAT_1080p_5994 = 19,
    ZKR4_FORMAT_1080p_6000_B = 20,
    ZKR4_FORMAT_1080p_6000 = 20,
    ZKR4_FORMAT_720p_2398 = 21,
    ZKR4_FORMAT_720p_2500 = 22,
    ZKR4_FORMAT_1080p_5000_A = 23,
    ZKR4_FORMAT_1080p_5994_A = 24,
    ZKR4_FORMAT_1080p_6000_A = 25,
    ZKR4_FORMAT_1080p_2K_2500 = 26,
    ZKR4_FORMAT_1080psf_2K_2500 = 27,
    ZKR4_FORMAT_1080psf_2500_2 = 28,
    ZKR4_FORMAT_1080psf_2997_2 = 29,
    ZKR4_FORMAT_1080psf_3000_2 = 30,
    ZKR4_FORMAT_525_5994 = 32,
    ZKR4_FORMAT_625_5000 = 33,
    ZKR4_FORMAT_525_2398 = 34,
    ZKR4_FORMAT_525_2400 = 35,
    ZKR4_FORMAT_525psf_2997 = 36,
    ZKR4_FORMAT_625psf_2500 = 37,
    ZKR4_FORMAT_2K_1498 = 64,
    ZKR4_FORMAT_2K_1500 = 65,
    ZKR4_FORMAT_2K_2398 = 66,
    ZKR4_FORMAT_2K_2400 = 67,
    ZKR4_FORMAT_2K_2500 = 68,
    ZKR4_FORMAT_4x1920x1080psf_2398 = 80,
    ZKR4_FORMAT_4x1920x1080psf_2400 = 81,
    ZKR4_FORMAT_4x1920x1080psf_2500 = 82,
    ZKR4_FORMAT_4x1920x1080p_2398 = 83,
    ZKR4_FORMAT_4x1920x1080p_2400 = 84,
    ZKR4_FORMAT_4x1920x1080p_2500 = 85,
    ZKR4_FORMAT_4x2048x1080psf_2398 = 86,
    ZKR4_FORMAT_4x2048x1080psf_2400 = 87,
    ZKR4_FORMAT_4x2048x1080psf_2500 = 88,
    ZKR4_FORMAT_4x2048x1080p_2398 = 89,
    ZKR4_FORMAT_4x2048x1080p_2400 = 90,
    ZKR4_FORMAT_4x2048x1080p_2500 = 91,
    ZKR4_FORMAT_4x1920x1080p_2997 = 92,
    ZKR4_FORMAT_4x1920x1080p_3000 = 93,
    ZKR4_FORMAT_4x1920x1080psf_2997 = 94,
    ZKR4_FORMAT_4x1920x1080psf_3000 = 95,
    ZKR4_FORMAT_4x2048x1080p_2997 = 96,
    ZKR4_FORMAT_4x2048x1080p_3000 = 97,
    ZKR4_FORMAT_4x2048x1080psf_2997 = 98,
    ZKR4_FORMAT_4x2048x1080psf_3000 = 99,
    ZKR4_FORMAT_4x1920x1080p_5000 = 100,
    ZKR4_FORMAT_4x1920x1080p_5994 = 101,
    ZKR4_FORMAT_4x1920x1080p_6000 = 102,
    ZKR4_FORMAT_4x2048x1080p_5000 = 103,
    ZKR4_FORMAT_4x2048x1080p_5994 = 104,
    ZKR4_FORMAT_4x2048x1080p_6000 = 105,
    ZKR4_FORMAT_4x2048x1080p_4795 = 106,
    ZKR4_FORMAT_4x2048x1080p_4800 = 107,
    ZKR4_FORMAT_4x2048x1080p_11988 = 108,
    ZKR4_FORMAT_4x2048x1080p_12000 = 109,
    ZKR4_FORMAT_1080p_2K_6000 = 110,
    ZKR4_FORMAT_1080p_2K_6000_A = 110,
    ZKR4_FORMAT_1080p_2K_5994 = 111,
    ZKR4_FORMAT_1080p_2K_5994_A = 111,
    ZKR4_FORMAT_1080p_2K_2997 = 112,
    ZKR4_FORMAT_1080p_2K_3000 = 113,
    ZKR4_FORMAT_1080p_2K_5000 = 114,
    ZKR4_FORMAT_1080p_2K_5000_A = 114,
    ZKR4_FORMAT_1080p_2K_4795 = 115,
    ZKR4_FORMAT_1080p_2K_4795_A = 115,
    ZKR4_FORMAT_1080p_2K_4800 = 116,
    ZKR4_FORMAT_1080p_2K_4800_A = 116,
    ZKR4_FORMAT_END = 117,
};

enum ZKR4Standard : int32_t {
    ZKR4_STANDARD_1080 = 0,     // 1080-line interlaced or psf transport
    ZKR4_STANDARD_720 = 1,
    ZKR4_STANDARD_525 = 2,
    ZKR4_STANDARD_625 = 3,
    ZKR4_STANDARD_1080p = 4,    // 1080-line progressive transport
    ZKR4_STANDARD_2K = 5,       // 2048 x 1556
    ZKR4_STANDARD_INVALID = 6,
    ZKR4_NUM_STANDARDS = 6
};

// HDMI version-2 output standard.
enum ZKR4V2Standard : int32_t {
    ZKR4_V2_STANDARD_1080 = 0,
    ZKR4_V2_STANDARD_720 = 1,
    ZKR4_V2_STANDARD_525 = 2,
    ZKR4_V2_STANDARD_625 = 3,
    ZKR4_V2_STANDARD_1080p = 4,
    ZKR4_V2_STANDARD_2K = 5,
    ZKR4_V2_STANDARD_2Kx1080 = 6,
    ZKR4_V2_STANDARD_UNUSED_7 = 7,
    ZKR4_V2_STANDARD_3840x2160 = 8,
    ZKR4_V2_STANDARD_4096x2160 = 9,
    ZKR4_V2_STANDARD_3840HFR = 10,
    ZKR4_V2_STANDARD_4096HFR = 11,
    ZKR4_V2_STANDARD_INVALID = 12
};

enum ZKR4FrameRate : int32_t {
    ZKR4_FRAMERATE_UNKNOWN = 0,
    ZKR4_FRAMERATE_6000 = 1,
    ZKR4_FRAMERATE_5994 = 2,
    ZKR4_FRAMERATE_3000 = 3,
    ZKR4_FRAMERATE_2997 = 4,
    ZKR4_FRAMERATE_2500 = 5,
    ZKR4_FRAMERATE_2400 = 6,
    ZKR4_FRAMERATE_2398 = 7,
    ZKR4_FRAMERATE_5000 = 8,
    ZKR4_FRAMERATE_4800 = 9,
    ZKR4_FRAMERATE_4795 = 10,
    ZKR4_FRAMERATE_12000 = 11,
    ZKR4_FRAMERATE_11988 = 12,
    ZKR4_FRAMERATE_1500 = 13,
    ZKR4_FRAMERATE_1498 = 14,
    ZKR4_FRAMERATE_1900 = 15,
    ZKR4_FRAMERATE_1898 = 16,
    ZKR4_FRAMERATE_1800 = 17,
    ZKR4_FRAMERATE_1798 = 18,
    ZKR4_NUM_FRAMERATES = 19
};

enum ZKR4FrameGeometry : int32_t {
    ZKR4_FG_1920x1080 = 0,
    ZKR4_FG_1280x720 = 1,
    ZKR4_FG_720x486 = 2,
    ZKR4_FG_720x576 = 3,
    ZKR4_FG_1920x1114 = 4,
    ZKR4_FG_2048x1114 = 5,
    ZKR4_FG_720x508 = 6,
    ZKR4_FG_720x598 = 7,
    ZKR4_FG_1920x1112 = 8,
    ZKR4_FG_1280x740 = 9,
    ZKR4_FG_2048x1080 = 10,
    ZKR4_FG_2048x1556 = 11,
    ZKR4_FG_2048x1588 = 12,
    ZKR4_FG_2048x1112 = 13,
    ZKR4_FG_720x514 = 14,
    ZKR4_FG_720x612 = 15,
    ZKR4_FG_4x1920x1080 = 16,
    ZKR4_FG_4x2048x1080 = 17,
    ZKR4_FG_NUMFRAMEGEOMETRIES = 18,
    ZKR4_FG_INVALID = 18
};

enum ZKR4FrameBufferFormat : int32_t {
    ZKR4_FBF_10BIT_YCBCR = 0,
    ZKR4_FBF_8BIT_YCBCR = 1,
    ZKR4_FBF_ARGB = 2,
    ZKR4_FBF_RGBA = 3,
    ZKR4_FBF_10BIT_RGB = 4,
    ZKR4_FBF_8BIT_YCBCR_YUY2 = 5,
    ZKR4_FBF_ABGR = 6,
    ZKR4_FBF_10BIT_DPX = 7,
    ZKR4_FBF_10BIT_YCBCR_DPX = 8,
    ZKR4_FBF_8BIT_DVCPRO = 9,
    ZKR4_FBF_8BIT_QREZ = 10,
    ZKR4_FBF_8BIT_HDV = 11,
    ZKR4_FBF_24BIT_RGB = 12,
    ZKR4_FBF_24BIT_BGR = 13,
    ZKR4_FBF_10BIT_YCBCRA = 14,
    ZKR4_FBF_10BIT_DPX_LITTLEENDIAN = 15,
    ZKR4_FBF_48BIT_RGB = 16,
    ZKR4_FBF_PRORES = 17,
    ZKR4_FBF_PRORES_DVCPRO = 18,
    ZKR4_FBF_PRORES_HDV = 19,
    ZKR4_FBF_10BIT_RGB_PACKED = 20,
    ZKR4_FBF_10BIT_ARGB = 21,
    ZKR4_FBF_16BIT_ARGB = 22,
    ZKR4_FBF_UNUSED_23 = 23,
    ZKR4_FBF_10BIT_RAW_RGB = 24,
    ZKR4_FBF_10BIT_RAW_YCBCR = 25,
    ZKR4_FBF_NUMFRAMEBUFFERFORMATS = 26,
    ZKR4_FBF_INVALID = 26
};

// Size of one frame-buffer slot.
enum ZKR4Framesize : int32_t {
    ZKR4_FRAMESIZE_2MB = 0,
    ZKR4_FRAMESIZE_4MB = 1,
    ZKR4_FRAMESIZE_8MB = 2,
    ZKR4_FRAMESIZE_16MB = 3
};

// Converter mode: one pair of input and output video formats, 0-36; 37 none.
enum ZKR4ConversionMode : int32_t {
    ZKR4_CONVERSIONMODE_INVALID = 37
};

// ---------------------------------------------------------------------------
// Channels, audio systems, frame-ring crosspoints, inputs, outputs, references
// ---------------------------------------------------------------------------

enum ZKR4Channel : int32_t {
    ZKR4_CHANNEL1 = 0,
    ZKR4_CHANNEL2 = 1,
    ZKR4_CHANNEL3 = 2,
    ZKR4_CHANNEL4 = 3,
    ZKR4_CHANNEL5 = 4,
    ZKR4_CHANNEL6 = 5,
    ZKR4_CHANNEL7 = 6,
    ZKR4_CHANNEL8 = 7,
    ZKR4_MAX_NUM_CHANNELS = 8,
    ZKR4_CHANNEL_INVALID = 8
};

enum ZKR4AudioSystem : int32_t {
    ZKR4_AUDIOSYSTEM_1 = 0,
    ZKR4_AUDIOSYSTEM_2 = 1,
    ZKR4_AUDIOSYSTEM_3 = 2,
    ZKR4_AUDIOSYSTEM_4 = 3,
    ZKR4_AUDIOSYSTEM_5 = 4,
    ZKR4_AUDIOSYSTEM_6 = 5,
    ZKR4_AUDIOSYSTEM_7 = 6,
    ZKR4_AUDIOSYSTEM_8 = 7,
    ZKR4_NUM_AUDIOSYSTEMS = 8,
    ZKR4_AUDIOSYSTEM_INVALID = 8
};

enum ZKR4EmbeddedAudioInput : int32_t {
    ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_1 = 0,
    ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_2 = 1,
    ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_3 = 2,
    ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_4 = 3,
    ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_5 = 4,
    ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_6 = 5,
    ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_7 = 6,
    ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_8 = 7,
    ZKR4_MAX_NUM_EMBEDDED_AUDIO_INPUTS = 8,
    ZKR4_EMBEDDED_AUDIO_INPUT_INVALID = 8
};

// Frame-ring channel: playout on a channel or capture on an
// input. 4 and 5 are neither.
enum ZKR4Crosspoint : int32_t {
    ZKR4CROSSPOINT_CHANNEL1 = 0,
    ZKR4CROSSPOINT_CHANNEL2 = 1,
    ZKR4CROSSPOINT_INPUT1 = 2,
    ZKR4CROSSPOINT_INPUT2 = 3,
    ZKR4CROSSPOINT_MATTE = 4,
    ZKR4CROSSPOINT_FGKEY = 5,
    ZKR4CROSSPOINT_CHANNEL3 = 6,
    ZKR4CROSSPOINT_CHANNEL4 = 7,
    ZKR4CROSSPOINT_INPUT3 = 8,
    ZKR4CROSSPOINT_INPUT4 = 9,
    ZKR4CROSSPOINT_CHANNEL5 = 10,
    ZKR4CROSSPOINT_CHANNEL6 = 11,
    ZKR4CROSSPOINT_CHANNEL7 = 12,
    ZKR4CROSSPOINT_CHANNEL8 = 13,
    ZKR4CROSSPOINT_INPUT5 = 14,
    ZKR4CROSSPOINT_INPUT6 = 15,
    ZKR4CROSSPOINT_INPUT7 = 16,
    ZKR4CROSSPOINT_INPUT8 = 17,
    ZKR4CROSSPOINT_INVALID = 18
};

#ifdef ZKR4_DIALVO
enum ZKR4InputSource : int32_t {
    ZKR4_INPUTSOURCE_ANALOG = 0,
    ZKR4_INPUTSOURCE_HDMI = 1,
    ZKR4_INPUTSOURCE_SDI1 = 2,
    ZKR4_INPUTSOURCE_SDI2 = 3,
    ZKR4_INPUTSOURCE_SDI3 = 4,
    ZKR4_INPUTSOURCE_SDI4 = 5,
    ZKR4_INPUTSOURCE_SDI5 = 6,
    ZKR4_INPUTSOURCE_SDI6 = 7,
    ZKR4_INPUTSOURCE_SDI7 = 8,
    ZKR4_INPUTSOURCE_SDI8 = 9,
    ZKR4_NUM_INPUTSOURCES = 10,
    ZKR4_INPUTSOURCE_INVALID = 10
};

enum ZKR4OutputDestination : int32_t {
    ZKR4_OUTPUTDESTINATION_ANALOG = 0,
    ZKR4_OUTPUTDESTINATION_HDMI = 1,
    ZKR4_OUTPUTDESTINATION_SDI1 = 2,
    ZKR4_OUTPUTDESTINATION_SDI2 = 3,
    ZKR4_OUTPUTDESTINATION_SDI3 = 4,
    ZKR4_OUTPUTDESTINATION_SDI4 = 5,
    ZKR4_OUTPUTDESTINATION_SDI5 = 6,
    ZKR4_OUTPUTDESTINATION_SDI6 = 7,
    ZKR4_OUTPUTDESTINATION_SDI7 = 8,
    ZKR4_OUTPUTDESTINATION_SDI8 = 9,
    ZKR4_NUM_OUTPUTDESTINATIONS = 10,
    ZKR4_OUTPUTDESTINATION_INVALID = 10
};
#else
enum ZKR4InputSource : int32_t {
    ZKR4_INPUTSOURCE_SDI1 = 0,
    ZKR4_INPUTSOURCE_ANALOG = 1,
    ZKR4_INPUTSOURCE_SDI2 = 2,
    ZKR4_INPUTSOURCE_HDMI = 3,
    ZKR4_INPUTSOURCE_DUALLINK1 = 4,
    ZKR4_INPUTSOURCE_DUALLINK2 = 5,
    ZKR4_INPUTSOURCE_SDI3 = 6,
    ZKR4_INPUTSOURCE_SDI4 = 7,
    ZKR4_INPUTSOURCE_DUALLINK3 = 8,
    ZKR4_INPUTSOURCE_DUALLINK4 = 9,
    ZKR4_INPUTSOURCE_SDI1_DS2 = 10,
    ZKR4_INPUTSOURCE_SDI2_DS2 = 11,
    ZKR4_INPUTSOURCE_SDI3_DS2 = 12,
    ZKR4_INPUTSOURCE_SDI4_DS2 = 13,
    ZKR4_INPUTSOURCE_SDI5 = 14,
    ZKR4_INPUTSOURCE_SDI6 = 15,
    ZKR4_INPUTSOURCE_SDI7 = 16,
    ZKR4_INPUTSOURCE_SDI8 = 17,
    ZKR4_INPUTSOURCE_SDI5_DS2 = 18,
    ZKR4_INPUTSOURCE_SDI6_DS2 = 19,
    ZKR4_INPUTSOURCE_SDI7_DS2 = 20,
    ZKR4_INPUTSOURCE_SDI8_DS2 = 21,
    ZKR4_INPUTSOURCE_DUALLINK5 = 22,
    ZKR4_INPUTSOURCE_DUALLINK6 = 23,
    ZKR4_INPUTSOURCE_DUALLINK7 = 24,
    ZKR4_INPUTSOURCE_DUALLINK8 = 25,
    ZKR4_NUM_INPUTSOURCES = 26,
    ZKR4_INPUTSOURCE_INVALID = 26
};

enum ZKR4OutputDestination : int32_t {
    ZKR4_OUTPUTDESTINATION_SDI1 = 0,
    ZKR4_OUTPUTDESTINATION_ANALOG = 1,
    ZKR4_OUTPUTDESTINATION_SDI2 = 2,
    ZKR4_OUTPUTDESTINATION_HDMI = 3,
    ZKR4_OUTPUTDESTINATION_DUALLINK1 = 4,
    ZKR4_OUTPUTDESTINATION_HDMI_14 = 5,
    ZKR4_OUTPUTDESTINATION_DUALLINK2 = 6,
    ZKR4_OUTPUTDESTINATION_SDI3 = 7,
    ZKR4_OUTPUTDESTINATION_SDI4 = 8,
    ZKR4_OUTPUTDESTINATION_SDI5 = 9,
    ZKR4_OUTPUTDESTINATION_SDI6 = 10,
    ZKR4_OUTPUTDESTINATION_SDI7 = 11,
    ZKR4_OUTPUTDESTINATION_SDI8 = 12,
    ZKR4_OUTPUTDESTINATION_DUALLINK3 = 13,
    ZKR4_OUTPUTDESTINATION_DUALLINK4 = 14,
    ZKR4_OUTPUTDESTINATION_DUALLINK5 = 15,
    ZKR4_OUTPUTDESTINATION_DUALLINK6 = 16,
    ZKR4_OUTPUTDESTINATION_DUALLINK7 = 17,
    ZKR4_OUTPUTDESTINATION_DUALLINK8 = 18,
    ZKR4_NUM_OUTPUTDESTINATIONS = 19,
    ZKR4_OUTPUTDESTINATION_INVALID = 19
};
#endif

enum ZKR4ReferenceSource : int32_t {
    ZKR4_REFERENCE_EXTERNAL = 0,
    ZKR4_REFERENCE_INPUT1 = 1,
    ZKR4_REFERENCE_INPUT2 = 2,
    ZKR4_REFERENCE_FREERUN = 3,
    ZKR4_REFERENCE_ANALOG_INPUT = 4,
    ZKR4_REFERENCE_HDMI_INPUT = 5,
    ZKR4_REFERENCE_INPUT3 = 6,
    ZKR4_REFERENCE_INPUT4 = 7,
    ZKR4_REFERENCE_INPUT5 = 8,
    ZKR4_REFERENCE_INPUT6 = 9,
    ZKR4_REFERENCE_INPUT7 = 10,
    ZKR4_REFERENCE_INPUT8 = 11,
    ZKR4_NUM_REFERENCE_INPUTS = 12,
    ZKR4_REFERENCE_INVALID = 12
};

// Routing source of the signal router: a widget output a crosspoint select
// register can pick (8-bit select fields).
enum ZKR4CrosspointID : int32_t {
    ZKR4_XptBlack = 0,
    ZKR4_XptSDIIn1 = 1,
    ZKR4_XptSDIIn2 = 2,
    ZKR4_XptLUT1YUV = 4,
    ZKR4_XptCSC1VidYUV = 5,
    ZKR4_XptConversionModule = 6,
    ZKR4_XptCompressionModule = 7,
    ZKR4_XptFrameBuffer1YUV = 8,
    ZKR4_XptFrameSync1YUV = 9,
    ZKR4_XptFrameSync2YUV = 10,
    ZKR4_XptDuallinkOut = 11,
    ZKR4_XptAlphaOut = 12,
    ZKR4_XptCSC1KeyYUV = 14,
    ZKR4_XptFrameBuffer2YUV = 15,
    ZKR4_XptCSC2VidYUV = 16,
    ZKR4_XptCSC2KeyYUV = 17,
    ZKR4_XptMixerVidYUV = 18,
    ZKR4_XptMixerKeyYUV = 19,
    ZKR4_XptWaterMarkerYUV = 20,
    ZKR4_XptAnalogIn = 22,
    ZKR4_XptHDMIIn = 23,
    ZKR4_XptHalvo1SecondConverter = 24,
    ZKR4_XptHalvo1ProcAmp = 25,
    ZKR4_XptWaterMarker2YUV = 26,
    ZKR4_XptDuallinkOut2 = 28,
    ZKR4_XptTestPatternYUV = 29,
    ZKR4_XptSDIIn1DS2 = 30,
    ZKR4_XptSDIIn2DS2 = 31,
    ZKR4_XptMixer2VidYUV = 32,
    ZKR4_XptMixer2KeyYUV = 33,
    ZKR4_XptDCIMixerVidYUV = 34,
    ZKR4_XptStereoCompressorOut = 35,
    ZKR4_XptFrameBuffer3YUV = 36,
    ZKR4_XptFrameBuffer4YUV = 37,
    ZKR4_XptDuallinkOutDS2 = 38,
    ZKR4_XptDuallinkOut2DS2 = 39,
    ZKR4_XptCSC5VidYUV = 44,
    ZKR4_XptCSC5KeyYUV = 45,
    ZKR4_XptSDIIn3 = 48,
    ZKR4_XptSDIIn4 = 49,
    ZKR4_XptSDIIn3DS2 = 50,
    ZKR4_XptSDIIn4DS2 = 51,
    ZKR4_XptDuallinkOut3 = 54,
    ZKR4_XptDuallinkOut3DS2 = 55,
    ZKR4_XptDuallinkOut4 = 56,
    ZKR4_XptDuallinkOut4DS2 = 57,
    ZKR4_XptCSC3VidYUV = 58,
    ZKR4_XptCSC3KeyYUV = 59,
    ZKR4_XptCSC4VidYUV = 60,
    ZKR4_XptCSC4KeyYUV = 61,
    ZKR4_XptDuallinkOut5 = 62,
    ZKR4_XptDuallinkOut5DS2 = 63,
    ZKR4_XptHDMIInQ2 = 65,
    ZKR4_XptHDMIInQ3 = 66,
    ZKR4_XptHDMIInQ4 = 67,
    ZKR4_Xpt4KDownConverterOut = 68,
    ZKR4_XptSDIIn5 = 69,
    ZKR4_XptSDIIn6 = 70,
    ZKR4_XptSDIIn5DS2 = 71,
    ZKR4_XptSDIIn6DS2 = 72,
    ZKR4_XptSDIIn7 = 73,
    ZKR4_XptSDIIn8 = 74,
    ZKR4_XptSDIIn7DS2 = 75,
    ZKR4_XptSDIIn8DS2 = 76,
    ZKR4_XptFrameBuffer5YUV = 81,
    ZKR4_XptFrameBuffer6YUV = 82,
    ZKR4_XptFrameBuffer7YUV = 83,
    ZKR4_XptFrameBuffer8YUV = 84,
    ZKR4_XptMixer3VidYUV = 85,
    ZKR4_XptMixer3KeyYUV = 86,
    ZKR4_XptMixer4VidYUV = 87,
    ZKR4_XptMixer4KeyYUV = 88,
    ZKR4_XptCSC6VidYUV = 89,
    ZKR4_XptCSC6KeyYUV = 90,
    ZKR4_XptCSC7VidYUV = 91,
    ZKR4_XptCSC7KeyYUV = 92,
    ZKR4_XptCSC8VidYUV = 93,
    ZKR4_XptCSC8KeyYUV = 94,
    ZKR4_XptDuallinkOut6 = 98,
    ZKR4_XptDuallinkOut6DS2 = 99,
    ZKR4_XptDuallinkOut7 = 100,
    ZKR4_XptDuallinkOut7DS2 = 101,
    ZKR4_XptDuallinkOut8 = 102,
    ZKR4_XptDuallinkOut8DS2 = 103,
    ZKR4_Xpt425Mux1AYUV = 104,
    ZKR4_Xpt425Mux1BYUV = 105,
    ZKR4_Xpt425Mux2AYUV = 106,
    ZKR4_Xpt425Mux2BYUV = 107,
    ZKR4_Xpt425Mux3AYUV = 108,
    ZKR4_Xpt425Mux3BYUV = 109,
    ZKR4_Xpt425Mux4AYUV = 110,
    ZKR4_Xpt425Mux4BYUV = 111,
    ZKR4_XptFrameBuffer1_425YUV = 112,
    ZKR4_XptFrameBuffer2_425YUV = 113,
    ZKR4_XptFrameBuffer3_425YUV = 114,
    ZKR4_XptFrameBuffer4_425YUV = 115,
    ZKR4_XptFrameBuffer5_425YUV = 116,
    ZKR4_XptFrameBuffer6_425YUV = 117,
    ZKR4_XptFrameBuffer7_425YUV = 118,
    ZKR4_XptFrameBuffer8_425YUV = 119,
    ZKR4_XptDuallinkIn = 131,
    ZKR4_XptLUT1RGB = 132,
    ZKR4_XptCSC1VidRGB = 133,
    ZKR4_XptFrameBuffer1RGB = 136,
    ZKR4_XptFrameSync1RGB = 137,
    ZKR4_XptFrameSync2RGB = 138,
    ZKR4_XptLUT2RGB = 141,
    ZKR4_XptFrameBuffer2RGB = 143,
    ZKR4_XptCSC2VidRGB = 144,
    ZKR4_XptWaterMarkerRGB = 148,
    ZKR4_XptIICTRGB = 149,
    ZKR4_XptHDMIInRGB = 151,
    ZKR4_XptWaterMarker2RGB = 154,
    ZKR4_XptIICT2RGB = 155,
    ZKR4_XptDCIMixerVidRGB = 162,
    ZKR4_XptFrameBuffer3RGB = 164,
    ZKR4_XptFrameBuffer4RGB = 165,
    ZKR4_XptDuallinkIn2 = 168,
    ZKR4_XptLUT3Out = 169,
    ZKR4_XptLUT4Out = 170,
    ZKR4_XptLUT5Out = 171,
    ZKR4_XptCSC5VidRGB = 172,
    ZKR4_XptDuallinkIn3 = 180,
    ZKR4_XptDuallinkIn4 = 181,
    ZKR4_XptCSC3VidRGB = 186,
    ZKR4_XptCSC4VidRGB = 188,
    ZKR4_XptHDMIInQ2RGB = 193,
    ZKR4_XptHDMIInQ3RGB = 194,
    ZKR4_XptHDMIInQ4RGB = 195,
    ZKR4_Xpt4KDownConverterOutRGB = 196,
    ZKR4_XptDuallinkIn5 = 205,
    ZKR4_XptDuallinkIn6 = 206,
    ZKR4_XptDuallinkIn7 = 207,
    ZKR4_XptDuallinkIn8 = 208,
    ZKR4_XptFrameBuffer5RGB = 209,
    ZKR4_XptFrameBuffer6RGB = 210,
    ZKR4_XptFrameBuffer7RGB = 211,
    ZKR4_XptFrameBuffer8RGB = 212,
    ZKR4_XptCSC6VidRGB = 217,
    ZKR4_XptCSC7VidRGB = 219,
    ZKR4_XptCSC8VidRGB = 221,
    ZKR4_XptLUT6Out = 223,
    ZKR4_XptLUT7Out = 224,
    ZKR4_XptLUT8Out = 225,
    ZKR4_Xpt425Mux1ARGB = 232,
    ZKR4_Xpt425Mux1BRGB = 233,
    ZKR4_Xpt425Mux2ARGB = 234,
    ZKR4_Xpt425Mux2BRGB = 235,
    ZKR4_Xpt425Mux3ARGB = 236,
    ZKR4_Xpt425Mux3BRGB = 237,
    ZKR4_Xpt425Mux4ARGB = 238,
    ZKR4_Xpt425Mux4BRGB = 239,
    ZKR4_XptFrameBuffer1_425RGB = 240,
    ZKR4_XptFrameBuffer2_425RGB = 241,
    ZKR4_XptFrameBuffer3_425RGB = 242,
    ZKR4_XptFrameBuffer4_425RGB = 243,
    ZKR4_XptFrameBuffer5_425RGB = 244,
    ZKR4_XptFrameBuffer6_425RGB = 245,
    ZKR4_XptFrameBuffer7_425RGB = 246,
    ZKR4_XptFrameBuffer8_425RGB = 247,
    ZKR4_XptRuntimeCalc = 255,
};

enum ZKR4RegisterWriteMode : int32_t {
    ZKR4_REGWRITE_SYNCTOFIELD = 0,
    ZKR4_REGWRITE_SYNCTOFRAME = 1,
    ZKR4_REGWRITE_IMMEDIATE = 2,
    ZKR4_REGWRITE_INVALID = 3
};

// ---------------------------------------------------------------------------
// Interrupts and DMA
// ---------------------------------------------------------------------------

enum _INTERRUPT_ENUMS_ : int32_t {
    eOutput1 = 0,
    eInterruptMask = 1,
    eInput1 = 2,
    eInput2 = 3,
    eAudio = 4,
    eAudioInWrap = 5,
    eAudioOutWrap = 6,
    eDMA1 = 7,
    eDMA2 = 8,
    eDMA3 = 9,
    eDMA4 = 10,
    eChangeEvent = 11,
    eGetIntCount = 12,
    eWrapRate = 13,
    eUart1Tx = 14,
    eUart1Rx = 15,
    eAuxVerticalInterrupt = 16,
    ePushButtonChange = 17,
    eLowPower = 18,
    eDisplayFIFO = 19,
    eSATAChange = 20,
    eTemp1High = 21,
    eTemp2High = 22,
    ePowerButtonChange = 23,
    eInput3 = 24,
    eInput4 = 25,
    eUart2Tx = 26,
    eUart2Rx = 27,
    eHDMIRxV2HotplugDetect = 28,
    eInput5 = 29,
    eInput6 = 30,
    eInput7 = 31,
    eInput8 = 32,
    eInterruptMask2 = 33,
    eOutput2 = 34,
    eOutput3 = 35,
    eOutput4 = 36,
    eOutput5 = 37,
    eOutput6 = 38,
    eOutput7 = 39,
    eOutput8 = 40,
    eNumInterruptTypes = 41
};
typedef _INTERRUPT_ENUMS_ INTERRUPT_ENUMS;

// Number of a DMA engine, passed to the driver unchanged.
typedef uint32_t ZKR4DMAEngine;
enum : uint32_t {
    ZKR4_DMA_FIRST_AVAILABLE = 0,
    ZKR4_DMA1 = 1,
    ZKR4_DMA2 = 2,
    ZKR4_DMA3 = 3,
    ZKR4_DMA4 = 4
};

// ---------------------------------------------------------------------------
// Device models
// ---------------------------------------------------------------------------

enum ZKR4DeviceID : uint32_t {
    BOARD_ID_PELM3 = 0x10196500,
    DEVICE_ID_FENWY1 = 0x10244800,
    DEVICE_ID_WIV = 0x10266400,
    BOARD_ID_WIV_DVI = 0x10266401,
    BOARD_ID_WIV_T = 0x10266402,
    DEVICE_ID_TULQEXPRESS = 0x10280300,
    DEVICE_ID_FENWY22 = 0x10293000,
    DEVICE_ID_PELM3G = 0x10294700,
    DEVICE_ID_FENWY3G = 0x10294900,
    DEVICE_ID_PELM3GQUAD = 0x10322950,
    DEVICE_ID_WOV_PLUS = 0x10352300,
    DEVICE_ID_TULQXT = 0x10378800,
    DEVICE_ID_FENWY24 = 0x10402100,
    DEVICE_ID_PLINQ = 0x10416000,
    DEVICE_ID_TULQ4K = 0x10478300,
    DEVICE_ID_TULQ4KUFC = 0x10478350,
    DEVICE_ID_PELM4 = 0x10518400,
    DEVICE_ID_PELM4UFC = 0x10518450,
    DEVICE_ID_FENWY88 = 0x10538200,
    DEVICE_ID_FENWY44 = 0x10565400,
    DEVICE_ID_NOTFOUND = 0xFFFFFFFF
};

enum ZKR4DeviceType : int32_t {
    DEVICETYPE_UNKNOWN = 0,
    DEVICETYPE_PELM3 = 8,
    DEVICETYPE_ZKR4 = 256
};

// Numeric identifier (0-97) of an on-device signal-processing block.
enum ZKR4WidgetID : int32_t {
    ZKR4_WIDGET_FIRST = 0,
    ZKR4_WIDGET_COUNT = 98
};

// Downstream-keyer modes.
enum ZKR4DSKMode : int32_t {
    ZKR4_DSKMODE_OFF = 0,
    ZKR4_DSKMODE_FB_OVER_MATTE = 1,
    ZKR4_DSKMODE_FB_OVER_VIDEOIN = 2,
    ZKR4_DSKMODE_GRAPHIC_OVER_MATTE = 3,
    ZKR4_DSKMODE_GRAPHIC_OVER_VIDEOIN = 4,
    ZKR4_DSKMODE_GRAPHIC_OVER_FB = 5
};

enum ZKR4Mode : int32_t {
    ZKR4_MODE_DISPLAY = 0,  // playout
    ZKR4_MODE_CAPTURE = 1,
    ZKR4_MODE_INVALID = 2
};

// ---------------------------------------------------------------------------
// Audio
// ---------------------------------------------------------------------------

enum ZKR4AudioRate : int32_t {
    ZKR4_AUDIO_48K = 0,
    ZKR4_AUDIO_96K = 1
};

enum ZKR4AudioBufferSize : int32_t {
    ZKR4_AUDIO_BUFFER_STANDARD = 0,  // 1 MiB
    ZKR4_AUDIO_BUFFER_BIG = 1,       // 4 MiB
    ZKR4_AUDIO_BUFFER_SIZE_2 = 2,
    ZKR4_AUDIO_BUFFER_SIZE_3 = 3
};

enum ZKR4AudioLevel : int32_t {};  // 0-3

enum ZKR4AudioLoopBack : int32_t {
    ZKR4_AUDIO_LOOPBACK_OFF = 0,
    ZKR4_AUDIO_LOOPBACK_ON = 1
};

enum ZKR4EncodedAudioMode : int32_t {};  // one bit

enum ZKR4EmbeddedAudioClock : int32_t {};  // one bit

enum ZKR4AudioSource : int32_t {
    ZKR4_AUDIO_SOURCE_EMBEDDED = 0,
    ZKR4_AUDIO_SOURCE_AES = 1,
    ZKR4_AUDIO_SOURCE_ANALOG = 2,
    ZKR4_AUDIO_SOURCE_HDMI = 3,
    ZKR4_AUDIO_SOURCE_INVALID = 4
};

enum ZKR4HDMIAudioChannels : int32_t {
    ZKR4_HDMIAudio2Channels = 0,
    ZKR4_HDMIAudio8Channels = 1
};

enum ZKR4AudioChannelPair : int32_t {
    ZKR4_AudioChannel1_2 = 0,
    ZKR4_AudioChannel3_4 = 1,
    ZKR4_AudioChannel5_6 = 2,
    ZKR4_AudioChannel7_8 = 3,
    ZKR4_AudioChannel9_10 = 4,
    ZKR4_AudioChannel11_12 = 5,
    ZKR4_AudioChannel13_14 = 6,
    ZKR4_AudioChannel15_16 = 7,
    ZKR4_AudioChannelPair_INVALID = 8
};

enum ZKR4Audio8ChannelSelect : int32_t {
    ZKR4_AudioChannel1_8 = 0,
    ZKR4_AudioChannel9_16 = 1
};

// 4-bit monitor-output select, 0-15.
enum ZKR4AudioMonitorSelect : int32_t {};

// ---------------------------------------------------------------------------
// Codes written unchanged into register fields or stored as settings; only
// their numbers matter.
// ---------------------------------------------------------------------------

enum ZKR4ColorCorrectionMode : int32_t {};
enum ZKR4ColorCorrectionHostAccessBank : int32_t {};
enum ZKR4LUTControlSelect : int32_t {};
enum ZKR4LutType : int32_t {};
enum ZKR4ColorSpaceMatrixType : int32_t { ZKR4_Rec709Matrix = 0, ZKR4_Rec601Matrix = 1 };
enum ZKR4RGBBlackRange : int32_t { ZKR4_RGBBLACKRANGE_FULL = 0, ZKR4_RGBBLACKRANGE_SMPTE = 1 };
enum ZKR4HDMIRange : int32_t {};
enum ZKR4HDMIColorSpace : int32_t {};
enum ZKR4WIVHDMIColorSpace : int32_t {};
enum ZKR4HDMIBitDepth : int32_t {};
enum ZKR4HDMIProtocol : int32_t {};
enum ZKR4HDMISampleStructure : int32_t {};
enum ZKR4HDMIOut3DMode : int32_t {};
enum ZKR4HDMIV2Mode : int32_t {};
enum ZKR4StereoCompressorOutputMode : int32_t {};
enum ZKR4Ch1VidProcMode : int32_t {};
enum ZKR4Ch2OutputMode : int32_t {};
enum ZKR4SplitMode : int32_t {};
enum ZKR4EveryFrameTaskMode : int32_t {};
enum ZKR4InputVideoSelect : int32_t {};
enum ZKR4OutputVideoSelect : int32_t {};
enum ZKR4SDITransportType : int32_t {};
enum ZKR4SDIInputFormatSelect : int32_t {};
enum ZKR4Stereo3DMode : int32_t {};
enum ZKR4ColorSpaceMode : int32_t {};
enum ZKR4RGBRangeMode : int32_t {};
enum ZKR4InputAudioSelect : int32_t {};
enum ZKR4AudioMapSelect : int32_t {};
enum ZKR4UpConvertMode : int32_t {};
enum ZKR4DownConvertMode : int32_t {};
enum ZKR4IsoConvertMode : int32_t {};
enum ZKR4AnalogType : int32_t {};
enum ZKR4AnalogBlackLevel : int32_t {};
enum ZKR4GammaType : int32_t {};
enum ZKR4PauseModeType : int32_t {};
enum ZKR4PulldownPatternType : int32_t {
    ZKR4_Pulldown2323 = 0, ZKR4_Pulldown2332 = 1, ZKR4_Pulldown2224 = 2
};
enum ZKR4ColorSpaceType : int32_t {
    ZKR4_ColorSpaceTypeAuto = 0, ZKR4_ColorSpaceTypeRec601 = 1, ZKR4_ColorSpaceTypeRec709 = 2
};
enum ZKR4RGB10Range : int32_t {};
enum ZKR4VideoLimiting : int32_t {};
enum ZKR4DSKForegroundMode : int32_t {};
enum ZKR4DSKAudioMode : int32_t {};
enum ZKR4TimecodeBurnInModeType : int32_t {};
enum ZKR4PanMode : int32_t {};
enum ZKR4FrameBufferMode : int32_t {};
enum ZKR4FrameBufferQuality : int32_t {};
enum ZKR4EncodeAsPSF : int32_t {};
enum ZKR4VideoFrameBufferOrientation : int32_t {};
enum ZKR4QuarterSizeExpandMode : int32_t {};
enum ZKR4RefVoltage : int32_t {};
enum ZKR4VANCDataShiftMode : int32_t {};
enum ZKR4FrameSyncSelect : int32_t {};
enum ZKR4WvOutputSelect : int32_t {};
enum ZKR4QvVideoADCMode : int32_t {};
enum ZKR4LSVideoADCMode : int32_t {};
enum ZKR4VideoDACMode : int32_t {};
enum ZKR4WIVVideoDACMode : int32_t {};
enum ZKR4RelayState : int32_t {};
enum ZKR4Halvo1ReferenceSelect : int32_t {};
enum ZKR4Halvo1FreezeOutput : int32_t {};
enum ZKR4Halvo1AudioLevel : int32_t {};
enum ZKR4Halvo1OutputTone : int32_t {};
enum ZKR4Halvo1AudioTone : int32_t {};
enum ZKR4AudioChannelMapping : int32_t {};
enum ZKR4AFDInsertMode : int32_t {};
enum ZKR4AFDInsertAspectRatio : int32_t {};
enum ZKR4AFDInsertCode : int32_t {};
enum ZKR4DeviceInitialized : int32_t {};
enum ZKR4_RP188Mode : int32_t {};
enum ZKR4_RS422_PARITY : int32_t {};
enum ZKR4_RS422_BAUD_RATE : int32_t {};
enum ZKR4_GlobalAudioPlaybackMode : int32_t {};

#endif // ZKR4ENUMS_H
