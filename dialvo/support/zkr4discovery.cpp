/*
 * Finds nubs by sending a UDP query to broadcast addresses and gathering the replies into two
 * parallel arrays, where the same position in addresses and payloads describes the same nub. One
 * zkr4DiscoverNubs overload does the socket work for a single host, zkr4DiscoverNubsOn repeats it
 * over a list with one running count, and the other overload supplies the addresses of this
 * machine's interfaces. Only entries below count are results.
 */
#include "zkr4discovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "zkr4rp215.h"

namespace {

const uint32_t kDiscoverProtocolVersion = 2;
const uint32_t kBoardEntrySize = 44;

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) { return a.sin_addr.s_addr == b.sin_addr.s_addr; }

}  // namespace

// Network order is big-endian, so only a little-endian host swaps: 0x0102030405060708 becomes
// 0x0807060504030201.
uint64_t ntohll(uint64_t value) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(value);
#else
    return value;
#endif
}

// Swapping bytes is its own inverse, so one function serves both directions.
uint64_t htonll(uint64_t value) { return ntohll(value); }

// Turns a reply's payload into host form. A refused payload returns false before out is touched.
bool ZKR4DecodeDiscoverReply(const uint8_t* payload, uint32_t size, const char* sender,
                             ZKR4DiscoverRespPayload* out) {
    if (!payload || !out || size < 4)
        return false;
    const uint32_t boards = NubGetU32(payload);
    // The count is bounded before it is multiplied, so a huge value cannot wrap the size test. Two
    // boards need at least 4 + 2 * 44 = 92 bytes.
    if (boards > ZKR4_NUB_MAX_BOARDS || size < 4 + boards * kBoardEntrySize)
        return false;
    std::memset(out, 0, sizeof *out);
    out->numBoards = boards;
    for (uint32_t i = 0; i < boards; i++) {
        const uint8_t* e = payload + 4 + i * kBoardEntrySize;
        ZKR4DiscoverBoardEntry& b = out->board[i];
        b.boardNumber = NubGetU32(e);
        b.boardType = NubGetU32(e + 4);
        b.boardID = NubGetU32(e + 8);
        // The extra zero byte ends the text even when the description fills its whole field.
        char received[sizeof b.boardDesc + 1] = {};
        std::memcpy(received, e + 12, sizeof b.boardDesc);
        // The sender goes in front so that equal boards on different nubs can be told apart; it
        // takes room from the description, as the field keeps its size.
        const std::string text = std::string(sender ? sender : "") + ": " + received;
        strncpyasutf8(b.boardDesc, text.c_str(), sizeof b.boardDesc);
    }
    return true;
}

// Returns 0 once a valid reply was handled, -1 on a socket error, -2 when the arrays are full and
// -3 for bad arguments, an unresolved host or no accepted reply. With append set, new nubs go
// after those already counted.
int zkr4DiscoverNubs(const char* host, uint16_t deviceType, int maxNubs, sockaddr_in* addresses,
                     ZKR4DiscoverRespPayload* payloads, int& count, int timeoutSeconds, int sendCount, bool append) {
    if (!append)
        count = 0;
    if (!host || !addresses || !payloads || maxNubs <= 0 || count < 0)
        return -3;
    if (count >= maxNubs)
        return -2;  // no room for another nub
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* resolved = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &resolved) != 0 || !resolved)
        return -3;
    in_addr target = reinterpret_cast<sockaddr_in*>(resolved->ai_addr)->sin_addr;
    freeaddrinfo(resolved);

    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0) {
        std::perror("socket");
        return -1;
    }
    int on = 1;
    // Without this option the system refuses to send to a broadcast address.
    if (setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        std::perror("setsockopt (SO_BROADCAST)");
        close(sock);
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(ZKR4_NUB_DISCOVERY_PORT);
    to.sin_addr = target;
    // The first free slot holds the query's target until a nub takes it. The room check above
    // guarantees that the slot exists.
    addresses[count] = to;

    uint8_t* payload = nullptr;
    std::unique_ptr<ZKR4NubPkt> query(BuildNubBasePacket(kDiscoverProtocolVersion, kNubDiscoverQuery, 4, &payload));
    if (query) {
        NubPutU32(payload, deviceType);
        // The length is taken while dataLength is still in host order, before the packet is
        // converted for sending.
        const size_t length = ZKR4_NUB_HEADER_SIZE + query->hdr.dataLength;
        NBOifyZKR4NubPkt(query.get());
        // Datagrams can be lost, hence the repeats; the extra replies they cause are dropped by
        // the address check below. A failed send is only logged.
        for (int i = 0; i < sendCount; i++)
            if (sendto(sock, query.get(), length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
                std::perror("sendto");
    }
    query.reset();

    int result = -3;
    std::unique_ptr<ZKR4NubPkt> reply(new ZKR4NubPkt);
    // The timeout is passed anew for each datagram, so a steady flow of replies can keep the loop
    // running longer than timeoutSeconds.
    for (;;) {
        std::memset(reply.get(), 0, sizeof *reply);
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // Reading one byte less than the zeroed buffer leaves a terminator for the printout of a
        // malformed packet.
        int n = recvfromtimeout(sock, reply.get(), int(sizeof *reply) - 1, timeoutSeconds,
                                reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n == -2)
            break;
        if (n < 0) {
            std::perror("recvfrom");
            result = -1;
            break;
        }
        char sender[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &from.sin_addr, sender, sizeof sender);
        // The header may claim more payload than arrived, so its length is held against the bytes
        // received before the payload is used.
        if (!deNBOifyZKR4NubPkt(reply.get(), uint32_t(n)) ||
            reply->hdr.dataLength > uint32_t(n) - ZKR4_NUB_HEADER_SIZE) {
            std::printf("got packet from %s\n", sender);
            std::printf("packet is %ld bytes long\n", long(n));
            std::printf("Received: %s", reinterpret_cast<const char*>(reply.get()));
            continue;
        }
        if (!isZKR4NubPacketType(reply.get(), kNubDiscoverResponse))
            continue;
        // Nubs are told apart by IPv4 address alone, not by port. In append mode this also catches
        // one that answered on an earlier broadcast address.
        bool known = false;
        for (int i = 0; i < count && !known; i++)
            known = SameAddress(addresses[i], from);
        if (!known) {
            const uint8_t* data = GetNubPktPayloadPtr(reply.get());
            // Decoded straight into the first free slot; count rises only on success, so the next
            // reply reuses the slot of a refused one.
            if (!ZKR4DecodeDiscoverReply(data, GetNubPktPayloadSize(reply.get()), sender, &payloads[count])) {
                std::fprintf(stderr, "discover reply from %s refused: its inventory does not fit\n", sender);
                continue;
            }
            addresses[count] = from;
            count++;
        }
        // Also reached for a nub already known, so a repeated reply counts as success.
        result = 0;
        if (count >= maxNubs) {
            result = -2;
            break;
        }
        if (count < maxNubs)
            addresses[count] = to;
    }
    close(sock);
    return result;
}

// Returns an empty list both when the query fails and when no IPv4 interface can broadcast.
std::vector<std::string> ZKR4BroadcastAddresses() {
    std::vector<std::string> list;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return list;
    for (ifaddrs* i = interfaces; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_BROADCAST) ||
            !i->ifa_broadaddr)
            continue;
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr, text, sizeof text);
        if (std::strcmp(text, "0.0.0.0") != 0)
            list.push_back(text);
    }
    freeifaddrs(interfaces);
    return list;
}

int zkr4DiscoverNubsOn(const std::vector<std::string>& broadcastAddresses, uint16_t deviceType, int maxNubs,
                       sockaddr_in* addresses, ZKR4DiscoverRespPayload* payloads, int& count, int timeoutSeconds,
                       int sendCount) {
    count = 0;
    int result = -3;
    for (const std::string& address : broadcastAddresses) {
        result = zkr4DiscoverNubs(address.c_str(), deviceType, maxNubs, addresses, payloads, count, timeoutSeconds,
                                  sendCount, true);
        // A socket error or full arrays end the search; -3 only means this address gave nothing,
        // so the next one is tried.
        if (result == -1 || result == -2)
            break;
    }
    return result;
}

int zkr4DiscoverNubs(uint16_t deviceType, int maxNubs, sockaddr_in* addresses, ZKR4DiscoverRespPayload* payloads,
                     int& count, int timeoutSeconds, int sendCount) {
    count = 0;
    // The probe's list is not used. It separates a failed query, reported as 1, from a machine
    // without broadcast interfaces, which gives -3.
    ifaddrs* probe = nullptr;
    if (getifaddrs(&probe) != 0) {
        std::perror("getifaddrs");
        return 1;
    }
    freeifaddrs(probe);
    return zkr4DiscoverNubsOn(ZKR4BroadcastAddresses(), deviceType, maxNubs, addresses, payloads, count,
                              timeoutSeconds, sendCount);
}
