// Test main: every test process runs in its own HOME and shared-memory
// namespace and removes them when it ends.
#include "vyxtestenv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    // Test discovery only lists names; it needs no environment.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
    testing::InitGoogleMock(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    vyxtest::SetUpEnvironment();
    std::atexit(vyxtest::TearDownEnvironment);
    const int rc = RUN_ALL_TESTS();
    vyxtest::TearDownEnvironment();
    return rc;
}
