// Packets of the remote device protocol (TCP 7474) and of nub discovery
// (UDP 7777): a 64-byte header, a NUL-terminated tag naming the packet kind,
// then the payload. Header words travel big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/socket.h>

constexpr uint16_t ZKR4_NUB_TCP_PORT = 7474;
constexpr uint16_t ZKR4_NUB_DISCOVERY_PORT = 7777;
constexpr uint32_t ZKR4_NUB_HEADER_SIZE = 64;
constexpr uint32_t ZKR4_NUB_MAX_DATA = 8192;
#ifndef INVALID_NUB_HANDLE
#define INVALID_NUB_HANDLE (-1)
#endif

enum ZKR4NubPktType : uint32_t {
    kNubDiscoverQuery = 0,
    kNubDiscoverResponse = 1,
    kNubOpenQuery = 2,
    kNubOpenResponse = 3,
    kNubRead1Query = 4,
    kNubRead1Response = 5,
    kNubWrite1Query = 6,
    kNubWrite1Response = 7,
    kNubGetACQuery = 8,
    kNubGetACResponse = 9,
    kNubWaitIntQuery = 10,
    kNubWaitIntResponse = 11,
    kNubGetBFIQuery = 12,
    kNubGetBFIResponse = 13,
    kNubDLTPQuery = 14,
    kNubDLTPResponse = 15,
    kNubReadMQuery = 16,
    kNubReadMResponse = 17,
    kNubGetDVQuery = 18,
    kNubGetDVResponse = 19,
    kNubACCtrlQuery = 20,
    kNubACCtrlResponse = 21,
    kNubGetBIQuery = 22,
    kNubGetBIResponse = 23,
    kNumNubPktTypes = 24
};

struct ZKR4NubPktHeader {
    uint32_t protocolVersion;
    uint32_t pktType;
    uint32_t dataLength;
    uint8_t reserved[52];
};
static_assert(sizeof(ZKR4NubPktHeader) == 64, "nub header is 64 bytes");

struct ZKR4NubPkt {
    ZKR4NubPktHeader hdr;
    uint8_t data[ZKR4_NUB_MAX_DATA];
};
static_assert(sizeof(ZKR4NubPkt) == 8256, "nub packet is 8256 bytes");

constexpr uint32_t ZKR4_NUB_MAX_BOARDS = 16;

struct ZKR4DiscoverBoardEntry {
    uint32_t boardNumber;
    uint32_t boardType;
    uint32_t boardID;
    char boardDesc[32];
};

struct ZKR4DiscoverRespPayload {
    uint32_t numBoards;
    ZKR4DiscoverBoardEntry board[ZKR4_NUB_MAX_BOARDS];
};
static_assert(sizeof(ZKR4DiscoverBoardEntry) == 44, "discovery entry is 44 bytes");
static_assert(sizeof(ZKR4DiscoverRespPayload) == 708, "discovery inventory is 708 bytes");

extern const char* const ZKR4NubQueryRespStrProtVer1[kNumNubPktTypes];
extern const char* const ZKR4NubQueryRespStrProtVer2[kNumNubPktTypes];
extern const char* const ZKR4NubQueryRespStrProtVer3[kNumNubPktTypes];

// The tag of a packet type in a protocol version; "" where it has none.
const char* nubQueryRespStr(uint32_t protocolVersion, ZKR4NubPktType pktType);

// A new zeroed packet (free with delete) with header and tag written, its
// payload pointer in *payload; null when the type has no tag in that version
// or the data would exceed 8192 bytes.
ZKR4NubPkt* BuildNubBasePacket(uint32_t protocolVersion, ZKR4NubPktType pktType,
                               uint32_t payloadSize, uint8_t** payload);

bool NBOifyZKR4NubPkt(ZKR4NubPkt* pkt);
bool deNBOifyZKR4NubPkt(ZKR4NubPkt* pkt, uint32_t bytesReceived);

// Whether a received packet (header in host order) is of the expected type.
bool isZKR4NubPacketType(const ZKR4NubPkt* pkt, ZKR4NubPktType expected);

// Payload address behind the packet's tag; null when the header names a type
// without a tag or the tag runs past the data.
uint8_t* GetNubPktPayloadPtr(ZKR4NubPkt* pkt);
// Bytes of payload the packet holds behind its tag (0 when none).
uint32_t GetNubPktPayloadSize(const ZKR4NubPkt* pkt);

// Sends all bytes; *len becomes the number sent. 0, or -1 on a send error.
int sendall(int sock, const void* buf, int* len);

// Wait for readability, then one receive: bytes received (0 when the peer
// closed), -1 on an error, -2 on time-out.
int recvtimeout_sec(int sock, void* buf, int len, int seconds);
int recvtimeout_usec(int sock, void* buf, int len, int microseconds);
int recvfromtimeout(int sock, void* buf, int len, int seconds, struct sockaddr* from,
                    socklen_t* fromLen);

// Reads one whole packet (header, then exactly dataLength bytes) within
// timeoutMs, converting the header to host order. Bytes received, or -1 on
// an error, -2 on time-out, 0 when the peer closed, -3 for a header whose
// data length exceeds the packet.
int recvNubPacket(int sock, ZKR4NubPkt* pkt, int timeoutMs);

void dumpDiscoveryPacket(const ZKR4NubPkt* pkt, const ZKR4DiscoverRespPayload* inventory);
void dumpBoardInventory(const ZKR4DiscoverRespPayload* inventory);

// Big-endian payload words.
inline void NubPutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
inline uint32_t NubGetU32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void NubPutU64(uint8_t* p, uint64_t v) {
    NubPutU32(p, uint32_t(v >> 32));
    NubPutU32(p + 4, uint32_t(v));
}
inline uint64_t NubGetU64(const uint8_t* p) { return (uint64_t(NubGetU32(p)) << 32) | NubGetU32(p + 4); }

// Unaligned host-order access to a field of a driver record.
template <typename T>
inline T NubLoad(const void* base, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof v);
    return v;
}
template <typename T>
inline void NubStore(void* base, size_t offset, T v) {
    std::memcpy(static_cast<uint8_t*>(base) + offset, &v, sizeof v);
}

// Wire sizes of the driver records that replies carry.
constexpr uint32_t kNubStatusRecordSize = 92;
constexpr uint32_t kNubBitfileInfoSize = 1028;

// Frame-ring status record: 32-bit words, then 64-bit counts, then words and
// flags; every field big-endian on the wire. Reading turns flags into 0 or 1.
void NubPutStatusRecord(uint8_t* wire, const void* record);
void NubGetStatusRecord(const uint8_t* wire, void* record);

// Bit-file record: its numeric fields big-endian, its texts as bytes.
void NubPutBitfileInfo(uint8_t* wire, const void* info);
void NubGetBitfileInfo(const uint8_t* wire, void* info);
