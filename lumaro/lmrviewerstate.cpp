/*
 * Builds, wires and tears down the modules behind one viewer: device, clip, engine, edit engine,
 * serial line and deck control. Records arrive through Set, Query, Read and Write, which take the
 * lock and route by record id; a changed mode, clip path or device makes Set rebuild modules. A
 * rebuild runs setMode, setClip, setFormat and OpenBase in that order, and teardown counts the
 * written frames before the engine goes, because closing the clip depends on that count.
 * commandRecord holds the wanted mode and path, deviceRecord the wanted device, and guiStates what
 * each viewer mode remembers while another is shown.
 */
#include "lmrviewerstate.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>

#include <sys/stat.h>

#include "lmrcaptureengine.h"
#include "lmrcapturesetup.h"
#include "lmrdatasingleton.h"
#include "lmredittotape.h"
#include "lmrmodulesettings.h"
#include "lmrplaybackengine.h"
#include "streamsautosettings.h"
#include "streamsclip.h"
#include "streamscontrol.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataframework.h"
#include "streamsdataprotocol.h"
#include "streamsdevice.h"
#include "streamsdevicefactory.h"
#include "streamsfilemovjournal.h"
#include "streamsfourcc.h"
#include "streamsio.h"
#include "streamsiozkrserial.h"
#include "streamspack.h"
#include "vyxsystemtime.h"
#include "zkr4devicescanner.h"

namespace {

StreamsLib* NewPlaybackEngine() { return new EnginePlayback; }
StreamsLib* NewEditEngine() { return new EngineEdit; }

const long long kOwnerCode = StreamsFourccCode('E', 'n', 'G', 'r');

bool Is(StreamsData& data, const char* id) { return data.IsSameId(id); }

// Closes and deletes a module the viewer state owns.
template <class T>
StreamsErr CloseAndDelete(T*& module) {
  // The module must not be null. It is taken by reference so that the caller's own pointer is
  // cleared too, which the null tests throughout this class rely on.
  StreamsErr result = module->Close();
  delete module;
  module = nullptr;
  return result;
}

// Compares device and inode rather than names, so a different file that has since taken the same
// path does not match. An empty path or a failed stat counts as no match.
bool SameFile(const QString& path, unsigned long long device, unsigned long long inode) {
  struct stat st;
  return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
         (unsigned long long)st.st_dev == device && (unsigned long long)st.st_ino == inode;
}

}  // namespace

void ViewerModeGUIState::reset(int mode) {
  // Each row lists the flags to switch on for one mode and ends with -1. The end mark matters
  // because unused places are filled with 0, which is itself a valid flag index. The middle row
  // fills all 20 places, so one more flag there needs a wider array and a higher loop limit.
  static const int on[3][20] = {
      {0, 11, 13, 14, 15, 19, -1},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 16, 17, 18, 19, 21, 22, 23, -1},
      {0, 11, 16, 19, -1},
  };
  for (bool& flag : guiFlags) flag = false;
  for (int i = 0; i < 20 && on[mode][i] >= 0; ++i) guiFlags[on[mode][i]] = true;
  markIn = markOut = mediaIn = 0;
  mediaOut = mode == 1 ? 0 : 5184000;
  videoFcc = 0;
  dropFrame = false;
  timeBase = VyxTimeBase();
  clipPath.clear();
}

LmrViewerState::LmrViewerState(StreamsIo* screenModule) {
  SetId("LmrViewerState");
  // With index -1 the Open at the end of this constructor sets up no device; that waits until
  // setDevice(int) stores a real index.
  deviceRecord.SetType(StreamsDataDevice::kDeviceIndex, -1LL);
  screen = screenModule;
  m_device = nullptr;
  engine = nullptr;
  // The pack is shared through the singleton and is never deleted here, unlike the clip, the
  // engines and the device.
  pack = LmrDataSingleton::getPointerToPack();
  clip = nullptr;
  editEngine = nullptr;
  serialIo = nullptr;
  deckControl = nullptr;
  openClipOnCreate = true;
  engineGeneration = 0;
  StreamsFourcc sowt(StreamsFourccCode('s', 'o', 'w', 't'));
  VyxAudioBase audio(48000, sowt.QueryBufferSize(1), 2, sowt.QueryBigEndian(), sowt.QueryFloat(), 1);
  media.SetType(StreamsDataMedia::kAudioFormat, audio);
  // Has to come before Open: setDevice fills in the capability flags that reset clears. With no
  // device yet, Open leaves canPlayback true and the other two false.
  reset();
  Open();
}

LmrViewerState::~LmrViewerState() {
  // CloseBase deletes the edit engine only while the deck flag is set, so one may be left after
  // this call.
  Close();
  // An edit engine kept after its run is still owned here.
  delete editEngine;
  editEngine = nullptr;
}

// Resets only the values shown to the user and the per-mode memory. Modules, commandRecord and
// deviceRecord stay as they are, so this alone does not change what is running.
void LmrViewerState::reset() {
  deviceIndex = -1;
  playSpeed = 0;
  playType = 7;
  frameworkState = 5;
  deckFrameRate = 0;
  deckDropFrame = false;
  savedSliderPosition = 0;
  droppedFrames = 0;
  canCapture = false;
  canPlayback = false;
  hasSerialPort = false;
  for (char* text : {markInText, markOutText, durationText, currentText}) {
    std::memset(text, 0, 15);
    // Twelve bytes hold the eleven characters and the closing zero; the rest of the 15 are already
    // zero.
    LMR::strncpy(text, "00:00:00:00", 12);
  }
  deckRemote = false;
  deckOnline = false;
  ettOperation = 0;
  ettActive = false;
  ettVideoArmed = true;
  ettPreview = false;
  for (bool& armed : ettAudioArmed) armed = true;
  for (int m = 0; m < 3; ++m) guiStates[m].reset(m);
  mode = 0;
}

StreamsDevice* LmrViewerState::device() { return m_device; }

// Null both when there is no device and when there is one that is not acquired, so one test covers
// both for the caller.
StreamsDevice* LmrViewerState::deviceIfAcquired() {
  return m_device != nullptr && m_device->QueryIsAcquired() ? m_device : nullptr;
}

void LmrViewerState::CommandValues(long long& engineMode, long long& deckFlag, StreamsPath& path) {
  engineMode = commandRecord.QueryInt64(EngineDataLumaro::kEngineMode);
  deckFlag = commandRecord.QueryInt64(EngineDataLumaro::kDeckFlag);
  commandRecord.QueryType(EngineDataLumaro::kClipPath, path);
}

StreamsErr LmrViewerState::Open() {
  StreamsErr result = 3;
  if (screen != nullptr) result = screen->Open();
  // A device that is already set up is kept; only a missing one is made from deviceRecord.
  if (m_device == nullptr) result = setDevice();
  return result;
}

// Disconnects before deleting, and closes the deck control before the serial line it is connected
// to. The screen is closed but not deleted. deviceRecord and commandRecord survive, which lets
// DeviceChange call Close and Open and get everything back from them.
StreamsErr LmrViewerState::Close() {
  StreamsErr result = DisconnectAll();
  if (engine != nullptr) {
    CloseBase();
    engine = nullptr;
  }
  if (deckControl != nullptr) CloseAndDelete(deckControl);
  if (serialIo != nullptr) CloseAndDelete(serialIo);
  if (m_device != nullptr) CloseAndDelete(m_device);
  ForgetEditEngineSlots();
  if (screen != nullptr) screen->Close();
  return result;
}

void LmrViewerState::ForgetEditEngineSlots() {
  // An edit engine that outlives the modules it was wired to keeps no stale
  // slots; it is wired again before its next run.
  if (editEngine == nullptr) return;
  // Slot 2 of the edit engine holds the engine and slot 1 the deck control, as ConnectAllBase
  // wires them.
  if (engine == nullptr) editEngine->Disconnect(2);
  if (deckControl == nullptr) editEngine->Disconnect(1);
}

// Sets up the device named by deviceRecord. The loop runs once and serves only so that a break
// reaches the shared cleanup below. Success is decided by ok, not by the returned code, which is
// just that of the last step. Failure always returns 7; whether the device was absent is kept in
// m_deviceAbsent, and deviceCameBack looks for it again only then.
StreamsErr LmrViewerState::setDevice() {
  int index = deviceRecord.QueryInt32(StreamsDataDevice::kDeviceIndex);
  long long owner = deviceRecord.QueryInt64(StreamsDataDevice::kOwner);
  long long key18 = deviceRecord.QueryInt64(StreamsDataDevice::kScaleType);
  StreamsErr result = 7;
  bool ok = false;
  bool absent = false;
  do {
    if (index < 0) break;
    // With the device last set up here unplugged, the next one moves to its
    // index: that one is not taken in its place, and the device is looked
    // for again until it is back.
    CZKR4DeviceScanner scanner(true, 256);
    ZKR4DeviceInfo info;
    const bool listed = scanner.GetDeviceInfo(uint32_t(index), info, false);
    // Both serial number and id must match the device last set up at this same index. Asking for
    // another index skips the test, so the user can still choose a different device.
    if (listed && m_deviceKnown && index == m_knownIndex &&
        (info.serialNumber != m_deviceSerial || unsigned(info.deviceID) != m_deviceId)) {
      absent = true;
      break;
    }
    m_device = StreamsDeviceFactory::CreateComponent(unsigned(index), true);
    absent = m_device == nullptr;
    if (m_device == nullptr) break;
    long long engineMode = commandRecord.QueryInt64(EngineDataLumaro::kEngineMode);
    long long deckFlag = commandRecord.QueryInt64(EngineDataLumaro::kDeckFlag);
    long long direction = (engineMode == 2 || (engineMode == 3 && deckFlag == 0)) ? 2 : 1;
    StreamsDataDevice record;
    record.SetType(StreamsDataDevice::kDeviceIndex, (long long)index);
    record.SetType(StreamsDataDevice::kOwner, owner);
    record.SetType(StreamsDataDevice::kDirection, direction);
    record.SetType(StreamsDataDevice::kModeFlags, 13LL);
    record.SetType(StreamsDataDevice::kScaleType, key18);
    unsigned int codec = 0;
    if (engineMode == 2) {
      LMR::CaptureSettings settings;
      LmrCaptureSetup::getCaptureSettings(&settings);
      codec = settings.videoFormatFcc;
      record.SetType(StreamsDataDevice::kVideoFormat, (long long)LmrCaptureSetup::getPreferredHwVideoFormat(codec));
      record.SetType(StreamsDataDevice::kFramesPerVertical, (long long)LmrCaptureSetup::getFramePerVertical(codec));
    }
    // The record goes in before Open, so the device opens with the wanted direction, scaling and,
    // for capture, video format.
    m_device->Set(record);
    result = m_device->Open(true);
    absent = result == 3;  // no device at the index
    if (result != 0) break;
    // Kept as the reference for followDefaultVideoFormat, which rebuilds when the device later
    // reports another default.
    m_setUpDefaultFormat = m_device->QueryDefaultVideoFormat();
    // The identity is stored only after a successful open, so a failed attempt does not change
    // which device is being looked for.
    if (listed) {
      m_deviceKnown = true;
      m_knownIndex = index;
      m_deviceSerial = info.serialNumber;
      m_deviceId = unsigned(info.deviceID);
    }
    if (engineMode == 2) {
      Vyx_PixelFormat preferred = LmrCaptureSetup::getPreferredHwPixelFormat(codec, m_device->QueryDefaultPixelFormat());
      m_device->SetPixelFormat(preferred);
    }
    StreamsDataDeviceFeatures features;
    m_device->Query(features);
    audioFormat = features.QueryAudioBase(StreamsDataDeviceFeatures::kAudioFormat);
    result = m_device->Query(record);
    StreamsDataControl init(StreamsDataControl::kCommand, 34);
    result = m_device->Write(init);
    // Takes back what the device reports after opening, so deviceRecord holds the settings in
    // force and not only the requested ones.
    result = deviceRecord.Set(record);
    StreamsDataDeviceFeatures abilities;
    result = m_device->Query(abilities);
    // Bit 0 allows capture, bit 1 playback and bit 6 tells of a serial port. For example, 0x42
    // gives playback and a serial port but no capture.
    long long bits = abilities.QueryInt64(StreamsDataDeviceFeatures::kCapabilityFlags);
    canCapture = (bits & 0x1) != 0;
    canPlayback = (bits & 0x2) != 0;
    hasSerialPort = (bits & 0x40) != 0;
    // A mode change deletes the device but keeps the deck control and its serial line, so an
    // existing pair is reused here. A serial line or deck that fails to open does not make the
    // device set-up fail.
    if (deckControl == nullptr && hasSerialPort) {
      serialIo = new StreamsIoZkrSerial;
      StreamsDataSerial serial;
      serial.SetType(StreamsDataSerial::kDeviceIndex, (long long)index);
      serial.SetType(StreamsDataSerial::kLineSpeed, 115200LL);
      serialIo->Set(serial);
      serialIo->Open(true);
      deckControl = new StreamsControl(true);
      deckControl->Connect(*serialIo, 1);
      StreamsDataProtocolSetting setting;
      bool matchDeck = false;
      LMR::setProtocolSettingFromPrefs(&setting, nullptr, &matchDeck);
      deckControl->Set(setting);
      result = deckControl->Open();
    }
    ok = true;
  } while (false);
  m_deviceAbsent = absent;
  if (ok) return result;

  // Without a device the viewer can still play clips to the screen, so playback stays allowed
  // while capture and the deck are switched off.
  canCapture = false;
  canPlayback = true;
  hasSerialPort = false;
  if (deckControl != nullptr) {
    // All eight slots are emptied before the delete, so no connection outlives the module.
    for (unsigned int slot = 0; slot < 8; ++slot) deckControl->Disconnect(slot);
    delete deckControl;
    deckControl = nullptr;
  }
  if (serialIo != nullptr) {
    for (unsigned int slot = 0; slot < 8; ++slot) serialIo->Disconnect(slot);
    delete serialIo;
    serialIo = nullptr;
  }
  delete m_device;
  m_device = nullptr;
  ForgetEditEngineSlots();
  return 7;
}

// Throws away the old engine, clip and device and makes the engine for the new pair; the engine is
// only created here, and OpenBase wires and opens it. When ModeChange calls this, commandRecord
// already holds the new values, so the teardown reads the new mode and deck flag. A pair not
// listed returns 3 and leaves engine null, which makes setClip return 15 and Rebuild skip
// OpenBase.
StreamsErr LmrViewerState::setMode(int engineMode, int deckFlag) {
  clearCurrentMode();
  if (m_device == nullptr) setDevice();
  StreamsErr result = 0;
  if (engineMode == 1 && deckFlag == 0) {
    engine = NewPlaybackEngine();
    openClipOnCreate = true;
  } else if (engineMode == 2 && deckFlag == 0) {
    engine = new EngineCapture;
    openClipOnCreate = true;
  } else if (engineMode == 3 && deckFlag != 0) {
    engine = NewPlaybackEngine();
    openClipOnCreate = true;
  } else if (engineMode == 3 && deckFlag == 0) {
    engine = new EngineCapture;
    openClipOnCreate = true;
  } else if (engineMode == 2 && deckFlag != 0) {
    engine = new EngineCapture;
    // Here ReplaceClip and OpenBase leave the clip unopened, unlike in the other modes.
    openClipOnCreate = false;
  } else {
    result = 3;
  }
  if (m_device != nullptr) {
    // The record is refreshed from the device first, so that writing it back changes only the
    // direction.
    m_device->Query(deviceRecord);
    deviceRecord.SetType(StreamsDataDevice::kDirection, engineMode == 2 ? 2LL : 1LL);
    m_device->Set(deviceRecord);
  }
  return result;
}

// CloseBase also closes the clip, so after this the engine, the clip and the device are gone when
// an engine was there. Deck control and serial line stay.
StreamsErr LmrViewerState::clearCurrentMode() {
  StreamsErr result = DisconnectAll();
  if (engine != nullptr) {
    result = CloseBase();
    engine = nullptr;
  }
  if (m_device != nullptr) result = CloseAndDelete(m_device);
  return result;
}

StreamsErr LmrViewerState::OpenBase() {
  long long engineMode = commandRecord.QueryInt64(EngineDataLumaro::kEngineMode);
  long long deckFlag = commandRecord.QueryInt64(EngineDataLumaro::kDeckFlag);
  StreamsErr result = 15;
  if (clip == nullptr) {
    clip = new StreamsClip;
    // This clip has no file; it is made only when setClip did not leave one, so that the engine
    // has something in its clip slot.
    if (openClipOnCreate) clip->Open();
    result = 0;
  }
  if (engine == nullptr) engine = engineMode == 2 ? new EngineCapture : NewPlaybackEngine();
  // Wiring comes before the engine's Open, so it opens with its screen, clip, pack and device in
  // place.
  ConnectAllBase();
  if (engine != nullptr) result = engine->Open();
  // Made after the wiring above and so not connected yet. Write connects it through ConnectAll,
  // and WriteBase connects again before opening it for command 32.
  if (deckFlag != 0 && editEngine == nullptr) editEngine = NewEditEngine();
  return result;
}

StreamsErr LmrViewerState::CloseBase() {
  long long engineMode = commandRecord.QueryInt64(EngineDataLumaro::kEngineMode);
  long long deckFlag = commandRecord.QueryInt64(EngineDataLumaro::kDeckFlag);
  // Has to be read first: the count comes from the engine, and once that is deleted the answer
  // would be -1 and an empty movie would be kept.
  const long long frames = FramesWrittenNow();
  if (deckFlag != 0 && editEngine != nullptr) {
    // The edit engine goes before the engine it is connected to.
    delete editEngine;
    editEngine = nullptr;
  }
  if (engine != nullptr) {
    engine->Close();
    engine->Disconnect(6);
    delete engine;
    engine = nullptr;
    // Lets a reader of engine results notice that they came from an engine that no longer exists.
    ++engineGeneration;
  }
  // The clip closes after the engine is gone, so nothing is still connected to it.
  if (clip != nullptr) CloseClipModule(frames);
  if (engineMode == 3) ettActive = false;
  ForgetEditEngineSlots();
  return 0;
}

StreamsErr LmrViewerState::ConnectAll() {
  if (engine == nullptr) return 1;
  if (screen != nullptr) engine->Connect(*screen, 6);
  if (m_device != nullptr) engine->Connect(*m_device, 1);
  if (pack != nullptr) engine->Connect(*pack, 7);
  return ConnectAllBase();
}

// The slots are fixed: on the engine 1 is the device, 2 the clip, 6 the screen and 7 the pack; the
// clip also takes the pack in 7. Whatever is null is left out, so this can be called at any stage
// and again later. The result is that of the last connection tried, or 1 when there was none.
StreamsErr LmrViewerState::ConnectAllBase() {
  StreamsErr result = 1;
  long long deckFlag = commandRecord.QueryInt64(EngineDataLumaro::kDeckFlag);
  if (engine != nullptr && screen != nullptr) result = engine->Connect(*screen, 6);
  if (clip != nullptr && pack != nullptr) result = clip->Connect(*pack, 7);
  if (engine != nullptr && clip != nullptr) result = engine->Connect(*clip, 2);
  if (engine != nullptr && pack != nullptr) result = engine->Connect(*pack, 7);
  if (engine != nullptr && m_device != nullptr) result = engine->Connect(*m_device, 1);
  if (deckFlag != 0 && editEngine != nullptr && deckControl != nullptr) result = editEngine->Connect(*deckControl, 1);
  if (deckFlag != 0 && editEngine != nullptr && engine != nullptr) result = editEngine->Connect(*engine, 2);
  return result;
}

StreamsErr LmrViewerState::DisconnectAllBase() {
  StreamsErr result = 15;
  long long deckFlag = commandRecord.QueryInt64(EngineDataLumaro::kDeckFlag);
  if (deckFlag != 0 && editEngine != nullptr)
    for (unsigned int slot = 0; slot < 8; ++slot) result = editEngine->Disconnect(slot);
  if (engine != nullptr)
    for (unsigned int slot = 0; slot < 8; ++slot) result = engine->Disconnect(slot);
  if (clip != nullptr)
    for (unsigned int slot = 0; slot < 8; ++slot) result = clip->Disconnect(slot);
  return result;
}

// Without an engine nothing at all is disconnected, not even the clip, and 15 is returned.
StreamsErr LmrViewerState::DisconnectAll() {
  if (engine == nullptr) return 15;
  StreamsErr result = DisconnectAllBase();
  for (unsigned int slot = 0; slot < 8; ++slot) result = engine->Disconnect(slot);
  return result;
}

// For capture the device gets its own record back with the video format set to 0. For playback the
// settings are worked out from the clip's media and the device's features, so a clip must already
// be in place. The 10 is returned only when there is no device, since otherwise the result of Set
// replaces it.
StreamsErr LmrViewerState::setFormat() {
  long long engineMode = commandRecord.QueryInt64(EngineDataLumaro::kEngineMode);
  long long deckFlag = commandRecord.QueryInt64(EngineDataLumaro::kDeckFlag);
  StreamsDataDevice outgoing, working;
  StreamsErr result = 0;
  if (engineMode == 2 || (engineMode == 3 && deckFlag == 0)) {
    if (m_device != nullptr) {
      result = m_device->Query(outgoing);
      outgoing.SetType(StreamsDataDevice::kVideoFormat, 0LL);
    } else {
      result = 10;
    }
  } else if (engineMode == 1 || (engineMode == 3 && deckFlag == 1)) {
    if (m_device != nullptr && clip != nullptr) {
      StreamsDataDeviceFeatures features;
      m_device->Query(working);
      m_device->Query(features);
      working.SetType(StreamsDataDevice::kVideoFormat, 0LL);
      working.SetType(StreamsDataDevice::kPixelFormat, 0LL);
      StreamsDataMedia clipMedia;
      clip->Query(clipMedia);
      StreamsAutoSettings automatic;
      automatic.Set(clipMedia);
      automatic.Set(features);
      result = automatic.Do(working, outgoing);
    } else {
      result = 10;
    }
  }
  if (m_device != nullptr) result = m_device->Set(outgoing);
  return result;
}

StreamsErr LmrViewerState::setClip(StreamsPath path, int engineMode) {
  if (engine == nullptr) return 15;
  // A special file is not a path on disk, so the clip gets an empty path instead.
  if (LMR::isSpecialFile(LMR::streamsPathToQString(path))) path = StreamsPath();
  StreamsDataFile file;
  file.SetType(StreamsDataFile::kPath, path);
  file.SetType(StreamsDataFile::kWrite, engineMode == 2 ? 1LL : 0LL);
  file.SetType(StreamsDataFile::kRead, engineMode == 2 ? 0LL : 1LL);
  // Rebuild gets here from ModeChange and DeviceChange while Set already holds the lock, and Set
  // takes it again on the same thread. The lock therefore has to be recursive.
  return Set(file);
}

StreamsErr LmrViewerState::closeRecordedClip() { return closeClip(); }

// Frames written into the clip's file: 0 when no recording went to it, -1
// when that cannot be known (a capture the edit engine drives).
long long LmrViewerState::FramesWrittenNow() {
  // An image sequence's file is named by its frames, not known up front: the
  // engine's count is still its own.
  if (!m_written.valid && !m_written.recorded) return 0;
  // This test must stand before the next one. A take driven by the edit engine never sets
  // recorded, so it would otherwise count as 0 frames and its movie could be removed on close.
  if (commandRecord.QueryInt64(EngineDataLumaro::kDeckFlag) != 0) return -1;
  if (!m_written.recorded) return 0;
  StreamsDataFrameworkStatus status;
  // Unknown is -1 and not 0, because 0 allows CloseClipModule to delete the file.
  if (engine == nullptr || engine->Query(status) != 0) return -1;
  return status.QueryInt64(StreamsDataFrameworkStatus::kFramesWritten);
}

void LmrViewerState::NoteWrittenFile(const StreamsPath& path) {
  // Cleared before the checks, so a path that is empty, cannot be found or is not a regular file
  // leaves nothing valid. This also clears recorded, which command 13 sets again when a recording
  // starts.
  m_written = WrittenFile();
  const QString file = LMR::streamsPathToQString(const_cast<StreamsPath&>(path));
  struct stat st;
  if (clip == nullptr || file.isEmpty() || ::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return;
  // An image sequence never counts as a movie here, even when its genre also has the movie bit.
  const uint64_t genre = clip->QueryGenre();
  m_written.valid = true;
  m_written.path = file;
  m_written.device = (unsigned long long)st.st_dev;
  m_written.inode = (unsigned long long)st.st_ino;
  m_written.movie = (genre & StreamsClip::kGenreWrites) && (genre & StreamsClip::kGenreMovie) &&
                    !(genre & StreamsClip::kGenreSequence);
}

// The one close of the clip. A movie it made that got no frame has no track:
// no file is better than one no player opens (nor its journal).
StreamsErr LmrViewerState::CloseClipModule(long long frames) {
  // Copied and cleared first, so the facts about this file cannot be applied to the next clip.
  const WrittenFile written = m_written;
  m_written = WrittenFile();
  // Where the file is now: its folder may have been renamed or deleted.
  QString now = written.path;
  if (written.valid && !SameFile(written.path, written.device, written.inode))
    now = LMR::pathOfOpenFile(written.device, written.inode);
  // The present path was looked up while the clip was still open; size and identity are tested
  // only after closing, when the file has its final content.
  const StreamsErr result = CloseAndDelete(clip);
  bool removed = false;
  // Removal needs exactly 0 frames, so an unknown count of -1 keeps the file, and the file found
  // must still be the one noted. A movie without frames goes whatever its size, while another kind
  // goes only when it is empty: a 2 KB non-movie file stays.
  if (written.valid && frames == 0 && SameFile(now, written.device, written.inode) &&
      (written.movie || QFileInfo(now).size() == 0)) {
    removed = QFile::remove(now);
    const QString journal = now + QString::fromLatin1(StreamsFileMovJournal::kSuffix);
    if (removed && QFileInfo(journal).isFile()) QFile::remove(journal);
    if (removed) qWarning().noquote() << "No frame was recorded; the empty movie was removed:" << now;
  }
  // Filled in only when a recording was started, so closing a clip that was merely prepared
  // reports no end. For a file that was never noted, such as an image sequence, path is empty
  // while frames still tells the engine's count.
  if (written.recorded) {
    recordingEnd = RecordingEnd();
    recordingEnd.valid = true;
    recordingEnd.path = written.path;
    recordingEnd.now = now;
    recordingEnd.frames = frames;
    recordingEnd.closed = result;
    recordingEnd.removed = removed;
  }
  return result;
}

// Rebuilds an idle capture when the device's default video format has changed since set-up, and
// tells whether it did. setMode runs setDevice, which stores the new default, so the next call
// finds nothing to do as long as the device could be set up. Rebuild is told false because setMode
// has already run.
bool LmrViewerState::followDefaultVideoFormat() {
  VyxAutoLock guard(&lock);
  long long engineMode, deckFlag;
  StreamsPath path;
  CommandValues(engineMode, deckFlag, path);
  if (engineMode != 2 || m_device == nullptr || engine == nullptr) return false;
  // A default that cannot be read (the device unplugged) is no new format.
  const Vyx_VideoFormat wanted = m_device->QueryDefaultVideoFormat();
  if (wanted == Vyx_VideoFormat_None || wanted == m_setUpDefaultFormat) return false;
  StreamsDataFrameworkStatus status;
  engine->Query(status);
  const long long state = status.QueryInt64(StreamsDataFrameworkStatus::kEngineState);
  if (state == 2 || state == 4) return false;  // a recording keeps the format it began with
  setMode(int(engineMode), int(deckFlag));
  Rebuild(engineMode, deckFlag, path, false);
  return true;
}

// With the engine idle, whether its reads have found the device missing
// (capture and playback count them alike) for long enough to look.
bool LmrViewerState::IdleAndMissing(long long engineMode) {
  StreamsDataFrameworkStatus status;
  if (engine == nullptr || engine->Query(status) != 0) return false;
  const long long state = status.QueryInt64(StreamsDataFrameworkStatus::kEngineState);
  if (engineMode == 2 && (state == 2 || state == 4)) return false;  // a recording runs
  if (engineMode != 2 && state == 4) return false;                  // playing: its fault tells
  // At 9 the answer is still no, at 10 it is yes, so a few failed reads do not start a device
  // scan.
  return status.QueryInt64(StreamsDataFrameworkStatus::kValue7) >= 10;
}

// Scans anew on each call, so it sees devices plugged in or removed since the last one. The stored
// identity means something only after a successful set-up; both callers check m_deviceKnown first.
bool LmrViewerState::SameDeviceListed(int index) {
  CZKR4DeviceScanner scanner(true, 256);
  ZKR4DeviceInfo info;
  if (!scanner.GetDeviceInfo(uint32_t(index), info, false)) return false;
  return info.serialNumber == m_deviceSerial && unsigned(info.deviceID) == m_deviceId;
}

// Only reports that the device is back; setting it up again is left to the caller. It covers a
// device object that is still here but went missing while idle, and a set-up that found no device.
// With the deck flag set the answer is always false.
bool LmrViewerState::deviceCameBack() {
  VyxAutoLock guard(&lock);
  long long engineMode, deckFlag;
  StreamsPath path;
  CommandValues(engineMode, deckFlag, path);
  const int index = deviceRecord.QueryInt32(StreamsDataDevice::kDeviceIndex);
  if (!m_deviceKnown || index < 0 || deckFlag != 0) return false;
  if (m_device != nullptr) {
    if (!IdleAndMissing(engineMode)) return false;
  } else {
    // Set up while it was unplugged: looked for again about once a second.
    if (!m_deviceAbsent) return false;
    const auto now = std::chrono::steady_clock::now();
    // Calls at 0, 0.4 and 1.1 seconds scan at the first and the third; the second returns false
    // without looking.
    if (now - m_lastLookForDevice < std::chrono::seconds(1)) return false;
    m_lastLookForDevice = now;
  }
  return SameDeviceListed(index);
}

// The counterpart of deviceCameBack, with the same idle test: true when the device has stopped
// answering and its index is empty or holds another device.
bool LmrViewerState::deviceWentAway() {
  VyxAutoLock guard(&lock);
  long long engineMode, deckFlag;
  StreamsPath path;
  CommandValues(engineMode, deckFlag, path);
  const int index = deviceRecord.QueryInt32(StreamsDataDevice::kDeviceIndex);
  if (!m_deviceKnown || index < 0 || deckFlag != 0 || m_device == nullptr) return false;
  return IdleAndMissing(engineMode) && !SameDeviceListed(index);
}

StreamsErr LmrViewerState::closeClip() {
  if (clip == nullptr) return 15;
  // Counted while the engine still has the clip connected.
  const long long frames = FramesWrittenNow();
  if (engine != nullptr) {
    // The engine lets go of the clip, then 100 ms pass before the clip is deleted, so the engine
    // is not left working on a deleted one. Callers that come through Set or Write hold the lock
    // for that time.
    engine->Disconnect(2);
    VyxTime::SleepInMicroseconds(100000);
  }
  return CloseClipModule(frames);
}

// ---- record routing ----

StreamsErr LmrViewerState::Set(StreamsData& data) {
  VyxAutoLock guard(&lock);
  if (Is(data, "EngineDataLumaro")) return ModeChange(data);
  if (Is(data, "StreamsDataDevice")) return DeviceChange(data);
  if (Is(data, "StreamsDataPack")) return pack != nullptr ? pack->Set(data) : 3;
  if (Is(data, "StreamsDataWindow")) return screen != nullptr ? screen->Set(data) : 3;
  if (Is(data, "StreamsDataFile")) return ReplaceClip(data);
  if (Is(data, "StreamsDataProtocolSetting")) return deckControl != nullptr ? deckControl->Set(data) : 3;
  if (Is(data, "StreamsDataMedia")) {
    // Kept even without an engine, because ReplaceClip gives this description to the next clip
    // opened for writing.
    StreamsErr result = media.Set(data);
    if (engine != nullptr) result = SetBase(data);
    return result;
  }
  if (engine != nullptr) return SetBase(data);
  return 3;
}

// setClip goes first because setFormat reads the clip's media for playback. OpenBase then wires
// and opens the engine, and the format is set once more on the device as it is after that. Pass
// newMode as false when setMode has just run, or the modules are torn down twice.
StreamsErr LmrViewerState::Rebuild(long long engineMode, long long deckFlag, StreamsPath path, bool newMode) {
  StreamsErr result = 0;
  if (newMode) setMode(int(engineMode), int(deckFlag));
  result = setClip(path, int(engineMode));
  result = setFormat();
  if (engine != nullptr) {
    result = OpenBase();
    result = setFormat();
  }
  return result;
}

StreamsErr LmrViewerState::ModeChange(StreamsData& record) {
  long long mode0, deck0, mode1, deck1;
  StreamsPath path0, path1;
  CommandValues(mode0, deck0, path0);
  // The old values are read before this merge and the new ones after it, so a record that repeats
  // the current mode and path rebuilds nothing.
  StreamsErr result = commandRecord.Set(record);
  CommandValues(mode1, deck1, path1);
  bool newMode = mode0 != mode1 || deck0 != deck1;
  // A new clip for the playback engine gets a new engine, as a mode change
  // does: the old one reopened on it stayed idle, and what the old one
  // reported of its clip counts as an engine that is gone.
  const bool playsClips = mode1 == 1 || (mode1 == 3 && deck1 == 0);
  // Going from clip A to clip B in mode 1 makes a new engine here and then rebuilds. A new path in
  // mode 2 keeps the capture engine, and only the Rebuild below changes the clip.
  if (newMode || (path0 != path1 && playsClips && engine != nullptr)) setMode(int(mode1), int(deck1));
  if (path0 != path1 || newMode) result = Rebuild(mode1, deck1, path1, false);
  return result;
}

StreamsErr LmrViewerState::DeviceChange(StreamsData& record) {
  int index0 = deviceRecord.QueryInt32(StreamsDataDevice::kDeviceIndex), owner0 = deviceRecord.QueryInt32(StreamsDataDevice::kOwner), key0 = deviceRecord.QueryInt32(StreamsDataDevice::kScaleType);
  StreamsErr result = deviceRecord.Set(record);
  int index1 = deviceRecord.QueryInt32(StreamsDataDevice::kDeviceIndex), owner1 = deviceRecord.QueryInt32(StreamsDataDevice::kOwner), key1 = deviceRecord.QueryInt32(StreamsDataDevice::kScaleType);
  // A record that changes neither index, owner nor scaling leaves the open modules alone.
  if (index0 == index1 && owner0 == owner1 && key0 == key1) return result;
  // Open sets up a device only when there is none, so Close has to remove the old one first.
  Close();
  Open();
  long long engineMode, deckFlag;
  StreamsPath path;
  CommandValues(engineMode, deckFlag, path);
  return Rebuild(engineMode, deckFlag, path, true);
}

StreamsErr LmrViewerState::ReplaceClip(StreamsData& file) {
  // Returns at once when there is no clip; otherwise the old file is finished, and removed if it
  // stayed empty, before the new one is opened.
  closeClip();
  clip = new StreamsClip;
  // The file record, and the media when writing, must be set before Open.
  StreamsErr result = clip->Set(file);
  if (file.QueryBool(StreamsDataFile::kWrite)) {
    // A clip opened for writing takes the whole media description kept for
    // it: with only its audio the file would get no video track.
    StreamsDataMedia clipMedia;
    clipMedia.Copy(media, clipMedia);
    VyxAudioBase audio = media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
    // The clip is given interleaved audio even when the kept description says otherwise; media
    // itself is not changed.
    if (!audio.GetInterleaved()) audio.SetInterleaved(1);
    clipMedia.SetType(StreamsDataMedia::kAudioFormat, audio);
    clip->Set(clipMedia);
  }
  if (openClipOnCreate) result = clip->Open();
  // A file the clip did not open is not its own: nothing of it is removed
  // when the clip closes.
  m_writtenClipFailed = file.QueryBool(StreamsDataFile::kWrite) && openClipOnCreate && result != 0;
  if (file.QueryBool(StreamsDataFile::kWrite) && !m_writtenClipFailed) {
    StreamsPath path;
    file.QueryType(StreamsDataFile::kPath, path);
    // Comes after Open, because NoteWrittenFile reads the file's identity from disk and so needs
    // the file to exist.
    NoteWrittenFile(path);
  }
  return result;
}

StreamsErr LmrViewerState::SetBase(StreamsData& data) {
  if (Is(data, "StreamsDataClip") || Is(data, "StreamsDataMedia")) {
    // A clip or media record goes to every module present here, and the result is that of the last
    // one, normally the engine.
    StreamsErr result = 3;
    if (clip != nullptr) result = clip->Set(data);
    if (editEngine != nullptr) result = editEngine->Set(data);
    if (engine != nullptr) result = engine->Set(data);
    return result;
  }
  if (Is(data, "StreamsDataFile")) return ReplaceClip(data);
  if (Is(data, "StreamsDataProtocolStatus")) return deckControl != nullptr ? deckControl->Set(data) : 3;
  if (Is(data, "StreamsDataEdit") || Is(data, "StreamsDataEdl"))
    return editEngine != nullptr ? editEngine->Set(data) : 3;
  return engine != nullptr ? engine->Set(data) : 3;
}

StreamsErr LmrViewerState::Query(StreamsData& data) {
  VyxAutoLock guard(&lock);
  if (Is(data, "EngineDataLumaro")) return commandRecord.Query(data);
  if (Is(data, "StreamsDataDevice")) {
    if (m_device == nullptr) return 3;
    // The answer comes from the device's present state, and deviceRecord is refreshed along the
    // way. Without a device, 3 is returned and the caller's record is not filled.
    m_device->Query(deviceRecord);
    return deviceRecord.Query(data);
  }
  if (Is(data, "StreamsDataDeviceFeatures")) return m_device != nullptr ? m_device->Query(data) : 3;
  if (Is(data, "StreamsDataPack")) return pack != nullptr ? pack->Query(data) : 3;
  if (Is(data, "StreamsDataWindow")) return screen != nullptr ? screen->Query(data) : 3;
  if (Is(data, "StreamsDataProtocolSetting")) return deckControl != nullptr ? deckControl->Query(data) : 3;
  // From here on an engine is needed, even for records that QueryBase takes from the clip or the
  // deck control.
  if (engine != nullptr) return QueryBase(data);
  return 3;
}

StreamsErr LmrViewerState::QueryBase(StreamsData& data) {
  if (Is(data, "StreamsDataClip") || Is(data, "StreamsDataMedia")) return clip != nullptr ? clip->Query(data) : 3;
  if (Is(data, "StreamsDataProtocolStatus")) return deckControl != nullptr ? deckControl->Query(data) : 3;
  if (Is(data, "StreamsDataEdit") || Is(data, "StreamsDataEdl") || Is(data, "StreamsDataEditStatus"))
    return editEngine != nullptr ? editEngine->Query(data) : 3;
  return engine != nullptr ? engine->Query(data) : 3;
}

StreamsErr LmrViewerState::Read(StreamsData& data) {
  VyxAutoLock guard(&lock);
  if (engine == nullptr) return 3;
  return ReadBase(data);
}

StreamsErr LmrViewerState::ReadBase(StreamsData& data) {
  if (Is(data, "StreamsDataClip") || Is(data, "StreamsDataMedia")) return clip != nullptr ? clip->Read(data) : 3;
  if (Is(data, "StreamsDataControl")) return deckControl != nullptr ? deckControl->Read(data) : 3;
  // Not tested for null here; Read has done that.
  return engine->Read(data);
}

StreamsErr LmrViewerState::Write(StreamsData& data) {
  VyxAutoLock guard(&lock);
  if (engine == nullptr) return 3;
  // Connects again on every write, so modules made since the last one, such as the edit engine
  // from OpenBase, are wired before they get the command.
  ConnectAll();
  return WriteBase(data);
}

StreamsErr LmrViewerState::WriteDeck(StreamsData& data) {
  int c = data.QueryInt32(StreamsDataControl::kCommand);
  // The mask lets commands 1, 2, 3, 7, 8, 9, 11, 12 and 17 to 20 through to the deck. For 12 the
  // shift gives 0x1E1, whose lowest bit is set, so it passes; for 13 it gives 0xF0 and 3 is
  // returned. The range test comes first because a negative shift is undefined.
  if (deckControl != nullptr && c >= 0 && c <= 20 && ((0x1E1B8E >> c) & 1)) return deckControl->Write(data);
  return 3;
}

// What WriteDeck returns steers the routing: outside the first branch, a non-zero result means the
// deck did not take the command and another module may.
StreamsErr LmrViewerState::WriteBase(StreamsData& data) {
  long long engineMode = commandRecord.QueryInt64(EngineDataLumaro::kEngineMode);
  long long deckFlag = commandRecord.QueryInt64(EngineDataLumaro::kDeckFlag);
  if (Is(data, "StreamsDataClip") || Is(data, "StreamsDataMedia")) return clip != nullptr ? clip->Write(data) : 3;
  if (!Is(data, "StreamsDataControl")) return engine->Write(data);
  int c = data.QueryInt32(StreamsDataControl::kCommand);
  StreamsErr result = 3;
  if (engineMode == 2 && deckFlag == 0) {
    // The deck's answer is ignored here: the deck and the engine both get the command.
    WriteDeck(data);
    if (c == 13) {
      // Set before the engine gets the command, so FramesWrittenNow asks the engine for its count
      // from then on. The report of the previous recording is dropped at the same moment.
      m_written.recorded = true;
      recordingEnd = RecordingEnd();
    }
    result = engine->Write(data);
    // Only after the engine has been told, since closing takes the clip away from it and fills
    // recordingEnd.
    if (c == 12) closeRecordedClip();
  } else if (engineMode == 2 && deckFlag == 1) {
    result = WriteDeck(data);
    if (result != 0 && editEngine != nullptr) {
      if (c == 32) {
        // The edit engine may have lost its slots when the engine or the deck control was
        // replaced, so it is wired before it opens.
        ConnectAllBase();
        editEngine->Open();
        result = editEngine->Write(data);
      } else if (c == 33) {
        result = editEngine->Write(data);
        // The clip is closed after the edit engine has handled the command, never before.
        closeClip();
      } else if (c == 36 || c == 37) {
        result = editEngine->Write(data);
      }
    }
    // Applies whether or not the deck took the command; without a clip it does nothing.
    if (c == 12) closeClip();
  } else if (engineMode == 3 && deckFlag == 0) {
    result = WriteDeck(data);
    // Command 13 is never passed on to the engine in this mode.
    if (result != 0 && c != 13) result = engine->Write(data);
  } else if (engineMode == 3 && deckFlag == 1) {
    if (c != 26) result = WriteDeck(data);
    if (result != 0 && editEngine != nullptr) {
      if (c == 32) {
        ConnectAllBase();
        editEngine->Open();
        result = editEngine->Write(data);
      } else if (c == 33) {
        result = editEngine->Write(data);
      }
    }
    if (c == 26) {
      // Command 26 bypasses the deck and the edit engine and reaches the engine as command 1 with
      // the same value.
      StreamsDataControl cue(StreamsDataControl::kCommand, 1);
      cue.SetType(StreamsDataControl::kValue, data.QueryInt64(StreamsDataControl::kValue));
      result = engine->Write(cue);
    }
  } else {
    result = engine->Write(data);
  }
  return result;
}

// ---- viewer operations ----

void LmrViewerState::setMode(LMR::ViewerMode viewerMode) {
  if (viewerMode < 0 || viewerMode > 2) return;
  EngineDataLumaro record;
  // Starts from the stored record, so fields not set below keep their values. For capture that
  // includes the deck flag, which the other two modes set to 0.
  Query(record);
  if (viewerMode == LMR::ViewerModeCapture) {
    record.SetType(EngineDataLumaro::kEngineMode, 2LL);
  } else if (viewerMode == LMR::ViewerModePlayback) {
    record.SetType(EngineDataLumaro::kEngineMode, 1LL);
    record.SetType(EngineDataLumaro::kDeckFlag, 0LL);
  } else {
    record.SetType(EngineDataLumaro::kEngineMode, 3LL);
    record.SetType(EngineDataLumaro::kDeckFlag, 0LL);
  }
  record.SetType(EngineDataLumaro::kClipPath, LMR::qstringToStreamsPath(guiStates[viewerMode].clipPath));
  Set(record);
  // Changed only after Set has returned, so while the modules are rebuilt mode still names the
  // previous one.
  mode = viewerMode;
}

// updateEditInfo can change a mode's clipPath without telling the engine; this sends the stored
// path on. ModeChange rebuilds only if something differs, so an extra call costs little.
void LmrViewerState::sync() { setMode(getMode()); }

void LmrViewerState::setDevice(int index) {
  deviceIndex = index;
  StreamsDataDevice record;
  Query(record);
  record.SetType(StreamsDataDevice::kDeviceIndex, (long long)deviceIndex);
  // The owner is one of the three values DeviceChange compares, so the first call reopens the
  // modules and later ones do so only for a new index.
  record.SetType(StreamsDataDevice::kOwner, kOwnerCode);
  Set(record);
}

void LmrViewerState::setClipPath(QString path) {
  // Stored for the current mode too, so that coming back to it later brings the same clip.
  if (mode >= 0 && mode <= 2) guiStates[mode].clipPath = path;
  EngineDataLumaro record;
  Query(record);
  record.SetType(EngineDataLumaro::kClipPath, LMR::qstringToStreamsPath(path));
  Set(record);
}

QString LmrViewerState::clipPath() const { return mode >= 0 && mode <= 2 ? guiStates[mode].clipPath : QString(); }

// Looks up the current speed and takes the entry at the same place in the table for the direction.
// Forward from -100 gives 100, so 0 is passed over and only the ends stay put: 800 forward remains
// 800. Backward from 400 gives 200. A speed not on the ladder is kept, apart from the limits
// below.
void LmrViewerState::cyclePlaySpeed(LMR::ViewerDirection direction) {
  static const int ladder[] = {-800, -400, -200, -100, 0, 100, 200, 400, 800};
  static const int forward[] = {-400, -200, -100, 100, 100, 200, 400, 800, 800};
  static const int backward[] = {-800, -800, -400, -200, -100, -100, 100, 200, 400};
  for (int i = 0; i < 9; ++i) {
    if (playSpeed != ladder[i]) continue;
    playSpeed = direction == LMR::ViewerDirectionForward ? forward[i] : backward[i];
    break;
  }
  if (direction == LMR::ViewerDirectionForward && playSpeed > 800) playSpeed = 800;
  if (direction == LMR::ViewerDirectionBackward && playSpeed < -800) playSpeed = -800;
}

int LmrViewerState::playbackSpeedScaledForDeck() const {
  switch (playSpeed) {
    case 0: case -100: case 200: case -200: case 400: case -400: case 800: case -800:
      return playSpeed;
    default:
      // Covers 100 itself and any speed the deck has no step for; stringForPlaySpeed likewise
      // calls those 1x.
      return 100;
  }
}

QString LmrViewerState::stringForPlaySpeed() const {
  switch (playSpeed) {
    case 0: return QStringLiteral("Stop/Pause");
    case 200: return QStringLiteral("Play 2x");
    case 400: return QStringLiteral("Play 4x");
    case 800: return QStringLiteral("Play 8x");
    case -100: return QStringLiteral("Play -1x");
    case -200: return QStringLiteral("Play -2x");
    case -400: return QStringLiteral("Play -4x");
    case -800: return QStringLiteral("Play -8x");
    default: return QStringLiteral("Play 1x");
  }
}

// Copies only the fields that the change names, so the other values in info need not be valid. It
// touches the stored state alone; nothing is sent to the engine or the clip.
void LmrViewerState::updateEditInfo(LMR::ViewerMode viewerMode, const LmrEditInfo& info) {
  if (viewerMode < 0 || viewerMode > 2) return;
  ViewerModeGUIState& state = guiStates[viewerMode];
  switch (info.changed()) {
    case EditInfoChangedClip:
      state.markIn = info.markIn();
      state.markOut = info.markOut();
      state.mediaIn = info.mediaIn();
      state.mediaOut = info.mediaOut();
      state.dropFrame = info.dropFrame();
      state.timeBase = info.timeBase();
      state.videoFcc = info.videoFcc();
      state.clipPath = info.filePath();
      break;
    case EditInfoChangedMarkIn:
      state.markIn = info.markIn();
      break;
    case EditInfoChangedMarkOut:
      state.markOut = info.markOut();
      break;
    case EditInfoChangedMarkInKeepDuration: {
      // Both marks are inside the range, hence the 1. Marks 100 and 149 span 50 frames, so moving
      // the in mark to 200 puts the out mark at 249. The duration must be taken before markIn is
      // overwritten.
      long long duration = state.markOut - state.markIn + 1;
      state.markIn = info.markIn();
      state.markOut = info.markIn() + duration - 1;
      break;
    }
    case EditInfoChangedMarks:
      state.markIn = info.markIn();
      state.markOut = info.markOut();
      break;
    case EditInfoChangedTimeBase:
      state.dropFrame = info.dropFrame();
      state.timeBase = info.timeBase();
      break;
    default:
      break;
  }
}

void LmrViewerState::loadEditInfo(LMR::ViewerMode viewerMode, LmrEditInfo& info) {
  if (viewerMode < 0 || viewerMode > 2) return;
  const ViewerModeGUIState& state = guiStates[viewerMode];
  info.setMarkIn(state.markIn);
  info.setMarkOut(state.markOut);
  info.setMediaIn(state.mediaIn);
  info.setMediaOut(state.mediaOut);
  info.setDropFrame(state.dropFrame);
  info.setTimeBase(state.timeBase);
  info.setVideoFcc(state.videoFcc);
  info.setFilePath(state.clipPath);
  info.setMode(mode);
}
