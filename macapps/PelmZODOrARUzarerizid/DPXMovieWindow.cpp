/*
 * Connects the controls of one sequence window to its DPXMovieFile and shows that document's
 * state. Opening passes the popup choices to the document, scans the sequence and shows its
 * current frame; a slider move loads another frame through setFile, which refreshes the picture,
 * the description and the device preview. A translation runs on the document's save thread, while
 * TimerIRQ reads its atomic counters until m_bConverting drops. The preview's description and
 * frame buffer are made on first use and belong to the window.
 */
#include "DPXMovieWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "DPXAppLog.h"
#include "MyAppController.h"
#include "MyVideoOut.h"

namespace {

struct PopupItem {
    const char* title;
    int tag;
};
// The document and the stored defaults work with the tag, not the place in the list, so a tag must
// keep its meaning when items are moved.
const PopupItem kFrameRateItems[] = {
    {"14.985", 0}, {"15", 1},    {"23.976", 2}, {"24", 3},     {"25", 4},  {"29.97 drop frame", 5},
    {"29.97", 6},  {"30", 7},    {"48", 8},     {"50", 9},     {"59.94", 10}, {"60", 11},
};
const PopupItem kCodecItems[] = {{"10-bit RGB ('R10k')", 0}, {"Log 10-bit RGB ('R10g')", 1}};
const PopupItem kColorRangeItems[] = {{"Range: 0 - 1023", 0}, {"Range: 16 - 940", 1}};

QComboBox* Popup(const PopupItem* items, size_t count) {
    QComboBox* box = new QComboBox;
    for (size_t i = 0; i < count; ++i)
        box->addItem(QString::fromUtf8(items[i].title), items[i].tag);
    return box;
}

// A tag that no item carries, such as an out-of-range stored default, selects the first item
// rather than leaving the box empty.
void SelectTag(QComboBox* box, int tag) {
    const int index = box->findData(tag);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

int Tag(const QComboBox* box) { return box->currentData().toInt(); }

}  // namespace

OSErr VideoOutFramePreview::StartVideoOutForFrame(const void* data, ImageDescriptionHandle desc, uint32_t format,
                                                  Fixed fps, int mode) {
    return m_out->StartVideoOutForFrame(data, desc, format, fps, mode);
}
int VideoOutFramePreview::displayMode() const { return m_out->displayMode(); }
void VideoOutFramePreview::StopVideoOut() { m_out->StopVideoOut(); }

DPXMovieWindow::DPXMovieWindow(MyAppController* controller, DPXFramePreview* preview, QWidget* parent)
    : MyTranslatorWindow(parent), m_document(new DPXMovieFile(controller)), m_controller(controller),
      m_preview(preview) {
    QVBoxLayout* framesColumn = addPictureTab("Frames");
    m_slider = new QSlider(Qt::Horizontal);
    framesColumn->addWidget(m_slider);
    QHBoxLayout* marks = new QHBoxLayout;
    for (const auto& b : {std::make_pair("Mark In", &DPXMovieWindow::markIn),
                          std::make_pair("Mark Out", &DPXMovieWindow::markOut),
                          std::make_pair("Go to In", &DPXMovieWindow::gotoIn),
                          std::make_pair("Go to Out", &DPXMovieWindow::gotoOut)}) {
        QPushButton* button = new QPushButton(b.first);
        connect(button, &QPushButton::clicked, this, b.second);
        marks->addWidget(button);
    }
    framesColumn->addLayout(marks);

    QWidget* options = new QWidget;
    QGridLayout* grid = new QGridLayout(options);
    m_frameRate = Popup(kFrameRateItems, std::size(kFrameRateItems));
    m_codec = Popup(kCodecItems, std::size(kCodecItems));
    m_colorRange = Popup(kColorRangeItems, std::size(kColorRangeItems));
    m_sourceID = new QLineEdit;
    grid->addWidget(new QLabel("Frame rate:"), 0, 0);
    grid->addWidget(m_frameRate, 0, 1);
    grid->addWidget(new QLabel("Codec:"), 1, 0);
    grid->addWidget(m_codec, 1, 1);
    grid->addWidget(new QLabel("Color range:"), 2, 0);
    grid->addWidget(m_colorRange, 2, 1);
    grid->addWidget(new QLabel("Source name:"), 3, 0);
    grid->addWidget(m_sourceID, 3, 1);
    grid->setRowStretch(4, 1);
    tabs()->addTab(options, "Options");

    connect(m_slider, &QSlider::valueChanged, this, &DPXMovieWindow::doSlider);
    // Qt sends activated for a choice by the user and not for setCurrentIndex, which is why
    // openFile passes the popup values to the document itself.
    connect(m_frameRate, QOverload<int>::of(&QComboBox::activated), this,
            [this] { m_document->doFrameRatePopup(Tag(m_frameRate)); });
    connect(m_codec, QOverload<int>::of(&QComboBox::activated), this, [this] {
        m_document->doCodecPopup(Tag(m_codec));
        // The description names the codec, so it is dropped and startVideoOut builds a new one.
        // The frame buffer can stay, as its size follows from the frame dimensions alone.
        stopVideoOut();
        DisposeHandle(m_hDesc);
        m_hDesc = nullptr;
        startVideoOut();
    });
    connect(m_colorRange, QOverload<int>::of(&QComboBox::activated), this,
            [this] { m_document->doColorRangePopup(Tag(m_colorRange)); });
    connect(m_sourceID, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_document->setSourceID(text.toStdString()); });
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int tab) {
        m_slider->setEnabled(tab == 0 && m_document->m_frameCount > 1 && !m_document->m_bConverting);
    });
}

DPXMovieWindow::~DPXMovieWindow() {
    stopVideoOut();
    DisposeHandle(m_hDesc);
    DisposeHandle(m_hFrameBuffer);
}

// The options go into the document before the sequence is opened, because setFile further down
// starts the preview with the document's codec and frame rate. Without a controller the popups
// keep their first items.
bool DPXMovieWindow::openFile(const QString& path) {
    setWindowFilePath(path);
    if (m_controller) {
        SelectTag(m_frameRate, m_controller->defaultFrameRate());
        SelectTag(m_colorRange, m_controller->defaultColorRange());
        SelectTag(m_codec, m_controller->defaultCodec());
    }
    m_document->doFrameRatePopup(Tag(m_frameRate));
    m_document->doColorRangePopup(Tag(m_colorRange));
    m_document->doCodecPopup(Tag(m_codec));

    if (!m_document->openSequence(path.toStdString())) {
        description()->setText(QString::fromStdString(m_document->m_openError));
        if (!m_document->m_unreadableLayout.empty())
            showAlert("Error", QString("The file %1 cannot be translated: it holds %2. Only 10-bit RGB files "
                                       "(DPX packing 1, Cineon packing 5) can be read.")
                                   .arg(path, QString::fromStdString(m_document->m_unreadableLayout)));
        translateButton()->setEnabled(false);
        m_slider->setEnabled(false);
        return false;
    }
    const int width = m_document->m_frameWidth, height = m_document->m_frameHeight;
    // Larger frames are shown smaller: 1080 lines give 0.25, 720 give one third and 576 give 0.5.
    // A 1920 by 1080 frame thus asks for a window of 526 by 385.
    setScale(height >= 751 ? 0.25 : height <= 580 ? 0.5 : 1.0 / 3);
    setFile();
    resize(int(width * scale()) + 46, int(height * scale()) + 115);
    // Signals are held back so that setting the range and value does not run doSlider; setFile has
    // already shown the frame.
    m_slider->blockSignals(true);
    if (m_document->m_frameCount >= 2) {
        m_slider->setEnabled(true);
        m_slider->setRange(0, m_document->m_frameCount - 1);
        m_slider->setValue(m_document->m_lastSlider);
    } else {
        m_slider->setEnabled(false);
    }
    m_slider->blockSignals(false);
    translateButton()->setEnabled(true);
    m_sourceID->setText(QString::fromStdString(m_document->getDefaultSourceIDString()));
    return true;
}

void DPXMovieWindow::setFile() {
    MyFrameFile* file = m_document->m_currentFile.get();
    m_image = QImage();
    if (file != nullptr && file->frameBytes() <= m_document->m_frameBuffer.size()) {
        const uint8_t* rgba = file->imageWithFrameBuffer(m_document->m_frameBuffer.data());
        if (rgba != nullptr) {
            const int width = static_cast<int>(file->frameSize().width);
            const int height = static_cast<int>(file->frameSize().height);
            // This QImage constructor borrows the pixels, at width * 4 bytes per row. The copy
            // gives m_image its own, so it does not depend on memory held elsewhere.
            m_image = QImage(rgba, width, height, width * 4, QImage::Format_RGBA8888).copy();
        }
    }
    setPicture(m_image);
    setDescriptionText();
    startVideoOut();
}

// A position equal to m_lastSlider loads nothing, and when the new file cannot be made current the
// old picture stays.
void DPXMovieWindow::doSlider(int position) {
    if (position == m_document->m_lastSlider)
        return;
    if (m_document->setFileAtIndex(position)) {
        setWindowFilePath(QString::fromStdString(m_document->m_fileString));
        setFile();
    }
}

void DPXMovieWindow::markIn() {
    m_document->markIn(m_slider->value());
    setDescriptionText();
}

void DPXMovieWindow::markOut() {
    m_document->markOut(m_slider->value());
    setDescriptionText();
}

void DPXMovieWindow::gotoIn() {
    m_slider->setValue(m_document->m_inFrame);
    // setValue sends no signal if the slider already stands there, so doSlider is also called
    // directly; it returns at once when the position is m_lastSlider.
    doSlider(m_slider->value());
}

void DPXMovieWindow::gotoOut() {
    // The out point lies one past the last frame translated: with out at 20 the slider goes to 19.
    m_slider->setValue(m_document->m_outFrame - 1);
    doSlider(m_slider->value());
}

void DPXMovieWindow::setDescriptionText() {
    description()->setText(QString::fromStdString(m_document->descriptionText()));
}

void DPXMovieWindow::saveDocumentAs() {
    if (m_document->m_bConverting) {
        m_document->cancelTranslation();
        return;
    }
    QGroupBox* accessory = new QGroupBox("Save as");
    QVBoxLayout* choices = new QVBoxLayout(accessory);
    QRadioButton* copy = new QRadioButton("Self-contained movie (frames copied into the movie)");
    QRadioButton* reference = new QRadioButton("Reference movie (frames stay in their files)");
    copy->setChecked(true);
    choices->addWidget(copy);
    choices->addWidget(reference);
    runSavePanel("Save Movie", QString::fromStdString(m_document->m_directoryPath),
                 QString::fromStdString(m_document->getDefaultFileNameString()), accessory,
                 [this, reference](bool ok, const QString& path) {
                     // The radio button is read when the panel ends, so the accessory has to live
                     // until this callback has run.
                     savePanelDidEnd(ok, path, reference->isChecked() ? 1 : 0);
                 });
}

void DPXMovieWindow::savePanelDidEnd(bool ok, const QString& path, int saveOptionTag) {
    if (!ok || !m_document->savePanelDidEnd(path.toStdString(), saveOptionTag))
        return;
    beginProgress();
    m_slider->setEnabled(false);
}

// With in at 10, out at 20 and frame 14 being translated, the progress shown is 4 of 10. Once
// m_bConverting is false the controls come back and the outcome is reported, a failed frame taking
// precedence over the reference warning.
void DPXMovieWindow::TimerIRQ() {
    DPXMovieFile& d = *m_document;
    if (d.m_bConverting) {
        showProgress(d.m_currentFrame - d.m_inFrame, d.m_totalFrames);
        return;
    }
    endProgress();
    m_slider->setEnabled(tabs()->currentIndex() == 0 && d.m_frameCount > 1);
    setDescriptionText();
    const std::string failed = d.failedFrameFile();
    if (!failed.empty()) {
        showAlert("Error", QString("The frame file %1 could not be read. The movie holds the frames before it.")
                               .arg(QString::fromStdString(failed)));
    } else if (d.m_bMakeReferenceMovie && d.m_bReferenceFramesDiffer) {
        d.m_bReferenceFramesDiffer = false;
        showAlert("Warning",
                  "Some source frames in this sequence had different sizes or file offsets. If you change or swap "
                  "source .dpx frames you may have to re-build this reference Movie.");
    }
}

// Reads the current file into the preview buffer, 8294400 bytes for 1920 by 1080, and hands it to
// the device. A read error is logged and does not end the call. The result is -1 without a
// preview, memFullErr without the handles, otherwise the device's own code.
int DPXMovieWindow::startVideoOut() {
    if (m_preview == nullptr) {
        DPXAppLog("Couldn't open VideoOut!\n");
        return -1;
    }
    MyFrameFile* file = m_document->m_currentFile.get();
    if (m_hDesc == nullptr)
        m_hDesc = m_document->makeVideoImageDescription();
    if (m_hDesc != nullptr && m_hFrameBuffer == nullptr)
        m_hFrameBuffer = NewHandleClear(VyxImageDesc(m_hDesc)->dataSize);
    if (m_hDesc == nullptr || m_hFrameBuffer == nullptr)
        return memFullErr;
    if (file != nullptr) {
        const int err = file->readFrameToBuffer(reinterpret_cast<uint8_t*>(m_hFrameBuffer->data),
                                                GetHandleSize(m_hFrameBuffer));
        if (err != 0)
            DPXAppLog("readFrameToBuffer: returned error %d\n", err);
    }
    const OSErr err = m_preview->StartVideoOutForFrame(m_hFrameBuffer->data, m_hDesc, m_document->m_codecType,
                                                       m_document->m_frameRate, m_lastVidOutDisplayMode);
    if (err != noErr)
        DPXAppLog("StartVideoOut returned error %d\n", err);
    return err;
}

void DPXMovieWindow::stopVideoOut() {
    if (m_preview == nullptr)
        return;
    // The mode has to be read before the stop; the next startVideoOut passes it on, so the display
    // mode carries over.
    m_lastVidOutDisplayMode = m_preview->displayMode();
    m_preview->StopVideoOut();
}

void DPXMovieWindow::windowDidBecomeMain() { startVideoOut(); }

void DPXMovieWindow::windowDidResignMain() { stopVideoOut(); }

void DPXMovieWindow::windowWillClose() {
    stopVideoOut();
    DisposeHandle(m_hDesc);
    // Set to null because the destructor passes both handles to DisposeHandle again, and
    // startVideoOut takes null as the sign to build new ones.
    m_hDesc = nullptr;
    DisposeHandle(m_hFrameBuffer);
    m_hFrameBuffer = nullptr;
    if (m_document->m_bConverting) {
        // The save thread works on m_document, which this window owns, so closing waits for it.
        // Cancelling first means the wait does not run through the remaining frames.
        m_document->cancelTranslation();
        m_document->waitForTranslation();
    }
}
