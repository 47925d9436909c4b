// Chooses the device video format and pixel format that best fit a clip for
// playback, from the clip's media description and the device's features.
#pragma once

#include "streamsdatadevice.h"
#include "streamsdatamedia.h"
#include "streamslib.h"
#include "vyxvideoformat.h"

class StreamsAutoSettingsState {
public:
  StreamsDataDeviceFeatures features;
  StreamsDataMedia media;
};

struct StreamsAutoSettingsSpecialCaseEntry {
  StreamsRect clipRaster;
  VyxTimeBase clipRate;
  StreamsRect formatRaster;
  VyxTimeBase formatRate;
  bool psfMustMatch;  // for a progressive format, only when its PsF kind matches
};

class StreamsAutoSettings : public StreamsLib {
public:
  StreamsAutoSettings();
  ~StreamsAutoSettings() override;

  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Open() override;
  StreamsErr Close() override;
  // Device record in, device record out: keys 7 (video format) and 6 (pixel
  // format) of the input that are 0 are chosen. 3 when no video format fits.
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

  // The listed format that fits best, or 0. psfHint: -1 none, 1 PsF, other
  // values true progressive.
  static Vyx_VideoFormat FindBestMatchingVideoFormat(StreamsDataDeviceFeatures& features, const VyxTimeBase& rate,
                                                     const StreamsRect& clip, StreamsInterlaceType fieldOrder,
                                                     bool mustHold, int countKey, int listKey, int32_t psfHint);
  static Vyx_PixelFormat FindBestMatchingPixelFormat(StreamsDataDeviceFeatures& features, StreamsDataMedia& media,
                                                     Vyx_VideoFormat format);

private:
  StreamsAutoSettingsState* m_state;
};
