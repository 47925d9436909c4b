// The framework's questions as boxes on the GUI thread: asked from another
// thread, the box shows the deck's text with "Ok" and "Cancel" and gives
// the button pressed back; the asker taking the question back closes it as
// "Cancel"; the windows behind it keep working, and an edit engine stopped,
// cancelled or closed from the GUI thread while its box is up ends its run
// and takes the box away.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "editrunlog.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lmrdevicenotification.h"
#include "lmredittotape.h"
#include "streamsdatacontrol.h"
#include "streamsdataframework.h"
#include "streamsfile.h"
#include "streamsio.h"
#include "streamsmessagebox.h"
#include "vyxtestenv.h"

namespace devicenotificationtest {

// Runs the GUI thread's events until done holds; false after a generous while.
bool PumpFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

QMessageBox* ShownBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w))
      if (box->objectName() == QLatin1String("DeviceNotification") && box->isVisible()) return box;
  return nullptr;
}

QAbstractButton* ButtonNamed(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b;
  return nullptr;
}

class DeviceNotification : public ::testing::Test {
protected:
  void SetUp() override { LmrDeviceNotification::install(); }
  void TearDown() override {
    LmrDeviceNotification::uninstall();
    PumpFor([] { return ShownBox() == nullptr; });
  }
  // Asks on a thread of its own, as the edit engine does.
  void Ask(void* parent) {
    asker = std::thread([this, parent] {
      StreamsMessageBox box;
      answer = box.Do(1, "Device Notification", "Device hard error", parent);
    });
  }
  std::thread asker;
  std::atomic<int> answer{-1};
};

TEST_F(DeviceNotification, TheBoxShowsTheDecksTextAndGivesBackTheButtonPressed) {
  int parent = 0;
  const struct {
    const char* button;
    int answer;
  } cases[] = {{"Ok", 1}, {"Cancel", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    answer = -1;
    Ask(&parent);
    ASSERT_TRUE(PumpFor([] { return ShownBox() != nullptr; })) << "the GUI thread shows the box";
    QMessageBox* box = ShownBox();
    EXPECT_EQ(box->windowTitle(), "Device Notification");
    EXPECT_EQ(box->text(), "Device hard error");
    QStringList texts;
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Cancel", "Ok"}));
    EXPECT_EQ(box->defaultButton(), ButtonNamed(box, "Ok"));
    EXPECT_TRUE(box->isModal()) << "a scripted command's box rule closes it";
    EXPECT_EQ(answer.load(), -1) << "the asker waits";
    ButtonNamed(box, c.button)->click();
    ASSERT_TRUE(PumpFor([&] { return answer.load() >= 0; }));
    asker.join();
    EXPECT_EQ(answer.load(), c.answer);
    EXPECT_TRUE(PumpFor([] { return ShownBox() == nullptr; }));
  }
}

TEST_F(DeviceNotification, AQuestionTakenBackClosesItsBoxAsCancel) {
  int parent = 0, other = 0;
  Ask(&parent);
  ASSERT_TRUE(PumpFor([] { return ShownBox() != nullptr; }));
  StreamsWithdrawAlerts(&other);
  QCoreApplication::processEvents();
  EXPECT_NE(ShownBox(), nullptr) << "another asker's question stays";
  EXPECT_EQ(answer.load(), -1);
  StreamsWithdrawAlerts(&parent);
  ASSERT_TRUE(PumpFor([&] { return answer.load() >= 0; }));
  asker.join();
  EXPECT_EQ(answer.load(), 2);
  EXPECT_TRUE(PumpFor([] { return ShownBox() == nullptr; }));
}

TEST_F(DeviceNotification, TheWindowsBehindTheBoxKeepWorking) {
  QPushButton stop(QStringLiteral("Stop"));
  stop.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&stop));
  QSignalSpy pressed(&stop, &QPushButton::clicked);
  int parent = 0;
  Ask(&parent);
  ASSERT_TRUE(PumpFor([] { return ShownBox() != nullptr; }));
  // Through the window system, where a modal window blocks those behind it.
  QTest::mouseClick(stop.windowHandle(), Qt::LeftButton, Qt::NoModifier, stop.rect().center());
  EXPECT_TRUE(PumpFor([&] { return pressed.count() == 1; })) << "a button behind the box can be pressed";
  ButtonNamed(ShownBox(), "Cancel")->click();
  ASSERT_TRUE(PumpFor([&] { return answer.load() >= 0; }));
  asker.join();
}

// A deck that is never ready, and a framework that takes every command.
class LocalDeck : public StreamsLib {
public:
  StreamsErr Read(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataControl") || data.QueryInt64(1) != 6) return 3;
    data.SetType(6, 5LL);
    StreamsPath text("Device hard error");
    data.SetType(7, text);
    return 0;
  }
  StreamsErr Write(StreamsData&) override { return 0; }
};
class TakingFramework : public StreamsLib {
public:
  StreamsErr Write(StreamsData&) override { return 0; }
  StreamsErr Query(StreamsData& data) override { return data.IsSameId("StreamsDataFramework") ? 0 : 3; }
  StreamsErr Set(StreamsData&) override { return 0; }
};

using editrun::BeginAtFirstWait;
using RunEnd = editrun::RunLog;

// Stop, Cancel or Close on the GUI thread while the engine's box is up: the
// run ends without an answer from the box, and the box goes.
TEST_F(DeviceNotification, StopCancelOrCloseWhileTheBoxIsUpEndTheRun) {
  StreamsFileRegisterModules();
  StreamsIoRegisterModules();
  const std::string dir = vyxtest::MakeTempFolder("notify");
  for (long long command : {33LL, 36LL, 0LL}) {
    SCOPED_TRACE(command);
    LocalDeck deck;
    TakingFramework framework;
    EngineEdit engine;
    engine.Connect(deck, 1);
    engine.Connect(framework, 2);
    StreamsDataEdl edl;
    StreamsPath in("00:01:00:00"), out("00:01:01:00"), dur("00:00:00:00"), clip("take.mov"), folder(dir.c_str());
    edl.SetType(14, in, 0);
    edl.SetType(15, out, 0);
    edl.SetType(12, dur, 0);
    edl.SetType(4, clip, 0);
    edl.SetType(17, folder, 0);
    StreamsDataEdit edit;
    edit.SetType(3, 4LL);
    edit.SetType(5, (long long)Vyx_FrameRate2500);
    engine.Set(edl);
    engine.Set(edit);
    RunEnd run;
    engine.SetClock(std::make_shared<BeginAtFirstWait>(engine, run));
    EXPECT_EQ(engine.Open(), 0u);
    ASSERT_TRUE(PumpFor([] { return ShownBox() != nullptr; })) << "the deck question is up";
    if (command) {
      StreamsDataControl c(1, command);
      EXPECT_EQ(engine.Write(c), 0u);
      ASSERT_TRUE(PumpFor([&] { return run.ended.load(); })) << "the run ended";
    } else {
      EXPECT_EQ(engine.Close(), 0u);
      EXPECT_TRUE(run.ended.load()) << "the worker ended before Close returned";
    }
    EXPECT_TRUE(PumpFor([] { return ShownBox() == nullptr; })) << "the box went with the question";
    std::lock_guard<std::mutex> g(run.lock);
    EXPECT_EQ(run.codes, (std::vector<long long>{1, 4, 0}));
    engine.Close();
  }
}

}  // namespace devicenotificationtest

namespace devicenotificationtest {

// Asked on the GUI thread itself, the question waits for events without
// spinning: between the timer's ticks the event loop sleeps, so it wakes
// about once a tick, not thousands of times.
TEST_F(DeviceNotification, AQuestionOnTheGuiThreadSleepsUntilAnEventComes) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  ASSERT_NE(dispatcher, nullptr);
  constexpr int kTicks = 10;
  int ticks = 0;
  long long wakes = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks < kTicks) return;
    timer.stop();
    if (QMessageBox* box = ShownBox()) ButtonNamed(box, "Ok")->click();
  });
  QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakes; });
  timer.start();
  StreamsMessageBox box;
  const int answer = box.Do(1, "Device Notification", "Device hard error", this);
  QObject::disconnect(dispatcher, &QAbstractEventDispatcher::awake, nullptr, nullptr);
  EXPECT_EQ(answer, 1) << "Ok";
  EXPECT_EQ(ticks, kTicks);
  // Each tick, the box's own events and the answer wake it a few times.
  EXPECT_LT(wakes, 20LL * kTicks) << "woken " << wakes << " times in " << ticks << " ticks";
}

}  // namespace devicenotificationtest
