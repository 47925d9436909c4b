// The RS-422 UARTs of a simulated device (two ports: control, receive and
// transmit registers each) and the process-local peer that plays what is
// connected to them: it sees every byte sent and answers with bytes that
// arrive in the port's receive queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vyxsim {

class UartPeer {
public:
    virtual ~UartPeer() = default;
    // A byte the device sent on a port (0 or 1); the bytes returned arrive at
    // once in that port's receive queue.
    virtual std::vector<uint8_t> Transmitted(const std::string& serial, uint32_t port, uint8_t byte) = 0;
};

// The peer of every UART of this process's devices (null: nothing connected).
void SetUartPeer(UartPeer* peer);

// Bytes arriving at a port of the device of that serial, as from the far end;
// false when the device is not open in this process or its port is not enabled.
bool UartReceive(const std::string& serial, uint32_t port, const std::vector<uint8_t>& bytes);

// Gives a port of the device of that serial a transmit FIFO of that many
// bytes (at most 64; 0: instant, the default) that sends one byte every
// byteNs on the driver's clock; a byte written into a full FIFO is lost.
// False when the device is not open in this process.
bool SetUartTransmitter(const std::string& serial, uint32_t port, uint32_t fifoBytes, uint64_t byteNs);
// Bytes lost to a full transmit FIFO since the FIFO was set.
uint64_t UartBytesLost(const std::string& serial, uint32_t port);

// Control register bits.
const uint32_t kUartEnable = 0x01;
const uint32_t kUartTransmitterDone = 0x02;
const uint32_t kUartByteWaiting = 0x10;
const uint32_t kUartPresent = 0x100;

}  // namespace vyxsim

namespace vyxsim {

// Links between a device's ports and terminals (a simulated deck's
// pseudo-terminal). The links are kept beside the device list, so every
// process that sends on such a port writes its bytes to the terminal; the
// terminal's answers reach the port's receive queue from a reader thread the
// process starts with its first byte. A peer set with SetUartPeer comes first.
// An empty terminal removes the link; false with *error when the list cannot
// be written.
bool SetUartTerminal(const std::string& serial, uint32_t port, const std::string& terminal,
                     std::string* error = nullptr);
// The terminal linked to a port, empty when none.
std::string UartTerminal(const std::string& serial, uint32_t port);
// The file that holds the links.
std::string UartLinkListPath();
// Closes this process's open terminals and waits for their readers (not
// with a device locked).
void CloseUartLinks();

}  // namespace vyxsim
