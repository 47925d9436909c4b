// Selected clips as an edit decision list for batch capture.
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTextEdit>

#include "lmrbinitem.h"
#include "lmrbinmodel.h"
#include "lmrbinview.h"
#include "lmrbinwindow.h"
#include "streamsdataedit.h"
#include "vyxtimecode.h"

namespace {

// Stores a text as a StreamsPath under a numeric field key; index is the row of the list.
void setText(StreamsDataEdl& edl, int key, const QString& text, unsigned int index) {
  StreamsPath path;
  LMR::qstringToStreamsPath(text, path);
  edl.SetType(key, path, index);
}

// The text moved by a number of frames, never before frame 0.
QString movedTimecode(const QString& text, const VyxTimeBase& timeBase, bool dropFrame, long long frames) {
  QByteArray bytes = text.toUtf8();
  VyxTimeCode code(bytes.constData(), timeBase, dropFrame, true);
  // The sum is signed and 64 bits wide, so a handle longer than the time before the clip goes
  // below zero instead of wrapping. Frame 10 moved by -24 gives -14, which the next line turns
  // into frame 0.
  long long moved = (long long)code.QueryFrame() + frames;
  code.Set(uint32_t(moved > 0 ? moved : 0));
  char buffer[64] = {};
  code.QueryString(buffer, timeBase, dropFrame);
  return QString::fromLatin1(buffer);
}

}  // namespace

void LmrBrowser::batchCaptureSelected() {
  QList<LmrBrowserItem*> online, offline;
  if (!selectedMediaItems(online, offline)) return;
  if (offline.isEmpty() && online.isEmpty()) {
    m_prompts->inform(tr("Selection contains no items to capture. Try again."), false);
    return;
  }
  // The options dialog takes a single time base, so one clip's rate has to stand for the
  // selection; an offline clip is preferred.
  LmrBrowserItem* first = offline.isEmpty() ? online.first() : offline.first();
  VyxTimeBase optionsBase = LMR::timeBaseForString(columnText(first, LMR::BrowserColumnRate), nullptr);
  bool allSelected = false, useClipSettings = false;
  int handles = 0;
  if (!m_prompts->batchOptions(m_parts->info, optionsBase, allSelected, useClipSettings, handles)) return;
  QList<LmrBrowserItem*> capture = offline;
  if (allSelected) capture += online;
  if (capture.isEmpty()) {
    m_prompts->inform(tr("No items to capture. Try again."), false);
    return;
  }
  QString captureFolder;
  if (!useClipSettings) {
    if (!m_prompts->viewerReady(m_viewer)) return;
    captureFolder = m_prompts->captureFolder(false);
    // The second request is made only when the first yields no folder; if that is empty too, the
    // command ends without a list.
    if (captureFolder.isEmpty()) captureFolder = m_prompts->captureFolder(true);
    if (captureFolder.isEmpty()) return;
    if (!captureFolder.endsWith(QLatin1Char('/'))) captureFolder += QLatin1Char('/');
  }

  // The list is allocated only after the last early return, so a cancelled prompt leaves nothing
  // to free.
  auto* edl = new StreamsDataEdl;
  setText(*edl, 21, QStringLiteral("Title"), 0);
  setText(*edl, 22, tr("TITLE: Selected Browser Items Count=%1").arg(capture.size()), 0);
  // The map sorts by its key text: tape first, then in point, then file path. Clips of one tape
  // therefore become neighbouring rows in rising time order, 01:00:00:00 before 02:00:00:00. Items
  // that agree in all three parts share a key and give one row.
  QMap<QString, LmrBrowserItem*> ordered;
  for (LmrBrowserItem* item : capture)
    ordered.insert(QStringLiteral("%1-%2-%3").arg(columnText(item, LMR::BrowserColumnTape),
                                                  columnText(item, LMR::BrowserColumnMediaIn),
                                                  item->data(0).toString()),
                   item);
  unsigned int n = 0;
  const QString zero = QStringLiteral("00:00:00:00");
  for (LmrBrowserItem* item : std::as_const(ordered)) {
    int genre = LMR::genreForString(columnText(item, LMR::BrowserColumnGenre));
    // Bit 1 stands for the picture and bits 2 and 4 for sound, so 6 is sound alone and 7 is both.
    // A genre that is neither plain video nor plain audio gets 7.
    long long tracks = genre == LMR::BrowserFileGenreVideo ? 1 : genre == LMR::BrowserFileGenreAudio ? 6 : 7;
    edl->SetType(StreamsDataEdl::kTrackBits, tracks, n);
    VyxTimeBase timeBase = LMR::timeBaseForString(columnText(item, LMR::BrowserColumnRate), nullptr);
    edl->SetType(StreamsDataEdl::kFrameRateCode, (long long)timeBase.GetVyxFrameRate(), n);
    setText(*edl, 9, columnText(item, LMR::BrowserColumnTape), n);
    bool dropFrame = columnText(item, LMR::BrowserColumnDropFrame) == QLatin1String("Yes");
    QString in = columnText(item, LMR::BrowserColumnMediaIn);
    if (in.isEmpty()) in = zero;
    // Handles widen the event at both ends: 10 frames start it 10 earlier and end it 10 later,
    // except that the start stops at frame 0.
    if (handles > 0) in = movedTimecode(in, timeBase, dropFrame, -handles);
    setText(*edl, 10, in, n);
    setText(*edl, 14, in, n);
    QString out = columnText(item, LMR::BrowserColumnMediaOut);
    if (out.isEmpty()) out = zero;
    if (handles > 0) out = movedTimecode(out, timeBase, dropFrame, handles);
    setText(*edl, 11, out, n);
    setText(*edl, 15, out, n);
    QString duration = columnText(item, LMR::BrowserColumnMediaDuration);
    setText(*edl, 12, duration.isEmpty() ? zero : duration, n);
    setText(*edl, 18, columnText(item, LMR::BrowserColumnId), n);
    bool sequence = columnText(item, LMR::BrowserColumnSequence) == QLatin1String("Yes");
    QString name = columnText(item, LMR::BrowserColumnName);
    // A sequence is one row for all its frames, so the number of the single frame the item names
    // is taken out.
    setText(*edl, 4, sequence ? LMR::removeFileNameSequenceNumber(name) : name, n);
    QFileInfo info(item->data(0).toString());
    QString folder;
    // With clip settings a clip goes back to the folder it came from. Otherwise a sequence gets a
    // subfolder named after its present one, so that its frames do not mix with other clips: a
    // frame in /a/shot1 goes to shot1/ under the capture folder. Each branch ends the folder with
    // a slash.
    if (useClipSettings)
      folder = info.absolutePath() + QLatin1Char('/');
    else if (sequence)
      folder = captureFolder + info.dir().dirName() + QLatin1Char('/');
    else
      folder = captureFolder;
    setText(*edl, 17, folder, n);
    ++n;
  }
  // The list is not freed here; it passes to the receiver of the signal, as LmrBatchCapture does
  // when it takes a list over.
  emit batchCapture(edl);
}
