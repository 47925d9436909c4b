// The batch capture dialog against a scripted edit engine behind a viewer
// state: ranges, rows reported to the bin, the next-tape prompts, cancels,
// clip names that would leave the capture folder, the records sent at the
// start, a dialog deleted while the engine still runs, and the row numbers
// under every look.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lmrbatchcapture.h"
#include "lmrdatasingleton.h"
#include "lmredittotape.h"
#include "lmredlmodel.h"
#include "lmrenginedata.h"
#include "lmrtestenv.h"
#include "lmrutils.h"
#include "lmrwidgettest.h"
#include "lmrviewerstate.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataedit.h"
#include "streamsdatamedia.h"
#include "streamsdataprotocol.h"
#include "streamspath.h"
#include "vyxcontrols.h"
#include "vyxstyle.h"
#include "vyxtestenv.h"
#include "vyxvideoformat.h"

namespace {

// A viewer state whose edit engine runs a script: every row it is given
// gets a "Capturing" text and its files; a held row waits for a cancel or
// a release.
class ScriptedState : public LmrViewerState {
public:
  ScriptedState() : LmrViewerState(nullptr) {
    modeRecord.SetType(1, 2LL);
    // The device reports 1080 lines at 25 frames, unless a test changes the member.
    VyxVideoFormat format(1920, 1080, 25, 1, true, false);
    deviceFormat = (long long)format.Query();
  }
  ~ScriptedState() override { Join(); }

  // Answers by record id, under the lock because the worker writes row texts while the dialog
  // polls them. An unknown record gets error 3.
  StreamsErr Query(StreamsData& d) override {
    std::lock_guard<std::mutex> g(m);
    if (d.IsSameId("EngineDataLumaro")) return modeRecord.Query(d);
    if (d.IsSameId("StreamsDataDevice")) {
      // Setting deviceIndex to -1 is how a test plays a machine without a device.
      d.SetType(1, deviceIndex);
      d.SetType(14, deviceFormat);
      return 0;
    }
    if (d.IsSameId("StreamsDataEditStatus")) {
      // Counts the polls, so a test can wait until the dialog has looked again even when nothing
      // is to change.
      ++statusReads;
      return status.Query(d);
    }
    if (d.IsSameId("StreamsDataProtocolSetting")) return protocol.Query(d);
    if (d.IsSameId("StreamsDataMedia")) return mediaRecord.Query(d);
    return 3;
  }
  // Stores what the dialog sends at the start of a capture; the tests read these records
  // afterwards.
  StreamsErr Set(StreamsData& d) override {
    std::lock_guard<std::mutex> g(m);
    if (d.IsSameId("EngineDataLumaro")) return modeRecord.Set(d);
    if (d.IsSameId("StreamsDataEdl")) return edl.Set(d);
    if (d.IsSameId("StreamsDataEdit")) return edit.Set(d);
    if (d.IsSameId("StreamsDataMedia")) return mediaRecord.Set(d);
    if (d.IsSameId("StreamsDataProtocolSetting")) return protocol.Set(d);
    return 3;
  }
  StreamsErr Open() override { return 0; }
  // Logs each control command in order. 32 starts a run, 36 sets the cancel flag and 33 the stop
  // flag; the rest are logged and change nothing.
  StreamsErr Write(StreamsData& d) override {
    if (!d.IsSameId("StreamsDataControl")) return 3;
    const long long c = d.QueryInt64(1);
    {
      std::lock_guard<std::mutex> g(m);
      commands.push_back(c);
      if (c == 36) cancel = true;
      if (c == 33) stop = true;
      // Wakes a row held in Run, which then looks at the flags again.
      wake.notify_all();
    }
    if (c == 32) {
      // The thread of the run before must be joined first: assigning to a std::thread that is
      // still joinable ends the program. It is done without the lock, since Run needs that lock to
      // finish.
      Join();
      // The callback and its user value travel as 64 bit integers in fields 11 and 12 of the
      // command.
      callback = reinterpret_cast<EngineEditCallback>(static_cast<intptr_t>(d.QueryInt64(11)));
      user = d.QueryInt64(12);
      {
        std::lock_guard<std::mutex> g(m);
        // Cleared before the new thread starts. The 33 that closed the run before would otherwise
        // let a held row go at once.
        cancel = stop = false;
      }
      worker = std::thread([this] { Run(); });
    }
    return 0;
  }

  // Ends a held row as a normal one, with a finish report, where a cancel would end the run.
  void Release() {
    std::lock_guard<std::mutex> g(m);
    released = true;
    wake.notify_all();
  }
  // After this the worker is gone, so a test may read asked or lastAnswers without the lock. The
  // destructor calls it too, before the members the worker uses are destroyed.
  void Join() {
    if (worker.joinable()) worker.join();
  }
  // Times the dialog has read the engine's row texts.
  int StatusReads() {
    std::lock_guard<std::mutex> g(m);
    return statusReads;
  }
  // Field 2 holds one text per row; field 0, set at the end of a run, is the text of the whole.
  void SetRowText(long long row, const char* text) {
    std::lock_guard<std::mutex> g(m);
    StreamsPath t(text);
    status.SetType(2, t, unsigned(row));
  }

  // Plays the engine on its own thread. Callback 1 asks for the first row, 2 reports a row as
  // ended and returns the next, 3 reports a cancel, 4 a failed run and 0 the end. For a range of 2
  // to 4 the answers are 2, then 3, 4 and -1.
  void Run() {
    // The lock is not held over a callback, so the dialog can query this state from inside one.
    long long row = callback(1, user);
    std::vector<long long> answers;
    // A negative answer ends the run, and so does a row past the number of events in the list the
    // dialog sent.
    while (row >= 0 && row < edl.QueryInt64(2)) {
      {
        std::lock_guard<std::mutex> g(m);
        // Under the lock because some tests poll the size of this list while the run goes on.
        asked.push_back(row);
      }
      SetRowText(row, "Capturing 01:00:00:00");
      // Each stream is closed at the end of its statement, so the file is complete on disk before
      // the next one begins.
      for (const std::string& name : files[row]) std::ofstream(name) << "partial";
      // A rename puts a ready movie in place in one step. The file must be made before the capture
      // starts.
      for (const auto& [from, to] : movies[row]) std::rename(from.c_str(), to.c_str());
      bool cancelled = false;
      {
        std::unique_lock<std::mutex> g(m);
        // A held row ends at a stop, as the engine ends a line.
        if (row == holdRow) wake.wait(g, [&] { return cancel || released || stop; });
        // Just the cancel flag counts here. A held row ended by a stop or a release goes on below
        // as a finished one.
        cancelled = cancel;
      }
      if (cancelled) {
        // The cancelled row gets its text first, then the report, and is not added to the answers.
        SetRowText(row, "Cancelled");
        callback(3, user);
        break;
      }
      // The final text is set before the report, so the dialog finds it when it handles the end of
      // the row.
      SetRowText(row, row == failRow ? "Seek failure" : row == dropRow ? "Dropped frames" : "Finished");
      row = callback(2, user);
      answers.push_back(row);
    }
    {
      std::lock_guard<std::mutex> g(m);
      status.SetType(0, StreamsPath("Finished"));
      // Collected in a local list and handed over once, after the loop; until the run has ended
      // this member shows the run before.
      lastAnswers = answers;
    }
    // A failed row does not stop the rows after it, but the run as a whole ends with the failure
    // report before the closing one.
    if (failRow >= 0) callback(4, user);
    finalAnswer = callback(0, user);
  }

  // Guards the records, the command log and the flags, which the dialog's thread and the worker
  // both touch.
  std::mutex m;
  std::condition_variable wake;
  EngineDataLumaro modeRecord;
  StreamsDataEdl edl;
  StreamsDataEdit edit;
  StreamsDataEditStatus status;
  StreamsDataProtocolSetting protocol;
  StreamsDataMedia mediaRecord;
  long long deviceIndex = 0;
  long long deviceFormat = 0;
  std::vector<long long> commands;
  // The rows the engine was given, in order, and what each finish report got back.
  std::vector<long long> asked, lastAnswers;
  std::map<long long, std::vector<std::string>> files;
  // Movies made beforehand, each moved to its row's file as the row begins.
  std::map<long long, std::vector<std::pair<std::string, std::string>>> movies;
  // Row numbers from 0; -1 means no row is held, fails or drops.
  long long holdRow = -1;
  long long failRow = -1;  // a row whose line fails; the run goes on and ends failed
  long long dropRow = -1;  // a row a dropped frame of the card stopped
  bool cancel = false, stop = false, released = false;
  int statusReads = 0;
  EngineEditCallback callback = nullptr;
  long long user = 0;
  // Starts at -2, a value the dialog does not give in these tests, so -1 proves that the last
  // callback was really answered.
  std::atomic<long long> finalAnswer{-2};
  std::thread worker;
};

// One event for MakeList. A null folder or id leaves that field of the list unset, which is not
// the same as an empty text.
struct Row {
  const char* name;
  const char* tape;
  const char* folder;  // field 17, or null
  const char* id;      // field 18, or null
};

// Fills name and tape in fields 4 and 9 of each row, in the order given. The new list is handed
// straight to a dialog in these tests, and they do not use it again.
StreamsDataEdl* MakeList(std::initializer_list<Row> rows) {
  StreamsDataEdl* edl = new StreamsDataEdl;
  unsigned int i = 0;
  for (const Row& r : rows) {
    StreamsPath name(r.name), tape(r.tape);
    edl->SetType(4, name, i);
    edl->SetType(9, tape, i);
    if (r.folder) {
      StreamsPath folder(r.folder);
      edl->SetType(17, folder, i);
    }
    if (r.id) {
      StreamsPath id(r.id);
      edl->SetType(18, id, i);
    }
    ++i;
  }
  return edl;
}

template <typename Pred>
bool PumpUntil(Pred done) {
  // Runs events and sleeps at least 2 ms per round, so it gives up after 8 seconds or more instead
  // of hanging. The events must run here because the engine's reports wait in this thread's queue.
  for (int i = 0; i < 4000; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A last look, for a condition the final round's events made true.
  return done();
}

// Answers every message box that opens with the button of the given text
// (the default button when none has it) and keeps what each box said.
class BoxAnswerer {
public:
  // Works from a timer because an open modal box runs its own event loop: the test's code is
  // blocked then, but timers still fire.
  explicit BoxAnswerer(QString answer) : m_answer(std::move(answer)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      // Title, text and informative text joined by bars, noted before the click closes the box.
      seen << box->windowTitle() + "|" + box->text() + "|" + box->informativeText();
      // Starts from the default button, so a box without the wanted text is still closed and
      // cannot block the test.
      QAbstractButton* chosen = box->defaultButton();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == m_answer) chosen = b;
      if (chosen) chosen->click();
    });
    m_timer.start(10);
  }
  // Takes effect at the next timer tick, as the answer is read anew each time.
  void setAnswer(const QString& answer) { m_answer = answer; }
  QStringList seen;

private:
  QString m_answer;
  QTimer m_timer;
};

// What the main window connects the dialog to: the bin's slot.
class BinStandIn : public QObject {
public:
  // Takes the map by its real parameter type, so the connection proves that the signal fits such a
  // slot; a spy would take what comes.
  void addItemWithMap(const QVariantMap& map) { items.push_back(map); }
  std::vector<QVariantMap> items;
};

class BatchCapture : public ::testing::Test {
protected:
  void SetUp() override {
    // Settings and the two capturing flags are shared by the whole process, so a test would
    // otherwise start with what the one before it left.
    lmrtest::ClearSettings();
    LmrDataSingleton::setCapturing(false);
    LmrDataSingleton::setBatchCapturing(false);
    LMR::termDB.insert(QStringLiteral("batchcapture"), QStringLiteral("Batch Capture"));
    folder = QString::fromStdString(vyxtest::MakeTempFolder("batch"));
    // Ends with a slash, so the tests build an expected path by adding the file name.
    capture = folder + "/clips/";
    QDir().mkpath(capture);
    // Stored before a dialog exists; tests that need another path or file type store it again.
    lmrtest::Store(QStringLiteral("prefs/capture_path"), capture);
    lmrtest::Store(QStringLiteral("capture/file_ext"), QStringLiteral("mov"));
  }
  static void Click(VyxPushButton* b) { b->click(); }
  // The clip names of the recorded signals in the order sent, each taken from the map in the first
  // argument.
  static QStringList Names(const QList<QList<QVariant>>& reports) {
    QStringList names;
    for (const auto& r : reports) names << r.at(0).toMap().value("name").toString();
    return names;
  }
  QString folder, capture;
};

// Capturing a tape goes from the first to the last row of the selected row's tape and takes the
// rows between with it, whatever their tape is.
TEST_F(BatchCapture, ATapeRangeReportsEveryRowOnceAndPromptsForTheNextTape) {
  // The state is declared before the dialog, so it is destroyed after it and outlasts its last
  // calls.
  ScriptedState state;
  // Rows 2 and 7 share tape T2; rows between them belong to other tapes.
  LmrBatchCapture dialog(nullptr, &state,
                         MakeList({{"r0", "T0", nullptr, nullptr},
                                   {"r1", "T1", nullptr, nullptr},
                                   {"r2", "T2", nullptr, "id-2"},
                                   {"r3", "T3", nullptr, nullptr},
                                   {"r4", "T4", nullptr, nullptr},
                                   {"r5", "T5", nullptr, nullptr},
                                   {"r6", "T6", nullptr, nullptr},
                                   {"r7", "T2", nullptr, "id-7"},
                                   {"r8", "T8", nullptr, nullptr}}));
  BinStandIn receiver;
  QObject::connect(&dialog, &LmrBatchCapture::addItemToBin, &receiver, &BinStandIn::addItemWithMap);
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  BoxAnswerer boxes(QStringLiteral("Cancel"));
  dialog.tableView()->setCurrentIndex(dialog.model()->index(7, 0));
  Click(dialog.captureTapeButton());
  EXPECT_EQ(dialog.firstRow(), 2);
  EXPECT_EQ(dialog.lastRow(), 7);
  // Checked straight after the click, before the event loop has run: the buttons change with the
  // start and do not wait for a report.
  EXPECT_FALSE(dialog.captureTapeButton()->isEnabled());
  EXPECT_TRUE(dialog.cancelButton()->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
  state.Join();

  EXPECT_EQ(state.asked, (std::vector<long long>{2, 3, 4, 5, 6, 7}));
  // Each finished row is answered with the next one; row 7 is the last of the range and gets -1.
  EXPECT_EQ(state.lastAnswers, (std::vector<long long>{3, 4, 5, 6, 7, -1}));
  EXPECT_EQ(Names(bin), (QStringList{"r2", "r3", "r4", "r5", "r6", "r7"}));
  ASSERT_EQ(receiver.items.size(), 6u);
  const QVariantMap first = receiver.items[0], last = receiver.items[5];
  EXPECT_EQ(first.value("file_path").toString(), capture + "r2.mov");
  EXPECT_EQ(first.value("id").toString(), "id-2");
  EXPECT_FALSE(first.contains("tape")) << "a list handed in names no tape";
  EXPECT_EQ(last.value("file_path").toString(), capture + "r7.mov");
  EXPECT_EQ(last.value("id").toString(), "id-7");
  // Row 3 came without an id, so the dialog made one; rows 2 and 7 keep theirs.
  EXPECT_TRUE(bin.at(1).at(0).toMap().value("id").toString().startsWith('{')) << "a new braced id";
  // The selection stands on the row after the range; the prompt names its tape.
  EXPECT_EQ(dialog.tableView()->currentIndex().row(), 8);
  EXPECT_EQ(boxes.seen, QStringList{"Go To Next Tape|Tape Completed|Please insert next tape \"T8\" and press "
                                    "\"Continue\""});
  EXPECT_TRUE(dialog.captureTapeButton()->isEnabled());
  EXPECT_FALSE(LmrDataSingleton::batchCapturing());
  // One start and one stop: Cancel in the prompt began no second run.
  EXPECT_EQ(state.commands, (std::vector<long long>{32, 33}));
}

// Each tape is a run of its own. The first ends with a prompt for T2, which is answered with
// Continue; no row is left after the second, so the closing message comes instead.
TEST_F(BatchCapture, ContinueCapturesTheNextTapeAndTheLastTapeCompletesTheBatch) {
  ScriptedState state;
  LmrBatchCapture dialog(nullptr, &state,
                         MakeList({{"a", "T1", nullptr, nullptr}, {"b", "T2", nullptr, nullptr}}));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  BoxAnswerer boxes(QStringLiteral("Continue"));
  Click(dialog.captureTapeButton());
  // Waits for the second box as well as for the idle state, so an idle moment between the two
  // tapes is not taken for the end.
  ASSERT_TRUE(PumpUntil([&] { return boxes.seen.size() == 2 && dialog.captureAction() == BatchCaptureActionNone; }));
  state.Join();
  EXPECT_EQ(Names(bin), (QStringList{"a", "b"}));
  ASSERT_EQ(boxes.seen.size(), 2);
  EXPECT_TRUE(boxes.seen[0].startsWith("Go To Next Tape|Tape Completed|Please insert next tape \"T2\""));
  EXPECT_EQ(boxes.seen[1], QCoreApplication::applicationName() + "|Batch capture complete|");
  EXPECT_EQ(state.commands, (std::vector<long long>{32, 33, 32, 33}));
}

// A clip capture takes one row even when the next is on the same tape. It moves the selection on
// but asks nothing, and the two labels follow the selection to row 1.
TEST_F(BatchCapture, OneClipEndsIdleWithoutAMessageOnTheNextRow) {
  ScriptedState state;
  LmrBatchCapture dialog(nullptr, &state,
                         MakeList({{"a", "T1", nullptr, nullptr}, {"b", "T1", nullptr, nullptr}}));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  BoxAnswerer boxes(QStringLiteral("Cancel"));
  Click(dialog.captureClipButton());
  EXPECT_EQ(dialog.captureAction(), BatchCaptureActionClip);
  ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
  state.Join();
  EXPECT_EQ(state.asked, std::vector<long long>{0});
  EXPECT_EQ(Names(bin), QStringList{"a"});
  EXPECT_TRUE(boxes.seen.isEmpty());
  EXPECT_EQ(dialog.tableView()->currentIndex().row(), 1);
  EXPECT_EQ(dialog.clipLabel()->text(), capture + "b.mov");
  EXPECT_EQ(dialog.tapeLabel()->text(), "T1");
  // The engine's row texts show by their first word; "Pending" leaves a row.
  EXPECT_EQ(dialog.model()->statusForRow(0), "Finished");
  state.SetRowText(1, "Capturing 01:00:00:00");
  ASSERT_TRUE(PumpUntil([&] { return dialog.model()->statusForRow(1) == "Capturing"; }));
  state.SetRowText(1, "Pending capture");
  // Nothing is expected to change, so there is no result to wait for. Three more polls after the
  // text was set show that the dialog has read it and kept the old word.
  const int reads = state.StatusReads();
  ASSERT_TRUE(PumpUntil([&] { return state.StatusReads() >= reads + 3; })) << "the dialog reads the row texts";
  EXPECT_EQ(dialog.model()->statusForRow(1), "Capturing");
  // The label shows the text of the whole run, not that of the selected row.
  EXPECT_EQ(dialog.statusLabel()->text(), "Finished");
}

// The files to remove are those the row's name leads to with the current file type: A.MOV gains
// .mov, and shot.dpx becomes numbered pictures. The file with the plain spelling was there before
// and must survive.
TEST_F(BatchCapture, ACancelRemovesWhatTheCaptureWroteAndOnlyThat) {
  struct Case {
    const char* clip;
    const char* ext;
    std::vector<const char*> written;  // by the engine
    const char* kept;                  // there before, at the row's other spelling
  } cases[] = {
      {"A.MOV", "mov", {"A.MOV.mov"}, "A.MOV"},
      {"shot.dpx", "dpx", {"shot00000000.dpx", "shot00000001.dpx", "shot00000002.dpx"}, "shot.dpx"},
      {"take", "mov", {"take.mov"}, "take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    // Starts each case with an empty folder, so no file of the case before can satisfy the checks.
    QDir(capture).removeRecursively();
    QDir().mkpath(capture);
    lmrtest::Store(QStringLiteral("capture/file_ext"), QString::fromLatin1(c.ext));
    ScriptedState state;
    // Holds the row open, so the cancel comes while it still records.
    state.holdRow = 0;
    for (const char* w : c.written) state.files[0].push_back((capture + w).toStdString());
    std::ofstream((capture + c.kept).toStdString()) << "mine";
    LmrBatchCapture dialog(nullptr, &state, MakeList({{c.clip, "T1", nullptr, nullptr}}));
    QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
    Click(dialog.captureClipButton());
    // The engine writes the files in list order, so the last one being there means that all of
    // them are.
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(capture + c.written.back()); }));
    Click(dialog.cancelButton());
    ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
    state.Join();
    for (const char* w : c.written) EXPECT_FALSE(QFile::exists(capture + w)) << w;
    EXPECT_TRUE(QFile::exists(capture + c.kept));
    EXPECT_EQ(dialog.model()->statusForRow(0), "Cancelled");
    EXPECT_EQ(bin.size(), 0) << "no clip for the file that was removed";
    // Start, cancel, stop: a cancelled run is closed with the same 33 as a finished one.
    EXPECT_EQ(state.commands, (std::vector<long long>{32, 36, 33}));
  }
}

// Row 1 is held and cancelled. Row 2 lies in the range but was not reached, so it reads "Not
// captured"; row 3 is on another tape and was never part of the run, so it stays "Ready".
TEST_F(BatchCapture, ACancelledRunMarksTheRowsItDidNotReach) {
  ScriptedState state;
  state.holdRow = 1;
  LmrBatchCapture dialog(nullptr, &state,
                         MakeList({{"r0", "T1", nullptr, nullptr},
                                   {"r1", "T1", nullptr, nullptr},
                                   {"r2", "T1", nullptr, nullptr},
                                   {"r3", "T2", nullptr, nullptr}}));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  BoxAnswerer boxes(QStringLiteral("Cancel"));
  Click(dialog.captureTapeButton());
  ASSERT_TRUE(PumpUntil([&] {
    // The worker adds to this list while the test looks at it. Two entries mean that row 0 has
    // ended and row 1 has begun.
    std::lock_guard<std::mutex> g(state.m);
    return state.asked.size() == 2;
  }));
  Click(dialog.cancelButton());
  ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
  state.Join();
  QCoreApplication::processEvents();  // the engine's last reports
  const char* want[] = {"Finished", "Cancelled", "Not captured", "Ready"};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(dialog.model()->statusForRow(row), want[row]) << "row " << row;
  // The row finished before the cancel still gives its clip.
  EXPECT_EQ(Names(bin), QStringList{"r0"});
  EXPECT_EQ(dialog.statusLabel()->text(), "Cancelled");
}

// A row whose in or out point is no time of day fails when the list is
// loaded, says why, and never reaches the engine; the others are captured.
TEST_F(BatchCapture, RowsWithImpossibleTimeCodesFailAtLoadAndTheOthersAreCaptured) {
  // At 25 frames a second the frame number runs from 0 to 24, so 25 is the first one refused. A
  // semicolon before the frames is accepted at this rate too.
  lmrtest::Store(QStringLiteral("prefs/deck_timebase"), 2);  // Base 25
  struct Case {
    const char *in, *out;
    const char* status;  // empty: the row is fine
  } cases[] = {
      {"01:00:00:00", "01:00:01:00", ""},
      {"25:00:00:00", "25:00:01:00", "Error: in 25:00:00:00, hours past 23"},
      {"01:00:00:00", "01:61:00:00", "Error: out 01:61:00:00, minutes past 59"},
      {"01:00:60:00", "01:01:00:00", "Error: in 01:00:60:00, seconds past 59"},
      {"01:00:00:25", "01:00:01:00", "Error: in 01:00:00:25, frames past 24"},
      {"01:00:00;24", "01:00:01;00", ""},
      {"1 hour", "01:00:01:00", "Error: in 1 hour, not a time code"},
      {"23:59:59:24", "", ""},
  };
  StreamsDataEdl* edl = new StreamsDataEdl;
  unsigned int row = 0;
  for (const Case& c : cases) {
    StreamsPath name(("r" + std::to_string(row)).c_str()), tape("T1"), in(c.in), out(c.out);
    edl->SetType(4, name, row);
    edl->SetType(9, tape, row);
    edl->SetType(14, in, row);
    // The last case leaves the out point unset, and a row with an in point alone is fine.
    if (*c.out) edl->SetType(15, out, row);
    ++row;
  }
  ScriptedState state;
  LmrBatchCapture dialog(nullptr, &state, edl);
  std::vector<long long> good;
  for (const Case& c : cases) {
    // The loop variable is a reference into the array, so its distance from the start is the row
    // number.
    const int r = int(&c - cases);
    SCOPED_TRACE(c.in);
    if (*c.status == 0) {
      EXPECT_EQ(dialog.model()->statusForRow(r), "Ready");
      // Collects rows 0, 5 and 7, which must be exactly the rows the engine is asked for.
      good.push_back(r);
    } else {
      EXPECT_EQ(dialog.model()->statusForRow(r), c.status);
    }
  }
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  BoxAnswerer boxes(QStringLiteral("OK"));
  Click(dialog.captureTapeButton());
  ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
  state.Join();
  EXPECT_EQ(state.asked, good) << "only the rows with real times reach the engine";
  EXPECT_EQ(bin.size(), int(good.size()));
  // The run passed over row 1 without replacing the reason with a status of its own.
  EXPECT_EQ(dialog.model()->statusForRow(1), cases[1].status) << "the failed row keeps its reason";
}

// A list its reader refuses opens an empty dialog that says why; so does
// one that holds no event, or that cannot be read.
TEST_F(BatchCapture, ARefusedListSaysWhyInTheDialog) {
  LMR::registerStreamsModules();
  std::string longList = "Name\tMedia Start\tMedia End\n";
  // One event more than the limit of 1024 named in the message.
  for (int i = 0; i < 1025; ++i) longList += "clip\t01:00:00:00\t01:00:01:00\n";
  const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {
      {"x.fcp", "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence/></xmeml>\n",
       "FCP XML (xmeml) lists are not supported: export a batch list"},
      {"long.fcp", longList, "Edit list holds 1025 events; at most 1024 can be read"},
      {"none.ale", "Heading\nFPS\t25\n\nColumn\nStart\tEnd\n\nData\n", "Edit list \"none.ale\" holds no events"},
      {"list.xyz", "001  TAPE1    V     C        01:00:00:00 01:00:01:00\n", "Unable to read edit list \"list.xyz\""},
  };
  // The four files fail in different ways: a format that is refused, too many events, a valid head
  // with no data, and a good edit line under a suffix that no reader takes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder + "/" + c.name;
    std::ofstream(path.toStdString()) << c.text;
    ScriptedState state;
    LmrBatchCapture dialog(nullptr, &state, path);
    // The dialog still opens, with an empty table, so the reason in the label is what the user
    // gets to see.
    EXPECT_EQ(dialog.model()->rowCount(), 0);
    EXPECT_EQ(dialog.statusLabel()->text().toStdString(), c.said);
    QTest::qWait(300);  // a timer tick keeps it
    EXPECT_EQ(dialog.statusLabel()->text().toStdString(), c.said);
  }
}

// A name may not lead out of the folder its clip goes to. The third one goes down one folder and
// up two, so it ends outside although it does not begin with dots. The fifth is measured against
// its own folder, not the capture folder.
TEST_F(BatchCapture, ClipNamesThatLeaveTheirFolderNeverReachTheEngine) {
  ScriptedState state;
  const QString own = folder + "/own/";
  LmrBatchCapture dialog(nullptr, &state,
                         MakeList({{"good", "T1", nullptr, nullptr},
                                   {"../escape", "T1", nullptr, nullptr},
                                   {"sub/../../escape", "T1", nullptr, nullptr},
                                   {"/tmp/escape", "T1", nullptr, nullptr},
                                   {"../escape", "T1", own.toUtf8().constData(), nullptr},
                                   {"binclip", "T1", own.toUtf8().constData(), nullptr},
                                   {"last", "T1", nullptr, nullptr}}));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  BoxAnswerer boxes(QStringLiteral("OK"));
  Click(dialog.captureTapeButton());
  ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
  state.Join();
  // The bad rows are passed over inside the range: after row 0 the engine is given 5.
  EXPECT_EQ(state.asked, (std::vector<long long>{0, 5, 6}));
  // Marked as errors rather than skipped in silence.
  for (int row : {1, 2, 3, 4}) EXPECT_EQ(dialog.model()->statusForRow(row), "Error") << row;
  ASSERT_EQ(Names(bin), (QStringList{"good", "binclip", "last"}));
  // A list from the bin keeps each clip's own folder.
  EXPECT_EQ(bin.at(1).at(0).toMap().value("file_path").toString(), own + "binclip.mov");
  EXPECT_EQ(bin.at(2).at(0).toMap().value("file_path").toString(), capture + "last.mov");
}

// A name that already ends in the capture type is kept, so the first two rows share one target.
// Another suffix counts as part of the name, and clip.wav becomes clip.wav.mov.
TEST_F(BatchCapture, TargetPathsAndTheReportOfAnImageSequence) {
  lmrtest::Store(QStringLiteral("capture/file_ext"), QStringLiteral("mov"));
  std::string list = folder.toStdString() + "/cut.edl";
  std::ofstream(list) << "TITLE: CUT\nFCM: NON-DROP FRAME\n\n"
                         "001  TAPE1    V     C        00:00:10:00 00:00:10:10 01:00:00:00 01:00:00:10\n"
                         "* FROM CLIP NAME: clip\n"
                         "002  TAPE1    V     C        00:00:20:00 00:00:20:10 01:00:00:10 01:00:00:20\n"
                         "* FROM CLIP NAME: clip.mov\n"
                         "003  TAPE2    V     C        00:00:30:00 00:00:30:10 01:00:00:20 01:00:00:30\n"
                         "* FROM CLIP NAME: clip.wav\n"
                         "004  TAPE2    V     C        00:00:40:00 00:00:40:10 01:00:00:30 01:00:00:40\n"
                         "* FROM CLIP NAME: frames.dpx\n";
  ScriptedState state;
  LmrBatchCapture dialog(nullptr, &state, QString::fromStdString(list));
  EXPECT_EQ(dialog.windowTitle(), "Batch Capture: cut.edl");
  ASSERT_EQ(dialog.model()->rowCount(), 4);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(dialog.model()->statusForRow(row), "Ready");
  EXPECT_EQ(dialog.getFilePath(0), capture + "clip.mov");
  EXPECT_EQ(dialog.getFilePath(1), capture + "clip.mov");
  EXPECT_EQ(dialog.getFilePath(2), capture + "clip.wav.mov");
  EXPECT_EQ(dialog.clipLabel()->text(), capture + "clip.mov");
  EXPECT_EQ(dialog.tapeLabel()->text(), "TAPE1");
  EXPECT_TRUE(dialog.tableView()->isColumnHidden(12)) << "no scene in the list";

  // Changed while the dialog is open: the capture below already uses the new type.
  lmrtest::Store(QStringLiteral("capture/file_ext"), QStringLiteral("dpx"));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  dialog.tableView()->setCurrentIndex(dialog.model()->index(3, 0));
  Click(dialog.captureClipButton());
  ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
  state.Join();
  ASSERT_EQ(bin.size(), 1);
  const QVariantMap map = bin.at(0).at(0).toMap();
  // For pictures the report names the first file of the sequence, with an eight digit number put
  // before the suffix.
  EXPECT_EQ(map.value("name").toString(), "frames00000000.dpx");
  EXPECT_EQ(map.value("file_path").toString(), capture + "frames00000000.dpx");
  // A list read from a file names its tape in the report, unlike a list handed in.
  EXPECT_EQ(map.value("tape").toString(), "TAPE2");
}

TEST_F(BatchCapture, TheStartSendsTheEditSettingsAndTheEngineLink) {
  // An empty capture path is the case under test: the list's own folder has to take its place.
  lmrtest::Store(QStringLiteral("prefs/capture_path"), QString());
  lmrtest::Store(QStringLiteral("prefs/deck_preroll_sec"), 3);
  // The picture size comes out of this text: x and y arrive as 1280 and 720 in fields 13 and 14 of
  // the media record.
  lmrtest::Store(QStringLiteral("capture/video_format_codec_flag"), QStringLiteral("x=1280;y=720"));
  std::string list = folder.toStdString() + "/cut.edl";
  std::ofstream(list) << "001  TAPE1    V     C        00:00:10:00 00:00:10:10 01:00:00:00 01:00:00:10\n";
  ScriptedState state;
  LmrBatchCapture dialog(nullptr, &state, QString::fromStdString(list));
  Click(dialog.captureClipButton());
  ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
  state.Join();
  EXPECT_EQ(state.modeRecord.QueryInt64(3), 1) << "deck control on";
  EXPECT_EQ(state.edit.QueryInt64(3), 4) << "capture from tape";
  // The preroll of three seconds stored above.
  EXPECT_EQ(state.edit.QueryInt64(1), 3);
  // Without a capture path the clips go beside the list.
  EXPECT_EQ(state.edit.QueryPath(8).QueryString(), QDir(folder).canonicalPath().toStdString() + "/");
  EXPECT_EQ(state.edit.QueryPath(9).QueryString(), "mov");
  EXPECT_EQ(state.mediaRecord.QueryInt64(13), 1280);
  EXPECT_EQ(state.mediaRecord.QueryInt64(14), 720);
  EXPECT_EQ(state.mediaRecord.QueryAudioBase(7).GetRate(), 48000u);
  EXPECT_EQ(state.edl.QueryInt64(2), 1);
  // The engine gets the dialog's address as the user value, and the static callback is called with
  // it.
  EXPECT_EQ(state.user, (long long)reinterpret_cast<intptr_t>(&dialog));
  EXPECT_EQ(state.asked, std::vector<long long>{0});
}

TEST_F(BatchCapture, LayoutOfTheDialog) {
  ScriptedState state;
  LmrBatchCapture dialog(nullptr, &state,
                         MakeList({{"a", "T1", nullptr, nullptr}, {"b", "T2", nullptr, nullptr}}));
  dialog.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.size(), QSize(700, 300));
  EXPECT_EQ(dialog.objectName(), "batchcapture");
  // Ends after the colon because a list handed in has no file name.
  EXPECT_EQ(dialog.windowTitle(), "Batch Capture: ");
  EXPECT_EQ(dialog.layout()->contentsMargins(), QMargins(10, 10, 10, 10));
  LmrBatchTableView* view = dialog.tableView();
  EXPECT_EQ(view->verticalHeader()->defaultSectionSize(), 24);
  EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(view->alternatingRowColors());
  // -1: hidden; the last shown column, Rate (40), stretches.
  const int widths[] = {130, 80, 60, -1, -1, 80, 80, 80, 50, 40, -1, -1, -1};
  // The stretched column takes the width that is left, so just a lower bound can be checked and
  // the loop stops before it.
  EXPECT_GE(view->columnWidth(9), 40);
  for (int column = 0; column < 9; ++column) {
    if (widths[column] < 0)
      EXPECT_TRUE(view->isColumnHidden(column)) << column;
    else
      EXPECT_EQ(view->columnWidth(column), widths[column]) << column;
  }
  EXPECT_EQ(dialog.captureTapeButton()->toolTip(), "Capture all clips in selected tape");
  EXPECT_EQ(dialog.captureClipButton()->toolTip(), "Capture selected clip only");
  EXPECT_EQ(dialog.cancelButton()->toolTip(), "Cancel-abort current capture");
  // There is nothing to cancel before a capture has started.
  EXPECT_FALSE(dialog.cancelButton()->isEnabled());
  const QString shot = folder + "/batchcapture.png";
  EXPECT_TRUE(dialog.grab().save(shot));
}

// The start gives up before it sends anything: no command is logged, the batch flag stays off and
// deck control is not switched on.
TEST_F(BatchCapture, WithoutADeviceOnlyTheStatusLabelChanges) {
  ScriptedState state;
  state.deviceIndex = -1;
  LmrBatchCapture dialog(nullptr, &state, MakeList({{"a", "T1", nullptr, nullptr}}));
  Click(dialog.captureClipButton());
  EXPECT_EQ(dialog.statusLabel()->text(), "Unable to obtain device");
  EXPECT_TRUE(state.commands.empty());
  EXPECT_FALSE(LmrDataSingleton::batchCapturing());
  EXPECT_EQ(state.modeRecord.QueryInt64(3), 0);
}

TEST_F(BatchCapture, ADialogDeletedMidRunIsNeverCalledAgain) {
  ScriptedState state;
  // Keeps the engine inside row 0 while the dialog goes away.
  state.holdRow = 0;
  auto* dialog = new LmrBatchCapture(nullptr, &state,
                                     MakeList({{"a", "T1", nullptr, nullptr}, {"b", "T1", nullptr, nullptr}}));
  // Noted as a number now, because the pointer is gone by the time the value is needed again.
  const long long user = (long long)reinterpret_cast<intptr_t>(dialog);
  {
    BoxAnswerer boxes(QStringLiteral("Cancel"));
    Click(dialog->captureTapeButton());
    ASSERT_TRUE(PumpUntil([&] {
      std::lock_guard<std::mutex> g(state.m);
      return !state.asked.empty();
    }));
    // The box answerer is still alive here, so a question asked on the way out would be answered
    // and not block.
    delete dialog;  // stops the batch; the engine has not seen it yet
  }
  // The last command the dialog sent. The script does not act on it, so the worker still sits in
  // row 0.
  EXPECT_EQ(state.commands.back(), 37);
  // Lets the row end as a normal one, so the engine makes its finish report with the address of a
  // dialog that no longer exists.
  state.Release();
  state.Join();
  EXPECT_EQ(state.lastAnswers, std::vector<long long>{-1}) << "no next row from a deleted dialog";
  EXPECT_EQ(state.finalAnswer.load(), -1);
  // Called directly with the old address and with 0: both must be turned away with -1, as no
  // living dialog has them.
  EXPECT_EQ(LmrBatchCapture::editCallbackStatic(2, user), -1);
  EXPECT_EQ(LmrBatchCapture::editCallbackStatic(1, 0), -1);
}

// What the engine is handed for a list: a linear edit list's out points
// (the first frame after each event) become the events' last frames; the
// table keeps the list's own text, and other lists go as they are.
TEST_F(BatchCapture, TheEngineTakesTheLastFrameOfEachEvent) {
  struct Case {
    const char* name;
    int deckTimebase;  // preferences row
    const char* file;  // list file name, or null for a list handed in
    const char* text;
    std::vector<std::string> outs;  // out points the engine gets
  } cases[] = {
      {"edit list, 25", 2, "cut.edl",
       "FCM: NON-DROP FRAME\n"
       "001  TAPE1 V C  01:00:20:00 01:00:23:15 02:00:00:00 02:00:03:15\n"
       "002  TAPE1 V C  01:00:30:00 01:00:33:00 02:00:03:15 02:00:06:15\n",
       {"01:00:23:14", "01:00:32:24"}},
      {"edit list, 29.97 drop frame", 4, "cut.EDL",
       "FCM: DROP FRAME\n001  TAPE1 V C  01:00:59;00 01:01:00;02 02:00:00;00 02:00:01;02\n", {"01:00:59;29"}},
      // An event that ends at midnight ends with the day's last frame.
      {"edit list ending at midnight, 25", 2, "night.edl",
       "FCM: NON-DROP FRAME\n001  TAPE1 V C  23:59:58:00 00:00:00:00 02:00:00:00 02:00:02:00\n", {"23:59:59:24"}},
      {"edit list ending at midnight, 29.97 drop frame", 4, "night.EDL",
       "FCM: DROP FRAME\n001  TAPE1 V C  23:59:58;00 00:00:00;00 02:00:00;00 02:00:02;00\n", {"23:59:59;29"}},
      {"log list", 2, "log.ale",
       "Heading\nFPS\t25\n\nColumn\nStart\tEnd\tTape\n\nData\n01:00:00:00\t01:00:00:04\tA\n", {"01:00:00:04"}},
      {"list from the bin", 2, nullptr, "", {"01:00:10:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lmrtest::Store(QStringLiteral("prefs/deck_timebase"), c.deckTimebase);
    ScriptedState state;
    std::unique_ptr<LmrBatchCapture> dialog;
    // A file name picks the reader by its suffix, in either case of letters; without one the list
    // is built here with in and out points in fields 14 and 15.
    if (c.file) {
      const std::string list = folder.toStdString() + "/" + c.file;
      std::ofstream(list) << c.text;
      dialog.reset(new LmrBatchCapture(nullptr, &state, QString::fromStdString(list)));
    } else {
      StreamsDataEdl* edl = MakeList({{"a", "T1", nullptr, nullptr}});
      StreamsPath in("01:00:00:00"), out("01:00:10:00");
      edl->SetType(14, in, 0);
      edl->SetType(15, out, 0);
      dialog.reset(new LmrBatchCapture(nullptr, &state, edl));
    }
    // Column 7 is read before the capture and again after it, so a change made to the shown list
    // instead of the engine's copy would be seen.
    const QString shown = dialog->model()->data(dialog->model()->index(0, 7)).toString();
    EXPECT_FALSE(dialog->model()->statusForRow(0).startsWith("Error")) << dialog->model()->statusForRow(0).toStdString();
    Click(dialog->captureClipButton());
    ASSERT_TRUE(PumpUntil([&] { return dialog->captureAction() == BatchCaptureActionNone; }));
    state.Join();
    // Declared after the dialog, so the lock is released before the dialog is destroyed. A command
    // sent from its destructor would otherwise wait for this lock for good.
    std::lock_guard<std::mutex> g(state.m);
    ASSERT_EQ(state.edl.QueryInt64(2), (long long)c.outs.size());
    for (size_t row = 0; row < c.outs.size(); ++row) {
      StreamsPath out;
      state.edl.QueryType(15, out, unsigned(row));
      EXPECT_EQ(out.QueryString(), c.outs[row]) << "row " << row;
    }
    EXPECT_EQ(dialog->model()->data(dialog->model()->index(0, 7)).toString(), shown) << "the table shows the list";
  }
}

// The setting and field 11 run in opposite senses: source 0, the deck, gives 1, and source 1, the
// input, gives 0.
TEST_F(BatchCapture, ClipsTakeTheTapesTimeCodeUnlessThePreferencesNameTheInputs) {
  struct Case {
    int source;  // preferences row: 0 deck, 1 the input's own
    long long key11;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    lmrtest::Store(QStringLiteral("prefs/deck_timecode_source"), c.source);
    ScriptedState state;
    LmrBatchCapture dialog(nullptr, &state, MakeList({{"a", "T1", nullptr, nullptr}}));
    Click(dialog.captureClipButton());
    ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
    state.Join();
    // Released before the dialog goes, as it is declared later than it.
    std::lock_guard<std::mutex> g(state.m);
    EXPECT_EQ(state.edit.QueryInt64(11), c.key11);
  }
}

TEST_F(BatchCapture, AFailedRowKeepsItsStatusAndGivesTheBinNoClip) {
  // The first row and the last: a failure must not end the run early, and one on the last row must
  // not be covered by the end of the batch.
  for (long long failing : {0LL, 2LL}) {
    SCOPED_TRACE(failing);
    ScriptedState state;
    state.failRow = failing;
    LmrBatchCapture dialog(nullptr, &state,
                           MakeList({{"a", "T1", nullptr, nullptr}, {"b", "T1", nullptr, nullptr},
                                     {"c", "T1", nullptr, nullptr}}));
    QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
    BoxAnswerer boxes(QStringLiteral("Cancel"));
    Click(dialog.captureTapeButton());
    ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
    state.Join();
    // The polls go on after the run. Three more of them show that a later look does not cut "Seek
    // failure" to its first word, as it does with normal texts.
    const int reads = state.StatusReads();
    ASSERT_TRUE(PumpUntil([&] { return state.StatusReads() >= reads + 3; })) << "the dialog reads the row texts";
    EXPECT_EQ(state.asked, (std::vector<long long>{0, 1, 2}));
    QStringList captured{"a", "b", "c"};
    // Row number and position in this list are the same here, so the failed row's name is the one
    // taken out.
    captured.removeAt(int(failing));
    EXPECT_EQ(Names(bin), captured);
    for (int row = 0; row < 3; ++row)
      EXPECT_EQ(dialog.model()->statusForRow(row), row == failing ? "Seek failure" : "Finished")
          << "row " << row << ": a failed row keeps its whole reason";
    EXPECT_TRUE(boxes.seen.isEmpty()) << "a failed batch ends without the completion message";
    EXPECT_FALSE(LmrDataSingleton::batchCapturing());
  }
}

// First and last picture rows within [top, bottom] that hold ink: a pixel of
// columns [2, ref) far from the pixel of column ref on the same row (section
// borders and background gradients stay below the threshold).
std::pair<int, int> InkRows(const QImage& image, int top, int bottom, int ref) {
  // Stays at -1 when no row has ink, which the callers check before they compare.
  int first = -1, last = -1;
  for (int y = top; y <= bottom; ++y) {
    // The background is read anew on each row, so a gradient from top to bottom does not count as
    // ink.
    const QColor back(image.pixel(ref, y));
    for (int x = 2; x < ref; ++x) {
      const QColor c(image.pixel(x, y));
      if (qAbs(c.red() - back.red()) + qAbs(c.green() - back.green()) + qAbs(c.blue() - back.blue()) > 150) {
        if (first < 0) first = y;
        last = y;
        // One pixel is enough to count the row; the rest of it need not be read.
        break;
      }
    }
  }
  return {first, last};
}

// A list of 30-frame events at 25 (each row's clip name after its event
// line), and a movie of 12 frames for the engine to leave as a row's.
std::string ListOfThirtyFrameEvents(const QString& folder, const std::string& events, std::string* movie) {
  const std::string list = folder.toStdString() + "/events.edl";
  std::ofstream(list) << "FCM: NON-DROP FRAME\n" << events;
  // Row 2 of the preferences is 25 frames a second. It must be stored before the dialog loads the
  // list, as the time codes are checked then.
  lmrtest::Store(QStringLiteral("prefs/deck_timebase"), 2);
  *movie = folder.toStdString() + "/made.mov";
  // An empty name tells the caller that the movie could not be made.
  return lmrtest::MakeToneMovie(*movie, "-frames:v 12") ? list : std::string();
}

std::string VideoFrames(const QString& path) {
  // Decodes and counts the frames instead of trusting the header. The output ends with a line
  // break, so callers compare with "12\n".
  return lmrtest::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                      "-of default=nw=1:nk=1 '" + path.toStdString() + "'");
}

// Captures the selected row with the engine's script, to its end.
void CaptureTheClip(LmrBatchCapture& dialog, ScriptedState& state) {
  dialog.captureClipButton()->click();
  // A failed assertion returns from this helper alone. The callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE so that they stop as well.
  ASSERT_TRUE(PumpUntil([&] { return dialog.captureAction() == BatchCaptureActionNone; }));
  state.Join();
}

// A row a dropped frame of the card stopped tells how many of its event's
// frames its movie got, as a short one does, and its movie is set aside.
TEST_F(BatchCapture, ARowADroppedFrameStoppedSaysHowManyFramesItGot) {
  std::string made;
  const std::string list = ListOfThirtyFrameEvents(
      folder, "001  TAPE1 V C  01:00:00:00 01:00:01:05 02:00:00:00 02:00:01:05\n* FROM CLIP NAME: ev\n", &made);
  ASSERT_FALSE(list.empty());
  ScriptedState state;
  state.dropRow = 0;
  // The engine moves the ready movie to the row's target, as if it had recorded that much before
  // it stopped.
  state.movies[0] = {{made, (capture + "ev.mov").toStdString()}};
  LmrBatchCapture dialog(nullptr, &state, QString::fromStdString(list));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  ASSERT_NO_FATAL_FAILURE(CaptureTheClip(dialog, state));
  EXPECT_EQ(dialog.model()->statusForRow(0),
            "Dropped: 12 of 30 frames written; its partial movie is kept as \"ev incomplete.mov\"");
  EXPECT_EQ(VideoFrames(capture + "ev incomplete.mov"), "12\n");
  // The partial movie was renamed, not copied, so the target name is free for another try.
  EXPECT_FALSE(QFile::exists(capture + "ev.mov"));
  EXPECT_EQ(bin.size(), 0) << Names(bin).join(" | ").toStdString();
}

// A row of the sound alone cut short keeps what it got by its sound, also
// less than a frame's length of it.
TEST_F(BatchCapture, ASoundOnlyRowCutShortKeepsItsSound) {
  const std::string list = folder.toStdString() + "/sound.edl";
  std::ofstream(list) << "TITLE: SOUND\nFCM: NON-DROP FRAME\n\n"
                         "001  TAPE1 AA C  01:00:00:00 01:00:01:05 02:00:00:00 02:00:01:05\n* FROM CLIP NAME: ev\n";
  lmrtest::Store(QStringLiteral("prefs/deck_timebase"), 2);  // 25: a frame is 1920 samples
  const std::string made = folder.toStdString() + "/made.mov";
  ASSERT_TRUE(lmrtest::MakeToneMovie(made, "-map 1:a -t 0.02"));
  // Makes sure that the movie really has no picture; with one, the test would say nothing about
  // sound alone.
  ASSERT_EQ(lmrtest::Run("ffprobe -v error -show_entries stream=codec_type -of default=nw=1:nk=1 '" + made + "'"),
            "audio\n");
  ScriptedState state;
  state.failRow = 0;
  state.movies[0] = {{made, (capture + "ev.mov").toStdString()}};
  LmrBatchCapture dialog(nullptr, &state, QString::fromStdString(list));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  ASSERT_NO_FATAL_FAILURE(CaptureTheClip(dialog, state));
  // No frame count here, unlike a row with a picture: the engine's reason is followed by the name
  // of the kept file.
  EXPECT_EQ(dialog.model()->statusForRow(0), "Seek failure; its partial movie is kept as \"ev incomplete.mov\"");
  EXPECT_EQ(lmrtest::Run("ffprobe -v error -select_streams a:0 -show_entries stream=duration_ts -of "
                         "default=nw=1:nk=1 '" + (capture + "ev incomplete.mov").toStdString() + "'"),
            "960\n");
  EXPECT_EQ(bin.size(), 0) << Names(bin).join(" | ").toStdString();
}

// A quit while a later row records: a row the engine ended before it, whose
// report the event loop has not taken yet, ends as at any end (a failed one
// says why and its partial movie is set aside), and the quit asks nothing.
TEST_F(BatchCapture, AQuitSettlesTheRowsTheEngineEndedBeforeIt) {
  std::string made;
  const std::string list = ListOfThirtyFrameEvents(
      folder,
      "001  TAPE1 V C  01:00:00:00 01:00:01:05 02:00:00:00 02:00:01:05\n* FROM CLIP NAME: ev_1\n"
      "002  TAPE1 V C  01:00:04:00 01:00:05:05 02:00:04:00 02:00:05:05\n* FROM CLIP NAME: ev_2\n",
      &made);
  ASSERT_FALSE(list.empty());
  ScriptedState state;
  state.failRow = 0;
  state.holdRow = 1;
  state.movies[0] = {{made, (capture + "ev_1.mov").toStdString()}};
  LmrBatchCapture dialog(nullptr, &state, QString::fromStdString(list));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Click(dialog.captureTapeButton());
  // The event loop does not run: the first row's report waits in it.
  bool second = false;
  // Sleeps instead of calling PumpUntil, which would run the event loop and deliver the very
  // report that has to stay waiting.
  for (int i = 0; i < 4000 && !second; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Taken inside the loop after the sleep, so the worker can get the lock between two looks.
    std::lock_guard<std::mutex> g(state.m);
    second = state.asked.size() == 2;
  }
  ASSERT_TRUE(second);
  // No box answerer stands by in this test, so a question asked here would block it.
  dialog.stopForQuit();
  state.Join();
  QCoreApplication::processEvents();  // the engine's late reports change nothing
  EXPECT_EQ(dialog.model()->statusForRow(0),
            "Seek failure; its partial movie is kept as \"ev_1 incomplete.mov\"");
  // The kept file is the whole 12 frame movie under its new name.
  EXPECT_EQ(VideoFrames(capture + "ev_1 incomplete.mov"), "12\n");
  EXPECT_FALSE(QFile::exists(capture + "ev_1.mov"));
  EXPECT_EQ(bin.size(), 0) << Names(bin).join(" | ").toStdString();
  EXPECT_EQ(dialog.captureAction(), BatchCaptureActionNone);
}

// The numbers of a long list under every look: the vertical header asks for
// no more than the row height and draws "120" as tall as the font draws it
// unclipped, clear of the section's top and bottom edges.
TEST_F(BatchCapture, RowNumbersShowWholeUnderEveryLook) {
  // Style and style sheet belong to the whole application, so the old style is noted here and put
  // back at the end for the tests that follow.
  const QString before = QApplication::style()->name();
  const struct {
    VyxStyleLook look;
    const char* name;
  } looks[] = {{VyxStyleLookGrey, "grey"}, {VyxStyleLookDark, "dark"}, {VyxStyleLookSlate, "slate"}};
  for (const auto& l : looks) {
    SCOPED_TRACE(l.name);
    VyxStyle* style = new VyxStyle(l.look);
    // The application takes over the style object and deletes the one before it, so the loop does
    // not.
    QApplication::setStyle(style);
    qApp->setStyleSheet(style->getStyleSheet());
    StreamsDataEdl* edl = new StreamsDataEdl;
    // 120 rows make the last number three digits long; row 119 is the one that shows "120".
    for (unsigned int i = 0; i < 120; ++i) {
      StreamsPath name(QStringLiteral("clip%1").arg(i).toUtf8().constData()), tape("T1");
      edl->SetType(4, name, i);
      edl->SetType(9, tape, i);
    }
    ScriptedState state;
    LmrBatchCapture dialog(nullptr, &state, edl);
    dialog.show();
    LmrBatchTableView* view = dialog.tableView();
    // Brings the last row into view. The picture holds just the visible part, and the row's
    // position in it must not be negative.
    view->scrollToBottom();
    QCoreApplication::processEvents();
    QHeaderView* header = view->verticalHeader();
    ASSERT_EQ(header->count(), 120);
    EXPECT_EQ(header->sectionSize(119), 24);
    EXPECT_LE(header->sizeHint().height(), 24);

    const QImage shot = lmrtest::Shot(header, QStringLiteral("batchcapture-rows-%1").arg(l.name));
    const int top = header->sectionViewportPosition(119);
    ASSERT_GE(top, 0);
    // The section is 24 rows high, so its last one is top + 23. The background is read three
    // columns from the right edge, beyond the number.
    const auto ink = InkRows(shot, top, top + 23, shot.width() - 3);
    ASSERT_GE(ink.first, 0);

    QFontMetrics metrics(header->font());
    // Four pixels of room on each side, so the free drawing cannot be clipped itself.
    QImage alone(metrics.horizontalAdvance("120") + 8, metrics.height() + 8, QImage::Format_ARGB32);
    alone.fill(Qt::white);
    {
      QPainter p(&alone);
      p.setFont(header->font());
      p.setPen(Qt::black);
      // drawText takes the baseline, so the ascent is added to the upper margin.
      p.drawText(4, 4 + metrics.ascent(), QStringLiteral("120"));
    }
    const auto whole = InkRows(alone, 0, alone.height() - 1, alone.width() - 1);
    EXPECT_EQ(ink.second - ink.first, whole.second - whole.first);
    // Leaves two blank rows at each edge: the ink lies within top + 2 and top + 21 of a section
    // that ends at top + 23.
    EXPECT_GT(ink.first, top + 1);
    EXPECT_LT(ink.second, top + 22);
  }
  // The style sheet is cleared as well; setting the old style back would leave it in force.
  qApp->setStyleSheet(QString());
  QApplication::setStyle(before);
}

}  // namespace
