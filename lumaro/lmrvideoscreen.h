// The picture area of a viewer: a widget that paints the last picture the
// engines wrote, fitted with its aspect ratio kept, and the I/O endpoint the
// engines write it to. Audio blocks become levels for the meters.
#pragma once

#include <QWidget>

#include <atomic>

#include "lmraudiometer.h"
#include "lmreditinfo.h"
#include "streamsdatapattern.h"
#include "streamsdatavideoimage.h"
#include "streamsio.h"
#include "vyxlock.h"

class StreamsImagePattern;

class LmrVideoScreen : public QWidget, public StreamsIo {
  Q_OBJECT

public:
  LmrVideoScreen();
  ~LmrVideoScreen() override;

  using StreamsIo::Open;
  virtual StreamsErr Open() override;
  virtual StreamsErr Close() override;
  virtual StreamsErr Query(StreamsData& data) override;
  virtual StreamsErr Set(StreamsData& data) override;
  virtual StreamsErr Read(StreamsData& data) override;
  virtual StreamsErr Write(StreamsData& data) override;

  void setCanvasDisplay(bool enable);
  void clear();
  void updateImage(StreamsData& data);

signals:
  void setEditInfo(LmrEditInfo info);
  void updateVuMeters(AudioMeterData data);
  void canvasDisplayChanged(bool enable);
  void canvasRateChanged(int rate);

protected slots:
  void handleUpdateCanvas();
  void updateEditInfo(LmrEditInfo info);

protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void writeAudio(StreamsData& block);

  StreamsDataWindow m_window;
  VyxLock m_windowLock;
  VyxLock m_imageLock;
  StreamsImagePattern* m_pattern;
  StreamsDataVideoImage m_image;
  std::atomic<bool> m_display;
  AudioMeterData m_meter;
};
