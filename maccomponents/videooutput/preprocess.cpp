// Whether a frame can go to the device as the codec left it, and the copy,
// conversion and placement into the output's own buffer when it cannot.
#include <cstring>

#include "frameutils.h"
#include "videooutput.h"

namespace QLW {
namespace VO {
namespace Brisa {

using QLW::Brisa::DecompressRecord;

namespace {
const uint32_t kV210 = VyxFourCC("v210"), k2vuy = VyxFourCC("2vuy"), kRaw = VyxFourCC("raw ");
// Just these four codes count as ProRes here. Another code, such as 'ap4h', falls to the
// unknown-format branch below and is not copied as compressed data by PreprocessFrame.
bool IsProResCode(uint32_t f) {
  return f == VyxFourCC("apch") || f == VyxFourCC("apcn") || f == VyxFourCC("apco") || f == VyxFourCC("apcs");
}
}  // namespace

// The answer builds up in need, and the order of the tests matters because two later steps clear
// it. A host conversion (only when the sizes differ) and ProRes output drop every reason found
// before them, while tests further down can still set it again. A frame that is not async, or is
// immediate, starts out as true.
bool VideoOutput::VideoOutNeedsPreprocessing(DecompressRecord* r) {
  bool need = !(r->isAsync && !r->isImmediate) || (r->geometry4K && r->echoWidth < 3840);
  const uint32_t f = r->sourceFormat;
  if (f == 32 || f == kRaw) {
    if (!muxer_->CanDoARGB()) need = true;
    else if (r->frameBufferFormat == k2vuy || r->frameBufferFormat == kV210) need = true;
  } else if (f == k2vuy || f == kV210 || IsProResCode(f)) {
  } else if (f == VyxFourCC("R10g") || f == VyxFourCC("R10k")) {
    // Keeps a reason found earlier: RGB10 support in the hardware does not clear it.
    need = need || !muxer_->CanDoRGB10();
  } else if (f == VyxFourCC("Qrez")) {
    if (!muxer_->CanDoQrezExpansion()) {
      Log(7, "VideoOut needs pre-processing: hardware can't support Qrez expansion\n");
      need = true;
    }
  } else {
    need = true;
    Log(4, "VideoOut needs pre-processing: Unknown source format '%s'\n", FourChars(f).text);
  }
  // The line shift is done by PreprocessFrame, so a 720x576 frame can't go straight out while it
  // is on.
  if (r->sourceWidth == 720 && r->sourceHeight == 576 && r->frameBufferWidth == 720 &&
      r->frameBufferHeight == 576 && dvLineShift)
    need = true;
  if (r->swapFieldOrder || r->redGeometry) need = true;
  if (r->sourceWidth != r->frameBufferWidth || r->sourceHeight != r->frameBufferHeight) {
    // A size difference is acceptable only when the device itself can expand the half-size source.
    if (r->halfSizeExpansion) {
      if (!muxer_->CanDoSourceGeometry()) need = true;
    } else {
      need = true;
    }
    if (r->hostConversion) need = false;
  }
  if (muxer_->IsBurnInEnabled(0) && r->burnInMode != 0) need = true;
  // Stands after the format, size and burn-in tests to override them, but before the VANC, row
  // byte and alignment tests, which still apply to ProRes output.
  if (r->proResOutput) need = false;
  if (r->vancFrame) need = true;
  // The device reads rows at its own stride, so a source with other padding has to be copied.
  // Half-size expansion through source geometry is exempt.
  if (r->sourceRowBytes != muxer_->GetHardwareRowBytes(f, r->sourceWidth, r->sourceHeight) &&
      !(r->halfSizeExpansion && muxer_->CanDoSourceGeometry()))
    need = true;
  // The low three address bits must be zero: an address ending in 0x10 passes, one ending in 0x14
  // leaves 4 and needs the copy.
  if ((reinterpret_cast<uintptr_t>(r->sourceData) & 7) != 0 && !muxer_->CanDoUnalignedSource()) {
    Log(7, "VideoOut needs pre-processing: src data 0x%08lx not on %d-byte boundary!\n",
        (unsigned long)(uintptr_t)r->sourceData, 8);
    need = true;
  }
  return need;
}

// Fills preprocessBuffer_ and points the record's frameBuffer at it. A null frameBuffer on return
// means failure: either the buffer could not be provided or the ProRes source did not fit. The
// buffer is a member shared by successive calls, so a later frame overwrites an earlier one.
void VideoOutput::PreprocessFrame(DecompressRecord* r) {
  const uint32_t total = r->ioChannelCount * r->vancFrameSize;
  if (!preprocessBuffer_.UpdateBuffer(total)) {
    r->frameBuffer = nullptr;
    return;
  }
  // The picture occupies the end of the VANC frame. With 5120-byte rows, 1112 lines in all and
  // 1080 of picture, the offset is 32 * 5120 = 163840 bytes. Without the flag the member keeps the
  // value it had.
  if (r->vancInFrameBuffer) activePictureOffset_ = r->vancFrameSize - r->frameBufferSize;
  r->frameBuffer = preprocessBuffer_.buffer;
  uint8_t* dst = preprocessBuffer_.buffer + activePictureOffset_;
  const uint32_t capacity = preprocessBuffer_.capacity - activePictureOffset_;

  if (r->proResOutput && IsProResCode(r->sourceFormat)) {
    // The copy may not run past the buffer: a larger source fails the frame.
    if (r->sourceSize > capacity || r->sourceData == nullptr) {
      Log(4, "VideoOutput: ProRes frame of %u bytes does not fit the %u byte buffer\n", unsigned(r->sourceSize),
          unsigned(capacity));
      r->frameBuffer = nullptr;
      r->result = codecSizeErr;
      return;
    }
    if (r->sourceSize > 0) std::memcpy(dst, r->sourceData, r->sourceSize);
    return;
  }
  const uint32_t rb = r->frameBufferRowBytes;
  // Blanks the lines ahead of the picture, from the start of the buffer, so that nothing from an
  // earlier frame stays in them.
  if (r->vancFrame)
    makeBlackFrame(r->frameBufferFormat, preprocessBuffer_.buffer, r->frameBufferWidth, rb,
                   r->vancFrameHeight - r->frameBufferHeight, 0);

  converter_.SetScalarComponent(keyDecompressor_, r->sourceFormat);
  converter_.SetSourceType(r->sourceFormat);
  converter_.SetSourceGamma(r->sourceGamma);
  converter_.SetMatrixType(r->sourceMatrix);
  converter_.SetDestinationType(r->frameBufferFormat);
  // Both sides get the source gamma, so no gamma change is requested.
  converter_.SetDestinationGamma(r->sourceGamma);
  converter_.SetRGB10Endian(int32_t(r->rgbEndian));
  converter_.SetAlphaComposite(r->modeIsYUV != 0);
  // Comes after all the setters, since the tables depend on the types, gamma and matrix chosen
  // above.
  converter_.LoadTables();

  const uint8_t* src = r->sourceData;
  const uint32_t sw = r->sourceWidth, sh = r->sourceHeight, srb = r->sourceRowBytes;
  const uint32_t dw = r->frameBufferWidth, dh = r->frameBufferHeight;
  const uint32_t df = r->frameBufferFormat;
  if (src == nullptr) return;

  // Field doubling: one source field into both output fields.
  const bool doubling = !r->isAsync && settings.IsInterlace() && muxer_->GetFrameOption();
  auto convert = [&](const uint8_t* s, uint32_t w, uint32_t h, uint32_t sRow, uint8_t* d, uint32_t outW,
                     uint32_t outH) {
    if (!doubling) {
      converter_.CConvertFrame(s, w, h, sRow, d, outW, outH, rb);
      return;
    }
    // Swapping the field order inverts the choice: with DominantField() at 0, the lower field is
    // taken only if swapFieldOrder is set.
    const bool lower = (r->swapFieldOrder != 0) != (settings.DominantField() != 0);
    const uint8_t* field = lower ? s + sRow : s;
    // Rows available in the chosen field: 486 lines give 243 either way, while 5 lines give 3
    // upper rows (0, 2, 4) but 2 lower ones (1, 3).
    const uint32_t fieldRows = lower ? (h - 1) / 2 + ((h - 1) % 2) : (h + 1) / 2;
    converter_.CConvertFrame(field, w, fieldRows, 2 * sRow, d, outW, outH / 2, 2 * rb);
    converter_.CConvertFrame(field, w, fieldRows, 2 * sRow, d + rb, outW, outH / 2, 2 * rb);
  };

  if (r->sourceFormat == VyxFourCC("Qrez") && df == k2vuy && !muxer_->CanDoQrezExpansion()) {
    // The quarter covers the top left only: the rest must not keep an older frame.
    makeBlackFrame(df, dst, dw, rb, dh, 0);
    MoveFrame(src, sw / 2, sh / 2, srb, dst, dw / 2, dh / 2, rb, k2vuy);
  } else if (sw == 640 && sh == 480 && dw == 720 && dh == 486) {
    makeBlackFrame(df, dst, dw, rb, dh, 0);
    // Byte offset of the left border. It is 40 pixels, (720 - 640) / 2, at 2, 8 or 4 bytes each.
    // v210 packs 6 pixels into 16 bytes, so the picture must start on a group: 7 groups are 42
    // pixels, or 112 bytes.
    const uint32_t x = df == kV210 ? 112 : df == k2vuy ? 80 : df == VyxFourCC("b64a") ? 320 : 160;
    // Moving by one line puts source row 0 on an odd output row instead of an even one, which
    // exchanges the fields.
    const uint32_t y = r->swapFieldOrder ? 3 : 4;
    convert(src, sw, sh, srb, dst + y * rb + x, sw, sh);
  } else if (sw == 720 && sh == 576 && dw == 720 && dh == 576 && dvLineShift) {
    // The picture moves up by n lines and the n lines freed at the bottom turn black. With n = 1,
    // source rows 1 to 575 land on 0 to 574.
    const uint32_t n = hostApp_ == VyxFourCC("KeyG") ? 2 : 1;
    convert(src + n * srb, sw, sh - n, srb, dst, dw, dh - n);
    makeBlackFrame(df, dst + (dh - n) * rb, dw, rb, n, 0);
  } else if (r->swapFieldOrder) {
    // Starting at source row 1 changes the parity of each row and so swaps the fields. One row
    // fewer is read, and the last output row is blacked.
    convert(src + srb, sw, sh - 1, srb, dst, dw, dh - 1);
    makeBlackFrame(df, dst + (dh - 1) * rb, dw, rb, 1, 0);
  } else if (r->redGeometry && (r->sourceFormat == df || (r->sourceFormat == kRaw && df == 32)) && sw <= dw &&
             sh <= dh) {
    // For half-size expansion the record itself is changed to the halved size and its row bytes,
    // for example 3840x2160 to 1920x1080, so it describes what is really in the buffer.
    uint32_t w = dw, h = dh, row = rb;
    if (r->halfSizeExpansion) {
      w = dw / 2;
      h = dh / 2;
      row = GetRowBytesForFormat(df, w, 0, 0, 32);
      r->frameBufferWidth = w;
      r->frameBufferHeight = h;
      r->frameBufferRowBytes = row;
    }
    if (df == kV210) MoveAndCenterFramev210(src, sw, sh, srb, dst, w, h, row);
    else MoveAndCenterFrame(src, sw, sh, srb, dst, w, h, row, df);
    // Returns ahead of the reset at the end, so halfSizeExpansion stays set together with the
    // halved size.
    return;
  } else if (r->geometry4K && r->echoWidth < 3840 && r->sourceFormat == df) {
    // A byte cut keeps the layout: another source format is converted below.
    CutAndMoveFrame(src, sw, sh, srb, dst, dw, dh, rb);
  } else {
    convert(src, sw, sh, srb, dst, dw, dh);
  }
  // These paths laid the picture out at the full output size, so no expansion may follow.
  r->halfSizeExpansion = 0;
}

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW
