// The framework's questions as message boxes of the GUI thread. The asking
// thread waits on the question's own lock, never on the GUI; the GUI never
// waits on the asker. A box is modal to itself alone, so the windows behind
// it go on working: Stop or Cancel there ends the run that asked.
#include "lmrdevicenotification.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "streamsmessagebox.h"

namespace {

struct Question {
  QString header, message;
  QString buttons[3];  // default, alternate, other; empty when the set has none
  void* parent = nullptr;
  std::mutex lock;
  std::condition_variable answered;
  bool done = false;
  int response = kStreamsAlertCancel;
  QPointer<QMessageBox> box;  // GUI thread only
  QEventLoop* loop = nullptr;  // GUI thread only: the asker's wait there
};

std::mutex gLock;
std::vector<std::shared_ptr<Question>> gQuestions;

// The first answer counts; true when it was this one. An asker waiting on
// the GUI thread is woken there.
bool answer(const std::shared_ptr<Question>& q, int response) {
  {
    std::lock_guard<std::mutex> g(q->lock);
    if (q->done) return false;
    q->done = true;
    q->response = response;
    q->answered.notify_all();
  }
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [q] {
      if (q->loop != nullptr) q->loop->quit();
    }, Qt::QueuedConnection);
  return true;
}

void forget(const std::shared_ptr<Question>& q) {
  std::lock_guard<std::mutex> g(gLock);
  gQuestions.erase(std::remove(gQuestions.begin(), gQuestions.end(), q), gQuestions.end());
}

// GUI thread: closes the boxes of questions already answered elsewhere.
void closeAnswered() {
  std::vector<QPointer<QMessageBox>> boxes;
  {
    std::lock_guard<std::mutex> g(gLock);
    for (const auto& q : gQuestions) {
      std::lock_guard<std::mutex> h(q->lock);
      if (q->done && q->box) boxes.push_back(q->box);
    }
  }
  for (const QPointer<QMessageBox>& box : boxes)
    if (box) box->reject();
}

// GUI thread.
void show(const std::shared_ptr<Question>& q) {
  {
    std::lock_guard<std::mutex> g(q->lock);
    if (q->done) {
      forget(q);
      return;
    }
  }
  auto* box = new QMessageBox(QMessageBox::Warning, q->header, q->message);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("DeviceNotification"));
  QPushButton* pressed[3] = {nullptr, nullptr, nullptr};
  const QMessageBox::ButtonRole roles[3] = {QMessageBox::AcceptRole, QMessageBox::RejectRole,
                                            QMessageBox::ActionRole};
  for (int i = 0; i < 3; ++i)
    if (!q->buttons[i].isEmpty()) pressed[i] = box->addButton(q->buttons[i], roles[i]);
  box->setDefaultButton(pressed[0]);
  if (pressed[1]) box->setEscapeButton(pressed[1]);
  QObject::connect(box, &QDialog::finished, box, [q, box, pressed](int) {
    int response = kStreamsAlertCancel;
    QAbstractButton* clicked = box->clickedButton();
    for (int i = 0; i < 3; ++i)
      if (clicked != nullptr && clicked == pressed[i]) response = i;
    answer(q, response);
    forget(q);
  });
  q->box = box;
  box->setWindowModality(Qt::WindowModal);
  box->show();
}

int present(const StreamsAlert& alert) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return kStreamsAlertCancel;
  auto q = std::make_shared<Question>();
  q->header = QString::fromStdString(alert.header);
  q->message = QString::fromStdString(alert.message);
  const char* buttons[3] = {alert.defaultButton, alert.alternateButton, alert.otherButton};
  for (int i = 0; i < 3; ++i)
    if (buttons[i]) q->buttons[i] = QCoreApplication::translate("LmrDeviceNotification", buttons[i]);
  q->parent = alert.parent;
  {
    std::lock_guard<std::mutex> g(gLock);
    gQuestions.push_back(q);
  }
  if (QThread::currentThread() == app->thread()) {
    // Asked on the GUI thread itself: the events go on until it is answered,
    // the loop asleep between them.
    QEventLoop loop;
    q->loop = &loop;
    show(q);
    bool done;
    {
      std::lock_guard<std::mutex> g(q->lock);
      done = q->done;
    }
    if (!done) loop.exec();
    q->loop = nullptr;
  } else {
    QMetaObject::invokeMethod(app, [q] { show(q); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> g(q->lock);
    q->answered.wait(g, [&] { return q->done; });
  }
  std::lock_guard<std::mutex> g(q->lock);
  return q->response;
}

// Any thread: the asker gave up; its boxes go away as cancelled.
void withdraw(void* parent) {
  bool any = false;
  {
    std::lock_guard<std::mutex> g(gLock);
    for (const auto& q : gQuestions)
      if (q->parent == parent) any = answer(q, kStreamsAlertCancel) || any;
  }
  QCoreApplication* app = QCoreApplication::instance();
  if (any && app != nullptr) QMetaObject::invokeMethod(app, [] { closeAnswered(); }, Qt::QueuedConnection);
}

}  // namespace

namespace LmrDeviceNotification {

void install() {
  StreamsSetAlertWithdrawer(withdraw);
  StreamsSetAlertPresenter(present);
}

void uninstall() {
  StreamsSetAlertPresenter(nullptr);
  StreamsSetAlertWithdrawer(nullptr);
  {
    std::lock_guard<std::mutex> g(gLock);
    for (const auto& q : gQuestions) answer(q, kStreamsAlertCancel);
  }
  closeAnswered();
}

}  // namespace LmrDeviceNotification
