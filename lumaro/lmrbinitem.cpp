/*
 * Holds a tree in which each parent owns its present children and also those taken out of it. The
 * parent link is set by the constructor alone, so an item has to be made with the parent it is
 * later appended to.
 */
#include "lmrbinitem.h"

quint64 LmrBrowserItem::s_reads = 0;

LmrBrowserItem::LmrBrowserItem(const QList<QVariant>& data, LmrBrowserItem* parent) : m_data(data), m_parent(parent) {}

LmrBrowserItem::~LmrBrowserItem() {
  qDeleteAll(m_children);
  qDeleteAll(m_detached);
}

void LmrBrowserItem::appendChild(LmrBrowserItem* child) {
  if (child == nullptr) return;
  // An item put back must leave its parent's detached list, or the destructor would delete it
  // twice.
  if (child->m_isDetached && child->m_parent) child->m_parent->m_detached.removeAll(child);
  child->m_isDetached = false;
  child->m_rowHint = int(m_children.size());
  m_children.append(child);
}

LmrBrowserItem* LmrBrowserItem::child(int row) {
  ++s_reads;
  return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

int LmrBrowserItem::childCount() const { return int(m_children.size()); }

int LmrBrowserItem::columnCount() const { return int(m_data.size()); }

QVariant LmrBrowserItem::data(int column) const {
  ++s_reads;
  return column >= 0 && column < m_data.size() ? m_data.at(column) : QVariant();
}

void LmrBrowserItem::setData(int column, QVariant value) {
  if (column >= 0 && column < m_data.size()) m_data[column] = value;
}

int LmrBrowserItem::row() const {
  if (m_parent == nullptr) return 0;
  const QList<LmrBrowserItem*>& siblings = m_parent->m_children;
  // The scan runs down from the last known row: with a hint of 5 and two earlier siblings taken
  // out, it finds the item at 3 and keeps that. An item taken out of the tree gives -1.
  int row = qMin(m_rowHint, int(siblings.size()) - 1);
  while (row >= 0 && siblings.at(row) != this) --row;
  if (row >= 0) m_rowHint = row;
  return row;
}

LmrBrowserItem* LmrBrowserItem::parent() { return m_parent; }

void LmrBrowserItem::removeChildAt(int row) {
  if (row < 0 || row >= m_children.size()) return;
  LmrBrowserItem* child = m_children.takeAt(row);
  child->m_isDetached = true;
  m_detached.append(child);
}
