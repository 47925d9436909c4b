/*
 * Drives a movie from a Qt timer, giving time on each tick to the controller or, without one, to
 * the movie. setMovie installs a callback that carries the pump's address as refCon. When drawing
 * completes, it runs the function from setFrameDrawn.
 */
#include "vyxmoviepump.h"

VyxMoviePump::VyxMoviePump(QObject* parent) : QObject(parent) {
  m_timer.setTimerType(Qt::PreciseTimer);
  connect(&m_timer, &QTimer::timeout, this, &VyxMoviePump::tick);
}

VyxMoviePump::~VyxMoviePump() { setMovie(nullptr); }

void VyxMoviePump::setMovie(Movie movie, MovieController controller) {
  // The old movie must still exist here, because its callback is removed before the pointer
  // changes.
  if (m_movie) SetMovieDrawingCompleteProc(m_movie, movieDrawingCallWhenChanged, nullptr, 0);
  m_movie = movie;
  m_controller = controller;
  if (m_movie)
    SetMovieDrawingCompleteProc(m_movie, movieDrawingCallWhenChanged, &VyxMoviePump::DrawingComplete,
                                reinterpret_cast<long>(this));
}

void VyxMoviePump::setFrameDrawn(std::function<void()> frameDrawn) { m_frameDrawn = std::move(frameDrawn); }

void VyxMoviePump::start(int periodMs) { m_timer.start(periodMs > 0 ? periodMs : 10); }

void VyxMoviePump::stop() { m_timer.stop(); }

void VyxMoviePump::tick() {
  if (m_controller) MCIdle(m_controller);
  else if (m_movie) MoviesTask(m_movie, 0);
}

OSErr VyxMoviePump::DrawingComplete(Movie, long refCon) {
  auto* pump = reinterpret_cast<VyxMoviePump*>(refCon);
  if (pump && pump->m_frameDrawn) pump->m_frameDrawn();
  return noErr;
}
