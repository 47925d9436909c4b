// Writing an FPGA bit file into the card's serial configuration flash,
// through the flash controller registers, with progress in driver virtual
// registers that any process can read.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "zkr4bitfile.h"
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

namespace {

enum : uint32_t {
    kRegFlashCommand = 58,  // command on write; status on read
    kRegFlashAddress = 59,
    kRegFlashWriteData = 60,
    kRegFlashReadData = 61,
    kVRegProgressMax = 10368,
    kVRegProgressValue = 10369,
    kVRegProgressState = 10370,
};

enum : uint32_t {
    kCommandWriteStatus = 0x01,
    kCommandPageProgram = 0x02,
    kCommandWriteEnable = 0x06,
    kCommandRead = 0x0B,
    kCommandBankPreamble = 0x17,
    kCommandSectorErase = 0xD8,
};

const uint32_t kBusy = 0x100;
const uint32_t kStatusUnprotected = 0x00;
const uint32_t kStatusProtected = 0x1C;  // block protect bits 2-4
const uint32_t kStatusLocked = 0x9C;     // and the status-register lock
const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kSectorBytes = 0x10000;
const uint32_t kBlockBytes = 0x40000;
const uint32_t kPageBytes = 256;
const uint32_t kPageWords = kPageBytes / 4;
const uint32_t kTailBytes = 512;

struct FlashGeneration {
    uint32_t blocks;  // 256 KiB erase blocks
    bool preamble;    // command 0x17 at address 0 before erasing
};

bool GenerationOf(ZKR4DeviceID id, FlashGeneration* generation) {
    if (ZKR4DeviceHasSPIv2(id))
        *generation = {32, false};
    else if (ZKR4DeviceHasSPIv3(id))
        *generation = {64, true};
    else if (ZKR4DeviceHasSPIFlash(id))
        *generation = {16, false};
    else
        return false;
    return true;
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, value);
    return text;
}

// Where the configuration data begins: past the prefix, the four text fields
// and the 'e' key with its length word. 0 when the header does not fit.
size_t ConfigurationStart(const uint8_t* bytes, size_t size) {
    size_t pos = 13;
    for (int field = 0; field < 4; field++) {
        if (size < 3 || pos > size - 3)
            return 0;
        size_t length = (size_t(bytes[pos + 1]) << 8) | bytes[pos + 2];
        pos += 3 + length;
    }
    return pos + 5 <= size ? pos + 5 : 0;
}

// The part name of a design description, without its padding.
std::string PartNameOf(const BITFILE_INFO_STRUCT& info) {
    return std::string(info.partName, strnlen(info.partName, sizeof info.partName));
}

}  // namespace

// The whole file in memory order, followed by 0xFF bytes, so that the last
// page and word read past the end of the file carry 0xFF.
struct CZKR4Card::FlashImage {
    std::vector<uint8_t> bytes;
    uint32_t length = 0;
    uint32_t pages = 0;
    uint32_t words = 0;
    uint32_t span = 0;  // bytes of flash the device's generation erases
    FlashGeneration generation{0, false};

    uint32_t Word(uint32_t n) const {
        uint32_t word = 0;
        std::memcpy(&word, &bytes[size_t(n) * 4], 4);
        return word;  // byte 4n in bits 0-7 on this little-endian host
    }
};

const std::string& CZKR4Card::GetFlashError() const { return _flashError; }

void CZKR4Card::SetFlashBusyTimeout(uint32_t milliseconds) { _flashBusyTimeoutMs = milliseconds; }

bool CZKR4Card::FlashFailed(const std::string& text) {
    _flashError = text;
    DisplayZKR4Error(text.c_str());
    return false;
}

bool CZKR4Card::LoadFlashImage(const char* path, bool forThisDevice, FlashImage& image) {
    CZKR4Bitfile bitfile;
    if (!path || !bitfile.Open(path))
        return FlashFailed(std::string("Cannot open bit file '") + (path ? path : "") + "': " +
                           bitfile.GetLastError());
    uint32_t length = bitfile.GetFileStreamLength();
    if (length == 0 || length == 0xFFFFFFFF)
        return FlashFailed(std::string("Bit file '") + path + "' is empty or unreadable");

    if (!IsOpen())
        return FlashFailed("No device is open");
    ZKR4DeviceID id = GetDeviceID();
    if (forThisDevice) {
        if (!bitfile.CanFlashDevice(id))
            return FlashFailed("Bit file design '" + bitfile.GetDesignName() + "' (" +
                               ZKR4DeviceIDToString(bitfile.GetDeviceID()) + ") does not suit this device (" +
                               ZKR4DeviceIDToString(id) + ")");
        // The FPGA on the board does not change: the file must be built for
        // the part the running design (or the design in the flash) names.
        BITFILE_INFO_STRUCT info;
        std::memset(&info, 0, sizeof info);
        std::string part;
        if (DriverGetBitFileInformation(info, ZKR4_BITFILE_MAIN))
            part = PartNameOf(info);
        if (part.empty() && ParseFlashHeader(info))
            part = PartNameOf(info);
        if (!part.empty() && bitfile.GetPartName() != part)
            return FlashFailed("Bit file is built for FPGA part '" + bitfile.GetPartName() +
                               "'; this device carries '" + part + "'");
    }
    if (!GenerationOf(id, &image.generation))
        return FlashFailed("This device (" + ZKR4DeviceIDToString(id) + ") has no serial configuration flash");
    image.span = image.generation.blocks * kBlockBytes;

    image.length = length;
    image.pages = uint32_t((uint64_t(length) + kPageBytes) / kPageBytes);
    image.words = uint32_t((uint64_t(length) + 4) / 4);
    // Every page programmed (the one of 0xFF behind the file included) must
    // lie inside the region that is erased.
    if (uint64_t(image.pages) * kPageBytes > image.span)
        return FlashFailed("Bit file of " + std::to_string(length) + " bytes does not fit the flash region of " +
                           std::to_string(image.span) + " bytes");

    try {
        image.bytes.assign(size_t(length) + kTailBytes, 0xFF);
    } catch (const std::bad_alloc&) {
        return FlashFailed("No memory for a bit file of " + std::to_string(length) + " bytes");
    }
    int32_t copied = bitfile.GetFileByteStream(image.bytes.data(), length);
    if (copied < 0 || uint32_t(copied) != length)
        return FlashFailed("Bit file '" + std::string(path) + "' could not be read whole: " + bitfile.GetLastError());
    if (forThisDevice) {
        // A file cut short of the configuration data its header declares.
        size_t start = ConfigurationStart(image.bytes.data(), length);
        uint64_t declared = bitfile.GetProgramStreamLength();
        if (start == 0 || start + declared > length)
            return FlashFailed("Bit file '" + std::string(path) + "' is truncated: its header declares " +
                               std::to_string(declared) + " bytes of configuration data, the file holds " +
                               std::to_string(start ? length - start : 0));
    }
    return true;
}

bool CZKR4Card::WaitForFlashNOTBusy() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_flashBusyTimeoutMs);
    for (;;) {
        uint32_t status = 0;
        if (!ReadRegister(kRegFlashCommand, &status, kAll, 0))
            status = kBusy;  // a failed read counts as busy
        if ((status & kBusy) == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return FlashFailed("Flash stayed busy for more than " + std::to_string(_flashBusyTimeoutMs) + " ms");
    }
}

bool CZKR4Card::FlashCommand(uint32_t command) {
    if (!WriteRegister(kRegFlashCommand, command, kAll, 0))
        return FlashFailed("Flash command " + Hex(command) + " could not be written");
    return WaitForFlashNOTBusy();
}

bool CZKR4Card::WriteFlashStatus(uint32_t status) {
    if (!FlashCommand(kCommandWriteEnable))
        return false;
    if (!WriteRegister(kRegFlashWriteData, status, kAll, 0))
        return FlashFailed("Flash status " + Hex(status) + " could not be written");
    return FlashCommand(kCommandWriteStatus);
}

bool CZKR4Card::ReadFlashWord(uint32_t address, uint32_t* word) {
    bool ok = WriteRegister(kRegFlashAddress, address, kAll, 0);
    if (!ok)
        _flashError = "a register write failed";
    ok = ok && FlashCommand(kCommandRead);
    if (ok && !ReadRegister(kRegFlashReadData, word, kAll, 0)) {
        _flashError = "a register read failed";
        ok = false;
    }
    return ok || FlashFailed("Reading the flash at " + Hex(address) + " failed: " + _flashError);
}

bool CZKR4Card::EraseFlashBlock(uint32_t blockCount, uint32_t progressIncrement) {
    return WithFlash(nullptr, [&] { return RunEraseFlashBlock(blockCount, progressIncrement); });
}

bool CZKR4Card::EraseFlashBlock(uint32_t blockCount, uint32_t progressIncrement, const CZKR4FlashClaim& claim) {
    return WithFlash(&claim, [&] { return RunEraseFlashBlock(blockCount, progressIncrement); });
}

bool CZKR4Card::RunEraseFlashBlock(uint32_t blockCount, uint32_t progressIncrement) {
    if (!WriteFlashStatus(kStatusUnprotected))
        return false;
    uint32_t address = 0;
    for (uint32_t block = 0; block < blockCount; block++) {
        for (uint32_t sector = 0; sector < kBlockBytes / kSectorBytes; sector++) {
            if (!WriteRegister(kRegFlashAddress, address, kAll, 0))
                return FlashFailed("Flash address " + Hex(address) + " could not be written");
            if (!FlashCommand(kCommandWriteEnable) || !FlashCommand(kCommandSectorErase))
                return FlashFailed("Erasing the flash sector at " + Hex(address) + " failed: " + _flashError);
            address += kSectorBytes;
        }
        _flashProgress += progressIncrement;
        WriteRegister(kVRegProgressValue, _flashProgress, kAll, 0);
    }
    return true;
}

bool CZKR4Card::ProgramFlashPages(const FlashImage& image) {
    for (uint32_t page = 0; page < image.pages; page++) {
        uint32_t address = page * kPageBytes;
        if (!FlashCommand(kCommandWriteEnable))
            return FlashFailed("Programming the flash page at " + Hex(address) + " failed: " + _flashError);
        bool written = true;
        for (uint32_t w = 0; w < kPageWords; w++)
            written = WriteRegister(kRegFlashWriteData, image.Word(page * kPageWords + w), kAll, 0) && written;
        written = WriteRegister(kRegFlashAddress, address, kAll, 0) && written;
        if (!written)
            return FlashFailed("Programming the flash page at " + Hex(address) + " failed: a register write failed");
        if (!FlashCommand(kCommandPageProgram))
            return FlashFailed("Programming the flash page at " + Hex(address) + " failed: " + _flashError);
        _flashProgress += kPageBytes;
        WriteRegister(kVRegProgressValue, _flashProgress, kAll, 0);
    }
    return true;
}

bool CZKR4Card::CompareFlash(const FlashImage& image) {
    WriteRegister(kVRegProgressState, ZKR4_FLASH_STATE_VERIFYING, kAll, 0);
    uint32_t errors = 0;
    std::string firstMismatch;
    for (uint32_t w = 0; w < image.words; w++) {
        uint32_t address = w * 4;
        uint32_t word = 0;
        if (!ReadFlashWord(address, &word))
            return false;
        uint32_t expected = image.Word(w);
        if (word != expected) {
            errors++;
            if (errors == 1)
                firstMismatch = "the word at " + Hex(address) + " reads " + Hex(word) + ", expected " + Hex(expected);
        }
        if (word == expected || errors == 1) {
            _flashProgress += 4;
            WriteRegister(kVRegProgressValue, _flashProgress, kAll, 0);
        }
        if (errors >= 2)
            break;
    }
    if (errors == 0)
        return true;
    return FlashFailed("Flash verification failed: " + firstMismatch +
                       (errors > 1 ? " (and more words differ)" : " (no other word differs)"));
}

bool CZKR4FlashClaim::Take(CZKR4Card& card) {
    LetGo();
    mBusy = false;
    mReason.clear();
    if (!card.IsOpen()) {
        mReason = "No device is open";
        return false;
    }
    int32_t holder = 0;
    uint64_t token = 0;
    if (!card.ClaimFlash(&token, &mBusy, &holder)) {
        if (mBusy)
            mReason = "Another program" +
                      (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                      " is programming the flash of this device";
        else
            mReason = "The flash of this device cannot be claimed: the driver refused it";
        return false;
    }
    mCard = &card;
    mToken = token;
    mIndex = card.GetIndexNumber();
    mDevice = card.DeviceIdentity();
    return true;
}

void CZKR4FlashClaim::LetGo() {
    if (!mCard)
        return;
    mCard->LetGoOfFlash(mToken);
    mCard = nullptr;
    mToken = 0;
}

bool CZKR4FlashClaim::Covers(const CZKR4Card& card) const {
    // The device at the index may have gone and been made again since, under
    // the same name: the driver knows whether the claim holds the one now.
    return mCard && card.IsOpen() && card.GetIndexNumber() == mIndex && card.DeviceIdentity() == mDevice &&
           card.HoldsFlash(mToken);
}

bool CZKR4Card::HoldFlash(const CZKR4FlashClaim* given, CZKR4FlashClaim& own) {
    _flashBusy = false;
    if (given) {
        if (given->Covers(*this))
            return true;
        return FlashFailed("The flash claim handed in does not hold this device's flash");
    }
    if (own.Take(*this))
        return true;
    _flashBusy = own.Busy();
    return FlashFailed(own.Reason() +
                       (own.Busy() ? "; wait until it has finished, or end it, then try again" : std::string()));
}

bool CZKR4Card::WithFlash(const CZKR4FlashClaim* given, const std::function<bool()>& run) {
    _flashError.clear();
    CZKR4FlashClaim own;
    return HoldFlash(given, own) && run();
}

bool CZKR4Card::VerifyMainFlash(const char* bitFilePath) {
    return WithFlash(nullptr, [&] { return RunVerifyMainFlash(bitFilePath); });
}

bool CZKR4Card::VerifyMainFlash(const char* bitFilePath, const CZKR4FlashClaim& claim) {
    return WithFlash(&claim, [&] { return RunVerifyMainFlash(bitFilePath); });
}

bool CZKR4Card::RunVerifyMainFlash(const char* bitFilePath) {
    FlashImage image;
    if (!LoadFlashImage(bitFilePath, false, image))
        return false;
    return CompareFlash(image);
}

bool CZKR4Card::ProgramMainFlash(const char* bitFilePath) {
    _flashTouched = false;
    return WithFlash(nullptr, [&] { return RunProgramMainFlash(bitFilePath); });
}

bool CZKR4Card::ProgramMainFlash(const char* bitFilePath, const CZKR4FlashClaim& claim) {
    _flashTouched = false;
    return WithFlash(&claim, [&] { return RunProgramMainFlash(bitFilePath); });
}

bool CZKR4Card::RunProgramMainFlash(const char* bitFilePath) {
    _flashProgress = 0;
    FlashImage image;
    if (!LoadFlashImage(bitFilePath, true, image))
        return false;
    _flashTouched = true;
    if (image.generation.preamble) {
        if (!WriteRegister(kRegFlashAddress, 0, kAll, 0) || !FlashCommand(kCommandBankPreamble))
            return FlashFailed("The flash did not take its preamble: " + _flashError);
    }
    uint32_t maximum = image.span + kPageBytes * image.pages + 4 * image.words;
    WriteRegister(kVRegProgressMax, maximum, kAll, 0);
    WriteRegister(kVRegProgressValue, 0, kAll, 0);
    WriteRegister(kVRegProgressState, ZKR4_FLASH_STATE_ERASING, kAll, 0);

    bool ok = RunEraseFlashBlock(image.generation.blocks, kBlockBytes);
    if (ok) {
        WriteRegister(kVRegProgressState, ZKR4_FLASH_STATE_PROGRAMMING, kAll, 0);
        ok = ProgramFlashPages(image);
        if (ok && !WriteFlashStatus(kStatusProtected))
            ok = FlashFailed("Write-protecting the flash failed: " + _flashError);
        ok = ok && CompareFlash(image);
    }
    // Whatever happened, leave the flash protected and the run finished; a
    // failure keeps its own reason.
    std::string failure = _flashError;
    bool locked = WriteFlashStatus(kStatusLocked);
    WriteRegister(kVRegProgressValue, maximum, kAll, 0);
    WriteRegister(kVRegProgressState, ZKR4_FLASH_STATE_DONE, kAll, 0);
    _flashProgress = maximum;
    if (!ok)
        return FlashFailed(failure);
    if (!locked)
        return FlashFailed("The flash holds the bit file but could not be write-protected: " + _flashError);
    return true;
}

bool CZKR4Card::CheckFlashErased(uint32_t sectorCount) {
    _flashError.clear();
    uint32_t words = sectorCount * (kSectorBytes / 4);
    for (uint32_t w = 0; w < words; w++) {
        uint32_t address = w * 4;
        uint32_t word = 0;
        if (!ReadFlashWord(address, &word))
            return false;
        if (word != 0xFFFFFFFF)
            return FlashFailed("The flash is not erased: the word at " + Hex(address) + " reads " + Hex(word));
    }
    return true;
}

bool CZKR4Card::GetProgramStatus(SSC_GET_FIRMWARE_PROGRESS_STRUCT* status) {
    if (!status)
        return false;
    // A failed read keeps the preset value.
    const uint32_t registers[3] = {kVRegProgressMax, kVRegProgressValue, kVRegProgressState};
    uint32_t values[3] = {0, 0, ZKR4_FLASH_STATE_DONE};
    for (int i = 0; i < 3; i++) {
        uint32_t value = 0;
        if (ReadRegister(registers[i], &value, kAll, 0))
            values[i] = value;
    }
    status->progressMax = values[0];
    status->progressValue = values[1];
    status->programState = values[2];
    return true;
}
