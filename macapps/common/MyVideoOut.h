// The tools' driver of the video-output component: finds and opens it, reads
// its display modes, picks the mode for a movie or a single frame, begins
// and ends output (sound, clock, echo port, start timecode), hands single
// frames to it, drives the downstream keyer and owns the caption reader.
// It also serves the "VideoOut" and "Display" menus as lists of entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vyxatoms.h"
#include "vyxicm.h"
#include "vyxmoviecontrollers.h"
#include "vyxvideoout.h"

class MyCCDataReader;
class MyVideoOut;

struct DisplayModeRecord {
  int32_t width;
  int32_t height;
  Fixed horizontalResolution;
  Fixed verticalResolution;
  Fixed refreshRate;
  uint32_t pixelType;
  uint32_t decompressorTypes[40];
  char name[50];
};

struct MovieSpecs {
  int32_t width;
  int32_t height;
  Fixed frameRate;
  uint32_t codecType;
};

// The keyer graphic record of the private download call.
struct VideoOutDSKGraphicInfo {
  uint32_t version, pixelFormat, width, height, rowBytes, hOffset, vOffset, premultiplied;
};

// One item of the "Display" or "VideoOut" menu.
struct MyMenuEntry {
  std::string title;
  int tag;
  bool enabled;
  bool checked;
};

class MyVideoOutDelegate {
public:
  virtual ~MyVideoOutDelegate() = default;
  virtual void videoOutDidChange(MyVideoOut* client) = 0;
};

class MyVideoOut {
public:
  MyVideoOut(uint32_t type, uint32_t subType, uint32_t mfgr);
  ~MyVideoOut();
  MyVideoOut(const MyVideoOut&) = delete;
  MyVideoOut& operator=(const MyVideoOut&) = delete;

  OSErr initVideoOut();
  void close();

  // A movie (its controller may be null); mode 0 chooses one.
  OSErr StartVideoOutForMovie(Movie movie, MovieController controller, int mode);
  int ChooseBestDisplayModeForMovie(Movie movie);
  OSErr GetMovieSpecs(Movie movie, MovieSpecs* specs);
  OSErr GetTrackFPS(Track track, Fixed* fps);
  // The movie is going away: the client forgets it (stopping output with it).
  void movieClosed(Movie movie);
  Movie movie() const { return m_movie; }
  int numAudioTracks() const { return m_numAudioTracks; }

  // Single frames.
  OSErr StartVideoOutForFrame(const void* data, ImageDescriptionHandle desc, uint32_t format, Fixed fps, int mode);
  int ChooseBestDisplayModeForImageDescription(ImageDescriptionHandle desc, uint32_t format, Fixed fps);
  OSErr SetVideoOutputFrame(const void* data, ImageDescriptionHandle desc);

  int ChooseBestDisplayModeForFormat(uint32_t format, int32_t width, int32_t height, Fixed fps);
  OSErr StartVideoOut();
  void StopVideoOut();
  OSErr SetSoundDevice(bool on);
  OSErr SetClock(bool on);
  OSErr SetEchoPort(CGrafPtr port);
  OSErr SetVideoOutTimeCodeZero();

  bool enabled() const { return m_videoOutSelect > 0; }
  int displayMode() const { return m_displayMode; }
  Fixed frameRate() const;
  bool running() const { return m_bVideoOutputInUse; }
  void displaySize(float* width, float* height) const;
  uint32_t GetCurrentFrameTime();

  // Menus.
  std::vector<MyMenuEntry> displayModeMenu() const;
  std::vector<MyMenuEntry> videoOutMenu() const;
  void changeDisplayMode(int tag);
  void changeVideoOut(int tag);
  void setDelegate(MyVideoOutDelegate* delegate) { m_delegate = delegate; }
  MyVideoOutDelegate* delegate() const { return m_delegate; }

  // Downstream keyer.
  bool setVideoOutDSKMode(int mode, long fade, int inputSel);
  bool videoOutCanDoDSK() const;
  bool loadVideoOutDSKGraphic(const void* data, uint32_t format, uint32_t width, uint32_t height, uint32_t rowBytes,
                              uint32_t offsetX, uint32_t offsetY, bool preMult);
  // The call's result; mode, value and flag when given.
  OSErr getVideoOutDSKMode(int* mode = nullptr, long* value = nullptr, int* flag = nullptr);

  void setCCEnabled(bool on);

  // State, for the tools and tests.
  ComponentInstance instance() const { return m_videoOutInstance; }
  int numDisplayModes() const { return m_numDisplayModes; }
  const DisplayModeRecord* mode(int number) const;
  int numVideoOutDevices() const { return m_numVideoOutDevices; }
  int videoOutSelect() const { return m_videoOutSelect; }
  void setDisplayMode(int mode) { m_displayMode = mode; }
  bool canDoEchoPort() const { return m_bCanDoEchoPort; }
  bool hasSoundOutput() const { return m_bHasSoundOutput; }
  bool hasClock() const { return m_bHasClock; }
  Component soundOutput() const { return m_soundOutComponent; }
  ComponentInstance clock() const { return m_videoOutputClockInstance; }
  GWorldPtr outputGWorld() const { return m_VOutputGWorld; }
  MyCCDataReader* ccDataReader() const { return m_CCDataReader; }
  std::string componentName() const;
  // Set by the last choice of a display mode that settled for a fallback
  // because no output component takes the format; empty otherwise.
  const std::string& missingComponentNote() const { return m_missingComponentNote; }

private:
  void readDisplayModes(QTAtomContainer list, int count);
  bool canDo(int16_t selector) const;
  OSErr initDecompressSeqWithFrame(const void* data, ImageDescriptionHandle desc);
  OSErr decompressOneFrame(const void* data, long size);
  void logCodes(const char* format);
  void notifyDelegate();
  // The movie's side of beginning and ending output.
  bool hasMovie() const;
  void forgetMovie();
  void soundTrackCensus();
  // Sets the output's sample rate to the one nearest the sound tracks'.
  OSErr setSoundOutputRate(Component output);
  void clearSoundTracks();
  void routeMovieToOutput(bool on);
  void drawMovieInto(CGrafPtr port);
  void movieChanged();

  uint32_t m_compType = 0;
  uint32_t m_compSubType = 0;
  uint32_t m_compMfgr = 0;
  Component m_videoOutComp = 0;
  ComponentInstance m_videoOutInstance = 0;
  Handle m_hComponentName = nullptr;
  int32_t m_numDisplayModes = 0;
  DisplayModeRecord* m_pModeListData = nullptr;
  int32_t m_numVideoOutDevices = 0;
  int32_t m_videoOutSelect = 0;
  int32_t m_displayMode = 0;
  bool m_bVideoOutputInUse = false;
  bool m_bCanDoEchoPort = false;
  bool m_bHasSoundOutput = false;
  bool m_bHasClock = false;
  MediaHandler m_audioMediaHandler[8] = {};
  uint8_t m_numAudioTracks = 0;
  UnsignedFixed m_largestTrackRate = 0;
  Component m_soundOutComponent = 0;
  ComponentInstance m_videoOutputClockInstance = 0;
  GWorldPtr m_VOutputGWorld = nullptr;
  Movie m_movie = nullptr;
  MovieController m_controller = nullptr;
  CGrafPtr m_windowGWorld = nullptr;
  ImageSequence m_sequenceID = 0;
  MyCCDataReader* m_CCDataReader = nullptr;
  MyVideoOutDelegate* m_delegate = nullptr;
  std::string m_missingComponentNote;
};
