#include "zkr4nubpktcom.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <poll.h>

// Tags of the discovery and open packets are shared by every version.
#define NUB_SHARED_TAGS "NubDiscoverQ", "NubDiscoverR", "NubOpenQ", "NubOpenR"

const char* const ZKR4NubQueryRespStrProtVer1[kNumNubPktTypes] = {
    NUB_SHARED_TAGS, "read1q",   "read1r",  "write1q", "write1r", "getacq", "getacr",
    "waitintq",      "waitintr", "getbfiq", "getbfir", "dltpq",   "dltpr",  "readmq",
    "readmr",        "getdvq",   "getdvr",  "acctrlq", "acctrlr", "",       ""};

const char* const ZKR4NubQueryRespStrProtVer2[kNumNubPktTypes] = {
    NUB_SHARED_TAGS, "Read1Q",   "Read1R",  "Write1Q", "Write1R", "GetACQ", "GetACR",
    "WaitIntQ",      "WaitIntR", "GetBFIQ", "GetBFIR", "DLTPQ",   "DLTPR",  "ReadMQ",
    "ReadMR",        "GetDVQ",   "GetDVR",  "ACCtrlQ", "ACCtrlR", "",       ""};

const char* const ZKR4NubQueryRespStrProtVer3[kNumNubPktTypes] = {
    NUB_SHARED_TAGS, "Read1Q",   "Read1R",  "Write1Q", "Write1R", "GetACQ", "GetACR",
    "WaitIntQ",      "WaitIntR", "GetBFIQ", "GetBFIR", "DLTPQ",   "DLTPR",  "ReadMQ",
    "ReadMR",        "GetDVQ",   "GetDVR",  "ACCtrlQ", "ACCtrlR", "GetBIQ", "GetBIR"};

#undef NUB_SHARED_TAGS

namespace {

uint32_t WireType(uint32_t version, uint32_t type) {
    if (version == 1 && type == kNubACCtrlQuery) return kNubGetACQuery;
    if (version == 1 && type == kNubACCtrlResponse) return kNubGetACResponse;
    return type;
}

int WaitReadable(int sock, int timeoutMs) {
    if (sock < 0) return -1;
    pollfd pfd{sock, POLLIN, 0};
    for (;;) {
        const int rc = poll(&pfd, 1, timeoutMs);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return -1;
        return rc == 0 ? -2 : 0;
    }
}

int RecvAfterWait(int sock, void* buf, int len, int timeoutMs) {
    const int w = WaitReadable(sock, timeoutMs);
    if (w != 0) return w;
    return static_cast<int>(recv(sock, buf, len > 0 ? size_t(len) : 0, 0));
}

}  // namespace

const char* nubQueryRespStr(uint32_t protocolVersion, ZKR4NubPktType pktType) {
    if (pktType >= kNumNubPktTypes) return "";
    const char* const* table = protocolVersion == 1   ? ZKR4NubQueryRespStrProtVer1
                               : protocolVersion == 2 ? ZKR4NubQueryRespStrProtVer2
                                                      : ZKR4NubQueryRespStrProtVer3;
    return table[pktType] ? table[pktType] : "";
}

ZKR4NubPkt* BuildNubBasePacket(uint32_t protocolVersion, ZKR4NubPktType pktType,
                               uint32_t payloadSize, uint8_t** payload) {
    if (payload) *payload = nullptr;
    const char* tag = nubQueryRespStr(protocolVersion, pktType);
    if (!*tag) return nullptr;
    const uint64_t dataLength = uint64_t(payloadSize) + std::strlen(tag) + 1;
    if (dataLength > ZKR4_NUB_MAX_DATA) return nullptr;
    auto* pkt = new (std::nothrow) ZKR4NubPkt();
    if (!pkt) return nullptr;
    pkt->hdr.protocolVersion = protocolVersion;
    pkt->hdr.pktType = WireType(protocolVersion, pktType);
    pkt->hdr.dataLength = static_cast<uint32_t>(dataLength);
    std::memcpy(pkt->data, tag, std::strlen(tag) + 1);
    if (payload) *payload = pkt->data + std::strlen(tag) + 1;
    return pkt;
}

bool NBOifyZKR4NubPkt(ZKR4NubPkt* pkt) {
    if (!pkt) return false;
    pkt->hdr.protocolVersion = htonl(pkt->hdr.protocolVersion);
    pkt->hdr.pktType = htonl(pkt->hdr.pktType);
    pkt->hdr.dataLength = htonl(pkt->hdr.dataLength);
    return true;
}

bool deNBOifyZKR4NubPkt(ZKR4NubPkt* pkt, uint32_t bytesReceived) {
    if (!pkt || bytesReceived < ZKR4_NUB_HEADER_SIZE) return false;
    pkt->hdr.protocolVersion = ntohl(pkt->hdr.protocolVersion);
    pkt->hdr.pktType = ntohl(pkt->hdr.pktType);
    pkt->hdr.dataLength = ntohl(pkt->hdr.dataLength);
    return true;
}

bool isZKR4NubPacketType(const ZKR4NubPkt* pkt, ZKR4NubPktType expected) {
    if (!pkt || expected >= kNumNubPktTypes) return false;
    const uint32_t version = pkt->hdr.protocolVersion;
    if (pkt->hdr.pktType != WireType(version, expected)) return false;
    const char* tag = nubQueryRespStr(version, expected);
    if (!*tag) return false;
    const size_t limit = pkt->hdr.dataLength < ZKR4_NUB_MAX_DATA ? pkt->hdr.dataLength : ZKR4_NUB_MAX_DATA;
    return std::strncmp(reinterpret_cast<const char*>(pkt->data), tag, limit) == 0;
}

uint8_t* GetNubPktPayloadPtr(ZKR4NubPkt* pkt) {
    if (!pkt) return nullptr;
    // Behind the NUL of the tag the packet carries (for matched packets this
    // is the tag of its type).
    const size_t limit = pkt->hdr.dataLength < ZKR4_NUB_MAX_DATA ? pkt->hdr.dataLength : ZKR4_NUB_MAX_DATA;
    const void* nul = std::memchr(pkt->data, 0, limit);
    if (!nul) return nullptr;
    return static_cast<uint8_t*>(const_cast<void*>(nul)) + 1;
}

uint32_t GetNubPktPayloadSize(const ZKR4NubPkt* pkt) {
    uint8_t* payload = GetNubPktPayloadPtr(const_cast<ZKR4NubPkt*>(pkt));
    if (!payload) return 0;
    const uint32_t used = static_cast<uint32_t>(payload - pkt->data);
    const uint32_t limit = pkt->hdr.dataLength < ZKR4_NUB_MAX_DATA ? pkt->hdr.dataLength : ZKR4_NUB_MAX_DATA;
    return limit > used ? limit - used : 0;
}

int sendall(int sock, const void* buf, int* len) {
    if (!len) return -1;
    const auto* p = static_cast<const uint8_t*>(buf);
    int total = 0;
    const int wanted = *len;
    int rc = 0;
    while (total < wanted) {
        const ssize_t n = send(sock, p + total, size_t(wanted - total), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            rc = -1;
            break;
        }
        total += static_cast<int>(n);
    }
    *len = total;
    return rc;
}

int recvtimeout_sec(int sock, void* buf, int len, int seconds) {
    return RecvAfterWait(sock, buf, len, seconds * 1000);
}

int recvtimeout_usec(int sock, void* buf, int len, int microseconds) {
    return RecvAfterWait(sock, buf, len, (microseconds + 999) / 1000);
}

int recvfromtimeout(int sock, void* buf, int len, int seconds, struct sockaddr* from, socklen_t* fromLen) {
    const int w = WaitReadable(sock, seconds * 1000);
    if (w != 0) return w;
    return static_cast<int>(recvfrom(sock, buf, len > 0 ? size_t(len) : 0, 0, from, fromLen));
}

int recvNubPacket(int sock, ZKR4NubPkt* pkt, int timeoutMs) {
    if (!pkt || sock < 0) return -1;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto* bytes = reinterpret_cast<uint8_t*>(pkt);
    uint32_t have = 0;
    uint32_t want = ZKR4_NUB_HEADER_SIZE;
    bool headerDone = false;
    while (have < want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int w = WaitReadable(sock, left > 0 ? int(left) : 0);
        if (w != 0) return w;
        const ssize_t n = recv(sock, bytes + have, want - have, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) return 0;
        have += static_cast<uint32_t>(n);
        if (!headerDone && have >= ZKR4_NUB_HEADER_SIZE) {
            headerDone = true;
            deNBOifyZKR4NubPkt(pkt, have);
            if (pkt->hdr.dataLength > ZKR4_NUB_MAX_DATA) return -3;
            want = ZKR4_NUB_HEADER_SIZE + pkt->hdr.dataLength;
        }
    }
    return static_cast<int>(have);
}

void dumpDiscoveryPacket(const ZKR4NubPkt* pkt, const ZKR4DiscoverRespPayload* inventory) {
    if (!pkt) return;
    std::printf("Discovery Packet Dump\n");
    std::printf("Protocol Version = %d\n", int(pkt->hdr.protocolVersion));
    std::printf("pktType = %d\n", int(pkt->hdr.pktType));
    std::printf("dataLength = %d\n", int(pkt->hdr.dataLength));
    std::printf("Payload:\n");
    const size_t limit = pkt->hdr.dataLength < ZKR4_NUB_MAX_DATA ? pkt->hdr.dataLength : ZKR4_NUB_MAX_DATA;
    std::printf("[%.*s]\n", int(strnlen(reinterpret_cast<const char*>(pkt->data), limit)),
                reinterpret_cast<const char*>(pkt->data));
    if (pkt->hdr.pktType == kNubDiscoverResponse && inventory) dumpBoardInventory(inventory);
}

void dumpBoardInventory(const ZKR4DiscoverRespPayload* inventory) {
    if (!inventory) return;
    std::printf("numBoards: %d\n", int(inventory->numBoards));
    const uint32_t n = inventory->numBoards < ZKR4_NUB_MAX_BOARDS ? inventory->numBoards : ZKR4_NUB_MAX_BOARDS;
    for (uint32_t i = 0; i < n; ++i) {
        const auto& b = inventory->board[i];
        std::printf("Board[%d]: boardNumber = %d, boardType = %d, boardID = 0x%08X", int(i),
                    int(b.boardNumber), int(b.boardType), b.boardID);
        std::printf("\tDesc: [%.*s]\n", int(strnlen(b.boardDesc, sizeof b.boardDesc)), b.boardDesc);
    }
}

namespace {
const uint32_t kBitfileWords[] = {0, 4, 8, 12, 68, 88};
}

void NubPutStatusRecord(uint8_t* wire, const void* record) {
    for (uint32_t off = 0; off < 20; off += 4) NubPutU32(wire + off, NubLoad<uint32_t>(record, off));
    for (uint32_t off = 20; off < 52; off += 8) NubPutU64(wire + off, NubLoad<uint64_t>(record, off));
    for (uint32_t off = 52; off < kNubStatusRecordSize; off += 4) NubPutU32(wire + off, NubLoad<uint32_t>(record, off));
}

void NubGetStatusRecord(const uint8_t* wire, void* record) {
    for (uint32_t off = 0; off < 20; off += 4) NubStore<uint32_t>(record, off, NubGetU32(wire + off));
    for (uint32_t off = 20; off < 52; off += 8) NubStore<uint64_t>(record, off, NubGetU64(wire + off));
    for (uint32_t off = 52; off < 64; off += 4) NubStore<uint32_t>(record, off, NubGetU32(wire + off));
    for (uint32_t off = 64; off < kNubStatusRecordSize; off += 4)
        NubStore<uint32_t>(record, off, NubGetU32(wire + off) != 0 ? 1u : 0u);
}

void NubPutBitfileInfo(uint8_t* wire, const void* info) {
    std::memcpy(wire, info, kNubBitfileInfoSize);
    for (uint32_t off : kBitfileWords) NubPutU32(wire + off, NubLoad<uint32_t>(info, off));
}

void NubGetBitfileInfo(const uint8_t* wire, void* info) {
    for (uint32_t off : kBitfileWords) NubStore<uint32_t>(info, off, NubGetU32(wire + off));
    std::memcpy(static_cast<uint8_t*>(info) + 16, wire + 16, 68 - 16);
}
