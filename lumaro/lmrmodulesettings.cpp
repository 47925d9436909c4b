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
  record.SetType(StreamsDataClip::kPreferredCount, 0LL);
  for (int i = 0; i < extensions.size(); ++i) {
    StreamsPath toolkit(preferredToolkitForExt(extensions[i]).toUtf8().constData());
    StreamsPath extension(extensions[i].toUtf8().constData());
    record.SetType(StreamsDataClip::kPreferredClass, toolkit, unsigned(i));
    record.SetType(StreamsDataClip::kPreferredExtension, extension, unsigned(i));
  }
  module->Set(record);
}

void setPreferredToolkitsOnClip(StreamsClip* clip) { setPreferredToolkitsOnLib(clip); }

void setPreferredToolkitsOnEdit(EngineEdit* edit) { setPreferredToolkitsOnLib(edit); }

bool queryClipMedia(const QString& path, StreamsDataMedia& media) {
  StreamsDataFile file;
  StreamsPath streamsPath = qstringToStreamsPath(path);
  file.SetType(StreamsDataFile::kPath, streamsPath);
  file.SetType(StreamsDataFile::kRead, 1LL);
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
    record.SetType(StreamsDataClip::kBottomUpOverride, (long long)bottomToTop);
    flags |= 1;
  }
  int scale = 0, duration = 0;
  if (LmrPreferences::overrideTimebase(scale, duration)) {
    record.SetType(StreamsDataClip::kTimeBaseOverride, VyxTimeBase(scale, duration));
    flags |= 2;
  }
  StreamsInterlaceType interlace = StreamsInterlaceType_Progressive;
  if (LmrPreferences::overrideInterlace(interlace)) {
    record.SetType(StreamsDataClip::kFieldOrderOverride, (long long)interlace);
    flags |= 4;
  }
  int x = 0, y = 0;
  if (LmrPreferences::overrideAspect(x, y)) {
    record.SetType(StreamsDataClip::kAspectOverride, StreamsRect(0, 0, x, y));
    flags |= 8;
  }
  if (flags == 0) return;
  record.SetType(StreamsDataClip::kOverrideFlags, flags);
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
  setting->SetType(StreamsDataProtocolSetting::kDeckTimeBase, timeBase);
  setting->SetType(StreamsDataProtocolSetting::kDropFrame, (long long)dropFrame);
  setting->SetType(StreamsDataProtocolSetting::kTimeBaseFromDeck, (long long)match);
  setting->SetType(StreamsDataProtocolSetting::kTimecodeType, type);
  setting->SetType(StreamsDataProtocolSetting::kTimecodeSource, source);
  if (device != nullptr) {
    VyxVideoFormat format(Vyx_VideoFormat(device->QueryInt(StreamsDataDevice::kVideoFormat)));
    setting->SetType(StreamsDataProtocolSetting::kDeviceTimeBase, format.QueryTimebase());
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
