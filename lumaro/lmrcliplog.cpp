/*
 * Builds the key and text map that stands for one clip in the bin, and runs the checks that must
 * pass before a clip is logged. Both public operations come as a pair: the short overload reads
 * the current capture settings and hands them to the long one. The long makeLoggedClip ends in the
 * long buildClipRecord, which combines those settings with the time base, drop-frame flag and
 * marks in guiStates[0] of the viewer state. For clips with video it also queries the device held
 * by that state, and may write a scale type back to it.
 */
#include "lmrcliplog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUuid>

#include "lmrcapturesettings.h"
#include "lmrcapturesetup.h"
#include "lmrdatasingleton.h"
#include "lmrpreferences.h"
#include "lmrutils.h"
#include "lmrviewerstate.h"
#include "streamsdatacodec.h"
#include "streamsdatadevice.h"
#include "streamsfourcc.h"
#include "vyxpixelformat.h"
#include "vyxtimecode.h"
#include "vyxvideoformat.h"

namespace LMR {

namespace {

const uint32_t kNoFormat = 0x20202020;

bool HasVideo(const CaptureSettings& s) { return s.videoFormatFcc != kNoFormat; }
// Both the channel count and the code must be set: a valid code with 0 channels counts as no
// audio, and so does a channel count with kNoFormat.
bool HasAudio(const CaptureSettings& s) { return s.audioChannels > 0 && s.audioFormatFcc != kNoFormat; }

QString FourccText(uint32_t code) {
  char text[8] = {};
  StreamsFourcc::QueryFourccString(code, text, sizeof text);
  // The explicit length of 4 makes the result six characters long, quotes included.
  return QStringLiteral("'%1'").arg(QString::fromLatin1(text, 4));
}

QString FourccName(uint32_t code) {
  char name[256] = {};
  StreamsFourcc(code).QueryName(name);
  return QString::fromLatin1(name);
}

// The name a decompressor of the codec pack gives the code, empty if none.
QString DecompressorName(uint32_t code) {
  // Scans the capability entries in order and returns the first one whose direction is 2 and whose
  // source code matches. Later matches are ignored, and the name is cut to 32 characters.
  StreamsDataCodecFeatures caps;
  LmrDataSingleton::getPackCodecCaps(caps);
  const long long count = caps.QueryInt64(StreamsDataCodecFeatures::kEntryCount);
  for (long long i = 0; i < count; ++i) {
    const unsigned int index = unsigned(i);
    if (caps.QueryInt64(StreamsDataCodecFeatures::kDirection, index) != 2) continue;
    if (uint32_t(caps.QueryInt64(StreamsDataCodecFeatures::kSourceFourcc, index)) != code) continue;
    StreamsPath name;
    caps.QueryType(StreamsDataCodecFeatures::kEntryName, name, index);
    return streamsPathToQString(name).left(32);
  }
  return QString();
}

QString TimecodeText(long long frame, const VyxTimeBase& timeBase, bool dropFrame) {
  char text[32] = {};
  VyxTimeCode(uint32_t(frame)).QueryString(text, timeBase, dropFrame);
  return QString::fromLatin1(text);
}

}  // namespace

QString clipRateText(const VyxTimeBase& timeBase) {
  // 15000/1001 is 14.985...: the rate texts the bin reads back call it 14.98.
  if (timeBase.GetFrameTimeScale() == 15000 && timeBase.GetFrameDuration() == 1001) return QStringLiteral("14.98");
  // For example, 30000/1001 gives "29.97" and 24/1 gives "24.00". A zero frame duration gives
  // "0.00" instead of a division by zero.
  const float fps = timeBase.GetFrameDuration() != 0
                        ? float(timeBase.GetFrameTimeScale()) / float(timeBase.GetFrameDuration())
                        : 0.0f;
  return QStringLiteral("%1").arg(double(fps), 0, 'f', 2);
}

void buildClipRecord(LmrViewerState* state, QVariantMap& map) {
  CaptureSettings settings;
  LmrCaptureSetup::getCaptureSettings(&settings);
  // This must run first: it writes the capture mode's rate, which is then replaced below.
  buildClipRecord(state, settings, map);
  // The rate the recording gave the media: above 30 fps the capture mode's
  // time base is the time code's, which counts frame pairs.
  const VyxTimeBase recorded = state->media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  // The long overload writes no rate for a clip without video and audio, so none is added here
  // unless the map already had one. A recorded time base with a zero scale or duration leaves the
  // capture mode's rate in place.
  if (map.contains(QStringLiteral("rate")) && recorded.GetFrameTimeScale() > 0 && recorded.GetFrameDuration() > 0)
    map[QStringLiteral("rate")] = clipRateText(recorded);
}

void buildClipRecord(LmrViewerState* state, CaptureSettings settings, QVariantMap& map) {
  const bool video = HasVideo(settings);
  const bool audio = HasAudio(settings);

  // A new id is made on each call, so building the record of the same clip twice gives two
  // different ids.
  map[QStringLiteral("id")] = QUuid::createUuid().toString();
  map[QStringLiteral("type")] = settings.fileType;
  map[QStringLiteral("tape")] = settings.reelName;
  map[QStringLiteral("meta_author")] = QString();
  map[QStringLiteral("meta_copyright")] = QString();
  map[QStringLiteral("modified_time")] = QString();
  map[QStringLiteral("name")] = settings.getFullClipName();
  map[QStringLiteral("file_path")] = settings.getFullClipPath();

  if (video) {
    map[QStringLiteral("video_fourcc")] = FourccText(settings.videoFormatFcc);
    map[QStringLiteral("sequence")] = settings.isSequence() ? QStringLiteral("Yes") : QStringLiteral("No");
    QString name = FourccName(settings.videoFormatFcc);
    if (name == QLatin1String("????")) {
      const QString found = DecompressorName(settings.videoFormatFcc);
      if (!found.isEmpty()) name = found;
    }
    map[QStringLiteral("video_format_name")] = name;
    map[QStringLiteral("tracks")] = QStringLiteral("1V");
  } else {
    // The keys are written empty, not skipped, because the caller's map may still hold the values
    // of an earlier clip.
    map[QStringLiteral("sequence")] = QString();
    map[QStringLiteral("video_fourcc")] = QString();
    map[QStringLiteral("video_format_name")] = QString();
  }
  if (audio) {
    map[QStringLiteral("audio_fourcc")] = FourccText(settings.audioFormatFcc);
    map[QStringLiteral("audio_format_name")] = FourccName(settings.audioFormatFcc) + QStringLiteral(", 48kHz");
    const QString tracks = map.value(QStringLiteral("tracks")).toString();
    const QString count = QString::number(settings.audioChannels);
    // Two channels give "1V, 2A" next to video. Audio alone gives "2A" when the map held no track
    // text before.
    map[QStringLiteral("tracks")] = video ? tracks + QStringLiteral(", %1A").arg(count) : tracks + count + QLatin1Char('A');
  }
  // Without either stream the record ends here, with names and paths but no rate, marks or genre.
  if (!video && !audio) return;

  const ViewerModeGUIState& capture = state->guiStates[0];
  const VyxTimeBase timeBase = capture.timeBase;
  const bool dropFrame = capture.dropFrame;
  // Both marks belong to the clip, hence the + 1: in 100 and out 109 make 10 frames.
  const long long duration = capture.markOut - capture.markIn + 1;
  map[QStringLiteral("rate")] = clipRateText(timeBase);
  map[QStringLiteral("drop_frame")] = dropFrame ? QStringLiteral("Yes") : QStringLiteral("No");
  map[QStringLiteral("mark_in")] = QString();
  map[QStringLiteral("media_in")] = TimecodeText(capture.markIn, timeBase, dropFrame);
  map[QStringLiteral("mark_out")] = QString();
  map[QStringLiteral("media_out")] = TimecodeText(capture.markOut, timeBase, dropFrame);
  // The marks, duration included, are left to the file the capture writes:
  // the bin fills empty marks from it, and a duration kept from the log
  // would disagree with the recorded in and out.
  map[QStringLiteral("mark_duration")] = QString();
  map[QStringLiteral("media_duration")] = TimecodeText(duration, timeBase, dropFrame);
  map[QStringLiteral("online")] = QStringLiteral("No");
  const BrowserFileGenre genre =
      video && audio ? BrowserFileGenreAudioVideo : (video ? BrowserFileGenreVideo : BrowserFileGenreAudio);
  map[QStringLiteral("genre")] = stringForGenre(genre);

  if (!video) return;
  StreamsDataDevice device;
  state->Query(device);
  VyxVideoFormat format(Vyx_VideoFormat(device.QueryInt64(StreamsDataDevice::kVideoFormat)));
  long long width = 0, height = 0;
  StreamsFourcc code(settings.videoFormatFcc);
  // A recognized code takes its size from the device's video format. For other codes the size
  // comes from the capture settings, and the scale type has to be worked out too.
  if (code.QueryIsRecognized()) {
    width = format.QueryWidth();
    height = format.QueryHeight();
  } else {
    StreamsRect aspect;
    long long displayWidth = 0, displayHeight = 0;
    getAspectRatioAndRealRes(settings, aspect, width, height, displayWidth, displayHeight);
    Vyx_PixelFormat pixelFormat;
    VyxScaleType scaleType;
    const bool scaled = VyxPixelFormat::QueryScaleType(int(displayWidth), int(width), pixelFormat, scaleType);
    // Building the record changes shared state here: the scale type found from the display and
    // real widths goes into the device data of the viewer state, or 0 if the widths match no known
    // scale.
    device.SetType(StreamsDataDevice::kScaleType, scaled ? (long long)scaleType : 0LL);
    state->Set(device);
    // A width or height the settings leave at 0 falls back to that of the device's format, each on
    // its own.
    if (width == 0) width = format.QueryWidth();
    if (height == 0) height = format.QueryHeight();
  }
  map[QStringLiteral("size")] = QStringLiteral("%1x%2%3").arg(width).arg(height).arg(
      interlaceStringForType(format.QueryInterlace()));
}

bool makeLoggedClip(QWidget* parent, LmrViewerState* state, QVariantMap& map) {
  CaptureSettings settings;
  LmrCaptureSetup::getCaptureSettings(&settings);
  // The folder dialog is offered once. The settings are read again afterwards because the dialog
  // may have changed them; if the folder is still empty, the overload below returns false without
  // a message.
  if (settings.getCaptureDir().isEmpty()) {
    LmrPreferences::chooseCapturePathDialog();
    LmrCaptureSetup::getCaptureSettings(&settings);
  }
  return makeLoggedClip(parent, state, settings, map);
}

bool makeLoggedClip(QWidget* parent, LmrViewerState* state, const CaptureSettings& settings, QVariantMap& map) {
  if (settings.getCaptureDir().isEmpty()) return false;
  if (!QDir().exists(settings.getCaptureDir())) {
    QMessageBox::critical(parent, QStringLiteral("Capture error"),
                          termDB.value(QStringLiteral("error_capture_path_not_on_drive"),
                                       QStringLiteral("The output path does not exist please check the capture "
                                                      "settings and try again.")),
                          QMessageBox::Ok);
    return false;
  }
  // Either test is enough to ask. Cancel is the default button, so pressing Enter doesn't agree to
  // an overwrite. Ok only lets the logging go on: no file is removed here.
  if (settings.doesCaptureFileExist() || QFileInfo::exists(settings.getFullClipPath())) {
    const auto answer = QMessageBox::question(
        parent, QStringLiteral("file already exists"),
        QStringLiteral("A file with selected name already exists.\n\nClick the \"Ok\" button to over-write existing "
                       "workspace."),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return false;
  }
  if (HasVideo(settings) || HasAudio(settings)) {
    // The map is cleared only after the checks have passed, so a false return leaves the caller's
    // record as it was.
    map.clear();
    buildClipRecord(state, settings, map);
    return true;
  }
  QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(),
                           QStringLiteral("Logged clips must contain either video, audio, or both.\n\nTry changing "
                                          "your capture settings."),
                           QMessageBox::Ok);
  return false;
}

}  // namespace LMR
