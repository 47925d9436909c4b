// Presets of the calculator's three video settings.
#pragma once

#include "EEPresetsController.h"

class DataRateController;

// Adds no state beyond the delegate; the preset list, menus and dialogs live in the base class,
// which calls these overrides.
class VidPresetsController : public EEPresetsController {
    Q_OBJECT
public:
    explicit VidPresetsController(DataRateController* delegate, QObject* parent = nullptr);

    QString defaultsKey() const override;
    void setController() override;
    QString suggestedNameForCurrentSettings() const override;
    bool presetIsEqualToPreset(const QVariantMap& a, const QVariantMap& b) const override;
    QVariantMap presetDataFromCurrentSettings() const override;
    void setCurrentSettingsWithPresetData(const QVariantMap& data) override;
    bool doValidateMenuItem(QAction* item) const override;

private:
    // Not owned: nothing here deletes it, and it must stay valid while presets are used.
    DataRateController* m_delegate;
};
