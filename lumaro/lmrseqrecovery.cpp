/*
 * Rescues image sequences whose recording ended without removing its mark, looking in one folder
 * and its direct subfolders. recoverFolder clears leftover temporary marks, then passes each mark
 * to recoverMark, which goes on only once it holds the mark's lock. It then reads the names in the
 * mark, sets a cut-off last frame aside, finishes the sound and unlinks the mark as its final
 * step, still locked. Everything learned on the way gathers in one Outcome, whose messages report
 * joins into a single text.
 */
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

#include "lmrfilesafety.h"
#include "lmrutils.h"
#include "streamsfilefd.h"
#include "streamsfileseqmark.h"
#include "streamsfilewav.h"
#include "vyxbytes.h"

namespace LmrSeqRecovery {

namespace {

// These are free functions without a QObject, so the translation context is given by hand;
// catalogue entries must use the same context string.
QString tr(const char* text) { return QCoreApplication::translate("LmrSeqRecovery", text); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString errorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Renames path to path + suffix (or path + suffix + ".N" when that is taken),
// never over another file; the new path, or empty.
QString setAside(const QString& path, const QString& suffix) {
  // With n = 0 "a.dpx" becomes "a.dpx.partial", with n = 2 "a.dpx.partial.2". The suffix follows
  // the extension, so framesOf no longer matches a frame set aside.
  return LMR::setFileAside(path, [&](int n) { return path + suffix + (n ? QStringLiteral(".%1").arg(n) : QString()); });
}

struct Frame {
  QString path;
  // Bytes, as lstat gave them when the folder was read.
  long long size;
};

// Whether a frame was cut short: its header gives a larger size than it has
// (DPX: the file size at offset 16; BMP: at offset 2; an uncompressed TGA:
// its header, colour map and pixels), or, where the header gives none, it
// is smaller than the mark's size of the first frame. A frame too short to
// hold its header is cut short; one that is not of its format is not.
bool cutShort(const Frame& frame, const QString& extension, uint64_t markedSize) {
  // The name may have changed hands since framesOf looked at it: O_NOFOLLOW fails on a link, and
  // O_NONBLOCK keeps a fifo from hanging the start.
  const int fd = ::open(encoded(frame.path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // A frame that cannot be opened or read counts as whole, so a rename needs evidence from the
  // file itself.
  if (fd < 0) return false;
  // Twenty bytes reach the end of the furthest field used, the DPX size at 16 to 19.
  unsigned char head[20] = {0};
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  if (got < 0) return false;
  const uint64_t size = uint64_t(frame.size);
  if (extension == QLatin1String("dpx")) {
    if (got < 20) return true;
    // The magic also tells the byte order: "SDPX" is big-endian, "XPDS" the same header
    // little-endian.
    if (std::memcmp(head, "SDPX", 4) == 0) return size < vyxbytes::Be32(head + 16);
    if (std::memcmp(head, "XPDS", 4) == 0) return size < vyxbytes::Le32(head + 16);
    return false;
  }
  if (extension == QLatin1String("bmp")) {
    if (got < 6) return true;
    return std::memcmp(head, "BM", 2) == 0 && size < vyxbytes::Le32(head + 2);
  }
  if (extension == QLatin1String("tga")) {
    if (got < 18) return true;
    const unsigned type = head[2];
    // Only uncompressed types have a size that follows from the header; others fall through to the
    // mark's size.
    if (type == 1 || type == 2 || type == 3) {
      const uint64_t mapBytes = uint64_t(head[5] | head[6] << 8) * ((head[7] + 7u) / 8u);
      const uint64_t pixels = uint64_t(head[12] | head[13] << 8) * uint64_t(head[14] | head[15] << 8);
      // Bits are rounded up to whole bytes, so 15 bits take 2. A 1920 x 1080 frame of 24 bits
      // without ID or colour map needs 18 + 2073600 * 3 = 6220818 bytes.
      return size < 18 + head[0] + mapBytes + pixels * ((head[16] + 7u) / 8u);
    }
  }
  // A marked size of 0 means there is nothing to compare with, and the frame passes as whole.
  return markedSize > 0 && size < markedSize;
}

// The regular files of the folder that are frames of the sequence named by
// its first frame, by number.
std::map<unsigned long long, Frame> framesOf(const QString& folder, const QString& firstFrame) {
  std::map<unsigned long long, Frame> frames;
  // The digits must stand right before the last extension. The lazy first group leaves them whole:
  // "shot2_0001.dpx" splits into "shot2_", "0001" and ".dpx", where a greedy one would leave just
  // "1".
  static const QRegularExpression numbered(QStringLiteral("^(.*?)(\\d+)(\\.[^.]*)$"));
  const QRegularExpressionMatch parts = numbered.match(firstFrame);
  if (!parts.hasMatch()) return frames;
  // The digit count is part of the match: for "shot2_0001.dpx", a file "shot2_001.dpx" belongs to
  // another sequence.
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
    // QDir::Files also lists links to files; lstat sees the link itself, so those are skipped.
    if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    frames[m.captured(1).toULongLong()] = Frame{path, static_cast<long long>(st.st_size)};
  }
  return frames;
}

// The last frame, when the crash cut it short, is set aside; nothing else
// is ever renamed. The frames from the first on up to a gap are the clip's.
// Returns their number.
long long keepWholeFrames(std::map<unsigned long long, Frame>& frames, const QString& extension, uint64_t markedSize,
                          QStringList& messages) {
  if (!frames.empty()) {
    // The map is ordered by number, so its final entry is the highest-numbered frame.
    const auto last = std::prev(frames.end());
    if (cutShort(last->second, extension, markedSize)) {
      const QString aside = setAside(last->second.path, QStringLiteral(".partial"));
      if (aside.isEmpty())
        messages << tr("Its last frame \"%1\" is not whole and could not be set aside: %2.")
                        .arg(shown(last->second.path), errorText(errno));
      else
        messages << tr("Its last frame, cut short, is kept as \"%1\".").arg(shown(aside));
      // Erased even when the rename failed: the file then keeps its name on disk but is not
      // counted as part of the clip.
      frames.erase(last);
    }
  }
  long long count = 0;
  // With frames 7, 8, 9 and 11 the count is 3, as 11 is not the expected 10. The files after a gap
  // stay untouched. For an empty map the loop does not run and the 0 is never compared.
  unsigned long long expected = frames.empty() ? 0 : frames.begin()->first;
  for (const auto& entry : frames) {
    if (entry.first != expected) break;
    ++count;
    ++expected;
  }
  return count;
}

// Reports on the sound through messages alone; whatever happens here, the frames are still
// rescued.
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
      // 288000 bytes at 192000 per second read as 1.5 seconds; a rate of 0 gives 0.0 instead of a
      // division by zero.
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

// Each early return before the mark is parsed leaves it in place under its name. The descriptor
// stays open to the end because the lock lasts only as long as it does.
void recoverMark(const QString& mark, Outcome& outcome) {
  const int fd = ::open(encoded(mark).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Gone since the folder was read: its recording ended.
    if (errno == ENOENT) return;
    // O_NOFOLLOW makes open fail with ELOOP when the mark's own name is a link.
    if (errno == ELOOP)
      outcome.messages << tr("\"%1\" is a link, no mark of a recording; it is left as it is.").arg(shown(mark));
    else
      outcome.messages << tr("\"%1\" cannot be opened: %2; it is left for a later start.")
                              .arg(shown(mark), errorText(errno));
    return;
  }
  struct stat st {};
  // Checked on the open descriptor, not the path, so the answer holds for the very file that is
  // locked and read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    outcome.messages << tr("\"%1\" is not a regular file, no mark of a recording; it is left as it is.")
                            .arg(shown(mark));
    ::close(fd);
    return;
  }
  // The system drops a flock when its holder dies, so getting it shows that no recorder still
  // holds the mark. Without LOCK_NB the start would wait for a running recording to end.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A recording that runs holds its mark.
    if (errno != EWOULDBLOCK)
      outcome.messages << tr("\"%1\" cannot be locked: %2; it is left for a later start.")
                              .arg(shown(mark), errorText(errno));
    ::close(fd);
    return;
  }
  // Removed (or replaced) before the lock was taken: its recording ended.
  struct stat named {};
  // Between open and flock the name can be unlinked or given to a new file. Device and inode must
  // still agree, or the unlink at the end could take away a newer recording's mark.
  if (::lstat(encoded(mark).constData(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
    ::close(fd);
    return;
  }
  // Another user's recording: theirs to rescue, by their Lumaro.
  if (st.st_uid != ::geteuid()) {
    outcome.messages << tr("\"%1\" is the mark of another user's recording; it, its frames and its sound are left "
                           "as they are for that user's Lumaro.")
                            .arg(shown(mark));
    ::close(fd);
    return;
  }
  // The spare byte tells a mark that just fits from a longer one, which reads as kMaxSize + 1
  // bytes.
  std::vector<uint8_t> bytes(StreamsSeqMark::kMaxSize + 1);
  const ssize_t got = ::read(fd, bytes.data(), bytes.size());
  StreamsSeqMark::Contents contents;
  std::string error;
  if (got < 0) error = std::strerror(errno);
  // The test for a failed read comes first, since -1 cast to size_t would be a huge length.
  if (got < 0 || !StreamsSeqMark::Parse(bytes.data(), static_cast<size_t>(got), contents, &error)) {
    ::close(fd);
    // Under its new name the file no longer ends in kSuffix, so later starts do not report it
    // again.
    const QString aside = setAside(mark, QStringLiteral(".bad"));
    outcome.messages << tr("\"%1\" is no mark of a recording Lumaro can use: %2.")
                            .arg(shown(mark), QString::fromStdString(error));
    if (!aside.isEmpty()) outcome.messages << tr("It is kept as \"%1\".").arg(shown(aside));
    return;
  }
  const QString folder = QFileInfo(mark).absolutePath();
  const QString firstFrame = QString::fromStdString(contents.frame);
  // Lower case, because cutShort compares with "dpx", "bmp" and "tga" exactly.
  const QString extension = QFileInfo(firstFrame).suffix().toLower();
  auto frames = framesOf(folder, firstFrame);
  // Kept apart so that the line on the clip as a whole comes before its details.
  QStringList details;
  const long long count = keepWholeFrames(frames, extension, contents.frameSize, details);
  if (!contents.audio.empty()) finishSound(QDir(folder).absoluteFilePath(QString::fromStdString(contents.audio)), details);
  if (count > 0) {
    // A count above 0 implies a non-empty map, so begin() is valid here.
    const QString first = frames.begin()->second.path;
    outcome.recovered << first;
    outcome.messages << tr("\"%1\" was rescued: %2 frames are in the bin.").arg(shown(first)).arg(count);
  } else {
    outcome.messages << tr("\"%1\" holds no whole frame; nothing was put in the bin.")
                            .arg(shown(QDir(folder).absoluteFilePath(firstFrame)));
  }
  outcome.messages << details;
  // Last on purpose: if the rescue dies earlier, the mark is still there and the next start
  // repeats it.
  if (::unlink(encoded(mark).constData()) != 0)
    outcome.messages << tr("Its mark \"%1\" could not be removed: %2.").arg(shown(mark), errorText(errno));
  ::close(fd);
}

// An empty or missing folder gives an empty Outcome. The search goes one level down, without
// following links to folders, and sorts by name so that messages come in a steady order.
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
    // What a mark's creation that died left under its temporary name.
    const QString temp = QString::fromStdString(streamsfile::CreationTempPattern(StreamsSeqMark::kSuffix));
    // The wildcard only preselects; IsCreationTemp must accept the exact name before the file is
    // removed.
    for (const QString& name : dir.entryList({temp}, QDir::Files | QDir::System | QDir::Hidden))
      if (streamsfile::IsCreationTemp(encoded(name).toStdString(), StreamsSeqMark::kSuffix))
        streamsfile::RemoveCreationTemp(encoded(dir.absoluteFilePath(name)).toStdString());
    // QDir::System brings in fifos and broken links too, so recoverMark can name them in a
    // message.
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name))
      recoverMark(dir.absoluteFilePath(name), outcome);
  }
  return outcome;
}

// Empty when there is nothing to tell, so a caller can use that to show no message.
QString report(const Outcome& outcome) {
  if (outcome.messages.isEmpty()) return QString();
  return tr("Lumaro ended during a recording. The image sequences it was writing are kept as they reached the "
            "disk:\n\n%1")
      .arg(outcome.messages.join(QLatin1Char('\n')));
}

bool usesClipName(const QStringList& clips, const QString& clipName) {
  // Without this, a path ending in a slash, whose fileName() is empty, would match an empty name.
  if (clipName.isEmpty()) return false;
  for (const QString& clip : clips) {
    const QString name = QFileInfo(clip).fileName();
    if (name == clipName) return true;
    // A sequence is stored by the path of one frame, so it also matches by its name without the
    // number.
    if (LMR::isSequenceFileName(name) && LMR::removeFileNameSequenceNumber(name) == clipName) return true;
  }
  return false;
}

}  // namespace LmrSeqRecovery
