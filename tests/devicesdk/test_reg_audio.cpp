// The audio systems on the simulated driver: the register writes of each
// operation per model, read-back of every field, and refusals of audio
// systems, channels and values outside the tables.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "simmodels.h"
#include "fieldwrites.h"
#include "simregs.h"
#include "zkr4devicefeatures.h"

namespace {

// Each row is one operation with its expected return and its expected register traffic. A refused
// operation carries an empty write list, so a setter that touches a register before it notices the
// bad argument fails the row even though it returns false.
struct WriteCase {
    const char* name;
    uint32_t model;
    // The card comes in as an argument because the table is static while the card belongs to the
    // fixture. The lambdas capture nothing, so a row can run on whichever card the test has
    // opened.
    std::function<bool(CZKR4Card&)> op;
    bool result;
    // Compared as a vector, so order and count matter as well as content. Values stand as they are
    // before shifting into the mask: analog level 3 under mask 0x60000000 is listed as 3, not as
    // 0x60000000.
    std::vector<simtest::FieldWrite> writes;  // register, value, mask
};

const ZKR4AudioSystem kAS1 = ZKR4_AUDIOSYSTEM_1, kAS2 = ZKR4_AUDIOSYSTEM_2, kAS3 = ZKR4_AUDIOSYSTEM_3,
                      kAS4 = ZKR4_AUDIOSYSTEM_4, kAS5 = ZKR4_AUDIOSYSTEM_5, kAS6 = ZKR4_AUDIOSYSTEM_6,
                      kAS7 = ZKR4_AUDIOSYSTEM_7, kAS8 = ZKR4_AUDIOSYSTEM_8, kNone = ZKR4_AUDIOSYSTEM_INVALID;
const uint32_t F22 = DEVICE_ID_FENWY22, F24 = DEVICE_ID_FENWY24, F88 = DEVICE_ID_FENWY88, P4 = DEVICE_ID_PELM4;
typedef CZKR4Card C;

// Built on the first call and returned by reference, so the rows stay valid for the whole run.
// Rows with several writes fix their order: 16 channels sets bit 20 alone, whereas 8 and 6
// channels first clear bit 20 and then set or clear bit 16. Swapping the two writes in the setter
// would fail the comparison.
const std::vector<WriteCase>& WriteCases() {
    // The longest row is SDI 7's audio on system 5. Source code 1 selects embedded audio, then
    // input index 6 is taken modulo 4, giving 2: bit 16 gets 0 and bit 23 gets 1. The embedded
    // clock in bit 22 follows last. On a model with two inputs, SDI 2's audio writes no bit 23 at
    // all, so that list is one entry shorter.
    static const std::vector<WriteCase> cases = {
        {"16 channels", F22, [](C& c) { return c.SetNumberAudioChannels(16, kAS1); }, true, {{24, 1, 0x100000}}},
        {"8 channels", F22, [](C& c) { return c.SetNumberAudioChannels(8, kAS2); }, true,
         {{240, 0, 0x100000}, {240, 1, 0x10000}}},
        {"6 channels", F22, [](C& c) { return c.SetNumberAudioChannels(6, kAS1); }, true,
         {{24, 0, 0x100000}, {24, 0, 0x10000}}},
        {"7 channels", F22, [](C& c) { return c.SetNumberAudioChannels(7, kAS1); }, false, {}},
        {"channels of none", F88, [](C& c) { return c.SetNumberAudioChannels(8, kNone); }, false, {}},
        {"channels of -1", F88, [](C& c) { return c.SetNumberAudioChannels(8, ZKR4AudioSystem(-1)); }, false, {}},
        {"rate", F88, [](C& c) { return c.SetAudioRate(ZKR4_AUDIO_96K, kAS8); }, true, {{452, 1, 0x40000}}},
        {"rate of none", F88, [](C& c) { return c.SetAudioRate(ZKR4_AUDIO_96K, kNone); }, false, {}},
        {"rate, channel form", F22, [](C& c) { return c.SetAudioRate(ZKR4_AUDIO_96K, ZKR4_CHANNEL2); }, true,
         {{240, 1, 0x40000}}},
        {"rate, channel 9", F22, [](C& c) { return c.SetAudioRate(ZKR4_AUDIO_96K, ZKR4Channel(8)); }, false, {}},
        {"encoded", F24, [](C& c) { return c.SetEncodedAudioMode(ZKR4EncodedAudioMode(1), kAS3); }, true,
         {{278, 1, 0x80000}}},
        {"loop-back on", P4, [](C& c) { return c.SetAudioLoopBack(ZKR4_AUDIO_LOOPBACK_ON, kAS4); }, true,
         {{281, 0, 0x400000}, {279, 1, 0x8}}},
        {"loop-back off", P4, [](C& c) { return c.SetAudioLoopBack(ZKR4_AUDIO_LOOPBACK_OFF, kAS1); }, true,
         {{24, 0, 0x8}}},
        {"analog level", F88, [](C& c) { return c.SetAudioAnalogLevel(ZKR4AudioLevel(3), kAS5); }, true,
         {{440, 3, 0x60000000}}},
        {"big buffer", F22, [](C& c) { return c.SetAudioBufferSize(ZKR4_AUDIO_BUFFER_BIG, kAS1); }, true,
         {{24, 1, 0x80000000}}},
        {"standard buffer", F22, [](C& c) { return c.SetAudioBufferSize(ZKR4_AUDIO_BUFFER_STANDARD, kAS1); }, false,
         {}},
        {"embedded clock", F88, [](C& c) { return c.SetEmbeddedAudioClock(ZKR4EmbeddedAudioClock(1), kAS6); }, true,
         {{445, 1, 0x400000}}},
        {"embedded input 3, two inputs", F22,
         [](C& c) { return c.SetEmbeddedAudioInput(ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_3, kAS1); }, true,
         {{25, 0, 0x10000}}},
        {"embedded input 7, two inputs", F22,
         [](C& c) { return c.SetEmbeddedAudioInput(ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_7, kAS1); }, true,
         {{25, 0, 0x10000}, {25, 1, 0x800000}}},
        {"embedded input 4, four inputs", F24,
         [](C& c) { return c.SetEmbeddedAudioInput(ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_4, kAS2); }, true,
         {{241, 1, 0x10000}, {241, 1, 0x800000}}},
        {"embedded input none", F24,
         [](C& c) { return c.SetEmbeddedAudioInput(ZKR4_EMBEDDED_AUDIO_INPUT_INVALID, kAS2); }, false, {}},
        {"analog source", F22, [](C& c) { return c.SetAudioSystemInputSource(kAS1, ZKR4_AUDIO_SOURCE_ANALOG); },
         true, {{25, 9, 0xFFFF}}},
        {"HDMI source", P4, [](C& c) { return c.SetAudioSystemInputSource(kAS3, ZKR4_AUDIO_SOURCE_HDMI); }, true,
         {{280, 10, 0xFFFF}}},
        {"source none", F22, [](C& c) { return c.SetAudioSystemInputSource(kAS1, ZKR4_AUDIO_SOURCE_INVALID); },
         false, {}},
        {"source of a system the model lacks", F22,
         [](C& c) { return c.SetAudioSystemInputSource(kAS3, ZKR4_AUDIO_SOURCE_EMBEDDED); }, false, {}},
        {"SDI 2's audio", F22, [](C& c) { return c.SetAudioSystemInputSource(kAS1, ZKR4InputSource(2)); }, true,
         {{25, 1, 0xFFFF}, {25, 1, 0x10000}, {25, 1, 0x400000}}},
        {"SDI 7's audio", F88, [](C& c) { return c.SetAudioSystemInputSource(kAS5, ZKR4InputSource(16)); }, true,
         {{441, 1, 0xFFFF}, {441, 0, 0x10000}, {441, 1, 0x800000}, {441, 1, 0x400000}}},
        {"HDMI input's audio", F22, [](C& c) { return c.SetAudioSystemInputSource(kAS2, ZKR4InputSource(3)); },
         true, {{241, 10, 0xFFFF}}},
        {"analog input's audio", F22, [](C& c) { return c.SetAudioSystemInputSource(kAS1, ZKR4InputSource(1)); },
         true, {{25, 9, 0xFFFF}}},
        {"input source 26", F22, [](C& c) { return c.SetAudioSystemInputSource(kAS1, ZKR4InputSource(26)); },
         false, {}},
        {"SDI out 6 system 7", F88, [](C& c) { return c.SetSDIOutputAudioSystem(ZKR4_CHANNEL6, kAS7); }, true,
         {{475, 1, 0x50000000}}},
        {"SDI out 2 system 2", F22, [](C& c) { return c.SetSDIOutputAudioSystem(ZKR4_CHANNEL2, kAS2); }, true,
         {{130, 4, 0x50000000}}},
        {"SDI out 4 system 4", P4, [](C& c) { return c.SetSDIOutputAudioSystem(ZKR4_CHANNEL4, kAS4); }, true,
         {{170, 5, 0x50000000}}},
        {"SDI out 1 DS2 system 2", F22, [](C& c) { return c.SetSDIOutputDS2AudioSystem(ZKR4_CHANNEL1, kAS2); },
         true, {{129, 4, 0xA0000000}}},
        {"SDI out past the channels", F22, [](C& c) { return c.SetSDIOutputAudioSystem(ZKR4_CHANNEL3, kAS1); },
         false, {}},
        {"SDI out, system past the streams", F22,
         [](C& c) { return c.SetSDIOutputAudioSystem(ZKR4_CHANNEL1, kAS3); }, false, {}},
        {"SDI out 1 system 5", F88, [](C& c) { return c.SetSDIOutputAudioSystem(ZKR4_CHANNEL1, kAS5); }, false, {}},
        {"SDI out 5 system 1", F88, [](C& c) { return c.SetSDIOutputAudioSystem(ZKR4_CHANNEL5, kAS1); }, false, {}},
        {"SDI out system none", F88, [](C& c) { return c.SetSDIOutputAudioSystem(ZKR4_CHANNEL1, kNone); }, false,
         {}},
        {"fixed output 6 form", F88, [](C& c) { return c.SetJqSDI6OutAudioSource(6); }, true,
         {{475, 1, 0x50000000}}},
        {"fixed output 3 DS2 form", P4, [](C& c) { return c.SetJqSDI3OutDS2AudioSource(2); }, true,
         {{169, 1, 0xA0000000}}},
        {"numbered form, system 9", F88, [](C& c) { return c.SetSDIOutAudioSource(8, ZKR4_CHANNEL1); }, false, {}},
        {"sample-rate converter on", F22, [](C& c) { return c.SetHDMIAudioSampleRateConverterEnable(true); }, true,
         {{127, 0, 0x10}}},
        {"sample-rate converter off", F22, [](C& c) { return c.SetHDMIAudioSampleRateConverterEnable(false); },
         true, {{127, 1, 0x10}}},
        {"HDMI 8 channels", F22, [](C& c) { return c.SetHDMIOutAudioChannels(ZKR4_HDMIAudio8Channels); }, true,
         {{125, 1, 0x20000000}}},
        {"HDMI pair", F22, [](C& c) { return c.SetHDMIOutAudioSource2Channel(ZKR4_AudioChannel7_8, ZKR4_CHANNEL2); },
         true, {{190, 0x13, 0xFF000000}}},
        {"HDMI pair 9", F22,
         [](C& c) { return c.SetHDMIOutAudioSource2Channel(ZKR4_AudioChannelPair_INVALID, ZKR4_CHANNEL1); }, false,
         {}},
        {"HDMI upper eight of channel 2", P4,
         [](C& c) { return c.SetHDMIOutAudioSource8Channel(ZKR4_AudioChannel9_16, ZKR4_CHANNEL2); }, true,
         {{190, 0x76, 0xFF000000}}},
        {"HDMI lower eight of channel 1", P4,
         [](C& c) { return c.SetHDMIOutAudioSource8Channel(ZKR4_AudioChannel1_8, ZKR4_CHANNEL1); }, true,
         {{190, 0x10, 0xFF000000}}},
        {"HDMI eight of channel 5", F88,
         [](C& c) { return c.SetHDMIOutAudioSource8Channel(ZKR4_AudioChannel9_16, ZKR4_CHANNEL5); }, false, {}},
        {"monitor", P4, [](C& c) { return c.SetAudioOutputMonitorSource(ZKR4AudioMonitorSelect(9), ZKR4_CHANNEL3); },
         true, {{190, 41, 0x3F0000}}},
        {"monitor 16", P4,
         [](C& c) { return c.SetAudioOutputMonitorSource(ZKR4AudioMonitorSelect(16), ZKR4_CHANNEL1); }, false, {}},
        {"monitor of channel 5", F88,
         [](C& c) { return c.SetAudioOutputMonitorSource(ZKR4AudioMonitorSelect(1), ZKR4_CHANNEL5); }, false, {}},
        {"play/capture", F88, [](C& c) { return c.SetAudioPlayCaptureModeEnable(kAS8, true); }, true,
         {{267, 1, 0x800}}},
        {"play/capture of none", F88, [](C& c) { return c.SetAudioPlayCaptureModeEnable(kNone, true); }, false, {}},
        {"input delay", P4, [](C& c) { return c.SetAudioInputDelay(kAS2, 100); }, true, {{87, 100, 0x1FFF}}},
        {"output delay", P4, [](C& c) { return c.SetAudioOutputDelay(kAS1, 0x1FFF); }, true,
         {{19, 0x1FFF, 0x1FFF0000}}},
        {"delay too long", P4, [](C& c) { return c.SetAudioOutputDelay(kAS1, 0x2000); }, false, {}},
        {"delay on a model without", F22, [](C& c) { return c.SetAudioInputDelay(kAS1, 1); }, false, {}},
        {"delay of none", F88, [](C& c) { return c.SetAudioInputDelay(kNone, 1); }, false, {}},
        {"PCM flag", F22, [](C& c) { return c.SetAudioPCMControl(kAS1, true); }, true, {{25, 1, 0x20000}}},
        {"PCM flag of none", F22, [](C& c) { return c.SetAudioPCMControl(kNone, true); }, false, {}},
        {"PCM pair, system 6", F88, [](C& c) { return c.SetAudioPCMControl(kAS6, ZKR4_AudioChannel7_8, true); },
         true, {{497, 1, 0x800}}},
        {"PCM pair, system 2", P4, [](C& c) { return c.SetAudioPCMControl(kAS2, ZKR4_AudioChannel15_16, true); },
         true, {{496, 1, 0x8000}}},
        {"PCM pair on a model without", F22,
         [](C& c) { return c.SetAudioPCMControl(kAS1, ZKR4_AudioChannel1_2, true); }, false, {}},
        {"PCM pair 9", F88,
         [](C& c) { return c.SetAudioPCMControl(kAS1, ZKR4_AudioChannelPair_INVALID, true); }, false, {}},
        {"whole control", P4, [](C& c) { return c.WriteAudioControl(0x1234, ZKR4_CHANNEL3); }, true,
         {{278, 0x1234, 0xFFFFFFFF}}},
        {"whole last output", F88, [](C& c) { return c.WriteAudioLastOut(5, ZKR4_CHANNEL8); }, true,
         {{454, 5, 0xFFFFFFFF}}},
        {"whole source of no channel", F88, [](C& c) { return c.WriteAudioSource(1, ZKR4_CHANNEL_INVALID); }, false,
         {}},
        {"suspend host audio", F22, [](C& c) { return c.SetSuspendHostAudio(true); }, true,
         {{10374, 1, 0xFFFFFFFF}}},
    };
    // Several listed values pack two numbers into one field. Monitor 9 of channel 3 is channel
    // index 2 times 16 plus 9, which is 41. The HDMI pair 7-8 of channel 2 is 1 times 16 plus pair
    // index 3, which is 0x13.
    return cases;
}

class RegAudio : public ::testing::Test {
protected:
    // Injected failures live in the simulator and not in the card, so they would outlast the test
    // that set them. They are cleared before the close, which then runs without them. This also
    // runs when an ASSERT has left the test body early.
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    // One object serves a whole test. Tests that cover several models call OpenModel on it again,
    // so the model in force is the one opened last.
    CZKR4Card card;
};

// Opens the row's model anew for each row, runs the operation, then compares both the return value
// and the writes. The trace carries the row's name, since a failure in the loop would otherwise
// point to the same two lines for every row.
TEST_F(RegAudio, OperationsWriteTheirFields) {
    for (const WriteCase& c : WriteCases()) {
        SCOPED_TRACE(c.name);
        // An ASSERT ends the whole test and not just this row. The operation's result would mean
        // nothing without an open card.
        ASSERT_TRUE(simtest::OpenModel(card, c.model));
        EXPECT_EQ(c.op(card), c.result);
        EXPECT_EQ(simtest::FieldWrites(), c.writes);
    }
}

// Every field of every audio system the model has, set to a value unlike
// its neighbours', reads back; none disturbs another.
TEST_F(RegAudio, EveryFieldOfEverySystemReadsBackOnEachModel) {
    uint32_t count = 0;
    const vyxsim::SimModel* models = vyxsim::Models(&count);
    // The models come from the simulator's own list, so a model added there is covered here
    // without a change to the test. The stream and input counts come from the device feature
    // functions for that ID.
    for (uint32_t m = 0; m < count; m++) {
        const ZKR4DeviceID id = ZKR4DeviceID(models[m].deviceID);
        SCOPED_TRACE(models[m].name);
        ASSERT_TRUE(simtest::OpenModel(card, id));
        const uint16_t streams = ZKR4DeviceGetNumAudioStreams(id);
        // With more than two video inputs the embedded input takes two bits, 16 and 23, and four
        // values can be stored. With two inputs only bit 16 is used, so the test must keep to the
        // values 0 and 1.
        const bool highBit = ZKR4DeviceGetNumVideoInputs(id) > 2;
        for (int32_t n = 0; n < streams; n++) {
            SCOPED_TRACE(n);
            const ZKR4AudioSystem s = ZKR4AudioSystem(n);
            // Even and odd systems get opposite settings, so a getter that reads the register of
            // the system next door returns the wrong value. For example, system index 0 has 6
            // channels at 96K and index 1 has 8 channels at 48K.
            const bool odd = n % 2 != 0;
            ASSERT_TRUE(card.SetNumberAudioChannels(odd ? 8 : 6, s));
            ASSERT_TRUE(card.SetAudioRate(odd ? ZKR4_AUDIO_48K : ZKR4_AUDIO_96K, s));
            ASSERT_TRUE(card.SetEncodedAudioMode(ZKR4EncodedAudioMode(odd), s));
            ASSERT_TRUE(card.SetAudioLoopBack(odd ? ZKR4_AUDIO_LOOPBACK_OFF : ZKR4_AUDIO_LOOPBACK_ON, s));
            ASSERT_TRUE(card.SetAudioAnalogLevel(ZKR4AudioLevel(n % 4), s));
            ASSERT_TRUE(card.SetAudioBufferSize(ZKR4_AUDIO_BUFFER_BIG, s));
            // This form takes a source code and leaves the embedded input and clock to their own
            // setters. The form that takes an input source also writes those fields, as the
            // table's SDI rows show.
            ASSERT_TRUE(card.SetAudioSystemInputSource(s, ZKR4AudioSource(n % 4)));
            // Runs against the source number set just above, so the two never match for the same
            // system. With four inputs, index 0 gets source 0 and input 3, and index 1 gets source
            // 1 and input 2. With two inputs the values alternate 1, 0, 1, 0.
            const ZKR4EmbeddedAudioInput input = ZKR4EmbeddedAudioInput(highBit ? 3 - n % 4 : 1 - n % 2);
            ASSERT_TRUE(card.SetEmbeddedAudioInput(input, s));
            ASSERT_TRUE(card.SetEmbeddedAudioClock(ZKR4EmbeddedAudioClock(odd), s));
            // The PCM flag and the play/capture flag are given opposite values, so a mix-up of the
            // two shows in the reads below.
            ASSERT_TRUE(card.SetAudioPCMControl(s, !odd));
            ASSERT_TRUE(card.SetAudioPlayCaptureModeEnable(s, odd));

            // Reading starts only after the system's last setter has run. A setter that spills
            // into a field written before it is therefore caught, which a read straight after each
            // write would miss.
            uint32_t channels = 0;
            EXPECT_TRUE(card.GetNumberAudioChannels(channels, s));
            EXPECT_EQ(channels, odd ? 8u : 6u);
            // The starting value 7 is neither of the rates written above. A getter that returns
            // true without storing anything therefore fails the comparison. The other enum
            // variables below that start at 7 work the same way.
            ZKR4AudioRate rate = ZKR4AudioRate(7);
            EXPECT_TRUE(card.GetAudioRate(rate, s));
            EXPECT_EQ(rate, odd ? ZKR4_AUDIO_48K : ZKR4_AUDIO_96K);
            ZKR4EncodedAudioMode encoded = ZKR4EncodedAudioMode(7);
            EXPECT_TRUE(card.GetEncodedAudioMode(encoded, s));
            EXPECT_EQ(encoded, ZKR4EncodedAudioMode(odd));
            ZKR4AudioLoopBack loop = ZKR4AudioLoopBack(7);
            EXPECT_TRUE(card.GetAudioLoopBack(loop, s));
            EXPECT_EQ(loop, odd ? ZKR4_AUDIO_LOOPBACK_OFF : ZKR4_AUDIO_LOOPBACK_ON);
            ZKR4AudioLevel level = ZKR4AudioLevel(7);
            EXPECT_TRUE(card.GetAudioAnalogLevel(level, s));
            EXPECT_EQ(level, ZKR4AudioLevel(n % 4));
            // Both addresses follow from the buffer size set earlier and not from fields of their
            // own. For the big buffer the read offset is 0x400000, the full 4 MiB, and the wrap
            // address lies 0x4000 below it.
            uint32_t wrap = 0, offset = 0;
            EXPECT_TRUE(card.GetAudioWrapAddress(wrap, s));
            EXPECT_TRUE(card.GetAudioReadOffset(offset, s));
            EXPECT_EQ(wrap, 0x3FC000u);
            EXPECT_EQ(offset, 0x400000u);
            ZKR4AudioSource source = ZKR4_AUDIO_SOURCE_INVALID;
            EXPECT_TRUE(card.GetAudioSystemInputSource(s, source));
            EXPECT_EQ(source, ZKR4AudioSource(n % 4));
            ZKR4EmbeddedAudioInput inputBack = ZKR4_EMBEDDED_AUDIO_INPUT_INVALID;
            EXPECT_TRUE(card.GetEmbeddedAudioInput(inputBack, s));
            EXPECT_EQ(inputBack, input);
            ZKR4EmbeddedAudioClock clock = ZKR4EmbeddedAudioClock(7);
            EXPECT_TRUE(card.GetEmbeddedAudioClock(clock, s));
            EXPECT_EQ(clock, ZKR4EmbeddedAudioClock(odd));
            // The flag starts as the opposite of the expected PCM value. After that read it holds
            // the opposite of the expected play/capture value, so neither getter can pass by
            // leaving the variable alone.
            bool flag = odd;
            EXPECT_TRUE(card.GetAudioPCMControl(s, flag));
            EXPECT_EQ(flag, !odd);
            EXPECT_TRUE(card.GetAudioPlayCaptureModeEnable(s, flag));
            EXPECT_EQ(flag, odd);
        }
        // A system the model lacks has no input source.
        ZKR4AudioSource source = ZKR4_AUDIO_SOURCE_HDMI;
        // Systems count from 0, so the stream count used as an index is the first system past the
        // end. The variable holds a real source beforehand, which shows that the refusal itself
        // stores the invalid value.
        EXPECT_FALSE(card.GetAudioSystemInputSource(ZKR4AudioSystem(streams), source));
        EXPECT_EQ(source, ZKR4_AUDIO_SOURCE_INVALID);
    }
}

// Checks how bits 16 and 20 combine into a channel count, then the addresses of the smaller
// buffer, then what refused and failed calls leave behind.
TEST_F(RegAudio, ChannelCountAndBufferAddresses) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    ASSERT_TRUE(card.SetNumberAudioChannels(8, kAS1));
    ASSERT_TRUE(card.SetNumberAudioChannels(16, kAS1));
    // Setting 8 channels leaves bit 16 set, and going to 16 channels then writes bit 20 only. Both
    // bits end up set, giving 0x110000.
    EXPECT_EQ(simtest::RegisterValue(card, 24) & 0x110000u, 0x110000u);  // bit 16 kept
    uint32_t count = 0;
    EXPECT_TRUE(card.GetNumberAudioChannels(count, kAS1));
    EXPECT_EQ(count, 16u);
    // Clears bit 16 by hand while bit 20 stays set. The count must still read 16, because bit 20
    // decides first and bit 16 only separates 8 from 6 when bit 20 is clear.
    ASSERT_TRUE(card.WriteRegister(24, 0, 0x10000, 16));
    EXPECT_TRUE(card.GetNumberAudioChannels(&count, ZKR4_CHANNEL1));
    EXPECT_EQ(count, 16u);
    EXPECT_FALSE(card.GetNumberAudioChannels(static_cast<uint32_t*>(nullptr), ZKR4_CHANNEL1));

    // The 1 MiB buffer: bit 31 clear.
    uint32_t wrap = 0, offset = 0;
    // Channel 2 stands for the second audio system, whose buffer size this test has not set. The
    // wrap address lies 0x1000 below the end here, against 0x4000 for the big buffer, so the gap
    // grows with the buffer size.
    EXPECT_TRUE(card.GetAudioWrapAddress(&wrap, ZKR4_CHANNEL2));
    EXPECT_TRUE(card.GetAudioReadOffset(&offset, ZKR4_CHANNEL2));
    EXPECT_EQ(wrap, 0xFF000u);
    EXPECT_EQ(offset, 0x100000u);

    // Refused systems leave the caller's values alone; so does a failed read.
    count = 99;
    EXPECT_FALSE(card.GetNumberAudioChannels(count, kNone));
    EXPECT_FALSE(card.GetAudioWrapAddress(wrap, ZKR4AudioSystem(-3)));
    // Only reads of register 24 are made to fail. The getters must then return false and keep the
    // 99 and the 5 that are checked below.
    vyxsim::FailRegister(24, true, false);
    EXPECT_FALSE(card.GetNumberAudioChannels(count, kAS1));
    ZKR4AudioRate rate = ZKR4AudioRate(5);
    EXPECT_FALSE(card.GetAudioRate(rate, kAS1));
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(rate, ZKR4AudioRate(5));
    // A failed write of a two-write setter is reported.
    vyxsim::ClearRegisterFailures();
    // The earlier failure on register 24 is cleared first, so a false return can only come from
    // this injected one. Eight channels needs two writes, and the setter must combine both results
    // instead of returning just one of them.
    vyxsim::FailNthRegisterCall(1);
    EXPECT_FALSE(card.SetNumberAudioChannels(8, kAS1));
}

// Covers both widths of the embedded input field: one bit on a model with two inputs, then all
// four values on a model that uses both bits.
TEST_F(RegAudio, EmbeddedInputBitsFollowTheModelsInputs) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));  // two inputs: bit 16 alone
    // Bit 23 is set by hand as a stray. Video 2 then sets bit 16, so a getter that counted bit 23
    // on this model would see both bits and report video 4.
    ASSERT_TRUE(card.WriteRegister(25, 1, 0x800000, 23));
    ASSERT_TRUE(card.SetEmbeddedAudioInput(ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_2, kAS1));
    ZKR4EmbeddedAudioInput input = ZKR4_EMBEDDED_AUDIO_INPUT_INVALID;
    EXPECT_TRUE(card.GetEmbeddedAudioInput(input, kAS1));
    EXPECT_EQ(input, ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_2);

    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    for (int32_t i = 0; i < 4; i++) {
        // The value splits into two separate bits: its low bit goes to bit 16 and its high bit to
        // bit 23. Value 2 therefore gives 0 and 1. The setter names the system and the getter
        // names the channel, and both must reach the same register.
        ASSERT_TRUE(card.SetEmbeddedAudioInput(ZKR4EmbeddedAudioInput(i), kAS8));
        EXPECT_TRUE(card.GetEmbeddedAudioInput(&input, ZKR4_CHANNEL8));
        EXPECT_EQ(input, ZKR4EmbeddedAudioInput(i));
    }
}

TEST_F(RegAudio, InputSourceCodesReadBack) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM4));
    ZKR4AudioSource source = ZKR4_AUDIO_SOURCE_EMBEDDED;
    // Register 241 holds the source of system 2 in its low 16 bits. The raw write puts in a code
    // that no setter would store, and the getter must then fail and replace the caller's value
    // with the invalid source.
    ASSERT_TRUE(card.WriteRegister(241, 5, 0xFFFF, 0));  // no source has code 5
    EXPECT_FALSE(card.GetAudioSystemInputSource(kAS2, source));
    EXPECT_EQ(source, ZKR4_AUDIO_SOURCE_INVALID);
    EXPECT_FALSE(card.GetAudioSystemInputSource(kAS2, static_cast<ZKR4AudioSource*>(nullptr)));
    // Code 0 is a real source, so the getter must not take a zeroed field to mean that no source
    // is set.
    ASSERT_TRUE(card.WriteRegister(241, 0, 0xFFFF, 0));
    EXPECT_TRUE(card.GetAudioSystemInputSource(kAS2, &source));
    EXPECT_EQ(source, ZKR4_AUDIO_SOURCE_AES);
}

// Walks the permitted pairs of output and system, first on the model with eight outputs, then
// checks raw codes and the refusals on a model with two.
TEST_F(RegAudio, SDIOutputAudioSystemsReadBack) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    for (int32_t ch = 0; ch < 8; ch++) {
        // Outputs and systems pair up within groups of four: channels 0 to 3 take systems 0 to 3,
        // and channels 4 to 7 take systems 4 to 7. Crossing the groups is refused, as the write
        // table shows for output 1 with system 5.
        for (int32_t s = ch < 4 ? 0 : 4; s < (ch < 4 ? 4 : 8); s++) {
            SCOPED_TRACE(testing::Message() << "channel " << ch << " system " << s);
            ASSERT_TRUE(card.SetSDIOutputAudioSystem(ZKR4Channel(ch), ZKR4AudioSystem(s)));
            // DS2 gets the mirror image within the same group, so it always differs from the main
            // system and a swap of the two fields shows. Channel 0 with system 0 gives 7 - 0 - 4 =
            // 3, and channel 4 with system 5 gives 7 - 1 - 0 = 6.
            ASSERT_TRUE(card.SetSDIOutputDS2AudioSystem(ZKR4Channel(ch), ZKR4AudioSystem(7 - (s % 4) - (ch < 4 ? 4 : 0))));
            ZKR4AudioSystem back = kNone, ds2 = kNone;
            EXPECT_TRUE(card.GetSDIOutputAudioSystem(ZKR4Channel(ch), back));
            EXPECT_TRUE(card.GetSDIOutputDS2AudioSystem(ZKR4Channel(ch), ds2));
            EXPECT_EQ(back, ZKR4AudioSystem(s));
            EXPECT_EQ(ds2, ZKR4AudioSystem(7 - (s % 4) - (ch < 4 ? 4 : 0)));
            uint32_t number = 99;
            // The numbered form returns the system's index counted from 0, so it must equal the
            // loop variable directly.
            EXPECT_TRUE(card.GetSDIOutAudioSource(number, ZKR4Channel(ch)));
            EXPECT_EQ(number, uint32_t(s));
        }
    }
    uint32_t number = 0;
    // The loop's last pass for output 6 left it on index 7, and that is what the fixed-output form
    // has to return.
    EXPECT_TRUE(card.GetJqSDI6OutAudioSource(&number));
    EXPECT_EQ(number, 7u);
    EXPECT_FALSE(card.GetJqSDI6OutAudioSource(nullptr));

    // The same code names system 3 on output 2 and system 7 on output 6.
    ASSERT_TRUE(card.WriteRegister(130, 1, 0x50000000, 28));
    // The field is split over bits 28 and 30. Within a group, indexes 0, 1, 2 and 3 have the codes
    // 0, 4, 1 and 5. Code 1 is thus index 2, and the getter adds 4 for outputs 5 to 8, giving
    // system 7 here.
    ASSERT_TRUE(card.WriteRegister(475, 1, 0x50000000, 28));
    ZKR4AudioSystem back = kNone;
    EXPECT_TRUE(card.GetSDIOutputAudioSystem(ZKR4_CHANNEL2, back));
    EXPECT_EQ(back, kAS3);
    EXPECT_TRUE(card.GetSDIOutputAudioSystem(ZKR4_CHANNEL6, back));
    EXPECT_EQ(back, kAS7);

    // Outputs the model lacks: refused with "none" in the out value.
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    // Starts from a real system, so the test can tell a stored "none" from a variable that was
    // never touched.
    back = kAS1;
    EXPECT_FALSE(card.GetSDIOutputAudioSystem(ZKR4_CHANNEL3, back));
    EXPECT_EQ(back, kNone);
    number = 0;
    // The numbered form reports "none" as 8, one past the highest index of 7. A caller that
    // ignores the return value must not use this number as a system index.
    EXPECT_FALSE(card.GetSDIOutDS2AudioSource(number, ZKR4Channel(-1)));
    EXPECT_EQ(number, 8u);
    EXPECT_FALSE(card.GetJqSDI8OutAudioSource(&number));
    EXPECT_EQ(number, 8u);
}

TEST_F(RegAudio, HDMIAudioAndTheMonitorReadBack) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM4));
    ZKR4Audio8ChannelSelect select = ZKR4_AudioChannel1_8;
    ZKR4Channel channel = ZKR4_CHANNEL_INVALID;
    // The eight-channel and the two-channel forms store into the same top eight bits of register
    // 190. Each later set replaces the earlier one, so every form is read back before the other is
    // used.
    ASSERT_TRUE(card.SetHDMIOutAudioSource8Channel(ZKR4_AudioChannel9_16, ZKR4_CHANNEL2));
    EXPECT_TRUE(card.GetHDMIOutAudioSource8Channel(select, channel));
    EXPECT_EQ(select, ZKR4_AudioChannel9_16);
    EXPECT_EQ(channel, ZKR4_CHANNEL2);
    ASSERT_TRUE(card.SetHDMIOutAudioSource8Channel(ZKR4_AudioChannel1_8, ZKR4_CHANNEL4));
    EXPECT_TRUE(card.GetHDMIOutAudioSource8Channel(&select, &channel));
    EXPECT_EQ(select, ZKR4_AudioChannel1_8);
    EXPECT_EQ(channel, ZKR4_CHANNEL4);

    ZKR4AudioChannelPair pair = ZKR4_AudioChannel1_2;
    ASSERT_TRUE(card.SetHDMIOutAudioSource2Channel(ZKR4_AudioChannel11_12, ZKR4_CHANNEL3));
    EXPECT_TRUE(card.GetHDMIOutAudioSource2Channel(pair, channel));
    EXPECT_EQ(pair, ZKR4_AudioChannel11_12);
    EXPECT_EQ(channel, ZKR4_CHANNEL3);
    pair = ZKR4_AudioChannel1_2;
    // The channel pointer may be null, and the pair must still be stored. The pair is reset just
    // before, so the value cannot be left over from the previous read.
    EXPECT_TRUE(card.GetHDMIOutAudioSource2Channel(&pair, nullptr));  // only the pair
    EXPECT_EQ(pair, ZKR4_AudioChannel11_12);

    ZKR4AudioMonitorSelect monitor = ZKR4AudioMonitorSelect(0);
    // Channel index 3 times 16 plus 13 gives 61, which fits the six bits of mask 0x3F0000. Two
    // bits are left for the channel, in line with the table's refusal of channel 5 and of monitor
    // 16.
    ASSERT_TRUE(card.SetAudioOutputMonitorSource(ZKR4AudioMonitorSelect(13), ZKR4_CHANNEL4));
    EXPECT_TRUE(card.GetAudioOutputMonitorSource(&monitor, &channel));
    EXPECT_EQ(monitor, ZKR4AudioMonitorSelect(13));
    EXPECT_EQ(channel, ZKR4_CHANNEL4);
    // The monitor and the HDMI source share register 190 without touching each other.
    EXPECT_TRUE(card.GetHDMIOutAudioSource2Channel(pair, channel));
    EXPECT_EQ(pair, ZKR4_AudioChannel11_12);
    EXPECT_EQ(channel, ZKR4_CHANNEL3);

    bool enabled = false;
    // The hardware bit is inverted: enabling writes 0 to bit 4 of register 127 and disabling
    // writes 1. The getter must turn it round again to return true here.
    ASSERT_TRUE(card.SetHDMIAudioSampleRateConverterEnable(true));
    EXPECT_TRUE(card.GetHDMIAudioSampleRateConverterEnable(&enabled));
    EXPECT_TRUE(enabled);
    ZKR4HDMIAudioChannels hdmi = ZKR4_HDMIAudio2Channels;
    ASSERT_TRUE(card.SetHDMIOutAudioChannels(ZKR4_HDMIAudio8Channels));
    EXPECT_TRUE(card.GetHDMIOutAudioChannels(&hdmi));
    EXPECT_EQ(hdmi, ZKR4_HDMIAudio8Channels);
    EXPECT_FALSE(card.GetHDMIOutAudioChannels(nullptr));

    // A failed read stores nothing through the pointer forms.
    vyxsim::FailRegister(190, true, false);
    select = ZKR4_AudioChannel9_16;
    channel = ZKR4_CHANNEL7;
    EXPECT_FALSE(card.GetHDMIOutAudioSource8Channel(&select, &channel));
    EXPECT_EQ(select, ZKR4_AudioChannel9_16);
    EXPECT_EQ(channel, ZKR4_CHANNEL7);
}

TEST_F(RegAudio, DelaysAndPCMFlagsReadBack) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    for (int32_t n = 0; n < 8; n++) {
        const ZKR4AudioSystem s = ZKR4AudioSystem(n);
        // Every system gets its own pair of delays. Each delay field is 13 bits wide, so 0x1FFF is
        // the longest delay accepted, and the largest value here, 0x1007, stays within it.
        ASSERT_TRUE(card.SetAudioInputDelay(s, 100 + uint32_t(n)));
        ASSERT_TRUE(card.SetAudioOutputDelay(s, 0x1000 + uint32_t(n)));
        uint32_t in = 0, out = 0;
        EXPECT_TRUE(card.GetAudioInputDelay(s, in));
        EXPECT_TRUE(card.GetAudioOutputDelay(s, &out));
        EXPECT_EQ(in, 100u + uint32_t(n));
        EXPECT_EQ(out, 0x1000u + uint32_t(n));
        // The pair flags are single bits, eight per system, with systems 1 to 4 in register 496
        // and 5 to 8 in register 497. System 6 with pair index 3 is bit 8 + 3 = 11 of register
        // 497. The pattern of threes gives the first system 0x49 and the second 0x24, so
        // neighbouring systems differ.
        for (int32_t p = 0; p < 8; p++)
            ASSERT_TRUE(card.SetAudioPCMControl(s, ZKR4AudioChannelPair(p), (n + p) % 3 == 0));
    }
    // A second pass, run once all 64 flags are written, so a system that overwrites another's byte
    // in the shared register is caught.
    for (int32_t n = 0; n < 8; n++) {
        for (int32_t p = 0; p < 8; p++) {
            // Starts as the opposite of the expected flag, so a getter that stores nothing fails.
            bool flag = (n + p) % 3 != 0;
            EXPECT_TRUE(card.GetAudioPCMControl(ZKR4AudioSystem(n), ZKR4AudioChannelPair(p), flag));
            EXPECT_EQ(flag, (n + p) % 3 == 0) << n << " " << p;
        }
    }
    uint32_t delay = 7;
    // A refused delay read leaves the caller's 7 in place, for an invalid system as for a null
    // pointer.
    EXPECT_FALSE(card.GetAudioInputDelay(kNone, delay));
    EXPECT_FALSE(card.GetAudioInputDelay(kAS1, static_cast<uint32_t*>(nullptr)));
    EXPECT_EQ(delay, 7u);

    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    // This model has neither pair flags nor delays. The flag starts true and must be false after
    // the refused calls, unlike the delay above, which a refusal leaves unchanged.
    bool flag = true;
    EXPECT_FALSE(card.GetAudioPCMControl(kAS1, ZKR4_AudioChannel1_2, flag));
    EXPECT_FALSE(card.GetAudioOutputDelay(kAS1, delay));
    EXPECT_FALSE(card.GetAudioPlayCaptureModeEnable(kNone, flag));
    EXPECT_FALSE(flag);
}

TEST_F(RegAudio, WholeRegistersAndHostAudio) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY24));
    // The two-argument form writes the whole register. Putting the value in directly tests the
    // channel-to-register mapping of the reader alone, with channel 3's last input at register
    // 284.
    ASSERT_TRUE(card.WriteRegister(284, 0xABCD));
    // The level register comes back whole, with both 16-bit halves still packed. Splitting them is
    // left to the caller.
    ASSERT_TRUE(card.WriteRegister(96, 0x00420017));
    uint32_t value = 0;
    EXPECT_TRUE(card.ReadAudioLastIn(&value, ZKR4_CHANNEL3));
    EXPECT_EQ(value, 0xABCDu);
    EXPECT_TRUE(card.GetAverageAudioLevelChan1_2(&value));
    EXPECT_EQ(value, 0x00420017u);
    ASSERT_TRUE(card.WriteAudioSource(0x12345, ZKR4_CHANNEL4));
    EXPECT_TRUE(card.ReadAudioSource(&value, ZKR4_CHANNEL4));
    EXPECT_EQ(value, 0x12345u);
    EXPECT_EQ(simtest::RegisterValue(card, 281), 0x12345u);
    // Channel values count from 0, so 8 is the first one past the eight channels and must be
    // refused without a register lookup succeeding.
    EXPECT_FALSE(card.ReadAudioControl(&value, ZKR4Channel(8)));
    EXPECT_FALSE(card.ReadAudioLastOut(nullptr, ZKR4_CHANNEL1));

    bool suspended = false;
    // The setter stores 1, but 5 must also read as suspended. The getter therefore has to test for
    // nonzero and not for equality with 1.
    ASSERT_TRUE(card.WriteRegister(10374, 5));
    EXPECT_TRUE(card.GetSuspendHostAudio(suspended));
    EXPECT_TRUE(suspended);
    ASSERT_TRUE(card.SetSuspendHostAudio(false));
    EXPECT_TRUE(card.GetSuspendHostAudio(suspended));
    EXPECT_FALSE(suspended);
}

}  // namespace
