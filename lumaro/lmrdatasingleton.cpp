/*
 * Keeps one shared set of image tools and two in-memory caches, and uses them to turn media frames
 * into pictures and text. The first call to instance() registers the Streams modules and opens the
 * converter, codec pack, scaler and pattern generator, which live in static pointers; static
 * methods that need them call instance() first. A frame read from a path is converted directly,
 * decoded first, or replaced by black, and can then be scaled into a box, wrapped as a QImage or
 * rendered as characters. Cached thumbnails and texts have a mutex each, while the scaler and the
 * generator keep settings between calls and so are locked from setting to use.
 */
#include "lmrdatasingleton.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

#include <vector>

#include "lmrmodulesettings.h"
#include "streamsclip.h"
#include "streamscodec.h"
#include "streamsdatacodec.h"
#include "streamsdatamedia.h"
#include "streamsdatamediafeatures.h"
#include "streamsdatapattern.h"
#include "streamsdatavideoimage.h"
#include "streamsedl.h"
#include "streamsfile.h"
#include "streamsfourcc.h"
#include "streamsimage.h"
#include "streamsimagepattern.h"
#include "streamsimagescale.h"
#include "streamsio.h"
#include "streamsiozkrserial.h"
#include "streamspack.h"
#include "streamsprotocolquenbar.h"
#include "streamsprotocolsony.h"
#include "streamsregistry.h"

namespace LMR {
// The initializer of a function-local static runs once, even when several threads arrive together,
// so repeated calls register nothing twice.
void registerStreamsModules() {
  static const bool done = [] {
    StreamsFileRegisterModules();
    StreamsCodecRegisterModules();
    StreamsIoRegisterModules();
    StreamsIoSerialRegisterModules();
    StreamsEdlRegisterModules();
    StreamsRegisterModule("StreamsProtocolQuenbar", []() -> StreamsLib* { return new StreamsProtocolQuenbar; });
    StreamsRegisterModule("StreamsProtocolQuenbar2", []() -> StreamsLib* { return new StreamsProtocolQuenbar2; });
    StreamsRegisterModule("StreamsProtocolSony", []() -> StreamsLib* { return new StreamsProtocolSony; });
    return true;
  }();
  (void)done;
}
}  // namespace LMR

namespace {

// Guards the creation of the single instance in instance().
QMutex LmrDataSingletonLoadingMutex;
// A call's scaler settings and its scaling are one step, as are the pattern
// generator's settings and its drawing.
QMutex gScaleMutex;
QMutex gPatternMutex;

const uint32_t kBGRA = StreamsFourccCode('B', 'G', 'R', 'A');

}  // namespace

LmrDataSingleton* LmrDataSingleton::m_instance = nullptr;
StreamsImageConv* LmrDataSingleton::m_streamsImageConv = nullptr;
StreamsPack* LmrDataSingleton::m_streamsPack = nullptr;
StreamsImageScale* LmrDataSingleton::m_streamsImageScale = nullptr;
StreamsImagePattern* LmrDataSingleton::m_streamsImagePattern = nullptr;
StreamsDataScale* LmrDataSingleton::m_streamsDataScale = nullptr;
bool LmrDataSingleton::m_capturing = false;
bool LmrDataSingleton::m_batchCapturing = false;
const QString LmrDataSingleton::emptyThumbnailKey = QStringLiteral("_empty_thumbnail_");
const int LmrDataSingleton::thumbnailHeight = 64;

// The lock is held while the constructor runs and QMutex is not recursive by default, so nothing
// reached from the constructor may call instance(): it would deadlock.
LmrDataSingleton* LmrDataSingleton::instance() {
  QMutexLocker locker(&LmrDataSingletonLoadingMutex);
  if (m_instance == nullptr) m_instance = new LmrDataSingleton;
  return m_instance;
}

LmrDataSingleton::LmrDataSingleton()
    : m_imageCache(100), m_dateCache(100), m_textCache(100), m_emptyThumbnail(nullptr) {
  // Registration comes before the tools are created and opened, so the modules are already known
  // by then.
  LMR::registerStreamsModules();
  m_streamsImageConv = new StreamsImageConv;
  m_streamsPack = new StreamsPack;
  m_streamsImageScale = new StreamsImageScale;
  m_streamsImagePattern = new StreamsImagePattern;
  m_streamsDataScale = new StreamsDataScale;
  m_streamsPack->Open();
  m_streamsImageConv->Open();
  m_streamsImageScale->Open();
  m_streamsImagePattern->Open();
  // Starts from the scaler's own settings and changes just the by-field flag. The record is kept
  // because getAsciiFromStreamsDataVideoImage puts it back before it scales.
  m_streamsImageScale->Query(*m_streamsDataScale);
  m_streamsDataScale->SetType(StreamsDataScale::kByField, 1LL);
  m_streamsImageScale->Set(*m_streamsDataScale);
  // Images are charged by pixel count in setImage, so the limit of 100 given in the initializer
  // list is replaced by 14,515,200 pixels: seven 1920x1080 frames, or about 2,000 thumbnails of
  // 113x64. The date and text caches charge 1 per entry and keep the limit of 100.
  m_imageCache.setMaxCost(1920 * 1080 * 7);
  // Integer division gives a width of 113 for a height of 64.
  m_emptyThumbnail = new QImage(1920 * thumbnailHeight / 1080, thumbnailHeight, QImage::Format_RGB32);
  m_emptyThumbnail->fill(qRgba(0, 0, 0, 255));
}

LmrDataSingleton::~LmrDataSingleton() {
  // The log connections made by connectToLog are dropped while the tools still exist; closing and
  // deleting follow.
  m_streamsImageScale->Disconnect(0);
  m_streamsImageConv->Disconnect(0);
  m_streamsPack->Disconnect(0);
  m_streamsImagePattern->Close();
  m_streamsImageScale->Close();
  m_streamsImageConv->Close();
  m_streamsPack->Close();
  delete m_streamsImagePattern;
  delete m_streamsImageScale;
  delete m_streamsImageConv;
  delete m_streamsPack;
  delete m_streamsDataScale;
  m_streamsImagePattern = nullptr;
  m_streamsImageScale = nullptr;
  m_streamsImageConv = nullptr;
  m_streamsPack = nullptr;
  m_streamsDataScale = nullptr;
  m_imageCache.clear();
  m_dateCache.clear();
  m_textCache.clear();
  delete m_emptyThumbnail;
}

void LmrDataSingleton::connectToLog(StreamsLib* log) {
  // Called even for a null log, and needed before the static tool pointers are used, since they
  // are null until the instance exists.
  instance();
  if (log == nullptr) return;
  m_streamsImageScale->Connect(*log, 0);
  m_streamsImageConv->Connect(*log, 0);
  m_streamsPack->Connect(*log, 0);
}

// The pack stays owned by the singleton, whose destructor deletes it; callers must not delete it
// or keep the pointer beyond that.
StreamsPack* LmrDataSingleton::getPointerToPack() {
  instance();
  return m_streamsPack;
}

unsigned int LmrDataSingleton::getPackCodecCaps(StreamsDataCodecFeatures& features) {
  return getPointerToPack()->Query(features);
}

unsigned int LmrDataSingleton::writeToPack(StreamsData& data) { return getPointerToPack()->Write(data); }
unsigned int LmrDataSingleton::setToPack(StreamsData& data) { return getPointerToPack()->Set(data); }

// On a miss the result is false but out still holds the empty thumbnail, so a caller can draw it
// while the real one is made. Without an application object out is left as it was, except for the
// empty key, which is answered first.
bool LmrDataSingleton::image(QString key, QImage& out) {
  QMutexLocker locker(&m_imageMutex);
  if (key == emptyThumbnailKey) {
    out = *m_emptyThumbnail;
    return true;
  }
  if (QCoreApplication::instance() == nullptr) return false;
  if (find(key, out)) return true;
  out = *m_emptyThumbnail;
  return false;
}

// Expects the caller to hold m_imageMutex, as image() does.
bool LmrDataSingleton::find(QString key, QImage& out) {
  QImage* stored = m_imageCache.object(key);
  if (stored == nullptr) return false;
  QDateTime* date = m_dateCache.object(key);
  // The key doubles as a file path. A file replaced under the same name has a new birth time,
  // which turns the stored image into a miss. An image without a date entry is accepted unchecked.
  if (date != nullptr && QFileInfo(key).birthTime() != *date) return false;
  // The cache owns the stored image and may delete it at a later insert, so the caller gets a deep
  // copy.
  out = stored->copy();
  return true;
}

bool LmrDataSingleton::setImage(QString key, QImage image) {
  QMutexLocker locker(&m_imageMutex);
  if (QCoreApplication::instance() == nullptr) return false;
  // QCache takes ownership of the new image, and deletes it at once and returns false if its cost
  // alone exceeds the limit. A 3840x2160 image (8,294,400) fits; a 7680x4320 one (33,177,600) does
  // not. The deep copy detaches the entry from any pixel buffer the caller's image merely wraps.
  bool stored = m_imageCache.insert(key, new QImage(image.copy()), image.width() * image.height());
  m_dateCache.insert(key, new QDateTime(QFileInfo(key).birthTime()), 1);
  return stored;
}

// Unlike image(), a miss leaves text unchanged.
bool LmrDataSingleton::ascii(QString key, QString& text) {
  QMutexLocker locker(&m_textMutex);
  if (QCoreApplication::instance() == nullptr) return false;
  QString* stored = m_textCache.object(key);
  if (stored == nullptr) return false;
  text = *stored;
  return true;
}

bool LmrDataSingleton::setAscii(QString key, QString text) {
  QMutexLocker locker(&m_textMutex);
  if (QCoreApplication::instance() == nullptr) return false;
  return m_textCache.insert(key, new QString(text), 1);
}

// The three trailing pointers are optional outputs. If the clip fails to open, its error is
// returned and no output is written. A frame that no codec can decode still yields 0 once the
// black substitute has been converted, so 0 does not prove that the picture came from the media.
unsigned int LmrDataSingleton::getFrameFromMediaAtPath(StreamsPath path, StreamsDataVideoImage& image,
                                                       long long& frameCount, unsigned long long& genre, int frame,
                                                       StreamsDataMedia* media, StreamsDataFile* file,
                                                       StreamsDataMediaFeatures* features) {
  instance();
  StreamsDataFile fileRecord;
  fileRecord.SetType(StreamsDataFile::kPath, path);
  fileRecord.SetType(StreamsDataFile::kRead, 1LL);
  StreamsClip clip;
  StreamsDataMedia mediaRecord;
  clip.Set(fileRecord);
  // Has to precede Open() for the preference to affect how the clip is opened.
  LMR::setPreferredToolkitsOnClip(&clip);
  StreamsErr result = clip.Open();
  if (result != 0) {
    clip.Close();
    return result;
  }
  genre = clip.QueryGenre();
  clip.Query(mediaRecord);
  if (media != nullptr) media->Copy(mediaRecord, *media);
  clip.Query(fileRecord);
  if (file != nullptr) file->Copy(fileRecord, *file);
  if (features != nullptr) {
    StreamsDataMediaFeatures fresh;
    clip.Query(fresh);
    features->Copy(fresh, *features);
  }
  frameCount = mediaRecord.QueryInt64(StreamsDataMedia::kFrameCount);
  long long wanted = frame;
  // A frame past the end becomes the last one: with 100 frames, 250 reads 99. With a count of 0 it
  // becomes 0.
  if (wanted >= frameCount) wanted = frameCount - 1 < 0 ? 0 : frameCount - 1;

  StreamsDataVideoImage read;
  result = read.SetType(StreamsDataVideoImage::kFrameNumber, wanted);
  if (result == 0) {
    result = clip.Read(read);
    if (result != 0) {
      qDebug() << "LmrDataSingleton::getFrameFromMediaAtPath - failed Read";
    } else if (m_streamsImageConv->Do(read, image) != 0) {
      StreamsDataVideoImage decoded;
      if (m_streamsPack->Do(read, decoded) != 0) {
        qDebug() << "LmrDataSingleton::getFrameFromMediaAtPath - no codec found, using black";
        decoded.SetType(StreamsDataVideoImage::kImageRect, read.QueryRect(StreamsDataVideoImage::kImageRect));
        decoded.SetType(StreamsDataVideoImage::kFourcc, (long long)kBGRA);
        // Black at the frame's size: the generator takes the size from a
        // media description.
        StreamsRect rect = read.QueryRect(StreamsDataVideoImage::kImageRect);
        StreamsDataMedia size;
        size.SetType(StreamsDataMedia::kVideoFourcc, (long long)kBGRA);
        size.SetType(StreamsDataMedia::kWidth, (long long)rect.QueryWidth());
        size.SetType(StreamsDataMedia::kHeight, (long long)rect.QueryHeight());
        StreamsDataPattern pattern;
        pattern.SetType(StreamsDataPattern::kPatternNumber, 17LL);
        QMutexLocker locker(&gPatternMutex);
        m_streamsImagePattern->Set(size);
        m_streamsImagePattern->Set(pattern);
        m_streamsImagePattern->Read(decoded);
      }
      result = m_streamsImageConv->Do(decoded, image);
      if (result != 0) qDebug() << "LmrDataSingleton::getFrameFromMediaAtPath - failed to create black frame";
    }
  }
  clip.Close();
  return result;
}

// Fits the source into the box, centred and with its proportions kept; it shrinks but does not
// enlarge. The last parameter is ignored. Returns 11 if the source has no width or height.
unsigned int LmrDataSingleton::getScaledDataImage(StreamsDataVideoImage& source, StreamsDataVideoImage& destination,
                                                  int boxWidth, int boxHeight, StreamsDataScale*) {
  instance();
  StreamsDataScale scale;
  scale.SetType(StreamsDataScale::kKeepFieldOrder, 0LL);
  scale.SetType(StreamsDataScale::kKeepBottomUp, 1LL);
  scale.SetType(StreamsDataScale::kUseSourceRect, 0LL);
  scale.SetType(StreamsDataScale::kUseDestinationRect, 0LL);
  scale.SetType(StreamsDataScale::kByField, 1LL);
  scale.SetType(StreamsDataScale::kFlag8, 0LL);
  int width = source.QueryInt32(StreamsDataVideoImage::kWidth);
  int height = source.QueryInt32(StreamsDataVideoImage::kHeight);
  StreamsRect aspect = source.QueryRect(StreamsDataVideoImage::kAspectRect);
  int aw = aspect.QueryWidth(), ah = aspect.QueryHeight();
  // Widens or narrows to square pixels: 1440 with an aspect of 4 by 3 becomes 1920. An aspect with
  // either side equal to 1 leaves the width alone.
  if (aw != 1 && ah != 1 && ah > 0) width = int(float(width) * (float(aw) / float(ah)));
  if (width == 0 || height == 0) return 11;
  int w = width, h = height;
  if (width > boxWidth || height > boxHeight) {
    // Width is fitted first: 1920x1080 in a 640x480 box gives 640x360.
    w = boxWidth;
    h = int(float(boxWidth) * (float(height) / float(width)));
    // A tall source still overflows after that: 1080x1920 gives 640x1137, so height decides
    // instead and the result is 270x480.
    if (h > boxHeight) {
      h = boxHeight;
      w = int(float(boxHeight) * (float(width) / float(height)));
    }
  }
  // The spare space is halved for centring: 640x360 in 640x480 gives margins 0 and 60, hence the
  // rectangle 0, 60, 640, 420.
  int mx = boxWidth - w, my = boxHeight - h;
  if (mx != 0) mx /= 2;
  if (my != 0) my /= 2;
  scale.SetType(StreamsDataScale::kUseDestinationRect, 1LL);
  scale.SetType(StreamsDataScale::kDestinationRect, StreamsRect(mx, my, mx + w, my + h));
  QMutexLocker locker(&gScaleMutex);
  m_streamsImageScale->Set(scale);
  destination.SetType(StreamsDataVideoImage::kWidth, (long long)boxWidth);
  destination.SetType(StreamsDataVideoImage::kHeight, (long long)boxHeight);
  return m_streamsImageScale->Do(source, destination);
}

// Accepts BGRA pixels only and returns 1 for any other format, a null address or an empty size.
// Without an application object it returns 0 and leaves out untouched.
unsigned int LmrDataSingleton::getImageFromStreamsDataVideoImage(StreamsDataVideoImage& source, QImage& out) {
  uint32_t fourcc = uint32_t(source.QueryInt64(StreamsDataVideoImage::kFourcc));
  int rowBytes = source.QueryInt32(StreamsDataVideoImage::kRowBytes);
  int width = source.QueryInt32(StreamsDataVideoImage::kWidth);
  int height = source.QueryInt32(StreamsDataVideoImage::kHeight);
  bool bottomUp = source.QueryInt64(StreamsDataVideoImage::kBottomUp) == 1;
  const uchar* pixels = static_cast<const uchar*>(source.QueryPointer(StreamsDataVideoImage::kPictureAddress));
  if (width == 0 || height == 0 || rowBytes == 0) return 1;
  if (fourcc != kBGRA || pixels == nullptr) return 1;
  // This QImage only borrows the source's pixels; the conversion below makes the copy that
  // outlives them. Format_ARGB32 matches B, G, R, A byte order on little-endian machines.
  QImage wrapped(pixels, width, height, rowBytes, QImage::Format_ARGB32);
  if (QCoreApplication::instance() != nullptr) {
    QImage rgb = wrapped.convertToFormat(QImage::Format_RGB32);
    // Bottom-up sources store the last row first, so they are flipped vertically.
    out = bottomUp ? rgb.mirrored(false, true) : rgb;
  }
  return 0;
}

// Shrinks the picture to an eighth each way, converts it to characters and joins the rows with
// newlines. For an empty source columns and rows become 0 and text is unchanged.
unsigned int LmrDataSingleton::getAsciiFromStreamsDataVideoImage(StreamsDataVideoImage& source, QString& text,
                                                                 int& columns, int& rows) {
  instance();
  int rowBytes = source.QueryInt32(StreamsDataVideoImage::kRowBytes);
  int width = source.QueryInt32(StreamsDataVideoImage::kWidth);
  int height = source.QueryInt32(StreamsDataVideoImage::kHeight);
  if (width == 0 || height == 0 || rowBytes == 0) {
    columns = rows = 0;
    return 1;
  }
  StreamsDataVideoImage small;
  // 1920x1080 asks for 240x135.
  small.SetType(StreamsDataVideoImage::kWidth, (long long)int(width / 8.0));
  small.SetType(StreamsDataVideoImage::kHeight, (long long)int(height / 8.0));
  small.SetType(StreamsDataVideoImage::kFourcc, source.QueryInt64(StreamsDataVideoImage::kFourcc));
  {
    QMutexLocker locker(&gScaleMutex);
    // getScaledDataImage leaves its centring rectangle in the shared scaler; without this reset it
    // would apply here too.
    m_streamsImageScale->Set(*m_streamsDataScale);
    m_streamsImageScale->Do(source, small);
  }
  StreamsDataVideoImage picture;
  picture.SetType(StreamsDataVideoImage::kFourcc, (long long)StreamsFourccCode('T', 'E', 'X', 'T'));
  m_streamsImageConv->Do(small, picture);
  const char* chars = static_cast<const char*>(picture.QueryPointer(StreamsDataVideoImage::kPictureAddress));
  int cols = picture.QueryInt32(StreamsDataVideoImage::kWidth);
  int lines = picture.QueryInt32(StreamsDataVideoImage::kHeight);
  int bytes = picture.QueryInt32(StreamsDataVideoImage::kRowBytes);
  std::vector<char> buffer;
  buffer.reserve(size_t(cols + 2) * size_t(lines > 0 ? lines : 0));
  for (int r = 0; r < lines && chars != nullptr; ++r) {
    // Rows lie bytes apart but only cols characters of each are text, so padding is skipped. With
    // the newline, row r starts at r * (columns + 1) in the result.
    buffer.insert(buffer.end(), chars + size_t(r) * size_t(bytes), chars + size_t(r) * size_t(bytes) + size_t(cols));
    buffer.push_back('\n');
  }
  text = QString::fromLatin1(buffer.data(), int(buffer.size()));
  columns = cols;
  rows = lines;
  return 0;
}
