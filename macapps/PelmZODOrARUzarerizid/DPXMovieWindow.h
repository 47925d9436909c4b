// The document window of one opened sequence: the frame picture and slider
// with in and out points, the options, the translate button with its
// progress, and the frame handed to the device preview.
#pragma once

#include <QImage>
#include <memory>

#include "DPXMovieFile.h"
#include "MyTranslatorWindow.h"

class QComboBox;
class QLineEdit;
class QSlider;

// The device output the window shows its frame on (the video-output client).
class DPXFramePreview {
public:
    virtual ~DPXFramePreview() = default;
    virtual OSErr StartVideoOutForFrame(const void* data, ImageDescriptionHandle desc, uint32_t format, Fixed fps,
                                        int mode) = 0;
    virtual int displayMode() const = 0;
    virtual void StopVideoOut() = 0;
};

class MyVideoOut;

// The preview through the application's video-output client.
class VideoOutFramePreview : public DPXFramePreview {
public:
    explicit VideoOutFramePreview(MyVideoOut* out) : m_out(out) {}
    OSErr StartVideoOutForFrame(const void* data, ImageDescriptionHandle desc, uint32_t format, Fixed fps,
                                int mode) override;
    int displayMode() const override;
    void StopVideoOut() override;

private:
    MyVideoOut* m_out;
};

class DPXMovieWindow : public MyTranslatorWindow {
    Q_OBJECT
public:
    DPXMovieWindow(MyAppController* controller, DPXFramePreview* preview, QWidget* parent = nullptr);
    ~DPXMovieWindow() override;

    // Opens the sequence of the file (windowControllerDidLoadNib).
    bool openFile(const QString& path);
    DPXMovieFile& document() { return *m_document; }

    void saveDocumentAs() override;
    // The save panel's end, also the way tests start a translation.
    void savePanelDidEnd(bool ok, const QString& path, int saveOptionTag);
    void TimerIRQ() override;

    void doSlider(int position);
    void markIn();
    void markOut();
    void gotoIn();
    void gotoOut();
    void setDescriptionText();

    int startVideoOut();
    void stopVideoOut();
    // The preview starts when the window becomes main and stops when it
    // resigns main or closes.
    void windowDidBecomeMain() override;
    void windowDidResignMain() override;
    void windowWillClose() override;

    QSlider* slider() const { return m_slider; }
    QComboBox* frameRatePopup() const { return m_frameRate; }
    QComboBox* codecPopup() const { return m_codec; }
    QComboBox* colorRangePopup() const { return m_colorRange; }
    QLineEdit* sourceIDField() const { return m_sourceID; }

private:
    void setFile();

    std::unique_ptr<DPXMovieFile> m_document;
    MyAppController* m_controller;
    DPXFramePreview* m_preview;
    QImage m_image;
    QSlider* m_slider = nullptr;
    QComboBox* m_frameRate = nullptr;
    QComboBox* m_codec = nullptr;
    QComboBox* m_colorRange = nullptr;
    QLineEdit* m_sourceID = nullptr;
    int m_lastVidOutDisplayMode = 0;
    ImageDescriptionHandle m_hDesc = nullptr;
    Handle m_hFrameBuffer = nullptr;
};
