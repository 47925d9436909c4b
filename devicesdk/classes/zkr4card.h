// The device object the rest of the suite holds. This holds the card's DMA
// members; the card core (identity, versions, frame ring, interrupts) builds
// on it.
#ifndef ZKR4CARD_H
#define ZKR4CARD_H

#include <cstdint>

#include "zkr4dma.h"
#include "zkr4macdriverinterface.h"

class CZKR4Card : public CZKR4MacDriverInterface {
public:
    CZKR4Card() = default;
    ~CZKR4Card() override = default;

    // DMA between host memory and frame memory (zkr4dma.cpp).
    virtual bool DmaRead(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t cardOffset,
                         uint32_t byteCount, bool synchronous = true);
    virtual bool DmaWrite(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t cardOffset,
                          uint32_t byteCount, bool synchronous = true);
    virtual bool DmaReadFrame(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer, uint32_t byteCount,
                              bool synchronous = true);
    virtual bool DmaWriteFrame(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer,
                               uint32_t byteCount, bool synchronous = true);
    virtual bool DmaReadSegment(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer,
                                uint32_t cardOffset, uint32_t totalByteCount, uint32_t numSegments,
                                uint32_t hostPitch, uint32_t cardPitch, bool synchronous = true);
    virtual bool DmaWriteSegment(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t* hostBuffer,
                                 uint32_t cardOffset, uint32_t totalByteCount, uint32_t numSegments,
                                 uint32_t hostPitch, uint32_t cardPitch, bool synchronous = true);
    virtual bool DmaP2PTargetFrame(ZKR4Channel channel, uint32_t frameNumber, uint32_t frameOffset,
                                   AUTOCIRCULATE_P2P_STRUCT* p2pData);
    virtual bool DmaP2PTransferFrame(ZKR4DMAEngine engine, uint32_t frameNumber, uint32_t frameOffset,
                                     uint32_t transferSize, uint32_t numSegments, uint32_t segmentTargetPitch,
                                     uint32_t segmentCardPitch, AUTOCIRCULATE_P2P_STRUCT* p2pData);
    virtual bool DmaAudioRead(ZKR4DMAEngine engine, ZKR4AudioSystem audioSystem, uint32_t* hostBuffer,
                              uint32_t offset, uint32_t byteCount, bool synchronous = true);
    virtual bool DmaAudioWrite(ZKR4DMAEngine engine, ZKR4AudioSystem audioSystem, uint32_t* hostBuffer,
                               uint32_t offset, uint32_t byteCount, bool synchronous = true);
    virtual bool DmaReadField(ZKR4DMAEngine engine, uint32_t frameNumber, ZKR4FieldID field, uint32_t* hostBuffer,
                              uint32_t byteCount, bool synchronous = true);
    virtual bool DmaWriteField(ZKR4DMAEngine engine, uint32_t frameNumber, ZKR4FieldID field, uint32_t* hostBuffer,
                               uint32_t byteCount, bool synchronous = true);

private:
    bool DmaAudio(ZKR4DMAEngine engine, bool isRead, ZKR4AudioSystem audioSystem, uint32_t* hostBuffer,
                  uint32_t offset, uint32_t byteCount, bool synchronous);
};

#endif  // ZKR4CARD_H
