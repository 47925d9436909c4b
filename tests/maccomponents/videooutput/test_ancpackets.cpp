// SMPTE 291 packets: parity and checksum, line unpacking and packing, search
// and checks, and the compressed byte form.
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "anctestutil.h"
#include "zkr4smpteancdata.h"

namespace {

using Anc = CZKR4SMPTEAncData;
using anctest::Packet;

// Computes the expected word independently of the class. Bit 8 makes the number of ones in the low
// nine bits even, and bit 9 is the inverse of bit 8. 0x01 has one bit set and becomes 0x101; 0xFF
// has eight and becomes 0x2FF.
uint16_t Parity(uint8_t b) {
    const int ones = __builtin_popcount(b);
    return uint16_t(b | ((ones & 1) ? 0x100 : 0x200));
}

TEST(AncPackets, ParityAndChecksumWords) {
    EXPECT_EQ(Anc::AddEvenParity(0x00), 0x200);
    EXPECT_EQ(Anc::AddEvenParity(0x01), 0x101);
    EXPECT_EQ(Anc::AddEvenParity(0xFF), 0x2FF);
    for (int b = 0; b < 256; ++b) ASSERT_EQ(Anc::AddEvenParity(uint8_t(b)), Parity(uint8_t(b)));

    ZKR4_SMPTEAncFooter footer{0};
    struct Case { uint16_t sum; uint16_t word; };
    // The checksum word keeps the low nine bits of the sum and sets bit 9 to the inverse of bit 8.
    // A sum of 0 has bit 8 clear and becomes 0x200, 0x1FF has bit 8 set and stays as it is, and
    // 0x2A5 already has bit 9 set over a clear bit 8.
    for (const Case& c : {Case{0, 0x200}, Case{0x1FF, 0x1FF}, Case{0x100, 0x100}, Case{0x2A5, 0x2A5}, Case{0x155, 0x155}}) {
        ASSERT_TRUE(Anc::SetAncFooterChecksum(&footer, c.sum));
        EXPECT_EQ(footer.checksum, c.word) << c.sum;
    }
    // Null pointers have to be answered with false, without being dereferenced.
    EXPECT_FALSE(Anc::SetAncFooterChecksum(nullptr, 1));
    EXPECT_FALSE(Anc::MakeAncHeader(nullptr, 1, 2, 3));
    EXPECT_FALSE(Anc::SetAncHeaderDataCount(nullptr, 3));
    EXPECT_FALSE(Anc::CalculateAncChecksum(nullptr));
}

TEST(AncPackets, ChecksumCoversEveryWordUpToTheLastUserWord) {
    // DC 255: 258 summed words, checksum at word 261, nothing written past it.
    std::vector<uint16_t> p(263, 0x5A5);
    auto* header = reinterpret_cast<ZKR4_SMPTEAncHeader*>(p.data());
    ASSERT_TRUE(Anc::MakeAncHeader(header, 0x61, 0x01, 255));
    // The sum starts at the DID, so the three leading words of the packet are left out. Each word
    // adds its low nine bits, which include the parity bit 8 but not bit 9.
    uint32_t sum = (Parity(0x61) & 0x1FF) + (Parity(0x01) & 0x1FF) + (Parity(255) & 0x1FF);
    for (int i = 0; i < 255; ++i) {
        // The cast wraps i * 7 to eight bits, so the user words vary over the whole length and a
        // skipped or doubled word is likely to change the sum.
        p[6 + i] = Parity(uint8_t(i * 7));
        sum += p[6 + i] & 0x1FF;
    }
    ASSERT_TRUE(Anc::CalculateAncChecksum(header));
    const uint16_t low9 = sum & 0x1FF;
    EXPECT_EQ(p[261], uint16_t(low9 | ((low9 & 0x100) ? 0 : 0x200)));
    EXPECT_EQ(p[262], 0x5A5);
    // An explicit count overrides the header's.
    std::vector<uint16_t> q = Packet(0x41, 0x05, {1, 2, 3});
    // With the header's count cleared, a checksum placed by the header would land at word 6 and
    // leave q[9] alone. The explicit 3 puts it at word 6 + 3 = 9. The user words are the same as
    // before, but the count word no longer adds its 3 to the sum, so the value there must differ.
    q[5] = 0;
    const uint16_t before = q[9];
    ASSERT_TRUE(Anc::CalculateAncChecksum(reinterpret_cast<ZKR4_SMPTEAncHeader*>(q.data()), 3));
    EXPECT_NE(q[9], before);
}

TEST(AncPackets, TenBitLinesUnpackAndPackBitForBit) {
    // Six pixels take four 32-bit words, so 16 groups of four hold the 96 pixels passed below.
    std::vector<uint32_t> line(16 * 4);
    uint32_t x = 12345;
    // Each 32-bit word holds three 10-bit samples and two unused top bits. The mask clears those
    // two bits, because packing could not restore them and the comparison further down is exact.
    for (uint32_t& w : line) w = (x = x * 1103515245u + 12345u) & 0x3FFFFFFF;
    // 64 words of three samples give 192 entries; the extra one is a guard against writing too
    // far.
    std::vector<uint16_t> words(64 * 3 + 1, 0xFFFF);
    Anc::UnPackAndShiftAnc10BitLineData(line.data(), words.data(), 96);
    EXPECT_EQ(words[192], 0xFFFF);
    EXPECT_EQ(words[0], line[0] & 0x3FF);
    // Entry 4 is the middle sample of the second 32-bit word, since 4 = 1 * 3 + 1, and so sits in
    // bits 10 to 19.
    EXPECT_EQ(words[4], (line[1] >> 10) & 0x3FF);
    // The 65th word is the guard for the packing direction.
    std::vector<uint32_t> back(65, 0xCAFEF00D);
    EXPECT_TRUE(Anc::PackAnc10BitLineData(words.data(), back.data(), 96));
    EXPECT_TRUE(std::equal(line.begin(), line.end(), back.begin()));
    EXPECT_EQ(back[64], 0xCAFEF00Du);
}

// 2vuy line of n pixels: luma bytes given, chroma bytes filled with a ramp.
std::vector<uint8_t> EightBitLine(uint32_t n, const std::vector<uint8_t>& luma) {
    std::vector<uint8_t> line(2 * n);
    // In 2vuy the chroma samples are the even bytes and the luma samples the odd ones. Luma
    // positions beyond the given bytes get a ramp starting from 0x40 + k, so each plain sample can
    // be checked by its position.
    for (uint32_t k = 0; k < n; ++k) {
        line[2 * k] = uint8_t(k + 3);
        line[2 * k + 1] = k < luma.size() ? luma[k] : uint8_t(0x40 + k);
    }
    return line;
}

TEST(AncPackets, EightBitUnpackingRestoresPacketsAtTheChannelStart) {
    // A packet cut to eight bits per word: the start 00 FF FF, DID, SDID, count 2, two user bytes,
    // and 0x33 where the checksum goes. The expected packet has a checksum worked out from its
    // words, so 0x33 must not show up in the result.
    const std::vector<uint8_t> luma = {0x00, 0xFF, 0xFF, 0x61, 0x01, 2, 0x96, 0x69, 0x33 /* not used */};
    const std::vector<uint8_t> line = EightBitLine(24, luma);
    std::vector<uint16_t> words(48);
    Anc::UnPackAndShiftAnc8BitLineData(line.data(), words.data(), 24);
    const std::vector<uint16_t> expect = Packet(0x61, 0x01, {0x96, 0x69});
    // Luma samples are the odd entries of the unpacked line, so packet word i is found at 2 * i +
    // 1.
    for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(words[2 * i + 1], expect[i]) << i;
    // After the packet and in the chroma channel: samples times four.
    for (uint32_t k = 9; k < 24; ++k) EXPECT_EQ(words[2 * k + 1], (0x40 + k) * 4) << k;
    for (uint32_t k = 0; k < 24; ++k) EXPECT_EQ(words[2 * k], (k + 3) * 4) << k;

    // Two packets back to back are both restored.
    std::vector<uint8_t> two = {0x00, 0xFF, 0xFF, 0x41, 0x02, 0, 0x99, 0x00, 0xFF, 0xFF, 0x45, 0x03, 1, 0x7E, 0x11};
    const std::vector<uint8_t> line2 = EightBitLine(24, two);
    Anc::UnPackAndShiftAnc8BitLineData(line2.data(), words.data(), 24);
    const std::vector<uint16_t> p1 = Packet(0x41, 0x02, {}), p2 = Packet(0x45, 0x03, {0x7E});
    for (size_t i = 0; i < p1.size(); ++i) EXPECT_EQ(words[2 * i + 1], p1[i]);
    for (size_t i = 0; i < p2.size(); ++i) EXPECT_EQ(words[2 * (7 + i) + 1], p2[i]);
}

TEST(AncPackets, EightBitUnpackingStaysInsideItsLine) {
    // A header whose count runs past the line: plain samples, nothing written
    // beyond the line's words (the vector is exactly the line).
    const std::vector<uint8_t> line = EightBitLine(12, {0x00, 0xFF, 0xFF, 0x61, 0x01, 200});
    std::vector<uint16_t> words(24);
    Anc::UnPackAndShiftAnc8BitLineData(line.data(), words.data(), 12);
    for (uint32_t k = 0; k < 12; ++k) EXPECT_EQ(words[2 * k + 1], line[2 * k + 1] * 4) << k;
    // Too close to the end to hold a packet at all.
    const std::vector<uint8_t> shortLine = EightBitLine(6, {0x00, 0xFF, 0xFF, 0x61, 0x01, 0});
    std::vector<uint16_t> w6(12);
    Anc::UnPackAndShiftAnc8BitLineData(shortLine.data(), w6.data(), 6);
    // 0xFF as a plain sample is 0xFF * 4 = 0x3FC. A restored packet start would show 0x3FF
    // instead.
    EXPECT_EQ(w6[3], 0x3FC);
}

// Unpacked line of n words with a packet placed from index start at stride.
std::vector<uint16_t> LineWith(uint32_t n, const std::vector<uint16_t>& packet, uint32_t start, uint32_t stride) {
    // The filler 0x040 cannot be taken for a packet start. The caller must keep start + (packet
    // size - 1) * stride below n, as nothing here checks it.
    std::vector<uint16_t> line(n, 0x040);
    for (size_t i = 0; i < packet.size(); ++i) line[start + i * stride] = packet[i];
    return line;
}

TEST(AncPackets, FindInLine) {
    const std::vector<uint16_t> cc = Packet(0x61, 0x01, {1, 2, 3, 4});
    const std::vector<uint16_t> other = Packet(0x41, 0x05, {9});
    // Odd indexes are luma, so index 21 is luma position 21 / 2 = 10. The 11 words of the packet
    // end at index 21 + 2 * 10 = 41, clear of the second one at 51.
    std::vector<uint16_t> line = LineWith(96, cc, 21, 2);  // luma, channel position 10
    for (size_t i = 0; i < other.size(); ++i) line[51 + 2 * i] = other[i];  // position 25

    std::vector<uint16_t> got(300);
    uint32_t length = 0, position = 0;
    bool error = false;
    // 0x2FF for DID and SDID matches whatever packet comes first: this call finds 0x61/0x01 and
    // the same arguments find 0x41/0x05 further on.
    ASSERT_TRUE(Anc::FindAncInLine(0x2FF, 0x2FF, line.data(), ZKR4_SMPTEAncChannelSelect_Y, 96, got.data(), &length,
                                   300, &error, &position));
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(position, 10u);
    EXPECT_FALSE(error);
    EXPECT_TRUE(std::equal(cc.begin(), cc.end(), got.begin()));
    // Resuming past it finds the next; asking by DID skips the first.
    position += length;
    ASSERT_TRUE(Anc::FindAncInLine(0x2FF, 0x2FF, line.data(), ZKR4_SMPTEAncChannelSelect_Y, 96, got.data(), &length,
                                   300, &error, &position));
    EXPECT_EQ(position, 25u);
    EXPECT_EQ(got[3], Parity(0x41));
    uint32_t pos2 = 0;
    // The packet buffer and the error flag may be null when only the place is wanted. DID and SDID
    // are given here with their parity bits, as they stand in the line.
    ASSERT_TRUE(Anc::FindAncInLine(Parity(0x41), Parity(0x05), line.data(), ZKR4_SMPTEAncChannelSelect_Y, 96, nullptr,
                                   &length, 300, nullptr, &pos2));
    EXPECT_EQ(pos2, 25u);
    // Nothing on the chroma channel; outputs left alone.
    uint32_t untouched = 77;
    EXPECT_FALSE(Anc::FindAncInLine(0x2FF, 0x2FF, line.data(), ZKR4_SMPTEAncChannelSelect_C, 96, nullptr, &untouched,
                                    300, nullptr, &untouched));
    EXPECT_EQ(untouched, 77u);
    // A packet whose end lies at or past the last word is not found.
    EXPECT_FALSE(Anc::FindAncInLine(Parity(0x41), 0x2FF, line.data(), ZKR4_SMPTEAncChannelSelect_Y, 66, nullptr,
                                    &length, 300, nullptr, nullptr));
}

TEST(AncPackets, FindReportsTruncationAndDamage) {
    const std::vector<uint16_t> cc = Packet(0x61, 0x01, {1, 2, 3, 4});
    std::vector<uint16_t> line = LineWith(96, cc, 1, 2);
    uint32_t length = 0;
    bool error = false;
    // Room for 5 of the 11 words: the packet still counts as found, but the length is cut to the
    // room and the error flag is raised.
    ASSERT_TRUE(Anc::FindAncInLine(0x2FF, 0x2FF, line.data(), ZKR4_SMPTEAncChannelSelect_Y, 96, nullptr, &length, 5,
                                   &error, nullptr));
    EXPECT_EQ(length, 5u);
    EXPECT_TRUE(error);

    // User words start at packet word 6, so the second is word 7, the number the message must
    // give. Bit 8 also belongs to the nine bits that are summed, so this one flip breaks the
    // checksum as well and both messages are expected.
    line[1 + 2 * 7] ^= 0x100;  // second user word loses its parity
    std::vector<uint16_t> got(20);
    error = false;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Anc::FindAncInLine(0x2FF, 0x2FF, line.data(), ZKR4_SMPTEAncChannelSelect_Y, 96, got.data(), &length,
                                   300, &error, nullptr));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(error);
    EXPECT_NE(out.find("FindAnc(): parity error at word 7 - is 0x"), std::string::npos) << out;
    EXPECT_NE(out.find("FindAnc(): checksum math error"), std::string::npos) << out;
}

TEST(AncPackets, TestRcvdAncChecks) {
    struct Case { const char* what; int word; uint16_t flip; const char* message; };
    // The checksum is word 8, after six header words and two user words. Flipping 0x200 makes bit
    // 9 equal to bit 8, while flipping 0x001 leaves a well-formed word with the wrong value.
    // Flipping 0x300 in the DID keeps bits 8 and 9 opposite but gives the wrong parity. A word of
    // -1 means no damage, and a null message means the packet must pass.
    const Case cases[] = {
        {"intact", -1, 0, nullptr},
        {"checksum bit 9 equal to bit 8", 8, 0x200, "checksum word error"},
        {"checksum value", 8, 0x001, "checksum math error"},
        {"DID parity", 3, 0x300, "parity error at word 3"},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> p = Packet(0x61, 0x01, {0x10, 0x20});
        if (c.word >= 0) p[size_t(c.word)] ^= c.flip;
        // The check reads a packet as it lies in one channel of a line, at every second word; the
        // words between stay zero.
        std::vector<uint16_t> interleaved(2 * p.size());
        for (size_t i = 0; i < p.size(); ++i) interleaved[2 * i] = p[i];
        testing::internal::CaptureStdout();
        // True means the packet is bad, the opposite sense to the functions that return true on
        // success.
        const bool bad = Anc::TestRcvdAnc(interleaved.data(), uint16_t(p.size()));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(bad, c.message != nullptr) << c.what;
        if (c.message) EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        else EXPECT_EQ(out, "") << c.what;
    }
}

TEST(AncPackets, FindOnBothChannelsChecksConsecutiveWords) {
    // A packet at consecutive words ending near the line's end: the check
    // reads the packet as it lies, never past the line (the vector is exact).
    const std::vector<uint16_t> p = Packet(0x61, 0x01, {1, 2, 3, 4, 5, 6, 7, 8});
    // Fifteen words at indexes 20 to 34 of a 36-word line. Read with a step of two, the check
    // would reach index 20 + 2 * 14 = 48, past the end of the vector.
    std::vector<uint16_t> line = LineWith(36, p, 20, 1);
    std::vector<uint16_t> got(40);
    uint32_t length = 0, position = 0;
    bool error = false;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Anc::FindAncInLine(0x2FF, 0x2FF, line.data(), ZKR4_SMPTEAncChannelSelect_Both, 36, got.data(), &length,
                                   300, &error, &position));
    // No message means the parity and the checksum were tested on the right words.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(error);
    EXPECT_EQ(position, 20u);
    EXPECT_EQ(length, 15u);
}

TEST(AncPackets, CompressedForm) {
    struct Case { uint16_t line; ZKR4_SMPTEAncChannelSelect channel; uint8_t b0, b1; };
    const Case cases[] = {{9, ZKR4_SMPTEAncChannelSelect_Y, 0x89, 0x40},
                          {200, ZKR4_SMPTEAncChannelSelect_Y, 0xC8, 0x41},
                          {584, ZKR4_SMPTEAncChannelSelect_C, 0x80 | (584 & 0x7F), 584 >> 7},
                          {2047, ZKR4_SMPTEAncChannelSelect_C, 0xFF, 0x0F}};
    const std::vector<uint16_t> p = Packet(0x61, 0x01, {0x96, 0x69, 0x00, 0xFF});
    for (const Case& c : cases) {
        // The byte form is as long as the packet has words. The three start words give way to two
        // bytes for line and channel and one for the checksum's bit 8, and each later word becomes
        // one byte: 3 + 3 + 4 + 1 = 11.
        std::vector<uint8_t> out(11);
        uint32_t n = 0;
        ASSERT_TRUE(Anc::CompressAncPacket(p.data(), out.data(), 11, &n, c.channel, c.line));
        EXPECT_EQ(n, 11u);
        EXPECT_EQ(out[0], c.b0);
        EXPECT_EQ(out[1], c.b1);
        // Bit 8 of the checksum would be lost in a single byte, so it travels in byte 2. Bit 9
        // needs no room, being the inverse of bit 8.
        EXPECT_EQ(out[2], (p[10] >> 8) & 1);
        EXPECT_EQ(out[3], 0x61);
        EXPECT_EQ(out[5], 4);
        EXPECT_EQ(out[9], 0xFF);
        EXPECT_EQ(out[10], p[10] & 0xFF);

        std::vector<uint16_t> back(Anc::kMaxPacketWords);
        uint32_t count = 0;
        bool hasLine = false;
        // Channel, line and flag start with values that none of the cases expects, so the right
        // answers can only come from the bytes.
        ZKR4_SMPTEAncChannelSelect channel = ZKR4_SMPTEAncChannelSelect_Both;
        uint16_t line = 0;
        ASSERT_TRUE(Anc::DecompressAncPacket(out.data(), 11, back.data(), &count, &hasLine, &channel, &line));
        EXPECT_EQ(count, 11u);
        EXPECT_TRUE(hasLine);
        EXPECT_EQ(channel, c.channel);
        EXPECT_EQ(line, c.line);
        // The full words come back from the bytes, with the three start words and the parity bits
        // rebuilt.
        EXPECT_TRUE(std::equal(p.begin(), p.end(), back.begin()));
    }
    // DC 0: seven words, seven bytes; too little room gives length 0.
    const std::vector<uint16_t> empty = Packet(0x41, 0x07, {});
    uint8_t out[7];
    // Starts at 99 to show that a refused call does set the length to 0.
    uint32_t n = 99;
    EXPECT_FALSE(Anc::CompressAncPacket(empty.data(), out, 6, &n, ZKR4_SMPTEAncChannelSelect_Y, 9));
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(Anc::CompressAncPacket(empty.data(), out, 7, &n, ZKR4_SMPTEAncChannelSelect_Y, 9));
    EXPECT_EQ(n, 7u);
}

TEST(AncPackets, DecompressNeverReadsPastTheBytesGiven) {
    // Without a line number the channel and line stay as they were.
    const uint8_t noLine[] = {0x00, 0x00, 0x01, 0x61, 0x01, 1, 0x42, 0x77};
    std::vector<uint16_t> back(Anc::kMaxPacketWords, 0xABC);
    uint32_t count = 0;
    // Set to true beforehand, so the call has to clear it.
    bool hasLine = true;
    ZKR4_SMPTEAncChannelSelect channel = ZKR4_SMPTEAncChannelSelect_Both;
    uint16_t line = 1234;
    ASSERT_TRUE(Anc::DecompressAncPacket(noLine, 8, back.data(), &count, &hasLine, &channel, &line));
    EXPECT_FALSE(hasLine);
    EXPECT_EQ(channel, ZKR4_SMPTEAncChannelSelect_Both);
    EXPECT_EQ(line, 1234);
    EXPECT_EQ(back[7], 0x177);  // checksum with bit 8 from byte 2
    // A count running past the available bytes: refused, nothing written.
    std::vector<uint16_t> untouched(Anc::kMaxPacketWords, 0xABC);
    // The count of 200 asks for 207 bytes where 9 are given. The second call below passes only 6,
    // one short of the smallest packet.
    const std::vector<uint8_t> cut = {0x80, 0x40, 0x00, 0x61, 0x01, 200, 1, 2, 3};
    EXPECT_FALSE(Anc::DecompressAncPacket(cut.data(), uint32_t(cut.size()), untouched.data(), &count, &hasLine,
                                          &channel, &line));
    EXPECT_FALSE(Anc::DecompressAncPacket(cut.data(), 6, untouched.data(), &count, &hasLine, &channel, &line));
    EXPECT_EQ(untouched[0], 0xABC);
}

}  // namespace
