// The document window of one opened movie: its picture and frame slider,
// the description, the frame-number offset, the translate button with its
// progress, and the movie handed to the device preview.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <memory>

#include "QTMovieFile.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;

// The device output the window plays its movie on (the video-output client).
class QTMoviePreview {
public:
    virtual ~QTMoviePreview() = default;
    virtual OSErr StartVideoOutForMovie(Movie movie, int mode) = 0;
    virtual int displayMode() const = 0;
    virtual void StopVideoOut() = 0;
};

class QTMovieWindow : public QMainWindow {
    Q_OBJECT
public:
    QTMovieWindow(QTMoviePreview* preview, QWidget* parent = nullptr);
    ~QTMovieWindow() override;

    bool openFile(const QString& path);
    QTMovieFile& document() { return *m_document; }

    void saveDocumentAs();
    void savePanelDidEnd(bool ok, const QString& path);
    void TimerIRQ();
    void showFrame(int frame);

    int startVideoOut();
    void stopVideoOut();

    QLabel* picture() const { return m_picture; }
    QLabel* description() const { return m_description; }
    QPushButton* translateButton() const { return m_translate; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* progressText() const { return m_progressText; }
    QLineEdit* frameOffsetField() const { return m_frameOffset; }
    QSlider* slider() const { return m_slider; }
    QString lastAlert() const { return m_lastAlert; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showAlert(const QString& title, const QString& text);

    std::unique_ptr<QTMovieFile> m_document;
    QTMoviePreview* m_preview;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_picture = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_description = nullptr;
    QLineEdit* m_frameOffset = nullptr;
    QPushButton* m_translate = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QTimer* m_timer = nullptr;
    double m_scale = 0.5;
    bool m_bVideoOutRunning = false;
    bool m_bVidOutInitialized = false;
    int m_lastVidOutDisplayMode = 0;
    QString m_lastAlert;
};
