#include "zkr4nubaccess.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using PacketPtr = std::unique_ptr<ZKR4NubPkt>;

constexpr uint32_t kBuildInfoSize = 8 + 1024;

// A received reply: the packet and where its payload lies.
struct Reply {
    PacketPtr pkt;
    uint8_t* payload = nullptr;
    uint32_t payloadSize = 0;
    uint32_t U32(uint32_t offset) const { return NubGetU32(payload + offset); }
};

// Drops whatever the server sent after an earlier request gave up waiting,
// so a late reply is never taken for the answer to this one.
void DrainStaleReplies(int sock) {
    uint8_t scratch[1024];
    while (recv(sock, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
}

int SendQuery(int sock, ZKR4NubPkt* pkt) {
    DrainStaleReplies(sock);
    int length = static_cast<int>(ZKR4_NUB_HEADER_SIZE + pkt->hdr.dataLength);
    NBOifyZKR4NubPkt(pkt);
    return sendall(sock, pkt, &length) == 0 ? kNubOK : kNubSendFailed;
}

int ReceiveReply(int sock, Reply& reply, int timeoutMs) {
    reply.pkt.reset(new (std::nothrow) ZKR4NubPkt());
    if (!reply.pkt) return kNubReceiveFailed;
    const int n = recvNubPacket(sock, reply.pkt.get(), timeoutMs);
    if (n == -2) return kNubTimeout;
    if (n == 0) return kNubPeerClosed;
    if (n == -3) return kNubShortReply;
    if (n < 0) {
        std::perror("recvtimeout_sec");
        return kNubReceiveFailed;
    }
    if (n < static_cast<int>(ZKR4_NUB_HEADER_SIZE)) return kNubShortReply;
    reply.payload = GetNubPktPayloadPtr(reply.pkt.get());
    reply.payloadSize = GetNubPktPayloadSize(reply.pkt.get());
    return kNubOK;
}

// Builds, sends and receives one exchange. `fill` writes the query payload.
// The reply must be of one of the expected types (else `wrongKind`) and carry
// at least `minPayload` payload bytes.
template <typename Fill>
int Exchange(int sock, uint32_t version, ZKR4NubPktType queryType, uint32_t payloadSize, Fill fill,
             std::initializer_list<ZKR4NubPktType> expected, int wrongKind, uint32_t minPayload,
             Reply& reply, int timeoutMs = kNubReplyTimeoutMs) {
    if (sock < 0) return kNubNoConnection;
    uint8_t* payload = nullptr;
    PacketPtr query(BuildNubBasePacket(version, queryType, payloadSize, &payload));
    if (!query) return kNubBuildFailed;
    fill(payload);
    if (int rc = SendQuery(sock, query.get()); rc != kNubOK) return rc;
    if (int rc = ReceiveReply(sock, reply, timeoutMs); rc != kNubOK) return rc;
    bool matched = false;
    for (ZKR4NubPktType t : expected) matched = matched || isZKR4NubPacketType(reply.pkt.get(), t);
    if (!matched) return wrongKind;
    if (!reply.payload || reply.payloadSize < minPayload) return kNubShortReply;
    return kNubOK;
}

// A handle word of -1 prints the line and gives -7 (a failure code that
// follows replaces it).
int CheckHandle(const Reply& reply, const char* line) {
    if (static_cast<int32_t>(reply.U32(0)) == INVALID_NUB_HANDLE) {
        std::fputs(line, stdout);
        return kNubInvalidHandle;
    }
    return kNubOK;
}

const char kHandleLineWrite[] = "Got invalid nub handle back from register write.\n";

}  // namespace

int ZKR4ConnectToNub(const char* hostName, int* sockfd) {
    if (!sockfd) return -1;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // "host" or "host:port"; the port defaults to the nub's.
    std::string host = hostName ? hostName : "";
    std::string port = std::to_string(ZKR4_NUB_TCP_PORT);
    if (const size_t colon = host.rfind(':'); colon != std::string::npos && colon + 1 < host.size() &&
        host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
        const size_t digits = port.find_first_not_of('0');
        if (digits == std::string::npos || port.size() - digits > 5 || std::stoul(port) > 65535) {
            std::fprintf(stderr, "ZKR4ConnectToNub: port %s of '%s' is not in 1-65535\n", port.c_str(), hostName);
            return -1;
        }
    }
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0 || !found) {
        std::fprintf(stderr, "gethostbyname: %s\n", rc ? gai_strerror(rc) : "no address");
        return -1;
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);

    *sockfd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (*sockfd < 0) {
        std::perror("socket");
        return -1;
    }
    // Connect with a time-out, then go back to blocking mode.
    const int flags = fcntl(*sockfd, F_GETFL, 0);
    fcntl(*sockfd, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(*sockfd, found->ai_addr, found->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd pfd{*sockfd, POLLOUT, 0};
        rc = poll(&pfd, 1, kNubConnectTimeoutMs);
        if (rc == 0) {
            errno = ETIMEDOUT;
            rc = -1;
        } else if (rc > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(*sockfd, SOL_SOCKET, SO_ERROR, &err, &len);
            errno = err;
            rc = err ? -1 : 0;
        }
    }
    fcntl(*sockfd, F_SETFL, flags);
    if (rc != 0) {
        std::perror("connect");
        return -1;
    }
    return 0;
}

int ZKR4OpenRemoteCard(int sockfd, uint16_t deviceIndex, uint16_t deviceType, int32_t* handle,
                       uint32_t* protocolVersion) {
    Reply reply;
    int rc = Exchange(
        sockfd, 3, kNubOpenQuery, 12,
        [&](uint8_t* p) {
            NubPutU32(p, deviceIndex);
            NubPutU32(p + 4, deviceType);
        },
        {kNubOpenResponse}, kNubNotOpenResponse, 12, reply);
    if (rc != kNubOK) return rc;
    if (protocolVersion) *protocolVersion = reply.pkt->hdr.protocolVersion;
    const auto h = static_cast<int32_t>(reply.U32(8));
    if (handle) *handle = h;
    if (h == INVALID_NUB_HANDLE) {
        std::fputs("Got invalid handle on open response.\n", stdout);
        return kNubInvalidHandle;
    }
    return kNubOK;
}

int ZKR4ReadRegisterRemote(int sockfd, int32_t handle, uint32_t protocolVersion, uint32_t registerNumber,
                           uint32_t* value, uint32_t mask, uint32_t shift) {
    Reply reply;
    int rc = Exchange(
        sockfd, protocolVersion, kNubRead1Query, 24,
        [&](uint8_t* p) {
            NubPutU32(p, uint32_t(handle));
            NubPutU32(p + 4, registerNumber);
            NubPutU32(p + 12, mask);
            NubPutU32(p + 16, shift);
        },
        {kNubRead1Response}, kNubNotReadResponse, 24, reply);
    if (rc != kNubOK) return rc;
    rc = CheckHandle(reply, "Got invalid nub handle back from register read.\n");
    if (reply.U32(20) == 0) return kNubReadFailed;
    if (value) *value = reply.U32(8);
    return rc;
}

int ZKR4WriteRegisterRemote(int sockfd, int32_t handle, uint32_t protocolVersion, uint32_t registerNumber,
                            uint32_t value, uint32_t mask, uint32_t shift) {
    Reply reply;
    int rc = Exchange(
        sockfd, protocolVersion, kNubWrite1Query, 24,
        [&](uint8_t* p) {
            NubPutU32(p, uint32_t(handle));
            NubPutU32(p + 4, registerNumber);
            NubPutU32(p + 8, value);
            NubPutU32(p + 12, mask);
            NubPutU32(p + 16, shift);
        },
        {kNubWrite1Response}, kNubNotWriteResponse, 24, reply);
    if (rc != kNubOK) return rc;
    rc = CheckHandle(reply, kHandleLineWrite);
    if (reply.U32(20) == 0) {
        std::printf("Write Register %d failed on remote side.\n", int(registerNumber));
        return kNubWriteFailed;
    }
    return rc;
}

int ZKR4ReadRegisterMultiRemote(int sockfd, int32_t handle, uint32_t protocolVersion, uint32_t count,
                                uint32_t* failedRegister, ZKR4ReadWriteRegisterSingle* registers) {
    if (sockfd < 0) return kNubNoConnection;
    const uint64_t replyLength = uint64_t(ZKR4_NUB_HEADER_SIZE) +
                                 std::strlen(nubQueryRespStr(protocolVersion, kNubReadMResponse)) + 1 + 16 +
                                 16ull * count;
    if (replyLength > sizeof(ZKR4NubPkt) || (count && !registers)) return kNubBuildFailed;
    static_assert(sizeof(ZKR4ReadWriteRegisterSingle) == 16, "register record is four words");

    Reply reply;
    int rc = Exchange(
        sockfd, protocolVersion, kNubReadMQuery, 16 + 16 * count,
        [&](uint8_t* p) {
            NubPutU32(p, uint32_t(handle));
            NubPutU32(p + 4, count);
            for (uint32_t i = 0; i < count; ++i) {
                uint8_t* r = p + 16 + 16 * i;
                NubPutU32(r, NubLoad<uint32_t>(&registers[i], 0));
                NubPutU32(r + 8, NubLoad<uint32_t>(&registers[i], 8));
                NubPutU32(r + 12, NubLoad<uint32_t>(&registers[i], 12));
            }
        },
        {kNubReadMResponse}, kNubNotReadMultiResponse, 16 + 16 * count, reply);
    if (rc != kNubOK) return rc;
    rc = CheckHandle(reply, "Got invalid nub handle back from read reg multi.\n");
    const uint32_t failed = reply.U32(12);
    if (failedRegister) *failedRegister = failed;
    const bool ok = reply.U32(8) != 0;
    const uint32_t copy = ok ? count : (failed < count ? failed : count);
    for (uint32_t i = 0; i < copy; ++i) {
        if (ok) NubStore<uint32_t>(&registers[i], 0, reply.U32(16 + 16 * i));
        NubStore<uint32_t>(&registers[i], 4, reply.U32(20 + 16 * i));
    }
    if (!ok) {
        std::printf("Read register multi failed on remote side on register number %d.\n", int(failed));
        return kNubReadMultiFailed;
    }
    return rc;
}

int ZKR4AutoCirculateRemote(int sockfd, int32_t handle, uint32_t protocolVersion, AUTOCIRCULATE_DATA& command) {
    static_assert(sizeof(AUTOCIRCULATE_DATA) == 96, "frame-ring command is 96 bytes");
    const uint32_t cmd = NubLoad<uint32_t>(&command, 0);
    const uint32_t crosspoint = NubLoad<uint32_t>(&command, 4);
    Reply reply;
    if (cmd == 4) {
        int rc = Exchange(
            sockfd, protocolVersion, kNubGetACQuery, 104,
            [&](uint8_t* p) {
                NubPutU32(p, uint32_t(handle));
                NubPutU32(p + 8, cmd);
                NubPutU32(p + 12, crosspoint);
            },
            {kNubGetACResponse, kNubACCtrlResponse}, kNubNotAutoCirculateResponse, 8, reply);
        if (rc != kNubOK) return rc;
    } else if (cmd == 1 || cmd == 2 || cmd == 3 || cmd == 6 || cmd == 9) {
        int rc = Exchange(
            sockfd, protocolVersion, kNubACCtrlQuery, 72,
            [&](uint8_t* p) {
                NubPutU32(p, uint32_t(handle));
                NubPutU32(p + 8, cmd);
                NubPutU32(p + 12, crosspoint);
                if (cmd == 3) NubPutU32(p + 40, NubLoad<uint32_t>(&command, 32));
            },
            {kNubGetACResponse, kNubACCtrlResponse}, kNubNotAutoCirculateResponse, 8, reply);
        if (rc != kNubOK) return rc;
    } else {
        return sockfd < 0 ? kNubNoConnection : kNubBuildFailed;
    }

    int rc = CheckHandle(reply, kHandleLineWrite);
    const bool ok = reply.U32(4) != 0;
    if (isZKR4NubPacketType(reply.pkt.get(), kNubACCtrlResponse)) return ok ? rc : kNubAutoCirculateControlFailed;
    if (!ok) {
        std::fputs("Autocirculate GET failed on remote side.\n", stdout);
        return kNubAutoCirculateStatusFailed;
    }
    if (reply.payloadSize < 12 + kNubStatusRecordSize) return kNubShortReply;
    if (void* status = NubLoad<void*>(&command, 64)) NubGetStatusRecord(reply.payload + 12, status);
    return rc;
}

int ZKR4WaitForInterruptRemote(int sockfd, int32_t handle, uint32_t protocolVersion, INTERRUPT_ENUMS kind,
                               uint32_t timeoutMs) {
    Reply reply;
    // The server may block for the whole wait before it answers.
    const uint64_t replyWait = uint64_t(timeoutMs) + kNubReplyTimeoutMs;
    int rc = Exchange(
        sockfd, protocolVersion, kNubWaitIntQuery, 16,
        [&](uint8_t* p) {
            NubPutU32(p, uint32_t(handle));
            NubPutU32(p + 8, uint32_t(kind));
            NubPutU32(p + 12, timeoutMs);
        },
        {kNubWaitIntResponse}, kNubNotWaitResponse, 8, reply,
        replyWait > 0x7FFFFFFF ? 0x7FFFFFFF : int(replyWait));
    if (rc != kNubOK) return rc;
    rc = CheckHandle(reply, kHandleLineWrite);
    return reply.U32(4) == 0 ? kNubWaitFailed : rc;
}

int ZKR4DriverGetBitFileInformationRemote(int sockfd, int32_t handle, uint32_t protocolVersion,
                                          BITFILE_INFO_STRUCT& info, ZKR4BitFileType type) {
    static_assert(sizeof(BITFILE_INFO_STRUCT) == kNubBitfileInfoSize, "bit-file record is 1028 bytes");
    Reply reply;
    int rc = Exchange(
        sockfd, protocolVersion, kNubGetBFIQuery, 12 + kNubBitfileInfoSize,
        [&](uint8_t* p) {
            NubPutU32(p, uint32_t(handle));
            NubPutU32(p + 8, uint32_t(type));
            NubPutU32(p + 12 + 88, NubLoad<uint32_t>(&info, 88));
        },
        {kNubGetBFIResponse}, kNubNotBitFileInfoResponse, 12 + kNubBitfileInfoSize, reply);
    if (rc != kNubOK) return rc;
    rc = CheckHandle(reply, "Got invalid nub handle back from get bitfile info.\n");
    if (reply.U32(4) == 0) return kNubBitFileInfoFailed;
    const uint8_t* image = reply.payload + 12;
    NubGetBitfileInfo(image, &info);
    return rc;
}

int ZKR4DriverGetBuildInformationRemote(int sockfd, int32_t handle, uint32_t protocolVersion,
                                        BUILD_INFO_STRUCT& info) {
    static_assert(sizeof(BUILD_INFO_STRUCT) == kBuildInfoSize, "build record is 1032 bytes");
    Reply reply;
    int rc = Exchange(
        sockfd, protocolVersion, kNubGetBIQuery, 2056, [&](uint8_t* p) { NubPutU32(p, uint32_t(handle)); },
        {kNubGetBIResponse}, kNubNotBuildInfoResponse, 8 + kBuildInfoSize, reply);
    if (rc != kNubOK) return rc;
    rc = CheckHandle(reply, "Got invalid nub handle back from get build info.\n");
    if (reply.U32(4) == 0) return kNubBuildInfoFailed;
    NubStore<uint32_t>(&info, 0, reply.U32(8));
    NubStore<uint32_t>(&info, 4, reply.U32(12));
    std::memcpy(reinterpret_cast<uint8_t*>(&info) + 8, reply.payload + 16, 1024);
    return rc;
}

int ZKR4DownloadTestPatternRemote(int sockfd, int32_t handle, uint32_t protocolVersion, ZKR4Channel channel,
                                  ZKR4FrameBufferFormat format, uint16_t signalMask, bool dmaEnable,
                                  uint32_t patternNumber) {
    Reply reply;
    int rc = Exchange(
        sockfd, protocolVersion, kNubDLTPQuery, 28,
        [&](uint8_t* p) {
            NubPutU32(p, uint32_t(handle));
            NubPutU32(p + 8, uint32_t(channel));
            NubPutU32(p + 12, uint32_t(format));
            NubPutU32(p + 16, signalMask);
            NubPutU32(p + 20, dmaEnable ? 1 : 0);
            NubPutU32(p + 24, patternNumber);
        },
        {kNubDLTPResponse}, kNubNotTestPatternResponse, 8, reply);
    if (rc != kNubOK) return rc;
    rc = CheckHandle(reply, "Got invalid nub handle back from download test pattern.\n");
    if (reply.U32(4) == 0) {
        std::fputs("Download test pattern failed on remote side.\n", stdout);
        return kNubTestPatternFailed;
    }
    return rc;
}

int ZKR4GetDriverVersionRemote(int sockfd, int32_t handle, uint32_t protocolVersion, uint32_t* driverVersion) {
    Reply reply;
    int rc = Exchange(
        sockfd, protocolVersion, kNubGetDVQuery, 12, [&](uint8_t* p) { NubPutU32(p, uint32_t(handle)); },
        {kNubGetDVResponse}, kNubNotDriverVersionResponse, 12, reply);
    if (rc != kNubOK) return rc;
    rc = CheckHandle(reply, "Got invalid nub handle back from get driver version.\n");
    if (reply.U32(4) == 0) {
        std::fputs("Get driver version failed on remote side.\n", stdout);
        return kNubDriverVersionFailed;
    }
    if (driverVersion) *driverVersion = reply.U32(8);
    return rc;
}
