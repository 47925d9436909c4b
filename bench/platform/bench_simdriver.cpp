// Simulated driver throughput: frame-ring capture transfers of 3840x2160
// 10-bit YCbCr frames (the raster programmed through the SDK) beside memcpy
// of the same bytes, and register read round trips through the IOKit
// stand-in.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "simclock.h"
#include "simdevice.h"
#include "vyxiokit.h"
#include "vyxsimdriver.h"
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4driverstructs.h"
#include "zkr4userclient.h"

namespace {

// 3840x2160 10-bit YCbCr: 6 pixels in 16 bytes.
const uint32_t kUhdFrameBytes = (3840 / 6) * 16 * 2160;

// A connection to the driver service of a device index.
io_connect_t OpenService(uint32_t index) {
    io_iterator_t it = 0;
    IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(kZKR4DriverServiceClassName), &it);
    io_service_t s = IOIteratorNext(it);
    // Stepping stops as soon as the iterator runs dry, so an index past the last device leaves s
    // at 0, the open is skipped and the caller gets 0. Index 2, for example, releases two services
    // and keeps the third.
    for (uint32_t i = 0; i < index && s; ++i) {
        IOObjectRelease(s);
        s = IOIteratorNext(it);
    }
    IOObjectRelease(it);
    io_connect_t c = 0;
    if (s)
        IOServiceOpen(s, mach_task_self(), 0, &c);
    // Only the service reference is given up here; the connection belongs to the caller, who ends
    // it with IOServiceClose.
    IOObjectRelease(s);
    return c;
}

// Programs the first device that runs 4K for 3840x2160p 29.97 in 10-bit
// YCbCr through the SDK and connects to its driver service.
io_connect_t OpenUhdDevice() {
    CZKR4Card card;
    // The search ends at the first index that does not open, and at index 7 at the latest.
    for (uint16_t index = 0; index < 8 && card.Open(index); ++index) {
        // The order matters: the 4K test comes first so that other devices are not reprogrammed,
        // and the frame buffer size is read only after raster and pixel format are set. It must
        // hold 640 * 16 * 2160 = 22,118,400 bytes.
        if (ZKR4DeviceCanDo4KVideo(card.GetDeviceID()) && card.SetVideoFormat(ZKR4_FORMAT_4x1920x1080p_2997) &&
            card.SetFrameBufferFormat(ZKR4_CHANNEL1, ZKR4_FBF_10BIT_YCBCR) && card.GetFrameBufferSize() >= kUhdFrameBytes)
            return OpenService(index);
        card.Close();
    }
    return 0;
}

// Sends one ring command for input 1. Fields not set here go out as zero, and there is no reply
// data, hence the null output with size 0.
kern_return_t Control(io_connect_t c, AUTO_CIRC_COMMAND command, int32_t v1, int32_t v2) {
    AUTOCIRCULATE_DATA_64 d;
    std::memset(&d, 0, sizeof d);
    d.eCommand = command;
    d.crosspoint = ZKR4CROSSPOINT_INPUT1;
    d.value1 = v1;
    d.value2 = v2;
    size_t size = 0;
    return IOConnectCallStructMethod(c, kUserClientAutoCirculateControl, &d, sizeof d, nullptr, &size);
}

void BM_FrameRingTransferUhd10Bit(benchmark::State& state) {
    vyxsim::SteppedClock clock;
    // The clock is a local of this function, so each way out after this line sets it back to null
    // before the object dies.
    vyxsim::SetClock(&clock);
    io_connect_t c = OpenUhdDevice();
    if (!c) {
        vyxsim::SetClock(nullptr);
        state.SkipWithError("no simulated 4K device");
        return;
    }
    // Abort comes first so that init does not meet a ring still running from an earlier call of
    // this benchmark.
    Control(c, eAbortAutoCirc, 0, 0);
    Control(c, eInitAutoCirc, 0, 3);
    Control(c, eStartAutoCirc, 0, 0);
    std::vector<uint8_t> host(kUhdFrameBytes);
    AUTOCIRCULATE_TRANSFER_STRUCT_64 t;
    std::memset(&t, 0, sizeof t);
    t.crosspoint = ZKR4CROSSPOINT_INPUT1;
    t.videoBuffer = reinterpret_cast<uintptr_t>(host.data());
    t.videoBufferSize = kUhdFrameBytes;
    AUTOCIRCULATE_DATA_64 d;
    std::memset(&d, 0, sizeof d);
    d.eCommand = eTransferAutoCirculate;
    // The request carries plain addresses, so t, host and result have to stay in place for the
    // whole loop; d is filled once and reused.
    d.pointer1 = reinterpret_cast<uintptr_t>(&t);
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    d.pointer2 = reinterpret_cast<uintptr_t>(&result);
    for (auto _ : state) {
        state.PauseTiming();
        // One frame period at 29.97 in nanoseconds: 1001 / 30000 s = 33,366,667 ns.
        clock.Advance(33366667);  // the device captures one frame
        uint64_t in[1] = {ZKR4CROSSPOINT_INPUT1};
        AUTOCIRCULATE_STATUS_STRUCT st;
        size_t stSize = sizeof st;
        IOConnectCallMethod(c, kUserClientAutoCirculateStatus, in, 1, nullptr, 0, nullptr, nullptr, &st, &stSize);
        state.ResumeTiming();
        // The call takes the size as capacity and may write it back, so it is set anew each time.
        size_t size = sizeof result;
        if (IOConnectCallStructMethod(c, kUserClientAutoCirculateTransfer, &d, sizeof d, &result, &size) != 0) {
            state.SkipWithError("transfer failed");
            break;
        }
        benchmark::DoNotOptimize(host.data());
    }
    // Multiplied in 64 bits, since 195 frames already exceed 2^32 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kUhdFrameBytes);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Control(c, eAbortAutoCirc, 0, 0);
    IOServiceClose(c);
    vyxsim::SetClock(nullptr);
}
BENCHMARK(BM_FrameRingTransferUhd10Bit)->Unit(benchmark::kMillisecond);

// Yardstick: memcpy of one such frame.
void BM_MemcpyUhd10Bit(benchmark::State& state) {
    // Both buffers are filled before the loop, which keeps first-touch page faults out of the
    // timing.
    std::vector<uint8_t> from(kUhdFrameBytes, 1), to(kUhdFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kUhdFrameBytes);
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kUhdFrameBytes);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyUhd10Bit)->Unit(benchmark::kMillisecond);

void BM_RegisterReadRoundTrip(benchmark::State& state) {
    io_connect_t c = OpenService(0);
    if (!c) {
        state.SkipWithError("no simulated device");
        return;
    }
    uint64_t in[2] = {50, 0xFFFFFFFF};
    uint64_t out[1];
    for (auto _ : state) {
        // On entry count is the room in out, in values; the call overwrites it, so each pass
        // starts from 1 again.
        uint32_t count = 1;
        IOConnectCallScalarMethod(c, kUserClientReadRegister, in, 2, out, &count);
        benchmark::DoNotOptimize(out[0]);
    }
    state.counters["reads/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    IOServiceClose(c);
}
BENCHMARK(BM_RegisterReadRoundTrip);

}  // namespace
