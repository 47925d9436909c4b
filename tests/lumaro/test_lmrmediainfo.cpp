// Media information of files ffmpeg made, checked against what ffprobe
// reports of them; the thumbnail; a missing file.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include "bintestsupport.h"
#include "lmrdatasingleton.h"
#include "lmrmediainfo.h"

namespace {

using bintest::Settle;

// The single quotes make one shell word of a path with spaces; the text itself must hold no single
// quote.
std::string Quote(const QString& text) { return "'" + text.toStdString() + "'"; }

// ffprobe's answers for the first video (or audio) stream.
struct Probed {
  // A key ffprobe does not print leaves its field at 0 or empty, as channels stays 0 for a video
  // stream.
  int width = 0, height = 0, channels = 0, frames = 0;
  QString rate, timecode, fieldOrder;
};

// Has ffprobe print one key=value pair per line and picks out the fields of Probed. The option
// -count_frames makes it read the stream through, so nb_read_frames is a real count and not a
// number taken from the header. Error output is merged into the text so that a failed run shows
// its reason in the test log.
Probed FfProbe(const QString& path, const char* stream) {
  int status = -1;
  std::string out = lmrtest::Run(std::string("ffprobe -v error -count_frames -select_streams ") + stream +
                                     " -show_entries stream=width,height,r_frame_rate,channels,nb_read_frames,"
                                     "field_order:stream_tags=timecode:format_tags=timecode -of default=nw=1 " +
                                     Quote(path) + " 2>&1",
                                 &status);
  EXPECT_EQ(status, 0) << out;
  Probed p;
  for (const QString& line : QString::fromStdString(out).split(QLatin1Char('\n'))) {
    // The value is whatever follows the first equals sign, later ones included. A line without one
    // becomes a key with an empty value and matches nothing below.
    QString key = line.section(QLatin1Char('='), 0, 0), value = line.section(QLatin1Char('='), 1);
    if (key == QLatin1String("width")) p.width = value.toInt();
    if (key == QLatin1String("height")) p.height = value.toInt();
    if (key == QLatin1String("channels")) p.channels = value.toInt();
    if (key == QLatin1String("nb_read_frames")) p.frames = value.toInt();
    if (key == QLatin1String("r_frame_rate")) p.rate = value;
    if (key == QLatin1String("field_order")) p.fieldOrder = value;
    // The time code can be printed twice, as a tag of the stream and as a tag of the file; the
    // first text that is not empty wins.
    if (key == QLatin1String("TAG:timecode") && p.timecode.isEmpty()) p.timecode = value;
  }
  return p;
}

class MediaInfo : public ::testing::Test {
protected:
  // The folder is made once and shared by the suite's tests, so each test has to use file names of
  // its own.
  static void SetUpTestSuite() { folder = bintest::TempFolder("mediainfo"); }
  static QString folder;

  // Runs ffmpeg with the arguments pasted into the shell line as they are, so a caller quotes what
  // the shell could misread, such as the semicolon of a drop-frame time code. A failed run is
  // recorded but does not stop the test: the path comes back either way. The option -y overwrites
  // a file left under the same name.
  static QString Make(const QString& name, const std::string& arguments) {
    QString path = folder + QLatin1Char('/') + name;
    int status = -1;
    std::string out = lmrtest::Run("ffmpeg -v error -y " + arguments + " " + Quote(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return path;
  }
};
QString MediaInfo::folder;

// The bin's rate texts of the rates ffprobe reports.
const struct {
  // The fraction is spelled as ffprobe prints it, so the rate given to ffmpeg as 25 is looked up
  // as 25/1. The texts can't be had by plain rounding: 24000/1001 is 23.976 and reads 23.98, but
  // 15000/1001 is 14.985 and reads 14.98.
  const char* fraction;
  const char* text;
} kRates[] = {{"30000/1001", "29.97"}, {"24000/1001", "23.98"}, {"15000/1001", "14.98"},
              {"25/1", "25.00"},       {"60000/1001", "59.94"}};

TEST_F(MediaInfo, MoviesMatchFfprobe) {
  struct Movie {
    const char* name;
    const char* rate;
    const char* timecode;
    const char* codec;
    bool audio;
  } movies[] = {
      {"df2997.mov", "30000/1001", "01:00:00;00", "-c:v v210", false},
      {"ndf2398.mov", "24000/1001", "10:00:00:00", "-c:v prores_ks -profile:v 2", false},
      {"ndf1498.mov", "15000/1001", "00:00:10:00", "-c:v v210", false},
      {"ndf25.mov", "25", "01:00:00:00", "-c:v prores_ks -profile:v 3", true},
      {"df5994.mov", "60000/1001", "01:00:00;00", "-c:v v210", false},
  };
  for (const Movie& m : movies) {
    SCOPED_TRACE(m.name);
    // The tone is a second input and has no end of its own; -shortest in the command below ends it
    // with the twelve video frames.
    std::string audio = m.audio ? " -f lavfi -i sine=frequency=440:sample_rate=48000 -ac 2 -c:a pcm_s16le" : "";
    QString path = Make(QLatin1String(m.name), std::string("-f lavfi -i testsrc=size=128x72:rate=") + m.rate + audio +
                                                   " -frames:v 12 -shortest -pix_fmt yuv422p10le " + m.codec +
                                                   " -timecode '" + m.timecode + "'");
    Probed p = FfProbe(path, "v:0");
    QString expectedRate;
    for (const auto& r : kRates)
      if (p.rate == QLatin1String(r.fraction)) expectedRate = QLatin1String(r.text);
    // A rate missing from kRates would make the comparisons below meaningless, so it ends the
    // whole test, the remaining movies included.
    ASSERT_FALSE(expectedRate.isEmpty()) << p.rate.toStdString();
    ASSERT_EQ(p.frames, 12);
    // A semicolon before the frame digits marks a drop-frame time code; the expected flag and the
    // separator of the durations both follow from it.
    const bool dropFrame = p.timecode.contains(QLatin1Char(';'));

    QMap<QString, QString> info = LMR::probeMediaInfo(path, true);
    EXPECT_EQ(info.value("size"), QStringLiteral("%1x%2p").arg(p.width).arg(p.height));
    EXPECT_EQ(info.value("rate"), expectedRate);
    EXPECT_EQ(info.value("drop_frame"), dropFrame ? QStringLiteral("Yes") : QStringLiteral("No"));
    EXPECT_EQ(info.value("media_in"), p.timecode);
    EXPECT_EQ(info.value("mark_in"), p.timecode);
    // Twelve frames: the last one is eleven frames after the first; above 30
    // frames a second the frame digits count frame pairs.
    const int perDigit = expectedRate.toDouble() > 30 ? 2 : 1;
    // The first nine characters keep the hours, minutes, seconds and the last separator. From
    // 01:00:00;00 at 29.97 the end is 01:00:00;11; at 59.94 it is 11 / 2 = 5, so 01:00:00;05. This
    // works because the clips start on frame 00 and stay within one second.
    QString out = p.timecode.left(9) + QStringLiteral("%1").arg((p.frames - 1) / perDigit, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(info.value("media_out"), out);
    EXPECT_EQ(info.value("mark_out"), out);
    // A duration counts frames and does not name the last one: 12 at 29.97, but 12 / 2 = 6 at
    // 59.94, so 00:00:00;06.
    QString duration = QStringLiteral("00:00:00%1%2").arg(dropFrame ? ';' : ':').arg(p.frames / perDigit, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(info.value("media_duration"), duration);
    EXPECT_EQ(info.value("mark_duration"), duration);
    EXPECT_EQ(info.value("sequence"), QStringLiteral("No"));
    EXPECT_EQ(info.value("status"), QStringLiteral("Ok"));
    EXPECT_EQ(info.value("online"), QStringLiteral("Yes"));
    if (m.audio) {
      Probed a = FfProbe(path, "a:0");
      // The number before the A is a count of channels, not of streams: one stereo stream gives
      // 1V, 2A.
      EXPECT_EQ(info.value("tracks"), QStringLiteral("1V, %1A").arg(a.channels));
      EXPECT_EQ(info.value("genre"), QStringLiteral("Audio-Video"));
      EXPECT_TRUE(info.value("audio_format_name").endsWith(QStringLiteral(", 48kHz")));
    } else {
      EXPECT_EQ(info.value("tracks"), QStringLiteral("1V"));
      EXPECT_EQ(info.value("genre"), QStringLiteral("Video"));
      // The key itself has to be absent; an empty value would not do.
      EXPECT_FALSE(info.contains("audio_fourcc"));
    }
    EXPECT_TRUE(info.value("video_fourcc").startsWith(QLatin1Char('\''))) << info.value("video_fourcc").toStdString();
    EXPECT_FALSE(info.value("modified_time").isEmpty());

    QImage thumbnail;
    EXPECT_TRUE(LmrDataSingleton::instance()->image(path, thumbnail));
    // The 128x72 picture is scaled to a height of 64. The width 128 * 64 / 72 = 113.8 is cut to
    // 113, not rounded up.
    EXPECT_EQ(thumbnail.size(), QSize(113, 64));
  }
}

TEST_F(MediaInfo, WaveFileIsAudioOnly) {
  QString path = Make(QStringLiteral("tone.wav"),
                      "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 -ac 2 -c:a pcm_s16le");
  Probed a = FfProbe(path, "a:0");
  QMap<QString, QString> info = LMR::probeMediaInfo(path, true);
  EXPECT_EQ(info.value("tracks"), QStringLiteral("%1A").arg(a.channels));
  EXPECT_EQ(info.value("genre"), QStringLiteral("Audio"));
  EXPECT_TRUE(info.value("audio_format_name").endsWith(QStringLiteral(", 48kHz")));
  // Without a video stream these keys are left out altogether, so a reader can tell "no video"
  // from an empty value.
  for (const char* key : {"size", "rate", "drop_frame", "sequence", "video_fourcc", "video_format_name"})
    EXPECT_FALSE(info.contains(QLatin1String(key))) << key;
  QImage thumbnail;
  EXPECT_FALSE(LmrDataSingleton::instance()->image(path, thumbnail));
}

TEST_F(MediaInfo, DpxSequence) {
  // ffmpeg does not create folders, so this one must exist before the frames are written.
  QDir().mkpath(folder + QStringLiteral("/seq"));
  // ffmpeg fills in the %04d and numbers from 1, giving shot_0001.dpx to shot_0012.dpx. The path
  // Make returns is therefore the pattern and names no file, which is why it is dropped.
  Make(QStringLiteral("seq/shot_%04d.dpx"), "-f lavfi -i testsrc=size=96x54:rate=24 -frames:v 12 -pix_fmt rgb48be");
  QString frame = folder + QStringLiteral("/seq/shot_0001.dpx");
  Probed p = FfProbe(frame, "v:0");
  QMap<QString, QString> info = LMR::probeMediaInfo(frame, true);
  EXPECT_EQ(info.value("sequence"), QStringLiteral("Yes"));
  EXPECT_TRUE(info.value("size").startsWith(QStringLiteral("%1x%2").arg(p.width).arg(p.height)))
      << info.value("size").toStdString();
  // One frame's path is enough to get the length of the whole sequence, twelve frames.
  EXPECT_TRUE(info.value("media_duration").endsWith(QStringLiteral("12"))) << info.value("media_duration").toStdString();
  EXPECT_EQ(info.value("genre"), QStringLiteral("Video"));
  // For a folder the answer is the full path of the last frame, not of the first.
  QString sequence = LmrBrowserView::findSequenceFileInDirectory(folder + QStringLiteral("/seq"));
  EXPECT_EQ(sequence, folder + QStringLiteral("/seq/shot_0012.dpx"));
}

TEST_F(MediaInfo, MissingFileAndMarshalling) {
  QMap<QString, QString> info = LMR::probeMediaInfo(folder + QStringLiteral("/gone.mov"), true);
  EXPECT_EQ(info.value("status"), QStringLiteral("No file"));
  EXPECT_EQ(info.value("online"), QStringLiteral("No"));
  // A missing key and an empty value both compare equal to QString() here, so this and the loop
  // below accept either.
  EXPECT_EQ(info.value("genre"), QString());
  for (const char* key : {"media_in", "media_out", "media_duration", "mark_in", "mark_out", "mark_duration"})
    EXPECT_EQ(info.value(QLatin1String(key)), QString()) << key;
  EXPECT_EQ(LMR::unmarshalInfo(LMR::marshalInfo(info)).value("status"), QStringLiteral("No file"));
  // The text after a second separator is dropped, the line without a separator and the empty line
  // are skipped, and the later rate replaces the earlier one. That leaves two keys.
  QMap<QString, QString> parsed =
      LMR::unmarshalInfo(QStringLiteral("genre<=>Video<=>x\nno separator\n\nrate<=>25.00\nrate<=>50.00\n"));
  EXPECT_EQ(parsed.value("genre"), QStringLiteral("Video"));
  EXPECT_EQ(parsed.value("rate"), QStringLiteral("50.00"));
  EXPECT_EQ(parsed.size(), 2);
}

class MediaInfoInBin : public bintest::BinTest {};

TEST_F(MediaInfoInBin, MissingFileOnlyGoesOffline) {
  QString path = QStringLiteral("/nowhere/clip.mov");
  LmrBrowserItem* item = AddClip(path, {{LMR::BrowserColumnRate, QStringLiteral("25.00")},
                                        {LMR::BrowserColumnGenre, QStringLiteral("Video")},
                                        {LMR::BrowserColumnOnline, QStringLiteral("Yes")},
                                        {LMR::BrowserColumnStatus, QStringLiteral("Ok")}});
  QList<QVariant> before;
  // A copy of the 25 values is taken first, so that a change in any of them but the online one
  // shows up below.
  for (int v = 0; v < 25; ++v) before << item->data(v);
  view->checkFileAtPath(item->data(2).toString(), path, false);
  Settle();
  for (int v = 0; v < 25; ++v) {
    // The item's data index is the column number plus one. Only the online text may change: even
    // the status stays "Ok", and the rate and genre of a clip whose file is gone are kept.
    if (v == LMR::BrowserColumnOnline + 1)
      EXPECT_EQ(item->data(v).toString(), QStringLiteral("No"));
    else
      EXPECT_EQ(item->data(v), before.at(v)) << v;
  }
}

}  // namespace
