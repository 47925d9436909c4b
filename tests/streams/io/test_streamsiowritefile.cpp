#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "streamsiowritefile.h"
#include "vyxtestenv.h"

namespace {

std::string WrittenBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that differ from write to write and along a write, so a piece in
// the wrong place shows.
std::string Pattern(int write, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((write * 31 + i * 7 + i / 4096) & 0xFF);
  return bytes;
}

const long long kMiB = 1 << 20;
const long long kBlock = StreamsIoWriteFile::kBlock;
const long long kBuffer = StreamsIoWriteFile::kBufferBytes;

struct Step {
  enum Kind { kWrite, kWriteAligned, kSeek } kind;
  long long value;
  int whence;
};

Step W(long long size) { return {Step::kWrite, size, 0}; }
Step A(long long size) { return {Step::kWriteAligned, size, 0}; }
Step S(long long offset, int whence) { return {Step::kSeek, offset, whence}; }

}  // namespace

// Every sequence leaves exactly the bytes a plain file model expects, with
// the file's size and the position after each step, whether the writer goes
// around the page cache or through it.
TEST(StreamsIoWriteFile, WritesExactlyTheBytes) {
  const std::string dir = vyxtest::MakeTempFolder("iowritefile");
  const struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"nothing", {}},
      {"one byte", {W(1)}},
      {"one block", {W(kBlock)}},
      {"a block less one, then two", {W(kBlock - 1), W(2)}},
      {"frames after a 16-byte header, each with a 4-byte time code",
       {W(16), A(3 * kMiB), W(4), A(3 * kMiB), W(4), A(3 * kMiB), W(4)}},
      {"more than two buffers in one call", {W(2 * kBuffer + 5)}},
      {"aligned memory at an aligned position, then unaligned", {A(3 * 2 * kBlock), W(7), A(kBlock), A(2 * kBlock + 3)}},
      {"header patched after the data, then more at the end", {W(16), W(5 * kMiB), S(8, SEEK_SET), W(8), S(0, SEEK_END), W(100)}},
      {"back from the position and over the end", {W(10000), S(-5000, SEEK_CUR), W(20000)}},
      {"a seek past the end leaves zeros", {W(3), S(10, SEEK_END), W(2)}},
      {"a seek to where the writer stands", {W(5000), S(5000, SEEK_SET), W(5000)}},
  };
  int n = 0;
  for (const bool direct : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (direct ? ", direct allowed" : ", through the page cache"));
      const std::string path = dir + "/f" + std::to_string(n++);
      StreamsIoWriteFile file(direct);
      ASSERT_TRUE(file.Open(path));
      std::string expected;
      long long position = 0;
      int write = 0;
      for (const Step& step : c.steps) {
        if (step.kind == Step::kSeek) {
          const long long to = step.whence == SEEK_SET   ? step.value
                               : step.whence == SEEK_CUR ? position + step.value
                                                         : (long long)expected.size() + step.value;
          ASSERT_TRUE(file.Seek(step.value, step.whence));
          position = to;
        } else {
          const std::string bytes = Pattern(++write, size_t(step.value));
          const char* from = bytes.data();
          void* aligned = nullptr;
          if (step.kind == Step::kWriteAligned) {
            ASSERT_EQ(0, posix_memalign(&aligned, size_t(kBlock), bytes.size()));
            std::copy(bytes.begin(), bytes.end(), static_cast<char*>(aligned));
            from = static_cast<const char*>(aligned);
          } else if (step.value >= kBlock && reinterpret_cast<uintptr_t>(from) % kBlock == 0) {
            from = nullptr;  // keep this one unaligned: copy it one byte on
          }
          std::string shifted;
          if (from == nullptr) {
            shifted = " " + bytes;
            from = shifted.data() + 1;
          }
          EXPECT_TRUE(file.Write(from, bytes.size()));
          std::free(aligned);
          if ((long long)expected.size() < position) expected.resize(size_t(position), '\0');
          expected.replace(size_t(position), std::min(bytes.size(), expected.size() - size_t(position)), bytes);
          position += (long long)bytes.size();
        }
        EXPECT_EQ(position, file.Tell());
      }
      EXPECT_EQ((long long)expected.size(), file.Size());
      EXPECT_TRUE(file.Close());
      const std::string got = WrittenBytes(path);
      ASSERT_EQ(expected.size(), got.size());
      EXPECT_TRUE(got == expected) << "the bytes differ";
      std::remove(path.c_str());
    }
  }
}

// A push leaves on disk every byte written, the last partial block's too,
// as a movie's journal needs before it names them; writing goes on after it
// as before.
TEST(StreamsIoWriteFile, PushLeavesEveryByteOnDisk) {
  const std::string dir = vyxtest::MakeTempFolder("iowritepush");
  for (const bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "direct allowed" : "through the page cache");
    const std::string path = dir + (direct ? "/direct" : "/cached");
    StreamsIoWriteFile file(direct);
    ASSERT_TRUE(file.Open(path));
    std::string expected;
    for (int write = 1; write <= 5; ++write) {
      // A header, then frames of a size no block divides, none aligned.
      const std::string bytes = " " + Pattern(write, write == 1 ? 16 : 100003);
      ASSERT_TRUE(file.Write(bytes.data() + 1, bytes.size() - 1));
      expected += bytes.substr(1);
      ASSERT_TRUE(file.Push());
      EXPECT_TRUE(WrittenBytes(path) == expected) << "after write " << write;
      EXPECT_EQ((long long)expected.size(), file.Size());
    }
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(WrittenBytes(path) == expected);
  }
}

TEST(StreamsIoWriteFile, SeekBeforeTheStartAndClosedFile) {
  const std::string path = vyxtest::MakeTempFolder("iowritefile-seek") + "/f";
  StreamsIoWriteFile file;
  EXPECT_FALSE(file.Write("x", 1)) << "not open";
  EXPECT_FALSE(file.Close()) << "not open";
  ASSERT_TRUE(file.Open(path));
  EXPECT_FALSE(file.Open(path)) << "already open";
  ASSERT_TRUE(file.Write("abc", 3));
  EXPECT_FALSE(file.Seek(-4, SEEK_CUR));
  EXPECT_FALSE(file.Seek(-1, SEEK_SET));
  EXPECT_EQ(3, file.Tell());
  EXPECT_TRUE(file.Close());
  EXPECT_EQ("abc", WrittenBytes(path));
}

// Only a regular file is written: a folder, a named pipe (read or not, the
// open never waits for a reader) or a link in the path's place is refused in
// words and left as it was, with direct I/O and without.
TEST(StreamsIoWriteFile, OnlyARegularFileIsOpened) {
  const std::string dir = vyxtest::MakeTempFolder("iowritefile-kinds");
  const std::string target = dir + "/target";
  {
    std::ofstream(target) << "kept";
  }
  ASSERT_EQ(::mkdir((dir + "/folder").c_str(), 0700), 0);
  ASSERT_TRUE(vyxtest::MakeFifo(dir + "/read-pipe"));
  ASSERT_TRUE(vyxtest::MakeFifo(dir + "/lone-pipe"));
  ASSERT_EQ(::symlink(target.c_str(), (dir + "/link").c_str()), 0);
  const int reader = ::open((dir + "/read-pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"folder", "is a folder"},
      {"read-pipe", "is not a regular file"},
      {"lone-pipe", "is not a regular file"},
      {"link", "is a symbolic link"},
  };
  for (bool direct : {true, false}) {
    for (const auto& c : cases) {
      const std::string path = dir + "/" + c.name;
      SCOPED_TRACE(path + (direct ? " direct" : " through the page cache"));
      StreamsIoWriteFile file(direct);
      bool opened = true;
      // An open that waits for a pipe's reader is let go by one, and fails.
      const bool returned = vyxtest::ReturnsWithin([&] { opened = file.Open(path); }, 30,
                                                   [&] { vyxtest::ReleaseFifoWriter(path); });
      EXPECT_TRUE(returned);
      EXPECT_FALSE(opened);
      EXPECT_EQ(file.Why(), path + " " + c.why);
    }
  }
  ::close(reader);
  EXPECT_EQ(WrittenBytes(target), "kept");
  struct stat st {};
  EXPECT_TRUE(::lstat((dir + "/link").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  EXPECT_TRUE(::stat((dir + "/folder").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  // A regular file is emptied and written.
  StreamsIoWriteFile file;
  ASSERT_TRUE(file.Open(target)) << file.Why();
  ASSERT_TRUE(file.Write("new", 3));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(WrittenBytes(target), "new");
}

// In a child process: the file size limit set, a write that ends short of
// it and one that crosses it; exits 0 when the first was reported done and
// the second, or the close after it, was not.
static void WritePastLimit(const std::string& path, bool direct, const std::string& bytes, long long limit) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit size{rlim_t(limit), rlim_t(limit)};
  setrlimit(RLIMIT_FSIZE, &size);
  StreamsIoWriteFile file(direct);
  const bool ok = file.Open(path) && file.Write(bytes.data(), size_t(limit - 100));
  const bool over = file.Write(bytes.data() + limit - 100, 300);
  const bool closed = file.Close();
  _exit(ok && !(over && closed) ? 0 : 1);
}

// A write the file cannot take whole (here past the process's file size
// limit, where write() first comes back short) is never reported as done:
// by the write itself when it goes straight out, else by the close that
// writes the writer's last block. What the file holds is the bytes before
// the limit.
TEST(StreamsIoWriteFile, ShortWritesAreNotTakenForDone) {
  const std::string dir = vyxtest::MakeTempFolder("iowritefile-limit");
  const long long limit = 3 * kBlock + 100;
  const std::string bytes = Pattern(1, size_t(limit) + 1000);
  for (const bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "direct allowed" : "through the page cache");
    const std::string path = dir + (direct ? "/direct" : "/buffered");
    EXPECT_EXIT(WritePastLimit(path, direct, bytes, limit), ::testing::ExitedWithCode(0), "");
    const std::string got = WrittenBytes(path);
    EXPECT_LE((long long)got.size(), limit);
    ASSERT_GE((long long)got.size(), limit - 100);
    EXPECT_TRUE(got == bytes.substr(0, got.size()));
  }
}
