/*
 * Plays and edits one movie through a movie controller that draws into an off-screen world, which
 * paintEvent then copies to the widget. setMovie builds world, controller, action filter and pump,
 * and releaseMovie takes them down again. Keys, slider and button end up in gotoTime, setMovieRate
 * or a step, and the marks reach the controller through selectRange. Positions and selection edges
 * pass the action filter, which rounds them to frame starts. The edit commands work on the
 * controller's selection, so they first push the marks into it and then call updateMovie.
 */
#include "MyMovieView.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "DPXAppLog.h"
#include "MyMovie.h"
#include "vyxmoviepump.h"

namespace {

// The movie shared by copy, cut and paste of every view.
Movie gClipboard = nullptr;

// Takes ownership of the movie and disposes the one held before. A null movie, as from a copy that
// gave nothing, leaves the old clipboard in place.
void SetClipboard(Movie m) {
  if (m == nullptr) return;
  if (gClipboard) DisposeMovie(gClipboard);
  gClipboard = m;
}

// The play action takes its rate as a 16.16 number in the pointer argument itself: 1.0 becomes
// 65536 and -2.0 becomes -131072.
void* FixedParam(float rate) { return reinterpret_cast<void*>(intptr_t(Fixed(rate * 65536.0f))); }

}  // namespace

MyMovieView::MyMovieView(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  // This holds because paintEvent fills the whole rectangle; leaving a part unpainted there would
  // show stale pixels.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_pump = new VyxMoviePump(this);
  m_pump->setFrameDrawn([this] { frameDrawn(); });

  m_playButton = new QToolButton(this);
  m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  // Button and slider refuse the focus so that a click on them does not take the J, K, L and arrow
  // keys away from the view.
  m_playButton->setFocusPolicy(Qt::NoFocus);
  m_playButton->setAutoRaise(true);
  m_slider = new QSlider(Qt::Horizontal, this);
  m_slider->setFocusPolicy(Qt::NoFocus);
  connect(m_playButton, &QToolButton::clicked, this, [this] {
    if (movieRate() != 0) setMovieRate(0);
    else setMovieRate(1.0f);
  });
  connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
    // syncBar moves the slider from code, which emits this signal too. Without the guard each
    // drawn frame would send the movie back to the slider's position.
    if (m_syncingBar) return;
    gotoTime(value);
    setMovieSelection();
  });
}

// releaseMovie still reads the MyMovie, so its owner must delete it after the view has let go,
// either here or through setMovie(nullptr).
MyMovieView::~MyMovieView() { releaseMovie(); }

// Works with nothing loaded as well. The pump stops first so that it no longer drives a controller
// or world that is about to go, and the filter is removed because it holds a pointer to this view.
// The movie itself belongs to the caller and is not disposed.
void MyMovieView::releaseMovie() {
  m_pump->stop();
  m_pump->setMovie(nullptr);
  if (m_controller) {
    MCSetActionFilterWithRefCon(m_controller, nullptr, 0);
    DisposeMovieController(m_controller);
  }
  m_controller = nullptr;
  gMCActionCallBack = false;
  // The movie must leave the world before the world is disposed, or it would go on drawing into
  // freed pixels.
  if (m_movie && m_movie->QTMovie()) SetMovieGWorld(m_movie->QTMovie(), nullptr, nullptr);
  if (m_world) DisposeGWorld(m_world);
  m_world = nullptr;
  m_movie = nullptr;
}

// Borrows the movie; null just empties the view. The previous movie is released first, so it must
// still exist at this point.
void MyMovieView::setMovie(MyMovie* movie) {
  releaseMovie();
  m_movie = movie;
  Movie m = movie ? movie->QTMovie() : nullptr;
  if (m != nullptr) {
    Rect box{0, 0, 0, 0};
    GetMovieBox(m, &box);
    // A movie without a picture still needs a world to draw in. Rect runs top, left, bottom,
    // right, so this is 720 wide and 486 high.
    if (box.right - box.left <= 0 || box.bottom - box.top <= 0) box = Rect{0, 0, 486, 720};
    const Rect bounds{0, 0, int16_t(box.bottom - box.top), int16_t(box.right - box.left)};
    QTNewGWorld(&m_world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0);
    SetMovieGWorld(m, m_world, nullptr);
    m_controller = NewMovieController(m, &bounds, mcTopLeftMovie);
    // Every go-to and selection edge lands on a frame start.
    MCSetActionFilterWithRefCon(m_controller, &MyMovieView::MyMCActionFilterProc, long(reinterpret_cast<intptr_t>(this)));
    gMCActionCallBack = true;
    m_pump->setMovie(m, m_controller);
    m_pump->start();
    UpdateMovie(m);
  }
  // The marks start at the full movie and then take over a stored selection if it covers less than
  // that. In a movie of 1000, start 100 with duration 0 is read as "to the end" and gives marks
  // 100 and 1000; start 0 with duration 0 leaves them at 0 and 1000.
  m_markIn = 0;
  m_markOut = movieDuration();
  m_markSet = false;
  if (m != nullptr) {
    TimeValue start = 0, duration = 0;
    GetMovieSelection(m, &start, &duration);
    if (duration == 0) duration = movieDuration() - start;
    if (duration > 0 && duration < movieDuration()) {
      m_markIn = start;
      m_markOut = start + duration;
    }
  }
  setMovieSelection();
  syncBar();
  update();
}

void MyMovieView::setEditable(bool editable) {
  if (m_controller) MCEnableEditing(m_controller, editable);
}

TimeValue MyMovieView::movieDuration() const {
  return m_movie && m_movie->QTMovie() ? GetMovieDuration(m_movie->QTMovie()) : 0;
}

TimeValue MyMovieView::currentTime() const {
  return m_movie && m_movie->QTMovie() ? GetMovieTime(m_movie->QTMovie(), nullptr) : 0;
}

// The movie's rate is 16.16 fixed point, so 131072 reads as 2.0 and a negative value means reverse
// play.
float MyMovieView::movieRate() const {
  return m_movie && m_movie->QTMovie() ? float(GetMovieRate(m_movie->QTMovie())) / 65536.0f : 0.0f;
}

// --- Frame edges ---------------------------------------------------------------------------

TimeValue MyMovieView::quantizeTimeToFrameEdge(TimeValue t) const {
  // Without a movie there are no frames to round to, so the time comes back unchanged.
  if (m_movie == nullptr || m_movie->QTMovie() == nullptr) return t;
  if (t <= 0) return 0;
  const TimeValue duration = movieDuration();
  // The last unit counts as the end. With a duration of 1000, both 999 and 1000 give 1000; the
  // search below would give the start of the last frame, and an out mark could never include that
  // frame.
  if (t >= duration - 1) return duration;
  const OSType visual = VisualMediaCharacteristic;
  // The search runs backwards (rate -1.0) and accepts a time already on an edge: with frames 100
  // long, 250 gives 200 and 200 stays 200. If no edge is found the result is -1, which
  // gotoFrameEdge takes as "do not move".
  TimeValue edge = -1;
  GetMovieNextInterestingTime(m_movie->QTMovie(), nextTimeMediaSample | nextTimeEdgeOK, 1, &visual, t, -0x10000,
                              &edge, nullptr);
  return edge;
}

// Changes the value in place and leaves the scale alone, so the record has to be in the movie's
// own time scale.
void MyMovieView::quantizeTimeRecordToFrameEdge(TimeRecord* record) const {
  if (record == nullptr) return;
  const TimeValue t = quantizeTimeToFrameEdge(TimeValue(record->value));
  record->value = t < 0 ? 0 : t;
}

// Playback can stop in the middle of a frame; this moves back to the start of the frame on show.
void MyMovieView::gotoFrameEdge() {
  const TimeValue t = quantizeTimeToFrameEdge(currentTime());
  if (t >= 0) gotoTime(t);
}

void MyMovieView::gotoTime(TimeValue t) {
  if (m_controller == nullptr) return;
  const TimeValue duration = movieDuration();
  if (t < 0) t = 0;
  if (t > duration) t = duration;
  TimeRecord record;
  // Reading the current time fills in the record's scale and time base; only its value is then
  // replaced.
  GetMovieTime(m_movie->QTMovie(), &record);
  record.value = t;
  MCDoAction(m_controller, mcActionGoToTime, &record);
  syncBar();
}

// Runs before the controller acts and edits the parameters in place; returning false lets the
// controller carry on with the changed values. refCon is the view that setMovie registered.
Boolean MyMovieView::MyMCActionFilterProc(MovieController mc, int16_t action, void* params, long refCon) {
  auto* view = reinterpret_cast<MyMovieView*>(intptr_t(refCon));
  if (view == nullptr || params == nullptr) return false;
  switch (action) {
  case mcActionGoToTime:
  case mcActionSetSelectionBegin:
    view->quantizeTimeRecordToFrameEdge(static_cast<TimeRecord*>(params));
    break;
  // The end is rounded, not the length. With frames 100 long, begin 200 and duration 130 give end
  // 330, which rounds to 300, so the duration becomes 100. The begin read back here must already
  // be the new one.
  case mcActionSetSelectionDuration: {
    auto* duration = static_cast<TimeRecord*>(params);
    TimeRecord begin = *duration;
    MCDoAction(mc, mcActionGetSelectionBegin, &begin);
    TimeRecord end = *duration;
    end.value = begin.value + duration->value;
    view->quantizeTimeRecordToFrameEdge(&end);
    duration->value = end.value - begin.value;
    break;
  }
  default:
    break;
  }
  return false;
}

// --- Rates and moves -----------------------------------------------------------------------

void MyMovieView::setMovieRate(float rate) {
  if (m_controller == nullptr) return;
  // A running movie is halted before it gets another rate. When the new rate is 0 it also settles
  // on a frame start.
  if (movieRate() != 0) {
    MCDoAction(m_controller, mcActionPlay, FixedParam(0));
    if (rate == 0) {
      gotoFrameEdge();
      MCIdle(m_controller);
      MCIdle(m_controller);
    } else {
      MCDoAction(m_controller, mcActionPlay, FixedParam(rate));
      MCIdle(m_controller);
    }
  } else {
    // From rest, forward play prerolls first; reverse play and rate 0 use the plain play action.
    MCDoAction(m_controller, rate > 0 ? mcActionPrerollAndPlay : mcActionPlay, FixedParam(rate));
    MCIdle(m_controller);
  }
  syncBar();
}

// The setting lives in the controller, not in this class, so it reads as false while no movie is
// loaded.
bool MyMovieView::playsSelectionOnly() const {
  Boolean on = false;
  if (m_controller) MCDoAction(m_controller, mcActionGetPlaySelection, &on);
  return on;
}

void MyMovieView::setPlaysSelectionOnly(bool on) {
  if (m_controller) MCDoAction(m_controller, mcActionSetPlaySelection, reinterpret_cast<void*>(intptr_t(on)));
}

void MyMovieView::start() { setMovieRate(1.0f); }

// Unlike setMovieRate(0), this leaves the position where it is and does not round to a frame.
void MyMovieView::stop() {
  if (m_controller) MCDoAction(m_controller, mcActionPlay, FixedParam(0));
  syncBar();
}

void MyMovieView::gotoBeginning() { gotoTime(playsSelectionOnly() ? m_markIn : 0); }

void MyMovieView::gotoEnd() { gotoTime(playsSelectionOnly() ? m_markOut : movieDuration()); }

// The parameter is a signed frame count carried in the pointer, 1 here and -1 in stepBack.
void MyMovieView::stepForward() {
  if (m_controller) MCDoAction(m_controller, mcActionStep, reinterpret_cast<void*>(intptr_t(1)));
  syncBar();
}

void MyMovieView::stepBack() {
  if (m_controller) MCDoAction(m_controller, mcActionStep, reinterpret_cast<void*>(intptr_t(-1)));
  syncBar();
}

// --- Marks and selection -------------------------------------------------------------------

void MyMovieView::setMarkIn(TimeValue t) {
  // -1 stands for the current time.
  if (t == -1) t = currentTime();
  const TimeValue duration = movieDuration();
  t = std::max<TimeValue>(0, std::min(t, duration));
  t = quantizeTimeToFrameEdge(t);
  // Compared after rounding, so marking twice within the same frame tells the owner once.
  const bool changed = t != m_markIn;
  m_markIn = t;
  // Keeps mark in at or before mark out: with marks 200 and 500, a mark in at 700 gives 700 and
  // 700.
  if (m_markOut < m_markIn) m_markOut = m_markIn;
  m_markSet = true;
  setMovieSelection();
  // The owner hears last, when both marks and the selection already agree.
  if (changed && m_player) m_player->changeMarkInOutHappened();
}

void MyMovieView::setMarkOut(TimeValue t) {
  if (t == -1) t = currentTime();
  const TimeValue duration = movieDuration();
  t = std::max<TimeValue>(0, std::min(t, duration));
  t = quantizeTimeToFrameEdge(t);
  const bool changed = t != m_markOut;
  m_markOut = t;
  // The mirror case: with marks 200 and 500, a mark out at 100 pulls mark in down to 100.
  if (m_markIn > m_markOut) m_markIn = m_markOut;
  m_markSet = true;
  setMovieSelection();
  if (changed && m_player) m_player->changeMarkInOutHappened();
}

// Begin has to go first, because the action filter reads it back to round the end of the range.
void MyMovieView::selectRange(TimeValue begin, TimeValue duration) {
  if (m_controller == nullptr) return;
  TimeRecord record;
  GetMovieTime(m_movie->QTMovie(), &record);
  record.value = begin;
  MCDoAction(m_controller, mcActionSetSelectionBegin, &record);
  record.value = duration;
  MCDoAction(m_controller, mcActionSetSelectionDuration, &record);
}

// Until a mark has been set the selection is kept empty at mark in, although the marks span a
// range.
void MyMovieView::setMovieSelection() { selectRange(m_markIn, m_markSet ? m_markOut - m_markIn : 0); }

// Used ahead of the edit commands. With no marked range the selection collapses to the current
// time, so a paste goes in there and not at an old mark.
void MyMovieView::synchronizeMovieSelection() {
  if (m_markSet && m_markIn != m_markOut) selectRange(m_markIn, m_markOut - m_markIn);
  else selectRange(currentTime(), 0);
}

// Follows an edit. The marks are sent again as they stand, so an edit that shifts them must
// correct them before calling this.
void MyMovieView::updateMovie() {
  if (m_movie) m_movie->getMovieInfo();
  setMovieSelection();
  syncBar();
  update();
}

// Both marks meet at the current frame. Like selectAll, this does not tell the owner, so it never
// counts as a document change.
void MyMovieView::doSelectNone() {
  const TimeValue now = currentTime();
  m_markIn = m_markOut = quantizeTimeToFrameEdge(now);
  setMovieSelection();
}

void MyMovieView::selectAll() {
  m_markIn = 0;
  m_markOut = movieDuration();
  m_markSet = true;
  setMovieSelection();
}

// The tail goes before the head, since cutting the head first would shift the out mark. With
// duration 1000 and marks 200 and 600, it clears 600 to 1000, then 0 to 200, leaving 400 with
// marks 0 and 400.
void MyMovieView::doTrimToSelection() {
  if (m_controller == nullptr || m_markIn == m_markOut || movieDuration() <= 0) return;
  const TimeValue in = m_markIn, out = m_markOut;
  if (out < movieDuration()) {
    selectRange(out, movieDuration() - out);
    MCClear(m_controller);
  }
  MCIdle(m_controller);
  if (in > 0) {
    selectRange(0, in);
    MCClear(m_controller);
  }
  m_markIn = 0;
  m_markOut = out - in;
  updateMovie();
}

// Copies the whole movie once and pastes it at the end count times, so a movie of 1000 with count
// 2 becomes 3000. The shared clipboard is not touched.
OSErr MyMovieView::makeRepeats(int count) {
  if (m_movie == nullptr || m_movie->QTMovie() == nullptr || m_controller == nullptr) return paramErr;
  Movie m = m_movie->QTMovie();
  selectRange(0, 0);
  gotoTime(movieDuration());
  MCMovieChanged(m_controller, m);
  selectRange(0, currentTime());
  Movie copy = MCCopy(m_controller);
  OSErr err = noErr;
  for (int i = 0; i < count; ++i) {
    // The end is read again on each pass because every paste lengthens the movie.
    gotoTime(movieDuration());
    MCMovieChanged(m_controller, m);
    selectRange(movieDuration(), 0);
    err = OSErr(MCPaste(m_controller, copy));
    // Pastes that already succeeded stay in the movie; the error goes back to the caller.
    if (err != noErr) {
      DPXAppLog("makeRepeats() ERROR %d at repeat #%d\n", int(err), i);
      break;
    }
  }
  if (copy) DisposeMovie(copy);
  updateMovie();
  return err;
}

// --- Edit commands -------------------------------------------------------------------------

void MyMovieView::clear() {
  if (m_controller == nullptr) return;
  synchronizeMovieSelection();
  MCClear(m_controller);
  updateMovie();
}

void MyMovieView::deleteSelection() { clear(); }

void MyMovieView::copy() {
  if (m_controller == nullptr) return;
  synchronizeMovieSelection();
  // The copy is a new movie, which the clipboard takes over.
  SetClipboard(MCCopy(m_controller));
  updateMovie();
}

void MyMovieView::cut() {
  if (m_controller == nullptr) return;
  synchronizeMovieSelection();
  SetClipboard(MCCut(m_controller));
  updateMovie();
}

void MyMovieView::paste() {
  if (m_controller == nullptr || gClipboard == nullptr) return;
  synchronizeMovieSelection();
  // The clipboard keeps its movie, so it can be pasted again, also in another window's view.
  MCPaste(m_controller, gClipboard);
  updateMovie();
}

// --- Keys ----------------------------------------------------------------------------------

namespace {

// One step towards reverse for each press: 8, 4, 2, 1, then -1, -2, -4, -8, where it stays. From
// rest it gives -1.
float JRate(float r) {
  if (r >= 8) return 4;
  if (r >= 4) return 2;
  if (r >= 2) return 1;
  if (r >= 0) return -1;
  if (r >= -1) return -2;
  if (r >= -2) return -4;
  return -8;
}

// The mirror of JRate: -8, -4, -2, -1, then 1, 2, 4, 8. From rest it gives 1.
float LRate(float r) {
  if (r <= -8) return -4;
  if (r <= -4) return -2;
  if (r <= -2) return -1;
  if (r <= 0) return 1;
  if (r <= 1) return 2;
  if (r <= 2) return 4;
  return 8;
}

}  // namespace

void MyMovieView::keyDown(const std::u32string& characters) {
  const TimeValue now = currentTime();
  for (char32_t c : characters) {
    // Read anew for each character, since the one before may have changed the rate.
    const float r = movieRate();
    switch (c) {
    case 9: emit rotateWindows(); break;
    case 32: setMovieRate(r != 0 ? 0.0f : 1.0f); break;
    case 'I':
    case 'i': setMarkIn(-1); break;
    case 'O':
    case 'o': setMarkOut(-1); break;
    case 'K':
    case 'k':
      // While K is held, J and L step single frames instead of changing speed; keyUp ends that.
      m_bK_KeyDown = true;
      setMovieRate(0);
      break;
    case 'J':
    case 'j':
      if (m_bK_KeyDown) stepBack();
      else setMovieRate(JRate(r));
      break;
    case 'L':
    case 'l':
      if (m_bK_KeyDown) stepForward();
      else setMovieRate(LRate(r));
      break;
    case kLeftArrow: stepBack(); break;
    case kRightArrow: stepForward(); break;
    case kUpArrow:
      // Climbs through the stops. With marks 200 and 600, a time of 100 goes to 200, 200 goes to
      // 600, and 600 goes to the end. Down arrow takes the same stops in reverse.
      if (now < m_markIn) gotoTime(m_markIn);
      else if (now < m_markOut) gotoTime(m_markOut);
      else gotoEnd();
      break;
    case kDownArrow:
      if (now > m_markOut) gotoTime(m_markOut);
      else if (now > m_markIn) gotoTime(m_markIn);
      else gotoBeginning();
      break;
    case kHome: gotoBeginning(); break;
    case kEnd: gotoEnd(); break;
    default: break;  // the base view's keys: none here
    }
    if (m_controller) MCIdle(m_controller);
  }
  setMovieSelection();
  syncBar();
}

void MyMovieView::keyUp(const std::u32string& characters) {
  for (char32_t c : characters)
    if (c == 'K' || c == 'k') m_bK_KeyDown = false;
}

// Turns the navigation keys into the header's function-key characters, so keyDown and keyUp deal
// with characters alone.
std::u32string MyMovieView::CharactersOf(const QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Up: return std::u32string(1, kUpArrow);
  case Qt::Key_Down: return std::u32string(1, kDownArrow);
  case Qt::Key_Left: return std::u32string(1, kLeftArrow);
  case Qt::Key_Right: return std::u32string(1, kRightArrow);
  case Qt::Key_Home: return std::u32string(1, kHome);
  case Qt::Key_End: return std::u32string(1, kEnd);
  case Qt::Key_Tab: return std::u32string(1, U'\t');
  default: break;
  }
  return event->text().toStdU32String();
}

void MyMovieView::keyPressEvent(QKeyEvent* event) {
  const std::u32string chars = CharactersOf(event);
  if (chars.empty()) {
    QWidget::keyPressEvent(event);
    return;
  }
  keyDown(chars);
}

void MyMovieView::keyReleaseEvent(QKeyEvent* event) {
  // Holding a key sends repeated release events; letting those through would end the K state while
  // K is still down.
  if (!event->isAutoRepeat()) keyUp(CharactersOf(event));
  QWidget::keyReleaseEvent(event);
}

// --- Drags ---------------------------------------------------------------------------------

void MyMovieView::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) {
    event->ignore();
    return;
  }
  m_dragInProgress = true;
  update();
  // Link is preferred over copy; a source that offers neither gets the ignore action.
  if (event->possibleActions() & Qt::LinkAction) event->setDropAction(Qt::LinkAction);
  else if (event->possibleActions() & Qt::CopyAction) event->setDropAction(Qt::CopyAction);
  else event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

void MyMovieView::dragLeaveEvent(QDragLeaveEvent*) {
  m_dragInProgress = false;
  update();
}

void MyMovieView::dropEvent(QDropEvent* event) {
  // The first file is read, but a drop opens nothing.
  const auto urls = event->mimeData()->urls();
  if (!urls.isEmpty()) (void)urls.first().toLocalFile();
  m_dragInProgress = false;
  update();
  event->ignore();
}

// --- Drawing -------------------------------------------------------------------------------

QSize MyMovieView::contentSizeFor(QSize movie, double divisor) {
  // Margins and bar are not scaled: 1920x1080 with divisor 4 gives 480 + 16 by 270 + 28, so
  // 496x298.
  return QSize(int(movie.width() / divisor) + 2 * kSideMargin, int(movie.height() / divisor) + kBarHeight);
}

// Returns a copy of the pixels, so the image outlives the world. It is null when no movie is
// loaded.
QImage MyMovieView::picture() const {
  if (m_world == nullptr) return QImage();
  PixMapHandle pm = GetGWorldPixMap(m_world);
  const int w = pm->bounds.right - pm->bounds.left, h = pm->bounds.bottom - pm->bounds.top;
  QImage image(w, h, QImage::Format_RGB32);
  const auto* base = static_cast<const uint8_t*>(pm->baseAddr);
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by rowBytes, as a row may be padded beyond its 4 bytes per pixel. Byte 0 of
    // a pixel is alpha and is dropped.
    const uint8_t* s = base + size_t(y) * size_t(pm->rowBytes);
    auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x, s += 4) d[x] = qRgb(s[1], s[2], s[3]);
  }
  return image;
}

void MyMovieView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const QRect area(kSideMargin, 0, width() - 2 * kSideMargin, height() - kBarHeight);
  p.fillRect(area, Qt::black);
  const QImage image = picture();
  if (!image.isNull()) p.drawImage(area, image);
  if (m_dragInProgress) {
    p.setPen(QPen(palette().highlight(), 3));
    p.drawRect(area.adjusted(1, 1, -2, -2));
  }
}

void MyMovieView::resizeEvent(QResizeEvent*) {
  const int y = height() - kBarHeight;
  m_playButton->setGeometry(kSideMargin, y + 2, kBarHeight - 4, kBarHeight - 4);
  m_slider->setGeometry(kSideMargin + kBarHeight, y + 2, width() - 2 * kSideMargin - kBarHeight, kBarHeight - 4);
}

void MyMovieView::frameDrawn() {
  syncBar();
  update();
}

void MyMovieView::syncBar() {
  m_syncingBar = true;
  // The range goes before the value, because the slider clamps its value to the range. Setting the
  // range can itself move the value, so it is under the guard too.
  m_slider->setRange(0, std::max<TimeValue>(0, movieDuration()));
  m_slider->setValue(currentTime());
  m_playButton->setIcon(style()->standardIcon(movieRate() != 0 ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  m_syncingBar = false;
}
