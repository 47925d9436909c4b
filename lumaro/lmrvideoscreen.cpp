/*
 * Draws BGRA pictures in a widget, letterboxed to its size, and turns audio blocks into meter
 * levels. Write sorts incoming data by its id: a picture is copied into m_image, and a repaint
 * queued from there lets paintEvent draw that copy, while sound ends in a signal without touching
 * the canvas. m_imageLock covers the copied picture and m_windowLock the window description in
 * m_window. The display switch comes from the preferences in Open and can later be changed through
 * setCanvasDisplay or the context menu.
 */
#include "lmrvideoscreen.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QSettings>
#include <QTimer>

#include <cmath>
#include <cstring>

#include "lmrdatasingleton.h"
#include "lmrpreferences.h"
#include "lmrterminology.h"
#include "lmrutils.h"
#include "streamsaudioanalyze.h"
#include "streamsdataanalyze.h"
#include "streamsdatamedia.h"
#include "streamsfourcc.h"
#include "streamsimagepattern.h"
#include "vyxmenu.h"

namespace {

const long long kBGRA = StreamsFourccCode('B', 'G', 'R', 'A');
// BGRA black drawn by the pattern module.
const long long kBlackPattern = 17;

// The ranges are kept apart so that one integer tells a title, the display switch and a rate
// choice from each other.
enum MenuData { kTitle = 100, kDisplay = 1000, kRateFirst = 2000, kRateLast = 2003 };

bool HasPixels(StreamsData& image) { return image.QueryInt64(StreamsDataVideoImage::kPictureAddress) != 0 && image.QueryInt64(StreamsDataVideoImage::kBufferSize) != 0; }

}  // namespace

LmrVideoScreen::LmrVideoScreen()
    : QWidget(nullptr), m_windowLock("LmrVideoScreen window"), m_imageLock("LmrVideoScreen image"), m_display(true) {
  SetId("LmrVideoScreen");
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_meter.count = 0;
  m_pattern = new StreamsImagePattern;
  m_pattern->Open();
}

LmrVideoScreen::~LmrVideoScreen() {
  Close();
  delete m_pattern;
}

StreamsErr LmrVideoScreen::Open() {
  StreamsErr result = StreamsIo::Open();
  {
    VyxAutoLock lock(&m_windowLock);
    m_window.SetType(StreamsDataWindow::kFourcc, kBGRA);
  }
  // Read as a boolean: the preferences dialog stores true/false, which a
  // later process reads back as text.
  setCanvasDisplay(LmrPreferences::enableCanvasDisplay());
  return result;
}

StreamsErr LmrVideoScreen::Close() {
  StreamsIo::Close();
  return 0;
}

// Refreshes the stored description from the widget before handing it out, with left and top at 0
// and the widget's own pointer as the handle. Other data ids go to the base class.
StreamsErr LmrVideoScreen::Query(StreamsData& data) {
  if (!data.IsSameId("StreamsDataWindow")) return StreamsIo::Query(data);
  VyxAutoLock lock(&m_windowLock);
  m_window.SetType(StreamsDataWindow::kHandle, static_cast<long long>(reinterpret_cast<intptr_t>(this)));
  m_window.SetType(StreamsDataWindow::kWidth, width());
  m_window.SetType(StreamsDataWindow::kHeight, height());
  m_window.SetType(StreamsDataWindow::kLeft, 0LL);
  m_window.SetType(StreamsDataWindow::kTop, 0LL);
  data.Copy(m_window, data);
  return 0;
}

// Takes over the caller's description; the widget itself is not resized and m_display stays as it
// was.
StreamsErr LmrVideoScreen::Set(StreamsData& data) {
  if (!data.IsSameId("StreamsDataWindow")) return StreamsIo::Set(data);
  VyxAutoLock lock(&m_windowLock);
  m_window.Copy(data, m_window);
  return 0;
}

StreamsErr LmrVideoScreen::Read(StreamsData& data) { return StreamsIo::Read(data); }

StreamsErr LmrVideoScreen::Write(StreamsData& data) {
  if (data.IsSameId("StreamsDataBlip")) {
    writeAudio(data);
    return 0;
  }
  if (data.IsSameId("StreamsDataVideoImage")) {
    // A picture with pixels in another format is refused with 3 before anything is stored. One
    // without pixels passes whatever its code, since there is nothing to draw from it.
    if (data.QueryInt64(StreamsDataVideoImage::kFourcc) != kBGRA && HasPixels(data)) return 3;
    updateImage(data);
    return 0;
  }
  StreamsIo::Write(data);
  return 0;
}

// The analyzer lives for one block, so no level carries over to the next.
void LmrVideoScreen::writeAudio(StreamsData& block) {
  StreamsAudioAnalyze analyze;
  StreamsDataAnalyze levels;
  analyze.Open();
  analyze.Write(block);
  analyze.Query(levels);
  long long count = levels.QueryInt64(StreamsDataAnalyze::kLevelCount);
  // The count becomes both the loop bound and the index range of m_meter.level, so it is held to 0
  // to 16: 24 reported levels give 16. With 0 no signal is sent.
  if (count > 16) count = 16;
  if (count < 0) count = 0;
  m_meter.count = int32_t(count);
  for (int i = 0; i < m_meter.count; ++i) {
    float level = 0;
    levels.QueryType(StreamsDataAnalyze::kLevel, level, unsigned(i));
    m_meter.level[i] = level;
  }
  if (m_meter.count != 0) {
    emit updateVuMeters(m_meter);
    m_meter.count = 0;
  }
  analyze.Close();
}

void LmrVideoScreen::setCanvasDisplay(bool enable) {
  {
    VyxAutoLock lock(&m_windowLock);
    m_display = enable;
    m_window.SetType(StreamsDataWindow::kCanvas, enable ? 1LL : 0LL);
  }
  update();
}

// Blackens the canvas by sending a generated picture down the same path as a written one. Its size
// is the one last stored in m_window, not the widget's size at this moment.
void LmrVideoScreen::clear() {
  long long width = 0, height = 0;
  {
    VyxAutoLock lock(&m_windowLock);
    m_window.QueryType(StreamsDataWindow::kWidth, width);
    m_window.QueryType(StreamsDataWindow::kHeight, height);
  }
  StreamsDataVideoImage image;
  image.SetType(StreamsDataVideoImage::kWidth, width);
  image.SetType(StreamsDataVideoImage::kHeight, height);
  image.SetType(StreamsDataVideoImage::kFourcc, kBGRA);
  StreamsDataMedia size;
  size.SetType(StreamsDataMedia::kWidth, width);
  size.SetType(StreamsDataMedia::kHeight, height);
  StreamsDataPattern black;
  black.SetType(StreamsDataPattern::kPatternNumber, kBlackPattern);
  // Size and pattern number must be set before Read, which draws with them.
  m_pattern->Set(size);
  m_pattern->Set(black);
  m_pattern->Read(image);
  updateImage(image);
}

void LmrVideoScreen::updateImage(StreamsData& data) {
  if (!data.IsSameId("StreamsDataVideoImage")) return;
  // Read once, so that the copy and the repaint below follow the same decision even if the switch
  // changes in between.
  bool display = m_display;
  {
    VyxAutoLock lock(&m_imageLock);
    const long long pixels = data.QueryInt64(StreamsDataVideoImage::kPictureAddress);
    const long long width = data.QueryInt64(StreamsDataVideoImage::kWidth), height = data.QueryInt64(StreamsDataVideoImage::kHeight);
    const long long rowBytes = data.QueryInt64(StreamsDataVideoImage::kRowBytes);
    const long long fourcc = data.QueryInt64(StreamsDataVideoImage::kFourcc);
    const long long timecode = data.QueryInt64(StreamsDataVideoImage::kTimecode);
    const long long size = data.QueryInt64(StreamsDataVideoImage::kBufferSize);
    const long long dropFrame = data.QueryInt64(StreamsDataVideoImage::kDropFrame);
    VyxTimeBase timeBase;
    data.QueryType(StreamsDataVideoImage::kTimeBase, timeBase);

    // Negative row bytes end as a size of 0: nothing is copied, and paintEvent rejects such rows
    // too.
    long long bytes = height * rowBytes;
    if (bytes < 0) bytes = 0;
    bool sized = m_image.SetType(StreamsDataVideoImage::kBufferSize, bytes) == 0;
    if (display && pixels != 0 && sized) {
      // Never read past the end of the writer's buffer.
      long long copy = std::min(bytes, size);
      // Asked for only after the buffer size is set, so the address belongs to the buffer just
      // sized.
      void* target = reinterpret_cast<void*>(static_cast<intptr_t>(m_image.QueryInt64(StreamsDataVideoImage::kPictureAddress)));
      if (target != nullptr && copy > 0)
        std::memcpy(target, reinterpret_cast<const void*>(static_cast<intptr_t>(pixels)), size_t(copy));
    }
    m_image.SetType(StreamsDataVideoImage::kWidth, width);
    m_image.SetType(StreamsDataVideoImage::kHeight, height);
    m_image.SetType(StreamsDataVideoImage::kRowBytes, rowBytes);
    m_image.SetType(StreamsDataVideoImage::kFourcc, fourcc);
    m_image.SetType(StreamsDataVideoImage::kTimecode, timecode);
    m_image.SetType(StreamsDataVideoImage::kTimeBase, timeBase);
    m_image.SetType(StreamsDataVideoImage::kDropFrame, dropFrame);

    // Sent with the display off as well, so the timecode keeps following the pictures while the
    // canvas stands still. An image without pixels sends nothing.
    if (pixels != 0 && size != 0) {
      LmrEditInfo info(EditInfoSourceScreen, EditInfoChangedCurrent, m_image.QueryInt64(StreamsDataVideoImage::kTimecode), 0);
      info.setTimeBase(timeBase);
      info.setDropFrame(dropFrame != 0);
      emit setEditInfo(info);
    }
  }
  // Queued through the event loop instead of painted here, as paintEvent takes m_imageLock itself.
  if (display) QTimer::singleShot(0, this, &LmrVideoScreen::handleUpdateCanvas);
}

void LmrVideoScreen::handleUpdateCanvas() { repaint(); }

void LmrVideoScreen::updateEditInfo(LmrEditInfo) { qDebug("LmrVideoScreen::updateEditInfo"); }

void LmrVideoScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Held until painting ends, because the QImage below uses m_image's buffer directly instead of
  // copying it.
  VyxAutoLock lock(&m_imageLock);
  const long long pixels = m_image.QueryInt64(StreamsDataVideoImage::kPictureAddress);
  const long long size = m_image.QueryInt64(StreamsDataVideoImage::kBufferSize);
  long long w = m_image.QueryInt64(StreamsDataVideoImage::kWidth), h = m_image.QueryInt64(StreamsDataVideoImage::kHeight);
  long long rowBytes = m_image.QueryInt64(StreamsDataVideoImage::kRowBytes);
  // Pixels that do not fill the rows they claim are not drawn either.
  bool picture = pixels != 0 && size != 0 && w > 0 && h > 0 && rowBytes >= w * 4 && size >= h * rowBytes;
  if (!picture) {
    // Without a usable picture the area takes a 16:9 shape, which the capture outline then
    // follows.
    w = 1920;
    h = 1080;
    rowBytes = 7680;
  }
  const int W = width(), H = height();
  QRect area(0, 0, W, H);
  bool scale = false;
  // A picture wider in shape than the widget fills its width: 1920x1080 in 720x832 gives a height
  // of 405 at y 213. Otherwise it fills the height: 720x486 in 1920x1080 gives a width of 1600 at
  // x 160. The test on H avoids dividing by zero.
  if (H > 0 && double(w) / double(h) > double(W) / double(H)) {
    int fitted = int(std::trunc(double(h) * W / double(w)));
    area = QRect(0, (H - fitted) / 2, W, fitted);
    scale = W != w;
  } else {
    int fitted = int(std::trunc(double(w) * H / double(h)));
    area = QRect((W - fitted) / 2, 0, fitted, H);
    scale = H != h;
  }
  QRect drawn;
  if (m_display && picture) {
    // On a little-endian machine this format lies in memory as B, G, R, A, matching kBGRA.
    QImage image(reinterpret_cast<const uchar*>(static_cast<intptr_t>(pixels)), int(w), int(h), int(rowBytes),
                 QImage::Format_ARGB32_Premultiplied);
    if (scale) image = image.scaled(area.width(), area.height(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(area.topLeft(), image);
    // Taken from the scaled image, since keeping the aspect ratio can round it smaller than the
    // area; the loop below blackens the difference.
    drawn = QRect(area.topLeft(), image.size());
  } else {
    drawn = QRect(area.x(), area.y(), area.width() - 1, area.height() - 1);
    painter.fillRect(drawn, Qt::black);
  }
  // The widget paints opaquely: whatever the picture leaves uncovered is
  // black, or it would keep what was there before.
  for (const QRect& rest : QRegion(rect()).subtracted(QRegion(drawn))) painter.fillRect(rest, Qt::black);
  if (LmrDataSingleton::capturing()) {
    painter.setPen(QColor(Qt::red));
    // A one-pixel outline reaches one pixel past the given width and height, so subtracting 1
    // keeps it inside the area.
    painter.drawRect(area.x(), area.y(), area.width() - 1, area.height() - 1);
  }
}

void LmrVideoScreen::contextMenuEvent(QContextMenuEvent* event) {
  VyxMenu menu;
  int rate = LmrPreferences::capturePreviewRate();
  struct Entry {
    const char* text;
    int data;
    bool checked;
  };
  const Entry entries[] = {
      {"- Canvas Options -", kTitle, false},
      {"Enable Display", kDisplay, m_display},
      {"- Capture Update Rate -", kTitle, false},
      {"Full frame rate", kRateFirst, rate == 0},
      {"2 frames per sec", kRateFirst + 1, rate == 1},
      {"1 frame per sec", kRateFirst + 2, rate == 2},
      {"0 frames per sec", kRateFirst + 3, rate == 3},
  };
  for (const Entry& e : entries) {
    QAction* action = menu.addAction(QString::fromLatin1(e.text), e.data);
    if (e.data != kTitle) {
      action->setCheckable(true);
      action->setChecked(e.checked);
    }
  }
  for (int index : menu.indexesOfItemsMatchingData(kTitle)) menu.actionAt(index)->setEnabled(false);
  QAction* chosen = menu.exec(event->globalPos() - QPoint(10, 10));
  if (chosen == nullptr) return;
  int data = chosen->data().toInt();

  // Locked only after the menu has closed, so Query and Set are not held up while it is open.
  VyxAutoLock lock(&m_windowLock);
  QSettings settings;
  if (data == kDisplay) {
    // Flips the current state instead of reading the action's check mark, then repeats the steps
    // of setCanvasDisplay under the lock already held.
    bool enable = !m_display;
    m_display = enable;
    m_window.SetType(StreamsDataWindow::kCanvas, enable ? 1LL : 0LL);
    settings.setValue(LMR::termDB.value(QStringLiteral("prefs_viewer_draw_desktop")), enable ? 1 : 0);
    settings.sync();
    LmrPreferences::updateGuiFromPreference(LmrPrefrenceTypeDesktopDisplay);
    emit canvasDisplayChanged(enable);
    update();
  } else if (data >= kRateFirst && data <= kRateLast) {
    // The offset from kRateFirst is the stored preference code: 2002 gives 2, the entry "1 frame
    // per sec".
    int code = data - kRateFirst;
    settings.setValue(LMR::termDB.value(QStringLiteral("prefs_viewer_canvas_rate")), code);
    settings.sync();
    LmrPreferences::updateGuiFromPreference(LmrPrefrenceTypeCapturePreviewRate);
    emit canvasRateChanged(code);
    update();
  }
}
