#include "brisasettings.h"

#include <cstdio>
#include <cstdlib>

#include "zkr4utils.h"

namespace QLW {
namespace Brisa {

std::string itostring(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

int stringtoi(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > 0x80000000LL) v = 0x80000000LL;
  }
  v = negative ? -v : v;
  return int(v > INT32_MAX ? INT32_MAX : v);
}

Settings::Settings()
    : videoInFormat(ZKR4_FBF_8BIT_YCBCR),
      videoOutFormat(ZKR4_FBF_8BIT_YCBCR),
      frameRate(4),
      frameGeometry(2),
      standard(2),
      videoFormat(32),
      fourCC(VyxFourCC("2vuy")),
      videoAux(0),
      videoAuxFlag(false),
      audioInSource(VyxFourCC("isdi")),
      audioInWordSize(24),
      audioInSampleRate(48000),
      audioInMute(0),
      audioOutSource(VyxFourCC("isdi")),
      audioOutWordSize(24),
      audioOutSampleRate(48000),
      audioOutMute(0) {}

bool Settings::VideoInputSettingsEqual(const Settings& o) const {
  return frameRate == o.frameRate && frameGeometry == o.frameGeometry && standard == o.standard &&
         videoInFormat == o.videoInFormat && videoFormat == o.videoFormat && fourCC == o.fourCC &&
         videoAux == o.videoAux && videoAuxFlag == o.videoAuxFlag;
}

bool Settings::VideoOutputSettingsEqual(const Settings& o) const {
  return frameRate == o.frameRate && frameGeometry == o.frameGeometry && standard == o.standard &&
         videoOutFormat == o.videoOutFormat && videoFormat == o.videoFormat && fourCC == o.fourCC &&
         videoAux == o.videoAux && videoAuxFlag == o.videoAuxFlag;
}

Fixed Settings::GetFrameRateAsFixed() const {
  switch (frameRate) {
    case 1: return 0x3C0000;
    case 2: return 3928227;
    case 3: return 0x1E0000;
    case 4: return 1964113;
    case 5: return 0x190000;
    case 6: return 0x180000;
    case 7: return 1571291;
    case 8: return 0x320000;
    case 13: return 0xF0000;
    case 14: return 982057;
    default: return FixRatio(0, 0);
  }
}

float Settings::GetFrameRateAsFloat() const { return float(GetFrameRateAsFixed()) / 65536.0f; }

int32_t Settings::GetScale() const {
  switch (frameRate) {
    case 1: return 6000;
    case 2: return 5994;
    case 3: return 3000;
    case 4: return 2997;
    case 5: return 2500;
    case 6: return 2400;
    case 7: return 2398;
    case 8: return 5000;
    case 13: return 1500;
    case 14: return 1498;
    default: return FixRatio(0, 0);
  }
}

uint32_t Settings::GetIOWidth() const { return GetZKR4FrameGeometryWidth(ZKR4FrameGeometry(frameGeometry)); }
uint32_t Settings::GetIOHeight() const { return GetZKR4FrameGeometryHeight(ZKR4FrameGeometry(frameGeometry)); }

ZKR4FrameBufferFormat Settings::GetFrameBufferFormat(bool input) const {
  return ZKR4FrameBufferFormat(input ? videoInFormat : videoOutFormat);
}

uint32_t Settings::GetFBWidth(bool input) const {
  const uint32_t w = GetIOWidth();
  switch (GetFrameBufferFormat(input)) {
    case ZKR4_FBF_8BIT_DVCPRO:
      return frameGeometry == ZKR4_FG_1920x1080 ? 1280 : frameGeometry == ZKR4_FG_1280x720 ? 960 : w;
    case ZKR4_FBF_8BIT_HDV:
      return frameGeometry == ZKR4_FG_1920x1080 ? 1440 : frameGeometry == ZKR4_FG_1280x720 ? 960 : w;
    case ZKR4_FBF_8BIT_QREZ:
      return (w + 1) / 2;
    default:
      return w;
  }
}

uint32_t Settings::GetFBHeight(bool input) const {
  const uint32_t h = GetIOHeight();
  return GetFrameBufferFormat(input) == ZKR4_FBF_8BIT_QREZ ? (h + 1) / 2 : h;
}

uint32_t Settings::GetFBRowBytes(bool input) const {
  const uint32_t w = GetFBWidth(input);
  const int f = GetFrameBufferFormat(input);
  switch (f) {
    case 0: case 8: case 14: case 17: case 18: case 19:
      return (w + 47) / 48 * 48 * 8 / 3;
    case 1: case 5: case 9: case 10: case 11:
      return 2 * w;
    case 2: case 3: case 4: case 6: case 7: case 15:
      return 4 * w;
    case 12: case 13:
      return 3 * w;
    case 16:
      return 6 * w;
    default:
      std::printf("Unknown frame format %d\n", f);
      return 4 * w;
  }
}

static bool IsProResFormat(int f) { return f >= ZKR4_FBF_PRORES && f <= ZKR4_FBF_PRORES + 2; }

uint32_t Settings::GetFBFrameSize(bool input) const {
  if (IsProResFormat(GetFrameBufferFormat(input))) return 1105920;
  return GetFBRowBytes(input) * GetFBHeight(input);
}

Rect Settings::GetBounds(bool input) const {
  return Rect{0, 0, int16_t(GetFBHeight(input)), int16_t(GetFBWidth(input))};
}

OSType Settings::GetFourCC(bool input) const {
  const int f = GetFrameBufferFormat(input);
  switch (f) {
    case 0: return VyxFourCC("v210");
    case 1: case 9: case 11: return VyxFourCC("2vuy");
    case 2: case 3: return k32ARGBPixelFormat;
    case 7: case 15: case 17: case 18: case 19: return fourCC;
    case 10: return VyxFourCC("Qrez");
    default:
      std::printf("unknown frame format = %d\n", f);
      return 0;
  }
}

ZKR4FrameBufferFormat Settings::GetProResFormat(bool input) const {
  const int f = GetFrameBufferFormat(input);
  if (f == 9 || f == 18) return ZKR4FrameBufferFormat(18);
  if (f == 11 || f == 19) return ZKR4FrameBufferFormat(19);
  return ZKR4_FBF_PRORES;
}

ZKR4FrameGeometry Settings::GetExtFBGeometry(bool) const {
  switch (frameGeometry) {
    case 0: return ZKR4FrameGeometry(8);
    case 1: return ZKR4FrameGeometry(9);
    case 2: return ZKR4FrameGeometry(6);
    case 3: return ZKR4FrameGeometry(7);
    case 10: return ZKR4FrameGeometry(13);
    case 11: return ZKR4FrameGeometry(12);
    default: return ZKR4FrameGeometry(frameGeometry);
  }
}

uint32_t Settings::GetExtFBHeight(bool input) const { return GetZKR4FrameGeometryHeight(GetExtFBGeometry(input)); }

uint32_t Settings::GetExtFBFrameSize(bool input) const {
  if (IsProResFormat(GetFrameBufferFormat(input))) return GetFBFrameSize(input);
  return GetFBRowBytes(input) * GetExtFBHeight(input);
}

uint32_t Settings::GetActiveVideoOffset(bool input) const {
  return GetFBRowBytes(input) * (GetExtFBHeight(input) - GetFBHeight(input));
}

bool Settings::IsInterlace() const {
  const int v = videoFormat;
  if (v == 1 || (v >= 4 && v <= 20) || v == 26 || v == 27 || (v >= 64 && v <= 68)) return false;
  return true;
}

int Settings::DominantField() const {
  return videoFormat == 32 || videoFormat == 34 || videoFormat == 35 || videoFormat == 36 ? 1 : 0;
}

FieldInfoImageDescriptionExtension Settings::GetFieldInfoDescription() const {
  switch (standard) {
    case ZKR4_STANDARD_1080: return kImFieldsHDi;
    case ZKR4_STANDARD_525: return kImFieldsNTSC;
    case ZKR4_STANDARD_625: return kImFieldsPAL;
    default: return kImFieldsProg;
  }
}

int32_t Settings::GetSampleRate(bool input) const {
  const int32_t r = input ? audioInSampleRate : audioOutSampleRate;
  return r == 44100 || r == 48000 || r == 96000 ? r : 0;
}

int32_t Settings::GetWordSizeAsBytes(bool input) const {
  switch (input ? audioInWordSize : audioOutWordSize) {
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return FixRatio(0, 0);
  }
}

uint32_t Settings::GetSampleCountForSequence(bool input, uint32_t n) const {
  const int32_t r = input ? audioInSampleRate : audioOutSampleRate;
  switch (frameRate) {
    case 2:
      if (r == 48000) return n % 5 == 0 ? 800 : 801;
      if (r == 96000) return n % 5 % 2 == 0 ? 1602 : 1601;
      return 0;
    case 4:
      if (r == 48000) return n % 5 % 2 == 0 ? 1602 : 1601;
      if (r == 96000) return 3203;
      if (r == 44100) {
        const uint32_t m = n % 100;
        if (m == 22 || m == 46 || m == 70) return 1471;
        return n % 2 == 0 ? 1472 : 1471;
      }
      return 0;
    case 5:
      return r == 44100 ? 1764 : r == 48000 ? 1920 : r == 96000 ? 3840 : 0;
    case 6:
      return r == 48000 ? 2000 : r == 96000 ? 4000 : 0;
    case 7:
      return r == 48000 ? 2002 : r == 96000 ? 4004 : 0;
    default:
      return 0;
  }
}

uint32_t Settings::GetFrameCadenceCountForSequence(bool input, uint32_t n) const {
  const int32_t r = input ? audioInSampleRate : audioOutSampleRate;
  switch (frameRate) {
    case 2: return r == 48000 || r == 96000 ? n % 5 + 1 : 0;
    case 4:
      if (r == 48000 || r == 96000) return r == 96000 ? 1 : n % 5 + 1;
      return r == 44100 ? n % 100 + 1 : 0;
    case 5: case 6: case 7: case 13: case 14: return 1;
    default: return 0;
  }
}

void Settings::GetPrefs(PrefsMap& p) const {
  p["videoinformat"] = itostring(videoInFormat);
  p["videooutformat"] = itostring(videoOutFormat);
  p["framerate"] = itostring(frameRate);
  p["framegeometry"] = itostring(frameGeometry);
  p["standard"] = itostring(standard);
  p["audioinwordsize"] = itostring(audioInWordSize);
  p["audioinsamplerate"] = itostring(audioInSampleRate);
  p["audioinmute"] = itostring(audioInMute);
  p["audiooutwordsize"] = itostring(audioOutWordSize);
  p["audiooutsamplerate"] = itostring(audioOutSampleRate);
  p["audiooutmute"] = itostring(audioOutMute);
}

void Settings::SetFromPrefs(PrefsMap& p) {
  auto read = [&p](const char* key, int32_t& field) {
    auto it = p.find(key);
    if (it != p.end()) field = stringtoi(it->second);
  };
  read("videoinformat", videoInFormat);
  read("videooutformat", videoOutFormat);
  read("framerate", frameRate);
  read("framegeometry", frameGeometry);
  read("standard", standard);
  read("audioinwordsize", audioInWordSize);
  read("audioinsamplerate", audioInSampleRate);
  read("audioinsynchronous", audioInMute);
  read("audiooutwordsize", audioOutWordSize);
  read("audiooutsamplerate", audioOutSampleRate);
  read("audiooutmute", audioOutMute);
}

}  // namespace Brisa
}  // namespace QLW
