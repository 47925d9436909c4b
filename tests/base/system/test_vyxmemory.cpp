/*
 * Exercises VyxMemory: plain and aligned blocks, the reports it logs on misuse, and shared memory
 * within a process, between two processes and against another user's object. The tests that check
 * reports read the last message while a ScopedDebugLog is in place. The shared-memory tests that
 * map an object take a fresh name from SharedName, which unlinks it at the end of the scope. Two
 * tests fork; their child reports through its exit status.
 */
#include "debuglogprobe.h"
#include "vyxmemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

using vyxtest::LastMessage;
using vyxtest::ScopedDebugLog;

namespace {

// The process id keeps test programs running side by side apart, and the counter keeps names
// within one process apart: "count" in process 812 gives "count812-1" if it is the first.
std::string UniqueName(const char* stem) {
    static int n = 0;
    return std::string(stem) + std::to_string(getpid()) + "-" + std::to_string(++n);
}

struct SharedName {
    explicit SharedName(const char* stem) : name(UniqueName(stem)) {}
    // Unlinks by the name of the system object, not by the caller's name. Freeing the memory
    // doesn't stand in for this, and the result is ignored because the object may never have been
    // created.
    ~SharedName() { shm_unlink(VyxMemory::SharedObjectName(name.c_str()).c_str()); }
    std::string name;
};

TEST(Memory, PlainAndAlignedBlocks) {
    ScopedDebugLog log;
    void* p = VyxMemory::Allocate(100);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 100);
    VyxMemory::Free(p);

    for (uint64_t alignment : {8u, 64u, 4096u}) {
        void* a = VyxMemory::AllocateAligned(100, alignment);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignment, 0u) << alignment;
        VyxMemory::FreeAligned(a);
    }
}

TEST(Memory, MisuseIsReportedToGroupZero) {
    ScopedDebugLog log;
    // Each row pairs one misuse with the exact text it must log. The lambdas capture nothing, so
    // they convert to plain function pointers. In the row "aligned 48" the alignment is not a
    // power of two.
    struct Case { const char* name; void (*call)(); const char* report; } cases[] = {
        {"allocate 0", [] { EXPECT_EQ(VyxMemory::Allocate(0), nullptr); }, "VyxMemory::Allocate  size is 0"},
        {"free null", [] { VyxMemory::Free(nullptr); }, "VyxMemory::Free  memory address is NULL"},
        {"aligned 0", [] { EXPECT_EQ(VyxMemory::AllocateAligned(0, 64), nullptr); },
         "VyxMemory::AllocateAligned  size is 0"},
        {"aligned 48", [] { EXPECT_EQ(VyxMemory::AllocateAligned(100, 48), nullptr); },
         "VyxMemory::AllocateAligned  allocation failed size=100 alignment=48"},
        {"free aligned null", [] { VyxMemory::FreeAligned(nullptr); }, "VyxMemory::FreeAligned  memory address is NULL"},
        {"shared null size", [] { EXPECT_EQ(VyxMemory::AllocateShared(nullptr, "x"), nullptr); },
         "VyxMemory::AllocateShared  size is NULL"},
        {"shared size 0", [] { uint64_t s = 0; EXPECT_EQ(VyxMemory::AllocateShared(&s, "x"), nullptr); },
         "VyxMemory::AllocateShared  size is 0"},
        {"shared null name", [] { uint64_t s = 1; EXPECT_EQ(VyxMemory::AllocateShared(&s, nullptr), nullptr); },
         "VyxMemory::AllocateShared  share name is NULL"},
        {"shared empty name", [] { uint64_t s = 1; EXPECT_EQ(VyxMemory::AllocateShared(&s, ""), nullptr); },
         "VyxMemory::AllocateShared  share name is empty"},
        {"free unknown", [] { int x; VyxMemory::FreeShared(&x); }, "VyxMemory::FreeShared  memory not found"},
    };
    for (const Case& c : cases) {
        const int32_t before = vyxtest::MessageCount();
        c.call();
        const auto m = LastMessage();
        // The sequence number must rise by exactly one, so a call that logs nothing or logs twice
        // fails here.
        EXPECT_EQ(m.sequence, before + 1) << c.name;
        EXPECT_EQ(m.group, 0) << c.name;
        EXPECT_EQ(m.severity, 3) << c.name;
        EXPECT_EQ(m.text, c.report) << c.name;
    }
}

TEST(SharedMemory, RoundsToPagesAndCountsReferences) {
    SharedName name("count");
    uint64_t size = 1081608;
    void* a = VyxMemory::AllocateShared(&size, name.name.c_str());
    ASSERT_NE(a, nullptr);
    // AllocateShared writes the rounded size back: 1081608 bytes is 264 pages of 4096 and 264
    // bytes more, so 265 pages, or 1085440 bytes.
    EXPECT_EQ(size, 1085440u);
    uint64_t other = 10;
    void* b = VyxMemory::AllocateShared(&other, name.name.c_str());
    // A second request for the same name in one process returns the existing mapping and adds a
    // reference, so each call needs its own FreeShared.
    EXPECT_EQ(b, a);
    EXPECT_EQ(other, 1085440u);  // the first call's size
    static_cast<char*>(a)[size - 1] = 7;
    VyxMemory::FreeShared(a);
    EXPECT_EQ(static_cast<char*>(b)[size - 1], 7);  // still mapped
    VyxMemory::FreeShared(b);
    // The last reference unmapped it: the name maps afresh.
    uint64_t again = 4096;
    void* c = VyxMemory::AllocateShared(&again, name.name.c_str());
    ASSERT_NE(c, nullptr);
    // Had the old record survived, this would be 1085440 again.
    EXPECT_EQ(again, 4096u);
    VyxMemory::FreeShared(c);
}

TEST(SharedMemory, ObjectIsReadableAndWritableByItsUserOnly) {
    // The mask 0277 would cut a mode of 0600 down to 0400 at creation, and the mask 0 would let
    // through any wider mode. The result must be 0600 under each of them.
    for (mode_t mask : {mode_t{0}, mode_t{077}, mode_t{0277}}) {
        SharedName name("mode");
        const mode_t old = umask(mask);
        uint64_t size = 1;
        void* a = VyxMemory::AllocateShared(&size, name.name.c_str());
        // The mask belongs to the whole process, so it is put back before an assertion can leave
        // the test.
        umask(old);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(size, 4096u);
        const int fd = shm_open(VyxMemory::SharedObjectName(name.name.c_str()).c_str(), O_RDONLY, 0);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(fstat(fd, &st), 0);
        close(fd);
        // 07777 drops the file-type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << mask;
        VyxMemory::FreeShared(a);
    }
}

// An object made beforehand under this user's name by someone else (root
// hands it to another user here) is refused in words and left untouched:
// its maker could read and change every byte.
TEST(SharedMemory, AnObjectOfAnotherUserIsRefused) {
    ScopedDebugLog log;
    SharedName name("theirs");
    const std::string object = VyxMemory::SharedObjectName(name.name.c_str());
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // Changing the owner needs root. The outcome is kept and acted on only after the descriptor is
    // closed, so that skipping the test leaks nothing.
    const bool given = fchown(fd, 4603, 4603) == 0;
    // fchmod is not subject to the umask, so everyone can open the object. The refusal must then
    // rest on its owner, not on missing access rights.
    ASSERT_EQ(fchmod(fd, 0666), 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    ASSERT_EQ(pwrite(fd, "planted", 7, 0), 7);
    close(fd);
    if (!given) GTEST_SKIP() << "only root can give an object to another user";
    uint64_t size = 4096;
    EXPECT_EQ(VyxMemory::AllocateShared(&size, name.name.c_str()), nullptr);
    EXPECT_EQ(LastMessage().text, "VyxMemory::AllocateShared  refusing the shared-memory object /dev/shm" + object +
                                      ": it belongs to uid 4603, not to this user");
    struct stat st {};
    ASSERT_EQ(stat(("/dev/shm" + object).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4603u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

TEST(SharedMemory, ObjectNameKeepsTheGlobalPrefix) {
    const std::string n = VyxMemory::SharedObjectName("VyxDebugShare");
    // rfind with position 0 can match only at the start, which makes this a prefix test. The
    // backslash is an ordinary character in a Linux name.
    EXPECT_EQ(n.rfind("/Global\\VyxDebugShare", 0), 0u) << n;
    EXPECT_EQ(n.find('/', 1), std::string::npos);
}

// A later, smaller request from another process must not cut the object
// under the first process's mapping.
TEST(SharedMemory, SmallerRequestDoesNotShrinkAnotherMapping) {
    SharedName name("shrink");
    uint64_t size = 3 * 4096;
    // volatile keeps the compiler from dropping the write and read of the last byte at the end,
    // which are what touch the mapping.
    auto* a = static_cast<volatile char*>(VyxMemory::AllocateShared(&size, name.name.c_str()));
    ASSERT_NE(a, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A fresh process holds no record of the name: drop the inherited one first.
        VyxMemory::FreeShared(const_cast<char*>(a));
        uint64_t small = 100;
        auto* c = static_cast<char*>(VyxMemory::AllocateShared(&small, name.name.c_str()));
        // The child asks for 100 bytes and must get one page, although the object has three. _exit
        // skips destructors, so the child's copy of SharedName does not unlink the object the
        // parent is still using.
        _exit(c && small == 4096 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    a[size - 1] = 1;  // would fault had the object shrunk
    EXPECT_EQ(a[size - 1], 1);
    VyxMemory::FreeShared(const_cast<char*>(a));
}

TEST(SharedMemory, TwoProcessesSeeTheSameBytes) {
    SharedName name("cross");
    // One pipe for each direction: a byte to the child says the parent's text is in place, and a
    // byte back says the child's answer is.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // The fork comes before either side maps the object, so the child has to find it by name and
    // inherits no mapping.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char go = 0;
        if (read(toChild[0], &go, 1) != 1) _exit(3);
        uint64_t size = 8192;
        auto* p = static_cast<char*>(VyxMemory::AllocateShared(&size, name.name.c_str()));
        // Offset 5000 lies in the second of the two pages, so more than the first page must be
        // shared.
        if (!p || std::strcmp(p + 5000, "from parent") != 0) _exit(1);
        std::strcpy(p + 100, "from child");
        VyxMemory::FreeShared(p);
        if (write(toParent[1], "k", 1) != 1) _exit(4);
        _exit(0);
    }
    uint64_t size = 8192;
    auto* p = static_cast<char*>(VyxMemory::AllocateShared(&size, name.name.c_str()));
    ASSERT_NE(p, nullptr);
    std::strcpy(p + 5000, "from parent");
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    char done = 0;
    ASSERT_EQ(read(toParent[0], &done, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code names the step that failed: 3 for the start byte, 1 for the mapping or its
    // text, 4 for the reply.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_STREQ(p + 100, "from child");
    VyxMemory::FreeShared(p);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

}  // namespace
