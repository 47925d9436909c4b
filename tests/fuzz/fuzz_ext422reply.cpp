// Deck answers of any shape reaching the 9-pin driver's reply reader and the
// status, speed and time decoders. The input is a run of answers, each one a
// length byte followed by that many bytes; each frame the driver writes is
// answered with the next one. The engine's sleeps and its millisecond clock
// are a simulated clock here (the link wraps them), so no input waits.
#include "ext422.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
uint32_t gSimulatedMs = 0;
}  // namespace

// qbOSSleep(uint32_t) and vsyncGetCurMs() as the linker names them.
extern "C" void __wrap__Z9qbOSSleepj(uint32_t ms) { gSimulatedMs += ms; }
extern "C" uint32_t __wrap__Z13vsyncGetCurMsv() { return gSimulatedMs; }

namespace {

struct Link {
    const uint8_t* data = nullptr;
    size_t size = 0, at = 0;
    std::vector<uint8_t> pending;
};
Link gLink;

uint32_t Open(void*) { return 1; }
uint32_t Close(void*) { return 1; }
uint32_t Flush(void*, int, int) {
    gLink.pending.clear();
    return 1;
}
uint32_t Write(void*, uint8_t*, uint32_t length, uint32_t* count) {
    *count = length;
    if (gLink.at < gLink.size) {
        size_t n = gLink.data[gLink.at++];
        if (n > gLink.size - gLink.at) n = gLink.size - gLink.at;
        gLink.pending.insert(gLink.pending.end(), gLink.data + gLink.at, gLink.data + gLink.at + n);
        gLink.at += n;
    }
    return 1;
}
uint32_t Read(void*, uint8_t* buffer, uint32_t length, uint32_t* count) {
    const uint32_t n = length < gLink.pending.size() ? length : uint32_t(gLink.pending.size());
    if (n == 0) {
        *count = 0;
        return 1;
    }
    std::memcpy(buffer, gLink.pending.data(), n);
    gLink.pending.erase(gLink.pending.begin(), gLink.pending.begin() + n);
    *count = n;
    return 1;
}

// A channel that is already online, so every poll reaches the deck.
class Channel : public CExt422 {
public:
    Channel() : CExt422("Zorvo\\External0") {}
    void Online() {
        m_bOnline = true;
        m_dwLineErrors = 0;
        m_dwMaxLineErrors = 1000000;
    }
};

Channel& Get() {
    static Channel* channel = [] {
        auto* c = new Channel;
        c->SetSerial(nullptr, Open, Close, Flush, Read, Write);
        c->Open(0);
        return c;
    }();
    return *channel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Channel& c = Get();
    gLink = Link{data, size, 0, {}};
    c.Online();
    uint8_t reply[EXT422_REPLY_ROOM];
    c.m_sendCmd(cmdStop, reply);
    c.m_getMode();
    uint32_t half = 0;
    c.m_getTime(&half);
    c.m_getTime(nullptr);
    c.m_getTCUB(2);
    c.getIn();
    c.getPreroll();
    MEDIACMD state;
    MediaCmdInit(&state);
    c.m_getState(&state);
    return 0;
}
