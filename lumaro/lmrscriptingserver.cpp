/*
 * Answers HTTP requests with commands run on the GUI thread. A civetweb worker checks the peer and
 * the headers, splits the path into group, method and parameters, and blocks in
 * handleServerCommand; the queued answer() runs the command against the target, writes the JSON
 * reply on the worker's connection and wakes it. mutex_ guards the pending list, the request
 * states and the accepting and holding flags, and is not held while a command runs. Stopping must
 * drop the waiting requests before mg_stop, which waits for the workers.
 */
#include "lmrscriptingserver.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QHostAddress>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <civetweb.h>
#include <unistd.h>

#include <limits>

#include "lmrpeerowner.h"
#include "lmrwindowsize.h"
#include "vyxsystemtime.h"

const char* const kLmrScriptingDefaultAddress = "127.0.0.1";

// Shared by the waiting worker and the queued answer, so it outlives whichever finishes first.
// state leaves Waiting once, under mutex_. conn may be used only while state is Waiting, as the
// worker then still blocks inside the library's callback and keeps the connection open.
struct LmrScriptingServer::Request {
  enum State { Waiting, Answered, Dropped };
  mg_connection* conn = nullptr;
  QString group;
  QString method;
  QString params;
  State state = Waiting;
  bool posted = false;  // handed to the GUI thread
};

namespace {

const char kForbidden[] = "HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\nContent-Type: application/json\r\n\r\n";

// The peer check: a client of this machine (any client when the server
// listens on loopback, else one whose address is one of this machine's own)
// is served only while its socket is listed and belongs to this user, so a
// client that closed or reset its connection is refused as well; a client
// of another machine (the address opened to the network) is served. The
// library gives no local address of the connection, so a peer is placed by
// its own address.
bool refusedAsAnotherUser(const mg_request_info* info, const QString& listening) {
  const QHostAddress peer(QString::fromLatin1(info->remote_addr));
  const QHostAddress listener(listening);
  LMR::PeerSocket socket;
  const bool found = LMR::localPeerOwner(peer, quint16(info->remote_port), quint16(info->server_port), &socket);
  const QString why = LMR::peerRefusal(listener, peer, found ? &socket : nullptr, uint(geteuid()));
  if (why.isEmpty()) return false;
  qWarning().noquote() << QStringLiteral("Scripting request from %1 port %2 refused: %3")
                              .arg(peer.toString())
                              .arg(info->remote_port)
                              .arg(why);
  return true;
}

// Runs on a library worker thread for each request. Returning 1 tells civetweb that the request
// has been dealt with, so it does not go on to serve a file. Both refusals come before the path is
// split, so a refused client reaches no command.
int begin_request_handler(mg_connection* conn) {
  const mg_request_info* info = mg_get_request_info(conn);
  auto* server = static_cast<LmrScriptingServer*>(info->user_data);
  if (refusedAsAnotherUser(info, server->address())) {
    mg_write(conn, kForbidden, sizeof(kForbidden) - 1);
    return 1;
  }
  LmrRequestHeaders headers;
  for (int i = 0; i < info->num_headers && i < int(sizeof info->http_headers / sizeof info->http_headers[0]); ++i)
    headers.append({QByteArray(info->http_headers[i].name), QByteArray(info->http_headers[i].value)});
  if (server->refusedAsWebRequest(headers)) {
    mg_write(conn, kForbidden, sizeof(kForbidden) - 1);
    return 1;
  }
  // The decoded path as it came: the library's cleaned form turns a
  // backslash of a file name into a slash.
  const char* uri = info->local_uri_raw ? info->local_uri_raw : info->request_uri;
  QString group, method, params;
  splitRequestPath(QString::fromUtf8(uri ? uri : ""), group, method, params);
  server->handleServerCommand(conn, group, method, params);
  return 1;
}

// While a command runs, a modal box it opens is closed at once and its text
// logged and kept for the reply: a request never waits for someone to click.
class ModalBoxDismisser : public QObject {
 public:
  // Installed on the application, the filter sees the events of every object on the GUI thread, so
  // it exists just for the length of one command.
  ModalBoxDismisser() { QCoreApplication::instance()->installEventFilter(this); }
  ~ModalBoxDismisser() override { QCoreApplication::instance()->removeEventFilter(this); }

  // The texts of the boxes closed, in the order they opened.
  const QStringList& closed() const { return closed_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* dialog = qobject_cast<QDialog*>(watched);
      if (dialog != nullptr && dialog->isModal()) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        const QString text = box ? box->text() : dialog->windowTitle();
        qDebug().noquote() << "Scripting command closed a box:" << text;
        if (!text.isEmpty()) closed_ << text;
        // exec() shows the dialog before it starts its own event loop; the queued call waits for
        // that loop and ends it.
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QStringList closed_;
};

int toIntOrZero(const QString& text) { return text.toInt(); }

// "800x600" split at x gives 800 and 600. "800" has one part and returns false with a and b
// untouched; "800xabc" has two and returns true with 800 and 0.
bool parsePair(const QString& value, QChar separator, int& a, int& b) {
  const QStringList parts = value.split(separator);
  if (parts.size() != 2) return false;
  a = toIntOrZero(parts.at(0));
  b = toIntOrZero(parts.at(1));
  return true;
}

QString jsonString(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('"');
  for (QChar c : text) {
    switch (c.unicode()) {
      case '"': out += QLatin1String("\\\""); break;
      case '\\': out += QLatin1String("\\\\"); break;
      case '\b': out += QLatin1String("\\b"); break;
      case '\f': out += QLatin1String("\\f"); break;
      case '\n': out += QLatin1String("\\n"); break;
      case '\r': out += QLatin1String("\\r"); break;
      case '\t': out += QLatin1String("\\t"); break;
      default:
        if (c.unicode() < 0x20)
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

}  // namespace

// A slash would end the parameter piece in splitRequestPath, so clients write each one as a
// question mark: "?tmp?a.mov" becomes "/tmp/a.mov". In the URL it has to be encoded as %3F, since
// a bare one starts the query.
QString fixUpPathFromServer(QString path) { return path.replace(QLatin1Char('?'), QLatin1Char('/')); }

// False only for "false" in any case and for numbers equal to zero, such as "0" or "00". All other
// text is true, "no" and the empty text included.
bool cleanupBool(QString text) {
  if (text.toLower() == QLatin1String("false")) return false;
  bool ok = false;
  const long long value = text.toLongLong(&ok, 10);
  return !(ok && value == 0);
}

QString qsizeToJson(QSize size) {
  return QStringLiteral("{\"value\": {\"w\": %1,\"h\": %2}}").arg(size.width()).arg(size.height());
}

QString qpointToJson(QPoint point) {
  return QStringLiteral("{\"value\": {\"x\": %1,\"y\": %2}}").arg(point.x()).arg(point.y());
}

QString intToJson(int value) { return QStringLiteral("{\"value\": %1}").arg(value); }

QString boolToJson(bool value) {
  return QStringLiteral("{\"value\": %1}").arg(value ? QLatin1String("true") : QLatin1String("false"));
}

QString qstringlistToJson(QStringList list) {
  QStringList items;
  items.reserve(list.size());
  for (const QString& item : list) items << jsonString(item);
  return QStringLiteral("{\"value\": [%1]}").arg(items.join(QLatin1Char(',')));
}

QString qstringToJson(QString text, bool nullForEmpty) {
  if (text.isEmpty() && nullForEmpty) return QStringLiteral("{\"value\": null}");
  return QStringLiteral("{\"value\": %1}").arg(jsonString(text));
}

QString errorToJson(QString text) { return QStringLiteral("{\"error\": %1}").arg(jsonString(text)); }

LmrScriptingServer::LmrScriptingServer(LmrScriptTarget* target, QObject* parent) : QObject(parent), target_(target) {
  // The static makes the library start once per process, however many servers are created.
  static const unsigned initialised = mg_init_library(0);
  (void)initialised;
}

// The workers use the mutex and the pending list, so they have to end before these members are
// destroyed.
LmrScriptingServer::~LmrScriptingServer() { scriptingServerStop(); }

// Returns false when civetweb cannot start, for instance because the port is taken. A running
// server is stopped first, so calling this again moves it to the new port and address.
bool LmrScriptingServer::scriptingServerStart(int port, const QString& address) {
  if (gMongooseContext) scriptingServerStop();
  // Set before the workers exist, since they read address_ and port_ without the lock.
  address_ = address.trimmed().isEmpty() ? QString::fromLatin1(kLmrScriptingDefaultAddress) : address.trimmed();
  port_ = port;
  const QHostAddress host(address_);
  // An IPv6 address needs brackets to keep its colons apart from the port: "::1" and 8080 give
  // "[::1]:8080".
  const QString hostText = host.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(address_)
                                                                            : address_;
  const QByteArray listening = QStringLiteral("%1:%2").arg(hostText).arg(port).toLatin1();
  // Few workers, and a request head that must arrive within a few seconds:
  // clients that send slowly cannot hold every worker for long.
  const char* options[] = {"listening_ports", listening.constData(), "num_threads", "20",
                           "request_timeout_ms", "5000", nullptr};
  mg_callbacks callbacks{};
  callbacks.begin_request = begin_request_handler;
  {
    // Must come before mg_start: a worker can take a request before that call returns, and would
    // drop it unanswered.
    std::lock_guard<std::mutex> lock(mutex_);
    accepting_ = true;
  }
  gMongooseContext = mg_start(&callbacks, this, options);
  if (!gMongooseContext) {
    std::lock_guard<std::mutex> lock(mutex_);
    accepting_ = false;
  }
  return gMongooseContext != nullptr;
}

void LmrScriptingServer::scriptingServerStop() {
  if (!gMongooseContext) return;
  {
    // Release every waiting worker before the library waits for them.
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared under the same lock that empties the list, so a request arriving between here and
    // mg_stop returns at once instead of waiting for an answer that this thread, busy in mg_stop,
    // could not give.
    accepting_ = false;
    for (const auto& request : pending_) request->state = Request::Dropped;
    pending_.clear();
  }
  answered_.notify_all();
  mg_stop(gMongooseContext);
  gMongooseContext = nullptr;
}

namespace {

// host:port naming the server that listens on address:port.
bool ownAuthority(const QString& authority, int port, const QString& address) {
  const QString text = authority.trimmed().toLower();
  // The last colon, as a bracketed IPv6 address holds others: "[::1]:8080" gives the name "[::1]"
  // and the port "8080". Text without a port is refused, even when the server listens on 80.
  const int colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon < 0 || text.mid(colon + 1) != QString::number(port)) return false;
  QString name = text.left(colon);
  if (name == QLatin1String("localhost") || name == QLatin1String("127.0.0.1")) return true;
  if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) name = name.mid(1, name.size() - 2);
  const QHostAddress named(name);
  const QHostAddress listening(address);
  // Not a literal address, so a host name: it has to equal the address the server was started
  // with.
  if (named.isNull()) return name == address.toLower();
  // A literal address reaches this server only when it listens there; names
  // other than its own are what a rebound web page sends.
  if (named == listening || named.isLoopback()) return true;
  // On a wildcard address the server is reached through any of the machine's addresses, which are
  // not known here, so every literal address passes.
  return listening == QHostAddress::AnyIPv4 || listening == QHostAddress::AnyIPv6 || listening == QHostAddress::Any;
}

}  // namespace

// Browsers add headers that a plain script does not, and these tell a web page's request apart.
// One offending header is enough to refuse; headers not named here are ignored.
bool refusedAsWebRequest(const LmrRequestHeaders& headers, int port, const QString& address) {
  int hosts = 0;
  for (const auto& header : headers) {
    const QByteArray& name = header.first;
    const QByteArray& value = header.second;
    if (qstricmp(name.constData(), "Origin") == 0) return true;
    // Browsers send "none" when the user opened the address directly, for example by typing it.
    if (qstricmp(name.constData(), "Sec-Fetch-Site") == 0 && qstricmp(value.trimmed().constData(), "none") != 0)
      return true;
    if (qstricmp(name.constData(), "Host") == 0) {
      if (++hosts > 1 || !ownAuthority(QString::fromLatin1(value), port, address)) return true;
    }
    if (qstricmp(name.constData(), "Referer") == 0) {
      // Only a page of this server's own origin may be named.
      const QUrl page(QString::fromLatin1(value.trimmed()), QUrl::StrictMode);
      if (!page.isValid() || page.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 ||
          page.host().isEmpty() || !page.userInfo().isEmpty())
        return true;
      const QString host =
          page.host().contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(page.host()) : page.host();
      // A page address without a port counts as port 80, so host localhost is tested as
      // "localhost:80" and passes only when the server listens on 80.
      if (!ownAuthority(QStringLiteral("%1:%2").arg(host).arg(page.port(80)), port, address)) return true;
    }
  }
  return false;
}

// "/viewer/goto_frame/120" gives viewer, goto_frame and 120; "/app/size" leaves params empty.
// Pieces after the third are dropped, so a parameter cannot contain a slash.
void splitRequestPath(const QString& path, QString& group, QString& method, QString& params) {
  // Runs of slashes count as one; backslashes and dots stay in their piece.
  const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  auto piece = [&pieces](int i) { return i < pieces.size() ? pieces.at(i) : QString(); };
  group = piece(0);
  method = piece(1);
  params = piece(2);
}

bool LmrScriptingServer::refusedAsWebRequest(const LmrRequestHeaders& headers) const {
  return ::refusedAsWebRequest(headers, port_, address_);
}

int LmrScriptingServer::pendingRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(pending_.size());
}

// While held, requests are queued and their workers wait, but nothing new is handed to the GUI
// thread. Letting go posts them in order of arrival.
void LmrScriptingServer::holdRequests(bool hold) {
  std::lock_guard<std::mutex> lock(mutex_);
  holding_ = hold;
  if (!hold)
    for (const auto& request : pending_) post(request);
}

// Called with mutex_ held, which also guards the posted flag. The flag stops holdRequests(false)
// from queueing a request twice. The connection has to be queued: a direct call on the GUI thread
// would run answer(), which locks mutex_ again, and deadlock.
void LmrScriptingServer::post(const std::shared_ptr<Request>& request) {
  if (request->posted) return;
  request->posted = true;
  QMetaObject::invokeMethod(this, [this, request] { answer(request); }, Qt::QueuedConnection);
}

// Runs on the worker and returns when the request is answered or dropped. Returning earlier would
// let the library close the connection while answer() might still write to it.
void LmrScriptingServer::handleServerCommand(void* conn, QString group, QString method, QString params) {
  auto request = std::make_shared<Request>();
  request->conn = static_cast<mg_connection*>(conn);
  request->group = std::move(group);
  request->method = std::move(method);
  request->params = std::move(params);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!accepting_) return;
    pending_.push_back(request);
    if (!holding_) post(request);
    // notify_all wakes every waiting worker, so each looks at its own request's state and sleeps
    // on if it is still Waiting. The wait gives up the lock, letting answer() take it.
    answered_.wait(lock, [&request] { return request->state != Request::Waiting; });
    if (request->state == Request::Dropped) return;
  }
  VyxTime::SleepInMicroseconds(20000);
}

void LmrScriptingServer::answer(const std::shared_ptr<Request>& request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (request->state != Request::Waiting) return;
  }
  QByteArray body;
  {
    // Run without the lock: the command may stop the server, which takes mutex_, or run a nested
    // event loop in which another answer() is delivered.
    const ModalBoxDismisser dismisser;
    QString text = serverCommand(request->group, request->method, request->params);
    // A box nobody could answer means the command did not do its work.
    if (!dismisser.closed().isEmpty()) text = errorToJson(dismisser.closed().join(QLatin1Char('\n')));
    body = text.toUtf8();
  }
  // Content-Length counts UTF-8 bytes, not characters. The status is 200 for errors too; a client
  // recognises them by the "error" key in the body.
  QByteArray reply = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nContent-Type: application/json\r\n\r\n" + body;
  {
    // A command may have stopped the server; its worker then has given up.
    std::lock_guard<std::mutex> lock(mutex_);
    if (request->state != Request::Waiting) return;
    // The state check and the write share one lock, so the worker cannot be released, and its
    // connection closed, in between.
    mg_write(request->conn, reply.constData(), static_cast<size_t>(reply.size()));
    request->state = Request::Answered;
    pending_.remove(request);
  }
  answered_.notify_all();
}

// Commands that only change something return an empty text when they succeed, and so do unknown
// groups and methods: the client gets an empty body for each.
QString LmrScriptingServer::serverCommand(QString group, QString method, QString params) {
  qDebug().noquote() << "==COMMAND== " + QStringLiteral("%1/%2/%3").arg(group, method, params);
  if (group == QLatin1String("app")) return serverCommandApp(method, params);
  if (group == QLatin1String("bin")) return serverCommandBin(method, params);
  if (group == QLatin1String("viewer")) return serverCommandViewer(method, params);
  if (group == QLatin1String("prefs")) return serverCommandPrefs(method, params);
  if (group == QLatin1String("log")) return serverCommandLog(method, params);
  if (group == QLatin1String("capture")) return serverCommandCapture(method, params);
  return QString();
}

QString LmrScriptingServer::serverCommandApp(QString method, QString params) {
  QWidget* window = target_->mainWindowWidget();
  if (method == QLatin1String("set_size")) {
    int w = 0, h = 0;
    if (!params.isEmpty() && window && parsePair(params, QLatin1Char('x'), w, h))
      LMR::resizeWithinAvailableScreen(window, w, h);
  } else if (method == QLatin1String("set_position")) {
    int x = 0, y = 0;
    if (!params.isEmpty() && window && parsePair(params, QLatin1Char(','), x, y)) window->move(x, y);
  } else if (method == QLatin1String("set_device_index")) {
    if (params.isEmpty()) return QString();
    const int index = toIntOrZero(params);
    // -1 is accepted beside the real indexes: with two devices, -1, 0 and 1 pass and 2 is ignored.
    if (index == -1 || (index >= 0 && index < target_->deviceCount())) {
      // deviceMenuChanged takes a menu action, so a temporary one carries the index as its data;
      // it is destroyed at the end of this block.
      QAction action(target_->deviceNameForIndex(index), window);
      action.setData(index);
      target_->deviceMenuChanged(&action);
    }
  } else if (method == QLatin1String("size")) {
    return qsizeToJson(window ? window->size() : QSize());
  } else if (method == QLatin1String("position")) {
    return qpointToJson(window ? window->pos() : QPoint());
  } else if (method == QLatin1String("device_index")) {
    return intToJson(target_->deviceIndex());
  } else if (method == QLatin1String("quit")) {
    target_->closeMainWindow();
  }
  return QString();
}

QString LmrScriptingServer::serverCommandBin(QString method, QString params) {
  if (method == QLatin1String("add_files")) {
    if (params.isEmpty() || !target_->hasBrowser()) return QString();
    QStringList paths;
    for (const QString& piece : params.split(QStringLiteral("<=>"))) paths << fixUpPathFromServer(piece);
    target_->addItemsWithPaths(paths);
  } else if (method == QLatin1String("files")) {
    return qstringlistToJson(target_->hasBrowser() ? target_->listOfItemPaths() : QStringList());
  } else if (method == QLatin1String("set_visible")) {
    if (!params.isEmpty()) target_->setBinVisible(cleanupBool(params));
  } else if (method == QLatin1String("visible")) {
    return boolToJson(target_->binVisible());
  }
  return QString();
}

QString LmrScriptingServer::serverCommandViewer(QString method, QString params) {
  const bool viewer = target_->hasViewer();
  if (method == QLatin1String("load_file") || method == QLatin1String("play_file")) {
    if (!viewer || params.isEmpty()) return QString();
    // A refusal ends the command here, so play_file does not start playing whatever was loaded
    // before.
    const QString refusal = target_->setViewerToPlaybackAndLoadClip(fixUpPathFromServer(params));
    if (!refusal.isEmpty()) return errorToJson(refusal);
    if (method == QLatin1String("play_file")) {
      VyxTime::SleepInMicroseconds(100000);
      target_->play();
    }
  } else if (method == QLatin1String("play")) {
    if (viewer) target_->play();
  } else if (method == QLatin1String("stop")) {
    if (viewer) target_->stop(QString());
  } else if (method == QLatin1String("pause")) {
    if (viewer) target_->pause();
  } else if (method == QLatin1String("goto_in_point")) {
    if (viewer) target_->gotoInPoint();
  } else if (method == QLatin1String("goto_out_point")) {
    if (viewer) target_->gotoOutPoint();
  } else if (method == QLatin1String("goto_frame")) {
    if (!viewer || params.isEmpty()) return QString();
    bool number = false;
    const long long frame = params.toLongLong(&number, 10);
    // Checked as long long because gotoFrame takes an int: 2147483648 is refused here, where the
    // cast below would change it. Text that is no number is refused too, not read as 0 as in
    // set_size.
    if (!number || frame < 0 || frame > std::numeric_limits<int>::max())
      return errorToJson(
          QStringLiteral("\"%1\" is not a frame: goto_frame takes a time-code frame count.").arg(params));
    const QString refusal = target_->gotoFrameRefusal(frame);
    if (!refusal.isEmpty()) return errorToJson(refusal);
    target_->gotoFrame(int(frame));
  } else if (method == QLatin1String("set_mode")) {
    if (!viewer || params.isEmpty()) return QString();
    // Segments are 0 capture, 1 playback, 2 edit to tape. "output" is a second name for 2 and is
    // read back by mode as "edit_to_tape".
    if (params == QLatin1String("capture"))
      target_->viewerModeSegmentChanged(0);
    else if (params == QLatin1String("playback"))
      target_->viewerModeSegmentChanged(1);
    else if (params == QLatin1String("edit_to_tape") || params == QLatin1String("output"))
      target_->viewerModeSegmentChanged(2);
    else
      return errorToJson(QStringLiteral("There is no viewer mode \"%1\": the modes are capture, playback, "
                                        "edit_to_tape and output.")
                             .arg(params));
  } else if (method == QLatin1String("set_settings_visible")) {
    if (viewer && !params.isEmpty()) target_->setViewerSettingsVisible(cleanupBool(params));
  } else if (method == QLatin1String("loaded_file")) {
    return qstringToJson(viewer ? target_->loadedFilePath() : QString(), true);
  } else if (method == QLatin1String("frames")) {
    return intToJson(viewer ? target_->frames() : 0);
  } else if (method == QLatin1String("mode")) {
    if (!viewer) return qstringToJson(QString(), true);
    const int mode = target_->viewerMode();
    return qstringToJson(mode == 1   ? QStringLiteral("playback")
                         : mode == 2 ? QStringLiteral("edit_to_tape")
                                     : QStringLiteral("capture"),
                         true);
  } else if (method == QLatin1String("settings_visible")) {
    return boolToJson(viewer && target_->viewerSettingsVisible());
  }
  return QString();
}

QString LmrScriptingServer::serverCommandPrefs(QString method, QString params) {
  QWidget* prefs = target_->preferencesWindow();
  // Without a preferences window every method gives an empty reply, visible included.
  if (!prefs) return QString();
  if (method == QLatin1String("set_size")) {
    int w = 0, h = 0;
    if (!params.isEmpty() && parsePair(params, QLatin1Char('x'), w, h)) LMR::resizeWithinAvailableScreen(prefs, w, h);
  } else if (method == QLatin1String("set_position")) {
    int x = 0, y = 0;
    if (!params.isEmpty() && parsePair(params, QLatin1Char(','), x, y)) prefs->move(x, y);
  } else if (method == QLatin1String("set_visible")) {
    if (!params.isEmpty()) prefs->setVisible(cleanupBool(params));
  } else if (method == QLatin1String("size")) {
    return qsizeToJson(prefs->size());
  } else if (method == QLatin1String("position")) {
    return qpointToJson(prefs->pos());
  } else if (method == QLatin1String("visible")) {
    return boolToJson(prefs->isVisible());
  }
  return QString();
}

QString LmrScriptingServer::serverCommandLog(QString, QString) { return QString(); }

void LmrScriptingServer::switchToCaptureMode() {
  // Leaves the mode alone when it is capture already, so the change is not triggered again.
  if (target_->viewerMode() != 0) target_->setModeSegment(0);
}

QString LmrScriptingServer::serverCommandCapture(QString method, QString params) {
  if (!target_->hasViewer()) return QString();
  if (method == QLatin1String("set_file_name")) {
    switchToCaptureMode();
    if (params.isEmpty()) return QString();
    // The capture set-up judges the name (a clip name only: the capture
    // folder is the user's choice, not the client's).
    const QString refusal = target_->scriptSetUserParam(QStringLiteral("file_name"), fixUpPathFromServer(params));
    if (!refusal.isEmpty()) return errorToJson(refusal);
  } else if (method == QLatin1String("start_record")) {
    switchToCaptureMode();
    const QString refusal = target_->scriptStartRecord();
    if (!refusal.isEmpty()) return errorToJson(refusal);
  } else if (method == QLatin1String("stop_record")) {
    // Does not switch the mode, unlike the two commands above.
    const QString why = target_->scriptStopRecord();
    if (!why.isEmpty()) return errorToJson(why);
  }
  return QString();
}
