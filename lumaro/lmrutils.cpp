/*
 * Turns values such as genres, frame rates, fourccs and paths into text and back, and adds small
 * helpers for files, window placement and form layouts. The genre and rate conversions search
 * fixed tables, and a miss ends in a set default such as 29.97 instead of an error. Two rate
 * lookups stand side by side: one goes by the exact text, the other by a narrow window round a
 * number. The free-space query can be replaced at run time; once installed, it answers in place of
 * the disk. The file helpers ask the system and fall back to an empty string, false or 255 when it
 * gives no answer.
 */
#include "lmrutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QObject>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <cmath>
#include <cstring>

#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "lmrfilesafety.h"
#include "lmrpreferences.h"
#include "streamsdynlib.h"
#include "streamsfourcc.h"
#include "vyxdiskstatus.h"
#include "vyxtimecode.h"

namespace LMR {

const BrowserFileGenreEntry BrowserFileGenreTable[] = {
    {BrowserFileGenreVideo, "Video"}, {BrowserFileGenreAudioVideo, "Audio-Video"},
    {BrowserFileGenreAudio, "Audio"}, {BrowserFileGenreEdl, "EDL"},
    {BrowserFileGenreStill, "Still Image"}, {BrowserFileGenreUnknown, "Unknown"},
};
// Kept by hand: the genre loops run to this count, so it has to change with the rows. Too large a
// value would read past the table, too small a one would hide its last rows.
const int BrowserFileGenreTableSize = 6;

const BrowserColumnEntry BrowserColumnEntryTable[] = {
    {BrowserColumnName, QObject::tr("Name"), QObject::tr("name"), 191, true},
    {BrowserColumnId, QObject::tr("Id"), QObject::tr("id"), 63, false},
    {BrowserColumnType, QObject::tr("Type"), QObject::tr("type"), 63, false},
    {BrowserColumnFrameSize, QObject::tr("Frame Size"), QObject::tr("size"), 80, false},
    {BrowserColumnRate, QObject::tr("Rate"), QObject::tr("rate"), 43, false},
    {BrowserColumnDropFrame, QObject::tr("DF"), QObject::tr("drop_frame"), 43, false},
    {BrowserColumnTracks, QObject::tr("Tracks"), QObject::tr("tracks"), 53, true},
    {BrowserColumnTape, QObject::tr("Tape"), QObject::tr("tape"), 41, true},
    {BrowserColumnMediaIn, QObject::tr("Media In"), QObject::tr("media_in"), 83, true},
    {BrowserColumnMediaOut, QObject::tr("Media Out"), QObject::tr("media_out"), 83, true},
    {BrowserColumnMediaDuration, QObject::tr("Media Dur"), QObject::tr("media_duration"), 83, true},
    {BrowserColumnMarkIn, QObject::tr("Mark In"), QObject::tr("mark_in"), 83, false},
    {BrowserColumnMarkOut, QObject::tr("Mark Out"), QObject::tr("mark_out"), 83, false},
    {BrowserColumnMarkDuration, QObject::tr("Mark Dur"), QObject::tr("mark_duration"), 83, false},
    {BrowserColumnVideoFormat, QObject::tr("Video Fmt"), QObject::tr("video_format_name"), 90, false},
    {BrowserColumnAudioFormat, QObject::tr("Audio Fmt"), QObject::tr("audio_format_name"), 80, false},
    {BrowserColumnVideoFourcc, QObject::tr("Video"), QObject::tr("video_fourcc"), 46, false},
    {BrowserColumnAudioFourcc, QObject::tr("Audio"), QObject::tr("audio_fourcc"), 46, false},
    {BrowserColumnGenre, QObject::tr("Genre"), QObject::tr("genre"), 51, false},
    {BrowserColumnAuthor, QObject::tr("Author"), QObject::tr("meta_author"), 60, false},
    {BrowserColumnCopyright, QObject::tr("Copyright"), QObject::tr("meta_copyright"), 77, false},
    {BrowserColumnOnline, QObject::tr("Online"), QObject::tr("online"), 53, false},
    {BrowserColumnSequence, QObject::tr("Seq"), QObject::tr("sequence"), 53, false},
    {BrowserColumnStatus, QObject::tr("Status"), QObject::tr("status"), 60, false},
};
// Has to equal the number of rows above; nothing derives it from the table.
const int BrowserColumnEntryTableSize = 24;

QHash<QString, QString> termDB;
QMutex gPreferredToolkitMutex;

namespace {

struct RateText {
  Vyx_FrameRate rate;
  const char* text;
};
// Read in both directions, by rate and by text, so a rate and its text need to be unique here for
// a round trip to give back the same rate.
const RateText kRateTexts[] = {
    {Vyx_FrameRate1498, "14.98"},  {Vyx_FrameRate1500, "15.00"},   {Vyx_FrameRate2398, "23.98"},
    {Vyx_FrameRate2400, "24.00"},  {Vyx_FrameRate2500, "25.00"},   {Vyx_FrameRate2997, "29.97"},
    {Vyx_FrameRate3000, "30.00"},  {Vyx_FrameRate4795, "47.95"},   {Vyx_FrameRate4800, "48.00"},
    {Vyx_FrameRate5000, "50.00"},  {Vyx_FrameRate5994, "59.94"},   {Vyx_FrameRate6000, "60.00"},
    {Vyx_FrameRate10000, "100.00"}, {Vyx_FrameRate11988, "119.88"}, {Vyx_FrameRate12000, "120.00"},
};

// The ends are exclusive, and the rate is scale divided by duration: 30000 / 1001 is about 29.97.
struct RateWindow {
  double low, high;
  long long scale, duration;
};
// A window reaches 0.0001 to each side of a rate written with at most two decimals, so 29.97 falls
// between 29.9699 and 29.9701. No two windows overlap, so the order of the rows does not affect
// the result.
const RateWindow kRateWindows[] = {
    {119.9999, 120.0001, 120000, 1000}, {119.8799, 119.8801, 120000, 1001}, {59.9999, 60.0001, 60000, 1000},
    {59.9399, 59.9401, 60000, 1001},    {49.9999, 50.0001, 50000, 1000},    {47.9999, 48.0001, 48000, 1000},
    {47.9499, 47.9501, 48000, 1001},    {29.9999, 30.0001, 30000, 1000},    {29.9699, 29.9701, 30000, 1001},
    {24.9999, 25.0001, 25000, 1000},    {23.9999, 24.0001, 24000, 1000},    {23.9799, 23.9801, 24000, 1001},
    {18.9999, 19.0001, 19000, 1000},    {18.9799, 18.9801, 19000, 1001},    {17.9999, 18.0001, 18000, 1000},
    {17.9799, 17.9801, 18000, 1001},    {14.9999, 15.0001, 15000, 1000},    {14.9799, 14.9801, 15000, 1001},
};

// Base rates and their doubled rates.
const Vyx_FrameRate kDoubledRates[][2] = {
    {Vyx_FrameRate2500, Vyx_FrameRate5000}, {Vyx_FrameRate2997, Vyx_FrameRate5994},
    {Vyx_FrameRate3000, Vyx_FrameRate6000}, {Vyx_FrameRate2398, Vyx_FrameRate4795},
    {Vyx_FrameRate2400, Vyx_FrameRate4800},
};

}  // namespace

// The match is exact and case-sensitive: "Audio" is found, "audio" ends as unknown.
BrowserFileGenre genreForString(QString text) {
  for (int i = 0; i < BrowserFileGenreTableSize; ++i)
    if (text == QLatin1String(BrowserFileGenreTable[i].text)) return BrowserFileGenreTable[i].genre;
  return BrowserFileGenreUnknown;
}

QString stringForGenre(BrowserFileGenre genre) {
  for (int i = 0; i < BrowserFileGenreTableSize; ++i)
    if (BrowserFileGenreTable[i].genre == genre) return QString::fromLatin1(BrowserFileGenreTable[i].text);
  return QStringLiteral("Unknown");
}

QString stringForTimeBase(VyxTimeBase& timeBase) {
  Vyx_FrameRate rate = timeBase.GetVyxFrameRate();
  for (const RateText& r : kRateTexts)
    if (r.rate == rate) return QString::fromLatin1(r.text);
  // A rate without a row reads as 29.97, the same default that the way back from text uses.
  return QStringLiteral("29.97");
}

VyxTimeBase timeBaseForString(const QString& text, bool* dropFrame) {
  // Set before the search, because the loop returns from the middle. It depends on the text alone:
  // "25.00" clears the flag, "29.97" sets it, and so does a text that matches no row. Pass null
  // when the flag is not wanted.
  if (dropFrame != nullptr) *dropFrame = !text.contains(QLatin1String(".00"));
  for (const RateText& r : kRateTexts)
    if (text == QLatin1String(r.text)) return VyxTimeBase(r.rate);
  return VyxTimeBase(Vyx_FrameRate2997);
}

// Types 1 and 2 give "i"; any other value, an unknown one included, gives "p".
QString interlaceStringForType(StreamsInterlaceType type) {
  return (type == 1 || type == 2) ? QStringLiteral("i") : QStringLiteral("p");
}

QString capitalizeString(QString text) {
  if (text.isEmpty()) return text;
  // Only the first character changes, so "hD" becomes "HD". The replacement is a string and not a
  // character because an upper case can be longer than its letter.
  text.replace(0, 1, text.left(1).toUpper());
  return text;
}

QString capitalizeStringAllWords(QString text) {
  QString result;
  const QStringList pieces = text.split(QLatin1Char(' '));
  for (const QString& piece : pieces) {
    // The space depends on what has been collected so far, not on the piece. Leading spaces are
    // therefore dropped, while a double space between words survives as an empty piece: "  a  b"
    // becomes "A  B".
    if (!result.isEmpty()) result += QLatin1Char(' ');
    result += capitalizeString(piece);
  }
  return result;
}

// Semicolons take precedence: if there is one, dots are left alone, otherwise every dot is
// replaced. With ":" as the replacement, "01:00:00;02" becomes "01:00:00:02".
QString fixDropframeCharInTCString(QString timecode, QString replacement) {
  if (timecode.contains(QLatin1Char(';')))
    timecode.replace(QLatin1Char(';'), replacement);
  else
    timecode.replace(QLatin1Char('.'), replacement);
  return timecode;
}

// The first character lands in the highest byte: "v210" gives 0x76323130. Text shorter than four
// characters gives 0, characters after the fourth are ignored, and a character above 0xFF keeps
// only its low byte.
unsigned int qStringToFourcc(const QString& text) {
  if (text.size() < 4) return 0;
  unsigned int code = 0;
  for (int i = 0; i < 4; ++i) code = (code << 8) | (text.at(i).unicode() & 0xFFu);
  return code;
}

QString fourccToQString(unsigned int code) {
  QString text;
  if (code == 0) return text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = char((code >> shift) & 0xFFu);
    // A zero byte ends the text, so 0x61766300 gives "avc". Such a short text does not convert
    // back, since the reverse needs four characters.
    if (c == 0) break;
    text += QLatin1Char(c);
  }
  return text;
}

void fixPathForPlatform(QString& path, bool trailingSlash) {
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // An empty path stays empty; a slash added to it would turn "no path" into the root folder.
  if (trailingSlash && !path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
}

void fixSeparatorsInUrl(QString& url, bool trailingSlash) {
  url.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Unlike the path variant, an empty text does become "/" here.
  if (trailingSlash && !url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
}

void getResourceDirectory(QString& folder) {
  // The program's folder stands for the bundle; cut like a 4096-byte buffer.
  QByteArray bundle = QByteArray::fromStdString(StreamsProgramFolder());
  if (bundle.size() > 4095) bundle.truncate(4095);
  folder = QString::fromUtf8(bundle) + QStringLiteral("/Contents/Resources/");
}

// Built from the program's folder, not from the process's current directory, so a later change of
// directory does not affect it.
QString makeFileURLForCWD() {
  QString folder;
  getResourceDirectory(folder);
  QString url = QStringLiteral("file:///") + folder;
  fixSeparatorsInUrl(url, true);
  return url;
}

void streamsPathToQString(StreamsPath& path, QString& text) {
  text.clear();
  // The whole narrow text: multibyte characters make it longer than the
  // path's character count.
  text.append(QString::fromUtf8(path.QueryString()));
}

QString streamsPathToQString(StreamsPath& path) {
  QString text;
  streamsPathToQString(path, text);
  return text;
}

// UTF-8 is used here and in the reading direction, so both have to change together.
void qstringToStreamsPath(QString text, StreamsPath& path) { path.Set(text.toUtf8().constData()); }

StreamsPath qstringToStreamsPath(QString text) {
  StreamsPath path;
  qstringToStreamsPath(text, path);
  return path;
}

namespace {
FreeTotalSpaceQuery& FreeSpaceQuery() {
  // Created at the first call, so it is ready even if another static initialiser asks for it. It
  // starts out empty, which selects the disk measure.
  static FreeTotalSpaceQuery query;
  return query;
}
}  // namespace

// The disk branch reports gigabytes. An installed query's numbers are passed on unconverted, so it
// has to use the same unit if callers are to read both alike.
bool getFreeTotalSpace(const QString& path, double& freeSpace, double& totalSpace) {
  if (FreeSpaceQuery()) return FreeSpaceQuery()(path, freeSpace, totalSpace);
  return VyxDiskStatus::GetFreeAndTotalSpace(path.toLocal8Bit().constData(), freeSpace, totalSpace,
                                             VyxDiskStatusUnitGigabytes);
}

// Passing an empty query brings the disk measure back.
void setFreeTotalSpaceQuery(FreeTotalSpaceQuery query) { FreeSpaceQuery() = std::move(query); }

QString gigabytesText(double gigabytes) {
  // Counts 1000 MB to the gigabyte: 0.5 gives "500 MB", 12.34 gives "12.3 GB".
  if (gigabytes < 1.0) return QStringLiteral("%1 MB").arg(qRound64(gigabytes * 1000.0));
  return QStringLiteral("%1 GB").arg(gigabytes, 0, 'f', 1);
}

// The limit counts bytes, not characters, so a name has to be measured in its encoded form. An
// error, a file system without a limit and a value of 65536 or more all give 255.
int fileNameLimit(const QString& folder) {
  errno = 0;
  const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
  return limit > 0 && limit < 65536 ? int(limit) : 255;
}

// Looks through this process's own open descriptors, so a file that only another process holds
// open is not found. No match gives an empty string.
QString pathOfOpenFile(unsigned long long device, unsigned long long inode) {
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return QString();
  QString found;
  while (dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    // Listing the folder opens a descriptor of its own, which appears in the list.
    if (fd == ::dirfd(fds)) continue;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Both numbers are needed: an inode number is unique only within its device.
    if ((unsigned long long)st.st_dev != device || (unsigned long long)st.st_ino != inode) continue;
    // A file deleted since keeps no name: its link count is 0.
    if (st.st_nlink == 0) break;
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    // The length is passed along because readlink writes no terminating zero.
    found = QFile::decodeName(QByteArray(target, int(length)));
    // Leaves the loop instead of the function, so that the directory is still closed.
    break;
  }
  ::closedir(fds);
  return found;
}

// The extension is a dot followed by no digit up to the end of the name. "shot.dpx" becomes
// "shot00000000.dpx", while "clip.mp4" has a digit there and comes back unchanged.
QString addFileNameSequenceNumber(QString name) {
  static const QRegularExpression extension(QStringLiteral("\\.[\\D]+$"));
  QRegularExpressionMatch match = extension.match(name);
  if (match.hasMatch()) name.insert(match.capturedStart(), QStringLiteral("00000000"));
  return name;
}

// Takes away the whole run of digits before the extension, however long, including digits that
// belonged to the name: "shot7.dpx" numbered as "shot700000000.dpx" comes back as "shot.dpx".
QString removeFileNameSequenceNumber(QString name) {
  static const QRegularExpression number(QStringLiteral("(\\d*)(?=\\.[\\D]+$)"));
  return name.remove(number);
}

// Goes by the ending alone, in lower case, and never looks at the disk.
bool isSequenceFileName(const QString& name) {
  static const QRegularExpression sequence(QStringLiteral("(\\.dpx+$)|(\\.bmp+$)|(\\.tga+$)|(\\.png+$)"));
  return sequence.match(name).hasMatch();
}

bool isSpecialFile(const QString& path) {
  struct stat st;
  // stat follows links, so a link to a device or pipe counts as special. A path that is missing or
  // cannot be examined is reported as not special.
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

VyxTimeBase timebaseForRate(double rate) {
  for (const RateWindow& w : kRateWindows)
    if (rate > w.low && rate < w.high) return VyxTimeBase(w.scale, w.duration);
  return VyxTimeBase(30000, 1001);
}

int frameForTimecode(QString timecode, double rate) {
  VyxTimeBase timeBase = timebaseForRate(rate);
  QByteArray text = timecode.toUtf8();
  // Drop frame is taken from how the timecode is written, not from the rate.
  bool dropFrame = VyxTimeCode::QueryIsDropFrame(text.constData());
  VyxTimeCode code(text.constData(), timeBase, dropFrame, true);
  return int(code.QueryFrame());
}

long long adjustFrameToDeckTime(VyxTimeBase& from, VyxTimeBase& to, long long frame) {
  Vyx_FrameRate a = from.GetVyxFrameRate();
  Vyx_FrameRate b = to.GetVyxFrameRate();
  for (const auto& pair : kDoubledRates)
    if (a == pair[0] && b == pair[1]) return frame / 2;
  return frame;
}

ViewerTimecodeSource timeSourceForMode(ViewerMode mode, bool deckControlled) {
  switch (mode) {
    case ViewerModeCapture: {
      // The preference works in the negative here: while it is set, a capture shows the media's
      // timecode even with the deck under control.
      bool fromDeck = !LmrPreferences::deckTimecodeSource();
      return (deckControlled && fromDeck) ? ViewerTimecodeSourceDeck : ViewerTimecodeSourceMedia;
    }
    case ViewerModeEditToTape:
      // There is no fallback to the media here: without deck control, an edit to tape has no
      // timecode source.
      return deckControlled ? ViewerTimecodeSourceDeck : ViewerTimecodeSourceNone;
    default:
      return ViewerTimecodeSourceMedia;
  }
}

// The rectangle has to be in the coordinates that move() uses: the parent's for a child, the
// screen's for a window. QRect rounds its centre down, so a width of 1920 from 0 has its centre at
// 959 and a widget 400 wide goes to 759.
void centerWidgetInRect(QRect rect, QWidget* widget) {
  if (widget == nullptr) return;
  QPoint centre = rect.center();
  widget->move(centre.x() - widget->width() / 2, centre.y() - widget->height() / 2);
}

void centerWidgetInRectIfOutside(QRect rect, QWidget* widget) {
  if (widget == nullptr) return;
  // Only the top left corner is tested. A widget that starts inside and runs over the right or
  // lower edge stays where it is.
  if (!rect.contains(widget->pos())) centerWidgetInRect(rect, widget);
}

void centerWindowOntoMainScreen(QWidget* widget) {
  if (widget == nullptr) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) centerWidgetInRect(screen->availableGeometry(), widget);
}

// Measured against the primary screen alone, so a window whose corner lies on a second screen is
// brought back as well.
void forceWindowOntoMainScreenIfOff(QWidget* widget) {
  if (widget == nullptr) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) centerWidgetInRectIfOutside(screen->availableGeometry(), widget);
}

void setVisibilityOfFirstNRowsOfFormWidgets(QFormLayout* layout, bool visible, int rows) {
  if (layout == nullptr) return;
  int count = layout->rowCount();
  // A negative count stands for all rows, which the variant without a count relies on; too large a
  // count is cut to the rows there are.
  if (rows < 0 || rows > count) rows = count;
  for (int row = 0; row < rows; ++row) {
    for (QFormLayout::ItemRole role : {QFormLayout::LabelRole, QFormLayout::FieldRole}) {
      QLayoutItem* item = layout->itemAt(row, role);
      // A cell can be empty or hold a nested layout instead of a widget; both are passed over, and
      // a nested layout's widgets keep their visibility.
      if (item != nullptr && item->widget() != nullptr) item->widget()->setVisible(visible);
    }
  }
}

void setVisibilityOfFormWidgets(QFormLayout* layout, bool visible) {
  setVisibilityOfFirstNRowsOfFormWidgets(layout, visible, -1);
}

void makeFrameIntoStaticLine(QFrame* frame, QColor color, Qt::Orientation orientation) {
  if (frame == nullptr) return;
  frame->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  // A frame line is drawn in the foreground colour, so the style sheet's "color" is what tints it.
  frame->setStyleSheet(QStringLiteral("color: rgba(%1,%2,%3,%4);")
                           .arg(color.red())
                           .arg(color.green())
                           .arg(color.blue())
                           .arg(color.alpha()));
  frame->setLineWidth(1);
}

QString setIncompleteMovieAside(const QString& path) {
  const QFileInfo info(path);
  // isFile() follows links, hence the separate test: a link is refused even when its target is a
  // regular file.
  if (path.isEmpty() || info.isSymLink() || !info.isFile()) return QString();
  const QString stem = info.dir().filePath(info.completeBaseName() + QObject::tr(" incomplete"));
  const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
  return setFileAside(path, [&](int n) {
    // For "shot.mov", n = 0 gives "shot incomplete.mov" and n = 1 gives "shot incomplete 2.mov".
    // Only the last suffix is split off, so "a.b.mov" keeps "a.b" in its stem.
    return n == 0 ? stem + suffix : QStringLiteral("%1 %2%3").arg(stem).arg(n + 1).arg(suffix);
  });
}

// The std:: prefix matters in these three wrappers: without it, the name would resolve to the
// wrapper itself and recurse without end.
char* strcpy(char* destination, const char* source) { return std::strcpy(destination, source); }
// As with the standard function, a source of count or more characters leaves the destination
// without a terminating zero.
char* strncpy(char* destination, const char* source, size_t count) {
  return std::strncpy(destination, source, count);
}
// The count limits the characters appended, not the buffer: the destination needs room for its
// present text, count more characters and the terminating zero.
char* strncat(char* destination, const char* source, size_t count) {
  return std::strncat(destination, source, count);
}

}  // namespace LMR
