// Two UARTs per device. Transmitting is instant unless a test gives the
// port a FIFO: a byte written to the transmit register of an enabled port
// reaches the peer at once (or when the FIFO has sent it) and raises the
// transmit interrupt; bytes the peer answers wait in a 256-byte receive
// queue and raise the receive interrupt. Interrupts latch until a wait takes
// them, so a wait that starts after the event still sees it.
#include "simuart.h"

#include <atomic>
#include <cstring>

#include "simclock.h"
#include "simdevice.h"
#include "zkr4enums.h"

namespace vyxsim {

// simuartlink.cpp
bool UartLinkSend(const std::string& serial, uint32_t port, uint8_t byte);
void UartLinkPrepare(const std::string& serial, uint32_t port);

namespace {

struct PortRegisters {
    uint32_t control, receive, transmit;
    uint32_t txKind, rxKind;
};
const PortRegisters kPorts[kNumUarts] = {{72, 71, 70, eUart1Tx, eUart1Rx}, {246, 245, 244, eUart2Tx, eUart2Rx}};

std::atomic<UartPeer*> gPeer{nullptr};

int PortOfRegister(uint32_t reg, uint32_t PortRegisters::*which) {
    for (int p = 0; p < int(kNumUarts); p++)
        if (kPorts[p].*which == reg)
            return p;
    return -1;
}

void Queue(DeviceShared& s, uint32_t port, const std::vector<uint8_t>& bytes) {
    UartState& u = s.uarts[port];
    for (uint8_t b : bytes) {
        if (u.rxCount >= sizeof u.rx)
            break;  // a full queue drops what comes on, as the hardware's does
        u.rx[(u.rxHead + u.rxCount) % sizeof u.rx] = b;
        u.rxCount++;
    }
    if (!bytes.empty()) {
        u.rxEvents++;
        u.rxPending = 1;
    }
}

void Send(Device& d, uint32_t port, uint8_t byte) {
    DeviceShared& s = *d.Shared();
    if (UartPeer* peer = gPeer.load())
        Queue(s, port, peer->Transmitted(d.Serial(), port, byte));
    else
        UartLinkSend(d.Serial(), port, byte);
}

// Sends the FIFO's bytes whose time has come; the interrupt is raised when
// it runs empty.
void Drain(Device& d, uint32_t port, uint64_t now) {
    UartState& u = d.Shared()->uarts[port];
    while (u.txCount && now >= u.txDoneNs) {
        uint8_t byte = u.tx[u.txHead];
        u.txHead = (u.txHead + 1) % sizeof u.tx;
        u.txCount--;
        u.txDoneNs += u.txByteNs;
        Send(d, port, byte);
        if (u.txCount == 0) {
            u.txEvents++;
            u.txPending = 1;
        }
    }
}

}  // namespace

void SetUartPeer(UartPeer* peer) { gPeer.store(peer); }

bool SetUartTransmitter(const std::string& serial, uint32_t port, uint32_t fifoBytes, uint64_t byteNs) {
    Result r = 0;
    std::shared_ptr<Device> d = FindDevice(serial, &r);
    if (!d || port >= kNumUarts)
        return false;
    DeviceLock lock(*d);
    UartState& u = d->Shared()->uarts[port];
    u.txFifo = fifoBytes < sizeof u.tx ? fifoBytes : uint32_t(sizeof u.tx);
    u.txByteNs = byteNs ? byteNs : 1;
    u.txCount = u.txHead = 0;
    u.txLost = 0;
    return true;
}

uint64_t UartBytesLost(const std::string& serial, uint32_t port) {
    Result r = 0;
    std::shared_ptr<Device> d = FindDevice(serial, &r);
    if (!d || port >= kNumUarts)
        return 0;
    DeviceLock lock(*d);
    return d->Shared()->uarts[port].txLost;
}

uint64_t UartTransmitterEmptyNs(Device& d, uint32_t kind) {
    DeviceLock lock(d);
    for (uint32_t p = 0; p < kNumUarts; p++) {
        const UartState& u = d.Shared()->uarts[p];
        if (kind == kPorts[p].txKind && u.txCount)
            return u.txDoneNs + (u.txCount - 1) * u.txByteNs;
    }
    return 0;
}

void UartCatchUp(Device& d) {
    DeviceLock lock(d);
    uint64_t now = DeviceNow(*d.Shared());
    for (uint32_t p = 0; p < kNumUarts; p++)
        Drain(d, p, now);
}

bool UartRegisterValue(Device& d, uint32_t reg, uint32_t* value) {
    DeviceShared& s = *d.Shared();
    int port = PortOfRegister(reg, &PortRegisters::control);
    if (port >= 0) {
        Drain(d, uint32_t(port), DeviceNow(*d.Shared()));
        const UartState& u = s.uarts[port];
        *value = (s.regs[reg] & ~(kUartTransmitterDone | kUartByteWaiting | kUartPresent)) |
                 (u.txCount ? 0u : kUartTransmitterDone) | (u.rxCount ? kUartByteWaiting : 0u) | kUartPresent;
        return true;
    }
    port = PortOfRegister(reg, &PortRegisters::receive);
    if (port >= 0) {
        UartState& u = s.uarts[port];
        *value = 0;
        if (u.rxCount) {
            *value = u.rx[u.rxHead];
            u.rxHead = (u.rxHead + 1) % sizeof u.rx;
            u.rxCount--;
        }
        return true;
    }
    return false;
}

void UartRegisterWritten(Device& d, uint32_t reg, uint32_t value) {
    DeviceShared& s = *d.Shared();
    // A port that is switched on has its terminal open and read before the
    // first byte goes out, as a deck on the wire is.
    int enabled = PortOfRegister(reg, &PortRegisters::control);
    if (enabled >= 0 && (value & kUartEnable) && !gPeer.load())
        UartLinkPrepare(d.Serial(), uint32_t(enabled));
    int port = PortOfRegister(reg, &PortRegisters::transmit);
    if (port < 0 || !(s.regs[kPorts[port].control] & kUartEnable))
        return;
    UartState& u = s.uarts[port];
    if (u.txFifo == 0) {
        u.txEvents++;
        u.txPending = 1;
        Send(d, uint32_t(port), uint8_t(value));
        return;
    }
    uint64_t now = DeviceNow(*d.Shared());
    Drain(d, uint32_t(port), now);
    if (u.txCount >= u.txFifo) {
        u.txLost++;  // the hardware's FIFO overflows the same way
        return;
    }
    if (u.txCount == 0)
        u.txDoneNs = now + u.txByteNs;
    u.tx[(u.txHead + u.txCount) % sizeof u.tx] = uint8_t(value);
    u.txCount++;
}

const uint64_t* UartEventCounter(const DeviceShared& s, uint32_t kind) {
    for (uint32_t p = 0; p < kNumUarts; p++) {
        if (kind == kPorts[p].txKind)
            return &s.uarts[p].txEvents;
        if (kind == kPorts[p].rxKind)
            return &s.uarts[p].rxEvents;
    }
    return nullptr;
}

bool UartTakeInterrupt(Device& d, uint32_t kind) {
    DeviceLock lock(d);
    DeviceShared& s = *d.Shared();
    for (uint32_t p = 0; p < kNumUarts; p++) {
        uint32_t* pending = kind == kPorts[p].txKind ? &s.uarts[p].txPending
                            : kind == kPorts[p].rxKind ? &s.uarts[p].rxPending
                                                       : nullptr;
        if (pending) {
            bool was = *pending != 0;
            *pending = 0;
            return was;
        }
    }
    return false;
}

void ResetUarts(DeviceShared& s) {
    std::memset(s.uarts, 0, sizeof s.uarts);
}

bool UartReceive(const std::string& serial, uint32_t port, const std::vector<uint8_t>& bytes) {
    Result r = 0;
    std::shared_ptr<Device> d = FindDevice(serial, &r);
    if (!d || port >= kNumUarts)
        return false;
    DeviceLock lock(*d);
    DeviceShared& s = *d->Shared();
    if (!(s.regs[kPorts[port].control] & kUartEnable))
        return false;
    Queue(s, port, bytes);
    d->Broadcast();
    return true;
}

}  // namespace vyxsim
