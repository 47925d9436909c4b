// The document window of one opened sequence: the frame picture and slider
// with in and out points, the options, the translate button with its
// progress, and the frame handed to the device preview.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <memory>

#include "DPXMovieFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;

// The device output the window shows its frame on (the video-output client).
class DPXFramePreview {
public:
    virtual ~DPXFramePreview() = default;
    virtual OSErr StartVideoOutForFrame(const void* data, ImageDescriptionHandle desc, uint32_t format, Fixed fps,
                                        int mode) = 0;
    virtual int displayMode() const = 0;
    virtual void StopVideoOut() = 0;
};

class DPXMovieWindow : public QMainWindow {
    Q_OBJECT
public:
    DPXMovieWindow(MyAppController* controller, DPXFramePreview* preview, QWidget* parent = nullptr);
    ~DPXMovieWindow() override;

    // Opens the sequence of the file (windowControllerDidLoadNib).
    bool openFile(const QString& path);
    DPXMovieFile& document() { return *m_document; }

    // The translate button: the save panel, or a cancel while translating.
    void saveDocumentAs();
    // The save panel's end, also the way tests start a translation.
    void savePanelDidEnd(bool ok, const QString& path, int saveOptionTag);
    // One tick of the progress timer.
    void TimerIRQ();

    void doSlider(int position);
    void markIn();
    void markOut();
    void gotoIn();
    void gotoOut();
    void setDescriptionText();

    int startVideoOut();
    void stopVideoOut();

    QSlider* slider() const { return m_slider; }
    QPushButton* translateButton() const { return m_translate; }
    QLabel* description() const { return m_description; }
    QLabel* picture() const { return m_picture; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* progressText() const { return m_progressText; }
    QComboBox* frameRatePopup() const { return m_frameRate; }
    QComboBox* codecPopup() const { return m_codec; }
    QComboBox* colorRangePopup() const { return m_colorRange; }
    QLineEdit* sourceIDField() const { return m_sourceID; }
    // The last alert or sheet shown (title and text), for tests.
    QString lastAlert() const { return m_lastAlert; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setFile();
    void showAlert(const QString& title, const QString& text);
    void startTimerWithPeriod(int milliseconds);
    void stopTimer();

    std::unique_ptr<DPXMovieFile> m_document;
    MyAppController* m_controller;
    DPXFramePreview* m_preview;
    QImage m_image;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_picture = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_translate = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QComboBox* m_frameRate = nullptr;
    QComboBox* m_codec = nullptr;
    QComboBox* m_colorRange = nullptr;
    QLineEdit* m_sourceID = nullptr;
    QTimer* m_timer = nullptr;
    double m_scale = 0.5;
    int m_lastVidOutDisplayMode = 0;
    ImageDescriptionHandle m_hDesc = nullptr;
    Handle m_hFrameBuffer = nullptr;
    QString m_lastAlert;
};
