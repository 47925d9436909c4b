// A batch run again, on movies the movie writer makes: what becomes of the
// file under a row's name before its event is captured.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lmrbatchrerun.h"
#include "lmrmodulesettings.h"
#include "lmrtestenv.h"
#include "lmrutils.h"
#include "streamsclip.h"
#include "streamsdatamedia.h"
#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"
#include "streamsmetadata.h"
#include "vyxaudiobase.h"
#include "vyxtestenv.h"
#include "vyxtimecode.h"

namespace {

using LmrBatchRerun::Action;

// A movie as a capture leaves it: its pictures (none for a movie of the
// sound alone), its sound, the time code of its first frame and its reel.
struct Movie {
  VyxTimeBase rate{30000, 1001};
  bool drop = false;
  const char* start = "00:02:00:00";  // in the movie's own count
  const char* tape = "TAPE1";
  int frames = 30;
  double seconds = 0;  // of 48 kHz sound

  Movie& Rate(const VyxTimeBase& r) { return rate = r, *this; }
  Movie& Start(const char* s) { return start = s, drop = std::strchr(s, ';') != nullptr, *this; }
  Movie& Tape(const char* t) { return tape = t, *this; }
  Movie& Frames(int n) { return frames = n, *this; }
  Movie& Sound(double s) { return seconds = s, *this; }
};

void Write(const QString& path, const Movie& m) {
  LMR::registerStreamsModules();
  StreamsClip clip;
  StreamsDataFile file;
  StreamsPath target(path.toUtf8().constData());
  file.SetType(1, target);
  file.SetType(2, 1LL);
  ASSERT_EQ(clip.Set(file), 0u);
  LMR::setPreferredToolkitsOnClip(&clip);
  const int width = 64, height = 48;
  StreamsDataMedia media;
  media.SetType(2, (long long)(m.frames > 0 ? StreamsFourcc("2vuy").Query() : LMR::kNoVideoFcc));
  media.SetType(13, (long long)width);
  media.SetType(14, (long long)height);
  media.SetType(6, m.rate);
  VyxAudioBase audio(48000, 2, 1, false, false, true);
  if (m.seconds > 0) {
    media.SetType(4, (long long)StreamsFourcc("sowt").Query());
    media.SetType(7, audio);
  }
  StreamsMetadata names;
  if (*m.tape) names.Set(m.tape, StreamsMetadataString_Tape);
  media.SetType(11, names);
  clip.Set(media);
  StreamsDataClip streams;
  clip.Query(streams);
  streams.SetType(2, m.frames > 0 ? 1LL : 0LL);
  streams.SetType(3, m.seconds > 0 ? 1LL : 0LL);
  clip.Set(streams);
  ASSERT_EQ(clip.Open(), 0u);
  const VyxTimeCode start(m.start, m.rate, m.drop, false);  // in the movie's own count
  const std::vector<uint8_t> picture(size_t(width * height * 2), 0x80);
  for (int f = 0; f < std::max(m.frames, 1); ++f) {
    StreamsDataVideoImage image;
    image.SetType(1, (long long)width);
    image.SetType(2, (long long)height);
    image.SetType(4, (long long)StreamsFourcc("2vuy").Query());
    image.SetType(6, (long long)f);
    image.SetType(9, m.rate);
    image.SetType(12, (long long)start.QueryFrame() + f);
    image.SetType(20, m.drop ? 1LL : 0LL);
    if (m.frames > 0) {
      image.SetType(10, (long long)picture.size());
      std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(image.QueryInt64(8))), picture.data(), picture.size());
    }
    ASSERT_EQ(clip.Write(image), 0u);
  }
  const long long samples = (long long)(m.seconds * 48000 + 0.5);
  for (long long done = 0; done < samples; done += 4800) {
    const long long n = std::min<long long>(4800, samples - done);
    StreamsDataBlip blip;
    blip.SetType(4, audio);
    blip.SetType(2, n * 2);
    std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(blip.QueryInt64(1))), 0, size_t(n * 2));
    ASSERT_EQ(clip.Write(blip), 0u);
  }
  ASSERT_EQ(clip.Close(), 0u);
}

// The time-code track's entry, as ffprobe reads it.
std::string Probe(const QString& path, const char* entry) {
  return lmrtest::Run("ffprobe -v error -select_streams d:0 -show_entries " + std::string(entry) +
                      " -of default=nw=1:nk=1 '" + path.toStdString() + "'");
}

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// A row's event: 30 pictures of TAPE1 from 00:02:00:00 on a 29.97 deck.
LmrBatchRerun::Event Event(const char* in = "00:02:00:00", const VyxTimeBase& deck = VyxTimeBase(30000, 1001)) {
  LmrBatchRerun::Event e;
  e.tape = QStringLiteral("TAPE1");
  e.inFrame = VyxTimeCode(in, deck).QueryFrame();
  e.deckBase = deck;
  e.stampBase = deck;
  e.frames = 30;
  e.seconds = 30 / deck.GetFramesPerSecondDouble();
  return e;
}

// A movie under the row's name, the row's event and what the row is told.
struct Case {
  const char* what;
  Movie movie;
  LmrBatchRerun::Event event;
  const char* told;
};

class BatchRerun : public ::testing::Test {
protected:
  void SetUp() override {
    dir = QString::fromStdString(vyxtest::MakeTempFolder("batchrerun"));
    path = dir + "/ev.mov";
  }
  // An empty folder for the next case.
  void Fresh() const {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
  }
  QStringList Files() const { return QDir(dir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot); }
  QString dir, path;
};

// The movie of the event, whole: kept and its row skipped; as long as the
// event asks for it counts its own pictures, also two a tape frame at 59.94
// with a time code that counts 60; a row that names no tape, or whose
// movies carry the input's time code, is not judged by what it cannot say.
TEST_F(BatchRerun, AWholeMovieOfTheEventIsKept) {
  const struct {
    const char* what;
    Movie movie;
    LmrBatchRerun::Event event;
  } cases[] = {
      {"its event", Movie(), Event()},
      {"more than the event", Movie().Frames(31), Event()},
      {"59.94p on a 30-frame deck",
       Movie().Rate(VyxTimeBase(60000, 1001)).Start("01:00:09:58").Tape("TAPE2").Frames(60),
       [] {
         LmrBatchRerun::Event e = Event("01:00:09:29");
         e.tape = QStringLiteral("TAPE2");
         e.frames = 60;
         return e;
       }()},
      {"a drop-frame deck across a minute",
       Movie().Start("01:00:59;28"),
       [] {
         LmrBatchRerun::Event e;
         e.tape = QStringLiteral("TAPE1");
         e.inFrame = VyxTimeCode("01:00:59;28", VyxTimeBase(30000, 1001)).QueryFrame();
         e.deckBase = VyxTimeBase(30000, 1001);
         e.frames = 30;
         return e;
       }()},
      {"a row without a tape", Movie(), [] {
         LmrBatchRerun::Event e = Event();
         e.tape.clear();
         return e;
       }()},
      {"the input's time code", Movie().Start("10:11:12:13"), [] {
         LmrBatchRerun::Event e = Event();
         e.tapeTime = false;
         return e;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(path);
    Write(path, c.movie);
    const QByteArray before = Bytes(path);
    const LmrBatchRerun::Outcome outcome = LmrBatchRerun::prepare(path, c.event);
    EXPECT_EQ(outcome.action, Action::Skip);
    EXPECT_EQ(outcome.text.toStdString(), "Skipped: \"ev.mov\" is already there");
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(Files(), QStringList{"ev.mov"});
  }
}

// A short movie of the event (a quit, a crash, a "Dropped" run) is set
// aside as it was and the event captured again; one of the sound alone is
// measured by its sound.
TEST_F(BatchRerun, AShortMovieOfTheEventIsSetAside) {
  LmrBatchRerun::Event sound = Event();
  sound.video = false;
  sound.seconds = 10.0;
  const Case cases[] = {
      {"pictures", Movie().Frames(10), Event(),
       "the short movie that was there (10 of 30 frames) is kept as \"ev incomplete.mov\""},
      {"one picture short", Movie().Frames(29), Event(),
       "the short movie that was there (29 of 30 frames) is kept as \"ev incomplete.mov\""},
      {"sound alone", Movie().Frames(0).Sound(6.2), sound,
       "the short movie that was there (6.2 of 10.0 seconds) is kept as \"ev incomplete.mov\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Write(path, c.movie);
    const QByteArray before = Bytes(path);
    const LmrBatchRerun::Outcome outcome = LmrBatchRerun::prepare(path, c.event);
    EXPECT_EQ(outcome.action, Action::Capture);
    EXPECT_EQ(outcome.text.toStdString(), c.told);
    EXPECT_EQ(outcome.setAside, dir + "/ev incomplete.mov");
    EXPECT_EQ(Files(), QStringList{"ev incomplete.mov"});
    EXPECT_EQ(Bytes(dir + "/ev incomplete.mov"), before) << "set aside as it was";
  }
  // The whole sound of the event is kept.
  Fresh();
  Write(path, Movie().Frames(0).Sound(10.0));
  EXPECT_EQ(LmrBatchRerun::prepare(path, sound).action, Action::Skip);
}

// Another list's movie under the same name (rows named by their index): a
// movie of another tape or another time is never touched, short or whole,
// and its row says whose it is.
TEST_F(BatchRerun, AnotherEventsMovieIsRefusedAndKept) {
  LmrBatchRerun::Event tape9 = Event("01:00:40:00");
  tape9.tape = QStringLiteral("TAPE9");
  tape9.frames = 60;
  const Case cases[] = {
      {"another tape and time, at 59.94",
       Movie().Rate(VyxTimeBase(60000, 1001)).Start("01:00:09:58").Tape("TAPE2").Frames(20), tape9,
       "Not captured: \"ev.mov\" holds another event (TAPE2 01:00:09:58)"},
      {"the same time on another tape", Movie().Tape("TAPE2"), Event(),
       "Not captured: \"ev.mov\" holds another event (TAPE2 00:02:00:00)"},
      {"the same tape at another time, short", Movie().Start("00:02:00:01").Frames(5), Event(),
       "Not captured: \"ev.mov\" holds another event (TAPE1 00:02:00:01)"},
      {"no reel", Movie().Start("00:05:00:00").Tape(""), Event(),
       "Not captured: \"ev.mov\" holds another event (00:05:00:00)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Write(path, c.movie);
    // What the movie holds, as ffprobe reads it.
    EXPECT_EQ(Probe(path, "stream_tags=timecode"), std::string(c.movie.start) + "\n");
    EXPECT_EQ(Probe(path, "stream_tags=reel_name"), *c.movie.tape ? std::string(c.movie.tape) + "\n" : "Untitled\n");
    const QByteArray before = Bytes(path);
    const LmrBatchRerun::Outcome outcome = LmrBatchRerun::prepare(path, c.event);
    EXPECT_EQ(outcome.action, Action::Refuse);
    EXPECT_EQ(outcome.text.toStdString(), c.told);
    EXPECT_EQ(Files(), QStringList{"ev.mov"}) << "nothing set aside";
    EXPECT_EQ(Bytes(path), before);
  }
}

// A file under the row's name that is no movie is never opened as one nor
// written over: the user's text, a movie with no track, a pipe (never
// blocked on), a link (never followed, even to a whole movie), a folder.
TEST_F(BatchRerun, AFileThatIsNoMovieIsRefusedAndKept) {
  const struct {
    const char* what;
    std::function<void(const QString&)> make;
  } cases[] = {
      {"link to a whole movie", [this](const QString& p) {
         Write(dir + "/real.mov", Movie());
         ASSERT_EQ(symlink((dir + "/real.mov").toUtf8().constData(), p.toUtf8().constData()), 0);
       }},
      {"text", [](const QString& p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("the user's finished clip");
       }},
      {"no track", [](const QString& p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(QByteArray("\0\0\0\1mdat\0\0\0\0\0\0\0\x10", 16));
       }},
      {"pipe", [](const QString& p) { ASSERT_EQ(mkfifo(p.toUtf8().constData(), 0600), 0); }},
      {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    c.make(path);
    const QFileInfo before(path);
    const QByteArray bytes = before.isFile() && !before.isSymLink() ? Bytes(path) : QByteArray();
    const LmrBatchRerun::Outcome outcome = LmrBatchRerun::prepare(path, Event());
    EXPECT_EQ(outcome.action, Action::Refuse);
    EXPECT_EQ(outcome.text.toStdString(), "Not captured: \"ev.mov\" is there and is no movie");
    const QFileInfo after(path);
    EXPECT_TRUE(after.exists() || after.isSymLink());
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    if (!bytes.isEmpty()) {
      EXPECT_EQ(Bytes(path), bytes);
    }
    EXPECT_FALSE(QFileInfo::exists(dir + "/ev incomplete.mov"));
  }
}

// Nothing under the name: the row is captured, nothing is said.
TEST_F(BatchRerun, NothingThereIsCaptured) {
  const LmrBatchRerun::Outcome outcome = LmrBatchRerun::prepare(path, Event());
  EXPECT_EQ(outcome.action, Action::Capture);
  EXPECT_TRUE(outcome.text.isEmpty());
}

}  // namespace
