// Channel, frame-ring crosspoint and input-source mappings, in both numberings
// of input sources and output destinations.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "zkr4utils.h"

namespace {

// Expected results are plain ints, cast to the enum types when compared, so that invalid values
// fit in the same columns. An index of -1 means the source has no index.
struct InputSourceCase {
    ZKR4InputSource source;
    int channel, crosspoint, reference, audioSystem, embeddedInput, index;
};

// Analog and HDMI have no channel (8), yet they still map to crosspoint 2 and audio system 0, as
// SDI1 does. Unknown sources get the invalid value of each mapping instead: 8, 18, 12, 8, 8 and
// -1. The dual-link and DS2 rows repeat the row of the SDI input with the same number.
const InputSourceCase kInputSourceCases[] = {
    {ZKR4_INPUTSOURCE_SDI1, 0, 2, 1, 0, 0, 0},
    {ZKR4_INPUTSOURCE_ANALOG, 8, 2, 4, 0, 8, -1},
    {ZKR4_INPUTSOURCE_SDI2, 1, 3, 2, 1, 1, 1},
    {ZKR4_INPUTSOURCE_HDMI, 8, 2, 5, 0, 8, -1},
    {ZKR4_INPUTSOURCE_SDI3, 2, 8, 6, 2, 2, 2},
    {ZKR4_INPUTSOURCE_SDI4, 3, 9, 7, 3, 3, 3},
    {ZKR4_INPUTSOURCE_SDI5, 4, 14, 8, 4, 4, 4},
    {ZKR4_INPUTSOURCE_SDI6, 5, 15, 9, 5, 5, 5},
    {ZKR4_INPUTSOURCE_SDI7, 6, 16, 10, 6, 6, 6},
    {ZKR4_INPUTSOURCE_SDI8, 7, 17, 11, 7, 7, 7},
#ifndef ZKR4_DIALVO
    {ZKR4_INPUTSOURCE_DUALLINK1, 0, 2, 1, 0, 0, 0},
    {ZKR4_INPUTSOURCE_DUALLINK2, 1, 3, 2, 1, 1, 1},
    {ZKR4_INPUTSOURCE_DUALLINK3, 2, 8, 6, 2, 2, 2},
    {ZKR4_INPUTSOURCE_DUALLINK4, 3, 9, 7, 3, 3, 3},
    {ZKR4_INPUTSOURCE_SDI1_DS2, 0, 2, 1, 0, 0, 0},
    {ZKR4_INPUTSOURCE_SDI4_DS2, 3, 9, 7, 3, 3, 3},
    {ZKR4_INPUTSOURCE_SDI5_DS2, 4, 14, 8, 4, 4, 4},
    {ZKR4_INPUTSOURCE_SDI8_DS2, 7, 17, 11, 7, 7, 7},
    {ZKR4_INPUTSOURCE_DUALLINK5, 4, 14, 8, 4, 4, 4},
    {ZKR4_INPUTSOURCE_DUALLINK8, 7, 17, 11, 7, 7, 7},
#endif
    // past the last source, negative and extreme values
    {ZKR4_INPUTSOURCE_INVALID, 8, 18, 12, 8, 8, -1},
    {ZKR4InputSource(ZKR4_INPUTSOURCE_INVALID + 1), 8, 18, 12, 8, 8, -1},
    {ZKR4InputSource(-1), 8, 18, 12, 8, 8, -1},
    {ZKR4InputSource(std::numeric_limits<int32_t>::min()), 8, 18, 12, 8, 8, -1},
    {ZKR4InputSource(std::numeric_limits<int32_t>::max()), 8, 18, 12, 8, 8, -1},
};

TEST(ZKR4InputSourceTable, MappingsPerSource) {
    for (const auto& c : kInputSourceCases) {
        // Prints the raw source number on failure, since the same row has a different number in
        // each variant.
        SCOPED_TRACE(int(c.source));
        EXPECT_EQ(ZKR4InputSourceToChannel(c.source), ZKR4Channel(c.channel));
        EXPECT_EQ(ZKR4InputSourceToChannelSpec(c.source), ZKR4Crosspoint(c.crosspoint));
        EXPECT_EQ(ZKR4InputSourceToReferenceSource(c.source), ZKR4ReferenceSource(c.reference));
        EXPECT_EQ(ZKR4InputSourceToAudioSystem(c.source), ZKR4AudioSystem(c.audioSystem));
        EXPECT_EQ(ZKR4InputSourceToEmbeddedAudioInput(c.source), ZKR4EmbeddedAudioInput(c.embeddedInput));
        // The index is compared as a signed int, so -1 stays distinct from index 0, which belongs
        // to SDI1.
        EXPECT_EQ(GetIndexForZKR4InputSource(c.source), c.index);
    }
}

// The table above goes through enumerator names and would pass under either numbering. Raw numbers
// are used here to pin the values themselves.
TEST(ZKR4InputSourceTable, NumberingOfTheVariant) {
#ifdef ZKR4_DIALVO
    // Older numbering: analog, HDMI, then SDI 1-8; no dual-link or DS2 values.
    EXPECT_EQ(ZKR4InputSourceToChannel(ZKR4InputSource(0)), ZKR4_CHANNEL_INVALID);
    EXPECT_EQ(ZKR4InputSourceToReferenceSource(ZKR4InputSource(1)), ZKR4_REFERENCE_HDMI_INPUT);
    EXPECT_EQ(ZKR4InputSourceToChannel(ZKR4InputSource(2)), ZKR4_CHANNEL1);
    EXPECT_EQ(ZKR4InputSourceToChannel(ZKR4InputSource(9)), ZKR4_CHANNEL8);
    // 10 is the first number after SDI 8, so both the channel and the crosspoint are invalid.
    EXPECT_EQ(ZKR4InputSourceToChannel(ZKR4InputSource(10)), ZKR4_CHANNEL_INVALID);
    EXPECT_EQ(ZKR4InputSourceToChannelSpec(ZKR4InputSource(10)), ZKR4CROSSPOINT_INVALID);
    EXPECT_EQ(GetZKR4InputSourceForIndex(0), ZKR4InputSource(2));
    // Index 8 is one past the last input and yields the invalid source, which is 10 in this
    // numbering.
    EXPECT_EQ(GetZKR4InputSourceForIndex(8), ZKR4InputSource(10));
    EXPECT_EQ(ZKR4ChannelToOutputDestination(ZKR4_CHANNEL3), ZKR4OutputDestination(4));
#else
    // Source 0 is SDI1 here, whereas in the other branch 0 has no channel.
    EXPECT_EQ(ZKR4InputSourceToChannel(ZKR4InputSource(0)), ZKR4_CHANNEL1);
    EXPECT_EQ(ZKR4InputSourceToReferenceSource(ZKR4InputSource(5)), ZKR4_REFERENCE_INPUT2);
    EXPECT_EQ(ZKR4InputSourceToReferenceSource(ZKR4InputSource(21)), ZKR4_REFERENCE_INPUT8);
    // 25 is the last valid source; 26 is the invalid one, which index 8 also returns below.
    EXPECT_EQ(ZKR4InputSourceToChannel(ZKR4InputSource(25)), ZKR4_CHANNEL8);
    EXPECT_EQ(ZKR4InputSourceToReferenceSource(ZKR4InputSource(26)), ZKR4_REFERENCE_INVALID);
    EXPECT_EQ(GetZKR4InputSourceForIndex(0), ZKR4InputSource(0));
    EXPECT_EQ(GetZKR4InputSourceForIndex(8), ZKR4InputSource(26));
    // The output destinations are renumbered as well: channel 3 goes to 7 here and to 4 in the
    // other branch.
    EXPECT_EQ(ZKR4ChannelToOutputDestination(ZKR4_CHANNEL3), ZKR4OutputDestination(7));
#endif
}

// The mappings do not fail alike on a bad channel, which is why input and forIndex are separate
// columns.
struct ChannelCase {
    int channel;
    ZKR4InputSource input;
    ZKR4OutputDestination output;
    int inputSpec, outputSpec;
    ZKR4InputSource forIndex;
};

// For channels 8, -1 and 1000 the source and destination fall back to SDI1, while both crosspoints
// become 18 and the lookup by index gives the invalid source. Crosspoint numbers are not
// contiguous: channels use 0, 1, 6, 7 and 10 to 13, and inputs use 2, 3, 8, 9 and 14 to 17.
const ChannelCase kChannelCases[] = {
    {0, ZKR4_INPUTSOURCE_SDI1, ZKR4_OUTPUTDESTINATION_SDI1, 2, 0, ZKR4_INPUTSOURCE_SDI1},
    {1, ZKR4_INPUTSOURCE_SDI2, ZKR4_OUTPUTDESTINATION_SDI2, 3, 1, ZKR4_INPUTSOURCE_SDI2},
    {2, ZKR4_INPUTSOURCE_SDI3, ZKR4_OUTPUTDESTINATION_SDI3, 8, 6, ZKR4_INPUTSOURCE_SDI3},
    {3, ZKR4_INPUTSOURCE_SDI4, ZKR4_OUTPUTDESTINATION_SDI4, 9, 7, ZKR4_INPUTSOURCE_SDI4},
    {4, ZKR4_INPUTSOURCE_SDI5, ZKR4_OUTPUTDESTINATION_SDI5, 14, 10, ZKR4_INPUTSOURCE_SDI5},
    {5, ZKR4_INPUTSOURCE_SDI6, ZKR4_OUTPUTDESTINATION_SDI6, 15, 11, ZKR4_INPUTSOURCE_SDI6},
    {6, ZKR4_INPUTSOURCE_SDI7, ZKR4_OUTPUTDESTINATION_SDI7, 16, 12, ZKR4_INPUTSOURCE_SDI7},
    {7, ZKR4_INPUTSOURCE_SDI8, ZKR4_OUTPUTDESTINATION_SDI8, 17, 13, ZKR4_INPUTSOURCE_SDI8},
    {8, ZKR4_INPUTSOURCE_SDI1, ZKR4_OUTPUTDESTINATION_SDI1, 18, 18, ZKR4_INPUTSOURCE_INVALID},
    {-1, ZKR4_INPUTSOURCE_SDI1, ZKR4_OUTPUTDESTINATION_SDI1, 18, 18, ZKR4_INPUTSOURCE_INVALID},
    {1000, ZKR4_INPUTSOURCE_SDI1, ZKR4_OUTPUTDESTINATION_SDI1, 18, 18, ZKR4_INPUTSOURCE_INVALID},
};

TEST(ZKR4ChannelTable, MappingsPerChannel) {
    for (const auto& c : kChannelCases) {
        SCOPED_TRACE(c.channel);
        const ZKR4Channel ch = ZKR4Channel(c.channel);
        EXPECT_EQ(ZKR4ChannelToInputSource(ch), c.input);
        EXPECT_EQ(ZKR4ChannelToOutputDestination(ch), c.output);
        EXPECT_EQ(ZKR4ChannelToInputChannelSpec(ch), ZKR4Crosspoint(c.inputSpec));
        EXPECT_EQ(ZKR4ChannelToOutputChannelSpec(ch), ZKR4Crosspoint(c.outputSpec));
        // The cast turns -1 into 4294967295, so a negative channel is tested as a very large
        // index.
        EXPECT_EQ(GetZKR4InputSourceForIndex(uint32_t(c.channel)), c.forIndex);
        // channel n uses audio system n and embedded input n, unchecked
        EXPECT_EQ(int(ZKR4ChannelToAudioSystem(ch)), c.channel);
        // These two conversions pass the number straight through: channel 1000 gives 1000 and -1
        // gives -1, so a caller has to check the range first.
        EXPECT_EQ(int(ZKR4ChannelToEmbeddedAudioInput(ch)), c.channel);
        // index functions agree with the channel columns on 0-7 only
        if (c.channel >= 0 && c.channel < 8) {
            // The guard above is needed because these lookups fall back to the first entry out of
            // range, where the channel columns hold 18.
            EXPECT_EQ(GetZKR4CrosspointInputForIndex(uint32_t(c.channel)), ZKR4Crosspoint(c.inputSpec));
            EXPECT_EQ(GetZKR4CrosspointChannelForIndex(uint32_t(c.channel)), ZKR4Crosspoint(c.outputSpec));
            // This holds only within 0 to 7: channel 8 maps to SDI1, whose index is 0 and not 8.
            EXPECT_EQ(GetIndexForZKR4InputSource(c.input), c.channel);
        }
    }
}

TEST(ZKR4ChannelTable, IndexConversions) {
    // Both directions are checked, so index and channel must be exact inverses for the eight
    // channels.
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(GetZKR4ChannelForIndex(i), ZKR4Channel(i));
        EXPECT_EQ(GetIndexForZKR4Channel(ZKR4Channel(i)), i);
    }
    // A bad index gives channel 1, the same answer as index 0, so the result cannot be used to
    // detect the error.
    for (uint32_t i : {8u, 9u, 0xFFFFFFFFu})
        EXPECT_EQ(GetZKR4ChannelForIndex(i), ZKR4_CHANNEL1) << i;
    // The reverse direction falls back too: a bad channel returns index 0.
    for (int c : {8, -1, 100})
        EXPECT_EQ(GetIndexForZKR4Channel(ZKR4Channel(c)), 0u) << c;

    // Out-of-range indexes: input 1 for inputs, channel 1 for channels.
    EXPECT_EQ(GetZKR4CrosspointInputForIndex(8), ZKR4CROSSPOINT_INPUT1);
    EXPECT_EQ(GetZKR4CrosspointChannelForIndex(8), ZKR4CROSSPOINT_CHANNEL1);
    EXPECT_EQ(GetZKR4CrosspointInputForIndex(0xFFFFFFFF), ZKR4CROSSPOINT_INPUT1);
    // In contrast to the fallbacks above, an out-of-range channel is not clamped here and comes
    // back as 9.
    EXPECT_EQ(ZKR4ChannelToAudioSystem(ZKR4Channel(9)), ZKR4AudioSystem(9));
}

TEST(ZKR4CrosspointTable, IndexesAndSides) {
    // The index columns hold 0 both for the first entry and for a crosspoint of the other kind, so
    // the input flag is needed to tell them apart.
    struct Case { int crosspoint; bool input; uint32_t inputIndex, channelIndex, index; };
    // Crosspoints 4 and 5 are neither a numbered channel nor an input. They count as outputs and
    // give index 0 throughout, as do 18, -1 and 99.
    const Case cases[] = {
        {0, false, 0, 0, 0},  {1, false, 0, 1, 1},  {2, true, 0, 0, 4},   {3, true, 1, 0, 5},
        {4, false, 0, 0, 0},  {5, false, 0, 0, 0},  {6, false, 0, 2, 2},  {7, false, 0, 3, 3},
        {8, true, 2, 0, 6},   {9, true, 3, 0, 7},   {10, false, 0, 4, 8}, {13, false, 0, 7, 11},
        {14, true, 4, 0, 12}, {17, true, 7, 0, 15}, {18, false, 0, 0, 0}, {-1, false, 0, 0, 0},
        {99, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crosspoint);
        const ZKR4Crosspoint x = ZKR4Crosspoint(c.crosspoint);
        EXPECT_EQ(IsZKR4CrosspointInput(x), c.input);
        // Output is the plain negation of input, so invalid values such as -1 are also reported as
        // outputs.
        EXPECT_EQ(IsZKR4CrosspointOutput(x), !c.input);
        EXPECT_EQ(GetIndexForZKR4CrosspointInput(x), c.inputIndex);
        EXPECT_EQ(GetIndexForZKR4CrosspointChannel(x), c.channelIndex);
        // This index covers both kinds together, so crosspoint 2, the first input, is 4 here
        // although its input index is 0.
        EXPECT_EQ(GetIndexForZKR4Crosspoint(x), c.index);
    }
    // The 16-entry index runs channels 1-4, inputs 1-4, channels 5-8, inputs 5-8 and round-trips.
    const int order[16] = {0, 1, 6, 7, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    // For example, index 2 gives crosspoint 6 and 6 gives back 2, while index 4 gives crosspoint
    // 2.
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(GetZKR4CrosspointForIndex(i), ZKR4Crosspoint(order[i])) << i;
        EXPECT_EQ(GetIndexForZKR4Crosspoint(GetZKR4CrosspointForIndex(i)), i) << i;
    }
    // One past the end falls back to channel 1, so the round trip holds only for indexes 0 to 15.
    EXPECT_EQ(GetZKR4CrosspointForIndex(16), ZKR4CROSSPOINT_CHANNEL1);
}

} // namespace
