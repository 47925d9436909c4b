// Atomic exchange, increment and decrement with a full barrier. The values may
// lie in memory shared between processes.
#pragma once

#include <cstdint>

class VyxAtomic {
public:
    VyxAtomic() = default;
    virtual ~VyxAtomic() = default;

    static void* Exchange(void* volatile* target, void* value);
    static int32_t Exchange(volatile int32_t* target, int32_t value);
    static uint32_t Exchange(volatile uint32_t* target, uint32_t value);

    // Return the new value.
    static int32_t Increment(volatile int32_t* target);
    static uint32_t Increment(volatile uint32_t* target);
    static int32_t Decrement(volatile int32_t* target);
    static uint32_t Decrement(volatile uint32_t* target);
};
