/*
 * Drives the streams data classes through their numbered keys: SetType stores a value or returns
 * an error code, and QueryInt64, QueryPointer, QueryRect and QueryTimeBase read it back. A return
 * of 0 means accepted; 3, 4 and 8 mark refusals. Size keys come first, because the buffer pointers
 * read afterwards depend on them. Later tests pass whole objects or single keys between instances
 * and compare the results.
 */
#include "streamsdataancillary.h"
#include "streamsdatavideoimage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StreamsDataVideoImage, BufferKeys) {
  StreamsDataVideoImage img;
  EXPECT_TRUE(img.IsSameId("StreamsDataVideoImage"));
  for (int key : {8, 16, 21, 10}) EXPECT_EQ(img.QueryInt64(key), 0) << key;
  EXPECT_EQ(img.SetType(10, 1000LL), 0u);
  void* address = img.QueryPointer(8);
  EXPECT_NE(address, nullptr);
  // Shrinking keeps the memory: key 10 drops to 500 bytes in use, while key 23 still reports the
  // 1000 allocated and the pointer stays the same.
  EXPECT_EQ(img.SetType(10, 500LL), 0u);
  EXPECT_EQ(img.QueryInt64(23), 1000);
  EXPECT_EQ(img.QueryPointer(8), address);
  // 268435457 is 2^28 + 1. A refused size leaves the earlier 500 in place.
  EXPECT_EQ(img.SetType(10, 268435457LL), 4u);
  EXPECT_EQ(img.QueryInt64(10), 500);
  EXPECT_EQ(img.SetType(10, -1LL), 8u);
  EXPECT_EQ(img.SetType(15, 0x100001LL), 4u);
  EXPECT_EQ(img.SetType(15, 64LL), 0u);
  EXPECT_NE(img.QueryPointer(16), nullptr);
  EXPECT_EQ(img.SetType(22, 2048LL), 0u);
  EXPECT_EQ(img.QueryPointer(8), nullptr);  // the offset lies past the 500 bytes in use
  img.SetType(22, 100LL);
  EXPECT_EQ(img.QueryPointer(8), static_cast<char*>(address) + 100);
  // A new size also puts the offset of key 22 back to 0.
  img.SetType(10, 800LL);
  EXPECT_EQ(img.QueryInt64(22), 0);
  EXPECT_EQ(img.SetType(8, 5LL), 3u);
  EXPECT_EQ(img.SetType(23, 5LL), 3u);
  // Reset clears the size in use but keeps the allocation, so key 23 stays at 1000.
  img.Reset();
  EXPECT_EQ(img.QueryInt64(23), 1000);
  EXPECT_EQ(img.QueryInt64(10), 0);
  EXPECT_EQ(img.QueryRect(17), StreamsRect(0, 0, 1, 1));
}

TEST(StreamsDataVideoImage, SmallKeys) {
  StreamsDataVideoImage img;
  img.SetType(1, 1920LL);
  img.SetType(2, 1080LL);
  EXPECT_EQ(img.QueryRect(3), StreamsRect(0, 0, 1920, 1080));
  EXPECT_EQ(img.SetType(11, 3LL), 8u);
  EXPECT_EQ(img.QueryInt64(11), 0);
  EXPECT_EQ(img.SetType(11, 2LL), 0u);
  img.SetType(4, -1LL);
  EXPECT_EQ(img.QueryInt64(4), 0xFFFFFFFFLL);
  img.SetType(7, 5LL);
  EXPECT_EQ(img.QueryInt64(7), 1);
  img.SetType(19, -1LL);
  EXPECT_EQ(img.QueryInt64(19), 0xFFFFFFFFLL);
  // Only the low 32 bits are kept: 0x100000010 becomes 0x10, which is 16.
  img.SetType(5, 0x100000010LL);
  EXPECT_EQ(img.QueryInt64(5), 16);
  EXPECT_EQ(img.SetType(3, 1LL), 3u);
  EXPECT_EQ(img.SetType(9, VyxTimeBase(24000, 1001)), 0u);
  EXPECT_EQ(img.QueryTimeBase(9).GetFrameTimeScale(), 24000);
  EXPECT_EQ(img.SetType(27, 1LL), 3u);
}

TEST(StreamsDataVideoImage, KeyCopiesAndCompare) {
  StreamsDataVideoImage src, dst;
  src.SetType(10, 4000LL);
  unsigned char* p = static_cast<unsigned char*>(src.QueryPointer(8));
  // The pattern repeats only after 256 bytes, so a copy shifted by a few bytes would not match.
  for (int i = 0; i < 4000; ++i) p[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(dst.CopyTypeViaSetQuery(&src, &dst, 8), 0u);
  EXPECT_EQ(dst.QueryInt64(10), 4000);
  EXPECT_EQ(std::memcmp(dst.QueryPointer(8), p, 4000), 0);
  // A source whose picture starts inside its buffer gives only the bytes behind the offset.
  src.SetType(22, 1000LL);
  StreamsDataVideoImage third;
  // The larger target shows where the copy ends: 4000 - 1000 = 3000 bytes arrive, and byte 3000
  // keeps its 0xEE.
  third.SetType(10, 8000LL);
  std::memset(third.QueryPointer(8), 0xEE, 8000);
  EXPECT_EQ(third.CopyTypeViaSetQuery(&src, &third, 8), 0u);
  const unsigned char* t = static_cast<const unsigned char*>(third.QueryPointer(8));
  EXPECT_EQ(t[0], p[1000]);
  EXPECT_EQ(t[2999], p[3999]);
  EXPECT_EQ(t[3000], 0xEE);
  src.SetType(22, 0LL);

  src.SetType(6, 42LL);
  src.SetType(17, StreamsRect(0, 0, 10, 11));
  StreamsDataVideoImage all;
  all.CopyAllViaSetQuery(&src, &all);
  EXPECT_EQ(all.QueryInt64(6), 42);
  EXPECT_EQ(all.QueryRect(17), StreamsRect(0, 0, 10, 11));
  EXPECT_EQ(all.QueryInt64(0), src.QueryInt64(0));
  StreamsDataVideoImage prior;
  // This copy takes key 6 but not the buffer, so the size stays 0.
  prior.CopyPriorViaSetQuery(&src, &prior);
  EXPECT_EQ(prior.QueryInt64(6), 42);
  EXPECT_EQ(prior.QueryInt64(10), 0);

  StreamsDataVideoImage copy;
  EXPECT_EQ(copy.Set(src), 0u);
  EXPECT_TRUE(copy == src);
  EXPECT_NE(copy.QueryPointer(8), src.QueryPointer(8));
  copy.SetType(18, 99LL);  // not compared
  EXPECT_TRUE(copy == src);
  // Flipping one bit shows that the comparison looks at the buffer contents, not just at the
  // sizes.
  static_cast<unsigned char*>(copy.QueryPointer(8))[5] ^= 1;
  EXPECT_FALSE(copy == src);
  StreamsDataAncillary anc;
  EXPECT_EQ(copy.Set(anc), 3u);
  EXPECT_EQ(copy.Copy(anc, copy), 3u);
}

TEST(StreamsDataAncillary, KeysAndLimits) {
  StreamsDataAncillary a;
  EXPECT_EQ(a.SetType(10, 16385LL), 4u);
  EXPECT_EQ(a.SetType(10, 16384LL), 0u);
  EXPECT_NE(a.QueryPointer(9), nullptr);
  // The top bit is set, so a sign-extended read would come back negative.
  a.SetType(8, 0x80808080LL);
  EXPECT_EQ(a.QueryInt64(8), 0x80808080LL);
  EXPECT_EQ(a.SetType(9, 1LL), 3u);
  EXPECT_EQ(a.SetType(13, 1LL), 3u);
  std::memset(a.QueryPointer(9), 0x5A, 16384);
  StreamsDataAncillary b;
  EXPECT_EQ(b.CopyTypeViaSetQuery(&a, &b, 9), 0u);
  EXPECT_EQ(static_cast<unsigned char*>(b.QueryPointer(9))[16383], 0x5A);
  b.CopyAllViaSetQuery(&a, &b);
  EXPECT_TRUE(b == a);
  b.SetType(2, 7LL);
  EXPECT_FALSE(b == a);
  void* before = b.QueryPointer(9);
  b.Reset();
  EXPECT_EQ(b.QueryInt64(10), 0);
  b.SetType(10, 100LL);
  EXPECT_EQ(b.QueryPointer(9), before);
}

TEST(StreamsDataBufferStamp, Keys) {
  unsigned char mem[16] = {};
  StreamsDataBuffer b;
  EXPECT_EQ(b.SetType(1, 0x1FFLL), 0u);  // no memory yet
  b.SetType(2, static_cast<long long>(reinterpret_cast<intptr_t>(mem)));
  b.SetType(3, 8LL);
  // Key 1 fills the 8 bytes announced by key 3 with the low byte of 0x1AB. mem[8] lies just past
  // them and must stay 0.
  b.SetType(1, 0x1ABLL);
  EXPECT_EQ(mem[7], 0xAB);
  EXPECT_EQ(mem[8], 0);
  b.SetType(4, 5LL);
  // The copy points at the same caller-owned memory instead of duplicating it.
  StreamsDataBuffer c(b);
  EXPECT_TRUE(c == b);
  EXPECT_EQ(c.QueryPointer(2), mem);
  StreamsDataStamp s;
  // 4294967301 is 2^32 + 5, so 5 remains in 32 bits.
  s.SetType(1, 4294967301LL);
  EXPECT_EQ(s.QueryInt64(1), 5);
  s.SetType(2, 2LL);
  StreamsDataStamp t;
  EXPECT_EQ(t.Set(s), 0u);
  EXPECT_EQ(t.QueryInt64(2), 2);
}

}  // namespace
