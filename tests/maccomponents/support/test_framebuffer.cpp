/*
 * Checks how the frame buffers keep their memory and how frame sizes follow from pixel types.
 * FrameBuffer works on a plain byte count, while MacFrameBuffer derives the count from a type,
 * width and height and remembers those three. Both are filled through UpdateBuffer and emptied by
 * Dispose.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framebuffer.h"
#include "vyxquicktime.h"

namespace {

TEST(FrameBuffer, GrowsPageAlignedAndNeverShrinks) {
  FrameBuffer f;
  ASSERT_TRUE(f.UpdateBuffer(10000));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(f.buffer) % 4096, 0u);
  uint8_t* first = f.buffer;
  // A smaller request changes only size; the pointer and the capacity of 10000 stay, so pointers
  // into the buffer remain good.
  ASSERT_TRUE(f.UpdateBuffer(100));
  EXPECT_EQ(f.buffer, first);
  EXPECT_EQ(f.capacity, 10000u);
  EXPECT_EQ(f.size, 100u);
  f.Dispose();
  EXPECT_EQ(f.buffer, nullptr);
  EXPECT_EQ(f.capacity, 0u);
}

TEST(FrameBuffer, AFailedAllocationLeavesNoCapacitySoTheNextCallRetries) {
  FrameBuffer f;
  ASSERT_TRUE(f.UpdateBuffer(64));
  // Any nonzero result means failure, as with posix_memalign, which this replaces.
  gFrameBufferAllocate = [](void**, size_t, size_t) { return 12; };
  testing::internal::CaptureStdout();
  EXPECT_FALSE(f.UpdateBuffer(100000));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR allocating 100000 byte frame buffer!!\n");
  // The allocator is a global, so it must be put back before the retry below and before other
  // tests allocate.
  gFrameBufferAllocate = posix_memalign;
  EXPECT_EQ(f.buffer, nullptr);
  EXPECT_EQ(f.capacity, 0u);
  EXPECT_EQ(f.size, 0u);
  EXPECT_TRUE(f.UpdateBuffer(64));
  EXPECT_NE(f.buffer, nullptr);
}

TEST(MacFrameBuffer, SizesFramesByType) {
  struct Case {
    const char* type;
    uint32_t width, height, rowBytes, frameBytes;
  } cases[] = {
      {"v210", 1280, 720, 3456, 720 * 3456}, {"2vuy", 720, 486, 1440, 1440 * 486}, {"Qrez", 960, 540, 1920, 1920 * 540},
      {"R10k", 100, 2, 400, 800},            {"r4fl", 10, 2, 160, 320},            {"apcn", 1920, 1080, 5120, 1105920},
  };
  for (const Case& c : cases) {
    // Each type is a four-letter literal with its terminator, so the pointer can be viewed as the
    // five-character array VyxFourCC takes.
    const OSType t = VyxFourCC(*reinterpret_cast<const char(*)[5]>(c.type));
    // apcn's frame size is not rows times row bytes, so only its frame size is checked.
    if (t != VyxFourCC("apcn")) {
      EXPECT_EQ(MacFrameBuffer::GetRowBytes(t, c.width), c.rowBytes) << c.type;
    }
    EXPECT_EQ(MacFrameBuffer::GetFrameBytes(t, c.width, c.height), c.frameBytes) << c.type;
  }
  EXPECT_EQ(MacFrameBuffer::GetRowBytes(32, 7), 28u);

  MacFrameBuffer m;
  ASSERT_TRUE(m.UpdateBuffer(VyxFourCC("v210"), 1280, 720));
  EXPECT_EQ(m.size, 720u * 3456u);
  uint8_t* first = m.buffer;
  // The marker shows that a repeated request keeps the contents as well as the address.
  m.buffer[0] = 0x5A;
  ASSERT_TRUE(m.UpdateBuffer(VyxFourCC("v210"), 1280, 720));
  EXPECT_EQ(m.buffer, first);  // the same three values allocate once
  EXPECT_EQ(m.buffer[0], 0x5A);
  m.Dispose();
  EXPECT_EQ(m.fourCC, 0u);
  EXPECT_EQ(m.width, 0u);
}

TEST(MacFrameBuffer, UnknownTypesWarnAndCountAs2vuy) {
  testing::internal::CaptureStdout();
  // Counted as 2vuy, 720 pixels at two bytes each give 1440.
  EXPECT_EQ(MacFrameBuffer::GetRowBytes(VyxFourCC("yuvs"), 720), 1440u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning GetRowBytes is undefined for  yuvs - using 2vuy\n");
}

TEST(MacFrameBuffer, DeviceFormatOfTypes) {
  EXPECT_EQ(MacFrameBuffer::GetFrameBufferFormat(VyxFourCC("Qrez"), false), ZKR4_FBF_8BIT_YCBCR);
  EXPECT_EQ(MacFrameBuffer::GetFrameBufferFormat(VyxFourCC("raw "), false), ZKR4_FBF_RGBA);
  EXPECT_EQ(MacFrameBuffer::GetFrameBufferFormat(VyxFourCC("R10k"), true), ZKR4_FBF_10BIT_DPX);
  EXPECT_EQ(int(MacFrameBuffer::GetFrameBufferFormat(VyxFourCC("R10g"), false)), 15);
  EXPECT_EQ(MacFrameBuffer::GetFrameBufferFormat(VyxFourCC("ap4h"), false), ZKR4_FBF_PRORES);
  EXPECT_EQ(MacFrameBuffer::GetFrameBufferFormat(VyxFourCC("v210"), false), ZKR4_FBF_10BIT_YCBCR);
}

}  // namespace
