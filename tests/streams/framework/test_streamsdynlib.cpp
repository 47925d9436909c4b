/*
 * Drives StreamsDynlib through a small subclass that hands it a candidate table and a name table,
 * and checks path expansion, the choice of library, symbol lookup, refusals and error text.
 * Open(kind) tries the rows of that kind in table order, and GetFunc(index) then resolves a name
 * in the opened library. Several tests first put files under $HOME, so HOME must be set to a
 * writable folder. Failures are checked through QueryError and the captured output streams.
 */
#include "streamsdynlib.h"
#include "vyxplatform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The plug-in does not export the name at index 1, so a null for a missing symbol can be told from
// the nulls for an index out of range.
const char* const kNames[] = {"VyxLibGetId", "NotExported", "VyxLibInitialize"};

// Only the pointer to the rows is stored, so each test keeps its row array as a local that
// outlives the TestLib.
class TestLib : public StreamsDynlib {
public:
  TestLib(const StreamsDynlibCandidate* rows, int count) {
    m_candidates = rows;
    m_candidateCount = count;
    m_names = kNames;
    // Must equal the length of kNames, because index 3 is tested below as the first one out of
    // range.
    m_nameCount = 3;
  }
};

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

// The test plug-in copied to $HOME/lib/libcopy.so.
std::string CopyIntoHome() {
  std::string home = std::getenv("HOME");
  // The result is ignored since the folder may be left from an earlier test. Mode 0755 matters: a
  // folder its group can write to makes the loader pass over the library in it.
  mkdir((home + "/lib").c_str(), 0755);
  std::string to = home + "/lib/libcopy.so";
  CopyFile(VYX_TEST_PLUGIN, to);
  return to;
}

TEST(StreamsDynlib, PathMarkersExpandToAbsoluteFolders) {
  const char* savedHome = std::getenv("HOME");
  // Copied before the first setenv, because the pointer from getenv need not survive a change of
  // the environment.
  std::string home = savedHome;
  setenv("HOME", "/Users/a", 1);
  EXPECT_EQ(fixedUpPath("$HOME/lib/x.dylib"), "/Users/a/lib/x.dylib");
  // Text in front of the marker is dropped: abc$BUNDLE/y becomes the program folder followed by
  // /y.
  EXPECT_EQ(fixedUpPath("abc$BUNDLE/y"), StreamsProgramFolder() + "/y");
  EXPECT_EQ(fixedUpPath("./libz.so"), StreamsProgramFolder() + "/libz.so");
  // Only the leading /Library gives way to the shared root; the rest of the path is kept.
  EXPECT_EQ(fixedUpPath("/Library/Application Support/Vyx/libz.so"),
            vyxplatform::SharedRoot() + "/Application Support/Vyx/libz.so");
  EXPECT_EQ(fixedUpPath("/opt/vyx/libz.so"), "/opt/vyx/libz.so");
  // Nothing that would resolve against the current folder.
  EXPECT_EQ(fixedUpPath("libz.so"), "");
  EXPECT_EQ(fixedUpPath("../libz.so"), "");
  setenv("HOME", "relative/home", 1);
  EXPECT_EQ(fixedUpPath("$HOME/lib/x"), "");
  unsetenv("HOME");
  EXPECT_EQ(fixedUpPath("$HOME/lib/x"), "");
  EXPECT_EQ(fixedUpPath(nullptr), "");
  // A path of 5001 characters must give an empty result, not a shortened path that names some
  // other file.
  EXPECT_EQ(fixedUpPath(("/" + std::string(5000, 'a')).c_str()), "");
  // The environment belongs to the whole process and other tests build their files under HOME, so
  // it is put back.
  setenv("HOME", home.c_str(), 1);
  ASSERT_FALSE(StreamsProgramFolder().empty());
  EXPECT_EQ(StreamsProgramFolder()[0], '/');
}

TEST(StreamsDynlib, OpensTheFirstExistingCandidateOfTheKind) {
  std::string copy = CopyIntoHome();
  const StreamsDynlibCandidate rows[] = {
      {0, "$HOME/lib/missing.so", "missing.so"},
      {0, "$HOME/lib/libcopy.so", "libcopy.so"},
      {2, VYX_TEST_PLUGIN_BARE, "bare"},
  };
  // Row 0 names a file that does not exist, so Open(0) has to go on to row 1, which has the same
  // kind.
  TestLib lib(rows, 3);
  EXPECT_EQ(lib.GetFunc(0), nullptr);  // before Open
  ASSERT_TRUE(lib.Open(0));
  EXPECT_EQ(lib.QueryOpenedKind(), 0);
  void* getId = lib.GetFunc(0);
  ASSERT_NE(getId, nullptr);
  EXPECT_EQ(lib.GetFunc(0), getId);
  EXPECT_EQ(lib.GetFunc(1), nullptr);  // not exported
  EXPECT_NE(lib.GetFunc(2), nullptr);
  EXPECT_EQ(lib.GetFunc(-1), nullptr);
  EXPECT_EQ(lib.GetFunc(3), nullptr);  // the name count

  EXPECT_FALSE(lib.Open(1));  // no row of kind 1
  EXPECT_FALSE(lib.IsOpen());  // the earlier library was closed first
  EXPECT_NE(lib.QueryError().find("no library"), std::string::npos);
  EXPECT_EQ(lib.GetFunc(0), nullptr);

  ASSERT_TRUE(lib.Open(2));
  EXPECT_NE(lib.GetFunc(0), nullptr);
  lib.Close();
  for (int i = -1; i < 4; ++i) EXPECT_EQ(lib.GetFunc(i), nullptr) << i;
  lib.Close();  // twice is harmless
  unlink(copy.c_str());
}

TEST(StreamsDynlib, NeverLoadsFromTheCurrentFolder) {
  std::string dir = std::string(std::getenv("HOME")) + "/cwd";
  mkdir(dir.c_str(), 0755);
  CopyFile(VYX_TEST_PLUGIN, dir + "/libhere.so");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // With the working folder moved to the copy, either row would find it if names were resolved
  // against that folder. The bare name expands to nothing and ./ means the program folder.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const StreamsDynlibCandidate rows[] = {
      {0, "libhere.so", "libhere.so"},
      {0, "./libhere.so", "libhere.so"},
  };
  TestLib lib(rows, 2);
  EXPECT_FALSE(lib.FileExists("libhere.so"));
  EXPECT_FALSE(lib.Open(0));
  ASSERT_EQ(chdir(saved), 0);
}

TEST(StreamsDynlib, ReportsTheLoadersReason) {
  std::string bad = std::string(std::getenv("HOME")) + "/libbad.so";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Open reads it.
  std::ofstream(bad) << "not a library";
  // The row points into bad, so that string must stay alive and unchanged until Open has run.
  const StreamsDynlibCandidate rows[] = {{0, bad.c_str(), "libbad.so"}};
  TestLib lib(rows, 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(lib.Open(0));
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(lib.QueryError().empty());
  EXPECT_NE(lib.QueryError().find("libbad.so"), std::string::npos) << lib.QueryError();
  EXPECT_EQ(printed, lib.QueryError() + "\n");  // one line of its own
}

TEST(StreamsDynlib, AMissingLibraryIsNamedOnALineOfItsOwn) {
  const StreamsDynlibCandidate rows[] = {
      {0, "$HOME/lib/libabsent.so", "libabsent.so"},
      {0, "$HOME/lib/other/libabsent.so", "libabsent.so"},
  };
  TestLib lib(rows, 2);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(lib.Open(0));
  // The whole output is compared: two failed rows with the same label still give one line, which
  // shows the label and not the paths.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "no library libabsent.so found\n");
}

// A library others could change is passed over, with a line that names it,
// for the next candidate.
TEST(StreamsDynlib, PassesOverALibraryOthersCanWrite) {
  std::string copy = CopyIntoHome();
  std::string home = std::getenv("HOME");
  std::string shared = home + "/shared";
  mkdir(shared.c_str(), 0700);
  // The umask can clear bits from the mode given to mkdir, so chmod sets the group write bit for
  // certain.
  ASSERT_EQ(chmod(shared.c_str(), 02775), 0);
  CopyFile(VYX_TEST_PLUGIN, shared + "/libcopy.so");
  const std::string writable = home + "/lib/libwritable.so";
  CopyFile(VYX_TEST_PLUGIN, writable);
  ASSERT_EQ(chmod(writable.c_str(), 0664), 0);
  // For kind 0 the first row fails on its folder and the second on the file's own mode, which
  // leaves the third. Kind 1 has only the refused file.
  const StreamsDynlibCandidate rows[] = {
      {0, "$HOME/shared/libcopy.so", "libcopy.so"},
      {0, "$HOME/lib/libwritable.so", "libwritable.so"},
      {0, "$HOME/lib/libcopy.so", "libcopy.so"},
      {1, "$HOME/lib/libwritable.so", "libwritable.so"},
  };
  TestLib lib(rows, 4);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(lib.Open(0));
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("not loading " + shared + "/libcopy.so: the folder " + shared +
                         " is writable by its group"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("not loading " + writable + ": " + writable + " is writable by its group"),
            std::string::npos)
      << printed;
  EXPECT_NE(lib.GetFunc(0), nullptr);
  lib.Close();

  // With no row left to try, the refusal becomes the error: stdout holds QueryError and a newline.
  // The text sent to stderr is captured but not compared.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(lib.Open(1));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), lib.QueryError() + "\n");
  EXPECT_NE(lib.QueryError().find("not loading " + writable), std::string::npos) << lib.QueryError();
  unlink(copy.c_str());
}

}  // namespace
