// Print to tape from the viewer as a user does it, on a virtual X server: the
// simulated VTR on the card's RS-422 port, the clip chosen in the bin, the
// tape's in point typed into the dashboard and the tape-record button
// clicked. The deck records the clip's length from the in point and the
// viewer ends idle in edit to tape. Screenshots go to the artifact folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lmrbatchcapture.h"
#include "lmrbinitem.h"
#include "lmrbinview.h"
#include "lmrbinwindow.h"
#include "lmrdashboard.h"
#include "lmrdatasingleton.h"
#include "lmredlmodel.h"
#include "lmrenginedata.h"
#include "lmrcapturesetup.h"
#include "lmrmodesettings.h"
#include "lmrtestenv.h"
#include "lmrtimecodeedit.h"
#include "lmrtransport.h"
#include "lmrvideoscreen.h"
#include "lmrviewer.h"
#include "lmrviewerstate.h"
#include "lmrxvfbsupport.h"
#include "simuart.h"
#include "streamsdataedit.h"
#include "vyxcombobox.h"
#include "vyxvtrsim.h"

namespace {

using namespace lmrxvfb;

// 01:00:00;00 and 01:00:10;00 at 29.97 drop frame: 108000 frames less 2 x 54,
// and ten seconds more.
constexpr uint32_t kOneHour = 107892;
constexpr uint32_t kRecordIn = kOneHour + 300;
constexpr int kClipFrames = 30;

class PrintOnDisplay : public ViewerOnDisplayTest {
protected:
  void SetUp() override {
    ViewerOnDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    lmrtest::Store(QStringLiteral("prefs/deck_preroll_sec"), 1);
  }
  // The deck at its rate, parked at start, on the card's port.
  void LinkDeck(vyxvtr::TcRate rate, uint32_t start) {
    vtr.SetClock(std::make_shared<vyxvtr::SteadyClock>());
    vtr.SetTcRate(rate);
    vtr.SetCueRate(0);
    vtr.SetPosition(start);
    ASSERT_TRUE(vtr.Start());
    const std::string serial = vyxsim::InstalledDevices(true).at(size_t(IndexOf(DEVICE_ID_TULQ4K))).serial;
    ASSERT_TRUE(vyxsim::SetUartTerminal(serial, 0, vtr.DevicePath()));
    linked = serial;
  }
  void TearDown() override {
    viewer.reset();
    bin.reset();
    if (!linked.empty()) vyxsim::SetUartTerminal(linked, 0, "");
    vyxsim::CloseUartLinks();
    vtr.Stop();
    ViewerOnDisplayTest::TearDown();
  }

  // Waits until the dashboard has shown the deck under remote control, with
  // the given condition, for some rounds of the deck poller in a row.
  template <typename Predicate>
  bool DeckSteady(Predicate also) {
    int steady = 0;
    return WaitFor(
        [&] {
          const bool ready = viewer->dashboard()->remoteLabel()->text() == "REMOTE" && also();
          steady = ready ? steady + 1 : 0;
          return steady >= 40;
        },
        20000);
  }

  // Shows the viewer in edit to tape with the bin wired as the main window
  // wires it, waits for the deck under remote control, and chooses the
  // movie in the bin; the window's id.
  std::string ChooseClip(const std::string& movie, const std::string& title) {
    bin = std::make_unique<LmrBrowser>();
    const std::string window = Show(LMR::ViewerModeEditToTape, title, bin.get());
    EXPECT_FALSE(window.empty()) << lmrtest::Run("xwininfo -root -children");
    if (window.empty()) return window;
    EXPECT_EQ(viewer->viewerMode(), LMR::ViewerModeEditToTape);
    QObject::connect(bin.get(), &LmrBrowser::itemDoubleClicked, viewer.get(), [this](const LmrEditInfo& info) {
      viewer->setViewerToPlayback();
      viewer->changedEditInfo(info);
    });
    LmrDashboard* board = viewer->dashboard();
    // The poller finds the deck and the dashboard shows it under remote control.
    if (!DeckSteady([] { return true; })) {
      ADD_FAILURE() << "no deck: " << board->remoteLabel()->text().toStdString();
      return std::string();
    }
    // The clip, double-clicked in the bin once the bin has read it.
    bin->addItem(QString::fromStdString(movie), true);
    LmrBrowserView* view = bin->getBinView();
    if (!WaitFor(
            [&] {
              LmrBrowserItem* item = view->itemMatchingPath(QString::fromStdString(movie));
              return item != nullptr && item->data(LMR::BrowserColumnOnline + 1).toString().contains("Yes");
            },
            10000)) {
      ADD_FAILURE() << "the bin did not read the clip";
      return std::string();
    }
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(viewer->viewerState()->clipPath(), QString::fromStdString(movie));
    EXPECT_EQ(viewer->viewerMode(), LMR::ViewerModeEditToTape);
    // Opening the clip rebuilds the graph with its deck link: the deck shows
    // offline for a moment, and the in point can be typed once it is back.
    if (!DeckSteady([&] { return !board->inField()->isReadOnly(); })) {
      ADD_FAILURE() << "the in point never became editable";
      return std::string();
    }
    return window;
  }
  // Types the tape's in point into the dashboard as a user does.
  void TypeInPoint(const QString& text) {
    LmrTimeCodeEdit* in = viewer->dashboard()->inField();
    viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
    in->setFocus();
    ASSERT_TRUE(WaitFor([&] { return in->hasFocus(); }, 2000));
    in->selectAll();
    QTest::keyClicks(in, text);
    QTest::keyClick(in, Qt::Key_Return);
    ASSERT_EQ(std::string(viewer->viewerState()->markInText), text.toStdString());
  }
  QAbstractButton* RecordButton() {
    return viewer->transport()->findChild<QAbstractButton*>(QStringLiteral("tapeRecordButton"));
  }
  // Clicks the tape-record button and waits until the print has ended and
  // the viewer is idle in edit to tape again.
  void PrintAndWait() {
    QAbstractButton* record = RecordButton();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->isEnabled());
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(LmrDataSingleton::batchCapturing());
    ASSERT_TRUE(WaitFor([] { return !LmrDataSingleton::batchCapturing(); }, 30000));
    ASSERT_TRUE(WaitFor([&] { return !viewer->viewerState()->ettActive; }, 5000));
    ASSERT_TRUE(DeckSteady([&] { return record->isEnabled() && !viewer->dashboard()->inField()->isReadOnly(); }));
  }

  vyxvtr::VtrSimulator vtr;
  std::string linked;
  std::unique_ptr<LmrBrowser> bin;
};

TEST_F(PrintOnDisplay, TheClipGoesToTapeAtTheInPointAndTheViewerEndsInEditToTape) {
  ASSERT_NO_FATAL_FAILURE(LinkDeck(vyxvtr::TcRate::Df30, kOneHour));
  const std::string movie = folder + "/print.mov";
  ASSERT_TRUE(lmrtest::MakeToneMovie(movie, "-frames:v " + std::to_string(kClipFrames)))
      << "ffmpeg could not make the movie";
  const std::string window = ChooseClip(movie, "Viewer print check");
  ASSERT_FALSE(window.empty());
  LmrViewerState* state = viewer->viewerState();
  LmrDashboard* board = viewer->dashboard();
  ASSERT_NO_FATAL_FAILURE(TypeInPoint(QStringLiteral("01:00:10;00")));
  QTest::qWait(200);  // painted
  Shot(window, "viewer-print-ready.png");

  QAbstractButton* record = RecordButton();
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(record->isEnabled());
  QTest::mouseClick(record, Qt::LeftButton);
  ASSERT_TRUE(LmrDataSingleton::batchCapturing());

  // While it runs: the deck's position reaches the dashboard, the engine's
  // progress the notification strip, the clip's frames the screen.
  std::set<QString> progress;
  std::set<long long> playing;
  std::string printing;
  ASSERT_TRUE(WaitFor(
      [&] {
        const QString text = viewer->modeSettings()->leftTextLabel()->text();
        if (!text.isEmpty()) progress.insert(text);
        const long long position = board->currentField()->frame();
        if (state->ettActive) {
          const long long frame = Status(0);
          if (Status(9) == 4) playing.insert(frame);
        }
        // A picture while the deck records.
        if (printing.empty() && position >= kRecordIn && position < kRecordIn + kClipFrames)
          printing = Shot(window, "viewer-printing.png");
        return !LmrDataSingleton::batchCapturing();
      },
      30000));
  ASSERT_FALSE(printing.empty()) << "the dashboard never showed the deck recording";
  // The screen shows the clip going out: a row across its colour bars.
  const LmrVideoScreen* screen = viewer->videoScreen();
  const QPoint at = screen->mapTo(viewer.get(), QPoint(0, screen->height() / 2));
  EXPECT_GT(Deviation(printing, QRect(at, QSize(screen->width(), 1))), 0.1);
  // The engine played the clip's frames out.
  ASSERT_FALSE(playing.empty());
  EXPECT_GE(*playing.begin(), 0);
  EXPECT_LE(*playing.rbegin(), kClipFrames - 1);
  // One second of preroll before the in point.
  EXPECT_EQ(progress.count("Seeking to 01:00:09;00"), 1u);
  EXPECT_EQ(progress.count("Finished"), 1u);
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](const QString& t) { return t.startsWith("Edit To Tape "); }));

  // The deck ran one edit over the clip's span and recorded all of it from
  // the in point on.
  const std::vector<vyxvtr::AutoEditRun> edits = vtr.AutoEdits();
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].in, kRecordIn);
  EXPECT_EQ(edits[0].out, kRecordIn + kClipFrames);
  EXPECT_FALSE(edits[0].preview);
  const std::vector<vyxvtr::RecordedSegment> recorded = vtr.Recorded();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].start, kRecordIn);
  EXPECT_EQ(recorded[0].end, kRecordIn + kClipFrames);
  EXPECT_GE(vtr.Position(), kRecordIn + kClipFrames);

  // Back in edit to tape, idle: no edit engine, nothing capturing, and the
  // button ready for the next print.
  ASSERT_TRUE(WaitFor([&] { return !state->ettActive; }, 5000));
  EXPECT_EQ(viewer->viewerMode(), LMR::ViewerModeEditToTape);
  EngineDataLumaro mode;
  state->Query(mode);
  EXPECT_EQ(mode.QueryInt64(1), 3);
  EXPECT_EQ(mode.QueryInt64(3), 0);
  EXPECT_FALSE(LmrDataSingleton::capturing());
  EXPECT_TRUE(DeckSteady([&] { return record->isEnabled(); }));
  Shot(window, "viewer-printed.png");
}

// A non-drop deck: the dashboard takes the deck's form of time code as soon
// as the deck is linked, and every print, the first one included, records
// from the frame typed.
TEST_F(PrintOnDisplay, ATypedInPointOnANonDropDeckIsTheFrameThePrintStartsAt) {
  constexpr uint32_t kHour = 108000;  // 01:00:00:00 at 30 frames a second
  ASSERT_NO_FATAL_FAILURE(LinkDeck(vyxvtr::TcRate::Ndf30, kHour));
  const std::string movie = folder + "/print.mov";
  ASSERT_TRUE(lmrtest::MakeToneMovie(movie, "-frames:v " + std::to_string(kClipFrames)))
      << "ffmpeg could not make the movie";
  ASSERT_FALSE(ChooseClip(movie, "Viewer non-drop print check").empty());
  EXPECT_EQ(viewer->modeSettings()->deckRateField()->text().toStdString(), "29.97 NDF") << "before the first edit";
  EXPECT_FALSE(viewer->dashboard()->currentField()->text().contains(';'))
      << viewer->dashboard()->currentField()->text().toStdString();

  const struct {
    const char* typed;
    uint32_t frame;
  } prints[] = {{"01:00:20:00", kHour + 600}, {"01:00:30:00", kHour + 900}};
  for (size_t i = 0; i < std::size(prints); ++i) {
    SCOPED_TRACE(prints[i].typed);
    ASSERT_NO_FATAL_FAILURE(TypeInPoint(QString::fromLatin1(prints[i].typed)));
    ASSERT_NO_FATAL_FAILURE(PrintAndWait());
    const std::vector<vyxvtr::RecordedSegment> recorded = vtr.Recorded();
    ASSERT_EQ(recorded.size(), i + 1);
    EXPECT_EQ(recorded[i].start, prints[i].frame) << "the deck's recorded range starts at the typed frame";
    EXPECT_EQ(recorded[i].end, prints[i].frame + kClipFrames);
    EXPECT_EQ(viewer->modeSettings()->deckRateField()->text().toStdString(), "29.97 NDF");
  }
}

// A 59.94p clip on a card at 720p59.94 and a deck that counts 30 frames: the
// dashboard shows the tape's time code, two pictures a tape frame, and the
// print records from the typed frame, whatever its frame field, for the
// clip's length in tape frames.
class HighRatePrintOnDisplay : public PrintOnDisplay {
protected:
  void PrintAt(vyxvtr::TcRate rate, uint32_t parked, const char* typed, uint32_t frame) {
    Feed(DEVICE_ID_TULQ4K, ZKR4_FORMAT_720p_5994);
    Probe(DEVICE_ID_TULQ4K);
    ASSERT_TRUE(probe.WriteRegister(10273, ZKR4_FORMAT_720p_5994));  // the card's default format
    lmrtest::Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), 0);
    ASSERT_NO_FATAL_FAILURE(LinkDeck(rate, parked));
    const std::string movie = folder + "/p60.mov";
    constexpr int kPictures = 60;
    ASSERT_EQ(lmrtest::Run("ffmpeg -v error -y -f lavfi -i testsrc2=s=1280x720:r=60000/1001 -f lavfi -i "
                           "\"aevalsrc=0.1*sin(2*PI*1000*t):s=48000\" -frames:v " + std::to_string(kPictures) +
                           " -c:v prores_ks -profile:v 0 -c:a pcm_s24le '" + movie + "' && echo made"),
              "made\n");
    ASSERT_FALSE(ChooseClip(movie, "Viewer 59.94p print check").empty());
    ASSERT_NO_FATAL_FAILURE(TypeInPoint(QString::fromLatin1(typed)));
    EXPECT_EQ(viewer->dashboard()->inField()->text().toStdString(), typed) << "shown as typed";
    ASSERT_NO_FATAL_FAILURE(PrintAndWait());
    const std::vector<vyxvtr::RecordedSegment> recorded = vtr.Recorded();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].start, frame) << "the deck's recorded range starts at the typed frame";
    EXPECT_EQ(recorded[0].end, frame + kPictures / 2) << "two pictures a tape frame";
  }
};

TEST_F(HighRatePrintOnDisplay, ANonDropDeckRecordsFromTheTypedFrame) {
  constexpr uint32_t kHour = 108000;  // 01:00:00:00 at 30 frames a second
  PrintAt(vyxvtr::TcRate::Ndf30, kHour, "01:00:40:15", kHour + 40 * 30 + 15);
}

TEST_F(HighRatePrintOnDisplay, ADropFrameDeckRecordsFromTheTypedFrame) {
  // 00:59:59;20 is 10 frames before 01:00:00;00.
  PrintAt(vyxvtr::TcRate::Df30, kOneHour - 900, "00:59:59;20", kOneHour - 10);
}

// Operation Type Assemble: the deck records every track of the tape from
// the typed in point, not an insert of the armed ones.
TEST_F(PrintOnDisplay, AnAssemblePrintRecordsEveryTrackFromTheInPoint) {
  ASSERT_NO_FATAL_FAILURE(LinkDeck(vyxvtr::TcRate::Df30, kOneHour));
  const std::string movie = folder + "/print.mov";
  ASSERT_TRUE(lmrtest::MakeToneMovie(movie, "-frames:v " + std::to_string(kClipFrames)))
      << "ffmpeg could not make the movie";
  ASSERT_FALSE(ChooseClip(movie, "Viewer assemble check").empty());
  viewer->modeSettings()->operationMenu()->setCurrentIndex(1);
  ASSERT_EQ(viewer->viewerState()->ettOperation, 1);
  ASSERT_NO_FATAL_FAILURE(TypeInPoint(QStringLiteral("01:00:10;00")));
  ASSERT_NO_FATAL_FAILURE(PrintAndWait());
  const std::vector<vyxvtr::RecordedSegment> recorded = vtr.Recorded();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_FALSE(recorded[0].insert);
  EXPECT_EQ(int(recorded[0].Tracks()), 0x13) << "video, audio 1 and audio 2";
  EXPECT_EQ(recorded[0].start, kRecordIn);
  EXPECT_EQ(recorded[0].end, kRecordIn + kClipFrames);
}

// The bin's questions before a batch capture, answered: every selected
// clip, each into its own folder, no handles.
class BatchAnswers : public LmrBrowserPrompts {
public:
  bool batchOptions(QWidget*, const VyxTimeBase&, bool& allSelected, bool& useClipSettings, int& handles) override {
    allSelected = useClipSettings = true;
    handles = 0;
    return true;
  }
  void inform(const QString& text, bool) override { ADD_FAILURE() << text.toStdString(); }
};

// Clips logged from a non-drop deck keep its form, and a batch capture of
// them from the bin records each from the frame typed as its in point.
TEST_F(PrintOnDisplay, ClipsLoggedFromANonDropDeckAreCapturedFromTheirTypedInPoints) {
  constexpr uint32_t kHour = 108000;  // 01:00:00:00 at 30 frames a second
  ASSERT_NO_FATAL_FAILURE(LinkDeck(vyxvtr::TcRate::Ndf30, kHour));
  lmrtest::Store(QStringLiteral("capture/reel_name"), QStringLiteral("A"));
  // The clips are named in the capture panel's file name alone, as a user
  // names them: the clip name is the panel's, made again every two seconds.
  lmrtest::Store(QStringLiteral("capture/use_file_name"), 2);
  lmrtest::Store(QStringLiteral("capture/use_reel_in_clip_name"), 0);
  lmrtest::Store(QStringLiteral("capture/use_scene_in_clip_name"), 0);
  lmrtest::Store(QStringLiteral("capture/use_take_in_clip_name"), 0);
  bin = std::make_unique<LmrBrowser>();
  BatchAnswers answers;
  bin->setPrompts(&answers);
  ASSERT_FALSE(Show(LMR::ViewerModeCapture, "Viewer log check", bin.get()).empty());
  QObject::connect(viewer.get(), &LmrViewer::newLoggedClip, bin.get(), &LmrBrowser::handleLoggedClip);
  LmrDashboard* board = viewer->dashboard();
  ASSERT_TRUE(DeckSteady([&] { return !board->inField()->isReadOnly(); }));
  auto* logButton = viewer->transport()->findChild<QAbstractButton*>(QStringLiteral("logclipButton"));
  ASSERT_NE(logButton, nullptr);

  const struct {
    const char *name, *in, *out, *tmcd;
  } logs[] = {{"first.mov", "01:00:20:00", "01:00:20:09", "01:00:20:00\n"},
              {"second.mov", "01:00:30:00", "01:00:30:09", "01:00:30:00\n"}};
  for (const auto& l : logs) {
    SCOPED_TRACE(l.name);
    LmrCaptureSetup* setup = viewer->modeSettings()->captureSetup();
    const QString base = QString::fromLatin1(l.name).chopped(4);
    setup->fileNameField()->setFocus();
    setup->fileNameField()->selectAll();
    QTest::keyClicks(setup->fileNameField(), base);
    ASSERT_TRUE(WaitFor([&] { return setup->clipNameField()->text().startsWith(base); }, 30000))
        << setup->clipNameField()->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(TypeInPoint(QString::fromLatin1(l.in)));
    LmrTimeCodeEdit* out = board->outField();
    out->setFocus();
    ASSERT_TRUE(WaitFor([&] { return out->hasFocus(); }, 2000));
    out->selectAll();
    QTest::keyClicks(out, QString::fromLatin1(l.out));
    QTest::keyClick(out, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return logButton->isEnabled(); }, 5000));
    QTest::mouseClick(logButton, Qt::LeftButton);
  }
  LmrBrowserView* view = bin->getBinView();
  ASSERT_TRUE(WaitFor([&] { return view->model()->rowCount() == 2; }, 5000));
  for (int row = 0; row < 2; ++row) {
    LmrBrowserItem* item = view->itemMatchingPath(QString::fromStdString(folder) + "/" + logs[row].name);
    ASSERT_NE(item, nullptr) << logs[row].name;
    EXPECT_EQ(item->data(LMR::BrowserColumnDropFrame + 1).toString().toStdString(), "No") << logs[row].name;
    EXPECT_EQ(item->data(LMR::BrowserColumnMediaIn + 1).toString().toStdString(), logs[row].in);
  }

  // Both chosen in the bin and batch-captured as the main window does it.
  std::unique_ptr<LmrBatchCapture> dialog;
  QObject::connect(bin.get(), &LmrBrowser::batchCapture, [&](StreamsDataEdl* edl) {
    dialog = std::make_unique<LmrBatchCapture>(nullptr, viewer.get(), edl, Qt::WindowFlags());
  });
  view->selectAll();
  bin->batchCaptureSelected();
  ASSERT_NE(dialog, nullptr);
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->defaultButton()->click();
  });
  boxes.start(50);
  dialog->tableView()->setCurrentIndex(dialog->model()->index(0, 0));
  dialog->captureTapeButton()->click();
  ASSERT_TRUE(WaitFor([&] { return dialog->captureAction() == BatchCaptureActionNone; }, 60000))
      << dialog->statusLabel()->text().toStdString();
  for (const auto& l : logs) {
    SCOPED_TRACE(l.name);
    const std::string movie = folder + "/" + l.name;
    EXPECT_EQ(lmrtest::Run("ffprobe -v error -show_entries stream_tags=timecode -of default=nw=1:nk=1 '" + movie +
                           "' | sort -u"),
              l.tmcd)
        << "the movie's time code is its logged in point";
  }
}

}  // namespace
