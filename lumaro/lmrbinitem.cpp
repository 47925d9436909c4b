#include "lmrbinitem.h"

LmrBrowserItem::LmrBrowserItem(const QList<QVariant>& data, LmrBrowserItem* parent) : m_data(data), m_parent(parent) {}

LmrBrowserItem::~LmrBrowserItem() {
  qDeleteAll(m_children);
  qDeleteAll(m_detached);
}

void LmrBrowserItem::appendChild(LmrBrowserItem* child) {
  if (child == nullptr) return;
  m_detached.removeAll(child);
  m_children.append(child);
}

LmrBrowserItem* LmrBrowserItem::child(int row) { return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr; }

int LmrBrowserItem::childCount() const { return int(m_children.size()); }

int LmrBrowserItem::columnCount() const { return int(m_data.size()); }

QVariant LmrBrowserItem::data(int column) const {
  return column >= 0 && column < m_data.size() ? m_data.at(column) : QVariant();
}

void LmrBrowserItem::setData(int column, QVariant value) {
  if (column >= 0 && column < m_data.size()) m_data[column] = value;
}

int LmrBrowserItem::row() const {
  if (m_parent == nullptr) return 0;
  return int(m_parent->m_children.indexOf(const_cast<LmrBrowserItem*>(this)));
}

LmrBrowserItem* LmrBrowserItem::parent() { return m_parent; }

void LmrBrowserItem::removeChildAt(int row) {
  if (row < 0 || row >= m_children.size()) return;
  m_detached.append(m_children.takeAt(row));
}
