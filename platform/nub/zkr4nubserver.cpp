#include "zkr4nubserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMaxMultiRegisters = 510;
constexpr int kAcceptPauseMs = 100;
constexpr uint32_t kWaitSliceMs = 100;

// Control commands a remote client may send: none of them takes a record.
bool IsRemoteControlCommand(uint32_t command) {
    switch (command) {
    case eStartAutoCirc:
    case eStopAutoCirc:
    case ePauseAutoCirc:
    case eFlushAutoCirculate:
    case eAbortAutoCirc:
        return true;
    default:
        return false;
    }
}

struct ReplyBuilder {
    uint8_t* payload = nullptr;  // before pkt: pkt's initialiser sets it
    std::unique_ptr<ZKR4NubPkt> pkt;
    ReplyBuilder(uint32_t version, ZKR4NubPktType type, uint32_t size)
        : pkt(BuildNubBasePacket(version, type, size, &payload)) {}
};

// Only the TCP socket may reuse its address (for a restart while old
// connections linger); a datagram socket would share the port with another server.
bool BindSocket(int fd, const std::string& address, uint16_t port, bool reuse, std::string* error) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        if (error) *error = "not an IPv4 address: " + address;
        return false;
    }
    const int one = 1;
    if (reuse) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (error) *error = "cannot bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

uint16_t BoundPort(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

}  // namespace

ZKR4NubServer::ZKR4NubServer(std::shared_ptr<ZKR4NubBackend> backend) : mBackend(std::move(backend)) {}

ZKR4NubServer::~ZKR4NubServer() { Stop(); }

bool ZKR4NubServer::Start(const ZKR4NubServerSettings& settings, std::string* error) {
    Stop();
    mSettings = settings;
    if (pipe2(mWakePipe, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    mListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mListenFd < 0 || !BindSocket(mListenFd, settings.bindAddress, settings.tcpPort, true, error) ||
        listen(mListenFd, 64) != 0) {
        Stop();
        return false;
    }
    mTcpPort = BoundPort(mListenFd);
    if (settings.discovery) {
        mUdpFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (mUdpFd < 0 || !BindSocket(mUdpFd, settings.bindAddress, settings.udpPort, false, error)) {
            Stop();
            return false;
        }
        mUdpPort = BoundPort(mUdpFd);
    }
    mRunning = true;
    mAcceptThread = std::thread(&ZKR4NubServer::AcceptLoop, this);
    if (mUdpFd >= 0) mDiscoveryThread = std::thread(&ZKR4NubServer::DiscoveryLoop, this);
    return true;
}

void ZKR4NubServer::Stop() {
    mRunning = false;
    if (mWakePipe[1] >= 0) {
        const char c = 0;
        (void)!write(mWakePipe[1], &c, 1);
    }
    if (mAcceptThread.joinable()) mAcceptThread.join();
    if (mDiscoveryThread.joinable()) mDiscoveryThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mConnectionsMutex);
        for (auto& entry : mConnections) {
            if (entry.second.fd >= 0) shutdown(entry.second.fd, SHUT_RDWR);
            threads.push_back(std::move(entry.second.thread));
        }
        mConnections.clear();
    }
    for (auto& t : threads) t.join();
    {
        std::lock_guard<std::mutex> lock(mConnectionsMutex);
        mFinished.clear();
    }
    for (int* fd : {&mListenFd, &mUdpFd, &mWakePipe[0], &mWakePipe[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    mTcpPort = mUdpPort = 0;
}

size_t ZKR4NubServer::ConnectionCount() {
    std::lock_guard<std::mutex> lock(mConnectionsMutex);
    return mConnections.size() - mFinished.size();
}

void ZKR4NubServer::ReapFinished() {
    std::vector<std::thread> done;
    {
        std::lock_guard<std::mutex> lock(mConnectionsMutex);
        for (uint64_t id : mFinished) {
            const auto it = mConnections.find(id);
            if (it == mConnections.end()) continue;
            done.push_back(std::move(it->second.thread));
            mConnections.erase(it);
        }
        mFinished.clear();
    }
    for (auto& t : done) t.join();
}

void ZKR4NubServer::AcceptLoop() {
    while (mRunning) {
        ReapFinished();
        pollfd fds[2] = {{mListenFd, POLLIN, 0}, {mWakePipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[1].revents || !mRunning) break;
        if (!(fds[0].revents & POLLIN)) continue;
        const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: the pending connection keeps the
            // socket readable, so pause rather than retry at once.
            ++mAcceptFailures;
            pollfd wake{mWakePipe[0], POLLIN, 0};
            poll(&wake, 1, kAcceptPauseMs);
            continue;
        }
        std::lock_guard<std::mutex> lock(mConnectionsMutex);
        if (mConnections.size() - mFinished.size() >= mSettings.maxConnections) {
            close(fd);  // refused: the client sees the connection closed
            continue;
        }
        const uint64_t id = mNextConnection++;
        Connection& connection = mConnections[id];
        connection.fd = fd;
        try {
            connection.thread = std::thread(&ZKR4NubServer::ServeConnection, this, id, fd);
        } catch (const std::system_error&) {
            mConnections.erase(id);
            close(fd);
            ++mAcceptFailures;
        }
    }
}

int ZKR4NubServer::ReadPacket(int fd, ZKR4NubPkt* pkt) {
    using Clock = std::chrono::steady_clock;
    auto* bytes = reinterpret_cast<uint8_t*>(pkt);
    uint32_t have = 0;
    uint32_t want = ZKR4_NUB_HEADER_SIZE;
    Clock::time_point deadline;
    while (have < want) {
        int timeoutMs = -1;  // idle: no limit
        if (have > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return -1;
            timeoutMs = int(left);
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {mWakePipe[0], POLLIN, 0}};
        const int rc = poll(fds, 2, timeoutMs);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return -1;
        if (!mRunning || fds[1].revents) return 0;
        if (rc == 0) return -1;  // the rest of the packet did not come in time
        const ssize_t n = recv(fd, bytes + have, want - have, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return -1;
        if (n == 0) return 0;
        if (have == 0) deadline = Clock::now() + std::chrono::milliseconds(mSettings.packetTimeoutMs);
        have += uint32_t(n);
        if (want == ZKR4_NUB_HEADER_SIZE && have == ZKR4_NUB_HEADER_SIZE) {
            deNBOifyZKR4NubPkt(pkt, have);
            if (pkt->hdr.dataLength > ZKR4_NUB_MAX_DATA) return -1;
            want += pkt->hdr.dataLength;
        }
    }
    return int(have);
}

void ZKR4NubServer::ServeConnection(uint64_t id, int fd) {
    // A client that hung up ends a long wait served for it.
    const auto abandoned = [fd] {
        pollfd p{fd, POLLRDHUP, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
    };
    auto query = std::make_unique<ZKR4NubPkt>();
    while (mRunning) {
        // Anything but a whole packet ends the connection: a late or broken
        // packet leaves no way back into step.
        const int n = ReadPacket(fd, query.get());
        if (n <= 0) break;
        auto reply = Answer(*query, uint32_t(n), abandoned);
        if (!reply) continue;
        int length = int(ZKR4_NUB_HEADER_SIZE + reply->hdr.dataLength);
        NBOifyZKR4NubPkt(reply.get());
        if (sendall(fd, reply.get(), &length) != 0) break;
    }
    std::lock_guard<std::mutex> lock(mConnectionsMutex);
    close(fd);
    const auto it = mConnections.find(id);
    if (it != mConnections.end()) it->second.fd = -1;
    mFinished.push_back(id);
}

bool ZKR4NubServer::WaitForInterrupt(int32_t handle, INTERRUPT_ENUMS kind, uint32_t timeoutMs,
                                     const std::function<bool()>& abandoned) {
    using Clock = std::chrono::steady_clock;
    if (timeoutMs > mSettings.maxInterruptWaitMs) timeoutMs = mSettings.maxInterruptWaitMs;
    const auto start = Clock::now();
    uint32_t left = timeoutMs;
    // In slices, so that a client going away or Stop ends the wait.
    for (;;) {
        const uint32_t slice = left < kWaitSliceMs ? left : kWaitSliceMs;
        if (mBackend->WaitForInterrupt(handle, kind, slice)) return true;
        if (left <= slice || !mRunning || (abandoned && abandoned())) return false;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (elapsed >= timeoutMs) return false;
        left = timeoutMs - uint32_t(elapsed);
    }
}

bool ZKR4NubServer::IsDiscoveryQuery(const ZKR4NubPkt& pkt, size_t bytesReceived) {
    // As the discovery client builds it: a known version, the query's tag
    // and a 4-byte payload, nothing more.
    const uint32_t dataLength = uint32_t(std::strlen(nubQueryRespStr(2, kNubDiscoverQuery))) + 1 + 4;
    return pkt.hdr.protocolVersion >= 1 && pkt.hdr.protocolVersion <= 3 && pkt.hdr.dataLength == dataLength &&
           bytesReceived == ZKR4_NUB_HEADER_SIZE + dataLength && isZKR4NubPacketType(&pkt, kNubDiscoverQuery);
}

void ZKR4NubServer::DiscoveryLoop() {
    auto pkt = std::make_unique<ZKR4NubPkt>();
    while (mRunning) {
        pollfd fds[2] = {{mUdpFd, POLLIN, 0}, {mWakePipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[1].revents || !mRunning) break;
        if (!(fds[0].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = recvfrom(mUdpFd, pkt.get(), sizeof(ZKR4NubPkt), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < static_cast<ssize_t>(ZKR4_NUB_HEADER_SIZE)) continue;
        deNBOifyZKR4NubPkt(pkt.get(), uint32_t(n));
        if (!IsDiscoveryQuery(*pkt, size_t(n))) continue;

        ReplyBuilder r(2, kNubDiscoverResponse, sizeof(ZKR4DiscoverRespPayload));
        if (!r.pkt) continue;
        const auto boards = mBackend->Inventory();
        const uint32_t count = boards.size() < ZKR4_NUB_MAX_BOARDS ? uint32_t(boards.size()) : ZKR4_NUB_MAX_BOARDS;
        NubPutU32(r.payload, count);
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* e = r.payload + 4 + 44 * i;
            NubPutU32(e, boards[i].boardNumber);
            NubPutU32(e + 4, boards[i].boardType);
            NubPutU32(e + 8, boards[i].boardID);
            std::memcpy(e + 12, boards[i].boardDesc, sizeof boards[i].boardDesc);
            e[12 + sizeof boards[i].boardDesc - 1] = 0;
        }
        const size_t length = ZKR4_NUB_HEADER_SIZE + r.pkt->hdr.dataLength;
        NBOifyZKR4NubPkt(r.pkt.get());
        sendto(mUdpFd, r.pkt.get(), length, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    }
}

std::unique_ptr<ZKR4NubPkt> ZKR4NubServer::Answer(const ZKR4NubPkt& queryIn, uint32_t bytesReceived,
                                                  const std::function<bool()>& abandoned) {
    if (bytesReceived < ZKR4_NUB_HEADER_SIZE || queryIn.hdr.dataLength > ZKR4_NUB_MAX_DATA ||
        queryIn.hdr.dataLength > bytesReceived - ZKR4_NUB_HEADER_SIZE)
        return nullptr;
    ZKR4NubPkt& query = const_cast<ZKR4NubPkt&>(queryIn);
    const uint8_t* q = GetNubPktPayloadPtr(&query);
    const uint32_t qSize = GetNubPktPayloadSize(&query);
    if (!q) return nullptr;
    const uint32_t version = query.hdr.protocolVersion;
    auto is = [&](ZKR4NubPktType t) { return isZKR4NubPacketType(&query, t); };
    auto U32 = [&](uint32_t off) { return NubGetU32(q + off); };

    if (is(kNubOpenQuery)) {
        if (qSize < 8) return nullptr;
        ReplyBuilder r(mSettings.protocolVersion, kNubOpenResponse, 12);
        if (!r.pkt) return nullptr;
        NubPutU32(r.payload, U32(0));
        NubPutU32(r.payload + 4, U32(4));
        NubPutU32(r.payload + 8, uint32_t(mBackend->Open(uint16_t(U32(0)), uint16_t(U32(4)))));
        return std::move(r.pkt);
    }

    // Every other query starts with the handle.
    if (qSize < 4) return nullptr;
    const int32_t handle = int32_t(U32(0));
    const bool valid = mBackend->IsValidHandle(handle);
    const uint32_t replyHandle = uint32_t(valid ? handle : INVALID_NUB_HANDLE);

    if (is(kNubRead1Query) || is(kNubWrite1Query)) {
        if (qSize < 24) return nullptr;
        const bool read = is(kNubRead1Query);
        ReplyBuilder r(version, read ? kNubRead1Response : kNubWrite1Response, 24);
        if (!r.pkt) return nullptr;
        uint32_t value = U32(8);
        bool ok = valid && (read ? mBackend->ReadRegister(handle, U32(4), value, U32(12), U32(16))
                                 : mBackend->WriteRegister(handle, U32(4), value, U32(12), U32(16)));
        NubPutU32(r.payload, replyHandle);
        NubPutU32(r.payload + 4, U32(4));
        if (read) NubPutU32(r.payload + 8, ok ? value : 0);
        NubPutU32(r.payload + 20, ok ? 1 : 0);
        return std::move(r.pkt);
    }

    if (is(kNubACCtrlQuery) || is(kNubGetACQuery)) {
        const bool status = is(kNubGetACQuery);
        if (qSize < 16 || (!status && qSize < 44)) return nullptr;
        // Status carries its record; control commands take none. Commands
        // that need other records (frame stamps, transfers) are refused.
        const uint32_t cmd = U32(8);
        const bool allowed = status ? cmd == eGetAutoCirc : IsRemoteControlCommand(cmd);
        AUTOCIRCULATE_DATA command{};
        AUTOCIRCULATE_STATUS_STRUCT record{};
        static_assert(sizeof record == kNubStatusRecordSize, "status record travels whole");
        NubStore<uint32_t>(&command, 0, cmd);
        NubStore<uint32_t>(&command, 4, U32(12));
        if (!status) NubStore<uint32_t>(&command, 32, U32(40));
        if (status) {
            NubStore<uint32_t>(&record, 0, U32(12));
            command.pointer1 = &record;
        }
        const bool ok = valid && allowed && mBackend->AutoCirculate(handle, command);
        ReplyBuilder r(version, status ? kNubGetACResponse : kNubACCtrlResponse, status ? 104 : 72);
        if (!r.pkt) return nullptr;
        NubPutU32(r.payload, replyHandle);
        NubPutU32(r.payload + 4, ok ? 1 : 0);
        if (status) {
            NubPutStatusRecord(r.payload + 12, &record);
        }
        return std::move(r.pkt);
    }

    if (is(kNubWaitIntQuery)) {
        if (qSize < 16) return nullptr;
        // A kind the driver does not know is refused at once, never waited on.
        const uint32_t kind = U32(8);
        const bool ok = valid && kind < uint32_t(eNumInterruptTypes) &&
                        WaitForInterrupt(handle, INTERRUPT_ENUMS(kind), U32(12), abandoned);
        ReplyBuilder r(version, kNubWaitIntResponse, 16);
        if (!r.pkt) return nullptr;
        NubPutU32(r.payload, replyHandle);
        NubPutU32(r.payload + 4, ok ? 1 : 0);
        return std::move(r.pkt);
    }

    if (is(kNubGetBFIQuery)) {
        if (qSize < 12 + kNubBitfileInfoSize) return nullptr;
        BITFILE_INFO_STRUCT info{};
        NubStore<uint32_t>(&info, 88, U32(12 + 88));
        const bool ok = valid && mBackend->GetBitFileInformation(handle, info, ZKR4BitFileType(U32(8)));
        ReplyBuilder r(version, kNubGetBFIResponse, 12 + kNubBitfileInfoSize);
        if (!r.pkt) return nullptr;
        NubPutU32(r.payload, replyHandle);
        NubPutU32(r.payload + 4, ok ? 1 : 0);
        NubPutBitfileInfo(r.payload + 12, &info);
        return std::move(r.pkt);
    }

    if (is(kNubGetBIQuery)) {
        BUILD_INFO_STRUCT info{};
        const bool ok = valid && mBackend->GetBuildInformation(handle, info);
        ReplyBuilder r(version, kNubGetBIResponse, 2056);
        if (!r.pkt) return nullptr;
        NubPutU32(r.payload, replyHandle);
        NubPutU32(r.payload + 4, ok ? 1 : 0);
        NubPutU32(r.payload + 8, NubLoad<uint32_t>(&info, 0));
        NubPutU32(r.payload + 12, NubLoad<uint32_t>(&info, 4));
        std::memcpy(r.payload + 16, reinterpret_cast<const uint8_t*>(&info) + 8, 1024);
        return std::move(r.pkt);
    }

    if (is(kNubDLTPQuery)) {
        if (qSize < 28) return nullptr;
        const bool ok = valid && mBackend->DownloadTestPattern(handle, ZKR4Channel(U32(8)),
                                                               ZKR4FrameBufferFormat(U32(12)), uint16_t(U32(16)),
                                                               U32(20) != 0, U32(24));
        ReplyBuilder r(version, kNubDLTPResponse, 28);
        if (!r.pkt) return nullptr;
        NubPutU32(r.payload, replyHandle);
        NubPutU32(r.payload + 4, ok ? 1 : 0);
        return std::move(r.pkt);
    }

    if (is(kNubReadMQuery)) {
        if (qSize < 16) return nullptr;
        const uint32_t count = U32(4);
        if (count > kMaxMultiRegisters || qSize < 16 + 16 * count) return nullptr;
        ReplyBuilder r(version, kNubReadMResponse, 16 + 16 * count);
        if (!r.pkt) return nullptr;
        uint32_t done = 0;
        for (; valid && done < count; ++done) {
            const uint8_t* in = q + 16 + 16 * done;
            uint32_t value = 0;
            if (!mBackend->ReadRegister(handle, NubGetU32(in), value, NubGetU32(in + 8), NubGetU32(in + 12))) break;
            NubPutU32(r.payload + 16 + 16 * done, NubGetU32(in));
            NubPutU32(r.payload + 20 + 16 * done, value);
        }
        NubPutU32(r.payload, replyHandle);
        NubPutU32(r.payload + 4, count);
        NubPutU32(r.payload + 8, valid && done == count ? 1 : 0);
        NubPutU32(r.payload + 12, done);
        return std::move(r.pkt);
    }

    if (is(kNubGetDVQuery)) {
        uint32_t driverVersion = 0;
        const bool ok = valid && mBackend->GetDriverVersion(handle, driverVersion);
        ReplyBuilder r(version, kNubGetDVResponse, 12);
        if (!r.pkt) return nullptr;
        NubPutU32(r.payload, replyHandle);
        NubPutU32(r.payload + 4, ok ? 1 : 0);
        NubPutU32(r.payload + 8, driverVersion);
        return std::move(r.pkt);
    }
    return nullptr;
}
