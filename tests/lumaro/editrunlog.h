// What a test sees of an edit engine's run: the callback's codes, in order,
// and the run's end; and a host clock that begins the run at its first wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "lmredittotape.h"
#include "streamsdatacontrol.h"

namespace editrun {

struct RunLog {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<long long> codes;
  std::atomic<bool> ended{false};
};

// The run's callback: code 1 (may the run go on) answers yes.
inline long long Callback(long long code, long long user) {
  RunLog* run = reinterpret_cast<RunLog*>(user);
  std::lock_guard<std::mutex> g(run->lock);
  run->codes.push_back(code);
  if (code == 0) {
    run->ended = true;
    run->wake.notify_all();
  }
  return code == 1 ? 0 : -1;
}

// The host's clock; its first wait, which comes once Open has started the
// worker, writes the begin command of the run.
class BeginAtFirstWait : public EngineEditClock {
public:
  BeginAtFirstWait(EngineEdit& engine, RunLog& run) : m_engine(engine), m_run(run) {}
  void Sleep(int32_t ms) override {
    if (!m_begun.exchange(true)) {
      StreamsDataControl c(1, 7LL);
      c.SetType(11, (long long)(intptr_t)&Callback);
      c.SetType(12, (long long)(intptr_t)&m_run);
      m_engine.Write(c);
    }
    EngineEditClock::Sleep(ms);
  }

private:
  EngineEdit& m_engine;
  RunLog& m_run;
  std::atomic<bool> m_begun{false};
};

}  // namespace editrun
