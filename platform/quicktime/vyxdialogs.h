// Codec settings panels. A codec answers its panel as an item list (a
// handle holding VyxDialogItem records); the host builds a dialog from it and
// lends the codec that dialog, through which the codec reads and sets its
// items' values. Items are numbered from 1 plus the offset the host gives.
#pragma once

#include <cstdint>

#include "vyxquicktime.h"

enum : int16_t { kVyxDialogPopup = 1 };

struct VyxDialogItem {
  int16_t kind;
  int16_t menuCount;   // pop-up: menu items 1 to menuCount
  char label[48];
  char menu[4][32];
};

// The dialog a host lends a codec.
struct DialogRecord {
  virtual ~DialogRecord() = default;
  // A pop-up's selected menu item (1 first; 0 none).
  virtual int16_t ItemValue(int16_t item) const = 0;
  virtual void SetItemValue(int16_t item, int16_t value) = 0;
};
typedef DialogRecord* DialogRef;

inline int16_t GetDialogItemValue(DialogRef d, int16_t item) { return d ? d->ItemValue(item) : 0; }
inline void SetDialogItemValue(DialogRef d, int16_t item, int16_t value) {
  if (d) d->SetItemValue(item, value);
}

struct Point {
  int16_t v, h;
};

// ImageCodecGetDITLForSize(ci, Handle* ditl, Point* requestedSize)
// ImageCodecDITLInstall(ci, DialogRef d, int16_t itemOffset)
// ImageCodecDITLEvent(ci, DialogRef d, int16_t itemOffset, const void* event, int16_t* itemHit, bool* handled)
// ImageCodecDITLItem(ci, DialogRef d, int16_t itemOffset, int16_t itemNum)
// ImageCodecDITLRemove(ci, DialogRef d, int16_t itemOffset)
// ImageCodecDITLValidateInput(ci, bool* ok)
