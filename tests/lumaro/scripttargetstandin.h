// A script target whose windows are plain widgets and whose bin and viewer
// record what they were asked to do.
#pragma once

#include <QAction>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "lmrscriptingserver.h"

// Answers a script target's calls from public fields that a test sets beforehand and reads
// afterwards. Playback, recording, device and parameter actions add a line to calls in the order
// they come, while setters such as setBinVisible only change their field. Queries such as frames
// return a field as it stands, so a test can change the answer between two calls. The callbacks
// run inside the call, after its line is added.
class ScriptTargetStandIn : public LmrScriptTarget {
 public:
  ScriptTargetStandIn() {
    window.resize(1280, 720);
    window.move(10, 20);
    prefs.resize(500, 350);
  }

  QWidget* mainWindowWidget() override { return &window; }
  int deviceIndex() const override { return device; }
  int deviceCount() const override { return devices; }
  QString deviceNameForIndex(int index) const override { return QStringLiteral("device %1").arg(index); }
  void deviceMenuChanged(QAction* action) override {
    calls << QStringLiteral("device:%1:%2").arg(action->text()).arg(action->data().toInt());
    // Set before onDevice runs, so the callback already sees the new index; action data that is
    // not a number counts as 0.
    device = action->data().toInt();
    if (onDevice) onDevice();
  }
  void setBinVisible(bool visible) override { bin = visible; }
  bool binVisible() const override { return bin; }
  // Leaves no line in calls, so a "segment:" line shows that setModeSegment was used.
  void viewerModeSegmentChanged(int value) override { mode = value; }
  void setModeSegment(int segment) override {
    calls << QStringLiteral("segment:%1").arg(segment);
    mode = segment;
  }
  void setViewerSettingsVisible(bool visible) override { settingsVisible = visible; }
  void closeMainWindow() override {
    calls << QStringLiteral("close");
    if (onClose) onClose();
  }

  bool hasBrowser() const override { return browser; }
  void addItemsWithPaths(const QStringList& paths) override { items << paths; }
  QStringList listOfItemPaths() const override { return items; }

  QWidget* preferencesWindow() override { return hasPrefs ? &prefs : nullptr; }

  bool hasViewer() const override { return viewer; }
  QString setViewerToPlaybackAndLoadClip(const QString& path) override {
    calls << QStringLiteral("load:") + path;
    // A refused load still has its "load:" line, but loaded keeps the former path; an empty string
    // means the clip was taken.
    if (!loadRefusal.isEmpty()) return loadRefusal;
    loaded = path;
    return QString();
  }
  void play() override { calls << QStringLiteral("play"); }
  // The argument is dropped, and scriptStopRecord adds the same "stop" line, so calls alone does
  // not tell the two apart.
  void stop(const QString&) override { calls << QStringLiteral("stop"); }
  void pause() override { calls << QStringLiteral("pause"); }
  void gotoInPoint() override { calls << QStringLiteral("in"); }
  void gotoOutPoint() override { calls << QStringLiteral("out"); }
  void gotoFrame(int frame) override { calls << QStringLiteral("frame:%1").arg(frame); }
  QString loadedFilePath() const override { return loaded; }
  int frames() const override { return frameCount; }
  int viewerMode() const override { return mode; }
  bool viewerSettingsVisible() const override { return settingsVisible; }
  // One answer for every frame number; gotoFrame does not consult it and records its line
  // regardless.
  QString gotoFrameRefusal(long long) const override { return frameRefusal; }
  QString scriptStartRecord() override {
    calls << QStringLiteral("record");
    // Runs before recordRefusal is read, so the callback can still set what this call returns.
    if (onRecord) onRecord();
    return recordRefusal;
  }
  QString scriptStopRecord() override {
    calls << QStringLiteral("stop");
    return stopReason;
  }
  QString scriptSetUserParam(const QString& key, const QVariant& value) override {
    // The value is kept as text: the number 5 and the string "5" leave the same line.
    calls << QStringLiteral("param:%1=%2").arg(key, value.toString());
    return paramRefusal;
  }

  QWidget window;
  QWidget prefs;
  bool hasPrefs = true;
  bool browser = true;
  bool viewer = true;
  bool bin = true;
  bool settingsVisible = false;
  int device = -1;
  int devices = 2;
  int mode = 1;
  int frameCount = 0;
  QString loaded;
  QString loadRefusal;   // the viewer's answer to a load
  QString paramRefusal;  // the capture set-up's answer to a value
  QString frameRefusal;   // the viewer's answer to a frame
  QString recordRefusal;  // why a take did not start
  QString stopReason;     // why a take stopped
  QStringList items;
  QStringList calls;
  std::function<void()> onClose;
  std::function<void()> onDevice;
  std::function<void()> onRecord;
};
