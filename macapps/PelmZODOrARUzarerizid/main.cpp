// PelmZODOrARUzarerizid: DPX and Cineon sequences to movies.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QMenuBar>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

#include "DPXMovieWindow.h"
#include "MyAppController.h"
#include "MyVideoOut.h"
#include "videooutput.h"
#include "vyxmovies.h"
#include "vyxmuxer.h"

namespace {

QString HelpText() {
    QFile file(":/PelmDPXToQTHelp.html");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The preferences: movie extension, suggested movie name and source name.
void ShowPreferences(MyAppController* controller, QWidget* parent) {
    QDialog* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("Preferences");
    QFormLayout* form = new QFormLayout(dialog);
    QCheckBox* extension = new QCheckBox("Give movies the extension \"mov\"");
    extension->setChecked(controller->defaultQTFileExtension());
    QObject::connect(extension, &QCheckBox::toggled, dialog,
                     [controller](bool on) { controller->defaultQTFileExtensionButton(on); });
    const char* rules[] = {"None", "Sequence name", "First frame's name", "Folder name", "Last movie name"};
    QComboBox* movieName = new QComboBox;
    QComboBox* sourceName = new QComboBox;
    for (int tag = 0; tag < 5; ++tag) {
        movieName->addItem(rules[tag], tag);
        sourceName->addItem(rules[tag], tag);
    }
    sourceName->setItemText(4, "Last source name");
    movieName->setCurrentIndex(std::max(0, movieName->findData(controller->defaultQTFileNameType())));
    sourceName->setCurrentIndex(std::max(0, sourceName->findData(controller->defaultSourceIDType())));
    QObject::connect(movieName, QOverload<int>::of(&QComboBox::activated), dialog,
                     [controller, movieName] { controller->defaultQTFileNamePopup(movieName->currentData().toInt()); });
    QObject::connect(sourceName, QOverload<int>::of(&QComboBox::activated), dialog, [controller, sourceName] {
        controller->defaultSourceIDNamePopup(sourceName->currentData().toInt());
    });
    form->addRow(extension);
    form->addRow("Movie name:", movieName);
    form->addRow("Source name:", sourceName);
    dialog->show();
}

// The device preview through the application's video-output client.
class VideoOutPreview : public DPXFramePreview {
public:
    explicit VideoOutPreview(MyVideoOut* out) : m_out(out) {}
    OSErr StartVideoOutForFrame(const void* data, ImageDescriptionHandle desc, uint32_t format, Fixed fps,
                                int mode) override {
        return m_out->StartVideoOutForFrame(data, desc, format, fps, mode);
    }
    int displayMode() const override { return m_out->displayMode(); }
    void StopVideoOut() override { m_out->StopVideoOut(); }

private:
    MyVideoOut* m_out;
};

// A menu filled from the client's entries each time it opens.
void ServeMenu(QMenu* menu, std::function<std::vector<MyMenuEntry>()> entries, std::function<void(int)> choose) {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, entries, choose] {
        menu->clear();
        for (const MyMenuEntry& e : entries()) {
            QAction* item = menu->addAction(QString::fromStdString(e.title), [choose, tag = e.tag] { choose(tag); });
            item->setEnabled(e.enabled);
            item->setCheckable(true);
            item->setChecked(e.checked);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("PelmZODOrARUzarerizid");
    EnterMovies();
    MyAppController controller;
    VyxRegisterMuxer(uint16_t(0));
    QLW::VO::Brisa::RegisterVideoOutput();
    MyVideoOut videoOut(VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV"));
    VideoOutPreview previewOut(&videoOut);
    DPXFramePreview* preview = videoOut.instance() != 0 ? &previewOut : nullptr;

    QString screenshot;
    QStringList files;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--screenshot" && i + 1 < args.size())
            screenshot = args[++i];
        else
            files << args[i];
    }

    QMainWindow* front = nullptr;
    auto open = [&](const QString& path) {
        DPXMovieWindow* window = new DPXMovieWindow(&controller, preview);
        window->openFile(path);
        window->setWindowTitle(QFileInfo(path).fileName());
        window->show();
        front = window;
    };
    QMenuBar* menus = new QMenuBar;
    QMenu* fileMenu = menus->addMenu("File");
    fileMenu->addAction("Open...", [&] {
        const QString path = QFileDialog::getOpenFileName(nullptr, "Open", QString(), "DPX and Cineon (*.dpx *.cin);;All (*)");
        if (!path.isEmpty())
            open(path);
    });
    fileMenu->addAction("Preferences...", [&] { ShowPreferences(&controller, front); });
    fileMenu->addAction("Quit", &app, &QApplication::quit);
    if (preview != nullptr) {
        ServeMenu(menus->addMenu("VideoOut"), [&] { return videoOut.videoOutMenu(); },
                  [&](int tag) { videoOut.changeVideoOut(tag); });
        ServeMenu(menus->addMenu("Display"), [&] { return videoOut.displayModeMenu(); },
                  [&](int tag) { videoOut.changeDisplayMode(tag); });
    }
    QMenu* helpMenu = menus->addMenu("Help");
    helpMenu->addAction("PelmZODOrARUzarerizid Help", [&] {
        QTextBrowser* help = new QTextBrowser;
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->setHtml(HelpText());
        help->resize(520, 480);
        help->show();
    });

    for (const QString& path : files)
        open(path);
    if (front == nullptr) {
        // No untitled document: an empty frame window holds the menus.
        QMainWindow* shell = new QMainWindow;
        shell->setAttribute(Qt::WA_DeleteOnClose);
        shell->setWindowTitle("PelmZODOrARUzarerizid");
        shell->resize(360, 80);
        shell->show();
        front = shell;
    }
    front->setMenuBar(menus);

    if (!screenshot.isEmpty()) {
        QTimer::singleShot(500, [&] {
            front->grab().save(screenshot);
            app.quit();
        });
    }
    QObject::connect(&app, &QApplication::aboutToQuit, [&] { controller.applicationWillTerminate(); });
    return app.exec();
}
