// One movie as the player and the movie-to-DPX translator see it: the facts
// read once when it is opened (video track and media, frame count, size,
// codec, depth, snapped rate, average frame durations, gamma and colour
// matrix, byte order of the samples, the timecode track), the media time,
// bytes and DPX timecode word of frame n, timecode text, and saving in
// place, as a reference movie or self-contained.
#pragma once

#include <cstdint>
#include <string>

#include "vyxmovies.h"

struct MyMovieSize {
  float width;
  float height;
};

class MyMovie {
public:
  MyMovie();
  ~MyMovie();
  MyMovie(const MyMovie&) = delete;
  MyMovie& operator=(const MyMovie&) = delete;

  // Opens the movie file at path (a file URL's path). False when no movie
  // could be opened: the wrapper then holds no movie information.
  bool initWithURL(const std::string& path, bool byReference);

  void disableClosedCaptionTrack();
  OSErr getMovieInfo();
  OSErr getVideoInfo();
  void getImageDescriptionExtensionInfo(ImageDescriptionHandle desc);
  OSErr getTimecodeInfo();
  uint32_t countMovieFrames(Movie movie);
  uint32_t countMediaFrames(Media media);
  OSErr GetTrackFPS();

  Movie QTMovie() const { return m_movie; }
  uint32_t codecType() const { return m_movieCodecType; }
  // The video track's image description (null for MPEG media).
  ImageDescriptionHandle imageDescription() const { return m_hDesc; }
  std::string codecString() const;
  uint32_t frameCount();
  MyMovieSize frameSize() const { return m_movieSize; }
  Fixed frameRate() const { return m_frameRate; }
  int32_t depth() const { return m_depth; }
  float aspectRatio() const;
  Fixed gamma() const { return m_gamma; }
  uint16_t colorSpace() const { return m_colorSpace; }
  bool hasColrGamaInfo() const { return m_hasColrGamaInfo; }
  bool littleEndianMovieData() const { return m_littleEndianMovieData; }
  bool hasTimeCodeTrack() const { return m_bGotTimecode; }
  int32_t avgFrameDuration() const { return m_avgDuration; }
  int32_t avgMovieFrameDuration() const { return m_avgMovieFrameDuration; }
  int32_t firstFrameStartTime() const;
  int32_t firstFrameMovieStartTime() const;

  // Frames, counted from 0.
  TimeValue getMediaTimeForFrame(long n);
  // The frame's bytes, owned by the wrapper until the next fetch; null on
  // failure (size 0).
  Handle pixelDataForFrame(long n, uint32_t* dataSize);
  uint32_t dpxTimecodeForFrame(long n);

  // Timecode text.
  OSErr getTimeCodeAtTime(TimeValue t, TimeCodeDef* def, TimeCodeRecord* rec);
  std::string getTimecodeStringAtTime(TimeValue t);
  std::string getTimecodeStringForFrameCount(long n);
  std::string getTimecodeStringForTimeDifference(TimeValue d);
  std::string inventTimecodeStringAtMovieTime(TimeValue t, bool dropFrame);
  std::string inventTimecodeStringForFrameCount(long n, bool dropFrame);
  std::string getDurationAsTimecodeString();

  // Saving, always with the box the movie had when opened. A reference save
  // or a flatten onto the movie's own file or a file it refers to answers
  // fBsyErr and writes nothing.
  OSErr updateMovieFile();
  OSErr saveToFile(const std::string& path, OSType creator);
  OSErr flattenToFile(const std::string& path, OSType creator);

  uint32_t getMovieResourceSize();
  OSErr addDummyTimecodeTrackToMovie();

private:
  Movie m_movie = nullptr;
  uint32_t m_frameCount = 0;
  ImageDescriptionHandle m_hDesc = nullptr;
  Handle m_hMovieData = nullptr;
  uint32_t m_dataSize = 0;
  uint32_t m_movieCodecType = 0;
  MyMovieSize m_movieSize = {720, 486};
  Fixed m_frameRate = 0;
  int32_t m_depth = 0;
  Rect m_origBoxRect = {0, 0, 0, 0};
  Track m_movieTrack = nullptr;
  Media m_movieMedia = nullptr;
  Track m_tcTrack = nullptr;
  Media m_tcMedia = nullptr;
  bool m_bGotTimecode = false;
  int32_t m_firstFrameDuration = 100;
  int32_t m_avgDuration = 100;
  int32_t m_firstMovieFrameDuration = 100;
  int32_t m_avgMovieFrameDuration = 100;
  Fixed m_gamma = 0x00010000;
  uint16_t m_colorSpace = 0;
  bool m_hasColrGamaInfo = false;
  bool m_littleEndianMovieData = false;
};
