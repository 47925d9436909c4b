// One entry of the clip bin: a file or folder path followed by the values of
// the bin's columns, and the entries below it.
#pragma once

#include <QList>
#include <QVariant>

class LmrBrowserItem {
public:
  LmrBrowserItem(const QList<QVariant>& data, LmrBrowserItem* parent = nullptr);
  ~LmrBrowserItem();
  LmrBrowserItem(const LmrBrowserItem&) = delete;
  LmrBrowserItem& operator=(const LmrBrowserItem&) = delete;

  void appendChild(LmrBrowserItem* child);
  LmrBrowserItem* child(int row);
  int childCount() const;
  int columnCount() const;
  QVariant data(int column) const;
  void setData(int column, QVariant value);
  int row() const;
  LmrBrowserItem* parent();
  void removeChildAt(int row);

  // The frames Mark In (0) and Mark Out (1) were set to, -1 when unknown:
  // above 30 fps the mark texts count frame pairs and cannot name an odd one.
  qint64 markFrame(int which) const { return which == 0 || which == 1 ? m_markFrames[which] : -1; }
  void setMarkFrame(int which, qint64 frame) {
    if (which == 0 || which == 1) m_markFrames[which] = frame < 0 ? -1 : frame;
  }

  // Value positions: 0 the path, column c of the bin at c + 1.
  static int valueForColumn(int column) { return column + 1; }

  // Reads of values and children of all items so far (GUI thread only); how
  // much of the tree an operation touches.
  static quint64 reads() { return s_reads; }

private:
  static quint64 s_reads;
  QList<LmrBrowserItem*> m_children;
  QList<QVariant> m_data;
  LmrBrowserItem* m_parent;
  // Where this item last stood among its parent's children. Children are
  // only appended or taken out, so it never lies below the present row.
  mutable int m_rowHint = 0;
  bool m_isDetached = false;
  qint64 m_markFrames[2] = {-1, -1};
  // Items taken out of the tree stay readable until their former parent goes.
  QList<LmrBrowserItem*> m_detached;
};
