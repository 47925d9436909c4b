/*
 * Tells where the next capture goes and whether something is already there, working from the
 * stored settings alone, and reads a codec's sizes back from its flag text. A sequence folder that
 * is not empty turns these answers from the single file in the capture folder to the contents of
 * that folder.
 */
#include "lmrcapturesettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "lmrutils.h"
#include "vyxvideoformat.h"

namespace LMR {

QString CaptureSettings::makeItemCaptureDir() const {
  // mkpath also makes missing parents, so without the exists test a capture folder that has gone
  // would quietly come back as an empty one.
  if (isSequence() && QFileInfo::exists(capturePath)) QDir().mkpath(captureSeqPath);
  return getItemCaptureDir();
}

QString CaptureSettings::getFullClipName() const {
  return isSequence() ? addFileNameSequenceNumber(fullClipName) : fullClipName;
}

QString CaptureSettings::getFullClipPath() const { return getItemCaptureDir() + getFullClipName(); }

bool CaptureSettings::doesCaptureFileExist(QString captureDir, QString sequenceDir, QString fileName) {
  // No name names no file (the folder itself would answer otherwise).
  if (sequenceDir.isEmpty()) return !fileName.isEmpty() && QFileInfo::exists(QDir(captureDir).absoluteFilePath(fileName));
  // "." and ".." count as entries.
  QDir folder(sequenceDir);
  if (!folder.exists()) return false;
  return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System).size() > 2;
}

bool CaptureSettings::doesCaptureFileExist() const {
  return doesCaptureFileExist(capturePath, captureSeqPath, fullClipName);
}

void getAspectRatioAndRealRes(CaptureSettings& settings, StreamsRect& aspect, long long& x, long long& y,
                              long long& xPrime, long long& yPrime) {
  x = y = xPrime = yPrime = 0;
  const QStringList pieces = settings.videoFormatCodecFlag.split(QLatin1Char(';'));
  // For x=1440;y=1080;xprime=1920;yprime=1080 this gives 1440, 1080, 1920 and 1080. The test for
  // "x=" cannot catch "xprime=", where a p follows the x. A size that is absent or not a number
  // stays 0.
  for (QString piece : pieces) {
    if (piece.contains(QLatin1String("x="))) {
      x = piece.remove(QLatin1String("x=")).toLongLong();
    } else if (piece.contains(QLatin1String("y="))) {
      y = piece.remove(QLatin1String("y=")).toLongLong();
    } else if (piece.contains(QLatin1String("xprime="))) {
      xPrime = piece.remove(QLatin1String("xprime=")).toLongLong();
    } else if (piece.contains(QLatin1String("yprime="))) {
      yPrime = piece.remove(QLatin1String("yprime=")).toLongLong();
    }
  }
  int num = 1, den = 1;
  VyxVideoFormat::QueryAspect(int(x), int(y), num, den, false);
  aspect = StreamsRect(0, 0, num, den);
}

}  // namespace LMR
