// MainWindow: construction, panes, device choice, rescans, preferences and closing.
#include "mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>

#include "basepane.h"
#include "devicedetector.h"
#include "diagrampane.h"
#include "firmwarepane.h"
#include "dialvodevicescanner.h"
#include "lutgraphpane.h"
#include "vyxcombobox.h"
#include "zkr4bitfile.h"
#include "zkr4devicefeatures.h"
#include "zkr4firmwareinstallerthread.h"
#include "zkr4utils.h"

namespace {

// The geometry set in SetupUi fills this size: a list 100 wide beside a diagram 540 wide, and a
// diagram 210 high above a pane stack 260 high.
const int kWindowWidth = 640;
const int kWindowHeight = 470;
const int kStatusTickMs = 250;
const ZKR4DeviceType kDeviceType = DEVICETYPE_ZKR4;

// Titles of the panes in tag order.
const char* const kPaneTitles[kNumPaneTags] = {
    QT_TRANSLATE_NOOP("MainWindow", "Control"),      QT_TRANSLATE_NOOP("MainWindow", "Format"),
    QT_TRANSLATE_NOOP("MainWindow", "Input Select"), QT_TRANSLATE_NOOP("MainWindow", "SDI Out"),
    QT_TRANSLATE_NOOP("MainWindow", "HDMI"),         QT_TRANSLATE_NOOP("MainWindow", "Analog Out"),
    QT_TRANSLATE_NOOP("MainWindow", "Video Setup"),  QT_TRANSLATE_NOOP("MainWindow", "Audio Setup"),
    QT_TRANSLATE_NOOP("MainWindow", "Conversion"),   QT_TRANSLATE_NOOP("MainWindow", "DS Keyer"),
    QT_TRANSLATE_NOOP("MainWindow", "LUT"),          QT_TRANSLATE_NOOP("MainWindow", "Timecode"),
    QT_TRANSLATE_NOOP("MainWindow", "Presets"),      QT_TRANSLATE_NOOP("MainWindow", "Firmware"),
    QT_TRANSLATE_NOOP("MainWindow", "Info")};

// Widget 36: the SDI outputs can carry the secondary format.
const ZKR4WidgetID kWidgetSecondaryOut = ZKR4WidgetID(36);

// Index and type are narrowed to 16 bits for the constructor. The callers pass the new card to a
// model's SetCard and do not delete it themselves.
CZKR4VidProc* NewCard(uint32_t deviceIndex) {
    return new CZKR4VidProc(uint16_t(deviceIndex), false, uint16_t(kDeviceType));
}

}  // namespace

// The order of the steps matters: the scanner has to exist before any device is counted, InitUi
// builds the panes and widgets that InitDeviceUi fills, and SetDefaultDevice sets the board record
// and model that InitDeviceUi reads.
MainWindow::MainWindow(int deviceNumber, QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), m_pretendHardware(sPretendHardware), m_deviceNumber(deviceNumber) {
    ClearDeviceState(m_state);
    // Sets m_currentPane, which InitDeviceUi later selects if the device offers that pane.
    ReadPreferences();
    m_scanner = new CDialvoDeviceScanner(true);
    m_support = new CpSupport(m_state, m_boardInfo, m_model);
    InitUi();
    // A window tied to one device takes the number it was given; the single window scans and takes
    // the device marked as default, or 0 when none is marked.
    int number = sMultiWindow ? deviceNumber : RescanDevices(false);
    SetDefaultDevice(number);
    InitDeviceUi();
    // The callback gets this window as its user data, so the destructor has to uninstall it before
    // the members go.
    m_pnp.Install(PnpCallback, this, kVyxPnpDevicePCIVideo);
    m_statusTimer = new QTimer(this);
    connect(m_statusTimer, &QTimer::timeout, this, &MainWindow::StatusTimer);
    m_statusTimer->start(kStatusTickMs);
    // The zero timeout puts the check off until the event loop runs, after the constructor has
    // returned, so its message boxes have a finished window as parent.
    if (!m_pretendHardware)
        QTimer::singleShot(0, this, &MainWindow::CheckInterruptedUpdates);
}

// Works in three stages: the device records are collected here, a worker thread compares the
// flashes, and the verdicts come back to this window's thread for TellLastFirmwareRuns. The
// joinable test keeps a second call from assigning over a running std::thread, which would
// terminate the program.
void MainWindow::CheckInterruptedUpdates() {
    if (m_startUpCheck.joinable())
        return;
    std::vector<LastRunFound> devices;
    const int count = GetNumBoards();
    for (int j = 0; j < count; j++) {
        // With a window per device, a window looks at its own device alone, so the same
        // interrupted update is not reported by several windows.
        if (sMultiWindow && j != m_deviceNumber)
            continue;
        ZKR4DeviceInfo info;
        if (GetBoardInfo(info, j))
            devices.push_back({j, info, ZKR4LastFirmwareRun()});
    }
    // Comparing a flash takes seconds: the window goes on meanwhile.
    m_startUpCheck = std::thread([this, devices]() mutable {
        // The worker writes its verdicts into its own copy of the list; the lambda is mutable for
        // that reason. No widget is touched on this thread.
        for (LastRunFound& device : devices)
            device.run = InterruptedFirmwareUpdate(device.info);
        // The queued call runs on the window's thread, where message boxes are allowed. The
        // destructor joins the worker first, so the window still exists when this call is posted,
        // and Qt drops a posted call whose receiver is destroyed before it runs.
        QMetaObject::invokeMethod(
            this,
            [this, devices] {
                // Posting was the worker's last action, so this join hardly waits.
                if (m_startUpCheck.joinable())
                    m_startUpCheck.join();
                m_startUpCheckDone = true;
                TellLastFirmwareRuns(devices);
            },
            Qt::QueuedConnection);
    });
}

// Shows one modal box after another and stops as soon as an update has started. Which buttons a
// box gets, and which of them is the default, depends on the verdict and on whether the bit file
// of that run can still be read.
void MainWindow::TellLastFirmwareRuns(const std::vector<LastRunFound>& found) {
    for (const LastRunFound& device : found) {
        const ZKR4LastFirmwareRun& run = device.run;
        const QString identifier = QString::fromStdString(device.info.deviceName);
        const QString file = QString::fromStdString(run.bitfilePath);
        const QString reason = QString::fromStdString(run.reason);
        // These two verdicts open no box. A reason that came with them goes to the debug log.
        if (run.verdict == ZKR4LastFirmwareRun::kWhole || run.verdict == ZKR4LastFirmwareRun::kUnchecked) {
            if (!run.reason.empty())
                qDebug().noquote() << "## WARNING:  The last firmware update of" << identifier
                                   << "could not be checked:" << reason;
            continue;
        }
        QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::NoButton, this);
        QPushButton* again = nullptr;
        QPushButton* choose = nullptr;
        QPushButton* later = nullptr;
        if (run.verdict == ZKR4LastFirmwareRun::kOtherDesign) {
            // A run that finished: what the flash holds was put there on purpose.
            box.setWindowTitle(tr("Other Firmware Installed"));
            box.setText(tr("%1 Holds Another Firmware Design").arg(identifier));
            box.setInformativeText(tr("The last firmware update of the device finished, and its flash holds a "
                                      "design other than \"%1\" (%2).\n\nInstall \"%1\" now?")
                                       .arg(file, reason));
            again = box.addButton(tr("Install"), QMessageBox::AcceptRole);
            later = box.addButton(tr("Later"), QMessageBox::RejectRole);
            // The device works as it is here, so Enter leaves it alone; in the interrupted cases
            // below Enter starts the repair instead.
            box.setDefaultButton(later);
        } else {
            box.setWindowTitle(tr("Firmware Update Interrupted"));
            box.setText(tr("The Last Firmware Update of %1 Was Interrupted").arg(identifier));
            if (run.bitfileReadable) {
                box.setInformativeText(tr("The device's flash does not hold the firmware of \"%1\" (%2). Until it "
                                          "does, the device may not start.\n\nUpdate the firmware again now?")
                                           .arg(file, reason));
                again = box.addButton(tr("Update Again"), QMessageBox::AcceptRole);
                box.setDefaultButton(again);
            } else {
                // An empty path means the run names no usable bit file; otherwise the file is
                // named but unreadable. Either way the user has to pick one, so the button leads
                // to ChooseAndInstall.
                const QString which = file.isEmpty() ? tr("No bit file of the device's model can be used")
                                                     : tr("The bit file \"%1\" of that update cannot be read").arg(file);
                box.setInformativeText(tr("%1 (%2), so the flash cannot be checked; it may be half written. Until "
                                          "it holds whole firmware, the device may not start.\n\nChoose the bit file "
                                          "to install now?")
                                           .arg(which, reason));
                choose = box.addButton(tr("Choose File..."), QMessageBox::AcceptRole);
                box.setDefaultButton(choose);
            }
            later = box.addButton(tr("Later"), QMessageBox::RejectRole);
        }
        // Escape and closing the box count as Later, which leaves the flash untouched and goes on
        // to the next device.
        box.setEscapeButton(later);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (!clicked || clicked == later)
            continue;
        // The device is made current before the Firmware pane is opened, so that the pane, the
        // model and the board record belong to the device about to be written.
        SelectDefaultDevice(device.number);
        SelectListItem(kTabFirmware);
        // choose is null unless its button was added, and clicked is not null at this point, so
        // the other two buttons end up in InstallFile with the file of the last run.
        const bool started = clicked == choose ? ChooseAndInstall(device.info, file) : InstallFile(device.info, file);
        if (started)
            return;  // one update at a time; the others are told at the next start
    }
}

// Returns true only if an update was started; cancelling, a refused file and a failed start all
// give false, and the caller then goes on to its next device. The dialog opens in the folder of
// the earlier file, or in the firmware folder if there is none.
bool MainWindow::ChooseAndInstall(const ZKR4DeviceInfo& info, const QString& start) {
    QFileDialog dialog(this, tr("Choose the Bit File"),
                       start.isEmpty() ? QString::fromStdString(ZKR4GetFirmwareFolderPath()) : QFileInfo(start).path(),
                       tr("Bit files (*.bit)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString file = dialog.selectedFiles().first();
    // CheckBitfile answers with the reason for a refusal, and an empty string means the file may
    // go on this device.
    const QString refusal = FirmwarePane::CheckBitfile(file, info.deviceID);
    if (!refusal.isEmpty()) {
        QMessageBox::critical(this, tr("Install Firmware"),
                              tr("\"%1\" cannot be installed: %2").arg(QFileInfo(file).fileName(), refusal));
        return false;
    }
    return InstallFile(info, file);
}

// Opens the bit file just to build the name shown for it, from the device ID and date in its
// header, then leaves the installation to the Firmware pane.
bool MainWindow::InstallFile(const ZKR4DeviceInfo& info, const QString& file) {
    // The search goes through the whole tree of children, so it finds the pane inside the stack.
    // It works from the end of InitUi on.
    FirmwarePane* pane = findChild<FirmwarePane*>();
    if (!pane)
        return false;
    CZKR4Bitfile bitfile;
    if (!bitfile.Open(file.toStdString())) {
        QMessageBox::critical(this, tr("Firmware Update Failed"),
                              tr("The bit file \"%1\" cannot be read: %2")
                                  .arg(file, QString::fromStdString(bitfile.GetLastError())));
        return false;
    }
    const QString name = tr("%1 - %2").arg(FirmwarePane::GetDeviceNameString(bitfile.GetDeviceID()),
                                           FirmwarePane::FormatDateString(bitfile.GetDate().c_str()));
    // The file is closed before the pane gets its path, so this object does not hold it open
    // during the installation.
    bitfile.Close();
    pane->InstallFirmware(info, info.deviceID, name, file);
    // An existing update thread is the sign that an update began; without one the caller treats
    // the attempt as not started.
    return pane->updateThread() != nullptr;
}

// The sources of outside calls are shut off first: the worker that posts to this window, then the
// device notifications, then the timer. The join can take seconds if a flash is still being
// compared.
MainWindow::~MainWindow() {
    if (m_startUpCheck.joinable())
        m_startUpCheck.join();
    m_pnp.Uninstall();
    delete m_statusTimer;
    m_statusTimer = nullptr;
    delete m_scanner;
    delete m_support;
    // The panes and views hold references to the model and the records: they go first.
    qDeleteAll(m_panes);
    m_panes.clear();
    // Deleting a child by hand also takes it off its parent's list, so the base class destructor
    // does not delete the diagram, the graph or the panes again.
    delete m_diagram;
    delete m_lutGraph;
}

// --- Widgets ---

void MainWindow::SetupUi() {
    setObjectName("MainWindow");
    resize(kWindowWidth, kWindowHeight);
    // Every widget is the window's own child, placed by hand: the diagram's
    // boxes reach the window's ChangePane through their pane's parent.
    QWidget* const central = this;

    m_listWidget = new QListWidget(central);
    m_listWidget->setObjectName("paneList");
    m_listWidget->setGeometry(0, 0, 100, 470);
    m_listWidget->setStyleSheet("QListView{font: 12px;} QListView::item{min-height: 21px;}");
    // Eight blank rows as placeholders; InitDevicePaneList clears them and fills in the panes of
    // the device.
    for (int i = 0; i < 8; i++)
        m_listWidget->addItem(QString());

    m_paneStack = new QStackedWidget(central);
    m_paneStack->setObjectName("paneStack");
    m_paneStack->setGeometry(100, 210, 541, 260);

    m_diagram = new DiagramPane(central, m_state, m_boardInfo, m_model);
    m_diagram->setObjectName("diagram");
    m_diagram->setGeometry(100, 0, 540, 210);
    // The graph takes exactly the diagram's place, and ListItemSelected shows one of the two at a
    // time. Both therefore need the same geometry, here and in InitWindowSize.
    m_lutGraph = new LutGraphPane(central, m_state, m_boardInfo, m_model);
    m_lutGraph->setObjectName("lutGraph");
    m_lutGraph->setGeometry(100, 0, 540, 210);
    m_lutGraph->hide();

    // The selector and the status label lie within the diagram's area. They are created after the
    // diagram and the graph because Qt stacks later siblings on top.
    m_deviceSelector = new VyxComboBox(central);
    m_deviceSelector->setObjectName("deviceSelector");
    m_deviceSelector->setGeometry(106, 3, 160, 22);
    m_deviceSelector->setCloaked(true);

    m_statusLabel = new QLabel(central);
    m_statusLabel->setObjectName("statusLabel");
    m_statusLabel->setGeometry(356, 6, 276, 16);
    m_statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusLabel->setStyleSheet(CpSupport::FormatLabelAttributes(kItemStateMismatch));

    m_offlineNote = new QLabel(m_paneStack);
    m_offlineNote->setObjectName("offlineNote");
    // In a stack 260 high the note starts at 243 and is 16 high, which leaves one pixel below it.
    // It is a child of the stack, so it moves along when InitWindowSize moves the stack.
    m_offlineNote->setGeometry(0, m_paneStack->height() - 17, m_paneStack->width(), 16);
    m_offlineNote->setAlignment(Qt::AlignCenter);
    m_offlineNote->setStyleSheet(CpSupport::FormatLabelAttributes(kItemStateMismatch));
    m_offlineNote->hide();

    RetranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void MainWindow::RetranslateUi() {
    // Stands until UpdateDeviceCountUi calls SetWindowTitle, which puts in the device's name.
    setWindowTitle(QCoreApplication::translate("MainWindowUi", "Vyx Dialvo"));
    m_offlineNote->setText(QCoreApplication::translate("MainWindowUi", "Device Offline: changes made here reach no device"));
    const bool sorting = m_listWidget->isSortingEnabled();
    m_listWidget->setSortingEnabled(false);
    m_listWidget->setSortingEnabled(sorting);
}

void MainWindow::InitUi() {
    SetupUi();
    // Taken before any device has changed the height; InitWindowSize adds its offset to this
    // value.
    m_baseHeight = height();
    // Panes are created in tag order, so a tag is at once the index into m_panes and the page
    // number in the stack. SelectTabView and InitDevicePaneList rely on this, so no pane may be
    // skipped, even one the device cannot use.
    for (int tag = 0; tag < kNumPaneTags; tag++) {
        BasePane* pane = CreatePane(PaneTag(tag), m_paneStack, tr(kPaneTitles[tag]), m_state, m_boardInfo, m_model);
        m_panes.append(pane);
        m_paneStack->addWidget(pane);
        connect(pane, &BasePane::Refresh, this, &MainWindow::Refresh);
        connect(pane, &BasePane::BroadcastMessage, this, &MainWindow::Message);
    }
    connect(m_diagram, &DiagramPane::BroadcastMessage, this,
            [this](CpMessage note, unsigned long long param) { Message(note, uint64_t(param)); });
    connect(m_listWidget, &QListWidget::currentRowChanged, this, &MainWindow::ListItemSelected);
    // activated fires on a choice by the user and not on setCurrentIndex, so refilling the
    // selector does not start another device change.
    connect(m_deviceSelector, QOverload<int>::of(&QComboBox::activated), this, &MainWindow::DeviceSelect);
}

// Fits the whole window to the device SetDefaultDevice has just chosen, and so has to run after
// it. The device state is read first, since UpdateDeviceCountUi shows the offline message from it.
void MainWindow::InitDeviceUi() {
    m_diagram->SetBuilt(false);
    GetDeviceState(m_state);
    InitWindowSize(m_boardInfo.deviceID);
    UpdateDeviceCountUi();
    m_diagram->InitUi();
    m_lutGraph->InitUi();
    InitDevicePaneList();
    // The pane from the preferences or from the previous device may be missing on this one.
    // Control is listed for every device and so serves as the fallback.
    if (!m_paneList.contains(m_currentPane))
        m_currentPane = kTabControl;
    SelectListItem(m_currentPane);
    UpdateStatus(kStatusUpdateFull);
}

// Decides from the device's features which panes are offered and rebuilds the list. Rows and tags
// are different numbers: if Input Select (tag 2) is left out, the next listed pane moves up to row
// 2. A row therefore has to be turned into a tag through m_paneList.
void MainWindow::InitDevicePaneList() {
    const ZKR4DeviceID id = m_boardInfo.deviceID;
    const ZKR4DeviceInfo& info = m_boardInfo;
    // The array starts uninitialised. Seven fixed entries and eight that depend on the device
    // cover the 15 panes; a new tag needs its own assignment, or the loop below reads an undefined
    // value.
    bool listed[kNumPaneTags];
    listed[kTabControl] = listed[kTabFormat] = listed[kTabVideoSetup] = listed[kTabTimecode] = true;
    listed[kTabPresets] = listed[kTabFirmware] = listed[kTabInfo] = true;
    listed[kTabInputSelect] = ZKR4DeviceCanDoCapture(id);
    listed[kTabSdiOut] = ZKR4DeviceCanDoWidget(id, kWidgetSecondaryOut) || info.canRateConvert ||
                         info.canDualLink || info.canRGBAlphaOut;
    listed[kTabHdmi] = info.hdmiVideoOutputs > 0 || info.hdmiVideoInputs > 0;
    listed[kTabAnalogOut] = info.analogVideoOutputs > 0;
    listed[kTabAudioSetup] = id != DEVICE_ID_PLINQ;
    listed[kTabConversion] = info.canProgramCSC;
    listed[kTabDsKeyer] = info.canVideoProcess;
    listed[kTabLut] = info.canColorCorrect;

    m_paneList.clear();
    for (int tag = 0; tag < kNumPaneTags; tag++)
        if (listed[tag])
            m_paneList.append(PaneTag(tag));
    // Clearing the list changes its current row. With signals blocked, ListItemSelected does not
    // run on a half-built list and m_currentPane keeps the pane that InitDeviceUi selects
    // afterwards.
    const QSignalBlocker blocker(m_listWidget);
    m_listWidget->clear();
    for (PaneTag tag : m_paneList) {
        m_listWidget->addItem(m_panes[tag]->name());
        m_panes[tag]->InitUi();
    }
}

void MainWindow::SelectListItem(PaneTag tag) {
    int row = m_paneList.indexOf(tag);
    if (row < 0) {
        qDebug().noquote() << "SelectListItem - failed to find tag '" << int(tag) << "'";
        return;
    }
    // setCurrentRow emits nothing when the row is already current, so the handler is called
    // directly; the pane is then shown and updated in either case.
    if (m_listWidget->currentRow() == row)
        ListItemSelected(row);
    else
        m_listWidget->setCurrentRow(row);
}

void MainWindow::ListItemSelected(int row) {
    // The list reports -1 when it has no current row; the present pane simply stays.
    if (row < 0)
        return;
    if (row >= m_paneList.size()) {
        qDebug().noquote() << "ListItemSelected - bad row=" << row << " reset to kTabControl";
        SelectListItem(kTabControl);
        return;
    }
    // This is the single place where a row becomes a tag. The stack page, the choice between
    // diagram and graph and the status update all follow from it, and WritePreferences later saves
    // it.
    m_currentPane = m_paneList[row];
    SelectTabView(m_currentPane);
    m_diagram->setVisible(m_currentPane != kTabLut);
    m_lutGraph->setVisible(m_currentPane == kTabLut);
    UpdateStatus(kStatusUpdatePaneSelected);
}

void MainWindow::SelectTabView(PaneTag tag) {
    if (tag >= 0 && tag < m_panes.size())
        m_paneStack->setCurrentIndex(tag);
}

// Several diagram items share a pane; the input converter, for example, leads to Format just as
// the frame buffer does. For an unknown type the result is false and tag is left unset.
bool MainWindow::PaneForDiagramItem(int itemType, PaneTag& tag) {
    switch (itemType) {
    case 0:  // frame buffer
    case 8:  // input converter
    case 9:  // output converter
        tag = kTabFormat;
        return true;
    case 1:  // SDI in
    case 3:  // HDMI in
    case 5:  // analog in
        tag = kTabInputSelect;
        return true;
    case 2:
        tag = kTabSdiOut;
        return true;
    case 4:
        tag = kTabHdmi;
        return true;
    case 6:
        tag = kTabAnalogOut;
        return true;
    case 7:  // reference in
        tag = kTabControl;
        return true;
    default:
        return false;
    }
}

void MainWindow::ChangePane() {
    int type = -1;
    PaneTag tag;
    // tag has no value until PaneForDiagramItem returns true, and type none of use until the
    // sender is recognised. sender() is meaningful only while this runs as a slot.
    if (DiagramItemTypeOf(sender(), type) && PaneForDiagramItem(type, tag))
        SelectListItem(tag);
}

// The offset counts from the base height and not from the current one, so changing devices
// repeatedly does not add up. Going from size type 2 to type 6, the window shrinks from 520 to
// 420; the difference of -100 takes the diagram from 260 to 160 and moves the pane stack up by
// 100. Types without a case keep the base height.
void MainWindow::InitWindowSize(ZKR4DeviceID id) {
    int delta = 0;
    switch (CpSupport::GetFrameBufferSizeType(id)) {
    case 1:
        delta = 21;
        break;
    case 2:
        delta = 50;
        break;
    case 3:
        delta = 70;
        break;
    case 4:
        delta = 148;
        break;
    case 6:
        delta = -50;
        break;
    default:
        break;
    }
    const int newHeight = m_baseHeight + delta;
    const int difference = newHeight - height();
    setFixedSize(width(), newHeight);
    for (QWidget* w : {static_cast<QWidget*>(m_diagram), static_cast<QWidget*>(m_lutGraph),
                       static_cast<QWidget*>(m_listWidget)})
        w->resize(w->width(), w->height() + difference);
    m_paneStack->move(m_paneStack->x(), m_paneStack->y() + difference);
}

// --- Devices ---

ZKR4DeviceID MainWindow::GetFakeBoardIDForIndex(int index) {
    static const ZKR4DeviceID kFakeIDs[15] = {
        DEVICE_ID_TULQXT,  DEVICE_ID_PELM3GQUAD, DEVICE_ID_PELM3G,   DEVICE_ID_WOV_PLUS, DEVICE_ID_TULQEXPRESS,
        DEVICE_ID_WIV,     DEVICE_ID_FENWY3G,    DEVICE_ID_FENWY1,   DEVICE_ID_FENWY22,  DEVICE_ID_FENWY24,
        DEVICE_ID_PLINQ,   DEVICE_ID_TULQ4K,     DEVICE_ID_TULQ4KUFC, DEVICE_ID_PELM4,   DEVICE_ID_PELM4UFC};
    // Indexes count from 1, so 1 is the first entry and 15 the last. Anything else, 0 included,
    // gives the FENWY3G.
    if (index >= 1 && index <= 15)
        return kFakeIDs[index - 1];
    return DEVICE_ID_FENWY3G;
}

// Builds a record from the device ID alone, without touching hardware. Besides pretended devices
// it serves as the stand-by record when there is no device or an unsupported one.
void MainWindow::MakeFakeBoardInfo(ZKR4DeviceInfo& info, ZKR4DeviceID id, int deviceIndex) {
    info.deviceIndex = uint32_t(deviceIndex);
    info.deviceID = id;
    info.deviceName =
        QString::asprintf("Fake %s- %d", ZKR4DeviceIDToString(id, true).c_str(), deviceIndex).toStdString();
    // The attributes are worked out from the record itself, so deviceID has to be set before this
    // call.
    CZKR4DeviceScanner(false).SetVideoAttributes(info);
    info.canProcAmp = false;
    // The record may already hold lists from a real scan, as when GetBoardInfo replaces an
    // unsupported device; without clearing, the new entries would be added to the old.
    info.audioSampleRates.clear();
    info.audioChannelCounts.clear();
    info.audioBitDepths.clear();
    info.audioInputSources.clear();
    info.audioOutputSources.clear();
    if (ZKR4DeviceCanDoAudioN(id, 0)) {
        info.audioSampleRates.push_back(48000);
        if (ZKR4DeviceCanDoAudio96K(id))
            info.audioSampleRates.push_back(96000);
        info.audioBitDepths.push_back(32);
        info.audioInputSources.push_back(kSourceSDI);
        info.audioInputSources.push_back(kSourceAES);
        if (ZKR4DeviceCanDoAnalogAudio(id))
            info.audioInputSources.push_back(kSourceAnalog);
        info.audioOutputSources.push_back(kSourceAll);
        if (ZKR4DeviceCanDoAudio2Channels(id))
            info.audioChannelCounts.push_back(2);
        if (ZKR4DeviceCanDoAudio6Channels(id))
            info.audioChannelCounts.push_back(6);
        if (ZKR4DeviceCanDoAudio8Channels(id))
            info.audioChannelCounts.push_back(8);
    }
    info.analogAudioInputChannels = ZKR4DeviceGetNumAnalogAudioInputChannels(id);
    info.aesAudioInputChannels = ZKR4DeviceGetNumAESAudioInputChannels(id);
    info.embeddedAudioInputChannels = ZKR4DeviceGetNumEmbeddedAudioInputChannels(id);
    info.hdmiAudioInputChannels = ZKR4DeviceGetNumHDMIAudioInputChannels(id);
    info.analogAudioOutputChannels = ZKR4DeviceGetNumAnalogAudioOutputChannels(id);
    info.aesAudioOutputChannels = ZKR4DeviceGetNumAESAudioOutputChannels(id);
    info.embeddedAudioOutputChannels = ZKR4DeviceGetNumEmbeddedAudioOutputChannels(id);
    info.hdmiAudioOutputChannels = ZKR4DeviceGetNumHDMIAudioOutputChannels(id);
}

// The result is that of the read, not of the record: an unsupported ID is replaced by a generic
// record without changing it, so false can come with a filled record. Callers that need a real
// device have to check the result.
bool MainWindow::GetBoardInfo(ZKR4DeviceInfo& info, int deviceNumber) {
    bool result;
    if (m_pretendHardware) {
        MakeFakeBoardInfo(info, GetFakeBoardIDForIndex(deviceNumber), deviceNumber);
        result = true;
    } else {
        result = m_scanner->GetDeviceInfo(uint32_t(deviceNumber), info, false);
    }
    if (!CpSupport::IsBoardSupported(info.deviceID)) {
        MakeFakeBoardInfo(info, DEVICE_ID_FENWY1, deviceNumber);
        // The features are those of the FENWY1, while the ID is then set to the generic one so
        // that other code can tell the device is not a known model.
        info.deviceID = kGenericDeviceID;
        info.deviceName = QString::asprintf("Vyx Device - %d", deviceNumber).toStdString();
    }
    return result;
}

int MainWindow::GetNumBoards() { return m_pretendHardware ? 15 : int(m_scanner->GetNumDevices()); }

// Makes a device the current one: fills m_boardInfo, gives m_model its card and notes the serial
// number. It does not touch the widgets; InitDeviceUi has to follow, as it does in the constructor
// and in SelectDefaultDevice.
void MainWindow::SetDefaultDevice(int deviceNumber) {
    m_defaultDevice = deviceNumber;
    const int count = GetNumBoards();
    if (!sMultiWindow) {
        // The single window visits every device, setting the default mark on the chosen one and
        // taking it off the others. RescanDevices reads this mark back to find the device again.
        for (int j = 0; j < count; j++) {
            VirtualRegisterModel model;
            ZKR4DeviceInfo info;
            GetBoardInfo(info, j);
            CZKR4VidProc* card = m_pretendHardware ? nullptr : NewCard(info.deviceIndex);
            model.SetCard(card, info.deviceID, int(info.deviceIndex), kDeviceType);
            model.SetDefaultDevice(j == deviceNumber);
            if (!model.GetDeviceInitialized())
                model.InitDevice();
        }
    }
    CZKR4VidProc* card = nullptr;
    // With no device the panes still get a complete record, and the card stays null.
    if (count < 1) {
        m_boardInfo = ZKR4DeviceInfo();
        MakeFakeBoardInfo(m_boardInfo, DEVICE_ID_FENWY1, 0);
    } else {
        GetBoardInfo(m_boardInfo, deviceNumber);
        if (!m_pretendHardware)
            card = NewCard(m_boardInfo.deviceIndex);
    }
    m_model.SetCard(card, m_boardInfo.deviceID, int(m_boardInfo.deviceIndex), kDeviceType);
    // FollowDevice and CheckDeviceIdentity recognise the device by this serial number, because its
    // device number can change. Zero means the serial is unknown.
    m_deviceSerial = m_boardInfo.serialNumber;
    m_deviceGone = false;
    // A window of its own initialises its device, as the one window does
    // for every device above.
    if (sMultiWindow && card && m_model.GetDeviceInitialized() == 0)
        m_model.InitDevice();
}

void MainWindow::DeviceGone() {
    // Makes repeated calls harmless; the flag stays set until SetDefaultDevice chooses a device
    // again.
    if (m_deviceGone)
        return;
    m_deviceGone = true;
    // No card: nothing the panes set reaches another device at this number.
    m_model.SetCard(nullptr, m_boardInfo.deviceID, int(m_boardInfo.deviceIndex), kDeviceType);
    UpdateStatus(kStatusUpdateFull);
}

// Ties the window again to the device with this serial number, now found at deviceNumber. Nothing
// happens if the window is already there and the device is not gone, or if a known serial differs
// from the one given. A window whose serial is 0 accepts any device offered.
void MainWindow::FollowDevice(int deviceNumber, uint64_t serialNumber) {
    if (!m_deviceGone && deviceNumber == m_defaultDevice)
        return;
    // A firmware update holds the device until it ends.
    if (!IsPaneSelectionEnabled() || (m_deviceSerial && serialNumber != m_deviceSerial))
        return;
    // The window is rebuilt only on a record that names its device: a
    // read that failed while the list changed waits for the next pass.
    m_scanner->ScanHardware();
    ZKR4DeviceInfo info;
    if (!m_scanner->GetDeviceInfo(uint32_t(deviceNumber), info, false) || info.serialNumber != serialNumber)
        return;
    SelectDefaultDevice(deviceNumber);
    // SelectDefaultDevice has just stored the serial it read at this number. If the list changed
    // again in between, that is another device: the sought serial is put back and the window goes
    // offline, so a later call can still find the right one.
    if (m_deviceSerial != serialNumber) {
        m_deviceSerial = serialNumber;
        DeviceGone();
    }
}

// Returns false only when another device answers at this number, after taking the window offline.
// In the single window, with pretended hardware, without a known serial or with no open card there
// is nothing to compare, and the result is true.
bool MainWindow::CheckDeviceIdentity() {
    if (!sMultiWindow || m_pretendHardware || m_deviceGone || !m_deviceSerial || !m_model.BoardOpened())
        return true;
    // An unplugged device reads nothing; another serial is another device.
    const uint64_t serial = m_model.GetCard()->GetSerialNumber();
    if (serial == 0 || serial == m_deviceSerial)
        return true;
    DeviceGone();
    return false;
}

void MainWindow::SelectDefaultDevice(int deviceNumber) {
    SetDefaultDevice(deviceNumber);
    InitDeviceUi();
    SetWindowTitle();
    m_diagram->Update("MainWindow::SelectDefaultDevice");
    m_lutGraph->Update("MainWindow::SelectDefaultDevice");
}

void MainWindow::DeviceSelect(int index) {
    if (index != m_defaultDevice)
        SelectDefaultDevice(index);
}

// Looks for the device marked as default and, if asked, reports outdated firmware. Returns the
// number of the first marked device, or 0 if there is none.
int MainWindow::RescanDevices(bool checkFirmware) {
    // The window's model gives up its card here and gets none back in this method;
    // SetDefaultDevice has to be called afterwards.
    if (m_model.BoardOpened())
        m_model.DisposeCard();
    int count = 15;
    if (!m_pretendHardware) {
        m_scanner->ScanHardware();
        count = int(m_scanner->GetNumDevices());
    }
    VirtualRegisterModel model;
    QStringList names;
    QList<uint32_t> numbers;
    int result = 0;
    bool found = false;
    for (int j = 0; j < count; j++) {
        ZKR4DeviceInfo info;
        if (!GetBoardInfo(info, j)) {
            qDebug() << "RescanDevices: board not found";
        } else if (checkFirmware && !m_pretendHardware) {
            const QString identifier = QString::fromStdString(info.deviceName);
            if (int(info.deviceIndex) != j)
                qDebug().noquote() << "## WARNING:  deviceInfo.deviceIndex " << info.deviceIndex << " mismatches index "
                                   << j << " for device " << identifier;
            std::string reason;
            const int32_t check = NeedsFirmwareUpdate(info, reason);
            // A negative check means the device needs an update, 999 that the check failed, and
            // any other positive value that the device is newer than the file. 999 is positive too
            // and so has to be tested before the general case.
            if (check < 0) {
                names.append(identifier);
                numbers.append(info.deviceIndex);
            } else if (check == 999) {
                qDebug().noquote() << "## ERROR:  Firmware update check failed: " << QString::fromStdString(reason);
            } else if (check > 0) {
                qDebug().noquote() << "## WARNING:  On-device firmware date newer than on-disk bitfile date: "
                                   << QString::fromStdString(reason);
            }
        }
        if (!m_pretendHardware) {
            model.SetCard(NewCard(info.deviceIndex), info.deviceID, int(info.deviceIndex), kDeviceType);
            // Once a marked device is found, found short-circuits the query, so the first one
            // wins.
            if (!found && model.GetDefaultDevice(true)) {
                result = j;
                found = true;
            }
        }
    }
    if (!names.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, tr("Firmware Update Needed"), QString(), QMessageBox::NoButton, this);
        if (names.size() == 1) {
            box.setText(tr("%1 Needs a Firmware Update").arg(names.first()));
        } else {
            QString text = tr("%1 Devices Need a Firmware Update:").arg(names.size());
            for (const QString& name : names)
                text += "\n" + name;
            box.setText(text);
        }
        const int row = m_listWidget->currentRow();
        // The row is checked against both ends because the list may have no current row. When the
        // Firmware pane is already open, the box only informs and does not offer to switch.
        const bool onFirmwarePane = row >= 0 && row < m_paneList.size() && m_paneList[row] == kTabFirmware;
        QPushButton* ok;
        if (onFirmwarePane) {
            box.setInformativeText(tr("Please update the device firmware at your earliest convenience."));
            ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
        } else {
            box.setInformativeText(tr("Switch to the Firmware panel now?"));
            box.addButton(tr("Cancel"), QMessageBox::RejectRole);
            ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
        }
        box.setDefaultButton(ok);
        box.exec();
        if (!onFirmwarePane && box.clickedButton() == ok)
            SelectListItem(kTabFirmware);
    }
    return result;
}

void MainWindow::ReleaseDevices() {
    if (m_model.BoardOpened())
        m_model.DisposeCard();
}

// Refills the selector from the device records and sets the offline message. It reads
// m_state.online and m_defaultDevice, so both have to be up to date beforehand.
void MainWindow::UpdateDeviceCountUi() {
    const int count = GetNumBoards();
    m_deviceSelector->clear();
    for (int j = 0; j < count; j++) {
        ZKR4DeviceInfo info;
        GetBoardInfo(info, j);
        m_deviceSelector->addItem(QString::fromStdString(info.deviceName));
    }
    if (count == 1) {
        m_deviceSelector->hide();
        SetDiagramMessage(tr("Device Offline"), kStatusMessageDevice, !m_state.online);
    } else if (count > 1) {
        // A window tied to one device hides the selector but still sets its index, because
        // SetWindowTitle takes the device name from the selector's current text.
        m_deviceSelector->setVisible(!sMultiWindow);
        m_deviceSelector->setCurrentIndex(m_defaultDevice);
        SetDiagramMessage(tr("Device Offline"), kStatusMessageDevice, !m_state.online);
    } else {
        m_deviceSelector->hide();
        SetDiagramMessage(tr("Hardware or software not installed"), kStatusMessageDevice, true);
    }
    // Has to come after the selector is filled and its index set, or the title would carry the
    // wrong name.
    SetWindowTitle();
    m_diagram->Update("MainWindow::UpdateDeviceCountUi");
    m_lutGraph->Update("MainWindow::UpdateDeviceCountUi");
}

void MainWindow::SetWindowTitle() {
    const QString base = tr("Vyx Dialvo");
    const bool any = GetNumBoards() > 0;
    QString title = base;
    if (sMultiWindow) {
        if (any)
            title = QString("%1 -- %2").arg(base, m_deviceSelector->currentText());
    } else {
        if (any)
            title = QString("%1 %2").arg(CpSupport::GetDeviceName(m_boardInfo.deviceID), base);
        title = QString("%1%2").arg(QString(22, ' '), title);
    }
    setWindowTitle(title);
}

// Each priority has its own slot for a text, and the shown slot with the lowest number appears in
// the label. If slots 0 and 1 are both shown, the label has text 0; hiding slot 0 brings text 1
// forward without another call for it.
void MainWindow::SetDiagramMessage(const QString& text, StatusMessagePriority priority, bool show) {
    if (priority < 0 || priority >= kNumStatusMessages)
        return;
    m_diagramMessages[priority] = text;
    m_diagramMessageShown[priority] = show;
    for (int p = 0; p < kNumStatusMessages; p++) {
        if (m_diagramMessageShown[p]) {
            CpSupport::SetTextIfNotEqual(m_statusLabel, m_diagramMessages[p]);
            return;
        }
    }
    if (!m_statusLabel->text().isEmpty())
        m_statusLabel->clear();
}

// Only sets a counter and leaves the scanning and the widgets to code that runs in the window
// itself.
void MainWindow::PnpCallback(VyxPnpMessage message, void* userData) {
    if (!userData) {
        qDebug() << "PnpCallback - NULL pUserData";
        return;
    }
    if (message == kVyxPnpDeviceAdded || message == kVyxPnpDeviceRemoved)
        static_cast<MainWindow*>(userData)->SetRescanTicks(2);
}

// A new notice overwrites the count instead of adding to it, so a burst of notices does not build
// up a long wait. The previous value is not needed.
void MainWindow::SetRescanTicks(int ticks) { m_rescanTicks.exchange(ticks); }

// --- Pane selection while a firmware update runs ---

void MainWindow::SetEditsPossible(bool possible) {
    // Returns early when the note and the diagram's menus both match the wanted state already.
    // isHidden tells whether the note itself was hidden; isVisible would also be false while the
    // window is not yet shown. Below this, only switching off can be put off, while switching on
    // goes through at once.
    if (m_offlineNote->isHidden() == possible && m_diagram->MenusEnabled() == possible)
        return;
    // A disabled pane disables the boxes it has open, and a firmware update
    // holds its pane to the end: the panes wait for a later tick.
    if (!possible && (QApplication::activeModalWidget() || !IsPaneSelectionEnabled()))
        return;
    for (BasePane* pane : m_panes)
        pane->setEnabled(possible);
    m_diagram->SetMenusEnabled(possible);
    m_offlineNote->setVisible(!possible);
    // The panes were added to the stack after the note was created and would otherwise cover it.
    m_offlineNote->raise();
}

// Signals are blocked before the widgets are disabled, so the change itself triggers no slot. The
// disabled list also serves as a mark for the rest of the class: through IsPaneSelectionEnabled it
// holds off FollowDevice, switching the panes off and closing the window.
void MainWindow::DisablePaneSelection() {
    for (QWidget* w : {static_cast<QWidget*>(m_diagram), static_cast<QWidget*>(m_listWidget),
                       static_cast<QWidget*>(m_deviceSelector)}) {
        w->blockSignals(true);
        w->setEnabled(false);
    }
}

void MainWindow::EnablePaneSelection() {
    // The reverse order of DisablePaneSelection: everything is enabled first and signals are let
    // through afterwards, so no slot runs while part of the widgets is still disabled.
    for (QWidget* w : {static_cast<QWidget*>(m_deviceSelector), static_cast<QWidget*>(m_listWidget),
                       static_cast<QWidget*>(m_diagram)})
        w->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(m_deviceSelector), static_cast<QWidget*>(m_listWidget),
                       static_cast<QWidget*>(m_diagram)})
        w->blockSignals(false);
}

bool MainWindow::IsPaneSelectionEnabled() const { return m_listWidget && m_listWidget->isEnabled(); }

void MainWindow::ResetUi() { m_diagram->SetBuilt(false); }

void MainWindow::DrawDiagram() {}

// --- Preferences and closing ---

QString MainWindow::PreferenceKey(const char* key) const {
    // With a window per device the number is appended, so device 1 uses "position1" and the
    // windows do not overwrite one another's settings.
    return sMultiWindow ? QString("%1%2").arg(key).arg(m_deviceNumber) : QString(key);
}

void MainWindow::ReadPreferences() {
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    move(settings.value(PreferenceKey("position"), QPoint(200, 200)).toPoint());
    // A saved number outside the tags falls back to Control. Whether the device offers the pane is
    // not known yet; InitDeviceUi checks that.
    int tab = settings.value(PreferenceKey("currentTabIndex"), 0).toInt();
    m_currentPane = tab >= 0 && tab < kNumPaneTags ? PaneTag(tab) : kTabControl;
}

void MainWindow::WritePreferences() {
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    settings.setValue(PreferenceKey("position"), pos());
    settings.setValue(PreferenceKey("currentTabIndex"), int(m_currentPane));
}

void MainWindow::CloseForQuit() {
    // Has to be set before close(), as closeEvent reads it to tell quitting the program from
    // closing the window.
    m_quitting = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // While pane selection is off the window refuses to close, except when the program is quitting
    // and no firmware update is running any more. The first attempt gives just a beep; the second
    // and later ones also explain the refusal.
    if (!IsPaneSelectionEnabled() && !(m_quitting && !FirmwareUpdatesRunning())) {
        event->ignore();
        QApplication::beep();
        if (++m_closeAttempts >= 2)
            QMessageBox::warning(this, tr("Cannot Close"),
                                 tr("Sorry, you cannot close or quit until the update completes."));
    }
    // Qt delivers the event already accepted, so this part runs unless the refusal above has
    // called ignore(). The timer stops first, so no status update starts while the window closes.
    if (event->isAccepted()) {
        m_statusTimer->stop();
        WritePreferences();
        NotifyDeviceWindowClosed(this);
        QMainWindow::closeEvent(event);
    }
}

// Paints nothing, since the list, the pane stack and the diagram or graph together cover the
// window and draw themselves.
void MainWindow::paintEvent(QPaintEvent*) {}
