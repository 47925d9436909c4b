/*
 * Turns a handle of VyxDialogItem records into a Qt form with one combo box per record, and lets
 * callers reach the boxes by item number. Item numbers start at the offset plus one, and menu
 * values start at one, with 0 for no choice.
 */
#include "codecsettingspanel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <cstring>

CodecSettingsPanel::CodecSettingsPanel(Handle items, int16_t itemOffset, QWidget* parent)
    : QDialog(parent), offset(itemOffset) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  // The handle is a packed array, so its byte size gives the count; a null handle gives a panel
  // with just the buttons.
  const size_t n = items ? size_t(GetHandleSize(items)) / sizeof(VyxDialogItem) : 0;
  for (size_t i = 0; i < n; ++i) {
    const VyxDialogItem& item = reinterpret_cast<const VyxDialogItem*>(items->data)[i];
    auto* box = new QComboBox(this);
    if (item.kind == kVyxDialogPopup)
      for (int m = 0; m < item.menuCount && m < 4; ++m)
        box->addItem(QString::fromUtf8(item.menu[m], int(strnlen(item.menu[m], sizeof item.menu[m]))));
    form->addRow(QString::fromUtf8(item.label, int(strnlen(item.label, sizeof item.label))), box);
    const int16_t number = int16_t(offset + 1 + int16_t(i));
    // activated fires for the user's picks and not for setCurrentIndex, so SetItemValue never
    // calls the handler.
    connect(box, QOverload<int>::of(&QComboBox::activated), this, [this, number](int) {
      if (onItem) onItem(number);
    });
    popups.push_back(box);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QComboBox* CodecSettingsPanel::Popup(int16_t item) const {
  const int k = item - offset - 1;
  return k >= 0 && size_t(k) < popups.size() ? popups[size_t(k)] : nullptr;
}

int16_t CodecSettingsPanel::ItemValue(int16_t item) const {
  const QComboBox* box = Popup(item);
  return box ? int16_t(box->currentIndex() + 1) : 0;
}

void CodecSettingsPanel::SetItemValue(int16_t item, int16_t value) {
  // A value outside the menu, such as 0, clears the choice, and ItemValue then reads 0.
  if (QComboBox* box = Popup(item)) box->setCurrentIndex(value >= 1 && value <= box->count() ? value - 1 : -1);
}
