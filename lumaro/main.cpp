// Lumaro's entry point: services up in a fixed order, a splash screen while
// the main window is built, the event loop, then teardown in reverse.
// SIGTERM, SIGINT and SIGHUP quit as the menu does (lmrquitsignals.h).
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QSocketNotifier>
#include <QSplashScreen>
#include <QTimer>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "lmraboutbox.h"
#include "lmrdatasingleton.h"
#include "lmrdevicenotification.h"
#include "lmrmainwindow.h"
#include "lmrpreferences.h"
#include "lmrquitsignals.h"
#include "lmrcapturesetup.h"
#include "lmrmodesettings.h"
#include "lmrrecovery.h"
#include "lmrseqrecovery.h"
#include "lmrterminology.h"
#include "lmrutils.h"
#include "lmrviewer.h"
#include "vyxapplication.h"
#include "vyxlog.h"
#include "vyxplatform.h"

namespace {

// What the rescue of unfinished recordings found in the capture folder.
struct Rescue {
  LmrRecovery::Outcome movies;
  LmrSeqRecovery::Outcome sequences;
};

// Unfinished recordings in the capture folder are finished, on a thread of
// their own (a rebuild beside a copied take copies its media data), while
// the splash screen stays drawn.
Rescue rescueRecordings(QSplashScreen& splash) {
  const QString folder = LmrPreferences::capturePath();
  splash.showMessage(QObject::tr("Looking for recordings Lumaro did not finish ..."), Qt::AlignLeft | Qt::AlignCenter,
                     Qt::white);
  Rescue found;
  QEventLoop loop;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    found.movies = LmrRecovery::recoverFolder(folder);
    found.sequences = LmrSeqRecovery::recoverFolder(folder);
    done = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  return found;
}

// What the rescue found goes into the bin, and the user is told.
void reportRescue(LmrMainWindow& window, Rescue& found) {
  LmrRecovery::Outcome& outcome = found.movies;
  const LmrSeqRecovery::Outcome& sequences = found.sequences;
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
  const int signalsFailed = LmrQuitSignals::catchSignals();
  // File paths are UTF-8 text, even where the environment names no locale.
  if (!setlocale(LC_CTYPE, "C.UTF-8")) setlocale(LC_CTYPE, "C.utf8");
  initShellResources();
  populateTerminologyDB();
  QCoreApplication::setOrganizationName(LMR::termDB[QStringLiteral("company_name")]);
  QCoreApplication::setOrganizationDomain(QStringLiteral("vyx.example"));
  QCoreApplication::setApplicationName(LMR::termDB[QStringLiteral("app_name")]);
  vyxplatform::CheckQtSettingsFiles(QCoreApplication::organizationName().toStdString(),
                                    QCoreApplication::applicationName().toStdString());

  QPixmap splashImage(QStringLiteral(":/resources/media/splash.png"));
  QSplashScreen splash(splashImage);
  splash.show();
  splash.showMessage(QObject::tr("Loaded codecs ..."), Qt::AlignLeft | Qt::AlignCenter, Qt::white);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  LmrDataSingleton::instance();
  // A deck that is not ready asks the user, as a box of its own.
  LmrDeviceNotification::install();

  // Before the bin is restored: the take being recorded that its recovery
  // copy names comes back only while its movie is there.
  Rescue rescued = rescueRecordings(splash);
  LmrMainWindow window(&splash, nullptr, Qt::WindowFlags());
  app.installEventFilter(&window);
  window.show();
  splash.finish(&window);
  // Started behind another window (from a terminal, say), Lumaro may never
  // be activated and so never deactivated: once up, a window that is not the
  // active one gives the device up (its first activation takes it back).
  QTimer::singleShot(1000, &window, &LmrMainWindow::releaseDeviceIfInBackground);
  reportRescue(window, rescued);
  std::unique_ptr<QSocketNotifier> quitSignal;
  if (signalsFailed == 0) {
    quitSignal = LmrQuitSignals::closeOnSignal(window);
  } else {
    std::fprintf(stderr, "Termination signals cannot be caught: %s\n", std::strerror(signalsFailed));
  }
  // Requests held since the server started are answered once the loop runs.
  QMetaObject::invokeMethod(&window, &LmrMainWindow::startupFinished, Qt::QueuedConnection);
  const int code = app.exec();
  LmrDeviceNotification::uninstall();
  return code;
}
