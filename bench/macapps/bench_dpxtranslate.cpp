// The DPX translators on 2160-line frames (3840 x 2160, 10-bit RGB, 33 MB a
// frame): a sequence into a movie of samples, into a reference movie, and a
// movie back into DPX files, in frames per second beside `cp` of the same
// files in the same run. cp makes no frames of its own: before timing, the
// movie as ffmpeg reads it and the DPX files made back from it are compared
// with the sequence's pixels instead.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DPXAppLog.h"
#include "DPXHeader.h"
#include "DPXMovieFile.h"
#include "MyAppController.h"
#include "QTMovieFile.h"
#include "vyxbenchhome.h"
#include "vyxbenchlines.h"
#include "vyxmovies.h"

namespace {

// At four bytes a pixel a frame takes 3840 x 2160 x 4 = 33177600 bytes, so the four frames hold
// 132710400 bytes, the size Check expects back.
const uint32_t kWidth = 3840, kHeight = 2160;
const int kFrames = 4;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The pixel bytes of frame f of the sequence.
std::vector<uint8_t> Pixels(int f) {
    // One 32-bit word for each pixel, which is how 10-bit RGB takes four bytes.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 31 + 7);
    // The frames differ in this byte alone: frame 2 starts 2, 38, 69 where the plain pattern
    // starts 7, 38, 69. Without it, frames swapped or repeated by a translator would still compare
    // equal.
    pixels[0] = uint8_t(f);
    return pixels;
}

// Writes uhd_0.dpx to uhd_3.dpx, each the same header with that frame's pixels straight after it.
// The timed runs open the first of these names and cp picks them all up by the uhd_ prefix, so the
// names must stay in step.
void MakeSequence(const std::string& folder) {
    DPXHeader h;
    DPXHeaderInitForFrames(&h, kWidth, kHeight);
    DPXHeader file;
    DPXHeaderToFileOrder(h, true, &file);
    for (int f = 0; f < kFrames; ++f) {
        const std::string path = folder + "/uhd_" + std::to_string(f) + ".dpx";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            return;
        std::fwrite(&file, 1, sizeof file, out);
        const std::vector<uint8_t> pixels = Pixels(f);
        std::fwrite(pixels.data(), 1, pixels.size(), out);
        std::fclose(out);
    }
}

// What ffmpeg reads from a movie, its video packets as stored, back to back.
std::vector<uint8_t> FfmpegPackets(const std::string& movie) {
    // The copy codec keeps ffmpeg from decoding, so the bytes compared are those the movie holds.
    // The shell reads this line: the quotes allow spaces in the path, but not a single quote.
    const std::string command = "ffmpeg -v error -nostdin -i '" + movie + "' -map 0:v:0 -c copy -f rawvideo pipe:1";
    std::vector<uint8_t> out;
    FILE* pipe = popen(command.c_str(), "r");
    // An empty result reaches Check as 0 bytes and is reported there as a difference in size.
    if (pipe == nullptr)
        return out;
    std::vector<uint8_t> chunk(1 << 20);
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        out.insert(out.end(), chunk.begin(), chunk.begin() + long(n));
    pclose(pipe);
    return out;
}

// The pixel bytes of the DPX files in a folder, in name order, each from the
// image offset in its header (bytes 4 to 7, in the magic number's order).
std::vector<uint8_t> PixelsInFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strstr(e->d_name, ".dpx") != nullptr)
                names.push_back(e->d_name);
        closedir(d);
    }
    // readdir gives names in no set order, while Check expects frame 0 first. Text order matches
    // frame order only while the numbers have equally many digits: "10" would sort before "2".
    std::sort(names.begin(), names.end());
    std::vector<uint8_t> all;
    for (const std::string& name : names) {
        FILE* in = std::fopen((folder + "/" + name).c_str(), "rb");
        if (in == nullptr)
            continue;
        uint8_t head[8] = {};
        // A file starting with SDPX is read as big-endian, and any other start as little-endian.
        // Offset bytes 00 00 08 00 after SDPX give 2048.
        const bool big = std::fread(head, 1, 8, in) == 8 && std::memcmp(head, "SDPX", 4) == 0;
        const uint32_t offset = big ? uint32_t(head[4]) << 24 | uint32_t(head[5]) << 16 | uint32_t(head[6]) << 8 | head[7]
                                    : uint32_t(head[7]) << 24 | uint32_t(head[6]) << 16 | uint32_t(head[5]) << 8 | head[4];
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        size_t n = 0;
        // Reads one frame at most from the offset. A short file adds only the bytes it has, so the
        // loss shows in the total size.
        if (std::fseek(in, long(offset), SEEK_SET) == 0)
            n = std::fread(pixels.data(), 1, pixels.size(), in);
        std::fclose(in);
        all.insert(all.end(), pixels.begin(), pixels.begin() + long(n));
    }
    return all;
}

void Check(benchmark::State& state, const char* what, const std::vector<uint8_t>& got) {
    std::vector<uint8_t> expected;
    for (int f = 0; f < kFrames; ++f) {
        const std::vector<uint8_t> pixels = Pixels(f);
        expected.insert(expected.end(), pixels.begin(), pixels.end());
    }
    // CheckOutput takes a single length for both buffers, so the sizes must agree before it is
    // called. A mismatch is printed and the timing still goes ahead.
    if (got.size() != expected.size()) {
        std::fprintf(stderr, "check %s: DIFFERS from the sequence's pixels (%zu bytes, %zu expected)\n", what,
                     got.size(), expected.size());
        return;
    }
    // The last argument is the difference allowed between samples: 0, as neither translation may
    // change a pixel.
    vyxbench::CheckOutput(state, what, got.data(), expected.data(), got.size(), vyxbench::Samples(), 0);
}

void BM_Translate2160(benchmark::State& state) {
    vyxbench::PrivateHome home("bench_dpxtranslate");
    if (home.Path().empty()) {
        state.SkipWithError("no private folder");
        return;
    }
    EnterMovies();
    // Drops the translators' log lines for the whole run; the sink is reset once the timing is
    // over.
    SetDPXAppLogSink([](const std::string&) {});
    const std::string seq = home.Path() + "/seq";
    mkdir(seq.c_str(), 0755);
    MakeSequence(seq);
    // Shared by every DPXMovieFile below, so it is declared first and outlives them.
    MyAppController controller;
    {
        DPXMovieFile doc(&controller);
        doc.openSequence(seq + "/uhd_0.dpx");
        doc.doFrameRatePopup(3);
        doc.savePanelDidEnd(home.Path() + "/check.mov", 0);
        // The movie is complete only after this wait, so ffmpeg must not read it earlier.
        doc.waitForTranslation();
        Check(state, "sequence to movie, read by ffmpeg, against the sequence's pixels",
              FfmpegPackets(home.Path() + "/check.mov"));
        QTMovieFile back;
        back.openMovie(home.Path() + "/check.mov");
        // The name without its extension becomes a folder: the files for checkback.dpx are read
        // from checkback.
        back.savePanelDidEnd(home.Path() + "/checkback.dpx");
        back.waitForTranslation();
        Check(state, "movie to DPX, pixels at each header's offset, against the sequence's pixels",
              PixelsInFolder(home.Path() + "/checkback"));
    }
    double samplesFps = 0, referenceFps = 0, toDpxFps = 0, cpFps = 0;
    int rounds = 0;
    for (auto _ : state) {
        // Option 0 writes the movie of samples and option 1 the reference movie. Opening the
        // sequence stays outside the timing.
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
            // Reads the movie that option 0 wrote earlier in this same iteration, so this block
            // has to follow that loop.
            doc.openMovie(home.Path() + "/uhd.mov");
            const auto t0 = std::chrono::steady_clock::now();
            doc.savePanelDidEnd(home.Path() + "/back.dpx");
            doc.waitForTranslation();
            toDpxFps += kFrames / Seconds(t0);
        }
        {
            const auto t0 = std::chrono::steady_clock::now();
            // The back folder exists because the translation just before made it, so cp has to
            // come after it. The path is unquoted to let the shell expand the star, and so must
            // hold no spaces.
            const std::string command = "cp " + seq + "/uhd_*.dpx " + home.Path() + "/back/";
            if (std::system(command.c_str()) != 0)
                state.SkipWithError("cp failed");
            cpFps += kFrames / Seconds(t0);
        }
        ++rounds;
    }
    SetDPXAppLogSink(nullptr);
    // Each round added its own rate, so this is the mean of rates: rounds of 0.5 s and 1 s add 8
    // and 4, giving 6 frames per second.
    state.counters["to_movie_fps"] = samplesFps / rounds;
    state.counters["to_reference_movie_fps"] = referenceFps / rounds;
    state.counters["to_dpx_fps"] = toDpxFps / rounds;
    state.counters["cp_fps"] = cpFps / rounds;
    // Both sums cover the same rounds, so the count cancels out. Above 1 the translator is faster
    // than cp; 12 over 24 gives 0.5, half its speed.
    state.counters["to_movie_over_cp"] = samplesFps / cpFps;
    state.counters["to_dpx_over_cp"] = toDpxFps / cpFps;
}
// The fixed count keeps the library from choosing its own, since each iteration moves four large
// frames through three translations and a copy. It also keeps rounds above zero for the divisions.
BENCHMARK(BM_Translate2160)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
