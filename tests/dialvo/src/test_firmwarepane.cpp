// The firmware pane on simulated devices: the bit files of the firmware
// folder in the popup with their dates, installing one into the simulated
// flash with the progress shown, dropped files checked before anything is
// flashed, the tools asked to quit (children of this test only), and the
// shutdown offered at the end (never run: the launcher only records).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "bitfilemaker.h"
#include "firmwarepane.h"
#include "flashfiles.h"
#include "namedchild.h"
#include "panewindowtest.h"
#include "simregs.h"
#include "vyxiokittest.h"
#include "zkr4userclient.h"
#include "simtesthooks.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "panetestutil.h"
#include "vyxplatform.h"
#include "vyxstyle.h"
#include "vyxtestenv.h"
#include "zkr4firmwareinstallerthread.h"
#include "zkr4utils.h"

// gtest finds PrintTo by argument-dependent lookup, so it stands in the global namespace beside
// QStringList; inside the unnamed namespace below it would not be found. An empty list prints as
// "", the same as a list with one empty string.
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << '"' << list.join("\", \"").toStdString() << '"'; }

using panetest::PaneWindow;
using panetest::Texts;

namespace {

// Compared with the status label's whole style sheet, so the spelling has to match to the
// character. The pixel count in the programming failure test looks for the same 165, 80, 80.
const char kErrorStyle[] = "color: rgb(165,80,80)";

// One message box as it showed.
struct Box {
    // defaultButton is the button's text and stays empty when the box has no default. The buttons
    // are in the order the box returns them, which is why tests look them up by name or sort them
    // first.
    QString title, text, informative, defaultButton;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the message boxes that open, in order, by clicking the button
// with the next text of the script; a box beyond the script is closed by
// its escape button and noted as well.
class BoxScript {
public:
    // A message box runs its own event loop inside the call that opened it, so the test is stuck
    // there until something clicks. This timer fires in that loop and does the clicking. A script
    // therefore has to exist before the click, drop or tick that may open a box.
    explicit BoxScript(QStringList answers) : m_answers(std::move(answers)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(5);
    }
    // Returned by reference and still growing while the script lives; tests read it after the call
    // that opened the box has returned.
    const QList<Box>& boxes() const { return m_boxes; }
    // The titles and texts seen, for failure messages.
    std::string Seen() const {
        std::string text;
        for (const Box& b : m_boxes)
            text += "[" + b.title.toStdString() + ": " + b.text.toStdString() + " / " + b.buttons.join(",").toStdString() + "] ";
        return text;
    }

private:
    // Looks through all top-level windows, because the pane makes its boxes itself and hands the
    // test no pointer to them. Two boxes open in the same round would take one answer apiece.
    void Poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QMessageBox* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("answered").toBool())
                continue;
            // The click below is only queued, so the box can still be visible at the next poll.
            // Without this mark it would be noted twice and would use up the answer meant for the
            // following box.
            box->setProperty("answered", true);
            Box seen{box->windowTitle(), box->text(), box->informativeText(), QString(), {}, box->icon()};
            if (box->defaultButton())
                seen.defaultButton = box->defaultButton()->text();
            QAbstractButton* chosen = nullptr;
            // The answer is taken off the script whether or not the box has a button of that name,
            // so a wrong text does not shift the later answers. An exhausted script gives an empty
            // string and leads to the fallback below.
            const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
            for (QAbstractButton* b : box->buttons()) {
                seen.buttons << b->text();
                if (b->text() == answer)
                    chosen = b;
            }
            m_boxes << seen;
            // With no matching button the box is still closed, so an unexpected box shows up as a
            // failed expectation on the count or the texts and not as a hung test. A box without
            // an escape button gets its first button clicked.
            if (!chosen)
                chosen = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
            // Queued, so that the click runs from the event loop after Poll has returned and the
            // box is already in m_boxes. The code that opened the box then goes on with a complete
            // record.
            QMetaObject::invokeMethod(chosen, "click", Qt::QueuedConnection);
        }
    }

    QStringList m_answers;
    QList<Box> m_boxes;
    // Declared last and so destroyed first: the timer, and with it the connection whose lambda
    // holds this, is gone before the two lists Poll works on.
    QTimer m_poll;
};

// The filter for the tool quitter. A process of the same name that somebody runs on the test
// machine has another parent and gets no signal.
bool MyChild(const vyxplatform::ProcessEntry& p) { return p.parentPid == int(getpid()); }

// Dialvo's own look, so that the pictures show what a person sees.
void UseDialvoLook() {
    // One style for the whole test process. QApplication::setStyle takes ownership of the object,
    // so it is neither deleted here nor made anew for the next window.
    static VyxStyle* style = nullptr;
    if (style)
        return;
    style = new VyxStyle(VyxStyleLookSlate);
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
    qApp->setStyleSheet(style->getStyleSheet());
}

// The window's picture as saved, and a widget's place in it.
QImage Picture(PaneWindow& w, const QString& name) { return QImage(w.Screenshot(name)); }
// The result is in the coordinates of top, which must be an ancestor of the widget, as mapTo
// requires. With the window as top, the rectangle can be used on the picture of that window.
QRect PlaceIn(QWidget* top, QWidget* widget) { return QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()); }

struct FirmwareWindow : PaneWindow {
    explicit FirmwareWindow(const char* sim) : PaneWindow(sim, kTabFirmware), p(as<FirmwarePane>()) {
        UseDialvoLook();
        // Keeps the program and its arguments as one list, so a test can compare the whole command
        // and count how often it was asked for.
        p->launchShutdown = [this](const QString& program, const QStringList& arguments) {
            shutdowns << (QStringList{program} + arguments);
        };
        // The 2 is the number of requests a tool gets before the quitter gives up, as the warning
        // "did not quit after 2 requests" in the tools test spells out.
        p->toolQuitter = vyxplatform::NamedProcessQuitter(MyChild, 2, 200);
        // PutFirmware opens its file with an ofstream, which creates no folders and whose state is
        // not checked here, so the folder has to be there first.
        vyxplatform::MakeFolders(ZKR4GetFirmwareFolderPath());
        // The rescan that follows the device's arrival, before any firmware is in the folder.
        for (int i = 0; i < 3; i++)
            Tick();
    }
    // The register failures belong to the simulator and not to this window. Clearing them in the
    // destructor also covers a test that an ASSERT left early, so the next test starts with a
    // device that answers.
    ~FirmwareWindow() { vyxsim::ClearRegisterFailures(); }

    CZKR4Card& card() { return *model().GetCard(); }
    // The simulated flash is a file found by the card's serial number. Tests read or hash it
    // directly, and so check the flash without going through the pane or the installer.
    std::string FlashPath() {
        std::string serial;
        card().GetSerialNumberString(serial);
        return vyxsim::FlashFilePath(serial);
    }

    // The date the driver reports for the loaded design.
    void SetInstalledDate(const std::string& date) {
        // Reads the driver's record, changes the date and writes it back, so the other fields stay
        // as they were. An ASSERT that fails here leaves this helper only; the calling test
        // carries on.
        BITFILE_INFO_STRUCT info;
        std::memset(&info, 0, sizeof info);
        ASSERT_TRUE(card().DriverGetBitFileInformation(info));
        std::memset(info.dateText, 0, sizeof info.dateText);
        // At most the size of the field is copied. A shorter date is followed by the zeros set
        // above, while one that fills the field has no terminating NUL, which is the case the
        // popup test uses at its end.
        std::memcpy(info.dateText, date.data(), std::min(date.size(), sizeof info.dateText));
        ASSERT_TRUE(card().DriverSetBitFileInformation(info));
    }

    // Writes the model's bit file into the firmware folder; its bytes.
    std::vector<uint8_t> PutFirmware(ZKR4DeviceID id, const std::string& date, uint32_t length = 4000) {
        // The header gets the design that belongs to the id and the true data length, so the file
        // is one the installer accepts for that model. A second call for the same id replaces the
        // file.
        simtest::BitfileFields f;
        f.design = simtest::DesignFieldFor(id);
        f.date = date;
        f.dataLength = length;
        const std::vector<uint8_t> bytes = simtest::MakeBitfile(f);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete on disk before the pane or the installer opens it.
        std::ofstream(ZKR4FirmwareBitfilePath(id), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return bytes;
    }

    // Ticks until the update has been handled, noting the progress shown
    // on every tick that saw it run.
    void RunUpdate() {
        // The pane drops its thread pointer once it has dealt with the end, which is what stops
        // the loop. The result box opens inside one of these ticks, so a BoxScript must be alive.
        // The count bounds the loop should the pane never let go of the thread.
        for (int i = 0; p->updateThread() && i < 1000000; i++) {
            Tick();
            // The thread is asked for again after the tick, since that tick may have been the one
            // that dropped it. If the installer ended before any tick, nothing is recorded and
            // shown stays empty.
            if (p->updateState() == kFirmwareUpdate_Running && p->updateThread() && p->updateThread()->Active()) {
                shown.push_back({p->progressBar()->value(), p->progressBar()->maximum()});
                phases << p->statusLabel()->text();
                // The &= makes a lapse stick: one tick with the selection, the button or the popup
                // enabled, or the bar hidden, leaves selectionLocked false for the rest of the
                // test.
                selectionLocked &= !window().IsPaneSelectionEnabled() && !p->installButton()->isEnabled() &&
                                   !p->firmwarePopup()->isEnabled() && !p->progressBar()->isHidden();
            }
        }
    }

    // Waits until the installer thread has ended, without a tick.
    void WaitForThread() {
        // Since no tick runs, the pane keeps its state and its thread pointer although the
        // installer has finished. RunUpdate must follow, so that the pane handles the end and
        // shows its box.
        while (p->updateThread() && p->updateThread()->Active())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    FirmwarePane* p;
    QList<QStringList> shutdowns;
    std::vector<std::pair<int, int>> shown;
    QStringList phases;
    // Starts true and can only be cleared, so it also reads true when no tick saw the update run.
    // A test that relies on it needs a sign that such ticks took place, such as a non-empty shown.
    bool selectionLocked = true;
};

// Writes to the temporary folder and not to the firmware folder, so the popup does not list the
// file; it is meant for dropping. A declared length of -1 leaves the header with the true length,
// and an empty design means the one belonging to the id.
std::string WriteBitfile(const std::string& name, ZKR4DeviceID id, uint32_t length = 3000, int64_t declared = -1,
                         const std::string& design = "") {
    simtest::BitfileFields f;
    f.design = design.empty() ? simtest::DesignFieldFor(id) : design;
    f.date = "2014/10/05";
    f.dataLength = length;
    f.declaredLength = declared;
    return simtest::WriteTempFile(simtest::MakeBitfile(f), name);
}

// The caller owns the result; DragOnto takes it over and deletes it.
QMimeData* Urls(const QList<QUrl>& urls) {
    QMimeData* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Hands the pane a drag entering it, then a drop (straight to the pane's
// event handler: there is no drag in progress to route them); whether the
// drag was accepted.
bool DragOnto(QObject* pane, QMimeData* data, bool drop) {
    // The return value tells about the enter event alone. The drop is sent even when the enter was
    // refused, so the pane's check at the drop is exercised too. A box opened by the drop has been
    // answered by the time this returns, and a confirmed install is then already running.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Sets the event to refused first, so that an accepted state afterwards can only come from the
    // pane.
    enter.ignore();
    pane->event(&enter);
    const bool accepted = enter.isAccepted();
    if (drop) {
        QDropEvent event(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        pane->event(&event);
    }
    // Both events were handled directly and not posted, so nothing refers to the data any more.
    delete data;
    return accepted;
}

TEST(FirmwarePane, PopupListsTheFolderFilesWithTheirDates) {
    FirmwareWindow w("pelm3g");
    ASSERT_NE(w.p, nullptr);
    ASSERT_TRUE(w.listed());
    // Nothing in the folder yet.
    EXPECT_EQ(Texts(w.p->firmwarePopup()), (QStringList{"PELM 3G (4K Mode) - ---", "PELM 3G (Std Mode) - ---"}));
    // A date is shown without leading zeros and with a two-digit year: "2014/03/05" becomes
    // "3/5/14". The shape has to be exact: "2014/3/5", without its zeros, reads "---" just as an
    // empty date does.
    struct Case {
        const char* date;
        const char* shown;
    } cases[] = {
        {"2014/03/05", "3/5/14"}, {"2014/11/20", "11/20/14"}, {"2014/10/05", "10/5/14"},
        {"2014/03/15", "3/15/14"}, {"2014/3/5", "---"},       {"", "---"},
    };
    for (const Case& c : cases) {
        w.PutFirmware(DEVICE_ID_PELM3GQUAD, c.date);
        w.PutFirmware(DEVICE_ID_PELM3G, c.date);
        w.SetInstalledDate(c.date);
        // The pane reads the folder and the installed date when it is set up, so InitUi has to
        // follow the changes above before the texts are compared.
        w.p->InitUi();
        const QString d = c.shown;
        EXPECT_EQ(Texts(w.p->firmwarePopup()), (QStringList{"PELM 3G (4K Mode) - " + d, "PELM 3G (Std Mode) - " + d}))
            << c.date;
        EXPECT_EQ(w.p->installedText()->text(), "PELM 3G (Std Mode) - " + d) << c.date;
    }
    // The items carry the device id as their data, and this is what PaneWindow::Choose and Current
    // go by in the other tests. The mode the device does not run stands first.
    EXPECT_EQ(w.p->firmwarePopup()->itemData(0).toInt(), int(DEVICE_ID_PELM3GQUAD));
    EXPECT_EQ(w.p->firmwarePopup()->itemData(1).toInt(), int(DEVICE_ID_PELM3G));
    // The driver's date field is read to its 16 characters, with or without a NUL.
    w.SetInstalledDate("2014/03/15T09:41:0");
    // The string set above has 18 characters, so the field holds "2014/03/15T09:41" without a NUL.
    // The date at its start is still read, and the time behind it does not matter.
    w.p->InitUi();
    EXPECT_EQ(w.p->installedText()->text(), "PELM 3G (Std Mode) - 3/15/14");
    EXPECT_TRUE(w.p->progressBar()->isHidden());
    EXPECT_EQ(w.p->statusLabel()->text(), "");
}

// A bit file of the firmware folder that the group could have put or
// changed is not offered (its date reads "---"); the same file dropped on
// the pane is the user's own choice and is offered.
TEST(FirmwarePane, AFolderBitFileOthersCouldChangeIsOfferedOnlyWhenDropped) {
    FirmwareWindow w("pelm3g");
    w.PutFirmware(DEVICE_ID_PELM3GQUAD, "2014/10/05");
    w.PutFirmware(DEVICE_ID_PELM3G, "2014/10/05");
    const std::string file = ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G);
    // Mode 0664 lets the group write. The 4K file is left as it was written, so the comparison
    // below shows that only the entry of the changed file loses its date.
    ASSERT_EQ(chmod(file.c_str(), 0664), 0);
    w.p->InitUi();
    EXPECT_EQ(Texts(w.p->firmwarePopup()),
              (QStringList{"PELM 3G (4K Mode) - 10/5/14", "PELM 3G (Std Mode) - ---"}));
    // Cancel is enough here: that the confirmation box opens at all, with model and date, shows
    // the dropped file passed the pane's checks.
    BoxScript script({"Cancel"});
    EXPECT_TRUE(DragOnto(w.p, Urls({QUrl::fromLocalFile(QString::fromStdString(file))}), true));
    ASSERT_EQ(script.boxes().size(), 1) << script.Seen();
    EXPECT_EQ(script.boxes()[0].text, "Installing PELM 3G (Std Mode) - 10/5/14 Firmware");
    EXPECT_EQ(w.p->updateThread(), nullptr);
}

TEST(FirmwarePane, DualModeDeviceOffersTheOtherModeFirst) {
    FirmwareWindow w("pelm4");
    w.PutFirmware(DEVICE_ID_PELM4UFC, "2014/11/20");
    w.PutFirmware(DEVICE_ID_PELM4, "2014/03/05");
    // The same date as the 4K file in the folder. As the device also runs the 4K design, choosing
    // that entry counts as a re-install further down.
    w.SetInstalledDate("2014/03/05");
    w.p->InitUi();
    EXPECT_EQ(Texts(w.p->firmwarePopup()), (QStringList{"PELM 4 (UFC Mode) - 11/20/14", "PELM 4 (4K Mode) - 3/5/14"}));
    // The other mode is not just listed first but also selected, so the info text below is about
    // switching modes before anything has been chosen.
    EXPECT_EQ(PaneWindow::Current(w.p->firmwarePopup()), int(DEVICE_ID_PELM4UFC));
    EXPECT_EQ(w.p->infoText()->text(), "UFC Mode allows Up, Down, and Cross conversion. The ability to do 4K video "
                                       "playback will be disabled.");
    EXPECT_EQ(w.p->infoText()->objectName(), "thumbnailView");
    // The installed firmware is the 4K entry: choosing it offers a re-install.
    ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM4)));
    EXPECT_EQ(w.p->infoText()->text(),
              "Clicking the install button will re-install the PELM 4 (4K Mode) firmware dated 3/5/14.");
    // The installed date now differs from the 4K file's 2014/03/05, so the same entry is no
    // re-install any more and the text describes the mode instead.
    w.SetInstalledDate("2013/01/01");
    w.p->InitUi();
    ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM4)));
    EXPECT_EQ(w.p->infoText()->text(),
              "4K Mode allows 4K video playback. The ability to do Up, Down, and Cross conversion will be disabled. "
              "Also, certain software applications may not be supported in 4K Mode.");
    w.Screenshot("firmwarepane_pelm4");
}

TEST(FirmwarePane, OtherModelsListOnlyTheirOwnFirmware) {
    FirmwareWindow w("tulqxt");
    w.PutFirmware(DEVICE_ID_TULQXT, "2014/03/15");
    w.p->InitUi();
    // The name comes from the same function the product uses, so the test checks how the texts are
    // put together and not how the model is called. With a single entry there is no mode to
    // describe, and the text speaks of an update.
    const QString name = QString::fromStdString(ZKR4DeviceIDToString(DEVICE_ID_TULQXT, true));
    EXPECT_EQ(Texts(w.p->firmwarePopup()), QStringList{name + " - 3/15/14"});
    EXPECT_EQ(w.p->infoText()->text(),
              "Clicking the install button will update the " + name + " firmware to the version dated 3/15/14.");
}

TEST(FirmwarePane, InstallsIntoTheFlashWithProgressAndOffersShutDown) {
    FirmwareWindow w("pelm3g");
    // With 300000 bytes instead of the usual 4000 the installer runs long enough for ticks to
    // catch it partway, which the count of in-between values further down needs.
    const std::vector<uint8_t> file = w.PutFirmware(DEVICE_ID_PELM3GQUAD, "2014/11/20", 300000);
    w.SetInstalledDate("2014/03/05");
    w.p->InitUi();
    w.Tick();
    ASSERT_TRUE(w.p->installButton()->isEnabled());
    ASSERT_EQ(PaneWindow::Current(w.p->firmwarePopup()), int(DEVICE_ID_PELM3GQUAD));
    {
        BoxScript script({"Continue", "Shut Down"});
        // The click returns only after the script has answered the first box, so the installer
        // thread exists by the next line.
        w.p->installButton()->click();
        ASSERT_NE(w.p->updateThread(), nullptr);
        EXPECT_TRUE(w.p->IsUpdatingFirmware());
        EXPECT_FALSE(w.window().close());  // refused while the update runs
        w.RunUpdate();
        ASSERT_EQ(script.boxes().size(), 2) << script.Seen();
        const Box& ask = script.boxes()[0];
        EXPECT_EQ(ask.title, "Install Firmware");
        EXPECT_EQ(ask.text, "Installing PELM 3G (4K Mode) - 11/20/14 Firmware");
        EXPECT_EQ(ask.informative, "This operation takes several minutes and requires that you power-cycle your "
                                   "computer. Do you wish to continue?");
        EXPECT_EQ(ask.buttons.size(), 2);
        EXPECT_TRUE(ask.buttons.contains("Continue") && ask.buttons.contains("Cancel"));
        EXPECT_EQ(ask.defaultButton, "Continue");
        EXPECT_EQ(ask.icon, QMessageBox::Warning);
        const Box& done = script.boxes()[1];
        EXPECT_EQ(done.title, "Firmware Updated");
        EXPECT_EQ(done.text, "Firmware Update Succeeded");
        EXPECT_EQ(done.informative, "You must power-cycle your computer for the firmware update to take effect.");
        EXPECT_EQ(done.buttons.size(), 2);
        EXPECT_TRUE(done.buttons.contains("Shut Down") && done.buttons.contains("Cancel"));
        EXPECT_EQ(done.defaultButton, "Shut Down");
        EXPECT_EQ(done.icon, QMessageBox::NoIcon);
    }
    // The progress the pane showed rose to the end.
    ASSERT_FALSE(w.shown.empty());
    EXPECT_TRUE(w.selectionLocked);
    // Starting at -1 lets a first value of 0 pass. A tick counts as in between only when the bar
    // is strictly inside its range: 0 of 0, 0 of 100 and 100 of 100 do not count, 40 of 100 does.
    int last = -1, between = 0;
    for (const auto& [value, maximum] : w.shown) {
        EXPECT_GE(value, last);
        EXPECT_LE(value, maximum);
        if (maximum > 0 && value > 0 && value < maximum)
            between++;
        last = value;
    }
    EXPECT_GT(between, 0) << w.shown.size() << " ticks saw the update run";
    // The tick that first sees the thread run shows no phase yet.
    for (const QString& phase : w.phases.mid(1))
        EXPECT_TRUE(QStringList({"Erasing...", "Programming...", "Verifying...", "Done"}).contains(phase)) << phase.toStdString();
    // A bar that was never given a range would have 0 for both value and maximum and would pass
    // the next comparison, so the maximum is checked by itself.
    EXPECT_GT(w.p->progressBar()->maximum(), 0);
    EXPECT_EQ(w.p->progressBar()->value(), w.p->progressBar()->maximum());
    EXPECT_EQ(w.p->statusLabel()->text(), "Firmware updated - You must power cycle your computer");
    // The flash holds the file, erased bytes behind it.
    const std::vector<uint8_t> flash = servicestest::ReadFile(w.FlashPath());
    // Makes sure the flash reaches beyond the file, since the comparison and the look at the byte
    // right after it would otherwise read past the end of the vector.
    ASSERT_GE(flash.size(), file.size() + 256);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), flash.begin()));
    EXPECT_EQ(flash[file.size()], 0xFF);
    // The end handled: selection back, the shutdown asked for once with its fixed arguments.
    EXPECT_EQ(w.p->updateThread(), nullptr);
    EXPECT_EQ(w.p->updateState(), kFirmwareUpdate_Idle);
    EXPECT_TRUE(w.window().IsPaneSelectionEnabled());
    EXPECT_TRUE(w.p->installButton()->isEnabled());
    EXPECT_TRUE(w.p->firmwarePopup()->isEnabled());
    ASSERT_EQ(w.shutdowns.size(), 1);
    EXPECT_EQ(w.shutdowns[0], (QStringList{"/usr/bin/systemctl", "poweroff"}));
    const QImage picture = Picture(w, "firmwarepane_installed");
    const QRect info = PlaceIn(&w.window(), w.p->infoText());
    // Looks at a single pixel, 5 in from the left edge and halfway down, to see that the info text
    // is drawn with its dark look in the real window.
    EXPECT_EQ(picture.pixelColor(info.left() + 5, info.center().y()), QColor(20, 20, 20));
    EXPECT_GE(info.height(), 55);
    EXPECT_GE(w.p->firmwarePopup()->width(), 200);
}

TEST(FirmwarePane, AnUpdateDoneBeforeTheFirstTickIsASuccess) {
    FirmwareWindow w("pelm3g");
    const std::vector<uint8_t> file = w.PutFirmware(DEVICE_ID_PELM3G, "2014/11/20");
    w.SetInstalledDate("2014/03/05");
    w.p->InitUi();
    ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM3G)));
    BoxScript script({"Continue", "Cancel"});
    w.p->installButton()->click();
    // The installer is finished before the pane has ticked once, so the pane never goes through
    // its running state. It has to take the result from the ended thread and must not mistake the
    // missing progress for a failure.
    w.WaitForThread();
    w.RunUpdate();
    ASSERT_EQ(script.boxes().size(), 2) << script.Seen();
    EXPECT_EQ(script.boxes()[1].title, "Firmware Updated");
    EXPECT_TRUE(w.shutdowns.empty());  // "Cancel" leaves the computer running
    const std::vector<uint8_t> flash = servicestest::ReadFile(w.FlashPath());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), flash.begin()));
    EXPECT_TRUE(w.window().IsPaneSelectionEnabled());
}

// The pane with the firmware the device runs chosen again.
void OfferReinstall(FirmwareWindow& w) {
    // The file in the folder and the loaded design agree in both model and date, which is what
    // makes the pane speak of a re-install and ask a different question. A failed ASSERT here ends
    // the helper, not the test.
    w.PutFirmware(DEVICE_ID_PELM3G, "2014/03/05");
    w.SetInstalledDate("2014/03/05");
    w.p->InitUi();
    ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM3G)));
}

TEST(FirmwarePane, ReinstallAsksWithCancelAsDefault) {
    FirmwareWindow w("pelm3g");
    OfferReinstall(w);
    EXPECT_EQ(w.p->infoText()->text(),
              "Clicking the install button will re-install the PELM 3G (Std Mode) firmware dated 3/5/14.");
    // The hash of the whole flash file is taken before the click; an equal hash afterwards shows
    // that not a byte was erased or programmed.
    const uint64_t before = servicestest::FileHash(w.FlashPath());
    BoxScript script({"Cancel"});
    w.p->installButton()->click();
    ASSERT_EQ(script.boxes().size(), 1) << script.Seen();
    EXPECT_EQ(script.boxes()[0].title, "Update Firmware");
    EXPECT_EQ(script.boxes()[0].text, "Reinstalling PELM 3G (Std Mode) Firmware");
    // The order of the buttons in a box depends on the platform's layout, so a sorted copy is
    // compared.
    QStringList buttons = script.boxes()[0].buttons;
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Continue"})) << script.Seen();
    EXPECT_EQ(script.boxes()[0].defaultButton, "Cancel");
    EXPECT_EQ(w.p->updateThread(), nullptr);
    EXPECT_EQ(servicestest::FileHash(w.FlashPath()), before);
}

// A quit signal ends every event loop, the box's too, with no button
// clicked: the reinstall it asked about does not start.
TEST(FirmwarePane, AReinstallBoxEndedByAQuitInstallsNothing) {
    FirmwareWindow w("pelm3g");
    OfferReinstall(w);
    const uint64_t before = servicestest::FileHash(w.FlashPath());
    // No BoxScript here, because it would click a button. This poll ends the event loops instead,
    // so the box returns without an answer, and asked keeps a later timeout from calling exit
    // again.
    bool asked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(top) && top->isVisible() && !asked) {
                asked = true;
                QCoreApplication::exit(0);
            }
    });
    poll.start(5);
    // Returns once the box's loop has been ended. The pane has then already decided what to do, so
    // the checks can follow at once.
    w.p->installButton()->click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(w.p->updateThread(), nullptr);
    EXPECT_EQ(servicestest::FileHash(w.FlashPath()), before);
}

TEST(FirmwarePane, MissingBitFileShowsTheQuickFailure) {
    FirmwareWindow w("pelm3g");
    // The folder is empty, yet the popup has its entries with "---" and the install button works.
    // The missing file is found by the installer thread, and so the failure comes in the second
    // box.
    w.p->InitUi();
    BoxScript script({"Continue", "OK"});
    const uint64_t before = servicestest::FileHash(w.FlashPath());
    w.p->installButton()->click();
    w.WaitForThread();
    w.RunUpdate();
    ASSERT_EQ(script.boxes().size(), 2) << script.Seen();
    EXPECT_EQ(script.boxes()[1].title, "Firmware Update Failed");
    EXPECT_EQ(script.boxes()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(script.boxes()[1].text,
              "PROBLEM:  The firmware update could not be done. Your Vyx device was not changed.\n\nREASON:  "
              "Missing bitfile, or insufficient "
              "permissions to access bitfile:\n---\n\nSOLUTION: Reinstall the Vyx device software, then try the "
              "update again.");
    EXPECT_EQ(servicestest::FileHash(w.FlashPath()), before);
    EXPECT_TRUE(w.window().IsPaneSelectionEnabled());
    EXPECT_TRUE(w.p->installButton()->isEnabled());
}

// A bit file in the firmware folder that the installer refuses: the box
// says the installer's reason, and the flash is left alone.
TEST(FirmwarePane, RefusedBitFileShowsTheInstallersReason) {
    // The header of the second case declares 3500 bytes while 3000 follow, and the reason has to
    // give both numbers. The first case has a sound length and the design of another model.
    struct Case {
        const char* name;
        std::string design;
        int64_t declared;  // -1: the true length
        const char* reason;
    } cases[] = {
        {"another design", simtest::DesignFieldFor(DEVICE_ID_PELM4), -1, "is not compatible with device"},
        {"cut short", simtest::DesignFieldFor(DEVICE_ID_PELM3G), 3500,
         "Firmware/p3g_top.bit' is truncated: its header declares 3500 bytes of configuration data, the file holds "
         "3000"},
    };
    // A new window for every case, so no message or state of the first refusal is left over when
    // the second is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareWindow w("pelm3g");
        simtest::BitfileFields f;
        f.design = c.design;
        f.date = "2014/11/20";
        f.dataLength = 3000;
        f.declaredLength = c.declared;
        const std::vector<uint8_t> bytes = simtest::MakeBitfile(f);
        // PutFirmware writes only files that fit their model, so the wrong ones are written here
        // directly to the path the pane looks at.
        std::ofstream(ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        w.p->InitUi();
        ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM3G)));
        const uint64_t before = servicestest::FileHash(w.FlashPath());
        BoxScript script({"Continue", "OK"});
        w.p->installButton()->click();
        w.WaitForThread();
        w.RunUpdate();
        ASSERT_EQ(script.boxes().size(), 2) << script.Seen();
        const QString text = script.boxes()[1].text;
        EXPECT_EQ(script.boxes()[1].title, "Firmware Update Failed");
        EXPECT_TRUE(text.startsWith("PROBLEM:  The firmware update could not be done. Your Vyx device was not "
                                    "changed.\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        // The text about a missing file sends the user to reinstall the software; a file that is
        // there but refused must not be reported that way.
        EXPECT_FALSE(text.contains("Missing bitfile")) << text.toStdString();
        EXPECT_EQ(servicestest::FileHash(w.FlashPath()), before);
        EXPECT_TRUE(w.window().IsPaneSelectionEnabled());
    }
}

// Holds the installer's take of the flash claim until let go (bounded), so
// that the pane's next tick finds the thread running.
struct ClaimGate {
    // The lock guards both flags. The installer's thread sets held and waits for open; the test's
    // thread waits for held and sets open.
    std::mutex lock;
    std::condition_variable changed;
    bool held = false, open = false;
    static bool Hook(void* self, const VyxIOKitCall& call, kern_return_t*) {
        // Only the take of the claim, a first input of 1, is stopped; other calls go straight on.
        // The count is checked before the input is read, as a call may bring no inputs.
        if (call.selector != kUserClientFlashClaim || call.inputCount < 1 || call.input[0] != 1)
            return false;
        auto* gate = static_cast<ClaimGate*>(self);
        std::unique_lock<std::mutex> hold(gate->lock);
        gate->held = true;
        gate->changed.notify_all();
        // The wait gives up the lock while it sleeps, so WaitHeld and Open can get at the flags.
        // After 60 seconds it goes on by itself, and a test that failed before Open does not block
        // the installer forever.
        gate->changed.wait_for(hold, std::chrono::seconds(60), [gate] { return gate->open; });
        return false;  // then the take goes on as it would
    }
    void Open() {
        std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }
    // The flag is tested before sleeping, so it makes no difference if the installer reached the
    // gate before this call. False means it did not get there within 60 seconds.
    bool WaitHeld() {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(60), [this] { return held; });
    }
};

// A refusal before any flash write gets the installer's reason and says the
// device was not changed, whether a tick saw the thread run first or not.
TEST(FirmwarePane, ARefusalIsToldTheSameWhateverTheTicksSaw) {
    FirmwareWindow w("pelm3g");
    simtest::BitfileFields f;
    f.design = simtest::DesignFieldFor(DEVICE_ID_PELM4);
    f.date = "2014/11/20";
    f.dataLength = 3000;
    const std::vector<uint8_t> bytes = simtest::MakeBitfile(f);
    std::ofstream(ZKR4FirmwareBitfilePath(DEVICE_ID_PELM3G), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    w.p->InitUi();
    ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM3G)));
    const uint64_t before = servicestest::FileHash(w.FlashPath());
    // Both rounds use the same window and the same refused file, so the second round also shows
    // that the pane can start again after a failure.
    for (const bool tickSeesItRun : {true, false}) {
        SCOPED_TRACE(tickSeesItRun ? "a tick sees the installer run" : "the installer ends before a tick");
        BoxScript script({"Continue", "OK"});
        ClaimGate gate;
        if (tickSeesItRun)
            VyxIOKitSetCallHook(ClaimGate::Hook, &gate);
        w.p->installButton()->click();
        ASSERT_NE(w.p->updateThread(), nullptr);
        if (tickSeesItRun) {
            ASSERT_TRUE(gate.WaitHeld());
            // The installer stands at the gate and cannot finish, so this tick is certain to find
            // it running. Without the gate the refusal could come first and the two rounds would
            // test the same path.
            w.Tick();
            EXPECT_EQ(w.p->updateState(), kFirmwareUpdate_Running);
            gate.Open();
        }
        w.WaitForThread();
        // The hook holds a pointer to the gate, which lives only for this round, so it is removed
        // after the thread has ended and before the gate goes away.
        VyxIOKitSetCallHook(nullptr, nullptr);
        w.RunUpdate();
        ASSERT_EQ(script.boxes().size(), 2) << script.Seen();
        const QString text = script.boxes()[1].text;
        EXPECT_EQ(script.boxes()[1].title, "Firmware Update Failed");
        EXPECT_TRUE(text.startsWith("PROBLEM:  The firmware update could not be done.")) << text.toStdString();
        EXPECT_TRUE(text.contains("is not compatible with device")) << text.toStdString();
        EXPECT_TRUE(text.contains("Your Vyx device was not changed.")) << text.toStdString();
        // "Failed While" is the wording for a failure in a phase of the flash work. Here nothing
        // was written, and the label must not suggest otherwise even when a tick saw the thread
        // run.
        EXPECT_FALSE(w.p->statusLabel()->text().startsWith("Failed While")) << w.p->statusLabel()->text().toStdString();
        EXPECT_EQ(servicestest::FileHash(w.FlashPath()), before);
        EXPECT_TRUE(w.window().IsPaneSelectionEnabled());
        EXPECT_EQ(w.p->updateState(), kFirmwareUpdate_Idle);
    }
}

// While another update of the device runs (here another process holds its
// flash), the pane's update is refused with that reason and the flash stays.
TEST(FirmwarePane, AnUpdateOfADeviceAnotherUpdateHoldsIsRefused) {
    FirmwareWindow w("pelm3g");
    w.PutFirmware(DEVICE_ID_PELM3G, "2014/11/20");
    w.p->InitUi();
    ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM3G)));
    // The flash is held in a child process, so the claim belongs to someone other than the process
    // the pane runs in. The result is the child's process id, used below to end it.
    const int holder = simtest::HoldFlashInChild(w.card().GetIndexNumber());
    ASSERT_GT(holder, 0);
    const uint64_t before = servicestest::FileHash(w.FlashPath());
    {
        BoxScript script({"Continue", "OK"});
        w.p->installButton()->click();
        w.Tick();
        w.WaitForThread();
        w.RunUpdate();
        ASSERT_EQ(script.boxes().size(), 2) << script.Seen();
        const QString text = script.boxes()[1].text;
        EXPECT_TRUE(text.contains("Another firmware update of device")) << text.toStdString();
        EXPECT_TRUE(text.contains("Your Vyx device was not changed.")) << text.toStdString();
        EXPECT_TRUE(text.contains("SOLUTION: Wait until the other update has finished, then try again."))
            << text.toStdString();
    }
    EXPECT_EQ(servicestest::FileHash(w.FlashPath()), before);
    // Ending the child gives the device free again, and waitpid collects it so that no dead child
    // stays behind in the process table.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

// Answers every take of a flash claim with a refusal of the driver.
bool RefuseFlashClaims(void*, const VyxIOKitCall& call, kern_return_t* result) {
    // Returning true tells the simulator that the call has been answered with the result set here;
    // false lets it go through as usual, so giving back a claim and all other calls are untouched.
    if (call.selector != kUserClientFlashClaim || call.inputCount < 1 || call.input[0] != 1)
        return false;
    *result = kIOReturnNotPermitted;
    return true;
}

// A claim the driver refuses is no missing software: the box says what to do.
TEST(FirmwarePane, ARefusedFlashClaimSaysWhatHelps) {
    FirmwareWindow w("pelm3g");
    w.PutFirmware(DEVICE_ID_PELM3G, "2014/11/20");
    w.p->InitUi();
    ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM3G)));
    const uint64_t before = servicestest::FileHash(w.FlashPath());
    VyxIOKitSetCallHook(RefuseFlashClaims, nullptr);
    {
        BoxScript script({"Continue", "OK"});
        w.p->installButton()->click();
        w.Tick();
        w.WaitForThread();
        w.RunUpdate();
        // Removed before the ASSERT below, which may leave the test: a hook still in place would
        // refuse the claims of the tests that follow.
        VyxIOKitSetCallHook(nullptr, nullptr);
        ASSERT_EQ(script.boxes().size(), 2) << script.Seen();
        const QString text = script.boxes()[1].text;
        EXPECT_TRUE(text.contains("cannot be claimed for the update")) << text.toStdString();
        EXPECT_TRUE(text.contains("SOLUTION: Wait until no other program is using the device (or end the program "
                                  "that is), check that the device is connected, then try the update again."))
            << text.toStdString();
        // Reinstalling the software would not help against a refused claim, so the advice for a
        // missing bit file must not show up here.
        EXPECT_FALSE(text.contains("Reinstall")) << text.toStdString();
    }
    VyxIOKitSetCallHook(nullptr, nullptr);
    EXPECT_EQ(servicestest::FileHash(w.FlashPath()), before);
}

TEST(FirmwarePane, FailureWhileProgrammingNamesThePhaseInTheErrorColour) {
    FirmwareWindow w("pelm3g");
    w.PutFirmware(DEVICE_ID_PELM3G, "2014/11/20");
    w.p->InitUi();
    ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM3G)));
    const uint64_t before = servicestest::FileHash(w.FlashPath());
    vyxsim::SetFlashStuckBusy(true);  // the flash takes no command until the thread gives up
    {
        BoxScript script({"Continue", "OK"});
        // Only the test's own ticks: the window's periodic one, due again
        // after a box a busy machine kept up for long, would do the rescan
        // below before the label is read.
        for (QTimer* timer : w.window().findChildren<QTimer*>())
            if (!timer->isSingleShot())
                timer->stop();
        w.p->installButton()->click();
        w.Tick();
        // A device arriving now is rescanned only once the update has ended.
        w.window().SetRescanTicks(0);
        w.RunUpdate();
        EXPECT_TRUE(w.selectionLocked);
        ASSERT_EQ(script.boxes().size(), 2) << script.Seen();
        EXPECT_EQ(script.boxes()[1].title, "Firmware Update Failed");
        EXPECT_EQ(script.boxes()[1].text,
                  "PROBLEM:  The firmware update failed. Because of this, your Vyx device might not operate "
                  "properly.\n\nSOLUTION: Try to update the firmware again. If the problem persists, contact Vyx "
                  "support.");
    }
    vyxsim::SetFlashStuckBusy(false);
    // Erasing is the first phase, and the stuck flash never gets past it, so that is the phase the
    // label has to name. The label keeps it after the box is closed.
    EXPECT_EQ(w.p->statusLabel()->text(), "Failed While Erasing...");
    EXPECT_EQ(w.p->statusLabel()->styleSheet(), kErrorStyle);
    EXPECT_EQ(servicestest::FileHash(w.FlashPath()), before);
    EXPECT_TRUE(w.window().IsPaneSelectionEnabled());
    // Taken before the next tick, because the rescan in that tick sets the pane up again and the
    // error text would be gone from the picture.
    const QImage picture = Picture(w, "firmwarepane_failed");
    w.Tick();
    EXPECT_TRUE(w.p->progressBar()->isHidden());  // the rescan came, and set the pane up again
    // The rescan filled the popup anew with the other mode selected, so the entry is chosen again
    // for the second update below.
    ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM3G)));
    const QRect status = PlaceIn(&w.window(), w.p->statusLabel());
    int error = 0;
    for (int y = status.top(); y <= status.bottom(); y++)
        for (int x = status.left(); x <= status.right(); x++) {
            const QColor c = picture.pixelColor(x, y);
            // The three colour differences are added up and have to stay under 12: a pixel of 168,
            // 84, 84 is off by 3 + 4 + 4 = 11 and counts, one of 169, 84, 84 is off by 12 and does
            // not. Smoothed edges of the letters blend with the background and mostly fall out.
            error += std::abs(c.red() - 165) + std::abs(c.green() - 80) + std::abs(c.blue() - 80) < 12;
        }
    EXPECT_GT(error, 20);  // the text's own pixels in the error colour
    // The next update starts with the label's own style.
    BoxScript script({"Continue", "Cancel"});
    // The flash answers again, so this update runs through. The one tick after the click is enough
    // for the red style of the failed attempt to be gone.
    w.p->installButton()->click();
    w.Tick();
    EXPECT_EQ(w.p->statusLabel()->styleSheet(), "");
    w.RunUpdate();
    EXPECT_EQ(w.p->statusLabel()->text(), "Firmware updated - You must power cycle your computer") << script.Seen();
}

TEST(FirmwarePane, ExternalDeviceIsNeverShutDown) {
    FirmwareWindow w("tulqxt");
    w.PutFirmware(DEVICE_ID_TULQXT, "2014/11/20");
    w.p->InitUi();
    // For this device the last box has a single button, "OK". Turning off the computer would not
    // restart an external device, so no shutdown is offered, and the list of shutdowns has to stay
    // empty.
    BoxScript script({"Continue", "OK"});
    w.p->installButton()->click();
    w.RunUpdate();
    ASSERT_EQ(script.boxes().size(), 2) << script.Seen();
    EXPECT_EQ(script.boxes()[0].informative, "This operation takes several minutes and requires that you "
                                             "power-cycle your Vyx device. Do you wish to continue?");
    EXPECT_EQ(script.boxes()[1].informative,
              "You must power-cycle your external Vyx device for the firmware update to take effect.");
    EXPECT_EQ(script.boxes()[1].buttons, QStringList{"OK"});
    EXPECT_TRUE(w.shutdowns.empty());
}

TEST(FirmwarePane, ShutDownButtonAsksFirst) {
    FirmwareWindow w("pelm3g");
    // The same window goes through both answers, and the count after the loop covers the two
    // together: exactly one shutdown means that Cancel asked for none and "Shut Down" for one.
    for (const char* answer : {"Cancel", "Shut Down"}) {
        BoxScript script({answer});
        w.p->ShutDownButtonClicked();
        ASSERT_EQ(script.boxes().size(), 1) << script.Seen();
        EXPECT_EQ(script.boxes()[0].title, "Power Off System");
        EXPECT_EQ(script.boxes()[0].text, "Power Off System");
        EXPECT_EQ(script.boxes()[0].informative, "Are you sure you want to shut down your computer now?");
        EXPECT_EQ(script.boxes()[0].defaultButton, "Cancel");
    }
    ASSERT_EQ(w.shutdowns.size(), 1);
    EXPECT_EQ(w.shutdowns[0], (QStringList{"/usr/bin/systemctl", "poweroff"}));
}

TEST(FirmwarePane, OfflineDeviceCannotInstall) {
    FirmwareWindow w("pelm3g");
    // Shows that the button is enabled while the device answers, so the disabled state below is
    // due to the failing register.
    w.Tick();
    EXPECT_TRUE(w.p->installButton()->isEnabled());
    vyxsim::FailRegister(10168, true, false);  // the driver no longer answers for it
    // Looks at several ticks in a row, since the button must stay disabled and not come back while
    // the device remains silent. The destructor of the window clears the failure.
    for (int i = 0; i < 3; i++) {
        w.Tick();
        EXPECT_FALSE(w.p->installButton()->isEnabled());
    }
}

// A Qt message handler is a plain function pointer and cannot carry a list of its own, so the
// messages go into a global. It is not emptied, and the test looks for one message among whatever
// was noted.
QStringList gMessages;
void NoteMessage(QtMsgType, const QMessageLogContext&, const QString& text) { gMessages << text; }

TEST(FirmwarePane, ToolsAreAskedToQuitAndOneThatStaysIsReported) {
    FirmwareWindow w("pelm3g");
    w.PutFirmware(DEVICE_ID_PELM3G, "2014/11/20");
    w.p->InitUi();
    ASSERT_TRUE(PaneWindow::Choose(w.p->firmwarePopup(), int(DEVICE_ID_PELM3G)));
    const uint64_t before = servicestest::FileHash(w.FlashPath());
    {
        // The second argument makes a child ignore the quit request. The four names cover a tool
        // that quits, one with a longer name that is asked as well, one that stays, and one that
        // must be left alone.
        vyxtest::NamedChild router("Trunda", false);
        vyxtest::NamedChild older("BrodaTrundaOld", false);
        vyxtest::NamedChild monitor("Skelvo", true);  // ignores the request
        vyxtest::NamedChild bystander("MySkelvo", false);
        ASSERT_TRUE(router.started() && older.started() && monitor.started() && bystander.started());
        BoxScript script({"Continue", "OK"});
        QtMessageHandler previous = qInstallMessageHandler(NoteMessage);
        // The tools are asked to quit inside this click, after the first box is confirmed, so the
        // message handler is needed only around it. While it is in place the messages are
        // collected and not printed.
        w.p->installButton()->click();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(gMessages.contains(QString("## WARNING:  FirmwarePane:  'Skelvo' (process %1) did not quit after 2 "
                                               "requests")
                                           .arg(monitor.pid())))
            << gMessages.join("\n").toStdString();
        // The first box is the usual question, the second the cancellation. The tool that stayed
        // is found before an installer thread is made, so the flash is never touched.
        ASSERT_EQ(script.boxes().size(), 2) << script.Seen();
        EXPECT_EQ(script.boxes()[1].title, "Firmware Update Canceled");
        EXPECT_EQ(script.boxes()[1].text, "'Skelvo' or 'Trunda' Running");
        EXPECT_EQ(script.boxes()[1].informative,
                  "Firmware updates cannot take place while Vyx's 'Skelvo' or 'Trunda' tools are running.");
        EXPECT_EQ(script.boxes()[1].buttons, QStringList{"OK"});
        EXPECT_EQ(w.p->updateThread(), nullptr);
        // WaitForEnd gives the signal that ended the child. SIGTERM shows it was asked to quit and
        // not killed outright.
        EXPECT_EQ(router.WaitForEnd(), SIGTERM);
        EXPECT_EQ(older.WaitForEnd(), SIGTERM);
        EXPECT_FALSE(monitor.Ended());
        EXPECT_FALSE(bystander.Ended());  // its name only contains a tool name
    }
    EXPECT_EQ(servicestest::FileHash(w.FlashPath()), before);
    // With the tools gone the update goes ahead.
    vyxtest::NamedChild router("Trunda", false);
    BoxScript script({"Continue", "Cancel"});
    w.p->installButton()->click();
    EXPECT_NE(w.p->updateThread(), nullptr);
    // A running tool does not block an update as such: this one quits when asked, and the same
    // click then starts the installer.
    EXPECT_EQ(router.WaitForEnd(), SIGTERM);
    w.RunUpdate();
    EXPECT_EQ(script.boxes().size(), 2) << script.Seen();
    // Compared with the hash from before the canceled attempt, a changed flash shows that this
    // update really wrote.
    EXPECT_NE(servicestest::FileHash(w.FlashPath()), before) << script.Seen();
}

TEST(FirmwarePane, DroppedFilesAreCheckedBeforeAnythingIsFlashed) {
    FirmwareWindow w("pelm3g");
    w.p->InitUi();
    const uint64_t before = servicestest::FileHash(w.FlashPath());
    const std::string good = WriteBitfile("good.bit", DEVICE_ID_PELM3G);
    // Every reason is compared as a whole. A declared 3001 against 3000 bytes present is cut
    // short, a declared 2990 leaves 10 too many, and the design is named only up to its first
    // semicolon. The ".bin" and ".BIT" files have good contents and fail by their names alone, as
    // the extension is compared with its case.
    struct Case {
        const char* what;
        QList<QUrl> urls;
        const char* reason;
    } cases[] = {
        {"other model", {QUrl::fromLocalFile(QString::fromStdString(WriteBitfile("pelm4.bit", DEVICE_ID_PELM4)))},
         "Its design 'pelm_4_quad' is not firmware for the PELM 3G (Std Mode)."},
        {"unknown design",
         {QUrl::fromLocalFile(
             QString::fromStdString(WriteBitfile("odd.bit", DEVICE_ID_PELM3G, 3000, -1, "odd_top;UserID=0")))},
         "Its design 'odd_top' is not firmware for the PELM 3G (Std Mode)."},
        {"short", {QUrl::fromLocalFile(QString::fromStdString(WriteBitfile("short.bit", DEVICE_ID_PELM3G, 3000, 3001)))},
         "It is cut short: its header declares 3001 bytes of configuration data, the file holds 3000."},
        {"long", {QUrl::fromLocalFile(QString::fromStdString(WriteBitfile("long.bit", DEVICE_ID_PELM3G, 3000, 2990)))},
         "It holds 10 bytes more than its header declares."},
        {"not a bit file", {QUrl::fromLocalFile(QString::fromStdString(WriteBitfile("good.bin", DEVICE_ID_PELM3G)))},
         "It is not a bit file (\".bit\")."},
        {"upper-case extension",
         {QUrl::fromLocalFile(QString::fromStdString(WriteBitfile("GOOD.BIT", DEVICE_ID_PELM3G)))},
         "It is not a bit file (\".bit\")."},
        {"not readable", {QUrl::fromLocalFile(QString::fromStdString(vyxtest::TempRoot() + "/none.bit"))},
         "It cannot be read as a bit file (Unable to open bitfile)."},
        {"two files",
         {QUrl::fromLocalFile(QString::fromStdString(good)), QUrl::fromLocalFile(QString::fromStdString(good))},
         "Drop one bit file (\".bit\") from this computer."},
        {"not a file", {QUrl("http://127.0.0.1/good.bit")}, "Drop one bit file (\".bit\") from this computer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxScript script({"OK"});
        // The drop is sent although the enter was refused, and it has to be refused again. One box
        // in total means the refusal is told once and not for both events.
        EXPECT_FALSE(DragOnto(w.p, Urls(c.urls), true));
        ASSERT_EQ(script.boxes().size(), 1) << script.Seen();
        EXPECT_EQ(script.boxes()[0].title, "Install Firmware");
        EXPECT_EQ(script.boxes()[0].informative, c.reason);
        // The label repeats the reason, so it can still be read after the box has been closed.
        EXPECT_EQ(w.p->statusLabel()->text().toStdString(), std::string("Not installed: ") + c.reason);
        EXPECT_EQ(w.p->statusLabel()->styleSheet(), kErrorStyle);
        EXPECT_EQ(w.p->updateThread(), nullptr);
        EXPECT_EQ(servicestest::FileHash(w.FlashPath()), before);
    }
    w.Screenshot("firmwarepane_refused");
    // A file of the device's own model or of its other mode is accepted and
    // named by its own model and date.
    struct Good {
        ZKR4DeviceID id;
        const char* text;
    } goods[] = {{DEVICE_ID_PELM3G, "Installing PELM 3G (Std Mode) - 10/5/14 Firmware"},
                 {DEVICE_ID_PELM3GQUAD, "Installing PELM 3G (4K Mode) - 10/5/14 Firmware"}};
    for (const Good& g : goods) {
        BoxScript script({"Cancel"});
        // The same file name is used for both models, so the text in the box must come from the
        // design in the file's header and not from its name.
        const std::string path = WriteBitfile("accepted.bit", g.id);
        EXPECT_TRUE(DragOnto(w.p, Urls({QUrl::fromLocalFile(QString::fromStdString(path))}), true));
        ASSERT_EQ(script.boxes().size(), 1) << script.Seen();
        EXPECT_EQ(script.boxes()[0].text, g.text);
        EXPECT_EQ(w.p->updateThread(), nullptr);
    }
    // Dropped and confirmed, it goes into the flash.
    const std::vector<uint8_t> bytes = servicestest::ReadFile(good);
    BoxScript script({"Continue", "Cancel"});
    EXPECT_TRUE(DragOnto(w.p, Urls({QUrl::fromLocalFile(QString::fromStdString(good))}), true));
    ASSERT_NE(w.p->updateThread(), nullptr);
    // Sent without a drop, so only the acceptance is tested: while an update runs the pane refuses
    // even a file it took a moment ago.
    EXPECT_FALSE(DragOnto(w.p, Urls({QUrl::fromLocalFile(QString::fromStdString(good))}), false));  // busy
    w.RunUpdate();
    const std::vector<uint8_t> flash = servicestest::ReadFile(w.FlashPath());
    // The flash has to hold exactly the dropped file. The firmware folder is empty in this test,
    // so these bytes cannot come from there.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), flash.begin()));
}

}  // namespace
