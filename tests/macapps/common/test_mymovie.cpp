// The movie wrapper on small movies made for each case.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "DPXAppLog.h"
#include "MyMovie.h"
#include "moviesfixture.h"
#include "qtutilities.h"

using namespace moviesfixture;

namespace {

// The folder is made on the first call and shared by the tests of this process, so movies with the
// same name share a path.
std::string Folder() {
  static const std::string f = vyxtest::MakeTempFolder("mymovie");
  return f;
}

// A failed build is reported but does not stop the test, as the path is returned either way.
std::string Make(const std::string& name, const Spec& spec) {
  const std::string path = Folder() + "/" + name;
  EXPECT_EQ(MakeMovie(path, spec), noErr) << name;
  return path;
}

// Collects the application's log lines for as long as it lives. The sink holds a pointer to this
// object, so it must not be copied or moved while in use, and the destructor takes the sink away
// before the vector goes.
struct Lines {
  std::vector<std::string> lines;
  Lines() {
    SetDPXAppLogSink([this](const std::string& s) { lines.push_back(s); });
  }
  ~Lines() { SetDPXAppLogSink({}); }
  // Compares whole lines, so a newline at the end of a message must be in the text looked for.
  bool Has(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
};

}  // namespace

TEST(MyMovie, ReadsTheFactsOfA10BitRgbMovie) {
  Spec spec;
  spec.frames = 100;
  spec.scale = 2997;
  spec.codec = VyxFourCC("R10k");
  spec.describe = [](ImageDescriptionHandle desc) {
    const char name[] = "Vyx Pelm 10-bit RGB Codec";
    // The name is a Pascal string: a length byte, here 25, then the characters without a
    // terminator.
    VyxImageDesc(desc)->name[0] = uint8_t(strlen(name));
    memcpy(VyxImageDesc(desc)->name + 1, name, strlen(name));
    const uint8_t dpxe[4] = {0, 0, 0, 0};  // little-endian pixel data
    AddImageDescExtension(desc, VyxFourCC("DpxE"), 4, dpxe);
    // The middle value, 2, leaves the transfer function unspecified, so the gamma has to come from
    // the 'gama' extension.
    const uint8_t colr[10] = {'n', 'c', 'l', 'c', 0, 1, 0, 2, 0, 1};  // BT.709 primaries and matrix
    AddImageDescExtension(desc, VyxFourCC("colr"), 10, colr);
    // A 16.16 fixed-point number: 0x00023333 is 144179, and 144179 / 65536 is about 2.2.
    const uint8_t gama[4] = {0x00, 0x02, 0x33, 0x33};  // 2.2
    AddImageDescExtension(desc, VyxFourCC("gama"), 4, gama);
  };
  const std::string path = Make("r10k.mov", spec);
  MyMovie movie;
  ASSERT_TRUE(movie.initWithURL(path, true));
  ASSERT_NE(movie.QTMovie(), nullptr);
  EXPECT_EQ(movie.codecType(), VyxFourCC("R10k"));
  EXPECT_EQ(movie.codecString(), "Vyx Pelm 10-bit RGB Codec");
  EXPECT_EQ(movie.frameCount(), 100u);
  EXPECT_EQ(movie.frameSize().width, float(kWidth));
  EXPECT_EQ(movie.frameSize().height, float(kHeight));
  EXPECT_FLOAT_EQ(movie.aspectRatio(), 2.0f);
  EXPECT_EQ(movie.depth(), 24);
  EXPECT_EQ(movie.frameRate(), Fixed(0x001DF851));
  EXPECT_EQ(movie.avgMovieFrameDuration(), 100);
  EXPECT_EQ(movie.avgFrameDuration(), 100);  // not measured at open
  EXPECT_TRUE(movie.littleEndianMovieData());
  EXPECT_TRUE(movie.hasColrGamaInfo());
  EXPECT_EQ(movie.colorSpace(), 1);
  EXPECT_EQ(movie.gamma(), 144179);  // the 'gama' extension's 2.2
  EXPECT_FALSE(movie.hasTimeCodeTrack());

  uint32_t size = 0;
  Handle frame = movie.pixelDataForFrame(42, &size);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(size, kFrameBytes);
  EXPECT_EQ(std::vector<uint8_t>(frame->data, frame->data + size), Frame(42));
  Lines log;
  // A movie of 100 frames has frames 0 to 99. Past the end there is no handle, and the size is set
  // back to 0 from the earlier read.
  EXPECT_EQ(movie.pixelDataForFrame(100, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(log.Has("pixelDataForFrame:100 - frame is past the end of the Media!?\n"));
  EXPECT_EQ(movie.getMediaTimeForFrame(0), 0);
  // Frame times are in media units: 99 frames of 100 units each put the last one at 9900.
  EXPECT_EQ(movie.getMediaTimeForFrame(99), 9900);
  EXPECT_EQ(movie.getMediaTimeForFrame(101), -1);
}

TEST(MyMovie, PlainMoviesCountAsBigEndianWithoutColourInformation) {
  Spec spec;
  spec.frames = 3;
  const std::string path = Make("plain.mov", spec);
  MyMovie movie;
  ASSERT_TRUE(movie.initWithURL(path, true));
  EXPECT_FALSE(movie.littleEndianMovieData());
  EXPECT_FALSE(movie.hasColrGamaInfo());
  EXPECT_EQ(movie.colorSpace(), 6);  // the defaults for a description without them
  EXPECT_EQ(movie.gamma(), 144179);
}

TEST(MyMovie, Rec709TransferGivesItsOwnGamma) {
  Spec spec;
  spec.frames = 3;
  spec.describe = [](ImageDescriptionHandle desc) {
    // The transfer value is 1 here and there is no 'gama' extension, so the gamma comes from the
    // transfer function: 145636 / 65536 is about 2.222, or 1 / 0.45. The colour space is the third
    // value, the matrix, and not the primaries.
    const uint8_t colr[10] = {'n', 'c', 'l', 'c', 0, 1, 0, 1, 0, 6};
    AddImageDescExtension(desc, VyxFourCC("colr"), 10, colr);
  };
  MyMovie movie;
  ASSERT_TRUE(movie.initWithURL(Make("rec709.mov", spec), true));
  EXPECT_TRUE(movie.hasColrGamaInfo());
  EXPECT_EQ(movie.gamma(), 145636);
  EXPECT_EQ(movie.colorSpace(), 6);
}

TEST(MyMovie, AverageFrameDurations) {
  // With three or more frames, the media average leaves out the first and the last. In the last
  // row that gives 301 / 3, rounded to 100, where all five frames together would give 138. With
  // two frames both count: (100 + 120) / 2 = 110.
  struct Case {
    std::vector<TimeValue> durations;
    int32_t movieAverage, mediaAverage;
    uint32_t mediaCount;
  } cases[] = {
      {std::vector<TimeValue>(100, 100), 100, 100, 100},
      {{100, 120}, 110, 110, 2},
      {{100, 100, 120}, 100, 100, 3},  // first and last left out
      {{100}, 100, 100, 1},
      {{90, 100, 101, 100, 300}, 100, 100, 5},  // (100 + 101 + 100) / 3 rounded
  };
  int k = 0;
  for (const Case& c : cases) {
    Spec spec;
    spec.scale = 2997;
    spec.durations = c.durations;
    MyMovie movie;
    // The file name uses k before it is raised, so the messages below count the rows from one.
    ASSERT_TRUE(movie.initWithURL(Make("avg" + std::to_string(k++) + ".mov", spec), true));
    EXPECT_EQ(movie.avgMovieFrameDuration(), c.movieAverage) << k;
    Media media = GetTrackMedia(GetMovieIndTrackType(movie.QTMovie(), 1, VideoMediaType, 0));
    // Counting the media's frames comes before the question for their average, as opening the
    // movie does not measure it.
    EXPECT_EQ(movie.countMediaFrames(media), c.mediaCount) << k;
    EXPECT_EQ(movie.avgFrameDuration(), c.mediaAverage) << k;
    const int32_t first = c.durations[0];
    // Only the part of the first frame that exceeds the average counts as its start time. A first
    // frame of 90 against an average of 100 gives 0, not a negative time.
    EXPECT_EQ(movie.firstFrameStartTime(), first > c.mediaAverage ? first - c.mediaAverage : 0) << k;
  }
  Lines log;
  MyMovie none;
  EXPECT_EQ(none.countMovieFrames(nullptr), 0u);
  EXPECT_EQ(none.countMediaFrames(nullptr), 0u);
  EXPECT_TRUE(log.Has("NULL movie in countMovieFrames"));
  EXPECT_TRUE(log.Has("NULL Media in countMediaFrames"));
}

TEST(MyMovie, FrameRatesSnapToTheWrappersTable) {
  // The expected rates are 16.16 fixed-point numbers, with whole frames in the upper half:
  // 0x00190000 is 25. The measured rate, scale / duration, is matched to a range and comes out as
  // that row's nominal rate, so 29.95 becomes 29.97. Rates outside the rows, such as 22 and 48,
  // come out as 29.97 too.
  struct Case {
    TimeScale scale;
    TimeValue duration;
    int frames;
    Fixed expected;
  } cases[] = {
      {2997, 100, 5, 0x001DF851},  // 29.97
      {2995, 100, 5, 0x001DF851},  // read as 29.95
      {2200, 100, 5, 0x001DF851},  // 22 fps: no row here
      {2300, 100, 5, 0x0017F9DB},  // 23.0 is the 23.976 row's start
      {2997, 125, 5, 0x0017F9DB},  // 23.976
      {600, 25, 5, 0x00180000},    // 24
      {2500, 100, 5, 0x00190000},
      {3000, 100, 5, 0x001E0000},
      {4800, 100, 5, 0x001DF851},  // 48: no row here
      {5000, 100, 5, 0x00320000},
      {5994, 100, 5, 0x003BF0A3},
      {6000, 100, 5, 0x003C0000},
      {2997, 200, 5, 0x000EFC29},  // 14.985
      {1500, 100, 5, 0x000F0000},
      {2500, 100, 2, 0x00190000},  // two frames: count x scale / duration
  };
  int k = 0;
  for (const Case& c : cases) {
    Spec spec;
    spec.scale = c.scale;
    spec.frameDuration = c.duration;
    spec.frames = c.frames;
    MyMovie movie;
    ASSERT_TRUE(movie.initWithURL(Make("rate" + std::to_string(k++) + ".mov", spec), true));
    EXPECT_EQ(movie.frameRate(), c.expected) << c.scale << "/" << c.duration;
  }
}

TEST(MyMovie, DpxTimecodeWordsAndTimecodeText) {
  Spec spec;
  spec.frames = 10;
  // The start is a frame count at 25 frames a second: 5025 seconds * 25 + 12 = 125637.
  spec.startFrame = ((1 * 60 + 23) * 60 + 45) * 25 + 12;  // 01:23:45:12
  const std::string path = Make("tc.mov", spec);
  MyMovie movie;
  ASSERT_TRUE(movie.initWithURL(path, true));
  ASSERT_TRUE(movie.hasTimeCodeTrack());
  // Each decimal digit takes four bits, so three frames on the last byte is 0x15 and not 0x0F.
  EXPECT_EQ(movie.dpxTimecodeForFrame(0), 0x01234512u);
  EXPECT_EQ(movie.dpxTimecodeForFrame(3), 0x01234515u);
  // Ten frames end at number 9; past them the word is the undefined marker of a DPX header.
  EXPECT_EQ(movie.dpxTimecodeForFrame(10), 0xFFFFFFFFu);
  EXPECT_EQ(movie.getTimecodeStringAtTime(0), "01:23:45:12");
  // At 100 units a frame, 550 falls within frame 5, and 12 + 5 = 17.
  EXPECT_EQ(movie.getTimecodeStringAtTime(550), "01:23:45:17");
  // At the very end: the timecode just after the last frame.
  EXPECT_EQ(movie.getTimecodeStringAtTime(1000), "01:23:45:22");
  EXPECT_EQ(movie.getTimecodeStringAtTime(1001), "--:--:--:--");
  // Counts and time differences are lengths, so the start of the timecode track is not added: 26
  // frames are one second and one frame.
  EXPECT_EQ(movie.getTimecodeStringForFrameCount(26), "00:00:01:01");
  EXPECT_EQ(movie.getTimecodeStringForTimeDifference(1000), "00:00:00:10");
  EXPECT_EQ(movie.getDurationAsTimecodeString(), "00:00:00:10");
  TimeCodeDef def;
  TimeCodeRecord rec;
  EXPECT_EQ(movie.getTimeCodeAtTime(200, &def, &rec), noErr);
  EXPECT_EQ(def.numFrames, 25);
  // Time 200 is the start of frame 2, and 12 + 2 = 14.
  EXPECT_EQ(rec.frames, 14);

  Spec plain;
  plain.frames = 10;
  MyMovie counted;
  ASSERT_TRUE(counted.initWithURL(Make("notc.mov", plain), true));
  EXPECT_EQ(counted.dpxTimecodeForFrame(0), 0xFFFFFFFFu);
  EXPECT_EQ(counted.getTimeCodeAtTime(0, &def, &rec), paramErr);
  // Without a timecode track the text is counted from the start of the movie, and a leading space
  // sets it apart from a timecode read from a track.
  EXPECT_EQ(counted.getTimecodeStringAtTime(500), " 00:00:00:05");
  EXPECT_EQ(counted.getTimecodeStringForFrameCount(25 * 3600), " 01:00:00:00");
}

TEST(MyMovie, CountedTimecodeWithAndWithoutDropFrame) {
  // Drop-frame counting skips the numbers 00 and 01 at the start of each minute except every
  // tenth. So frame 1800 is 00:01:00;02, and ten minutes take 18000 - 9 * 2 = 17982 frames. The
  // text wraps after 24 hours: 25 * 86400 frames read as zero again.
  struct Case {
    TimeScale scale;
    long frame;
    bool drop;
    const char* text;
  } cases[] = {
      {3000, 1800, true, " 00:01:00;02"},  {3000, 17982, true, " 00:10:00;00"},
      {3000, 1799, true, " 00:00:59;29"},  {3000, 0, true, " 00:00:00;00"},
      {3000, 1800, false, " 00:01:00:00"}, {2500, 90000, false, " 01:00:00:00"},
      {2500, 25 * 86400, false, " 00:00:00:00"}, {2500, 25 * 86400 + 26, false, " 00:00:01:01"},
      {600, 6, false, " 00:00:01:00"},  // a 600 scale counts 6 frames per second
  };
  for (const Case& c : cases) {
    Spec spec;
    spec.scale = c.scale;
    spec.frames = 3;
    MyMovie movie;
    ASSERT_TRUE(movie.initWithURL(Make("count" + std::to_string(c.scale) + ".mov", spec), true));
    EXPECT_EQ(movie.inventTimecodeStringForFrameCount(c.frame, c.drop), c.text) << c.frame;
  }
  MyMovie none;
  EXPECT_EQ(none.inventTimecodeStringForFrameCount(31, false), " 00:00:01:01");  // 30 fps without media
}

TEST(MyMovie, CaptionTrackIsDisabledAndTimecodeTrackAdded) {
  Spec spec;
  spec.frames = 4;
  spec.captions = true;
  MyMovie movie;
  ASSERT_TRUE(movie.initWithURL(Make("cc.mov", spec), true));
  Track cc = GetMovieIndTrackType(movie.QTMovie(), 1, ClosedCaptionMediaType, 0);
  ASSERT_NE(cc, nullptr);
  EXPECT_FALSE(GetTrackEnabled(cc));
  ASSERT_EQ(movie.addDummyTimecodeTrackToMovie(), noErr);
  // The wrapper still answers with what it found at opening, so the new track has to be looked up
  // in the movie itself.
  EXPECT_FALSE(movie.hasTimeCodeTrack());  // left as it was
  Track tc = GetMovieIndTrackType(movie.QTMovie(), 1, TimeCodeMediaType, 0);
  ASSERT_NE(tc, nullptr);
  EXPECT_FALSE(GetTrackEnabled(tc));
  // The video track must refer to the new track, since that reference is what ties the timecode to
  // the picture.
  EXPECT_EQ(GetTrackReference(GetMovieIndTrackType(movie.QTMovie(), 1, VideoMediaType, 0), kTrackReferenceTimeCode, 1),
            tc);
  TimeCodeDef def;
  TimeCodeRecord rec;
  // Starts at -1 so that a 0 below can only have come from the call.
  long frame = -1;
  ASSERT_EQ(TCGetTimeCodeAtTime(GetMediaHandler(GetTrackMedia(tc)), 0, &frame, &def, &rec, nullptr), noErr);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(def.numFrames, 25);
  EXPECT_EQ(def.flags, tc24HourMax);
  // The track covers the whole movie: 4 frames of 100 units.
  EXPECT_EQ(GetTrackDuration(tc), 400);
  long flags = -1;
  TCGetTimeCodeFlags(GetMediaHandler(GetTrackMedia(tc)), &flags);
  EXPECT_EQ(flags, 0);

  Spec noVideo;
  noVideo.video = false;
  noVideo.captions = true;
  MyMovie captionsOnly;
  ASSERT_TRUE(captionsOnly.initWithURL(Make("ccOnly.mov", noVideo), true));
  const long tracks = GetMovieTrackCount(captionsOnly.QTMovie());
  EXPECT_EQ(captionsOnly.addDummyTimecodeTrackToMovie(), -2009);
  // A refused call must leave no half-made track behind.
  EXPECT_EQ(GetMovieTrackCount(captionsOnly.QTMovie()), tracks);
}

TEST(MyMovie, SavesKeepTheOpeningBoxAndNeverReplaceTheirOwnMedia) {
  Spec spec;
  spec.frames = 50;
  spec.startFrame = 0;
  const std::string path = Make("save.mov", spec);
  MyMovie movie;
  ASSERT_TRUE(movie.initWithURL(path, true));
  // A shrunken window and a trim.
  const Rect small{0, 0, kHeight / 2, kWidth / 2};
  SetMovieBox(movie.QTMovie(), &small);
  // Removes the first 10 of 50 frames, which leaves 4000 units, or 40 frames.
  ASSERT_EQ(DeleteMovieSegment(movie.QTMovie(), 0, 1000), noErr);

  const std::string reference = Folder() + "/save-ref.mov";
  const std::string flat = Folder() + "/save-flat.mov";
  EXPECT_EQ(movie.saveToFile(reference, 0), noErr);
  EXPECT_EQ(movie.flattenToFile(flat, VyxFourCC("VxTV")), noErr);
  EXPECT_EQ(movie.updateMovieFile(), noErr);
  Rect box;
  GetMovieBox(movie.QTMovie(), &box);
  EXPECT_EQ(box.right, kWidth / 2);  // the window's box again

  // Taken after updateMovieFile, which rewrites this file; from here on its bytes must stay the
  // same.
  const std::vector<uint8_t> before = ReadFile(path);
  Lines log;
  // The open movie still reads its samples from this file, so writing over it would destroy them.
  // Both ways of saving must refuse with fBsyErr and leave the file alone.
  EXPECT_EQ(movie.saveToFile(path, 0), fBsyErr);
  EXPECT_EQ(movie.flattenToFile(path, 0), fBsyErr);
  EXPECT_EQ(movie.saveToFile(reference, 0), noErr);  // refers to path, not to itself
  EXPECT_EQ(ReadFile(path), before);

  for (const std::string& saved : {path, reference, flat}) {
    Movie m = Open(saved);
    ASSERT_NE(m, nullptr) << saved;
    GetMovieBox(m, &box);
    // The saved movies have the full size from opening, although the box was halved at the time of
    // the save.
    EXPECT_EQ(box.right, kWidth) << saved;
    EXPECT_EQ(box.bottom, kHeight) << saved;
    EXPECT_EQ(GetMovieDuration(m), 4000) << saved;
    DisposeMovie(m);
  }
  const std::string probe = Probe(flat, "-show_entries stream=nb_read_frames -show_entries format=duration", true);
  // 4000 units at a scale of 2500 are 1.6 seconds. The 40 frames show that the trim holds in the
  // flattened file too.
  EXPECT_NEAR(std::stod(ProbeValue(probe, "duration")), 1.6, 1e-6) << probe;
  EXPECT_EQ(ProbeValue(probe, "nb_read_frames"), "40") << probe;

  // A reference movie refuses to replace the file its samples are in.
  MyMovie ref;
  ASSERT_TRUE(ref.initWithURL(reference, true));
  EXPECT_EQ(ref.flattenToFile(path, 0), fBsyErr);
  EXPECT_EQ(ref.saveToFile(path, 0), fBsyErr);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_GT(ref.getMovieResourceSize(), 100u);
  Handle h = NewHandle(0);
  PutMovieIntoHandle(ref.QTMovie(), h);
  // The reported size must match what the toolbox itself writes into a handle for the same movie.
  EXPECT_EQ(ref.getMovieResourceSize(), uint32_t(GetHandleSize(h)));
  DisposeHandle(h);
}

TEST(MyMovie, AMovieThatCannotBeOpenedLeavesAnEmptyWrapper) {
  Lines log;
  MyMovie movie;
  const std::string path = Folder() + "/nothing.mov";
  EXPECT_FALSE(movie.initWithURL(path, true));
  EXPECT_TRUE(log.Has("Error: could not initialize QuickTime movie from " + path + "\n"));
  EXPECT_EQ(movie.QTMovie(), nullptr);
  EXPECT_EQ(movie.getMovieInfo(), paramErr);
  EXPECT_EQ(movie.getVideoInfo(), -1);
  EXPECT_EQ(movie.getMovieResourceSize(), 0u);
  EXPECT_EQ(movie.frameCount(), 0u);
  // Without a movie the wrapper answers with fixed defaults, a frame of 720 x 486 and a gamma of
  // 1.0 in 16.16, so callers get usable numbers instead of zeros.
  EXPECT_EQ(movie.frameSize().width, 720.0f);
  EXPECT_EQ(movie.frameSize().height, 486.0f);
  EXPECT_EQ(movie.gamma(), 0x00010000);
  // The size pointer is null here, so the call must not write through it.
  EXPECT_EQ(movie.pixelDataForFrame(0, nullptr), nullptr);
  EXPECT_EQ(movie.dpxTimecodeForFrame(0), 0xFFFFFFFFu);
  EXPECT_EQ(movie.addDummyTimecodeTrackToMovie(), -2009);
}
