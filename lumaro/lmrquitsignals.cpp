/*
 * Turns a termination signal into one byte on a socket pair, since a signal handler may make only
 * async-signal-safe calls and so cannot close a window itself. The event loop's notifier drains
 * the other end and closes the window there. catchSignals has to create the pair first: until then
 * closeOnSignal returns null.
 */
#include "lmrquitsignals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "lmrmainwindow.h"

namespace {

// The handler's end of the pair, and the event loop's.
int gQuitSignal[2] = {-1, -1};
std::atomic<int> gQuitSignalsSeen{0};

void onQuitSignal(int signal) {
  if (gQuitSignalsSeen.fetch_add(1) > 0) {
    // A quit is under way: this one ends the program as if uncaught.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // The signal stays blocked while its handler runs, so the raise takes effect when this
    // returns.
    raise(signal);
    return;
  }
  // write may change errno under the interrupted code.
  const int saved = errno;
  const char byte = 1;
  const ssize_t written = ::write(gQuitSignal[1], &byte, 1);
  (void)written;  // a full pair already holds a quit
  errno = saved;
}

}  // namespace

int LmrQuitSignals::catchSignals() {
  if (gQuitSignal[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gQuitSignal) != 0)
    return errno;
  gQuitSignalsSeen = 0;
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND makes a repeat of the same signal fatal by itself; the counter covers a different
  // one.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    if (sigaction(signal, &action, nullptr) != 0) return errno;
  }
  return 0;
}

std::unique_ptr<QSocketNotifier> LmrQuitSignals::closeOnSignal(LmrMainWindow& window) {
  if (gQuitSignal[0] < 0) return nullptr;
  auto notifier = std::make_unique<QSocketNotifier>(gQuitSignal[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&window] {
    char bytes[16];
    while (::read(gQuitSignal[0], bytes, sizeof bytes) > 0) {
    }
    window.closeMainWindow();
  });
  return notifier;
}
