#include "lmrmodulesettings.h"

#include <QMutexLocker>
#include <QSettings>
#include <QStringList>

#include "lmredittotape.h"
#include "lmrpreferences.h"
#include "lmrutils.h"
#include "streamsclip.h"
#include "streamsdatadevice.h"
#include "streamsdatamedia.h"
#include "streamsdataprotocol.h"
#include "streamsfourcc.h"
#include "streamslib.h"
#include "vyxvideoformat.h"

namespace LMR {

namespace {
const QString kToolkitPrefix = QStringLiteral("prefs/preferred_toolkit_for_");
}

QString settingsKeyForExt(QString extension) { return kToolkitPrefix + extension; }

QString preferredToolkitForExt(QString extension) {
  QSettings settings;
  return settings.value(settingsKeyForExt(extension), QString()).toString();
}

void setPreferredToolkitsOnLib(StreamsLib* module) {
  if (module == nullptr) return;
  QMutexLocker locker(&gPreferredToolkitMutex);
  QStringList extensions;
  {
    QSettings settings;
    const QStringList keys = settings.allKeys();
    for (QString key : keys)
      if (key.contains(kToolkitPrefix)) extensions << key.remove(kToolkitPrefix);
  }
  StreamsDataClip record;
  module->Query(record);
  record.SetType(8, 0LL);
  for (int i = 0; i < extensions.size(); ++i) {
    StreamsPath toolkit(preferredToolkitForExt(extensions[i]).toUtf8().constData());
    StreamsPath extension(extensions[i].toUtf8().constData());
    record.SetType(6, toolkit, unsigned(i));
    record.SetType(7, extension, unsigned(i));
  }
  module->Set(record);
}

void setPreferredToolkitsOnClip(StreamsClip* clip) { setPreferredToolkitsOnLib(clip); }

void setPreferredToolkitsOnEdit(EngineEdit* edit) { setPreferredToolkitsOnLib(edit); }

bool queryClipMedia(const QString& path, StreamsDataMedia& media) {
  StreamsDataFile file;
  StreamsPath streamsPath = qstringToStreamsPath(path);
  file.SetType(1, streamsPath);
  file.SetType(3, 1LL);
  StreamsClip clip;
  clip.Set(file);
  setPreferredToolkitsOnClip(&clip);
  const bool read = clip.Open() == 0 && clip.Query(media) == 0;
  clip.Close();
  return read;
}

void setOverridesOnLib(StreamsLib* module) {
  if (module == nullptr) return;
  StreamsDataClip record;
  module->Query(record);
  long long flags = 0;
  bool bottomToTop = false;
  if (LmrPreferences::overrideBottomToTop(bottomToTop)) {
    record.SetType(10, (long long)bottomToTop);
    flags |= 1;
  }
  int scale = 0, duration = 0;
  if (LmrPreferences::overrideTimebase(scale, duration)) {
    record.SetType(11, VyxTimeBase(scale, duration));
    flags |= 2;
  }
  StreamsInterlaceType interlace = StreamsInterlaceType_Progressive;
  if (LmrPreferences::overrideInterlace(interlace)) {
    record.SetType(12, (long long)interlace);
    flags |= 4;
  }
  int x = 0, y = 0;
  if (LmrPreferences::overrideAspect(x, y)) {
    record.SetType(13, StreamsRect(0, 0, x, y));
    flags |= 8;
  }
  if (flags == 0) return;
  record.SetType(9, flags);
  module->Set(record);
}

void setOverridesOnClip(StreamsClip* clip) { setOverridesOnLib(clip); }

void setProtocolSettingFromPrefs(StreamsDataProtocolSetting* setting, StreamsDataDevice* device, bool* matchDeck) {
  long long source = LmrPreferences::deckTimecodeSource() ? 1 : 0;
  long long type = LmrPreferences::deckTimecodeType();
  VyxTimeBase timeBase;
  int rate = LmrPreferences::deckTimebase(timeBase);
  if (matchDeck != nullptr) *matchDeck = rate == 0;
  bool match = rate == 0;
  bool dropFrame = LmrPreferences::isDeckDropframe();
  if (setting == nullptr) return;
  setting->SetType(1, timeBase);
  setting->SetType(2, (long long)dropFrame);
  setting->SetType(3, (long long)match);
  setting->SetType(5, type);
  setting->SetType(6, source);
  if (device != nullptr) {
    VyxVideoFormat format(Vyx_VideoFormat(device->QueryInt(7)));
    setting->SetType(4, format.QueryTimebase());
  }
}

QString settingsKeyForFourcc(unsigned int fourcc) {
  char text[16] = {};
  StreamsFourcc::QueryFourccString(fourcc, text, sizeof text);
  return QStringLiteral("prefs/preferred_codec_for_%1").arg(QString::fromLatin1(text));
}

QString preferredCodecForFourcc(unsigned int fourcc) {
  QSettings settings;
  return settings.value(settingsKeyForFourcc(fourcc), QString()).toString();
}

}  // namespace LMR
