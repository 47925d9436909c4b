// Arbitrary text as scripting requests on a stand-in target: lines that start
// with "/" are request paths, percent-decoded as the HTTP library decodes them
// and run in order; other lines are header lines ("Name: value") for the
// web-request refusal. Every reply is empty or one JSON object, and the
// windows stay within the screen.
#include <cstdint>
#include <cstdlib>

#include <QApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>

#include <civetweb.h>

#include "lmrscriptingserver.h"
#include "scripttargetstandin.h"

namespace {

QString Decoded(const QByteArray& line) {
  QByteArray out(line.size() + 1, '\0');
  const int n = mg_url_decode(line.constData(), int(line.size()), out.data(), int(out.size()), 0);
  return n < 0 ? QString() : QString::fromUtf8(out.constData(), n);
}

bool Within(const QWidget& widget, QSize area) {
  return widget.width() <= area.width() && widget.height() <= area.height();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "fuzz_scriptingrequest";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends: destroying it at exit races the toolkit's own teardown.
  new QApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  ScriptTargetStandIn target;
  LmrScriptingServer server(&target);
  const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
  // The stand-in's windows start within the screen; requests keep them there.
  target.window.resize(target.window.size().boundedTo(area));
  target.prefs.resize(target.prefs.size().boundedTo(area));
  LmrRequestHeaders headers;
  int requests = 0;
  for (const QByteArray& line : input.split('\n')) {
    if (line.startsWith('/')) {
      // play_file pauses on purpose; a few requests per input keep runs short.
      if (++requests > 16) break;
      QString group, method, params;
      splitRequestPath(Decoded(line), group, method, params);
      const QString reply = server.serverCommand(group, method, params);
      if (!reply.isEmpty() && !QJsonDocument::fromJson(reply.toUtf8()).isObject()) std::abort();
      if (!Within(target.window, area) || !Within(target.prefs, area)) std::abort();
    } else {
      const int colon = line.indexOf(':');
      if (colon > 0) headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
  }
  for (const QString& address : {QStringLiteral("127.0.0.1"), QStringLiteral("0.0.0.0"), QStringLiteral("::1")})
    refusedAsWebRequest(headers, 8080, address);
  return 0;
}
