// The description of the next capture: folder, names, sequence folder, file
// type, codec and audio channels, and the composed clip name and path.
#pragma once

#include <QString>

#include <cstdint>

#include "streamsvyx.h"
#include "vyxaudiobase.h"
#include "streamscolor.h"

namespace LMR {

struct CaptureSettings {
  QString fullClipName;
  QString fileName;
  QString capturePath;
  QString captureSeqPath;
  QString fileExt;
  QString fileType;
  QString reelName;
  QString sceneName;
  QString takeName;
  int useFileName = 0;
  int useReelInClipName = 0;
  int useSceneInClipName = 0;
  int useTakeInClipName = 0;
  int typeIndex = 0;
  int captureAnc = 0;
  int videoFormatIndex = 0;
  uint32_t videoFormatFcc = 0;
  int videoFormatCodecNum = 0;
  QString videoFormatCodecFlag;
  int audioFormatIndex = 0;
  uint32_t audioFormatFcc = 0;
  int audioFormatCodecNum = 0;
  QString audioFormatCodecFlag;
  int audioChannels = 0;
  VyxAudioBase audioBase;

  QString getCaptureDir() const { return capturePath; }
  bool isSequence() const { return !captureSeqPath.isEmpty(); }
  QString getItemCaptureDir() const { return isSequence() ? captureSeqPath : capturePath; }
  // Creates the sequence folder first, when the capture folder exists.
  QString makeItemCaptureDir() const;
  QString getFullClipName() const;
  QString getFullClipPath() const;
  static bool doesCaptureFileExist(QString captureDir, QString sequenceDir, QString fileName);
  bool doesCaptureFileExist() const;
};

// Coded (x, y) and display (x prime, y prime) size of the capture codec from
// its flag text, and its pixel aspect as the rectangle 0, 0, w, h.
void getAspectRatioAndRealRes(CaptureSettings& settings, StreamsRect& aspect, long long& x, long long& y,
                              long long& xPrime, long long& yPrime);

}  // namespace LMR
