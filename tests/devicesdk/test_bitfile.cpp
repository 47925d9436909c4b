/*
 * Builds bit files byte by byte, writes them to temporary folders and checks what CZKR4Bitfile
 * makes of them: header fields, streams, refusals and matching to devices. Most tests change a
 * BitfileSpec and let BuildBitfile lay it out; the damage tests patch the finished bytes instead.
 * Those patches and several limits rest on the default sizes, a 93-byte header and 314 bytes of
 * configuration, so changing a default string or the payload shifts them.
 */
#include "zkr4bitfile.h"

#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Serves both to build files and to find the sequence in them, so the two cannot drift apart.
const std::vector<uint8_t> kSync = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99};

// A declaredLength that differs from the real size makes a header that promises more or less data
// than follows.
struct BitfileSpec {
    std::string design = "pelm_4_quad;UserID=0XFFFFFFFF";
    std::string part = "7k160tffg676";
    std::string date = "2015/03/12";
    std::string time = "10:21:33";
    std::vector<uint8_t> config;  // defaults to padding + sync + payload
    int declaredLength = -1;       // -1: the config's real length
};

// Writes the key, a two-byte big-endian length that counts the closing zero, the text and the
// zero. The 12 characters of "7k160tffg676" get length 00 0D and take 16 bytes in all.
void PutField(std::vector<uint8_t>& out, char key, const std::string& text) {
    out.push_back(static_cast<uint8_t>(key));
    const size_t n = text.size() + 1;
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<uint8_t> DefaultConfig() {
    std::vector<uint8_t> c(8, 0xFF);  // dummy words before the sync sequence
    c.insert(c.end(), kSync.begin(), kSync.end());
    // 8 + 6 + 300 makes 314 bytes. As 7 is odd, the values repeat only after 256 steps, so a lost
    // or doubled chunk shows up in a comparison.
    for (int i = 0; i < 300; ++i) c.push_back(static_cast<uint8_t>(i * 7));
    return c;
}

std::vector<uint8_t> BuildBitfile(const BitfileSpec& spec) {
    std::vector<uint8_t> out = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F,
                                0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    PutField(out, 'a', spec.design);
    PutField(out, 'b', spec.part);
    PutField(out, 'c', spec.date);
    PutField(out, 'd', spec.time);
    const std::vector<uint8_t> config = spec.config.empty() ? DefaultConfig() : spec.config;
    const uint32_t n = spec.declaredLength >= 0 ? uint32_t(spec.declaredLength) : uint32_t(config.size());
    out.push_back('e');
    // Unlike the text fields, 'e' carries a four-byte big-endian length: 314 is written as 00 00
    // 01 3A.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
    out.insert(out.end(), config.begin(), config.end());
    return out;
}

// Offset just past the first sync sequence.
size_t SyncEnd(const std::vector<uint8_t>& bytes) {
    // The sum on the left keeps files shorter than six bytes from wrapping an unsigned
    // subtraction. 0 means not found, as a match ends at 6 or later.
    for (size_t i = 0; i + kSync.size() <= bytes.size(); ++i)
        if (std::equal(kSync.begin(), kSync.end(), bytes.begin() + i)) return i + kSync.size();
    return 0;
}

std::string WriteFile(const std::vector<uint8_t>& bytes) {
    const std::string path = vyxtest::MakeTempFolder("bit") + "/f.bit";
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before the path is used.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// A design name padded so that the sync sequence ends at `syncEnd`.
BitfileSpec SpecWithSyncEndingAt(size_t syncEnd) {
    BitfileSpec spec;
    const size_t now = SyncEnd(BuildBitfile(spec));
    // The default sync ends at 107, so 183 takes 76 more characters. A syncEnd below that would
    // wrap the unsigned difference. The padding lands behind the ';', outside the parsed name.
    spec.design += std::string(syncEnd - now, 'x');
    return spec;
}

TEST(Bitfile, ParsesHeaderFields) {
    BitfileSpec spec;
    const auto bytes = BuildBitfile(spec);
    CZKR4Bitfile bf;
    ASSERT_TRUE(bf.Open(WriteFile(bytes))) << bf.GetLastError();
    EXPECT_EQ(bf.GetDesignName(), "pelm_4_quad");  // stops at ';'
    EXPECT_EQ(bf.GetPartName(), spec.part);
    EXPECT_EQ(bf.GetDate(), spec.date);
    EXPECT_EQ(bf.GetTime(), spec.time);
    // 314 of the file's 407 bytes, as the header is not part of the program stream.
    EXPECT_EQ(bf.GetProgramStreamLength(), DefaultConfig().size());
    EXPECT_EQ(bf.GetFileStreamLength(), bytes.size());
    EXPECT_EQ(bf.GetDeviceID(), DEVICE_ID_PELM4);
    EXPECT_TRUE(bf.GetLastError().empty());
}

TEST(Bitfile, DesignNameIsLeadingIdentifierRun) {
    // The name ends at the first '.' or ';'. An empty name is no parse error: Open still succeeds.
    struct Case { const char* field; const char* name; } cases[] = {
        {"fenwy_88.ncd", "fenwy_88"}, {".fenwy", ""}, {"P3G_quad_p2p", "P3G_quad_p2p"}, {"", ""}};
    for (const auto& c : cases) {
        BitfileSpec spec;
        spec.design = c.field;
        CZKR4Bitfile bf;
        ASSERT_TRUE(bf.Open(WriteFile(BuildBitfile(spec)))) << c.field;
        EXPECT_EQ(bf.GetDesignName(), c.name) << c.field;
    }
}

TEST(Bitfile, SyncSequenceMustEndWithin183Bytes) {
    CZKR4Bitfile bf;
    EXPECT_TRUE(bf.Open(WriteFile(BuildBitfile(SpecWithSyncEndingAt(183))))) << bf.GetLastError();
    EXPECT_FALSE(bf.Open(WriteFile(BuildBitfile(SpecWithSyncEndingAt(184)))));
    EXPECT_EQ(bf.GetLastError(), "Couldn't find bit file sync word");
    // The same object had just opened a valid file, so this also shows that a failed open drops
    // the earlier length.
    EXPECT_EQ(bf.GetProgramStreamLength(), 0xFFFFFFFFu);
}

TEST(Bitfile, RefusesDamagedFiles) {
    auto good = BuildBitfile(BitfileSpec());
    auto badPrefix = good;
    badPrefix[3] = 0x00;
    auto badKey = good;
    // This is offset 46, while the expected message names 45, the byte before the key.
    badKey[13 + 3 + 30] = 'q';  // the 'b' key behind the 30-byte design field
    auto tiny = std::vector<uint8_t>(kSync.begin(), kSync.end());
    auto longDesign = good;  // design length word pointing past the header
    // Changes the high length byte only: 0x001E becomes 0x7F1E, or 32542, in a file of 407 bytes.
    longDesign[14] = 0x7F;

    // "tiny" is just the sync sequence, so it gets past the sync search and fails on the prefix;
    // "empty" fails in the search. Together they fix the order of the two checks.
    struct Case { const char* what; std::vector<uint8_t> bytes; std::string error; } cases[] = {
        {"prefix", badPrefix, "ParseHeader failed, byte mismatch in first 13 bytes"},
        {"key", badKey, "ParseHeader failed at or near byte offset 45, expected 'b', instead got 'q'"},
        {"tiny", tiny, "ParseHeader failed, byte mismatch in first 13 bytes"},
        {"empty", {}, "Couldn't find bit file sync word"},
    };
    for (const auto& c : cases) {
        CZKR4Bitfile bf;
        EXPECT_FALSE(bf.Open(WriteFile(c.bytes))) << c.what;
        EXPECT_EQ(bf.GetLastError(), c.error) << c.what;
        EXPECT_EQ(bf.GetFileStreamLength(), 0xFFFFFFFFu) << c.what;
    }
    CZKR4Bitfile bf;
    EXPECT_FALSE(bf.Open(WriteFile(longDesign)));
    // rfind from position 0 tests for a prefix, leaving the reported offset open.
    EXPECT_EQ(bf.GetLastError().rfind("ParseHeader failed at or near byte offset ", 0), 0u);
    EXPECT_FALSE(bf.Open(vyxtest::TempRoot() + "/does-not-exist.bit"));
    EXPECT_EQ(bf.GetLastError(), "Unable to open bitfile");
    // The cast picks the pointer overload; a std::string must not be built from null.
    EXPECT_FALSE(bf.Open(static_cast<const char*>(nullptr)));
}

TEST(Bitfile, StreamsAreConsecutiveAcrossChunkedReads) {
    const auto bytes = BuildBitfile(BitfileSpec());
    CZKR4Bitfile bf;
    ASSERT_TRUE(bf.Open(WriteFile(bytes)));

    std::vector<uint8_t> file;
    // 407 bytes are exactly 11 chunks of 37, so the file stream ends on a chunk boundary; the
    // program's 314 are 8 chunks and a rest of 18.
    uint8_t chunk[37];
    for (int32_t n; (n = bf.GetFileByteStream(chunk, sizeof chunk)) > 0;) file.insert(file.end(), chunk, chunk + n);
    EXPECT_EQ(file, bytes);

    std::vector<uint8_t> program;
    // Starts after the file stream ran to its end, so the program stream must find its own
    // beginning.
    for (int32_t n; (n = bf.GetProgramByteStream(chunk, sizeof chunk)) > 0;)
        program.insert(program.end(), chunk, chunk + n);
    EXPECT_EQ(program, DefaultConfig());
}

TEST(Bitfile, LargeBufferStopsAtFileEndAndShortDataFails) {
    const auto bytes = BuildBitfile(BitfileSpec());
    CZKR4Bitfile bf;
    ASSERT_TRUE(bf.Open(WriteFile(bytes)));
    std::vector<uint8_t> buffer(bytes.size() * 2);
    EXPECT_EQ(bf.GetFileByteStream(buffer.data(), uint32_t(buffer.size())), int32_t(bytes.size()));
    EXPECT_TRUE(bf.GetLastError().empty());

    BitfileSpec shortData;
    // The header promises 414 bytes and 314 follow; the read must give -1, not the part that
    // exists.
    shortData.declaredLength = int(DefaultConfig().size()) + 100;
    ASSERT_TRUE(bf.Open(WriteFile(BuildBitfile(shortData))));
    EXPECT_EQ(bf.GetProgramByteStream(buffer.data(), uint32_t(buffer.size())), -1);

    // The file system length is what the whole-file stream follows.
    ASSERT_TRUE(bf.Open(WriteFile(bytes)));
    EXPECT_EQ(bf.GetFileByteStream(nullptr, 10), -1);
}

TEST(Bitfile, SecondOpenParsesOnlySecondHeader) {
    BitfileSpec first, second;
    first.design = "fenwy_88";
    second.design = "plinq_top";
    second.part = "6vlx130t";
    CZKR4Bitfile bf;
    ASSERT_TRUE(bf.Open(WriteFile(BuildBitfile(first))));
    // No Close() in between: Open itself must discard the first header's fields.
    ASSERT_TRUE(bf.Open(WriteFile(BuildBitfile(second))));
    EXPECT_EQ(bf.GetDesignName(), "plinq_top");
    EXPECT_EQ(bf.GetPartName(), "6vlx130t");
    bf.Close();
    EXPECT_TRUE(bf.GetDesignName().empty());
    EXPECT_EQ(bf.GetProgramByteStream(nullptr, 0), -1);
}

TEST(Bitfile, FlashCompatibility) {
    // One design may suit two devices and one device several designs, but a quad design is refused
    // on the plain model, and letter case counts. BOARD_ID_PELM3 has an empty primary design name,
    // so comparing names alone would let a file without a name match it.
    struct Case { const char* design; ZKR4DeviceID id; bool ok; } cases[] = {
        {"pelm_4_quad", DEVICE_ID_PELM4, true},
        {"pelm_4_ufc", DEVICE_ID_PELM4, true},
        {"pelm_4_quad", DEVICE_ID_PELM4UFC, true},
        {"P3G_top", DEVICE_ID_PELM3GQUAD, true},
        {"P3G_quad_p2p", DEVICE_ID_PELM3GQUAD, true},
        {"P3G_quad_p2p", DEVICE_ID_PELM3G, false},
        {"P3G_p2p", DEVICE_ID_PELM3G, true},
        {"TULQ_XT_4K_UFC", DEVICE_ID_TULQ4K, true},
        {"fenwy_88", DEVICE_ID_FENWY44, false},
        {"PELM_4_QUAD", DEVICE_ID_PELM4, false},
        {"", BOARD_ID_PELM3, false},  // no design name: never flashable
        {"", static_cast<ZKR4DeviceID>(0), false},
    };
    for (const auto& c : cases) {
        BitfileSpec spec;
        spec.design = c.design;
        CZKR4Bitfile bf;
        ASSERT_TRUE(bf.Open(WriteFile(BuildBitfile(spec))));
        EXPECT_EQ(bf.CanFlashDevice(c.id), c.ok) << c.design << " -> " << std::hex << c.id;
    }
}

TEST(Bitfile, DesignNameMap) {
    // Empty and unknown names both give 0xFFFFFFFF, which callers must tell from a real ID.
    struct Case { const char* name; uint32_t id; } cases[] = {
        {"P3G_quad_p2p", DEVICE_ID_PELM3GQUAD}, {"P3G_p2p", DEVICE_ID_PELM3G},
        {"fenwy_44", DEVICE_ID_FENWY44},        {"top_sarn", DEVICE_ID_WIV},
        {"", 0xFFFFFFFF},                       {"nothing", 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(CDesignNameToDeviceIDMapMaker::DesignNameToDeviceID(c.name)), c.id) << c.name;
    EXPECT_EQ(ZKR4GetPrimaryHardwareDesignName(DEVICE_ID_FENWY3G), "fenwy1_3Gpcie");
    EXPECT_EQ(ZKR4GetPrimaryHardwareDesignName(BOARD_ID_PELM3), "");
}

// A FIFO named as a bit file (the firmware folder may be writable by others)
// neither blocks the open nor is read; nor is a folder.
TEST(Bitfile, RefusesWhatIsNoRegularFileWithoutBlocking) {
    const std::string folder = vyxtest::MakeTempFolder("bitfifo");
    const std::string fifo = folder + "/pelm_4_quad.bit";
    // A plain read-only open of a FIFO waits for a writer, and none comes here, so a blocking open
    // would run into the time limit.
    ASSERT_TRUE(vyxtest::MakeFifo(fifo));
    for (const std::string& path : {fifo, folder}) {
        // Starts true, so an attempt that never finishes cannot pass as a refusal.
        bool opened = true;
        std::string error;
        EXPECT_TRUE(vyxtest::ReturnsWithin(
            [&] {
                CZKR4Bitfile bf;
                opened = bf.Open(path);
                error = bf.GetLastError();
            },
            20, [&] { vyxtest::ReleaseFifo(fifo); }))
            << path << " blocked";
        EXPECT_FALSE(opened) << path;
        EXPECT_EQ(error, "Unable to open bitfile") << path;
    }
}

}  // namespace
