/*
 * Reads files under a size limit, replaces them through a temporary file, moves them to free names
 * and compares INI text with a list of keys. The functions share no state; those that touch the
 * disk report failure by their result, with the reason in a text or in errno. Moving a damaged
 * file aside is only a naming rule on top of the general rename loop.
 */
#include "lmrfilesafety.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include "streamsfilefd.h"

namespace {

// A key or group name as the settings store's INI files spell it: "%XX"
// and "%UXXXX" escapes, and a backslash for a slash.
QString iniUnescaped(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\\')) {
      out += QLatin1Char('/');
      continue;
    }
    bool ok = false;
    if (c == QLatin1Char('%') && text.mid(i + 1, 1) == QLatin1String("U")) {
      // Four hex digits must follow "%U": "%U00E9" becomes one character, and i moves on by 5 here
      // and by 1 in the loop header.
      const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
      if (ok && text.mid(i + 2, 4).size() == 4) {
        out += QChar(char16_t(code));
        i += 5;
        continue;
      }
    } else if (c == QLatin1Char('%')) {
      const uint code = text.mid(i + 1, 2).toUInt(&ok, 16);
      // mid returns fewer characters near the end of the text, so the length is checked as well as
      // the number. "%20" gives a space, while a cut-off "%2" stays as written.
      if (ok && text.mid(i + 1, 2).size() == 2) {
        out += QChar(char16_t(code));
        i += 2;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

namespace LMR {

// Walks the text in file order and rebuilds each key in the form group/key, so a key "b%20c" under
// "[A]" is looked up as "A/b c". A key missing from readKeys is listed once, however often it
// occurs.
QStringList unreadSettingsEntries(const QByteArray& text, const QStringList& readKeys) {
  QStringList dropped;
  const QSet<QString> read(readKeys.begin(), readKeys.end());
  QSet<QString> seen;
  QString group;
  const QList<QByteArray> lines = text.split('\n');
  for (int n = 0; n < lines.size(); ++n) {
    // Trimming also takes off the carriage return that a split at "\n" leaves on files with CRLF
    // line ends.
    const QString line = QString::fromUtf8(lines.at(n)).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      // "[General]" holds the keys of no group, "[%General]" the group "General".
      const QString name = line.mid(1).section(QLatin1Char(']'), 0, 0).trimmed();
      group = name == QLatin1String("General")    ? QString()
              : name == QLatin1String("%General") ? QStringLiteral("General")
                                                  : iniUnescaped(name);
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
      dropped << QStringLiteral("line %1").arg(n + 1);
      continue;
    }
    QString key = iniUnescaped(line.left(equals).trimmed());
    if (!group.isEmpty()) key = group + QLatin1Char('/') + key;
    if (!read.contains(key) && !seen.contains(key)) {
      seen.insert(key);
      dropped << key;
    }
  }
  return dropped;
}


bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  // Unbuffered, so that every short write is seen here: a buffered one that
  // falls short at the commit's flush still counts as committed. Without a
  // commit the temporary file goes with the object.
  bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  // An error or a write of zero bytes clears ok and ends the loop, so it cannot spin. Empty input
  // skips the loop and commits an empty file.
  for (qint64 done = 0; ok && done < bytes.size();) {
    const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
    ok = written > 0;
    done += written;
  }
  if (ok && file.commit()) return true;
  // A write of zero bytes may leave no error set on the file, so that case gets a text of its own.
  if (error) *error = file.error() == QFileDevice::NoError ? QStringLiteral("not all was written") : file.errorString();
  return false;
}

FileRead readRegularFile(const QString& path, qint64 limit, QByteArray* bytes, QString* why) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // errno is saved at once, because later calls may change it.
    const int error = errno;
    if (why) *why = QString::fromLocal8Bit(std::strerror(error));
    return error == ENOENT || error == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
  }
  struct stat st {};
  // The check is made on the open descriptor, so it concerns the same file that is read below,
  // even if the path is renamed meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (why) *why = S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file");
    return FileRead::NotAFile;
  }
  if (st.st_size > limit) {
    ::close(fd);
    if (why) *why = QStringLiteral("it is larger than %1 bytes").arg(limit);
    return FileRead::TooLarge;
  }
  QByteArray out;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      if (why) *why = QString::fromLocal8Bit(std::strerror(error));
      return FileRead::Unreadable;
    }
    if (n == 0) break;
    // The size is checked again while reading, since a file can grow after fstat. The test comes
    // before the append, so out never exceeds the limit.
    if (out.size() + n > limit) {
      ::close(fd);
      if (why) *why = QStringLiteral("it is larger than %1 bytes").arg(limit);
      return FileRead::TooLarge;
    }
    out.append(chunk, n);
  }
  ::close(fd);
  // The caller's buffer is set only on success; on other results it keeps what it held.
  if (bytes) *bytes = out;
  return FileRead::Read;
}

QString setFileAside(const QString& path, const std::function<QString(int n)>& nameFor) {
  const std::string from = QFile::encodeName(path).toStdString();
  // Starting with EEXIST lets the loop run its first round. After that only a taken name leads to
  // another try; any other error stops it at once and reaches the caller through errno.
  int error = EEXIST;
  for (int n = 0; n < 1000 && error == EEXIST; ++n) {
    const QString target = nameFor(n);
    error = streamsfile::RenameNoReplace(from, QFile::encodeName(target).toStdString());
    if (error == 0) return target;
  }
  errno = error;
  return QString();
}

QString moveDamagedFileAside(const QString& path) {
  // For n = 0 no number is added: "a.ini" is tried as "a.ini.bad", then "a.ini.bad.1", up to
  // "a.ini.bad.999".
  return setFileAside(path, [&](int n) { return path + QStringLiteral(".bad") + (n ? QStringLiteral(".%1").arg(n) : QString()); });
}

}  // namespace LMR
