// A start's rescue run over and over on one thread while files it looks
// for are made and finished on the caller's: what it said, and how many of
// the makings were refused.
#pragma once

#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace recoveryrace {

struct Race {
  QStringList told;  // what the starts said
  int refused = 0;   // makings that failed
};

// Runs make (false when refused) up to rounds times, until a start said
// something, while start() runs again and again beside it.
inline Race Run(int rounds, const std::function<QStringList()>& start, const std::function<bool()>& make) {
  Race race;
  std::atomic<bool> done{false}, said{false};
  std::thread starts([&] {
    while (!done) {
      race.told << start();
      if (!race.told.isEmpty()) said = true;
    }
  });
  for (int i = 0; i < rounds && !said; ++i)
    if (!make()) ++race.refused;
  done = true;
  starts.join();
  return race;
}

}  // namespace recoveryrace
