// Pictures on a device output through the model (generated test patterns and
// graphics kept in the settings store) and the user's colour tables.
#include <cmath>
#include <cstdio>
#include <vector>

#include "virtualregistermodel.h"
#include "vrmodelinternal.h"
#include "zkr4devicefeatures.h"
#include "zkr4testpatterngen.h"
#include "zkr4utils.h"
#include "zkr4utils_lines.h"

namespace {

const int kLUTEntries = 1025;
const int kLUTDataBytes = kLUTEntries * int(sizeof(double));  // 8200
// 4096 x 2160 pixels at four bytes each, 35,389,440 bytes. It caps both the stored picture and the
// display frame, which bounds the two buffers DisplayGraphicFile allocates.
const uint32_t kMaxPictureBytes = 4096u * 2160u * 4u;

// Both ends count: 80 and 109 are in, 79 and 110 are out. The result decides the fixed frame
// numbers in DisplayTestPatternBuffer and the extra LUT banks in UploadTables.
bool IsQuadFormat(ZKR4VideoFormat format) { return format >= 80 && format <= 109; }

}  // namespace

// --- Pictures on output ------------------------------------------------------------------

bool VirtualRegisterModel::DisplayTestPattern(ZKR4Channel channel, int pattern, ZKR4FrameBufferFormat format) {
    if (!BoardOpened()) return false;
    // Numbers from 16 up are not generated: the picture comes from the settings store, in its own
    // format, so the format argument has no effect on this path.
    if (pattern >= 16) return DisplayGraphicFile("Custom Test Pattern", channel);
    const ZKR4VideoFormat videoFormat = GetVideoFormat(true);
    const ZKR4RGB10Range range = GetRGB10Range(true);
    uint32_t width = 0, height = 0, rowBytes = 0;
    mCard->SetTestPatternFrameBufferFormat(format);
    mCard->GetPatternBufferSize(&width, &height, &rowBytes);
    VyxTestPatternGenEx generator;
    generator.setUseRGBSmpteRange(range == 1);
    std::vector<uint8_t> picture;
    generator.DrawTestPattern(VyxTestPatternSelectEx(pattern), width, height, format, picture);
    // Rows the generator packs tighter than the frame's pitch are padded, so the
    // download never reads past the picture.
    if (!picture.empty() && picture.size() < size_t(rowBytes) * height) picture.resize(size_t(rowBytes) * height, 0);
    // An empty picture is passed as null, which DisplayTestPatternBuffer turns down before it
    // changes any card state.
    return DisplayTestPatternBuffer(channel, picture.empty() ? nullptr : picture.data(), videoFormat, format, width,
                                    height, rowBytes);
}

bool VirtualRegisterModel::DisplayGraphicFile(const char* name, ZKR4Channel channel) {
    if (!BoardOpened() || name == nullptr) return false;
    // The name is a key prefix: "DSK Graphic File" reads "DSK Graphic File Width", "... Height",
    // "... Size" and "... Data". A missing size reads as 0 and ends in the size test below.
    const std::string base(name);
    const int32_t width = GetRegistryIntValue((base + " Width").c_str(), 0);
    const int32_t height = GetRegistryIntValue((base + " Height").c_str(), 0);
    const int32_t size = GetRegistryIntValue((base + " Size").c_str(), 0);
    const ZKR4VideoFormat videoFormat = GetVideoFormat(true);
    const uint32_t displayWidth = GetDisplayWidth(videoFormat);
    const uint32_t displayHeight = GetDisplayHeight(videoFormat);
    const uint64_t frameBytes = uint64_t(displayWidth) * displayHeight * 4;
    // The test for size < 1 comes first, so the cast to unsigned never sees a negative number. A
    // 1920 x 1080 display needs 8,294,400 bytes and passes; one above 4096 x 2160 pixels in area
    // does not.
    if (size < 1 || uint32_t(size) > kMaxPictureBytes || frameBytes < 1 || frameBytes > kMaxPictureBytes) return false;
    // The stored picture must hold the rows it claims: never read past its data.
    if (width < 0 || height < 0 || uint64_t(width) * uint64_t(height) * 4 > uint64_t(size)) return false;

    // Rounded up to whole 32-bit pixels so that the buffer holds every stored byte: a size of 10
    // gives 3 words, or 12 bytes.
    std::vector<uint32_t> stored((size_t(size) + 3) / 4);
    std::vector<uint32_t> frame(size_t(frameBytes / 4));
    if (!GetRegistryDataBuffer((base + " Data").c_str(), stored.data(), size, "")) return false;
    CopyRGBAImageToFrame(stored.data(), uint32_t(width), uint32_t(height), frame.data(), displayWidth, displayHeight);
    return DisplayTestPatternBuffer(channel, reinterpret_cast<uint8_t*>(frame.data()), videoFormat, ZKR4_FBF_RGBA,
                                    displayWidth, displayHeight, displayWidth * 4);
}

bool VirtualRegisterModel::DisplayDSKGraphicFile(ZKR4DSKMode mode) {
    if (!BoardOpened() || mode < 3 || mode > 5) return false;
    return DisplayGraphicFile("DSK Graphic File", ZKR4_CHANNEL2);
}

bool VirtualRegisterModel::DisplayTestPatternBuffer(ZKR4Channel channel, uint8_t* picture, ZKR4VideoFormat format,
                                                    ZKR4FrameBufferFormat fbFormat, uint32_t /*width*/,
                                                    uint32_t height, uint32_t rowBytes) {
    // Checked before the first card call, so a refused picture leaves the output as it was.
    if (!BoardOpened() || picture == nullptr) return false;
    // Holds when the device has more than one video output and the first SDI output's selection
    // reads 4. Channel 2 must then follow channel 1 to the new frame at the end.
    const bool mirrored = ZKR4DeviceGetNumVideoOutputs(mDeviceID) > 1 && GetSDIOutputSelect(ZKR4_CHANNEL1, true) == 4;

    mCard->SetMode(channel, ZKR4_MODE_DISPLAY, true);
    if (channel == ZKR4_CHANNEL1)
        for (ZKR4Channel c : {ZKR4_CHANNEL2, ZKR4_CHANNEL3, ZKR4_CHANNEL4}) mCard->SetMode(c, ZKR4_MODE_DISPLAY, true);

    ZKR4FrameGeometry geometry = ZKR4FrameGeometry(0);
    mCard->GetFrameGeometry(&geometry, ZKR4_CHANNEL1);
    // With a geometry made of four pictures all four channels must share one frame-buffer format,
    // so the format goes to each of them and not just to the caller's channel.
    if (geometry == ZKR4_FG_4x1920x1080 || geometry == ZKR4_FG_4x2048x1080) {
        for (ZKR4Channel c : {ZKR4_CHANNEL1, ZKR4_CHANNEL2, ZKR4_CHANNEL3, ZKR4_CHANNEL4})
            mCard->SetFrameBufferFormat(c, fbFormat, true);
    } else {
        mCard->SetFrameBufferFormat(channel, fbFormat, true);
    }
    // The first wait can end partway through the current frame; the second spans a full one. At
    // least one whole frame therefore passes between the format change and the download.
    mCard->WaitForOutputVerticalInterrupt(ZKR4_CHANNEL1);
    mCard->WaitForOutputVerticalInterrupt(ZKR4_CHANNEL1);
    mCard->SetTestPatternDMAEnable(true);

    uint32_t frame;
    if (mDeviceID == DEVICE_ID_PELM3GQUAD && IsQuadFormat(format)) {
        frame = channel == ZKR4_CHANNEL2 ? 4 : 3;
    } else {
        // The highest frames of the device, below any frame numbered above 18;
        // a device with fewer than three frames gets frame 0.
        const uint32_t count = ZKR4DeviceGetNumberFrameBuffers(mDeviceID, geometry, fbFormat);
        const uint32_t top = count == 0 ? 0 : std::min(count - 1, 18u);
        const uint32_t below = channel == ZKR4_CHANNEL2 ? 2 : 1;
        // With 8 frames top is 7, so channel 2 gets frame 5 and the other channels frame 6. With
        // 30 frames top stops at 18, giving 16 and 17. The comparison keeps the unsigned
        // subtraction from wrapping.
        frame = top >= below ? top - below : 0;
    }
    // The same frame number goes to host access here and to the output after the download, so the
    // picture written is the picture shown.
    mCard->SetPCIAccessFrame(channel, frame, true);
    mCard->SetChannel(channel);
    mCard->SetFrameBufferQuarterSizeMode(channel, ZKR4QuarterSizeExpandMode(0));
    mCard->SetTestPatternFrameBufferFormat(fbFormat);
    // Never more than the caller's picture holds, nor more than the frame takes.
    const uint64_t pictureBytes = uint64_t(rowBytes) * height;
    const uint32_t patternBytes = mCard->GetPatternBufferSize();
    // The minimum is taken in 64 bits and then rounded down to a multiple of four, since the
    // download takes 32-bit words: 4098 becomes 4096. A size of 0 skips the download and makes the
    // method return false.
    const uint32_t size = uint32_t(std::min<uint64_t>(pictureBytes, patternBytes)) & ~3u;
    const bool downloaded = size != 0 && mCard->DownloadTestPatternBuffer(reinterpret_cast<uint32_t*>(picture), size);
    mCard->SetOutputFrame(channel, frame);
    if (mirrored && channel == ZKR4_CHANNEL1) mCard->SetOutputFrame(ZKR4_CHANNEL2, frame);
    return downloaded;
}

// --- User LUT -------------------------------------------------------------------------------

bool VirtualRegisterModel::UploadTables(CZKR4ColorCorrection* cc, const LookUpTable& red, const LookUpTable& green,
                                        const LookUpTable& blue) {
    // The bank must be selected before the tables are written, because the write itself names no
    // bank. The correction object must not be null here; UploadUserLUT checks it.
    auto load = [&](int bank) {
        cc->SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(bank));
        cc->SetTablesToHardware(red.entries, green.entries, blue.entries);
    };
    for (int bank = 0; bank < 4; ++bank) load(bank);
    // LUTs 3 and 4 take the tables whenever the device has them, so that a
    // later switch to a 4K format finds all four quadrants alike.
    if (ZKR4DeviceGetNumLUTs(mDeviceID) >= 4 || IsQuadFormat(GetVideoFormat(true)))
        for (int bank = 4; bank < 8; ++bank) load(bank);
    // Banks 8 and 9 are written only when the device has both widgets; one of them is not enough.
    if (ZKR4DeviceCanDoWidget(mDeviceID, ZKR4WidgetID(60)) && ZKR4DeviceCanDoWidget(mDeviceID, ZKR4WidgetID(62)))
        for (int bank = 8; bank < 10; ++bank) load(bank);
    SetLUTType(ZKR4LutType(1));
    return true;
}

bool VirtualRegisterModel::UploadUserLUT(CZKR4ColorCorrection* colorCorrection) {
    // The user tables are loaded only while the device's gamma mode reads 0; in another mode the
    // hardware tables stay untouched.
    if (GetGammaMode(true) != 0) return false;
    if (colorCorrection == nullptr) colorCorrection = GetColorCorrection();
    const int32_t type = GetUserLUTType(false);
    const double gains[3] = {double(float(GetUserLUTGainRed(false))), double(float(GetUserLUTGainGreen(false))),
                             double(float(GetUserLUTGainBlue(false)))};
    const double offsets[3] = {double(GetUserLUTOffsetRed(false)), double(GetUserLUTOffsetGreen(false)),
                               double(GetUserLUTOffsetBlue(false))};
    std::unique_ptr<LookUpTable[]> tables(new LookUpTable[3]());
    auto linearVariable = [&] {
        for (int c = 0; c < 3; ++c) MakeLinearVariableLUT(tables[c], gains[c], offsets[c]);
    };
    switch (type) {
    case 0: linearVariable(); break;
    case 1:
        // The gain is stretched around 1, which stays neutral: 1.0 gives 1.0, 1.5 gives 5.0 and
        // 0.5 gives -3.0.
        for (int c = 0; c < 3; ++c) MakeFilmStreamToLinear10LUT(tables[c], (gains[c] - 1.0) * 8.0 + 1.0, offsets[c]);
        break;
    case 2:
        for (int c = 0; c < 3; ++c) MakeLinearLUT(tables[c]);
        break;
    case 3:
        for (int c = 0; c < 3; ++c) MakeSMPTEToFullRangeLUT(tables[c]);
        break;
    case 4:
        for (int c = 0; c < 3; ++c) MakeFullRangeToSMPTELUT(tables[c]);
        break;
    case 6: {
        static const char* const kKeys[3] = {"Custom LUT File Red Data", "Custom LUT File Green Data",
                                             "Custom LUT File Blue Data"};
        bool read = true;
        // The read stands to the left of && so that all three colours are read even after one has
        // failed. A single failure replaces the whole set with linear tables, so file data and
        // generated data never mix.
        for (int c = 0; c < 3; ++c) read = GetRegistryDataBuffer(kKeys[c], tables[c].entries, kLUTDataBytes, "") && read;
        if (!read) {
            std::printf("Fail to read LUT File data\n");
            linearVariable();
        }
        break;
    }
    // Type 5 and other unlisted types end here, before anything is sent to the hardware.
    default: return false;
    }
    // Still null when the caller passed none and GetColorCorrection gave none either.
    if (colorCorrection == nullptr) return false;
    return UploadTables(colorCorrection, tables[0], tables[1], tables[2]);
}
