/*
 * Lays out a choice of clips, an optional handle length and two buttons, and answers the caller
 * through getters that read the widgets directly. No result is copied when the dialog closes, so
 * the getters must be called while the dialog object still exists. The Add Handles box switches
 * the length field between greyed and read-only, and plain and editable. Both buttons end in one
 * slot, which accepts or rejects.
 */
#include "lmrbatchcaptureoptions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "lmrtimecodeedit.h"
#include "lmrutils.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"

namespace {
// Both styles keep the same margin, so switching between them changes the colour and not the
// layout.
const char kGreyed[] = "color:rgb(68,68,68);margin-bottom:4px";
const char kPlain[] = "margin-bottom:4px";
}  // namespace

LmrBatchCaptureOptions::LmrBatchCaptureOptions(QWidget* parent, VyxTimeBase timeBase)
    : QDialog(parent), m_timeBase(timeBase) {
  initMainInterface();
}

LmrBatchCaptureOptions::~LmrBatchCaptureOptions() = default;

void LmrBatchCaptureOptions::initMainInterface() {
  setMaximumSize(360, 180);
  resize(360, 180);
  QGridLayout* grid = new QGridLayout(this);
  grid->setColumnMinimumWidth(0, 100);
  grid->setColumnMinimumWidth(1, 260);
  setWindowTitle(tr("Batch Capture Options"));
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft;

  m_captureChoice = new VyxComboBox(this);
  m_captureChoice->setMinimumWidth(150);
  m_captureChoice->setMaximumWidth(150);
  // The order of the two entries matters: overwriteFile() takes index 0 to mean all selected
  // items.
  m_captureChoice->addItem(tr("All Selected Items"));
  m_captureChoice->addItem(tr("Offline Items Only"));
  grid->addWidget(new QLabel(tr("Capture:"), this), 0, 0, right);
  grid->addWidget(m_captureChoice, 0, 1, left);

  QLabel* optionsLabel = new QLabel(tr("Options:"), this);
  m_useClipSettings = new VyxCheckBox(tr("Use Logged Clip Settings"), this);
  m_useClipSettings->setChecked(true);
  grid->addWidget(optionsLabel, 1, 0, right);
  grid->addWidget(m_useClipSettings, 1, 1, left);
  // The hidden box stays checked, so useClipSettings() still answers true.
  optionsLabel->hide();
  m_useClipSettings->hide();

  m_addHandles = new VyxCheckBox(tr("Add Handles"), this);
  m_handleDuration = new LmrTimeCodeEdit(this);
  m_handleDuration->setText(LMR::termDB.value(QStringLiteral("empty_nondropframe")));
  m_handleDuration->setAlignment(Qt::AlignHCenter);
  m_handleDuration->setMinimumWidth(100);
  m_handleDuration->setMaximumWidth(100);
  m_handleDuration->resize(100, 20);
  m_handleDuration->setTimeBase(m_timeBase);
  m_handleDuration->setStyleSheet(QString::fromLatin1(kGreyed));
  m_handleDuration->setToolTip(LMR::termDB.value(QStringLiteral("duration_lineedit_tip")));
  // stateChanged comes only with a change, so the field's first state has to be set here by hand
  // to match the unchecked box.
  m_handleDuration->setReadOnly(true);
  QHBoxLayout* handles = new QHBoxLayout;
  handles->addWidget(m_addHandles);
  handles->addWidget(m_handleDuration);
  handles->addStretch();
  grid->addWidget(new QLabel(QStringLiteral(" "), this), 2, 0, right);
  grid->addLayout(handles, 2, 1, left);

  QHBoxLayout* buttons = new QHBoxLayout;
  VyxPushButton* cancel = new VyxPushButton(tr("Cancel"), this);
  VyxPushButton* proceed = new VyxPushButton(tr("Continue"), this);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(proceed);
  grid->addLayout(buttons, 3, 1);

  connect(m_addHandles, &QCheckBox::stateChanged, this, &LmrBatchCaptureOptions::handleCheckboxClicked);
  connect(cancel, &QPushButton::clicked, this, &LmrBatchCaptureOptions::handlleButton);
  connect(proceed, &QPushButton::clicked, this, &LmrBatchCaptureOptions::handlleButton);
}

bool LmrBatchCaptureOptions::overwriteFile() const { return m_captureChoice->currentIndex() == 0; }

bool LmrBatchCaptureOptions::useClipSettings() const { return m_useClipSettings->isChecked(); }

bool LmrBatchCaptureOptions::useHandles() const { return m_addHandles->isChecked(); }

// A length left in the field after the box is cleared does not count: the result is then 0.
int LmrBatchCaptureOptions::handleSizeInFrames() const { return useHandles() ? m_handleDuration->frame() : 0; }

void LmrBatchCaptureOptions::handleCheckboxClicked(int state) {
  // Qt gives 0 for unchecked and 2 for checked.
  const bool on = state > 0;
  m_handleDuration->setStyleSheet(QString::fromLatin1(on ? kPlain : kGreyed));
  m_handleDuration->setReadOnly(!on);
  m_handleDuration->update();
}

void LmrBatchCaptureOptions::handlleButton() {
  QPushButton* button = qobject_cast<QPushButton*>(sender());
  // The button is told by its translated label, so this text and the one given to the button must
  // stay the same. Any other sender accepts.
  if (button != nullptr && button->text() == tr("Cancel"))
    reject();
  else
    accept();
}
