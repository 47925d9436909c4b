// Table model over one edit list: one row per event, thirteen fixed columns,
// a status text per row, and the optional columns no event fills hidden.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

class StreamsDataEdl;

struct EdlTableColumnEntry {
  int key;  // StreamsDataEdl event field, or 1000 for the row's status
  QString title;
  int width;
  QString extra;
  bool hideWhenEmpty;
};
extern const EdlTableColumnEntry EdlTableColumnEntryTable[13];

class LmrEdlModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit LmrEdlModel(StreamsDataEdl* edl, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  static int defaultWidthForColumn(int column);
  void setStatusForRow(int row, const QString& status);
  QString statusForRow(int row) const { return m_statuses.value(row); }
  QList<int> columnsToHide() const { return m_hidden; }

private:
  void initLmrEdlModel();
  void calcColumnsToHide();
  bool fieldFilled(int key, int row) const;

  StreamsDataEdl* m_edl;
  QStringList m_statuses;
  QList<int> m_hidden;
};
