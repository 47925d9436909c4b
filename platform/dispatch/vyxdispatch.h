// Parallel loops over a process-wide pool of worker threads: the global
// concurrent queue and its blocking apply.
#pragma once

#include <cstddef>
#include <utility>

typedef struct vyx_dispatch_queue_s* dispatch_queue_t;

enum { DISPATCH_QUEUE_PRIORITY_DEFAULT = 0 };

// The global concurrent queue; every priority shares one pool.
dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);

// Runs work(context, i) for every i below iterations, spread over the pool,
// and returns when all have run. Called from a pool thread, it runs the
// items on that thread so that nested loops cannot wait on themselves.
void dispatch_apply_f(size_t iterations, dispatch_queue_t queue, void* context, void (*work)(void*, size_t));

// The same with any callable taking the item index.
template <class Work>
void dispatch_apply(size_t iterations, dispatch_queue_t queue, Work&& work) {
  dispatch_apply_f(iterations, queue, &work, [](void* c, size_t i) { (*static_cast<Work*>(c))(i); });
}
