/*
 * Puts the bin's questions and messages to the user through Qt dialogs and hands paths to the
 * desktop's file manager or default program. No state passes between the calls: each dialog is
 * built, run modally and read within one method, and the answer goes back as a return value or
 * through reference parameters. The path dialogs share one rule for the folder they start in. A
 * cancelled dialog shows in the result, as an empty path or list, false or an index, so callers
 * test that before acting.
 */
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "lmrbatchcaptureoptions.h"
#include "lmrbinwindow.h"
#include "lmrcapturesettings.h"
#include "lmrcapturesetup.h"

LmrDesktopLauncher::~LmrDesktopLauncher() = default;

// Asks a running file manager over D-Bus to show the item selected in its folder. When none has
// registered the service, it opens the folder through the desktop instead: for /a/clip.mov that is
// /a, and for a folder the folder itself.
void LmrDesktopLauncher::revealPath(const QString& path) {
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  QDBusConnection bus = QDBusConnection::sessionBus();
  QUrl url = QUrl::fromLocalFile(path);
  if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value()) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                       QStringLiteral("ShowItems"));
    call << QStringList{url.toString()} << QString();
    // NoBlock sends the call without waiting for a reply, so a slow file manager cannot freeze the
    // window, and a failure there does not lead to the fallback below.
    bus.call(call, QDBus::NoBlock);
    return;
  }
  QFileInfo info(path);
  QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void LmrDesktopLauncher::openPath(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

LmrBrowserPrompts::~LmrBrowserPrompts() = default;

namespace {

// A dialog given no folder (or a relative one) starts at home, not in the
// program's working folder.
QString startFolder(const QString& folder) {
  // QFileInfo takes a relative path against the working folder, which is why such a path is caught
  // here before a dialog sees it.
  return folder.isEmpty() || QFileInfo(folder).isRelative() ? QDir::homePath() : folder;
}

}  // namespace

QStringList LmrBrowserPrompts::importPaths(QWidget* parent, const QString& title, const QString& folder,
                                           const QString& filter) {
  return QFileDialog::getOpenFileNames(parent, title, startFolder(folder), filter);
}

QString LmrBrowserPrompts::openBinPath(QWidget* parent, const QString& title, const QString& folder,
                                       const QString& filter) {
  return QFileDialog::getOpenFileName(parent, title, startFolder(folder), filter);
}

// A relative "bins/a.lmbin" is offered as "a.lmbin" in the home folder, while an absolute path is
// passed on unchanged.
QString LmrBrowserPrompts::saveBinPath(QWidget* parent, const QString& title, const QString& folder,
                                       const QString& filter) {
  // The name offered stays; a relative folder becomes the home folder.
  const QString start = QFileInfo(folder).isRelative() ? QDir::home().filePath(QFileInfo(folder).fileName()) : folder;
  return QFileDialog::getSaveFileName(parent, title, start, filter);
}

void LmrBrowserPrompts::inform(const QString& text, bool warning) {
  if (warning)
    QMessageBox::warning(QApplication::activeWindow(), QCoreApplication::applicationName(), text, QMessageBox::Ok);
  else
    QMessageBox::information(QApplication::activeWindow(), QCoreApplication::applicationName(), text,
                             QMessageBox::Ok);
}

// Returns the position in choices of the button clicked, or -1 when the box reports none. The
// buttons list is filled in the order of choices, so one index serves both; the platform may lay
// the buttons out in another order.
int LmrBrowserPrompts::confirm(QWidget* parent, const QString& title, const QString& text, const QString& informative,
                               const QList<Choice>& choices, int defaultChoice, bool warning) {
  QMessageBox box(parent);
  box.setWindowTitle(title);
  box.setText(text);
  box.setInformativeText(informative);
  box.setIcon(warning ? QMessageBox::Warning : QMessageBox::Information);
  QList<QPushButton*> buttons;
  for (const Choice& choice : choices)
    buttons << box.addButton(choice.text, QMessageBox::ButtonRole(choice.role));
  // A defaultChoice out of range, such as -1, leaves the default button to Qt.
  if (defaultChoice >= 0 && defaultChoice < buttons.size()) box.setDefaultButton(buttons.at(defaultChoice));
  // Escape and closing the window then count as a click on the reject choice, so the caller gets
  // that choice's index. With several reject choices the last one is used.
  for (int i = 0; i < choices.size(); ++i)
    if (choices.at(i).role == QMessageBox::RejectRole) box.setEscapeButton(buttons.at(i));
  box.exec();
  return int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

// The name is overwritten even on cancel, when getText gives an empty string, so the caller goes
// by the return value. An empty name that was confirmed still returns true.
bool LmrBrowserPrompts::eventName(QWidget* parent, QString& name) {
  bool ok = false;
  name = QInputDialog::getText(parent, QObject::tr("Event Name"), QObject::tr("FinalCut Pro Event Name:"),
                               QLineEdit::Normal, QStringLiteral("MyEvent"), &ok);
  return ok;
}

// The reference parameters are written only after the dialog was accepted; on cancel the caller's
// values stay as they were.
bool LmrBrowserPrompts::batchOptions(QWidget* parent, const VyxTimeBase& timeBase, bool& allSelected,
                                     bool& useClipSettings, int& handles) {
  LmrBatchCaptureOptions dialog(parent, timeBase);
  if (dialog.exec() != QDialog::Accepted) return false;
  allSelected = dialog.overwriteFile();
  useClipSettings = dialog.useClipSettings();
  handles = dialog.handleSizeInFrames();
  return true;
}

// Without chooseFolder the configured folder comes back as it is stored. A folder picked in the
// dialog gets a slash at its end, so a file name can be appended directly, and a cancel gives an
// empty string without the slash.
QString LmrBrowserPrompts::captureFolder(bool chooseFolder) {
  LMR::CaptureSettings settings;
  LmrCaptureSetup::getCaptureSettings(&settings);
  if (!chooseFolder) return settings.getCaptureDir();
  QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                                     QObject::tr("Select Capture Directory"),
                                                     startFolder(settings.getCaptureDir()));
  return folder.isEmpty() ? folder : folder + QLatin1Char('/');
}

bool LmrBrowserPrompts::viewerReady(LmrViewer* viewer) { return viewer != nullptr; }

void LmrBrowserPrompts::beep() { QApplication::beep(); }
