// The scripting server under ab: requests per second and mean latency of
// /app/size answered through the GUI thread, beside a bare civetweb handler
// that answers the same bytes from its worker, once after the same 20 ms
// pause and once without it, measured in the same run. The pause hides what
// the handler costs, so handler_ms is our mean latency less the pause and
// handler_ratio sets it beside the bare handler without the pause (below 1:
// ours is faster); ratio is the paused bare handler's requests per second
// over ours, that is our time per request over its (below 1: ours is
// faster). Two rounds, ours first in one and last in the other; a run of
// ab that does not get every reply with a 2xx status fails the benchmark.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTcpServer>

#include <civetweb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <string>

#include "lmrscriptingserver.h"
#include "scripttargetstandin.h"
#include "vyxbenchbrief.h"
#include "vyxsystemtime.h"

namespace {

// Requests of each run of ab.
const int kRequests = vyxbench::FullOrBrief(20000, 200);

struct AbFigures {
  double requestsPerSecond = 0;
  double meanMs = 0;
  long failed = -1;
  long complete = 0, non2xx = 0;
  // Every request answered, with a 2xx status, and ab's figures read.
  bool Ok() const { return complete == kRequests && failed == 0 && non2xx == 0 && requestsPerSecond > 0; }
};

int FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

double Field(const std::string& out, const char* label) {
  size_t at = out.find(label);
  return at == std::string::npos ? 0 : std::stod(out.substr(at + std::string(label).size()));
}

// Runs a command's output while the GUI thread serves, in its event loop
// (woken by each event, as Lumaro's is), until the command ends.
std::string Serving(const std::string& command) {
  QEventLoop loop;
  std::string out;
  std::thread run([&] {
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
      pclose(pipe);
    }
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  run.join();
  return out;
}

std::string Url(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/app/size"; }

// Runs ab against the port while the GUI thread serves.
AbFigures RunAb(int port) {
  const std::string out = Serving("ab -q -n " + std::to_string(kRequests) + " -c 20 " + Url(port) + " 2>&1");
  AbFigures figures;
  figures.requestsPerSecond = Field(out, "Requests per second:");
  figures.meanMs = Field(out, "Time per request:");
  figures.failed = out.find("Failed requests:") == std::string::npos
                       ? -1
                       : static_cast<long>(Field(out, "Failed requests:"));
  figures.complete = static_cast<long>(Field(out, "Complete requests:"));
  figures.non2xx = static_cast<long>(Field(out, "Non-2xx responses:"));
  return figures;
}

const char kBareReply[] =
    "HTTP/1.0 200 OK\r\nContent-Length: 31\r\nContent-Type: application/json\r\n\r\n"
    "{\"value\": {\"w\": 1280,\"h\": 720}}";

const int kPauseUs = 20000;

int BareHandler(mg_connection* conn) {
  mg_write(conn, kBareReply, sizeof(kBareReply) - 1);
  VyxTime::SleepInMicroseconds(kPauseUs);
  return 1;
}

int BareHandlerWithoutPause(mg_connection* conn) {
  mg_write(conn, kBareReply, sizeof(kBareReply) - 1);
  return 1;
}

// The body of one reply, fetched with curl.
std::string Reply(int port) { return Serving("curl -s " + Url(port)); }

// ab's figures for a bare civetweb handler; body, when given, gets one reply
// instead.
AbFigures RunBare(int (*handler)(mg_connection*), std::string* body = nullptr) {
  const std::string listening = "127.0.0.1:" + std::to_string(FreePort());
  const char* options[] = {"listening_ports", listening.c_str(), nullptr};
  mg_callbacks callbacks{};
  callbacks.begin_request = handler;
  AbFigures figures;
  if (mg_context* context = mg_start(&callbacks, nullptr, options)) {
    const int port = std::stoi(listening.substr(listening.find(':') + 1));
    if (body)
      *body = Reply(port);
    else
      figures = RunAb(port);
    mg_stop(context);
  }
  return figures;
}

void BM_ScriptingAppSize(benchmark::State& state) {
  int argc = 1;
  char name[] = "bench_lmrscriptingserver";
  char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ScriptTargetStandIn target;
  LmrScriptingServer server(&target);
  QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
  AbFigures ours, bare, unpaused;
  int rounds = 0;
  // Adds one run's figures to the sums; a run of ab that did not get every
  // reply fails the benchmark.
  auto add = [&](AbFigures& sum, const AbFigures& run, const char* who) {
    if (!run.Ok() && !state.error_occurred()) {
      const std::string why = std::string(who) + ": ab got " + std::to_string(run.complete) + " of " +
                              std::to_string(kRequests) + " replies (" + std::to_string(run.failed) + " failed, " +
                              std::to_string(run.non2xx) + " not 2xx)";
      state.SkipWithError(why.c_str());
    }
    sum.requestsPerSecond += run.requestsPerSecond;
    sum.meanMs += run.meanMs;
    sum.failed = std::max(sum.failed, 0L) + std::max(run.failed, 0L);
  };
  auto runOurs = [&] {
    AbFigures figures;
    std::string ourBody, bareBody;
    RunBare(BareHandlerWithoutPause, &bareBody);
    if (server.scriptingServerStart(FreePort())) {
      ourBody = Reply(server.port());
      // ab reads our replies: they must be the bare handler's.
      std::fprintf(stderr, "check /app/size: our reply %s the bare handler's (%s)\n",
                   ourBody == bareBody ? "equals" : "DIFFERS from", ourBody.c_str());
      if (ourBody != bareBody || bareBody.empty())
        state.SkipWithError("our reply is not the bare handler's");
      else
        figures = RunAb(server.port());
    }
    server.scriptingServerStop();
    add(ours, figures, "our server");
  };
  // The two take turns to go first from one iteration to the next.
  for (auto _ : state) {
    if (rounds % 2 == 0) runOurs();
    if (!state.error_occurred()) add(bare, RunBare(BareHandler), "the bare handler");
    if (!state.error_occurred()) add(unpaused, RunBare(BareHandlerWithoutPause), "the bare handler without pause");
    if (rounds % 2 == 1 && !state.error_occurred()) runOurs();
    ++rounds;
    if (state.error_occurred()) break;
  }
  if (state.error_occurred() || rounds == 0) return;
  const double n = rounds;
  const double handlerMs = ours.meanMs / n - kPauseUs / 1000.0;
  state.counters["ours_req_per_s"] = ours.requestsPerSecond / n;
  state.counters["bare_req_per_s"] = bare.requestsPerSecond / n;
  state.counters["unpaused_req_per_s"] = unpaused.requestsPerSecond / n;
  state.counters["ours_mean_ms"] = ours.meanMs / n;
  state.counters["bare_mean_ms"] = bare.meanMs / n;
  state.counters["unpaused_mean_ms"] = unpaused.meanMs / n;
  state.counters["handler_ms"] = handlerMs;
  state.counters["handler_ratio"] = unpaused.meanMs > 0 ? handlerMs / (unpaused.meanMs / n) : 0;
  state.counters["ours_failed"] = static_cast<double>(ours.failed);
  state.counters["ratio"] = ours.requestsPerSecond > 0 ? bare.requestsPerSecond / ours.requestsPerSecond : 0;
}
BENCHMARK(BM_ScriptingAppSize)->Iterations(vyxbench::FullOrBrief(2, 1))->Unit(benchmark::kMillisecond);

}  // namespace
