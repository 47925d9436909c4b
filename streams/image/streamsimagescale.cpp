/*
 * Scales, shifts or turns over one video picture into another of the same pixel format. Do works
 * out the rectangles, field and row order, sizes the output and hands the drawing to Transform,
 * then paints black around the target, or over the whole picture on failure. Transform copies
 * through Translate when the rectangles are equal in size; otherwise it tries the resizers behind
 * m_binder and then ScaleSlow. The settings in m_settings come in through Set and are read on each
 * Do.
 */
#include "streamsimagescale.h"

#include <cstring>
#include <vector>

#include "streamsdatavideoimage.h"
#include "streamsgraphics.h"

namespace {
uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }
}  // namespace

StreamsImageScale::StreamsImageScale() {
  m_primitivesWanted = true;
  SetId("StreamsImageScale");
}

StreamsImageScale::~StreamsImageScale() {}

StreamsErr StreamsImageScale::Open() { return StreamsImage::Open(); }
StreamsErr StreamsImageScale::Close() { return StreamsImage::Close(); }

// Data with another id is refused with 3 before m_settings is touched.
StreamsErr StreamsImageScale::Set(StreamsData& data) {
  if (!data.IsSameId("StreamsDataScale")) return 3;
  return m_settings.Copy(data, m_settings);
}

StreamsErr StreamsImageScale::Query(StreamsData& data) {
  if (!data.IsSameId("StreamsDataScale")) return 3;
  return data.Copy(m_settings, data);
}

// Picks the resizer by memory layout. The first test demands 8-bit components and a pixel that
// fills its bytes exactly: 32 bits per sample with a 4-byte buffer for one pixel gives
// kIppScale4x8. Formats that match nothing get kIppScaleNone, which no resizer takes.
IppScaleType StreamsImageScale::QueryScaleType(uint32_t code) {
  StreamsFourcc f(code);
  if (f.QueryBitsPerComponent() == 8 && f.QueryBitsPerSample() / 8 == f.QueryBufferSize(1)) {
    if (f.QueryBufferSize(1) == 3) return kIppScale3x8;
    if (f.QueryBufferSize(1) == 4) return kIppScale4x8;
  }
  if (f.QueryPrimary() == StreamsFourccCode('2', 'v', 'u', 'y')) return kIppScale422;
  return kIppScaleNone;
}

StreamsErr StreamsImageScale::Do(StreamsData& in, StreamsData& out) {
  if (!in.IsSameId("StreamsDataVideoImage") || !out.IsSameId("StreamsDataVideoImage")) return 3;
  void* src = in.QueryPointer(StreamsDataVideoImage::kPictureAddress);
  int srcRowBytes = in.QueryInt32(StreamsDataVideoImage::kRowBytes);
  const int srcWidth = in.QueryInt32(StreamsDataVideoImage::kWidth);
  int srcHeight = in.QueryInt32(StreamsDataVideoImage::kHeight);
  const int dstWidth = out.QueryInt32(StreamsDataVideoImage::kWidth), dstHeight = out.QueryInt32(StreamsDataVideoImage::kHeight);
  // An empty source is refused before anything in `out` is changed.
  if (srcWidth == 0 || srcHeight == 0) return 3;

  // This copy must precede the reads below: unless the setting keeps the output's own order, both
  // fields then compare equal.
  if (!m_settings.QueryBool(StreamsDataScale::kKeepFieldOrder)) out.CopyType(&in, StreamsDataVideoImage::kFieldOrder);
  const long long srcField = in.QueryInt64(StreamsDataVideoImage::kFieldOrder), dstField = out.QueryInt64(StreamsDataVideoImage::kFieldOrder);
  // Likewise, without kKeepBottomUp the output takes the source's row order and no flip is needed.
  if (!m_settings.QueryBool(StreamsDataScale::kKeepBottomUp)) out.CopyType(&in, StreamsDataVideoImage::kBottomUp);
  const bool srcBottomUp = in.QueryBool(StreamsDataVideoImage::kBottomUp), dstBottomUp = out.QueryBool(StreamsDataVideoImage::kBottomUp);
  for (int key : {StreamsDataVideoImage::kFrameNumber, StreamsDataVideoImage::kTimecode,
                  StreamsDataVideoImage::kTimeBase, StreamsDataVideoImage::kFourcc, StreamsDataVideoImage::kTimeStamp,
                  StreamsDataVideoImage::kDropFrame, StreamsDataVideoImage::kAspectRect})
    out.CopyType(&in, key);
  const uint32_t fourcc = static_cast<uint32_t>(in.QueryInt64(StreamsDataVideoImage::kFourcc));

  // Whole pictures are the default; a rectangle from the settings replaces either one
  // independently.
  StreamsRect srcRect(0, 0, srcWidth, srcHeight), dstRect(0, 0, dstWidth, dstHeight);
  if (m_settings.QueryBool(StreamsDataScale::kUseSourceRect)) srcRect = m_settings.QueryRect(StreamsDataScale::kSourceRect);
  if (m_settings.QueryBool(StreamsDataScale::kUseDestinationRect)) dstRect = m_settings.QueryRect(StreamsDataScale::kDestinationRect);

  StreamsFourcc format(fourcc);
  // The output's row length follows from the source's format and the target width; a negative
  // width counts as zero.
  const unsigned int dstRowBytes = format.QueryBufferSize(static_cast<unsigned int>(dstWidth > 0 ? dstWidth : 0));
  out.SetType(StreamsDataVideoImage::kRowBytes, static_cast<long long>(dstRowBytes));
  // The cast to long long comes before the product, so a large picture cannot overflow int. The
  // picture address is read only once this size has been accepted.
  if (out.SetType(StreamsDataVideoImage::kBufferSize, static_cast<long long>(dstHeight > 0 ? dstHeight : 0) * dstRowBytes) != 0) return 3;
  void* dst = out.QueryPointer(StreamsDataVideoImage::kPictureAddress);

  // Moving a picture by an odd number of lines swaps its fields. If the shift's parity does not
  // fit the two field orders, the target moves one line. With equal orders, source top 0 and
  // target top 1, d is -1, which is odd, so the target moves. Testing d % 2 against 0 also works
  // for negative d.
  if (srcField != 0 && dstField != 0) {
    const int d = srcRect.QueryTop() - dstRect.QueryTop();
    const bool even = d % 2 == 0;
    if ((even && srcField != dstField) || (!even && srcField == dstField)) dstRect.DeltaY(srcBottomUp ? -1 : 1);
  }
  if (m_settings.QueryBool(StreamsDataScale::kByField) && (srcField != 0 || dstField != 0)) {
    srcRowBytes *= 2;
    srcHeight /= 2;
    srcRect.Set(srcRect.QueryLeft(), srcRect.QueryTop() / 2, srcRect.QueryRight(), srcRect.QueryBottom() / 2);
  }
  // This mirrors about srcHeight, so it has to follow the halving above.
  if (srcBottomUp)
    srcRect.Set(srcRect.QueryLeft(), srcHeight - srcRect.QueryTop(), srcRect.QueryRight(),
                srcHeight - srcRect.QueryBottom());
  // Rows need turning only when the two pictures store them in opposite directions.
  const bool flip = srcBottomUp != dstBottomUp;

  StreamsErr result = Transform(dst, static_cast<int>(dstRowBytes), dstWidth, dstHeight, dstRect, src, srcRowBytes,
                                srcWidth, srcHeight, srcRect, flip, fourcc);

  // Without a target buffer Transform has already returned 4, and there is nothing to paint.
  if (dst) {
    StreamsGraphics painter;
    painter.SetBitmap(dst, static_cast<uint32_t>(dstWidth), static_cast<uint32_t>(dstHeight), dstRowBytes, fourcc,
                      static_cast<uint64_t>(out.QueryInt64(StreamsDataVideoImage::kBufferSize)));
    painter.SetForeColor(StreamsColor(0, 0, 0, StreamsColorSpace_RGB8));
    const StreamsRect whole(0, 0, dstWidth, dstHeight);
    // A failed transform leaves a black picture instead of whatever the buffer held.
    if (result != 0) {
      painter.DrawRect(whole);
    } else {
      // Clip narrows the rectangle it is called on, so a copy is tested and dstRect reaches the
      // painter unchanged.
      StreamsRect inside = dstRect;
      if (inside.Clip(whole)) painter.DrawAntiRect(dstRect);
    }
  }
  return result;
}

// Tries the cheapest way first. `result` starts at 3 and becomes 0 only when a step reports
// success, so each later step can tell whether it is still needed.
StreamsErr StreamsImageScale::Transform(void* dst, int dstRowBytes, int dstWidth, int dstHeight, StreamsRect dstRect,
                                        void* src, int srcRowBytes, int srcWidth, int srcHeight, StreamsRect srcRect,
                                        bool flip, uint32_t fourcc) {
  if (!src || !dst) return 4;
  // Equal sizes need no resampling. Translate gets `flip` as well and reverses the rows while
  // copying, so this return bypasses Flip.
  if (srcRect.QueryWidth() == dstRect.QueryWidth() && srcRect.QueryHeight() == dstRect.QueryHeight())
    return Translate(dst, dstRowBytes, dstWidth, dstHeight, src, srcRowBytes, srcWidth, srcHeight,
                     dstRect.QueryLeft() - srcRect.QueryLeft(), dstRect.QueryTop() - srcRect.QueryTop(), fourcc, flip);

  StreamsErr result = 3;
  const IppScaleType type = QueryScaleType(fourcc);
  if (srcRect.QueryWidth() > 0 && srcRect.QueryHeight() > 0) {
    const double xf = static_cast<double>(dstRect.QueryWidth()) / srcRect.QueryWidth();
    const double yf = static_cast<double>(dstRect.QueryHeight()) / srcRect.QueryHeight();
    // The shifts map the source rectangle onto the target rectangle.
    const double xs = dstRect.QueryLeft() - srcRect.QueryLeft() * xf;
    // A source row y lands at y * yf + ys. Source top 100 and height 200 onto target top 50 and
    // height 400 give yf 2 and ys -150: row 100 lands on 50 and row 300 on 450.
    const double ys = dstRect.QueryTop() - srcRect.QueryTop() * yf;
    // The regions span whole pictures; the factors and shifts alone place the source rectangle.
    // Pixels beyond it can therefore land around the target rectangle, where Do paints afterwards.
    const IppiSize srcSize = {srcWidth, srcHeight};
    const IppiRect srcRegion = {0, 0, srcWidth, srcHeight};
    const IppiRect dstRegion = {0, 0, dstWidth, dstHeight};
    const Ipp8u* s = Bytes(src);
    if (m_binder && (type == kIppScale3x8 || type == kIppScale4x8)) {
      int size = 0;
      const int channels = type == kIppScale3x8 ? 3 : 4;
      if (m_binder->ResizeGetBufSize(srcRegion, dstRegion, channels, IPPI_INTER_LINEAR, &size) == 0 && size >= 0) {
        // The extra byte keeps the vector non-empty, so data() is a real pointer even when the
        // reported size is 0.
        std::vector<Ipp8u> work(static_cast<size_t>(size) + 1);
        IppStatus status =
            type == kIppScale3x8
                ? m_binder->ResizeSqrPixel_8u_C3R(s, srcSize, srcRowBytes, srcRegion, Bytes(dst), dstRowBytes,
                                                  dstRegion, xf, yf, xs, ys, IPPI_INTER_LINEAR, work.data())
                : m_binder->ResizeSqrPixel_8u_C4R(s, srcSize, srcRowBytes, srcRegion, Bytes(dst), dstRowBytes,
                                                  dstRegion, xf, yf, xs, ys, IPPI_INTER_LINEAR, work.data());
        if (status == 0) result = 0;
      }
    } else if (m_binder && type == kIppScale422) {
      const IppiSize dstSize = {dstWidth, dstHeight};
      if (m_binder->ResizeYUV422_8u_C2R(s, srcSize, srcRowBytes, srcRegion, Bytes(dst), dstRowBytes, dstSize, xf, yf,
                                        IPPI_INTER_LINEAR) == 0)
        result = 0;
    }
  }
  // Reached when there is no binder, a resizer fails or the source rectangle is empty. The copy
  // moves pixels singly, hence the demand for a smallest unit of one sample.
  if (result != 0 && StreamsFourcc(fourcc).QueryMinSamples() == 1)
    result = ScaleSlow(dst, dstRowBytes, dstWidth, dstHeight, dstRect, src, srcRowBytes, srcWidth, srcHeight, srcRect,
                       type);
  // Turning a frame that was not drawn would report it as drawn.
  if (flip && result == 0) result = Flip(dst, dstRowBytes, dstWidth, dstHeight, fourcc);
  return result;
}

// Nearest-sample scaling: walks the target rectangle and copies the source pixel under each
// position, without blending.
StreamsErr StreamsImageScale::ScaleSlow(void* dst, int dstRowBytes, int dstWidth, int dstHeight, StreamsRect dstRect,
                                        void* src, int srcRowBytes, int srcWidth, int srcHeight, StreamsRect srcRect,
                                        IppScaleType type) {
  if (dstRect.QueryWidth() <= 0 || dstRect.QueryHeight() <= 0 || type == kIppScaleNone) return 0;
  const int pixel = type == kIppScale3x8 ? 3 : 4;
  // Widths and horizontal edges are halved together so they all count pairs; the row bytes stay as
  // they are.
  if (type == kIppScale422) {
    // Pairs of pixels move as one 4-byte unit.
    srcWidth /= 2;
    dstWidth /= 2;
    srcRect.SetX(srcRect.QueryLeft() / 2, srcRect.QueryRight() / 2);
    dstRect.SetX(dstRect.QueryLeft() / 2, dstRect.QueryRight() / 2);
    if (dstRect.QueryWidth() <= 0) return 0;
  }
  // Source distance per target pixel. 300 onto 200 gives 1.5, so sx runs 0, 1.5, 3, 4.5 and
  // columns 0, 1, 3, 4 are read.
  const float xStep = static_cast<float>(srcRect.QueryWidth()) / static_cast<float>(dstRect.QueryWidth());
  const float yStep = static_cast<float>(srcRect.QueryHeight()) / static_cast<float>(dstRect.QueryHeight());
  float sy = static_cast<float>(srcRect.QueryTop());
  for (int y = dstRect.QueryTop(); y < dstRect.QueryBottom(); ++y, sy += yStep) {
    // Skipped rows still advance sy in the loop header, so a rectangle that starts above the
    // picture keeps its sampling position. The columns below work the same way with sx.
    if (y < 0 || y >= dstHeight) continue;
    const int u = static_cast<int>(sy);
    float sx = static_cast<float>(srcRect.QueryLeft());
    uint8_t* row = Bytes(dst) + static_cast<size_t>(y) * dstRowBytes;
    for (int x = dstRect.QueryLeft(); x < dstRect.QueryRight(); ++x, sx += xStep) {
      const int r = static_cast<int>(sx);
      // Both ends are checked for each pixel, because either rectangle may reach outside its
      // picture.
      if (x < 0 || x >= dstWidth || r < 0 || r >= srcWidth || u < 0 || u >= srcHeight) continue;
      std::memcpy(row + static_cast<size_t>(pixel) * x,
                  Bytes(src) + static_cast<size_t>(u) * srcRowBytes + static_cast<size_t>(pixel) * r, pixel);
    }
  }
  return 0;
}

// Copies the overlap of the shifted source picture and the target, row by row. It starts from the
// whole source picture, not only the source rectangle.
StreamsErr StreamsImageScale::Translate(void* dst, int dstRowBytes, int dstWidth, int dstHeight, void* src,
                                        int srcRowBytes, int srcWidth, int srcHeight, int shiftX, int shiftY,
                                        uint32_t fourcc, bool flip) {
  StreamsFourcc format(fourcc);
  const int unit = static_cast<int>(format.QueryMinSamples());
  // A zero unit would divide by zero in the next step.
  if (unit == 0) return 0;
  // Rounds the shift towards zero to whole units, so packed samples are not split: with a unit of
  // 2, 5 becomes 4 and -5 becomes -4.
  shiftX = shiftX / unit * unit;
  StreamsRect box(shiftX, shiftY, srcWidth + shiftX, srcHeight + shiftY);
  // Clip leaves the visible part in `box`: a source 100 wide shifted by 30 into a target 110 wide
  // spans 30 to 110, so 80 pixels are copied.
  if (!box.Clip(StreamsRect(0, 0, dstWidth, dstHeight)) || box.QueryWidth() <= 0 || box.QueryHeight() <= 0) return 0;
  long long length = format.QueryBufferSize(static_cast<unsigned int>(box.QueryWidth()));
  // At most one offset is non-zero: a right shift skips bytes in the target row, a left shift
  // skips them in the source row.
  const long long dstOffset = shiftX > 0 ? format.QueryBufferSize(static_cast<unsigned int>(shiftX)) : 0;
  const long long srcOffset = shiftX < 0 ? format.QueryBufferSize(static_cast<unsigned int>(-shiftX)) : 0;
  // The row lengths are the last bound on the copy, so memcpy stays inside a row on both sides
  // even if the format's size for the width is larger.
  if (dstOffset + length > dstRowBytes) length = dstRowBytes - dstOffset;
  if (srcOffset + length > srcRowBytes) length = srcRowBytes - srcOffset;
  if (length <= 0) return 0;
  for (int j = 0; j < srcHeight; ++j) {
    const int i = shiftY + j;
    if (i < 0 || i >= dstHeight) continue;
    // When flipping, rows are read from the bottom up: with 480 rows, j = 0 reads row 479.
    const int row = flip ? srcHeight - 1 - j : j;
    std::memcpy(Bytes(dst) + static_cast<size_t>(i) * dstRowBytes + dstOffset,
                Bytes(src) + static_cast<size_t>(row) * srcRowBytes + srcOffset, static_cast<size_t>(length));
  }
  return 0;
}

// Turns the picture over in place. The four-channel mirror is tried for 32-bit single-sample
// formats; if it is not available or reports an error, FlipSlow does the work.
StreamsErr StreamsImageScale::Flip(void* data, int rowBytes, int width, int height, uint32_t fourcc) {
  if (!data || rowBytes <= 0 || width <= 0 || height <= 0) return 18;
  StreamsFourcc format(fourcc);
  if (m_binder && format.QueryBitsPerSample() == 32 && format.QueryMinSamples() == 1 &&
      m_binder->Mirror_8u_C4IR(Bytes(data), rowBytes, IppiSize{width, height}, ippAxsHorizontal) == 0)
    return 0;
  return FlipSlow(data, rowBytes, width, height, fourcc);
}

// Swaps row k with row height - 1 - k. With 5 rows, 0 and 4 change places, then 1 and 3, and row 2
// stays. Whole rows of rowBytes move, so the pixel format does not matter.
StreamsErr StreamsImageScale::FlipSlow(void* data, int rowBytes, int width, int height, uint32_t fourcc) {
  (void)width, (void)fourcc;
  std::vector<uint8_t> scratch;
  for (int k = 0; k < height / 2; ++k) {
    uint8_t* a = Bytes(data) + static_cast<size_t>(k) * rowBytes;
    uint8_t* b = Bytes(data) + static_cast<size_t>(height - 1 - k) * rowBytes;
    // The widest word that divides the row exactly is used, so no bytes are left over. Going
    // through memcpy puts no alignment demand on the rows.
    if (rowBytes % 8 == 0) {
      for (int i = 0; i < rowBytes; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8), std::memcpy(&y, b + i, 8);
        std::memcpy(a + i, &y, 8), std::memcpy(b + i, &x, 8);
      }
    } else if (rowBytes % 4 == 0) {
      for (int i = 0; i < rowBytes; i += 4) {
        uint32_t x, y;
        std::memcpy(&x, a + i, 4), std::memcpy(&y, b + i, 4);
        std::memcpy(a + i, &y, 4), std::memcpy(b + i, &x, 4);
      }
    } else {
      // The buffer holds one row and is allocated on the first pass only; later calls ask for the
      // same size.
      scratch.resize(static_cast<size_t>(rowBytes));
      std::memcpy(scratch.data(), a, rowBytes);
      std::memcpy(a, b, rowBytes);
      std::memcpy(b, scratch.data(), rowBytes);
    }
  }
  return 0;
}
