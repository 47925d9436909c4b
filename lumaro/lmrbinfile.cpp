/*
 * Turns the bin's item tree into JSON text and back. Bytes are read from disk under a size limit,
 * the text is parsed into a list of item objects, and each object is split into values and
 * children from which the caller builds items. The way back walks live items into the same
 * objects. No state is kept between calls, and putting the text on disk is left to the caller.
 */
#include "lmrbinfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "json.h"
#include "lmrbinitem.h"

namespace LMR {

BinFileRead readBinFile(const QString& path, QByteArray& bytes, QString* why) {
  bytes.clear();
  auto refuse = [why](const QString& reason) {
    if (why) *why = reason;
    return BinFileRead::Refused;
  };
  const QString tooLarge =
      QCoreApplication::translate("LmrBinFile", "it is larger than a bin file can be (%1 MiB)").arg(kBinFileMaxBytes >> 20);
  // O_NOFOLLOW concerns the last path component alone and makes the open fail with ELOOP there;
  // links among the parent folders are still followed. O_NONBLOCK lets a pipe without a writer
  // open at once, so that the type check below can refuse it.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return BinFileRead::Missing;
  if (fd < 0 && errno == ELOOP) return refuse(QCoreApplication::translate("LmrBinFile", "it is a link"));
  if (fd < 0) return refuse(QString::fromLocal8Bit(std::strerror(errno)));
  struct stat st;
  BinFileRead result = BinFileRead::Read;
  // Type and size are asked of the open descriptor, so they describe the very file that is read
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result = refuse(QCoreApplication::translate("LmrBinFile", "it is not a regular file"));
  } else if (st.st_size > kBinFileMaxBytes) {
    result = refuse(tooLarge);
  } else {
    // Read no further than the limit, should the file grow meanwhile: one
    // byte past it tells.
    bytes.resize(qsizetype(qMin<qint64>(st.st_size, kBinFileMaxBytes) + 1));
    qint64 done = 0;
    for (;;) {
      if (done == bytes.size()) {
        if (done > kBinFileMaxBytes) break;
        // The first buffer is one byte larger than the reported size: a 100-byte file gets 101, so
        // once its 100 bytes are in, the next read returns 0 without growth. A file reported as
        // empty starts at 1 and doubles to 2, 4 and so on, up to one byte past the limit.
        bytes.resize(qsizetype(qMin<qint64>(done * 2, kBinFileMaxBytes + 1)));
      }
      const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result = refuse(QString::fromLocal8Bit(std::strerror(errno)));
        break;
      }
      if (got == 0) break;
      done += got;
    }
    bytes.resize(qsizetype(done));
    if (result == BinFileRead::Read && done > kBinFileMaxBytes) result = refuse(tooLarge);
  }
  ::close(fd);
  if (result != BinFileRead::Read) bytes.clear();
  return result;
}

QByteArray binFileText(const QVariantList& items) { return Json::stringify(items); }

bool parseBinFileText(const QByteArray& text, QVariantList& items, QString* error) {
  QString parseError;
  QVariant value = Json::parse(text, &parseError);
  if (!value.isValid()) {
    if (error) *error = parseError;
    return false;
  }
  // Valid JSON that is no array fails without setting error, so the caller cannot count on a
  // message. Both failures leave items as it was.
  if (value.typeId() != QMetaType::QVariantList) return false;
  items = value.toList();
  return true;
}

bool binItemFromElement(const QVariant& element, QList<QVariant>& values, QVariantList& children) {
  if (element.typeId() != QMetaType::QVariantMap) return false;
  const QVariantMap map = element.toMap();
  values = map.value(QStringLiteral("column_data")).toList();
  if (values.isEmpty()) return false;
  while (values.size() < kBinItemValueCount) values << QVariant();
  children = map.value(QStringLiteral("child_list")).toList();
  return true;
}

void binItemMarkFrames(const QVariant& element, qint64 frames[2]) {
  frames[0] = frames[1] = -1;
  if (element.typeId() != QMetaType::QVariantMap) return;
  const QVariantList stored = element.toMap().value(QStringLiteral("mark_frames")).toList();
  if (stored.size() != 2) return;
  // Each frame is judged alone: a stored [-5, 120] gives -1 and 120.
  for (int i = 0; i < 2; ++i) {
    bool ok = false;
    const qint64 frame = stored.at(i).toLongLong(&ok);
    if (ok && frame >= 0 && frame <= 0xFFFFFFFFLL) frames[i] = frame;
  }
}

QVariantList binItemsBelow(LmrBrowserItem* parent) {
  QVariantList list;
  if (parent == nullptr) return list;
  for (int i = 0; i < parent->childCount(); ++i) {
    LmrBrowserItem* child = parent->child(i);
    QVariantList values;
    for (int v = 0; v < kBinStoredValueCount; ++v) values << child->data(v);
    QVariantMap map{{QStringLiteral("column_data"), values}};
    if (child->markFrame(0) >= 0 || child->markFrame(1) >= 0)
      map.insert(QStringLiteral("mark_frames"), QVariantList{child->markFrame(0), child->markFrame(1)});
    if (child->childCount() > 0) map.insert(QStringLiteral("child_list"), binItemsBelow(child));
    list << map;
  }
  return list;
}

}  // namespace LMR
