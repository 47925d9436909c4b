// Test-pattern downloads into frame memory of the simulated driver (stepped
// clock, so the frame flip costs no waiting): a 4096x2160 10-bit picture
// buffer, a drawn 1920x1080 colour-bar pattern, beside the yardstick of one
// memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "simclock.h"
#include "zkr4devicefeatures.h"
#include "zkr4testpattern.h"

namespace {

const uint32_t k4KBytes = 2752 * 4 * 2160;  // 10-bit YCbCr, 4096 x 2160
const uint32_t kHDBytes = 1280 * 4 * 1080;  // 10-bit YCbCr, 1920 x 1080

// Opens the first simulated device that runs 4K, at the given format.
bool OpenCard(CZKR4TestPattern& card, ZKR4VideoFormat format) {
    for (uint16_t index = 0; index < 8; ++index) {
        if (!card.Open(index))
            return false;
        if (ZKR4DeviceCanDo4KVideo(card.GetDeviceID()))
            break;
        card.Close();
    }
    return card.SetVideoFormat(format) && card.SetMode(ZKR4_CHANNEL1, ZKR4Mode(0), true);
}

void BM_PatternBufferDownload4K(benchmark::State& state) {
    vyxsim::SteppedClock clock;
    vyxsim::SetClock(&clock);
    CZKR4TestPattern card;
    if (!OpenCard(card, ZKR4_FORMAT_4x2048x1080p_2997) || card.GetPatternBufferSize() != k4KBytes) {
        vyxsim::SetClock(nullptr);
        state.SkipWithError("no 4K device");
        return;
    }
    std::vector<uint32_t> picture(k4KBytes / 4, 0x20080200u);
    int64_t frames = 0;
    for (auto _ : state) {
        if (card.DownloadTestPatternBuffer(picture.data(), 0))
            ++frames;
    }
    card.Close();
    vyxsim::SetClock(nullptr);
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(frames * int64_t(k4KBytes));
}
BENCHMARK(BM_PatternBufferDownload4K)->Unit(benchmark::kMillisecond);

void BM_ColorBarsDownloadHD(benchmark::State& state) {
    vyxsim::SteppedClock clock;
    vyxsim::SetClock(&clock);
    CZKR4TestPattern card;
    if (!OpenCard(card, ZKR4_FORMAT_1080i_5994)) {
        vyxsim::SetClock(nullptr);
        state.SkipWithError("no device");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        if (card.DownloadTestPattern(uint16_t(0)))
            ++frames;
    }
    card.Close();
    vyxsim::SetClock(nullptr);
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(frames * int64_t(kHDBytes));
}
BENCHMARK(BM_ColorBarsDownloadHD)->Unit(benchmark::kMillisecond);

// Yardsticks: one memcpy of each frame.
void BM_Memcpy(benchmark::State& state, uint32_t bytes) {
    std::vector<uint8_t> src(bytes, 0x40), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK_CAPTURE(BM_Memcpy, Frame4K, k4KBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memcpy, FrameHD, kHDBytes)->Unit(benchmark::kMillisecond);

}  // namespace
