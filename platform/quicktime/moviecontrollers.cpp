// Movie controllers over the movie services.
#include <algorithm>

#include "moviemodel.h"

// Turns controller actions into calls on the attached movie and keeps the settings that playback
// and editing consult. MCDoAction is the hub: an installed filter sees the action first, and what
// it leaves alone is carried out by a switch on the action code. Helpers above it convert times,
// start play and step frames. The edit calls work on the movie's selection directly, then report
// through Edited, which tells the filter and has MCMovieChanged set the selection and time again.
// The movie's active segment mirrors the play-selection setting, so code that changes the
// selection must refresh it through ApplyPlaySelection.
struct MovieControllerRecord {
  Movie movie = nullptr;
  MCActionFilterWithRefConUPP filter = nullptr;
  // Handed back to the filter unchanged with each action.
  long refCon = 0;
  long flags = 0;
  // Limits playback to the selection, but only while the selection has a length; see
  // ApplyPlaySelection.
  bool playSelection = false;
  bool keysEnabled = true;
  bool playEveryFrame = false;
  // Off until MCEnableEditing turns it on. Cut, paste and clear refuse to run without it, while
  // copy does not need it.
  bool editing = false;
  bool visible = true;
  bool active = true;
  int16_t volume = 0x100;
  Rect bounds{0, 0, 0, 0};
};

namespace {

// True means an installed filter has dealt with the action, so MCDoAction must skip its own
// handling. With no filter the answer is false.
bool Filtered(MovieController mc, int16_t action, void* params) {
  return mc->filter && mc->filter(mc, action, params, mc->refCon);
}

TimeRecord Now(Movie m) {
  TimeRecord t{0, GetMovieTimeScale(m), GetMovieTimeBase(m)};
  t.value = GetMovieTime(m, nullptr);
  return t;
}

// Converts a time record to the movie's own scale: 500 at scale 1000 becomes 300 in a movie of
// scale 600. A null record counts as time 0, and a record whose scale is zero or negative is taken
// to be in movie units already, which also avoids dividing by zero.
TimeValue ValueIn(Movie m, const TimeRecord* t) {
  if (t == nullptr) return 0;
  int64_t v = t->value;
  const TimeScale s = GetMovieTimeScale(m);
  // The product of a 64-bit value and a scale can exceed 64 bits, hence the wider type; the result
  // is clamped afterwards to what a TimeValue holds.
  if (t->scale > 0 && t->scale != s) v = static_cast<int64_t>(static_cast<__int128>(v) * s / t->scale);
  return TimeValue(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Copies the selection into the active segment, or makes the whole movie active with a start of -1
// when the setting is off or the selection is empty. Play recognises the whole movie by that
// negative start.
void ApplyPlaySelection(MovieController mc) {
  TimeValue start, duration;
  GetMovieSelection(mc->movie, &start, &duration);
  if (mc->playSelection && duration > 0) SetMovieActiveSegment(mc->movie, start, duration);
  else SetMovieActiveSegment(mc->movie, -1, 0);
}

// Sets the active segment before reading it back, so the end points below match the current
// selection. A rate of 0 only stops the movie. A looping time base is left to wrap by itself,
// without the jump to the other end.
void Play(MovieController mc, Fixed rate) {
  Movie m = mc->movie;
  ApplyPlaySelection(mc);
  if (rate != 0) {
    TimeValue start, duration;
    GetMovieActiveSegment(m, &start, &duration);
    // With an active segment starting at 100 and lasting 200, first is 100 and last is 300.
    // Playing forward from 300 then jumps to 100, and playing backward from 100 jumps to 300.
    const TimeValue first = start >= 0 ? start : 0;
    const TimeValue last = start >= 0 ? start + duration : GetMovieDuration(m);
    const TimeValue now = GetMovieTime(m, nullptr);
    // Playing from an end starts again from the other end.
    if (!(GetTimeBaseFlags(GetMovieTimeBase(m)) & (loopTimeBase | palindromeLoopTimeBase))) {
      if (rate > 0 && now >= last) SetMovieTimeValue(m, first);
      if (rate < 0 && now <= first) SetMovieTimeValue(m, last);
    }
  }
  SetMovieRate(m, rate);
}

// Steps n video frames from the current time.
void Step(MovieController mc, long n) {
  Movie m = mc->movie;
  // Stops the movie first, so that the time does not run on while frames are being counted. This
  // happens even when n is 0.
  SetMovieRate(m, 0);
  const OSType visual = VisualMediaCharacteristic;
  TimeValue t = GetMovieTime(m, nullptr);
  for (long i = 0; i < std::labs(n); ++i) {
    TimeValue next = -1;
    if (n > 0) GetMovieNextInterestingTime(m, nextTimeMediaSample, 1, &visual, t, 0x10000, &next, nullptr);
    else {
      // The start of the frame showing, then the one before it.
      TimeValue here = -1;
      // The edge flag lets a frame that begins exactly at t count as the one showing. With frames
      // at 0, 10 and 20, t = 20 gives here = 20 and next = 10, and t = 15 gives here = 10 and next
      // = 0. Without the flag, t = 20 would skip a frame.
      GetMovieNextInterestingTime(m, nextTimeMediaSample | nextTimeEdgeOK, 1, &visual, t, -0x10000, &here, nullptr);
      if (here >= 0) GetMovieNextInterestingTime(m, nextTimeMediaSample, 1, &visual, here, -0x10000, &next, nullptr);
    }
    // No further frame in that direction: stop at the last one reached, even if fewer than n steps
    // were made.
    if (next < 0) break;
    t = next;
  }
  SetMovieTimeValue(m, t);
  MoviesTask(m, 0);
}

// Call this after the movie has changed. The filter's answer is ignored because the edit is
// already done and cannot be refused.
void Edited(MovieController mc) {
  Filtered(mc, mcActionMovieEdited, nullptr);
  MCMovieChanged(mc, mc->movie);
}

}  // namespace

// Without a rectangle the controller takes the movie's own box as its bounds. A null movie gives
// no controller.
MovieController NewMovieController(Movie theMovie, const Rect* movieRect, long) {
  if (theMovie == nullptr) return nullptr;
  auto* mc = new MovieControllerRecord;
  mc->movie = theMovie;
  if (movieRect) mc->bounds = *movieRect;
  else GetMovieBox(theMovie, &mc->bounds);
  return mc;
}

// Deletes the record only; the movie is not disposed of here. Null is allowed.
void DisposeMovieController(MovieController mc) { delete mc; }

Movie MCGetMovie(MovieController mc) { return mc ? mc->movie : nullptr; }

// A null movie detaches the current one; MCDoAction then answers invalidMovie to every unfiltered
// action but idle. The drawing port changes only when both a movie and a window are given. Filter
// and settings stay as they were.
ComponentResult MCSetMovie(MovieController mc, Movie theMovie, CGrafPtr movieWindow, int16_t, int16_t) {
  if (mc == nullptr) return paramErr;
  mc->movie = theMovie;
  if (theMovie && movieWindow) SetMovieGWorld(theMovie, movieWindow, nullptr);
  return noErr;
}

// Passing a null filter removes the current one.
ComponentResult MCSetActionFilterWithRefCon(MovieController mc, MCActionFilterWithRefConUPP filter, long refCon) {
  if (mc == nullptr) return paramErr;
  mc->filter = filter;
  mc->refCon = refCon;
  return noErr;
}

// What params means depends on the action. Most setters carry the value itself inside the pointer,
// so null is a legal 0 or false there, while getters and time actions need a real address and
// return paramErr for null.
ComponentResult MCDoAction(MovieController mc, int16_t action, void* params) {
  if (mc == nullptr) return paramErr;
  // The filter runs before the movie is checked, so it also sees actions sent to a controller that
  // has no movie.
  if (Filtered(mc, action, params)) return noErr;
  Movie m = mc->movie;
  if (m == nullptr && action != mcActionIdle) return invalidMovie;
  switch (action) {
    case mcActionIdle:
      if (m) MoviesTask(m, 0);
      return noErr;
    case mcActionDraw:
      return UpdateMovie(m);
    case mcActionActivate:
      mc->active = true;
      return noErr;
    case mcActionDeactivate:
      mc->active = false;
      return noErr;
    case mcActionSuspend:
    case mcActionResume:
    case mcActionMovieEdited:
      return noErr;
    case mcActionPlay:
    case mcActionPrerollAndPlay: {
      // The rate travels in the pointer's own bits: 0x10000 is normal speed, 0 stops and negative
      // values play backward.
      const Fixed rate = Fixed(reinterpret_cast<intptr_t>(params));
      if (action == mcActionPrerollAndPlay) PrerollMovie(m, GetMovieTime(m, nullptr), rate);
      Play(mc, rate);
      return noErr;
    }
    case mcActionGoToTime: {
      const auto* t = static_cast<const TimeRecord*>(params);
      if (t == nullptr) return paramErr;
      // Times outside the movie land on its nearest end instead of failing.
      SetMovieTimeValue(m, std::clamp(ValueIn(m, t), 0, GetMovieDuration(m)));
      MoviesTask(m, 0);
      return noErr;
    }
    case mcActionStep:
      Step(mc, long(reinterpret_cast<intptr_t>(params)));
      return noErr;
    case mcActionSetSelectionBegin: {
      const auto* t = static_cast<const TimeRecord*>(params);
      if (t == nullptr) return paramErr;
      TimeValue start, duration;
      GetMovieSelection(m, &start, &duration);
      SetMovieSelection(m, ValueIn(m, t), duration);
      if (mc->playSelection) ApplyPlaySelection(mc);
      return noErr;
    }
    case mcActionSetSelectionDuration: {
      const auto* t = static_cast<const TimeRecord*>(params);
      if (t == nullptr) return paramErr;
      TimeValue start, duration;
      GetMovieSelection(m, &start, &duration);
      SetMovieSelection(m, start, ValueIn(m, t));
      if (mc->playSelection) ApplyPlaySelection(mc);
      return noErr;
    }
    case mcActionGetSelectionBegin:
    case mcActionGetSelectionDuration: {
      auto* t = static_cast<TimeRecord*>(params);
      if (t == nullptr) return paramErr;
      TimeValue start, duration;
      GetMovieSelection(m, &start, &duration);
      *t = Now(m);
      // Now has filled in the movie's scale and time base; only the value is replaced, so begin
      // and duration both come back in movie units.
      t->value = action == mcActionGetSelectionBegin ? start : duration;
      return noErr;
    }
    case mcActionGetCurrentTime: {
      auto* t = static_cast<TimeRecord*>(params);
      if (t == nullptr) return paramErr;
      *t = Now(m);
      return noErr;
    }
    case mcActionSetLooping:
    case mcActionSetLoopIsPalindrome: {
      TimeBase tb = GetMovieTimeBase(m);
      const int32_t bit = action == mcActionSetLooping ? loopTimeBase : palindromeLoopTimeBase;
      int32_t flags = GetTimeBaseFlags(tb) & ~bit;
      if (reinterpret_cast<intptr_t>(params) != 0) flags |= bit;
      // Palindrome looping is kept only together with plain looping. Turning looping off clears
      // both bits, and asking for palindrome while looping is off has no effect, so callers must
      // set looping first.
      if (!(flags & loopTimeBase)) flags &= ~palindromeLoopTimeBase;
      SetTimeBaseFlags(tb, flags);
      return noErr;
    }
    case mcActionGetLooping:
    case mcActionGetLoopIsPalindrome: {
      auto* b = static_cast<Boolean*>(params);
      if (b == nullptr) return paramErr;
      const int32_t bit = action == mcActionGetLooping ? loopTimeBase : palindromeLoopTimeBase;
      *b = (GetTimeBaseFlags(GetMovieTimeBase(m)) & bit) != 0;
      return noErr;
    }
    case mcActionSetPlaySelection:
      mc->playSelection = reinterpret_cast<intptr_t>(params) != 0;
      // Applied when turning the setting off too, since that is what makes the whole movie active
      // again.
      ApplyPlaySelection(mc);
      return noErr;
    case mcActionGetPlaySelection:
      if (params == nullptr) return paramErr;
      *static_cast<Boolean*>(params) = mc->playSelection;
      return noErr;
    case mcActionSetKeysEnabled:
      mc->keysEnabled = reinterpret_cast<intptr_t>(params) != 0;
      return noErr;
    case mcActionGetKeysEnabled:
      if (params == nullptr) return paramErr;
      *static_cast<Boolean*>(params) = mc->keysEnabled;
      return noErr;
    case mcActionSetPlayEveryFrame:
      mc->playEveryFrame = reinterpret_cast<intptr_t>(params) != 0;
      return noErr;
    case mcActionGetPlayEveryFrame:
      if (params == nullptr) return paramErr;
      *static_cast<Boolean*>(params) = mc->playEveryFrame;
      return noErr;
    case mcActionSetFlags:
      mc->flags = long(reinterpret_cast<intptr_t>(params));
      return noErr;
    case mcActionGetFlags:
      if (params == nullptr) return paramErr;
      *static_cast<long*>(params) = mc->flags;
      return noErr;
    case mcActionSetVolume:
      if (params == nullptr) return paramErr;
      mc->volume = *static_cast<int16_t*>(params);
      return noErr;
    case mcActionGetVolume:
      if (params == nullptr) return paramErr;
      *static_cast<int16_t*>(params) = mc->volume;
      return noErr;
    case mcActionGetPlayRate:
      if (params == nullptr) return paramErr;
      *static_cast<Fixed*>(params) = GetMovieRate(m);
      return noErr;
    default:
      return qtActionNotHandledErr;
  }
}

ComponentResult MCIdle(MovieController mc) { return MCDoAction(mc, mcActionIdle, nullptr); }

// Reads the selection and the time and sets them again, so both pass through the movie's setters
// after its contents have changed. The active segment comes after the selection because it is
// derived from it. A movie that is not the attached one is ignored without an error.
ComponentResult MCMovieChanged(MovieController mc, Movie m) {
  if (mc == nullptr) return paramErr;
  if (m && m == mc->movie) {
    TimeValue start, duration;
    GetMovieSelection(m, &start, &duration);
    SetMovieSelection(m, start, duration);
    if (mc->playSelection) ApplyPlaySelection(mc);
    SetMovieTimeValue(m, GetMovieTime(m, nullptr));
  }
  return noErr;
}

// Without a controller or movie both the time and the scale are 0, so check the scale before
// dividing by it.
TimeValue MCGetCurrentTime(MovieController mc, TimeScale* scale) {
  if (scale) *scale = mc && mc->movie ? GetMovieTimeScale(mc->movie) : 0;
  return mc && mc->movie ? GetMovieTime(mc->movie, nullptr) : 0;
}

ComponentResult MCActivate(MovieController mc, CGrafPtr, Boolean activate) {
  return MCDoAction(mc, activate ? mcActionActivate : mcActionDeactivate, nullptr);
}

ComponentResult MCSetVisible(MovieController mc, Boolean visible) {
  if (mc == nullptr) return paramErr;
  mc->visible = visible;
  return noErr;
}

ComponentResult MCGetControllerBoundsRect(MovieController mc, Rect* bounds) {
  if (mc == nullptr || bounds == nullptr) return paramErr;
  *bounds = mc->bounds;
  return noErr;
}

ComponentResult MCSetControllerBoundsRect(MovieController mc, const Rect* bounds) {
  if (mc == nullptr || bounds == nullptr) return paramErr;
  mc->bounds = *bounds;
  return noErr;
}

Movie MCCopy(MovieController mc) {
  if (mc == nullptr || mc->movie == nullptr) return nullptr;
  return CopyMovieSelection(mc->movie);
}

Movie MCCut(MovieController mc) {
  if (mc == nullptr || mc->movie == nullptr || !mc->editing) return nullptr;
  Movie cut = CutMovieSelection(mc->movie);
  // Null from the cut also covers an empty selection, where nothing was removed and so nothing is
  // reported.
  if (cut) Edited(mc);
  return cut;
}

ComponentResult MCPaste(MovieController mc, Movie srcMovie) {
  if (mc == nullptr || mc->movie == nullptr) return paramErr;
  if (!mc->editing) return invalidEditState;
  if (srcMovie == nullptr) return paramErr;
  PasteMovieSelection(mc->movie, srcMovie);
  // Read the error before calling Edited, whose own movie calls can replace it.
  const OSErr e = GetMoviesError();
  // Sent even when the paste failed, because the old selection may already be deleted and some
  // tracks already filled.
  Edited(mc);
  return e;
}

ComponentResult MCClear(MovieController mc) {
  if (mc == nullptr || mc->movie == nullptr) return paramErr;
  if (!mc->editing) return invalidEditState;
  ClearMovieSelection(mc->movie);
  Edited(mc);
  return noErr;
}

ComponentResult MCUndo(MovieController mc) { return mc ? ComponentResult(featureUnsupported) : ComponentResult(paramErr); }

ComponentResult MCEnableEditing(MovieController mc, Boolean enabled) {
  if (mc == nullptr) return paramErr;
  mc->editing = enabled;
  return noErr;
}

Boolean MCIsEditingEnabled(MovieController mc) { return mc && mc->editing; }
