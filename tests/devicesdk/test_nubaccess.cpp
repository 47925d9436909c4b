// Remote device access: the client functions against the loopback device
// server, and against a scripted peer for the failure paths.
#include "zkr4nubaccess.h"
#include "zkr4nubserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// In-memory device behind the server. Handle 7 is its one valid handle, and Open gives it out for
// index 0 only. Tests set its fields directly to steer a reply and read them afterwards to see
// which arguments arrived through the server.
class FakeBackend : public ZKR4NubBackend {
public:
    // Looked up with operator[], so a register that no test has set is created on first use and
    // reads as 0.
    std::map<uint32_t, uint32_t> registers;
    // The default is a number no test uses, so no register fails until a test names one.
    uint32_t failRegister = 0xFFFFFFFF;  // reads of this register fail
    AUTOCIRCULATE_DATA lastCommand{};
    bool waitResult = true;
    uint32_t lastWaitTimeout = 0;

    std::vector<ZKR4DiscoverBoardEntry> Inventory() override {
        ZKR4DiscoverBoardEntry e{};
        e.boardNumber = 0;
        e.boardType = 256;
        e.boardID = DEVICE_ID_PELM4;
        std::strcpy(e.boardDesc, "PELM 4");
        return {e};
    }
    int32_t Open(uint16_t index, uint16_t) override { return index == 0 ? 7 : INVALID_NUB_HANDLE; }
    bool IsValidHandle(int32_t h) override { return h == 7; }
    // Masks first, then shifts down: with 0x50 stored, mask 0xF0 and shift 4 give 5. The failing
    // register returns before value is assigned.
    bool ReadRegister(int32_t, uint32_t reg, uint32_t& value, uint32_t mask, uint32_t shift) override {
        if (reg == failRegister) return false;
        value = (registers[reg] & mask) >> shift;
        return true;
    }
    // Shifts up, then masks, and keeps the bits outside the mask: value 5 with shift 4 and mask
    // 0xF0 turns 0 into 0x50. This mirrors ReadRegister, so the same mask and shift read the value
    // back.
    bool WriteRegister(int32_t, uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) override {
        registers[reg] = (registers[reg] & ~mask) | ((value << shift) & mask);
        return reg != failRegister;
    }
    // Keeps a copy of each command for the tests to inspect. Only command 4 with a pointer
    // produces data: it writes marker values at fixed byte offsets, which FrameRingCommands reads
    // back at the same offsets on the client side.
    bool AutoCirculate(int32_t, AUTOCIRCULATE_DATA& command) override {
        lastCommand = command;
        if (command.eCommand == 4 && command.pointer1) {
            auto* s = static_cast<uint8_t*>(command.pointer1);
            // Five words fill bytes 0 to 19, so the 64-bit value that follows starts at offset 20.
            // That is not a multiple of 8, which is why memcpy is used rather than a store through
            // a uint64_t pointer.
            const uint32_t words[] = {uint32_t(command.crosspoint), 5, 0, 7, 3};
            std::memcpy(s, words, sizeof words);
            const uint64_t big = 0x123456789ABCDEF0ULL;
            std::memcpy(s + 20, &big, 8);
            const uint32_t level = 2, flag = 1;
            std::memcpy(s + 60, &level, 4);
            std::memcpy(s + 64, &flag, 4);
        }
        return true;
    }
    bool WaitForInterrupt(int32_t, INTERRUPT_ENUMS, uint32_t timeoutMs) override {
        lastWaitTimeout = timeoutMs;
        return waitResult;
    }
    // Fills the struct by byte offset: four words at 0 to 15, strings at 16 and 48, a word at 68
    // and a string at 72. InformationQueries checks 12, 48, 68 and 72, so a changed offset here
    // needs the same change there.
    bool GetBitFileInformation(int32_t, BITFILE_INFO_STRUCT& info, ZKR4BitFileType) override {
        auto* b = reinterpret_cast<uint8_t*>(&info);
        const uint32_t words[] = {1, 2, 3, 4242};
        std::memcpy(b, words, sizeof words);
        std::strcpy(reinterpret_cast<char*>(b + 16), "2015/03/12");
        std::strcpy(reinterpret_cast<char*>(b + 48), "pelm_4_quad");
        const uint32_t type = 9;
        std::memcpy(b + 68, &type, 4);
        std::strcpy(reinterpret_cast<char*>(b + 72), "XXXXXXXX");  // never copied to the client
        return true;
    }
    bool GetBuildInformation(int32_t, BUILD_INFO_STRUCT& info) override {
        auto* b = reinterpret_cast<uint8_t*>(&info);
        const uint32_t words[] = {11, 12};
        std::memcpy(b, words, sizeof words);
        std::strcpy(reinterpret_cast<char*>(b + 8), "built here");
        return true;
    }
    // Succeeds for n up to 9, so a test picks the outcome by its last argument: 3 passes and 30
    // fails.
    bool DownloadTestPattern(int32_t, ZKR4Channel, ZKR4FrameBufferFormat, uint16_t, bool, uint32_t n) override {
        return n < 10;
    }
    bool GetDriverVersion(int32_t, uint32_t& version) override {
        version = 0x0C020000;
        return true;
    }
};

// Runs a real server on loopback with one connected client socket per test. The backend is shared
// with the server and must stay declared before it, because members are initialised in declaration
// order and the server's initialiser uses it.
struct ServerFixture : public ::testing::Test {
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    ZKR4NubServer server{backend};
    int sock = -1;
    int32_t handle = INVALID_NUB_HANDLE;
    uint32_t version = 0;

    // Port 0 lets the system pick free ports, so tests running side by side don't collide. The
    // connection has to come after Start, since Host() builds its address from the port the server
    // then reports.
    void StartServer(uint32_t protocolVersion = 3) {
        ZKR4NubServerSettings settings;
        settings.tcpPort = 0;
        settings.udpPort = 0;
        settings.protocolVersion = protocolVersion;
        std::string error;
        ASSERT_TRUE(server.Start(settings, &error)) << error;
        ASSERT_EQ(ZKR4ConnectToNub(Host().c_str(), &sock), 0);
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(server.TcpPort()); }
    void SetUp() override { StartServer(); }
    // The socket is still -1 if the server failed to start, hence the check. A test that
    // reconnects must leave its newest socket in sock, because that is the one closed here.
    void TearDown() override {
        if (sock >= 0) close(sock);
    }
    // Fills handle and version, which later remote calls pass back. An ASSERT in a helper returns
    // from the helper only, so after a failure here the calling test still runs on.
    void OpenDevice() {
        ASSERT_EQ(ZKR4OpenRemoteCard(sock, 0, 256, &handle, &version), 0);
        ASSERT_EQ(handle, 7);
        ASSERT_EQ(version, 3u);
    }
};

TEST_F(ServerFixture, RegisterReadWriteWithMaskAndShift) {
    OpenDevice();
    // Stores 0x5 shifted into bits 4 to 7, so the full read gives 0x50 and the read with the same
    // mask and shift gives 0x5 again.
    EXPECT_EQ(ZKR4WriteRegisterRemote(sock, handle, version, 12, 0x5, 0xF0, 4), 0);
    uint32_t value = 0;
    EXPECT_EQ(ZKR4ReadRegisterRemote(sock, handle, version, 12, &value, 0xFFFFFFFF, 0), 0);
    EXPECT_EQ(value, 0x50u);
    EXPECT_EQ(ZKR4ReadRegisterRemote(sock, handle, version, 12, &value, 0xF0, 4), 0);
    EXPECT_EQ(value, 0x5u);

    backend->failRegister = 99;
    // A nonzero marker, so that a failed read which cleared or overwrote the output would show up.
    value = 1234;
    EXPECT_EQ(ZKR4ReadRegisterRemote(sock, handle, version, 99, &value, 0xFFFFFFFF, 0), kNubReadFailed);
    EXPECT_EQ(value, 1234u);  // untouched on failure
    EXPECT_EQ(ZKR4WriteRegisterRemote(sock, handle, version, 99, 1, 0xFFFFFFFF, 0), kNubWriteFailed);
}

TEST_F(ServerFixture, BadHandleRepliesAreFailures) {
    int32_t bad = INVALID_NUB_HANDLE;
    uint32_t v = 0;
    // Board index 5 makes the backend's Open return the invalid handle.
    EXPECT_EQ(ZKR4OpenRemoteCard(sock, 5, 256, &bad, &v), kNubInvalidHandle);
    EXPECT_EQ(bad, INVALID_NUB_HANDLE);
    EXPECT_EQ(v, 3u);  // the version is kept even so
    // The calls below pass handle 3, which the backend's IsValidHandle rejects, and a literal
    // version 3 because this test never opens a device.
    uint32_t value = 0;
    // Handle -1 with success 0: the failure code wins over -7.
    EXPECT_EQ(ZKR4ReadRegisterRemote(sock, 3, 3, 1, &value, 0xFFFFFFFF, 0), kNubReadFailed);
    EXPECT_EQ(ZKR4GetDriverVersionRemote(sock, 3, 3, &value), kNubDriverVersionFailed);
    EXPECT_EQ(ZKR4WaitForInterruptRemote(sock, 3, 3, INTERRUPT_ENUMS(0), 10), kNubWaitFailed);
}

TEST_F(ServerFixture, MultiRegisterRead) {
    OpenDevice();
    for (uint32_t r = 0; r < 600; ++r) backend->registers[r] = r * 3;
    // One entry more than a single request may carry: 510 registers are accepted, while 511 are
    // refused with kNubBuildFailed.
    std::vector<ZKR4ReadWriteRegisterSingle> regs(511);
    for (uint32_t i = 0; i < regs.size(); ++i) regs[i] = {i, 0, 0xFFFFFFFF, 0};
    uint32_t failed = 0xDEAD;
    EXPECT_EQ(ZKR4ReadRegisterMultiRemote(sock, handle, version, 510, &failed, regs.data()), 0);
    EXPECT_EQ(regs[509].registerValue, 509u * 3);
    EXPECT_EQ(ZKR4ReadRegisterMultiRemote(sock, handle, version, 511, &failed, regs.data()), kNubBuildFailed);

    backend->failRegister = 3;
    // Clears the results of the first read; otherwise regs[2] would still hold 6 and the check
    // below would pass without a new copy.
    for (auto& r : regs) r.registerValue = 0;
    EXPECT_EQ(ZKR4ReadRegisterMultiRemote(sock, handle, version, 6, &failed, regs.data()), kNubReadMultiFailed);
    // Entry i asks for register i, so the entry's index and the register's number are both 3 here
    // and this check can't tell them apart.
    EXPECT_EQ(failed, 3u);
    EXPECT_EQ(regs[2].registerValue, 6u);
    EXPECT_EQ(regs[3].registerValue, 0u);  // not copied past the failure
}

TEST_F(ServerFixture, FrameRingCommands) {
    OpenDevice();
    AUTOCIRCULATE_STATUS_STRUCT status{};
    AUTOCIRCULATE_DATA cmd{};
    cmd.eCommand = AUTO_CIRC_COMMAND(4);
    cmd.crosspoint = ZKR4Crosspoint(2);
    // The status comes back through this pointer, so the struct must outlive the call.
    cmd.pointer1 = &status;
    ASSERT_EQ(ZKR4AutoCirculateRemote(sock, handle, version, cmd), 0);
    const auto* s = reinterpret_cast<const uint8_t*>(&status);
    uint32_t word;
    // Offsets 4, 20 and 60 are those FakeBackend::AutoCirculate writes. Reading with memcpy avoids
    // an unaligned 64-bit load at offset 20.
    std::memcpy(&word, s + 4, 4);
    EXPECT_EQ(word, 5u);
    uint64_t big;
    std::memcpy(&big, s + 20, 8);
    EXPECT_EQ(big, 0x123456789ABCDEF0ULL);
    std::memcpy(&word, s + 60, 4);
    EXPECT_EQ(word, 2u);

    AUTOCIRCULATE_DATA pause{};
    pause.eCommand = AUTO_CIRC_COMMAND(3);
    pause.crosspoint = ZKR4Crosspoint(1);
    pause.flag1 = 1;
    EXPECT_EQ(ZKR4AutoCirculateRemote(sock, handle, version, pause), 0);
    // The command is read from the backend, which shows that its number and flag crossed the
    // connection and were not merely accepted by the client.
    EXPECT_EQ(uint32_t(backend->lastCommand.eCommand), 3u);
    EXPECT_EQ(backend->lastCommand.flag1, 1u);

    // Commands the client refuses with kNubBuildFailed. The number is streamed into the message so
    // that a failure names the command.
    for (uint32_t c : {0u, 5u, 7u, 8u, 15u}) {
        AUTOCIRCULATE_DATA other{};
        other.eCommand = AUTO_CIRC_COMMAND(c);
        EXPECT_EQ(ZKR4AutoCirculateRemote(sock, handle, version, other), kNubBuildFailed) << c;
    }
}

TEST_F(ServerFixture, InformationQueries) {
    OpenDevice();
    BITFILE_INFO_STRUCT info;
    // Prefilling with 0xAB makes bytes the client leaves alone distinguishable from bytes it
    // copies, zeros included.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(ZKR4DriverGetBitFileInformationRemote(sock, handle, version, info, ZKR4BitFileType(0)), 0);
    const auto* b = reinterpret_cast<const uint8_t*>(&info);
    uint32_t word;
    std::memcpy(&word, b + 12, 4);
    EXPECT_EQ(word, 4242u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 48), "pelm_4_quad");
    std::memcpy(&word, b + 68, 4);
    EXPECT_EQ(word, 9u);
    EXPECT_EQ(b[72], 0xAB);  // part name and trailing bytes keep the caller's bytes
    EXPECT_EQ(b[1000], 0xAB);

    BUILD_INFO_STRUCT build{};
    ASSERT_EQ(ZKR4DriverGetBuildInformationRemote(sock, handle, version, build), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&build) + 8, "built here");

    uint32_t dv = 0;
    EXPECT_EQ(ZKR4GetDriverVersionRemote(sock, handle, version, &dv), 0);
    EXPECT_EQ(dv, 0x0C020000u);
    EXPECT_EQ(ZKR4DownloadTestPatternRemote(sock, handle, version, ZKR4Channel(0), ZKR4FrameBufferFormat(0), 0xFFFF, true, 3), 0);
    EXPECT_EQ(ZKR4DownloadTestPatternRemote(sock, handle, version, ZKR4Channel(0), ZKR4FrameBufferFormat(0), 0xFFFF, true, 30),
              kNubTestPatternFailed);
    EXPECT_EQ(ZKR4WaitForInterruptRemote(sock, handle, version, INTERRUPT_ENUMS(0), 50), 0);
    // Shows that the caller's timeout reaches the backend unchanged.
    EXPECT_EQ(backend->lastWaitTimeout, 50u);
}

// Restarts the server at versions 1 and 2. Register access and frame ring commands must work at
// both, while the build information query, which succeeds at version 3, must be refused with
// kNubBuildFailed.
TEST_F(ServerFixture, OlderProtocolVersionsChooseTheirTags) {
    for (uint32_t v : {1u, 2u}) {
        // SetUp has already started a version 3 server and connected to it. Both ends are shut
        // down first, because StartServer starts the same server object again and overwrites sock.
        server.Stop();
        close(sock);
        StartServer(v);
        ASSERT_EQ(ZKR4OpenRemoteCard(sock, 0, 256, &handle, &version), 0);
        EXPECT_EQ(version, v);
        backend->registers[4] = 44;
        uint32_t value = 0;
        EXPECT_EQ(ZKR4ReadRegisterRemote(sock, handle, version, 4, &value, 0xFFFFFFFF, 0), 0) << v;
        EXPECT_EQ(value, 44u);
        AUTOCIRCULATE_DATA stop{};
        stop.eCommand = AUTO_CIRC_COMMAND(2);
        EXPECT_EQ(ZKR4AutoCirculateRemote(sock, handle, version, stop), 0) << v;
        BUILD_INFO_STRUCT build{};
        EXPECT_EQ(ZKR4DriverGetBuildInformationRemote(sock, handle, version, build), kNubBuildFailed) << v;
    }
}

TEST_F(ServerFixture, DiscoveryAnswersWithInventory) {
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(udp, 0);
    uint8_t* payload = nullptr;
    std::unique_ptr<ZKR4NubPkt> q(BuildNubBasePacket(2, kNubDiscoverQuery, 4, &payload));
    NubPutU32(payload, 0x1234);
    // The length is taken while the header is still in host order. After NBOifyZKR4NubPkt a
    // dataLength of 4 would read as 0x04000000 on a little-endian machine.
    const size_t len = ZKR4_NUB_HEADER_SIZE + q->hdr.dataLength;
    NBOifyZKR4NubPkt(q.get());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.UdpPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(sendto(udp, q.get(), len, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), ssize_t(len));
    ZKR4NubPkt reply{};
    const int n = recvfromtimeout(udp, &reply, sizeof reply, 2, nullptr, nullptr);
    close(udp);
    ASSERT_GT(n, 64);
    // The reply has to be converted back to host order before its type and payload size are
    // examined.
    ASSERT_TRUE(deNBOifyZKR4NubPkt(&reply, uint32_t(n)));
    ASSERT_TRUE(isZKR4NubPacketType(&reply, kNubDiscoverResponse));
    const uint8_t* inv = GetNubPktPayloadPtr(&reply);
    // The payload is the full fixed-size struct even though the inventory holds a single board.
    ASSERT_EQ(GetNubPktPayloadSize(&reply), sizeof(ZKR4DiscoverRespPayload));
    EXPECT_EQ(NubGetU32(inv), 1u);
    // The board ID at offset 12 and the description at offset 16 are the values
    // FakeBackend::Inventory supplies.
    EXPECT_EQ(NubGetU32(inv + 12), uint32_t(DEVICE_ID_PELM4));
    EXPECT_STREQ(reinterpret_cast<const char*>(inv + 16), "PELM 4");
}

// A peer that answers each query with whatever the script says.
class ScriptedPeer {
public:
    using Script = std::function<void(int fd, const ZKR4NubPkt& query)>;
    // Binds to port 0 and reads the chosen port back with getsockname. Listening starts before the
    // constructor returns, so a client can connect even if the thread has not reached accept yet.
    // The thread starts last because it uses the other members.
    explicit ScriptedPeer(Script script) : mScript(std::move(script)) {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(mListen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t l = sizeof sa;
        getsockname(mListen, reinterpret_cast<sockaddr*>(&sa), &l);
        mPort = ntohs(sa.sin_port);
        listen(mListen, 1);
        mThread = std::thread([this] {
            const int fd = accept(mListen, nullptr, nullptr);
            ZKR4NubPkt query{};
            // Serves one connection, until recvNubPacket returns zero or less or mCloseAfter ends
            // it after the first answer. The script runs on this thread, so whatever it shares
            // with the test needs care.
            while (fd >= 0 && recvNubPacket(fd, &query, 5000) > 0) {
                mScript(fd, query);
                if (mCloseAfter) break;
            }
            if (fd >= 0) close(fd);
        });
    }
    // Joining first keeps the script and the listening socket alive while the thread uses them. A
    // test must connect once, or accept never returns and the join waits forever.
    ~ScriptedPeer() {
        mThread.join();
        close(mListen);
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(mPort); }
    // When true, the peer hangs up after answering one query. Set it before the client sends that
    // query.
    bool mCloseAfter = false;

private:
    Script mScript;
    int mListen = -1;
    uint16_t mPort = 0;
    std::thread mThread;
};

// Sends the bytes exactly as given, so packets must already be in network order. sendall takes the
// length through a pointer, hence the local copy.
void SendRaw(int fd, const void* data, size_t n) {
    int len = int(n);
    sendall(fd, data, &len);
}

// A well-formed register-read reply carrying `value`.
std::vector<uint8_t> ReadReply(uint32_t value) {
    uint8_t* p = nullptr;
    std::unique_ptr<ZKR4NubPkt> r(BuildNubBasePacket(3, kNubRead1Response, 24, &p));
    // The handle 7 goes at offset 0, matching the one ReadVia passes, the value at offset 8 and
    // the success flag at offset 20.
    NubPutU32(p, 7);
    NubPutU32(p + 8, value);
    NubPutU32(p + 20, 1);
    const size_t n = ZKR4_NUB_HEADER_SIZE + r->hdr.dataLength;
    NBOifyZKR4NubPkt(r.get());
    const auto* b = reinterpret_cast<const uint8_t*>(r.get());
    // Copied into a vector because the packet is freed when this function returns.
    return std::vector<uint8_t>(b, b + n);
}

// Performs one register read over a fresh connection and returns its result code; 99 stands for a
// failed connect, so that it isn't mistaken for a successful read.
int ReadVia(const ScriptedPeer& peer, uint32_t* value) {
    int s = -1;
    if (ZKR4ConnectToNub(peer.Host().c_str(), &s) != 0) return 99;
    const int rc = ZKR4ReadRegisterRemote(s, 7, 3, 1, value, 0xFFFFFFFF, 0);
    close(s);
    return rc;
}

TEST(NubClientFailures, ReplyInSegmentsIsReadWhole) {
    ScriptedPeer peer([](int fd, const ZKR4NubPkt&) {
        const auto reply = ReadReply(77);
        // Sends 20 bytes at a time, with min covering a shorter last piece. The pauses make it
        // likely that the client sees several partial reads and has to assemble them.
        for (size_t off = 0; off < reply.size(); off += 20) {
            SendRaw(fd, reply.data() + off, std::min<size_t>(20, reply.size() - off));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    peer.mCloseAfter = true;
    uint32_t value = 0;
    EXPECT_EQ(ReadVia(peer, &value), 0);
    EXPECT_EQ(value, 77u);
}

TEST(NubClientFailures, MalformedRepliesAndClosedPeers) {
    struct Case {
        const char* what;
        std::function<void(int)> reply;
        int expected;
    } cases[] = {
        {"peer closes", [](int) {}, kNubPeerClosed},
        {"wrong kind", [](int fd) {
             // The payload has the same 24 bytes as a proper read reply, so it is the packet type
             // that must cause the rejection.
             uint8_t* p = nullptr;
             std::unique_ptr<ZKR4NubPkt> r(BuildNubBasePacket(3, kNubWrite1Response, 24, &p));
             const size_t n = ZKR4_NUB_HEADER_SIZE + r->hdr.dataLength;
             NBOifyZKR4NubPkt(r.get());
             SendRaw(fd, r.get(), n);
         }, kNubNotReadResponse},
        {"oversized length", [](int fd) {
             ZKR4NubPkt r{};
             r.hdr.protocolVersion = 3;
             // Claims 100000 payload bytes but sends only the header. The client must reject the
             // length itself, not wait for data or copy that much into its packet.
             r.hdr.dataLength = 100000;
             NBOifyZKR4NubPkt(&r);
             SendRaw(fd, &r, ZKR4_NUB_HEADER_SIZE);
         }, kNubShortReply},
        {"payload too short", [](int fd) {
             // The type is right, but 4 payload bytes can't hold the value at offset 8 or the flag
             // at offset 20.
             uint8_t* p = nullptr;
             std::unique_ptr<ZKR4NubPkt> r(BuildNubBasePacket(3, kNubRead1Response, 4, &p));
             const size_t n = ZKR4_NUB_HEADER_SIZE + r->hdr.dataLength;
             NBOifyZKR4NubPkt(r.get());
             SendRaw(fd, r.get(), n);
         }, kNubShortReply},
        {"truncated then closed", [](int fd) { SendRaw(fd, ReadReply(1).data(), 40); }, kNubPeerClosed},
    };
    for (const auto& c : cases) {
        // Each case gets its own peer and port. The lambda holds c by reference, which works
        // because the peer's destructor joins the thread before the iteration ends.
        ScriptedPeer peer([&](int fd, const ZKR4NubPkt&) { c.reply(fd); });
        // Closing after the reply is what produces kNubPeerClosed where nothing, or only 40 bytes,
        // was sent.
        peer.mCloseAfter = true;
        uint32_t value = 0;
        EXPECT_EQ(ReadVia(peer, &value), c.expected) << c.what;
    }
}

TEST(NubClientFailures, LateReplyIsNotTakenForTheNextAnswer) {
    // Only the peer's thread touches count. staleSent is atomic because the test thread polls it.
    int count = 0;
    std::atomic<bool> staleSent{false};
    ScriptedPeer peer([&](int fd, const ZKR4NubPkt&) {
        if (++count == 1) {
            // Sleeps 400 ms longer than the client's reply timeout, so the first read has given up
            // before its answer is sent.
            std::this_thread::sleep_for(std::chrono::milliseconds(kNubReplyTimeoutMs + 400));
            const auto stale = ReadReply(1);
            SendRaw(fd, stale.data(), stale.size());
            staleSent = true;
        } else {
            const auto fresh = ReadReply(2);
            SendRaw(fd, fresh.data(), fresh.size());
        }
    });
    int s = -1;
    ASSERT_EQ(ZKR4ConnectToNub(peer.Host().c_str(), &s), 0);
    uint32_t value = 0;
    // The connection stays open after the timeout, so the late answer lands on the very socket the
    // next read uses.
    EXPECT_EQ(ZKR4ReadRegisterRemote(s, 7, 3, 1, &value, 0xFFFFFFFF, 0), kNubTimeout);
    // The late reply arrives before the next question goes out.
    for (int i = 0; i < 30000 && !staleSent; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(staleSent);
    // The stale reply is well formed and carries 1. A result of 2 shows that the client discarded
    // it and waited for the answer to its second query.
    EXPECT_EQ(ZKR4ReadRegisterRemote(s, 7, 3, 1, &value, 0xFFFFFFFF, 0), 0);
    EXPECT_EQ(value, 2u);
    // This peer doesn't hang up by itself. Closing here ends its receive loop, so the destructor's
    // join needn't wait for a receive timeout.
    close(s);
}

TEST(NubClientFailures, NoConnection) {
    uint32_t value = 0;
    // A negative socket must be reported as kNubNoConnection; the same holds for the
    // multi-register call below, which also passes no failure output.
    EXPECT_EQ(ZKR4ReadRegisterRemote(-1, 7, 3, 1, &value, 0xFFFFFFFF, 0), kNubNoConnection);
    ZKR4ReadWriteRegisterSingle r{};
    EXPECT_EQ(ZKR4ReadRegisterMultiRemote(-1, 7, 3, 1, nullptr, &r), kNubNoConnection);
    int s = -1;
    // The .invalid top-level domain is reserved and never resolves, so this exercises the name
    // lookup failure.
    EXPECT_EQ(ZKR4ConnectToNub("no-such-host.invalid", &s), -1);
    // A port nobody listens on: bound, not listening, and held until the
    // connect is refused, so no other program is given it meanwhile.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in sa is 0, so the system picks a free one and getsockname reports which.
    bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t l = sizeof sa;
    getsockname(probe, reinterpret_cast<sockaddr*>(&sa), &l);
    EXPECT_EQ(ZKR4ConnectToNub(("127.0.0.1:" + std::to_string(ntohs(sa.sin_port))).c_str(), &s), -1);
    close(probe);
    if (s >= 0) close(s);
}

}  // namespace
