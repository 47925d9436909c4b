#include "zkr4nubpktcom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using PktPtr = std::unique_ptr<ZKR4NubPkt>;

PktPtr Build(uint32_t version, ZKR4NubPktType type, uint32_t payload, uint8_t** p = nullptr) {
    uint8_t* ignored = nullptr;
    return PktPtr(BuildNubBasePacket(version, type, payload, p ? p : &ignored));
}

TEST(NubPackets, BuildRespectsDataLimitAndVersionTags) {
    const uint32_t tag = uint32_t(std::strlen("Read1Q")) + 1;
    EXPECT_TRUE(Build(3, kNubRead1Query, ZKR4_NUB_MAX_DATA - tag));
    EXPECT_FALSE(Build(3, kNubRead1Query, ZKR4_NUB_MAX_DATA - tag + 1));
    EXPECT_FALSE(Build(3, kNubRead1Query, 0xFFFFFFFFu));  // no wrap-around
    for (uint32_t v : {1u, 2u}) {
        EXPECT_FALSE(Build(v, kNubGetBIQuery, 4)) << v;
        EXPECT_FALSE(Build(v, kNubGetBIResponse, 4)) << v;
    }
    EXPECT_TRUE(Build(3, kNubGetBIQuery, 4));
    EXPECT_STREQ(nubQueryRespStr(0, kNubGetBIQuery), "GetBIQ");
    EXPECT_STREQ(nubQueryRespStr(4, kNubGetBIResponse), "GetBIR");
    EXPECT_STREQ(nubQueryRespStr(3, static_cast<ZKR4NubPktType>(99)), "");
    EXPECT_STREQ(nubQueryRespStr(1, kNubOpenQuery), nubQueryRespStr(3, kNubOpenQuery));
}

TEST(NubPackets, HeaderAndPayloadLayout) {
    uint8_t* payload = nullptr;
    auto pkt = Build(2, kNubWrite1Query, 24, &payload);
    ASSERT_TRUE(pkt);
    EXPECT_EQ(pkt->hdr.protocolVersion, 2u);
    EXPECT_EQ(pkt->hdr.pktType, uint32_t(kNubWrite1Query));
    EXPECT_EQ(pkt->hdr.dataLength, 24u + 8u);
    EXPECT_STREQ(reinterpret_cast<char*>(pkt->data), "Write1Q");
    EXPECT_EQ(payload, pkt->data + 8);
    EXPECT_EQ(GetNubPktPayloadPtr(pkt.get()), payload);
    EXPECT_EQ(GetNubPktPayloadSize(pkt.get()), 24u);

    ASSERT_TRUE(NBOifyZKR4NubPkt(pkt.get()));
    const auto* raw = reinterpret_cast<const uint8_t*>(pkt.get());
    EXPECT_EQ(NubGetU32(raw + 4), uint32_t(kNubWrite1Query));
    EXPECT_FALSE(deNBOifyZKR4NubPkt(pkt.get(), 63));
    ASSERT_TRUE(deNBOifyZKR4NubPkt(pkt.get(), 64));
    EXPECT_EQ(pkt->hdr.dataLength, 32u);
    EXPECT_FALSE(NBOifyZKR4NubPkt(nullptr));
}

TEST(NubPackets, VersionOneFrameRingControlSharesWireTypeWithStatus) {
    auto ctrl = Build(1, kNubACCtrlResponse, 8);
    ASSERT_TRUE(ctrl);
    EXPECT_EQ(ctrl->hdr.pktType, uint32_t(kNubGetACResponse));
    EXPECT_TRUE(isZKR4NubPacketType(ctrl.get(), kNubACCtrlResponse));
    EXPECT_FALSE(isZKR4NubPacketType(ctrl.get(), kNubGetACResponse));
    auto status = Build(1, kNubGetACResponse, 8);
    EXPECT_TRUE(isZKR4NubPacketType(status.get(), kNubGetACResponse));
    EXPECT_FALSE(isZKR4NubPacketType(status.get(), kNubACCtrlResponse));
    auto v2 = Build(2, kNubACCtrlResponse, 8);
    EXPECT_EQ(v2->hdr.pktType, uint32_t(kNubACCtrlResponse));
}

TEST(NubPackets, TypeCheckComparesTagWithinDataLength) {
    auto pkt = Build(3, kNubRead1Response, 8);
    EXPECT_TRUE(isZKR4NubPacketType(pkt.get(), kNubRead1Response));
    EXPECT_FALSE(isZKR4NubPacketType(pkt.get(), kNubRead1Query));
    pkt->hdr.dataLength = 3;  // "Rea" only
    EXPECT_TRUE(isZKR4NubPacketType(pkt.get(), kNubRead1Response));
    pkt->data[1] = 'X';
    EXPECT_FALSE(isZKR4NubPacketType(pkt.get(), kNubRead1Response));
    auto bi = Build(3, kNubGetBIResponse, 8);
    bi->hdr.protocolVersion = 2;
    EXPECT_FALSE(isZKR4NubPacketType(bi.get(), kNubGetBIResponse));
    EXPECT_FALSE(isZKR4NubPacketType(nullptr, kNubGetBIResponse));
}

TEST(NubPackets, PayloadPointerNeverRunsPastData) {
    auto pkt = Build(3, kNubRead1Response, 0);
    std::memset(pkt->data, 'A', sizeof pkt->data);  // no NUL anywhere
    pkt->hdr.dataLength = 0xFFFFFFFF;
    EXPECT_EQ(GetNubPktPayloadPtr(pkt.get()), nullptr);
    EXPECT_EQ(GetNubPktPayloadSize(pkt.get()), 0u);
}

struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
    ~SocketPair() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
};

TEST(NubSockets, ReceiveTimesOutAndReportsPeerClose) {
    SocketPair sp;
    char buf[16];
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(recvtimeout_usec(sp.fd[0], buf, sizeof buf, 250000), -2);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
    int len = 5;
    EXPECT_EQ(sendall(sp.fd[1], "hello", &len), 0);
    EXPECT_EQ(len, 5);
    EXPECT_EQ(recvtimeout_sec(sp.fd[0], buf, sizeof buf, 1), 5);
    close(sp.fd[1]);
    sp.fd[1] = -1;
    EXPECT_EQ(recvtimeout_sec(sp.fd[0], buf, sizeof buf, 1), 0);
    EXPECT_EQ(recvtimeout_sec(-1, buf, sizeof buf, 1), -1);
}

TEST(NubSockets, WholePacketArrivesAcrossSegments) {
    SocketPair sp;
    auto pkt = Build(3, kNubGetDVResponse, 12);
    const int total = int(ZKR4_NUB_HEADER_SIZE + pkt->hdr.dataLength);
    NBOifyZKR4NubPkt(pkt.get());
    const auto* raw = reinterpret_cast<const uint8_t*>(pkt.get());
    std::thread sender([&] {
        for (int off = 0; off < total; off += 10) {
            int n = std::min(10, total - off);
            sendall(sp.fd[1], raw + off, &n);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    ZKR4NubPkt got{};
    EXPECT_EQ(recvNubPacket(sp.fd[0], &got, 2000), total);
    sender.join();
    EXPECT_TRUE(isZKR4NubPacketType(&got, kNubGetDVResponse));
}

TEST(NubSockets, OversizedDataLengthIsRefused) {
    SocketPair sp;
    ZKR4NubPkt bad{};
    bad.hdr.protocolVersion = 3;
    bad.hdr.dataLength = ZKR4_NUB_MAX_DATA + 1;
    NBOifyZKR4NubPkt(&bad);
    int n = ZKR4_NUB_HEADER_SIZE;
    sendall(sp.fd[1], &bad, &n);
    ZKR4NubPkt got{};
    EXPECT_EQ(recvNubPacket(sp.fd[0], &got, 1000), -3);
}

}  // namespace
