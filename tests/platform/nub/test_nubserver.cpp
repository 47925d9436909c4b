// The device server under hostile and unlucky clients: records of the right
// size for every frame-ring command, connection limits and reaping, waits
// that end with their client, descriptor exhaustion, packets split across
// segments, and discovery datagrams of the wrong form.
#include "zkr4macdriverinterface.h"
#include "zkr4nubaccess.h"
#include "zkr4nubdevicebackend.h"
#include "zkr4nubserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A backend whose interrupt never comes: a wait lasts its whole time-out,
// unless the test releases it.
class StallingBackend : public ZKR4NubBackend {
public:
    // The test thread sets these members or reads them while the server's threads are inside the
    // backend, hence the atomics.
    std::atomic<bool> release{false};
    std::atomic<int> autoCirculateCalls{0};
    std::atomic<uint32_t> lastCommand{0xFFFFFFFF};
    std::atomic<bool> lastHadStatusRecord{false};
    std::atomic<int> waitCalls{0};

    // One board only, which agrees with Open below: index 0 is the sole index that yields a
    // handle.
    std::vector<ZKR4DiscoverBoardEntry> Inventory() override {
        ZKR4DiscoverBoardEntry e{};
        e.boardID = DEVICE_ID_PELM4;
        std::strcpy(e.boardDesc, "stalling");
        return {e};
    }
    // The handle is 0, so the queries in these tests can leave the handle word at payload offset 0
    // unset.
    int32_t Open(uint16_t index, uint16_t) override { return index == 0 ? 0 : INVALID_NUB_HANDLE; }
    bool IsValidHandle(int32_t h) override { return h == 0; }
    // The value depends on the register number alone, so a reply proves which register was asked
    // for: register 21 reads as 42. Mask and shift are ignored.
    bool ReadRegister(int32_t, uint32_t reg, uint32_t& value, uint32_t, uint32_t) override {
        value = reg * 2;
        return true;
    }
    bool WriteRegister(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return true; }
    // Acts as a check on what the server hands over: success needs a status record for
    // eGetAutoCirc, none for other commands, and the remaining pointers null. The memset writes a
    // whole status structure, so pointer1 must point to at least that many bytes.
    bool AutoCirculate(int32_t, AUTOCIRCULATE_DATA& c) override {
        ++autoCirculateCalls;
        lastCommand = uint32_t(c.eCommand);
        lastHadStatusRecord = c.pointer1 != nullptr;
        if (c.eCommand == eGetAutoCirc && c.pointer1)
            std::memset(c.pointer1, 0, sizeof(AUTOCIRCULATE_STATUS_STRUCT));
        return c.pointer2 == nullptr && c.pointer3 == nullptr && c.pointer4 == nullptr &&
               (c.eCommand == eGetAutoCirc) == (c.pointer1 != nullptr);
    }
    // The call is counted before the wait starts, so a test can watch waitCalls to know that a
    // wait is in progress. The result is false even when released, as no interrupt came.
    bool WaitForInterrupt(int32_t, INTERRUPT_ENUMS, uint32_t timeoutMs) override {
        ++waitCalls;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!release && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
        return false;
    }
    bool GetBitFileInformation(int32_t, BITFILE_INFO_STRUCT&, ZKR4BitFileType) override { return true; }
    bool GetBuildInformation(int32_t, BUILD_INFO_STRUCT&) override { return true; }
    bool DownloadTestPattern(int32_t, ZKR4Channel, ZKR4FrameBufferFormat, uint16_t, bool, uint32_t) override {
        return true;
    }
    bool GetDriverVersion(int32_t, uint32_t& v) override {
        v = 1;
        return true;
    }
};

// Returns a blocking loopback socket that the caller must close, or -1. A failed connect closes
// the socket here, so no descriptor is left behind.
int ConnectTo(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A query as the wire carries it.
std::vector<uint8_t> Query(ZKR4NubPktType type, uint32_t payloadSize, std::initializer_list<std::pair<uint32_t, uint32_t>> words,
                           uint32_t version = 3) {
    // Payload offsets in words are counted in bytes from the start of the payload, and each word
    // is stored through NubPutU32.
    uint8_t* payload = nullptr;
    std::unique_ptr<ZKR4NubPkt> q(BuildNubBasePacket(version, type, payloadSize, &payload));
    for (const auto& w : words) NubPutU32(payload + w.first, w.second);
    // The length has to be taken before the header is turned to network byte order; afterwards
    // dataLength would no longer read as a host number. It covers the tag as well as the payload.
    const size_t length = ZKR4_NUB_HEADER_SIZE + q->hdr.dataLength;
    NBOifyZKR4NubPkt(q.get());
    const auto* bytes = reinterpret_cast<const uint8_t*>(q.get());
    return std::vector<uint8_t>(bytes, bytes + length);
}

// MSG_NOSIGNAL turns a write to a closed connection into a failed send instead of a SIGPIPE that
// would end the test program. A partial send counts as failure.
bool SendBytes(int fd, const uint8_t* data, size_t size) {
    return send(fd, data, size, MSG_NOSIGNAL) == ssize_t(size);
}

// One reply within the limit: its size, 0 or -1 when the server closed or
// reset the connection, -2 when nothing came.
int Receive(int fd, ZKR4NubPkt* reply, int limitMs = 20000) { return recvNubPacket(fd, reply, limitMs); }

// A time-out, -2, is deliberately not a close: a server that just stays silent must fail the tests
// that use this.
bool Closed(int received) { return received == 0 || received == -1; }

uint32_t PayloadWord(ZKR4NubPkt& reply, uint32_t offset) { return NubGetU32(GetNubPktPayloadPtr(&reply) + offset); }

// Polls until the condition holds or the (generous) limit passes.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = 20000ms) {
    // The condition is tested before the clock, so one that already holds returns at once, and
    // false is returned only after a failed test of it.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Linux lists one directory per thread here; the entries that start with a dot are not threads.
// The count is 0 if the directory cannot be opened.
size_t CountThreads() {
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// For /proc/self/maps this gives the number of mappings, as each has a line of its own.
size_t CountLines(const char* path) {
    std::ifstream in(path);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

class NubServer : public ::testing::Test {
protected:
    // Port 0 lets the system pick free ports, whatever the caller's settings say, so tests must
    // ask TcpPort() and UdpPort() after the start. A failed ASSERT leaves this helper only, not
    // the test that called it.
    void Start(ZKR4NubServerSettings settings = {}) {
        settings.tcpPort = 0;
        settings.udpPort = 0;
        std::string error;
        ASSERT_TRUE(server.Start(settings, &error)) << error;
    }
    // The release comes before Stop so that a wait still held in the backend ends and cannot keep
    // the server from stopping.
    void TearDown() override {
        backend->release = true;
        server.Stop();
    }
    // Opens device 0 on a new connection.
    int OpenConnection() {
        // Waiting for the open's reply means that the server has taken the connection and is
        // serving it by the time the descriptor is returned. The caller owns the descriptor; on
        // failure it is closed here and -1 is returned.
        const int fd = ConnectTo(server.TcpPort());
        const auto open = Query(kNubOpenQuery, 12, {});
        ZKR4NubPkt reply{};
        if (fd < 0 || !SendBytes(fd, open.data(), open.size()) || Receive(fd, &reply) <= 0) {
            if (fd >= 0) close(fd);
            return -1;
        }
        return fd;
    }
    // Declared before the server because the server's initialiser uses it; members are initialised
    // in the order of their declaration.
    std::shared_ptr<StallingBackend> backend = std::make_shared<StallingBackend>();
    ZKR4NubServer server{backend};
};

TEST_F(NubServer, FrameRingCommandsGetTheirOwnRecordOrAreRefused) {
    Start();
    const int fd = OpenConnection();
    ASSERT_GE(fd, 0);
    // Here served says whether the command must reach the backend when it comes in a query of this
    // type. The same command can be served in one type and refused in the other, as eGetAutoCirc
    // and eStartAutoCirc show.
    struct Case {
        ZKR4NubPktType type;
        uint32_t command;
        bool served;
    };
    const Case cases[] = {
        {kNubGetACQuery, eGetAutoCirc, true},
        {kNubGetACQuery, eGetFrameStamp, false},
        {kNubGetACQuery, eTransferAutoCirculate, false},
        {kNubGetACQuery, eTransferAutoCirculateEx, false},
        {kNubGetACQuery, eTransferAutoCirculateEx2, false},
        {kNubGetACQuery, eGetFrameStampEx2, false},
        {kNubGetACQuery, eStartAutoCirc, false},
        {kNubACCtrlQuery, eStartAutoCirc, true},
        {kNubACCtrlQuery, eStopAutoCirc, true},
        {kNubACCtrlQuery, ePauseAutoCirc, true},
        {kNubACCtrlQuery, eFlushAutoCirculate, true},
        {kNubACCtrlQuery, eAbortAutoCirc, true},
        {kNubACCtrlQuery, eGetAutoCirc, false},
        {kNubACCtrlQuery, eGetFrameStamp, false},
        {kNubACCtrlQuery, eTransferAutoCirculate, false},
        {kNubACCtrlQuery, eTransferAutoCirculateEx2, false},
        {kNubACCtrlQuery, eGetFrameStampEx2, false},
        {kNubACCtrlQuery, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        // The counter runs on through the whole table, so each case looks at the difference it
        // makes.
        const int before = backend->autoCirculateCalls;
        const bool status = c.type == kNubGetACQuery;
        // The command goes at payload offset 8 and the crosspoint at 12. The two query types have
        // payloads of different sizes, 104 and 72 bytes.
        const auto q = Query(c.type, status ? 104 : 72, {{8, c.command}, {12, 1}});
        ASSERT_TRUE(SendBytes(fd, q.data(), q.size()));
        ZKR4NubPkt reply{};
        ASSERT_GT(Receive(fd, &reply), 0) << c.command;
        EXPECT_TRUE(isZKR4NubPacketType(&reply, status ? kNubGetACResponse : kNubACCtrlResponse));
        // A refusal is still a reply of the matching type, with 0 in the result word at offset 4.
        // The connection stays open, and the next case uses it.
        EXPECT_EQ(PayloadWord(reply, 4), c.served ? 1u : 0u) << c.type << " command " << c.command;
        // A result of 0 alone would not show who refused; an unchanged count shows that the
        // command never got as far as the backend.
        EXPECT_EQ(backend->autoCirculateCalls - before, c.served ? 1 : 0) << c.type << " command " << c.command;
        if (c.served) {
            EXPECT_EQ(backend->lastHadStatusRecord.load(), status);
        }
    }
    close(fd);
}

// Against the simulated driver, whose frame-stamp and transfer calls would
// read and write records larger than a status record.
TEST(NubServerDevice, FrameStampAndTransferQueriesAreRefused) {
    ZKR4NubServer server(std::make_shared<ZKR4NubDeviceBackend>());
    ZKR4NubServerSettings settings;
    settings.tcpPort = 0;
    // Only the TCP side is used here, so the discovery port is not needed.
    settings.discovery = false;
    ASSERT_TRUE(server.Start(settings));
    const int fd = ConnectTo(server.TcpPort());
    ASSERT_GE(fd, 0);
    const auto open = Query(kNubOpenQuery, 12, {});
    ZKR4NubPkt reply{};
    ASSERT_TRUE(SendBytes(fd, open.data(), open.size()));
    ASSERT_GT(Receive(fd, &reply), 0);
    // The open reply carries the handle at offset 8; the queries below send it back at offset 0.
    const uint32_t handle = PayloadWord(reply, 8);
    ASSERT_EQ(handle, 0u);
    for (uint32_t command : {5u, 8u, 11u, 12u, 13u}) {
        const auto q = Query(kNubGetACQuery, 104, {{0, handle}, {8, command}, {12, 1}});
        ASSERT_TRUE(SendBytes(fd, q.data(), q.size()));
        ASSERT_GT(Receive(fd, &reply), 0) << command;
        EXPECT_EQ(PayloadWord(reply, 4), 0u) << command;
    }
    // Sent on the same connection after the refusals, to show that they disturbed neither the
    // stream nor the handle.
    const auto status = Query(kNubGetACQuery, 104, {{0, handle}, {8, eGetAutoCirc}, {12, 1}});
    ASSERT_TRUE(SendBytes(fd, status.data(), status.size()));
    ASSERT_GT(Receive(fd, &reply), 0);
    EXPECT_EQ(PayloadWord(reply, 4), 1u);
    EXPECT_EQ(PayloadWord(reply, 12), 1u);  // the record names the crosspoint asked for
    close(fd);
}

TEST_F(NubServer, FinishedConnectionsLeaveNoThreadsOrMappings) {
    Start();
    // One connection at a time: hang up, and wait for the server to close.
    auto cycle = [&] {
        const int fd = ConnectTo(server.TcpPort());
        ASSERT_GE(fd, 0);
        // Closing only the sending half gives the server an end of stream while this side can
        // still read. The recv below then returns 0 once the server has closed its end.
        shutdown(fd, SHUT_WR);
        char byte;
        EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
        close(fd);
    };
    // These first rounds let one-time allocations settle, so that they are part of the baseline
    // and do not count as growth.
    for (int i = 0; i < 50; ++i) cycle();
    ASSERT_TRUE(Eventually([&] { return server.ConnectionCount() == 0; }));
    cycle();  // the server joins finished connections before it takes the next
    ASSERT_TRUE(Eventually([&] { return server.ConnectionCount() == 0; }));
    // Taken with no connection open and the earlier ones joined, the same state as when the counts
    // are compared below.
    const size_t mappings = CountLines("/proc/self/maps");
    const size_t threads = CountThreads();
    // 400 rounds set against an allowance of 40 mappings: a leak of even one mapping per
    // connection goes far over it, while small changes in the heap do not.
    for (int i = 0; i < 400; ++i) cycle();
    ASSERT_TRUE(Eventually([&] { return server.ConnectionCount() == 0; }));
    cycle();
    ASSERT_TRUE(Eventually([&] { return server.ConnectionCount() == 0; }));
    // Each unjoined thread would keep its stack and guard page mapped.
    EXPECT_LT(CountLines("/proc/self/maps"), mappings + 40);
    // The last connection's thread may still be on its way out.
    EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads; })) << CountThreads() << " threads, " << threads
                                                                        << " before";
}

TEST_F(NubServer, ConnectionsBeyondTheLimitAreRefusedCleanly) {
    ZKR4NubServerSettings settings;
    settings.maxConnections = 3;
    Start(settings);
    std::vector<int> served;
    for (int i = 0; i < 3; ++i) served.push_back(OpenConnection());
    // Checked only after all three opens, so that the limit is known to be used up before the next
    // connect.
    for (int fd : served) ASSERT_GE(fd, 0);

    // The fourth is closed at once; the client's open reports it.
    const int extra = ConnectTo(server.TcpPort());
    // The connect itself succeeds, since the system completes the handshake before the server
    // accepts. The refusal shows only when the client reads.
    ASSERT_GE(extra, 0);
    ZKR4NubPkt reply{};
    EXPECT_TRUE(Closed(Receive(extra, &reply)));
    close(extra);
    CZKR4MacDriverInterface remote;
    const std::string host = "127.0.0.1:" + std::to_string(server.TcpPort());
    EXPECT_FALSE(remote.Open(0, false, DEVICETYPE_ZKR4, host.c_str()));

    // A freed place takes a new client.
    close(served.back());
    served.pop_back();
    // The server notices the hang-up on its own thread. Connecting before the count drops to 2
    // could still meet a full server and be refused.
    ASSERT_TRUE(Eventually([&] { return server.ConnectionCount() == 2; }));
    const int next = OpenConnection();
    EXPECT_GE(next, 0);
    if (next >= 0) close(next);
    for (int fd : served) close(fd);
}

TEST_F(NubServer, LongWaitsEndWithTheirClientOrTheCap) {
    ZKR4NubServerSettings settings;
    // A cap far below Receive's limit of 20 seconds, so that a capped wait is answered in good
    // time and an uncapped one fails the test.
    settings.maxInterruptWaitMs = 300;
    Start(settings);
    // Capped: a wait "for ever" is answered, as failed, after the cap.
    int fd = OpenConnection();
    ASSERT_GE(fd, 0);
    // The kind of interrupt is at offset 8 and the time-out in milliseconds at 12. Uncapped,
    // 0xFFFFFFFF ms would be more than 49 days.
    const auto wait = Query(kNubWaitIntQuery, 16, {{8, 0}, {12, 0xFFFFFFFFu}});
    ASSERT_TRUE(SendBytes(fd, wait.data(), wait.size()));
    ZKR4NubPkt reply{};
    ASSERT_GT(Receive(fd, &reply), 0);
    EXPECT_TRUE(isZKR4NubPacketType(&reply, kNubWaitIntResponse));
    EXPECT_EQ(PayloadWord(reply, 4), 0u);
    close(fd);
    // The connection has to end as usual after a capped wait, once its client has closed.
    ASSERT_TRUE(Eventually([&] { return server.ConnectionCount() == 0; }));
}

TEST_F(NubServer, AWaitForAnUnknownKindIsRefusedAtOnce) {
    ZKR4NubServerSettings settings;
    settings.maxInterruptWaitMs = 300;
    Start(settings);
    const int fd = OpenConnection();
    ASSERT_GE(fd, 0);
    for (uint32_t kind : {41u, 999u, 0xFFFFFFFFu}) {
        // The longest time-out is asked for, so a refusal cannot be mistaken for a wait that
        // simply ran out.
        const auto wait = Query(kNubWaitIntQuery, 16, {{8, kind}, {12, 0xFFFFFFFFu}});
        ASSERT_TRUE(SendBytes(fd, wait.data(), wait.size()));
        ZKR4NubPkt reply{};
        ASSERT_GT(Receive(fd, &reply), 0) << kind;
        EXPECT_TRUE(isZKR4NubPacketType(&reply, kNubWaitIntResponse)) << kind;
        EXPECT_EQ(PayloadWord(reply, 4), 0u) << kind;
    }
    // With the cap at 300 ms a reply would come even if the backend had waited. The count is what
    // proves that the kind was refused before the backend was called.
    EXPECT_EQ(backend->waitCalls, 0);
    // The last kind the driver knows is waited on.
    const auto wait = Query(kNubWaitIntQuery, 16, {{8, uint32_t(eNumInterruptTypes) - 1}, {12, 1}});
    // The highest valid kind is one below eNumInterruptTypes, and the time-out of 1 ms keeps this
    // wait short.
    ASSERT_TRUE(SendBytes(fd, wait.data(), wait.size()));
    ZKR4NubPkt reply{};
    ASSERT_GT(Receive(fd, &reply), 0);
    EXPECT_EQ(backend->waitCalls, 1);
    close(fd);
}

TEST_F(NubServer, AWaitEndsWhenItsClientGoesAway) {
    Start();  // the default cap is far beyond this test's limits
    const int fd = OpenConnection();
    ASSERT_GE(fd, 0);
    const auto wait = Query(kNubWaitIntQuery, 16, {{8, 0}, {12, 0xFFFFFFFFu}});
    ASSERT_TRUE(SendBytes(fd, wait.data(), wait.size()));
    ASSERT_TRUE(Eventually([&] { return server.ConnectionCount() == 1; }));
    close(fd);
    // The backend is not released before TearDown, so the count can reach 0 in time only if the
    // server itself notices that the client has gone.
    EXPECT_TRUE(Eventually([&] { return server.ConnectionCount() == 0; }));
}

TEST_F(NubServer, StopEndsAWaitInProgress) {
    Start();
    const int fd = OpenConnection();
    ASSERT_GE(fd, 0);
    const auto wait = Query(kNubWaitIntQuery, 16, {{8, 0}, {12, 0xFFFFFFFFu}});
    ASSERT_TRUE(SendBytes(fd, wait.data(), wait.size()));
    // Stop must come while the backend is waiting. Called earlier, it would only show that an idle
    // connection can be stopped.
    ASSERT_TRUE(Eventually([&] { return backend->waitCalls == 1; })) << "the wait begins";
    // Stop runs on another thread so that a Stop that hangs becomes a failed expectation after 20
    // seconds and not a test that never ends.
    auto stopped = std::async(std::launch::async, [&] { server.Stop(); });
    EXPECT_EQ(stopped.wait_for(20s), std::future_status::ready);
    backend->release = true;  // only a server that failed the test still waits
    // The future must be finished before the test goes on, because TearDown calls Stop again on
    // the same server.
    stopped.wait();
    close(fd);
}

TEST_F(NubServer, OutOfDescriptorsTheServerPausesAndRecovers) {
    Start();
    // The client's socket has to exist before the limit is lowered, since no descriptor will be
    // free afterwards.
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // The limit is one above the highest descriptor number allowed: with client 10 it is 26, so
    // numbers up to 25 can be used. Only the soft limit changes, so it can be raised again without
    // privileges.
    low.rlim_cur = rlim_t(client) + 16;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    // Opens until the system refuses, which uses up each number left below the limit. Server and
    // test share one process, so the server's accept now has no descriptor to return.
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);

    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(server.TcpPort());
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Needs no new descriptor, and the system completes the handshake without the server's accept,
    // so the connection waits in the listen queue.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_TRUE(Eventually([&] { return server.AcceptFailures() > 0; }));
    // The server goes on trying, pausing between tries: retrying at once, it
    // would fail many thousand times in the time it takes to fail thrice more.
    const auto since = std::chrono::steady_clock::now();
    const uint64_t first = server.AcceptFailures();
    ASSERT_TRUE(Eventually([&] { return server.AcceptFailures() >= first + 3; }));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since);
    // Allows one failure per 5 ms and 10 more: if the three further failures took 300 ms, the
    // count must stay below 300 / 5 + 10 = 70.
    EXPECT_LT(server.AcceptFailures() - first, uint64_t(took.count()) / 5 + 10) << "in " << took.count() << " ms";

    // The descriptors must be given back before the server can accept. The client never
    // reconnects, so the reply below shows that the queued connection was kept and then served.
    for (int fd : fillers) close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    const auto open = Query(kNubOpenQuery, 12, {});
    ZKR4NubPkt reply{};
    ASSERT_TRUE(SendBytes(client, open.data(), open.size()));
    EXPECT_GT(Receive(client, &reply), 0);
    close(client);
}

TEST_F(NubServer, APacketSplitAcrossSegmentsIsReadWhole) {
    Start();
    const int fd = OpenConnection();
    ASSERT_GE(fd, 0);
    // Idle a while, then a header whose payload follows after a pause: the
    // packet's time starts at its first byte, not when the server began to wait.
    std::this_thread::sleep_for(700ms);
    const auto read = Query(kNubRead1Query, 24, {{4, 21}, {12, 0xFFFFFFFFu}});
    // Only the header goes out, so the server knows how much data is due and has to wait for it.
    ASSERT_TRUE(SendBytes(fd, read.data(), ZKR4_NUB_HEADER_SIZE));
    std::this_thread::sleep_for(600ms);
    // The pause inside the packet is 600 ms, but some 1300 ms have passed since the connection
    // fell idle. A clock started at the idle point would count more than twice as much.
    ASSERT_TRUE(SendBytes(fd, read.data() + ZKR4_NUB_HEADER_SIZE, read.size() - ZKR4_NUB_HEADER_SIZE));
    ZKR4NubPkt reply{};
    ASSERT_GT(Receive(fd, &reply), 0);
    EXPECT_TRUE(isZKR4NubPacketType(&reply, kNubRead1Response));
    // The backend returns twice the register number, so 42 shows that register 21 arrived whole in
    // the late segment.
    EXPECT_EQ(PayloadWord(reply, 8), 42u);
    close(fd);
}

TEST_F(NubServer, AConnectionOutOfStepIsClosed) {
    ZKR4NubServerSettings settings;
    // A short packet time lets the stalled packet below time out quickly.
    settings.packetTimeoutMs = 200;
    Start(settings);
    const auto read = Query(kNubRead1Query, 24, {{4, 21}, {12, 0xFFFFFFFFu}});
    ZKR4NubPkt reply{};

    // The rest of a packet that never comes: closed, its tail never read as a header.
    int fd = OpenConnection();
    ASSERT_GE(fd, 0);
    // Three bytes of the data are sent and the rest withheld, so the server has begun on the body
    // when its time runs out.
    ASSERT_TRUE(SendBytes(fd, read.data(), ZKR4_NUB_HEADER_SIZE + 3));
    EXPECT_TRUE(Closed(Receive(fd, &reply)));
    close(fd);

    // A header that claims more data than a packet holds.
    fd = OpenConnection();
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> huge(read.begin(), read.begin() + ZKR4_NUB_HEADER_SIZE);
    // The data length is the header word at byte 8. One more than the maximum is the smallest
    // value that must be turned down.
    NubPutU32(huge.data() + 8, ZKR4_NUB_MAX_DATA + 1);
    ASSERT_TRUE(SendBytes(fd, huge.data(), huge.size()));
    EXPECT_TRUE(Closed(Receive(fd, &reply)));
    close(fd);
}

TEST_F(NubServer, DiscoveryAnswersOnlyWellFormedQueries) {
    Start();
    const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(udp, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.UdpPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto sendDatagram = [&](const std::vector<uint8_t>& d) {
        ASSERT_EQ(sendto(udp, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  ssize_t(d.size()));
    };
    // The well-formed query that the bad ones are made from: each differs from it in one respect,
    // so a reply to one points to the check that let it through.
    const auto good = Query(kNubDiscoverQuery, 4, {{0, 0x1234}}, 2);
    // Sets the length field and the real size of the datagram separately, so that they can agree
    // or contradict each other. Bytes added beyond the good query are zero.
    auto withLength = [&](uint32_t dataLength, size_t size) {
        std::vector<uint8_t> d(good);
        d.resize(size, 0);
        NubPutU32(d.data() + 8, dataLength);
        return d;
    };
    // What follows the header: the tag and the 4-byte payload.
    const uint32_t goodLength = uint32_t(good.size()) - ZKR4_NUB_HEADER_SIZE;
    std::vector<std::vector<uint8_t>> bad = {
        withLength(goodLength - 4, good.size() - 4),  // tag alone, no payload
        withLength(goodLength + 400, good.size() + 400),  // padded payload
        withLength(goodLength, good.size() + 100),        // bytes beyond the data length
        withLength(goodLength + 100, good.size()),        // a data length beyond the datagram
        Query(kNubOpenQuery, 4, {}, 2),                   // another kind
    };
    auto wrongVersion = good;
    // The version is the first word of the header; tag, type and lengths stay as in the good
    // query.
    NubPutU32(wrongVersion.data(), 9);
    bad.push_back(wrongVersion);
    auto wrongTag = good;
    // The tag starts right after the header. One flipped bit in its first byte is enough to make
    // it wrong.
    wrongTag[ZKR4_NUB_HEADER_SIZE] ^= 0x20;
    bad.push_back(wrongTag);
    for (const auto& d : bad) sendDatagram(d);
    // The good query goes last, so its reply also shows that the server has worked through the bad
    // ones and still answers.
    sendDatagram(good);

    // Datagrams are answered in order: the one reply is the good query's.
    ZKR4NubPkt reply{};
    ASSERT_GT(recvfromtimeout(udp, &reply, sizeof reply, 20, nullptr, nullptr), 64);
    // MSG_DONTWAIT makes recv return -1 at once when nothing is queued, so a second reply would be
    // noticed here.
    EXPECT_EQ(recv(udp, &reply, sizeof reply, MSG_DONTWAIT), -1);
    close(udp);
}

TEST_F(NubServer, ASecondServerCannotShareTheDiscoveryPort) {
    Start();
    ZKR4NubServer second(backend);
    ZKR4NubServerSettings settings;
    settings.tcpPort = 0;
    // The TCP port is left to the system, so the discovery port is the only one the two servers
    // can clash over.
    settings.udpPort = server.UdpPort();
    std::string error;
    EXPECT_FALSE(second.Start(settings, &error));
    // The message has to name the port, so that a user can tell which one is taken.
    EXPECT_NE(error.find(std::to_string(server.UdpPort())), std::string::npos) << error;
}

TEST(NubHostNames, APortOutsideTheRangeIsReported) {
    // One port just too large for 16 bits, one zero, and one too large even for 32 bits, which
    // must not wrap round to a valid number.
    for (const char* host : {"127.0.0.1:70000", "127.0.0.1:0", "localhost:99999999999"}) {
        int sock = -1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ZKR4ConnectToNub(host, &sock), -1) << host;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("1-65535"), std::string::npos) << host << ": " << err;
        // The descriptor is closed if one was handed out despite the error, so that a failing case
        // does not leak it into the next.
        if (sock >= 0) close(sock);
    }
}

}  // namespace
