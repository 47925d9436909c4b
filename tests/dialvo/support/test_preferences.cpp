// The preference store: defaults, each kind of value, text limits, the two
// user scopes in their own files, and values kept across objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "vyxplatform.h"
#include "vyxtestenv.h"
#include "zkr4preferences.h"

namespace {

class Preferences : public ::testing::Test {
protected:
    void SetUp() override { vyxplatform::SetSharedRoot(vyxtest::MakeTempFolder("shared")); }
    void TearDown() override { vyxplatform::SetSharedRoot(""); }
};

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

}  // namespace
