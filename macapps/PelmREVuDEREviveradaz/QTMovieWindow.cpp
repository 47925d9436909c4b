/*
 * Shows one movie document in a window: opening it sizes the window, attaches a movie controller
 * and an idle pump, and draws the frame chosen with the slider. saveDocumentAs cancels a running
 * translation or asks for a path, after which savePanelDidEnd starts the document's save thread
 * and TimerIRQ follows it to its end and reports problems. Device output goes through m_preview,
 * which may be null; it starts at the first update after opening and follows the window's main
 * status. While the save thread reads the movie, the pump is stopped and slider moves are ignored.
 */
#include "QTMovieWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "DPXAppLog.h"
#include "MyFrameFile.h"
#include "MyVideoOut.h"
#include "vyxmoviepump.h"

OSErr VideoOutMoviePreview::StartVideoOutForMovie(Movie movie, MovieController controller, int mode) {
    return m_out->StartVideoOutForMovie(movie, controller, mode);
}
int VideoOutMoviePreview::displayMode() const { return m_out->displayMode(); }
void VideoOutMoviePreview::StopVideoOut() { m_out->StopVideoOut(); }
void VideoOutMoviePreview::movieClosed(Movie movie) { m_out->movieClosed(movie); }

QTMovieWindow::QTMovieWindow(QTMoviePreview* preview, QWidget* parent)
    : MyTranslatorWindow(parent), m_document(new QTMovieFile), m_preview(preview) {
    m_slider = new QSlider(Qt::Horizontal);
    addPictureTab("Movie")->addWidget(m_slider);
    QWidget* options = new QWidget;
    QFormLayout* form = new QFormLayout(options);
    m_frameOffset = new QLineEdit("0");
    form->addRow("Frame number offset:", m_frameOffset);
    tabs()->addTab(options, "Options");

    m_pump = new VyxMoviePump(this);
    connect(m_slider, &QSlider::valueChanged, this, &QTMovieWindow::showFrame);
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int tab) { m_document->m_tabMode = tab; });
}

QTMovieWindow::~QTMovieWindow() { releaseMovie(); }

void QTMovieWindow::releaseMovie() {
    // The output and the pump let go of the movie and controller before the controller is disposed
    // of. This runs at closing and again in the destructor, so the controller is nulled to keep it
    // from being disposed of twice. The movie itself stays with m_document.
    stopVideoOut();
    if (m_preview != nullptr && m_document->m_qtMovie != nullptr)
        m_preview->movieClosed(m_document->m_qtMovie);
    m_pump->stop();
    m_pump->setMovie(nullptr);
    if (m_controller != nullptr)
        DisposeMovieController(m_controller);
    m_controller = nullptr;
    m_bVidOutInitialized = false;
    m_bDoInitOnFirstUpdate = false;
}

bool QTMovieWindow::openFile(const QString& path) {
    setWindowFilePath(path);
    if (!m_document->openMovie(QFileInfo(path).absoluteFilePath().toStdString())) {
        description()->setText(QString::fromStdString(m_document->descriptionText()));
        translateButton()->setEnabled(false);
        return false;
    }
    description()->setText(QString::fromStdString(m_document->descriptionText()));
    const MyMovieSize size = m_document->m_myMovie->frameSize();
    const int width = int(size.width), height = int(size.height);
    // Taller frames get a smaller scale: 1920x1080 is shown at a quarter in a 520x364 window,
    // 1280x720 at a third in 466x334.
    if (height > 750) {
        setScale(0.25);
        resize(width / 4 + 40, height / 4 + 94);
    } else if (height > 580) {
        setScale(1.0 / 3);
        resize(width / 3 + 40, height / 3 + 94);
    } else {
        setScale(0.5);
        // The height comes from the width at 4:3, not from the frame's own height: 720x486 gives a
        // 400x364 window.
        resize(width / 2 + 40, width * 3 / 8 + 94);
    }
    // Rect lists top, left, bottom, right, so the height stands before the width.
    const Rect bounds{0, 0, int16_t(height), int16_t(width)};
    m_controller = NewMovieController(m_document->m_qtMovie, &bounds, mcTopLeftMovie | mcNotVisible);
    m_pump->setMovie(m_document->m_qtMovie, m_controller);
    m_pump->start(30);
    const int frames = int(m_document->m_myMovie->frameCount());
    // The lower bound of 0 keeps the range valid for a movie without frames.
    m_slider->setRange(0, std::max(0, frames - 1));
    m_slider->setEnabled(frames > 1);
    // Called directly because a slider already at 0 emits no valueChanged.
    showFrame(0);
    if (!m_document->isPelm10BitRGB())
        showAlert("Warning:", "This clip is not a Pelm 10-bit RGB movie!");
    m_bDoInitOnFirstUpdate = true;
    // A window that is already on screen gets no further show event, so the pending output start
    // is carried out here.
    if (isVisible())
        windowDidUpdate();
    return true;
}

void QTMovieWindow::goToFrame(int frame) {
    Movie movie = m_document->m_qtMovie;
    Track track = movie ? GetMovieIndTrackType(movie, 1, VideoMediaType, movieTrackMediaType) : nullptr;
    Media media = track ? GetTrackMedia(track) : nullptr;
    // -1 stands for no movie and falls under the same test as a frame without a media time.
    const TimeValue start = m_document->m_myMovie ? m_document->m_myMovie->getMediaTimeForFrame(frame) : -1;
    if (m_controller == nullptr || media == nullptr || start < 0)
        return;
    // The frame's start in movie time, rounded up so that it lies in the frame.
    const int64_t from = GetMediaTimeScale(media), to = GetMovieTimeScale(movie);
    TimeRecord record;
    // Fills the whole record from the movie; only value and scale are then replaced.
    GetMovieTime(movie, &record);
    // With a media scale of 30000 and a movie scale of 600, a frame starting at 1001 lies at 20.02
    // and becomes 21; rounding down to 20 would land in the frame before. The product is taken in
    // 64 bits so that it does not overflow.
    record.value = from > 0 ? (int64_t(start) * to + from - 1) / from : 0;
    record.scale = TimeScale(to);
    MCDoAction(m_controller, mcActionGoToTime, &record);
}

void QTMovieWindow::showFrame(int frame) {
    if (m_document->m_bConverting || !m_document->m_myMovie)
        return;
    goToFrame(frame);
    if (!m_document->isPelm10BitRGB())
        return;
    MyMovie& movie = *m_document->m_myMovie;
    const MyMovieSize size = movie.frameSize();
    const int width = int(size.width), height = int(size.height);
    uint32_t bytes = 0;
    Handle data = movie.pixelDataForFrame(frame, &bytes);
    // Each pixel takes one 4-byte word; with less data than that the previous picture stays.
    if (data == nullptr || bytes < uint32_t(width) * uint32_t(height) * 4)
        return;
    QImage image(width, height, QImage::Format_RGBA8888);
    // Source rows follow each other without padding, while scanLine allows for the image's own row
    // length.
    for (int y = 0; y < height; ++y)
        DPXWordsToRGBA(reinterpret_cast<const uint8_t*>(data->data) + size_t(y) * width * 4, size_t(width),
                       !movie.littleEndianMovieData(), image.scanLine(y));
    setPicture(image);
}

void QTMovieWindow::saveDocumentAs() {
    // The same command cancels while a translation runs. It returns at once, and TimerIRQ notices
    // the end later.
    if (m_document->m_bConverting) {
        m_document->cancelTranslation();
        return;
    }
    runSavePanel("Save DPX Frames", QDir::homePath() + "/Desktop",
                 QString::fromStdString(m_document->suggestedSaveName()), nullptr,
                 [this](bool ok, const QString& path) { savePanelDidEnd(ok, path); });
}

void QTMovieWindow::savePanelDidEnd(bool ok, const QString& path) {
    if (!ok)
        return;
    // Must be set before the start, since the save thread parses this text at the beginning of
    // saveMovie.
    m_document->m_frameOffsetText = m_frameOffset->text().toStdString();
    if (!m_document->savePanelDidEnd(path.toStdString()))
        return;
    // The save thread reads the movie: no idle slices meanwhile.
    m_pump->stop();
    beginProgress();
}

void QTMovieWindow::TimerIRQ() {
    QTMovieFile& d = *m_document;
    // While the flag is up only the progress is shown; once it is down, the result and the skipped
    // list are final.
    if (d.m_bConverting) {
        showProgress(d.m_currentFrame, d.m_totalFrames);
        return;
    }
    endProgress();
    if (m_controller != nullptr)
        m_pump->start(30);
    QStringList skipped;
    for (int frame : d.skippedFrames())
        skipped << QString::asprintf("%05d", frame);
    QString text;
    if (d.m_saveResult != 0)
        text = "File Error!";
    if (!skipped.isEmpty()) {
        if (!text.isEmpty())
            text += "\n\n";
        // The three-argument arg() replaces all markers in one pass: frames 00003 and 00007 give
        // "frames 00003, 00007, so no file carries their numbers".
        text += QString("No frame data could be had for frame%1 %2, so no file carries %3.")
                    .arg(skipped.size() > 1 ? "s" : "", skipped.join(", "), skipped.size() > 1 ? "their numbers" : "its number");
    }
    if (!text.isEmpty())
        showAlert("Vyx PELM REVuDEREviveradaz", text);
}

void QTMovieWindow::windowDidUpdate() {
    if (!m_bDoInitOnFirstUpdate)
        return;
    // Cleared before the start, so later show events do not repeat it. If the start fails,
    // m_bVidOutInitialized stays false and becoming main does not try again.
    m_bDoInitOnFirstUpdate = false;
    GetMovieGWorld(m_document->m_qtMovie, &m_windowGWorld, nullptr);
    if (startVideoOut() == 0)
        m_bVidOutInitialized = true;
}

void QTMovieWindow::windowDidBecomeMain() {
    if (!m_bVidOutInitialized)
        return;
    // Does nothing if the output still runs, so only a stopped one is started again.
    startVideoOut();
    if (m_controller != nullptr)
        MCDoAction(m_controller, mcActionActivate, nullptr);
    picture()->update();
    // The time kept when the window last resigned main (none before).
    if (m_savedTime >= 0 && !m_document->m_bConverting) {
        // Puts the movie back to where it stood, and MoviesTask then lets it draw that frame;
        // during a translation the movie is left alone.
        SetMovieTimeValue(m_document->m_qtMovie, m_savedTime);
        MoviesTask(m_document->m_qtMovie, 0);
    }
}

void QTMovieWindow::windowDidResignMain() {
    // Kept even if the output never started, and read before the output is stopped.
    if (m_document->m_qtMovie != nullptr)
        m_savedTime = GetMovieTime(m_document->m_qtMovie, nullptr);
    if (m_bVidOutInitialized)
        stopVideoOut();
}

int QTMovieWindow::startVideoOut() {
    if (m_preview == nullptr || m_document->m_qtMovie == nullptr)
        return -1;
    // A repeated call counts as success without starting the output twice; -1 above means there is
    // no output or no movie.
    if (m_bVideoOutRunning)
        return 0;
    const OSErr err = m_preview->StartVideoOutForMovie(m_document->m_qtMovie, m_controller, m_lastVidOutDisplayMode);
    if (err != noErr) {
        DPXAppLog("StartVideoOut returned error %d\n", err);
        return err;
    }
    m_bVideoOutRunning = true;
    // The output shows the frame the movie stands at.
    if (!m_document->m_bConverting)
        MoviesTask(m_document->m_qtMovie, 0);
    return 0;
}

void QTMovieWindow::stopVideoOut() {
    if (m_preview == nullptr || !m_bVideoOutRunning)
        return;
    // Read before the stop, so the next startVideoOut asks for the mode last in use.
    m_lastVidOutDisplayMode = m_preview->displayMode();
    m_preview->StopVideoOut();
    m_bVideoOutRunning = false;
}

void QTMovieWindow::showEvent(QShowEvent* event) {
    MyTranslatorWindow::showEvent(event);
    windowDidUpdate();
}

void QTMovieWindow::windowWillClose() {
    // The controller, pump and output go first; the document keeps the movie the save thread is
    // reading, and closing blocks until that thread has finished its frame.
    releaseMovie();
    if (m_document->m_bConverting) {
        m_document->cancelTranslation();
        m_document->waitForTranslation();
    }
}
