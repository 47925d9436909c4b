#include "streamspath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string S(const StreamsPath& p) { return p.QueryString(); }

TEST(StreamsPath, Extensions) {
  struct Case {
    const char* path;
    const char* ext;
  } cases[] = {
      {"archive.tar.gz", "gz"}, {"clip.", ""}, {"clip", ""}, {"/a.b/cde", ""}, {"D:\\x.y\\take", ""},
      {"/media/clip0001.dpx", "dpx"}, {"/media/.hidden", "hidden"},
  };
  for (const Case& c : cases) {
    StreamsPath p(c.path), ext;
    EXPECT_TRUE(p.QueryExtension(ext));
    EXPECT_EQ(S(ext), c.ext) << c.path;
    char buf[16] = "zzz";
    EXPECT_TRUE(p.QueryExtension(buf, sizeof(buf)));
    EXPECT_STREQ(buf, c.ext);
  }
  // Too small a buffer: the wide form writes the empty text, the narrow form fails.
  StreamsPath p("clip.mov");
  wchar_t w[3] = L"zz";
  EXPECT_TRUE(p.QueryExtension(w, 3));
  EXPECT_EQ(w[0], L'\0');
  char n[3] = "zz";
  EXPECT_FALSE(p.QueryExtension(n, 3));
  EXPECT_STREQ(n, "zz");
}

TEST(StreamsPath, ReplaceExtensionNeverTouchesFolders) {
  struct Case {
    const char* path;
    const char* expect;
  } cases[] = {
      {"clip", "clip.mov"}, {"clip.", "clip.mov"}, {"", ".mov"}, {"/a.b/cde", "/a.b/cde.mov"},
      {"/a.b/cde.avi", "/a.b/cde.mov"}, {"C:\\v1.0\\take", "C:\\v1.0\\take.mov"}, {"x.tar.gz", "x.tar.mov"},
  };
  for (const Case& c : cases) {
    StreamsPath p(c.path);
    EXPECT_TRUE(p.ReplaceExtension("mov"));
    EXPECT_EQ(S(p), c.expect) << c.path;
  }
  StreamsPath self("a.b");
  self.ReplaceExtension(self);
  EXPECT_EQ(S(self), "a.a.b");
}

TEST(StreamsPath, LongTextsWork) {
  std::string folder(5000, 'f');
  std::string path = "/" + folder + "/clip0001.dpx";
  StreamsPath p(path.c_str());
  StreamsPath ext;
  p.QueryExtension(ext);
  EXPECT_EQ(S(ext), "dpx");
  std::string longExt(3000, 'e');
  EXPECT_TRUE(p.ReplaceExtension(longExt.c_str()));
  EXPECT_EQ(S(p), "/" + folder + "/clip0001." + longExt);
  EXPECT_TRUE(p.QueryIsExtension(longExt.c_str()));
  std::vector<char> big(9000);
  EXPECT_TRUE(p.QueryDirname(big.data(), static_cast<int>(big.size())));
  EXPECT_EQ(std::string(big.data()), "/" + folder);
  char small[16];
  std::memset(small, 'x', sizeof(small));
  EXPECT_FALSE(p.QueryDirname(small, sizeof(small)));
  EXPECT_EQ(small[0], 'x');
  StreamsPath fmt;
  fmt.Printf("%s/%d", folder.c_str(), 7);
  EXPECT_EQ(fmt.Size(), 5002u);
  std::wstring wfolder(6000, L'w');
  fmt.Printf(L"%ls!", wfolder.c_str());
  EXPECT_EQ(fmt.Size(), 6001u);
}

TEST(StreamsPath, ExtensionComparisons) {
  EXPECT_TRUE(StreamsPath("A.MOV").QueryExtensionIsSame(StreamsPath("b.mov")));
  EXPECT_TRUE(StreamsPath("a").QueryExtensionIsSame(StreamsPath("b")));
  EXPECT_FALSE(StreamsPath("a.mov").QueryExtensionIsSame(StreamsPath("b.mo")));
  EXPECT_TRUE(StreamsPath("a.MoV").QueryExtensionIsSame("mov"));
  EXPECT_TRUE(StreamsPath("a.MoV").QueryExtensionIsSame(L"MOV"));
  EXPECT_TRUE(StreamsPath("a.dpx").QueryIsExtension("DPX"));
  EXPECT_FALSE(StreamsPath("a.dpx").QueryIsExtension("dp"));
}

TEST(StreamsPath, CaseCompare) {
  using streamspath::wcscasecmp;
  EXPECT_EQ(wcscasecmp(L"abc", L"ab"), 1);
  EXPECT_EQ(wcscasecmp(L"ab", L"abc"), -1);
  EXPECT_EQ(wcscasecmp(L"abc", L"abd"), -1);
  EXPECT_EQ(wcscasecmp(L"abd", L"abc"), -1);
  EXPECT_EQ(wcscasecmp(L"AbC", L"aBc"), 0);
  EXPECT_EQ(wcscasecmp(L"\u00e9", L"\u00c9"), -1);
}

TEST(StreamsPath, Split) {
  struct Case {
    const char* path;
    const char *folder, *base, *ext;
  } cases[] = {
      {"/media/clip0001.dpx", "/media", "clip0001", "dpx"}, {"clip", "", "clip", ""},
      {"/media/.hidden", "/media", "", "hidden"},          {"/a.b/cde", "/a.b", "cde", ""},
      {"D:\\clips\\take.mov", "D:\\clips", "take", "mov"},  {"", "", "", ""},
  };
  for (const Case& c : cases) {
    StreamsPath f, b, e;
    StreamsPath(c.path).Split(&f, &b, &e);
    EXPECT_EQ(S(f), c.folder) << c.path;
    EXPECT_EQ(S(b), c.base) << c.path;
    EXPECT_EQ(S(e), c.ext) << c.path;
  }
  StreamsPath("/x/y.z").Split(nullptr, nullptr, nullptr);
}

TEST(StreamsPath, TrailingNumbers) {
  struct Q {
    const char* path;
    bool ok;
    unsigned value, digits;
  } queries[] = {{"clip0012.dpx", true, 12, 4}, {"12.dpx", true, 12, 2}, {"clip.dpx", true, 0, 0},
                 {"clip0012", false, 0, 0},     {"5.dpx", true, 5, 1},   {".dpx", true, 0, 0},
                 {"/r2.d2/clip", false, 0, 0}};
  for (const Q& q : queries) {
    unsigned v = 99, d = 99;
    EXPECT_EQ(StreamsPath(q.path).QueryTrailingNumber(v, d), q.ok) << q.path;
    EXPECT_EQ(v, q.value) << q.path;
    EXPECT_EQ(d, q.digits) << q.path;
  }
  struct A {
    const char* path;
    unsigned value, digits;
    bool replace, ok;
    const char* expect;
  } appends[] = {
      {"clip0012.dpx", 13, 4, true, true, "clip0013.dpx"}, {"clip.dpx", 7, 3, false, true, "clip007.dpx"},
      {"take12", 5, 2, true, true, "take05"},              {"clip.dpx", 1, 12, true, false, "clip.dpx"},
      {"clip.dpx", 1000, 3, true, false, "clip.dpx"},      {"clip.dpx", 0, 0, false, true, "clip.dpx"},
      {"clip.dpx", 99999999, 11, false, true, "clip00099999999.dpx"},
  };
  for (const A& a : appends) {
    StreamsPath p(a.path);
    EXPECT_EQ(p.AppendTrailingNumber(a.value, a.digits, a.replace), a.ok) << a.path;
    EXPECT_EQ(S(p), a.expect) << a.path;
  }
  struct Add {
    const char* path;
    unsigned n;
    bool ok;
    const char* expect;
  } adds[] = {{"clip99.dpx", 1, false, "clip99.dpx"}, {"clip.dpx", 3, true, "clip3.dpx"},
              {"clip.dpx", 0, true, "clip.dpx"},      {"clip.dpx", 10, false, "clip.dpx"},
              {"clip0009.dpx", 1, true, "clip0010.dpx"}, {"noext", 1, false, "noext"}};
  for (const Add& a : adds) {
    StreamsPath p(a.path);
    EXPECT_EQ(p.AddToTrailingNumber(a.n), a.ok) << a.path;
    EXPECT_EQ(S(p), a.expect) << a.path;
  }
  StreamsPath r("/media/clip_0001.dpx");
  r.RemoveTrailingNumber(true);
  EXPECT_EQ(S(r), "/media/clip.dpx");
  StreamsPath r2("clip0001");
  r2.RemoveTrailingNumber(false);
  EXPECT_EQ(S(r2), "clip.");
  StreamsPath r3("D:\\c\\x_01.mov");
  r3.RemoveTrailingNumber(false);
  EXPECT_EQ(S(r3), "D:\\c\\x_.mov");
}

TEST(StreamsPath, TextEdits) {
  StreamsPath sp("  a b  ");
  sp.RemoveLeadingAndTrailingSpaces();
  EXPECT_EQ(S(sp), "a b");
  StreamsPath spaces("   ");
  spaces.RemoveLeadingAndTrailingSpaces();
  EXPECT_EQ(S(spaces), "   ");
  StreamsPath name("My Clip Name");
  name.ReplaceCharWithChar(' ', '_');
  EXPECT_EQ(S(name), "My_Clip_Name");
  struct P {
    const char* folder;
    const char* expect;
  } prepends[] = {{"D:\\clips", "D:\\clips\\take.mov"}, {"/media/", "/media/take.mov"}, {"", "take.mov"},
                  {"/media", "/media/take.mov"}};
  for (const P& p : prepends) {
    StreamsPath t("take.mov");
    t.PrependFolder(p.folder);
    EXPECT_EQ(S(t), p.expect);
  }
  StreamsPath c("abc");
  EXPECT_TRUE(c.Contains(""));
  EXPECT_TRUE(c.Contains("bc"));
  EXPECT_FALSE(c.Contains("cb"));
  EXPECT_TRUE(c.Contains('a'));
  EXPECT_FALSE(c.Contains('\xe9'));
  wchar_t w[3];
  EXPECT_FALSE(c.Query(w, 3));
  wchar_t w4[4];
  EXPECT_TRUE(c.Query(w4, 4));
  EXPECT_EQ(std::wstring(w4), L"abc");
  char n3[3] = "zz";
  EXPECT_FALSE(c.Query(n3, 3));
  EXPECT_STREQ(n3, "zz");
  c.Prepend("x");
  c += StreamsPath("y");
  EXPECT_TRUE(c == "xabcy");
  c.ToUpper();
  EXPECT_TRUE(c == "XABCY");
  EXPECT_TRUE(c != "xabcy");
  StreamsPath copy(c);
  EXPECT_TRUE(copy == c);
  copy = copy;
  EXPECT_TRUE(copy == c);
}

TEST(StreamsPath, DirnameAndFilename) {
  struct Case {
    const char* path;
    const char* dir;
    const char* file;
  } cases[] = {{"/media/clip.mov", "/media", "clip.mov"}, {"clip.mov", ".", "clip.mov"}, {"/", "/", "/"},
               {"/media/", "/", "media"}};
  for (const Case& c : cases) {
    char buf[64];
    EXPECT_TRUE(StreamsPath(c.path).QueryDirname(buf, sizeof(buf)));
    EXPECT_STREQ(buf, c.dir) << c.path;
    EXPECT_TRUE(StreamsPath(c.path).QueryFilename(buf, sizeof(buf)));
    EXPECT_STREQ(buf, c.file) << c.path;
  }
}

}  // namespace

namespace {

// Every edit on short texts made of the characters that matter to the path
// rules: no operation may read or write outside the text (run under the
// sanitizers), and splitting must account for every character.
TEST(StreamsPath, EditsOnAllShortTexts) {
  const char alphabet[] = "a./\\09_ ";
  std::string text;
  unsigned seed = 12345;
  for (int n = 0; n < 4000; ++n) {
    seed = seed * 1103515245u + 12345u;
    size_t len = (seed >> 16) % 9;
    text.clear();
    for (size_t i = 0; i < len; ++i) {
      seed = seed * 1103515245u + 12345u;
      text.push_back(alphabet[(seed >> 16) % (sizeof(alphabet) - 1)]);
    }
    StreamsPath p(text.c_str());
    StreamsPath f, b, e;
    p.Split(&f, &b, &e);
    size_t parts = f.Size() + b.Size() + e.Size();
    EXPECT_LE(parts, text.size()) << text;
    EXPECT_GE(parts + 2, text.size()) << text;  // at most the separator and the dot are dropped
    unsigned v, d;
    p.QueryTrailingNumber(v, d);
    StreamsPath q = p;
    q.AddToTrailingNumber(1);
    q = p;
    q.AppendTrailingNumber(7, 3, true);
    q = p;
    q.RemoveTrailingNumber(true);
    q = p;
    q.ReplaceExtension("mov");
    StreamsPath ext;
    q.QueryExtension(ext);
    EXPECT_TRUE(ext == "mov") << text;
    q = p;
    q.RemoveLeadingAndTrailingSpaces();
    q.PrependFolder(p);
    char buf[8];
    p.QueryDirname(buf, sizeof(buf));
    p.QueryExtension(buf, sizeof(buf));
  }
}

}  // namespace
