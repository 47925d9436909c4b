// Lumaro's process-wide media helpers: the shared image converter, codec
// pack, scaler and pattern generator, the bin's thumbnail cache, frame grabs
// from media files, and the capture flags.
#pragma once

#include <QCache>
#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QString>

#include <cstdint>

#include "streamspath.h"

// Forward declarations are enough here because the class handles these types only through pointers
// and references; a source file that calls into one of them has to include its full header itself.
class StreamsData;
class StreamsDataCodecFeatures;
class StreamsDataFile;
class StreamsDataMedia;
class StreamsDataMediaFeatures;
class StreamsDataScale;
class StreamsDataVideoImage;
class StreamsImageConv;
class StreamsImagePattern;
class StreamsImageScale;
class StreamsLib;
class StreamsPack;

namespace LMR {
// Registers the file and codec classes the clips and the codec pack create.
void registerStreamsModules();
}

// The helpers and flags are static and need no object, while the thumbnail caches belong to the
// single object reached through instance(). The private constructor keeps others from creating a
// second one.
class LmrDataSingleton {
public:
  static LmrDataSingleton* instance();
  virtual ~LmrDataSingleton();

  static void connectToLog(StreamsLib* log);
  static StreamsPack* getPointerToPack();
  static unsigned int getPackCodecCaps(StreamsDataCodecFeatures& features);
  static unsigned int writeToPack(StreamsData& data);
  static unsigned int setToPack(StreamsData& data);

  // The two flags are independent of each other. LmrDeckStatus::doWork skips its status read while
  // either is on, but goes on reading the timecode.
  static void setCapturing(bool on) { m_capturing = on; }
  static bool capturing() { return m_capturing; }
  static void setBatchCapturing(bool on) { m_batchCapturing = on; }
  static bool batchCapturing() { return m_batchCapturing; }

  bool image(QString key, QImage& image);
  bool setImage(QString key, QImage image);
  bool find(QString key, QImage& image);
  bool ascii(QString key, QString& text);
  bool setAscii(QString key, QString text);

  static unsigned int getFrameFromMediaAtPath(StreamsPath path, StreamsDataVideoImage& image, long long& frameCount,
                                              unsigned long long& genre, int frame, StreamsDataMedia* media,
                                              StreamsDataFile* file, StreamsDataMediaFeatures* features);
  static unsigned int getScaledDataImage(StreamsDataVideoImage& source, StreamsDataVideoImage& destination, int width,
                                         int height, StreamsDataScale* unused);
  static unsigned int getImageFromStreamsDataVideoImage(StreamsDataVideoImage& source, QImage& image);
  static unsigned int getAsciiFromStreamsDataVideoImage(StreamsDataVideoImage& source, QString& text, int& columns,
                                                        int& rows);

  static const QString emptyThumbnailKey;
  // It has no initialiser here, so including files can't use it where a compile-time constant is
  // needed, such as an array bound.
  static const int thumbnailHeight;

private:
  LmrDataSingleton();

  static LmrDataSingleton* m_instance;
  static StreamsImageConv* m_streamsImageConv;
  static StreamsPack* m_streamsPack;
  static StreamsImageScale* m_streamsImageScale;
  static StreamsImagePattern* m_streamsImagePattern;
  static StreamsDataScale* m_streamsDataScale;
  static bool m_capturing;
  static bool m_batchCapturing;

  // QCache owns the objects put into it and may delete them on a later insert, so a pointer
  // obtained from it must not outlive the lock. That is why the lookups fill a caller's object
  // instead of returning a pointer.
  QCache<QString, QImage> m_imageCache;
  QCache<QString, QDateTime> m_dateCache;
  QCache<QString, QString> m_textCache;
  QImage* m_emptyThumbnail;
  // A QMutex is not recursive: a method that holds one of these must not call another that locks
  // the same one.
  QMutex m_imageMutex;
  QMutex m_textMutex;
};
