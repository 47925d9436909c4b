// A menu of named presets of some settings: choosing one applies it, the holder
// always shows the preset that matches the current settings, and presets can be
// saved, renamed and deleted. What a preset holds is the subclass's business.
//
// The presets menu (taken from the holder) carries items found by tag: 200 the
// marker the preset items follow, 300 + i preset i, 400 save, 500 the rename
// submenu, 600 the delete submenu. Between 200 and 400 there are exactly the
// preset items and one separator.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class PopupButton;
class QAction;
class QDialog;
class QMenu;

class EEPresetsController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPresets = 100;
    enum MenuTag {
        kNameFieldTag = 100,
        kPresetsMarkerTag = 200,
        kFirstPresetTag = 300,
        kSaveTag = 400,
        kRenameTag = 500,
        kDeleteTag = 600,
    };

    explicit EEPresetsController(QObject* parent = nullptr);
    ~EEPresetsController() override;

    PopupButton* settingsMenuHolder() const { return m_settingsMenuHolder; }
    void setSettingsMenuHolder(PopupButton* holder) { m_settingsMenuHolder = holder; }
    QMenu* settingsMenu() const { return m_settingsMenu; }
    QDialog* namingPanel();
    const QList<QVariantMap>& presets() const { return m_presets; }
    void setPresets(const QList<QVariantMap>& presets) { m_presets = presets; }

    // Set-up once the holder is given: hands this controller to the settings'
    // owner, loads the list from the settings store and builds the menus.
    void awakeFromNib();

    // What each kind of preset supplies.
    virtual QString defaultsKey() const = 0;
    virtual void setController() = 0;
    virtual QString suggestedNameForCurrentSettings() const = 0;
    virtual bool presetIsEqualToPreset(const QVariantMap& a, const QVariantMap& b) const = 0;
    virtual QVariantMap presetDataFromCurrentSettings() const = 0;
    virtual void setCurrentSettingsWithPresetData(const QVariantMap& data) = 0;
    virtual bool doValidateMenuItem(QAction* item) const = 0;

    void updatePresetsDefaults();
    QMenu* presetsSubMenuWithAction(void (EEPresetsController::*action)(QAction*));
    void updatePresetsMenu();
    void updatePresetsMenus();
    bool validateMenuItem(QAction* item) const { return doValidateMenuItem(item); }
    void selectPresetMatchingCurrentSettings();

    void saveCurrentSettingAsNewPreset();
    void applyPreset(QAction* item);
    void renamePreset(QAction* item);
    void deletePreset(QAction* item);
    bool presetNameExists(const QString& name) const;
    // Asks for a name; none when the user cancels. A name another preset has
    // is refused, unless it is the suggestion and that is the renamed
    // preset's own name.
    std::optional<QString> poseNameDialog(const QString& suggestion, bool suggestionIsOwnName = false);
    void controlTextDidChange();
    void dismissModalWindow(int tag);
    // True when the default button was pressed.
    bool simpleAlert(const QString& message, const QString& info, bool hasCancel);
    void logPresets() const;

private:
    QWidget* dialogParent() const;
    void presetsChanged();
    static int presetIndexOf(const QAction* item);

    QList<QVariantMap> m_presets;
    PopupButton* m_settingsMenuHolder = nullptr;
    QDialog* m_namingPanel = nullptr;
    QMenu* m_settingsMenu = nullptr;
};
