/*
 * Shows the presets saved for the current kind of device and lets the user save, load and delete
 * them or reset the device. The constructor only builds the widgets; InitUi connects them, finds
 * the folder and fills the list, so it has to run before the buttons do anything. The list holds
 * bare file names, and a path is the folder text with the name appended. Reading and writing go
 * through the preset file functions, while this class picks the messages and opens the model's
 * store scope around the transfer.
 */
#include "presetpane.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "presetfile.h"
#include "vyxcontrols.h"
#include "vyxplatform.h"

namespace {

const char* const kListStyle =
    "background: rgb(20,20,20);border-left: 1px solid rgb(17,17,17);border-top: 1px solid rgb(14,14,14);"
    "border-right: 1px solid rgb(17,17,17);border-bottom: 1px solid rgb(70,70,70);";
const int kButtonWidth = 110;

// A name as a box shows it: a long one is cut, as a word that long would
// not wrap and would push the rest of the text out of the box.
QString ShownName(const QString& name) {
    // A name of 61 characters becomes its first 60 and three dots; one of 60 is shown whole.
    const int kMaxShown = 60;
    return name.size() > kMaxShown ? name.left(kMaxShown) + QStringLiteral("...") : name;
}

}  // namespace

PresetPane::PresetPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                       ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    SetupUi();
    move(0, 0);
}

void PresetPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 5, m_title);
    QWidget* container = new QWidget(this);
    QHBoxLayout* row = new QHBoxLayout(container);
    row->setSpacing(15);
    m_list = new QListWidget(container);
    m_list->setStyleSheet(kListStyle);
    row->addWidget(m_list, 1);
    QVBoxLayout* buttons = new QVBoxLayout;
    m_saveButton = new VyxPushButton(container);
    m_loadButton = new VyxPushButton(container);
    m_deleteButton = new VyxPushButton(container);
    m_resetButton = new VyxPushButton(container);
    for (VyxPushButton* b : {m_saveButton, m_loadButton, m_deleteButton, m_resetButton})
        b->setMinimumWidth(kButtonWidth);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_loadButton);
    buttons->addWidget(m_deleteButton);
    // The stretch pushes the reset button to the bottom, apart from the three that act on presets.
    buttons->addStretch();
    buttons->addWidget(m_resetButton);
    row->addLayout(buttons);
    layout->addWidget(container);
    // Comes last because it sets the text of the buttons made above.
    RetranslateUi();
}

void PresetPane::RetranslateUi() {
    // Hides the class's own tr() inside this method, so these texts are looked up under the
    // context "PresetUi", while the other methods use the class's context.
    auto tr = [](const char* text) { return QCoreApplication::translate("PresetUi", text); };
    setWindowTitle(tr("Presets"));
    m_title->setText(tr("Presets"));
    m_saveButton->setText(tr("Save Preset..."));
    m_loadButton->setText(tr("Load Preset"));
    m_deleteButton->setText(tr("Delete"));
    m_resetButton->setText(tr("Reset To Default..."));
}

void PresetPane::ConnectUi() {
    // InitUi calls this each time it runs. A second set of connections would make one click run
    // its slot twice.
    if (isConnected())
        return;
    bool ok = true;
    ok &= bool(connect(m_saveButton, &QPushButton::clicked, this, &PresetPane::AddPreset));
    ok &= bool(connect(m_deleteButton, &QPushButton::clicked, this, &PresetPane::DeletePreset));
    ok &= bool(connect(m_loadButton, &QPushButton::clicked, this, &PresetPane::LoadPreset));
    // The slot takes no item and works on the list's current one, so a double click and the load
    // button share one path.
    ok &= bool(connect(m_list, &QListWidget::itemDoubleClicked, this, &PresetPane::LoadPreset));
    ok &= bool(connect(m_resetButton, &QPushButton::clicked, this, &PresetPane::ResetToDefault));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "PresetPane::ConnectUi - failed";
}

void PresetPane::InitUi() {
    ConnectUi();
    // The home folder as "~", so that the per-user folder goes through the
    // folder mapping.
    const QString macFolder = tr("%1/Library/Application Support/Vyx/%2 Presets/").arg("~", GetDeviceName(DeviceID()));
    // Names are appended to this directly, so the slash at the end of the folder text is needed.
    m_folder = QString::fromStdString(vyxplatform::MapFolder(macFolder.toStdString()));
    if (!QDir().mkpath(m_folder))
        qDebug() << "PresetPane::InitUi - failure to preset create path" << m_folder;
    m_list->clear();
    // Leaves out links, which ReadPresetFile would refuse, and hidden files, whose names
    // IsPresetName does not allow.
    const QStringList files = QDir(m_folder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    // Stays on after the fill, so a preset added later by SavePreset lands in its sorted place.
    m_list->setSortingEnabled(true);
    m_list->sortItems(Qt::AscendingOrder);
    for (const QString& file : files)
        m_list->addItem(file);
}

bool PresetPane::CanDo2K() const { return GetBoardInfo().can2KVideo; }

void PresetPane::ShowError(const QString& text) {
    QMessageBox::warning(this, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}

void PresetPane::AddPreset() {
    // The dialog runs its own event loop; until it is done, the button's signals are held back and
    // cannot start a second save.
    const QSignalBlocker block(m_saveButton);
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Save Preset"), tr("Preset name:"), QLineEdit::Normal,
                                               tr("MyPreset"), &ok);
    if (ok && !name.isEmpty())
        SavePreset(name);
}

bool PresetPane::SavePreset(const QString& name) {
    if (!IsPresetName(name)) {
        ShowError(tr("\"%1\" cannot be used as a preset name: it must not contain \"/\" or begin with \".\".")
                      .arg(ShownName(name)));
        return false;
    }
    PresetValues values;
    {
        // The scope closes before the file is written and before an error box can open.
        auto scope = GetModel().OpenStoreScope(false);
        values = ReadPresetSettings(GetModel(), CanDo2K());
    }
    // Stands as the reason when the folder is still empty, since the write is then not tried and
    // cannot replace it.
    QString why = tr("the preset folder is not known yet");
    if (m_folder.isEmpty() || !WritePresetFile(m_folder + name, values, CanDo2K(), &why)) {
        ShowError(tr("The preset \"%1\" could not be saved in \"%2\": %3.").arg(ShownName(name), m_folder, why));
        return false;
    }
    // Saving over an existing preset finds its row and adds no second one. The match is
    // case-sensitive, so "Show" and "show" get separate rows.
    if (m_list->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
        QListWidgetItem* item = new QListWidgetItem(name);
        m_list->addItem(item);
        m_list->setCurrentItem(item);
    }
    return true;
}

void PresetPane::DeletePreset() {
    const QSignalBlocker block(m_deleteButton);
    DeleteSelectedPreset();
}

void PresetPane::DeleteSelectedPreset() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const int row = m_list->row(item);
    const QString path = m_folder + item->text();
    // A file already gone by other means only leaves the list.
    QFile file(path);
    if (file.exists() && !file.remove()) {
        ShowError(tr("The preset \"%1\" could not be deleted: %2").arg(item->text(), file.errorString()));
        return;
    }
    // takeItem() only detaches the row and leaves the item to the caller, hence the delete.
    delete m_list->takeItem(row);
    // Selects the row above, so after row 3 it is row 2. After row 0 it is the row that moved up,
    // and an emptied list is left with no current item.
    m_list->setCurrentRow(row > 0 ? row - 1 : 0);
    m_list->update();
}

void PresetPane::LoadPreset() {
    {
        const QSignalBlocker blockList(m_list);
        const QSignalBlocker blockLoad(m_loadButton);
        LoadSelectedPreset();
    }
    // Sent after the blockers are gone, and also when nothing was selected or the load failed.
    emit Refresh();
}

void PresetPane::LoadSelectedPreset() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    PresetValues values;
    QString why;
    // Each failure returns before the first setter runs, which is what the "no setting was
    // changed" messages rely on.
    switch (ReadPresetFile(m_folder + name, CanDo2K(), values, &why)) {
    case PresetFileStatus::Missing:
        ShowError(tr("The preset \"%1\" no longer exists; no setting was changed.").arg(name));
        return;
    case PresetFileStatus::Unreadable:
        ShowError(tr("The preset \"%1\" could not be read; no setting was changed.").arg(name));
        return;
    case PresetFileStatus::NotAPreset:
        ShowError(tr("The file \"%1\" is not a preset (%2); no setting was changed.").arg(m_folder + name, why));
        return;
    case PresetFileStatus::Ok:
        break;
    }
    // Lives to the end of the method, so the setters and the test pattern callback in their midst
    // all run inside it.
    auto scope = GetModel().OpenStoreScope(true);
    ApplyPresetSettings(GetModel(), values, CanDo2K(), [this] { LoadTestPattern(); });
}

void PresetPane::ResetToDefault() {
    {
        const QSignalBlocker block(m_resetButton);
        QMessageBox box(QMessageBox::Warning, tr("My Application"),
                        tr("Reset Vyx device to its default settings?\n\nThis may cause a loss of your current device "
                           "state.\nDo you with to continue?"),
                        QMessageBox::Reset | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Cancel);
        // Escape or closing the box counts as Cancel, so only the reset button gets past this
        // test.
        if (box.exec() != QMessageBox::Cancel)
            GetModel().DefaultReset();
    }
    emit Refresh();
}

void PresetPane::UpdateStatus(StatusUpdateType) {
    const bool current = m_list->currentItem() != nullptr;
    // Both buttons are switched together, so the state of one stands for both. MainWindow calls
    // this from its status tick while the pane is current and visible, so the buttons follow the
    // selection without a list signal.
    if (m_deleteButton->isEnabled() != current) {
        m_loadButton->setEnabled(current);
        m_deleteButton->setEnabled(current);
    }
}

// MainWindow::Message sends to each pane in its list; this one has nothing to react to.
void PresetPane::Message(CpMessage, uint64_t) {}
