// The vector line kernels give the scalar kernels' bits at every width, and
// touch no byte past the lines they are given; VYX_VECTOR_PATH chooses the
// path a program starts on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vyxlinekernels.h"
#include "vyxvideoutilities.h"

namespace {

using vyxkernels::Path;
using vyxkernels::RgbParams;
using vyxkernels::Table;

const uint32_t kWidths[] = {1, 2, 5, 6, 7, 23, 24, 25, 47, 48, 49, 720, 1280, 1281, 1920, 2048, 3840, 4096};

const Path kPaths[] = {Path::Scalar, Path::SSE41, Path::AVX2, Path::AVX512};

std::vector<const Table*> VectorTables() {
    std::vector<const Table*> out;
    for (Path p : kPaths)
        if (p != Path::Scalar)
            if (const Table* t = vyxkernels::TableFor(p)) out.push_back(t);
    return out;
}

const Table& Scalar() { return *vyxkernels::TableFor(Path::Scalar); }

// The path this process started on (VYX_VECTOR_PATH may have named it).
const Table* const gStartUp = &vyxkernels::Active();

// Back to the path start-up chose.
void UseStartUpPath() {
    for (Path p : kPaths)
        if (vyxkernels::TableFor(p) == gStartUp) vyxkernels::UsePath(p);
}

bool SwitchSet() {
    const char* named = std::getenv("VYX_VECTOR_PATH");
    return named != nullptr && *named != '\0';
}

// An input of exactly n elements on the heap (the sanitizer build sees any
// read past it), filled with random bits.
template <typename T>
std::unique_ptr<T[]> RandomLine(size_t n, uint32_t seed, uint32_t mask = 0xFFFFFFFFu) {
    std::unique_ptr<T[]> v(new T[n]);
    std::mt19937 rng(seed);
    for (size_t k = 0; k < n; ++k) v[k] = T(rng() & mask);
    return v;
}

// An output of n elements `head` elements into a buffer, with guard bytes
// before and after; Intact() tells that nothing was written outside the n.
template <typename T>
class Output {
public:
    explicit Output(size_t n, size_t head = 0)
        : mN(n), mHead(head * sizeof(T) + kGuard), mBytes(mHead + n * sizeof(T) + kGuard, 0xA5) {}
    T* data() { return reinterpret_cast<T*>(mBytes.data() + mHead); }
    bool Intact() const {
        for (size_t k = 0; k < mBytes.size(); ++k)
            if ((k < mHead || k >= mHead + mN * sizeof(T)) && mBytes[k] != 0xA5) return false;
        return true;
    }
    bool SameAs(const Output& other) const {
        return std::memcmp(mBytes.data() + mHead, other.mBytes.data() + other.mHead, mN * sizeof(T)) == 0;
    }

private:
    static const size_t kGuard = 64;
    size_t mN, mHead;
    std::vector<uint8_t> mBytes;
};

uint32_t Words(uint32_t width) { return (2 * width + 2) / 3; }

// 8-bit samples as the 10-bit pack takes them: each shifted left by two.
void WidenThenPack(const uint8_t* bytes, uint32_t* words, uint32_t width) {
    std::vector<uint16_t> samples(2 * size_t(width));
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = uint16_t(bytes[k] << 2);
    Scalar().packV210(samples.data(), words, width);
}

TEST(LineKernels, StartUpChoosesTheWidestPathTheCpuRuns) {
    const Table* best = &Scalar();
    for (Path p : kPaths)
        if (const Table* t = vyxkernels::TableFor(p)) best = t;
    // Run with VYX_VECTOR_PATH set, start-up took the path it names (below).
    if (!SwitchSet()) {
        EXPECT_EQ(&vyxkernels::Active(), best) << vyxkernels::Active().name;
    }
    ASSERT_TRUE(vyxkernels::UsePath(Path::Scalar));
    EXPECT_EQ(&vyxkernels::Active(), &Scalar());
    UseStartUpPath();
    EXPECT_EQ(&vyxkernels::Active(), gStartUp);
    // Each wider path needs the narrower ones.
    EXPECT_TRUE(!vyxkernels::CpuRuns(Path::AVX512) || vyxkernels::CpuRuns(Path::AVX2));
    EXPECT_TRUE(!vyxkernels::CpuRuns(Path::AVX2) || vyxkernels::CpuRuns(Path::SSE41));
}

// Other modules' vector code runs only at paths the processor runs and no
// wider than the one in use.
TEST(LineKernels, TheSwitchAllowsNoWiderPathThanTheOneInUse) {
    for (Path inUse : kPaths) {
        if (!vyxkernels::UsePath(inUse)) continue;
        SCOPED_TRACE(vyxkernels::Active().name);
        for (Path p : kPaths) EXPECT_EQ(vyxkernels::Allows(p), int(p) <= int(inUse)) << int(p);
    }
    ASSERT_TRUE(vyxkernels::UsePath(Path::AVX512) || vyxkernels::UsePath(Path::AVX2) ||
                vyxkernels::UsePath(Path::SSE41) || vyxkernels::UsePath(Path::Scalar));
    for (Path p : kPaths) EXPECT_EQ(vyxkernels::Allows(p), vyxkernels::CpuRuns(p)) << int(p);
    UseStartUpPath();
}

// Whole lines through the path in use give the scalar kernels' words and
// samples. It prints the path's name: the test below runs it on each path.
TEST(LineKernels, WholeLinesOnThePathInUseMatchScalar) {
    std::printf("path in use: %s\n", vyxkernels::Active().name);
    std::fflush(stdout);
    for (uint32_t w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const auto samples = RandomLine<uint16_t>(2 * size_t(w), 5 * w);
        Output<uint32_t> ref(Words(w)), got(Words(w));
        Scalar().packV210(samples.get(), ref.data(), w);
        vyxkernels::PackV210(samples.get(), got.data(), w);
        EXPECT_TRUE(got.SameAs(ref)) << "pack";
        EXPECT_TRUE(got.Intact()) << "pack";
        Output<uint16_t> refSamples(2 * size_t(w)), gotSamples(2 * size_t(w));
        Scalar().unpackV210(ref.data(), refSamples.data(), w);
        vyxkernels::UnpackV210(ref.data(), gotSamples.data(), w);
        EXPECT_TRUE(gotSamples.SameAs(refSamples)) << "unpack";
        EXPECT_TRUE(gotSamples.Intact()) << "unpack";
        const auto bytes = RandomLine<uint8_t>(2 * size_t(w), 9 * w);
        Output<uint32_t> refFrom8(Words(w)), gotFrom8(Words(w));
        WidenThenPack(bytes.get(), refFrom8.data(), w);
        vyxkernels::PackV210From8(bytes.get(), gotFrom8.data(), w);
        EXPECT_TRUE(gotFrom8.SameAs(refFrom8)) << "pack from 8 bits";
        EXPECT_TRUE(gotFrom8.Intact()) << "pack from 8 bits";
    }
}

// Runs this program's test `name` with VYX_VECTOR_PATH set to value (unset
// when null) and returns its exit status; what it prints goes to output.
int RunWithSwitch(const char* value, const char* name, std::string& output) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("VYX_VECTOR_PATH=", 0) != 0 && entry.rfind("GTEST_", 0) != 0) env.push_back(entry);
    }
    if (value) env.push_back(std::string("VYX_VECTOR_PATH=") + value);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=") + name;
    char self[] = "/proc/self/exe";
    char* argv[] = {self, &filter[0], nullptr};
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        execve(self, argv, envp.data());
        _exit(127);
    }
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A program run with VYX_VECTOR_PATH starts on the path it names (any case)
// where the processor runs that path; a path it cannot run, or a name of
// none, is told on stderr and gives the widest, as an unset or empty switch
// does silently.
TEST(LineKernels, TheEnvironmentNamesThePathAProgramStartsOn) {
    const Table* widest = &Scalar();
    for (Path p : kPaths)
        if (const Table* t = vyxkernels::TableFor(p)) widest = t;
    struct Case {
        const char* value;
        const char* path;  // the table's name, or null: not a path
    };
    const Case cases[] = {{nullptr, nullptr}, {"", nullptr},          {"scalar", "scalar"}, {"SSE4.1", "sse4.1"},
                          {"avx2", "avx2"},   {"avx512", "avx512"},   {"sse4", nullptr},    {"avx2 ", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? std::string("\"") + c.value + "\"" : std::string("unset"));
        const Table* named = nullptr;
        for (Path p : kPaths)
            if (const Table* t = vyxkernels::TableFor(p); t && c.path && std::strcmp(t->name, c.path) == 0) named = t;
        const bool told = c.value && *c.value && !named;
        std::string output;
        EXPECT_EQ(RunWithSwitch(c.value, "LineKernels.WholeLinesOnThePathInUseMatchScalar", output), 0) << output;
        EXPECT_NE(output.find(std::string("path in use: ") + (named ? named : widest)->name + "\n"), std::string::npos)
            << output;
        EXPECT_EQ(output.find("VYX_VECTOR_PATH=") != std::string::npos, told) << output;
    }
}

// Every width up to 200 (each tail of the 6-, 12-, 24-, 48- and 96-sample
// steps) and lines a few pixels either side of the common ones, each with
// the line starting 0 to 3 elements into its buffer; a few widths at every
// start within 64 bytes (the vector paths align their loads first). The
// input ends where its heap block ends, so the sanitizer build catches a read
// past the line.
struct V210Case {
    uint32_t width;
    size_t head;
};
std::vector<V210Case> V210Cases() {
    std::vector<uint32_t> widths;
    for (uint32_t w = 1; w <= 200; ++w) widths.push_back(w);
    for (uint32_t w : {720u, 1280u, 1920u, 2048u, 3840u, 4096u, 8192u})
        for (uint32_t d : {w - 1, w, w + 1, w + 23}) widths.push_back(d);
    std::vector<V210Case> out;
    for (uint32_t w : widths)
        for (size_t head : {0, 1, 2, 3}) out.push_back({w, head});
    for (uint32_t w : {40u, 97u, 200u, 1921u})
        for (size_t head = 4; head < 32; ++head) out.push_back({w, head});
    return out;
}

TEST(LineKernels, V210PackAndUnpackMatchScalarAtEveryWidthAndOffset) {
    for (const Table* t : VectorTables()) {
        for (const V210Case& c : V210Cases()) {
            const uint32_t w = c.width;
            SCOPED_TRACE(std::string(t->name) + " width " + std::to_string(w) + " offset " + std::to_string(c.head));
            // Stray bits above the tenth are dropped, not spread into the neighbours.
            const auto samples = RandomLine<uint16_t>(c.head + 2 * size_t(w), w + uint32_t(c.head));
            Output<uint32_t> ref(Words(w)), got(Words(w), c.head);
            Scalar().packV210(samples.get() + c.head, ref.data(), w);
            t->packV210(samples.get() + c.head, got.data(), w);
            ASSERT_TRUE(got.SameAs(ref)) << "pack";
            ASSERT_TRUE(got.Intact()) << "pack";

            // The two bits above the samples are ignored.
            const auto words = RandomLine<uint32_t>(c.head + Words(w), w + 1 + uint32_t(c.head));
            Output<uint16_t> refSamples(2 * size_t(w)), gotSamples(2 * size_t(w), 31 - c.head);
            Scalar().unpackV210(words.get() + c.head, refSamples.data(), w);
            t->unpackV210(words.get() + c.head, gotSamples.data(), w);
            ASSERT_TRUE(gotSamples.SameAs(refSamples)) << "unpack";
            ASSERT_TRUE(gotSamples.Intact()) << "unpack";
        }
    }
}

// Every path, the scalar one too, packs 8-bit samples to the words of the
// samples widened to ten bits.
TEST(LineKernels, V210PackFromEightBitsMatchesWidenThenPackAtEveryWidthAndOffset) {
    std::vector<const Table*> tables = VectorTables();
    tables.insert(tables.begin(), &Scalar());
    for (const Table* t : tables) {
        for (const V210Case& c : V210Cases()) {
            const uint32_t w = c.width;
            SCOPED_TRACE(std::string(t->name) + " width " + std::to_string(w) + " offset " + std::to_string(c.head));
            const auto bytes = RandomLine<uint8_t>(c.head + 2 * size_t(w), 3 * w + uint32_t(c.head));
            Output<uint32_t> ref(Words(w)), got(Words(w), c.head);
            WidenThenPack(bytes.get() + c.head, ref.data(), w);
            t->packV210From8(bytes.get() + c.head, got.data(), w);
            ASSERT_TRUE(got.SameAs(ref));
            ASSERT_TRUE(got.Intact());
        }
    }
}

// The scalar reference against words put together by hand: sample n of a
// line is bits 10 (n % 3) of word n / 3, a partial last word padded with zeros.
TEST(LineKernels, ScalarV210FollowsTheLayoutAtEveryWidth) {
    for (uint32_t w = 1; w <= 60; ++w) {
        SCOPED_TRACE("width " + std::to_string(w));
        const auto samples = RandomLine<uint16_t>(2 * size_t(w), 7 * w, 0x3FF);
        std::vector<uint32_t> expected(Words(w), 0);
        for (size_t n = 0; n < 2 * size_t(w); ++n) expected[n / 3] += uint32_t(samples[n]) * (1u << (10 * (n % 3)));
        Output<uint32_t> got(Words(w));
        Scalar().packV210(samples.get(), got.data(), w);
        EXPECT_EQ(std::memcmp(got.data(), expected.data(), expected.size() * 4), 0);
        EXPECT_TRUE(got.Intact());
        Output<uint16_t> back(2 * size_t(w));
        Scalar().unpackV210(got.data(), back.data(), w);
        EXPECT_EQ(std::memcmp(back.data(), samples.get(), 4 * size_t(w)), 0);
    }
}

TEST(LineKernels, ScalarV210RoundTripsTenBitSamples) {
    const uint32_t w = 7;
    const auto samples = RandomLine<uint16_t>(2 * w, 3, 0x3FF);
    uint32_t words[5];
    uint16_t back[2 * w];
    Scalar().packV210(samples.get(), words, w);
    // Word 4 holds the last two samples and a zero third.
    EXPECT_EQ(words[4] >> 20, 0u);
    EXPECT_EQ(words[0], uint32_t(samples[0]) | uint32_t(samples[1]) << 10 | uint32_t(samples[2]) << 20);
    Scalar().unpackV210(words, back, w);
    EXPECT_EQ(std::memcmp(back, samples.get(), sizeof back), 0);
}

// Parameter sets as the two libraries use them: 10-bit and 8-bit input,
// full and SMPTE range, constant and luma alpha, the four byte orders.
struct RgbCase {
    const char* name;
    RgbParams params;
};
const RgbCase kRgbCases[] = {
    {"hd 10-bit bgra", {19123, 30684, 35489, 3585, 8972, 0, 64, 512, 0, false, 255, {0, 1, 2, 3}}},
    {"sd 10-bit argb", {19078, 26150, 33051, 6419, 13320, 0, 64, 512, 0, false, 255, {3, 2, 1, 0}}},
    {"smpte luma alpha", {16375, 26275, 30389, 3070, 7683, 16, 64, 512, 0, true, 0, {2, 1, 0, 3}}},
    {"8-bit shifted", {19078, 26150, 33051, 6419, 13320, 0, 64, 512, 2, false, 255, {0, 1, 2, 3}}},
    {"8-bit own levels", {65503, 105100, 121559, 12281, 30733, 16, 16, 128, 0, false, 0, {0, 1, 2, 3}}},
};

TEST(LineKernels, YCbCrToRgbMatchesScalarAtEveryWidth) {
    for (const Table* t : VectorTables()) {
        for (const RgbCase& c : kRgbCases) {
            for (uint32_t w : kWidths) {
                SCOPED_TRACE(std::string(t->name) + " " + c.name + " width " + std::to_string(w));
                const size_t n = 2 * size_t(w);
                const auto s16 = RandomLine<uint16_t>(n, w);
                const auto s8 = RandomLine<uint8_t>(n, w + 7);
                Output<uint8_t> ref(4 * size_t(w)), got(4 * size_t(w));
                Scalar().yuv16ToRgb8(s16.get(), w, w, c.params.mid, ref.data(), c.params);
                t->yuv16ToRgb8(s16.get(), w, w, c.params.mid, got.data(), c.params);
                EXPECT_TRUE(got.SameAs(ref)) << "16-bit samples";
                EXPECT_TRUE(got.Intact());
                Output<uint8_t> ref8(4 * size_t(w)), got8(4 * size_t(w));
                Scalar().yuv8ToRgb8(s8.get(), w, w, c.params.mid, ref8.data(), c.params);
                t->yuv8ToRgb8(s8.get(), w, w, c.params.mid, got8.data(), c.params);
                EXPECT_TRUE(got8.SameAs(ref8)) << "8-bit samples";
                EXPECT_TRUE(got8.Intact());
            }
        }
    }
}

// Splitting a line into spans, and going through v210 in chunks, gives the
// whole line's pixels on every path.
TEST(LineKernels, SpansAndV210ChunksGiveTheWholeLine) {
    const RgbParams& p = kRgbCases[2].params;
    for (Path path : kPaths) {
        const Table* t = vyxkernels::TableFor(path);
        if (!t) continue;
        for (uint32_t w : kWidths) {
            SCOPED_TRACE(std::string(t->name) + " width " + std::to_string(w));
            const auto samples = RandomLine<uint16_t>(2 * size_t(w), w, 0x3FF);
            Output<uint8_t> whole(4 * size_t(w));
            Scalar().yuv16ToRgb8(samples.get(), w, w, p.mid, whole.data(), p);

            // Spans of 10 pixels, each seeing the rest of the line.
            Output<uint8_t> spans(4 * size_t(w));
            for (uint32_t first = 0; first < w; first += 10) {
                const int32_t prevCr = first ? samples[2 * first - 2] : p.mid;
                t->yuv16ToRgb8(samples.get() + 2 * first, std::min(10u, w - first), w - first, prevCr,
                               spans.data() + 4 * first, p);
            }
            EXPECT_TRUE(spans.SameAs(whole)) << "spans";

            std::unique_ptr<uint32_t[]> words(new uint32_t[Words(w)]);
            Scalar().packV210(samples.get(), words.get(), w);
            Output<uint8_t> fromV210(4 * size_t(w));
            ASSERT_TRUE(vyxkernels::UsePath(path));
            vyxkernels::V210ToRgb8(words.get(), fromV210.data(), w, p);
            EXPECT_TRUE(fromV210.SameAs(whole)) << "v210";
            EXPECT_TRUE(fromV210.Intact());
        }
    }
    UseStartUpPath();
}

TEST(LineKernels, RgbToYCbCrMatchesScalarAtEveryWidth) {
    for (const Table* t : VectorTables()) {
        for (bool hd : {false, true}) {
            for (uint32_t w : kWidths) {
                SCOPED_TRACE(std::string(t->name) + (hd ? " hd" : " sd") + " width " + std::to_string(w));
                const auto bgra = RandomLine<uint8_t>(4 * size_t(w), w);
                Output<uint16_t> ref(2 * size_t(w)), got(2 * size_t(w));
                Scalar().rgb8ToYuv10(bgra.get(), ref.data(), w, hd);
                t->rgb8ToYuv10(bgra.get(), got.data(), w, hd);
                EXPECT_TRUE(got.SameAs(ref));
                EXPECT_TRUE(got.Intact());
            }
        }
    }
}

// The scalar kernel against values worked out by hand from the matrix.
TEST(LineKernels, ScalarRgbFollowsTheMatrix) {
    const RgbParams& p = kRgbCases[0].params;  // HD, 10-bit to 8-bit
    // White, then a pair whose odd pixel averages its chroma with black's neutral.
    const uint16_t s[] = {512, 940, 512, 940, 512, 64, 512, 64};
    uint8_t out[16];
    Scalar().yuv16ToRgb8(s, 4, 4, p.mid, out, p);
    // (940 - 64) * 19123 / 65536 = 255.6 -> 256, clamped to 255.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[8], 0);
    // A lone pixel takes the neutral Cr on a one-pixel line: grey stays grey.
    const uint16_t lone[] = {512, 502};
    Scalar().yuv16ToRgb8(lone, 1, 1, p.mid, out, p);
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(out[1], out[2]);
    // (502 - 64) * 19123 = 8375874; / 65536 = 127.8 -> 128.
    EXPECT_EQ(out[0], 128);
}

}  // namespace
