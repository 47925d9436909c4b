// Feeds a movie's closed captions to the video output while the movie plays
// to the device: installs itself as the output's caption callback when the
// movie has a caption track and captions are wanted, and for every frame
// picks that frame's CEA-608 pairs or CEA-708 packet from the caption sample.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decompressrecord.h"
#include "vyxicm.h"
#include "vyxmovies.h"

// The caption record the video output lends to the callback; its layout is
// shared with the output (native byte order).
typedef QLW::Brisa::CCParams CCParams;
static_assert(offsetof(CCParams, dataType) == 4 && offsetof(CCParams, dataSize) == 8 &&
                  offsetof(CCParams, data) == 12 && sizeof(CCParams) == 268,
              "caption record layout");

typedef void (*MyCCDataProc)(ICMFrameTimeRecord* frameTime, CCParams* params, void* refcon);

class MyCCDataReader {
public:
  explicit MyCCDataReader(ComponentInstance vout, Movie movie = nullptr);
  ~MyCCDataReader();
  MyCCDataReader(const MyCCDataReader&) = delete;
  MyCCDataReader& operator=(const MyCCDataReader&) = delete;

  void setMovie(Movie movie);
  void installCallback();
  void uninstallCallback();
  static OSErr SetVoutCCcallback(ComponentInstance vout, MyCCDataProc callback, void* refcon);
  static void MyGetCCDataProc(ICMFrameTimeRecord* frameTime, CCParams* params, void* refcon);

  void getCCDataWithTime(ICMFrameTimeRecord* frameTime, CCParams* params);
  // Fills params from a caption sample (a run of atoms) for the frame that
  // lies frameOffset frame durations after the sample's start. The walk never
  // reads outside the size bytes of the sample.
  static void outputCCpacket(const uint8_t* sample, size_t size, CCParams* params, int64_t frameOffset);

  void setCCPlaybackEnabled(bool on) { ccPlaybackEnabled = on; }
  bool ccEnabled() const { return ccPlaybackEnabled; }
  bool canOutputCCdata() const { return voutCanOutputCCdata; }
  bool movieHasCCtrack() const;

private:
  ComponentInstance vout = 0;
  Movie movie = nullptr;
  Track ccTrack = nullptr;
  Media ccMedia = nullptr;
  MediaHandler ccMediaHandler = nullptr;
  bool voutCanOutputCCdata = false;
  bool ccPlaybackEnabled = false;
};
