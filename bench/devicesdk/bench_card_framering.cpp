// Frame-ring capture of 3840x2160 10-bit YCbCr frames through the card on
// the simulated driver (stepped clock, so vertical waits cost nothing),
// beside the yardstick of one memcpy of the same frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "simclock.h"
#include "zkr4card.h"
#include "zkr4devicefeatures.h"

namespace {

const uint32_t kFrameBytes = 3840 / 48 * 128 * 2160;  // 10-bit YCbCr, 2160 lines

// Opens the first simulated device that runs 4K, set to 4x1920x1080 at 29.97
// in 10-bit YCbCr as the SDK programs it (quarter geometry and quad enable).
bool Open4KCard(CZKR4Card& card) {
    for (uint16_t index = 0; index < 8; ++index) {
        if (!card.Open(index))
            return false;
        if (ZKR4DeviceCanDo4KVideo(card.GetDeviceID()))
            break;
        card.Close();
    }
    return card.SetVideoFormat(ZKR4_FORMAT_4x1920x1080p_2997) &&
           card.SetFrameBufferFormat(ZKR4_CHANNEL1, ZKR4_FBF_10BIT_YCBCR) && card.GetFrameBufferSize() >= kFrameBytes;
}

void BM_FrameRingCapture4K(benchmark::State& state) {
    vyxsim::SteppedClock clock;
    vyxsim::SetClock(&clock);
    CZKR4Card card;
    if (!Open4KCard(card)) {
        vyxsim::SetClock(nullptr);
        state.SkipWithError("no 4K device");
        return;
    }
    card.AbortAutoCirculate(ZKR4CROSSPOINT_INPUT1);
    if (!card.InitAutoCirculate(ZKR4CROSSPOINT_INPUT1, 0, 3, 8, ZKR4_AUDIOSYSTEM_1, true, true, false, false,
                                false, false, false, false) ||
        !card.StartAutoCirculate(ZKR4CROSSPOINT_INPUT1)) {
        vyxsim::SetClock(nullptr);
        state.SkipWithError("ring refused");
        return;
    }
    std::vector<uint8_t> video(kFrameBytes);
    std::vector<uint32_t> audio(2048 * 8);
    AUTOCIRCULATE_TRANSFER_STRUCT transfer;
    std::memset(&transfer, 0, sizeof transfer);
    transfer.crosspoint = ZKR4CROSSPOINT_INPUT1;
    transfer.videoBuffer = reinterpret_cast<uint32_t*>(video.data());
    transfer.videoBufferSize = kFrameBytes;
    transfer.audioBuffer = audio.data();
    transfer.audioBufferSize = uint32_t(audio.size() * 4);
    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    int64_t frames = 0;
    for (auto _ : state) {
        // The ring steps with channel 1's progressive frames.
        card.WaitForOutputVerticalInterrupt(ZKR4_CHANNEL1);
        if (card.TransferWithAutoCirculate(&transfer, &result))
            ++frames;
        benchmark::DoNotOptimize(video.data());
    }
    card.StopAutoCirculate(ZKR4CROSSPOINT_INPUT1);
    card.Close();
    vyxsim::SetClock(nullptr);
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(frames * int64_t(kFrameBytes));
}
BENCHMARK(BM_FrameRingCapture4K)->Unit(benchmark::kMillisecond);

// Yardstick: one memcpy of a frame.
void BM_MemcpyFrame4K(benchmark::State& state) {
    std::vector<uint8_t> src(kFrameBytes, 0x40), dst(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kFrameBytes);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
}
BENCHMARK(BM_MemcpyFrame4K)->Unit(benchmark::kMillisecond);

}  // namespace
