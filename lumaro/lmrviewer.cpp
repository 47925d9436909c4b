/*
 * Runs one viewer window: it builds a state object on top of the screen, and the transport,
 * dashboard and settings panels on top of that state. Edits from the panels, the bin and the
 * screen meet in changedEditInfo, which stores them by mode and passes them to the panels that
 * need them. A 100 ms timer polls the engines, follows devices that go and come back, and stops on
 * faults. Stops go through stopAndTell, which sends the command, decides whether a clip was made
 * and tells the user. The state is shared with the panels and a deck thread, so that thread must
 * end before the state is deleted.
 */
#include "lmrviewer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSplitter>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "lmrcaptureengine.h"
#include "lmrcapturesetup.h"
#include "lmrdashboard.h"
#include "lmrdatasingleton.h"
#include "lmrdeckstatus.h"
#include "lmrenginedata.h"
#include "lmrframeslider.h"
#include "lmrmodesettings.h"
#include "lmrmodulesettings.h"
#include "lmrplaybackengine.h"
#include "lmrpreferences.h"
#include "lmrtransport.h"
#include "lmrvideoscreen.h"
#include "lmrviewerstate.h"
#include "streamsclip.h"
#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataedit.h"
#include "streamsdataframework.h"
#include "streamsdatamedia.h"
#include "streamsdataprotocol.h"
#include "streamsfilemovjournal.h"
#include "vyxcontrols.h"
#include "vyxpixelformat.h"

namespace {
// Read once in each constructor, so a maker has to be set before the viewer that should use it is
// built. Null gives a plain LmrViewerState.
LmrViewer::ViewerStateMaker gStateMaker = nullptr;
const int kSettingsHeight = 236;
// Upper end of the media range sent to the panels in capture mode, where no file supplies a
// length.
const long long kCaptureMediaOut = 5184000;
}  // namespace

// The order of construction matters: the state takes the screen, the panels take the state, and
// the signals are joined before the first mode is set. The timer starts last, because its tick
// uses all of these objects.
LmrViewer::LmrViewer(QObject* bin, VyxSegmentControl* modeControl, QWidget* parent, Qt::WindowFlags flags,
                     int device, LMR::ViewerMode startMode)
    : QWidget(parent, flags),
      m_bin(bin),
      m_modeControl(modeControl),
      m_splitter(nullptr),
      m_screen(nullptr),
      m_transport(nullptr),
      m_dashboard(nullptr),
      m_deckStatus(nullptr),
      m_modeSettings(nullptr),
      m_deckPosition(false),
      m_state(nullptr),
      m_deckThread(nullptr),
      m_timer(nullptr) {
  // Queued connections copy their arguments into events, which Qt can do only for types it knows
  // by name; the meter levels below travel that way.
  qRegisterMetaType<LmrEditInfo>("LmrEditInfo");
  qRegisterMetaType<AudioMeterData>("AudioMeterData");

  // Made without a parent because the state needs it before the layout exists; it moves into the
  // upper group box further down.
  m_screen = new LmrVideoScreen;
  connect(m_screen, &LmrVideoScreen::canvasDisplayChanged, this, &LmrViewer::enableDesktopDisplay);
  connect(m_screen, &LmrVideoScreen::canvasRateChanged, this, &LmrViewer::setPreviewRate);

  m_state = gStateMaker != nullptr ? gStateMaker(m_screen) : new LmrViewerState(m_screen);
  // Mode and device go in ahead of Open, so the state opens with both already chosen.
  m_state->setMode(startMode);
  m_state->setDevice(device);
  m_state->Open();

  m_transport = new LmrTransport(this, m_state);
  m_dashboard = new LmrDashboard(this, m_state);
  m_modeSettings = new LmrModeSettings(this, m_state);

  m_deckThread = new QThread;
  m_deckStatus = new LmrDeckStatus(m_state);
  m_deckStatus->moveToThread(m_deckThread);
  // The receiver lives on the deck thread after the move, so doWork runs there and not on the GUI
  // thread.
  connect(m_deckStatus, &LmrDeckStatus::started, m_deckStatus, &LmrDeckStatus::doWork);
  // Direct, because the QThread object itself belongs to the GUI thread. A queued quit would need
  // that thread's event loop, which is blocked in wait() while the destructor runs, and neither
  // side would get on.
  connect(m_deckStatus, &LmrDeckStatus::finished, m_deckThread, &QThread::quit, Qt::DirectConnection);

  setFocusPolicy(Qt::StrongFocus);
  // Closing the window deletes the viewer, so it has to be created with new and no pointer to it
  // may be used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  QWidget::setObjectName(objectName());
  setWindowTitle(LMR::termDB.value(QStringLiteral("viewer"), QStringLiteral("Viewer")));
  resize(720, 832);
  setMinimumSize(600, 600);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_splitter = new QSplitter(Qt::Vertical, this);
  m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle:vertical { image: none; }"));
  layout->addWidget(m_splitter);
  auto* upper = new QGroupBox(this);
  upper->setMinimumHeight(200);
  auto* upperLayout = new QVBoxLayout(upper);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  upperLayout->setSpacing(0);
  m_screen->setParent(upper);
  upperLayout->addWidget(m_screen, 1);
  upperLayout->addWidget(m_transport, 0);
  upperLayout->addWidget(m_dashboard, 0);
  m_splitter->addWidget(upper);
  m_splitter->addWidget(m_modeSettings);
  m_splitter->setCollapsible(0, false);
  m_splitter->setCollapsible(1, false);
  // Height gained by enlarging the window goes to the picture pane; the settings pane keeps its
  // own.
  m_splitter->setStretchFactor(0, 1);
  m_splitter->setStretchFactor(1, 0);
  // 832 is the height passed to resize above: the picture pane starts with 832 - 236 = 596 pixels
  // and the settings with 236.
  m_splitter->setSizes({832 - kSettingsHeight, kSettingsHeight});

  connect(m_modeSettings, &LmrModeSettings::updateSplitterSize, this, &LmrViewer::updateSplitterSize);
  connect(m_modeSettings, &LmrModeSettings::requestStop, this, &LmrViewer::stop);
  // The meters are widgets and may be touched on the GUI thread only, while the screen can be
  // written to from an engine's thread, so the levels are queued.
  connect(m_screen, &LmrVideoScreen::updateVuMeters, m_modeSettings, &LmrModeSettings::updateVUMeters,
          Qt::QueuedConnection);
  connect(m_dashboard, &LmrDashboard::updateControlsBasedOnDeckMode, m_transport,
          &LmrTransport::updateTransportBasedOnDeckMode);
  // Runs at once on whichever thread emits it, unlike the status below, which is queued for the
  // GUI thread. setDeckOffset therefore has to cope with a call from the deck thread.
  connect(m_deckStatus, &LmrDeckStatus::offsetUpdated, m_transport, &LmrTransport::setDeckOffset,
          Qt::DirectConnection);
  connect(m_deckStatus, &LmrDeckStatus::statusUpdated, m_dashboard, &LmrDashboard::setDeckStatus,
          Qt::QueuedConnection);
  connect(m_dashboard, &LmrDashboard::newClipRateText, m_modeSettings, &LmrModeSettings::setClipRateText);
  connect(m_dashboard, &LmrDashboard::newDeckRateText, m_modeSettings, &LmrModeSettings::setDeckRateText);
  connect(m_dashboard, &LmrDashboard::giveUpFocus, this, &LmrViewer::setFocusToViewer);
  connect(m_dashboard, &LmrDashboard::requestStop, this, &LmrViewer::stop);
  connect(m_transport, &LmrTransport::requestStop, this, &LmrViewer::stop);
  // Direct, so the check and any new set-up are finished by the time the transport's emit returns.
  connect(m_transport, &LmrTransport::checkDeviceGone, this, &LmrViewer::setUpGoneDevice, Qt::DirectConnection);
  connect(m_transport, &LmrTransport::captureStarted, this, &LmrViewer::captureStarted);
  connect(m_transport, &LmrTransport::captureStopped, this, &LmrViewer::captureStopped);
  connect(m_transport, &LmrTransport::newLoggedClip, this, &LmrViewer::handleLoggedClip);
  connect(m_dashboard, &LmrDashboard::setEditInfo, this, &LmrViewer::changedEditInfo);
  connect(m_transport, &LmrTransport::setEditInfo, this, &LmrViewer::changedEditInfo);
  // The bin is known here as a plain QObject, so the connection is made by text. A changed
  // signature compiles all the same and shows up as a warning at run time.
  if (m_bin != nullptr) connect(m_bin, SIGNAL(setEditInfo(LmrEditInfo)), this, SLOT(changedEditInfo(LmrEditInfo)));
  // Direct, so that screenEditInfo runs on the writer's thread and can note the engine count at
  // the moment of sending; a queued slot would read it too late.
  connect(m_screen, &LmrVideoScreen::setEditInfo, this, &LmrViewer::screenEditInfo, Qt::DirectConnection);
  // The slot fills the sender's object through a reference, so it has to run before the emit
  // returns. Both ends live on the GUI thread, which makes the automatic connection a direct one.
  connect(m_transport, &LmrTransport::getEditInfo, this, &LmrViewer::loadEditInfo);
  updateWhichModesEnabled();

  // Capture without an input, or edit to tape without a serial port, falls back to playback.
  if ((startMode == LMR::ViewerModeCapture && !m_state->canCapture) ||
      (startMode == LMR::ViewerModeEditToTape && !m_state->hasSerialPort))
    startMode = LMR::ViewerModePlayback;
  // The state already holds the start mode, so normally no stop and no change of clip takes place
  // here and the panels are just brought into line. After the fallback above it is a real switch.
  setViewerMode(startMode);
  loadPersistantGUISettings();

  m_deckThread->start(QThread::InheritPriority);
  m_deckStatus->start();

  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &LmrViewer::timerTick);
  m_timer->start(100);
}

void LmrViewer::setViewerStateMaker(ViewerStateMaker maker) { gStateMaker = maker; }

// Settings are saved first, while the state and the panels still exist. The deck reader uses the
// state, so its thread is told to abort and waited for before anything is deleted; with the thread
// ended, its worker can be deleted from here. The dashboard and the transport go after the state,
// so their destructors may not use it, and the screen goes last because the state was built on it.
LmrViewer::~LmrViewer() {
  savePersistantGUISettings();
  m_timer->stop();
  if (m_deckStatus != nullptr) {
    m_deckStatus->abort();
    m_deckThread->wait();
    delete m_deckThread;
    delete m_deckStatus;
  }
  delete m_modeSettings;
  delete m_state;
  delete m_dashboard;
  delete m_transport;
  delete m_screen;
}

// Also the way to set the same device up again: with its own index passed in, it is shut down and
// then started afresh. The index comes by value, which matters because shutdownDevice sets the
// state's device to -1 before the new set-up reads the argument. The mode buttons are refreshed
// after setDevice, since they show what the state can do with the new device.
void LmrViewer::startupDevice(int device) {
  if (m_state->deviceIndex != -1) shutdownDevice(m_state->deviceIndex);
  m_state->setDevice(device);
  updateWhichModesEnabled();
  if (m_transport != nullptr) m_transport->startupDevice(device);
  if (m_dashboard != nullptr) m_dashboard->startupDevice(device);
  if (m_modeSettings != nullptr) m_modeSettings->startupDevice(device);
}

namespace {

// Reads in a row that find the device missing before it counts as gone
// (about a tenth of a second of the engines' retries).
constexpr long long kMissingReadsForGone = 10;

// A free function has no tr of its own, so the context is named by hand to keep this text among
// the class's translations.
QString deviceGoneText(const QString& what) {
  return QCoreApplication::translate("LmrViewer", "The device is gone (unplugged or switched off): %1").arg(what);
}

}  // namespace

// True means that the device has just been set up again. The timer tick then returns early,
// because the status it read belongs to the time before the set-up.
bool LmrViewer::setUpGoneDevice() {
  if (!m_state->deviceWentAway()) return false;
  qWarning().noquote() << deviceGoneText(tr("Lumaro takes it up again once it is plugged back in."));
  startupDevice(m_state->deviceIndex);
  return true;
}

// The device came back: taken up as at the start.
void LmrViewer::deviceTakenUp() {
  qInfo().noquote() << "The device is back: it is taken up again.";
  startupDevice(m_state->deviceIndex);
}

// The panels let go of the device before the state drops it. An index of -1 stands for no device,
// and startupDevice skips the shutdown when it finds it.
void LmrViewer::shutdownDevice(int device) {
  if (m_transport != nullptr) m_transport->shutdownDevice(device);
  if (m_dashboard != nullptr) m_dashboard->shutdownDevice(device);
  if (m_modeSettings != nullptr) m_modeSettings->shutdownDevice(device);
  m_state->setDevice(-1);
}

// Segments 0, 1 and 2 are capture, playback and edit to tape. setViewerMode selects a segment by
// int(mode), so this order has to match the values of the enum.
void LmrViewer::updateWhichModesEnabled() {
  if (m_modeControl == nullptr) return;
  m_modeControl->setEnabled(m_state->canCapture, 0);
  m_modeControl->setEnabled(m_state->canPlayback, 1);
  m_modeControl->setEnabled(m_state->hasSerialPort, 2);
}

LMR::ViewerMode LmrViewer::viewerMode() const { return m_state->getMode(); }

// A mode the device cannot serve is refused without a message and everything stays as it was.
// Otherwise the old clip's position is saved and the engine stopped while the old mode still
// holds, then the state and the panels move over, and last the new mode's clip is loaded. Called
// with the current mode, it skips the stop but still refreshes the panels.
void LmrViewer::setViewerMode(LMR::ViewerMode mode) {
  const bool possible = mode == LMR::ViewerModeCapture     ? m_state->canCapture
                        : mode == LMR::ViewerModeEditToTape ? m_state->hasSerialPort
                                                            : m_state->canPlayback;
  if (!possible) return;
  const LMR::ViewerMode old = viewerMode();
  // Taken before the switch, so that the position is filed under the clip and the mode it belongs
  // to. Capture has no clip position to save.
  const QString oldPath = m_state->clipPath();
  if (m_transport != nullptr && mode != old && old != LMR::ViewerModeCapture)
    setOffsetForPath(oldPath, old, m_transport->getFrameShuttleValue());
  if (mode != old) stop(QString());
  m_state->setMode(mode);
  if (m_transport != nullptr) m_transport->setViewerMode(mode);
  if (m_dashboard != nullptr) m_dashboard->setViewerMode(mode);
  if (m_modeSettings != nullptr) m_modeSettings->setViewerMode(mode);
  if (m_modeControl != nullptr) m_modeControl->setCurrentSegment(int(mode));
  if (mode != old) {
    // Asked again after setMode, since the clip to load is the one the state names for the new
    // mode.
    const QString path = m_state->clipPath();
    if (mode != LMR::ViewerModeCapture && !path.isEmpty()) {
      setFileToPlay(path);
    } else {
      m_state->setClipPath(QString());
      emit changedClipName(QString());
    }
    if (mode == LMR::ViewerModePlayback || mode == LMR::ViewerModeEditToTape) emit changedModeTargetClip(path);
  }
  // Sent even when the mode has not changed. In playback and edit to tape this also ends in
  // setFileToPlay, with the clip stored for that mode.
  changedEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMode, int(mode)));
  notify(false, QLatin1String(""), QString());
}

// Touches info only when the deck is the time source for the mode. With takePosition the deck's
// offset replaces the current frame, and a negative offset, such as -1, becomes 0.
void LmrViewer::loadDropFrameForMode(LMR::ViewerMode mode, LmrEditInfo& info, bool takePosition) {
  if (LMR::timeSourceForMode(mode, m_state->deckOnline) != LMR::ViewerTimecodeSourceDeck) return;
  StreamsDataProtocolSetting setting;
  m_state->Query(setting);
  info.setDropFrame(setting.QueryInt64(StreamsDataProtocolSetting::kDropFrame) != 0);
  if (takePosition) {
    const int64_t offset = m_transport->currentDeckOffset();
    info.setCurrent(offset < 0 ? 0 : offset);
  }
}

void LmrViewer::setFileToPlay(QString path) {
  // A pipe or a device would hold the GUI thread in its open: no clip instead.
  if (LMR::isSpecialFile(path)) path.clear();
  // The frame remembered for fast paging belongs to the clip being replaced.
  m_keyFrameSent = -1;
  const LMR::ViewerMode mode = viewerMode();
  const QString old = m_state->clipPath();
  // Loading the same path again saves nothing, so the position already on record for it is the one
  // that is used below.
  if (old != path) setOffsetForPath(old, mode, m_transport->getFrameShuttleValue());
  // The engine settings, with the range the dashboard has just given them,
  // go on to the engine a new clip gets.
  StreamsDataFramework framework;
  m_state->Query(framework);
  m_state->setClipPath(path);
  m_state->Set(framework);  // before the cue, which the range bounds
  LMR::setPreferredToolkitsOnLib(m_state);
  LMR::setOverridesOnLib(m_state);
  StreamsDataClip clip;
  m_state->Query(clip);
  StreamsDataMedia media;
  m_state->Query(media);
  if (mode != LMR::ViewerModeCapture) {
    // The same command stopAndTell sends when no deck is under remote control; the engine is
    // stopped before it is cued.
    StreamsDataControl stopCommand(StreamsDataControl::kCommand, 12LL);
    m_state->Write(stopCommand);
    // A clip shown before in this mode resumes at its saved frame, a new one at the stored mark
    // in. That is why callers store the marks before they call this method.
    const int offset =
        getOffsetForPath(m_state->clipPath(), mode, int(m_state->guiStates[int(mode) % 3].markIn));
    if (mode == LMR::ViewerModePlayback) gotoFrame(offset);
  }
  // This is still the copy read before the clip changed, so the second Set repeats the earlier
  // settings and adds the loop and file flags, after the cue.
  framework.SetType(StreamsDataFramework::kLoop, m_transport->isLoopEnabled() ? -1LL : 0LL);
  framework.SetType(StreamsDataFramework::kFileLoaded, 1LL);
  m_state->Set(framework);
  // Read back from the state, so the name announced is that of the clip the state really holds,
  // without its folder.
  const QString current = m_state->clipPath();
  emit changedClipName(current.isEmpty() ? QString() : QFileInfo(current).fileName());
}

// Edit to tape is left as it is, because it plays clips too. Taking the focus makes the transport
// keys work at once.
void LmrViewer::setViewerToPlayback() {
  const LMR::ViewerMode mode = viewerMode();
  if (mode != LMR::ViewerModePlayback && mode != LMR::ViewerModeEditToTape) setViewerMode(LMR::ViewerModePlayback);
  setFocus(Qt::OtherFocusReason);
}

namespace {

// What the modules opening a clip log, for the reason it failed.
class OpenLog : public StreamsLib {
 public:
  using StreamsLib::Write;
  // The message carries an address and a size, not the text itself. The text is turned into a
  // QString here, so nothing refers to the module's buffer after the call. Returning 0 in every
  // case keeps a log line from counting as an error.
  StreamsErr Write(StreamsData& data) override {
    const char* at = reinterpret_cast<const char*>(static_cast<intptr_t>(data.QueryInt64(StreamsDataBuffer::kAddress)));
    if (at == nullptr) return 0;
    const QString line = QString::fromUtf8(at, int(data.QueryInt64(StreamsDataBuffer::kSize))).trimmed();
    // The modules' own open and close lines say nothing about the file.
    if (!line.isEmpty() && !line.startsWith(QLatin1String("Open: ")) && !line.startsWith(QLatin1String("Close: ")))
      lines << line;
    return 0;
  }
  QStringList lines;
};

// Why the file cannot be read at all, or empty.
QString unreadableReason(const QString& path) {
  // Without blocking on a FIFO put in its place; what open says is the reason.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return QObject::tr("\"%1\" cannot be opened: %2.").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
  ::close(fd);
  // The file can be read, so the trouble lies in its content and the caller turns to the log
  // instead.
  return QString();
}

}  // namespace

// Returns an empty string on success and otherwise a sentence for the user. The file is first
// opened in a clip of its own, so one that cannot be played is turned down before the viewer's
// present clip is touched.
QString LmrViewer::setViewerToPlaybackAndLoadClip(QString path) {
  if (LMR::isSpecialFile(path)) return tr("\"%1\" is not a file.").arg(path);
  OpenLog log;  // outlives the clip, which logs its close
  StreamsDataFile file;
  StreamsPath streamsPath = LMR::qstringToStreamsPath(path);
  file.SetType(StreamsDataFile::kPath, streamsPath);
  file.SetType(StreamsDataFile::kRead, 1LL);
  StreamsClip clip;
  clip.Set(file);
  LMR::setPreferredToolkitsOnClip(&clip);
  clip.Connect(log, 0);
  // The reason is looked for from the outside in: first whether the file can be opened at all,
  // then what the modules logged, and a general sentence if they said nothing.
  if (clip.Open() != 0) {
    clip.Close();
    clip.Disconnect(0);
    const QString unreadable = unreadableReason(path);
    if (!unreadable.isEmpty()) return unreadable;
    return log.lines.isEmpty() ? tr("\"%1\" is not a movie or image sequence Lumaro can play.").arg(path)
                               : tr("\"%1\" cannot be played: %2").arg(path, log.lines.join(QLatin1Char(' ')));
  }
  StreamsDataMedia media;
  clip.Query(media);
  // The trial clip is closed before the viewer opens the same file; the answers stay in media.
  clip.Close();
  clip.Disconnect(0);
  const long long frameCount = media.QueryInt64(StreamsDataMedia::kFrameCount);
  // Without this check the out point below would come out one before the in point.
  if (frameCount <= 0) return tr("\"%1\" has no frame to play.").arg(path);
  const long long start = media.QueryInt64(StreamsDataMedia::kStartTimecode);
  // Already in playback or edit to tape no mode switch loads the clip: it
  // goes through as a whole clip, as one from the bin does, and the clip it
  // replaces keeps its position.
  const LMR::ViewerMode mode = viewerMode();
  const bool staying = mode == LMR::ViewerModePlayback || mode == LMR::ViewerModeEditToTape;
  if (staying) setOffsetForPath(m_state->clipPath(), mode, m_transport->getFrameShuttleValue());
  // Marks and media range count the last frame in: 250 frames starting at 1000 run from 1000 to
  // 1249.
  ViewerModeGUIState& playback = m_state->guiStates[LMR::ViewerModePlayback];
  playback.markIn = start;
  playback.markOut = start + frameCount - 1;
  playback.mediaIn = start;
  playback.mediaOut = start + frameCount - 1;
  playback.timeBase = media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  playback.dropFrame = media.QueryInt64(StreamsDataMedia::kDropFrame) != 0;
  playback.clipPath = path;
  // setFileToPlay looks up this table, so the clip starts at its first frame even if an older
  // position was on record for the path.
  setOffsetForPath(path, LMR::ViewerModePlayback, int(start));
  setViewerToPlayback();
  // Coming from capture, the mode switch has already loaded the clip from the playback state
  // filled in above.
  if (!staying) return QString();
  LmrEditInfo clipInfo(EditInfoSourceViewer, EditInfoChangedClip, int(LMR::BrowserFileGenreAudioVideo), int(mode),
                       path, playback.mediaIn, playback.mediaOut, playback.markIn, playback.markOut, playback.dropFrame,
                       playback.timeBase);
  clipInfo.setVideoFcc(playback.videoFcc);
  changedEditInfo(clipInfo);
  return QString();
}

QString LmrViewer::loadedFilePath() const { return m_state->clipPath(); }

int LmrViewer::frames() {
  StreamsDataMedia media;
  m_state->Query(media);
  return int(media.QueryInt64(StreamsDataMedia::kFrameCount));
}

// Each mode has its own table, so one file can stand at different frames in playback and in edit
// to tape. An empty path is ignored, and a second call for a path replaces its whole entry.
void LmrViewer::setOffsetForPath(QString path, LMR::ViewerMode mode, int frame) {
  if (path.isEmpty() || mode < 0 || mode > 2) return;
  QHash<QString, int> values;
  values.insert(QStringLiteral("offset"), frame);
  m_state->guiStates[mode].pathValues.insert(path, values);
}

// The default serves for paths that have no entry. An entry without an offset gives 0, not the
// default.
int LmrViewer::getOffsetForPath(QString path, LMR::ViewerMode mode, int defaultValue) {
  if (mode < 0 || mode > 2) return defaultValue;
  const auto& table = m_state->guiStates[mode].pathValues;
  auto it = table.constFind(path);
  if (it == table.constEnd()) return defaultValue;
  return it->value(QStringLiteral("offset"), 0);
}

void LmrViewer::loadPersistantGUISettings() {
  m_state->loadPersistantSettings();
  if (m_transport != nullptr) m_transport->loadPersistantGUISettings();
  if (m_dashboard != nullptr) m_dashboard->loadPersistantGUISettings();
  if (m_modeSettings != nullptr) m_modeSettings->loadPersistantGUISettings();
}

void LmrViewer::savePersistantGUISettings() {
  m_state->savePersistantSettings();
  if (m_transport != nullptr) m_transport->savePersistantGUISettings();
  if (m_dashboard != nullptr) m_dashboard->savePersistantGUISettings();
  if (m_modeSettings != nullptr) m_modeSettings->savePersistantGUISettings();
}

QString LmrViewer::scriptSetUserParam(QString name, const QVariant& value) {
  return m_modeSettings != nullptr ? m_modeSettings->scriptSetUserParam(name, value) : QString();
}

// The framework is read, changed in one field and written back, so that the other settings in it
// survive.
void LmrViewer::setPreviewRate(int rate) {
  StreamsDataFramework framework;
  m_state->Query(framework);
  framework.SetType(StreamsDataFramework::kPreviewRate, (long long)rate);
  m_state->Set(framework);
}

// The screen's own flag and the engine's have to change together: one decides what is shown, the
// other whether the engine supplies desktop video.
void LmrViewer::enableDesktopDisplay(bool enable) {
  m_screen->setCanvasDisplay(enable);
  StreamsDataFramework framework;
  m_state->Query(framework);
  framework.SetType(StreamsDataFramework::kDesktopVideo, enable ? 1LL : 0LL);
  m_state->Set(framework);
}

void LmrViewer::updateSplitterSize(QList<int> sizes) { m_splitter->setSizes(sizes); }

void LmrViewer::setViewerSettingsVisible(bool value) {
  if (m_modeSettings != nullptr) m_modeSettings->setSettingsVisible(value);
}

bool LmrViewer::viewerSettingsVisible() const {
  return m_modeSettings != nullptr && m_modeSettings->settingsVisible();
}

void LmrViewer::play() { m_transport->play(); }
void LmrViewer::pause() { m_transport->pause(); }
void LmrViewer::crashRecord() { m_transport->crashRecord(); }
void LmrViewer::gotoInPoint() { m_transport->gotoInPoint(); }
void LmrViewer::gotoOutPoint() { m_transport->gotoOutPoint(); }
void LmrViewer::gotoFrame(int frame) { m_transport->gotoFrame(frame); }

// A reason "error:" followed by words for the user is a fault that stopped
// the recording (the capture set-up's free-space rule): it is told.
void LmrViewer::stop(QString reason) {
  // "error:No space" becomes the fault "No space", told at once. Words in a reason without this
  // prefix are not shown.
  const bool fault = reason.startsWith(QLatin1String("error:"));
  stopAndTell(fault ? reason.mid(6) : QString(), fault);
}

// The one way out of playing and recording. It sends the stop, and if a recording was on it works
// out where the file is, whether it counts as a clip, and what to load, log and tell. An empty
// fault means an ordinary stop. With now set the fault is shown before this returns; otherwise it
// waits for the event loop.
void LmrViewer::stopAndTell(const QString& fault, bool now) {
  // Read before the flag is cleared further down; the whole second half depends on it.
  const bool wasCapturing = LmrDataSingleton::capturing();
  const bool deckOn = m_state->deckRemote;
  StreamsDataClip clip;
  // Asked before the stop goes out, while the recording is still the state's current clip, because
  // its path is needed afterwards.
  m_state->Query(clip);
  StreamsDataControl command(StreamsDataControl::kCommand, deckOn ? 33LL : 12LL);
  m_state->Write(command);
  const QString drops = wasCapturing && !deckOn ? deviceDropsText() : QString();
  // Cleared before the clip is dealt with. Loading it into the viewer switches the mode, which
  // calls stop again, and that inner call must not find a recording to finish a second time.
  LmrDataSingleton::setCapturing(false);
  LmrDataSingleton::setBatchCapturing(false);
  if (m_modeSettings != nullptr) m_modeSettings->setCapturing(false);
  if (wasCapturing) {
    StreamsPath written;
    clip.QueryType(StreamsDataClip::kClipPath, written);
    QString captured = LMR::streamsPathToQString(written);
    if (captured.isEmpty()) captured = m_state->clipPath();
    m_state->setClipPath(QString());
    // The close of a plain recording says where its file is now (its folder
    // may have been renamed or deleted) and whether its end was written.
    // A capture from tape cut short is no clip: the transport tells.
    const bool cutShort = m_transport->captureCutShort();
    const LmrViewerState::RecordingEnd end = m_state->recordingEnd;
    // The end record counts only for a plain recording and only if it names this very file.
    // Otherwise the path recorded to is taken as it stands, and whether a file exists there
    // decides.
    const bool known = !deckOn && end.valid && end.path == captured;
    const QString file = known ? end.now : captured;
    const bool made =
        !cutShort && !file.isEmpty() && QFileInfo::exists(file) && !(known && (end.closed != 0 || end.removed));
    // Stays quiet when a fault is going to be told anyway, and when frames were written but the
    // end failed, which is told below.
    if (!made && !cutShort && fault.isEmpty() && (!known || end.frames == 0))
      qWarning().noquote() << "No frame was recorded; no clip was made:" << captured;
    // From capture this switches the viewer to playback, which is why the timecodes are reset
    // further down only if the clip was not loaded.
    const bool intoViewer = made && LmrPreferences::loadClipIntoViewerAfterCapture();
    if (intoViewer) setViewerToPlaybackAndLoadClip(file);
    if (made && LmrPreferences::loadClipIntoBinAfterCapture()) {
      QVariantMap map;
      m_transport->buildClipRecord(map);
      // The bin names the file that was written: the capture set-up may
      // compose another name for the clip once the capture has started.
      const QFileInfo info(file);
      // An image sequence keeps the path the transport put in the record; only a single file has
      // its name and path replaced.
      if (map.value(QStringLiteral("sequence")).toString() != QLatin1String("Yes") && info.isFile()) {
        map[QStringLiteral("file_path")] = info.absoluteFilePath();
        map[QStringLiteral("name")] = info.fileName();
      }
      handleLoggedClip(map);
      if (!intoViewer && !deckOn && m_dashboard != nullptr) m_dashboard->resetTimecodes(m_state->deckDropFrame);
    }
    // Told: the fault that stopped it, else what its end found wrong.
    QString text = fault;
    if (text.isEmpty() && known) {
      const QString folder = QDir::toNativeSeparators(QFileInfo(captured).absolutePath());
      // The path differs when the folder was moved and is empty when the file was deleted. This is
      // tested before the write error, so a lost folder is named as such.
      if (file != captured) {
        text = tr("The capture folder \"%1\" is gone (renamed or deleted) since the recording began.").arg(folder);
      } else if (end.closed != 0 && end.frames != 0) {
        const QStorageInfo disk(QFileInfo(captured).absolutePath());
        text = disk.isValid() && disk.bytesAvailable() == 0
                   ? tr("The disk is full: the end of the recording to \"%1\" could not be written.").arg(folder)
                   : tr("The end of the recording to \"%1\" could not be written.").arg(folder);
      }
    }
    // Told after the stop's own work, and not over a closing window; a
    // script's take keeps them at once for the script's next command.
    auto later = [this](QMessageBox::Icon icon, const QString& title, const QString& words) {
      if (m_scriptedTake) {
        tell(icon, title, words, true);
        return;
      }
      // With the viewer as its context, the delayed call is dropped if the viewer is destroyed
      // before it comes due.
      QTimer::singleShot(0, this, [this, icon, title, words] {
        if (window()->isVisible()) tell(icon, title, words, true);
      });
    };
    // With a deck under remote control only a fault handed in is told here.
    if (!text.isEmpty() && (!deckOn || !fault.isEmpty())) {
      text += QLatin1Char('\n') + keptText(captured, file, made);
      qWarning().noquote() << text;
      if (now)
        tell(QMessageBox::Critical, QStringLiteral("Capture Error"), text, true);
      else
        later(QMessageBox::Critical, QStringLiteral("Capture Error"), text);
    }
    if (!drops.isEmpty()) later(QMessageBox::Warning, tr("Capture"), drops);
  }
  StreamsDataDevice device;
  m_state->Query(device);
  // A device left with a scale type is put back to 0. Its pixel format is first looked up for the
  // capture size and replaced only if the lookup succeeds; the scale type is reset either way.
  if (device.QueryInt64(StreamsDataDevice::kScaleType) != 0) {
    LMR::CaptureSettings settings;
    LmrCaptureSetup::getCaptureSettings(&settings);
    StreamsRect aspect;
    long long x = 0, y = 0, xPrime = 0, yPrime = 0;
    LMR::getAspectRatioAndRealRes(settings, aspect, x, y, xPrime, yPrime);
    Vyx_PixelFormat pixelFormat;
    VyxScaleType scaleType;
    if (VyxPixelFormat::QueryScaleType(int(xPrime), int(x), pixelFormat, scaleType))
      device.SetType(StreamsDataDevice::kPixelFormat, (long long)pixelFormat);
    device.SetType(StreamsDataDevice::kScaleType, 0LL);
    m_state->Set(device);
  }
  m_screen->update();
}

// What is left of the recording that was made into `captured`, now at
// `file` (empty when deleted); made: a clip was kept.
QString LmrViewer::keptText(const QString& captured, const QString& file, bool made) const {
  const LmrViewerState::RecordingEnd& end = m_state->recordingEnd;
  const bool known = end.valid && end.path == captured;
  if (made && file == captured) return tr("The clip keeps what was recorded before.");
  if (made) return tr("The clip keeps what was recorded before; it is now \"%1\".").arg(QDir::toNativeSeparators(file));
  const QString journal = file + QString::fromLatin1(StreamsFileMovJournal::kSuffix);
  if (!file.isEmpty() && QFileInfo(journal).isFile())
    return tr("The movie \"%1\" could not be finished: its journal is kept beside it, and the next start of Lumaro "
              "rebuilds the movie from it (with room on the disk).")
        .arg(QDir::toNativeSeparators(file));
  if (known && file.isEmpty() && end.frames > 0) return tr("The frames recorded were deleted with the folder.");
  if (known && end.closed != 0 && end.frames > 0 && QFileInfo(file).isFile())
    return tr("The movie \"%1\" could not be finished, and no journal is there to rebuild it from.")
        .arg(QDir::toNativeSeparators(file));
  if (!known || end.frames == 0 || end.removed) return tr("No frame was recorded; no clip was made.");
  return tr("No clip was made.");
}

// Acts only if the removed item is the clip stored for the mode on show. The engine is stopped
// first, then an edit with an empty path and zero marks goes through changedEditInfo like any
// other change of clip.
void LmrViewer::itemRemovedFromBin(QString path) {
  const LMR::ViewerMode mode = viewerMode();
  if (mode != LMR::ViewerModePlayback && mode != LMR::ViewerModeEditToTape) return;
  if (m_state->guiStates[mode].clipPath != path) return;
  stop(QString());
  changedEditInfo(LmrEditInfo(EditInfoSourceBin, EditInfoChangedClip, int(LMR::BrowserFileGenreAudioVideo), 3,
                              QString(), 0, 0, 0, 0, true, VyxTimeBase()));
  // The screen keeps painting the last picture written to it, so it has to be cleared by hand.
  m_screen->clear();
}

// The bin is called by method name, and direct, because a queued call could not fill the caller's
// object through a reference. Without a bin, info comes back unchanged.
void LmrViewer::loadEditInfo(LmrEditInfo& info) {
  if (m_bin != nullptr)
    QMetaObject::invokeMethod(m_bin, "loadEditInfo", Qt::DirectConnection, Q_ARG(LmrEditInfo&, info));
}

void LmrViewer::updateEditInfo(LmrEditInfo info) { m_state->updateEditInfo(viewerMode(), info); }

// Reached from the transport's signal and from stopAndTell, so each clip logged by either way
// raises the take count by one.
void LmrViewer::handleLoggedClip(QVariantMap map) {
  emit newLoggedClip(map);
  if (m_modeSettings != nullptr) m_modeSettings->bumpTakeCount();
}

// On the writer's thread: the position goes to the GUI thread queued, with the
// engine count of the moment; one whose engine has been closed since it was
// sent is dropped there.
void LmrViewer::screenEditInfo(const LmrEditInfo& info) {
  // A position sent at count 4 that arrives when the count stands at 5 is dropped. Without this a
  // late frame number from the old clip could move the slider of the new one.
  const unsigned generation = m_state->engineGeneration;
  QMetaObject::invokeMethod(
      this,
      [this, info, generation] {
        if (generation == m_state->engineGeneration) changedEditInfo(info);
      },
      Qt::QueuedConnection);
}

// The settings panel is left out: it is sent its edits separately, when the mode or the playback
// clip changes, and not for every position.
void LmrViewer::passOn(const LmrEditInfo& info) {
  toDashboard(info);
  if (m_transport != nullptr) m_transport->updateEditInfo(info);
}

void LmrViewer::toDashboard(const LmrEditInfo& info) {
  if (m_dashboard != nullptr) m_dashboard->updateEditInfo(info);
}

void LmrViewer::toModeSettings(const LmrEditInfo& info) {
  if (m_modeSettings != nullptr) m_modeSettings->updateEditInfo(info);
}

// A null right text leaves that label alone; the left text is always set.
void LmrViewer::notify(bool showIcon, const QString& right, const QString& left) {
  if (m_modeSettings == nullptr) return;
  m_modeSettings->setNotificationArea(showIcon, right, left.isNull() ? QLatin1String("") : left, QString());
}

void LmrViewer::store(LMR::ViewerMode mode, const LmrEditInfo& info) { m_state->updateEditInfo(mode, info); }

// Where all edits meet. The current mode decides what is done with a change of clip, mode, marks
// or position; kinds a mode has no branch for are dropped, such as a change of clip during
// capture. r is the working copy that gets stored and passed on, while info keeps what the sender
// gave.
void LmrViewer::changedEditInfo(LmrEditInfo info) {
  LmrEditInfo r = info;
  const LMR::ViewerMode m = viewerMode();
  const int kind = info.changed();
  // A range test, so the kinds of mark change have to stay next to each other in the enum.
  const bool marks = kind >= EditInfoChangedMarkIn && kind <= EditInfoChangedMarks;
  if (m == LMR::ViewerModeEditToTape) {
    const ViewerModeGUIState& ett = m_state->guiStates[LMR::ViewerModeEditToTape];
    if (kind == EditInfoChangedClip || kind == EditInfoChangedMode) {
      // Starts from the stored tape edit. A new clip brings only its duration and path, so the
      // place chosen on the tape is kept.
      m_state->loadEditInfo(LMR::ViewerModeEditToTape, r);
      if (kind == EditInfoChangedClip) {
        r.setMarkDuration(info.markDuration());
        r.setFilePath(info.filePath());
      }
      loadDropFrameForMode(LMR::ViewerModeEditToTape, r, true);
      store(m, r);
      passOn(r);
      if (kind == EditInfoChangedMode) toModeSettings(r);
      setFileToPlay(r.filePath());
    } else if (marks) {
      r.setMode(LMR::ViewerModeEditToTape);
      store(m, r);
      toDashboard(r);
    } else if (kind == EditInfoChangedCurrent) {
      // Two sources report positions here: the timer with the deck's, and the screen with the
      // engine's. Only one is heard at a time, depending on whether the deck last gave a position,
      // or the display would jump between the two.
      const bool believed = (r.source() == EditInfoSourceViewer && m_deckPosition) ||
                            (r.source() == EditInfoSourceScreen && !m_deckPosition);
      if (!believed) return;
      r.setMode(LMR::ViewerModeEditToTape);
      loadDropFrameForMode(LMR::ViewerModeEditToTape, r, true);
      passOn(r);
      // Positions are passed on without being stored. Only a change of rate or drop frame is
      // stored, and it reaches the dashboard as a change of its own.
      if (r.dropFrame() != ett.dropFrame || !(r.timeBase() == ett.timeBase)) {
        r.setChanged(EditInfoChangedTimeBase);
        store(m, r);
        toDashboard(r);
      }
    }
  } else if (m == LMR::ViewerModePlayback) {
    if (kind == EditInfoChangedClip) {
      r.setMode(LMR::ViewerModePlayback);
      // Stored before setFileToPlay, which falls back on the stored mark in as its starting frame.
      store(m, r);
      passOn(r);
      toModeSettings(r);
      setFileToPlay(r.filePath());
      // The same clip is made ready for edit to tape, so a later switch finds it there. The deck's
      // position is not taken, because that mode is not on show.
      LmrEditInfo r2 = r;
      m_state->loadEditInfo(LMR::ViewerModeEditToTape, r2);
      r2.setTimeBase(r.timeBase());
      r2.setDropFrame(r.dropFrame());
      r2.setMarkDuration(info.markDuration());
      r2.setFilePath(info.filePath());
      loadDropFrameForMode(LMR::ViewerModeEditToTape, r2, false);
      m_state->updateEditInfo(LMR::ViewerModeEditToTape, r2);
    } else if (kind == EditInfoChangedMode) {
      m_state->loadEditInfo(LMR::ViewerModePlayback, r);
      // The panels get the stored clip as a change of clip, so they take up its range and marks
      // and not just the new mode.
      r.setChanged(EditInfoChangedClip);
      passOn(r);
      toModeSettings(r);
      setFileToPlay(r.filePath());
    } else if (marks) {
      r.setMode(LMR::ViewerModePlayback);
      // Marks may come from a panel that does not know the file, so the path of the clip on show
      // is put in before the bin hears of them.
      r.setFilePath(m_state->clipPath());
      toDashboard(r);
      if (m_transport != nullptr) m_transport->updateEditInfo(r);
      // Runs inside this call. The bin's setEditInfo signal leads back here, so an answer with the
      // same marks would come round again.
      if (m_bin != nullptr) QMetaObject::invokeMethod(m_bin, "updateEditInfo", Qt::DirectConnection, Q_ARG(LmrEditInfo, r));
      store(m, r);
      ViewerModeGUIState& ett = m_state->guiStates[LMR::ViewerModeEditToTape];
      const ViewerModeGUIState& playback = m_state->guiStates[LMR::ViewerModePlayback];
      // The tape edit keeps its mark in and takes the new length: playback marks 1000 to 1249 with
      // a tape mark in of 5000 give a tape mark out of 5249. This is done only while both modes
      // hold the same clip.
      if (ett.clipPath == r.filePath()) ett.markOut = ett.markIn + (playback.markOut - playback.markIn);
    } else if (kind == EditInfoChangedCurrent) {
      r.setMode(LMR::ViewerModePlayback);
      passOn(r);
    }
  } else if (m == LMR::ViewerModeCapture) {
    if (kind == EditInfoChangedMode) {
      StreamsDataProtocolSetting setting;
      m_state->Query(setting);
      StreamsDataDevice device;
      m_state->Query(device);
      // Capture has no file to ask, so the rate comes from the device and drop frame from the
      // protocol settings. The result goes to the panels and is not stored here, so the zero marks
      // do not replace the stored capture marks.
      r.setTimeBase(device.QueryTimeBase(StreamsDataDevice::kFramesDropped));
      r.setDropFrame(setting.QueryInt64(StreamsDataProtocolSetting::kDropFrame) != 0);
      r.setMediaIn(0);
      r.setMediaOut(kCaptureMediaOut);
      r.setMarkIn(0);
      r.setMarkOut(0);
      passOn(r);
      toModeSettings(r);
    } else if (marks) {
      r.setMode(LMR::ViewerModeCapture);
      toDashboard(r);
      updateEditInfo(r);
    } else if (kind == EditInfoChangedCurrent) {
      r.setMode(LMR::ViewerModeCapture);
      loadDropFrameForMode(LMR::ViewerModeCapture, r, true);
      passOn(r);
      // The VTR marks take a rate only from the deck: the input's own time
      // code, shown while the deck is away, would redraw them in its mode.
      const bool deckTime =
          LMR::timeSourceForMode(LMR::ViewerModeCapture, m_state->deckOnline) == LMR::ViewerTimecodeSourceDeck;
      const ViewerModeGUIState& capture = m_state->guiStates[LMR::ViewerModeCapture];
      if (deckTime && (r.dropFrame() != capture.dropFrame || !(r.timeBase() == capture.timeBase))) {
        r.setChanged(EditInfoChangedTimeBase);
        store(m, r);
        toDashboard(r);
      }
    }
  }
}

void LmrViewer::setFocusToViewer() { setFocus(Qt::OtherFocusReason); }

void LmrViewer::captureStarted() {
  // The end of an earlier recording must not be taken for this one's, which could happen if both
  // were written to the same path.
  m_state->recordingEnd = LmrViewerState::RecordingEnd();
  if (m_modeSettings != nullptr) m_modeSettings->setCapturing(true);
  m_screen->update();
}

void LmrViewer::captureStopped() { stop(QString()); }

// The wording comes from the term table under key, with text as the fallback. It is logged even
// when the box is held back or kept for a script.
void LmrViewer::critical(const QString& title, const char* key, const char* text, bool take) {
  const QString words = LMR::termDB.value(QString::fromLatin1(key), QString::fromUtf8(text));
  qWarning().noquote() << title + QStringLiteral(": ") + words;
  tell(QMessageBox::Critical, title, words, take);
}

// Shows one box at a time. Words about a recording are collected instead while a script runs the
// take, and words that arrive while a box is open wait in a queue.
void LmrViewer::tell(QMessageBox::Icon icon, const QString& title, const QString& text, bool take) {
  if (take && m_scriptedTake) {
    m_takeFaults << text;
    return;
  }
  if (m_boxOpen) {
    m_waitingBoxes.append({icon, title, text});
    return;
  }
  // exec() runs an event loop of its own, so the timer keeps ticking under the box and may call
  // this method again. The flag sends such calls to the queue.
  m_boxOpen = true;
  {
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.exec();
  }
  m_boxOpen = false;
  if (m_waitingBoxes.isEmpty()) return;
  // The next box opens from the event loop after this call has returned, and takes its own
  // successor from the queue when it closes. take is false because these words were already meant
  // for a box, so a script's take begun since does not collect them.
  const WaitingBox next = m_waitingBoxes.takeFirst();
  QTimer::singleShot(0, this, [this, next] { tell(next.icon, next.title, next.text, false); });
}

void LmrViewer::beginScriptedTake() {
  m_scriptedTake = true;
  m_takeFaults.clear();
}

// Returns an empty string if nothing went wrong. Otherwise the faults come one to a line, followed
// by the number of frames written if the end of the recording is known. The faults are copied out
// before the list is emptied for the next take.
QString LmrViewer::endScriptedTake() {
  const QStringList faults = m_takeFaults;
  m_scriptedTake = false;
  m_takeFaults.clear();
  if (faults.isEmpty()) return QString();
  const LmrViewerState::RecordingEnd& end = m_state->recordingEnd;
  QString text = faults.join(QLatin1Char('\n'));
  if (end.valid)
    text += QLatin1Char('\n') + (end.frames == 1 ? tr("1 frame was written.") : tr("%1 frames were written.").arg(end.frames));
  return text;
}


// Frames the device itself dropped while the recording went on.
QString LmrViewer::deviceDropsText() {
  if (LmrPreferences::stopOnCaptureDroppedFrame()) return QString();  // the tick has told and stopped
  // Asked afresh, since this is called after the stop command and the count should cover the whole
  // recording.
  StreamsDataFrameworkStatus status;
  m_state->Query(status);
  const long long dropped = status.QueryInt64(CaptureStatusDeviceDropped);
  if (dropped <= 0) return QString();
  const QString text = dropped == 1 ? tr("1 frame was dropped during the recording.")
                                     : tr("%1 frames were dropped during the recording.").arg(dropped);
  qWarning().noquote() << text;
  return text;
}

// A recording the clip or the device no longer takes: stopped, then told in
// the fault's words with what the clip kept.
bool LmrViewer::stopOnRecordingFault(StreamsDataFrameworkStatus& status) {
  // A single refused frame ends the recording, while a missing device must be missed 10 times
  // running: a count of 9 lets it go on.
  const bool refused = status.QueryInt64(CaptureStatusRefusedFrames) > 0;
  const bool gone = status.QueryInt64(CaptureStatusDeviceMissing) >= kMissingReadsForGone;
  if (!refused && !gone) return false;
  // The path is fetched before stopAndTell, which clears the state's clip path.
  StreamsDataClip clip;
  m_state->Query(clip);
  StreamsPath written;
  clip.QueryType(StreamsDataClip::kClipPath, written);
  QString path = LMR::streamsPathToQString(written);
  if (path.isEmpty()) path = m_state->clipPath();
  const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
  QString text;
  // A missing device is named first, even if frames were refused as well.
  if (gone) {
    text = deviceGoneText(tr("the recording stopped."));
  } else {
    // A full disk is recognised by the error number or by no bytes being left, so it is named even
    // when another error was reported. Next comes a missing folder, then the system's words for
    // the error, and a general phrase if the number is 0.
    const int error = int(status.QueryInt64(CaptureStatusRefusedErrno));
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    if (error == ENOSPC || error == EDQUOT || (disk.isValid() && disk.bytesAvailable() == 0))
      text = tr("The disk is full: the recording to \"%1\" stopped.").arg(folder);
    else if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
      text = tr("The capture folder \"%1\" is gone (renamed or deleted): the recording stopped.").arg(folder);
    else
      text = tr("The recording to \"%1\" could not be written (%2): it stopped.")
                 .arg(folder, error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : tr("the file was refused"));
  }
  stopAndTell(text, true);
  // Set up again while it is gone, so that no take starts on it and it is
  // looked for until it is back.
  if (gone) startupDevice(m_state->deviceIndex);
  return true;
}

// True tells the tick to give up its now outdated status. The stop comes before the message, since
// the box holds this call until it is closed.
bool LmrViewer::stopOnPlaybackFault(StreamsDataFrameworkStatus& status) {
  if (status.QueryInt64(PlaybackStatusDeviceMissing) < kMissingReadsForGone) return false;
  stop(QString());
  const QString text = deviceGoneText(tr("playback stopped."));
  qWarning().noquote() << text;
  tell(QMessageBox::Critical, QStringLiteral("Playback Error"), text, false);
  return true;
}

// One status is read per tick and used throughout. Whenever a fault or a new device set-up changes
// the engines, the tick returns, and the next one starts from fresh values. Playback and edit to
// tape share the first half; capture has the second.
void LmrViewer::timerTick() {
  const LMR::ViewerMode mode = viewerMode();
  const bool deck = m_dashboard != nullptr && m_state->deckRemote;
  StreamsDataFrameworkStatus status;
  m_state->Query(status);
  m_state->droppedFrames = status.QueryInt64(StreamsDataFrameworkStatus::kFramesDropped);
  if (mode == LMR::ViewerModePlayback || mode == LMR::ViewerModeEditToTape) {
    if (mode == LMR::ViewerModeEditToTape && deck) {
      StreamsDataEditStatus edit;
      m_state->Query(edit);
      const long long position = edit.QueryInt64(StreamsDataEditStatus::kCurrentEvent);
      // -1 means the deck gives no position. The flag then lets changedEditInfo listen to the
      // screen instead.
      m_deckPosition = position != -1;
      if (m_deckPosition) {
        LmrEditInfo current(EditInfoSourceViewer, EditInfoChangedCurrent, position, -1);
        current.setTimeBase(m_dashboard->currentTimeBase());
        changedEditInfo(current);
      }
      StreamsPath textPath;
      edit.QueryType(StreamsDataEditStatus::kStatusText, textPath);
      const QString text = LMR::streamsPathToQString(textPath);
      // The end of a batch is recognised by its status text in the user's language, so the side
      // that writes the text has to use the same translation.
      if (text == tr("Batch capture finished")) {
        EngineDataLumaro record;
        m_state->Query(record);
        if (record.QueryInt64(EngineDataLumaro::kDeckFlag) == 1) {
          record.SetType(EngineDataLumaro::kDeckFlag, 0LL);
          m_state->Set(record);
        }
        LmrDataSingleton::setBatchCapturing(false);
      }
      // The batch flag may have been cleared just above, so the finishing text itself is not
      // shown.
      notify(false, QString(), LmrDataSingleton::batchCapturing() ? text : QString());
    } else {
      LmrDataSingleton::setCapturing(false);
      m_state->frameworkState = int(status.QueryInt64(StreamsDataFrameworkStatus::kEngineState));
      // Tested before the device is set up again, so that playback is stopped and the user told
      // first.
      if (mode == LMR::ViewerModePlayback && m_state->frameworkState == 4 && stopOnPlaybackFault(status)) return;
      if (mode == LMR::ViewerModePlayback && m_state->deviceCameBack()) deviceTakenUp();
      if (mode == LMR::ViewerModePlayback && setUpGoneDevice()) return;
      if (mode == LMR::ViewerModePlayback) {
        // Done before the label is made, so the label shows the speed after the reset.
        if (m_state->frameworkState == 1 || m_state->frameworkState == 5)
          m_state->setPlaySpeed(LMR::ViewerPlaySpeed(0));
        notify(true, m_state->stringForPlaySpeed(), QLatin1String(""));
      } else {
        notify(false, QString(), QLatin1String(""));
      }
      if (m_state->droppedFrames > 0 && LmrPreferences::stopOnPlaybackDroppedFrame()) {
        stop(QString());
        // The count is zeroed in the engine as well as in the state; left standing, it would stop
        // playback again on the next tick.
        status.SetType(StreamsDataFrameworkStatus::kFramesDropped, 0LL);
        m_state->Set(status);
        m_state->droppedFrames = 0;
        critical(QStringLiteral("Playback Error"), "error_output_dropped_frames", "Dropped frames detected.", false);
      }
    }
  } else {
    if (deck) {
      StreamsDataEditStatus edit;
      m_state->Query(edit);
      StreamsPath textPath;
      edit.QueryType(StreamsDataEditStatus::kStatusText, textPath);
      notify(false, QLatin1String(""), LmrDataSingleton::capturing() ? LMR::streamsPathToQString(textPath) : QString());
    } else {
      // Before the state below: a refused write already reads as not recording.
      if (LmrDataSingleton::capturing() && stopOnRecordingFault(status)) return;
      // The picture follows a format set on the device meanwhile, and a
      // device plugged in again is taken up as at the start.
      if (!LmrDataSingleton::capturing() && !m_state->followDefaultVideoFormat() && m_state->deviceCameBack())
        deviceTakenUp();
      if (!LmrDataSingleton::capturing() && setUpGoneDevice()) return;
      m_state->frameworkState = int(status.QueryInt64(StreamsDataFrameworkStatus::kEngineState));
      // The shared flag is taken from the engine's state on every such tick, so a recording that
      // ends by itself is noticed here too.
      LmrDataSingleton::setCapturing(m_state->frameworkState == 2 || m_state->frameworkState == 4);
      const bool capturing = LmrDataSingleton::capturing();
      // An encoding failure is tested before dropped frames, so one tick stops and tells for one
      // reason only. The engine is stopped before the message, which may hold this call until the
      // user closes the box.
      if (status.QueryInt64(StreamsDataFrameworkStatus::kValue2) > 0 && capturing) {
        stop(QString());
        status.SetType(StreamsDataFrameworkStatus::kValue2, 0LL);
        m_state->Set(status);
        critical(QStringLiteral("Capture Error"), "error_capture_codec_encode",
                 "Could not encode frame to specified codec.\nStopping capture.", true);
      } else if (m_state->droppedFrames > 0 && capturing && LmrPreferences::stopOnCaptureDroppedFrame()) {
        stop(QString());
        status.SetType(StreamsDataFrameworkStatus::kFramesDropped, 0LL);
        m_state->Set(status);
        m_state->droppedFrames = 0;
        critical(QStringLiteral("Capture Error"), "error_capture_dropped_frames", "Dropped frames, stopping capture.",
                 true);
      }
      notify(false, QLatin1String(""), QLatin1String(""));
    }
    m_transport->setShuttleFrame(0, true);
    if (LmrDataSingleton::capturing() && m_dashboard != nullptr)
      m_dashboard->setDurrationTimecode(LMR::ViewerTimecodeSource(LmrPreferences::timecodeSource()), status.QueryInt64(StreamsDataFrameworkStatus::kFramesWritten), 0, false);
  }
  // The preference is read again on each tick that gets this far, so a change shows without a
  // restart.
  if (m_dashboard != nullptr) m_dashboard->setSourceForTimecodes(LMR::ViewerTimecodeSource(LmrPreferences::timecodeSource()));
}

void LmrViewer::keyPressEvent(QKeyEvent* event) {
  const int cur = m_transport->shuttleCurrentFrame();
  // Keys pressed faster than the engine reports count from the frame sent.
  const int pageFrom = m_keyFrameSent >= 0 && cur == m_keyFrameFrom ? m_keyFrameSent : cur;
  const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  // While K is down, J and L step single frames instead of shuttling.
  const bool kHeld = m_heldKeys.value(Qt::Key_K, false);
  const int key = event->key();
  switch (key) {
    case Qt::Key_Space: m_transport->playPause(); break;
    case Qt::Key_Escape: stop(QString()); break;
    case Qt::Key_Home: gotoFrameFromKey(0, cur); break;
    case Qt::Key_End: gotoFrameFromKey(m_transport->shuttleOutFrame(), cur); break;
    // From frame 4 this goes to 0 and not to -6.
    case Qt::Key_PageUp: gotoFrameFromKey(qMax(0, pageFrom - 10), cur); break;
    case Qt::Key_PageDown: gotoFrameFromKey(qMax(0, pageFrom + 10), cur); break;
    case Qt::Key_Left:
      if (shift) {
        // Playback is started and the speed set to 0 first, so back() begins from the same speed
        // whatever was running before.
        m_transport->play();
        m_state->setPlaySpeed(LMR::ViewerPlaySpeed(0));
        m_transport->back();
      } else {
        m_transport->stepFrame(-1);
      }
      break;
    case Qt::Key_Up: m_transport->stepFrame(-1); break;
    case Qt::Key_Right:
      if (shift) {
        m_transport->play();
        m_state->setPlaySpeed(LMR::ViewerPlaySpeed(0));
        m_transport->forward();
      } else {
        m_transport->stepFrame(1);
      }
      break;
    case Qt::Key_Down: m_transport->stepFrame(1); break;
    case Qt::Key_I:
      if (shift)
        gotoInPoint();
      else
        m_transport->markInPoint();
      break;
    case Qt::Key_O:
      if (shift)
        gotoOutPoint();
      else
        m_transport->markOutPoint();
      break;
    case Qt::Key_J:
      if (kHeld)
        m_transport->stepFrame(-1);
      else
        m_transport->back();
      break;
    case Qt::Key_K: m_transport->pause(); break;
    case Qt::Key_L:
      if (kHeld)
        m_transport->stepFrame(1);
      else
        m_transport->forward();
      break;
    case Qt::Key_R:
      // Recording starts only with Ctrl, in capture mode and with no recording on. Any other R is
      // used up here and not handed to the parent widget.
      if (modifiers.testFlag(Qt::ControlModifier) && !LmrDataSingleton::capturing() &&
          viewerMode() == LMR::ViewerModeCapture)
        m_transport->crashRecord();
      break;
    default:
      QWidget::keyPressEvent(event);
      break;
  }
  // Noted after the switch, so a key sees the others that were held before it.
  if (key != 0 && key != Qt::Key_unknown) m_heldKeys.insert(key, true);
}

void LmrViewer::gotoFrameFromKey(int frame, int sliderFrame) {
  // The engine stops at the clip's last frame; the next page counts from there.
  const LmrFrameSlider* slider = m_transport->frameSlider();
  // With a last frame of 249, Page Down from 245 asks for 255 but remembers 249, so Page Up then
  // goes to 239. A slider without a range cannot set a limit, and the frame is remembered as
  // asked.
  m_keyFrameSent = slider != nullptr && slider->maximum() > slider->minimum() ? qMin(frame, slider->maximum()) : frame;
  m_keyFrameFrom = sliderFrame;
  gotoFrame(frame);
}

void LmrViewer::keyReleaseEvent(QKeyEvent* event) {
  QWidget::keyReleaseEvent(event);
  const int key = event->key();
  // Ends the effect of a held key: after K is released, J and L shuttle again.
  if (key != 0 && key != Qt::Key_unknown) m_heldKeys.insert(key, false);
}
