// File, buffer and timing utilities: open modes, seeks and reads at the end,
// directory listings, buffer alignment and windows, statistics, tones.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "vyxfileio.h"
#include "vyxtestenv.h"

namespace {

// Creates or replaces the file with the given number of 'a' bytes. The stream is flushed and
// closed on return, so the full size is on record before a test opens the path.
void MakeFile(const std::string& path, size_t bytes) {
    std::ofstream f(path, std::ios::binary);
    f << std::string(bytes, 'a');
}

TEST(FileIO, OpenModesFollowTheOptions) {
    std::string folder = vyxtest::MakeTempFolder("fileio");
    std::string path = folder + "/f.bin";
    MakeFile(path, 10);
    VyxFileIO f;
    // Open returns 2 on success. Options with no mode at all give -11, while a path that can't be
    // used gives -2.
    EXPECT_EQ(f.Open(path, 0, 0), -11);
    EXPECT_EQ(f.Open("", kVyxFileRead, 0), -2);
    EXPECT_EQ(f.Open(folder + "/missing", kVyxFileRead, 0), -2);
    // Reading takes only a regular file: a pipe no one writes into is
    // refused at once, not waited on, and so is a folder.
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    EXPECT_EQ(f.Open(folder + "/pipe", kVyxFileRead, 0), -2);
    EXPECT_EQ(f.Open(folder, kVyxFileRead, 0), -2);
    // Writing, in every mode, takes only a regular file too: not a folder,
    // not a link (whose target keeps its bytes), and not a pipe, whether
    // or not it has a reader (without one the open is not waited on).
    const std::string target = folder + "/target", link = folder + "/link";
    MakeFile(target, 7);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // O_NONBLOCK lets the read end open with no writer present. While it is held, a plain open of
    // this pipe for writing would succeed, so a refusal below must come from the kind of file.
    const int reader = open((folder + "/pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(vyxtest::MakeFifo(folder + "/lonely"));
    for (uint32_t mode : {uint32_t(kVyxFileWrite), uint32_t(kVyxFileWrite | kVyxFileTruncate),
                          uint32_t(kVyxFileReadWrite | kVyxFileAppend),
                          uint32_t(kVyxFileReadWrite | kVyxFileAppend | kVyxFileModeTwo)}) {
        SCOPED_TRACE(mode);
        for (const std::string& refused : {folder, link, folder + "/pipe"})
            EXPECT_EQ(f.Open(refused, mode, 0), -2) << refused;
        // Starts at 0, which is neither of the results Open gives here, so the check for -2 below
        // also shows that the call came back.
        VyxStatus lonely = 0;
        // Opening a pipe for writing normally blocks until a reader appears. The call therefore
        // goes through ReturnsWithin, so that a blocked open fails the test instead of hanging it.
        EXPECT_TRUE(vyxtest::ReturnsWithin([&] { lonely = f.Open(folder + "/lonely", mode, 0); }, 30,
                                           [&] { vyxtest::ReleaseFifoWriter(folder + "/lonely"); }));
        EXPECT_EQ(lonely, -2);
        struct stat kept {};
        ASSERT_EQ(stat(target.c_str(), &kept), 0);
        // Still 7 bytes after each mode, the truncating ones included, so no open reached the
        // target through the link.
        EXPECT_EQ(kept.st_size, 7);
        EXPECT_FALSE(f.IsOpen());
    }
    close(reader);

    // Append mode keeps the contents and writes at the end.
    ASSERT_EQ(f.Open(path, kVyxFileReadWrite | kVyxFileAppend, 0), 2);
    EXPECT_EQ(f.Write("xyz"), 3u);
    EXPECT_EQ(f.Close(), 2);
    struct stat st {};
    stat(path.c_str(), &st);
    // The 10 bytes from MakeFile plus the 3 appended.
    EXPECT_EQ(st.st_size, 13);
    // With option 2 as well the file starts empty.
    ASSERT_EQ(f.Open(path, kVyxFileReadWrite | kVyxFileAppend | kVyxFileModeTwo, 0), 2);
    EXPECT_EQ(f.Close(), 2);
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_size, 0);
    // The file is closed already, and a second Close reports that with -2.
    EXPECT_EQ(f.Close(), -2);

    ASSERT_EQ(f.Open(path, kVyxFileWrite, kVyxFilePropertyDescriptor), 2);
    EXPECT_EQ(f.Open(path, kVyxFileRead, 0), -2);  // a descriptor is in use
    // The refused Open above must leave the first descriptor working: this write still goes to the
    // open file.
    EXPECT_EQ(f.Write("0123456789"), 10u);
    EXPECT_EQ(f.Sync(), 0);
    EXPECT_EQ(f.Truncate(4), 0);
    int64_t change = 1, modified = 1, size = 1;
    EXPECT_EQ(f.FileInfo(&change, &modified, &size), 2);
    // Ten bytes were written and Truncate cut them to 4.
    EXPECT_EQ(size, 4);
    EXPECT_GT(modified, 0);
    EXPECT_EQ(f.Close(), 2);
    EXPECT_EQ(f.FileInfo(&change, &modified, &size), -2);
    // FileInfo writes its results on failure too: size goes from 4 to 0 and does not keep the old
    // value.
    EXPECT_EQ(size, 0);
    // Sync answers 0 or -1, unlike the 2 and -2 of Open and Close.
    EXPECT_EQ(f.Sync(), -1);
    EXPECT_EQ(VyxFileIO::Delete(path), 2);
    EXPECT_EQ(VyxFileIO::Delete(path), -2);
    EXPECT_EQ(VyxFileIO::Delete(std::string()), -2);
}

TEST(FileIO, ReadsNearTheEndAndSeekOrigins) {
    std::string path = vyxtest::MakeTempFolder("fileio") + "/f.bin";
    MakeFile(path, 140);
    char buffer[100];
    for (uint32_t property : {0u, uint32_t(kVyxFilePropertyDescriptor)}) {
        VyxFileIO f;
        ASSERT_EQ(f.Open(path, kVyxFileRead, property), 2);
        // Forty bytes before the end of a 140-byte file is position 100, which leaves 40 bytes for
        // the 100-byte read below.
        EXPECT_EQ(f.Seek(-40, eVyxFileFromEnd), 2);
        EXPECT_EQ(f.Tell(), 100);
        // 3 is not a known origin. The seek is refused with -11 and the position must not move.
        EXPECT_EQ(f.Seek(5, 3), -11);
        EXPECT_EQ(f.Tell(), 100);
        // Without the descriptor a short block is no block at all.
        EXPECT_EQ(f.Read(buffer, 100), property ? 40u : 0u);
    }
    VyxFileIO closed;
    EXPECT_EQ(closed.Seek(0, eVyxFileFromStart), -2);
}

TEST(FileIO, DirectoryListingsMatchCaseInsensitively) {
    std::string folder = vyxtest::MakeTempFolder("listing");
    for (const char* name : {"c.txt", "b.DPX", "A.dpx", ".hidden.dpx"})
        MakeFile(folder + "/" + name, 1);
    std::vector<std::string> list;
    ASSERT_EQ(VyxFileIO::ReadDirectory(folder, "*.dpx", list), 2);
    // The list holds full paths in sorted order, whatever order the directory yields. "*.dpx" also
    // takes "b.DPX", but leaves out ".hidden.dpx", since a wildcard does not match a leading dot.
    EXPECT_EQ(list, (std::vector<std::string>{folder + "/A.dpx", folder + "/b.DPX"}));
    std::vector<std::string> dotted;
    ASSERT_EQ(VyxFileIO::ReadDirectory(folder, ".*", dotted), 2);
    EXPECT_EQ(dotted.size(), 3u);  // ".", ".." and the hidden file
    EXPECT_EQ(VyxFileIO::ReadDirectory(folder + "/none", "*", list), -2);
    EXPECT_EQ(VyxFileIO::ReadDirectory("", "*", list), -2);
    std::vector<std::wstring> wide;
    ASSERT_EQ(VyxFileIO::ReadDirectory(stringToWstring(folder), L"*.TXT", wide), 2);
    EXPECT_EQ(wide, std::vector<std::wstring>{stringToWstring(folder + "/c.txt")});

    EXPECT_EQ(VyxFileIO::DoesDirectoryExist(folder), 2);
    EXPECT_EQ(VyxFileIO::DoesDirectoryExist(folder + "/c.txt"), -2);
    EXPECT_EQ(VyxFileIO::DoesDirectoryContain(folder, "anything"), 2);
    EXPECT_EQ(VyxFileIO::IsDirectoryEmpty(folder), 2);
    EXPECT_EQ(VyxFileIO::DoesDirectoryContain(folder, ""), -2);
}

TEST(Buffer, AlignmentAndDataWindow) {
    VyxBuffer b;
    ASSERT_EQ(b.AllocateBuffer(10000, 4096), 2);
    EXPECT_EQ(b.GetBufferAlignment(), 4096u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.GetBuffer()) % 4096, 0u);
    EXPECT_EQ(b.SetDataOffset(100), 2);
    // The data window may be set past the buffer: offset 100 plus 20000 does not fit, so -4 comes
    // back, yet the size is stored all the same.
    EXPECT_EQ(b.SetDataSize(20000), -4);
    EXPECT_EQ(b.GetDataSize(), 20000u);
    EXPECT_EQ(b.GetData(), static_cast<uint8_t*>(b.GetBuffer()) + 100);
    alignas(16) static uint8_t memory[64];
    // Eight bytes past a 16-byte boundary the address divides by 8 but not by 16, so the reported
    // alignment must be exactly 8. Attaching also clears the data size of 20000 set before.
    ASSERT_EQ(b.AttachBuffer(memory + 8, 32), 2);
    EXPECT_EQ(b.GetBufferAlignment(), 8u);
    EXPECT_EQ(b.GetDataSize(), 0u);
    // A request for 0 bytes fails, and it also drops the memory attached before, so no old pointer
    // stays behind.
    EXPECT_EQ(b.AllocateBuffer(0), -2);
    EXPECT_EQ(b.GetBuffer(), nullptr);
    ASSERT_EQ(b.AllocateBuffer(100, 0, "dsupport-buffer"), 2);
    EXPECT_STREQ(b.GetBufferName(), "dsupport-buffer");
    // The request was for 100 bytes; a larger buffer is allowed, so callers must not take this
    // size for the requested one.
    EXPECT_GE(b.GetBufferSize(), 4096u);
    EXPECT_EQ(b.FreeBuffer(), 2);
    EXPECT_EQ(b.GetBufferName(), nullptr);
}

TEST(Timing, StatisticsAndTimer) {
    VyxPerformance p;
    for (uint32_t t : {5u, 2u, 9u})
        p.Record(t);
    EXPECT_EQ(p.GetTimerStatistics().total, 16u);
    EXPECT_EQ(p.GetTimerStatistics().count, 3u);
    EXPECT_EQ(p.GetTimerStatistics().minimum, 2u);
    EXPECT_EQ(p.GetTimerStatistics().maximum, 9u);
    p.Initialize("x");
    // The minimum restarts at the largest 32-bit value, so that the next recorded time can only
    // lower or equal it.
    EXPECT_EQ(p.GetTimerStatistics().minimum, 0xFFFFFFFFu);
    EXPECT_EQ(p.GetTimerStatistics().name, "x");
    VyxTimer t;
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.ElapsedTime(), 0u);
    t.Start();
    EXPECT_TRUE(t.IsRunning());
    // A limit of 0 has run out as soon as the timer is started.
    EXPECT_TRUE(t.Timeout(0));
    t.Stop();
    EXPECT_FALSE(t.IsRunning());
    t.Reset();
    EXPECT_EQ(t.ElapsedTime(), 0u);
}

TEST(Tone, FullScaleAndPhase) {
    std::vector<uint32_t> out(200 * 2);
    uint32_t counter = 0;
    const double amplitude[2] = {1.0, 0.5}, frequency[2] = {1000, 1000};
    // The result is in bytes: 200 samples times 2 channels times 4 bytes per word is 1600. The
    // samples are 16-bit values, each held in a 32-bit word, with the channels interleaved.
    EXPECT_EQ(Vyx_GenerateAudioTone(out.data(), 200, 2, 16, counter, 48000, amplitude, frequency, false), 200u * 8);
    EXPECT_EQ(counter, 200u);
    int32_t peak = 0;
    for (size_t i = 0; i < 200; i++) {
        int32_t v = int32_t(out[2 * i]);
        EXPECT_LE(v, 32767);
        // Full scale is symmetric, so -32768 must not appear.
        EXPECT_GE(v, -32767);
        peak = std::max(peak, v);
    }
    EXPECT_EQ(peak, 32767);
    // The phase runs 0..48, then 1..48: sample 49 repeats the phase of sample 1.
    EXPECT_EQ(out[2 * 49], out[2 * 1]);
    // At 48000 samples a second a 1000 Hz tone has a period of 48 samples, so sample 48 is back at
    // the value of sample 0.
    EXPECT_EQ(out[2 * 48], out[2 * 0]);
    // Sample 12 is a quarter period, the crest of the sine. Channel 1 has amplitude 0.5, which
    // gives 16383.5 and rounds up to 16384.
    EXPECT_EQ(int32_t(out[2 * 12 + 1]), int32_t(std::floor(0.5f * 32767 + 0.5)));
    std::vector<uint32_t> swapped(2);
    // The phase comes from the counter alone, so starting at 12 yields the same value as sample 12
    // of the run above. The last argument swaps the bytes of the whole 32-bit word.
    uint32_t c = 12;
    Vyx_GenerateAudioTone(swapped.data(), 1, 1, 16, c, 48000, amplitude, frequency, true);
    EXPECT_EQ(swapped[0], __builtin_bswap32(out[2 * 12]));
}

}  // namespace
