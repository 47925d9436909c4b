/*
 * Builds the column of widgets that the document windows share and turns Qt signals and events
 * into calls of the virtual methods a derived window fills in. The translate button calls
 * saveDocumentAs whether or not a translation is running, so the derived class must itself tell a
 * start from a cancel. Between beginProgress and endProgress the timer calls TimerIRQ, from which
 * progress can be shown. Save panel and alert return at once; the panel's outcome arrives later
 * through its callback.
 */
#include "MyTranslatorWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

MyTranslatorWindow::MyTranslatorWindow(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget* central = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(central);
    m_tabs = new QTabWidget;
    column->addWidget(m_tabs, 1);
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setObjectName("picture");
    m_description = new QLabel;
    m_description->setObjectName("description");
    column->addWidget(m_description);
    m_progress = new QProgressBar;
    // The bar counts in thousandths. showProgress scales to the same 1000, so the two must change
    // together.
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
    connect(m_timer, &QTimer::timeout, this, [this] { TimerIRQ(); });
    connect(m_translate, &QPushButton::clicked, this, [this] { saveDocumentAs(); });
}

MyTranslatorWindow::~MyTranslatorWindow() = default;

QVBoxLayout* MyTranslatorWindow::addPictureTab(const QString& title) {
    QWidget* tab = new QWidget;
    QVBoxLayout* layout = new QVBoxLayout(tab);
    // There is one picture label, without a parent until this point. A second call would move it
    // out of the earlier tab into the new one.
    layout->addWidget(m_picture, 1);
    m_tabs->insertTab(0, tab, title);
    m_tabs->setCurrentIndex(0);
    return layout;
}

void MyTranslatorWindow::setPicture(const QImage& image) {
    // Both sides are scaled and cut to whole pixels: at the initial scale of 0.5, a 1920 x 1080
    // image is shown at 960 x 540.
    m_picture->setPixmap(image.isNull() ? QPixmap()
                                        : QPixmap::fromImage(image.scaled(int(image.width() * m_scale),
                                                                          int(image.height() * m_scale),
                                                                          Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation)));
}

void MyTranslatorWindow::beginProgress() {
    m_translate->setText("Cancel");
    m_progress->setValue(0);
    m_progress->show();
    m_progressText->show();
    m_description->hide();
    startTimerWithPeriod(250);
}

void MyTranslatorWindow::showProgress(int done, int total) {
    // For 30 of 120 frames this gives 30 * 1000 / 120 = 250, a quarter of the bar. A total of 0
    // shows an empty bar instead of dividing by zero.
    m_progress->setValue(total > 0 ? done * 1000 / total : 0);
    m_progressText->setText(QString::asprintf("%d/%d", done, total));
}

void MyTranslatorWindow::endProgress() {
    stopTimer();
    m_translate->setText("Translate...");
    m_progress->hide();
    m_progressText->hide();
    m_description->show();
}

void MyTranslatorWindow::startTimerWithPeriod(int milliseconds) { m_timer->start(milliseconds); }

void MyTranslatorWindow::stopTimer() { m_timer->stop(); }

void MyTranslatorWindow::runSavePanel(const QString& title, const QString& directory, const QString& name,
                                      QWidget* accessory, std::function<void(bool ok, const QString& path)> done) {
    QFileDialog* panel = new QFileDialog(this, title);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The accessory goes into the grid layout of Qt's own dialog, which a native panel does not
    // offer.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setWindowModality(Qt::WindowModal);
    panel->setDirectory(directory);
    panel->selectFile(name);
    if (accessory != nullptr) {
        if (QGridLayout* layout = qobject_cast<QGridLayout*>(panel->layout()))
            layout->addWidget(accessory, layout->rowCount(), 0, 1, -1);
    }
    // This runs on cancel as well, with ok false, so the callback must test ok before it uses the
    // path. For an empty list value(0) yields an empty string rather than an invalid access.
    connect(panel, &QFileDialog::finished, this, [panel, done](int result) {
        const QStringList files = panel->selectedFiles();
        done(result == QDialog::Accepted && !files.isEmpty(), files.value(0));
    });
    panel->open();
}

void MyTranslatorWindow::showAlert(const QString& title, const QString& text) {
    m_lastAlert = title + "\n" + text;
    QMessageBox* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void MyTranslatorWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            windowDidBecomeMain();
        else
            windowDidResignMain();
    }
    QMainWindow::changeEvent(event);
}

void MyTranslatorWindow::closeEvent(QCloseEvent* event) {
    // The derived window is told first, while its widgets still exist; the window is set to be
    // deleted once the close has gone through.
    windowWillClose();
    QMainWindow::closeEvent(event);
}
