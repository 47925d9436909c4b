/*
 * Prepares the process first and the menus second: the constructor enters the movie toolbox and
 * makes the registration calls before it creates the client, whose own constructor already
 * searches for its component. Extra File items are merely stored, so they must be added before
 * exec, which reads them once while it builds the menu. exec then opens the named files, hangs the
 * single menu bar on the window opened last, and stays in the event loop until the application
 * quits. The front window is held by a guarded pointer, which turns null when that window is
 * destroyed.
 */
#include "MyTranslatorShell.h"

#include <QDir>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTimer>

#include "videooutput.h"
#include "vyxmovies.h"
#include "vyxmuxer.h"

MyTranslatorShell::MyTranslatorShell(const QString& name, const QString& helpResource, QSize helpSize,
                                     const QString& openFilter)
    : m_name(name), m_helpResource(helpResource), m_helpSize(helpSize), m_openFilter(openFilter) {
    QApplication::setApplicationName(name);
    EnterMovies();
    VyxRegisterMuxer(uint16_t(0));
    QLW::VO::Brisa::RegisterVideoOutput();
    m_videoOut.reset(new MyVideoOut(VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV")));
}

MyTranslatorShell::~MyTranslatorShell() = default;

MyVideoOut* MyTranslatorShell::videoOut() const {
    // A client whose component did not open is still held by the shell but is reported as null
    // here, so exec leaves out its two menus.
    return m_videoOut && m_videoOut->instance() != 0 ? m_videoOut.get() : nullptr;
}

void MyTranslatorShell::addFileMenuItem(const QString& title, std::function<void()> action) {
    m_fileItems.emplace_back(title, std::move(action));
}

void MyTranslatorShell::serveMenu(QMenu* menu, std::function<std::vector<MyMenuEntry>()> entries,
                                  std::function<void(int)> choose) {
    // The callbacks are copied into the connection and so outlive this call. With the menu as
    // context object, the connection ends when the menu is destroyed.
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

int MyTranslatorShell::exec(std::function<QMainWindow*(const QString& path)> open) {
    QString screenshot;
    QStringList files;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        // A trailing --screenshot with nothing after it fails this test and is taken as a file
        // name.
        if (args[i] == "--screenshot" && i + 1 < args.size())
            screenshot = args[++i];
        else
            files << args[i];
    }

    QMenuBar* menus = new QMenuBar;
    QMenu* fileMenu = menus->addMenu("File");
    fileMenu->addAction("Open...", [this, open] {
        const QString path = QFileDialog::getOpenFileName(nullptr, "Open", QDir::homePath(), m_openFilter);
        if (!path.isEmpty())
            m_front = open(path);
    });
    for (const auto& item : m_fileItems)
        fileMenu->addAction(item.first, item.second);
    fileMenu->addAction("Quit", qApp, &QApplication::quit);
    if (MyVideoOut* out = videoOut()) {
        serveMenu(menus->addMenu("VideoOut"), [out] { return out->videoOutMenu(); },
                  [out](int tag) { out->changeVideoOut(tag); });
        serveMenu(menus->addMenu("Display"), [out] { return out->displayModeMenu(); },
                  [out](int tag) { out->changeDisplayMode(tag); });
    }
    QMenu* helpMenu = menus->addMenu("Help");
    helpMenu->addAction(m_name + " Help", [this] {
        QFile file(m_helpResource);
        QTextBrowser* help = new QTextBrowser;
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->setHtml(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
        help->resize(m_helpSize);
        help->show();
    });

    for (const QString& path : files)
        m_front = open(path);
    if (m_front == nullptr) {
        // No untitled document: an empty frame window holds the menus.
        QMainWindow* shell = new QMainWindow;
        shell->setAttribute(Qt::WA_DeleteOnClose);
        shell->setWindowTitle(m_name);
        shell->resize(360, 80);
        shell->show();
        m_front = shell;
    }
    // The bar was created without a parent; from here the window owns it and destroys it with
    // itself.
    m_front->setMenuBar(menus);

    if (!screenshot.isEmpty()) {
        // The shot waits until the event loop has run for half a second. The window may have
        // closed by then, so the pointer is tested again, and the application quits either way.
        QTimer::singleShot(500, qApp, [this, screenshot] {
            if (m_front)
                m_front->grab().save(screenshot);
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
