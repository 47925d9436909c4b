#include "vyxplatform.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

TEST(PlatformFolders, MapsMacFoldersUnderHomeAndSharedRoot) {
    const std::string home = std::getenv("HOME");
    const std::string shared = vyxplatform::SharedRoot();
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
    EXPECT_EQ(std::string(std::getenv("HOME")).rfind(vyxtest::TempRoot(), 0), 0u);
    EXPECT_EQ(vyxplatform::SharedRoot().rfind(vyxtest::TempRoot(), 0), 0u);
}

TEST(PlatformFolders, MakeFoldersNeverSetsSetIdBits) {
    const std::string path = vyxtest::TempRoot() + "/a/b/c";
    ASSERT_TRUE(vyxplatform::MakeFolders(path, 06777));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07000, 0u);
}

TEST(PlatformSharedMemory, NamesAreSingleComponentAndDifferPerHome) {
    const std::string a = vyxplatform::SharedMemoryName("vyx/debug");
    EXPECT_EQ(a[0], '/');
    EXPECT_EQ(a.find('/', 1), std::string::npos);
    const std::string saved = std::getenv("HOME");
    setenv("HOME", "/somewhere/else", 1);
    const std::string b = vyxplatform::SharedMemoryName("vyx/debug");
    setenv("HOME", saved.c_str(), 1);
    EXPECT_NE(a, b);
}

}  // namespace
