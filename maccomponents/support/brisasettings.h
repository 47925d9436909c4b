// The video and audio set-up of one output stream, shared with the muxer
// component as a pointer: 68 bytes, little-endian, in this field order.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "qtutilities.h"
#include "zkr4enums.h"

namespace QLW {
namespace Brisa {

typedef std::map<std::string, std::string> PrefsMap;

std::string itostring(int value);
int stringtoi(const std::string& text);

class Settings {
public:
  Settings();

  bool VideoInputSettingsEqual(const Settings& other) const;
  bool VideoOutputSettingsEqual(const Settings& other) const;

  Fixed GetFrameRateAsFixed() const;
  float GetFrameRateAsFloat() const;
  int32_t GetScale() const;

  uint32_t GetIOWidth() const;
  uint32_t GetIOHeight() const;
  uint32_t GetIOChannelCount() const { return 1; }

  uint32_t GetFBWidth(bool input) const;
  uint32_t GetFBHeight(bool input) const;
  uint32_t GetFBRowBytes(bool input) const;
  uint32_t GetFBFrameSize(bool input) const;
  Rect GetBounds(bool input) const;
  OSType GetFourCC(bool input) const;
  ZKR4FrameBufferFormat GetFrameBufferFormat(bool input) const;
  ZKR4FrameBufferFormat GetProResFormat(bool input) const;

  ZKR4FrameGeometry GetExtFBGeometry(bool input) const;
  uint32_t GetExtFBHeight(bool input) const;
  uint32_t GetExtFBFrameSize(bool input) const;
  uint32_t GetActiveVideoOffset(bool input) const;

  bool IsInterlace() const;
  int DominantField() const;
  FieldInfoImageDescriptionExtension GetFieldInfoDescription() const;

  int32_t GetSampleRate(bool input) const;
  int32_t GetWordSizeAsBytes(bool input) const;
  uint32_t GetSampleCountForSequence(bool input, uint32_t frame) const;
  uint32_t GetFrameCadenceCountForSequence(bool input, uint32_t frame) const;
  uint32_t GetChannelCount(bool) const { return 8; }
  uint32_t GetAudioMaxBufferFrameSize(bool) const { return 4004; }
  uint32_t GetAudioMinBufferFrameSize(bool) const { return 800; }

  void GetPrefs(PrefsMap& prefs) const;
  void SetFromPrefs(PrefsMap& prefs);

  int32_t videoInFormat;
  int32_t videoOutFormat;
  int32_t frameRate;
  int32_t frameGeometry;
  int32_t standard;
  int32_t videoFormat;
  uint32_t fourCC;
  uint32_t videoAux;
  bool videoAuxFlag;
  uint32_t audioInSource;
  int32_t audioInWordSize;
  int32_t audioInSampleRate;
  int32_t audioInMute;
  uint32_t audioOutSource;
  int32_t audioOutWordSize;
  int32_t audioOutSampleRate;
  int32_t audioOutMute;
};

static_assert(sizeof(Settings) == 68, "the muxer reads the record as 68 bytes");

}  // namespace Brisa
}  // namespace QLW
