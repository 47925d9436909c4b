// Output timecode of each frame copy, timecode burn-in and the 3:2 pulldown
// cadence built from saved fields.
#include <algorithm>
#include <cstring>

#include "frameutils.h"
#include "videooutput.h"
#include "zkr4utils.h"

namespace QLW {
namespace VO {
namespace Brisa {

using QLW::Brisa::DecompressRecord;

// Works out the timecode of one frame copy and leaves it in record->rp188, where AddTimeCodeBurn
// picks it up for modes 1 and 2. The number is the record's start plus frame, or plus frame / 2
// when two output frames share one timecode. In that paired case the call for field 0 has to come
// before the call for the other field, because the active flags are carried over in members.
void VideoOutput::SetRP188TimeCode(DecompressRecord* record, unsigned long frame, unsigned long field, bool first,
                                   bool last) {
  const uint8_t source = muxer_->GetTimecodeSource(0);
  uint32_t start = 0, format = 0;
  bool preferMovie = false;
  muxer_->GetLatestTimecode(&start, &format, &preferMovie);
  // Without the movie preference the muxer's timecode replaces whatever the record held. With it,
  // a valid timecode in the record stays. A record without one takes the muxer's start and format,
  // but timecodeValid remains 0, so burn-in modes 1 and 2 fall back to kTCBurnBlank.
  if (!preferMovie) {
    record->timecodeFormat = format;
    record->timecodeStartFrames = start;
    record->timecodeValid = 1;
  } else if (!record->timecodeValid) {
    record->timecodeFormat = format;
    record->timecodeStartFrames = start;
  }
  uint32_t tcFormat = record->timecodeFormat;
  const int32_t vf = settings.videoFormat;
  bool pairs = false;
  if (vf == ZKR4_FORMAT_720p_5000 && tcFormat == 2) pairs = true;
  if (vf == ZKR4_FORMAT_720p_6000 && (tcFormat == 1 || tcFormat == 2)) pairs = true;
  if ((vf == ZKR4_FORMAT_720p_5994 || vf == ZKR4_FORMAT_720p_6000) && (tcFormat == 3 || tcFormat == 4)) pairs = true;
  // Only the local tcFormat changes; record->timecodeFormat, which the burn-in uses, keeps its
  // value.
  if (pairs && preferMovie) {
    if (tcFormat == 1) tcFormat = 3;
    else if (vf == ZKR4_FORMAT_720p_6000 && tcFormat == 2) tcFormat = 3;
  }
  // When paired, frames 6 and 7 both add 3 and differ by the field ID set below; unpaired they add
  // 6 and 7.
  const uint32_t count = uint32_t(pairs ? frame / 2 : frame);
  CRP188 tc(record->timecodeStartFrames + count, TimecodeFormat(tcFormat));
  tc.SetSource(source);
  if (pairs) {
    tc.SetVaricamRate(GetFrameRateFromScale(record->frameTime.scale, record->frameTime.duration,
                                            ZKR4FrameRate(settings.frameRate)));
    tc.SetFieldID(uint32_t(field));
    bool firstFlag = first;
    // Field 0 stores first and last for the pair. The other field ignores its own arguments and
    // repeats the stored ones, so both halves carry equal flags.
    if (field == 0) {
      varicamFirstActive_ = first;
      varicamLastActive_ = last;
    } else {
      firstFlag = varicamFirstActive_;
    }
    tc.SetVaricamFrameActive(firstFlag, 0);
    tc.SetVaricamFrameActive(varicamLastActive_, 1);
  }
  RP188_STRUCT reg{0, 0, 0};
  tc.GetRP188Reg(reg);
  std::memcpy(record->rp188, &reg, sizeof record->rp188);
}

// Modes other than 1 to 4, a null frame buffer, or a pixel format that InitBurnIn refuses end the
// call without any burn-in.
void VideoOutput::AddTimeCodeBurn(DecompressRecord* record) {
  if (record->frameBuffer == nullptr) return;
  const bool timed = record->timecodeValid && record->frameTime.scale != 0;
  TimecodeBurnMode kind;
  uint32_t count = 0x80000000u;
  RP188_STRUCT reg;
  std::memcpy(&reg, record->rp188, sizeof reg);
  switch (record->burnInMode) {
  case 1:
  case 2:
    kind = timed ? (record->burnInMode == 1 ? kTCBurnTimeCode : kTCBurnUserBits) : kTCBurnBlank;
    if (timed) rp188_.SetRP188(reg, TimecodeFormat(record->timecodeFormat));
    break;
  case 3: {
    // The index is time over duration, and one less in reverse: 3003 / 1001 gives 3 forward and 2
    // backward. A zero duration gives 0 instead of a division, and reverse play at time 0 is held
    // at 0 because the value is passed on as unsigned.
    int64_t n = record->frameTime.duration ? record->frameTime.value / record->frameTime.duration : 0;
    if (record->frameTime.rate < 0) --n;
    if (n < 0) n = 0;
    rp188_.SetRP188(uint32_t(n), TimecodeFormat(record->timecodeFormat));
    kind = kTCBurnFrameCount;
    break;
  }
  case 4: {
    // Mode 4 shows the raw time value instead of a frame index, and it alone replaces the initial
    // count handed to BurnTC.
    int64_t t = record->frameTime.value;
    if (record->frameTime.rate < 0) t -= record->frameTime.duration;
    rp188_.SetRP188(uint32_t(t), TimecodeFormat(record->timecodeFormat));
    kind = kTCBurnFrameCount;
    count = uint32_t(t);
    break;
  }
  default:
    return;
  }
  ZKR4FrameBufferFormat code;
  switch (record->frameBufferFormat) {
  case VyxFourCC("v210"): code = ZKR4FrameBufferFormat(0); break;
  case VyxFourCC("2vuy"): code = ZKR4FrameBufferFormat(1); break;
  case 32: case VyxFourCC("raw "): code = ZKR4FrameBufferFormat(6); break;
  case VyxFourCC("R10g"): case VyxFourCC("R10k"): code = ZKR4FrameBufferFormat(7); break;
  default: code = ZKR4FrameBufferFormat(26); break;
  }
  const SIZE size{int32_t(record->frameBufferWidth), int32_t(record->frameBufferHeight)};
  if (!rp188_.InitBurnIn(code, size, 0)) {
    Log(7, "WARNING: cannot do timecode burn with pixel format '%s'!\n", FourChars(record->frameBufferFormat).text);
    return;
  }
  rp188_.BurnTC(reinterpret_cast<char*>(record->frameBuffer), int32_t(record->frameBufferRowBytes), kind,
                int32_t(count), true);
}

// Turns four source pictures P, Q, R, S into five output frames by keeping pictures between calls,
// so the phases must arrive in order. Phase 1 passes P and phase 2 passes Q while saving it. Phase
// 3 shows R with one field of Q. Phase 4 shows S with one field of R, or R whole when cadence is
// 1. Phase 5 repeats S over whatever picture came in.
void VideoOutput::Do3_2Pulldown(DecompressRecord* record) {
  const bool device = record->frameBuffer != nullptr;
  const uint32_t bytes = device ? record->vancFrameSize : record->sourceSize;
  if (!pulldownFrameA_.UpdateBuffer(bytes) || !pulldownFrameB_.UpdateBuffer(bytes)) return;
  // The source memory is the codec's; the work is done on the device frame.
  uint8_t* frame = device ? record->frameBuffer : const_cast<uint8_t*>(record->sourceData);
  const uint32_t width = device ? record->frameBufferWidth : record->sourceWidth;
  const uint32_t height = device ? record->vancFrameHeight : record->sourceHeight;
  const uint32_t rowBytes = device ? record->frameBufferRowBytes : record->sourceRowBytes;
  if (frame == nullptr || bytes == 0) return;
  // The smaller of the buffer and its rows bounds each copy, so a frame with extra bytes after the
  // last row is not copied past its picture.
  const uint32_t size = std::min<uint32_t>(bytes, rowBytes * height);
  const bool secondField = height < 576;
  auto replaceField = [&](const FrameBuffer& from) {
    MoveField(from.buffer, width, height, rowBytes, frame, width, height, rowBytes, secondField, false, size, size);
  };
  const uint32_t cadence = muxer_->GetPulldownCadence();
  const uint32_t phase = record->pulldownPhase;
  if (cadence == 2) {
    Log(7, "Doing 2:2:2:4 pulldown processing: frame %d, cadence = %d\n", int(record->frameTime.value), int(phase));
    return;
  }
  Log(7, cadence == 1 ? "Doing 2:3:3:2 pulldown processing: frame %d, cadence = %d\n"
                      : "Doing 2:3:2:3 pulldown processing: frame %d, cadence = %d\n",
      int(record->frameTime.value), int(phase));
  switch (phase) {
  case 2:
    std::memcpy(pulldownFrameA_.buffer, frame, size);
    break;
  case 3:
    // Saved before the mixing, because phase 4 needs this picture with both of its own fields.
    std::memcpy(pulldownFrameB_.buffer, frame, size);
    replaceField(pulldownFrameA_);
    break;
  case 4:
    // Saved before the frame is overwritten, because phase 5 puts out this picture whole.
    std::memcpy(pulldownFrameA_.buffer, frame, size);
    if (cadence == 1) std::memcpy(frame, pulldownFrameB_.buffer, size);
    else replaceField(pulldownFrameB_);
    break;
  case 5:
    std::memcpy(frame, pulldownFrameA_.buffer, size);
    break;
  default:
    break;
  }
}

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW
