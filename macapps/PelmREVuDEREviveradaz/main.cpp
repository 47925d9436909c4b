// PelmREVuDEREviveradaz: movies to DPX sequences.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

#include "MyVideoOut.h"
#include "QTMovieWindow.h"
#include "videooutput.h"
#include "vyxmovies.h"
#include "vyxmuxer.h"

namespace {

QString HelpText() {
    QFile file(":/PelmQTToDPXHelp.html");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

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
    app.setApplicationName("PelmREVuDEREviveradaz");
    EnterMovies();
    VyxRegisterMuxer(uint16_t(0));
    QLW::VO::Brisa::RegisterVideoOutput();
    MyVideoOut videoOut(VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV"));
    VideoOutMoviePreview previewOut(&videoOut);
    QTMoviePreview* preview = videoOut.instance() != 0 ? &previewOut : nullptr;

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
        QTMovieWindow* window = new QTMovieWindow(preview);
        window->setWindowTitle(QFileInfo(path).fileName());
        window->show();
        window->openFile(path);
        front = window;
    };
    QMenuBar* menus = new QMenuBar;
    QMenu* fileMenu = menus->addMenu("File");
    fileMenu->addAction("Open...", [&] {
        const QString path = QFileDialog::getOpenFileName(nullptr, "Open", QString(), "Movies (*.mov);;All (*)");
        if (!path.isEmpty())
            open(path);
    });
    fileMenu->addAction("Quit", &app, &QApplication::quit);
    if (preview != nullptr) {
        ServeMenu(menus->addMenu("VideoOut"), [&] { return videoOut.videoOutMenu(); },
                  [&](int tag) { videoOut.changeVideoOut(tag); });
        ServeMenu(menus->addMenu("Display"), [&] { return videoOut.displayModeMenu(); },
                  [&](int tag) { videoOut.changeDisplayMode(tag); });
    }
    QMenu* helpMenu = menus->addMenu("Help");
    helpMenu->addAction("PelmREVuDEREviveradaz Help", [&] {
        QTextBrowser* help = new QTextBrowser;
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->setHtml(HelpText());
        help->resize(520, 420);
        help->show();
    });

    for (const QString& path : files)
        open(path);
    if (front == nullptr) {
        // No untitled document: an empty frame window holds the menus.
        QMainWindow* shell = new QMainWindow;
        shell->setAttribute(Qt::WA_DeleteOnClose);
        shell->setWindowTitle("PelmREVuDEREviveradaz");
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
    return app.exec();
}
