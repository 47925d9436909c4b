/*
 * Picks a place in flash from a file's name, then erases, programs and checks that place through a
 * handful of card registers. The working order is SetBitFile, EraseBlock, Program: SetBitFile
 * settles the chip, the region and the block counts that the other two rely on, and programming
 * can only clear bits, so the region must be erased first. Command joins the selected chip to an
 * opcode, and Wait turns a busy time-out into a throw. Erasing starts by clearing the flash's
 * protection, and Program restores it. The EDID methods use registers of their own and none of
 * this state.
 */
#include "zkr4brodaxflashprogram.h"

#include "vyxplatform.h"

#include "zkr4brodaxheader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

enum : uint32_t {
    kRegFlashProgram = 17,
    kRegFlashCommand = 58,
    kRegFlashAddress = 59,
    kRegFlashWriteData = 60,
    kRegFlashReadData = 61,
    kRegEdidI2C = 91,
    kRegEdidData = 92,
    kRegHDMIInputControl = 127,
};

enum : uint32_t {
    kWriteStatus = 0x01,
    kPageProgram = 0x02,
    kWriteEnable = 0x06,
    kFastRead = 0x0B,
    kChipErase = 0xC7,
    kSectorErase = 0xD8,
    kReadIdentification = 0x9F,
};

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kFlashAccessEnable = 0x8000000;
// Bits 8 and 30 are read back from the command register; bit 31 is written to it together with an
// opcode.
const uint32_t kBusy = 0x100;
const uint32_t kPageBuffer = 0x40000000;
const uint32_t kSecondChip = 0x80000000;
const uint32_t kChipSize = 0x1000000;
const uint32_t kBlockSize = 0x40000;
const uint32_t kSectorSize = 0x10000;
const uint32_t kPage = 256;
// The chip's last 64 KiB sector, beyond the second chip's region 0, whose 48 blocks end at
// 0xC00000.
const uint32_t kBootStringAddress = 0xFF0000;
const uint32_t kBootMagic = 0xA6EA137C;
const uint32_t kBootTail = 260;
// The largest region: the second chip's region 0.
const uint32_t kLargestRegion = 48 * kBlockSize;

// Only the first "compared" characters of a part name are checked, so a longer name that begins
// with one of these passes.
const struct {
    const char* name;
    size_t compared;
} kAcceptedParts[] = {
    {"4vfx100ff1152", 13}, {"5vlx50tff665", 12}, {"5vfx70tff665", 12},   {"5vlx30tff665", 12},
    {"2vp2fg256", 9},      {"2vp4fg256", 9},     {"6vlx240tff784", 13}, {"6vlx195tff784", 13},
};

bool Recognised(uint32_t id) { return id == 0x012018 || id == 0x202018 || id == 0xC22018; }

std::string FileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

CZKR4BrodaxFlashProgram::CZKR4BrodaxFlashProgram(uint16_t deviceIndex, bool displayError,
                                                 ZKR4DeviceType deviceType)
    : CZKR4Card(deviceIndex, displayError, deviceType, nullptr) {
    // Bit 27 (0x8000000 is 1 << 27) opens access to the flash for this object's lifetime; the
    // destructor clears it again.
    WriteRegister(kRegFlashProgram, 1, kFlashAccessEnable, 27);
    WriteRegister(kRegFlashCommand, kReadIdentification, kAll, 0);
    WaitForFlashNOTBusy();
    mEDIDTable = nullptr;
    mBitFileBuffer = nullptr;
    mFlashRegion = 0;
    mChipSelect = 0;
    SetDeviceProperties();
}

CZKR4BrodaxFlashProgram::~CZKR4BrodaxFlashProgram() {
    delete[] mBitFileBuffer;
    if (IsOpen())
        WriteRegister(kRegFlashProgram, 0, kFlashAccessEnable, 27);
}

bool CZKR4BrodaxFlashProgram::SetBoard(uint16_t) { return false; }

// The polling loop here runs on mBusyTimeoutMs, so the value is kept in this class as well as
// handed to the base.
void CZKR4BrodaxFlashProgram::SetFlashBusyTimeout(uint32_t milliseconds) {
    mBusyTimeoutMs = milliseconds;
    CZKR4Card::SetFlashBusyTimeout(milliseconds);
}

// The status is read before the clock is looked at, so even a time-out of 0 gives the flash one
// chance to be ready. The steady clock keeps changes of the system time out of the limit.
bool CZKR4BrodaxFlashProgram::WaitForFlashNOTBusy() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mBusyTimeoutMs);
    for (;;) {
        uint32_t status = kBusy;
        if (!ReadRegister(kRegFlashCommand, &status, kAll, 0))
            status = kBusy;  // a failed read counts as busy
        if ((status & kBusy) == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

void CZKR4BrodaxFlashProgram::Wait() {
    if (!WaitForFlashNOTBusy())
        throw "Flash Stayed Busy";
}

// The whole register is written, so the chip bit has to go along each time: write enable for the
// second chip is 0x80000006. Without it the command would go to the first chip.
void CZKR4BrodaxFlashProgram::Command(uint32_t command) {
    WriteRegister(kRegFlashCommand, mChipSelect | command, kAll, 0);
}

// The flash accepts a status write only after a write enable, and the value must be in the data
// register before the command that sends it.
void CZKR4BrodaxFlashProgram::WriteStatus(uint32_t status) {
    Command(kWriteEnable);
    Wait();
    WriteRegister(kRegFlashWriteData, status, kAll, 0);
    Command(kWriteStatus);
    Wait();
}

// Reads four bytes from the selected chip. The word starts at 0, so a read that delivers nothing
// does not pass for erased flash.
uint32_t CZKR4BrodaxFlashProgram::ReadWord(uint32_t address) {
    WriteRegister(kRegFlashAddress, address, kAll, 0);
    Command(kFastRead);
    Wait();
    uint32_t word = 0;
    ReadRegister(kRegFlashReadData, &word, kAll, 0);
    return word;
}

// Needs a loaded buffer. Copying the bytes avoids any alignment demand and gives the same byte
// order as the words Program sends. Past the file's end the result comes from the 0xFF padding.
uint32_t CZKR4BrodaxFlashProgram::BufferWord(uint32_t index) const {
    uint32_t word = 0;
    std::memcpy(&word, mBitFileBuffer + size_t(index) * 4, 4);
    return word;
}

// Returns 0, which Recognised rejects, when the board is closed or the flash stays busy. It does
// not use Wait, because the constructor comes through here and must not throw on a busy flash.
uint32_t CZKR4BrodaxFlashProgram::ReadDeviceID() {
    if (!IsOpen())
        return 0;
    Command(kReadIdentification);
    if (!WaitForFlashNOTBusy())
        return 0;
    uint32_t id = 0;
    ReadRegister(kRegFlashReadData, &id, kAll, 0);
    return id & 0xFFFFFF;
}

// Must run after the chip is chosen, since region 0's size depends on mChipSelect. An unknown chip
// gets a flash size and block counts of 0.
bool CZKR4BrodaxFlashProgram::SetDeviceProperties() {
    uint32_t status = 0;
    ReadRegister(kRegFlashCommand, &status, kAll, 0);
    mPageProgramSupported = (status & kPageBuffer) != 0;
    mFlashDeviceID = ReadDeviceID();
    if (!Recognised(mFlashDeviceID)) {
        mFlashSize = 0;
        mBlockSize = 0;
        for (uint32_t& count : mRegionBlockCount)
            count = 0;
        mRegionBase[2] = 0;
        mRegionBase[3] = 0;
        return false;
    }
    mFlashSize = kChipSize;
    mBlockSize = kBlockSize;
    // Indexed by region, not sorted by address: region 2 lies above region 3. Sixteen blocks of
    // 0x40000 make 0x400000 bytes for each.
    const uint32_t bases[4] = {0x000000, 0x400000, 0xC00000, 0x800000};
    for (int r = 0; r < 4; r++) {
        mRegionBase[r] = bases[r];
        mRegionBlockCount[r] = 16;
    }
    // 48 blocks reach up to 0xC00000, so on the second chip region 0 also covers the space of
    // regions 1 and 3 and stops where region 2 starts.
    if (mChipSelect & kSecondChip)
        mRegionBlockCount[0] = 48;
    return true;
}

// Only the file's own name counts, never the folders it lies in.
bool CZKR4BrodaxFlashProgram::DetermingFlashTypeAndBlockNumberFromFileName(const std::string& path) {
    const std::string name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    // The extension alone chooses the chip, and the comparison is case-sensitive. For example,
    // "a_fs_b.img" means region 2 of the second chip, while "a_lvds_b.bit" means region 3 of the
    // first.
    const bool raw = extension == ".bin" || extension == ".img";
    if (raw) {
        mFlashRegion = Contains(name, "_fs_") ? 2 : 0;
        mChipSelect = kSecondChip;
    } else {
        // "_fs_" wins when a name holds several of these marks. "lvds_" does not match inside
        // "lvds4k_", so those two cannot be confused.
        if (Contains(name, "_fs_"))
            mFlashRegion = 2;
        else if (Contains(name, "lvds_"))
            mFlashRegion = 3;
        else if (Contains(name, "lvds4k_"))
            mFlashRegion = 1;
        else
            mFlashRegion = 0;
        mChipSelect = 0;
    }
    WriteRegister(kRegFlashCommand, mChipSelect, kAll, 0);
    return raw;
}

// The local header starts empty, so after a failure the fields not reached are blank instead of
// left over from an earlier file.
bool CZKR4BrodaxFlashProgram::ParseHeader(const uint8_t* buffer, size_t size) {
    BrodaxBitfileHeader header;
    const bool ok = ParseBrodaxBitfileHeader(buffer, size, &header);
    mDesignName = header.designName;
    mPartName = header.partName;
    mDate = header.date;
    mTime = header.time;
    mStreamLength = header.streamLength;
    return ok;
}

// Reads one page, 64 words, from the selected chip and replaces the header fields that SetBitFile
// filled. A header whose tags or synchronisation word lie past that page does not parse.
bool CZKR4BrodaxFlashProgram::ReadHeader(int32_t region) {
    const uint32_t base = mRegionBase[RegionIndex(region)];
    uint8_t header[kPage];
    for (uint32_t w = 0; w < kPage / 4; w++) {
        uint32_t word = ReadWord(base + 4 * w);
        std::memcpy(header + 4 * w, &word, 4);
    }
    // Fields that run past the page read as erased flash.
    std::vector<uint8_t> padded(kPage + 4 * (3 + 65535) + 64, 0xFF);
    // The padding has room for four fields of the longest length, 65535 bytes, so the parser meets
    // 0xFF bytes, not the buffer's end.
    std::memcpy(padded.data(), header, sizeof header);
    return ParseHeader(padded.data(), padded.size());
}

// Does not return. With the buffer gone, Program and VerifyFlash treat the object as having no
// file, so a rejected file cannot be flashed.
void CZKR4BrodaxFlashProgram::Refuse(const char* message) {
    delete[] mBitFileBuffer;
    mBitFileBuffer = nullptr;
    mFileSize = 0;
    throw message;
}

// Bytes of flash the loaded file occupies, the unit of padding behind it included.
uint32_t CZKR4BrodaxFlashProgram::BytesWritten() const {
    const uint32_t size = uint32_t(mFileSize);
    // Must match the loop counts in Program. There is always padding behind the file: 1000 bytes
    // take 1024 in pages, but 256 bytes take 512. In words, 10 bytes take 12 and 8 bytes also take
    // 12.
    return mPageProgramSupported ? (size + kPage) / kPage * kPage : (size + 4) / 4 * 4;
}

void CZKR4BrodaxFlashProgram::SetBitFile(const std::string& path) {
    delete[] mBitFileBuffer;
    mBitFileBuffer = nullptr;
    mFileSize = 0;
    mBitFileName = path;
    // The chip and region change here, before the file is opened, so they stay changed even if
    // loading then fails.
    const bool raw = DetermingFlashTypeAndBlockNumberFromFileName(path);

    // Opened so that a FIFO in the file's place cannot block.
    const int fd = vyxplatform::OpenRegularFile(path, nullptr);
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    // Until fdopen succeeds the descriptor must be closed directly; afterwards fclose closes it
    // too.
    if (fd >= 0 && !file)
        close(fd);
    if (!file)
        throw "Bit file can't be opened";
    struct stat st {};
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        throw "Bit file can't be opened";
    }
    // Too large for the buffer (or, for an image, for any region): refused unread.
    const uint64_t limit = raw ? kLargestRegion - kPage : kBitFileBufferSize - kPage;
    if (uint64_t(st.st_size) > limit) {
        std::fclose(file);
        throw "Bit File Too Large";
    }
    mFileSize = int32_t(st.st_size);
    const size_t bufferSize = raw ? size_t(mFileSize) + kPage : kBitFileBufferSize;
    mBitFileBuffer = new uint8_t[bufferSize];
    // Programming 0xFF leaves erased flash as it is, so the padding behind the file changes
    // nothing.
    std::memset(mBitFileBuffer, 0xFF, bufferSize);
    const size_t got = std::fread(mBitFileBuffer, 1, size_t(mFileSize), file);
    std::fclose(file);
    if (got != size_t(mFileSize))
        Refuse("Bit file can't be opened");

    if (raw) {
        if (!SetDeviceProperties())
            Refuse("Device Not Recognized");
        // An image without the magic word gets a boot string whose length is the file size minus
        // 260, and a smaller file would make that unsigned difference wrap. Region 2 gets no boot
        // string, so it is exempt.
        if (mFlashRegion != 2 && BufferWord(0) != kBootMagic && uint32_t(mFileSize) < kBootTail)
            Refuse("Image Too Short For Boot String");
    } else {
        if (!ParseHeader(mBitFileBuffer, kBitFileBufferSize))
            Refuse("Can't Parse Header");
        bool accepted = false;
        for (const auto& part : kAcceptedParts)
            accepted = accepted || std::strncmp(mPartName.c_str(), part.name, part.compared) == 0;
        if (!accepted)
            Refuse("Incorrect Part Type");
        if (!SetDeviceProperties())
            Refuse("Device Not Recognized");
    }
    // Checked last because it needs the page support and block counts just set. In a region of
    // 0x400000 bytes the largest file accepted is 0x3FFFFF, as one more byte would add a unit of
    // padding beyond the end.
    if (BytesWritten() > mRegionBlockCount[mFlashRegion] * mBlockSize)
        Refuse("Bit File Too Large");
}

// Needs a card with the page buffer. The 64 words go to the same register one after another and
// are programmed together by a single command. The result is always true; a time-out throws.
bool CZKR4BrodaxFlashProgram::FastProgramFlash256(uint32_t address, const uint32_t* words) {
    Command(kWriteEnable);
    Wait();
    for (uint32_t w = 0; w < kPage / 4; w++)
        WriteRegister(kRegFlashWriteData, words[w], kAll, 0);
    WriteRegister(kRegFlashAddress, address, kAll, 0);
    Command(kPageProgram);
    Wait();
    return true;
}

bool CZKR4BrodaxFlashProgram::ProgramFlashValue(uint32_t address, uint32_t value) {
    Command(kWriteEnable);
    Wait();
    WriteRegister(kRegFlashWriteData, value, kAll, 0);
    WriteRegister(kRegFlashAddress, address, kAll, 0);
    Command(kPageProgram);
    Wait();
    return true;
}

// How much one command erases depends on the device, which EraseBlock allows for.
void CZKR4BrodaxFlashProgram::EraseSector(uint32_t address) {
    WriteRegister(kRegFlashAddress, address, kAll, 0);
    Command(kWriteEnable);
    Wait();
    Command(kSectorErase);
    Wait();
}

void CZKR4BrodaxFlashProgram::EraseBlock() { EraseBlock(mFlashRegion); }

void CZKR4BrodaxFlashProgram::EraseBlock(int32_t region) {
    if (!IsOpen())
        throw "Board Not Open";
    const int32_t r = RegionIndex(region);
    // Clears the protection bits that an earlier Program left set; they would keep the sectors
    // from being erased.
    WriteStatus(0x00);
    for (uint32_t j = 0; j < mRegionBlockCount[r]; j++) {
        const uint32_t address = mRegionBase[r] + j * mBlockSize;
        // On this device one sector erase is used for a whole 256 KiB block; the others need four,
        // at steps of 64 KiB. Sixteen blocks therefore take 16 or 64 erases.
        if (mFlashDeviceID == 0x202018) {
            EraseSector(address);
        } else {
            for (uint32_t s = 0; s < kBlockSize / kSectorSize; s++)
                EraseSector(address + s * kSectorSize);
        }
    }
    if (!CheckFlashErased(r))
        throw "Erase didn't work";
}

// The whole erased span of the region reads as erased.
bool CZKR4BrodaxFlashProgram::CheckFlashErased(uint32_t region) {
    const int32_t r = RegionIndex(int32_t(region));
    const uint32_t words = mRegionBlockCount[r] * (mBlockSize / 4);
    for (uint32_t w = 0; w < words; w++)
        if (ReadWord(mRegionBase[r] + 4 * w) != 0xFFFFFFFF)
            return false;
    return true;
}

// Any number but 0 means the second chip. The choice outlasts the call, so later reads, erases and
// programming go to that chip too.
void CZKR4BrodaxFlashProgram::EraseChip(uint32_t chip) {
    mChipSelect = chip == 0 ? 0 : kSecondChip;
    WriteRegister(kRegFlashCommand, mChipSelect, kAll, 0);
    WriteStatus(0x00);
    Command(kWriteEnable);
    Wait();
    Command(kChipErase);
    Wait();
}

// Does not erase the file's region itself. A time-out in any step throws and leaves the rest
// undone.
void CZKR4BrodaxFlashProgram::Program() {
    if (!mBitFileBuffer)
        throw "Bit File not Open";
    if (!IsOpen())
        throw "Board Can't be opened";
    const uint32_t base = mRegionBase[mFlashRegion];
    const uint32_t size = uint32_t(mFileSize);
    if (mPageProgramSupported) {
        for (uint32_t j = 0; j < (size + kPage) / kPage; j++) {
            uint32_t words[kPage / 4];
            std::memcpy(words, mBitFileBuffer + size_t(j) * kPage, kPage);
            FastProgramFlash256(base + j * kPage, words);
        }
    } else {
        for (uint32_t j = 0; j < (size + 4) / 4; j++)
            ProgramFlashValue(base + 4 * j, BufferWord(j));
    }
    // The boot string goes with an image in region 0 of the second chip. Its sector is outside
    // that region, so EraseBlock has not cleared it.
    if ((mChipSelect & kSecondChip) && mFlashRegion != 2) {
        EraseSector(kBootStringAddress);
        char record[32] = {};
        if (BufferWord(0) == kBootMagic)
            std::snprintf(record, sizeof record, "fboot 0 0 400000 %x", size);
        else
            std::snprintf(record, sizeof record, "fboot 0 4 400000 %x", size - kBootTail);
        std::printf("Programming boot string '%s'\n", record);
        std::fflush(stdout);
        for (uint32_t w = 0; w < 8; w++) {
            uint32_t word = 0;
            std::memcpy(&word, record + 4 * w, 4);
            ProgramFlashValue(kBootStringAddress + 4 * w, word);
        }
    }
    // 0x1C write-protects the flash and 0x9C also locks its status. The lock comes only after a
    // good verify, so a failed or interrupted run can be told from a complete one.
    WriteStatus(0x1C);
    if (!VerifyFlash(mFlashRegion))
        throw "Program Didn't Verify";
    WriteStatus(0x9C);
}

// Compares up to the first word boundary past the file's end, so a 10-byte file is checked as
// three words with 0xFF in the last two bytes. It gives up after two differences and does not look
// at the boot string.
bool CZKR4BrodaxFlashProgram::VerifyFlash(int32_t region) {
    if (!mBitFileBuffer)
        return false;
    const uint32_t base = mRegionBase[RegionIndex(region)];
    uint32_t errors = 0;
    for (uint32_t j = 0; j < (uint32_t(mFileSize) + 4) / 4 && errors < 2; j++) {
        const uint32_t read = ReadWord(base + 4 * j);
        const uint32_t expected = BufferWord(j);
        if (read != expected) {
            std::printf("Error %d E(%08X),R(%08X)\n", int(j), expected, read);
            errors++;
        }
    }
    std::fflush(stdout);
    return errors == 0;
}

void CZKR4BrodaxFlashProgram::SRecordOutput(const std::string& text) { std::cout << text << '\n'; }

bool CZKR4BrodaxFlashProgram::CreateSRecord() {
    SRecordOutput("S0030000FC");
    char digits[8];
    for (uint32_t offset = 0; offset < mFlashSize; offset += 32) {
        const uint32_t n = mFlashSize - offset < 32 ? mFlashSize - offset : 32;
        std::string line = "S3";
        // The count covers four address bytes, the data and the checksum: 32 + 5 = 37, written as
        // 25.
        std::snprintf(digits, sizeof digits, "%02x", n + 5);
        line += digits;
        uint32_t sum = n + 5;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const uint32_t byte = (offset >> shift) & 0xFF;
            std::snprintf(digits, sizeof digits, "%02x", byte);
            line += digits;
            sum += byte;
        }
        for (uint32_t at = 0; at < n; at += 4) {
            const uint32_t word = ReadWord(offset + at);
            for (uint32_t b = 0; b < 4 && at + b < n; b++) {
                const uint32_t byte = (word >> (8 * b)) & 0xFF;
                std::snprintf(digits, sizeof digits, "%02x", byte);
                line += digits;
                sum += byte;
            }
        }
        // The checksum is the complement of the sum's low byte. For 32 bytes of 0xFF at address 0
        // the sum is 37 + 8160 = 0x2005, giving fa.
        std::snprintf(digits, sizeof digits, "%02x", ~sum & 0xFF);
        line += digits;
        SRecordOutput(line);
    }
    SRecordOutput("S705FFF001000A");
    return true;
}

bool CZKR4BrodaxFlashProgram::CreateEDIDIntelRecord() {
    char digits[8];
    for (uint32_t line = 0; line < 16; line++) {
        const uint32_t address = line * 16;
        std::snprintf(digits, sizeof digits, "%04x", address);
        std::string text = std::string(":10") + digits + "00";
        uint32_t sum = 0x10 + (address >> 8) + (address & 0xFF);
        for (uint32_t a = address; a < address + 16; a++) {
            // Asks for one byte at offset a from the EEPROM at I2C address 0x50. The answer is
            // fetched after a pause, from bits 8 to 15, so the 256 bytes take over 25 seconds.
            WriteRegister(kRegEdidI2C, 0x02000000 | a << 8 | 0x50, kAll, 0);
            SleepMs(100);
            uint32_t data = 0;
            ReadRegister(kRegEdidData, &data, kAll, 0);
            const uint32_t byte = (data >> 8) & 0xFF;
            std::snprintf(digits, sizeof digits, "%02x", byte);
            text += digits;
            sum += byte;
        }
        // Makes all bytes of the record add up to 0 modulo 256. The outer mask turns 0x100 into 00
        // when the sum is already a multiple of 256.
        std::snprintf(digits, sizeof digits, "%02x", (0x100 - (sum & 0xFF)) & 0xFF);
        text += digits;
        std::cout << text << '\n';
    }
    std::cout << ":00000001FF" << std::endl;
    return true;
}

void CZKR4BrodaxFlashProgram::SetEDIDFile(const std::string& path) {
    // Opened so that a FIFO in the file's place cannot block.
    const int fd = vyxplatform::OpenRegularFile(path, nullptr);
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (fd >= 0 && !file)
        close(fd);
    if (!file)
        throw "EDID file can't be opened";
    // One byte more than the largest table, so that a longer file shows up as 257 bytes and is
    // refused. The table loaded before stays in place on failure.
    std::array<uint8_t, 257> bytes;
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (got != 128 && got != 256)
        throw "Incorrect EDID Size";
    mEDIDStorage.fill(0xFF);
    std::memcpy(mEDIDStorage.data(), bytes.data(), got);
    mEDIDTable = mEDIDStorage.data();
}

bool CZKR4BrodaxFlashProgram::ProgramEDIDHexFile() {
    if (!mEDIDTable)
        return false;
    // Bit 0 stays set while the EEPROM is written and is cleared afterwards; the mask of 1 leaves
    // the register's other bits alone.
    WriteRegister(kRegHDMIInputControl, 1, 1, 0);
    for (uint32_t a = 0; a < 256; a++) {
        // Value, offset and device address share one word: 0x3A at offset 5 becomes 0x013A0550.
        // The pause after each byte brings the table to about 51 seconds.
        WriteRegister(kRegEdidI2C, 0x01000000 | uint32_t(mEDIDTable[a]) << 16 | a << 8 | 0x50, kAll, 0);
        std::cout << '.' << std::flush;
        SleepMs(200);
    }
    WriteRegister(kRegHDMIInputControl, 0, 1, 0);
    std::cout << "EDID update complete" << std::endl;
    return true;
}
