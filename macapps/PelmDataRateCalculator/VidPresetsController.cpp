/*
 * Connects the generic preset handling to the video settings by forwarding naming, comparing,
 * reading and applying to the delegate. Only the store key and the menu validation are decided
 * here.
 */
#include "VidPresetsController.h"

#include "DataRateController.h"

VidPresetsController::VidPresetsController(DataRateController* delegate, QObject* parent)
    : EEPresetsController(parent), m_delegate(delegate) {}

QString VidPresetsController::defaultsKey() const { return QStringLiteral("video presets"); }

// awakeFromNib calls this before it loads or matches presets. The delegate is used unchecked, so
// it must not be null.
void VidPresetsController::setController() { m_delegate->setController(this); }

QString VidPresetsController::suggestedNameForCurrentSettings() const {
    return m_delegate->suggestedNameForCurrentSettings();
}

bool VidPresetsController::presetIsEqualToPreset(const QVariantMap& a, const QVariantMap& b) const {
    return m_delegate->presetEqualToPreset(a, b);
}

QVariantMap VidPresetsController::presetDataFromCurrentSettings() const { return m_delegate->currentVidSettings(); }

void VidPresetsController::setCurrentSettingsWithPresetData(const QVariantMap& data) {
    m_delegate->setVidSettings(data);
}

bool VidPresetsController::doValidateMenuItem(QAction*) const { return true; }
