#include "lmrfilesafety.h"

#include <QFile>
#include <QSaveFile>

namespace LMR {

bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  // Unbuffered, so that every short write is seen here: a buffered one that
  // falls short at the commit's flush still counts as committed. Without a
  // commit the temporary file goes with the object.
  bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  for (qint64 done = 0; ok && done < bytes.size();) {
    const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
    ok = written > 0;
    done += written;
  }
  if (ok && file.commit()) return true;
  if (error) *error = file.error() == QFileDevice::NoError ? QStringLiteral("not all was written") : file.errorString();
  return false;
}

QString moveDamagedFileAside(const QString& path) {
  QString bad = path + QStringLiteral(".bad");
  for (int n = 1; QFile::exists(bad) && n <= 999; ++n) bad = path + QStringLiteral(".bad.%1").arg(n);
  if (QFile::exists(bad) || !QFile::rename(path, bad)) return QString();
  return bad;
}

}  // namespace LMR
