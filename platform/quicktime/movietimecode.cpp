// The timecode media handler: one sample per run of timecode, holding the
// frame number (32-bit big-endian) of its first frame, described by a
// timecode definition.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "moviemodel.h"

using namespace vyxmov;

namespace vyxmov {
bool LoadBytes(const MediaRecord& media, const Chunk& chunk, int64_t offset, uint8_t* out, size_t size);
}

namespace {

// A null handler, one without media and one of another media type all give null, so each entry
// point needs a single test to answer invalidHandler.
MediaRecord* TimecodeMedia(MediaHandler mh) {
  if (mh == nullptr || mh->media == nullptr || mh->media->type != TimeCodeMediaType) return nullptr;
  return mh->media;
}

// Frames dropped at the start of each minute but every tenth.
long DropPerMinute(const TimeCodeDef& def) { return (long(def.numFrames) + 14) / 15; }

}  // namespace

ComponentResult TCFrameNumberToTimeCode(MediaHandler mh, long frameNumber, const TimeCodeDef* tcdef,
                                        TimeCodeRecord* tcrec) {
  if (TimecodeMedia(mh) == nullptr) return invalidHandler;
  if (tcdef == nullptr || tcrec == nullptr || tcdef->numFrames == 0) return paramErr;
  const long fps = tcdef->numFrames;
  // The range is symmetric, so INT32_MIN is refused too and labs below cannot overflow where long
  // is 32 bits.
  if (frameNumber > INT32_MAX || frameNumber < -INT32_MAX) return invalidTime;
  bool negative = frameNumber < 0;
  if (negative && !(tcdef->flags & tcNegTimesOK)) return invalidTime;
  long n = labs(frameNumber);
  // A counter has no time fields: the number's 32 bits fill the record as they are. A negative
  // counter still needs tcNegTimesOK, because that test comes first.
  if (tcdef->flags & tcCounter) {
    const uint32_t v = uint32_t(frameNumber);
    memcpy(tcrec, &v, 4);
    return noErr;
  }
  // Adds back the skipped labels, so that the plain division below gives drop-frame fields. At 30
  // frames d is 2, a dropping minute holds 1798 frames and ten minutes hold 17982. Frame 1800
  // gives 1800 + 2 * (1798 / 1798) = 1802, which reads 00:01:00;02.
  if (tcdef->flags & tcDropFrame) {
    const long d = DropPerMinute(*tcdef);
    const long perMinute = fps * 60 - d;
    const long perTen = fps * 600 - 9 * d;
    const long tens = n / perTen, rest = n % perTen;
    n += 9 * d * tens + (rest >= d ? d * ((rest - d) / perMinute) : 0);
  }
  const long perDay = fps * 86400;
  // The day is counted in labels, not in real frames, so the wrap must follow the drop-frame step.
  if (tcdef->flags & tc24HourMax) n %= perDay;
  tcrec->hours = uint8_t(std::min<long>(n / (fps * 3600), 255));
  tcrec->minutes = uint8_t((n / (fps * 60)) % 60);
  tcrec->seconds = uint8_t((n / fps) % 60);
  tcrec->frames = uint8_t(n % fps);
  // Minutes stay below 60, which leaves the top bit of the byte free for the sign; the other
  // fields hold the magnitude.
  if (negative) tcrec->minutes |= uint8_t(tctNegFlag);
  return noErr;
}

// The inverse of TCFrameNumberToTimeCode. The fields are not range checked: 75 seconds simply
// count as 75 seconds.
ComponentResult TCTimeCodeToFrameNumber(MediaHandler mh, const TimeCodeDef* tcdef, const TimeCodeRecord* tcrec,
                                        long* frameNumber) {
  if (TimecodeMedia(mh) == nullptr) return invalidHandler;
  if (tcdef == nullptr || tcrec == nullptr || frameNumber == nullptr || tcdef->numFrames == 0) return paramErr;
  if (tcdef->flags & tcCounter) {
    uint32_t v;
    memcpy(&v, tcrec, 4);
    *frameNumber = long(int32_t(v));
    return noErr;
  }
  const long fps = tcdef->numFrames;
  const bool negative = tcrec->minutes & tctNegFlag;
  // The sign bit must be masked off before the minutes enter the sum.
  const long minutes = tcrec->minutes & 0x7F;
  const long totalMinutes = long(tcrec->hours) * 60 + minutes;
  long n = (totalMinutes * 60 + tcrec->seconds) * fps + tcrec->frames;
  // Labels are skipped in every minute but each tenth. At 30 frames 00:01:00;02 is label 1802,
  // less 2 * (1 - 0), giving frame 1800; ten minutes take off 2 * (10 - 1) = 18.
  if (tcdef->flags & tcDropFrame) n -= DropPerMinute(*tcdef) * (totalMinutes - totalMinutes / 10);
  *frameNumber = negative ? -n : n;
  return noErr;
}

ComponentResult TCTimeCodeToString(MediaHandler mh, const TimeCodeDef* tcdef, const TimeCodeRecord* tcrec,
                                   StringPtr tcStr) {
  if (TimecodeMedia(mh) == nullptr) return invalidHandler;
  if (tcdef == nullptr || tcrec == nullptr || tcStr == nullptr) return paramErr;
  char text[32];
  if (tcdef->flags & tcCounter) {
    uint32_t v;
    memcpy(&v, tcrec, 4);
    snprintf(text, sizeof text, "%ld", long(int32_t(v)));
  } else {
    snprintf(text, sizeof text, "%s%02u:%02u:%02u%c%02u", (tcrec->minutes & tctNegFlag) ? "-" : "",
             unsigned(tcrec->hours), unsigned(tcrec->minutes & 0x7F), unsigned(tcrec->seconds),
             (tcdef->flags & tcDropFrame) ? ';' : ':', unsigned(tcrec->frames));
  }
  const size_t n = strlen(text);
  // The result is a Pascal string: a length byte, then the text with no terminating zero.
  tcStr[0] = uint8_t(n);
  memcpy(tcStr + 1, text, n);
  return noErr;
}

ComponentResult TCGetTimeCodeAtTime(MediaHandler mh, TimeValue mediaTime, long* frameNum, TimeCodeDef* tcdef,
                                    TimeCodeRecord* tcrec, UserData* srcRefH) {
  if (srcRefH) *srcRefH = nullptr;
  MediaRecord* media = TimecodeMedia(mh);
  if (media == nullptr) return invalidHandler;
  const SampleTable& t = media->table;
  // A time equal to the duration is already past the last sample, so an empty table refuses every
  // time.
  if (mediaTime < 0 || int64_t(mediaTime) >= t.duration) return invalidTime;
  const uint32_t n = t.SampleAt(mediaTime);
  const Chunk* c = t.ChunkOf(n);
  if (c == nullptr || t.SizeOf(n) < 4 || c->desc > media->descs.size()) return invalidSampleTable;
  const std::vector<uint8_t>& d = media->descs[c->desc - 1];
  if (d.size() < 34) return invalidSampleDescription;
  TimeCodeDef def;
  // The definition is copied without swapping, so the description is held in native byte order,
  // unlike the sample, which goes through Get32.
  memcpy(&def, d.data() + 20, sizeof def);
  if (def.frameDuration <= 0 || def.fTimeScale <= 0 || def.numFrames == 0) return invalidSampleDescription;
  uint8_t bytes[4];
  if (!LoadBytes(*media, *c, t.OffsetOf(n), bytes, 4)) return readErr;
  const long start = long(int32_t(Get32(bytes)));
  const int64_t into = int64_t(mediaTime) - t.TimeOf(n);
  // The product can exceed 64 bits, hence the wide type. With media scale 600, a definition of
  // 30000 / 1001 and a sample starting at frame 100, 1200 units in give 36000000 / 600600 = 59
  // whole frames, so frame 159.
  const __int128 count =
      start + static_cast<__int128>(into) * def.fTimeScale / (int64_t(media->scale) * def.frameDuration);
  if (count > INT32_MAX || count < INT32_MIN) return invalidTime;
  const long frames = long(count);
  // Each output is optional. These two are filled before the conversion, so they hold good values
  // even when it returns an error.
  if (frameNum) *frameNum = frames;
  if (tcdef) *tcdef = def;
  if (tcrec) {
    const ComponentResult e = TCFrameNumberToTimeCode(mh, frames, &def, tcrec);
    if (e != noErr) return e;
  }
  if (srcRefH) {
    // TCGetSourceRef takes a handle while the description lives in a vector, so it works on a
    // temporary copy.
    Handle h = nullptr;
    PtrToHand(d.data(), &h, Size(d.size()));
    TCGetSourceRef(mh, h, srcRefH);
    DisposeHandle(h);
  }
  return noErr;
}

ComponentResult TCSetTimeCodeFlags(MediaHandler mh, long flags, long flagsMask) {
  MediaRecord* media = TimecodeMedia(mh);
  if (media == nullptr) return invalidHandler;
  // Only bits set in the mask change: flags 1 with new value 2 and mask 2 become 3.
  media->tcFlags = (media->tcFlags & ~flagsMask) | (flags & flagsMask);
  return noErr;
}

ComponentResult TCGetTimeCodeFlags(MediaHandler mh, long* flags) {
  MediaRecord* media = TimecodeMedia(mh);
  if (media == nullptr) return invalidHandler;
  if (flags) *flags = media->tcFlags;
  return noErr;
}

ComponentResult TCSetSourceRef(MediaHandler mh, TimeCodeDescriptionHandle tcdH, UserData srefH) {
  if (TimecodeMedia(mh) == nullptr) return invalidHandler;
  if (tcdH == nullptr || tcdH->size < 34) return paramErr;
  Handle list = NewHandle(0);
  if (srefH) PutUserDataIntoHandle(srefH, list);
  const Size bytes = list ? list->size : 0;
  // The size is set exactly, so an older, longer list leaves nothing behind. An empty list is
  // stored as four zero bytes, for a total of 38.
  SetHandleSize(tcdH, 34 + (bytes > 0 ? bytes : 4));
  // The resize is confirmed by reading the size back, before anything is written past the fixed 34
  // bytes.
  if (GetHandleSize(tcdH) != 34 + (bytes > 0 ? bytes : 4)) {
    DisposeHandle(list);
    return memFullErr;
  }
  if (bytes > 0) memcpy(tcdH->data + 34, list->data, size_t(bytes));
  else memset(tcdH->data + 34, 0, 4);
  // The description begins with its own length, which has to follow the resize.
  const int32_t size = int32_t(tcdH->size);
  memcpy(tcdH->data, &size, 4);
  DisposeHandle(list);
  return noErr;
}

ComponentResult TCGetSourceRef(MediaHandler mh, TimeCodeDescriptionHandle tcdH, UserData* srefH) {
  if (srefH) *srefH = nullptr;
  if (TimecodeMedia(mh) == nullptr) return invalidHandler;
  if (tcdH == nullptr || tcdH->size < 34 || srefH == nullptr) return paramErr;
  // The list is everything after the fixed part; a description of exactly 34 bytes gives an empty
  // one.
  Handle list = NewHandle(tcdH->size - 34);
  if (list == nullptr) return memFullErr;
  memcpy(list->data, tcdH->data + 34, size_t(tcdH->size - 34));
  const OSErr e = NewUserDataFromHandle(list, srefH);
  DisposeHandle(list);
  return e;
}
