// Moves pictures between the suite's packed pixel layouts and libavcodec's
// frames, for the codec stand-ins. Packed lines may carry padding: every call
// takes the row bytes of the packed side and never touches bytes past
// row bytes x height.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace vyxav {

enum class Layout {
  kUyvy8,    // '2vuy': Cb Y0 Cr Y1, 8 bits
  kV210,     // 'v210': 6 pixels in four little-endian words, lines in 128-byte groups of 48 pixels
  kBgra,     // 'BGRA'
  kArgb,     // 'ARGB'
  kRgb24,    // 24-bit R, G, B ('raw ' of depth 24)
  kR10k,     // 'R10k': one big-endian word per pixel, R << 22 | G << 12 | B << 2
  kN302,     // 'n302': the 'R10k' word in host byte order
  kRgb48Be,  // 'b48r': 16-bit big-endian R, G, B
  kRgb48Le,  // 16-bit little-endian R, G, B
  kNone
};

// The layout of a FourCC ('2vuy', 'v210', 'BGRA', 'ARGB', 'R10k', 'n302', 'b48r'), or kNone.
Layout LayoutFromFourcc(uint32_t fourcc);
// Bytes of one packed line of the layout; 0 for kNone or a width of 0.
size_t LineBytes(Layout layout, int width);
bool IsRgb(Layout layout);

// A reusable converter: keeps its scaler and work frame between calls.
class Converter {
public:
  Converter();
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Fills dst (allocated, with its format and size) from a packed picture of
  // width x height; a different size is scaled. False when rowBytes is below
  // the layout's line size or the formats cannot be converted.
  bool Import(Layout layout, const uint8_t* src, size_t rowBytes, int width, int height, AVFrame* dst);
  // Writes src into a packed picture of width x height (scaled when sizes
  // differ). False when rowBytes is below the layout's line size.
  bool Export(const AVFrame* src, Layout layout, uint8_t* dst, size_t rowBytes, int width, int height);
  // The height of the whole picture when the calls move bands of it: the
  // colour matrix follows the picture, not the band (0: the band's own).
  void SetPictureHeight(int height) { m_pictureHeight = height; }

private:
  // Into to through the context (the converter's own when null); the colour
  // matrix follows pictureHeight when it is set and SetPictureHeight is not.
  bool Scale(const AVFrame* from, AVFrame* to, SwsContext** context = nullptr, int pictureHeight = 0);
  bool ScaleIntoCallers(const AVFrame* from, AVFrame* view, size_t line);
  AVFrame* Work(AVPixelFormat format, int width, int height);

  SwsContext* m_sws;
  AVFrame* m_work;
  SwsContext* m_swsTail = nullptr;  // for the last lines of a caller's picture
  AVFrame* m_pad = nullptr;         // padded lines for them
  int m_pictureHeight = 0;
};

// A frame of the format and size with its own buffers, or null.
AVFrame* NewFrame(AVPixelFormat format, int width, int height);

}  // namespace vyxav
