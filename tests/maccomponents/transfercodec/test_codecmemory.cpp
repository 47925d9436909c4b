/*
 * Borrows and returns blocks through CodecMemoryManager and reads its table of entries to see what
 * each call left behind. NewMemory gets a size and the number of blocks that may be out at once,
 * and DisposeMemory gets the address and whether the block is kept for reuse. Tests that expect a
 * printed message capture stdout around the call, since the text is part of what they check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codecmemorymanager.h"

namespace {

TEST(CodecMemory, BlocksAreLentFrom4080BytesInWith16BytesToSpare) {
  CodecMemoryManager pool;
  char* p = pool.NewMemory(4096, 15);
  ASSERT_NE(p, nullptr);
  const auto& e = pool.Entry(0);
  EXPECT_EQ(e.address, e.raw + 4080);
  EXPECT_EQ(e.usableSize, 4096u);
  EXPECT_EQ(e.allocatedSize, 8192u);
  // 8192 allocated, less 4080 in front and 4096 usable, leaves 16.
  EXPECT_EQ(e.raw + e.allocatedSize - (e.address + e.usableSize), 16);
  EXPECT_TRUE(e.inUse);
  p[4096 + 15] = 1;  // the last byte of the allocation
}

TEST(CodecMemory, KeptBlocksAreLentAgainAndFreedBlocksAreNot) {
  CodecMemoryManager pool;
  char* first = pool.NewMemory(4096, 30);
  pool.DisposeMemory(first, true);
  EXPECT_EQ(pool.InUseCount(), 0);
  EXPECT_NE(pool.Entry(0).raw, nullptr);
  // The kept block satisfies the request, so the same address comes back.
  EXPECT_EQ(pool.NewMemory(4096, 30), first);
  // Also a smaller request fits the kept block.
  pool.DisposeMemory(first, true);
  EXPECT_EQ(pool.NewMemory(100, 30), first);

  pool.DisposeMemory(first, false);
  EXPECT_EQ(pool.Entry(0).raw, nullptr);
  EXPECT_EQ(pool.Entry(0).address, nullptr);
  EXPECT_EQ(pool.Entry(0).usableSize, 0u);
  EXPECT_EQ(pool.InUseCount(), 0);
}

TEST(CodecMemory, TheLimitOnBlocksLentOutHoldsWhateverMemoryThereIs) {
  for (int limit : {15, 30}) {
    CodecMemoryManager pool;
    std::vector<char*> lent;
    for (int i = 0; i < limit; ++i) lent.push_back(pool.NewMemory(4096, limit));
    for (char* p : lent) EXPECT_NE(p, nullptr);
    EXPECT_EQ(pool.InUseCount(), limit);
    EXPECT_EQ(pool.NewMemory(4096, limit), nullptr) << limit;
    // The return brings the count to one below the limit, and the kept block is preferred to an
    // entry still empty: with a limit of 15 the sixteenth entry is free too.
    pool.DisposeMemory(lent.back(), true);
    EXPECT_EQ(pool.NewMemory(4096, limit), lent.back());
  }
}

TEST(CodecMemory, WithEveryEntryHoldingATooSmallBlockTheFirstIsReplaced) {
  CodecMemoryManager pool;
  std::vector<char*> lent;
  for (int i = 0; i < 30; ++i) lent.push_back(pool.NewMemory(4096, 30));
  for (char* p : lent) pool.DisposeMemory(p, true);
  const char* before1 = pool.Entry(1).address;
  // All thirty entries hold idle 4096-byte blocks, and none can hold 8192.
  char* big = pool.NewMemory(8192, 30);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(pool.Entry(0).address, big);
  EXPECT_EQ(pool.Entry(0).usableSize, 8192u);
  EXPECT_TRUE(pool.Entry(0).inUse);
  EXPECT_EQ(pool.Entry(1).address, before1);
  EXPECT_FALSE(pool.Entry(1).inUse);
}

TEST(CodecMemory, NoRoomAtAllIsReportedAndNothingChanges) {
  CodecMemoryManager pool;
  std::vector<char*> lent;
  // A limit of 31 is above the thirty entries, so the request passes the limit and fails in the
  // search for an entry.
  for (int i = 0; i < 30; ++i) lent.push_back(pool.NewMemory(4096, 31));
  testing::internal::CaptureStdout();
  EXPECT_EQ(pool.NewMemory(4096, 31), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CodecMemoryManager::NewMemory() - error! couldn't find open block!?");
  EXPECT_EQ(pool.InUseCount(), 30);
}

TEST(CodecMemory, GivingBackAnAddressNotLentChangesNothing) {
  CodecMemoryManager pool;
  char* p = pool.NewMemory(4096, 15);
  char stranger[16];
  testing::internal::CaptureStdout();
  pool.DisposeMemory(stranger, false);
  const std::string text = testing::internal::GetCapturedStdout();
  // rfind from position 0 is a prefix test, as the printed address differs between runs.
  EXPECT_EQ(text.rfind("CodecMemoryManager::DisposeMemory - couldn't dispose address 0x", 0), 0u) << text;
  EXPECT_EQ(pool.Entry(0).address, p);
  EXPECT_TRUE(pool.Entry(0).inUse);
  pool.DisposeMemory(nullptr, false);
  EXPECT_EQ(pool.InUseCount(), 1);
}

TEST(CodecMemory, AFailedAllocationLeavesTheEntryEmpty) {
  CodecMemoryManager pool;
  testing::internal::CaptureStdout();
  EXPECT_EQ(pool.AllocMemBlock(3, ~0ul), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Eek! Out of Host Memory?!");
  EXPECT_EQ(pool.Entry(3).raw, nullptr);
  EXPECT_FALSE(pool.Entry(3).inUse);
}

}  // namespace
