// The card's RS-422 endpoint on the simulated devices: bytes out through the
// UART to a peer, bytes back, and the failures without a card or module.
#include <gtest/gtest.h>

#include <cstring>

#include "simuart.h"
#include "streamsdataancillary.h"
#include "streamsdevicefactory.h"
#include "streamsiozkrserial.h"
#include "zkr4moduletest.h"

using namespace moduletest;

namespace {

// A peer that answers every byte with its complement.
struct EchoDeck : vyxsim::UartPeer {
  std::vector<uint8_t> sent;
  std::vector<uint8_t> Transmitted(const std::string&, uint32_t port, uint8_t byte) override {
    // Other ports are neither recorded nor answered, so a byte sent out on the wrong port shows up
    // as missing from sent.
    if (port != 0) return {};
    sent.push_back(byte);
    // The complement is computed as an int, and the cast cuts it back to eight bits: 0x20 becomes
    // 0xDF.
    return {uint8_t(~byte)};
  }
};

// Key 2 carries the address of the caller's bytes and key 3 their count. The array must outlive
// the record, because transfers go through that address. The endpoint reports the bytes moved in
// key 4.
StreamsDataBuffer Buffer(uint8_t* bytes, long long size) {
  StreamsDataBuffer b;
  b.SetType(2, (long long)(intptr_t)bytes);
  b.SetType(3, size);
  return b;
}

class SerialEndpoint : public ModuleTest {};

TEST_F(SerialEndpoint, WithoutAModuleEveryTransferAnswersSix) {
  StreamsIoZkrSerial serial;
  uint8_t bytes[4] = {1, 2, 3, 4};
  StreamsDataBuffer b = Buffer(bytes, 4);
  // Key 4 starts at 9 so that the zero expected below can only come from the failed transfer
  // itself. It is set again before the write for the same reason.
  b.SetType(4, 9LL);
  EXPECT_EQ(serial.Read(b), 6u);
  EXPECT_EQ(Key(b, 4), 0);
  b.SetType(4, 9LL);
  EXPECT_EQ(serial.Write(b), 6u);
  EXPECT_EQ(Key(b, 4), 0);
  StreamsData other;
  EXPECT_EQ(serial.Read(other), 3u);
  EXPECT_EQ(serial.Set(other), 3u);
}

TEST_F(SerialEndpoint, AnIndexPastTheCardsIsRefused) {
  StreamsIoZkrSerial serial;
  StreamsDataSerial settings;
  settings.SetType(1, (long long)modelCount);
  settings.SetType(2, 115200LL);
  // Set takes the index as it is; the range is checked in Open, which answers 7 for modelCount and
  // for -1 alike.
  ASSERT_EQ(serial.Set(settings), 0u);
  EXPECT_EQ(serial.Open(true), 7u);
  uint8_t byte = 0;
  StreamsDataBuffer b = Buffer(&byte, 1);
  EXPECT_EQ(serial.Read(b), 6u) << "no module kept";
  StreamsDataSerial back;
  ASSERT_EQ(serial.Query(back), 0u);
  EXPECT_EQ(Key(back, 2), 115200);
  settings.SetType(1, -1LL);
  serial.Set(settings);
  EXPECT_EQ(serial.Open(true), 7u);
}

TEST_F(SerialEndpoint, BytesGoToTheDeckAndItsAnswerComesBack) {
  EchoDeck deck;
  vyxsim::SetUartPeer(&deck);
  // A capture module holds the card and enables its port, as Lumaro's does.
  StreamsDataDevice holderRecord = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, ZKR4_FORMAT_1080i_5994);
  std::unique_ptr<StreamsDevice> holder(StreamsDeviceFactory::CreateComponent(IndexOf(DEVICE_ID_TULQ4K), true));
  ASSERT_NE(holder, nullptr);
  holder->Set(holderRecord);
  ASSERT_EQ(holder->Open(true), 0u);

  StreamsIoZkrSerial serial;
  StreamsDataSerial settings;
  settings.SetType(1, (long long)IndexOf(DEVICE_ID_TULQ4K));
  settings.SetType(2, 115200LL);
  serial.Set(settings);
  ASSERT_EQ(serial.Open(true), 0u);
  uint8_t command[3] = {0x20, 0x01, 0x21};
  StreamsDataBuffer out = Buffer(command, 3);
  ASSERT_EQ(serial.Write(out), 0u);
  EXPECT_EQ(Key(out, 4), 3);
  EXPECT_EQ(deck.sent, (std::vector<uint8_t>{0x20, 0x01, 0x21}));
  uint8_t reply[8];
  std::memset(reply, 0, sizeof reply);
  StreamsDataBuffer in = Buffer(reply, 8);
  ASSERT_EQ(serial.Read(in), 0u);
  EXPECT_EQ(Key(in, 4), 3) << "three answers, then the receiver stays empty";
  // The complements of the first and third command bytes, 0x20 and 0x21, which shows that the
  // order is kept.
  EXPECT_EQ(reply[0], 0xDF);
  EXPECT_EQ(reply[2], 0xDE);
  // After Close the endpoint has no module again.
  EXPECT_EQ(serial.Close(), 0u);
  EXPECT_EQ(serial.Read(in), 6u);
  // The peer is a local of this test, so the simulator has to let go of its address before it goes
  // out of scope.
  vyxsim::SetUartPeer(nullptr);
}

}  // namespace
