// Flash: a new device's flash starts with the header of an FPGA bit file, as
// a configured device's does; the bit-file information the driver reports
// describes the same design.
//
// The flash controller speaks the common SPI NOR instructions through
// registers 58 (command; status on read), 59 (address), 60 (data words in)
// and 61 (data word out). Erasing sets bytes to 0xFF, programming only clears
// bits, every erase, program and status write needs the write-enable latch
// and leaves the flash busy for a number of status reads, and a busy flash
// ignores commands. The array is the device's flash file, mapped shared.
//
// The older family (the Pelm3) has two chips of 16 MiB, chosen by bit 31 of
// each command, that answer read-identification (0x9F) with their JEDEC
// identification; a chip identified as 0x202018 erases 256 KiB sectors.
// Register 58 reads bit 30 set while the controller has its page buffer.
// Its EDID EEPROM answers on register 91: bits 31-24 the operation (1 write,
// only while bit 0 of register 127 is set; 2 read, the byte into bits 15-8
// of register 92), 23-16 the data, 15-8 the address, 7-0 device 0x50.
#include <cstring>
#include <string>

#include "simdevice.h"
#include "simtesthooks.h"
#include "zkr4driverstructs.h"
#include "zkr4enums.h"

namespace vyxsim {

namespace {

const char kPartName[] = "7k325tffg900";
const char kDate[] = "2026/11/20";
const char kTime[] = "14:05:31";
const uint32_t kStreamLength = 0x00A1B2C4;

// Bounded copy: NUL-padded when shorter, no terminator when it fills the field.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

std::string DesignName(const SimModel& model) { return std::string(model.name) + "_pcie"; }

// The bit-file type the driver reports for the model's main design (0 for
// models whose loaded design has none).
uint32_t MainDesignType(uint32_t deviceID) {
    static const struct { uint32_t id, type; } kTypes[] = {
        {DEVICE_ID_FENWY22, 23},    {DEVICE_ID_PELM3G, 24},   {DEVICE_ID_WIV, 27},        {BOARD_ID_WIV_DVI, 27},
        {BOARD_ID_WIV_T, 27},       {DEVICE_ID_TULQEXPRESS, 28}, {DEVICE_ID_FENWY3G, 29}, {DEVICE_ID_PELM3GQUAD, 30},
        {DEVICE_ID_WOV_PLUS, 31},   {DEVICE_ID_TULQXT, 32},   {DEVICE_ID_FENWY24, 33},    {DEVICE_ID_PLINQ, 35},
        {DEVICE_ID_TULQ4K, 37},     {DEVICE_ID_TULQ4KUFC, 38}, {DEVICE_ID_PELM4, 39},     {DEVICE_ID_PELM4UFC, 40},
    };
    for (const auto& t : kTypes)
        if (t.id == deviceID)
            return t.type;
    return 0;
}

uint8_t* PutField(uint8_t* p, char tag, const std::string& text) {
    uint16_t length = static_cast<uint16_t>(text.size() + 1);
    *p++ = static_cast<uint8_t>(tag);
    *p++ = static_cast<uint8_t>(length >> 8);
    *p++ = static_cast<uint8_t>(length);
    std::memcpy(p, text.c_str(), length);
    return p + length;
}

enum : uint32_t {
    kRegFlashCommand = 58,
    kRegFlashAddress = 59,
    kRegFlashWriteData = 60,
    kRegFlashReadData = 61,
    kRegEdidData = 92,
    kRegHDMIInputControl = 127,
};

enum : uint32_t {
    kWriteStatus = 0x01,
    kPageProgram = 0x02,
    kRead = 0x03,
    kWriteDisable = 0x04,
    kWriteEnable = 0x06,
    kFastRead = 0x0B,
    kBankRegisterWrite = 0x17,
    kBulkErase = 0x60,
    kBulkErase2 = 0xC7,
    kSectorErase = 0xD8,
    kReadIdentification = 0x9F,
};

const uint32_t kChipSelect = 0x80000000;
const uint32_t kPageBufferBit = 0x40000000;
const uint32_t kLargeSectorChip = 0x202018;
const uint32_t kEdidDevice = 0x50;

const uint32_t kStatusBusy = 0x01;         // write in progress
const uint32_t kStatusWriteEnable = 0x02;  // write-enable latch
const uint32_t kStatusProtect = 0x1C;      // block-protect bits 2-4
const uint32_t kStatusWritable = 0x9C;     // block protect and the status-register lock
const uint32_t kBusyBit = 0x100;           // register 58's view of write in progress
const uint64_t kSectorSize = 0x10000;
const uint64_t kPageSize = 256;

// Status reads each operation stays busy for.
const uint32_t kPagePolls = 2;
const uint32_t kSectorPolls = 8;
const uint32_t kBulkPolls = 64;
const uint32_t kStatusPolls = 1;

// The chip a command addresses: the only one, or on the older family the one
// its bit 31 selects.
struct Chip {
    uint8_t* bytes;
    uint64_t size;
    uint64_t sectorSize;
};

Chip ChipFor(Device& d, uint32_t commandValue) {
    if (!d.SecondChip())
        return {d.Flash(), d.FlashSize(), kSectorSize};
    uint32_t n = (commandValue & kChipSelect) ? 1 : 0;
    uint8_t* bytes = n ? d.SecondChip() : d.Flash();
    uint64_t sector = d.Shared()->flash.chipIDs[n] == kLargeSectorChip ? 4 * kSectorSize : kSectorSize;
    return {bytes, d.FlashSize(), sector};
}

// The protected top part of the array for the block-protect value: none, the
// top 1/64, 1/32, ... 1/2, all.
uint64_t ProtectedFrom(const Chip& c, uint32_t status) {
    uint32_t bp = (status & kStatusProtect) >> 2;
    if (bp == 0)
        return c.size;
    return c.size - (c.size >> (7 - bp));
}

// Programs the last (up to 64) queued words from the address on.
void ProgramPage(const Chip& c, const FlashState& f, uint32_t queued, uint64_t address) {
    uint32_t count = queued < 64 ? queued : 64;
    uint64_t page = address & ~(kPageSize - 1);
    uint64_t column = address & (kPageSize - 1);
    uint8_t* flash = c.bytes;
    for (uint32_t k = 0; k < count; k++) {
        uint32_t word = f.queue[(queued - count + k) % 64];
        for (uint32_t b = 0; b < 4; b++) {
            // A page wraps within itself, as on the chip.
            uint64_t at = page + ((column + 4 * k + b) & (kPageSize - 1));
            flash[at] &= static_cast<uint8_t>(word >> (8 * b));
        }
    }
}

void Command(Device& d, uint32_t value) {
    DeviceShared& s = *d.Shared();
    FlashState& f = s.flash;
    const Chip c = ChipFor(d, value);
    const uint32_t command = value & 0xFF;
    uint64_t address = s.regs[kRegFlashAddress] & (c.size - 1);  // wraps like the chip's address
    bool enabled = (f.status & kStatusWriteEnable) != 0;
    switch (command) {
    case kRead:
    case kFastRead: {
        uint32_t word = 0;
        for (uint32_t b = 0; b < 4; b++)
            word |= static_cast<uint32_t>(c.bytes[(address + b) & (c.size - 1)]) << (8 * b);
        s.regs[kRegFlashReadData] = word;
        return;
    }
    case kReadIdentification:
        if (d.SecondChip())
            s.regs[kRegFlashReadData] = f.chipIDs[(value & kChipSelect) ? 1 : 0] & 0xFFFFFF;
        return;
    case kWriteEnable: f.status |= kStatusWriteEnable; return;
    case kWriteDisable: f.status &= ~kStatusWriteEnable; return;
    case kBankRegisterWrite: f.busyPolls = kStatusPolls; return;
    default: break;
    }
    // The rest need the write-enable latch and clear it, done or refused.
    if (command != kWriteStatus && command != kPageProgram && command != kSectorErase && command != kBulkErase &&
        command != kBulkErase2)
        return;
    f.status &= ~kStatusWriteEnable;
    uint32_t queued = f.queued;
    f.queued = 0;
    if (!enabled)
        return;
    uint64_t protectedFrom = ProtectedFrom(c, f.status);
    switch (command) {
    case kWriteStatus:
        f.status = (f.status & ~kStatusWritable) | (s.regs[kRegFlashWriteData] & kStatusWritable);
        f.busyPolls = kStatusPolls;
        break;
    case kPageProgram:
        if ((address & ~(kPageSize - 1)) >= protectedFrom)
            return;
        ProgramPage(c, f, queued, address);
        f.busyPolls = kPagePolls;
        break;
    case kSectorErase: {
        uint64_t sector = address & ~(c.sectorSize - 1);
        if (sector + c.sectorSize > protectedFrom)
            return;
        std::memset(c.bytes + sector, 0xFF, c.sectorSize);
        f.busyPolls = kSectorPolls;
        break;
    }
    default:  // bulk erase
        if (protectedFrom != c.size)
            return;
        std::memset(c.bytes, 0xFF, c.size);
        f.busyPolls = kBulkPolls;
        break;
    }
}

}  // namespace

uint64_t FlashSizeOf(const SimModel& model) {
    switch (model.deviceID) {
    // Second flash generation: 8 MiB.
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_WOV_PLUS:
    case DEVICE_ID_TULQXT:
    case DEVICE_ID_FENWY24:
    case DEVICE_ID_PLINQ:
        return 8ull << 20;
    // Third generation, and the Pelm3 (no serial flash): 16 MiB.
    case DEVICE_ID_TULQ4K:
    case DEVICE_ID_TULQ4KUFC:
    case DEVICE_ID_PELM4:
    case DEVICE_ID_PELM4UFC:
    case DEVICE_ID_FENWY88:
    case DEVICE_ID_FENWY44:
    case BOARD_ID_PELM3:
        return kFlashSize;
    default:
        return 4ull << 20;
    }
}

bool HasOlderFamilyFlash(const SimModel& model) { return model.deviceID == BOARD_ID_PELM3; }

uint64_t FlashFileSizeOf(const SimModel& model) {
    return HasOlderFamilyFlash(model) ? 2 * FlashSizeOf(model) + kEdidEepromSize : FlashSizeOf(model);
}

void InitFlashChips(DeviceShared& s) {
    s.flash.chipIDs[0] = 0x012018;
    s.flash.chipIDs[1] = 0xC22018;
    s.flash.noPageBuffer = 0;
}

uint32_t FlashStatusRead(Device& d) {
    FlashState& f = d.Shared()->flash;
    bool busy = f.busyPolls > 0 || FlashStuckBusy();
    if (f.busyPolls > 0 && !FlashStuckBusy())
        f.busyPolls--;
    uint32_t status = f.status & ~kStatusBusy;
    if (d.SecondChip() && !f.noPageBuffer)
        status |= kPageBufferBit;
    return busy ? status | kStatusBusy | kBusyBit : status;
}

void EdidRegisterWritten(Device& d, uint32_t value) {
    uint8_t* eeprom = d.EdidEeprom();
    if (!eeprom || (value & 0xFF) != kEdidDevice)
        return;
    DeviceShared& s = *d.Shared();
    uint32_t address = (value >> 8) & 0xFF;
    switch (value >> 24) {
    case 1:
        if (s.regs[kRegHDMIInputControl] & 1)
            eeprom[address] = static_cast<uint8_t>(value >> 16);
        break;
    case 2: s.regs[kRegEdidData] = (s.regs[kRegEdidData] & ~0xFF00u) | uint32_t(eeprom[address]) << 8; break;
    default: break;
    }
}

void FlashRegisterWritten(Device& d, uint32_t reg, uint32_t value) {
    FlashState& f = d.Shared()->flash;
    if (reg == kRegFlashWriteData) {
        f.queue[f.queued % 64] = value;
        f.queued++;
        return;
    }
    if (reg != kRegFlashCommand)
        return;
    // A busy flash takes no command.
    if (f.busyPolls > 0 || FlashStuckBusy())
        return;
    Command(d, value);
}

void FlashPowerOn(DeviceShared& s) {
    s.flash.status &= ~(kStatusWriteEnable | kStatusBusy);
    s.flash.busyPolls = 0;
    s.flash.queued = 0;
}

// A 256-byte EDID: a base block for a 1920x1080 monitor and an empty
// CTA-861 extension, each with its checksum.
static void InitEdid(uint8_t* e) {
    static const uint8_t kBase[128] = {
        0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x5A, 0xCB, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x01, 0x24, 0x01, 0x03, 0x80, 0x35, 0x1E, 0x78, 0x0A, 0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26,
        0x0F, 0x50, 0x54, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58, 0x2C,
        0x45, 0x00, 0x13, 0x2B, 0x21, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0xFD, 0x00, 0x17, 0x3D, 0x0F,
        0x44, 0x0F, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00, 0x00, 0x00, 0xFC, 0x00, 0x56,
        0x79, 0x78, 0x20, 0x50, 0x65, 0x6C, 0x6D, 0x33, 0x0A, 0x20, 0x20, 0x20, 0x00, 0x00, 0x00, 0x10,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00};
    std::memcpy(e, kBase, 128);
    std::memset(e + 128, 0, 128);
    e[128] = 0x02;  // CTA-861 extension, revision 3, no data blocks or timings
    e[129] = 0x03;
    e[130] = 0x04;
    for (uint8_t* block : {e, e + 128}) {
        uint8_t sum = 0;
        for (int i = 0; i < 127; i++)
            sum = static_cast<uint8_t>(sum + block[i]);
        block[127] = static_cast<uint8_t>(0x100 - sum);
    }
}

void InitFlash(uint8_t* flash, const SimModel& model) {
    std::memset(flash, 0xFF, 4096);
    if (HasOlderFamilyFlash(model)) {
        uint64_t size = FlashSizeOf(model);
        std::memset(flash + size, 0xFF, size);  // the second chip starts erased
        InitEdid(flash + 2 * size);
    }
    static const uint8_t kPrefix[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    uint8_t* p = flash;
    std::memcpy(p, kPrefix, sizeof kPrefix);
    p += sizeof kPrefix;
    p = PutField(p, 'a', DesignName(model) + ";UserID=0xFFFFFFFF");
    p = PutField(p, 'b', kPartName);
    p = PutField(p, 'c', kDate);
    p = PutField(p, 'd', kTime);
    *p++ = 'e';
    *p++ = static_cast<uint8_t>(kStreamLength >> 24);
    *p++ = static_cast<uint8_t>(kStreamLength >> 16);
    *p++ = static_cast<uint8_t>(kStreamLength >> 8);
    *p++ = static_cast<uint8_t>(kStreamLength);
    // A part of the 7k series puts the sync word 64 bytes after the length.
    p += 64;
    static const uint8_t kSync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
    std::memcpy(p, kSync, sizeof kSync);
}

void FillBitFileInfo(const Device& d, uint32_t type, void* out) {
    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    const DeviceShared& s = *const_cast<Device&>(d).Shared();
    if (type == 0 && s.haveBitFileOverride) {
        std::memcpy(out, s.bitFileOverride, sizeof info);
        return;
    }
    std::string design = type == 0 ? DesignName(d.Model()) : std::string("pci_bridge");
    info.streamLength = type == 0 ? kStreamLength : 0x00040000;
    CopyText(info.dateText, type == 0 ? kDate : "2026/10/02");
    CopyText(info.timeText, type == 0 ? kTime : "09:30:00");
    CopyText(info.designName, design.c_str());
    info.designType = type == 0 ? MainDesignType(d.Model().deviceID) : 0;
    CopyText(info.partName, kPartName);
    std::memcpy(out, &info, sizeof info);
}

}  // namespace vyxsim
