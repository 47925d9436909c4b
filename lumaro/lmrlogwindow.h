// A tool window that shows the lines streams modules log to it: connect its
// streams side at a module's slot 0 and every logged line arrives through
// Write, on any thread, and is shown on the GUI thread.
#pragma once

#include <QDialog>
#include <QString>

#include "streamsio.h"

class QTextEdit;

class LmrLogger : public QDialog, public StreamsIo {
  Q_OBJECT

 public:
  explicit LmrLogger(QWidget* parent = nullptr, int unused = 0);
  ~LmrLogger() override;

  StreamsErr Open() override;
  using StreamsIo::Open;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  static QString objectName() { return QStringLiteral("logger"); }
  QString text() const;
  bool updating() const { return updating_; }

 public slots:
  bool close();
  void log(QString str);
  void insertMarker();
  void startStopUpdates();
  void clearLog();

 signals:
  void logEntry(QString entry);

 private:
  QTextEdit* view_ = nullptr;
  bool updating_ = true;
};
