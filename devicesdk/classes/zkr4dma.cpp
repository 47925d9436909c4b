#include "zkr4dma.h"

#include "zkr4card.h"
#include "zkr4devicefeatures.h"

uint32_t ZKR4AudioBufferCardOffset(uint32_t activeMemorySize, ZKR4AudioSystem audioSystem, uint32_t offset) {
    return activeMemorySize - (static_cast<uint32_t>(audioSystem) + 1) * kZKR4AudioBufferStride + offset;
}

bool CZKR4Card::DmaRead(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t cardOffset,
                        uint32_t byteCount, bool synchronous) {
    return DmaTransfer(engine, true, frameNumber, hostBuffer, cardOffset, byteCount, synchronous);
}

bool CZKR4Card::DmaWrite(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t cardOffset,
                         uint32_t byteCount, bool synchronous) {
    return DmaTransfer(engine, false, frameNumber, hostBuffer, cardOffset, byteCount, synchronous);
}

bool CZKR4Card::DmaReadFrame(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t byteCount,
                             bool synchronous) {
    return DmaTransfer(engine, true, frameNumber, hostBuffer, 0, byteCount, synchronous);
}

bool CZKR4Card::DmaWriteFrame(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t byteCount,
                              bool synchronous) {
    return DmaTransfer(engine, false, frameNumber, hostBuffer, 0, byteCount, synchronous);
}

bool CZKR4Card::DmaReadSegment(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t cardOffset,
                               uint32_t totalByteCount, uint32_t numSegments, uint32_t hostPitch, uint32_t cardPitch,
                               bool synchronous) {
    return CZKR4MacDriverInterface::DmaTransfer(engine, true, frameNumber, hostBuffer, cardOffset, totalByteCount,
                                                numSegments, hostPitch, cardPitch, synchronous);
}

bool CZKR4Card::DmaWriteSegment(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer,
                                uint32_t cardOffset, uint32_t totalByteCount, uint32_t numSegments,
                                uint32_t hostPitch, uint32_t cardPitch, bool synchronous) {
    return CZKR4MacDriverInterface::DmaTransfer(engine, false, frameNumber, hostBuffer, cardOffset, totalByteCount,
                                                numSegments, hostPitch, cardPitch, synchronous);
}

bool CZKR4Card::DmaP2PTargetFrame(ZKR4Channel channel, uint32_t frameNumber, uint32_t frameOffset,
                                  AUTOCIRCULATE_P2P_STRUCT* p2pData) {
    return DmaTransfer(0, channel, true, frameNumber, frameOffset, 0, 0, 0, 0, p2pData);
}

bool CZKR4Card::DmaP2PTransferFrame(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t frameOffset,
                                    uint32_t transferSize, uint32_t numSegments, uint32_t segmentTargetPitch,
                                    uint32_t segmentCardPitch, AUTOCIRCULATE_P2P_STRUCT* p2pData) {
    return DmaTransfer(engine, static_cast<ZKR4Channel>(0), false, frameNumber, frameOffset, transferSize,
                       numSegments, segmentTargetPitch, segmentCardPitch, p2pData);
}

bool CZKR4Card::DmaAudio(ZKR4DMAEngine engine, bool isRead, ZKR4AudioSystem audioSystem, uint32_t* hostBuffer,
                         uint32_t offset, uint32_t byteCount, bool synchronous) {
    ZKR4DeviceID id = DeviceID();
    if (!ZKR4DeviceCanDoStackedAudio(id))
        return false;
    WriteRegister(kVRegStackedAudioDMA, 1, 0xFFFFFFFF, 0);
    uint32_t cardOffset = ZKR4AudioBufferCardOffset(ZKR4DeviceGetActiveMemorySize(id), audioSystem, offset);
    return DmaTransfer(engine, isRead, 0, hostBuffer, cardOffset, byteCount, synchronous);
}

bool CZKR4Card::DmaAudioRead(ZKR4DMAEngine engine, ZKR4AudioSystem audioSystem, uint32_t* hostBuffer,
                             uint32_t offset, uint32_t byteCount, bool synchronous) {
    return DmaAudio(engine, true, audioSystem, hostBuffer, offset, byteCount, synchronous);
}

bool CZKR4Card::DmaAudioWrite(ZKR4DMAEngine engine, ZKR4AudioSystem audioSystem, uint32_t* hostBuffer,
                              uint32_t offset, uint32_t byteCount, bool synchronous) {
    return DmaAudio(engine, false, audioSystem, hostBuffer, offset, byteCount, synchronous);
}

bool CZKR4Card::DmaReadField(ZKR4DMAEngine engine, uint32_t frameNumber, ZKR4FieldID field, uint32_t* hostBuffer,
                             uint32_t byteCount, bool synchronous) {
    uint32_t offset = field == ZKR4_FIELD0 ? 0 : GetFrameBufferSize() >> 1;
    return DmaTransfer(engine, true, frameNumber, hostBuffer, offset, byteCount, synchronous);
}

bool CZKR4Card::DmaWriteField(ZKR4DMAEngine engine, uint32_t frameNumber, ZKR4FieldID field, uint32_t* hostBuffer,
                              uint32_t byteCount, bool synchronous) {
    uint32_t offset = field == ZKR4_FIELD0 ? 0 : GetFrameBufferSize() >> 1;
    return DmaTransfer(engine, false, frameNumber, hostBuffer, offset, byteCount, synchronous);
}
