// Lumaro's shared conversions and constants: bin file kinds and columns,
// frame-rate texts and time bases, timecode to frame, paths and URLs,
// image-sequence names, four-char codes as text, disk space, the timecode
// source of a viewer mode, window sizes and placement.
#pragma once

#include <functional>

#include <QColor>
#include <QHash>
#include <QMutex>
#include <QRect>
#include <QSize>
#include <QString>

#include "streamsdata.h"
#include "streamspath.h"
#include "vyxtimebase.h"
#include "vyxvideoformat.h"

class QFormLayout;
class QFrame;
class QWidget;

namespace LMR {

enum ViewerMode { ViewerModeCapture = 0, ViewerModePlayback = 1, ViewerModeEditToTape = 2, ViewerModeTransfer = 3 };

// The capture video code "No Video" (four spaces): the movie holds the sound
// alone.
constexpr unsigned int kNoVideoFcc = 0x20202020u;

enum ViewerDirection { ViewerDirectionBackward = 0, ViewerDirectionForward = 1 };

enum ViewerPlaySpeed {
  ViewerPlaySpeedReverse8x = -800,
  ViewerPlaySpeedReverse4x = -400,
  ViewerPlaySpeedReverse2x = -200,
  ViewerPlaySpeedReverse1x = -100,
  ViewerPlaySpeedStop = 0,
  ViewerPlaySpeed1x = 100,
  ViewerPlaySpeed2x = 200,
  ViewerPlaySpeed4x = 400,
  ViewerPlaySpeed8x = 800,
};

enum ViewerTimecodeSource {
  ViewerTimecodeSourceMedia = 0,
  ViewerTimecodeSourceDeck = 1,
  ViewerTimecodeSourceFrames = 2,
  ViewerTimecodeSourceNone = 3,
};

enum BrowserFileGenre {
  BrowserFileGenreVideo = 0,
  BrowserFileGenreAudioVideo = 1,
  BrowserFileGenreAudio = 2,
  BrowserFileGenreEdl = 3,
  BrowserFileGenreStill = 4,
  BrowserFileGenreUnknown = 5,
};

struct BrowserFileGenreEntry {
  BrowserFileGenre genre;
  const char* text;
};
extern const BrowserFileGenreEntry BrowserFileGenreTable[];
extern const int BrowserFileGenreTableSize;

enum BrowserColumns {
  BrowserColumnName = 0,
  BrowserColumnId,
  BrowserColumnType,
  BrowserColumnFrameSize,
  BrowserColumnRate,
  BrowserColumnDropFrame,
  BrowserColumnTracks,
  BrowserColumnTape,
  BrowserColumnMediaIn,
  BrowserColumnMediaOut,
  BrowserColumnMediaDuration,
  BrowserColumnMarkIn,
  BrowserColumnMarkOut,
  BrowserColumnMarkDuration,
  BrowserColumnVideoFormat,
  BrowserColumnAudioFormat,
  BrowserColumnVideoFourcc,
  BrowserColumnAudioFourcc,
  BrowserColumnGenre,
  BrowserColumnAuthor,
  BrowserColumnCopyright,
  BrowserColumnOnline,
  BrowserColumnSequence,
  BrowserColumnStatus,
};

struct BrowserColumnEntry {
  int column;
  QString title;
  QString key;
  int width;
  bool shown;
};
extern const BrowserColumnEntry BrowserColumnEntryTable[];
extern const int BrowserColumnEntryTableSize;

namespace Size {
constexpr QSize binDefault(308, 832);
constexpr QSize infoDefault(318, 832);
constexpr QSize loggerDefault(480, 200);
constexpr QSize viewerDefault(720, 832);
constexpr QSize workspaceDefault(1065, 833);
constexpr QSize preferenceDefault(500, 350);
constexpr QSize viewerMin(600, 600);
constexpr QSize preferenceMin(480, 330);
}  // namespace Size

// Terminology: key text to text, filled by the application at start.
extern QHash<QString, QString> termDB;
// Serialises the application of preferred toolkits to modules.
extern QMutex gPreferredToolkitMutex;

BrowserFileGenre genreForString(QString text);
QString stringForGenre(BrowserFileGenre genre);
QString stringForTimeBase(VyxTimeBase& timeBase);
VyxTimeBase timeBaseForString(const QString& text, bool* dropFrame);
QString interlaceStringForType(StreamsInterlaceType type);
QString capitalizeString(QString text);
QString capitalizeStringAllWords(QString text);
QString fixDropframeCharInTCString(QString timecode, QString replacement);
unsigned int qStringToFourcc(const QString& text);
QString fourccToQString(unsigned int code);

void fixPathForPlatform(QString& path, bool trailingSlash);
void fixSeparatorsInUrl(QString& url, bool trailingSlash);
void getResourceDirectory(QString& folder);
QString makeFileURLForCWD();
void streamsPathToQString(StreamsPath& path, QString& text);
QString streamsPathToQString(StreamsPath& path);
void qstringToStreamsPath(QString text, StreamsPath& path);
StreamsPath qstringToStreamsPath(QString text);
bool getFreeTotalSpace(const QString& path, double& freeSpace, double& totalSpace);
// Replaces the disk query behind getFreeTotalSpace (an empty one restores it).
using FreeTotalSpaceQuery = std::function<bool(const QString& path, double& freeSpace, double& totalSpace)>;
void setFreeTotalSpaceQuery(FreeTotalSpaceQuery query);
// Gigabytes as the capture set-up shows them ("0.4 GB", "59 MB" below one).
QString gigabytesText(double gigabytes);
// The longest file name, in bytes, that the folder takes (255 when it
// cannot say).
int fileNameLimit(const QString& folder);
// The file a descriptor of this process has open, found by its device and
// inode, under the name it has now; empty when none has it open or it has
// been deleted.
QString pathOfOpenFile(unsigned long long device, unsigned long long inode);

QString addFileNameSequenceNumber(QString name);
QString removeFileNameSequenceNumber(QString name);
bool isSequenceFileName(const QString& name);
// True when the path names something that is there but is neither a regular
// file nor a folder (a named pipe, a device, a socket): opening it for media
// could wait for good.
bool isSpecialFile(const QString& path);
// Renames a regular file that is not a link to "<name> incomplete.<ext>", or
// the next free "<name> incomplete N.<ext>", never over another file; the
// new path, or empty when it could not be renamed.
QString setIncompleteMovieAside(const QString& path);

VyxTimeBase timebaseForRate(double rate);
int frameForTimecode(QString timecode, double rate);
long long adjustFrameToDeckTime(VyxTimeBase& from, VyxTimeBase& to, long long frame);
ViewerTimecodeSource timeSourceForMode(ViewerMode mode, bool deckControlled);

void centerWidgetInRect(QRect rect, QWidget* widget);
void centerWidgetInRectIfOutside(QRect rect, QWidget* widget);
void centerWindowOntoMainScreen(QWidget* widget);
void forceWindowOntoMainScreenIfOff(QWidget* widget);
void setVisibilityOfFirstNRowsOfFormWidgets(QFormLayout* layout, bool visible, int rows);
void setVisibilityOfFormWidgets(QFormLayout* layout, bool visible);
void makeFrameIntoStaticLine(QFrame* frame, QColor color, Qt::Orientation orientation);

char* strcpy(char* destination, const char* source);
char* strncpy(char* destination, const char* source, size_t count);
char* strncat(char* destination, const char* source, size_t count);

}  // namespace LMR
