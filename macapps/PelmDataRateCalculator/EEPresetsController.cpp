/*
 * Keeps a list of named presets in step across memory, QSettings and the tagged items of a popup
 * menu. awakeFromNib loads the list and builds the menus. Saving, renaming and deleting change
 * m_presets and then call presetsChanged, which writes the store, rebuilds the menus and
 * reselects, in that order. A menu item is tied to its preset only by its tag, 300 plus the list
 * index, so a changed list needs rebuilt menus before the next click. Reading, comparing and
 * applying settings go through the subclass's virtual methods.
 */
#include "EEPresetsController.h"

#include "PopupButton.h"

#include <QAction>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const char kTagProperty[] = "tag";

// Searches all descendants, not just direct children. A widget without the property reads as 0, so
// looking up tag 0 could return an untagged widget; the lookups here use 100 and 1.
template <typename T>
T* ViewWithTag(QWidget* root, int tag) {
    for (T* view : root->findChildren<T*>())
        if (view->property(kTagProperty).toInt() == tag) return view;
    return nullptr;
}

QString Quoted(const QString& name) { return QChar(0x201C) + name + QChar(0x201D); }

}  // namespace

EEPresetsController::EEPresetsController(QObject* parent) : QObject(parent) {}

EEPresetsController::~EEPresetsController() = default;

// The window-modal dialogs block the window that contains the holder button; without a holder they
// get no parent.
QWidget* EEPresetsController::dialogParent() const {
    return m_settingsMenuHolder ? m_settingsMenuHolder->window() : nullptr;
}

// Built on the first call and reused afterwards, so the parent window is the one found at that
// first call.
QDialog* EEPresetsController::namingPanel() {
    if (m_namingPanel) return m_namingPanel;
    m_namingPanel = new QDialog(dialogParent());
    m_namingPanel->setObjectName(QStringLiteral("namingPanel"));
    m_namingPanel->setWindowTitle(tr("Preset Name"));
    m_namingPanel->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(m_namingPanel);
    layout->addWidget(new QLabel(tr("Name of the preset:")));
    auto* field = new QLineEdit;
    field->setProperty(kTagProperty, int(kNameFieldTag));
    field->setMinimumWidth(280);
    layout->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setProperty(kTagProperty, 0);
    auto* ok = new QPushButton(tr("OK"));
    ok->setProperty(kTagProperty, 1);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // The codes become the result of exec(). 0 equals QDialog::Rejected, so Escape or closing the
    // window counts as Cancel too.
    connect(cancel, &QPushButton::clicked, this, [this]() { dismissModalWindow(0); });
    connect(ok, &QPushButton::clicked, this, [this]() { dismissModalWindow(1); });
    return m_namingPanel;
}

void EEPresetsController::awakeFromNib() {
    // Comes before the early return, so the settings' owner gets this controller even when there
    // is no menu.
    setController();
    m_settingsMenu = m_settingsMenuHolder ? m_settingsMenuHolder->popupMenu() : nullptr;
    if (!m_settingsMenu) return;
    // The save item survives menu rebuilds, so it is connected here and not in updatePresetsMenu.
    // Each call adds another connection, so awakeFromNib is to be run once.
    if (QAction* save = PopupButton::itemWithTag(m_settingsMenu, kSaveTag))
        connect(save, &QAction::triggered, this, &EEPresetsController::saveCurrentSettingAsNewPreset);

    QSettings settings;
    const int count = settings.beginReadArray(defaultsKey());
    // With nothing stored, presets given earlier through setPresets stay in place.
    if (count > 0) {
        QList<QVariantMap> presets;
        // More than the menu has tags for would run into the save item's tag.
        for (int i = 0; i < count && i < kMaxPresets; ++i) {
            settings.setArrayIndex(i);
            QVariantMap data;
            // Reads back the "data/" keys that updatePresetsDefaults writes. childKeys lists only
            // direct keys, so a preset's data must be a flat map.
            settings.beginGroup(QStringLiteral("data"));
            for (const QString& key : settings.childKeys()) data.insert(key, settings.value(key));
            settings.endGroup();
            presets.append({{QStringLiteral("name"), settings.value(QStringLiteral("name")).toString()},
                            {QStringLiteral("data"), data}});
        }
        m_presets = presets;
    }
    settings.endArray();
    updatePresetsMenus();
    selectPresetMatchingCurrentSettings();
}

void EEPresetsController::updatePresetsDefaults() {
    QSettings settings;
    // Clears the old array first; otherwise going from five presets to four would leave the fifth
    // entry's keys in the store, along with data keys a preset no longer has.
    settings.remove(defaultsKey());
    settings.beginWriteArray(defaultsKey(), static_cast<int>(m_presets.size()));
    for (int i = 0; i < m_presets.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("name"), m_presets.at(i).value(QStringLiteral("name")));
        const QVariantMap data = m_presets.at(i).value(QStringLiteral("data")).toMap();
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            settings.setValue(QStringLiteral("data/") + it.key(), it.value());
    }
    settings.endArray();
}

// Returns null for an empty list, which makes setMenu in updatePresetsMenus take the submenu off
// its holder. The items carry the same tags as those in the main menu, so presetIndexOf works for
// both.
QMenu* EEPresetsController::presetsSubMenuWithAction(void (EEPresetsController::*action)(QAction*)) {
    if (m_presets.isEmpty()) return nullptr;
    auto* menu = new QMenu(m_settingsMenu);
    for (int i = 0; i < m_presets.size(); ++i) {
        QAction* item = menu->addAction(m_presets.at(i).value(QStringLiteral("name")).toString());
        PopupButton::setTag(item, kFirstPresetTag + i);
        // triggered passes only a checked flag, so the lambda captures the item for the handler to
        // find its index.
        connect(item, &QAction::triggered, this, [this, action, item]() { (this->*action)(item); });
    }
    return menu;
}

// Replaces everything between the marker and the save item, which both stay, with fresh items for
// the current list.
void EEPresetsController::updatePresetsMenu() {
    if (!m_settingsMenu) return;
    QAction* marker = PopupButton::itemWithTag(m_settingsMenu, kPresetsMarkerTag);
    QAction* save = PopupButton::itemWithTag(m_settingsMenu, kSaveTag);
    if (!marker || !save) return;
    const QList<QAction*> items = m_settingsMenu->actions();
    const int from = static_cast<int>(items.indexOf(marker));
    const int to = static_cast<int>(items.indexOf(save));
    // Drops a selection that is about to be removed, so the button doesn't keep showing its text.
    // With the marker at 0 and save at 4, mid(1, 3) covers items 1 to 3.
    if (m_settingsMenuHolder && m_settingsMenuHolder->selectedItem() &&
        items.mid(from + 1, to - from - 1).contains(m_settingsMenuHolder->selectedItem()))
        m_settingsMenuHolder->selectItem(nullptr);
    for (int i = from + 1; i < to; ++i) {
        // Later: the item may be the one whose signal is being handled.
        m_settingsMenu->removeAction(items.at(i));
        items.at(i)->deleteLater();
    }
    // Each item is inserted just before the save item, which keeps list order from top to bottom.
    for (int i = 0; i < m_presets.size(); ++i) {
        auto* item = new QAction(m_presets.at(i).value(QStringLiteral("name")).toString(), m_settingsMenu);
        PopupButton::setTag(item, kFirstPresetTag + i);
        connect(item, &QAction::triggered, this, [this, item]() { applyPreset(item); });
        m_settingsMenu->insertAction(save, item);
    }
    // Added even when there are no presets. It lies between the marker and save, so the next
    // rebuild removes it with the preset items.
    m_settingsMenu->insertSeparator(save);
}

void EEPresetsController::updatePresetsMenus() {
    updatePresetsMenu();
    if (!m_settingsMenu) return;
    const std::pair<int, void (EEPresetsController::*)(QAction*)> holders[] = {
        {kRenameTag, &EEPresetsController::renamePreset},
        {kDeleteTag, &EEPresetsController::deletePreset},
    };
    for (const auto& [tag, action] : holders) {
        QAction* holder = PopupButton::itemWithTag(m_settingsMenu, tag);
        if (!holder) continue;
        QMenu* old = holder->menu();
        // The new submenu is attached before the old one is released. Deletion is deferred because
        // the old submenu may hold the very item whose rename or delete is being handled.
        holder->setMenu(presetsSubMenuWithAction(action));
        if (old) old->deleteLater();
        holder->setEnabled(!m_presets.isEmpty());
    }
}

void EEPresetsController::selectPresetMatchingCurrentSettings() {
    if (!m_settingsMenuHolder || !m_settingsMenu) return;
    m_settingsMenuHolder->selectItem(nullptr);
    const QVariantMap current = presetDataFromCurrentSettings();
    QAction* match = nullptr;
    // The first preset with equal data wins when several match.
    for (int i = 0; i < m_presets.size() && !match; ++i)
        if (presetIsEqualToPreset(m_presets.at(i).value(QStringLiteral("data")).toMap(), current))
            match = PopupButton::itemWithTag(m_settingsMenu, kFirstPresetTag + i);
    // Without a match the button falls back to the menu's first item.
    m_settingsMenuHolder->selectItem(match ? match : m_settingsMenuHolder->itemAtIndex(0));
    // Saving is offered only while no preset matches, so settings already in the list can't be
    // saved again from the menu.
    if (QAction* save = PopupButton::itemWithTag(m_settingsMenu, kSaveTag)) save->setEnabled(!match);
}

// The order matters: selection looks up items by tag, so it needs the rebuilt menu.
void EEPresetsController::presetsChanged() {
    updatePresetsDefaults();
    updatePresetsMenus();
    selectPresetMatchingCurrentSettings();
}

// Tag 305 gives index 5. A null or untagged item gives -300, which the callers' range checks turn
// away.
int EEPresetsController::presetIndexOf(const QAction* item) { return PopupButton::tagOf(item) - kFirstPresetTag; }

void EEPresetsController::saveCurrentSettingAsNewPreset() {
    // The hundredth preset has tag 399; one more would get 400, the save item's tag.
    if (m_presets.size() > kMaxPresets - 1) {
        simpleAlert(tr("Can't have more than %1 presets.").arg(kMaxPresets), QString(), false);
        return;
    }
    const std::optional<QString> name = poseNameDialog(suggestedNameForCurrentSettings());
    if (!name) return;
    // The settings are read after the dialog has been confirmed, not when it opens.
    m_presets.append({{QStringLiteral("data"), presetDataFromCurrentSettings()}, {QStringLiteral("name"), *name}});
    presetsChanged();
}

// The list itself doesn't change, so nothing is stored or rebuilt; only the shown selection is
// worked out again from the settings now in force.
void EEPresetsController::applyPreset(QAction* item) {
    const int index = presetIndexOf(item);
    if (index < 0 || index >= m_presets.size()) return;
    setCurrentSettingsWithPresetData(m_presets.at(index).value(QStringLiteral("data")).toMap());
    selectPresetMatchingCurrentSettings();
}

void EEPresetsController::renamePreset(QAction* item) {
    const int index = presetIndexOf(item);
    if (index < 0 || index >= m_presets.size()) return;
    const std::optional<QString> name =
        poseNameDialog(m_presets.at(index).value(QStringLiteral("name")).toString(), true);
    if (!name) return;
    // The position stays the same, so the preset keeps its tag. The item must not be used after
    // presetsChanged, which schedules it for deletion.
    m_presets[index].insert(QStringLiteral("name"), *name);
    presetsChanged();
}

void EEPresetsController::deletePreset(QAction* item) {
    const int index = presetIndexOf(item);
    if (index < 0 || index >= m_presets.size()) return;
    const QString name = m_presets.at(index).value(QStringLiteral("name")).toString();
    if (!simpleAlert(tr("Delete preset %1?").arg(Quoted(name)), tr("This cannot be undone."), true)) return;
    // Later presets move down one place: after removing index 2, the former index 3 needs tag 302,
    // which the rebuild gives it.
    m_presets.removeAt(index);
    presetsChanged();
}

// The comparison is exact, so names differing only in case count as different.
bool EEPresetsController::presetNameExists(const QString& name) const {
    for (const QVariantMap& preset : m_presets)
        if (preset.value(QStringLiteral("name")).toString() == name) return true;
    return false;
}

// Repeats the shared dialog until it is cancelled or the name is acceptable. After a refusal the
// typed text stays in the field, selected for correction.
std::optional<QString> EEPresetsController::poseNameDialog(const QString& suggestion, bool suggestionIsOwnName) {
    QDialog* panel = namingPanel();
    QLineEdit* field = ViewWithTag<QLineEdit>(panel, kNameFieldTag);
    field->setText(suggestion);
    const auto edits = connect(field, &QLineEdit::textChanged, this, &EEPresetsController::controlTextDidChange);
    // The suggestion was set before the signal was connected, so the OK button's state has to be
    // worked out once by hand.
    controlTextDidChange();
    std::optional<QString> result;
    for (;;) {
        field->selectAll();
        field->setFocus();
        const int answer = panel->exec();
        panel->hide();
        if (answer == 0) break;
        const QString name = field->text();
        // When "A" is renamed, keeping "A" is accepted because it equals the suggestion; entering
        // "B" is refused if another preset is called that.
        if (!presetNameExists(name) || (suggestionIsOwnName && name == suggestion)) {
            result = name;
            break;
        }
        simpleAlert(tr("A %1 preset named %2 already exists.").arg(m_settingsMenu ? m_settingsMenu->title() : QString(),
                                                                  Quoted(name)),
                    tr("Please choose a different name."), false);
    }
    // The dialog outlives this call, so without this each use would leave one more connection on
    // the field.
    disconnect(edits);
    return result;
}

void EEPresetsController::controlTextDidChange() {
    if (!m_namingPanel) return;
    QLineEdit* field = ViewWithTag<QLineEdit>(m_namingPanel, kNameFieldTag);
    // Only an empty field disables OK; spaces count as text.
    if (QPushButton* confirm = ViewWithTag<QPushButton>(m_namingPanel, 1))
        confirm->setEnabled(field && !field->text().isEmpty());
}

void EEPresetsController::dismissModalWindow(int tag) {
    // done() ends the exec() loop in poseNameDialog and becomes its return value.
    if (m_namingPanel) m_namingPanel->done(tag);
}

bool EEPresetsController::simpleAlert(const QString& message, const QString& info, bool hasCancel) {
    QMessageBox alert(dialogParent());
    alert.setWindowModality(Qt::WindowModal);
    alert.setText(message);
    alert.setInformativeText(info);
    QPushButton* ok = alert.addButton(QMessageBox::Ok);
    if (hasCancel) alert.addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(ok);
    alert.exec();
    // Compares the button itself, so pressing Cancel gives false.
    return alert.clickedButton() == ok;
}

void EEPresetsController::logPresets() const {
    const QString title = m_settingsMenu ? m_settingsMenu->title() : QString();
    qInfo().noquote() << QStringLiteral("%1 presets").arg(title) << m_presets;
    qInfo() << "settingsMenu" << m_settingsMenu;
    QAction* del = m_settingsMenu ? PopupButton::itemWithTag(m_settingsMenu, kDeleteTag) : nullptr;
    qInfo() << "Delete Submenu" << (del ? del->menu() : nullptr);
}
