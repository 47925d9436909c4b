/*
 * Builds, checks, finds and repacks SMPTE 291 ancillary packets held as 10-bit words in uint16_t.
 * A packet is the flag 000 3FF 3FF, DID, SDID, data count, data and checksum, so n data words make
 * n + 7 words in all. The unpackers spread a video line into one sample per word, FindAncInLine
 * picks a packet out of that, and TestPacket verifies it. CompressAncPacket and
 * DecompressAncPacket convert between this form and a byte form that also records the line and
 * channel. The only state kept between calls is the parity table.
 */
#include "zkr4smpteancdata.h"

#include <cstdio>

namespace {

// Bit 8 makes the count of ones in bits 0 to 8 even and bit 9 is its inverse: 0x61 has three ones
// and becomes 0x161, 0x03 has two and becomes 0x203.
struct ParityTable {
    uint16_t form[256];
    ParityTable() {
        for (unsigned b = 0; b < 256; ++b) {
            const bool odd = __builtin_popcount(b) & 1;
            form[b] = static_cast<uint16_t>(b | (odd ? 0x100 : 0x200));
        }
    }
};
// Filled during static initialisation, so static constructors in other source files must not count
// on it.
const ParityTable ancEvenParityTable;

// Keeps nine bits of the sum and sets bit 9 to the inverse of bit 8: 0x345 gives 0x145, and 0x045
// gives 0x245.
uint16_t ChecksumWord(uint32_t sum) {
    return static_cast<uint16_t>((((sum * 2) & 0x200) | (sum & 0x1FF)) ^ 0x200);
}

// The shared check, at the stride the packet's words actually lie.
bool TestPacket(const uint16_t* packet, uint32_t length, uint32_t stride) {
    // True means an error throughout, so a null or too short packet is reported as bad.
    if (!packet || length < 7) return true;
    const uint32_t n = length - 1;
    bool error = false;
    uint32_t sum = 0;
    // The sum starts at DID; the three flag words are not part of it, nor is the checksum word at
    // index n.
    for (uint32_t i = 3; i < n; ++i) {
        const uint16_t w = packet[i * stride];
        const uint16_t expect = ancEvenParityTable.form[w & 0xFF];
        if (w != expect) {
            std::printf("FindAnc(): parity error at word %d - is 0x%02x, should be 0x%02x\n", static_cast<int>(i), w,
                        expect);
            error = true;
        }
        sum += w & 0x1FF;
    }
    const uint16_t cs = packet[n * stride];
    if (((cs >> 9) & 1) == ((cs >> 8) & 1)) {
        std::printf("FindAnc(): checksum word error - is 0x%02x, should be 0x%02x\n", cs, cs ^ 0x200);
        error = true;
    }
    if ((cs & 0x1FF) != (sum & 0x1FF)) {
        std::printf("FindAnc(): checksum math error - is 0x%02x, should be 0x%02x\n", cs & 0x1FF, sum & 0x1FF);
        error = true;
    }
    return error;
}

}  // namespace

uint16_t CZKR4SMPTEAncData::AddEvenParity(uint8_t value) { return ancEvenParityTable.form[value]; }

bool CZKR4SMPTEAncData::MakeAncHeader(ZKR4_SMPTEAncHeader* header, uint8_t did, uint8_t sdid, uint8_t dc) {
    if (!header) return false;
    header->ancDataFlag = 0x000;
    header->ancOnes1 = 0x3FF;
    header->ancOnes2 = 0x3FF;
    header->DID = AddEvenParity(did);
    header->SDID = AddEvenParity(sdid);
    header->DC = AddEvenParity(dc);
    return true;
}

// Changes the count word only. A checksum computed earlier no longer fits and has to be set again.
bool CZKR4SMPTEAncData::SetAncHeaderDataCount(ZKR4_SMPTEAncHeader* header, uint8_t dc) {
    if (!header) return false;
    header->DC = AddEvenParity(dc);
    return true;
}

bool CZKR4SMPTEAncData::SetAncFooterChecksum(ZKR4_SMPTEAncFooter* footer, uint16_t sum) {
    if (!footer) return false;
    // Only nine bits of the sum matter, so a total that wrapped at 16 bits still gives the right
    // word.
    footer->checksum = ChecksumWord(sum);
    return true;
}

bool CZKR4SMPTEAncData::CalculateAncChecksum(ZKR4_SMPTEAncHeader* header, uint8_t dc) {
    if (!header) return false;
    uint16_t* words = reinterpret_cast<uint16_t*>(header);
    // dc 0 means the count already in the header. The packet must be contiguous with room for
    // count + 7 words: with a count of 2, words 3 to 7 are summed and word 8 is written.
    const uint32_t count = dc ? dc : (words[5] & 0xFF);
    uint32_t sum = 0;
    for (uint32_t i = 3; i < 6 + count; ++i) sum += words[i] & 0x1FF;
    words[6 + count] = ChecksumWord(sum);
    return true;
}

void CZKR4SMPTEAncData::UnPackAndShiftAnc10BitLineData(const uint32_t* src, uint16_t* dst, uint32_t numPixels) {
    if (!src || !dst) return;
    const uint32_t total = numPixels * 2;
    // Each 32-bit word yields three samples, lowest bits first; the inner test stops early when
    // the last word is only partly used.
    for (uint32_t written = 0; written < total; ++src)
        for (uint32_t c = 0; c < 3 && written < total; ++c)
            dst[written++] = static_cast<uint16_t>((*src >> (10 * c)) & 0x3FF);
}

bool CZKR4SMPTEAncData::PackAnc10BitLineData(const uint16_t* src, uint32_t* dst, uint32_t numPixels) {
    if (!src || !dst) return false;
    const uint32_t total = numPixels * 2;
    for (uint32_t consumed = 0; consumed < total; consumed += 3) {
        uint32_t word = 0;
        for (uint32_t c = 0; c < 3 && consumed + c < total; ++c)
            word |= static_cast<uint32_t>(src[consumed + c] & 0x3FF) << (10 * c);
        *dst++ = word;
    }
    return true;
}

void CZKR4SMPTEAncData::UnPackAndShiftAnc8BitLineData(const uint8_t* src, uint16_t* dst, uint32_t numPixels) {
    if (!src || !dst) return;
    // The even and odd samples are scanned as two separate streams, since a packet occupies every
    // second sample.
    for (uint32_t ch = 0; ch < 2; ++ch) {
        auto in = [&](uint32_t k) { return src[2 * k + ch]; };
        auto out = [&](uint32_t k) -> uint16_t& { return dst[2 * k + ch]; };
        uint32_t k = 0;
        while (k < numPixels) {
            const bool flag = k + 7 < numPixels && in(k) == 0x00 && in(k + 1) == 0xFF && in(k + 2) == 0xFF;
            // A packet whose checksum would lie past the line stays plain samples.
            if (!flag || k + in(k + 5) + 7 > numPixels) {
                // The first position that does not start a packet ends the scan of this stream, so
                // only packets lying back to back from the line's start are restored. The rest is
                // scaled to 10 bits, 0x10 becoming 0x40.
                for (; k < numPixels; ++k) out(k) = static_cast<uint16_t>(in(k) * 4);
                break;
            }
            const uint32_t dc = in(k + 5);
            out(k) = 0x000;
            out(k + 1) = 0x3FF;
            out(k + 2) = 0x3FF;
            uint32_t sum = 0;
            for (uint32_t i = 3; i < 6 + dc; ++i) {
                // Eight-bit samples have lost the parity bits, so these and the checksum are
                // computed afresh; the stored checksum byte is not consulted.
                out(k + i) = AddEvenParity(in(k + i));
                sum += out(k + i) & 0x1FF;
            }
            out(k + 6 + dc) = ChecksumWord(sum);
            k += dc + 7;
        }
    }
}

bool CZKR4SMPTEAncData::FindAncInLine(uint16_t did, uint16_t sdid, const uint16_t* line,
                                      ZKR4_SMPTEAncChannelSelect channel, uint32_t wordCount, uint16_t* packet,
                                      uint32_t* length, uint32_t maxLength, bool* error, uint32_t* position) {
    // More than 12 words are needed: it keeps wordCount - 12 below from wrapping and the header
    // reads inside the line.
    if (!line || wordCount <= 12) return false;
    const uint32_t stride = channel == ZKR4_SMPTEAncChannelSelect_Both ? 1 : 2;
    // position counts in steps of one stream, not in words. Luma sits at the odd indices, hence
    // the extra 1.
    uint32_t s = (position ? *position * stride : 0) + (channel == ZKR4_SMPTEAncChannelSelect_Y ? 1 : 0);
    for (; s < wordCount - 12; s += stride) {
        if (line[s] != 0x000 || line[s + stride] != 0x3FF || line[s + 2 * stride] != 0x3FF) continue;
        // did and sdid are compared as whole 10-bit words, so they must be passed with their
        // parity bits. 0x2FF matches everything.
        if (did != 0x2FF && line[s + 3 * stride] != did) continue;
        if (sdid != 0x2FF && line[s + 4 * stride] != sdid) continue;
        uint32_t len = (line[s + 5 * stride] & 0xFF) + 7;
        bool truncated = false;
        if (len > maxLength) {
            len = maxLength;
            truncated = true;
        }
        if (len == 0 || s + (len - 1) * stride >= wordCount - 1) continue;
        bool err = truncated;
        if (packet) {
            for (uint32_t i = 0; i < len; ++i) packet[i] = line[s + i * stride];
            if (error) err = TestPacket(line + s, len, stride);
        }
        if (length) *length = len;
        // Holds the start of the packet found; a caller that goes on searching must move it
        // forward, or the same packet is found again.
        if (position) *position = s / stride;
        // Only ever set to true, never cleared, so the caller must start it at false.
        if (error && err) *error = true;
        return true;
    }
    return false;
}

// Reads every second word from packet, as in one stream of an interleaved line. True means the
// packet is bad.
bool CZKR4SMPTEAncData::TestRcvdAnc(const uint16_t* packet, uint16_t length) { return TestPacket(packet, length, 2); }

bool CZKR4SMPTEAncData::CompressAncPacket(const uint16_t* packet, uint8_t* out, uint32_t capacity,
                                          uint32_t* outLength, ZKR4_SMPTEAncChannelSelect channel,
                                          uint16_t smpteLine) {
    if (!packet || !out) {
        if (outLength) *outLength = 0;
        return false;
    }
    const uint32_t dc = packet[5] & 0xFF;
    if (capacity < dc + 7) {
        if (outLength) *outLength = 0;
        return false;
    }
    out[0] = static_cast<uint8_t>(0x80 | (smpteLine & 0x7F));
    out[1] = static_cast<uint8_t>(((smpteLine >> 7) & 0x0F) | (channel == ZKR4_SMPTEAncChannelSelect_Y ? 0x40 : 0));
    // Bit 8 of the checksum is the only high bit worth storing: bit 9 is its inverse, and the
    // other words' parity can be recomputed.
    out[2] = static_cast<uint8_t>((packet[dc + 6] >> 8) & 1);
    out[3] = static_cast<uint8_t>(packet[3] & 0xFF);
    out[4] = static_cast<uint8_t>(packet[4] & 0xFF);
    out[5] = static_cast<uint8_t>(dc);
    for (uint32_t i = 0; i < dc; ++i) out[6 + i] = static_cast<uint8_t>(packet[6 + i] & 0xFF);
    out[6 + dc] = static_cast<uint8_t>(packet[dc + 6] & 0xFF);
    if (outLength) *outLength = dc + 7;
    return true;
}

bool CZKR4SMPTEAncData::DecompressAncPacket(const uint8_t* in, uint32_t available, uint16_t* packet,
                                            uint32_t* wordCount, bool* hasLine, ZKR4_SMPTEAncChannelSelect* channel,
                                            uint16_t* smpteLine) {
    if (!in || !packet || available < 7) return false;
    const uint32_t dc = in[5];
    // The count is taken from the input, so it is checked against the bytes at hand before they
    // are read. packet must hold dc + 7 words, at most 262.
    if (dc + 7 > available) return false;
    packet[0] = 0x000;
    packet[1] = 0x3FF;
    packet[2] = 0x3FF;
    for (uint32_t i = 3; i < 6 + dc; ++i) packet[i] = AddEvenParity(in[i]);
    // The checksum is restored from the stored bits, not recomputed, so damage to the data can
    // still be detected afterwards.
    packet[6 + dc] = static_cast<uint16_t>(in[6 + dc] + ((in[2] & 1) ? 0x100 : 0x200));
    if (wordCount) *wordCount = dc + 7;
    const bool present = in[0] & 0x80;
    if (hasLine) *hasLine = present;
    // Without the marker bit, channel and smpteLine are left untouched; hasLine tells the caller
    // which case it is.
    if (present) {
        if (channel) *channel = (in[1] & 0x40) ? ZKR4_SMPTEAncChannelSelect_Y : ZKR4_SMPTEAncChannelSelect_C;
        if (smpteLine) *smpteLine = static_cast<uint16_t>(((in[1] & 0x0F) << 7) | (in[0] & 0x7F));
    }
    return true;
}
