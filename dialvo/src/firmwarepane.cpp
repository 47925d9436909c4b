/*
 * Offers the bit files for the board's modes, flashes the chosen or dropped one on a worker thread
 * and reports the outcome. The install button and a drop both scan the device and end in
 * InstallFirmware, which asks, quits the tools and starts the thread. Each UpdateStatus tick then
 * reads that thread and moves m_firmwareUpdateState from idle through running to success or
 * failure; EndUpdate destroys the thread and unlocks the pane. The question, result and refusal
 * boxes of an update run with m_guard held, so a tick that arrives in their event loop returns at
 * once.
 */
#include "firmwarepane.h"

#include <QApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstring>

#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "zkr4bitfile.h"
#include "zkr4devicefeatures.h"
#include "zkr4firmwareinstallerthread.h"
#include "zkr4utils.h"

namespace {

// Stands in for a missing date as well as a missing file: GetFirmwarePath returns it as a path,
// and the date functions return it as text. Code that receives a path must therefore not take a
// non-empty string as proof that a file exists.
const char kNoFile[] = "---";
const char kInfoStyle[] =
    "background: rgb(20,20,20);border-radius: 5px;border-left: 1px solid rgb(17,17,17);"
    "border-top: 1px solid rgb(14,14,14);border-right: 1px solid rgb(17,17,17);"
    "border-bottom: 1px solid rgb(70,70,70);";
// The shutdown, as a fixed argument list run without a shell.
const char kShutdownProgram[] = "/usr/bin/systemctl";
const char kShutdownArgument[] = "poweroff";

// The other mode's model of a dual-mode model, or 0.
ZKR4DeviceID OtherMode(ZKR4DeviceID id) {
    // Each pair is listed in both directions, so PELM3G gives PELM3GQUAD and PELM3GQUAD gives
    // PELM3G. A new dual-mode model needs both cases here, its mode names in GetDeviceNameString
    // and its text in UpdateFirmwareInfoText; without a case here the popup offers only the
    // board's own entry.
    switch (id) {
    case DEVICE_ID_PELM3G: return DEVICE_ID_PELM3GQUAD;
    case DEVICE_ID_PELM3GQUAD: return DEVICE_ID_PELM3G;
    case DEVICE_ID_TULQ4K: return DEVICE_ID_TULQ4KUFC;
    case DEVICE_ID_TULQ4KUFC: return DEVICE_ID_TULQ4K;
    case DEVICE_ID_PELM4: return DEVICE_ID_PELM4UFC;
    case DEVICE_ID_PELM4UFC: return DEVICE_ID_PELM4;
    default: return ZKR4DeviceID(0);
    }
}

// The row has no parent until the caller passes it to addLayout, which takes ownership.
QHBoxLayout* NewRow() {
    QHBoxLayout* row = new QHBoxLayout;
    row->addSpacing(30);
    return row;
}

}  // namespace

// Only builds the widgets; the popup, the installed name and the signal connections come with
// InitUi.
FirmwarePane::FirmwarePane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                           ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model),
      launchShutdown([](const QString& program, const QStringList& arguments) {
          // A detached process does not depend on this program living on, which matters because
          // the shutdown will end it. The function is a replaceable member, so the command can be
          // intercepted.
          QProcess::startDetached(program, arguments);
      }) {
    SetupUi();
    move(0, 0);
}

// The pane lives as long as its window, which cannot close during an update.
FirmwarePane::~FirmwarePane() = default;

// QuitTools goes through this one list for both its quit requests and its final check, so a tool
// added here is covered by both.
const QStringList& FirmwarePane::ToolNames() {
    static const QStringList names{"Trunda", "BrodaTrunda", "Skelvo"};
    return names;
}

// --- Building ---------------------------------------------------------------

void FirmwarePane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 0, m_title);
    layout->addSpacing(5);
    m_group = new QGroupBox(this);
    QVBoxLayout* box = new QVBoxLayout(m_group);
    box->setContentsMargins(10, 25, 40, 10);

    m_installedCaption = new QLabel(m_group);
    m_installedText = new QLabel(m_group);
    m_installedText->setMinimumWidth(200);
    m_installedText->setContentsMargins(5, 0, 0, 0);
    QHBoxLayout* row1 = NewRow();
    row1->addWidget(m_installedCaption);
    row1->addSpacing(5);
    row1->addWidget(m_installedText, 1, Qt::AlignLeft);
    box->addLayout(row1);

    m_desiredCaption = new QLabel(m_group);
    m_firmwarePopup = new VyxComboBox(m_group);
    m_firmwarePopup->setMinimumWidth(200);
    m_firmwarePopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_installButton = new VyxPushButton(m_group);
    m_installButton->setMinimumWidth(80);
    QHBoxLayout* row2 = NewRow();
    row2->addWidget(m_desiredCaption);
    row2->addSpacing(10);
    row2->addWidget(m_firmwarePopup);
    row2->addStretch();
    row2->addWidget(m_installButton);
    box->addLayout(row2);

    m_infoText = new QLabel(m_group);
    m_infoText->setContentsMargins(10, 5, 10, 2);
    m_infoText->setMinimumHeight(55);
    m_infoText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_infoText->setWordWrap(true);
    m_infoText->setObjectName("thumbnailView");
    m_infoText->setStyleSheet(kInfoStyle);
    QHBoxLayout* row3 = NewRow();
    row3->addWidget(m_infoText, 1);
    box->addLayout(row3);

    m_statusLabel = new QLabel(m_group);
    QHBoxLayout* row4 = NewRow();
    row4->addWidget(m_statusLabel, 1);
    box->addLayout(row4);

    m_progressBar = new VyxProgressBar(m_group);
    QHBoxLayout* row5 = NewRow();
    row5->addWidget(m_progressBar, 1);
    box->addLayout(row5);
    box->addStretch();

    layout->addWidget(m_group);
    layout->addSpacing(5);
    // Must follow the creation of all widgets above, since it writes to them without null checks.
    RetranslateUi();
    setAcceptDrops(true);
}

// Also resets content, not only captions: it empties the popup, the installed name and the status.
// After a call the pane shows nothing useful until InitUi fills these again.
void FirmwarePane::RetranslateUi() {
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText("Firmware");
    m_group->setTitle("Firmware Information");
    m_installedCaption->setText("Installed:");
    m_desiredCaption->setText("Desired:");
    m_installButton->setText("Install...");
    if (m_shutDownButton)
        m_shutDownButton->setText("Shut Down...");
    m_infoText->setText("some text");
    m_installedText->setText(QString());
    m_statusLabel->setText(QString());
    m_firmwarePopup->clear();
}

// Does nothing once connected, because a second connection of the same slot would run it twice for
// one click.
void FirmwarePane::ConnectUi() {
    if (isConnected())
        return;
    bool ok = true;
    ok &= bool(connect(m_installButton, &QPushButton::clicked, this, &FirmwarePane::InstallButtonClicked));
    // The activated signal comes only from a user's choice, so filling the popup in code does not
    // emit Refresh.
    ok &= bool(connect(m_firmwarePopup, &QComboBox::activated, this, &FirmwarePane::FirmwareMenuItemSelected));
    if (m_shutDownButton)
        ok &= bool(connect(m_shutDownButton, &QPushButton::clicked, this, &FirmwarePane::ShutDownButtonClicked));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "FirmwarePane::ConnectUi - failed";
}

// The order matters at the end: UpdateFirmwareInfoText compares the popup's entry with the
// installed name, so both must be filled before it runs.
void FirmwarePane::InitUi() {
    // The label's own style, before an update or a refusal colours it.
    if (!isConnected())
        m_savedStatusStyle = m_statusLabel->styleSheet();
    ConnectUi();
    InitFirmwareSelectPopup();
    m_progressBar->setValue(0);
    m_progressBar->hide();
    m_statusLabel->setText(QString());
    m_installedText->setText(GetInstalledNameString());
    UpdateFirmwareInfoText();
}

// --- Names, dates and paths -------------------------------------------------

QString FirmwarePane::FormatDateString(const char* date) {
    if (!date || std::strlen(date) < 10)
        return kNoFile;
    const QChar m0(date[5]), m1(date[6]), d0(date[8]), d1(date[9]), y0(date[2]), y1(date[3]);
    const bool shortMonth = date[5] == '0', shortDay = date[8] == '0';
    if (shortMonth && shortDay)
        return tr("%1/%2/%3%4").arg(m1).arg(d1).arg(y0).arg(y1);
    if (shortMonth)
        return tr("%1/%2%3/%4%5").arg(m1).arg(d0).arg(d1).arg(y0).arg(y1);
    if (shortDay)
        return tr("%1%2/%3/%4%5").arg(m0).arg(m1).arg(d1).arg(y0).arg(y1);
    return tr("%1%2/%3%4/%5%6").arg(m0).arg(m1).arg(d0).arg(d1).arg(y0).arg(y1);
}

// The dual-mode models are named here so that the mode is part of the text. That keeps the two
// modes of one board apart wherever names are compared, as in the test for a reinstall.
QString FirmwarePane::GetDeviceNameString(ZKR4DeviceID id) {
    switch (id) {
    case DEVICE_ID_PELM3G: return tr("PELM 3G (Std Mode)");
    case DEVICE_ID_PELM3GQUAD: return tr("PELM 3G (4K Mode)");
    case DEVICE_ID_TULQ4K: return tr("Tulq4K (4K Mode)");
    case DEVICE_ID_TULQ4KUFC: return tr("Tulq4K (UFC Mode)");
    case DEVICE_ID_PELM4: return tr("PELM 4 (4K Mode)");
    case DEVICE_ID_PELM4UFC: return tr("PELM 4 (UFC Mode)");
    default: return QString::fromStdString(ZKR4DeviceIDToString(id, true));
    }
}

// Gives the full path of the model's bit file in the firmware folder, or "---" when the file is
// passed over or is not a regular file. Only the second case is logged.
QString FirmwarePane::GetFirmwarePath(ZKR4DeviceID id) {
    const QString path = QString("%1/%2").arg(QString::fromStdString(ZKR4GetFirmwareFolderPath()),
                                             QString::fromStdString(ZKR4GetBitfileName(id)));
    // A bit file others could have put or changed there is not offered.
    if (ZKR4FirmwareFilePassedOver(path.toStdString()))
        return kNoFile;
    if (QFileInfo(path).isFile())
        return path;
    qDebug().noquote() << "\"" + path + "\" not found";
    return kNoFile;
}

// Opening fails for the "---" path as for an unreadable file, so both end in the same placeholder
// date.
QString FirmwarePane::GetNewFirmwareDateString(ZKR4DeviceID id) {
    CZKR4Bitfile bitfile;
    if (!bitfile.Open(GetFirmwarePath(id).toUtf8().toStdString()))
        return kNoFile;
    return FormatDateString(bitfile.GetDate().c_str());
}

// The pattern must stay the same as in GetInstalledNameString and dropEvent. InstallFirmware and
// UpdateFirmwareInfoText compare the finished texts, and a change in one place alone would make
// every reinstall look like a new installation.
QString FirmwarePane::GetNewFirmwareNameString(ZKR4DeviceID id) {
    return tr("%1 - %2").arg(GetDeviceNameString(id), GetNewFirmwareDateString(id));
}

// The name comes from the model's device ID and the date from the driver. With no open board, or
// when the driver gives no bit file information, the name is still shown, with "---" as the date.
QString FirmwarePane::GetInstalledNameString() {
    VirtualRegisterModel& model = GetModel();
    QString date = kNoFile;
    CZKR4VidProc* card = model.BoardOpened() ? model.GetCard() : nullptr;
    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    if (card && card->DriverGetBitFileInformation(info, ZKR4_BITFILE_MAIN)) {
        // The driver's field need not end in a NUL.
        const std::string text(info.dateText, strnlen(info.dateText, sizeof info.dateText));
        date = FormatDateString(text.c_str());
    }
    return tr("%1 - %2").arg(GetDeviceNameString(model.GetDeviceIDOfModel()), date);
}

// Returns an empty string when the file passes, otherwise the sentence to show the user. The
// checks run from readable, through fitting the device, to the exact length, since the later ones
// need a parsed header.
QString FirmwarePane::CheckBitfile(const QString& path, ZKR4DeviceID id) {
    CZKR4Bitfile bitfile;
    if (!bitfile.Open(path.toUtf8().toStdString()))
        return tr("It cannot be read as a bit file (%1).").arg(QString::fromStdString(bitfile.GetLastError()));
    if (!bitfile.CanFlashDevice(id))
        return tr("Its design '%1' is not firmware for the %2.")
            .arg(QString::fromStdString(bitfile.GetDesignName()), GetDeviceNameString(id));
    // The start is widened first, so the addition is done in 64 bits. A header with its data at
    // byte 100 and a declared length of 1000 gives an end of 1100: a file of 900 bytes is reported
    // as declaring 1000 and holding 800, one of 1105 bytes as holding 5 too many.
    const uint64_t end = uint64_t(bitfile.GetProgramStreamStart()) + bitfile.GetProgramStreamLength();
    const uint64_t length = bitfile.GetFileStreamLength();
    if (end > length)
        return tr("It is cut short: its header declares %1 bytes of configuration data, the file holds %2.")
            .arg(bitfile.GetProgramStreamLength())
            .arg(length - bitfile.GetProgramStreamStart());
    if (end < length)
        return tr("It holds %1 bytes more than its header declares.").arg(length - end);
    return QString();
}

// --- Popup and info text ----------------------------------------------------

void FirmwarePane::InitFirmwareSelectPopup() {
    m_firmwarePopup->clear();
    const ZKR4DeviceID own = GetBoardInfo().deviceID;
    const ZKR4DeviceID other = OtherMode(own);
    // The other mode goes in first and index 0 is selected below, so on a dual-mode board the
    // preselected entry is the mode switch and not the board's own firmware. The device ID travels
    // as item data, which the install button and the info text read back.
    if (other != ZKR4DeviceID(0))
        m_firmwarePopup->addItem(QIcon(), GetNewFirmwareNameString(other), int(other));
    m_firmwarePopup->addItem(QIcon(), GetNewFirmwareNameString(own), int(own));
    m_firmwarePopup->setCurrentIndex(0);
}

void FirmwarePane::UpdateFirmwareInfoText() {
    const ZKR4DeviceID id = ZKR4DeviceID(m_firmwarePopup->currentData().toInt());
    const QString entry = m_firmwarePopup->currentText();
    const QString name = GetDeviceNameString(id);
    QString text;
    // The reinstall test comes before the mode texts, as a dual-mode model would otherwise always
    // get its mode description. Models without a second mode fall through to the plain update text
    // at the end.
    if (m_installedText->text() == entry)
        text = tr("Clicking the install button will re-install the %1 firmware dated %2.")
                   .arg(name, GetNewFirmwareDateString(id));
    else if (id == DEVICE_ID_PELM3G)
        text = tr("Standard Mode allows Up, Down, and Cross conversion. The ability to do 4K video playback will be "
                  "disabled.");
    else if (id == DEVICE_ID_PELM3GQUAD || id == DEVICE_ID_TULQ4K || id == DEVICE_ID_PELM4)
        text = tr("4K Mode allows 4K video playback. The ability to do Up, Down, and Cross conversion will be "
                  "disabled. Also, certain software applications may not be supported in 4K Mode.");
    else if (id == DEVICE_ID_TULQ4KUFC || id == DEVICE_ID_PELM4UFC)
        text = tr("UFC Mode allows Up, Down, and Cross conversion. The ability to do 4K video playback will be "
                  "disabled.");
    else
        text = tr("Clicking the install button will update the %1 firmware to the version dated %2.")
                   .arg(name, GetNewFirmwareDateString(id));
    m_infoText->setText(text);
}

void FirmwarePane::FirmwareMenuItemSelected(int) {
    UpdateFirmwareInfoText();
    emit Refresh();
}

bool FirmwarePane::IsUpdatingFirmware() const { return m_firmwareUpdateThread != nullptr; }

// --- Starting an update -----------------------------------------------------

bool FirmwarePane::ScanDeviceInfo(ZKR4DeviceInfo& info) {
    CZKR4VidProc* card = GetModel().BoardOpened() ? GetModel().GetCard() : nullptr;
    if (!card)
        return false;
    CZKR4DeviceScanner scanner(true);
    return scanner.GetDeviceInfo(card->GetIndexNumber(), info, false);
}

void FirmwarePane::InstallButtonClicked() {
    const ZKR4DeviceID id = ZKR4DeviceID(m_firmwarePopup->currentData().toInt());
    const QString name = m_firmwarePopup->currentText();
    ZKR4DeviceInfo info;
    // The popup's text is passed on as the name because InstallFirmware compares it with the
    // installed name.
    if (ScanDeviceInfo(info))
        InstallFirmware(info, id, name, GetFirmwarePath(id));
}

// The first loop asks every tool to quit and logs the processes that stayed. The result does not
// rest on that: the second loop looks again at what is running once all requests are done, and a
// single remaining tool gives false.
bool FirmwarePane::QuitTools() {
    for (const QString& tool : ToolNames()) {
        for (const vyxplatform::ProcessEntry& p : toolQuitter.Quit(tool.toLatin1().toStdString()))
            qWarning().noquote() << QString("## WARNING:  FirmwarePane:  '%1' (process %2) did not quit after %3 "
                                            "requests")
                                        .arg(QString::fromStdString(p.name))
                                        .arg(p.pid)
                                        .arg(toolQuitter.attempts());
    }
    for (const QString& tool : ToolNames())
        if (toolQuitter.IsRunning(tool.toLatin1().toStdString()))
            return false;
    return true;
}

// Both the button and a drop end here. Nothing is started unless the user presses Continue and all
// tools have quit; each earlier return leaves the pane as it was.
void FirmwarePane::InstallFirmware(const ZKR4DeviceInfo& info, ZKR4DeviceID id, const QString& name,
                                   const QString& path) {
    // The thread pointer covers the time between Start and the first tick, when the state is still
    // idle.
    if (m_firmwareUpdateThread || m_firmwareUpdateState != kFirmwareUpdate_Idle)
        return;
    // Held until the function returns, so a status tick running inside the event loop of one of
    // these boxes does not touch the pane, and a second call gives up here.
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    const QString informative =
        ZKR4DeviceIsExternalToHost(id)
            ? tr("This operation takes several minutes and requires that you power-cycle your Vyx device. Do you "
                 "wish to continue?")
            : tr("This operation takes several minutes and requires that you power-cycle your computer. Do you wish "
                 "to continue?");
    QMessageBox ask(this);
    ask.setIcon(QMessageBox::Warning);
    ask.setInformativeText(informative);
    bool goOn;
    // Equal text means the same model, mode and date. The reinstall question defaults to Cancel
    // and the installation to Continue, so pressing Enter does not repeat a flash that changes
    // nothing.
    if (m_installedText->text() == name) {
        ask.setWindowTitle(tr("Update Firmware"));
        ask.setText(tr("Reinstalling %1 Firmware").arg(GetDeviceNameString(id)));
        QPushButton* cancel = ask.addButton(tr("Cancel"), QMessageBox::RejectRole);
        QPushButton* proceed = ask.addButton(tr("Continue"), QMessageBox::AcceptRole);
        ask.setDefaultButton(cancel);
        ask.exec();
        // A box ended by a quit, with no button, starts nothing.
        goOn = ask.clickedButton() == proceed;
    } else {
        ask.setWindowTitle(tr("Install Firmware"));
        ask.setText(tr("Installing %1 Firmware").arg(name));
        QPushButton* proceed = ask.addButton(tr("Continue"), QMessageBox::AcceptRole);
        ask.addButton(tr("Cancel"), QMessageBox::RejectRole);
        ask.setDefaultButton(proceed);
        ask.exec();
        goOn = ask.clickedButton() == proceed;
    }
    if (!goOn)
        return;

    // Comes after the question, so that a user who cancels keeps the tools running.
    if (!QuitTools()) {
        QMessageBox refused(QMessageBox::Warning, tr("Firmware Update Canceled"), tr("'Skelvo' or 'Trunda' Running"),
                            QMessageBox::NoButton, this);
        refused.setInformativeText(
            tr("Firmware updates cannot take place while Vyx's 'Skelvo' or 'Trunda' tools are running."));
        refused.setDefaultButton(refused.addButton(tr("OK"), QMessageBox::RejectRole));
        refused.exec();
        return;
    }
    // The path is kept for ShowRefusal, which names it when the installer gives no reason. The
    // last phase is cleared so that a failure is not reported with the phase of an earlier run.
    m_updatePath = path;
    m_lastPhase.clear();
    m_firmwareUpdateThread.reset(new CZKR4FirmwareInstallerThread(info, path.toUtf8().toStdString(), true));
    // The window must not close from here on, not only from the first tick.
    SetPaneSelectionEnabled(false);
    m_firmwareUpdateThread->Start();
}

// --- Drag and drop ----------------------------------------------------------

QString FirmwarePane::DroppedBitfile(const QMimeData* data, QString& reason) const {
    reason.clear();
    if (!data || !data->hasUrls() || data->urls().size() != 1 || data->urls().first().scheme() != "file") {
        reason = tr("Drop one bit file (\".bit\") from this computer.");
        return QString();
    }
    const QString path = data->urls().first().toLocalFile();
    if (!path.split('/').last().endsWith(".bit")) {
        reason = tr("It is not a bit file (\".bit\").");
        return QString();
    }
    reason = CheckBitfile(path, GetModel().GetDeviceIDOfModel());
    return reason.isEmpty() ? path : QString();
}

// The full file check already runs here, so an unsuitable file is turned away while it is still
// being dragged. The reason is dropped at this stage; only dropEvent shows one.
void FirmwarePane::dragEnterEvent(QDragEnterEvent* event) {
    QString reason;
    if (m_firmwareUpdateThread || DroppedBitfile(event->mimeData(), reason).isEmpty())
        return;
    event->acceptProposedAction();
    setBackgroundRole(QPalette::Highlight);
}

void FirmwarePane::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void FirmwarePane::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void FirmwarePane::dropEvent(QDropEvent* event) {
    if (m_firmwareUpdateThread)
        return;
    QString reason;
    // Checked again, because the file can have changed since the drag entered the pane.
    const QString path = DroppedBitfile(event->mimeData(), reason);
    if (path.isEmpty()) {
        // Nothing is flashed; the reason stays on the pane.
        const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
        const QString file = urls.isEmpty() ? QString() : QFileInfo(urls.first().toLocalFile()).fileName();
        m_statusLabel->setStyleSheet(FormatLabelAttributes(kItemStateMismatch));
        m_statusLabel->setText(tr("Not installed: %1").arg(reason));
        QMessageBox refused(QMessageBox::Warning, tr("Install Firmware"),
                            tr("\"%1\" cannot be installed").arg(file), QMessageBox::NoButton, this);
        refused.setInformativeText(reason);
        refused.setDefaultButton(refused.addButton(tr("OK"), QMessageBox::AcceptRole));
        refused.exec();
        return;
    }
    CZKR4Bitfile bitfile;
    bitfile.Open(path.toUtf8().toStdString());
    const ZKR4DeviceID id = bitfile.GetDeviceID();
    // Built with the pattern of the popup entries, so dropping the firmware that is already
    // installed is recognised as a reinstall.
    const QString name = tr("%1 - %2").arg(GetDeviceNameString(id), FormatDateString(bitfile.GetDate().c_str()));
    // The file is closed before InstallFirmware, whose thread is given the path and not this
    // object.
    bitfile.Close();
    event->acceptProposedAction();
    ZKR4DeviceInfo info;
    if (ScanDeviceInfo(info))
        InstallFirmware(info, id, name, path);
}

// --- Status tick ------------------------------------------------------------

void FirmwarePane::SetPaneSelectionEnabled(bool enabled) {
    QWidget* top = window();
    if (top && top->inherits("MainWindow"))
        QMetaObject::invokeMethod(top, enabled ? "EnablePaneSelection" : "DisablePaneSelection",
                                  Qt::DirectConnection);
}

// Used by the first tick that sees the thread active, and also when the thread has ended before
// any tick saw it, so that the pane looks the same in both cases. Restoring the saved style
// removes the mismatch colour of an earlier failure or refused drop.
void FirmwarePane::ShowUpdateRunning() {
    SetPaneSelectionEnabled(false);
    m_progressBar->show();
    m_installButton->setEnabled(false);
    m_firmwarePopup->setEnabled(false);
    m_infoText->setEnabled(false);
    m_statusLabel->setStyleSheet(m_savedStatusStyle);
    m_progressBar->setMinimum(0);
}

// Works in steps across ticks. While the thread is active it shows progress; once it has stopped,
// one tick records the outcome and the next opens the result box. Cases that return keep the
// thread for the next tick, while cases that break fall through to EndUpdate.
void FirmwarePane::UpdateStatus(StatusUpdateType) {
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;  // a box of this pane is open
    const bool online = GetDeviceState().online;
    CZKR4FirmwareInstallerThread* thread = m_firmwareUpdateThread.get();
    if (!thread) {
        m_installButton->setEnabled(online);
        return;
    }
    if (thread->Active()) {
        if (m_firmwareUpdateState == kFirmwareUpdate_Idle) {
            ShowUpdateRunning();
            m_firmwareUpdateState = kFirmwareUpdate_Running;
        } else if (m_firmwareUpdateState == kFirmwareUpdate_Running) {
            // The maximum is set before the value, since a bar's value is held against its range.
            // While the maximum is still 0 the value is kept at 0 as well.
            m_progressBar->setMaximum(int(thread->GetProgressMax()));
            const QString phase = QString::fromStdString(thread->GetStatusString());
            m_statusLabel->setText(phase);
            if (!phase.isEmpty() && phase != "Done")
                m_lastPhase = phase;
            m_progressBar->setValue(m_progressBar->maximum() != 0 ? int(thread->GetProgressValue()) : 0);
        }
        m_installButton->setEnabled(false);
        return;
    }

    // Becomes true only through the Shut Down button of the success box, which is offered only for
    // devices inside the computer.
    bool shutDown = false;
    switch (m_firmwareUpdateState) {
    case kFirmwareUpdate_Idle:
        if (thread->IsUpdateSuccessful()) {
            // Done before any tick saw it run: report it as the success it is.
            ShowUpdateRunning();
            // The success case fills the bar by setting its value to the maximum, so the maximum
            // has to be set here when no running tick did so.
            m_progressBar->setMaximum(int(thread->GetProgressMax()));
            m_firmwareUpdateState = kFirmwareUpdate_Success;
            return;
        }
        if (thread->FlashTouched()) {
            // Failed in the flash before any tick saw it run: the failure it is.
            ShowUpdateRunning();
            m_firmwareUpdateState = kFirmwareUpdate_Failed;
            return;
        }
        ShowRefusal(*thread);
        break;
    case kFirmwareUpdate_Running:
        if (!thread->IsUpdateSuccessful() && !thread->FlashTouched()) {
            // Refused before anything reached the flash: the same box as a
            // refusal no tick saw running.
            ShowRefusal(*thread);
            m_firmwareUpdateState = kFirmwareUpdate_Idle;
            break;
        }
        // Only the state changes here; the box follows on the next tick.
        m_firmwareUpdateState = thread->IsUpdateSuccessful() ? kFirmwareUpdate_Success : kFirmwareUpdate_Failed;
        return;
    case kFirmwareUpdate_Success: {
        m_progressBar->setValue(m_progressBar->maximum());
        m_statusLabel->setText(tr("Firmware updated - You must power cycle your computer"));
        m_statusLabel->setStyleSheet(m_savedStatusStyle);
        QMessageBox done(QMessageBox::NoIcon, tr("Firmware Updated"), tr("Firmware Update Succeeded"),
                         QMessageBox::NoButton, this);
        if (ZKR4DeviceIsExternalToHost(GetBoardInfo().deviceID)) {
            done.setInformativeText(
                tr("You must power-cycle your external Vyx device for the firmware update to take effect."));
            done.setDefaultButton(done.addButton(tr("OK"), QMessageBox::AcceptRole));
            done.exec();
        } else {
            done.setInformativeText(tr("You must power-cycle your computer for the firmware update to take effect."));
            QPushButton* shut = done.addButton(tr("Shut Down"), QMessageBox::AcceptRole);
            done.addButton(tr("Cancel"), QMessageBox::RejectRole);
            done.setDefaultButton(shut);
            done.exec();
            // Closing the box in any other way leaves the computer running.
            shutDown = done.clickedButton() == shut;
        }
        m_firmwareUpdateState = kFirmwareUpdate_Idle;
        break;
    }
    case kFirmwareUpdate_Failed: {
        // The driver reports "Done" once the run has stopped; the phase it
        // stopped in is the last one seen while it ran.
        QString phase = QString::fromStdString(thread->GetStatusString());
        // If the status now reads "Done" and the last phase seen was "Verifying", the label says
        // "Failed While Verifying". A phase that no tick saw cannot be recovered, and the thread's
        // own text is then used.
        if ((phase.isEmpty() || phase == "Done") && !m_lastPhase.isEmpty())
            phase = m_lastPhase;
        m_statusLabel->setText(tr("Failed While %1").arg(phase));
        m_statusLabel->setStyleSheet(FormatLabelAttributes(kItemStateMismatch));
        QMessageBox::critical(this, tr("Firmware Update Failed"),
                              tr("PROBLEM:  The firmware update failed. Because of this, your Vyx device might not "
                                 "operate properly.\n\nSOLUTION: Try to update the firmware again. If the problem "
                                 "persists, contact Vyx support."),
                              QMessageBox::Ok);
        m_firmwareUpdateState = kFirmwareUpdate_Idle;
        break;
    }
    default:
        m_firmwareUpdateState = kFirmwareUpdate_Idle;
        break;
    }
    // Reached only after the box has been closed, so the pane stays locked while the user reads
    // it. The local thread pointer must not be used after this call, which destroys the object.
    EndUpdate(shutDown);
}

// Handles an update that ended before the flash was touched. It only reports; the caller sets the
// state and goes on to EndUpdate, which unlocks the pane.
void FirmwarePane::ShowRefusal(CZKR4FirmwareInstallerThread& thread) {
    // The installer's own reason, where it gave one, in place of the guess.
    const QString reason = QString::fromStdString(thread.GetFailureReason());
    const QString problem = tr("PROBLEM:  The firmware update could not be done. Your Vyx device was not changed.");
    // A busy flash and a refused claim are tested first because they call for waiting, not for
    // reinstalling the software. Both values go into one arg call, which replaces them in a single
    // pass, so a "%1" inside a path or reason stays as it is.
    QString text;
    if (thread.FlashBusy())
        text = tr("%1\n\nREASON:  %2\n\nSOLUTION: Wait until the other update has finished, then try again.")
                   .arg(problem, reason);
    else if (thread.ClaimRefused())
        text = tr("%1\n\nREASON:  %2\n\nSOLUTION: Wait until no other program is using the device (or end the "
                  "program that is), check that the device is connected, then try the update again.")
                   .arg(problem, reason);
    else if (reason.isEmpty())
        text = tr("%1\n\nREASON:  Missing bitfile, or insufficient permissions to access bitfile:\n%2\n\nSOLUTION: "
                  "Reinstall the Vyx device software, then try the update again.")
                   .arg(problem, m_updatePath);
    else
        text = tr("%1\n\nREASON:  %2\n\nSOLUTION: Reinstall the Vyx device software, then try the update again.")
                   .arg(problem, reason);
    m_progressBar->hide();
    m_progressBar->setValue(0);
    m_statusLabel->setStyleSheet(m_savedStatusStyle);
    // Set before the box opens and left in place afterwards, so the pane still shows the outcome
    // once the box is closed.
    m_statusLabel->setText(tr("Not installed: the device was not changed"));
    QMessageBox::critical(this, tr("Firmware Update Failed"), text, QMessageBox::Ok);
}

// Undoes ShowUpdateRunning and the lock taken in InstallFirmware. Resetting the thread makes
// IsUpdatingFirmware false and allows the next installation, provided the state is idle again.
void FirmwarePane::EndUpdate(bool shutDown) {
    SetPaneSelectionEnabled(true);
    m_installButton->setEnabled(GetDeviceState().online);
    m_firmwarePopup->setEnabled(true);
    m_infoText->setEnabled(true);
    m_firmwareUpdateThread.reset();
    // Comes last, when the thread is gone and the window may close again, so that the shutdown
    // does not meet a pane that still counts as updating.
    if (shutDown)
        RunShutdown();
}

// --- Shutting down ----------------------------------------------------------

void FirmwarePane::RunShutdown() {
    // Calling an empty std::function would throw, so an unset launcher simply means no shutdown.
    if (launchShutdown)
        launchShutdown(kShutdownProgram, QStringList{kShutdownArgument});
}

void FirmwarePane::ShutDownButtonClicked() {
    // The same guard as for updates: while this question is open no status tick can open a result
    // box over it, and while another guarded box is open this question does not appear.
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    QMessageBox ask(QMessageBox::Warning, tr("Power Off System"), tr("Power Off System"), QMessageBox::NoButton,
                    this);
    ask.setInformativeText(tr("Are you sure you want to shut down your computer now?"));
    QPushButton* cancel = ask.addButton(tr("Cancel"), QMessageBox::RejectRole);
    ask.addButton(tr("Shut Down"), QMessageBox::AcceptRole);
    // Cancel is the default, so pressing Enter by habit does not power off the computer.
    ask.setDefaultButton(cancel);
    ask.exec();
    if (ask.clickedButton() != cancel)
        RunShutdown();
}
