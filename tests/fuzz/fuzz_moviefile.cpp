// Arbitrary bytes as a movie file for the movie services: open it, then walk
// its tracks' edits, samples, interesting times and timecode, edit it and
// write its movie atom again.
#include <cstdint>

#include "fuzztemp.h"
#include "vyxmovies.h"

namespace {

void Walk(Movie movie) {
  const OSType visual = VisualMediaCharacteristic;
  TimeValue t = 0;
  // Each time found is where the next search starts, so a negative result ends the loop, and the
  // cap of 8 ends it when times keep coming.
  for (int i = 0; i < 8 && t >= 0; ++i)
    GetMovieNextInterestingTime(movie, nextTimeMediaSample, 1, &visual, t, 0x10000, &t, nullptr);
  Handle data = NewHandle(0);
  Handle desc = NewHandle(0);
  const long tracks = GetMovieTrackCount(movie);
  // Tracks and samples are numbered from 1; the caps keep a file that claims huge counts from
  // stalling the run.
  for (long i = 1; i <= tracks && i <= 8; ++i) {
    Track track = GetMovieIndTrack(movie, i);
    Media media = GetTrackMedia(track);
    TrackTimeToMediaTime(GetTrackDuration(track) / 2, track);
    const long samples = GetMediaSampleCount(media);
    for (long n = 1; n <= samples && n <= 4; ++n) {
      // If the lookup stores nothing, the calls below get -1, a time before the media's start.
      TimeValue at = -1;
      SampleNumToMediaTime(media, n, &at, nullptr);
      // Takes at most two samples and lets the handle, reused for every sample, grow by up to 1
      // MiB.
      GetMediaSample(media, data, 1 << 20, nullptr, at, nullptr, nullptr, desc, nullptr, 2, nullptr, nullptr);
      Ptr bytes = nullptr;
      long size = 0;
      MediaGetSampleDataPointer(GetMediaHandler(media), n, &bytes, &size, nullptr);
      MediaReleaseSampleDataPointer(GetMediaHandler(media), n);
      TimeCodeDef def;
      TimeCodeRecord rec;
      UserData source = nullptr;
      TCGetTimeCodeAtTime(GetMediaHandler(media), at, nullptr, &def, &rec, &source);
      if (source) DisposeUserData(source);
    }
  }
  // A duration of 900 selects 300 units from time 300; the copy is pasted over that same
  // selection, then the first quarter of the resulting duration is cut.
  SetMovieSelection(movie, GetMovieDuration(movie) / 3, GetMovieDuration(movie) / 3);
  if (Movie copy = CopyMovieSelection(movie)) {
    PasteMovieSelection(movie, copy);
    DisposeMovie(copy);
  }
  DeleteMovieSegment(movie, 0, GetMovieDuration(movie) / 4);
  // Runs after the edits, so the atom written describes the edited tracks.
  PutMovieIntoHandle(movie, data);
  DisposeHandle(data);
  DisposeHandle(desc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzztemp::WriteFile("movie.mov", data, size);
  if (path.empty()) return 0;
  Handle ref = nullptr;
  OSType type = 0;
  if (VyxNewDataReferenceFromPath(path.c_str(), &ref, &type) != noErr) return 0;
  Movie movie = nullptr;
  if (NewMovieFromDataRef(&movie, 0, nullptr, ref, type) == noErr) {
    Walk(movie);
    DisposeMovie(movie);
  }
  DisposeHandle(ref);
  // The same bytes as a movie in a handle.
  Handle h = nullptr;
  PtrToHand(data, &h, Size(size));
  // movie still holds the disposed first movie's value here, so it is used only once this call
  // succeeds.
  if (h && NewMovieFromHandle(&movie, h, 0, nullptr) == noErr) {
    Walk(movie);
    DisposeMovie(movie);
  }
  DisposeHandle(h);
  return 0;
}
