#include "zkr4utils_names.h"

#include <iomanip>

#include "zkr4utils.h"

namespace {

struct NameRow {
    int32_t value;
    const char* name;
    const char* display;
};

template <size_t N>
std::string Lookup(const NameRow (&rows)[N], int32_t value, bool display) {
    for (const NameRow& r : rows)
        if (r.value == value) return display ? r.display : r.name;
    return std::string();
}

template <size_t N>
std::string Indexed(const char* const (&table)[N], int32_t value) {
    return (value >= 0 && size_t(value) < N) ? std::string(table[value]) : std::string();
}

const NameRow kChannelNames[] = {
    {0, "ZKR4_CHANNEL1", "Ch1"}, {1, "ZKR4_CHANNEL2", "Ch2"}, {2, "ZKR4_CHANNEL3", "Ch3"},
    {3, "ZKR4_CHANNEL4", "Ch4"}, {4, "ZKR4_CHANNEL5", "Ch5"}, {5, "ZKR4_CHANNEL6", "Ch6"},
    {6, "ZKR4_CHANNEL7", "Ch7"}, {7, "ZKR4_CHANNEL8", "Ch8"},
};

const NameRow kStandardNames[] = {
    {0, "ZKR4_STANDARD_1080", "1080i"}, {1, "ZKR4_STANDARD_720", "720p"}, {2, "ZKR4_STANDARD_525", "525i"},
    {3, "ZKR4_STANDARD_625", "625i"},   {4, "ZKR4_STANDARD_1080p", "1080p"}, {5, "ZKR4_STANDARD_2K", "2K"},
};

const char* const kFrameBufferFormatNames[] = {
    "ZKR4_FBF_10BIT_YCBCR",      "ZKR4_FBF_8BIT_YCBCR",   "ZKR4_FBF_ARGB",
    "ZKR4_FBF_RGBA",             "ZKR4_FBF_10BIT_RGB",    "ZKR4_FBF_8BIT_YCBCR_YUY2",
    "ZKR4_FBF_ABGR",             "ZKR4_FBF_10BIT_DPX",    "ZKR4_FBF_10BIT_YCBCR_DPX",
    "ZKR4_FBF_8BIT_DVCPRO",      "ZKR4_FBF_8BIT_QREZ",    "ZKR4_FBF_8BIT_HDV",
    "ZKR4_FBF_24BIT_RGB",        "ZKR4_FBF_24BIT_BGR",    "ZKR4_FBF_10BIT_YCBCRA",
    "ZKR4_FBF_10BIT_DPX_LITTLEENDIAN", "ZKR4_FBF_48BIT_RGB", "ZKR4_FBF_PRORES",
    "ZKR4_FBF_PRORES_DVCPRO",    "ZKR4_FBF_PRORES_HDV",   "ZKR4_FBF_10BIT_RGB_PACKED",
    "ZKR4_FBF_10BIT_ARGB",       "ZKR4_FBF_16BIT_ARGB",   "ZKR4_FBF_UNUSED_23",
    "ZKR4_FBF_10BIT_RAW_RGB",    "ZKR4_FBF_10BIT_RAW_YCBCR",
};

const char* const kFrameGeometryNames[] = {
    "ZKR4_FG_1920x1080", "ZKR4_FG_1280x720",  "ZKR4_FG_720x486",   "ZKR4_FG_720x576",    "ZKR4_FG_1920x1114",
    "ZKR4_FG_2048x1114", "ZKR4_FG_720x508",   "ZKR4_FG_720x598",   "ZKR4_FG_1920x1112",  "ZKR4_FG_1280x740",
    "ZKR4_FG_2048x1080", "ZKR4_FG_2048x1556", "ZKR4_FG_2048x1588", "ZKR4_FG_2048x1112",  "ZKR4_FG_720x514",
    "ZKR4_FG_720x612",   "ZKR4_FG_4x1920x1080", "ZKR4_FG_4x2048x1080",
};

const char* const kFrameRateNames[] = {
    "ZKR4_FRAMERATE_UNKNOWN", "ZKR4_FRAMERATE_6000", "ZKR4_FRAMERATE_5994", "ZKR4_FRAMERATE_3000",
    "ZKR4_FRAMERATE_2997",    "ZKR4_FRAMERATE_2500", "ZKR4_FRAMERATE_2400", "ZKR4_FRAMERATE_2398",
    "ZKR4_FRAMERATE_5000",    "ZKR4_FRAMERATE_4800", "ZKR4_FRAMERATE_4795", "ZKR4_FRAMERATE_12000",
    "ZKR4_FRAMERATE_11988",   "ZKR4_FRAMERATE_1500", "ZKR4_FRAMERATE_1498", "ZKR4_FRAMERATE_1900",
    "ZKR4_FRAMERATE_1898",    "ZKR4_FRAMERATE_1800", "ZKR4_FRAMERATE_1798",
};

#ifdef ZKR4_DIALVO
// Dialvo numbers inputs and outputs analog, HDMI, then SDI 1-8.
const NameRow kInputSourceNames[] = {
    {0, "ZKR4_INPUTSOURCE_ANALOG", "Analog"}, {1, "ZKR4_INPUTSOURCE_HDMI", "HDMI"},
    {2, "ZKR4_INPUTSOURCE_SDI1", "SDI1"},     {3, "ZKR4_INPUTSOURCE_SDI2", "SDI2"},
    {4, "ZKR4_INPUTSOURCE_SDI3", "SDI3"},     {5, "ZKR4_INPUTSOURCE_SDI4", "SDI4"},
    {6, "ZKR4_INPUTSOURCE_SDI5", "SDI5"},     {7, "ZKR4_INPUTSOURCE_SDI6", "SDI6"},
    {8, "ZKR4_INPUTSOURCE_SDI7", "SDI7"},     {9, "ZKR4_INPUTSOURCE_SDI8", "SDI8"},
};
const NameRow kOutputDestinationNames[] = {
    {0, "ZKR4_OUTPUTDESTINATION_ANALOG", "Analog"}, {1, "ZKR4_OUTPUTDESTINATION_HDMI", "HDMI"},
    {2, "ZKR4_OUTPUTDESTINATION_SDI1", "SDI 1"},    {3, "ZKR4_OUTPUTDESTINATION_SDI2", "SDI 2"},
    {4, "ZKR4_OUTPUTDESTINATION_SDI3", "SDI3"},     {5, "ZKR4_OUTPUTDESTINATION_SDI4", "SDI4"},
    {6, "ZKR4_OUTPUTDESTINATION_SDI5", "SDI5"},     {7, "ZKR4_OUTPUTDESTINATION_SDI6", "SDI6"},
    {8, "ZKR4_OUTPUTDESTINATION_SDI7", "SDI7"},     {9, "ZKR4_OUTPUTDESTINATION_SDI8", "SDI8"},
};
#else
const NameRow kInputSourceNames[] = {
    {0, "ZKR4_INPUTSOURCE_SDI1", "SDI1"},           {1, "ZKR4_INPUTSOURCE_ANALOG", "Analog"},
    {2, "ZKR4_INPUTSOURCE_SDI2", "SDI2"},           {3, "ZKR4_INPUTSOURCE_HDMI", "HDMI"},
    {4, "ZKR4_INPUTSOURCE_DUALLINK1", "SDI1 DL"},   {5, "ZKR4_INPUTSOURCE_DUALLINK2", "SDI2 DL"},
    {6, "ZKR4_INPUTSOURCE_SDI3", "SDI3"},           {7, "ZKR4_INPUTSOURCE_SDI4", "SDI4"},
    {8, "ZKR4_INPUTSOURCE_DUALLINK3", "SDI3 DL"},   {9, "ZKR4_INPUTSOURCE_DUALLINK4", "SDI4 DL"},
    {10, "ZKR4_INPUTSOURCE_SDI1_DS2", "SDI1 DS2"},  {11, "ZKR4_INPUTSOURCE_SDI2_DS2", "SDI2 DS2"},
    {12, "ZKR4_INPUTSOURCE_SDI3_DS2", "SDI3 DS2"},  {13, "ZKR4_INPUTSOURCE_SDI4_DS2", "SDI4 DS2"},
    {14, "ZKR4_INPUTSOURCE_SDI5", "SDI5"},          {15, "ZKR4_INPUTSOURCE_SDI6", "SDI6"},
    {16, "ZKR4_INPUTSOURCE_SDI7", "SDI7"},          {17, "ZKR4_INPUTSOURCE_SDI8", "SDI8"},
    {18, "ZKR4_INPUTSOURCE_SDI5_DS2", "SDI5 DS2"},  {19, "ZKR4_INPUTSOURCE_SDI6_DS2", "SDI6 DS2"},
    {20, "ZKR4_INPUTSOURCE_SDI7_DS2", "SDI7 DS2"},  {21, "ZKR4_INPUTSOURCE_SDI8_DS2", "SDI8 DS2"},
    {22, "ZKR4_INPUTSOURCE_DUALLINK5", "SDI5 DL"},  {23, "ZKR4_INPUTSOURCE_DUALLINK6", "SDI6 DL"},
    {24, "ZKR4_INPUTSOURCE_DUALLINK7", "SDI7 DL"},  {25, "ZKR4_INPUTSOURCE_DUALLINK8", "SDI8 DL"},
};
const NameRow kOutputDestinationNames[] = {
    {0, "ZKR4_OUTPUTDESTINATION_SDI1", "SDI 1"},         {1, "ZKR4_OUTPUTDESTINATION_ANALOG", "Analog"},
    {2, "ZKR4_OUTPUTDESTINATION_SDI2", "SDI 2"},         {3, "ZKR4_OUTPUTDESTINATION_HDMI", "HDMI"},
    {4, "ZKR4_OUTPUTDESTINATION_DUALLINK1", "SDI1 DL"},  {5, "ZKR4_OUTPUTDESTINATION_HDMI_14", "HDMI 1.4"},
    {6, "ZKR4_OUTPUTDESTINATION_DUALLINK2", "SDI2 DL"},  {7, "ZKR4_OUTPUTDESTINATION_SDI3", "SDI3"},
    {8, "ZKR4_OUTPUTDESTINATION_SDI4", "SDI4"},          {9, "ZKR4_OUTPUTDESTINATION_SDI5", "SDI5"},
    {10, "ZKR4_OUTPUTDESTINATION_SDI6", "SDI6"},         {11, "ZKR4_OUTPUTDESTINATION_SDI7", "SDI7"},
    {12, "ZKR4_OUTPUTDESTINATION_SDI8", "SDI8"},         {13, "ZKR4_OUTPUTDESTINATION_DUALLINK3", "SDI3 DL"},
    {14, "ZKR4_OUTPUTDESTINATION_DUALLINK4", "SDI4 DL"}, {15, "ZKR4_OUTPUTDESTINATION_DUALLINK5", "SDI5 DL"},
    {16, "ZKR4_OUTPUTDESTINATION_DUALLINK6", "SDI6 DL"}, {17, "ZKR4_OUTPUTDESTINATION_DUALLINK7", "SDI7 DL"},
    {18, "ZKR4_OUTPUTDESTINATION_DUALLINK8", "SDI8 DL"},
};
#endif

const NameRow kReferenceSourceNames[] = {
    {0, "ZKR4_REFERENCE_EXTERNAL", "Reference In"}, {1, "ZKR4_REFERENCE_INPUT1", "Input 1"},
    {2, "ZKR4_REFERENCE_INPUT2", "Input 2"},        {3, "ZKR4_REFERENCE_FREERUN", "Free Run"},
    {4, "ZKR4_REFERENCE_ANALOG_INPUT", "Analog In"}, {5, "ZKR4_REFERENCE_HDMI_INPUT", "HDMI In"},
    {6, "ZKR4_REFERENCE_INPUT3", "Input 3"},        {7, "ZKR4_REFERENCE_INPUT4", "Input 4"},
    {8, "ZKR4_REFERENCE_INPUT5", "Input 5"},        {9, "ZKR4_REFERENCE_INPUT6", "Input 6"},
    {10, "ZKR4_REFERENCE_INPUT7", "Input 7"},       {11, "ZKR4_REFERENCE_INPUT8", "Input 8"},
};

const NameRow kRegisterWriteModeNames[] = {
    {0, "ZKR4_REGWRITE_SYNCTOFIELD", "Sync To Field"},
    {1, "ZKR4_REGWRITE_SYNCTOFRAME", "Sync To Frame"},
    {2, "ZKR4_REGWRITE_IMMEDIATE", "Immediate"},
};

const NameRow kCrosspointNames[] = {
    {0, "ZKR4_XptBlack", "Black"},
    {1, "ZKR4_XptSDIIn1", "SDI In 1"},
    {2, "ZKR4_XptSDIIn2", "SDI In 2"},
    {4, "ZKR4_XptLUT1YUV", "LUT 1 YUV"},
    {5, "ZKR4_XptCSC1VidYUV", "CSC 1 Vid YUV"},
    {6, "ZKR4_XptConversionModule", "Conversion Module"},
    {7, "ZKR4_XptCompressionModule", "Compression Module"},
    {8, "ZKR4_XptFrameBuffer1YUV", "FB 1 YUV"},
    {9, "ZKR4_XptFrameSync1YUV", "FS 1 YUV"},
    {10, "ZKR4_XptFrameSync2YUV", "FS 2 YUV"},
    {11, "ZKR4_XptDuallinkOut", "DL Out"},
    {12, "ZKR4_XptAlphaOut", "Alpha Out"},
    {14, "ZKR4_XptCSC1KeyYUV", "CSC 1 Key YUV"},
    {15, "ZKR4_XptFrameBuffer2YUV", "FB 2 YUV"},
    {16, "ZKR4_XptCSC2VidYUV", "CSC 2 Vid YUV"},
    {17, "ZKR4_XptCSC2KeyYUV", "CSC 2 Key YUV"},
    {18, "ZKR4_XptMixerVidYUV", "Mixer Vid YUV"},
    {19, "ZKR4_XptMixerKeyYUV", "Mixer Key YUV"},
    {20, "ZKR4_XptWaterMarkerYUV", "Water Marker YUV"},
    {22, "ZKR4_XptAnalogIn", "Analog In"},
    {23, "ZKR4_XptHDMIIn", "HDMI In"},
    {24, "ZKR4_XptHalvo1SecondConverter", "Halvo 1 2nd Conv"},
    {25, "ZKR4_XptHalvo1ProcAmp", "Halvo 1 ProcAmp"},
    {26, "ZKR4_XptWaterMarker2YUV", "Water Marker 2 YUV"},
    {28, "ZKR4_XptDuallinkOut2", "DL Out 2"},
    {29, "ZKR4_XptTestPatternYUV", "Test Pattern YUV"},
    {30, "ZKR4_XptSDIIn1DS2", "SDI In 1 DS2"},
    {31, "ZKR4_XptSDIIn2DS2", "SDI In 2 DS2"},
    {32, "ZKR4_XptMixer2VidYUV", "Mixer 2 Vid YUV"},
    {33, "ZKR4_XptMixer2KeyYUV", "Mixer 2 Key YUV"},
    {34, "ZKR4_XptDCIMixerVidYUV", "DCI Mixer Vid YUV"},
    {35, "ZKR4_XptStereoCompressorOut", "Stereo Compressor Out"},
    {36, "ZKR4_XptFrameBuffer3YUV", "FB 3 YUV"},
    {37, "ZKR4_XptFrameBuffer4YUV", "FB 4 YUV"},
    {38, "ZKR4_XptDuallinkOutDS2", "DL Out DS2"},
    {39, "ZKR4_XptDuallinkOut2DS2", "DL Out 2 DS2"},
    {44, "ZKR4_XptCSC5VidYUV", "CSC 5 Vid YUV"},
    {45, "ZKR4_XptCSC5KeyYUV", "CSC 5 Key YUV"},
    {48, "ZKR4_XptSDIIn3", "SDI In 3"},
    {49, "ZKR4_XptSDIIn4", "SDI In 4"},
    {50, "ZKR4_XptSDIIn3DS2", "SDI In 3 DS2"},
    {51, "ZKR4_XptSDIIn4DS2", "SDI In 4 DS2"},
    {54, "ZKR4_XptDuallinkOut3", "DL Out 3"},
    {55, "ZKR4_XptDuallinkOut3DS2", "DL Out 3 DS2"},
    {56, "ZKR4_XptDuallinkOut4", "DL Out 4"},
    {57, "ZKR4_XptDuallinkOut4DS2", "DL Out 4 DS2"},
    {58, "ZKR4_XptCSC3VidYUV", "CSC 3 Vid YUV"},
    {59, "ZKR4_XptCSC3KeyYUV", "CSC 3 Key YUV"},
    {60, "ZKR4_XptCSC4VidYUV", "CSC 4 Vid YUV"},
    {61, "ZKR4_XptCSC4KeyYUV", "CSC 4 Key YUV"},
    {62, "ZKR4_XptDuallinkOut5", "DL Out 5"},
    {63, "ZKR4_XptDuallinkOut5DS2", "DL Out 5 DS2"},
    {65, "ZKR4_XptHDMIInQ2", "HDMI In Q2"},
    {66, "ZKR4_XptHDMIInQ3", "HDMI In Q3"},
    {67, "ZKR4_XptHDMIInQ4", "HDMI In Q4"},
    {68, "ZKR4_Xpt4KDownConverterOut", "4K DownConverter Out"},
    {69, "ZKR4_XptSDIIn5", "SDI In 5"},
    {70, "ZKR4_XptSDIIn6", "SDI In 6"},
    {71, "ZKR4_XptSDIIn5DS2", "SDI In 5 DS2"},
    {72, "ZKR4_XptSDIIn6DS2", "SDI In 6 DS2"},
    {73, "ZKR4_XptSDIIn7", "SDI In 7"},
    {74, "ZKR4_XptSDIIn8", "SDI In 8"},
    {75, "ZKR4_XptSDIIn7DS2", "SDI In 7 DS2"},
    {76, "ZKR4_XptSDIIn8DS2", "SDI In 8 DS2"},
    {81, "ZKR4_XptFrameBuffer5YUV", "FB 5 YUV"},
    {82, "ZKR4_XptFrameBuffer6YUV", "FB 6 YUV"},
    {83, "ZKR4_XptFrameBuffer7YUV", "FB 7 YUV"},
    {84, "ZKR4_XptFrameBuffer8YUV", "FB 8 YUV"},
    {85, "ZKR4_XptMixer3VidYUV", "Mixer 3 Vid YUV"},
    {86, "ZKR4_XptMixer3KeyYUV", "Mixer 3 Key YUV"},
    {87, "ZKR4_XptMixer4VidYUV", "Mixer 4 Vid YUV"},
    {88, "ZKR4_XptMixer4KeyYUV", "Mixer 4 Key YUV"},
    {89, "ZKR4_XptCSC6VidYUV", "CSC 6 Vid YUV"},
    {90, "ZKR4_XptCSC6KeyYUV", "CSC 6 Key YUV"},
    {91, "ZKR4_XptCSC7VidYUV", "CSC 7 Vid YUV"},
    {92, "ZKR4_XptCSC7KeyYUV", "CSC 7 Key YUV"},
    {93, "ZKR4_XptCSC8VidYUV", "CSC 8 Vid YUV"},
    {94, "ZKR4_XptCSC8KeyYUV", "CSC 8 Key YUV"},
    {98, "ZKR4_XptDuallinkOut6", "DL Out 6"},
    {99, "ZKR4_XptDuallinkOut6DS2", "DL Out 6 DS2"},
    {100, "ZKR4_XptDuallinkOut7", "DL Out 7"},
    {101, "ZKR4_XptDuallinkOut7DS2", "DL Out 7 DS2"},
    {102, "ZKR4_XptDuallinkOut8", "DL Out 8"},
    {103, "ZKR4_XptDuallinkOut8DS2", "DL Out 8 DS2"},
    {104, "ZKR4_Xpt425Mux1AYUV", "425Mux1AYUV"},
    {105, "ZKR4_Xpt425Mux1BYUV", "425Mux1BYUV"},
    {106, "ZKR4_Xpt425Mux2AYUV", "425Mux2AYUV"},
    {107, "ZKR4_Xpt425Mux2BYUV", "425Mux2BYUV"},
    {108, "ZKR4_Xpt425Mux3AYUV", "425Mux3AYUV"},
    {109, "ZKR4_Xpt425Mux3BYUV", "425Mux3BYUV"},
    {110, "ZKR4_Xpt425Mux4AYUV", "425Mux4AYUV"},
    {111, "ZKR4_Xpt425Mux4BYUV", "425Mux4BYUV"},
    {112, "ZKR4_XptFrameBuffer1_425YUV", "425FB 1 YUV"},
    {113, "ZKR4_XptFrameBuffer2_425YUV", "425FB 2 YUV"},
    {114, "ZKR4_XptFrameBuffer3_425YUV", "425FB 3 YUV"},
    {115, "ZKR4_XptFrameBuffer4_425YUV", "425FB 4 YUV"},
    {116, "ZKR4_XptFrameBuffer5_425YUV", "425FB 5 YUV"},
    {117, "ZKR4_XptFrameBuffer6_425YUV", "425FB 6 YUV"},
    {118, "ZKR4_XptFrameBuffer7_425YUV", "425FB 7 YUV"},
    {119, "ZKR4_XptFrameBuffer8_425YUV", "425FB 8 YUV"},
    {131, "ZKR4_XptDuallinkIn", "DL In"},
    {132, "ZKR4_XptLUT1RGB", "LUT 1 RGB"},
    {133, "ZKR4_XptCSC1VidRGB", "CSC 1 Vid RGB"},
    {136, "ZKR4_XptFrameBuffer1RGB", "FB 1 RGB"},
    {137, "ZKR4_XptFrameSync1RGB", "FS 1 RGB"},
    {138, "ZKR4_XptFrameSync2RGB", "FS 2 RGB"},
    {141, "ZKR4_XptLUT2RGB", "LUT 2 RGB"},
    {143, "ZKR4_XptFrameBuffer2RGB", "FB 2 RGB"},
    {144, "ZKR4_XptCSC2VidRGB", "CSC 2 Vid RGB"},
    {148, "ZKR4_XptWaterMarkerRGB", "Water Marker RGB"},
    {149, "ZKR4_XptIICTRGB", "IICT RGB"},
    {151, "ZKR4_XptHDMIInRGB", "HDMI In RGB"},
    {154, "ZKR4_XptWaterMarker2RGB", "Water Marker 2 RGB"},
    {155, "ZKR4_XptIICT2RGB", "IICT 2 RGB"},
    {162, "ZKR4_XptDCIMixerVidRGB", "DCI Mixer Vid RGB"},
    {164, "ZKR4_XptFrameBuffer3RGB", "FB 3 RGB"},
    {165, "ZKR4_XptFrameBuffer4RGB", "FB 4 RGB"},
    {168, "ZKR4_XptDuallinkIn2", "DL In 2"},
    {169, "ZKR4_XptLUT3Out", "LUT 3 Out"},
    {170, "ZKR4_XptLUT4Out", "LUT 4 Out"},
    {171, "ZKR4_XptLUT5Out", "LUT 5 Out"},
    {172, "ZKR4_XptCSC5VidRGB", "CSC 5 Vid RGB"},
    {180, "ZKR4_XptDuallinkIn3", "DL In 3"},
    {181, "ZKR4_XptDuallinkIn4", "DL In 4"},
    {186, "ZKR4_XptCSC3VidRGB", "CSC 3 Vid RGB"},
    {188, "ZKR4_XptCSC4VidRGB", "CSC 4 Vid RGB"},
    {193, "ZKR4_XptHDMIInQ2RGB", "HDMI In Q2 RGB"},
    {194, "ZKR4_XptHDMIInQ3RGB", "HDMI In Q3 RGB"},
    {195, "ZKR4_XptHDMIInQ4RGB", "HDMI In Q4 RGB"},
    {196, "ZKR4_Xpt4KDownConverterOutRGB", "4K DownConverter Out RGB"},
    {205, "ZKR4_XptDuallinkIn5", "DL In 5"},
    {206, "ZKR4_XptDuallinkIn6", "DL In 6"},
    {207, "ZKR4_XptDuallinkIn7", "DL In 7"},
    {208, "ZKR4_XptDuallinkIn8", "DL In 8"},
    {209, "ZKR4_XptFrameBuffer5RGB", "FB 5 RGB"},
    {210, "ZKR4_XptFrameBuffer6RGB", "FB 6 RGB"},
    {211, "ZKR4_XptFrameBuffer7RGB", "FB 7 RGB"},
    {212, "ZKR4_XptFrameBuffer8RGB", "FB 8 RGB"},
    {217, "ZKR4_XptCSC6VidRGB", "CSC 6 Vid RGB"},
    {219, "ZKR4_XptCSC7VidRGB", "CSC 7 Vid RGB"},
    {221, "ZKR4_XptCSC8VidRGB", "CSC 8 Vid RGB"},
    {223, "ZKR4_XptLUT6Out", "LUT 6 Out"},
    {224, "ZKR4_XptLUT7Out", "LUT 7 Out"},
    {225, "ZKR4_XptLUT8Out", "LUT 8 Out"},
    {232, "ZKR4_Xpt425Mux1ARGB", "425Mux1ARGB"},
    {233, "ZKR4_Xpt425Mux1BRGB", "425Mux1BRGB"},
    {234, "ZKR4_Xpt425Mux2ARGB", "425Mux2ARGB"},
    {235, "ZKR4_Xpt425Mux2BRGB", "425Mux2BRGB"},
    {236, "ZKR4_Xpt425Mux3ARGB", "425Mux3ARGB"},
    {237, "ZKR4_Xpt425Mux3BRGB", "425Mux3BRGB"},
    {238, "ZKR4_Xpt425Mux4ARGB", "425Mux4ARGB"},
    {239, "ZKR4_Xpt425Mux4BRGB", "425Mux4BRGB"},
    {240, "ZKR4_XptFrameBuffer1_425RGB", "425FB 1 RGB"},
    {241, "ZKR4_XptFrameBuffer2_425RGB", "425FB 2 RGB"},
    {242, "ZKR4_XptFrameBuffer3_425RGB", "425FB 3 RGB"},
    {243, "ZKR4_XptFrameBuffer4_425RGB", "425FB 4 RGB"},
    {244, "ZKR4_XptFrameBuffer5_425RGB", "425FB 5 RGB"},
    {245, "ZKR4_XptFrameBuffer6_425RGB", "425FB 6 RGB"},
    {246, "ZKR4_XptFrameBuffer7_425RGB", "425FB 7 RGB"},
    {247, "ZKR4_XptFrameBuffer8_425RGB", "425FB 8 RGB"},
    {255, "ZKR4_XptRuntimeCalc", "Runtime Calc"},
};
const char* const sInterruptEnumStrings[42] = {
    "eOutput1",
    "eInterruptMask",
    "eInput1",
    "eInput2",
    "eAudio",
    "eAudioInWrap",
    "eAudioOutWrap",
    "eDMA1",
    "eDMA2",
    "eDMA3",
    "eDMA4",
    "eChangeEvent",
    "eGetIntCount",
    "eWrapRate",
    "eUart1Tx",
    "eUart1Rx",
    "eAuxVerticalInterrupt",
    "ePushButtonChange",
    "eLowPower",
    "eDisplayFIFO",
    "eSATAChange",
    "eTemp1High",
    "eTemp2High",
    "ePowerButtonChange",
    "eInput3",
    "eInput4",
    "eUart2Tx",
    "eUart2Rx",
    "eHDMIRxV2HotplugDetect",
    "eInput5",
    "eInput6",
    "eInput7",
    "eInput8",
    "eInterruptMask2",
    "eOutput2",
    "eOutput3",
    "eOutput4",
    "eOutput5",
    "eOutput6",
    "eOutput7",
    "eOutput8",
    "<invalid>",
};
const char* ZKR4InterruptEnumStrings(_INTERRUPT_ENUMS_ kind) {
    return (kind >= 0 && kind < 42) ? sInterruptEnumStrings[kind] : nullptr;
}

}  // namespace

const char* const ZKR4VideoFormatStrings[ZKR4_VIDEO_FORMAT_STRING_COUNT] = {
    "",  // 0
    "1080i 50.00",  // 1
    "1080i 59.94",  // 2
    "1080i 60.00",  // 3
    "720p 59.94",  // 4
    "720p 60.00",  // 5
    "1080psf 23.98",  // 6
    "1080psf 24.00",  // 7
    "1080p 29.97",  // 8
    "1080p 30.00",  // 9
    "1080p 25.00",  // 10
    "1080p 23.98",  // 11
    "1080p 24.00",  // 12
    "1080p 2K 23.98",  // 13
    "1080p 2K 24.00",  // 14
    "1080psf 2K 23.98",  // 15
    "1080psf 2K 24.00",  // 16
    "720p 50",  // 17
    "1080p 50.00b",  // 18
    "1080p 59.94b",  // 19
    "1080p 60.00b",  // 20
    "720p 23.98",  // 21
    "720p 25.00",  // 22
    "1080p 50.00a",  // 23
    "1080p 59.94a",  // 24
    "1080p 60.00a",  // 25
    "1080p 2K 25",  // 26
    "1080psf 2K 25",  // 27
    "1080psf 25",  // 28
    "1080psf 29.97",  // 29
    "1080psf 30",  // 30
    "",  // 31
    "525 59.94",  // 32
    "625 50.00",  // 33
    "525 23.98",  // 34
    "525 24.00",  // 35
    "525psf 29.97",  // 36
    "625psf 25",  // 37
    "",  // 38
    "",  // 39
    "",  // 40
    "",  // 41
    "",  // 42
    "",  // 43
    "",  // 44
    "",  // 45
    "",  // 46
    "",  // 47
    "",  // 48
    "",  // 49
    "",  // 50
    "",  // 51
    "",  // 52
    "",  // 53
    "",  // 54
    "",  // 55
    "",  // 56
    "",  // 57
    "",  // 58
    "",  // 59
    "",  // 60
    "",  // 61
    "",  // 62
    "",  // 63
    "1556psf 2K 14.98",  // 64
    "1556psf 2K 15.00",  // 65
    "1556psf 2K 23.98",  // 66
    "1556psf 2K 24.00",  // 67
    "1556psf 2K 25.00",  // 68
    "",  // 69
    "",  // 70
    "",  // 71
    "",  // 72
    "",  // 73
    "",  // 74
    "",  // 75
    "",  // 76
    "",  // 77
    "",  // 78
    "",  // 79
    "4x1920x1080psf 23.98",  // 80
    "4x1920x1080psf 24.00",  // 81
    "4x1920x1080psf 25.00",  // 82
    "4x1920x1080p 23.98",  // 83
    "4x1920x1080p 24.00",  // 84
    "4x1920x1080p 25.00",  // 85
    "4x2048x1080psf 23.98",  // 86
    "4x2048x1080psf 24.00",  // 87
    "4x2048x1080psf 25.00",  // 88
    "4x2048x1080p 23.98",  // 89
    "4x2048x1080p 24.00",  // 90
    "4x2048x1080p 25.00",  // 91
    "4x1920x1080p 29.97",  // 92
    "4x1920x1080p 30.00",  // 93
    "4x1920x1080psf 29.97",  // 94
    "4x1920x1080psf 30.00",  // 95
    "4x2048x1080p 29.97",  // 96
    "4x2048x1080p 30.00",  // 97
    "4x2048x1080psf 29.97",  // 98
    "4x2048x1080psf 30.00",  // 99
    "4x1920x1080p 50.00",  // 100
    "4x1920x1080p 59.94",  // 101
    "4x1920x1080p 60.00",  // 102
    "4x2048x1080p 50.00",  // 103
    "4x2048x1080p 59.94",  // 104
    "4x2048x1080p 60.00",  // 105
    "4x2048x1080p 47.95",  // 106
    "4x2048x1080p 48.00",  // 107
    "4x2048x1080p 119.88",  // 108
    "4x2048x1080p 120.00",  // 109
    "2048x1080p 60.00a",  // 110
    "2048x1080p 59.94a",  // 111
    "2048x1080p 29.97",  // 112
    "2048x1080p 30.00",  // 113
    "2048x1080p 50.00a",  // 114
    "2048x1080p 47.95a",  // 115
    "2048x1080p 48.00a",  // 116
};
const char* const frameBufferFormats[ZKR4_FRAME_BUFFER_FORMAT_STRING_COUNT] = {
    "10 Bit YCbCr",
    "8 Bit YCbCr - UYVY",
    "8 Bit ARGB",
    "8 Bit RGBA",
    "10 Bit RGB",
    "8 Bit YCbCr - YUY2",
    "8 Bit ABGR",
    "10 Bit RGB - DPX compatible",
    "10 Bit YCbCr - DPX compatible",
    "8 Bit DVCPro YCbCr - UYVY",
    "8 Bit QRez YCbCr - UYVY",
    "8 Bit HDV YCbCr - UYVY",
    "8 Bit RGB",
    "8 Bit BGR",
    "10 Bit YCbCrA",
    "10 Bit RGB - DPX Little Endian",
    "48 Bit RGB",
    "10 Bit YCbCr - Compressed",
    "10 Bit YCbCr DVCPro - Compressed",
    "10 Bit YCbCr HDV - Compressed",
    "10 Bit RGB Packed",
    "10 Bit ARGB",
    "16 Bit ARGB",
    "Unknown 23",
    "10 Bit Raw RGB",
    "10 Bit Raw YCbCr",
};

const char* const ZKR4FrameRateStrings[ZKR4_FRAME_RATE_STRING_COUNT] = {
    "Unknown", "60.00", "59.94", "30.00", "29.97", "25.00",  "24.00",  "23.98", "50.00", "48.00",
    "47.95",   "120.00", "119.88", "15.00", "14.98", "19.00", "18.98", "18.00", "17.98",
};

std::string ZKR4ChannelToString(ZKR4Channel channel, bool compact) { return Lookup(kChannelNames, channel, compact); }

std::string ZKR4StandardToString(ZKR4Standard standard, bool compact) {
    return Lookup(kStandardNames, standard, compact);
}

std::string ZKR4FrameBufferFormatToString(ZKR4FrameBufferFormat format, bool compact) {
    return compact ? Indexed(frameBufferFormats, format) : Indexed(kFrameBufferFormatNames, format);
}

std::string frameBufferFormatString(ZKR4FrameBufferFormat format) { return Indexed(frameBufferFormats, format); }

std::string ZKR4FrameGeometryToString(ZKR4FrameGeometry geometry, bool compact) {
    std::string name = Indexed(kFrameGeometryNames, geometry);
    if (compact && !name.empty()) name.erase(0, 8);  // "ZKR4_FG_"
    return name;
}

std::string ZKR4FrameRateToString(ZKR4FrameRate rate, bool compact) {
    return compact ? Indexed(ZKR4FrameRateStrings, rate) : Indexed(kFrameRateNames, rate);
}

std::string ZKR4InputSourceToString(ZKR4InputSource source, bool compact) {
    return Lookup(kInputSourceNames, source, compact);
}

std::string ZKR4OutputDestinationToString(ZKR4OutputDestination destination, bool compact) {
    return Lookup(kOutputDestinationNames, destination, compact);
}

std::string ZKR4ReferenceSourceToString(ZKR4ReferenceSource source, bool compact) {
    return Lookup(kReferenceSourceNames, source, compact);
}

std::string ZKR4RegisterWriteModeToString(ZKR4RegisterWriteMode mode, bool compact) {
    return Lookup(kRegisterWriteModeNames, mode, compact);
}

std::string ZKR4CrosspointIDToString(ZKR4CrosspointID id, bool compact) {
    return Lookup(kCrosspointNames, id, compact);
}

std::string ZKR4VideoFormatToString(ZKR4VideoFormat format) { return Indexed(ZKR4VideoFormatStrings, format); }

std::string ZKR4InterruptEnumToString(_INTERRUPT_ENUMS_ kind) {
    const char* s = ZKR4InterruptEnumStrings(kind);
    return s ? std::string(s) : std::string();
}

std::string ZKR4CrosspointToString(ZKR4Crosspoint crosspoint) {
    if (IsZKR4CrosspointInput(crosspoint))
        return "Capture " + std::to_string(GetIndexForZKR4CrosspointInput(crosspoint) + 1);
    return "Playout " + std::to_string(GetIndexForZKR4CrosspointChannel(crosspoint) + 1);
}

std::ostream& operator<<(std::ostream& out, const ZKR4FormatDescriptor& d) {
    return out << d.lineCount << " lines, " << d.pixelsPerLine << " pixels/line, " << d.wordsPerLine
               << " longwords/line, 1st video line=" << d.firstActiveLine;
}

std::ostream& operator<<(std::ostream& out, const RP188_STRUCT& reg) {
    out << "RP188 DBB=0x" << std::hex << std::setfill('0') << std::setw(8) << reg.DBB << ", HI=0x" << std::setw(8)
        << reg.High << ", LO=" << std::setw(8) << reg.Low << std::dec;
    return out;
}
