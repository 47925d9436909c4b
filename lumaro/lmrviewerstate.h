// The module set one viewer drives: device module, clip, codec pack, screen,
// one media engine and, with an RS-422 port, the serial endpoint and deck
// control, plus the edit-to-tape engine while a deck-controlled operation
// runs. Rebuilt on every change of engine mode, deck flag, clip path or
// device; routes the windows' records and commands to the modules.
#pragma once

#include <QHash>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "lmreditinfo.h"
#include "lmrenginedata.h"
#include "lmrutils.h"
#include "streamsdatadevice.h"
#include "streamsdatamedia.h"
#include "streamslib.h"
#include "vyxaudiobase.h"
#include "vyxlock.h"
#include "vyxtimebase.h"

class StreamsClip;
class StreamsControl;
class StreamsDevice;
class StreamsIo;
class StreamsIoZkrSerial;
class StreamsPack;

struct ViewerModeGUIState {
  enum { kFlags = 26 };
  bool guiFlags[kFlags];
  long long markIn, markOut;
  long long mediaIn, mediaOut;
  uint32_t videoFcc;
  bool dropFrame;
  VyxTimeBase timeBase;
  QString clipPath;
  QHash<QString, QHash<QString, int>> pathValues;

  void reset(int mode);
};

class LmrViewerState : public StreamsLib {
public:
  explicit LmrViewerState(StreamsIo* screen);
  ~LmrViewerState() override;

  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  using StreamsLib::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  void reset();
  StreamsErr setDevice();
  StreamsErr setMode(int engineMode, int deckFlag);
  StreamsErr clearCurrentMode();
  StreamsErr OpenBase();
  StreamsErr CloseBase();
  StreamsErr ConnectAll();
  StreamsErr ConnectAllBase();
  StreamsErr DisconnectAll();
  StreamsErr DisconnectAllBase();
  StreamsErr setFormat();
  StreamsErr setClip(StreamsPath path, int engineMode);
  // Closes the clip; a movie it was writing that got no frame is removed
  // (every close of a clip goes this way).
  StreamsErr closeClip();
  // Closes the clip at the end of a recording; recordingEnd tells how it went.
  StreamsErr closeRecordedClip();
  // Whether the last clip set for writing failed to open (its file was not
  // made, or its movie could not start).
  bool writtenClipFailed() const { return m_writtenClipFailed; }
  // In capture with the engine idle: when the device's default video format
  // is no longer the one it was set up with, sets device and engine up again
  // as at the start; whether it did.
  bool followDefaultVideoFormat();
  // With the engine idle and its device missing (or set up while it was
  // unplugged): whether the same device is plugged in again at its index,
  // to be taken up as at the start.
  bool deviceCameBack();
  // With the engine idle (nothing recording or playing): whether the device
  // it was set up with stopped answering and is no longer listed at its
  // index, to be set up again as gone.
  bool deviceWentAway();
  // The latest set-up found the device it knew gone from its index.
  bool deviceAbsent() const { return m_deviceAbsent; }

  // What the close at the end of the latest recording found.
  struct RecordingEnd {
    bool valid = false;
    QString path;           // the file recorded into, under the name it was made with
    QString now;            // its name now (another when its folder was renamed); empty when deleted
    long long frames = 0;   // frames written into it
    StreamsErr closed = 0;  // the close's answer: not 0 when the file's end could not be written
    bool removed = false;   // a movie without a frame, removed
  };
  RecordingEnd recordingEnd;
  StreamsDevice* device();
  StreamsDevice* deviceIfAcquired();
  void loadPersistantSettings() {}
  void savePersistantSettings() {}

  void setMode(LMR::ViewerMode mode);
  LMR::ViewerMode getMode() const { return LMR::ViewerMode(mode); }
  void sync();
  void setDevice(int index);
  void setClipPath(QString path);
  QString clipPath() const;
  bool isClipLoaded() const { return !clipPath().isEmpty(); }
  void cyclePlaySpeed(LMR::ViewerDirection direction);
  void setPlaySpeed(LMR::ViewerPlaySpeed speed) { playSpeed = int(speed); }
  void setPlayType(int type) { playType = type; }
  int playbackSpeedScaledForDeck() const;
  QString stringForPlaySpeed() const;
  void updateEditInfo(LMR::ViewerMode mode, const LmrEditInfo& info);
  void loadEditInfo(LMR::ViewerMode mode, LmrEditInfo& info);

  int deviceIndex;
  int playSpeed;
  int playType;
  int frameworkState;
  int deckFrameRate;
  bool deckDropFrame;
  int savedSliderPosition;
  long long droppedFrames;
  bool canCapture;
  bool canPlayback;
  bool hasSerialPort;
  char markInText[15], markOutText[15], durationText[15], currentText[15];
  bool deckRemote;
  std::atomic<bool> deckOnline;  // read by the deck poller's thread
  int ettOperation;
  bool ettActive;
  bool ettVideoArmed;
  bool ettPreview;
  bool ettAudioArmed[16];
  VyxAudioBase audioFormat;
  ViewerModeGUIState guiStates[3];
  int mode;
  EngineDataLumaro commandRecord;
  StreamsDataDevice deviceRecord;
  StreamsIo* screen;
  StreamsDevice* m_device;
  StreamsLib* engine;
  StreamsPack* pack;
  StreamsClip* clip;
  StreamsLib* editEngine;
  StreamsIoZkrSerial* serialIo;
  StreamsControl* deckControl;
  bool openClipOnCreate;
  VyxLock lock;
  StreamsDataMedia media;
  // Counts the engines closed: what an engine sent before it went carries an
  // older count than what the engine in place sends.
  std::atomic<unsigned> engineGeneration;

private:
  bool IdleAndMissing(long long engineMode);
  // Whether the device last set up is listed at the index.
  bool SameDeviceListed(int index);
  // The device's default video format when it was last set up.
  Vyx_VideoFormat m_setUpDefaultFormat = Vyx_VideoFormat_None;
  // The device last set up, as the scanner knows it.
  bool m_deviceKnown = false;
  int m_knownIndex = -1;
  unsigned long long m_deviceSerial = 0;
  unsigned m_deviceId = 0;
  bool m_deviceAbsent = false;  // the latest set-up found no device at the index
  std::chrono::steady_clock::time_point m_lastLookForDevice{};
  // The file the clip is writing, as it was when the clip opened it.
  struct WrittenFile {
    bool valid = false;
    QString path;
    unsigned long long device = 0, inode = 0;
    bool movie = false;     // a movie (not a sequence) that this clip writes
    bool recorded = false;  // a record command went to the engine for it
  };
  WrittenFile m_written;
  bool m_writtenClipFailed = false;
  void NoteWrittenFile(const StreamsPath& path);
  StreamsErr CloseClipModule(long long framesWritten);
  long long FramesWrittenNow();

  StreamsErr SetBase(StreamsData& data);
  StreamsErr QueryBase(StreamsData& data);
  StreamsErr ReadBase(StreamsData& data);
  StreamsErr WriteBase(StreamsData& data);
  StreamsErr WriteDeck(StreamsData& data);
  StreamsErr ReplaceClip(StreamsData& file);
  StreamsErr ModeChange(StreamsData& record);
  StreamsErr DeviceChange(StreamsData& record);
  StreamsErr Rebuild(long long engineMode, long long deckFlag, StreamsPath path, bool newMode);
  void CommandValues(long long& engineMode, long long& deckFlag, StreamsPath& path);
  void ForgetEditEngineSlots();
};
