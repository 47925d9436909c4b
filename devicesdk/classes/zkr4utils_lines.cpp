#include "zkr4utils_lines.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "vyxlinekernels.h"
#include "zkr4utils.h"

namespace {

inline uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

// Black level of sample k of a 4:2:2 line (even samples chroma, odd luma).
inline uint16_t Black10(uint32_t k) { return (k & 1) ? 64 : 512; }

}  // namespace

void UnPackLineData(const uint32_t* packed, uint16_t* samples, uint32_t numPixels) {
    vyxkernels::UnpackV210(packed, samples, numPixels);
}

void PackLineData(const uint16_t* samples, uint32_t* packed, uint32_t numPixels) {
    vyxkernels::PackV210(samples, packed, numPixels);
}

void UnpackLine_10BitYUVto16BitYUV(const uint32_t* pIn10BitYUVLine, uint16_t* pOut16BitYUVLine, uint32_t inNumPixels) {
    if (!pIn10BitYUVLine || !pOut16BitYUVLine) {
        assert((pIn10BitYUVLine && pOut16BitYUVLine) && "UnpackLine_10BitYUVto16BitYUV -- NULL buffer pointer(s)");
        return;
    }
    if (!inNumPixels) {
        assert(inNumPixels && "UnpackLine_10BitYUVto16BitYUV -- Zero pixel count");
        return;
    }
    UnPackLineData(pIn10BitYUVLine, pOut16BitYUVLine, inNumPixels);
}

void PackLine_16BitYUVto10BitYUV(const uint16_t* pIn16BitYUVLine, uint32_t* pOut10BitYUVLine, uint32_t inNumPixels) {
    if (!pIn16BitYUVLine || !pOut10BitYUVLine) {
        assert((pIn16BitYUVLine && pOut10BitYUVLine) && "PackLine_16BitYUVto10BitYUV -- NULL buffer pointer(s)");
        return;
    }
    if (!inNumPixels) {
        assert(inNumPixels && "PackLine_16BitYUVto10BitYUV -- Zero pixel count");
        return;
    }
    PackLineData(pIn16BitYUVLine, pOut10BitYUVLine, inNumPixels);
}

void RePackLineDataForYCbCrDPX(uint32_t* words, uint32_t numWords) {
    if (!words) return;
    for (uint32_t k = 0; k < numWords; ++k) words[k] = Swap32(words[k] << 2);
}

void UnPack10BitDPXtoRGBAlpha10BitPixel(RGBAlpha10BitPixel* out, const uint32_t* words, uint32_t numPixels,
                                        bool byteSwapped) {
    if (!out || !words) return;
    for (uint32_t k = 0; k < numPixels; ++k) {
        const uint32_t w = byteSwapped ? Swap32(words[k]) : words[k];
        out[k].Blue = uint16_t((w >> 2) & 0x3FF);
        out[k].Green = uint16_t((w >> 12) & 0x3FF);
        out[k].Red = uint16_t((w >> 22) & 0x3FF);
    }
}

void UnPack10BitDPXtoForRP215(uint16_t* out, const uint32_t* words, uint32_t numWords) {
    if (!out || !words) return;
    for (uint32_t k = 0; k < numWords; ++k) out[k] = uint16_t((words[k] >> 12) & 0x3FF);
}

void UnPack10BitDPXtoForRP215withEndianSwap(uint16_t* out, const uint32_t* words, uint32_t numWords) {
    if (!out || !words) return;
    for (uint32_t k = 0; k < numWords; ++k) out[k] = uint16_t((Swap32(words[k]) >> 12) & 0x3FF);
}

void MaskYCbCrLine(uint16_t* line, uint16_t mask, uint32_t numPixels) {
    if (!line || mask > 6) return;
    const bool keepY = mask & 1, keepCb = mask & 2, keepCr = mask & 4;
    const uint64_t n = uint64_t(numPixels) * 2;
    for (uint64_t k = 0; k < n; ++k) {
        const uint32_t phase = uint32_t(k & 3);  // Cb, Y, Cr, Y
        const bool keep = (phase & 1) ? keepY : (phase == 0 ? keepCb : keepCr);
        if (!keep) line[k] = Black10(uint32_t(k));
    }
}

void Make10BitLine(uint16_t* line, uint16_t y, uint16_t cb, uint16_t cr, uint16_t numPixels) {
    if (!line) return;
    const uint32_t n = uint32_t(numPixels) * 2;
    for (uint32_t k = 0; k < n; ++k) {
        switch (k & 3) {
        case 0: line[k] = cb; break;
        case 2: line[k] = cr; break;
        default: line[k] = y; break;
        }
    }
}

void Make10BitBlackLine(uint16_t* line, uint16_t numPixels) { Make10BitLine(line, 64, 512, 512, numPixels); }
void Make10BitWhiteLine(uint16_t* line, uint16_t numPixels) { Make10BitLine(line, 940, 512, 512, numPixels); }

void Make8BitLine(uint8_t* line, uint8_t y, uint8_t cb, uint8_t cr, uint32_t numPixels, ZKR4FrameBufferFormat format) {
    if (!line) return;
    const uint64_t n = uint64_t(numPixels) * 2;
    const bool uyvy = format == ZKR4_FBF_8BIT_YCBCR;
    for (uint64_t k = 0; k < n; ++k) {
        const uint32_t phase = uint32_t(k & 3);
        if (uyvy) line[k] = (phase & 1) ? y : (phase == 0 ? cb : cr);
        else line[k] = (phase & 1) ? (phase == 1 ? cb : cr) : y;
    }
}

void Make8BitBlackLine(uint8_t* line, uint16_t numPixels, ZKR4FrameBufferFormat format) {
    Make8BitLine(line, 16, 128, 128, numPixels, format);
}

void Make8BitWhiteLine(uint8_t* line, uint16_t numPixels, ZKR4FrameBufferFormat format) {
    Make8BitLine(line, 235, 128, 128, numPixels, format);
}

void Fill10BitYCbCrVideoFrame(uint32_t* frame, ZKR4Standard standard, ZKR4FrameBufferFormat format,
                              YCbCr10BitPixel color, bool vanc, bool width2K, bool wideVanc) {
    if (!frame) return;
    const ZKR4FormatDescriptor d = GetFormatDescriptor(standard, format, vanc, width2K, wideVanc);
    if (!d.lineCount || !d.pixelsPerLine || !d.wordsPerLine) return;
    std::vector<uint16_t> line(size_t(d.pixelsPerLine) * 2);
    for (uint32_t k = 0; k < line.size(); ++k) line[k] = (k & 1) ? color.y : ((k & 3) == 0 ? color.cb : color.cr);
    std::vector<uint32_t> packed(PackedLineWords(d.pixelsPerLine));
    PackLineData(line.data(), packed.data(), d.pixelsPerLine);
    // A descriptor of a narrower pixel format keeps its pitch: cut the line to it.
    const size_t words = std::min<size_t>(packed.size(), d.wordsPerLine);
    for (uint32_t l = 0; l < d.lineCount; ++l, frame += d.wordsPerLine)
        std::memcpy(frame, packed.data(), words * 4);
}

void Fill8BitYCbCrVideoFrame(uint32_t* frame, ZKR4Standard standard, ZKR4FrameBufferFormat format, YCbCrPixel color,
                             bool vanc, bool width2K, bool wideVanc) {
    if (!frame) return;
    const ZKR4FormatDescriptor d = GetFormatDescriptor(standard, format, vanc, width2K, wideVanc);
    if (!d.lineCount || !d.pixelsPerLine || !d.wordsPerLine) return;
    std::vector<uint8_t> line(size_t(d.pixelsPerLine) * 2);
    Make8BitLine(line.data(), color.y, color.cb, color.cr, d.pixelsPerLine, format);
    const size_t bytes = std::min<size_t>(line.size(), size_t(d.wordsPerLine) * 4);
    for (uint32_t l = 0; l < d.lineCount; ++l, frame += d.wordsPerLine) std::memcpy(frame, line.data(), bytes);
}

void Fill4k8BitYCbCrVideoFrame(uint32_t* frame, ZKR4FrameBufferFormat format, YCbCrPixel color, bool, bool width4096,
                               bool) {
    if (!frame) return;
    Make8BitLine(reinterpret_cast<uint8_t*>(frame), color.y, color.cb, color.cr,
                 2160u * (width4096 ? 4096u : 3840u), format);
}

void CopyRGBAImageToFrame(const uint32_t* source, uint32_t sw, uint32_t sh, uint32_t* destination, uint32_t dw,
                          uint32_t dh) {
    if (!source || !destination || !dw || !dh) return;
    const uint32_t top = sh < dh ? (dh - sh) / 2 : 0;
    const uint32_t bottom = sh < dh ? dh - top - sh : 0;
    const uint32_t left = sw < dw ? (dw - sw) / 2 : 0;
    const uint32_t right = sw < dw ? dw - sw - left : 0;
    const uint32_t width = dw - left - right;
    if (sh > dh) source += size_t((sh - dh) / 2) * sw;
    if (sw > dw) source += (sw - dw) / 2;
    uint32_t* out = destination;
    std::fill(out, out + size_t(top) * dw, 0u);
    out += size_t(top) * dw;
    for (uint32_t row = 0; row < dh - top - bottom; ++row) {
        std::fill(out, out + left, 0u);
        out += left;
        if (sw) std::memcpy(out, source, size_t(width) * 4);
        out += width;
        std::fill(out, out + right, 0u);
        out += right;
        source += sw;
    }
    std::fill(out, out + size_t(bottom) * dw, 0u);
}
