// The document window of one opened movie: its picture and frame slider,
// the description, the frame-number offset, the translate button with its
// progress, and the movie handed to the device preview.
#pragma once

#include <memory>

#include "MyTranslatorWindow.h"
#include "QTMovieFile.h"
#include "vyxmoviecontrollers.h"

class QLineEdit;
class QSlider;
class VyxMoviePump;

class MyVideoOut;

// The device output the window plays its movie on (the video-output client).
class QTMoviePreview {
public:
    virtual ~QTMoviePreview() = default;
    virtual OSErr StartVideoOutForMovie(Movie movie, MovieController controller, int mode) = 0;
    virtual int displayMode() const = 0;
    virtual void StopVideoOut() = 0;
    // The movie is going away: the output must not use it again.
    virtual void movieClosed(Movie movie) = 0;
};

// The preview through the application's video-output client.
class VideoOutMoviePreview : public QTMoviePreview {
public:
    explicit VideoOutMoviePreview(MyVideoOut* out) : m_out(out) {}
    OSErr StartVideoOutForMovie(Movie movie, MovieController controller, int mode) override;
    int displayMode() const override;
    void StopVideoOut() override;
    void movieClosed(Movie movie) override;

private:
    MyVideoOut* m_out;
};

class QTMovieWindow : public MyTranslatorWindow {
    Q_OBJECT
public:
    QTMovieWindow(QTMoviePreview* preview, QWidget* parent = nullptr);
    ~QTMovieWindow() override;

    bool openFile(const QString& path);
    QTMovieFile& document() { return *m_document; }

    void saveDocumentAs() override;
    void savePanelDidEnd(bool ok, const QString& path);
    void TimerIRQ() override;
    void showFrame(int frame);

    // The preview: started on the window's first update after opening,
    // again whenever the window becomes main, stopped when it resigns main
    // or closes.
    void windowDidUpdate();
    void windowDidBecomeMain() override;
    void windowDidResignMain() override;
    void windowWillClose() override;
    int startVideoOut();
    void stopVideoOut();
    bool videoOutRunning() const { return m_bVideoOutRunning; }
    MovieController movieController() const { return m_controller; }

    QLineEdit* frameOffsetField() const { return m_frameOffset; }
    QSlider* slider() const { return m_slider; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Moves the movie to the frame, so that the output shows it.
    void goToFrame(int frame);
    void releaseMovie();

    std::unique_ptr<QTMovieFile> m_document;
    QTMoviePreview* m_preview;
    QSlider* m_slider = nullptr;
    QLineEdit* m_frameOffset = nullptr;
    MovieController m_controller = nullptr;
    // Idle slices for the movie, so that the output shows its frame again
    // after the VideoOut or Display menu restarted it.
    VyxMoviePump* m_pump = nullptr;
    CGrafPtr m_windowGWorld = nullptr;
    bool m_bVideoOutRunning = false;
    bool m_bVidOutInitialized = false;
    bool m_bDoInitOnFirstUpdate = false;
    TimeValue m_savedTime = -1;
    int m_lastVidOutDisplayMode = 0;
};
