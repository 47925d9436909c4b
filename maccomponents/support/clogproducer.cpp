#include "clogproducer.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "vyxquicktime.h"

CLogProducer::CLogProducer(const char* n) : name(n ? n : ""), defaultCategory(true), category(8) {}

CLogProducer::CLogProducer(const char* n, int32_t c)
    : name(n ? n : ""), defaultCategory(c == 0), category(c == 0 ? 8 : c) {}

CLogProducer* AllocCLogProducer(const char* name, int32_t category) {
  CLogProducer* log = category == 0 ? new CLogProducer(name) : new CLogProducer(name, category);
  const ComponentDescription cd{VyxFourCC("muxr"), VyxFourCC("PlmX"), VyxFourCC("VyxV"), 0, 0};
  if (const Component muxer = FindNextComponent(0, &cd))
    log->sink = reinterpret_cast<QLW::Mux::Brisa::LogSink*>(GetComponentRefcon(muxer));
  return log;
}

void CLogProducer::LogMsg(int32_t level, const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::string line;
  if (!name.empty()) line = name + ": ";
  line += message;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (sink) {
    sink->LogMessage(level, category, defaultCategory, line.c_str());
  } else {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
  }
}

bool CLogProducer::WillPrint(int32_t level, const char* n) {
  if (sink == nullptr) return true;
  const char* who = n && *n ? n : name.c_str();
  return (sink->WillLog(level, who) & 0xFF) != 0;
}

namespace QLW {
namespace PTA {

Synchronizable::Synchronizable() {
  pthread_mutex_init(&mutex, nullptr);
  pthread_cond_init(&condition, nullptr);
}

Synchronizable::~Synchronizable() {
  pthread_cond_destroy(&condition);
  pthread_mutex_destroy(&mutex);
}

void Synchronizable::Lock() {
  if (owned && pthread_equal(owner, pthread_self())) {
    ++depth;
    return;
  }
  pthread_mutex_lock(&mutex);
  depth = 0;
  owner = pthread_self();
  owned = true;
}

void Synchronizable::Unlock() {
  if (depth != 0) {
    --depth;
    return;
  }
  owned = false;
  depth = 0;
  pthread_mutex_unlock(&mutex);
}

namespace {
// Puts the depth back and takes ownership again when the wait ends, however it ends.
struct Restore {
  bool& owned;
  pthread_t& owner;
  uint32_t& depth;
  uint32_t saved;
  ~Restore() {
    depth = saved;
    owner = pthread_self();
    owned = true;
  }
};
}  // namespace

void Synchronizable::Wait() {
  Restore r{owned, owner, depth, depth};
  depth = 0;
  owned = false;
  pthread_cond_wait(&condition, &mutex);
}

bool Synchronizable::Wait(int64_t ns) {
  if (ns < 0) return false;
  timespec deadline;
  // The condition uses the real-time clock; a relative wait starts from now.
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += time_t(ns / 1000000000);
  deadline.tv_nsec += long(ns % 1000000000);
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_nsec -= 1000000000;
    ++deadline.tv_sec;
  }
  Restore r{owned, owner, depth, depth};
  depth = 0;
  owned = false;
  return pthread_cond_timedwait(&condition, &mutex, &deadline) != ETIMEDOUT;
}

bool Synchronizable::WaitUntil(uint64_t deadline) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t nowNs = uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
  return Wait(deadline <= nowNs ? 0 : int64_t(deadline - nowNs));
}

void Synchronizable::Notify() { pthread_cond_signal(&condition); }
void Synchronizable::NotifyAll() { pthread_cond_broadcast(&condition); }

Thread::Thread(Runnable* r, int32_t p, eThreadPolicy pol) : runnable(r), priority(p), policy(pol) {}

void* Thread::RunHelper(void* t) {
  auto* self = static_cast<Thread*>(t);
  self->runnable->Run(self->argument);
  return nullptr;
}

void Thread::Start(int32_t arg) {
  argument = arg;
  // The policy goes into the creation attributes, so that a body that ends at
  // once is never asked about afterwards. Time sharing is the default policy;
  // first in, first out is real time and falls back to time sharing when the
  // system refuses it.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  int created = -1;
  if (policy == kFifo) {
    pthread_attr_t fifo;
    pthread_attr_init(&fifo);
    pthread_attr_setdetachstate(&fifo, PTHREAD_CREATE_DETACHED);
    pthread_attr_setinheritsched(&fifo, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&fifo, SCHED_FIFO);
    sched_param sp{};
    const int lo = sched_get_priority_min(SCHED_FIFO), hi = sched_get_priority_max(SCHED_FIFO);
    sp.sched_priority = std::max(lo, std::min(hi, lo + priority + 40));
    pthread_attr_setschedparam(&fifo, &sp);
    created = pthread_create(&thread, &fifo, RunHelper, this);
    pthread_attr_destroy(&fifo);
  }
  if (created != 0) pthread_create(&thread, &attr, RunHelper, this);
  pthread_attr_destroy(&attr);
}

}  // namespace PTA
}  // namespace QLW
