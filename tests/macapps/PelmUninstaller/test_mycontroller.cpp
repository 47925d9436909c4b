// The uninstaller's window: the three screens, the grouped list, and the
// removal through the remover (run here without pkexec, below a test root)
// with the user's own files removed as the user.
#include "MyController.h"

#include "vyxplatform.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "uninstaller_test";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }
    std::unique_ptr<QApplication> app;
};
const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new Environment);
    return true;
}();

QStringList gLog;
void Catch(QtMsgType, const QMessageLogContext&, const QString& message) { gLog << message; }

void MakeFile(const std::string& path) {
    ASSERT_TRUE(vyxplatform::MakeFolders(path.substr(0, path.find_last_of('/'))));
    std::ofstream(path) << "x";
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

class MyControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fsRoot = vyxtest::MakeTempFolder("fs");
        roots.fsRoot = fsRoot;
        roots.sharedRoot = vyxplatform::SharedRoot();
        roots.libDir = PELM_SUITE_LIBDIR;
        roots.home = vyxtest::MakeTempFolder("home");
        shared = fsRoot + roots.sharedRoot;
        gLog.clear();
        previous = qInstallMessageHandler(Catch);
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    MyController& open() {
        window = std::make_unique<MyController>(roots);
        window->setRemoverCommand({QString::fromStdString(StageRemover(fsRoot + PELM_PREFIX)), "--root",
                                   QString::fromStdString(fsRoot)});
        return *window;
    }
    // A copy of the remover in the installation at that prefix (a remover
    // works on the installation it runs from).
    static std::string StageRemover(const std::string& prefix) {
        const std::string path = pelm::RemoverOf(prefix);
        EXPECT_TRUE(vyxplatform::MakeFolders(path.substr(0, path.rfind('/'))));
        std::ifstream in(PELM_REMOVER, std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
        EXPECT_EQ(chmod(path.c_str(), 0755), 0);
        return path;
    }
    // Runs the removal and waits until it is over.
    void uninstall() {
        QSignalSpy done(window.get(), &MyController::uninstallFinished);
        window->uninstall2();
        ASSERT_TRUE(done.count() == 1 || done.wait(30000));
    }
    QString list() const { return window->findChild<QTextEdit*>("textView2")->toPlainText(); }
    QString screen3() const { return window->findChild<QTextBrowser*>("textView3")->toPlainText(); }

    std::string fsRoot, shared;
    pelm::Roots roots;
    std::unique_ptr<MyController> window;
    QtMessageHandler previous = nullptr;
};

TEST_F(MyControllerTest, NothingInstalled) {
    open();
    EXPECT_EQ(window->currentScreen(), 0);
    EXPECT_TRUE(window->findChild<QTextBrowser*>("textView1")->toPlainText().contains("Continue"));
    window->continue1();
    EXPECT_EQ(list(), "No Pelm files found");
    // Straight to screen 3: no remover is needed (one that cannot start would keep screen 2).
    window->setRemoverCommand({"/nonexistent/pkexec"});
    uninstall();
    EXPECT_EQ(window->currentScreen(), 2);
    EXPECT_TRUE(window->failures().isEmpty());
}

TEST_F(MyControllerTest, ListIsGroupedByFolder) {
    MakeFile(shared + "/QuickTime/libVidora.so");
    MakeFile(shared + "/QuickTime/libVelko.so");
    MakeFile(shared + "/Applications/Dialvo/dialvo");
    open().continue1();
    const QString qt = QString::fromStdString(shared + "/QuickTime");
    const QString apps = QString::fromStdString(shared + "/Applications");
    EXPECT_EQ(list(), apps + "\n   Dialvo\n\n" + qt + "\n   libVidora.so\n   libVelko.so\n");

    // Folder lines in black, entries in dark blue.
    const QTextDocument* doc = window->findChild<QTextEdit*>("textView2")->document();
    int folders = 0, entries = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty()) continue;
        const QColor colour = block.begin().fragment().charFormat().foreground().color();
        if (block.text().startsWith("   ")) {
            ++entries;
            EXPECT_EQ(colour.red(), 0);
            EXPECT_EQ(colour.green(), 0);
            EXPECT_NEAR(colour.blueF(), 0.3, 0.01) << block.text().toStdString();
        } else {
            ++folders;
            EXPECT_EQ(colour, QColor(Qt::black)) << block.text().toStdString();
        }
    }
    EXPECT_EQ(folders, 2);
    EXPECT_EQ(entries, 3);
    EXPECT_TRUE(window->findChild<QTextEdit*>("textView2")->isReadOnly());
}

TEST_F(MyControllerTest, Navigation) {
    open();
    window->continue1();
    EXPECT_EQ(window->currentScreen(), 1);
    window->backButton2();
    EXPECT_EQ(window->currentScreen(), 0);
    window->continue1();
    uninstall();
    EXPECT_EQ(window->currentScreen(), 2);
    window->backButton3();
    EXPECT_EQ(window->currentScreen(), 1);
}

TEST_F(MyControllerTest, UninstallRemovesSystemAndOwnFiles) {
    MakeFile(shared + "/QuickTime/libGribo.so");
    MakeFile(shared + "/QuickTime/OtherMaker.so");
    MakeFile(shared + "/Application Support/Vyx/Firmware/a.bit");
    MakeFile(fsRoot + PELM_SUITE_LIBDIR + "/libCFHDDecoder.so");
    MakeFile(roots.home + "/.config/Vyx/Dialvo.conf");
    MakeFile(roots.home + "/.local/share/Vyx/Simulator/agent.log");
    MakeFile(roots.home + "/.config/other.conf");
    open().continue1();
    uninstall();
    EXPECT_EQ(window->currentScreen(), 2);
    EXPECT_TRUE(window->failures().isEmpty()) << window->failures().join("\n").toStdString();
    EXPECT_FALSE(Exists(shared + "/QuickTime/libGribo.so"));
    EXPECT_FALSE(Exists(shared + "/Application Support/Vyx"));
    EXPECT_FALSE(Exists(fsRoot + PELM_SUITE_LIBDIR));
    EXPECT_FALSE(Exists(roots.home + "/.config/Vyx"));
    EXPECT_FALSE(Exists(roots.home + "/.local/share/Vyx"));
    EXPECT_TRUE(Exists(shared + "/QuickTime/OtherMaker.so"));
    EXPECT_TRUE(Exists(roots.home + "/.config/other.conf"));
    EXPECT_TRUE(screen3().contains("The Vyx Pelm software has been removed.")) << screen3().toStdString();
    // No device driver is installed here: nothing asks for a restart.
    EXPECT_FALSE(screen3().contains("Restart")) << screen3().toStdString();
    // The lists are not rescanned.
    window->backButton3();
    EXPECT_TRUE(list().contains("libGribo.so"));
}

// The list is what goes: rows marked kept stay, every other row is removed.
TEST_F(MyControllerTest, ListedOnlyRowsAreMarkedKept) {
    const std::string easy =
        shared + "/Application Support/Final Cut Pro System Support/Custom Settings/Vyx Generic Easy Setups";
    const std::string files[] = {shared + "/Receipts/com.vyx.pkg.fcp.pkg", shared + "/Receipts/com.vyx.pkg.lumaro.pkg",
                                 easy + "/1080/Vyx 1080i.easysetup", shared + "/QuickTime/libVelko.so"};
    for (const std::string& f : files) MakeFile(f);
    open().continue1();
    const QString shown = list();
    EXPECT_TRUE(shown.contains("   com.vyx.pkg.fcp.pkg  (kept)\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("   com.vyx.pkg.lumaro.pkg\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("   Vyx 1080i.easysetup\n")) << shown.toStdString();
    // With the Easy Setups folder twice: as a match in Custom Settings and as itself.
    ASSERT_EQ(window->displayList().size(), 6);
    uninstall();
    ASSERT_TRUE(window->failures().isEmpty()) << window->failures().join("\n").toStdString();
    window->backButton3();
    for (const QString& path : window->displayList()) {
        const QString name = path.mid(path.lastIndexOf('/') + 1);
        const bool kept = list().contains("   " + name + "  (kept)\n");
        EXPECT_EQ(Exists(path.toStdString()), kept) << path.toStdString();
    }
}

// The window lists what the remover run by pkexec finds, which is never
// steered by the environment's shared root.
TEST_F(MyControllerTest, ListIsTheScanOfThePrivilegedRemover) {
    MakeFile(vyxplatform::SharedRoot() + "/QuickTime/libVidora.so");
    // The window and the remover of one installation.
    const std::string prefix = vyxtest::MakeTempFolder("prefix");
    const std::string own = StageRemover(prefix);
    pelm::Roots system = pelm::SystemRoots(prefix);
    system.home = MyController::SystemRoots().home;
    window = std::make_unique<MyController>(system);
    QStringList entries;
    for (size_t i = 0; i < window->removalList().size(); ++i)
        if (window->removalList()[i].anchor != system.home)
            entries << QString::fromStdString(window->removalList()[i].path());
    EXPECT_TRUE(entries.contains(QString::fromStdString(own))) << "the installation's own remover";
    for (const QString& path : window->displayList())
        EXPECT_FALSE(path.startsWith(QString::fromStdString(vyxplatform::SharedRoot()))) << path.toStdString();
    QProcess remover;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PKEXEC_UID", "1000");
    remover.setProcessEnvironment(env);
    remover.start(QString::fromStdString(own), {"--dry-run"});
    ASSERT_TRUE(remover.waitForFinished(60000));
    QStringList listed;
    for (const QByteArray& line : remover.readAllStandardOutput().split('\n'))
        if (line.startsWith("would remove\t")) listed << QString::fromUtf8(pelm::DecodeField(line.mid(13).toStdString()));
    // The remover reports every item below an entry; the entries themselves are among them.
    for (const QString& path : entries) EXPECT_TRUE(listed.contains(path)) << path.toStdString();
    for (const QString& path : listed) {
        bool under = false;
        for (const QString& entry : entries) under |= path == entry || path.startsWith(entry + "/");
        EXPECT_TRUE(under) << path.toStdString();
    }
}

// Names holding the remover's separators and invalid UTF-8 are removed and
// reported as themselves: none can make up a failure.
TEST_F(MyControllerTest, FileNamesCannotForgeTheRemoversReport) {
    const std::string qt = shared + "/QuickTime/";
    const std::string names[] = {"libGribo\nfailed\t/etc/passwd\tspoofed", "libVelko\tfailed\tx\ty",
                                 "libFelsk\xff\xfe\\x0a", "libVidora\r\nfailed\t/a\tb\n"};
    for (const std::string& name : names) MakeFile(qt + name);
    open().continue1();
    uninstall();
    EXPECT_EQ(window->currentScreen(), 2);
    EXPECT_TRUE(window->failures().isEmpty()) << window->failures().join("|").toStdString();
    for (const std::string& name : names) EXPECT_FALSE(Exists(qt + name)) << name;

    // A real failure names the file as it is, tab, line end and bad bytes included.
    MakeFile(qt + "libGribo.so");
    open().continue1();
    window->setRemoverCommand({"sh", "-c", "printf 'failed\\t/q/lib\\\\x0aGribo\\\\x09\\\\xff\\tBusy\\n'; exit 1"});
    uninstall();
    EXPECT_EQ(window->failures(), QStringList{QString::fromUtf8("/q/lib\nGribo\t\xff: Busy")});
}

TEST_F(MyControllerTest, RefusedOrUnstartableRemoverRemovesNothing) {
    MakeFile(shared + "/QuickTime/libGribo.so");
    MakeFile(roots.home + "/.config/Vyx/Dialvo.conf");
    const struct {
        QStringList command;
        const char* logged;
    } cases[] = {
        {{"sh", "-c", "exit 126"}, "Authorization failed myStatus = 7e"},
        {{"sh", "-c", "exit 127"}, "Authorization failed myStatus = 7f"},
        {{"/nonexistent/pkexec"}, "Authorization cannot be created"},
    };
    for (const auto& c : cases) {
        gLog.clear();
        open().continue1();
        window->setRemoverCommand(c.command);
        uninstall();
        EXPECT_EQ(window->currentScreen(), 1) << c.logged;
        EXPECT_TRUE(gLog.join("\n").contains(c.logged)) << gLog.join("\n").toStdString();
        EXPECT_TRUE(Exists(shared + "/QuickTime/libGribo.so"));
        EXPECT_TRUE(Exists(roots.home + "/.config/Vyx/Dialvo.conf"));
    }
}

TEST_F(MyControllerTest, ScreenThreeShowsFailures) {
    MakeFile(shared + "/QuickTime/libGribo.so");
    open().continue1();
    window->setRemoverCommand(
        {"sh", "-c", "printf 'removed\\t/a/b\\nfailed\\t/var/lib/vyx/QuickTime/libGribo.so\\tBusy <now>\\n'; exit 1"});
    uninstall();
    EXPECT_EQ(window->currentScreen(), 2);
    EXPECT_EQ(window->failures(), QStringList{"/var/lib/vyx/QuickTime/libGribo.so: Busy <now>"});
    EXPECT_TRUE(screen3().contains("/var/lib/vyx/QuickTime/libGribo.so: Busy <now>")) << screen3().toStdString();
    EXPECT_TRUE(gLog.join("\n").contains("Failed to remove file"));

    // A remover that fails without saying what: its status is shown.
    open().continue1();
    window->setRemoverCommand({"sh", "-c", "exit 3"});
    uninstall();
    EXPECT_EQ(window->currentScreen(), 2);
    EXPECT_EQ(window->failures().size(), 1);
    EXPECT_TRUE(screen3().contains("status 3"));
}

// The last screen says "removed" only of what went: a remover that left the
// files in place (here one that does nothing) has them named as still there.
TEST_F(MyControllerTest, WhatIsStillThereIsNamedNotCalledRemoved) {
    MakeFile(shared + "/QuickTime/libGribo.so");
    MakeFile(roots.home + "/.config/Vyx/Dialvo.conf");
    open().setRemoverCommand({"true"});
    window->continue1();
    uninstall();
    EXPECT_EQ(window->currentScreen(), 2);
    EXPECT_FALSE(screen3().contains("has been removed")) << screen3().toStdString();
    EXPECT_TRUE(screen3().contains("Not all of the Vyx Pelm software was removed.")) << screen3().toStdString();
    EXPECT_TRUE(screen3().contains(QString::fromStdString(shared + "/QuickTime/libGribo.so")))
        << screen3().toStdString();
    EXPECT_FALSE(Exists(roots.home + "/.config/Vyx"));  // the user's own went, as the user
}

// An uninstaller that is not an installation's has no remover of its own:
// it says so and leaves the system's files.
TEST_F(MyControllerTest, OutsideAnInstallationTheSystemFilesStayInWords) {
    EXPECT_TRUE(MyController::DefaultRemoverCommand().isEmpty());  // the test runs from the build tree
    MakeFile(shared + "/QuickTime/libGribo.so");
    open().setRemoverCommand(MyController::DefaultRemoverCommand());
    window->continue1();
    uninstall();
    EXPECT_TRUE(Exists(shared + "/QuickTime/libGribo.so"));
    ASSERT_EQ(window->failures().size(), 1);
    EXPECT_TRUE(window->failures()[0].contains("does not run from an installation")) << window->failures()[0].toStdString();
    EXPECT_FALSE(screen3().contains("has been removed")) << screen3().toStdString();
}

// The user's own data the removal takes is named in the list entry by entry.
TEST_F(MyControllerTest, TheUsersOwnDataIsListedEntryByEntry) {
    MakeFile(roots.home + "/.local/share/Vyx/Presets/Studio A.preset");
    MakeFile(roots.home + "/.local/share/Vyx/Bins/Day 1.bin");
    open();
    const QString text = list();
    for (const char* row : {"Presets", "Bins"})
        EXPECT_TRUE(text.contains(QString("   ") + row + "\n")) << row << "\n" << text.toStdString();
    EXPECT_TRUE(window->displayList().contains(QString::fromStdString(roots.home + "/.local/share/Vyx/Presets")));
}

}  // namespace
