// The bin's recovery copy: kept on each change while Lumaro runs, brought
// back at the start after a crash, removed at a normal quit.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

#include "lmrbinfile.h"
#include "lmrbinmodel.h"
#include "lmrbinwindow.h"
#include "lmrfilesafety.h"

namespace {

// How long column values may wait before the copy takes them.
constexpr int kRecoveryValuesDelayMs = 2000;

// The paths of every item of a list of item objects, folders included.
void collectPaths(const QVariantList& items, QSet<QString>& paths) {
  for (const QVariant& element : items) {
    QList<QVariant> values;
    QVariantList children;
    if (!LMR::binItemFromElement(element, values, children)) continue;
    paths.insert(values.value(0).toString());
    collectPaths(children, paths);
  }
}

int countClips(const QVariantList& items) {
  int count = 0;
  for (const QVariant& element : items) {
    QList<QVariant> values;
    QVariantList children;
    if (!LMR::binItemFromElement(element, values, children)) continue;
    count += children.isEmpty() ? 1 : countClips(children);
  }
  return count;
}

}  // namespace

QString LmrBrowser::recoveryCopyPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("lastbin-recovery.lmbin"));
}

bool LmrBrowser::saveBinForQuit(bool unattended) {
  const bool saved = unattended ? keepBin() : saveBinIfNeeded();
  if (saved) dropRecoveryCopy();
  return saved;
}

void LmrBrowser::restoreRecoveryCopy() {
  const QString path = recoveryCopyPath();
  QString told;
  QFile file(path);
  if (!LMR::isSpecialFile(path) && file.exists() && file.open(QIODevice::ReadOnly)) {
    const QByteArray text = file.readAll();
    file.close();
    QVariantList items;
    QString error;
    if (!LMR::parseBinFileText(text, items, &error)) {
      const QString kept = LMR::moveDamagedFileAside(path);
      told = tr("The bin's recovery copy \"%1\" could not be read; nothing was brought back from it.")
                 .arg(QDir::toNativeSeparators(path));
      if (!kept.isEmpty()) told += QLatin1Char('\n') + tr("It was kept as \"%1\".").arg(QDir::toNativeSeparators(kept));
    } else {
      QSet<QString> there;
      collectPaths(listOfBinItems(), there);
      QVariantList missing;
      for (const QVariant& element : items) {
        QList<QVariant> values;
        QVariantList children;
        if (LMR::binItemFromElement(element, values, children) && !there.contains(values.value(0).toString()))
          missing << element;
      }
      if (!missing.isEmpty()) {
        addBinItems(missing);
        told = tr("Lumaro ended without saving the bin: %n clip(s) it held are back in the bin.", nullptr,
                  countClips(missing));
      }
    }
  } else if (file.exists() || LMR::isSpecialFile(path)) {
    told = tr("The bin's recovery copy \"%1\" could not be opened: %2.")
               .arg(QDir::toNativeSeparators(path), LMR::isSpecialFile(path) ? tr("it is not a file") : file.errorString());
  }
  if (!told.isEmpty()) {
    std::fprintf(stderr, "%s\n", told.toLocal8Bit().constData());
    m_startNotice = m_startNotice.isEmpty() ? told : m_startNotice + QStringLiteral("\n\n") + told;
  }
  if (m_recoveryKept) return;
  m_recoveryKept = true;
  m_recoveryTimer.setSingleShot(true);
  connect(&m_recoveryTimer, &QTimer::timeout, this, &LmrBrowser::writeRecoveryCopy);
  // Items in or out are kept at once; column values (the probes' results,
  // which a load probes again) a little later, in one write for many.
  auto soon = [this] { scheduleRecoveryCopy(0); };
  connect(m_parts->model, &LmrBrowserModel::rowsInserted, this, soon);
  connect(m_parts->model, &LmrBrowserModel::rowsRemoved, this, soon);
  connect(m_parts->model, &LmrBrowserModel::rowsMoved, this, soon);
  connect(m_parts->model, &LmrBrowserModel::modelReset, this, soon);
  connect(m_parts->model, &LmrBrowserModel::layoutChanged, this, soon);
  connect(m_parts->model, &LmrBrowserModel::dataChanged, this, [this] { scheduleRecoveryCopy(kRecoveryValuesDelayMs); });
  // The bin as it stands now, the restored items with it.
  writeRecoveryCopy();
}

void LmrBrowser::scheduleRecoveryCopy(int delayMs) {
  if (!m_recoveryKept) return;
  // A write already due sooner stays as it is.
  if (m_recoveryTimer.isActive() && m_recoveryTimer.remainingTime() <= delayMs) return;
  m_recoveryTimer.start(delayMs);
}

void LmrBrowser::writeRecoveryCopy() {
  m_recoveryTimer.stop();
  if (!m_recoveryKept) return;
  const QString path = recoveryCopyPath();
  // Never over the user's own bin file, should it be this one.
  if (QFileInfo(currentBinFilePath()).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) return;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QString error;
  const bool written = LMR::writeFileSafely(path, LMR::binFileText(listOfBinItems()), &error);
  if (!written && !m_recoveryFailed)
    qWarning().noquote() << tr("The bin's recovery copy \"%1\" could not be written: %2. A crash would lose the "
                               "clips added since the bin was saved.")
                                .arg(QDir::toNativeSeparators(path), error);
  m_recoveryFailed = !written;
}

void LmrBrowser::dropRecoveryCopy() {
  m_recoveryKept = false;
  m_recoveryTimer.stop();
  const QString path = recoveryCopyPath();
  if (QFileInfo(currentBinFilePath()).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) return;
  if (QFileInfo(path).isFile() && !QFile::remove(path))
    qWarning().noquote() << tr("The bin's recovery copy \"%1\" could not be removed.").arg(QDir::toNativeSeparators(path));
}
