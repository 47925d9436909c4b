/*
 * Probes one media file into a map of display texts and carries that map between threads as a
 * single string. The runnable takes a slot of the shared semaphore, calls probeMediaInfo, gives
 * the slot back and emits the marshalled map; unmarshalInfo restores it on the receiving side. The
 * probe fetches a frame and its describing records in one call, then derives times, video texts
 * and audio texts, and tries the edit list formats when it found neither stream. Status and genre
 * come last because they depend on those steps. The thumbnail goes to the data singleton, not into
 * the map.
 */
#include "lmrmediainfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include "lmrdatasingleton.h"
#include "lmrutils.h"
#include "streamsbatch.h"
#include "streamsdatacodec.h"
#include "streamsdataedit.h"
#include "streamsdatamedia.h"
#include "streamsdatamediafeatures.h"
#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"
#include "streamsmetadata.h"
#include "vyxtimecode.h"

// Shared by the runnables of this class. A fifth one waits in run() for a slot and blocks its pool
// thread meanwhile.
QSemaphore gBackgroundTumbnailSemaphore(4);

namespace {

// Text fields of the records are read through buffers of this size.
constexpr int kFieldSize = 32;

// The query is told one byte less than the buffer holds and the last byte is zeroed, so the text
// is terminated even when the field fills it; at most 31 bytes are kept.
QString fieldText(const StreamsPath& path) {
  char buffer[kFieldSize] = {};
  path.Query(buffer, kFieldSize - 1);
  buffer[kFieldSize - 1] = 0;
  return QString::fromUtf8(buffer);
}

// The frame is narrowed to 32 bits, so a negative one would wrap to a huge number. probeMediaInfo
// keeps negative in and out points away from here.
QString timecodeText(long long frame, const VyxTimeBase& timeBase, bool dropFrame) {
  char buffer[64] = {};
  VyxTimeCode(uint32_t(frame)).QueryString(buffer, timeBase, dropFrame);
  return LMR::fixDropframeCharInTCString(QString::fromLatin1(buffer), QStringLiteral(";"));
}

QString fourccText(unsigned int code) {
  char buffer[16] = {};
  StreamsFourcc::QueryFourccString(code, buffer, int(sizeof buffer));
  return QStringLiteral("'%1'").arg(QString::fromLatin1(buffer));
}

QString fourccName(unsigned int code) {
  StreamsFourcc fourcc;
  fourcc.Set(code);
  char name[256] = {};
  fourcc.QueryName(name);
  return QString::fromLatin1(name);
}

// Returns a null string when the entry does not exist; once marshalled, that looks the same as an
// empty value.
QString metadataText(StreamsMetadata& metadata, StreamsMetadataString kind) {
  if (!metadata.QueryExists(kind)) return QString();
  char buffer[kFieldSize] = {};
  metadata.Query(buffer, kFieldSize - 1, kind);
  return QString::fromUtf8(buffer);
}

// Brings an extension from a format table into the form used for the comparison: "mov" becomes
// ".mov", while a text that already contains a dot is left alone.
StreamsPath extensionWithDot(StreamsPath extension) {
  if (!extension.Contains('.')) extension.Prepend(".");
  return extension;
}

// The rate text of a time base: the bin's own texts for the rates it knows.
QString rateText(const VyxTimeBase& timeBase, float fps) {
  // A frame rate code of 0 means the rate is not one of the known ones; the number is then printed
  // with two decimals, so 12.5 gives "12.50".
  VyxTimeBase copy(timeBase);
  if (copy.GetVyxFrameRate() != 0) return LMR::stringForTimeBase(copy);
  return QStringLiteral("%1").arg(double(fps), 0, 'f', 2);
}

}  // namespace

namespace LMR {

// Multiplies before dividing, because 1920 / 1080 is 1 in integers. A height of 90 gives a width
// of 160.
int thumbnailWidth() { return LmrDataSingleton::thumbnailHeight * 1920 / 1080; }

// A missing file is no early exit: the map is still filled and the status tells the difference.
// The video and audio keys are set just when such a stream was found, so readers must cope with
// absent keys.
QMap<QString, QString> probeMediaInfo(const QString& filePath, bool makeThumbnail) {
  QMap<QString, QString> info;
  const bool exists = QFileInfo::exists(filePath);
  StreamsPath path;
  LMR::qstringToStreamsPath(filePath, path);
  StreamsDataVideoImage image;
  image.SetType(StreamsDataVideoImage::kFourcc, (long long)StreamsFourccCode('B', 'G', 'R', 'A'));

  long long frameCount = 0;
  unsigned long long genreBits = 0;
  StreamsDataMedia media;
  StreamsDataFile file;
  StreamsDataMediaFeatures features;
  // A nonzero result means failure, yet the records are queried all the same. The result counts
  // only at the end, for the status and the thumbnail.
  unsigned int readResult =
      LmrDataSingleton::getFrameFromMediaAtPath(path, image, frameCount, genreBits, 9, &media, &file, &features);

  long long startFrame = media.QueryInt64(StreamsDataMedia::kStartTimecode);
  unsigned int videoCode = unsigned(media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  unsigned int audioCode = unsigned(media.QueryInt64(StreamsDataMedia::kAudioFourcc));
  StreamsMetadata metadata;
  media.QueryType(StreamsDataMedia::kMetadata, metadata);
  long long interlace = media.QueryInt64(StreamsDataMedia::kFieldOrder);
  VyxAudioBase audio = media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  VyxTimeBase timeBase = media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  bool dropFrame = media.QueryBool(StreamsDataMedia::kDropFrame);
  // Video is recognised by a nonzero fourcc, audio by its channel count and not by its fourcc.
  bool hasVideo = videoCode != 0;
  bool hasAudio = audio.GetChannelCount() > 0;

  info[QStringLiteral("meta_author")] = metadataText(metadata, StreamsMetadataString_Author);
  info[QStringLiteral("meta_copyright")] = metadataText(metadata, StreamsMetadataString_Copyright);
  info[QStringLiteral("modified_time")] = QString::number(file.QueryInt64(StreamsDataFile::kModificationTime));

  // The type follows from the file's extension, not its content. The first match wins; without one
  // the key stays absent here.
  int extensions = features.QueryInt(StreamsDataMediaFeatures::kExtCount);
  for (int i = 0; i < extensions; ++i) {
    StreamsPath extension, description;
    features.QueryType(StreamsDataMediaFeatures::kExtension, extension, unsigned(i));
    if (path.QueryExtensionIsSame(extensionWithDot(extension))) {
      features.QueryType(StreamsDataMediaFeatures::kExtDescription, description, unsigned(i));
      info[QStringLiteral("type")] = fieldText(description);
      break;
    }
  }

  float fps = timeBase.GetFramesPerSecond();
  VyxTimeBase shown(timeBase);
  StreamsFourcc videoFourcc;
  videoFourcc.Set(videoCode);
  // Clips with this code show twice their rate, so 25 appears as 50. Both values are doubled since
  // rateText may use either; the timecodes below keep the undoubled time base.
  if (videoFourcc.Query() == StreamsFourccCode('C', '1', '0', 'h')) {
    fps *= 2;
    shown.SetFrameTimeScale(shown.GetFrameTimeScale() * 2);
  }

  QString duration = timecodeText(frameCount, timeBase, dropFrame);
  info[QStringLiteral("mark_duration")] = info[QStringLiteral("media_duration")] = duration;
  QString in;
  // A start of zero or less takes the ready-made empty timecode and never reaches timecodeText.
  if (startFrame > 0)
    in = timecodeText(startFrame, timeBase, dropFrame);
  else
    in = LMR::termDB.value(dropFrame ? QStringLiteral("empty_dropframe") : QStringLiteral("empty_nondropframe"),
                           dropFrame ? QStringLiteral("00:00:00;00") : QStringLiteral("00:00:00:00"));
  info[QStringLiteral("mark_in")] = info[QStringLiteral("media_in")] = in;
  // The out point is the last frame itself: start 100 with 50 frames ends at 149. A negative
  // result is raised to 0 before formatting. With no frames there is no last one, so out repeats
  // in.
  if (uint32_t(frameCount) != 0) {
    long long out = startFrame + frameCount - 1;
    if (out < 0) out = 0;
    info[QStringLiteral("mark_out")] = info[QStringLiteral("media_out")] = timecodeText(out, timeBase, dropFrame);
  } else {
    info[QStringLiteral("mark_out")] = info[QStringLiteral("mark_in")];
    info[QStringLiteral("media_out")] = info[QStringLiteral("media_in")];
  }

  int genre = LMR::BrowserFileGenreUnknown;
  if (hasVideo) {
    info[QStringLiteral("sequence")] = (genreBits & 0x80) ? QStringLiteral("Yes") : QStringLiteral("No");
    genre = LMR::BrowserFileGenreVideo;
    info[QStringLiteral("drop_frame")] = dropFrame ? QStringLiteral("Yes") : QStringLiteral("No");
    QString size = QStringLiteral("%1x%2%3")
                       .arg(media.QueryInt64(StreamsDataMedia::kWidth))
                       .arg(media.QueryInt64(StreamsDataMedia::kHeight))
                       .arg(LMR::interlaceStringForType(StreamsInterlaceType(interlace)));
    info[QStringLiteral("rate")] = rateText(shown, fps);
    info[QStringLiteral("video_fourcc")] = fourccText(videoCode);
    QString formatName = fourccName(videoCode);
    // The codec list is loaded only when the fourcc has no known name. The first entry with
    // direction 2 and the same source fourcc supplies the name.
    if (formatName == QLatin1String("????")) {
      StreamsDataCodecFeatures codecs;
      LmrDataSingleton::getPackCodecCaps(codecs);
      int count = codecs.QueryInt32(StreamsDataCodecFeatures::kEntryCount);
      for (int j = 0; j < count; ++j) {
        long long kind = 0, source = 0;
        codecs.QueryType(StreamsDataCodecFeatures::kDirection, kind, unsigned(j));
        codecs.QueryType(StreamsDataCodecFeatures::kSourceFourcc, source, unsigned(j));
        if (kind == 2 && unsigned(source) == videoCode) {
          StreamsPath name;
          codecs.QueryType(StreamsDataCodecFeatures::kEntryName, name, unsigned(j));
          formatName = fieldText(name);
          break;
        }
      }
    }
    StreamsRect aspect = image.QueryRect(StreamsDataVideoImage::kAspectRect);
    // The ratio is added only when neither side is 1; the height test also prevents a division by
    // zero. A 16 by 9 rectangle adds " (1.778)".
    if (aspect.QueryWidth() != 1 && aspect.QueryHeight() != 1 && aspect.QueryHeight() > 0)
      size += QStringLiteral(" (%1)").arg(double(float(aspect.QueryWidth()) / float(aspect.QueryHeight())), 0, 'f', 3);
    info[QStringLiteral("size")] = size;
    // Still unnamed after both lookups: the fourcc text set above is blanked again.
    if (formatName == QLatin1String("????")) {
      formatName = QStringLiteral("none");
      info[QStringLiteral("video_fourcc")] = QString();
    }
    info[QStringLiteral("video_format_name")] = formatName;
    info[QStringLiteral("tracks")] = QStringLiteral("1V");
  }
  if (hasAudio) {
    genre = hasVideo ? LMR::BrowserFileGenreAudioVideo : LMR::BrowserFileGenreAudio;
    info[QStringLiteral("audio_fourcc")] = fourccText(audioCode);
    QString formatName = fourccName(audioCode);
    QString channels = QString::number(audio.GetChannelCount());
    // Builds on the "1V" set by the video block, which must therefore run first: two channels give
    // "1V, 2A", or "2A" without video.
    info[QStringLiteral("tracks")] =
        hasVideo ? info[QStringLiteral("tracks")] + QStringLiteral(", %1A").arg(channels) : QStringLiteral("%1A").arg(channels);
    QString rate;
    if (audio.GetRate() == 96000) rate = QStringLiteral("96kHz");
    if (audio.GetRate() == 48000) rate = QStringLiteral("48kHz");
    if (!rate.isEmpty()) formatName += QStringLiteral(", %1").arg(rate);
    if (formatName == QLatin1String("????")) {
      formatName = QStringLiteral("none");
      info[QStringLiteral("audio_fourcc")] = QString();
    }
    info[QStringLiteral("audio_format_name")] = formatName;
  }
  bool edl = false;
  // With neither stream the file may be an edit list, which is recognised by its extension alone.
  if (!hasVideo && !hasAudio) {
    LMR::registerStreamsModules();
    StreamsBatch batch;
    if (batch.Open() == 0) {
      StreamsDataEdlFeatures formats;
      batch.Query(formats);
      long long count = 0;
      formats.QueryType(StreamsDataEdlFeatures::kRowCount, count);
      for (long long k = 0; k < count; ++k) {
        StreamsPath extension, description;
        formats.QueryType(StreamsDataEdlFeatures::kExtension, extension, unsigned(k));
        if (path.QueryExtensionIsSame(extensionWithDot(extension))) {
          formats.QueryType(StreamsDataEdlFeatures::kDescription, description, unsigned(k));
          info[QStringLiteral("type")] = fieldText(description);
          edl = true;
          break;
        }
      }
      batch.Close();
    }
    genre = edl ? LMR::BrowserFileGenreEdl : LMR::BrowserFileGenreUnknown;
    // The timecodes written above mean nothing without a stream; the keys stay, with empty values.
    for (const char* key : {"mark_in", "mark_out", "mark_duration", "media_in", "media_out", "media_duration"})
      info[QLatin1String(key)] = QString();
  }
  // The order decides: a missing file outranks everything, and an edit list is Ok even if reading
  // it as media failed.
  if (!exists)
    info[QStringLiteral("status")] = QStringLiteral("No file");
  else if (edl)
    info[QStringLiteral("status")] = QStringLiteral("Ok");
  else
    info[QStringLiteral("status")] = readResult != 0 ? QStringLiteral("Read error") : QStringLiteral("Ok");
  // A missing file can still match an edit list by extension, so existence is tested here too.
  info[QStringLiteral("genre")] =
      exists && genre != LMR::BrowserFileGenreUnknown ? LMR::stringForGenre(LMR::BrowserFileGenre(genre)) : QString();
  info[QStringLiteral("online")] = exists ? QStringLiteral("Yes") : QStringLiteral("No");

  // A failed scaling or conversion stores no image and leaves no trace in the map.
  if (makeThumbnail && hasVideo && readResult == 0) {
    StreamsDataVideoImage scaled;
    scaled.SetType(StreamsDataVideoImage::kFourcc, (long long)StreamsFourccCode('B', 'G', 'R', 'A'));
    QImage thumbnail;
    if (LmrDataSingleton::getScaledDataImage(image, scaled, thumbnailWidth(), LmrDataSingleton::thumbnailHeight,
                                             nullptr) == 0 &&
        LmrDataSingleton::getImageFromStreamsDataVideoImage(scaled, thumbnail) == 0)
      LmrDataSingleton::instance()->setImage(filePath, thumbnail);
  }
  return info;
}

// Both places are filled in one call, so a percent sign in a value survives. Values must contain
// neither a line break nor "<=>", since unmarshalInfo splits at both.
QString marshalInfo(const QMap<QString, QString>& info) {
  QString text;
  for (auto it = info.constBegin(); it != info.constEnd(); ++it)
    text += QStringLiteral("%1<=>%2\n").arg(it.key(), it.value());
  return text;
}

// An empty value still gives two pieces, so "rate<=>" keeps its key. A line without the separator
// is skipped, and a repeated key takes its last value.
QMap<QString, QString> unmarshalInfo(const QString& text) {
  QMap<QString, QString> info;
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    const QStringList pieces = line.split(QStringLiteral("<=>"));
    if (pieces.size() >= 2) info[pieces.at(0)] = pieces.at(1);
  }
  return info;
}

}  // namespace LMR

LmrBrowserInfoRunnable::LmrBrowserInfoRunnable(QString itemId, QString path, bool selectRow)
    : m_itemId(itemId), m_path(path), m_selectRow(selectRow) {
  // The pool deletes the object after run(), so connect the signal before starting it and keep no
  // pointer afterwards.
  setAutoDelete(true);
}

// The wait for a slot can be long, so the application is checked only after it. Each way out gives
// the slot back exactly once.
void LmrBrowserInfoRunnable::run() {
  gBackgroundTumbnailSemaphore.acquire();
  if (QCoreApplication::instance() == nullptr || m_path.isEmpty()) {
    gBackgroundTumbnailSemaphore.release();
    return;
  }
  QMap<QString, QString> info = LMR::probeMediaInfo(m_path, QCoreApplication::instance() != nullptr);
  gBackgroundTumbnailSemaphore.release();
  // The application may have ended during the probe. The slot is already free here, so whatever
  // the signal triggers holds up no other probe.
  if (QCoreApplication::instance() == nullptr) return;
  emit refreshInfoAtPath(m_itemId, m_path, m_selectRow, LMR::marshalInfo(info));
}
