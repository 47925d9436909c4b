// Typed accessors over the preferences in the application's settings store.
// Every accessor opens its own settings object and looks its key text up in
// the terminology table on every call.
#pragma once

#include <QString>

#include "streamsvyx.h"
#include "vyxvideoformat.h"

struct LmrDeckTimebaseEntry {
  const char* label;
  long long scale;
  long long duration;
  int rate;
  bool dropFrame;
};
struct LmrDeckValueEntry {
  const char* label;
  int value;
};

extern const LmrDeckTimebaseEntry DeckTimebaseTable[7];
extern const LmrDeckValueEntry DeckTimecodeTypeTable[3];
extern const LmrDeckValueEntry DeckTimecodeSourceTable[2];

// A viewer timecode source limited to 0..1.
int clampTimecodeSource(int source);

class LmrPreferences {
public:
  static QString settingsString(QString group, QString key);

  static bool holdDeviceWhenInBackground();
  static bool loadClipIntoBinAfterCapture();
  static bool loadClipIntoViewerAfterCapture();
  static bool stopOnCaptureDroppedFrame();
  static bool stopOnPlaybackDroppedFrame();
  static bool enableCanvasDisplay();
  static bool scriptingEnabled();

  static int capturePreviewRate();
  static int timecodeSource();
  static int scriptingPort();
  static int deckPreRoll();

  static QString capturePath();
  static QString importPath();

  static bool overrideBottomToTop(bool& bottomToTop);
  static bool overrideTimebase(int& scale, int& duration);
  static bool overrideInterlace(StreamsInterlaceType& interlace);
  static bool overrideAspect(int& x, int& y);

  static bool deckTimecodeSource();
  static int deckTimecodeType();
  static int deckFrameRate();
  static int deckTimebase(VyxTimeBase& timeBase);
  static bool isDeckDropframe();
  static double deckCaptureOffset();
  static double deckOutputOffset();

  static void cacheBoolCheckSetting(bool& value, QString key, unsigned long long& lastCheckTime, int defaultValue,
                                    unsigned int interval);
  static void cacheIntSetting(int& value, QString key, unsigned long long& lastCheckTime, int defaultValue,
                              unsigned int interval);
};
