/*
 * Feeds hand-built DV and ProRes frames to two parsers that pull side data out of compressed
 * samples. Both take a size beside the pointer, so the tests put blocks at, just before and just
 * past the end of what that size allows. The DV search answers 0 or -1 and fills four caption
 * bytes either way, while the ProRes copy answers the number of bytes copied, 0 meaning none.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foreignframes.h"

namespace {

using velko::CopyProResAncillary;
using velko::FindDVClosedCaption;

// A DV frame of the size with a pack written at the block and pack index.
std::vector<uint8_t> DVFrame(size_t size) { return std::vector<uint8_t>(size, 0x00); }
void Pack(std::vector<uint8_t>& f, size_t block, size_t pack, std::vector<uint8_t> bytes) {
  // Blocks are 80 bytes, with three bytes ahead of the five-byte packs. Block 3, pack 14 starts at
  // 240 + 3 + 70 = 313 and ends at 317, inside the block's 240 to 319.
  for (size_t i = 0; i < bytes.size(); ++i) f[block * 80 + 3 + pack * 5 + i] = bytes[i];
}

TEST(DVCaptions, TheFirstCaptionPackOfTheAuxiliaryBlocksIsRead) {
  struct Case {
    const char* what;
    size_t size;
    std::vector<std::pair<std::pair<size_t, size_t>, std::vector<uint8_t>>> packs;
    int result;
    std::vector<uint8_t> bytes;
  };
  // Block 3 needs 320 bytes of frame and block 5 needs 480, so 319 and 479 are each one byte
  // short.
  const Case cases[] = {
      {"first pack of block 3", 120000, {{{3, 0}, {0x65, 0x14, 0x2C, 0x94, 0x20}}}, 0, {0x14, 0x2C, 0x94, 0x20}},
      {"0xFF reads as 0x80", 120000, {{{3, 14}, {0x65, 0xFF, 0x01, 0xFF, 0x7F}}}, 0, {0x80, 0x01, 0x80, 0x7F}},
      {"block 5 when 3 and 4 have none", 120000, {{{5, 7}, {0x65, 1, 2, 3, 4}}}, 0, {1, 2, 3, 4}},
      {"the first one wins", 120000, {{{4, 2}, {0x65, 9, 9, 9, 9}}, {{3, 5}, {0x65, 5, 6, 7, 8}}}, 0, {5, 6, 7, 8}},
      {"other packs are passed over", 120000, {{{3, 0}, {0x60, 1, 2, 3, 4}}}, -1, {0x80, 0x80, 0x80, 0x80}},
      {"shorter than block 3", 319, {}, -1, {0x80, 0x80, 0x80, 0x80}},
      {"ends inside block 5", 479, {{{5, 0}, {0x65, 1, 2, 3, 4}}}, -1, {0x80, 0x80, 0x80, 0x80}},
      {"block 4 read before a short block 5", 479, {{{4, 14}, {0x65, 1, 2, 3, 4}}}, 0, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    // The vector has at least 480 bytes even where the size passed on is smaller, so Pack can
    // write into block 5.
    std::vector<uint8_t> f = DVFrame(std::max<size_t>(c.size, 480));
    for (const auto& p : c.packs) Pack(f, p.first.first, p.first.second, p.second);
    // Starting from zeros shows that a failed search writes the 0x80 bytes itself.
    uint8_t bytes[4] = {0, 0, 0, 0};
    EXPECT_EQ(FindDVClosedCaption(f.data(), c.size, bytes), c.result) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), c.bytes) << c.what;
  }
  uint8_t bytes[4];
  EXPECT_EQ(FindDVClosedCaption(nullptr, 1000, bytes), -1);
}

// A progressive ProRes frame: header of h bytes, one picture of p bytes, then
// an ancillary block whose length word says length.
std::vector<uint8_t> ProRes(size_t bufferSize, uint16_t h, uint32_t p, bool flagged, uint32_t length) {
  std::vector<uint8_t> f(bufferSize, 0xEE);
  f[8] = uint8_t(h >> 8);
  f[9] = uint8_t(h);
  f[20] = flagged ? 0x01 : 0x00;
  // With h = 148 and p = 500 the picture starts at 156 and the ancillary block at 656. Sizes are
  // stored high byte first.
  const size_t pic = 8 + h;
  f[pic + 1] = uint8_t(p >> 24), f[pic + 2] = uint8_t(p >> 16), f[pic + 3] = uint8_t(p >> 8), f[pic + 4] = uint8_t(p);
  const size_t anc = pic + p;
  // A picture size may point past the buffer: 156 + 5000 lies beyond 1000 bytes, and then no block
  // is written.
  if (anc + 2 <= bufferSize) {
    f[anc] = uint8_t(length >> 8);
    f[anc + 1] = uint8_t(length);
    for (size_t i = 0; i < length && anc + 2 + i < bufferSize; ++i) f[anc + 2 + i] = uint8_t(i);
  }
  return f;
}

TEST(ProResAncillary, OnlyABlockInsideTheSampleAndTheBufferIsCopied) {
  struct Case {
    const char* what;
    size_t size;
    bool flagged;
    uint32_t length;
    uint32_t copied;
  };
  const uint32_t at = 8 + 148 + 500;
  // The count copied includes the two-byte length word, so 65533 gives 65535, the largest taken. A
  // length of 65535 makes 65537, which would wrap to 1 in 16 bits.
  const Case cases[] = {
      {"a block inside", at + 2 + 100, true, 100, 102},
      {"an empty block", at + 2, true, 0, 2},
      {"not flagged", at + 2 + 100, false, 100, 0},
      {"one byte past the sample", at + 2 + 99, true, 100, 0},
      {"no room for the length word", at + 1, true, 0, 0},
      {"the largest that fits the buffer", at + 2 + 65533, true, 65533, 65535},
      {"the length word would not fit", at + 2 + 65535, true, 65535, 0},
      {"one too many for the buffer", at + 2 + 65534, true, 65534, 0},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> f = ProRes(c.size, 148, 500, c.flagged, c.length);
    // The sixteen extra bytes hold 0x11, so a copy running past the buffer's end shows in the
    // check of the first of them.
    std::vector<uint8_t> out(velko::kAncillaryBufferSize + 16, 0x11);
    EXPECT_EQ(CopyProResAncillary(f.data(), uint32_t(f.size()), out.data()), c.copied) << c.what;
    if (c.copied > 0) {
      EXPECT_EQ(out[0], uint8_t(c.length >> 8)) << c.what;
      EXPECT_EQ(out[c.copied - 1], f[at + c.copied - 1]) << c.what;
    }
    EXPECT_EQ(out[velko::kAncillaryBufferSize], 0x11) << c.what;
  }
  // A picture size that points outside the sample.
  const std::vector<uint8_t> bad = ProRes(1000, 148, 5000, true, 4);
  std::vector<uint8_t> out(velko::kAncillaryBufferSize);
  EXPECT_EQ(CopyProResAncillary(bad.data(), uint32_t(bad.size()), out.data()), 0u);
}

}  // namespace
