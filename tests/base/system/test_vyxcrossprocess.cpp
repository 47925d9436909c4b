// Two separate programs meet in the debug log and in a named segment.
#include "debuglogprobe.h"
#include "vyxmemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

// Handed to posix_spawn so that the peer inherits HOME, through which both processes find the same
// segments.
extern char** environ;

namespace {

// The argv pointers refer to the strings in args, so the program path is inserted before they are
// taken; inserting later would move the strings. Returns -1 if the peer could not be started.
pid_t SpawnPeer(std::vector<std::string> args) {
    args.insert(args.begin(), VYX_PEER_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, VYX_PEER_PATH, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Gives the peer's exit code, or -1 if it never started or was ended by a signal. The pid check
// matters because waitpid(-1) would wait for any child.
int WaitPeer(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int RunPeer(std::vector<std::string> args) { return WaitPeer(SpawnPeer(std::move(args))); }

// Several programs meet a segment that does not exist yet: one initialises
// it, and none wipes what another has already written.
TEST(CrossProcess, PeersOpeningANewLogAtOnceLoseNothing) {
    vyxtest::RemoveDebugSegment();
    std::vector<pid_t> peers;
    // All four are started before the first wait, so their opens and writes can overlap. 4 peers
    // with 50 messages each give the 200 expected below.
    for (int i = 0; i < 4; ++i) peers.push_back(SpawnPeer({"report", "50", "enable"}));
    for (pid_t p : peers) EXPECT_EQ(WaitPeer(p), 0);
    ASSERT_EQ(VyxDebug::Open(), VyxStatusSuccess);
    EXPECT_EQ(vyxtest::MessageCount(), 200);
    int32_t seq = 0;
    for (int n = 1; n <= 200; ++n) {
        VyxDebug::GetMessageSequenceNumber(n, &seq);
        ASSERT_EQ(seq, n);
    }
    VyxDebug::Close();
    vyxtest::RemoveDebugSegment();
}

TEST(CrossProcess, PeerMessagesArriveInTheDebugLog) {
    vyxtest::ScopedDebugLog log;
    ASSERT_TRUE(log.opened());
    VyxDebug::Report(0, 3, "test", 1, "before");
    // Without "enable" the peer leaves the mask alone and writes only because ScopedDebugLog has
    // enabled group 0 in the shared segment.
    ASSERT_EQ(RunPeer({"report", "3"}), 0);
    ASSERT_EQ(RunPeer({"report", "2"}), 0);
    VyxDebug::Report(0, 3, "test", 2, "after");
    ASSERT_EQ(vyxtest::MessageCount(), 7);
    std::set<std::string> peers;
    // Message 1 is "before", 2 to 4 come from the first peer, 5 and 6 from the second, and 7 is
    // "after".
    for (int n = 2; n <= 6; ++n) {
        const char* file = nullptr;
        const char* text = nullptr;
        int32_t severity = 0;
        VyxDebug::GetMessageFileName(n, &file);
        VyxDebug::GetMessageText(n, &text);
        VyxDebug::GetMessageSeverity(n, &severity);
        EXPECT_STREQ(file, "peer");
        EXPECT_EQ(severity, 5);
        const std::string t = text;
        // A text such as "peer 812 message 0" is cut to "peer 812", so the set ends up with one
        // entry per process.
        peers.insert(t.substr(0, t.find(" message")));
    }
    EXPECT_EQ(peers.size(), 2u);  // two processes
    EXPECT_EQ(vyxtest::LastMessage().text, "after");
}

TEST(CrossProcess, PeerDisabledGroupWritesNothing) {
    vyxtest::ScopedDebugLog log(false);
    ASSERT_EQ(RunPeer({"report", "4"}), 0);
    EXPECT_EQ(vyxtest::MessageCount(), 0);
    VyxDebug::SetDestination(0, 1);  // the mask is shared: the peer now writes
    ASSERT_EQ(RunPeer({"report", "1"}), 0);
    EXPECT_EQ(vyxtest::MessageCount(), 1);
}

TEST(CrossProcess, PeerSeesAndWritesTheNamedSegment) {
    const std::string name = "peer-segment";
    uint64_t size = 4096;
    auto* p = static_cast<char*>(VyxMemory::AllocateShared(&size, name.c_str()));
    ASSERT_NE(p, nullptr);
    // This must be in place before the peer runs, since it exits with 4 if it does not find
    // "ping". Its answer goes to offset 64, clear of this text.
    std::strcpy(p, "ping");
    EXPECT_EQ(RunPeer({"segment", name, "pong"}), 0);
    EXPECT_STREQ(p + 64, "pong");
    VyxMemory::FreeShared(p);
    shm_unlink(VyxMemory::SharedObjectName(name.c_str()).c_str());
}

}  // namespace
