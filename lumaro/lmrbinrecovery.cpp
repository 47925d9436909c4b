// The bin's recovery copy: kept on each change while Lumaro runs, one per
// running Lumaro under a lock, brought back at the start after a crash into
// the bin it belongs to, removed at a normal quit.
#include "lmrbinrecovery.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lmrbinfile.h"
#include "lmrbinmodel.h"
#include "lmrbinwindow.h"
#include "lmrfilesafety.h"
#include "streamsfilefd.h"

LmrFileLock& LmrFileLock::operator=(LmrFileLock&& other) noexcept {
  if (this != &other) {
    release();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

LmrFileLock::Outcome LmrFileLock::lock(const QString& path, QString* why) {
  release();
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (why)
      *why = errno == ELOOP ? QStringLiteral("is a link")
                            : QStringLiteral("could not be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return Outcome::Refused;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    if (why) *why = QStringLiteral("is not a regular file of this user's");
    return Outcome::Refused;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Outcome::Busy;
    if (why) *why = QStringLiteral("could not be locked (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    return Outcome::Refused;
  }
  m_fd = fd;
  return Outcome::Locked;
}

void LmrFileLock::release() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

namespace {

// How long column values may wait before the copy takes them.
constexpr int kRecoveryValuesDelayMs = 2000;
// The copy's first element, which no bin reader takes for an item: the bin
// file it belongs to (empty for an untitled bin), and the take being
// recorded when there is one.
const QString kCopyOfKey = QStringLiteral("recovery_copy_of");
const QString kRecordingKey = QStringLiteral("recording");
// Clips named in the start's words about a copy kept for another bin.
constexpr int kNamedClips = 10;
// Copies looked at for a free one.
constexpr int kMostCopies = 999;

QString slotPath(const QString& folder, int slot) {
  return QDir(folder).filePath(slot == 1 ? QStringLiteral("lastbin-recovery.lmbin")
                                         : QStringLiteral("lastbin-recovery-%1.lmbin").arg(slot));
}

QString lockPath(const QString& copy) { return copy + QStringLiteral(".lock"); }

bool nameTaken(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool regularFile(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A bin file path as the copy names it: empty for an untitled bin.
QString binKey(const QString& path) { return QFileInfo(path).isAbsolute() ? QDir::cleanPath(path) : QString(); }

bool sameBin(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  if (a == b) return true;
  const QString canonical = QFileInfo(a).canonicalFilePath();
  return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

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

// The paths of the clips of a list of item objects (not their folders).
void collectClips(const QVariantList& items, QStringList& clips) {
  for (const QVariant& element : items) {
    QList<QVariant> values;
    QVariantList children;
    if (!LMR::binItemFromElement(element, values, children)) continue;
    if (children.isEmpty())
      clips << values.value(0).toString();
    else
      collectClips(children, clips);
  }
}

QString elementPath(const QVariant& element) {
  QList<QVariant> values;
  QVariantList children;
  return LMR::binItemFromElement(element, values, children) ? values.value(0).toString() : QString();
}

// Tries for a temporary file a start took first.
constexpr int kTemporaryTries = 100;

// Whether fd, just made at path, is locked by this writer and still under
// that name: a start that took it for a dead write's first holds or removed
// it.
bool lockedUnderItsName(int fd, const char* path) {
  struct stat held, named;
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(path, &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Writes the copy through a new temporary file in its folder renamed over
// it: a link or anything else at its name is replaced, never written through.
// The temporary is locked from before its first byte until it is in place,
// so that a start removes it only when its writer died.
bool writeCopyFile(const QString& path, const QByteArray& bytes, QString* error) {
  const QByteArray pattern = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.lastbin-recovery.XXXXXX"));
  for (int tries = 0; tries < kTemporaryTries; ++tries) {
    QByteArray temporary = pattern;
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
      *error = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    if (!lockedUnderItsName(fd, temporary.constData())) {
      ::close(fd);
      continue;
    }
    qint64 done = 0;
    int failure = 0;
    while (done < bytes.size() && failure == 0) {
      const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) failure = put < 0 ? errno : ENOSPC;
      if (put > 0) done += put;
    }
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) failure = errno;
    if (failure != 0) ::unlink(temporary.constData());
    // Closed, and so unlocked, only once in place.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) return true;
    *error = QString::fromLocal8Bit(std::strerror(failure));
    return false;
  }
  *error = LmrBrowser::tr("no temporary file could be made for it");
  return false;
}

}  // namespace

void LMR::removeCopyTemporaries(const QString& folder) {
  static const QRegularExpression temporary(QStringLiteral("^\\.lastbin-recovery\\.[A-Za-z0-9]{6}$"));
  const QDir dir(folder);
  for (const QString& name :
       dir.entryList({QStringLiteral(".lastbin-recovery.??????")}, QDir::AllEntries | QDir::Hidden | QDir::System))
    if (temporary.match(name).hasMatch())
      streamsfile::RemoveCreationTemp(QFile::encodeName(dir.absoluteFilePath(name)).toStdString());
}

QString LmrBrowser::recoveryCopyFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString LmrBrowser::recoveryCopyPath() const {
  return m_recoveryPath.isEmpty() ? slotPath(recoveryCopyFolder(), 1) : m_recoveryPath;
}

bool LmrBrowser::saveBinForQuit(bool unattended) {
  const bool saved = unattended ? keepBin() : saveBinIfNeeded();
  if (saved) dropRecoveryCopy();
  return saved;
}

// What the start made of a copy that no running Lumaro holds.
LmrBrowser::CopyOutcome LmrBrowser::restoreFromCopy(const QString& copy, QStringList& told) {
  const QString shown = QDir::toNativeSeparators(copy);
  QByteArray text;
  QString why;
  const LMR::BinFileRead read = LMR::readBinFile(copy, text, &why);
  if (read == LMR::BinFileRead::Missing) return CopyOutcome::Left;
  QVariantList elements;
  QString error;
  if (read == LMR::BinFileRead::Refused && !regularFile(copy)) {
    told << tr("The bin's recovery copy \"%1\" was not read: %2. It was left as it is.").arg(shown, why);
    return CopyOutcome::Left;
  }
  if (read == LMR::BinFileRead::Refused || !LMR::parseBinFileText(text, elements, &error)) {
    const QString kept = LMR::moveDamagedFileAside(copy);
    QString line = tr("The bin's recovery copy \"%1\" could not be read; nothing was brought back from it.").arg(shown);
    if (read == LMR::BinFileRead::Refused) line += QLatin1Char(' ') + tr("(%1)").arg(why);
    if (!kept.isEmpty()) line += QLatin1Char('\n') + tr("It was kept as \"%1\".").arg(QDir::toNativeSeparators(kept));
    told << line;
    return CopyOutcome::Left;
  }
  bool named = false;
  QString bin, recording;
  QVariantList items;
  for (const QVariant& element : elements) {
    const QVariantMap map = element.toMap();
    if (!named && element.typeId() == QMetaType::QVariantMap && map.contains(kCopyOfKey)) {
      named = true;
      bin = binKey(map.value(kCopyOfKey).toString());
      recording = map.value(kRecordingKey).toString();
      continue;
    }
    // A take whose movie went (removed as empty) is not brought back.
    if (!recording.isEmpty() && elementPath(element) == recording && !nameTaken(recording)) continue;
    items << element;
  }
  QStringList clips;
  collectClips(items, clips);
  if (clips.isEmpty()) {
    // Nothing in it to bring back.
    ::unlink(QFile::encodeName(copy).constData());
    return CopyOutcome::Left;
  }
  if (named && sameBin(bin, m_recoveryBin)) {
    QSet<QString> there;
    collectPaths(listOfBinItems(), there);
    QVariantList missing;
    for (const QVariant& element : items)
      if (!there.contains(elementPath(element))) missing << element;
    if (!missing.isEmpty()) {
      addBinItems(missing);
      QStringList back;
      collectClips(missing, back);
      told << tr("Lumaro ended without saving the bin: %n clip(s) it held are back in the bin.", nullptr,
                 int(back.size()));
    }
    return CopyOutcome::Absorbed;
  }
  QStringList names;
  for (const QString& clip : clips.mid(0, kNamedClips)) names << QFileInfo(clip).fileName();
  QString list = names.join(QStringLiteral(", "));
  if (clips.size() > kNamedClips) list += tr(", and %n more", nullptr, int(clips.size() - kNamedClips));
  const QString whose = !named        ? tr("a bin it does not name")
                        : bin.isEmpty() ? tr("an untitled bin")
                                        : QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(bin));
  told << tr("Lumaro ended without saving %1: its recovery copy \"%2\" is kept, with %n clip(s): %3. They come back "
             "into that bin when Lumaro starts with it; File > Open Bin opens the copy itself.",
             nullptr, int(clips.size()))
              .arg(whose, shown, list);
  return CopyOutcome::Kept;
}

void LmrBrowser::restoreRecoveryCopy() {
  if (m_recoveryKept) return;
  const QString folder = recoveryCopyFolder();
  QDir().mkpath(folder);
  LMR::removeCopyTemporaries(folder);
  m_recoveryBin = binKey(currentBinFilePath());
  QStringList told;
  // The copies in the folder, in the order of their numbers.
  static const QRegularExpression copyName(QStringLiteral("^lastbin-recovery(?:-([0-9]{1,3}))?\\.lmbin$"));
  QList<int> numbers;
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& entry : entries) {
    const QRegularExpressionMatch match = copyName.match(entry);
    if (!match.hasMatch()) continue;
    const int number = match.captured(1).isEmpty() ? 1 : match.captured(1).toInt();
    if (number >= 1 && (number != 1 || match.captured(1).isEmpty())) numbers << number;
  }
  std::sort(numbers.begin(), numbers.end());
  int own = 0;
  for (int number : numbers) {
    const QString copy = slotPath(folder, number);
    LmrFileLock lock;
    QString why;
    const LmrFileLock::Outcome outcome = lock.lock(lockPath(copy), &why);
    if (outcome == LmrFileLock::Outcome::Busy) continue;  // a running Lumaro's
    if (outcome == LmrFileLock::Outcome::Refused) {
      told << tr("The bin's recovery copy \"%1\" was left as it is: its lock file \"%2\" %3.")
                  .arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(lockPath(copy)), why);
      continue;
    }
    if (restoreFromCopy(copy, told) != CopyOutcome::Absorbed) continue;
    if (own == 0) {
      // Written over by this Lumaro's own copy.
      own = number;
      m_recoveryLock = std::move(lock);
    } else {
      m_absorbedCopies.emplace_back(copy, std::move(lock));
    }
  }
  for (int number = 1; own == 0 && number <= kMostCopies; ++number) {
    const QString copy = slotPath(folder, number);
    if (nameTaken(copy)) continue;
    if (m_recoveryLock.lock(lockPath(copy)) == LmrFileLock::Outcome::Locked && !nameTaken(copy)) own = number;
  }
  if (own == 0) {
    m_recoveryLock.release();
    told << tr("The bin's recovery copy could not be kept in \"%1\": a crash would lose the clips added since the "
               "bin was saved.")
                .arg(QDir::toNativeSeparators(folder));
  }
  for (const QString& line : told) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    m_startNotice = m_startNotice.isEmpty() ? line : m_startNotice + QStringLiteral("\n\n") + line;
  }
  if (own == 0) return;
  m_recoveryPath = slotPath(folder, own);
  m_recoveryKept = true;
  m_recoveryTimer.setSingleShot(true);
  connect(&m_recoveryTimer, &QTimer::timeout, this, &LmrBrowser::writeRecoveryCopy, Qt::UniqueConnection);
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

void LmrBrowser::setRecordingTake(const QVariantMap& map) {
  m_recordingTake = map.isEmpty() ? QVariantMap() : itemObjectForMap(map);
  // At once: a crash from now on finds the take.
  writeRecoveryCopy();
}

void LmrBrowser::noteBinOfRecoveryCopy(const QString& path) {
  m_recoveryBin = binKey(path);
  scheduleRecoveryCopy(0);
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
  const QString path = m_recoveryPath;
  // Never over the user's own bin file, should it be this one.
  if (sameBin(m_recoveryBin, binKey(path))) return;
  QVariantMap header{{kCopyOfKey, m_recoveryBin}};
  QVariantList items = listOfBinItems();
  if (!m_recordingTake.isEmpty()) {
    const QString take = elementPath(m_recordingTake);
    QSet<QString> there;
    collectPaths(items, there);
    if (there.contains(take)) {
      m_recordingTake.clear();  // the bin holds it now
    } else {
      header.insert(kRecordingKey, take);
      items << m_recordingTake;
    }
  }
  items.prepend(header);
  QString error;
  const bool written = writeCopyFile(path, LMR::binFileText(items), &error);
  if (!written && !m_recoveryFailed)
    qWarning().noquote() << tr("The bin's recovery copy \"%1\" could not be written: %2. A crash would lose the "
                               "clips added since the bin was saved.")
                                .arg(QDir::toNativeSeparators(path), error);
  m_recoveryFailed = !written;
  if (!written) return;
  // The copies brought back are in this one now.
  for (const auto& absorbed : m_absorbedCopies) ::unlink(QFile::encodeName(absorbed.first).constData());
  m_absorbedCopies.clear();
}

void LmrBrowser::dropRecoveryCopy() {
  m_recoveryKept = false;
  m_recoveryTimer.stop();
  m_recordingTake.clear();
  const QString path = m_recoveryPath;
  if (path.isEmpty() || sameBin(m_recoveryBin, binKey(path))) return;
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
    qWarning().noquote() << tr("The bin's recovery copy \"%1\" could not be removed.").arg(QDir::toNativeSeparators(path));
  // The lock file stays: removed, another start could hold a lock on a file
  // no longer there.
  m_recoveryLock.release();
}
