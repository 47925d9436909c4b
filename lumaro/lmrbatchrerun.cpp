#include "lmrbatchrerun.h"

#include <QDebug>
#include <QFileInfo>
#include <QObject>

#include <cmath>

#include "lmrmodulesettings.h"
#include "lmrutils.h"
#include "streamsdatamedia.h"
#include "streamsmetadata.h"
#include "vyxaudiobase.h"
#include "vyxtimecode.h"

namespace LmrBatchRerun {
namespace {

// In the count of the base itself, also above 30 frames a second.
QString TimeCodeText(long long frame, const VyxTimeBase& base, bool drop) {
  VyxTimeCode code("00:00:00:00", base, drop, false);
  code.Set(uint32_t(frame));
  char text[32] = {};
  code.QueryString(text, base, drop);
  return QString::fromLatin1(text);
}

}  // namespace

long long frameCount(const VyxTimeBase& base) {
  const double rate = base.GetFramesPerSecondDouble();
  return rate > 0 ? (long long)std::ceil(rate - 0.01) : 0;
}

Outcome skipped(const QString& path) {
  return {Action::Skip, QObject::tr("Skipped: \"%1\" is already there").arg(QFileInfo(path).fileName()), QString()};
}

Outcome prepare(const QString& path, const Event& event) {
  const QFileInfo info(path);
  if (path.isEmpty() || (!info.exists() && !info.isSymLink())) return {};
  const QString name = info.fileName();
  const auto refuse = [&](const QString& why) {
    return Outcome{Action::Refuse, QObject::tr("Not captured: \"%1\" %2").arg(name, why), QString()};
  };
  // A link, a folder, a device or a pipe is never opened.
  if (info.isSymLink() || !info.isFile()) return refuse(QObject::tr("is there and is no movie"));
  StreamsDataMedia media;
  if (!LMR::queryClipMedia(path, media)) return refuse(QObject::tr("is there and is no movie"));
  // (A movie with no track at all is none.)
  const unsigned int videoCode = unsigned(media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  const bool pictures = videoCode != 0 && videoCode != LMR::kNoVideoFcc;

  // Its event: the time code at its start, counted as its own track counts,
  // is the in point's time of day, and it names the row's tape.
  const VyxTimeBase own = pictures ? media.QueryTimeBase(StreamsDataMedia::kFrameRate) : event.stampBase;
  const long long start = media.QueryInt64(StreamsDataMedia::kStartTimecode);
  const QString reel = QString::fromStdString(media.QueryMetadata(StreamsDataMedia::kMetadata).QueryString(StreamsMetadataString_Tape));
  const long long ownCount = frameCount(own), deckCount = frameCount(event.deckBase);
  const bool sameTime = !event.tapeTime || ownCount == 0 || deckCount == 0 ||
                        start * deckCount == event.inFrame * ownCount;
  if (!sameTime || (!event.tape.isEmpty() && reel != event.tape)) {
    const QString at = TimeCodeText(start, own, media.QueryInt64(StreamsDataMedia::kDropFrame) != 0);
    return refuse(QObject::tr("holds another event (%1)").arg(reel.isEmpty() ? at : reel + QLatin1Char(' ') + at));
  }

  // Its length: pictures, or for a row of sound alone its sound.
  QString measure;
  if (event.video) {
    const long long frames = media.QueryInt64(StreamsDataMedia::kFrameCount);
    if (event.frames <= 0 || frames >= event.frames) return skipped(path);
    measure = QObject::tr("%1 of %2 frames").arg(frames).arg(event.frames);
  } else {
    const double rate = double(media.QueryAudioBase(StreamsDataMedia::kAudioFormat).GetRate());
    const double seconds = rate > 0 ? double(media.QueryInt64(StreamsDataMedia::kSampleCount)) / rate : 0;
    // Sound comes a picture at a time: within half a picture is whole.
    const double half = deckCount > 0 ? 0.5 / event.deckBase.GetFramesPerSecondDouble() : 0;
    if (event.seconds <= 0 || seconds + half >= event.seconds)
      return skipped(path);
    measure = QObject::tr("%1 of %2 seconds").arg(seconds, 0, 'f', 1).arg(event.seconds, 0, 'f', 1);
  }
  const QString target = LMR::setIncompleteMovieAside(path);
  if (target.isEmpty()) return refuse(QObject::tr("holds %1 and cannot be set aside").arg(measure));
  const QString text =
      QObject::tr("the short movie that was there (%1) is kept as \"%2\"").arg(measure, QFileInfo(target).fileName());
  qWarning().noquote() << name << text;
  return {Action::Capture, text, target};
}

}  // namespace LmrBatchRerun
