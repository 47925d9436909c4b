// Selected clips as an FCPXML 1.0 event in the user's documents folder.
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include "lmrbinitem.h"
#include "lmrbinmodel.h"
#include "lmrbinview.h"
#include "lmrbinwindow.h"
#include "lmrfilesafety.h"
#include "lmrmodulesettings.h"
#include "lmrutils.h"
#include "streamsdatamedia.h"
#include "vyxtimecode.h"

namespace {

// One known pairing of frame size and rate. The first two texts are searched for inside the column
// texts; the last two are the format names for interlaced and progressive pictures.
struct FormatRow {
  const char* size;
  const char* rate;
  const char* interlaced;
  const char* progressive;
};

// The first size that the size text holds chooses its rows.
const FormatRow kFormats[] = {
    {"1920x1080", "29.97", "FFVideoFormat1080i5994", "FFVideoFormat1080p2997"},
    {"1920x1080", "25.00", "FFVideoFormat1080i50", "FFVideoFormat1080p25"},
    {"1920x1080", "23.98", "FFVideoFormat1080p2398", "FFVideoFormat1080p2398"},
    {"1920x1080", "24.00", "FFVideoFormat1080p24", "FFVideoFormat1080p24"},
    {"1920x1080", "50.00", "FFVideoFormat1080p50", "FFVideoFormat1080p50"},
    {"1920x1080", "59.94", "FFVideoFormat1080p5994", "FFVideoFormat1080p5994"},
    {"1920x1080", "60.00", "FFVideoFormat1080p60", "FFVideoFormat1080p60"},
    {"720x486", "29.97", "FFVideoFormat720x486i5994", "FFVideoFormat720x486p2997"},
    {"720x576", "25.00", "FFVideoFormat720x576i50", "FFVideoFormat720x576p25"},
    {"1280x720", "50.00", "FFVideoFormat720p50", "FFVideoFormat720p50"},
    {"1280x720", "59.94", "FFVideoFormat720p5994", "FFVideoFormat720p5994"},
    {"1280x720", "60.00", "FFVideoFormat720p60", "FFVideoFormat720p60"},
};
// These sizes have no interlaced names, so the format name is put together from the size and the
// second text of the matching rate pair: 3840x2160 at 23.98 gives FFVideoFormat3840x2160p2398.
const char* const kLargeSizes[] = {"2048x1080", "3840x2160", "4096x2160"};
const char* const kLargeRates[][2] = {{"29.97", "2997"}, {"25.00", "25"},   {"23.98", "2398"}, {"24.00", "24"},
                                      {"50.00", "50"},   {"59.94", "5994"}, {"60.00", "60"}};

// The ampersand has to be replaced first. Done later, it would escape the entities the other lines
// put in, and "<" would end as "&amp;lt;".
QString xmlText(QString text) {
  text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
  return text;
}

QString assetPath(QString path) {
  // The percent sign stands first because every other replacement adds one: "a b%" becomes
  // "a%20b%25", while a later percent step would turn the new "%20" into "%2520".
  static const char* const kEscapes[][2] = {
      {"%", "%25"}, {" ", "%20"}, {"&", "%26"}, {"#", "%23"}, {"$", "%24"}, {"~", "%7E"}, {"{", "%7B"}, {"}", "%7D"},
      {"?", "%3F"}, {"]", "%5D"}, {"[", "%5B"}, {"=", "%3D"}, {"\"", "%22"}, {"<", "%3C"}, {">", "%3E"}};
  for (const auto& escape : kEscapes) path.replace(QLatin1String(escape[0]), QLatin1String(escape[1]));
  return path;
}

uint32_t frameOf(const QString& text, const VyxTimeBase& timeBase, bool dropFrame) {
  // The bytes need a name of their own, since constData points into them while the time code is
  // built.
  QByteArray bytes = text.toUtf8();
  return VyxTimeCode(bytes.constData(), timeBase, dropFrame, true).QueryFrame();
}

// What a movie says of itself: its first frame (its time code), its frame
// count and its time base.
struct MovieFrames {
  bool known = false;
  long long first = 0;
  long long count = 0;
  VyxTimeBase timeBase;
};

// Leaves known false for an empty path, a special file, a path that is no regular file, or media
// that cannot be queried; the caller then keeps the figures it took from the columns.
MovieFrames movieFrames(const QString& path) {
  MovieFrames found;
  if (path.isEmpty() || LMR::isSpecialFile(path) || !QFileInfo(path).isFile()) return found;
  StreamsDataMedia media;
  if (!LMR::queryClipMedia(path, media)) return found;
  found.first = media.QueryInt64(StreamsDataMedia::kStartTimecode);
  found.count = media.QueryInt64(StreamsDataMedia::kFrameCount);
  found.timeBase = media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  // The caller takes first + count - 1 as the last frame and divides by the time scale, so a count
  // or time base that is not positive must not pass as known.
  found.known = found.count > 0 && found.timeBase.GetFrameTimeScale() > 0 && found.timeBase.GetFrameDuration() > 0;
  return found;
}

}  // namespace

QString LmrBrowser::fcpxEventPath() {
  return QStringLiteral("%1/FCPXEvent.fcpxml").arg(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// Turns the size and rate columns into a format name by substring search: "1920x1080i" with
// "29.97" gives FFVideoFormat1080i5994. A size or rate that is not listed gives the undefined name
// rather than an error.
QString LmrBrowser::convertToFcpxFormat(const QString& size, const QString& rate) {
  QString result = QStringLiteral("FFVideoFormatRateUndefined");
  // A lower-case "i" anywhere in the size text selects the interlaced name.
  bool interlaced = size.contains(QLatin1Char('i'));
  const char* block = nullptr;
  for (const FormatRow& row : kFormats) {
    // The first matching size is kept for the rest of the loop, so rows of other sizes are passed
    // over. The sizes are compared by content, because equal literals need not share an address.
    if (block == nullptr && size.contains(QLatin1String(row.size))) block = row.size;
    if (block == nullptr || qstrcmp(block, row.size) != 0) continue;
    if (rate.contains(QLatin1String(row.rate)))
      return QLatin1String(interlaced ? row.interlaced : row.progressive);
  }
  // The size was found but its rate was not, as with 1280x720 at 25.00, so the large sizes are not
  // tried.
  if (block != nullptr) return result;
  for (const char* large : kLargeSizes) {
    if (!size.contains(QLatin1String(large))) continue;
    for (const auto& r : kLargeRates)
      if (rate.contains(QLatin1String(r[0])))
        return QStringLiteral("FFVideoFormat%1p%2").arg(QLatin1String(large), QLatin1String(r[1]));
    return result;
  }
  return result;
}

// Asks for the selection and an event name, builds the whole document in memory, writes it in one
// go and opens it. Until the write, each early return leaves an earlier event file as it was. The
// loops below refer to clips by their index in media, so its order must stay the same throughout.
void LmrBrowser::createFcpxEvent() {
  QList<LmrBrowserItem*> media, missing;
  if (!selectedMediaItems(media, missing)) return;
  if (media.isEmpty()) {
    m_prompts->inform(tr("No items with media files were selected. Try again."), false);
    return;
  }
  if (!missing.isEmpty()) {
    int answer = m_prompts->confirm(
        this, tr("Verify Selection"), QStringLiteral("Verifying Selected Items for Final Cut Pro Export\n"),
        QStringLiteral("One or more selected items do not have media files and will be ignored\n"),
        {{tr("Cancel"), QMessageBox::RejectRole}, {tr("Continue"), QMessageBox::AcceptRole}}, 1, true);
    // The answer is matched against the position in the button list, where 1 is Continue;
    // reordering the buttons means changing this test.
    if (answer != 1) return;
  }
  QString eventName;
  if (!m_prompts->eventName(this, eventName) || eventName.isEmpty()) return;

  // formats holds each name once and formatOf holds, per clip, the index of its name. Clips with
  // formats A, B, A give formats A, B and indexes 0, 1, 0, so the first and third clip both refer
  // to r1000.
  QStringList formats;
  QList<int> formatOf;
  for (LmrBrowserItem* item : media) {
    QString name =
        convertToFcpxFormat(columnText(item, LMR::BrowserColumnFrameSize), columnText(item, LMR::BrowserColumnRate));
    if (!formats.contains(name)) formats << name;
    formatOf << int(formats.indexOf(name));
  }
  QString out;
  auto line = [&out](int indent, const QString& text) {
    out += QString(indent, QLatin1Char(' ')) + text + QLatin1Char('\n');
  };
  line(0, QStringLiteral("<fcpxml version=\"1.0\">"));
  line(4, QStringLiteral("<project name=\"%1\">").arg(xmlText(eventName)));
  line(8, QStringLiteral("<!-- Project Resources -->"));
  line(8, QStringLiteral("<resources>"));
  for (int k = 0; k < formats.size(); ++k)
    line(12, QStringLiteral("<format id=\"r%1\" name=\"%2\"/>").arg(1000 + k).arg(xmlText(formats.at(k))));
  // Asset ids count from 2000 in media order, apart from the format ids that count from 1000; the
  // clip elements rebuild both from the same indexes. The path is escaped for the URL first and
  // for XML second.
  for (int i = 0; i < media.size(); ++i)
    line(12, QStringLiteral("<asset id=\"r%1\" src=\"file://%2\"/>")
                 .arg(2000 + i)
                 .arg(xmlText(assetPath(media.at(i)->data(0).toString()))));
  line(8, QStringLiteral("</resources>"));
  line(8, QStringLiteral("<!-- Event Clip Elements -->"));
  for (int i = 0; i < media.size(); ++i) {
    LmrBrowserItem* item = media.at(i);
    VyxTimeBase timeBase = LMR::timeBaseForString(columnText(item, LMR::BrowserColumnRate), nullptr);
    // Drop frame is what the clip itself says, not what its rate suggests.
    bool dropFrame = columnText(item, LMR::BrowserColumnDropFrame) == QLatin1String("Yes");
    long long scale = timeBase.GetFrameTimeScale();
    long long duration = timeBase.GetFrameDuration();
    // Holds timeBase by reference, so it serves only the column figures here, before the movie's
    // own time base may replace it.
    auto frame = [&](int column) { return (long long)frameOf(columnText(item, column), timeBase, dropFrame); };
    long long in = frame(LMR::BrowserColumnMarkIn);
    // The marked range, both ends included; without a Mark Out up to the
    // media's last frame, and without either the whole media's duration.
    long long length = frame(LMR::BrowserColumnMediaDuration);
    // Takes the first of the two columns that is filled and does not lie before the in point. With
    // in at 100 and a Mark Out at 149 the length is 50 frames.
    for (int column : {LMR::BrowserColumnMarkOut, LMR::BrowserColumnMediaOut}) {
      if (columnText(item, column).isEmpty() || frame(column) < in) continue;
      length = frame(column) - in + 1;
      break;
    }
    // A movie that can be read gives its own frames: above 30 fps the time
    // codes count frame pairs, so a mark names the pair's first frame (in)
    // or its last (out), within the movie.
    const MovieFrames movie = movieFrames(media.at(i)->data(0).toString());
    if (movie.known) {
      timeBase = movie.timeBase;
      scale = timeBase.GetFrameTimeScale();
      duration = timeBase.GetFrameDuration();
      // The limit is 30.5 frames per second, which keeps rates near 30 on the single-frame side:
      // 30000/1001 stays below it, 60000/1001 lies above.
      const bool pairs = scale > 30 * duration + duration / 2;
      VyxTimeBase codeBase = timeBase;
      // Halving the scale gives the rate at which the time codes count: 60000/1001 becomes
      // 30000/1001.
      if (pairs) codeBase.SetFrameTimeScale(scale / 2);
      // Resolves one mark to a movie frame. An empty column means the movie's first or last frame,
      // and an exact frame, when there is one, wins over the time code. Otherwise, with frame
      // pairs, code 50 gives frame 100 as an in point and 101 as an out point.
      auto mark = [&](int column, bool out) -> long long {
        const QString text = columnText(item, column);
        if (text.isEmpty()) return out ? movie.first + movie.count - 1 : movie.first;
        const long long exact = exactMarkFrame(item, column);
        if (exact >= 0) return exact;
        const long long code = (long long)frameOf(text, codeBase, dropFrame);
        return pairs ? code * 2 + (out ? 1 : 0) : code;
      };
      const long long last = movie.first + movie.count - 1;
      // The in point is held within the movie and the out point between it and the last frame, so
      // the length is at least 1. For a movie with first frame 1000 and count 100, a Mark Out at
      // 1200 becomes 1099.
      const long long markIn = qBound(movie.first, mark(LMR::BrowserColumnMarkIn, false), last);
      const long long markOut = qBound(markIn, mark(LMR::BrowserColumnMarkOut, true), last);
      in = markIn;
      length = markOut - markIn + 1;
    }
    // Times are written as fractions of a second, so no rounding occurs: frame 100 at 30000/1001
    // is 100100/30000s.
    QString start = QStringLiteral("%1/%2s").arg(in * duration).arg(scale);
    QString span = QStringLiteral("%1/%2s").arg(length * duration).arg(scale);
    // The same start counted in 48000ths of a second: frame 100 at 30000/1001 gives 160160.
    // Multiplying before dividing loses less than one unit, and a zero scale gives 0 instead of a
    // division by zero.
    QString audioStart = QStringLiteral("%1/48000s").arg(scale != 0 ? (in * duration * 48000) / scale : 0);
    line(8, QStringLiteral("<clip name=\"%1\" start=\"%2\" duration=\"%3\" format=\"r%4\" tcFormat=\"%5\">")
                .arg(xmlText(columnText(item, LMR::BrowserColumnName)), start, span)
                .arg(1000 + formatOf.at(i))
                .arg(dropFrame ? QStringLiteral("DF") : QStringLiteral("NDF")));
    line(12, QStringLiteral("<video ref=\"r%1\" offset=\"%2\" duration=\"%3\" start=\"%4\">")
                 .arg(2000 + i)
                 .arg(start, span, start));
    // The audio element sits inside the video element and is written only when the tracks text
    // holds a capital "A".
    if (columnText(item, LMR::BrowserColumnTracks).contains(QLatin1Char('A')))
      line(16, QStringLiteral("<audio lane=\"-1\" ref=\"r%1\" offset=\"%2\" duration=\"%3\" start=\"%4\"/>")
                   .arg(2000 + i)
                   .arg(audioStart, span, audioStart));
    line(12, QStringLiteral("</video>"));
    line(8, QStringLiteral("</clip>"));
  }
  line(4, QStringLiteral("</project>"));
  line(0, QStringLiteral("</fcpxml>"));
  const QString path = fcpxEventPath();
  // An account may have no documents folder yet; a save there makes it.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QString error;
  if (!LMR::writeFileSafely(path, out.toUtf8(), &error)) {
    qDebug() << "Open Failed";
    m_prompts->inform(
        tr("The event could not be written to \"%1\": %2").arg(QDir::toNativeSeparators(path), error), true);
    return;
  }
  // Reached only after a complete write, so a failed export never opens an older event file.
  m_launcher->openPath(path);
}
