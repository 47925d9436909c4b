/*
 * Drives a file endpoint through real files in temporary folders and checks both the code each
 * call returns and what is left on disk. The helpers pack plain arguments into records: path and
 * flags go in through Set before Open, transfers and commands use a record that carries the answer
 * back. A result of 0 means done and 5 refused, while 3 answers a record kind that Query, Read or
 * Write does not take. Disk contents are read through separate streams, so the endpoint's own
 * answers are not the only evidence.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamsdatamedia.h"
#include "streamsio.h"
#include "vyxtestenv.h"

namespace {

// Follows symbolic links, so a link whose target is gone counts as missing.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened also gives an empty string, so a test that must tell missing from
// empty asks Exists as well.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes it
  // before the endpoint opens the path. Earlier contents are replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The settings must be in place before Open, which takes no arguments. A refused Set is only
// recorded as a test failure; the returned code is Open's alone.
StreamsErr OpenFile(StreamsIoFile& io, const std::string& path, bool write, bool read, bool deleteOnClose = false) {
  StreamsDataFile file;
  StreamsPath p(path.c_str());
  file.SetType(1, p);
  file.SetType(2, write ? 1LL : 0LL);
  file.SetType(3, read ? 1LL : 0LL);
  file.SetType(7, deleteOnClose ? 1LL : 0LL);
  EXPECT_EQ(0u, io.Set(file));
  return io.Open();
}

StreamsErr Transfer(StreamsIoFile& io, bool write, void* bytes, long long size, long long& done) {
  StreamsDataBuffer buffer;
  buffer.SetType(2, reinterpret_cast<long long>(bytes));
  buffer.SetType(3, size);
  // Starts at -1, a count no transfer gives, so a 0 read back afterwards was stored by the
  // endpoint and is not a leftover.
  buffer.SetType(4, -1LL);
  StreamsErr r = write ? io.Write(buffer) : io.Read(buffer);
  done = buffer.QueryInt64(4);
  return r;
}

// The value goes both ways: it is the command's argument on entry and is overwritten with field 2
// on return, even after a failure. Callers therefore set it again before each command that depends
// on it.
StreamsErr Command(StreamsIoFile& io, int command, long long& value) {
  StreamsDataControl control(1, command);
  control.SetType(2, value);
  StreamsErr r = io.Set(control);
  value = control.QueryInt64(2);
  return r;
}

}  // namespace

TEST(StreamsIoFile, OpenModes) {
  const std::string dir = vyxtest::MakeTempFolder("iofile-modes");
  struct Case {
    const char* name;
    bool write, read, exists;
    StreamsErr result;
    bool existsAfter;
    // Null skips the contents check, for a file that should not exist; an empty string demands an
    // empty file.
    const char* contentsAfter;
  } cases[] = {
      {"read of a missing file", false, true, false, 5, false, nullptr},
      {"read of a file", false, true, true, 0, true, "old"},
      {"write creates", true, false, false, 0, true, ""},
      {"write empties", true, false, true, 0, true, ""},
      {"read-write keeps", true, true, true, 0, true, "old"},
      {"no mode", false, false, true, 5, true, "old"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own path, so a file left by one cannot decide the next.
    const std::string path = dir + "/f" + std::to_string(n++);
    if (c.exists) WriteFile(path, "old");
    StreamsIoFile io;
    EXPECT_EQ(c.result, OpenFile(io, path, c.write, c.read));
    // Close answers 0 even in the cases where Open was refused.
    EXPECT_EQ(0u, io.Close());
    EXPECT_EQ(c.existsAfter, Exists(path));
    if (c.contentsAfter) {
      EXPECT_EQ(c.contentsAfter, Contents(path));
    }
  }
}

// Reading takes only a regular file: a named pipe no one writes into, or a
// folder, is refused at once, and a link to a file is read as the file.
TEST(StreamsIoFile, ReadingTakesOnlyARegularFile) {
  const std::string dir = vyxtest::MakeTempFolder("iofile-kinds");
  WriteFile(dir + "/movie", "bytes");
  ASSERT_TRUE(vyxtest::MakeFifo(dir + "/pipe"));
  ASSERT_EQ(::mkdir((dir + "/folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir + "/movie").c_str(), (dir + "/link").c_str()), 0);
  const struct {
    const char* name;
    StreamsErr opened;
  } cases[] = {{"pipe", 5}, {"folder", 5}, {"link", 0}, {"movie", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    StreamsIoFile io;
    // A value no case expects, so an Open that never finished cannot pass for a result.
    StreamsErr opened = 100;
    // An open that waits for a writer is let go by one.
    EXPECT_TRUE(vyxtest::ReturnsWithin([&] { opened = OpenFile(io, path, false, true); }, 30,
                                       [&] { vyxtest::ReleaseFifo(path); }));
    EXPECT_EQ(opened, c.opened);
  }
}

TEST(StreamsIoFile, WriteMakesOnlyTheLastFolderLevel) {
  const std::string dir = vyxtest::MakeTempFolder("iofile-folders");
  StreamsIoFile one;
  EXPECT_EQ(0u, OpenFile(one, dir + "/new/clip.mov", true, false));
  EXPECT_TRUE(Exists(dir + "/new/clip.mov"));
  StreamsIoFile two;
  // Both a and b are missing, so the open is refused, and the next check shows that a was not left
  // behind half way.
  EXPECT_EQ(5u, OpenFile(two, dir + "/a/b/clip.mov", true, false));
  EXPECT_FALSE(Exists(dir + "/a"));
}

TEST(StreamsIoFile, ShortReadGivesNothing) {
  const std::string path = vyxtest::MakeTempFolder("iofile-read") + "/sixty";
  WriteFile(path, std::string(60, 'x'));
  StreamsIoFile io;
  ASSERT_EQ(0u, OpenFile(io, path, false, true));
  char bytes[100];
  long long done = -1;
  EXPECT_EQ(5u, Transfer(io, false, bytes, 100, done));
  EXPECT_EQ(0, done);
  long long pos = 0;
  // Goes back to the start, so the second read does not depend on where the failed one left the
  // position. All 60 bytes are then there to be read.
  ASSERT_EQ(0u, Command(io, 1, pos));
  EXPECT_EQ(0u, Transfer(io, false, bytes, 60, done));
  EXPECT_EQ(60, done);
  EXPECT_EQ(5u, Transfer(io, true, bytes, 1, done)) << "a file opened for reading takes no writes";
}

TEST(StreamsIoFile, ReadWriteAppends) {
  const std::string path = vyxtest::MakeTempFolder("iofile-append") + "/f";
  WriteFile(path, "abc");
  StreamsIoFile io;
  ASSERT_EQ(0u, OpenFile(io, path, true, true));
  long long pos = 0;
  // The position is put at 0 before writing, yet the two bytes must land after "abc": in this mode
  // the write goes to the end whatever the seek said.
  ASSERT_EQ(0u, Command(io, 1, pos));
  char more[] = "de";
  long long done = 0;
  EXPECT_EQ(0u, Transfer(io, true, more, 2, done));
  EXPECT_EQ(2, done);
  io.Close();
  EXPECT_EQ("abcde", Contents(path));
}

TEST(StreamsIoFile, ControlCommands) {
  const std::string dir = vyxtest::MakeTempFolder("iofile-control");
  const std::string path = dir + "/ten";
  WriteFile(path, "0123456789");

  StreamsIoFile reader;
  ASSERT_EQ(0u, OpenFile(reader, path, false, true));
  long long v = 0;
  EXPECT_EQ(0u, Command(reader, 5, v));
  EXPECT_EQ(10, v) << "size found by Open";
  // Command 3 counts from the end: 10 - 3 = 7, which command 4 then reports. Command 2 moves from
  // there by -2 to offset 5, where the digit read is '5'.
  v = -3;
  EXPECT_EQ(0u, Command(reader, 3, v));
  v = 0;
  EXPECT_EQ(0u, Command(reader, 4, v));
  EXPECT_EQ(7, v);
  v = -2;
  EXPECT_EQ(0u, Command(reader, 2, v));
  char c = 0;
  long long done = 0;
  EXPECT_EQ(0u, Transfer(reader, false, &c, 1, done));
  EXPECT_EQ('5', c);
  v = -100;
  EXPECT_EQ(5u, Command(reader, 1, v)) << "seek before the start";
  v = 4;
  EXPECT_EQ(5u, Command(reader, 38, v)) << "set size is not handled";
  EXPECT_EQ(5u, Command(reader, 0, v));
  reader.Close();
  EXPECT_EQ("0123456789", Contents(path));

  StreamsIoFile writer;
  ASSERT_EQ(0u, OpenFile(writer, dir + "/w", true, false));
  char bytes[8] = {};
  EXPECT_EQ(0u, Transfer(writer, true, bytes, 8, done));
  // Any value other than 0 would do here; it shows that the 0 below comes from the command.
  v = 99;
  EXPECT_EQ(0u, Command(writer, 5, v));
  EXPECT_EQ(0, v) << "a file opened for writing reports the recorded size, not the bytes written";

  StreamsIoFile closed;
  // A refused command must leave the caller's value as it was.
  v = 42;
  EXPECT_EQ(5u, Command(closed, 4, v));
  EXPECT_EQ(42, v);
  EXPECT_EQ(5u, Transfer(closed, true, bytes, 8, done));
  EXPECT_EQ(5u, Transfer(closed, false, bytes, 8, done));
  EXPECT_EQ(0, done);
  EXPECT_EQ(0u, closed.Close()) << "close of an endpoint that never opened";
}

TEST(StreamsIoFile, DeleteOnCloseOnlyForFilesOpenedForWriting) {
  const std::string dir = vyxtest::MakeTempFolder("iofile-delete");
  struct Case {
    bool write, read;
    // The flag is set in all three cases; only the one opened without write keeps its file.
    bool existsAfter;
  } cases[] = {{true, false, false}, {true, true, false}, {false, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const std::string path = dir + "/f" + std::to_string(n++);
    WriteFile(path, "keep");
    {
      StreamsIoFile io;
      ASSERT_EQ(0u, OpenFile(io, path, c.write, c.read, true));
      EXPECT_EQ(0u, io.Close());
    }
    // Checked after the block, when the endpoint has been both closed and destroyed.
    EXPECT_EQ(c.existsAfter, Exists(path));
  }
  // An endpoint that failed to open deletes nothing either.
  const std::string other = dir + "/other";
  WriteFile(other, "keep");
  StreamsIoFile failed;
  EXPECT_EQ(5u, OpenFile(failed, dir + "/missing/deeper/x", true, false, true));
  failed.Close();
  EXPECT_TRUE(Exists(other));
}

TEST(StreamsIoFile, OverlongPathIsRefusedNotCut) {
  // A file whose path is exactly the first kMaxPath bytes of a longer path
  // must survive an endpoint asked to delete the longer one.
  std::string path = vyxtest::MakeTempFolder("iofile-long");
  // Folders of 201 bytes with their slash are added while room remains. The last name then takes
  // between 20 and 220 bytes, short enough for the usual 255-byte limit on one name.
  while (path.size() + 1 + 200 < StreamsIoFile::kMaxPath - 20) {
    path += "/" + std::string(200, 'd');
    ASSERT_EQ(0, ::mkdir(path.c_str(), 0700));
  }
  path += "/" + std::string(StreamsIoFile::kMaxPath - path.size() - 1, 'f');
  ASSERT_EQ(size_t(StreamsIoFile::kMaxPath), path.size());
  WriteFile(path, "keep");
  ASSERT_TRUE(Exists(path));

  StreamsIoFile io;
  // Cut to kMaxPath bytes, this path would name the existing file. Opening it for writing would
  // empty it and closing would delete it, so both its presence and its contents are checked.
  EXPECT_EQ(5u, OpenFile(io, path + "zzz", true, false, true));
  io.Close();
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ("keep", Contents(path));
}

TEST(StreamsIoFile, QueryAndUnknownRecords) {
  const std::string path = vyxtest::MakeTempFolder("iofile-query") + "/f";
  WriteFile(path, "12345");
  StreamsIoFile io;
  ASSERT_EQ(0u, OpenFile(io, path, false, true));
  StreamsDataFile file;
  EXPECT_EQ(0u, io.Query(file));
  EXPECT_EQ(5, file.QueryInt64(6));
  EXPECT_GT(file.QueryInt64(5), 0);
  EXPECT_GT(file.QueryInt64(4), 0);
  StreamsDataControl control;
  EXPECT_EQ(3u, io.Query(control));
  StreamsDataMedia media;
  // Set answers 5 to a record kind it does not know, unlike the 3 from the other calls.
  EXPECT_EQ(5u, io.Set(media));
  EXPECT_EQ(3u, io.Read(media));
  EXPECT_EQ(3u, io.Write(media));
}
