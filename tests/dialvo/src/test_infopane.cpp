// The Info pane on simulated devices: the device lines against the
// simulator's devices, the installed pieces of a private installation tree
// made here (property lists by python3's plistlib, an executable with its
// list added by objcopy, dates as date(1) prints them), the reading every
// eighth tick, changes from other processes and the scroll position.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "infopane.h"
#include "panetestutil.h"
#include "panewindowtest.h"
#include "pnptestutil.h"
#include "simtesthooks.h"
#include "vyxpersistence.h"
#include "vyxplatform.h"
#include "vyxtestenv.h"
#include "zkr4card.h"

using panetest::PaneWindow;

namespace {

const QString kRed = "red", kGrey = "grey", kNormal = "normal";

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A modification time as date(1) shows it in the report's form.
QString DateOf(long long seconds) {
    return QString::fromStdString(Output("date -d @" + std::to_string(seconds) + " '+%m/%d/%Y %-H:%M'"));
}

void SetModified(const std::string& path, long long seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A private installation below the shared root.
struct Installation {
    const std::string root = vyxplatform::SharedRoot();

    std::string Folder(const std::string& below) {
        const std::string path = root + below;
        EXPECT_TRUE(vyxplatform::MakeFolders(path)) << path;
        return path;
    }
    // A bundle folder, with an information list when a python dict is given.
    void Bundle(const std::string& path, const std::string& pythonDict = "") {
        Folder(path + "/Contents");
        if (pythonDict.empty())
            return;
        const std::string script = "import plistlib,sys\nwith open(sys.argv[1],'wb') as f: plistlib.dump(" +
                                   pythonDict + ", f, fmt=plistlib.FMT_XML)\n";
        EXPECT_EQ(std::system(("python3 -c " + Quote(script) + " " + Quote(root + path + "/Contents/Info.plist"))
                                  .c_str()),
                  0);
    }
    void File(const std::string& path, long long modified, const std::string& text = "x") {
        Folder(path.substr(0, path.rfind('/')));
        std::ofstream(root + path) << text;
        SetModified(root + path, modified);
    }
    // An executable whose section "__info_plist" holds a list with the version.
    void Executable(const std::string& path, const std::string& version) {
        Folder(path.substr(0, path.rfind('/')));
        const std::string list = vyxtest::MakeTempFolder("exe") + "/info.plist";
        const std::string script =
            "import plistlib,sys\nplistlib.dump({'CFBundleShortVersionString': sys.argv[2]}, open(sys.argv[1],'wb'))\n";
        ASSERT_EQ(std::system(("python3 -c " + Quote(script) + " " + Quote(list) + " " + Quote(version)).c_str()), 0);
        ASSERT_EQ(std::system(("objcopy --add-section __info_plist=" + Quote(list) + " /bin/true " +
                               Quote(root + path))
                                  .c_str()),
                  0);
    }
};

struct InfoWindow : PaneWindow {
    explicit InfoWindow(const char* sim) : PaneWindow(sim, kTabInfo), p(as<InfoPane>()) {}

    QStringList Lines() const { return p->shownLines(); }
    // The colour of each shown line as the view draws it.
    QStringList DrawnColors() const {
        QStringList colors;
        QTextBlock b = p->reportView()->document()->begin();
        for (int i = 0; i < Lines().size() && b.isValid(); i++, b = b.next()) {
            QTextCursor cursor(b);
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            const QTextCharFormat format = cursor.charFormat();
            if (b.text().isEmpty() || !format.hasProperty(QTextFormat::ForegroundBrush)) {
                colors << kNormal;
                continue;
            }
            const QColor drawn = format.foreground().color();
            colors << (drawn == QColor(165, 80, 80) ? kRed : drawn == QColor(170, 170, 170) ? kGrey : drawn.name());
        }
        return colors;
    }
    void Periodic(int ticks) {
        for (int i = 0; i < ticks; i++)
            p->UpdateStatus(kStatusUpdatePeriodic);
    }
    // Status ticks of the window until done() or about ten seconds.
    bool TickUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    InfoPane* p;
};

// Line by line, so that a difference names its line.
void ExpectLines(const QStringList& actual, const QStringList& expected) {
    EXPECT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size() && i < expected.size(); i++)
        EXPECT_EQ(actual[i], expected[i]) << "line " << i;
}

// Lines 1 to 11 of the report as the Part words them, for an open device.
QStringList DeviceLines(const QString& hardware, const QString& design) {
    return {"Hardware ID:",       hardware, "", "VideoProc Bit file:", "   2026/11/20  14:05:31  " + design + " ", "",
            "Driver Version:",    "   14.32.128, Interface 9", "",     "ZKR4 SDK Version:", "12.2.0"};
}

// Breakout texts for register 24's box bit clear (cables); the design label
// of the type each simulated model reports for its main design.
struct DeviceCase {
    const char* sim;
    const char* hardware;
    const char* design;
};

void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.sim; }

class InfoPaneDevice : public testing::TestWithParam<DeviceCase> {};

TEST_P(InfoPaneDevice, ReportsTheSimulatedDevice) {
    const DeviceCase& c = GetParam();
    InfoWindow w(c.sim);
    ASSERT_NE(w.p, nullptr);
    ASSERT_TRUE(w.listed());
    ExpectLines(w.Lines().mid(0, 11), DeviceLines(c.hardware, c.design));
    EXPECT_EQ(w.DrawnColors().mid(0, 11), (QStringList{kGrey, kNormal, kNormal, kGrey, kNormal, kNormal, kGrey,
                                                        kNormal, kNormal, kGrey, kNormal}));
}

// One process a device (ctest runs each case by itself).
INSTANTIATE_TEST_SUITE_P(
    Models, InfoPaneDevice,
    testing::Values(DeviceCase{"pelm4", "   PELM 4  (0x10518400)  S/N sim0  BNC Breakout Cable", "Pelm4 Main"},
                    DeviceCase{"pelmwiv", "   PELM Wiv  (0x10266400)  S/N sim0  XLR Breakout Cable", "Wiv Main"},
                    DeviceCase{"fenwy22", "   Fenwy 22  (0x10293000)  S/N sim0  ", "Fenwy22 Main"},
                    DeviceCase{"tulq4k", "   Tulq4K  (0x10478300)  S/N sim0  ", "Tulq4K Main"},
                    DeviceCase{"fenwy88", "   Fenwy 88  (0x10538200)  S/N sim0  ", "(bad bitfile type!!!)"}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.sim); });

TEST(InfoPane, WidgetsAndTexts) {
    InfoWindow w("pelm4");
    EXPECT_EQ(w.p->name(), "Info");
    EXPECT_EQ(w.p->windowTitle(), "Vyx Pane");
    EXPECT_EQ(w.p->titleLabel()->text(), "Info");
    EXPECT_EQ(w.p->titleLabel()->styleSheet(), "font: 16px;");
    EXPECT_TRUE(w.p->reportView()->isReadOnly());
    EXPECT_EQ(w.p->reportView()->styleSheet(), "background: rgb(20,20,20);");
    EXPECT_EQ(w.p->pos(), QPoint(0, 0));
    const QMargins m = w.p->layout()->contentsMargins();
    EXPECT_EQ(m, QMargins(15, 0, 15, 15));
    // One block per line, each line's text as shown.
    EXPECT_EQ(w.p->reportView()->toPlainText(), w.Lines().join("\n") + "\n");
    // Pane messages change nothing.
    const QStringList before = w.Lines();
    for (int m = 0; m <= 17; m++)
        w.window().Message(CpMessage(m), 0);
    EXPECT_EQ(w.Lines(), before);
}

// The box bit of register 24 set by another process, a failed read of it,
// and a design record whose 16-character date fills its field without a
// terminator, set by another process.
TEST(InfoPane, FollowsTheDeviceAfterATick) {
    InfoWindow w("pelm4");
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(24, 0x08000000));
    w.Periodic(8);
    EXPECT_EQ(w.Lines()[1], "   PELM 4  (0x10518400)  S/N sim0  P3G-Box Breakout Box");

    vyxsim::FailRegister(24, true, false);
    w.p->UpdateStatus(kStatusUpdatePaneSelected);
    EXPECT_EQ(w.Lines()[1], "   PELM 4  (0x10518400)  S/N sim0  No breakout hardware");
    vyxsim::ClearRegisterFailures();

    const int status = vyxtest::RunInChild([] {
        CZKR4Card card;
        if (!card.Open(0))
            return 1;
        BITFILE_INFO_STRUCT info;
        std::memset(&info, 0, sizeof info);
        if (!card.DriverGetBitFileInformation(info, ZKR4_BITFILE_MAIN))
            return 2;
        std::memcpy(info.dateText, "2027/01/02 rev.7", 16);
        std::memset(info.timeText, 0, sizeof info.timeText);
        std::memcpy(info.timeText, "08:15:00", 8);
        info.designType = 38;
        return card.DriverSetBitFileInformation(info) ? 0 : 3;
    });
    ASSERT_EQ(status, 0);
    w.p->UpdateStatus(kStatusUpdatePaneSelected);
    EXPECT_EQ(w.Lines()[4], "   2027/01/02 rev.7  08:15:00  Tulq4K UFC ");
}

TEST(InfoPane, ReadsOnEveryEighthTickAndLeavesAnUnchangedViewAlone) {
    InfoWindow w("pelm4");
    QTextDocument* doc = w.p->reportView()->document();
    const QString cable = "   PELM 4  (0x10518400)  S/N sim0  BNC Breakout Cable";
    const QString box = "   PELM 4  (0x10518400)  S/N sim0  P3G-Box Breakout Box";
    ASSERT_EQ(w.Lines()[1], cable);

    // A reading that changes nothing leaves the view untouched.
    const int revision = doc->revision();
    w.p->UpdateStatus(kStatusUpdatePaneSelected);
    EXPECT_EQ(doc->revision(), revision);

    // After the forced reading, the next comes on the eighth tick, then every eighth.
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(24, 0x08000000));
    w.Periodic(7);
    EXPECT_EQ(w.Lines()[1], cable);
    w.Periodic(1);
    EXPECT_EQ(w.Lines()[1], box);
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(24, 0));
    w.Periodic(7);
    EXPECT_EQ(w.Lines()[1], box);
    w.Periodic(1);
    EXPECT_EQ(w.Lines()[1], cable);
}

TEST(InfoPane, MissingDeviceAfterUnplugAndBackAfterPlug) {
    Installation stage{vyxtest::MakeTempFolder("prefix")};
    stage.Executable("/bin/dialvo", "12.2");
    InfoWindow w("pelm4");
    w.p->installPrefix = QString::fromStdString(stage.root);
    w.p->UpdateStatus(kStatusUpdatePaneSelected);
    const QStringList installed = w.Lines().mid(11);
    ASSERT_TRUE(installed.contains("   12.2   - dialvo"));

    ASSERT_EQ(pnptest::Tool("unplug sim0"), 0);
    ASSERT_TRUE(w.TickUntil([&] { return w.Lines().value(1) == "   Vyx Hardware Missing!"; }));
    EXPECT_EQ(w.Lines().mid(0, 11),
              (QStringList{"Hardware ID:", "   Vyx Hardware Missing!", "", "VideoProc Bit file:",
                           "   Vyx Hardware Missing - no bitfile information", "", "Driver Version:",
                           "   Vyx Driver Version Unknown - no driver info", "", "ZKR4 SDK Version:", "12.2.0"}));
    EXPECT_EQ(w.DrawnColors().mid(0, 11), (QStringList{kGrey, kRed, kNormal, kGrey, kRed, kNormal, kGrey, kRed,
                                                        kNormal, kGrey, kNormal}));
    EXPECT_EQ(w.Lines().mid(11), installed) << "the installation is reported as usual";

    ASSERT_EQ(pnptest::Tool("plug sim0"), 0);
    ASSERT_TRUE(w.TickUntil([&] { return w.Lines().value(1).startsWith("   PELM 4  (0x10518400)"); }));
    EXPECT_EQ(w.Lines()[4], "   2026/11/20  14:05:31  Pelm4 Main ");
}

// The pieces are looked for where the install puts them, below the prefix
// (here a staged one): the programs, the libraries, the components and the
// helpers, each with its embedded version or else its date, red when missing.
TEST(InfoPane, ListsTheInstallationFolderByFolder) {
    Installation stage{vyxtest::MakeTempFolder("prefix")};
    stage.Executable("/bin/dialvo", "12.2");
    // 30 December 2024 falls in the first week of 2025.
    const long long yearEnd = 1735560000;
    stage.File("/lib/vyx/QuickTime/libVelko.so", yearEnd);
    const long long built = 1700000000;
    stage.File("/libexec/vyx/zkr4sim", built, "#!/bin/sh\n");
    stage.Executable("/libexec/vyx/zkr4nub", "1.4 \u00e9");
    // A FIFO where a program belongs is not opened: its date shows.
    ASSERT_EQ(mkfifo((stage.root + "/bin/lumaro").c_str(), 0600), 0);
    SetModified(stage.root + "/bin/lumaro", built);
    // The all-users file of the device-settings store, where the store keeps it.
    Installation shared;
    const std::string store =
        VyxPersistence(VirtualRegisterModel::kDeviceSettingsApplicationID, "", "", true).FilePath();
    const std::string storeName = store.substr(store.rfind('/') + 1);
    const long long stored = 1600000000;

    InfoWindow w("pelm4");
    struct stat st {};
    if (stat(store.c_str(), &st) != 0)
        shared.File(store.substr(shared.root.size()), stored);
    SetModified(store, stored);
    const QString p = QString::fromStdString(stage.root);
    w.p->installPrefix = p + "/";
    w.p->UpdateStatus(kStatusUpdatePaneSelected);
    const QStringList lines = w.Lines().mid(11);
    const QStringList colors = w.DrawnColors().mid(11);
    ASSERT_EQ(lines.size(), colors.size());
    const QString uninstalled = "   * Uninstalled *   - ";
    const int bin = int(lines.indexOf(p + "/bin")), components = int(lines.indexOf(p + "/lib/vyx/QuickTime")),
              helpers = int(lines.indexOf(p + "/libexec/vyx"));
    ASSERT_GT(bin, 0) << lines.join("\n").toStdString();
    ASSERT_GT(components, bin);
    ASSERT_GT(helpers, components);
    EXPECT_TRUE(lines.mid(bin).contains("   12.2   - dialvo"));
    EXPECT_TRUE(lines.mid(bin).contains("   " + DateOf(built) + "   - lumaro"));
    EXPECT_TRUE(lines.mid(components).contains("   " + DateOf(yearEnd) + "   - libVelko.so"));
    EXPECT_TRUE(lines.join("\n").contains("12/30/2024 ")) << "the calendar year, not the week's";
    // The helpers as the README names them, in name order.
    ExpectLines(lines.mid(helpers + 1, 5),
                {uninstalled + "pelm-uninstall-remover", "   1.4 \u00e9   - zkr4nub",
                 "   " + DateOf(built) + "   - zkr4sim", uninstalled + "zkr4simagent", uninstalled + "zorvovtrsim"});
    ExpectLines(lines.mid(lines.size() - 3),
                {"", QString::fromStdString(shared.root) + "/Preferences",
                 "   " + DateOf(stored) + "   - " + QString::fromStdString(storeName)});
    // Nothing of the Mac folders, which no install fills here.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains("/Applications") || line.contains("/Library") || line.contains(".kext") ||
                     line.contains(".app"))
            << line.toStdString();
    // Headings grey (each after an empty line), missing pieces red, the rest normal.
    for (int i = 0; i < lines.size(); i++) {
        const bool heading = i > 0 && lines[i - 1].isEmpty() && !lines[i].isEmpty();
        const QString want = heading ? kGrey : lines[i].startsWith(uninstalled) ? kRed : kNormal;
        EXPECT_EQ(colors[i], want) << lines[i].toStdString();
    }
    // The report is drawn on the dark grey the headings are chosen for:
    // the free corner of the view, below and right of the text.
    const QImage shot(w.Screenshot("infopane_pelm4"));
    QWidget* viewport = w.p->reportView()->viewport();
    const QPoint corner = viewport->mapTo(&w.window(), QPoint(viewport->width() - 4, viewport->height() - 4));
    ASSERT_TRUE(shot.rect().contains(corner));
    EXPECT_EQ(shot.pixelColor(corner).name(), QColor(20, 20, 20).name());
    // Scrolled to the helpers.
    QTextCursor missing(w.p->reportView()->document()->findBlockByNumber(11 + helpers));
    w.p->reportView()->setTextCursor(missing);
    w.p->reportView()->ensureCursorVisible();
    w.Screenshot("infopane_pelm4_installed");

    // Dialvo itself removed: its red line after the next reading.
    ASSERT_EQ(std::remove((stage.root + "/bin/dialvo").c_str()), 0);
    w.Periodic(8);
    const QStringList after = w.Lines().mid(11);
    EXPECT_TRUE(after.mid(bin).contains(uninstalled + "dialvo"));
    EXPECT_FALSE(after.contains("   12.2   - dialvo"));
}

TEST(InfoPane, KeepsTheScrollPositionAcrossARewrite) {
    InfoWindow w("pelm4");
    QApplication::processEvents();
    QScrollBar* bar = w.p->reportView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10) << "the report is longer than the view";
    bar->setValue(bar->maximum() / 2);
    const int position = bar->value();
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(24, 0x08000000));
    w.Periodic(8);
    ASSERT_EQ(w.Lines()[1], "   PELM 4  (0x10518400)  S/N sim0  P3G-Box Breakout Box");
    EXPECT_EQ(bar->value(), position);
}

}  // namespace
