// Lumaro tests run inside an application object (offscreen) with their
// settings store under the test's own temporary folder and the terminology
// table's settings keys filled.
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <sys/resource.h>

#include <csignal>

namespace lmrtest {

// Empties the settings store.
void ClearSettings();

// Sets one stored value.
void Store(const QString& key, const QVariant& value);

// Holds this process's file-size limit at the given bytes, with SIGXFSZ
// ignored, so that a write past it fails as on a full disk; both come back
// when it goes.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  struct rlimit m_old {};
  void (*m_oldHandler)(int) = SIG_DFL;
};

// Answers every modal message box that opens while it lives with its
// default button (or the button of that text, when the box has one), and
// keeps the boxes' texts.
//
// While none lives, a modal message box that the test's own code does not
// answer within a second fails the running test with the box's text and is
// closed: a box no test expected never hangs it.
class MessageBoxAnswerer : public QObject {
public:
  explicit MessageBoxAnswerer(const QString& choice = QString());
  ~MessageBoxAnswerer() override;
  QStringList texts;
  // Called with each box's text before it is answered.
  std::function<void(const QString&)> onBox;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Answer();
  QString m_choice;
  QTimer m_timer;
};

// For a test that records and does not test dropped frames: "Stop Capture
// on dropped frame" off, so a busy machine's drops never stop the recording,
// and the report of the frames dropped that follows its end answered (and
// said on standard error) instead of failing the test; a MessageBoxAnswerer
// answers it too and leaves it out of its texts.
class RecordThroughDrops {
public:
  RecordThroughDrops();
  ~RecordThroughDrops();
  RecordThroughDrops(const RecordThroughDrops&) = delete;
  RecordThroughDrops& operator=(const RecordThroughDrops&) = delete;
};

// How long a test waits for what it expects to happen, busy machine or not.
constexpr int kLongWaitMs = 60000;

// Runs the event loop until the condition holds or the long wait has
// passed; whether it holds.
bool Until(const std::function<bool()>& condition);

}  // namespace lmrtest

#include <string>

namespace lmrtest {
// Runs a shell command; its standard output, and its exit status in *status.
std::string Run(const std::string& command, int* status = nullptr);

// A loopback port nothing listens on now, outside the range the kernel hands
// out for port 0 and for outgoing connections, so no other test's server or
// client is given it before the caller's server listens; 0 if none is found.
int LoopbackPort();

// Makes a 1920x1080 29.97 ProRes movie with a 1 kHz tone at a tenth of full
// scale, as long as ffmpeg's `length` options say ("-t 2", "-frames:v 30");
// whether ffmpeg made it.
bool MakeToneMovie(const std::string& path, const std::string& length);
}  // namespace lmrtest

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lmrtest {
// A named pipe at `path` that no one writes. Should a reader still be held
// in its open when the guard goes or a generous deadline passes, the guard
// opens the write end once so that the reader goes on, and says so in
// `released`: a test that checks it does not hang on the fault it shows.
class PipeGuard {
public:
  explicit PipeGuard(const std::string& path);
  ~PipeGuard();
  bool made() const { return made_; }
  bool released() const { return released_; }

private:
  void Release();
  std::string path_;
  bool made_ = false;
  std::atomic<bool> released_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  bool ending_ = false;
  std::thread watch_;
};
}  // namespace lmrtest
