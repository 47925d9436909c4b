// Rectangle painter over a caller's frame buffer: fills a rectangle, or
// everything outside one, with a colour in the buffer's own pixel format.
#pragma once

#include <cstdint>

#include "streamscolor.h"
#include "streamsfourcc.h"

class StreamsGraphics {
public:
  StreamsGraphics();
  StreamsGraphics(const StreamsGraphics& other) = default;
  StreamsGraphics& operator=(const StreamsGraphics& other) = default;
  virtual ~StreamsGraphics();

  void SetForeColor(const StreamsColor& color);
  void SetBackColor(const StreamsColor& color);
  void SetBitmap(void* buffer, uint32_t width, uint32_t height, uint32_t pitch, uint32_t fourcc);
  // As SetBitmap, with the buffer's size in bytes: rows that would not fit in
  // it are not painted.
  void SetBitmap(void* buffer, uint32_t width, uint32_t height, uint32_t pitch, uint32_t fourcc, uint64_t bytes);
  // Layouts that pack pixels in groups (v210 six, 8-bit 4:2:2 two) are
  // painted in whole groups: both edges round down to a group start, so that
  // neighbouring rectangles tile without gaps or overlap.
  void DrawRect(const StreamsRect& rect);
  void DrawRect(int left, int top, int right, int bottom);
  void DrawAntiRect(const StreamsRect& rect);
  int QueryWidth() const;
  int QueryHeight() const;

private:
  StreamsColor m_fore;
  StreamsColor m_back;
  StreamsRect m_bitmap;
  void* m_buffer;
  uint32_t m_pitch;
  StreamsFourcc m_fourcc;
  uint64_t m_bytes;  // 0: size not known
};
