// Making small movies for the movie services' tests, and asking ffprobe and
// ffmpeg about the files.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "vyxmovies.h"
#include "vyxtestenv.h"

namespace moviesfixture {

// Builds throwaway movies through the movie toolbox, opens them again, and reads back what ffprobe
// or the raw file bytes say about them. A Spec holds the choices, and MakeMovie turns it into a
// file in a fixed order: create the storage, add video, captions and timecode, write the movie
// into the storage, then close it. The description helpers hand back new handles that the caller
// disposes. Frame gives predictable pixels, so a test can regenerate the bytes a sample was made
// from. Toolbox errors come back as OSErr, while the command helpers report trouble through the
// text they return.
constexpr int kWidth = 16, kHeight = 8;
constexpr size_t kFrameBytes = kWidth * kHeight * 2;  // '2vuy'

// The caller owns the handle and disposes it. The result code is dropped, so a failure shows as a
// null handle if the call leaves it unset. The type is dropped too, since MakeMovie and Open pass
// AliasDataHandlerSubType themselves.
inline Handle Ref(const std::string& path) {
  Handle h = nullptr;
  OSType type = 0;
  VyxNewDataReferenceFromPath(path.c_str(), &h, &type);
  return h;
}

// The handle starts zeroed, so fields not set here stay 0. The caller disposes it.
inline ImageDescriptionHandle ImageDesc(OSType codec = VyxFourCC("2vuy"), int width = kWidth, int height = kHeight) {
  ImageDescriptionHandle h = NewHandleClear(sizeof(ImageDescription));
  ImageDescription* d = VyxImageDesc(h);
  d->idSize = sizeof(ImageDescription);
  d->cType = codec;
  d->version = 2;
  d->vendor = int32_t(VyxFourCC("VyxV"));
  d->spatialQuality = codecLosslessQuality;
  d->width = int16_t(width);
  d->height = int16_t(height);
  // 16.16 fixed point: 0x48 is 72, so 72 dpi both ways.
  d->hRes = d->vRes = 0x00480000;
  // Two bytes a pixel whatever the codec: 16 x 8 gives 256, the same as kFrameBytes.
  d->dataSize = width * height * 2;
  d->frameCount = 1;
  const char* name = "Component Y'CbCr 8-bit 4:2:2";
  // A Pascal string: the length byte comes first, here 28, and the text follows without a
  // terminator. The field has 32 bytes, so a longer name must stay within 31.
  d->name[0] = uint8_t(strlen(name));
  memcpy(d->name + 1, name, strlen(name));
  d->depth = 24;
  d->clutID = -1;
  return h;
}

// Frame i: every byte different from the same byte of the other frames.
inline std::vector<uint8_t> Frame(int i) {
  std::vector<uint8_t> f(kFrameBytes);
  for (size_t j = 0; j < f.size(); ++j) f[j] = uint8_t(i * 7 + int(j) * 3 + (i >> 5));
  // The first two bytes hold the frame number, low byte first, so a sample can be traced to its
  // frame: Frame(300) starts 44, 1.
  f[0] = uint8_t(i), f[1] = uint8_t(i >> 8);
  return f;
}

// One frame lasts frameDuration / scale seconds, so 100 at scale 2500 is 1/25 s and goes with fps
// 25. The count wraps at 24 hours. The caller disposes the handle.
inline TimeCodeDescriptionHandle TimecodeDesc(TimeScale scale, int32_t frameDuration, int fps, bool drop) {
  TimeCodeDescriptionHandle h = NewHandleClear(sizeof(TimeCodeDescription));
  auto* d = reinterpret_cast<TimeCodeDescription*>(h->data);
  d->descSize = sizeof(TimeCodeDescription);
  d->dataFormat = TimeCodeMediaType;
  d->timeCodeDef.flags = tc24HourMax | (drop ? tcDropFrame : 0);
  d->timeCodeDef.fTimeScale = scale;
  d->timeCodeDef.frameDuration = frameDuration;
  d->timeCodeDef.numFrames = uint8_t(fps);
  return h;
}

// The defaults give 25 frames of 100 units at scale 2500, which is one second of video without
// timecode.
struct Spec {
  int frames = 25;
  TimeScale scale = 2500;
  TimeValue frameDuration = 100;
  int fps = 25;
  long startFrame = -1;  // no timecode track when negative
  std::string reel;
  // When not empty, its length also replaces frames: {100, 200} makes two frames lasting 300
  // units.
  std::vector<TimeValue> durations;  // per frame, in place of frameDuration
  OSType codec = VyxFourCC("2vuy");
  std::function<void(ImageDescriptionHandle)> describe;  // adds extensions
  bool video = true;
  bool captions = false;  // an enabled closed-caption track
};

// A self-contained movie in a new file: '2vuy' frames Frame(0..n-1) and,
// when asked, a disabled timecode track referenced by the video track.
inline OSErr MakeMovie(const std::string& path, const Spec& spec) {
  Handle ref = Ref(path);
  DataHandler dh = nullptr;
  Movie movie = nullptr;
  OSErr e = CreateMovieStorage(ref, AliasDataHandlerSubType, kMoviePlayerCreator, int32_t(smSystemScript),
                               createMovieFileDeleteCurFile, &dh, &movie);
  DisposeHandle(ref);
  if (e != noErr) return e;
  SetMovieTimeScale(movie, spec.scale);
  Track video = nullptr;
  Media media = nullptr;
  TimeValue total = 0;
  if (spec.video) {
    video = NewMovieTrack(movie, kWidth << 16, kHeight << 16, 0);
    media = NewTrackMedia(video, VideoMediaType, spec.scale, nullptr, 0);
    ImageDescriptionHandle desc = ImageDesc(spec.codec);
    // Runs before the first sample is added, so the description passed with the samples already
    // has the extensions.
    if (spec.describe) spec.describe(desc);
    BeginMediaEdits(media);
    const int frames = spec.durations.empty() ? spec.frames : int(spec.durations.size());
    // Stops at the first error, yet the edit session is still ended and the description disposed
    // below.
    for (int i = 0; i < frames && e == noErr; ++i) {
      const std::vector<uint8_t> f = Frame(i);
      Handle data = nullptr;
      PtrToHand(f.data(), &data, Size(f.size()));
      const TimeValue d = spec.durations.empty() ? spec.frameDuration : spec.durations[size_t(i)];
      e = AddMediaSample(media, data, 0, f.size(), d, desc, 1, 0, nullptr);
      DisposeHandle(data);
    }
    EndMediaEdits(media);
    DisposeHandle(desc);
    // The whole media goes in at track time 0, at rate 0x10000, which is 1.0 in fixed point.
    if (e == noErr) e = InsertMediaIntoTrack(video, 0, 0, GetMediaDuration(media), 0x10000);
    // Kept for the caption sample's length. It stays 0 when there is no video.
    total = GetMediaDuration(media);
  }
  if (e == noErr && spec.captions) {
    Track cc = NewMovieTrack(movie, kWidth << 16, kHeight << 16, 0);
    Media ccMedia = NewTrackMedia(cc, ClosedCaptionMediaType, spec.scale, nullptr, 0);
    SampleDescriptionHandle ccDesc = NewHandleClear(sizeof(SampleDescription));
    VyxSampleDesc(ccDesc)->descSize = sizeof(SampleDescription);
    VyxSampleDesc(ccDesc)->dataFormat = VyxFourCC("c608");
    // One atom: a big-endian size of 10, the type 'cdat' and two data bytes, so 4 + 4 + 2 = 10.
    // The size must follow if the data grows.
    const uint8_t sample[10] = {0, 0, 0, 10, 'c', 'd', 'a', 't', 0x94, 0x20};
    Handle data = nullptr;
    PtrToHand(sample, &data, sizeof sample);
    // A single sample spans the video's length, or 100 units when there is no video.
    e = AddMediaSample(ccMedia, data, 0, sizeof sample, total > 0 ? total : 100, ccDesc, 1, 0, nullptr);
    DisposeHandle(data);
    DisposeHandle(ccDesc);
    if (e == noErr) e = InsertMediaIntoTrack(cc, 0, 0, GetMediaDuration(ccMedia), 0x10000);
  }
  // The timecode needs the video track: its sample takes the video media's duration, and the video
  // track refers to it.
  if (e == noErr && spec.startFrame >= 0 && video) {
    Track tc = NewMovieTrack(movie, kWidth << 16, 20 << 16, 0);
    Media tcMedia = NewTrackMedia(tc, TimeCodeMediaType, spec.scale, nullptr, 0);
    SetTrackEnabled(tc, false);
    TimeCodeDescriptionHandle tcd = TimecodeDesc(spec.scale, spec.frameDuration, spec.fps, false);
    // The reel name goes into the description as its source reference, so this must come before
    // the sample is added with that description.
    if (!spec.reel.empty()) {
      UserData ud = nullptr;
      NewUserData(&ud);
      Handle text = nullptr;
      PtrToHand(spec.reel.data(), &text, Size(spec.reel.size()));
      AddUserDataText(ud, text, kUserDataTextName, 1, 0);
      TCSetSourceRef(GetMediaHandler(tcMedia), tcd, ud);
      DisposeHandle(text);
      DisposeUserData(ud);
    }
    // The frame number as a big-endian 32-bit value: 90000, one hour at 25 fps, becomes 00 01 5F
    // 90.
    uint8_t sample[4] = {uint8_t(spec.startFrame >> 24), uint8_t(spec.startFrame >> 16),
                         uint8_t(spec.startFrame >> 8), uint8_t(spec.startFrame)};
    Handle data = nullptr;
    PtrToHand(sample, &data, 4);
    BeginMediaEdits(tcMedia);
    // One sample covers the full duration, as later frames count on from the start frame.
    e = AddMediaSample(tcMedia, data, 0, 4, GetMediaDuration(media), tcd, 1, 0, nullptr);
    EndMediaEdits(tcMedia);
    DisposeHandle(data);
    DisposeHandle(tcd);
    if (e == noErr) e = InsertMediaIntoTrack(tc, 0, 0, GetMediaDuration(tcMedia), 0x10000);
    if (e == noErr) e = AddTrackReference(video, tc, kTrackReferenceTimeCode, nullptr);
  }
  if (e == noErr) e = AddMovieToStorage(movie, dh);
  // The storage is closed and the movie disposed even after an error. An earlier error is returned
  // ahead of the one from closing.
  const OSErr closed = CloseMovieStorage(dh);
  DisposeMovie(movie);
  return e != noErr ? e : closed;
}

// The caller disposes the movie. Pass error to learn why an open failed, since the code is
// otherwise lost.
inline Movie Open(const std::string& path, OSErr* error = nullptr) {
  Handle ref = Ref(path);
  Movie movie = nullptr;
  const OSErr e = NewMovieFromDataRef(&movie, newMovieActive, nullptr, ref, AliasDataHandlerSubType);
  DisposeHandle(ref);
  if (error) *error = e;
  return movie;
}

// Returns what the command wrote to standard output, or an empty string when it can't be started.
// The exit status is dropped.
inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// ffprobe's "key=value" lines for the entries asked.
inline std::string Probe(const std::string& path, const std::string& entries, bool countFrames = false) {
  // Standard error is merged in, so ffprobe's complaints appear in the returned text. With
  // countFrames ffprobe decodes the stream to count its frames.
  return Shell("ffprobe -v error " + std::string(countFrames ? "-count_frames " : "") + "-select_streams v:0 " +
             entries + " -of default=nw=1 '" + path + "' 2>&1");
}

// From "width=16\nheight=8\n" the key "height" gives "8". A missing key gives an empty string. On
// a last line without a newline the count passed to substr is huge, and substr cuts it at the end
// of the text.
inline std::string ProbeValue(const std::string& probe, const std::string& key) {
  const std::string k = key + "=";
  size_t at = probe.find(k);
  if (at == std::string::npos) return std::string();
  at += k.size();
  return probe.substr(at, probe.find('\n', at) - at);
}

// A file that can't be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace moviesfixture
