// Lumaro's shared conversions: kinds and rates as text, timecodes, paths,
// sequence names, four-char codes, disk space, timecode sources, tables and
// window helpers.
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include "lmrtestenv.h"
#include "lmrutils.h"
#include "vyxtestenv.h"

namespace {

// The index 5 doubles as the answer for text that matches no genre, so the last row of the table
// round-trips through the same value that failed lookups return.
TEST(LmrUtils, GenresAsText) {
  EXPECT_EQ(LMR::BrowserFileGenreTableSize, 6);
  // Order matters here: the loop casts the array index to the enum, so each text must stand at its
  // enumerator's value.
  const char* texts[] = {"Video", "Audio-Video", "Audio", "EDL", "Still Image", "Unknown"};
  for (int g = 0; g < 6; ++g) {
    EXPECT_EQ(LMR::stringForGenre(LMR::BrowserFileGenre(g)), QString::fromLatin1(texts[g]));
    EXPECT_EQ(LMR::genreForString(QString::fromLatin1(texts[g])), g);
  }
  // The lookup is case-sensitive: "video" differs from "Video" in its first letter alone and still
  // ends at 5, as a null string does.
  EXPECT_EQ(LMR::genreForString(QStringLiteral("video")), 5);
  EXPECT_EQ(LMR::genreForString(QString()), 5);
  // One value past the end and one below zero, so the table must be guarded on both sides before
  // it is indexed.
  EXPECT_EQ(LMR::stringForGenre(LMR::BrowserFileGenre(6)), QStringLiteral("Unknown"));
  EXPECT_EQ(LMR::stringForGenre(LMR::BrowserFileGenre(-1)), QStringLiteral("Unknown"));
}

// Each text is turned into a time base and a drop flag, then back into text where that is
// possible. The two results are separate: "30" and "bogus.00" both give 30000/1001 but with
// opposite flags.
TEST(LmrUtils, RateTextsAndTimeBases) {
  struct Case {
    const char* text;
    long long scale, duration;
    bool dropFlag;
  };
  // In these rows the flag is false exactly where the text ends in ".00". "30" has no decimals, so
  // it gets the flag and 30000/1001, while "30.00" gives 30000/1000.
  const Case cases[] = {
      {"29.97", 30000, 1001, true},  {"30.00", 30000, 1000, false},   {"30", 30000, 1001, true},
      {"119.88", 120000, 1001, true}, {"14.98", 15000, 1001, true},   {"15.00", 15000, 1000, false},
      {"23.98", 24000, 1001, true},  {"24.00", 24000, 1000, false},   {"25.00", 25000, 1000, false},
      {"47.95", 48000, 1001, true},  {"48.00", 48000, 1000, false},   {"50.00", 50000, 1000, false},
      {"59.94", 60000, 1001, true},  {"60.00", 60000, 1000, false},   {"100.00", 100000, 1000, false},
      {"120.00", 120000, 1000, false}, {"bogus.00", 30000, 1001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as the opposite of the expected value, so a call that leaves the flag unwritten fails
    // the row.
    bool flag = !c.dropFlag;
    VyxTimeBase tb = LMR::timeBaseForString(QString::fromLatin1(c.text), &flag);
    EXPECT_EQ(tb.GetFrameTimeScale(), c.scale);
    EXPECT_EQ(tb.GetFrameDuration(), c.duration);
    EXPECT_EQ(flag, c.dropFlag);
    // "30" and "bogus.00" are left out of the way back: both became 30000/1001, whose text is
    // "29.97", not what went in.
    if (std::string(c.text).find('.') != std::string::npos && std::string(c.text) != "bogus.00") {
      EXPECT_EQ(LMR::stringForTimeBase(tb), QString::fromLatin1(c.text));
    }
  }
  // The flag pointer is optional; a caller that wants just the time base passes null.
  EXPECT_EQ(LMR::timeBaseForString(QStringLiteral("25.00"), nullptr).GetFrameTimeScale(), 25000);
  // 18000/1000 is 18 frames per second, a rate timebaseForRate() can produce but which has no text
  // here, so the fallback "29.97" comes back. The text is therefore not a reliable way to store
  // such a rate.
  VyxTimeBase odd(18000, 1000);
  EXPECT_EQ(LMR::stringForTimeBase(odd), QStringLiteral("29.97"));
  VyxTimeBase none(7, 3);
  EXPECT_EQ(LMR::stringForTimeBase(none), QStringLiteral("29.97"));
}

// Rates given as floating point numbers are matched by range, and whatever falls in no range
// becomes 30000/1001.
TEST(LmrUtils, RatesToTimeBasesByWindow) {
  struct Case {
    double rate;
    long long scale, duration;
  };
  // Neighbouring values show where the ranges part: 29.98 still gives 30000/1001 but 30.0 gives
  // 30000/1000. 12.0 lands on the fallback, and so does 23.976, while 23.98 is taken as
  // 24000/1001.
  const Case cases[] = {
      {29.97, 30000, 1001},  {30.0, 30000, 1000},   {29.98, 30000, 1001}, {12.0, 30000, 1001},
      {59.94, 60000, 1001},  {60.0, 60000, 1000},   {50.0, 50000, 1000},  {25.0, 25000, 1000},
      {23.976, 30000, 1001}, {23.98, 24000, 1001},  {24.0, 24000, 1000},  {119.88, 120000, 1001},
      {120.0, 120000, 1000}, {47.95, 48000, 1001},  {48.0, 48000, 1000},  {19.0, 19000, 1000},
      {18.98, 19000, 1001},  {18.0, 18000, 1000},   {17.98, 18000, 1001}, {15.0, 15000, 1000},
      {14.98, 15000, 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    VyxTimeBase tb = LMR::timebaseForRate(c.rate);
    // Scale and duration are compared as integers, so 30000/1001 cannot pass for 30000/1000
    // through rounding.
    EXPECT_EQ(tb.GetFrameTimeScale(), c.scale);
    EXPECT_EQ(tb.GetFrameDuration(), c.duration);
  }
}

TEST(LmrUtils, TimecodesToFramesAndDeckTime) {
  // Frames are counted at the nominal whole rate: one second at 29.97 is 30 frames, not 29.
  EXPECT_EQ(LMR::frameForTimecode(QStringLiteral("00:00:01;00"), 29.97), 30);
  EXPECT_EQ(LMR::frameForTimecode(QStringLiteral("00:00:01:00"), 25.0), 25);
  EXPECT_EQ(LMR::frameForTimecode(QStringLiteral("00:01:00;02"), 29.97), 1800);  // frames 0, 1 dropped
  // The separator selects drop-frame counting, not the rate. With colons the sum is 60 x 30 + 2 =
  // 1802; with the semicolon above, the two skipped labels are taken off again, giving 1800.
  EXPECT_EQ(LMR::frameForTimecode(QStringLiteral("00:01:00:02"), 29.97), 1802);
  // 3600 seconds x 24 frames, with nothing dropped.
  EXPECT_EQ(LMR::frameForTimecode(QStringLiteral("01:00:00:00"), 24.0), 86400);

  struct Case {
    Vyx_FrameRate from, to;
    long long frame, result;
  };
  // The frame is halved when the second rate is twice the first, as in 2500 to 5000, where 101
  // becomes 50. The reverse direction, equal rates and unrelated pairs such as 2500 to 5994 leave
  // it alone. The -3 row shows that halving truncates toward zero: -1, where a right shift would
  // give -2.
  const Case cases[] = {
      {Vyx_FrameRate2500, Vyx_FrameRate5000, 101, 50}, {Vyx_FrameRate5000, Vyx_FrameRate2500, 101, 101},
      {Vyx_FrameRate2997, Vyx_FrameRate5994, 7, 3},    {Vyx_FrameRate3000, Vyx_FrameRate6000, 8, 4},
      {Vyx_FrameRate2398, Vyx_FrameRate4795, 9, 4},    {Vyx_FrameRate2400, Vyx_FrameRate4800, 11, 5},
      {Vyx_FrameRate2997, Vyx_FrameRate2997, 11, 11},  {Vyx_FrameRate2500, Vyx_FrameRate5994, 11, 11},
      {Vyx_FrameRate2500, Vyx_FrameRate5000, -3, -1},
  };
  for (const Case& c : cases) {
    VyxTimeBase a(c.from), b(c.to);
    EXPECT_EQ(LMR::adjustFrameToDeckTime(a, b, c.frame), c.result) << c.from << " " << c.to;
  }
}

TEST(LmrUtils, TextEdits) {
  // Types 1 and 2 are the interlaced ones; both 0 and 3 read as "p".
  EXPECT_EQ(LMR::interlaceStringForType(StreamsInterlaceType(1)), QStringLiteral("i"));
  EXPECT_EQ(LMR::interlaceStringForType(StreamsInterlaceType(2)), QStringLiteral("i"));
  EXPECT_EQ(LMR::interlaceStringForType(StreamsInterlaceType(0)), QStringLiteral("p"));
  EXPECT_EQ(LMR::interlaceStringForType(StreamsInterlaceType(3)), QStringLiteral("p"));

  EXPECT_EQ(LMR::capitalizeString(QStringLiteral("hello world")), QStringLiteral("Hello world"));
  EXPECT_EQ(LMR::capitalizeString(QString()), QString());
  // Inner double spaces and a trailing space survive, so the words cannot simply be split and
  // joined with single spaces.
  EXPECT_EQ(LMR::capitalizeStringAllWords(QStringLiteral("hello big  world ")), QStringLiteral("Hello Big  World "));
  // Leading spaces are the exception: they are lost.
  EXPECT_EQ(LMR::capitalizeStringAllWords(QStringLiteral("  two")), QStringLiteral("Two"));

  EXPECT_EQ(LMR::fixDropframeCharInTCString(QStringLiteral("01:00:00;00"), QStringLiteral(":")),
            QStringLiteral("01:00:00:00"));
  // Periods stay as they are when the text holds semicolons; they are replaced in the next case,
  // where there are no semicolons at all.
  EXPECT_EQ(LMR::fixDropframeCharInTCString(QStringLiteral("01;00.00;00"), QStringLiteral(":")),
            QStringLiteral("01:00.00:00"));
  EXPECT_EQ(LMR::fixDropframeCharInTCString(QStringLiteral("01.00.00.00"), QStringLiteral(":")),
            QStringLiteral("01:00:00:00"));
}

TEST(LmrUtils, FourCharCodes) {
  // The first character goes into the highest byte: '2', 'v', 'u', 'y' are 0x32, 0x76, 0x75, 0x79,
  // and 0x32767579 is 846624121.
  EXPECT_EQ(LMR::qStringToFourcc(QStringLiteral("2vuy")), 846624121u);
  // Characters after the fourth are ignored, while fewer than four give 0 rather than a padded
  // code.
  EXPECT_EQ(LMR::qStringToFourcc(QStringLiteral("apchXYZ")), 0x61706368u);
  EXPECT_EQ(LMR::qStringToFourcc(QStringLiteral("abc")), 0u);
  EXPECT_EQ(LMR::fourccToQString(0), QString());
  EXPECT_EQ(LMR::fourccToQString(846624121u), QStringLiteral("2vuy"));
  // A zero byte ends the text, so the 'c' behind it is lost; a zero in the highest byte leaves
  // nothing, as the next line shows.
  EXPECT_EQ(LMR::fourccToQString(0x61620063u), QStringLiteral("ab"));
  EXPECT_EQ(LMR::fourccToQString(0x00616263u), QString());
}

// Both functions turn backslashes into slashes and, when the flag is set, make the text end in one
// slash. They differ for an empty path with the flag set: the platform version leaves it empty,
// the URL version makes it "/".
TEST(LmrUtils, PathsAndUrls) {
  struct Case {
    const char* in;
    bool flag;
    const char* platform;
    const char* url;
  };
  const Case cases[] = {
      {"", true, "", "/"},
      {"", false, "", ""},
      {"C:\\media\\clips", true, "C:/media/clips/", "C:/media/clips/"},
      {"/media/clips/", true, "/media/clips/", "/media/clips/"},
      {"a\\b", false, "a/b", "a/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    QString p = QString::fromLatin1(c.in);
    // Both calls edit their argument in place, so each needs its own copy of the input.
    QString u = p;
    LMR::fixPathForPlatform(p, c.flag);
    LMR::fixSeparatorsInUrl(u, c.flag);
    EXPECT_EQ(p, QString::fromLatin1(c.platform));
    EXPECT_EQ(u, QString::fromLatin1(c.url));
  }
  QString resources;
  LMR::getResourceDirectory(resources);
  EXPECT_TRUE(resources.startsWith(QLatin1Char('/')));
  EXPECT_TRUE(resources.endsWith(QStringLiteral("/Contents/Resources/")));
  // The resource path brings its own leading slash, so the URL has four slashes after "file:". The
  // next line pins that down, because code that compares these URLs sees the extra slash.
  EXPECT_EQ(LMR::makeFileURLForCWD(), QStringLiteral("file:///") + resources);
  EXPECT_TRUE(LMR::makeFileURLForCWD().startsWith(QStringLiteral("file:////")));
}

TEST(LmrUtils, StreamsPathsKeepUtf8Text) {
  // Multibyte names are longer than their character count.
  const QString names[] = {QStringLiteral("/media/clip.mov"), QStringLiteral("/m\u00e9dia/\u00fcber/\u65e5\u672c.mov"),
                           QString()};
  // Both forms of the way back are tried, one returning the text and one filling an existing
  // string.
  for (const QString& name : names) {
    StreamsPath path = LMR::qstringToStreamsPath(name);
    EXPECT_EQ(LMR::streamsPathToQString(path), name);
    // Old content must be replaced, not appended to; the null name shows that even an empty path
    // overwrites it.
    QString into = QStringLiteral("old");
    LMR::streamsPathToQString(path, into);
    EXPECT_EQ(into, name);
  }
  StreamsPath path;
  LMR::qstringToStreamsPath(QStringLiteral("/caf\u00e9"), path);
  // Size() is 5 for the five characters, although the last one takes two bytes in UTF-8 and the
  // encoded text has six.
  EXPECT_EQ(path.Size(), 5u);
}

// Adding a number, removing it and recognising a sequence are independent: adding and removing
// also work on names such as "a.mov" that do not count as a sequence.
TEST(LmrUtils, SequenceNames) {
  struct Case {
    const char* name;
    const char* added;
    const char* removed;
    bool sequence;
  };
  // Adding puts eight zeros before the last dot without looking for digits already there, so
  // "clip00000012" gets sixteen. Removing strips the digits directly before that dot, so the 2 in
  // "take2.a1.dpx" stays. A name without a dot is returned unchanged. Recognition is
  // case-sensitive, refusing ".DPX", yet it accepts ".dpxx".
  const Case cases[] = {
      {"clip.dpx", "clip00000000.dpx", "clip.dpx", true},
      {"take2.a1.dpx", "take2.a100000000.dpx", "take2.a.dpx", true},
      {"clip", "clip", "clip", false},
      {"clip00000012.dpx", "clip0000001200000000.dpx", "clip.dpx", true},
      {"a.png", "a00000000.png", "a.png", true},
      {"a.dpxx", "a00000000.dpxx", "a.dpxx", true},
      {"a.DPX", "a00000000.DPX", "a.DPX", false},
      {"a.mov", "a00000000.mov", "a.mov", false},
      {"shot.bmp", "shot00000000.bmp", "shot.bmp", true},
      {"shot.tga", "shot00000000.tga", "shot.tga", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString name = QString::fromLatin1(c.name);
    EXPECT_EQ(LMR::addFileNameSequenceNumber(name), QString::fromLatin1(c.added));
    EXPECT_EQ(LMR::removeFileNameSequenceNumber(name), QString::fromLatin1(c.removed));
    EXPECT_EQ(LMR::isSequenceFileName(name), c.sequence);
  }
}

TEST(LmrUtils, DiskSpace) {
  // -1 is no possible result, so it shows whether the call wrote to its outputs.
  double freeSpace = -1, total = -1;
  ASSERT_TRUE(LMR::getFreeTotalSpace(QString::fromStdString(vyxtest::TempRoot()), freeSpace, total));
  EXPECT_GT(total, 0.0);
  EXPECT_LE(freeSpace, total);
  EXPECT_LT(total, 1e7);  // units of 10^9 bytes
  freeSpace = total = -1;
  // A failed call must leave both outputs as the caller set them, which the two checks below
  // confirm.
  EXPECT_FALSE(LMR::getFreeTotalSpace(QStringLiteral("/no/such/folder/anywhere"), freeSpace, total));
  EXPECT_EQ(freeSpace, -1);
  EXPECT_EQ(total, -1);
}

TEST(LmrUtils, TimecodeSourceOfAMode) {
  // The expectations for the deck depend on a stored preference, so the test starts without one.
  lmrtest::ClearSettings();
  EXPECT_EQ(LMR::timeSourceForMode(LMR::ViewerModeCapture, true), LMR::ViewerTimecodeSourceDeck);
  // With the second argument false, capture falls back to the media's timecode but edit-to-tape
  // has no source at all.
  EXPECT_EQ(LMR::timeSourceForMode(LMR::ViewerModeCapture, false), LMR::ViewerTimecodeSourceMedia);
  EXPECT_EQ(LMR::timeSourceForMode(LMR::ViewerModeEditToTape, true), LMR::ViewerTimecodeSourceDeck);
  EXPECT_EQ(LMR::timeSourceForMode(LMR::ViewerModeEditToTape, false), LMR::ViewerTimecodeSourceNone);
  // Playback and transfer give the same source whatever the second argument is.
  for (bool flag : {false, true}) {
    EXPECT_EQ(LMR::timeSourceForMode(LMR::ViewerModePlayback, flag), LMR::ViewerTimecodeSourceMedia);
    EXPECT_EQ(LMR::timeSourceForMode(LMR::ViewerModeTransfer, flag), LMR::ViewerTimecodeSourceMedia);
  }
  // "Dialvo Setting" as the deck timecode source: the clip's own.
  lmrtest::Store(QStringLiteral("prefs/deck_timecode_source"), 1);
  EXPECT_EQ(LMR::timeSourceForMode(LMR::ViewerModeCapture, true), LMR::ViewerTimecodeSourceMedia);
  // Settings outlive the test, so the stored source is removed before another test can read it.
  lmrtest::ClearSettings();
}

TEST(LmrUtils, BinColumnsAndWindowSizes) {
  // The loop below indexes the table up to 23, so a different size has to stop the test here.
  ASSERT_EQ(LMR::BrowserColumnEntryTableSize, 24);
  struct Column {
    const char* title;
    const char* key;
    int width;
    bool shown;
  };
  // A column's position is also its identifier, since the loop expects e.column to equal the
  // index. Inserting a row in the middle therefore renumbers all rows after it.
  const Column columns[] = {
      {"Name", "name", 191, true},
      {"Id", "id", 63, false},
      {"Type", "type", 63, false},
      {"Frame Size", "size", 80, false},
      {"Rate", "rate", 43, false},
      {"DF", "drop_frame", 43, false},
      {"Tracks", "tracks", 53, true},
      {"Tape", "tape", 41, true},
      {"Media In", "media_in", 83, true},
      {"Media Out", "media_out", 83, true},
      {"Media Dur", "media_duration", 83, true},
      {"Mark In", "mark_in", 83, false},
      {"Mark Out", "mark_out", 83, false},
      {"Mark Dur", "mark_duration", 83, false},
      {"Video Fmt", "video_format_name", 90, false},
      {"Audio Fmt", "audio_format_name", 80, false},
      {"Video", "video_fourcc", 46, false},
      {"Audio", "audio_fourcc", 46, false},
      {"Genre", "genre", 51, false},
      {"Author", "meta_author", 60, false},
      {"Copyright", "meta_copyright", 77, false},
      {"Online", "online", 53, false},
      {"Seq", "sequence", 53, false},
      {"Status", "status", 60, false},
  };
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    const LMR::BrowserColumnEntry& e = LMR::BrowserColumnEntryTable[i];
    EXPECT_EQ(e.column, i);
    EXPECT_EQ(e.title, QString::fromLatin1(columns[i].title));
    EXPECT_EQ(e.key, QString::fromLatin1(columns[i].key));
    EXPECT_EQ(e.width, columns[i].width);
    EXPECT_EQ(e.shown, columns[i].shown);
  }
  EXPECT_EQ(LMR::Size::binDefault, QSize(308, 832));
  EXPECT_EQ(LMR::Size::infoDefault, QSize(318, 832));
  EXPECT_EQ(LMR::Size::loggerDefault, QSize(480, 200));
  EXPECT_EQ(LMR::Size::viewerDefault, QSize(720, 832));
  EXPECT_EQ(LMR::Size::workspaceDefault, QSize(1065, 833));
  EXPECT_EQ(LMR::Size::preferenceDefault, QSize(500, 350));
  EXPECT_EQ(LMR::Size::viewerMin, QSize(600, 600));
  EXPECT_EQ(LMR::Size::preferenceMin, QSize(480, 330));
}

TEST(LmrUtils, WindowPlacementAndForms) {
  QWidget widget;
  widget.resize(101, 51);
  LMR::centerWidgetInRect(QRect(0, 0, 400, 300), &widget);
  QPoint centre = QRect(0, 0, 400, 300).center();
  // QRect::center() works in whole pixels: (199, 149) for this rectangle. Half of 101 by 51 is cut
  // to 50 and 25, which puts the corner at (149, 124).
  EXPECT_EQ(widget.pos(), QPoint(centre.x() - 50, centre.y() - 25));
  widget.move(10, 10);  // inside: stays
  LMR::centerWidgetInRectIfOutside(QRect(0, 0, 400, 300), &widget);
  EXPECT_EQ(widget.pos(), QPoint(10, 10));
  // The test for "outside" looks at the widget's top left corner, not its whole area: here nearly
  // all of the widget lies beyond the rectangle, and it still stays.
  widget.move(399, 299);  // on the edge counts as inside
  LMR::centerWidgetInRectIfOutside(QRect(0, 0, 400, 300), &widget);
  EXPECT_EQ(widget.pos(), QPoint(399, 299));
  widget.move(900, 10);
  LMR::centerWidgetInRectIfOutside(QRect(0, 0, 400, 300), &widget);
  EXPECT_EQ(widget.pos(), QPoint(centre.x() - 50, centre.y() - 25));
  widget.move(-5000, -5000);
  LMR::forceWindowOntoMainScreenIfOff(&widget);
  // Has to stop the test, since the next line goes through the pointer.
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(widget.pos()));
  // Null widgets are accepted and do nothing; reaching the next statement is the whole check.
  LMR::centerWidgetInRect(QRect(), nullptr);
  LMR::centerWindowOntoMainScreen(nullptr);

  QWidget form;
  QFormLayout* layout = new QFormLayout(&form);
  QLabel* labels[3];
  QLineEdit* fields[3];
  for (int i = 0; i < 3; ++i) {
    labels[i] = new QLabel(QStringLiteral("l"));
    fields[i] = new QLineEdit;
    layout->addRow(labels[i], fields[i]);
  }
  // The label item of this row is null, so code that walks the rows must test for it before hiding
  // or showing.
  layout->addRow(new QLineEdit);  // a row without a label
  // isVisible() is true just when the parents are shown as well, so without this the checks for
  // true below would fail.
  form.show();
  // The count is in rows, not widgets: 2 hides the labels and fields of rows 0 and 1 and leaves
  // row 2.
  LMR::setVisibilityOfFirstNRowsOfFormWidgets(layout, false, 2);
  EXPECT_FALSE(labels[0]->isVisible());
  EXPECT_FALSE(fields[1]->isVisible());
  EXPECT_TRUE(labels[2]->isVisible());
  EXPECT_TRUE(fields[2]->isVisible());
  LMR::setVisibilityOfFormWidgets(layout, false);
  EXPECT_FALSE(fields[2]->isVisible());
  // A count beyond the four rows is cut to what exists.
  LMR::setVisibilityOfFirstNRowsOfFormWidgets(layout, true, 99);
  EXPECT_TRUE(labels[0]->isVisible());
  EXPECT_TRUE(fields[2]->isVisible());
  LMR::setVisibilityOfFormWidgets(nullptr, true);

  QFrame frame;
  LMR::makeFrameIntoStaticLine(&frame, QColor(10, 20, 30, 40), Qt::Vertical);
  EXPECT_EQ(frame.frameShape(), QFrame::VLine);
  // The alpha is written as 0 to 255, not as a fraction; a colour built without one gives 255, as
  // the last check shows.
  EXPECT_EQ(frame.styleSheet(), QStringLiteral("color: rgba(10,20,30,40);"));
  EXPECT_EQ(frame.lineWidth(), 1);
  LMR::makeFrameIntoStaticLine(&frame, QColor(1, 2, 3), Qt::Horizontal);
  EXPECT_EQ(frame.frameShape(), QFrame::HLine);
  EXPECT_EQ(frame.styleSheet(), QStringLiteral("color: rgba(1,2,3,255);"));
}

TEST(LmrUtils, PlainStrings) {
  char buffer[16] = {};
  // The result is the destination pointer, as with the C functions of the same names.
  EXPECT_EQ(LMR::strcpy(buffer, "abc"), buffer);
  EXPECT_STREQ(buffer, "abc");
  // The limit counts characters taken from the source, so "de" is appended and a terminator
  // follows it.
  EXPECT_EQ(LMR::strncat(buffer, "defgh", 2), buffer);
  EXPECT_STREQ(buffer, "abcde");
  char fixed[15];
  // With no zero in the buffer beforehand, the terminator must come from the copy: 11 characters
  // and the zero make exactly 12.
  std::memset(fixed, 'x', sizeof fixed);
  LMR::strncpy(fixed, "00:00:00:00", 12);
  EXPECT_STREQ(fixed, "00:00:00:00");
}

}  // namespace
