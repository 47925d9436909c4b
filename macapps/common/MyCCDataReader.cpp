/*
 * Supplies closed-caption data to a video output component as it shows frames. setMovie looks up
 * the movie's caption track and registers or removes a static callback, with this object as its
 * reference constant. For each frame the callback leads to getCCDataWithTime, which converts the
 * frame's time to the caption media's scale, finds the sample there and passes its bytes to
 * outputCCpacket. The destructor removes the callback, so the component can't call into a
 * destroyed object.
 */
#include "MyCCDataReader.h"

#include <cstring>

namespace {
const OSType kKEYG = VyxFourCC("KEYG");
const OSType kCCCS = VyxFourCC("CCCS");
}  // namespace

MyCCDataReader::MyCCDataReader(ComponentInstance instance, Movie m) : vout(instance) {
  // Has to precede setMovie, which installs or removes the callback depending on this flag.
  voutCanOutputCCdata = instance != 0;
  setMovie(m);
}

MyCCDataReader::~MyCCDataReader() { uninstallCallback(); }

bool MyCCDataReader::movieHasCCtrack() const { return ccMediaHandler != nullptr; }

void MyCCDataReader::installCallback() {
  if (voutCanOutputCCdata) SetVoutCCcallback(vout, &MyCCDataReader::MyGetCCDataProc, this);
}

void MyCCDataReader::uninstallCallback() {
  if (voutCanOutputCCdata) SetVoutCCcallback(vout, nullptr, nullptr);
}

OSErr MyCCDataReader::SetVoutCCcallback(ComponentInstance instance, MyCCDataProc callback, void* refcon) {
  // The callback pointer, then the reference constant.
  void* value[2] = {reinterpret_cast<void*>(callback), refcon};
  return OSErr(QTSetComponentProperty(instance, kKEYG, kCCCS, sizeof value, value));
}

void MyCCDataReader::MyGetCCDataProc(ICMFrameTimeRecord* frameTime, CCParams* params, void* refcon) {
  if (refcon) static_cast<MyCCDataReader*>(refcon)->getCCDataWithTime(frameTime, params);
}

// Each lookup depends on the one before, so a missing link leaves the handler null. With captions
// present but playback disabled, the track stays known and movieHasCCtrack remains true while the
// callback is removed.
void MyCCDataReader::setMovie(Movie m) {
  movie = m;
  ccTrack = m ? GetMovieIndTrackType(m, 1, ClosedCaptionMediaType, movieTrackMediaType) : nullptr;
  ccMedia = ccTrack ? GetTrackMedia(ccTrack) : nullptr;
  ccMediaHandler = ccMedia ? GetMediaHandler(ccMedia) : nullptr;
  if (ccMediaHandler && ccPlaybackEnabled) {
    installCallback();
    return;
  }
  if (ccMediaHandler == nullptr) ccTrack = nullptr, ccMedia = nullptr;
  uninstallCallback();
}

void MyCCDataReader::getCCDataWithTime(ICMFrameTimeRecord* frameTime, CCParams* params) {
  if (params == nullptr) return;
  // Cleared before any other test, so every early return below reports a frame without captions.
  params->valid = 0;
  if (ccMediaHandler == nullptr || frameTime == nullptr) return;
  // The frame's time in the movie's scale.
  int64_t value = frameTime->value < 0 ? 0 : frameTime->value;
  int64_t duration = frameTime->duration;
  const TimeScale movieScale = movie ? GetMovieTimeScale(movie) : 0;
  // Multiplies before dividing to keep precision: 1001 at scale 30000 becomes 1001 * 600 / 30000 =
  // 20 in a movie of scale 600.
  if (frameTime->scale > 0 && movieScale > 0 && frameTime->scale != movieScale) {
    value = value * movieScale / frameTime->scale;
    duration = duration * movieScale / frameTime->scale;
  }
  const TimeValue64 mediaTime = TrackTimeToMediaDisplayTime(value, ccTrack);
  if (mediaTime < 0) return;
  // A duration goes by the two scales: the frame's end may lie past the
  // track's last edit.
  const TimeScale mediaScale = GetMediaTimeScale(ccMedia);
  // The product is formed in 128 bits so that it can't overflow. A duration of 20 at movie scale
  // 600 is 1000 at media scale 30000.
  const TimeValue64 mediaDuration =
      movieScale > 0 && duration > 0 ? TimeValue64(static_cast<__int128>(duration) * mediaScale / movieScale) : 0;
  int64_t sampleNum = 0;
  TimeValue64 sampleStart = 0, sampleDuration = 0;
  MediaDisplayTimeToSampleNum(ccMedia, mediaTime, findMediaSampleFlagsNone, &sampleNum, &sampleStart, &sampleDuration);
  // Samples are numbered from 1, so 0 means that none was found.
  if (sampleNum <= 0) return;
  // One sample can cover several frames; this counts how many frames into it the current one lies.
  // 3003 units past the start with frames of 1001 gives 3.
  const int64_t offset = mediaDuration > 0 ? (mediaTime - sampleStart) / mediaDuration : 0;
  Ptr data = nullptr;
  long size = 0;
  if (MediaGetSampleDataPointer(ccMediaHandler, long(sampleNum), &data, &size, nullptr) == noErr && data && size > 0)
    outputCCpacket(reinterpret_cast<const uint8_t*>(data), size_t(size), params, offset);
  // Comes after outputCCpacket because data belongs to the media handler and is valid only until
  // this release.
  MediaReleaseSampleDataPointer(ccMediaHandler, long(sampleNum));
}
