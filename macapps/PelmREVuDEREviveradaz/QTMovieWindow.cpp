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
    connect(m_translate, &QPushButton::clicked, this, &QTMovieWindow::saveDocumentAs);
    connect(m_slider, &QSlider::valueChanged, this, &QTMovieWindow::showFrame);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) { m_document->m_tabMode = tab; });
}

QTMovieWindow::~QTMovieWindow() { stopVideoOut(); }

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
    const int frames = int(m_document->m_myMovie->frameCount());
    m_slider->setRange(0, std::max(0, frames - 1));
    m_slider->setEnabled(frames > 1);
    showFrame(0);
    if (!m_document->isPelm10BitRGB())
        showAlert("Warning:", "This clip is not a Pelm 10-bit RGB movie!");
    startVideoOut();
    return true;
}

void QTMovieWindow::showFrame(int frame) {
    if (m_document->m_bConverting || !m_document->isPelm10BitRGB())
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

int QTMovieWindow::startVideoOut() {
    if (m_preview == nullptr || m_document->m_qtMovie == nullptr)
        return -1;
    const OSErr err = m_preview->StartVideoOutForMovie(m_document->m_qtMovie, m_lastVidOutDisplayMode);
    if (err != noErr) {
        DPXAppLog("StartVideoOut returned error %d\n", err);
        return err;
    }
    m_bVideoOutRunning = true;
    m_bVidOutInitialized = true;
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
    if (event->type() == QEvent::ActivationChange && m_bVidOutInitialized) {
        if (isActiveWindow())
            startVideoOut();
        else
            stopVideoOut();
    }
    QMainWindow::changeEvent(event);
}

void QTMovieWindow::closeEvent(QCloseEvent* event) {
    stopVideoOut();
    if (m_document->m_bConverting) {
        m_document->cancelTranslation();
        m_document->waitForTranslation();
    }
    QMainWindow::closeEvent(event);
}
