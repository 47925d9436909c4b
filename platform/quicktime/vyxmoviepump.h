// A QTimer that gives a movie (and its controller, when it has one) idle
// slices on the main thread, so that due frames are drawn into the movie's
// port, or the video output's world after SetMovieVideoOutput, and due sound
// goes to the sound outputs. The window shows the port when told a frame was
// drawn.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "vyxmoviecontrollers.h"

class VyxMoviePump : public QObject {
  Q_OBJECT
public:
  // A controller's MCIdle serves its movie; without one MoviesTask runs.
  explicit VyxMoviePump(QObject* parent = nullptr);
  ~VyxMoviePump() override;

  void setMovie(Movie movie, MovieController controller = nullptr);
  Movie movie() const { return m_movie; }
  // Called on the main thread after a frame was drawn into the movie's port.
  void setFrameDrawn(std::function<void()> frameDrawn);
  // Period in milliseconds (10 by default).
  void start(int periodMs = 10);
  void stop();
  bool isRunning() const { return m_timer.isActive(); }
  // One slice now, as the timer gives it.
  void tick();

private:
  static OSErr DrawingComplete(Movie movie, long refCon);

  QTimer m_timer;
  Movie m_movie = nullptr;
  MovieController m_controller = nullptr;
  std::function<void()> m_frameDrawn;
};
