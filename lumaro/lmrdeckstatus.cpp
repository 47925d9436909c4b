/*
 * Polls a viewer's deck in a loop and reports what it finds through signals until it is told to
 * stop. The stop flag is shared between the controlling thread and the loop, so it is read and
 * written under the mutex. start() has to clear that flag before doWork() runs; after an earlier
 * abort() the loop would otherwise emit finished() at once.
 */
#include "lmrdeckstatus.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>

#include "lmrdatasingleton.h"
#include "lmrutils.h"
#include "lmrviewerstate.h"
#include "streamsdatacontrol.h"
#include "streamsdataprotocol.h"

LmrDeckStatus::LmrDeckStatus(LmrViewerState* state) : QObject(nullptr), m_state(state) {}

void LmrDeckStatus::start() {
  {
    // The lock ends before the signal goes out, since a directly connected slot that called
    // abort() would block on the same mutex.
    QMutexLocker guard(&m_mutex);
    m_abort = false;
  }
  emit started();
}

void LmrDeckStatus::abort() {
  QMutexLocker guard(&m_mutex);
  m_abort = true;
}

bool LmrDeckStatus::aborted() {
  QMutexLocker guard(&m_mutex);
  return m_abort;
}

namespace {
// The division drops the fraction: 30000/1001 gives 29 and 60000/1001 gives 59. A time base
// without a duration gives 0.
long long WholeFps(const VyxTimeBase& timeBase) {
  const int64_t duration = timeBase.GetFrameDuration();
  return duration > 0 ? timeBase.GetFrameTimeScale() / duration : 0;
}
}  // namespace

bool LmrDeckStatus::adjustOffsetFor60fps(VyxTimeBase deckTimeBase) {
  int mode = m_state->mode;
  if (mode < 0 || mode > 2) mode = 0;
  return WholeFps(deckTimeBase) <= 30 && WholeFps(m_state->guiStates[mode].timeBase) > 30;
}

void LmrDeckStatus::doWork() {
  bool stop = aborted();
  long long pass = 0;
  // This outlives a pass, so a failed timecode read sends the last good value again, or -1 before
  // the first one.
  long long offset = -1;
  while (!stop) {
    if (pass % 4 == 0 && !LmrDataSingleton::capturing() && !LmrDataSingleton::batchCapturing()) {
      StreamsDataControl status(StreamsDataControl::kCommand, 6LL);
      const StreamsErr result = m_state->Read(status);
      StreamsPath path;
      status.QueryType(StreamsDataControl::kStatusText, path);
      const int code = result == 3 ? 3 : status.QueryInt32(StreamsDataControl::kStatusCode);
      emit statusUpdated(LMR::streamsPathToQString(path), code);
    }
    if (m_state->deckOnline) {
      StreamsDataProtocolStatus protocol;
      m_state->Query(protocol);
      VyxTimeBase deckTimeBase;
      protocol.QueryType(StreamsDataProtocolStatus::kDeckTimeBase, deckTimeBase);
      StreamsDataControl timecode(StreamsDataControl::kCommand, 4LL);
      timecode.SetType(StreamsDataControl::kTimeBase, deckTimeBase);
      timecode.SetType(StreamsDataControl::kSpeed, 0LL);
      if (m_state->Read(timecode) == 0) {
        offset = timecode.QueryInt64(StreamsDataControl::kValue);
        if (adjustOffsetFor60fps(deckTimeBase)) offset *= 2;
      }
      emit offsetUpdated(offset);
    }
    // A local event loop instead of a sleep lets events for this thread be delivered during the
    // wait.
    QEventLoop wait;
    QTimer::singleShot(50, &wait, &QEventLoop::quit);
    wait.exec();
    ++pass;
    stop = aborted();
  }
  emit finished();
}
