// Byte-order numbers against libavutil's own readers and writers, and the
// reader's refusal to pass its range's end.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include "vyxbytes.h"

namespace {

TEST(VyxBytes, NumbersReadAndWriteAsLibavutilsDo) {
  std::mt19937_64 random(5);
  for (int trial = 0; trial < 200; ++trial) {
    uint8_t b[8];
    const uint64_t v = random();
    for (auto& x : b) x = uint8_t(random());
    EXPECT_EQ(vyxbytes::Be16(b), AV_RB16(b));
    EXPECT_EQ(vyxbytes::Be32(b), AV_RB32(b));
    EXPECT_EQ(vyxbytes::Be64(b), AV_RB64(b));
    EXPECT_EQ(vyxbytes::Be(b, 3), AV_RB24(b));
    EXPECT_EQ(vyxbytes::Le16(b), AV_RL16(b));
    EXPECT_EQ(vyxbytes::Le32(b), AV_RL32(b));
    EXPECT_EQ(vyxbytes::Le64(b), AV_RL64(b));
    EXPECT_EQ(vyxbytes::Le(b, 3), AV_RL24(b));
    uint8_t ours[8], theirs[8];
    vyxbytes::PutBe64(ours, v);
    AV_WB64(theirs, v);
    EXPECT_EQ(0, memcmp(ours, theirs, 8));
    vyxbytes::PutLe64(ours, v);
    AV_WL64(theirs, v);
    EXPECT_EQ(0, memcmp(ours, theirs, 8));
    vyxbytes::PutBe32(ours, uint32_t(v));
    AV_WB32(theirs, uint32_t(v));
    EXPECT_EQ(0, memcmp(ours, theirs, 4));
    vyxbytes::PutLe16(ours, uint32_t(v));
    AV_WL16(theirs, uint16_t(v));
    EXPECT_EQ(0, memcmp(ours, theirs, 2));
  }
}

// Each read takes its bytes in turn; one that would pass the end reads
// nothing, gives 0 and fails every read after it, even one that would fit.
TEST(VyxBytes, AReaderNeverPassesItsEnd) {
  const uint8_t b[] = {0x00, 0x00, 0x00, 0x10, 'm', 'o', 'o', 'v', 0xAB, 0xCD, 0xEF};
  {
    vyxbytes::Reader r(b, sizeof b);
    EXPECT_EQ(r.Be32(), 0x10u);
    EXPECT_EQ(r.Be32(), 0x6D6F6F76u);
    EXPECT_EQ(r.Le16(), 0xCDABu);
    EXPECT_EQ(r.Left(), 1u);
    EXPECT_EQ(r.Be16(), 0u);  // one byte left
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.U8(), 0u);  // would fit, but the reader has failed
    EXPECT_EQ(r.Pos(), 10u);
  }
  {
    vyxbytes::Reader r(b, 4);
    EXPECT_EQ(r.Be64(), 0u);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Pos(), 0u);
  }
  {
    vyxbytes::Reader r(b, sizeof b);
    EXPECT_TRUE(r.Seek(sizeof b));
    EXPECT_EQ(r.Left(), 0u);
    EXPECT_FALSE(r.Seek(sizeof b + 1));
    EXPECT_FALSE(r.Ok());
  }
  {
    vyxbytes::Reader r(b, sizeof b);
    EXPECT_FALSE(r.Skip(SIZE_MAX));  // no wrap-around
    EXPECT_EQ(r.Take(1), nullptr);
  }
  {
    vyxbytes::Reader r(nullptr, 100);  // no bytes at all
    EXPECT_EQ(r.Left(), 0u);
    EXPECT_EQ(r.U8(), 0u);
    EXPECT_FALSE(r.Ok());
  }
}

// Atom headers: the 32-bit size, the 64-bit one after a size of 1, and a
// header cut short at each length.
TEST(VyxBytes, AtomHeaders) {
  const std::vector<uint8_t> small = {0, 0, 0, 24, 'f', 't', 'y', 'p'};
  const std::vector<uint8_t> large = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 1, 0, 0, 0, 0x20};
  vyxbytes::AtomHeader h;
  vyxbytes::Reader a(small.data(), small.size());
  ASSERT_TRUE(vyxbytes::ReadAtomHeader(a, h));
  EXPECT_EQ(h.size, 24u);
  EXPECT_EQ(h.type, uint32_t('f') << 24 | uint32_t('t') << 16 | uint32_t('y') << 8 | uint32_t('p'));
  EXPECT_EQ(h.length, 8u);
  vyxbytes::Reader b(large.data(), large.size());
  ASSERT_TRUE(vyxbytes::ReadAtomHeader(b, h));
  EXPECT_EQ(h.size, (uint64_t(1) << 32) + 0x20);
  EXPECT_EQ(h.length, 16u);
  EXPECT_EQ(b.Pos(), 16u);
  for (size_t cut : {0u, 7u, 9u, 15u}) {
    SCOPED_TRACE(cut);
    vyxbytes::Reader r(large.data(), cut);
    EXPECT_FALSE(vyxbytes::ReadAtomHeader(r, h));
  }
}

}  // namespace
