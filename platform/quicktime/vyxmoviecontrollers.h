// Movie controllers: play, rate, stepping, go-to, the selection, looping,
// play-selection-only, cut, copy, paste and clear over a movie, with an
// action filter that sees (and may adjust or take over) every action before
// the controller performs it. A controller draws nothing itself; the view
// that owns it shows the movie's port and calls MCIdle from a timer (see
// VyxMoviePump in vyxmoviepump.h for one on a QTimer).
#pragma once

#include "vyxmovies.h"

typedef struct MovieControllerRecord* MovieController;
typedef int16_t mcAction;

enum : mcAction {
  mcActionIdle = 1,
  mcActionDraw = 2,
  mcActionActivate = 3,
  mcActionDeactivate = 4,
  mcActionMouseDown = 5,
  mcActionKey = 6,
  mcActionPlay = 8,                 // params: Fixed rate
  mcActionGoToTime = 12,            // params: TimeRecord*
  mcActionSetVolume = 14,           // params: int16_t*
  mcActionGetVolume = 15,           // params: int16_t*
  mcActionStep = 18,                // params: long frame count (negative backward)
  mcActionSetLooping = 20,          // params: Boolean
  mcActionGetLooping = 21,          // params: Boolean*
  mcActionSetLoopIsPalindrome = 22, // params: Boolean
  mcActionGetLoopIsPalindrome = 23, // params: Boolean*
  mcActionSetSelectionBegin = 29,   // params: TimeRecord*
  mcActionSetSelectionDuration = 30,  // params: TimeRecord*
  mcActionSetKeysEnabled = 32,      // params: Boolean
  mcActionGetKeysEnabled = 33,      // params: Boolean*
  mcActionSetPlaySelection = 34,    // params: Boolean
  mcActionGetPlaySelection = 35,    // params: Boolean*
  mcActionSetFlags = 38,            // params: long
  mcActionGetFlags = 39,            // params: long*
  mcActionSetPlayEveryFrame = 40,   // params: Boolean
  mcActionGetPlayEveryFrame = 41,   // params: Boolean*
  mcActionGetPlayRate = 42,         // params: Fixed*
  mcActionSuspend = 46,
  mcActionResume = 47,
  mcActionMovieEdited = 50,
  mcActionGetSelectionBegin = 53,     // params: TimeRecord*
  mcActionGetSelectionDuration = 54,  // params: TimeRecord*
  mcActionPrerollAndPlay = 55,      // params: Fixed rate
  mcActionGetCurrentTime = 60,      // params: TimeRecord*
};

// Controller flags (mcActionGetFlags / mcActionSetFlags).
enum : long {
  mcFlagSuppressMovieFrame = 1L << 0,
  mcFlagSuppressStepButtons = 1L << 1,
  mcFlagSuppressSpeakerButton = 1L << 2,
  mcFlagsUseWindowPalette = 1L << 3,
  mcFlagsDontInvalidate = 1L << 4,
  mcFlagsUseCustomButton = 1L << 5,
};

// NewMovieController flags.
enum : long {
  mcTopLeftMovie = 1L << 0,
  mcScaleMovieToFit = 1L << 1,
  mcWithBadge = 1L << 2,
  mcNotVisible = 1L << 3,
  mcWithFrame = 1L << 4,
};

// Answers true when it handled the action itself (the controller then does
// nothing more); it may change what params points to.
typedef Boolean (*MCActionFilterWithRefConUPP)(MovieController mc, int16_t action, void* params, long refCon);

MovieController NewMovieController(Movie theMovie, const Rect* movieRect, long someFlags);
void DisposeMovieController(MovieController mc);
Movie MCGetMovie(MovieController mc);
ComponentResult MCSetMovie(MovieController mc, Movie theMovie, CGrafPtr movieWindow, int16_t x, int16_t y);

// Runs an action (after the filter). Unknown actions answer
// qtActionNotHandledErr.
ComponentResult MCDoAction(MovieController mc, int16_t action, void* params);
ComponentResult MCSetActionFilterWithRefCon(MovieController mc, MCActionFilterWithRefConUPP filter, long refCon);
// Gives the filter mcActionIdle and the movie a MoviesTask slice.
ComponentResult MCIdle(MovieController mc);
// The movie's length, selection or tracks changed under the controller.
ComponentResult MCMovieChanged(MovieController mc, Movie m);
TimeValue MCGetCurrentTime(MovieController mc, TimeScale* scale);
ComponentResult MCActivate(MovieController mc, CGrafPtr w, Boolean activate);
ComponentResult MCSetVisible(MovieController mc, Boolean visible);
ComponentResult MCGetControllerBoundsRect(MovieController mc, Rect* bounds);
ComponentResult MCSetControllerBoundsRect(MovieController mc, const Rect* bounds);

// Editing: on the movie's selection; cut and copy answer the selection as a
// new movie the caller disposes of (null when it is empty) and keep no
// clipboard of their own. Each edit marks the movie changed and tells the
// filter mcActionMovieEdited.
Movie MCCut(MovieController mc);
Movie MCCopy(MovieController mc);
ComponentResult MCPaste(MovieController mc, Movie srcMovie);
ComponentResult MCClear(MovieController mc);
ComponentResult MCUndo(MovieController mc);
// Editing is allowed only when enabled (off for a new controller).
ComponentResult MCEnableEditing(MovieController mc, Boolean enabled);
Boolean MCIsEditingEnabled(MovieController mc);
