// Lumaro's HTTP scripting server: every request names /category/command/value;
// the command runs on the GUI thread against the windows of a script target
// and the answer is a short JSON object.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

class QWidget;
class QAction;
struct mg_connection;
struct mg_context;

// What the scripting server drives. The main window implements it; tests use
// stand-ins. Viewer operations are called only while hasViewer() is true.
class LmrScriptTarget {
 public:
  virtual ~LmrScriptTarget() = default;

  // Main window.
  virtual QWidget* mainWindowWidget() = 0;
  virtual int deviceIndex() const = 0;
  virtual int deviceCount() const = 0;
  virtual QString deviceNameForIndex(int index) const = 0;
  virtual void deviceMenuChanged(QAction* action) = 0;
  virtual void setBinVisible(bool visible) = 0;
  virtual bool binVisible() const = 0;
  virtual void viewerModeSegmentChanged(int mode) = 0;
  virtual void setModeSegment(int segment) = 0;
  virtual void setViewerSettingsVisible(bool visible) = 0;
  virtual void closeMainWindow() = 0;

  // Bin window.
  virtual bool hasBrowser() const = 0;
  virtual void addItemsWithPaths(const QStringList& paths) = 0;
  virtual QStringList listOfItemPaths() const = 0;

  // Preferences window; null while there is none.
  virtual QWidget* preferencesWindow() = 0;

  // Viewer.
  virtual bool hasViewer() const = 0;
  // Empty when the clip was loaded, else why it was not.
  virtual QString setViewerToPlaybackAndLoadClip(const QString& path) = 0;
  virtual void play() = 0;
  virtual void stop(const QString& unused) = 0;
  virtual void pause() = 0;
  virtual void gotoInPoint() = 0;
  virtual void gotoOutPoint() = 0;
  virtual void gotoFrame(int frame) = 0;
  // Empty when the viewer can go to the frame (a time-code frame count),
  // else why not.
  virtual QString gotoFrameRefusal(long long frame) const = 0;
  virtual QString loadedFilePath() const = 0;
  virtual int frames() const = 0;
  virtual int viewerMode() const = 0;
  virtual bool viewerSettingsVisible() const = 0;
  // Starts a take for a script; empty when the recording began, else why not.
  virtual QString scriptStartRecord() = 0;
  // Stops the take; why Lumaro stopped it or what its stop found wrong,
  // with the frames written, or empty.
  virtual QString scriptStopRecord() = 0;
  // Empty when the capture set-up took the value, else why it refused it.
  virtual QString scriptSetUserParam(const QString& key, const QVariant& value) = 0;
};

// Value syntax and reply writers.
QString fixUpPathFromServer(QString path);
bool cleanupBool(QString text);
QString qsizeToJson(QSize size);
QString qpointToJson(QPoint point);
QString intToJson(int value);
QString boolToJson(bool value);
QString qstringlistToJson(QStringList list);
QString qstringToJson(QString text, bool nullForEmpty);
// {"error": "text"}: the reply of a command that could not do its work.
QString errorToJson(QString text);

// A request's header lines, name and value, as they came.
using LmrRequestHeaders = QList<QPair<QByteArray, QByteArray>>;

// True for requests a web page sends to the server on address:port: Origin,
// Sec-Fetch-Site other than none, a Host or Referer naming another server,
// two Hosts.
bool refusedAsWebRequest(const LmrRequestHeaders& headers, int port, const QString& address);
// The category, command and value of a decoded request path
// (/category/command/value; runs of slashes count as one, missing pieces are
// empty, further ones ignored; a value keeps its backslashes).
void splitRequestPath(const QString& path, QString& group, QString& method, QString& params);

// The listening address when the user set none.
extern const char* const kLmrScriptingDefaultAddress;

class LmrScriptingServer : public QObject {
  Q_OBJECT

 public:
  explicit LmrScriptingServer(LmrScriptTarget* target, QObject* parent = nullptr);
  ~LmrScriptingServer() override;

  // Stops a running server, then listens on address:port. False when the
  // library could not start (port taken, address not usable).
  bool scriptingServerStart(int port, const QString& address = QString::fromLatin1(kLmrScriptingDefaultAddress));
  // Answers nothing more: waiting requests are released unanswered, then the
  // library's threads are stopped. Safe to call while requests wait.
  void scriptingServerStop();
  bool running() const { return gMongooseContext != nullptr; }
  int port() const { return port_; }
  // The address it listens on.
  const QString& address() const { return address_; }
  // Requests whose workers wait for the GUI thread.
  int pendingRequests();

  // While held, requests wait in their workers without reaching the GUI
  // thread; releasing hands them over in the order they came.
  void holdRequests(bool hold);

  // Worker thread: hands the request to the GUI thread and waits for its answer.
  void handleServerCommand(void* conn, QString group, QString method, QString params);
  // refusedAsWebRequest for this server's address and port.
  bool refusedAsWebRequest(const LmrRequestHeaders& headers) const;

  // GUI thread: dispatch by category; the reply body.
  QString serverCommand(QString group, QString method, QString params);
  QString serverCommandApp(QString method, QString params);
  QString serverCommandBin(QString method, QString params);
  QString serverCommandViewer(QString method, QString params);
  QString serverCommandPrefs(QString method, QString params);
  QString serverCommandLog(QString method, QString params);
  QString serverCommandCapture(QString method, QString params);

 private:
  struct Request;
  void answer(const std::shared_ptr<Request>& request);
  void post(const std::shared_ptr<Request>& request);
  void switchToCaptureMode();

  LmrScriptTarget* target_;
  mg_context* gMongooseContext = nullptr;
  int port_ = 0;
  QString address_;

  std::mutex mutex_;
  std::condition_variable answered_;
  bool accepting_ = false;
  bool holding_ = false;
  std::list<std::shared_ptr<Request>> pending_;
};
