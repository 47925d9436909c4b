// Device model capability tables, in both SDK variants (Dialvo's copy answers
// the three oldest models like an unknown ID).
#include <gtest/gtest.h>

#include <cstdint>

#include "zkr4devicefeatures.h"
#include "zkr4testvariant.h"
#include "zkr4utils.h"

namespace {

// Includes the three oldest models, which one SDK variant answers like an unknown ID. A test that
// loops over this list may therefore only check what holds in both variants, or has to ask
// KnownInThisVariant first.
const ZKR4DeviceID kAllModels[] = {
    BOARD_ID_PELM3,        DEVICE_ID_FENWY1,   DEVICE_ID_WIV,      BOARD_ID_WIV_DVI,     BOARD_ID_WIV_T,
    DEVICE_ID_TULQEXPRESS, DEVICE_ID_FENWY22,  DEVICE_ID_PELM3G,   DEVICE_ID_FENWY3G,    DEVICE_ID_PELM3GQUAD,
    DEVICE_ID_WOV_PLUS,    DEVICE_ID_TULQXT,   DEVICE_ID_FENWY24,  DEVICE_ID_PLINQ,      DEVICE_ID_TULQ4K,
    DEVICE_ID_TULQ4KUFC,   DEVICE_ID_PELM4,    DEVICE_ID_PELM4UFC, DEVICE_ID_FENWY88,    DEVICE_ID_FENWY44,
};

// IDs without an entry in either variant, among them the not-found value and 0.
const ZKR4DeviceID kUnknownIDs[] = {DEVICE_ID_NOTFOUND, ZKR4DeviceID(0), ZKR4DeviceID(0x10518401),
                                    ZKR4DeviceID(0x12345678)};

// An ID without an entry is not simply answered with no or 0. It gets 2624 registers, 3 DMA
// engines, two video channels, and yes to capture, playback and PIO. A yes from one of these
// functions therefore does not show that the ID is known. The values are pinned one by one because
// callers may see them whenever a device is not recognised.
TEST(ZKR4DeviceFeatures, UnknownIDsGetTheOtherColumn) {
    for (ZKR4DeviceID id : kUnknownIDs) {
        // Adds the ID in hex to a failure message, since the checks in the loop look the same for
        // each ID.
        SCOPED_TRACE(testing::Message() << std::hex << uint32_t(id));
        EXPECT_FALSE(ZKR4DeviceIsSupported(id));
        EXPECT_EQ(ZKR4DeviceGetNumberFrameBuffers(id), 0u);
        EXPECT_EQ(ZKR4DeviceGetNumberRegisters(id), 2624u);
        // With 0 frame buffers the audio buffer numbers wrap below zero in unsigned 32-bit
        // arithmetic: 0 - 1 is 0xFFFFFFFF and 0 - 2 is 0xFFFFFFFE. They cannot be used as buffer
        // numbers.
        EXPECT_EQ(ZKR4DeviceGetAudioFrameBuffer(id), 0xFFFFFFFFu);
        EXPECT_EQ(ZKR4DeviceGetAudioFrameBuffer2(id), 0xFFFFFFFEu);
        EXPECT_EQ(ZKR4GetNumDMAEngines(id), 3u);
        EXPECT_EQ(ZKR4DeviceGetPingLED(id), 0x80000u);
        EXPECT_TRUE(ZKR4DeviceCanDoPIO(id));
        EXPECT_TRUE(ZKR4DeviceCanDoVideoProcessing(id));
        EXPECT_TRUE(ZKR4DeviceCanDoCapture(id));
        EXPECT_TRUE(ZKR4DeviceCanDoAudio6Channels(id));
        EXPECT_EQ(ZKR4DeviceGetNumReferenceVideoInputs(id), 1);
        EXPECT_EQ(ZKR4DeviceGetNumVideoChannels(id), 2u);
        EXPECT_EQ(ZKR4DeviceGetNumFrameStores(id), 2);
        EXPECT_EQ(ZKR4DeviceGetNumSerialPorts(id), 1);
        EXPECT_EQ(ZKR4DeviceGetUFCVersion(id), 1u);
        EXPECT_EQ(ZKR4DeviceGetLUTVersion(id), 1u);
        // The maximum of 0 channels stands next to a yes for six-channel audio above; the two
        // answers do not follow from each other for an unknown ID.
        EXPECT_EQ(ZKR4DeviceGetMaxAudioChannels(id), 0);
        EXPECT_EQ(ZKR4DeviceGetFrameBufferSize(id), 0u);
        EXPECT_FALSE(ZKR4DeviceIsDirectAddressable(id));
        EXPECT_FALSE(ZKR4DeviceCanChangeFrameBufferSize(id));
        EXPECT_TRUE(ZKR4DeviceCanDoPlayback(id));
        EXPECT_TRUE(ZKR4DeviceCanDoRP188(id));
        EXPECT_EQ(ZKR4DeviceGetMaxTransferCount(id), 0x1FFFFFu);
        // Questions about one particular format, source, widget or mode get a no, although capture
        // and playback in general get a yes.
        EXPECT_FALSE(ZKR4DeviceCanDoVideoFormat(id, ZKR4_FORMAT_1080i_5000));
        EXPECT_FALSE(ZKR4DeviceCanDoFrameBufferFormat(id, ZKR4_FBF_10BIT_YCBCR));
        EXPECT_FALSE(ZKR4DeviceCanDoInputSource(id, ZKR4_INPUTSOURCE_SDI1));
        EXPECT_FALSE(ZKR4DeviceCanDoWidget(id, ZKR4WidgetID(0)));
        EXPECT_FALSE(ZKR4DeviceCanDoDSKMode(id, ZKR4_DSKMODE_OFF));
        // The questions that take an index are pinned for the first index only. Audio, RS422 and
        // UART say yes there, 3G output and embedded LTC say no.
        EXPECT_TRUE(ZKR4DeviceCanDoAudioN(id, 0));
        EXPECT_TRUE(ZKR4DeviceCanDoRS422N(id, ZKR4_CHANNEL1));
        EXPECT_TRUE(ZKR4DeviceCanDoUARTN(id, 0));
        EXPECT_FALSE(ZKR4DeviceCanDo3GOut(id, 0));
        EXPECT_FALSE(ZKR4DeviceCanDoLTCEmbeddedN(id, 0));
        EXPECT_FALSE(ZKR4DeviceCanDoFormat(id, ZKR4_FRAMERATE_2500, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080));
        // The overloads that take a geometry and a pixel format must give the same answers as the
        // ones without, including the wrapped audio buffer numbers.
        EXPECT_EQ(ZKR4DeviceGetFrameBufferSize(id, ZKR4_FG_1920x1080, ZKR4_FBF_10BIT_YCBCR), 0u);
        EXPECT_EQ(ZKR4DeviceGetAudioFrameBuffer(id, ZKR4_FG_1920x1080, ZKR4_FBF_10BIT_YCBCR), 0xFFFFFFFFu);
        EXPECT_EQ(ZKR4DeviceGetAudioFrameBuffer2(id, ZKR4_FG_1920x1080, ZKR4_FBF_10BIT_YCBCR), 0xFFFFFFFEu);
    }
}

// The three models whose answers depend on the variant. Where the variant knows the model, its own
// row counts; otherwise the values for unknown IDs from the test above must come back, such as 0
// frame buffers and 2624 registers.
TEST(ZKR4DeviceFeatures, OldestModelsPerVariant) {
    for (ZKR4DeviceID id : {BOARD_ID_PELM3, BOARD_ID_WIV_DVI, BOARD_ID_WIV_T}) {
        SCOPED_TRACE(testing::Message() << std::hex << uint32_t(id));
        EXPECT_FALSE(ZKR4DeviceIsSupported(id));  // unsupported either way
        // Known models are directly addressable and unknown IDs are not, so this answer has to
        // match KnownInThisVariant exactly.
        EXPECT_EQ(ZKR4DeviceIsDirectAddressable(id), KnownInThisVariant(id));
        EXPECT_EQ(ZKR4DeviceGetNumberFrameBuffers(id), KnownInThisVariant(id) ? 32u : 0u);
        // Among the known models PELM3 has 237 registers and the two WIV boards have 235.
        EXPECT_EQ(ZKR4DeviceGetNumberRegisters(id), KnownInThisVariant(id) ? (id == BOARD_ID_PELM3 ? 237u : 235u) : 2624u);
        EXPECT_EQ(ZKR4DeviceCanDoFrameBufferFormat(id, ZKR4_FBF_ARGB), KnownInThisVariant(id));
    }
    // 32 MiB, that is 33554432 bytes, or 0 where the model is not known.
    EXPECT_EQ(ZKR4DeviceGetCh2Offset(BOARD_ID_PELM3), KnownInThisVariant(BOARD_ID_PELM3) ? 32u * 1048576u : 0u);
    EXPECT_EQ(ZKR4DeviceHasColorSpaceConverterOnChannel2(BOARD_ID_PELM3), KnownInThisVariant(BOARD_ID_PELM3));
}

// One row per model across a spread of functions, typed from the model tables.
struct ModelRow {
    // The rows are filled by position, so the order of the fields is also the order of the
    // columns. A new field needs a value at the same place in each row; several neighbours share a
    // type, so the compiler would accept swapped columns.
    ZKR4DeviceID id;
    bool supported, retail, thunderbolt, external, capture;
    uint32_t dmaEngines, registers;
    // Checked against both the number of video channels and the number of frame stores, which
    // agree for these models.
    uint32_t channels;
    uint16_t inputs, outputs, cscs, luts, mixers, audioStreams, maxAudio, serialPorts;
    // activeMiB is in MiB and is multiplied by 1048576 for the comparison. The product is 32 bits
    // wide: 888 gives 931135488, while 4096 would already wrap to 0.
    uint32_t frameBuffers, audioFrameBuffer, audioFrameBuffer2, activeMiB;
};

// The audio buffers sit at the end of the frame buffers. The first number is the frame buffer
// count less the audio streams, so FENWY88 has 111 - 8 = 103. The second is the count less 2, or
// 109 for the same model. With two streams both numbers are the same, as with PELM3G, where 56 - 2
// = 54.
const ModelRow kModelRows[] = {
    //                      sup    retail tbolt  ext    capt   dma reg  ch in out csc lut mix aud max ser  fb   afb  afb2 MiB
    {BOARD_ID_PELM3,        false, false, false, false, true,  4, 237, 2, 2, 2, 2, 2, 0, 1, 16, 1, 32, 31, 30, 0},
    {DEVICE_ID_FENWY1,      true,  false, false, false, true,  2, 151, 2, 1, 1, 0, 0, 0, 1, 16, 1, 32, 31, 30, 0},
    {DEVICE_ID_WIV,         true,  true,  false, false, true,  3, 235, 2, 1, 1, 2, 2, 0, 1, 8, 1, 32, 31, 30, 0},
    {BOARD_ID_WIV_DVI,      false, false, false, false, true,  3, 235, 2, 1, 1, 2, 2, 0, 1, 8, 1, 32, 31, 30, 0},
    {BOARD_ID_WIV_T,        false, false, false, false, true,  3, 235, 2, 1, 1, 2, 2, 0, 1, 8, 1, 32, 31, 30, 0},
    {DEVICE_ID_TULQEXPRESS, true,  true,  false, true,  true,  2, 235, 1, 1, 1, 0, 0, 0, 1, 8, 1, 16, 15, 14, 0},
    {DEVICE_ID_FENWY22,     true,  false, false, false, true,  3, 255, 2, 2, 2, 2, 0, 2, 2, 16, 2, 64, 62, 62, 0},
    {DEVICE_ID_PELM3G,      true,  true,  false, false, true,  2, 255, 2, 2, 2, 2, 2, 2, 2, 16, 1, 56, 54, 54, 0},
    {DEVICE_ID_FENWY3G,     true,  false, false, false, true,  2, 251, 2, 1, 1, 2, 0, 1, 1, 16, 1, 32, 31, 30, 0},
    {DEVICE_ID_PELM3GQUAD,  true,  true,  false, false, true,  2, 309, 4, 4, 4, 4, 4, 2, 4, 16, 1, 64, 60, 62, 512},
    {DEVICE_ID_WOV_PLUS,    true,  true,  false, false, true,  2, 239, 2, 1, 2, 1, 1, 1, 1, 8, 1, 16, 15, 14, 0},
    {DEVICE_ID_TULQXT,      true,  true,  true,  true,  true,  2, 255, 2, 2, 2, 2, 2, 1, 2, 16, 1, 24, 22, 22, 192},
    {DEVICE_ID_FENWY24,     true,  false, false, false, true,  2, 313, 4, 4, 4, 4, 4, 2, 4, 16, 2, 64, 60, 62, 512},
    {DEVICE_ID_PLINQ,       true,  true,  true,  true,  false, 2, 235, 1, 0, 1, 0, 0, 0, 1, 8, 0, 16, 15, 14, 0},
    {DEVICE_ID_TULQ4K,      true,  true,  true,  true,  true,  2, 511, 4, 4, 5, 5, 5, 2, 4, 16, 1, 111, 107, 109, 888},
    {DEVICE_ID_TULQ4KUFC,   true,  true,  true,  true,  true,  2, 375, 2, 2, 3, 3, 3, 2, 2, 16, 1, 111, 109, 109, 888},
    {DEVICE_ID_PELM4,       true,  true,  false, false, true,  2, 511, 4, 4, 4, 4, 4, 2, 4, 16, 1, 111, 107, 109, 888},
    {DEVICE_ID_PELM4UFC,    true,  true,  false, false, true,  2, 358, 2, 2, 2, 2, 2, 2, 2, 16, 1, 111, 109, 109, 888},
    {DEVICE_ID_FENWY88,     true,  false, false, false, true,  2, 511, 8, 8, 8, 8, 8, 4, 8, 16, 1, 111, 103, 109, 1024},
    {DEVICE_ID_FENWY44,     true,  false, false, false, true,  2, 511, 4, 4, 4, 4, 4, 2, 4, 16, 1, 111, 107, 109, 1024},
};

TEST(ZKR4DeviceFeatures, ModelRows) {
    for (const auto& r : kModelRows) {
        // The rows hold the answers of a known model. In a variant that lacks one of the oldest
        // models, the lookup falls back to the unknown values and its row would fail;
        // OldestModelsPerVariant covers that case.
        if (!KnownInThisVariant(r.id))
            continue;
        SCOPED_TRACE(testing::Message() << std::hex << uint32_t(r.id));
        EXPECT_EQ(ZKR4DeviceIsSupported(r.id), r.supported);
        EXPECT_EQ(ZKR4DeviceHasRetailSupport(r.id), r.retail);
        EXPECT_EQ(ZKR4DeviceCanDoThunderbolt(r.id), r.thunderbolt);
        EXPECT_EQ(ZKR4DeviceIsExternalToHost(r.id), r.external);
        EXPECT_EQ(ZKR4DeviceCanDoCapture(r.id), r.capture);
        EXPECT_EQ(ZKR4GetNumDMAEngines(r.id), r.dmaEngines);
        EXPECT_EQ(ZKR4DeviceGetNumberRegisters(r.id), r.registers);
        EXPECT_EQ(ZKR4DeviceGetNumVideoChannels(r.id), r.channels);
        // Uses the channels column again: a model has one frame store for each video channel.
        EXPECT_EQ(ZKR4DeviceGetNumFrameStores(r.id), r.channels);
        EXPECT_EQ(ZKR4DeviceGetNumVideoInputs(r.id), r.inputs);
        EXPECT_EQ(ZKR4DeviceGetNumVideoOutputs(r.id), r.outputs);
        EXPECT_EQ(ZKR4DeviceGetNumCSCs(r.id), r.cscs);
        EXPECT_EQ(ZKR4DeviceGetNumLUTs(r.id), r.luts);
        EXPECT_EQ(ZKR4DeviceGetNumMixers(r.id), r.mixers);
        EXPECT_EQ(ZKR4DeviceGetNumAudioStreams(r.id), r.audioStreams);
        EXPECT_EQ(ZKR4DeviceGetMaxAudioChannels(r.id), r.maxAudio);
        EXPECT_EQ(ZKR4DeviceGetNumSerialPorts(r.id), r.serialPorts);
        EXPECT_EQ(ZKR4DeviceGetNumberFrameBuffers(r.id), r.frameBuffers);
        EXPECT_EQ(ZKR4DeviceGetAudioFrameBuffer(r.id), r.audioFrameBuffer);
        EXPECT_EQ(ZKR4DeviceGetAudioFrameBuffer2(r.id), r.audioFrameBuffer2);
        // A 0 in the column means that the function must report 0 bytes, not that the check is
        // left out.
        EXPECT_EQ(ZKR4DeviceGetActiveMemorySize(r.id), r.activeMiB * 1048576u);
        // From here on the answers are the same for the known models and need no column. The
        // default frame buffer size is 8 MiB, 8 * 1048576 = 8388608 bytes.
        EXPECT_EQ(ZKR4DeviceGetFrameBufferSize(r.id), 8388608u);
        EXPECT_TRUE(ZKR4DeviceIsDirectAddressable(r.id));
        EXPECT_TRUE(ZKR4DeviceCanChangeFrameBufferSize(r.id));
        EXPECT_FALSE(ZKR4DeviceCanDoProRes(r.id));
        EXPECT_FALSE(ZKR4BoardCanDoProcAmp(r.id));
    }
}

// Rows the tables single out.
TEST(ZKR4DeviceFeatures, NotedRows) {
    // actual is worked out while the table is being built, so a row can join several questions
    // with && into one bool. A failure then only prints true or false, and what is needed to tell
    // which row it was.
    struct Case { const char* what; bool actual; bool expected; };
    // Rows about something a model lacks come in two forms: a plain question with false as the
    // expected value, or a comparison such as a count == 0 with true. The DAC row takes its
    // expected version from KnownInThisVariant, 1 or 0, because PELM3 is one of the models that
    // depend on the variant.
    const Case cases[] = {
        {"Fenwy22 has CSCs but no LUTs", ZKR4DeviceGetNumCSCs(DEVICE_ID_FENWY22) == 2 &&
                                             ZKR4DeviceGetNumLUTs(DEVICE_ID_FENWY22) == 0, true},
        {"Fenwy3G has no LUTs", ZKR4DeviceGetNumLUTs(DEVICE_ID_FENWY3G) == 0, true},
        {"audio 6 channels only TulqXT", ZKR4DeviceCanDoAudio6Channels(DEVICE_ID_TULQXT), true},
        {"audio 6 channels not Pelm4", ZKR4DeviceCanDoAudio6Channels(DEVICE_ID_PELM4), false},
        {"Tulq4KUfc AES out 16", ZKR4DeviceGetNumAESAudioOutputChannels(DEVICE_ID_TULQ4KUFC) == 16, true},
        {"Tulq4K AES out 0", ZKR4DeviceGetNumAESAudioOutputChannels(DEVICE_ID_TULQ4K) == 0, true},
        {"Tulq4K AES in 0", ZKR4DeviceGetNumAESAudioInputChannels(DEVICE_ID_TULQ4K) == 0, true},
        {"LTC on ref port: not Pelm3G", ZKR4DeviceCanDoLTCInOnRefPort(DEVICE_ID_PELM3G), false},
        {"LTC on ref port: not Pelm4Ufc", ZKR4DeviceCanDoLTCInOnRefPort(DEVICE_ID_PELM4UFC), false},
        {"LTC on ref port: Fenwy24", ZKR4DeviceCanDoLTCInOnRefPort(DEVICE_ID_FENWY24), true},
        {"LTC on ref port: Fenwy88", ZKR4DeviceCanDoLTCInOnRefPort(DEVICE_ID_FENWY88), true},
        {"TulqExpress external, not Thunderbolt", ZKR4DeviceIsExternalToHost(DEVICE_ID_TULQEXPRESS) &&
                                                      !ZKR4DeviceCanDoThunderbolt(DEVICE_ID_TULQEXPRESS), true},
        {"Plinq no inputs", ZKR4DeviceGetNumVideoInputs(DEVICE_ID_PLINQ) == 0, true},
        {"Plinq no reference input", ZKR4DeviceGetNumReferenceVideoInputs(DEVICE_ID_PLINQ) == 0, true},
        {"Pelm3G can disable UFC", ZKR4DeviceCanDisableUFC(DEVICE_ID_PELM3G), true},
        {"UFC version 2 on Tulq4KUfc", ZKR4DeviceGetUFCVersion(DEVICE_ID_TULQ4KUFC) == 2, true},
        {"UFC version 2 on Pelm4Ufc", ZKR4DeviceGetUFCVersion(DEVICE_ID_PELM4UFC) == 2, true},
        {"LUT version 2 on Fenwy88", ZKR4DeviceGetLUTVersion(DEVICE_ID_FENWY88) == 2, true},
        {"HDMI version 3 on Pelm4Ufc", ZKR4DeviceGetHDMIVersion(DEVICE_ID_PELM4UFC) == 3u &&
                                           ZKR4GetHDMIVersion(DEVICE_ID_PELM4UFC) == 3, true},
        {"DAC version 1 on Pelm3", ZKR4GetDACVersion(BOARD_ID_PELM3) == (KnownInThisVariant(BOARD_ID_PELM3) ? 1 : 0), true},
        {"SDI relays only Fenwy24", ZKR4DeviceHasSDIRelays(DEVICE_ID_FENWY24) &&
                                        !ZKR4DeviceHasSDIRelays(DEVICE_ID_FENWY88), true},
        {"programmable RS422 only Pelm4", ZKR4DeviceCanDoProgrammableRS422(DEVICE_ID_PELM4) &&
                                              !ZKR4DeviceCanDoProgrammableRS422(DEVICE_ID_PELM4UFC), true},
        {"4K quarter-size converters Tulq4K", ZKR4DeviceGetNum4kQuarterSizeConverters(DEVICE_ID_TULQ4K) == 1, true},
        {"Pelm4 output converter without input converter", ZKR4DeviceGetNumOutputConverters(DEVICE_ID_PELM4) == 1 &&
                                                               ZKR4DeviceGetNumInputConverters(DEVICE_ID_PELM4) == 0, true},
        {"frame syncs only Pelm3", ZKR4DeviceGetNumFrameSyncs(DEVICE_ID_PELM3G) == 0, true},
        {"SPIv3 on Fenwy44", ZKR4DeviceHasSPIv3(DEVICE_ID_FENWY44) && !ZKR4DeviceHasSPIv2(DEVICE_ID_FENWY44), true},
        {"SPI flash serial on Pelm3G", ZKR4DeviceHasSPIFlashSerial(DEVICE_ID_PELM3G), true},
        {"ping LED Fenwy22", ZKR4DeviceGetPingLED(DEVICE_ID_FENWY22) == 0x80000u, true},
        {"ping LED Pelm4", ZKR4DeviceGetPingLED(DEVICE_ID_PELM4) == 0x10000u, true},
        {"software frame size Pelm3G", ZKR4DeviceSoftwareCanChangeFrameBufferSize(DEVICE_ID_PELM3G), true},
        {"software frame size not Pelm3GQuad", ZKR4DeviceSoftwareCanChangeFrameBufferSize(DEVICE_ID_PELM3GQUAD), false},
        {"HDMI stereo out Pelm3GQuad", ZKR4DeviceCanDoHDMIOutStereo(DEVICE_ID_PELM3GQUAD), true},
        {"HDMI stereo out not Tulq4K", ZKR4DeviceCanDoHDMIOutStereo(DEVICE_ID_TULQ4K), false},
        {"DSK opacity not Fenwy88", ZKR4DeviceCanDoDSKOpacity(DEVICE_ID_FENWY88), false},
        {"colour correction not Fenwy22", ZKR4DeviceCanDoColorCorrection(DEVICE_ID_FENWY22), false},
        {"DVCPro HD Tulq4KUfc, not Tulq4K", ZKR4DeviceCanDoDVCProHD(DEVICE_ID_TULQ4KUFC) &&
                                                !ZKR4DeviceCanDoDVCProHD(DEVICE_ID_TULQ4K), true},
        {"HDV Plinq", ZKR4DeviceCanDoHDV(DEVICE_ID_PLINQ), true},
        {"stereo in Fenwy22", ZKR4DeviceCanDoStereoIn(DEVICE_ID_FENWY22), true},
        {"4K Fenwy24", ZKR4DeviceCanDo4KVideo(DEVICE_ID_FENWY24), true},
        {"4K not Tulq4KUfc", ZKR4DeviceCanDo4KVideo(DEVICE_ID_TULQ4KUFC), false},
        {"2K Pelm3GQuad", ZKR4DeviceCanDo2KVideo(DEVICE_ID_PELM3GQUAD), true},
        {"analog audio out channels TulqXT", ZKR4DeviceGetNumAnalogAudioOutputChannels(DEVICE_ID_TULQXT) == 8, true},
        {"HDMI audio out Plinq", ZKR4DeviceGetNumHDMIAudioOutputChannels(DEVICE_ID_PLINQ) == 8, true},
        {"embedded audio in Plinq", ZKR4DeviceGetNumEmbeddedAudioInputChannels(DEVICE_ID_PLINQ) == 0, true},
    };
    // The loop goes on after a mismatch, so one run lists each row that differs.
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Checks answers against each other instead of against typed numbers, so a change to one table
// that leaves a related one behind is noticed. No model is skipped, because these relations must
// also hold for the values that an unknown ID gets.
TEST(ZKR4DeviceFeatures, DerivedAnswersAgreeWithTheirRows) {
    for (ZKR4DeviceID id : kAllModels) {
        SCOPED_TRACE(testing::Message() << std::hex << uint32_t(id));
        // For PELM4 this is 111 - 4 = 107. For an ID answered as unknown it is 0 less its stream
        // count, which has to wrap to 0xFFFFFFFF, so the subtraction must stay unsigned and 32
        // bits wide.
        EXPECT_EQ(ZKR4DeviceGetAudioFrameBuffer(id),
                  ZKR4DeviceGetNumberFrameBuffers(id) - ZKR4DeviceGetNumAudioStreams(id));
        // A Thunderbolt model counts as external. TULQEXPRESS is the one model that is external
        // without Thunderbolt, so it is named here.
        EXPECT_EQ(ZKR4DeviceIsExternalToHost(id),
                  id == DEVICE_ID_TULQEXPRESS || ZKR4DeviceCanDoThunderbolt(id));
        // The yes or no answer must match the count: a model with at least one analog input can do
        // analog video in, and one with none cannot. The next check does the same for outputs.
        EXPECT_EQ(ZKR4DeviceCanDoAnalogVideoIn(id), ZKR4DeviceGetNumAnlgVideoInputs(id) > 0);
        EXPECT_EQ(ZKR4DeviceCanDoAnalogVideoOut(id), ZKR4DeviceGetNumAnlgVideoOutputs(id) > 0);
        // More than one mixer means that there is a second, and more than three that there is a
        // fourth. A model with exactly 2 mixers passes the first test and fails the second.
        EXPECT_EQ(ZKR4BoardCanDoMixer2(id), ZKR4DeviceGetNumMixers(id) > 1);
        EXPECT_EQ(ZKR4BoardCanDoMixer4(id), ZKR4DeviceGetNumMixers(id) > 3);
    }
    // The loop only shows that the answers agree, which they would also do if the counts were
    // wrong. These two checks tie them to real models: FENWY88 has 4 mixers, PELM4 has 2 and so no
    // third one.
    EXPECT_TRUE(ZKR4BoardCanDoMixer4(DEVICE_ID_FENWY88));
    EXPECT_FALSE(ZKR4BoardCanDoMixer3(DEVICE_ID_PELM4));
}

} // namespace
