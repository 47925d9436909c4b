// Arbitrary bytes as the ancillary lines of a captured frame, searched for an
// RP 215 packet in both layouts, and as UTF-8 text to copy and map.
#include <cstdint>
#include <cstring>
#include <vector>

#include "zkr4rp215.h"
#include "zkr4utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (ZKR4FrameBufferFormat format : {ZKR4_FBF_10BIT_YCBCR, ZKR4_FBF_10BIT_DPX}) {
        ZKR4FormatDescriptor layout =
            GetFormatDescriptor(GetZKR4StandardFromVideoFormat(ZKR4_FORMAT_525_5994), format, true, false, false);
        std::vector<uint32_t> frame(size_t(layout.lineCount) * layout.wordsPerLine, 0);
        std::memcpy(frame.data(), data, size < frame.size() * 4 ? size : frame.size() * 4);
        CZKR4RP215Decoder decoder(frame.data(), ZKR4_FORMAT_525_5994, format);
        decoder.Locate();
    }
    std::vector<char> text(data, data + size);
    text.push_back(0);
    char out[40];
    strncpyasutf8(out, text.data(), sizeof out);
    strncpyasutf8_map_cp437(out, text.data(), sizeof out);
    return 0;
}
