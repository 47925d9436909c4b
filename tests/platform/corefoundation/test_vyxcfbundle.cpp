// Bundle information dictionaries: property lists as python3's plistlib
// writes them, bad lists refused, the places a bundle keeps its list, the
// list an executable carries in a section added by objcopy, and texts in
// code page 1252.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "vyxcf.h"
#include "vyxplatform.h"
#include "vyxtestenv.h"

namespace {

// The command runs through the system shell with both output streams discarded. The result is the
// raw status from std::system, so callers compare it with 0 and take anything else as failure.
int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Wraps a text in single quotes so that the shell passes it on unchanged. A quote inside cannot be
// escaped there, so it closes the string, adds an escaped quote and opens the string again: a'b
// becomes 'a'\''b'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Writes the python literal as a property list with plistlib (XML form).
void WritePlist(const std::string& path, const std::string& pythonValue) {
    // The target path goes in as sys.argv[1] and not as part of the script, so it needs quoting
    // for the shell but not for Python as well. The value is pasted in as source and must be a
    // valid Python expression.
    const std::string script = "import plistlib,sys\nwith open(sys.argv[1],'wb') as f: plistlib.dump(" +
                               pythonValue + ", f, fmt=plistlib.FMT_XML)\n";
    // A failed ASSERT leaves this helper alone; the calling test runs on and then meets a missing
    // or incomplete list.
    ASSERT_EQ(Shell("python3 -c " + Quote(script) + " " + Quote(path)), 0) << pythonValue;
}

// Opened in binary mode because the same helper reads executables, whose bytes are later compared
// by offset. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The length is passed along, so a text may hold null bytes. The caller owns the dictionary that
// comes back and must release it; a refused text gives null.
CFDictionaryRef Parse(const std::string& text) { return VyxCFInfoDictionaryCreateWithXML(text.data(), CFIndex(text.size())); }

// The string value of a key, "<none>" when absent or not a string.
std::string Text(CFDictionaryRef dict, const char* key, CFStringEncoding encoding = kCFStringEncodingUTF8) {
    // The key string is made here and can go as soon as the lookup is done. The value follows the
    // Get rule: it still belongs to the dictionary, so it is not released.
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef value = CFDictionaryGetValue(dict, name);
    CFRelease(name);
    char buffer[256];
    if (!value || CFGetTypeID(value) != CFStringGetTypeID() ||
        !CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, encoding))
        return "<none>";
    return buffer;
}

// Returns a URL the caller must release. The directory flag is taken from the argument; the disk
// is not asked whether the path is a folder.
CFURLRef Url(const std::string& path, bool directory) {
    CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, directory);
    CFRelease(text);
    return url;
}

// The version of the dictionary that the bundle call finds, "<no dictionary>" without one.
std::string VersionAt(const std::string& path, bool forURL) {
    // The URL is marked as a directory for all paths, including those where the tests hand in a
    // plain file such as an executable.
    CFURLRef url = Url(path, true);
    CFDictionaryRef dict = forURL ? CFBundleCopyInfoDictionaryForURL(url) : CFBundleCopyInfoDictionaryInDirectory(url);
    CFRelease(url);
    if (!dict)
        return "<no dictionary>";
    std::string version = Text(dict, "CFBundleShortVersionString");
    CFRelease(dict);
    return version;
}

TEST(InfoDictionary, ReadsWhatPlistlibWrites) {
    const std::string path = vyxtest::MakeTempFolder("plist") + "/Info.plist";
    // Eight keys of differing kinds. The unicode escape has a doubled backslash so that Python,
    // not C++, resolves it; the ampersand and angle brackets force plistlib to write entities,
    // which the parser has to turn back.
    WritePlist(path,
               "{'CFBundleShortVersionString': '14.2.1 \\u00e9', 'CFBundleVersion': 1402, 'Flags': [1, {'x': 'y'}],"
               " 'Enabled': True, 'Ratio': 1.5, 'Stamp': __import__('datetime').datetime(2024, 12, 30),"
               " 'Blob': b'\\x00\\x01', 'Nested': {'CFBundleName': 'Inner & <Outer>'}}");
    CFDictionaryRef dict = Parse(ReadFile(path));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(Text(dict, "CFBundleShortVersionString"), "14.2.1 \xC3\xA9");
    CFTypeRef number = CFDictionaryGetValue(dict, CFSTR("CFBundleVersion"));
    ASSERT_NE(number, nullptr);
    // The type check has to stop the test, because the static_cast below checks nothing itself.
    ASSERT_EQ(CFGetTypeID(number), CFNumberGetTypeID());
    int32_t n = 0;
    EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, &n));
    EXPECT_EQ(n, 1402);
    CFTypeRef nested = CFDictionaryGetValue(dict, CFSTR("Nested"));
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(CFGetTypeID(nested), CFDictionaryGetTypeID());
    EXPECT_EQ(Text(static_cast<CFDictionaryRef>(nested), "CFBundleName"), "Inner & <Outer>");
    // Kinds that are not kept are read past, not taken for the keys after them.
    EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("Flags")), nullptr);
    EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("Stamp")), nullptr);
    // Of the eight keys the string, the integer and the nested dictionary remain. Flags, Enabled,
    // Ratio, Stamp and Blob are dropped without making the whole list fail.
    EXPECT_EQ(CFDictionaryGetCount(dict), 3);
    CFRelease(dict);
}

TEST(InfoDictionary, RefusesWhatIsNoDictionaryList) {
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // Builds 41 dictionaries inside one another, the outer one plus 40 from the loop, and closes
    // them all. The text is well formed, so depth is what gets it refused.
    std::string deep = head + "<dict>";
    for (int i = 0; i < 40; i++)
        deep += "<key>k</key><dict>";
    for (int i = 0; i < 40; i++)
        deep += "</dict>";
    deep += "</dict></plist>";
    // The text is a std::string because the binary case contains bytes that are not text; its
    // length of 11 is the 8 characters of the marker plus three more bytes.
    struct Case {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not XML", "CFBundleShortVersionString = 1.0"},
        {"binary list", std::string("bplist00\xd1\x01\x02", 11)},
        {"no plist root", "<?xml version=\"1.0\"?><dict><key>a</key><string>b</string></dict>"},
        {"array at the top", head + "<array><string>1.0</string></array></plist>"},
        {"key without value", head + "<dict><key>a</key></dict></plist>"},
        {"value without key", head + "<dict><string>a</string></dict></plist>"},
        {"unclosed", head + "<dict><key>a</key><string>b</string>"},
        {"integer that is no number", head + "<dict><key>a</key><integer>x1</integer></dict></plist>"},
        {"element inside a string", head + "<dict><key>a</key><string><b/></string></dict></plist>"},
        {"two values at the top", head + "<dict></dict><dict></dict></plist>"},
        {"nested too deep", deep},
    };
    for (const Case& c : cases) {
        CFDictionaryRef dict = Parse(c.text);
        EXPECT_EQ(dict, nullptr) << c.why;
        if (dict)
            CFRelease(dict);
    }
    // The counterpart to the refusals: a self-closed dictionary is a valid list with no entries,
    // so the result is an empty dictionary and not null.
    CFDictionaryRef empty = Parse(head + "<dict/></plist>");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(CFDictionaryGetCount(empty), 0);
    CFRelease(empty);
}

TEST(InfoDictionary, BundleKeepsItsListInContentsOrAtItsTop) {
    const std::string root = vyxtest::MakeTempFolder("bundles");
    ASSERT_TRUE(vyxplatform::MakeFolders(root + "/Both.app/Contents"));
    // Both places hold a list with different versions, so the answer shows which one wins: 2.0
    // from Contents comes before 1.0 at the top.
    WritePlist(root + "/Both.app/Contents/Info.plist", "{'CFBundleShortVersionString': '2.0'}");
    WritePlist(root + "/Both.app/Info.plist", "{'CFBundleShortVersionString': '1.0'}");
    ASSERT_TRUE(vyxplatform::MakeFolders(root + "/Flat.plugin"));
    WritePlist(root + "/Flat.plugin/Info.plist", "{'CFBundleShortVersionString': '3.1'}");
    // Contents exists here but holds no list, and neither does the top, so there is nothing to
    // fall back on.
    ASSERT_TRUE(vyxplatform::MakeFolders(root + "/Bare.kext/Contents"));
    ASSERT_TRUE(vyxplatform::MakeFolders(root + "/Broken.kext/Contents"));
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the bundle calls read it.
    std::ofstream(root + "/Broken.kext/Contents/Info.plist") << "<plist><dict><key>x</key>";
    std::ofstream(root + "/file.component") << "not a bundle";
    struct Case {
        const char* name;
        const char* version;
    } cases[] = {
        {"Both.app", "2.0"},
        {"Flat.plugin", "3.1"},
        {"Bare.kext", "<no dictionary>"},
        {"Broken.kext", "<no dictionary>"},
        {"file.component", "<no dictionary>"},
        {"Missing.app", "<no dictionary>"},
    };
    // Each path goes through both calls, the directory one and the URL one, and they have to agree
    // on these inputs.
    for (const Case& c : cases) {
        EXPECT_EQ(VersionAt(root + "/" + c.name, false), c.version) << c.name;
        EXPECT_EQ(VersionAt(root + "/" + c.name, true), std::string(c.name) == "file.component" ? "<no dictionary>"
                                                                                                 : c.version)
            << c.name;
    }
}

TEST(InfoDictionary, ExecutableCarriesItsListInASection) {
    const std::string root = vyxtest::MakeTempFolder("exe");
    const std::string plist = root + "/info.plist";
    WritePlist(plist, "{'CFBundleShortVersionString': '14.2.1', 'CFBundleIdentifier': 'com.vyx.vyxd'}");
    const std::string exe = root + "/vyxd";
    // Copies /bin/true with the list added as a section of its own. The test needs objcopy on the
    // path, and the copy is never run, just read.
    ASSERT_EQ(Shell("objcopy --add-section __info_plist=" + Quote(plist) +
                  " --set-section-flags __info_plist=readonly /bin/true " + Quote(exe)),
              0);
    EXPECT_EQ(VersionAt(exe, true), "14.2.1");
    // The unmodified program serves as the control: it has no such section, so the version found
    // in the copy must come from what objcopy added.
    EXPECT_EQ(VersionAt("/bin/true", true), "<no dictionary>");

    // The section found in memory is the list's bytes.
    const std::string image = ReadFile(exe);
    CFIndex start = 0, length = 0;
    // On success start and length give the list's place as a byte offset and size within the
    // image, which is what the substr below relies on.
    ASSERT_TRUE(VyxCFFindEmbeddedInfoPlist(image.data(), CFIndex(image.size()), &start, &length));
    EXPECT_EQ(image.substr(size_t(start), size_t(length)), ReadFile(plist));

    // Cut short (objcopy puts the section table last), the image gives no list.
    for (size_t cut : {size_t(0), size_t(16), size_t(64), size_t(start), size_t(start + length - 1), image.size() - 1}) {
        const std::string shorter = image.substr(0, cut);
        CFIndex s = 0, n = 0;
        EXPECT_FALSE(VyxCFFindEmbeddedInfoPlist(shorter.data(), CFIndex(shorter.size()), &s, &n)) << cut;
        const std::string path = root + "/cut";
        // The same path is rewritten for each cut, so the old content is truncated first. The
        // stream closes at the end of the statement, before VersionAt opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << shorter;
        EXPECT_EQ(VersionAt(path, true), "<no dictionary>") << cut;
    }
}

TEST(InfoDictionary, WindowsLatin1Texts) {
    struct Case {
        const char* utf8;
        bool converts;
        const char* bytes;
    } cases[] = {
        {"1.0", true, "1.0"},
        {"caf\xC3\xA9", true, "caf\xE9"},             // U+00E9
        {"\xE2\x82\xAC 5", true, "\x80 5"},           // euro sign
        {"\xE2\x84\xA2", true, "\x99"},               // trade mark sign
        {"\xCE\xA9", false, ""},                      // Greek omega: no code
        {"\xF0\x9F\x98\x80", false, ""},              // beyond the BMP
        {"\xC2\x81", false, ""},                      // U+0081: a hole of the code page
        {"bad \xFF utf8", false, ""},
    };
    for (const Case& c : cases) {
        CFStringRef s = CFStringCreateWithCString(nullptr, c.utf8, kCFStringEncodingUTF8);
        char buffer[64];
        const bool ok = CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingWindowsLatin1);
        EXPECT_EQ(ok, c.converts) << c.utf8;
        // The bytes are compared only after a successful conversion, since a failed one promises
        // nothing about the buffer.
        if (ok) {
            EXPECT_STREQ(buffer, c.bytes) << c.utf8;
        }
        CFRelease(s);
    }
    // 63 characters fit a 64-byte buffer in code page 1252 though their UTF-8 form does not.
    std::string wide;
    // Each é is two bytes in UTF-8 and one in code page 1252. The 63 of them need 64 bytes with
    // the terminator in the code page, but 127 in UTF-8.
    for (int i = 0; i < 63; i++)
        wide += "\xC3\xA9";
    CFStringRef s = CFStringCreateWithCString(nullptr, wide.c_str(), kCFStringEncodingUTF8);
    char buffer[64];
    EXPECT_TRUE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingWindowsLatin1));
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8));
    CFRelease(s);
    // One more character makes 64 bytes plus the terminator, 65 in all, so the same buffer is now
    // one byte too small.
    CFStringRef longer = CFStringCreateWithCString(nullptr, (wide + "e").c_str(), kCFStringEncodingUTF8);
    EXPECT_FALSE(CFStringGetCString(longer, buffer, sizeof buffer, kCFStringEncodingWindowsLatin1));
    CFRelease(longer);
}

}  // namespace
