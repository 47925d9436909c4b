#include "QTMovieWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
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
    : QMainWindow(parent), m_document(new QTMovieFile), m_preview(preview) {
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget* central = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(central);
    m_tabs = new QTabWidget;
    QWidget* movie = new QWidget;
    QVBoxLayout* movieColumn = new QVBoxLayout(movie);
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignCenter);
    movieColumn->addWidget(m_picture, 1);
    m_slider = new QSlider(Qt::Horizontal);
    movieColumn->addWidget(m_slider);
    m_tabs->addTab(movie, "Movie");
    QWidget* options = new QWidget;
    QFormLayout* form = new QFormLayout(options);
    m_frameOffset = new QLineEdit("0");
    form->addRow("Frame number offset:", m_frameOffset);
    m_tabs->addTab(options, "Options");
    column->addWidget(m_tabs, 1);
    m_description = new QLabel;
    column->addWidget(m_description);
    m_progress = new QProgressBar;
    m_progress->setRange(0, 1000);
    m_progress->hide();
    column->addWidget(m_progress);
    m_progressText = new QLabel;
    m_progressText->hide();
    column->addWidget(m_progressText);
    m_translate = new QPushButton("Translate...");
    column->addWidget(m_translate, 0, Qt::AlignRight);
    setCentralWidget(central);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &QTMovieWindow::TimerIRQ);
    m_pump = new VyxMoviePump(this);
    connect(m_translate, &QPushButton::clicked, this, &QTMovieWindow::saveDocumentAs);
    connect(m_slider, &QSlider::valueChanged, this, &QTMovieWindow::showFrame);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) { m_document->m_tabMode = tab; });
}

QTMovieWindow::~QTMovieWindow() { releaseMovie(); }

void QTMovieWindow::releaseMovie() {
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
        m_description->setText(QString::fromStdString(m_document->descriptionText()));
        m_translate->setEnabled(false);
        return false;
    }
    m_description->setText(QString::fromStdString(m_document->descriptionText()));
    const MyMovieSize size = m_document->m_myMovie->frameSize();
    const int width = int(size.width), height = int(size.height);
    if (height > 750) {
        m_scale = 0.25;
        resize(width / 4 + 40, height / 4 + 94);
    } else if (height > 580) {
        m_scale = 1.0 / 3;
        resize(width / 3 + 40, height / 3 + 94);
    } else {
        m_scale = 0.5;
        resize(width / 2 + 40, width * 3 / 8 + 94);
    }
    const Rect bounds{0, 0, int16_t(height), int16_t(width)};
    m_controller = NewMovieController(m_document->m_qtMovie, &bounds, mcTopLeftMovie | mcNotVisible);
    m_pump->setMovie(m_document->m_qtMovie, m_controller);
    m_pump->start(30);
    const int frames = int(m_document->m_myMovie->frameCount());
    m_slider->setRange(0, std::max(0, frames - 1));
    m_slider->setEnabled(frames > 1);
    showFrame(0);
    if (!m_document->isPelm10BitRGB())
        showAlert("Warning:", "This clip is not a Pelm 10-bit RGB movie!");
    m_bDoInitOnFirstUpdate = true;
    if (isVisible())
        windowDidUpdate();
    return true;
}

void QTMovieWindow::goToFrame(int frame) {
    Movie movie = m_document->m_qtMovie;
    Track track = movie ? GetMovieIndTrackType(movie, 1, VideoMediaType, movieTrackMediaType) : nullptr;
    Media media = track ? GetTrackMedia(track) : nullptr;
    const TimeValue start = m_document->m_myMovie ? m_document->m_myMovie->getMediaTimeForFrame(frame) : -1;
    if (m_controller == nullptr || media == nullptr || start < 0)
        return;
    // The frame's start in movie time, rounded up so that it lies in the frame.
    const int64_t from = GetMediaTimeScale(media), to = GetMovieTimeScale(movie);
    TimeRecord record;
    GetMovieTime(movie, &record);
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
    if (data == nullptr || bytes < uint32_t(width) * uint32_t(height) * 4)
        return;
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        DPXWordsToRGBA(reinterpret_cast<const uint8_t*>(data->data) + size_t(y) * width * 4, size_t(width),
                       !movie.littleEndianMovieData(), image.scanLine(y));
    m_picture->setPixmap(QPixmap::fromImage(
        image.scaled(int(width * m_scale), int(height * m_scale), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void QTMovieWindow::saveDocumentAs() {
    if (m_document->m_bConverting) {
        m_document->cancelTranslation();
        return;
    }
    QFileDialog* panel = new QFileDialog(this, "Save DPX Frames");
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setWindowModality(Qt::WindowModal);
    panel->setDirectory(QDir::homePath() + "/Desktop");
    panel->selectFile(QString::fromStdString(m_document->suggestedSaveName()));
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        const QStringList files = panel->selectedFiles();
        savePanelDidEnd(result == QDialog::Accepted && !files.isEmpty(), files.value(0));
    });
    panel->open();
}

void QTMovieWindow::savePanelDidEnd(bool ok, const QString& path) {
    if (!ok)
        return;
    m_document->m_frameOffsetText = m_frameOffset->text().toStdString();
    if (!m_document->savePanelDidEnd(path.toStdString()))
        return;
    // The save thread reads the movie: no idle slices meanwhile.
    m_pump->stop();
    m_translate->setText("Cancel");
    m_progress->setValue(0);
    m_progress->show();
    m_progressText->show();
    m_description->hide();
    m_timer->start(250);
}

void QTMovieWindow::TimerIRQ() {
    QTMovieFile& d = *m_document;
    if (d.m_bConverting) {
        const int current = d.m_currentFrame, total = d.m_totalFrames;
        m_progress->setValue(total > 0 ? current * 1000 / total : 0);
        m_progressText->setText(QString::asprintf("%d/%d", current, total));
        return;
    }
    m_timer->stop();
    if (m_controller != nullptr)
        m_pump->start(30);
    m_translate->setText("Translate...");
    m_progress->hide();
    m_progressText->hide();
    m_description->show();
    QStringList skipped;
    for (int frame : d.skippedFrames())
        skipped << QString::asprintf("%05d", frame);
    QString text;
    if (d.m_saveResult != 0)
        text = "File Error!";
    if (!skipped.isEmpty()) {
        if (!text.isEmpty())
            text += "\n\n";
        text += QString("No frame data could be had for frame%1 %2, so no file carries %3.")
                    .arg(skipped.size() > 1 ? "s" : "", skipped.join(", "), skipped.size() > 1 ? "their numbers" : "its number");
    }
    if (!text.isEmpty())
        showAlert("Vyx PELM REVuDEREviveradaz", text);
}

void QTMovieWindow::showAlert(const QString& title, const QString& text) {
    m_lastAlert = title + "\n" + text;
    QMessageBox* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void QTMovieWindow::windowDidUpdate() {
    if (!m_bDoInitOnFirstUpdate)
        return;
    m_bDoInitOnFirstUpdate = false;
    GetMovieGWorld(m_document->m_qtMovie, &m_windowGWorld, nullptr);
    if (startVideoOut() == 0)
        m_bVidOutInitialized = true;
}

void QTMovieWindow::windowDidBecomeMain() {
    if (!m_bVidOutInitialized)
        return;
    startVideoOut();
    if (m_controller != nullptr)
        MCDoAction(m_controller, mcActionActivate, nullptr);
    m_picture->update();
    // The time kept when the window last resigned main (none before).
    if (m_savedTime >= 0 && !m_document->m_bConverting) {
        SetMovieTimeValue(m_document->m_qtMovie, m_savedTime);
        MoviesTask(m_document->m_qtMovie, 0);
    }
}

void QTMovieWindow::windowDidResignMain() {
    if (m_document->m_qtMovie != nullptr)
        m_savedTime = GetMovieTime(m_document->m_qtMovie, nullptr);
    if (m_bVidOutInitialized)
        stopVideoOut();
}

int QTMovieWindow::startVideoOut() {
    if (m_preview == nullptr || m_document->m_qtMovie == nullptr)
        return -1;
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
    m_lastVidOutDisplayMode = m_preview->displayMode();
    m_preview->StopVideoOut();
    m_bVideoOutRunning = false;
}

void QTMovieWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            windowDidBecomeMain();
        else
            windowDidResignMain();
    }
    QMainWindow::changeEvent(event);
}

void QTMovieWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    windowDidUpdate();
}

void QTMovieWindow::closeEvent(QCloseEvent* event) {
    releaseMovie();
    if (m_document->m_bConverting) {
        m_document->cancelTranslation();
        m_document->waitForTranslation();
    }
    QMainWindow::closeEvent(event);
}
