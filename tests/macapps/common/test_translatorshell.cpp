// The translators' application shell: its menus around the front window
// (a bare window when no file was named), the tool's own File items, and the
// VideoOut and Display menus served by the client over the simulated
// device's muxer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "MyTranslatorShell.h"

namespace {

// Runs the translator shell once with no file to open and checks its menus from inside the event
// loop. A zero-delay timer inspects the front window, triggers some items and copies what it finds
// into local variables, which the test compares after exec() has returned. Titles() skips
// separators, so the expected lists hold visible entries only, and MenuTitled() returns null when
// there is no such menu.
QStringList Titles(const QList<QAction*>& actions) {
    QStringList titles;
    for (QAction* a : actions)
        if (!a->isSeparator())
            titles << a->text();
    return titles;
}

QMenu* MenuTitled(QMainWindow* window, const QString& title) {
    for (QAction* a : window->menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

TEST(TranslatorShell, MenusAroundTheBareWindowAndTheOutputsMenus) {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    MyTranslatorShell shell("PelmShellTest", ":/none.html", QSize(300, 200), "All (*)");
    ASSERT_NE(shell.videoOut(), nullptr) << "the client opens on the simulated device";
    int preferences = 0;
    shell.addFileMenuItem("Preferences...", [&] { ++preferences; });

    QStringList menus, fileItems, outputs, modes;
    QString title;
    int selectedAfterOff = -1;
    // Queued before exec(), this runs once the loop is turning and the shell has put up its
    // window. The captured locals outlive the callback.
    QTimer::singleShot(0, &app, [&] {
        QMainWindow* front = shell.front();
        if (front != nullptr) {
            title = front->windowTitle();
            menus = Titles(front->menuBar()->actions());
            if (QMenu* file = MenuTitled(front, "File")) {
                fileItems = Titles(file->actions());
                // Index 1 is taken from the raw action list, where separators count, unlike in
                // Titles().
                file->actions().value(1)->trigger();
            }
            if (QMenu* out = MenuTitled(front, "VideoOut")) {
                // The menu is never popped up here, so the signal that has it filled is sent by
                // hand.
                emit out->aboutToShow();
                outputs = Titles(out->actions());
                out->actions().value(0)->trigger();  // "Off"
                selectedAfterOff = shell.videoOut()->videoOutSelect();
            }
            if (QMenu* display = MenuTitled(front, "Display")) {
                emit display->aboutToShow();
                modes = Titles(display->actions());
            }
        }
        // Placed outside the null check so that exec() returns even when there is no front window.
        QApplication::quit();
    });
    EXPECT_EQ(shell.exec([](const QString&) -> QMainWindow* { return nullptr; }), 0);

    EXPECT_EQ(title, "PelmShellTest");
    EXPECT_EQ(menus, QStringList({"File", "VideoOut", "Display", "Help"}));
    EXPECT_EQ(fileItems, QStringList({"Open...", "Preferences...", "Quit"}));
    EXPECT_EQ(preferences, 1);
    EXPECT_EQ(outputs, QStringList({"Off", "Vyx Video Output"}));
    EXPECT_EQ(selectedAfterOff, 0);
    EXPECT_EQ(modes.size(), shell.videoOut()->numDisplayModes());
    EXPECT_FALSE(modes.isEmpty());
}

}  // namespace
