// WAV and Broadcast Wave files: the header bytes the layout gives, the
// time reference, and what ffprobe and ffmpeg read back from our files.
#include <gtest/gtest.h>

#include <cstring>

#include "supporttestutil.h"
#include "vyxtestenv.h"
#include "vyxwavwriter.h"

using supporttest::Command;
using supporttest::ReadFile;

namespace {

// Writes files with VyxWavWriter, reads them back as raw bytes and compares header fields at fixed
// offsets, then has ffprobe and ffmpeg read the same file as an independent check. Samples
// supplies the audio, and U32, U16 and Text pick little-endian numbers and tags out of the bytes.
// A writer is used in the order open, write, close, and the file is examined only after close,
// which returns 2 on success and -2 if anything failed.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
// Like U32 and Text, this indexes without a bounds check, so the tests assert the file size before
// reading any field.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
std::string Text(const std::vector<uint8_t>& b, size_t at, size_t n) {
    return std::string(reinterpret_cast<const char*>(&b[at]), n);
}

std::vector<uint8_t> Samples(size_t bytes) {
    std::vector<uint8_t> s(bytes);
    // Seven times the index repeats every 256 bytes; adding the page number makes neighbouring
    // pages differ, so lost or swapped blocks show up. Byte 0 is 0 and byte 256 is 1.
    for (size_t i = 0; i < bytes; i++)
        s[i] = uint8_t(i * 7 + (i >> 8));
    return s;
}

std::string Probe(const std::string& path) {
    return Command("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,bits_per_sample:"
                   "format_tags=time_reference -of default=noprint_wrappers=1 '" + path + "'")
        .output;
}

TEST(WavWriter, PlainFileLayoutAndPeerRead) {
    std::string path = vyxtest::MakeTempFolder("wav") + "/plain.wav";
    VyxWavWriter writer(path, {2, 48000, 16}, {1001, 30000}, "00:00:00:00", 0);
    ASSERT_TRUE(writer.open());
    std::vector<uint8_t> samples = Samples(19200);
    EXPECT_EQ(writer.write(samples.data(), 9600), 9600u);
    EXPECT_EQ(writer.write(samples.data() + 9600, 9600), 9600u);
    EXPECT_EQ(writer.close(), 2);

    std::vector<uint8_t> b = ReadFile(path);
    // 44 is the 12-byte RIFF header, 8 + 16 for the fmt chunk and 8 for the data chunk's header.
    // The RIFF size leaves out its own first 8 bytes: 19244 - 8 = 19236.
    ASSERT_EQ(b.size(), 44u + 19200);
    EXPECT_EQ(Text(b, 0, 4), "RIFF");
    EXPECT_EQ(U32(b, 4), 19236u);
    EXPECT_EQ(Text(b, 8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1);
    EXPECT_EQ(U16(b, 22), 2);
    EXPECT_EQ(U32(b, 24), 48000u);
    EXPECT_EQ(U32(b, 28), 192000u);
    EXPECT_EQ(U16(b, 32), 4);
    EXPECT_EQ(U16(b, 34), 16);
    EXPECT_EQ(Text(b, 36, 4), "data");
    EXPECT_EQ(U32(b, 40), 19200u);

    // With flags 0 there is no bext chunk, so no time_reference line may appear.
    EXPECT_EQ(Probe(path), "codec_name=pcm_s16le\nsample_rate=48000\nchannels=2\nbits_per_sample=16\n");
    supporttest::Run raw = Command("ffmpeg -v error -i '" + path + "' -f s16le -");
    EXPECT_EQ(raw.status, 0);
    EXPECT_TRUE(raw.output == std::string(samples.begin(), samples.end()));
}

TEST(WavWriter, BroadcastWaveCarriesTheTimeReference) {
    std::string folder = vyxtest::MakeTempFolder("wav");
    const struct {
        VyxWavWriterVideoFormat video;
        const char* timeCode;
        uint64_t reference;
    } cases[] = {
        {{1001, 30000}, "01:00:00:00", 172972800ull},  // 108000 frames
        {{1001, 24000}, "01:00:00:00", 172800000ull},  // counted at 24 frames a second
        {{1, 25}, "24:51:19:00", 4294992000ull},       // past 2^32: the high word is used
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeCode);
        std::string path = folder + "/bwf" + std::to_string(n++) + ".wav";
        VyxWavWriter writer(path, {6, 48000, 24}, c.video, c.timeCode, kVyxWavWriterBextChunk);
        EXPECT_EQ(VyxWavWriter::TimeReference({6, 48000, 24}, c.video, c.timeCode), int64_t(c.reference));
        ASSERT_TRUE(writer.open());
        // Six channels of 3 bytes make 18 bytes a sample frame, so this is 1000 whole frames.
        std::vector<uint8_t> samples = Samples(18 * 1000);
        EXPECT_EQ(writer.write(samples.data(), uint32_t(samples.size())), samples.size());
        EXPECT_EQ(writer.close(), 2);

        std::vector<uint8_t> b = ReadFile(path);
        // The bext chunk comes before fmt: 12 + (8 + 602) + (8 + 16) + 8 = 654. Its body starts at
        // 20, which puts the date at 340, the time at 350 and the time reference at 358.
        ASSERT_EQ(b.size(), 654u + samples.size());
        EXPECT_EQ(Text(b, 12, 4), "bext");
        EXPECT_EQ(U32(b, 16), 602u);
        // Date and time vary from run to run, so only their separators are checked.
        EXPECT_EQ(b[344], ':');  // "YYYY:MM:DD"
        EXPECT_EQ(b[352], ':');  // "HH:MM:SS"
        // The low word comes first: 4294992000 is stored as 24704, then 1.
        EXPECT_EQ(U32(b, 358), uint32_t(c.reference));
        EXPECT_EQ(U32(b, 362), uint32_t(c.reference >> 32));
        EXPECT_EQ(U16(b, 366), 1);
        EXPECT_EQ(Text(b, 622, 4), "fmt ");
        EXPECT_EQ(U16(b, 632), 6);
        EXPECT_EQ(U32(b, 638), 48000u * 6 * 3);
        EXPECT_EQ(Text(b, 646, 4), "data");
        EXPECT_EQ(U32(b, 650), samples.size());
        EXPECT_EQ(U32(b, 4), b.size() - 8);

        EXPECT_EQ(Probe(path), "codec_name=pcm_s24le\nsample_rate=48000\nchannels=6\nbits_per_sample=24\n"
                               "TAG:time_reference=" + std::to_string(c.reference) + "\n");
        supporttest::Run raw = Command("ffmpeg -v error -i '" + path + "' -f s24le -");
        EXPECT_TRUE(raw.output == std::string(samples.begin(), samples.end()));
    }
}

TEST(WavWriter, FailuresAreReported) {
    std::string folder = vyxtest::MakeTempFolder("wav");
    VyxWavWriter missing(folder + "/no/such/folder.wav", {2, 48000, 16}, {1001, 30000}, "00:00:00:00", 0);
    EXPECT_FALSE(missing.open());
    // A caller that ignores the failed open still gets 0 from write and -2 from close.
    EXPECT_EQ(missing.write("ab", 2), 0u);
    EXPECT_EQ(missing.close(), -2);

    // Data that would take the file past what the 32-bit sizes hold is refused,
    // and close says so; nothing of it reaches the file.
    std::string path = folder + "/big.wav";
    VyxWavWriter big(path, {2, 48000, 16}, {1001, 30000}, "00:00:00:00", 0);
    ASSERT_TRUE(big.open());
    char few[4] = {1, 2, 3, 4};
    EXPECT_EQ(big.write(few, 4), 4u);
    // The buffer holds only 4 bytes, so the refusal must come from the length alone, before any
    // byte is read. The data size would still fit in 32 bits, but the RIFF size would be
    // 0x100000018.
    EXPECT_EQ(big.write(few, 0xFFFFFFF0u), 0u);
    EXPECT_EQ(big.close(), -2);
    // The 4 bytes accepted earlier stay in the file even though close reports failure.
    EXPECT_EQ(ReadFile(path).size(), 48u);

    // A device that takes no bytes: the writes fail on their way to the disk.
    VyxWavWriter full("/dev/full", {2, 48000, 16}, {1001, 30000}, "00:00:00:00", 0);
    // Where the device cannot be opened this part is skipped. The result of write is not checked;
    // close has to report the loss.
    if (full.open()) {
        std::vector<uint8_t> samples = Samples(1 << 16);
        full.write(samples.data(), uint32_t(samples.size()));
        EXPECT_EQ(full.close(), -2);
    }
}

}  // namespace
