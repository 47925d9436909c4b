// SIGTERM, SIGINT and SIGHUP quit Lumaro as the menu does, so a recording or
// a batch is finished; a second one, of any of the three, ends the program at
// once.
#pragma once

#include <memory>

class LmrMainWindow;
class QSocketNotifier;

namespace LmrQuitSignals {

// Catches the three signals (again after one was caught); 0, or the errno of
// the failure. A signal ignored when Lumaro started (as nohup ignores
// SIGHUP) stays ignored.
int catchSignals();

// Closes the window, unattended, on the event loop once a caught signal
// arrives; for as long as the notifier lives.
std::unique_ptr<QSocketNotifier> closeOnSignal(LmrMainWindow& window);

}  // namespace LmrQuitSignals
