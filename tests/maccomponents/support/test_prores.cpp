/*
 * Builds small frames in byte vectors and checks how CZKR4_ProRes finds the pictures and reads,
 * writes and erases the ancillary block behind them. Frame lays out the sizes through PutBe32, and
 * the tests pass the buffer length along with the data so that limits can be checked. Damaged
 * sizes must leave the buffer untouched. The last two tests turn to CZKR4_RED, which judges frame
 * geometries and decodes clip data from a pair of timecode packets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zkr4prores.h"

namespace {

// Stores the high byte first whatever the byte order of the host; Be32 is its inverse.
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// A frame with header size h and pictures of the given sizes (one for
// progressive, two for interlaced), stored frame size = end of the pictures.
std::vector<uint8_t> Frame(size_t bufferSize, uint16_t h, uint32_t p0, uint32_t p1 = 0) {
  // The 0xEE filler makes unwritten bytes differ from zero, so a stray read or write shows up.
  // Nothing here checks bounds: the buffer must reach past the size field of the last picture.
  std::vector<uint8_t> f(bufferSize, 0xEE);
  PutBe32(&f[0], 8 + h + p0 + p1);
  f[8] = uint8_t(h >> 8);
  f[9] = uint8_t(h);
  // Bit 2 of byte 20 announces a second picture. Bit 0, clear here, marks an ancillary block.
  f[20] = p1 ? 0x04 : 0x00;
  // The size field starts one byte into the picture, and the picture itself starts at 8 + h.
  PutBe32(&f[8 + h + 1], p0);
  if (p1) PutBe32(&f[8 + h + p0 + 1], p1);
  return f;
}

// The offsets add up from the front: 8 + 148 = 156 for the first picture, 156 + 500 = 656 for its
// end, and 656 + 300 = 956 with a second one. The filler after the pictures does not count as
// ancillary data because its flag is clear.
TEST(ProResFrame, PicturesAndTheAncillaryOffset) {
  std::vector<uint8_t> f = Frame(4096, 148, 500);
  const uint32_t n = uint32_t(f.size());
  EXPECT_EQ(CZKR4_ProRes::GetPicture0Offset(f.data(), n), 156u);
  EXPECT_EQ(CZKR4_ProRes::GetPicture0Size(f.data(), n), 500u);
  EXPECT_EQ(CZKR4_ProRes::GetPicture1Size(f.data(), n), 0u);
  EXPECT_EQ(CZKR4_ProRes::GetAncOffset(f.data(), n), 656u);
  EXPECT_EQ(CZKR4_ProRes::GetAncSize(f.data(), n), 0u);
  EXPECT_EQ(CZKR4_ProRes::GetEndOfDataOffset(f.data(), n), 656u);

  std::vector<uint8_t> i = Frame(4096, 148, 500, 300);
  EXPECT_EQ(CZKR4_ProRes::GetPicture1Offset(i.data(), n), 656u);
  EXPECT_EQ(CZKR4_ProRes::GetPicture1Size(i.data(), n), 300u);
  EXPECT_EQ(CZKR4_ProRes::GetAncOffset(i.data(), n), 956u);
}

TEST(ProResFrame, WritingAndErasingTheAncillaryBlock) {
  // Header 148 and a picture of 844 bytes put the block at 1000.
  std::vector<uint8_t> f = Frame(4096, 148, 844);
  const uint32_t n = uint32_t(f.size());
  ASSERT_EQ(CZKR4_ProRes::GetAncOffset(f.data(), n), 1000u);
  const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The block is a two-byte length followed by the data, so 1000 + 2 + 10 = 1012 and the first
  // data byte lands at 1002.
  EXPECT_EQ(CZKR4_ProRes::WriteAncData(f.data(), n, data, 10), 1012u);
  EXPECT_EQ(Be32(f.data()), 1012u);
  EXPECT_EQ(f[20] & 1, 1);
  EXPECT_EQ(CZKR4_ProRes::GetAncSize(f.data(), n), 10u);
  EXPECT_EQ(f[1002], 1);
  EXPECT_EQ(CZKR4_ProRes::GetEndOfDataOffset(f.data(), n), 1012u);
  EXPECT_EQ(CZKR4_ProRes::EraseAncData(f.data(), n), 1004u);
  EXPECT_EQ(f[20] & 1, 0);
  EXPECT_EQ(f[1000], 0);
  EXPECT_EQ(CZKR4_ProRes::EraseAncData(f.data(), n), 1004u);  // nothing to erase

  // The room left in the buffer limits the data.
  std::vector<uint8_t> tight = Frame(1005, 148, 844);
  // Of the 1005 bytes, 1000 are frame and 2 hold the length, which leaves 3 for data.
  EXPECT_EQ(CZKR4_ProRes::WriteAncData(tight.data(), 1005, data, 10), 1005u);
  EXPECT_EQ(CZKR4_ProRes::GetAncSize(tight.data(), 1005), 3u);

  std::vector<uint8_t> big(70000, 7);
  std::vector<uint8_t> roomy = Frame(80000, 148, 844);
  CZKR4_ProRes::WriteAncData(roomy.data(), 80000, big.data(), uint32_t(big.size()));
  // There is room for all 70000 bytes, but the data is cut so that it and the two length bytes
  // make 65535, the largest 16-bit value.
  EXPECT_EQ(CZKR4_ProRes::GetAncSize(roomy.data(), 80000), 65533u);
}

TEST(ProResFrame, SizesPointingOutsideTheBufferNeverWrite) {
  const uint8_t data[4] = {1, 2, 3, 4};
  struct Case {
    const char* what;
    uint16_t header;
    uint32_t p0, p1;
  } cases[] = {
      {"header past the buffer", 0xFFF0, 10, 0},
      {"picture past the buffer", 148, 0x7FFFFFF0, 0},
      {"second picture past the buffer", 148, 100, 0xFFFFFFF0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f(1024, 0xEE);
    PutBe32(&f[0], 500);
    f[8] = uint8_t(c.header >> 8);
    f[9] = uint8_t(c.header);
    // The ancillary bit is set in all three cases, so reading and erasing cannot stop early on a
    // clear flag.
    f[20] = c.p1 ? 0x05 : 0x01;
    if (8u + c.header + 5 <= f.size()) PutBe32(&f[8 + c.header + 1], c.p0);
    if (c.p1) PutBe32(&f[8 + c.header + c.p0 + 1], c.p1);
    const std::vector<uint8_t> before = f;
    EXPECT_EQ(CZKR4_ProRes::GetAncOffset(f.data(), 1024), 0u) << c.what;
    EXPECT_EQ(CZKR4_ProRes::GetAncSize(f.data(), 1024), 0u) << c.what;
    EXPECT_EQ(CZKR4_ProRes::WriteAncData(f.data(), 1024, data, 4), 500u) << c.what;
    EXPECT_EQ(CZKR4_ProRes::EraseAncData(f.data(), 1024), 500u) << c.what;
    EXPECT_EQ(f, before) << c.what;
  }
  // A frame shorter than its header is left alone too.
  std::vector<uint8_t> tiny(12, 0);
  EXPECT_EQ(CZKR4_ProRes::GetPicture0Offset(tiny.data(), 12), 0u);
  EXPECT_EQ(CZKR4_ProRes::WriteAncData(tiny.data(), 12, data, 4), 0u);
}

// Value 26 shows that the two cameras order their characters differently: digits come first for
// kREDCameraOne, so 26 - 10 = 16 steps after 'A' is 'Q', while kREDCameraEpic gives '0'. Ten
// digits and 26 letters make 35 the last usable value.
TEST(RedCamera, GeometriesAndTrailingCharacters) {
  EXPECT_TRUE(CZKR4_RED::IsREDGeometry(4096, 2304));
  EXPECT_TRUE(CZKR4_RED::IsREDGeometry(2048, 1024));
  EXPECT_TRUE(CZKR4_RED::IsREDGeometry(384, 216));
  EXPECT_FALSE(CZKR4_RED::IsREDGeometry(1920, 1080));
  EXPECT_FALSE(CZKR4_RED::IsREDGeometry(4096, 2160));
  char c = 0;
  EXPECT_TRUE(CZKR4_RED::EnforceWildcardRange(c, 26, kREDCameraOne));
  EXPECT_EQ(c, 'Q');
  EXPECT_TRUE(CZKR4_RED::EnforceWildcardRange(c, 26, kREDCameraEpic));
  EXPECT_EQ(c, '0');
  EXPECT_TRUE(CZKR4_RED::EnforceWildcardRange(c, 9, kREDCameraOne));
  EXPECT_EQ(c, '9');
  EXPECT_FALSE(CZKR4_RED::EnforceWildcardRange(c, 36, kREDCameraOne));
}

TEST(RedCamera, ClipDataFromTwoTimecodePackets) {
  // P: letter C (2), reel 123, month 1 and day 5.
  const RP188_STRUCT p{0, (1u << 28) | (2u << 20) | (3u << 12), (2u << 28) | (5u << 20) | (1u << 12)};
  // Q: clip 456, position R (2), trailing values 1 and 12; bit 4 marks the
  // first packet as P.
  RP188_STRUCT q{0, (4u << 28) | (5u << 20) | (6u << 12), (1u << 28) | (12u << 20) | (2u << 6) | (1u << 4)};
  char letter, position, t1, t2;
  uint32_t reel, clip, date;
  // Digits are joined in decimal: 1, 2, 3 give reel 123, and month 1 with day 5 gives 1 * 100 + 5
  // = 105.
  ASSERT_TRUE(CZKR4_RED::ParseCameraData(p, q, letter, reel, position, clip, date, t1, t2, kREDCameraOne));
  EXPECT_EQ(letter, 'C');
  EXPECT_EQ(reel, 123u);
  EXPECT_EQ(position, 'R');
  EXPECT_EQ(clip, 456u);
  EXPECT_EQ(date, 105u);
  EXPECT_EQ(t1, '1');
  EXPECT_EQ(t2, 'C');
  // Position code 3 fails, with the earlier outputs kept.
  q.High |= 3u << 6;
  EXPECT_FALSE(CZKR4_RED::ParseCameraData(p, q, letter, reel, position, clip, date, t1, t2, kREDCameraOne));
  EXPECT_EQ(reel, 123u);
}

}  // namespace
