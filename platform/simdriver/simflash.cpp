// Flash: a new device's flash starts with the header of an FPGA bit file, as
// a configured device's does; the bit-file information the driver reports
// describes the same design.
#include <cstring>
#include <string>

#include "simdevice.h"
#include "zkr4driverstructs.h"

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

}  // namespace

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
