// The host's dialog for a codec's settings panel: built from the item list
// the codec answers, lent to the codec while it is shown.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "vyxdialogs.h"

class QComboBox;

class CodecSettingsPanel : public QDialog, public DialogRecord {
public:
  // items: the handle from the codec's panel selector; the first item is
  // numbered itemOffset + 1.
  CodecSettingsPanel(Handle items, int16_t itemOffset, QWidget* parent = nullptr);

  int16_t ItemValue(int16_t item) const override;
  void SetItemValue(int16_t item, int16_t value) override;

  int16_t ItemOffset() const { return offset; }
  // The pop-up of an item (by its number), or null.
  QComboBox* Popup(int16_t item) const;
  // Called with the item number when the user picks a menu item.
  void SetItemHandler(std::function<void(int16_t)> handler) { onItem = std::move(handler); }

private:
  int16_t offset;
  std::vector<QComboBox*> popups;
  std::function<void(int16_t)> onItem;
};
