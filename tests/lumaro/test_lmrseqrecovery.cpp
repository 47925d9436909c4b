// The start's rescue of image sequences a crash cut off: only a sequence
// with its mark, frames cut short set aside (never over another file, never
// through a link), the mark gone once done, and every odd mark told.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lmrseqrecovery.h"
#include "recoveryrace.h"
#include "streamsfileseqmark.h"
#include "vyxtestenv.h"

namespace {

void Save(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Load(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A DPX frame as the writer makes it: its header gives the file's size.
QByteArray Dpx(int pixels, char fill) {
  QByteArray bytes(4096 + pixels * 4, fill);
  const quint32 size = quint32(bytes.size());
  bytes.replace(0, 4, "SDPX");
  for (int i = 0; i < 4; ++i) bytes[16 + i] = char(size >> (24 - 8 * i));
  return bytes;
}

// A DPX frame whose header gives a size past 2 GiB: a frame cut short.
QByteArray DpxOfMoreThan2GiB() {
  QByteArray bytes = Dpx(16, 'z');
  bytes[16] = char(0x90);
  return bytes;
}

// A mark as the writer leaves it; with a size, as after the first frame.
QString Mark(const QString& folder, const QString& frame, const QString& audio = QString(), qint64 size = 0) {
  const QString path = folder + QLatin1Char('/') + frame + QLatin1String(StreamsSeqMark::kSuffix);
  QString text = QStringLiteral("Lumaro image sequence 1\n%1\n%2\n").arg(frame, audio);
  if (size > 0) text += QString::number(size) + QLatin1Char('\n');
  Save(path, text.toUtf8());
  return path;
}

QString Folder(const char* stem) { return QString::fromStdString(vyxtest::MakeTempFolder(stem)); }

}  // namespace

TEST(SeqRecovery, TheFramesCutShortAreSetAsideAndTheRestGoesIntoTheBin) {
  struct Case {
    const char* what;
    QList<QByteArray> frames;  // frames 0, 1, ...
    int kept;                  // frames of the clip
    QList<int> aside;          // frames set aside
  } cases[] = {
      {"whole frames", {Dpx(16, 'a'), Dpx(16, 'b'), Dpx(16, 'c')}, 3, {}},
      {"a last frame half written", {Dpx(16, 'a'), Dpx(16, 'b'), Dpx(16, 'c').left(4100)}, 2, {2}},
      // Only the last frame is ever set aside.
      {"a last frame of 0 bytes after a half one", {Dpx(16, 'a'), Dpx(16, 'b').left(50), QByteArray()}, 2, {2}},
      // Another program's DPX after the sequence: whole by its header.
      {"a smaller whole last frame", {Dpx(16, 'a'), Dpx(16, 'b'), Dpx(4, 'c')}, 3, {}},
      {"a last frame its header gives more than 2 GiB", {Dpx(16, 'a'), DpxOfMoreThan2GiB()}, 1, {1}},
      // Its last block not yet trimmed: larger, and whole.
      {"a last frame larger than the others", {Dpx(16, 'a'), Dpx(16, 'b'), Dpx(16, 'c') + QByteArray(60, 0)}, 3, {}},
      {"no whole frame", {QByteArray()}, 0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = Folder("seqrescue");
    for (int i = 0; i < c.frames.size(); ++i) Save(folder + QStringLiteral("/take_%1.dpx").arg(i, 8, 10, QLatin1Char('0')), c.frames[i]);
    Save(folder + QStringLiteral("/take_00000000.dpx.partial"), "taken");  // an earlier one: not written over
    const QString mark = Mark(folder, QStringLiteral("take_00000000.dpx"));
    LmrSeqRecovery::Outcome outcome;
    LmrSeqRecovery::recoverMark(mark, outcome);
    const QString text = LmrSeqRecovery::report(outcome);
    EXPECT_FALSE(QFileInfo::exists(mark)) << text.toStdString();
    if (c.kept > 0) {
      EXPECT_EQ(outcome.recovered, QStringList{folder + QStringLiteral("/take_00000000.dpx")});
      EXPECT_TRUE(text.contains(QStringLiteral("was rescued: %1 frames").arg(c.kept))) << text.toStdString();
    } else {
      EXPECT_TRUE(outcome.recovered.isEmpty());
      EXPECT_TRUE(text.contains(QStringLiteral("holds no whole frame"))) << text.toStdString();
    }
    for (int i : c.aside) {
      const QString frame = folder + QStringLiteral("/take_%1.dpx").arg(i, 8, 10, QLatin1Char('0'));
      const QString aside = frame + (i == 0 ? QStringLiteral(".partial.1") : QStringLiteral(".partial"));
      EXPECT_FALSE(QFileInfo::exists(frame));
      EXPECT_EQ(Load(aside), c.frames[i]) << aside.toStdString();
      EXPECT_TRUE(text.contains(aside)) << text.toStdString();
    }
    EXPECT_EQ(Load(folder + QStringLiteral("/take_00000000.dpx.partial")), QByteArray("taken"));
  }
}

TEST(SeqRecovery, OnlyMarkedSequencesAndNothingThroughLinks) {
  const QString capture = Folder("seqrescuefolder");
  const QString outside = Folder("seqrescueoutside");
  // Finished: no mark, never looked at.
  QDir(capture).mkdir(QStringLiteral("done_"));
  Save(capture + QStringLiteral("/done_/done_00000000.dpx"), Dpx(16, 'a'));
  Save(capture + QStringLiteral("/done_/done_00000001.dpx"), QByteArray("short"));
  // A folder reached through a link is not walked.
  Save(outside + QStringLiteral("/far_00000000.dpx"), QByteArray("short"));
  Mark(outside, QStringLiteral("far_00000000.dpx"));
  ASSERT_EQ(symlink(outside.toUtf8().constData(), (capture + QStringLiteral("/linked_")).toUtf8().constData()), 0);
  // A frame that is a link to a file outside is no frame: never renamed.
  QDir(capture).mkdir(QStringLiteral("cut_"));
  const QString cut = capture + QStringLiteral("/cut_");
  Save(cut + QStringLiteral("/cut_00000000.dpx"), Dpx(16, 'a'));
  Save(outside + QStringLiteral("/precious.dpx"), QByteArray("precious"));
  ASSERT_EQ(symlink((outside + QStringLiteral("/precious.dpx")).toUtf8().constData(),
                    (cut + QStringLiteral("/cut_00000001.dpx")).toUtf8().constData()),
            0);
  Mark(cut, QStringLiteral("cut_00000000.dpx"));
  // A mark that is a link, and a mark that is damaged.
  ASSERT_EQ(symlink((outside + QStringLiteral("/far_00000000.dpx.recording")).toUtf8().constData(),
                    (capture + QStringLiteral("/linkedmark_00000000.dpx.recording")).toUtf8().constData()),
            0);
  Save(capture + QStringLiteral("/junk_00000000.dpx.recording"), QByteArray("junk"));

  const LmrSeqRecovery::Outcome outcome = LmrSeqRecovery::recoverFolder(capture);
  const QString text = LmrSeqRecovery::report(outcome);
  EXPECT_EQ(outcome.recovered, QStringList{cut + QStringLiteral("/cut_00000000.dpx")}) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("was rescued: 1 frames"))) << text.toStdString();
  EXPECT_EQ(Load(outside + QStringLiteral("/precious.dpx")), QByteArray("precious"));
  EXPECT_TRUE(QFileInfo(cut + QStringLiteral("/cut_00000001.dpx")).isSymLink());
  EXPECT_EQ(Load(capture + QStringLiteral("/done_/done_00000001.dpx")), QByteArray("short"));
  EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/far_00000000.dpx.recording")));
  EXPECT_FALSE(text.contains(QStringLiteral("far_"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("linkedmark_00000000.dpx.recording\" is a link"))) << text.toStdString();
  EXPECT_TRUE(QFileInfo(capture + QStringLiteral("/linkedmark_00000000.dpx.recording")).isSymLink());
  EXPECT_TRUE(text.contains(QStringLiteral("junk_00000000.dpx.recording\" is no mark"))) << text.toStdString();
  EXPECT_EQ(Load(capture + QStringLiteral("/junk_00000000.dpx.recording.bad")), QByteArray("junk"));
  // Told once: the next start finds nothing.
  const QString again = LmrSeqRecovery::report(LmrSeqRecovery::recoverFolder(capture));
  EXPECT_TRUE(again.contains(QStringLiteral("is a link")) && !again.contains(QStringLiteral("rescued")) &&
              !again.contains(QStringLiteral("junk")))
      << again.toStdString();
}

TEST(SeqRecovery, ARecordingThatRunsKeepsItsSequence) {
  const QString folder = Folder("seqrescuerunning");
  Save(folder + QStringLiteral("/live_00000000.dpx"), Dpx(16, 'a'));
  Save(folder + QStringLiteral("/live_00000001.dpx"), QByteArray());
  StreamsSeqMark held;
  ASSERT_EQ(held.Create((folder + QStringLiteral("/live_00000000.dpx")).toStdString(), std::string()), 0);
  const LmrSeqRecovery::Outcome outcome = LmrSeqRecovery::recoverFolder(folder);
  EXPECT_TRUE(outcome.messages.isEmpty()) << LmrSeqRecovery::report(outcome).toStdString();
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(held.QueryPath())));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/live_00000001.dpx")));
  EXPECT_EQ(held.Finish(), 0);
}

TEST(SeqRecovery, TheSoundFileIsFinishedOrItsStateTold) {
  const QString folder = Folder("seqrescuesound");
  // 48 kHz stereo 16-bit, as the writer begins it, and 1 s of samples.
  QByteArray wav("RIFF\x26\0\0\0WAVEfmt \x12\0\0\0\x01\0\x02\0\x80\xbb\0\0\0\xee\x02\0\x04\0\x10\0\0\0data\0\0\0\0", 46);
  ASSERT_EQ(wav.size(), 46);
  wav += QByteArray(192000, 'S');
  Save(folder + QStringLiteral("/a_00000000.dpx"), Dpx(16, 'a'));
  Save(folder + QStringLiteral("/a_.wav"), wav);
  LmrSeqRecovery::Outcome outcome;
  LmrSeqRecovery::recoverMark(Mark(folder, QStringLiteral("a_00000000.dpx"), QStringLiteral("a_.wav")), outcome);
  QString text = LmrSeqRecovery::report(outcome);
  EXPECT_TRUE(text.contains(QStringLiteral("a_.wav\" was finished: 1.0 seconds"))) << text.toStdString();
  const QByteArray finished = Load(folder + QStringLiteral("/a_.wav"));
  EXPECT_EQ(finished.mid(42, 4), QByteArray("\0\xee\x02\0", 4));
  EXPECT_EQ(finished.mid(46), wav.mid(46));

  outcome = LmrSeqRecovery::Outcome();
  LmrSeqRecovery::recoverMark(Mark(folder, QStringLiteral("a_00000000.dpx"), QStringLiteral("gone.wav")), outcome);
  text = LmrSeqRecovery::report(outcome);
  EXPECT_TRUE(text.contains(QStringLiteral("gone.wav\" is missing"))) << text.toStdString();
  EXPECT_EQ(outcome.recovered.size(), 1);
}

TEST(SeqRecovery, ARescuedTakeUsesThePanelsClipName) {
  struct Case {
    QStringList clips;
    QString name;
    bool uses;
  } cases[] = {
      {{"/m/killed_01.mov"}, "killed_01.mov", true},
      {{"/m/a.mov", "/m/killed_01_/killed_01_00000000.dpx"}, "killed_01_.dpx", true},
      {{"/m/killed_01.mov"}, "killed_02.mov", false},
      {{"/m/killed_01_/killed_01_00000000.dpx"}, "killed_01_00000000.dpx", true},
      {{"/m/killed_01.mov"}, "", false},
      {{}, "killed_01.mov", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LmrSeqRecovery::usesClipName(c.clips, c.name), c.uses) << c.name.toStdString();
}

namespace {

// A picture made by ImageMagick, as another program writes it, in the
// format the last argument names.
QByteArray Magick(QStringList arguments, const QString& folder) {
  const QString out = folder + QStringLiteral("/magick.out");
  QFile::remove(out);
  const QString format = arguments.takeLast();
  QProcess convert;
  convert.setStandardInputFile(QProcess::nullDevice());
  convert.start(QStringLiteral("convert"), arguments << format + QLatin1Char(':') + out);
  if (!convert.waitForFinished(60000) || convert.exitCode() != 0) return QByteArray();
  return Load(out);
}

}  // namespace

// TGA and BMP frames, made by ImageMagick: a last frame whose header shows
// it cut short (BMP: the size it gives; uncompressed TGA: its pixels) is
// set aside. A compressed TGA's header gives no size: its last frame is set
// aside only when smaller than the size the mark gives of the first frame,
// and never beside a mark that gives none (another program's fade to black
// with a mark copied beside it). Nothing but the last frame is renamed.
TEST(SeqRecovery, TgaAndBmpFramesAreCutShortOnlyByTheirHeaderOrTheMarksSize) {
  if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()) GTEST_SKIP() << "ImageMagick not installed";
  const QString tools = Folder("seqrescuemagick");
  const QByteArray gray = Magick({"-size", "16x8", "xc:gray", "-compress", "None", "TGA"}, tools);
  const QByteArray ramp = Magick({"-size", "32x64", "gradient:white-black", "-rotate", "90", "-compress", "RLE", "TGA"}, tools);
  const QByteArray black = Magick({"-size", "64x32", "xc:black", "-compress", "RLE", "TGA"}, tools);
  const QByteArray bmp = Magick({"-size", "16x8", "xc:gray", "BMP3"}, tools);
  const QByteArray smallBmp = Magick({"-size", "8x4", "xc:white", "BMP3"}, tools);
  ASSERT_FALSE(gray.isEmpty() || ramp.isEmpty() || black.isEmpty() || bmp.isEmpty() || smallBmp.isEmpty());
  ASSERT_LT(black.size(), ramp.size());
  struct Case {
    const char* what;
    const char* extension;
    QList<QByteArray> frames;
    qint64 markedSize;  // 0: a mark from before marks gave it
    int kept;
    bool lastAside;
  } cases[] = {
      {"an uncompressed TGA cut short", "tga", {gray, gray, gray.left(100)}, 0, 2, true},
      {"an uncompressed TGA whole", "tga", {gray, gray, gray}, qint64(gray.size()), 3, false},
      {"a TGA of its header only", "tga", {gray, gray.left(10)}, 0, 1, true},
      {"a fade to black, an old mark", "tga", {ramp, ramp, ramp, ramp, black, black}, 0, 6, false},
      {"a fade to black, the first frame's size marked", "tga", {ramp, ramp, ramp, black, black}, qint64(ramp.size()), 4,
       true},
      {"a compressed TGA of the marked size", "tga", {ramp, ramp}, qint64(ramp.size()), 2, false},
      {"a BMP cut short", "bmp", {bmp, bmp, bmp.left(bmp.size() - 7)}, qint64(bmp.size()), 2, true},
      {"a smaller whole BMP after the sequence", "bmp", {bmp, bmp, smallBmp}, qint64(bmp.size()), 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = Folder("seqrescuetgabmp");
    auto frame = [&](int i) {
      return folder + QStringLiteral("/fade_%1.%2").arg(i, 8, 10, QLatin1Char('0')).arg(QLatin1String(c.extension));
    };
    for (int i = 0; i < c.frames.size(); ++i) Save(frame(i), c.frames[i]);
    LmrSeqRecovery::Outcome outcome;
    LmrSeqRecovery::recoverMark(Mark(folder, QFileInfo(frame(0)).fileName(), QString(), c.markedSize), outcome);
    const QString text = LmrSeqRecovery::report(outcome);
    EXPECT_TRUE(text.contains(QStringLiteral("was rescued: %1 frames").arg(c.kept))) << text.toStdString();
    const int last = int(c.frames.size()) - 1;
    for (int i = 0; i < last; ++i) EXPECT_EQ(Load(frame(i)), c.frames[i]) << "frame " << i;
    EXPECT_EQ(QFileInfo::exists(frame(last)), !c.lastAside);
    EXPECT_EQ(Load(c.lastAside ? frame(last) + QStringLiteral(".partial") : frame(last)), c.frames[last]);
  }
}

// A crashed capture of another user in a folder both use: its mark, frames
// and sound stay as they are, and the start says why.
TEST(SeqRecovery, AnotherUsersCaptureIsLeftAsItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a second user";
  const QString folder = Folder("seqrescueother");
  const QByteArray cut = Dpx(16, 'b').left(100);
  QByteArray wav("RIFF\x26\0\0\0WAVEfmt \x12\0\0\0\x01\0\x02\0\x80\xbb\0\0\0\xee\x02\0\x04\0\x10\0\0\0data\0\0\0\0", 46);
  wav += QByteArray(192, 'S');
  Save(folder + QStringLiteral("/b_00000000.dpx"), Dpx(16, 'a'));
  Save(folder + QStringLiteral("/b_00000001.dpx"), cut);
  Save(folder + QStringLiteral("/b_.wav"), wav);
  const QString mark = Mark(folder, QStringLiteral("b_00000000.dpx"), QStringLiteral("b_.wav"));
  const QByteArray marked = Load(mark);
  for (const QString& name : QDir(folder).entryList(QDir::Files))
    ASSERT_EQ(chown(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), 65534, 65534), 0);
  LmrSeqRecovery::Outcome outcome;
  LmrSeqRecovery::recoverMark(mark, outcome);
  const QString text = LmrSeqRecovery::report(outcome);
  EXPECT_TRUE(outcome.recovered.isEmpty());
  EXPECT_TRUE(text.contains(QStringLiteral("\"%1\" is the mark of another user's recording").arg(mark))) << text.toStdString();
  EXPECT_EQ(Load(mark), marked);
  EXPECT_EQ(Load(folder + QStringLiteral("/b_00000001.dpx")), cut);
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/b_00000001.dpx.partial")));
  EXPECT_EQ(Load(folder + QStringLiteral("/b_.wav")), wav);
}

// A mark is never seen under its name before it is locked and written: a
// start running while sequences begin finds nothing to say, and no
// sequence is refused. A mark's creation that died leaves nothing behind
// for long: the next start removes it, and leaves one being made.
TEST(SeqRecovery, AMarkBeingMadeIsNeverTakenForADamagedOne) {
  const QString folder = Folder("seqrescuerace");
  const std::string frame = (folder + QStringLiteral("/race_00000000.dpx")).toStdString();
  const recoveryrace::Race race = recoveryrace::Run(
      300, [&] { return LmrSeqRecovery::recoverFolder(folder).messages; },
      [&] {
        StreamsSeqMark mark;
        const bool made = mark.Create(frame, std::string()) == 0;
        mark.Finish();
        return made;
      });
  EXPECT_EQ(race.refused, 0);
  EXPECT_TRUE(race.told.isEmpty()) << race.told.join(QLatin1Char('\n')).toStdString();

  const QString leftover = folder + QStringLiteral("/.tmp-q1W2e3.recording.new");
  const QString making = folder + QStringLiteral("/.tmp-R4t5Y6.recording.new");
  Save(leftover, QByteArray());
  Save(making, QByteArray());
  const int held = open(making.toLocal8Bit().constData(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_TRUE(LmrSeqRecovery::recoverFolder(folder).messages.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(leftover));
  EXPECT_TRUE(QFileInfo::exists(making));
  close(held);
}
