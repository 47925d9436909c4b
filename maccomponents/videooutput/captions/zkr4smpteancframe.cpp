// Placement of ancillary packets in the VANC lines of tall frames.
#include <vector>

#include "zkr4smpteancdata.h"
#include "zkr4utils.h"

namespace {

// Writes ancillary packets into the lines above the active picture and reads them back, singly or
// as a list of compressed packets. The frame calls derive the geometry from the video and pixel
// formats, then unpack one line at a time into a work array, which is searched, or changed and
// packed again. Listing and embedding walk the lines through a cursor of channel, SMPTE line and
// frame line, which FirstVancLineAndChannel must set before NextVancLineAndChannel moves it. No
// state is kept between calls, so a caller resumes a search through the line and position it
// passes in.
struct Geometry {
    ZKR4FormatDescriptor fd;
    ZKR4SmpteLineNumber ln;
};

// The three flags are fixed here, so inserting, searching and embedding agree on line numbers and
// line size for the same pair of formats.
Geometry GetGeometry(ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat pixelFormat) {
    const ZKR4Standard standard = GetZKR4StandardFromVideoFormat(videoFormat);
    return {GetFormatDescriptor(standard, pixelFormat, true, false, false), GetSmpteLineNumber(standard)};
}

// Narrower than what InsertAnc accepts: YUY2 lines can be written there but are not searched,
// extracted or embedded.
bool Searchable(ZKR4FrameBufferFormat f) { return f == ZKR4_FBF_10BIT_YCBCR || f == ZKR4_FBF_8BIT_YCBCR; }

// The line table marks a progressive standard by giving field 2 an active line just one past that
// of field 1; there is no separate flag.
bool Progressive(const ZKR4SmpteLineNumber& ln) { return ln.field2ActiveLine == ln.field1ActiveLine + 1; }

// Counts VANC lines per field. An interlaced frame shares the lines above the picture between its
// two fields, so 32 such lines give 16 for each.
uint32_t VancLines(const ZKR4FormatDescriptor& fd, const ZKR4SmpteLineNumber& ln) {
    return Progressive(ln) ? fd.firstActiveLine : fd.firstActiveLine / 2;
}

bool InField(uint32_t line, uint32_t activeLine, uint32_t v) { return line + v >= activeLine && line < activeLine; }

// One frame line unpacked into numPixels x 2 ten-bit words.
void UnpackLine(const uint32_t* frame, const ZKR4FormatDescriptor& fd, uint32_t frameLine,
                ZKR4FrameBufferFormat pixelFormat, uint16_t* work) {
    const uint32_t* line = frame + static_cast<size_t>(frameLine) * fd.wordsPerLine;
    if (pixelFormat == ZKR4_FBF_10BIT_YCBCR)
        CZKR4SMPTEAncData::UnPackAndShiftAnc10BitLineData(line, work, fd.pixelsPerLine);
    else
        CZKR4SMPTEAncData::UnPackAndShiftAnc8BitLineData(reinterpret_cast<const uint8_t*>(line), work,
                                                         fd.pixelsPerLine);
}

}  // namespace

uint32_t CZKR4SMPTEAncData::GetVancLineOffset(const ZKR4FormatDescriptor& fd, const ZKR4SmpteLineNumber& ln,
                                              uint32_t L) {
    const uint32_t v = VancLines(fd, ln);
    const uint32_t top = ln.firstFieldTop ? 1 : 0;
    if (Progressive(ln)) return InField(L, ln.field1ActiveLine, v) ? L - (ln.field1ActiveLine - v) : 0;
    if (InField(L, ln.field1ActiveLine, v)) return 2 * (L - (ln.field1ActiveLine - v)) + 1 - top;
    if (InField(L, ln.field2ActiveLine, v)) return 2 * (L - (ln.field2ActiveLine - v)) + top;
    return 0;
}

bool CZKR4SMPTEAncData::FirstVancLineAndChannel(const ZKR4FormatDescriptor& fd, const ZKR4SmpteLineNumber& ln,
                                                ZKR4_SMPTEAncChannelSelect& channel, uint32_t& smpteLine,
                                                uint32_t& frameLine) {
    channel = ZKR4_SMPTEAncChannelSelect_Y;
    smpteLine = ln.field1ActiveLine - VancLines(fd, ln);
    frameLine = Progressive(ln) ? 0 : 1 - (ln.firstFieldTop ? 1 : 0);
    return true;
}

// Visits Y and then C of a line before moving on, and finishes field 1 before starting field 2.
// With 16 lines per field and the first field on top, the frame lines run 0, 2, ... 30, then 1, 3,
// ... 31. Position is judged from smpteLine alone; frameLine is only an output, so a caller must
// keep smpteLine unchanged between calls. After false the cursor no longer names a line to use.
bool CZKR4SMPTEAncData::NextVancLineAndChannel(const ZKR4FormatDescriptor& fd, const ZKR4SmpteLineNumber& ln,
                                               ZKR4_SMPTEAncChannelSelect& channel, uint32_t& smpteLine,
                                               uint32_t& frameLine) {
    if (channel == ZKR4_SMPTEAncChannelSelect_Y) {
        channel = ZKR4_SMPTEAncChannelSelect_C;
        return true;
    }
    channel = ZKR4_SMPTEAncChannelSelect_Y;
    const uint32_t v = VancLines(fd, ln);
    const uint32_t top = ln.firstFieldTop ? 1 : 0;
    if (Progressive(ln)) {
        if (!InField(smpteLine, ln.field1ActiveLine, v)) return false;
        if (++smpteLine == ln.field1ActiveLine) return false;
        frameLine = smpteLine - (ln.field1ActiveLine - v);
        return true;
    }
    if (InField(smpteLine, ln.field1ActiveLine, v)) {
        if (++smpteLine == ln.field1ActiveLine) {
            // Field 1 is used up, so the walk jumps to field 2's first VANC line, whose frame line
            // is top because its distance is 0.
            smpteLine = ln.field2ActiveLine - v;
            frameLine = top;
        } else {
            frameLine = 2 * (smpteLine - (ln.field1ActiveLine - v)) + 1 - top;
        }
        return true;
    }
    if (InField(smpteLine, ln.field2ActiveLine, v)) {
        if (++smpteLine == ln.field2ActiveLine) return false;
        frameLine = 2 * (smpteLine - (ln.field2ActiveLine - v)) + top;
        return true;
    }
    return false;
}

// Reads, changes and rewrites the whole line, so other packets and the other channel's samples
// survive. The caller picks the channel through startIndex: odd for Y and even for C in the
// C-first sample order.
bool CZKR4SMPTEAncData::InsertAnc(const uint16_t* packet, uint32_t wordCount, uint32_t frameLine,
                                  uint32_t startIndex, uint32_t* frame, ZKR4VideoFormat videoFormat,
                                  ZKR4FrameBufferFormat pixelFormat) {
    if (!packet || !frame) return false;
    const bool eightBit = pixelFormat == ZKR4_FBF_8BIT_YCBCR || pixelFormat == ZKR4_FBF_8BIT_YCBCR_YUY2;
    if (!eightBit && pixelFormat != ZKR4_FBF_10BIT_YCBCR) return false;
    const ZKR4FormatDescriptor fd = GetGeometry(videoFormat, pixelFormat).fd;
    if (frameLine >= fd.lineCount) return false;
    const uint32_t words = fd.pixelsPerLine * 2;
    uint32_t* line = frame + static_cast<size_t>(frameLine) * fd.wordsPerLine;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(line);
    std::vector<uint16_t> work(words);
    // Eight-bit samples are widened without a shift, and the write below keeps just the low byte,
    // so a word such as 0x161 is stored as 0x61 and loses its parity bits.
    if (eightBit)
        for (uint32_t i = 0; i < words; ++i) work[i] = bytes[i];
    else
        UnPackAndShiftAnc10BitLineData(line, work.data(), fd.pixelsPerLine);
    // Packet words take every second position, leaving the other channel alone. The sum is 64-bit
    // so that a huge wordCount cannot wrap and pass the test. A packet that does not fit leaves
    // the samples as they were.
    if (startIndex + static_cast<uint64_t>(wordCount) * 2 < words)
        for (uint32_t i = 0; i < wordCount; ++i) work[startIndex + 2 * i] = packet[i] & 0x3FF;
    if (eightBit)
        for (uint32_t i = 0; i < words; ++i) bytes[i] = static_cast<uint8_t>(work[i] & 0xFF);
    else
        PackAnc10BitLineData(work.data(), line, fd.pixelsPerLine);
    return true;
}

bool CZKR4SMPTEAncData::InsertAncAtSmpteLine(const uint16_t* packet, uint32_t wordCount, uint32_t smpteLine,
                                             uint32_t startIndex, uint32_t* frame, ZKR4VideoFormat videoFormat,
                                             ZKR4FrameBufferFormat pixelFormat) {
    const Geometry g = GetGeometry(videoFormat, pixelFormat);
    return InsertAnc(packet, wordCount, GetVancLineOffset(g.fd, g.ln, smpteLine), startIndex, frame, videoFormat,
                     pixelFormat);
}

// Searches from the given line and position down to the first active line. On a match, line and
// position tell where the packet was found; to go on, the caller adds length to position and calls
// again.
bool CZKR4SMPTEAncData::FindAnc(uint16_t did, uint16_t sdid, const uint32_t* frame,
                                ZKR4_SMPTEAncChannelSelect channel, ZKR4VideoFormat videoFormat,
                                ZKR4FrameBufferFormat pixelFormat, uint16_t* packet, uint32_t& length,
                                uint32_t maxLength, bool& error, uint32_t lineIncrement, uint32_t& line,
                                uint32_t& position) {
    error = false;
    // An identifier with bits 8 and 9 clear is a plain byte and gets its parity bits, so 0x61
    // becomes 0x161. Values that already carry them, and the wildcard 0x2FF, pass unchanged.
    if (!(did & 0x300)) did = AddEvenParity(static_cast<uint8_t>(did));
    if (!(sdid & 0x300)) sdid = AddEvenParity(static_cast<uint8_t>(sdid));
    if (!frame || !Searchable(pixelFormat)) return false;
    const ZKR4FormatDescriptor fd = GetGeometry(videoFormat, pixelFormat).fd;
    std::vector<uint16_t> work(fd.pixelsPerLine * 2);
    // Working copies, so a failed search leaves the caller's line and position untouched.
    uint32_t l = line, pos = position;
    while (l < fd.firstActiveLine && l < fd.lineCount) {
        UnpackLine(frame, fd, l, pixelFormat, work.data());
        if (FindAncInLine(did, sdid, work.data(), channel, fd.pixelsPerLine * 2, packet, &length, maxLength, &error,
                          &pos)) {
            line = l;
            position = pos;
            return true;
        }
        // The starting position applies to the first line alone; later lines are searched from
        // their beginning.
        pos = 0;
        // An increment of 0 limits the search to one line, and would otherwise loop forever. An
        // increment of 2 stays within one field of an interlaced frame.
        if (lineIncrement == 0) break;
        l += lineIncrement;
    }
    return false;
}

bool CZKR4SMPTEAncData::FindAnc(uint16_t did, uint16_t sdid, const uint32_t* frame,
                                ZKR4_SMPTEAncChannelSelect channel, ZKR4VideoFormat videoFormat,
                                ZKR4FrameBufferFormat pixelFormat, uint16_t* packet, uint32_t& length,
                                uint32_t maxLength, bool& error) {
    // Goes through the lines in frame order, so in interlaced frames it alternates between fields,
    // unlike the field-by-field walk of ExtractCompressedAnc.
    uint32_t line = 0, position = 0;
    return FindAnc(did, sdid, frame, channel, videoFormat, pixelFormat, packet, length, maxLength, error, 1, line,
                   position);
}

bool CZKR4SMPTEAncData::FindAnc(uint16_t did, uint16_t sdid, const uint32_t* frame,
                                ZKR4_SMPTEAncChannelSelect channel, ZKR4VideoFormat videoFormat,
                                ZKR4FrameBufferFormat pixelFormat, uint16_t* packet, uint32_t& length,
                                uint32_t maxLength) {
    bool error = false;
    return FindAnc(did, sdid, frame, channel, videoFormat, pixelFormat, packet, length, maxLength, error);
}

// Appends to the list at listLength, in the walk's order, and records each packet's channel and
// SMPTE line with it. The result tells whether the list holds anything, including bytes that were
// there before the call.
bool CZKR4SMPTEAncData::ExtractCompressedAnc(const uint32_t* frame, uint8_t* list, uint32_t capacity,
                                             uint32_t& listLength, ZKR4VideoFormat videoFormat,
                                             ZKR4FrameBufferFormat pixelFormat) {
    if (!frame || !list || !Searchable(pixelFormat)) return listLength != 0;
    const Geometry g = GetGeometry(videoFormat, pixelFormat);
    const uint32_t words = g.fd.pixelsPerLine * 2;
    std::vector<uint16_t> work(words);
    uint16_t packet[kMaxPacketWords];
    ZKR4_SMPTEAncChannelSelect channel;
    uint32_t smpteLine, frameLine;
    bool more = FirstVancLineAndChannel(g.fd, g.ln, channel, smpteLine, frameLine);
    while (more) {
        if (frameLine < g.fd.lineCount) {
            UnpackLine(frame, g.fd, frameLine, pixelFormat, work.data());
            uint32_t position = 0, length = 0;
            while (FindAncInLine(0x2FF, 0x2FF, work.data(), channel, words, packet, &length, g.fd.pixelsPerLine * 4,
                                 nullptr, &position)) {
                // The length in words equals the compressed size in bytes, DC + 7 for both. The
                // first test keeps the subtraction from wrapping. The second is strict: with 20
                // bytes left, a packet of 19 is stored and one of 20 is skipped.
                if (capacity > listLength && capacity - listLength > length) {
                    uint32_t written = 0;
                    CompressAncPacket(packet, list + listLength, capacity - listLength, &written, channel,
                                      static_cast<uint16_t>(smpteLine));
                    listLength += written;
                }
                // A packet that does not fit is skipped, so the search always moves on.
                position += length;
            }
        }
        more = NextVancLineAndChannel(g.fd, g.ln, channel, smpteLine, frameLine);
    }
    return listLength != 0;
}

// Places a packet on its own recorded line and channel if it has them, otherwise at the walk's
// current step. The walk advances once per packet in either case, so it also bounds the number of
// packets: 16 lines in each of two fields with two channels allow 64.
bool CZKR4SMPTEAncData::EmbedCompressedAnc(const uint8_t* list, uint32_t* frame, uint32_t listLength,
                                           ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat pixelFormat) {
    if (!list || !frame || listLength == 0 || !Searchable(pixelFormat)) return false;
    const Geometry g = GetGeometry(videoFormat, pixelFormat);
    ZKR4_SMPTEAncChannelSelect channel;
    uint32_t smpteLine, frameLine;
    FirstVancLineAndChannel(g.fd, g.ln, channel, smpteLine, frameLine);
    uint16_t packet[kMaxPacketWords];
    uint32_t offset = 0;
    bool wrote = false;
    for (;;) {
        uint32_t count = 0;
        bool hasLine = false;
        ZKR4_SMPTEAncChannelSelect packetChannel = channel;
        uint16_t packetLine = 0;
        // Stops at a packet that does not lie wholly within the list.
        if (!DecompressAncPacket(list + offset, listLength - offset, packet, &count, &hasLine, &packetChannel,
                                 &packetLine))
            break;
        const uint32_t target = hasLine ? GetVancLineOffset(g.fd, g.ln, packetLine) : frameLine;
        const ZKR4_SMPTEAncChannelSelect ch = hasLine ? packetChannel : channel;
        // Y words sit at odd positions and C words at even ones, so the start index selects the
        // channel.
        if (InsertAnc(packet, count, target, ch == ZKR4_SMPTEAncChannelSelect_Y ? 1 : 0, frame, videoFormat,
                      pixelFormat))
            wrote = true;
        // The word count doubles as the compressed byte count: a packet with 10 data words
        // advances the list by 17.
        offset += count;
        if (!NextVancLineAndChannel(g.fd, g.ln, channel, smpteLine, frameLine) || offset >= listLength) break;
    }
    return wrote;
}

// Compares plain 8-bit identifiers, with no wildcard. The returned packet points into the list, so
// it is valid only as long as the list is.
bool CZKR4SMPTEAncData::FindCompressedAnc(uint8_t did, uint8_t sdid, const uint8_t* list, uint32_t listLength,
                                          const uint8_t*& packet, uint32_t& packetLength) {
    packet = nullptr;
    packetLength = 0;
    // The smallest packet is 7 bytes. This test also keeps listLength - 6 below from wrapping.
    if (!list || listLength <= 6) return false;
    for (uint32_t start = 0; start < listLength - 6;) {
        // Byte 5 holds the data count, and the loop bound guarantees that it can be read. The
        // length is at least 7, so the search always moves forward.
        const uint32_t length = list[start + 5] + 7u;
        if (start + length > listLength) break;  // never read a packet past the list's end
        if (list[start + 3] == did && list[start + 4] == sdid) {
            packet = list + start;
            packetLength = length;
            return true;
        }
        start += length;
    }
    return false;
}
