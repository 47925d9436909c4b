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
};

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

// The protected top part of the array for the block-protect value: none, the
// top 1/64, 1/32, ... 1/2, all.
uint64_t ProtectedFrom(const Device& d, uint32_t status) {
    uint32_t bp = (status & kStatusProtect) >> 2;
    if (bp == 0)
        return d.FlashSize();
    return d.FlashSize() - (d.FlashSize() >> (7 - bp));
}

// Programs the last (up to 64) queued words from the address on.
void ProgramPage(Device& d, const FlashState& f, uint32_t queued, uint64_t address) {
    uint32_t count = queued < 64 ? queued : 64;
    uint64_t page = address & ~(kPageSize - 1);
    uint64_t column = address & (kPageSize - 1);
    uint8_t* flash = d.Flash();
    for (uint32_t k = 0; k < count; k++) {
        uint32_t word = f.queue[(queued - count + k) % 64];
        for (uint32_t b = 0; b < 4; b++) {
            // A page wraps within itself, as on the chip.
            uint64_t at = page + ((column + 4 * k + b) & (kPageSize - 1));
            flash[at] &= static_cast<uint8_t>(word >> (8 * b));
        }
    }
}

void Command(Device& d, uint32_t command) {
    DeviceShared& s = *d.Shared();
    FlashState& f = s.flash;
    uint64_t address = s.regs[kRegFlashAddress] & (d.FlashSize() - 1);  // wraps like the chip's address
    bool enabled = (f.status & kStatusWriteEnable) != 0;
    switch (command) {
    case kRead:
    case kFastRead: {
        uint32_t word = 0;
        for (uint32_t b = 0; b < 4; b++)
            word |= static_cast<uint32_t>(d.Flash()[(address + b) & (d.FlashSize() - 1)]) << (8 * b);
        s.regs[kRegFlashReadData] = word;
        return;
    }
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
    uint64_t protectedFrom = ProtectedFrom(d, f.status);
    switch (command) {
    case kWriteStatus:
        f.status = (f.status & ~kStatusWritable) | (s.regs[kRegFlashWriteData] & kStatusWritable);
        f.busyPolls = kStatusPolls;
        break;
    case kPageProgram:
        if ((address & ~(kPageSize - 1)) >= protectedFrom)
            return;
        ProgramPage(d, f, queued, address);
        f.busyPolls = kPagePolls;
        break;
    case kSectorErase: {
        uint64_t sector = address & ~(kSectorSize - 1);
        if (sector + kSectorSize > protectedFrom)
            return;
        std::memset(d.Flash() + sector, 0xFF, kSectorSize);
        f.busyPolls = kSectorPolls;
        break;
    }
    default:  // bulk erase
        if (protectedFrom != d.FlashSize())
            return;
        std::memset(d.Flash(), 0xFF, d.FlashSize());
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

uint32_t FlashStatusRead(Device& d) {
    FlashState& f = d.Shared()->flash;
    bool busy = f.busyPolls > 0 || FlashStuckBusy();
    if (f.busyPolls > 0 && !FlashStuckBusy())
        f.busyPolls--;
    uint32_t status = f.status & ~kStatusBusy;
    return busy ? status | kStatusBusy | kBusyBit : status;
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
    Command(d, value & 0xFF);
}

void FlashPowerOn(DeviceShared& s) {
    s.flash.status &= ~(kStatusWriteEnable | kStatusBusy);
    s.flash.busyPolls = 0;
    s.flash.queued = 0;
}

void InitFlash(uint8_t* flash, const SimModel& model) {
    std::memset(flash, 0xFF, 4096);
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
    info.designType = 0;
    CopyText(info.partName, kPartName);
    std::memcpy(out, &info, sizeof info);
}

}  // namespace vyxsim
