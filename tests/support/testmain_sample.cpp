// A small test program on the suite's test main, for the checks of how the
// main runs a whole program: passing, skipped, failing and crashing tests
// over three suites. The failing and crashing ones pass unless
// VYX_SAMPLE_FAULTS is set.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool Faults() { return std::getenv("VYX_SAMPLE_FAULTS") != nullptr; }

TEST(First, One) { EXPECT_EQ(1 + 1, 2); }
TEST(First, Two) { EXPECT_TRUE(true); }
TEST(First, FailsWhenAsked) { EXPECT_FALSE(Faults()) << "asked to fail"; }
TEST(First, Three) { SUCCEED(); }

TEST(Second, CrashesWhenAsked) {
    if (Faults()) std::abort();
}
TEST(Second, Skips) { GTEST_SKIP() << "nothing to run against"; }
TEST(Second, Four) { SUCCEED(); }
TEST(Second, DISABLED_NeverRuns) { FAIL(); }

class Third : public testing::TestWithParam<int> {};
TEST_P(Third, Even) { EXPECT_EQ(GetParam() % 2, 0); }
INSTANTIATE_TEST_SUITE_P(Numbers, Third, testing::Values(2, 4, 6));

}  // namespace
