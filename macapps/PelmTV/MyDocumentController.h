// The player program around its documents: the three preferences, the one
// video-output client, the help and preferences windows, and the rules that
// decide which open document plays to the device.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class MyPlayer;
class MyVideoOut;
class QCheckBox;
class QMenu;
class QMenuBar;
class QTextBrowser;
class QWidget;

class MyDocumentController : public QObject {
  Q_OBJECT
public:
  MyDocumentController();
  ~MyDocumentController() override;

  // Start-up: preferences, notifications, the video-output client.
  void applicationWillFinishLaunching();
  void applicationWillTerminate();
  bool applicationShouldOpenUntitledFile() const { return false; }
  MyPlayer* openUntitledDocument();
  MyPlayer* openDocument(const QString& path, bool shift = false);
  static QString untitledMoviePath();

  MyVideoOut* videoOut() const { return m_videoOut.get(); }
  bool promptForSaveOnMarkInOut() const { return m_defaultPromptForSave != 0; }
  bool ccEnabled() const { return m_defaulCCEnabled != 0; }
  bool backgroundPlayback() const { return m_defaulBackgroundPlayback != 0; }
  bool backgroundPlaybackEnabled() const { return backgroundPlayback(); }

  // Preference actions (the check boxes' values).
  void doPromptForSaveButton(int value);
  void doEnableCC(int value);
  void doEnableBackgroundPlayback(int value);

  // Window notifications.
  void rotateWindows(MyPlayer* current);
  void docWindowDidBecomeMain(MyPlayer* document);
  void docWindowDidResignMain(MyPlayer* document);
  void docWindowWillClose(QWidget* window);
  void documentClosed(MyPlayer* document);

  MyPlayer* docResignedMain() const { return m_docResignedMain; }
  const std::vector<MyPlayer*>& documents() const { return m_documents; }

  // The application's menus in a document window's bar.
  void addApplicationMenus(QMenuBar* bar, MyPlayer* document);
  QWidget* preferencesWindow();
  QWidget* helpWindow();
  QString helpText() const;

private:
  QPointer<QTextBrowser> m_helpText;
  QCheckBox* m_prefPromptForSaveButton = nullptr;
  QCheckBox* m_prefEnableCCButton = nullptr;
  QCheckBox* m_prefBackgroundPlaybackButton = nullptr;
  MyPlayer* m_docResignedMain = nullptr;
  std::unique_ptr<MyVideoOut> m_videoOut;
  int m_defaultPromptForSave = 1;
  int m_defaulCCEnabled = 1;
  int m_defaulBackgroundPlayback = 0;

  std::vector<MyPlayer*> m_documents;
  QWidget* m_preferences = nullptr;
};
