/*
 * Wraps one QuickTime movie: opens it, measures its frames, hands out raw sample data and
 * timecode, and writes the movie back. initWithURL comes first; it finds the video and timecode
 * tracks whose handles the other methods rely on. Times come in two scales, movie units and media
 * units, each with its own first and average frame duration. Timecode text comes from the timecode
 * track if one was found and is otherwise computed from the frame count. The writing methods put
 * the movie's opening box in place for the write and restore the current one afterwards.
 */
#include "MyMovie.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "DPXAppLog.h"
#include "qtutilities.h"

namespace {

// Rates are 16.16 fixed point: 0x001DF851 is 29 + 63569/65536, about 29.97.
constexpr Fixed kFixedOne = 0x00010000;
constexpr Fixed k2997 = 0x001DF851;
const char kNoTimecode[] = "--:--:--:--";

// The wrapper's own snapping of a measured rate (bounds inclusive).
Fixed SnapRate(Fixed rate) {
  // Nearby measurements settle on one nominal rate: 23.98 (0x0017FAE1) falls in the third row and
  // becomes 0x0017F9DB, about 23.976.
  static const struct {
    Fixed low, high, snapped;
  } table[] = {
      {0x00098000, 0x000EFD6F, 0x000EFC29}, {0x000EFD70, 0x00137FFF, 0x000F0000},
      {0x00170000, 0x0017FCFF, 0x0017F9DB}, {0x0017FD00, 0x00187FFF, 0x00180000},
      {0x00188000, 0x0019FFFF, 0x00190000}, {0x001D0000, 0x001DFCFF, 0x001DF851},
      {0x001DFD00, 0x001EFFFF, 0x001E0000}, {0x00310000, 0x0032FFFF, 0x00320000},
      {0x003B0000, 0x003BF7FF, 0x003BF0A3}, {0x003BF800, 0x003CFFFF, 0x003C0000},
  };
  for (const auto& row : table)
    if (rate >= row.low && rate <= row.high) return row.snapped;
  // A rate in none of the rows, such as 0 or 20, is reported as 29.97.
  return k2997;
}

Track FirstTrackOfType(Movie movie, OSType type) {
  const long n = GetMovieTrackCount(movie);
  // Track indexes start at 1, so the count itself is a valid index.
  for (long i = 1; i <= n; ++i) {
    Track t = GetMovieIndTrack(movie, i);
    // Cleared on each turn, so a failed query cannot match with the type of the track before.
    OSType mediaType = 0;
    GetMediaHandlerDescription(GetTrackMedia(t), &mediaType, nullptr, nullptr);
    if (mediaType == type) return t;
  }
  return nullptr;
}

std::string TimecodeText(MediaHandler mh, const TimeCodeDef& def, const TimeCodeRecord& rec) {
  Str255 text;
  if (TCTimeCodeToString(mh, &def, &rec, text) != noErr) return kNoTimecode;
  // The toolbox returns a Pascal string: byte 0 is the length and the text starts at byte 1.
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Keeps the movie at the box it had when opened while it is written.
class OriginalBox {
public:
  OriginalBox(Movie movie, const Rect& box) : m_movie(movie) {
    // The current box must be saved before the next call replaces it.
    GetMovieBox(movie, &m_box);
    SetMovieBox(movie, &box);
  }
  // Runs on each way out of the saving method, so early error returns restore the box too.
  ~OriginalBox() { SetMovieBox(m_movie, &m_box); }

private:
  Movie m_movie;
  Rect m_box;
};

// A data reference for a path in the system's default path style.
OSErr NewPathDataRef(const std::string& path, Handle* ref, OSType* type) {
  CFStringRef cfPath = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  const OSErr e = QTNewDataReferenceFromFullPathCFString(cfPath, kQTNativeDefaultPathStyle, 0, ref, type);
  // The string is null when the path is not valid UTF-8, and CFRelease must not be given null. On
  // success the caller owns ref and disposes of it.
  if (cfPath) CFRelease(cfPath);
  return e;
}

}  // namespace

MyMovie::MyMovie() {}

MyMovie::~MyMovie() {
  if (m_hDesc) DisposeHandle(m_hDesc);
  if (m_hMovieData) DisposeHandle(m_hMovieData);
  // Tracks and media belong to the movie and go with it, so they are not disposed of separately.
  if (m_movie) DisposeMovie(m_movie);
}

bool MyMovie::initWithURL(const std::string& path, bool) {
  Handle ref = nullptr;
  OSType type = 0;
  Movie movie = nullptr;
  if (VyxNewDataReferenceFromPath(path.c_str(), &ref, &type) == noErr)
    NewMovieFromDataRef(&movie, int16_t(newMovieActive), nullptr, ref, type);
  DisposeHandle(ref);
  // Testing the movie covers both failures, a path that gave no data reference and a reference
  // that gave no movie.
  if (movie == nullptr) {
    DPXAppLog("Error: could not initialize QuickTime movie from %s\n", path.c_str());
    return false;
  }
  m_movie = movie;
  m_hDesc = NewHandle(0);
  m_frameCount = 0;
  m_dataSize = 0;
  m_movieCodecType = 0;
  m_frameRate = 0;
  m_depth = 0;
  m_movieTrack = m_tcTrack = nullptr;
  m_movieMedia = m_tcMedia = nullptr;
  m_firstFrameDuration = m_avgDuration = m_firstMovieFrameDuration = m_avgMovieFrameDuration = 100;
  m_movieSize = {720, 486};
  // Must precede getMovieInfo, which takes the frame size of an MPEG track from this box. The
  // saving methods use it too.
  GetMovieBox(m_movie, &m_origBoxRect);
  disableClosedCaptionTrack();
  if (getMovieInfo() != noErr) DPXAppLog("Error: failed getMovieInfo()...\n");
  return true;
}

void MyMovie::disableClosedCaptionTrack() {
  if (Track t = FirstTrackOfType(m_movie, ClosedCaptionMediaType)) SetTrackEnabled(t, false);
}

OSErr MyMovie::getMovieInfo() {
  if (m_movie == nullptr) return paramErr;
  // The result is dropped, so a movie without a video track still opens, keeping the size 720 x
  // 486 and codec type 0.
  getVideoInfo();
  return getTimecodeInfo();
}

OSErr MyMovie::getVideoInfo() {
  if (m_movie == nullptr) return -1;
  // Called for the movie frame durations it stores; its count is not used, as m_frameCount comes
  // from the media's samples.
  countMovieFrames(m_movie);
  const long tracks = GetMovieTrackCount(m_movie);
  // The first video or MPEG track in movie order wins; later ones are not looked at.
  for (long i = 1; i <= tracks; ++i) {
    Track track = GetMovieIndTrack(m_movie, i);
    Media media = GetTrackMedia(track);
    OSType type = 0;
    GetMediaHandlerDescription(media, &type, nullptr, nullptr);
    if (type == MPEGMediaType) {
      m_movieTrack = track;
      m_movieMedia = media;
      // This branch reads no image description, so the size comes from the movie box and the depth
      // and colour values are fixed.
      m_movieSize = {float(m_origBoxRect.right - m_origBoxRect.left), float(m_origBoxRect.bottom - m_origBoxRect.top)};
      m_movieCodecType = MPEGMediaType;
      m_depth = 24;
      // GetTrackFPS works on m_movieTrack and m_movieMedia, so both must be set before it is
      // called.
      GetTrackFPS();
      m_frameCount = uint32_t(GetMediaSampleCount(media));
      m_gamma = kFixedOne;
      m_colorSpace = 0;
      m_hasColrGamaInfo = false;
      m_littleEndianMovieData = false;
      return noErr;
    }
    if (type == VideoMediaType) {
      GetMediaSampleDescription(media, 1, m_hDesc);
      // The handle starts out empty, so a description that was not delivered shows up as a short
      // handle. Reading its fields would run past the end.
      if (GetHandleSize(m_hDesc) < Size(sizeof(ImageDescription))) return -1;
      const ImageDescription* d = VyxImageDesc(m_hDesc);
      m_movieTrack = track;
      m_movieMedia = media;
      m_frameCount = uint32_t(GetMediaSampleCount(media));
      m_movieCodecType = d->cType;
      m_movieSize = {float(d->width), float(d->height)};
      GetTrackFPS();
      m_depth = d->depth;
      getImageDescriptionExtensionInfo(m_hDesc);
      return noErr;
    }
  }
  return -1;
}

void MyMovie::getImageDescriptionExtensionInfo(ImageDescriptionHandle desc) {
  // Reset first, so nothing from an earlier description survives a call that finds no extensions.
  m_gamma = kFixedOne;
  m_colorSpace = 0;
  m_hasColrGamaInfo = false;
  m_littleEndianMovieData = false;
  long colr = 0, gama = 0;
  CountImageDescriptionExtensionType(desc, long(VyxFourCC("colr")), &colr);
  CountImageDescriptionExtensionType(desc, long(VyxFourCC("gama")), &gama);
  m_hasColrGamaInfo = colr > 0 || gama > 0;
  // Its own defaults stand in for missing extensions, whatever it answers.
  Fixed gamma = kFixedOne;
  int16_t matrix = 0;
  GetImageInfo(desc, &gamma, &matrix);
  m_gamma = gamma;
  m_colorSpace = uint16_t(matrix);
  // Preset to 1, so a missing extension counts as big-endian; just an order of 0 that was read
  // successfully sets the flag.
  uint32_t order = 1;
  if (GetDpxEExtData(desc, &order) == noErr && order == 0) m_littleEndianMovieData = true;
}

OSErr MyMovie::getTimecodeInfo() {
  if (Track t = FirstTrackOfType(m_movie, TimeCodeMediaType)) {
    m_tcTrack = t;
    m_tcMedia = GetTrackMedia(t);
    m_bGotTimecode = true;
  }
  // A movie without a timecode track is not an error; the text methods then compute their
  // timecode.
  return noErr;
}

// Walks the video samples in movie time and, besides counting, stores the first and average frame
// durations that the timecode text divides by.
uint32_t MyMovie::countMovieFrames(Movie movie) {
  if (movie == nullptr) {
    DPXAppLog("NULL movie in countMovieFrames");
    return 0;
  }
  const OSType video = VideoMediaType;
  TimeValue time = -1, duration = 0;
  // nextTimeEdgeOK lets the search return a sample that starts at time 0 itself. The later
  // searches omit it, or they would find the current frame again.
  GetMovieNextInterestingTime(movie, nextTimeMediaSample | nextTimeEdgeOK, 1, &video, 0, kFixedOne, &time,
                              &duration);
  m_firstMovieFrameDuration = duration;
  uint32_t count = time >= 0 && GetMoviesError() == noErr ? 1 : 0;
  if (count == 0) {
    m_avgMovieFrameDuration = m_firstMovieFrameDuration;
    return count;
  }
  TimeValue last = duration;
  for (;;) {
    TimeValue next = -1, d = 0;
    GetMovieNextInterestingTime(movie, nextTimeMediaSample, 1, &video, time, kFixedOne, &next, &d);
    if (GetMoviesError() != noErr) {
      // A failed search does not move on; stop rather than ask again.
      DPXAppLog("GetMovieNextInterestingTime error\n");
      break;
    }
    // A time of -1 means no further sample. Demanding a strictly later time also guarantees that
    // the walk ends.
    if (next < 0 || next <= time) break;
    ++count;
    last = d;
    time = next;
  }
  // From three frames up, the first and last are left out, as their lengths may differ from the
  // rest. Durations 200, 100, 100, 50 give (450 - 50 - 200) / 2 = 100.
  if (count == 1) m_avgMovieFrameDuration = m_firstMovieFrameDuration;
  else if (count == 2) m_avgMovieFrameDuration = (m_firstMovieFrameDuration + last) / 2;
  else
    m_avgMovieFrameDuration = int32_t(std::lround(double(GetMovieDuration(movie) - last - m_firstMovieFrameDuration) /
                                                  double(count - 2)));
  return count;
}

// The media-time counterpart of countMovieFrames; it replaces m_firstFrameDuration and
// m_avgDuration, which the frame timecode and the computed text use.
uint32_t MyMovie::countMediaFrames(Media media) {
  if (media == nullptr) {
    DPXAppLog("NULL Media in countMediaFrames");
    return 0;
  }
  m_firstFrameDuration = 0;
  TimeValue time = -1, duration = 0;
  GetMediaNextInterestingTime(media, nextTimeMediaSample | nextTimeEdgeOK, 0, kFixedOne, &time, &duration);
  if (GetMoviesError() != noErr) DPXAppLog("GetMediaNextInterestingTime error");
  uint32_t count = time >= 0 && GetMoviesError() == noErr ? 1 : 0;
  if (count == 1) m_firstFrameDuration = duration;
  int64_t sum = 0;
  TimeValue last = duration;
  // Not entered when the first search found nothing, so an empty media returns 0 with both
  // durations 0.
  while (count > 0) {
    TimeValue next = -1, d = 0;
    GetMediaNextInterestingTime(media, nextTimeMediaSample, time, kFixedOne, &next, &d);
    if (GetMoviesError() != noErr) {
      DPXAppLog("GetMediaNextInterestingTime error");
      break;
    }
    if (next < 0 || next <= time) break;
    ++count;
    // Starts with the second frame, so subtracting the last one later leaves the inner frames: 100
    // + 100 + 50 - 50 over two frames gives 100.
    sum += d;
    last = d;
    time = next;
  }
  if (count <= 1) m_avgDuration = m_firstFrameDuration;
  else if (count == 2) m_avgDuration = (m_firstFrameDuration + last) / 2;
  else m_avgDuration = int32_t(std::lround(double(sum - last) / double(count - 2)));
  return count;
}

// Takes the rate from the handler for MPEG, from the overall duration for one or two samples, and
// otherwise from the second sample's duration. The toolbox errors returned early in the non-MPEG
// part leave m_frameRate as it was.
OSErr MyMovie::GetTrackFPS() {
  Media media = m_movieMedia;
  MediaHandler mh = GetMediaHandler(media);
  Boolean mpeg = false;
  MediaHasCharacteristic(mh, kCharacteristicIsAnMPEGTrack, &mpeg);
  if (mpeg) {
    MoviesTask(GetTrackMovie(m_movieTrack), 0);
    Fixed rate = 0;
    Size size = sizeof rate;
    const ComponentResult e = MediaGetPublicInfo(mh, kMediaPublicInfoFrameRate, &rate, &size);
    if (e != noErr) {
      // The rate is set to 29.97 even though the error is returned, so a caller that ignores the
      // result still has one.
      m_frameRate = k2997;
      return OSErr(e);
    }
    m_frameRate = SnapRate(rate);
    return noErr;
  }
  const long count = GetMediaSampleCount(media);
  if (OSErr e = GetMoviesError()) return e;
  if (count <= 0) {
    m_frameRate = k2997;
    return noErr;
  }
  const TimeScale scale = GetMediaTimeScale(media);
  if (OSErr e = GetMoviesError()) return e;
  double rate = 0;
  if (count < 3) {
    const TimeValue duration = GetMediaDuration(media);
    if (OSErr e = GetMoviesError()) return e;
    // Two samples lasting 200 units at a scale of 2997 give 2 * 2997 / 200 = 29.97. A duration of
    // 0 gives rate 0, which SnapRate turns into 29.97.
    rate = duration > 0 ? double(count) * scale / duration : 0;
  } else {
    TimeValue first = -1, next = -1, duration = 0;
    GetMediaNextInterestingTime(media, nextTimeMediaSample | nextTimeEdgeOK, 0, kFixedOne, &first, nullptr);
    if (OSErr e = GetMoviesError()) return e;
    // Searching on from the first sample yields the second one's duration, so an unusually long
    // first frame does not distort the rate.
    GetMediaNextInterestingTime(media, nextTimeMediaSample, first, kFixedOne, &next, &duration);
    if (OSErr e = GetMoviesError()) return e;
    rate = duration > 0 ? double(scale) / duration : 0;
  }
  // A scale of 30000 with a duration of 1001 gives 0x001DF853, which snaps to 0x001DF851.
  m_frameRate = SnapRate(Fixed(rate * 65536.0));
  return noErr;
}

std::string MyMovie::codecString() const {
  if (m_hDesc == nullptr || GetHandleSize(m_hDesc) < Size(sizeof(ImageDescription))) return std::string();
  const ImageDescription* d = VyxImageDesc(m_hDesc);
  // Byte 0 of the name is its length; the cap of 31 keeps a bad length inside the 32-byte field.
  return std::string(reinterpret_cast<const char*>(d->name + 1), std::min<size_t>(d->name[0], 31));
}

uint32_t MyMovie::frameCount() {
  // Asked again on each call, so samples added or removed since opening are counted. Without a
  // media the stored number stands.
  if (m_movieMedia) m_frameCount = uint32_t(GetMediaSampleCount(m_movieMedia));
  return m_frameCount;
}

float MyMovie::aspectRatio() const { return m_movieSize.width / m_movieSize.height; }

int32_t MyMovie::firstFrameStartTime() const {
  // How much longer the first frame is than the average: 150 against 100 gives 50. A shorter first
  // frame gives 0, not a negative shift.
  const int32_t d = m_firstFrameDuration - m_avgDuration;
  return d > 0 ? d : 0;
}

int32_t MyMovie::firstFrameMovieStartTime() const {
  const int32_t d = m_firstMovieFrameDuration - m_avgMovieFrameDuration;
  return d > 0 ? d : 0;
}

// --- Frames ----------------------------------------------------------------------------------

TimeValue MyMovie::getMediaTimeForFrame(long n) {
  // Sample n's start: where a walk from the first sample over n samples
  // ends, read from the sample table at once.
  if (m_movieMedia == nullptr || n < 0 || n >= GetMediaSampleCount(m_movieMedia)) return -1;
  TimeValue time = -1;
  // Frames count from 0 here but media samples from 1, hence n + 1. If the lookup sets nothing,
  // time stays -1, which callers take as failure.
  SampleNumToMediaTime(m_movieMedia, n + 1, &time, nullptr);
  return time;
}

// The returned handle stays this object's property and is disposed of by the next call, so callers
// copy what they want to keep and must not dispose of it.
Handle MyMovie::pixelDataForFrame(long n, uint32_t* dataSize) {
  if (m_hMovieData) DisposeHandle(m_hMovieData);
  m_hMovieData = NewHandle(0);
  // Zeroed before the lookups, so a failure reports a size of 0 along with the null handle.
  m_dataSize = 0;
  if (dataSize) *dataSize = 0;
  const TimeValue time = getMediaTimeForFrame(n);
  if (time < 0) {
    DPXAppLog("pixelDataForFrame:%d - frame is past the end of the Media!?\n", int(n));
    return nullptr;
  }
  long size = 0;
  const OSErr e =
      GetMediaSample(m_movieMedia, m_hMovieData, 0, &size, time, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr);
  if (e != noErr) {
    DPXAppLog("pixelDataForFrame:%d - GetMediaSample() returned error %d!\n", int(n), int(e));
    return nullptr;
  }
  m_dataSize = uint32_t(size);
  if (dataSize) *dataSize = m_dataSize;
  return m_hMovieData;
}

uint32_t MyMovie::dpxTimecodeForFrame(long n) {
  TimeValue time = getMediaTimeForFrame(n);
  if (time < 0 || m_tcMedia == nullptr) return 0xFFFFFFFFu;
  // Takes out the first frame's extra length. With a first frame of 150 and an average of 100,
  // frame 1 starts at 150 and is looked up at 100, one ordinary frame in.
  if (n > 0) time -= firstFrameStartTime();
  TimeCodeDef def;
  TimeCodeRecord rec;
  if (TCGetTimeCodeAtTime(GetMediaHandler(m_tcMedia), time, nullptr, &def, &rec, nullptr) != noErr) return 0xFFFFFFFFu;
  // The top bit of the minutes byte is the record's negative flag, not part of the number.
  const unsigned digits[4] = {rec.hours, unsigned(rec.minutes & 0x7F), rec.seconds, rec.frames};
  uint32_t word = 0;
  // Packs two decimal digits per byte, hours first: 01:02:03:15 becomes 0x01020315. The outer % 10
  // keeps the tens digit within its four bits.
  for (unsigned v : digits) word = (word << 8) | (((v / 10) % 10) << 4) | (v % 10);
  return word;
}

// --- Timecode text ---------------------------------------------------------------------------

OSErr MyMovie::getTimeCodeAtTime(TimeValue t, TimeCodeDef* def, TimeCodeRecord* rec) {
  if (m_tcTrack == nullptr || m_tcMedia == nullptr) return paramErr;
  MediaHandler mh = GetMediaHandler(m_tcMedia);
  TimeValue mediaTime = TrackTimeToMediaTime(t, m_tcTrack);
  // The very end of the movie lies past the last sample and maps to no media time, so it is
  // handled apart instead of being refused.
  if (mediaTime < 0 && t >= GetTrackDuration(m_tcTrack) && t == GetMovieDuration(m_movie)) {
    // The timecode just after the last frame.
    const OSType video = VideoMediaType;
    TimeValue lastStart = -1;
    // A rate of -1 searches backwards from the end for the last frame's start. Its frame number
    // plus one is then converted, so a last frame numbered 99 answers with the timecode of 100.
    GetMovieNextInterestingTime(m_movie, nextTimeMediaSample, 1, &video, t, -kFixedOne, &lastStart, nullptr);
    mediaTime = lastStart >= 0 ? TrackTimeToMediaTime(lastStart, m_tcTrack) : -1;
    if (mediaTime < 0) return paramErr;
    long frame = 0;
    TimeCodeDef d;
    if (TCGetTimeCodeAtTime(mh, mediaTime, &frame, &d, nullptr, nullptr) != noErr) return paramErr;
    TimeCodeRecord r;
    const ComponentResult e = TCFrameNumberToTimeCode(mh, frame + 1, &d, &r);
    if (e != noErr) return OSErr(e);
    if (def) *def = d;
    if (rec) *rec = r;
    return noErr;
  }
  if (mediaTime < 0) return paramErr;
  TimeCodeDef d;
  TimeCodeRecord r;
  const ComponentResult e = TCGetTimeCodeAtTime(mh, mediaTime, nullptr, &d, &r, nullptr);
  if (e != noErr) return OSErr(e);
  if (def) *def = d;
  if (rec) *rec = r;
  return noErr;
}

std::string MyMovie::getTimecodeStringAtTime(TimeValue t) {
  if (!m_bGotTimecode || m_tcMedia == nullptr) return inventTimecodeStringAtMovieTime(t, false);
  TimeCodeDef def;
  TimeCodeRecord rec;
  if (getTimeCodeAtTime(t, &def, &rec) != noErr) return kNoTimecode;
  return TimecodeText(GetMediaHandler(m_tcMedia), def, rec);
}

std::string MyMovie::getTimecodeStringForFrameCount(long n) {
  if (!m_bGotTimecode || m_tcMedia == nullptr) return inventTimecodeStringForFrameCount(n, false);
  MediaHandler mh = GetMediaHandler(m_tcMedia);
  TimeCodeDef def;
  // Only the definition is taken, for its rate and counting flags. The track's starting timecode
  // is not added, so n is converted as a plain count, which suits durations.
  if (TCGetTimeCodeAtTime(mh, 0, nullptr, &def, nullptr, nullptr) != noErr) return kNoTimecode;
  TimeCodeRecord rec;
  if (TCFrameNumberToTimeCode(mh, n, &def, &rec) != noErr) return kNoTimecode;
  return TimecodeText(mh, def, rec);
}

std::string MyMovie::getTimecodeStringForTimeDifference(TimeValue d) {
  if (m_avgMovieFrameDuration <= 0) return kNoTimecode;
  // Whole frames only: a difference of 250 with an average of 100 gives 2.
  return getTimecodeStringForFrameCount(d / m_avgMovieFrameDuration);
}

std::string MyMovie::getDurationAsTimecodeString() {
  // Without a movie, or without frames to measure, the frame count.
  if (m_movie == nullptr || m_avgMovieFrameDuration <= 0) return getTimecodeStringForFrameCount(long(frameCount()));
  return getTimecodeStringForFrameCount(GetMovieDuration(m_movie) / m_avgMovieFrameDuration);
}

std::string MyMovie::inventTimecodeStringAtMovieTime(TimeValue t, bool dropFrame) {
  // Without a usable average there is nothing to divide by, and the answer is the text of frame 0.
  return inventTimecodeStringForFrameCount(m_avgMovieFrameDuration > 0 ? t / m_avgMovieFrameDuration : 0, dropFrame);
}

std::string MyMovie::inventTimecodeStringForFrameCount(long n, bool dropFrame) {
  long f = 30;
  // Rounds to whole frames per second: 2997 / 100 + 0.5 gives 30. A result of 0 falls back to 30
  // below, as f is a divisor from here on.
  if (m_movieMedia && m_avgDuration > 0) f = long(double(GetMediaTimeScale(m_movieMedia)) / m_avgDuration + 0.5);
  if (f <= 0) f = 30;
  char text[96];
  if (!dropFrame) {
    const long day = f * 86400;
    // C++ keeps the sign in %, so a day is added and reduced again. At 30 frames a second, -1
    // becomes 2591999, shown as 23:59:59:29.
    n = ((n % day) + day) % day;
    snprintf(text, sizeof text, " %02ld:%02ld:%02ld:%02ld", n / (f * 3600), (n / (f * 60)) % 60, (n / f) % 60, n % f);
    return text;
  }
  // Drop-frame counting skips two labels in each minute except every tenth. At f = 30 a full
  // minute has m = 1800 frames, a short one d = 1798, and ten minutes t = 9 * 1798 + 1800 = 17982.
  const long m = 60 * f, d = m - 2, t = 9 * d + m;
  const long day = 144 * t;
  n = ((n % day) + day) % day;
  const long hours = n / (6 * t);
  const long h = n % (6 * t);
  long minutes = 10 * (h / t);
  long r = h % t;
  long seconds, frames;
  // Past the full first minute of the ten, the rest is split into short minutes; the + 1 counts
  // the full one.
  if (r >= m) {
    minutes += (r - m) / d + 1;
    r = (r - m) % d;
    // The first second of a short minute starts at label 2 and has f - 2 frames. Frame 1800
    // therefore reads 00:01:00;02.
    if (r < f - 2) {
      seconds = 0;
      frames = r + 2;
    } else {
      // The later seconds are full length: frame 1828 leaves r = 28, which gives second 1, frame
      // 0.
      seconds = (r - f + 2) / f + 1;
      frames = (r - f + 2) % f;
    }
  } else {
    // The first minute of each ten skips no labels, so plain division is enough; frame 17982 reads
    // 00:10:00;00.
    seconds = r / f;
    frames = r % f;
  }
  snprintf(text, sizeof text, " %02ld:%02ld:%02ld;%02ld", hours, minutes, seconds, frames);
  return text;
}

// --- Saving ----------------------------------------------------------------------------------

OSErr MyMovie::updateMovieFile() {
  if (m_movie == nullptr) return paramErr;
  // Must be a named local, since the box has to stay in place until the storage has been written
  // and closed.
  OriginalBox box(m_movie, m_origBoxRect);
  Handle ref = nullptr;
  OSType type = 0;
  OSErr e = GetMovieDefaultDataRef(m_movie, &ref, &type);
  DataHandler dh = nullptr;
  if (e == noErr) e = OpenMovieStorage(ref, type, kDataHCanRead | kDataHCanWrite, &dh);
  if (e == noErr) e = UpdateMovieInStorage(m_movie, dh);
  if (dh) {
    const OSErr closed = CloseMovieStorage(dh);
    // The storage is closed even after a failed update, and the earlier error is the one returned.
    if (e == noErr) e = closed;
  }
  DisposeHandle(ref);
  return e;
}

OSErr MyMovie::saveToFile(const std::string& path, OSType creator) {
  if (m_movie == nullptr) return paramErr;
  // Replacing the movie's own file or a file it refers to would destroy the
  // media the new movie points at.
  if (VyxMovieUsesFile(m_movie, path.c_str())) return fBsyErr;
  OriginalBox box(m_movie, m_origBoxRect);
  Handle ref = nullptr;
  OSType type = 0;
  OSErr e = NewPathDataRef(path, &ref, &type);
  if (e != noErr) return e;
  DataHandler dh = nullptr;
  Movie made = nullptr;
  e = CreateMovieStorage(ref, type, creator ? creator : kMoviePlayerCreator, int32_t(smSystemScript),
                         createMovieFileDeleteCurFile, &dh, &made);
  if (e == noErr) {
    // A failed write is answered too, not only a failed creation.
    e = AddMovieToStorage(m_movie, dh);
    const OSErr closed = CloseMovieStorage(dh);
    if (e == noErr) e = closed;
  }
  // Creation also returns a new, empty movie. What gets written is m_movie, so the empty one is
  // simply disposed of.
  if (made) DisposeMovie(made);
  DisposeHandle(ref);
  return e;
}

OSErr MyMovie::flattenToFile(const std::string& path, OSType creator) {
  if (m_movie == nullptr) return paramErr;
  // The existing file is deleted on creation, so flattening onto a file the movie draws on would
  // remove the data being copied.
  if (VyxMovieUsesFile(m_movie, path.c_str())) return fBsyErr;
  OriginalBox box(m_movie, m_origBoxRect);
  Handle ref = nullptr;
  OSType type = 0;
  const OSErr e = NewPathDataRef(path, &ref, &type);
  if (e != noErr) return e;
  // Unlike saveToFile, this copies the media data into the new file. Placing the movie resource
  // ahead of the data lets a player begin before the whole file has arrived.
  Movie flat = FlattenMovieDataToDataRef(m_movie, flattenAddMovieToDataFork | flattenForceMovieResourceBeforeMovieData,
                                         ref, type, creator ? creator : kMoviePlayerCreator, int32_t(smSystemScript),
                                         createMovieFileDeleteCurFile | createMovieFileDontCreateResFile);
  DisposeHandle(ref);
  if (flat == nullptr) {
    DPXAppLog("Error in FlattenMovieDataToDataRef()\n");
    // The call returns a movie rather than an error code, so the reason for a null is asked for
    // separately.
    return GetMoviesError();
  }
  DisposeMovie(flat);
  return noErr;
}

uint32_t MyMovie::getMovieResourceSize() {
  if (m_movie == nullptr) return 0;
  Handle h = NewHandle(0);
  if (h == nullptr) return 0;
  // The toolbox grows the empty handle to fit, so its size afterwards is that of the movie
  // resource, without the media data.
  PutMovieIntoHandle(m_movie, h);
  const uint32_t size = uint32_t(GetHandleSize(h));
  DisposeHandle(h);
  return size;
}

// Adds a timecode track that starts at 00:00:00:00 and consists of one sample spanning the whole
// video media. It uses the video media's time scale, so times from the video media need no
// conversion.
OSErr MyMovie::addDummyTimecodeTrackToMovie() {
  if (m_movieMedia == nullptr) return invalidTrack;
  const TimeScale scale = GetMediaTimeScale(m_movieMedia);
  const TimeValue duration = GetMediaDuration(m_movieMedia);
  m_tcTrack = NewMovieTrack(m_movie, Fixed(int16_t(m_movieSize.width)) << 16, 20 << 16, 0);
  m_tcMedia = m_tcTrack ? NewTrackMedia(m_tcTrack, TimeCodeMediaType, scale, nullptr, 0) : nullptr;
  MediaHandler mh = m_tcMedia ? GetMediaHandler(m_tcMedia) : nullptr;
  if (m_tcTrack == nullptr || m_tcMedia == nullptr || mh == nullptr) return noErr;
  // Disabled so that the timecode strip is not drawn over the picture.
  SetTrackEnabled(m_tcTrack, false);
  TCSetTimeCodeFlags(mh, 0, tcdfShowTimeCode);
  // Samples can be added to a media only between the begin and end calls.
  if (BeginMediaEdits(m_tcMedia) == noErr) {
    TimeCodeDescriptionHandle desc = NewHandleClear(sizeof(TimeCodeDescription));
    Handle sample = NewHandle(4);
    if (desc && sample && m_avgDuration > 0) {
      auto* d = reinterpret_cast<TimeCodeDescription*>(desc->data);
      d->descSize = sizeof(TimeCodeDescription);
      d->dataFormat = TimeCodeMediaType;
      d->timeCodeDef.flags = tc24HourMax;
      d->timeCodeDef.fTimeScale = scale;
      d->timeCodeDef.frameDuration = m_avgDuration;
      // The nominal whole count per second: 2997 / 100 rounds to 30. m_avgDuration was checked
      // above, since it is the divisor.
      d->timeCodeDef.numFrames = uint8_t(std::lround(double(scale) / m_avgDuration));
      const TimeCodeRecord zero{0, 0, 0, 0};
      long frame = 0;
      TCTimeCodeToFrameNumber(mh, &d->timeCodeDef, &zero, &frame);
      // Timecode samples are stored big-endian, so the bytes are laid out by hand whatever the
      // host's order.
      const uint8_t be[4] = {uint8_t(frame >> 24), uint8_t(frame >> 16), uint8_t(frame >> 8), uint8_t(frame)};
      memcpy(sample->data, be, 4);
      AddMediaSample(m_tcMedia, sample, 0, 4, duration, desc, 1, 0, nullptr);
    }
    DisposeHandle(desc);
    DisposeHandle(sample);
  }
  EndMediaEdits(m_tcMedia);
  // The sample so far exists just in the media; inserting it makes it part of the track's
  // timeline.
  InsertMediaIntoTrack(m_tcTrack, 0, 0, duration, kFixedOne);
  // The reference from the video track is what tells QuickTime that this timecode belongs to it.
  return AddTrackReference(FirstTrackOfType(m_movie, VideoMediaType), m_tcTrack, kTrackReferenceTimeCode, nullptr);
}
