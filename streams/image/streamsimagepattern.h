// The test-pattern generator: broadcast patterns from the base library's
// generator in 10-bit YCbCr, a matte and black drawn here, and two library
// patterns from Tamsa, at the size and pixel format of a media description.
#pragma once

#include "streamsdatamedia.h"
#include "streamsdatapattern.h"
#include "streamsimage.h"

class StreamsImagePattern : public StreamsImage {
public:
  StreamsImagePattern();
  ~StreamsImagePattern() override;

  // Publishes the capability entries whether or not Tamsa was bound.
  StreamsErr Open() override;
  StreamsErr Close() override;
  using StreamsImage::Open;
  virtual bool QueryOpen() const { return m_opened; }
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Query(StreamsData& data) override;
  // Draws into a video image: 0 drawn, 3 not drawn, 12 a primitive failed.
  StreamsErr Read(StreamsData& data) override;

private:
  StreamsDataPattern m_settings;
  StreamsDataVideoImagePatternFeatures m_features;
  StreamsDataMedia m_media;
  bool m_opened;
};
