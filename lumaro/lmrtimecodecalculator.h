// A pocket-calculator tool window for time codes: digits shift in from the
// right, every operand is a frame count at the chosen rate.
#pragma once

#include <QDialog>
#include <QString>

#include "vyxtimebase.h"
#include "vyxtimecode.h"

// Ties each chooser row to a rate and keeps the calculator's state between key presses: the digits
// being typed, the waiting operand with its operator, and the last answer as a frame count that
// survives a change of rate.
class QLineEdit;
class VyxComboBox;
class VyxPushButton;

struct timebaseEntry {
  const char* text;
  int32_t scale;
  int32_t duration;
};
extern const timebaseEntry timebaseEntryTable[10];

class LmrCalculator : public QDialog {
  Q_OBJECT

 public:
  explicit LmrCalculator(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~LmrCalculator() override;
  static QString objectName() { return QStringLiteral("calculator"); }

  QString displayText() const;
  bool isDropFrame() const;

 public slots:
  void buttonPressed();
  void dropFrameChanged();
  void fpsChanged(int index);

 private:
  VyxPushButton* calcButton(const QString& text);
  void setDropFrame(bool dropFrame);
  void updateTimecodeDisplay();
  QString fixupTimecodeString(QString text) const;
  void storeEntry(const QString& op);
  void performOperation(const QString& op);
  void press(const QString& key);
  QString digitsOf(const VyxTimeCode& timeCode) const;
  VyxTimeCode readEntry() const;

  VyxTimeCode result_;
  VyxTimeBase timeBase_{30000, 1001};
  // Typed digits without separators, eight at most; empty reads as zero frames.
  QString entry_;
  QString pendingOperator_;
  // -1 means that no operation is waiting, which leaves 0 usable as an operand.
  int32_t storedOperand_ = -1;
  QLineEdit* display_ = nullptr;
  VyxPushButton* dropFrameButton_ = nullptr;
  VyxComboBox* rateChooser_ = nullptr;
};
