// Movies whose writer died before the close, finished from their journals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sstream>

#include "fileendpoint.h"
#include "filepeer.h"
#include "movpeer.h"
#include "streamsmetadata.h"
#include "vyxtestenv.h"

namespace movrecover {

using filetest::Probe;
using filetest::Shell;
using movtest::AtomRef;
using movtest::Be32;
using movtest::Be64;
using movtest::Find;
using movtest::Format;
using movtest::OpenMov;
using movtest::Pattern;
using movtest::Picture;
using movtest::Rate;
using movtest::Tree;
using movtest::Type;
using movtest::WriteBlock;
using movtest::WriteCaption;
using movtest::WriteImage;

constexpr int kWidth = 96, kHeight = 64;
const VyxTimeBase kRate = Rate(25, 1);
constexpr uint32_t kSamplesPerFrame = 1920;  // 48 kHz at 25 frames a second
constexpr long long kFirstTimecode = 90000;  // 01:00:00:00

size_t FrameBytes(const char* fourcc) {
  return static_cast<size_t>(StreamsFourcc(fourcc).QueryBufferSize(kWidth)) * kHeight;
}

VyxAudioBase FourChannels() { return Format(48000, 3, 4, false, false, true, true); }

long long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// A capture's writer: a movie on disk, named in its file record, with a
// tape name, video, four channels of audio and captions.
struct Recording {
  FileEndpoint io;
  StreamsFileMov mov;
  Picture picture;
  int frames = 0;
  Recording(const std::string& path, const char* fourcc) : io(path, true) {
    StreamsDataFile f;
    f.SetType(2, 1LL);
    StreamsPath p(path.c_str());
    f.SetType(1, p);
    mov.Set(f);
    StreamsDataMedia media;
    media.SetType(6, kRate);
    StreamsMetadata metadata;
    metadata.Set("TAPE7", StreamsMetadataString_Tape);
    media.SetType(11, metadata);
    mov.Set(media);
    mov.Connect(io, 1);
    picture.fourcc = fourcc;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.rate = kRate;
    picture.timecode = kFirstTimecode;
  }
  bool Open() { return mov.Open() == 0; }
  bool WriteFrame() {
    const int f = frames++;
    picture.frame = f;
    const bool ok = WriteImage(mov, picture, Pattern(FrameBytes(picture.fourcc), f)) == 0 &&
                    WriteBlock(mov, FourChannels(), Pattern(kSamplesPerFrame * 12, 100 + f)) == 0 &&
                    WriteCaption(mov, 0x80802094u) == 0;
    ++picture.timecode;
    return ok;
  }
};

// Channels 0 and 1 of the blocks of frames [0, frames), as the first sound
// track holds them.
std::vector<uint8_t> FirstPair(int frames) {
  std::vector<uint8_t> out;
  for (int f = 0; f < frames; ++f) {
    const std::vector<uint8_t> block = Pattern(kSamplesPerFrame * 12, 100 + f);
    for (uint32_t s = 0; s < kSamplesPerFrame; ++s) out.insert(out.end(), block.begin() + s * 12, block.begin() + s * 12 + 6);
  }
  return out;
}

std::vector<std::string> FrameMd5s(const std::string& path) {
  std::istringstream lines(Shell("ffmpeg -v error -i '" + path + "' -map 0:v -c copy -f framemd5 - 2>/dev/null"));
  std::vector<std::string> sums;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(',') + 2));
  return sums;
}

std::string Md5(const std::string& dir, const std::vector<uint8_t>& bytes) {
  filetest::Save(dir + "/md5.bin", bytes);
  return Shell("md5sum '" + dir + "/md5.bin'").substr(0, 32);
}

// What ffmpeg and our own reader find in a finished movie of `frames`
// frames: the frames as written, the first pair's samples, the start
// timecode and the tape's name.
void ExpectMovie(const std::string& dir, const std::string& path, const char* fourcc, uint64_t frames, uint64_t samples,
                 bool captions = true) {
  ASSERT_GT(frames, 0u);
  EXPECT_EQ(Probe(path, "v:0", "stream=codec_tag_string"), fourcc);
  const std::string counted = Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                                    "-of default=nw=1:nk=1 '" + path + "'");
  EXPECT_EQ(counted, std::to_string(frames) + "\n") << path;
  const std::vector<std::string> sums = FrameMd5s(path);
  ASSERT_EQ(sums.size(), frames);
  EXPECT_EQ(sums.front(), Md5(dir, Pattern(FrameBytes(fourcc), 0)));
  EXPECT_EQ(sums.back(), Md5(dir, Pattern(FrameBytes(fourcc), static_cast<int>(frames - 1))));
  EXPECT_EQ(Probe(path, "d:0", "stream_tags=timecode"), "01:00:00:00");
  EXPECT_EQ(Probe(path, "d:0", "stream_tags=reel_name"), "TAPE7");
  if (captions) {
    EXPECT_EQ(Probe(path, "s:0", "stream=codec_name"), "eia_608");
  }
  const std::string raw = dir + "/pair.raw";
  Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a:0 -c copy -f s24le '" + raw + "' 2>/dev/null");
  const std::vector<uint8_t> pair = filetest::Load(raw);
  EXPECT_EQ(pair.size(), samples * 6);
  const std::vector<uint8_t> expected = FirstPair(static_cast<int>(samples / kSamplesPerFrame));
  EXPECT_TRUE(pair == expected) << pair.size() << " bytes of audio";
  // Lumaro's reader opens it and reads the last frame back.
  FileEndpoint in(path, false);
  StreamsFileMov mov;
  ASSERT_EQ(OpenMov(mov, in, false), 0);
  StreamsDataVideoImage image;
  image.SetType(6, static_cast<long long>(frames - 1));
  ASSERT_EQ(mov.Read(image), 0);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(image.QueryInt64(8)));
  EXPECT_TRUE(std::vector<uint8_t>(p, p + image.QueryInt64(10)) == Pattern(FrameBytes(fourcc), static_cast<int>(frames - 1)));
  mov.Close();
}

// A writer killed while it writes: the next recovery keeps every frame the
// journal had been given when it was last written, with its audio.
TEST(StreamsFileMovRecover, AWriterKilledMidMovieIsFinishedFromItsJournal) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("movkill");
  for (const char* fourcc : {"v210", "2vuy"}) {
    SCOPED_TRACE(fourcc);
    const std::string path = dir + "/" + fourcc + ".mov";
    const std::string journal = path + StreamsFileMovJournal::kSuffix;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Frames until the journal has been written three times; the count
      // at the third goes to the parent, a few more frames, then the kill.
      close(pipeFds[0]);
      Recording r(path, fourcc);
      if (!r.Open()) _exit(2);
      int writes = 0;
      long long size = FileSize(journal);
      while (writes < 3) {
        if (!r.WriteFrame()) _exit(3);
        const long long now = FileSize(journal);
        if (now != size) ++writes, size = now;
        usleep(5000);
      }
      const int flushed = r.frames;
      if (write(pipeFds[1], &flushed, sizeof flushed) != sizeof flushed) _exit(4);
      for (int i = 0; i < 5; ++i) r.WriteFrame();
      raise(SIGKILL);
      _exit(5);
    }
    close(pipeFds[1]);
    int flushed = 0;
    const ssize_t got = read(pipeFds[0], &flushed, sizeof flushed);
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof flushed));
    // Unreadable as the kill left it: no movie atom.
    const std::string before = Shell("ffprobe -v error '" + path + "' 2>&1");
    EXPECT_NE(before.find("moov atom not found"), std::string::npos) << before;
    StreamsMovRecovery outcome;
    ASSERT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecovered) << outcome.error;
    EXPECT_EQ(outcome.movie, path);
    EXPECT_EQ(FileSize(journal), -1) << "the journal is removed";
    EXPECT_GE(outcome.frames, static_cast<uint64_t>(flushed));
    // The frame that saw the write may have brought it before its audio.
    EXPECT_GE(outcome.samples, static_cast<uint64_t>((flushed - 1) / 16 * 16) * kSamplesPerFrame);
    EXPECT_NEAR(outcome.seconds, static_cast<double>(outcome.frames) / 25, 0.05);
    ExpectMovie(dir, path, fourcc, outcome.frames, outcome.samples);
  }
}

// A movie cut short on disk, in its last frame or in its movie atom: only
// samples the file holds whole are kept, the bytes behind them give way to
// the movie atom and the media data's size names where it starts. A journal
// whose last record was cut is read up to that record. Audio goes out in
// chunks of 16 frames, captions in chunks of 64 records.
TEST(StreamsFileMovRecover, OnlySamplesTheFileHoldsWholeAreKept) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("movcut");
  const size_t frame = FrameBytes("2vuy");
  struct Case {
    const char* what;
    bool inAtom;        // cut inside the movie atom, else inside frame 36
    int journalCut;     // bytes taken off the journal's end
    uint64_t frames;
  };
  const Case cases[] = {{"cut in the movie atom", true, 0, 40}, {"cut in frame 36", false, 0, 36},
                        {"journal cut short too", false, 3, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/cut.mov", journal = path + StreamsFileMovJournal::kSuffix;
    const std::string kept = dir + "/kept.journal";
    std::vector<uint64_t> offsets;
    {
      Recording r(path, "2vuy");
      ASSERT_TRUE(r.Open());
      for (int f = 0; f < 40; ++f) ASSERT_TRUE(r.WriteFrame());
      // The journal as the close leaves it just before the movie atom.
      std::remove(kept.c_str());
      ASSERT_EQ(link(journal.c_str(), kept.c_str()), 0);
      ASSERT_EQ(r.mov.Close(), 0);
    }
    EXPECT_EQ(FileSize(journal), -1) << "a finished movie keeps no journal";
    const std::vector<uint8_t> whole = filetest::Load(path);
    const uint64_t moov = Be64(whole, 8);
    std::istringstream lines(Shell("ffprobe -v error -select_streams v:0 -show_entries packet=pos -of csv=p=0 '" + path + "'"));
    for (std::string line; std::getline(lines, line);) offsets.push_back(std::stoull(line));
    ASSERT_EQ(offsets.size(), 40u);
    offsets.erase(offsets.begin(), offsets.begin() + 36);
    ASSERT_EQ(rename(kept.c_str(), journal.c_str()), 0);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.inAtom ? moov + 20 : offsets[0] + frame / 2)), 0);
    if (c.journalCut > 0) {
      ASSERT_EQ(truncate(journal.c_str(), FileSize(journal) - c.journalCut), 0);
    }

    StreamsMovRecovery outcome;
    ASSERT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecovered) << outcome.error;
    EXPECT_EQ(outcome.frames, c.frames);
    EXPECT_EQ(outcome.samples, (c.inAtom ? 40u : 32u) * kSamplesPerFrame);
    const std::vector<uint8_t> rebuilt = filetest::Load(path);
    const uint64_t end = Be64(rebuilt, 8);
    EXPECT_EQ(Type(rebuilt, static_cast<size_t>(end + 4)), "moov");
    EXPECT_EQ(end + Be32(rebuilt, static_cast<size_t>(end)), rebuilt.size());
    if (c.inAtom) {
      EXPECT_EQ(end, moov);
      EXPECT_TRUE(rebuilt == whole) << "the movie atom as the close wrote it";
    } else {
      EXPECT_LE(end, offsets[0]);
    }
    ExpectMovie(dir, path, "2vuy", outcome.frames, outcome.samples, c.inAtom);
  }
}

// A journal its writer still holds belongs to a recording that runs: the
// recovery leaves it and its movie alone, and the close finishes the movie
// as always.
TEST(StreamsFileMovRecover, ARunningRecordingIsLeftAlone) {
  const std::string dir = vyxtest::MakeTempFolder("movrunning");
  const std::string path = dir + "/running.mov", journal = path + StreamsFileMovJournal::kSuffix;
  Recording r(path, "2vuy");
  ASSERT_TRUE(r.Open());
  ASSERT_TRUE(r.WriteFrame());
  const long long size = FileSize(path);
  EXPECT_GT(FileSize(journal), 0);
  StreamsMovRecovery outcome;
  EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecordingRunning);
  EXPECT_EQ(FileSize(path), size);
  ASSERT_TRUE(r.WriteFrame());
  ASSERT_EQ(r.mov.Close(), 0);
  EXPECT_EQ(FileSize(journal), -1);
  const std::vector<uint8_t> b = filetest::Load(path);
  std::vector<std::string> top;
  for (const AtomRef& a : Tree(b))
    if (a.path.find('/') == std::string::npos) top.push_back(a.path);
  EXPECT_EQ(top, (std::vector<std::string>{"mdat", "moov"}));
}

// What cannot be rebuilt is said, and nothing is written.
TEST(StreamsFileMovRecover, RefusesWhatItCannotRebuild) {
  const std::string dir = vyxtest::MakeTempFolder("movrefuse");
  const std::string path = dir + "/clip.mov", journal = path + StreamsFileMovJournal::kSuffix;
  struct Case {
    const char* what;
    std::vector<uint8_t> movie, journal;  // an empty movie is none
    const char* error;
  };
  const std::vector<uint8_t> mdat = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> header;
  StreamsMovJournalBegin(header);
  std::vector<uint8_t> started = header;
  const MovJournalStartRecord start{3800000000};
  StreamsMovJournalAppend(started, kMovJournalStart, &start, sizeof start);
  // A frame whose track has no width: no writer gives it, the replay ends.
  std::vector<uint8_t> noWidth = started;
  const MovJournalVideoTrackRecord track{0, 4, 25, 1, 0, 1, 1, StreamsFourcc("2vuy").Query(), 0};
  StreamsMovJournalAppend(noWidth, kMovJournalVideoTrack, &track, sizeof track);
  const MovJournalFrameRecord frame{16, 25, 1, 0, 1, 1, 16, 0};
  StreamsMovJournalAppend(noWidth, kMovJournalFrame, &frame, sizeof frame);
  std::vector<uint8_t> oneFrame = mdat;
  oneFrame.resize(mdat.size() + 16, 0x80);
  const Case cases[] = {
      {"no journal", mdat, {'x', 'y', 'z'}, "the journal is damaged"},
      {"no start record", mdat, header, "the journal is damaged"},
      {"only the start", mdat, started, "no frame and no sound reached the disk"},
      {"a track of no width", oneFrame, noWidth, "no frame and no sound reached the disk"},
      {"no movie", {}, header, "the movie cannot be opened"},
      {"another file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' ', 0, 0, 0, 0}, header,
       "the movie does not start with its media data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path.c_str());
    if (!c.movie.empty()) filetest::Save(path, c.movie);
    filetest::Save(journal, c.journal);
    StreamsMovRecovery outcome;
    EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecoverFailed);
    EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << outcome.error;
    if (!c.movie.empty()) {
      EXPECT_TRUE(filetest::Load(path) == c.movie);
    }
    EXPECT_TRUE(filetest::Load(journal) == c.journal) << "the journal is kept";
  }
}

// The syncs journals ask for while installed, as letters (M movie, J journal,
// F folder) with the file each descriptor was open on. The first call may
// be held until released (a minute at most), and each may be answered with
// a failure.
class SyncWatch {
public:
  struct Call {
    char what;
    std::string file;
    bool journalThere;  // the movie's journal existed at the call
    long long movieSize;
  };

  SyncWatch(const std::string& movie, bool holdFirst, int failWith) : m_movie(movie), m_hold(holdFirst) {
    StreamsFileMovJournal::SetSyncFunction([this, failWith](StreamsFileMovJournal::SyncTarget what, int fd) {
      char link[64];
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      char file[4096] = {};
      const ssize_t n = readlink(link, file, sizeof file - 1);
      std::unique_lock<std::mutex> lock(m_mutex);
      m_calls.push_back({"MJF"[what], n > 0 ? std::string(file, static_cast<size_t>(n)) : std::string(),
                         FileSize(m_movie + StreamsFileMovJournal::kSuffix) >= 0, FileSize(m_movie)});
      m_changed.notify_all();
      if (m_calls.size() == 1) m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return !m_hold; });
      if (failWith == 0) return 0;
      errno = failWith;
      return -1;
    });
  }
  ~SyncWatch() {
    Release();
    StreamsFileMovJournal::SetSyncFunction(nullptr);
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hold = false;
    m_changed.notify_all();
  }
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  std::string Letters() {
    std::string out;
    for (const Call& c : Calls()) out += c.what;
    return out;
  }
  // Until done() holds, a frame every 5 ms when a recording is given;
  // false when it has not held within a minute.
  template <class Done>
  bool WaitFor(Done done, Recording* r) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < limit) {
      if (done()) return true;
      if (r != nullptr && !r->WriteFrame()) return false;
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait_for(lock, std::chrono::milliseconds(5));
    }
    return done();
  }

private:
  const std::string m_movie;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Call> m_calls;
  bool m_hold;
};

size_t Count(const std::string& s, char c) { return static_cast<size_t>(std::count(s.begin(), s.end(), c)); }

// Each journal write is followed by a sync of the movie and then of the
// journal, the folder once after the first; the close syncs the movie as it
// finished it before the journal goes.
TEST(StreamsFileMovSync, EachJournalWriteSyncsTheMovieThenTheJournal) {
  const std::string dir = vyxtest::MakeTempFolder("movsync");
  const std::string path = dir + "/sync.mov", journal = path + StreamsFileMovJournal::kSuffix;
  SyncWatch watch(path, false, 0);
  {
    Recording r(path, "2vuy");
    ASSERT_TRUE(r.Open());
    ASSERT_TRUE(watch.WaitFor([&] { return Count(watch.Letters(), 'J') >= 3; }, &r));
    ASSERT_EQ(r.mov.Close(), 0);
  }
  const std::vector<SyncWatch::Call> calls = watch.Calls();
  const std::string letters = watch.Letters();
  std::string expected = "MJF";
  while (expected.size() + 1 < letters.size()) expected += "MJ";
  EXPECT_EQ(letters, expected + "M");
  for (const SyncWatch::Call& c : calls) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.file, c.what == 'M' ? path : c.what == 'J' ? journal : dir);
  }
  EXPECT_TRUE(calls.back().journalThere) << "the journal went before the finished movie was synced";
  EXPECT_EQ(calls.back().movieSize, FileSize(path)) << "synced before the movie atom was written";
  EXPECT_EQ(FileSize(journal), -1);
}

// A sync that hangs holds up neither the frames nor the journal's writes;
// the writes asked for meanwhile give one more round once it returns.
TEST(StreamsFileMovSync, TheWriterGoesOnWhileASyncHangs) {
  const std::string dir = vyxtest::MakeTempFolder("movsynchang");
  const std::string path = dir + "/hang.mov", journal = path + StreamsFileMovJournal::kSuffix;
  SyncWatch watch(path, true, 0);
  {
    Recording r(path, "2vuy");
    ASSERT_TRUE(r.Open());
    ASSERT_TRUE(watch.WaitFor([&] { return watch.Letters() == "M"; }, nullptr));
    const int framesBefore = r.frames;
    long long size = FileSize(journal);
    int writes = 0;
    ASSERT_TRUE(watch.WaitFor(
        [&] {
          const long long now = FileSize(journal);
          if (now != size) ++writes, size = now;
          return writes >= 2;
        },
        &r));
    EXPECT_GT(r.frames, framesBefore);
    EXPECT_EQ(watch.Letters(), "M") << "a second sync ran beside the one held";
    watch.Release();
    ASSERT_TRUE(watch.WaitFor([&] { return watch.Letters().size() >= 5; }, nullptr)) << watch.Letters();
    EXPECT_EQ(watch.Letters(), "MJFMJ");
    ASSERT_EQ(r.mov.Close(), 0);
  }
  // The close's own journal write may get its round before the close's
  // sync of the movie.
  const std::string letters = watch.Letters();
  EXPECT_TRUE(letters == "MJFMJM" || letters == "MJFMJMJM") << letters;
  EXPECT_EQ(FileSize(journal), -1);
}

// A movie that cannot be synced is said once; its journal is not synced
// after it and stays beside the movie at the close.
TEST(StreamsFileMovSync, AFailedSyncIsSaidOnceAndKeepsTheJournal) {
  const std::string dir = vyxtest::MakeTempFolder("movsyncfail");
  const std::string path = dir + "/fail.mov", journal = path + StreamsFileMovJournal::kSuffix;
  SyncWatch watch(path, false, EIO);
  testing::internal::CaptureStderr();
  {
    Recording r(path, "2vuy");
    ASSERT_TRUE(r.Open());
    ASSERT_TRUE(watch.WaitFor([&] { return Count(watch.Letters(), 'M') >= 3; }, &r));
    EXPECT_EQ(r.mov.Close(), 0);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(watch.Letters(), std::string(watch.Letters().size(), 'M'));
  const std::string line = path + ": the recording could not be synced to disk: " + std::strerror(EIO) + "\n";
  EXPECT_EQ(said, line);
  EXPECT_GT(FileSize(journal), 0);
  StreamsMovRecovery outcome;
  EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecovered) << outcome.error;
}

}  // namespace movrecover
