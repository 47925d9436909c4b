// DPX headers in both byte orders, image sizes, the frame sequence's modes,
// and files checked both ways against ImageMagick and OpenImageIO.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "supporttestutil.h"
#include "vyxdpxfileio.h"
#include "vyxtestenv.h"

using supporttest::Command;

namespace {

// A 10-bit RGB header (filled, method A) for pixels x lines, big-endian.
DpxHdr RgbHeader(uint32_t pixels, uint32_t lines) {
    // The default constructor leaves a valid big-endian magic in the first four bytes, so the
    // clearing starts after it. The setters take their byte order from that magic, and wiping it
    // would turn the calls below into no-ops.
    DpxHdr h;
    std::memset(h.GetHdr() + 4, 0, DpxHdr::kHeaderSize - 4);
    h.set_fi_image_offset(2048);
    h.set_fi_version("V2.0");
    // One 32-bit word per pixel follows the 2048 header bytes, so 4 x 2 pixels give 2048 + 32 =
    // 2080. get_ii_image_size() is bounded by this value, so it has to cover the whole image.
    h.set_fi_file_size(2048 + pixels * lines * 4);
    h.set_ii_orientation(0);
    h.set_ii_element_number(1);
    h.set_ii_pixels(pixels);
    h.set_ii_lines(lines);
    h.set_ie_descriptor(50, 0);
    h.set_ie_transfer(2, 0);
    h.set_ie_colorimetric(2, 0);
    h.set_ie_bit_size(10, 0);
    h.set_ie_packing(1, 0);
    h.set_ie_encoding(0, 0);
    h.set_ie_data_offset(2048, 0);
    h.set_ie_ref_high_data(1023, 0);
    return h;
}

// Red sits in bits 22-31, green in 12-21 and blue in 2-11, with the low two bits zero: Pixel(1, 1,
// 1) is 0x00401004. Nothing is masked, so components must stay within 1023. The word is in host
// order and callers swap it for a big-endian file.
uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b) { return r << 22 | g << 12 | b << 2; }

TEST(DpxHeader, ByteOrderAndInvalidHeaders) {
    DpxHdr h;
    EXPECT_TRUE(h.valid());
    uint8_t* raw = h.GetHdr();
    // The same four bytes read as 0x780 = 1920 big-endian and as 0x80070000 little-endian.
    const uint8_t pixels[4] = {0, 0, 7, 0x80};
    std::memcpy(raw + 772, pixels, 4);
    EXPECT_EQ(h.get_ii_pixels(), 1920u);
    // Only the magic changes. Stored fields are not converted; the getters merely read them the
    // other way round.
    std::memcpy(raw, "XPDS", 4);
    EXPECT_EQ(h.get_ii_pixels(), 0x80070000u);
    h.set_ii_lines(1080);
    EXPECT_EQ(raw[776], 0x38);  // little-endian now
    h.set_film_frame_rate(23.976f);
    EXPECT_FLOAT_EQ(h.get_film_frame_rate(), 23.976f);

    std::memcpy(raw, "XXXX", 4);
    EXPECT_FALSE(h.valid());
    // With an unknown magic each getter answers with all bits set in its own width. For the float,
    // 0xFFFFFFFF rounds to 4294967296.
    EXPECT_EQ(h.get_ii_pixels(), 0xFFFFFFFFu);
    EXPECT_EQ(h.get_ii_orientation(), 0xFFFF);
    EXPECT_EQ(h.get_ie_descriptor(0), 0xFF);
    EXPECT_EQ(h.get_tv_frame_rate(), 4294967296.0f);
    EXPECT_EQ(h.get_fi_version(), std::string(8, '\xFF'));
    // Ignored while the magic is unknown: the byte still holds 0x38 from the 1080 stored earlier,
    // not 5.
    h.set_ii_lines(5);
    EXPECT_EQ(raw[776], 0x38);
    h.set_s2_ids(1, 2, 3);  // written whatever the magic
    uint8_t r = 0, s = 0, t = 0;
    h.get_s2_ids(r, s, t);
    EXPECT_EQ(r + s * 10 + t * 100, 321);

    DpxHdr big;
    // Assignment copies the magic as well, so the copy is just as invalid until init() writes a
    // new one. The lines field survives init(), as the last check shows.
    big = h;
    EXPECT_FALSE(big.valid());
    big.init(0x58504453);  // "SDPX" stored from a host-order number
    EXPECT_TRUE(big.valid());
    EXPECT_EQ(big.get_ii_lines(), 0x38040000u);  // the little-endian bytes, now read big-endian
}

TEST(DpxHeader, TextFieldsAndElements) {
    DpxHdr h = RgbHeader(4, 4);
    // The filler shows how much the setter touches: four characters and a terminator, leaving
    // three z's.
    std::memset(h.GetHdr() + 8, 'z', 8);
    h.set_fi_version("V1.0");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.GetHdr() + 8), 8), std::string("V1.0\0zzz", 8));
    // Text that fills the field is cut to 8 characters with no terminator, so the getter has to
    // stop at the field's width.
    h.set_fi_version("ABCDEFGHIJKL");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.GetHdr() + 8), 8), "ABCDEFGH");
    EXPECT_EQ(h.get_fi_version(), "ABCDEFGH");
    EXPECT_EQ(h.get_fi_file_name().size(), 0u);

    // Both texts are stored before either is read, so one running into the other would show.
    h.set_film_slate_info("slate");
    h.set_film_frame_id("frame-17");
    EXPECT_EQ(h.get_film_frame_id(), "frame-17");
    EXPECT_EQ(h.get_film_slate_info(), "slate");
    // The create time and the time stamp are two names for the same field.
    h.set_fi_create_time("2026:12:19:12:00:00");
    EXPECT_EQ(h.get_fi_time_stamp(), "2026:12:19:12:00:00");

    h.set_ie_bit_size(12, 3);
    // Image elements are 72 bytes apart, so the bit size of element 3 is at 803 + 216 = 1019.
    EXPECT_EQ(h.GetHdr()[803 + 3 * 72], 12);
    h.set_ie_description("key", 7);
    EXPECT_EQ(h.get_ie_description(7), "key");
    EXPECT_EQ(h.get_ie_bit_size(8), 0xFF);  // no such element
    // A write to an element outside 0-7 is dropped; element 0 keeps the 2048 set by RgbHeader().
    h.set_ie_data_offset(99, -1);
    EXPECT_EQ(h.get_ie_data_offset(0), 2048u);
}

TEST(DpxHeader, ImageSizeIsBoundedByTheFile) {
    DpxHdr h = RgbHeader(1920, 1080);
    // The file leaves 8295424 bytes after the offset, more than the 1920 * 1080 * 4 = 8294400 the
    // image needs, so the dimensions decide. In the cases below the file is the smaller limit.
    h.set_fi_file_size(8297472);
    EXPECT_EQ(h.get_ii_image_size(), 8294400u);
    h.set_fi_file_size(0);
    EXPECT_EQ(h.get_ii_image_size(), 0u);
    h.set_fi_file_size(4096);
    EXPECT_EQ(h.get_ii_image_size(), 2048u);
    // An offset beyond the file size must give 0; a plain unsigned subtraction would wrap to a
    // huge size.
    h.set_fi_image_offset(8192);  // past the end the file gives
    EXPECT_EQ(h.get_ii_image_size(), 0u);
    // Descriptor 100 is counted at 8/3 bytes per pixel, here 5529600 bytes.
    h.set_ie_descriptor(100, 0);
    h.set_fi_image_offset(2048);
    h.set_fi_file_size(0xFFFFFFFF);
    EXPECT_EQ(h.get_ii_image_size(), 1920u * 1080 * 8 / 3);
    h.set_ii_pixels(0x10000);
    h.set_ii_lines(0x10000);  // four billion pixels: no overflow, the file bounds it
    EXPECT_EQ(h.get_ii_image_size(), 0xFFFFFFFFu - 2048);
    // This result is not a bounded size, since only 0xFFFFFFFF - 2048 bytes follow the offset. It
    // is the all-ones answer for a descriptor whose size is not worked out.
    h.set_ie_descriptor(51, 0);
    EXPECT_EQ(h.get_ii_image_size(), 0xFFFFFFFFu);
}

class DpxSequence : public ::testing::Test {
protected:
    void SetUp() override {
        folder = vyxtest::MakeTempFolder("dpx");
        VyxDPXFileIO writer;
        ASSERT_EQ(writer.SetPath(folder), 2);
        // The cast assigns the header part alone, so the writer keeps the path it was just given.
        static_cast<DpxHdr&>(writer) = RgbHeader(4, 2);
        for (uint32_t n = 0; n < 3; n++) {
            // Every word of a frame carries the frame's number in all three channels, so a reader
            // can tell from the pixels which file it got. The swap matches the big-endian header.
            std::vector<uint32_t> words(8, __builtin_bswap32(Pixel(n, n, n)));
            // Files are numbered from 1 but read back by position from 0: index 0 is 00000001.DPX.
            ASSERT_EQ(writer.Write(words.data(), 32, n + 1), 2);
        }
    }
    std::string folder;
};

TEST_F(DpxSequence, LoopPauseAndIndexes) {
    VyxDPXFileIO seq;
    uint32_t buffer[8], index = 99;
    EXPECT_EQ(seq.Read(buffer, sizeof buffer, &index), -5);
    EXPECT_EQ(seq.Read(0u), -5);
    ASSERT_EQ(seq.SetPath(folder), 2);
    EXPECT_EQ(seq.GetFileCount(), 3u);
    EXPECT_EQ(seq.GetFileList().front(), folder + "/00000001.DPX");
    std::vector<uint32_t> order;
    // Five reads over three files show the wrap from the last back to the first. Comparing the
    // pixels too proves that the reported index belongs to the file that was read.
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(seq.Read(buffer, sizeof buffer, &index), 2);
        order.push_back(index);
        EXPECT_EQ(buffer[0], __builtin_bswap32(Pixel(index, index, index)));
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2, 0, 1}));

    seq.SetLoopMode(false);
    // The sequence is rewound first, so that exactly three reads succeed before the end is
    // reported as -4.
    ASSERT_EQ(seq.SetIndex(0), 2);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(seq.Read(buffer, sizeof buffer, &index), 2);
    EXPECT_EQ(seq.Read(buffer, sizeof buffer, &index), -4);

    seq.SetPauseMode(true);
    // Pause holds the current position, so the index is set back from the end before the repeated
    // reads.
    ASSERT_EQ(seq.SetIndex(0), 2);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(seq.Read(buffer, sizeof buffer, &index), 2);
        EXPECT_EQ(index, 0u);
    }
    // A refused index leaves the current one unchanged.
    EXPECT_EQ(seq.SetIndex(5), -4);
    EXPECT_EQ(seq.GetIndex(), 0u);
    EXPECT_EQ(seq.Read(0u), 2);
    EXPECT_EQ(seq.get_ii_pixels(), 4u);

    seq.SetFileList({});
    // Index 0 is accepted even for an empty list; it is the read that fails.
    EXPECT_EQ(seq.SetIndex(0), 2);
    EXPECT_EQ(seq.Read(buffer, sizeof buffer, &index), -4);
}

TEST_F(DpxSequence, ReadsNeverPassTheBufferOrTheFile) {
    VyxDPXFileIO seq;
    ASSERT_EQ(seq.SetPath(folder), 2);
    // Pausing keeps every read below on the first file, which is rewritten between them.
    seq.SetPauseMode(true);
    uint32_t small[4] = {7, 7, 7, 7};
    uint32_t index = 0;
    EXPECT_EQ(seq.Read(small, sizeof small, &index), -11);  // the image needs 32 bytes
    EXPECT_EQ(small[0], 7u);

    // A header that claims more image than the file holds.
    std::vector<uint8_t> bytes = supporttest::ReadFile(folder + "/00000001.DPX");
    DpxHdr lying;
    std::memcpy(lying.GetHdr(), bytes.data(), DpxHdr::kHeaderSize);
    // The header now asks for 4 * 1000 * 4 = 16000 bytes and its size field allows them, while the
    // file still has 2080.
    lying.set_fi_file_size(100000);
    lying.set_ii_lines(1000);
    std::memcpy(bytes.data(), lying.GetHdr(), DpxHdr::kHeaderSize);
    supporttest::WriteFile(folder + "/00000001.DPX", bytes);
    // Exactly the 16000 bytes claimed, so the buffer check passes and the short file is what
    // fails.
    std::vector<uint32_t> large(4000, 5);
    EXPECT_EQ(seq.Read(large.data(), uint32_t(large.size() * 4), &index), -8);

    std::memcpy(bytes.data(), "JUNK", 4);
    supporttest::WriteFile(folder + "/00000001.DPX", bytes);
    EXPECT_EQ(seq.Read(large.data(), uint32_t(large.size() * 4), &index), -13);
    // These bytes have no valid magic either, yet the short read is reported (-8) rather than the
    // bad magic (-13).
    supporttest::WriteFile(folder + "/00000001.DPX", std::vector<uint8_t>(100, 0));
    EXPECT_EQ(seq.Read(large.data(), uint32_t(large.size() * 4), &index), -8);
    EXPECT_EQ(VyxDPXFileIO::FileName(42), "00000042.DPX");

    // A header not read whole is not valid, whatever its first bytes were.
    std::vector<uint8_t> start(bytes.begin(), bytes.begin() + 900);
    // The copied bytes begin with JUNK; a good magic is put back so that the length alone is at
    // fault.
    std::memcpy(start.data(), "SDPX", 4);
    for (const std::vector<uint8_t>& cut : {std::vector<uint8_t>{}, start}) {
        supporttest::WriteFile(folder + "/00000001.DPX", cut);
        EXPECT_EQ(seq.Read(large.data(), uint32_t(large.size() * 4), &index), -8) << cut.size();
        // Neither the magic just read nor fields from an earlier read may remain visible after the
        // failure.
        EXPECT_FALSE(seq.valid()) << cut.size();
        EXPECT_EQ(seq.get_ii_pixels(), 0xFFFFFFFFu) << cut.size();
    }
}

TEST(DpxHeader, ANewHeaderIsZeroed) {
    const DpxHdr h;
    ASSERT_TRUE(h.valid());
    EXPECT_EQ(std::vector<uint8_t>(h.GetHdr() + 4, h.GetHdr() + DpxHdr::kHeaderSize), std::vector<uint8_t>(DpxHdr::kHeaderSize - 4, 0));
    const VyxDPXFileIO seq;
    EXPECT_EQ(seq.get_ii_pixels(), 0u);
    EXPECT_EQ(seq.get_fi_image_offset(), 0u);
}

TEST(DpxPeers, OurFileOpensInImageMagickAndOpenImageIO) {
    std::string folder = vyxtest::MakeTempFolder("dpxpeer");
    VyxDPXFileIO writer;
    ASSERT_EQ(writer.SetPath(folder), 2);
    static_cast<DpxHdr&>(writer) = RgbHeader(16, 8);
    std::vector<uint32_t> words(16 * 8);
    // Red marks the left half, green the top half and blue every pixel, so swapped channels or a
    // flipped axis would change the corners checked below.
    for (uint32_t y = 0; y < 8; y++)
        for (uint32_t x = 0; x < 16; x++)
            words[y * 16 + x] = __builtin_bswap32(Pixel(x < 8 ? 1023 : 0, y < 4 ? 341 : 0, 682));
    ASSERT_EQ(writer.Write(words.data(), uint32_t(words.size() * 4), 42), 2);
    std::string path = folder + "/00000042.DPX";

    supporttest::Run im = Command("identify -verbose '" + path + "' 2>&1");
    EXPECT_EQ(im.status, 0) << im.output;
    EXPECT_NE(im.output.find("Geometry: 16x8+0+0"), std::string::npos) << im.output;
    EXPECT_NE(im.output.find("Depth: 10"), std::string::npos) << im.output;

    // The skip comes after the ImageMagick checks, so those still count where oiiotool is absent.
    if (!supporttest::Have("oiiotool"))
        GTEST_SKIP() << "oiiotool (openimageio-tools) is not installed";
    supporttest::Run info = Command("oiiotool --info -v '" + path + "' 2>&1");
    EXPECT_NE(info.output.find("16 x    8, 3 channel, uint10 dpx"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("dpx:Packing: \"Filled, method A\""), std::string::npos) << info.output;
    supporttest::Run dump = Command("oiiotool --dumpdata '" + path + "' 2>&1");
    // The dump is scaled to 16 bits: 1023 becomes 65535, 341 a third of that (21845) and 682 two
    // thirds (43690).
    EXPECT_NE(dump.output.find("Pixel (0, 0): 65535 21845 43690"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("Pixel (15, 7): 0 0 43690"), std::string::npos) << dump.output;
}

TEST(DpxPeers, OpenImageIOFilesReadHere) {
    if (!supporttest::Have("oiiotool"))
        GTEST_SKIP() << "oiiotool (openimageio-tools) is not installed";
    std::string folder = vyxtest::MakeTempFolder("dpxoiio");
    ASSERT_EQ(Command("oiiotool --pattern checker:color1=1,0,0:color2=0,1,0:width=4:height=4 16x8 3 -d uint10 -o '" +
                      folder + "/checker.dpx'")
                  .status,
              0);
    VyxDPXFileIO seq;
    ASSERT_EQ(seq.SetPath(folder), 2);
    // The lower-case, unnumbered name shows that the listing does not depend on names made by
    // FileName().
    ASSERT_EQ(seq.GetFileCount(), 1u);
    std::vector<uint32_t> words(16 * 8, 0);
    uint32_t index = 9;
    ASSERT_EQ(seq.Read(words.data(), uint32_t(words.size() * 4), &index), 2);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(seq.get_ii_pixels(), 16u);
    EXPECT_EQ(seq.get_ii_lines(), 8u);
    EXPECT_EQ(seq.get_ie_descriptor(0), 50);
    EXPECT_EQ(seq.get_ie_bit_size(0), 10);
    EXPECT_EQ(seq.get_ie_packing(0), 1);
    // Its byte order is its own: each word as the header's magic says.
    bool little = std::memcmp(seq.GetHdr(), "XPDS", 4) == 0;
    // The buffer holds the file's words unswapped, so on a little-endian host only a big-endian
    // file needs the swap.
    auto at = [&](uint32_t x, uint32_t y) { return little ? words[y * 16 + x] : __builtin_bswap32(words[y * 16 + x]); };
    // With squares of 4 x 4 pixels, one step across or down changes the colour and a step in both
    // directions restores it.
    EXPECT_EQ(at(0, 0), Pixel(1023, 0, 0));
    EXPECT_EQ(at(4, 0), Pixel(0, 1023, 0));
    EXPECT_EQ(at(0, 4), Pixel(0, 1023, 0));
    EXPECT_EQ(at(4, 4), Pixel(1023, 0, 0));
}

}  // namespace
