/*
 * Checks that StreamsBuffer keeps its size in use apart from its allocated size, and that fills
 * and copies stay within the size in use. The member forms are given counts that are negative or
 * too large and must cut them to what fits; the static forms work on bare memory and take the
 * count as given. Bytes preset to a known value show how far each write reached.
 */
#include "streamsbuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(StreamsBuffer, SizingReusesCapacity) {
  StreamsBuffer b;
  EXPECT_EQ(b.GetBuffer(), nullptr);
  b.SetSizeWithReuse(100);
  EXPECT_EQ(b.GetSize(), 100u);
  EXPECT_EQ(b.GetActualSize(), 100u);
  void* block = b.GetBuffer();
  // Shrinking keeps the same block and its 100 allocated bytes; growing to 200 raises the
  // allocated size, and SetSize(0) gives the block up altogether.
  b.SetSizeWithReuse(50);
  EXPECT_EQ(b.GetBuffer(), block);
  EXPECT_EQ(b.GetSize(), 50u);
  EXPECT_EQ(b.GetActualSize(), 100u);
  b.SetSizeWithReuse(200);
  EXPECT_EQ(b.GetActualSize(), 200u);
  b.SetSize(0);
  EXPECT_EQ(b.GetBuffer(), nullptr);
  EXPECT_EQ(b.GetActualSize(), 0u);
}

TEST(StreamsBuffer, AppendCopyAssignCompare) {
  StreamsBuffer b(5);
  std::memcpy(b.GetBuffer(), "abcde", 5);
  b.AppendSize(10);
  EXPECT_EQ(b.GetSize(), 15u);
  EXPECT_EQ(b.GetActualSize(), 15u);
  EXPECT_EQ(std::memcmp(b.GetBuffer(), "abcde", 5), 0);
  b.AppendSize(0);
  EXPECT_EQ(b.GetSize(), 15u);

  StreamsBuffer small(5);
  std::memcpy(small.GetBuffer(), "abcde", 5);
  StreamsBuffer empty;
  small += empty;
  EXPECT_EQ(small.GetSize(), 5u);
  StreamsBuffer three(3);
  std::memcpy(three.GetBuffer(), "xyz", 3);
  small += three;
  ASSERT_EQ(small.GetSize(), 8u);
  EXPECT_EQ(std::memcmp(small.GetBuffer(), "abcdexyz", 8), 0);
  // Here the source is the buffer that has to grow, so its eight bytes must still be readable once
  // there is room for sixteen.
  small += small;
  ASSERT_EQ(small.GetSize(), 16u);
  EXPECT_EQ(std::memcmp(small.GetBuffer(), "abcdexyzabcdexyz", 16), 0);

  StreamsBuffer c(empty);
  EXPECT_EQ(c.GetSize(), 0u);
  EXPECT_EQ(c.GetActualSize(), 0u);
  EXPECT_EQ(c.GetBuffer(), nullptr);
  StreamsBuffer d(three);
  d = empty;
  EXPECT_EQ(d.GetBuffer(), nullptr);
  d = three;
  EXPECT_TRUE(d == three);
  // Two empty buffers do not count as equal, so equality cannot serve as a test for emptiness.
  EXPECT_FALSE(StreamsBuffer() == StreamsBuffer());
  StreamsBuffer reuse(100);
  reuse.SetSizeWithReuse(3);
  std::memcpy(reuse.GetBuffer(), "xyz", 3);
  StreamsBuffer copy(reuse);
  EXPECT_EQ(copy.GetActualSize(), 3u);  // a copy holds only the bytes in use
  EXPECT_TRUE(copy == three);
}

TEST(StreamsBuffer, MemberFillsStayInsideTheBuffer) {
  // A negative count means as many whole elements as fit: 5 bytes hold two 16-bit values, so 4
  // bytes change, and 13 bytes hold two 6-byte groups, so 12 change. A count that is too large is
  // cut the same way: 40 bytes take two of the nine 16-byte elements, 32 bytes in all.
  struct Case {
    const char* name;
    uint32_t size;
    long long count;
    uint32_t written;  // bytes expected to change
  } cases[] = {
      {"16 negative", 5, -1, 4}, {"16 exact", 6, 3, 6},   {"16 too many", 6, 100, 6}, {"24 negative", 10, -1, 9},
      {"48 negative", 13, -1, 12}, {"128 too many", 40, 9, 32}, {"var negative", 10, -1, 9},
  };
  for (const Case& c : cases) {
    // One spare byte behind the buffer's size in use must never be touched.
    StreamsBuffer b(c.size + 1);
    // No fill value contains the byte 0xEE, so any other byte found later was written by the fill.
    std::memset(b.GetBuffer(), 0xEE, c.size + 1);
    b.SetSizeWithReuse(c.size);
    std::string n = c.name;
    const uint32_t four[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    const uint8_t pattern[3] = {1, 2, 3};
    if (n.rfind("16", 0) == 0) b.SetVal16(0x1234, c.count);
    if (n.rfind("24", 0) == 0) b.SetVal24(1, 2, 3, c.count);
    if (n.rfind("48", 0) == 0) b.SetVal48(1, 2, 3, c.count);
    if (n.rfind("128", 0) == 0) b.SetVal128(four, c.count);
    if (n.rfind("var", 0) == 0) b.SetValVar(pattern, 3, c.count);
    const uint8_t* p = static_cast<const uint8_t*>(b.GetBuffer());
    // Ends up one past the last changed byte, which equals the bytes written because the fills
    // start at offset 0.
    uint32_t changed = 0;
    for (uint32_t i = 0; i < c.size + 1; ++i)
      if (p[i] != 0xEE) changed = i + 1;
    EXPECT_EQ(changed, c.written) << c.name;
  }
  StreamsBuffer b(5);
  b.SetVal16(0x1234, -1);
  uint16_t v;
  std::memcpy(&v, static_cast<char*>(b.GetBuffer()) + 2, 2);
  EXPECT_EQ(v, 0x1234);
}

TEST(StreamsBuffer, StaticFillsWriteExactElements) {
  std::vector<uint8_t> mem(1000, 0xEE);
  StreamsBuffer::SetVal24(mem.data(), 1, 2, 3, 300);
  for (int i = 0; i < 900; ++i) ASSERT_EQ(mem[i], (i % 3) + 1);
  EXPECT_EQ(mem[900], 0xEE);
  StreamsBuffer::SetVal32(mem.data(), 0x04030201u, 100);
  for (int i = 0; i < 400; ++i) ASSERT_EQ(mem[i], (i % 4) + 1);
  const uint32_t four[4] = {1, 2, 3, 4};
  StreamsBuffer::SetVal128(mem.data(), four, 7);
  uint32_t w;
  // Offset 108 is the last 32-bit word of the seventh and final element.
  std::memcpy(&w, mem.data() + 16 * 6 + 12, 4);
  EXPECT_EQ(w, 4u);
  // A null destination and a zero-length pattern must both return without harm; finishing the test
  // is the check.
  StreamsBuffer::SetVal8(nullptr, 1, 10);
  StreamsBuffer::SetValVar(mem.data(), four, 0, 10);
}

TEST(StreamsBuffer, PitchedCopies) {
  // Static form: 1920-byte rows, destination stepping back 2048 per row.
  std::vector<uint8_t> src(1920 * 3), dst(2048 * 3, 0);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i / 1920 + 1);
  // The destination pointer starts at the last row and steps back, so the picture lands upside
  // down: source row 1 in destination row 2, source row 3 in row 0.
  EXPECT_EQ(StreamsBuffer::CopyWithPitch(dst.data() + 2048 * 2, src.data(), 1920, -2048, 3), 3);
  EXPECT_EQ(dst[2048 * 2], 1);
  EXPECT_EQ(dst[2048], 2);
  EXPECT_EQ(dst[0], 3);
  // Each row copies 1920 bytes, the smaller of the two pitches, and leaves the rest of the 2048
  // alone.
  EXPECT_EQ(dst[1920], 0);

  // Member form: only rows that fit.
  struct Case {
    uint32_t size;
    // A row counts only if it fits whole, so 95 bytes take nine rows of 10. With a pitch of -10
    // the second row would begin before the buffer, which leaves one.
    int srcPitch, dstPitch, rows, copied;
  } cases[] = {{100, 10, 10, 10, 10}, {100, 10, 10, 11, 10}, {95, 10, 10, 10, 9},
               {100, 10, 20, 10, 5},  {100, 30, 10, 10, 10}, {100, 10, -10, 3, 1},
               {5, 10, 10, 3, 0}};
  for (const Case& c : cases) {
    StreamsBuffer b(c.size);
    std::vector<uint8_t> s(4096, 7);
    EXPECT_EQ(b.CopyWithPitch(s.data(), c.srcPitch, c.dstPitch, c.rows), c.copied) << c.size << "/" << c.dstPitch;
  }
  StreamsBuffer empty;
  EXPECT_EQ(empty.CopyWithPitch(src.data(), 10, 10, 1), 0);
}

TEST(StreamsBuffer, StridedCopies) {
  StreamsBuffer b(12);
  std::memset(b.GetBuffer(), 0, 12);
  const uint16_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The last two arguments are gaps added to the 2-byte element, giving steps of 6 in the
  // destination and 4 in the source. Ten elements are asked for, but 12 bytes hold only those at
  // offsets 0 and 6.
  b.Copy2(src, 2, 10, 4, 2);  // every other source element into 6-byte steps
  const uint8_t* p = static_cast<const uint8_t*>(b.GetBuffer());
  uint16_t a, c;
  std::memcpy(&a, p, 2);
  std::memcpy(&c, p + 6, 2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(c, 3);
  for (int i : {2, 3, 4, 5, 8, 9, 10, 11}) EXPECT_EQ(p[i], 0) << i;
  uint8_t three[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, out[9] = {};
  EXPECT_EQ(StreamsBuffer::Copy2(out, three, 3, 3, 0, 0), 3u);
  EXPECT_EQ(std::memcmp(out, three, 9), 0);
  StreamsBuffer small(4);
  small.Copy("abcdefgh", 8);
  EXPECT_EQ(std::memcmp(small.GetBuffer(), "abcd", 4), 0);
}

TEST(StreamsBuffer, AppendRefusesWrap) {
  StreamsBuffer b(16);
  // In 32 bits 16 + 0xFFFFFFF8 wraps round to 8, which would shrink the buffer; the call must
  // leave size and block as they were.
  b.AppendSize(0xFFFFFFF8u);
  EXPECT_EQ(b.GetSize(), 16u);
  EXPECT_NE(b.GetBuffer(), nullptr);
}

}  // namespace
