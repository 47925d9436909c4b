// PelmREVuDEREviveradaz: movies to DPX sequences.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTimer>

#include "QTMovieWindow.h"
#include "vyxmovies.h"

namespace {

QString HelpText() {
    QFile file(":/PelmQTToDPXHelp.html");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("PelmREVuDEREviveradaz");
    EnterMovies();
    QTMoviePreview* preview = nullptr;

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
