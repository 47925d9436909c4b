/*
 * Keeps the application's open players, its preferences and help windows and the shared video
 * output, and decides which player may go on playing in the background.
 * applicationWillFinishLaunching prepares the movie toolbox and the output; openDocument then adds
 * players to m_documents and documentClosed takes them out. When a window stops being main, its
 * player resigns at once or, with background playback on, is held in m_docResignedMain until
 * another document becomes main or a window reporting here closes. Preference changes go to a
 * member and to QSettings together.
 */
#include "MyDocumentController.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

#include "MyPlayer.h"
#include "MyVideoOut.h"
#include "vyxmovies.h"

namespace {

// These strings are the keys in the user's stored settings; changing a spelling loses the saved
// choice.
const char* const kPromptForSave = "PromptForSave";
const char* const kCCEnabled = "CCEnabledKey";
const char* const kBackgroundEnabled = "BackgroundEnabledEnabledKey";

// A window whose closing the controller hears of.
class NotifyingWindow : public QWidget {
public:
  NotifyingWindow(MyDocumentController* controller) : m_controller(controller) {}

protected:
  void closeEvent(QCloseEvent* event) override {
    // The controller hears of it before the base class handles the close, while the window is
    // still there.
    m_controller->docWindowWillClose(this);
    QWidget::closeEvent(event);
  }

private:
  MyDocumentController* m_controller;
};

}  // namespace

MyDocumentController::MyDocumentController() {
  QSettings settings;
  // The defaults, for keys the user never changed.
  m_defaultPromptForSave = settings.value(kPromptForSave, 1).toInt();
  m_defaulCCEnabled = settings.value(kCCEnabled, 1).toInt();
  m_defaulBackgroundPlayback = settings.value(kBackgroundEnabled, 0).toInt();
}

MyDocumentController::~MyDocumentController() {
  // Loops over a copy, so documentClosed may erase from m_documents while the players are being
  // deleted.
  for (MyPlayer* d : std::vector<MyPlayer*>(m_documents)) delete d;
  // Neither window has a Qt parent to delete it; one that was never built is null, which delete
  // accepts.
  delete m_preferences;
  delete m_helpText;
}

QString MyDocumentController::untitledMoviePath() {
  return QDir(QCoreApplication::applicationDirPath()).filePath("Resources/Untitled.mov");
}

void MyDocumentController::applicationWillFinishLaunching() {
  // The toolbox has to be entered before any other movie call.
  EnterMovies();
  QSettings settings;
  // Reads again what the constructor read, so values stored in between count.
  m_defaultPromptForSave = settings.value(kPromptForSave, 1).toInt();
  m_defaulCCEnabled = settings.value(kCCEnabled, 1).toInt();
  m_defaulBackgroundPlayback = settings.value(kBackgroundEnabled, 0).toInt();
  preferencesWindow();
  m_videoOut = std::make_unique<MyVideoOut>(VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV"));
  // The output did not exist when the setting was read, so it is told here; later changes reach it
  // through doEnableCC.
  m_videoOut->setCCEnabled(ccEnabled());
}

void MyDocumentController::applicationWillTerminate() {
  // A held player that is still in m_documents is told again by the loop, so resign() has to bear
  // a repeat.
  if (m_docResignedMain) m_docResignedMain->resign();
  for (MyPlayer* d : m_documents) d->resign();
  QSettings().sync();
}

MyPlayer* MyDocumentController::openDocument(const QString& path, bool shift) {
  // Both paths are made absolute before they are compared, so a relative path to Untitled.mov
  // still counts as the placeholder. Symbolic links are not resolved.
  const bool placeholder = QFileInfo(path).absoluteFilePath() == QFileInfo(untitledMoviePath()).absoluteFilePath();
  auto* document = new MyPlayer(this, QFileInfo(path).absoluteFilePath(), placeholder);
  // Listed before it loads and shows, so anything that searches m_documents during either step
  // finds it.
  m_documents.push_back(document);
  document->windowControllerDidLoadNib(shift);
  document->show();
  return document;
}

MyPlayer* MyDocumentController::openUntitledDocument() { return openDocument(untitledMoviePath()); }

void MyDocumentController::documentClosed(MyPlayer* document) {
  // An unlisted document is ignored, and the others keep their order, which rotateWindows goes by.
  m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), document), m_documents.end());
  // Dropped without resign(), so no later switch or close calls into a player that has gone.
  if (m_docResignedMain == document) m_docResignedMain = nullptr;
}

// --- Preferences ---------------------------------------------------------------------------

void MyDocumentController::doPromptForSaveButton(int value) {
  m_defaultPromptForSave = value;
  QSettings().setValue(kPromptForSave, value);
}

void MyDocumentController::doEnableCC(int value) {
  m_defaulCCEnabled = value;
  QSettings().setValue(kCCEnabled, value);
  // Without an output yet, the value waits in the member until launch hands it over.
  if (m_videoOut) m_videoOut->setCCEnabled(value != 0);
}

void MyDocumentController::doEnableBackgroundPlayback(int value) {
  m_defaulBackgroundPlayback = value;
  QSettings().setValue(kBackgroundEnabled, value);
  // Forgotten, not stopped: it plays on until it resigns for another reason.
  if (value == 0) m_docResignedMain = nullptr;
}

QWidget* MyDocumentController::preferencesWindow() {
  // Built once and reused, so the check boxes keep their state between openings.
  if (m_preferences) return m_preferences;
  m_preferences = new NotifyingWindow(this);
  m_preferences->setObjectName("preferences");
  m_preferences->setWindowTitle("PelmTV Preferences");
  auto* layout = new QVBoxLayout(m_preferences);
  auto box = [&](QCheckBox** b, const char* title, int value, void (MyDocumentController::*action)(int)) {
    *b = new QCheckBox(title, m_preferences);
    (*b)->setChecked(value != 0);
    layout->addWidget(*b);
    // Connected after setChecked, so showing the stored value does not write it back to the
    // settings. The action is captured by value because box is gone by the time a toggle arrives.
    connect(*b, &QCheckBox::toggled, this, [this, action](bool on) { (this->*action)(on ? 1 : 0); });
  };
  box(&m_prefPromptForSaveButton, "Moving a mark asks to save the movie", m_defaultPromptForSave,
      &MyDocumentController::doPromptForSaveButton);
  box(&m_prefEnableCCButton, "Send closed captions to the output", m_defaulCCEnabled,
      &MyDocumentController::doEnableCC);
  box(&m_prefBackgroundPlaybackButton, "Keep playing to the output in the background", m_defaulBackgroundPlayback,
      &MyDocumentController::doEnableBackgroundPlayback);
  return m_preferences;
}

QString MyDocumentController::helpText() const {
  QFile file(":/PelmTV/PelmTV_Help.html");
  // If the resource cannot be opened, the help window simply comes up empty.
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

QWidget* MyDocumentController::helpWindow() {
  // Closing only hides this window, so the next call returns the same one.
  if (m_helpText == nullptr) {
    m_helpText = new QTextBrowser;
    m_helpText->setObjectName("helpText");
    m_helpText->setWindowTitle("PelmTV Help");
    m_helpText->setHtml(helpText());
    m_helpText->resize(560, 480);
  }
  return m_helpText;
}

// --- Who owns the output -------------------------------------------------------------------

void MyDocumentController::docWindowDidBecomeMain(MyPlayer* document) {
  // A player that becomes main again itself is not resigned and stays recorded.
  if (m_docResignedMain && m_docResignedMain != document) {
    MyPlayer* previous = m_docResignedMain;
    // Cleared before resign(), so calls made back into the controller from there find no held
    // player.
    m_docResignedMain = nullptr;
    previous->resign();
  }
}

void MyDocumentController::docWindowDidResignMain(MyPlayer* document) {
  if (document == nullptr) return;
  if (backgroundPlayback()) m_docResignedMain = document;
  else document->resign();
}

// The window is not looked at: closing any window that reports here ends background playback, the
// preferences window included.
void MyDocumentController::docWindowWillClose(QWidget*) {
  if (m_docResignedMain == nullptr) return;
  MyPlayer* previous = m_docResignedMain;
  m_docResignedMain = nullptr;
  previous->resign();
}

void MyDocumentController::rotateWindows(MyPlayer* current) {
  // With players A, B and C, current A leads to B and current C wraps round to A. A lone or
  // unlisted player changes nothing.
  if (m_documents.size() < 2) return;
  auto it = std::find(m_documents.begin(), m_documents.end(), current);
  if (it == m_documents.end()) return;
  ++it;
  MyPlayer* next = it == m_documents.end() ? m_documents.front() : *it;
  next->raise();
  next->activateWindow();
}

// --- Menus ---------------------------------------------------------------------------------

void MyDocumentController::addApplicationMenus(QMenuBar* bar, MyPlayer* document) {
  // An existing first entry is taken as the File menu, so on a bar that is not empty it must carry
  // a menu.
  QMenu* file = bar->actions().isEmpty() ? bar->addMenu("File") : bar->actions().first()->menu();
  file->addAction("New", QKeySequence::New, this, [this] { openUntitledDocument(); });
  file->addAction("Open...", QKeySequence::Open, this, [this, document] {
    auto* panel = new QFileDialog(document, "Open", QDir::homePath(), "Movies (*.mov *.mp4 *.m4v);;All files (*)");
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    // open() below returns at once, so the panel blocks only its own window and deletes itself
    // when closed.
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) {
      // Shift is read at the moment the file is chosen, not when the menu entry was used.
      openDocument(path, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    panel->open();
  });
  file->addAction("Preferences...", this, [this] {
    preferencesWindow()->show();
    preferencesWindow()->raise();
  });
  file->addSeparator();

  // The output's menus are filled when they open.
  QMenu* videoOut = bar->addMenu("VideoOut");
  QMenu* display = bar->addMenu("Display");
  auto fill = [this](QMenu* menu, bool modes) {
    // Clearing removes the entries of the last opening, so titles, checks and enabled states come
    // fresh from the output each time.
    menu->clear();
    if (!m_videoOut) {
      menu->addAction("Off")->setEnabled(false);
      return;
    }
    for (const MyMenuEntry& e : modes ? m_videoOut->displayModeMenu() : m_videoOut->videoOutMenu()) {
      QAction* a = menu->addAction(QString::fromStdString(e.title));
      a->setCheckable(true);
      a->setChecked(e.checked);
      a->setEnabled(e.enabled);
      a->setData(e.tag);
      // The tag is copied because e refers to a list entry that no longer exists when the user
      // picks the action.
      connect(a, &QAction::triggered, this, [this, modes, tag = e.tag] {
        if (modes) m_videoOut->changeDisplayMode(tag);
        else m_videoOut->changeVideoOut(tag);
      });
    }
  };
  // fill is captured by value, since the local ends with this method while the menus live on.
  connect(videoOut, &QMenu::aboutToShow, this, [fill, videoOut] { fill(videoOut, false); });
  connect(display, &QMenu::aboutToShow, this, [fill, display] { fill(display, true); });

  QMenu* help = bar->addMenu("Help");
  help->addAction("PelmTV Help", this, [this] {
    helpWindow()->show();
    helpWindow()->raise();
  });
}
