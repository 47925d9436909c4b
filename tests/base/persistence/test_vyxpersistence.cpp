#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "vyxpersistence.h"
#include "vyxplatform.h"
#include "vyxtestenv.h"

namespace {

const char* const kApp = "com.vyx.settings.test";

// Everything left to read in a stream.
std::string ReadAll(FILE* f) {
    std::string text;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
}

class VyxPersistenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyxPersistence(kApp, "", "", false).DeletePrefFile();
        VyxPersistence(kApp, "", "", true).DeletePrefFile();
    }
    static int GetInt(const char* type, const char* number, const char* key, int fallback = -1) {
        int32_t v = fallback;
        VyxPersistence(kApp, type, number, false).GetValue(key, &v, VyxPersistence_Int);
        return v;
    }
    static bool SetInt(const char* type, const char* number, const char* key, int32_t v) {
        return VyxPersistence(kApp, type, number, false).SetValue(key, &v, VyxPersistence_Int);
    }
    // Output of the sqlite3 command-line tool on the store's file.
    static std::string Sqlite(const std::string& file, const std::string& sql) {
        const std::string cmd = "sqlite3 -batch '" + file + "' \"" + sql + "\" 2>&1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            out = ReadAll(p);
            pclose(p);
        }
        return out;
    }
};

TEST_F(VyxPersistenceTest, FileLiesInThePreferencesFolder) {
    VyxPersistence user(kApp, "", "", false);
    VyxPersistence shared(kApp, "", "", true);
    EXPECT_EQ(user.FilePath(), vyxplatform::MapFolder("~/Library/Preferences/") + kApp);
    EXPECT_EQ(shared.FilePath(), vyxplatform::MapFolder("/Library/Preferences/") + kApp);
    EXPECT_EQ(VyxPersistence().FilePath(), vyxplatform::MapFolder("~/Library/Preferences/") + "board card1");
    struct stat st {};
    ASSERT_EQ(stat(vyxplatform::MapFolder("/Library/Preferences").c_str(), &st), 0);
    // Open to every user and sticky: nobody removes or renames another's store.
    EXPECT_EQ(st.st_mode & 07777, 07777u);
}

TEST_F(VyxPersistenceTest, ReadOfMissingFileCreatesNothing) {
    VyxPersistence store(kApp, "A", "1", false);
    int32_t v = 77;
    EXPECT_FALSE(store.GetValue("K", &v, VyxPersistence_Int));
    EXPECT_EQ(v, 77);
    EXPECT_FALSE(store.FileExists());
    EXPECT_TRUE(store.DeletePrefFile());
    EXPECT_TRUE(store.SetValue("K", &v, VyxPersistence_Int));
    EXPECT_TRUE(store.FileExists());
    EXPECT_TRUE(store.DeletePrefFile());
    EXPECT_FALSE(store.FileExists());
}

TEST_F(VyxPersistenceTest, TextFormsRoundTrip) {
    VyxPersistence store(kApp, "Dev's type", "42", false);
    const int32_t i = -123456;
    const bool yes = true, no = false;
    const double d = 0.1;
    const std::string s(300, 'q');
    const std::string quoted = "it's a 'quoted' value";
    ASSERT_TRUE(store.SetValue("int", &i, VyxPersistence_Int));
    ASSERT_TRUE(store.SetValue("yes", &yes, VyxPersistence_Bool));
    ASSERT_TRUE(store.SetValue("no", &no, VyxPersistence_Bool));
    ASSERT_TRUE(store.SetValue("double", &d, VyxPersistence_Double));
    ASSERT_TRUE(store.SetValue("long", &s, VyxPersistence_String));
    ASSERT_TRUE(store.SetValue("key 'q'", &quoted, VyxPersistence_String));

    int32_t ri = 0;
    bool ryes = false, rno = true;
    double rd = 0;
    std::string rs, rq;
    EXPECT_TRUE(store.GetValue("int", &ri, VyxPersistence_Int));
    EXPECT_EQ(ri, i);
    EXPECT_TRUE(store.GetValue("yes", &ryes, VyxPersistence_Bool));
    EXPECT_TRUE(ryes);
    EXPECT_TRUE(store.GetValue("no", &rno, VyxPersistence_Bool));
    EXPECT_FALSE(rno);
    EXPECT_TRUE(store.GetValue("double", &rd, VyxPersistence_Double));
    EXPECT_DOUBLE_EQ(rd, 0.1);
    EXPECT_TRUE(store.GetValue("long", &rs, VyxPersistence_String));
    EXPECT_EQ(rs, s);
    EXPECT_TRUE(store.GetValue("key 'q'", &rq, VyxPersistence_String));
    EXPECT_EQ(rq, quoted);

    // The stored texts, as another program sees them.
    const std::string file = store.FilePath();
    EXPECT_EQ(Sqlite(file, "SELECT value FROM persistence WHERE name='double'"), "0.100000\n");
    EXPECT_EQ(Sqlite(file, "SELECT value FROM persistence WHERE name='int'"), "-123456\n");
    EXPECT_EQ(Sqlite(file, "SELECT value, dev_name, dev_num FROM persistence WHERE name='yes'"),
              "1|Dev's type|42\n");
    EXPECT_EQ(Sqlite(file, "SELECT count(*) FROM persistence"), "6\n");

    // Unknown types fail and leave the value alone.
    int32_t untouched = 5;
    EXPECT_FALSE(store.SetValue("int", &i, static_cast<VyxPersistenceType>(7)));
    EXPECT_FALSE(store.GetValue("int", &untouched, static_cast<VyxPersistenceType>(7)));
    EXPECT_EQ(untouched, 5);
}

TEST_F(VyxPersistenceTest, ConversionOfStoredTexts) {
    VyxPersistence store(kApp, "", "", false);
    struct { const char* text; int32_t asInt; bool asBool; double asDouble; } cases[] = {
        {"2", 2, false, 2.0}, {"abc", 0, false, 0.0}, {"1", 1, true, 1.0}, {"  17xyz", 17, false, 17.0},
        {"3.140000", 3, false, 3.14}, {"-1e3", -1, false, -1000.0},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        ASSERT_TRUE(store.SetValue("v", &text, VyxPersistence_String));
        int32_t i = 99;
        bool b = true;
        double d = 99;
        EXPECT_TRUE(store.GetValue("v", &i, VyxPersistence_Int)) << c.text;
        EXPECT_EQ(i, c.asInt) << c.text;
        EXPECT_TRUE(store.GetValue("v", &b, VyxPersistence_Bool)) << c.text;
        EXPECT_EQ(b, c.asBool) << c.text;
        EXPECT_TRUE(store.GetValue("v", &d, VyxPersistence_Double)) << c.text;
        EXPECT_DOUBLE_EQ(d, c.asDouble) << c.text;
    }
}

TEST_F(VyxPersistenceTest, ReadFallsBackFromDeviceToTypeToKey) {
    ASSERT_TRUE(SetInt("A", "1", "K", 5));
    ASSERT_TRUE(SetInt("A", "2", "K", 6));
    EXPECT_EQ(GetInt("A", "1", "K"), 5);
    EXPECT_EQ(GetInt("A", "2", "K"), 6);
    EXPECT_EQ(GetInt("A", "3", "K"), 5);  // earliest row of type A
    EXPECT_EQ(GetInt("B", "9", "K"), 5);  // earliest row of the key
    EXPECT_EQ(GetInt("A", "1", "other", 11), 11);
    ASSERT_TRUE(SetInt("A", "1", "K", 8));  // update in place, no new row
    EXPECT_EQ(GetInt("A", "1", "K"), 8);
    VyxPersistence store(kApp, "", "", false);
    EXPECT_EQ(Sqlite(store.FilePath(), "SELECT name, value, dev_name, dev_num FROM persistence ORDER BY id"),
              "K|8|A|1\nK|6|A|2\n");
    EXPECT_TRUE(store.UnitTestDiskReadWrite());
}

TEST_F(VyxPersistenceTest, Blobs) {
    VyxPersistence a1(kApp, "A", "1", false), a2(kApp, "A", "2", false), b1(kApp, "B", "1", false);
    const unsigned char first[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    const unsigned char second[20] = {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_TRUE(a1.SetValue("blob", first, VyxPersistence_Blob, 20));
    ASSERT_TRUE(a2.SetValue("blob", second, VyxPersistence_Blob, 20));
    EXPECT_EQ(Sqlite(a1.FilePath(), "SELECT count(*), hex(value) FROM persistenceBlobs"),
              "1|14131211100F0E0D0C0B0A090807060504030201\n");

    unsigned char buf[32];
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_FALSE(a1.GetValue("blob", buf, VyxPersistence_Blob, 16));
    EXPECT_EQ(buf[0], 0xAA);
    EXPECT_TRUE(a1.GetValue("blob", buf, VyxPersistence_Blob, 20));
    EXPECT_EQ(std::memcmp(buf, second, 20), 0);
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_TRUE(b1.GetValue("blob", buf, VyxPersistence_Blob, 32));
    EXPECT_EQ(std::memcmp(buf, second, 20), 0);
    EXPECT_EQ(buf[20], 0xAA);

    // An empty blob is stored but never read back.
    ASSERT_TRUE(b1.SetValue("empty", first, VyxPersistence_Blob, 0));
    EXPECT_FALSE(b1.GetValue("empty", buf, VyxPersistence_Blob, 32));
    EXPECT_FALSE(b1.SetValue("neg", first, VyxPersistence_Blob, -1));
}

TEST_F(VyxPersistenceTest, SchemaOpensInTheSqliteTool) {
    VyxPersistence store(kApp, "", "", true);
    const int32_t v = 1;
    ASSERT_TRUE(store.SetValue("x", &v, VyxPersistence_Int));
    ASSERT_TRUE(store.SetValue("y", &v, VyxPersistence_Blob, 4));
    const std::string schema = Sqlite(store.FilePath(), ".schema");
    EXPECT_NE(schema.find("CREATE TABLE persistence (id INTEGER PRIMARY KEY, name CHAR(255), value CHAR(64), "
                          "dev_name CHAR(64), dev_num CHAR(64))"),
              std::string::npos)
        << schema;
    EXPECT_NE(schema.find("CREATE TABLE persistenceBlobs (id INTEGER PRIMARY KEY, name CHAR(255), value BLOB, "
                          "dev_name CHAR(64), dev_num CHAR(64))"),
              std::string::npos)
        << schema;
    // Rows written by the tool are read by the store.
    Sqlite(store.FilePath(), "INSERT INTO persistence (name, value, dev_name, dev_num) VALUES ('z', '314', '', '')");
    int32_t z = 0;
    EXPECT_TRUE(store.GetValue("z", &z, VyxPersistence_Int));
    EXPECT_EQ(z, 314);
}

// A store keeps its connection between calls: other writers, files
// replaced or removed underneath it, and its own delete and reset all show
// at the next call.
TEST_F(VyxPersistenceTest, KeptConnectionFollowsTheFile) {
    VyxPersistence store(kApp, "", "", false);
    const std::string file = store.FilePath();
    int32_t v = 1;
    ASSERT_TRUE(store.SetValue("k", &v, VyxPersistence_Int));
    ASSERT_TRUE(store.GetValue("k", &v, VyxPersistence_Int));
    // A read leaves no lock behind: the tool's write goes through at once.
    EXPECT_EQ(Sqlite(file, "PRAGMA busy_timeout=0; UPDATE persistence SET value='2' WHERE name='k'"), "0\n");
    ASSERT_TRUE(store.GetValue("k", &v, VyxPersistence_Int));
    EXPECT_EQ(v, 2);

    // Another file in its place.
    ASSERT_EQ(unlink(file.c_str()), 0);
    Sqlite(file, makeCreateTableString("persistence", false) +
                     "; INSERT INTO persistence (name, value, dev_name, dev_num) VALUES ('k', '3', '', '')");
    ASSERT_TRUE(store.GetValue("k", &v, VyxPersistence_Int));
    EXPECT_EQ(v, 3);

    // No file: the read fails and makes none.
    ASSERT_EQ(unlink(file.c_str()), 0);
    EXPECT_FALSE(store.GetValue("k", &v, VyxPersistence_Int));
    EXPECT_FALSE(store.FileExists());

    v = 4;
    ASSERT_TRUE(store.SetValue("k", &v, VyxPersistence_Int));
    EXPECT_EQ(Sqlite(file, "SELECT value FROM persistence WHERE name='k'"), "4\n");
    EXPECT_TRUE(store.DeletePrefFile());
    EXPECT_FALSE(store.GetValue("k", &v, VyxPersistence_Int));
    v = 5;
    ASSERT_TRUE(store.SetValue("k", &v, VyxPersistence_Int));
    EXPECT_EQ(Sqlite(file, "SELECT value FROM persistence WHERE name='k'"), "5\n");
    // The self-test drops the tables under the kept connection, twice.
    EXPECT_TRUE(store.UnitTestDiskReadWrite());
    EXPECT_TRUE(store.UnitTestDiskReadWrite());
    EXPECT_FALSE(store.GetValue("k", &v, VyxPersistence_Int));
}

TEST_F(VyxPersistenceTest, UnreadableFileFails) {
    VyxPersistence store(kApp, "", "", false);
    const std::string junk = "this is not a database";
    FILE* f = fopen(store.FilePath().c_str(), "w");
    ASSERT_NE(f, nullptr);
    fwrite(junk.data(), 1, junk.size(), f);
    fclose(f);
    int32_t v = 3;
    EXPECT_FALSE(store.SetValue("k", &v, VyxPersistence_Int));
    EXPECT_FALSE(store.GetValue("k", &v, VyxPersistence_Int));
    EXPECT_EQ(v, 3);
}

// Output a child process wrote to its standard error, kept in a file.
std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* f = fopen(path.c_str(), "r")) {
        text = ReadAll(f);
        fclose(f);
    }
    return text;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The all-users store lies in one folder whatever the user and HOME; where
// that folder is missing, reads find nothing and writes fail with a message
// instead of going somewhere private.
TEST_F(VyxPersistenceTest, AllUsersStoreIsOneFolderForEveryUser) {
    EXPECT_EQ(vyxtest::RunInChild([] {
        unsetenv(vyxplatform::kSharedRootVariable);
        const std::string first = vyxplatform::MapFolder("/Library/Preferences/");
        setenv("HOME", "/home/someone-else", 1);
        const std::string second = vyxplatform::MapFolder("/Library/Preferences/");
        return first == "/var/lib/vyx/Preferences/" && second == first ? 0 : 1;
    }), 0);

    const std::string missing = vyxtest::TempRoot() + "/not-installed";
    const std::string errors = vyxtest::TempRoot() + "/shared-errors.txt";
    EXPECT_EQ(vyxtest::RunInChild([&] {
        if (!freopen(errors.c_str(), "w", stderr)) return 2;
        setenv(vyxplatform::kSharedRootVariable, missing.c_str(), 1);
        VyxPersistence store(kApp, "A", "1", true);
        int32_t v = 5;
        if (store.GetValue("k", &v, VyxPersistence_Int) || v != 5) return 3;
        if (store.SetValue("k", &v, VyxPersistence_Int)) return 4;
        if (store.SetValue("k", &v, VyxPersistence_Int)) return 5;
        if (Exists(missing) || Exists(vyxplatform::HomeFolder() + "/.local/share/vyx-shared")) return 6;
        // Once the installation has made the folder, writes go there.
        if (!vyxplatform::MakeFolders(missing, 0775) || !store.SetValue("k", &v, VyxPersistence_Int)) return 7;
        v = 0;
        return store.GetValue("k", &v, VyxPersistence_Int) && v == 5 ? 0 : 8;
    }), 0);
    EXPECT_EQ(ReadFile(errors), "Settings for all users are not saved: the shared folder " + missing +
                                    " is missing or not writable\n");
}

// Another user reads what this one stored in the all-users store; where the
// store's folder is closed to that user, a write says so.
TEST_F(VyxPersistenceTest, AnotherUserSharesTheAllUsersStore) {
    if (getuid() != 0) GTEST_SKIP() << "needs to run as root to act as another user";
    char base[] = "/tmp/vyxshared-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    chmod(base, 0755);
    const std::string root = std::string(base) + "/root";
    ASSERT_TRUE(vyxplatform::MakeFolders(root, 0755));
    const std::string saved = std::getenv(vyxplatform::kSharedRootVariable);
    setenv(vyxplatform::kSharedRootVariable, root.c_str(), 1);
    VyxPersistence store(kApp, "A", "1", true);
    int32_t v = 42;
    ASSERT_TRUE(store.SetValue("k", &v, VyxPersistence_Int));

    const std::string errors = std::string(base) + "/errors.txt";
    const auto asNobody = [&](bool expectWrite) {
        return vyxtest::RunInChild([&] {
            if (!freopen(errors.c_str(), "w", stderr)) return 2;
            if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
            setenv("HOME", base, 1);
            VyxPersistence theirs(kApp, "A", "1", true);
            int32_t read = 0;
            if (!theirs.GetValue("k", &read, VyxPersistence_Int) || read != 42) return 4;
            return theirs.SetValue("theirs", &read, VyxPersistence_Int) == expectWrite ? 0 : 5;
        });
    };
    // The store's folder is open to every user: the other user writes too,
    // twice (the second time through the journal the first write kept).
    EXPECT_EQ(asNobody(true), 0);
    EXPECT_EQ(ReadFile(errors), "");
    EXPECT_EQ(asNobody(true), 0);
    EXPECT_EQ(ReadFile(errors), "");
    // But they can neither remove nor rename this user's store.
    EXPECT_EQ(vyxtest::RunInChild([&] {
                  if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
                  const std::string path = store.FilePath();
                  if (unlink(path.c_str()) == 0 || errno != EPERM) return 4;
                  if (rename(path.c_str(), (path + ".moved").c_str()) == 0 || errno != EPERM) return 5;
                  return mkfifo((path + ".fifo").c_str(), 0666) == 0 ? 0 : 6;
              }),
              0);
    int32_t back = 0;
    EXPECT_TRUE(store.GetValue("k", &back, VyxPersistence_Int));
    EXPECT_EQ(back, 42);
    ASSERT_TRUE(store.GetValue("theirs", &back, VyxPersistence_Int));
    EXPECT_EQ(back, 42);
    // Closed to them: they still read, and a write fails and says why.
    chmod((root + "/Preferences").c_str(), 0755);
    chmod(store.FilePath().c_str(), 0644);
    EXPECT_EQ(asNobody(false), 0);
    EXPECT_EQ(ReadFile(errors), "Settings for all users are not saved: the shared folder " + root +
                                    "/Preferences is missing or not writable\n");

    setenv(vyxplatform::kSharedRootVariable, saved.c_str(), 1);
    vyxtest::RemoveTree(base);
}

// A link, FIFO or folder in the store's place is neither followed nor
// waited on: reads and writes fail and say so, and the link's target keeps
// its bytes and its mode.
TEST_F(VyxPersistenceTest, ThingsInTheSharedStoresPlaceAreRefused) {
    const std::string target = vyxtest::MakeTempFolder("victim") + "/notes";
    const struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;
    } cases[] = {
        {"a link to a database of the user's",
         [&](const std::string& at) {
             Sqlite(target, "CREATE TABLE mine (x);");
             return chmod(target.c_str(), 0600) == 0 && symlink(target.c_str(), at.c_str()) == 0;
         }},
        {"a FIFO", [](const std::string& at) { return vyxtest::MakeFifo(at); }},
        {"a folder", [](const std::string& at) { return mkdir(at.c_str(), 0755) == 0; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VyxPersistence store(std::string(kApp) + std::to_string(++n), "A", "1", true);
        ASSERT_TRUE(c.make(store.FilePath()));
        const int32_t v = 5;
        int32_t back = 0;
        bool wrote = true, read = true;
        EXPECT_TRUE(vyxtest::ReturnsWithin(
            [&] {
                wrote = store.SetValue("k", &v, VyxPersistence_Int);
                read = store.GetValue("k", &back, VyxPersistence_Int);
            },
            60, [&] { vyxtest::ReleaseFifo(store.FilePath()); }));
        EXPECT_FALSE(wrote);
        EXPECT_FALSE(read);
    }
    EXPECT_EQ(Sqlite(target, ".schema"), "CREATE TABLE mine (x);\n");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Several processes write the same store at once: every write lands, and a
// key they all write for the first time gets one row.
TEST_F(VyxPersistenceTest, ConcurrentWritersLoseNothing) {
    const int kProcesses = 4;
    const int kWrites = 60;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            const std::string number = std::to_string(p);
            for (int i = 0; i < kWrites; ++i) {
                VyxPersistence store(kApp, "Dev", number, false);
                const int32_t v = p * 1000 + i;
                ok &= store.SetValue("own" + std::to_string(i), &v, VyxPersistence_Int);
                VyxPersistence common(kApp, "Dev", "same", false);
                ok &= common.SetValue("shared" + std::to_string(i), &v, VyxPersistence_Int);
            }
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer lost a setting";
    }
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string key = "own" + std::to_string(i);
            EXPECT_EQ(GetInt("Dev", std::to_string(p).c_str(), key.c_str()), p * 1000 + i);
        }
    }
    VyxPersistence store(kApp, "", "", false);
    EXPECT_EQ(Sqlite(store.FilePath(), "SELECT count(*) FROM persistence WHERE dev_num='same'"),
              std::to_string(kWrites) + "\n");
    EXPECT_EQ(Sqlite(store.FilePath(), "SELECT count(*) FROM persistence"),
              std::to_string(kWrites * (kProcesses + 1)) + "\n");
}

// How many lines of the text name the path.
int LinesNaming(const std::string& text, const std::string& path) {
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) n += line.find(path) != std::string::npos;
    return n;
}

// Another program holds the all-users store locked for as long as it likes:
// a start's reads (a thousand keys, each in the text and the blob table)
// come back as absent, with one line naming the store, while the lock is
// still held, and the store stays absent for the rest of the run.
TEST_F(VyxPersistenceTest, LockedAllUsersStoreReadsAsAbsent) {
    VyxPersistence store(std::string(kApp) + ".locked", "A", "1", true);
    const int32_t seven = 7;
    ASSERT_TRUE(store.SetValue("k", &seven, VyxPersistence_Int));
    ASSERT_TRUE(store.SetValue("b", "blob", VyxPersistence_Blob, 4));
    const std::string path = store.FilePath();
    const int holder = vyxtest::StartHolder([&] {
        sqlite3* db = nullptr;
        return sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
               sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    });
    ASSERT_GT(holder, 0);
    const std::string lockedAnswer = Sqlite(path, "SELECT count(*) FROM persistence");
    ASSERT_NE(lockedAnswer.find("locked"), std::string::npos) << lockedAnswer;

    testing::internal::CaptureStderr();
    int found = 0;
    const bool ended = vyxtest::ReturnsWithin(
        [&] {
            VyxPersistenceScope scope(store, false);
            for (int i = 0; i < 1000; ++i) {
                int32_t v = -1;
                char blob[8];
                found += store.GetValue(i % 2 ? "k" : "missing", &v, VyxPersistence_Int);
                found += store.GetValue("b", blob, VyxPersistence_Blob, sizeof blob);
            }
        },
        60, [&] { kill(holder, SIGKILL); });
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended) << "the reads waited for the lock";
    EXPECT_EQ(found, 0);
    EXPECT_EQ(LinesNaming(told, path), 1) << told;
    EXPECT_EQ(Sqlite(path, "SELECT count(*) FROM persistence"), lockedAnswer) << "the lock is still held";

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    int32_t v = -1;
    EXPECT_FALSE(store.GetValue("k", &v, VyxPersistence_Int));
    EXPECT_EQ(v, -1);
    EXPECT_EQ(Sqlite(path, "SELECT value FROM persistence WHERE name='k'"), "7\n");
}

// An all-users store larger than the cap is not read (one line); one below
// it is. The stores are made by the sqlite3 tool, with filler rows of other
// keys around the one read.
TEST_F(VyxPersistenceTest, AllUsersStoreOverTheCapIsNotRead) {
    const struct Case {
        const char* what;
        long long bytes;
        bool read;
    } cases[] = {
        {"twice the cap", 2 * kVyxSharedStoreMaxBytes, false},
        {"half the cap", kVyxSharedStoreMaxBytes / 2, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VyxPersistence store(std::string(kApp) + ".big" + std::to_string(++n), "A", "1", true);
        const std::string path = store.FilePath();
        // Rows of about 100 bytes each until the file is that large.
        const long long rows = c.bytes / 100;
        Sqlite(path, makeCreateTableString("persistence", false) + ";" +
                         "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < " +
                         std::to_string(rows) +
                         ") INSERT INTO persistence (name, value, dev_name, dev_num) SELECT "
                         "'filler' || x, hex(randomblob(32)), 'A', '1' FROM r;"
                         "INSERT INTO persistence (name, value, dev_name, dev_num) VALUES ('k', '7', 'A', '1');");
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        ASSERT_EQ(st.st_size > kVyxSharedStoreMaxBytes, !c.read) << st.st_size;
        testing::internal::CaptureStderr();
        int32_t v = -1;
        EXPECT_EQ(store.GetValue("k", &v, VyxPersistence_Int), c.read);
        EXPECT_EQ(v, c.read ? 7 : -1);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(LinesNaming(told, path), c.read ? 0 : 1) << told;
    }
}

// A store this user can write gets an index on the key and the device, the
// per-user one and the all-users one, made by the store or by the sqlite3
// tool without one.
TEST_F(VyxPersistenceTest, WritableStoreGetsAnIndexOnTheKey) {
    const std::string columns = "name,dev_name,dev_num\n";
    auto indexed = [&](const std::string& path, const char* table) {
        return Sqlite(path, std::string("SELECT group_concat(i.name) FROM sqlite_master m, pragma_index_info(m.name) i "
                                        "WHERE m.type = 'index' AND m.tbl_name = '") +
                                table + "' GROUP BY m.name");
    };
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "all users" : "per user");
        VyxPersistence written(std::string(kApp) + ".written", "A", "1", shared);
        const int32_t v = 1;
        ASSERT_TRUE(written.SetValue("k", &v, VyxPersistence_Int));
        ASSERT_TRUE(written.SetValue("b", &v, VyxPersistence_Blob, 4));
        EXPECT_EQ(indexed(written.FilePath(), "persistence"), columns);
        EXPECT_EQ(indexed(written.FilePath(), "persistenceBlobs"), columns);

        VyxPersistence made(std::string(kApp) + ".tool", "A", "1", shared);
        Sqlite(made.FilePath(), makeCreateTableString("persistence", false) +
                                    ";INSERT INTO persistence (name, value, dev_name, dev_num) VALUES ('k', '3', 'A', '1');");
        ASSERT_EQ(indexed(made.FilePath(), "persistence"), "");
        int32_t back = 0;
        EXPECT_TRUE(made.GetValue("k", &back, VyxPersistence_Int));
        EXPECT_EQ(back, 3);
        EXPECT_EQ(indexed(made.FilePath(), "persistence"), columns);
    }
}

}  // namespace

namespace {

class VyxPersistenceScopeTest : public VyxPersistenceTest {};

// Whether the process holds a file lock taken with flock: a writer holds its
// folder's turn while it waits for the write lock.
bool HoldsFlock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, holder;
        if (fields >> number >> kind >> mode >> access >> holder && kind == "FLOCK" &&
            holder == std::to_string(pid))
            return true;
    }
    return false;
}

// Polls until the condition holds or a generous limit passes.
bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 30000; ++i) {
        if (condition()) return true;
        usleep(1000);
    }
    return condition();
}

// Inside a write scope the writes share one transaction: the scope's own
// reads see them, another connection (the sqlite3 tool) sees them only after
// the scope commits, and one scope serves several store objects of the file.
TEST_F(VyxPersistenceScopeTest, WriteScopeCommitsOnceAtTheEnd) {
    VyxPersistence a(kApp, "A", "1", false);
    ASSERT_TRUE(SetInt("A", "1", "before", 1));
    {
        VyxPersistenceScope scope(a);
        for (int32_t i = 0; i < 50; ++i) ASSERT_TRUE(a.SetValue("k" + std::to_string(i), &i, VyxPersistence_Int));
        const unsigned char blob[3] = {1, 2, 3};
        ASSERT_TRUE(VyxPersistence(kApp, "B", "2", false).SetValue("blob", blob, VyxPersistence_Blob, 3));
        EXPECT_EQ(GetInt("A", "1", "k49"), 49);
        EXPECT_EQ(Sqlite(a.FilePath(), "SELECT count(*) FROM persistence"), "1\n") << "not visible before commit";
        EXPECT_TRUE(scope.Close());
    }
    EXPECT_EQ(Sqlite(a.FilePath(), "SELECT count(*) FROM persistence"), "51\n");
    EXPECT_EQ(Sqlite(a.FilePath(), "SELECT hex(value) FROM persistenceBlobs WHERE dev_name = 'B'"), "010203\n");
}

TEST_F(VyxPersistenceScopeTest, ReadScopeMakesNoFileAndNests) {
    VyxPersistence a(kApp, "A", "1", false);
    {
        VyxPersistenceScope read(a, false);
        EXPECT_FALSE(read.Close()) << "nothing to open";
        int32_t v = 4;
        EXPECT_FALSE(a.GetValue("k", &v, VyxPersistence_Int));
        EXPECT_EQ(v, 4);
    }
    EXPECT_FALSE(a.FileExists());
    ASSERT_TRUE(SetInt("A", "1", "k", 9));
    {
        VyxPersistenceScope read(a, false);
        EXPECT_EQ(GetInt("A", "1", "k"), 9);
        {
            VyxPersistenceScope write(a);
            ASSERT_TRUE(SetInt("A", "1", "k", 10));
        }
        // The inner write scope has committed although the read scope is open.
        EXPECT_EQ(Sqlite(a.FilePath(), "SELECT value FROM persistence WHERE name = 'k'"), "10\n");
        // Outside any write scope a write commits at once.
        ASSERT_TRUE(SetInt("A", "1", "k", 11));
        EXPECT_EQ(Sqlite(a.FilePath(), "SELECT value FROM persistence WHERE name = 'k'"), "11\n");
    }
}

// Another process waits for a write scope and then finds every value. (The
// child is forked before the scope opens: SQLite connections do not survive
// a fork.)
TEST_F(VyxPersistenceScopeTest, OtherProcessWaitsForTheScope) {
    VyxPersistence a(kApp, "A", "1", false);
    ASSERT_TRUE(SetInt("A", "1", "k", 0));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[1]);
        char c;
        (void)!read(ready[0], &c, 1);  // the parent is inside its scope
        const bool wrote = SetInt("A", "2", "k", 2);
        _exit(wrote && GetInt("A", "1", "k") == 3 ? 0 : 1);
    }
    close(ready[0]);
    {
        VyxPersistenceScope scope(a);
        ASSERT_TRUE(SetInt("A", "1", "k", 1));
        (void)!write(ready[1], "x", 1);
        close(ready[1]);
        EXPECT_TRUE(Eventually([&] { return HoldsFlock(pid); })) << "the other process waits for its turn";
        ASSERT_TRUE(SetInt("A", "1", "k", 3));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(GetInt("A", "2", "k"), 2);
}

TEST_F(VyxPersistenceScopeTest, DeleteDeviceValuesKeepsOtherDevices) {
    ASSERT_TRUE(SetInt("A", "1", "k", 1));
    ASSERT_TRUE(SetInt("A", "2", "k", 2));
    ASSERT_TRUE(SetInt("B", "1", "k", 3));
    const unsigned char blob[2] = {7, 8};
    ASSERT_TRUE(VyxPersistence(kApp, "A", "1", false).SetValue("b", blob, VyxPersistence_Blob, 2));
    ASSERT_TRUE(VyxPersistence(kApp, "B", "1", false).SetValue("c", blob, VyxPersistence_Blob, 2));
    VyxPersistence a1(kApp, "A", "1", false);
    EXPECT_TRUE(a1.DeleteDeviceValues());
    EXPECT_EQ(Sqlite(a1.FilePath(), "SELECT dev_name, dev_num, value FROM persistence ORDER BY id"), "A|2|2\nB|1|3\n");
    EXPECT_EQ(Sqlite(a1.FilePath(), "SELECT name FROM persistenceBlobs"), "c\n");
    EXPECT_EQ(GetInt("A", "1", "k"), 2) << "falls back to the other unit of the type";
    EXPECT_TRUE(VyxPersistence(kApp, "none", "0", true).DeleteDeviceValues()) << "no file: nothing left";
}

}  // namespace
