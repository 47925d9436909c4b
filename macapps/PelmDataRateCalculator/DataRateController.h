// The calculator's window: video settings (with presets), audio settings,
// duration, multiplier and display unit in; video and audio data rates per
// second and the total for the duration out. Every change is kept in the
// settings store and recalculated at once.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

// Declares a main window whose state is a set of list indices, a multiplier and a unit, with the
// widgets as their display. The do... methods are the targets of the controls' signals, and the
// video ones pass on to the set...Index methods, which presets use as well. The preset glue
// exchanges settings as maps of keys, so a presets controller needs no knowledge of the indices.
class EEPresetsController;
class PopupButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextBrowser;
class VidPresetsController;

class DataRateController : public QMainWindow {
    Q_OBJECT
public:
    // The values are button ids, the stored setting and the index of the unit word all at once, so
    // they must not be renumbered.
    enum Units { kBinaryBytes = 0, kDecimalBytes = 1, kBits = 2 };

    explicit DataRateController(QWidget* parent = nullptr);
    ~DataRateController() override;

    void buildPopup(QComboBox* popup, const QStringList& titles);

    void doCompressionPopup(int index);
    void doFrameRatePopup(int index);
    void doFrameSizePopup(int index);
    void doDurationPopup(int index);
    void doSampleRatePopup(int index);
    void doAudioBitsPopup(int index);
    void doNumChannelsPopup(int index);
    void doMultiplier();
    void doUnitsSwitch(int tag);

    // Each stores the key, moves the popup, rematches the presets and recalculates; the index must
    // be a row of the popup.
    void setCompressionIndex(int index);
    void setFrameRateIndex(int index);
    void setFrameSizeIndex(int index);

    // Call after every change of m_unitsSelect and before doCalculations.
    void initSizeConstants();
    void doCalculations();
    QString makeDataRateString(double value) const;

    // Preset glue.
    void setController(EEPresetsController* controller);
    void updatePresetsPopup();
    QString suggestedNameForCurrentSettings() const;
    QVariantMap currentVidSettings() const;
    void setVidSettings(const QVariantMap& settings);
    bool presetEqualToPreset(const QVariantMap& a, const QVariantMap& b) const;
    // Empty: this window supplies no presets of its own.
    QList<QVariantMap> defaultPresets() const { return {}; }

    int compressionIndex() const { return m_compressionIndex; }
    int frameSizeIndex() const { return m_frameSizeIndex; }
    int frameRateIndex() const { return m_frameRateIndex; }
    int sampleRateIndex() const { return m_sampleRateIndex; }
    int audioBitsIndex() const { return m_audioBitsIndex; }
    int numChannelsIndex() const { return m_numChannelsIndex; }
    int durationIndex() const { return m_durationIndex; }
    int unitsSelect() const { return m_unitsSelect; }
    double multiplier() const { return m_multiplier; }
    // As left by the latest doCalculations.
    double compressionRatio() const { return videoCompressionRatio; }
    QWidget* helpWindow() const { return m_helpWindow; }
    void showHelp();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void init();
    void awakeFromNib();
    QWidget* buildVideoBox();
    QWidget* buildAudioBox();
    QWidget* buildTotalBox();
    QWidget* buildResultsBox();

    // Controls.
    QWidget* m_helpWindow = nullptr;
    QTextBrowser* m_helpText = nullptr;
    PopupButton* m_presetsPopup = nullptr;
    QComboBox* m_compressionPopup = nullptr;
    QComboBox* m_frameSizePopup = nullptr;
    QComboBox* m_frameRatePopup = nullptr;
    QComboBox* m_sampleRatePopup = nullptr;
    QComboBox* m_audioBitsPopup = nullptr;
    QComboBox* m_numChannelsPopup = nullptr;
    QComboBox* m_durationPopup = nullptr;
    QLineEdit* m_multiplierField = nullptr;
    QButtonGroup* m_unitsGroup = nullptr;
    QLabel* m_videoRateField = nullptr;
    QLabel* m_audioRateField = nullptr;
    QLabel* m_totalField = nullptr;

    // Each title list pairs with the value list of the same name, entry by entry; init fills both.
    QStringList m_sampleRateTitles, m_audioBitsTitles, m_numChannelsTitles, m_durationTitles;
    QVector<float> m_sampleRateValues, m_audioBitsValues, m_numChannelsValues, m_durationValues;

    // The first three index the descriptor tables, the next four the value lists above.
    int m_compressionIndex = 0;
    int m_frameSizeIndex = 0;
    int m_frameRateIndex = 0;
    int m_sampleRateIndex = 0;
    int m_audioBitsIndex = 0;
    int m_numChannelsIndex = 0;
    int m_durationIndex = 0;
    int m_unitsSelect = kDecimalBytes;
    double m_multiplier = 1.0;
    double videoCompressionRatio = 0.0;
    // Not usable until initSizeConstants has run, as a size of 0 would be divided by.
    double m_kiloByte = 1000, m_megaByte = 0, m_gigaByte = 0, m_teraByte = 0, m_petaByte = 0, m_exaByte = 0;

    VidPresetsController* m_ownPresets = nullptr;
    // The controller told of video changes, set through setController; null while there is none
    // and while setVidSettings applies a preset.
    EEPresetsController* presetsController = nullptr;
};
