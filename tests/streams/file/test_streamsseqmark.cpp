// The mark an image sequence being written keeps beside its frames: made
// without following links or writing over anything, locked while held, read
// back only as the writer writes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "filepeer.h"
#include "streamsfileseqmark.h"
#include "vyxtestenv.h"

using namespace filetest;

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Whether another open of the file can take its lock now.
bool Lockable(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return locked;
}

bool Parses(const std::string& text, StreamsSeqMark::Contents* out = nullptr) {
  StreamsSeqMark::Contents contents;
  std::string error;
  const bool ok = StreamsSeqMark::Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), contents, &error);
  if (!ok) {
    EXPECT_FALSE(error.empty());
  }
  if (out) *out = contents;
  return ok;
}

}  // namespace

TEST(StreamsSeqMark, HeldFromCreateUntilFinishAndLeftByAWriterThatEnds) {
  const std::string folder = vyxtest::MakeTempFolder("seqmark");
  const std::string frame = folder + "/take_00000000.dpx";
  const std::string mark = frame + StreamsSeqMark::kSuffix;
  {
    StreamsSeqMark held;
    ASSERT_EQ(held.Create(frame, folder + "/take_.wav"), 0);
    EXPECT_EQ(held.QueryPath(), mark);
    EXPECT_FALSE(Lockable(mark));  // a running recording holds it
    const std::vector<uint8_t> bytes = Load(mark);
    StreamsSeqMark::Contents contents;
    ASSERT_TRUE(Parses(std::string(bytes.begin(), bytes.end()), &contents));
    EXPECT_EQ(contents.frame, "take_00000000.dpx");  // names in the mark's own folder
    EXPECT_EQ(contents.audio, "take_.wav");
    // A second writer of the same sequence is refused.
    StreamsSeqMark second;
    EXPECT_EQ(second.Create(frame, ""), EEXIST);
  }
  // The first frame's size is noted once it is written, and only once.
  {
    StreamsSeqMark sized;
    ASSERT_EQ(unlink(mark.c_str()), 0);
    ASSERT_EQ(sized.Create(frame, ""), 0);
    EXPECT_EQ(sized.NoteFirstFrame(), 0);  // not there yet: nothing noted
    ASSERT_TRUE(Save(frame, std::vector<uint8_t>(4160, 7)));
    EXPECT_EQ(sized.NoteFirstFrame(), 0);
    ASSERT_TRUE(Save(frame, std::vector<uint8_t>(100, 7)));
    EXPECT_EQ(sized.NoteFirstFrame(), 0);
    const std::vector<uint8_t> bytes = Load(mark);
    StreamsSeqMark::Contents contents;
    ASSERT_TRUE(Parses(std::string(bytes.begin(), bytes.end()), &contents));
    EXPECT_EQ(contents.frameSize, 4160u);
    EXPECT_EQ(contents.frame, "take_00000000.dpx");
    EXPECT_FALSE(Lockable(mark));
  }
  // The writer ended without finishing (a crash): the mark stays, free.
  ASSERT_TRUE(Exists(mark));
  EXPECT_TRUE(Lockable(mark));
  ASSERT_EQ(unlink(mark.c_str()), 0);

  StreamsSeqMark finished;
  ASSERT_EQ(finished.Create(frame, ""), 0);
  EXPECT_EQ(finished.Finish(), 0);
  EXPECT_FALSE(Exists(mark));
  EXPECT_FALSE(finished.QueryHeld());
}

TEST(StreamsSeqMark, NeverThroughALinkNorOverAFile) {
  const std::string folder = vyxtest::MakeTempFolder("seqmarklink");
  const std::string outside = folder + "/precious.txt";
  ASSERT_TRUE(Save(outside, {'k', 'e', 'e', 'p'}));
  const std::string frame = folder + "/take00000000.dpx";
  const std::string mark = frame + StreamsSeqMark::kSuffix;
  struct Case {
    const char* what;
    std::string target;  // the link's target, empty for a plain file
  } cases[] = {{"a link to a file", outside}, {"a dangling link", folder + "/nowhere"}, {"a file", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.target.empty())
      ASSERT_TRUE(Save(mark, {'x'}));
    else
      ASSERT_EQ(symlink(c.target.c_str(), mark.c_str()), 0);
    StreamsSeqMark m;
    EXPECT_EQ(m.Create(frame, ""), EEXIST);
    EXPECT_FALSE(m.QueryHeld());
    EXPECT_EQ(Load(outside), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(Exists(folder + "/nowhere"));
    if (c.target.empty()) {
      EXPECT_EQ(Load(mark), std::vector<uint8_t>{'x'});
    }
    ASSERT_EQ(unlink(mark.c_str()), 0);
  }
  // Names the mark could not hold.
  StreamsSeqMark m;
  EXPECT_EQ(m.Create(folder + "/unnumbered.dpx", ""), EINVAL);
  EXPECT_EQ(m.Create(frame, folder + "/bad\nname.wav"), EINVAL);
  EXPECT_FALSE(Exists(folder + "/unnumbered.dpx" + StreamsSeqMark::kSuffix));
}

TEST(StreamsSeqMark, OnlyWhatTheWriterWritesIsRead) {
  const std::string title = "Lumaro image sequence 1\n";
  EXPECT_TRUE(Parses(title + "a_00000000.dpx\na.wav\n"));
  EXPECT_TRUE(Parses(title + "a_00000000.dpx\n\n"));  // no sound file
  StreamsSeqMark::Contents contents;
  ASSERT_TRUE(Parses(title + "a_00000000.dpx\na.wav\n4160\n", &contents));
  EXPECT_EQ(contents.frameSize, 4160u);
  // The size line cut short by a crash: taken as none.
  ASSERT_TRUE(Parses(title + "a_00000000.dpx\na.wav\n41", &contents));
  EXPECT_EQ(contents.frameSize, 0u);
  EXPECT_EQ(contents.audio, "a.wav");
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another title", "Lumaro image sequence 2\na00000000.dpx\n\n"},
      {"no last line end", title + "a00000000.dpx\na.wav"},
      {"a line more", title + "a00000000.dpx\na.wav\nmore\n"},
      {"a line after the size", title + "a00000000.dpx\na.wav\n4160\nmore\n"},
      {"a size of 0", title + "a00000000.dpx\na.wav\n0\n"},
      {"a size with a leading zero", title + "a00000000.dpx\na.wav\n04160\n"},
      {"a size that is no number", title + "a00000000.dpx\na.wav\n41x\n"},
      {"a frame in another folder", title + "../a00000000.dpx\n\n"},
      {"an absolute frame", title + "/etc/a00000000.dpx\n\n"},
      {"a frame without number", title + "a.dpx\n\n"},
      {"a frame without extension", title + "a00000000\n\n"},
      {"the folder's parent as sound", title + "a00000000.dpx\n..\n"},
      {"sound in another folder", title + "a00000000.dpx\nx/a.wav\n"},
      {"a NUL", title + "a0000" + '\0' + "0.dpx\n\n"},
      {"a control character", title + "a\t00000000.dpx\n\n"},
      {"far too large", title + std::string(5000, 'a') + "0.dpx\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Parses(c.text));
  }
  EXPECT_FALSE(StreamsSeqMark::Parse(nullptr, 0, contents, nullptr));
}
