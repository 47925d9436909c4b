// Every preference set through the dialog is read back the same by the next
// process, and the settings file opens in python3's configparser with the
// texts quoted and the key blanks escaped as Qt writes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTimer>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "lmrcapturesetup.h"
#include "lmrpreferences.h"
#include "lmrtestenv.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "vyxtestenv.h"

namespace {

using Lines = std::map<std::string, std::string>;

// A line splits at its first '=', so "a=b=c" gives "a" the value "b=c". Lines without '=' are
// dropped, and a repeated name keeps its last value.
Lines ParseLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return lines;
}

// Makes one shell word. Inside single quotes only a quote is special, so each one closes the word,
// adds an escaped quote and reopens it: it's becomes 'it'\''s'. Newlines pass through, which the
// script below relies on.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The timer must be set before the click, because the click blocks in the modal chooser's own
// event loop, and the lambda runs inside that loop. It holds its own copy of the folder.
void ChooseFolder(LmrPreferences& dialog, const QString& folder, bool capture) {
  QTimer::singleShot(0, [folder] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    chooser->setDirectory(folder);
    // done() is protected in QFileDialog but public in QDialog, hence the cast; the call is
    // virtual and still reaches the chooser's version.
    static_cast<QDialog*>(chooser)->done(QDialog::Accepted);
  });
  if (capture)
    dialog.chooseCapturePathClicked();
  else
    dialog.chooseImportPathClicked();
}

// findText() gives -1 for a label the box lacks. The assertion then leaves this helper only, and
// the calling test runs on, already marked failed.
void Choose(QComboBox* box, const char* text) {
  int index = box->findText(QString::fromLatin1(text));
  ASSERT_GE(index, 0) << text;
  box->setCurrentIndex(index);
}

class PreferencesStore : public ::testing::Test {
protected:
  void SetUp() override { lmrtest::ClearSettings(); }
  void TearDown() override { lmrtest::ClearSettings(); }
};

TEST_F(PreferencesStore, TheNextProcessReadsWhatTheDialogStored) {
  QString root = QString::fromStdString(vyxtest::MakeTempFolder("store"));
  // The comma, semicolon and quotes make Qt quote and escape the value in the file.
  QString odd = root + "/a, b; \"c\"";
  ASSERT_TRUE(QDir().mkpath(odd));
  ASSERT_TRUE(QDir().mkpath(root + "/imports"));
  {
    // The owner is declared first so that the dialog on the stack is destroyed before its parent,
    // which would otherwise delete it.
    QWidget owner;
    LmrPreferences dialog(&owner);
    dialog.initPlaybackPaneInterface();
    const LmrPreferencesPrivate* w = dialog.widgets();
    // Each General box turned from its default.
    for (VyxCheckBox* box : {w->holdDevice, w->loadIntoBin, w->loadIntoViewer, w->stopCapture, w->stopPlayback})
      box->click();
    ChooseFolder(dialog, odd, true);
    ChooseFolder(dialog, root + "/imports", false);
    // Off and on again: stored as a boolean.
    w->displayToDesktop->click();
    w->displayToDesktop->click();
    Choose(w->timecodeDisplay, "Frames");
    Choose(w->previewRate, "1 frame per sec");
    Choose(w->deckTimecodeSource, "Dialvo Setting");
    Choose(w->deckTimecodeType, "LTC + VITC");
    Choose(w->deckTimebase, "Base 25");
    w->preroll->setValue(7);
    w->captureOffset->setValue(2.5);
    // Unlike 2.5, -0.3 has no exact binary form, so it is expected back with 17 significant
    // digits.
    w->outputOffset->setValue(-0.3);
    w->scriptingPort->setText("9001");
    dialog.scriptingSetPort();
    w->scriptingEnable->click();
    // The label is rounded; the value expected back is the exact fraction 24000/1001, about
    // 23.976.
    Choose(w->timebase, "23.98");
    Choose(w->aspect, "1.333");
    Choose(w->bottomToTop, "top to bottom");
    Choose(w->interlace, "lower");
    w->paneList->setCurrentRow(3);

    // The capture panel's keys share the file; one of them holds a blank.
    LmrCaptureSetup panel;
    panel.fileNameField()->setText("reel one");
    panel.sceneField()->setText("night, take; \"2\"");
    panel.useSceneBox()->setCheckState(Qt::Checked);
  }
  // QSettings objects on the same file share their pending changes, so this one writes out what
  // the others set before another process reads it.
  QSettings().sync();

  int status = -1;
  Lines read = ParseLines(lmrtest::Run(std::string(LMR_PREFS_READBACK) + " 2>/dev/null", &status));
  ASSERT_EQ(status, 0);
  // Names printed but not listed here go unchecked. Both folders come back with a slash at the end
  // that the test did not give.
  const Lines expected = {
      {"holdDeviceWhenInBackground", "true"},
      {"loadClipIntoBinAfterCapture", "false"},
      {"loadClipIntoViewerAfterCapture", "true"},
      {"stopOnCaptureDroppedFrame", "false"},
      {"stopOnPlaybackDroppedFrame", "true"},
      {"capturePath", (odd + "/").toStdString()},
      {"importPath", (root + "/imports/").toStdString()},
      {"enableCanvasDisplay", "true"},
      {"capturePreviewRate", "2"},
      {"timecodeSource", "1"},
      {"scriptingEnabled", "true"},
      {"scriptingPort", "9001"},
      {"deckTimecodeSource", "true"},
      {"deckTimecodeType", "2"},
      {"deckFrameRate", "9"},
      {"isDeckDropframe", "false"},
      {"deckPreRoll", "7"},
      {"deckCaptureOffset", "2.5"},
      {"deckOutputOffset", "-0.29999999999999999"},
      {"overrideBottomToTop", "false"},
      {"overrideTimebase", "24000/1001"},
      {"overrideInterlace", "1"},
      {"overrideAspect", "4:3"},
      {"lastPane", "3"},
      {"captureFileName", "reel one"},
      {"captureFileType", "MOV File"},
      {"captureUseScene", "2"},
  };
  for (const auto& [name, value] : expected) {
    auto it = read.find(name);
    ASSERT_NE(it, read.end()) << name;
    EXPECT_EQ(it->second, value) << name;
  }

  // An outside reader of the file.
  std::string file = QSettings().fileName().toStdString();
  // Without optionxform the keys would be lowercased and "MOV" lost; without interpolation=None a
  // '%' in a value would be taken as syntax.
  std::string script =
      "import configparser, json, sys\n"
      "c = configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform = str\n"
      "c.read(sys.argv[1], encoding='utf-8')\n"
      "print(json.dumps({s: dict(c[s]) for s in c.sections()}))\n";
  // The second python flattens the JSON into "section/key=value" lines for ParseLines. A pipeline
  // reports its last command's status, but a failed first script leaves no JSON to load, so the
  // second fails too.
  std::string json = lmrtest::Run("python3 -c " + Quote(script) + " " + Quote(file) +
                                      " | python3 -c 'import json,sys; d=json.load(sys.stdin)\n"
                                      "for s in sorted(d):\n"
                                      "  for k in sorted(d[s]): print(s + \"/\" + k + \"=\" + d[s][k])'",
                                  &status);
  ASSERT_EQ(status, 0) << json;
  Lines ini = ParseLines(json);
  // configparser leaves Qt's quoting in place, so the outer quotes and backslashes belong to the
  // expected text.
  EXPECT_EQ(ini["prefs/capture_path"], "\"" + root.toStdString() + "/a, b; \\\"c\\\"/\"");
  EXPECT_EQ(ini["capture/scene_name"], "\"night, take; \\\"2\\\"\"");
  EXPECT_EQ(ini["viewer/draw_desktop"], "true");
  EXPECT_EQ(ini["prefs/scripting_enable_key"], "true");
  EXPECT_EQ(ini["prefs/deck_capture_offset"], "2.5");
  EXPECT_EQ(ini["prefs/playback_override_timebase"], "24000/1001");
  // This box is stored as the number of its check state, while draw_desktop above is the word
  // "true".
  EXPECT_EQ(ini["prefs/stop_on_capture_dropped_frame"], "0");
  EXPECT_EQ(ini["prefs/ast_row_pane_key"], "3");
  // count() tells a missing key from an empty value, and unlike [] it adds nothing to the map.
  EXPECT_EQ(ini.count("capture/video_codec_MOV%20File"), 1u);
  EXPECT_EQ(ini.count("capture/video_codec_MOV File"), 0u);
}

}  // namespace
