/*
 * Runs one document window: it loads a movie, shows it in a MyMovieView, and plays it to the
 * shared video output while the window is active. The constructor builds only the interface;
 * windowControllerDidLoadNib opens the file and sets the flag that lets activation start the
 * output. Activation goes through the controller first, then windowDidBecomeMain and
 * startVideoOut, and resign undoes it. A time base callback reports the end of the movie and is
 * handled later on the main loop, where loop play restarts it. Edits are tracked as a mark count
 * plus the movie's own changed flag, and closing waits on the answer to an asynchronous alert.
 */
#include "MyPlayer.h"

#include <QDir>
#include <QActionGroup>
#include <QButtonGroup>
#include <QPushButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "MyDocumentController.h"
#include "DPXAppLog.h"
#include "MyMovie.h"
#include "MyVideoOut.h"

namespace {

QString Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output is cut at 511 bytes and read as UTF-8, so strings passed for %s should be UTF-8 too.
QString Printf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return QString::fromUtf8(text);
}

const OSType kCreator = VyxFourCC("VxTV");

}  // namespace

// Opens no file. The progress bar has to exist before buildDrawer, which puts it in the drawer's
// layout, and buildMenus hands this window to the controller.
MyPlayer::MyPlayer(MyDocumentController* controller, const QString& path, bool placeholder)
    : m_controller(controller), m_movieFileString(path), m_bBlankDocument(placeholder) {
  // The window deletes itself once a close is accepted, so a pointer to it is not valid after
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
  m_movieView = new MyMovieView(this);
  m_movieView->setPlayer(this);
  setCentralWidget(m_movieView);
  connect(m_movieView, &MyMovieView::rotateWindows, this, [this] { m_controller->rotateWindows(this); });
  m_progressIndicator = new QProgressBar(this);
  // An empty range makes the bar a busy indicator, as no write reports its progress.
  m_progressIndicator->setRange(0, 0);
  m_progressIndicator->setVisible(false);
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, [this] {
    // The timer keeps running with the drawer closed; the labels are then simply not refreshed.
    if (infoDrawerOpen()) updateInfoWindow();
  });
  buildDrawer();
  buildMenus();
  // Qt shows its modified mark at "[*]" when setWindowModified(true) is called; without the
  // placeholder edits would not show in the title.
  setWindowTitle(displayName() + "[*]");
}

// Users of the movie let go before it is deleted: first the callback on its time base, then the
// view with its controller, then the video output. The controller is told last that the document
// is gone.
MyPlayer::~MyPlayer() {
  disposeStopCallBack();
  m_movieView->setMovie(nullptr);
  if (m_videoOut && m_myMovie) m_videoOut->movieClosed(m_myMovie->QTMovie());
  delete m_myMovie;
  m_controller->documentClosed(this);
}

QString MyPlayer::displayName() const {
  if (m_bBlankDocument) return " ";
  return QFileInfo(m_movieFileString).fileName();
}

// --- Loading -------------------------------------------------------------------------------

void MyPlayer::windowControllerDidLoadNib(bool shift) {
  // A document without a file, such as a blank one, stays empty and never gets a video output.
  if (m_movieFileString.isEmpty()) return;
  // Held until the load returns, on failure too. windowDidBecomeMain waits on this lock before it
  // starts the output.
  QMutexLocker hold(&m_startupLock);
  const QUrl url = QUrl::fromLocalFile(m_movieFileString);
  if (!url.isValid() || !url.isLocalFile()) {
    DPXAppLog("Error: Bad file name in PelmTV?!");
    return;
  }
  auto* movie = new MyMovie;
  if (!movie->initWithURL(url.toLocalFile().toStdString(), true)) {
    DPXAppLog("Error: PelmTV couldn't open movie file!\n");
    delete movie;
    return;
  }
  // From here the document owns the movie, and the destructor deletes it.
  m_myMovie = movie;
  m_movieView->setMovie(m_myMovie);
  m_movieView->setEditable(true);
  setMovieInfo();
  checkVideoDecodes();

  const MyMovieSize size = m_myMovie->frameSize();
  const int w = int(size.width), h = int(size.height);
  double divisor = 1;
  // Large pictures open reduced by a whole factor: a height of 1080 is divided by 4, 720 by 3, 486
  // by 2, and 450 or less stays full size. shift keeps full size for any height.
  if (!shift) divisor = h > 750 ? 4 : h > 580 ? 3 : h > 450 ? 2 : 1;
  const QSize content = MyMovieView::contentSizeFor(QSize(w, h), divisor);
  m_movieView->setMinimumSize(content);
  // The view may grow up to full size and shrink to the opening size. With divisor 1 the two are
  // equal and the view cannot be resized.
  m_movieView->setMaximumSize(MyMovieView::contentSizeFor(QSize(w, h), 1));
  resize(content.width(), content.height() + menuBar()->sizeHint().height());

  m_videoOut = m_controller->videoOut();
  hideStepButtons();
  // The world is read after setMovie, which is what gives the movie its off-screen world. The flag
  // set here is the gate for starting and stopping the output.
  if (m_windowGWorld == nullptr) {
    GetMovieGWorld(m_myMovie->QTMovie(), &m_windowGWorld, nullptr);
    m_bVidOutInitialized = true;
  }
  // Loading must not count as an edit, so both change records are reset once everything is set up.
  clearChanges();
  startTimerWithPeriod(0.03);
}

void MyPlayer::checkVideoDecodes() {
  // MPEG media and movies without a video track have no image description.
  ImageDescriptionHandle desc = m_myMovie->imageDescription();
  // Too short a handle cannot hold the fields read below.
  if (desc == nullptr || GetHandleSize(desc) < Size(sizeof(ImageDescription))) return;
  const ImageDescription* id = VyxImageDesc(desc);
  // Sizes of 0 are raised to 1 so that the trial world has at least one pixel.
  const Rect bounds{0, 0, std::max<int16_t>(id->height, 1), std::max<int16_t>(id->width, 1)};
  GWorldPtr world = nullptr;
  if (QTNewGWorld(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0) != noErr) return;
  ImageSequence seq = 0;
  // A trial run: a decompression sequence is opened on a throwaway world and no frame is decoded.
  // Failure is only logged, and the document stays open.
  const OSErr err = DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0,
                                            codecNormalQuality, bestSpeedCodec);
  // The sequence draws into the world, so it ends before the world is disposed.
  if (seq != 0) CDSequenceEnd(seq);
  DisposeGWorld(world);
  if (err == noErr) return;
  const std::string name = m_myMovie->codecString();
  DPXAppLog("Error: PelmTV can't decode the movie's video: no decompressor for '%s'%s%s%s\n",
            DPXFourCharText(m_myMovie->codecType()).c_str(), name.empty() ? "" : " (", name.c_str(),
            name.empty() ? "" : ")");
}

void MyPlayer::hideStepButtons() {
  MovieController mc = m_movieView->movieController();
  if (mc == nullptr) return;
  long flags = 0;
  // The flags are read first and one bit is added, which keeps the controller's other flags.
  MCDoAction(mc, mcActionGetFlags, &flags);
  MCDoAction(mc, mcActionSetFlags, reinterpret_cast<void*>(intptr_t(flags | mcFlagSuppressStepButtons)));
}

// --- Output --------------------------------------------------------------------------------

void MyPlayer::windowDidBecomeMain() {
  // The lock is dropped at once; taking it only waits, for up to a second, until a load has
  // finished. On a timeout the method carries on after the warning.
  if (m_startupLock.tryLock(1000)) m_startupLock.unlock();
  else DPXAppLog("windowDidBecomeMain: WARNING - Couldn't get lock!\n");
  hideStepButtons();
  // Needs a loaded movie and an idle output, so a second activation while running changes nothing.
  if (m_bVidOutInitialized && !m_bVideoOutRunning) {
    startVideoOut();
    if (MovieController mc = m_movieView->movieController()) {
      MCDoAction(mc, mcActionActivate, nullptr);
      m_movieView->update();
      MCMovieChanged(mc, m_myMovie->QTMovie());
    }
    // resign stopped the timer, so it has to be started again here.
    startTimerWithPeriod(0.03);
  }
}

OSErr MyPlayer::startVideoOut() {
  // Already running counts as success, so callers need not check first.
  if (m_bVideoOutRunning) return noErr;
  if (m_videoOut == nullptr || m_myMovie == nullptr || m_myMovie->QTMovie() == nullptr) return -1;
  // Passes the display mode that stopVideoOut saved, so the output comes back as this document
  // left it.
  const OSErr err = m_videoOut->StartVideoOutForMovie(m_myMovie->QTMovie(), m_movieView->movieController(),
                                                      m_lastVidOutDisplayMode);
  if (err != noErr) {
    DPXAppLog("PelmTV::StartVideoOut returned error %d\n", int(err));
    return err;
  }
  m_bVideoOutRunning = true;
  showOutputNote(QString::fromStdString(m_videoOut->missingComponentNote()));
  setupMoviePlayingCompleteCallback();
  // The keyer setting belongs to the document, while the output is shared, so it is applied again
  // at each start.
  if (m_bDSKOn) m_videoOut->setVideoOutDSKMode(5, 0, 0);
  return noErr;
}

void MyPlayer::showOutputNote(const QString& text) {
  // statusBar() creates the bar when first called; returning here keeps a window without a note
  // free of one.
  if (text.isEmpty() && m_outputNote == nullptr) return;
  if (m_outputNote == nullptr) {
    m_outputNote = new QLabel(this);
    m_outputNote->setObjectName(QStringLiteral("outputNote"));
    m_outputNote->setWordWrap(true);
    statusBar()->addWidget(m_outputNote, 1);
  }
  m_outputNote->setText(text);
  // The label is kept for later, but the bar disappears while there is nothing to say.
  statusBar()->setVisible(!text.isEmpty());
}

void MyPlayer::stopVideoOut() {
  if (m_videoOut == nullptr || !m_bVideoOutRunning) return;
  // The movie halts and the callback goes before the output stops, so no end-of-movie event is
  // handled for an output already down.
  m_movieView->stop();
  disposeStopCallBack();
  // Turns the keyer off in the shared output and leaves m_bDSKOn alone, so the next start can
  // restore it.
  if (m_bDSKOn) m_videoOut->setVideoOutDSKMode(0, 0, 0);
  // Has to be read while the output is still running for this document.
  m_lastVidOutDisplayMode = m_videoOut->displayMode();
  m_videoOut->StopVideoOut();
  m_bVideoOutRunning = false;
}

// Gives up the output and the timer but keeps the movie loaded, so windowDidBecomeMain can resume.
void MyPlayer::resign() {
  stopTimer();
  if (m_bVidOutInitialized) stopVideoOut();
}

void MyPlayer::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Once closeEvent has set m_closing, the window's loss of activation must not reach the
  // controller again.
  if (event->type() != QEvent::ActivationChange || m_closing) return;
  if (isActiveWindow()) {
    // The previous owner stops before this document starts.
    m_controller->docWindowDidBecomeMain(this);
    windowDidBecomeMain();
  } else {
    m_controller->docWindowDidResignMain(this);
  }
}

// --- End of movie --------------------------------------------------------------------------

void MyPlayer::MyStopCallBackProc(QTCallBack, long refCon) {
  // refCon is the player given to CallMeWhen. It is also the context of the queued call, so Qt
  // drops the call if the player is destroyed first.
  auto* player = reinterpret_cast<MyPlayer*>(intptr_t(refCon));
  if (player == nullptr) return;
  // The work is done on the main loop, not inside the callback.
  QMetaObject::invokeMethod(player, [player] { player->doStopCallBack(); }, Qt::QueuedConnection);
}

void MyPlayer::setupMoviePlayingCompleteCallback() {
  // One callback at a time: the old one is cancelled and disposed before a new one is made.
  disposeStopCallBack();
  if (m_myMovie == nullptr || m_myMovie->QTMovie() == nullptr) return;
  // It fires at both ends of the time base, so reverse play that reaches the start is reported as
  // well.
  gQtStopCallBack = NewCallBack(GetMovieTimeBase(m_myMovie->QTMovie()), callBackAtExtremes);
  if (gQtStopCallBack)
    CallMeWhen(gQtStopCallBack, &MyPlayer::MyStopCallBackProc, long(reinterpret_cast<intptr_t>(this)),
               triggerAtStart | triggerAtStop, 0, 0);
}

// Can be called repeatedly. The null pointer it leaves also tells doStopCallBack that a queued
// call is out of date.
void MyPlayer::disposeStopCallBack() {
  if (gQtStopCallBack == nullptr) return;
  CancelCallBack(gQtStopCallBack);
  DisposeCallBack(gQtStopCallBack);
  gQtStopCallBack = nullptr;
}

void MyPlayer::doStopCallBack() {
  // The callback may have been disposed between the queueing and this call, for instance by
  // stopVideoOut.
  if (gQtStopCallBack == nullptr) return;
  m_movieView->stop();
  if (m_bLoopMode) loop();
  // A callback fires once for each CallMeWhen, so it is armed again here; without this, loop play
  // would end after one round.
  CallMeWhen(gQtStopCallBack, &MyPlayer::MyStopCallBackProc, long(reinterpret_cast<intptr_t>(this)),
             triggerAtStart | triggerAtStop, 0, 0);
}

void MyPlayer::loop() {
  MovieController mc = m_movieView->movieController();
  if (mc == nullptr) return;
  // With selection-only play this goes to mark in, otherwise to 0. The controller and the movie
  // are then serviced once so that the new position takes effect before play starts.
  m_movieView->gotoBeginning();
  MCMovieChanged(mc, m_myMovie->QTMovie());
  MCIdle(mc);
  MoviesTask(m_myMovie->QTMovie(), 0);
  m_movieView->start();
}

// --- Actions -------------------------------------------------------------------------------

void MyPlayer::markIn() { m_movieView->setMarkIn(-1); }
// -1 makes the view use its current time.
void MyPlayer::markOut() { m_movieView->setMarkOut(-1); }
void MyPlayer::gotoIn() { m_movieView->gotoTime(m_movieView->markIn()); }
void MyPlayer::gotoOut() { m_movieView->gotoTime(m_movieView->markOut()); }
void MyPlayer::PlaySelectionOnly() { m_movieView->setPlaysSelectionOnly(!m_movieView->playsSelectionOnly()); }
void MyPlayer::selectNone() { m_movieView->doSelectNone(); }
void MyPlayer::trimToSelection() { m_movieView->doTrimToSelection(); }

void MyPlayer::ShowInfo() {
  if (!m_drawer->isVisible()) {
    if (!m_bBlankDocument) {
      m_drawer->show();
      // Filled at once, so the labels do not show old values until the next timer tick.
      updateInfoWindow();
    }
  } else {
    m_drawer->hide();
  }
}

bool MyPlayer::infoDrawerOpen() const { return m_drawer->isVisible(); }

// Returns as soon as the sheet is open; the work happens in repeatSheetEnd when a button is
// pressed. The sheet deletes itself on close.
void MyPlayer::MakeRepeats() {
  auto* sheet = new QDialog(this);
  sheet->setObjectName("MakeRepeatsWindow");
  sheet->setWindowTitle("Make Repeats");
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QFormLayout(sheet);
  auto* count = new QSpinBox(sheet);
  count->setObjectName("repeatCountText");
  // The count is the number of added copies, so 3 makes the movie four times as long. The lower
  // limit keeps 0 out.
  count->setRange(1, 999);
  count->setValue(1);
  layout->addRow("Repeat the movie this many times:", count);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, sheet);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, sheet, [this, sheet, count] {
    repeatSheetEnd(1, count->value());
    sheet->close();
  });
  connect(buttons, &QDialogButtonBox::rejected, sheet, [this, sheet] {
    repeatSheetEnd(0, 0);
    sheet->close();
  });
  sheet->open();
}

// Tag 1 is the OK button; anything else leaves the movie as it is.
void MyPlayer::repeatSheetEnd(int tag, int count) {
  if (tag == 1) m_movieView->makeRepeats(count);
}

// --- Keyer ---------------------------------------------------------------------------------

void MyPlayer::SetDSKMode(bool on) {
  // Remembered even with no output to set, because startVideoOut reads it later. Mode 5 turns the
  // keyer on and 0 turns it off, as in startVideoOut and stopVideoOut.
  m_bDSKOn = on;
  if (m_videoOut) m_videoOut->setVideoOutDSKMode(on ? 5 : 0, 0, 0);
}

void MyPlayer::DSKLoadGraphic() {
  // A graphic is loaded into a running output, so without one the panel does not open.
  if (!m_bVideoOutRunning || m_videoOut == nullptr) return;
  QStringList filters;
  // Builds the pattern list from the formats Qt can read here, for example "*.png *.jpg".
  for (const QByteArray& f : QImageReader::supportedImageFormats()) filters << "*." + QString::fromLatin1(f);
  auto* panel = new QFileDialog(this, "Load Keyer Graphic", QDir::homePath(), "Images (" + filters.join(' ') + ")");
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setWindowModality(Qt::WindowModal);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  connect(panel, &QFileDialog::fileSelected, this, [this](const QString& file) {
    uint8_t* buffer = nullptr;
    int w = 0, h = 0;
    // Rows are tightly packed at 4 bytes per pixel, so a 720 wide graphic has 2880 bytes per row.
    if (loadDSKGraphicFile(file, &buffer, &w, &h) && buffer && w > 0 && h > 0)
      m_videoOut->loadVideoOutDSKGraphic(buffer, VyxFourCC("ARGB"), uint32_t(w), uint32_t(h), uint32_t(4 * w), 0, 0,
                                         false);
    // ImageToARGB allocated the buffer with new[]. On failure it is still null and this does
    // nothing.
    delete[] buffer;
  });
  panel->open();
}

bool MyPlayer::loadDSKGraphicFile(const QString& file, uint8_t** buffer, int* width, int* height) {
  QImage image(file);
  if (image.isNull()) {
    // The alert does not block: false is returned while it is still on screen, with the outputs
    // untouched.
    showAlert("Error:", Printf("\"%s\" is not a valid graphics file", QFileInfo(file).fileName().toUtf8().constData()));
    return false;
  }
  return ImageToARGB(image, buffer, width, height);
}

// Writes bytes in the fixed order A, R, G, B whatever the host's byte order. On success the caller
// owns the buffer and frees it with delete[]; on failure the outputs are not written.
bool MyPlayer::ImageToARGB(const QImage& image, uint8_t** buffer, int* width, int* height) {
  if (image.isNull()) return false;
  // Asked before the conversion, since the converted format has an alpha channel in any case.
  const bool alpha = image.hasAlphaChannel();
  // This format is not premultiplied, so the colours go out at full strength beside their alpha.
  const QImage src = image.convertToFormat(QImage::Format_ARGB32);
  const int w = src.width(), h = src.height();
  auto* out = new (std::nothrow) uint8_t[size_t(w) * 4 * size_t(h)];
  if (out == nullptr) return false;
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    uint8_t* d = out + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x, d += 4) {
      // An opaque red pixel becomes FF FF 00 00. Images without alpha are written as fully opaque.
      d[0] = alpha ? uint8_t(qAlpha(s[x])) : 0xFF;
      d[1] = uint8_t(qRed(s[x]));
      d[2] = uint8_t(qGreen(s[x]));
      d[3] = uint8_t(qBlue(s[x]));
    }
  }
  *buffer = out;
  *width = w;
  *height = h;
  return true;
}

// Opens the box and returns; the box deletes itself when dismissed.
void MyPlayer::showAlert(const QString& title, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton, this);
  box->addButton("OK", QMessageBox::AcceptRole);
  box->setWindowModality(Qt::WindowModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// --- Drawer --------------------------------------------------------------------------------

void MyPlayer::buildDrawer() {
  m_drawer = new QDockWidget("Info", this);
  m_drawer->setObjectName("drawer");
  // The drawer can be closed but not moved or floated.
  m_drawer->setFeatures(QDockWidget::DockWidgetClosable);
  auto* view = new QWidget(m_drawer);
  auto* layout = new QVBoxLayout(view);
  // Makes one label line in display order; the object name allows the label to be looked up from
  // outside.
  auto line = [&](QLabel** label, const char* name) {
    *label = new QLabel(view);
    (*label)->setObjectName(name);
    layout->addWidget(*label);
  };
  line(&m_formatInfo, "formatInfo");
  line(&m_codecInfo, "codecInfo");
  line(&m_moreInfo, "moreInfo");
  line(&m_timecodeInfo, "timecodeInfo");
  line(&m_durationInfo, "durationInfo");
  line(&m_markInInfo, "markInInfo");
  line(&m_markOutInfo, "markOutInfo");
  line(&m_selectDurationInfo, "selectDurationInfo");
  line(&m_timeDiffText, "timeDiffText");
  // Adding the bar to this layout moves it from the window into the drawer.
  layout->addWidget(m_progressIndicator);
  layout->addStretch();
  m_drawer->setWidget(view);
  addDockWidget(Qt::RightDockWidgetArea, m_drawer);
  m_drawer->hide();
}

QString MyPlayer::formatInfo() const { return m_formatInfo->text(); }
QString MyPlayer::codecInfo() const { return m_codecInfo->text(); }
QString MyPlayer::moreInfo() const { return m_moreInfo->text(); }
QString MyPlayer::timecodeInfo() const { return m_timecodeInfo->text(); }
QString MyPlayer::durationInfo() const { return m_durationInfo->text(); }
QString MyPlayer::markInInfo() const { return m_markInInfo->text(); }
QString MyPlayer::markOutInfo() const { return m_markOutInfo->text(); }
QString MyPlayer::selectDurationInfo() const { return m_selectDurationInfo->text(); }
QString MyPlayer::timeDiffText() const { return m_timeDiffText->text(); }

void MyPlayer::updateDebugTimeDiffDisplay() {
  if (m_myMovie == nullptr || m_movieView == nullptr) return;
  Movie movie = m_myMovie->QTMovie();
  // Reads 0 while this document is not playing to the device.
  auto frameTime = [this] {
    return m_videoOut != nullptr && m_bVideoOutRunning ? m_videoOut->GetCurrentFrameTime() : 0u;
  };
  // Two frame times in a row that agree, the movie time read between them.
  uint32_t frame = frameTime();
  TimeValue movieTime = GetMovieTime(movie, nullptr);
  // If the frame changed while the movie time was read, the two do not belong together, so both
  // are read again. With 40 before and 41 after, the time is fetched once more and 41 must repeat.
  // The limit ends the loop if the readings never settle.
  for (int tries = 0; tries < 1000; ++tries) {
    const uint32_t again = frameTime();
    if (again == frame) break;
    frame = again;
    movieTime = GetMovieTime(movie, nullptr);
  }
  const OSType visual = VisualMediaCharacteristic;
  TimeValue start = -1;
  // Looks backwards for the start of the frame that contains the movie time.
  GetMovieNextInterestingTime(movie, nextTimeMediaSample | nextTimeEdgeOK, 1, &visual, movieTime, -0x10000, &start,
                              nullptr);
  // Widened to 64 bits before subtracting, so a device behind the movie gives a negative number:
  // 400 against 500 shows -100, not a huge unsigned value.
  m_timeDiffText->setText(Printf("%d", int(int64_t(frame) - int64_t(start))));
}

void MyPlayer::setMovieInfo() {
  if (m_myMovie == nullptr) return;
  const MyMovieSize size = m_myMovie->frameSize();
  // The frame rate is 16.16 fixed point, so 1966080 is shown as 30.00.
  m_formatInfo->setText(Printf("%dx%d, %2.2f fps", int(size.width), int(size.height), m_myMovie->frameRate() / 65536.0));
  const uint32_t codec = m_myMovie->codecType();
  QString text = QString::fromStdString(m_myMovie->codecString()) +
                 Printf(" (%s)", DPXFourCharText(codec).c_str());
  // The depth is added for uncompressed video only.
  if (codec == VyxFourCC("raw ")) text += Printf(" - %d bit", int(m_myMovie->depth()));
  m_codecInfo->setText(text);
  QString more;
  if (m_myMovie->hasColrGamaInfo()) {
    more = Printf("Gamma: %1.2f   ", m_myMovie->gamma() / 65536.0);
    const uint16_t matrix = m_myMovie->colorSpace();
    // Matrix 1 is shown as 709 and 6 as 601; other values read n/a. The whole line stays empty
    // when the movie carries no colour information.
    more += matrix == 1 ? "Matrix: 709" : matrix == 6 ? "Matrix: 601" : "Matrix: n/a";
  }
  m_moreInfo->setText(more);
  updateInfoWindow();
}

void MyPlayer::updateInfoWindow() {
  if (m_myMovie == nullptr) return;
  QString tc = QString::fromStdString(m_myMovie->getTimecodeStringAtTime(m_movieView->currentTime()));
  // The star marks a timecode that does not come from a timecode track in the movie.
  if (!m_myMovie->hasTimeCodeTrack()) tc += "*";
  m_timecodeInfo->setText(tc);
  m_durationInfo->setText(
      "Duration: " + QString::fromStdString(m_myMovie->getTimecodeStringForTimeDifference(m_movieView->movieDuration())));
  m_markInInfo->setText("Mark In: " + QString::fromStdString(m_myMovie->getTimecodeStringAtTime(m_movieView->markIn())));
  m_markOutInfo->setText("Mark Out: " +
                         QString::fromStdString(m_myMovie->getTimecodeStringAtTime(m_movieView->markOut())));
  // Never negative, because the view's mark setters keep mark in at or before mark out.
  m_selectDurationInfo->setText("Duration: " + QString::fromStdString(m_myMovie->getTimecodeStringForTimeDifference(
                                                   m_movieView->markOut() - m_movieView->markIn())));
}

void MyPlayer::startTimerWithPeriod(double seconds) {
  stopTimer();
  // Rounded rather than cut, so 0.03 seconds gives 30 ms even if the product falls just below 30.
  m_timer->start(int(std::lround(seconds * 1000)));
}

void MyPlayer::stopTimer() { m_timer->stop(); }

bool MyPlayer::timerRunning() const { return m_timer->isActive(); }

// --- Resizing ------------------------------------------------------------------------------

QSize MyPlayer::windowWillResize(QSize proposed) const {
  // Takes and returns the size of the movie view, not of the window, and keeps the picture's
  // proportions.
  if (m_myMovie == nullptr) return proposed;
  const MyMovieSize size = m_myMovie->frameSize();
  const double w = size.width, h = size.height;
  const double aw = proposed.width() - 2 * MyMovieView::kSideMargin, ah = proposed.height() - MyMovieView::kBarHeight;
  if (aw <= 0 || ah <= 0 || w <= 0 || h <= 0) return proposed;
  // r is movie pixels per screen pixel, and the smaller of the two ratios is used, so the picture
  // covers the proposed area. For a 720x480 movie and an area of 400x240, r is 720 / 400 = 1.8;
  // the picture becomes 400x266 and the view 416x294.
  double r = w / h > aw / ah ? h / ah : w / aw;
  const double n = std::round(r);
  // Snaps to whole reductions within 2 percent: 1.97 becomes 2, while 1.9 stays. Below 0.5 the
  // rounded value is 0 and nothing snaps.
  if (n > 0 && std::fabs(r - n) < 0.02 * n) r = n;
  return QSize(int(w / r) + 2 * MyMovieView::kSideMargin, int(h / r) + MyMovieView::kBarHeight);
}

void MyPlayer::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (m_myMovie == nullptr || !isVisible()) return;
  const QSize now = m_movieView->size();
  const QSize snapped = windowWillResize(now);
  // A difference of one pixel is left alone, since it can come from cutting to whole pixels and
  // correcting it could go on without end.
  if (snapped != now && (std::abs(snapped.width() - now.width()) > 1 || std::abs(snapped.height() - now.height()) > 1))
    QTimer::singleShot(0, this, [this, snapped, now] {
      // Runs after the current resize has been handled. If the view has changed size meanwhile,
      // this correction is dropped, and the newer resize brings its own.
      if (m_movieView->size() == now) resize(size() + (snapped - now));
    });
}

// --- Changes, saving and closing -----------------------------------------------------------

void MyPlayer::changeMarkInOutHappened() {
  // Moving a mark counts as an edit only while the preference asks for it, and never in a blank
  // document.
  if (m_bBlankDocument || !m_controller->promptForSaveOnMarkInOut()) return;
  ++m_changeCount;
  setWindowModified(isDocumentEdited());
}

// Both records are reset together because isDocumentEdited looks at both; clearing one would leave
// the document edited.
void MyPlayer::clearChanges() {
  m_changeCount = 0;
  if (m_myMovie && m_myMovie->QTMovie()) ClearMovieChanged(m_myMovie->QTMovie());
  setWindowModified(false);
}

bool MyPlayer::isDocumentEdited() const {
  if (m_bBlankDocument) return false;
  return m_changeCount > 0 || (m_myMovie && m_myMovie->QTMovie() && HasMovieChanged(m_myMovie->QTMovie()));
}

// Writes to the document's own path update the file in place whatever the kind; the kind matters
// for any other path. Returns true only when the write succeeded.
bool MyPlayer::writeToFile(const QString& path, SaveKind kind) {
  if (m_myMovie == nullptr || m_myMovie->QTMovie() == nullptr) return false;
  m_progressIndicator->setVisible(true);
  // Lets the progress bar appear before the write blocks the main loop.
  QApplication::processEvents();
  OSErr err = noErr;
  if (path == m_movieFileString) {
    err = m_myMovie->updateMovieFile();
  } else if (kind == kReference) {
    err = m_myMovie->saveToFile(path.toStdString(), kCreator);
  } else if (kind == kSelfContained) {
    err = m_myMovie->flattenToFile(path.toStdString(), kCreator);
  } else {
    DPXAppLog("Unknown Save type: %d ??\n", int(kind));
    err = paramErr;
  }
  m_progressIndicator->setVisible(false);
  // After a failure the changes stay recorded, so the document still counts as edited and closing
  // asks again.
  if (err != noErr) return false;
  clearChanges();
  return true;
}

void MyPlayer::saveDocument() {
  // A document without a file or a movie goes to the save panel instead.
  if (!m_movieFileString.isEmpty() && !m_bBlankDocument && m_myMovie && m_myMovie->QTMovie()) {
    writeToFile(m_movieFileString, m_saveKind);
    return;
  }
  saveDocumentAs();
}

void MyPlayer::saveDocumentAs() {
  auto* panel = new QFileDialog(this, "Save As", QFileInfo(m_movieFileString).absolutePath(), "Movies (*.mov)");
  // Qt's own dialog is needed because the accessory row goes into its grid layout, which a native
  // panel does not offer.
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setDefaultSuffix("mov");
  panel->setWindowModality(Qt::WindowModal);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  // The accessory: what kind of movie is written.
  auto* accessory = new QWidget(panel);
  accessory->setObjectName("savePanelAccessory");
  auto* row = new QHBoxLayout(accessory);
  auto* self = new QRadioButton("Self-contained movie", accessory);
  auto* reference = new QRadioButton("Reference movie", accessory);
  auto* group = new QButtonGroup(accessory);
  // The button ids are the SaveKind values, so checkedId converts straight back when a file is
  // chosen.
  group->addButton(self, kSelfContained);
  group->addButton(reference, kReference);
  (m_saveKind == kReference ? reference : self)->setChecked(true);
  row->addWidget(self);
  row->addWidget(reference);
  // Adds the row below the existing ones, across all columns.
  if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) grid->addWidget(accessory, grid->rowCount(), 0, 1, -1);
  connect(panel, &QFileDialog::fileSelected, this, [this, group](const QString& file) {
    // The choice is remembered, so a later plain save and the next panel start from it.
    m_saveKind = SaveKind(group->checkedId());
    writeToFile(file, m_saveKind);
  });
  panel->open();
}

// Passes true to done at once when nothing is edited; otherwise returns first, and done gets its
// answer after a button is clicked. Callers must cope with both orders.
void MyPlayer::canCloseDocument(std::function<void(bool)> done) {
  if (!isDocumentEdited()) {
    done(true);
    return;
  }
  auto* alert = new QMessageBox(this);
  alert->setObjectName("closeAlert");
  alert->setIcon(QMessageBox::Warning);
  alert->setText(Printf("Do you want to save the changes you made in the document \"%s\"?",
                        QFileInfo(m_movieFileString).fileName().toUtf8().constData()));
  alert->setInformativeText("Your changes will be lost if you don't save them.");
  QPushButton* save = alert->addButton("Save", QMessageBox::AcceptRole);
  QPushButton* cancel = alert->addButton("Cancel", QMessageBox::RejectRole);
  QPushButton* dontSave = alert->addButton("Don't Save", QMessageBox::DestructiveRole);
  alert->setDefaultButton(save);
  alert->setWindowModality(Qt::WindowModal);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  connect(alert, &QMessageBox::buttonClicked, this, [this, save, cancel, dontSave, done](QAbstractButton* b) {
    // Any button other than Save or Don't Save counts as Cancel.
    alertDidEnd(b == save ? kSave : b == dontSave ? kDontSave : kCancel, done);
    (void)cancel;
  });
  alert->open();
}

void MyPlayer::alertDidEnd(ShouldClose choice, std::function<void(bool)> done) {
  // Cancel keeps the window and Don't Save lets it go. Save lets it go only if the file was
  // written, so a failed write does not lose the changes.
  bool mayClose = choice != kCancel;
  if (choice == kSave) {
    if (m_movieFileString.isEmpty() || m_myMovie == nullptr || m_myMovie->QTMovie() == nullptr) {
      DPXAppLog("PELM-TV Error: Need to use SaveAs... to save the Movie file with a name and location.\n");
      mayClose = false;
    } else {
      mayClose = writeToFile(m_movieFileString, m_saveKind);
    }
  }
  if (done) done(mayClose);
}

// Closing takes two passes. The first event is refused while canCloseDocument gets its answer; a
// yes sets the flag and closes again, and that second event goes through.
void MyPlayer::closeEvent(QCloseEvent* event) {
  if (!m_closeAllowed) {
    event->ignore();
    canCloseDocument([this](bool mayClose) {
      // The flag stays false, so the next attempt to close asks again.
      if (!mayClose) return;
      m_closeAllowed = true;
      // Queued because, for an unedited document, this runs while the first close event is still
      // being handled.
      QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    });
    return;
  }
  // Set before the output is given up, so that changeEvent ignores the deactivation that closing
  // brings.
  m_closing = true;
  m_controller->docWindowWillClose(this);
  resign();
  m_startupLock.tryLock();
  m_startupLock.unlock();
  event->accept();
}

// The upper bounds belong to the smaller unit except at the last step: 1024 gives "1024 bytes",
// 1536 gives "1.5 KB", 1048576 gives "1024.0 KB", and a full terabyte gives "1.0 TB".
QString MyPlayer::stringForByteSize(uint64_t bytes) {
  const uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024, kTB = kGB * 1024;
  if (bytes <= kKB) return Printf("%lld bytes", (long long)bytes);
  if (bytes <= kMB) return Printf("%3.1f KB", double(float(bytes) / 1024.0f));
  if (bytes <= kGB) return Printf("%3.1f MB", double(float(bytes) / float(kMB)));
  if (bytes < kTB) return Printf("%3.1f GB", double(float(bytes) / float(kGB)));
  return Printf("%3.1f TB", double(float(bytes) / float(kTB)));
}

// --- Menus ---------------------------------------------------------------------------------

void MyPlayer::buildMenus() {
  QMenuBar* bar = menuBar();
  m_fileMenu = bar->addMenu("File");
  m_editMenu = bar->addMenu("Edit");
  // The object names are the keys that menuNeedsUpdate and validateMenus compare, so a changed
  // name loses its check mark or its enabling rule.
  auto edit = [&](const char* title, QKeySequence keys, std::function<void()> f, const char* name) {
    QAction* a = m_editMenu->addAction(title, this, std::move(f));
    a->setShortcut(keys);
    a->setObjectName(name);
    return a;
  };
  edit("Cut", QKeySequence::Cut, [this] { m_movieView->cut(); }, "cut:");
  edit("Copy", QKeySequence::Copy, [this] { m_movieView->copy(); }, "copy:");
  edit("Paste", QKeySequence::Paste, [this] { m_movieView->paste(); }, "paste:");
  edit("Clear", QKeySequence::Delete, [this] { m_movieView->clear(); }, "clear:");
  m_editMenu->addSeparator();
  edit("Select All", QKeySequence::SelectAll, [this] { m_movieView->selectAll(); }, "selectAll:");
  edit("Select None", QKeySequence(), [this] { selectNone(); }, "selectNone:");
  edit("Trim to Selection", QKeySequence(), [this] { trimToSelection(); }, "trimToSelection:");
  connect(m_editMenu, &QMenu::aboutToShow, this, [this] { validateMenus(); });

  m_optionsMenu = bar->addMenu("Options");
  // The tag is stored as the action's data; 3 marks the info item, whose title menuNeedsUpdate
  // switches.
  auto option = [&](const char* title, std::function<void()> f, const char* name, int tag = 0) {
    QAction* a = m_optionsMenu->addAction(title, this, std::move(f));
    a->setObjectName(name);
    a->setData(tag);
    return a;
  };
  option("Loop Play", [this] { LoopPlay(); }, "LoopPlay:")->setCheckable(true);
  option("Play Selection Only", [this] { PlaySelectionOnly(); }, "PlaySelectionOnly:")->setCheckable(true);
  option("Show Info", [this] { ShowInfo(); }, "ShowInfo:", 3);
  m_optionsMenu->addSeparator();
  option("Mark In", [this] { markIn(); }, "markIn:");
  option("Mark Out", [this] { markOut(); }, "markOut:");
  option("Go to Mark In", [this] { gotoIn(); }, "gotoIn:");
  option("Go to Mark Out", [this] { gotoOut(); }, "gotoOut:");
  option("Make Repeats...", [this] { MakeRepeats(); }, "MakeRepeats:");
  m_optionsMenu->addSeparator();
  option("Downstream Keyer", [this] { DSKModeButton(); }, "DSKModeButton:")->setCheckable(true);
  option("Load Keyer Graphic...", [this] { DSKLoadGraphic(); }, "DSKLoadGraphic:");
  // Clicking a checkable item flips its own mark, so the marks are set from the real state each
  // time the menu opens.
  connect(m_optionsMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(m_optionsMenu); });
  m_controller->addApplicationMenus(bar, this);

  m_fileMenu->addAction("Save", QKeySequence::Save, this, [this] { saveDocument(); })->setObjectName("saveDocument:");
  m_fileMenu->addAction("Save As...", QKeySequence::SaveAs, this, [this] { saveDocumentAs(); });
  m_fileMenu->addAction("Revert to Saved")->setObjectName("revertDocumentToSaved:");
  m_fileMenu->addSeparator();
  m_fileMenu->addAction("Close", QKeySequence::Close, this, [this] { close(); });
  // Goes through each window's closeEvent, so edited documents ask before they close.
  m_fileMenu->addAction("Quit", QKeySequence::Quit, qApp, [] { QApplication::closeAllWindows(); });
  connect(m_fileMenu, &QMenu::aboutToShow, this, [this] { validateMenus(); });
}

void MyPlayer::menuNeedsUpdate(QMenu* menu) {
  if (menu != m_optionsMenu) return;
  for (QAction* a : menu->actions()) {
    if (a->objectName() == "LoopPlay:") a->setChecked(m_bLoopMode);
    if (a->objectName() == "PlaySelectionOnly:") a->setChecked(m_movieView->playsSelectionOnly());
    if (a->objectName() == "DSKModeButton:") a->setChecked(m_bDSKOn);
    // Found by tag and not by title, as the title itself changes here.
    if (a->data().toInt() == 3) a->setText(infoDrawerOpen() ? "Hide Info" : "Show Info");
  }
  validateMenus();
}

void MyPlayer::validateMenus() {
  // Select None needs marks that differ. Trim also needs them to leave something out: in a movie
  // of 1000, marks 200 and 600 enable it, while 0 and 1000 do not. Without a movie in the view
  // both stay enabled.
  const TimeValue in = m_movieView->markIn(), out = m_movieView->markOut();
  const bool view = m_movieView->movie() != nullptr;
  // All three menus are updated whichever one is opening; items whose name matches no rule keep
  // their state.
  for (QMenu* menu : {m_fileMenu, m_editMenu, m_optionsMenu})
    for (QAction* a : menu->actions()) {
      const QString n = a->objectName();
      if (n == "saveDocument:") a->setEnabled(isDocumentEdited());
      else if (n == "revertDocumentToSaved:") a->setEnabled(false);
      else if (n == "selectNone:") a->setEnabled(!view || in != out);
      else if (n == "trimToSelection:") a->setEnabled(!view || (in != out && (in != 0 || out != m_movieView->movieDuration())));
      else if (n == "DSKLoadGraphic:") a->setEnabled(m_videoOut == nullptr || m_videoOut->videoOutCanDoDSK());
    }
}
