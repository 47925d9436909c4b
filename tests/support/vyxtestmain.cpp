// Test main: every test process runs in its own HOME and shared-memory
// namespace and removes them when it ends. Run without a filter naming one
// test, the program runs each selected test in a process of its own, as
// ctest does, so no test sees what an earlier one left behind.
#include "vyxtestenv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// True when the filter names a single test (no pattern, no list, no exclusion).
bool NamesOneTest(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a.rfind("--gtest_internal_", 0) == 0) return true;
    }
    std::string filter;
    for (const std::string& a : args)
        if (a.rfind("--gtest_filter=", 0) == 0) filter = a.substr(15);
    return !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
}

// Runs the program with args plus extra and returns its exit code (or 128 +
// signal); with output set, collects what it prints.
int RunSelf(const std::vector<std::string>& args, const std::vector<std::string>& extra, std::string* output) {
    int out[2] = {-1, -1};
    if (output && pipe(out) != 0) return 127;
    const pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        if (output) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& a : extra) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    if (output) {
        close(out[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) output->append(buffer, size_t(n));
        close(out[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127;
}

// The full names the program's filter selects, from its own test list.
std::vector<std::string> SelectedTests(const std::vector<std::string>& args, bool* listed) {
    std::string listing;
    std::vector<std::string> names;
    *listed = RunSelf(args, {"--gtest_list_tests"}, &listing) == 0;
    if (!*listed) return names;
    std::string suite;
    size_t pos = 0;
    while (pos < listing.size()) {
        size_t end = listing.find('\n', pos);
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(pos, end - pos);
        pos = end + 1;
        const size_t comment = line.find("  #");
        if (comment != std::string::npos) line.erase(comment);
        if (line.empty()) continue;
        if (line[0] != ' ') {
            suite = line;
        } else {
            names.push_back(suite + line.substr(line.find_first_not_of(' ')));
        }
    }
    return names;
}

int RunEachInItsOwnProcess(const std::vector<std::string>& args) {
    bool listed = false;
    const std::vector<std::string> names = SelectedTests(args, &listed);
    if (!listed) {
        std::fprintf(stderr, "the program could not list its tests\n");
        return 1;
    }
    std::vector<std::string> failed;
    for (const std::string& name : names) {
        std::fflush(stdout);
        if (RunSelf(args, {"--gtest_filter=" + name}, nullptr) != 0) failed.push_back(name);
    }
    const auto tests = [](size_t n) { return n == 1 ? "test" : "tests"; };
    std::printf("[==========] %zu %s, each in its own process.\n", names.size(), tests(names.size()));
    const size_t passed = names.size() - failed.size();
    std::printf("[  PASSED  ] %zu %s.\n", passed, tests(passed));
    for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
    std::fflush(stdout);
    return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Test discovery and help only print; they need no environment.
    bool listing = false;
    std::vector<std::string> args(argv, argv + argc);
    for (int i = 1; i < argc; ++i)
        for (const char* flag : {"--gtest_list_tests", "--help", "-h", "-?", "--gtest_help"})
            if (std::strcmp(argv[i], flag) == 0) listing = true;
    testing::InitGoogleMock(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    if (!NamesOneTest(args)) return RunEachInItsOwnProcess(args);
    vyxtest::SetUpEnvironment();
    std::atexit(vyxtest::TearDownEnvironment);
    const int rc = RUN_ALL_TESTS();
    vyxtest::TearDownEnvironment();
    return rc;
}
