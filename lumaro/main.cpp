// Lumaro's entry point: services up in a fixed order, a splash screen while
// the main window is built, the event loop, then teardown in reverse.
// SIGTERM, SIGINT and SIGHUP quit as the menu does, so a recording is
// finished; a second one, of any of the three, ends the program at once.
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QSocketNotifier>
#include <QSplashScreen>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "lmraboutbox.h"
#include "lmrdatasingleton.h"
#include "lmrdevicenotification.h"
#include "lmrmainwindow.h"
#include "lmrpreferences.h"
#include "lmrcapturesetup.h"
#include "lmrmodesettings.h"
#include "lmrrecovery.h"
#include "lmrseqrecovery.h"
#include "lmrterminology.h"
#include "lmrutils.h"
#include "lmrviewer.h"
#include "vyxapplication.h"
#include "vyxlog.h"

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
    raise(signal);
    return;
  }
  const int saved = errno;
  const char byte = 1;
  const ssize_t written = ::write(gQuitSignal[1], &byte, 1);
  (void)written;  // a full pair already holds a quit
  errno = saved;
}

// 0, or the errno of the failure. A signal ignored when Lumaro started (as
// nohup ignores SIGHUP) stays ignored.
int catchQuitSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gQuitSignal) != 0) return errno;
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    if (sigaction(signal, &action, nullptr) != 0) return errno;
  }
  return 0;
}

// Unfinished recordings in the capture folder are finished and put in the
// bin, and the user is told what was found.
void recoverRecordings(LmrMainWindow& window) {
  LmrRecovery::Outcome outcome = LmrRecovery::recoverFolder(LmrPreferences::capturePath());
  const LmrSeqRecovery::Outcome sequences = LmrSeqRecovery::recoverFolder(LmrPreferences::capturePath());
  QStringList reports{LmrRecovery::report(outcome), LmrSeqRecovery::report(sequences)};
  reports.removeAll(QString());
  const QString text = reports.join(QStringLiteral("\n\n"));
  if (text.isEmpty()) return;
  outcome.recovered << sequences.recovered;
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  QStringList fresh;
  const QStringList inBin = window.hasBrowser() ? window.listOfItemPaths() : QStringList();
  for (const QString& movie : outcome.recovered)
    if (!inBin.contains(movie)) fresh << movie;
  if (!fresh.isEmpty()) window.addItemsWithPaths(fresh);
  // A rescued take used the panel's clip name: the next take moves on, as
  // after a recording that stopped.
  LmrModeSettings* settings = window.viewer() ? window.viewer()->modeSettings() : nullptr;
  LmrCaptureSetup* setup = settings ? settings->captureSetup() : nullptr;
  if (setup && setup->clipNameField() &&
      LmrSeqRecovery::usesClipName(outcome.recovered, setup->clipNameField()->text()))
    settings->bumpTakeCount();
  auto* box = new QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                              &window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

}  // namespace

int main(int argc, char** argv) {
  VyxLog log;
  VyxApplication app(argc, argv, VyxStyleLookSlate);
  const int signalsFailed = catchQuitSignals();
  // File paths are UTF-8 text, even where the environment names no locale.
  if (!setlocale(LC_CTYPE, "C.UTF-8")) setlocale(LC_CTYPE, "C.utf8");
  initShellResources();
  populateTerminologyDB();
  QCoreApplication::setOrganizationName(LMR::termDB[QStringLiteral("company_name")]);
  QCoreApplication::setOrganizationDomain(QStringLiteral("vyx.example"));
  QCoreApplication::setApplicationName(LMR::termDB[QStringLiteral("app_name")]);

  QPixmap splashImage(QStringLiteral(":/resources/media/splash.png"));
  QSplashScreen splash(splashImage);
  splash.show();
  splash.showMessage(QObject::tr("Loaded codecs ..."), Qt::AlignLeft | Qt::AlignCenter, Qt::white);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  LmrDataSingleton::instance();
  // A deck that is not ready asks the user, as a box of its own.
  LmrDeviceNotification::install();

  LmrMainWindow window(&splash, nullptr, Qt::WindowFlags());
  app.installEventFilter(&window);
  window.show();
  splash.finish(&window);
  // Started behind another window (from a terminal, say), Lumaro may never
  // be activated and so never deactivated: once up, a window that is not the
  // active one gives the device up (its first activation takes it back).
  QTimer::singleShot(1000, &window, &LmrMainWindow::releaseDeviceIfInBackground);
  recoverRecordings(window);
  std::unique_ptr<QSocketNotifier> quitSignal;
  if (signalsFailed == 0) {
    quitSignal = std::make_unique<QSocketNotifier>(gQuitSignal[0], QSocketNotifier::Read);
    QObject::connect(quitSignal.get(), &QSocketNotifier::activated, &window, [&window] {
      char bytes[16];
      while (::read(gQuitSignal[0], bytes, sizeof bytes) > 0) {
      }
      window.closeMainWindow();
    });
  } else {
    std::fprintf(stderr, "Termination signals cannot be caught: %s\n", std::strerror(signalsFailed));
  }
  // Requests held since the server started are answered once the loop runs.
  QMetaObject::invokeMethod(&window, &LmrMainWindow::startupFinished, Qt::QueuedConnection);
  const int code = app.exec();
  LmrDeviceNotification::uninstall();
  return code;
}
