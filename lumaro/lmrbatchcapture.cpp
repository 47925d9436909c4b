#include "lmrbatchcapture.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>

#include "lmrbatchrerun.h"
#include "lmrcapturesettings.h"
#include "lmrcapturesetup.h"
#include "lmrdatasingleton.h"
#include "lmredittotape.h"
#include "lmredlmodel.h"
#include "lmrenginedata.h"
#include "lmrmodulesettings.h"
#include "lmrpreferences.h"
#include "lmrutils.h"
#include "lmrviewerstate.h"
#include "streamsbatch.h"
#include "streamsclip.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataedit.h"
#include "streamsdataframework.h"
#include "streamsdatamedia.h"
#include "streamsdataprotocol.h"
#include "streamsfourcc.h"
#include "streamsmetadata.h"
#include "streamspath.h"
#include "vyxcontrols.h"
#include "vyxtimebase.h"
#include "vyxsystemtime.h"
#include "vyxtimecode.h"
#include "vyxvideoformat.h"

#if __has_include("lmrviewer.h")
#include "lmrviewer.h"
#define LMR_BATCH_HAS_VIEWER 1
#endif

namespace {

LmrViewerState* StateOfViewer(LmrViewer* viewer) {
#ifdef LMR_BATCH_HAS_VIEWER
  return viewer ? viewer->viewerState() : nullptr;
#else
  (void)viewer;
  return nullptr;
#endif
}

void ViewerToCapture(LmrViewer* viewer, LmrViewerState* state) {
#ifdef LMR_BATCH_HAS_VIEWER
  if (viewer) {
    viewer->setViewerMode(LMR::ViewerModeCapture);
    return;
  }
#else
  (void)viewer;
#endif
  if (state) state->setMode(LMR::ViewerModeCapture);
}

// Dialogs the engine may still call. A dialog leaves the set before it is
// freed, and a callback runs while holding the lock, so the destructor waits
// for one in progress and later ones find no dialog.
std::mutex gLiveLock;
std::set<const LmrBatchCapture*>& LiveDialogs() {
  static std::set<const LmrBatchCapture*> live;
  return live;
}

QString TextField(StreamsDataEdl* edl, int key, int row) {
  StreamsPath text;
  if (edl == nullptr || edl->QueryType(key, text, unsigned(row)) != 0) return QString();
  return LMR::streamsPathToQString(text);
}

void SetTextField(StreamsDataEdl& edl, int key, int row, const QByteArray& text) {
  StreamsPath value(text.constData());
  edl.SetType(key, value, unsigned(row));
}

// A time of day in the given form of time code, with the same hours,
// minutes, seconds and frames: a list's times name the tape's frames as
// the deck counts them.
QByteArray InForm(const QByteArray& text, bool drop) {
  QByteArray t = text.trimmed();
  t.replace(';', ':').replace('.', ':');
  const int at = t.lastIndexOf(':');
  if (drop && at >= 0) t[at] = ';';
  return t;
}

// The last frame of a day in the given time base and form of time code.
uint32_t LastFrameOfDay(const VyxTimeBase& base, bool drop) {
  const double rate = base.GetFramesPerSecondDouble();
  const int fps = rate > 0 ? int(std::ceil(rate - 0.01)) : 30;
  VyxTimeCode last;
  last.Set(QByteArray(drop ? "23:59:59;" : "23:59:59:").append(QByteArray::number(fps - 1)).constData(), base, drop);
  return last.QueryFrame();
}

// Whether an out point that is the first frame after its event ends the
// event at midnight (out 00:00:00:00 after an in point of the day).
bool EndsAtMidnight(const VyxTimeCode& first, const VyxTimeCode& end, bool exclusive) {
  return exclusive && end.QueryFrame() == 0 && first.QueryFrame() > 0;
}

// The list with its times in the deck's form of time code. The engine
// takes an event's out point as its last frame. The out point of a linear
// edit list is the first frame after the event, and so is that of any
// other row whose duration is its out point less its in point: such a row
// is captured for exactly its duration.
StreamsDataEdl WithDeckTimes(const StreamsDataEdl& list, const VyxTimeBase& base, bool drop, bool linear) {
  StreamsDataEdl edl(list);
  const long long events = edl.QueryInt64(StreamsDataEdl::kEventCount);
  for (long long row = 0; row < events; ++row) {
    QByteArray in = TextField(&edl, 14, int(row)).toUtf8(), out = TextField(&edl, 15, int(row)).toUtf8();
    const bool listDrop = in.contains(';');
    if (!in.isEmpty()) SetTextField(edl, 14, int(row), in = InForm(in, drop));
    if (!out.isEmpty()) SetTextField(edl, 15, int(row), out = InForm(out, drop));
    const QByteArray listLength = TextField(&edl, 12, int(row)).toUtf8();
    if (!listLength.isEmpty() && listDrop != drop) {
      // A duration is a count of frames, kept as such.
      VyxTimeCode count;
      count.Set(listLength.constData(), base, listDrop);
      char text[32] = {};
      count.QueryString(text, base, drop);
      SetTextField(edl, 12, int(row), QByteArray(text));
    }
    if (in.isEmpty() || out.isEmpty()) continue;
    VyxTimeCode first, end;
    first.Set(in.constData(), base, drop);
    end.Set(out.constData(), base, drop);
    const bool atMidnight = EndsAtMidnight(first, end, linear);
    if (end.QueryFrame() <= first.QueryFrame() && !atMidnight) continue;
    if (!linear) {
      const QByteArray duration = TextField(&edl, 12, int(row)).toUtf8();
      if (duration.isEmpty()) continue;
      VyxTimeCode length;
      length.Set(duration.constData(), base, drop);
      if (length.QueryFrame() != end.QueryFrame() - first.QueryFrame()) continue;
    }
    end.Set(atMidnight ? LastFrameOfDay(base, drop) : end.QueryFrame() - 1);
    char text[32] = {};
    end.QueryString(text, base, drop);
    StreamsPath last(text);
    edl.SetType(StreamsDataEdl::kMarkOut, last, unsigned(row));
  }
  return edl;
}

// Whether the reader that reads the file is that of linear edit lists.
bool IsLinearEditList(StreamsBatch& batch, const StreamsPath& path) {
  StreamsDataEdlFeatures formats;
  if (batch.Query(formats) != 0) return false;
  const long long rows = formats.QueryInt64(StreamsDataEdlFeatures::kRowCount);
  for (long long i = 0; i < rows; ++i) {
    StreamsPath extension;
    if (formats.QueryType(StreamsDataEdlFeatures::kExtension, extension, unsigned(i)) != 0 || !path.QueryIsExtension(extension)) continue;
    return formats.QueryInt64(StreamsDataEdlFeatures::kBatchKind, unsigned(i)) == 1;
  }
  return false;
}

// The capture format of a row that names its tracks (bit 0 video, bit n
// audio channel n): as many audio channels as the highest one it names, and
// the sound alone for a row that names no video.
// The row's tape is its movie's Tape.
StreamsDataMedia WithRowTracks(const StreamsDataMedia& media, long long tracks, const QString& tape) {
  StreamsDataMedia row(media);
  if (!tape.isEmpty()) {
    StreamsMetadata metadata = row.QueryMetadata(StreamsDataMedia::kMetadata);
    metadata.Set(tape.toUtf8().constData(), StreamsMetadataString_Tape);
    row.SetType(StreamsDataMedia::kMetadata, metadata);
  }
  if (tracks == 0) return row;
  if ((tracks & 1) == 0) row.SetType(StreamsDataMedia::kVideoFourcc, (long long)LMR::kNoVideoFcc);
  uint32_t channels = 0;
  for (uint32_t n = 1; n <= VyxAudioBase::kMaxChannels; ++n)
    if (tracks & (1LL << n)) channels = n;
  VyxAudioBase audio = row.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  audio.SetChannelCount(channels);
  row.SetType(StreamsDataMedia::kAudioFormat, audio);
  return row;
}

// The frames of the movie at path; -1 when it cannot be read as a movie.
long long MovieFrames(const QString& path) {
  StreamsDataMedia media;
  return LMR::queryClipMedia(path, media) ? media.QueryInt64(StreamsDataMedia::kFrameCount) : -1;
}

// The sound samples of the movie at path; -1 when it cannot be read as a movie.
long long MovieSamples(const QString& path) {
  StreamsDataMedia media;
  return LMR::queryClipMedia(path, media) ? media.QueryInt64(StreamsDataMedia::kSampleCount) : -1;
}

// What tells the capture engine's recordings apart: a record start clears
// both (no first time code), the first frame written sets them.
std::pair<long long, long long> RecordingMark(StreamsDataFrameworkStatus& status) {
  return {status.QueryInt64(StreamsDataFrameworkStatus::kFirstTimecode), status.QueryInt64(StreamsDataFrameworkStatus::kFramesWritten)};
}

// Why a time code text names no frame of a day at fps frames a second (in
// drop-frame time code when drop is set); empty when it names one.
QString ImpossibleTimeCode(const QString& text, int fps, bool drop) {
  static const QRegularExpression separators(QStringLiteral("[:;.]"));
  const QStringList parts = text.trimmed().split(separators);
  if (parts.size() != 4) return QStringLiteral("not a time code");
  int field[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    field[i] = parts[i].toInt(&ok);
    if (!ok || field[i] < 0) return QStringLiteral("not a time code");
  }
  if (field[0] > 23) return QStringLiteral("hours past 23");
  if (field[1] > 59) return QStringLiteral("minutes past 59");
  if (field[2] > 59) return QStringLiteral("seconds past 59");
  if (field[3] >= fps) return QStringLiteral("frames past %1").arg(fps - 1);
  if (drop && field[2] == 0 && field[3] < 2 && field[1] % 10 != 0)
    return QStringLiteral("no such frame in drop-frame time code");
  return QString();
}

}  // namespace

// ---- table view ----

LmrBatchTableView::LmrBatchTableView(QWidget* parent) : QTableView(parent) {}

bool LmrBatchTableView::event(QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && !isEnabled()) QApplication::beep();
  return QTableView::event(event);
}

void LmrBatchTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  emit itemSelected(current);
}

// ---- construction ----

LmrBatchCapture::LmrBatchCapture(QWidget* parent, LmrViewer* viewer, LmrViewerState* state, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_viewer(viewer), m_viewerState(state) {}

LmrBatchCapture::LmrBatchCapture(QWidget* parent, LmrViewer* viewer, const QString& fileName, Qt::WindowFlags flags)
    : LmrBatchCapture(parent, viewer, StateOfViewer(viewer), flags) {
  m_edl = createEdl(fileName);
  initMainInterface();
}

LmrBatchCapture::LmrBatchCapture(QWidget* parent, LmrViewer* viewer, StreamsDataEdl* edl, Qt::WindowFlags flags)
    : LmrBatchCapture(parent, viewer, StateOfViewer(viewer), flags) {
  m_edl = edl;
  m_listHandedIn = true;
  initMainInterface();
}

LmrBatchCapture::LmrBatchCapture(QWidget* parent, LmrViewerState* state, const QString& fileName,
                                 Qt::WindowFlags flags)
    : LmrBatchCapture(parent, nullptr, state, flags) {
  m_edl = createEdl(fileName);
  initMainInterface();
}

LmrBatchCapture::LmrBatchCapture(QWidget* parent, LmrViewerState* state, StreamsDataEdl* edl, Qt::WindowFlags flags)
    : LmrBatchCapture(parent, nullptr, state, flags) {
  m_edl = edl;
  m_listHandedIn = true;
  initMainInterface();
}

LmrBatchCapture::~LmrBatchCapture() {
  // Gone during a run (a quit): the run stops as at any quit.
  stopForQuit();
  {
    std::lock_guard<std::mutex> g(gLiveLock);
    LiveDialogs().erase(this);
  }
  sendCommand(37, m_currentRow.load());
  delete m_view;
  m_view = nullptr;
  delete m_model;
  delete m_editStatus;
  delete m_edl;
  delete m_editSettings;
}

void LmrBatchCapture::stopForQuit() {
  // The viewer's stop may have cleared the batch flag already: the run is
  // this dialog's until the engine ends it.
  if (m_action == BatchCaptureActionNone || m_quitting) return;
  m_quitting = true;
  stopBatch();
  // The movies are closed once the engine has ended its run.
  for (int waited = 0; !m_runEnded.load() && waited < 20000; waited += 10) VyxTime::Sleep(10);
  // The rows the engine ended before the stop (it has moved past them), whose
  // reports the event loop has not seen, are settled as at any end.
  const long long row = m_currentRow.load();
  for (long long done = m_firstRow.load(); done >= 0 && done < row && done < m_model->rowCount(); ++done)
    if (size_t(done) < m_rowSettled.size() && !m_rowSettled[size_t(done)] && !m_refused[size_t(done)])
      settleRow(int(done));
  // The row the stop ended: what the capture engine did for it.
  if (row >= 0 && size_t(row) < m_rowWritten.size() && m_rowWritten[size_t(row)] < 0) noteRowEnd(row);
  settleUnfinishedRows();
  m_continueWithNextTape = false;
  updateUiCaptureState(BatchCaptureActionNone);
}

StreamsDataEdl* LmrBatchCapture::createEdl(const QString& fileName) {
  LMR::registerStreamsModules();
  m_edlFileName = fileName;
  StreamsDataEdl* edl = new StreamsDataEdl;
  StreamsDataFile file;
  StreamsPath path = LMR::qstringToStreamsPath(fileName);
  file.SetType(StreamsDataFile::kPath, path);
  file.SetType(StreamsDataFile::kRead, 1LL);
  StreamsBatch batch;
  batch.Set(file);
  batch.Open();
  m_outIsExclusive = IsLinearEditList(batch, path);
  const StreamsErr read = batch.Read(*edl);
  if (read != 0) {
    StreamsDataEditStatus why;
    StreamsPath reason;
    if (batch.Query(why) == 0) why.QueryType(StreamsDataEditStatus::kStatusText, reason);
    m_openNote = reason.QueryNotEmpty()
                     ? LMR::streamsPathToQString(reason)
                     : tr("Unable to read edit list \"%1\"").arg(QFileInfo(fileName).fileName());
  } else if (edl->QueryInt64(StreamsDataEdl::kEventCount) == 0) {
    m_openNote = tr("Edit list \"%1\" holds no events").arg(QFileInfo(fileName).fileName());
  }
  batch.Close();
  return edl;
}

void LmrBatchCapture::initMainInterface() {
  {
    std::lock_guard<std::mutex> g(gLiveLock);
    LiveDialogs().insert(this);
  }
  if (m_edl == nullptr) m_edl = new StreamsDataEdl;
  m_editStatus = new StreamsDataEditStatus;
  m_editSettings = new StreamsDataEdit;
  m_fileExtension = QStringLiteral("mov");
  m_firstRow = m_lastRow = m_currentRow = -1;
  LMR::CaptureSettings settings;
  LmrCaptureSetup::getCaptureSettings(&settings);
  m_captureFolder = settings.getCaptureDir();

  setWindowTitle(LMR::termDB.value(QStringLiteral("batchcapture")));
  setObjectName(QStringLiteral("batchcapture"));
  resize(700, 300);

  QVBoxLayout* main = new QVBoxLayout(this);
  main->setContentsMargins(10, 10, 10, 10);

  m_model = new LmrEdlModel(m_edl);
  m_view = new LmrBatchTableView(this);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setSortingEnabled(true);
  m_view->setModel(m_model);
  m_view->setAlternatingRowColors(true);
  m_view->horizontalHeader()->setStretchLastSection(true);
  m_view->horizontalHeader()->setSortIndicatorShown(false);
  m_view->horizontalHeader()->setHighlightSections(false);
  m_view->verticalHeader()->setHighlightSections(false);
  m_view->verticalHeader()->setDefaultSectionSize(24);
  // The looks pad header sections and give them sort arrows, whose height the
  // style sheet takes off every vertical section's text room: the numbers of
  // 24-pixel rows would be centred in a sliver and cut at the top.
  m_view->verticalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { padding-top: 0px; padding-bottom: 0px; }"
                     "QHeaderView::up-arrow, QHeaderView::down-arrow { image: none; width: 0px; height: 0px; }"));

  connect(m_view, &LmrBatchTableView::itemSelected, this, &LmrBatchCapture::itemSelected);
  connect(this, &LmrBatchCapture::signalCaptureNext, this, &LmrBatchCapture::captureNext);
  connect(this, &LmrBatchCapture::signalCaptureCancelDone, this, &LmrBatchCapture::captureCancelDone);
  connect(this, &LmrBatchCapture::signalCaptureDone, this, qOverload<>(&LmrBatchCapture::captureDone));
  connect(this, &LmrBatchCapture::signalCaptureError, this, &LmrBatchCapture::captureError);

  QGridLayout* grid = new QGridLayout;
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(8);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
  m_clipLabel = new QLabel(this);
  m_tapeLabel = new QLabel(this);
  grid->addItem(new QSpacerItem(30, 2), 0, 0);
  grid->addWidget(new QLabel(tr("Clip:"), this), 0, 1, right);
  grid->addWidget(m_clipLabel, 0, 2, left);
  grid->addItem(new QSpacerItem(30, 2), 1, 0);
  grid->addWidget(new QLabel(tr("Tape:"), this), 1, 1, right);
  grid->addWidget(m_tapeLabel, 1, 2, left);
  grid->addItem(new QSpacerItem(2, 4), 2, 0);
  grid->setColumnStretch(2, 2);

  setWindowTitle(QStringLiteral("%1: %2").arg(LMR::termDB.value(QStringLiteral("batchcapture")),
                                              QFileInfo(m_edlFileName).fileName()));

  const QList<int> hidden = m_model->columnsToHide();
  for (int column = 0; column < m_model->columnCount(); ++column) {
    if (hidden.contains(column))
      m_view->hideColumn(column);
    else
      m_view->setColumnWidth(column, LmrEdlModel::defaultWidthForColumn(column));
  }
  for (int row = 0; row < m_model->rowCount(); ++row) m_model->setStatusForRow(row, QStringLiteral("Ready"));
  if (m_openNote.isEmpty() && m_model->rowCount() > 0) m_openNote = forcedTimeBaseNote();
  const QString mismatch = m_model->rowCount() > 0 ? rateMismatchNote() : QString();
  if (!mismatch.isEmpty()) m_openNote = m_openNote.isEmpty() ? mismatch : m_openNote + QStringLiteral("; ") + mismatch;
  refuseImpossibleTimes(true);

  QHBoxLayout* bottom = new QHBoxLayout;
  m_statusLabel = new QLabel(this);
  m_cancel = new VyxPushButton(tr("Cancel"), this);
  m_captureClip = new VyxPushButton(tr("Capture Clip"), this);
  m_captureTape = new VyxPushButton(tr("Capture Tape"), this);
  m_captureTape->setToolTip(tr("Capture all clips in selected tape"));
  m_captureClip->setToolTip(tr("Capture selected clip only"));
  m_cancel->setToolTip(tr("Cancel-abort current capture"));
  m_cancel->setEnabled(false);
  m_statusLabel->setText(m_openNote);
  bottom->addWidget(m_statusLabel);
  bottom->addStretch();
  bottom->addWidget(m_cancel);
  bottom->addSpacing(20);
  bottom->addWidget(m_captureClip);
  bottom->addWidget(m_captureTape);
  connect(m_captureTape, &QPushButton::clicked, this, &LmrBatchCapture::captureTape);
  connect(m_captureClip, &QPushButton::clicked, this, &LmrBatchCapture::captureClip);
  connect(m_cancel, &QPushButton::clicked, this, &LmrBatchCapture::cancelCapture);

  main->addLayout(grid);
  main->addWidget(m_view, 1);
  main->addLayout(bottom);

  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &LmrBatchCapture::updateTimer);
  m_view->setCurrentIndex(m_model->index(0, 0));
  m_endOfList = false;
  m_timer->start(250);
}

// ---- rows ----

bool LmrBatchCapture::deckForm(VyxTimeBase& base, bool& dropFrame) const {
  // Asked as the dashboard asks it, with the input's rate.
  StreamsDataProtocolSetting protocol;
  StreamsDataDevice device;
  if (m_viewerState != nullptr) m_viewerState->Query(device);
  bool matchDeck = false;
  LMR::setProtocolSettingFromPrefs(&protocol, m_viewerState != nullptr ? &device : nullptr, &matchDeck);
  base = protocol.QueryTimeBase(StreamsDataProtocolSetting::kDeckTimeBase);
  dropFrame = protocol.QueryInt64(StreamsDataProtocolSetting::kDropFrame) != 0;
  if (m_viewerState == nullptr) return false;
  m_viewerState->Set(protocol);
  StreamsDataProtocolSetting deck;
  if (m_viewerState->Query(deck) != 0) return false;
  base = deck.QueryTimeBase(StreamsDataProtocolSetting::kDeckTimeBase);
  dropFrame = deck.QueryInt64(StreamsDataProtocolSetting::kDropFrame) != 0;
  return true;
}

bool LmrBatchCapture::deckOwnForm(VyxTimeBase& base, bool& dropFrame) const {
  StreamsDataProtocolSetting forced;
  bool matchDeck = false;
  LMR::setProtocolSettingFromPrefs(&forced, nullptr, &matchDeck);
  if (!deckForm(base, dropFrame)) return false;
  if (matchDeck) return true;
  // Asked with the preferences' set aside for a moment.
  StreamsDataProtocolSetting match(forced);
  match.SetType(StreamsDataProtocolSetting::kTimeBaseFromDeck, 1LL);
  m_viewerState->Set(match);
  StreamsDataProtocolSetting own;
  const bool answered = m_viewerState->Query(own) == 0;
  m_viewerState->Set(forced);
  if (!answered) return false;
  base = own.QueryTimeBase(StreamsDataProtocolSetting::kDeckTimeBase);
  dropFrame = own.QueryInt64(StreamsDataProtocolSetting::kDropFrame) != 0;
  return true;
}

namespace {

QString RateText(const VyxTimeBase& base, bool drop) {
  return QStringLiteral("%1 %2").arg(base.GetFramesPerSecondDouble(), 0, 'f', 2).arg(drop ? "DF" : "NDF");
}

}  // namespace

QString LmrBatchCapture::forcedTimeBaseNote() const {
  bool matchDeck = false;
  LMR::setProtocolSettingFromPrefs(nullptr, nullptr, &matchDeck);
  if (matchDeck || m_viewerState == nullptr) return QString();
  VyxTimeBase base, ownBase;
  bool drop = false, ownDrop = false;
  if (!deckForm(base, drop) || !deckOwnForm(ownBase, ownDrop)) return QString();
  const QString forcedText = RateText(base, drop), ownText = RateText(ownBase, ownDrop);
  if (forcedText == ownText) return QString();
  return tr("The preferences' deck time base, %1, is not the deck's own, %2: the list's times are read at %1")
      .arg(forcedText, ownText);
}

QString LmrBatchCapture::rateMismatchNote() const {
  if (m_viewerState == nullptr) return QString();
  // Only a deck that answers has a rate of its own.
  StreamsDataProtocolStatus status;
  VyxTimeBase deck;
  bool drop = false;
  if (m_viewerState->Query(status) != 0 || !deckOwnForm(deck, drop)) return QString();
  StreamsDataDevice device;
  m_viewerState->Query(device);
  const VyxTimeBase card = VyxVideoFormat(Vyx_VideoFormat(device.QueryInt64(StreamsDataDevice::kDefaultFormat))).QueryTimebase();
  const long long pictures = LmrBatchRerun::frameCount(card), frames = LmrBatchRerun::frameCount(deck);
  if (pictures == 0 || frames == 0 || pictures == frames || pictures == 2 * frames) return QString();
  return tr("The card's %1 frames a second are not of the deck's rate, %2: no event can be captured")
      .arg(card.GetFramesPerSecondDouble(), 0, 'f', 2)
      .arg(RateText(deck, drop));
}

void LmrBatchCapture::refuseImpossibleTimes(bool opening) {
  VyxTimeBase base;
  bool drop = false;
  // Judged again at a start only when the deck answers.
  if (!deckForm(base, drop) && !opening) return;
  const int fps = LmrBatchRerun::frameCount(base) > 0 ? int(LmrBatchRerun::frameCount(base)) : 30;
  if (fps != 30) drop = false;
  const std::vector<char> before = m_badTimes;
  m_badTimes.assign(size_t(m_model->rowCount()), 0);
  bool converted = false;
  for (int row = 0; row < m_model->rowCount(); ++row) {
    QString reason;
    QByteArray deckText[2];
    for (int key : {14, 15}) {
      const QString text = TextField(m_edl, key, row);
      if (text.isEmpty()) continue;
      if (text.contains(QLatin1Char(';')) != drop) converted = true;
      deckText[key - 14] = InForm(text.toUtf8(), drop);
      const QString why = ImpossibleTimeCode(QString::fromLatin1(deckText[key - 14]), fps, drop);
      if (why.isEmpty()) continue;
      reason = QStringLiteral("Error: %1 %2, %3").arg(key == 14 ? QStringLiteral("in") : QStringLiteral("out"), text, why);
      break;
    }
    // An event runs forward from its in point: an out point at or before it
    // leaves nothing to capture, and no event runs on across midnight.
    if (reason.isEmpty() && !deckText[0].isEmpty()) {
      VyxTimeCode first;
      first.Set(deckText[0].constData(), base, drop);
      const QString in = TextField(m_edl, 14, row);
      if (!deckText[1].isEmpty()) {
        VyxTimeCode end;
        end.Set(deckText[1].constData(), base, drop);
        const QString out = TextField(m_edl, 15, row);
        if (end.QueryFrame() < first.QueryFrame() && !EndsAtMidnight(first, end, m_outIsExclusive))
          reason = QStringLiteral("Error: out %1 is before in %2 (no event runs back or across midnight)").arg(out, in);
        else if (end.QueryFrame() == first.QueryFrame())
          reason = QStringLiteral("Error: no length, out %1 is in %2").arg(out, in);
      } else {
        const QString duration = TextField(m_edl, 12, row);
        if (!duration.isEmpty()) {
          VyxTimeCode length;
          length.Set(InForm(duration.toUtf8(), drop).constData(), base, drop);
          if (length.QueryFrame() == 0) reason = QStringLiteral("Error: no length, duration %1").arg(duration);
        }
      }
    }
    if (!reason.isEmpty()) {
      m_badTimes[size_t(row)] = 1;
      m_model->setStatusForRow(row, reason);
    } else if (size_t(row) < before.size() && before[size_t(row)]) {
      m_model->setStatusForRow(row, QStringLiteral("Ready"));
    }
  }
  // Said once, when the list is opened on a deck of the other form.
  if (converted && opening) {
    const QString note = drop ? tr("Times converted to the deck's drop-frame time code")
                              : tr("Times converted to the deck's non-drop-frame time code");
    m_openNote = m_openNote.isEmpty() ? note : m_openNote + QStringLiteral("; ") + note;
  }
}

QString LmrBatchCapture::cellText(int row, int column) const {
  return m_model->data(m_model->index(row, column)).toString();
}

int LmrBatchCapture::firstSelectedRow() const {
  const QModelIndexList rows = m_view->selectionModel()->selectedRows(0);
  return rows.isEmpty() ? -1 : rows.first().row();
}

QString LmrBatchCapture::getFilePath(int row) const {
  // The engine's own rule, so that the path shown, reported and removed is
  // the file the engine writes.
  StreamsDataEdit edit;
  StreamsPath folder = LMR::qstringToStreamsPath(m_captureFolder);
  StreamsPath extension = LMR::qstringToStreamsPath(m_fileExtension);
  edit.SetType(StreamsDataEdit::kClipPath, folder);
  edit.SetType(StreamsDataEdit::kExtension, extension);
  StreamsPath path;
  EngineEdit::DeriveClipPath(*m_edl, row, edit, path);
  return LMR::streamsPathToQString(path);
}

QString LmrBatchCapture::getItemId(int row) const {
  QString id = TextField(m_edl, 18, row);
  return id.isEmpty() ? QUuid::createUuid().toString() : id;
}

QString LmrBatchCapture::edlStatusForRow(int row) const {
  if (row < 0 || row >= m_editStatus->QueryInt64(StreamsDataEditStatus::kEntryCount)) return QString();
  StreamsPath text;
  if (m_editStatus->QueryType(StreamsDataEditStatus::kEntryText, text, unsigned(row)) != 0) return QString();
  return LMR::streamsPathToQString(text);
}

bool LmrBatchCapture::clipNameStaysInFolder(int row) const {
  const QString name = TextField(m_edl, 4, row);
  if (name.startsWith(QLatin1Char('/'))) return false;
  const QStringList parts = name.split(QLatin1Char('/'));
  return !parts.contains(QStringLiteral(".."));
}

long long LmrBatchCapture::eligibleRow(long long row) const {
  const long long last = m_lastRow.load();
  for (; row >= 0 && row <= last; ++row)
    if (size_t(row) >= m_refused.size() || !m_refused[size_t(row)]) return row;
  return -1;
}

StreamsDataEdl LmrBatchCapture::engineList(const VyxTimeBase& base, bool dropFrame, long long pictureRate) const {
  StreamsDataEdl list = WithDeckTimes(*m_edl, base, dropFrame, m_outIsExclusive);
  // Every row is captured at the card's rate, whatever rate the list names:
  // the engine counts two pictures a tape frame above 30 a second.
  const long long events = list.QueryInt64(StreamsDataEdl::kEventCount);
  for (long long row = 0; row < events; ++row) list.SetType(StreamsDataEdl::kFrameRateCode, pictureRate, unsigned(row));
  return list;
}

bool LmrBatchCapture::movieExists(int row) const {
  QString path = getFilePath(row);
  if (path.isEmpty()) return false;
  if (LMR::isSequenceFileName(path)) path = LMR::addFileNameSequenceNumber(path);
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

QString LmrBatchCapture::setPartialMovieAside(int row) {
  const QString path = getFilePath(row);
  if (path.isEmpty() || !movieExists(row)) return QString();
  if (LMR::isSequenceFileName(path)) {
    removeCapturedFiles(row);
    return tr("its partial frames are removed");
  }
  const QFileInfo info(path);
  if (info.isSymLink() || !info.isFile()) return QString();
  // The row's movie is the run's own: one without a frame holds nothing. One
  // that cannot be read got none when the capture engine began no recording
  // for the row.
  const size_t r = size_t(row);
  const bool none = r < m_rowWritten.size() && (m_rowWritten[r] == 0 || m_rowUntouched[r]);
  // A row of the sound alone is measured by its sound.
  const long long tracks = m_edl->QueryInt64(StreamsDataEdl::kTrackBits, unsigned(row));
  const long long frames = tracks != 0 && (tracks & 1) == 0 ? MovieSamples(path) : MovieFrames(path);
  if (frames == 0 || (frames < 0 && none)) {
    removeCapturedFiles(row);
    return tr("no frame was recorded");
  }
  const QString target = LMR::setIncompleteMovieAside(path);
  if (!target.isEmpty()) return tr("its partial movie is kept as \"%1\"").arg(QFileInfo(target).fileName());
  return tr("its movie \"%1\" is incomplete").arg(info.fileName());
}

void LmrBatchCapture::settleUnfinishedRows() {
  for (long long row = m_firstRow.load(); row >= 0 && row <= m_lastRow.load() && row < m_model->rowCount(); ++row) {
    const size_t r = size_t(row);
    if ((r < m_rowSettled.size() && m_rowSettled[r]) || (r < m_refused.size() && m_refused[r])) continue;
    // A movie that holds its whole event was finished before the stop, and
    // is its row's clip.
    const QString path = getFilePath(int(row));
    if (r < m_rowFrames.size() && m_rowFrames[r] > 0 && !LMR::isSequenceFileName(path) &&
        MovieFrames(path) >= m_rowFrames[r]) {
      m_model->setStatusForRow(int(row), QStringLiteral("Finished"));
      notifyItemUpdate(int(row));
      if (r < m_rowSettled.size()) m_rowSettled[r] = 1;
      continue;
    }
    const QString aside = setPartialMovieAside(int(row));
    if (!aside.isEmpty()) qWarning().noquote() << getFilePath(int(row)) << "not finished:" << aside;
    if (r < m_rowSettled.size()) m_rowSettled[r] = 1;
  }
}

void LmrBatchCapture::settleRowsAlreadyThere(StreamsDataEdl& list, const VyxTimeBase& deckBase, bool deckDrop,
                                             const VyxTimeBase& cardBase, bool tapeTime) {
  m_rowAside.assign(size_t(m_model->rowCount()), QString());
  for (long long row = m_firstRow.load(); row >= 0 && row <= m_lastRow.load() && row < m_model->rowCount(); ++row) {
    const size_t r = size_t(row);
    if (m_refused[r] || !movieExists(int(row))) continue;
    const QString path = getFilePath(int(row));
    LmrBatchRerun::Outcome outcome;
    if (LMR::isSequenceFileName(path)) {
      // A sequence's frames are not judged: its first frame keeps them.
      outcome = LmrBatchRerun::skipped(path);
    } else {
      LmrBatchRerun::Event event;
      event.tape = cellText(int(row), 2);
      VyxTimeCode in;
      in.Set(TextField(&list, 14, int(row)).toUtf8().constData(), deckBase, deckDrop);
      event.inFrame = in.QueryFrame();
      event.deckBase = deckBase;
      event.stampBase = cardBase;
      event.tapeTime = tapeTime;
      const long long tracks = m_edl->QueryInt64(StreamsDataEdl::kTrackBits, unsigned(row));
      event.video = tracks == 0 || (tracks & 1) != 0;
      event.frames = r < m_rowFrames.size() ? m_rowFrames[r] : 0;
      event.seconds = r < m_rowSeconds.size() ? m_rowSeconds[r] : 0;
      outcome = LmrBatchRerun::prepare(path, event);
    }
    if (outcome.action == LmrBatchRerun::Action::Capture) {
      m_rowAside[r] = outcome.text;
      if (!outcome.setAside.isEmpty()) emit movieSetAside(path, outcome.setAside);
      continue;
    }
    m_refused[r] = 1;
    m_rowSettled[r] = 1;
    m_model->setStatusForRow(int(row), outcome.text);
  }
}

void LmrBatchCapture::itemSelected(QModelIndex selected) {
  m_clipLabel->setText(getFilePath(selected.row()));
  m_tapeLabel->setText(cellText(selected.row(), 2));
}

void LmrBatchCapture::gotoNextItem() {
  updateRowStatus(firstSelectedRow());
  const long long next = m_currentRow.load() + 1;
  if (next < m_model->rowCount())
    m_view->setCurrentIndex(m_model->index(int(next), 0));
  else
    qDebug() << "LmrBatchCapture::gotoNextItem - bad row" << next;
}

void LmrBatchCapture::updateRowStatus(int row) {
  // A row the run will not capture, or that is done, keeps its own text.
  if (row >= 0 && size_t(row) < m_rowSettled.size() && m_rowSettled[size_t(row)]) return;
  const QString text = edlStatusForRow(row);
  if (text.isEmpty() || text.contains(QStringLiteral("Pending"))) return;
  // A failed row already shows its whole reason.
  if (m_model->statusForRow(row) == text) return;
  m_model->setStatusForRow(row, text.section(QLatin1Char(' '), 0, 0));
}

void LmrBatchCapture::notifyItemUpdate(int row) {
  QString path = getFilePath(row);
  QString name = cellText(row, 0);
  if (LMR::isSequenceFileName(name)) {
    name = LMR::addFileNameSequenceNumber(name);
    path = LMR::addFileNameSequenceNumber(path);
  }
  QVariantMap map;
  map.insert(QStringLiteral("file_path"), path);
  map.insert(QStringLiteral("id"), getItemId(row));
  map.insert(QStringLiteral("name"), name);
  const QString tape = cellText(row, 2);
  if (!m_listHandedIn && !tape.isEmpty()) map.insert(QStringLiteral("tape"), tape);
  emit addItemToBin(map);
}

// ---- buttons ----

void LmrBatchCapture::updateUiCaptureState(BatchCaptureAction action) {
  m_action = action;
  const bool idle = action == BatchCaptureActionNone;
  m_view->setEnabled(idle);
  m_captureTape->setEnabled(idle);
  m_captureClip->setEnabled(idle);
  m_cancel->setEnabled(!idle);
  m_captureTape->update();
  m_captureClip->update();
  m_cancel->update();
}

void LmrBatchCapture::captureTape() {
  const int selected = firstSelectedRow();
  if (selected < 0) return;
  updateUiCaptureState(BatchCaptureActionTape);
  long long first = selected, last = selected;
  m_currentRow = -1;
  const QString tape = cellText(selected, 2);
  for (int row = 0; row < m_model->rowCount(); ++row) {
    if (cellText(row, 2) != tape) continue;
    if (row < first) first = row;
    if (row > last) last = row;
  }
  m_firstRow = first;
  m_lastRow = last;
  m_view->setCurrentIndex(m_model->index(int(first), 0));
  startCapture();
}

void LmrBatchCapture::captureClip() {
  const int selected = firstSelectedRow();
  if (selected < 0) return;
  updateUiCaptureState(BatchCaptureActionClip);
  m_firstRow = m_lastRow = selected;
  m_currentRow = -1;
  startCapture();
}

void LmrBatchCapture::cancelCapture() { sendCommand(36); }

void LmrBatchCapture::sendCommand(int command, long long row) {
  if (m_viewerState == nullptr) return;
  StreamsDataControl control(StreamsDataControl::kCommand, (long long)command);
  if (command == 37) control.SetType(StreamsDataControl::kValue, row);
  m_viewerState->Write(control);
}

// ---- engine callback ----

long long LmrBatchCapture::editCallbackStatic(long long message, long long userData) {
  if (userData == 0) return -1;
  const LmrBatchCapture* key = reinterpret_cast<const LmrBatchCapture*>(static_cast<intptr_t>(userData));
  std::lock_guard<std::mutex> g(gLiveLock);
  if (LiveDialogs().count(key) == 0) return -1;
  return const_cast<LmrBatchCapture*>(key)->editCallback(message);
}

long long LmrBatchCapture::editCallback(long long message) {
  switch (message) {
  case 0:
    m_runEnded = true;
    emit signalCaptureDone();
    return -1;
  case 1: {
    if (m_stopping.load() || !LmrDataSingleton::batchCapturing()) return -1;
    const long long first = eligibleRow(m_firstRow.load());
    if (first >= 0) {
      m_currentRow = first;
      takeRowFormat(first);
    }
    return first;
  }
  case 2: {
    const long long finished = m_currentRow.load();
    noteRowEnd(finished);
    emit signalCaptureNext(finished);
    // Stopped, by the dialog or by the viewer's stop (which clears the flag).
    if (m_stopping.load() || !LmrDataSingleton::batchCapturing()) return -1;
    const long long next = finished < m_lastRow.load() ? eligibleRow(finished + 1) : -1;
    if (next >= 0) {
      m_currentRow = next;
      takeRowFormat(next);
    }
    return next;
  }
  case 3:
    emit signalCaptureCancelDone();
    return -1;
  case 4:
    emit signalCaptureError();
    return -1;
  default:
    return -1;
  }
}

QString LmrBatchCapture::withDropCount(int row, const QString& text) const {
  // A recording stopped by a dropped frame of the card tells how far it got,
  // as a short one does.
  if (text != QLatin1String("Dropped frames")) return text;
  const size_t r = size_t(row);
  const long long wanted = r < m_rowFrames.size() ? m_rowFrames[r] : 0;
  long long written = MovieFrames(getFilePath(row));
  if (written < 0 && r < m_rowWritten.size()) written = m_rowWritten[r];
  if (written < 0 || wanted <= 0) return text;
  return tr("Dropped: %1 of %2 frames written").arg(written).arg(wanted);
}

void LmrBatchCapture::noteRowEnd(long long row) {
  // The engine has ended the row's recording; its count lasts until the
  // next one starts.
  if (row < 0 || size_t(row) >= m_rowWritten.size() || m_viewerState == nullptr || m_viewerState->engine == nullptr)
    return;
  StreamsDataFrameworkStatus status;
  if (m_viewerState->engine->Query(status) != 0) return;
  m_rowWritten[size_t(row)] = status.QueryInt64(StreamsDataFrameworkStatus::kFramesWritten);
  m_rowUntouched[size_t(row)] = RecordingMark(status) == m_rowMark[size_t(row)];
}

void LmrBatchCapture::takeRowFormat(long long row) {
  if (m_viewerState == nullptr || m_viewerState->editEngine == nullptr) return;
  if (row < 0 || size_t(row) >= m_rowMedia.size()) return;
  // The capture engine's last recording as the row begins.
  StreamsDataFrameworkStatus status;
  if (size_t(row) < m_rowMark.size() && m_viewerState->engine != nullptr && m_viewerState->engine->Query(status) == 0)
    m_rowMark[size_t(row)] = RecordingMark(status);
  // The engine writes the row's clip with it, with pictures only when the
  // row has video; the capture engine converts the card's audio to it.
  StreamsDataMedia media(m_rowMedia[size_t(row)]);
  m_viewerState->editEngine->Set(media);
  StreamsDataClip clip;
  m_viewerState->editEngine->Query(clip);
  clip.SetType(StreamsDataClip::kVideoEnabled, unsigned(media.QueryInt64(StreamsDataMedia::kVideoFourcc)) != LMR::kNoVideoFcc ? 1LL : 0LL);
  m_viewerState->editEngine->Set(clip);
  if (m_viewerState->engine != nullptr) m_viewerState->engine->Set(media);
}

// ---- engine reports, on the GUI thread ----

void LmrBatchCapture::captureNext(qint64 row) {
  // A quit settled the rows already.
  if (m_quitting || row < 0 || row >= m_model->rowCount()) return;
  settleRow(int(row));
  if (row + 1 < m_model->rowCount())
    m_view->setCurrentIndex(m_model->index(int(row + 1), 0));
  else
    m_endOfList = true;
}

void LmrBatchCapture::settleRow(int row) {
  // The row's last text from the engine, not the one of the last tick.
  if (m_viewerState != nullptr) m_viewerState->Query(*m_editStatus);
  updateRowStatus(int(row));
  // A row that failed keeps the engine's whole text, its reason, and gives
  // the bin no clip.
  const QString last = edlStatusForRow(int(row));
  const size_t r = size_t(row);
  const long long written = r < m_rowWritten.size() ? m_rowWritten[r] : -1;
  const long long wanted = r < m_rowFrames.size() ? m_rowFrames[r] : 0;
  if (last == QLatin1String("Finished") && written == 0) {
    // Nothing reached the movie: no file, no clip.
    removeCapturedFiles(int(row));
    m_model->setStatusForRow(int(row), tr("Error: no frame recorded"));
  } else if (last == QLatin1String("Finished") && written > 0 && written < wanted) {
    QString text = tr("Dropped: %1 of %2 frames written").arg(written).arg(wanted);
    // Stopping on a dropped frame fails the row as a recording stops.
    if (m_editSettings->QueryInt64(StreamsDataEdit::kStopOnDrop)) {
      const QString aside = setPartialMovieAside(int(row));
      if (!aside.isEmpty()) text += QStringLiteral("; ") + aside;
    } else {
      notifyItemUpdate(int(row));
    }
    m_model->setStatusForRow(int(row), text);
  } else if (last == QLatin1String("Finished")) {
    notifyItemUpdate(int(row));
  } else if (!last.isEmpty()) {
    const QString text = withDropCount(int(row), last);
    const QString aside = setPartialMovieAside(int(row));
    m_model->setStatusForRow(int(row), aside.isEmpty() ? text : text + QStringLiteral("; ") + aside);
  }
  if (r < m_rowAside.size() && !m_rowAside[r].isEmpty())
    m_model->setStatusForRow(int(row), m_model->statusForRow(int(row)) + QStringLiteral("; ") + m_rowAside[r]);
  if (r < m_rowSettled.size()) m_rowSettled[r] = 1;
}

void LmrBatchCapture::stopBatch() {
  m_stopping = true;
  sendCommand(33);
  LmrDataSingleton::setCapturing(false);
  LmrDataSingleton::setBatchCapturing(false);
}

void LmrBatchCapture::captureDone() {
  if (!LmrDataSingleton::batchCapturing()) return;
  stopBatch();
  // The selection stands on the first row after the range, also when the
  // range ended in rows the run did not capture.
  const long long after = m_lastRow.load() + 1;
  if (after > 0 && after < m_model->rowCount())
    m_view->setCurrentIndex(m_model->index(int(after), 0));
  else if (after >= m_model->rowCount())
    m_endOfList = true;
  endOfTape();
}

void LmrBatchCapture::captureError() {
  if (!LmrDataSingleton::batchCapturing()) return;
  // The rows the run did not reach (no text of their own) say why.
  StreamsDataEditStatus last;
  if (m_viewerState != nullptr) m_viewerState->Query(last);
  StreamsPath why, own;
  last.QueryType(StreamsDataEditStatus::kStatusText, why);
  const long long from = std::max(m_firstRow.load(), m_currentRow.load());
  for (long long r = from; r >= 0 && r <= m_lastRow.load() && r < m_model->rowCount(); ++r)
    if ((r >= last.QueryInt64(StreamsDataEditStatus::kEntryCount) || last.QueryType(StreamsDataEditStatus::kEntryText, own, unsigned(r)) != 0 || own.QueryEmpty()) &&
        (size_t(r) >= m_refused.size() || !m_refused[size_t(r)]))
      m_model->setStatusForRow(int(r), tr("Not captured: %1").arg(LMR::streamsPathToQString(why)));
  stopBatch();
  // The row the run ended in: what it wrote is not a finished movie.
  const long long row = m_currentRow.load();
  if (row >= 0 && row < m_model->rowCount() && size_t(row) < m_rowSettled.size() && !m_rowSettled[size_t(row)]) {
    // The engine's last text of the row; the stored status stays for the
    // timer, which shows the run's overall text.
    StreamsDataEditStatus fresh;
    if (m_viewerState != nullptr) m_viewerState->Query(fresh);
    StreamsPath text;
    QString last;
    if (row < fresh.QueryInt64(StreamsDataEditStatus::kEntryCount) && fresh.QueryType(StreamsDataEditStatus::kEntryText, text, unsigned(row)) == 0)
      last = LMR::streamsPathToQString(text);
    if (last.isEmpty() || last.contains(QStringLiteral("Pending"))) last = tr("Error");
    if (m_rowWritten[size_t(row)] < 0) noteRowEnd(row);
    last = withDropCount(int(row), last);
    const QString aside = setPartialMovieAside(int(row));
    if (!aside.isEmpty()) {
      m_model->setStatusForRow(int(row), last + QStringLiteral("; ") + aside);
      m_rowSettled[size_t(row)] = 1;
    }
  }
  m_continueWithNextTape = false;
  updateUiCaptureState(BatchCaptureActionNone);
}

void LmrBatchCapture::captureCancelDone() {
  if (m_quitting) return;
  stopBatch();
  const long long row = m_currentRow.load();
  const bool listed = row >= 0 && row < m_model->rowCount();
  // The engine's last row texts, so that no tick shows an earlier one.
  if (m_viewerState != nullptr) m_viewerState->Query(*m_editStatus);
  // The row's file is removed, so the bin gets no clip of it.
  if (listed) {
    removeCapturedFiles(int(row));
    m_model->setStatusForRow(int(row), QStringLiteral("Cancelled"));
  }
  // The rows of the range the run did not reach.
  for (long long next = listed ? row + 1 : m_firstRow.load(); next >= 0 && next <= m_lastRow.load() &&
                                                              next < m_model->rowCount();
       ++next)
    if (size_t(next) >= m_refused.size() || !m_refused[size_t(next)])
      m_model->setStatusForRow(int(next), QStringLiteral("Not captured"));
  m_cancelled = true;
  m_statusLabel->setText(QStringLiteral("Cancelled"));
  m_continueWithNextTape = false;
  updateUiCaptureState(BatchCaptureActionNone);
}

void LmrBatchCapture::removeCapturedFiles(int row) {
  const QString path = getFilePath(row);
  if (path.isEmpty()) return;
  if (!LMR::isSequenceFileName(path)) {
    QFile::remove(path);
    return;
  }
  // The frames are numbered from 0 beside the sequence's own name.
  for (unsigned int n = 0;; ++n) {
    StreamsPath frame = LMR::qstringToStreamsPath(path);
    if (!frame.AppendTrailingNumber(0, 8, false) || !frame.AddToTrailingNumber(n)) return;
    if (!QFile::remove(LMR::streamsPathToQString(frame))) return;
  }
}

void LmrBatchCapture::endOfTape() {
  const int r = m_view->currentIndex().row();
  if (r >= 0 && r < m_model->rowCount() && m_action == BatchCaptureActionTape && !m_endOfList) {
    QMessageBox box(this);
    box.setWindowTitle(tr("Go To Next Tape"));
    box.setText(tr("Tape Completed"));
    box.setInformativeText(tr("Please insert next tape \"%1\" and press \"Continue\"").arg(cellText(r, 2)));
    box.addButton(tr("Cancel"), QMessageBox::NoRole);
    QPushButton* proceed = box.addButton(tr("Continue"), QMessageBox::NoRole);
    box.setDefaultButton(proceed);
    box.setIcon(QMessageBox::Information);
    box.exec();
    if (box.clickedButton() == proceed) {
      m_continueWithNextTape = true;
    } else {
      m_continueWithNextTape = false;
      updateUiCaptureState(BatchCaptureActionNone);
    }
    return;
  }
  if (m_action == BatchCaptureActionTape)
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(),
                             tr("Batch capture complete"), QMessageBox::Ok);
  m_continueWithNextTape = false;
  updateUiCaptureState(BatchCaptureActionNone);
}

void LmrBatchCapture::updateTimer() {
  updateRowStatus(firstSelectedRow());
  if (m_continueWithNextTape) {
    m_continueWithNextTape = false;
    captureTape();
  }
  if (m_viewerState == nullptr) return;
  StreamsDataEditStatus fresh;
  m_viewerState->Query(fresh);
  if (fresh != *m_editStatus) {
    StreamsPath text;
    fresh.QueryType(StreamsDataEditStatus::kStatusText, text);
    // The engine's text is that of this dialog's run only.
    if (m_started && !m_cancelled && (m_openNote.isEmpty() || m_action != BatchCaptureActionNone))
      m_statusLabel->setText(QStringLiteral("%1").arg(LMR::streamsPathToQString(text)));
    *m_editStatus = fresh;
  }
}

void LmrBatchCapture::captureStarted(int deviceIndex) { emit startingCapture(deviceIndex); }

void LmrBatchCapture::captureDone(int deviceIndex) { emit doneWithCapture(deviceIndex); }

// ---- start and edit-engine link ----

void LmrBatchCapture::startCapture() {
  if (m_viewer == nullptr && m_viewerState == nullptr) return;
  ViewerToCapture(m_viewer, m_viewerState);
  LMR::CaptureSettings settings;
  LmrCaptureSetup::getCaptureSettings(&settings);
  if (m_viewerState == nullptr) {
    m_statusLabel->setText(QStringLiteral("Unable to obtain capture handle from viewer"));
    return;
  }
  LmrViewerState* state = m_viewerState;
  StreamsDataDevice device;
  state->Query(device);
  VyxVideoFormat format(Vyx_VideoFormat(device.QueryInt64(StreamsDataDevice::kDefaultFormat)));

  StreamsRect aspect;
  long long width = 0, height = 0, widthPrime = 0, heightPrime = 0;
  LMR::getAspectRatioAndRealRes(settings, aspect, width, height, widthPrime, heightPrime);
  if (width == 0) width = format.QueryWidth();
  if (height == 0) height = format.QueryHeight();
  m_fileExtension = settings.fileExt;

  // A card and deck of different rates give no movie of its event.
  const QString mismatch = rateMismatchNote();
  if (!mismatch.isEmpty()) {
    for (long long row = m_firstRow.load(); row >= 0 && row <= m_lastRow.load() && row < m_model->rowCount(); ++row)
      if (size_t(row) >= m_badTimes.size() || !m_badTimes[size_t(row)])
        m_model->setStatusForRow(int(row), tr("Not captured: %1").arg(mismatch));
    m_statusLabel->setText(mismatch);
    updateUiCaptureState(BatchCaptureActionNone);
    return;
  }
  // The deck in use judges the times.
  refuseImpossibleTimes(false);
  // Rows whose clip names would leave their folder never reach the engine.
  m_refused.assign(size_t(m_model->rowCount()), 0);
  m_rowSettled.resize(size_t(m_model->rowCount()), 0);
  m_rowWritten.assign(size_t(m_model->rowCount()), -1);
  m_rowMark.assign(size_t(m_model->rowCount()), {-2, -2});
  m_rowUntouched.assign(size_t(m_model->rowCount()), 0);
  m_cancelled = false;
  m_stopping = false;
  m_started = true;
  m_openNote.clear();
  for (long long row = m_firstRow.load(); row >= 0 && row <= m_lastRow.load() && row < m_model->rowCount(); ++row) {
    const size_t r = size_t(row);
    m_rowSettled[r] = 1;
    // So do rows whose time codes are no times of day; they keep their reason.
    if (r < m_badTimes.size() && m_badTimes[r]) {
      m_refused[r] = 1;
      continue;
    }
    if (!clipNameStaysInFolder(int(row))) {
      m_refused[r] = 1;
      m_model->setStatusForRow(int(row), QStringLiteral("Error"));
      continue;
    }
    m_rowSettled[r] = 0;
  }

  StreamsDataProtocolSetting protocol;
  bool matchDeck = false;
  LMR::setProtocolSettingFromPrefs(&protocol, nullptr, &matchDeck);
  const long long pictureRate = (long long)format.QueryTimebase().GetVyxFrameRate();
  StreamsDataEdl list = engineList(protocol.QueryTimeBase(StreamsDataProtocolSetting::kDeckTimeBase), protocol.QueryInt64(StreamsDataProtocolSetting::kDropFrame) != 0, pictureRate);
  state->Set(list);
  state->Query(*m_editStatus);
  if (device.QueryInt64(StreamsDataDevice::kDeviceIndex) < 0) {
    m_statusLabel->setText(QStringLiteral("Unable to obtain device"));
    return;
  }

  EngineDataLumaro mode;
  state->Query(mode);
  mode.SetType(EngineDataLumaro::kDeckFlag, 1LL);
  state->Set(mode);

  state->Set(protocol);
  StreamsDataProtocolSetting deck;
  state->Query(deck);
  VyxTimeBase deckBase = deck.QueryTimeBase(StreamsDataProtocolSetting::kDeckTimeBase);
  const long long deckDrop = deck.QueryInt64(StreamsDataProtocolSetting::kDropFrame);

  const unsigned int audioFcc = settings.audioFormatFcc;
  StreamsFourcc audioCode(audioFcc);
  VyxAudioBase audio;
  audio.SetRate(48000);
  audio.SetChannelCount(uint32_t(settings.audioChannels));
  audio.SetSize(audioCode.QueryBufferSize(1));
  audio.SetBigEndian(audioCode.QueryBigEndian());
  audio.SetFloat(audioCode.QueryFloat());
  audio.SetInterleaved(1);

  StreamsDataMedia media;
  state->Query(media);
  media.SetType(StreamsDataMedia::kVideoFourcc, (long long)settings.videoFormatFcc);
  media.SetType(StreamsDataMedia::kRowBytes, 0LL);
  media.SetType(StreamsDataMedia::kAudioFourcc, (long long)audioFcc);
  media.SetType(StreamsDataMedia::kFrameCount, 0LL);
  media.SetType(StreamsDataMedia::kFrameRate, format.QueryTimebase());
  media.SetType(StreamsDataMedia::kAudioFormat, audio);
  media.SetType(StreamsDataMedia::kAspectRect, aspect);
  StreamsInterlaceType interlace = StreamsInterlaceType(0);
  VyxVideoFormat::GuessInterlace(settings.videoFormatFcc, int(width), int(height), interlace);
  media.SetType(StreamsDataMedia::kFieldOrder, (long long)interlace);
  media.SetType(StreamsDataMedia::kStartTimecode, 0LL);
  media.SetType(StreamsDataMedia::kWidth, width);
  media.SetType(StreamsDataMedia::kHeight, height);
  state->Set(media);
  m_rowMedia.clear();
  for (int row = 0; row < m_model->rowCount(); ++row)
    m_rowMedia.push_back(WithRowTracks(media, m_edl->QueryInt64(StreamsDataEdl::kTrackBits, unsigned(row)), cellText(row, 2)));

  m_editSettings->SetType(StreamsDataEdit::kPreroll, (long long)LmrPreferences::deckPreRoll());
  m_editSettings->SetType(StreamsDataEdit::kFlag2, 0LL);
  m_editSettings->SetType(StreamsDataEdit::kOperation, 4LL);
  m_editSettings->SetType(StreamsDataEdit::kEditFlag, 0LL);
  m_editSettings->SetType(StreamsDataEdit::kFrameRateCode, (long long)deckBase.GetVyxFrameRate());
  m_editSettings->SetType(StreamsDataEdit::kDropFrame, deckDrop);

  if (m_captureFolder.isEmpty() && !m_edlFileName.isEmpty()) {
    const QString folder = QFileInfo(m_edlFileName).absoluteDir().canonicalPath();
    if (!folder.isEmpty()) m_captureFolder = folder + QLatin1Char('/');
  }
  StreamsPath folder = LMR::qstringToStreamsPath(m_captureFolder);
  StreamsPath extension = LMR::qstringToStreamsPath(m_fileExtension);
  m_editSettings->SetType(StreamsDataEdit::kClipPath, folder);
  m_editSettings->SetType(StreamsDataEdit::kExtension, extension);
  LMR::setPreferredToolkitsOnLib(state);
  m_editSettings->SetType(StreamsDataEdit::kStopOnDrop, LmrPreferences::stopOnCaptureDroppedFrame() ? 1LL : 0LL);
  m_editSettings->SetTypeDouble(StreamsDataEdit::kTimecodeOffset, LmrPreferences::deckCaptureOffset());
  // The clips take the tape's time code at their in points unless the
  // preferences name the input's.
  const bool tapeTime = LMR::timeSourceForMode(LMR::ViewerModeCapture, true) == LMR::ViewerTimecodeSourceDeck;
  m_editSettings->SetType(StreamsDataEdit::kTimecodeSource, tapeTime ? 1LL : 0LL);

  list = engineList(deckBase, deckDrop != 0, pictureRate);
  // What each row's event asks for, as the engine counts it.
  m_rowFrames.assign(size_t(m_model->rowCount()), 0);
  m_rowSeconds.assign(size_t(m_model->rowCount()), 0);
  for (int row = 0; row < m_model->rowCount(); ++row) {
    const QByteArray in = TextField(&list, 14, row).toUtf8(), last = TextField(&list, 15, row).toUtf8(),
                     length = TextField(&list, 12, row).toUtf8();
    if (in.isEmpty()) continue;
    VyxTimeCode first, end, duration;
    first.Set(in.constData(), deckBase, deckDrop != 0);
    end.Set(last.constData(), deckBase, deckDrop != 0);
    duration.Set(length.constData(), deckBase, deckDrop != 0);
    long long frames = last.isEmpty() ? 0 : (long long)end.QueryFrame() - (long long)first.QueryFrame() + 1;
    if (!length.isEmpty() && (long long)duration.QueryFrame() > frames) frames = duration.QueryFrame();
    m_rowSeconds[size_t(row)] = deckBase.GetFramesPerSecondDouble() > 0 ? double(frames) / deckBase.GetFramesPerSecondDouble() : 0;
    if (list.QueryInt64(StreamsDataEdl::kFrameRateCode, unsigned(row)) > 11) frames *= 2;
    m_rowFrames[size_t(row)] = frames;
  }
  // What is already under the rows' names.
  settleRowsAlreadyThere(list, deckBase, deckDrop != 0, format.QueryTimebase(), tapeTime);
  state->Set(list);
  state->Set(*m_editSettings);
  state->Open();
  state->Query(*m_editStatus);
  LmrDataSingleton::setCapturing(true);
  LmrDataSingleton::setBatchCapturing(true);

  m_runEnded = false;
  StreamsDataControl start(StreamsDataControl::kCommand, 32LL);
  start.SetType(StreamsDataControl::kCallback, (long long)reinterpret_cast<intptr_t>(&LmrBatchCapture::editCallbackStatic));
  start.SetType(StreamsDataControl::kCallbackContext, (long long)reinterpret_cast<intptr_t>(this));
  state->Write(start);
}
