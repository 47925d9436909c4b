// A user-client connection on a simulated device, opened through the IOKit
// stand-in, with one-line forms of the calls the tests make.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vyxiokit.h"
#include "vyxsimdriver.h"
#include "zkr4driverstructs.h"
#include "zkr4userclient.h"

namespace simtest {

// The connection of device index n (services in iterator order); 0 if none.
inline io_connect_t OpenIndex(uint32_t index) {
    io_iterator_t it = 0;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(kZKR4DriverServiceClassName), &it) != 0)
        return 0;
    io_service_t service = 0;
    for (uint32_t i = 0; i <= index; i++) {
        if (service)
            IOObjectRelease(service);
        service = IOIteratorNext(it);
        if (!service)
            break;
    }
    IOObjectRelease(it);
    if (!service)
        return 0;
    io_connect_t con = 0;
    kern_return_t r = IOServiceOpen(service, mach_task_self(), 0, &con);
    IOObjectRelease(service);
    return r == 0 ? con : 0;
}

inline kern_return_t Scalar(io_connect_t con, uint32_t selector, std::vector<uint64_t> in, uint64_t* out = nullptr,
                            uint32_t outCount = 0) {
    uint32_t count = outCount;
    return IOConnectCallScalarMethod(con, selector, in.data(), static_cast<uint32_t>(in.size()), out,
                                     out ? &count : nullptr);
}

inline kern_return_t Read(io_connect_t con, uint32_t reg, uint32_t mask, uint32_t* value) {
    uint64_t out = 0;
    kern_return_t r = Scalar(con, kUserClientReadRegister, {reg, mask}, &out, 1);
    *value = static_cast<uint32_t>(out);
    return r;
}

inline uint32_t Read(io_connect_t con, uint32_t reg, uint32_t mask = 0xFFFFFFFF) {
    uint32_t v = 0;
    Read(con, reg, mask, &v);
    return v;
}

inline kern_return_t Write(io_connect_t con, uint32_t reg, uint32_t value, uint32_t mask = 0xFFFFFFFF) {
    return Scalar(con, kUserClientWriteRegister, {reg, value, mask});
}

// Frame-ring command on a crosspoint.
inline AUTOCIRCULATE_DATA_64 Command(AUTO_CIRC_COMMAND command, uint32_t crosspoint) {
    AUTOCIRCULATE_DATA_64 c;
    std::memset(&c, 0, sizeof c);
    c.eCommand = command;
    c.crosspoint = static_cast<ZKR4Crosspoint>(crosspoint);
    return c;
}

inline kern_return_t Control(io_connect_t con, const AUTOCIRCULATE_DATA_64& c) {
    size_t outSize = 0;
    return IOConnectCallStructMethod(con, kUserClientAutoCirculateControl, &c, sizeof c, nullptr, &outSize);
}

inline kern_return_t Status(io_connect_t con, uint32_t crosspoint, AUTOCIRCULATE_STATUS_STRUCT* st) {
    uint64_t in[1] = {crosspoint};
    size_t size = sizeof *st;
    return IOConnectCallMethod(con, kUserClientAutoCirculateStatus, in, 1, nullptr, 0, nullptr, nullptr, st, &size);
}

inline kern_return_t Transfer(io_connect_t con, AUTOCIRCULATE_TRANSFER_STRUCT_64* request,
                              AUTOCIRCULATE_TRANSFER_STATUS_STRUCT* result) {
    AUTOCIRCULATE_DATA_64 c = Command(eTransferAutoCirculate, 0);
    c.pointer1 = reinterpret_cast<uintptr_t>(request);
    c.pointer2 = reinterpret_cast<uintptr_t>(result);
    size_t size = sizeof *result;
    return IOConnectCallStructMethod(con, kUserClientAutoCirculateTransfer, &c, sizeof c, result, &size);
}

// Decodes an RP188 low/high pair to a frame count at a timecode base.
inline uint64_t TimecodeFrames(const RP188_STRUCT& tc, uint32_t base) {
    uint32_t ff = (tc.Low & 0xF) + 10 * ((tc.Low >> 8) & 0x3);
    uint32_t ss = ((tc.Low >> 16) & 0xF) + 10 * ((tc.Low >> 24) & 0x7);
    uint32_t mm = (tc.High & 0xF) + 10 * ((tc.High >> 8) & 0x7);
    uint32_t hh = ((tc.High >> 16) & 0xF) + 10 * ((tc.High >> 24) & 0x3);
    return ((hh * 60ull + mm) * 60 + ss) * base + ff;
}

// A shell command's exit status and what it printed (standard error too
// when the command sends it there).
struct CommandRun {
    int status;
    std::string output;
};
CommandRun RunCommand(const std::string& command);

// Global control value of a progressive 1080p format of the rate code.
inline uint32_t Progressive1080(uint32_t rateCode) { return (4u << 7) | (rateCode & 7) | ((rateCode >> 3) << 22); }

const uint32_t kVRegProgressivePicture = 10260;

}  // namespace simtest

#include <gtest/gtest.h>

#include <cstdio>

#include "simclock.h"
#include "simmodels.h"

namespace simtest {

// Starts every test from the default devices with fresh state and the
// system clock; closes what the test opened.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const vyxsim::InstalledDevice& d : vyxsim::InstalledDevices(false))
            DestroyObjects(d.serial);
        vyxsim::RemoveDeviceList();
    }
    void TearDown() override {
        for (io_connect_t c : mOpened)
            IOServiceClose(c);
        vyxsim::SetClock(nullptr);
    }
    io_connect_t Open(uint32_t index) {
        io_connect_t c = OpenIndex(index);
        if (c)
            mOpened.push_back(c);
        return c;
    }
    // Adds a device of that model after the installed ones, as `zkr4sim add`
    // does, and opens it.
    io_connect_t OpenAdded(const char* model) {
        std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(false);
        vyxsim::InstalledDevice d;
        d.serial = "sim" + std::to_string(devices.size());
        d.deviceID = vyxsim::ModelByName(model)->deviceID;
        devices.push_back(d);
        std::string error;
        EXPECT_TRUE(vyxsim::SaveInstalledDevices(devices, &error)) << error;
        return Open(uint32_t(devices.size() - 1));
    }
    static void DestroyObjects(const std::string& serial);

    std::vector<io_connect_t> mOpened;
};

}  // namespace simtest
