// Media information of one bin file, probed on the global thread pool: the
// info map as text values under the bin's column keys, its marshalled form,
// and the thumbnail kept in the data singleton.
#pragma once

#include <QMap>
#include <QObject>
#include <QRunnable>
#include <QSemaphore>
#include <QString>

// At most this many probes read their files at once.
extern QSemaphore gBackgroundTumbnailSemaphore;

namespace LMR {
// The info map of a file; a thumbnail is stored for video when makeThumbnail.
QMap<QString, QString> probeMediaInfo(const QString& path, bool makeThumbnail);
// "key<=>value\n" per entry.
QString marshalInfo(const QMap<QString, QString>& info);
// The inverse: lines of key, "<=>" and value; further pieces are dropped.
QMap<QString, QString> unmarshalInfo(const QString& text);
// Thumbnail size of the bin.
int thumbnailWidth();
}  // namespace LMR

class LmrBrowserInfoRunnable : public QObject, public QRunnable {
  Q_OBJECT
public:
  LmrBrowserInfoRunnable(QString itemId, QString path, bool selectRow);
  void run() override;

signals:
  void refreshInfoAtPath(QString itemId, QString path, bool selectRow, QString marshalledString);

private:
  QString m_itemId;
  QString m_path;
  bool m_selectRow;
};
