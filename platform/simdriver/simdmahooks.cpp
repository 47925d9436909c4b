/*
 * An atomic count of failures still owed, lowered by one per failed transfer.
 */
#include "simdmahooks.h"

#include <atomic>

namespace vyxsim {

namespace {
std::atomic<uint32_t> gFailingDmas{0};
}  // namespace

void FailNextDmas(uint32_t n) { gFailingDmas.store(n); }

bool InjectDmaFailure() {
    uint32_t pending = gFailingDmas.load();
    // A failed exchange reloads pending, so racing callers cannot take the count below zero.
    while (pending != 0)
        if (gFailingDmas.compare_exchange_weak(pending, pending - 1))
            return true;
    return false;
}

}  // namespace vyxsim
