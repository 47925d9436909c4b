/*
 * Checks how StreamsClip chooses, opens and feeds its file modules, using fakes in place of real
 * media formats. The fakes are registered under the class names the clip asks for: an endpoint
 * that touches the disk, and a file class that takes its media facts from words in a text file and
 * logs its calls. A typical test sets options and media on a clip, opens it by name, then compares
 * return codes, the log and the files in its folder. Options and media go in before the open,
 * since side files are settled there. The log, quiet flag and allocation counter are globals; the
 * fixture resets the first two before each test.
 */
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "streamsclip.h"
#include "streamsdataancillary.h"
#include "streamsdataframe.h"
#include "streamsdatavideoimage.h"
#include "streamsregistry.h"
#include "streamstestsink.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Counts allocations in the whole program, so a test takes the difference around a loop and not
// the value itself. Atomic because operator new may run on more than one thread.
std::atomic<long> g_news{0};
}

// Replaces the global operator for this program; the default array form calls it too, so vectors,
// strings and arrays are all counted. malloc(0) may return null, which would look like exhausted
// memory, so a request for 0 bytes asks for 1.
void* operator new(size_t n) {
  ++g_news;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form is what the compiler may call when it knows the object's size; it must be
// replaced as well to keep the malloc and free pairing.
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// Log of the fake modules' calls in call order, as "class:action:record:file" or a shorter form of
// it.
std::vector<std::string> g_events;
// Set by the tests that count allocations, so that building and storing log text does not add to
// the count.
bool g_quiet = false;

std::string Base(const std::string& path) {
  size_t s = path.rfind('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}

// The argument is already built when the flag is checked here, so callers on the per-frame path
// test g_quiet themselves before they put the text together.
void Event(const std::string& e) {
  if (!g_quiet) g_events.push_back(e);
}

// stat follows links, so a link whose target is gone counts as absent, as does a path that cannot
// be reached.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A file endpoint over stdio: creates files for writing, needs them for reading.
class FakeIoFile : public StreamsLib {
public:
  FakeIoFile() { SetId("StreamsIoFile"); }
  // The qualified call fixes which Close runs, as virtual dispatch in a destructor would not reach
  // a derived class anyway. A file still open is closed, and a pending removal is carried out.
  ~FakeIoFile() override { FakeIoFile::Close(); }
  using StreamsLib::Open;
  // Only a file record is accepted. It holds the path (key 1), the write and read switches (2 and
  // 3) and the removal switch (7) used below.
  StreamsErr Set(StreamsData& d) override { return d.IsSameId("StreamsDataFile") ? m_file.Set(d) : 5; }
  StreamsErr Query(StreamsData& d) override { return m_file.Query(d); }
  StreamsErr Open() override {
    std::string path = m_file.QueryPath(1).QueryString();
    // Writing wins when both switches are set. "wb" creates or empties the file at once, which is
    // why an opened clip leaves a file on disk before any data is written; "rb" fails on a missing
    // one.
    const char* mode = m_file.QueryBool(2) ? "wb" : (m_file.QueryBool(3) ? "rb" : nullptr);
    if (mode == nullptr) return 5;
    m_f = std::fopen(path.c_str(), mode);
    return m_f ? 0 : 5;
  }
  StreamsErr Close() override {
    if (m_f) std::fclose(m_f);
    m_f = nullptr;
    // Removal happens after the handle is closed, and also when no file was open.
    if (m_file.QueryBool(7)) unlink(m_file.QueryPath(1).QueryString().c_str());
    // Clearing the switch makes a second Close, including the one from the destructor, leave a
    // later file of the same name alone.
    m_file.SetType(7, 0LL);
    return 0;
  }
  StreamsDataFile m_file;
  std::FILE* m_f = nullptr;
};

// One extension served by a class; a class with two extensions has two rows.
struct Row {
  const char* ext;
  const char* description;
  // Bit set that the clip hands on as its genre: opening a mov for writing gives 0x2F back.
  long long flags;
};

// Capabilities of the test file classes, by class name.
const std::map<std::string, std::vector<Row>>& Rows() {
  // Built on the first call and kept, so the reference handed out stays valid for the rest of the
  // run.
  static const std::map<std::string, std::vector<Row>> rows = {
      {"StreamsFileAvi", {{"avi", "AVI File", 0x0F}}},
      {"StreamsFileBmp", {{"bmp", "BMP File", 0x83}}},
      {"StreamsFileCin", {{"cin", "CIN File", 0x83}}},
      {"StreamsFileDpx", {{"dpx", "DPX File", 0x83}}},
      {"StreamsFileDng", {{"dng", "Xeldo DNG File", 0x83}}},
      {"StreamsFileMov", {{"mov", "MOV File", 0x2F}}},
      {"StreamsFileTga", {{"tga", "Targa File", 0x83}, {"targa", "Targa File", 0x83}}},
      {"StreamsFileWav", {{"wav", "WAV File", 0x0B}}},
      {"StreamsFileQt", {{"mov", "Other MOV reader", 0x2F}}},  // a second class for "mov"
      {"StreamsFileScc", {{"scc", "Closed Caption File", 0x23}}},
      {"StreamsFileRawA", {{"vyxa", "Raw Audio File", 0x0B}}},
      {"StreamsFileRawV", {{"vyxv", "Raw Video File", 0x17}}},
  };
  return rows;
}

// A file module: what it reads comes from "key=value" words in the file.
class FakeFile : public StreamsLib {
public:
  // The id does double duty: it is the key into Rows() and the prefix of the log entries.
  explicit FakeFile(const char* cls) { SetId(cls); }
  using StreamsLib::Open;
  // The file and media records are kept for Open to use; other records get 3, the answer for a
  // kind not handled.
  StreamsErr Set(StreamsData& d) override {
    if (d.IsSameId("StreamsDataFile")) return m_file.Set(d);
    if (d.IsSameId("StreamsDataMedia")) return m_media.Set(d);
    return 3;
  }
  // A media query returns what Set and Open left in the record. A features query writes one array
  // element per row in keys 1 to 4, so the Tga class fills elements 0 and 1. A class without rows
  // answers 0 and writes nothing.
  StreamsErr Query(StreamsData& d) override {
    if (d.IsSameId("StreamsDataMedia")) return m_media.Query(d);
    if (!d.IsSameId("StreamsDataMediaFeatures")) return 3;
    auto it = Rows().find(Id());
    if (it == Rows().end()) return 0;
    unsigned int i = 0;
    for (const Row& r : it->second) {
      StreamsPath cls(Id()), ext(r.ext), desc(r.description);
      d.SetType(1, cls, i);
      d.SetType(2, ext, i);
      d.SetType(3, desc, i);
      d.SetType(4, r.flags, i);
      ++i;
    }
    return 0;
  }
  StreamsErr Open() override {
    // The endpoint must be connected in slot 1 before the module opens; without it the answer is
    // 5.
    if (QueryConnect(1) == nullptr) return 5;
    std::string path = m_file.QueryPath(1).QueryString();
    // Writing returns before any parsing, so the media record stays as the clip set it.
    if (m_file.QueryBool(2)) {
      Event(std::string(Id()) + ":open-write:" + Base(path));
      return 0;
    }
    // A missing or empty file is no error here: no words are read and the values below come out as
    // 0.
    std::ifstream in(path);
    std::string word;
    std::map<std::string, long long> v;
    while (in >> word) {
      size_t eq = word.find('=');
      if (eq == std::string::npos) continue;
      // Only the class named after "refuse=" answers 7; the others skip the word and go on. With
      // "refuse=StreamsFileMov" the Mov class fails and the Qt class opens the same file.
      if (word.substr(0, eq) == "refuse") {
        if (word.substr(eq + 1) == Id()) return 7;
        continue;
      }
      v[word.substr(0, eq)] = std::atoll(word.c_str() + eq + 1);
    }
    // Looking up a key that was not in the file inserts it with 0, so a file without "frames" has
    // no frames and one without "channels" has no audio channels.
    m_media.SetType(5, v["frames"]);
    m_media.SetType(7, VyxAudioBase(48000, 2, static_cast<uint32_t>(v["channels"]), 0, 0, 1));
    m_media.SetType(17, v["samples"]);
    m_media.SetType(20, v["captions"]);
    m_media.SetType(4, v["audiocode"]);
    // Set only when the file names a rate. Otherwise a rate received through Set survives, and the
    // log entry below shows it.
    if (v.count("rate")) m_media.SetType(6, VyxTimeBase(v["rate"], 1));
    Event(std::string(Id()) + ":open-read:" + Base(path));
    Event(std::string(Id()) + ":rate:" + std::to_string(m_media.QueryTimeBase(6).GetFrameTimeScale()));
    return 0;
  }
  StreamsErr Read(StreamsData& d) override {
    ++reads;
    // The flag is tested before the text is built, because the concatenation itself would
    // allocate.
    if (!g_quiet) Event(std::string(Id()) + ":read:" + d.Id() + ":" + Base(m_file.QueryPath(1).QueryString()));
    // Gives images a known rate of their own, so a test can tell when the clip's override has
    // replaced it.
    if (d.IsSameId("StreamsDataVideoImage")) d.SetType(9, VyxTimeBase(30000, 1001));
    return 0;
  }
  using StreamsLib::Write;
  StreamsErr Write(StreamsData& d) override {
    if (!g_quiet) Event(std::string(Id()) + ":write:" + d.Id() + ":" + Base(m_file.QueryPath(1).QueryString()));
    return 0;
  }
  StreamsErr Close() override {
    if (!g_quiet) Event(std::string(Id()) + ":close");
    return 0;
  }
  StreamsDataFile m_file;
  StreamsDataMedia m_media;
  long reads = 0;
};

// A creator is a plain function without arguments, so the class is chosen at compile time by its
// index in kMediaEntryList, with one instantiation per class. The caller owns the new module.
template <int I>
StreamsLib* MakeFile() {
  return new FakeFile(StreamsClip::kMediaEntryList[I]);
}
StreamsLib* MakeIo() { return new FakeIoFile; }

class StreamsClipTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    StreamsRegisterModule("StreamsIoFile", MakeIo);
    // Entry i must create the class at index i of kMediaEntryList, as the loop below pairs them by
    // position. A class added past index 11 stays unregistered until both the array and the loop
    // bound grow.
    StreamsModuleCreator makers[] = {MakeFile<0>, MakeFile<1>, MakeFile<2>,  MakeFile<3>,  MakeFile<4>,
                                     MakeFile<5>, MakeFile<6>, MakeFile<7>,  MakeFile<8>,  MakeFile<9>,
                                     MakeFile<10>, MakeFile<11>};
    for (int i = 0; i < 12; ++i) StreamsRegisterModule(StreamsClip::kMediaEntryList[i], makers[i]);
  }
  void SetUp() override {
    g_events.clear();
    // The allocation tests leave the flag on, which would empty the log of the tests that follow.
    g_quiet = false;
    dir = vyxtest::MakeTempFolder("clip");
  }
  std::string P(const std::string& name) { return dir + "/" + name; }
  // Creates a file in the test's folder, with at most one folder level of its own. The result of
  // mkdir is ignored, so a second file for the same folder works as well.
  void Make(const std::string& name, const std::string& content = "") {
    size_t slash = name.find('/');
    if (slash != std::string::npos) mkdir(P(name.substr(0, slash)).c_str(), 0755);
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before a clip opens the file.
    std::ofstream(P(name)) << content;
  }

  // Gives the clip its path and switches, then returns the answer of Open. A switch that is not
  // asked for is left unset, not written as 0.
  StreamsErr OpenClip(StreamsClip& clip, const std::string& name, bool write, bool read = false) {
    StreamsDataFile file;
    StreamsPath p(P(name).c_str());
    file.SetType(1, p);
    if (write) file.SetType(2, 1LL);
    if (read) file.SetType(3, 1LL);
    // EXPECT and not ASSERT, as ASSERT can only be used in functions that return void.
    EXPECT_EQ(clip.Set(file), 0u);
    return clip.Open();
  }
  // Frame size, rate and channel count for a clip about to write; zero channels stands for no
  // audio. A failed ASSERT in here ends the helper only, and the test goes on.
  void Media(StreamsClip& clip, int w, int h, VyxTimeBase rate, unsigned int channels) {
    StreamsDataMedia m;
    m.SetType(13, static_cast<long long>(w));
    m.SetType(14, static_cast<long long>(h));
    m.SetType(6, rate);
    m.SetType(7, VyxAudioBase(48000, 2, channels, 0, 0, 1));
    ASSERT_EQ(clip.Set(m), 0u);
  }
  // Switches the video, audio and ancillary streams on or off, writing an explicit 0 for those
  // that are off.
  void Options(StreamsClip& clip, bool video, bool audio, bool ancillary) {
    StreamsDataClip c;
    c.SetType(2, video ? 1LL : 0LL);
    c.SetType(3, audio ? 1LL : 0LL);
    c.SetType(4, ancillary ? 1LL : 0LL);
    ASSERT_EQ(clip.Set(c), 0u);
  }
  // Exact match anywhere in the log; tests that care about order or count look at g_events
  // directly.
  bool Saw(const std::string& e) {
    for (const std::string& s : g_events)
      if (s == e) return true;
    return false;
  }
  std::string dir;
};


TEST_F(StreamsClipTest, CapabilityTableOfAllClasses) {
  StreamsClip clip;
  StreamsDataMediaFeatures caps;
  ASSERT_EQ(clip.Query(caps), 0u);
  ASSERT_EQ(caps.QueryInt64(6), 13);  // in gathering order, "targa" a second Tga row
  struct Expect {
    unsigned int row;
    const char* cls;
    const char* ext;
    const char* audio;
  };
  // Column 5, the extension of the audio file that goes beside a class's files, is never written
  // by FakeFile, so the values here come from the clip: "wav" for picture files, "vyxa" for raw
  // video, empty where audio goes into the file itself.
  for (Expect e : {Expect{0, "StreamsFileAvi", "avi", ""}, Expect{3, "StreamsFileDpx", "dpx", "wav"},
                   Expect{7, "StreamsFileTga", "targa", "wav"}, Expect{12, "StreamsFileRawV", "vyxv", "vyxa"},
                   Expect{5, "StreamsFileMov", "mov", ""}}) {
    StreamsPath cls, ext, audio;
    caps.QueryType(1, cls, e.row);
    caps.QueryType(2, ext, e.row);
    caps.QueryType(5, audio, e.row);
    EXPECT_EQ(cls.QueryString(), e.cls) << e.row;
    EXPECT_EQ(ext.QueryString(), e.ext) << e.row;
    EXPECT_EQ(audio.QueryString(), e.audio) << e.row;
  }
}

TEST_F(StreamsClipTest, ClassByExtensionIgnoringCase) {
  StreamsClip clip;
  Options(clip, true, true, false);
  ASSERT_EQ(OpenClip(clip, "take1.MOV", true), 0u);
  EXPECT_TRUE(Saw("StreamsFileMov:open-write:take1.MOV"));
  EXPECT_TRUE(clip.QueryOpen());
  EXPECT_EQ(clip.QueryGenre(), 0x2Fu);
  EXPECT_EQ(OpenClip(clip, "take1.MOV", true), 2u);  // already open
  EXPECT_EQ(clip.Close(), 0u);

  StreamsClip none;
  // A name without an extension and one with an unknown extension both end in 7 and leave the clip
  // closed, so the same clip can be tried again.
  EXPECT_EQ(OpenClip(none, "noextension", true), 7u);
  EXPECT_FALSE(none.QueryOpen());
  EXPECT_EQ(OpenClip(none, "x.unknown", true), 7u);
  StreamsClip empty;
  EXPECT_EQ(empty.Open(), 5u);  // no path
  EXPECT_EQ(empty.Close(), 0u);
}

TEST_F(StreamsClipTest, PreferredClassThenEveryServingClassInOrder) {
  // Key 7 names an extension and key 6, at the same index, the class wanted for it.
  auto prefer = [](StreamsClip& clip, const char* ext, const char* cls) {
    StreamsDataClip c;
    StreamsPath e(ext), k(cls);
    c.SetType(7, e, 0);
    c.SetType(6, k, 0);
    c.SetType(2, 1LL);
    ASSERT_EQ(clip.Set(c), 0u);
  };
  {
    StreamsClip clip;
    // The preference is given in capitals and the file name in small letters, so the match has to
    // ignore case here too.
    prefer(clip, "MOV", "StreamsFileQt");
    ASSERT_EQ(OpenClip(clip, "a.mov", true), 0u);
    EXPECT_TRUE(Saw("StreamsFileQt:open-write:a.mov"));
    EXPECT_FALSE(Saw("StreamsFileMov:open-write:a.mov"));
  }
  {
    StreamsClip clip;
    prefer(clip, "tga", "StreamsFileDpx");  // does not serve tga: second pass
    ASSERT_EQ(OpenClip(clip, "x.tga", true), 0u);
    EXPECT_EQ(clip.QueryGenre() & 0x80, 0x80u);
  }
  // A class that refuses the file: the next serving class opens it.
  Make("b.mov", "frames=10 refuse=StreamsFileMov");
  StreamsClip reader;
  // The Mov class is asked first and answers 7; the clip must carry on to Qt and not report that
  // 7.
  ASSERT_EQ(OpenClip(reader, "b.mov", false, true), 0u);
  EXPECT_TRUE(Saw("StreamsFileQt:open-read:b.mov"));
}

TEST_F(StreamsClipTest, SequenceWritingDropsTheMainFileAndWritesNumberedFiles) {
  StreamsClip clip;
  Options(clip, true, true, false);
  Media(clip, 1920, 1080, VyxTimeBase(24, 1), 2);
  // The endpoint creates clip.dpx as soon as it opens for writing, so its absence below shows that
  // the clip removed it, not that it was never made.
  ASSERT_EQ(OpenClip(clip, "clip.dpx", true), 0u);
  EXPECT_FALSE(Exists(P("clip.dpx")));  // the main endpoint's file is removed again
  EXPECT_TRUE(Exists(P("clip.wav")));
  EXPECT_TRUE(Saw("StreamsFileWav:open-write:clip.wav"));
  EXPECT_EQ(clip.QueryGenre() & 0x88, 0x88u);
  StreamsDataClip c;
  clip.Query(c);
  // A sequence has no main file, so key 5 stays empty until an image has been written.
  EXPECT_TRUE(c.QueryPath(5).QueryEmpty());

  // The image number becomes eight digits before the extension: 12 gives clip00000012.dpx. The gap
  // between 0 and 12 shows that the name follows the image's own number and not a count of writes.
  for (long long n : {0LL, 12LL}) {
    StreamsDataVideoImage image;
    image.SetType(6, n);
    ASSERT_EQ(clip.Write(image), 0u);
  }
  EXPECT_TRUE(Exists(P("clip00000000.dpx")));
  EXPECT_TRUE(Exists(P("clip00000012.dpx")));
  EXPECT_TRUE(Saw("StreamsFileDpx:write:StreamsDataVideoImage:clip00000012.dpx"));
  clip.Query(c);
  EXPECT_EQ(Base(c.QueryPath(5).QueryString()), "clip00000000.dpx");  // frame 0's file

  StreamsDataBlip block;
  ASSERT_EQ(clip.Write(block), 0u);
  EXPECT_TRUE(Saw("StreamsFileWav:write:StreamsDataBlip:clip.wav"));
  clip.Close();
}

TEST_F(StreamsClipTest, ASequenceIsMarkedFromItsFirstFrameUntilItIsFinished) {
  // Tries for the lock through a descriptor of its own. flock locks belong to the open file, so a
  // lock held elsewhere in this same process still blocks it. A path that cannot be opened also
  // gives false, hence the check beforehand that the mark exists. Closing the descriptor gives
  // back a lock it did get.
  auto lockable = [](const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return locked;
  };
  const std::string mark = P("clip00000000.dpx.recording");
  StreamsClip clip;
  Options(clip, true, true, false);
  Media(clip, 1920, 1080, VyxTimeBase(24, 1), 2);
  ASSERT_EQ(OpenClip(clip, "clip.dpx", true), 0u);
  EXPECT_FALSE(Exists(mark));  // no frame yet
  StreamsDataVideoImage image;
  image.SetType(6, 0LL);
  ASSERT_EQ(clip.Write(image), 0u);
  ASSERT_TRUE(Exists(mark));
  std::ifstream in(mark);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The mark holds a heading line, the first image's file and the audio file, by name without a
  // folder.
  EXPECT_EQ(text, "Lumaro image sequence 1\nclip00000000.dpx\nclip.wav\n");
  EXPECT_FALSE(lockable(mark));  // held while the recording runs
  image.SetType(6, 1LL);
  ASSERT_EQ(clip.Write(image), 0u);
  // Close takes the mark away and leaves the images.
  clip.Close();
  EXPECT_FALSE(Exists(mark));
  EXPECT_TRUE(Exists(P("clip00000001.dpx")));

  // A mark already there (here a link out of the folder) refuses the frame
  // and is left as it is.
  Make("outside.txt", "keep");
  ASSERT_EQ(symlink(P("outside.txt").c_str(), P("other00000000.dpx.recording").c_str()), 0);
  StreamsClip other;
  Options(other, true, false, false);
  ASSERT_EQ(OpenClip(other, "other.dpx", true), 0u);
  // The record still carries number 1 from the first clip, and the link stands at the name for
  // image 0.
  image.SetType(6, 0LL);
  EXPECT_NE(other.Write(image), 0u);
  other.Close();
  std::ifstream kept(P("outside.txt"));
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "keep");
  // The refusal has to come before the image file is created.
  EXPECT_FALSE(Exists(P("other00000000.dpx")));
}

TEST_F(StreamsClipTest, SequenceWritingKeepsAnExistingFileOfThatName) {
  // The file is there before the clip opens, so the removal seen with clip.dpx in the test above
  // must not happen to it.
  Make("keep.dpx", "the user's own picture");
  StreamsClip clip;
  Options(clip, true, false, false);
  ASSERT_EQ(OpenClip(clip, "keep.dpx", true), 0u);
  clip.Close();
  EXPECT_TRUE(Exists(P("keep.dpx")));
}

TEST_F(StreamsClipTest, RawVideoAudioGoesBesideItOnlyWhenEnabled) {
  {
    StreamsClip clip;
    Options(clip, true, true, false);
    Media(clip, 1920, 1080, VyxTimeBase(25, 1), 2);
    ASSERT_EQ(OpenClip(clip, "clip.vyxv", true), 0u);
    EXPECT_TRUE(Saw("StreamsFileRawA:open-write:clip.vyxa"));
    StreamsDataClip c;
    clip.Query(c);
    EXPECT_EQ(Base(c.QueryPath(5).QueryString()), "clip.vyxv");
  }
  g_events.clear();
  {
    StreamsClip clip;
    // The media record still asks for two channels, so the audio option alone decides that no file
    // is made.
    Options(clip, true, false, false);
    Media(clip, 1920, 1080, VyxTimeBase(25, 1), 2);
    ASSERT_EQ(OpenClip(clip, "quiet.vyxv", true), 0u);
    EXPECT_FALSE(Exists(P("quiet.vyxa")));
  }
}

TEST_F(StreamsClipTest, SideFileThatCannotBeMadeIsReported) {
  mkdir(P("busy.vyxa").c_str(), 0755);  // a folder where the audio file would go
  StreamsClip clip;
  TestSink sink;
  clip.Connect(sink, 0);
  Options(clip, true, true, false);
  Media(clip, 1920, 1080, VyxTimeBase(25, 1), 2);
  // Opening a folder with "wb" fails, so the endpoint for the audio file answers 5. The clip turns
  // that into a flag and a message for the sink in slot 0, not into a failed open.
  ASSERT_EQ(OpenClip(clip, "busy.vyxv", true), 0u);  // the clip still runs
  EXPECT_EQ(clip.QueryMissingSideFiles(), static_cast<unsigned int>(StreamsClip::kMissingAudioFile));
  EXPECT_NE(sink.Joined().find("no audio file"), std::string::npos);
  // The sink is declared after the clip and so destroyed before it; disconnecting keeps the clip
  // from holding a pointer to a dead object.
  clip.Disconnect(0);
}

TEST_F(StreamsClipTest, CaptionFileOnlyForStandardDefinition) {
  {
    StreamsClip clip;
    Options(clip, true, true, true);
    // 720 by 486 is the standard definition size; the 1920 by 1080 clip below has the same options
    // and rate, so only the size differs.
    Media(clip, 720, 486, VyxTimeBase(30000, 1001), 2);
    ASSERT_EQ(OpenClip(clip, "sd.mov", true), 0u);
    EXPECT_TRUE(Exists(P("sd.scc")));
    EXPECT_EQ(clip.QueryGenre() & 0x20, 0x20u);

    // Image, audio and captions go to the movie; a caption record without
    // data bytes also to the caption file, one with data bytes never.
    StreamsDataVideoImage image;
    StreamsDataBlip block;
    StreamsDataAncillary captions;
    for (StreamsData* r : std::vector<StreamsData*>{&image, &block, &captions}) ASSERT_EQ(clip.Write(*r), 0u);
    EXPECT_TRUE(Saw("StreamsFileMov:write:StreamsDataVideoImage:sd.mov"));
    EXPECT_TRUE(Saw("StreamsFileMov:write:StreamsDataBlip:sd.mov"));
    EXPECT_TRUE(Saw("StreamsFileMov:write:StreamsDataAncillary:sd.mov"));
    EXPECT_TRUE(Saw("StreamsFileScc:write:StreamsDataAncillary:sd.scc"));
    g_events.clear();
    // Key 10 is the number of data bytes, 0 in the fresh record written before.
    captions.SetType(10, 4LL);
    clip.Write(captions);
    EXPECT_FALSE(Saw("StreamsFileScc:write:StreamsDataAncillary:sd.scc"));
  }
  StreamsClip hd;
  Options(hd, true, true, true);
  Media(hd, 1920, 1080, VyxTimeBase(30000, 1001), 2);
  ASSERT_EQ(OpenClip(hd, "hd.mov", true), 0u);
  EXPECT_FALSE(Exists(P("hd.scc")));
  // Caption support is still reported without the side file: the Mov row's 0x2F contains 0x20.
  EXPECT_EQ(hd.QueryGenre() & 0x20, 0x20u);
}

TEST_F(StreamsClipTest, CaptionFileReadAtTheMovieRate) {
  Make("pal/pal.mov", "frames=50 rate=25");
  // An empty caption file names no rate, so the 25 in its log entry can only have been handed over
  // by the clip from the movie.
  Make("pal/pal.scc");
  StreamsClip clip;
  ASSERT_EQ(OpenClip(clip, "pal/pal.mov", false, true), 0u);
  EXPECT_TRUE(Saw("StreamsFileScc:open-read:pal.scc"));
  EXPECT_TRUE(Saw("StreamsFileScc:rate:25"));
}

TEST_F(StreamsClipTest, ReadingSequencesStillsAndAudioOnlyFiles) {
  // Each in a folder of its own: a sequence takes any audio file beside it.
  for (const char* name : {"seq/shot_0001.dpx", "seq/shot_0002.dpx", "seq/shot_0003.dpx"}) Make(name, "frames=1");
  Make("still/still.tga", "frames=1");
  Make("tone/tone.wav", "channels=2 samples=48100");  // 30.06 frames at 29.97
  struct Case {
    const char* name;
    uint64_t genre;
    long long frames;
  };
  // The sequence's 3 is the number of files, as each says "frames=1". At 48000 Hz and 30000/1001 a
  // frame takes 1601.6 samples, so 30 frames use 48048 of the 48100 and the remaining 52 make no
  // further frame.
  for (Case c : {Case{"seq/shot_0001.dpx", 0x80, 3}, Case{"still/still.tga", 0x40, 1}, Case{"tone/tone.wav", 0x08, 30}}) {
    StreamsClip clip;
    ASSERT_EQ(OpenClip(clip, c.name, false, true), 0u) << c.name;
    EXPECT_EQ(clip.QueryGenre(), c.genre) << c.name;
    StreamsDataMedia m;
    ASSERT_EQ(clip.Query(m), 0u);
    EXPECT_EQ(m.QueryInt64(5), c.frames) << c.name;
    // The audio file states neither size nor rate, so the clip has to fill in its own defaults.
    if (c.genre == 0x08) {
      EXPECT_EQ(m.QueryInt64(13), 720);
      EXPECT_EQ(m.QueryInt64(14), 486);
      EXPECT_TRUE(m.QueryTimeBase(6) == VyxTimeBase(30000, 1001));
    }
  }
}

TEST_F(StreamsClipTest, ReadingRawVideoWithItsAudioFile) {
  Make("clip.vyxv", "frames=100");
  Make("clip.vyxa", "channels=8 audiocode=1234");
  StreamsClip clip;
  ASSERT_EQ(OpenClip(clip, "clip.vyxv", false, true), 0u);
  EXPECT_EQ(clip.QueryGenre(), 0x14u);
  StreamsDataMedia m;
  ASSERT_EQ(clip.Query(m), 0u);
  // The raw video file has no "channels" or "audiocode" word and would give 0 for both, so 8 and
  // 1234 come from the audio file.
  EXPECT_EQ(m.QueryAudioBase(7).GetChannelCount(), 8u);
  EXPECT_EQ(m.QueryInt64(4), 1234);
  StreamsDataBlip block;
  ASSERT_EQ(clip.Read(block), 0u);
  EXPECT_TRUE(Saw("StreamsFileRawA:read:StreamsDataBlip:clip.vyxa"));
  StreamsDataAncillary anc;
  EXPECT_EQ(clip.Read(anc), 3u);  // no captions
}

TEST_F(StreamsClipTest, EmptyMovieAndOpenModes) {
  Make("empty.mov", "frames=0");
  StreamsClip clip;
  EXPECT_EQ(OpenClip(clip, "empty.mov", false, true), 3u);
  EXPECT_FALSE(clip.QueryOpen());
  EXPECT_EQ(clip.Close(), 0u);

  g_events.clear();
  StreamsClip neither;
  // With neither switch set the clip counts as open, though no module was opened.
  EXPECT_EQ(OpenClip(neither, "x.mov", false, false), 0u);
  EXPECT_TRUE(neither.QueryOpen());
  EXPECT_TRUE(g_events.empty());

  // Both keys: the writing side opens, then the reading side replaces it
  // and its answer counts (the file it finds has no frames).
  StreamsClip both;
  Options(both, true, false, false);
  // The writing side leaves an empty both.mov on disk, the reading side finds it without frames,
  // and 3 is the same answer as for empty.mov above.
  EXPECT_EQ(OpenClip(both, "both.mov", true, true), 3u);
  EXPECT_TRUE(Saw("StreamsFileMov:open-write:both.mov"));
  EXPECT_TRUE(Saw("StreamsFileMov:close"));  // the writing side's module released first
}

TEST_F(StreamsClipTest, ReadingSequenceFramesAndOverrides) {
  for (const char* name : {"shot_0001.dpx", "shot_0006.dpx"}) Make(name, "frames=1");
  StreamsClip clip;
  StreamsDataClip c;
  c.SetType(9, 2LL);
  c.SetType(11, VyxTimeBase(25, 1));
  ASSERT_EQ(clip.Set(c), 0u);
  ASSERT_EQ(OpenClip(clip, "shot_0001.dpx", false, true), 0u);
  EXPECT_EQ(clip.QueryGenre(), 0x40u);  // shot_0002 is missing: a still
  // Treat it as a sequence all the same: read image 5 as shot_0006.
  StreamsClip seq;
  // Image 1 is now followed by image 2, which is enough for a sequence even though images 3 to 5
  // are absent.
  Make("shot_0002.dpx", "frames=1");
  ASSERT_EQ(seq.Set(c), 0u);
  ASSERT_EQ(OpenClip(seq, "shot_0001.dpx", false, true), 0u);
  ASSERT_EQ(seq.QueryGenre() & 0x80, 0x80u);
  StreamsDataVideoImage image;
  // Numbers count from 0 at the file that was opened: 1 + 5 gives shot_0006.
  image.SetType(6, 5LL);
  ASSERT_EQ(seq.Read(image), 0u);
  EXPECT_TRUE(Saw("StreamsFileDpx:read:StreamsDataVideoImage:shot_0006.dpx"));
  EXPECT_TRUE(image.QueryTimeBase(9) == VyxTimeBase(25, 1));  // override over the file's rate
  StreamsDataVideoImage missing;
  missing.SetType(6, 7LL);
  // Image 7 would be shot_0008, which does not exist. The record still gets the rate, so a caller
  // can keep time across a missing image.
  EXPECT_EQ(seq.Read(missing), 3u);
  EXPECT_TRUE(missing.QueryTimeBase(9) == VyxTimeBase(25, 1));
  StreamsDataMedia m;
  seq.Query(m);
  EXPECT_TRUE(m.QueryTimeBase(6) == VyxTimeBase(25, 1));
}

TEST_F(StreamsClipTest, DisabledStreamsAndFrameFanOut) {
  StreamsClip clip;
  Options(clip, false, false, false);
  ASSERT_EQ(OpenClip(clip, "off.mov", true), 0u);
  // Opening has logged entries of its own; they are dropped so that an empty log means no write
  // reached the module.
  g_events.clear();
  StreamsDataVideoImage image;
  StreamsDataBlip block;
  StreamsDataAncillary captions;
  // A stream that is switched off swallows its records and answers 0, so the caller need not know
  // the options.
  EXPECT_EQ(clip.Write(image), 0u);
  EXPECT_EQ(clip.Write(block), 0u);
  EXPECT_EQ(clip.Write(captions), 0u);
  EXPECT_TRUE(g_events.empty());
  clip.Close();

  StreamsClip movie;
  Options(movie, true, true, true);
  Media(movie, 1920, 1080, VyxTimeBase(25, 1), 2);
  ASSERT_EQ(OpenClip(movie, "fan.mov", true), 0u);
  g_events.clear();
  StreamsDataFrame frame;
  frame.AddData(&image, true);
  frame.AddData(&block, true);
  frame.AddData(&captions, true);
  EXPECT_EQ(movie.Write(frame), 0u);
  // One frame record becomes exactly three writes, checked by position because the order of image,
  // audio and captions matters here.
  ASSERT_EQ(g_events.size(), 3u);
  EXPECT_EQ(g_events[0], "StreamsFileMov:write:StreamsDataVideoImage:fan.mov");
  EXPECT_EQ(g_events[1], "StreamsFileMov:write:StreamsDataBlip:fan.mov");
  EXPECT_EQ(g_events[2], "StreamsFileMov:write:StreamsDataAncillary:fan.mov");
}

TEST_F(StreamsClipTest, AudioWithoutAudioGenreAnswersZero) {
  StreamsClip clip;
  Options(clip, true, true, false);
  Media(clip, 1920, 1080, VyxTimeBase(25, 1), 0);
  ASSERT_EQ(OpenClip(clip, "mute.avi", true), 0u);  // avi rows have 0x08 of their own
  StreamsClip still;
  Options(still, true, true, false);
  Media(still, 1920, 1080, VyxTimeBase(25, 1), 0);
  ASSERT_EQ(OpenClip(still, "mute.tga", true), 0u);
  g_events.clear();
  StreamsDataBlip block;
  // With no channels there is no audio file beside the picture, and the block is dropped without
  // an error.
  EXPECT_EQ(still.Write(block), 0u);
  EXPECT_TRUE(g_events.empty());
}

// Stands in for a sample converter and records what it was given.
class Converter : public StreamsLib {
public:
  StreamsErr Do(StreamsData& in, StreamsData& out) override {
    // Read before anything is stored in the output, so it shows the format the clip had prepared
    // there.
    channels = out.QueryAudioBase(4).GetChannelCount();
    out.SetType(4, out.QueryAudioBase(4));
    // A value the block read did not have; finding 8 in the caller's block shows that the
    // converted result was passed back.
    out.SetType(2, 8LL);
    out.SetType(3, in.QueryInt64(3));
    ++calls;
    return 0;
  }
  unsigned int channels = 0;
  int calls = 0;
};

TEST_F(StreamsClipTest, AudioSlotsConvertAndReceive) {
  Make("sound.mov", "frames=10 channels=6");
  StreamsClip clip;
  Converter conv;
  TestSink receiver;  // takes buffers only: a block is refused with 3
  // Slot 4 takes the converter and slot 6, further down, the receiver that gets the audio after
  // it.
  clip.Connect(conv, 4);
  ASSERT_EQ(OpenClip(clip, "sound.mov", false, true), 0u);
  StreamsDataBlip block;
  block.SetType(4, VyxAudioBase(48000, 2, 6, 0, 0, 1));
  block.SetType(3, 9LL);
  ASSERT_EQ(clip.Read(block), 0u);
  EXPECT_EQ(conv.channels, 6u);  // the fresh block keeps the channels
  EXPECT_EQ(block.QueryInt64(2), 8);
  clip.Connect(receiver, 6);
  EXPECT_EQ(clip.Read(block), 3u);  // the receiver's answer
  // Both objects are destroyed before the clip, so they are taken out of its slots first.
  clip.Disconnect(4);
  clip.Disconnect(6);
}

TEST_F(StreamsClipTest, StreamingAMovieAllocatesNothingPerFrame) {
  Make("stream.mov", "frames=1000 channels=2");
  StreamsClip clip;
  ASSERT_EQ(OpenClip(clip, "stream.mov", false, true), 0u);
  StreamsDataVideoImage image;
  StreamsDataBlip block;
  StreamsDataAncillary anc;
  // From here on the fakes build no log text, which leaves the clip's own allocations to be
  // counted.
  g_quiet = true;
  // One read of each kind goes first, so anything set up once and kept is outside the measured
  // loop.
  clip.Read(image);  // warm-up
  clip.Read(block);
  long before = g_news;
  for (long long n = 0; n < 200; ++n) {
    image.SetType(6, n);
    ASSERT_EQ(clip.Read(image), 0u);
    ASSERT_EQ(clip.Read(block), 0u);
    clip.Read(anc);
  }
  EXPECT_EQ(g_news - before, 0);
}

TEST_F(StreamsClipTest, SequenceImagesMakeTheirRecordsPerFrame) {
  StreamsClip clip;
  Options(clip, true, false, false);
  ASSERT_EQ(OpenClip(clip, "seq.dpx", true), 0u);
  StreamsDataVideoImage image;
  // Keeps log text out of the count, so that the minimum below is not met by the log alone.
  g_quiet = true;
  long before = g_news;
  for (long long n = 0; n < 5; ++n) {
    image.SetType(6, n);
    ASSERT_EQ(clip.Write(image), 0u);
  }
  // Five images at three allocations each give a lower bound of 15, in contrast to the movie test,
  // which allows none.
  EXPECT_GE(g_news - before, 5 * 3);  // at least an endpoint, a module and a record each
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(Exists(P("seq0000000" + std::to_string(n) + ".dpx")));
}

TEST_F(StreamsClipTest, MediaPluginProvidesAClassByItsId) {
  StreamsClip::CacheCapsIfNeeded();
  // Two rows carry the same id, the one that cannot be loaded first, so the lookup has to go on
  // past a failure to find the second.
  StreamsClip::AddMediaPlugin("/nonexistent/libnothing.so", "StreamsFileX");
  StreamsClip::AddMediaPlugin(VYX_TEST_PLUGIN, "StreamsFileX");
  StreamsClip clip;
  // Catches what is printed while the rows are tried; the text is thrown away.
  testing::internal::CaptureStdout();
  StreamsLib* module = clip.MediaFactory2("StreamsFileX");
  testing::internal::GetCapturedStdout();
  ASSERT_NE(module, nullptr);  // the broken row is passed over
  EXPECT_STREQ(module->Id(), "StreamsFileX");
  StreamsDataMedia m;
  m.SetType(13, 4096LL);
  EXPECT_EQ(module->Set(m), 0u);
  module->Close();
  // Modules from the factory belong to the caller, the registered ones below included.
  delete module;
  EXPECT_EQ(clip.MediaFactory2("StreamsFileNone"), nullptr);
  StreamsLib* mov = clip.MediaFactory2("StreamsFileMov");
  ASSERT_NE(mov, nullptr);
  delete mov;
}

TEST_F(StreamsClipTest, OtherRecordsAndDeinterleave) {
  StreamsClip clip;
  StreamsDataBlip other;
  EXPECT_EQ(clip.Set(other), 3u);
  EXPECT_EQ(clip.Query(other), 3u);
  StreamsDataBuffer buffer;
  EXPECT_EQ(clip.Read(buffer), 3u);
  EXPECT_EQ(clip.Write(buffer), 3u);

  StreamsDataBlip block;
  // Two bytes a sample and two channels, so the 8 bytes hold two samples for each channel.
  block.SetType(4, VyxAudioBase(48000, 2, 2, 0, 0, 1));
  block.SetType(2, 8LL);
  unsigned char* p = static_cast<unsigned char*>(block.QueryPointer(1));
  const unsigned char lr[] = {1, 2, 3, 4, 5, 6, 7, 8};  // L0 R0 L1 R1
  std::memcpy(p, lr, 8);
  ASSERT_EQ(clip.AudioDeinterleave(block), 0u);
  // The pointer is asked for again, so the check does not depend on the data having stayed in the
  // same place.
  p = static_cast<unsigned char*>(block.QueryPointer(1));
  // The left samples {1,2} and {5,6} come first, then the right ones {3,4} and {7,8}; the bytes
  // within a sample keep their order.
  EXPECT_EQ(std::vector<unsigned char>(p, p + 8), (std::vector<unsigned char>{1, 2, 5, 6, 3, 4, 7, 8}));
  EXPECT_EQ(block.QueryAudioBase(4).GetInterleaved(), 0u);
}

}  // namespace
