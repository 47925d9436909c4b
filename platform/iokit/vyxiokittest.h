// Test hooks of the IOKit stand-in: observe or answer user-client calls,
// count them, and play a busy bus. Not for production code.
#pragma once

#include <cstdint>

#include "vyxiokit.h"

struct VyxIOKitCall {
    io_connect_t connection;
    uint32_t selector;
    const uint64_t* input;
    uint32_t inputCount;
    const void* inputStruct;
    size_t inputStructSize;
    uint64_t* output;        // may be null
    uint32_t* outputCount;   // may be null
    void* outputStruct;      // may be null
    size_t* outputStructSize;  // may be null
};

// Sees every method call on a valid connection before the driver does. A hook
// that returns true has answered the call itself with *result; false passes
// it on to the driver.
typedef bool (*VyxIOKitCallHook)(void* context, const VyxIOKitCall& call, kern_return_t* result);
void VyxIOKitSetCallHook(VyxIOKitCallHook hook, void* context);

// Method calls that reached a connection, per selector, since the last reset;
// and the number of IOServiceOpen and IOServiceGetMatchingServices calls.
uint64_t VyxIOKitCallCount(uint32_t selector);
uint64_t VyxIOKitOpenCount();
uint64_t VyxIOKitMatchCount();
void VyxIOKitResetCounts();

// Bus state: IOKitGetBusyState answers getResult (and busy when it is 0);
// IOKitWaitQuiet answers waitResult while busy. Defaults: 0, 0, 0.
void VyxIOKitSetBusState(uint32_t busy, kern_return_t getResult, kern_return_t waitResult);

// Makes IOMasterPort fail with the code (0 restores it).
void VyxIOKitSetMasterPortResult(kern_return_t result);

// The simulated device (its serial, e.g. "sim0") behind a registry entry.
kern_return_t VyxIOKitGetServiceSerial(io_registry_entry_t entry, char serial[128]);

// Makes IOServiceAddInterestNotification fail with the code (0 restores it).
void VyxIOKitSetInterestResult(kern_return_t result);
