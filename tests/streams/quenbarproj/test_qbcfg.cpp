// The XML configuration store: file format, defaults, backups and recovery,
// typed values and their bounds.
#include "errlogtext.h"
#include "qbcfg.h"
#include "qberr.h"
#include "qbos.h"
#include "vyxplatform.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

using qberrtest::LogHas;

// Reads the file in binary so comparisons are byte for byte. A file that can't be opened gives an
// empty string, so a missing file shows up as a failed comparison rather than an exception.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held before. The temporary stream is closed at the end of the
// statement, so the text is written out before the next store call reads the file. A failed write
// is not reported here.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// stat follows links, so a dangling link counts as absent here. Tests that must see the link
// itself use Kind, which calls lstat.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Asks with flag 0, the folder in which the default store keeps config.xml; flag 1 gives the
// user's folder. Callers append file names directly, relying on the result ending in a slash.
std::string ConfigFolder() {
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    return folder;
}

// Serves both as input and as the exact bytes expected back in files and backups, so a change in
// spacing matters as much as a change in a value. Several tests rely on Speed being 7, on Name
// being abc, and on Speed, Name and Blob standing in that order. The Type numbers are 0 for a key,
// 1 for a string, 2 for a dword and 3 for binary.
const char* kSmall =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n"
    "<QuenbarConfig>\n"
    "    <!--QuenbarConfig xml structure version 1,0-->\n"
    "    <Deck Type=\"0\">\n"
    "        <Speed Value=\"7\" Type=\"2\" />\n"
    "        <Name Type=\"1\">abc</Name>\n"
    "        <Blob Type=\"3\">0A0b</Blob>\n"
    "    </Deck>\n"
    "</QuenbarConfig>\n";

// Gives each test a temporary folder of its own. Nothing is created at path, so a test that opens
// it without calling WriteAll first gets a brand-new store.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        // The slash is added here because tests build the names of backups and damaged copies by
        // appending to folder.
        folder = vyxtest::MakeTempFolder("cfg") + "/";
        // The space in the name is deliberate input: it has to become an underscore in the store's
        // key name, and it is why the shell commands put the path in quotes.
        path = folder + "deck settings.xml";
    }
    std::string folder, path;
};

// Reads a value that must exist. The odd start value comes back if the call leaves v untouched, so
// such a read can't pass for a plausible result. It uses EXPECT because the ASSERT macros can't be
// used in a function that returns a value.
uint32_t Dword(QBCFGHANDLE h, const char* key, const char* name) {
    uint32_t v = 0x12345678;
    EXPECT_EQ(qbCFGValueDword(h, key, name, &v, 0), 0) << key << " " << name;
    return v;
}

TEST(ConfigDefaults, FirstStartWritesTheDefaultFileThatValidates) {
    const std::string file = ConfigFolder() + "config.xml";
    // This must come before the first use of the default store, which creates the file. The test
    // therefore needs a config folder in which no store has been opened yet.
    ASSERT_FALSE(Exists(file));
    ASSERT_NE(qbCFGCheckHandle(QBCFG_DEFAULT), nullptr);
    ASSERT_TRUE(Exists(file));
    // A first start has nothing to set aside and nothing to back up, so neither a damaged copy nor
    // backup 000 may appear.
    EXPECT_FALSE(Exists(file + ".bad"));
    EXPECT_FALSE(Exists(ConfigFolder() + "config.000.xml"));
    // xmllint exits with 0 only if it can parse the file. The quotes keep the command whole when
    // the folder name contains a space.
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);

    const std::string text = ReadAll(file);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>", 0), 0u);
    EXPECT_NE(text.find("<!--QuenbarConfig xml structure version 1,0-->"), std::string::npos);
    EXPECT_NE(text.find("<!--Key Types 0=Key,1=String,2=Dword,3=Binary-->"), std::string::npos);
    // Key paths appear in the order they are first written.
    size_t last = 0;
    for (const char* key : {"<Advanced", "<Tyrsk", "<Debug", "<MediaFile", "<Omfi", "<TestPatterns", "<Transfer",
                            "<VGA", "<ZorvoUNC", "<Config", "<Control0", "<External0", "<Internal0", "<RecordDir",
                            "<NetServer", "<FileDirs", "<HttpDirs", "<Panel", "<SyncChannel", "<Kalvoster",
                            "<QBLiveStills", "<QBAdvAudio"}) {
        // Each search starts at the previous hit, so this checks order as well as presence: a key
        // that occurs only before its predecessor is not found.
        const size_t at = text.find(key, last);
        ASSERT_NE(at, std::string::npos) << key;
        last = at;
    }
    // Dwords are written as signed decimals, so the default 0xFFFFFFFF appears as -1 in the file
    // and reads back as 0xFFFFFFFF.
    EXPECT_NE(text.find("<VITCLine0 Value=\"-1\" Type=\"2\""), std::string::npos);
    EXPECT_NE(text.find("01000000020000000400000008000000"), std::string::npos);
}

TEST(ConfigDefaults, ValuesReadBackAsTheDefaultsGiveThem) {
    // The marker QBCFG_DEFAULT is passed where an opened handle would go; the value calls resolve
    // it to the default store themselves, so nothing is opened here.
    QBCFGHANDLE h = QBCFG_DEFAULT;
    struct Case {
        const char* key;
        const char* name;
        uint32_t value;
    };
    const Case cases[] = {
        {"Zorvo\\Control0", "EditOn", 6},          {"Zorvo\\Control0", "EditOff", 6},
        {"Zorvo\\Internal0", "EditOn", 4},         {"Zorvo\\Internal0", "EditOff", 4},
        {"Zorvo\\Advanced\\ZorvoUNC", "VITCLine0", 0xFFFFFFFFu},
        {"Zorvo\\Advanced\\MediaFile\\TestPatterns", "UBLtc", 0xABCDEF01u},
        {"Zorvo\\Advanced\\Debug", "ShowWarnings", 1}, {"Zorvo\\Config", "DefaultSignalFormat", 0x1120421Du},
        {"Zorvo\\External0", "BaudRate", 38400},   {"Zorvo\\External0", "Parity", 1},
        {"Zorvo\\External0", "LastID", 0xB04B},    {"Zorvo\\NetServer", "HTTPPort", 1080},
        {"Zorvo\\SyncChannel", "LTCWaveDevice", 0xFFFFFFFFu}, {"Kalvoster\\Advanced", "WriteRTIndexFile", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Dword(h, c.key, c.name), c.value) << c.key << " " << c.name;

    // The first value under a new top-level key is lost.
    uint32_t v = 0;
    // EnableLargeRW and DefaultRate are the values whose writing created their top-level keys, so
    // they are missing, while DefaultScale, written under a key that already existed, is there.
    // Code that reads these two has to cope with -1.
    EXPECT_EQ(qbCFGValueDword(h, "Zorvo\\Advanced", "EnableLargeRW", &v, 0), -1);
    EXPECT_EQ(qbCFGValueDword(h, "Kalvoster\\PlugIns\\QBLiveStills", "DefaultRate", &v, 0), -1);
    EXPECT_EQ(Dword(h, "Kalvoster\\PlugIns\\QBLiveStills", "DefaultScale"), 1u);
    char name[64];
    int type = -1;
    // An empty previous name starts the iteration at the first entry. That this is
    // MatchOutputToClip confirms that EnableLargeRW isn't in the key at all.
    EXPECT_GT(qbCFGGetNext(h, "Zorvo\\Advanced", name, sizeof name, "", &type), 0);
    EXPECT_STREQ(name, "MatchOutputToClip");

    char text[1024];
    // The length goes in as the size of the buffer and comes out as the length of the text, so it
    // has to be set again before every read.
    int length = sizeof text;
    ASSERT_EQ(qbCFGValueString(h, "Zorvo\\Internal0", "DefAudioExt", text, &length, 0), 0);
    EXPECT_STREQ(text, "wav");
    length = sizeof text;
    ASSERT_EQ(qbCFGValueString(h, "Zorvo\\Internal0", "ClipFile", text, &length, 0), 0);
    char user[QB_MAX_PATH];
    // The default for ClipFile is built from the user's folder, not from the one that holds
    // config.xml, hence flag 1.
    qbOSGetConfigDir(user, 1);
    EXPECT_EQ(std::string(text), std::string(user) + "Clips.log");
    length = sizeof text;
    ASSERT_EQ(qbCFGValueString(h, "Zorvo\\NetServer\\HttpDirs", "Path", text, &length, 0), 0);
    EXPECT_STREQ(text, "./inetpub");
    // Empty texts are not created.
    length = sizeof text;
    EXPECT_EQ(qbCFGValueString(h, "Zorvo\\Advanced\\Debug", "DefaultLogName", text, &length, 0), -1);

    uint8_t bytes[64];
    int count = sizeof bytes;
    // A binary read returns the number of bytes. Here it is 11: the ten characters of the name and
    // its terminating zero, which is stored as part of the value.
    ASSERT_EQ(qbCFGValueBinary(h, "Zorvo\\Control0", "DiskName", bytes, &count, 0), 11);
    // Both strings are built with an explicit length, since otherwise they would end at the zero
    // byte and the comparison would miss it.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 11), std::string("Zorvo Disk\0", 11));
    count = sizeof bytes;
    ASSERT_EQ(qbCFGValueBinary(h, "Zorvo\\Advanced\\ZorvoUNC", "AudioMappingOutput", bytes, &count, 0), 64);
    // The value is 64 bytes, or 16 words of four bytes. Word 15 starts at byte 15 * 4 = 60 and is
    // stored low byte first, so the 0x80 sits in byte 61.
    EXPECT_EQ(bytes[60], 0x00);
    EXPECT_EQ(bytes[61], 0x80);  // word 15 is 0x8000
}

TEST(ConfigDefaults, TheWebFolderIsMadeWhenNoneExists) {
    ASSERT_NE(qbCFGCheckHandle(QBCFG_DEFAULT), nullptr);
    struct stat st {};
    const std::string shared = vyxtest::TempRoot() + "/shared/Users/Shared/Quenbar/inetpub";
    ASSERT_EQ(stat(shared.c_str(), &st), 0) << shared;
    // The mask leaves out the sticky bit, so this looks only at the ordinary permissions: the
    // folder must not be open to everyone in full.
    EXPECT_NE(st.st_mode & 0777, 0777u);
    // Every folder made below the shared root is sticky.
    for (std::string folder = shared; folder != vyxtest::TempRoot() + "/shared";
         folder = folder.substr(0, folder.rfind('/'))) {
        ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
        EXPECT_TRUE(st.st_mode & S_ISVTX) << folder;
    }
}

// With no file at path, qbCFGOpen makes a store. Its single key comes from the file name without
// the extension, and the space becomes an underscore because an XML element name can't contain
// one. The Zorvo defaults belong to a file called config.xml.
TEST_F(Store, NewStoreOfAnotherNameHoldsOneKeyNamedAfterTheFile) {
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(qbCFGKeyExists(h, "deck_settings"));
    EXPECT_FALSE(qbCFGKeyExists(h, "Zorvo"));
    // The key made while opening doesn't count as a change by the caller.
    EXPECT_FALSE(qbCFGIsModified(h));
    qbCFGClose(h, 0);
    EXPECT_NE(ReadAll(path).find("<deck_settings Type=\"0\""), std::string::npos);
}

// The root element is never closed, so the file can't be parsed and the backup is used. The backup
// is consumed: its content ends up at path and its own name disappears, while the damaged text is
// kept under .bad.
TEST_F(Store, DamagedFileIsReplacedByItsNewestBackup) {
    WriteAll(path, "<QuenbarConfig><broken");
    WriteAll(folder + "deck settings.000.xml", kSmall);
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Dword(h, "Deck", "Speed"), 7u);
    EXPECT_EQ(ReadAll(path), kSmall);
    EXPECT_EQ(ReadAll(path + ".bad"), "<QuenbarConfig><broken");
    EXPECT_FALSE(Exists(folder + "deck settings.000.xml"));
    qbCFGClose(h, 0);
}

// This file is well-formed XML and so not treated as damaged. The open fails and leaves the file
// as it was, with no defaults put in its place, which protects a file that belongs to something
// else.
TEST_F(Store, FileWithoutTheRootElementCannotBeOpened) {
    WriteAll(path, "<?xml version=\"1.0\" ?><Other/>");
    EXPECT_EQ(qbCFGOpen(path.c_str()), nullptr);
    EXPECT_EQ(ReadAll(path), "<?xml version=\"1.0\" ?><Other/>");
}

TEST_F(Store, SavesRotateFiveBackups) {
    WriteAll(path, kSmall);
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    // A save without changes returns 0 and must not rotate the backups, or repeated idle saves
    // would push out the useful older ones.
    EXPECT_EQ(qbCFGSave(h, nullptr), 0);  // nothing changed
    EXPECT_FALSE(Exists(folder + "deck settings.000.xml"));
    // Speed starts at 7 and then takes the values 1 to 6, so every write is a real change and
    // every save returns 1. Six saves are one more than the five backup places, which forces the
    // rotation to drop one.
    for (uint32_t i = 1; i <= 6; ++i) {
        const std::string before = ReadAll(path);
        ASSERT_EQ(qbCFGValueDword(h, "Deck", "Speed", &i, 1), 0);
        ASSERT_EQ(qbCFGSave(h, nullptr), 1);
        // Backup 000 is the newest: it holds the file as it stood just before this save.
        EXPECT_EQ(ReadAll(folder + "deck settings.000.xml"), before);
    }
    for (int n = 0; n < 5; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "deck settings.%03d.xml", n);
        EXPECT_TRUE(Exists(folder + name)) << name;
    }
    // Places 000 to 004 are all that may exist.
    EXPECT_FALSE(Exists(folder + "deck settings.005.xml"));
    qbCFGClose(h, 0);
    QBCFGHANDLE again = qbCFGOpen(path.c_str());
    EXPECT_EQ(Dword(again, "Deck", "Speed"), 6u);
    qbCFGClose(again, 0);
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

// The save looks at the file on disk before replacing it, and refuses if that file was damaged
// after opening. It returns 0, the same result as for nothing to save, so only qbCFGIsModified
// tells the two apart. Once the file is sound again, the pending change is written by the next
// save.
TEST_F(Store, FailedWriteKeepsTheChangesForTheNextSave) {
    WriteAll(path, kSmall);
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    uint32_t v = 99;
    qbCFGValueDword(h, "Deck", "Speed", &v, 1);
    WriteAll(path, "damaged since opening");
    EXPECT_EQ(qbCFGSave(h, nullptr), 0);
    EXPECT_EQ(ReadAll(path), "damaged since opening");
    EXPECT_TRUE(qbCFGIsModified(h));
    WriteAll(path, kSmall);
    EXPECT_EQ(qbCFGSave(h, nullptr), 1);
    qbCFGClose(h, 0);
    QBCFGHANDLE again = qbCFGOpen(path.c_str());
    EXPECT_EQ(Dword(again, "Deck", "Speed"), 99u);
    qbCFGClose(again, 0);
}

TEST_F(Store, DwordValues) {
    WriteAll(path, kSmall);
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    uint32_t v = 0xFFFFFFFFu;
    // Writing a dword returns 0 on success, unlike writing a string or binary value, which returns
    // a length.
    EXPECT_EQ(qbCFGValueDword(h, "Deck", "Offset", &v, 1), 0);
    EXPECT_EQ(Dword(h, "Deck", "Offset"), 0xFFFFFFFFu);
    v = 0xABCDEF01u;
    EXPECT_EQ(qbCFGValueDword(h, "Deck", "Bits", &v, 1), 0);
    uint32_t unchanged = 5;
    // A value that isn't there leaves the caller's variable alone, so a default put into it
    // beforehand survives.
    EXPECT_EQ(qbCFGValueDword(h, "Deck", "Missing", &unchanged, 0), -1);
    EXPECT_EQ(unchanged, 5u);
    // An entry that exists but isn't a dword also gives -1, yet here the variable is overwritten
    // with 0xFFFFFFFF. A caller that counts on its default must check the result and not just the
    // variable.
    EXPECT_EQ(qbCFGValueDword(h, "Deck", "Name", &unchanged, 0), -1);  // no Value attribute
    EXPECT_EQ(unchanged, 0xFFFFFFFFu);
    // A null pointer turns the read into a test of whether the value exists.
    EXPECT_EQ(qbCFGValueDword(h, "Deck", "Speed", nullptr, 0), 0);
    // A missing top-level key is made on the way, and the value that made it
    // is not added; a key without a path is not made at all.
    v = 3;
    EXPECT_EQ(qbCFGValueDword(h, "Fresh\\Sub", "One", &v, 1), -1);
    EXPECT_TRUE(qbCFGKeyExists(h, "Fresh"));
    // The same call succeeds the second time, because Fresh now exists and only Sub has to be
    // made.
    EXPECT_EQ(qbCFGValueDword(h, "Fresh\\Sub", "One", &v, 1), 0);
    EXPECT_EQ(qbCFGValueDword(h, "Alone", "One", &v, 1), -1);
    EXPECT_FALSE(qbCFGKeyExists(h, "Alone"));
    ASSERT_EQ(qbCFGSave(h, nullptr), 1);
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("<Offset Value=\"-1\" Type=\"2\" />"), std::string::npos);
    // 0xABCDEF01 is 2882400001, and less 4294967296 that gives -1412567295, the signed form used
    // in the file.
    EXPECT_NE(text.find("<Bits Value=\"-1412567295\" Type=\"2\" />"), std::string::npos);
    qbCFGClose(h, 0);
}

TEST_F(Store, StringValues) {
    WriteAll(path, kSmall);
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    char text[64] = "abc";
    int length = 0;
    // Writing the text already stored returns 0 and doesn't mark the store as modified, so it
    // causes no save and no backup.
    EXPECT_EQ(qbCFGValueString(h, "Deck", "Name", text, &length, 1), 0);  // same text
    EXPECT_FALSE(qbCFGIsModified(h));
    std::snprintf(text, sizeof text, "ABC");
    length = sizeof text;
    // The comparison with the stored text respects case, so ABC replaces abc. The result is the
    // length of the text written, here 3.
    EXPECT_EQ(qbCFGValueString(h, "Deck", "Name", text, &length, 1), 3);  // a change of case is saved
    EXPECT_TRUE(qbCFGIsModified(h));
    std::snprintf(text, sizeof text, "two  spaces");
    length = sizeof text;
    qbCFGValueString(h, "Deck", "Gap", text, &length, 1);
    std::snprintf(text, sizeof text, "<a & b>");
    length = sizeof text;
    qbCFGValueString(h, "Deck", "Markup", text, &length, 1);
    ASSERT_EQ(qbCFGSave(h, nullptr), 1);
    qbCFGClose(h, 0);
    // The file now contains a text with angle brackets and an ampersand, so it parses only if they
    // were escaped on saving.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);

    h = qbCFGOpen(path.c_str());
    length = sizeof text;
    ASSERT_EQ(qbCFGValueString(h, "Deck", "Name", text, &length, 0), 0);
    EXPECT_STREQ(text, "ABC");
    length = sizeof text;
    ASSERT_EQ(qbCFGValueString(h, "Deck", "Gap", text, &length, 0), 0);
    // Runs of spaces do not survive the trip through the file: two went in and one comes back.
    // Text that depends on exact spacing can't be kept as a string value.
    EXPECT_STREQ(text, "two spaces");
    length = sizeof text;
    ASSERT_EQ(qbCFGValueString(h, "Deck", "Markup", text, &length, 0), 0);
    EXPECT_STREQ(text, "<a & b>");
    // With a null buffer the call returns the length of the text, 7 here, so a caller can size its
    // buffer first.
    EXPECT_EQ(qbCFGValueString(h, "Deck", "Markup", nullptr, &length, 0), 7);
    // A buffer smaller than the text gets a terminated prefix and the full length.
    char small[4] = {'x', 'x', 'x', 'x'};
    length = sizeof small;
    ASSERT_EQ(qbCFGValueString(h, "Deck", "Markup", small, &length, 0), 0);
    EXPECT_STREQ(small, "<a ");
    EXPECT_EQ(length, 7);
    // An empty text is not created.
    text[0] = '\0';
    length = 1;
    EXPECT_EQ(qbCFGValueString(h, "Deck", "Empty", text, &length, 1), -1);
    qbCFGClose(h, 0);
}

TEST_F(Store, BinaryValues) {
    WriteAll(path, kSmall);
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04};
    int length = 4;
    // A binary write returns the number of hex digits stored, so four bytes give 8. A read returns
    // the number of bytes instead.
    EXPECT_EQ(qbCFGValueBinary(h, "Deck", "Four", bytes, &length, 1), 8);
    length = 4;
    EXPECT_EQ(qbCFGValueBinary(h, "Deck", "Four", bytes, &length, 1), 0);  // unchanged
    uint8_t out[8] = {};
    length = sizeof out;
    // The stored text is 0A0b, so this also shows that hex digits are accepted in either case.
    EXPECT_EQ(qbCFGValueBinary(h, "Deck", "Blob", out, &length, 0), 2);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0x0B);
    // A buffer smaller than the value is never overrun.
    uint8_t tiny[3] = {0xEE, 0xEE, 0xEE};
    length = 1;
    EXPECT_EQ(qbCFGValueBinary(h, "Deck", "Four", tiny, &length, 0), 1);
    EXPECT_EQ(tiny[0], 0x01);
    EXPECT_EQ(tiny[1], 0xEE);
    ASSERT_EQ(qbCFGSave(h, nullptr), 1);
    EXPECT_NE(ReadAll(path).find("<Four Type=\"3\">01020304</Four>"), std::string::npos);
    qbCFGClose(h, 0);
}

TEST_F(Store, KeysCommentsAndIteration) {
    WriteAll(path, kSmall);
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    // The first call only makes the top-level key and returns -1, the second adds the value, and
    // the third returns -1 because the value is already there. The same result thus stands for two
    // different outcomes.
    EXPECT_EQ(qbCFGAddKeyString(h, "Top", "Value", "x", QBCFG_STRING, nullptr), -1);
    EXPECT_TRUE(qbCFGKeyExists(h, "Top"));
    EXPECT_EQ(qbCFGAddKeyString(h, "Top", "Value", "x", QBCFG_STRING, nullptr), 0);
    EXPECT_EQ(qbCFGAddKeyString(h, "Top", "Value", "x", QBCFG_STRING, nullptr), -1);

    char name[64];
    int type = -1;
    // The result is the length of the name found, 5 for Speed. To continue, the caller passes the
    // name it got last; entries come in file order, and -1 follows the final one.
    EXPECT_EQ(qbCFGGetNext(h, "Deck", name, sizeof name, "", &type), 5);
    EXPECT_STREQ(name, "Speed");
    EXPECT_EQ(type, QBCFG_DWORD);
    qbCFGGetNext(h, "Deck", name, sizeof name, "Speed", &type);
    EXPECT_STREQ(name, "Name");
    EXPECT_EQ(qbCFGGetNext(h, "Deck", name, sizeof name, "Blob", &type), -1);

    EXPECT_EQ(qbCFGGetType(h, "Deck"), QBCFG_KEY);
    EXPECT_EQ(qbCFGGetType(h, "Deck\\Blob"), QBCFG_BINARY);
    EXPECT_TRUE(qbCFGHasSubKey(h, "Deck"));
    EXPECT_FALSE(qbCFGHasSubKey(h, "Deck\\Speed"));
    // Renaming returns the length of the new name and keeps the value.
    EXPECT_EQ(qbCFGRenameKey(h, "Deck", "Speed", "Rate"), 4);
    EXPECT_EQ(Dword(h, "Deck", "Rate"), 7u);
    EXPECT_EQ(qbCFGCopyBranch(h, "Deck", "Deck2"), 0);
    // Copying a branch brings its values along, including the one renamed a moment ago.
    EXPECT_EQ(Dword(h, "Deck2", "Rate"), 7u);
    EXPECT_EQ(qbCFGDeleteValue(h, "Deck", "Rate"), 0);
    EXPECT_EQ(qbCFGDeleteValue(h, "Deck", "Rate"), -1);

    char comment[64] = "set by hand";
    EXPECT_EQ(qbCFGValueComment(h, "Deck", comment, sizeof comment, 1), 0);
    char back[64] = "";
    EXPECT_EQ(qbCFGValueComment(h, "Deck", back, sizeof back, 0), 0);
    EXPECT_STREQ(back, "set by hand");
    EXPECT_EQ(qbCFGValueComment(h, "Nowhere", back, sizeof back, 0), -1);
    EXPECT_EQ(qbCFGEnumKey(h, "Deck", nullptr, nullptr, 1), 1);
    EXPECT_EQ(qbCFGEnumKey(h, "Nowhere", nullptr, nullptr, 1), -1);
    // Closing with 1 saves the pending changes, which is how the comment reaches the file although
    // qbCFGSave is never called here.
    qbCFGClose(h, 1);
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    EXPECT_NE(ReadAll(path).find("<!--set by hand-->"), std::string::npos);
}

// Saving under another name writes the pending change to the new file only. The original keeps its
// old bytes, and from then on the handle reports the new path.
TEST_F(Store, SaveAsWritesTheNewFileAndFollowsIt) {
    WriteAll(path, kSmall);
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    uint32_t v = 42;
    qbCFGValueDword(h, "Deck", "Speed", &v, 1);
    const std::string other = folder + "copy.xml";
    EXPECT_EQ(qbCFGSave(h, other.c_str()), 1);
    char where[QB_MAX_PATH];
    qbCFGPath(h, where);
    EXPECT_EQ(other, where);
    EXPECT_EQ(ReadAll(path), kSmall);
    qbCFGClose(h, 0);
    QBCFGHANDLE copy = qbCFGOpen(other.c_str());
    EXPECT_EQ(Dword(copy, "Deck", "Speed"), 42u);
    qbCFGClose(copy, 0);
}

TEST_F(Store, ADamagedFileWithoutBackupsIsKeptAside) {
    // A settings file cut short, once with no earlier damaged copy and once
    // beside one: neither copy is lost.
    const std::string file = folder + "config.xml";
    const std::string whole = std::string(kSmall);
    // Half of the text leaves the root element open, so the file can't be parsed.
    const std::string cut = whole.substr(0, whole.size() / 2);
    struct Case {
        std::vector<std::string> before;  // damaged copies already there
        std::string kept;
    } cases[] = {
        {{}, file + ".bad"},
        {{file + ".bad"}, file + ".bad.1"},
        {{file + ".bad", file + ".bad.1"}, file + ".bad.2"},
    };
    for (const Case& c : cases) {
        // Each earlier copy contains its own path, so one that was overwritten or swapped with
        // another shows up in the later comparison.
        for (const std::string& b : c.before) WriteAll(b, "earlier " + b);
        WriteAll(file, cut);
        // Emptied for each case so that LogHas can't be satisfied by a line from the case before.
        ErrLogSetMode(ERRLOG_CLEAR, nullptr);
        QBCFGHANDLE h = qbCFGOpen(file.c_str());
        ASSERT_NE(h, nullptr) << c.kept;
        EXPECT_TRUE(qbCFGKeyExists(h, "Zorvo")) << "defaults in its place";
        qbCFGClose(h, 0);
        EXPECT_EQ(ReadAll(c.kept), cut) << c.kept;
        for (const std::string& b : c.before) EXPECT_EQ(ReadAll(b), "earlier " + b);
        EXPECT_TRUE(LogHas("kept as " + c.kept)) << c.kept;
        EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);
        // The next case needs exactly the copies it lists, so all of them are removed. The
        // settings file itself is simply overwritten.
        for (const char* name : {"config.xml.bad", "config.xml.bad.1", "config.xml.bad.2"})
            std::remove((folder + name).c_str());
    }
}

// What lstat finds at a path: 'f' regular file, 'p' FIFO, 'l' link, '-' nothing.
char Kind(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return '-';
    return S_ISREG(st.st_mode) ? 'f' : S_ISFIFO(st.st_mode) ? 'p' : S_ISLNK(st.st_mode) ? 'l' : '?';
}

// Something another user could leave where a settings file or its backup is
// expected. The FIFO's open would wait for a writer; /dev/zero and the sparse
// file would be read until memory runs out; the dangling link would be
// followed by a write and make the victim's file.
struct Planted {
    const char* what;
    char kind;  // as Kind gives it
    // Puts the thing at the given path and tells whether that worked. Only the dangling link uses
    // target, the file that must never come into being.
    std::function<bool(const std::string& at, const std::string& target)> make;
};

const Planted kPlanted[] = {
    {"a FIFO", 'p', [](const std::string& at, const std::string&) { return vyxtest::MakeFifo(at); }},
    {"a link to /dev/zero", 'l', [](const std::string& at, const std::string&) { return symlink("/dev/zero", at.c_str()) == 0; }},
    {"a 10 GB sparse file", 'f',
     [](const std::string& at, const std::string&) {
         // The start looks like a genuine settings file, so its first bytes give no reason to turn
         // it away.
         WriteAll(at, "<?xml version=\"1.0\" ?>\n<QuenbarConfig>");
         // Extends the file to 10 * 2^30 bytes without writing them, so it takes up almost no disk
         // space. The LL is needed because the shift would overflow a 32-bit int.
         return truncate(at.c_str(), 10LL << 30) == 0;
     }},
    {"a dangling link to a file of the user's", 'l',
     [](const std::string& at, const std::string& target) { return symlink(target.c_str(), at.c_str()) == 0; }},
};

TEST_F(Store, ThingsInTheFilesPlaceNeitherStallNorExhaustNorRedirectIt) {
    const std::string file = folder + "config.xml";
    const std::string target = vyxtest::MakeTempFolder("victim") + "/.bash_profile";
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(p.make(file, target));
        ErrLogSetMode(ERRLOG_CLEAR, nullptr);
        QBCFGHANDLE h = nullptr;
        // A value that no save in these tests returns, so it shows if the save was never reached.
        int saved = -2;
        // Open, write and save run under a time limit, so a store that waits on the FIFO fails the
        // test instead of hanging it. The last argument releases the FIFO, so that a blocked open
        // can end.
        ASSERT_TRUE(vyxtest::ReturnsWithin(
            [&] {
                h = qbCFGOpen(file.c_str());
                uint32_t v = 9;
                if (h) qbCFGValueDword(h, "Zorvo", "Planted", &v, 1);
                if (h) saved = qbCFGSave(h, nullptr);
            },
            60, [&] { vyxtest::ReleaseFifo(file); }));
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(qbCFGKeyExists(h, "Zorvo")) << "defaults in its place";
        qbCFGClose(h, 0);
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(Kind(target), '-') << "nothing made through the link";
        // The thing is set aside as it was, and a file of the store's own takes its place.
        EXPECT_EQ(Kind(file + ".bad"), p.kind);
        EXPECT_EQ(Kind(file), 'f');
        EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);
        EXPECT_TRUE(LogHas("Damaged configuration file " + file + " kept as " + file + ".bad"));
        for (const char* name : {"config.xml", "config.xml.bad", "config.000.xml"}) std::remove((folder + name).c_str());
    }
}

TEST_F(Store, BackupsInTheWayAreNeitherFollowedNorWaitedOn) {
    // A save copies the file to backup 000, and the store reads backup 000
    // first when the file is damaged: a thing at that name is replaced or
    // passed over.
    const std::string file = folder + "config.xml";
    const std::string backup = folder + "config.000.xml";
    const std::string target = vyxtest::MakeTempFolder("victim") + "/.bash_profile";
    // Also removes backup 001, where a rotation may have moved the planted thing. Removing a link
    // takes away the link and not what it points to.
    auto clear = [&] {
        for (const char* name : {"config.xml", "config.xml.bad", "config.000.xml", "config.001.xml"})
            std::remove((folder + name).c_str());
    };
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        // In the first half the settings file is sound and only the backup's place is taken. The
        // save must still succeed and leave a regular file there, holding the bytes from before
        // the save.
        WriteAll(file, kSmall);
        ASSERT_TRUE(p.make(backup, target));
        int saved = -2;
        ASSERT_TRUE(vyxtest::ReturnsWithin(
            [&] {
                QBCFGHANDLE h = qbCFGOpen(file.c_str());
                uint32_t v = 3;
                if (h) qbCFGValueDword(h, "Deck", "Speed", &v, 1);
                if (h) saved = qbCFGSave(h, nullptr);
                if (h) qbCFGClose(h, 0);
            },
            60, [&] { vyxtest::ReleaseFifo(backup); }));
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(Kind(target), '-') << "nothing made through the link";
        EXPECT_EQ(Kind(backup), 'f');
        EXPECT_EQ(ReadAll(backup), kSmall);
        clear();

        // In the second half the settings file is damaged, so the store goes looking for backups.
        // It must neither read the planted thing nor move it, and ends up with the defaults.
        WriteAll(file, "<QuenbarConfig>");
        ASSERT_TRUE(p.make(backup, target));
        QBCFGHANDLE h = nullptr;
        ASSERT_TRUE(vyxtest::ReturnsWithin([&] { h = qbCFGOpen(file.c_str()); }, 60,
                                           [&] { vyxtest::ReleaseFifo(backup); }));
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(qbCFGKeyExists(h, "Zorvo")) << "defaults, the backup passed over";
        qbCFGClose(h, 0);
        EXPECT_EQ(Kind(target), '-');
        EXPECT_EQ(Kind(backup), p.kind) << "left where it was";
        clear();
    }
}

TEST_F(Store, FilesNestedBeyondTheBoundAreRefusedBeforeParsing) {
    auto nested = [](int depth) {
        std::string text = "<?xml version=\"1.0\" ?><QuenbarConfig><Deck Type=\"0\"><Speed Value=\"7\" Type=\"2\"/>";
        // The quoted '>' is there to mislead a count that takes every '>' for the end of a tag.
        // Such a count would get the depth wrong for this otherwise ordinary XML.
        for (int i = 0; i < depth; ++i) text += "<a x='>'>";
        for (int i = 0; i < depth; ++i) text += "</a>";
        return text + "</Deck></QuenbarConfig>";
    };
    // Shallow nesting, comments and quoted '>' are ordinary XML.
    WriteAll(path, nested(100));
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Dword(h, "Deck", "Speed"), 7u);
    qbCFGClose(h, 0);
    EXPECT_FALSE(Exists(path + ".bad"));

    // The text is well-formed, so the depth is the only reason to refuse it. It is then treated
    // like a damaged file: set aside unchanged, with a new store in its place.
    const std::string deep = nested(60000);
    WriteAll(path, deep);
    h = qbCFGOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(qbCFGKeyExists(h, "Deck"));
    EXPECT_TRUE(qbCFGKeyExists(h, "deck_settings")) << "a new store in its place";
    qbCFGClose(h, 0);
    EXPECT_EQ(ReadAll(path + ".bad"), deep);
}

TEST_F(Store, DwordsBeyondThirtyTwoBitsAreRefused) {
    struct Case {
        const char* text;
        int result;
        uint32_t value;  // 9 when left alone
    } cases[] = {
        {"-1", 0, 0xFFFFFFFFu},
        {"-2147483648", 0, 0x80000000u},
        {"4294967295", 0, 0xFFFFFFFFu},
        {"4294967296", -1, 9},
        {"-2147483649", -1, 9},
        {"99999999999999999999999", -1, 9},
        {"-99999999999999999999999", -1, 9},
    };
    for (const Case& c : cases) {
        WriteAll(path, std::string("<?xml version=\"1.0\" ?><QuenbarConfig><K Type=\"0\"><N Value=\"") + c.text +
                           "\" Type=\"2\"/></K></QuenbarConfig>");
        QBCFGHANDLE h = qbCFGOpen(path.c_str());
        ASSERT_NE(h, nullptr);
        uint32_t v = 9;
        EXPECT_EQ(qbCFGValueDword(h, "K", "N", &v, 0), c.result) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        qbCFGClose(h, 0);
    }
}

TEST_F(Store, HandDamagedValuesGiveErrorsNotOverruns) {
    const std::string bad =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><QuenbarConfig><K Type=\"0\">"
        "<Odd Type=\"3\">ABC</Odd><Junk Type=\"3\">zz!!</Junk><Num Value=\"abc\" Type=\"2\"/>"
        "<Long Type=\"1\">" + std::string(5000, 'x') + "</Long><Kid Type=\"3\"><x/></Kid></K></QuenbarConfig>";
    WriteAll(path, bad);
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    uint8_t bytes[4] = {};
    int length = sizeof bytes;
    // ABC holds one full pair of digits, AB, and so gives one byte.
    EXPECT_EQ(qbCFGValueBinary(h, "K", "Odd", bytes, &length, 0), 1);  // the odd digit is ignored
    EXPECT_EQ(bytes[0], 0xAB);
    length = sizeof bytes;
    // Characters that aren't hex digits don't make the read fail: four characters still count as
    // two bytes. The test makes no promise about what those bytes are.
    EXPECT_EQ(qbCFGValueBinary(h, "K", "Junk", bytes, &length, 0), 2);
    length = sizeof bytes;
    // The entry holds a child element instead of text, which reads as an empty value and not as an
    // error.
    EXPECT_EQ(qbCFGValueBinary(h, "K", "Kid", bytes, &length, 0), 0);
    uint32_t v = 9;
    // Text that isn't a number returns 0 and yet leaves the variable untouched, so a result of 0
    // doesn't prove that a value was delivered. Presetting the variable is what protects the
    // caller.
    EXPECT_EQ(qbCFGValueDword(h, "K", "Num", &v, 0), 0);
    EXPECT_EQ(v, 9u);
    char text[16];
    length = sizeof text;
    EXPECT_EQ(qbCFGValueString(h, "K", "Long", text, &length, 0), 0);
    // Sixteen bytes hold fifteen characters and the terminator, while the returned length still
    // reports all 5000.
    EXPECT_EQ(std::string(text), std::string(15, 'x'));
    EXPECT_EQ(length, 5000);
    EXPECT_EQ(qbCFGValueString(h, "K", "Long", text, nullptr, 0), -1);
    const std::string longName(100, 'n');
    // A name of 100 characters is refused on writing, not shortened, since a shortened name could
    // collide with another entry.
    EXPECT_EQ(qbCFGValueDword(h, "K", longName.c_str(), &v, 1), -1);
    qbCFGClose(h, 0);
}

// A null handle is an error and is not taken as the default store; only QBCFG_DEFAULT stands for
// that.
TEST(ConfigHandles, NullHandleFailsEverywhere) {
    uint32_t v = 0;
    char text[8];
    int length = sizeof text;
    EXPECT_EQ(qbCFGValueDword(nullptr, "K", "V", &v, 0), -1);
    EXPECT_EQ(qbCFGValueString(nullptr, "K", "V", text, &length, 0), -1);
    EXPECT_EQ(qbCFGSave(nullptr, nullptr), -1);
    EXPECT_EQ(qbCFGClose(nullptr, 1), -1);
    EXPECT_FALSE(qbCFGKeyExists(nullptr, "K"));
}

TEST(ConfigHandles, TheDefaultStoreIsOpenedOnceAcrossThreads) {
    std::vector<std::thread> threads;
    std::vector<QBCFGHANDLE> seen(8);
    // The vector has its full size before any thread starts and each thread writes only its own
    // element, so the results need no lock. The index is captured by value because the loop goes
    // on changing it.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = qbCFGCheckHandle(QBCFG_DEFAULT); });
    for (auto& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (QBCFGHANDLE h : seen) EXPECT_EQ(h, seen[0]);
    // Closing forgets it; the next use opens the file again.
    EXPECT_EQ(qbCFGClose(QBCFG_DEFAULT, 1), 0);
    EXPECT_NE(qbCFGCheckHandle(QBCFG_DEFAULT), nullptr);
}

TEST(ConfigHandles, AnUnusableSystemFolderFallsBackToTheUserFolder) {
    // A shared root that is missing is never made by the engine.
    const std::string blocker = vyxtest::MakeTempFolder("root") + "/missing";
    setenv(vyxplatform::kSharedRootVariable, blocker.c_str(), 1);
    char folder[QB_MAX_PATH];
    EXPECT_EQ(qbOSGetConfigDir(folder, 0), 0);
    EXPECT_EQ(std::string(folder), std::string(getenv("HOME")) + "/.local/share/Quenbar/");
    ASSERT_NE(qbCFGCheckHandle(QBCFG_DEFAULT), nullptr);
    EXPECT_TRUE(Exists(std::string(folder) + "config.xml"));
    EXPECT_FALSE(Exists(blocker));
    // The variable applies to the whole process, so it is put back for tests that run later in it.
    setenv(vyxplatform::kSharedRootVariable, (vyxtest::TempRoot() + "/shared").c_str(), 1);
}


// A shared root made as an installation makes it, the settings store then
// opened afresh on it; the folder it settled in.
std::string OpenOnSharedRoot(const std::string& root, const char* mode) {
    // install sets the mode exactly, whatever the umask is. The group is the process's own, so the
    // group bits in the mode concern a group this user belongs to.
    const std::string command = "install -d -m " + std::string(mode) + " -g " + std::to_string(getegid()) + " '" + root + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // The default store is opened once and then kept, so it has to be closed first or it would
    // stay in the folder chosen under the earlier root.
    qbCFGClose(QBCFG_DEFAULT, 0);
    setenv(vyxplatform::kSharedRootVariable, root.c_str(), 1);
    EXPECT_NE(qbCFGCheckHandle(QBCFG_DEFAULT), nullptr);
    char path[QB_MAX_PATH] = "";
    qbCFGPath(QBCFG_DEFAULT, path);
    // Closed again so the next call starts afresh. The path has already been copied into the local
    // buffer.
    qbCFGClose(QBCFG_DEFAULT, 0);
    return path;
}

TEST(ConfigFolder, ASystemFolderOthersCanChangeIsPassedOverForTheUsersOwn) {
    const std::string user = std::string(getenv("HOME")) + "/.local/share/Quenbar/config.xml";
    // Copied into a string because the setenv calls below may invalidate the pointer getenv
    // returned. The variable has to be set when the test starts.
    const std::string saved = getenv(vyxplatform::kSharedRootVariable);
    const std::string base = vyxtest::MakeTempFolder("roots");
    const struct Case {
        const char* what;
        const char* mode;
        bool system;      // the system folder is taken
        const char* why;  // part of the line that tells why it was not
    } cases[] = {
        // A group member could rename "Application Support" away and make their own.
        {"a group-writable root", "2775", false, "is writable by its group"},
        {"a sticky group-writable root", "3775", true, ""},
        {"a root of the user's own", "0755", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Naming the root after the mode gives each case a fresh folder.
        const std::string root = base + "/" + c.mode;
        ErrLogSetMode(ERRLOG_CLEAR, nullptr);
        const std::string path = OpenOnSharedRoot(root, c.mode);
        const std::string system = root + "/Application Support/Quenbar/config.xml";
        EXPECT_EQ(path, c.system ? system : user);
        EXPECT_EQ(Kind(system), c.system ? 'f' : '-');
        if (!c.system) {
            // The line must give the folder chosen, the folder passed over and the reason, so that
            // a user can find out where the settings went.
            EXPECT_TRUE(LogHas("settings kept in " + std::string(getenv("HOME")) + "/.local/share/Quenbar/, not in " +
                               root + "/Application Support/Quenbar/: the folder " + root + " " + c.why));
        }
        // The folders made below a shared root are sticky.
        struct stat st {};
        if (c.system) {
            ASSERT_EQ(stat((root + "/Application Support").c_str(), &st), 0);
            EXPECT_TRUE(st.st_mode & S_ISVTX);
        }
    }
    setenv(vyxplatform::kSharedRootVariable, saved.c_str(), 1);
}

TEST(ConfigFolder, AnotherUsersFolderOrFileIsPassedOverAndLeftAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's files";
    // The number also appears in the expected log lines below, so the two have to be changed
    // together.
    const unsigned other = 4502;
    const std::string saved = getenv(vyxplatform::kSharedRootVariable);
    const std::string user = std::string(getenv("HOME")) + "/.local/share/Quenbar/config.xml";
    const std::string victim = vyxtest::MakeTempFolder("victim") + "/.bash_profile";
    const std::string base = vyxtest::MakeTempFolder("roots");
    const struct Case {
        const char* what;
        // Made as the other user inside <root>/Application Support/ (sticky, the user's).
        std::function<void(const std::string& support)> plant;
        const char* why;
    } cases[] = {
        {"their folder",
         [&](const std::string& support) {
             mkdir((support + "/Quenbar").c_str(), 0755);
             EXPECT_EQ(chown((support + "/Quenbar").c_str(), other, other), 0);
         },
         "the folder {support}/Quenbar belongs to uid 4502"},
        {"their file in a sticky folder",
         [&](const std::string& support) {
             mkdir((support + "/Quenbar").c_str(), 0);
             // The umask would trim a mode given to mkdir, while chmod sets it as written. The
             // folder has to be open to all and sticky for another user's file to be plausible in
             // it.
             chmod((support + "/Quenbar").c_str(), 01777);
             WriteAll(support + "/Quenbar/config.xml", kSmall);
             EXPECT_EQ(chown((support + "/Quenbar/config.xml").c_str(), other, other), 0);
         },
         "{support}/Quenbar/config.xml belongs to uid 4502"},
        {"their dangling link in a sticky folder",
         [&](const std::string& support) {
             mkdir((support + "/Quenbar").c_str(), 0);
             chmod((support + "/Quenbar").c_str(), 01777);
             EXPECT_EQ(symlink(victim.c_str(), (support + "/Quenbar/config.xml").c_str()), 0);
             // lchown changes the owner of the link itself; chown would follow the link to a file
             // that doesn't exist and fail.
             EXPECT_EQ(lchown((support + "/Quenbar/config.xml").c_str(), other, other), 0);
         },
         "{support}/Quenbar/config.xml belongs to uid 4502"},
        // The first user's program made it below the sticky root: the line
        // names that folder's owner, not the root's mode.
        {"their Application Support",
         [&](const std::string& support) { EXPECT_EQ(chown(support.c_str(), other, other), 0); },
         "qbOSGetConfigDir: settings kept in {home}/.local/share/Quenbar/, not in {support}/Quenbar/: {support} "
         "belongs to uid 4502"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = base + "/" + std::to_string(++n);
        const std::string support = root + "/Application Support";
        ASSERT_EQ(std::system(("install -d -m 3775 '" + root + "'").c_str()), 0);
        ASSERT_TRUE(vyxplatform::MakeFolders(support, 01775));
        c.plant(support);
        // Zeroed because some cases have no config.xml. If lstat finds nothing both times, the
        // inode stays 0 in before and after; had the store made a file there, the inode would
        // differ.
        struct stat before {};
        lstat((support + "/Quenbar/config.xml").c_str(), &before);
        ErrLogSetMode(ERRLOG_CLEAR, nullptr);
        EXPECT_EQ(OpenOnSharedRoot(root, "3775"), user);
        std::string why = c.why;
        // The folders are known only at run time, so the table uses placeholders. The 9 and the 6
        // are the lengths of {support} and {home}. The loop handles any number of {support}, while
        // {home} is replaced once.
        for (size_t at; (at = why.find("{support}")) != std::string::npos;) why.replace(at, 9, support);
        if (const size_t at = why.find("{home}"); at != std::string::npos) why.replace(at, 6, getenv("HOME"));
        EXPECT_TRUE(LogHas(why)) << why;
        EXPECT_EQ(Kind(victim), '-');
        // What the other user made is where it was, as it was.
        struct stat after {};
        lstat((support + "/Quenbar/config.xml").c_str(), &after);
        // The same inode means the file wasn't replaced, and the same modification time means it
        // wasn't written to.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtime, before.st_mtime);
        // A file of another user is not treated as damaged, so it must not be moved aside to .bad
        // either.
        EXPECT_EQ(Kind(support + "/Quenbar/config.xml.bad"), '-');
    }
    setenv(vyxplatform::kSharedRootVariable, saved.c_str(), 1);
}

}  // namespace
