/*
 * Checks a codec module that opens with status 0 yet offers no conversions: its feature count is
 * 0, each conversion and write tried here answers 3, and the codec pack's factory still creates
 * it.
 */
#include <gtest/gtest.h>

#include "streamscodec.h"
#include "streamscodecavi.h"
#include "streamsdatacontrol.h"
#include "streamsfourcc.h"
#include "streamspack.h"
#include "streamsregistry.h"

TEST(StreamsCodecAvi, OpensWithoutEntriesAndConvertsNothing) {
  StreamsCodecAvi codec;
  EXPECT_EQ(codec.Open(), 0);
  StreamsDataCodecFeatures features;
  ASSERT_EQ(codec.Query(features), 0);
  // Starts at -1 so that the 0 checked below must have been written by QueryType.
  long long count = -1;
  features.QueryType(16, count);
  EXPECT_EQ(count, 0);

  for (uint32_t code : {StreamsFourccCode('v', '2', '1', '0'), StreamsFourccCode('d', 'v', 's', 'd')}) {
    StreamsDataVideoImage source, target;
    source.SetType(4, static_cast<long long>(code));
    source.SetType(1, 720LL);
    target.SetType(1, 16LL);
    target.SetType(5, 64LL);
    // Copied after the target is filled, so the comparison below catches a refused call that still
    // changed a property.
    const StreamsDataVideoImage before = target;
    EXPECT_EQ(codec.Do(source, target), 3);
    EXPECT_EQ(codec.Compress(&source, &target), 3);
    EXPECT_EQ(codec.Decompress(&source, &target), 3);
    EXPECT_TRUE(target == before);
  }
  EXPECT_EQ(codec.FindMatchingFourcc(StreamsFourccCode('d', 'v', 's', 'd')), 0u);
  EXPECT_EQ(codec.FindMatchingFourcc(0), 0u);
  StreamsDataControl configure(1, 26LL), about(1, 27LL);
  EXPECT_EQ(codec.Write(configure), 3);
  EXPECT_EQ(codec.Write(about), 3);
  EXPECT_EQ(codec.Close(), 0);
}

TEST(StreamsCodecAvi, CodecPackCreatesAndKeepsIt) {
  StreamsCodecRegisterModules();
  ASSERT_TRUE(StreamsIsModuleRegistered("StreamsCodecAvi"));
  StreamsLib* made = StreamsPack::Factory(3);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsSameId("StreamsCodecAvi"));
  delete made;
}
