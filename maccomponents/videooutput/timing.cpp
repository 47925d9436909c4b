// Holding back the first scheduled frame of a run, the edit-to-tape start
// frame, and the frame time reported to clients.
#include "videooutput.h"
#include "zkr4utils.h"

namespace QLW {
namespace VO {
namespace Brisa {

using QLW::Brisa::DecompressRecord;

// Tells whether the front pending frame lies at least two frame durations ahead of its time base,
// in which case it should be held back. Once a first frame has been sent, or while there is no
// time base or nothing pending, the answer is false.
bool VideoOutput::ScheduledFrameIsTooEarly() {
  if (timeBase_ == nullptr || firstFrameSent_) return false;
  Fixed rate = 0;
  int32_t flags = 0;
  TimeRecord clock{0, 0, timeBase_};
  GetTimeBaseRateChangeStatus(timeBase_, 0, &rate, &flags, &clock);
  // The timing fields are copied while the lock is held, so the arithmetic below can run without
  // it; after the unlock r serves only as a null test.
  lock_.Lock();
  DecompressRecord* r = pendingQ_.empty() ? nullptr : pendingQ_.front();
  const int64_t display = r ? r->frameTime.value : 0;
  const int32_t duration = r ? r->frameTime.duration : 0;
  const TimeScale scale = r ? r->frameTime.scale : 0;
  const TimeBase base = r ? r->frameTime.base : nullptr;
  lock_.Unlock();
  if (r == nullptr) return false;
  // The clock value is brought to the frame's scale first, since it is added to or subtracted from
  // a time read in that scale.
  ConvertTimeScale(&clock, scale);
  int64_t now = GetTimeBaseTime(base, scale, nullptr);
  if (rate > 0 && (flags & timeBaseBeforeStartTime)) now += clock.value;
  if (rate < 0 && (flags & timeBaseAfterStopTime)) now -= clock.value;
  // With a duration of 1001 the margin is 2002: a frame due at 5005 is too early at 3003 but not
  // at 3004. A duration of zero or less counts as 100. In reverse the difference is taken the
  // other way round, because times run downwards.
  const int64_t margin = 2 * int64_t(duration > 0 ? duration : 100);
  return rate >= 0 ? display - now >= margin : now - display >= margin;
}

// Holds the marked first frame of an edit-to-tape run until the muxer reaches a target frame
// number. That target is worked out once and cached in the record, with 0 meaning not yet known.
// Each return after the runStartMarked test calls EndScheduleCheck first, and a new exit there has
// to do the same.
bool VideoOutput::ScheduledFCPFrameIsTooEarly() {
  if (timeBase_ == nullptr || firstFrameSent_ || flushing_) return false;
  lock_.Lock();
  DecompressRecord* r = pendingQ_.empty() ? nullptr : pendingQ_.front();
  lock_.Unlock();
  if (r == nullptr || !r->runStartMarked) return false;
  if (r->editToTapeWaitTime == 0) {
    unsigned long wait = 0;
    GetFCPEditToTapeStartTime(r, &wait);
    r->editToTapeWaitTime = uint32_t(wait);
    // No target could be worked out, for instance because playback has not started, so the frame
    // is held and the next call tries again.
    if (r->editToTapeWaitTime == 0) {
      Log(7, "ScheduledFCPFrameIsTooEarly() - couldn't calculate HW start time, returning TRUE\n");
      muxer_->EndScheduleCheck();
      return true;
    }
  }
  const int64_t now = muxer_->GetTime(nullptr, false);
  if (now == 0) {
    muxer_->EndScheduleCheck();
    return false;
  }
  // Muxer time is in thousandths of a frame, so the division gives whole frames. For target 100, a
  // time of 95000 leaves 5 and holds the frame, while 100500 leaves 0 and releases it. The
  // subtraction is unsigned: at 101000 it wraps to a huge number, which the limit of 11 below also
  // turns into a release.
  const uint32_t wait = uint32_t(r->editToTapeWaitTime - uint32_t(now / 1000));
  bool result;
  if (wait != 0) {
    Log(7, "ScheduledFCPFrameIsTooEarly() - currTime = %5.2f, waitTime = %d.00, returning TRUE\n", now / 1000.0,
        int(r->editToTapeWaitTime));
    result = true;
  } else {
    Log(7, "ScheduledFCPFrameIsTooEarly() - currTime = %5.2f, waitTime = %d.00, returning FALSE\n", now / 1000.0,
        int(now / 1000));
    result = false;
  }
  if (wait >= 11) {
    Log(7, "- ScheduledFCPFrameIsTooEarly() - WARNING: wait count %d is too high!!\n", int(wait));
    result = false;
  }
  muxer_->EndScheduleCheck();
  return result;
}

// Finds the muxer frame at which the record should go on air, by locating QuickTime time zero on
// the muxer's clock and adding the record's time to it. With no time base and a zero scale it
// still stores the current muxer frame while returning false; the caller looks at the stored
// value, not at the result.
bool VideoOutput::GetFCPEditToTapeStartTime(DecompressRecord* r, unsigned long* waitTime) {
  const TimeBase base = r->frameTime.base;
  const TimeScale scale = r->frameTime.scale;
  if (base == nullptr && scale == 0 && waitTime) *waitTime = (unsigned long)(muxer_->GetTime(nullptr, false) / 1000);
  if (base == nullptr || GetTimeBaseRate(base) == 0) {
    Log(7, "- GetFCPEditToTapeStartTime(): can't calculate time - waiting for playback to start! -\n");
    return false;
  }
  const int64_t qtNow = GetTimeBaseTime(base, scale, nullptr);
  Log(1, "GetFCPEditToTapeStartTime(): current QT time        = %lld\n", (long long)qtNow);
  TimeRecord muxRecord{0, 0, nullptr};
  const int64_t muxNow = muxer_->GetTime(&muxRecord, false);
  Log(1, "GetFCPEditToTapeStartTime(): current Muxer time     = %lld.%03d\n", (long long)(muxNow / 1000),
      int(muxNow % 1000));
  RP188_STRUCT editStart{0, 0, 0};
  muxer_->GetEditStartTime(&editStart);
  // Muxer time (thousandths of a frame) in the QuickTime scale and back.
  const double fps = GetFramesPerSecond(ZKR4FrameRate(settings.frameRate));
  // At 25 frames per second and scale 600, muxer time 100000 becomes 2400. If QuickTime time is
  // 240, the difference of 2160 converts back to 90000, so QuickTime zero lies at muxer frame 90.
  // A record at 480 is then on air at 20000 + 90000 = 110000.
  auto toQT = [&](int64_t mux) { return fps > 0 ? int64_t(double(mux) / 1000.0 / fps * scale) : 0; };
  auto toMux = [&](int64_t qt) { return scale ? int64_t(double(qt) * fps * 1000.0 / scale) : 0; };
  const int64_t converted = toQT(muxNow);
  Log(1, "GetFCPEditToTapeStartTime(): converted Muxer time   = %lld\n", (long long)converted);
  const int64_t atZero = toMux(converted - qtNow);
  Log(1, "GetFCPEditToTapeStartTime(): Muxer time at QT Zero  = %lld.%03d\n", (long long)(atZero / 1000),
      int(atZero % 1000));
  int64_t pollTime = 0;
  uint32_t tc = 0;
  muxer_->GetLastSerialTimecode(&pollTime, &tc);
  Log(1, "  Last Serial Timecode Rx was %02x:%02x:%02x:%02x,  polled at %d.%03d\n", (tc >> 24) & 0xFF,
      (tc >> 16) & 0xFF, (tc >> 8) & 0xFF, tc & 0xFF, int(pollTime / 1000), int(pollTime % 1000));
  const int64_t delta = atZero - pollTime;
  Log(1, "  delta from tc polled to QT start: %d.%03d\n", int(delta / 1000), int(delta % 1000));
  // This timecode goes only to the log; the wait time does not depend on it.
  CRP188 start(editStart, TimecodeFormat(3));
  start.SubtractFrames(uint32_t((muxNow - atZero) / 1000));
  Log(1, "GetFCPEditToTapeStartTime(): RP188 TC at QT Zero    = %s\n", start.GetRP188CString());
  Log(1, "GetFCPEditToTapeStartTime(): on-air QT time         = %lld\n", (long long)r->frameTime.value);
  const int64_t onAir = toMux(r->frameTime.value) + atZero;
  Log(1, "GetFCPEditToTapeStartTime(): Muxer time for on-air  = %lld.%03d\n", (long long)(onAir / 1000),
      int(onAir % 1000));
  // Moves the target back by less than half a frame, so that a time slightly past a frame boundary
  // does not round up to the following frame: 110300 less 400 is 109900, which rounds up to 110
  // instead of 111.
  int64_t fudge = 0;
  if (settings.frameRate >= ZKR4_FRAMERATE_3000 && settings.frameRate <= ZKR4_FRAMERATE_2398) {
    const int64_t part = pollTime % 1000;
    fudge = part == 0 ? 250 : part / 2;
  }
  Log(1, "GetFCPEditToTapeStartTime(): FCP fudge time         = %lld.%03d\n", (long long)(fudge / 1000),
      int(fudge % 1000));
  const int64_t fudged = onAir - fudge;
  Log(1, "GetFCPEditToTapeStartTime(): fudged Mux time        = %lld.%03d\n", (long long)(fudged / 1000),
      int(fudged % 1000));
  const int64_t next = (fudged + 999) / 1000;
  Log(1, "GetFCPEditToTapeStartTime(): next Mux frame time    = %lld\n", (long long)next);
  const int64_t current = muxNow / 1000;
  // A target already behind the muxer becomes the current frame, so the stored wait time does not
  // lie in the past.
  const unsigned long wait = (unsigned long)(next < current ? current : next);
  if (waitTime) *waitTime = wait;
  Log(1, "GetFCPEditToTapeStartTime(): wait for frame time    = %u -\n", unsigned(wait));
  return true;
}

void VideoOutput::GetCurrentFrameTime(unsigned long* frameTime, unsigned long* scale, unsigned long* microseconds,
                                      unsigned long* synchronous) {
  frameTimeRequested_ = 1;
  if (frameTime) {
    // The four-word record: magic 'ZZZZ', version, frame time, latency.
    uint32_t* words = reinterpret_cast<uint32_t*>(frameTime);
    // The caller's memory decides the reply, so it must be set before the call. With the magic
    // word present, time and latency are filled in only if the version is already 2. Any other
    // version is merely overwritten with 2, which lets the caller learn the version and ask again.
    if (words[0] == 0x5A5A5A5A) {
      if (words[1] == 2) {
        words[2] = uint32_t(lastFrameTime_);
        words[3] = uint32_t(frameLatency_);
      }
      words[1] = 2;
    } else {
      *frameTime = (unsigned long)(uint32_t(lastFrameTime_));
    }
  }
  if (scale) *scale = (unsigned long)lastFrameScale_;
  if (microseconds) {
    // The position inside the current muxer frame: at 25 frames per second, time 12500 is half way
    // through, so 0.5 * 40000 gives 20000. Without a muxer or a frame rate it stays 0.
    unsigned long us = 0;
    if (muxer_) {
      const uint32_t t = uint32_t(muxer_->GetTime(nullptr, false));
      const float fps = settings.GetFrameRateAsFloat();
      if (fps > 0) us = (unsigned long)(double(t % 1000) / 1000.0 * (1000000.0 / fps));
    }
    *microseconds = us;
  }
  if (synchronous) *synchronous = lastFrameSynchronous_;
}

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW
