/*
 * Draws a still test frame into a caller's video image, with one static table deciding how each
 * pattern is made. Open expands that table into a feature list, which Query hands out so that a
 * caller can see what may be asked for. Set stores a pattern description and a media description.
 * Read combines the two: the pattern number picks the row, the row and the media settle the pixel
 * format, and the media gives the size. The two library patterns also depend on the primitives
 * binder, so they are neither listed nor drawn without it.
 */
#include "streamsimagepattern.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "streamsdatavideoimage.h"
#include "streamsgraphics.h"
#include "vyxtestpatterngen.h"

namespace {

// The pattern number identifies a row, because names repeat: "Black" is both 8 and 17, and "Ramp"
// is both 2 and 23. A fixedSizes row is listed once per entry of ImageFixedResTable, and
// useMediaFourcc lets the media's pixel format replace the row's own.
struct ImagePatternRow {
  uint32_t fourcc;
  int32_t pattern;
  const char* name;
  bool flags[5];  // published as keys 6 to 10
  uint32_t width, height;
  bool fixedSizes;
  bool needsLibrary;
  bool useMediaFourcc;
};

constexpr uint32_t kBGRA = StreamsFourccCode('B', 'G', 'R', 'A');
constexpr uint32_t kV210 = StreamsFourccCode('v', '2', '1', '0');

// These rows have to stay within numbers 0 to 15, because Read sends everything up to 15 to the
// base generator by casting the number straight to its enum.
#define BASE(n, name) {kV210, n, name, {false, false, false, false, false}, 0, 0, true, false, false}
const ImagePatternRow ImagePatternTable[] = {
    {kBGRA, 16, "Solid Colored Matte", {false, false, true, true, false}, 0, 0, false, false, false},
    {kBGRA, 17, "Black", {false, false, true, true, false}, 0, 0, false, false, true},
    BASE(0, "Color Bars 100"),
    BASE(1, "Color Bars 75"),
    BASE(2, "Ramp"),
    BASE(3, "Multi Burst"),
    BASE(4, "Line Sweep"),
    BASE(5, "Check Field"),
    BASE(6, "FlatField"),
    BASE(7, "MultiPattern"),
    BASE(8, "Black"),
    BASE(9, "White"),
    BASE(10, "Border"),
    BASE(11, "Linear Ramp"),
    BASE(12, "Slant Ramp"),
    BASE(13, "Zone Plate"),
    BASE(14, "Color Quadrant"),
    BASE(15, "Color Quadrant Border"),
    {kBGRA, 22, "Jaehne", {false, false, false, false, false}, 0, 0, false, true, false},
    {kBGRA, 23, "Ramp", {true, true, false, false, false}, 0, 0, false, true, false},
};
#undef BASE

// Width and height pairs advertised for the fixedSizes rows. They feed the feature list only; Read
// does not compare the media size with them.
const uint32_t ImageFixedResTable[7][2] = {{1920, 1080}, {2048, 1080}, {1280, 720}, {720, 486},
                                           {720, 576},   {2048, 1556}, {3840, 2160}};

}  // namespace

StreamsImagePattern::StreamsImagePattern() : m_opened(false) {
  m_primitivesWanted = true;
  SetId("StreamsImagePattern");
}

StreamsImagePattern::~StreamsImagePattern() {}

StreamsErr StreamsImagePattern::Open() {
  StreamsErr result = StreamsImage::Open();
  m_features.Reset();
  unsigned int index = 0;
  // Every key of one entry is written at the same index, which then moves on. Skipped rows never
  // reach this point, so the list has no gaps.
  auto publish = [&](const ImagePatternRow& row, uint32_t width, uint32_t height) {
    m_features.SetType(StreamsDataVideoImagePatternFeatures::kFourcc, static_cast<long long>(row.fourcc), index);
    m_features.SetType(StreamsDataVideoImagePatternFeatures::kPatternNumber, static_cast<long long>(row.pattern), index);
    StreamsPath name(row.name);
    m_features.SetType(StreamsDataVideoImagePatternFeatures::kPatternName, name, index);
    for (int k = 0; k < 5; ++k) m_features.SetType(6 + k, row.flags[k] ? 1LL : 0LL, index);
    m_features.SetType(StreamsDataVideoImagePatternFeatures::kWidth, static_cast<long long>(width), index);
    m_features.SetType(StreamsDataVideoImagePatternFeatures::kHeight, static_cast<long long>(height), index);
    ++index;
  };
  for (const ImagePatternRow& row : ImagePatternTable) {
    if (row.needsLibrary && !m_binder) continue;
    // Sixteen generator rows times seven sizes give 112 entries, and the matte and black add one
    // each: 114 without a binder, 116 with one. Rows without fixed sizes publish the table's 0 by
    // 0.
    if (row.fixedSizes)
      for (const auto& size : ImageFixedResTable) publish(row, size[0], size[1]);
    else
      publish(row, row.width, row.height);
  }
  m_media.SetType(StreamsDataMedia::kTestPatternFlag, 1);
  // The list is filled even when the base Open failed; only the open flag follows its result.
  m_opened = result == 0;
  return result;
}

StreamsErr StreamsImagePattern::Close() {
  StreamsErr result = StreamsImage::Close();
  m_opened = false;
  return result;
}

StreamsErr StreamsImagePattern::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataPattern")) {
    // Copy takes the source first and the destination second, so Query passes its arguments the
    // other way round to fill the caller's object.
    m_settings.Copy(data, m_settings);
    return 0;
  }
  if (data.IsSameId("StreamsDataMedia")) {
    m_media.Copy(data, m_media);
    return 0;
  }
  return StreamsImage::Set(data);
}

StreamsErr StreamsImagePattern::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataPattern")) return data.Copy(m_settings, data) == 0 ? 0 : 3;
  if (data.IsSameId("StreamsDataVideoImagePatternFeatures")) return data.Copy(m_features, data) == 0 ? 0 : 3;
  if (data.IsSameId("StreamsDataMedia")) return data.Copy(m_media, data) == 0 ? 0 : 3;
  return StreamsImage::Query(data);
}

StreamsErr StreamsImagePattern::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage")) return 3;
  const int pattern = m_settings.QueryInt32(StreamsDataPattern::kPatternNumber);
  const StreamsColor first = m_settings.QueryColor(StreamsDataPattern::kFirstColor);
  const long long p4 = m_settings.QueryInt64(StreamsDataPattern::kGridValue1), p5 = m_settings.QueryInt64(StreamsDataPattern::kGridValue2);
  // Negative sizes become 0 here, because both values are cast to unsigned further down.
  const long long width = std::max<long long>(0, m_media.QueryInt64(StreamsDataMedia::kWidth));
  const long long height = std::max<long long>(0, m_media.QueryInt64(StreamsDataMedia::kHeight));
  const uint32_t mediaFourcc = static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kVideoFourcc));

  const ImagePatternRow* row = nullptr;
  for (const ImagePatternRow& r : ImagePatternTable)
    if (r.pattern == pattern) {
      row = &r;
      break;
    }
  // An unknown number ends here, before the image is touched. Negative numbers fail as well, so
  // the later test for 15 or less really means 0 to 15.
  if (!row) return 3;
  // Only row 17 follows the media's format, and a media value of 0 keeps BGRA. The result is
  // stored before the binder test, so the image carries the format even when a library pattern is
  // then refused.
  const uint32_t fourcc = row->useMediaFourcc && mediaFourcc != 0 ? mediaFourcc : row->fourcc;
  data.SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(fourcc));
  if (row->needsLibrary && !m_binder) return 3;

  StreamsFourcc format(fourcc);
  const long long rowBytes = format.QueryBufferSize(static_cast<unsigned int>(width));
  const long long size = rowBytes * height;
  if (data.SetType(StreamsDataVideoImage::kBufferSize, size) != 0) return 3;
  data.SetType(StreamsDataVideoImage::kRowBytes, rowBytes);
  data.SetType(StreamsDataVideoImage::kWidth, width);
  data.SetType(StreamsDataVideoImage::kHeight, height);
  // The address is fetched only after the new size was accepted, so that it belongs to the buffer
  // the drawing code will fill.
  uint8_t* pixels = static_cast<uint8_t*>(data.QueryPointer(StreamsDataVideoImage::kPictureAddress));

  if (pattern <= 15) {
    VyxTestPatternGen generator;
    std::vector<uint8_t> frame;
    if (!generator.DrawTestPattern(static_cast<VyxTestPatternSelect>(pattern), static_cast<uint32_t>(width),
                                   static_cast<uint32_t>(height), Vyx_PixelFormat_YCbCr10, frame))
      return 3;
    // The smaller of the two sizes bounds the copy, so neither the generated frame nor the image
    // buffer is overrun if they differ.
    if (pixels) std::memcpy(pixels, frame.data(), static_cast<size_t>(std::min<long long>(size, frame.size())));
    return 0;
  }
  // An image of zero bytes counts as drawn for the matte and black, while a library pattern
  // without pixels does not.
  if (!pixels) return size == 0 && (pattern == 16 || pattern == 17) ? 0 : 3;
  const IppiSize roi = {static_cast<int>(width), static_cast<int>(height)};
  switch (pattern) {
    case 16:
    case 17: {
      StreamsGraphics painter;
      painter.SetBitmap(pixels, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                        static_cast<uint32_t>(rowBytes), fourcc, static_cast<uint64_t>(size));
      painter.SetForeColor(pattern == 16 ? first : StreamsColor(0, 0, 0, StreamsColorSpace_RGB8));
      painter.DrawRect(0, 0, static_cast<int>(width), static_cast<int>(height));
      return 0;
    }
    case 22:
      return m_binder->ImageJaehne_8u_AC4R(pixels, static_cast<int>(rowBytes), roi) == 0 ? 0 : 12;
    case 23: {
      // p4 is a percentage of the width and p5 a slope in hundredths. With width 1920, p4 = 25 and
      // p5 = 50, the offset is 480 and the slope 0.5. The offset is divided as integers before the
      // cast, so its fraction is dropped.
      const float offset = static_cast<float>(width * p4 / 100);
      const float slope = static_cast<float>(p5) / 100.0f;
      return m_binder->ImageRamp_8u_AC4R(pixels, static_cast<int>(rowBytes), roi, offset, slope, ippAxsHorizontal) == 0
                 ? 0
                 : 12;
    }
    default:
      return 3;
  }
}
