#include "streamsgraphics.h"

#include <cstring>

#include "streamsbuffer.h"

namespace {

// YCbCr layouts carry studio levels: Y from 16 to 235 and Cb, Cr from 16 to
// 240 around 128 (64, 940, 64 to 960 and 512 in 10 bits). The colour comes
// back in the full-range space the scan builder reads.
StreamsColor StudioLevels(const StreamsColor& color, unsigned int bits) {
  double y, cb, cr, a;
  color.Query(y, cb, cr, a, StreamsColorSpace_YUVFloat);
  if (bits == 10)
    return StreamsColor(64 + 876 * y, 512 + 896 * (cb - 0.5), 512 + 896 * (cr - 0.5), 1023 * a, StreamsColorSpace_YUV10Full);
  return StreamsColor(16 + 219 * y, 128 + 224 * (cb - 0.5), 128 + 224 * (cr - 0.5), 255 * a, StreamsColorSpace_YUV8Full);
}

}  // namespace

StreamsGraphics::StreamsGraphics() : m_buffer(nullptr), m_pitch(0), m_bytes(0) {}

StreamsGraphics::~StreamsGraphics() {}

void StreamsGraphics::SetForeColor(const StreamsColor& color) { m_fore = color; }

void StreamsGraphics::SetBackColor(const StreamsColor& color) { m_back = color; }

void StreamsGraphics::SetBitmap(void* buffer, uint32_t width, uint32_t height, uint32_t pitch, uint32_t fourcc) {
  SetBitmap(buffer, width, height, pitch, fourcc, 0);
}

void StreamsGraphics::SetBitmap(void* buffer, uint32_t width, uint32_t height, uint32_t pitch, uint32_t fourcc,
                                uint64_t bytes) {
  // Sizes beyond the int range cannot be described by a rectangle.
  const uint32_t lim = 0x7FFFFFFFu;
  m_bitmap.Set(0, 0, static_cast<int>(width > lim ? lim : width), static_cast<int>(height > lim ? lim : height));
  m_buffer = buffer;
  m_pitch = pitch;
  m_fourcc.Set(fourcc);
  m_bytes = bytes;
}

int StreamsGraphics::QueryWidth() const { return m_bitmap.QueryWidth(); }
int StreamsGraphics::QueryHeight() const { return m_bitmap.QueryHeight(); }

void StreamsGraphics::DrawRect(int left, int top, int right, int bottom) { DrawRect(StreamsRect(left, top, right, bottom)); }

void StreamsGraphics::DrawRect(const StreamsRect& rect) {
  if (m_buffer == nullptr) return;
  StreamsRect r = rect;
  if (!r.Clip(m_bitmap)) return;
  const unsigned int width = static_cast<unsigned int>(m_bitmap.QueryWidth());
  const unsigned int group = m_fourcc.QueryPixelGroup();
  if (group == 0) return;
  // One scan line of whole groups, painted once and then copied in slices.
  const uint64_t scanWidth = (static_cast<uint64_t>(width) + group - 1) / group * group;
  if (scanWidth > 0x7FFFFFFFu) return;
  const uint64_t scanBytes = m_fourcc.ScanBytes(static_cast<int>(scanWidth));
  const uint64_t rowBytes = m_fourcc.QueryBufferSize(width);
  if (scanBytes == 0 || rowBytes == 0) return;
  const uint64_t lineBytes = scanBytes > rowBytes ? scanBytes : rowBytes;
  if (lineBytes > 0xFFFFFFFFull) return;
  StreamsBuffer line(static_cast<uint32_t>(lineBytes));
  if (line.GetBuffer() == nullptr) return;
  std::memset(line.GetBuffer(), 0, line.GetSize());
  StreamsColor fore = m_fourcc.QueryColorSpace() == 2 ? StudioLevels(m_fore, m_fourcc.QueryBitsPerComponent()) : m_fore;
  m_fourcc.BuildScan(line.GetBuffer(), static_cast<int>(scanWidth), fore);

  const uint64_t limit = scanBytes < rowBytes ? scanBytes : rowBytes;
  uint64_t from = m_fourcc.QueryLineOffset(static_cast<unsigned int>(r.QueryLeft()));
  uint64_t to = static_cast<unsigned int>(r.QueryRight()) >= width
                    ? limit
                    : m_fourcc.QueryLineOffset(static_cast<unsigned int>(r.QueryRight()));
  if (to > limit) to = limit;
  if (to <= from) return;
  const uint64_t n = to - from;
  const unsigned char* src = static_cast<const unsigned char*>(line.GetBuffer()) + from;
  unsigned char* base = static_cast<unsigned char*>(m_buffer);
  for (int row = r.QueryTop(); row < r.QueryBottom(); ++row) {
    const uint64_t at = static_cast<uint64_t>(row) * m_pitch + from;
    if (m_bytes != 0 && at + n > m_bytes) break;
    std::memcpy(base + at, src, static_cast<size_t>(n));
  }
}

void StreamsGraphics::DrawAntiRect(const StreamsRect& rect) {
  StreamsRect r = rect;
  if (!r.Clip(m_bitmap)) return;
  const int L = m_bitmap.QueryLeft(), T = m_bitmap.QueryTop(), R = m_bitmap.QueryRight(), B = m_bitmap.QueryBottom();
  DrawRect(StreamsRect(L, T, R, r.QueryTop()));
  DrawRect(StreamsRect(L, r.QueryTop(), r.QueryLeft(), r.QueryBottom()));
  DrawRect(StreamsRect(r.QueryRight(), r.QueryTop(), R, r.QueryBottom()));
  DrawRect(StreamsRect(L, r.QueryBottom(), R, B));
}
