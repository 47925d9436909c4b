// What the two translators' document windows share: the column of tabs
// (each tool fills them), description, progress bar and text and the
// translate button; the progress timer; the picture of the current frame;
// the save panel and alert sheets, both window-modal; and the window
// notifications becoming main, resigning main and closing.
#pragma once

#include <QMainWindow>
#include <functional>

class QFileDialog;
class QImage;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;

class MyTranslatorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MyTranslatorWindow(QWidget* parent = nullptr);
    ~MyTranslatorWindow() override;

    // The translate button: the save panel, or a cancel while translating.
    virtual void saveDocumentAs() = 0;
    // One tick of the progress timer.
    virtual void TimerIRQ() = 0;

    virtual void windowDidBecomeMain() {}
    virtual void windowDidResignMain() {}
    virtual void windowWillClose() {}

    QLabel* picture() const { return m_picture; }
    QLabel* description() const { return m_description; }
    QPushButton* translateButton() const { return m_translate; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* progressText() const { return m_progressText; }
    // The last alert or sheet shown (title and text), for tests.
    QString lastAlert() const { return m_lastAlert; }

protected:
    QTabWidget* tabs() const { return m_tabs; }
    // A new first tab holding the picture; the tool adds its controls below.
    QVBoxLayout* addPictureTab(const QString& title);

    // The picture shown at the window's scale (none for a null image).
    void setPicture(const QImage& image);
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }

    // A translation began: "Cancel", the progress at 0 in place of the
    // description, the timer every quarter second.
    void beginProgress();
    // done of total, as the bar and the text "done/total".
    void showProgress(int done, int total);
    // It ended: the timer stopped, "Translate...", the description back.
    void endProgress();
    void startTimerWithPeriod(int milliseconds);
    void stopTimer();

    // The save panel as a sheet, with an accessory view below it when given;
    // done is called with the outcome and the chosen path.
    void runSavePanel(const QString& title, const QString& directory, const QString& name, QWidget* accessory,
                      std::function<void(bool ok, const QString& path)> done);
    void showAlert(const QString& title, const QString& text);

    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTabWidget* m_tabs = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_translate = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QTimer* m_timer = nullptr;
    double m_scale = 0.5;
    QString m_lastAlert;
};
