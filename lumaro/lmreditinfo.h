// What one window of a viewer tells the others about the clip on show: who
// sent it, what changed, and the values.
#pragma once

#include <QString>

#include <cstdint>

#include "vyxtimebase.h"

// Kept as a plain int in LmrEditInfo, which doesn't check that a number belongs to this list.
enum EditInfoSource {
  EditInfoSourceNone = 0,
  EditInfoSourceDashboard = 1,
  EditInfoSourceTransport = 2,
  EditInfoSourceBin = 3,
  EditInfoSourceScreen = 4,
  EditInfoSourceViewer = 5,
};

// Tells the receiver which values to look at. The constructor taking two positions understands the
// mark and current changes only; a clip, mode or time base change needs another constructor or the
// setters.
enum EditInfoChanged {
  EditInfoChangedNone = 0,
  EditInfoChangedClip = 1,
  EditInfoChangedMode = 2,
  EditInfoChangedMarkIn = 3,
  EditInfoChangedMarkOut = 4,
  EditInfoChangedMarkInKeepDuration = 5,
  EditInfoChangedMarks = 6,
  EditInfoChangedCurrent = 7,
  EditInfoChangedTimeBase = 8,
};

// A plain value that is copied whole. The setters store what they get and leave m_changed alone,
// so the sender has to name the change itself.
class LmrEditInfo {
public:
  LmrEditInfo();
  LmrEditInfo(const LmrEditInfo& other);
  // The FourCC, the mouse drag and the enabled flags are not among the arguments and have to be
  // set afterwards.
  LmrEditInfo(int source, int changed, int genre, int mode, QString filePath, long long mediaIn, long long mediaOut,
              long long markIn, long long markOut, bool dropFrame, VyxTimeBase timeBase);
  LmrEditInfo(int source, int changed, long long a, long long b);
  // The number of arguments picks the meaning: with three the last is a mode, with four the last
  // two are positions. A single mark therefore still needs a fourth argument.
  LmrEditInfo(int source, int changed, int mode);
  virtual ~LmrEditInfo();
  LmrEditInfo& operator=(const LmrEditInfo& other);

  void reset();

  int source() const { return m_source; }
  void setSource(int v) { m_source = v; }
  int changed() const { return m_changed; }
  void setChanged(int v) { m_changed = v; }
  int genre() const { return m_genre; }
  void setGenre(int v) { m_genre = v; }
  int mode() const { return m_mode; }
  void setMode(int v) { m_mode = v; }
  QString filePath() const { return m_filePath; }
  void setFilePath(const QString& v) { m_filePath = v; }
  uint32_t videoFcc() const { return m_videoFcc; }
  void setVideoFcc(uint32_t v) { m_videoFcc = v; }
  long long mediaIn() const { return m_mediaIn; }
  void setMediaIn(long long v) { m_mediaIn = v; }
  long long mediaOut() const { return m_mediaOut; }
  void setMediaOut(long long v) { m_mediaOut = v; }
  long long markIn() const { return m_markIn; }
  void setMarkIn(long long v) { m_markIn = v; }
  long long markOut() const { return m_markOut; }
  void setMarkOut(long long v) { m_markOut = v; }
  long long current() const { return m_current; }
  void setCurrent(long long v) { m_current = v; }
  bool mouseDrag() const { return m_mouseDrag; }
  void setMouseDrag(bool v) { m_mouseDrag = v; }
  bool dropFrame() const { return m_dropFrame; }
  void setDropFrame(bool v) { m_dropFrame = v; }
  VyxTimeBase timeBase() const { return m_timeBase; }
  void setTimeBase(const VyxTimeBase& v) { m_timeBase = v; }
  unsigned long long enabledFlags() const { return m_enabledFlags; }
  void setEnabledFlags(unsigned long long v) { m_enabledFlags = v; }

  // Durations count both ends.
  long long markDuration() const { return m_markOut - m_markIn + 1; }
  // Moves the mark out, so the mark in has to be set first: in 100 with duration 50 gives out 149.
  // A duration of 0 puts the out one frame before the in.
  void setMarkDuration(long long d) { m_markOut = m_markIn + d - 1; }
  long long mediaDuration() const { return m_mediaOut - m_mediaIn + 1; }
  void setMediaDuration(long long d) { m_mediaOut = m_mediaIn + d - 1; }
  // One shared bit is enough: flags 2 with mask 6 gives true. A mask of 0 gives false.
  bool isEnabled(unsigned long long mask) const { return (m_enabledFlags & mask) != 0; }

private:
  // The members have no initialisers, so a new constructor must call reset() before anything else.
  int m_source;
  int m_changed;
  int m_genre;
  int m_mode;
  QString m_filePath;
  uint32_t m_videoFcc;
  long long m_mediaIn;
  long long m_mediaOut;
  long long m_markIn;
  long long m_markOut;
  long long m_current;
  bool m_mouseDrag;
  bool m_dropFrame;
  VyxTimeBase m_timeBase;
  unsigned long long m_enabledFlags;
};
