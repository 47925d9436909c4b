/*
 * Lets the user choose the default output, test pattern, genlock source and playback timing, and
 * keeps those widgets in step with the device. Slots write through the register model and emit
 * Refresh; UpdateStatus brings the device's values back, and the shared guard mutex stops those
 * updates from being written again. A test pattern is one number that stands for a built-in
 * pattern, a menu command or a position in the list of image files, so the menu and the number
 * must be kept in line with that list. InitUi has to run after construction, since it connects the
 * widgets, reads the list and fills the menus.
 */
#include "controlpane.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "customfiles.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "vyxmenu.h"
#include "zkr4devicefeatures.h"

namespace {

// Pattern menu values: 0 to 15 are built-in patterns, 16 opens a file, 17 and up are the listed
// files, and -1 clears them. The first file must stay one above the load entry, because
// AddCustomFile and UpdateStatus count files from kChoiceLoadFile.
const int kChoiceBlack = 8;
const int kChoiceLoadFile = 16;
const int kFirstCustomChoice = 17;
const int kChoiceClearFiles = -1;
// With eight files the choices run from 17 to 24.
const int kMaxCustomFiles = 8;
const char* const kCustomPatternName = "Custom Test Pattern";
const char* const kPatternsArray = "ControlPane/TestPatterns";
const char* const kPatternPathKey = "ControlPane/TestPatternPath";
const uint32_t kServicesControlRegister = 10100;
// While this bit is set the service menu ticks no task mode; choosing a mode there clears it.
const uint32_t kHoldServicesBit = 1u << 28;

}  // namespace

ControlPane::ControlPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                         ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    // TestPatternPopup calls this without testing it, so a replacement must be a callable
    // function.
    chooseFile = [this](const QString& start) { return ChooseImageFile(this, start); };
    SetupUi();
    move(0, 0);
}

void ControlPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 5, m_title);

    m_outputGroup = new QGroupBox(this);
    QVBoxLayout* outer = new QVBoxLayout(m_outputGroup);
    outer->setContentsMargins(15, 10, 15, 10);
    QGridLayout* grid = new QGridLayout;
    grid->setHorizontalSpacing(30);
    m_outputLabel = new QLabel(m_outputGroup);
    m_outputCombo = new VyxComboBox(m_outputGroup);
    m_outputCombo->setFixedWidth(140);
    grid->addLayout(new VyxLabelAndControlLayout(m_outputLabel, m_outputCombo, 90), 0, 0);
    m_patternLabel = new QLabel(m_outputGroup);
    m_patternCombo = new VyxComboBox(m_outputGroup);
    m_patternCombo->setFixedWidth(140);
    grid->addLayout(new VyxLabelAndControlLayout(m_patternLabel, m_patternCombo, 90), 1, 0);
    outer->addLayout(grid);
    outer->addStretch();
    layout->addWidget(m_outputGroup);
    layout->addSpacing(10);

    m_timingGroup = new QGroupBox(this);
    QHBoxLayout* row = new QHBoxLayout(m_timingGroup);
    row->setContentsMargins(15, 10, 15, 10);
    QVBoxLayout* refColumn = new QVBoxLayout;
    QGridLayout* ref = new QGridLayout;
    m_genlockLabel = new QLabel(m_timingGroup);
    m_freeRun = new QRadioButton(m_timingGroup);
    m_refIn = new QRadioButton(m_timingGroup);
    m_videoIn = new QRadioButton(m_timingGroup);
    m_refFormat = new QLabel(m_timingGroup);
    m_inFormat = new QLabel(m_timingGroup);
    ref->addWidget(m_genlockLabel, 0, 0);
    ref->addWidget(m_freeRun, 0, 1);
    ref->addWidget(new QLabel(m_timingGroup), 0, 2);
    ref->addWidget(new QLabel(m_timingGroup), 0, 3);
    ref->addWidget(new QLabel(m_timingGroup), 1, 0);
    ref->addWidget(m_refIn, 1, 1);
    ref->addWidget(new QLabel(m_timingGroup), 1, 2);
    ref->addWidget(m_refFormat, 1, 3);
    ref->addWidget(new QLabel(m_timingGroup), 2, 0);
    ref->addWidget(m_videoIn, 2, 1);
    ref->addWidget(new QLabel(m_timingGroup), 2, 2);
    ref->addWidget(m_inFormat, 2, 3);
    refColumn->addLayout(ref);
    refColumn->addStretch();
    row->addLayout(refColumn);
    row->addStretch();
    QVBoxLayout* timing = new QVBoxLayout;
    m_hLabel = new QLabel(m_timingGroup);
    m_hTiming = new VyxSpinBox(m_timingGroup);
    // Ranges are set before ConnectUi runs, so they cannot set off a write to the device.
    m_hTiming->setRange(-5000, 5000);
    m_hTiming->setMaximumWidth(60);
    m_vLabel = new QLabel(m_timingGroup);
    m_vTiming = new VyxSpinBox(m_timingGroup);
    m_vTiming->setRange(-2000, 2000);
    m_vTiming->setMaximumWidth(60);
    timing->addLayout(new VyxLabelAndControlLayout(m_hLabel, m_hTiming, 90));
    timing->addLayout(new VyxLabelAndControlLayout(m_vLabel, m_vTiming, 90));
    row->addLayout(timing);
    layout->addWidget(m_timingGroup);
    layout->addStretch();

    RetranslateUi();
}

void ControlPane::RetranslateUi() {
    auto tr = [](const char* text) { return QCoreApplication::translate("ControlUi", text); };
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText(tr("Control"));
    m_outputGroup->setTitle(tr("Default Output"));
    m_outputLabel->setText(tr("Video Output"));
    m_patternLabel->setText(tr("Test Pattern"));
    m_timingGroup->setTitle(tr("Playback Timing"));
    m_genlockLabel->setText(tr("Genlock:"));
    m_freeRun->setText(tr("Free Run"));
    m_refIn->setText(tr("Ref In"));
    m_videoIn->setText(tr("Video In"));
    // Stands in both format labels only until the first UpdateStatus replaces it.
    m_refFormat->setText(tr("1080i 29.97"));
    m_inFormat->setText(tr("1080i 29.97"));
    m_hLabel->setText(tr("Timing Horiz"));
    m_vLabel->setText(tr("Vert"));
}

void ControlPane::ConnectUi() {
    if (isConnected())
        return;
    bool ok = true;
    ok &= bool(connect(m_outputCombo, &QComboBox::activated, this, &ControlPane::DefaultOutputPopup));
    ok &= bool(connect(m_patternCombo, &QComboBox::activated, this, &ControlPane::TestPatternPopup));
    // One slot serves all three buttons. A change of source sends two signals, one from the button
    // going off and one from the button going on; the slot drops the first.
    for (QRadioButton* b : {m_freeRun, m_refIn, m_videoIn})
        ok &= bool(connect(b, &QRadioButton::toggled, this, &ControlPane::ReferenceSourceSelect));
    ok &= bool(connect(m_hTiming, &QSpinBox::valueChanged, this, &ControlPane::HTimingSelect));
    ok &= bool(connect(m_vTiming, &QSpinBox::valueChanged, this, &ControlPane::VTimingSelect));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "ControlPane::ConnectUi - failed";
}

void ControlPane::InitUi() {
    ConnectUi();
    m_outputCombo->clear();
    // The item data is the output mode, and rows move with the device: Test Pattern is row 2 when
    // both optional entries are present and row 0 when neither is, but its value is 4 in both
    // cases.
    if (GetModel().IsDestkopEnabled())
        m_outputCombo->addItem(QObject::tr("Macintosh Desktop"), 0);
    const bool capture = ZKR4DeviceCanDoCapture(DeviceID());
    if (capture)
        m_outputCombo->addItem(QObject::tr("Input Passthrough"), 1);
    m_outputCombo->addItem(QObject::tr("Test Pattern"), 4);
    m_outputCombo->addItem(QObject::tr("Hold Last App"), 3);
    m_timingGroup->setVisible(capture);

    // The list has to be read before the popup is built, because the popup takes its file entries
    // from it.
    GetTestPatternFiles() = ReadFileList(kPatternsArray, kPatternPathKey);
    InitTestPatternPopup();
}

void ControlPane::InitTestPatternPopup() {
    // Listed in display order, not by number: Black comes first although its value is 8.
    static const std::pair<const char*, int> kBuiltIn[] = {
        {"Black", 8},           {"Color Bars - 100%", 0}, {"Color Bars - 75%", 1}, {"Ramp", 2},
        {"Multiburst", 3},      {"Line Sweep", 4},        {"Multi Pattern", 7},    {"Flat Field", 6},
        {"Check Field", 5},     {"White", 9},             {"Border", 10},          {"Linear Ramp", 11},
        {"Slant Ramp", 12},     {"Zone Plate", 13},       {"Color Quadrant", 14},  {"Color Quad Border", 15}};
    m_patternCombo->clear();
    for (const auto& p : kBuiltIn)
        m_patternCombo->addItem(QObject::tr(p.first), p.second);
    // File entries are offered only on devices that can take an RGBA frame buffer.
    if (ZKR4DeviceCanDoFrameBufferFormat(DeviceID(), ZKR4_FBF_RGBA)) {
        m_patternCombo->addSeparator();
        m_patternCombo->addItem(QObject::tr("Load File..."), kChoiceLoadFile);
        // The files between two separators; without any, one separator.
        const QStringList& files = GetTestPatternFiles();
        for (int i = 0; i < files.size(); i++) {
            // Only the last part of the path is shown, so /a/b/logo.png appears as logo.png. The
            // first path without such a part ends the file entries; when that is the very first
            // one, no extra separator is added either.
            const QString name = QDir(files[i]).dirName();
            if (name.isEmpty())
                break;
            if (i == 0)
                m_patternCombo->addSeparator();
            // The value encodes the position in the list: the third file, i = 2, gets 19. Any
            // change to the list therefore needs a rebuild of this menu.
            m_patternCombo->addItem(name, kFirstCustomChoice + i);
        }
        m_patternCombo->addSeparator();
        m_patternCombo->addItem(QObject::tr("Clear Files"), kChoiceClearFiles);
    }
    EnableAllButSeparators(m_patternCombo);
}

void ControlPane::WriteTestPatternSettings() {
    WriteFileList(kPatternsArray, kPatternPathKey, GetTestPatternFiles());
}

void ControlPane::ClearTestPatternFileMenu() {
    GetTestPatternFiles().clear();
    WriteTestPatternSettings();
    // A stored choice such as 18 would point at a file that is no longer listed, so it falls back
    // to Black. Loading the pattern is left to the caller.
    GetModel().SetTestPatternChoice(kChoiceBlack);
    InitTestPatternPopup();
}

// Returns the menu choice for a file, adding it if it is not listed yet. A file already at
// position 0 gives 17 and leaves the list as it is.
int ControlPane::AddCustomFile(const QString& path) {
    QStringList& files = GetTestPatternFiles();
    const int listed = FindFile(files, path);
    if (listed >= 0)
        return kFirstCustomChoice + listed;
    // An absolute path keeps the saved entry valid when the program later starts in another
    // folder.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Drops the oldest entries to make room, which moves the others down: the file that was 18
    // becomes 17.
    while (files.size() >= kMaxCustomFiles)
        files.removeFirst();
    files << absolute;
    WriteTestPatternSettings();
    InitTestPatternPopup();
    // The new file is the last one, so its choice is 16 plus the size: a full list of eight gives
    // 24.
    return kChoiceLoadFile + int(files.size());
}

void ControlPane::TestPatternPopup(int index) {
    // Held until the slot returns, also while the file dialog is open, so a status tick in that
    // time leaves the pattern list alone.
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    // Some branches rebuild this combo box, and its signals must not go out while the rows are
    // being replaced.
    const QSignalBlocker blocker(m_patternCombo);
    VirtualRegisterModel& model = GetModel();
    const int v = m_patternCombo->itemData(index).toInt();
    if (v == kChoiceClearFiles) {
        ClearTestPatternFileMenu();
        model.SetTestPatternChoice(kChoiceBlack);
        LoadTestPattern();
    } else if (v >= 0 && v <= 15) {
        model.SetTestPatternChoice(v);
        LoadTestPattern();
    } else if (v == kChoiceLoadFile) {
        const QString file = chooseFile(LastImageFolder());
        // A cancelled dialog changes nothing, so it also skips the Refresh.
        if (file.isEmpty())
            return;
        // A file that cannot be loaded joins neither the list nor the choice:
        // the device would go on showing the graphic stored before.
        if (!SaveGraphicFileData(kCustomPatternName, file))
            return;
        // The choice is known only after the file is added, since dropping an old entry shifts the
        // numbers.
        const int choice = AddCustomFile(file);
        model.SetTestPatternChoice(choice);
        LoadTestPattern();
    } else if (v >= kFirstCustomChoice && v - kFirstCustomChoice < int(GetTestPatternFiles().size())) {
        // All files are stored under the same graphic name, so the chosen one has to be saved
        // again each time. Choice 18 reads list position 1.
        if (!SaveGraphicFileData(kCustomPatternName, GetTestPatternFiles()[v - kFirstCustomChoice]))
            return;
        model.SetTestPatternChoice(v);
        LoadTestPattern();
    }
    emit Refresh();
}

void ControlPane::DefaultOutputPopup(int index) {
    // Reads the mode from the item data, because the row depends on which entries InitUi added.
    SetDefaultOutputMode(DefaultVideoOutMode(m_outputCombo->itemData(index).toInt()));
    emit Refresh();
}

void ControlPane::SetDefaultOutputMode(DefaultVideoOutMode mode) {
    VirtualRegisterModel& model = GetModel();
    model.SetDefaultVideoOutMode(mode);
    model.LockFormat();
    if (int(mode) == 4) {
        const int choice = model.GetTestPatternChoice(true);
        // Only built-in patterns are kept here. The unsigned cast also catches negative values: 19
        // and -1 both become 8, Black.
        model.SetTestPatternChoice(uint32_t(choice) <= 15 ? choice : kChoiceBlack);
        LoadTestPattern();
    }
}

void ControlPane::ReferenceSourceSelect(bool bChecked) {
    // Ignores the button that was switched off, so one click gives one write.
    if (!bChecked)
        return;
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    // The same numbers as in UpdateStatus: 1 is the reference input, 2 the video input, 0 free
    // run.
    const int value = m_refIn->isChecked() ? 1 : (m_videoIn->isChecked() ? 2 : 0);
    GetModel().SetDisplayReferenceSelect(ReferenceSelect(value));
    emit Refresh();
}

void ControlPane::HTimingSelect(int value) {
    // valueChanged also fires when UpdateStatus sets the box; the failed try tells that case from
    // a user's edit.
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    GetModel().SetVideoHOffset(value);
    emit Refresh();
}

void ControlPane::VTimingSelect(int value) {
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    GetModel().SetVideoVOffset(value);
    emit Refresh();
}

// Passes the number on without a range check and emits no Refresh; the setters below do not emit
// it either.
void ControlPane::SetTestPattern(int pattern) {
    GetModel().SetTestPatternChoice(pattern);
    LoadTestPattern();
}
void ControlPane::SetDisplayReferenceSourceSelect(ReferenceSelect select) {
    GetModel().SetDisplayReferenceSelect(select);
}
void ControlPane::SetHTimingSelect(int value) { GetModel().SetVideoHOffset(value); }
void ControlPane::SetVTimingSelect(int value) { GetModel().SetVideoVOffset(value); }

// The guard is taken in three short scopes, each ending before the next begins, because the mutex
// is not recursive and a nested try would fail. A block that cannot get it is skipped, and the
// rest of the update still runs.
void ControlPane::UpdateStatus(StatusUpdateType) {
    VirtualRegisterModel& model = GetModel();
    const DeviceState& s = GetDeviceState();
    m_outputCombo->setEnabled(s.streamingApplication == 0);
    // Needs no guard: DefaultOutputPopup listens to activated, which a selection made by code does
    // not emit.
    SetCurrentItemWithVariant(m_outputCombo, int(s.defaultVideoOutMode));
    {
        PaneGuard guard(m_guard);
        if (guard.held()) {
            uint32_t choice = uint32_t(model.GetTestPatternChoice(true));
            // With two files the highest valid choice is 18, so 19 shows as Black; a negative
            // value becomes a huge unsigned one and ends there too.
            if (choice > uint32_t(kChoiceLoadFile + GetTestPatternFiles().size()))
                choice = kChoiceBlack;
            SetCurrentItemWithVariant(m_patternCombo, int(choice));
            m_patternCombo->setEnabled(int(s.defaultVideoOutMode) == 4);
        }
    }
    {
        PaneGuard guard(m_guard);
        if (guard.held()) {
            // Any value other than 1 or 2 shows as free run. The toggled signal this may send
            // finds the guard held.
            const int ref = int(s.displayReferenceSelect);
            (ref == 1 ? m_refIn : ref == 2 ? m_videoIn : m_freeRun)->setChecked(true);
        }
    }
    // Modes 2 and 4 lock the timing controls only on boards that can process video; channel 1 mode
    // 1 locks them on any board.
    const int dsk = int(s.dskMode);
    const bool enabled =
        !(int(s.channel1Mode) == 1 || (GetBoardInfo().canVideoProcess && (dsk == 2 || dsk == 4)));
    for (QWidget* w : std::initializer_list<QWidget*>{m_freeRun, m_refIn, m_videoIn, m_hTiming, m_vTiming})
        w->setEnabled(enabled);
    {
        // The boxes show what the device holds; a value they clamp is not
        // written back, so a device outside the range is not rewritten on
        // every tick.
        PaneGuard guard(m_guard);
        if (guard.held()) {
            // An offset of 6000 shows as 5000, the top of the range; the signal from that change
            // reaches HTimingSelect while the guard is held and is dropped.
            m_hTiming->setValue(model.GetVideoHOffset(true));
            m_vTiming->setValue(model.GetVideoVOffset(true));
        }
    }
    // While LTC uses the reference input, the label says so in place of a genlock format.
    if (GetBoardInfo().canLTCInOnRefPort && s.ltcOnRefIn) {
        SetTextIfNotEqual(m_refFormat, tr("(LTC In Use)"));
        m_refFormat->setStyleSheet(FormatLabelAttributes(kItemStateMismatch));
    } else {
        SetGenlockFormatString(m_refFormat);
    }
    SetInputVideoFormatString(m_inFormat, s.inputVideoSelect);
}

// Writes the reference another pane asked for; the radio buttons are not touched here and follow
// at the next UpdateStatus.
void ControlPane::Message(CpMessage message, uint64_t param) {
    if (message != kMsgDisplayReference)
        return;
    GetModel().SetDisplayReferenceSelect(ReferenceSelect(param));
    emit Refresh();
}

void ControlPane::mousePressEvent(QMouseEvent* event) {
    BasePane::mousePressEvent(event);
    const Qt::KeyboardModifiers needed = Qt::ControlModifier | Qt::AltModifier;
    // Comparing with the full mask demands both modifiers; a plain non-zero test would accept
    // either one. The title is a direct child of the pane, so its geometry and the event position
    // share the same coordinates.
    if ((event->modifiers() & needed) != needed || !m_title->geometry().contains(event->pos()))
        return;
    ServiceMenu(event->globalPosition().toPoint() - QPoint(10, 10));
}

void ControlPane::ServiceMenu(const QPoint& globalPos) {
    VirtualRegisterModel& model = GetModel();
    VyxMenu menu(this);
    QAction* modes[3] = {menu.addAction(QObject::tr("Disable Tasks"), 0),
                         menu.addAction(QObject::tr("Standard Tasks"), 1),
                         menu.addAction(QObject::tr("OEM Tasks"), 2)};
    menu.addSeparator();
    QAction* clear = menu.addAction(QObject::tr("Clear Streaming App"), 1100);
    // Stays 0 when there is no card, so the bit tests below remain defined.
    uint32_t word = 0;
    CZKR4VidProc* card = model.GetCard();
    if (card)
        card->ReadRegister(kServicesControlRegister, &word);
    for (QAction* a : modes)
        a->setCheckable(true);
    const int mode = int(GetDeviceState().everyFrameServices);
    // The range test also protects the array index: a mode outside 0 to 2 leaves all three entries
    // unticked.
    if (!(card && (word & kHoldServicesBit)) && mode >= 0 && mode <= 2)
        modes[mode]->setChecked(true);
    // Blocks until the menu closes and returns null when it is dismissed, in which case nothing is
    // written.
    QAction* chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    if (chosen == clear) {
        if (card)
            card->SetStreamingApplication(0, 0);
        return;
    }
    model.SetEveryFrameServices(ZKR4EveryFrameTaskMode(chosen->data().toInt()));
    // Writes back the word read before the menu opened with only the hold bit cleared, so its
    // other bits go back as they were read. Without a card only the model receives the mode.
    if (card)
        card->WriteRegister(kServicesControlRegister, word & ~kHoldServicesBit);
}
