#include "lmrpreferences.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "lmrutils.h"
#include "vyxsystemtime.h"

const LmrDeckTimebaseEntry DeckTimebaseTable[7] = {
    {"Base 23.98", 24000, 1001, 7, false},     {"Base 24", 24000, 1000, 8, false},
    {"Base 25", 25000, 1000, 9, false},        {"Base 29.97 NDF", 30000, 1001, 10, false},
    {"Base 29.97 DF", 30000, 1001, 10, true}, {"Base 30", 30000, 1000, 11, false},
    {"Match Deck", 30000, 1001, 0, false},
};
const LmrDeckValueEntry DeckTimecodeTypeTable[3] = {{"LTC", 0}, {"VITC", 1}, {"LTC + VITC", 2}};
const LmrDeckValueEntry DeckTimecodeSourceTable[2] = {{"Deck", 0}, {"Dialvo Setting", 1}};

namespace {

QString Key(const char* term) { return LMR::termDB.value(QString::fromLatin1(term)); }

QVariant Read(const char* term, const QVariant& defaultValue) {
  QString key = Key(term);
  if (key.isEmpty()) return defaultValue;
  QSettings settings;
  return settings.value(key, defaultValue);
}

// Check boxes store Qt check states; only "checked" counts.
bool Checked(const char* term, int defaultValue) { return Read(term, defaultValue).toInt() == 2; }

// A text of exactly two decimal integers around the separator, the second
// not 0.
bool Pair(const char* term, QChar separator, int& first, int& second) {
  QStringList parts = Read(term, QString()).toString().split(separator);
  if (parts.size() != 2) return false;
  bool ok1 = false, ok2 = false;
  int a = parts[0].toInt(&ok1);
  int b = parts[1].toInt(&ok2);
  if (!ok2 || b == 0) return false;
  first = ok1 ? a : 0;
  second = b;
  return true;
}

int DeckTimebaseRow() { return Read("prefs_deck_timebase", 6).toInt(); }

}  // namespace

int clampTimecodeSource(int source) { return source < 0 ? 0 : (source >= 2 ? 1 : source); }

QString LmrPreferences::settingsString(QString group, QString key) {
  group.remove(QLatin1Char(' '));
  if (group.isEmpty()) return key;
  return QStringLiteral("%1/%2").arg(group, key);
}

bool LmrPreferences::holdDeviceWhenInBackground() { return Checked("prefs_hold_device_in_background_key", 0); }
bool LmrPreferences::loadClipIntoBinAfterCapture() { return Checked("prefs_load_clip_into_bin_after_capture_key", 2); }
bool LmrPreferences::loadClipIntoViewerAfterCapture() {
  return Checked("prefs_load_clip_into_viewer_after_capture_key", 0);
}

bool LmrPreferences::stopOnCaptureDroppedFrame() {
  static bool boolVal = false;
  static unsigned long long lastCheckTime = 0;
  cacheBoolCheckSetting(boolVal, Key("prefs_stop_on_capture_dropped_frame_key"), lastCheckTime, 2, 333);
  return boolVal;
}

bool LmrPreferences::stopOnPlaybackDroppedFrame() {
  static bool boolVal = false;
  static unsigned long long lastCheckTime = 0;
  cacheBoolCheckSetting(boolVal, Key("prefs_stop_on_playback_dropped_frame_key"), lastCheckTime, 0, 333);
  return boolVal;
}

// Stored as booleans by the dialog: "true" reads back as 0 through toInt.
bool LmrPreferences::enableCanvasDisplay() { return Read("prefs_viewer_draw_desktop", 1).toBool(); }
bool LmrPreferences::scriptingEnabled() { return Read("prefs_scripting_enable_key", 0).toBool(); }

int LmrPreferences::capturePreviewRate() { return Read("prefs_viewer_canvas_rate", 0).toInt(); }

int LmrPreferences::timecodeSource() {
  static int intVal = 0;
  static unsigned long long lastCheckTime = 0;
  cacheIntSetting(intVal, Key("prefs_viewer_timecode_source"), lastCheckTime, 0, 333);
  return intVal;
}

int LmrPreferences::scriptingPort() { return Read("prefs_scripting_port_key", QStringLiteral("8080")).toInt(); }
int LmrPreferences::deckPreRoll() { return Read("prefs_deck_preroll_sec", 3).toInt(); }

QString LmrPreferences::capturePath() { return Read("prefs_capture_path_key", QString()).toString(); }
QString LmrPreferences::importPath() { return Read("prefs_import_path_key", QString()).toString(); }

bool LmrPreferences::overrideBottomToTop(bool& bottomToTop) {
  int value = Read("prefs_playback_override_bottom_to_top", -1).toInt();
  if (value == -1) return false;
  bottomToTop = value > 0;
  return true;
}

bool LmrPreferences::overrideTimebase(int& scale, int& duration) {
  return Pair("prefs_playback_override_timebase", QLatin1Char('/'), scale, duration);
}

bool LmrPreferences::overrideInterlace(StreamsInterlaceType& interlace) {
  int value = Read("prefs_playback_override_interlace", -1).toInt();
  if (value == -1) return false;
  interlace = (value >= 0 && value <= 2) ? StreamsInterlaceType(value) : StreamsInterlaceType(3);
  return true;
}

bool LmrPreferences::overrideAspect(int& x, int& y) {
  return Pair("prefs_playback_override_aspect", QLatin1Char(':'), x, y);
}

bool LmrPreferences::deckTimecodeSource() {
  int row = Read("prefs_deck_timecode_source", 0).toInt();
  if (row < 0 || row > 1) return false;
  return DeckTimecodeSourceTable[row].value != 0;
}

int LmrPreferences::deckTimecodeType() {
  int row = Read("prefs_deck_timecode_type", 0).toInt();
  if (row < 0 || row > 2) return 0;
  return DeckTimecodeTypeTable[row].value;
}

int LmrPreferences::deckFrameRate() {
  int row = DeckTimebaseRow();
  if (row < 0 || row > 6) return row;
  return DeckTimebaseTable[row].rate;
}

int LmrPreferences::deckTimebase(VyxTimeBase& timeBase) {
  int row = DeckTimebaseRow();
  if (row >= 0 && row <= 6) timeBase.SetFrameRate(DeckTimebaseTable[row].scale, DeckTimebaseTable[row].duration);
  return deckFrameRate();
}

bool LmrPreferences::isDeckDropframe() {
  int row = DeckTimebaseRow();
  if (row < 0 || row > 6) return false;
  return DeckTimebaseTable[row].dropFrame;
}

double LmrPreferences::deckCaptureOffset() { return Read("prefs_deck_capture_offset", 0).toDouble(); }
double LmrPreferences::deckOutputOffset() { return Read("prefs_deck_output_offset", 0).toDouble(); }

void LmrPreferences::cacheBoolCheckSetting(bool& value, QString key, unsigned long long& lastCheckTime,
                                           int defaultValue, unsigned int interval) {
  unsigned long long now = VyxTime::GetSystemMilliseconds();
  if (now - lastCheckTime > interval) {
    QSettings settings;
    value = settings.value(key, defaultValue).toInt() != 0;
    lastCheckTime = VyxTime::GetSystemMilliseconds();
  }
}

void LmrPreferences::cacheIntSetting(int& value, QString key, unsigned long long& lastCheckTime, int defaultValue,
                                     unsigned int interval) {
  unsigned long long now = VyxTime::GetSystemMilliseconds();
  if (now - lastCheckTime > interval) {
    QSettings settings;
    value = settings.value(key, defaultValue).toInt();
    lastCheckTime = VyxTime::GetSystemMilliseconds();
  }
}
