#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMap>
#include <QRegularExpression>
#include <QMessageBox>
#include <QScreen>
#include <QTcpServer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "lmrpeerowner.h"
#include "lmrscriptingserver.h"
#include "lmrtestenv.h"
#include "scripttargetstandin.h"

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the global
// namespace beside QString; moved into the unnamed namespace below, it would no longer be found
// that way and failed comparisons would not show the text in quotes.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The outcome of one curl run. rc keeps -1 until curl's exit status is stored, so a value of 0
// means curl ran and got a reply. If the output holds no blank line, head takes the whole of it,
// curl's own error text included, which is why tests print head when rc is wrong.
struct Reply {
  int rc = -1;
  std::string head;
  std::string body;
};

// Runs a shell command on another thread while the GUI thread keeps serving.
std::string RunServing(const std::string& command, int* status) {
  // The async policy is required: a deferred task would never report ready, and the loop below
  // would not end. The command is captured by copy, so the worker does not depend on the caller's
  // string.
  auto done = std::async(std::launch::async, [command] {
    int rc = -1;
    std::string out = lmrtest::Run(command, &rc);
    return std::make_pair(rc, out);
  });
  // Waits in steps of 2 ms and between them lets the GUI thread run what the server handed to it.
  // A plain wait here would block the thread that has to run the command, and curl would give up
  // at its time limit.
  while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  auto result = done.get();
  if (status) *status = result.first;
  return result.second;
}

// Asks for one path with curl and splits the output. The path stands in single quotes, so it must
// not contain one, while extra goes to the shell as it is and brings its own quotes. --path-as-is
// keeps curl from folding dot segments. A refusal such as 403 still gives rc 0, because curl is
// not told to fail on HTTP errors. Extra follows the 20 s limit, so a --max-time in it takes
// precedence.
Reply Fetch(int port, const std::string& path, const std::string& extra = std::string()) {
  Reply reply;
  std::string out = RunServing("curl -sS -i --path-as-is --max-time 20 " + extra + " 'http://127.0.0.1:" +
                                   std::to_string(port) + path + "' 2>&1",
                               &reply.rc);
  // The first empty line ends the head. Both parts leave out the four bytes of the separator, so
  // the last header line in head has no line end of its own, which Header has to cope with.
  size_t split = out.find("\r\n\r\n");
  if (split == std::string::npos) {
    reply.head = out;
  } else {
    reply.head = out.substr(0, split);
    reply.body = out.substr(split + 4);
  }
  return reply;
}

// Finds a header by its exact spelling at the start of a line; the leading line break in the
// search keeps the status line and the middle of other values from matching. An absent header
// gives an empty string, so a test expecting "0" also proves that the header was sent.
std::string Header(const Reply& reply, const std::string& name) {
  size_t at = reply.head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return std::string();
  // The 4 is the two bytes of the line break plus the colon and space. For the last header the
  // next search finds no line end, and the huge count that results makes substr run to the end of
  // head.
  at += name.size() + 4;
  return reply.head.substr(at, reply.head.find("\r\n", at) - at);
}

// Sends the bytes as they stand and reads until the server closes.
std::string RawExchange(int port, const std::string& request) {
  // Used where curl would not send the bytes wanted, such as two Host lines. The server has to
  // close the connection after its reply, since the end of the stream is what ends the reading.
  // Port and request are copied into the task.
  auto done = std::async(std::launch::async, [port, request] {
    std::string reply;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Ends the read loop if the server neither sends nor closes for 20 s: recv then returns -1 and
    // the text read so far is the reply.
    timeval limit{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // A failed connect or a partial send skips the reading and leaves the reply empty, which the
    // callers' status checks then report. MSG_NOSIGNAL turns a write to a closed connection into
    // an error instead of a SIGPIPE that would end the whole test program.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
      char buffer[4096];
      ssize_t n;
      while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, size_t(n));
    }
    close(fd);
    return reply;
  });
  while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done.get();
}

// Gives each test a running server of its own on a loopback port, with a fresh target, so no state
// passes from one test to the next.
class ScriptingServerTest : public ::testing::Test {
 protected:
  // A port that was free when it was picked can be taken before the server binds it, so up to five
  // ports are tried and the loop stops at the first start that works. The fatal check afterwards
  // keeps the test body from running without a server.
  void SetUp() override {
    for (int attempt = 0; attempt < 5 && !server.running(); ++attempt) {
      port = lmrtest::LoopbackPort();
      server.scriptingServerStart(port);
    }
    ASSERT_TRUE(server.running());
  }

  Reply Get(const std::string& path) { return Fetch(port, path); }

  // Declared before the server that gets its address: members are destroyed in reverse order, so
  // the server goes first and does not outlive the object it calls.
  ScriptTargetStandIn target;
  LmrScriptingServer server{&target};
  // The port of the latest start attempt, which is the server's own once SetUp has passed.
  // Restarting the server elsewhere does not change it, so Get would still ask the old port.
  int port = 0;
};

// Fixes the text down to its spacing. The length adds up as 10 bytes up to the inner brace, 11 for
// the width part, 9 for the height part with its brace and 1 for the outer brace: 31.
TEST_F(ScriptingServerTest, AnswersSizeWithExactTextAndLength) {
  Reply reply = Get("/app/size");
  ASSERT_EQ(reply.rc, 0) << reply.head;
  EXPECT_EQ(reply.head.substr(0, reply.head.find("\r\n")), "HTTP/1.0 200 OK");
  EXPECT_EQ(reply.body, "{\"value\": {\"w\": 1280,\"h\": 720}}");
  EXPECT_EQ(Header(reply, "Content-Length"), "31");
  EXPECT_EQ(Header(reply, "Content-Type"), "application/json");
}

// Covers the shape of each kind of answer: point, size, number, boolean, list and null. Mode 2 is
// answered as edit_to_tape, although set_mode takes the name output for the same mode as well. A
// setter asked here returns an empty body, just like an unknown path.
TEST_F(ScriptingServerTest, QueriesAnswerInTheirJsonShapes) {
  target.device = 1;
  target.frameCount = 240;
  target.mode = 2;
  target.settingsVisible = true;
  target.prefs.move(7, 9);
  struct Case {
    const char* path;
    const char* body;
  } cases[] = {
      {"/app/position", "{\"value\": {\"x\": 10,\"y\": 20}}"},
      {"/app/device_index", "{\"value\": 1}"},
      {"/bin/visible", "{\"value\": true}"},
      {"/bin/files", "{\"value\": []}"},
      {"/viewer/loaded_file", "{\"value\": null}"},
      {"/viewer/frames", "{\"value\": 240}"},
      {"/viewer/mode", "{\"value\": \"edit_to_tape\"}"},
      {"/viewer/settings_visible", "{\"value\": true}"},
      {"/prefs/size", "{\"value\": {\"w\": 500,\"h\": 350}}"},
      {"/prefs/position", "{\"value\": {\"x\": 7,\"y\": 9}}"},
      {"/prefs/visible", "{\"value\": false}"},
      // Nothing to answer: unknown categories and commands, case matters.
      {"/APP/size", ""},
      {"/app", ""},
      {"/", ""},
      {"/log/anything", ""},
      {"/app/Size", ""},
      {"/app/set_size/640x480", ""},
  };
  // The length is checked for empty bodies too: they must carry an explicit Content-Length of 0,
  // not leave the header out.
  for (const Case& c : cases) {
    Reply reply = Get(c.path);
    EXPECT_EQ(reply.rc, 0) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
    EXPECT_EQ(Header(reply, "Content-Length"), std::to_string(std::string(c.body).size())) << c.path;
  }
}

// The rows share one target and run in order, so a row often relies on what the one before it
// left. After 640x480 is set, 1280X720 and 1280x720x2 must leave that size alone, because only a
// single lower-case x separates the numbers. The visibility values no, off and 2 each follow a
// value that hid the bin, so they must really turn it on. Reordering rows can make a check pass
// without proving anything.
TEST_F(ScriptingServerTest, ValuesFollowTheirSyntax) {
  struct Case {
    const char* path;
    std::function<bool(const ScriptTargetStandIn&)> holds;
  } cases[] = {
      {"/app/set_size/640x480", [](auto& t) { return t.window.size() == QSize(640, 480); }},
      {"/app/set_size/1280X720", [](auto& t) { return t.window.size() == QSize(640, 480); }},
      {"/app/set_size/1280x720x2", [](auto& t) { return t.window.size() == QSize(640, 480); }},
      {"/app/set_size/abcx300", [](auto& t) { return t.window.size().height() == 300; }},
      {"/app/set_position/40,60", [](auto& t) { return t.window.pos() == QPoint(40, 60); }},
      {"/app/set_position/40", [](auto& t) { return t.window.pos() == QPoint(40, 60); }},
      {"/bin/set_visible/FALSE", [](auto& t) { return !t.bin; }},
      {"/bin/set_visible/no", [](auto& t) { return t.bin; }},
      {"/bin/set_visible/0", [](auto& t) { return !t.bin; }},
      {"/bin/set_visible/off", [](auto& t) { return t.bin; }},
      {"/bin/set_visible/00", [](auto& t) { return !t.bin; }},
      {"/bin/set_visible/", [](auto& t) { return !t.bin; }},
      {"/bin/set_visible/2", [](auto& t) { return t.bin; }},
      {"/viewer/set_mode/capture", [](auto& t) { return t.mode == 0; }},
      {"/viewer/set_mode/output", [](auto& t) { return t.mode == 2; }},
      {"/viewer/set_mode/playback", [](auto& t) { return t.mode == 1; }},
      {"/viewer/set_mode/edit_to_tape", [](auto& t) { return t.mode == 2; }},
      {"/viewer/set_settings_visible/true", [](auto& t) { return t.settingsVisible; }},
      {"/viewer/set_settings_visible/false", [](auto& t) { return !t.settingsVisible; }},
      {"/prefs/set_visible/1", [](auto& t) { return t.prefs.isVisible(); }},
      {"/prefs/set_visible/false", [](auto& t) { return !t.prefs.isVisible(); }},
      {"/prefs/set_size/600x400", [](auto& t) { return t.prefs.size() == QSize(600, 400); }},
  };
  // The body must be empty in each case, also where the value has the wrong form and was ignored:
  // a malformed size or position is not reported as an error.
  for (const Case& c : cases) {
    Reply reply = Get(c.path);
    EXPECT_EQ(reply.rc, 0) << c.path;
    EXPECT_TRUE(c.holds(target)) << c.path;
    EXPECT_EQ(reply.body, "") << c.path;
  }
  // The last row that sets a mode chose edit_to_tape, so this reads back the mode through the
  // server and not from the target.
  EXPECT_EQ(Get("/viewer/mode").body, "{\"value\": \"edit_to_tape\"}");
}

// The path is split at its slashes before question marks become slashes, so a file path has to
// travel as one piece with encoded question marks: %3FMedia%3Fclip.mov arrives as /Media/clip.mov,
// while Volumes/Media/clip.mov delivers only Volumes. A bare question mark delivers nothing, a
// plus sign stays a plus, and an empty piece, as in //play, is skipped. A device index that is no
// number counts as 0, but -2 and 2 are ignored.
TEST_F(ScriptingServerTest, PathsArriveDecodedWithQuestionMarksAsSlashes) {
  struct Case {
    const char* path;
    const char* call;  // empty: nothing reaches the viewer
  } cases[] = {
      {"/viewer/load_file/%3FMedia%3Fclip.mov", "load:/Media/clip.mov"},
      {"/viewer/load_file/?Volumes?Media", ""},
      {"/viewer/load_file/Volumes/Media/clip.mov", "load:Volumes"},
      {"/viewer/load_file/%3Ftmp%3Fcaf%C3%A9.mov", "load:/tmp/caf\u00e9.mov"},
      {"/viewer/load_file/a+b%20c.mov", "load:a+b c.mov"},
      {"/viewer//play", "play"},
      {"/viewer/goto_frame/25", "frame:25"},
      {"/viewer/goto_frame/x", ""},
      {"/viewer/goto_frame/-3", ""},
      {"/viewer/goto_frame/", ""},
      {"/viewer/pause", "pause"},
      {"/viewer/stop", "stop"},
      {"/viewer/goto_in_point", "in"},
      {"/viewer/goto_out_point", "out"},
      {"/app/set_device_index/1", "device:device 1:1"},
      {"/app/set_device_index/-1", "device:device -1:-1"},
      {"/app/set_device_index/x", "device:device 0:0"},
      {"/app/set_device_index/2", ""},
      {"/app/set_device_index/-2", ""},
  };
  // Joining the recorded calls into one text compares their number and order as well, so an
  // additional call fails the row just as a wrong one does.
  for (const Case& c : cases) {
    target.calls.clear();
    Reply reply = Get(c.path);
    EXPECT_EQ(reply.rc, 0) << c.path;
    EXPECT_EQ(target.calls.join(QLatin1Char('|')).toStdString(), c.call) << c.path;
  }
  target.calls.clear();
  // One request makes two calls, first the load and then the play; the path loaded this way is
  // also what loaded_file answers afterwards.
  Get("/viewer/play_file/%3Fm%3Fa.mov");
  EXPECT_EQ(target.calls, QStringList({"load:/m/a.mov", "play"}));
  EXPECT_EQ(Get("/viewer/loaded_file").body, "{\"value\": \"/m/a.mov\"}");
}

// The sequence <=> separates the files of one add_files request. Python's JSON parser then reads
// the answer, so quotes, backslashes and accented letters are judged by an independent reader and
// not only by comparing text.
TEST_F(ScriptingServerTest, FileListStaysValidJsonWithQuotesAndNonAscii) {
  Get("/bin/add_files/%3Fm%3Fsay%20%22hi%22.mov<=>%3Fm%3F%C3%A9t%C3%A9.mov");
  ASSERT_EQ(target.items, QStringList({"/m/say \"hi\".mov", "/m/\u00e9t\u00e9.mov"}));
  target.items << QStringLiteral("/m/back\\slash.mov");
  Reply reply = Get("/bin/files");
  // The header must count bytes, not characters: each accented letter here takes two bytes in
  // UTF-8, and a length counted in characters would cut off the end of the list.
  EXPECT_EQ(Header(reply, "Content-Length"), std::to_string(reply.body.size()));
  int rc = -1;
  // The body goes to the shell in single quotes, which works because none of these names contains
  // one, and printf with %s passes its backslashes on untouched. The encoding is set so that
  // Python can print the accents under a plain C locale. No request is made here, so the GUI
  // thread may block.
  std::string decoded = lmrtest::Run(
      "printf '%s' '" + reply.body + "' | PYTHONIOENCODING=utf-8 python3 -c 'import json,sys; print(\"|\".join(json.load(sys.stdin)[\"value\"]))'",
      &rc);
  EXPECT_EQ(rc, 0) << reply.body;
  EXPECT_EQ(decoded, "/m/say \"hi\".mov|/m/\xc3\xa9" "t\xc3\xa9" ".mov|/m/back\\slash.mov\n");
}

TEST_F(ScriptingServerTest, TargetsThatDoNotExistGiveEmptyOrDefaultAnswers) {
  target.viewer = false;
  target.browser = false;
  target.hasPrefs = false;
  // With a file in the list, the empty answer to /bin/files can only come from the absent browser,
  // not from an empty bin.
  target.items << QStringLiteral("/hidden.mov");
  struct Case {
    const char* path;
    const char* body;
  } cases[] = {
      {"/viewer/loaded_file", "{\"value\": null}"}, {"/viewer/frames", "{\"value\": 0}"},
      {"/viewer/mode", "{\"value\": null}"},        {"/viewer/settings_visible", "{\"value\": false}"},
      {"/bin/files", "{\"value\": []}"},            {"/prefs/size", ""},
      {"/viewer/play", ""},                         {"/capture/start_record", ""},
      {"/bin/add_files/%3Fa.mov", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.path).body, c.body) << c.path;
  EXPECT_TRUE(target.calls.isEmpty()) << target.calls.join(QLatin1Char('|')).toStdString();
}

// A clip name is handed on decoded but otherwise unchanged, even with a folder part or leading
// dots; judging it is left to the target. An empty name makes no call at all.
TEST_F(ScriptingServerTest, CaptureTakesClipNamesOnlyAndSwitchesToCaptureMode) {
  struct Case {
    const char* path;
    const char* calls;
  } cases[] = {
      {"/capture/set_file_name/take%201", "segment:0|param:file_name=take 1"},
      // The capture set-up judges names with a folder part.
      {"/capture/set_file_name/%3Ftmp%3Fevil", "segment:0|param:file_name=/tmp/evil"},
      {"/capture/set_file_name/%2E%2E%3Fup", "segment:0|param:file_name=../up"},
      {"/capture/set_file_name/", ""},
      {"/capture/start_record", "record"},
      {"/capture/stop_record", "stop"},
  };
  // The segment:0 call is taken out of both sides, since whether it appears can depend on the mode
  // the previous row left. The switch of mode is checked on its own after the loop.
  for (const Case& c : cases) {
    target.calls.clear();
    Get(c.path);
    target.calls.removeAll(QStringLiteral("segment:0"));
    QString expected = QString::fromUtf8(c.calls);
    expected.remove(QStringLiteral("segment:0|"));
    EXPECT_EQ(target.calls.join(QLatin1Char('|')), expected) << c.path;
  }
  // Starts from playback, mode 1, so the record command has to change to capture, mode 0, first.
  // Here segment:0 is kept in the comparison, and it must come before the record call.
  target.mode = 1;
  target.calls.clear();
  Get("/capture/start_record");
  EXPECT_EQ(target.calls, QStringList({"segment:0", "record"}));
  EXPECT_EQ(target.mode, 0);
}

// Width and height are limited separately to the free area of the primary screen: 30000x200
// becomes the screen's width by 200. The largest int in both directions checks that the limit also
// holds at the end of the range, and 300x200 that a size within the screen is left as asked.
TEST_F(ScriptingServerTest, SizesStayWithinTheScreen) {
  const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
  ASSERT_FALSE(area.isEmpty());
  Get("/app/set_size/2147483647x2147483647");
  EXPECT_EQ(target.window.size(), area);
  Get("/prefs/set_size/30000x200");
  EXPECT_EQ(target.prefs.size(), QSize(area.width(), 200));
  Get("/app/set_size/300x200");
  EXPECT_EQ(Get("/app/size").body, "{\"value\": {\"w\": 300,\"h\": 200}}");
}

// The two requests are chained in one shell command, so the second is not sent until the first is
// answered. That is why exactly one is pending during the hold, and why the order of the two
// frames after the release is certain.
TEST_F(ScriptingServerTest, HeldRequestsWaitUntilReleased) {
  server.holdRequests(true);
  auto clients = std::async(std::launch::async, [this] {
    return lmrtest::Run("curl -sS --max-time 20 'http://127.0.0.1:" + std::to_string(port) +
                        "/viewer/goto_frame/1' && curl -sS --max-time 20 'http://127.0.0.1:" +
                        std::to_string(port) + "/viewer/goto_frame/2'");
  });
  // Waits at most 4000 times 5 ms, about 20 s. The events are processed during the wait, so a
  // request that ignored the hold would have run and would show up in the target's calls.
  for (int i = 0; i < 4000 && server.pendingRequests() < 1; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  ASSERT_EQ(server.pendingRequests(), 1);
  // Whatever was handed to the GUI thread has run by now.
  QCoreApplication::processEvents();
  EXPECT_TRUE(target.calls.isEmpty());
  server.holdRequests(false);
  while (clients.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(target.calls, QStringList({"frame:1", "frame:2"}));
}

// The message box runs an event loop of its own inside the command, which would keep the request
// open until somebody clicked. The server has to close the box, let the command run to its end and
// send the text of the box as the error.
TEST_F(ScriptingServerTest, ModalBoxOfACommandDoesNotHoldTheRequestAndIsTheAnswer) {
  QString shown;
  target.onDevice = [&shown] {
    QMessageBox::information(nullptr, QStringLiteral("Lumaro"), QStringLiteral("No \"device\""), QMessageBox::Ok);
    shown = QStringLiteral("returned");
  };
  Reply reply = Get("/app/set_device_index/-1");
  EXPECT_EQ(reply.rc, 0) << reply.head;
  EXPECT_EQ(reply.head.substr(0, reply.head.find("\r\n")), "HTTP/1.0 200 OK");
  EXPECT_EQ(reply.body, "{\"error\": \"No \\\"device\\\"\"}");
  EXPECT_EQ(Header(reply, "Content-Length"), std::to_string(reply.body.size()));
  // Proves that the call which opened the box came back, so the command was not abandoned halfway;
  // the device index checked next shows that its own work was done as well.
  EXPECT_EQ(shown, "returned");
  EXPECT_EQ(target.device, -1);
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QMessageBox*>(widget) && widget->isVisible());

  // A recording without a capture folder: the folder dialog, then the box
  // that the path does not exist; the answer names both.
  target.onRecord = [] {
    // Avoiding the native dialog keeps it a Qt widget inside this process. Once it is dismissed it
    // returns an empty folder, which leads to the second box; the answer joins both texts with an
    // escaped line break, in the order they opened.
    const QString folder = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Select Capture Directory"),
                                                             QString(), QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty())
      QMessageBox::warning(nullptr, QStringLiteral("Lumaro"), QStringLiteral("The output path does not exist."));
  };
  reply = Get("/capture/start_record");
  EXPECT_EQ(reply.body, "{\"error\": \"Select Capture Directory\\nThe output path does not exist.\"}");
  // Commands that open nothing still answer nothing.
  EXPECT_EQ(Get("/viewer/play").body, "");
}

// A known command that refuses its value or cannot do its work answers
// {"error": reason}; unknown ones and those that did their work answer
// nothing.
TEST_F(ScriptingServerTest, RefusalsAnswerTheirReason) {
  // Both refusals contain quotation marks, so the expected bodies also show that a reason is
  // escaped before it goes into the JSON text.
  target.loadRefusal = QStringLiteral("\"/m/gone.mov\" cannot be opened: No such file or directory");
  target.paramRefusal = QStringLiteral("The clip name \"a..b\" is refused");
  struct Case {
    const char* path;
    std::string body;
  } cases[] = {
      {"/viewer/load_file/%3Fm%3Fgone.mov",
       "{\"error\": \"\\\"/m/gone.mov\\\" cannot be opened: No such file or directory\"}"},
      {"/viewer/play_file/%3Fm%3Fgone.mov",
       "{\"error\": \"\\\"/m/gone.mov\\\" cannot be opened: No such file or directory\"}"},
      {"/capture/set_file_name/a..b", "{\"error\": \"The clip name \\\"a..b\\\" is refused\"}"},
      {"/viewer/set_mode/bogus",
       "{\"error\": \"There is no viewer mode \\\"bogus\\\": the modes are capture, playback, edit_to_tape and "
       "output.\"}"},
      {"/viewer/set_mode/Playback",
       "{\"error\": \"There is no viewer mode \\\"Playback\\\": the modes are capture, playback, edit_to_tape and "
       "output.\"}"},
      {"/viewer/set_mode/", ""},
      {"/viewer/bogus/1", ""},
      {"/bogus/load_file/x", ""},
  };
  for (const Case& c : cases) {
    target.calls.clear();
    Reply reply = Get(c.path);
    // A refusal is still a 200 reply: a script has to look at the body for an error, because the
    // status line does not change.
    EXPECT_EQ(reply.head.substr(0, reply.head.find("\r\n")), "HTTP/1.0 200 OK") << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
    EXPECT_EQ(Header(reply, "Content-Length"), std::to_string(reply.body.size())) << c.path;
  }
  target.mode = 1;
  Get("/viewer/set_mode/bogus");
  EXPECT_EQ(target.mode, 1) << "a refused mode leaves the mode";
  // A refused load plays nothing.
  target.calls.clear();
  // play_file stops after the refused load: the load call is recorded, but no play follows that
  // would start whatever was loaded before.
  Get("/viewer/play_file/%3Fm%3Fgone.mov");
  EXPECT_EQ(target.calls, QStringList({"load:/m/gone.mov"}));
  target.loadRefusal.clear();
  target.paramRefusal.clear();
  EXPECT_EQ(Get("/viewer/load_file/%3Fm%3Fthere.mov").body, "");
  EXPECT_EQ(Get("/capture/set_file_name/take").body, "");
}

// A frame the viewer cannot go to, a take that did not start and a take
// Lumaro stopped each answer their reason; the frame is not sent.
TEST_F(ScriptingServerTest, FramesAndTakesThatFailAnswerTheirReason) {
  // Each row sets the refusals it needs, and an empty one means that the target accepts. The value
  // 99999999999 does not fit a 32-bit int and gets the same reason as the letter x. A refused
  // frame leaves no call, whereas a refused recording still shows its record call, because the
  // target has to try before it can tell.
  struct Case {
    const char* path;
    QString frameRefusal, recordRefusal, stopReason;
    std::string body;
    const char* calls;
  } cases[] = {
      {"/viewer/goto_frame/12", {}, {}, {}, "", "frame:12"},
      {"/viewer/goto_frame/12", QStringLiteral("Frame 12 is outside the clip."), {}, {},
       "{\"error\": \"Frame 12 is outside the clip.\"}", ""},
      {"/viewer/goto_frame/x", {}, {}, {},
       "{\"error\": \"\\\"x\\\" is not a frame: goto_frame takes a time-code frame count.\"}", ""},
      {"/viewer/goto_frame/99999999999", {}, {}, {},
       "{\"error\": \"\\\"99999999999\\\" is not a frame: goto_frame takes a time-code frame count.\"}", ""},
      {"/capture/start_record", {}, QStringLiteral("The recording did not start."), {},
       "{\"error\": \"The recording did not start.\"}", "record"},
      {"/capture/start_record", {}, {}, {}, "", "record"},
      {"/capture/stop_record", {}, {}, QStringLiteral("Dropped frames, stopping capture.\n9 frames were written."),
       "{\"error\": \"Dropped frames, stopping capture.\\n9 frames were written.\"}", "stop"},
      {"/capture/stop_record", {}, {}, {}, "", "stop"},
  };
  target.mode = 0;
  for (const Case& c : cases) {
    target.calls.clear();
    // Assigned on every pass, empty values included, so a reason from one row cannot leak into the
    // next.
    target.frameRefusal = c.frameRefusal;
    target.recordRefusal = c.recordRefusal;
    target.stopReason = c.stopReason;
    Reply reply = Get(c.path);
    EXPECT_EQ(reply.body, c.body) << c.path;
    target.calls.removeAll(QStringLiteral("segment:0"));
    EXPECT_EQ(target.calls.join(QLatin1Char('|')).toStdString(), c.calls) << c.path;
  }
}

TEST_F(ScriptingServerTest, ReadmeCurlExamplesWorkAsWritten) {
  QFile readme(QStringLiteral(LMR_README));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
  const QString text = QString::fromUtf8(readme.readAll());
  const int from = text.indexOf(QStringLiteral("\n### Scripting server\n"));
  ASSERT_GE(from, 0);
  // The section ends at the next line that begins with a hash sign, whatever that line is. A shell
  // comment at the start of a line would therefore cut it short, and the examples below it would
  // be reported as too few.
  const QString section = text.mid(from, text.indexOf(QStringLiteral("\n#"), from + 1) - from);
  // What each example (by its group and command) does to the bin, viewer
  // and window, and what it prints.
  struct Expected {
    QStringList calls;
    std::string output;
  };
  const QString take1 = QStringLiteral("/home/me/clips/take1.mov");
  const QString take2 = QStringLiteral("/home/me/clips/take2.mov");
  const QMap<QString, Expected> expected = {
      {QStringLiteral("/viewer/load_file"), {{"load:" + take1}, ""}},
      {QStringLiteral("/viewer/loaded_file"), {{}, "{\"value\": \"/home/me/clips/take1.mov\"}"}},
      {QStringLiteral("/bin/add_files"), {{"add:" + take1, "add:" + take2}, ""}},
      {QStringLiteral("/capture/set_file_name"), {{"param:file_name=take2"}, ""}},
      {QStringLiteral("/capture/start_record"), {{"record"}, ""}},
      {QStringLiteral("/app/quit"), {{"close"}, ""}},
  };
  // The first group is the whole command and the second the path after the port. The multiline
  // option lets the anchors match at each line, so only a line that holds nothing but the command
  // counts as an example.
  const QRegularExpression example(QStringLiteral("^\\s*(curl\\s+'?http://127\\.0\\.0\\.1:8080(\\S*?)'?)\\s*$"),
                                   QRegularExpression::MultilineOption);
  target.mode = 0;
  int seen = 0;
  for (auto match = example.globalMatch(section); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    const QStringList pieces = m.captured(2).split(QLatin1Char('/'));
    // Keeps the empty piece before the first slash, the group and the command, so
    // /viewer/load_file/x is looked up as /viewer/load_file.
    const QString path = pieces.mid(0, 3).join(QLatin1Char('/'));
    SCOPED_TRACE(m.captured(1).toStdString());
    ASSERT_TRUE(expected.contains(path));
    ++seen;
    QString command = m.captured(1);
    command.replace(QStringLiteral("127.0.0.1:8080"), QStringLiteral("127.0.0.1:%1").arg(port));
    target.calls.clear();
    const QStringList itemsBefore = target.items;
    int rc = -1;
    const std::string output = RunServing(command.toStdString() + " 2>/dev/null", &rc);
    EXPECT_EQ(rc, 0) << output;
    EXPECT_EQ(output, expected[path].output);
    QStringList calls = target.calls;
    // Files added to the bin show up in the target's items and not among its calls, so the items
    // that are new since the command began are turned into calls here for the comparison.
    for (qsizetype i = itemsBefore.size(); i < target.items.size(); ++i) calls << "add:" + target.items.at(i);
    EXPECT_EQ(calls, expected[path].calls);
  }
  // An example dropped from the README leaves this count too low, and a repeated one makes it too
  // high.
  EXPECT_EQ(seen, expected.size());
}

// A backslash is ordinary text in a value, whether it comes encoded or raw, and is neither turned
// into a slash nor read as an escape. The folder step .. is not folded either. The raw one is sent
// over a plain socket, so no client can rewrite it on the way.
TEST_F(ScriptingServerTest, ValuesKeepTheirBackslashes) {
  Get("/bin/add_files/%3Fm%3Fback%5Cslash.mov<=>%3Fm%3F..%3Fup%5C%5C.mov");
  EXPECT_EQ(target.items, QStringList({"/m/back\\slash.mov", "/m/../up\\\\.mov"}));
  target.items.clear();
  const std::string reply = RawExchange(port, "GET /bin/add_files/%3Fm%3Fraw\\slash.mov HTTP/1.0\r\n\r\n");
  EXPECT_EQ(reply.substr(0, reply.find("\r\n")), "HTTP/1.0 200 OK");
  EXPECT_EQ(target.items, QStringList({"/m/raw\\slash.mov"}));
}

TEST_F(ScriptingServerTest, MoreSlowClientsThanWorkersDoNotStopTheServer) {
  // Each sends a byte of its request head now and then and never ends it;
  // only the server's time-out for the head frees their workers.
  std::atomic<bool> done{false};
  // Stored once, after all connection attempts, so a value above 0 means that the slow clients are
  // in place. Both atomics are declared before the future, whose destructor waits for the thread,
  // so they outlive the thread that uses them.
  std::atomic<int> connected{0};
  auto slow = std::async(std::launch::async, [this, &done, &connected] {
    std::vector<int> sockets;
    for (int i = 0; i < 55; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(uint16_t(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        continue;
      }
      // The 32 bytes are the 24 of the request line with its line break and the 8 of the header
      // name up to its value. The empty line that would end the head is never sent.
      send(fd, "GET /app/size HTTP/1.1\r\nX-Slow: ", 32, MSG_NOSIGNAL);
      sockets.push_back(fd);
    }
    connected = int(sockets.size());
    // Goes on for at most 240 rounds of 250 ms, one minute, and stops early once the real request
    // has been answered. The poll without descriptors is only a pause.
    for (int round = 0; round < 240 && !done; ++round) {
      pollfd idle{-1, 0, 0};
      poll(&idle, 0, 250);
      // MSG_DONTWAIT keeps one full socket from holding up the others, and failures are ignored
      // because the server is expected to close these connections.
      for (int fd : sockets) send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    for (int fd : sockets) close(fd);
  });
  for (int i = 0; i < 4000 && connected == 0; ++i) QThread::msleep(5);
  ASSERT_EQ(connected, 55);
  // Well within the library's default head time-out of 30 s, well past ours.
  Reply reply = Fetch(port, "/app/size", "--max-time 25");
  done = true;
  slow.get();
  EXPECT_EQ(reply.rc, 0) << reply.head;
  EXPECT_EQ(reply.body, "{\"value\": {\"w\": 1280,\"h\": 720}}");
}

TEST_F(ScriptingServerTest, QuitClosesTheWindowThenAnswers) {
  Reply reply = Get("/app/quit");
  EXPECT_EQ(reply.rc, 0);
  EXPECT_EQ(Header(reply, "Content-Length"), "0");
  EXPECT_EQ(target.calls, QStringList({"close"}));
}

// Asks for /app/quit because a served request leaves a close call in the target, so each row can
// check both the status and that nothing was done. An Origin header is refused whatever it says, a
// Host has to be a loopback name with the server's own port, in upper or lower case, and a Referer
// has to be a page of this very server over plain http. Without such headers, as from an ordinary
// curl call, the request is served.
TEST_F(ScriptingServerTest, WebPageRequestsAreRefused) {
  struct Case {
    std::string headers;
    const char* status;
  } cases[] = {
      {"-H 'Origin: http://example.com'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Origin: null'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Host: evil.example'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Host: evil.example:" + std::to_string(port) + "'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Host: 127.0.0.1:1'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Sec-Fetch-Site: cross-site'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Sec-Fetch-Site: same-origin'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Sec-Fetch-Site: none'", "HTTP/1.0 200 OK"},
      {"-H 'Host: localhost:" + std::to_string(port) + "'", "HTTP/1.0 200 OK"},
      {"-H 'Host: LocalHost:" + std::to_string(port) + "'", "HTTP/1.0 200 OK"},
      // What an <img> of another page sends: a Referer alone.
      {"-H 'Referer: http://example.com/page.html'", "HTTP/1.0 403 Forbidden"},
      {"-H 'referer: http://127.0.0.1/page.html'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Referer: http://127.0.0.1:1/'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Referer: https://127.0.0.1:" + std::to_string(port) + "/'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Referer: http://evil@127.0.0.1:" + std::to_string(port) + "/'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Referer: not a page'", "HTTP/1.0 403 Forbidden"},
      {"-H 'Referer: http://127.0.0.1:" + std::to_string(port) + "/app/size'", "HTTP/1.0 200 OK"},
      {"-H 'Referer: http://localhost:" + std::to_string(port) + "/'", "HTTP/1.0 200 OK"},
      {"", "HTTP/1.0 200 OK"},
  };
  for (const Case& c : cases) {
    target.calls.clear();
    Reply reply = Fetch(port, "/app/quit", c.headers);
    EXPECT_EQ(reply.head.substr(0, reply.head.find("\r\n")), c.status) << c.headers;
    EXPECT_EQ(target.calls.isEmpty(), std::string(c.status).find("403") != std::string::npos) << c.headers;
  }
  // Two Host lines, as a rebinding page may send them (curl sends one).
  const std::string own = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  // More than one Host line is refused in either order, and even when both lines are the same and
  // correct, so the answer never depends on which of them is read.
  struct Raw {
    std::string hosts;
    const char* status;
  } raws[] = {
      {own, "HTTP/1.0 200 OK"},
      {own + own, "HTTP/1.0 403 Forbidden"},
      {own + "Host: evil.example:" + std::to_string(port) + "\r\n", "HTTP/1.0 403 Forbidden"},
      {"Host: evil.example:" + std::to_string(port) + "\r\n" + own, "HTTP/1.0 403 Forbidden"},
  };
  for (const Raw& r : raws) {
    target.calls.clear();
    const std::string reply = RawExchange(port, "GET /app/quit HTTP/1.1\r\n" + r.hosts + "\r\n");
    EXPECT_EQ(reply.substr(0, reply.find("\r\n")), r.status) << r.hosts;
    EXPECT_EQ(target.calls.isEmpty(), std::string(r.status).find("403") != std::string::npos) << r.hosts;
  }
}

// First asks the system which address the port is bound to, then tries to connect through another
// address of the machine if there is one.
TEST_F(ScriptingServerTest, ListensOnLoopbackOnly) {
  int rc = -1;
  std::string sockets = lmrtest::Run("ss -Hltn 'sport = :" + std::to_string(port) + "' | awk '{print $4}'", &rc);
  ASSERT_EQ(rc, 0);
  // Compares the whole output, so a second listener on the same port, such as one for IPv6, would
  // fail the test too.
  EXPECT_EQ(sockets, "127.0.0.1:" + std::to_string(port) + "\n");

  std::string other = lmrtest::Run("hostname -I 2>/dev/null | tr ' ' '\\n' | grep -v '^127\\.' | grep '\\.' | head -1");
  while (!other.empty() && (other.back() == '\n' || other.back() == ' ')) other.pop_back();
  if (other.empty()) GTEST_SKIP() << "no other address on this machine";
  RunServing("curl -sS --connect-timeout 2 'http://" + other + ":" + std::to_string(port) + "/app/size' 2>/dev/null",
             &rc);
  // 7 is curl's exit status for a connection that could not be made; a connection attempt that
  // timed out would give another number.
  EXPECT_EQ(rc, 7) << other;
}

TEST_F(ScriptingServerTest, StopAndRestartMoveThePort) {
  const int oldPort = port;
  int newPort = lmrtest::LoopbackPort();
  while (newPort == oldPort) newPort = lmrtest::LoopbackPort();
  // Starting a running server on another port has to close the old one by itself; no stop is
  // called in between.
  ASSERT_TRUE(server.scriptingServerStart(newPort));
  EXPECT_EQ(Fetch(oldPort, "/app/size").rc, 7);
  EXPECT_EQ(Fetch(newPort, "/app/size").body, "{\"value\": {\"w\": 1280,\"h\": 720}}");
  server.scriptingServerStop();
  EXPECT_FALSE(server.running());
  EXPECT_EQ(Fetch(newPort, "/app/size").rc, 7);
  // A second stop of a stopped server must simply return.
  server.scriptingServerStop();
}

// A failed start has to leave the second server stopped and must not disturb the first, which
// still answers on the same port.
TEST_F(ScriptingServerTest, PortInUseLeavesTheServerStopped) {
  LmrScriptingServer second(&target);
  EXPECT_FALSE(second.scriptingServerStart(port));
  EXPECT_FALSE(second.running());
  EXPECT_EQ(Get("/app/size").rc, 0);
}

TEST_F(ScriptingServerTest, StopReleasesRequestsWaitingForTheGuiThread) {
  // Requests are sent while the GUI thread serves nothing, so they all wait.
  auto clients = std::async(std::launch::async, [this] {
    int rc = -1;
    std::string out = lmrtest::Run("for i in 1 2 3; do curl -sS --max-time 20 'http://127.0.0.1:" +
                                       std::to_string(port) + "/app/quit' >/dev/null 2>&1 & done; wait",
                                   &rc);
    return rc;
  });
  // Only sleeps and processes no events, so the three requests stay with their workers until the
  // stop below.
  for (int i = 0; i < 2000 && server.pendingRequests() < 3; ++i) QThread::msleep(5);
  ASSERT_EQ(server.pendingRequests(), 3);
  server.scriptingServerStop();
  // Blocks the GUI thread on purpose: the clients can end well before their 20 s limit only if the
  // stop let their workers go. The status is that of the shell's wait and says that the clients
  // have ended, not how each of them fared.
  EXPECT_EQ(clients.get(), 0);
  // The hand-overs already posted find their workers gone and run nothing.
  QCoreApplication::processEvents();
  EXPECT_TRUE(target.calls.isEmpty());
}

// The stop is called from inside the command while a worker waits for that same command to finish.
// If stopping waited for that worker in turn, neither could go on.
TEST_F(ScriptingServerTest, CommandThatStopsTheServerDoesNotWaitForItself) {
  target.onClose = [this] { server.scriptingServerStop(); };
  Reply reply = Get("/app/quit");
  EXPECT_EQ(target.calls, QStringList({"close"}));
  EXPECT_FALSE(server.running());
  EXPECT_EQ(reply.body, "");
}

TEST_F(ScriptingServerTest, LoadWithoutFailuresAndQuitUnderLoad) {
  int rc = -1;
  std::string out = RunServing("ab -q -n 600 -c 20 'http://127.0.0.1:" + std::to_string(port) + "/app/size' 2>&1", &rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("Complete requests:      600"), std::string::npos) << out;
  EXPECT_NE(out.find("Failed requests:        0"), std::string::npos) << out;

  // Quit while a load runs: the quit is answered, then stopping returns.
  target.onClose = [] {};
  // With -r, ab carries on after socket errors, which the stop below is bound to cause, and -t
  // limits the run to 20 s, so the final get returns.
  auto load = std::async(std::launch::async, [this] {
    return lmrtest::Run("ab -q -r -n 100000 -c 20 -t 20 'http://127.0.0.1:" + std::to_string(port) +
                        "/app/size' >/dev/null 2>&1");
  });
  // Waits until a request of the load is in the queue, so the quit really competes with others for
  // the GUI thread.
  for (int i = 0; i < 2000 && server.pendingRequests() == 0; ++i) QThread::msleep(2);
  Reply quit = Get("/app/quit");
  EXPECT_EQ(quit.rc, 0);
  EXPECT_NE(target.calls.indexOf(QStringLiteral("close")), -1);
  server.scriptingServerStop();
  EXPECT_FALSE(server.running());
  load.get();
}

// A user's Lumaro answers scripting requests from that user only: a client
// of another uid on the same machine, over IPv4 or IPv6 loopback, is refused
// with 403 and a log line, and nothing it asked is done.
TEST(ScriptingPeers, AnotherUsersRequestsAreRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another uid";
  for (const char* address : {"127.0.0.1", "::1"}) {
    SCOPED_TRACE(address);
    ScriptTargetStandIn target;
    LmrScriptingServer server{&target};
    int port = 0;
    for (int attempt = 0; attempt < 5 && !server.running(); ++attempt) {
      port = lmrtest::LoopbackPort();
      server.scriptingServerStart(port, QString::fromLatin1(address));
    }
    if (!server.running() && std::string(address) == "::1") continue;  // no IPv6 loopback here
    ASSERT_TRUE(server.running());
    const std::string host = std::string(address) == "::1" ? "[::1]" : address;
    QStringList logged;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the list; it
    // reaches it through this static pointer, which is set anew for each address. The previous
    // handler is put back before the list goes out of scope.
    static QStringList* sink = nullptr;
    sink = &logged;
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { sink->append(text); });
    // The foreign uid goes first, while the list of files must still be empty; the empty prefix
    // then runs the same request as this user and has to add the file. The -g option keeps curl
    // from reading the brackets of an IPv6 address as a pattern.
    for (const char* who : {"setpriv --reuid=4502 --regid=4502 --clear-groups ", ""}) {
      SCOPED_TRACE(who);
      const bool other = *who != 0;
      int rc = -1;
      const std::string out = RunServing(std::string(who) + "curl -sS -i --max-time 20 -g 'http://" + host + ":" +
                                             std::to_string(port) + "/bin/add_files/%3Fm%3Fa.mov' 2>&1",
                                         &rc);
      EXPECT_EQ(rc, 0) << out;
      EXPECT_EQ(out.rfind(other ? "HTTP/1.0 403 Forbidden\r\n" : "HTTP/1.0 200 OK\r\n", 0), 0u) << out;
      EXPECT_EQ(target.items, other ? QStringList() : QStringList{QStringLiteral("/m/a.mov")});
    }
    qInstallMessageHandler(previous);
    const QStringList refusals = logged.filter(QStringLiteral("refused: it runs as uid 4502, not as this user"));
    EXPECT_EQ(refusals.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
  }
}

// The kernel's table text: the peer's own socket (local end = the peer,
// remote end = the server's port) gives its owner and inode; the server's
// side of the same connection, and other ports, do not. A connection its
// client has closed is listed with uid 0 and inode 0 (FIN_WAIT2 here), and
// a socket's own entry is taken before such a one.
TEST(ScriptingPeers, TheSocketTableNamesThePeersOwner) {
  // The look-up knows the peer's address and port but only the port of the server, so two rows can
  // match one question. Port D433 has the row without a socket first and D435 has it second; in
  // both cases the row with an inode has to win, giving uids 4506 and 4508. The row for D434 ends
  // before its inode and must count as not found.
  const QByteArray v4 =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1 0 100 0 0 10 0\n"
      "   1: 0100007F:1F90 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 2 1 0 20 4 30 10 -1\n"
      "   2: 0100007F:D431 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  4502        0 3 1 0 20 4 30 10 -1\n"
      "   3: 0A00A8C0:D431 0100007F:1F91 01 00000000:00000000 00:00000000 00000000  4503        0 4 1 0 20 4 30 10 -1\n"
      "   4: 0100007F:D432 0100007F:1F90 05 00000000:00000000 03:00000A8C 00000000     0        0 0 3 0000000000000000\n"
      "   5: 0100007F:D433 0200007F:1F90 06 00000000:00000000 03:00000A8C 00000000     0        0 0 3 0000000000000000\n"
      "   6: 0100007F:D433 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  4506        0 9 1 0 20 4 30 10 -1\n"
      "   7: 0100007F:D434 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  4507\n"
      "   8: 0100007F:D435 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  4508        0 8 1 0 20 4 30 10 -1\n"
      "   9: 0100007F:D435 0300007F:1F90 06 00000000:00000000 03:00000A8C 00000000     0        0 0 3 0000000000000000\n";
  const QByteArray v6 =
      "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
      "tm->when retrnsmt   uid  timeout inode\n"
      "   0: 00000000000000000000000001000000:C350 00000000000000000000000001000000:1F90 01 00000000:00000000 "
      "00:00000000 00000000  4504        0 5 1 0 20 4 30 10 -1\n"
      "   1: 0000000000000000FFFF00000100007F:C351 0000000000000000FFFF00000100007F:1F90 01 00000000:00000000 "
      "00:00000000 00000000  4505        0 6 1 0 20 4 30 10 -1\n"
      "   2: 00000000000000000000000001000000:C352 00000000000000000000000001000000:1F90 06 00000000:00000000 "
      "03:00000A8C 00000000     0        0 0 3 0000000000000000\n";
  const struct Case {
    const QByteArray* table;
    const char* peer;
    quint16 peerPort, serverPort;
    bool found;
    uint owner;
    quint64 inode;
  } cases[] = {
      {&v4, "127.0.0.1", 0xD431, 0x1F90, true, 4502, 3},
      {&v4, "127.0.0.1", 0x1F90, 0xD431, true, 0, 2},  // the server's own end, were it asked for
      {&v4, "127.0.0.1", 0xD431, 0x1F91, false, 0, 0},
      {&v4, "192.168.0.10", 0xD431, 0x1F91, true, 4503, 4},
      {&v4, "127.0.0.2", 0xD431, 0x1F90, false, 0, 0},
      {&v4, "127.0.0.1", 0xD432, 0x1F90, true, 0, 0},     // closed: FIN_WAIT2, no socket
      {&v4, "127.0.0.1", 0xD433, 0x1F90, true, 4506, 9},  // a socket's entry before a TIME_WAIT one
      {&v4, "127.0.0.1", 0xD434, 0x1F90, false, 0, 0},    // a row cut short of its inode
      {&v4, "127.0.0.1", 0xD435, 0x1F90, true, 4508, 8},  // and after one
      {&v6, "::1", 0xC350, 0x1F90, true, 4504, 5},
      {&v6, "::ffff:127.0.0.1", 0xC351, 0x1F90, true, 4505, 6},
      {&v6, "::1", 0xC352, 0x1F90, true, 0, 0},
      {&v6, "::1", 0xC353, 0x1F90, false, 0, 0},
      {&v4, "::1", 0xC350, 0x1F90, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.peer) + " port " + std::to_string(c.peerPort));
    // Starts from values that appear in no row, so a look-up that reports success without filling
    // in the entry is noticed.
    LMR::PeerSocket entry{77, 77};
    EXPECT_EQ(LMR::socketOwnerInTable(*c.table, QHostAddress(QString::fromLatin1(c.peer)), c.peerPort, c.serverPort,
                                      &entry),
              c.found);
    if (c.found) {
      EXPECT_EQ(entry.uid, c.owner);
      EXPECT_EQ(entry.inode, c.inode);
    }
  }
}

// And on this machine: a connection of this process is found with its own
// socket's inode, whether it reaches a loopback server from the server's
// address or from another; two sockets of one port on two addresses are
// told apart by their address; a port that no connection uses has none.
TEST(ScriptingPeers, TheKernelNamesEachConnectionsOwnSocket) {
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::AnyIPv4, 0));
  // Connects from a chosen address and returns the descriptor, which the caller has to close, with
  // the port in host order. Port 0 lets the kernel choose, so getsockname reads the real one back.
  // The inode that fstat gives for a socket is the number the kernel's table lists. On failure the
  // descriptor is closed and -1 returned. The listener never accepts, since the kernel completes
  // connections by itself.
  const auto connectFrom = [&listener](const char* from, quint16 port, quint64* inode) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in mine{};
    mine.sin_family = AF_INET;
    mine.sin_port = htons(port);
    inet_pton(AF_INET, from, &mine.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(listener.serverPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    struct stat status {};
    socklen_t length = sizeof mine;
    if (bind(fd, reinterpret_cast<sockaddr*>(&mine), sizeof mine) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &length) != 0 || fstat(fd, &status) != 0) {
      close(fd);
      return std::make_pair(-1, quint16(0));
    }
    *inode = status.st_ino;
    return std::make_pair(fd, ntohs(mine.sin_port));
  };
  for (const char* from : {"127.0.0.1", "127.0.0.3"}) {
    SCOPED_TRACE(from);
    quint64 inode = 0;
    const auto [fd, port] = connectFrom(from, 0, &inode);
    ASSERT_GE(fd, 0) << strerror(errno);
    LMR::PeerSocket entry{77, 77};
    EXPECT_TRUE(LMR::localPeerOwner(QHostAddress(QString::fromLatin1(from)), port, listener.serverPort(), &entry));
    EXPECT_EQ(entry.uid, uint(geteuid()));
    EXPECT_EQ(entry.inode, inode);
    // Flipping the lowest bit gives a neighbouring port that is certainly not the listener's, so
    // the same peer must not be found for it.
    EXPECT_FALSE(LMR::localPeerOwner(QHostAddress(QString::fromLatin1(from)), port,
                                     quint16(listener.serverPort() ^ 1), &entry));
    close(fd);
  }
  // The kernel answers both sockets of the port to either look-up.
  quint64 first = 0, second = 0;
  const auto [fd3, port] = connectFrom("127.0.0.3", 0, &first);
  ASSERT_GE(fd3, 0) << strerror(errno);
  // Takes the port the kernel chose for the first socket, on another loopback address. Both
  // sockets have the same owner, so only the inode can show which of them was found.
  const auto [fd4, samePort] = connectFrom("127.0.0.4", port, &second);
  ASSERT_GE(fd4, 0) << strerror(errno);
  for (const auto& [from, inode] : {std::make_pair("127.0.0.3", first), std::make_pair("127.0.0.4", second)}) {
    SCOPED_TRACE(from);
    LMR::PeerSocket entry;
    EXPECT_TRUE(LMR::localPeerOwner(QHostAddress(QString::fromLatin1(from)), samePort, listener.serverPort(), &entry));
    EXPECT_EQ(entry.inode, inode);
  }
  close(fd3);
  close(fd4);
}

// Whom the server serves: on this machine (a server on loopback, or a peer
// at one of the machine's own addresses) only the user's own open socket;
// another uid, a socket not listed (reset, gone) and a closed connection's
// entry (inode 0, uid 0: root's own uid) are refused. A peer of another
// machine, where the server listens beyond loopback, is served.
TEST(ScriptingPeers, OnlyTheUsersOwnOpenSocketIsServedFromThisMachine) {
  // The list holds a link-local address with its interface name, while the peer in the table below
  // comes without one; the two must still be taken as the same address.
  const QList<QHostAddress> own{QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("::1")),
                                QHostAddress(QStringLiteral("192.0.2.2")), QHostAddress(QStringLiteral("fd00::2")),
                                QHostAddress(QStringLiteral("fe80::fc:ff:fe00:1%eth0"))};
  // A server on loopback treats each peer as local, whatever address it shows. Elsewhere a peer is
  // local if it has a loopback address or one from the list, and an IPv4 address written in IPv6
  // form counts as the IPv4 one. A peer without an address is treated as local too, so its owner
  // has to be found.
  const struct {
    const char* listening;
    const char* peer;
    bool local;
  } places[] = {
      {"127.0.0.1", "127.0.0.1", true},       {"127.0.0.1", "127.0.0.2", true},
      {"127.0.0.1", "192.0.2.2", true},       {"127.0.0.1", "198.51.100.7", true},
      {"::1", "::1", true},                   {"::1", "2001:db8::7", true},
      {"0.0.0.0", "127.0.0.1", true},         {"0.0.0.0", "127.0.0.9", true},
      {"0.0.0.0", "192.0.2.2", true},         {"0.0.0.0", "198.51.100.7", false},
      {"::", "::ffff:127.0.0.1", true},       {"::", "::ffff:192.0.2.2", true},
      {"::", "fd00::2", true},                {"::", "fe80::fc:ff:fe00:1", true},
      {"::", "::ffff:198.51.100.7", false},   {"::", "2001:db8::7", false},
      {"192.0.2.2", "192.0.2.2", true},       {"192.0.2.2", "198.51.100.7", false},
      {"192.0.2.2", "", true},
  };
  const LMR::PeerSocket mine{1000, 11}, other{4502, 12}, closed{0, 0}, rootOwn{0, 13};
  // Root gets no exception: with self 0 a socket of uid 4502 is still refused. A closed
  // connection's entry carries uid 0 as well, so for a server run by root it is the inode of 0
  // that tells it from root's own socket.
  const struct {
    const char* name;
    const LMR::PeerSocket* found;
    uint self;
    bool servedWhenLocal;
    const char* why;
  } lookups[] = {
      {"the user's own socket", &mine, 1000, true, ""},
      {"root's own socket", &rootOwn, 0, true, ""},
      {"another uid's socket", &other, 1000, false, "it runs as uid 4502, not as this user"},
      {"another uid's socket, root serving", &other, 0, false, "it runs as uid 4502, not as this user"},
      {"no socket listed", nullptr, 1000, false, "its owner cannot be found"},
      {"a closed connection's entry", &closed, 1000, false, "its owner cannot be found"},
      {"a closed connection's entry, root serving", &closed, 0, false, "its owner cannot be found"},
  };
  // Combines the 19 places with the 7 look-ups, 133 cases in all: the look-up decides only where
  // the place is local, and elsewhere even an absent owner is no reason to refuse.
  for (const auto& place : places) {
    for (const auto& lookup : lookups) {
      SCOPED_TRACE(std::string(place.listening) + " from " + place.peer + ", " + lookup.name);
      const QString why = LMR::peerRefusal(QHostAddress(QString::fromLatin1(place.listening)),
                                           QHostAddress(QString::fromLatin1(place.peer)), own, lookup.found,
                                           lookup.self);
      if (!place.local || lookup.servedWhenLocal) {
        EXPECT_EQ(why, QString());
      } else {
        EXPECT_TRUE(why.startsWith(QString::fromLatin1(lookup.why))) << why.toStdString();
      }
    }
  }
  // This machine's own addresses are those its interfaces hold: a server
  // on every interface refuses a peer at any of them whose owner is not
  // found, and serves one of another machine.
  QStringList listed = QString::fromStdString(lmrtest::Run("hostname -I 2>/dev/null")).split(QLatin1Char(' '));
  listed << QStringLiteral("127.0.0.1");
  const QHostAddress any(QStringLiteral("0.0.0.0"));
  // The output of hostname ends in a space or line break, so empty pieces are skipped and the rest
  // are trimmed. This form of the call takes no address list, so it has to rely on the machine's
  // own.
  for (const QString& address : listed) {
    if (address.trimmed().isEmpty()) continue;
    SCOPED_TRACE(address.toStdString());
    EXPECT_TRUE(LMR::machineAddresses().contains(QHostAddress(address.trimmed())));
    EXPECT_NE(LMR::peerRefusal(any, QHostAddress(address.trimmed()), nullptr, 1000), QString());
  }
  EXPECT_EQ(LMR::peerRefusal(any, QHostAddress(QStringLiteral("198.51.100.7")), nullptr, 1000), QString());
}

// Root's Lumaro on loopback and a client of another uid that sends one
// request and goes at once: by a reset (SO_LINGER 0) from one of this
// machine's own addresses, which leaves no entry, or by an ordinary close,
// which leaves an entry of uid 0 and no socket once the server's side has
// taken the close (its workers held meanwhile, as on a busy Lumaro). None
// is served.
TEST(ScriptingPeers, AnotherUsersClientThatGoesAtOnceIsNeverServed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another uid";
  // A machine's own address besides loopback; in the network of its own
  // that the test makes where there is none, the one it gave there.
  const char* given = std::getenv("LMR_TEST_OWN_ADDRESS");
  std::string own = given ? given
                          : lmrtest::Run("hostname -I 2>/dev/null | tr ' ' '\\n' | grep -v '^127\\.' | grep '\\.' | head -1");
  while (!own.empty() && (own.back() == '\n' || own.back() == ' ')) own.pop_back();
  if (own.empty()) {
    // The test runs again in a network namespace of its own, where loopback
    // also holds a documentation address (no interface module needed).
    char self[4096] = {};
    // readlink adds no terminating zero; the zeroed buffer and the byte held back provide it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    int rc = -1;
    // The variable set for the second run supplies the address there, so that run does not start a
    // third. The path of this program is passed as $0 of the inner shell. Exit status 90 is kept
    // for a failed address set-up, so that a machine that does not allow it skips the test while a
    // real failure is still reported.
    const std::string out = lmrtest::Run(
        "LMR_TEST_OWN_ADDRESS=192.0.2.77 unshare --net sh -c 'ip link set lo up && "
        "ip addr add 192.0.2.77/32 dev lo || exit 90; exec \"$0\" "
        "--gtest_filter=ScriptingPeers.AnotherUsersClientThatGoesAtOnceIsNeverServed' '" + std::string(self) + "' 2>&1",
        &rc);
    if (rc == 90 || out.find("unshare failed") != std::string::npos)
      GTEST_SKIP() << "this machine has no IPv4 address of its own besides loopback to send from, and no network "
                      "of its own could be made: "
                   << out;
    EXPECT_EQ(rc, 0) << out;
    // Asks for one passed test by count, so a run that skipped the test or matched none is not
    // taken for a success.
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
    return;
  }
  ASSERT_TRUE(LMR::machineAddresses().contains(QHostAddress(QString::fromStdString(own)))) << own;
  // Counts this process's descriptors that are sockets, which include the server's connections. Qt
  // may return the link target with a folder in front, so the text is looked for anywhere in it.
  const auto openSockets = [] {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
      if (fd.symLinkTarget().contains(QLatin1String("socket:"))) ++count;
    return count;
  };
  const struct {
    const char* name;
    const char* from;
    bool reset;
    bool holdWorkers;
  } clients[] = {{"a reset from the machine's own address", own.c_str(), true, false},
                 {"a close from loopback", "127.0.0.1", false, true}};
  for (const auto& client : clients) {
    SCOPED_TRACE(client.name);
    ScriptTargetStandIn target;
    LmrScriptingServer server{&target};
    int port = 0;
    for (int attempt = 0; attempt < 5 && !server.running(); ++attempt) {
      port = lmrtest::LoopbackPort();
      server.scriptingServerStart(port);
    }
    ASSERT_TRUE(server.running());
    // Taken once the server listens and before a client connects, so a return to this number means
    // that the connections made since are closed.
    const int idle = openSockets();
    // Asks for a size other than the target's 1280x720, so one served request out of the twenty is
    // enough to change the window and fail the last check.
    const std::string request = "GET /app/set_size/640x480 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\n\r\n";
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ASSERT_EQ(inet_pton(AF_INET, client.from, &from.sin_addr), 1) << client.from;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connections that send nothing hold each of the server's 20 workers.
    std::vector<int> holders;
    for (int i = 0; client.holdWorkers && i < 20; ++i) {
      holders.push_back(socket(AF_INET, SOCK_STREAM, 0));
      ASSERT_EQ(connect(holders.back(), reinterpret_cast<const sockaddr*>(&to), sizeof to), 0) << strerror(errno);
    }
    const bool reset = client.reset;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Groups and gid are dropped before the uid, since without root's rights they could no longer
    // be changed. The request and both addresses were built before the fork, so the child
    // allocates nothing. Its exit status names the step that failed: 2 for the ids, 3 for the
    // connection or send, 4 for the linger option.
    if (child == 0) {
      // Only system calls here: the parent has other threads.
      if (setgroups(0, nullptr) != 0 || setresgid(4502, 4502, 4502) != 0 || setresuid(4502, 4502, 4502) != 0)
        _exit(2);
      for (int i = 0; i < 20; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
            connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
            send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
          _exit(3);
        // Lingering for 0 seconds makes close send a reset and drop the socket at once, instead of
        // the ordinary closing exchange.
        const linger now{1, 0};
        if (reset && setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now) != 0) _exit(4);
        close(fd);
      }
      _exit(0);
    }
    // Serves while it waits, at most a generous while.
    const auto serveUntil = [](const std::function<bool()>& done) {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (!done() && std::chrono::steady_clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
      }
    };
    int status = -1;
    // waitpid returns 0 while the child still runs, so other values end the wait. If the time runs
    // out, status is still -1; the child is then killed and reaped, and the check below fails,
    // since -1 does not read as a normal exit.
    serveUntil([&] { return waitpid(child, &status, WNOHANG) != 0; });
    if (status == -1) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (client.holdWorkers) {
      // The workers are let go once the kernel lists every closed client.
      const std::string finWait2 = "ss -Htan 'dport = :" + std::to_string(port) + "' | grep -c '^FIN-WAIT-2'";
      std::string listed;
      // Selects by destination port, which gives the clients' ends of the connections. Only when
      // all 20 are listed have their closes been taken by the server's side, and only then does
      // freeing the workers test the entry without a socket.
      serveUntil([&] { return (listed = lmrtest::Run(finWait2)) == "20\n"; });
      EXPECT_EQ(listed, "20\n");
      for (const int fd : holders) close(fd);
    }
    // The user's own request comes after all of those; once it is answered
    // and the server holds no connection, each of them has been dealt with.
    const Reply size = Fetch(port, "/app/size");
    serveUntil([&] { return openSockets() <= idle; });
    EXPECT_EQ(openSockets(), idle);
    EXPECT_EQ(size.body, "{\"value\": {\"w\": 1280,\"h\": 720}}");
    EXPECT_EQ(target.window.size(), QSize(1280, 720));
  }
}

}  // namespace

// Only the word false, in any case, and text that reads as the decimal number zero, such as 00 or
// -0, count as false. Everything else here is true, including no, off and 0x0.
TEST(ScriptingValues, BooleansAndJsonWriters) {
  struct {
    const char* text;
    bool value;
  } bools[] = {{"false", false}, {"FALSE", false}, {"False", false}, {"0", false}, {"00", false},
               {"-0", false},    {"true", true},   {"1", true},      {"2", true},  {"no", true},
               {"off", true},     {"0x0", true},    {"falsey", true}};
  for (const auto& b : bools) EXPECT_EQ(cleanupBool(QString::fromLatin1(b.text)), b.value) << b.text;

  EXPECT_EQ(fixUpPathFromServer(QStringLiteral("?a?b?c.mov")), QStringLiteral("/a/b/c.mov"));
  // The second argument decides what an empty text becomes: null when it is true, an empty JSON
  // string when it is false.
  EXPECT_EQ(qstringToJson(QString(), true), QStringLiteral("{\"value\": null}"));
  EXPECT_EQ(qstringToJson(QString(), false), QStringLiteral("{\"value\": \"\"}"));
  // Quote, backslash and line break get their short escapes, and a control character without one
  // is written as a four-digit code.
  EXPECT_EQ(qstringToJson(QStringLiteral("a\"b\\c\n\x01"), true),
            QStringLiteral("{\"value\": \"a\\\"b\\\\c\\n\\u0001\"}"));
  EXPECT_EQ(qstringlistToJson({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("{\"value\": [\"a\",\"b\"]}"));
  EXPECT_EQ(intToJson(-1), QStringLiteral("{\"value\": -1}"));
  EXPECT_EQ(boolToJson(false), QStringLiteral("{\"value\": false}"));
  EXPECT_EQ(qpointToJson(QPoint(-5, 0)), QStringLiteral("{\"value\": {\"x\": -5,\"y\": 0}}"));
}
