// Device server ("nub") of the remote device protocol: serves devices over
// TCP and answers discovery datagrams with the board inventory. What the
// devices do is up to the backend.
#pragma once

#include "zkr4driverstructs.h"
#include "zkr4enums.h"
#include "zkr4nubpktcom.h"

#include <atomic>
#include <cstdint>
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
    // Status commands get a status record to fill behind pointer1.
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

    // Answers one received packet; exposed for the fuzz target and tests.
    // Returns the reply (header in host order) or null when nothing is sent.
    std::unique_ptr<ZKR4NubPkt> Answer(const ZKR4NubPkt& query, uint32_t bytesReceived);

private:
    void AcceptLoop();
    void ServeConnection(int fd);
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
    std::mutex mConnectionsMutex;
    std::vector<std::thread> mConnectionThreads;
    std::vector<int> mConnectionFds;
};
