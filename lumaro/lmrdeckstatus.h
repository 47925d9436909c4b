// Watches one viewer's tape deck on a thread of its own: the deck's status
// about five times a second and, while the deck is online, its timecode
// about twenty times a second.
#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <cstdint>

#include "vyxtimebase.h"

class LmrViewerState;

class LmrDeckStatus : public QObject {
  Q_OBJECT
public:
  explicit LmrDeckStatus(LmrViewerState* state);

  void start();
  void abort();
  // The deck at 30 frames a second or less while the current mode's clip
  // runs faster: deck frames count double.
  bool adjustOffsetFor60fps(VyxTimeBase deckTimeBase);

public slots:
  void doWork();

signals:
  void statusUpdated(QString text, int status);
  void offsetUpdated(int64_t value);
  void started();
  void finished();

private:
  bool aborted();

  LmrViewerState* m_state;
  bool m_abort = false;
  QMutex m_mutex;
};
