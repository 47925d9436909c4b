// The DPX translators on 2160-line frames (3840 x 2160, 10-bit RGB, 33 MB a
// frame): a sequence into a movie of samples, into a reference movie, and a
// movie back into DPX files, in frames per second beside `cp` of the same
// files in the same run.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "DPXAppLog.h"
#include "DPXHeader.h"
#include "DPXMovieFile.h"
#include "MyAppController.h"
#include "QTMovieFile.h"
#include "vyxbenchhome.h"
#include "vyxmovies.h"

namespace {

const uint32_t kWidth = 3840, kHeight = 2160;
const int kFrames = 4;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void MakeSequence(const std::string& folder) {
    DPXHeader h;
    DPXHeaderInitForFrames(&h, kWidth, kHeight);
    DPXHeader file;
    DPXHeaderToFileOrder(h, true, &file);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 31 + 7);
    for (int f = 0; f < kFrames; ++f) {
        const std::string path = folder + "/uhd_" + std::to_string(f) + ".dpx";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            return;
        std::fwrite(&file, 1, sizeof file, out);
        pixels[0] = uint8_t(f);
        std::fwrite(pixels.data(), 1, pixels.size(), out);
        std::fclose(out);
    }
}

void BM_Translate2160(benchmark::State& state) {
    vyxbench::PrivateHome home("bench_dpxtranslate");
    if (home.Path().empty()) {
        state.SkipWithError("no private folder");
        return;
    }
    EnterMovies();
    SetDPXAppLogSink([](const std::string&) {});
    const std::string seq = home.Path() + "/seq";
    mkdir(seq.c_str(), 0755);
    MakeSequence(seq);
    MyAppController controller;
    double samplesFps = 0, referenceFps = 0, toDpxFps = 0, cpFps = 0;
    int rounds = 0;
    for (auto _ : state) {
        for (int option = 0; option < 2; ++option) {
            DPXMovieFile doc(&controller);
            doc.openSequence(seq + "/uhd_0.dpx");
            doc.doFrameRatePopup(3);
            const auto t0 = std::chrono::steady_clock::now();
            doc.savePanelDidEnd(home.Path() + (option ? "/ref.mov" : "/uhd.mov"), option);
            doc.waitForTranslation();
            (option ? referenceFps : samplesFps) += kFrames / Seconds(t0);
        }
        {
            QTMovieFile doc;
            doc.openMovie(home.Path() + "/uhd.mov");
            const auto t0 = std::chrono::steady_clock::now();
            doc.savePanelDidEnd(home.Path() + "/back.dpx");
            doc.waitForTranslation();
            toDpxFps += kFrames / Seconds(t0);
        }
        {
            const auto t0 = std::chrono::steady_clock::now();
            const std::string command = "cp " + seq + "/uhd_*.dpx " + home.Path() + "/back/";
            if (std::system(command.c_str()) != 0)
                state.SkipWithError("cp failed");
            cpFps += kFrames / Seconds(t0);
        }
        ++rounds;
    }
    SetDPXAppLogSink(nullptr);
    state.counters["to_movie_fps"] = samplesFps / rounds;
    state.counters["to_reference_movie_fps"] = referenceFps / rounds;
    state.counters["to_dpx_fps"] = toDpxFps / rounds;
    state.counters["cp_fps"] = cpFps / rounds;
    state.counters["to_movie_over_cp"] = samplesFps / cpFps;
    state.counters["to_dpx_over_cp"] = toDpxFps / cpFps;
}
BENCHMARK(BM_Translate2160)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
