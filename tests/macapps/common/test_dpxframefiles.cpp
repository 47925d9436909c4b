// DPX and Cineon frame readers and the sequence scan: files made by ffmpeg,
// ImageMagick and oiiotool read as those tools decode them; plausibility,
// short files, the timecode word, identification failures and which files of
// a folder make up a sequence in which order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "DPXAppLog.h"
#include "DPXHeader.h"
#include "DPXSequenceFiles.h"
#include "dpxtesttools.h"
#include "vyxtestenv.h"

namespace {

using dpxtest::Quote;
using dpxtest::Shell;

// Lines logged while it lives.
class LogCapture {
public:
    LogCapture() {
        // The sink holds this object's address, so the destructor must remove it before m_lines
        // goes. There is one sink: a second capture takes over from the first, and its end leaves
        // none installed.
        SetDPXAppLogSink([this](const std::string& line) { m_lines.push_back(line); });
    }
    ~LogCapture() { SetDPXAppLogSink(nullptr); }
    // Compares whole lines, so the expected text must include the closing newline.
    bool Has(const std::string& text) const {
        for (const std::string& l : m_lines)
            if (l == text)
                return true;
        return false;
    }
    std::string All() const {
        std::string all;
        for (const std::string& l : m_lines)
            all += l;
        return all;
    }

private:
    std::vector<std::string> m_lines;
};

// A DPX file of our own making: header fields as given, then the bytes.
std::vector<uint8_t> MakeDpx(uint32_t width, uint32_t height, bool big, uint32_t offset, uint32_t timeCode,
                             size_t pixelBytes) {
    DPXHeader h;
    DPXHeaderInitForFrames(&h, width, height);
    // The offset is only written into the header. The pixel bytes still follow at 2048, which lets
    // a test point the header somewhere else, even past the end of the file.
    h.fileInfo.imageDataOffset = offset;
    h.videoInfo.timeCode = timeCode;
    DPXHeader file;
    DPXHeaderToFileOrder(h, big, &file);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&file), reinterpret_cast<uint8_t*>(&file) + 2048);
    // Neighbouring bytes differ (1, 8, 15, ...) and the pattern repeats only after 256 bytes, so a
    // read that starts a few bytes off gives other data.
    for (size_t i = 0; i < pixelBytes; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
    return bytes;
}

// Builds just the header fields set below in an otherwise zero 2048-byte header, then a constant
// fill. The 32-bit fields follow the chosen byte order: width 16 is 00 00 00 10 in a big-endian
// file and 10 00 00 00 in a little-endian one. The single bytes at 198 and 681 have no order to
// follow.
std::vector<uint8_t> MakeCineon(uint32_t width, uint32_t height, bool big, size_t pixelBytes) {
    std::vector<uint8_t> bytes(2048, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + (big ? i : 3 - i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put(0, 0x802A5FD7);
    put(4, 2048);
    put(200, width);
    put(204, height);
    bytes[198] = 10;  // bits per sample, three 10-bit samples a word
    bytes[681] = 5;
    // Nine characters without the terminator; the zero fill behind them ends the string.
    std::memcpy(&bytes[32], "frame.cin", 9);
    bytes.resize(2048 + pixelBytes, 0x5A);
    return bytes;
}

// googletest builds a new fixture for each test, so m_seq starts fresh. Within a test, Put with a
// name already used replaces that file.
class DPXFrameFiles : public testing::Test {
protected:
    void SetUp() override { m_dir = vyxtest::MakeTempFolder("dpxframes"); }
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = m_dir + "/" + name;
        EXPECT_TRUE(dpxtest::Save(path, bytes));
        return path;
    }
    // The file an outside tool makes with the command (%s: its path); "" on failure.
    std::string Make(const std::string& name, const char* make) { return dpxtest::MakeWith(make, m_dir + "/" + name); }
    std::string m_dir;
    DPXSequenceFiles m_seq;
};

// ImageMagick's decoding is the reference for both the raw frame words and the 8-bit preview,
// whichever tool wrote the file. The test is skipped, not failed, where a tool is not installed.
TEST_F(DPXFrameFiles, FilesOfOutsideToolsReadAsTheToolsDecodeThem) {
    if (!dpxtest::HaveAll())
        GTEST_SKIP() << "ffmpeg, ImageMagick or oiiotool is missing";
    struct Case {
        const char* name;
        const char* make;  // %s is the output path
        int code;
        bool big;
        bool hasTimecode;  // ImageMagick writes 00:00:00:00 behind a 2048-byte header
    };
    const Case cases[] = {
        {"ff_be.dpx", "ffmpeg -v error -y -f lavfi -i testsrc=size=64x32:rate=1 -frames:v 1 -pix_fmt gbrp10be %s",
         kFileCodeDPX, true, false},
        {"ff_le.dpx", "ffmpeg -v error -y -f lavfi -i testsrc=size=64x32:rate=1 -frames:v 1 -pix_fmt gbrp10le %s",
         kFileCodeDPX, false, false},
        {"im.dpx", "convert -size 64x32 gradient:red-blue -depth 10 %s", kFileCodeDPX, true, true},
        {"im.cin", "convert -size 64x32 gradient:green-red -depth 10 %s", kFileCodeCineon, true, false},
        {"oi.dpx", "oiiotool --pattern checker:color1=1,0.5,0:color2=0,0.25,1 64x32 3 -d uint10 -o %s", kFileCodeDPX,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.name, c.make);
        ASSERT_FALSE(path.empty()) << c.make;

        // Set to the opposite of what the file should give, so the check after opening shows that
        // openFileAtPath really stored the order: a big-endian file starts from 0 and must end at
        // 1.
        m_seq.m_endian = c.big ? 0 : 1;
        int code = -1;
        std::unique_ptr<MyFrameFile> file = m_seq.openFileAtPath(path, &code);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(m_seq.m_endian, c.big ? 1u : 0u);
        EXPECT_TRUE(file->fileOK());
        EXPECT_EQ(file->frameSize().width, 64.0f);
        EXPECT_EQ(file->frameSize().height, 32.0f);
        EXPECT_EQ(file->filesize(), dpxtest::Load(path).size());

        std::vector<uint8_t> block(64 * 32 * 4, 0xEE);
        ASSERT_EQ(file->readFrameToBuffer(&block), kFrameReadOK);
        std::vector<uint8_t> preview(64 * 32 * 4);
        const uint8_t* image = file->imageWithFrameBuffer(preview.data());
        ASSERT_EQ(image, preview.data());
        const std::vector<uint16_t> expected = dpxtest::DecodedRGB10(path);
        // Must stop the test here: if convert fails, the list is empty and the loop below would
        // index past its end.
        ASSERT_EQ(expected.size(), 64u * 32 * 3);
        int wrong = 0, wrongPreview = 0;
        for (size_t p = 0; p < 64 * 32; ++p) {
            const uint32_t w = dpxtest::Word(&block[4 * p], c.big);
            // Red sits in the top ten bits, then green, then blue, with the two lowest bits
            // unused: 0xFFC00000 is red 1023, green 0, blue 0. Word has already undone the file's
            // byte order.
            const uint16_t rgb[3] = {uint16_t(w >> 22 & 1023), uint16_t(w >> 12 & 1023), uint16_t(w >> 2 & 1023)};
            for (int s = 0; s < 3; ++s) {
                wrong += rgb[s] != expected[3 * p + s];
                // The preview keeps the upper eight of the ten bits, so 1023 becomes 255 and 514
                // becomes 128. Its fourth byte must be 255 for each pixel.
                wrongPreview += image[4 * p + s] != expected[3 * p + s] >> 2;
            }
            wrongPreview += image[4 * p + 3] != 255;
        }
        // Mismatches are counted and checked once, so a broken decoder gives one failure with a
        // total instead of thousands of messages.
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(wrongPreview, 0);
        // The picture is kept: a second call does not read into another buffer.
        std::vector<uint8_t> other(64 * 32 * 4, 0);
        EXPECT_EQ(file->imageWithFrameBuffer(other.data()), preview.data());

        // The cast holds only for DPX readers, so the code is checked first. A timecode of 0 is a
        // real 00:00:00:00; 0xFFFFFFFF stands for none.
        if (c.code == kFileCodeDPX) {
            const uint32_t tc = static_cast<MyDPXFile*>(file.get())->timecode();
            EXPECT_EQ(tc, c.hasTimecode ? 0u : 0xFFFFFFFFu);
        }
    }
}

// Files whose samples are not 10-bit RGB three to a word are refused, with
// their descriptor, bit depth and packing, whatever their sizes.
TEST_F(DPXFrameFiles, FilesOfOtherBitDepthsOrPackingsAreRefused) {
    if (!dpxtest::HaveAll())
        GTEST_SKIP() << "ffmpeg, ImageMagick or oiiotool is missing";
    for (const auto& c : dpxtest::OtherLayouts()) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.name, c.make);
        ASSERT_FALSE(path.empty()) << c.make;
        // Made anew for each layout, so a line logged for an earlier file can't satisfy the check.
        LogCapture log;
        int code = -1;
        std::string unreadable;
        EXPECT_EQ(m_seq.openFileAtPath(path, &code, &unreadable), nullptr);
        EXPECT_EQ(code, kFileCodeNone);
        EXPECT_EQ(unreadable, c.layout);
        EXPECT_TRUE(log.Has("Can't read file " + path + " - it holds " + c.layout + "; only 10-bit RGB is read\n"))
            << log.All();
    }
    // A descriptor without a name is given by its number.
    std::vector<uint8_t> odd = MakeDpx(16, 8, true, 2048, 0, 16 * 8 * 4);
    // The descriptor is a single byte at offset 800 of the header, so it can be patched without
    // regard to byte order.
    odd[800] = 150;
    int code = -1;
    std::string unreadable;
    EXPECT_EQ(m_seq.openFileAtPath(Put("odd.dpx", odd), &code, &unreadable), nullptr);
    EXPECT_EQ(unreadable, "10-bit descriptor 150 samples, packing 1");
}

TEST_F(DPXFrameFiles, UsableOnlyWithAWholeHeaderAPlausibleSizeAndEnoughBytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool usable;
    };
    // A side may be 4096 but not 4097. The byte check compares the whole file, header included,
    // with one frame: 2048 + 16384 - 2049 = 16383 is one byte less than the 16384 of 64 x 64. A 0
    // x 0 picture needs no pixels, yet the file must still be longer than its header.
    const Case cases[] = {
        {"header only", MakeDpx(16, 8, true, 2048, 0, 0), false},
        {"one byte of pixels", MakeDpx(0, 0, true, 2048, 0, 1), true},
        {"4096 wide", MakeDpx(4096, 1, false, 2048, 0, 4096 * 4), true},
        {"4097 wide", MakeDpx(4097, 1, false, 2048, 0, 4097 * 4), false},
        {"4097 high", MakeDpx(1, 4097, true, 2048, 0, 4097 * 4), false},
        {"file smaller than a frame", MakeDpx(64, 64, true, 2048, 0, 64 * 64 * 4 - 2049), false},
        {"cineon", MakeCineon(16, 8, true, 16 * 8 * 4), true},
        {"cineon little-endian", MakeCineon(16, 8, false, 16 * 8 * 4), true},
        {"cineon 4097 high", MakeCineon(1, 4097, true, 4097 * 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int code = -1;
        // Cineon bytes go under the .dpx name too: the reader is chosen by the content, not by the
        // extension.
        const std::unique_ptr<MyFrameFile> file = m_seq.openFileAtPath(Put("f.dpx", c.bytes), &code);
        EXPECT_EQ(file != nullptr, c.usable);
        // The code must agree with the pointer, so callers may test either one.
        EXPECT_EQ(code != kFileCodeNone, c.usable);
    }
}

TEST_F(DPXFrameFiles, ExactlyTwoThousandFortyEightBytesIsLoggedAsUnopenable) {
    LogCapture log;
    const std::string path = Put("short.dpx", MakeDpx(16, 8, true, 2048, 0, 0));
    // Built directly, without openFileAtPath, to see the reader's own state after a failure: the
    // object exists but fileOK is false, the name is empty and the timecode reads as none.
    MyDPXFile file(path, true);
    EXPECT_FALSE(file.fileOK());
    EXPECT_EQ(file.filename(), "");
    EXPECT_EQ(file.timecode(), 0xFFFFFFFFu);
    EXPECT_TRUE(log.Has("Error: couldn't open dpx file " + path + "\n")) << log.All();

    // A path with no file behind it gets a different message from a file that is too short.
    MyCineonFile missing(m_dir + "/none.cin", true);
    EXPECT_FALSE(missing.fileOK());
    EXPECT_TRUE(log.Has("Error: file " + m_dir + "/none.cin doesn't exist!?\n")) << log.All();
}

TEST_F(DPXFrameFiles, ByteOrderIsTheMagicsWhateverTheHost) {
    for (const bool big : {true, false}) {
        // 20 x 10 pixels of 4 bytes are the 800 bytes written. The timecode word holds one decimal
        // digit in each four bits, so 0x23595929 is 23:59:59:29, and it must come out the same
        // from both byte orders.
        int code = 0;
        const std::unique_ptr<MyFrameFile> file =
            m_seq.openFileAtPath(Put("o.dpx", MakeDpx(20, 10, big, 2048, 0x23595929, 800)), &code);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->isBigEndian(), big);
        EXPECT_EQ(file->frameSize().width, 20.0f);
        EXPECT_EQ(file->dataOffset(), 2048u);
        EXPECT_EQ(static_cast<MyDPXFile*>(file.get())->timecode(), 0x23595929u);
        const uint8_t be[4] = {0x12, 0x34, 0x56, 0x78};
        uint32_t raw;
        // The bytes are copied as they would lie in a file, so raw itself differs between hosts.
        // The swapped result may not: it depends on the file's order alone.
        std::memcpy(&raw, be, 4);
        EXPECT_EQ(file->swapIntToHost(raw), big ? 0x12345678u : 0x78563412u);
    }
}

TEST_F(DPXFrameFiles, TimecodeCountsOnlyBehindAWholeHeaderAndWithDecimalDigits) {
    struct Case {
        uint32_t offset;
        uint32_t word;
        uint32_t expected;
    };
    // The pixel offset must be at least 2048: 2047 already drops the timecode. Each of the eight
    // hex digits must be 0 to 9, so an A in the first or the last place drops it as well. An
    // all-zero word is valid.
    const Case cases[] = {
        {2048, 0x01234512, 0x01234512}, {8192, 0x00000000, 0x00000000}, {1664, 0x01234512, 0xFFFFFFFF},
        {2047, 0x01234512, 0xFFFFFFFF}, {2048, 0x0123451A, 0xFFFFFFFF}, {2048, 0xA1234512, 0xFFFFFFFF},
        {2048, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.offset << " " << c.word);
        // A 4 x 4 frame needs 64 bytes and the file has 10240, so every case is usable and only
        // the timecode varies.
        MyDPXFile file(Put("tc.dpx", MakeDpx(4, 4, false, c.offset, c.word, 8192)), false);
        ASSERT_TRUE(file.fileOK());
        EXPECT_EQ(file.timecode(), c.expected);
    }
}

TEST_F(DPXFrameFiles, PixelDataPastTheEndIsReportedAndLeavesTheBufferAlone) {
    struct Case {
        const char* name;
        uint32_t offset;
        size_t pixelBytes;
    };
    // 64 x 64 x 4 = 16384 bytes a frame.
    const Case cases[] = {
        {"one byte short", 2048, 16383},
        {"offset past the end", 1u << 20, 16384},
        {"offset plus size wraps in 32 bits", 0xFFFFC000u + 0x100, 16384 + 0x800},
    };
    // With one byte short, the frame would end at 18432 in a file of 18431 bytes. In the last case
    // 0xFFFFC100 + 0x4000 is 0x100000100; cut to 32 bits that is 256, which would look like a
    // place inside the file, so the sum has to be made in a wider type.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is large enough for a frame, so the reader is usable.
        std::vector<uint8_t> bytes = MakeDpx(64, 64, true, c.offset, 0, c.pixelBytes);
        bytes.resize(std::max<size_t>(bytes.size(), 16384), 0x33);
        MyDPXFile file(Put("past.dpx", bytes), true);
        ASSERT_TRUE(file.fileOK());
        std::vector<uint8_t> block(16384, 0xEE);
        EXPECT_EQ(file.readFrameToBuffer(&block), kFrameDataShort);
        // The 0xEE fill must survive whole: a failed read may not leave part of a frame behind.
        EXPECT_EQ(block, std::vector<uint8_t>(16384, 0xEE));
        std::vector<uint8_t> preview(16384);
        EXPECT_EQ(file.imageWithFrameBuffer(preview.data()), nullptr);
    }
}

TEST_F(DPXFrameFiles, BufferMissingOrTooSmall) {
    LogCapture log;
    MyDPXFile file(Put("ok.dpx", MakeDpx(8, 8, true, 2048, 0, 256)), true);
    ASSERT_TRUE(file.fileOK());
    // An 8 x 8 frame takes 256 bytes, so these sizes lie just below, at and above the limit. The
    // reader does not enlarge a buffer that is too small, it refuses it.
    std::vector<uint8_t> empty, small(255), exact(256), larger(300, 0);
    EXPECT_EQ(file.readFrameToBuffer(nullptr), kFrameBufferTooSmall);
    EXPECT_EQ(file.readFrameToBuffer(&empty), kFrameBufferTooSmall);
    EXPECT_EQ(file.readFrameToBuffer(&small), kFrameBufferTooSmall);
    EXPECT_TRUE(log.Has("Error in readFrameToBuffer: - frameBuffer missing or too small\n"));
    EXPECT_EQ(file.readFrameToBuffer(&exact), kFrameReadOK);
    EXPECT_EQ(file.readFrameToBuffer(&larger), kFrameReadOK);
    const std::vector<uint8_t> bytes = MakeDpx(8, 8, true, 2048, 0, 256);
    EXPECT_TRUE(std::equal(exact.begin(), exact.end(), bytes.begin() + 2048));
    // The first byte after the frame keeps its value, so exactly one frame is written into a
    // larger buffer.
    EXPECT_EQ(larger[256], 0);
    // A closed reader still answers from its header.
    file.closeFile();
    EXPECT_EQ(file.frameSize().height, 8.0f);
}

TEST_F(DPXFrameFiles, IdentificationFailuresAreLogged) {
    LogCapture log;
    // Starts at a value that is not expected back, so the check shows that a failed open sets the
    // code.
    int code = -1;
    EXPECT_EQ(m_seq.openFileAtPath(m_dir + "/nothing.dpx", &code), nullptr);
    EXPECT_EQ(code, kFileCodeNone);
    EXPECT_TRUE(log.Has("Can't find file at path: " + m_dir + "/nothing.dpx\n")) << log.All();

    const bool littleHost = !DPXHostIsBigEndian();
    const std::string abcd = Put("abcd.dpx", std::vector<uint8_t>{'A', 'B', 'C', 'D', 0, 0, 0, 0});
    EXPECT_EQ(m_seq.openFileAtPath(abcd, &code), nullptr);
    EXPECT_EQ(code, kFileCodeNone);
    // The ID is printed as the host reads it: the bytes 41 42 43 44 become 0x44434241 on a
    // little-endian host, hence 'DCBA'. The expected text holds for such hosts only; the refusal
    // itself is checked on all.
    if (littleHost) {
        EXPECT_TRUE(log.Has("Can't identify file " + abcd + " - contains unknown ID: 'DCBA' (0x44434241)\n"))
            << log.All();
    }
    // The bytes 07 00 00 00 are the number 7 on a little-endian host. They are not printable, so
    // the message shows '  07' between the quotes instead of raw control characters.
    const std::string seven = Put("seven.dpx", std::vector<uint8_t>{7, 0, 0, 0, 1});
    EXPECT_EQ(m_seq.openFileAtPath(seven, &code), nullptr);
    if (littleHost) {
        EXPECT_TRUE(log.Has("Can't identify file " + seven + " - contains unknown ID: '  07' (0x00000007)\n"))
            << log.All();
    }
}

TEST(DPXNumericCompare, DigitRunsCompareByValue) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Digit runs count as numbers, so 9 comes before 10 although '9' is the greater character.
    // Elsewhere the character codes decide: '.' is before '2', '2' before '_', and "B" before "a",
    // so case matters. A name that is the start of another comes first.
    const Case cases[] = {
        {"a_9.dpx", "a_10.dpx", -1}, {"a_100.dpx", "a_10.dpx", 1}, {"shot_9", "shot_10", -1},
        {"a1b10", "a1b2", 1},        {"clip.dpx", "clip2.dpx", -1}, {"clip2.dpx", "clip_old.dpx", -1},
        {"abc", "abd", -1},          {"abc", "abc", 0},           {"abc", "abcd", -1},
        {"a_0009", "a_10", -1},      {"B", "a", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DPXSequenceFiles::numericCompare(c.a, c.b), c.order) << c.a << " " << c.b;
        EXPECT_EQ(DPXSequenceFiles::numericCompare(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
    // Equal by value yet different names still order one way.
    EXPECT_NE(DPXSequenceFiles::numericCompare("a_01", "a_1"), 0);
    // Swapping the arguments must swap the sign; otherwise the sorted order could depend on the
    // order in which the folder lists its files.
    EXPECT_EQ(DPXSequenceFiles::numericCompare("a_01", "a_1"), -DPXSequenceFiles::numericCompare("a_1", "a_01"));
}

TEST_F(DPXFrameFiles, SequenceIsTheUsableFilesStartingWithTheBaseName) {
    struct Case {
        const char* opened;
        std::vector<std::string> frames;
        const char* base;
        int current;
    };
    // The base name is the opened name without its extension and the digits before it: "a_10.dpx"
    // gives "a_". "0001.dpx" leaves an empty base, which matches every name, so the whole folder
    // of usable files is the sequence. The last field is the index of the opened file in the
    // sorted list, not its number.
    const Case cases[] = {
        {"clip.dpx", {"clip.dpx", "clip2.dpx", "clip_old.dpx"}, "clip", 0},
        {"0001.dpx", {"0001.dpx", "Clip3.dpx", "a_9.dpx", "a_10.dpx", "a_100.cin", "clip.dpx", "clip2.dpx", "clip_old.dpx"}, "", 0},
        {"a_10.dpx", {"a_9.dpx", "a_10.dpx", "a_100.cin"}, "a_", 1},
        {"a_100.cin", {"a_9.dpx", "a_10.dpx", "a_100.cin"}, "a_", 2},
    };
    const std::vector<uint8_t> dpx = MakeDpx(8, 4, true, 2048, 0, 128);
    for (const char* name : {"clip.dpx", "clip2.dpx", "clip_old.dpx", "0001.dpx", "a_9.dpx", "a_10.dpx"})
        Put(name, dpx);
    Put("a_100.cin", MakeCineon(8, 4, false, 128));
    Put("Clip3.dpx", dpx);                                    // another case
    Put("clip_bad.dpx", MakeDpx(8, 4, true, 2048, 0, 0));     // unusable
    // Long enough for a frame, so its size can't be what keeps it out.
    Put("a_11.txt", std::vector<uint8_t>(4000, 'x'));         // not DPX
    // The folder's own name starts with "clip" as well, so neither it nor the file inside may
    // appear in the list.
    ASSERT_EQ(mkdir((m_dir + "/clip_folder").c_str(), 0755), 0);
    Put("clip_folder/clip5.dpx", dpx);                        // inside a subfolder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        DPXSequenceFiles seq;
        EXPECT_EQ(seq.countFramesInPath(m_dir + "/" + c.opened), static_cast<int>(c.frames.size()));
        EXPECT_EQ(seq.m_directoryPath, m_dir);
        EXPECT_EQ(seq.m_fileBaseName, c.base);
        EXPECT_EQ(seq.m_fileList, c.frames);
        EXPECT_EQ(seq.m_lastSlider, c.current);
        EXPECT_EQ(seq.framePath(c.current), m_dir + "/" + c.opened);
        // An index one past the last frame gives an empty path.
        EXPECT_EQ(seq.framePath(static_cast<int>(c.frames.size())), "");
    }
}

TEST_F(DPXFrameFiles, GapsInTheNumberingGiveConsecutiveFrames) {
    const std::vector<uint8_t> dpx = MakeDpx(8, 4, false, 2048, 0, 128);
    // The name without digits has the same base "shot_", so it belongs to the sequence and sorts
    // first.
    for (const char* name : {"shot_00001.dpx", "shot_00002.dpx", "shot_00005.dpx", "shot_.dpx"})
        Put(name, dpx);
    DPXSequenceFiles seq;
    EXPECT_EQ(seq.countFramesInPath(m_dir + "/shot_00005.dpx"), 4);
    EXPECT_EQ(seq.m_fileBaseName, "shot_");
    EXPECT_EQ(seq.m_fileList, (std::vector<std::string>{"shot_.dpx", "shot_00001.dpx", "shot_00002.dpx",
                                                         "shot_00005.dpx"}));
    // The file numbered 5 is the fourth in the list, so its index is 3; the missing 3 and 4 take
    // up no frames.
    EXPECT_EQ(seq.m_lastSlider, 3);
}

}  // namespace
