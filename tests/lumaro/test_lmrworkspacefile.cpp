/*
 * Feeds small JSON documents to LMR::parseWorkspace and checks the values it returns for the
 * window key "0". The first test walks a table of documents that do parse and compares each
 * returned field with the expected one. The second passes input that must be refused and expects
 * an error text and no width. Nothing is shared between the tests, so rows can be added in any
 * order.
 */
#include <gtest/gtest.h>

#include <optional>

#include "lmrworkspacefile.h"

namespace {

using Int = std::optional<int>;

// Wraps the members as {"0":{"workspace":{...}}}; the three closing braces match the three objects
// opened here.
QByteArray Workspace(const char* members) {
  return QByteArray(R"({"0":{"workspace":{)") + members + "}}}";
}

// Each value the window takes, from files as Lumaro writes them and as
// a hand or a damaged disk leaves them.
TEST(WorkspaceFileTest, ValuesStayWithinTheirRanges) {
  // An empty Int means the value must be reported as absent, which differs from 0. Sizes past 32
  // bits show why: 4294967696 is 2^32 + 400, so truncation would yield a plausible 400, while the
  // row expects the bound 32767.
  struct Case {
    QByteArray file;
    Int w, h, x, y, bin, viewer;
    int mode;
    bool prefs;
  } cases[] = {
      {Workspace(R"("bin_width":200,"h":833,"logger_visible":0,"prefs_visible":1,"viewer_mode":2,)"
                 R"("viewer_width":1000,"w":1065,"x":40,"y":60)"),
       1065, 833, 40, 60, 200, 1000, 2, true},
      // Missing keys: nothing, or one of a pair.
      {Workspace(""), {}, {}, {}, {}, {}, {}, 0, false},
      {Workspace(R"("w":400,"x":40)"), {}, {}, {}, {}, {}, {}, 0, false},
      {R"({"1":{"workspace":{"w":400,"h":300}}})", {}, {}, {}, {}, {}, {}, 0, false},
      {"[1,2]", {}, {}, {}, {}, {}, {}, 0, false},
      // Absurd sizes and positions are bounded, not wrapped.
      {Workspace(R"("w":2147483647,"h":30000,"x":32768,"y":1e300)"), 32767, 30000, 32767, 32767, {}, {}, 0, false},
      {Workspace(R"("w":4294967696,"h":4294967596,"x":4294967336,"y":60)"), 32767, 32767, 32767, 60, {}, {}, 0,
       false},
      {Workspace(R"("bin_width":-5,"viewer_width":9223372036854775807)"), {}, {}, {}, {}, 0, 32767, 0, false},
      // Empty sizes and negative positions are absent.
      {Workspace(R"("w":0,"h":300,"x":-1,"y":60)"), {}, {}, {}, {}, {}, {}, 0, false},
      {Workspace(R"("w":400,"h":-4294967296,"x":40,"y":-0.6)"), {}, {}, {}, {}, {}, {}, 0, false},
      // Fractions round.
      {Workspace(R"("w":399.6,"h":0.5,"x":0.4,"y":2.5)"), 400, 1, 0, 3, {}, {}, 0, false},
      // Wrong types count as absent.
      {Workspace(R"("w":"400","h":300,"x":[40],"y":60,"bin_width":{},"viewer_width":null,"viewer_mode":"2",)"
                 R"("prefs_visible":"1")"),
       {}, {}, {}, {}, {}, {}, 0, false},
      {Workspace(R"("prefs_visible":true,"viewer_mode":-3)"), {}, {}, {}, {}, {}, {}, 0, true},
      {Workspace(R"("prefs_visible":2,"viewer_mode":7)"), {}, {}, {}, {}, {}, {}, 2, false},
  };
  for (const Case& c : cases) {
    const LMR::WorkspaceValues v = LMR::parseWorkspace(c.file, QStringLiteral("0"));
    const std::string label = c.file.toStdString();
    // True also for "[1,2]" and for a file that holds only window "1": parsed reports on the JSON,
    // not on whether a workspace was found.
    EXPECT_TRUE(v.parsed) << label;
    EXPECT_EQ(v.width, c.w) << label;
    EXPECT_EQ(v.height, c.h) << label;
    EXPECT_EQ(v.x, c.x) << label;
    EXPECT_EQ(v.y, c.y) << label;
    EXPECT_EQ(v.binWidth, c.bin) << label;
    EXPECT_EQ(v.viewerWidth, c.viewer) << label;
    EXPECT_EQ(v.viewerMode, c.mode) << label;
    EXPECT_EQ(v.prefsVisible, c.prefs) << label;
  }
}

TEST(WorkspaceFileTest, ADocumentThatDoesNotParseSaysWhy) {
  // The last input lacks only its final brace, so a complete w and h pair stands before the error
  // and must still not come through.
  for (const QByteArray& file : {QByteArray(), QByteArray("not json"), QByteArray("null"),
                                 Workspace(R"("w":400,"h":300)").chopped(1)}) {
    const LMR::WorkspaceValues v = LMR::parseWorkspace(file, QStringLiteral("0"));
    EXPECT_FALSE(v.parsed) << file.toStdString();
    EXPECT_FALSE(v.error.isEmpty()) << file.toStdString();
    EXPECT_FALSE(v.width) << file.toStdString();
  }
}

}  // namespace
