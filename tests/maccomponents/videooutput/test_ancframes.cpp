// Ancillary packets in the VANC lines of tall frames: line mapping, the walk,
// insertion, search, and compressed packet lists.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "vyxtestenv.h"
#include "anctestutil.h"
#include "zkr4smpteancdata.h"
#include "zkr4utils.h"

namespace {

using Anc = CZKR4SMPTEAncData;
using anctest::Packet;

// A frame buffer with VANC lines above the picture, kept as 32-bit words along with the descriptor
// and line numbering that the tested functions take. The lines before fd.firstActiveLine are the
// VANC lines.
struct TallFrame {
    ZKR4VideoFormat format;
    ZKR4FrameBufferFormat pixels;
    ZKR4FormatDescriptor fd;
    ZKR4SmpteLineNumber ln;
    std::vector<uint32_t> words;
    // Repeats fill in every word, so it must suit the pixel format. 0x10010040 gives 10-bit
    // components 0x040, 0x040 and 0x100, and 0x10801080 gives bytes 0x80 and 0x10 in turn on a
    // little-endian host; neither can look like the 000 3FF 3FF that starts a packet.
    TallFrame(ZKR4VideoFormat f, ZKR4FrameBufferFormat p, uint32_t fill = 0) : format(f), pixels(p) {
        const ZKR4Standard s = GetZKR4StandardFromVideoFormat(f);
        fd = GetFormatDescriptor(s, p, true, false, false);
        ln = GetSmpteLineNumber(s);
        words.assign(size_t(fd.lineCount) * fd.wordsPerLine, fill);
    }
    // Takes a line of the buffer counted from 0, not an SMPTE line, and does no range check.
    uint32_t* Line(uint32_t l) { return words.data() + size_t(l) * fd.wordsPerLine; }
    // Spreads a line into one entry per component, two per pixel, whatever the packing. In the
    // 10-bit and '2vuy'-ordered layouts chroma falls on even entries and luma on odd ones, so a
    // luma packet at the start of a line reads back from entries 1, 3, 5 and on.
    std::vector<uint16_t> Unpacked(uint32_t l) {
        std::vector<uint16_t> w(fd.pixelsPerLine * 2);
        if (pixels == ZKR4_FBF_10BIT_YCBCR) Anc::UnPackAndShiftAnc10BitLineData(Line(l), w.data(), fd.pixelsPerLine);
        else for (size_t i = 0; i < w.size(); ++i) w[i] = reinterpret_cast<uint8_t*>(Line(l))[i];
        return w;
    }
};

TEST(VancLines, SmpteLineToFrameLine) {
    struct Case { ZKR4VideoFormat f; uint32_t smpte, frame; };
    const Case cases[] = {
        {ZKR4_FORMAT_1080i_5994, 9, 8},   {ZKR4_FORMAT_1080i_5994, 5, 0},  {ZKR4_FORMAT_1080i_5994, 20, 30},
        {ZKR4_FORMAT_1080i_5994, 568, 1}, {ZKR4_FORMAT_1080i_5994, 583, 31}, {ZKR4_FORMAT_1080i_5994, 21, 0},
        {ZKR4_FORMAT_720p_5994, 9, 3},    {ZKR4_FORMAT_720p_5994, 25, 19}, {ZKR4_FORMAT_720p_5994, 26, 0},
        {ZKR4_FORMAT_1080p_2997, 9, 0},   {ZKR4_FORMAT_1080p_2997, 10, 0}, {ZKR4_FORMAT_1080p_2997, 41, 31},
        {ZKR4_FORMAT_525_5994, 9, 0},     {ZKR4_FORMAT_525_5994, 10, 1},   {ZKR4_FORMAT_525_5994, 272, 0},
        {ZKR4_FORMAT_525_5994, 282, 20},
    };
    for (const Case& c : cases) {
        TallFrame t(c.f, ZKR4_FBF_10BIT_YCBCR);
        // Only the descriptor and line numbers are needed here, so the pixels are dropped; Line
        // must not be used on this frame afterwards.
        t.words.clear();
        EXPECT_EQ(Anc::GetVancLineOffset(t.fd, t.ln, c.smpte), c.frame) << c.f << " line " << c.smpte;
    }
}

TEST(VancLines, WalkVisitsLumaThenChromaOfEachLineFieldByField) {
    struct Case { ZKR4VideoFormat f; std::vector<std::tuple<int, uint32_t, uint32_t>> marks; uint32_t lastLine; size_t steps; };
    const Case cases[] = {
        {ZKR4_FORMAT_1080i_5994, {{0, 5, 0}, {1, 5, 0}, {0, 6, 2}, {0, 568, 1}, {0, 583, 31}}, 583, 64},
        {ZKR4_FORMAT_720p_5994, {{0, 6, 0}, {1, 6, 0}, {0, 7, 1}, {0, 25, 19}}, 25, 40},
        {ZKR4_FORMAT_525_5994, {{0, 10, 1}, {0, 11, 3}, {0, 272, 0}, {0, 273, 2}}, 282, 44},
    };
    for (const Case& c : cases) {
        TallFrame t(c.f, ZKR4_FBF_10BIT_YCBCR);
        t.words.clear();
        std::vector<std::tuple<int, uint32_t, uint32_t>> seen;
        ZKR4_SMPTEAncChannelSelect ch;
        uint32_t line = 0, frame = 0;
        bool more = Anc::FirstVancLineAndChannel(t.fd, t.ln, ch, line, frame);
        // The limit of 1000 ends the test if the walk does not.
        while (more && seen.size() < 1000) {
            seen.emplace_back(int(ch), line, frame);
            more = Anc::NextVancLineAndChannel(t.fd, t.ln, ch, line, frame);
        }
        ASSERT_EQ(seen.size(), c.steps) << c.f;
        // The walk must end on chroma of the last line, with the same frame line as the luma step
        // just before it.
        EXPECT_EQ(seen.back(), std::make_tuple(1, c.lastLine, std::get<2>(seen[seen.size() - 2])));
        for (const auto& m : c.marks) EXPECT_NE(std::find(seen.begin(), seen.end(), m), seen.end()) << c.f;
        // Field 1's last line is followed straight by field 2's first.
        if (c.f == ZKR4_FORMAT_1080i_5994) {
            const auto at = std::find(seen.begin(), seen.end(), std::make_tuple(1, 20u, 30u));
            ASSERT_NE(at, seen.end());
            EXPECT_EQ(*(at + 1), std::make_tuple(0, 568u, 1u));
        }
    }
}

TEST(VancInsert, TenBitLinesKeepEveryOtherBit) {
    TallFrame t(ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR);
    uint32_t x = 99;
    // Pseudo-random words make a stray write show up almost anywhere. The mask clears the top two
    // bits, which hold none of a word's three 10-bit components.
    for (uint32_t& w : t.words) w = (x = x * 1664525u + 1013904223u) & 0x3FFFFFFF;
    const std::vector<uint32_t> before = t.words;
    const std::vector<uint16_t> p = Packet(0x61, 0x01, {0x96, 0x69, 0x52});
    ASSERT_TRUE(Anc::InsertAncAtSmpteLine(p.data(), uint32_t(p.size()), 9, 1, t.words.data(), t.format, t.pixels));
    const std::vector<uint16_t> line8 = t.Unpacked(8);
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(line8[1 + 2 * i], p[i]) << i;
    // Only the words of line 8 that hold the packet changed.
    for (size_t i = 0; i < t.words.size(); ++i) {
        // Ten packet words at every second component from 1 end at component 19. With three
        // components to a word that is word 19 / 3 = 6, so words 0 to 6 of the line are left out
        // of the comparison.
        if (i >= 8 * t.fd.wordsPerLine && i < 8 * t.fd.wordsPerLine + 7) continue;
        ASSERT_EQ(t.words[i], before[i]) << "word " << i;
    }
}

TEST(VancInsert, EightBitLinesDropTheParityBits) {
    TallFrame t(ZKR4_FORMAT_525_5994, ZKR4_FBF_8BIT_YCBCR, 0x10801080);
    const std::vector<uint16_t> p = Packet(0x61, 0x01, {0x96, 0x69});
    ASSERT_TRUE(Anc::InsertAnc(p.data(), uint32_t(p.size()), 3, 0, t.words.data(), t.format, t.pixels));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(t.Line(3));
    // Starting at 0 with a stride of 2, the packet takes the even bytes, and each keeps only the
    // low 8 bits of its 10-bit word.
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(bytes[2 * i], p[i] & 0xFF) << i;
    // The byte between two packet words still holds the fill, so the other channel was not
    // touched.
    EXPECT_EQ(bytes[1], 0x10);
    // YUY2 frames take the same bytes.
    TallFrame y(ZKR4_FORMAT_525_5994, ZKR4_FBF_8BIT_YCBCR_YUY2);
    ASSERT_TRUE(Anc::InsertAnc(p.data(), uint32_t(p.size()), 0, 1, y.words.data(), y.format, y.pixels));
    // The DID is the packet's fourth word, after the three flag words, so it sits at 1 + 2 * 3 =
    // 7. 0x61 has three bits set, so its parity form is 0x161 and the byte stored is 0x61.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(y.Line(0))[7], Anc::AddEvenParity(0x61) & 0xFF);
}

TEST(VancInsert, RefusalsAndOverlongPackets) {
    TallFrame t(ZKR4_FORMAT_525_5994, ZKR4_FBF_8BIT_YCBCR, 0x11223344);
    const std::vector<uint32_t> before = t.words;
    // The largest packet there is: the data count is one byte, so 255 user words plus 7 others
    // make 262.
    const std::vector<uint16_t> p = Packet(0x61, 0x01, std::vector<uint8_t>(255, 7));
    EXPECT_FALSE(Anc::InsertAnc(p.data(), 262, 0, 1, t.words.data(), t.format, ZKR4_FBF_ARGB));
    // lineCount is the first line index past the frame.
    EXPECT_FALSE(Anc::InsertAnc(p.data(), 262, t.fd.lineCount, 1, t.words.data(), t.format, t.pixels));
    // 720 pixels hold 1440 words; 262 words at stride 2 from index 1000 do not fit.
    EXPECT_TRUE(Anc::InsertAnc(p.data(), 262, 0, 1000, t.words.data(), t.format, t.pixels));
    EXPECT_EQ(t.words, before);
}

TEST(VancFind, FindsPacketsByIdAcrossLines) {
    TallFrame t(ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR, 0x10010040);
    const std::vector<uint16_t> a = Packet(0x41, 0x05, {1}), b = Packet(0x61, 0x01, {2, 3});
    ASSERT_TRUE(Anc::InsertAnc(a.data(), uint32_t(a.size()), 2, 1, t.words.data(), t.format, t.pixels));
    ASSERT_TRUE(Anc::InsertAnc(b.data(), uint32_t(b.size()), 8, 41, t.words.data(), t.format, t.pixels));
    std::vector<uint16_t> got(300);
    // line and position go both ways: the search starts from them and writes back where it found
    // the packet. They have to be set again before each new search.
    uint32_t length = 0, line = 0, position = 0;
    bool error = true;
    // Plain DID and SDID bytes are taken in parity form.
    ASSERT_TRUE(Anc::FindAnc(0x61, 0x01, t.words.data(), ZKR4_SMPTEAncChannelSelect_Y, t.format, t.pixels, got.data(),
                             length, 300, error, 1, line, position));
    EXPECT_FALSE(error);
    EXPECT_EQ(line, 8u);
    // The position counts within the channel, not over both: index 41 is 1 + 2 * 20.
    EXPECT_EQ(position, 20u);
    EXPECT_EQ(length, 9u);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), got.begin()));
    line = 0;
    position = 0;
    ASSERT_TRUE(Anc::FindAnc(0x2FF, 0x2FF, t.words.data(), ZKR4_SMPTEAncChannelSelect_Y, t.format, t.pixels,
                             got.data(), length, 300, error, 1, line, position));
    EXPECT_EQ(line, 2u);
    // An increment of 2 from line 1 never visits lines 2 and 8.
    line = 1;
    position = 0;
    EXPECT_FALSE(Anc::FindAnc(0x2FF, 0x2FF, t.words.data(), ZKR4_SMPTEAncChannelSelect_Y, t.format, t.pixels,
                              got.data(), length, 300, error, 2, line, position));
    // The failed search leaves the starting line as it was given.
    EXPECT_EQ(line, 1u);
    // Both packets are in luma, so a chroma search finds nothing. The YUY2 search below is refused
    // too, though InsertAnc accepts that format.
    EXPECT_FALSE(Anc::FindAnc(0x41, 0x05, t.words.data(), ZKR4_SMPTEAncChannelSelect_C, t.format, t.pixels, got.data(),
                              length, 300));
    EXPECT_FALSE(Anc::FindAnc(0x41, 0x05, t.words.data(), ZKR4_SMPTEAncChannelSelect_Y, t.format,
                              ZKR4_FBF_8BIT_YCBCR_YUY2, got.data(), length, 300));
}

// Packs a packet into one byte per word, so the result is as long as p. The first two bytes carry
// the channel and line; zeroing them leaves a packet with no place of its own, which
// EmbedCompressedAnc then puts at the next step of the walk.
std::vector<uint8_t> Compressed(const std::vector<uint16_t>& p, bool withLine, uint16_t line = 0,
                                ZKR4_SMPTEAncChannelSelect ch = ZKR4_SMPTEAncChannelSelect_Y) {
    std::vector<uint8_t> out(p.size());
    uint32_t n = 0;
    Anc::CompressAncPacket(p.data(), out.data(), uint32_t(out.size()), &n, ch, line);
    if (!withLine) out[0] = 0, out[1] = 0;
    return out;
}

TEST(CompressedAnc, EmbedFollowsTheWalkOrTheCarriedLine) {
    const std::vector<uint16_t> p1 = Packet(0x41, 0x01, {1}), p2 = Packet(0x41, 0x02, {2, 2}), p3 = Packet(0x41, 0x03, {});
    std::vector<uint8_t> list;
    // The packets are joined without gaps or a count; a reader finds the next one from the data
    // count of the one before.
    for (const auto* p : {&p1, &p2, &p3}) {
        const std::vector<uint8_t> c = Compressed(*p, false);
        list.insert(list.end(), c.begin(), c.end());
    }
    TallFrame t(ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR, 0x10010040);
    ASSERT_TRUE(Anc::EmbedCompressedAnc(list.data(), t.words.data(), uint32_t(list.size()), t.format, t.pixels));
    const std::vector<uint16_t> l0 = t.Unpacked(0), l2 = t.Unpacked(2);
    for (size_t i = 0; i < p1.size(); ++i) EXPECT_EQ(l0[1 + 2 * i], p1[i]);
    for (size_t i = 0; i < p2.size(); ++i) EXPECT_EQ(l0[2 * i], p2[i]);
    for (size_t i = 0; i < p3.size(); ++i) EXPECT_EQ(l2[1 + 2 * i], p3[i]);

    // A carried line and channel win over the walk.
    TallFrame u(ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR, 0x10010040);
    const std::vector<uint8_t> c = Compressed(p2, true, 568, ZKR4_SMPTEAncChannelSelect_C);
    ASSERT_TRUE(Anc::EmbedCompressedAnc(c.data(), u.words.data(), uint32_t(c.size()), u.format, u.pixels));
    const std::vector<uint16_t> l1 = u.Unpacked(1);
    for (size_t i = 0; i < p2.size(); ++i) EXPECT_EQ(l1[2 * i], p2[i]);

    // An empty list and a format other than the supported YCbCr ones are both refused.
    EXPECT_FALSE(Anc::EmbedCompressedAnc(list.data(), t.words.data(), 0, t.format, t.pixels));
    EXPECT_FALSE(Anc::EmbedCompressedAnc(list.data(), t.words.data(), uint32_t(list.size()), t.format, ZKR4_FBF_ARGB));
}

TEST(CompressedAnc, PacketsRunningPastTheListAreNeverRead) {
    // The list's second packet claims more bytes than remain: only the first
    // is embedded and found (the vectors are exact, so a read past shows).
    const std::vector<uint16_t> p1 = Packet(0x41, 0x01, {1, 2, 3, 4});
    std::vector<uint8_t> list = Compressed(p1, false);
    // The sixth byte is the data count: 40 user bytes would need 47 in all, but this packet has
    // only 8.
    const std::vector<uint8_t> cut = {0x00, 0x00, 0x00, 0x61, 0x01, 40, 9, 9};
    list.insert(list.end(), cut.begin(), cut.end());
    TallFrame t(ZKR4_FORMAT_720p_5994, ZKR4_FBF_8BIT_YCBCR, 0x10801080);
    const std::vector<uint32_t> blank = t.words;
    // One complete packet is enough for a true result, even though the list ends in a broken one.
    ASSERT_TRUE(Anc::EmbedCompressedAnc(list.data(), t.words.data(), uint32_t(list.size()), t.format, t.pixels));
    EXPECT_EQ(std::vector<uint32_t>(t.Line(1), t.Line(2)), std::vector<uint32_t>(blank.begin(), blank.begin() + t.fd.wordsPerLine));

    // Starting from a non-null pointer and a length of 5 shows that a failed search clears both.
    const uint8_t* found = reinterpret_cast<const uint8_t*>(1);
    uint32_t length = 5;
    EXPECT_FALSE(Anc::FindCompressedAnc(0x61, 0x01, list.data(), uint32_t(list.size()), found, length));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(length, 0u);
    // With the broken packet alone nothing can be embedded, so the result is false.
    EXPECT_FALSE(Anc::EmbedCompressedAnc(cut.data(), t.words.data(), uint32_t(cut.size()), t.format, t.pixels));
}

TEST(CompressedAnc, FindByIds) {
    std::vector<uint8_t> list = Compressed(Packet(0x41, 0x01, {1, 2, 3, 4}), true, 9);
    const std::vector<uint8_t> second = Compressed(Packet(0x61, 0x01, {5}), true, 10);
    list.insert(list.end(), second.begin(), second.end());
    const uint8_t* found = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(Anc::FindCompressedAnc(0x61, 0x01, list.data(), uint32_t(list.size()), found, length));
    // The first packet has 4 user bytes and takes 11, so the second starts at 11 and is 1 + 7 = 8
    // long.
    EXPECT_EQ(found - list.data(), 11);
    EXPECT_EQ(length, 8u);
    EXPECT_FALSE(Anc::FindCompressedAnc(0x61, 0x02, list.data(), uint32_t(list.size()), found, length));
    // Six bytes are fewer than the seven of the smallest packet, so a packet with matching IDs is
    // still not found.
    EXPECT_FALSE(Anc::FindCompressedAnc(0x41, 0x01, list.data(), 6, found, length));
    EXPECT_FALSE(Anc::FindCompressedAnc(0x41, 0x01, nullptr, 20, found, length));
}

TEST(CompressedAnc, ExtractThenEmbedRestoresThePackets) {
    for (ZKR4FrameBufferFormat pixels : {ZKR4_FBF_10BIT_YCBCR, ZKR4_FBF_8BIT_YCBCR}) {
        for (ZKR4VideoFormat format : {ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_525_5994}) {
            // Embedding places each packet at the start of its line's channel.
            TallFrame src(format, pixels, pixels == ZKR4_FBF_10BIT_YCBCR ? 0x10010040 : 0x10801080);
            const std::vector<uint16_t> a = Packet(0x61, 0x01, {0x96, 0x69, 0x10});
            const std::vector<uint16_t> b = Packet(0x41, 0x05, {0x20});
            const std::vector<uint16_t> c = Packet(0x45, 0x01, std::vector<uint8_t>(40, 0x33));
            ASSERT_TRUE(Anc::InsertAnc(a.data(), uint32_t(a.size()), 3, 1, src.words.data(), format, pixels));
            ASSERT_TRUE(Anc::InsertAnc(b.data(), uint32_t(b.size()), 3, 0, src.words.data(), format, pixels));
            ASSERT_TRUE(Anc::InsertAnc(c.data(), uint32_t(c.size()), 4, 0, src.words.data(), format, pixels));
            std::vector<uint8_t> list(512);
            uint32_t length = 0;
            ASSERT_TRUE(Anc::ExtractCompressedAnc(src.words.data(), list.data(), 512, length, format, pixels));
            // One byte per word: 10 + 8 + 47 = 65.
            EXPECT_EQ(length, uint32_t(a.size() + b.size() + c.size()));

            TallFrame dst(format, pixels, pixels == ZKR4_FBF_10BIT_YCBCR ? 0x10010040 : 0x10801080);
            ASSERT_TRUE(Anc::EmbedCompressedAnc(list.data(), dst.words.data(), length, format, pixels));
            // Compares whole VANC lines, fill included. This works only because each packet was
            // inserted at the start of its channel, where embedding puts it back.
            for (uint32_t l = 0; l < dst.fd.firstActiveLine; ++l)
                ASSERT_EQ(dst.Unpacked(l), src.Unpacked(l)) << format << "/" << pixels << " line " << l;

            // A list too small for the last packet keeps the others and ends.
            uint32_t small = 0;
            // The first two packets take 18 of the 25 bytes and the third needs 47. The call still
            // succeeds, so only the returned length tells how much was stored.
            ASSERT_TRUE(Anc::ExtractCompressedAnc(src.words.data(), list.data(), 25, small, format, pixels));
            EXPECT_EQ(small, uint32_t(a.size() + b.size()));
        }
    }
    TallFrame t(ZKR4_FORMAT_525_5994, ZKR4_FBF_ARGB);
    uint8_t list[16];
    uint32_t length = 0;
    EXPECT_FALSE(Anc::ExtractCompressedAnc(t.words.data(), list, 16, length, t.format, t.pixels));
}

}  // namespace

namespace {

// An outside reader of the packet: python3 unpacks the v210 line, finds the
// luma ancillary data flag and checks parity and checksum by the SMPTE 291 rule.
const char* kDecoder = R"PY(
import struct, sys
raw = open(sys.argv[1], 'rb').read()
comps = []
for (w,) in struct.iter_unpack('<I', raw):
    comps += [w & 0x3FF, (w >> 10) & 0x3FF, (w >> 20) & 0x3FF]
luma = comps[1::2]
for s in range(len(luma) - 6):
    if luma[s:s + 3] == [0, 0x3FF, 0x3FF]:
        did, sdid, dc = luma[s + 3:s + 6]
        n = dc & 0xFF
        body = luma[s + 3:s + 6 + n]
        ok = all(((bin(w & 0xFF).count('1') + ((w >> 8) & 1)) % 2 == 0) and ((w >> 9) & 1) != ((w >> 8) & 1) for w in body)
        cs = luma[s + 6 + n]
        total = sum(w & 0x1FF for w in body) & 0x1FF
        ok = ok and (cs & 0x1FF) == total and ((cs >> 9) & 1) != ((cs >> 8) & 1)
        print('at %d did %02x sdid %02x dc %d %s user %s' % (s, did & 0xFF, sdid & 0xFF, n, 'ok' if ok else 'bad',
              ' '.join('%02x' % (w & 0xFF) for w in luma[s + 6:s + 6 + n])))
        break
)PY";

// Everything else here checks the class with its own helpers, so a mistake shared by writer and
// reader could cancel out. This test uses a decoder that shares no code with it.
TEST(VancPeer, Python3ReadsTheInsertedPacket) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
    TallFrame t(ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR, 0x10010040);
    // 0xFF and 0x00 are the telling values: in parity form they become 0x2FF and 0x200, which
    // keeps them apart from the flag words 0x3FF and 0x000.
    const std::vector<uint16_t> p = Packet(0x61, 0x01, {0x96, 0x69, 0x0F, 0x4F, 0xFF, 0x00});
    ASSERT_TRUE(Anc::InsertAncAtSmpteLine(p.data(), uint32_t(p.size()), 9, 1, t.words.data(), t.format, t.pixels));
    const std::string dir = vyxtest::MakeTempFolder("vanc");
    std::ofstream(dir + "/line.v210", std::ios::binary)
        .write(reinterpret_cast<const char*>(t.Line(8)), std::streamsize(t.fd.wordsPerLine * 4));
    std::ofstream(dir + "/decode.py") << kDecoder;
    const std::string cmd = "python3 " + dir + "/decode.py " + dir + "/line.v210";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[512] = {0};
    // Reads at most 511 bytes, far more than the single line the script prints, and the count
    // returned sets the string's length.
    const size_t n = fread(buf, 1, sizeof(buf) - 1, pipe);
    pclose(pipe);
    // The script counts in luma samples, so start index 1 is reported as 0. "ok" covers the parity
    // of each word and the checksum.
    EXPECT_EQ(std::string(buf, n), "at 0 did 61 sdid 01 dc 6 ok user 96 69 0f 4f ff 00\n");
}

}  // namespace
