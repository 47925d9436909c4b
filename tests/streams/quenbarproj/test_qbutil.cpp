// Lists, strings, file names, clip fields, signal formats, the command block
// and the status cache.
#include "clipctrl.h"
#include "dsync.h"
#include "mediacmd.h"
#include "qberr.h"
#include "qbutil.h"
#include "vyxtestenv.h"
#include "zorvoutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

TEST(QbList, LinksBelongToOneList) {
    d_List a, b;
    d_ListInit(&a);
    d_ListInit(&b);
    d_ListNode n1 {}, n2 {}, n3 {};
    EXPECT_EQ(d_ListAddTail(&a, &n1), 1);
    // A node records the list it is in, so it can be refused by its own list as well as by another
    // one. To move a node, remove it first; removal sets the record back to null.
    EXPECT_EQ(d_ListAddTail(&a, &n1), 0);  // already listed
    EXPECT_EQ(d_ListAddTail(&b, &n1), 0);
    EXPECT_EQ(d_ListAddHead(&a, &n2), 1);
    // The new node goes in behind the given one, which makes the order n2, n3, n1.
    EXPECT_EQ(d_ListInsert(&a, &n2, &n3), &n3);
    EXPECT_EQ(d_ListHead(&a), &n2);
    EXPECT_EQ(d_ListNext(&n2), &n3);
    EXPECT_EQ(d_ListNext(&n3), &n1);
    // Removal checks the owner too: n3 is in list a, so list b returns null and leaves it linked.
    EXPECT_EQ(d_ListRemove(&b, &n3), nullptr);
    EXPECT_EQ(d_ListRemove(&a, &n3), &n3);
    EXPECT_EQ(n3.list, nullptr);
    EXPECT_EQ(d_ListCount(&a), 2u);
    EXPECT_EQ(d_ListRemoveTail(&a), &n1);
    EXPECT_EQ(d_ListRemoveHead(&a), &n2);
    EXPECT_EQ(d_ListRemoveHead(&a), nullptr);
    EXPECT_EQ(d_ListCount(&a), 0u);
    d_ListClose(&a);
    EXPECT_EQ(d_ListAddTail(&a, &n1), 0);
    d_ListClose(&b);
}

TEST(QbString, NumbersGuidsAndStripping) {
    char buffer[64];
    // The sign is written in front of the magnitude, not as two's complement. A base that is not
    // supported gives null and also empties the buffer, so no old digits remain.
    EXPECT_STREQ(itoa(-255, buffer, 16), "-ff");
    EXPECT_EQ(itoa(5, buffer, 36), nullptr);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "abc  \t\n");
    EXPECT_STREQ(strStripEnd(buffer, 0), "abc");
    // The buffer is filled again because stripping works in place.
    std::strcpy(buffer, "abc  \t\n");
    EXPECT_STREQ(strStripEnd(buffer, 2), "ab");
    uint8_t guid[16];
    for (int i = 0; i < 16; ++i) guid[i] = uint8_t(i);
    EXPECT_EQ(strSetGUID(buffer, guid, 0, 0), 38);
    // The first three groups are little-endian numbers, so bytes 00 01 02 03 read as 03020100; the
    // last eight bytes keep their order. The length 38 is 32 digits, 4 dashes and 2 braces, and
    // without dashes and braces it is 32.
    EXPECT_STREQ(buffer, "{03020100-0504-0706-0809-0A0B0C0D0E0F}");
    EXPECT_EQ(strSetGUID(buffer, guid, 0, GUID_NO_BRACES | GUID_NO_DASHES), 32);
    char key[20] = "Zorvo\\External";
    EXPECT_STREQ(RegBuildKey(key, sizeof key, 0, nullptr), "Zorvo\\External0");
    // The key is extended in place and already ends in the 0 added above. With the number and the
    // subkey it would exceed 19 characters, so it is cut there and still terminated.
    RegBuildKey(key, sizeof key, 12, "LongSubKeyName");
    EXPECT_EQ(std::strlen(key), sizeof key - 1);  // cut to the buffer
    char file[32] = "take";
    EXPECT_STREQ(BuildFileName(file, sizeof file, 3, "wav"), "take3.wav");
}

TEST(QbPath, SplitMakeAndNumberedNames) {
    char folder[QB_MAX_DIR], name[QB_MAX_FNAME], ext[QB_MAX_EXT];
    _splitpath("/Users/x/clip.mov", nullptr, folder, name, ext);
    EXPECT_STREQ(folder, "/Users/x/");
    EXPECT_STREQ(name, "clip");
    EXPECT_STREQ(ext, ".mov");
    _splitpath("clip", nullptr, folder, name, ext);
    EXPECT_STREQ(folder, "");
    EXPECT_STREQ(name, "clip");
    char path[16];
    // The missing slash and dot are supplied. A result that does not fit returns -1, but the
    // buffer still holds the first 15 characters with a terminator.
    EXPECT_EQ(_makepath(path, sizeof path, nullptr, "/a", "b", "txt"), 0);
    EXPECT_STREQ(path, "/a/b.txt");
    EXPECT_EQ(_makepath(path, sizeof path, nullptr, "/a/long/folder", "name", ".ext"), -1);
    EXPECT_EQ(std::strlen(path), sizeof path - 1);
    char numbered[32] = "shot_";
    // The buffer brings the base name and receives the result; the first argument only lends its
    // extension. Five digits turn 42 into 00042.
    MakeNumberedFileName("a.dpx", numbered, sizeof numbered, 5, 42);
    EXPECT_STREQ(numbered, "shot_00042.dpx");
    char e[8];
    EXPECT_EQ(ExtractFileExtension("clip.wave;1", e), 0);
    EXPECT_STREQ(e, "wave");
    char root[32];
    EXPECT_STREQ(SplitPathRoot(root, sizeof root, "//server/share/x"), "//server/share/");
    EXPECT_STREQ(SplitPathRoot(root, sizeof root, "c:stuff"), "c:/");

    struct Case {
        const char* path;
        const char* base;
        uint32_t number;
        int digits;
    };
    // The digit count keeps the leading zeros that the number loses: 0042 is 42 with 4 digits,
    // enough to write the name again. A name of digits alone has an empty base, and a star at the
    // end is dropped.
    const Case cases[] = {{"take0042.dpx", "take", 42, 4}, {"A7", "A", 7, 1}, {"shot*", "shot", 0, 0},
                          {"1234", "", 1234, 4},          {"plain", "plain", 0, 0}};
    for (const Case& c : cases) {
        int digits = -1;
        EXPECT_EQ(GetBaseName(c.path, name, &digits), c.number) << c.path;
        EXPECT_STREQ(name, c.base) << c.path;
        EXPECT_EQ(digits, c.digits) << c.path;
    }
}

TEST(QbPath, NumberedSequencesAndAudioFiles) {
    const std::string dir = vyxtest::MakeTempFolder("seq");
    for (const char* n : {"f0010.dpx", "f0011.dpx", "f0012.dpx", "clip.a1.wav", "clip.a2.wav", "audio12.wav"})
        std::ofstream(dir + "/" + n) << "x";
    uint32_t lowest = 0;
    int digits = 0;
    // The result is the highest number plus one, 12 + 1 = 13, which is the next free number in the
    // sequence.
    EXPECT_EQ(FindFilesNumber((dir + "/f*.dpx").c_str(), &lowest, &digits), 13u);
    EXPECT_EQ(lowest, 10u);
    EXPECT_EQ(digits, 4);
    char base[QB_MAX_PATH];
    // The low bits 0x3 belong to clip.a1.wav and clip.a2.wav, as other.mov has no such files and
    // lacks them. The part 0x30000 comes back for both videos.
    EXPECT_EQ(FindAudioForVideo((dir + "/clip.mov").c_str(), ".wav", base, sizeof base), 0x30003u);
    EXPECT_EQ(std::string(base), dir + "/clip");
    EXPECT_EQ(FindAudioForVideo((dir + "/other.mov").c_str(), ".wav", base, sizeof base), 0x30000u);
    EXPECT_EQ(std::string(base), dir + "/");
}

TEST(QbMemory, SafeCopyReportsAndStopsAtTheRoom) {
    char src[100], dst[100];
    std::memset(src, 'a', sizeof src);
    std::memset(dst, 0, sizeof dst);
    // 100 bytes are asked for with room for 64. Bytes 0 to 63 are copied, byte 64 keeps its zero,
    // and the shortfall goes to the error log as its newest entry.
    qbOSCopyMemorySafe(dst, src, 100, 64);
    EXPECT_EQ(dst[63], 'a');
    EXPECT_EQ(dst[64], 0);
    char text[256];
    uint32_t last = ErrLogGet(0xFFFFFFFFu, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    ErrLogGet(last - 1, 7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, text, sizeof text);
    EXPECT_STREQ(text, "CopyMemory-Overwrite 100 > 64");
    uint32_t words[3] = {};
    // The length is in bytes although the fill value is a 32-bit word: 12 bytes are three words.
    EXPECT_EQ(SetMemoryFast(words, 0xA5A5A5A5u, 12), 12u);
    EXPECT_EQ(words[2], 0xA5A5A5A5u);
    dbgzorvoMemInitTracking();
    void* block = _zorvoAlloc(10, "tag");
    EXPECT_EQ(dbgzorvoMemTrackedCount(), 1u);
    // The address of the pointer is passed so that the call can also set the pointer to null.
    _zorvoFree(&block);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(dbgzorvoMemTrackedCount(), 0u);
    dbgzorvoMemQuitTracking();
}

TEST(ClipFields, CopyCompareAndPad) {
    char field[9];
    strcpyClip(field, "AB");
    // A clip field is 8 characters padded with blanks, plus a terminator. Comparing all 9 bytes
    // checks the padding and the final zero, which a string comparison would not show in full.
    EXPECT_EQ(std::string(field, 9), std::string("AB      \0", 9));
    strcpyClip(field, "ABCDEFGHIJ");
    EXPECT_STREQ(field, "ABCDEFGH");
    EXPECT_EQ(strcpyClip(static_cast<char*>(nullptr), "x"), -1);
    EXPECT_EQ(strcmpClip("AB      ", "AB"), 0);
    EXPECT_EQ(strcmpClip("AB", "ABC"), -11);
    EXPECT_EQ(strcmpClip("ab", "AB"), 1);
    // The array has no terminator. The tab ends the name, and everything behind it is overwritten
    // with blanks and a closing zero.
    char buffer[9] = {'A', 'B', '\t', 'C', 'D', 'E', 'F', 'G', 'H'};
    padClip(buffer, 0);
    EXPECT_EQ(std::string(buffer, 9), std::string("AB      \0", 9));
    char trimmed[9] = "AB  ";
    termClip(trimmed, 8);
    EXPECT_STREQ(trimmed, "AB");
    EXPECT_EQ(IsSpecialClip("::bars and tone"), 1);
    EXPECT_EQ(IsSpecialClip("bars"), 0);
    EXPECT_EQ(IsWritableClip("/x/index.RTINDEX"), 1);
    EXPECT_EQ(IsWritableClip("/x/clip.mov"), 0);
    EXPECT_EQ(CPUFeatureFlags(), 0x06809213u);
}

TEST(SignalFormats, RatesSizesAndNames) {
    uint32_t r = 0, s = 0;
    EXPECT_EQ(vidRateScale(0x1380B21D, &r, &s), 0);
    EXPECT_EQ(r * 1000 + s, 30000u * 1000 + 1001);
    vidRateScale(0x2210903C, &r, &s);
    EXPECT_EQ(r, 60u);
    vidRateScale(0x00000105, &r, &s);
    // The value 0x105 is 261, which comes back as the rate itself, while 0x100 is refused.
    EXPECT_EQ(r, 261u);
    EXPECT_EQ(vidRateScale(0x00000100, &r, &s), -1);
    struct Token {
        int size, token;
    };
    // Sizes are matched by range: 1035 and 1036 share a token, 1034 falls into the one below, and
    // 239 lies under the lowest range.
    for (const Token t : {Token{1035, 49}, {1036, 49}, {1034, 48}, {241, 2}, {239, -1}, {5000, 128}})
        EXPECT_EQ(vidGetTokenFromSize(t.size), t.token) << t.size;
    int w = 0, h = 0;
    EXPECT_EQ(vidImageSize(0x1380B21D, &w, &h, 1), 0);
    EXPECT_EQ(w, 1920);
    // The last argument of 1 asks for the height of a single field, 1080 / 2 = 540.
    EXPECT_EQ(h, 540);
    EXPECT_EQ(vidGetSignalFormat(30000, 1001, 1920, 1080, 0), 0x1380B21Du);
    EXPECT_EQ(vidGetSignalFormat(25, 1, 720, 576, 0), 0x11A04219u);
    EXPECT_EQ(vidGetSignalFormat(60, 1, 1280, 720, 0), 0x2210903Cu);
    EXPECT_EQ(vidGetTCType(29.97), 4u);
    EXPECT_EQ(vidGetTCType(50), 16u);
    double adjusted = 0;
    // A high rate is brought down to a base rate first: 119.88 / 4 = 29.97, which has the same
    // type 4 as above. The second argument receives the reduced rate.
    EXPECT_EQ(vidGetTCType(119.88, &adjusted), 4u);
    EXPECT_NEAR(adjusted, 29.97, 1e-9);
    // One hour of drop-frame time code at 29.97 has 107892 frames, because 2 numbers are skipped
    // in 54 of its 60 minutes: 30 * 3600 - 108. The conversion puts the 108 back.
    uint32_t frame = 107892;
    vidConvertTC(&frame, 2, 30000, 1001);
    EXPECT_EQ(frame, 108000u);
    // The text for the first format is 21 characters long, so with its terminator it fills the 22
    // bytes exactly.
    char name[22];
    vidSignalFormatToStr20(0x4640F017, name);
    EXPECT_EQ(std::string(name, 21), "3840x2160psf 23.98fps");
    vidSignalFormatToStr20(0x22109019, name);
    EXPECT_STREQ(name, "1280x720P@25");
    EXPECT_NEAR(vidTCMsPerFrameD(32), 1001.0 / 60, 1e-9);
    ZORVOVID v {};
    v.scan = 0xFFFF;
    EXPECT_EQ(vidSignalFormatToZorvoVid(0x1120421D, &v), 0);
    EXPECT_EQ(v.totalHeight, 486 + 34);
    EXPECT_EQ(v.scan, 0x600u | 0x100u);
}

TEST(CommandBlock, FreshBlockAndRelativePositions) {
    MEDIACMD cmd;
    MediaCmdInit(&cmd);
    EXPECT_EQ(cmd.dwBlockId, MEDIACMD_BLOCKID);
    EXPECT_EQ(cmd.dwBlockSize, 1116u);
    EXPECT_EQ(cmd.dwCmd, 1u);
    EXPECT_EQ(cmd.lSpeed, 0x7FFFFFFF);
    cmd.dwFlags = MCF_START_REL | MCF_POSITION;
    cmd.dwStart = 10;
    cmd.dwPosition = 5;
    // The base is added to the start, 100 + 10 = 110, and the relative flag is exchanged for
    // MCF_START.
    MediaCmdMakeAbsolute(&cmd, 100);
    EXPECT_EQ(cmd.dwStart, 110u);
    EXPECT_EQ(cmd.dwFlags, uint32_t(MCF_START | MCF_POSITION));
    cmd.qwReserved[1] = 7;
    CMediaCmd view(&cmd);
    const MEDIACMD copy = view;
    // Passing through CMediaCmd clears the reserved field, while the start position is carried
    // over.
    EXPECT_EQ(copy.qwReserved[1], 0u);
    EXPECT_EQ(copy.dwStart, 110u);
}

TEST(StatusCache, SlotsAreSharedAndReleasedByCount) {
    // Both calls return the same slot and count it twice. With the third dsyncGet below, three
    // releases are needed before the slot is given up, and the next user then starts with frame 0.
    CDSyncChannel* a = dsyncGet(64);
    CDSyncChannel* b = dsyncGet(64);
    ASSERT_EQ(a, b);
    EXPECT_EQ(dsyncGet(256), nullptr);
    EXPECT_EQ(a->Frame(), 0u);
    a->Frame(1234);
    EXPECT_EQ(static_cast<unsigned int>(*a), 1234u);
    a->Ltc(5);
    EXPECT_EQ(static_cast<FRAME_INFO>(*a).dwLtc, 5u);
    MEDIACMD status;
    MediaCmdInit(&status);
    status.dwCmd = MMODE_PLAYING;
    // The block id is spoiled on purpose: the assignment must put the right one back into the
    // cached status.
    status.dwBlockId = 0;
    *a = status;
    EXPECT_EQ(a->Status()->dwCmd, uint32_t(MMODE_PLAYING));
    EXPECT_EQ(a->Status()->dwBlockId, MEDIACMD_BLOCKID);
    dsyncRelease(a);
    EXPECT_EQ(dsyncGet(64), b);  // still alive
    dsyncRelease(b);
    dsyncRelease(b);
    CDSyncChannel* fresh = dsyncGet(64);
    EXPECT_EQ(fresh->Frame(), 0u);
    dsyncRelease(fresh);
}

TEST(Timers, FramePeriodsAndExactSleeps) {
    // The values are microseconds despite the name: 33333 is a thirtieth of a second, and 33367 is
    // 1001/30 milliseconds. The call without Nano returns whole milliseconds.
    EXPECT_EQ(vsyncVBlankStandardNano(0x1380B21E), 33333u);
    EXPECT_EQ(vsyncVBlankStandardNano(0x1380B21A), 33333u);  // unchanged
    EXPECT_EQ(vsyncVBlankStandardNano(30), 33367u);
    EXPECT_EQ(vsyncVBlankStandardNano(0x2210903B), 16683u);
    EXPECT_EQ(vsyncVBlankStandard(0x11A04219), 40u);
    EXPECT_EQ(vsyncSetTimer(VSYNC_TIMER_HAL), 0u);  // no outside library here
    EXPECT_EQ(vsyncGetTimer(), 0u);
    const uint32_t before = vsyncGetCurMs();
    vsyncSleepExact(1300);
    // The unsigned difference stays right even if the millisecond counter wraps during the sleep.
    // Two milliseconds are allowed for rounding.
    EXPECT_GE(vsyncGetCurMs() - before, 1298u);  // as long as asked, also past 1200 ms
}

}  // namespace
