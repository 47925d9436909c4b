// The application around the translators' document windows: the movie
// toolbox, the video-output client on the device's muxer with the
// "VideoOut" and "Display" menus it serves, the File and Help menus, the
// files named on the command line (no untitled document: a bare window
// holds the menus when none is), and --screenshot <file.png>, which saves
// the front window once it is shown and quits.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "MyVideoOut.h"

class QMenu;

class MyTranslatorShell {
public:
    // Names the application, enters the movie toolbox and opens the client.
    MyTranslatorShell(const QString& name, const QString& helpResource, QSize helpSize, const QString& openFilter);
    ~MyTranslatorShell();
    MyTranslatorShell(const MyTranslatorShell&) = delete;
    MyTranslatorShell& operator=(const MyTranslatorShell&) = delete;

    // The client; null when the video output could not be opened.
    MyVideoOut* videoOut() const;
    // An item of the File menu between "Open..." and "Quit".
    void addFileMenuItem(const QString& title, std::function<void()> action);
    // The window in front: the last one opened (null once it closed).
    QMainWindow* front() const { return m_front; }

    // Opens each file named on the command line with open (which shows
    // its window), builds the menus and runs the application.
    int exec(std::function<QMainWindow*(const QString& path)> open);

    // A menu filled from the client's entries each time it opens.
    static void serveMenu(QMenu* menu, std::function<std::vector<MyMenuEntry>()> entries,
                          std::function<void(int)> choose);

private:
    QString m_name;
    QString m_helpResource;
    QSize m_helpSize;
    QString m_openFilter;
    std::unique_ptr<MyVideoOut> m_videoOut;
    std::vector<std::pair<QString, std::function<void()>>> m_fileItems;
    QPointer<QMainWindow> m_front;
};
