#include "lmrtestenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

#include <cstdio>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <random>

#include "lmrterminology.h"
#include "vyxtestenv.h"

namespace lmrtest {

namespace {

int liveAnswerers = 0;
int throughDrops = 0;

// The report that follows a recording's end when the device dropped frames.
bool IsDropReport(const QString& text) {
  static const QRegularExpression report(
      QStringLiteral("^(1 frame was|\\d+ frames were) dropped during the recording\\.$"));
  return report.match(text).hasMatch();
}

// Watches for a modal message box while no answerer lives. A box the test's
// own code answers (its handlers run on the next few passes of the event
// loop) is the test's; one still open after a second and three looks fails
// the running test with its text and is closed. The report of dropped frames,
// while recording through drops, is answered once shown.
//
// Qt holds its timers back while the event loop never runs idle (a busy
// capture's stream of posted events on a starved machine), so the guard
// looks from every event delivered too, not only from its timer, and answers
// by a posted call.
class UnexpectedBoxGuard : public QObject {
public:
  UnexpectedBoxGuard() {
    connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
    m_timer.start(50);
    m_lastLook.start();
    qApp->installEventFilter(this);
  }
  ~UnexpectedBoxGuard() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) Shown(box);
    } else if (!m_box.isNull() && m_lastLook.elapsed() >= 50) {
      Look();
    }
    return false;
  }

private:
  // A box the guard handles: a modal message box while no answerer lives.
  static bool Watched(const QMessageBox* box) {
    return box != nullptr && box->windowModality() == Qt::ApplicationModal && liveAnswerers == 0;
  }

  void Shown(QMessageBox* box) {
    if (!Watched(box)) return;
    m_box = box;
    m_looks = 0;
    m_open.start();
    if (throughDrops > 0 && IsDropReport(box->text())) {
      // Once its dialog loop runs.
      QPointer<QMessageBox> shown = box;
      QMetaObject::invokeMethod(this, [this, shown] {
        if (shown && shown->isVisible()) AnswerDropReport(shown);
      }, Qt::QueuedConnection);
    }
  }

  void AnswerDropReport(QMessageBox* box) {
    m_box.clear();
    std::fprintf(stderr, "Answered the report after a recording: %s\n", qPrintable(box->text()));
    QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
    if (button)
      button->click();
    else
      box->reject();
  }

  void Look() {
    m_lastLook.start();
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!Watched(box)) {
      m_box.clear();
      return;
    }
    if (box != m_box) {
      m_box = box;
      m_looks = 0;
      m_open.start();
      return;
    }
    if (++m_looks < 3 || m_open.elapsed() < 1000) return;
    m_box.clear();
    const QString text = box->text();
    if (throughDrops > 0 && IsDropReport(text)) {
      AnswerDropReport(box);
      return;
    } else {
      ADD_FAILURE() << "A message box the test did not expect: \"" << box->windowTitle().toStdString() << "\": "
                    << text.toStdString()
                    << (box->informativeText().isEmpty() ? std::string() : "\n" + box->informativeText().toStdString());
    }
    box->reject();
  }

  QTimer m_timer;
  QPointer<QMessageBox> m_box;
  int m_looks = 0;
  QElapsedTimer m_open;
  QElapsedTimer m_lastLook;
};

class Environment : public ::testing::Environment {
public:
  void SetUp() override {
    std::string config = vyxtest::MakeTempFolder("config");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    static int argc = 1;
    static char name[] = "lumaro_test";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
    // QApplication takes the locale from the environment; paths hold UTF-8
    // text whatever the caller's environment says.
    setlocale(LC_CTYPE, "C.UTF-8");
    QCoreApplication::setOrganizationName(QStringLiteral("Vyx"));
    QCoreApplication::setApplicationName(QStringLiteral("LumaroTest"));
    LMR::populateSettingsKeyTerms();
    guard = std::make_unique<UnexpectedBoxGuard>();
  }
  void TearDown() override {
    guard.reset();
    app.reset();
  }

  std::unique_ptr<QApplication> app;
  std::unique_ptr<UnexpectedBoxGuard> guard;
};

const bool registered = [] {
  ::testing::AddGlobalTestEnvironment(new Environment);
  return true;
}();

}  // namespace

void ClearSettings() {
  QSettings settings;
  settings.clear();
  settings.sync();
}

void Store(const QString& key, const QVariant& value) {
  QSettings settings;
  settings.setValue(key, value);
  settings.sync();
}

}  // namespace lmrtest

#include <sys/wait.h>

#include <cstdio>

namespace lmrtest {

std::string Run(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status) *status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

int LoopbackPort() {
  int low = 32768, high = 60999;
  if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(range, "%d %d", &low, &high) != 2) low = 32768, high = 60999;
    std::fclose(range);
  }
  // Below the kernel's range when there is room there, above it otherwise.
  const int first = low > 11024 ? 10000 : high + 1;
  const int last = low > 11024 ? low - 1 : 65535;
  if (last < first) return 0;
  std::mt19937 pick{std::random_device{}()};
  std::uniform_int_distribution<int> any(first, last);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int port = any(pick);
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHost, quint16(port))) return port;
  }
  return 0;
}

bool MakeToneMovie(const std::string& path, const std::string& length) {
  int status = -1;
  Run("ffmpeg -v error -y -f lavfi -i testsrc2=s=1920x1080:r=30000/1001 -f lavfi -i "
      "\"aevalsrc=0.1*sin(2*PI*1000*t):s=48000\" " + length + " -c:v prores_ks -profile:v 0 -c:a pcm_s24le '" +
          path + "'",
      &status);
  return status == 0;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &m_old);
  struct rlimit limit = m_old;
  limit.rlim_cur = bytes;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &m_old);
  std::signal(SIGXFSZ, m_oldHandler);
}

MessageBoxAnswerer::~MessageBoxAnswerer() { --liveAnswerers; }

MessageBoxAnswerer::MessageBoxAnswerer(const QString& choice) : m_choice(choice) {
  ++liveAnswerers;
  connect(&m_timer, &QTimer::timeout, this, [this] { Answer(); });
  m_timer.start(10);
  // Timers wait while the event loop never runs idle: a box shown is answered
  // by a posted call too.
  qApp->installEventFilter(this);
}

bool MessageBoxAnswerer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched) != nullptr)
    QMetaObject::invokeMethod(this, [this] { Answer(); }, Qt::QueuedConnection);
  return false;
}

void MessageBoxAnswerer::Answer() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr) return;
  if (throughDrops == 0 || !IsDropReport(box->text())) {
    texts << box->text();
    if (onBox) onBox(box->text());
  }
  QAbstractButton* button = box->defaultButton();
  for (QAbstractButton* offered : box->buttons())
    if (!m_choice.isEmpty() && offered->text() == m_choice) button = offered;
  if (button == nullptr) button = box->buttons().value(0);
  if (button)
    button->click();
  else
    box->reject();
}

RecordThroughDrops::RecordThroughDrops() {
  ++throughDrops;
  Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), 0);
}

RecordThroughDrops::~RecordThroughDrops() { --throughDrops; }

bool Until(const std::function<bool()>& condition) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > kLongWaitMs) return condition();
    QApplication::processEvents();
    QThread::msleep(1);
  }
  return true;
}

}  // namespace lmrtest

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmrtest {

PipeGuard::PipeGuard(const std::string& path) : path_(path) {
  made_ = ::mkfifo(path.c_str(), 0600) == 0;
  if (!made_) return;
  watch_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!done_.wait_for(lock, std::chrono::seconds(30), [this] { return ending_; })) Release();
  });
}

PipeGuard::~PipeGuard() {
  if (watch_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    done_.notify_all();
    watch_.join();
  }
  Release();
  if (made_) ::unlink(path_.c_str());
}

// Opening the write end without waiting succeeds only while a reader is in
// its open; closing it again gives that reader an end of file.
void PipeGuard::Release() {
  if (!made_) return;
  const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  released_ = true;
  ::close(fd);
}

}  // namespace lmrtest
