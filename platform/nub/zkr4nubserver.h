// Device server ("nub") of the remote device protocol: serves devices over
// TCP and answers discovery datagrams with the board inventory. What the
// devices do is up to the backend.
#pragma once

#include "zkr4driverstructs.h"
#include "zkr4enums.h"
#include "zkr4nubpktcom.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ZKR4NubBackend {
public:
    virtual ~ZKR4NubBackend() = default;
    // Boards in host byte order (at most 16 are announced).
    virtual std::vector<ZKR4DiscoverBoardEntry> Inventory() = 0;
    // A handle for the device, or INVALID_NUB_HANDLE.
    virtual int32_t Open(uint16_t deviceIndex, uint16_t deviceType) = 0;
    virtual bool ReadRegister(int32_t handle, uint32_t reg, uint32_t& value, uint32_t mask, uint32_t shift) = 0;
    virtual bool WriteRegister(int32_t handle, uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) = 0;
    // The server sends only get-status (its record behind pointer1) and the
    // control commands that take no record (every pointer null).
    virtual bool AutoCirculate(int32_t handle, AUTOCIRCULATE_DATA& command) = 0;
    virtual bool WaitForInterrupt(int32_t handle, INTERRUPT_ENUMS kind, uint32_t timeoutMs) = 0;
    virtual bool GetBitFileInformation(int32_t handle, BITFILE_INFO_STRUCT& info, ZKR4BitFileType type) = 0;
    virtual bool GetBuildInformation(int32_t handle, BUILD_INFO_STRUCT& info) = 0;
    virtual bool DownloadTestPattern(int32_t handle, ZKR4Channel channel, ZKR4FrameBufferFormat format,
                                     uint16_t signalMask, bool dmaEnable, uint32_t patternNumber) = 0;
    virtual bool GetDriverVersion(int32_t handle, uint32_t& version) = 0;
    // True when the handle names an open device.
    virtual bool IsValidHandle(int32_t handle) = 0;
};

struct ZKR4NubServerSettings {
    std::string bindAddress = "127.0.0.1";  // loopback unless configured otherwise
    uint16_t tcpPort = ZKR4_NUB_TCP_PORT;     // 0: any free port
    uint16_t udpPort = ZKR4_NUB_DISCOVERY_PORT;
    bool discovery = true;
    uint32_t protocolVersion = 3;  // the version the server answers an open with
    // Connections served at once; a further one is closed as soon as it is accepted.
    uint32_t maxConnections = 64;
    // Time the rest of a packet may take once its first byte is in; an idle
    // connection waits for its next packet without a limit.
    uint32_t packetTimeoutMs = 2000;
    // Longest interrupt wait served for a remote client.
    uint32_t maxInterruptWaitMs = 10000;
};

class ZKR4NubServer {
public:
    explicit ZKR4NubServer(std::shared_ptr<ZKR4NubBackend> backend);
    ~ZKR4NubServer();
    ZKR4NubServer(const ZKR4NubServer&) = delete;
    ZKR4NubServer& operator=(const ZKR4NubServer&) = delete;

    // Binds and starts serving. False (with an error text) when a socket
    // cannot be bound.
    bool Start(const ZKR4NubServerSettings& settings, std::string* error = nullptr);
    void Stop();
    uint16_t TcpPort() const { return mTcpPort; }
    uint16_t UdpPort() const { return mUdpPort; }
    // Connections being served now.
    size_t ConnectionCount();
    // Accept calls that failed (out of descriptors and the like).
    uint64_t AcceptFailures() const { return mAcceptFailures; }

    // Answers one received packet; exposed for the fuzz target and tests.
    // Returns the reply (header in host order) or null when nothing is sent.
    // Whether a datagram is a discovery query the server answers.
    static bool IsDiscoveryQuery(const ZKR4NubPkt& query, size_t bytesReceived);
    // `abandoned` tells a long interrupt wait that its client has gone.
    std::unique_ptr<ZKR4NubPkt> Answer(const ZKR4NubPkt& query, uint32_t bytesReceived,
                                       const std::function<bool()>& abandoned = nullptr);

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
    };
    void AcceptLoop();
    void ServeConnection(uint64_t id, int fd);
    void ReapFinished();
    int ReadPacket(int fd, ZKR4NubPkt* pkt);
    bool WaitForInterrupt(int32_t handle, INTERRUPT_ENUMS kind, uint32_t timeoutMs,
                          const std::function<bool()>& abandoned);
    void DiscoveryLoop();

    std::shared_ptr<ZKR4NubBackend> mBackend;
    ZKR4NubServerSettings mSettings;
    int mListenFd = -1;
    int mUdpFd = -1;
    int mWakePipe[2] = {-1, -1};
    uint16_t mTcpPort = 0;
    uint16_t mUdpPort = 0;
    std::atomic<bool> mRunning{false};
    std::thread mAcceptThread;
    std::thread mDiscoveryThread;
    std::atomic<uint64_t> mAcceptFailures{0};
    std::mutex mConnectionsMutex;
    uint64_t mNextConnection = 0;
    std::map<uint64_t, Connection> mConnections;
    std::vector<uint64_t> mFinished;  // connections whose thread has ended, to be joined
};
