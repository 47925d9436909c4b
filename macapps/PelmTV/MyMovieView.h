// The player window's movie view: the movie's picture over a controller bar,
// a pair of marks that drive the movie's selection, editor-style keys (J, K
// and L shuttle, I and O marks, arrows, Home, End, space, Tab),
// frame-accurate positioning, trimming to the marks and repeating.
#pragma once

#include <QImage>
#include <QWidget>
#include <string>

#include "vyxmoviecontrollers.h"

class MyMovie;
class QSlider;
class QToolButton;
class VyxMoviePump;

// Who hears that a mark moved (the document).
class MyMovieViewOwner {
public:
  virtual ~MyMovieViewOwner() = default;
  virtual void changeMarkInOutHappened() = 0;
};

class MyMovieView : public QWidget {
  Q_OBJECT
public:
  // Function-key characters as the keyboard delivers them.
  enum : char32_t {
    kUpArrow = 0xF700,
    kDownArrow = 0xF701,
    kLeftArrow = 0xF702,
    kRightArrow = 0xF703,
    kHome = 0xF729,
    kEnd = 0xF72B,
  };
  static constexpr int kBarHeight = 28;
  static constexpr int kSideMargin = 8;

  explicit MyMovieView(QWidget* parent = nullptr);
  ~MyMovieView() override;

  void setPlayer(MyMovieViewOwner* player) { m_player = player; }
  void setMovie(MyMovie* movie);
  MyMovie* movie() const { return m_movie; }
  void setEditable(bool editable);
  MovieController movieController() const { return m_controller; }

  TimeValue markIn() const { return m_markIn; }
  TimeValue markOut() const { return m_markOut; }
  bool markSet() const { return m_markSet; }
  void setMarkIn(TimeValue t);
  void setMarkOut(TimeValue t);
  TimeValue movieDuration() const;
  TimeValue currentTime() const;

  void setMovieSelection();
  void synchronizeMovieSelection();
  void gotoTime(TimeValue t);
  void gotoFrameEdge();
  TimeValue quantizeTimeToFrameEdge(TimeValue t) const;
  void quantizeTimeRecordToFrameEdge(TimeRecord* record) const;
  void setMovieRate(float rate);
  float movieRate() const;
  OSErr makeRepeats(int count);
  void updateMovie();
  void doTrimToSelection();
  void doSelectNone();
  void jogToCurrentTime() { gotoTime(currentTime()); }

  bool playsSelectionOnly() const;
  void setPlaysSelectionOnly(bool on);
  void start();
  void stop();
  void gotoBeginning();
  void gotoEnd();
  void stepForward();
  void stepBack();

  // Edit commands on the marked range (or on nothing).
  void clear();
  void copy();
  void cut();
  void deleteSelection();
  void paste();
  void selectAll();

  // The keys of one key-down event, as characters (function keys as above).
  void keyDown(const std::u32string& characters);
  void keyUp(const std::u32string& characters);
  static std::u32string CharactersOf(const class QKeyEvent* event);

  // The view's picture area for a movie shown at its size ÷ divisor.
  static QSize contentSizeFor(QSize movie, double divisor);
  // The movie picture as drawn last.
  QImage picture() const;
  bool dragInProgress() const { return m_dragInProgress; }
  // The movie area the controller bar's slider represents.
  QSlider* positionSlider() const { return m_slider; }

signals:
  // Tab in the view: the next document's window comes to the front.
  void rotateWindows();

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  static Boolean MyMCActionFilterProc(MovieController mc, int16_t action, void* params, long refCon);
  void selectRange(TimeValue begin, TimeValue duration);
  void frameDrawn();
  void syncBar();
  void releaseMovie();

  MyMovieViewOwner* m_player = nullptr;
  TimeValue m_markIn = 0;
  TimeValue m_markOut = 0;
  bool m_markSet = false;
  bool m_bK_KeyDown = false;
  bool m_dragInProgress = false;
  bool gMCActionCallBack = false;

  MyMovie* m_movie = nullptr;
  MovieController m_controller = nullptr;
  GWorldPtr m_world = nullptr;
  VyxMoviePump* m_pump = nullptr;
  QToolButton* m_playButton = nullptr;
  QSlider* m_slider = nullptr;
  bool m_syncingBar = false;
};
