/*
 * Checks three file modules that are registered but refuse to read or write media, and the list of
 * file types a clip reports. Two of them fail to open whatever the file record asks for and leave
 * the endpoint untouched, while the third opens if it asks for no direction at all. The last test
 * registers the modules, reads the rows through a clip and makes sure that the three have names in
 * the registry but no rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "memoryendpoint.h"
#include "streamsclip.h"
#include "streamsfileraw.h"
#include "streamsfileshell.h"
#include "streamsfilewav.h"
#include "streamsregistry.h"

namespace {

// Sets both fields, so a direction not asked for is an explicit 0. In the pairs used by the tests,
// first is writing and second is reading.
StreamsDataFile Direction(bool write, bool read) {
  StreamsDataFile f;
  f.SetType(2, write ? 1LL : 0LL);
  f.SetType(3, read ? 1LL : 0LL);
  return f;
}

}  // namespace

TEST(StreamsFileShell, MovieAndReferenceShellsNeverOpen) {
  for (int which = 0; which < 2; ++which) {
    for (auto dir : {std::make_pair(false, true), std::make_pair(true, false), std::make_pair(false, false)}) {
      // The casts give both branches one pointer type; two unrelated class pointers could not
      // share a conditional expression.
      std::unique_ptr<StreamsFile> shell(which == 0 ? static_cast<StreamsFile*>(new StreamsFileQt)
                                                    : static_cast<StreamsFile*>(new StreamsFileMcRef));
      MemoryEndpoint io;
      StreamsDataFile f = Direction(dir.first, dir.second);
      shell->Set(f);
      shell->Connect(io, 1);
      EXPECT_EQ(shell->Open(), 3);
      EXPECT_FALSE(shell->QueryIsOpen());
      StreamsDataMedia m;
      EXPECT_EQ(shell->Read(m), 3);
      EXPECT_EQ(shell->Write(m), 3);
      // The open failed, so Close finds nothing to close and gives 1.
      EXPECT_EQ(shell->Close(), 1);
      // A refused open must not write to the endpoint or send it a command.
      EXPECT_TRUE(io.bytes.empty());
      EXPECT_TRUE(io.commands.empty());
    }
  }
}

TEST(StreamsFileShell, RedOpensOnlyWithoutADirection) {
  for (auto dir : {std::make_pair(true, false), std::make_pair(false, true)}) {
    StreamsFileRed red;
    MemoryEndpoint io;
    StreamsDataFile f = Direction(dir.first, dir.second);
    red.Set(f);
    red.Connect(io, 1);
    // Writing is refused with 5 and reading with 3.
    const StreamsErr expect = dir.first ? 5 : 3;
    EXPECT_EQ(red.Open(), expect);
    // Either value is accepted here; the test requires that the second attempt leaves it as it
    // was.
    const bool loaded = red.QueryBinderLoaded();
    EXPECT_EQ(red.Open(), expect);  // the binder, when loaded, is kept and not loaded again
    EXPECT_EQ(red.QueryBinderLoaded(), loaded);
    EXPECT_EQ(red.Close(), 1);
    EXPECT_TRUE(io.bytes.empty());
  }
  StreamsFileRed red;
  StreamsDataFile f = Direction(false, false);
  // With neither flag set the open succeeds, but Read and Write still give 3 and no binder is left
  // loaded after Close.
  red.Set(f);
  EXPECT_EQ(red.Open(), 0);
  EXPECT_TRUE(red.QueryIsOpen());
  EXPECT_EQ(red.Close(), 0);
  EXPECT_FALSE(red.QueryBinderLoaded());
  StreamsDataMedia m;
  EXPECT_EQ(red.Read(m), 3);
  EXPECT_EQ(red.Write(m), 3);
}

TEST(StreamsFileShell, MergedRegistryHasTheFileTypesAndNoShellRows) {
  StreamsFileRegisterModules();
  // Being registered by name is separate from having a row in the clip's list: the last three
  // names pass here and must be absent from the rows below.
  for (const char* name : {"StreamsFileAvi", "StreamsFileMov", "StreamsFileWav", "StreamsFileRawA", "StreamsFileQt", "StreamsFileMcRef", "StreamsFileRed"})
    EXPECT_TRUE(StreamsIsModuleRegistered(name)) << name;
  StreamsClip clip;
  StreamsDataMediaFeatures caps;
  ASSERT_EQ(clip.Query(caps), 0);
  std::vector<std::string> classes;
  // Each row becomes class:extension:flags, so one string comparison covers all three values.
  for (long long i = 0; i < caps.QueryInt64(6); ++i) {
    StreamsPath cls, ext;
    caps.QueryType(1, cls, static_cast<unsigned int>(i));
    caps.QueryType(2, ext, static_cast<unsigned int>(i));
    classes.push_back(cls.QueryString() + ":" + ext.QueryString() + ":" +
                      std::to_string(caps.QueryInt64(4, static_cast<unsigned int>(i))));
  }
  EXPECT_NE(std::find(classes.begin(), classes.end(), "StreamsFileAvi:avi:15"), classes.end());
  EXPECT_NE(std::find(classes.begin(), classes.end(), "StreamsFileMov:mov:47"), classes.end());
  EXPECT_NE(std::find(classes.begin(), classes.end(), "StreamsFileWav:wav:11"), classes.end());
  EXPECT_NE(std::find(classes.begin(), classes.end(), "StreamsFileRawA:vyxa:11"), classes.end());
  for (const std::string& row : classes) {
    EXPECT_EQ(row.find("StreamsFileQt"), std::string::npos);
    EXPECT_EQ(row.find("StreamsFileMcRef"), std::string::npos);
    EXPECT_EQ(row.find("StreamsFileRed"), std::string::npos);
  }
  // Raw audio also appears in a second list, whose length is in field 19 and whose class names are
  // in field 15. A matching name adds 1, and ten entries are expected.
  long long rawAudio = 0;
  for (long long i = 0; i < caps.QueryInt64(19); ++i) {
    StreamsPath cls;
    caps.QueryType(15, cls, static_cast<unsigned int>(i));
    rawAudio += cls.QueryString() == "StreamsFileRawA";
  }
  EXPECT_EQ(rawAudio, 10);
}
