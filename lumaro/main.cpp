// Lumaro's entry point: services up in a fixed order, a splash screen while
// the main window is built, the event loop, then teardown in reverse.
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QSplashScreen>

#include <clocale>
#include <cstdio>

#include "lmraboutbox.h"
#include "lmrdatasingleton.h"
#include "lmrmainwindow.h"
#include "lmrpreferences.h"
#include "lmrrecovery.h"
#include "lmrterminology.h"
#include "lmrutils.h"
#include "vyxapplication.h"
#include "vyxlog.h"

namespace {

// Unfinished recordings in the capture folder are finished and put in the
// bin, and the user is told what was found.
void recoverRecordings(LmrMainWindow& window) {
  const LmrRecovery::Outcome outcome = LmrRecovery::recoverFolder(LmrPreferences::capturePath());
  const QString text = LmrRecovery::report(outcome);
  if (text.isEmpty()) return;
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  QStringList fresh;
  const QStringList inBin = window.hasBrowser() ? window.listOfItemPaths() : QStringList();
  for (const QString& movie : outcome.recovered)
    if (!inBin.contains(movie)) fresh << movie;
  if (!fresh.isEmpty()) window.addItemsWithPaths(fresh);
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

  LmrMainWindow window(&splash, nullptr, Qt::WindowFlags());
  app.installEventFilter(&window);
  window.show();
  splash.finish(&window);
  recoverRecordings(window);
  // Requests held since the server started are answered once the loop runs.
  QMetaObject::invokeMethod(&window, &LmrMainWindow::startupFinished, Qt::QueuedConnection);
  return app.exec();
}
