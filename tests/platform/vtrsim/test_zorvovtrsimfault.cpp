// The simulated VTR's runner with faults that begin and end during its run:
// the deck answers well, then refuses, then answers well again, and a fault
// it cannot read is refused at start with the usage.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "ninepinline.h"

namespace {

using ninepin::Bytes;

struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output
};

Child Spawn(const std::vector<std::string>& args, bool quiet) {
    int out[2];
    if (pipe(out) != 0) return {};
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(out[1], 1);
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
        }
        close(out[0]);
        std::vector<char*> argv{const_cast<char*>(ZORVOVTRSIM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ZORVOVTRSIM, argv.data());
        _exit(127);
    }
    close(out[1]);
    c.out = out[0];
    return c;
}

int ExitCode(Child& c) {
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.out);
    c.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunnerFaults, AFaultItCannotReadIsRefused) {
    for (const char* bad : {"bogus", "nak@", "nak@x", "nak@-1", "nak@1+", "nak@1+0", "nak@1+2+3", "nak@1s", "@1+2"}) {
        SCOPED_TRACE(bad);
        Child c = Spawn({"--fault", bad}, true);
        ASSERT_GT(c.pid, 0);
        EXPECT_EQ(ExitCode(c), 2);
    }
}

// The deck's clock runs at the host's pace here: 1 s after its start it
// refuses everything for 4 s, then answers again.
TEST(RunnerFaults, AFaultWindowBeginsAndEndsDuringTheRun) {
    Child c = Spawn({"--tc", "01:00:00:00", "--fault", "nak@1+4"}, false);
    ASSERT_GT(c.pid, 0);
    std::string first;
    const auto lineDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (first.find('\n') == std::string::npos && std::chrono::steady_clock::now() < lineDeadline) {
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char b[256];
            const ssize_t n = read(c.out, b, sizeof b);
            if (n <= 0) break;
            first.append(b, size_t(n));
        }
    }
    std::smatch m;
    first = first.substr(0, first.find('\n'));
    ASSERT_TRUE(std::regex_match(first, m, std::regex("zorvovtrsim: deck on (/dev/pts/[0-9]+)"))) << first;
    const int fd = open(m[1].str().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    // Answers to the stop command, each kind noted once per run of the same.
    std::string runs;
    const Bytes stop = ninepin::WithSum({0x20, 0x00});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(write(fd, stop.data(), stop.size()), ssize_t(stop.size()));
        const Bytes r = ninepin::ReadReply(fd, 10000);
        ASSERT_GE(r.size(), 3u);
        const char kind = r[0] == 0x10 ? 'A' : r[0] == 0x11 ? 'N' : '?';
        if (runs.empty() || runs.back() != kind) runs += kind;
        if (runs.size() >= 2 && runs.substr(runs.size() - 2) == "NA") break;
        usleep(20000);
    }
    EXPECT_TRUE(runs == "NA" || runs == "ANA") << "answers well, refuses, answers well: " << runs;
    close(fd);
    kill(c.pid, SIGTERM);
    EXPECT_EQ(ExitCode(c), 0);
}

}  // namespace
