// The binder's first candidate, the program's bundle resources. Its own
// program, in a folder of its own, so that the copy it makes there is seen by
// no other test.
#include "tamsatestfiles.h"

namespace {

using namespace tamsatest;

TEST(DynlibIpp, TheBundleCopyComesBeforeTheHomeCopy) {
  InstallInHome(VYX_TAMSA_PARTIAL_PATH);
  {
    BundleCopy bundle(VYX_TAMSA_PATH);
    DynlibIpp binder;
    ASSERT_TRUE(binder.Open(kIppPlugin64)) << binder.QueryError();
    EXPECT_EQ(CallResizeC4(binder), ippStsNoErr) << "the complete bundle copy was loaded";
  }
  DynlibIpp binder;
  ASSERT_TRUE(binder.Open(kIppPlugin64));
  EXPECT_EQ(CallResizeC4(binder), -2) << "without the bundle copy the home copy is used";
}

}  // namespace
