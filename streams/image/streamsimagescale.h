// The scaler: copies one image into another of the same pixel format while
// scaling, cropping, placing and turning it upside down, keeping field lines
// apart. Tamsa's resize and mirror primitives serve when bound; row copies
// and nearest-neighbour steps otherwise.
#pragma once

#include "streamsdatapattern.h"
#include "streamsimage.h"

enum IppScaleType { kIppScaleNone = 0, kIppScale422 = 1, kIppScale4x8 = 2, kIppScale3x8 = 3 };

class StreamsImageScale : public StreamsImage {
public:
  StreamsImageScale();
  ~StreamsImageScale() override;

  StreamsErr Set(StreamsData& data) override;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Open() override;
  StreamsErr Close() override;
  using StreamsImage::Open;
  // 0 drawn; 3 no path (the target painted black); 4 a missing pixel pointer.
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

  virtual StreamsErr Translate(void* dst, int dstRowBytes, int dstWidth, int dstHeight, void* src, int srcRowBytes,
                               int srcWidth, int srcHeight, int shiftX, int shiftY, uint32_t fourcc, bool flip);
  virtual StreamsErr Transform(void* dst, int dstRowBytes, int dstWidth, int dstHeight, StreamsRect dstRect, void* src,
                               int srcRowBytes, int srcWidth, int srcHeight, StreamsRect srcRect, bool flip,
                               uint32_t fourcc);
  virtual StreamsErr ScaleSlow(void* dst, int dstRowBytes, int dstWidth, int dstHeight, StreamsRect dstRect, void* src,
                               int srcRowBytes, int srcWidth, int srcHeight, StreamsRect srcRect, IppScaleType type);
  virtual StreamsErr Flip(void* data, int rowBytes, int width, int height, uint32_t fourcc);
  virtual StreamsErr FlipSlow(void* data, int rowBytes, int width, int height, uint32_t fourcc);

  static IppScaleType QueryScaleType(uint32_t fourcc);

private:
  StreamsDataScale m_settings;
};
