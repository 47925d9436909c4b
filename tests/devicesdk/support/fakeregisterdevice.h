// A device object whose register access is an in-memory register file, for
// testing the logic that the driver interface builds on register reads and
// writes without any driver.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "zkr4card.h"

class FakeRegisterDevice : public CZKR4Card {
public:
    struct Access {
        bool write;
        uint32_t reg;
        uint32_t value;
        uint32_t mask;
        uint32_t shift;
    };

    // Registers; a register with queued values answers them in turn, then
    // keeps answering its last one.
    std::map<uint32_t, uint32_t> regs;
    std::map<uint32_t, std::deque<uint32_t>> queued;
    // Reads of these registers fail (and yield 0).
    std::map<uint32_t, bool> failingReads;
    std::vector<Access> log;

    // Flash behind registers 58 (command/busy), 59 (address), 61 (data).
    std::vector<uint8_t> flash;
    bool flashStuckBusy = false;

    bool ReadRegister(uint32_t reg, uint32_t* value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) override;
    bool WriteRegister(uint32_t reg, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) override;
    using CZKR4Card::ReadRegister;

    // Registers read, in order.
    std::vector<uint32_t> ReadOrder() const;
    void SetDeviceID(ZKR4DeviceID id) { _deviceID = id; }
    void SetFrameBufferSize(uint32_t size) { _frameBufferSize = size; }
    void SetNumFrameBuffers(uint32_t count) { _numFrameBuffers = count; }

    // DMA requests are recorded instead of made.
    struct Dma {
        ZKR4DMAEngine engine;
        bool isRead;
        uint32_t frame;
        uint32_t* buffer;
        uint32_t offset;
        uint32_t bytes;
    };
    std::vector<Dma> dmas;
    bool DmaTransfer(ZKR4DMAEngine engine, bool isRead, uint32_t frameNumber, uint32_t* hostBuffer,
                     uint32_t cardOffset, uint32_t byteCount, bool synchronous = true) override;
    using CZKR4Card::DmaTransfer;

private:
    uint32_t mFlashAddress = 0;
    uint32_t mFlashData = 0;
};
