// Frame intake (BandDecompress and its queues) and the hand-over of queued
// records to the muxer's frames, with Busy and Flush.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frameutils.h"
#include "videooutput.h"
#include "zkr4prores.h"
#include "zkr4utils.h"
#include "zkr4utils_audio.h"

namespace QLW {
namespace VO {
namespace Brisa {

using QLW::Brisa::DecompressRecord;
using QLW::Mux::Brisa::FrameOut;

namespace {

const uint32_t kApch = VyxFourCC("apch"), kApcn = VyxFourCC("apcn"), kApco = VyxFourCC("apco"),
               kApcs = VyxFourCC("apcs");

// Sources with one of these four codes are passed on compressed and skip the row check in
// BandDecompress.
bool IsProResSource(uint32_t f) { return f == kApch || f == kApcn || f == kApco || f == kApcs; }

// The two ways through this code part here. Scheduled records go through pendingQ_ and complete
// when the device is done with the frame; all others go through immediateQ_ and complete as soon
// as they are copied into a frame.
bool IsScheduled(const DecompressRecord* r) { return r->isAsync && !r->isImmediate; }

void Complete(DecompressRecord* r) {
  if (r->completionCallback) r->completionCallback(r);
}

// Frame index of a record: display time over duration, one less backwards.
int64_t FrameIndex(const DecompressRecord* r) {
  // A zero duration counts as index 0 and a negative result is raised to 0. Value 5005 with
  // duration 1001 gives 5 forwards and 4 backwards.
  int64_t n = r->frameTime.duration != 0 ? r->frameTime.value / r->frameTime.duration : 0;
  if (r->frameTime.rate < 0) --n;
  return n < 0 ? 0 : n;
}

}  // namespace

// Tells how many output frames a source frame fills at the current play rate, a 16.16 number where
// 65536 is normal speed. Zero means the frame is to be skipped.
uint32_t VideoOutput::GetFrameRepeatCount(DecompressRecord* r) {
  const Fixed rate = r->frameTime.rate;
  const Fixed a = rate < 0 ? -rate : rate;
  if (rate == -65536 || rate == 0 || rate == 65536) return 1;
  if (a == 32768) return 2;
  // 21626 / 65536 is about 0.33, so third speed is treated as exactly three repeats.
  if (a == 21626) return 3;
  if (a == 16384) return 4;
  if (a == 8192) return 8;
  // f is the number of output frames per source frame. Source frame n covers the span from n*f up
  // to but not including (n+1)*f, and the result is how many whole numbers lie in it. At double
  // speed f is 0.5: frame 0 covers 0 to 0.5 and counts 1, frame 1 covers 0.5 to 1 and counts 0, so
  // every other frame is dropped.
  const double f = std::fabs(65536.0 / double(rate));
  const int64_t n = r->frameTime.duration != 0 ? (r->frameTime.value - r->runStartTime) / r->frameTime.duration : 0;
  const double x1 = double(n) * f, x2 = double(n + 1) * f;
  const int64_t lo = int64_t(std::floor(x1)), hi = int64_t(std::ceil(x2));
  if (hi <= lo) return 0;
  uint32_t count = 0;
  for (int64_t k = lo; k < hi; ++k)
    if (double(k) >= x1 && double(k) < x2) ++count;
  return count;
}

// Takes in one frame: refuses what the device cannot use, works out the output format, then queues
// copies of the record. An unscheduled frame is queued once and the call waits for it; a scheduled
// one is queued as often as its cadence needs and the call returns at once.
int32_t VideoOutput::BandDecompress(DecompressRecord* record) {
  if (muxer_->IsDeviceGone()) {
    Log(7, "VideoOutput::BandDecompress device unplugged\n");
    return -200;
  }
  if (muxer_->GetDeviceError() != 0) {
    Log(4, "VideoOutput::BandDecompress returning error\n");
    return paramErr;
  }
  // A private copy, so that the format changes made for this frame do not alter the settings of
  // the selected mode.
  QLW::Brisa::Settings local;
  muxer_->GetSettings(&local);

  const uint32_t w = record->sourceWidth, h = record->sourceHeight;
  const bool geo0 = local.frameGeometry == ZKR4_FG_1920x1080, geo1 = local.frameGeometry == ZKR4_FG_1280x720;
  // Matches pictures stored narrower than the raster: 1280x1080 on 1920x1080, 960x720 on 1280x720,
  // and the half-size versions of both.
  record->dvcProHDSqueeze = muxer_->CanDoDVCProHDSqueeze() &&
                            ((w == 1280 && h == 1080 && geo0) || (w == 960 && h == 720 && geo1) ||
                             (w == 640 && h == 540 && geo0) || (w == 480 && h == 360 && geo1));
  record->hdvSqueeze = muxer_->CanDoHDVSqueeze() && ((w == 1440 && h == 1080) || (w == 720 && h == 540)) && geo0;
  record->redGeometry = CZKR4_RED::IsREDGeometry(w, h);
  record->geometry4K = w == 3840 || w == 4096;
  unsigned long modeW = 0, modeH = 0;
  GetVideoOutDimensions(modeW, modeH);
  // True for a picture half the mode's size both ways, such as 960x540 on 1920x1080, and for the
  // half sizes of the squeezed formats, which do not meet that test because their width is already
  // reduced.
  record->halfSizeExpansion = muxer_->CanDoSourceGeometry() &&
                              ((w * 2 == modeW && h * 2 == modeH) || (w == 720 && h == 540 && geo0) ||
                               (w == 640 && h == 540 && geo0) || (w == 480 && h == 360 && geo1));
  if (record->halfSizeExpansion) Log(7, "QuarterSqueeze = true\n");
  // On the 1920x1080 and 1280x720 geometries an uncompressed picture qualifies too; CopyDrpToFrame
  // compresses it later.
  record->proResOutput = muxer_->CanDoProRes() && (geo0 || geo1 || IsProResSource(record->sourceFormat));
  record->qrezSource = record->sourceFormat == VyxFourCC("Qrez") && muxer_->CanDoQrezExpansion();

  // A ProRes frame goes to the device as it is, or not at all. Any other
  // picture has rows and holds every row it claims: the copies and the
  // conversions read them all.
  if (IsProResSource(record->sourceFormat)) {
    if (!record->proResOutput) {
      Log(4, "VideoOutput::BandDecompress ProRes frame on an output that takes none\n");
      return paramErr;
    }
  } else {
    const uint32_t minRow = GetRowBytesForFormat(record->sourceFormat, record->sourceWidth);
    const uint64_t lastRow = std::max(minRow, record->sourceRowBytes);
    // Height zero is ruled out before the size is computed, since height - 1 would wrap round. The
    // product is taken in 64 bits so that large values cannot overflow, and the last row must be
    // complete even if the stated row bytes are smaller. With 1440-byte rows and 486 lines the
    // frame needs 1440 * 485 + 1440 = 699840 bytes.
    if (record->sourceWidth == 0 || record->sourceHeight == 0 || record->sourceData == nullptr ||
        uint64_t(record->sourceRowBytes) * (record->sourceHeight - 1) + lastRow > record->sourceSize) {
      Log(4, "VideoOutput::BandDecompress '%s' %ux%u frame of %u bytes is short of its rows\n",
          FourChars(record->sourceFormat).text, unsigned(record->sourceWidth), unsigned(record->sourceHeight),
          unsigned(record->sourceSize));
      return codecSizeErr;
    }
  }

  // From here on the later tests overwrite the format chosen by earlier ones, so their order sets
  // the priority: squeeze, ProRes, Qrez, 10-bit RGB and last a source that is already ProRes.
  if (record->dvcProHDSqueeze) {
    local.videoOutFormat = ZKR4_FBF_8BIT_DVCPRO;
    Log(7, "VideoOutput::- DVCPro HD Frame -\n");
  }
  if (record->hdvSqueeze) {
    local.videoOutFormat = ZKR4_FBF_8BIT_HDV;
    Log(7, "VideoOutput::- HDV Frame -\n");
  }
  if (record->halfSizeExpansion) Log(7, "VideoOutput::- 1/4 RT Effects Frame -\n");
  if (record->proResOutput) {
    if (record->dvcProHDSqueeze) {
      local.videoOutFormat = ZKR4_FBF_PRORES_DVCPRO;
      Log(7, "VideoOutput::- ProRes on DVCProHD Squeeze Frame -\n");
    } else if (record->hdvSqueeze) {
      local.videoOutFormat = ZKR4_FBF_PRORES_HDV;
      Log(7, "VideoOutput::- ProRes on HDV Squeeze Frame -\n");
    } else {
      local.videoOutFormat = ZKR4_FBF_PRORES;
    }
  }
  if (record->qrezSource) {
    local.videoOutFormat = ZKR4_FBF_8BIT_QREZ;
    Log(7, "VideoOutput::- Qrez Frame -\n");
  }
  if ((record->sourceFormat == VyxFourCC("R10g") || record->sourceFormat == VyxFourCC("R10k")) &&
      muxer_->CanDoRGB10()) {
    local.videoOutFormat = ZKR4_FBF_10BIT_DPX;
    local.fourCC = record->sourceFormat;
    Log(7, "VideoOutput::- RGB10 Frame -\n");
  }
  // A ProRes source on a mode with another code must bring its own code along, because the frame
  // buffer format below is read from these settings.
  if (record->proResOutput && IsProResSource(record->sourceFormat) && !IsProResSource(local.fourCC)) {
    local.videoOutFormat = ZKR4_FBF_PRORES;
    local.fourCC = record->sourceFormat;
    Log(7, "VideoOutput::- ProRes Frame -\n");
  }
  if (record->redGeometry) Log(7, "VideoOutput::- Red format -\n");
  if (record->geometry4K) Log(7, "VideoOutput::- 4K geometry processing -\n");

  if (IsProgressivePicture(ZKR4VideoFormat(local.videoFormat))) record->swapFieldOrder = 0;
  record->burnInMode = muxer_->GetBurnInMode();
  record->frameBuffer = nullptr;
  // The buffer values are derived from the local settings, so they have to be read after the
  // format choices above.
  record->frameBufferWidth = local.GetFBWidth(false);
  record->frameBufferHeight = local.GetFBHeight(false);
  record->frameBufferFormat = local.GetFourCC(false);
  record->frameBufferRowBytes = local.GetFBRowBytes(false);
  record->frameBufferSize = local.GetFBFrameSize(false);
  record->ioChannelCount = local.GetIOChannelCount();
  // 2.2 in 16.16 fixed point.
  record->frameBufferGamma = 0x23333;
  if (muxer_->IsVancEnabled() && !record->dvcProHDSqueeze) {
    record->vancFrame = !record->hdvSqueeze;
    record->vancInFrameBuffer = record->vancFrame && !muxer_->CanDoProRes();
  } else {
    record->vancFrame = record->vancInFrameBuffer = 0;
  }
  record->vancFrameHeight = record->vancFrame ? local.GetExtFBHeight(false) : record->frameBufferHeight;
  record->vancFrameSize = record->vancFrame ? local.GetExtFBFrameSize(false) : record->frameBufferSize;
  // Sized with the VANC lines included, and before the record is queued, since the buffer is used
  // later when the record is copied into a frame.
  if (VideoOutNeedsPreprocessing(record)) preprocessBuffer_.UpdateBuffer(record->vancFrameSize);
  record->skippedFrames[0] = record->skippedFrames[1] = nullptr;
  record->skipCount = 0;

  const ZKR4FrameRate outRate = ZKR4FrameRate(settings.frameRate);
  const ZKR4FrameRate srcRate = GetFrameRateFromScale(record->frameTime.scale, record->frameTime.duration, outRate);
  // Pulldown turns four source frames into five output frames, for 23.98 to 29.97 and for 24 to
  // 30.
  pulldownActive_ = (outRate == ZKR4_FRAMERATE_2997 && srcRate == ZKR4_FRAMERATE_2398) ||
                    (outRate == ZKR4_FRAMERATE_3000 && srcRate == ZKR4_FRAMERATE_2400);
  const int64_t index = FrameIndex(record);
  const double outFps = GetFramesPerSecond(outRate), srcFps = GetFramesPerSecond(srcRate);
  // Converts the source index into an output index, rounded to the nearest: index 10 at 24 to 30
  // is 10 * 30 / 24 + 0.5 = 13. A zero source rate gives 0.
  const unsigned long asOutput = srcFps > 0 ? (unsigned long)(double(index) * outFps / srcFps + 0.5) : 0;

  if (!IsScheduled(record)) {
    Log(7, "VideoOutput::BandDecompress(%s) - sync\n", FourChars(GetModeFourCC()).text);
    // Resetting the counters makes the next scheduled run take its output position from its first
    // frame again.
    sourceFrameCount_ = 1;
    outputFrameCount_ = 0;
    record->firstCopy = 1;
    SetRP188TimeCode(record, asOutput, 0, true, GetVaricamRepeatCount(srcRate, outRate, uint32_t(index)) < 2);
    muxer_->ServiceStream(streamIndex_, 0);
    DecompressRecord* slot = nullptr;
    // TickCount runs at about 60 ticks a second, so this waits up to a second for a free slot. The
    // lock is released between tries, otherwise FrameNew could not put a slot back.
    const uint32_t until = TickCount() + 60;
    for (;;) {
      lock_.Lock();
      if (!freeQ_.empty()) {
        slot = freeQ_.front();
        freeQ_.pop_front();
      }
      lock_.Unlock();
      if (slot != nullptr || TickCount() >= until) break;
      VyxSleepMicroseconds(1000);
    }
    if (slot == nullptr) {
      // Dropped: completed as cancelled so the codec does not wait for it.
      Log(3, "- Timed out waiting for drp's in VideoOut::BandDecomp() -\n");
      record->cancelled = 1;
      Complete(record);
      return 0;
    }
    // The queues hold pooled copies, so the later steps and the completion callback work on the
    // copy and not on the caller's record.
    std::memcpy(slot, record, sizeof *record);
    lock_.Lock();
    immediateQ_.push_back(slot);
    if (!record->isImmediate) ++immediatePending_;
    lock_.Unlock();
    muxer_->NotifyFramePending();
    // Waits up to about three seconds for FrameNew to count the frame off; a timeout still returns
    // 0.
    const uint32_t deadline = TickCount() + 180;
    while (immediatePending_ != 0 && !muxer_->IsDeviceGone() && TickCount() < deadline) VyxSleepMicroseconds(125);
    return 0;
  }

  lastTimeScale_ = record->frameTime.scale;
  // The first scheduled frame of a run sets the output position from its display time. With
  // pulldown the count starts from zero instead.
  if (outputFrameCount_ == 0 && !pulldownActive_) outputFrameCount_ = int32_t(asOutput);
  Log(7, "%d> VideoOutput::BandDecompress - async: time scale = %d sched time = %d\n",
      int(GetTimeBaseTime(timeBase_, record->frameTime.scale, nullptr)), int(record->frameTime.scale),
      int(record->frameTime.value));
  uint32_t r = GetVaricamRepeatCount(srcRate, outRate, uint32_t(sourceFrameCount_));
  if (pulldownActive_) {
    // The phase cycles from 1 to 4, and the fourth frame gets one slot more. With a base count of
    // one the slots are 1, 1, 1, 2, which makes five out of four.
    const uint32_t phase = uint32_t(sourceFrameCount_ % 4) + 1;
    record->pulldownPhase = phase;
    if (r == 0) r = 1 + (phase == 4 ? 1 : 0);
    else if (phase == 4) r += 1;
  } else if (r == 0) {
    r = 1;
    outputFrameCount_ = int32_t(index);
  }
  // This count reflects play speed and travels with the frame to the device; r above is the number
  // of slots the cadence takes.
  record->repeatCount = GetFrameRepeatCount(record);
  lock_.Lock();
  if (record->repeatCount == 0) {
    // A record can carry two skipped frames, so a third in a row is shown instead of skipped.
    if (skippedQ_.size() >= 2) {
      record->repeatCount = 1;
      Log(3, "Error: we've skipped too many contiguous frames. Marking frame %d as non-skip.\n",
          int(record->frameTime.value));
    } else {
      // A skipped frame takes no slot. The copy waits in skippedQ_ until the next queued frame
      // adopts it and completes it together with its own record.
      auto* copy = new DecompressRecord;
      std::memcpy(copy, record, sizeof *copy);
      skippedQ_.push_back(copy);
      lock_.Unlock();
      return 0;
    }
  }
  // The skipped copies taken here go back when the frame is refused.
  std::list<DecompressRecord*> taken;
  while (!skippedQ_.empty()) {
    DecompressRecord* s = skippedQ_.front();
    skippedQ_.pop_front();
    if (taken.size() < 2) {
      taken.push_back(s);
    } else {
      Log(7, "Warning: too many contiguous skipped frames!!\n");
      delete s;
    }
  }
  record->skipCount = uint32_t(taken.size());
  int k = 0;
  for (DecompressRecord* s : taken) record->skippedFrames[k++] = s;
  // The slots are counted before any is taken, so a frame is queued in full or refused. On refusal
  // the skipped copies return to the front of their queue and the record completes with the error
  // that is also returned.
  if (freeQ_.size() < r) {
    skippedQ_.splice(skippedQ_.begin(), taken);
    record->skippedFrames[0] = record->skippedFrames[1] = nullptr;
    record->skipCount = 0;
    record->result = -8975;
    Complete(record);
    lock_.Unlock();
    return -8975;
  }
  // Just the first of the copies carries this mark, so a repeated frame calls its completion
  // callback once.
  record->firstCopy = 1;
  for (uint32_t i = 0; i < r; ++i) {
    SetRP188TimeCode(record, uint32_t(outputFrameCount_), uint32_t(outputFrameCount_ % 2), i == 0, i + 1 == r);
    // The extra copy of a phase 4 frame gets phase 5, which lets Do3_2Pulldown tell the two apart.
    if (pulldownActive_ && i > 0 && record->pulldownPhase >= 4) record->pulldownPhase = 4 + i;
    DecompressRecord* slot = freeQ_.front();
    freeQ_.pop_front();
    std::memcpy(slot, record, sizeof *record);
    pendingQ_.push_back(slot);
    record->firstCopy = 0;
    ++outputFrameCount_;
  }
  ++sourceFrameCount_;
  muxer_->NotifyFramePending();
  lock_.Unlock();
  return 0;
}

// --- Hand-over ---------------------------------------------------------------------------

int32_t VideoOutput::FrameNotificationEntry(void* refcon, uint32_t event, void* frame) {
  // The refcon given at registration must be the VideoOutput object itself.
  return static_cast<VideoOutput*>(refcon)->FrameNotification(event, frame);
}

// Event 2 asks for a frame to be filled and event 3 reports one as done; other events are ignored.
int32_t VideoOutput::FrameNotification(uint32_t event, void* frame) {
  if (event == 2) return FrameNew(static_cast<FrameOut*>(frame));
  if (event == 3) return FrameComplete(static_cast<FrameOut*>(frame));
  return 0;
}

// Picks the record for the next frame, scheduled ones first, and moves it to hardwareQ_. Null
// means there is nothing to send, and frame->state is then 1 if a scheduled record was held back
// as too early.
DecompressRecord* VideoOutput::GetNextDrp(FrameOut* frame) {
  if (flushing_) return nullptr;
  frame->state = 0;
  lock_.Lock();
  const bool pending = !pendingQ_.empty();
  lock_.Unlock();
  if (pending) {
    bool wait;
    // A running stream holds records back just until it has started; without a running stream only
    // one host has its frames checked for being early.
    if (muxer_->IsStreamRunning(0))
      wait = !muxer_->IsStreamStarted(0) && ScheduledFrameIsTooEarly();
    else
      wait = hostApp_ == VyxFourCC("KeyG") && ScheduledFCPFrameIsTooEarly();
    if (wait) {
      frame->state = 1;
    } else {
      lock_.Lock();
      DecompressRecord* r = nullptr;
      // The queue is tested again because the lock was released while the timing was checked, and
      // Flush may have emptied it meanwhile.
      if (!pendingQ_.empty()) {
        r = pendingQ_.front();
        pendingQ_.pop_front();
        hardwareQ_.push_back(r);
      }
      lock_.Unlock();
      if (r != nullptr) {
        if (IsScheduled(r)) {
          if (!firstFrameSent_) Log(7, "VideoOut 1st playback frame\n");
          firstFrameSent_ = 1;
        }
        return r;
      }
    }
  }
  lock_.Lock();
  DecompressRecord* r = nullptr;
  if (!immediateQ_.empty()) {
    r = immediateQ_.front();
    immediateQ_.pop_front();
    hardwareQ_.push_back(r);
  }
  lock_.Unlock();
  if (r != nullptr) firstFrameSent_ = 0;
  return r;
}

// Fills a frame the muxer asks for and hands it back in every case. With no record the picture
// pointers are cleared, so the old copy in the user record is not shown as new.
int32_t VideoOutput::FrameNew(FrameOut* frame) {
  DecompressRecord* record = GetNextDrp(frame);
  if (record == nullptr) {
    auto* user = reinterpret_cast<DecompressRecord*>(frame->GetUserRecord());
    user->sourceData = nullptr;
    user->frameBuffer = nullptr;
    return muxer_->ReturnFrame(frame);
  }
  CopyDrpToFrame(record, frame);
  // A frame that failed (compression, or a ProRes frame too large) goes back
  // empty, so the device repeats its picture; its record completes once.
  const bool failed = record->result != 0;
  if (failed) {
    frame->state = 0;
    auto* user = reinterpret_cast<DecompressRecord*>(frame->GetUserRecord());
    user->sourceData = nullptr;
    user->frameBuffer = nullptr;
    // The failed frame goes back in state 0, which FrameComplete ignores, so a scheduled record
    // has to be completed here or its callback would not run.
    if (IsScheduled(record) && record->firstCopy) {
      CompleteDrpSkippedFrames(record, false);
      Complete(record);
    }
  } else {
    // Pairs with the decrement in FrameComplete. Failed and empty frames are not counted, and
    // Flush waits for this number to fall to zero.
    AtomicIncrement(&pendingMuxerFrame_, 1, 0);
  }
  if (!IsScheduled(record)) {
    Complete(record);
    // Lets the waiting BandDecompress call return.
    if (!record->isAsync) --immediatePending_;
  }
  if (!record->completed) {
    record->completed = 1;
    lock_.Lock();
    // Flush may already have cleared the queue, so it can be empty here. The slot can return to
    // the free list at once because the frame holds its own copy of the record.
    if (!hardwareQ_.empty()) {
      if (hardwareQ_.front() != record)
        Log(7, "VideoOut error: async hardwareQ_.front() != nextdrp %lx != %lx\n",
            (unsigned long)(uintptr_t)hardwareQ_.front(), (unsigned long)(uintptr_t)record);
      hardwareQ_.pop_front();
    }
    freeQ_.push_back(record);
    lock_.Unlock();
  }
  return muxer_->ReturnFrame(frame);
}

// Turns a record into frame contents. The order matters: drawing steps need the uncompressed
// picture, compression comes after them, and the record is copied into the frame last.
void VideoOutput::CopyDrpToFrame(DecompressRecord* record, FrameOut* frame) {
  frame->SetTime(TimeRecord{record->frameTime.value, record->frameTime.scale, record->frameTime.base});
  frame->sequence = frameSequence_++;
  if (VideoOutNeedsPreprocessing(record)) PreprocessFrame(record);
  else record->frameBuffer = nullptr;
  if (muxer_->IsBurnInEnabled(0) && record->burnInMode != 0) AddTimeCodeBurn(record);
  if (record->pulldownPhase != 0) Do3_2Pulldown(record);
  // Runs before the captions are looked at, as the callback is given them and may fill them in.
  if (captionCallback_ != nullptr) {
    auto callback = reinterpret_cast<void (*)(DecompressRecord*, QLW::Brisa::CCParams*, void*)>(captionCallback_);
    callback(record, record->Captions(), captionRefcon_);
  }
  QLW::Brisa::CCParams* cc = record->Captions();
  const bool embed = record->vancInFrameBuffer && record->ancData != nullptr;
  if (cc->valid) {
    // 'c608' captions need a 720x486 buffer and 'c708' captions need VANC lines in the buffer. If
    // neither fits, ancillary data supplied with the record is embedded instead.
    if (cc->dataType == VyxFourCC("c608") && record->frameBufferWidth == 720 && record->frameBufferHeight == 486)
      Add608ClosedCaptioning(record);
    else if (cc->dataType == VyxFourCC("c708") && record->vancInFrameBuffer)
      Add708ClosedCaptioning(record);
    else if (embed)
      EmbedCompressedAncData(record);
  } else if (embed) {
    EmbedCompressedAncData(record);
  }
  if (record->proResOutput && record->result == 0) {
    if (!IsProResSource(record->sourceFormat)) CompressToProRes(record);
    // The result is read again because compression may just have failed.
    if (record->result == 0 && record->proResOutput && cc->valid && record->vancFrame &&
        cc->dataType == VyxFourCC("c708"))
      AddCCTrackDataToProRes(record);
  }
  uint32_t* info = frame->GetInfo();
  info[1] = record->frameBufferFormat;
  // FrameComplete acts on states 2 and 3 alone, so this marks the frame as carrying a record.
  frame->state = IsScheduled(record) ? 3 : 2;
  info[10] = record->repeatCount;
  frame->flags[0] = record->dvcProHDSqueeze ? 1 : 0;
  frame->flags[1] = record->qrezSource ? 1 : 0;
  frame->flags[2] = record->hdvSqueeze ? 1 : 0;
  frame->flags[3] = record->halfSizeExpansion ? 1 : 0;
  frame->flags[4] = record->proResOutput ? 1 : 0;
  // Must stay last: FrameComplete works from this copy, while the slot itself may already hold
  // another frame.
  std::memcpy(frame->GetUserRecord(), record, sizeof *record);
}

int32_t VideoOutput::FrameComplete(FrameOut* frame) {
  // Only a frame that carried a record of its own completes it: one handed
  // back empty or held keeps an old copy in its user record.
  if (frame->state != 2 && frame->state != 3) {
    frame->state = 0;
    return muxer_->ReturnFrame(frame);
  }
  auto* rec = reinterpret_cast<DecompressRecord*>(frame->GetUserRecord());
  if (rec->result == 0 && !rec->cancelled && rec->repeatCount != 0) {
    int64_t t = rec->frameTime.value;
    // Played backwards, a frame is left at its start time, so the time moves back by one duration.
    if (rec->frameTime.rate < 0) t -= rec->frameTime.duration;
    lastFrameTime_ = int32_t(t);
    lastFrameScale_ = rec->frameTime.scale;
    lastFrameSynchronous_ = !IsScheduled(rec);
    // The latency is the current clock time minus the frame's time, taken on the first phase of a
    // pulldown group or on frames without pulldown.
    if ((rec->pulldownPhase == 0 || rec->pulldownPhase == 1) && lastTimeScale_ && timeBase_ && frameTimeRequested_)
      frameLatency_ = int32_t(GetTimeBaseTime(timeBase_, lastTimeScale_, nullptr) - lastFrameTime_);
  }
  // Skipped frames complete before the frame that followed them, which keeps the callbacks in
  // display order.
  if (rec->firstCopy && IsScheduled(rec)) {
    CompleteDrpSkippedFrames(rec, rec->cancelled);
    Complete(rec);
  }
  AtomicIncrement(&pendingMuxerFrame_, -1, 1);
  frame->state = 0;
  return muxer_->ReturnFrame(frame);
}

// Completes the skipped frames a record has adopted and frees them. The count is held to the two
// entries the array has. Each copy is deleted right after its callback, so the callback must not
// keep the pointer.
int32_t VideoOutput::CompleteDrpSkippedFrames(DecompressRecord* record, bool cancelled) {
  uint32_t n = record->skipCount;
  if (n >= 3) {
    Log(3, "Warning: drp->skipCount %d is larger than maximum!\n", int(n));
    n = 2;
  }
  for (uint32_t i = 0; i < n; ++i) {
    DecompressRecord* s = record->skippedFrames[i];
    if (s == nullptr || s->completed) continue;
    s->completed = 1;
    s->cancelled = cancelled ? 1 : 0;
    Complete(s);
    delete s;
  }
  return 0;
}

// Skipped frames do not count as work, and a device that is gone is not busy whatever the queues
// hold.
bool VideoOutput::Busy() {
  lock_.Lock();
  const size_t n = hardwareQ_.size() + pendingQ_.size() + immediateQ_.size();
  lock_.Unlock();
  return n > 0 && !muxer_->IsDeviceGone();
}

// Empties the queues in stages: lets due frames go out, stops the hand-over, waits for frames
// under way, then completes the rest as cancelled. Each wait ends after about a second, so a stuck
// device cannot block it for good.
int32_t VideoOutput::Flush() {
  int64_t now = 0;
  if (timeBase_ && lastTimeScale_) now = GetTimeBaseTime(timeBase_, lastTimeScale_, nullptr);
  // Also answers true when the front record is not due. With the clock at 500 in forward play, a
  // front record at 600 ends the wait.
  auto pendingEmpty = [&]() {
    lock_.Lock();
    const bool empty = pendingQ_.empty();
    bool stop = empty;
    if (!empty) {
      const DecompressRecord* r = pendingQ_.front();
      stop = (r->frameTime.value > now && r->frameTime.rate >= 0) || r->frameTime.value < now;
    }
    lock_.Unlock();
    return stop;
  };
  lock_.Lock();
  const bool anyPending = !pendingQ_.empty();
  lock_.Unlock();
  if (anyPending && timeBase_ && lastTimeScale_) {
    Log(7, "   waiting for last frames to be sent to hardware...\n");
    const uint32_t until = TickCount() + 60;
    bool done = pendingEmpty();
    while (!done && TickCount() < until) {
      VyxSleepMicroseconds(1000);
      done = pendingEmpty();
    }
    if (!done) {
      lock_.Lock();
      const int n = int(pendingQ_.size());
      lock_.Unlock();
      Log(4, "Error: timeout in Flush!! waiting for pendingQ_ to empty (%d) \n", n);
    }
  }
  // From here GetNextDrp hands out nothing more, so hardwareQ_ can drain as running FrameNew calls
  // finish.
  flushing_ = 1;
  if (!muxer_->IsDeviceGone()) {
    const uint32_t until = TickCount() + 60;
    for (;;) {
      lock_.Lock();
      const int n = int(hardwareQ_.size());
      lock_.Unlock();
      if (n == 0 || muxer_->IsDeviceGone()) break;
      if (TickCount() >= until) {
        Log(4, "Error: timeout in Flush!! waiting for hardwareQ_ to empty (%d) \n", n);
        break;
      }
      Log(7, "   flush() waiting for hardwareQ_ to flush %d frames\n", n);
      VyxSleepMicroseconds(1000);
    }
  }
  lock_.Lock();
  // Drops the pointers only; a FrameNew call still running returns its own slot.
  hardwareQ_.clear();
  lock_.Unlock();
  Log(7, "   flush() hardwareQ_ flush complete\n");
  DecompressRecord status;
  muxer_->GetStreamStatus(&status, 0);
  if (__atomic_load_n(&pendingMuxerFrame_, __ATOMIC_SEQ_CST) > 0) {
    Log(7, "   flush() waiting for %d Muxer frames...\n", int(pendingMuxerFrame_));
    const uint32_t until = TickCount() + 60;
    while (__atomic_load_n(&pendingMuxerFrame_, __ATOMIC_SEQ_CST) > 0 && TickCount() < until)
      VyxSleepMicroseconds(1000);
    if (__atomic_load_n(&pendingMuxerFrame_, __ATOMIC_SEQ_CST) > 0)
      Log(4, "Error: timeout in Flush!! pendingMuxerFrame_ = %d \n", int(pendingMuxerFrame_));
  }
  lock_.Lock();
  std::list<DecompressRecord*> pending, immediate, skipped;
  // The lists are taken over under the lock and completed after it is released, so the callbacks
  // run without the lock held.
  pending.swap(pendingQ_);
  immediate.swap(immediateQ_);
  skipped.swap(skippedQ_);
  for (DecompressRecord* r : pending) freeQ_.push_back(r);
  for (DecompressRecord* r : immediate) freeQ_.push_back(r);
  lock_.Unlock();
  for (DecompressRecord* r : pending) {
    // Records already completed are passed over, so their callback does not run again from here.
    if (r->completed) continue;
    CompleteDrpSkippedFrames(r, true);
    r->completed = 1;
    r->cancelled = 1;
    Complete(r);
  }
  Log(7, "   flush() pendingQ_ flush complete\n");
  for (DecompressRecord* r : immediate) {
    r->cancelled = 1;
    Complete(r);
    // Releases a BandDecompress call still waiting for this frame.
    if (!r->isAsync) --immediatePending_;
  }
  for (DecompressRecord* s : skipped) {
    Log(7, "Completing skipped frame %d\n", int(s->frameTime.value));
    s->cancelled = 1;
    Complete(s);
    // These are heap copies made in BandDecompress, not pool slots, so they are deleted and not
    // put in freeQ_.
    delete s;
  }
  const int32_t result = muxer_->ServiceStream(streamIndex_, 0);
  firstFrameSent_ = 0;
  // Cleared at the very end, which lets GetNextDrp hand out records again.
  flushing_ = 0;
  return result;
}

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW
