// Test control of the simulated driver's DMA, process-local: the next n
// transfers (frame or segmented, either direction) fail.
#pragma once

#include <cstdint>

namespace vyxsim {

// The engine number that lets the driver choose the engine, as 0 does.
const uint64_t kDmaAnyEngine = 7;

// The n transfers from now fail (0 clears).
void FailNextDmas(uint32_t n);
// Decides one transfer: true when it must fail.
bool InjectDmaFailure();

}  // namespace vyxsim
