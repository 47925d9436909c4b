// The main window on the simulated driver's devices and on the built-in
// simulated list, start-up switches, and following devices changed from
// another process.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QSettings>
#include <QStackedWidget>

#include <fstream>
#include <map>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "basepane.h"
#include "bitfilemaker.h"
#include "devicedetector.h"
#include "diagrampane.h"
#include "dialvoapp.h"
#include "firmwarepane.h"
#include "lutgraphpane.h"
#include "mainwindow.h"
#include "panetestutil.h"
#include "pnptestutil.h"
#include "vyxcombobox.h"
#include "vyxplatform.h"
#include "vyxsimdriver.h"
#include "simtesthooks.h"
#include "zkr4firmwareinstallerthread.h"
#include "zkr4utils.h"
#include "zkr4devicefeatures.h"

namespace {

// Runs the event loop until done() or the bound (ten seconds).
bool WaitFor(const std::function<bool()>& done, int seconds = 10) {
    // The bound is taken on the steady clock, so setting the system time while a test runs can
    // neither shorten nor stretch it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        // The condition is asked before the clock, so one that already holds returns true even
        // with a bound of zero. Running out of time is reported by the false result alone; the
        // caller's EXPECT or ASSERT turns it into a failure.
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, so without this pause the loop
        // would spin at full load, and threads or other processes being waited for would get less
        // time.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Puts the global start-up switches and the stored preferences into a known state for one test.
// Declare it before setting a switch or making a window: its constructor turns the three switches
// off and would undo a setting made earlier.
struct Switches {
    Switches() {
        sPretendHardware = sMultiWindow = sShowOEMDevices = false;
        panetest::EnsureApplication();
        QCoreApplication::setOrganizationName("Vyx");
        QCoreApplication::setApplicationName("Dialvo");
        // A pane or position stored by an earlier test would otherwise decide where the next
        // window starts. The two names set above lead to the same store that tests open as
        // QSettings("Vyx", "Dialvo").
        QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName()).clear();
    }
    // Just the switches are put back here. Preferences written during the test stay in the store
    // until the next Switches clears them.
    ~Switches() { sPretendHardware = sMultiWindow = sShowOEMDevices = false; }
};

QString Label(MainWindow& w) { return w.statusLabel()->text(); }

// Titles come back in row order, so comparing the result with a list checks the order of the panes
// as well as their presence.
QStringList ListedTitles(MainWindow& w) {
    QStringList titles;
    for (int i = 0; i < w.listWidget()->count(); i++)
        titles << w.listWidget()->item(i)->text();
    return titles;
}

// --- Command line ---

struct DebugCapture {
    // Collects what Qt's message functions print while the object lives. The handler is a plain
    // function pointer, so its lambda can capture nothing; that is why the lines go into a static
    // list, which must be emptied here before each use.
    DebugCapture() {
        sLines.clear();
        mPrevious = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            sLines << text;
        });
    }
    // Without this the handler would stay installed after the test and keep swallowing the
    // messages of later ones.
    ~DebugCapture() { qInstallMessageHandler(mPrevious); }
    static QStringList sLines;
    QtMessageHandler mPrevious;
};
QStringList DebugCapture::sLines;

// Each row gives the arguments after the program name and the four results expected. The detector
// is wanted for "-M" alone or with "--oem", but not once "-m" has chosen the simulated list:
// {"-M", "-m"} sets both switches and still gives false. In the last row the stray "x" leaves the
// earlier switches as they were.
TEST(DialvoCommandLine, Switches) {
    struct Case {
        std::vector<const char*> args;
        bool pretend, multi, oem, detector;
    } cases[] = {
        {{}, false, false, false, false},
        {{"-m"}, true, false, false, false},
        {{"-M"}, false, true, false, true},
        {{"--oem"}, false, false, true, false},
        {{"-m", "-M"}, true, false, false, false},  // "-M" is never read
        {{"-m", "--oem"}, true, false, false, false},
        {{"-M", "-m"}, true, true, false, false},   // one window on the simulated list
        {{"-M", "--oem", "x"}, false, true, true, true},
    };
    for (const Case& c : cases) {
        // Made anew in each pass, so the switches one row sets are off again before the next row
        // is parsed.
        Switches reset;
        // Element 0 stands for the program name. ParseCommandLine is expected to skip it, as the
        // rows give no warning or switch for it.
        std::vector<char*> argv{const_cast<char*>("dialvo")};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        ParseCommandLine(int(argv.size()), argv.data());
        EXPECT_EQ(sPretendHardware, c.pretend) << c.args.size();
        EXPECT_EQ(sMultiWindow, c.multi) << c.args.size();
        EXPECT_EQ(sShowOEMDevices, c.oem) << c.args.size();
        EXPECT_EQ(UseDeviceDetector(), c.detector) << c.args.size();
    }
}

TEST(DialvoCommandLine, WarningsForOtherArguments) {
    Switches reset;
    // Comes after Switches, so messages printed while the application object is made are not
    // counted among the two expected below.
    DebugCapture capture;
    char* argv[] = {const_cast<char*>("dialvo"), const_cast<char*>("-x"), const_cast<char*>("foo")};
    ParseCommandLine(3, argv);
    // Two lines show that the bad option "-x" does not end the parsing, since "foo" after it is
    // reached too. The size is asserted because the next lines index into the list.
    ASSERT_EQ(DebugCapture::sLines.size(), 2);
    EXPECT_EQ(DebugCapture::sLines[0], "### WARNING:  Invalid command line option \"-x\" -- ignored");
    EXPECT_EQ(DebugCapture::sLines[1], "### WARNING:  Option \"foo\" did not start with '-' -- ignored");
    EXPECT_FALSE(sPretendHardware || sMultiWindow || sShowOEMDevices);
}

// --- The built-in simulated list ---

TEST(DialvoSimulatedList, FifteenDevices) {
    // The position in this array is the index on the simulated list. DEVICE_ID_FENWY3G stands at
    // both 0 and 7, so an ID does not identify an entry; the index does.
    const ZKR4DeviceID expected[15] = {DEVICE_ID_FENWY3G,    DEVICE_ID_TULQXT,   DEVICE_ID_PELM3GQUAD,
                                       DEVICE_ID_PELM3G,     DEVICE_ID_WOV_PLUS, DEVICE_ID_TULQEXPRESS,
                                       DEVICE_ID_WIV,        DEVICE_ID_FENWY3G,  DEVICE_ID_FENWY1,
                                       DEVICE_ID_FENWY22,    DEVICE_ID_FENWY24,  DEVICE_ID_PLINQ,
                                       DEVICE_ID_TULQ4K,     DEVICE_ID_TULQ4KUFC, DEVICE_ID_PELM4};
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(MainWindow::GetFakeBoardIDForIndex(i), expected[i]) << i;
    // Index 15 still has an ID of its own, although a window on the simulated list shows 15
    // devices, 0 to 14. Past that, and below zero, the function falls back to the ID of entry 0.
    EXPECT_EQ(MainWindow::GetFakeBoardIDForIndex(15), DEVICE_ID_PELM4UFC);
    EXPECT_EQ(MainWindow::GetFakeBoardIDForIndex(16), DEVICE_ID_FENWY3G);
    EXPECT_EQ(MainWindow::GetFakeBoardIDForIndex(-1), DEVICE_ID_FENWY3G);

    ZKR4DeviceInfo info;
    MainWindow::MakeFakeBoardInfo(info, DEVICE_ID_TULQ4K, 12);
    // The name is built as "Fake ", the device's name, "- " and the index, and the same index is
    // stored in deviceIndex.
    EXPECT_EQ(info.deviceName, "Fake Tulq4K- 12");
    EXPECT_EQ(info.deviceIndex, 12u);
    EXPECT_EQ(info.videoInputs, ZKR4DeviceGetNumVideoInputs(DEVICE_ID_TULQ4K));
    EXPECT_EQ(info.hdmiVideoOutputs, ZKR4DeviceGetNumHDMIVideoOutputs(DEVICE_ID_TULQ4K));
    EXPECT_FALSE(info.canProcAmp);
    // The audio lists are checked just for a device whose feature table reports audio. The two
    // assertions inside guard the indexing that follows them.
    if (ZKR4DeviceCanDoAudioN(DEVICE_ID_TULQ4K, 0)) {
        ASSERT_FALSE(info.audioSampleRates.empty());
        EXPECT_EQ(info.audioSampleRates[0], 48000u);
        EXPECT_EQ(info.audioBitDepths, ZKR4AudioBitsPerSampleList{32});
        ASSERT_GE(info.audioInputSources.size(), 2u);
        EXPECT_EQ(info.audioInputSources[0], kSourceSDI);
        EXPECT_EQ(info.audioInputSources[1], kSourceAES);
        EXPECT_EQ(info.audioOutputSources, ZKR4AudioSourceList{kSourceAll});
    }
}

TEST(DialvoSimulatedList, WindowOnTheSimulatedList) {
    Switches reset;
    sPretendHardware = true;
    // With -1 the window is tied to no device number and offers its devices in the selector; the
    // multi-window tests pass a number instead.
    MainWindow w(-1);
    EXPECT_EQ(w.GetNumBoards(), 15);
    EXPECT_EQ(w.deviceSelector()->count(), 15);
    // The OEM family is shown as a generic device unless asked for.
    EXPECT_EQ(w.deviceSelector()->itemText(0), "Vyx Device - 0");
    EXPECT_EQ(w.deviceSelector()->itemText(1), "Fake TulqXT- 1");
    EXPECT_EQ(w.deviceSelector()->itemText(8), "Vyx Device - 8");
    // The substitution reaches the board information too, not just the selector's text: entry 0 is
    // DEVICE_ID_FENWY3G on the list but is reported as kGenericDeviceID. The window calls it
    // unsupported and yet treats it as online.
    EXPECT_EQ(w.boardInfo().deviceID, kGenericDeviceID);
    EXPECT_EQ(Label(w), "Unsupported Vyx Device");
    EXPECT_TRUE(w.deviceState().online);
    EXPECT_EQ(w.windowTitle(), QString(22, ' ') + "Vyx Device Vyx Dialvo");
    // Entries of the simulated list have no card behind them, so the model opens nothing even
    // though the device state says online.
    EXPECT_FALSE(w.model().BoardOpened());

    // Choosing another device rebuilds the pane list for it.
    w.DeviceSelect(12);  // Tulq4K
    EXPECT_EQ(w.boardInfo().deviceID, DEVICE_ID_TULQ4K);
    // The window's height follows the device: 470 is the base and the Tulq4K adds 148, giving 618.
    EXPECT_EQ(w.height(), 470 + 148);
    EXPECT_EQ(w.windowTitle(), QString(22, ' ') + "Tulq4K Vyx Dialvo");
    w.DeviceSelect(11);  // Plinq: frame-buffer size type 6
    // Here the diagram shrinks by 50, from 210 to 160. The pane stack moves up to y = 160 to close
    // the gap, and the window loses the same 50, ending at 420.
    EXPECT_EQ(w.height(), 470 - 50);
    EXPECT_EQ(w.diagram()->height(), 210 - 50);
    EXPECT_EQ(w.paneStack()->y(), 210 - 50);
    EXPECT_FALSE(ListedTitles(w).contains("Audio Setup"));
    EXPECT_FALSE(ListedTitles(w).contains("Input Select"));

    sShowOEMDevices = true;
    ZKR4DeviceInfo info;
    // The window was built with the switch off, so this shows that GetBoardInfo reads
    // sShowOEMDevices at each call and does not keep the value from construction.
    EXPECT_TRUE(w.GetBoardInfo(info, 0));
    EXPECT_EQ(info.deviceID, DEVICE_ID_FENWY3G);
    EXPECT_EQ(info.deviceName, "Fake Fenwy 3G- 0");
}

TEST(DialvoSimulatedList, PaneListAndSelection) {
    Switches reset;
    sPretendHardware = true;
    {
        // Written before the window exists, because the window picks its first pane from this key.
        // The inner scope ends the QSettings object first.
        QSettings settings("Vyx", "Dialvo");
        settings.setValue("currentTabIndex", int(kTabTimecode));
    }
    MainWindow w(-1);
    EXPECT_EQ(w.currentPane(), kTabTimecode);  // the stored pane, listed for every device
    w.DeviceSelect(12);  // Tulq4K
    // The expected list is put together from the same feature queries and board information that
    // describe the device, in the order of the rows. A change in the feature table therefore moves
    // the expectation with it, while a change in the order of panes fails.
    QStringList expected;
    const ZKR4DeviceInfo& info = w.boardInfo();
    expected << "Control" << "Format";
    if (ZKR4DeviceCanDoCapture(DEVICE_ID_TULQ4K))
        expected << "Input Select";
    if (ZKR4DeviceCanDoWidget(DEVICE_ID_TULQ4K, ZKR4WidgetID(36)) || info.canRateConvert || info.canDualLink ||
        info.canRGBAlphaOut)
        expected << "SDI Out";
    expected << "HDMI";  // HDMI in and out
    if (info.analogVideoOutputs)
        expected << "Analog Out";
    expected << "Video Setup" << "Audio Setup";
    if (info.canProgramCSC)
        expected << "Conversion";
    if (info.canVideoProcess)
        expected << "DS Keyer";
    if (info.canColorCorrect)
        expected << "LUT";
    expected << "Timecode" << "Presets" << "Firmware" << "Info";
    EXPECT_EQ(ListedTitles(w), expected);
    // Each pane the list shows for this device must be connected; the list is built from tags,
    // which also index panes().
    for (PaneTag tag : w.paneList())
        EXPECT_TRUE(w.panes()[tag]->isConnected()) << int(tag);
    // One pane exists for each tag, listed or not, and the tag is both its index in panes() and
    // its index in the stack. Code that goes from a tag straight to a widget relies on this, so a
    // new tag needs a pane at the matching place.
    ASSERT_EQ(w.panes().size(), int(kNumPaneTags));
    for (int tag = 0; tag < kNumPaneTags; tag++) {
        BasePane* pane = w.panes()[tag];
        EXPECT_EQ(pane->tag(), tag);
        EXPECT_EQ(w.paneStack()->indexOf(pane), tag);
        // The support part is reachable through the meta-object system.
        EXPECT_EQ(qobject_cast<CpSupport*>(pane), static_cast<CpSupport*>(pane));
    }

    // The LUT pane swaps the diagram for the graph.
    w.show();
    // isVisible() is true only for a widget whose window is shown, which is why w.show() comes
    // before these checks.
    if (info.canColorCorrect) {
        w.SelectListItem(kTabLut);
        EXPECT_EQ(w.currentPane(), kTabLut);
        EXPECT_FALSE(w.diagram()->isVisible());
        EXPECT_TRUE(w.lutGraph()->isVisible());
    }
    // Leaving the LUT pane must bring the diagram back and hide the graph again.
    w.SelectListItem(kTabInfo);
    EXPECT_EQ(w.currentPane(), kTabInfo);
    EXPECT_EQ(w.paneStack()->currentIndex(), int(kTabInfo));
    EXPECT_TRUE(w.diagram()->isVisible());
    EXPECT_FALSE(w.lutGraph()->isVisible());

    // A pane the next device does not list falls back to Control.
    w.SelectListItem(kTabHdmi);
    w.DeviceSelect(8);  // generic device: no HDMI
    EXPECT_EQ(w.currentPane(), kTabControl);

    // A bad row falls back to Control.
    w.SelectListItem(kTabInfo);
    // Info was chosen first so that the fall to Control is a change the test can see. Row 99 lies
    // past the end of the list.
    w.ListItemSelected(99);
    EXPECT_EQ(w.currentPane(), kTabControl);

    PaneTag tag;
    // The rows are grouped by pane. Together they cover items 0 to 9, several items leading to the
    // same pane: 0, 8 and 9 to Format, 1, 3 and 5 to Input Select.
    const std::pair<int, PaneTag> clicks[] = {{0, kTabFormat},   {8, kTabFormat},    {9, kTabFormat},
                                              {1, kTabInputSelect}, {3, kTabInputSelect}, {5, kTabInputSelect},
                                              {2, kTabSdiOut},   {4, kTabHdmi},      {6, kTabAnalogOut},
                                              {7, kTabControl}};
    for (const auto& c : clicks) {
        // Asserted, since tag has no value until a call succeeds and the comparison below would
        // read it uninitialised.
        ASSERT_TRUE(MainWindow::PaneForDiagramItem(c.first, tag)) << c.first;
        EXPECT_EQ(tag, c.second) << c.first;
    }
    // 10 is the first number past the diagram's items; the function says so by returning false.
    EXPECT_FALSE(MainWindow::PaneForDiagramItem(10, tag));
}

TEST(DialvoSimulatedList, PreferencesAndClosing) {
    Switches reset;
    sPretendHardware = true;
    {
        // The window lives in its own scope so that it is closed and destroyed before the stored
        // values are read below.
        MainWindow w(-1);
        w.show();
        w.move(321, 123);
        w.SelectListItem(kTabInfo);
        w.DisablePaneSelection();
        EXPECT_FALSE(w.IsPaneSelectionEnabled());
        // A QCloseEvent starts out accepted, so finding it not accepted shows that the window
        // refused it. sendEvent delivers it at once, without the event loop, and the test keeps
        // the event to look at afterwards.
        QCloseEvent refused;
        QApplication::sendEvent(&w, &refused);
        EXPECT_FALSE(refused.isAccepted());  // a firmware update runs: the first attempt only beeps
        // Allowing pane selection again ends the refusal: the next close event is accepted.
        w.EnablePaneSelection();
        EXPECT_TRUE(w.IsPaneSelectionEnabled());
        QCloseEvent accepted;
        QApplication::sendEvent(&w, &accepted);
        EXPECT_TRUE(accepted.isAccepted());
    }
    QSettings settings("Vyx", "Dialvo");
    // Closing stored the pane that was current, Info, not the one the window started on.
    EXPECT_EQ(settings.value("currentTabIndex").toInt(), int(kTabInfo));
    EXPECT_TRUE(settings.contains("position"));

    // In multi-window mode each device number has its keys.
    sMultiWindow = true;
    {
        // The window is opened for device number 0, and that number becomes the suffix of its
        // keys: "currentTabIndex0" and "position0".
        MainWindow w(0, nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        w.show();
        w.SelectListItem(kTabFirmware);
        EXPECT_EQ(w.windowTitle(), "Vyx Dialvo -- Vyx Device - 0");
        // isVisibleTo asks whether the selector would show when the window does, so the result
        // does not depend on the window being on screen. A window with one fixed device has
        // nothing to select.
        EXPECT_FALSE(w.deviceSelector()->isVisibleTo(&w));
        w.close();
    }
    QSettings again("Vyx", "Dialvo");
    EXPECT_EQ(again.value("currentTabIndex0").toInt(), int(kTabFirmware));
    EXPECT_TRUE(again.contains("position0"));
    // The key without a number still holds Info from the first window, so the two modes do not
    // overwrite each other's preferences.
    EXPECT_EQ(again.value("currentTabIndex").toInt(), int(kTabInfo));
}

TEST(DialvoStatusLoop, RescanOnTheThirdTickAfterTheLastEvent) {
    Switches reset;
    sPretendHardware = true;
    MainWindow w(-1);
    // Moves to device 5, so that a rescan shows itself as a jump back to device 0. The ASSERT
    // inside returns from the lambda alone, not from the test.
    auto away = [&] {
        w.DeviceSelect(5);
        ASSERT_EQ(w.defaultDeviceNumber(), 5);
    };
    // A rescan chooses the device marked as default: on the simulated list, device 0.
    away();
    // The callback is static and gets its window as the context pointer. It starts the count; the
    // rescan itself comes from StatusTimer. The test calls the ticks by hand, so it decides
    // exactly how many pass.
    MainWindow::PnpCallback(kVyxPnpDeviceRemoved, &w);
    w.StatusTimer();
    w.StatusTimer();
    EXPECT_EQ(w.defaultDeviceNumber(), 5);
    w.StatusTimer();
    EXPECT_EQ(w.defaultDeviceNumber(), 0);

    // A burst of events gives one rescan, counted from the last.
    away();
    MainWindow::PnpCallback(kVyxPnpDeviceAdded, &w);
    w.StatusTimer();
    // The second event arrives one tick after the first and starts the count again. The two ticks
    // that follow would have completed the first event's three, yet the device is still 5; the
    // third tick after this event rescans.
    MainWindow::PnpCallback(kVyxPnpDeviceAdded, &w);
    w.StatusTimer();
    w.StatusTimer();
    EXPECT_EQ(w.defaultDeviceNumber(), 5);
    w.StatusTimer();
    EXPECT_EQ(w.defaultDeviceNumber(), 0);
    away();
    // With no event since the last rescan, ticks alone must not cause another: six of them, twice
    // the delay, leave device 5 chosen.
    for (int i = 0; i < 6; i++)
        w.StatusTimer();
    EXPECT_EQ(w.defaultDeviceNumber(), 5);

    // Online and offline messages of the FireWire family start nothing.
    MainWindow::PnpCallback(kVyxPnpDeviceOnline, &w);
    MainWindow::PnpCallback(kVyxPnpDeviceOffline, &w);
    // A null context names no window. The call must return without touching one and without
    // starting a rescan.
    MainWindow::PnpCallback(kVyxPnpDeviceAdded, nullptr);
    // Four ticks are one more than a pending rescan would need, so an event wrongly counted above
    // would show.
    for (int i = 0; i < 4; i++)
        w.StatusTimer();
    EXPECT_EQ(w.defaultDeviceNumber(), 5);
}

TEST(DialvoOwnerText, StatusLabelOwner) {
    Switches reset;
    sPretendHardware = true;
    MainWindow w(-1);
    EXPECT_EQ(w.GetAppString(0x456E4772), "In use by Lumaro");        // 'EnGr'
    EXPECT_EQ(w.GetAppString(0x3842494D), "In use by Photoshop");     // '8BIM'
    EXPECT_EQ(w.GetAppString(0x3F3F3F3F), "In use by Unknown application");
    // The owner code is read as four characters, high byte first: 0x41, 0x42, 0x43, 0x44 give
    // "ABCD".
    EXPECT_EQ(w.GetAppString(0x41424344), "In use by App (ABCD)");
    // 12 does not make four printable characters, so its decimal value is shown, padded on the
    // left to four places.
    EXPECT_EQ(w.GetAppString(12), "In use by App (  12)");
    // What the codes below give depends on the device state: with output mode 0 the desktop is
    // named as the owner, otherwise the text is empty. Reading the mode here lets the test hold in
    // either state.
    const bool desktop = w.deviceState().defaultVideoOutMode == 0;
    for (uint32_t code : {0u, 0x56797841u, 0x76797864u})
        EXPECT_EQ(w.GetAppString(code), desktop ? "Vyx device in use by Mac Desktop" : "") << code;
}

// --- The simulated driver's devices ---

struct DriverDevices : ::testing::Test {
    // Devices are reset before the test as well as after, so leftovers of a run that ended early
    // cannot reach this one.
    void SetUp() override { pnptest::ResetDevices(); }
    void TearDown() override { pnptest::ResetDevices(); }
    // As a member it is made before SetUp and destroyed after TearDown, so the switches are
    // already off when the devices are reset and stay under its care for the whole test.
    Switches reset;
};

TEST_F(DriverDevices, FollowsInputsFromAnotherProcess) {
    // Devices are installed before the window is made, as it looks for them on construction. They
    // get the serials sim0, sim1 and so on in the order given, and the tool commands address them
    // by these.
    pnptest::InstallDevices({"tulq4k", "pelmwiv"});
    MainWindow w(-1);
    w.show();
    ASSERT_EQ(w.GetNumBoards(), 2);
    EXPECT_TRUE(w.model().BoardOpened());
    EXPECT_EQ(w.boardInfo().deviceID, DEVICE_ID_TULQ4K);
    EXPECT_TRUE(w.deviceSelector()->isVisibleTo(&w));
    EXPECT_EQ(w.deviceSelector()->count(), 2);
    EXPECT_EQ(w.height(), 470 + 148);
    EXPECT_TRUE(w.deviceState().online);
    EXPECT_NE(Label(w), "Device Offline");

    w.model().SetVideoFormat(ZKR4VideoFormat(1));
    // The tool changes the input from outside the window, which is told nothing directly. WaitFor
    // then gives the window's own periodic status update the time to notice; format 1 is what
    // 1080i50 reads as, and 0 means no signal.
    ASSERT_EQ(pnptest::Tool("input sim0 1 1080i50"), 0);
    EXPECT_TRUE(WaitFor([&] { return w.deviceState().inputVideoFormat[0] == 1; }));
    ASSERT_EQ(pnptest::Tool("input sim0 1 none"), 0);
    EXPECT_TRUE(WaitFor([&] { return w.deviceState().inputVideoFormat[0] == 0; }));

    // The other device, chosen in the selector.
    w.DeviceSelect(1);
    EXPECT_EQ(w.boardInfo().deviceID, DEVICE_ID_WIV);
    // The Wiv adds 21 to the base height, so the window becomes 491 high.
    EXPECT_EQ(w.height(), 470 + 21);
    EXPECT_EQ(w.windowTitle(), QString(22, ' ') + "PELM Wiv Vyx Dialvo");
}

// Looking at a device writes none of its LUT bank registers: choosing a
// device in the selector opens every device, the one left included.
TEST_F(DriverDevices, ChoosingADeviceLeavesTheLutBanksAlone) {
    pnptest::InstallDevices({"tulq4k", "pelm4"});
    MainWindow w(-1);
    w.show();
    ASSERT_EQ(w.GetNumBoards(), 2);
    // Host access on bank 0 of LUT 1, LUT 5 selected: not what a new
    // colour-correction object would choose.
    const uint32_t kGlobalControl = 0, kColorCorrectionControl = 68;
    // Whole register values, keyed by device index and register number. They are read back after
    // the writes, so a later change in any bit of either register counts as a difference.
    std::map<std::pair<int, uint32_t>, uint32_t> before;
    for (int index : {0, 1}) {
        // A card separate from the window's, closed again at the end of each pass before the
        // window chooses a device.
        CZKR4Card other(uint16_t(index), false, DEVICETYPE_ZKR4, nullptr);
        ASSERT_TRUE(other.IsOpen());
        // The arguments after the register are value, mask and shift: this puts 0 into the top two
        // bits, and the next write puts 1 into bit 28. The other bits keep what they had.
        ASSERT_TRUE(other.WriteRegister(kGlobalControl, 0, 0xC0000000, 30));
        ASSERT_TRUE(other.WriteRegister(kColorCorrectionControl, 1, 0x10000000, 28));
        for (uint32_t reg : {kGlobalControl, kColorCorrectionControl})
            ASSERT_TRUE(other.ReadRegister(reg, &before[std::make_pair(index, reg)]));
    }
    // The window starts on device 0, so choosing 1 and then 0 makes each device once the one left
    // and once the one entered. Both are checked after each choice.
    for (int chosen : {1, 0}) {
        w.DeviceSelect(chosen);
        for (int index : {0, 1}) {
            CZKR4Card other(uint16_t(index), false, DEVICETYPE_ZKR4, nullptr);
            for (uint32_t reg : {kGlobalControl, kColorCorrectionControl}) {
                uint32_t now = 0;
                ASSERT_TRUE(other.ReadRegister(reg, &now));
                const uint32_t was = before[std::make_pair(index, reg)];
                EXPECT_EQ(now, was) << "device " << index << " register " << reg << " after choosing device "
                                    << chosen;
            }
        }
    }
}

TEST_F(DriverDevices, FollowsPlugAndUnplug) {
    pnptest::InstallDevices({"pelm3g"});
    MainWindow w(-1);
    w.show();
    ASSERT_EQ(w.GetNumBoards(), 1);
    // With a single device there is nothing to choose, so the selector is hidden. It comes back
    // below when a second device is added.
    EXPECT_FALSE(w.deviceSelector()->isVisibleTo(&w));
    ASSERT_EQ(pnptest::Tool("unplug sim0"), 0);
    // The count and the label are waited for separately, as this test does not rely on both
    // changing in the same update.
    EXPECT_TRUE(WaitFor([&] { return w.GetNumBoards() == 0; }));
    EXPECT_TRUE(WaitFor([&] { return Label(w) == "Hardware or software not installed"; }));
    EXPECT_FALSE(w.model().BoardOpened());
    // With no device the window takes no edit, and says why where edits are made.
    QLabel* note = w.paneStack()->findChild<QLabel*>("offlineNote");
    // Asserted because the pointer is used in the loop and again after the device returns.
    ASSERT_NE(note, nullptr);
    for (PaneTag tag : {kTabVideoSetup, kTabInfo}) {
        w.SelectListItem(tag);
        // Called directly so that the pane just selected is brought up to date now, without
        // waiting for the window's timer.
        w.UpdateStatus(kStatusUpdatePeriodic);
        EXPECT_TRUE(note->isVisibleTo(&w)) << tag;
        EXPECT_EQ(note->text(), "No Vyx device: changes made here reach no device") << tag;
        // The pane shown is disabled, not merely marked by the note, so an edit cannot be started
        // in it.
        EXPECT_FALSE(w.paneStack()->currentWidget()->isEnabled()) << tag;
    }
    EXPECT_FALSE(w.diagram()->MenusEnabled());

    ASSERT_EQ(pnptest::Tool("plug sim0"), 0);
    // Being listed and being online are both required: the checks that follow need a device that
    // answers, not just one that is counted.
    EXPECT_TRUE(WaitFor([&] { return w.GetNumBoards() == 1 && w.deviceState().online; }));
    EXPECT_EQ(w.boardInfo().deviceID, DEVICE_ID_PELM3G);
    EXPECT_TRUE(WaitFor([&] { return !note->isVisibleTo(&w); }));
    EXPECT_TRUE(w.paneStack()->currentWidget()->isEnabled());
    EXPECT_TRUE(w.diagram()->MenusEnabled());

    // "add" makes a new device with the serial given, and "remove" below takes it away again,
    // while "unplug" and "plug" above act on a device already installed.
    ASSERT_EQ(pnptest::Tool("add tulqxt sim7"), 0);
    EXPECT_TRUE(WaitFor([&] { return w.deviceSelector()->count() == 2; }));
    EXPECT_TRUE(w.deviceSelector()->isVisibleTo(&w));
    ASSERT_EQ(pnptest::Tool("remove sim7"), 0);
    EXPECT_TRUE(WaitFor([&] { return w.deviceSelector()->count() == 1; }));
}

TEST_F(DriverDevices, MultiWindowWindowSaysOffline) {
    pnptest::InstallDevices({"pelm3g", "tulqxt"});
    // Set before the window is made, since the window is built for the mode it finds.
    sMultiWindow = true;
    MainWindow w(1, nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    w.show();
    EXPECT_EQ(w.boardInfo().deviceID, DEVICE_ID_TULQXT);
    EXPECT_TRUE(WaitFor([&] { return w.deviceState().online; }));
    // A box a pane has open when the device goes stays answerable.
    auto* box = new QMessageBox(QMessageBox::Warning, "Box", "open", QMessageBox::Ok, w.paneStack()->currentWidget());
    // The box is a child of the current pane, and Qt passes the disabling of a widget on to its
    // children. A box disabled along with its pane while modal to the application would leave the
    // user with nothing to click.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    ASSERT_EQ(pnptest::Tool("unplug sim1"), 0);
    EXPECT_TRUE(WaitFor([&] { return Label(w) == "Device Offline"; }));
    EXPECT_TRUE(box->isEnabled());
    // Deleted here by hand: left open, this modal box would go on blocking the window for the rest
    // of the test. Deleting it also takes it off its parent's list of children.
    delete box;
    EXPECT_FALSE(w.deviceState().online);
    EXPECT_EQ(w.boardInfo().deviceID, DEVICE_ID_TULQXT);  // the window keeps its device
    // Where edits are made the window says they go nowhere, and takes none:
    // every pane, whichever is shown, and the diagram's menus.
    QLabel* note = w.paneStack()->findChild<QLabel*>("offlineNote");
    ASSERT_NE(note, nullptr);
    // The panes are visited one after another while the device is away, since the note and the
    // disabling must hold for a pane selected later as well as for the one that was open when it
    // went.
    for (PaneTag tag : {kTabVideoSetup, kTabFormat, kTabInfo}) {
        w.SelectListItem(tag);
        w.UpdateStatus(kStatusUpdatePeriodic);
        EXPECT_TRUE(note->isVisibleTo(&w)) << tag;
        EXPECT_EQ(note->text(), "Device Offline: changes made here reach no device") << tag;
        EXPECT_FALSE(w.paneStack()->currentWidget()->isEnabled()) << tag;
        // Both corners are mapped into the window's coordinates so that they can be compared. The
        // note's top must not lie above the pane stack's, that is, it belongs to the area where
        // edits are made.
        EXPECT_GE(note->mapTo(&w, QPoint(0, 0)).y(), w.paneStack()->mapTo(&w, QPoint(0, 0)).y()) << tag;
    }
    EXPECT_FALSE(w.diagram()->MenusEnabled());
    ASSERT_EQ(pnptest::Tool("plug sim1"), 0);
    EXPECT_TRUE(WaitFor([&] { return Label(w) != "Device Offline"; }));
    EXPECT_TRUE(WaitFor([&] { return !note->isVisibleTo(&w); }));
    EXPECT_TRUE(w.paneStack()->currentWidget()->isEnabled());
    EXPECT_TRUE(w.diagram()->MenusEnabled());
}

TEST_F(DriverDevices, DetectorOpensAWindowPerDevice) {
    pnptest::InstallDevices({"pelm3g", "tulqxt"});
    sMultiWindow = true;
    DeviceDetector detector;
    EXPECT_EQ(detector.GetKnownDeviceCount(), 0);  // the first pass runs a second after start-up
    // The pass is run by hand, so the test need not wait for the detector's timer.
    detector.DetectDevices();
    ASSERT_EQ(detector.GetKnownDeviceCount(), 2);
    MainWindow* first = detector.GetWindowForDeviceNum(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->boardInfo().deviceID, DEVICE_ID_PELM3G);
    // Numbers 0 and 1 are taken; a number without a window gives null, not another device's
    // window.
    EXPECT_EQ(detector.GetWindowForDeviceNum(2), nullptr);

    // Closing a window while its device stays brings a fresh one on the next pass.
    DeviceDetector::sDeviceDetector = &detector;
    // The static pointer set above is how a closing window reaches its detector. After this call
    // the window is no longer the detector's, so the test does not use "first" again.
    first->close();
    EXPECT_EQ(detector.GetWindowForDeviceNum(0), nullptr);
    EXPECT_EQ(detector.GetKnownDeviceCount(), 1);
    detector.DetectDevices();
    EXPECT_NE(detector.GetWindowForDeviceNum(0), nullptr);

    // A device that goes keeps its window.
    ASSERT_EQ(pnptest::Tool("unplug sim1"), 0);
    detector.DetectDevices();
    EXPECT_EQ(detector.GetKnownDeviceCount(), 2);
    // A null window is ignored and removes no entry from the count.
    detector.WindowClosed(nullptr);
    EXPECT_EQ(detector.GetKnownDeviceCount(), 2);
    // Cleared before the windows are deleted, so that none of them reports back to the detector,
    // and before the detector itself goes at the end of the test.
    DeviceDetector::sDeviceDetector = nullptr;
    qDeleteAll(detector.Windows());
}

// A register of the device of that serial, read past every window's card.
uint32_t RegisterOf(const std::string& serial, uint32_t reg) {
    // Opens a client of its own by serial, so the answer depends neither on a window's card nor on
    // the device's present number. 0xDEADBEEF is returned both when the device cannot be opened
    // and when the call fails.
    std::unique_ptr<vyxsim::UserClient> client;
    if (vyxsim::OpenUserClient(serial, &client) != 0)
        return 0xDEADBEEF;
    // The input is the register number and a second word with all 32 bits set; the reply is one
    // 64-bit word whose low half is the register's value.
    uint64_t in[2] = {reg, 0xFFFFFFFFu};
    uint64_t out[1] = {0};
    uint32_t count = 1;
    return client->Call(0, in, 2, nullptr, 0, out, &count, nullptr, nullptr) == 0 ? uint32_t(out[0]) : 0xDEADBEEF;
}

// In multi-window mode a window stays with the device it was opened for:
// when the devices move to other numbers each window follows its own, a
// window whose device went shows "Device Offline" and writes to no device,
// and it reaches its device again when that comes back.
TEST_F(DriverDevices, MultiWindowWindowsStayWithTheirDevices) {
    pnptest::InstallDevices({"tulq4k", "pelmwiv"});
    sMultiWindow = true;
    DeviceDetector detector;
    // Set before the first pass, so the windows that pass opens have a detector to report to.
    DeviceDetector::sDeviceDetector = &detector;
    detector.DetectDevices();
    ASSERT_EQ(detector.GetKnownDeviceCount(), 2);
    // The windows are fetched by number while the numbers still match the order of installation.
    // From here on the pointers stand for the devices, as the numbers will move.
    MainWindow* tulq = detector.GetWindowForDeviceNum(0);
    MainWindow* wiv = detector.GetWindowForDeviceNum(1);
    ASSERT_TRUE(tulq && wiv);
    // A new device gets a window of its own.
    ASSERT_EQ(pnptest::Tool("add pelm4"), 0);
    detector.DetectDevices();
    ASSERT_EQ(detector.GetKnownDeviceCount(), 3);
    MainWindow* pelm = detector.GetWindowForDeviceNum(2);
    ASSERT_NE(pelm, nullptr);
    EXPECT_EQ(pelm->boardInfo().deviceID, DEVICE_ID_PELM4);

    // With the first device gone the others close up: the Wiv goes from number 1 to 0 and the
    // Pelm4 from 2 to 1.
    ASSERT_EQ(pnptest::Tool("unplug sim0"), 0);
    // The condition itself runs a detector pass each time round, and WaitFor handles events
    // between passes, so the windows' own updates go on as well. It holds only when every window
    // has settled in the same moment.
    EXPECT_TRUE(WaitFor([&] {
        detector.DetectDevices();
        return Label(*tulq) == "Device Offline" && wiv->defaultDeviceNumber() == 0 &&
               pelm->defaultDeviceNumber() == 1 && wiv->deviceState().online && pelm->deviceState().online;
    }));
    EXPECT_TRUE(tulq->deviceGone());
    EXPECT_EQ(tulq->boardInfo().deviceID, DEVICE_ID_TULQ4K);  // its layout stays
    EXPECT_EQ(wiv->boardInfo().deviceID, DEVICE_ID_WIV);
    EXPECT_NE(Label(*pelm), "Device Offline");
    // Three entries for two devices present: the window whose device went still counts.
    EXPECT_EQ(detector.GetKnownDeviceCount(), 3);

    // Baselines are read by serial, so they stay with the same two devices whatever their numbers
    // are now.
    const uint32_t wivFormat = RegisterOf("sim1", 0), pelmFormat = RegisterOf("sim2", 0);
    // The Tulq4K's window was opened as number 0, which now belongs to the Wiv. A window that
    // wrote by its old number would change the Wiv's register here.
    tulq->model().SetVideoFormat(ZKR4_FORMAT_720p_5000);
    tulq->UpdateStatus(kStatusUpdatePeriodic);
    EXPECT_EQ(RegisterOf("sim1", 0), wivFormat) << "the Tulq4K's window wrote the Wiv";
    EXPECT_EQ(RegisterOf("sim2", 0), pelmFormat) << "the Tulq4K's window wrote the Pelm4";
    EXPECT_EQ(Label(*tulq), "Device Offline");
    // The counterpart of the checks above: the same format set through the right window does
    // change register 0, so an unchanged value there really means that nothing was written.
    wiv->model().SetVideoFormat(ZKR4_FORMAT_720p_5000);
    EXPECT_NE(RegisterOf("sim1", 0), wivFormat) << "the Wiv's window reaches its device";

    // Back, at its old number: every window finds its own device again, and
    // no window is added.
    ASSERT_EQ(pnptest::Tool("plug sim0"), 0);
    EXPECT_TRUE(WaitFor([&] {
        detector.DetectDevices();
        return !tulq->deviceGone() && tulq->deviceState().online && wiv->defaultDeviceNumber() == 1 &&
               pelm->defaultDeviceNumber() == 2 && wiv->deviceState().online && pelm->deviceState().online;
    }));
    EXPECT_EQ(detector.GetKnownDeviceCount(), 3);
    // The same pointer as at the start, so the old window took its device up again and was not
    // replaced.
    EXPECT_EQ(detector.GetWindowForDeviceNum(0), tulq);
    EXPECT_NE(Label(*tulq), "Device Offline");
    // Read just before the write. The format set while the device was away did not reach it, so
    // setting the same format now must change the register.
    const uint32_t tulqFormat = RegisterOf("sim0", 0);
    tulq->model().SetVideoFormat(ZKR4_FORMAT_720p_5000);
    EXPECT_NE(RegisterOf("sim0", 0), tulqFormat);
    DeviceDetector::sDeviceDetector = nullptr;
    qDeleteAll(detector.Windows());
}

// What a message box showed, and the button the test pressed in it.
struct BoxSeen {
    QString title, text, informative;
    QStringList buttons;
    // Empty when the box has no default button.
    QString defaultButton;
};

// Answers the next message box with the button of that text.
void AnswerNextBox(BoxSeen& seen, const QString& press) {
    // The timer is on the heap because this function returns before the box opens. A modal box
    // runs an event loop of its own, and the timer fires inside it. It deletes itself once it has
    // answered.
    QTimer* poll = new QTimer;
    // The button's text is copied, but "seen" is held by reference: the caller's object must live
    // until the box has been answered.
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, press] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QMessageBox* box = qobject_cast<QMessageBox*>(w);
            // Other top-level widgets, the main window among them, and boxes not yet shown are
            // passed over; the timer tries again 20 ms later.
            if (!box || !box->isVisible())
                continue;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.informative = box->informativeText();
            // The click comes in the middle of the loop, but the remaining buttons and the default
            // button can still be read: code waiting for the box goes on only after this slot has
            // returned.
            for (QAbstractButton* b : box->buttons()) {
                seen.buttons << b->text();
                if (b->text() == press)
                    b->click();
            }
            seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            // deleteLater, since the timer is still running its own slot here. Returning at once
            // keeps it to a single box.
            poll->deleteLater();
            return;
        }
    });
    poll->start(20);
}

TEST_F(DriverDevices, FirmwareBoxNamesDevicesWithOlderFirmware) {
    pnptest::InstallDevices({"pelm3g", "pelm3g"});
    simtest::BitfileFields f;
    f.design = simtest::DesignFieldFor(DEVICE_ID_PELM3G);
    // A date far in the future makes the file newer than whatever firmware the simulated devices
    // report.
    f.date = "2099/12/31";
    // The folder has to exist first: opening an output file does not create the directories above
    // it.
    ASSERT_TRUE(vyxplatform::MakeFolders(ZKR4GetFirmwareFolderPath()));
    std::vector<uint8_t> bytes = simtest::MakeBitfile(f);
    std::ofstream(ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    MainWindow w(-1);  // start-up does not check the firmware
    w.show();
    BoxSeen seen;
    // Armed before the call that opens the box, because RescanDevices(true) does not return until
    // the box is answered.
    AnswerNextBox(seen, "Cancel");
    w.RescanDevices(true);
    EXPECT_EQ(seen.title, "Firmware Update Needed");
    // One box covers both devices, with their count in the first line and a line for each name.
    EXPECT_EQ(seen.text, "2 Devices Need a Firmware Update:\nPelm3G - 0\nPelm3G - 1");
    EXPECT_EQ(seen.informative, "Switch to the Firmware panel now?");
    // The order of the buttons in a message box depends on the platform's style, so they are
    // sorted before the comparison.
    seen.buttons.sort();
    EXPECT_EQ(seen.buttons, (QStringList{"Cancel", "OK"}));
    EXPECT_EQ(seen.defaultButton, "OK");
    // "Cancel" leaves the pane as it was; the same box answered with "OK" below goes to Firmware.
    EXPECT_EQ(w.currentPane(), kTabControl);

    BoxSeen again;
    AnswerNextBox(again, "OK");
    w.RescanDevices(true);
    EXPECT_EQ(w.currentPane(), kTabFirmware);

    // On the firmware pane: one "OK" and nothing selected.
    BoxSeen onPane;
    AnswerNextBox(onPane, "OK");
    w.RescanDevices(true);
    EXPECT_EQ(onPane.informative, "Please update the device firmware at your earliest convenience.");
    EXPECT_EQ(onPane.buttons, QStringList{"OK"});
    EXPECT_EQ(w.currentPane(), kTabFirmware);
    w.SelectDefaultDevice(0);
}

// An update a shutdown cut short leaves its mark and a flash without the
// file: the next start says so and offers the file again.
TEST_F(DriverDevices, AnUpdateCutShortIsOfferedAgainAtTheNextStart) {
    pnptest::InstallDevices({"pelm3g"});
    simtest::BitfileFields f;
    f.design = simtest::DesignFieldFor(DEVICE_ID_PELM3G);
    f.dataLength = 5000;
    const std::string path = simtest::WriteTempFile(simtest::MakeBitfile(f), "chosen.bit");
    std::string serial;
    {
        // The card is opened just to read the serial and is closed by the end of this scope,
        // before the window opens the device.
        CZKR4Card card(0);
        ASSERT_TRUE(card.IsOpen());
        card.GetSerialNumberString(serial);
    }
    // The mark's path is derived from the device's serial, so it stays with the device when its
    // number changes.
    const std::string mark = ZKR4FirmwareUpdateMarkPath(serial);
    // The folder is the path up to its last slash, and it is made for the user alone.
    ASSERT_TRUE(vyxplatform::MakeFolders(mark.substr(0, mark.rfind('/')), 0700));
    // The mark's content is the path of the bit file being installed. That file was never written
    // to this device's flash, which is the state of an update that did not finish.
    std::ofstream(mark) << path << "\n";

    BoxSeen seen;
    // Armed before the window is made, since the box belongs to its start-up and may open as soon
    // as events run.
    AnswerNextBox(seen, "Later");
    MainWindow w(-1);
    w.show();
    // The title stays empty until the answering timer has found the box, so this waits for the
    // answer as well as the box.
    EXPECT_TRUE(WaitFor([&] { return !seen.title.isEmpty(); }));
    EXPECT_EQ(seen.title, "Firmware Update Interrupted");
    EXPECT_EQ(seen.text, "The Last Firmware Update of Pelm3G - 0 Was Interrupted");
    EXPECT_TRUE(seen.informative.contains(QString::fromStdString(path))) << seen.informative.toStdString();
    EXPECT_TRUE(seen.informative.contains("Update the firmware again now?")) << seen.informative.toStdString();
    seen.buttons.sort();
    EXPECT_EQ(seen.buttons, (QStringList{"Later", "Update Again"}));
    EXPECT_EQ(seen.defaultButton, "Update Again");
    // Put off: the mark stays for the next start.
    EXPECT_EQ(ZKR4FirmwareUpdateMark(serial), path);
}


// Every box and file dialog the window opens, answered in turn: a message
// box by the button of the text given for its title (none given fails the
// test with its text), a file dialog with the file given.
struct Answers {
    // Must be made before the window whose boxes it answers, and must outlive them: the timer's
    // lambda holds "this".
    explicit Answers(std::initializer_list<std::pair<const QString, QString>> buttons, QString file = QString())
        : buttons(buttons), file(std::move(file)) {
        QObject::connect(&poll, &QTimer::timeout, [this] { Answer(); });
        poll.start(20);
    }
    // Runs at each tick and deals with at most one dialog, then returns. The next tick takes the
    // next one, so a chain of boxes is worked through in the order in which they open.
    void Answer() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (QFileDialog* dialog = qobject_cast<QFileDialog*>(w)) {
                seen << BoxSeen{dialog->windowTitle(), QString(), QString(), {}, QString()};
                // A test that names no file makes a dialog that opens count as cancelled; the
                // dialog is noted in "seen" either way.
                if (file.isEmpty())
                    dialog->reject();
                else {
                    // Typed into its file name field, as a user does: once that
                    // field has the focus, as it soon has, selectFile sets nothing.
                    if (QLineEdit* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                        name->setText(file);
                    else
                        dialog->selectFile(file);
                    // Queued, as is the click further down: what it sets off, perhaps another box
                    // with its own event loop, then runs after Answer has returned and the timer
                    // is free to fire again.
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                }
                return;
            }
            QMessageBox* box = qobject_cast<QMessageBox*>(w);
            // The queued click may not have closed the box by the next tick, so a box already
            // answered is remembered and skipped.
            if (!box || answered.contains(box))
                continue;
            BoxSeen b{box->windowTitle(), box->text(), box->informativeText(), {}, QString()};
            for (QAbstractButton* button : box->buttons())
                b.buttons << button->text();
            b.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            seen << b;
            answered << box;
            const auto press = buttons.find(b.title);
            // Notes a failure for a title the test did not list, but carries on, so the box is
            // still closed and the test can finish.
            ADD_FAILURE_IF_UNEXPECTED(press != buttons.end(), b);
            // Starts from the escape button, which a title or button text that does not match will
            // leave in place. If the box has no escape button, its first button is pressed.
            QAbstractButton* chosen = box->escapeButton();
            for (QAbstractButton* button : box->buttons())
                if (press != buttons.end() && button->text() == press->second)
                    chosen = button;
            QMetaObject::invokeMethod(chosen ? chosen : box->buttons().value(0), "click", Qt::QueuedConnection);
            return;
        }
    }
    static void ADD_FAILURE_IF_UNEXPECTED(bool expected, const BoxSeen& b) {
        if (!expected)
            ADD_FAILURE() << "unexpected box: " << b.title.toStdString() << ": " << b.text.toStdString() << " "
                          << b.informative.toStdString();
    }
    // Gives the first box seen with that title, or null. The pointer leads into "seen", which
    // grows as boxes are answered, so use it before events run again.
    const BoxSeen* Find(const QString& title) const {
        for (const BoxSeen& b : seen)
            if (b.title == title)
                return &b;
        return nullptr;
    }
    std::map<QString, QString> buttons;
    QString file;
    QList<BoxSeen> seen;
    QList<QObject*> answered;
    // Declared last and so destroyed first: no tick can come once the lists above are going away.
    QTimer poll;
};

// A device whose last update ended one way or another: its flash, its mark,
// the programming state and the firmware folder's bit file.
struct LastRun : DriverDevices {
    // Leaves the device in the state after a good update: "chosen" is installed whole, and card
    // and serial are ready. Each test then spoils just what its case needs. The base's SetUp comes
    // first because it resets the devices.
    void SetUp() override {
        DriverDevices::SetUp();
        pnptest::InstallDevices({"pelm3g"});
        ASSERT_TRUE(card.Open(0));
        card.GetSerialNumberString(serial);
        chosen = Bitfile(6000, 1, "chosen.bit");
        // ThreadRun is called directly, so the installation runs in this thread and is over when
        // the call returns.
        ASSERT_EQ(CZKR4FirmwareInstallerThread(Info(), chosen, false).ThreadRun(), VyxStatusSuccess);
        ASSERT_TRUE(vyxplatform::MakeFolders(ZKR4GetFirmwareFolderPath()));
    }
    void TearDown() override {
        // Register failures are lifted and the card is closed before the base resets the devices,
        // so no test leaves a held device or a failing one to the next.
        vyxsim::ClearRegisterFailures();
        card.Close();
        DriverDevices::TearDown();
    }
    ZKR4DeviceInfo Info() {
        ZKR4DeviceInfo info;
        info.deviceID = DEVICE_ID_PELM3G;
        info.deviceIndex = 0;
        info.deviceName = "Pelm3G - 0";
        return info;
    }
    // Files of different length or seed differ in content, and the seed is also the last digit of
    // the date: seed 3 gives "2027/01/13". Use a seed of one digit, or the date gets too long.
    std::string Bitfile(uint32_t length, uint32_t seed, const std::string& name) {
        simtest::BitfileFields f;
        f.design = simtest::DesignFieldFor(DEVICE_ID_PELM3G);
        f.dataLength = length;
        f.seed = seed;
        f.date = "2027/01/1" + std::to_string(seed);
        return simtest::WriteTempFile(simtest::MakeBitfile(f), name);
    }
    // Puts a copy into the firmware folder under the name expected for this device, replacing what
    // was there.
    void ModelFile(const std::string& from) {
        std::ifstream in(from, std::ios::binary);
        std::ofstream(ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G), std::ios::binary | std::ios::trunc) << in.rdbuf();
    }
    void Mark(const std::string& bitfile) {
        const std::string mark = ZKR4FirmwareUpdateMarkPath(serial);
        ASSERT_TRUE(vyxplatform::MakeFolders(mark.substr(0, mark.rfind('/')), 0700));
        std::ofstream(mark) << bitfile << "\n";
    }
    // Overwrites 256 bytes at offset 4096 with 0xFF, inside the 6000 data bytes installed by
    // SetUp, so the flash no longer matches. Opening for both reading and writing keeps the rest
    // of the flash file; writing alone would empty it.
    void CutShort() {
        std::vector<uint8_t> erased(256, 0xFF);
        std::fstream flash(vyxsim::FlashFilePath(serial), std::ios::in | std::ios::out | std::ios::binary);
        flash.seekp(4096);
        flash.write(reinterpret_cast<const char*>(erased.data()), std::streamsize(erased.size()));
    }
    // Compares as many bytes of the flash, from its start, as the file is long; what lies behind
    // is not looked at. A missing or empty file gives false, so it cannot pass as a match.
    bool FlashHolds(const std::string& path) {
        std::ifstream a(path, std::ios::binary), b(vyxsim::FlashFilePath(serial), std::ios::binary);
        std::vector<char> file((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        std::vector<char> flash(file.size());
        b.read(flash.data(), std::streamsize(flash.size()));
        return !file.empty() && file == flash;
    }
    // A read that fails leaves the value at 0.
    uint32_t Register(uint32_t reg) {
        uint32_t value = 0;
        card.ReadRegister(reg, &value);
        return value;
    }
    // The window's firmware pane made safe for a test: no shutdown, only
    // the test's own children quit.
    static void Tame(MainWindow& w) {
        // Call it after making the window and before events run, so that the pane is changed
        // before anything can use it.
        FirmwarePane* pane = w.findChild<FirmwarePane*>();
        ASSERT_TRUE(pane);
        pane->launchShutdown = nullptr;
        // The filter accepts a process only if its parent is this test process, so programs of the
        // same name that a user has running are left alone.
        pane->toolQuitter =
            vyxplatform::NamedProcessQuitter([](const vyxplatform::ProcessEntry& p) { return p.parentPid == int(getpid()); }, 2, 200);
    }
    CZKR4Card card;
    std::string serial, chosen;
};

// A program of the SDK verified the whole flash (the state stays
// "verifying"): the next start asks nothing when the folder's file is the
// flash's, and says the flash holds another design, "Later" first, when not.
TEST_F(LastRun, AVerifyThatPassedIsNoInterruptedUpdate) {
    struct Case {
        const char* name;
        bool folderHoldsTheFlashsFile;
    };
    for (const Case& k : {Case{"the folder's file", true}, Case{"another file in the folder", false}}) {
        SCOPED_TRACE(k.name);
        // The other file differs in both length and seed, so it cannot match the flash.
        ModelFile(k.folderHoldsTheFlashsFile ? chosen : Bitfile(7000, 2, "other.bit"));
        {
            // The verifying card is closed at the end of this scope, and the programming state it
            // leaves behind is still 4 afterwards, as the next line asserts.
            CZKR4Card sdk(0);
            ASSERT_TRUE(sdk.VerifyMainFlash(chosen.c_str())) << sdk.GetFlashError();
        }
        ASSERT_EQ(Register(10370), 4u);
        // Just this one title is listed, so a box that spoke of an interrupted update would fail
        // the test by its title.
        Answers answers({{"Other Firmware Installed", "Later"}});
        MainWindow w(-1);
        Tame(w);
        w.show();
        ASSERT_TRUE(WaitFor([&] { return w.startUpCheckDone(); }, 60));
        QApplication::processEvents();
        if (k.folderHoldsTheFlashsFile) {
            EXPECT_TRUE(answers.seen.isEmpty());
        } else {
            ASSERT_EQ(answers.seen.size(), 1);
            const BoxSeen& b = answers.seen.first();
            EXPECT_EQ(b.text, "Pelm3G - 0 Holds Another Firmware Design");
            EXPECT_FALSE(b.text.contains("Interrupted"));
            EXPECT_EQ(b.defaultButton, "Later");
        }
        // In both cases the start-up check leaves the flash as it was, and the state register has
        // gone from 4 to 5.
        EXPECT_TRUE(FlashHolds(chosen));
        EXPECT_EQ(Register(10370), 5u);
    }
}

// Killed mid-update, its bit file then moved away: the next start still says
// the update was interrupted and offers to choose the file, which is then
// installed whole.
TEST_F(LastRun, AnInterruptedUpdateWhoseFileIsGoneOffersToChooseOne) {
    // Made with the length and seed of "chosen". Mark stores just the path, so the file can be
    // deleted afterwards and leave a mark that points to nothing.
    const std::string gone = Bitfile(6000, 1, "moved away.bit");
    Mark(gone);
    std::remove(gone.c_str());
    CutShort();
    card.WriteRegister(10370, 3);
    // Different from the file installed before, so finding it in the flash at the end proves that
    // a new installation took place.
    const std::string replacement = Bitfile(9000, 3, "found again.bit");
    // The answers follow the update through: choose a file, for which the dialog gets the
    // replacement, agree to install it, and decline what the last box offers.
    Answers answers({{"Firmware Update Interrupted", "Choose File..."},
                     {"Install Firmware", "Continue"},
                     {"Firmware Updated", "Cancel"}},
                    QString::fromStdString(replacement));
    MainWindow w(-1);
    Tame(w);
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.startUpCheckDone(); }, 60));
    const BoxSeen* told = nullptr;
    // The pointer is set inside the condition and the checks on it follow at once, with no events
    // run in between.
    ASSERT_TRUE(WaitFor([&] { return (told = answers.Find("Firmware Update Interrupted")) != nullptr; }));
    EXPECT_EQ(told->text, "The Last Firmware Update of Pelm3G - 0 Was Interrupted");
    EXPECT_TRUE(told->informative.contains(QString::fromStdString(gone))) << told->informative.toStdString();
    EXPECT_TRUE(told->informative.contains("Cannot open bit file")) << told->informative.toStdString();
    EXPECT_EQ(told->defaultButton, "Choose File...");
    ASSERT_TRUE(WaitFor([&] { return answers.Find("Firmware Updated") != nullptr; }, 60));
    // The window holds pane selection back during an update, so this waits until it has let go.
    EXPECT_TRUE(WaitFor([&] { return w.IsPaneSelectionEnabled(); }));
    EXPECT_TRUE(FlashHolds(replacement));
    // An update that completes takes its mark away; an empty text means that there is none.
    EXPECT_EQ(ZKR4FirmwareUpdateMark(serial), "");
}

// The flash is compared off the GUI thread: the window's events go on while
// a flash that stays busy holds the check.
TEST_F(LastRun, TheStartUpCheckLeavesTheWindowRunning) {
    Mark(chosen);
    CutShort();
    Answers answers({{"Firmware Update Interrupted", "Later"}});
    // Set before the window is made, so its check meets a busy flash and cannot finish before the
    // test has looked.
    vyxsim::SetFlashStuckBusy(true);
    MainWindow w(-1);
    // An assertion that fails frees the flash before the window joins its
    // check (TearDown clears it again).
    struct FreeFlash {
        ~FreeFlash() { vyxsim::SetFlashStuckBusy(false); }
    } freeFlash;
    Tame(w);
    w.show();
    bool ticked = false;
    // A timer of zero fires as soon as the window's event loop gets a turn. Together with the next
    // check, that the comparison is still running, it shows that the two go on side by side.
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(WaitFor([&] { return ticked; }));
    EXPECT_TRUE(w.startUpCheckRunning());
    vyxsim::SetFlashStuckBusy(false);
    ASSERT_TRUE(WaitFor([&] { return w.startUpCheckDone(); }, 60));
    EXPECT_TRUE(WaitFor([&] { return answers.Find("Firmware Update Interrupted") != nullptr; }));
    // "Later" keeps the mark, and it still names the file.
    EXPECT_EQ(ZKR4FirmwareUpdateMark(serial), chosen);
}

// --- Dialvo's run as a whole ---

// The event loop ends by itself (the last window gone); a quit signal that
// comes after, as the loop ends or while the program tears down, still ends
// Dialvo by that signal, as the logout that sent it expects.
TEST(DialvoRun, AQuitSignalAfterTheEventLoopEndsDialvoByIt) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr) << "Dialvo makes its own application object";
    struct Case {
        const char* when;
        void (*atStart)();  // runs as Dialvo makes its application object
        int signal;         // 0: ends with the loop's code
    } cases[] = {
        {"no signal",
         [] { QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection); }, 0},
        {"as the event loop ends",
         [] {
             // aboutToQuit is sent when the event loop is ending, so the signal arrives after the
             // loop has decided to stop with code 0.
             QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { raise(SIGTERM); });
             // Queued, because the application object is only now being made: the call waits until
             // the event loop runs and ends it then.
             QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
         },
         SIGTERM},
        {"as the application object goes",
         [] {
             // destroyed is sent from the QObject part of the destructor, when the application's
             // own parts are already gone. This is the later of the two moments tested.
             QObject::connect(qApp, &QObject::destroyed, [] { raise(SIGHUP); });
             QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
         },
         SIGHUP},
    };
    for (const Case& c : cases) {
        // Each case runs in a child process, as it may end by a signal and needs an application
        // object of its own.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Qt runs this routine when the application object is made, which RunDialvo does in
            // the next step.
            qAddPreRoutine(c.atStart);
            char name[] = "dialvo", pretend[] = "-m";
            char* argv[] = {name, pretend, nullptr};
            // _exit leaves out the exit handlers and buffered output copied from the test process
            // by the fork, so the child reports nothing on its behalf.
            _exit(RunDialvo(2, argv));
        }
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        pid_t ended = 0;
        // With WNOHANG a result of 0 means that the child still runs. The loop ends with its pid,
        // with -1 on an error, or after two minutes.
        while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A child that hangs is killed and then waited for, so it does not stay behind as a
        // zombie. The failure is noted and the remaining cases still run.
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << c.when << ": dialvo did not end";
            continue;
        }
        ASSERT_EQ(ended, child) << c.when;
        // With a signal expected, the process must have been ended by it; a normal exit with some
        // code does not count. With 0 it must have exited with code 0.
        const bool asExpected = c.signal ? WIFSIGNALED(status) && WTERMSIG(status) == c.signal
                                         : WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(asExpected) << c.when << ": "
                                << (WIFSIGNALED(status) ? "ended by signal " : "exited with ")
                                << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    }
}

}  // namespace
