// PelmREVuDEREviveradaz: movies to DPX sequences.
#include <QApplication>
#include <QFileInfo>

#include "MyTranslatorShell.h"
#include "QTMovieWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    MyTranslatorShell shell("PelmREVuDEREviveradaz", ":/PelmQTToDPXHelp.html", QSize(520, 420),
                            "Movies (*.mov);;All (*)");
    VideoOutMoviePreview previewOut(shell.videoOut());
    // A null output gives a null preview, which the windows test for, instead of a wrapper around
    // a null pointer.
    QTMoviePreview* preview = shell.videoOut() != nullptr ? &previewOut : nullptr;
    return shell.exec([preview](const QString& path) {
        QTMovieWindow* window = new QTMovieWindow(preview);
        window->setWindowTitle(QFileInfo(path).fileName());
        // Shown first, so openFile finds the window visible and starts the output itself.
        window->show();
        window->openFile(path);
        return window;
    });
}
