// Movies whose writer died before the close, finished from their journals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sstream>

#include "fileendpoint.h"
#include "filepeer.h"
#include "movpeer.h"
#include "streamsio.h"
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

// The system's file endpoint, as a capture writes through it (direct I/O
// where the file system takes it).
std::unique_ptr<StreamsLib> SystemFile(const std::string& path) {
  auto io = std::make_unique<StreamsIoFile>();
  StreamsDataFile file;
  StreamsPath p(path.c_str());
  file.SetType(1, p);
  file.SetType(2, 1LL);
  io->Set(file);
  if (io->Open() != 0) return nullptr;
  return io;
}

// A capture's writer: a movie on disk, named in its file record, with a
// tape name, video, four channels of audio and captions. Frames carry the
// pattern of their number plus seed.
struct Recording {
  std::unique_ptr<StreamsLib> io;
  StreamsFileMov mov;
  Picture picture;
  int frames = 0;
  int seed = 0;
  Recording(const std::string& path, const char* fourcc, bool system = false)
      : io(system ? SystemFile(path) : std::make_unique<FileEndpoint>(path, true)) {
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
    if (io != nullptr) mov.Connect(*io, 1);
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
    const bool ok = WriteImage(mov, picture, Pattern(FrameBytes(picture.fourcc), f + seed)) == 0 &&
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

// The picture lasts its frames and every sound track its samples, as
// ffprobe finds them.
void ExpectLengths(const std::string& path, uint64_t frames, uint64_t samples) {
  std::istringstream lines(
      Shell("ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 '" + path + "'"));
  double video = -1;
  std::vector<double> sound;
  for (std::string line; std::getline(lines, line);) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const std::string kind = line.substr(0, comma);
    const double seconds = std::atof(line.c_str() + comma + 1);
    if (kind == "video") video = seconds;
    if (kind == "audio") sound.push_back(seconds);
  }
  ASSERT_FALSE(sound.empty()) << path << ": no sound track";
  EXPECT_NEAR(video, static_cast<double>(frames) / 25, 0.002) << path << ": the picture";
  for (double s : sound) EXPECT_NEAR(s, static_cast<double>(samples) / 48000, 0.002) << path << ": a sound track";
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
  ExpectLengths(path, frames, samples);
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
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (writes < 3) {
        if (std::chrono::steady_clock::now() > deadline) _exit(6);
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
// the movie atom and the media data's size names where it starts; every
// whole frame is kept, and the sound ends with its last whole chunk. A
// journal whose last record was cut is read up to that record. Captions go
// out in chunks of 64 records.
TEST(StreamsFileMovRecover, OnlySamplesTheFileHoldsWholeAreKept) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("movcut");
  const size_t frame = FrameBytes("2vuy");
  enum Cut {
    kInAtom,      // inside the movie atom
    kInFrame,     // in the middle of frame 36
    kLastByte,    // frame 36 one byte short of its end
    kNone,        // not cut: the media data's size set, a child of the movie atom damaged
  };
  struct Case {
    const char* what;
    Cut cut;
    int journalCut;     // bytes taken off the journal's end
    bool damagedLast;   // a frame record added, its body damaged behind a whole header
    uint64_t frames, soundFrames;
  };
  // The journal's write after the second frame takes the first two frames'
  // sound, chunks of 16 follow: cut in frame 36 (counted from 0), frames 0
  // to 35 are whole and the sound's last whole chunk ends with frame 33.
  const Case cases[] = {{"cut in the movie atom", kInAtom, 0, false, 40, 40},
                        {"cut in frame 36", kInFrame, 0, false, 36, 34},
                        {"frame 36 one byte short", kLastByte, 0, false, 36, 34},
                        {"journal cut short too", kInFrame, 3, false, 36, 34},
                        {"the last record's body damaged", kInAtom, 0, true, 40, 40},
                        {"a movie atom of the right size with damaged children", kNone, 0, false, 40, 40}};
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
    const uint64_t cuts[] = {moov + 20, offsets[0] + frame / 2, offsets[0] + frame - 1, whole.size()};
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(cuts[c.cut])), 0);
    if (c.cut == kNone) {
      // The movie atom's first child claims more than the atom holds.
      std::vector<uint8_t> damaged = whole;
      damaged[static_cast<size_t>(moov) + 8] = 0x7F;
      ASSERT_TRUE(filetest::Save(path, damaged));
    }
    if (c.journalCut > 0) {
      ASSERT_EQ(truncate(journal.c_str(), FileSize(journal) - c.journalCut), 0);
    }
    if (c.damagedLast) {
      // Frame 0's record once more, naming the start of the movie atom's
      // bytes, one byte of its body changed after its check was made.
      std::vector<uint8_t> log = filetest::Load(journal);
      std::vector<MovJournalEntry> records;
      ASSERT_TRUE(StreamsMovJournalRecords(log, records));
      const auto first = std::find_if(records.begin(), records.end(),
                                      [](const MovJournalEntry& e) { return e.kind == kMovJournalFrame; });
      ASSERT_NE(first, records.end());
      MovJournalFrameRecord again;
      std::memcpy(&again, first->body, sizeof again);
      StreamsMovJournalAppend(log, kMovJournalFrame, &again, sizeof again);
      log[log.size() - sizeof again] ^= 0x01;  // the low byte of its offset
      ASSERT_TRUE(filetest::Save(journal, log));
    }

    StreamsMovRecovery outcome;
    ASSERT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecovered) << outcome.error;
    EXPECT_EQ(outcome.frames, c.frames);
    EXPECT_EQ(outcome.samples, c.soundFrames * kSamplesPerFrame);
    const std::vector<uint8_t> rebuilt = filetest::Load(path);
    const uint64_t end = Be64(rebuilt, 8);
    EXPECT_EQ(Type(rebuilt, static_cast<size_t>(end + 4)), "moov");
    EXPECT_EQ(end + Be32(rebuilt, static_cast<size_t>(end)), rebuilt.size());
    const bool atom = c.cut == kInAtom || c.cut == kNone;
    if (atom) {
      EXPECT_EQ(end, moov);
      EXPECT_TRUE(rebuilt == whole) << "the movie atom as the close wrote it";
    } else {
      EXPECT_LE(end, offsets[0]);
    }
    ExpectMovie(dir, path, "2vuy", outcome.frames, outcome.samples, atom);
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

// What cannot be rebuilt is said, and nothing is written. A movie of its
// header alone goes with its journal. Links and FIFOs are neither followed
// nor opened for waiting: only regular files are rebuilt.
TEST(StreamsFileMovRecover, RefusesWhatItCannotRebuild) {
  const std::string dir = vyxtest::MakeTempFolder("movrefuse");
  const std::string path = dir + "/clip.mov", journal = path + StreamsFileMovJournal::kSuffix;
  const std::string outside = vyxtest::MakeTempFolder("movrefuse-outside") + "/precious.mov";
  enum Make { kFile, kNone, kLink, kFifo };
  struct Case {
    const char* what;
    Make movieIs;
    std::vector<uint8_t> movie, journal;
    Make journalIs;
    StreamsFileMov::RecoverResult result;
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
  using M = StreamsFileMov;
  const Case cases[] = {
      {"no journal", kFile, mdat, {'x', 'y', 'z'}, kFile, M::kRecoverFailed, "the journal is damaged"},
      {"no start record", kFile, mdat, header, kFile, M::kRecoverFailed, "the journal is damaged"},
      {"a track of no width", kFile, oneFrame, noWidth, kFile, M::kRecoverFailed,
       "the journal names no frame and no sound that the movie holds whole; the movie (32 bytes) was left as it is"},
      {"no movie", kNone, {}, started, kFile, M::kRecoverFailed, "the movie cannot be opened"},
      {"another file", kFile, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' ', 0, 0, 0, 0}, started, kFile,
       M::kRecoverFailed, "the movie does not start with its media data"},
      {"a movie that is a link", kLink, oneFrame, started, kFile, M::kRecoverFailed, "the movie is a link"},
      {"a movie that is a FIFO", kFifo, {}, started, kFile, M::kRecoverFailed, "the movie is not a regular file"},
      {"a journal that is a link", kFile, oneFrame, started, kLink, M::kRecoverFailed, "the journal is a link"},
      {"a journal that is a FIFO", kFile, oneFrame, {}, kFifo, M::kRecoverFailed, "the journal is not a regular file"},
      // Killed before a frame reached the disk: nothing is lost with them.
      {"only the header", kFile, mdat, started, kFile, M::kMovieEmpty, ""},
      {"an empty movie", kFile, {}, started, kFile, M::kMovieEmpty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path.c_str());
    std::remove(journal.c_str());
    std::remove(outside.c_str());
    // What a link leads to is a file of its own outside the folder.
    auto make = [&](Make how, const std::string& at, const std::vector<uint8_t>& bytes) {
      if (how == kFile) filetest::Save(at, bytes);
      if (how == kFifo) {
        ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
      }
      if (how == kLink) {
        filetest::Save(outside, bytes);
        ASSERT_EQ(symlink(outside.c_str(), at.c_str()), 0);
      }
    };
    make(c.movieIs, path, c.movie);
    make(c.journalIs, journal, c.journal);
    StreamsMovRecovery outcome;
    EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), c.result);
    EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << outcome.error;
    if (c.result == M::kMovieEmpty) {
      EXPECT_EQ(FileSize(path), -1) << "the movie goes";
      EXPECT_EQ(FileSize(journal), -1) << "the journal goes";
      continue;
    }
    if (c.movieIs == kFile) {
      EXPECT_TRUE(filetest::Load(path) == c.movie);
    }
    if (c.journalIs == kFile) {
      EXPECT_TRUE(filetest::Load(journal) == c.journal) << "the journal is kept";
    }
    if (c.movieIs == kLink || c.journalIs == kLink) {
      EXPECT_TRUE(filetest::Load(outside) == (c.movieIs == kLink ? c.movie : c.journal)) << "the file linked to";
    }
  }
}

// A journal beside a finished movie never changes it: a copy of the take's
// own journal (as a backup made during the recording leaves), another take's
// journal, a damaged one. Beside an unfinished movie, a journal the movie was
// not written with is refused; one written before journals named their
// first sample is still used.
TEST(StreamsFileMovRecover, AFinishedOrAnotherMovieIsLeftAsItIs) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("movfinished");
  // Two takes, each with a copy of its journal as it was just before the
  // close wrote the movie atom.
  auto take = [&](const std::string& name, int frames, int seed) {
    const std::string path = dir + "/" + name + ".mov";
    Recording r(path, "2vuy");
    r.seed = seed;
    EXPECT_TRUE(r.Open());
    for (int f = 0; f < frames; ++f) EXPECT_TRUE(r.WriteFrame());
    EXPECT_EQ(link((path + StreamsFileMovJournal::kSuffix).c_str(), (path + ".copy").c_str()), 0);
    EXPECT_EQ(r.mov.Close(), 0);
    return path;
  };
  const std::string a = take("a", 40, 0), b = take("b", 30, 50);
  const std::vector<uint8_t> finished = filetest::Load(a), ownJournal = filetest::Load(a + ".copy");
  const std::vector<uint8_t> otherJournal = filetest::Load(b + ".copy");
  // The movie as a kill would have left it: no movie atom, no media data size.
  std::vector<uint8_t> unfinished(finished.begin(), finished.begin() + static_cast<long>(Be64(finished, 8)));
  std::fill(unfinished.begin() + 8, unfinished.begin() + 16, 0);
  std::vector<uint8_t> flipped = ownJournal;
  for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 64; ++i) flipped[i] ^= 0xFF;
  const std::vector<uint8_t> half(ownJournal.begin(), ownJournal.begin() + static_cast<long>(ownJournal.size() / 2));
  std::vector<MovJournalEntry> records;
  ASSERT_TRUE(StreamsMovJournalRecords(ownJournal, records));
  std::vector<uint8_t> old;
  StreamsMovJournalBegin(old);
  for (const MovJournalEntry& e : records)
    if (e.kind != kMovJournalFirstSample && e.kind != kMovJournalMovie) StreamsMovJournalAppend(old, e.kind, e.body, e.size);

  using M = StreamsFileMov;
  struct Case {
    const char* what;
    const std::vector<uint8_t>& movie;
    const std::vector<uint8_t>& journal;
    M::RecoverResult result;
    const char* error;
  };
  const Case cases[] = {
      {"its own journal's copy", finished, ownJournal, M::kMovieFinished,
       "the recording log beside it is not the one its recording ended with"},
      {"another take's journal", finished, otherJournal, M::kMovieFinished, ""},
      {"a journal with 64 bytes flipped", finished, flipped, M::kMovieFinished, ""},
      {"a journal cut in half", finished, half, M::kMovieFinished, ""},
      {"an old journal, naming no movie file", finished, old, M::kMovieFinished,
       "the recording log beside it is not the one its recording ended with"},
      {"another take's journal, unfinished", unfinished, otherJournal, M::kRecoverFailed,
       "the recording log belongs to another movie file"},
      {"an old journal, unfinished", unfinished, old, M::kRecovered, ""},
  };
  const std::string path = dir + "/clip.mov", journal = path + StreamsFileMovJournal::kSuffix;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    filetest::Save(path, c.movie);
    filetest::Save(journal, c.journal);
    StreamsMovRecovery outcome;
    EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), c.result) << outcome.error;
    EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << outcome.error;
    if (c.result == M::kRecovered) {
      EXPECT_EQ(outcome.frames, 40u);
      EXPECT_EQ(FileSize(journal), -1);
      ExpectMovie(dir, path, "2vuy", 40, 40 * kSamplesPerFrame);
      continue;
    }
    EXPECT_TRUE(filetest::Load(path) == c.movie) << "the movie byte for byte as it was";
    EXPECT_TRUE(filetest::Load(journal) == c.journal) << "the journal is the caller's to set aside";
  }
}

// A finished movie with anything after or between its atoms (padding to
// whole blocks, bytes appended, a free atom before the movie atom, an old
// movie atom made free and a new one after it) is finished: a stale copy
// of its own journal, taken during the recording, never cuts it. The
// journal goes and the take is the caller's to keep.
TEST(StreamsFileMovRecover, AFinishedMovieWithAnyTailIsNeverCut) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("movtails");
  const std::string path = dir + "/take.mov", journal = path + StreamsFileMovJournal::kSuffix;
  std::vector<uint8_t> stale;
  {
    Recording r(path, "2vuy");
    ASSERT_TRUE(r.Open());
    for (int f = 0; f < 40; ++f) {
      ASSERT_TRUE(r.WriteFrame());
      if (f == 8) stale = filetest::Load(journal);
    }
    ASSERT_EQ(r.mov.Close(), 0);
  }
  const std::vector<uint8_t> finished = filetest::Load(path);
  const size_t moovAt = static_cast<size_t>(Be64(finished, 8));
  const std::vector<uint8_t> mdat(finished.begin(), finished.begin() + static_cast<long>(moovAt));
  const std::vector<uint8_t> moov(finished.begin() + static_cast<long>(moovAt), finished.end());
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<uint8_t> free72(72, 0);
  free72[3] = 72;
  std::memcpy(&free72[4], "free", 4);
  std::vector<uint8_t> freed = finished;
  std::memcpy(&freed[moovAt + 4], "free", 4);
  struct Case {
    const char* what;
    std::vector<uint8_t> movie;
  } cases[] = {
      {"nothing after it", finished},
      {"zeros to a multiple of 4 KiB", join(finished, std::vector<uint8_t>((4096 - finished.size() % 4096) % 4096, 0))},
      {"28 bytes appended", join(finished, std::vector<uint8_t>(28, 'x'))},
      {"a free atom before the movie atom", join(join(mdat, free72), moov)},
      {"the old movie atom made free, a new one after it", join(freed, moov)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(filetest::Save(path, c.movie));  // the take's own file, written over in place
    ASSERT_TRUE(filetest::Save(journal, stale));
    const std::string md5 = Md5(dir, c.movie);
    StreamsMovRecovery outcome;
    EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kMovieTaken) << outcome.error;
    EXPECT_EQ(Shell("md5sum '" + path + "'").substr(0, 32), md5) << "the movie byte for byte as it was";
    EXPECT_EQ(FileSize(journal), -1) << "the stale journal of its own goes";
    EXPECT_EQ(Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                    "-of default=nw=1:nk=1 '" + path + "'"),
              "40\n");
    EXPECT_EQ(Shell("ffmpeg -v error -i '" + path + "' -f null - 2>&1"), "");
  }
}

// The journal with its movie record changed as given.
std::vector<uint8_t> WithMovie(const std::vector<uint8_t>& journal, const std::function<void(MovJournalMovieRecord&)>& change) {
  std::vector<MovJournalEntry> records;
  EXPECT_TRUE(StreamsMovJournalRecords(journal, records));
  std::vector<uint8_t> out;
  StreamsMovJournalBegin(out);
  for (const MovJournalEntry& e : records) {
    if (e.kind != kMovJournalMovie) {
      StreamsMovJournalAppend(out, e.kind, e.body, e.size);
      continue;
    }
    EXPECT_EQ(e.size, sizeof(MovJournalMovieRecord));
    MovJournalMovieRecord movie{};
    std::memcpy(&movie, e.body, std::min(e.size, sizeof movie));
    change(movie);
    // A journal written before volumes and sample checks were noted ends
    // the record after born.
    const bool old = movie.volumeKind == kMovJournalNoVolume && movie.flags == 0;
    StreamsMovJournalAppend(out, kMovJournalMovie, &movie, old ? kMovJournalOldMovieRecord : sizeof movie);
  }
  return out;
}

// A take recorded through the writer, as a kill leaves it: the movie without
// its movie atom or its media data's size, and its journal as it was just
// before the close wrote the movie atom (naming every frame). The frames
// from `differFrom` on carry the pattern of their number plus 50.
struct KilledTake {
  std::string path;
  std::vector<uint8_t> movie, journal;
  KilledTake(const std::string& at, int frames, int differFrom = INT32_MAX) : path(at) {
    {
      Recording r(path, "2vuy");
      EXPECT_TRUE(r.Open());
      for (int f = 0; f < frames; ++f) {
        if (f == differFrom) r.seed = 50;
        EXPECT_TRUE(r.WriteFrame());
      }
      EXPECT_EQ(link((path + StreamsFileMovJournal::kSuffix).c_str(), (path + ".copy").c_str()), 0);
      EXPECT_EQ(r.mov.Close(), 0);
    }
    journal = filetest::Load(path + ".copy");
    std::remove((path + ".copy").c_str());
    movie = filetest::Load(path);
    movie.resize(static_cast<size_t>(Be64(movie, 8)));
    std::fill(movie.begin() + 8, movie.begin() + 16, 0);
  }
  // Both put back in the take's own file, as the kill left them.
  void Leave() const {
    EXPECT_TRUE(filetest::Save(path, movie));
    EXPECT_TRUE(filetest::Save(path + StreamsFileMovJournal::kSuffix, journal));
  }
};

std::string CountedFrames(const std::string& path) {
  return Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
               "-of default=nw=1:nk=1 '" + path + "'");
}

// A journal is tied to the file it was written with, not only to a first
// picture many takes share (bars, black, a test signal): another take's
// journal beside a crashed take is refused and nothing is cut; the take's
// own journal beside it rebuilds it in place.
TEST(StreamsFileMovRecover, AJournalCutsOnlyTheFileItWasWrittenWith) {
  const std::string dir = vyxtest::MakeTempFolder("movtie");
  const KilledTake crashed(dir + "/long.mov", 60), other(dir + "/short.mov", 20, 1);
  struct Case {
    const char* what;
    const std::vector<uint8_t>& journal;
  } cases[] = {
      {"another take's journal of the same first picture", other.journal},
      {"another take's journal of the same first picture, its device number another",
       WithMovie(other.journal, [](MovJournalMovieRecord& m) { m.device ^= 0x10; })},
  };
  const std::string journal = crashed.path + StreamsFileMovJournal::kSuffix;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(filetest::Save(crashed.path, crashed.movie));
    ASSERT_TRUE(filetest::Save(journal, c.journal));
    StreamsMovRecovery outcome;
    EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecoverFailed);
    EXPECT_EQ(outcome.error.rfind("the recording log belongs to another movie file", 0), 0u) << outcome.error;
    EXPECT_TRUE(filetest::Load(crashed.path) == crashed.movie) << "the movie byte for byte as it was";
    EXPECT_TRUE(filetest::Load(journal) == c.journal);
    EXPECT_EQ(Shell("ls '" + dir + "'"), "long.mov\nlong.mov.recovery\nshort.mov\n") << "nothing made beside it";
  }
  // Its own journal beside it rebuilds all 60 frames.
  crashed.Leave();
  StreamsMovRecovery outcome;
  EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecovered) << outcome.error;
  EXPECT_EQ(outcome.frames, 60u);
}

// A crashed take whose folder was copied (cp -a, cp -r, a tar pipe), moved to
// another file system, or restored from a copy under its own name is
// rebuilt, whatever the disk's device number: where the journal cannot be
// sure the file is the one it was written with, its checks of the samples
// holding, into "<name> rebuilt.mov" beside it, every frame the journal
// names, the movie and its journal left byte for byte; where the file is
// its own (its disk back under another device number, a move within the
// file system), in place. A journal of before, checking its first sample
// alone, takes only its own file on a disk of another number for its movie
// (and rebuilds it beside), never a copy.
TEST(StreamsFileMovRecover, ACopiedMovedOrRestoredTakeIsRebuilt) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string top = vyxtest::MakeTempFolder("movcopied");
  auto otherDisk = [](MovJournalMovieRecord& m) {
    m.device ^= 0x10;
    m.volume ^= 0x5A5A;
  };
  auto otherNumber = [](MovJournalMovieRecord& m) { m.device ^= 0x10; };
  // As a journal of before holds it: no volume, no sample checks.
  auto old = [](MovJournalMovieRecord& m) {
    m.volume = 0;
    m.volumeKind = kMovJournalNoVolume;
    m.flags = 0;
  };
  const std::string cpA = "cp -a \"$src\" \"$dst\"", mv = "mv \"$src\" \"$dst\"";
  enum Rebuilt { kInPlace, kBeside, kRefused };
  struct Case {
    const char* what;
    std::string made;  // the shell's commands that make `dst` from `src`
    std::function<void(MovJournalMovieRecord&)> journal;
    Rebuilt rebuilt;
  } cases[] = {
      {"copied with cp -a", cpA, nullptr, kBeside},
      {"copied with cp -r", "cp -r \"$src\" \"$dst\"", nullptr, kBeside},
      {"copied through a tar pipe", "mkdir \"$dst\" && (cd \"$src\" && tar cf - .) | (cd \"$dst\" && tar xf -)", nullptr,
       kBeside},
      {"moved to another file system", cpA, otherDisk, kBeside},
      {"deleted and restored from a copy", "cp -a \"$src\" \"$dst.backup\" && mv \"$src\" \"$dst\" && "
                                           "rm \"$dst/take.mov\" && cp \"$dst.backup/take.mov\" \"$dst/\"",
       nullptr, kBeside},
      {"its disk back under another device number", mv, otherNumber, kInPlace},
      {"moved within its file system", mv, nullptr, kInPlace},
      {"an old journal, its disk back under another device number", mv,
       [&](MovJournalMovieRecord& m) {
         old(m);
         otherNumber(m);
       },
       kBeside},
      {"an old journal, copied with cp -a", cpA, old, kRefused},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = top + "/capture" + std::to_string(++n), dst = top + "/take" + std::to_string(n);
    ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
    const KilledTake take(source + "/take.mov", 40);
    take.Leave();
    bool ok = false;
    Shell("src='" + source + "' dst='" + dst + "'; " + c.made, &ok);
    ASSERT_TRUE(ok);
    const std::string movie = dst + "/take.mov", journal = movie + StreamsFileMovJournal::kSuffix;
    if (c.journal) {
      ASSERT_TRUE(filetest::Save(journal, WithMovie(take.journal, c.journal)));
    }
    const std::vector<uint8_t> journalBefore = filetest::Load(journal);
    EXPECT_EQ(Shell("ffprobe -v error '" + movie + "' >/dev/null 2>&1 || echo unreadable"), "unreadable\n");

    StreamsMovRecovery outcome;
    const auto result = StreamsFileMov::Recover(journal, outcome);
    if (c.rebuilt == kRefused) {
      EXPECT_EQ(result, StreamsFileMov::kRecoverFailed);
      EXPECT_EQ(outcome.error.rfind("the recording log belongs to another movie file", 0), 0u) << outcome.error;
      EXPECT_TRUE(filetest::Load(movie) == take.movie) << "the movie byte for byte as it was";
      EXPECT_EQ(Shell("ls '" + dst + "'"), "take.mov\ntake.mov.recovery\n");
      continue;
    }
    EXPECT_EQ(outcome.frames, 40u) << outcome.error;
    if (c.rebuilt == kInPlace) {
      EXPECT_EQ(result, StreamsFileMov::kRecovered) << outcome.error;
      EXPECT_EQ(CountedFrames(movie), "40\n");
      EXPECT_EQ(FileSize(journal), -1);
      EXPECT_EQ(Shell("ls '" + dst + "'"), "take.mov\n");
      continue;
    }
    EXPECT_EQ(result, StreamsFileMov::kRebuiltBeside) << outcome.error;
    if (result != StreamsFileMov::kRebuiltBeside) continue;
    const std::string rebuilt = dst + "/take rebuilt.mov";
    EXPECT_EQ(outcome.rebuilt, rebuilt);
    EXPECT_TRUE(filetest::Load(movie) == take.movie) << "the movie byte for byte as it was";
    EXPECT_TRUE(filetest::Load(journal) == journalBefore) << "its journal byte for byte as it was";
    ExpectMovie(dst, rebuilt, "2vuy", 40, 40 * kSamplesPerFrame);
    std::remove((dst + "/md5.bin").c_str());
    std::remove((dst + "/pair.raw").c_str());
    // The next start finds it made and makes nothing again.
    const std::vector<uint8_t> made = filetest::Load(rebuilt);
    StreamsMovRecovery again;
    EXPECT_EQ(StreamsFileMov::Recover(journal, again), StreamsFileMov::kRebuiltEarlier) << again.error;
    EXPECT_EQ(again.rebuilt, rebuilt);
    EXPECT_TRUE(filetest::Load(rebuilt) == made);
    EXPECT_EQ(Shell("ls '" + dst + "'"), "take rebuilt.mov\ntake.mov\ntake.mov.recovery\n");
  }
}

// A tmpfs of `bytes` mounted on `folder` in a mount namespace of its own,
// held by a child process while this lives and reached through that
// child's root (At()). At() is empty where the system lets no namespace be
// made.
class OtherDisk {
public:
  OtherDisk(const std::string& folder, uint64_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    char uidMap[64], gidMap[64];
    std::snprintf(uidMap, sizeof uidMap, "0 %u 1\n", static_cast<unsigned>(geteuid()));
    std::snprintf(gidMap, sizeof gidMap, "0 %u 1\n", static_cast<unsigned>(getegid()));
    int ready[2], hold[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    if (pipe2(hold, O_CLOEXEC) != 0) {
      close(ready[0]);
      close(ready[1]);
      return;
    }
    m_child = fork();
    if (m_child == 0) {
      // System calls alone from here: the parent may have threads.
      close(ready[0]);
      close(hold[1]);
      auto put = [](const char* path, const char* text) {
        const int fd = open(path, O_WRONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && write(fd, text, strlen(text)) == static_cast<ssize_t>(strlen(text));
        if (fd >= 0) close(fd);
        return ok;
      };
      char ok = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && put("/proc/self/setgroups", "deny") &&
                put("/proc/self/uid_map", uidMap) && put("/proc/self/gid_map", gidMap) &&
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                mount("none", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char end;
      while (read(hold[0], &end, 1) < 0 && errno == EINTR) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    m_hold = hold[1];
    char ok = 0;
    const bool told = m_child > 0 && read(ready[0], &ok, 1) == 1;
    close(ready[0]);
    if (told && ok) m_at = "/proc/" + std::to_string(m_child) + "/root" + folder;
  }
  ~OtherDisk() {
    if (m_hold >= 0) close(m_hold);
    if (m_child > 0) waitpid(m_child, nullptr, 0);
  }
  OtherDisk(const OtherDisk&) = delete;
  OtherDisk& operator=(const OtherDisk&) = delete;
  const std::string& At() const { return m_at; }

private:
  pid_t m_child = -1;
  int m_hold = -1;
  std::string m_at;
};

uint64_t FreeBytes(const std::string& path) {
  struct statvfs room {};
  return statvfs(path.c_str(), &room) == 0 ? uint64_t{room.f_bavail} * room.f_frsize : 0;
}

// A tenth of a megabyte, rounded up or down, as a number to one decimal.
std::string Tenths(uint64_t bytes, bool up) {
  const uint64_t tenths = (bytes + (up ? 99999 : 0)) / 100000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// A crashed take moved onto another file system (a tmpfs: no shared data,
// so its media data is copied), and moved there and back, is rebuilt beside
// itself with every frame, the movie and its journal byte for byte. Where
// the disk has no room for the copy the rebuild is refused, saying how much
// room it needs and how much is free, and nothing is made; once there is
// room the next try rebuilds it.
TEST(StreamsFileMovRecover, ATakeMovedToAnotherFileSystemIsCopiedBesideItWhereThereIsRoom) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string top = vyxtest::MakeTempFolder("movotherdisk");
  const std::string mountedOn = top + "/disk";
  ASSERT_EQ(mkdir(mountedOn.c_str(), 0700), 0);
  const OtherDisk disk(mountedOn, 8u << 20);
  if (disk.At().empty()) GTEST_SKIP() << "no mount namespace can be made here";
  struct Case {
    const char* what;
    bool back;       // moved back onto the first file system
    bool crowded;    // the disk holds too little room for the copy at first
  } cases[] = {
      {"moved onto a tmpfs", false, false},
      {"moved onto a tmpfs and back", true, false},
      {"moved onto a tmpfs with too little room beside it", false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = top + "/capture" + std::to_string(++n);
    ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
    const KilledTake take(source + "/take.mov", 40);
    take.Leave();
    const std::string there = disk.At() + "/take" + std::to_string(n);
    const std::string dst = c.back ? top + "/back" + std::to_string(n) : there;
    bool ok = false;
    Shell("mv '" + source + "' '" + there + "'" + (c.back ? " && mv '" + there + "' '" + dst + "'" : ""), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(Shell("stat -f -c %T '" + dst + "'"), c.back ? Shell("stat -f -c %T '" + top + "'") : "tmpfs\n");
    const std::string movie = dst + "/take.mov", journal = movie + StreamsFileMovJournal::kSuffix;
    const std::string rebuilt = dst + "/take rebuilt.mov";
    const std::string filler = disk.At() + "/filler";
    std::string refusal;
    uint64_t freeThen = 0;
    if (c.crowded) {
      // Room for half the movie's media data.
      const uint64_t spare = FreeBytes(dst), fill = spare - take.movie.size() / 2;
      ASSERT_GT(spare, take.movie.size());
      ASSERT_TRUE(filetest::Save(filler, std::vector<uint8_t>(static_cast<size_t>(fill), 0x55)));
      freeThen = FreeBytes(dst);
      StreamsMovRecovery outcome;
      EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecoverLater) << outcome.error;
      refusal = outcome.error;
      EXPECT_TRUE(filetest::Load(movie) == take.movie) << "the movie byte for byte as it was";
      EXPECT_TRUE(filetest::Load(journal) == take.journal) << "its journal byte for byte as it was";
      EXPECT_EQ(Shell("ls -A '" + dst + "'"), "take.mov\ntake.mov.recovery\n") << "nothing made beside it";
      std::remove(filler.c_str());
    }
    StreamsMovRecovery outcome;
    EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRebuiltBeside) << outcome.error;
    EXPECT_EQ(outcome.rebuilt, rebuilt);
    EXPECT_EQ(outcome.frames, 40u);
    EXPECT_TRUE(filetest::Load(movie) == take.movie) << "the movie byte for byte as it was";
    EXPECT_TRUE(filetest::Load(journal) == take.journal) << "its journal byte for byte as it was";
    EXPECT_EQ(Shell("ls -A '" + dst + "'"), "take rebuilt.mov\ntake.mov\ntake.mov.recovery\n");
    ExpectMovie(dst, rebuilt, "2vuy", 40, 40 * kSamplesPerFrame);
    if (c.crowded) {
      const long long made = FileSize(rebuilt);
      ASSERT_GT(made, 0);
      EXPECT_EQ(refusal, "the rebuilt movie needs " + Tenths(static_cast<uint64_t>(made), true) +
                             " MB of room beside it, and " + Tenths(freeThen, false) +
                             " MB are free; the movie was left as it is");
    }
    Shell("rm -r '" + dst + "'");
  }
}

// A file already named as the take's journal, a link leading out of the
// folder or another recording's journal, is neither followed nor emptied:
// the recording is refused, naming it.
TEST(StreamsFileMovRecover, TheJournalIsNeverMadeOverAFileOrThroughALink) {
  const std::string dir = vyxtest::MakeTempFolder("movjournalname");
  const std::string outside = vyxtest::MakeTempFolder("movjournalname-outside") + "/precious.txt";
  const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p', '\n'};
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a journal there");
    const std::string path = dir + (link ? "/linked.mov" : "/taken.mov"), journal = path + StreamsFileMovJournal::kSuffix;
    filetest::Save(outside, precious);
    if (link) {
      ASSERT_EQ(symlink(outside.c_str(), journal.c_str()), 0);
    } else {
      filetest::Save(journal, precious);
    }
    testing::internal::CaptureStderr();
    {
      Recording r(path, "2vuy");
      EXPECT_FALSE(r.Open());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(journal + ": a recording log of this name is already there"), std::string::npos) << said;
    EXPECT_NE(said.find("the movie is not recorded"), std::string::npos) << said;
    EXPECT_TRUE(filetest::Load(link ? outside : journal) == precious);
    struct stat st {};
    ASSERT_EQ(lstat(journal.c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), link);
  }
}

// A take whose journal's name is as long as the folder takes is recorded:
// the journal is made under a short temporary name, locked, then put in
// place, and nothing else is left in the folder.
TEST(StreamsFileMovRecover, TheJournalOfTheLongestNameIsMade) {
  const std::string dir = vyxtest::MakeTempFolder("movlongname");
  const std::string name(255 - std::strlen(StreamsFileMovJournal::kSuffix) - 4, 'n');
  const std::string path = dir + "/" + name + ".mov";
  {
    Recording r(path, "2vuy");
    ASSERT_TRUE(r.Open());
    EXPECT_GT(FileSize(path + StreamsFileMovJournal::kSuffix), 0);
    ASSERT_TRUE(r.WriteFrame());
    ASSERT_EQ(r.mov.Close(), 0);
  }
  EXPECT_EQ(Shell("ls -A '" + dir + "'"), name + ".mov\n");
}

// A writer killed a few frames in: the journal was written after the first
// frames, with what the endpoint held pushed to the file before it (the
// system's endpoint holds it, direct I/O where the file system takes it),
// so the frames it names are rebuilt, the first one too when it is the
// only one, whatever of its sound has come. Killed before its first frame,
// the movie holds its header at most and goes with its journal.
TEST(StreamsFileMovRecover, AKillInTheFirstFramesKeepsThem) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("movearly");
  struct Case {
    const char* what;
    bool system;       // through the system's endpoint, or one writing at once
    int frames;        // whole frames written: picture, sound, captions
    bool lonePicture;  // then one picture, after sound gathered, before its own
    uint64_t rebuilt;
  };
  // The journal is written after each of the first two frames; the first
  // one's sound follows it.
  const Case cases[] = {{"three frames", true, 3, false, 2},
                        {"one frame", true, 1, false, 1},
                        {"one picture, its sound not yet written", true, 0, true, 1},
                        {"one picture written at once, its sound not yet written", false, 0, true, 1},
                        {"no frame", true, 0, false, 0}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/early" + std::to_string(++number) + ".mov";
    const std::string journal = path + StreamsFileMovJournal::kSuffix;
    const int code = vyxtest::RunInChild([&] {
      Recording r(path, "2vuy", c.system);
      if (r.io == nullptr || !r.Open()) return 2;
      for (int f = 0; f < c.frames; ++f)
        if (!r.WriteFrame()) return 3;
      if (c.lonePicture) {
        if (WriteBlock(r.mov, FourChannels(), Pattern(kSamplesPerFrame * 12, 100)) != 0) return 5;
        r.picture.frame = 0;
        if (WriteImage(r.mov, r.picture, Pattern(FrameBytes("2vuy"), 0)) != 0) return 6;
      }
      raise(SIGKILL);
      return 4;
    });
    ASSERT_EQ(code, 100);
    EXPECT_EQ(Shell("ffprobe -v error '" + path + "' >/dev/null 2>&1 || echo unreadable"), "unreadable\n");
    StreamsMovRecovery outcome;
    const auto result = StreamsFileMov::Recover(journal, outcome);
    if (c.rebuilt == 0) {
      EXPECT_EQ(result, StreamsFileMov::kMovieEmpty) << outcome.error;
      EXPECT_EQ(FileSize(path), -1);
      EXPECT_EQ(FileSize(journal), -1);
      continue;
    }
    ASSERT_EQ(result, StreamsFileMov::kRecovered) << outcome.error;
    EXPECT_EQ(outcome.frames, c.rebuilt);
    if (c.rebuilt == 1) {
      EXPECT_EQ(Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                      "-of default=nw=1:nk=1 '" + path + "'"), "1\n");
      EXPECT_EQ(FrameMd5s(path), std::vector<std::string>{Md5(dir, Pattern(FrameBytes("2vuy"), 0))});
      continue;
    }
    ExpectMovie(dir, path, "2vuy", outcome.frames, outcome.samples, false);
  }
}

// A stop keeps every frame of the picture. Sound written past the picture
// (as when the disk fills and the frames no longer fit) is cut to it; sound
// that ends more than a frame before the picture is kept as it is, and the
// stop says so; even sound under half a frame long is kept. A rebuild of
// the take killed just before its stop makes the same lengths, and tells
// the sound that falls short as the stop does.
TEST(StreamsFileMovRecover, AStopKeepsEveryFrameAndCutsOnlySoundPastThePicture) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("movonelength");
  struct Case {
    const char* what;
    int pictures, blocks;
    uint64_t frames, soundFrames;
    const char* said;  // on the console, empty for nothing
    uint64_t unheard;  // the frames the sound falls short by, as said
  };
  const Case cases[] = {{"sound past the picture", 30, 58, 30, 30, "", 0},
                        {"picture past the sound", 40, 33, 40, 33, "the sound ends 7 frame(s) before the picture", 7},
                        {"sound a frame shorter", 20, 19, 20, 19, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/stopped.mov";
    std::remove(path.c_str());
    testing::internal::CaptureStderr();
    {
      Recording r(path, "2vuy");
      ASSERT_TRUE(r.Open());
      for (int f = 0; f < std::max(c.pictures, c.blocks); ++f) {
        if (f < c.pictures) {
          r.picture.frame = f;
          ASSERT_EQ(WriteImage(r.mov, r.picture, Pattern(FrameBytes("2vuy"), f)), 0);
        }
        if (f < c.blocks) {
          ASSERT_EQ(WriteBlock(r.mov, FourChannels(), Pattern(kSamplesPerFrame * 12, 100 + f)), 0);
        }
      }
      std::remove((path + ".copy").c_str());
      ASSERT_EQ(link((path + StreamsFileMovJournal::kSuffix).c_str(), (path + ".copy").c_str()), 0);
      ASSERT_EQ(r.mov.Close(), 0);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    if (*c.said) {
      EXPECT_NE(said.find(path + ": " + c.said), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("the sound ends"), std::string::npos) << said;
    }
    ExpectMovie(dir, path, "2vuy", c.frames, c.soundFrames * kSamplesPerFrame, false);
    // Killed before the close wrote the movie atom.
    std::vector<uint8_t> killed = filetest::Load(path);
    killed.resize(static_cast<size_t>(Be64(killed, 8)));
    std::fill(killed.begin() + 8, killed.begin() + 16, 0);
    ASSERT_TRUE(filetest::Save(path, killed));
    ASSERT_EQ(rename((path + ".copy").c_str(), (path + StreamsFileMovJournal::kSuffix).c_str()), 0);
    StreamsMovRecovery outcome;
    ASSERT_EQ(StreamsFileMov::Recover(path + StreamsFileMovJournal::kSuffix, outcome), StreamsFileMov::kRecovered)
        << outcome.error;
    EXPECT_EQ(outcome.unheard, c.unheard);
    ExpectMovie(dir, path, "2vuy", c.frames, c.soundFrames * kSamplesPerFrame, false);
  }
  // Sound of 100 samples beside 10 frames.
  const std::string path = dir + "/short.mov";
  {
    Recording r(path, "2vuy");
    ASSERT_TRUE(r.Open());
    for (int f = 0; f < 10; ++f) {
      r.picture.frame = f;
      ASSERT_EQ(WriteImage(r.mov, r.picture, Pattern(FrameBytes("2vuy"), f)), 0);
    }
    ASSERT_EQ(WriteBlock(r.mov, FourChannels(), Pattern(100 * 12, 100)), 0);
    ASSERT_EQ(r.mov.Close(), 0);
  }
  EXPECT_EQ(Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                  "-of default=nw=1:nk=1 '" + path + "'"),
            "10\n");
  EXPECT_EQ(Probe(path, "a:0", "stream=duration_ts"), "100");
}

// A movie whose end cannot be written (the file may grow no further) tells
// its close so and keeps its journal; the next start, with room, rebuilds it.
TEST(StreamsFileMovRecover, AMovieWhoseEndCannotBeWrittenKeepsItsJournal) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("movnoend");
  const std::string path = dir + "/noend.mov", journal = path + StreamsFileMovJournal::kSuffix;
  const int code = vyxtest::RunInChild([&] {
    Recording r(path, "2vuy");
    if (!r.Open()) return 2;
    // The sound's chunks end with frame 34 (the first holds the first two
    // frames'): at the close only the captions are left to write.
    for (int f = 0; f < 34; ++f)
      if (!r.WriteFrame()) return 3;
    // Room for the captions' chunk, none for the movie atom.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(FileSize(path)) + 1024, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 4;
    return static_cast<int>(r.mov.Close());
  });
  EXPECT_EQ(code, 5) << "the close tells that the movie could not be finished";
  ASSERT_GT(FileSize(journal), 0) << "the journal is kept";
  EXPECT_EQ(Be64(filetest::Load(path), 8), 0u) << "a media data size is set only behind a whole movie atom";
  StreamsMovRecovery outcome;
  ASSERT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecovered) << outcome.error;
  EXPECT_EQ(outcome.frames, 34u);
  ExpectMovie(dir, path, "2vuy", 34, 34 * kSamplesPerFrame);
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

  // The errno the call of this index (from 0) fails with, or 0.
  using Failure = std::function<int(size_t index, char what)>;

  SyncWatch(const std::string& movie, bool holdFirst, int failWith)
      : SyncWatch(movie, holdFirst, [failWith](size_t, char) { return failWith; }) {}
  SyncWatch(const std::string& movie, bool holdFirst, Failure failure) : m_movie(movie), m_hold(holdFirst) {
    StreamsFileMovJournal::SetSyncFunction([this, failure](StreamsFileMovJournal::SyncTarget what, int fd) {
      char link[64];
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      char file[4096] = {};
      const ssize_t n = readlink(link, file, sizeof file - 1);
      std::unique_lock<std::mutex> lock(m_mutex);
      m_calls.push_back({"MJF"[what], n > 0 ? std::string(file, static_cast<size_t>(n)) : std::string(),
                         FileSize(m_movie + StreamsFileMovJournal::kSuffix) >= 0, FileSize(m_movie)});
      m_changed.notify_all();
      if (m_calls.size() == 1) m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return !m_hold; });
      const int failWith = failure(m_calls.size() - 1, "MJF"[what]);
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

// A movie that cannot be synced is said once and is not forgotten: the
// journal is not synced after it (a writeback error is told once, and the
// syncs after it succeed), the close answers the failure, and the journal
// stays beside the movie, marked as closed. The next start leaves the
// finished movie as it is, says it may not be whole, and removes the journal.
TEST(StreamsFileMovSync, AFailedSyncIsToldAndKeepsTheJournal) {
  const std::string dir = vyxtest::MakeTempFolder("movsyncfail");
  struct Case {
    const char* what;
    bool once;        // the first sync of the movie fails, the rest succeed
    bool atClose;     // only the close's sync fails
  };
  const Case cases[] = {{"every sync fails", false, false}, {"one sync fails", true, false},
                        {"the close's sync fails", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/fail.mov", journal = path + StreamsFileMovJournal::kSuffix;
    std::remove(path.c_str());
    std::remove(journal.c_str());
    std::atomic<bool> closing{false};
    std::atomic<size_t> failedAt{SIZE_MAX};
    SyncWatch watch(path, false, [&](size_t index, char what) {
      const bool fail = c.atClose ? closing.load() : c.once ? index == 0 : true;
      if (fail && failedAt == SIZE_MAX) failedAt = index;
      (void)what;
      return fail ? EIO : 0;
    });
    testing::internal::CaptureStderr();
    {
      Recording r(path, "2vuy");
      ASSERT_TRUE(r.Open());
      // Until the journal was written again after the failure, or synced
      // three times when only the close's sync fails.
      long long sizeAtFailure = -1;
      ASSERT_TRUE(watch.WaitFor(
          [&] {
            if (c.atClose) return Count(watch.Letters(), 'J') >= 3;
            if (failedAt == SIZE_MAX) return false;
            if (sizeAtFailure < 0) sizeAtFailure = FileSize(journal);
            return FileSize(journal) > sizeAtFailure;
          },
          &r));
      closing = true;
      EXPECT_EQ(r.mov.Close(), 5u) << "the close tells that the movie may not be whole";
    }
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string letters = watch.Letters();
    ASSERT_NE(failedAt.load(), SIZE_MAX) << letters;
    EXPECT_EQ(letters.find('J', failedAt), std::string::npos) << "the journal was synced after the failure: " << letters;
    if (!c.atClose) {
      EXPECT_EQ(letters.size(), failedAt + 1) << "nothing is synced after a failure: " << letters;
    }
    const std::string line = path + ": the recording could not be synced to disk: " + std::strerror(EIO) + "\n";
    EXPECT_EQ(said, line);
    ASSERT_GT(FileSize(journal), 0) << "the journal is kept";
    const std::vector<uint8_t> movie = filetest::Load(path), kept = filetest::Load(journal);
    // So is one written before journals named their movie file.
    std::vector<MovJournalEntry> records;
    ASSERT_TRUE(StreamsMovJournalRecords(kept, records));
    std::vector<uint8_t> old;
    StreamsMovJournalBegin(old);
    for (const MovJournalEntry& e : records)
      if (e.kind != kMovJournalMovie) StreamsMovJournalAppend(old, e.kind, e.body, e.size);
    for (const std::vector<uint8_t>* log : {&kept, static_cast<const std::vector<uint8_t>*>(&old)}) {
      SCOPED_TRACE(log == &old ? "an older journal" : "its journal");
      ASSERT_TRUE(filetest::Save(journal, *log));
      StreamsMovRecovery outcome;
      EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kMovieNotSynced) << outcome.error;
      EXPECT_EQ(outcome.error, "its recording could not be saved to the disk in full, so it may not be whole");
      EXPECT_TRUE(filetest::Load(path) == movie) << "the finished movie is left as it is";
      EXPECT_EQ(FileSize(journal), -1);
    }
    // Its movie atom rewritten since (a tool added a child to it): the movie
    // is no longer the one the close could not sync, and is taken as it is.
    std::vector<uint8_t> rewritten = movie;
    const size_t moovAt = static_cast<size_t>(Be64(movie, 8));
    const uint8_t free8[8] = {0, 0, 0, 8, 'f', 'r', 'e', 'e'};
    rewritten.insert(rewritten.end(), free8, free8 + 8);
    const uint32_t grown = Be32(movie, moovAt) + 8;
    for (int i = 0; i < 4; ++i) rewritten[moovAt + i] = static_cast<uint8_t>(grown >> (24 - 8 * i));
    ASSERT_EQ(moovAt + Be32(movie, moovAt), movie.size()) << "the movie atom ends the file";
    ASSERT_TRUE(filetest::Save(path, rewritten));
    ASSERT_TRUE(filetest::Save(journal, kept));
    StreamsMovRecovery outcome;
    EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kMovieTaken) << outcome.error;
    EXPECT_TRUE(filetest::Load(path) == rewritten);
    EXPECT_EQ(FileSize(journal), -1);
  }
}

// A rebuild notes what it will do in the journal, syncs the new movie atom
// before it sets the media data's size, and cut off at any step (the
// journal's sync, either sync of the movie) is finished by the next try into
// the same movie byte for byte.
TEST(StreamsFileMovSync, ARebuildCutOffAtAnyStepMakesTheSameMovie) {
  const std::string dir = vyxtest::MakeTempFolder("movrebuildcut");
  const std::string source = dir + "/source.mov";
  {
    Recording r(source, "2vuy");
    ASSERT_TRUE(r.Open());
    for (int f = 0; f < 40; ++f) ASSERT_TRUE(r.WriteFrame());
    ASSERT_EQ(link((source + StreamsFileMovJournal::kSuffix).c_str(), (source + ".copy").c_str()), 0);
    ASSERT_EQ(r.mov.Close(), 0);
  }
  std::vector<uint8_t> killed = filetest::Load(source);
  // Cut inside frame 35 (counted from 0), without the movie atom or the
  // media data's size: frames 0 to 34 are whole.
  std::istringstream lines(Shell("ffprobe -v error -select_streams v:0 -show_entries packet=pos -of csv=p=0 '" + source + "'"));
  std::vector<uint64_t> offsets;
  for (std::string line; std::getline(lines, line);) offsets.push_back(std::stoull(line));
  ASSERT_EQ(offsets.size(), 40u);
  killed.resize(static_cast<size_t>(offsets[35] + 100));
  std::fill(killed.begin() + 8, killed.begin() + 16, 0);
  const std::vector<uint8_t> journalBytes = filetest::Load(source + ".copy");

  // The rebuild run through: its syncs, and what the movie held at each.
  // The take's own file, as the kill left it.
  const std::string path = source, journal = path + StreamsFileMovJournal::kSuffix;
  filetest::Save(path, killed);
  filetest::Save(journal, journalBytes);
  struct Seen {
    char what;
    uint64_t mdatSize;
    long long fileSize;
  };
  std::vector<Seen> seen;
  StreamsFileMovJournal::SetSyncFunction([&](StreamsFileMovJournal::SyncTarget what, int fd) {
    const std::vector<uint8_t> now = filetest::Load(path);
    seen.push_back({"MJF"[what], now.size() >= 16 ? Be64(now, 8) : 0, static_cast<long long>(now.size())});
    return what == StreamsFileMovJournal::kSyncFolder ? fsync(fd) : fdatasync(fd);
  });
  StreamsMovRecovery outcome;
  EXPECT_EQ(StreamsFileMov::Recover(journal, outcome), StreamsFileMov::kRecovered) << outcome.error;
  StreamsFileMovJournal::SetSyncFunction(nullptr);
  const std::vector<uint8_t> rebuilt = filetest::Load(path);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(std::string() + seen[0].what + seen[1].what + seen[2].what, "JMM");
  EXPECT_EQ(seen[1].mdatSize, 0u) << "the size was set before the movie atom was synced";
  EXPECT_EQ(seen[1].fileSize, static_cast<long long>(rebuilt.size())) << "the movie atom is in place at the first sync";
  EXPECT_EQ(seen[2].mdatSize, Be64(rebuilt, 8));
  EXPECT_EQ(outcome.frames, 35u);

  for (size_t step = 0; step < 3; ++step) {
    SCOPED_TRACE("cut off at sync " + std::to_string(step));
    filetest::Save(path, killed);
    filetest::Save(journal, journalBytes);
    const int code = vyxtest::RunInChild([&] {
      size_t calls = 0;
      StreamsFileMovJournal::SetSyncFunction([&](StreamsFileMovJournal::SyncTarget, int) {
        if (calls++ == step) raise(SIGKILL);
        return 0;
      });
      StreamsMovRecovery cut;
      StreamsFileMov::Recover(journal, cut);
      return 7;
    });
    EXPECT_EQ(code, 100) << "the rebuild was not cut off";
    StreamsMovRecovery again;
    EXPECT_EQ(StreamsFileMov::Recover(journal, again), StreamsFileMov::kRecovered) << again.error;
    EXPECT_EQ(again.frames, 35u);
    EXPECT_TRUE(filetest::Load(path) == rebuilt) << "another movie than the rebuild run through";
    EXPECT_EQ(FileSize(journal), -1);
  }
}

}  // namespace movrecover
