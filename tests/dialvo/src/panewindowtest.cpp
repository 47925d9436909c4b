/*
 * Drives a real main window on one simulated device and checks where its settings land. User
 * actions go in through Choose, and Tick runs the status pass that syncs window and device.
 * Results are read back from outside the window: registers through the simulator tool, stored
 * settings through the sqlite3 tool. Snapshot and Changes join both views into a text difference.
 * The device and the settings are shared state of the process, so the constructor resets them
 * before the window opens.
 */
#include "panewindowtest.h"

#include <cstdio>
#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include "basepane.h"
#include "panetestutil.h"
#include "pnptestutil.h"
#include "simtesthooks.h"
#include "vyxcombobox.h"
#include "vyxpersistence.h"

namespace panetest {

std::string RunCommand(const std::string& cmd) {
    std::string out;
    // The redirection folds error output into the result, so a failing tool shows its message in
    // the test. If the pipe cannot be opened the result is empty.
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

QStringList Texts(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); i++)
        if (combo->itemData(i).toInt() != VyxComboBox::kSeparatorData)
            texts << combo->itemText(i);
    return texts;
}

PaneWindow::PaneWindow(const std::string& simModel, PaneTag tag, bool multiWindow, bool oem) : m_tag(tag) {
    // These globals outlive a window, so each test sets them all again before the window reads
    // them.
    sPretendHardware = sMultiWindow = sShowOEMDevices = false;
    sMultiWindow = multiWindow;
    sShowOEMDevices = oem;
    EnsureApplication();
    QCoreApplication::setOrganizationName("Vyx");
    QCoreApplication::setApplicationName("Dialvo");
    // Settings, devices and the device store are emptied before the new device is installed, and
    // the window comes last, so it cannot start with values left by an earlier test.
    QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName()).clear();
    pnptest::ResetDevices();
    VyxPersistence(VirtualRegisterModel::kDeviceSettingsApplicationID, "", "", false).DeletePrefFile();
    pnptest::InstallDevices({simModel});
    m_window.reset(new MainWindow(multiWindow ? 0 : -1));
    m_window->show();
    m_window->SelectListItem(tag);
    Tick();
}

PaneWindow::~PaneWindow() {
    // The window closes while its device still exists; only then are the flags and devices reset.
    m_window.reset();
    sMultiWindow = sShowOEMDevices = false;
    pnptest::ResetDevices();
}

BasePane* PaneWindow::pane() const { return m_window->panes().value(int(m_tag)); }

bool PaneWindow::listed() const { return m_window->paneList().contains(m_tag); }

void PaneWindow::Tick() {
    // Runs the status pass directly instead of waiting for the timer, then delivers the events it
    // queued.
    m_window->StatusTimer();
    QApplication::processEvents();
}

bool PaneWindow::Choose(QComboBox* combo, int data) {
    const int index = combo->findData(data);
    VyxComboBox* vyx = qobject_cast<VyxComboBox*>(combo);
    // A plain QComboBox gives a null vyx and skips the per-entry check; a VyxComboBox must also
    // have the entry enabled.
    if (index < 0 || !combo->isEnabled() || (vyx && !vyx->itemEnabled(index)))
        return false;
    combo->setCurrentIndex(index);
    // Qt emits activated only for user interaction, not for setCurrentIndex, so it is emitted by
    // hand to reach the handlers a real choice would.
    emit combo->activated(index);
    return true;
}

int PaneWindow::Current(QComboBox* combo) {
    return combo->currentIndex() < 0 ? -9999 : combo->currentData().toInt();
}

int64_t PaneWindow::DeviceRegister(uint32_t reg) {
    const std::string out = RunCommand(std::string(ZKR4SIM_PATH) + " read sim0 " + std::to_string(reg));
    unsigned long r = 0, v = 0;
    // Output such as "10024: 0x1" yields 1. An error text, or a line for a different register,
    // gives -1 instead of a misleading value.
    if (std::sscanf(out.c_str(), "%lu: 0x%lx", &r, &v) != 2 || r != reg)
        return -1;
    return int64_t(v);
}

bool PaneWindow::WriteFromOtherProcess(uint32_t reg, uint32_t value) {
    return pnptest::Tool("write sim0 " + std::to_string(reg) + " " + std::to_string(value)) == 0;
}

namespace {

// What the sqlite3 tool prints for a query of the settings file.
std::string QueryStore(const std::string& query) {
    const std::string file =
        VyxPersistence(VirtualRegisterModel::kDeviceSettingsApplicationID, "", "", false).FilePath();
    return RunCommand("sqlite3 -batch '" + file + "' \"" + query + "\"");
}

}  // namespace

std::string PaneWindow::Stored(const char* key, const char* column, const char* table) const {
    VirtualRegisterModel& m = m_window->model();
    // Name and serial number together pick the device's row, so the same key stored for another
    // device is not found.
    std::string out = QueryStore(std::string("SELECT ") + column + " FROM " + table + " WHERE name = '" + key +
                                 "' AND dev_name = '" + m.GetDeviceName() + "' AND dev_num = '" +
                                 m.GetSerialNumber() + "'");
    // The tool ends its row with a newline. An empty value leaves nothing after this and so also
    // reads as "-".
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out.empty() ? "-" : out;
}

std::string PaneWindow::StoredSettings() const {
    VirtualRegisterModel& m = m_window->model();
    const std::string device = "dev_name = '" + m.GetDeviceName() + "' AND dev_num = '" + m.GetSerialNumber() + "'";
    // The blob table exists once the first blob is stored.
    const bool blobs = QueryStore("SELECT name FROM sqlite_master WHERE name = 'persistenceBlobs'") != "";
    // Naming a table that does not exist would fail the whole query, hence the check above. Blobs
    // are turned into hex to stay printable on one line, and ORDER BY 1 sorts both tables' rows
    // together by name.
    return QueryStore("SELECT name, value FROM persistence WHERE " + device +
                      (blobs ? " UNION ALL SELECT name, hex(value) FROM persistenceBlobs WHERE " + device : "") +
                      " ORDER BY 1");
}

PaneWindow::DeviceSnapshot PaneWindow::Snapshot() const {
    return {pnptest::DeviceRegisters("sim0"), StoredSettings()};
}

std::string PaneWindow::Changes(const DeviceSnapshot& before, const DeviceSnapshot& after) {
    // A register missing from one snapshot reads "none", so one that appears shows as "none ->
    // 0x1" and not as a change from zero.
    auto hex = [](const std::map<uint32_t, uint32_t>& regs, uint32_t reg) {
        char text[16] = "none";
        const auto found = regs.find(reg);
        if (found != regs.end())
            std::snprintf(text, sizeof text, "0x%x", unsigned(found->second));
        return std::string(text);
    };
    // The set merges the registers of both snapshots, so additions and removals are seen and lines
    // come in ascending register order.
    std::set<uint32_t> regs;
    for (const auto* snapshot : {&before, &after})
        for (const auto& r : snapshot->registers)
            regs.insert(r.first);
    std::string out;
    for (uint32_t reg : regs)
        if (hex(before.registers, reg) != hex(after.registers, reg))
            out += std::to_string(reg) + ": " + hex(before.registers, reg) + " -> " + hex(after.registers, reg) + "\n";
    const QStringList was = QString::fromStdString(before.stored).split('\n', Qt::SkipEmptyParts);
    const QStringList is = QString::fromStdString(after.stored).split('\n', Qt::SkipEmptyParts);
    // A changed setting gives two lines, the old one here and the new one from the loop below.
    for (const QString& l : was)
        if (!is.contains(l))
            out += "- " + l.toStdString() + "\n";
    for (const QString& l : is)
        if (!was.contains(l))
            out += "+ " + l.toStdString() + "\n";
    return out;
}

int PaneWindow::WritesWhileRefused(uint32_t reg, int ticks) {
    // The failure is in place before recording starts, so each recorded write was tried against
    // the refusing register.
    vyxsim::FailRegister(reg, false, true);
    vyxsim::RecordRegisterAccesses(true);
    for (int i = 0; i < ticks; i++)
        Tick();
    int writes = 0;
    // The comparison adds 1 for a write to this register and 0 for others.
    for (const vyxsim::RegisterAccess& a : vyxsim::RecordedRegisterWrites())
        writes += a.reg == reg;
    vyxsim::RecordRegisterAccesses(false);
    // Lifts the refusal so that the device takes writes again in the rest of the test.
    vyxsim::ClearRegisterFailures();
    return writes;
}

QString PaneWindow::Picture(const QString& name, int width) {
    // ARGB32 stores colours without premultiplying them by alpha, so the low alpha of 40 does not
    // round the colour values.
    QImage image(width, 1, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 40));
    const QString path = QDir::homePath() + "/" + name;
    image.save(path, "PNG");
    return path;
}

std::vector<PaneWindow::BadPicture> PaneWindow::BadPictures() {
    const QString home = QDir::homePath();
    QFile text(home + "/notapicture.png");
    if (text.open(QIODevice::WriteOnly))
        text.write("plain text");
    // One pixel wider than the 4096 limit with the height exactly at 2160, so the width alone
    // makes it too large.
    QImage large(4097, 2160, QImage::Format_RGB32);
    large.fill(Qt::black);
    large.save(home + "/large.png", "PNG");
    return {{home + "/notapicture.png", "\"notapicture.png\" is not a valid graphics file"},
            {home + "/missing.png", "Cannot find file \"missing.png\""},
            {home + "/large.png", "\"large.png\" graphics file is too large"}};
}

QStringList PaneWindow::StoredFileList(const char* array, const char* key) {
    QSettings settings("Vyx", "Dialvo");
    QStringList files;
    const int n = settings.beginReadArray(array);
    for (int i = 0; i < n; i++) {
        settings.setArrayIndex(i);
        files << settings.value(key).toString();
    }
    settings.endArray();
    return files;
}

void PaneWindow::AnswerNextBox(QString* text) {
    // Call this before the action that opens the box: a modal box blocks its caller, but its own
    // event loop still runs this timer. The text pointer must stay valid until the box has been
    // answered.
    QTimer* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, text] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QMessageBox* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            *text = box->text();
            box->button(QMessageBox::Ok)->click();
            // The timer is deleted later because its own timeout handler is still running; the
            // return leaves any further boxes unanswered.
            poll->deleteLater();
            return;
        }
    });
    poll->start(10);
}

QString PaneWindow::Screenshot(const QString& name) {
    QDir().mkpath(ARTIFACT_DIR);
    const QString path = QString(ARTIFACT_DIR) + "/" + name + ".png";
    m_window->grab().save(path);
    return path;
}

}  // namespace panetest
