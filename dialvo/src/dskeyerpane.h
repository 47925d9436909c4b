// DsKeyerPane: the downstream keyer: which foreground is keyed over which
// background, pre-multiplied foregrounds, the matte colour, the foreground
// opacity, the source of the output audio and the graphic file that the
// graphic modes key, with a warning line on why the keyer cannot work as set.
#pragma once

#include <cstdint>
#include <functional>

#include <QColor>
#include <QMutex>
#include <QString>

#include "basepane.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class VyxCheckBox;
class VyxPushButton;
class VyxSlider;

class DsKeyerPane : public BasePane {
    Q_OBJECT
public:
    DsKeyerPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
                VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    // Why the keyer cannot work as set; empty when there is nothing to say.
    QString GetDSKWarningMessage();

    void InitDSKModePopup();
    void InitGraphicFilePopup();
    void ClearDSKGraphicFileMenu();
    // Chooses the graphic file (0: none) and shows it; false, with the
    // choice unchanged, when the listed file cannot be loaded.
    bool SetGraphicFileIndex(int index);
    void UpdateColor(const QColor& color);
    void SetMatteButtonColor(const QColor& color);

    void SetDSKMode(ZKR4DSKMode mode);
    void SetDSKForegroundMode(ZKR4DSKForegroundMode mode);
    void SetDSKAudioMode(ZKR4DSKAudioMode mode);
    void SetDSKForegroundFade(int fade);
    void SetDSKMatteColor(unsigned int color);

    // The matte word (Cb in bits 0-9, Y in 10-19, Cr in 20-29; Y without a
    // black offset) of a colour, and the colour of a word.
    static uint32_t MatteWordFromColor(const QColor& color);
    static QColor ColorFromMatteWord(uint32_t word);

    // The image the "Load File..." entry opens; an empty text is a cancelled
    // dialog. Replaceable so that tests need no dialog.
    std::function<QString(const QString& startFolder)> chooseFile;

    VyxComboBox* modeCombo() const { return m_modeCombo; }
    VyxComboBox* graphicFileCombo() const { return m_graphicCombo; }
    VyxCheckBox* preMultipliedBox() const { return m_fgShaped; }
    QRadioButton* frameBufferButton() const { return m_audioFrameBuffer; }
    QRadioButton* audioInButton() const { return m_audioIn; }
    VyxPushButton* matteButton() const { return m_matteButton; }
    VyxSlider* opacitySlider() const { return m_opacitySlider; }
    QLabel* opacityLabel() const { return m_opacityLabel; }
    QLabel* graphicFileLabel() const { return m_graphicLabel; }
    QLabel* warningLabel() const { return m_warningLabel; }
    const QColor& matteColor() const { return m_matteColor; }

public slots:
    void DSKModePopup(int index);
    void DSKGraphicFilePopup(int index);
    void DSKFGShapedButton(int index);
    void DSKAudioSelectRadioButton(bool bChecked);
    void DSKMatteColor();
    void DSKOpacitySlider(int value);
    void ColorChanged(const QColor& color);

private:
    void SetupUi();
    void RetranslateUi();
    void LoadGraphicFile();
    // Selects the entry of the device's graphic file index ("Load File..."
    // for an index outside the list).
    void SelectGraphicFileItem();
    // Sets the index in the model and shows the stored graphic.
    void ApplyGraphicFileIndex(int index);

    QLabel* m_title = nullptr;
    QGroupBox* m_group = nullptr;
    QLabel* m_modeLabel = nullptr;
    VyxComboBox* m_modeCombo = nullptr;
    QLabel* m_matteLabel = nullptr;
    VyxPushButton* m_matteButton = nullptr;
    VyxCheckBox* m_fgShaped = nullptr;
    QLabel* m_audioLabel = nullptr;
    QRadioButton* m_audioFrameBuffer = nullptr;
    QRadioButton* m_audioIn = nullptr;
    QLabel* m_graphicLabel = nullptr;
    VyxComboBox* m_graphicCombo = nullptr;
    QLabel* m_opacityLabel = nullptr;
    VyxSlider* m_opacitySlider = nullptr;
    QLabel* m_warningLabel = nullptr;
    QString m_warningText;
    QColor m_matteColor;
    QMutex m_guard;
};
