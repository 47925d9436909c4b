// The older family's SPI flash programmer against the simulated device: the
// file name's choice of region and chip, bit files and raw images written,
// protected and verified, the boot string, erase by chip type, verification
// errors, the refusals (flash unchanged), and the S-record and EDID dumps
// checked with srecord's tools and edid-decode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "flashfiles.h"
#include "simregs.h"
#include "vyxtestenv.h"
#include "zkr4brodaxflashprogram.h"
#include "zkr4brodaxheader.h"

using servicestest::FileHash;
using servicestest::ReadFile;

namespace {

// Size of one flash chip, 16 MiB, and with it the layout of the simulated flash file: the first
// chip at 0, the second at kChip, and the 256-byte EDID table at 2 * kChip.
const uint32_t kChip = 0x1000000;
// Bit 31 of a value written here selects the second chip and the low byte carries the command, so
// 0x80000002 is a program command for chip two. Read back, the register also yields the chip's
// status.
const uint32_t kCommand = 58;

// Sleeps are recorded, not slept; dump lines are collected.
class Programmer : public CZKR4BrodaxFlashProgram {
public:
    explicit Programmer(uint16_t index) : CZKR4BrodaxFlashProgram(index) {}
    // Returns at once, so an EDID run with 256 waits of 200 ms does not hold the test up for 51
    // seconds, while the tests can still check the number and length of the waits.
    int16_t SleepMs(int32_t ms) const override {
        sleeps.push_back(ms);
        return 0;
    }
    // Each call delivers one record without its line end. The newline added here makes the
    // collected text a complete S-record file that can be written to disk as it is.
    void SRecordOutput(const std::string& text) override { lines += text + "\n"; }
    // Mutable because SleepMs is const in the base class and still has to record.
    mutable std::vector<int32_t> sleeps;
    std::string lines;
};

// A bit-file header for a part; the sync word where the programmer looks
// for it (49 bytes past the 'e' tag for parts of the 5 and 6 series).
std::vector<uint8_t> MakeBitfile(const std::string& part, uint32_t length, uint32_t seed = 7) {
    // The fixed preamble is 13 bytes long. Offsets worked out elsewhere in these tests, such as
    // the position of the part name, count on that length.
    std::vector<uint8_t> b = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    const std::string fields[4] = {"brodax_design;UserID=0xFFFFFFFF", part, "2012/03/04", "05:06:07"};
    for (int i = 0; i < 4; i++) {
        b.push_back(uint8_t('a' + i));
        // The stored length includes the terminating zero and goes out high byte first. The design
        // name has 31 characters, so its field length is 32.
        uint16_t n = uint16_t(fields[i].size() + 1);
        b.push_back(uint8_t(n >> 8));
        b.push_back(uint8_t(n));
        b.insert(b.end(), fields[i].begin(), fields[i].end());
        b.push_back(0);
    }
    b.push_back('e');
    // Counts the bytes that follow the four length bytes; b ends with the 'e' tag here, hence the
    // extra 4. The requested length must exceed the header, or this unsigned subtraction wraps.
    uint32_t stream = length - uint32_t(b.size()) - 4;
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(stream >> s));
    // One tag byte, four length bytes and these 44 fill bytes put the eight sync bytes 49 bytes
    // past the tag. For other parts they start 5 bytes past it.
    if (part[0] == '5' || part[0] == '6')
        b.insert(b.end(), 44, 0xFF);
    const uint8_t sync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
    b.insert(b.end(), sync, sync + 8);
    // A fixed linear congruential sequence fills the rest, so equal arguments give an identical
    // file on every run and a flash comparison can be repeated.
    uint32_t x = seed;
    while (b.size() < length) {
        x = x * 1103515245u + 12345u;
        b.push_back(uint8_t(x >> 16));
    }
    b.resize(length);
    return b;
}

// Raw image with a repeating 256-byte pattern: byte i is i * 37 + 11 modulo 256, so byte 40 is
// 0xD3. The first four bytes are replaced by firstWord in host byte order, because the programmer
// chooses the boot string's form by that word.
std::vector<uint8_t> MakeRaw(uint32_t length, uint32_t firstWord) {
    std::vector<uint8_t> b(length);
    for (uint32_t i = 0; i < length; i++)
        b[i] = uint8_t(i * 37 + 11);
    // Copies no more than the buffer holds when the image is shorter than a word.
    std::memcpy(b.data(), &firstWord, length < 4 ? length : 4);
    return b;
}

// Creates the file below the test's temporary root, with its folders, and returns the full path.
// The name in relative matters: the programmer takes region and chip from it.
std::string Write(const std::vector<uint8_t>& bytes, const std::string& relative) {
    std::string path = vyxtest::TempRoot() + "/" + relative;
    std::string folder = path.substr(0, path.rfind('/'));
    std::string command = "mkdir -p '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the path is handed to a reader.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Runs a shell command and returns its standard output and error together. A non-zero status is
// appended as "<exit n>", which callers search for; n is the raw value of pclose, not the plain
// exit code.
std::string RunTool(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    int status = pclose(p);
    if (status != 0)
        out += "\n<exit " + std::to_string(status) + ">";
    return out;
}

// Every cut of a good header is refused without reading past its end; the
// sync word is looked for where the part's family has it.
TEST(BrodaxHeader, ParsesOnlyWhatTheBufferHolds) {
    // Two parts with the sync word 49 bytes past the tag and two with it directly behind the
    // length, so both positions are covered.
    for (const char* part : {"5vlx50tff665", "6vlx195tff784", "2vp2fg256", "4vfx100ff1152"}) {
        std::vector<uint8_t> file = MakeBitfile(part, 400);
        // Offset just behind the sync word, which is the shortest length a parser can accept.
        const size_t sync = std::string(file.begin(), file.end()).find("\xAA\x99\x55\x66") + 4;
        for (size_t n = 0; n < sync; n++) {
            // The copy holds exactly n bytes, so a read past the cut leaves the allocation and a
            // memory checker can see it.
            std::vector<uint8_t> cut(file.begin(), file.begin() + long(n));
            BrodaxBitfileHeader h;
            EXPECT_FALSE(ParseBrodaxBitfileHeader(cut.data(), cut.size(), &h)) << part << " " << n;
        }
        std::vector<uint8_t> whole(file.begin(), file.begin() + long(sync));
        BrodaxBitfileHeader h;
        ASSERT_TRUE(ParseBrodaxBitfileHeader(whole.data(), whole.size(), &h)) << part;
        EXPECT_EQ(h.partName, part);
        EXPECT_EQ(h.designName, "brodax_design;UserID=0xFFFFFFFF");
        // The sync word one byte off is not found.
        std::vector<uint8_t> shifted(whole);
        // Inserting before the eight sync bytes moves the word by one while it stays complete in
        // the buffer. A parser that scanned for it instead of checking the position would wrongly
        // accept this.
        shifted.insert(shifted.begin() + long(sync) - 8, 0x00);
        EXPECT_FALSE(ParseBrodaxBitfileHeader(shifted.data(), shifted.size(), &h)) << part;
    }
    // A part of another family with the sync word 49 bytes on: not a header.
    std::vector<uint8_t> v5 = MakeBitfile("5vlx50tff665", 400);
    const std::string wrongFamily = "2vlx50tff665";
    // The part name starts at 13 preamble bytes + 3 for the tag and length of the design field +
    // its 32 bytes + 3 for the tag and length of the part field = 51. Both names have 12
    // characters, so the length fields stay valid.
    std::copy(wrongFamily.begin(), wrongFamily.end(), v5.begin() + 13 + 3 + 32 + 3);
    BrodaxBitfileHeader h;
    EXPECT_FALSE(ParseBrodaxBitfileHeader(v5.data(), v5.size(), &h));
}

// Opens the simulated board with a known pair of chips for each test. The flash file is shared
// state: a test that programs a region needs it blank first, and several tests erase or restore
// what they changed.
class Brodax : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(simtest::OpenModel(card, BOARD_ID_PELM3));
        Chips(0x012018, 0xC22018, true);
    }
    // Injected register failures and access recording belong to the simulator, not to the card
    // object, so they are switched off here before the next test.
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        vyxsim::RecordRegisterAccesses(false);
        card.Close();
    }
    // Sets the IDs of both chips and whether they have a page buffer. Call it before constructing
    // a Programmer, which identifies the chip in its constructor.
    void Chips(uint32_t first, uint32_t second, bool pageBuffer) {
        ASSERT_TRUE(vyxsim::SetOlderFamilyFlash(simtest::SerialOf(BOARD_ID_PELM3), first, second, pageBuffer));
    }
    std::string FlashPath() { return vyxsim::FlashFilePath(simtest::SerialOf(BOARD_ID_PELM3)); }
    std::vector<uint8_t> Flash() { return ReadFile(FlashPath()); }
    // Writes the flash file directly, past the simulated device, so it can change bytes without an
    // erase or a command. Opening for both input and output keeps the rest of the file.
    void Patch(uint64_t offset, const std::vector<uint8_t>& bytes) {
        std::fstream f(FlashPath(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(std::streamoff(offset));
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void Patch(uint64_t offset, uint8_t value) { Patch(offset, std::vector<uint8_t>{value}); }
    // Commands the programmer wrote to register 58 since the record started.
    std::vector<uint32_t> Commands() {
        std::vector<uint32_t> c;
        for (const auto& a : vyxsim::RecordedRegisterWrites())
            if (a.reg == kCommand)
                c.push_back(a.value);
        return c;
    }
    static size_t Count(const std::vector<uint32_t>& values, uint32_t v) {
        return size_t(std::count(values.begin(), values.end(), v));
    }
    uint16_t Index() { return card.GetIndexNumber(); }

    CZKR4Card card;
};

// None of these files is created; the result comes from the path text alone. The "_fs_" mark wins
// over "lvds_", and only the last extension decides whether the file is raw.
TEST_F(Brodax, FileNameAloneChoosesRegionAndChip) {
    Programmer p(Index());
    struct Case {
        const char* path;
        bool raw;
        int32_t region;
        uint32_t chip;
    } cases[] = {
        {"/fw/design.bit", false, 0, 0},
        {"/fw/lvds4k_design.bit", false, 1, 0},
        {"/fw/a_fs_lvds_b.bit", false, 2, 0},
        {"/fw/lvds_design.bit", false, 3, 0},
        {"/fw/image.bin", true, 0, 0x80000000},
        {"/fw/image_fs_.img", true, 2, 0x80000000},
        // Folders and inner dots take no part.
        {"/fw/x.bin/design.bit", false, 0, 0},
        {"/fw/_fs_/lvds_/plain.bit", false, 0, 0},
        {"/fw/image.bin.bit", false, 0, 0},
        {"/fw/lvds_/image.bin", true, 0, 0x80000000},
    };
    for (const Case& k : cases) {
        // Restarted for each case, so the comparison below proves that one call makes exactly one
        // write to the command register, even when the selected chip is the first and the value is
        // 0.
        simtest::StartRecord();
        EXPECT_EQ(p.DetermingFlashTypeAndBlockNumberFromFileName(k.path), k.raw) << k.path;
        EXPECT_EQ(p.GetFlashRegion(), k.region) << k.path;
        EXPECT_EQ(p.GetChipSelect(), k.chip) << k.path;
        EXPECT_EQ(Commands(), std::vector<uint32_t>{k.chip}) << k.path;
    }
}

TEST_F(Brodax, ConstructionEnablesFlashAccessAndIdentifiesTheChip) {
    {
        Programmer p(Index());
        // The access bit is set for the lifetime of the object. The same bit is checked again
        // behind the inner scope, where the destructor must have cleared it.
        EXPECT_EQ(simtest::RegisterValue(card, 17) & 0x8000000u, 0x8000000u);
        EXPECT_EQ(p.GetFlashDeviceID(), 0x012018u);
        EXPECT_EQ(p.GetFlashSize(), 0x1000000u);
        EXPECT_TRUE(p.GetPageProgramSupported());
        EXPECT_EQ(p.GetRegionBlockCount(0), 16u);
        // Region numbers do not follow address order: 0 starts at 0, 1 at 0x400000, 3 at 0x800000
        // and 2 at 0xC00000.
        EXPECT_EQ(p.GetRegionBase(3), 0x800000u);
        EXPECT_FALSE(p.SetBoard(0));
    }
    EXPECT_EQ(simtest::RegisterValue(card, 17) & 0x8000000u, 0u);

    // An unrecognized ID leaves size and block counts at zero, yet region 1 still reports its
    // base.
    Chips(0x999999, 0x999999, false);
    Programmer unknown(Index());
    EXPECT_EQ(unknown.GetFlashSize(), 0u);
    EXPECT_EQ(unknown.GetRegionBlockCount(0), 0u);
    EXPECT_EQ(unknown.GetRegionBase(2), 0u);
    EXPECT_EQ(unknown.GetRegionBase(1), 0x400000u);
    EXPECT_TRUE(unknown.CreateSRecord());
    // With size zero the dump has only a header and an end record. The checksum is the complement
    // of the byte sum: 05 + FF + F0 + 01 + 00 = 1F5, and the complement of F5 is 0A.
    EXPECT_EQ(unknown.lines, "S0030000FC\nS705FFF001000A\n");
}

TEST_F(Brodax, BitFileIsErasedProgrammedProtectedAndVerified) {
    Programmer p(Index());
    const std::vector<uint8_t> file = MakeBitfile("5vlx50tff665", 5000);
    // The "lvds_" name selects region 3 at 0x800000, and the .bit extension the first chip.
    p.SetBitFile(Write(file, "fw/lvds_design.bit"));
    EXPECT_EQ(p.GetPartName(), "5vlx50tff665");
    EXPECT_EQ(p.GetDate(), "2012/03/04");
    EXPECT_EQ(p.GetTime(), "05:06:07");
    EXPECT_EQ(p.GetDesignName(), "brodax_design;UserID=0xFFFFFFFF");
    // The header takes 95 bytes: preamble, a tag and two length bytes for each of four fields, the
    // fields with their zeros, then 'e' and its length. That leaves 4905.
    EXPECT_EQ(p.GetStreamLength(), 5000u - 13 - 3 * 4 - 32 - 13 - 11 - 9 - 5);
    simtest::StartRecord();
    // Program does not erase, so this has to come first; on a region with old content verification
    // would fail.
    p.EraseBlock();
    std::vector<uint32_t> erase = Commands();
    EXPECT_EQ(Count(erase, 0xD8), 64u);  // 16 blocks of four 64 KiB sectors
    p.Program();
    std::vector<uint8_t> flash = Flash();
    EXPECT_TRUE(std::equal(file.begin(), file.end(), flash.begin() + 0x800000));
    EXPECT_EQ(flash[0x800000 + file.size()], 0xFF);
    // Protected and locked: the last status written is 0x9C; no boot string on the first chip.
    EXPECT_EQ(simtest::RegisterValue(card, kCommand) & 0xFC, 0x9Cu);
    // Parses the header from flash region 3, not from the loaded file, so it also proves that the
    // image is readable where it was written.
    EXPECT_TRUE(p.ReadHeader(3));
    EXPECT_EQ(p.GetPartName(), "5vlx50tff665");
}

TEST_F(Brodax, EraseCountsFollowTheChipAndCheckTheWholeSpan) {
    Chips(0x202018, 0x202018, true);
    Programmer p(Index());
    simtest::StartRecord();
    p.EraseBlock(2);
    // This chip erases 256 KiB at a time, so 16 commands cover the 4 MiB that take 64 on the chip
    // with 64 KiB sectors.
    EXPECT_EQ(Count(Commands(), 0xD8), 16u);
    EXPECT_TRUE(p.CheckFlashErased(2));
    // The last word of the region's 4 MiB counts, not only its first quarter.
    Patch(0xC00000 + 0x400000 - 1, 0x00);
    EXPECT_FALSE(p.CheckFlashErased(2));
}

TEST_F(Brodax, RawImageGetsTheBootStringOnTheSecondChip) {
    struct Case {
        uint32_t firstWord;
        const char* name;
        const char* boot;
    } cases[] = {
        {0x12345678, "fw/image.bin", "fboot 0 4 400000 2e4"},
        {0xA6EA137C, "fw/magic.img", "fboot 0 0 400000 3e8"},
        {0x12345678, "fw/image_fs_.bin", nullptr},
    };
    // The last number of the boot string is a hexadecimal length: 1000 - 260 = 740 = 2e4 for an
    // ordinary image, and the full 1000 = 3e8 when the image starts with the special word. A null
    // boot marks the "_fs_" image, which gets no string.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Programmer p(Index());
        const std::vector<uint8_t> image = MakeRaw(1000, k.firstWord);
        p.SetBitFile(Write(image, k.name));
        EXPECT_EQ(p.GetFlashDeviceID(), 0xC22018u);
        const uint32_t base = k.boot ? 0 : 0xC00000;
        // On the second chip region 0 has 48 blocks of 256 KiB, 12 MiB in all, and so ends exactly
        // where region 2 begins at 0xC00000.
        EXPECT_EQ(p.GetRegionBlockCount(p.GetFlashRegion()), k.boot ? 48u : 16u);
        const std::vector<uint8_t> before = Flash();
        testing::internal::CaptureStdout();
        p.Program();
        std::string out = testing::internal::GetCapturedStdout();
        std::vector<uint8_t> flash = Flash();
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin() + kChip + base));
        // The first chip is untouched.
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + kChip, flash.begin()));
        if (k.boot) {
            EXPECT_EQ(out, std::string("Programming boot string '") + k.boot + "'\n");
            // The string occupies 32 bytes at 0xFF0000 of the second chip, and the bytes behind
            // the text are zero.
            std::string boot(reinterpret_cast<const char*>(&flash[kChip + 0xFF0000]), 32);
            EXPECT_EQ(boot, std::string(k.boot) + std::string(32 - std::strlen(k.boot), '\0'));
        } else {
            EXPECT_EQ(out, "");
        }
        // Each run ends locked; erase the second chip for the next.
        p.EraseChip(1);
    }
}

TEST_F(Brodax, PagesOrWordsWithOneUnitOfPaddingBehindTheFile) {
    for (bool pageBuffer : {true, false}) {
        SCOPED_TRACE(pageBuffer);
        Chips(0x012018, 0xC22018, pageBuffer);
        Programmer p(Index());
        p.SetBitFile(Write(MakeRaw(512, 1), "fw/p.img"));
        simtest::StartRecord();
        testing::internal::CaptureStdout();
        p.Program();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Programming boot string 'fboot 0 4 400000 fc'\n");
        // 512 bytes take two 256-byte pages plus one of padding, so 3 programs, or 128 words plus
        // one, so 129. The boot string is written word by word in both modes.
        std::vector<uint32_t> commands = Commands();
        // Programs: the image, then the eight boot-string words.
        EXPECT_EQ(Count(commands, 0x80000002), (pageBuffer ? 3u : 129u) + 8u);
        std::vector<uint8_t> flash = Flash();
        // The padding is all ones, which leaves erased flash as it was.
        for (uint32_t i = 512; i < 768; i++)
            EXPECT_EQ(flash[kChip + i], 0xFF) << i;
        p.EraseChip(1);
    }
}

TEST_F(Brodax, VerificationReportsAtMostTwoErrors) {
    Programmer p(Index());
    p.SetBitFile(Write(MakeRaw(400, 1), "fw/v_fs_.bin"));
    p.Program();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(p.VerifyFlash(2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Clears the lowest byte of a little-endian word. Word 10 starts at byte 40, so 421DF8D3 is
    // read back as 421DF800. The original byte is non-zero in all three words, so each one is a
    // real mismatch.
    for (uint32_t word : {10u, 20u, 30u})
        Patch(kChip + 0xC00000 + 4 * word, 0x00);
    simtest::StartRecord();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(p.VerifyFlash(2));
    std::string out = testing::internal::GetCapturedStdout();
    std::vector<uint8_t> image = MakeRaw(400, 1);
    char expected[128];
    std::snprintf(expected, sizeof expected, "Error 10 E(%02X%02X%02X%02X),R(%02X%02X%02X00)\nError 20 E(%02X%02X%02X%02X),R(%02X%02X%02X00)\n",
                  image[43], image[42], image[41], image[40], image[43], image[42], image[41], image[83], image[82],
                  image[81], image[80], image[83], image[82], image[81]);
    EXPECT_EQ(out, expected);
    // One read command per word: words 0 to 20 are read, and the damaged word 30 is not reached.
    EXPECT_EQ(Count(Commands(), 0x8000000B), 21u);  // stopped after the second error

    // A region that was never erased cannot take the image: protected, not locked.
    Programmer q(Index());
    // The "lvds4k_" name leads to region 1 of the first chip, which this test has not erased. It
    // relies on old content being there.
    q.SetBitFile(Write(MakeBitfile("2vp4fg256", 600), "fw/lvds4k_old.bit"));
    testing::internal::CaptureStdout();
    try {
        q.Program();
        ADD_FAILURE() << "Program verified";
    } catch (const char* message) {
        EXPECT_STREQ(message, "Program Didn't Verify");
    }
    testing::internal::GetCapturedStdout();
    // The status differs from that of a verified run, 0x9C, only in bit 7, the lock.
    EXPECT_EQ(simtest::RegisterValue(card, kCommand) & 0xFC, 0x1Cu);
}

TEST_F(Brodax, RefusalsComeBeforeAnyFlashWrite) {
    // The file would fit the buffer with 255 bytes to spare, less than one 256-byte page, and must
    // still be refused.
    std::vector<uint8_t> tooLarge = MakeBitfile("5vlx50tff665", CZKR4BrodaxFlashProgram::kBitFileBufferSize - 255);
    struct Case {
        const char* what;
        std::string path;
        uint32_t chipID;
        const char* message;
    } cases[] = {
        {"missing", vyxtest::TempRoot() + "/none.bit", 0x012018, "Bit file can't be opened"},
        {"folder", vyxtest::TempRoot(), 0x012018, "Bit file can't be opened"},
        {"no header", Write(MakeRaw(600, 5), "r/noheader.bit"), 0x012018, "Can't Parse Header"},
        {"part", Write(MakeBitfile("7k325tffg900", 600), "r/k7.bit"), 0x012018, "Incorrect Part Type"},
        {"unknown chip", Write(MakeBitfile("6vlx240tff784", 600), "r/ok.bit"), 0x777777, "Device Not Recognized"},
        {"unknown chip raw", Write(MakeRaw(600, 1), "r/ok.bin"), 0x777777, "Device Not Recognized"},
        {"buffer", Write(tooLarge, "r/large.bit"), 0x012018, "Bit File Too Large"},
        {"region", Write(MakeBitfile("5vlx50tff665", 0x400000), "r/region.bit"), 0x012018, "Bit File Too Large"},
        {"raw region", Write(MakeRaw(0x400000, 1), "r/region_fs_.bin"), 0x012018, "Bit File Too Large"},
        {"short raw", Write(MakeRaw(200, 1), "r/short.bin"), 0x012018, "Image Too Short For Boot String"},
    };
    // The region cases fill 0x400000 bytes exactly and are refused as well, since the padding
    // behind the file needs room. The short raw image has 200 bytes, fewer than the 260 taken off
    // for the boot string.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Chips(k.chipID, k.chipID, true);
        Programmer p(Index());
        const uint64_t before = FileHash(FlashPath());
        // Started before SetBitFile, so the check below covers the loading attempt and the Program
        // call after it.
        simtest::StartRecord();
        try {
            p.SetBitFile(k.path);
            ADD_FAILURE() << "accepted";
        } catch (const char* message) {
            EXPECT_STREQ(message, k.message);
        }
        // Nothing stays loaded: Program refuses as well.
        try {
            p.Program();
            ADD_FAILURE() << "programmed";
        } catch (const char* message) {
            EXPECT_STREQ(message, "Bit File not Open");
        }
        // Registers 59 and 60 must stay unwritten, and the command register may see only the ID
        // read 0x9F and the bare chip select. Masking with 0xFF drops the chip bit, so both chips
        // pass the same test.
        for (const auto& a : vyxsim::RecordedRegisterWrites())
            EXPECT_TRUE(a.reg != 59 && a.reg != 60 && (a.reg != kCommand || (a.value & 0xFF) == 0x9F ||
                                                       (a.value & 0xFF) == 0))
                << a.reg << " " << std::hex << a.value;
        EXPECT_EQ(FileHash(FlashPath()), before);
    }
}

TEST_F(Brodax, BusyWaitsAreBounded) {
    Programmer p(Index());
    p.SetBitFile(Write(MakeRaw(600, 1), "fw/b_fs_.bin"));
    p.SetFlashBusyTimeout(20);
    // Switched on only after the file is loaded: a stuck chip returns 0 as its ID, as checked
    // below, and loading needs a recognized one.
    vyxsim::SetFlashStuckBusy(true);
    const uint64_t before = FileHash(FlashPath());
    try {
        p.Program();
        ADD_FAILURE() << "programmed";
    } catch (const char* message) {
        EXPECT_STREQ(message, "Flash Stayed Busy");
    }
    EXPECT_EQ(p.ReadDeviceID(), 0u);
    EXPECT_EQ(FileHash(FlashPath()), before);
}

TEST_F(Brodax, EdidTableIsWrittenOnlyWhenLoaded) {
    Programmer p(Index());
    const std::vector<uint8_t> all = Flash();
    // The table lies behind both chips. It is kept so that it can be put back at the end, since
    // the dump test decodes the device's own EDID.
    const std::vector<uint8_t> original(all.begin() + 2 * kChip, all.end());
    ASSERT_EQ(original.size(), 256u);
    const uint64_t before = FileHash(FlashPath());
    simtest::StartRecord();
    // Without a loaded table the call returns false before it touches a register.
    EXPECT_FALSE(p.ProgramEDIDHexFile());
    EXPECT_TRUE(vyxsim::RecordedRegisterWrites().empty());
    EXPECT_EQ(FileHash(FlashPath()), before);

    std::vector<uint8_t> table(128);
    for (uint32_t i = 0; i < 128; i++)
        table[i] = uint8_t(255 - i);
    // A 100-byte file is refused by an exception, while the 128-byte one below is accepted.
    EXPECT_THROW(p.SetEDIDFile(Write(std::vector<uint8_t>(100, 1), "e/short.edid")), const char*);
    p.SetEDIDFile(Write(table, "e/new.edid"));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(p.ProgramEDIDHexFile());
    // One dot and one 200 ms wait for each of the 256 bytes, also for the half that the 128-byte
    // file does not fill; that half becomes 0xFF.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(256, '.') + "EDID update complete\n");
    EXPECT_EQ(p.sleeps, std::vector<int32_t>(256, 200));
    std::vector<uint8_t> flash = Flash();
    EXPECT_TRUE(std::equal(table.begin(), table.end(), flash.begin() + 2 * kChip));
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + 2 * kChip + 128, flash.end()), std::vector<uint8_t>(128, 0xFF));
    EXPECT_EQ(simtest::RegisterValue(card, 127) & 1u, 0u);
    // The device's own EDID back for the dump test.
    Patch(2 * kChip, original);
}

// Dumps, read back by srecord's tools and edid-decode.
TEST_F(Brodax, SRecordDumpConvertsBackToTheChip) {
    // No file is loaded, so the first chip stays selected and the dump is compared with the start
    // of the flash file.
    Programmer p(Index());
    ASSERT_TRUE(p.CreateSRecord());
    const std::string folder = vyxtest::MakeTempFolder("srec");
    std::ofstream(folder + "/dump.s37") << p.lines;
    EXPECT_EQ(p.lines.substr(0, 11), "S0030000FC\n");
    std::istringstream lines(p.lines);
    std::string line;
    size_t count = 0;
    bool full = true;
    while (std::getline(lines, line)) {
        if (line.rfind("S3", 0) == 0) {
            count++;
            // A full data record has 78 characters: type 2, count 2, address 8, data 64, checksum
            // 2. The count 0x25 is 37 bytes: 4 of address, 32 of data and 1 checksum.
            full = full && line.size() == 2 + 2 + 8 + 64 + 2 && line.substr(2, 2) == "25";
        }
    }
    // 16 MiB in records of 32 bytes makes 524288 data records, so no blank stretch may be left
    // out.
    EXPECT_EQ(count, size_t(kChip / 32));
    EXPECT_TRUE(full);
    std::string info = RunTool("srec_info '" + folder + "/dump.s37'");
    EXPECT_EQ(info.find("<exit"), std::string::npos) << info;
    EXPECT_NE(info.find("Data:   000000 - FFFFFF"), std::string::npos) << info;
    std::string conv = RunTool("srec_cat '" + folder + "/dump.s37' -motorola -o '" + folder + "/out.bin' -binary");
    EXPECT_EQ(conv.find("<exit"), std::string::npos) << conv;
    std::vector<uint8_t> out = ReadFile(folder + "/out.bin");
    std::vector<uint8_t> flash = Flash();
    // Stops here on a wrong size, because the comparison below runs over the length of out.
    ASSERT_EQ(out.size(), size_t(kChip));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), flash.begin()));
}

TEST_F(Brodax, EdidDumpDecodes) {
    Programmer p(Index());
    testing::internal::CaptureStdout();
    // This dump goes to standard output, unlike the S-record dump, which passes through
    // SRecordOutput; hence the capture.
    ASSERT_TRUE(p.CreateEDIDIntelRecord());
    const std::string hex = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.sleeps, std::vector<int32_t>(256, 100));
    const std::string folder = vyxtest::MakeTempFolder("edid");
    std::ofstream(folder + "/edid.hex") << hex;
    // The end record is 11 characters plus the newline. Its checksum FF brings the byte sum 01 to
    // zero modulo 256.
    EXPECT_EQ(hex.substr(hex.size() - 12), ":00000001FF\n");
    // The first record carries 0x10 = 16 data bytes at address 0.
    EXPECT_EQ(hex.substr(0, 9), ":10000000");
    std::string info = RunTool("srec_info '" + folder + "/edid.hex' -intel");
    EXPECT_EQ(info.find("<exit"), std::string::npos) << info;
    std::string conv = RunTool("srec_cat '" + folder + "/edid.hex' -intel -o '" + folder + "/out.bin' -binary");
    EXPECT_EQ(conv.find("<exit"), std::string::npos) << conv;
    std::vector<uint8_t> out = ReadFile(folder + "/out.bin");
    std::vector<uint8_t> flash = Flash();
    ASSERT_EQ(out.size(), 256u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), flash.begin() + 2 * kChip));
    std::string decoded = RunTool("edid-decode '" + folder + "/out.bin'");
    EXPECT_EQ(decoded.find("<exit"), std::string::npos) << decoded;
    // Depends on the content of the table, not just its form: the simulated device's EDID must be
    // in place, so tests that overwrite it have to restore it.
    EXPECT_NE(decoded.find("1920x1080"), std::string::npos) << decoded;
}

}  // namespace
