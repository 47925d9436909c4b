#include "lmrseqrecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lmrutils.h"
#include "streamsfileseq.h"
#include "streamsfilewav.h"

namespace LmrSeqRecovery {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("LmrSeqRecovery", text); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString errorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Renames path to path + suffix (or path + suffix + ".N" when that is taken),
// never over another file; the new path, or empty.
QString setAside(const QString& path, const QString& suffix) {
  for (int n = 0; n < 1000; ++n) {
    const QString target = path + suffix + (n ? QStringLiteral(".%1").arg(n) : QString());
    if (::renameat2(AT_FDCWD, encoded(path).constData(), AT_FDCWD, encoded(target).constData(), RENAME_NOREPLACE) ==
        0)
      return target;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return QString();
    // A file system without the no-replace rename: a new name that fails
    // when taken, then the old one goes.
    if (::link(encoded(path).constData(), encoded(target).constData()) != 0) {
      if (errno == EEXIST) continue;
      return QString();
    }
    ::unlink(encoded(path).constData());
    return target;
  }
  return QString();
}

struct Frame {
  QString path;
  long long size;
};

// Whether a frame holds all its header says it holds: for DPX the file size
// its header gives; for others at least one byte.
bool frameIsWhole(const Frame& frame, bool dpx) {
  const int fd = ::open(encoded(frame.path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[20] = {0};
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  if (got <= 0) return false;
  if (!dpx) return true;
  if (got < static_cast<ssize_t>(sizeof head)) return false;
  unsigned long long declared = 0;
  if (std::memcmp(head, "SDPX", 4) == 0)
    declared = (head[16] << 24u) | (head[17] << 16u) | (head[18] << 8u) | head[19];
  else if (std::memcmp(head, "XPDS", 4) == 0)
    declared = (head[19] << 24u) | (head[18] << 16u) | (head[17] << 8u) | head[16];
  else
    return false;
  return static_cast<unsigned long long>(frame.size) >= declared;
}

// The regular files of the folder that are frames of the sequence named by
// its first frame, by number.
std::map<unsigned long long, Frame> framesOf(const QString& folder, const QString& firstFrame) {
  std::map<unsigned long long, Frame> frames;
  static const QRegularExpression numbered(QStringLiteral("^(.*?)(\\d+)(\\.[^.]*)$"));
  const QRegularExpressionMatch parts = numbered.match(firstFrame);
  if (!parts.hasMatch()) return frames;
  const QRegularExpression frame(QStringLiteral("^%1(\\d{%2})%3$")
                                     .arg(QRegularExpression::escape(parts.captured(1)))
                                     .arg(parts.captured(2).size())
                                     .arg(QRegularExpression::escape(parts.captured(3))));
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QRegularExpressionMatch m = frame.match(name);
    if (!m.hasMatch()) continue;
    const QString path = dir.absoluteFilePath(name);
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    frames[m.captured(1).toULongLong()] = Frame{path, static_cast<long long>(st.st_size)};
  }
  return frames;
}

// Frames at the end cut short by the crash (smaller than most frames are,
// or not whole by their header) are set aside; the frames from the first on
// up to a gap are the clip's. Returns their number. (A frame cut before its
// writer trimmed its last block is larger, and whole.)
long long keepWholeFrames(std::map<unsigned long long, Frame>& frames, bool dpx, QStringList& messages) {
  std::map<long long, long long> sizes;
  for (const auto& entry : frames) ++sizes[entry.second.size];
  long long usual = 0, most = 0;
  for (const auto& size : sizes)
    if (size.second >= most) {  // of sizes as common, the larger
      most = size.second;
      usual = size.first;
    }
  while (!frames.empty()) {
    const auto last = std::prev(frames.end());
    if (last->second.size >= usual && frameIsWhole(last->second, dpx)) break;
    const QString aside = setAside(last->second.path, QStringLiteral(".partial"));
    if (aside.isEmpty()) {
      messages << tr("Its last frame \"%1\" is not whole and could not be set aside: %2.")
                      .arg(shown(last->second.path), errorText(errno));
      frames.erase(last);
      break;
    }
    messages << tr("Its last frame, cut short, is kept as \"%1\".").arg(shown(aside));
    frames.erase(last);
  }
  long long count = 0;
  unsigned long long expected = frames.empty() ? 0 : frames.begin()->first;
  for (const auto& entry : frames) {
    if (entry.first != expected) break;
    ++count;
    ++expected;
  }
  return count;
}

void finishSound(const QString& path, QStringList& messages) {
  long long data = 0, perSecond = 0;
  std::string error;
  struct stat st {};
  if (::lstat(encoded(path).constData(), &st) != 0 && errno == ENOENT) {
    messages << tr("Its sound file \"%1\" is missing.").arg(shown(path));
    return;
  }
  switch (StreamsFileWav::FinishFile(path.toStdString(), data, perSecond, error)) {
    case StreamsFileWav::kFinished:
      messages << tr("Its sound \"%1\" was finished: %2 seconds.")
                      .arg(shown(path))
                      .arg(perSecond > 0 ? double(data) / double(perSecond) : 0.0, 0, 'f', 1);
      break;
    case StreamsFileWav::kAlreadyWhole:
      break;
    case StreamsFileWav::kNotUnfinished:
    case StreamsFileWav::kFinishFailed:
      messages << tr("Its sound file \"%1\" is left as it is: %2.").arg(shown(path), QString::fromStdString(error));
      break;
  }
}

}  // namespace

void recoverMark(const QString& mark, Outcome& outcome) {
  const int fd = ::open(encoded(mark).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP)
      outcome.messages << tr("\"%1\" is a link, no mark of a recording; it is left as it is.").arg(shown(mark));
    else
      outcome.messages << tr("\"%1\" cannot be opened: %2; it is left for a later start.")
                              .arg(shown(mark), errorText(errno));
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    outcome.messages << tr("\"%1\" is not a regular file, no mark of a recording; it is left as it is.")
                            .arg(shown(mark));
    ::close(fd);
    return;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A recording that runs holds its mark.
    if (errno != EWOULDBLOCK)
      outcome.messages << tr("\"%1\" cannot be locked: %2; it is left for a later start.")
                              .arg(shown(mark), errorText(errno));
    ::close(fd);
    return;
  }
  std::vector<uint8_t> bytes(StreamsSeqMark::kMaxSize + 1);
  const ssize_t got = ::read(fd, bytes.data(), bytes.size());
  StreamsSeqMark::Contents contents;
  std::string error;
  if (got < 0) error = std::strerror(errno);
  if (got < 0 || !StreamsSeqMark::Parse(bytes.data(), static_cast<size_t>(got), contents, &error)) {
    ::close(fd);
    const QString aside = setAside(mark, QStringLiteral(".bad"));
    outcome.messages << tr("\"%1\" is no mark of a recording Lumaro can use: %2.")
                            .arg(shown(mark), QString::fromStdString(error));
    if (!aside.isEmpty()) outcome.messages << tr("It is kept as \"%1\".").arg(shown(aside));
    return;
  }
  const QString folder = QFileInfo(mark).absolutePath();
  const QString firstFrame = QString::fromStdString(contents.frame);
  const bool dpx = firstFrame.endsWith(QLatin1String(".dpx"), Qt::CaseInsensitive);
  auto frames = framesOf(folder, firstFrame);
  QStringList details;
  const long long count = keepWholeFrames(frames, dpx, details);
  if (!contents.audio.empty()) finishSound(QDir(folder).absoluteFilePath(QString::fromStdString(contents.audio)), details);
  if (count > 0) {
    const QString first = frames.begin()->second.path;
    outcome.recovered << first;
    outcome.messages << tr("\"%1\" was rescued: %2 frames are in the bin.").arg(shown(first)).arg(count);
  } else {
    outcome.messages << tr("\"%1\" holds no whole frame; nothing was put in the bin.")
                            .arg(shown(QDir(folder).absoluteFilePath(firstFrame)));
  }
  outcome.messages << details;
  if (::unlink(encoded(mark).constData()) != 0)
    outcome.messages << tr("Its mark \"%1\" could not be removed: %2.").arg(shown(mark), errorText(errno));
  ::close(fd);
}

Outcome recoverFolder(const QString& folder) {
  Outcome outcome;
  const QDir top(folder.isEmpty() ? QStringLiteral(".") : folder);
  if (folder.isEmpty() || !top.exists()) return outcome;
  QStringList folders{top.absolutePath()};
  for (const QString& name : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name))
    folders << top.absoluteFilePath(name);
  const QString pattern = QLatin1Char('*') + QString::fromLatin1(StreamsSeqMark::kSuffix);
  for (const QString& path : folders) {
    const QDir dir(path);
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name))
      recoverMark(dir.absoluteFilePath(name), outcome);
  }
  return outcome;
}

QString report(const Outcome& outcome) {
  if (outcome.messages.isEmpty()) return QString();
  return tr("Lumaro ended during a recording. The image sequences it was writing are kept as they reached the "
            "disk:\n\n%1")
      .arg(outcome.messages.join(QLatin1Char('\n')));
}

bool usesClipName(const QStringList& clips, const QString& clipName) {
  if (clipName.isEmpty()) return false;
  for (const QString& clip : clips) {
    const QString name = QFileInfo(clip).fileName();
    if (name == clipName) return true;
    if (LMR::isSequenceFileName(name) && LMR::removeFileNameSequenceNumber(name) == clipName) return true;
  }
  return false;
}

}  // namespace LmrSeqRecovery
