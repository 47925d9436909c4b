// Compressed ancillary packet lists and 8-bit ancillary lines from outside input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zkr4smpteancdata.h"
#include "zkr4utils.h"

// Runs the ancillary data routines over one input in two ways. First the bytes after the selector
// byte are taken as a compressed packet list, which is searched, decompressed, embedded in a frame
// and extracted again; then they are unpacked as an 8-bit line and scanned for packets. Results
// are not compared, so only a crash or a sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // One interlaced and one progressive walk.
    static const ZKR4VideoFormat kFormats[] = {ZKR4_FORMAT_525_5994, ZKR4_FORMAT_720p_5994};
    // The lowest bit picks the format and the highest the pixel layout: 0x81 means 720p with
    // 10-bit pixels.
    const ZKR4VideoFormat format = kFormats[data[0] % 2];
    const ZKR4FrameBufferFormat pixels = (data[0] & 0x80) ? ZKR4_FBF_10BIT_YCBCR : ZKR4_FBF_8BIT_YCBCR;
    const std::vector<uint8_t> list(data + 1, data + size);
    const uint32_t length = uint32_t(list.size());

    const uint8_t* found = nullptr;
    uint32_t foundLength = 0;
    CZKR4SMPTEAncData::FindCompressedAnc(0x61, 0x01, list.data(), length, found, foundLength);
    // No capacity is passed with this array, so decompression must keep to kMaxPacketWords by
    // itself.
    uint16_t packet[CZKR4SMPTEAncData::kMaxPacketWords];
    uint32_t count = 0;
    bool hasLine = false;
    ZKR4_SMPTEAncChannelSelect channel = ZKR4_SMPTEAncChannelSelect_Y;
    uint16_t line = 0;
    CZKR4SMPTEAncData::DecompressAncPacket(list.data(), length, packet, &count, &hasLine, &channel, &line);

    const ZKR4Standard standard = GetZKR4StandardFromVideoFormat(format);
    const ZKR4FormatDescriptor fd = GetFormatDescriptor(standard, pixels, true, false, false);
    // The VANC lines are all an embed or extract touches.
    std::vector<uint32_t> frame(size_t(fd.lineCount) * fd.wordsPerLine);
    CZKR4SMPTEAncData::EmbedCompressedAnc(list.data(), frame.data(), length, format, pixels);
    std::vector<uint8_t> out(1024);
    uint32_t outLength = 0;
    CZKR4SMPTEAncData::ExtractCompressedAnc(frame.data(), out.data(), uint32_t(out.size()), outLength, format, pixels);

    // The same bytes as one 8-bit line of exact size.
    const uint32_t numPixels = uint32_t(list.size() / 12) * 6;
    if (numPixels) {
        std::vector<uint8_t> eight(list.begin(), list.begin() + numPixels * 2);
        std::vector<uint16_t> words(numPixels * 2);
        CZKR4SMPTEAncData::UnPackAndShiftAnc8BitLineData(eight.data(), words.data(), numPixels);
        uint32_t position = 0, found2 = 0;
        std::vector<uint16_t> got(CZKR4SMPTEAncData::kMaxPacketWords);
        bool error = false;
        for (int ch = 0; ch < 3; ++ch) {
            // Each channel scans from the start of the line; stepping past the words just found
            // lets the next call look for a later packet.
            position = 0;
            while (CZKR4SMPTEAncData::FindAncInLine(0x2FF, 0x2FF, words.data(), ZKR4_SMPTEAncChannelSelect(ch),
                                                    uint32_t(words.size()), got.data(), &found2,
                                                    uint32_t(got.size()), &error, &position))
                position += found2;
        }
    }
    return 0;
}
