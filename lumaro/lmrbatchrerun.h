// A batch run again: what becomes of the file already under a row's name
// before its event is captured. A movie that holds the whole event keeps
// it and the row is skipped; a short movie of the event is set aside as
// "<name> incomplete" and the event captured again; a movie of another
// event, or a file that is no movie, is never touched and the row is not
// captured.
#pragma once

#include <QString>

#include "vyxtimebase.h"

namespace LmrBatchRerun {

// The event a row asks for.
struct Event {
  // The row's tape; empty when it names none.
  QString tape;
  // The in point, a frame of the deck's count.
  long long inFrame = 0;
  VyxTimeBase deckBase;
  // The count of the time code a capture stamps on a movie without
  // pictures (the card's).
  VyxTimeBase stampBase;
  // The movies carry the tape's time code at their in points (else the
  // input's, which says nothing of the event).
  bool tapeTime = true;
  // The row records pictures; else its movie holds the sound alone.
  bool video = true;
  // Pictures the event asks for.
  long long frames = 0;
  // Its length in seconds.
  double seconds = 0;
};

enum class Action {
  // Nothing is under the row's name (a short movie may have been set aside).
  Capture,
  // The movie there holds the whole event.
  Skip,
  // The file there is not the event's, or could not be set aside.
  Refuse,
};

struct Outcome {
  Action action = Action::Capture;
  // A skipped or refused row's status; for a capture, what was set aside
  // (empty when nothing was there).
  QString text;
  // Where a short movie was set aside; else empty.
  QString setAside;
};

// Frames a second a time code of this base counts (24, 25, 30, 50, 60);
// 0 for none.
long long frameCount(const VyxTimeBase& base);

// A row skipped for the whole movie at path.
Outcome skipped(const QString& path);

// Settles the file at path for the event: judges it and sets a short movie
// of the event aside. Never opens anything but a plain file, and never
// follows a link.
Outcome prepare(const QString& path, const Event& event);

}  // namespace LmrBatchRerun
