/*
 * Checks how Mac style paths are mapped to Linux folders, how settings files are opened or put
 * aside, how shared memory names are formed and which library files may be loaded. The path tests
 * compare plain strings, while the others build real files, folders, links and FIFOs under the
 * test's temporary root and look at what the platform calls return, report and leave on disk. HOME
 * and the shared root are process-wide state that the mapping and the memory names depend on, so a
 * test that changes HOME has to put it back. Some ownership checks need root and are skipped
 * without it.
 */
#include "vyxplatform.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(PlatformFolders, MapsMacFoldersUnderHomeAndSharedRoot) {
    const std::string home = std::getenv("HOME");
    const std::string shared = vyxplatform::SharedRoot();
    // The more specific folder has to win: /Users/Shared/Library/Preferences/x loses its whole
    // front and lands in Preferences of the shared root, while /Users/Shared/Quenbar keeps its
    // full path below that root. Paths that match no rule come back unchanged.
    struct Case { const char* mac; std::string linux; } cases[] = {
        {"~/Library/Preferences/Vyx/x.db", home + "/.config/Vyx/x.db"},
        {"~/Library/Application Support/Vyx", home + "/.local/share/Vyx"},
        {"~/Movies", home + "/Movies"},
        {"/Library/Preferences/Vyx", shared + "/Preferences/Vyx"},
        {"/Library/Application Support/Vyx/Firmware", shared + "/Application Support/Vyx/Firmware"},
        {"/Library", shared},
        {"/LibraryX/a", "/LibraryX/a"},  // a prefix, not the folder
        {"/Applications/Vyx Utilities", shared + "/Applications/Vyx Utilities"},
        {"/usr/libexec/vyxd", shared + "/usr/libexec/vyxd"},
        {"/Users/Shared/Library/Preferences/x", shared + "/Preferences/x"},
        {"/Users/Shared/Quenbar", shared + "/Users/Shared/Quenbar"},
        {"/usr/libexecs", "/usr/libexecs"},
        {"/usr/lib", "/usr/lib"},
        {"/tmp/a", "/tmp/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(vyxplatform::MapFolder(c.mac), c.linux) << c.mac;
}

// What is in a settings file's place before its reader opens it: a fit
// file is opened, a missing one is left missing, and anything else is kept
// aside under the first free .bad name, with a line naming both.
TEST(PlatformSettingsFiles, OnlyARegularFileWithinTheLimitIsOpened) {
    const std::string folder = vyxtest::MakeTempFolder("settings");
    // Returns true so that it can serve as a row's make step and be chained with && in the FIFO
    // row.
    auto write = [](const std::string& path, const std::string& text) {
        std::ofstream(path) << text;
        return true;
    };
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The limit passed below is 64 bytes and counts as allowed: 64 characters are opened, 65 are
    // put aside. The flag opened also says whether the path must still exist afterwards, since a
    // file put aside is moved away and a missing one is not created.
    const struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;
        bool opened;
        const char* aside;  // where it is kept, when it is
    } cases[] = {
        {"a small file", [&](const std::string& at) { return write(at, "[General]\nk=1\n"); }, true, nullptr},
        {"a file at the limit", [&](const std::string& at) { return write(at, std::string(64, 'x')); }, true, nullptr},
        {"nothing", [](const std::string&) { return true; }, false, nullptr},
        {"a file over the limit", [&](const std::string& at) { return write(at, std::string(65, 'x')); }, false,
         ".bad"},
        {"a folder", [](const std::string& at) { return mkdir(at.c_str(), 0755) == 0; }, false, ".bad"},
        {"a FIFO with .bad taken",
         [&](const std::string& at) { return write(at + ".bad", "older") && vyxtest::MakeFifo(at); }, false,
         ".bad.1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row gets a name of its own, s1.conf to s6.conf, so a .bad file left by one row
        // cannot take the name another row expects.
        const std::string path = folder + "/s" + std::to_string(++n) + ".conf";
        ASSERT_TRUE(c.make(path));
        // Only the call itself is captured, so the text compared below holds nothing but its own
        // lines. A plain blocking open of the FIFO would hang here, as nobody has it open for
        // writing.
        testing::internal::CaptureStderr();
        const int fd = vyxplatform::OpenSettingsFile(path, 64);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fd >= 0, c.opened);
        if (fd >= 0) close(fd);
        struct stat st {};
        // lstat looks at the name itself and would not follow a link left in its place.
        EXPECT_EQ(lstat(path.c_str(), &st) == 0, c.opened);
        if (c.aside) {
            const std::string aside = path + c.aside;
            EXPECT_EQ(lstat(aside.c_str(), &st), 0);
            EXPECT_NE(told.find("\"" + path + "\""), std::string::npos) << told;
            EXPECT_NE(told.find("\"" + aside + "\""), std::string::npos) << told;
        } else {
            EXPECT_EQ(told, "");
        }
    }
    // The sixth row is the FIFO: the file that already held the .bad name must keep its content
    // while the FIFO goes to .bad.1.
    EXPECT_EQ(read(folder + "/s6.conf.bad"), "older");
}

// Both roots are passed in, so the results do not depend on the environment.
// /System/Library/Extensions stays as it is because a rule applies only at the start of a path.
TEST(PlatformFolders, MapFolderWithGivenRoots) {
    const struct {
        const char* mac;
        const char* linux;
    } cases[] = {
        {"/Library/QuickTime", "/r/QuickTime"},
        {"/Applications", "/r/Applications"},
        {"/usr/libexec/x", "/r/usr/libexec/x"},
        {"/Users/Shared/Library/Preferences/a", "/r/Preferences/a"},
        {"~/Library/Preferences/Vyx", "/h/.config/Vyx"},
        {"~/Library/Application Support/Vyx", "/h/.local/share/Vyx"},
        {"/System/Library/Extensions", "/System/Library/Extensions"},
        {"/usr/local/lib", "/usr/local/lib"},
    };
    for (const auto& c : cases) EXPECT_EQ(vyxplatform::MapFolderWith(c.mac, "/r", "/h"), c.linux) << c.mac;
}

TEST(PlatformFolders, TestProcessesGetPrivateRoots) {
    // rfind with position 0 can match only at the start, so 0 means that the path begins with the
    // temporary root.
    EXPECT_EQ(std::string(std::getenv("HOME")).rfind(vyxtest::TempRoot(), 0), 0u);
    EXPECT_EQ(vyxplatform::SharedRoot().rfind(vyxtest::TempRoot(), 0), 0u);
}

TEST(PlatformFolders, MakeFoldersNeverSetsSetIdBits) {
    const std::string path = vyxtest::TempRoot() + "/a/b/c";
    // Asks for set-user-ID and set-group-ID (06000) on top of 0777. The mask below covers the
    // sticky bit too; the permission bits are left unchecked, as the umask may trim them.
    ASSERT_TRUE(vyxplatform::MakeFolders(path, 06777));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07000, 0u);
}

TEST(PlatformSharedMemory, NamesAreSingleComponentAndDifferPerHome) {
    // The slash inside the name has to be replaced: a portable shm_open name has one leading slash
    // and no other.
    const std::string a = vyxplatform::SharedMemoryName("vyx/debug");
    EXPECT_EQ(a[0], '/');
    EXPECT_EQ(a.find('/', 1), std::string::npos);
    // Copied into a string first, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = std::getenv("HOME");
    setenv("HOME", "/somewhere/else", 1);
    const std::string b = vyxplatform::SharedMemoryName("vyx/debug");
    setenv("HOME", saved.c_str(), 1);
    EXPECT_NE(a, b);
}

}  // namespace

namespace {

// An ASSERT in this helper ends only the helper, and the calling test goes on. The mode is set
// with chmod because a file made by fopen is subject to the umask: under 022 a mode of 0775 would
// lose the group's write bit that the tests need.
void WriteFile(const std::string& path, mode_t mode) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs("code", f);
    std::fclose(f);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

void MakeFolder(const std::string& path, mode_t mode) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0);  // past the umask
}

}  // namespace

// Code is loaded only from files that nobody but root or the user can write
// or swap: the file and every folder on the way, links followed.
TEST(PlatformCodeFiles, OnlyFilesNobodyElseCanChangeAreTrusted) {
    const std::string f = vyxtest::MakeTempFolder("code");
    // Only root can give files to another user, so the rows about foreign owners are built and
    // checked only then. The uid needs no account; its number just has to turn up in the refusal.
    const bool root = geteuid() == 0;
    const uid_t other = 4321;
    MakeFolder(f + "/lib", 0755);
    WriteFile(f + "/lib/a.so", 0755);
    WriteFile(f + "/lib/group.so", 0775);
    WriteFile(f + "/lib/world.so", 0757);
    MakeFolder(f + "/shared", 02775);  // as the README's shared root
    // This folder and the file in it are writable by their owner alone. The refusal has to come
    // from the parent, whose group could rename the folder and put another in its place.
    MakeFolder(f + "/shared/QuickTime", 0755);
    WriteFile(f + "/shared/QuickTime/zz.so", 0644);
    // The target is acceptable on its own, but whoever may write to the folder can point the link
    // elsewhere, so the folder that holds a link counts as well as the target's.
    ASSERT_EQ(symlink((f + "/lib/a.so").c_str(), (f + "/shared/link.so").c_str()), 0);
    ASSERT_EQ(symlink("../shared/QuickTime/zz.so", (f + "/lib/into-shared.so").c_str()), 0);
    ASSERT_EQ(symlink("a.so", (f + "/lib/same-folder.so").c_str()), 0);
    MakeFolder(f + "/lib2", 0755);
    // Relative targets start from the folder that holds the link, with . and .. worked out on the
    // way: lib2/up.so leads to lib/a.so. Through lib-link the same file takes two links, one for
    // the folder and one for the file.
    ASSERT_EQ(symlink("../lib/./a.so", (f + "/lib2/up.so").c_str()), 0);
    ASSERT_EQ(symlink((f + "/lib2").c_str(), (f + "/lib-link").c_str()), 0);
    // A link to itself never reaches a file, so following has to stop at a limit instead of
    // running on.
    ASSERT_EQ(symlink("loop.so", (f + "/lib/loop.so").c_str()), 0);
    // The sticky bit lets only the owner of an entry, of the folder, or root rename or remove it,
    // so one's own file is accepted here although everyone can write to the folder. An entry of
    // another user gets no such protection.
    MakeFolder(f + "/sticky", 01777);  // as /tmp
    WriteFile(f + "/sticky/mine.so", 0755);
    MakeFolder(f + "/sticky/mydir", 0755);
    WriteFile(f + "/sticky/mydir/b.so", 0644);
    ASSERT_EQ(mkfifo((f + "/lib/fifo.so").c_str(), 0644), 0);
    if (root) {
        WriteFile(f + "/sticky/theirs.so", 0755);
        ASSERT_EQ(chown((f + "/sticky/theirs.so").c_str(), other, other), 0);
        WriteFile(f + "/lib/theirs.so", 0755);
        ASSERT_EQ(chown((f + "/lib/theirs.so").c_str(), other, other), 0);
        MakeFolder(f + "/theirdir", 0755);
        // The file belongs to root, but the folder's owner could replace it, so the folder's owner
        // alone is enough for a refusal.
        WriteFile(f + "/theirdir/mine.so", 0755);
        ASSERT_EQ(chown((f + "/theirdir").c_str(), other, other), 0);
    }

    const struct Case {
        std::string path;
        bool trusted;
        std::string reason;  // a part of the refusal line
        bool needsRoot;
    } cases[] = {
        {f + "/lib/a.so", true, "", false},
        {f + "/lib/group.so", false, f + "/lib/group.so is writable by its group", false},
        {f + "/lib/world.so", false, "is writable by everyone", false},
        {f + "/shared/QuickTime/zz.so", false, "the folder " + f + "/shared is writable by its group", false},
        {f + "/shared/link.so", false, "the folder " + f + "/shared is writable by its group", false},
        {f + "/lib/into-shared.so", false, "the folder " + f + "/shared is writable by its group", false},
        {f + "/lib/same-folder.so", true, "", false},
        {f + "/lib2/up.so", true, "", false},
        {f + "/lib-link/up.so", true, "", false},
        {f + "/lib/loop.so", false, "too many links", false},
        {f + "/sticky/mine.so", true, "", false},
        {f + "/sticky/mydir/b.so", true, "", false},
        {f + "/lib/fifo.so", false, "is not a regular file", false},
        {f + "/lib", false, "is not a regular file", false},
        {f + "/lib/missing.so", false, "cannot examine", false},
        {"lib/a.so", false, "not absolute", false},
        {f + "/sticky/theirs.so", false, "the folder " + f + "/sticky is writable by everyone", true},
        {f + "/lib/theirs.so", false, "belongs to uid 4321", true},
        {f + "/theirdir/mine.so", false, "the folder " + f + "/theirdir belongs to uid 4321", true},
    };
    for (const Case& c : cases) {
        // Without root the files of the last three rows were never made, and they would fail with
        // another reason.
        if (c.needsRoot && !root) continue;
        std::string why;
        EXPECT_EQ(vyxplatform::CodeFileTrusted(c.path, &why), c.trusted) << c.path << ": " << why;
        if (!c.trusted) {
            // The line starts with the path as the caller gave it, even where the cause is a
            // folder reached through a link.
            EXPECT_EQ(why.rfind("not loading " + c.path + ": ", 0), 0u) << why;
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            EXPECT_EQ(why.find('\n'), std::string::npos);
        }
    }
}

// Two users: what the one may load, the other may not.
TEST(PlatformCodeFiles, AnotherUsersFileIsTrustedOnlyByThatUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    const std::string f = vyxtest::MakeTempFolder("twousers");
    const uid_t victim = 4401, attacker = 4402;
    MakeFolder(f + "/home", 0755);
    ASSERT_EQ(chown((f + "/home").c_str(), victim, victim), 0);
    WriteFile(f + "/home/v.so", 0755);
    ASSERT_EQ(chown((f + "/home/v.so").c_str(), victim, victim), 0);
    std::string why;
    EXPECT_TRUE(vyxplatform::CodeFileTrustedFor(f + "/home/v.so", victim, &why)) << why;
    // Same file, other uid: the answer depends on the user passed in, not on the process, which
    // runs as root. Folder and file both belong to 4401, so the reason may name either.
    EXPECT_FALSE(vyxplatform::CodeFileTrustedFor(f + "/home/v.so", attacker, &why));
    EXPECT_NE(why.find("belongs to uid 4401"), std::string::npos) << why;
    // The attacker's library in a folder of the shared group: refused for the victim.
    MakeFolder(f + "/root", 02775);
    ASSERT_EQ(chown((f + "/root").c_str(), 0, 100), 0);
    // The mode is set again because a change of owner may clear the set-ID bits.
    ASSERT_EQ(chmod((f + "/root").c_str(), 02775), 0);
    WriteFile(f + "/root/zz.so", 0755);
    ASSERT_EQ(chown((f + "/root/zz.so").c_str(), attacker, 100), 0);
    // The file's own mode is 0755, so the group reason can come only from a folder on the way,
    // although that folder belongs to root.
    EXPECT_FALSE(vyxplatform::CodeFileTrustedFor(f + "/root/zz.so", victim, &why));
    EXPECT_NE(why.find("writable by its group"), std::string::npos) << why;
}
