// The DV encoder stand-in, looked up by name: it keeps to the room it is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codectestsupport.h"
#include "vyxdv.h"

namespace {

using vyxcodectest::Library;

TEST(DvStandIn, CompressKeepsToItsCapacity) {
  Library lib(VYX_DV_ENCODER_PATH);
  ASSERT_TRUE(lib.Loaded());
  auto* make = lib.Get<decltype(DVNewEnc)>("DVNewEnc");
  auto* done = lib.Get<decltype(DVDoneEnc)>("DVDoneEnc");
  auto* compress = lib.Get<decltype(DVCompressBuffer)>("DVCompressBuffer");
  ASSERT_TRUE(make && done && compress);
  DVHandle enc = make();
  ASSERT_NE(enc, nullptr);
  // 1440 bytes a line for 576 lines, and a frame of 144000 bytes followed by 16 guard bytes.
  std::vector<uint8_t> picture(720 * 2 * 576, 0x80), frame(144000 + 16, 0xAB);
  // With room one byte short the call returns 0 and must leave the buffer as it was.
  EXPECT_EQ(compress(enc, picture.data(), 1440, frame.data(), 143999, 720, 576, 0, 10, kDVPixelFormat, 0, nullptr), 0u);
  EXPECT_EQ(frame[0], 0xAB);
  // Exactly enough room is accepted; the result is the frame's size, and the guard byte after it
  // must survive.
  EXPECT_EQ(compress(enc, picture.data(), 1440, frame.data(), 144000, 720, 576, 0, 10, kDVPixelFormat, 0, nullptr),
            144000u);
  EXPECT_EQ(frame[144000], 0xAB);
  done(enc);
}

}  // namespace
