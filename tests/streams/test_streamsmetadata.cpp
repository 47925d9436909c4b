#include "streamsmetadata.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StreamsMetadata, FixedLengthFields) {
  StreamsMetadata m;
  for (int k = 0; k < 7; ++k) EXPECT_FALSE(m.QueryExists(static_cast<StreamsMetadataString>(k)));
  char buf[16];
  std::memset(buf, 'x', sizeof(buf));
  EXPECT_TRUE(m.Query(buf, 8, StreamsMetadataString_Name));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[i], 0);
  EXPECT_EQ(buf[8], 'x');

  EXPECT_TRUE(m.Set("ABCDEFG", StreamsMetadataString_Tape));
  EXPECT_TRUE(m.QueryExists(StreamsMetadataString_Tape));
  std::memset(buf, 'x', sizeof(buf));
  m.Query(buf, 4, StreamsMetadataString_Tape);
  EXPECT_EQ(std::string(buf, 5), "ABCDx");
  std::memset(buf, 'x', sizeof(buf));
  m.Query(buf, 10, StreamsMetadataString_Tape);
  EXPECT_EQ(std::string(buf, 11), std::string("ABCDEFG\0\0\0x", 11));

  std::memset(buf, 'x', sizeof(buf));
  EXPECT_TRUE(m.QueryTitle(buf, 16, StreamsMetadataString_Copyright));
  EXPECT_EQ(std::string(buf, 16), std::string("Copyright\0\0\0\0\0\0\0", 16));
}

TEST(StreamsMetadata, InvalidKinds) {
  StreamsMetadata m;
  for (int kind : {7, -1, 1000}) {
    auto k = static_cast<StreamsMetadataString>(kind);
    EXPECT_FALSE(m.Set("x", k));
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(m.Query(buf, 4, k));
    EXPECT_FALSE(m.QueryTitle(buf, 4, k));
    EXPECT_EQ(buf[0], 'x');
    EXPECT_FALSE(m.QueryExists(k));
  }
  EXPECT_EQ(m, StreamsMetadata());
}

TEST(StreamsMetadata, CompareAssignReset) {
  StreamsMetadata a, b;
  a.Set("scene 1", StreamsMetadataString_Scene);
  EXPECT_NE(a, b);
  b = a;
  EXPECT_EQ(a, b);
  StreamsMetadata c(a);
  EXPECT_EQ(c, a);
  a.Reset();
  EXPECT_EQ(a, StreamsMetadata());
  EXPECT_EQ(c.QueryString(StreamsMetadataString_Scene), "scene 1");
}

}  // namespace
