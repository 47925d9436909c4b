/*
 * Simulates a device's registers, flash and DMA requests in memory. Register accesses are logged
 * before they are answered, so failing reads are in the log as well. Writes to the flash address
 * and control registers bypass the register map and feed the data register instead.
 */
#include "fakeregisterdevice.h"

#include <cstring>

namespace {

uint32_t LowestBit(uint32_t mask) {
    // A zero mask has no lowest bit and would keep the loop below from ending.
    if (mask == 0)
        return 0;
    uint32_t s = 0;
    while (((mask >> s) & 1) == 0)
        ++s;
    return s;
}

}  // namespace

bool FakeRegisterDevice::ReadRegister(uint32_t reg, uint32_t* value, uint32_t mask, uint32_t shift) {
    log.push_back({false, reg, 0, mask, shift});
    if (failingReads.count(reg)) {
        if (value)
            *value = 0;
        return false;
    }
    uint32_t raw = 0;
    if (reg == kRegFlashProgramControl) {
        raw = flashStuckBusy ? kFlashBusyBit : 0;
    } else if (reg == kRegFlashProgramData) {
        raw = mFlashData;
    } else {
        auto q = queued.find(reg);
        if (q != queued.end() && !q->second.empty()) {
            // The queued value is stored in the map, where a later masked write builds on it.
            regs[reg] = q->second.front();
            if (q->second.size() > 1)
                q->second.pop_front();
        }
        raw = regs[reg];
    }
    if (value)
        *value = (raw & mask) >> LowestBit(mask);
    return true;
}

bool FakeRegisterDevice::WriteRegister(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    log.push_back({true, reg, value, mask, shift});
    if (reg == kRegFlashProgramAddress) {
        mFlashAddress = value;
        return true;
    }
    if (reg == kRegFlashProgramControl) {
        if (value == kFlashCommandRead) {
            uint8_t bytes[4] = {0, 0, 0, 0};
            for (uint32_t i = 0; i < 4; ++i) {
                // Bytes past the end of the flash read as zero.
                if (mFlashAddress + i < flash.size())
                    bytes[i] = flash[mFlashAddress + i];
            }
            std::memcpy(&mFlashData, bytes, 4);
        }
        return true;
    }
    uint32_t s = LowestBit(mask);
    // Bits outside the mask survive: writing 5 with mask 0xF0 to 0x1234 leaves 0x1254.
    regs[reg] = (regs[reg] & ~mask) | ((value << s) & mask);
    return true;
}

std::vector<uint32_t> FakeRegisterDevice::ReadOrder() const {
    std::vector<uint32_t> order;
    for (const Access& a : log) {
        if (!a.write)
            order.push_back(a.reg);
    }
    return order;
}

bool FakeRegisterDevice::DmaTransfer(ZKR4DMAEngine engine, bool isRead, uint32_t frameNumber, uint32_t* hostBuffer,
                                     uint32_t cardOffset, uint32_t byteCount, bool) {
    // Only the request is recorded; the host buffer is neither read nor filled.
    dmas.push_back({engine, isRead, frameNumber, hostBuffer, cardOffset, byteCount});
    return true;
}
