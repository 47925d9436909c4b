// Prints every preference as the accessors read it, one "name=value" a
// line, from the settings store of the test that runs this program.
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

#include "lmrcapturesetup.h"
#include "lmrmodulesettings.h"
#include "lmrpreferences.h"
#include "lmrterminology.h"
#include "streamsfourcc.h"

namespace {

// The other overloads turn their value into a QString and end here, so an accessor's return type
// decides how its value is printed.
void Line(const char* name, const QString& value) { std::printf("%s=%s\n", name, value.toUtf8().constData()); }
// The text is wrapped in a QString on purpose: a bare character pointer would convert to bool
// first and call this overload again without end.
void Line(const char* name, bool value) { Line(name, QString::fromLatin1(value ? "true" : "false")); }
void Line(const char* name, int value) { Line(name, QString::number(value)); }
// Seventeen significant digits let a double be read back exactly; 0.1 prints as
// 0.10000000000000001.
void Line(const char* name, double value) { Line(name, QString::number(value, 'g', 17)); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // QSettings finds its store by these two names, so they must equal those the test environment
  // sets, and must be set before anything reads a preference.
  QCoreApplication::setOrganizationName(QStringLiteral("Vyx"));
  QCoreApplication::setApplicationName(QStringLiteral("LumaroTest"));
  LMR::populateSettingsKeyTerms();

  Line("holdDeviceWhenInBackground", LmrPreferences::holdDeviceWhenInBackground());
  Line("loadClipIntoBinAfterCapture", LmrPreferences::loadClipIntoBinAfterCapture());
  Line("loadClipIntoViewerAfterCapture", LmrPreferences::loadClipIntoViewerAfterCapture());
  Line("stopOnCaptureDroppedFrame", LmrPreferences::stopOnCaptureDroppedFrame());
  Line("stopOnPlaybackDroppedFrame", LmrPreferences::stopOnPlaybackDroppedFrame());
  Line("capturePath", LmrPreferences::capturePath());
  Line("importPath", LmrPreferences::importPath());
  Line("enableCanvasDisplay", LmrPreferences::enableCanvasDisplay());
  Line("capturePreviewRate", LmrPreferences::capturePreviewRate());
  Line("timecodeSource", LmrPreferences::timecodeSource());
  Line("scriptingEnabled", LmrPreferences::scriptingEnabled());
  Line("scriptingPort", LmrPreferences::scriptingPort());
  Line("deckTimecodeSource", LmrPreferences::deckTimecodeSource());
  Line("deckTimecodeType", LmrPreferences::deckTimecodeType());
  Line("deckFrameRate", LmrPreferences::deckFrameRate());
  Line("isDeckDropframe", LmrPreferences::isDeckDropframe());
  Line("deckPreRoll", LmrPreferences::deckPreRoll());
  Line("deckCaptureOffset", LmrPreferences::deckCaptureOffset());
  Line("deckOutputOffset", LmrPreferences::deckOutputOffset());
  bool bottom = false;
  int a = 0, b = 0;
  StreamsInterlaceType field = StreamsInterlaceType(0);
  // The override accessors return whether an override applies and pass the value through their
  // arguments. A line is printed only if one does, so a missing line means no override.
  if (LmrPreferences::overrideBottomToTop(bottom)) Line("overrideBottomToTop", bottom);
  if (LmrPreferences::overrideTimebase(a, b)) Line("overrideTimebase", QStringLiteral("%1/%2").arg(a).arg(b));
  if (LmrPreferences::overrideInterlace(field)) Line("overrideInterlace", int(field));
  if (LmrPreferences::overrideAspect(a, b)) Line("overrideAspect", QStringLiteral("%1:%2").arg(a).arg(b));
  // Read straight from the store rather than through an accessor; -1 shows that the key is absent.
  QSettings settings;
  Line("lastPane", settings.value(QStringLiteral("prefs/ast_row_pane_key"), -1).toInt());
  Line("toolkitForDpx", LMR::preferredToolkitForExt(QStringLiteral("dpx")));
  Line("codecForApch", LMR::preferredCodecForFourcc(StreamsFourccCode('a', 'p', 'c', 'h')));
  // These lines come from one structure filled by a single call, so that call must precede them.
  LMR::CaptureSettings capture;
  LmrCaptureSetup::getCaptureSettings(&capture);
  Line("captureFileName", capture.fileName);
  Line("captureFileType", capture.fileType);
  Line("captureUseScene", capture.useSceneInClipName);
  return 0;
}
