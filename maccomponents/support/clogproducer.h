// The components' logger, the recursive lock with its condition and the
// detached thread with a scheduling policy.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <string>

namespace QLW {
namespace Mux {
namespace Brisa {
// What the logger needs of the muxer component's in-process object (its
// reference constant): the muxer decides what is kept.
class LogSink {
public:
  virtual ~LogSink() {}
  virtual uint32_t WillLog(int32_t level, const char* name) = 0;
  virtual void LogMessage(int32_t level, int32_t category, bool defaultCategory, const char* line) = 0;
};
}  // namespace Brisa
}  // namespace Mux
}  // namespace QLW

class CLogProducer {
public:
  explicit CLogProducer(const char* name);
  CLogProducer(const char* name, int32_t category);
  virtual ~CLogProducer() {}

  virtual void LogMsg(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  virtual bool WillPrint(int32_t level, const char* name);

  QLW::Mux::Brisa::LogSink* sink = nullptr;
  std::string name;
  bool defaultCategory;
  int32_t category;
};

// A logger on the heap (the caller owns it) whose sink is the muxer
// 'muxr'/'PlmX'/'VyxV' when one is registered with a reference constant.
CLogProducer* AllocCLogProducer(const char* name, int32_t category);

namespace QLW {
namespace PTA {

class Synchronizable {
public:
  Synchronizable();
  virtual ~Synchronizable();
  Synchronizable(const Synchronizable&) = delete;
  Synchronizable& operator=(const Synchronizable&) = delete;

  void Lock();
  void Unlock();
  void Wait();
  // False when the time-out passed (at once for a negative one).
  bool Wait(int64_t nanoseconds);
  // The deadline is on the system's up-time clock, in nanoseconds.
  bool WaitUntil(uint64_t deadline);
  void Notify();
  void NotifyAll();

private:
  pthread_t owner;
  bool owned = false;
  uint32_t depth = 0;
  pthread_mutex_t mutex;
  pthread_cond_t condition;
};

class Runnable {
public:
  virtual ~Runnable() {}
  virtual void Run(int32_t argument) = 0;
};

class Thread {
public:
  enum eThreadPolicy { kTimeShare = 0, kDefault = 1, kFifo = 2 };
  Thread(Runnable* runnable, int32_t priority, eThreadPolicy policy);
  virtual ~Thread() {}
  void Start(int32_t argument);
  static void* RunHelper(void* thread);

  Runnable* runnable;
  int32_t priority;
  eThreadPolicy policy;
  pthread_t thread{};
  int32_t argument = 0;
};

}  // namespace PTA
}  // namespace QLW
