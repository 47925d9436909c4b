/*
 * Exercises the debug log both through its VyxDebug calls and by looking at the raw bytes of the
 * shared segment underneath. Most tests hold a ScopedDebugLog, which gives them a new segment and
 * removes it afterwards, so counters and masks start from known values. RawSegment maps the same
 * segment by name, to check what was stored or to plant states that the normal calls would not
 * produce. The tests go from opening and reporting through reading, masks, labels and saved state
 * to assertions and a second process. Because the segment has one fixed name, tests that use it
 * must not run at the same time under the same HOME.
 */
#include "debuglogprobe.h"
#include "vyxdebug.h"
#include "vyxmemory.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <atomic>
#include <chrono>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace VyxDebugLayout;
using vyxtest::LastMessage;
using vyxtest::MessageCount;
using vyxtest::ScopedDebugLog;

namespace {

// Maps the log's segment a second time in this process (same mapping, by name).
struct RawSegment {
    RawSegment() {
        // The size is passed in and out: it asks for kSegmentSize and comes back as the size
        // actually mapped, which is kept in mapped.
        uint64_t size = kSegmentSize;
        base = static_cast<uint8_t*>(VyxMemory::AllocateShared(&size, kShareName));
        mapped = size;
    }
    ~RawSegment() {
        if (base) VyxMemory::FreeShared(base);
    }
    // Copies the bytes rather than casting the pointer, which avoids alignment and aliasing
    // trouble. There is no bounds check, and base must not be null.
    uint32_t U32(size_t offset) const {
        uint32_t v;
        std::memcpy(&v, base + offset, 4);
        return v;
    }
    // Writes straight into the segment, past the checks of VyxDebug, so that a test can plant a
    // version, counter or mask before the log is opened or read.
    void SetU32(size_t offset, uint32_t v) { std::memcpy(base + offset, &v, 4); }
    // Masks are consecutive 4-byte values indexed by group: the mask of group 9 is 36 bytes after
    // kMaskOffset.
    uint32_t Mask(int group) const { return U32(kMaskOffset + 4 * group); }
    // Takes a ring slot, not a sequence number. The two agree only up to 1023; message 1025 is in
    // slot 1.
    uint8_t* RecordAt(int slot) const { return base + kRingOffset + kRecordSize * slot; }
    uint8_t* base = nullptr;
    uint64_t mapped = 0;
};

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the text is written out before
// the code under test opens the file. Earlier content is replaced.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(DebugLogOpen, FirstOpenInitialisesSegment) {
    ScopedDebugLog log(false);
    ASSERT_TRUE(log.opened());
    RawSegment raw;
    ASSERT_NE(raw.base, nullptr);
    EXPECT_EQ(raw.mapped, 1085440u);
    EXPECT_EQ(raw.U32(kVersionOffset), 100u);
    EXPECT_EQ(raw.U32(kCounterOffset), 0u);
    // Group 1 alone starts enabled, with mask 2. The other groups stay silent until a caller sets
    // their mask.
    for (int g = 0; g < kGroupCount; ++g) ASSERT_EQ(raw.Mask(g), g == 1 ? 2u : 0u) << "group " << g;
    EXPECT_TRUE(VyxDebug::IsDebugBuild());
}

TEST(DebugLogOpen, ForeignVersionIsRefusedAndLeftAlone) {
    vyxtest::RemoveDebugSegment();
    {
        RawSegment raw;
        ASSERT_NE(raw.base, nullptr);
        raw.SetU32(kVersionOffset, 7);
        // A marker that initialisation would wipe. If it survives and group 1 still lacks its
        // default 2, the refused Open has changed neither.
        raw.SetU32(kMaskOffset + 4 * 9, 0x55);
        EXPECT_EQ(VyxDebug::Open(), VyxStatusFailure);
        EXPECT_EQ(raw.U32(kVersionOffset), 7u);
        EXPECT_EQ(raw.Mask(9), 0x55u);
        EXPECT_EQ(raw.Mask(1), 0u);
        uint32_t mask = 0;
        // A failed Open leaves the log closed for this process, even though the segment itself is
        // still mapped through raw.
        EXPECT_EQ(VyxDebug::GetDestination(9, &mask), VyxStatusNotInitialized);
    }
    vyxtest::RemoveDebugSegment();
}

TEST(DebugLogOpen, InitialisationLeftHalfDoneIsTakenOver) {
    vyxtest::RemoveDebugSegment();
    {
        RawSegment raw;
        ASSERT_NE(raw.base, nullptr);
        raw.SetU32(kVersionOffset, 0xFFFFFFFFu);  // a process died while initialising
        // A left-over count that must go back to 0. Together with the mask of group 1 it shows
        // that the takeover initialises the segment again instead of only correcting the version.
        raw.SetU32(kCounterOffset, 77);
        ASSERT_EQ(VyxDebug::Open(), VyxStatusSuccess);
        EXPECT_EQ(raw.U32(kVersionOffset), 100u);
        EXPECT_EQ(raw.U32(kCounterOffset), 0u);
        EXPECT_EQ(raw.Mask(1), 2u);
        VyxDebug::Close();
    }
    vyxtest::RemoveDebugSegment();
}

TEST(DebugLogOpen, OpenNestsAndLastCloseUnmaps) {
    ScopedDebugLog log;
    ASSERT_TRUE(log.opened());
    // The second of two opens. The first Close below only undoes this one, so group 1 is still
    // active; the second Close ends access to the log.
    ASSERT_EQ(VyxDebug::Open(), VyxStatusSuccess);
    EXPECT_EQ(VyxDebug::Close(), VyxStatusSuccess);
    EXPECT_TRUE(VyxDebug::IsActive(1));
    EXPECT_EQ(VyxDebug::Close(), VyxStatusSuccess);
    EXPECT_FALSE(VyxDebug::IsActive(1));
    uint32_t mask = 0;
    EXPECT_EQ(VyxDebug::GetDestination(1, &mask), VyxStatusNotInitialized);
    EXPECT_EQ(VyxDebug::Open(), VyxStatusSuccess);  // the scope's own Close balances this
}

TEST(DebugLogReport, NothingIsRecordedWhileClosedOrDisabled) {
    VyxDebug::Report(0, 3, __FILE__, __LINE__, "closed");  // must not crash
    ScopedDebugLog log(false);
    VyxDebug::Report(0, 3, __FILE__, __LINE__, "disabled");
    EXPECT_EQ(MessageCount(), 0);
    // Group 0 has no mask in a new segment, so the same kind of report that was dropped above is
    // recorded from here on, as message 1.
    VyxDebug::SetDestination(0, 1);
    VYX_REPORT_ERROR("enabled %d", 7);
    EXPECT_EQ(MessageCount(), 1);
    EXPECT_EQ(LastMessage().text, "enabled 7");
    EXPECT_EQ(LastMessage().group, 0);
    EXPECT_EQ(LastMessage().severity, 3);
}

// Writers on other threads keep reporting while the log is closed and opened
// again; none may touch the segment after it is unmapped.
TEST(DebugLogReport, ReportsRacingTheLastCloseAreSafe) {
    ScopedDebugLog log;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
        writers.emplace_back([&] {
            while (!stop) {
                VyxDebug::Report(0, 6, "w", 1, "racing");
                uint32_t mask = 0;
                // Reads the segment too, so a read as well as a write races with the unmapping.
                // The result does not matter, as the log may be closed at that moment.
                VyxDebug::GetDestination(0, &mask);
            }
        });
    // The log is open only for a moment in each round: on a busy machine the
    // writers may take many rounds to get a report in while it is.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Runs at least 200 rounds, then goes on until a report has got in or 60 seconds have passed.
    // Each round ends with the log open, so the count can be read here. The segment is not
    // unlinked between rounds, so its count carries over.
    for (int i = 0; i < 200 || (MessageCount() <= 0 && std::chrono::steady_clock::now() < giveUp); ++i) {
        VyxDebug::Close();
        // Map other segments so that a stale address would now be elsewhere.
        uint64_t size = 8192;
        void* other = VyxMemory::AllocateShared(&size, "racing-other");
        VyxMemory::FreeShared(other);
        ASSERT_EQ(VyxDebug::Open(), VyxStatusSuccess);
    }
    stop = true;
    // The writers use stop by reference and must have ended before it goes out of scope. Joining
    // them also settles the count checked below.
    for (auto& w : writers) w.join();
    shm_unlink(VyxMemory::SharedObjectName("racing-other").c_str());
    EXPECT_GT(MessageCount(), 0);
}

TEST(DebugLogReport, OutOfRangeArgumentsAreNormalised) {
    ScopedDebugLog log;
    struct Case {
        int group, severity;
        const char* file;
        const char* format;
        int wantGroup, wantSeverity;
        const char* wantFile;
        const char* wantText;
    } cases[] = {
        {70000, 3, "a.cpp", "big group", 0, 3, "a.cpp", "big group"},
        {-1, 3, "a.cpp", "negative group", 0, 3, "a.cpp", "negative group"},
        {0, 9, "a.cpp", "big severity", 0, 4, "a.cpp", "big severity"},
        {0, -1, "a.cpp", "negative severity", 0, 4, "a.cpp", "negative severity"},
        {0, 6, nullptr, "x", 0, 6, "unknown", "x"},
        {0, 7, "b.cpp", nullptr, 0, 7, "b.cpp", "no message"},
    };
    // A group out of range becomes 0 and a severity outside 0 to 7 becomes 4, so 9 and -1 both
    // give 4 while 7 is kept. A missing file or format gets a fixed text instead.
    for (const Case& c : cases) {
        VyxDebug::Report(c.group, c.severity, c.file, 42, c.format);
        // This test is the only writer, so the counter right after a report is the number of that
        // report's record.
        const int32_t n = MessageCount();
        int32_t group = -1, severity = -1, line = -1;
        uint32_t destination = 0;
        const char* file = nullptr;
        const char* text = nullptr;
        ASSERT_EQ(VyxDebug::GetMessageGroup(n, &group), VyxStatusSuccess);
        VyxDebug::GetMessageSeverity(n, &severity);
        VyxDebug::GetMessageLineNumber(n, &line);
        VyxDebug::GetMessageDestination(n, &destination);
        VyxDebug::GetMessageFileName(n, &file);
        VyxDebug::GetMessageText(n, &text);
        EXPECT_EQ(group, c.wantGroup) << c.wantText;
        EXPECT_EQ(severity, c.wantSeverity) << c.wantText;
        EXPECT_EQ(line, 42);
        // The record keeps the mask its group had when it was written. Here this is the 1 that
        // ScopedDebugLog set for group 0, also for the reports whose group was replaced by 0.
        EXPECT_EQ(destination, 1u);
        EXPECT_STREQ(file, c.wantFile);
        EXPECT_STREQ(text, c.wantText);
    }
}

TEST(DebugLogReport, SequenceNumbersWrapAroundTheRing) {
    ScopedDebugLog log;
    VyxDebug::Report(0, 6, "f", 1, "first");
    int32_t seq = 0;
    ASSERT_EQ(VyxDebug::GetMessageSequenceNumber(1, &seq), VyxStatusSuccess);
    EXPECT_EQ(seq, 1);
    RawSegment raw;
    // The first message goes to slot 1, not slot 0, because numbering starts at 1 and the slot
    // follows from the number.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw.RecordAt(1) + kRecText)), "first");
    // With "first" this makes 1025 messages, one more than the 1024 slots. Message 1024 takes slot
    // 0 and message 1025 overwrites slot 1.
    for (int i = 2; i <= 1025; ++i) VyxDebug::Report(0, 6, "f", i, "message %d", i);
    EXPECT_EQ(MessageCount(), 1025);
    // Asking for an overwritten message still succeeds and returns whatever its slot holds now. A
    // reader that needs one particular message has to compare the returned sequence number with
    // the one it asked for.
    ASSERT_EQ(VyxDebug::GetMessageSequenceNumber(1, &seq), VyxStatusSuccess);
    EXPECT_EQ(seq, 1025);  // slot 1 now holds message 1025
    const char* text = nullptr;
    VyxDebug::GetMessageText(1, &text);
    EXPECT_STREQ(text, "message 1025");
    uint64_t t1 = 0, t2 = 0;
    VyxDebug::GetMessageTime(1024, &t1);
    VyxDebug::GetMessageTime(1025, &t2);
    // Equal times are allowed, since two reports may fall within one tick of the clock.
    EXPECT_LE(t1, t2);
}

TEST(DebugLogReport, LongTextsAreCutToTheirFields) {
    ScopedDebugLog log;
    const std::string longText(600, 't');
    const std::string longFile(300, 'f');
    VyxDebug::Report(0, 3, longFile.c_str(), 1, "%s", longText.c_str());
    const char* text = nullptr;
    const char* file = nullptr;
    VyxDebug::GetMessageText(1, &text);
    VyxDebug::GetMessageFileName(1, &file);
    // The last byte of each field is kept for the terminating zero: 511 of the 600 text characters
    // and 255 of the 300 file name characters remain.
    EXPECT_EQ(std::string(text), longText.substr(0, 511));
    EXPECT_EQ(std::string(file), longFile.substr(0, 255));
}

TEST(DebugLogRead, ReadersCheckTheirArguments) {
    const char* text = nullptr;
    int32_t value = 0;
    // Before the log is opened even valid arguments give NotInitialized, so the range and pointer
    // checks can only be seen after the open below.
    EXPECT_EQ(VyxDebug::GetMessageText(0, &text), VyxStatusNotInitialized);
    EXPECT_EQ(VyxDebug::GetSequenceNumber(&value), VyxStatusNotInitialized);
    ScopedDebugLog log;
    VyxDebug::Report(0, 3, "f", 1, "one");
    // One message has been written, so 1 is the highest number accepted. Number 0 is accepted too
    // and reads the still empty slot 0.
    EXPECT_EQ(VyxDebug::GetMessageText(2, &text), VyxStatusOutOfRange);
    EXPECT_EQ(VyxDebug::GetMessageText(-1, &text), VyxStatusOutOfRange);
    EXPECT_EQ(VyxDebug::GetMessageText(0, &text), VyxStatusSuccess);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(VyxDebug::GetMessageText(1, nullptr), VyxStatusNullPointer);
    EXPECT_EQ(VyxDebug::GetMessageGroup(1, nullptr), VyxStatusNullPointer);
    EXPECT_EQ(VyxDebug::GetSequenceNumber(nullptr), VyxStatusNullPointer);
}

TEST(DebugLogRead, UnterminatedTextsStayInsideTheirFields) {
    ScopedDebugLog log;
    RawSegment raw;
    // Another process left the last record of the ring, and everything after
    // the layout, without a terminating zero.
    std::memset(raw.base + kRingOffset + kRecordSize * 1023, 'x', raw.mapped - (kRingOffset + kRecordSize * 1023));
    // Puts message 1023, the last slot of the ring, in range. The bytes from there to the end of
    // the mapping are all 'x', so a reader looking for a zero without a limit would run out of the
    // segment.
    raw.SetU32(kCounterOffset, 1023);
    const char* text = nullptr;
    const char* file = nullptr;
    ASSERT_EQ(VyxDebug::GetMessageText(1023, &text), VyxStatusSuccess);
    ASSERT_EQ(VyxDebug::GetMessageFileName(1023, &file), VyxStatusSuccess);
    // The returned texts must end within their own fields even though the stored bytes have no
    // zero, which leaves one character less than the field size.
    EXPECT_EQ(std::strlen(text), kTextSize - 1);
    EXPECT_EQ(std::strlen(file), kFileSize - 1);
}

TEST(DebugLogMasks, DestinationOperations) {
    uint32_t mask = 0;
    EXPECT_EQ(VyxDebug::SetDestination(3, 1), VyxStatusNotInitialized);
    EXPECT_EQ(VyxDebug::Enable(3, 1), VyxStatusNotInitialized);
    EXPECT_FALSE(VyxDebug::IsActive(1));
    ScopedDebugLog log(false);
    // Valid groups are 0 to 65535, so 65536 is the first one refused.
    EXPECT_EQ(VyxDebug::GetDestination(65536, &mask), VyxStatusOutOfRange);
    EXPECT_EQ(VyxDebug::GetDestination(-1, &mask), VyxStatusOutOfRange);
    EXPECT_EQ(VyxDebug::SetDestination(65536, 1), VyxStatusOutOfRange);
    EXPECT_EQ(VyxDebug::GetDestination(3, nullptr), VyxStatusNullPointer);
    EXPECT_EQ(VyxDebug::Enable(3, 0x5), VyxStatusSuccess);
    // Enable adds bits to the mask and does not replace it: 0x5 with 0x8 gives 0xD. Disable then
    // clears just the named bit, and 0xD without 0x4 is 0x9.
    EXPECT_EQ(VyxDebug::Enable(3, 0x8), VyxStatusSuccess);
    EXPECT_EQ(VyxDebug::GetDestination(3, &mask), VyxStatusSuccess);
    EXPECT_EQ(mask, 0xDu);
    EXPECT_EQ(VyxDebug::Disable(3, 0x4), VyxStatusSuccess);
    VyxDebug::GetDestination(3, &mask);
    EXPECT_EQ(mask, 0x9u);
    EXPECT_TRUE(VyxDebug::IsActive(3));
    EXPECT_FALSE(VyxDebug::IsActive(4));
    // IsActive has no status to return, so a group out of range simply counts as inactive, as does
    // any group while the log is closed.
    EXPECT_FALSE(VyxDebug::IsActive(70000));
    EXPECT_EQ(VyxDebug::Enable(70000, 1), VyxStatusOutOfRange);
}

TEST(DebugLogNames, SeverityAndGroupStrings) {
    const char* names[] = {"emergency", "alert", "assert", "error", "warning", "notice", "info", "debug"};
    for (int s = 0; s < 8; ++s) EXPECT_STREQ(VyxDebug::GetSeverityString(s), names[s]);
    EXPECT_STREQ(VyxDebug::GetSeverityString(8), "severity range error");
    EXPECT_STREQ(VyxDebug::GetSeverityString(-1), "severity range error");

    const std::string path = vyxtest::MakeTempFolder("groups") + "/labels.txt";
    // Labels may be separated by spaces, tabs or newlines and come in any order. The entry for
    // 70000 is out of range and must not disturb the ones after it.
    WriteFile(path, "#5 capture\n  #70000 huge\n#2\tplayback #4 deck");
    EXPECT_EQ(VyxDebug::ReadGroupFile(path.c_str()), VyxStatusSuccess);
    EXPECT_EQ(VyxDebug::GetGroupString(5), "capture");
    EXPECT_EQ(VyxDebug::GetGroupString(2), "playback");
    EXPECT_EQ(VyxDebug::GetGroupString(4), "deck");
    // Group 3 lies below the highest labelled group, 5, and so has an empty place; group 6 lies
    // beyond it and gets a different answer. Had 70000 been taken in, 6 would count as unlabelled
    // too.
    EXPECT_EQ(VyxDebug::GetGroupString(3), "no label");
    EXPECT_EQ(VyxDebug::GetGroupString(6), "label range error");
    EXPECT_EQ(VyxDebug::GetGroupString(65536), "index range error");
    EXPECT_EQ(VyxDebug::ReadGroupFile(nullptr), VyxStatusNullPointer);
    EXPECT_EQ(VyxDebug::ReadGroupFile((path + ".missing").c_str()), VyxStatusFailure);
}

TEST(DebugLogState, SaveAndRestoreMasks) {
    const std::string folder = vyxtest::MakeTempFolder("state");
    const std::string path = folder + "/state.txt";
    EXPECT_EQ(VyxDebug::SaveState(path.c_str()), VyxStatusNotInitialized);
    EXPECT_EQ(VyxDebug::RestoreState(path.c_str()), VyxStatusNotInitialized);
    ScopedDebugLog log(false);
    VyxDebug::SetDestination(5, 0xF);
    // The last valid group with the top bit set checks both the upper end of the table and that
    // the mask is written and read back as unsigned.
    VyxDebug::SetDestination(65535, 0x80000000u);
    ASSERT_EQ(VyxDebug::SaveState(path.c_str()), VyxStatusSuccess);
    // Only groups with a mask other than 0 are saved, in ascending order and with the mask in hex.
    // Group 1 is there because of its default 2, though this test never set it.
    EXPECT_EQ(ReadFile(path),
              "VyxDebugVersion: 100\nVyxDebugStateFileVersion: 500\n"
              "GroupDestination:      1 : 00000002\n"
              "GroupDestination:      5 : 0000000f\n"
              "GroupDestination:  65535 : 80000000\n");
    // Cleared so that the values read after the restore can only have come from the file.
    VyxDebug::SetDestination(5, 0);
    VyxDebug::SetDestination(65535, 0);
    VyxDebug::SetDestination(7, 3);  // not in the file: kept
    ASSERT_EQ(VyxDebug::RestoreState(path.c_str()), VyxStatusSuccess);
    uint32_t mask = 0;
    VyxDebug::GetDestination(5, &mask);
    EXPECT_EQ(mask, 0xFu);
    VyxDebug::GetDestination(65535, &mask);
    EXPECT_EQ(mask, 0x80000000u);
    VyxDebug::GetDestination(7, &mask);
    EXPECT_EQ(mask, 3u);

    struct Bad { const char* name; const char* text; } bad[] = {
        {"old state version", "VyxDebugVersion: 100\nVyxDebugStateFileVersion: 400\nGroupDestination: 9 : 1\n"},
        {"other segment version", "VyxDebugVersion: 99\nVyxDebugStateFileVersion: 500\nGroupDestination: 9 : 1\n"},
        {"no header", "GroupDestination: 9 : 1\n"},
        {"empty", ""},
    };
    // Group 9 has mask 0 up to here. Except for the empty file, each text tries to set it to 1, so
    // a mask still at 0 shows that the header is checked before an entry is applied.
    for (const Bad& b : bad) {
        WriteFile(path, b.text);
        EXPECT_EQ(VyxDebug::RestoreState(path.c_str()), VyxStatusFailure) << b.name;
        VyxDebug::GetDestination(9, &mask);
        EXPECT_EQ(mask, 0u) << b.name;
    }
    EXPECT_EQ(VyxDebug::RestoreState((folder + "/missing").c_str()), VyxStatusFailure);
    EXPECT_EQ(VyxDebug::SaveState((folder + "/no/such/folder").c_str()), VyxStatusFailure);
    // Entries beyond the group range are skipped; reading stops at the first bad entry.
    WriteFile(path, "VyxDebugVersion: 100\nVyxDebugStateFileVersion: 500\nGroupDestination: 70000 : 1\n"
                    "GroupDestination: 9 : a\nGroupDestination: x\nGroupDestination: 10 : 1\n");
    // Group 70000 is skipped, group 9 gets hex a, which is 10, and the entry "x" ends the reading.
    // Group 10 is therefore never set, yet the call reports success.
    EXPECT_EQ(VyxDebug::RestoreState(path.c_str()), VyxStatusSuccess);
    VyxDebug::GetDestination(9, &mask);
    EXPECT_EQ(mask, 0xAu);
    VyxDebug::GetDestination(10, &mask);
    EXPECT_EQ(mask, 0u);
}

// Files put together from the grammar's own pieces in random order, with
// numbers far outside every range and over-long words.
TEST(DebugLogState, ArbitraryStateAndLabelFilesAreReadSafely) {
    ScopedDebugLog log(false);
    const std::string path = vyxtest::MakeTempFolder("garbage") + "/file.txt";
    const std::string pieces[] = {"VyxDebugVersion:", "VyxDebugStateFileVersion:", "GroupDestination:", ":", "#",
                                  "100", "500", "-1", "65535", "65536", "4294967296", "99999999999999999999",
                                  "ffffffff", std::string(300, 'w'), "\n", "\t", " ", std::string(1, '\0')};
    // A fixed start value gives the same 300 files on every run, so a failure can be repeated.
    unsigned seed = 12345;
    for (int file = 0; file < 300; ++file) {
        // Every second file starts with a valid header. Without one, RestoreState refuses the file
        // and the random entries would hardly be reached.
        std::string text = file % 2 ? "VyxDebugVersion: 100\nVyxDebugStateFileVersion: 500\n" : "";
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The piece is chosen from the upper bits because the low bits of such a generator
            // repeat quickly. The lowest bit flips on each step, so a space follows every second
            // piece.
            text += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
            text += (seed & 1) ? " " : "";
        }
        WriteFile(path, text);
        // The results are ignored, since random text may be accepted or refused. What counts is
        // that both readers get through it and that the labels stay within 255 characters.
        VyxDebug::RestoreState(path.c_str());
        VyxDebug::ReadGroupFile(path.c_str());
    }
    for (int g : {-1, 0, 5, 65535, 65536}) {
        const std::string label = VyxDebug::GetGroupString(g);
        EXPECT_LE(label.size(), 255u) << g;
    }
}

TEST(DebugLogAssertDeathTest, AssertEndsTheProcessOpenOrClosed) {
    // The fast style forks without starting the test program again, so the child shares the log
    // already open here. A restarted child would run the ScopedDebugLog constructor itself and
    // unlink the segment that the parent reads below.
    GTEST_FLAG_SET(death_test_style, "fast");
    // With the log closed there is nowhere to record the assertion, but the process must still
    // end. The empty pattern accepts any output.
    EXPECT_DEATH(VyxDebug::Assert("x.cpp", 5, "a == b"), "");
    ScopedDebugLog log;
    // The child writes into the shared segment before it dies.
    EXPECT_DEATH(VyxDebug::Assert("engine.cpp", 77, "frame != nullptr"), "");
    const auto m = LastMessage();
    // The assertion is the first record in the new segment. It goes to group 1, whose default mask
    // 2 is also the destination found below, so assertions are recorded without any group being
    // enabled first.
    EXPECT_EQ(m.sequence, 1);
    EXPECT_EQ(m.group, 1);
    EXPECT_EQ(m.severity, 2);
    EXPECT_EQ(m.text, "assertion failed (file engine.cpp, line 77):  frame != nullptr\n");
    uint32_t destination = 0;
    VyxDebug::GetMessageDestination(1, &destination);
    EXPECT_EQ(destination, 2u);
    EXPECT_DEATH(VYX_ASSERT(1 + 1 == 3), "");
}

// Two processes write into one log at once: every message gets its own
// sequence number and slot, and the reader sees both processes' records.
TEST(DebugLogCrossProcess, TwoWritersShareTheRing) {
    ScopedDebugLog log;
    // Two writers with 500 messages each make 1000, which fits the 1024 slots, so no record is
    // overwritten before the check at the end.
    constexpr int kEach = 500;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Map the segment afresh, as an unrelated process would.
        VyxDebug::Close();
        if (VyxDebug::Open() != VyxStatusSuccess) _exit(2);
        for (int i = 0; i < kEach; ++i) VyxDebug::Report(0, 6, "child", i, "child %d", i);
        VyxDebug::Close();
        // Leaves without running destructors. The child's copy of log would otherwise unlink the
        // segment that the parent is still using.
        _exit(0);
    }
    // The parent writes before it waits for the child, so that the two can overlap. Waiting first
    // would turn this into two separate runs.
    for (int i = 0; i < kEach; ++i) VyxDebug::Report(0, 6, "parent", i, "parent %d", i);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(MessageCount(), 2 * kEach);
    int fromChild = 0, fromParent = 0;
    for (int n = 1; n <= 2 * kEach; ++n) {
        int32_t seq = 0;
        const char* file = nullptr;
        VyxDebug::GetMessageSequenceNumber(n, &seq);
        VyxDebug::GetMessageFileName(n, &file);
        // A number given out twice would leave a slot with a missing or wrong sequence, so this
        // finds a collision that the total count alone could hide.
        ASSERT_EQ(seq, n);
        // The file name field tells the writers apart. Both totals must be 500, so neither process
        // may have lost a record to the other.
        if (std::strcmp(file, "child") == 0) ++fromChild;
        if (std::strcmp(file, "parent") == 0) ++fromParent;
    }
    EXPECT_EQ(fromChild, kEach);
    EXPECT_EQ(fromParent, kEach);
}

}  // namespace
