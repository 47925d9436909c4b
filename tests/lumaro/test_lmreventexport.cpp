// Selected clips as an FCPXML event (checked with xmllint) and as the edit
// decision list handed to batch capture.
#include <gtest/gtest.h>

#include <functional>

#include "bintestsupport.h"
#include "lmrbinfile.h"
#include "streamsdataedit.h"

using bintest::Settle;

namespace {

using bintest::ReadFile;
using bintest::WriteFile;

// Fills a bin with rows, selects some of them and runs one of two exports. For an event, the bin
// writes an XML file, and xmllint checks its form and reads single values back from it. For batch
// capture, the bin emits an edit decision list through a signal, and the fixture keeps that list
// so its events can be queried by key. Scripted prompts stand in for the user and record what was
// asked or announced. Shell commands are built from text, so this helper wraps paths and
// expressions in single quotes.
std::string Quote(const QString& text) {
  QString quoted = text;
  // A single quote cannot be escaped inside a single-quoted shell word, so the word is closed, an
  // escaped quote is added and the word is opened again: a'b becomes 'a'\''b'. XPath expressions
  // such as //format[@id='r1000'] depend on this.
  quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
  return "'" + quoted.toStdString() + "'";
}

// Gives the event tests a row builder and two readers of the written file. Run Lint before XPath:
// on malformed XML, XPath would return the parser's message in place of a value.
class EventExport : public bintest::BinTest {
protected:
  // Adds a row and returns its path, so a call can sit directly inside Select. Rates and time
  // codes are passed as the column texts the bin shows, with a semicolon before the frames for
  // drop frame. An online Audio-Video item is the default, so a test spells out only what departs
  // from that.
  QString Clip(const QString& path, const QString& size, const QString& rate, const QString& df,
               const QString& tracks, const QString& in, const QString& duration, bool online = true,
               const QString& genre = QStringLiteral("Audio-Video")) {
    AddClip(path, {{LMR::BrowserColumnFrameSize, size},
                   {LMR::BrowserColumnRate, rate},
                   {LMR::BrowserColumnDropFrame, df},
                   {LMR::BrowserColumnTracks, tracks},
                   {LMR::BrowserColumnMarkIn, in},
                   {LMR::BrowserColumnMediaDuration, duration},
                   {LMR::BrowserColumnGenre, genre},
                   {LMR::BrowserColumnOnline, online ? QStringLiteral("Yes") : QStringLiteral("No")}});
    return path;
  }
  // Evaluates one expression against the event on disk. Error output is merged into the result so
  // that a failing status prints its cause. Trailing newlines come from the tool, not from the
  // value, and are stripped to allow exact comparison.
  std::string XPath(const char* expression) {
    int status = -1;
    std::string out = lmrtest::Run("xmllint --xpath " + Quote(QString::fromLatin1(expression)) + " " +
                                       Quote(LmrBrowser::fcpxEventPath()) + " 2>&1",
                                   &status);
    EXPECT_EQ(status, 0) << out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // With --noout the tool prints nothing for well-formed XML, so any output at all is a failure,
  // and its text appears in the test log.
  int Lint() {
    int status = -1;
    std::string out = lmrtest::Run("xmllint --noout " + Quote(LmrBrowser::fcpxEventPath()) + " 2>&1", &status);
    EXPECT_EQ(out, "");
    return status;
  }
};

TEST_F(EventExport, WorkedExample) {
  Select({Clip(QStringLiteral("/Media/A 1.mov"), QStringLiteral("1920x1080p"), QStringLiteral("25.00"),
               QStringLiteral("No"), QStringLiteral("1V, 2A"), QStringLiteral("01:00:00:00"),
               QStringLiteral("00:00:10:00"))});
  prompts.name = QStringLiteral("Day1");
  bin->createFcpxEvent();
  ASSERT_EQ(Lint(), 0);
  // At 25 fps one frame lasts 1000/25000 s. 01:00:00:00 is 3600 * 25 = 90000 frames, hence
  // 90000000/25000s, and ten seconds are 250 frames, hence 250000/25000s.
  EXPECT_EQ(XPath("string(//clip[1]/@start)"), "90000000/25000s");
  EXPECT_EQ(XPath("string(//clip[1]/@duration)"), "250000/25000s");
  EXPECT_EQ(XPath("string(//clip[1]/@tcFormat)"), "NDF");
  EXPECT_EQ(XPath("string(//clip[1]/@format)"), "r1000");
  EXPECT_EQ(XPath("string(//format[@id='r1000']/@name)"), "FFVideoFormat1080p25");
  EXPECT_EQ(XPath("string(//asset[1]/@src)"), "file:///Media/A%201.mov");
  EXPECT_EQ(XPath("string(//project/@name)"), "Day1");
  // Audio start is the same hour counted in samples: 3600 * 48000 = 172800000.
  EXPECT_EQ(XPath("string(//clip[1]/video/audio/@start)"), "172800000/48000s");
  EXPECT_EQ(XPath("string(//clip[1]/video/@ref)"), "r2000");
  EXPECT_EQ(launcher.opened, QStringList{LmrBrowser::fcpxEventPath()});
  // XPath ignores layout, so the raw bytes are checked too: indentation, the comment line, and the
  // closing tags with a final newline.
  QByteArray text = ReadFile(LmrBrowser::fcpxEventPath());
  EXPECT_TRUE(text.startsWith("<fcpxml version=\"1.0\">\n    <project name=\"Day1\">\n        <!-- Project Resources -->\n"));
  EXPECT_TRUE(text.endsWith("    </project>\n</fcpxml>\n"));
}

// The same characters are escaped in two ways. Names are XML attributes, and xmllint hands them
// back decoded, so they must equal the input. The asset source is a URL and stays percent-encoded:
// the literal % becomes %25 and # becomes %23, which would otherwise begin a fragment.
TEST_F(EventExport, ReservedCharactersInPathsAndNames) {
  QString weird = QStringLiteral("/Media/50% off [take] & <\"best\">#1.mov");
  Select({Clip(weird, QStringLiteral("1920x1080i"), QStringLiteral("29.97"), QStringLiteral("Yes"),
               QStringLiteral("1V"), QStringLiteral("00:00:00;00"), QStringLiteral("00:00:01;00"))});
  prompts.name = QStringLiteral("Fish & <Chips> \"2\"");
  bin->createFcpxEvent();
  ASSERT_EQ(Lint(), 0);
  EXPECT_EQ(XPath("string(//project/@name)"), "Fish & <Chips> \"2\"");
  EXPECT_EQ(XPath("string(//clip[1]/@name)"), "50% off [take] & <\"best\">#1.mov");
  EXPECT_EQ(XPath("string(//asset[1]/@src)"),
            "file:///Media/50%25%20off%20%5Btake%5D%20%26%20%3C%22best%22%3E%231.mov");
  // Interlaced 29.97 is named by its field rate, 5994. The track text holds no audio, so no audio
  // element may appear.
  EXPECT_EQ(XPath("string(//format[1]/@name)"), "FFVideoFormat1080i5994");
  EXPECT_EQ(XPath("count(//audio)"), "0");
}

// The fractional rates use a frame of 1001 units. One hour at 29.97 non-drop is 108000 frames *
// 1001 = 108108000. Drop frame skips 108 numbers in that hour, leaving 107892 * 1001 = 107999892.
// At 59.94 the frame field counts pairs, so ;30 means 60 frames and gives 60060/60000s.
TEST_F(EventExport, DropFrameComesFromTheClip) {
  struct Case {
    const char* rate;
    const char* df;
    const char* in;
    const char* tcFormat;
    const char* start;
  } cases[] = {
      {"23.98", "No", "00:00:01:00", "NDF", "24024/24000s"},
      {"25.00", "No", "00:00:01:00", "NDF", "25000/25000s"},
      {"29.97", "No", "01:00:00:00", "NDF", "108108000/30000s"},
      {"29.97", "Yes", "01:00:00;00", "DF", "107999892/30000s"},
      {"59.94", "Yes", "00:00:00;30", "DF", "60060/60000s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rate) + " " + c.df);
    // The cases reuse one path and read //clip[1], so the previous row has to go before the next
    // is added.
    model->removeAll();
    Select({Clip(QStringLiteral("/m/c.mov"), QStringLiteral("1920x1080p"), QLatin1String(c.rate),
                 QLatin1String(c.df), QStringLiteral("1V"), QLatin1String(c.in), QStringLiteral("00:00:01:00"))});
    bin->createFcpxEvent();
    ASSERT_EQ(Lint(), 0);
    EXPECT_EQ(XPath("string(//clip[1]/@tcFormat)"), c.tcFormat);
    EXPECT_EQ(XPath("string(//clip[1]/@start)"), c.start);
  }
}

// Five selected items leave three clips: the offline movie and the EDL are passed over. Formats
// are shared by clips with the same size and rate, so a and b both use r1000 and c brings in
// r1001, while each clip gets its own asset, from r2000 to r2002.
TEST_F(EventExport, FormatsAssetsAndSkippedItems) {
  QString a = Clip(QStringLiteral("/m/a.mov"), QStringLiteral("1920x1080p"), QStringLiteral("29.97"),
                   QStringLiteral("Yes"), QStringLiteral("1V"), QStringLiteral("00:00:00;00"), QStringLiteral("00:00:01;00"));
  QString off = Clip(QStringLiteral("/m/off.mov"), QStringLiteral("1920x1080p"), QStringLiteral("29.97"),
                     QStringLiteral("Yes"), QStringLiteral("1V"), QStringLiteral("00:00:00;00"),
                     QStringLiteral("00:00:01;00"), false);
  QString b = Clip(QStringLiteral("/m/b.mov"), QStringLiteral("1920x1080p"), QStringLiteral("29.97"),
                   QStringLiteral("Yes"), QStringLiteral("2A"), QStringLiteral("00:00:00;00"), QStringLiteral("00:00:01;00"),
                   true, QStringLiteral("Audio"));
  QString c = Clip(QStringLiteral("/m/c.mov"), QStringLiteral("1280x720p"), QStringLiteral("59.94"),
                   QStringLiteral("Yes"), QStringLiteral("1V"), QStringLiteral("00:00:00;00"), QStringLiteral("00:00:01;00"));
  QString list = Clip(QStringLiteral("/m/l.edl"), QString(), QString(), QString(), QString(), QString(), QString(), true,
                      QStringLiteral("EDL"));
  Select({a, off, b, c, list});
  // Answers are button indexes: 0 is Cancel and 1 is Continue, which is also the default.
  // Cancelling must leave no file behind, which is checked before the second run creates one.
  prompts.answers = {0};  // Cancel
  bin->createFcpxEvent();
  ASSERT_EQ(prompts.asked.size(), 1);
  EXPECT_EQ(prompts.asked.at(0).buttons, (QStringList{"Cancel", "Continue"}));
  EXPECT_EQ(prompts.asked.at(0).defaultChoice, 1);
  EXPECT_FALSE(QFile::exists(LmrBrowser::fcpxEventPath()));

  prompts.answers = {1};
  bin->createFcpxEvent();
  ASSERT_EQ(Lint(), 0);
  EXPECT_EQ(XPath("count(//format)"), "2");
  EXPECT_EQ(XPath("string(//format[1]/@id)"), "r1000");
  EXPECT_EQ(XPath("string(//format[1]/@name)"), "FFVideoFormat1080p2997");
  EXPECT_EQ(XPath("string(//format[2]/@name)"), "FFVideoFormat720p5994");
  EXPECT_EQ(XPath("count(//asset)"), "3");
  EXPECT_EQ(XPath("string(//asset[3]/@id)"), "r2002");
  EXPECT_EQ(XPath("concat(//clip[1]/@format,' ',//clip[2]/@format,' ',//clip[3]/@format)"), "r1000 r1000 r1001");
  // The audio-only clip still has its audio nested in a video element, so the path is the same as
  // for clips with a picture.
  EXPECT_EQ(XPath("count(//clip[2]/video/audio)"), "1");

  // Only non-media items, or a cancelled name: nothing is written.
  QFile::remove(LmrBrowser::fcpxEventPath());
  Select({list});
  bin->createFcpxEvent();
  EXPECT_EQ(prompts.notices.last(), QStringLiteral("No items with media files were selected. Try again."));
  Select({a});
  // An empty name stands for a dialog the user dismissed. The file was removed above, so its
  // absence now covers both this run and the one with only the EDL.
  prompts.name.clear();
  bin->createFcpxEvent();
  EXPECT_FALSE(QFile::exists(LmrBrowser::fcpxEventPath()));
}

// The clip covers the marked range, both marks included: Mark Out - Mark In
// + 1 frames; with no Mark Out it runs from Mark In to the media's last
// frame (Media Out), so no clip reaches past its media.
TEST_F(EventExport, TheClipLastsItsMarkedRange) {
  struct Case {
    const char* name;
    const char* mediaIn;
    const char* mediaOut;
    const char* markIn;
    const char* markOut;
    const char* start;
    const char* duration;
    const char* audioStart;
  } cases[] = {
      // 25 fps, media 01:00:00:00 to 01:00:09:24 (250 frames).
      {"both marks", "01:00:00:00", "01:00:09:24", "01:00:02:00", "01:00:05:24", "90050000/25000s",
       "100000/25000s", "172896000/48000s"},
      {"marks at the media's ends", "01:00:00:00", "01:00:09:24", "01:00:00:00", "01:00:09:24", "90000000/25000s",
       "250000/25000s", "172800000/48000s"},
      {"one frame marked", "01:00:00:00", "01:00:09:24", "01:00:03:00", "01:00:03:00", "90075000/25000s",
       "1000/25000s", "172944000/48000s"},
      {"only Mark In", "01:00:00:00", "01:00:09:24", "01:00:08:00", "", "90200000/25000s", "50000/25000s",
       "173184000/48000s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->removeAll();
    const QString clip = Clip(QStringLiteral("/m/marked.mov"), QStringLiteral("1920x1080p"), QStringLiteral("25.00"),
                              QStringLiteral("No"), QStringLiteral("1V, 2A"), QLatin1String(c.markIn),
                              QStringLiteral("00:00:10:00"));
    // Item data is addressed one above the column constant, here and wherever a test sets or reads
    // an item directly.
    Item(clip)->setData(LMR::BrowserColumnMediaIn + 1, QLatin1String(c.mediaIn));
    Item(clip)->setData(LMR::BrowserColumnMediaOut + 1, QLatin1String(c.mediaOut));
    Item(clip)->setData(LMR::BrowserColumnMarkOut + 1, QLatin1String(c.markOut));
    Select({clip});
    bin->createFcpxEvent();
    ASSERT_EQ(Lint(), 0);
    EXPECT_EQ(XPath("string(//clip[1]/@start)"), c.start);
    // For both marks, 01:00:02:00 to 01:00:05:24 is 99 frames apart, plus one for the inclusive
    // end: 100 frames, or 100000/25000s. With only Mark In at 01:00:08:00, the end is Media Out at
    // 01:00:09:24, giving 50 frames. The media duration of ten seconds would be wrong there, as it
    // would run past the end.
    EXPECT_EQ(XPath("string(//clip[1]/@duration)"), c.duration);
    EXPECT_EQ(XPath("concat(//clip[1]/video/@duration,' ',//clip[1]/video/audio/@duration)"),
              std::string(c.duration) + " " + c.duration);
    // Audio start follows Mark In, not Media In: 3602 s * 48000 = 172896000 for the first case.
    EXPECT_EQ(XPath("string(//clip[1]/video/audio/@start)"), c.audioStart);
  }
}

// Clips of movies on disk, as the bin reads them: each lasts as many frames
// as ffprobe counts in its movie and starts at the movie's first time code,
// at 59.94p too, where the bin's time codes count frame pairs.
TEST_F(EventExport, AMovieLastsItsOwnFramesFromItsFirstTimeCode) {
  struct Case {
    const char* rate;
    int frames;
    const char* timecode;
  } cases[] = {
      {"60000/1001", 16, "01:00:00:00"}, {"60000/1001", 28, "01:00:00:00"}, {"60000/1001", 16, "01:00:00:01"},
      {"30000/1001", 16, "01:00:00:00"}, {"30000/1001", 27, "00:59:59:15"},
  };
  const QString folder = bintest::TempFolder("export");
  int n = 0;
  for (const Case& c : cases) {
    const std::string what = std::string(c.rate) + " " + std::to_string(c.frames) + " " + c.timecode;
    SCOPED_TRACE(what);
    model->removeAll();
    // A fresh file name per case keeps a movie from being confused with the one made before it.
    const QString movie = folder + QStringLiteral("/take%1.mov").arg(++n);
    int status = -1;
    lmrtest::Run(std::string("ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=") + c.rate + " -frames:v " +
                     std::to_string(c.frames) + " -timecode " + c.timecode + " -c:v v210 " + Quote(movie),
                 &status);
    ASSERT_EQ(status, 0) << "ffmpeg could not make the movie";
    // What ffprobe finds: the frames it reads, the rate, the first time code.
    const std::string probed = lmrtest::Run(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames,r_frame_rate:stream_tags=timecode -of default=nw=1:nk=1 " + Quote(movie));
    // The values are taken in the order ffprobe prints them, which is not the order they are
    // requested in: rate, frame count, then the time code tag. Exactly three lines are required,
    // so a missing tag stops the case before a wrong line is parsed.
    const QStringList lines = QString::fromStdString(probed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << probed;
    const QStringList rate = lines.at(0).split(QLatin1Char('/'));
    const long long scale = rate.value(0).toLongLong(), frameDuration = rate.value(1).toLongLong();
    const long long counted = lines.at(1).toLongLong();
    const QStringList tc = lines.at(2).split(QLatin1Char(':'));
    ASSERT_EQ(tc.size(), 4) << probed;
    // Rounds the rate to whole frames per second, the base that time codes count in: (60000 + 500)
    // / 1001 gives 60 and (30000 + 500) / 1001 gives 30.
    const long long nominal = (scale + frameDuration / 2) / frameDuration;
    // Non-drop counting, which fits the colon-separated codes used here. 00:59:59:15 at 30 is 3599
    // * 30 + 15 = 107985 frames.
    const long long first =
        ((tc.at(0).toLongLong() * 60 + tc.at(1).toLongLong()) * 60 + tc.at(2).toLongLong()) * nominal + tc.at(3).toLongLong();
    QStringList paths{movie};
    bin->addItemsWithPaths(&paths);
    // Media Out marks the last frame of a clip without marks, so the export has to wait until the
    // bin has filled it in.
    ASSERT_TRUE(bintest::WaitFor([&] {
      return Item(movie) != nullptr && !Item(movie)->data(LMR::BrowserColumnMediaOut + 1).toString().isEmpty();
    }));
    Select({movie});
    prompts.name = QStringLiteral("Takes");
    bin->createFcpxEvent();
    ASSERT_EQ(Lint(), 0);
    // The expected fractions come from ffprobe's figures, not from the bin. For 16 frames at
    // 60000/1001 starting at 01:00:00:01, the start is 216001 * 1001 = 216217001 and the duration
    // 16 * 1001 = 16016, both over 60000.
    EXPECT_EQ(XPath("string(//clip[1]/@start)"), QStringLiteral("%1/%2s").arg(first * frameDuration).arg(scale).toStdString());
    EXPECT_EQ(XPath("string(//clip[1]/@duration)"),
              QStringLiteral("%1/%2s").arg(counted * frameDuration).arg(scale).toStdString());
  }
}

// At 59.94p the mark texts count frame pairs; marks set on odd frames are
// kept as frames beside them, exported as set, and saved with the bin.
TEST_F(EventExport, MarksOnOddFramesOfAHighRateClipAreExportedAsSet) {
  const QString movie = bintest::TempFolder("export") + QStringLiteral("/odd.mov");
  int status = -1;
  lmrtest::Run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=60000/1001 -frames:v 20 -timecode "
               "01:00:00:00 -c:v v210 " + Quote(movie),
               &status);
  ASSERT_EQ(status, 0) << "ffmpeg could not make the movie";
  const long long first = 3600LL * 60;  // 01:00:00:00 as ffprobe counts 59.94p: 60 frames a second
  QStringList paths{movie};
  bin->addItemsWithPaths(&paths);
  ASSERT_TRUE(bintest::WaitFor([&] {
    return Item(movie) != nullptr && !Item(movie)->data(LMR::BrowserColumnMediaOut + 1).toString().isEmpty();
  }));
  // Odd offsets are the point of the test: a text that counts pairs can name frames 2 and 4 but
  // not frame 3, so going through the text alone would shift the mark.
  ASSERT_TRUE(bin->setInPointForPath(movie, unsigned(first + 3)));
  ASSERT_TRUE(bin->setOutPointForPath(movie, unsigned(first + 12)));
  EXPECT_EQ(bin->tcFrameForPath(movie, LMR::BrowserColumnMarkIn), unsigned(first + 3));
  // Exports and returns start and duration as one string, so the run before saving and the run
  // after reading back can be held against the same expected value.
  auto exported = [&] {
    Select({movie});
    prompts.name = QStringLiteral("Odd");
    bin->createFcpxEvent();
    EXPECT_EQ(Lint(), 0);
    return XPath("string(//clip[1]/@start)") + " " + XPath("string(//clip[1]/@duration)");
  };
  // Frames 3 to 12 inclusive make 10, so the duration is 10010/60000s, and the start is 216003 *
  // 1001 = 216219003.
  const std::string expected = QStringLiteral("%1/60000s %2/60000s").arg((first + 3) * 1001).arg(10 * 1001).toStdString();
  EXPECT_EQ(exported(), expected);

  // Saved and read back, the frames come with the bin.
  QVariantList saved;
  view->listOfBinItems(nullptr, saved);
  QByteArray text = LMR::binFileText(saved);
  EXPECT_TRUE(text.contains("mark_frames"));
  // Emptying the bin first means the marks seen afterwards can come only from the saved text.
  model->removeAll();
  QVariantList read;
  ASSERT_TRUE(LMR::parseBinFileText(text, read, nullptr));
  bin->addBinItems(read);
  ASSERT_NE(Item(movie), nullptr);
  EXPECT_EQ(exported(), expected);

  // A mark text changed another way is read as the text again.
  Item(movie)->setData(LMR::BrowserColumnMarkIn + 1, QStringLiteral("01:00:00:04"));
  // The new text counts pairs, so :04 is frame 8. The frame kept earlier, 3, must no longer win
  // once the text has changed.
  EXPECT_EQ(bin->tcFrameForPath(movie, LMR::BrowserColumnMarkIn), unsigned(first + 8));
}

// An account without a documents folder gets one, with the event in it.
TEST_F(EventExport, MakesTheDocumentsFolder) {
  const QString documents = home + QStringLiteral("/Documents");
  Select({Clip(QStringLiteral("/m/a.mov"), QStringLiteral("1920x1080p"), QStringLiteral("25.00"),
               QStringLiteral("No"), QStringLiteral("1V"), QStringLiteral("01:00:00:00"),
               QStringLiteral("00:00:10:00"))});
  // Removed after the clip is added and before the export, so the folder has to be made by the
  // export itself. The path is asserted first, because the test would mean nothing if the event
  // were written elsewhere.
  QDir(documents).removeRecursively();
  ASSERT_EQ(LmrBrowser::fcpxEventPath(), documents + QStringLiteral("/FCPXEvent.fcpxml"));
  bin->createFcpxEvent();
  EXPECT_TRUE(prompts.notices.isEmpty()) << prompts.notices.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Lint(), 0);
  EXPECT_EQ(launcher.opened, QStringList{LmrBrowser::fcpxEventPath()});
}

// An event that cannot be written keeps the "Open Failed" line, names the
// path to the user, starts nothing, and leaves an earlier event whole.
TEST_F(EventExport, AFailedWriteIsShownAndKeepsTheOldEvent) {
  const QString documents = home + QStringLiteral("/Documents");
  const QString clip = Clip(QStringLiteral("/m/a.mov"), QStringLiteral("1920x1080p"), QStringLiteral("25.00"),
                            QStringLiteral("No"), QStringLiteral("1V"), QStringLiteral("01:00:00:00"),
                            QStringLiteral("00:00:10:00"));
  Select({clip});
  // A Qt message handler is a plain function pointer, so the lambda cannot capture anything. A
  // static list is what it can reach, and it is cleared because it outlives a single run.
  static QStringList debugLines;
  debugLines.clear();
  QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { debugLines << text; });
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"a file where the folder belongs", [&] { WriteFile(documents, "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The path may hold a file or a folder at this point. One of these two calls clears it in
    // either case, and the other has no effect.
    QFile::remove(documents);
    QDir(documents).removeRecursively();
    c.arrange();
    debugLines.clear();
    prompts.notices.clear();
    bin->createFcpxEvent();
    EXPECT_EQ(debugLines, QStringList{QStringLiteral("Open Failed")});
    ASSERT_EQ(prompts.notices.size(), 1);
    // Only the start of the notice is compared, since the reason after the colon depends on the
    // system.
    EXPECT_TRUE(prompts.notices.at(0).startsWith(
        QStringLiteral("The event could not be written to \"%1\": ").arg(LmrBrowser::fcpxEventPath())))
        << prompts.notices.at(0).toStdString();
  }
  // Takes away the blocking file and writes a good event, whose bytes are the reference for the
  // next failure.
  QFile::remove(documents);
  QDir().mkpath(documents);
  bin->createFcpxEvent();
  const QByteArray old = ReadFile(LmrBrowser::fcpxEventPath());
  ASSERT_FALSE(old.isEmpty());
  // Enough clips to push the event past the 16384 bytes allowed below: with 300 of them, about 55
  // bytes of XML per clip is sufficient. The write therefore fails partway, not at opening.
  for (int i = 0; i < 300; ++i)
    AddClip(QStringLiteral("/m/more %1.mov").arg(i), {{LMR::BrowserColumnGenre, QStringLiteral("Video")},
                                                      {LMR::BrowserColumnOnline, QStringLiteral("Yes")},
                                                      {LMR::BrowserColumnRate, QStringLiteral("25.00")}});
  view->selectAll();
  prompts.notices.clear();
  {
    // The block confines the limit to this one export, so later file work is not caught by it.
    lmrtest::FileSizeLimit limit(16 * 1024);
    bin->createFcpxEvent();
  }
  qInstallMessageHandler(previous);
  EXPECT_EQ(ReadFile(LmrBrowser::fcpxEventPath()), old);
  // Hidden files are listed as well, so a temporary file left by the failed write would show up
  // here.
  EXPECT_EQ(QDir(documents).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("FCPXEvent.fcpxml")});
  EXPECT_EQ(prompts.notices.size(), 1);
  // Counts the whole test: only the good event was opened, and neither failed export started
  // anything.
  EXPECT_EQ(launcher.opened.size(), 1);
}

// The name depends on size and rate together. At 25 and 29.97 an interlaced size is named by
// fields, so 720x576i at 25.00 becomes i50, yet 1920x1080i at 50.00 is named p50. Text after the
// size, such as (1.000), is ignored. Pairs without a name, and an empty size, give
// FFVideoFormatRateUndefined.
TEST_F(EventExport, FormatNames) {
  struct Case {
    const char* size;
    const char* rate;
    const char* name;
  } cases[] = {
      {"1920x1080i", "29.97", "FFVideoFormat1080i5994"}, {"1920x1080i", "50.00", "FFVideoFormat1080p50"},
      {"1920x1080p", "23.98", "FFVideoFormat1080p2398"}, {"1920x1080p", "30.00", "FFVideoFormatRateUndefined"},
      {"720x576i", "25.00", "FFVideoFormat720x576i50"},  {"720x576p", "25.00", "FFVideoFormat720x576p25"},
      {"720x486i", "29.97", "FFVideoFormat720x486i5994"}, {"720x486i", "23.98", "FFVideoFormatRateUndefined"},
      {"1280x720p", "29.97", "FFVideoFormatRateUndefined"}, {"1280x720p", "60.00", "FFVideoFormat720p60"},
      {"2048x1080p", "24.00", "FFVideoFormat2048x1080p24"}, {"3840x2160p", "59.94", "FFVideoFormat3840x2160p5994"},
      {"4096x2160p (1.000)", "25.00", "FFVideoFormat4096x2160p25"}, {"", "48.00", "FFVideoFormatRateUndefined"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bin->convertToFcpxFormat(QLatin1String(c.size), QLatin1String(c.rate)), QLatin1String(c.name))
        << c.size << " " << c.rate;
}

// Replaces the receiver of the batch capture signal. The list arrives as a raw pointer and the
// fixture takes ownership, so a new list frees the one before. A null pointer means nothing was
// handed over, which the refusal checks rely on.
class BatchCapture : public EventExport {
protected:
  void SetUp() override {
    // The base set-up must run first, because the connection needs the bin.
    EventExport::SetUp();
    QObject::connect(bin, &LmrBrowser::batchCapture, bin, [this](StreamsDataEdl* edl) { handed.reset(edl); });
  }
  // Adds a row as logged from tape, with media in and out points but no marks. Duration is fixed
  // at ten seconds whatever the two points say, which lets a test tell which column a value was
  // taken from.
  QString Logged(const QString& path, const QString& tape, const QString& in, const QString& out, bool online,
                 const QString& genre = QStringLiteral("Video"), const QString& rate = QStringLiteral("25.00")) {
    AddClip(path, {{LMR::BrowserColumnTape, tape},
                   {LMR::BrowserColumnMediaIn, in},
                   {LMR::BrowserColumnMediaOut, out},
                   {LMR::BrowserColumnMediaDuration, QStringLiteral("00:00:10:00")},
                   {LMR::BrowserColumnRate, rate},
                   {LMR::BrowserColumnGenre, genre},
                   {LMR::BrowserColumnOnline, online ? QStringLiteral("Yes") : QStringLiteral("No")}});
    return path;
  }
  QString Text(int key, unsigned int event) {
    StreamsPath path;
    if (handed->QueryType(key, path, event) != 0) return QStringLiteral("<none>");
    return LMR::streamsPathToQString(path);
  }
  long long Number(int key, unsigned int event) {
    long long value = -1;
    handed->QueryType(key, value, event);
    return value;
  }
  std::unique_ptr<StreamsDataEdl> handed;
};

// Events are ordered by tape and then by in point, not by selection: b, a1, a2 comes out as a2 (A
// 00:20), a1 (A 01:00) and b.
TEST_F(BatchCapture, EventsRunTapeByTape) {
  prompts.capture = QStringLiteral("/Volumes/Cap");
  QString b = Logged(QStringLiteral("/m/b.mov"), QStringLiteral("B"), QStringLiteral("00:10:00:00"),
                     QStringLiteral("00:10:10:00"), false, QStringLiteral("Audio"));
  QString a1 = Logged(QStringLiteral("/m/a1.mov"), QStringLiteral("A"), QStringLiteral("01:00:00:00"),
                      QStringLiteral("01:00:10:00"), false, QStringLiteral("Audio-Video"));
  QString a2 = Logged(QStringLiteral("/m/shotA/shot_0042.dpx"), QStringLiteral("A"), QStringLiteral("00:20:00:00"),
                      QStringLiteral("00:20:10:00"), false);
  Item(a2)->setData(LMR::BrowserColumnSequence + 1, QStringLiteral("Yes"));
  Select({b, a1, a2});
  bin->batchCaptureSelected();
  ASSERT_TRUE(handed);
  EXPECT_EQ(Text(22, 0), QStringLiteral("TITLE: Selected Browser Items Count=3"));
  EXPECT_EQ(Text(21, 0), QStringLiteral("Title"));
  QStringList order;
  for (unsigned int n = 0; n < 3; ++n) order << Text(9, n) + QLatin1Char(' ') + Text(10, n);
  EXPECT_EQ(order, (QStringList{"A 00:20:00:00", "A 01:00:00:00", "B 00:10:00:00"}));
  // Key 13 follows the genre: 1 for Video, 7 for Audio-Video and 6 for Audio.
  EXPECT_EQ(Number(13, 0), 1);
  EXPECT_EQ(Number(13, 1), 7);
  EXPECT_EQ(Number(13, 2), 6);
  EXPECT_EQ(Number(16, 0), 9);  // 25.00
  // An image sequence drops the frame digits from its name, so shot_0042.dpx becomes shot_.dpx,
  // and its own folder is added below the capture folder. An ordinary clip goes straight into the
  // capture folder, which gains a closing slash.
  EXPECT_EQ(Text(4, 0), QStringLiteral("shot_.dpx"));
  EXPECT_EQ(Text(17, 0), QStringLiteral("/Volumes/Cap/shotA/"));
  EXPECT_EQ(Text(17, 1), QStringLiteral("/Volumes/Cap/"));
  EXPECT_EQ(Text(14, 1), QStringLiteral("01:00:00:00"));
  EXPECT_EQ(Text(15, 1), QStringLiteral("01:00:10:00"));
  EXPECT_EQ(Text(12, 1), QStringLiteral("00:00:10:00"));
  EXPECT_EQ(Text(18, 1), Value(a1, LMR::BrowserColumnId));
}

TEST_F(BatchCapture, HandlesOptionsAndRefusals) {
  QString on = Logged(QStringLiteral("/Media/Day1/clip.mov"), QStringLiteral("T"), QStringLiteral("00:00:00:10"),
                      QStringLiteral("00:00:05:00"), true, QStringLiteral("Video"), QStringLiteral("29.97"));
  QString off = Logged(QStringLiteral("/m/off.mov"), QStringLiteral("T"), QString(), QString(), false,
                       QStringLiteral("Video"), QStringLiteral("23.98"));
  Select({on});
  bin->batchCaptureSelected();  // "Offline Items Only" with only online clips
  EXPECT_EQ(prompts.notices.last(), QStringLiteral("No items to capture. Try again."));
  EXPECT_FALSE(handed);

  // The options' time base comes from the first offline item.
  Select({on, off});
  prompts.allSelected = true;
  prompts.useClipSettings = true;
  prompts.handles = 30;
  bin->batchCaptureSelected();
  // The online 29.97 clip is selected first, but the offline one at 23.98 sets the base, hence
  // 24000.
  EXPECT_EQ(prompts.optionsBase.GetFrameTimeScale(), 24000);
  ASSERT_TRUE(handed);
  // Sorted: "T-00:00:00:10-..." before "T--/m/off.mov"? The empty in-point sorts first.
  EXPECT_EQ(Text(10, 0), QStringLiteral("00:00:00:00"));
  EXPECT_EQ(Text(11, 0), QStringLiteral("00:00:01:06"));  // 30 frames at 23.98
  // Handles widen the in and out points but not this value, which still equals the duration
  // column.
  EXPECT_EQ(Text(12, 0), QStringLiteral("00:00:10:00"));
  EXPECT_EQ(Text(10, 1), QStringLiteral("00:00:00:00"));  // 10 - 30 stops at 0
  // 00:00:05:00 is 150 frames at a base of 30; adding 30 handles gives 180, or six seconds.
  EXPECT_EQ(Text(11, 1), QStringLiteral("00:00:06:00"));
  EXPECT_EQ(Text(17, 1), QStringLiteral("/Media/Day1/"));

  // Without the clip settings: a capture folder is needed, and asked for once.
  handed.reset();
  prompts.useClipSettings = false;
  bin->batchCaptureSelected();
  // Exactly one request in total, so the earlier run that used the clips' own folders did not ask.
  EXPECT_EQ(prompts.captureAsked, 1);
  EXPECT_FALSE(handed);
  // With a capture folder now given, each of the next two runs is stopped by a different prompt:
  // first by ready, then by optionsGiven.
  prompts.ready = false;
  prompts.capture = QStringLiteral("/cap/");
  bin->batchCaptureSelected();
  EXPECT_FALSE(handed);
  prompts.optionsGiven = false;
  prompts.ready = true;
  bin->batchCaptureSelected();
  EXPECT_FALSE(handed);

  AddClip(QStringLiteral("/m/l.edl"), {{LMR::BrowserColumnGenre, QStringLiteral("EDL")}});
  Select({QStringLiteral("/m/l.edl")});
  bin->batchCaptureSelected();
  // An EDL is not capturable whatever its state, and this has its own notice, distinct from the
  // one for clips that are merely online.
  EXPECT_EQ(prompts.notices.last(), QStringLiteral("Selection contains no items to capture. Try again."));
}

TEST_F(BatchCapture, SameKeyGivesOneEvent) {
  prompts.capture = QStringLiteral("/cap");
  Logged(QStringLiteral("/m/a.mov"), QStringLiteral("A"), QStringLiteral("01:00:00:00"),
                     QStringLiteral("01:00:01:00"), false);
  // Adding the bin's own listing back makes a second row equal to the first, tape and time codes
  // included.
  QVariantList copy = bin->listOfBinItems();
  model->addItemsWithData(QModelIndex(), copy);
  Settle();
  view->selectAll();
  bin->batchCaptureSelected();
  ASSERT_TRUE(handed);
  // The title counts the selected rows, 2, while the list holds a single event: event 1 does not
  // answer.
  EXPECT_EQ(Text(22, 0), QStringLiteral("TITLE: Selected Browser Items Count=2"));
  EXPECT_EQ(Text(4, 1), QStringLiteral("<none>"));
}

}  // namespace
