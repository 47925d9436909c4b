// The preference store: defaults, each kind of value, text limits, the two
// user scopes in their own files, and values kept across objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "vyxplatform.h"
#include "vyxtestenv.h"
#include "zkr4preferences.h"

namespace {

class Preferences : public ::testing::Test {};

TEST_F(Preferences, DefaultsAndEachKindOfValue) {
    CZKR4Preferences p("com.vyx.test.kinds", true);
    EXPECT_EQ(p.GetUser(), CZKR4Preferences::kCurrentUser);
    EXPECT_EQ(p.GetInt("never", -3), -3);
    p.SetInt("count", 7);
    EXPECT_EQ(p.GetInt("count", 0), 7);
    EXPECT_TRUE(p.GetBool("missing", true));
    p.SetBool("flag", false);
    EXPECT_FALSE(p.GetBool("flag", true));
    p.SetDouble("ratio", 0.125);
    EXPECT_DOUBLE_EQ(p.GetDouble("ratio", 1), 0.125);
    EXPECT_DOUBLE_EQ(p.GetDouble("none", 2.5), 2.5);
    p.SetString("name", "Deck 2");
    EXPECT_STREQ(p.LoadString("name", "x"), "Deck 2");
    const char* fallback = "fallback";
    EXPECT_EQ(p.LoadString("absent", fallback), fallback);  // the default pointer itself
    char* copy = p.CopyString("name", "x");
    EXPECT_STREQ(copy, "Deck 2");
    std::free(copy);
    // A number asked for as text is converted as it is.
    EXPECT_STREQ(p.LoadString("count", ""), "7");
    p.Remove();
    EXPECT_EQ(p.GetInt("count", 0), 7);
}

TEST_F(Preferences, TextIsCutToTheDestination) {
    CZKR4Preferences p("com.vyx.test.text", true);
    p.SetString("long", "abcdefghijklmnopqrst");
    char d[12];
    std::memset(d, 'x', sizeof d);
    p.GetString("long", "", d, 8);
    EXPECT_STREQ(d, "abcdefg");
    EXPECT_EQ(d[8], 'x');
    std::memset(d, 'x', sizeof d);
    p.GetString("long", "", d, 0);
    EXPECT_EQ(d[0], 'x');
    p.GetString("absent", "dflt", d, sizeof d);
    EXPECT_STREQ(d, "dflt");
    p.SetString("huge", std::string(400, 'q').c_str());
    EXPECT_EQ(std::strlen(p.LoadString("huge", "")), 255u);
}

// A file holding a value in binary variant form did not come from the store;
// its counts would be trusted by the reader, so it is set aside whole.
TEST_F(Preferences, AFileWithBinaryVariantsIsSetAside) {
    std::string path;
    {
        CZKR4Preferences p("com.vyx.test.variant", true);
        path = p.GetPath();
    }
    const char text[] = "[General]\na=one\nposition=@Variant(\\0\\0\\0\\ttttttttt)\ncount=4\n";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
    {
        CZKR4Preferences p("com.vyx.test.variant", true);
        EXPECT_EQ(p.GetInt("count", -1), -1);
        EXPECT_STREQ(p.LoadString("position", "none"), "none");
        p.SetInt("count", 5);
    }
    struct stat st;
    EXPECT_EQ(stat((path + ".damaged").c_str(), &st), 0);
    CZKR4Preferences again("com.vyx.test.variant", true);
    EXPECT_EQ(again.GetInt("count", -1), 5);
}

TEST_F(Preferences, ScopesAreSeparateAndValuesPersist) {
    {
        CZKR4Preferences any("com.vyx.test.scope", false);
        EXPECT_EQ(any.GetUser(), CZKR4Preferences::kAnyUser);
        any.SetInt("level", 3);
        CZKR4Preferences user("com.vyx.test.scope", true);
        EXPECT_EQ(user.GetInt("level", -1), -1);
        user.SetInt("level", 9);
        EXPECT_NE(any.GetPath(), user.GetPath());
        EXPECT_EQ(any.GetPath().rfind(vyxplatform::SharedRoot(), 0), 0u) << any.GetPath();
        EXPECT_EQ(user.GetPath().rfind(vyxplatform::HomeFolder(), 0), 0u) << user.GetPath();
    }
    CZKR4Preferences any("com.vyx.test.scope", false), user("com.vyx.test.scope", true);
    EXPECT_EQ(any.GetInt("level", 0), 3);
    EXPECT_EQ(user.GetInt("level", 0), 9);
}

// Without the machine-wide folder any-user values read as missing and a
// write says that it failed; the folder is not made, nor a private one used.
TEST_F(Preferences, AnyUserWithoutTheSharedFolder) {
    int status = vyxtest::RunInChild([] {
        std::string missing = vyxtest::TempRoot() + "/no-shared-root";
        setenv(vyxplatform::kSharedRootVariable, missing.c_str(), 1);
        testing::internal::CaptureStderr();
        {
            CZKR4Preferences any("com.vyx.test.missing", false);
            if (any.GetInt("level", -7) != -7)
                return 1;
            any.SetInt("level", 4);
        }
        std::string err = testing::internal::GetCapturedStderr();
        if (err.find("cannot write") == std::string::npos)
            return 2;
        struct stat st {};
        return stat(missing.c_str(), &st) == 0 ? 3 : 0;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
