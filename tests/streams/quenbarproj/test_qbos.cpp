// The platform layer: file handles, path queries, search, copy, threads and
// serial ports.
#include "qberr.h"
#include "qbos.h"
#include "qbutil.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The stream is a temporary that is closed at the end of the statement, so the text is in the file
// before the caller goes on. An existing file is replaced.
void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The struct is zeroed first, so a missing path gives mode 0. The mask keeps the nine permission
// bits and drops the file type and the set-id bits.
mode_t Mode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(QbFile, CreateReadSeekAndSize) {
    const std::string dir = vyxtest::MakeTempFolder("f"), path = dir + "/a.bin";
    QBHANDLE h = qbOSCreateFile(path.c_str(), QB_GENERIC_WRITE, 0, nullptr, QB_OPEN_EXISTING, 0);
    ASSERT_NE(h, QB_INVALID_HANDLE);  // open existing with write access creates
    std::vector<char> data(140, 'x');
    uint32_t n = 0;
    EXPECT_EQ(qbOSWriteFile(h, data.data(), 140, &n, nullptr), 1);
    EXPECT_EQ(qbOSCloseFile(h), 1);
    // "Create new" never truncates an existing file.
    EXPECT_EQ(qbOSCreateFile(path.c_str(), QB_GENERIC_WRITE, 0, nullptr, QB_CREATE_NEW, 0), QB_INVALID_HANDLE);
    EXPECT_EQ(ReadAll(path).size(), 140u);

    h = qbOSCreateFile(path.c_str(), QB_GENERIC_READ, 0, nullptr, QB_OPEN_EXISTING, 0);
    char buffer[100];
    // The third member is the low half of the offset. Reading 100 bytes at offset 100 of a
    // 140-byte file gives the remaining 40, and a short read still counts as success.
    QBOVERLAPPED at {0, 0, 100, nullptr};
    EXPECT_EQ(qbOSReadFile(h, buffer, 100, &n, &at), 1);
    EXPECT_EQ(n, 40u);
    // The read at an offset has also moved the file position to 140, so a plain read now finds the
    // end of the file: result 0 and no bytes.
    EXPECT_EQ(qbOSReadFile(h, buffer, 100, &n, nullptr), 0);
    EXPECT_EQ(n, 0u);
    // Method 2 counts from the end, 140 - 10 = 130. Method 0 counts from the start, where -10 is
    // taken as 2^32 - 10 = 4294967286.
    EXPECT_EQ(qbOSSetFilePointer(h, -10, nullptr, 2), 130u);
    EXPECT_EQ(qbOSSetFilePointer(h, -10, nullptr, 0), 4294967286u);  // unsigned from the start
    // The 7 is there to be overwritten: a high half of 0 must have been stored by the call.
    uint32_t high = 7;
    EXPECT_EQ(qbOSGetFileSize(h, &high), 140u);
    EXPECT_EQ(high, 0u);
    qbOSCloseFile(h);

    EXPECT_EQ(qbOSReadFile(QB_INVALID_HANDLE, buffer, 1, &n, nullptr), 0);
    EXPECT_EQ(qbOSCloseFile(QB_INVALID_HANDLE), 0);
    EXPECT_EQ(qbOSGetFileSize(QB_INVALID_HANDLE, nullptr), 0u);
}

TEST(QbFile, PathQueriesAndReadOnly) {
    const std::string dir = vyxtest::MakeTempFolder("p");
    const std::string file = dir + "/take1.mxf";
    WriteAll(file, "x");
    // The mode is set outright because the one given to a new file depends on the umask of the
    // process.
    chmod(file.c_str(), 0644);
    // No file has this name. The query still succeeds because the part from "-002" on is
    // disregarded and take1.mxf exists; take2.mxf does not, so its numbered name fails.
    EXPECT_EQ(qbOSFileExists((dir + "/take1.mxf-002").c_str()), 1);
    EXPECT_EQ(qbOSFileExists((dir + "/take2.mxf-002").c_str()), 0);
    EXPECT_EQ(qbOSFileExists(""), 0);
    EXPECT_EQ(qbOSGetFileAttributes(file.c_str()), uint32_t(QB_ATTR_NORMAL));
    EXPECT_EQ(qbOSSetFileReadOnly(file.c_str(), 1), 1);
    EXPECT_EQ(Mode(file), 0444u);
    EXPECT_EQ(qbOSGetFileAttributes(file.c_str()), uint32_t(QB_ATTR_READONLY));
    // A file that is already read-only gives 0, the same result as a missing file, so 0 alone does
    // not tell the two apart.
    EXPECT_EQ(qbOSSetFileReadOnly(file.c_str(), 1), 0);
    EXPECT_EQ(qbOSSetFileReadOnly(file.c_str(), 0), 1);
    // Clearing the flag does not bring back the earlier 0644. Write permission is added for
    // everybody, 0444 | 0222 = 0666.
    EXPECT_EQ(Mode(file), 0666u);
    EXPECT_EQ(qbOSSetFileReadOnly((dir + "/missing").c_str(), 1), 0);  // a missing file is an error
    EXPECT_EQ(qbOSGetFileAttributes(dir.c_str()) & QB_ATTR_DIRECTORY, uint32_t(QB_ATTR_DIRECTORY));
    EXPECT_EQ(qbOSGetFileAttributes((dir + "/missing").c_str()), 0u);
    EXPECT_EQ(qbOSGetFileAttributes(nullptr), uint32_t(QB_ATTR_INVALID));
    // Success is 0 here, while the create, read and copy calls around it use 1 or a handle.
    EXPECT_EQ(qbOSMakeDir((dir + "/sub").c_str(), 0), 0);
    EXPECT_EQ(Mode(dir + "/sub") & 0022, 0u);  // never writable for others
    EXPECT_EQ(qbOSGetLocalTime(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);

    char home[QB_MAX_PATH];
    ASSERT_EQ(qbOSGetHomeDir(home), 0);
    EXPECT_EQ(std::string(home), std::string(getenv("HOME")) + "/");
    char config[QB_MAX_PATH];
    ASSERT_EQ(qbOSGetConfigDir(config, 0), 0);
    EXPECT_EQ(std::string(config), vyxtest::TempRoot() + "/shared/Application Support/Quenbar/");
    ASSERT_EQ(qbOSGetConfigDir(config, 1), 0);
    EXPECT_EQ(std::string(config), std::string(getenv("HOME")) + "/.local/share/Quenbar/");
}

TEST(QbFind, WindowsRulesOverThePatternMatcher) {
    const std::string dir = vyxtest::MakeTempFolder("s");
    for (const char* name : {"B.txt", "a.txt", ".hidden.txt", "clip[1].mov", "take", "take.wav"}) WriteAll(dir + "/" + name, "x");
    auto names = [](const std::string& pattern) {
        std::vector<std::string> out;
        FindFileData d {};
        QBHANDLE h = FindFirstFile(pattern.c_str(), &d);
        if (h == QB_INVALID_HANDLE) return out;
        // FindFirstFile has already filled in the first match, so it must be stored before
        // FindNextFile overwrites the struct.
        do out.push_back(d.cFileName);
        while (FindNextFile(h, &d));
        FindClose(h);
        return out;
    };
    // The order ignores case, which puts a.txt before B.txt, and the star also matches a leading
    // dot, unlike in a shell.
    EXPECT_EQ(names(dir + "/*.txt"), (std::vector<std::string>{".hidden.txt", "a.txt", "B.txt"}));
    // Square brackets are ordinary characters in these patterns. Taken as a set, "[1]" would look
    // for clip1.mov and find nothing.
    EXPECT_EQ(names(dir + "/clip[1].mov"), (std::vector<std::string>{"clip[1].mov"}));
    // As on Windows, ".*" also matches a name without an extension. The same rule lets "*.*" below
    // find everything: the six files plus "." and "..", at least 8 names.
    EXPECT_EQ(names(dir + "/take.*"), (std::vector<std::string>{"take", "take.wav"}));
    const auto all = names(dir + "/*.*");
    ASSERT_GE(all.size(), 8u);
    EXPECT_EQ(all[0], ".");
    EXPECT_EQ(all[1], "..");
    FindFileData d {};
    EXPECT_EQ(FindFirstFile((dir + "/*/x.txt").c_str(), &d), QB_INVALID_HANDLE);
    EXPECT_EQ(FindFirstFile((dir + "/none*").c_str(), &d), QB_INVALID_HANDLE);
    EXPECT_EQ(FindClose(QB_INVALID_HANDLE), 0);

    // A 5,000,000,000-byte file reports both halves of its size.
    const std::string big = dir + "/big.bin";
    // The comma expression creates the empty file first; truncate then extends it to the full
    // length without any data being written.
    ASSERT_EQ(truncate((WriteAll(big, ""), big.c_str()), 5000000000LL), 0);
    QBHANDLE search = FindFirstFile(big.c_str(), &d);
    ASSERT_NE(search, QB_INVALID_HANDLE);
    EXPECT_EQ(d.nFileSizeHigh, 1u);
    // 5,000,000,000 - 1 * 4,294,967,296 = 705,032,704, so the high half is 1 and the low half
    // holds the rest.
    EXPECT_EQ(d.nFileSizeLow, 705032704u);
    EXPECT_EQ(FindClose(search), 1);
}

TEST(QbFind, RecurseVisitsFilesOfAllSubfolders) {
    const std::string dir = vyxtest::MakeTempFolder("r");
    mkdir((dir + "/one").c_str(), 0755);
    mkdir((dir + "/one/two").c_str(), 0755);
    WriteAll(dir + "/a", "x");
    WriteAll(dir + "/one/b", "x");
    WriteAll(dir + "/one/two/c", "x");
    std::vector<std::string> seen;
    // Only a lambda without captures converts to a plain function pointer, so the vector travels
    // through the context argument. Returning 0 lets the walk go on.
    auto collect = [](const char* path, uint32_t, void* ctx) {
        static_cast<std::vector<std::string>*>(ctx)->push_back(path);
        return 0;
    };
    EXPECT_EQ(qbOSRecurseDirectory(dir.c_str(), collect, QB_RECURSE_SUBDIRS, &seen), 0);
    // In each folder the file is reported before the walk goes down into the subfolder. With
    // QB_RECURSE_FOLDERS the two folders are reported as well, which makes 5.
    EXPECT_EQ(seen, (std::vector<std::string>{dir + "/a", dir + "/one/b", dir + "/one/two/c"}));
    seen.clear();
    qbOSRecurseDirectory(dir.c_str(), collect, QB_RECURSE_SUBDIRS | QB_RECURSE_FOLDERS, &seen);
    EXPECT_EQ(seen.size(), 5u);
    auto stop = [](const char*, uint32_t, void*) { return 7; };
    // A result other than 0 from the callback ends the walk and is handed back unchanged. A folder
    // that does not exist gives -1, and the callback is not asked.
    EXPECT_EQ(qbOSRecurseDirectory(dir.c_str(), stop, QB_RECURSE_SUBDIRS, nullptr), 7);
    EXPECT_EQ(qbOSRecurseDirectory((dir + "/none").c_str(), stop, 0, nullptr), -1);
    EXPECT_EQ(FindFilesNumber((dir + "/*").c_str(), nullptr, nullptr), 2u);
}

TEST(QbCopy, CopyMoveAndVerify) {
    const std::string dir = vyxtest::MakeTempFolder("c");
    const std::string a = dir + "/a", b = dir + "/b", empty = dir + "/empty";
    // The 17 extra bytes make the size a multiple of no usual block size, so the copy has to deal
    // with a partly filled last block.
    WriteAll(a, std::string(3 * 1024 * 1024 + 17, 'q'));
    WriteAll(empty, "");
    EXPECT_EQ(qbOSCopyFile(empty.c_str(), (dir + "/e2").c_str(), 0), 1);
    EXPECT_EQ(ReadAll(dir + "/e2"), "");
    EXPECT_EQ(qbOSCopyFile(a.c_str(), b.c_str(), 0), 1);
    EXPECT_EQ(qbOSVerifyFile(a.c_str(), b.c_str()), 0u);
    WriteAll(b, "other");
    EXPECT_EQ(qbOSCopyFile(a.c_str(), b.c_str(), 1), 0);  // refuses to overwrite
    EXPECT_EQ(ReadAll(b), "other");
    EXPECT_EQ(qbOSCopyFile(a.c_str(), a.c_str(), 0), 0);  // onto itself: nothing deleted
    EXPECT_EQ(ReadAll(a).size(), 3u * 1024 * 1024 + 17);
    EXPECT_EQ(qbOSCopyFile((dir + "/missing").c_str(), b.c_str(), 0), 0);
    EXPECT_EQ(ReadAll(b), "other");  // the destination stays when the source is missing

    std::string c = ReadAll(a);
    // One byte at 2 MiB changes while the size stays equal, so only a comparison of the contents
    // can find the difference.
    c[2 * 1024 * 1024] = 'z';
    WriteAll(b, c);
    EXPECT_EQ(qbOSVerifyFile(a.c_str(), b.c_str()), uint32_t(QB_VERIFY_CONTENTS));
    WriteAll(b, "short");
    EXPECT_EQ(qbOSVerifyFile(a.c_str(), b.c_str()), uint32_t(QB_VERIFY_SIZE));
    EXPECT_EQ(qbOSVerifyFile(empty.c_str(), b.c_str()), uint32_t(QB_VERIFY_EMPTY_FIRST));
    EXPECT_EQ(qbOSVerifyFile((dir + "/missing").c_str(), b.c_str()), uint32_t(QB_VERIFY_OPEN_FIRST));
    // An empty second file has its own result and is not reported as a difference in size, though
    // the sizes do differ.
    EXPECT_EQ(qbOSVerifyFile(a.c_str(), empty.c_str()), uint32_t(QB_VERIFY_SECOND));

    EXPECT_EQ(qbOSMoveFile(a.c_str(), (dir + "/moved").c_str()), 1);
    EXPECT_FALSE(qbOSFileExists(a.c_str()));
    EXPECT_EQ(ReadAll(dir + "/moved").size(), 3u * 1024 * 1024 + 17);
}

TEST(QbCopy, ThreadedCopy) {
    const std::string dir = vyxtest::MakeTempFolder("t");
    std::string data(300 * 1024, '\0');
    // The pattern changes from byte to byte and contains zeros, for instance at 256, where 256 * 7
    // is a multiple of 256. Data that was shifted by a byte or cut at a zero would not compare
    // equal.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    WriteAll(dir + "/src", data);
    uint64_t bytes = 0, ms = 0;
    uint32_t progress = 0;
    // The result convention is the reverse of qbOSCopyFile: 0 is success and -1 failure. Progress
    // stands at 1000 once the copy is complete.
    EXPECT_EQ(qbOSCopyFileFast((dir + "/src").c_str(), (dir + "/dst").c_str(), 0x2, &bytes, &ms, &progress), 0);
    EXPECT_EQ(bytes, 307200u);
    EXPECT_EQ(progress, 1000u);
    EXPECT_EQ(ReadAll(dir + "/dst"), data);

    // With QB_COPYFAST_GIVEN_TOTAL the byte count is also an input: only the first 65536 of the
    // 307200 bytes are copied.
    bytes = 65536;
    EXPECT_EQ(qbOSCopyFileFast((dir + "/src").c_str(), (dir + "/part").c_str(), 0x1 | QB_COPYFAST_GIVEN_TOTAL, &bytes,
                               nullptr, nullptr),
              0);
    EXPECT_EQ(ReadAll(dir + "/part"), data.substr(0, 65536));

    WriteAll(dir + "/empty", "");
    // An empty source is refused here, whereas qbOSCopyFile copies it and returns 1.
    EXPECT_EQ(qbOSCopyFileFast((dir + "/empty").c_str(), (dir + "/e2").c_str(), 0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(qbOSCopyFileFast((dir + "/src").c_str(), (dir + "/src").c_str(), 0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(ReadAll(dir + "/src"), data);
    EXPECT_EQ(qbOSCopyFileFast((dir + "/src").c_str(), (dir + "/dst").c_str(), QB_COPYFAST_FAIL_IF_EXISTS, nullptr,
                               nullptr, nullptr),
              -1);
    // The count comes in with a value left from the calls above. Without QB_COPYFAST_GIVEN_TOTAL
    // it sets no limit, and the whole file arrives.
    EXPECT_EQ(qbOSCopyFileFast((dir + "/src").c_str(), (dir + "/plain").c_str(), 0x10000000, &bytes, nullptr, nullptr),
              0);
    EXPECT_EQ(ReadAll(dir + "/plain"), data);
}

// The flag is shared between the test and its worker thread, hence atomic. Nothing sets it back to
// false, so a later thread running Worker would end at once.
std::atomic<bool> gRelease{false};
void* Worker(void*) {
    while (!gRelease) usleep(1000);
    return nullptr;
}

#ifdef VYX_TEST_LIBRARY
// The deck engine's library is loaded from its folder below the shared root
// only while nobody but root or the user can change that folder.
TEST(QbLibrary, NotFromAFolderOthersCanWrite) {
    const std::string root = vyxtest::MakeTempFolder("qbroot");
    const std::string folder = root + "/frameworks/QuenbarDDR.framework/Libraries";
    ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
    {
        // The inner block closes both streams, so the library is complete on disk before it is
        // loaded.
        std::ifstream in(VYX_TEST_LIBRARY, std::ios::binary);
        std::ofstream out(folder + "/libzorvo.dylib", std::ios::binary);
        out << in.rdbuf();
    }
    const char* saved = std::getenv("VYX_SHARED_ROOT");
    // The value is copied because setenv may invalidate the pointer that getenv returned. The
    // pointer itself then serves only to tell whether the variable was set.
    const std::string savedRoot = saved ? saved : "";
    setenv("VYX_SHARED_ROOT", root.c_str(), 1);
    const std::string full = folder + "/libzorvo.dylib";
    // The bare name has to be found through the shared root, while the full path names the file
    // directly. Both must pass the same check of the folders.
    for (const char* name : {"libzorvo.dylib", full.c_str()}) {
        SCOPED_TRACE(name);
        // The group write bit is put on the root, three levels above the library's folder, so a
        // check of the last folder alone would not notice it.
        ASSERT_EQ(chmod(root.c_str(), 02775), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(qbOSLoadLibrary(name, 0), nullptr);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("not loading " + full + ": the folder " + root + " is writable by its group"),
                  std::string::npos)
            << printed;
        // Only the mode of the root changes between the two attempts, so the refusal before can
        // have come from nothing else.
        ASSERT_EQ(chmod(root.c_str(), 0755), 0);
        void* lib = qbOSLoadLibrary(name, 0);
        EXPECT_NE(lib, nullptr);
        if (lib) qbOSFreeLibrary(lib);
    }
    if (saved) setenv("VYX_SHARED_ROOT", savedRoot.c_str(), 1);
    else unsetenv("VYX_SHARED_ROOT");
}
#endif

TEST(QbThread, ExitCodeIsReadOnlyBeforeTheJoin) {
    QBTHREAD t = qbOSCreateThread(nullptr, 0, Worker, nullptr, 0, nullptr, "w");
    ASSERT_NE(t, QB_INVALID_THREAD);
    uint32_t code = 9;
    EXPECT_EQ(qbOSGetExitCodeThread(t, &code, "w"), 1);
    // While the thread runs, its exit code reads as 1. The 9 stored beforehand shows that the call
    // did write a value.
    EXPECT_EQ(code, 1u);
    // The release must come before the loop: the worker waits for it, and the code would otherwise
    // stay at 1 for good.
    gRelease = true;
    do {
        usleep(1000);
        qbOSGetExitCodeThread(t, &code, "w");
    } while (code == 1);
    EXPECT_EQ(code, 0u);
    // The thread has been reaped; asking again names no thread.
    EXPECT_EQ(qbOSGetExitCodeThread(t, &code), 1);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(qbOSCloseThread(t, "w"), 0);
    EXPECT_EQ(qbOSGetThreadPriority(qbOSGetCurrentThread()), 0);
}

TEST(QbThread, LocksAndAtomics) {
    QBCRITICAL_SECTION cs;
    qbOSInitializeCriticalSection(&cs);
    EXPECT_EQ(qbOSEnterCriticalSection(&cs), 0);
    // Success is 1 for the try and 0 for the plain enter. Two entries need two leaves before the
    // section is free again.
    EXPECT_EQ(qbOSTryEnterCriticalSection(&cs), 1);  // recursive
    qbOSLeaveCriticalSection(&cs);
    qbOSLeaveCriticalSection(&cs);
    qbOSDeleteCriticalSection(&cs);
    volatile int32_t v = 5;
    EXPECT_EQ(qbOSInterlockedIncrement(&v), 6);
    EXPECT_EQ(qbOSInterlockedExchange(&v, 1), 6);
    // The new value comes before the expected one. Here v is 1 and not 2, so it stays; the next
    // call expects 1 and stores 3. Both return the old value 1, so only the final check of v tells
    // them apart.
    EXPECT_EQ(qbOSInterlockedCompareExchange(&v, 3, 2), 1);
    EXPECT_EQ(qbOSInterlockedCompareExchange(&v, 3, 1), 1);
    EXPECT_EQ(v, 3);
}

// A pseudo-terminal takes the place of the cable: the test plays the deck on the master side, and
// the port opens the slave side through a link in the configuration folder. Port numbers start at
// 1 and link names at 0, so port 1 uses ttyS0.
class Serial : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        char folder[QB_MAX_PATH];
        qbOSGetConfigDir(folder, 0);
        link = std::string(folder) + "ttyS0";
        // The numbered link exists before set-up runs, so set-up keeps it.
        ASSERT_EQ(symlink(name, link.c_str()), 0);
        port = qbOSSerialOpen(1);
        ASSERT_NE(port, 0u);
    }
    void TearDown() override {
        qbOSSerialClose(port);
        // symlink fails on a name that exists, so a link left behind would make the next set-up
        // fail.
        unlink(link.c_str());
        close(slave);
        close(master);
    }
    int master = -1, slave = -1;
    std::string link;
    QBSERIAL port = 0;
};

TEST_F(Serial, BytesReachTheOtherEndWithTheDeckSettings) {
    termios tio {};
    // Terminal settings belong to the device and not to one descriptor, so the test's own slave
    // descriptor shows what the port has set.
    tcgetattr(slave, &tio);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B38400));
    // A pseudo-terminal always keeps 8 data bits without parity, so only the
    // speed, the stop bits and the raw mode show here.
    EXPECT_FALSE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));

    const uint8_t play[3] = {0x20, 0x01, 0x21};
    uint32_t n = 0;
    EXPECT_NE(qbOSSerialWrite(port, play, 3, &n), 0);
    EXPECT_EQ(n, 3u);
    uint8_t got[8] = {};
    ASSERT_EQ(read(master, got, sizeof got), 3);
    EXPECT_EQ(std::memcmp(got, play, 3), 0);

    const uint8_t answer[3] = {0x10, 0x01, 0x11};
    ASSERT_EQ(write(master, answer, 3), 3);
    uint8_t in[8] = {};
    // A serial read may return fewer bytes than asked for. The loop adds up the pieces and ends at
    // three bytes or when a read times out with 0.
    uint32_t total = 0;
    while (total < 3 && qbOSSerialRead(port, in + total, 8 - total, &n)) total += n;
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(std::memcmp(in, answer, 3), 0);

    // There is no termios constant for 31250, and the speed still reads back as B38400. The stop
    // bits do change, which shows that the call took effect.
    qbOSSerialSetup(port, 31250, 7, 2, 2);
    tcgetattr(slave, &tio);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B38400));
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_EQ(qbOSSerialWrite(port, nullptr, 3, &n), 0);
    EXPECT_EQ(qbOSSerialDirection(port, 0), 0xFFFFFFFFu);
}

TEST_F(Serial, ASilentDeckTimesOut) {
    uint8_t in[8];
    uint32_t n = 99;
    EXPECT_EQ(qbOSSerialRead(port, in, sizeof in, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(qbOSSerialGetStat(port, 1), 0u);
    ASSERT_EQ(write(master, "ab", 2), 2);
    // Bytes written to the master need not be waiting at the port at once, so the count is polled
    // for up to 30000 steps of about a millisecond.
    for (int i = 0; i < 30000 && qbOSSerialGetStat(port, 1) < 2; ++i) usleep(1000);
    EXPECT_EQ(qbOSSerialGetStat(port, 1), 2u);
    EXPECT_EQ(qbOSSerialFlush(port, 1, 0), 0);
    EXPECT_EQ(qbOSSerialGetStat(port, 1), 0u);
}

TEST(SerialSetup, APortWithoutItsLinkIsUnavailable) {
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    // Port 1 has its link; ports 2 and 11 have none, port 0 has no device.
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::string link0 = std::string(folder) + "ttyS0";
    ASSERT_EQ(symlink(name, link0.c_str()), 0);
    // Messages and links use the port number less one: port 11 is reported as 10 and looks for
    // ttyS10. Port 0 is printed as 0 and without a path, since there is no device to name.
    struct Case {
        int port;
        std::string printed;
    } cases[] = {
        {2, "Unable to open serial port 1:\n(" + std::string(folder) + "ttyS1) "},
        {11, "Unable to open serial port 10:\n(" + std::string(folder) + "ttyS10) "},
        {0, "Unable to open serial port 0:\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        const QBSERIAL h = qbOSSerialOpen(c.port);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.port;
        EXPECT_EQ(h, 0u) << c.port;
        if (h) qbOSSerialClose(h);
    }
    // Port 1 opens under the same conditions, so the failures above come from the missing links.
    const QBSERIAL h = qbOSSerialOpen(1);
    EXPECT_NE(h, 0u);
    qbOSSerialClose(h);
    unlink(link0.c_str());
    close(slave);
    close(master);
}

TEST(SerialSetup, ForcedSetupRemovesStaleLinks) {
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    const std::string link = std::string(folder) + "ttyS3";
    ASSERT_EQ(symlink("/nonexistent", link.c_str()), 0);
    qbOSSerialSetupSystem(1);
    struct stat st {};
    // lstat looks at the link itself. A plain stat would fail on this dangling link even if it
    // were still there.
    EXPECT_NE(lstat(link.c_str(), &st), 0);
}

}  // namespace
