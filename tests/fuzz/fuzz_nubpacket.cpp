// Arbitrary bytes as a received remote-protocol packet: header conversion,
// type checks for every kind, payload location, the discovery check and the
// server's answer.
#include "zkr4nubpktcom.h"
#include "zkr4nubserver.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Stands in for the device backend: opens what the device backend would open
// and touches every record of a frame-ring command at the size the driver
// reads or writes it, so a record of the wrong size shows up under the
// address sanitizer.
class NullBackend : public ZKR4NubBackend {
public:
    std::vector<ZKR4DiscoverBoardEntry> Inventory() override { return {}; }
    int32_t Open(uint16_t index, uint16_t) override {
        return index < ZKR4_NUB_MAX_BOARDS ? int32_t(index) : INVALID_NUB_HANDLE;
    }
    bool IsValidHandle(int32_t h) override { return h >= 0 && h < int32_t(ZKR4_NUB_MAX_BOARDS); }
    bool ReadRegister(int32_t, uint32_t reg, uint32_t& value, uint32_t, uint32_t) override {
        value = reg;
        return reg != 3;
    }
    bool WriteRegister(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return true; }
    bool AutoCirculate(int32_t, AUTOCIRCULATE_DATA& c) override {
        switch (c.eCommand) {
        case eGetAutoCirc:
            return Write(c.pointer1, sizeof(AUTOCIRCULATE_STATUS_STRUCT));
        case eGetFrameStamp:
        case eGetFrameStampEx2:
            return Read(c.pointer1, sizeof(FRAME_STAMP_STRUCT)) && Write(c.pointer1, sizeof(FRAME_STAMP_STRUCT));
        case eTransferAutoCirculate:
        case eTransferAutoCirculateEx:
        case eTransferAutoCirculateEx2:
            return Read(c.pointer1, sizeof(AUTOCIRCULATE_TRANSFER_STRUCT)) &&
                   Write(c.pointer2, sizeof(AUTOCIRCULATE_TRANSFER_STATUS_STRUCT)) &&
                   (c.eCommand != eTransferAutoCirculateEx2 || !c.pointer4 ||
                    Read(c.pointer4, sizeof(AUTOCIRCULATE_TASK_STRUCT)));
        default:
            return true;  // control commands copy the command block alone
        }
    }
    bool WaitForInterrupt(int32_t, INTERRUPT_ENUMS, uint32_t) override { return true; }
    bool GetBitFileInformation(int32_t, BITFILE_INFO_STRUCT& info, ZKR4BitFileType) override {
        return Write(&info, sizeof info);
    }
    bool GetBuildInformation(int32_t, BUILD_INFO_STRUCT& info) override { return Write(&info, sizeof info); }
    bool DownloadTestPattern(int32_t, ZKR4Channel, ZKR4FrameBufferFormat, uint16_t, bool, uint32_t) override {
        return true;
    }
    bool GetDriverVersion(int32_t, uint32_t& v) override {
        v = 1;
        return true;
    }

private:
    static bool Read(const void* p, size_t size) {
        if (!p) return false;
        volatile uint8_t sink = 0;
        for (size_t i = 0; i < size; ++i) sink = sink ^ static_cast<const uint8_t*>(p)[i];
        return true;
    }
    static bool Write(void* p, size_t size) {
        if (!p) return false;
        std::memset(p, 1, size);
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ZKR4NubServer server(std::make_shared<NullBackend>());
    auto pkt = std::make_unique<ZKR4NubPkt>();
    const size_t n = size < sizeof(ZKR4NubPkt) ? size : sizeof(ZKR4NubPkt);
    std::memcpy(pkt.get(), data, n);
    if (!deNBOifyZKR4NubPkt(pkt.get(), uint32_t(n))) return 0;
    for (uint32_t t = 0; t < kNumNubPktTypes; ++t) isZKR4NubPacketType(pkt.get(), ZKR4NubPktType(t));
    if (uint8_t* p = GetNubPktPayloadPtr(pkt.get())) {
        const uint32_t payloadSize = GetNubPktPayloadSize(pkt.get());
        volatile uint8_t sink = 0;
        for (uint32_t i = 0; i < payloadSize; ++i) sink = sink ^ p[i];
    }
    ZKR4NubServer::IsDiscoveryQuery(*pkt, n);
    if (auto reply = server.Answer(*pkt, uint32_t(n))) {
        const uint32_t length = ZKR4_NUB_HEADER_SIZE + reply->hdr.dataLength;
        if (length > sizeof(ZKR4NubPkt)) __builtin_trap();
    }
    return 0;
}
