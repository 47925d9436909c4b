// The DPX header: its byte layout, the values written for one frame in
// either byte order, the byte-order flips, and files that outside readers
// take for the same picture as the file whose pixels they carry.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "DPXHeader.h"
#include "dpxtesttools.h"
#include "vyxtestenv.h"

namespace {

// Copies the object's memory as it stands, so a comparison of two results covers text and reserved
// areas as well as the numeric fields.
std::vector<uint8_t> Bytes(const DPXHeader& h) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&h);
    return std::vector<uint8_t>(p, p + sizeof h);
}

// Reads by byte offset and stated order, not through the struct, so the expected values hold
// whatever the order of the machine running the test.
uint32_t Read32(const std::vector<uint8_t>& b, size_t at, bool bigEndian) {
    return dpxtest::Word(b.data() + at, bigEndian);
}
// The bytes widen to int before the shift, so the high one is not lost. The bytes 01 00 give 256
// when read big-endian and 1 when read little-endian.
uint16_t Read16(const std::vector<uint8_t>& b, size_t at, bool bigEndian) {
    return bigEndian ? uint16_t(b[at] << 8 | b[at + 1]) : uint16_t(b[at + 1] << 8 | b[at]);
}

// Returns a header in host order; DPXHeaderToFileOrder makes the file's form from it. The third
// argument of DPXHeaderSetFrame counts pixel bytes alone, at four a pixel: 64 x 32 gives 8192, and
// the header's own 2048 bytes are added to that in the file size.
DPXHeader FrameHeader(uint32_t width, uint32_t height, const char* path, uint32_t timeCode) {
    DPXHeader h;
    DPXHeaderInitForFrames(&h, width, height);
    DPXHeaderSetFrame(&h, path, width * height * 4, timeCode, 0);
    return h;
}

TEST(DPXHeaderLayout, FieldsSitAtTheirFileOffsets) {
    struct Field {
        const char* name;
        size_t at;
        size_t expected;
    };
    // The expected offsets are plain numbers, so a field that is added or resized shows up in each
    // listed row behind it. Elements are 72 bytes apart from 780 on: the description of element 7
    // is at 780 + 7 * 72 + 40 = 1324.
    const Field fields[] = {
        {"imageDataOffset", offsetof(DPXHeader, fileInfo.imageDataOffset), 4},
        {"fileSize", offsetof(DPXHeader, fileInfo.fileSize), 16},
        {"filename", offsetof(DPXHeader, fileInfo.filename), 36},
        {"creationDateTime", offsetof(DPXHeader, fileInfo.creationDateTime), 136},
        {"encryptionKey", offsetof(DPXHeader, fileInfo.encryptionKey), 660},
        {"orientation", offsetof(DPXHeader, imageInfo.orientation), 768},
        {"pixelsPerLine", offsetof(DPXHeader, imageInfo.pixelsPerLine), 772},
        {"numLines", offsetof(DPXHeader, imageInfo.numLines), 776},
        {"element 0 referenceHighQuantity", offsetof(DPXHeader, imageInfo.imageElement[0].referenceHighQuantity), 796},
        {"element 0 packing", offsetof(DPXHeader, imageInfo.imageElement[0].packing), 804},
        {"element 1", offsetof(DPXHeader, imageInfo.imageElement[1]), 852},
        {"element 7 description", offsetof(DPXHeader, imageInfo.imageElement[7].description), 1324},
        {"xOrigSize", offsetof(DPXHeader, sourceInfo.xOrigSize), 1424},
        {"borderYB", offsetof(DPXHeader, sourceInfo.borderYB), 1626},
        {"hPixelAspect", offsetof(DPXHeader, sourceInfo.hPixelAspect), 1628},
        {"yScannedSize", offsetof(DPXHeader, sourceInfo.yScannedSize), 1640},
        {"framePosition", offsetof(DPXHeader, filmInfo.framePosition), 1712},
        {"shutterAngle", offsetof(DPXHeader, filmInfo.shutterAngle), 1728},
        {"slate", offsetof(DPXHeader, filmInfo.slate), 1764},
        {"timeCode", offsetof(DPXHeader, videoInfo.timeCode), 1920},
        {"interlace", offsetof(DPXHeader, videoInfo.interlace), 1928},
        {"hSampleRate", offsetof(DPXHeader, videoInfo.hSampleRate), 1932},
        {"integrationTime", offsetof(DPXHeader, videoInfo.integrationTime), 1968},
        {"video reserved", offsetof(DPXHeader, videoInfo.reserved), 1972},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.at, f.expected) << f.name;
}

TEST(DPXHeaderWrite, EveryNumericFieldReadsRightInTheOrderItWasWrittenIn) {
    // One of the two orders is the host's own and the other needs a swap, so both paths run on any
    // machine.
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        DPXHeader file;
        DPXHeaderToFileOrder(FrameHeader(64, 32, "/frames/clip_00000.dpx", 0x01234512), big, &file);
        const std::vector<uint8_t> b = Bytes(file);
        // The magic number is swapped like the other numbers, which is how a reader learns the
        // order of the rest: its bytes spell SDPX in a big-endian file and XPDS in a little-endian
        // one.
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), big ? "SDPX" : "XPDS");
        EXPECT_EQ(Read32(b, 4, big), 2048u);
        // Text keeps its byte order in both files. The string is built up to the first zero byte,
        // so the version must also be terminated.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8])), "v1.0");
        EXPECT_EQ(Read32(b, 16, big), 2048u + 64 * 32 * 4);
        EXPECT_EQ(Read32(b, 20, big), 1u);
        // The two header parts, 1664 and 384 bytes, add up to the 2048 stated as the offset of the
        // pixels.
        EXPECT_EQ(Read32(b, 24, big), 1664u);
        EXPECT_EQ(Read32(b, 28, big), 384u);
        // All bits set is how DPX marks a numeric field as undefined; the same value is expected
        // below wherever the header has nothing to say.
        EXPECT_EQ(Read32(b, 660, big), 0xFFFFFFFFu);
        EXPECT_EQ(Read16(b, 768, big), 0u);
        EXPECT_EQ(Read16(b, 770, big), 1u);
        EXPECT_EQ(Read32(b, 772, big), 64u);
        EXPECT_EQ(Read32(b, 776, big), 32u);
        // Offsets inside element 0 are written as its start, 780, plus the position in the
        // element. 1023 is the highest 10-bit code.
        EXPECT_EQ(Read32(b, 780 + 12, big), 1023u);
        // Floats are checked by their bit pattern, since they are swapped as 32-bit words.
        EXPECT_EQ(Read32(b, 780 + 16, big), 0x3F333333u);  // 0.7
        // Single bytes have no order, so they are read directly and must be the same in both
        // files.
        EXPECT_EQ(b[780 + 20], 50);
        EXPECT_EQ(b[780 + 23], 10);
        EXPECT_EQ(Read16(b, 780 + 24, big), 1u);
        EXPECT_EQ(Read16(b, 780 + 26, big), 0u);
        EXPECT_EQ(Read32(b, 780 + 28, big), 2048u);
        // Only element 0 is in use. In the other seven the checked numbers must be undefined,
        // while the description at + 40 must be empty text.
        for (int e = 1; e < 8; ++e) {
            const size_t at = 780 + 72 * e;
            EXPECT_EQ(Read32(b, at, big), 0xFFFFFFFFu) << e;
            EXPECT_EQ(Read32(b, at + 16, big), 0xFFFFFFFFu) << e;
            EXPECT_EQ(b[at + 20], 0xFF) << e;
            EXPECT_EQ(Read16(b, at + 24, big), 0xFFFFu) << e;
            EXPECT_EQ(b[at + 40], 0) << e;
        }
        EXPECT_EQ(Read32(b, 1416, big), 0xFFFFFFFFu);
        EXPECT_EQ(Read32(b, 1424, big), 64u);
        EXPECT_EQ(Read32(b, 1428, big), 32u);
        EXPECT_EQ(Read32(b, 1628, big), 0xFFFFFFFFu);
        EXPECT_EQ(Read32(b, 1712, big), 0xFFFFFFFFu);
        EXPECT_EQ(Read32(b, 1724, big), 0xFFFFFFFFu);
        // Each timecode digit takes four bits, so the word reads as 01:23:45:12 in hex.
        EXPECT_EQ(Read32(b, 1920, big), 0x01234512u);
        EXPECT_EQ(Read32(b, 1924, big), 0xFFFFFFFFu);
        EXPECT_EQ(b[1928], 1);
        EXPECT_EQ(b[1929], 0);
        EXPECT_EQ(b[1930], 255);
        // Ten 32-bit fields in a row, from hSampleRate at 1932 to integrationTime at 1968.
        for (size_t at = 1932; at < 1972; at += 4)
            EXPECT_EQ(Read32(b, at, big), 0xFFFFFFFFu) << at;
        // Text and reserved areas start with zero, not with the undefined marker. 1356, for
        // example, is the first byte behind the eight elements: 780 + 8 * 72.
        for (size_t at : {160, 260, 460, 664, 1356, 1432, 1644, 1664, 1864, 1972})
            EXPECT_EQ(b[at], 0) << at;
    }
}

TEST(DPXHeaderWrite, PerFrameTextFields) {
    // The creation time is written in local time with the zone's name, so the zone is fixed first;
    // tzset makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    // This path has 136 characters and the field 100 bytes, so 99 characters are kept and the last
    // byte stays zero as the terminator.
    const std::string longPath = "/" + std::string(120, 'p') + "/clip_00000.dpx";
    DPXHeader h;
    DPXHeaderInitForFrames(&h, 64, 32);
    // The time is one day, one hour, one minute and one second after the epoch, so each part of
    // the text has a known value. The 100 pixel bytes make a file size of 2048 + 100 = 2148.
    DPXHeaderSetFrame(&h, longPath.c_str(), 100, 0xFFFFFFFF, 86400 + 3661);
    EXPECT_EQ(std::string(h.fileInfo.filename, 99), longPath.substr(0, 99));
    EXPECT_EQ(h.fileInfo.filename[99], 0);
    EXPECT_STREQ(h.fileInfo.creationDateTime, "1970:01:02:01:01:01UTC");
    EXPECT_EQ(h.fileInfo.fileSize, 2148u);
    EXPECT_EQ(h.videoInfo.timeCode, 0xFFFFFFFFu);
}

TEST(DPXHeaderFlip, TwoFlipsGiveBackAnyHeader) {
    // A fixed seed makes a failing round repeatable. The rounds take turns with a random magic
    // number, SDPX and XPDS, because the flip has to give back the same bytes whichever order the
    // header seems to be in.
    std::mt19937 random(51);
    for (int round = 0; round < 50; ++round) {
        std::vector<uint8_t> bytes(sizeof(DPXHeader));
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        if (round % 3 == 1)
            std::memcpy(bytes.data(), "SDPX", 4);
        if (round % 3 == 2)
            std::memcpy(bytes.data(), "XPDS", 4);
        DPXHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        FlipDPXHeaderEndianness(&h);
        FlipDPXHeaderEndianness(&h);
        EXPECT_EQ(Bytes(h), bytes) << round;
    }
}

TEST(DPXHeaderFlip, ElementsFlippedAreTheUsedOnesAtMostEight) {
    struct Case {
        // The element count is itself one of the swapped numbers, so the flip has to read it in
        // the right order: before the swap for a host-order header, after it for a reversed one.
        // Counts of 9 and 200 stop at 8, the size of the array.
        uint16_t count;
        bool hostOrder;  // header handed over in host order, else in the other order
        int flipped;
    };
    const Case cases[] = {{1, true, 1}, {1, false, 1}, {3, true, 3}, {8, false, 8}, {9, true, 8}, {200, false, 8},
                          {0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << (c.hostOrder ? " host" : " reversed"));
        DPXHeader h;
        DPXHeaderInitForFrames(&h, 16, 16);
        for (auto& e : h.imageInfo.imageElement)
            e.dataSign = 0x11223344;
        h.imageInfo.numImageElements = c.count;
        if (!c.hostOrder)
            FlipDPXHeaderEndianness(&h);  // flips the elements the count names: redo them by hand
        // The marker is set again because the first flip has already turned some of them, and a
        // second turn would restore 0x11223344 and look like no flip at all.
        for (auto& e : h.imageInfo.imageElement)
            e.dataSign = 0x11223344;
        FlipDPXHeaderEndianness(&h);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(h.imageInfo.imageElement[i].dataSign, i < c.flipped ? 0x44332211u : 0x11223344u) << i;
    }
}

TEST(DPXHeaderFlip, FixTurnsOnlyAReversedHeader) {
    DPXHeader host;
    DPXHeaderInitForFrames(&host, 64, 32);
    DPXHeader reversed = host;
    FlipDPXHeaderEndianness(&reversed);
    // Without this check, a flip that did nothing would let the comparisons below pass.
    ASSERT_NE(Bytes(reversed), Bytes(host));

    DPXHeader fixed = reversed;
    FixDPXHeaderEndianness(&fixed);
    EXPECT_EQ(fixed.fileInfo.magicNumber, 0x53445058u);
    EXPECT_EQ(Bytes(fixed), Bytes(host));

    DPXHeader same = host;
    FixDPXHeaderEndianness(&same);
    EXPECT_EQ(Bytes(same), Bytes(host));

    // A magic number that matches neither order gives no ground for a flip, so the header must
    // come back byte for byte.
    DPXHeader other = host;
    other.fileInfo.magicNumber = 0x12345678;
    const std::vector<uint8_t> before = Bytes(other);
    FixDPXHeaderEndianness(&other);
    EXPECT_EQ(Bytes(other), before);
}

// Our header in front of the pixels of an ffmpeg DPX file: outside readers
// see the same picture as in ffmpeg's file, and the stated file size.
TEST(DPXHeaderWrite, OutsideReadersTakeOurHeaderForTheSamePicture) {
    if (!dpxtest::HaveAll())
        GTEST_SKIP() << "ffmpeg, ImageMagick or oiiotool is missing";
    const std::string dir = vyxtest::MakeTempFolder("dpxheader");
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::string source = dir + (big ? "/ff_be.dpx" : "/ff_le.dpx");
        const std::string ours = dir + (big ? "/ours_be.dpx" : "/ours_le.dpx");
        bool ok = false;
        // The pixel format decides the byte order of the file ffmpeg writes.
        dpxtest::Shell("ffmpeg -v error -y -f lavfi -i testsrc=size=96x40:rate=1 -frames:v 1 -pix_fmt " +
                           std::string(big ? "gbrp10be " : "gbrp10le ") + dpxtest::Quote(source),
                       &ok);
        ASSERT_TRUE(ok);
        const std::vector<uint8_t> ff = dpxtest::Load(source);
        // The pixels are found through the offset in ffmpeg's own header, which need not be 2048.
        // They take 96 * 40 * 4 = 15360 bytes.
        const uint32_t offset = Read32(ff, 4, big);
        const std::vector<uint8_t> pixels(ff.begin() + offset, ff.begin() + offset + 96 * 40 * 4);

        DPXHeader file;
        DPXHeaderToFileOrder(FrameHeader(96, 40, ours.c_str(), 0x10203040), big, &file);
        std::vector<uint8_t> written = Bytes(file);
        written.insert(written.end(), pixels.begin(), pixels.end());
        ASSERT_TRUE(dpxtest::Save(ours, written));
        EXPECT_EQ(Read32(written, 16, big), written.size());

        // The exit status is the verdict: oiiotool fails when the two pictures differ, and its
        // output is dropped.
        dpxtest::Shell("oiiotool " + dpxtest::Quote(ours) + " " + dpxtest::Quote(source) + " --diff >/dev/null 2>&1",
                       &ok);
        EXPECT_TRUE(ok) << "oiiotool --diff";
        const std::string info = dpxtest::Shell("identify -verbose " + dpxtest::Quote(ours) + " 2>/dev/null");
        EXPECT_NE(info.find(big ? "Endianness: MSB" : "Endianness: LSB"), std::string::npos) << info;
        EXPECT_NE(info.find("dpx:television.time.code: 10:20:30:40"), std::string::npos) << info;
        EXPECT_NE(info.find("Geometry: 96x40"), std::string::npos);
    }
}

}  // namespace
