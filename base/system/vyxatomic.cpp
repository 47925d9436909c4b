/*
 * Sequentially consistent read-modify-write operations on the compiler's atomic builtins, each
 * call one indivisible step. Two callers racing to increment a counter at 0 get 1 and 2, never the
 * same value twice.
 */
#include "vyxatomic.h"

// A lock-based fallback would keep its lock in one process's own memory, so it could not order
// accesses from another process.
static_assert(__atomic_always_lock_free(sizeof(int32_t), 0), "32-bit atomics must be lock-free to work across processes");
static_assert(__atomic_always_lock_free(sizeof(void*), 0), "pointer atomics must be lock-free to work across processes");

void* VyxAtomic::Exchange(void* volatile* target, void* value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

int32_t VyxAtomic::Exchange(volatile int32_t* target, int32_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

uint32_t VyxAtomic::Exchange(volatile uint32_t* target, uint32_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

int32_t VyxAtomic::Increment(volatile int32_t* target) {
    // Wraps like the hardware does rather than overflowing as signed arithmetic.
    return static_cast<int32_t>(__atomic_add_fetch(reinterpret_cast<volatile uint32_t*>(target), 1u, __ATOMIC_SEQ_CST));
}

uint32_t VyxAtomic::Increment(volatile uint32_t* target) {
    return __atomic_add_fetch(target, 1u, __ATOMIC_SEQ_CST);
}

// Goes through unsigned as Increment does, so INT32_MIN becomes INT32_MAX.
int32_t VyxAtomic::Decrement(volatile int32_t* target) {
    return static_cast<int32_t>(__atomic_sub_fetch(reinterpret_cast<volatile uint32_t*>(target), 1u, __ATOMIC_SEQ_CST));
}

uint32_t VyxAtomic::Decrement(volatile uint32_t* target) {
    return __atomic_sub_fetch(target, 1u, __ATOMIC_SEQ_CST);
}
