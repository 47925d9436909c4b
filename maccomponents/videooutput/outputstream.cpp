// The output stream: Begin acquires and starts the muxer's stream with the
// pool of frame records, End stops it and frees the pool.
#include <unistd.h>

#include <cstring>

#include "videooutput.h"

namespace QLW {
namespace VO {
namespace Brisa {

namespace {
const int kPoolSize = 60;
}

void VideoOutput::Begin() {
  Log(7, "VideoOutput::Begin\n");
  // One begun output at a time: a second Begin would grow the pool and
  // register the callback twice.
  if (begun_) throw LWE::OSStatus{videoOutputInUseErr};
  flushing_ = 0;
  streamStarted_ = 0;
  sourceFrameCount_ = 0;
  outputFrameCount_ = 0;
  immediatePending_ = 0;
  frameSequence_ = 1;

  int32_t result = 0;
  const int16_t acquired = int16_t(muxer_->AcquireStream(0));
  if (acquired != 0) {
    Log(7, "VideoOutput::Begin: could not acquire stream %d\n", int(getpid()));
    result = videoOutputInUseErr;
  } else if ((result = QTVideoOutputBegin(delegate_)) == 0) {
    begun_ = 1;
    lock_.Lock();
    for (int i = 0; i < kPoolSize; ++i) {
      auto* record = new QLW::Brisa::DecompressRecord;
      std::memset(record, 0, sizeof *record);
      allRecords_.push_back(record);
      freeQ_.push_back(record);
    }
    lock_.Unlock();
    muxer_->SetFrameNotification(streamIndex_, FrameNotificationEntry, this);
    try {
      const int16_t started = int16_t(muxer_->StartStream(streamIndex_));
      if (started == 0) {
        streamStarted_ = 1;
        return;
      }
      result = started;
      Log(3, "VideoOut::Begin() failed - Muxer StartStream return error %d\n", int(result));
    } catch (...) {
      result = -36;
      Log(3, "VideoOut::Begin() failed - Muxer StartStream throws unknowns error %d\n", int(result));
    }
  }
  if (begun_ == 1) QTVideoOutputEnd(delegate_);
  if (acquired == 0 && begun_ == 0) muxer_->ReleaseAcquiredStream();
  throw LWE::OSStatus{result};
}

int32_t VideoOutput::End() {
  Log(7, "VideoOutput::End\n");
  if (!begun_) throw LWE::OSStatus{paramErr};
  if (streamIndex_ != 0) {
    if (streamStarted_) {
      muxer_->StopStream(streamIndex_);
      muxer_->ClearFrameNotification(streamIndex_);
      streamStarted_ = 0;
    }
    muxer_->ReleaseAcquiredStream();
  }
  lock_.Lock();
  // Skipped copies that queued frames still carry go with them.
  for (QLW::Brisa::DecompressRecord* r : pendingQ_) {
    for (uint32_t i = 0; i < r->skipCount && i < 2; ++i)
      if (r->skippedFrames[i] != nullptr && !r->skippedFrames[i]->completed) delete r->skippedFrames[i];
    r->skipCount = 0;
  }
  for (QLW::Brisa::DecompressRecord* r : allRecords_) delete r;
  allRecords_.clear();
  freeQ_.clear();
  pendingQ_.clear();
  immediateQ_.clear();
  hardwareQ_.clear();
  lock_.Unlock();
  const int32_t result = QTVideoOutputEnd(delegate_);
  begun_ = 0;
  timeCodeSet_ = 0;
  return result;
}

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW
