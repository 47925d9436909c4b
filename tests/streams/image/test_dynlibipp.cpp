// The binder finds Tamsa only at its absolute candidate places, binds names
// lazily, and answers -2 for whatever is not there.
#include "dynlibipp.h"

#include "tamsatestfiles.h"

#include <thread>
#include <vector>

namespace {

using namespace tamsatest;

// Reads the binder's cached function pointers without making a call, so a test can see whether a
// row has been resolved yet. Rows are numbered as in FunctionNames: row 25 is
// ResizeSqrPixel_8u_C4R.
class Probe : public DynlibIpp {
public:
  void* Cached(int row) const { return m_functions[row].load(); }
};

// Two states must look alike to a caller: a binder on which Open was not called, and one whose
// Open found nothing. Both answer -2 from the call itself, so callers can go by the status alone.
TEST(DynlibIpp, WithNoLibraryOpenFailsAndEveryCallAnswersNotBound) {
  DynlibIpp never;
  EXPECT_EQ(CallMirror(never), -2);
  EXPECT_EQ(CallResizeC4(never), -2);
  EXPECT_EQ(CallJaehne(never), -2);
  int size = 0;
  EXPECT_EQ(never.ResizeGetBufSize({0, 0, 1, 1}, {0, 0, 1, 1}, 4, IPPI_INTER_NN, &size), -2);
  EXPECT_EQ(size, 0);

  DynlibIpp binder;
  EXPECT_FALSE(binder.Open(kIppPlugin64));
  EXPECT_FALSE(binder.IsOpened());
  EXPECT_EQ(CallMirror(binder), -2);
}

// Every image module opens the binder: a missing Tamsa is told on one line
// once a process (the first open here tells it, unless an earlier one did),
// later opens fail quietly with the same reason, and a Tamsa that turns up
// is still found.
TEST(DynlibIpp, AMissingLibraryIsToldOnceAndAnAddedOneIsStillFound) {
  testing::internal::CaptureStdout();
  DynlibIpp first;
  EXPECT_FALSE(first.Open(kIppPlugin64));
  const std::string told = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(told.empty() || told == "no library libtamsa.so found\n") << told;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    testing::internal::CaptureStdout();
    // A new binder each turn shows that the notice is remembered for the process and not for the
    // binder. QueryError still gives the reason, without the line end that the printed text has.
    DynlibIpp later;
    EXPECT_FALSE(later.Open(kIppPlugin64));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(later.QueryError(), "no library libtamsa.so found");
    EXPECT_EQ(CallMirror(later), -2);
  }
  // The copy appears after four failed opens, so a failure must not be kept as the final answer
  // for the process. It is declared before the binder and therefore outlives it.
  TamsaInHome tamsa;
  DynlibIpp found;
  ASSERT_TRUE(found.Open(kIppPlugin64)) << found.QueryError();
  EXPECT_EQ(CallMirror(found), ippStsNoErr);
}

TEST(DynlibIpp, LoadsFromTheHomeLibraryFolderForEitherKind) {
  InstallInHome(VYX_TAMSA_PATH);
  for (IppPluginType kind : {kIppPlugin64, kIppPlugin32}) {
    DynlibIpp binder;
    ASSERT_TRUE(binder.Open(kind)) << binder.QueryError();
    EXPECT_TRUE(binder.IsOpened());
    // The candidate table names the same file for both kinds, so the kind has to come from the
    // request and cannot be told from the file.
    EXPECT_EQ(binder.QueryOpenedKind(), kind);
    EXPECT_EQ(CallMirror(binder), ippStsNoErr);
    EXPECT_EQ(CallResizeC4(binder), ippStsNoErr);
    // A primitive's own error comes back unchanged.
    Ipp8u out[8];
    EXPECT_EQ(binder.Mirror_8u_C4R(nullptr, 8, out, 8, {2, 1}, ippAxsVertical), ippStsNullPtrErr);
    // Mirror was bound and called just above. Answering -2 now shows that Close also ends the use
    // of the cached pointer, which would otherwise lead into a library that is no longer held.
    binder.Close();
    EXPECT_FALSE(binder.IsOpened());
    EXPECT_EQ(CallMirror(binder), -2);
  }
}

TEST(DynlibIpp, AMissingNameDisablesOnlyItsOwnRowOnEveryCall) {
  InstallInHome(VYX_TAMSA_PARTIAL_PATH);
  Probe binder;
  // Open succeeds although names are missing, because a name is looked up at its first call and
  // not here.
  ASSERT_TRUE(binder.Open(kIppPlugin64));
  // The second and third turns meet a row whose lookup has already failed; they must give -2 again
  // and not call through a null pointer.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CallResizeC4(binder), -2);
    EXPECT_EQ(CallJaehne(binder), -2);
  }
  EXPECT_EQ(binder.Cached(25), nullptr);
  EXPECT_EQ(CallResizeC3(binder), ippStsNoErr);
  EXPECT_EQ(CallMirror(binder), ippStsNoErr);
}

TEST(DynlibIpp, ARowIsResolvedOnceAndSharedByThreads) {
  InstallInHome(VYX_TAMSA_PATH);
  Probe binder;
  ASSERT_TRUE(binder.Open(kIppPlugin64));
  // Still null after Open: the row is filled by the first call that needs it.
  EXPECT_EQ(binder.Cached(25), nullptr);
  EXPECT_EQ(CallResizeC4(binder), ippStsNoErr);
  void* first = binder.Cached(25);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CallResizeC4(binder), ippStsNoErr);
  EXPECT_EQ(binder.Cached(25), first);
  std::vector<std::thread> threads;
  // 99 is a status no call here should give, so a thread that stored nothing would show up.
  std::vector<IppStatus> results(4, 99);
  // Neither primitive has been called on this binder yet, so the four threads may race to resolve
  // both rows. OR-ing the two statuses gives 0 only if both are 0, and each thread writes its own
  // element, so results needs no lock.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] { results[static_cast<size_t>(t)] = CallMirror(binder) | CallResizeC3(binder); });
  for (auto& t : threads) t.join();
  for (IppStatus s : results) EXPECT_EQ(s, ippStsNoErr);
}

TEST(DynlibIpp, NeverLoadsFromTheCurrentFolder) {
  const std::string dir = Home() + "/cwd";
  mkdir(dir.c_str(), 0755);
  CopyFile(VYX_TAMSA_PATH, dir + "/libtamsa.so");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  DynlibIpp binder;
  EXPECT_FALSE(binder.Open(kIppPlugin64));
  ASSERT_EQ(chdir(old), 0);
  // A relative home folder names no place either.
  InstallInHome(VYX_TAMSA_PATH);
  // Home() reads the environment on each call, so the real value is kept here before HOME is
  // changed.
  const std::string home = Home();
  ASSERT_EQ(chdir(home.c_str()), 0);
  // With the private home as current folder, "." plus /lib/libtamsa.so would reach a real copy.
  // Open must therefore fail because the path is relative, not because the file is absent.
  setenv("HOME", ".", 1);
  EXPECT_FALSE(binder.Open(kIppPlugin64));
  setenv("HOME", home.c_str(), 1);
  ASSERT_EQ(chdir(old), 0);
}

TEST(DynlibIpp, CandidatesAreTheBundleTheProgramFolderHomeAndTheInstalledFolder) {
  const StreamsDynlibCandidate* rows = DynlibIpp::Candidates();
  for (int i = 0; i < DynlibIpp::kCandidateCount; ++i) {
    // The kind alternates 0, 1 along the rows, so the even rows checked below are the four places
    // for kind 0, in the order they are listed.
    EXPECT_EQ(rows[i].kind, i % 2);
    EXPECT_STREQ(rows[i].file, "libtamsa.so");
  }
  EXPECT_STREQ(rows[0].path, "$BUNDLE/Contents/Resources/libtamsa.so");
  EXPECT_STREQ(rows[2].path, "./libtamsa.so");
  EXPECT_STREQ(rows[4].path, "$HOME/lib/libtamsa.so");
  const std::string installed = rows[6].path;
  // rfind with position 0 can match only at the start, so this asks for an absolute path.
  EXPECT_EQ(installed.rfind('/', 0), 0u) << installed;
  EXPECT_EQ(installed.find("/share/"), std::string::npos) << "never the shared data folder";
  EXPECT_NE(installed.find("/lib"), std::string::npos);
  // Positions matter as much as names, since the pointer cache is indexed by the same row number.
  const char* const* names = DynlibIpp::FunctionNames();
  EXPECT_STREQ(names[0], "SwapChannels_8u_C3C4R");
  EXPECT_STREQ(names[25], "ResizeSqrPixel_8u_C4R");
  EXPECT_STREQ(names[34], "CbYCr422ToBGR_8u_C2C4R");
  EXPECT_STREQ(names[44], "CFAToRGB_16u_C1C3R");
}

}  // namespace
