// The bin window and its tree view: probed values merged into items,
// selection, removal, the context menu and its actions, import, double
// clicks, clip marks, folder watching and deleting media.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

#include "bintestsupport.h"
#include "lmrtestenv.h"
#include "lmrmediainfo.h"
#include "vyxmenu.h"
#include "vyxtimecode.h"

namespace {

using bintest::ReadFile;
using bintest::Settle;
using bintest::TempFolder;
using bintest::WaitFor;
using bintest::WriteFile;

class BinWindow : public bintest::BinTest {
protected:
  // The base set-up has to run first, because bin is inherited and is used right after it. The
  // fixed size matters to later tests: the layout test expects a 600 by 700 picture, and the
  // context menu test needs empty space below two rows.
  void SetUp() override {
    BinTest::SetUp();
    media = TempFolder("binwindow");
    bin->resize(600, 700);
    bin->show();
  }
  // Folder for files that must really exist. Paths such as /m/a.mov are plain names that no test
  // creates, so they suit checks that need an item but no file.
  QString media;
};

// A probe report fills gaps but does not overwrite a mark that the item already has. An online
// report is merged in full, an offline one touches just the path and the Online column.
TEST_F(BinWindow, ProbedValuesMergeIntoTheItem) {
  LmrBrowserItem* item = AddClip(QStringLiteral("/m/a.mov"), {{LMR::BrowserColumnMarkIn, QStringLiteral("01:00:00:10")},
                                                              {LMR::BrowserColumnTape, QStringLiteral("T9")}});
  // Raw item data starts with the path at index 0, so a column sits one place after its enum
  // value, hence the + 1 in the reads below. Index 2 is the id, which refreshIntoFromCache uses to
  // find the item.
  QString id = item->data(2).toString();
  // The text is one key<=>value pair per line. The genre line carries a second separator and must
  // yield just "Video", and the line without a separator must be skipped without stopping the
  // lines after it.
  view->refreshIntoFromCache(id, QStringLiteral("/m/a.mov"),
                             QStringLiteral("online<=>Yes\nmark_in<=>01:00:00:00\nmark_out<=>01:00:00:24\n"
                                            "genre<=>Video<=>x\nno separator\nrate<=>25.00\nmodified_time<=>5\n"));
  EXPECT_EQ(Value(QStringLiteral("/m/a.mov"), LMR::BrowserColumnMarkIn), QStringLiteral("01:00:00:10"));  // kept
  EXPECT_EQ(Value(QStringLiteral("/m/a.mov"), LMR::BrowserColumnMarkOut), QStringLiteral("01:00:00:24"));
  EXPECT_EQ(Value(QStringLiteral("/m/a.mov"), LMR::BrowserColumnGenre), QStringLiteral("Video"));
  EXPECT_EQ(Value(QStringLiteral("/m/a.mov"), LMR::BrowserColumnTape), QStringLiteral("T9"));  // not in the text
  EXPECT_EQ(Value(QStringLiteral("/m/a.mov"), LMR::BrowserColumnOnline), QStringLiteral("Yes"));

  // Offline (or no online line): only the Online column and the path.
  view->refreshIntoFromCache(id, QStringLiteral("/m/moved.mov"), QStringLiteral("online<=>No\nrate<=>50.00\n"));
  EXPECT_EQ(item->data(0).toString(), QStringLiteral("/m/moved.mov"));
  EXPECT_EQ(item->data(LMR::BrowserColumnOnline + 1).toString(), QStringLiteral("No"));
  // The offline report says 50.00, yet the rate from the earlier online report stays, so a clip
  // that goes missing keeps what was known about it.
  EXPECT_EQ(item->data(LMR::BrowserColumnRate + 1).toString(), QStringLiteral("25.00"));
  // An id that no item has and an empty path are both ignored. The second call would otherwise
  // blank the path of an item that does exist.
  view->refreshIntoFromCache(QStringLiteral("{unknown}"), QStringLiteral("/m/x.mov"), QStringLiteral("online<=>Yes\n"));
  view->refreshIntoFromCache(id, QString(), QStringLiteral("online<=>Yes\n"));
  EXPECT_EQ(item->data(0).toString(), QStringLiteral("/m/moved.mov"));
}

TEST_F(BinWindow, SelectingByPathFollowsTheFilter) {
  AddClip(QStringLiteral("/m/alpha.mov"), {});
  AddClip(QStringLiteral("/m/beta.mov"), {});
  EXPECT_TRUE(view->selectRowMatchingPath(QStringLiteral("/m/beta.mov")));
  EXPECT_EQ(view->selectedItem(), Item(QStringLiteral("/m/beta.mov")));
  EXPECT_FALSE(view->selectRowMatchingPath(QString()));
  EXPECT_FALSE(view->selectRowMatchingPath(QStringLiteral("/m/none.mov")));
  // The filter ignores case: "ALPHA" leaves alpha.mov as the one visible row. It also hides
  // beta.mov, which was selected, and the failed selection that follows must leave nothing
  // selected.
  QTest::keyClicks(bin->findChild<QLineEdit*>(), QStringLiteral("ALPHA"));
  EXPECT_EQ(view->model()->rowCount(), 1);
  EXPECT_FALSE(view->selectRowMatchingPath(QStringLiteral("/m/beta.mov")));  // hidden
  EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());

  // The viewer's clip, or none: matchSelection follows or clears.
  bin->matchSelection(QStringLiteral("/m/alpha.mov"));
  EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
  // A path without an item clears the selection, so the bin does not go on pointing at a clip the
  // viewer no longer shows.
  bin->matchSelection(QStringLiteral("/m/none.mov"));
  EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());
}

// Removal must not be thrown off by rows moving up. Taking out row 1 first turns /m/4.mov into row
// 3, so working from the stored row numbers would then remove the wrong clip instead of /m/3.mov.
TEST_F(BinWindow, RemovingGoesByItem) {
  for (int i = 0; i < 5; ++i) AddClip(QStringLiteral("/m/%1.mov").arg(i), {});
  QSignalSpy removed(bin, &LmrBrowser::itemRemoved);
  // The rows are given in descending order on purpose. removeItems sorts the caller's list in
  // place, which the check on list.at(0) relies on, and itemRemoved goes out in ascending order.
  QModelIndexList list{model->index(3, 0), model->index(1, 0)};
  view->removeItems(list);
  ASSERT_EQ(removed.count(), 2);
  EXPECT_EQ(removed.at(0).at(0).toString(), QStringLiteral("/m/1.mov"));
  EXPECT_EQ(removed.at(1).at(0).toString(), QStringLiteral("/m/3.mov"));
  EXPECT_EQ(list.at(0).row(), 1);
  QStringList left;
  view->listOfItemPaths(nullptr, left);
  EXPECT_EQ(left, (QStringList{"/m/0.mov", "/m/2.mov", "/m/4.mov"}));

  // The trash button with nothing selected, then with a selection.
  bin->deleteSelectedItems();
  EXPECT_EQ(prompts.notices, QStringList{"No items were selected. Try again."});
  Select({QStringLiteral("/m/2.mov")});
  QTest::keyClick(view, Qt::Key_Delete);
  // Two removals from before plus one by the Delete key make 3, which also shows that the trash
  // button without a selection removed nothing. Of five rows, two are left.
  EXPECT_EQ(removed.count(), 3);
  EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(BinWindow, ContextMenuEntriesAndActions) {
  // The quote character in the folder name checks that the path reaches the launcher unchanged
  // when it is revealed further down.
  QString folder = media + QStringLiteral("/sub\"q");
  QDir().mkpath(folder);
  QStringList paths{folder};
  bin->addItemsWithPaths(&paths);
  AddClip(QStringLiteral("/gone/clip.mov"), {});
  // Opens the menu on a model row and returns its texts, with "-" for a separator. The row is
  // mapped through the view first, since visualRect needs the view's own index. The entries stay
  // in the menu after hide(), so a caller can trigger them afterwards.
  auto menuFor = [&](int row) {
    QRect rect = view->visualRect(view->mapFromSource(model->index(row, 0)));
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), QPoint());
    QCoreApplication::sendEvent(view->viewport(), &event);
    QStringList texts;
    for (QAction* a : view->contextMenu()->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    view->contextMenu()->hide();
    return texts;
  };
  QStringList folderMenu = menuFor(0);
  ASSERT_EQ(folderMenu.size(), 7);
  EXPECT_EQ(folderMenu.at(0), QStringLiteral("Show in File Manager"));
  EXPECT_EQ(folderMenu.mid(1), (QStringList{"-", "Delete Bin Item", "Delete Media...", "-",
                                            "Export Final Cut Pro Event...", "Batch Capture..."}));
  QStringList fileMenu = menuFor(1);
  EXPECT_EQ(fileMenu.at(0), QStringLiteral("Show in File Manager"));
  // The empty area: no entries.
  QContextMenuEvent below(QContextMenuEvent::Mouse, QPoint(10, view->viewport()->height() - 5), QPoint());
  QCoreApplication::sendEvent(view->viewport(), &below);
  EXPECT_EQ(view->contextMenu()->actions().size(), 0);

  // Reveal: the path as it stands, or the folder of a file that went.
  menuFor(1);
  view->contextMenu()->actions().at(0)->trigger();
  menuFor(0);
  view->contextMenu()->actions().at(0)->trigger();
  // /gone/clip.mov does not exist, so its folder is revealed, with the trailing slash kept. The
  // folder item exists and is passed on as it is.
  EXPECT_EQ(launcher.revealed, (QStringList{"/gone/", folder}));
  // A null action and one whose data holds no known key must both be ignored. The count of 2
  // afterwards shows that neither reached the launcher.
  bin->handleMenuAction(nullptr);
  QAction unknown;
  unknown.setData(QVariantMap{{QStringLiteral("other"), 1}});
  bin->handleMenuAction(&unknown);
  EXPECT_EQ(launcher.revealed.size(), 2);
}

TEST_F(BinWindow, ImportAddsSupportedFilesAndWarnsOnce) {
  QString edl = WriteFile(media + QStringLiteral("/a/list.EDL"), "TITLE: x\n");
  QString text = WriteFile(media + QStringLiteral("/a/notes.txt"), "hello");
  QString other = WriteFile(media + QStringLiteral("/b/x.bin"), "junk");
  // Two of the three files are refused, but the user sees a single notice. The .EDL suffix in
  // capitals shows that the file type is matched regardless of case.
  prompts.imports = {text, edl, other};
  QSignalSpy added(bin, &LmrBrowser::itemAdded);
  bin->importFiles();
  EXPECT_EQ(bin->listOfItemPaths(), QStringList{edl});
  EXPECT_EQ(added.count(), 1);
  EXPECT_EQ(prompts.notices,
            QStringList{"One or more selected files were not added because file-type(s) are unsupported."});
  prompts.imports.clear();
  bin->importFiles();
  // The second dialog opens where the first one's first file was.
  ASSERT_EQ(prompts.importFolders.size(), 2);
  // The first file chosen was notes.txt in /a, which was refused, so the remembered folder follows
  // the choice and not what was added. The comparison uses the canonical path because the
  // temporary folder may be reached through a link.
  EXPECT_EQ(prompts.importFolders.at(1), QFileInfo(media + QStringLiteral("/a")).canonicalFilePath());

  // addItemsWithPaths announces every non-empty path, added or not.
  added.clear();
  // The list is already in the bin and the second path is empty. One itemAdded for the known path
  // and still one item show that a duplicate is announced but gets no second row.
  QStringList again{edl, QString()};
  bin->addItemsWithPaths(&again);
  EXPECT_EQ(added.count(), 1);
  EXPECT_EQ(bin->listOfItemPaths().size(), 1);
}

// A dropped folder of frames becomes one item that stands for the whole sequence, a file becomes
// an item of its own, and a web link is refused with a notice.
TEST_F(BinWindow, DropsOfFoldersFilesAndLinks) {
  // The number is padded to four digits, giving a_0001.DPX to a_0003.DPX, so that order by name
  // equals order by frame.
  for (int i = 1; i <= 3; ++i) WriteFile(media + QStringLiteral("/seq/a_%1.DPX").arg(i, 4, 10, QLatin1Char('0')));
  QString edl = WriteFile(media + QStringLiteral("/cut.edl"), "TITLE: x\n");
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(media + QStringLiteral("/seq")), QUrl::fromLocalFile(edl),
                QUrl(QStringLiteral("https://example.com/page"))});
  QSignalSpy dropped(view, &LmrBrowserView::itemDropped);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // The enter event goes first, as in a real drag, and must be accepted before the drop is sent.
  QCoreApplication::sendEvent(view->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view->viewport(), &drop);
  // Three URLs give two signals, since the link produces none. The folder is reported as its last
  // frame, a_0003.DPX, and not by its own path.
  ASSERT_EQ(dropped.count(), 2);
  EXPECT_EQ(dropped.at(0).at(0).toString(), media + QStringLiteral("/seq/a_0003.DPX"));
  EXPECT_EQ(prompts.notices,
            QStringList{"One or more dropped files were not added because file-type(s) are unsupported."});
  EXPECT_EQ(bin->listOfItemPaths(), (QStringList{media + QStringLiteral("/seq/a_0003.DPX"), edl}));
  EXPECT_TRUE(bin->watchedFolders().contains(media + QStringLiteral("/seq")));
}

TEST_F(BinWindow, SupportedFilesAndSequenceFolders) {
  QString empty = media + QStringLiteral("/nothing");
  QDir().mkpath(empty);
  WriteFile(media + QStringLiteral("/link/target.dpx"));
  QDir().mkpath(media + QStringLiteral("/links"));
  // The folder holds only a link to a frame. The search must come back empty for it, so linked
  // frames do not make a folder a sequence.
  QFile::link(media + QStringLiteral("/link/target.dpx"), media + QStringLiteral("/links/a_0001.dpx"));
  WriteFile(media + QStringLiteral("/mixed/b.tga"));
  WriteFile(media + QStringLiteral("/mixed/c.bmp"));
  WriteFile(media + QStringLiteral("/mixed/a.dpx"));
  EXPECT_EQ(LmrBrowserView::findSequenceFileInDirectory(empty), QString());
  EXPECT_EQ(LmrBrowserView::findSequenceFileInDirectory(media + QStringLiteral("/links")), QString());
  // The files are written in the order b, c, a, so the result c.bmp comes from the order by name
  // and not from the order of creation. The trailing slash must not be doubled in the returned
  // path.
  EXPECT_EQ(LmrBrowserView::findSequenceFileInDirectory(media + QStringLiteral("/mixed/")),
            media + QStringLiteral("/mixed/c.bmp"));
  EXPECT_EQ(LmrBrowserView::findSequenceFileInDirectory(media + QStringLiteral("/none")), QString());
  // A named pipe is refused without being opened (the open would wait).
  lmrtest::PipeGuard pipe((media + QStringLiteral("/pipe.edl")).toStdString());
  ASSERT_TRUE(pipe.made());
  // A known list suffix is enough for x.Ale, whatever its case, while junk.mov is refused because
  // its content is no movie. A folder without frames and a file that does not exist are refused
  // too.
  struct Case {
    QString path;
    bool supported;
  } cases[] = {{empty, false},
               {media + QStringLiteral("/pipe.edl"), false},
               {WriteFile(media + QStringLiteral("/x.Ale"), "Heading\n"), true},
               {WriteFile(media + QStringLiteral("/junk.mov"), "not a movie"), false},
               {media + QStringLiteral("/missing.edl"), false}};
  for (Case& c : cases) {
    QFileInfo info(c.path);
    EXPECT_EQ(LmrBrowserView::isSupportedFileType(info), c.supported) << c.path.toStdString();
  }
  // Checked after the loop, so that it covers the isSupportedFileType call on the pipe.
  EXPECT_FALSE(pipe.released());
}

// Opening a clip sends its full edit info, and the answer the viewer gives during that signal must
// not move the bin's selection. An offline clip beeps and sends nothing.
TEST_F(BinWindow, DoubleClicksAndTheSelectionEcho) {
  AddClip(QStringLiteral("/m/off.mov"), {{LMR::BrowserColumnOnline, QStringLiteral("No")}});
  AddClip(QStringLiteral("/m/on.mov"), {{LMR::BrowserColumnOnline, QStringLiteral("Yes")},
                                        {LMR::BrowserColumnGenre, QStringLiteral("Video")},
                                        {LMR::BrowserColumnRate, QStringLiteral("25.00")},
                                        {LMR::BrowserColumnVideoFourcc, QStringLiteral("'v210'")},
                                        {LMR::BrowserColumnMediaIn, QStringLiteral("01:00:00:00")},
                                        {LMR::BrowserColumnMediaOut, QStringLiteral("01:00:03:24")},
                                        {LMR::BrowserColumnMarkIn, QStringLiteral("01:00:01:00")},
                                        {LMR::BrowserColumnMarkOut, QStringLiteral("01:00:02:00")}});
  AddClip(QStringLiteral("/m/other.mov"), {});
  QList<LmrEditInfo> clicked;
  QObject::connect(bin, &LmrBrowser::itemDoubleClicked, bin, [&](const LmrEditInfo& info) { clicked << info; });
  view->doubleClickedCustom(view->mapFromSource(model->index(0, 0)));
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(clicked.count(), 0);

  // The viewer answers while the signal is out: the bin's selection stays.
  view->selectRowMatchingPath(QStringLiteral("/m/other.mov"));
  // This second handler runs inside the emission and asks the bin to select another clip. Without
  // a guard against that echo, off.mov would end up selected instead of on.mov, which the last
  // check rules out.
  QObject::connect(bin, &LmrBrowser::itemDoubleClicked, bin, [this] { bin->matchSelection(QStringLiteral("/m/off.mov")); });
  view->setCurrentIndex(view->mapFromSource(model->index(1, 0)));
  // Return takes the same way as a double click, here on the current row, which is on.mov.
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_EQ(clicked.count(), 1);
  LmrEditInfo info = clicked.at(0);
  EXPECT_EQ(info.filePath(), QStringLiteral("/m/on.mov"));
  EXPECT_EQ(info.source(), int(EditInfoSourceBin));
  // The column holds the code in quotes, 'v210'. The quotes are dropped and the four characters
  // packed with the first one in the highest byte.
  EXPECT_EQ(info.videoFcc(), (uint32_t('v') << 24) | (uint32_t('2') << 16) | (uint32_t('1') << 8) | uint32_t('0'));
  // Timecodes count from zero hours at 25 frames a second: 01:00:01:00 is 3601 seconds, or 90025
  // frames. The media out 01:00:03:24 is 3603 * 25 + 24 = 90099.
  EXPECT_EQ(info.markIn(), 90025);
  EXPECT_EQ(info.markOut(), 90050);
  EXPECT_EQ(info.mediaOut(), 90099);
  EXPECT_EQ(view->selectedItem(), Item(QStringLiteral("/m/on.mov")));
}

// Edits made in the viewer are written back to the item's marks. The mark out is inclusive, so the
// duration is out - in + 1: the clip starts with 10 to 109, which is 100 frames or 00:00:04:00.
TEST_F(BinWindow, MarksFromTheViewer) {
  QString path = QStringLiteral("/m/clip.mov");
  AddClip(path, {{LMR::BrowserColumnRate, QStringLiteral("25.00")},
                 {LMR::BrowserColumnMarkIn, QStringLiteral("00:00:00:10")},
                 {LMR::BrowserColumnMarkOut, QStringLiteral("00:00:04:09")},
                 {LMR::BrowserColumnMarkDuration, QStringLiteral("00:00:04:00")}});
  auto frame = [&](LMR::BrowserColumns c) { return bin->tcFrameForPath(path, c); };
  // One change sent by the viewer and the marks expected after it. The steps build on each other,
  // so their order matters: each starts from the marks the one before it left.
  struct Step {
    int kind;
    long long in, out;
    unsigned int markIn, markOut, duration;
  } steps[] = {
      {EditInfoChangedMarkIn, 20, 0, 20, 109, 90},
      {EditInfoChangedMarkInKeepDuration, 30, 0, 30, 119, 90},
      {EditInfoChangedMarks, 0, 99, 0, 99, 100},
      {EditInfoChangedMarkOut, 0, 49, 0, 49, 50},
      {EditInfoChangedCurrent, 5, 6, 0, 49, 50},
  };
  for (const Step& s : steps) {
    // The time base 25000 / 1000 is the clip's own 25 frames a second, so the frame numbers pass
    // through without conversion.
    LmrEditInfo info(EditInfoSourceTransport, s.kind, 0, 1, path, 0, 0, s.in, s.out, false, VyxTimeBase(25000, 1000));
    bin->updateEditInfo(info);
    EXPECT_EQ(frame(LMR::BrowserColumnMarkIn), s.markIn) << s.kind;
    EXPECT_EQ(frame(LMR::BrowserColumnMarkOut), s.markOut) << s.kind;
    EXPECT_EQ(frame(LMR::BrowserColumnMarkDuration), s.duration) << s.kind;
  }
  // From the bin itself, or while dragging: nothing.
  LmrEditInfo own(EditInfoSourceBin, EditInfoChangedMarks, 0, 1, path, 0, 0, 7, 8, false, VyxTimeBase(25000, 1000));
  bin->updateEditInfo(own);
  LmrEditInfo dragging(EditInfoSourceTransport, EditInfoChangedMarks, 0, 1, path, 0, 0, 7, 8, false,
                       VyxTimeBase(25000, 1000));
  dragging.setMouseDrag(true);
  bin->updateEditInfo(dragging);
  EXPECT_EQ(frame(LMR::BrowserColumnMarkIn), 0u);
  // False comes back when the in point is already at 0, and likewise for a path that has no item.
  EXPECT_FALSE(bin->setInPointForPath(path, 0));
  EXPECT_FALSE(bin->setInPointForPath(QStringLiteral("/m/none.mov"), 3));
  // An unknown path reads as frame 0, so a caller cannot tell it from a mark that really stands at
  // 0.
  EXPECT_EQ(bin->tcFrameForPath(QStringLiteral("/m/none.mov"), LMR::BrowserColumnMarkIn), 0u);
}

// A semicolon in the timecode marks drop frame, and a mark written later must keep that form.
TEST_F(BinWindow, DropFrameMarksStayDropFrame) {
  QString path = QStringLiteral("/m/df.mov");
  AddClip(path, {{LMR::BrowserColumnRate, QStringLiteral("29.97")},
                 {LMR::BrowserColumnMarkIn, QStringLiteral("00:00:00;00")},
                 {LMR::BrowserColumnMediaOut, QStringLiteral("00:10:00;00")}});
  ASSERT_TRUE(bin->setInPointForPath(path, 1800));  // one minute of 29.97 drop frame
  // The first minute holds frames 0 to 1799. Drop frame skips the labels ;00 and ;01 at the start
  // of minute one, so frame 1800 is written as 00:01:00;02.
  EXPECT_EQ(Value(path, LMR::BrowserColumnMarkIn), QStringLiteral("00:01:00;02"));
  long long mi = 0, mo = 0, ki = 0, ko = 0;
  bool df = false;
  VyxTimeBase base;
  bin->editTimecodesForPath(path, mi, mo, ki, ko, df, base);
  EXPECT_TRUE(df);
  EXPECT_EQ(ki, 1800);
  // Ten minutes have 10 * 1800 = 18000 labels, less two for each of the nine minutes that drop,
  // which makes 17982 frames.
  EXPECT_EQ(mo, 17982);
}

// Above 60 frames a second the viewer is given half the rate: 119.88 becomes 60000 / 1001, or
// 59.94. One second of timecode is then frame 60 for the viewer, while the column itself still
// counts 120.
TEST_F(BinWindow, HighRatesCountAtHalfForTheViewer) {
  QString path = QStringLiteral("/m/fast.mov");
  AddClip(path, {{LMR::BrowserColumnRate, QStringLiteral("119.88")},
                 {LMR::BrowserColumnMarkIn, QStringLiteral("00:00:01:00")}});
  long long mi = 0, mo = 0, ki = 0, ko = 0;
  bool df = false;
  VyxTimeBase base;
  bin->editTimecodesForPath(path, mi, mo, ki, ko, df, base);
  EXPECT_EQ(base.GetFrameTimeScale(), 60000);
  EXPECT_EQ(base.GetFrameDuration(), 1001);
  EXPECT_EQ(ki, 60);
  EXPECT_EQ(bin->tcFrameForPath(path, LMR::BrowserColumnMarkIn), 120u);
}

// A take just recorded is selected as it is logged, before its probe ends:
// the info panel then shows its picture, not the empty thumbnail.
TEST_F(BinWindow, ALoggedClipShowsItsPictureOnceProbed) {
  const QString path = media + QStringLiteral("/take.mov");
  int status = -1;
  // Makes five white frames, 0.2 seconds at 25 a second. The path stands in single quotes for the
  // shell, and the input from /dev/null keeps ffmpeg from reading the test's own.
  lmrtest::Run("ffmpeg -v error -y -f lavfi -i color=c=white:s=320x240:r=25:d=0.2 -c:v v210 '" + path.toStdString() +
                   "' </dev/null",
               &status);
  ASSERT_EQ(status, 0);
  bin->handleLoggedClip(QVariantMap{{QStringLiteral("file_path"), path},
                                    {QStringLiteral("id"), QStringLiteral("{take-1}")},
                                    {QStringLiteral("name"), QStringLiteral("take.mov")},
                                    {QStringLiteral("genre"), QStringLiteral("Video")}});
  EXPECT_EQ(view->selectedItem(), Item(path));
  // Grey value of the thumbnail's centre. A missing picture counts as 0, so the wait below simply
  // goes on until a bright one arrives.
  auto middle = [&] {
    const QImage thumb = bin->thumbnail().toImage();
    return thumb.isNull() ? 0 : qGray(thumb.pixel(thumb.width() / 2, thumb.height() / 2));
  };
  ASSERT_TRUE(WaitFor([&] { return Value(path, LMR::BrowserColumnOnline) == QStringLiteral("Yes"); }, 60000));
  // Nothing selects the clip again after the probe, so the panel has to refresh by itself. The
  // clip is white, which puts its centre well above 200, while the empty thumbnail is black.
  EXPECT_TRUE(WaitFor([&] { return middle() > 200; }, 60000)) << "the thumbnail's middle stays at grey " << middle();
}

// The info panel is built from the values the log entry brought along, so it is filled even though
// the file does not exist. The probe then only marks the item as offline.
TEST_F(BinWindow, LoggedClipsAndTheInfoPanel) {
  QVariantMap map{{QStringLiteral("file_path"), QStringLiteral("/m/logged.mov")},
                  {QStringLiteral("id"), QStringLiteral("{log-1}")},
                  {QStringLiteral("name"), QStringLiteral("logged.mov")},
                  {QStringLiteral("genre"), QStringLiteral("Video")},
                  {QStringLiteral("type"), QStringLiteral("Movie")},
                  {QStringLiteral("size"), QStringLiteral("1920x1080p")},
                  {QStringLiteral("video_format_name"), QStringLiteral("10-bit 4:2:2")},
                  {QStringLiteral("video_fourcc"), QStringLiteral("'v210'")},
                  {QStringLiteral("meta_author"), QStringLiteral("Ana")}};
  bin->handleLoggedClip(map);
  Settle();
  EXPECT_EQ(Value(QStringLiteral("/m/logged.mov"), LMR::BrowserColumnOnline), QStringLiteral("No"));
  EXPECT_EQ(view->selectedItem(), Item(QStringLiteral("/m/logged.mov")));
  QStringList lines = bin->infoText().split(QLatin1Char('\n'));
  // The first three lines have a fixed order. The later ones are only searched for, so other lines
  // may come between them.
  EXPECT_EQ(lines.value(0), QStringLiteral("Type: Movie"));
  EXPECT_EQ(lines.value(1), QStringLiteral("Path: /m/logged.mov"));
  EXPECT_EQ(lines.value(2), QStringLiteral("Frame Size: 1920x1080p"));
  EXPECT_TRUE(lines.contains(QStringLiteral("Video: 10-bit 4:2:2 ('v210')")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Author: Ana")));
  EXPECT_EQ(bin->thumbnail().size(), QSize(113, 64));

  QStringList folder{media};
  WriteFile(media + QStringLiteral("/one.txt"));
  bin->addItemsWithPaths(&folder);
  view->selectRowMatchingPath(media);
  // Any file in the folder counts as a sub item, here a text file that the bin would not import.
  EXPECT_EQ(bin->infoText().split(QLatin1Char('\n')).mid(0, 2), (QStringList{"Genre: Folder", "Sub items: 1"}));
}

// Paths handed over by name (the scripting server's add_files): pipes and
// devices are refused and the user told; a path that names nothing yet is
// an offline item.
TEST_F(BinWindow, AddedPathsRefusePipesAndDevices) {
  const QString fifo = media + QStringLiteral("/pipe.mov");
  ASSERT_EQ(mkfifo(fifo.toUtf8().constData(), 0600), 0);
  const QString clip = WriteFile(media + QStringLiteral("/clip.mov"), "x");
  const QString offline = media + QStringLiteral("/later.mov");
  QSignalSpy added(bin, &LmrBrowser::itemAdded);
  // Refused and accepted paths alternate, so a refusal must not end the loop. The two accepted
  // ones keep their order, and the refused ones share a single notice.
  const QStringList paths{fifo, clip, QStringLiteral("/dev/null"), offline};
  bin->addItemsWithPaths(&paths);
  EXPECT_EQ(bin->listOfItemPaths(), (QStringList{clip, offline}));
  EXPECT_EQ(added.count(), 2);
  EXPECT_EQ(prompts.notices, QStringList{QStringLiteral("Not added, as they are no media files: %1, /dev/null").arg(fifo)});
}

// An item follows its file as it goes and comes back: only the state changes, while the id and the
// values typed in by the user survive.
TEST_F(BinWindow, WatchedFoldersFollowVanishingFiles) {
  QString clip = WriteFile(media + QStringLiteral("/w/clip.mov"), "not a movie");
  WriteFile(media + QStringLiteral("/w/second.mov"), "x");
  QStringList paths{clip, media + QStringLiteral("/w/second.mov")};
  bin->addItemsWithPaths(&paths);
  Settle();
  // Both files lie in /w, which must be listed once and not once per file.
  EXPECT_EQ(bin->watchedFolders(), QStringList{media + QStringLiteral("/w")});
  // The content is no movie, yet the clip is online: the column tells that the file can be
  // reached, not that it can be played.
  ASSERT_EQ(Value(clip, LMR::BrowserColumnOnline), QStringLiteral("Yes"));
  Item(clip)->setData(LMR::BrowserColumnTape + 1, QStringLiteral("T1"));
  QString id = Value(clip, LMR::BrowserColumnId);

  // The bytes are kept so that the same file can be put back under the same path after its
  // removal.
  QByteArray bytes = ReadFile(clip);
  QFile::remove(clip);
  EXPECT_TRUE(WaitFor([&] { return Value(clip, LMR::BrowserColumnOnline) == QLatin1String("No"); }));
  EXPECT_EQ(Value(clip, LMR::BrowserColumnTape), QStringLiteral("T1"));
  EXPECT_EQ(Value(clip, LMR::BrowserColumnStatus), QStringLiteral("Read error"));
  WriteFile(clip, bytes);
  EXPECT_TRUE(WaitFor([&] { return Value(clip, LMR::BrowserColumnOnline) == QLatin1String("Yes"); }));
  // An equal id shows that the existing item was brought back online rather than replaced by a new
  // one.
  EXPECT_EQ(Value(clip, LMR::BrowserColumnId), id);

  // A removed item's folder stays watched.
  Select({media + QStringLiteral("/w/second.mov")});
  bin->deleteSelectedItems();
  EXPECT_EQ(bin->watchedFolders(), QStringList{media + QStringLiteral("/w")});
}

// Adding files and loading a bin touch each item a bounded number of times,
// however many the bin holds: item reads per file stay level from 1,000 to
// 4,000 files, probe reports included (a lookup that walks the tree reads
// four times as much per file at four times the files).
TEST_F(BinWindow, AddingFilesCostsTheSamePerFileAtAnySize) {
  struct Case {
    const char* name;
    std::function<void(LmrBrowser&, const QStringList&)> add;
  } cases[] = {
      {"files by path", [](LmrBrowser& b, const QStringList& paths) { b.addItemsWithPaths(&paths); }},
      {"a bin's items",
       [](LmrBrowser& b, const QStringList& paths) {
         // Lays out a saved item by hand: path, name and id come first, as in the raw item data,
         // and empty values fill the list up to 24.
         QVariantList items;
         for (const QString& path : paths) {
           QVariantList values{path, QFileInfo(path).fileName(), QUuid::createUuid().toString()};
           while (values.size() < 24) values << QVariant();
           items << QVariantMap{{QStringLiteral("column_data"), values}};
         }
         b.addBinItems(items);
       }},
  };
  auto files = [&](int count) {
    const QString folder = TempFolder("manyfiles");
    QStringList paths;
    for (int i = 0; i < count; ++i)
      paths << WriteFile(folder + QStringLiteral("/take%1.wav").arg(i, 5, 10, QLatin1Char('0')));
    return paths;
  };
  const QStringList small = files(1000), large = files(4000);
  for (const Case& c : cases) {
    // Reads caused by one load into a fresh bin, divided by the number of files. The counter is
    // shared by all items, so only the difference counts, and Settle has to come before the second
    // reading for the probe reports to be included.
    auto readsPerFile = [&](const QStringList& paths) {
      LmrBrowser other;
      other.setPrompts(&prompts);
      const quint64 before = LmrBrowserItem::reads();
      c.add(other, paths);
      Settle();
      EXPECT_EQ(other.listOfItemPaths().size(), paths.size()) << c.name;
      // The last item being online shows that its probe was reported. Without this check an
      // unfinished run would look cheap.
      LmrBrowserItem* last = other.getBinView()->itemMatchingPath(paths.last());
      EXPECT_EQ(last ? last->data(LMR::BrowserColumnOnline + 1).toString() : QString(), QStringLiteral("Yes"))
          << c.name;
      return double(LmrBrowserItem::reads() - before) / double(paths.size());
    };
    const double few = readsPerFile(small), many = readsPerFile(large);
    // A lookup that walks all items would read about four times as much per file at 4000 as at
    // 1000. The limit of twice leaves room for small variations and still catches that.
    EXPECT_LT(many, 2 * few) << c.name << ": " << few << " reads per file at 1000, " << many << " at 4000";
  }
}

// Adds two media files and an edit list in two folders, as real files, so the tests can check on
// disk what was deleted. The genre decides what counts as media: "EDL" does not.
class BinDeleting : public BinWindow {
protected:
  void SetUp() override {
    BinWindow::SetUp();
    one = AddMedia(WriteFile(media + QStringLiteral("/d/one.mov")), "Video");
    two = AddMedia(WriteFile(media + QStringLiteral("/e/two.wav")), "Audio");
    edl = AddMedia(WriteFile(media + QStringLiteral("/d/list.edl")), "EDL");
  }
  // Sets genre and online state by hand, so the tests do not depend on a probe of these files.
  // Returning the path lets the call wrap WriteFile.
  QString AddMedia(const QString& path, const char* genre) {
    AddClip(path, {{LMR::BrowserColumnGenre, QLatin1String(genre)}, {LMR::BrowserColumnOnline, QStringLiteral("Yes")}});
    return path;
  }
  QString one, two, edl;
};

TEST_F(BinDeleting, BoxesAndTheirAnswers) {
  // Answers are button positions, box by box, and -1 stands for Escape. In the first box 0 skips
  // the non-media files and 1 takes all, in the second 0 deletes the files and 1 also their rows,
  // and 2 cancels in both. So {0, 0} removes one and two but leaves the list and all three rows.
  struct Case {
    const char* name;
    std::vector<int> answers;
    bool oneGone, twoGone, edlGone;
    int rows;
    int boxes;
  } cases[] = {
      {"cancel first box", {2}, false, false, false, 3, 1},
      {"escape first box", {-1}, false, false, false, 3, 1},
      {"skip non-media, delete files", {0, 0}, true, true, false, 3, 2},
      {"delete all, files and items", {1, 1}, true, true, true, 0, 2},
      {"skip non-media, cancel", {0, 2}, false, false, false, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases may have deleted files or rows, so each one starts from an empty model and
    // writes the three files anew.
    model->removeAll();
    one = AddMedia(WriteFile(one), "Video");
    two = AddMedia(WriteFile(two), "Audio");
    edl = AddMedia(WriteFile(edl), "EDL");
    Select({one, two, edl});
    prompts.asked.clear();
    prompts.answers.assign(c.answers.begin(), c.answers.end());
    bin->deleteSelectedMedia();
    EXPECT_EQ(prompts.asked.size(), c.boxes);
    EXPECT_EQ(!QFile::exists(one), c.oneGone);
    EXPECT_EQ(!QFile::exists(two), c.twoGone);
    EXPECT_EQ(!QFile::exists(edl), c.edlGone);
    EXPECT_EQ(model->rowCount(), c.rows);
  }
  // The record is cleared for each case, so this looks at the last one, which went through both
  // boxes.
  ASSERT_GE(prompts.asked.size(), 2);
  EXPECT_EQ(prompts.asked.at(0).title, QStringLiteral("Verify Selection"));
  EXPECT_EQ(prompts.asked.at(0).buttons, (QStringList{"Skip Non-Media Files", "Delete All", "Cancel"}));
  EXPECT_EQ(prompts.asked.at(1).buttons, (QStringList{"Delete Files", "Delete Files and Items", "Cancel"}));
  // Position 2 is Cancel, so pressing Return by reflex deletes nothing.
  EXPECT_EQ(prompts.asked.at(1).defaultChoice, 2);
}

// Skipping the edit list leaves nothing to delete. That ends in a notice instead of the second
// box, which is why one answer is enough.
TEST_F(BinDeleting, OnlyNonMediaSkipped) {
  Select({edl});
  prompts.answers = {0};
  bin->deleteSelectedMedia();
  EXPECT_EQ(prompts.notices, QStringList{"No media files were selected in the list. Try again."});
  EXPECT_TRUE(QFile::exists(edl));
}

// The item names a single frame, but deleting it takes all frames with the same name and a
// different number. Other files, another sequence and subfolders in the same place must stay.
TEST_F(BinDeleting, ASequenceTakesItsFramesAndLeavesTheRest) {
  QString shared = media + QStringLiteral("/shared");
  for (int i = 1; i <= 3; ++i) WriteFile(shared + QStringLiteral("/shot_%1.dpx").arg(i, 4, 10, QLatin1Char('0')));
  WriteFile(shared + QStringLiteral("/notes.txt"));
  WriteFile(shared + QStringLiteral("/other_0001.dpx"));
  WriteFile(shared + QStringLiteral("/sub/keep.mov"));
  QString own = media + QStringLiteral("/own");
  for (int i = 1; i <= 2; ++i) WriteFile(own + QStringLiteral("/take_%1.dpx").arg(i));
  QString frame = shared + QStringLiteral("/shot_0003.dpx");
  QString ownFrame = own + QStringLiteral("/take_2.dpx");
  for (const QString& path : {frame, ownFrame}) {
    AddClip(path, {{LMR::BrowserColumnGenre, QStringLiteral("Video")}, {LMR::BrowserColumnSequence, QStringLiteral("Yes")}});
  }
  QStringList watch{frame, ownFrame};
  // Called by name through Qt's meta-object system, so the compiler does not notice when watchItem
  // is renamed or its parameter changes.
  for (const QString& p : watch) QMetaObject::invokeMethod(bin, "watchItem", Q_ARG(QString, p));
  Select({frame, ownFrame});
  // Both items are video, so there is no question about non-media files and this single answer
  // goes to the delete box.
  prompts.answers = {0};
  bin->deleteSelectedMedia();
  EXPECT_FALSE(QFile::exists(shared + QStringLiteral("/shot_0001.dpx")));
  EXPECT_FALSE(QFile::exists(frame));
  EXPECT_TRUE(QFile::exists(shared + QStringLiteral("/notes.txt")));
  EXPECT_TRUE(QFile::exists(shared + QStringLiteral("/other_0001.dpx")));
  EXPECT_TRUE(QFile::exists(shared + QStringLiteral("/sub/keep.mov")));
  // The folder still holds other files and stays watched. The folder /own held only its frames, so
  // it is removed along with them and dropped from the watch list.
  EXPECT_TRUE(bin->watchedFolders().contains(shared));
  EXPECT_FALSE(QFileInfo::exists(own));  // nothing else was in it
  EXPECT_FALSE(bin->watchedFolders().contains(own));
  // The three items of the fixture plus the two sequences.
  EXPECT_EQ(model->rowCount(), 5);  // "Delete Files" keeps the rows
}

// A whole tree goes, hidden files and nested folders included. A link inside it is removed as a
// link, because following it would empty a folder elsewhere.
TEST_F(BinDeleting, DeleteDirRemovesLinksNotTheirTargets) {
  QString target = media + QStringLiteral("/target");
  WriteFile(target + QStringLiteral("/kept.mov"));
  QString doomed = media + QStringLiteral("/doomed");
  WriteFile(doomed + QStringLiteral("/.hidden"));
  WriteFile(doomed + QStringLiteral("/deep/er/file"));
  QFile::link(target, doomed + QStringLiteral("/link"));
  EXPECT_TRUE(bin->deleteDir(doomed));
  EXPECT_FALSE(QFileInfo::exists(doomed));
  EXPECT_TRUE(QFile::exists(target + QStringLiteral("/kept.mov")));
  // A folder that is not there counts as deleted, so a caller need not check first.
  EXPECT_TRUE(bin->deleteDir(media + QStringLiteral("/never")));
}

TEST_F(BinWindow, LayoutAndStyle) {
  EXPECT_EQ(bin->windowTitle(), QStringLiteral("Bin"));
  EXPECT_EQ(LmrBrowser::objectName(), QStringLiteral("browser"));
  auto* add = bin->findChild<QPushButton*>(QStringLiteral("addButton"));
  auto* trash = bin->findChild<QPushButton*>(QStringLiteral("trashButton"));
  ASSERT_TRUE(add && trash);
  EXPECT_EQ(add->maximumWidth(), 35);
  EXPECT_EQ(trash->maximumWidth(), 35);
  EXPECT_NE(bin->findChild<QFrame*>(QStringLiteral("searchFrame")), nullptr);
  EXPECT_NE(bin->findChild<QFrame*>(QStringLiteral("iconStripFrame")), nullptr);
  QHeaderView* header = view->header();
  EXPECT_EQ(header->minimumSectionSize(), 40);
  EXPECT_TRUE(header->stretchLastSection());
  EXPECT_TRUE(header->styleSheet().contains(QStringLiteral("padding-left: 44px;")));
  AddClip(QStringLiteral("/m/a.mov"), {{LMR::BrowserColumnGenre, QStringLiteral("Video")}});
  // Lets pending events run, so that the new row is laid out before the window is grabbed.
  QTest::qWait(1);
  QImage shot = bin->grab().toImage();
  shot.save(home + QStringLiteral("/bin.png"));
  EXPECT_EQ(shot.size(), QSize(600, 700));
  // The header's gradient runs from rgb(80,80,80) down to rgb(36,36,36).
  QPoint top = header->mapTo(bin, QPoint(3, 2)), bottom = header->mapTo(bin, QPoint(3, header->height() - 3));
  QRgb upper = shot.pixel(top), lower = shot.pixel(bottom);
  // Equal red and blue mean a neutral grey. The shades are checked only by order and limits, since
  // the sampled points lie a little inside the two ends of the gradient.
  EXPECT_EQ(qRed(upper), qBlue(upper));
  EXPECT_GT(qRed(upper), qRed(lower));
  EXPECT_LE(qRed(upper), 80);
  EXPECT_GE(qRed(lower), 36);
  QImage thumb = bin->thumbnail().toImage();
  EXPECT_EQ(thumb.size(), QSize(113, 64));
  // Pixel 56, 32 is the middle of the 113 by 64 picture. With no clip selected it is plain black.
  EXPECT_EQ(thumb.pixel(56, 32), qRgb(0, 0, 0));
}

// The toolkit box behind the bin's confirmations: its buttons in order, the
// default one, and what Return and Escape choose.
TEST(BinPrompts, ConfirmationBoxes) {
  // A default of 2 stands for the three-button box and 1 for Cancel and Continue. Return gives the
  // default, Escape the position of Cancel, which is 2 in the first box and 0 in the second.
  struct Case {
    int defaultChoice;
    Qt::Key key;
    int answer;
  } cases[] = {{2, Qt::Key_Escape, 2}, {2, Qt::Key_Return, 2}, {1, Qt::Key_Return, 1}, {1, Qt::Key_Escape, 0}};
  for (const Case& c : cases) {
    LmrBrowserPrompts prompts;
    QWidget parent;
    QStringList buttons;
    QString title, defaultText;
    // Has to be queued before confirm, which blocks until the box is closed. The timer then fires
    // inside the box's own event loop, and the captured locals are still alive because confirm has
    // not returned.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
      // Comes last, because the key closes the box and its title and buttons must be copied before
      // that.
      QTest::keyClick(box, c.key);
    });
    QList<LmrBrowserPrompts::Choice> choices;
    if (c.defaultChoice == 2)
      choices = {{QStringLiteral("Delete Files"), QMessageBox::DestructiveRole},
                 {QStringLiteral("Delete Files and Items"), QMessageBox::DestructiveRole},
                 {QStringLiteral("Cancel"), QMessageBox::RejectRole}};
    else
      choices = {{QStringLiteral("Cancel"), QMessageBox::RejectRole}, {QStringLiteral("Continue"), QMessageBox::AcceptRole}};
    int answer = prompts.confirm(&parent, QStringLiteral("Delete Selected"), QStringLiteral("text"),
                                 QStringLiteral("informative"), choices, c.defaultChoice, false);
    EXPECT_EQ(answer, c.answer) << c.defaultChoice << " " << c.key;
    EXPECT_EQ(title, QStringLiteral("Delete Selected"));
    EXPECT_EQ(buttons.size(), choices.size());
    // The default is compared by its text, which ties the position passed in to the button the box
    // really marks.
    EXPECT_EQ(defaultText, choices.at(c.defaultChoice).text);
  }
}

}  // namespace
