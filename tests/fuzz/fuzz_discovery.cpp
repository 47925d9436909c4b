// Arbitrary bytes as a datagram answering a discover query: the header
// checks the receive loop makes, then the inventory decoded as a reply.
#include <cstdint>
#include <cstring>
#include <memory>

#include "zkr4discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<ZKR4NubPkt> pkt(new ZKR4NubPkt);
    std::memset(pkt.get(), 0, sizeof *pkt);
    size_t n = size < sizeof *pkt - 1 ? size : sizeof *pkt - 1;
    std::memcpy(pkt.get(), data, n);
    ZKR4DiscoverRespPayload inventory;
    if (deNBOifyZKR4NubPkt(pkt.get(), uint32_t(n)) && pkt->hdr.dataLength <= n - ZKR4_NUB_HEADER_SIZE &&
        isZKR4NubPacketType(pkt.get(), kNubDiscoverResponse))
        ZKR4DecodeDiscoverReply(GetNubPktPayloadPtr(pkt.get()), GetNubPktPayloadSize(pkt.get()), "127.0.0.1",
                                &inventory);
    // The payload decoder on its own, with any size.
    ZKR4DecodeDiscoverReply(data, uint32_t(size), "255.255.255.255", &inventory);
    return 0;
}
