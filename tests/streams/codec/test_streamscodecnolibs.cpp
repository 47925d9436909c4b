// The codec modules without their libraries beside the program: only the
// codecs whose library is missing go, and libraries load only from absolute
// folders, never from the current one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "codecpeer.h"
#include "streamscodecaviddnx.h"
#include "streamscodeccineform.h"
#include "streamscodecmainconcept.h"
#include "streamscodecvt.h"
#include "vyxplatform.h"
#include "vyxtestenv.h"

using namespace codectest;

namespace {

// Just the contents pass through memory; the permissions of the source file are not carried over.
bool CopyFile(const std::string& from, const std::string& to) { return WriteFile(to, ReadFile(from)); }

TEST(CodecsWithoutLibraries, DnxHdModuleFailsToOpenAndOffersNothing) {
  StreamsCodecAvidDnx codec;
  // The failed Open returns 7, and Query is still called afterwards: the count of entries in field
  // 16 has to be 0.
  EXPECT_EQ(codec.Open(), 7);
  StreamsDataCodecFeatures caps;
  codec.Query(caps);
  EXPECT_EQ(caps.QueryInt64(16), 0);
  // The system codec needs no library.
  StreamsCodecVt vt;
  EXPECT_EQ(vt.Open(), 0);
}

TEST(CodecsWithoutLibraries, LibraryInTheCurrentFolderIsIgnored) {
  const std::string here = vyxtest::MakeTempFolder("cwd");
  // The same library loads from the user's folder in a later test, so a failure here comes from
  // where the file lies and not from the file itself.
  ASSERT_TRUE(CopyFile(VYX_DNXHD_PATH, here + "/libDNxHDCodec64.so"));
  char old[4096];
  // The current folder belongs to the whole process. It is saved here and restored at the end; the
  // check on Open is an EXPECT, so the way back is taken even when that check fails.
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(here.c_str()), 0);
  StreamsCodecAvidDnx codec;
  EXPECT_EQ(codec.Open(), 7);
  ASSERT_EQ(chdir(old), 0);
}

TEST(CodecsWithoutLibraries, LibraryInTheUsersFolderLoads) {
  // HOME must be set, as a std::string cannot be built from a null pointer.
  const std::string lib = std::string(std::getenv("HOME")) + "/lib";
  ASSERT_EQ(system(("mkdir -p '" + lib + "'").c_str()), 0);
  ASSERT_TRUE(CopyFile(VYX_DNXHD_PATH, lib + "/libDNxHDCodec64.so"));
  StreamsCodecAvidDnx codec;
  EXPECT_EQ(codec.Open(), 0);
  StreamsDataCodecFeatures caps;
  codec.Query(caps);
  // With the library found the module offers 61 entries, against 0 when it is missing.
  EXPECT_EQ(caps.QueryInt64(16), 61);
  codec.Close();
  // The copy is removed because other tests in this program expect the same module to fail for
  // want of its library.
  std::remove((lib + "/libDNxHDCodec64.so").c_str());
}

TEST(CodecsWithoutLibraries, CineformAndDvModulesFailToOpen) {
  StreamsCodecCineform cineform;
  EXPECT_EQ(cineform.Open(), 3);
  StreamsCodecMainConcept dv;
  EXPECT_EQ(dv.Open(), 3);
  StreamsDataCodecFeatures caps;
  dv.Query(caps);
  EXPECT_EQ(caps.QueryInt64(16), 0);
}

// With only the machine-wide decoder framework, only the decode entries are offered.
TEST(CodecsWithoutLibraries, DvDecoderAloneOffersDecoding) {
  const std::string folder = vyxplatform::MapFolder("/Library/Frameworks/mc_dec_dv100.framework/Versions/8.0");
  ASSERT_TRUE(vyxplatform::MakeFolders(folder, 0755));
  ASSERT_TRUE(CopyFile(VYX_DV_DECODER_PATH, folder + "/mc_dec_dv100"));
  StreamsCodecMainConcept dv;
  ASSERT_EQ(dv.Open(), 0);
  StreamsDataCodecFeatures caps;
  dv.Query(caps);
  EXPECT_EQ(caps.QueryInt64(16), 15);
  long long direction = 0;
  // The last argument picks the row, so rows 0 to 14 are checked one by one.
  for (unsigned i = 0; i < 15; ++i) {
    caps.QueryType(9, direction, i);
    EXPECT_EQ(direction, 2) << i;
  }
  StreamsDataVideoImage source, target;
  // The source is complete, 480 rows of 1440 bytes or 691200 in all, so the refusal below is not
  // due to a short buffer but to the encoding that was asked for.
  Fill(source, Bytes(720 * 2 * 480, 0x80), Code("2vuy"), 720, 480, 1440);
  target.SetType(4, static_cast<long long>(Code("dvc ")));
  EXPECT_EQ(dv.Do(source, target), 3);
}

}  // namespace
