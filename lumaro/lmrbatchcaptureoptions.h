// The options asked before the bin builds a batch capture list from its
// selected clips: which clips, their own settings, and handles.
#pragma once

#include <QDialog>

#include "vyxtimebase.h"

class LmrTimeCodeEdit;
class VyxCheckBox;
class VyxComboBox;

class LmrBatchCaptureOptions : public QDialog {
  Q_OBJECT
public:
  LmrBatchCaptureOptions(QWidget* parent, VyxTimeBase timeBase);
  ~LmrBatchCaptureOptions() override;

  // All selected clips, also those whose media exists.
  bool overwriteFile() const;
  bool useClipSettings() const;
  bool useHandles() const;
  int handleSizeInFrames() const;

  VyxComboBox* captureChoice() const { return m_captureChoice; }
  VyxCheckBox* addHandlesBox() const { return m_addHandles; }
  LmrTimeCodeEdit* handleDuration() const { return m_handleDuration; }

protected slots:
  void handlleButton();
  void handleCheckboxClicked(int state);

private:
  void initMainInterface();

  VyxComboBox* m_captureChoice = nullptr;
  VyxCheckBox* m_useClipSettings = nullptr;
  VyxCheckBox* m_addHandles = nullptr;
  LmrTimeCodeEdit* m_handleDuration = nullptr;
  VyxTimeBase m_timeBase;
};
