// The simulated VTR's command-line runner: the terminal it prints is the
// deck's, and each stretch of tape it records is printed when it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "ninepinline.h"

namespace {

using ninepin::Bytes;

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execl(ZORVOVTRSIM, ZORVOVTRSIM, "--tc", "01:00:10:00", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        stdoutFd = out[0];
    }
    void TearDown() override {
        if (deckFd >= 0) close(deckFd);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (stdoutFd >= 0) close(stdoutFd);
    }
    // The next line the runner prints, or "" when none comes within 20 s.
    std::string Line() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const size_t nl = buffer.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return line;
            }
            pollfd p{stdoutFd, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char b[256];
                const ssize_t n = read(stdoutFd, b, sizeof b);
                if (n <= 0) return std::string();
                buffer.append(b, size_t(n));
            }
        }
        return std::string();
    }
    Bytes Ask(const Bytes& frame) {
        const Bytes out = ninepin::WithSum(frame);
        EXPECT_EQ(write(deckFd, out.data(), out.size()), ssize_t(out.size()));
        return ninepin::ReadReply(deckFd, 10000);
    }

    // Opens the terminal the runner names in its first line.
    void OpenDeck() {
        std::smatch m;
        const std::string first = Line();
        ASSERT_TRUE(std::regex_match(first, m, std::regex("zorvovtrsim: deck on (/dev/pts/[0-9]+)"))) << first;
        deckFd = open(m[1].str().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(deckFd, 0);
        termios tio{};
        tcgetattr(deckFd, &tio);
        cfmakeraw(&tio);
        tcsetattr(deckFd, TCSANOW, &tio);
    }

    pid_t pid = -1;
    int stdoutFd = -1, deckFd = -1;
    std::string buffer;
};

TEST_F(Runner, PrintsItsTerminalAndEachRecordedStretch) {
    ASSERT_NO_FATAL_FAILURE(OpenDeck());
    const Bytes ack{0x10, 0x01, 0x11};
    ASSERT_EQ(Ask({0x20, 0x02}), ack);  // record
    // Wait until the tape has moved on, then stop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Bytes tc;
    do {
        tc = Ask({0x61, 0x0C, 0x01});  // LTC time sense: 74 04 frames seconds minutes hours
    } while (tc.size() == 7 && tc[2] == 0x00 && std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(tc.size(), 7u);
    ASSERT_NE(tc[2], 0x00) << "the tape did not move while recording";
    ASSERT_EQ(Ask({0x20, 0x00}), ack);  // stop

    std::smatch m;
    const std::string line = Line();
    ASSERT_TRUE(std::regex_match(line, m,
                                 std::regex("recorded 01:00:10:00-01:00:([0-9]{2}):([0-9]{2}) \\(([0-9]+) frames: "
                                            "insert video audio1 audio2\\)")))
        << line;
    const int end = (std::stoi(m[1].str()) - 10) * 30 + std::stoi(m[2].str());
    EXPECT_GT(end, 0);
    EXPECT_EQ(std::stoi(m[3].str()), end);
}

// An assemble edit (preset 20 alone) writes every track of the tape.
TEST_F(Runner, AnAssembleEditRecordsEveryTrack) {
    ASSERT_NO_FATAL_FAILURE(OpenDeck());
    const Bytes ack{0x10, 0x01, 0x11};
    // Times 01:00:10:05 (preroll start), 01:00:10:10 (in) and 01:00:10:20 (out), in BCD.
    ASSERT_EQ(Ask({0x44, 0x31, 0x05, 0x00, 0x00, 0x00}), ack);  // preroll 5 frames
    ASSERT_EQ(Ask({0x44, 0x14, 0x10, 0x10, 0x00, 0x01}), ack);  // in preset
    ASSERT_EQ(Ask({0x44, 0x15, 0x20, 0x10, 0x00, 0x01}), ack);  // out preset
    ASSERT_EQ(Ask({0x41, 0x30, 0x20}), ack);                    // edit preset: assemble
    ASSERT_EQ(Ask({0x20, 0x42}), ack);                          // auto edit
    EXPECT_EQ(Line(), "recorded 01:00:10:10-01:00:10:20 (10 frames: assemble video audio1 audio2)");
}

// A time code with ";" before its frames starts a 29.97 drop-frame tape:
// the deck's time carries the drop-frame flag, its recorded stretches are
// printed in that form, and frame numbers the form skips are refused.
class DropFrameRunner : public Runner {
protected:
    void SetUp() override {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execl(ZORVOVTRSIM, ZORVOVTRSIM, "--tc", "00:59:59;00", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        stdoutFd = out[0];
    }
};

TEST_F(DropFrameRunner, RunsADropFrameTapeFromTheTimeGiven) {
    ASSERT_NO_FATAL_FAILURE(OpenDeck());
    // LTC time sense: 74 04, frames with the drop-frame bit (40), seconds, minutes, hours.
    EXPECT_EQ(Ask({0x61, 0x0C, 0x01}), ninepin::WithSum({0x74, 0x04, 0x40, 0x59, 0x59, 0x00}));
    const Bytes ack{0x10, 0x01, 0x11};
    ASSERT_EQ(Ask({0x20, 0x02}), ack);  // record
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Bytes tc;
    do {
        tc = Ask({0x61, 0x0C, 0x01});
    } while (tc.size() == 7 && (tc[2] & 0x3F) == 0x00 && std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(Ask({0x20, 0x00}), ack);  // stop
    const std::string line = Line();
    EXPECT_TRUE(std::regex_match(line, std::regex("recorded 00:59:59;00-[0-9]{2}:[0-9]{2}:[0-9]{2};[0-9]{2} "
                                                  "\\([0-9]+ frames: insert video audio1 audio2\\)")))
        << line;
}

TEST(ZorvovtrsimTimecode, RefusesTimesTheTapeCannotHave) {
    // Frames 00 and 01 of a minute not a tenth are skipped; no drop-frame PAL.
    for (const char* args : {"--tc '00:01:00;00'", "--tc '00:01:00;01'", "--tc '01:00:00;30'", "--pal --tc '00:00:10;00'",
                             "--tc 24:00:00:00", "--tc 00:00:00:30", "--pal --tc 00:00:00:25", "--tc '00:00:00;0x'"}) {
        SCOPED_TRACE(args);
        // A time it takes would run the deck until the time-out.
        const std::string command = "timeout 20 " + std::string(ZORVOVTRSIM) + " " + args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

}  // namespace
