// Main flash programming on the simulated device: the register protocol of
// erase, program and verify, the progress registers, the files refused before
// the flash is touched, interrupted runs and their recovery, and the NOR
// behaviour of the simulated flash itself.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bitfilemaker.h"
#include "simdevice.h"
#include "simregs.h"
#include "vyxtestenv.h"
#include "zkr4bitfile.h"
#include "zkr4card.h"
#include "vyxsimdriver.h"

namespace {

// The controller's registers. A write to kCommand starts a flash command, while a read of it gives
// the status. kAddress and kWriteData supply the operands, and kReadData holds the word fetched by
// a read command.
const uint32_t kCommand = 58, kAddress = 59, kWriteData = 60, kReadData = 61;
// Progress is published in registers of the driver, which is why another card object or another
// process can follow a run.
const uint32_t kProgressMax = 10368, kProgressValue = 10369, kProgressState = 10370;
const uint32_t kAll = 0xFFFFFFFF;

// What differs between the device families: the size of the main region, in blocks of 0x40000
// bytes (four sectors of 0x10000), and whether a run begins with an extra command. 16 blocks make
// 4194304 bytes.
struct Generation {
    uint32_t deviceID;
    uint32_t blocks;
    bool preamble;
};
const Generation kFirst = {DEVICE_ID_FENWY22, 16, false};
const Generation kSecond = {DEVICE_ID_PELM3G, 32, false};
const Generation kThird = {DEVICE_ID_PELM4, 64, true};

// Keeps the written values of one register in order. Reads are dropped, but failed writes are
// kept, since the failed flag is not looked at.
std::vector<uint32_t> Filter(const std::vector<vyxsim::RegisterAccess>& accesses, uint32_t reg) {
    std::vector<uint32_t> values;
    for (const auto& a : accesses)
        if (a.write && a.reg == reg)
            values.push_back(a.value);
    return values;
}

// Reads and writes of registers 58 to 61 both count as touching the flash. For the progress
// registers a write alone counts, so polling the progress is not mistaken for a run.
bool TouchesFlash(const std::vector<vyxsim::RegisterAccess>& accesses) {
    for (const auto& a : accesses)
        if ((a.reg >= kCommand && a.reg <= kReadData) || (a.write && a.reg >= kProgressMax && a.reg <= kProgressState))
            return true;
    return false;
}

// A path that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program the card must send for an image of that length: commands to
// register 58, addresses to 59 and data to 60, in order.
struct Protocol {
    std::vector<uint32_t> commands, addresses, data;
};

// Builds the expected traffic independently of the card's code. The three lists are separate, so
// they fix the order within each register but not between registers; the erase test checks the
// interleaving.
Protocol Expected(const Generation& g, const std::vector<uint8_t>& file) {
    Protocol p;
    uint32_t length = uint32_t(file.size());
    // Both counts go one past the number of whole units, so a file that ends exactly on a boundary
    // gets an extra one of padding. 1000 bytes give 4 pages and 251 words; 1024 bytes give 5 pages
    // and 257 words.
    uint32_t pages = (length + 256) / 256, words = (length + 4) / 4;
    std::vector<uint8_t> image(file);
    // The last page and word reach beyond the file. The 0xFF padding keeps those lookups inside
    // the vector and gives the value that erased flash has.
    image.resize(length + 512, 0xFF);
    // memcpy takes the bytes in the host's order and avoids a misaligned access.
    auto word = [&](uint32_t n) { uint32_t w; std::memcpy(&w, &image[n * 4], 4); return w; };
    if (g.preamble) {
        p.addresses.push_back(0);
        p.commands.push_back(0x17);
    }
    // 0x06 enables one write and 0x01 writes the status register. Status 0x00 lifts the
    // protection; without it the erase and program commands would be ignored.
    p.commands.insert(p.commands.end(), {0x06, 0x01});
    p.data.push_back(0x00);
    // One command erases one sector, and each needs its own 0x06 because the write enable is used
    // up by the command after it. 16 blocks take 64 such pairs.
    for (uint32_t s = 0; s < g.blocks * 4; s++) {
        p.addresses.push_back(s * 0x10000);
        p.commands.insert(p.commands.end(), {0x06, 0xD8});
    }
    for (uint32_t page = 0; page < pages; page++) {
        // The 64 words of a page are handed over first; the address and command 0x02 then commit
        // them together.
        for (uint32_t w = 0; w < 64; w++)
            p.data.push_back(word(page * 64 + w));
        p.addresses.push_back(page * 256);
        p.commands.insert(p.commands.end(), {0x06, 0x02});
    }
    // Status 0x1C protects the flash again before it is read back.
    p.commands.insert(p.commands.end(), {0x06, 0x01});
    p.data.push_back(0x1C);
    // Reading back needs no write enable: each word takes its byte address and command 0x0B.
    for (uint32_t w = 0; w < words; w++) {
        p.addresses.push_back(w * 4);
        p.commands.push_back(0x0B);
    }
    p.commands.insert(p.commands.end(), {0x06, 0x01});
    // The run ends with status 0x9C, the value the tests later find in the status register.
    p.data.push_back(0x9C);
    return p;
}

// Holds one card and the ID of the model it opened. The simulated driver's failure injection and
// access recording are global, so they are reset after each test and cannot leak into the next.
class Flash : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        vyxsim::RecordRegisterAccesses(false);
        card.Close();
    }

    void Open(uint32_t deviceID) {
        // The ID is remembered because the bit file's design and the path of the simulated flash
        // file are both derived from it.
        mDeviceID = deviceID;
        ASSERT_TRUE(simtest::OpenModel(card, deviceID));
    }

    // A bit file of exactly `length` bytes for the open device.
    std::vector<uint8_t> Bitfile(uint32_t length, uint32_t seed = 1) {
        simtest::BitfileFields f;
        f.design = simtest::DesignFieldFor(mDeviceID);
        // The header counts towards the wanted length, so its size is taken off the data. The
        // length must exceed the header size, or the unsigned subtraction wraps.
        f.dataLength = length - uint32_t(simtest::BitfileHeaderSize(f));
        f.seed = seed;
        return simtest::MakeBitfile(f);
    }

    // Reads the file behind the simulated flash directly, so the check does not depend on the
    // register path under test.
    std::vector<uint8_t> FlashContents() {
        return ReadFile(vyxsim::FlashFilePath(simtest::SerialOf(mDeviceID)));
    }

    // Changes flash bytes behind the controller's back.
    void PatchFlash(uint32_t offset, uint8_t value) {
        // Opened without truncation, so pwrite replaces one byte in place. This route ignores the
        // NOR rules and can also turn a 0 bit back into 1.
        int fd = open(vyxsim::FlashFilePath(simtest::SerialOf(mDeviceID)).c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, &value, 1, offset), 1);
        close(fd);
    }

    // The low byte is the flash's own status; bit 0x100 of the same register is a busy flag
    // outside that byte.
    uint32_t FlashStatus() { return simtest::RegisterValue(card, kCommand) & 0xFF; }

    SSC_GET_FIRMWARE_PROGRESS_STRUCT Progress() {
        SSC_GET_FIRMWARE_PROGRESS_STRUCT p = {0, 0, 0};
        EXPECT_TRUE(card.GetProgramStatus(&p));
        return p;
    }

    CZKR4Card card;
    uint32_t mDeviceID = 0;
};

// The page and word counts are written out by hand, as a check on the formulas in Expected.
struct ProgramCase {
    Generation generation;
    uint32_t length;
    uint32_t pages;
    uint32_t words;
};

TEST_F(Flash, ProgramsEveryGenerationWithTheFullProtocol) {
    const ProgramCase cases[] = {
        {kSecond, 1000, 4, 251},   // the last 24 bytes of page 3 are 0xFF
        {kFirst, 1024, 5, 257},    // a whole last page of 0xFF
        {kThird, 4099, 17, 1025},  // with the preamble
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.generation.deviceID << std::dec << " length " << c.length);
        Open(c.generation.deviceID);
        std::vector<uint8_t> file = Bitfile(c.length);
        ASSERT_EQ(file.size(), c.length);
        std::string path = simtest::WriteTempFile(file);

        // Recording starts after the device is opened and the file is written, so the record holds
        // the programming run alone.
        simtest::StartRecord();
        ASSERT_TRUE(card.ProgramMainFlash(path.c_str())) << card.GetFlashError();
        EXPECT_EQ(card.GetFlashError(), "");
        auto record = vyxsim::RecordedRegisterAccesses();
        EXPECT_FALSE(std::any_of(record.begin(), record.end(), [](const vyxsim::RegisterAccess& a) { return a.failed; }));

        Protocol expected = Expected(c.generation, file);
        // Counted by phase: 2 to unprotect, perhaps 1 for the preamble, 2 for each of 4 sectors
        // per block, 2 per page, 2 to protect, 1 per word and 2 to finish. The first case gives 2
        // + 256 + 8 + 2 + 251 + 2 = 521.
        EXPECT_EQ(expected.commands.size(), 2 + (c.generation.preamble ? 1 : 0) + 8 * c.generation.blocks +
                                                2 * c.pages + 2 + c.words + 2);
        EXPECT_EQ(Filter(record, kCommand), expected.commands);
        EXPECT_EQ(Filter(record, kAddress), expected.addresses);
        EXPECT_EQ(Filter(record, kWriteData), expected.data);

        // Progress: the maximum once, the states in order, the value rising to it.
        uint32_t span = c.generation.blocks * 0x40000;
        // Progress is measured in bytes over three phases: erased, programmed and read back. For
        // 1000 bytes in 32 blocks that is 8388608 + 1024 + 1004 = 8390636.
        uint32_t maximum = span + 256 * c.pages + 4 * c.words;
        EXPECT_EQ(Filter(record, kProgressMax), std::vector<uint32_t>{maximum});
        EXPECT_EQ(Filter(record, kProgressState), (std::vector<uint32_t>{0, 3, 4, 5}));
        std::vector<uint32_t> values = Filter(record, kProgressValue);
        // One initial 0, one step per block, per page and per word, and one closing write. Because
        // of that first 0, the value after the erase phase stands at index blocks, not blocks - 1.
        ASSERT_EQ(values.size(), 1 + c.generation.blocks + c.pages + c.words + 1);
        EXPECT_EQ(values.front(), 0u);
        EXPECT_EQ(values[c.generation.blocks], span);
        EXPECT_EQ(values[c.generation.blocks + c.pages], span + 256 * c.pages);
        // is_sorted accepts equal neighbours, which is needed because the closing write repeats
        // the maximum.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_EQ(values.back(), maximum);
        SSC_GET_FIRMWARE_PROGRESS_STRUCT p = Progress();
        EXPECT_EQ(p.progressMax, maximum);
        EXPECT_EQ(p.progressValue, maximum);
        EXPECT_EQ(p.programState, 5u);

        // The flash file holds the bit file, erased 0xFF behind it, and the
        // flash is left write-protected.
        std::vector<uint8_t> flash = FlashContents();
        ASSERT_EQ(flash.size(), span);
        EXPECT_TRUE(std::equal(file.begin(), file.end(), flash.begin()));
        EXPECT_TRUE(std::all_of(flash.begin() + c.length, flash.end(), [](uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(FlashStatus(), 0x9Cu);
        EXPECT_TRUE(card.VerifyMainFlash(path.c_str())) << card.GetFlashError();

        // The design in the flash is the one the driver reads back.
        BITFILE_INFO_STRUCT info;
        ASSERT_TRUE(card.ParseFlashHeader(info));
        // strnlen bounds the copy, since a name that fills the array need not have a terminating
        // zero.
        std::string design(info.designName, strnlen(info.designName, sizeof info.designName));
        // rfind with position 0 tests for a prefix: the design field may carry more text after the
        // primary name.
        EXPECT_EQ(design.rfind(ZKR4GetPrimaryHardwareDesignName(ZKR4DeviceID(c.generation.deviceID)), 0), 0u)
            << design;
    }
}

TEST_F(Flash, ReprogrammingReplacesTheWholeImage) {
    Open(kFirst.deviceID);
    std::string first = simtest::WriteTempFile(Bitfile(20000, 1), "a.bit");
    // The second file is shorter on purpose. Programming can only clear bits, so the stretch from
    // 3000 to 20000 is 0xFF again only if the erase covered the first image too.
    std::vector<uint8_t> second = Bitfile(3000, 2);
    std::string secondPath = simtest::WriteTempFile(second, "b.bit");
    ASSERT_TRUE(card.ProgramMainFlash(first.c_str())) << card.GetFlashError();
    ASSERT_TRUE(card.ProgramMainFlash(secondPath.c_str())) << card.GetFlashError();
    std::vector<uint8_t> flash = FlashContents();
    EXPECT_TRUE(std::equal(second.begin(), second.end(), flash.begin()));
    EXPECT_TRUE(std::all_of(flash.begin() + 3000, flash.begin() + 20000, [](uint8_t b) { return b == 0xFF; }));
    EXPECT_FALSE(card.VerifyMainFlash(first.c_str()));
}

// Reads and progress steps are listed separately because they differ when verification stops
// early.
struct VerifyCase {
    std::vector<uint32_t> badWords;
    bool result;
    uint32_t reads;       // words read before the verification ended
    uint32_t increments;  // progress advances
    const char* error;
};

TEST_F(Flash, VerifyCountsMismatchesAndStopsAtTheSecond) {
    Open(kSecond.deviceID);
    std::vector<uint8_t> file = Bitfile(1000);
    std::string path = simtest::WriteTempFile(file);
    const uint32_t words = 251;
    // One bad word does not end the verification; the second one does. With words 10 and 20 bad,
    // words 0 to 20 are read, which makes 21 reads, but word 20 stops the loop before its progress
    // step, leaving 20. Word 250 lies at byte 1000, just past the file, so the padding is verified
    // as well.
    const VerifyCase cases[] = {
        {{}, true, words, words, ""},
        {{10}, false, words, words, "the word at 0x00000028 reads"},
        {{10, 20}, false, 21, 20, "(and more words differ)"},
        {{250}, false, words, words, "the word at 0x000003E8 reads 0xFFFFFFFE, expected 0xFFFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.badWords.size() << " bad words");
        // Programming anew for each row undoes the damage patched in by the row before.
        ASSERT_TRUE(card.ProgramMainFlash(path.c_str())) << card.GetFlashError();
        std::vector<uint8_t> flash = FlashContents();
        // Flips the lowest bit of the word's first byte, so the word is sure to differ from the
        // file whatever it held.
        for (uint32_t w : c.badWords)
            PatchFlash(w * 4, uint8_t(flash[w * 4] ^ 1));
        simtest::StartRecord();
        EXPECT_EQ(card.VerifyMainFlash(path.c_str()), c.result);
        auto record = vyxsim::RecordedRegisterAccesses();
        // A verification on its own publishes state 4 and none of the other states of a full run.
        EXPECT_EQ(Filter(record, kProgressState), std::vector<uint32_t>{4});
        EXPECT_EQ(Filter(record, kAddress).size(), c.reads);
        EXPECT_EQ(Filter(record, kProgressValue).size(), c.increments);
        EXPECT_NE(card.GetFlashError().find(c.error), std::string::npos) << card.GetFlashError();
    }
}

TEST_F(Flash, FailedWriteMidRunFailsCleanlyAndRecovers) {
    // One data word of page 1 fails to reach the flash: the run stops there,
    // still protects the flash and ends the progress.
    Open(kFirst.deviceID);
    std::string path = simtest::WriteTempFile(Bitfile(2000));
    // The first run succeeds and serves to find the position of the call to fail. This works
    // because the second run makes the same accesses in the same order.
    simtest::StartRecord();
    ASSERT_TRUE(card.ProgramMainFlash(path.c_str()));
    auto record = vyxsim::RecordedRegisterAccesses();
    uint32_t n = 0;
    // The first data write is the status value and the next 64 fill page 0, so the 71st is the
    // sixth word of page 1. The driver counts calls of every register from 1, hence i + 1.
    for (size_t i = 0, dataWrites = 0; i < record.size(); i++)
        if (record[i].write && record[i].reg == kWriteData && ++dataWrites == 1 + 70)  // page 1, word 6
            n = uint32_t(i + 1);
    ASSERT_NE(n, 0u);
    vyxsim::FailNthRegisterCall(n);
    EXPECT_FALSE(card.ProgramMainFlash(path.c_str()));
    EXPECT_TRUE(card.MainFlashTouched()) << "a run that failed in the flash says it reached it";
    // The failed write is caught where it happens, before verification.
    EXPECT_NE(card.GetFlashError().find("page at 0x00000100"), std::string::npos) << card.GetFlashError();
    SSC_GET_FIRMWARE_PROGRESS_STRUCT p = Progress();
    // A failed run also closes its progress with state 5 and the value at the maximum, so a
    // program polling it does not wait forever. State 5 therefore means ended, not succeeded.
    EXPECT_EQ(p.programState, 5u);
    EXPECT_EQ(p.progressValue, p.progressMax);
    // The protection is restored on the failure path as well.
    EXPECT_EQ(FlashStatus(), 0x9Cu);
    // The next run starts over and succeeds.
    EXPECT_TRUE(card.ProgramMainFlash(path.c_str())) << card.GetFlashError();
    EXPECT_TRUE(card.VerifyMainFlash(path.c_str()));
}

// A row overrides just the fields that make its file unsuitable; 0 and null keep the fitting
// defaults, so the refusal can be put down to that one difference.
struct RefusalCase {
    const char* name;
    uint32_t deviceID;
    uint32_t designFor;    // 0: the device's own design
    const char* part;      // null: the device's part
    int64_t extraDeclared; // 'e' length beyond the data
    uint32_t length;       // 0: a small file
    const char* path;      // null: the generated file
    const char* error;
};

TEST_F(Flash, RefusesUnsuitableFilesBeforeTouchingTheFlash) {
    // The first generation's region, 4194304 bytes. A file of exactly this size is refused as
    // well: with its page of padding it would need 16385 pages where the region has 16384.
    const uint32_t span1 = 16 * 0x40000;
    const RefusalCase cases[] = {
        {"missing", kFirst.deviceID, 0, nullptr, 0, 0, "/nonexistent/none.bit", "Cannot open bit file"},
        {"other model", kFirst.deviceID, DEVICE_ID_PELM4, nullptr, 0, 0, nullptr, "does not suit this device"},
        {"same generation, other model", kSecond.deviceID, DEVICE_ID_FENWY24, nullptr, 0, 0, nullptr,
         "design 'fenwy24_quad'"},
        {"other FPGA", kThird.deviceID, 0, "7k160tffg676", 0, 0, nullptr,
         "built for FPGA part '7k160tffg676'; this device carries '7k325tffg900'"},
        {"truncated", kFirst.deviceID, 0, nullptr, 100, 0, nullptr, "is truncated"},
        {"as large as the region", kFirst.deviceID, 0, nullptr, 0, span1, nullptr,
         "of 4194304 bytes does not fit the flash region of 4194304 bytes"},
        {"larger than the region", kFirst.deviceID, 0, nullptr, 0, span1 + 4096, nullptr, "does not fit"},
        {"model without serial flash", BOARD_ID_PELM3, DEVICE_ID_FENWY22, nullptr, 0, 0, nullptr,
         "does not suit this device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.deviceID);
        simtest::BitfileFields f;
        f.design = simtest::DesignFieldFor(c.designFor ? c.designFor : c.deviceID);
        if (c.part)
            f.part = c.part;
        uint32_t length = c.length ? c.length : 5000;
        f.dataLength = length - uint32_t(simtest::BitfileHeaderSize(f));
        // The declared length normally matches the data. A surplus of 100 makes the header promise
        // bytes that the file does not have, which is how truncation shows.
        f.declaredLength = f.dataLength + c.extraDeclared;
        std::string path = c.path ? c.path : simtest::WriteTempFile(simtest::MakeBitfile(f));
        // The contents are compared besides the register record and the card's own flag, so a
        // refusal is checked in three independent ways.
        std::vector<uint8_t> before = FlashContents();
        simtest::StartRecord();
        EXPECT_FALSE(card.ProgramMainFlash(path.c_str()));
        EXPECT_NE(card.GetFlashError().find(c.error), std::string::npos) << card.GetFlashError();
        EXPECT_FALSE(TouchesFlash(vyxsim::RecordedRegisterAccesses()));
        EXPECT_FALSE(card.MainFlashTouched());
        EXPECT_TRUE(FlashContents() == before);
    }
}

TEST_F(Flash, VerifyOnAModelWithoutSerialFlashFails) {
    Open(BOARD_ID_PELM3);
    std::string path = simtest::WriteTempFile(Bitfile(1000));
    simtest::StartRecord();
    EXPECT_FALSE(card.VerifyMainFlash(path.c_str()));
    // Verification reports the absent serial flash itself, whereas programming this model, in the
    // refusal cases, stops at the unsuitable file.
    EXPECT_NE(card.GetFlashError().find("no serial configuration flash"), std::string::npos) << card.GetFlashError();
    EXPECT_FALSE(TouchesFlash(vyxsim::RecordedRegisterAccesses()));
}

TEST_F(Flash, NothingIsProgrammedWithoutAnOpenDevice) {
    simtest::BitfileFields f;
    f.design = simtest::DesignFieldFor(DEVICE_ID_FENWY22);
    std::string path = simtest::WriteTempFile(simtest::MakeBitfile(f));
    // This card was not opened, so the run must be refused before the file or the flash matters.
    CZKR4Card closed;
    EXPECT_FALSE(closed.ProgramMainFlash(path.c_str()));
    EXPECT_EQ(closed.GetFlashError(), "No device is open");
    EXPECT_FALSE(closed.VerifyMainFlash(path.c_str()));
}

TEST_F(Flash, StuckBusyFailsWithinTheTimeOutAndRecovers) {
    struct Case {
        Generation generation;
        uint32_t endState;  // the third generation fails in its preamble, before any progress
    };
    const Case cases[] = {{kFirst, 5}, {kThird, 0xABCD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.generation.deviceID);
        Open(c.generation.deviceID);
        std::string path = simtest::WriteTempFile(Bitfile(1500));
        // Plants a marker in the state register. The third generation gets stuck in its preamble,
        // before progress begins, so the marker survives; the first generation reaches its
        // progress and ends it with 5.
        ASSERT_TRUE(card.WriteRegister(kProgressState, 0xABCD));
        std::vector<uint8_t> before = FlashContents();
        // A bound of 20 ms keeps the test short and reappears in the error text checked below.
        card.SetFlashBusyTimeout(20);
        vyxsim::SetFlashStuckBusy(true);
        EXPECT_FALSE(card.ProgramMainFlash(path.c_str()));
        EXPECT_NE(card.GetFlashError().find("Flash stayed busy for more than 20 ms"), std::string::npos)
            << card.GetFlashError();
        EXPECT_EQ(Progress().programState, c.endState);
        EXPECT_TRUE(FlashContents() == before);  // a stuck flash took no command
        // The wait itself also gives up with false while the flash is stuck, instead of looping.
        EXPECT_FALSE(card.WaitForFlashNOTBusy());

        // The recovery runs with the card's usual bound: a loaded machine's
        // slow status reads are no stuck flash.
        vyxsim::SetFlashStuckBusy(false);
        card.SetFlashBusyTimeout(kZKR4FlashOperationTimeoutMs);
        EXPECT_TRUE(card.WaitForFlashNOTBusy());
        EXPECT_TRUE(card.ProgramMainFlash(path.c_str())) << card.GetFlashError();
        EXPECT_EQ(Progress().programState, 5u);
    }
}

TEST_F(Flash, FailedStatusReadsCountAsBusy) {
    Open(kFirst.deviceID);
    card.SetFlashBusyTimeout(20);
    // Makes reads of the register fail and leaves writes working. If a failed read were taken as
    // status 0, the flash would look idle and the next command would go out too early.
    vyxsim::FailRegister(kCommand, true, false);
    EXPECT_FALSE(card.WaitForFlashNOTBusy());
    EXPECT_NE(card.GetFlashError().find("stayed busy"), std::string::npos);
    vyxsim::ClearRegisterFailures();
    card.SetFlashBusyTimeout(kZKR4FlashOperationTimeoutMs);
    EXPECT_TRUE(card.WaitForFlashNOTBusy());
}

TEST_F(Flash, EraseBlocksAndCheckErased) {
    Open(kFirst.deviceID);
    // 0x50000 bytes fill block 0 and the first sector of block 1, so an erase that goes too far
    // can be noticed.
    std::string path = simtest::WriteTempFile(Bitfile(0x50000));  // more than one block
    ASSERT_TRUE(card.ProgramMainFlash(path.c_str())) << card.GetFlashError();

    simtest::StartRecord();
    EXPECT_TRUE(card.EraseFlashBlock(1, 0x1234));
    // The exact interleaving is checked here: unprotect once, then address, write enable and erase
    // command for each of the four sectors. The address may go first because it is a controller
    // register, not a flash command.
    std::vector<std::pair<uint32_t, uint32_t>> writes, expected = {{kCommand, 6}, {kWriteData, 0}, {kCommand, 1}};
    for (uint32_t s = 0; s < 4; s++)
        expected.insert(expected.end(), {{kAddress, s * 0x10000}, {kCommand, 6}, {kCommand, 0xD8}});
    for (const auto& w : simtest::Writes())
        writes.push_back({w.reg, w.value});
    // One more write than the 15 flash writes: the progress step that closes the block. Its
    // register is checked below, its value is not.
    ASSERT_EQ(writes.size(), expected.size() + 1);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), writes.begin()));
    EXPECT_EQ(writes.back().first, kProgressValue);
    for (const auto& w : simtest::Writes())
        EXPECT_EQ(w.mask, kAll);

    std::vector<uint8_t> flash = FlashContents();
    EXPECT_TRUE(std::all_of(flash.begin(), flash.begin() + 0x40000, [](uint8_t b) { return b == 0xFF; }));
    // The file's data in the first sector of block 1 must survive the erase of block 0.
    EXPECT_FALSE(std::all_of(flash.begin() + 0x40000, flash.begin() + 0x50000, [](uint8_t b) { return b == 0xFF; }));

    simtest::StartRecord();
    EXPECT_TRUE(card.CheckFlashErased(4));
    // The argument counts sectors. Each has 0x10000 / 4 = 16384 words and each word takes one read
    // command, 65536 in all.
    EXPECT_EQ(Filter(vyxsim::RecordedRegisterAccesses(), kCommand).size(), 4u * 16384);
    simtest::StartRecord();
    EXPECT_FALSE(card.CheckFlashErased(5));
    // The fifth sector starts with file data, so its first word already fails and costs a single
    // command more.
    EXPECT_EQ(Filter(vyxsim::RecordedRegisterAccesses(), kCommand).size(), 4u * 16384 + 1);  // stops at once
    EXPECT_NE(card.GetFlashError().find("0x00040000"), std::string::npos) << card.GetFlashError();
}

TEST_F(Flash, ProgressIsReadableFromAnotherProcessAndKeepsPresetsOnFailedReads) {
    Open(kFirst.deviceID);
    std::string path = simtest::WriteTempFile(Bitfile(1000));
    ASSERT_TRUE(card.ProgramMainFlash(path.c_str()));
    // The same sum as for a full run: 16 blocks erased, 4 pages programmed and 251 words read
    // back, 4196332 bytes.
    const uint32_t maximum = 16u * 0x40000 + 4 * 256 + 4 * 251;
    uint16_t index = card.GetIndexNumber();
    // Another process sees the finished run and the flash that holds the file.
    int rc = vyxtest::RunInChild([&] {
        CZKR4Card other(index);
        SSC_GET_FIRMWARE_PROGRESS_STRUCT q = {0, 0, 0};
        if (!other.IsOpen() || !other.GetProgramStatus(&q))
            return 1;
        if (q.progressMax != maximum || q.progressValue != maximum || q.programState != 5)
            return 2;
        return other.VerifyMainFlash(path.c_str()) ? 0 : 3;
    });
    EXPECT_EQ(rc, 0);
    SSC_GET_FIRMWARE_PROGRESS_STRUCT p = {0, 0, 0};

    // With reads of the three registers failing, the call still returns true. The two counters
    // keep their zeros, while the state comes out as 5 although 0 was passed in, so a poller sees
    // an ended run.
    for (uint32_t reg : {kProgressMax, kProgressValue, kProgressState})
        vyxsim::FailRegister(reg, true, false);
    EXPECT_TRUE(card.GetProgramStatus(&p));
    EXPECT_EQ(p.progressMax, 0u);
    EXPECT_EQ(p.progressValue, 0u);
    EXPECT_EQ(p.programState, 5u);
    EXPECT_FALSE(card.GetProgramStatus(nullptr));
}

// The simulated flash behind the controller registers, driven directly.
struct Step {
    uint32_t reg;
    uint32_t value;
};

// Each row starts from the same prepared sector and ends with one word read back, so the steps can
// be judged by that word alone.
struct NorCase {
    const char* name;
    std::vector<Step> steps;  // after the sector at 0x10000 was erased and unprotected
    uint32_t word;            // the word at 0x10000 afterwards
};

TEST_F(Flash, SimulatedFlashBehavesLikeNor) {
    // A complete program sequence: write enable, data, address, command. The rows below leave out
    // or repeat parts of it.
    const std::vector<Step> program = {{kCommand, 6}, {kWriteData, 0xF0F0F0F0}, {kAddress, 0x10000}, {kCommand, 2}};
    // Takes the first list by value, so appending to it leaves the shared program sequence
    // unchanged.
    auto then = [&](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Programming ANDs the new word into the old one: 0xF0F0F0F0 & 0x0FFF00FF is 0x00F000F0. In
    // the last row the first word lands at 0x100FC, the final word of the page, and the second
    // wraps round to 0x10000, so 0x11111111 is what the read finds.
    const NorCase cases[] = {
        {"erased", {}, 0xFFFFFFFF},
        {"program", program, 0xF0F0F0F0},
        {"program only clears bits",
         then(program, {{kCommand, 6}, {kWriteData, 0x0FFF00FF}, {kAddress, 0x10000}, {kCommand, 2}}), 0x00F000F0},
        {"no write enable", {{kWriteData, 0x12345678}, {kAddress, 0x10000}, {kCommand, 2}}, 0xFFFFFFFF},
        {"write enable is used up",
         then(program, {{kWriteData, 0}, {kAddress, 0x10000}, {kCommand, 2}}), 0xF0F0F0F0},
        {"erase sets 0xFF", then(program, {{kAddress, 0x10000}, {kCommand, 6}, {kCommand, 0xD8}}), 0xFFFFFFFF},
        {"protected flash ignores program",
         {{kCommand, 6}, {kWriteData, 0x1C}, {kCommand, 1}, {kCommand, 6}, {kWriteData, 0}, {kAddress, 0x10000},
          {kCommand, 2}},
         0xFFFFFFFF},
        {"address wraps within the page",
         {{kCommand, 6}, {kWriteData, 0xAAAAAAAA}, {kWriteData, 0x11111111}, {kAddress, 0x100FC}, {kCommand, 2}},
         0x11111111},
    };
    Open(kFirst.deviceID);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unprotects the flash and erases the sector before each row, so neither data nor the
        // protection set by an earlier row carries over.
        for (Step s : std::vector<Step>{{kCommand, 6}, {kWriteData, 0}, {kCommand, 1},
                                        {kAddress, 0x10000}, {kCommand, 6}, {kCommand, 0xD8}}) {
            ASSERT_TRUE(card.WriteRegister(s.reg, s.value));
            // Waiting after each step is necessary because a busy flash ignores commands, and a
            // dropped step would falsify the row.
            ASSERT_TRUE(card.WaitForFlashNOTBusy());
        }
        for (Step s : c.steps) {
            ASSERT_TRUE(card.WriteRegister(s.reg, s.value));
            ASSERT_TRUE(card.WaitForFlashNOTBusy());
        }
        // A read takes the address, then command 0x0B, then a wait; the word is valid in kReadData
        // only after that.
        ASSERT_TRUE(card.WriteRegister(kAddress, 0x10000));
        ASSERT_TRUE(card.WriteRegister(kCommand, 0x0B));
        ASSERT_TRUE(card.WaitForFlashNOTBusy());
        EXPECT_EQ(simtest::RegisterValue(card, kReadData), c.word);
    }
}

TEST_F(Flash, BusyFlashReportsItselfAndTakesNoCommand) {
    Open(kFirst.deviceID);
    ASSERT_TRUE(card.WriteRegister(kCommand, 6));
    EXPECT_EQ(FlashStatus() & 0x02, 0x02u);  // write-enable latch
    // Status 0 lifts the protection first; otherwise the erase below would be ignored and the
    // flash would not stay busy.
    ASSERT_TRUE(card.WriteRegister(kWriteData, 0));
    ASSERT_TRUE(card.WriteRegister(kCommand, 1));
    ASSERT_TRUE(card.WaitForFlashNOTBusy());
    ASSERT_TRUE(card.WriteRegister(kAddress, 0));
    ASSERT_TRUE(card.WriteRegister(kCommand, 6));
    ASSERT_TRUE(card.WriteRegister(kCommand, 0xD8));
    // The erase keeps the flash busy for some status reads; a read command
    // in that time is ignored.
    ASSERT_TRUE(card.WriteRegister(kReadData, 0x5A5A5A5A));
    // The pattern just placed in the read-data register acts as a marker: a command that was
    // carried out would replace it with flash contents.
    ASSERT_TRUE(card.WriteRegister(kCommand, 0x0B));
    uint32_t status = simtest::RegisterValue(card, kCommand);
    // Both busy flags are expected together: bit 0 in the flash's own status byte and bit 0x100
    // above it.
    EXPECT_EQ(status & 0x101, 0x101u);
    EXPECT_EQ(simtest::RegisterValue(card, kReadData), 0x5A5A5A5Au);
    simtest::StartRecord();
    ASSERT_TRUE(card.WaitForFlashNOTBusy());
    auto polls = vyxsim::RecordedRegisterAccesses();
    // More than one poll shows that the wait really met a busy flash, and the last poll shows that
    // it returned once bit 0x100 had cleared.
    EXPECT_GT(polls.size(), 1u);
    EXPECT_EQ(polls.back().value & 0x100, 0u);
    // The same read command now works and fetches the erased word, so the earlier one was ignored
    // because of the erase and nothing else.
    ASSERT_TRUE(card.WriteRegister(kCommand, 0x0B));
    ASSERT_TRUE(card.WaitForFlashNOTBusy());
    EXPECT_EQ(simtest::RegisterValue(card, kReadData), 0xFFFFFFFFu);
}

// One claim of the flash at a time, among the programs of every process: a
// run holds it from before its first flash command to its end.
class FlashClaim : public Flash {
protected:
    void SetUp() override {
        Open(kFirst.deviceID);
        // 3000000 bytes still fit the region of 4194304 and keep a run going long enough for other
        // callers to try meanwhile. The small file is for the attempts and the runs after it.
        big = simtest::WriteTempFile(Bitfile(3000000, 7), "big.bit");
        small = simtest::WriteTempFile(Bitfile(4000, 9), "small.bit");
    }
    // Runs `during` while a programming run of the big file, on a thread of
    // its own card, is under way; the run must end with the flash holding it.
    void WhileARunIsUnderWay(const std::function<void()>& during) {
        // The run has a card object of its own, since the calling thread uses `card` for polling
        // at the same time.
        CZKR4Card runner(card.GetIndexNumber());
        ASSERT_TRUE(runner.IsOpen());
        // Clears the maximum of an earlier run; left in place, the polling loop below would end
        // before the new run has started.
        ASSERT_TRUE(card.WriteRegister(kProgressMax, 0));
        bool ok = false;
        // The flag is atomic because this thread polls it while the run goes on. `ok` can be a
        // plain bool: it is read after join, which orders the two threads.
        std::atomic<bool> ended{false};
        std::thread run([&] {
            ok = runner.ProgramMainFlash(big.c_str());
            ended = true;
        });
        // Under way once it has published its progress maximum.
        while (!ended && Progress().progressMax == 0) {
        }
        // If the run ended early there is nothing to overlap with, so `during` is left out and the
        // checks after the join judge the run.
        if (!ended)
            during();
        run.join();
        ASSERT_FALSE(ended && Progress().programState != 5) << runner.GetFlashError();
        EXPECT_TRUE(ok) << runner.GetFlashError();
        // Comparing the contents afterwards shows that the refused attempts made during the run
        // did not disturb it.
        const std::vector<uint8_t> file = ReadFile(big), flash = FlashContents();
        ASSERT_GE(flash.size(), file.size());
        EXPECT_TRUE(std::equal(file.begin(), file.end(), flash.begin())) << "the run's file is not whole";
    }
    // Opens a card at the index until it is the device wanted (a change of
    // the devices reaches the card's map of them when it next looks).
    static bool OpenedAt(uint16_t index, const std::function<bool(CZKR4Card&)>& wanted, CZKR4Card* into = nullptr) {
        // A caller that only wants to know whether the device has appeared passes no card, and a
        // local one is used instead.
        CZKR4Card own;
        CZKR4Card& c = into ? *into : own;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Opens and tests the card, closing it on a mismatch before trying again every 5 ms for up
        // to 60 seconds. On success the card stays open for the caller.
        while (!(c.Open(index) && wanted(c))) {
            c.Close();
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    std::string big, small;
};

TEST_F(FlashClaim, ASecondRunOfAnyCallerIsRefusedBeforeTouchingTheFlash) {
    const uint16_t index = card.GetIndexNumber();
    // The operation takes its card as a parameter, so the same row serves a card of this process
    // and one opened in the child.
    struct Case {
        const char* name;
        std::function<bool(CZKR4Card&)> run;
    };
    const Case cases[] = {
        {"program", [&](CZKR4Card& c) { return c.ProgramMainFlash(small.c_str()); }},
        {"verify", [&](CZKR4Card& c) { return c.VerifyMainFlash(big.c_str()); }},
        {"erase", [&](CZKR4Card& c) { return c.EraseFlashBlock(1, 0x40000); }},
    };
    // The same, from a program of another process.
    std::vector<std::unique_ptr<simtest::ChildAttempt>> children;
    // The attempts are prepared before the run's thread starts and set going by Run() during it.
    // They keep a reference to their row, which holds because `cases` is declared first and so
    // outlives them.
    for (const Case& k : cases)
        children.push_back(std::make_unique<simtest::ChildAttempt>([&k, index] {
            CZKR4Card sdk(index);
            if (!sdk.IsOpen())
                return 1;
            if (k.run(sdk))
                return 2;
            // 0 means refused for the right reason: busy, with the flash untouched. 1 stands for a
            // card that did not open, 2 for an attempt that went through, and 3 for a refusal with
            // the wrong flags.
            return sdk.MainFlashBusy() && !sdk.MainFlashTouched() ? 0 : 3;
        }));
    WhileARunIsUnderWay([&] {
        for (const Case& k : cases) {
            // Another card of this process, and a program of another process.
            CZKR4Card other(index);
            EXPECT_FALSE(k.run(other)) << k.name;
            EXPECT_TRUE(other.MainFlashBusy()) << k.name;
            EXPECT_FALSE(other.MainFlashTouched()) << k.name;
            // The holder named is this very process, since the run is on another thread of it. The
            // claim thus separates cards within a process as well as processes.
            EXPECT_NE(other.GetFlashError().find("Another program (process " + std::to_string(getpid()) +
                                                 ") is programming the flash of this device; wait until it has "
                                                 "finished, or end it, then try again"),
                      std::string::npos)
                << other.GetFlashError();
            // The pointer difference is the row's index, and it matches because the children were
            // added in the order of the rows.
            EXPECT_EQ(children[size_t(&k - cases)]->Run(), 0) << k.name;
            CZKR4FlashClaim claim;
            // Taking a bare claim, without running anything, meets the same refusal.
            EXPECT_FALSE(claim.Take(other)) << k.name;
            EXPECT_TRUE(claim.Busy()) << k.name;
        }
    });
    // Once the run has ended the flash is free again.
    EXPECT_TRUE(card.ProgramMainFlash(small.c_str())) << card.GetFlashError();
    EXPECT_FALSE(card.MainFlashBusy());
}

// A caller that holds the claim hands it in; its own run is not refused by it.
TEST_F(FlashClaim, AClaimHandedInServesItsRunsAndNoOtherClaim) {
    CZKR4FlashClaim claim;
    ASSERT_TRUE(claim.Take(card)) << claim.Reason();
    EXPECT_TRUE(claim.Covers(card));
    // This overload runs under the caller's claim. The form without one, used below, has to get
    // the flash for itself and so fails while `claim` is held.
    EXPECT_TRUE(card.ProgramMainFlash(small.c_str(), claim)) << card.GetFlashError();
    EXPECT_TRUE(card.VerifyMainFlash(small.c_str(), claim)) << card.GetFlashError();
    EXPECT_TRUE(card.EraseFlashBlock(1, 0x40000, claim)) << card.GetFlashError();
    const std::vector<uint8_t> erased = FlashContents();
    EXPECT_TRUE(std::all_of(erased.begin(), erased.begin() + 0x40000, [](uint8_t b) { return b == 0xFF; }));
    // A second claim, even of the same card, finds the flash held.
    for (const auto& run : std::vector<std::function<bool()>>{
             [&] { return card.ProgramMainFlash(small.c_str()); },
             [&] { return card.EraseFlashBlock(1, 0x40000); },
         }) {
        EXPECT_FALSE(run());
        EXPECT_TRUE(card.MainFlashBusy());
    }
    // The refused attempts must not have cost the holder its claim.
    EXPECT_TRUE(card.ProgramMainFlash(small.c_str(), claim)) << card.GetFlashError();
    CZKR4FlashClaim second;
    EXPECT_FALSE(second.Take(card));
    EXPECT_TRUE(second.Busy());
    claim.LetGo();
    // Covers() follows the state of the claim: after letting go it is false for the same open
    // card.
    EXPECT_FALSE(claim.Covers(card));
    EXPECT_TRUE(second.Take(card)) << second.Reason();
    second.LetGo();

    // A claim let go of after its card was closed is let go of all the same.
    {
        CZKR4Card other(card.GetIndexNumber());
        // The claim is destroyed at the end of this block, after its card was closed, so releasing
        // it must not depend on the card being open.
        auto early = std::make_unique<CZKR4FlashClaim>();
        ASSERT_TRUE(early->Take(other)) << early->Reason();
        other.Close();
    }
    CZKR4FlashClaim after;
    EXPECT_TRUE(after.Take(card)) << after.Reason();
    after.LetGo();

    // A claim that holds nothing, or another device's, is no claim for this one.
    CZKR4FlashClaim none;
    // A claim object that holds nothing gets the run refused; the card does not quietly take a
    // claim of its own instead.
    EXPECT_FALSE(card.ProgramMainFlash(small.c_str(), none));
    EXPECT_FALSE(card.MainFlashTouched());
    EXPECT_NE(card.GetFlashError().find("does not hold this device's flash"), std::string::npos)
        << card.GetFlashError();
    const std::vector<uint8_t> before = FlashContents();
    simtest::StartRecord();
    EXPECT_FALSE(card.EraseFlashBlock(1, 0x40000, none));
    EXPECT_NE(card.GetFlashError().find("does not hold this device's flash"), std::string::npos)
        << card.GetFlashError();
    EXPECT_FALSE(TouchesFlash(vyxsim::RecordedRegisterAccesses()));
    EXPECT_TRUE(FlashContents() == before);
    CZKR4Card closed;
    CZKR4FlashClaim refused;
    EXPECT_FALSE(refused.Take(closed));
    // Not busy, although the claim was refused: Busy() means that someone else holds the flash,
    // and here no device was open at all.
    EXPECT_FALSE(refused.Busy());
    EXPECT_EQ(refused.Reason(), "No device is open");
}

// A claim holds the device it was taken on, not another one plugged at its
// index after it (the device made again under its name is the driver's
// tests' case).
TEST_F(FlashClaim, AClaimHoldsOnlyTheDeviceItWasTakenOn) {
    const uint16_t index = card.GetIndexNumber();
    const std::string serial = simtest::SerialOf(kFirst.deviceID), other = "regs-elsewhere";
    const std::string process = "(process " + std::to_string(getpid()) + ")";
    uint64_t before = 0;  // the identity of the device claimed
    simtest::ModelDevice back;
    back.deviceID = kFirst.deviceID;
    struct Case {
        const char* name;
        // Whether the device now at the index should have the identity of the one claimed; the
        // wait below compares against this.
        bool sameName;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another device at the index", false,
         [&] {
             // Giving the installed entry another serial keeps its place in the list, so the same
             // index then leads to a device with a different identity.
             std::vector<vyxsim::InstalledDevice> all = vyxsim::InstalledDevices(false);
             for (vyxsim::InstalledDevice& d : all)
                 if (d.serial == serial)
                     d.serial = other;
             std::string error;
             ASSERT_TRUE(vyxsim::SaveInstalledDevices(all, &error)) << error;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NO_FATAL_FAILURE(Open(kFirst.deviceID));
        CZKR4FlashClaim old;
        ASSERT_TRUE(old.Take(card)) << old.Reason();
        // The identity has to be noted before the change, since it is what tells the old device
        // from the new one afterwards.
        before = card.DeviceIdentity();
        ASSERT_NO_FATAL_FAILURE(k.change());
        CZKR4Card now;
        // Waits for the change to become visible at the index; a card opened too early could still
        // be on the old device.
        ASSERT_TRUE(OpenedAt(index, [&](CZKR4Card& c) { return (c.DeviceIdentity() == before) == k.sameName; }, &now));
        // No run of the device now there is served by the old claim.
        EXPECT_FALSE(old.Covers(now));
        EXPECT_FALSE(now.ProgramMainFlash(small.c_str(), old));
        EXPECT_FALSE(now.MainFlashTouched());
        EXPECT_NE(now.GetFlashError().find("does not hold this device's flash"), std::string::npos)
            << now.GetFlashError();
        // One claim of it at a time, whichever card asks first; one refused
        // because another holds it names the holder.
        CZKR4FlashClaim stale, fresh;
        const bool staleHeld = stale.Take(card);
        const bool freshHeld = fresh.Take(now);
        EXPECT_TRUE(freshHeld) << fresh.Reason();
        EXPECT_FALSE(staleHeld && freshHeld);
        for (const CZKR4FlashClaim* refused : {&stale, &fresh}) {
            if (refused->Busy()) {
                EXPECT_NE(refused->Reason().find(process), std::string::npos) << refused->Reason();
            }
        }
        stale.LetGo();
        // Letting go of the old claim leaves the new one whole.
        old.LetGo();
        // `fresh` is still held here, so a refusal shows that letting go of `stale` and `old` did
        // not release someone else's claim.
        CZKR4FlashClaim third;
        EXPECT_FALSE(third.Take(now));
        EXPECT_TRUE(third.Busy());
        EXPECT_NE(third.Reason().find(process), std::string::npos) << third.Reason();
        fresh.LetGo();
        EXPECT_TRUE(third.Take(now)) << third.Reason();
        third.LetGo();
        now.Close();
        // Puts the original model back and removes what the renamed device left in the driver, so
        // that later tests find the usual devices.
        ASSERT_TRUE(simtest::SetInputs(back));
        vyxsim::DestroyDeviceObjects(other);
    }
}

// The claim lives with the holding process: it goes when the process is
// killed, and a program of another user that holds it keeps this one out.
TEST_F(FlashClaim, AnotherProcessOrUsersClaimHoldsUntilItEnds) {
    struct Case {
        const char* name;
        unsigned uid;
    };
    std::vector<Case> cases = {{"same user", 0}};
    // Starting a child as another user needs root, so without it that row is left out and the
    // other one still runs.
    if (geteuid() == 0)
        cases.push_back({"another user", 65534});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int child = simtest::HoldFlashInChild(card.GetIndexNumber(), k.uid);
        // The child's process ID is needed three times: as proof that it started, in the expected
        // error text and for the kill.
        ASSERT_GT(child, 0);
        const std::vector<uint8_t> before = FlashContents();
        simtest::StartRecord();
        for (const auto& run : std::vector<std::function<bool()>>{
                 [&] { return card.ProgramMainFlash(small.c_str()); },
                 [&] { return card.EraseFlashBlock(1, 0x40000); },
             }) {
            EXPECT_FALSE(run());
            EXPECT_TRUE(card.MainFlashBusy());
            EXPECT_NE(card.GetFlashError().find("(process " + std::to_string(child) + ")"), std::string::npos)
                << card.GetFlashError();
        }
        EXPECT_FALSE(TouchesFlash(vyxsim::RecordedRegisterAccesses()));
        EXPECT_TRUE(FlashContents() == before);
        // SIGKILL cannot be caught, so the child gets no chance to release anything; the claim has
        // to go with the process itself.
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child makes sure that it has really ended before the next run tries for the
        // flash.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(card.ProgramMainFlash(small.c_str())) << card.GetFlashError();
    }
    // The skip comes last, after the checks of the first row, and marks the result as incomplete
    // rather than as a full pass.
    if (geteuid() != 0)
        GTEST_SKIP() << "a claim of another user needs root to start a program as that user";
}

}  // namespace
