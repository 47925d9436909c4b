#include "lmrcapturesetup.h"

#include <QSettings>

#include "lmrpreferences.h"
#include "lmrutils.h"
#include "streamsfourcc.h"
#include "vyxpixelformat.h"

namespace {

constexpr unsigned int F(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

QString CaptureKey(const char* name) {
  return LmrPreferences::settingsString(QStringLiteral("capture"), QString::fromLatin1(name));
}

}  // namespace

void LmrCaptureSetup::getCaptureSettings(LMR::CaptureSettings* s) {
  if (s == nullptr) return;
  QSettings settings;
  auto text = [&](const char* name, const QString& def) { return settings.value(CaptureKey(name), def).toString(); };
  auto number = [&](const char* name, int def) { return settings.value(CaptureKey(name), def).toInt(); };
  s->fullClipName = text("full_clip_name", QString());
  s->fileName = text("file_name", QString());
  s->useFileName = number("use_file_name", 2);
  s->reelName = text("reel_name", QString());
  s->useReelInClipName = number("use_reel_in_clip_name", 2);
  s->sceneName = text("scene_name", QString());
  s->useSceneInClipName = number("use_scene_in_clip_name", 0);
  s->takeName = text("take_name", QStringLiteral("01"));
  s->useTakeInClipName = number("use_take_in_clip_name", 2);
  s->capturePath = LmrPreferences::capturePath();
  LMR::fixPathForPlatform(s->capturePath, true);
  s->captureSeqPath = text("capture_path_seq", QString());
  LMR::fixPathForPlatform(s->captureSeqPath, true);
  s->fileExt = text("file_ext", QStringLiteral("mov"));
  s->fileType = text("file_type", QStringLiteral("MOV File"));
  s->typeIndex = number("type_index", -1);
  s->captureAnc = number("capture_anc", 0);
  s->videoFormatIndex = number("video_format_index", 0);
  s->videoFormatFcc = settings.value(CaptureKey("video_format_fcc"), 0x32767579u).toUInt();
  s->videoFormatCodecNum = number("video_format_codec_num", -1);
  s->videoFormatCodecFlag = text("video_format_codec_flag", QString());
  s->audioFormatIndex = 1;
  s->audioFormatFcc = 0x34326E69u;  // 24-bit little-endian PCM
  s->audioFormatCodecNum = -1;
  s->audioFormatCodecFlag.clear();
  s->audioChannels = 16;
  for (unsigned int c = 0; c < 16; c += 2) {
    for (unsigned int ch : {c, c + 1}) {
      bool on = settings.value(QStringLiteral("viewer/mode_%1_audio_meter_on_%2").arg(0).arg(ch), 0).toInt() != 0;
      s->audioBase.SetChannelEnabled(ch, on);
    }
    for (unsigned int ch : {c, c + 1}) {
      bool paired =
          settings.value(QStringLiteral("viewer/mode_%1_audio_meter_paired_%2").arg(0).arg(ch), 0).toInt() != 0;
      s->audioBase.SetChannelPaired(ch, paired);
    }
  }
}

Vyx_VideoFormat LmrCaptureSetup::getPreferredHwVideoFormat(unsigned int fourcc) {
  struct Row {
    unsigned int code;
    int format;
  };
  static const Row rows[] = {
      {F("C023"), 37}, {F("C024"), 38}, {F("C025"), 39}, {F("C050"), 39}, {F("C029"), 40}, {F("C059"), 40},
      {F("C030"), 41}, {F("C060"), 41}, {F("C119"), 43}, {F("C120"), 44}, {F("c023"), 24}, {F("c024"), 25},
      {F("c025"), 26}, {F("c050"), 26}, {F("c029"), 27}, {F("c059"), 27}, {F("c030"), 28}, {F("c060"), 28},
      {F("c119"), 30}, {F("c120"), 31},
  };
  for (const Row& r : rows)
    if (r.code == fourcc) return Vyx_VideoFormat(r.format);
  return Vyx_VideoFormat(0);
}

Vyx_PixelFormat LmrCaptureSetup::getPreferredHwPixelFormat(unsigned int fourcc, Vyx_PixelFormat current) {
  bool eightBit = VyxPixelFormat(current).QueryBitDepth() == 8;
  switch (fourcc) {
    case F("v210"):
      return Vyx_PixelFormat(1);
    case F("2vuy"):
      return Vyx_PixelFormat(2);
    case F("24BG"):
    case F("BGRA"):
      return Vyx_PixelFormat(4);
    case F("R10g"):
    case F("R10k"):
      return Vyx_PixelFormat(8);
    case F("AVdn"):
    case F("apch"):
    case F("apcn"):
    case F("apco"):
    case F("apcs"):
      return Vyx_PixelFormat(eightBit ? 2 : 1);
    case F("ap4h"):
      return Vyx_PixelFormat(eightBit ? 4 : 8);
    case F("dv25"):
    case F("dv5n"):
    case F("dvh5"):
    case F("dvh6"):
      return Vyx_PixelFormat(2);
    case F("C023"): case F("C024"): case F("C025"): case F("C029"): case F("C030"):
    case F("C050"): case F("C059"): case F("C060"):
    case F("c023"): case F("c024"): case F("c025"): case F("c029"): case F("c030"):
    case F("c050"): case F("c059"): case F("c060"):
      return Vyx_PixelFormat(31);
    case F("C119"): case F("C120"): case F("c119"): case F("c120"):
      return Vyx_PixelFormat(32);
    default:
      return Vyx_PixelFormat(0);
  }
}

int LmrCaptureSetup::getFramePerVertical(unsigned int fourcc) {
  static const unsigned int doubled[] = {F("C050"), F("C059"), F("C060"), F("C119"), F("C120"),
                                         F("c050"), F("c059"), F("c060"), F("c119"), F("c120")};
  for (unsigned int code : doubled)
    if (code == fourcc) return 2;
  return 1;
}
