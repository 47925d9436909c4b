// The parallel loop: every item runs exactly once, the call returns only when
// all have run, nested and concurrent loops finish.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "vyxdispatch.h"

namespace {
dispatch_queue_t Queue() { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0); }
}  // namespace

TEST(Dispatch, EveryItemRunsOnceBeforeTheCallReturns) {
  for (size_t n : {0, 1, 2, 7, 1080, 100000}) {
    std::vector<std::atomic<int>> hits(n);
    dispatch_apply(n, Queue(), [&](size_t i) { hits[i].fetch_add(1); });
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(hits[i].load(), 1) << n << " items, item " << i;
  }
}

TEST(Dispatch, NestedAndConcurrentLoopsFinish) {
  std::atomic<long> total{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&] {
      for (int round = 0; round < 50; ++round)
        dispatch_apply(16, Queue(), [&](size_t) {
          dispatch_apply(8, Queue(), [&](size_t) { total.fetch_add(1); });
        });
    });
  for (auto& c : callers) c.join();
  EXPECT_EQ(total.load(), 4L * 50 * 16 * 8);
}
