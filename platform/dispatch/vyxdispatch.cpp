/*
 * Splits an indexed loop between the calling thread and a process-wide set of workers.
 * dispatch_apply_f runs single-item and nested loops in place and wraps others in a shared Job
 * that Pool::Apply queues. Caller and workers then claim indices from the job's atomic counter,
 * and the caller blocks until the done count reaches the total. The job's fields must be filled in
 * before Apply publishes it, as workers read them without a lock.
 */
#include "vyxdispatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct vyx_dispatch_queue_s {};

namespace {

// One apply in flight: items are claimed by index until none is left. Shared
// so that a worker finishing its last item may still touch it.
struct Job {
  size_t count = 0;
  void* context = nullptr;
  void (*work)(void*, size_t) = nullptr;
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  std::mutex lock;
  std::condition_variable finished;

  bool Drained() const { return next.load() >= count; }

  void RunItems() {
    size_t ran = 0;
    for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      work(context, i);
      ++ran;
    }
    // Each thread adds its own tally once. With 10 items split 6 and 4, the second to add gets 6 +
    // 4 = 10 and notifies. Taking the lock keeps the wakeup from falling between the waiter's
    // check and its sleep.
    if (ran && done.fetch_add(ran) + ran == count) {
      std::lock_guard<std::mutex> hold(lock);
      finished.notify_all();
    }
  }
};

thread_local bool t_inPool = false;

class Pool {
public:
  Pool() {
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    // Starts at 1 because the caller of Apply works too: 8 hardware threads give 7 workers, and an
    // unknown count (0) gives none.
    for (unsigned i = 1; i < n; ++i) m_threads.emplace_back([this] { Serve(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
  }

  bool HasWorkers() const { return !m_threads.empty(); }

  void Apply(const std::shared_ptr<Job>& job) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_jobs.push_back(job);
    }
    m_wake.notify_all();
    job->RunItems();
    {
      std::unique_lock<std::mutex> hold(job->lock);
      job->finished.wait(hold, [&] { return job->done.load() == job->count; });
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // A worker may have popped the drained job already; if not, this drops the queue's reference.
    m_jobs.erase(std::remove(m_jobs.begin(), m_jobs.end(), job), m_jobs.end());
  }

private:
  void Serve() {
    t_inPool = true;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
          while (!m_jobs.empty() && m_jobs.front()->Drained()) m_jobs.pop_front();
          if (m_stop) return;
          if (!m_jobs.empty()) break;
          m_wake.wait(hold);
        }
        job = m_jobs.front();
      }
      job->RunItems();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::shared_ptr<Job>> m_jobs;
  std::vector<std::thread> m_threads;
  bool m_stop = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

vyx_dispatch_queue_s g_globalQueue;

}  // namespace

dispatch_queue_t dispatch_get_global_queue(long, unsigned long) { return &g_globalQueue; }

void dispatch_apply_f(size_t iterations, dispatch_queue_t, void* context, void (*work)(void*, size_t)) {
  if (iterations == 0) return;
  // The first two tests also keep the pool from being created for loops that do not need it.
  if (t_inPool || iterations == 1 || !ThePool().HasWorkers()) {
    for (size_t i = 0; i < iterations; ++i) work(context, i);
    return;
  }
  auto job = std::make_shared<Job>();
  job->count = iterations;
  job->context = context;
  job->work = work;
  ThePool().Apply(job);
}
