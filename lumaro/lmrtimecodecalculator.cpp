/*
 * Works like a pocket calculator on frame counts. press() collects up to eight digits in entry_;
 * an operator turns them into frames with readEntry() and parks them in storedOperand_; the next
 * operator or "=" runs performOperation(), which writes the answer to result_, entry_ and the
 * display. The drop-frame mode lives in the text of its button, so isDropFrame() reads it back
 * from there. The terminology table has to be filled before a calculator is built, because labels,
 * masks and that mode come from it.
 */
#include "lmrtimecodecalculator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QVBoxLayout>

#include "lmrutils.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"

// The rate is scale / duration, so 30000 / 1001 is 29.97. The chooser is filled in this sequence
// and fpsChanged() uses its index here, so rows and chooser entries must stay in step.
const timebaseEntry timebaseEntryTable[10] = {
    {"14.98", 15000, 1001}, {"15.00", 15000, 1000}, {"23.98", 24000, 1001}, {"24.00", 24000, 1000},
    {"25.00", 25000, 1000}, {"29.97", 30000, 1001}, {"30.00", 30000, 1000}, {"50.00", 50000, 1000},
    {"59.94", 60000, 1001}, {"60.00", 60000, 1000},
};

namespace {

void fixSizePolicy(QWidget* widget) { widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); }

}  // namespace

LmrCalculator::LmrCalculator(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
  setWindowTitle(LMR::termDB[QStringLiteral("calculator")]);
  QDialog::setObjectName(objectName());
  resize(220, 300);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 0, 5, 5);
  display_ = new QLineEdit(this);
  display_->setTextMargins(0, 0, 0, 0);
  display_->setContentsMargins(0, 0, 0, 0);
  display_->setStyleSheet(QStringLiteral("QLineEdit {font-size: 28px;}"));
  display_->setAlignment(Qt::AlignCenter);
  display_->setMaxLength(11);
  display_->setReadOnly(true);
  layout->addWidget(display_);

  auto* row = new QHBoxLayout;
  rateChooser_ = new VyxComboBox(this);
  dropFrameButton_ = new VyxPushButton(this);
  dropFrameButton_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(rateChooser_);
  row->addStretch();
  row->addWidget(dropFrameButton_);
  layout->addLayout(row);

  auto* keypad = new QGridLayout;
  // The label doubles as the command: buttonPressed() hands it to press(), so a changed text needs
  // the same change there. "=" covers rows 3 and 4 and columns 3 and 4; the three blank keys do
  // nothing.
  struct Key {
    const char* text;
    int row, column, rowSpan, columnSpan;
    const char* shortcut;
  } keys[] = {
      {" ", 0, 0, 1, 1, nullptr}, {" ", 0, 1, 1, 1, nullptr}, {" ", 0, 2, 1, 1, nullptr},
      {"C", 0, 3, 1, 1, nullptr}, {"CE", 0, 4, 1, 1, nullptr}, {"7", 1, 0, 1, 1, "7"},
      {"8", 1, 1, 1, 1, "8"},     {"9", 1, 2, 1, 1, "9"},      {"/", 1, 3, 1, 1, "/"},
      {"x", 1, 4, 1, 1, "*"},     {"4", 2, 0, 1, 1, "4"},      {"5", 2, 1, 1, 1, "5"},
      {"6", 2, 2, 1, 1, "6"},     {"+", 2, 3, 1, 1, "+"},      {"-", 2, 4, 1, 1, "-"},
      {"1", 3, 0, 1, 1, "1"},     {"2", 3, 1, 1, 1, "2"},      {"3", 3, 2, 1, 1, "3"},
      {"=", 3, 3, 2, 2, "enter"}, {"0", 4, 0, 1, 2, "0"},      {"00", 4, 2, 1, 1, nullptr},
  };
  for (const Key& key : keys) {
    VyxPushButton* button = calcButton(QString::fromLatin1(key.text));
    if (key.shortcut) button->setShortcut(QKeySequence(QString::fromLatin1(key.shortcut)));
    keypad->addWidget(button, key.row, key.column, key.rowSpan, key.columnSpan);
  }
  layout->addLayout(keypad, 1);

  // Filled before the signal is connected, since adding the first item already selects it.
  for (const timebaseEntry& entry : timebaseEntryTable) rateChooser_->addItem(QString::fromLatin1(entry.text));
  connect(dropFrameButton_, &QPushButton::pressed, this, &LmrCalculator::dropFrameChanged);
  connect(rateChooser_, qOverload<int>(&QComboBox::currentIndexChanged), this, &LmrCalculator::fpsChanged);
  // Must come before the first display update, which reads the mode from this button.
  setDropFrame(false);
  const int index = rateChooser_->findText(tr("29.97"));
  // Choosing the index that is already current sends no signal, so the rate is then set by a
  // direct call.
  if (rateChooser_->currentIndex() == index)
    fpsChanged(index);
  else
    rateChooser_->setCurrentIndex(index);
  updateTimecodeDisplay();
}

// The chooser empties itself while the dialog's children go.
LmrCalculator::~LmrCalculator() { rateChooser_->disconnect(this); }

VyxPushButton* LmrCalculator::calcButton(const QString& text) {
  auto* button = new VyxPushButton(text, this);
  button->setFocusPolicy(Qt::NoFocus);
  fixSizePolicy(button);
  connect(button, &QPushButton::pressed, this, &LmrCalculator::buttonPressed);
  return button;
}

QString LmrCalculator::displayText() const { return display_->text(); }

bool LmrCalculator::isDropFrame() const {
  return dropFrameButton_->text() == LMR::termDB[QStringLiteral("dropframe_abbreviation")];
}

void LmrCalculator::setDropFrame(bool dropFrame) {
  dropFrameButton_->setText(LMR::termDB[dropFrame ? QStringLiteral("dropframe_abbreviation")
                                                  : QStringLiteral("nondropframe_abbreviation")]);
  display_->setInputMask(LMR::termDB[dropFrame ? QStringLiteral("dropframe_tc_inputmask")
                                               : QStringLiteral("nondropframe_tc_inputmask")]);
}

// Turns "1234" into "00001234" and then "00:00:12:34"; positions 5 and 8 allow for the separators
// already inserted.
QString LmrCalculator::fixupTimecodeString(QString text) const {
  text = text.rightJustified(8, QLatin1Char('0'));
  text.insert(2, QLatin1Char(':'));
  text.insert(5, QLatin1Char(':'));
  text.insert(8, isDropFrame() ? QLatin1Char('.') : QLatin1Char(':'));
  return text;
}

QString LmrCalculator::digitsOf(const VyxTimeCode& timeCode) const {
  char buffer[16] = {};
  timeCode.QueryString(buffer, timeBase_, isDropFrame());
  QString text = QString::fromLatin1(buffer);
  text.remove(QLatin1Char(':'));
  text.remove(QLatin1Char(';'));
  text.remove(QLatin1Char('.'));
  return text;
}

void LmrCalculator::updateTimecodeDisplay() { display_->setText(digitsOf(result_)); }

VyxTimeCode LmrCalculator::readEntry() const {
  const QByteArray text = fixupTimecodeString(entry_).toLatin1();
  return VyxTimeCode(text.constData(), timeBase_, isDropFrame(), true);
}

void LmrCalculator::buttonPressed() {
  if (auto* button = qobject_cast<QPushButton*>(sender())) press(button->text());
}

void LmrCalculator::press(const QString& key) {
  if (key == QLatin1String(" ")) return;
  if (key == QLatin1String("C") || key == QLatin1String("CE")) {
    // C also drops the waiting operand; CE keeps it so that the second number can be typed again.
    if (key == QLatin1String("C")) storedOperand_ = -1;
    entry_.clear();
    display_->setText(QStringLiteral("00000000"));
    result_.Set(0u);
    return;
  }
  if (key == QLatin1String("+") || key == QLatin1String("-") || key == QLatin1String("x") ||
      key == QLatin1String("/")) {
    // A chained operator first finishes the pending operation, whose result
    // then becomes the first operand.
    if (storedOperand_ >= 0) performOperation(pendingOperator_);
    storeEntry(key);
    return;
  }
  if (key == QLatin1String("=")) {
    if (storedOperand_ >= 0) performOperation(pendingOperator_);
    return;
  }
  if (entry_.size() < 8) {
    // With seven digits in place "00" adds just one, so typing stops at eight.
    if (key == QLatin1String("00") && entry_.size() == 7)
      entry_ += QLatin1Char('0');
    else
      entry_ += key;
    display_->setText(entry_.rightJustified(8, QLatin1Char('0')));
  }
}

void LmrCalculator::storeEntry(const QString& op) {
  storedOperand_ = static_cast<int32_t>(readEntry().QueryFrame());
  entry_.clear();
  pendingOperator_ = op;
}

// Called with a waiting operand, so first is not negative. 64 bits hold the product until the
// range check, and division drops the remainder: 7 / 2 gives 3. Operands are frames even in a
// product: at 29.97 non-drop "100" is one second, 30 frames, so 2 x 100 gives 60, shown as
// 00:00:02:00.
void LmrCalculator::performOperation(const QString& op) {
  result_ = readEntry();
  const int64_t first = storedOperand_;
  const int64_t second = result_.QueryFrame();
  int64_t value = 0;
  if (op == QLatin1String("+"))
    value = first + second;
  else if (op == QLatin1String("-"))
    value = first - second;
  else if (op == QLatin1String("x"))
    value = first * second;
  else if (op == QLatin1String("/"))
    value = second == 0 ? 0 : static_cast<uint32_t>(first) / static_cast<uint32_t>(second);
  // Below zero or beyond a time code's range shows as 0.
  if (value < 0 || value > static_cast<int64_t>(INT32_MAX)) value = 0;
  result_.Set(static_cast<uint32_t>(value));
  // With no operand waiting a second "=" does nothing. entry_ takes the answer so that a chained
  // operator can store it: in 10 + 5 - 3 the minus first makes 15 and stores it, and "=" gives 12.
  storedOperand_ = -1;
  entry_ = digitsOf(result_);
  updateTimecodeDisplay();
}

// Reads the same typed digits afresh in the new mode, whereas fpsChanged() keeps the frame count
// and shows it at the new rate: 30 frames are 00:00:01:00 at 30.00 and 00:00:01:05 at 25.00.
void LmrCalculator::dropFrameChanged() {
  setDropFrame(!isDropFrame());
  result_ = readEntry();
  updateTimecodeDisplay();
}

void LmrCalculator::fpsChanged(int index) {
  if (index < 0 || index > 9) return;
  timeBase_ = VyxTimeBase(timebaseEntryTable[index].scale, timebaseEntryTable[index].duration);
  updateTimecodeDisplay();
}
