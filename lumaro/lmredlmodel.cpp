/*
 * Shows an edit list as a Qt table with one row per event. A fixed column table gives each column
 * its key, title, width and hiding rule, and cells are read from the list whenever the view asks.
 * Status texts are the exception: the model holds them itself, in a list sized when it is built.
 * The columns to hide are also worked out then, from the rows present at that time.
 */
#include "lmredlmodel.h"

#include "streamsdataedit.h"
#include "streamspath.h"
#include "vyxtimebase.h"

namespace {

// Not a key of the edit list: data() answers it from the model's own status texts and must catch
// it before the default case.
constexpr int kStatusKey = 1000;
constexpr int kTracksKey = 13;
constexpr int kRateKey = 16;
// Has to equal the number of entries in the column table, which is indexed after checks against
// this value only.
constexpr int kColumnCount = 13;

// A failed query reads as 0, so a missing field and a stored 0 look the same to callers.
long long IntField(StreamsDataEdl* edl, int key, int row) {
  long long value = 0;
  if (edl->QueryType(key, value, (unsigned int)row) != 0) return 0;
  return value;
}

QString TextField(StreamsDataEdl* edl, int key, int row) {
  StreamsPath path;
  if (edl->QueryType(key, path, (unsigned int)row) != 0) return QString();
  char buffer[256] = {0};
  if (!path.Query(buffer, sizeof(buffer))) return QString();
  return QString::fromUtf8(buffer);
}

// Bit 0 is the video track and bits 1 to 8 are audio tracks; the "A" is written once. Mask 7 gives
// "V1,A12".
QString TracksText(long long mask) {
  QString text;
  if (mask & 1) text += QStringLiteral("V1");
  for (int track = 1; track <= 8; ++track) {
    if (!(mask & (1LL << track))) continue;
    if (!text.contains(QLatin1Char('A'))) text += QStringLiteral(",A");
    text += QString::number(track);
  }
  return text;
}

// Divides scale by duration and keeps two decimals: 30000 over 1001 shows as 29.97. Code 0 gives
// an empty cell.
QString RateText(long long code) {
  if (code == 0) return QString();
  VyxTimeBase timeBase{Vyx_FrameRate(code)};
  int64_t scale = 0, duration = 0;
  timeBase.GetFrameRate(scale, duration);
  if (duration == 0) return QString();
  float rate = float(scale) / float(duration);
  return QStringLiteral("%1").arg(double(rate), 0, 'f', 2);
}

}  // namespace

// Status must stay the second entry, because setStatusForRow() reports its changes for column 1.
const EdlTableColumnEntry EdlTableColumnEntryTable[13] = {
    {4, QObject::tr("ClipName"), 130, QString(), false},  {kStatusKey, QObject::tr("Status"), 80, QString(), false},
    {9, QObject::tr("Tape"), 60, QString(), false},       {10, QObject::tr("Src In"), 80, QString(), true},
    {11, QObject::tr("Src Out"), 80, QString(), true},    {12, QObject::tr("Duration"), 80, QString(), false},
    {14, QObject::tr("Mark In"), 80, QString(), false},   {15, QObject::tr("Mark Out"), 80, QString(), false},
    {kTracksKey, QObject::tr("Tracks"), 50, QString(), false}, {kRateKey, QObject::tr("Rate"), 40, QString(), false},
    {3, QObject::tr("Event"), 40, QString(), true},       {7, QObject::tr("Take"), 40, QString(), true},
    {8, QObject::tr("Scene"), 40, QString(), true},
};

LmrEdlModel::LmrEdlModel(StreamsDataEdl* edl, QObject* parent) : QAbstractTableModel(parent), m_edl(edl) {
  initLmrEdlModel();
}

void LmrEdlModel::initLmrEdlModel() {
  int rows = rowCount();
  for (int i = 0; i < rows; ++i) m_statuses.append(QString());
  calcColumnsToHide();
}

// Asks the list each time, so the count can differ from the number of status texts held. A failed
// query or a negative count gives an empty table.
int LmrEdlModel::rowCount(const QModelIndex&) const {
  if (m_edl == nullptr) return 0;
  long long count = 0;
  if (m_edl->QueryType(StreamsDataEdl::kEventCount, count) != 0 || count < 0) return 0;
  return int(count);
}

int LmrEdlModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QVariant LmrEdlModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || m_edl == nullptr) return QVariant();
  int row = index.row(), column = index.column();
  if (row < 0 || row >= rowCount() || column < 0 || column >= kColumnCount) return QVariant();
  int key = EdlTableColumnEntryTable[column].key;
  switch (key) {
    case kRateKey:
      return RateText(IntField(m_edl, key, row));
    case kStatusKey:
      // value() returns an empty string for a row that has no status text yet.
      return m_statuses.value(row);
    case kTracksKey:
      return TracksText(IntField(m_edl, key, row));
    default:
      return TextField(m_edl, key, row);
  }
}

QVariant LmrEdlModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DisplayRole) {
    if (orientation == Qt::Horizontal) {
      if (section < 0 || section >= kColumnCount) return QVariant();
      return EdlTableColumnEntryTable[section].title;
    }
    // Row headers count from 1.
    return QStringLiteral("%1").arg(section + 1);
  }
  if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal) return int(Qt::AlignLeft);
  return QVariant();
}

int LmrEdlModel::defaultWidthForColumn(int column) {
  if (column < 0 || column >= kColumnCount) return -1;
  return EdlTableColumnEntryTable[column].width;
}

void LmrEdlModel::setStatusForRow(int row, const QString& status) {
  // Checks both sizes, since a row added to the list after construction has no status slot; its
  // status is ignored.
  if (row < 0 || row >= rowCount() || row >= m_statuses.size()) return;
  // An unchanged text sends no signal, which spares the view a repaint.
  if (m_statuses[row] == status) return;
  m_statuses[row] = status;
  QModelIndex cell = index(row, 1);
  emit dataChanged(cell, cell);
}

bool LmrEdlModel::fieldFilled(int key, int row) const {
  if (key == kRateKey || key == kTracksKey) return IntField(m_edl, key, row) != 0;
  return !TextField(m_edl, key, row).isEmpty();
}

// A flagged column is hidden when no row fills it, so an empty list hides all the flagged ones.
// The result stays as it is until this runs again.
void LmrEdlModel::calcColumnsToHide() {
  m_hidden.clear();
  int rows = rowCount();
  for (int column = 0; column < kColumnCount; ++column) {
    const EdlTableColumnEntry& entry = EdlTableColumnEntryTable[column];
    if (!entry.hideWhenEmpty) continue;
    bool filled = false;
    for (int row = 0; row < rows && !filled; ++row) filled = fieldFilled(entry.key, row);
    if (!filled) m_hidden.append(column);
  }
}
